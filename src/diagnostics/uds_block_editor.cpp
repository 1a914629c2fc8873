#include "diagnostics/uds_block_editor.h"

#include "diagnostics/diagnostics_keys.h"
#include "diagnostics/uds_command_address.h"

#include <QDebug>

#include <algorithm>

namespace velmar {

namespace {

QString hexWord(qsizetype number) {
    return QString::number(number, 16).toUpper().rightJustified(4, QLatin1Char('0'));
}

} // namespace

UdsBlockEditor::UdsBlockEditor(QString entryName, DiagnoseInstance& instance, CommandWriter writer,
                               QObject* parent)
    : DataBlockEditor(std::move(entryName), instance, std::move(writer), parent) {}

UdsBlockEditor::~UdsBlockEditor() {
    // Nobody waits for the block any more: the main window speaks for the answers again.
    if (!_expectedHead.isEmpty())
        instance().myDiagnoseParamerEEPROM.eepromState = diagnoseStates::idleDiagnose;
}

QString UdsBlockEditor::command(const QString& service, const QString& dataHex) {
    const QString identifier = UdsCommandAddress::identifierField(
        UdsCommandAddress::diagnoseId(QLatin1String(UdsCommandAddress::DEFAULT_DIAGNOSE_ID)));
    return UdsCommandAddress::commandWord() + hexWord(service.size() / 2 + dataHex.size() / 2) +
           identifier + service + dataHex;
}

void UdsBlockEditor::readAll() {
    if (!layoutReadable())
        return; // its read service would be empty
    auto& block = instance().myDiagnoseParamerEEPROM;
    block.eepromState = diagnoseStates::kickSensorEPROMreadAll;
    _filled = 0;
    _readService = _readServiceInUse;
    sendCommand(command(_readServiceInUse), NOTHING_READ);
    block.eepromBytes.clear();
    instance().serviceHeaderLength = int(_readServiceInUse.size() / 2);
    expectAnswerTo(_readServiceInUse);
    emit servicesChanged();
}

void UdsBlockEditor::writeAll() {
    if (!layoutReadable())
        return;
    auto& block = instance().myDiagnoseParamerEEPROM;
    instance().serviceHeaderLength = int(_writeService.size() / 2);
    block.eepromState = diagnoseStates::kickSensorWriteParameters;
    block.eepromBytes.clear();
    _filled = 0;
    const QList<quint8> bytes = DataBlockLayout::pack(layout(), entries());
    sendCommand(command(_writeService, DataBlockLayout::hexText(bytes)), NOTHING_WRITTEN);
    expectAnswerTo(_writeService);
}

void UdsBlockEditor::expectAnswerTo(const QString& service) {
    _expectedHead.clear();
    for (qsizetype at = 0; at + 1 < service.size(); at += 2)
        _expectedHead.append(service.mid(at, 2).toInt(nullptr, 16));
    if (!_expectedHead.isEmpty())
        _expectedHead[0] &= 0x3F;
}

void UdsBlockEditor::onResponse(const QList<qint64>& bytes) {
    const bool answersRequest =
        !_expectedHead.isEmpty() && bytes.size() > _expectedHead.size() &&
        std::equal(_expectedHead.begin(), _expectedHead.end(), bytes.begin(),
                   [](qint64 expected, qint64 got) { return expected == (got & 0xFF); });
    if (!answersRequest) {
        qDebug() << "UDS response not taken as block data: it does not answer the last request";
        return;
    }
    QList<int> data;
    for (qsizetype i = _expectedHead.size(); i < bytes.size(); ++i)
        data.append(int(bytes.at(i) & 0xFF));

    QList<DiagnoseParamerClass> unpacked = entries().mid(0, _filled);
    QStringList grownLayout = layout();
    DataBlockLayout::unpack(data, grownLayout, unpacked);
    _filled = unpacked.size();

    auto& block = instance().myDiagnoseParamerEEPROM;
    // The buffer holds the block of the last read or write: once an answer has completed a block
    // of the stated length, later answers add nothing, so each of them shows and saves that block
    // again. Without a length every answer completes the block, and the buffer grows by each.
    const qint64 length = blockLength();
    const bool blockComplete = length > 0 && block.eepromBytes.size() >= length;
    if (!blockComplete)
        for (int byte : std::as_const(data))
            block.eepromBytes.append(byte);
    takeBlock(unpacked, grownLayout);
    if (block.eepromBytes.size() >= length)
        updateAndSave(block.eepromBytes);
    block.eepromState = diagnoseStates::idleDiagnose;
}

DiagnoseServiceFileContent UdsBlockEditor::defaultContent(bool hex) const {
    return DiagnoseServiceFile::udsDefault(hex);
}

void UdsBlockEditor::takeFileFields(const DiagnoseServiceFileContent& content) {
    _readService = content.readService;
    _writeService = content.writeService;
    _readServiceInUse = content.readService;
    emit servicesChanged();
}

void UdsBlockEditor::putFileFields(DiagnoseServiceFileContent& content) const {
    content.protocol = QLatin1String(diagnostics_keys::UDS_PROTOCOL);
    content.readService = _readService;
    content.writeService = _writeService;
}

} // namespace velmar
