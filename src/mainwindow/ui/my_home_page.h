#pragma once

#include "boxlink/box_link_context.h"
#include "boxlink/wifi_notices.h"
#include "busdb/import_dialogs.h"
#include "mainwindow/my_home_page_state.h"
#include "shell/timer_source.h"

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QVBoxLayout;

namespace velmar {

class DiagnoseDrawerView;
struct DiagnoseEntry;

// How a main page is made; tests replace the windows and the time.
struct HomePageSetup {
    ImportDialogs* dialogs = nullptr;  // null: the page's own import windows
    BoxLinkContext* boxLink = nullptr; // null: the page's own toasts and connect dialogs
    TimerSource* timers = &TimerSource::system();
    std::function<void(ApplPort&)> preparePort;
    // The answer to "Do you want to close?"; null: the question as a dialog.
    std::function<bool(QWidget* parent)> confirmClose;
    // Builds the message card area once the cards have started; null: the page shows none.
    std::function<QWidget*(MyHomePageState& state, QWidget* parent)> cardArea;
    // The owner of the diagnostic editors' windows, kept across restarts; null: the page's own.
    SecondaryWindows* windows = nullptr;
    // The seed/key program (the installed one when empty).
    QString seedKeyProgram;
};

// The main page (title "velmar application"). Its logic lives in MyHomePageState; the page shows
// the loaded database, offers the imports, the database chooser, the box connection and the
// restart, and answers the window's close request. Destroying the page disposes everything it
// owns, so a restart of the RestartableRoot builds a wholly new one.
class MyHomePage : public QWidget, public BoxLinkContext, public WifiNotices {
    Q_OBJECT
public:
    static constexpr auto title = "velmar application";

    explicit MyHomePage(HomePageSetup setup = {}, QWidget* parent = nullptr);
    ~MyHomePage() override;

    MyHomePageState& state() { return *_state; }

    // BoxLinkContext and WifiNotices.
    void showToast(const QString& text) override;
    void showToastFor(const QString& text, int milliseconds);
    void showErrorSnackBar(const QString& text) override;
    void chooseSerialPort(const QStringList& offered, const QString& preselected,
                          std::function<void(SerialPortDialogResult, QString)> done) override;
    void openDialogIpConnect(std::function<void(std::optional<QTcpSocket*>)> done) override;

    // The main menu's database chooser.
    void selectDataBase();
    // The connect button and the welcome view's "Press to Connect.".
    void connectBox();
    // The diagnose drawer, sliding in over the page's left side.
    void openDiagnoseDrawer();
    void closeDiagnoseDrawer();
    DiagnoseDrawerView* diagnoseDrawer() const { return _diagnoseDrawer; }
    // Opens a drawer entry's editor as a dialog; on request then in a window of its own.
    void openDiagnoseEntry(const DiagnoseEntry& entry);

protected:
    void resizeEvent(QResizeEvent* event) override;
    // The page may be built before it has its window: the handler is installed again when shown.
    void showEvent(QShowEvent* event) override;

private:
    void installCloseHandler();
    void showModel();
    void showCardArea();
    QWidget* makeWelcome();
    void placeDiagnoseDrawer();

    HomePageSetup _setup;
    std::unique_ptr<ImportDialogs> _ownDialogs;
    MyHomePageState* _state = nullptr;
    QLabel* _database = nullptr;
    QVBoxLayout* _cardAreaSlot = nullptr;
    QWidget* _cardArea = nullptr;
    QWidget* _welcome = nullptr;
    DiagnoseDrawerView* _diagnoseDrawer = nullptr;
};

} // namespace velmar
