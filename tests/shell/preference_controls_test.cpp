/*
 * Clicks the settings controls as a user would and checks both sides of them: what the control
 * shows and what PrefService holds under its key. A fixture gives each test a settings store and a
 * parent window, and the rows meet only through that store. The tests pin down where the rows
 * differ: a switch, a dropdown and the radio row told to do so write their default on creation,
 * while a checkbox only shows it. They also cover callbacks that throw, stored values a row cannot
 * offer, and a dialog opened from a link.
 */
#include "shell/pref_service.h"
#include "shell/shell_keys.h"
#include "shell/ui/checkbox_preference.h"
#include "shell/ui/dropdown_preference.h"
#include "shell/ui/preference_dialog.h"
#include "shell/ui/preference_dialog_link.h"
#include "shell/ui/preference_title.h"
#include "shell/ui/radio_preference.h"
#include "shell/ui/snack_bar.h"
#include "shell/ui/switch_preference.h"
#include "shell/ui/toggle_switch.h"
#include "support/temporary_settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

namespace velmar {
namespace {

// The tests count on this key being absent from the store at their start: a value left there would
// hide whether a row wrote its default.
const QString key = QStringLiteral("SOME_PREF");

class PreferenceControlsTest : public ::testing::Test {
protected:
    // Large enough for the dialog test to click at (700, 700), inside the window but outside the
    // dialog.
    PreferenceControlsTest() { window.resize(800, 800); }

    // Declared first, so that the rows are destroyed while the store still exists.
    test::TemporarySettings settings;
    // Parent of the rows made with new, which it deletes along with itself; rows on a test's stack
    // are given no parent.
    QWidget window;
};

TEST_F(PreferenceControlsTest, SwitchStoresItsDefaultWhenFirstShownAndWritesEveryChange) {
    int changes = 0;
    // Creating the row is enough to store the default: nothing has been shown or clicked when the
    // key already reads true.
    auto* row = new SwitchPreference(
        QStringLiteral("Trace"), key, true, QStringLiteral("desc"), Qt::red, [&] { ++changes; }, {},
        {}, &window);
    EXPECT_EQ(PrefService::getBool(key), true);
    EXPECT_TRUE(row->toggle()->isChecked());

    row->toggle()->click();
    EXPECT_EQ(PrefService::getBool(key), false);
    EXPECT_FALSE(row->toggle()->isChecked());

    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(5, 5)); // a tap on the row flips it
    EXPECT_EQ(PrefService::getBool(key), true);
    EXPECT_TRUE(row->toggle()->isChecked());
    // true to false to true makes two calls, so storing the default at creation did not count as a
    // change.
    EXPECT_EQ(changes, 2);

    PrefService::setBool(key, false);
    // The default is true and the stored value false, so this row can only come up unchecked by
    // reading the store.
    SwitchPreference again(QStringLiteral("Trace"), key, true, {}, Qt::red);
    EXPECT_EQ(PrefService::getBool(key), false) << "a stored value is kept";
    EXPECT_FALSE(again.toggle()->isChecked());
}

TEST_F(PreferenceControlsTest, SwitchWhoseEnableFailsEndsOffAndShowsTheFailure) {
    bool enabled = false;
    auto* row = new SwitchPreference(
        QStringLiteral("Server"), key, false, {}, Qt::red, {},
        [&] {
            // The value is noted before the throw because the row puts it back afterwards; once
            // the click returns, the store no longer shows that it was ever true.
            enabled = PrefService::getBool(key).value_or(false); // stored before the callback
            throw std::runtime_error("port 5000 in use");
        },
        {}, &window);

    // The click stores true and runs the callback; its exception stays inside the row, which
    // stores false again, turns the toggle off and shows the exception's text in a snack bar on
    // the window.
    row->toggle()->click();
    EXPECT_TRUE(enabled);
    EXPECT_EQ(PrefService::getBool(key), false);
    EXPECT_FALSE(row->toggle()->isChecked());
    const SnackBar* bar = SnackBar::current(&window);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->text(), QStringLiteral("port 5000 in use"));
}

TEST_F(PreferenceControlsTest, SwitchWhoseDisableFailsEndsOn) {
    PrefService::setBool(key, true);
    // The stored true wins over the default false, so the row starts on and has something to
    // disable.
    auto* row = new SwitchPreference(
        QStringLiteral("Server"), key, false, {}, Qt::red, {}, {},
        [] { throw std::runtime_error("busy"); }, &window);
    // Called directly instead of through a click; the exception must not leave it, and both the
    // store and the toggle have to end at true.
    row->onDisable();
    EXPECT_EQ(PrefService::getBool(key), true);
    EXPECT_TRUE(row->toggle()->isChecked());
}

TEST_F(PreferenceControlsTest, CheckboxNeverStoresItsDefaultButWritesChanges) {
    int changes = 0;
    auto* row = new CheckboxPreference(
        QStringLiteral("Firmware"), QStringLiteral("desc"), key, true, [&] { ++changes; }, &window);
    // An invalid QVariant means the key is absent, which is different from a stored false.
    EXPECT_FALSE(PrefService::get(key).isValid());
    EXPECT_TRUE(row->checkBox()->isChecked()) << "shows the default while the key is absent";

    // The first click flips the value shown, not one stored: the default true becomes false, and
    // only now does the key exist.
    row->checkBox()->click();
    EXPECT_EQ(PrefService::getBool(key), false);
    EXPECT_FALSE(row->checkBox()->isChecked());
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(PrefService::getBool(key), true);
    EXPECT_EQ(changes, 2);
}

TEST_F(PreferenceControlsTest, DropdownStoresItsDefaultByTypeAndTheChosenEntry) {
    QList<qint64> chosen;
    auto* row = new DropdownPreference<qint64>(
        QStringLiteral("Baud rate"), {}, key, 500, {125, 250, 500}, [&](qint64 v) { chosen << v; },
        &window);
    EXPECT_EQ(PrefService::getInt(key), 500);
    EXPECT_EQ(row->comboBox()->currentText(), QStringLiteral("500"));

    // Emitting the signal does not move the combo box's own selection, so the text "125" below
    // shows that the row selects the entry itself after storing it.
    row->comboBox()->activated(0); // as when the user picks the first entry
    EXPECT_EQ(PrefService::getInt(key), 125);
    EXPECT_EQ(row->comboBox()->currentText(), QStringLiteral("125"));
    EXPECT_EQ(chosen, QList<qint64>{125});

    settings.reload();
    EXPECT_EQ(PrefService::getInt(key), 125) << "written to the settings file";
}

TEST_F(PreferenceControlsTest, DropdownShowsItsDefaultForAValueOfAnotherType) {
    PrefService::setInt(key, 7);
    // The key holds the integer 7 while the row works with text, so the row falls back to "Hex"
    // and leaves the 7 in the store.
    DropdownPreference<QString> row(QStringLiteral("Notation"), {}, key, QStringLiteral("Hex"),
                                    {QStringLiteral("Integer"), QStringLiteral("Hex")});
    EXPECT_EQ(row.shownValue(), QStringLiteral("Hex"));
    EXPECT_EQ(row.comboBox()->currentText(), QStringLiteral("Hex"));
    EXPECT_EQ(PrefService::getInt(key), 7) << "replaced only when the user chooses";

    // A choice replaces the value together with its type: the same key now reads as a string.
    row.onChange(QStringLiteral("Integer"));
    EXPECT_EQ(PrefService::getString(key), QStringLiteral("Integer"));
}

TEST_F(PreferenceControlsTest, DropdownShowsAStoredValueOutsideItsEntriesAsPlaceholder) {
    PrefService::setDouble(key, 2.5);
    DropdownPreference<double> row(QStringLiteral("Scale"), {}, key, 1.0, {1.0, 2.0});
    // 2.5 is neither 1.0 nor 2.0, so no entry is selected (-1), and the placeholder keeps the
    // stored value visible.
    EXPECT_EQ(row.comboBox()->currentIndex(), -1);
    EXPECT_EQ(row.comboBox()->placeholderText(), QStringLiteral("2.5"));
    EXPECT_EQ(row.comboBox()->itemText(0), QStringLiteral("1.0"));
}

// Whole doubles keep a ".0", which tells 1.0 from the integer 1, and large ones such as 1e21 use
// an exponent.
TEST(PreferenceValueTextTest, EntriesAreLabelledWithTheirTextForm) {
    EXPECT_EQ(preferenceValueText(true), QStringLiteral("true"));
    EXPECT_EQ(preferenceValueText(QVariant::fromValue(qint64(-3))), QStringLiteral("-3"));
    EXPECT_EQ(preferenceValueText(1.0), QStringLiteral("1.0"));
    EXPECT_EQ(preferenceValueText(0.1), QStringLiteral("0.1"));
    EXPECT_EQ(preferenceValueText(1e21), QStringLiteral("1e+21"));
    EXPECT_EQ(preferenceValueText(QStringLiteral("Hex")), QStringLiteral("Hex"));
}

TEST_F(PreferenceControlsTest, ThemeRadioRowsFollowEachOther) {
    QStringList selected;
    // The third argument makes this row store its own value, "light", while APPL_THEME is absent;
    // the other row passes false and only follows.
    auto* light = new RadioPreference(
        QStringLiteral("Light"), QStringLiteral("light"), true,
        [&] { selected << QStringLiteral("light"); }, &window);
    auto* dark = new RadioPreference(
        QStringLiteral("Dark"), QStringLiteral("dark"), false,
        [&] { selected << QStringLiteral("dark"); }, &window);
    EXPECT_EQ(PrefService::getString(APPL_THEME), QStringLiteral("light"))
        << "the row that stores the default wrote it when first shown";
    EXPECT_TRUE(light->radioButton()->isChecked());
    EXPECT_FALSE(dark->radioButton()->isChecked());

    // One click changes both rows: the dark row stores its value, and the notification makes the
    // light row read the store again and uncheck itself.
    dark->radioButton()->click();
    EXPECT_EQ(PrefService::getString(APPL_THEME), QStringLiteral("dark"));
    EXPECT_TRUE(dark->radioButton()->isChecked());
    EXPECT_FALSE(light->radioButton()->isChecked()) << "rebuilt through PrefService::notify";

    QTest::mouseClick(light, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(light->radioButton()->isChecked());
    EXPECT_FALSE(dark->radioButton()->isChecked());
    EXPECT_EQ(selected.size(), 3);

    delete dark; // leaving the page removes every row's callback
    int calls = 0;
    PrefService::onNotify([&] { ++calls; });
    PrefService::notify();
    EXPECT_EQ(calls, 1);
    // The removal is not limited to the row's own callback: deleting this row also drops the one
    // the test registered, so the next notify leaves the count at 1.
    delete light;
    PrefService::notify();
    EXPECT_EQ(calls, 1);
}

TEST_F(PreferenceControlsTest, DialogLinkOpensAModalDialogOfControls) {
    window.show();
    bool closed = false;
    auto* link = new PreferenceDialogLink(
        QStringLiteral("MQTT"), QStringLiteral("server"),
        [](QWidget* parent) {
            // The builder runs when the link is clicked and must hand on the parent it receives,
            // or the search from the window below would not find the dialog.
            return new PreferenceDialog(
                {new PreferenceTitle(QStringLiteral("Broker"), QFont()),
                 new CheckboxPreference(QStringLiteral("Enable"), {}, key, false, [] {})},
                parent);
        },
        &window);
    QObject::connect(link, &PreferenceDialogLink::dialogClosed, [&] { closed = true; });

    // The click returns while the dialog is still open, so the test can go on working with it;
    // dialogClosed arrives only after reject().
    QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(5, 5));
    auto* dialog = window.findChild<PreferenceDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isModal());
    EXPECT_TRUE(dialog->isVisible());
    auto* checkbox = dialog->findChild<CheckboxPreference*>();
    ASSERT_NE(checkbox, nullptr);
    checkbox->checkBox()->click();
    EXPECT_EQ(PrefService::getBool(key), true);

    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(700, 700)); // outside the dialog
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(closed);
    dialog->reject();
    EXPECT_TRUE(closed);
}

TEST_F(PreferenceControlsTest, TitleLeavesRoomLeftAndAbove) {
    PreferenceTitle title(QStringLiteral("General"), QFont(QStringLiteral("Sans"), 18));
    // QMargins takes left, top, right, bottom: 10 on the left, 20 above and nothing on the other
    // sides.
    EXPECT_EQ(title.contentsMargins(), QMargins(10, 20, 0, 0));
    EXPECT_EQ(title.font().pointSize(), 18);
}

} // namespace
} // namespace velmar
