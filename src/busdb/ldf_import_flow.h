#pragma once

#include "busdb/import_environment.h"
#include "busdb/ldf_lines.h"

#include <QObject>
#include <QString>

namespace velmar {

// One LDF import on the user-interface thread: the file choice, the node dialog, the progress
// overlay with its 2 s pause, the LDF reader (which stores and registers the database and switches
// to the LIN variant only when the whole file was read), then "STOP_ALL_TASKS" and the
// configuration message to the box, and the layout reset. A refused file reaches nothing on the
// box. Every ending but the user's own (a question or the node dialog closed) tells the user
// why. Also the demo import at start.
// finished() ends every path exactly once. One object serves one import.
class LdfImportFlow : public QObject {
    Q_OBJECT
public:
    explicit LdfImportFlow(ImportEnvironment environment, QObject* parent = nullptr);

    // The path of the LDF to import, or the empty text (with a toast) when there is none.
    QString getLinFilePath();
    // The user's import of an LDF file.
    void parse_ldf(const QString& path);
    // The demo import (load_default_ldf): no dialog, no "STOP_ALL_TASKS", no layout change.
    void load_default_ldf(const QString& assetPath);

signals:
    // imported: the database was read, stored (when a folder is set) and its configuration sent.
    void finished(bool imported);

private:
    // The master and the slaves; empty, with the reason shown, when the node list cannot be read
    // from `lines`, the prepared `content` of the file at `path`.
    QStringList readNodes(const QString& path, const QByteArray& content, const LdfLines& lines);
    bool readAndSend(const LdfLines& lines, const QStringList& nodes,
                     const QList<std::pair<QString, bool>>& nodeMap, bool stopTasksFirst);
    void showError(const QString& reason);
    // Ends an import whose file cannot be read: a toast names the file and the reason.
    void refuse(const QString& path, const QString& reason);
    // The schedule warnings as toasts shown one after the other.
    void showWarnings(const QStringList& warnings);
    void end(bool imported);

    ImportEnvironment _env;
    bool _ended = false;
};

} // namespace velmar
