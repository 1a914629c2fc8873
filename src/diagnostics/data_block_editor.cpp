/*
 * Keeps the entries of one block in step between a JSON service file, the fields on screen and the
 * blocks that arrive. open() has to run first, because it sets the file path that reloads and
 * saves use and starts the watcher. Reads from disk pass through setEntries(), which derives the
 * layout and the change marks from the entries, while received blocks come in through takeBlock()
 * and are saved by updateAndSave(). A failed reload clears _readable, which blocks saving until a
 * later read succeeds. _ownContent holds the bytes of the last save, so the watcher's report of it
 * causes no reload.
 */
#include "diagnostics/data_block_editor.h"

#include "diagnostics/diagnostics_keys.h"
#include "diagnostics/hex_ascii_text.h"
#include "shell/pref_service.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

#include <array>
#include <limits>

namespace velmar {

namespace {

bool hexSetting() {
    return PrefService::getBool(QLatin1String(diagnostics_keys::HEX_INTEGER)).value_or(false);
}

// The highest unsigned value that fits in `size` bits: 8 gives 256 - 1 = 255. From 63 bits on, the
// shift would leave the range of qint64, so its maximum is the limit.
qint64 largestValue(int size) {
    return size >= 63 ? std::numeric_limits<qint64>::max() : (qint64(1) << size) - 1;
}

} // namespace

DataBlockEditor::DataBlockEditor(QString entryName, DiagnoseInstance& instance,
                                 CommandWriter writer, QObject* parent)
    : QObject(parent), _entryName(std::move(entryName)), _instance(instance),
      _writer(std::move(writer)) {
    connect(&_watcher, &ServiceFileWatcher::modified, this, &DataBlockEditor::onFileModified);
}

DataBlockEditor::~DataBlockEditor() = default;

bool DataBlockEditor::open() {
    // The stored setting decides the form only until a file is read; a readable file brings its
    // own dataHexFormat.
    _hex = hexSetting();
    const auto path = DiagnoseServiceFile::pathFor(_entryName);
    if (path)
        QDir().mkpath(DiagnoseServiceFile::folder());
    if (!path) {
        qWarning() << "diagnose entry" << _entryName << "cannot name a service file";
        return false;
    }
    _filePath = *path;
    if (QFileInfo::exists(_filePath)) {
        _readProblem.clear();
        const auto content = DiagnoseServiceFile::read(_filePath, &_readProblem);
        if (!content) {
            // The file stays as it is; a later edit that reads well shows the entries.
            qWarning() << "service file" << _filePath << "cannot be read" << _readProblem;
            _watcher.watch(_filePath);
            return false;
        }
        // The form and the length are set before setEntries(), because its entriesChanged signal
        // makes the fields ask for their texts at once.
        _hex = content->dataHexFormat;
        takeFileFields(*content);
        _lengthInBytes = content->lengthInBytes;
        _readable = true;
        setEntries(content->data);
    } else {
        const DiagnoseServiceFileContent content = defaultContent(_hex);
        takeFileFields(content);
        _lengthInBytes = content.lengthInBytes;
        // Must be set before the save below, which refuses to write while this is false.
        _readable = true;
        setEntries(content.data);
        saveAllToDisc();
    }
    // Holds one element per entry, not one per byte: an entry of several bytes still takes a
    // single element.
    auto& buffer = _instance.myDiagnoseParamerEEPROM.eepromBytes;
    buffer.clear();
    for (const DiagnoseParamerClass& entry : std::as_const(_entries))
        buffer.append(entry.valueParameterDiagnose);
    // Summed on opening only. Later reloads leave it alone, so openedLayoutTooLong() keeps judging
    // the layout found at opening.
    _totalBits = 0;
    for (const QString& name : std::as_const(_layout))
        _totalBits += DataBlockLayout::entrySize(name);
    _watcher.watch(_filePath);
    return true;
}

bool DataBlockEditor::changedMark(int index) const {
    return index >= 0 && index < _changed.size() && _changed.at(index);
}

bool DataBlockEditor::openedLayoutTooLong() const {
    // A layout of 32 bits needs 4 bytes, so a stated length of 3 is too short. A length that is
    // not a number counts as 0.
    return blockLength() < _totalBits / 8;
}

// `index` must be valid: unlike changedMark() and editField(), this does no range check.
QString DataBlockEditor::fieldText(int index) const {
    const DiagnoseParamerClass& entry = _entries.at(index);
    return DataBlockLayout::fieldValueText(entry.valueParameterDiagnose,
                                           DataBlockLayout::entrySize(entry.titelParameterDiagnose),
                                           _hex);
}

// Changes the entry in memory only; nothing is saved and no entriesChanged is sent, so the field
// being typed in is not rebuilt. Empty text or text that is no number counts as 0. In hex, "1FF"
// for an 8-bit entry is 511, which is clamped to 255 and returned as the text to show; without
// clamping the result is empty and the field keeps its text.
std::optional<QString> DataBlockEditor::editField(int index, const QString& typed) {
    if (index < 0 || index >= _entries.size())
        return std::nullopt;
    bool ok = false;
    qint64 value = typed.toLongLong(&ok, _hex ? 16 : 10);
    if (!ok)
        value = 0;
    const int size = DataBlockLayout::entrySize(_entries.at(index).titelParameterDiagnose);
    const qint64 largest = largestValue(size);
    std::optional<QString> shown;
    if (value > largest) {
        value = largest;
        shown = DataBlockLayout::fieldValueText(largest, size, _hex);
    }
    _entries[index].valueParameterDiagnose = value;
    _changed[index] = true;
    return shown;
}

// The reload replaces edits that were not saved. _hex changes first so that the fields rebuilt by
// the reload already use the new form.
bool DataBlockEditor::setHexMode(bool hex) {
    _hex = hex;
    const bool tooLong = loadAgainFromDisk();
    PrefService::setBool(QLatin1String(diagnostics_keys::HEX_INTEGER), hex);
    // Needed when the reload returned early, on a missing or unreadable file, and so sent no
    // signal itself.
    emit entriesChanged();
    return tooLong;
}

// False does not mean failure alone: it also stands for a layout that fits. A missing file leaves
// the entries and _readable as they were.
bool DataBlockEditor::loadAgainFromDisk() {
    if (_filePath.isEmpty() || !QFileInfo::exists(_filePath))
        return false;
    _readProblem.clear();
    const auto content = DiagnoseServiceFile::read(_filePath, &_readProblem);
    if (!content) {
        // The user's file now holds something else: a later save must not put the old entries
        // over it.
        _readable = false;
        qWarning() << "service file" << _filePath << "cannot be read" << _readProblem;
        if (!_readProblem.isEmpty())
            emit toastRequested(_readProblem, TOAST_SECONDS);
        return false;
    }
    // The file's dataHexFormat is left out here, unlike in open(); otherwise setHexMode() would be
    // undone by the file it reloads.
    takeFileFields(*content);
    _lengthInBytes = content->lengthInBytes;
    _readable = true;
    setEntries(content->data);
    return DataBlockLayout::tooLongFor(_layout, _lengthInBytes);
}

bool DataBlockEditor::saveAllToDisc() {
    if (!_readable) {
        qWarning() << "service file" << _filePath << "not saved: it could not be read";
        return false;
    }
    DiagnoseServiceFileContent content;
    putFileFields(content);
    content.lengthInBytes = _lengthInBytes;
    content.dataHexFormat = _hex;
    content.data = _entries;
    const nlohmann::ordered_json object = DiagnoseServiceFile::toObject(content);
    // Noted before the write, so that the watcher's report finds the new bytes already here.
    if (const auto bytes = DiagnoseServiceFile::encode(object))
        _ownContent = *bytes;
    QString problem;
    if (DiagnoseServiceFile::writeObject(_filePath, object, &problem))
        return true;
    emit toastRequested(problem, TOAST_SECONDS);
    return false;
}

bool DataBlockEditor::layoutReadable() {
    if (_readable)
        return true;
    emit toastRequested(
        QStringLiteral("%1 cannot be read").arg(_filePath.isEmpty() ? _entryName : _filePath),
        TOAST_SECONDS);
    return false;
}

void DataBlockEditor::sendCommand(const QString& command, const char* nothingDone) {
    // An editor built without a writer behaves like one whose box is not connected. The toast then
    // reads, for example, "VelmarBox is not connected: nothing was read".
    const Refusal refusal = _writer ? _writer(command) : Refusal(QLatin1String(BOX_NOT_CONNECTED));
    if (refusal)
        emit toastRequested(QStringLiteral("%1: %2").arg(*refusal, QLatin1String(nothingDone)),
                            TOAST_SECONDS);
}

qint64 DataBlockEditor::blockLength() const {
    bool ok = false;
    const qint64 length = _lengthInBytes.toLongLong(&ok, 10);
    return ok ? length : 0;
}

void DataBlockEditor::takeBlock(const QList<DiagnoseParamerClass>& unpacked,
                                const QStringList& layout) {
    QList<DiagnoseParamerClass> entries = unpacked;
    // With 5 stored entries and 3 unpacked ones, the entries at 3 and 4 are carried over. When
    // more are unpacked than stored, the loop does not run and the list grows.
    for (qsizetype i = entries.size(); i < _entries.size(); ++i)
        entries.append(_entries.at(i));
    _layout = layout;
    _entries = std::move(entries);
    // The kept entries lose their marks too, since the list is built anew to match the entry
    // count.
    _changed = QList<bool>(_entries.size(), false);
    emit entriesChanged();
}

// `block` serves only the snack bar. What is saved is _entries, so takeBlock() has to come before
// this call.
void DataBlockEditor::updateAndSave(const QList<qint64>& block) {
    emit snackRequested(hexAsciiText(block));
    saveAllToDisc();
}

// Layout names come from the entry titles, one for each entry in the same order, and all change
// marks are cleared.
void DataBlockEditor::setEntries(QList<DiagnoseParamerClass> entries) {
    _entries = std::move(entries);
    _layout.clear();
    for (const DiagnoseParamerClass& entry : std::as_const(_entries))
        _layout.append(DataBlockLayout::layoutName(entry.titelParameterDiagnose));
    _changed = QList<bool>(_entries.size(), false);
    emit entriesChanged();
}

// `content` is used only to recognise the editor's own save; the reload reads the file again and
// drops edits that were not saved.
void DataBlockEditor::onFileModified(const QByteArray& content) {
    if (content == _ownContent)
        return;
    if (loadAgainFromDisk())
        emit toastRequested(QLatin1String(RELOAD_TOO_LONG), TOAST_SECONDS);
}

namespace EditorGrid {

int firstColumns(int pageWidth) {
    return pageWidth >= WIDE_PAGE ? 8 : 2;
}

// The steps run 1, 2, 4, 8, 12, 16 and stop there; zoomOut() walks the same counts back down to 1.
int zoomIn(int columns) {
    if (columns < 2)
        return columns + 1;
    if (columns < 4)
        return columns + 2;
    if (columns < 16)
        return columns + 4;
    return columns;
}

int zoomOut(int columns) {
    if (columns > 4)
        return columns - 4;
    if (columns > 2)
        return columns - 2;
    if (columns > 1)
        return columns - 1;
    return columns;
}

double aspectRatio(int columns) {
    static constexpr std::array<double, 18> ratios{16, 16, 8, 8, 4, 4, 4, 4,   2,
                                                   2,  2,  2, 2, 5, 1, 5, 1.5, 1.5};
    // The column count is the index: 8 columns give 2 and 16 give 1.5. Clamping keeps at() from
    // throwing, so 20 columns use the last ratio.
    return ratios.at(std::clamp(columns, 0, int(ratios.size()) - 1));
}

} // namespace EditorGrid

} // namespace velmar
