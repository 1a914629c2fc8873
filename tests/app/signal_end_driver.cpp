// One program instance for the end-by-signal test: the program's start and close (runProgram) with
// the trace recording as the job that its close waits for, as the application composes them, and
// a plain page. Once the page shows, the recording holds <records> live records, a setting is
// changed (its write is still delayed), and a Save All of them into the work folder starts; the
// file is not written before a file named "release" appears in that folder, so that the test's
// signals come while the save runs. It then prints "saving <path>" on stdout, and "toast <text>"
// for each toast shown, so that a test whose standard error is gone can follow the close.
//
// Usage: signal_end_driver <records>
#include "shell/pref_service.h"
#include "shell/ui/main_view.h"
#include "shell/ui/program.h"
#include "shell/ui/show_toast.h"
#include "trace/isolate_search_for_data.h"
#include "trace/live_frame.h"
#include "trace/stored_record.h"
#include "trace/trace_recording.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTextStream>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

using namespace velmar;

namespace {

constexpr int RELEASE_WAIT_MS = 120'000;

void fill(TraceChunkStore& store, qint64 records) {
    StoredRecordBuilder builder;
    for (qint64 i = 0; i < records; ++i) {
        LiveFrame frame;
        frame.identifier = 0x1A0;
        frame.received = true;
        frame.timeStamp = frame.timeOfDayMicros = 1000 * i;
        frame.deltaMicros = 1000;
        frame.data = {quint8(i), quint8(i >> 8)};
        store.append(builder.frame(frame, quint64(0)));
    }
    store.storeFillingChunk();
}

// The one thread that writes trace files waits for `release` before it takes the save.
void holdTheWriterUntil(const QString& release) {
    IsolateSearchForData::writerThread().start([release] {
        const QDeadlineTimer deadline(RELEASE_WAIT_MS);
        while (!QFile::exists(release) && !deadline.hasExpired())
            QThread::msleep(10);
    });
}

void startSave(TraceRecording& recording, qint64 records) {
    const QString folder = PrefService::getString(QStringLiteral("APPL_WORK_LOCAL_PATH")).value();
    recording.setMemoryLimit(qint64(1) << 30);
    fill(recording.store(), records);
    PrefService::setString(QStringLiteral("SET_BEFORE_THE_SIGNAL"), QStringLiteral("kept"));
    holdTheWriterUntil(QDir(folder).filePath(QStringLiteral("release")));
    const QString path = QDir(folder).filePath(QStringLiteral("signal_save.csv"));
    recording.saveAll(path, false, nullptr);
    QTextStream(stdout) << "saving " << path << Qt::endl;
}

// Tells each toast on stdout as it shows.
class ToastEcho : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show)
            if (const auto* toast = qobject_cast<ShowToast*>(watched))
                QTextStream(stdout) << "toast " << toast->text() << Qt::endl;
        return false;
    }
};

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Velmar"));
    QApplication::setApplicationName(QStringLiteral("velmar"));
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() != 2)
        return 2;
    const qint64 records = arguments.at(1).toLongLong();
    ToastEcho toastEcho;
    application.installEventFilter(&toastEcho);

    auto recording = std::make_shared<TraceRecording>();
    StartupServices startup =
        StartupServices::standard([recording, records](QWidget* parent, const ParaProvider&) {
            auto* page = new QWidget(parent);
            QTimer::singleShot(0, page, [recording, records] { startSave(*recording, records); });
            return page;
        });
    startup.jobBeforeClose = recording.get();
    return runProgram({QStringLiteral("velmar")}, std::move(startup));
}
