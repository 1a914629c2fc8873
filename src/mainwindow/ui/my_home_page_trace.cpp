// The main page's trace sheet: its state, its pages, the transmit panel and the identifier filter.

#include "mainwindow/ui/my_home_page.h"

#include "busdb/parameter_can_obj.h"
#include "cards/ui/shared_filter_text.h"
#include "mainwindow/ui/trace_pane.h"
#include "platform/freedesktop_notifier.h"
#include "trace/bottom_sheet_demo_state.h"
#include "trace/trace_identifier_filter.h"
#include "trace/ui/bottom_sheet_trace_data.h"
#include "trace/ui/my_filter_message_dialog.h"
#include "trace/ui/trace_grid_view.h"
#include "trace/ui/transmit_panel.h"
#include "trace/ui/velmar_box_info_page.h"

namespace velmar {

void MyHomePage::ensureTracePane() {
    if (_tracePane)
        return;
    _tracePane = new TracePane(_body);
    // A relay subscriber without a database: the pane stays empty.
    if (const auto& model = _state->parameter())
        buildTraceSheet(*model);
}

void MyHomePage::buildTraceSheet(const ParameterCanObj& model) {
    _traceState = std::make_unique<BottomSheetDemoState>(
        model.dictionaryMessageIdsIdsString(), *_setup.timers, BottomSheetDemoState::MicrosClock(),
        nullptr, _setup.traceRecording);
    BottomSheetDemoState* traceState = _traceState.get();
    connect(_state, &MyHomePageState::liveRecord, traceState, &BottomSheetDemoState::onLiveRecord);
    connect(_state, &MyHomePageState::liveFrame, traceState, &BottomSheetDemoState::onLiveFrame);
    connect(_state, &MyHomePageState::sheetSize, traceState,
            [traceState](double size) { traceState->onSheetSize(size); });
    connect(traceState, &BottomSheetDemoState::nfcProfileChanged, _state,
            &MyHomePageState::keepNfcProfile);

    _traceNotifier = std::make_unique<FreedesktopNotifier>(QStringLiteral("Velmar"));
    _traceSheet =
        new BottomSheetTraceData(*traceState, *_state->applPort(), model, _traceNotifier.get());
    _traceSheet->setObjectName(QStringLiteral("traceSheet"));
    _transmitPanel = new TransmitPanel(_state->applPort());
    _traceSheet->setTransmitPanel(_transmitPanel);
    _boxInfoPage = new VelmarBoxInfoPage(_state->boxInfo());
    _traceSheet->setBoxInformationPage(_boxInfoPage);
    connect(_traceSheet, &BottomSheetTraceData::sendRequested, _transmitPanel,
            &TransmitPanel::send);
    connect(_traceSheet, &BottomSheetTraceData::deleteAllDynamicMessagesRequested, _transmitPanel,
            &TransmitPanel::deleteAllDynamicMessages);
    connect(_transmitPanel, &TransmitPanel::serviceHeaderLengthChanged, _state,
            [state = _state](int length) { state->diagnose().serviceHeaderLength = length; });
    // The message cards' side: the trace's identifier key moves them, their editor's copy fills
    // the panel (its message-built event then opens the sheet's information area).
    connect(_traceSheet, &BottomSheetTraceData::identifierKeyOut, _state, &MyHomePageState::idOut);
    connect(_state, &MyHomePageState::transmitPanelFilled, _transmitPanel,
            [this](const QString& idText, const QString& dataText) {
                _transmitPanel->fillFromCard(idText, dataText);
                _traceSheet->pageAnim(0);
            });
    // The dispatcher updates the box status before it hands the record on.
    connect(traceState, &BottomSheetDemoState::boxInformationArrived, _boxInfoPage,
            [this] { _boxInfoPage->setBoxInfo(_state->boxInfo()); });
    connect(&_traceSheet->gridView(), &TraceGridView::savedFilterProblem, this,
            &MyHomePage::showToast);

    _traceFilter = new TraceIdentifierFilter(*traceState, model.messageCount(), _traceSheet);
    _traceSheet->followIdentifierFilter(*_traceFilter);
    connect(_traceSheet, &BottomSheetTraceData::identifierFilterRequested, this,
            &MyHomePage::openTraceFilter);
    _traceSheet->updateToolbar();
    // What the page before this one recorded is still held: the sheet goes on with it.
    _traceSheet->showHeldRecords();
    // The grid selects rows and moves columns by dragging.
    _tracePane->setSheet(_traceSheet, &_traceSheet->gridView());
}

void MyHomePage::openTraceFilter() {
    SharedFilterText* filterText = _setup.filterText;
    MyFilterMessageDialog* dialog = MyFilterMessageDialog::buildFilterDialog(
        *_traceFilter, _state->applPort(), filterText ? filterText->text() : QString(), this);
    if (filterText)
        connect(dialog, &MyFilterMessageDialog::searchTextChanged, filterText,
                &SharedFilterText::setText);
}

} // namespace velmar
