// The main page state's diagnostics: the response routing and the services tree.

#include "mainwindow/my_home_page_state.h"

#include "boxlink/box_command_sink.h"
#include "busdb/parameter_can_obj.h"
#include "diagnostics/diagnose_service_tree.h"
#include "mainwindow/diagnostics_router.h"
#include "mainwindow/frame_dispatcher.h"

namespace velmar {

// Needs _dispatcher to exist already: connecting from a null sender only logs a warning, and no
// frame would reach the router. The router is a child of the page and gets a bare pointer to the
// command sink, null when there is none.
void MyHomePageState::startRouter() {
    _router = new DiagnosticsRouter(
        {&_diagnose, _commandSink.get(), _windows, &_userLibrary, _udsServices}, this);
    connect(_dispatcher, &FrameDispatcher::diagnosticFrame, _router,
            &DiagnosticsRouter::onDiagnosticFrame);
    connect(_dispatcher, &FrameDispatcher::protocolData, _router,
            &DiagnosticsRouter::onProtocolData);
    connect(_router, &DiagnosticsRouter::udsResponse, this, &MyHomePageState::udsResponse);
    connect(_router, &DiagnosticsRouter::protocolData, this, &MyHomePageState::protocolData);
    connect(_router, &DiagnosticsRouter::diagnoseResponse, this,
            &MyHomePageState::diagnoseResponse);
    // The router counts in seconds and the page's signal in milliseconds: 5 becomes 5000.
    connect(
        _router, &DiagnosticsRouter::toastRequested, this,
        [this](const QString& text, int seconds) { emit toastRequested(text, seconds * 1000); });
    connect(_router, &DiagnosticsRouter::snackRequested, this,
            &MyHomePageState::copySnackBarRequested);
}

void MyHomePageState::startDiagnostics() {
    ItemStateFull::CommandWriter writer;
    // Without a sink the writer stays an empty function. With one it holds a bare pointer, so the
    // sink must outlive the tree's use of it.
    if (_commandSink)
        writer = [sink = _commandSink.get()](const QByteArray& command) {
            sink->sendList(command);
        };
    _servicesTree = std::make_unique<ItemStateFull>(_parameter->dictionaryDiagnoseList, _diagnose,
                                                    std::move(writer));
    connect(
        _servicesTree.get(), &ItemStateFull::toastRequested, this,
        [this](const QString& text, int seconds) { emit toastRequested(text, seconds * 1000); });
    // A toast raised in here already reaches the page, while responses are linked only afterwards,
    // so none reaches a half-initialised tree.
    _servicesTree->initState();
    connect(this, &MyHomePageState::diagnoseResponse, _servicesTree.get(),
            &ItemStateFull::onResponse);
}

// False without a sink. Characters outside Latin-1 do not survive the conversion.
bool MyHomePageState::sendBoxCommand(const QString& command) {
    return _commandSink && _commandSink->sendList(command.toLatin1());
}

} // namespace velmar
