#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace velmar {

// One entry of a data block: its title (a name, "_sig", its size in bits and ":") and value.
struct DiagnoseParamerClass {
    QString titelParameterDiagnose;
    qint64 valueParameterDiagnose = 0;

    friend bool operator==(const DiagnoseParamerClass&, const DiagnoseParamerClass&) = default;
};

// What an editor's block transfer waits for.
enum class diagnoseStates { idleDiagnose, kickSensorEPROMreadAll, kickSensorWriteParameters };

// The block buffer the UDS and protocol editors of one instance share.
struct DiagnoseParamerEEPROM {
    QList<qint64> eepromBytes;
    QStringList eepromTexts;
    diagnoseStates eepromState = diagnoseStates::idleDiagnose;
};

// The diagnostic values every program instance keeps once (the main window and each secondary
// window have their own): the block buffer and the request length of the last diagnostic request,
// i.e. the number of leading bytes of the next positive response that echo the request. One
// object lives as long as the instance and is handed by pointer to every sender and receiver.
struct DiagnoseInstance {
    DiagnoseParamerEEPROM myDiagnoseParamerEEPROM;
    int serviceHeaderLength = 0;
};

// The rules that place the entries of a layout in the bytes of a block. Entries of 8, 16 and 32
// bits take whole bytes, least significant first; any other size takes bits of one byte from the
// bit offset up. A name whose size is not a number takes no bits.
namespace DataBlockLayout {

// The largest entry and block a service file may describe: a value is a qint64, and a block is
// at most what one ISO-TP message carries.
inline constexpr int MAX_ENTRY_BITS = 64;
inline constexpr int MAX_BLOCK_BYTES = 4095;

// The size in bits carried by an entry's title or layout name (Speed_sig16: gives 16).
int entrySize(const QString& name);
// The title with every ":" removed.
QString layoutName(const QString& title);
// The byte count of a layout of names.
qint64 byteCount(const QStringList& layout);
// Whether the block holds more bits than "LengthInBytes" (a non-number counts as 0).
bool tooLongFor(const QStringList& layout, const QString& lengthInBytes);

// The data bytes of a write: each parameter's value placed by its layout entry.
QList<quint8> pack(const QStringList& layout, const QList<DiagnoseParamerClass>& parameters);
// The bytes as two upper-case hex digits each, without separators.
QString hexText(const QList<quint8>& bytes);

// Unpacks the data bytes of one response into `parameters`, continuing the layout at the entry
// after the last one filled; surplus bytes become new 8-bit entries appended to `layout`.
void unpack(const QList<int>& dataBytes, QStringList& layout,
            QList<DiagnoseParamerClass>& parameters);

// The value as the file stores it (upper-case hex without leading zeros, or decimal) and as an
// editor field shows it (hex filled to size / 4 digits).
QString fileValueText(qint64 value, bool hex);
QString fieldValueText(qint64 value, int size, bool hex);

} // namespace DataBlockLayout

} // namespace velmar
