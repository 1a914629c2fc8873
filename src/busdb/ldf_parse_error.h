#pragma once

#include <QString>

#include <stdexcept>

namespace velmar {

// Ends an LDF import: the file cannot be read into a LIN database. The message names the file
// line where the reading stopped, when there is one, and is meant for the user.
class LdfParseError : public std::runtime_error {
public:
    explicit LdfParseError(const QString& message)
        : std::runtime_error(message.toStdString()), _message(message) {}
    const QString& message() const { return _message; }

private:
    QString _message;
};

} // namespace velmar
