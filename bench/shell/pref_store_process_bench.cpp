// What the window's thread pays for the settings store in a process as the application runs it,
// each sample in a fresh process (a cold allocator, nothing cached from an earlier round):
//
// - apply: a store loaded from the settings file of a used application takes N new plot slots
//   in one setDefaultValues() call, as a settings import hands them over, then writes them (the
//   write is taken on the window's thread, written on the writer's, and its end taken on the
//   window's thread again), and then writes one changed key more, as every later write does;
// - start: a store loaded from that file with 0 or 30,000 plot slots more (numbers from 100,000
//   up, as a large import leaves them), and its first write.
//
// Every figure is the processor time of the window's thread in milliseconds, the median and the
// largest of the samples; the time the writer's thread takes is left out, the load's wall time
// is given beside its processor time, and the start's growth of the resident memory after the
// load and after the first write.
//
// Usage: bench_shell_pref_store_process [samples, default 7]
#include "shell/pref_service.h"
#include "support/manual_timer_source.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <ctime>
#include <optional>
#include <vector>

using namespace velmar;

namespace {

QTextStream& out() {
    static QTextStream stream(stdout);
    return stream;
}

double threadCpuMs() {
    timespec time{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return double(time.tv_sec) * 1e3 + double(time.tv_nsec) / 1e6;
}

QString slotKey(int number) {
    return QStringLiteral("CAN Variantchannel0SET_PLOT_ELEMENTS%1").arg(number);
}

QString slotValue(int number) {
    return QStringLiteral("Message_%1/0;1;2").arg(number % 500);
}

// The settings of a used application: its options, and the layouts of a 300-message database on
// both CAN channels; with `extraSlots` plot slots more, from 100,000 up.
QByteArray usedSettings(int extraSlots) {
    QByteArray text = R"({"APPL_WORK_LOCAL_PATH":"/home/user/work","APPL_THEME":"dark",)"
                      R"("CAN_BAUDRATE":"500KBITS","MEMORY_PREF_TAG":8388608.0,)"
                      R"("CAN/LIN":"CAN Variant","CAN_DATABASES":["Body","Chassis"],)"
                      R"("CAN_DATABASES_SELECTED ":"Body","FILTER_PREF":["true","false"])";
    for (const char* channel : {"channel0", "channel1"})
        for (int slot = 0; slot < 300; ++slot)
            text += ",\"CAN Variant" + QByteArray(channel) + "SET_PLOT_ELEMENTS" +
                    QByteArray::number(slot) + "\":\"" + QByteArray::number(slot) + "/0;1\"";
    for (int i = 0; i < extraSlots; ++i)
        text += ",\"" + slotKey(100'000 + i).toLatin1() + "\":\"" + slotValue(i).toLatin1() + "\"";
    return text + "}";
}

// Writes what is pending as the application does: the delay passes, the write is taken on this
// thread and written on the writer's, and its end is taken here. The processor time of this
// thread.
double writeAsTheApplicationDoes(test::ManualTimerSource& timers) {
    const double before = threadCpuMs();
    timers.advance(PrefService::writeDelay);
    // Waiting for the writer takes no processor time of this thread.
    PrefService::awaitWrite();
    return threadCpuMs() - before;
}

// Prints "<setDefaultValues ms> <write ms> <later write of one key ms>".
int measureApply(const QString& file, int count) {
    test::ManualTimerSource timers;
    PrefService::init(file, timers);
    QList<std::pair<QString, QVariant>> entries;
    entries.reserve(count);
    for (int i = 0; i < count; ++i)
        entries.append({slotKey(100'000 + i), slotValue(i)});

    const double before = threadCpuMs();
    PrefService::setDefaultValues(entries);
    const double setMs = threadCpuMs() - before;
    const double writeMs = writeAsTheApplicationDoes(timers);
    PrefService::setString(QStringLiteral("APPL_THEME"), QStringLiteral("light"));
    const double laterWriteMs = writeAsTheApplicationDoes(timers);
    if (PrefService::getString(slotKey(100'000 + count - 1)) != slotValue(count - 1))
        return 1;
    out() << setMs << ' ' << writeMs << ' ' << laterWriteMs << Qt::endl;
    return 0;
}

// The resident memory of this process now, in MB.
double residentMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

// Prints "<load ms> <load wall ms> <first write ms> <MB more after the load> <MB more after the
// first write>".
int measureStart(const QString& file) {
    test::ManualTimerSource timers;
    const double residentBefore = residentMb();
    QElapsedTimer wall;
    wall.start();
    const double before = threadCpuMs();
    PrefService::init(file, timers);
    const double loadMs = threadCpuMs() - before;
    const double loadWallMs = double(wall.nsecsElapsed()) / 1e6;
    const double residentLoaded = residentMb();
    PrefService::setString(QStringLiteral("APPL_THEME"), QStringLiteral("light"));
    const double writeMs = writeAsTheApplicationDoes(timers);
    out() << loadMs << ' ' << loadWallMs << ' ' << writeMs << ' ' << residentLoaded - residentBefore
          << ' ' << residentMb() - residentBefore << Qt::endl;
    return 0;
}

// Runs this program with `arguments`; the numbers of its last line.
std::optional<std::vector<double>> runSelf(const QStringList& arguments) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    child.waitForFinished(-1);
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return std::nullopt;
    std::vector<double> numbers;
    const QString line =
        QString::fromUtf8(child.readAllStandardOutput()).trimmed().section('\n', -1);
    for (const QString& field : line.split(' '))
        numbers.push_back(field.toDouble());
    return numbers;
}

QString medianAndLargest(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return QStringLiteral("%1 (%2)")
        .arg(values[values.size() / 2], 8, 'f', 1)
        .arg(values.back(), 6, 'f', 1);
}

// Runs `samples` fresh processes with `arguments` (a settings file of its own each, a copy of
// `settings`) and prints a row headed `name`.
bool measureRow(const QString& name, const QStringList& arguments, const QByteArray& settings,
                int samples) {
    std::vector<std::vector<double>> columns;
    for (int sample = 0; sample < samples; ++sample) {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("settings.json"));
        QFile copy(file);
        if (!copy.open(QIODevice::WriteOnly) || copy.write(settings) != settings.size())
            return false;
        copy.close();
        const std::optional<std::vector<double>> numbers = runSelf(QStringList(arguments) << file);
        if (!numbers) {
            out() << name << ": failed" << Qt::endl;
            return false;
        }
        columns.resize(numbers->size());
        for (std::size_t i = 0; i < numbers->size(); ++i)
            columns[i].push_back((*numbers)[i]);
    }
    QString row = QStringLiteral("%1").arg(name, -28);
    for (const std::vector<double>& column : columns)
        row += QStringLiteral("  ") + medianAndLargest(column);
    out() << row << Qt::endl;
    return true;
}

// A heading over the rows of measureRow(): `name` over their names, each title over a column.
QString heading(const QString& name, const QStringList& titles) {
    QString line = QStringLiteral("%1").arg(name, -28);
    for (const QString& title : titles)
        line += QStringLiteral("%1").arg(title, 19);
    return line;
}

int measureAll(int samples) {
    const QByteArray used = usedSettings(0);
    out() << "window's thread CPU ms, median (largest) of " << samples << " processes" << Qt::endl;
    out() << heading(QStringLiteral("new slots taken"),
                     {QStringLiteral("setDefaultValues"), QStringLiteral("write"),
                      QStringLiteral("later write")})
          << Qt::endl;
    for (const int count : {1'000, 5'000, 40'000})
        if (!measureRow(QString::number(count), {QStringLiteral("--apply"), QString::number(count)},
                        used, samples))
            return 1;
    out() << heading(QStringLiteral("plot slots stored at start"),
                     {QStringLiteral("load"), QStringLiteral("(wall)"),
                      QStringLiteral("first write"), QStringLiteral("MB loaded"),
                      QStringLiteral("MB written")})
          << Qt::endl;
    for (const int extra : {0, 30'000})
        if (!measureRow(QString::number(extra), {QStringLiteral("--start")}, usedSettings(extra),
                        samples))
            return 1;
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.value(1) == QLatin1String("--apply"))
        return measureApply(arguments.value(3), arguments.value(2).toInt());
    if (arguments.value(1) == QLatin1String("--start"))
        return measureStart(arguments.value(2));
    return measureAll(arguments.size() > 1 ? std::max(1, arguments.value(1).toInt()) : 7);
}
