// A diagnose service file as the data-block editor uses it: read, each field's text, the block
// packed for "write All" and a response unpacked into it.
#include "diagnostics/diagnose_service_file.h"
#include "fuzz_support.h"

VELMAR_FUZZ_INITIALISE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace velmar;
    const QString path = fuzz::writeInputFile(QStringLiteral("entry.json"), data, size);
    const auto content = DiagnoseServiceFile::read(path);
    if (!content)
        return 0;
    const QStringList layout = content->layout();
    for (const DiagnoseParamerClass& entry : content->data) {
        const int size = DataBlockLayout::entrySize(entry.titelParameterDiagnose);
        DataBlockLayout::fieldValueText(entry.valueParameterDiagnose, size, true);
        DataBlockLayout::fieldValueText(entry.valueParameterDiagnose, size, false);
    }
    DataBlockLayout::tooLongFor(layout, content->lengthInBytes);
    const QList<quint8> bytes = DataBlockLayout::pack(layout, content->data);
    DataBlockLayout::hexText(bytes);
    QList<int> response;
    for (quint8 byte : bytes)
        response.append(byte);
    QStringList grown = layout;
    QList<DiagnoseParamerClass> unpacked;
    DataBlockLayout::unpack(response, grown, unpacked);
    DiagnoseServiceFile::encode(DiagnoseServiceFile::toObject(*content));
    return 0;
}
