#pragma once

#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace velmar {

// Turns an ARXML file into DBC files with the external converter named by the setting
// ARXML_CONVERTER_PATH (default "canconvert", Debian's canmatrix-utils), run as
// `<converter> -s <input> <output>` without a shell. The output goes into a folder of its own,
// "<work folder>/arxml_<name>", emptied of older DBC files first, so that every DBC found there
// afterwards (one per cluster) came from this conversion.
class ArxmlConverter : public QObject {
    Q_OBJECT
public:
    explicit ArxmlConverter(QObject* parent = nullptr);
    ~ArxmlConverter() override;

    // Starts the conversion; finished() follows, also for a converter that cannot be started.
    void start(const QString& arxmlPath);
    void cancel();

    // The converter program, with its default written at the read.
    static QString converterProgram();

signals:
    // The DBC files made, sorted; empty with `error` set when the conversion failed.
    void finished(const QStringList& dbcPaths, const QString& error);

private:
    void conversionEnded(int exitCode, QProcess::ExitStatus status);

    QPointer<QProcess> _process;
    QString _outputFolder;
};

} // namespace velmar
