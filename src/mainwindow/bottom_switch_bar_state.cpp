/*
 * Keeps the bottom bar's titles and highlight, while switch states and assignments are read and
 * written in the shared BoxStatus. Loading a layout resets the switch tabs and fills in those
 * whose stored signal has a name in the model. A tap then flips the state in BoxStatus and either
 * sends the sleep command to the port or emits switchState() for an assigned tab.
 */
#include "mainwindow/bottom_switch_bar_state.h"

#include "boxlink/appl_port.h"
#include "boxlink/send_operations.h"
#include "busdb/busdb_keys.h"
#include "mainwindow/box_setting_keys.h"
#include "shell/pref_service.h"

namespace velmar {

BottomSwitchBarState::BottomSwitchBarState(BoxStatus& status, std::function<ApplPort*()> port,
                                           QObject* parent)
    : QObject(parent), _status(status), _port(std::move(port)) {
    _names.fill(QLatin1String(UNASSIGNED_TITLE));
    _names[NM_SLEEP_TAB] = QLatin1String(NM_SLEEP_TITLE);
}

void BottomSwitchBarState::getlistOfBottomNavigation(const CardModel* model,
                                                     const LayoutScope& scope) {
    // Returning here keeps the assignments, states and titles of the previous load.
    if (!model || model->messageCount() == 0)
        return;
    _status.bottomSwitchAssignments.fill(std::nullopt);
    for (int tab = 1; tab < TABS; ++tab) {
        // Switches start at 1, so the first tap after a load posts 0.
        _status.bottomSwitchStates[tab] = 1;
        _names[tab] = QLatin1String(UNASSIGNED_TITLE);
        const std::optional<LayoutValue> value =
            parseLayoutValue(PrefService::get(scope.key(BOTTOM_NAVIGATION_BAR, tab)));
        if (!value)
            continue;
        // A stored value without a message number refers to message 0.
        const int message = value->message.value_or(0);
        if (const auto name = fieldLineName(model, message, value->signal)) {
            // The sleep tab has no assignment slot, so tab 1 uses slot 0 and tab 4 uses slot 3.
            _status.bottomSwitchAssignments[tab - 1] = SlotAssignment{message, value->signal};
            _names[tab] = *name;
        }
    }
    emit changed();
}

bool BottomSwitchBarState::boxConnected() const {
    const ApplPort* port = _port ? _port() : nullptr;
    return port && port->isOpen();
}

void BottomSwitchBarState::tap(int tab) {
    if (tab < 0 || tab >= TABS)
        return;
    if (!boxConnected()) {
        emit toastRequested(QLatin1String(NOT_CONNECTED_TEXT), TOAST_MS);
        return;
    }
    _highlighted = tab;
    int& state = _status.bottomSwitchStates[tab];
    // Any state other than 0 becomes 0. The reference writes straight into BoxStatus, so the code
    // below already sends the new value.
    state = state == 0 ? 1 : 0;
    emit changed();
    if (tab == NM_SLEEP_TAB)
        sendMessageWithSocket(
            QLatin1String(box_setting_keys::SLEEP_MESSAGE) + QString::number(state), _port());
    else
        senValue(tab);
}

void BottomSwitchBarState::senValue(int tab) {
    // An unassigned tab still toggles in tap(), but posts nothing.
    if (tab <= 0 || tab >= TABS || !_status.bottomSwitchAssignments[tab - 1])
        return;
    emit switchState({0, tab, _status.bottomSwitchStates[tab]});
}

void BottomSwitchBarState::highlight(int tab) {
    if (tab < 0 || tab >= TABS || tab == _highlighted)
        return;
    _highlighted = tab;
    emit changed();
}

} // namespace velmar
