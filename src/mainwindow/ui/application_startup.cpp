/*
 * Fills the gaps in the page setup with shared objects, then builds the start-up services around
 * it. The defaults have to be in place before the page factory copies `page`, so that each page it
 * builds shares the same card model, recording and imports. The closing question and the bus
 * model's pre-load use those same objects.
 */
#include "mainwindow/ui/application_startup.h"

#include "cards/ui/shared_filter_text.h"
#include "firmware/settings_imports.h"
#include "mainwindow/prepared_card_model.h"
#include "mainwindow/ui/card_area_views.h"
#include "settingspage/ui/startup_hooks.h"
#include "trace/trace_recording.h"

namespace velmar {

StartupServices applicationStartup(HomePageSetup page) {
    if (!page.cardArea && page.filterText)
        page.cardArea = [filter = page.filterText](MyHomePageState& state, QWidget* parent) {
            return makeApplicationCardArea(state, *filter, parent);
        };
    if (!page.preparedCards)
        page.preparedCards = std::make_shared<PreparedCardModel>();
    if (!page.traceRecording)
        page.traceRecording = std::make_shared<TraceRecording>();
    if (!page.settingsImports)
        page.settingsImports = std::make_shared<SettingsImports>();

    StartupServices startup =
        StartupServices::standard([page](QWidget* parent, const ParaProvider& provider) {
            // A copy for each page, since the class ids come from the provider given; the shared
            // pointers in it still lead to the same objects.
            HomePageSetup setup = page;
            setup.classIds = provider.classIds();
            return new MyHomePage(std::move(setup), parent);
        });
    addStartupHooks(startup);
    startup.timers = page.timers;
    startup.closeQuestionDetail = [recording = page.traceRecording] {
        return MyHomePage::unsavedRecordsText(*recording);
    };
    // The services hold the recording through the page factory's copy of `page`.
    startup.jobBeforeClose = page.traceRecording.get();
    // The pre-load set so far is moved into the wrapper that replaces it.
    startup.preloadBusModel =
        preloadWithCardModel(std::move(startup.preloadBusModel), page.preparedCards);
    return startup;
}

} // namespace velmar
