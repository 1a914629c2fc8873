#pragma once

#include <QDir>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

class QTemporaryDir;

namespace velmar {

// Turns an ARXML file into DBC files with the external converter named by the setting
// ARXML_CONVERTER_PATH (default "canconvert", Debian's canmatrix-utils), run without a shell as
// `<converter> -s <input> <output>`, then once more as `<converter> -s <dbc> <dbc>` for every DBC
// file it made (one per cluster). The converter works in a temporary folder of its own, so that
// every DBC file found there came from this conversion and nothing is left behind; the results
// are then written next to the ARXML file ("bus.arxml" gives "bus.dbc", or "bus<cluster>.dbc"),
// replacing older files of those names, where the import reads them and finds them again later.
class ArxmlConverter : public QObject {
    Q_OBJECT
public:
    explicit ArxmlConverter(QObject* parent = nullptr);
    ~ArxmlConverter() override;

    // Starts the conversion; finished() follows, also for a converter that cannot be started.
    void start(const QString& arxmlPath);
    // Stops a running conversion without finished(); its temporary folder goes.
    void cancel();

    // The converter program, with its default written at the read.
    static QString converterProgram();

signals:
    // The DBC files made, sorted; empty with `error` set when the conversion failed.
    void finished(const QStringList& dbcPaths, const QString& error);

private:
    void runConverter(const QString& input, const QString& output);
    void runEnded(int exitCode, QProcess::ExitStatus status);
    QStringList producedFiles() const;
    void deliver();
    void fail(const QString& error);

    QPointer<QProcess> _process;
    std::unique_ptr<QTemporaryDir> _workspace;
    QString _baseName;
    QDir _arxmlFolder;
    QStringList _produced;      // in the temporary folder, once the first run has ended
    qsizetype _secondRuns = -1; // second runs started; -1 while the first run goes
};

} // namespace velmar
