#include "shell/pref_service.h"

#include "shell/pref_store.h"
#include "shell/setting_types.h"
#include "shell/timer_source.h"

#include <QCoreApplication>
#include <QDir>
#include <QFuture>
#include <QFutureWatcher>
#include <QPromise>
#include <QStandardPaths>
#include <QThreadPool>
#include <QtDebug>

#include <set>
#include <utility>
#include <vector>

namespace velmar {

namespace {

using Json = PrefStore::Json;

// A write of the settings file running on the writer's thread.
struct WriteUnderWay {
    std::shared_ptr<const PrefStore::Changes> changes;
    QFuture<PrefStore::WriteResult> result;
    // Tells the end of the write on the user-interface thread.
    std::unique_ptr<QFutureWatcher<PrefStore::WriteResult>> watcher;
};

struct ServiceState {
    std::unique_ptr<PrefStore> store;
    std::optional<QString> startupProblem;
    std::vector<std::function<void()>> themeSubscribers;
    TimerSource* timers = nullptr;
    // The context of the pending write and of the exit hook: deleting it cancels both.
    std::unique_ptr<QObject> writeContext;
    bool writeScheduled = false;
    // The file is written on a thread of its own, one write at a time: waiting for the disk
    // (each write reaches it before it replaces the file) never stops the window.
    std::unique_ptr<QThreadPool> writer;
    std::optional<WriteUnderWay> underWay;
    // The delay of changes made while a write was under way has passed.
    bool writeAgain = false;
    // The last write failed; the listener has been told of this run of failures.
    bool writeFailing = false;
    std::function<void(const QString&)> writeFailureListener;
    // Keys whose value of another type has been logged, and the listener of readers and writers
    // that disagree with the settings table.
    std::set<QString> mistypedKeysSaid;
    std::function<void(const QString&)> typeCheckListener;
};

ServiceState& state() {
    // Never destroyed: the exit hook runs when the application object goes, which may be after
    // this file's static objects (an application object that is static itself and made first).
    static ServiceState& instance = *new ServiceState;
    return instance;
}

void tellTypeCheck(const QString& problem) {
    if (const auto& listener = state().typeCheckListener)
        listener(problem);
}

// A typed reader of `key` as `kind` that the settings table does not give it.
void checkRead(const QString& key, SettingKind kind) {
    if (!state().typeCheckListener)
        return;
    const std::optional<SettingType> type = setting_types::of(key);
    if (!type)
        tellTypeCheck(QStringLiteral("The setting \"%1\" is read as %2 but is not in the settings "
                                     "table")
                          .arg(key, SettingType(kind).description()));
    else if (!type->includes(kind))
        tellTypeCheck(QStringLiteral("The setting \"%1\" is read as %2 but the settings table "
                                     "gives it as %3")
                          .arg(key, SettingType(kind).description(), type->description()));
}

// A write of `value` under `key` that the settings table does not take.
void checkWrite(const QString& key, const Json& value) {
    if (!state().typeCheckListener)
        return;
    const std::optional<SettingType> type = setting_types::of(key);
    if (!type)
        tellTypeCheck(QStringLiteral("The setting \"%1\" is written but is not in the settings "
                                     "table")
                          .arg(key));
    else if (!type->accepts(value))
        tellTypeCheck(QStringLiteral("The setting \"%1\" is written as %2 but the settings table "
                                     "gives it as %3")
                          .arg(key, setting_types::describe(value), type->description()));
}

// Looks a key up for a typed getter: null when absent or of another type than `kind`, which is
// logged once per key.
const Json* typed(const QString& key, SettingKind kind, PrefStore& store) {
    checkRead(key, kind);
    const Json* value = store.find(key);
    if (!value || SettingType(kind).accepts(*value))
        return value;
    if (state().mistypedKeysSaid.insert(key).second)
        qWarning().noquote() << QStringLiteral("The setting \"%1\" holds %2, not %3: it is read "
                                               "as unset.")
                                    .arg(key, setting_types::describe(*value),
                                         SettingType(kind).description());
    return nullptr;
}

// Sets aside the loaded values of another type than the settings table gives their key, each
// said once.
void setAsideMistypedValues(PrefStore& store) {
    // Each key is looked up in the table as the file holds it: a start with tens of thousands of
    // layout slots stored pays no conversion for each.
    const QStringList mistyped = store.keysWhere([](const std::string& key, const Json& value) {
        const std::optional<SettingType> type = setting_types::ofUtf8(key);
        return type && !type->accepts(value);
    });
    for (const QString& key : mistyped) {
        const std::optional<SettingType> type = setting_types::of(key);
        const Json* value = store.find(key);
        qWarning().noquote() << QStringLiteral("The setting \"%1\" in %2 holds %3, not %4: it is "
                                               "read as unset until it is set again.")
                                    .arg(key, QDir::toNativeSeparators(store.filePath()),
                                         setting_types::describe(*value), type->description());
        state().mistypedKeysSaid.insert(key);
        store.setAside(key);
    }
}

QString toQString(const Json& value) {
    return QString::fromStdString(value.get<std::string>());
}

QStringList toStringList(const Json& value) {
    QStringList list;
    for (const Json& element : value)
        list.append(toQString(element));
    return list;
}

Json toJson(const QStringList& list) {
    Json array = Json::array();
    for (const QString& text : list)
        array.push_back(text.toStdString());
    return array;
}

// A value as setDefaultValues() writes it; nullopt for maps, null and lists of variants (as decoded
// from JSON text), which it does not write.
std::optional<Json> storedForm(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Bool:
        return Json(value.toBool());
    case QMetaType::Double:
    case QMetaType::Float:
        return Json(value.toDouble());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return Json(value.toLongLong());
    case QMetaType::QString:
        return Json(value.toString().toStdString());
    case QMetaType::QStringList:
        return toJson(value.toStringList());
    default:
        return std::nullopt;
    }
}

// Tells the listener of the first failure of a run of failures.
void noteWrite(bool written) {
    ServiceState& service = state();
    const bool firstFailure = !written && !service.writeFailing;
    service.writeFailing = !written;
    if (firstFailure && service.writeFailureListener)
        service.writeFailureListener(
            QStringLiteral("The settings could not be saved to %1 (%2). Changes are kept in "
                           "memory until the file can be written.")
                .arg(QDir::toNativeSeparators(service.store->filePath()),
                     service.store->writeError()));
}

// Takes the result of the write under way, waiting for it to end: what it could not write is
// pending again.
void finishWriteUnderWay() {
    ServiceState& service = state();
    if (!service.underWay)
        return;
    WriteUnderWay write = std::move(*std::exchange(service.underWay, std::nullopt));
    // The watcher may be telling the end of this very write.
    write.watcher->disconnect();
    write.watcher.release()->deleteLater();
    noteWrite(service.store->finishWrite(*write.changes, write.result.result()));
}

// Writes the changes on the writer's thread, after the write under way.
void startWrite() {
    ServiceState& service = state();
    service.writeScheduled = false;
    if (service.underWay) {
        service.writeAgain = true;
        return;
    }
    std::optional<PrefStore::Changes> changes = service.store->takeChanges();
    if (!changes)
        return;
    auto taken = std::make_shared<const PrefStore::Changes>(std::move(*changes));
    auto promise = std::make_shared<QPromise<PrefStore::WriteResult>>();
    promise->start(); // from now on a wait for its result waits
    WriteUnderWay write{taken, promise->future(),
                        std::make_unique<QFutureWatcher<PrefStore::WriteResult>>()};
    QObject::connect(write.watcher.get(), &QFutureWatcherBase::finished, [] {
        finishWriteUnderWay();
        if (std::exchange(state().writeAgain, false))
            startWrite();
    });
    write.watcher->setFuture(write.result);
    service.writer->start([store = service.store.get(), taken, promise] {
        promise->addResult(store->writeChanges(*taken));
        promise->finish();
    });
    service.underWay = std::move(write);
}

// A failed write leaves the file as it was and only logs: the values stay in memory and the next
// write retries.
void scheduleWrite() {
    ServiceState& service = state();
    if (!QCoreApplication::instance()) {
        // Without an application there are no timers and no exit hook: write through.
        service.store->flush();
        return;
    }
    if (service.writeScheduled)
        return;
    service.writeScheduled = true;
    service.timers->singleShot(PrefService::writeDelay, service.writeContext.get(), startWrite);
}

void write(const QString& key, Json value) {
    checkWrite(key, value);
    state().store->set(key, std::move(value));
    scheduleWrite();
}

void flushAtExit() {
    if (state().store)
        PrefService::flush();
    // Timers and threads must not outlive the application.
    state().writeContext.reset();
    state().writer.reset();
}

void installExitHooks(QObject* context) {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return;
    // As soon as the event loop ends, and again when the application object goes, for what the
    // views write while they are torn down.
    QObject::connect(application, &QCoreApplication::aboutToQuit, context, &PrefService::flush);
    static const bool postRoutineAdded = [] {
        qAddPostRoutine(flushAtExit);
        return true;
    }();
    Q_UNUSED(postRoutineAdded);
}

} // namespace

PrefNotInitializedError::PrefNotInitializedError()
    : std::logic_error("PrefService not initialized.\n"
                       "Call await PrefService.init() before any other PrefService call.\n"
                       "For example, first thing in main():\n"
                       "    PrefService::init();") {}

PrefStore& PrefService::store() {
    if (!state().store)
        throw PrefNotInitializedError();
    return *state().store;
}

bool PrefService::init(const QString& filePath) {
    return init(filePath, TimerSource::system());
}

bool PrefService::init(const QString& filePath, TimerSource& timers) {
    ServiceState& service = state();
    if (service.store)
        return false;
    auto store = std::make_unique<PrefStore>(filePath);
    service.startupProblem = store->load();
    setAsideMistypedValues(*store);
    service.store = std::move(store);
    service.timers = &timers;
    service.writeContext = std::make_unique<QObject>();
    service.writer = std::make_unique<QThreadPool>();
    service.writer->setMaxThreadCount(1);
    installExitHooks(service.writeContext.get());
    return true;
}

bool PrefService::flush() {
    ServiceState& service = state();
    // A process that never opened the settings has nothing waiting to be written.
    if (!service.store)
        return true;
    service.writeScheduled = false;
    // After the write under way, so that the file takes the changes in order.
    finishWriteUnderWay();
    service.writeAgain = false;
    const bool written = service.store->flush();
    noteWrite(written);
    return written;
}

void PrefService::awaitWrite() {
    ServiceState& service = state();
    if (!service.store)
        return;
    while (service.underWay) {
        finishWriteUnderWay();
        if (std::exchange(service.writeAgain, false))
            startWrite();
    }
}

void PrefService::setTypeCheckListener(std::function<void(const QString&)> listener) {
    state().typeCheckListener = std::move(listener);
}

void PrefService::setWriteFailureListener(std::function<void(const QString&)> listener) {
    state().writeFailureListener = std::move(listener);
}

std::optional<QString> PrefService::unwrittenNotice() {
    // A process that never opened the settings has nothing waiting to be written.
    if (!state().store)
        return std::nullopt;
    const PrefStore& store = PrefService::store();
    if (!state().writeFailing || !store.hasPendingChanges())
        return std::nullopt;
    return QStringLiteral("The settings could not be saved to %1 (%2). Changes not yet saved are "
                          "lost when the program closes.")
        .arg(QDir::toNativeSeparators(store.filePath()), store.writeError());
}

QString PrefService::defaultFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/settings.json");
}

std::optional<QString> PrefService::startupProblem() {
    store();
    return state().startupProblem;
}

std::optional<QString> PrefService::getString(const QString& key) {
    const Json* value = typed(key, SettingKind::Text, store());
    return value ? std::optional(toQString(*value)) : std::nullopt;
}

std::optional<qint64> PrefService::getInt(const QString& key) {
    const Json* value = typed(key, SettingKind::Int, store());
    return value ? std::optional(value->get<qint64>()) : std::nullopt;
}

std::optional<double> PrefService::getDouble(const QString& key) {
    const Json* value = typed(key, SettingKind::Real, store());
    return value ? std::optional(value->get<double>()) : std::nullopt;
}

std::optional<bool> PrefService::getBool(const QString& key) {
    const bool negated = key.startsWith(QLatin1Char('!'));
    const QString storedKey = negated ? key.mid(1) : key;
    const Json* value = typed(storedKey, SettingKind::Bool, store());
    if (!value)
        return std::nullopt;
    return value->get<bool>() != negated;
}

std::optional<QStringList> PrefService::getStringList(const QString& key) {
    const Json* value = typed(key, SettingKind::TextList, store());
    return value ? std::optional(toStringList(*value)) : std::nullopt;
}

QVariant PrefService::get(const QString& key) {
    const Json* value = store().find(key);
    if (!value)
        return {};
    if (value->is_boolean())
        return value->get<bool>();
    if (value->is_number_integer())
        return QVariant::fromValue(value->get<qint64>());
    if (value->is_number_float())
        return value->get<double>();
    if (value->is_string())
        return toQString(*value);
    if (SettingType(SettingKind::TextList).accepts(*value))
        return toStringList(*value);
    return {};
}

QStringList PrefService::getKeys() {
    return store().keys();
}

void PrefService::setString(const QString& key, const QString& value) {
    store();
    write(key, value.toStdString());
}

void PrefService::setBool(const QString& key, bool value) {
    store();
    write(key, value);
}

void PrefService::setInt(const QString& key, qint64 value) {
    store();
    write(key, value);
}

void PrefService::setDouble(const QString& key, double value) {
    store();
    write(key, value);
}

void PrefService::setStringList(const QString& key, const QStringList& value) {
    store();
    write(key, toJson(value));
}

void PrefService::setDefaultValues(const QList<std::pair<QString, QVariant>>& values) {
    PrefStore& target = store();
    target.reserve(std::size_t(values.size()));
    for (const auto& [key, value] : values) {
        std::optional<Json> stored = storedForm(value);
        if (!stored)
            continue;
        checkWrite(key, *stored);
        target.set(key, std::move(*stored));
    }
    scheduleWrite();
}

quint64 PrefService::changeCount() {
    return store().changeCount();
}

PrefService::UnchangedSince
PrefService::setValuesUnchangedSince(std::span<const std::pair<QString, QVariant>> values,
                                     quint64 changeCount) {
    PrefStore& target = store();
    target.reserve(values.size());
    UnchangedSince result;
    for (const auto& [key, value] : values) {
        std::optional<Json> stored = storedForm(value);
        if (!stored)
            continue;
        checkWrite(key, *stored);
        switch (target.setUnlessChangedSince(key, std::move(*stored), changeCount)) {
        case PrefStore::Outcome::Changed:
            result.changed.append(key);
            break;
        case PrefStore::Outcome::Kept:
            result.kept.append(key);
            break;
        case PrefStore::Outcome::Unchanged:
            break;
        }
    }
    scheduleWrite();
    return result;
}

void PrefService::remove(const QString& key) {
    store().remove(key);
    scheduleWrite();
}

void PrefService::clear() {
    store().clear();
    scheduleWrite();
}

void PrefService::onNotify(std::function<void()> callback) {
    store();
    state().themeSubscribers.push_back(std::move(callback));
}

void PrefService::notify() {
    store();
    // Copy first: a subscriber may add or remove subscribers while it runs.
    const auto subscribers = state().themeSubscribers;
    for (const auto& subscriber : subscribers)
        subscriber();
}

void PrefService::onNotifyRemove() {
    store();
    state().themeSubscribers.clear();
}

void PrefService::resetForTesting() {
    if (state().store)
        flush();
    state() = ServiceState{};
}

} // namespace velmar
