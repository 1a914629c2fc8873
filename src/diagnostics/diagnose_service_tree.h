#pragma once

#include "busdb/ordered_map.h"
#include "diagnostics/parameter_diagnose.h"
#include "diagnostics/uds_command_address.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace velmar {

// One node of the services tree: a group, a service line ("- UDS Service DID : 22 FF F0 ") or a
// response line under a service.
struct NewItem {
    int groupIndex = 0;
    bool expanded = false;
    bool isSwitch = false; // a service line of the last group
    bool switchValue = false;
    QString itemTitle;
    bool isResponse = false;
    QList<std::shared_ptr<NewItem>> children;
};
using NewItemPtr = std::shared_ptr<NewItem>;

// The UDS services tree (the state of the "Diagnose Services :" section): groups of service
// lines, each sent to the box as one request by a tap, with the answers filed under the service
// newest first. The tree lives in "<work folder>/UDS_services.json" (ISO-8859-1, two-blank
// indent); without that file it comes from the bus model's diagnose lists and is written there.
// In run-all mode each answer sends the next service of the group.
// Single-threaded: use it from the user-interface thread.
class ItemStateFull : public QObject {
    Q_OBJECT
public:
    static constexpr auto DEFAULT_DIAGNOSE_ID = UdsCommandAddress::DEFAULT_DIAGNOSE_ID;
    static constexpr int TOAST_SECONDS = 3;

    // Writes one command to the box; empty when the instance has no box link.
    using CommandWriter = std::function<void(const QByteArray& command)>;
    // The arrival time of a response (the local clock when empty).
    using Clock = std::function<QDateTime()>;

    ItemStateFull(OrderedMap<QString, QStringList> defaultGroups, DiagnoseInstance& instance,
                  CommandWriter port, Clock clock = {}, QObject* parent = nullptr);

    // Builds the default tree, then takes the file's tree, or writes the file when there is none.
    void initState();

    const QList<NewItemPtr>& items() const { return _items; }
    bool runAll() const { return _runAll; }
    void setRunAll(bool on) { _runAll = on; }
    const QString& diagnoseId() const { return _diagnoseId; }
    NewItemPtr selectedItem() const { return _selectedItem; }

    static QString filePath();
    // The tree in the file; nothing when it is missing or not a tree.
    static std::optional<QList<NewItemPtr>> loaUdsFromDisc();
    // Writes the whole tree; true when written (with the toast "<path> is saved").
    bool writetodisc();
    // The load button: the file's tree replaces the shown one when it can be read.
    bool reload();

    void getdiagnoseid();
    // Sends the request of a tapped node.
    void callStream(const NewItemPtr& item);
    // Files one text of the diagnose response stream.
    void onResponse(const QString& text);
    // Replaces a service line's text and stores every group's lines in "DIAG_LIST<n>".
    void editService(const NewItemPtr& item, const QString& text);
    // Long press on a response line: the service's responses go.
    void clearResponses(const NewItemPtr& responseLine);
    // Turns a switch item and sends it.
    void setSwitch(const NewItemPtr& item, bool on);

    // The request command of a service text, or nothing when it names no payload.
    struct Request {
        QString command;
        int count = 0;
    };
    std::optional<Request> requestFor(const QString& serviceTitle, std::optional<bool> switchOn);

signals:
    void toastRequested(const QString& text, int seconds);
    // The tree changed: the view redraws.
    void changed();

private:
    NewItemPtr serviceHolding(const NewItemPtr& responseLine) const;
    NewItemPtr nextInGroup(const NewItemPtr& service) const;

    OrderedMap<QString, QStringList> _defaultGroups;
    DiagnoseInstance& _instance;
    CommandWriter _port;
    Clock _clock;
    QList<NewItemPtr> _items;
    QString _diagnoseId = QLatin1String(DEFAULT_DIAGNOSE_ID);
    bool _runAll = false;
    NewItemPtr _selectedItem;
    NewItemPtr _nextItem;
};

} // namespace velmar
