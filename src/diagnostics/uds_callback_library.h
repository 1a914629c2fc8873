#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class QLibrary;

namespace velmar {

// Whether a finished response answers one of the user library's configured services: every byte
// of a service text (pairs of hex digits) equals the response byte at the same position counted
// from the response's second byte. A text that is not whole hex pairs selects nothing.
bool udsServiceMatches(const QStringList& services, const QList<int>& response);

// The user's native library with the export "uds_callback" (uint8_t(const uint8_t*, uint32_t)),
// named by UDS_APPL_DLL_LOCAL_PATH. Each library is loaded once and stays loaded. Single-threaded.
class UdsCallbackLibrary {
public:
    UdsCallbackLibrary();
    ~UdsCallbackLibrary();

    // Hands the response to "uds_callback" and returns when it has returned. Nothing happens when
    // the setting names no file, or the file is no library with that export (console line).
    void getddl(const QList<int>& response, int length);

private:
    using Callback = quint8 (*)(const quint8*, quint32);
    Callback callbackFor(const QString& path);

    QHash<QString, Callback> _callbacks; // null for a library without the export
    std::vector<std::unique_ptr<QLibrary>> _libraries;
};

} // namespace velmar
