#include "diagnostics/seed_key_helper.h"

#include "diagnostics/diagnostics_keys.h"
#include "shell/seed_key_program.h"

#include <QProcess>
#include <QRegularExpression>

namespace velmar {

SeedKeyHelper::SeedKeyHelper(QObject* parent) : QObject(parent) {}

QStringList SeedKeyHelper::argumentsFor(const QByteArray& seed, const QString& libraryPath,
                                        const QString& option, const QString& level) {
    QStringList arguments{libraryPath, QString::fromLatin1(seed.toHex().toUpper())};
    arguments += option.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    arguments += level;
    return arguments;
}

std::optional<QString> SeedKeyHelper::keyCommand(const QString& output) {
    static const QRegularExpression hex(QStringLiteral("^([0-9A-Fa-f]{2})*$"));
    const QString key = output.trimmed();
    if (!hex.match(key).hasMatch())
        return std::nullopt;
    const QString length = QString::number(key.size() / 2, 16).toUpper().rightJustified(4, '0');
    return QLatin1String(diagnostics_keys::KEY_SEED_COMMAND) + length + key;
}

void SeedKeyHelper::runDll(const QByteArray& seed, const QString& libraryPath,
                           const QString& option, const QString& level, CommandWriter write,
                           std::function<void(bool)> done) {
    auto* process = new QProcess(this);
    process->setProgram(seed_key_program::program());
    process->setArguments(argumentsFor(seed, libraryPath, option, level));
    auto finish = [this, process, done](bool sent, const QString& error) {
        if (!error.isEmpty())
            emit errorNotice(error);
        process->deleteLater();
        if (done)
            done(sent);
    };
    connect(process, &QProcess::errorOccurred, this, [process, finish](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            finish(false, QStringLiteral("Key can't generated: the seed/key program %1 cannot "
                                         "be started; choose it as \"%2\" on the settings page")
                              .arg(process->program(),
                                   QLatin1String(seed_key_program::SEED_KEY_PROGRAM_TITLE)));
    });
    connect(process, &QProcess::finished, this,
            [process, finish, write](int exitCode, QProcess::ExitStatus status) {
                if (status != QProcess::NormalExit || exitCode != 0) {
                    finish(false, QStringLiteral("Key can't generated exitCode :  %1")
                                      .arg(status == QProcess::NormalExit ? exitCode : -1));
                    return;
                }
                const auto command =
                    keyCommand(QString::fromLocal8Bit(process->readAllStandardOutput()));
                if (!command) {
                    finish(false, QStringLiteral("Key can't generated: the seed/key program "
                                                 "answered no hexadecimal key"));
                    return;
                }
                const bool sent = write && write(*command);
                finish(sent, sent ? QString()
                                  : QStringLiteral("The key was not sent: VelmarBox is not "
                                                   "connected"));
            });
    process->start(QIODevice::ReadOnly);
}

} // namespace velmar
