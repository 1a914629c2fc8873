#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace velmar {

// Answers the security-access step: runs the seed/key program, which computes the key from the
// seed with the user's seed/key library, and sends its answer to the box as "KEY_SEED_COMMAND".
// The program is the user's choice, the setting SEED_KEY_PROGRAM ("Seed/Key program" on the
// settings page), read at each run; without it, "testSeedKey.exe" in the install folder. It is
// run where it is (never copied into a folder the user can write to), with an argument list and
// no shell. Its output, trimmed, must be hexadecimal text of even length. Failures are reported
// with errorNotice(). Single-threaded; the program runs without blocking the event loop.
class SeedKeyHelper : public QObject {
    Q_OBJECT
public:
    // Writes one command to the box; false when it did not leave.
    using CommandWriter = std::function<bool(const QString& command)>;

    explicit SeedKeyHelper(QObject* parent = nullptr);

    // The library path, the seed as hex text, the option words, the level number.
    static QStringList argumentsFor(const QByteArray& seed, const QString& libraryPath,
                                    const QString& option, const QString& level);
    // The key command for the program's output; nothing when the trimmed output is not hex of even
    // length.
    static std::optional<QString> keyCommand(const QString& output);

    // Runs the program for `seed`; when it ends, writes the key command through `write` and calls
    // `done` with whether it was written.
    void runDll(const QByteArray& seed, const QString& libraryPath, const QString& option,
                const QString& level, CommandWriter write, std::function<void(bool sent)> done);

signals:
    // An error for the notice card: the program failed or answered no key.
    void errorNotice(const QString& text);
};

} // namespace velmar
