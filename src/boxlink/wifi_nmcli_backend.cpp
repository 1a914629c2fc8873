/*
 * Answers the WLAN questions by running nmcli and reading its output. Queries go through terse(),
 * which asks for machine-readable lines and splits them into fields, while connectProfile() needs
 * only success or failure. Both use _run, so a replaced runner serves them all. The calls block
 * their thread until the runner returns, and a failed run comes back as nullopt or false.
 */
#include "boxlink/wifi_nmcli_backend.h"

#include "boxlink/link_logs.h"

#include <QProcess>
#include <QSet>
#include <QStandardPaths>

namespace velmar {

namespace {

// Longer than the 10 s of CONNECT_WAIT, so nmcli's own wait for a connection ends before the
// process is killed.
constexpr int NMCLI_TIMEOUT_MS = 30000;
const QString WIFI_DEVICE_TYPE = QStringLiteral("wifi");
const QString WIFI_PROFILE_TYPE = QStringLiteral("802-11-wireless");

} // namespace

WifiNmcliBackend::WifiNmcliBackend(Run run) : _run(std::move(run)) {}

// Empty output is a valid answer, for example when nothing is listed; nullopt is kept for a run
// that failed.
std::optional<QByteArray> WifiNmcliBackend::runNmcli(const QStringList& arguments) {
    // Qt leaks a pipe for every program that fails to start, and each opening of the connect
    // dialog asks again: a missing nmcli is found out before any process is made.
    const QString program = QStandardPaths::findExecutable(QStringLiteral("nmcli"));
    if (program.isEmpty()) {
        qCWarning(wifiLog) << "nmcli is not installed";
        return std::nullopt;
    }
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Keeps nmcli's texts untranslated, whatever language the desktop uses.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForStarted()) {
        qCWarning(wifiLog).noquote() << "nmcli cannot be started:" << process.errorString();
        return std::nullopt;
    }
    if (!process.waitForFinished(NMCLI_TIMEOUT_MS)) {
        process.kill();
        // Waits until the killed process is really gone before its QProcess is destroyed.
        process.waitForFinished();
        qCWarning(wifiLog) << "nmcli did not answer in time:" << arguments;
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qCWarning(wifiLog).noquote() << "nmcli failed:" << process.readAllStandardError().trimmed();
        return std::nullopt;
    }
    return process.readAllStandardOutput();
}

// The line *:Cafe\:1 gives the two fields "*" and "Cafe:1": the bare colon opens a new field, the
// escaped one is taken as text. A backslash at the very end is kept, and an empty line gives one
// empty field.
QStringList WifiNmcliBackend::splitTerseLine(const QString& line) {
    QStringList fields{QString()};
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == u'\\' && i + 1 < line.size())
            fields.last() += line.at(++i);
        else if (c == u':')
            fields += QString();
        else
            fields.last() += c;
    }
    return fields;
}

// The escaping asked for here is what splitTerseLine() undoes; without it a colon in a network
// name would look like a field border.
std::optional<QList<QStringList>> WifiNmcliBackend::terse(const QStringList& arguments) const {
    const auto output = _run(
        QStringList{QStringLiteral("-t"), QStringLiteral("-e"), QStringLiteral("yes")} + arguments);
    if (!output)
        return std::nullopt;
    QList<QStringList> lines;
    for (const QString& line : QString::fromUtf8(*output).split(u'\n', Qt::SkipEmptyParts))
        lines += splitTerseLine(line);
    return lines;
}

std::optional<QStringList> WifiNmcliBackend::interfaceDescriptions() {
    const auto devices = terse({QStringLiteral("-f"), QStringLiteral("DEVICE,TYPE"),
                                QStringLiteral("device"), QStringLiteral("status")});
    if (!devices)
        return std::nullopt;
    // value() gives an empty string for a missing field, so a line that is too short is passed
    // over.
    QStringList interfaces;
    for (const QStringList& fields : *devices)
        if (fields.value(1) == WIFI_DEVICE_TYPE)
            interfaces += fields.value(0);
    return interfaces;
}

// The network list does not name saved profiles, so these are asked for separately and matched by
// name. Both queries must succeed.
std::optional<QList<WifiNetworkEntry>>
WifiNmcliBackend::availableNetworks(const QString& interfaceDescription) {
    const auto profiles = terse({QStringLiteral("-f"), QStringLiteral("NAME,TYPE"),
                                 QStringLiteral("connection"), QStringLiteral("show")});
    const auto networks =
        terse({QStringLiteral("-f"), QStringLiteral("IN-USE,SSID"), QStringLiteral("device"),
               QStringLiteral("wifi"), QStringLiteral("list"), QStringLiteral("ifname"),
               interfaceDescription, QStringLiteral("--rescan"), QStringLiteral("auto")});
    if (!profiles || !networks)
        return std::nullopt;
    // Only Wi-Fi profiles are collected, so a wired connection that happens to share a network's
    // name is not offered for the join.
    QSet<QString> wifiProfiles;
    for (const QStringList& fields : *profiles)
        if (fields.value(1) == WIFI_PROFILE_TYPE)
            wifiProfiles.insert(fields.value(0));
    // Entries are not merged: a network with several access points can appear several times under
    // one name.
    QList<WifiNetworkEntry> entries;
    for (const QStringList& fields : *networks) {
        const QString name = fields.value(1);
        // With a saved profile "Home", the fields "*" and "Home" give name "Home", profile "Home"
        // and connected true. The in-use field is a blank for other networks, hence the trimming.
        entries += {name, wifiProfiles.contains(name) ? name : QString(),
                    fields.value(0).trimmed() == QStringLiteral("*")};
    }
    return entries;
}

// Blocks while nmcli waits for the connection, up to CONNECT_WAIT; a wait that runs out counts as
// false.
bool WifiNmcliBackend::connectProfile(const QString& profileName,
                                      const QString& interfaceDescription) {
    return _run({QStringLiteral("--wait"), QString::number(CONNECT_WAIT.count()),
                 QStringLiteral("connection"), QStringLiteral("up"), QStringLiteral("id"),
                 profileName, QStringLiteral("ifname"), interfaceDescription})
        .has_value();
}

} // namespace velmar
