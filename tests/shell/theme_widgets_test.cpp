/*
 * Checks that a theme reaches live widgets, at start-up, on a switch and after a restart.
 * StartUpWid takes over a content widget and places it under a ThemeSwitcher, itself under a
 * PreferencesSwitcher, and widgets find either one through of(). A change runs in two steps:
 * ThemeSettings stores the choice and returns a theme, then switchTheme applies it. The signal
 * comes at once but palettes arrive through posted events, so the tests process events before
 * reading widget colours. TemporarySettings comes before StartUpWid in each test, because building
 * StartUpWid reads the store and may write to it.
 */
#include "shell/pref_service.h"
#include "shell/shell_keys.h"
#include "shell/theme_settings.h"
#include "shell/ui/preferences_switcher.h"
#include "shell/ui/restartable_root.h"
#include "shell/ui/start_up_wid.h"
#include "shell/ui/styled_scroll_view.h"
#include "shell/ui/theme_switcher.h"
#include "shell/ui/toggle_switch.h"
#include "support/control_contrast.h"
#include "support/manual_timer_source.h"
#include "support/temporary_settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace velmar {
namespace {

TEST(ThemeWidgetsTest, StartUpWidAppliesTheStoredThemeAndStoresLightWhenAbsent) {
    test::TemporarySettings settings;
    auto* content = new QLabel(QStringLiteral("page"));
    // The braces matter: with parentheses this line would declare a function taking a parameter
    // named content. The raw pointer stays usable for as long as startUp lives.
    StartUpWid startUp{std::unique_ptr<QWidget>(content)};

    EXPECT_EQ(PrefService::getString(APPL_THEME), QStringLiteral("light"));
    EXPECT_EQ(ThemeSwitcher::of(content), startUp.themeSwitcher());
    EXPECT_EQ(startUp.themeSwitcher()->theme(), AppTheme::fromType(ThemeType::FlockGreen));
    QCoreApplication::processEvents(); // the palette reaches existing widgets by posted events
    EXPECT_EQ(content->palette().color(QPalette::Window), QColor(0xF5F7FD));
}

TEST(ThemeWidgetsTest, SwitchThemeAppliesAtOnceWithoutARestart) {
    test::TemporarySettings settings;
    auto* content = new QLabel(QStringLiteral("page"));
    StartUpWid startUp{std::unique_ptr<QWidget>(content)};
    int switched = 0;
    QObject::connect(startUp.themeSwitcher(), &ThemeSwitcher::themeSwitched, [&] { ++switched; });

    // The argument is evaluated first, so the new name is already stored when the switch begins.
    ThemeSwitcher::of(content)->switchTheme(ThemeSettings::toggleTheme(QStringLiteral("light")));
    EXPECT_EQ(switched, 1);
    EXPECT_TRUE(startUp.themeSwitcher()->theme().isDark);
    QCoreApplication::processEvents();
    EXPECT_EQ(content->palette().color(QPalette::Window), QColor(0x121212));
    EXPECT_EQ(content->palette().color(QPalette::Highlight), QColor(0x00A086));
}

TEST(ThemeWidgetsTest, PreferencesHolderIsOutsideTheThemeHolder) {
    test::TemporarySettings settings;
    auto* content = new QLabel(QStringLiteral("page"));
    StartUpWid startUp{std::unique_ptr<QWidget>(content)};
    PreferencesSwitcher* preferences = PreferencesSwitcher::of(content);
    ASSERT_EQ(preferences, startUp.preferencesSwitcher());
    EXPECT_EQ(PreferencesSwitcher::of(startUp.themeSwitcher()), preferences);
    // The search goes from a widget up through its ancestors, so starting at the outer holder it
    // does not find the theme holder inside.
    EXPECT_EQ(ThemeSwitcher::of(preferences), nullptr);
}

TEST(ThemeWidgetsTest, SwitchInAShownWindowCrossFadesFromTheOldLookIn200Ms) {
    test::TemporarySettings settings;
    // The fade runs on this clock, which moves only when advance() is called, so the test needs no
    // real waiting. Declared before the window, it also outlives it.
    test::ManualTimerSource timers;
    StartUpWid startUp{std::make_unique<QLabel>(QStringLiteral("page")), timers};
    startUp.resize(400, 300);
    startUp.show();
    // The reference picture has to be taken before the switch, while the window still shows the
    // light set.
    const QImage lightLook = startUp.grab().toImage();
    int switched = 0;
    QObject::connect(startUp.themeSwitcher(), &ThemeSwitcher::themeSwitched, [&] { ++switched; });

    startUp.themeSwitcher()->switchTheme(ThemeSettings::toggleTheme(QStringLiteral("light")));
    EXPECT_EQ(switched, 1) << "the new theme applies at once, under the picture";
    EXPECT_TRUE(startUp.themeSwitcher()->theme().isDark);
    // A QPointer turns null when its object is destroyed, so the deletion can be checked below
    // without touching freed memory.
    QPointer<QLabel> oldLook = startUp.findChild<QLabel*>(QStringLiteral("themeTransition"));
    ASSERT_TRUE(oldLook);
    EXPECT_EQ(oldLook->geometry(), startUp.rect());
    EXPECT_EQ(oldLook->pixmap().toImage().pixelColor(5, 5), lightLook.pixelColor(5, 5));

    timers.advance(std::chrono::milliseconds(199));
    // Sending these events carries out any pending deleteLater, so at 199 ms the picture is proven
    // to be not even queued for deletion.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(oldLook.isNull());
    timers.advance(std::chrono::milliseconds(1));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(oldLook.isNull());
}

TEST(ThemeWidgetsTest, ThemeReachesWidgetsInsideScrollViews) {
    test::TemporarySettings settings;
    // The name must be stored before StartUpWid is built, as that is when it is read.
    PrefService::setString(APPL_THEME, QStringLiteral("dark"));
    auto* label = new QLabel(QStringLiteral("row"));
    StartUpWid startUp{std::make_unique<StyledScrollView>(label)};
    startUp.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(label->palette().color(QPalette::Window), QColor(0x121212));

    // The accent is laid over the stored dark set, and index 3 of the table is this orange.
    startUp.themeSwitcher()->switchTheme(ThemeSettings::pickAccent(3));
    QCoreApplication::processEvents();
    EXPECT_EQ(label->palette().color(QPalette::Highlight), QColor(0xFF9800));
}

// A switch restyles every widget in a fixed number of passes over the widgets, however deep it
// lies: a page's widgets sit a dozen levels deep, and restyling a widget once for each of its
// ancestors made the switch slow. The deepest widget gets its style change no more often than the
// top one, and it takes the new theme's colours.
TEST(ThemeWidgetsTest, ASwitchRestylesDeepWidgetsAsOftenAsTopOnes) {
    test::TemporarySettings settings;
    constexpr int DEPTH = 12;
    auto* top = new QWidget;
    QWidget* deepest = top;
    // Counting starts at 1 because top is the first level: eleven children are added to make
    // twelve levels.
    for (int level = 1; level < DEPTH; ++level) {
        auto* child = new QWidget(deepest);
        // A layout built with a widget as its parent installs itself there, which is why layout()
        // finds it on the next line.
        new QVBoxLayout(deepest);
        deepest->layout()->addWidget(child);
        deepest = child;
    }
    auto* field = new QLineEdit(deepest);
    StartUpWid startUp{std::unique_ptr<QWidget>(top)};
    startUp.show();
    // Events are drained before the filter is installed, so that style changes from the first
    // showing are not counted.
    QCoreApplication::processEvents();

    // Counts style changes per widget. The filter returns false so that the event still reaches
    // the widget; returning true would swallow it and the widget would miss its restyling.
    struct StyleChanges : QObject {
        QHash<QObject*, int> count;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::StyleChange)
                ++count[watched];
            return false;
        }
    } changes;
    for (QObject* widget :
         {static_cast<QObject*>(top), static_cast<QObject*>(deepest), static_cast<QObject*>(field)})
        widget->installEventFilter(&changes);
    startUp.themeSwitcher()->switchTheme(ThemeSettings::toggleTheme(QStringLiteral("light")));
    QCoreApplication::processEvents();

    // Without at least one change on top, the two comparisons below could pass as 0 <= 0.
    EXPECT_GE(changes.count[top], 1);
    // If each ancestor restyled its whole subtree in turn, this widget would count about 12 where
    // top counts 1.
    EXPECT_LE(changes.count[deepest], changes.count[top]);
    EXPECT_LE(changes.count[field], changes.count[top]);
    EXPECT_EQ(deepest->palette().color(QPalette::Window), QColor(0x121212));
}

TEST(ThemeWidgetsTest, ASwitchWithoutItsOwnColourIsOnInThePrimaryColourOfTheCurrentTheme) {
    test::TemporarySettings settings;
    auto* toggle = new ToggleSwitch;
    toggle->setChecked(true);
    StartUpWid startUp{std::unique_ptr<QWidget>(toggle)};
    startUp.show();
    startUp.themeSwitcher()->switchTheme(ThemeSettings::toggleTheme(QStringLiteral("light")));
    QCoreApplication::processEvents();
    // The track's left end (the knob sits at the right while on).
    const QImage look = toggle->grab().toImage();
    const QColor track = look.pixelColor(6, look.height() / 2);
    // rgb() compares 8 bits per channel, the precision of the grabbed image.
    EXPECT_EQ(track.rgb(), QColor(0x00A086).rgb()) << track.name().toStdString();
}

// Looks for one exact match and stops at the first. Blended edge pixels and translucent ones do
// not count, as colour.rgb() is fully opaque; an empty image gives false.
bool holdsColour(const QImage& image, const QColor& colour) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == colour.rgb())
                return true;
    return false;
}

// In both colour sets, radio buttons, check boxes and switches, chosen or not, show marks that
// read 3:1 on the window; chosen, they are filled with the primary colour itself.
TEST(ThemeWidgetsTest, RadiosCheckBoxesAndSwitchesReadInBothThemes) {
    for (const char* theme : {ThemeSettings::lightTheme, ThemeSettings::darkTheme}) {
        SCOPED_TRACE(theme);
        // Created inside the loop, so the second theme starts from an empty store.
        test::TemporarySettings settings;
        PrefService::setString(APPL_THEME, QLatin1String(theme));
        auto* column = new QWidget;
        auto* layout = new QVBoxLayout(column);
        QList<QAbstractButton*> controls;
        for (const bool chosen : {false, true}) {
            controls << new QRadioButton << new QCheckBox << new ToggleSwitch;
            // Touches just the three controls added in this round: indices 0 to 2 when not chosen,
            // 3 to 5 when chosen.
            for (qsizetype i = controls.size() - 3; i < controls.size(); ++i) {
                // QAbstractButton ignores setChecked() while it is not checkable, so this has to
                // come first.
                controls[i]->setCheckable(true);
                controls[i]->setChecked(chosen);
                // The layout makes column the parent of both radio buttons. Radio buttons with one
                // parent exclude each other, so no more than one of them can be chosen.
                layout->addWidget(controls[i]);
            }
        }
        StartUpWid startUp{std::unique_ptr<QWidget>(column)};
        startUp.show();
        QCoreApplication::processEvents();
        const QColor primary = startUp.themeSwitcher()->theme().accent1;
        for (QAbstractButton* control : controls) {
            SCOPED_TRACE(std::string(control->metaObject()->className()) +
                         (control->isChecked() ? " chosen" : " not chosen"));
            const QImage look = control->grab().toImage();
            EXPECT_GE(test::measureInk(look).ratio, ColorUtils::READABLE);
            // The light set's primary reaches only about 1.88:1 on the window, so the fill cannot
            // supply the contrast by itself; colour and contrast are therefore checked apart.
            if (control->isChecked()) {
                EXPECT_TRUE(holdsColour(look, primary));
            }
        }
    }
}

TEST(ThemeWidgetsTest, RestartShowsTheThemeChosenSinceTheLastStart) {
    test::TemporarySettings settings;
    // The factory runs again on a restart, so the new StartUpWid reads the store afresh.
    RestartableRoot root([] { return std::make_unique<StartUpWid>(std::make_unique<QLabel>()); });
    // Asks for the content on each call, because a restart replaces it and a kept pointer would
    // dangle. The cast holds as the factory makes nothing but StartUpWid.
    auto themeOf = [&root] {
        return static_cast<StartUpWid*>(root.content())->themeSwitcher()->theme();
    };
    EXPECT_FALSE(themeOf().isDark);

    // Written straight to the store, without switchTheme, so that only the restart can bring the
    // change in.
    PrefService::setString(APPL_THEME, QStringLiteral("dark"));
    PrefService::setInt(COLOR_PAR, 1);
    QPointer<QWidget> before = root.content();
    root.restart();
    QCoreApplication::processEvents();
    ASSERT_TRUE(before.isNull());

    EXPECT_TRUE(themeOf().isDark);
    EXPECT_EQ(themeOf().accent1, QColor(0xF44336));
    // The theme also reaches the application-wide palette, not just the widgets under StartUpWid.
    EXPECT_EQ(QApplication::palette().color(QPalette::Highlight), QColor(0xF44336));
}

} // namespace
} // namespace velmar
