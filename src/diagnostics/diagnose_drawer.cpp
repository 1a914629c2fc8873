/*
 * Manages the diagnose entries as two parallel lists, in which one index stands for the name and
 * the type of the same entry. Changes must touch both lists at that index and then reach the
 * preferences through store(). Handler numbers are not kept in the lists but counted from the
 * types, so they depend on the order of the entries. Since names lead to service files, adding and
 * renaming check the name before anything changes.
 */
#include "diagnostics/diagnose_drawer.h"

#include "diagnostics/diagnose_service_file.h"
#include "diagnostics/diagnostics_keys.h"
#include "shell/pref_key.h"
#include "shell/pref_service.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace velmar {

// The comparison is exact, so a type in other letter case counts as a raw-bytes protocol.
bool DiagnoseEntry::isUds() const {
    return type == QLatin1String(diagnostics_keys::UDS_PROTOCOL);
}

// All three values are strings, numbers included. The second protocol entry, named "door", gives
// {"args1":"door","args2":"1","args3":"1"}.
QString DiagnoseEntry::windowArgument() const {
    const QJsonObject argument{
        {QStringLiteral("args1"), name},
        {QStringLiteral("args2"), isUds() ? QStringLiteral("0") : QStringLiteral("1")},
        {QStringLiteral("args3"), QString::number(handler)}};
    return QString::fromUtf8(QJsonDocument(argument).toJson(QJsonDocument::Compact));
}

// Each list falls back to its default separately. If only the names are stored, the single default
// type remains and the cut below leaves one entry.
DiagnoseDrawer::DiagnoseDrawer()
    : _drawerName(PrefService::getStringList(key(diagnostics_keys::drawerName))
                      .value_or(QStringList{QStringLiteral("default_diagnose")})),
      _drawerType(PrefService::getStringList(key(diagnostics_keys::drawerType))
                      .value_or(QStringList{QLatin1String(diagnostics_keys::UDS_PROTOCOL)})) {
    // Both lists describe the same entries; a damaged pair is cut to the common part.
    const qsizetype common = std::min(_drawerName.size(), _drawerType.size());
    _drawerName.resize(common);
    _drawerType.resize(common);
}

DiagnoseEntry DiagnoseDrawer::entry(qsizetype index) const {
    return {_drawerName.at(index), _drawerType.at(index), handlerNumber(index)};
}

// For the types UDS, raw, UDS, raw the results are -1, 0, 0 and 1. A UDS entry thus gets the
// number of the last protocol entry before it, or -1 when there is none.
int DiagnoseDrawer::handlerNumber(qsizetype index) const {
    int protocolEntries = 0;
    for (qsizetype i = 0; i <= index && i < _drawerType.size(); ++i)
        if (_drawerType.at(i) != QLatin1String(diagnostics_keys::UDS_PROTOCOL))
            ++protocolEntries;
    return protocolEntries - 1;
}

// A refusal leaves lists and preferences untouched. No service file is created here, and `type` is
// stored as given.
DiagnoseDrawer::Refusal DiagnoseDrawer::add(const QString& name, const QString& type) {
    if (!DiagnoseServiceFile::isSafeEntryName(name))
        return Refusal::UnsafeName;
    if (_drawerName.contains(name))
        return Refusal::DuplicateName;
    _drawerName.append(name);
    _drawerType.append(type);
    store();
    return Refusal::None;
}

DiagnoseDrawer::Refusal DiagnoseDrawer::rename(qsizetype index, const QString& name,
                                               const QString& type) {
    if (!DiagnoseServiceFile::isSafeEntryName(name))
        return Refusal::UnsafeName;
    const QString oldName = _drawerName.at(index);
    // With an unchanged name only the type is replaced. Skipping the checks matters, because the
    // entry's own name would otherwise count as a duplicate.
    if (name != oldName) {
        if (_drawerName.contains(name))
            return Refusal::DuplicateName;
        // The old name was checked when it was listed; an unsafe stored one has no file of ours.
        const auto from = DiagnoseServiceFile::pathFor(oldName);
        const auto to = DiagnoseServiceFile::pathFor(name);
        // An entry without a file is renamed in the lists alone.
        if (from && QFile::exists(*from)) {
            if (QFile::exists(*to))
                return Refusal::FileExists;
            if (!QFile::rename(*from, *to))
                return Refusal::FileNotMoved;
        }
    }
    // Reached only after the file has moved or needed no move, so a refused rename leaves the
    // entry still pointing at its old file.
    _drawerName[index] = name;
    _drawerType[index] = type;
    store();
    return Refusal::None;
}

// Protocol entries behind the removed one move down: after removing the first of two, the second
// goes from handler 1 to 0. As the file stays, importFromFolder() can list the entry again.
void DiagnoseDrawer::remove(qsizetype index) {
    _drawerName.removeAt(index);
    _drawerType.removeAt(index);
    store();
}

int DiagnoseDrawer::importFromFolder() {
    const QString folder = DiagnoseServiceFile::folder();
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return 0;
    int added = 0;
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.json")}, QDir::Files);
    for (const QString& fileName : files) {
        const QString name = QString(fileName).remove(QStringLiteral(".json"));
        // Skipping listed names keeps a repeated import from adding the same file twice.
        if (_drawerName.contains(name) || !DiagnoseServiceFile::isSafeEntryName(name))
            continue;
        const QString path = folder + fileName;
        auto object = DiagnoseServiceFile::readObject(path);
        // One unreadable file is passed over and does not end the import.
        if (!object)
            continue;
        QString type;
        if (const auto protocol = object->find("PROTOCOL"); protocol != object->end()) {
            // A value that is not a string is taken as its JSON text, so the number 5 becomes the
            // type "5". The file is not rewritten in this case.
            type = QString::fromStdString(protocol->is_string() ? protocol->get<std::string>()
                                                                : protocol->dump());
        } else if (object->contains("WriteService")) {
            // Without "PROTOCOL", the presence of "WriteService" is what makes a file UDS.
            type = QLatin1String(diagnostics_keys::UDS_PROTOCOL);
            (*object)["PROTOCOL"] = diagnostics_keys::UDS_PROTOCOL;
            DiagnoseServiceFile::writeObject(path, *object);
        } else {
            type = QLatin1String(diagnostics_keys::RAW_BYTES_PROTOCOL);
            _drawerType.append(type); // the handler number counts the new entry
            // Both lists grow here, ahead of the shared appends below, which the `continue` skips
            // so that the entry is not added twice. With UDS and raw already listed, the new raw
            // entry at index 2 gets "Handler" "1".
            _drawerName.append(name);
            (*object)["PROTOCOL"] = diagnostics_keys::RAW_BYTES_PROTOCOL;
            (*object)["Handler"] = std::to_string(handlerNumber(_drawerType.size() - 1));
            DiagnoseServiceFile::writeObject(path, *object);
            ++added;
            continue;
        }
        _drawerName.append(name);
        _drawerType.append(type);
        ++added;
    }
    // Stored once after the loop, and not at all when nothing was added.
    if (added > 0)
        store();
    return added;
}

QString DiagnoseDrawer::refusalText(Refusal refusal) {
    switch (refusal) {
    case Refusal::UnsafeName:
        return QStringLiteral("the name must not be empty nor contain \"/\" or \"\\\"");
    case Refusal::DuplicateName:
        return QStringLiteral("an entry of this name exists already");
    case Refusal::FileExists:
        return QStringLiteral("a service file of this name exists already");
    case Refusal::FileNotMoved:
        return QStringLiteral("the service file cannot be renamed");
    case Refusal::None:
        break;
    }
    // Refusal::None ends here with an empty text.
    return {};
}

// The two lists are written one after the other under separate keys; if they ever differ in
// length, the constructor cuts them to the shorter one.
void DiagnoseDrawer::store() const {
    PrefService::setStringList(key(diagnostics_keys::drawerName), _drawerName);
    PrefService::setStringList(key(diagnostics_keys::drawerType), _drawerType);
}

} // namespace velmar
