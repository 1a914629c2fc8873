// What one refresh of the card area costs on a large database: with nothing changed (the usual
// case between frames of other messages), and with the rows of the card in focus changed.
#include "cards/card_model.h"
#include "cards/messages_page_card_state.h"
#include "cards/ui/message_card_widget.h"
#include "cards/ui/messages_page_card.h"
#include "cards/ui/shared_filter_text.h"
#include "shell/pref_service.h"

#include "../support/bench_run.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace velmar;

namespace {

std::shared_ptr<const CardModel> largeModel(int messages) {
    QList<CardMessage> list;
    for (int m = 0; m < messages; ++m) {
        QStringList fieldLines;
        QStringList initLines;
        QList<qint64> widths;
        for (int f = 0; f < 8; ++f) {
            fieldLines.append(QStringLiteral("Signal%1  :   8").arg(f));
            initLines.append(QStringLiteral("Signal%1  :   0").arg(f));
            widths.append(8);
        }
        // Identifiers ascend from 0x100, so each message has its own; the thousandth gets 0x4E7.
        const QString id = QString::number(0x100 + m, 16).toUpper();
        list.append(makeCardMessage(QStringLiteral("TX CAN Message  Msg%1:  0x").arg(m) + id,
                                    0x100 + m, 8, id, fieldLines, initLines, widths));
    }
    return std::make_shared<CardModel>(list, false);
}

// A shown window holding the card area, with what the area needs. The window is the area's parent
// and deletes it. Members are destroyed in reverse order, so model, filter and state must stay
// declared before the window to outlive the widgets that use them.
struct Area {
    explicit Area(int messages) : model(largeModel(messages)) {
        CardServices services;
        state = std::make_unique<MessagesPageCardState>(model, services);
        state->start();
        window.resize(1200, 1700);
        area = new MessagesPageCard(*state, model, nullptr, filter, {}, TimerSource::system(),
                                    &window);
        // Shown after the area is created, since Qt does not show a child added to a window
        // already visible. processEvents then works off the first events, so that they are not
        // charged to the first timed pass.
        window.show();
        QCoreApplication::processEvents();
    }
    std::shared_ptr<const CardModel> model;
    SharedFilterText filter;
    std::unique_ptr<MessagesPageCardState> state;
    QWidget window;
    MessagesPageCard* area = nullptr;
};

void BM_RefreshUnchanged(benchmark::State& run) {
    Area area(int(run.range(0)));
    for (auto _ : run) {
        area.area->refreshCards();
        // Timed as well, so that what the refresh posts to the event loop counts as its cost.
        QCoreApplication::processEvents();
    }
    run.SetLabel(std::to_string(run.range(0)) + " cards");
}
BENCHMARK(BM_RefreshUnchanged)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_RefreshAndPaintOneChangedCard(benchmark::State& run) {
    Area area(int(run.range(0)));
    MessageCardWidget* card = area.area->card(0);
    int value = 0;
    for (auto _ : run) {
        CardContent content = card->content();
        // The growing number makes the row's text differ from the last in every pass.
        content.rows[0] = QStringLiteral("Signal0  :    ") + QString::number(++value);
        card->setContent(content);
        // repaint() paints before it returns; update() would only queue the painting, outside the
        // measured work.
        card->repaint();
    }
    run.SetLabel(std::to_string(run.range(0)) + " cards");
}
BENCHMARK(BM_RefreshAndPaintOneChangedCard)->Arg(100)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plugin in the QApplication constructor, so this must come first;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir settingsDir;
    QApplication app(argc, argv);
    PrefService::init(settingsDir.filePath(QStringLiteral("settings.json")));
    return velmar::bench::runBenchmarks(argc, argv);
}
