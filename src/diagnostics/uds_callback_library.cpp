/*
 * Checks responses against configured service texts and hands them to a function in the user's
 * native library. The library path is read from the settings on each call, so a changed setting
 * takes effect with the next response. Load results are kept per path for the life of the object.
 */
#include "diagnostics/uds_callback_library.h"

#include "diagnostics/diagnostics_keys.h"
#include "shell/pref_service.h"

#include <QDebug>
#include <QFileInfo>
#include <QLibrary>

#include <vector>

namespace velmar {

// A service text is compared as a prefix, so further response bytes don't matter: "22F010" matches
// a response whose elements 1 to 3 are 0x22, 0xF0 and 0x10. A response too short for the whole
// text doesn't match.
bool udsServiceMatches(const QStringList& services, const QList<int>& response) {
    for (const QString& service : services) {
        if (service.isEmpty() || service.size() % 2 != 0)
            continue;
        bool matches = true;
        for (qsizetype j = 0; matches && 2 * j < service.size(); ++j) {
            bool ok = false;
            const int expected = service.mid(2 * j, 2).toInt(&ok, 16);
            matches = ok && j + 1 < response.size() && response.at(j + 1) == expected;
        }
        if (matches)
            return true;
    }
    return false;
}

UdsCallbackLibrary::UdsCallbackLibrary() = default;
UdsCallbackLibrary::~UdsCallbackLibrary() = default;

// A failed load is cached as null too, so its warning appears once per path and the file isn't
// tried again by this object.
UdsCallbackLibrary::Callback UdsCallbackLibrary::callbackFor(const QString& path) {
    if (const auto known = _callbacks.constFind(path); known != _callbacks.constEnd())
        return *known;
    auto library = std::make_unique<QLibrary>(path);
    Callback callback = nullptr;
    if (library->load())
        callback = reinterpret_cast<Callback>(library->resolve("uds_callback"));
    if (!callback)
        qWarning() << "user library" << path << "has no uds_callback:" << library->errorString();
    _libraries.push_back(std::move(library));
    _callbacks.insert(path, callback);
    return callback;
}

void UdsCallbackLibrary::getddl(const QList<int>& response, int length) {
    const QString path =
        PrefService::getString(QLatin1String(diagnostics_keys::UDS_APPL_DLL_LOCAL_PATH))
            .value_or(QString());
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    const Callback callback = callbackFor(path);
    if (!callback)
        return;
    // The length is held between 0 and the response's size, so a larger or negative value can't
    // lead the copy outside the list.
    const int count = std::max(0, std::min(length, int(response.size())));
    std::vector<quint8> buffer(count);
    for (int i = 0; i < count; ++i)
        buffer[i] = quint8(response.at(i));
    callback(buffer.data(), quint32(count));
}

} // namespace velmar
