#include "settingspage/tool_settings.h"

#include "busdb/arxml_converter.h"
#include "busdb/file_password.h"
#include "busdb/import_keys.h"
#include "platform/aes_crypt.h"
#include "settingspage/settings_page_keys.h"
#include "shell/firmware_signing_tool.h"
#include "shell/pref_key.h"
#include "shell/pref_service.h"
#include "shell/seed_key_program.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QUrl>

namespace velmar::ToolSettings {

namespace {

constexpr qint64 MAX_KEY_FILE_SIZE = 64 * 1024;

std::optional<QString> applyProgram(const char* name, const QString& program) {
    if (program.trimmed().isEmpty())
        return QStringLiteral("enter a program name or path");
    PrefService::setString(key(name), program.trimmed());
    return std::nullopt;
}

} // namespace

QString converterProgram() {
    return ArxmlConverter::converterProgram();
}

QString signingTool() {
    return firmware_signing_tool::program();
}

QString seedKeyProgram() {
    return seed_key_program::program();
}

QString updateDocumentUrl() {
    return PrefService::getString(key(settings_page_keys::UPDATE_DOCUMENT_URL)).value_or(QString());
}

std::optional<QString> applyConverterProgram(const QString& program) {
    return applyProgram(ARXML_CONVERTER_PATH, program);
}

std::optional<QString> applySigningTool(const QString& program) {
    return applyProgram(firmware_signing_tool::FIRMWARE_SIGNING_TOOL, program);
}

std::optional<QString> applySeedKeyProgram(const QString& program) {
    return applyProgram(seed_key_program::SEED_KEY_PROGRAM, program);
}

std::optional<QString> applyUpdateDocumentUrl(const QString& url) {
    const QUrl address(url.trimmed(), QUrl::StrictMode);
    const bool web =
        address.isValid() && !address.host().isEmpty() &&
        (address.scheme() == QLatin1String("https") || address.scheme() == QLatin1String("http"));
    if (!url.trimmed().isEmpty() && !web)
        return QStringLiteral("enter an http or https address");
    PrefService::setString(key(settings_page_keys::UPDATE_DOCUMENT_URL), url.trimmed());
    return std::nullopt;
}

std::optional<QString> installSigningKey(const QString& pemPath, bool laterGenerations) {
    QFile pem(pemPath);
    if (!pem.open(QIODevice::ReadOnly) || pem.size() > MAX_KEY_FILE_SIZE)
        return QStringLiteral("the key file cannot be read");
    const QByteArray text = pem.readAll();
    if (!text.contains("-----BEGIN") || !text.contains("PRIVATE KEY-----"))
        return QStringLiteral("the file holds no private key in PEM form");
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QString target = QDir(folder).filePath(QString::fromLatin1(
        laterGenerations ? firmware_signing_tool::SIGNING_KEY_LATER_GENERATIONS
                         : firmware_signing_tool::SIGNING_KEY_FIRST_GENERATION));
    try {
        if (!QDir().mkpath(folder))
            throw AesCryptError("no application-data folder");
        AesCrypt::writeFile(target, text, filePassword(), QStringLiteral("Velmar"));
    } catch (const AesCryptError& error) {
        return QStringLiteral("the key cannot be installed: %1")
            .arg(QString::fromUtf8(error.what()));
    }
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return std::nullopt;
}

} // namespace velmar::ToolSettings
