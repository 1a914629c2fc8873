// Clipboard text pasted into a grid: read into rows of values, each written back and read again.
#include "fuzz_support.h"
#include "grid/korvo_clipboard_transformation.h"

VELMAR_FUZZ_INITIALISE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using velmar::KorvoClipboardTransformation;
    const QString text = QString::fromUtf8(velmar::fuzz::bytesOf(data, size));
    for (const QStringList& row : KorvoClipboardTransformation::stringToList(text)) {
        for (const QString& value : row) {
            // A value written to the clipboard reads back whole.
            QString written;
            KorvoClipboardTransformation::appendValue(written, value);
            const QList<QStringList> back = KorvoClipboardTransformation::stringToList(written);
            if (back.size() != 1 || back.first() != QStringList{value})
                std::abort();
        }
    }
    return 0;
}
