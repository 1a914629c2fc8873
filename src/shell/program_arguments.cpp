/*
 * Sorts the command line into one of three roles: anything that does not begin with the
 * secondary-window marker starts the main application, a usable marker call gives a window role,
 * and an unusable one an error text. The checks run in order and the first failure returns, so the
 * message names the first problem found.
 */
#include "shell/program_arguments.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace velmar {

namespace {

// Trailing letters and values beyond the range of int clear ok, so "12a" and "3000000000" give
// nullopt, while "-1" passes.
std::optional<int> decimalInteger(const QString& text) {
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? std::optional(value) : std::nullopt;
}

ArgumentError error(const QString& message) {
    return {QStringLiteral("Cannot open the secondary window: %1. Expected: multi_window <window "
                           "id> '{\"args1\": \"<entry>\", \"args2\": \"0|1\", \"args3\": "
                           "\"<handler>\"}'")
                .arg(message)};
}

} // namespace

ProgramRole parseProgramArguments(const QStringList& arguments) {
    if (arguments.isEmpty() || arguments.first() != QLatin1String(MULTI_WINDOW_ARGUMENT))
        return MainApplicationRole{};
    if (arguments.size() != 3)
        return error(QStringLiteral("%1 arguments given, 3 needed").arg(arguments.size()));

    SecondaryWindowRole role;
    const auto windowId = decimalInteger(arguments.at(1));
    if (!windowId)
        return error(QStringLiteral("the window id \"%1\" is not a decimal number").arg(arguments.at(1)));
    role.windowId = *windowId;

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(arguments.at(2).toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return error(QStringLiteral("the third argument is not a JSON object"));
    const QJsonObject object = document.object();

    if (!object.value(QLatin1String("args1")).isString())
        return error(QStringLiteral("\"args1\" (the entry name) is missing or not a text"));
    role.args1 = object.value(QLatin1String("args1")).toString();
    // No type check here: toString() gives an empty text for a missing or non-text args2, which is
    // not "0" and so selects the protocol editor.
    role.args2 = object.value(QLatin1String("args2")).toString();
    if (!role.opensUdsEditor()) {
        // The handler must be a JSON text: "3" passes, but the number 3 becomes an empty text in
        // toString() and is refused.
        const auto handler = decimalInteger(object.value(QLatin1String("args3")).toString());
        if (!handler)
            return error(QStringLiteral("\"args3\" (the protocol handler) is not a decimal number"));
        role.handler = *handler;
    }
    return role;
}

} // namespace velmar
