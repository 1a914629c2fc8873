#pragma once

#include "diagnostics/diagnose_service_file.h"
#include "diagnostics/parameter_diagnose.h"
#include "diagnostics/service_file_watcher.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace velmar {

// What the UDS data-block editor and the raw-bytes protocol editor share: the entries of one
// drawer entry's block, kept in its service file ("<work folder>/Diagnose_Files/<name>.json"),
// shown as fields in hex or decimal, edited with clamping to each entry's size, reloaded when the
// file changes and saved again with each complete block that arrives.
//
// The editor always keeps one entry per layout name: a block shorter than the layout leaves the
// remaining entries as they were, so no save shortens or wipes the stored layout. A file that
// exists but cannot be read is never written over. Its own saves are recognised by their
// content, so the watcher reloads every other edit (from another program or from the same entry
// opened in another window). Single-threaded: use it from the user-interface thread.
class DataBlockEditor : public QObject {
    Q_OBJECT
public:
    // Why a command could not leave: BOX_NOT_CONNECTED in the main window; in a secondary window,
    // that the main window cannot be reached.
    using Refusal = std::optional<QString>;
    // Writes one complete box command: to the box port in the main window, as "DataToSend" in a
    // secondary window. Returns the refusal when it did not leave, nothing when it left.
    using CommandWriter = std::function<Refusal(const QString& command)>;

    static constexpr int SNACK_SECONDS = 518400;
    static constexpr int TOAST_SECONDS = 10;
    static constexpr int BUILD_TOAST_SECONDS = 5;
    static constexpr auto RELOAD_TOO_LONG =
        "number of data exceed the LengthInBytes json attribute";
    static constexpr auto LOAD_TOO_LONG = "number of data bytes exceed the LengthInBytes attribute";
    static constexpr auto BOX_NOT_CONNECTED = "VelmarBox is not connected";
    // "read All" and "write All" when their command could not leave, after the refusal.
    static constexpr auto NOTHING_READ = "nothing was read";
    static constexpr auto NOTHING_WRITTEN = "nothing was written";

    ~DataBlockEditor() override;

    // Opens the editor (initState): reads the file, or writes the default one when there is none,
    // and starts watching it. False when the file exists but cannot be read (or the name cannot
    // be a file name): the editor then shows no entries until a later edit of the file reads.
    bool open();
    bool readable() const { return _readable; }
    // Why the file was refused at the last reading (it describes an entry or block too large);
    // empty when it was read or could not be parsed at all.
    const QString& readProblem() const { return _readProblem; }

    const QString& entryName() const { return _entryName; }
    const QString& filePath() const { return _filePath; }
    const QList<DiagnoseParamerClass>& entries() const { return _entries; }
    const QStringList& layout() const { return _layout; }
    bool hexMode() const { return _hex; }
    const QString& lengthInBytes() const { return _lengthInBytes; }
    qint64 totalBits() const { return _totalBits; }
    bool changedMark(int index) const;
    // The check after each build: the layout read on opening needs more bytes than stated.
    bool openedLayoutTooLong() const;

    // The text of entry `index`'s field.
    QString fieldText(int index) const;
    // Takes the text typed into a field. Returns the text the field must show instead when the
    // value was above the entry's maximum (and was clamped to it).
    std::optional<QString> editField(int index, const QString& typed);

    // The "integer/HEX" switch: reloads the file in the new form and stores the setting. True when
    // the reloaded layout needs more bytes than "LengthInBytes".
    bool setHexMode(bool hex);
    // The "load data" control; true when the layout needs more bytes than "LengthInBytes". A file
    // refused for its sizes gives a toast naming the entry.
    bool loadAgainFromDisk();
    bool saveAllToDisc();

    // "read All" and "write All"; a toast instead while the file could not be read (the protocol's
    // read needs no layout and is sent all the same).
    virtual void readAll() = 0;
    virtual void writeAll() = 0;
    // One response or protocol data record as the main window hands it on.
    virtual void onResponse(const QList<qint64>& bytes) = 0;

    ServiceFileWatcher& watcher() { return _watcher; }

signals:
    // The entries or the form changed: the fields are rebuilt.
    void entriesChanged();
    void toastRequested(const QString& text, int seconds);
    // A HEX/ASCII snack bar with the action "copy".
    void snackRequested(const QString& text);

protected:
    DataBlockEditor(QString entryName, DiagnoseInstance& instance, CommandWriter writer,
                    QObject* parent);

    // The file content written when there is none.
    virtual DiagnoseServiceFileContent defaultContent(bool hex) const = 0;
    // The editor's own fields taken from a file that was read, and written into one to save.
    virtual void takeFileFields(const DiagnoseServiceFileContent& content) = 0;
    virtual void putFileFields(DiagnoseServiceFileContent& content) const = 0;

    DiagnoseInstance& instance() { return _instance; }
    // False, with a toast naming the file, while the file could not be read: there is no layout
    // to read into or to write.
    bool layoutReadable();
    // Sends the command; when it cannot leave, a toast gives the refusal and `nothingDone`
    // (NOTHING_READ or NOTHING_WRITTEN).
    void sendCommand(const QString& command, const char* nothingDone);
    // "LengthInBytes" as a number; 0 when it is not one.
    qint64 blockLength() const;
    // Entries unpacked from a block: they replace the entries at the front; the ones beyond stay.
    // `layout` may have grown by surplus bytes.
    void takeBlock(const QList<DiagnoseParamerClass>& unpacked, const QStringList& layout);
    // A complete block: the snack bar shows it and the file is saved.
    void updateAndSave(const QList<qint64>& block);

private:
    void setEntries(QList<DiagnoseParamerClass> entries);
    void onFileModified(const QByteArray& content);

    QString _entryName;
    DiagnoseInstance& _instance;
    CommandWriter _writer;
    QString _filePath;
    bool _readable = false;
    QString _readProblem;
    bool _hex = false;
    QString _lengthInBytes;
    qint64 _totalBits = 0;
    QList<DiagnoseParamerClass> _entries;
    QStringList _layout;
    QList<bool> _changed;
    QByteArray _ownContent;
    ServiceFileWatcher _watcher;
};

// The grid's column counts reached by the zoom controls (1, 2, 4, 8, 12, 16) and their cell
// width-to-height ratios.
namespace EditorGrid {
inline constexpr int WIDE_PAGE = 500;
int firstColumns(int pageWidth);
int zoomIn(int columns);
int zoomOut(int columns);
double aspectRatio(int columns);
} // namespace EditorGrid

} // namespace velmar
