/*
 * Builds the plots from the stored layout slots, then feeds samples into them and trims each to
 * its window. The constructor first collects the plots and then resolves their titles and value
 * tables, since findSignalName() works on a finished plot. Zoom and window are kept in lists
 * beside the plots, indexed by plot position: setSlider() changes them for the current page, and
 * takeSample() applies the window when the next sample arrives. Layout changes go straight to the
 * preferences.
 */
#include "visualisation/chart_page_state.h"

#include "shell/pref_service.h"
#include "visualisation/visualisation_keys.h"

#include <algorithm>

namespace velmar {

namespace keys = visualisation_keys;

namespace {

const QString NOT_IN_LIST = QStringLiteral("signal not in the list, please correct");

QString meaningOf(const ValueTable& table, const QString& key) {
    for (const auto& [raw, meaning] : table)
        if (raw == key)
            return meaning;
    return {};
}

bool hasKey(const ValueTable& table, const QString& key) {
    return std::any_of(table.cbegin(), table.cend(),
                       [&key](const auto& entry) { return entry.first == key; });
}

// The decimal text of a sample as the value tables key it.
QString valueText(double value) {
    // A whole number loses its fraction so that it can match a table key: 3.0 becomes "3", while
    // 2.5 stays "2.5".
    return value == double(qint64(value)) ? QString::number(qint64(value)) : QString::number(value);
}

} // namespace

ChartPageState::ChartPageState(SignalCatalog catalog, SignalValueTables valueTables)
    : _catalog(std::move(catalog)),
      _valueTables(valueTables.isEmpty() ? SignalValueTables::placeholders()
                                         : std::move(valueTables)) {
    // Must run before the loop below, which only completes plots that are already in the list.
    numberOfPlotsfnc();
    for (Plot& plot : _plots) {
        ValueTable table;
        plot.title = findSignalName(plot, table);
        plot.valueTable = table.isEmpty() ? ValueTable{{QString(), QString()}} : table;
    }
}

void ChartPageState::numberOfPlotsfnc() {
    const int messages = _catalog.messageCount();
    for (int slot = 0; slot < messages; ++slot) {
        const QString key = layoutKey(keys::SET_PLOT_ELEMENTS, slot);
        LayoutSlotValue value = LayoutSlotValue::parse(readLayoutValue(key));
        // Fillers are removed before definesPlot() is asked; otherwise a slot that lists only
        // fillers would count as a plot.
        value.signalParts = shownSignalParts(value);
        if (!value.hasSlash || !value.definesPlot())
            continue;
        // Skipped slots leave no gap in _plots, so a plot's position can be lower than its slot
        // number.
        Plot plot;
        plot.key = key;
        plot.slot = slot;
        plot.message = decimalOrZero(value.messagePart);
        plot.points.push_back({0, 0});
        _plots.append(std::move(plot));
    }
    // Without messages the page still gets one plot. Its slot stays -1 and its key empty, by which
    // findSignalName() and removeLastPlot() recognise it.
    if (messages == 0) {
        Plot plot;
        plot.points.push_back({0, 0});
        _plots.append(std::move(plot));
    }
    // At least one entry, so that the plot of an empty catalog can be zoomed too.
    _zoomFactor = QList<double>(std::max(messages, 1), 1.0);
    _window = QList<double>(std::max(messages, 1), START_WINDOW);
}

QString ChartPageState::findSignalName(const Plot& plot, ValueTable& table) const {
    if (plot.slot < 0 || plot.message < 0 || plot.message >= _catalog.messageCount())
        return {};
    const int signalCount = int(_catalog.messages[plot.message].signalLines.size());
    QString title;
    const QStringList indexes = shownSignalParts(LayoutSlotValue::parse(readLayoutValue(plot.key)));
    for (const QString& text : indexes) {
        const int signal = decimalOrZero(text);
        if (signal < 0 || signal >= signalCount) {
            title += NOT_IN_LIST;
            continue;
        }
        const QString name = _catalog.signalName(plot.message, signal);
        // The table of the last listed signal that has one.
        if (auto found = _valueTables.table(name, _catalog.isLin))
            table = *found;
        title += name + QLatin1Char('\n');
    }
    // The title ends with the meaning of 0, in line with the start point's value. Signal "Door"
    // with "0" meaning "Off" gives "Door", a line break and ": Off".
    if (hasKey(table, QStringLiteral("0")))
        title += QStringLiteral(": ") + meaningOf(table, QStringLiteral("0"));
    return title;
}

QStringList ChartPageState::shownSignalParts(const LayoutSlotValue& value) const {
    const int message = decimalOrZero(value.messagePart);
    QStringList parts = value.signalParts;
    parts.removeIf(
        [&](const QString& part) { return _catalog.isFiller(message, decimalOrZero(part)); });
    return parts;
}

QString ChartPageState::nextPlotKey() const {
    return layoutKey(keys::SET_PLOT_ELEMENTS, plotCount());
}

bool ChartPageState::takeSample(int kind, int plotNumber, double value) {
    if (kind != 0)
        return false;
    // While paused, samples are dropped and not counted, so the numbering continues without a gap
    // afterwards.
    if (plotNumber >= 0 && plotNumber < plotCount() && !_paused) {
        Plot& plot = _plots[plotNumber];
        const QString text = valueText(value);
        if (hasKey(plot.valueTable, text))
            plot.title = plot.title.section(QLatin1Char(':'), 0, 0) + QStringLiteral(": ") +
                         meaningOf(plot.valueTable, text);
        ++plot.sampleCounter;
        plot.points.push_back({plot.sampleCounter, value});
        const double window = this->window(plotNumber);
        // A loop, because the slider may have shrunk the window by many points since the last
        // sample. With a window of 0 the new point goes too and the deque ends empty.
        while (double(plot.points.size()) > window)
            plot.points.pop_front();
    }
    return _tick % 2 == 0;
}

void ChartPageState::setSlider(int value) {
    if (_currentPage < 0 || _currentPage >= _zoomFactor.size())
        return;
    // Slider 40 gives zoom 0.4 and a window of 200 points. The zoom stops at 0.1, the window does
    // not: slider 5 gives 0.1 and 25.
    _zoomFactor[_currentPage] = std::max(value / 100.0, 0.1);
    _window[_currentPage] = 5.0 * value;
}

bool ChartPageState::removeLastPlot() {
    if (_plots.isEmpty() || _plots.last().key.isEmpty())
        return false;
    const Plot& last = _plots.last();
    // A value such as "3/" names no signal, so the slot defines no plot at the next read. It is
    // written before removeLast(), which would leave the reference dangling.
    PrefService::setString(last.key, QString::number(last.message) + QLatin1Char('/'));
    PrefService::setBool(QLatin1String(keys::CONFIG_CHANGER), true);
    _plots.removeLast();
    return true;
}

// The sample counters are kept, so later points continue the old numbering.
void ChartPageState::clear() {
    for (Plot& plot : _plots)
        plot.points.clear();
}

} // namespace velmar
