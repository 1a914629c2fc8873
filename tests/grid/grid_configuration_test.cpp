/*
 * Checks the grid's configuration values and what a state manager does with them: the light and
 * dark style sets, the defaults, the fields that equality looks at, and the choice of each
 * column's default filter type. Equality matters beyond these comparisons, because the manager
 * skips a configuration equal to the one it holds. An unequal one is taken over, signalled once,
 * and followed by a fresh choice of default filters, which replaces any set by hand on a column.
 */
#include "grid_fixture.h"

#include "grid/korvo_grid_configuration.h"
#include "grid/korvo_grid_shortcut.h"

#include <gtest/gtest.h>

using namespace velmar;
using namespace velmar::testing;

namespace {

// A named function rather than a lambda inside a test, so that separate configurations can be
// given the very same one. It goes through the configuration's resolver, so the result is a type
// that configuration can use.
KorvoFilterType equalsByDefault(const KorvoColumn&, const KorvoGridColumnFilterConfig& config) {
    return config.resolver(KorvoFilterTypes::equals());
}

KorvoFilterType containsByDefault(const KorvoColumn&, const KorvoGridColumnFilterConfig& config) {
    return config.resolver(KorvoFilterTypes::contains());
}

// Reads the full column list, so hidden columns are included; a column without a default filter
// gives "-".
QStringList defaultFilterTitles(const KorvoGridStateManager& manager) {
    QStringList titles;
    for (const KorvoColumn* column : manager.columnList().originalList())
        titles << (column->defaultFilter ? column->defaultFilter->title() : QStringLiteral("-"));
    return titles;
}

} // namespace

TEST(GridConfiguration, LightAndDarkSetsHoldTheirColours) {
    struct Case {
        const char* name;
        // A pointer to member lets one loop read the same field from both style sets.
        KorvoArgb KorvoGridStyleConfig::*color;
        KorvoArgb light;
        KorvoArgb dark;
    };
    using S = KorvoGridStyleConfig;
    const Case cases[] = {
        {"gridBackgroundColor", &S::gridBackgroundColor, 0xFFFFFFFF, 0xFF111111},
        {"rowColor", &S::rowColor, 0xFFFFFFFF, 0xFF111111},
        {"activatedColor", &S::activatedColor, 0xFFDCF5FF, 0xFF313131},
        {"checkedRowColor", &S::checkedRowColor, 0x11757575, 0x11202020},
        {"editCellColor", &S::editCellColor, 0xFFFFFFFF, 0xFF666666},
        {"readOnlyEditCellColor", &S::readOnlyEditCellColor, 0xFFDBDBDC, 0xFF222222},
        {"dragTargetColor", &S::dragTargetColor, 0xFFDCF5FF, 0xFF313131},
        {"iconColor", &S::iconColor, 0x42000000, 0x61FFFFFF},
        {"disabledIconColor", &S::disabledIconColor, 0x1F000000, 0x1FFFFFFF},
        {"menuBackgroundColor", &S::menuBackgroundColor, 0xFFFFFFFF, 0xFF414141},
        {"gridBorderColor", &S::gridBorderColor, 0xFFA1A5AE, 0xFF666666},
        {"borderColor", &S::borderColor, 0xFFDDE2EB, 0xFF222222},
        {"activatedBorderColor", &S::activatedBorderColor, 0xFF03A9F4, 0xFFFFFFFF},
        {"inactivatedBorderColor", &S::inactivatedBorderColor, 0xFFC4C7CC, 0xFF666666},
        {"textColor", &S::textColor, 0xFF000000, 0xFFFFFFFF},
    };
    const S light = S::light();
    const S dark = S::dark();
    for (const Case& c : cases) {
        // All rows share this line, so the streamed name tells which colour failed.
        EXPECT_EQ(light.*c.color, c.light) << c.name;
        EXPECT_EQ(dark.*c.color, c.dark) << c.name;
    }
    // Sizes and paddings do not depend on the colour set, so both are held to the same numbers.
    for (const S& style : {light, dark}) {
        EXPECT_EQ(style.iconSize, 18);
        EXPECT_EQ(style.rowHeight, 45);
        EXPECT_EQ(style.columnHeight, 45);
        EXPECT_EQ(style.columnFilterHeight, 45);
        EXPECT_EQ(style.defaultColumnTitlePadding, (KorvoInsets{10, 0, 10, 0}));
        EXPECT_EQ(style.defaultColumnFilterPadding, (KorvoInsets{5, 5, 5, 5}));
        EXPECT_EQ(style.defaultCellPadding, (KorvoInsets{10, 0, 10, 0}));
        EXPECT_EQ(style.gridBorderRadius, 0);
    }
}

TEST(GridConfiguration, KeysAndTextsHaveTheSystemsValues) {
    const KorvoGridConfiguration configuration;
    EXPECT_EQ(configuration.enterKeyAction, KorvoGridEnterKeyAction::editingAndMoveDown);
    EXPECT_EQ(configuration.tabKeyAction, KorvoGridTabKeyAction::normal);
    ASSERT_NE(configuration.shortcut, nullptr);
    EXPECT_EQ(configuration.shortcut->actions().size(), 34u);
    // This compares pointers, not contents: a second default configuration must hold the same
    // shortcut object.
    EXPECT_EQ(configuration.shortcut, KorvoGridConfiguration().shortcut); // built once, shared
    EXPECT_EQ(configuration.localeText.columnTitleText, "Column title");
    EXPECT_EQ(configuration.localeText.loadingText, "Loading");
    EXPECT_EQ(configuration.columnFilter.debounceMilliseconds, 300);
}

TEST(GridConfiguration, EqualityComparesStyleScrollbarFilterAndSizeSettingsOnly) {
    const KorvoGridConfiguration light = KorvoGridConfiguration::light();
    EXPECT_EQ(light, KorvoGridConfiguration::light());
    EXPECT_NE(light, KorvoGridConfiguration::dark());

    KorvoGridConfiguration changed = light;
    // One step away from the light set's 0xFFDDE2EB. Each case starts again from a copy of light,
    // so the field just changed is the only difference.
    changed.style.borderColor = 0xFFDDE2EC;
    EXPECT_NE(changed, light);
    changed = light;
    changed.scrollbar.scrollbarThickness = 9;
    EXPECT_NE(changed, light);
    changed = light;
    changed.columnFilter.filters = {KorvoFilterTypes::equals()};
    EXPECT_NE(changed, light);
    changed = light;
    changed.columnFilter.resolveDefaultColumnFilter = containsByDefault;
    EXPECT_NE(changed, light);
    KorvoGridConfiguration same = light;
    // Built separately from the one above, so the two can only match if equality recognises the
    // function they share.
    same.columnFilter.resolveDefaultColumnFilter = containsByDefault;
    EXPECT_EQ(changed, same); // the same function

    // Texts and keys are the system's own: they take no part.
    changed = light;
    changed.localeText.loadingText = QStringLiteral("Wait");
    // Even a shortcut with no entries at all leaves the two configurations equal.
    changed.shortcut =
        std::make_shared<const KorvoGridShortcut>(std::vector<KorvoGridShortcut::Entry>{});
    EXPECT_EQ(changed, light);
}

TEST(GridConfiguration, FilterTypesResolveFromTheListedOnesOrTheBuiltInOnes) {
    KorvoGridColumnFilterConfig builtIn;
    EXPECT_FALSE(builtIn.hasUserFilter());
    EXPECT_EQ(builtIn.usableFilters(), KorvoFilterTypes::builtIn());
    // With no filters listed, the built-in types are searched, so the requested kind comes back
    // unchanged.
    EXPECT_EQ(builtIn.resolver(KorvoFilterTypes::lessThan()), KorvoFilterTypes::lessThan());

    KorvoGridColumnFilterConfig listed;
    listed.filters = {KorvoFilterTypes::endsWith(), KorvoFilterTypes::equals()};
    EXPECT_TRUE(listed.hasUserFilter());
    EXPECT_EQ(listed.resolver(KorvoFilterTypes::equals()), KorvoFilterTypes::equals());
    // A kind the list does not hold: the list's first type.
    EXPECT_EQ(listed.resolver(KorvoFilterTypes::contains()), KorvoFilterTypes::endsWith());
}

TEST(GridConfiguration, DefaultFiltersAreTheFirstUsableTypeOrTheResolvedOne) {
    KorvoGridStateManager manager(gridColumns(), {});
    EXPECT_EQ(defaultFilterTitles(manager), QStringList({"Contains", "Contains", "Contains"}));
    // Hidden before the new configuration arrives, to show that the defaults are also applied to
    // columns that are not displayed.
    manager.hideColumn(manager.columnList().originalList()[1], true);

    KorvoGridConfiguration listed;
    listed.columnFilter.filters = {KorvoFilterTypes::endsWith(), KorvoFilterTypes::equals()};
    manager.setConfiguration(listed);
    // Hidden columns too.
    EXPECT_EQ(defaultFilterTitles(manager), QStringList({"Ends with", "Ends with", "Ends with"}));

    // The resolver function takes precedence over the first listed type. Equals is second in the
    // list, so it is found; a kind absent from the list would have come back as "Ends with".
    listed.columnFilter.resolveDefaultColumnFilter = equalsByDefault;
    manager.setConfiguration(listed);
    EXPECT_EQ(defaultFilterTitles(manager), QStringList({"Equals", "Equals", "Equals"}));
}

TEST(GridConfiguration, TheStateManagerTakesOnlyAConfigurationUnequalToItsOwn) {
    KorvoGridStateManager manager(gridColumns(), gridRows({"a"}));
    int changes = 0;
    QObject::connect(&manager, &KorvoGridStateManager::configurationChanged,
                     [&changes] { ++changes; });
    EventLog events(manager);
    KorvoColumn* name = manager.columnList().originalList()[0];

    // Serves as a probe: this value survives while the manager ignores a configuration and is
    // overwritten once it accepts one.
    name->defaultFilter = KorvoFilterTypes::greaterThan();
    manager.setConfiguration(KorvoGridConfiguration::light()); // equal to the default
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(name->defaultFilter, KorvoFilterTypes::greaterThan());

    manager.setConfiguration(KorvoGridConfiguration::dark());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(manager.style(), KorvoGridStyleConfig::dark());
    EXPECT_EQ(name->defaultFilter, KorvoFilterTypes::contains()); // applied again
    // The change is announced through the Qt signal counted above, so code that listens only to
    // the manager's events does not hear of it.
    EXPECT_TRUE(events.take().empty());                           // nothing published
}
