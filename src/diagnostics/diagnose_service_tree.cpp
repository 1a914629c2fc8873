/*
 * Holds a tree of groups, service lines and responses, stores it as JSON and turns service lines
 * into box commands. initState fills the tree first; callStream then builds a command with
 * requestFor, remembers the line in _selectedItem and hands the bytes to the port. onResponse
 * files the next text under that line and, in run-all mode, sends _nextItem, which callStream had
 * set. Views follow through changed() and toastRequested().
 */
#include "diagnostics/diagnose_service_tree.h"

#include "diagnostics/diagnose_service_file.h"
#include "diagnostics/diagnostics_keys.h"
#include "shell/pref_service.h"

#include <QFile>
#include <QRegularExpression>

namespace velmar {

namespace {

using nlohmann::ordered_json;

QString setting(const char* key, const QString& fallback = {}) {
    // The fallback applies only when the setting is absent; an empty text that is present is
    // returned as it is.
    return PrefService::getString(QLatin1String(key)).value_or(fallback);
}

NewItemPtr makeItem(int groupIndex, const QString& title, bool isSwitch = false) {
    auto item = std::make_shared<NewItem>();
    item->groupIndex = groupIndex;
    item->itemTitle = title;
    item->isSwitch = isSwitch;
    return item;
}

QString responseTitle(const QDateTime& time, const QString& text) {
    return time.toString(Qt::ISODateWithMs) + QStringLiteral("   :  \n") + text;
}

} // namespace

// The instance is kept by reference and has to outlive this object. An empty clock is replaced
// here, so onResponse can call _clock without a test.
ItemStateFull::ItemStateFull(OrderedMap<QString, QStringList> defaultGroups,
                             DiagnoseInstance& instance, CommandWriter port, Clock clock,
                             QObject* parent)
    : QObject(parent), _defaultGroups(std::move(defaultGroups)), _instance(instance),
      _port(std::move(port)),
      _clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); })) {}

void ItemStateFull::initState() {
    const QList<QString>& groups = _defaultGroups.keys();
    for (int g = 0; g < groups.size(); ++g) {
        NewItemPtr group = makeItem(g, groups.at(g));
        // The lines of the last group become switches; the position alone decides this.
        for (const QString& line : _defaultGroups.value(groups.at(g)))
            group->children.append(makeItem(g, line, g == groups.size() - 1));
        _items.append(group);
    }
    if (auto stored = loaUdsFromDisc())
        _items = std::move(*stored);
    else if (!QFile::exists(filePath()))
        writetodisc(); // an unreadable file is left as it is
}

QString ItemStateFull::filePath() {
    // Without a work folder the tree lives in memory only: never write at the filesystem root.
    const QString workFolder = setting(APPL_WORK_LOCAL_PATH);
    if (workFolder.isEmpty())
        return {};
    return workFolder + QLatin1Char('/') + QLatin1String(diagnostics_keys::UDS_SERVICES_FILE);
}

// Expects {"group": {"line": ["response"]}} and takes all or nothing: one value of a wrong type
// rejects the whole file. An empty object is a valid tree without groups.
std::optional<QList<NewItemPtr>> ItemStateFull::loaUdsFromDisc() {
    const auto object = DiagnoseServiceFile::readObject(filePath());
    if (!object)
        return std::nullopt;
    QList<NewItemPtr> items;
    int g = 0;
    for (const auto& [groupName, services] : object->items()) {
        if (!services.is_object())
            return std::nullopt;
        NewItemPtr group = makeItem(g, QString::fromStdString(groupName));
        // The file does not store the switch flag, so it is derived from the position again: with
        // three groups, those with g == 2 are switches. Switch values and the expanded state start
        // as false after a load.
        const bool last = g == int(object->size()) - 1;
        for (const auto& [line, responses] : services.items()) {
            if (!responses.is_array())
                return std::nullopt;
            NewItemPtr service = makeItem(g, QString::fromStdString(line), last);
            for (const auto& response : responses) {
                if (!response.is_string())
                    return std::nullopt;
                NewItemPtr answer =
                    makeItem(g, QString::fromStdString(response.get<std::string>()));
                answer->isResponse = true;
                service->children.append(answer);
            }
            group->children.append(service);
        }
        items.append(group);
        ++g;
    }
    return items;
}

bool ItemStateFull::writetodisc() {
    ordered_json tree = ordered_json::object();
    for (const NewItemPtr& group : std::as_const(_items)) {
        ordered_json services = ordered_json::object();
        for (const NewItemPtr& service : std::as_const(group->children)) {
            ordered_json responses = ordered_json::array();
            for (const NewItemPtr& response : std::as_const(service->children))
                responses.push_back(response->itemTitle.toStdString());
            // Titles are the JSON keys, so the lines of one group need different titles to keep an
            // entry each.
            services[service->itemTitle.toStdString()] = std::move(responses);
        }
        tree[group->itemTitle.toStdString()] = std::move(services);
    }
    const QString path = filePath();
    // Having no work folder is not reported as an error: this returns without a toast.
    if (path.isEmpty())
        return false;
    QString problem;
    if (!DiagnoseServiceFile::writeObject(path, tree, &problem)) {
        emit toastRequested(problem, TOAST_SECONDS);
        return false;
    }
    emit toastRequested(path + QStringLiteral(" is saved"), TOAST_SECONDS);
    return true;
}

bool ItemStateFull::reload() {
    auto stored = loaUdsFromDisc();
    if (!stored)
        return false;
    // Every node is replaced, so _selectedItem may still point to a node of the old tree;
    // onResponse allows for that.
    _items = std::move(*stored);
    emit changed();
    return true;
}

void ItemStateFull::getdiagnoseid() {
    _diagnoseId = UdsCommandAddress::diagnoseId(_diagnoseId);
}

std::optional<ItemStateFull::Request> ItemStateFull::requestFor(const QString& serviceTitle,
                                                                std::optional<bool> switchOn) {
    // Refreshed for each request, because identifierField below works from _diagnoseId.
    getdiagnoseid();
    const bool lin = UdsCommandAddress::isLin();
    const QString channel = setting(CAN_CHANNEL, QLatin1String(CHANNEL0));
    const QString shortWord = UdsCommandAddress::commandWord();
    const QString longWord = lin ? QLatin1String(diagnostics_keys::SOCKET_SEND_BIG_LIN_MESSAGE)
                                 : QLatin1String(diagnostics_keys::BIG_SEND_MESSAGE) + channel;
    const QString identifier = UdsCommandAddress::identifierField(_diagnoseId);

    const qsizetype colon = serviceTitle.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return std::nullopt;
    // The payload is the text between the first and second colon, without blanks: "- UDS Service
    // DID : 22 FF F0 " gives "22FFF0". A switch adds one more byte, so "on" makes it "22FFF001".
    QString payload = serviceTitle.mid(colon + 1).section(QLatin1Char(':'), 0, 0);
    payload.remove(QRegularExpression(QStringLiteral("\\s")));
    payload = payload.toUpper();
    if (payload.isEmpty())
        return std::nullopt;
    if (switchOn)
        payload += *switchOn ? QStringLiteral("01") : QStringLiteral("00");

    // Two hex digits make one byte, so "22FFF0" counts 3 and countHex is "0003". The count is
    // taken before the zero fill, which turns the payload into "22FFF00000000000" in the short
    // form.
    const int count = int(payload.size() / 2);
    const QString countHex = QString::number(count, 16).toUpper().rightJustified(4, '0');
    const QString body = countHex + identifier + payload.leftJustified(16, QLatin1Char('0'));
    // The short form is used while word and body together stay below 80 characters; the long form
    // carries the payload without the zero fill.
    const QString command = body.size() < 80 - shortWord.size()
                                ? shortWord + body
                                : longWord + countHex + identifier + payload;
    return Request{command, count};
}

void ItemStateFull::callStream(const NewItemPtr& item) {
    if (!_port) {
        emit toastRequested(QStringLiteral("VelmarBox is not connected"), TOAST_SECONDS);
        return;
    }
    // A tapped response stands for its service, which is sent again. A switch is sent with nothing
    // selected, so onResponse drops its answer.
    NewItemPtr selected = item;
    if (item->isResponse)
        selected = serviceHolding(item);
    else if (item->isSwitch)
        selected = nullptr;
    const QString title = item->isResponse && selected ? selected->itemTitle : item->itemTitle;
    const auto request =
        requestFor(title, item->isSwitch ? std::optional(item->switchValue) : std::nullopt);
    if (!request) {
        emit toastRequested(QStringLiteral("add service after - UDS Service DID :"), TOAST_SECONDS);
        return;
    }
    // Set only once the request is valid, so a line without a payload leaves the earlier selection
    // in place.
    _selectedItem = selected;
    if (_runAll && _selectedItem && !item->isSwitch) {
        _selectedItem->expanded = true;
        // On the last line of the group this is nullptr, which ends the run.
        _nextItem = nextInGroup(_selectedItem);
    }
    // Set before the command goes out, so the count is in place when the answer arrives.
    _instance.serviceHeaderLength = request->count;
    QByteArray bytes;
    bytes.reserve(request->command.size());
    for (const QChar c : request->command)
        bytes.append(char(c.unicode() & 0xFF));
    _port(bytes);
}

void ItemStateFull::onResponse(const QString& text) {
    // The index is checked because a reload may have left fewer groups than when the request was
    // sent.
    if (!_selectedItem || _selectedItem->groupIndex >= _items.size())
        return;
    const NewItemPtr& group = _items.at(_selectedItem->groupIndex);
    NewItemPtr service;
    // Compared by title and not by pointer, since a reload may have replaced the nodes; the first
    // line with that title gets the answer.
    for (const NewItemPtr& line : std::as_const(group->children))
        if (line->itemTitle == _selectedItem->itemTitle) {
            service = line;
            break;
        }
    if (!service)
        return;
    NewItemPtr answer = makeItem(_selectedItem->groupIndex, responseTitle(_clock(), text));
    answer->isResponse = true;
    service->children.prepend(answer);
    if (_runAll && _nextItem) {
        // _nextItem is cleared before the call because callStream sets it to the line after this
        // one; clearing it afterwards would stop the run. The local copy keeps the node alive
        // meanwhile.
        const NewItemPtr next = _nextItem;
        _nextItem = nullptr;
        callStream(next);
    }
    emit changed();
}

void ItemStateFull::editService(const NewItemPtr& item, const QString& text) {
    if (!item || item->isResponse)
        return;
    const bool isGroup = std::any_of(_items.cbegin(), _items.cend(),
                                     [&](const NewItemPtr& group) { return group == item; });
    // A group keeps its title, though the lists below are stored in that case too.
    if (!isGroup)
        item->itemTitle = text;
    for (int g = 0; g < _items.size(); ++g) {
        QStringList lines;
        for (const NewItemPtr& service : std::as_const(_items.at(g)->children))
            lines.append(service->itemTitle);
        // Only the settings change here; the JSON file follows with the next writetodisc.
        PrefService::setStringList(QLatin1String(DIAG_LIST) + QString::number(g), lines);
    }
    emit changed();
}

void ItemStateFull::clearResponses(const NewItemPtr& responseLine) {
    if (const NewItemPtr service = serviceHolding(responseLine)) {
        service->children.clear();
        emit changed();
    }
}

void ItemStateFull::setSwitch(const NewItemPtr& item, bool on) {
    // Set before callStream, which reads it for the payload. The value stays as set even when
    // nothing could be sent.
    item->switchValue = on;
    callStream(item);
    emit changed();
}

NewItemPtr ItemStateFull::serviceHolding(const NewItemPtr& responseLine) const {
    for (const NewItemPtr& group : _items)
        for (const NewItemPtr& service : group->children)
            if (service->children.contains(responseLine))
                return service;
    return nullptr;
}

NewItemPtr ItemStateFull::nextInGroup(const NewItemPtr& service) const {
    if (service->groupIndex >= _items.size())
        return nullptr;
    const auto& lines = _items.at(service->groupIndex)->children;
    // A node that a reload has replaced is not found and gives -1, so it has no successor, just
    // like the last line.
    const qsizetype at = lines.indexOf(service);
    return at >= 0 && at + 1 < lines.size() ? lines.at(at + 1) : nullptr;
}

} // namespace velmar
