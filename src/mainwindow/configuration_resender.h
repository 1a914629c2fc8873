#pragma once

#include <QByteArray>

#include <optional>

namespace velmar {

// The box asks for the database configuration after it started: the configuration message
// stored with the selected database of the current bus variant, with byte 20 set to the channel
// ("0" or "1"), and the settings that go with it.
class ConfigurationResender {
public:
    static constexpr int CHANNEL_BYTE = 20;

    // Reads the selected database's stored file, writes the settings of its message count (CAN)
    // or its nodes and schedule tables (LIN), marks the layout as changed and copies the file's
    // layout lists into the settings. Returns the message to send, or nothing (with a console
    // line) when no database is selected, there is no database folder or file, the file cannot
    // be read, or it holds no configuration message long enough to carry the channel byte.
    // Nothing is read or written when `hasBoxPort` is false.
    static std::optional<QByteArray> prepare(bool hasBoxPort);
};

} // namespace velmar
