#include "diagnostics/protocol_block_editor.h"

#include "diagnostics/diagnostics_keys.h"

namespace velmar {

namespace {

QString hex4(qint64 number) {
    return QString::number(number, 16).toUpper().rightJustified(4, QLatin1Char('0'));
}

QString commandHead(int handler) {
    return QLatin1String(diagnostics_keys::RAW_BYTES_PROTOCOL) + hex4(handler);
}

} // namespace

ProtocolBlockEditor::ProtocolBlockEditor(QString entryName, int handler, DiagnoseInstance& instance,
                                         CommandWriter writer, QObject* parent)
    : DataBlockEditor(std::move(entryName), instance, std::move(writer), parent),
      _handler(handler) {}

void ProtocolBlockEditor::writeAll() {
    if (!layoutReadable())
        return;
    instance().myDiagnoseParamerEEPROM.eepromBytes.clear();
    const QList<quint8> bytes = DataBlockLayout::pack(layout(), entries());
    sendCommand(commandHead(_handler) + QStringLiteral("0000") + hex4(bytes.size()) +
                    DataBlockLayout::hexText(bytes),
                NOTHING_WRITTEN);
}

void ProtocolBlockEditor::readAll() {
    instance().myDiagnoseParamerEEPROM.eepromBytes.clear();
    sendCommand(commandHead(_handler) + QStringLiteral("00010001AA"), NOTHING_READ);
}

void ProtocolBlockEditor::onResponse(const QList<qint64>& bytes) {
    auto& buffer = instance().myDiagnoseParamerEEPROM.eepromBytes;
    const qint64 length = blockLength();
    for (qint64 byte : bytes) {
        if (buffer.size() >= length)
            break;
        buffer.append(byte);
    }
    if (buffer.size() < length) {
        emit entriesChanged();
        return;
    }
    QList<int> block;
    for (qint64 byte : std::as_const(buffer))
        block.append(int(byte & 0xFF));

    QList<DiagnoseParamerClass> unpacked;
    QStringList blockLayout = layout();
    if (blockLayout.isEmpty()) {
        for (qsizetype i = 0; i < block.size(); ++i) {
            const QString name = QStringLiteral("Byte%1_sig8").arg(i);
            blockLayout.append(name);
            unpacked.append({name + QLatin1Char(':'), block.at(i)});
        }
    } else {
        // Bytes beyond the layout give no entries: unpack into a copy and keep the layout's part.
        QStringList grown = blockLayout;
        DataBlockLayout::unpack(block, grown, unpacked);
        unpacked = unpacked.mid(0, blockLayout.size());
    }
    takeBlock(unpacked, blockLayout);
    updateAndSave(buffer);
}

DiagnoseServiceFileContent ProtocolBlockEditor::defaultContent(bool hex) const {
    return DiagnoseServiceFile::rawBytesDefault(hex, _handler);
}

void ProtocolBlockEditor::takeFileFields(const DiagnoseServiceFileContent&) {}

void ProtocolBlockEditor::putFileFields(DiagnoseServiceFileContent& content) const {
    content.protocol = QLatin1String(diagnostics_keys::RAW_BYTES_PROTOCOL);
    content.handler = QString::number(_handler);
}

} // namespace velmar
