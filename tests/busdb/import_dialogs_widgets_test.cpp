// The import questions, the node dialog and the database chooser dialog, offscreen.
#include "busdb/busdb_keys.h"
#include "busdb/database_registry.h"
#include "busdb/enciphered_json_file.h"
#include "busdb/ui/database_chooser_dialog.h"
#include "busdb/ui/import_dialogs_widgets.h"
#include "busdb/ui/multiple_dbc_dialog.h"
#include "busdb/ui/node_list_dialog.h"
#include "shell/pref_key.h"
#include "shell/pref_service.h"
#include "support/scripted_import_dialogs.h"
#include "support/temporary_settings.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace velmar {
namespace {

// Finds a button by its exact text anywhere below `dialog`. The first match wins, and no match
// gives nullptr.
QPushButton* button(QWidget& dialog, const QString& text) {
    for (QPushButton* candidate : dialog.findChildren<QPushButton*>())
        if (candidate->text() == text)
            return candidate;
    return nullptr;
}

// The texts are sorted so that a test does not depend on the order of the child buttons; an
// expected list has to be sorted too, as in "NO", "YES".
QStringList buttonTexts(QWidget& dialog) {
    QStringList texts;
    for (QPushButton* candidate : dialog.findChildren<QPushButton*>())
        texts.append(candidate->text());
    texts.sort();
    return texts;
}

// Runs `answer` on the modal dialog once the event loop of its exec() runs.
void answerModal(std::function<void(QWidget&)> answer) {
    // This call just queues the answer, so it has to come before the call that opens the dialog;
    // exec() then blocks and its event loop fires the timer. Whatever the answer captures by
    // reference must live until the dialog has closed. A failed ASSERT in here leaves the timer
    // callback, not the test.
    QTimer::singleShot(0, [answer = std::move(answer)] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        answer(*modal);
    });
}

TEST(ImportQuestions, TheLastFileQuestionNamesTheFileAndNoChoosesANewOne) {
    ImportDialogsWidgets dialogs(nullptr, [](const QString&) {});
    struct Case {
        const char* button;
        std::optional<bool> answer;
    };
    // true stands for a new file and false for the last one, so "NO" to the question about the
    // last file gives true.
    for (const Case& c : {Case{"NO", true}, Case{"YES", false}}) {
        QString title;
        QString text;
        QStringList buttons;
        answerModal([&](QWidget& modal) {
            auto* box = qobject_cast<QMessageBox*>(&modal);
            ASSERT_NE(box, nullptr);
            // Title, text and buttons are copied while the box is open, as the pointer cannot be
            // relied on once openOldFile() has returned.
            title = box->windowTitle();
            text = box->text();
            buttons = buttonTexts(*box);
            button(*box, QString::fromLatin1(c.button))->click();
        });
        EXPECT_EQ(dialogs.openOldFile(QStringLiteral("/data/cars/Powertrain.dbc"), false), c.answer)
            << c.button;
        EXPECT_EQ(title, QStringLiteral("Use Last file:"));
        EXPECT_EQ(text, QStringLiteral("Want to use the last file?\nPowertrain.dbc"));
        EXPECT_EQ(buttons, (QStringList{"NO", "YES"}));
    }
}

// Enter answers the question with its default: the last file, unless the last import refused it.
TEST(ImportQuestions, EnterUsesTheLastFileUnlessItWasRefused) {
    ImportDialogsWidgets dialogs(nullptr, [](const QString&) {});
    struct Case {
        bool lastFileRefused;
        std::optional<bool> answer; // true: choose a new file
    };
    for (const Case& c : {Case{false, false}, Case{true, true}}) {
        answerModal([](QWidget& modal) { QTest::keyClick(&modal, Qt::Key_Return); });
        EXPECT_EQ(
            dialogs.openOldFile(QStringLiteral("/data/cars/Powertrain.dbc"), c.lastFileRefused),
            c.answer)
            << "refused: " << c.lastFileRefused;
    }
}

TEST(ImportQuestions, MultipleDbcFilesOffersEveryPathInFullAndSelectAnswersTheChoice) {
    // Two of the paths end in the same file name, Body.dbc, so it takes the full path to tell them
    // apart in the list.
    const QStringList paths{"/tmp/conv/a/Body.dbc", "/tmp/conv/b/Body.dbc",
                            "/tmp/conv/Chassis.dbc"};
    MultipleDbcDialog dialog(paths);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Multiple DBC Files"));
    auto* label = dialog.findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Select DBC File :"));
    QStringList shown;
    for (int i = 0; i < dialog.paths()->count(); ++i)
        shown.append(dialog.paths()->itemText(i));
    EXPECT_EQ(shown, paths);
    EXPECT_EQ(dialog.chosenPath(), paths.first());
    EXPECT_EQ(buttonTexts(dialog), (QStringList{"cancel", "select"}));

    ImportDialogsWidgets dialogs(nullptr, [](const QString&) {});
    answerModal([](QWidget& modal) {
        auto* open = qobject_cast<MultipleDbcDialog*>(&modal);
        ASSERT_NE(open, nullptr);
        open->paths()->setCurrentIndex(1);
        button(*open, QStringLiteral("select"))->click();
    });
    EXPECT_EQ(dialogs.openMultipledbc(paths), paths.at(1));
    // A cancelled choice gives nullopt, which cannot be mistaken for a path.
    answerModal([](QWidget& modal) { button(modal, QStringLiteral("cancel"))->click(); });
    EXPECT_EQ(dialogs.openMultipledbc(paths), std::nullopt);
}

TEST(NodeListDialog, TheToggleSwitchesEveryNodeAndTheChannelIsStoredAtOnce) {
    test::TemporarySettings settings;
    // The selection starts mixed, and the name A&B holds an ampersand, which Qt reads as a
    // shortcut mark in button texts; the selection must give the name back unchanged.
    NodeListDialog dialog({"ECM", "TCM", "A&B"}, {{"ECM", true}, {"TCM", false}, {"A&B", true}},
                          true);
    EXPECT_EQ(dialog.selection(),
              (QMap<QString, bool>{{"ECM", true}, {"TCM", false}, {"A&B", true}}));
    QPushButton* toggle = button(dialog, QStringLiteral("UnselectAll"));
    ASSERT_NE(toggle, nullptr);
    toggle->click();
    EXPECT_EQ(toggle->text(), QStringLiteral("SelectAll"));
    EXPECT_EQ(dialog.selection(),
              (QMap<QString, bool>{{"ECM", false}, {"TCM", false}, {"A&B", false}}));
    // The second click ticks all three nodes, TCM too, which began unticked: the toggle sets one
    // state for all and does not bring back the earlier selection.
    toggle->click();
    EXPECT_EQ(dialog.selection().values(), (QList<bool>{true, true, true}));

    // No button is pressed after this, so the stored channel must come from the change of the row
    // itself.
    dialog.findChild<QComboBox*>(QStringLiteral("channel"))->setCurrentText("channel1");
    EXPECT_EQ(PrefService::getString(key(CAN_CHANNEL)), QStringLiteral("channel1"));

    NodeListDialog lin({"Master", "Slave"}, {}, false);
    EXPECT_EQ(lin.findChild<QComboBox*>(QStringLiteral("channel")), nullptr);
}

TEST(DatabaseChooserDialog, SelectingAVanishedFileShowsFileNotFoundAndKeepsTheDialogOpen) {
    test::TemporarySettings settings;
    QTemporaryDir folder;
    // The folder is set before the files are written, since their paths are asked for by name
    // right after.
    PrefService::setString(key(APPL_LOCALPATH), folder.path());
    for (const char* name : {"A", "B"})
        EncipheredJsonFile::write(DatabaseRegistry::filePath(QString::fromLatin1(name)),
                                  {{"obj_id", nlohmann::ordered_json::array()}}, "test");
    PrefService::setStringList(key(CAN_DATABASES), {"A", "B"});
    PrefService::setString(key(CAN_DATABASES_SELECTED), QStringLiteral("A"));

    DatabaseChooser chooser;
    ASSERT_TRUE(chooser.prepare());
    test::ScriptedImportDialogs dialogs;
    QStringList snackBars;
    DatabaseChooserDialog dialog(chooser, dialogs,
                                 [&](const QString& text) { snackBars.append(text); });
    auto* names = dialog.findChild<QComboBox*>();
    EXPECT_EQ(names->currentText(), QStringLiteral("A"));

    // The file goes after prepare() has gone through the list, so the dialog still shows A and has
    // to find out in select().
    QFile::remove(DatabaseRegistry::filePath(QStringLiteral("A")));
    dialog.select();
    EXPECT_EQ(snackBars, QStringList{"file not found"});
    EXPECT_EQ(dialog.result(), QDialog::Rejected); // still open
    EXPECT_EQ(names->count(), 1);
    EXPECT_EQ(names->currentText(), QStringLiteral("B"));

    // The failed attempt moved the choice on to B, so the same call now succeeds, accepts the
    // dialog and stores B as the selected database.
    dialog.select();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.chosenName(), QStringLiteral("B"));
    EXPECT_EQ(DatabaseRegistry(BusVariant::Can).selected(), QStringLiteral("B"));
}

TEST(DatabaseChooserDialog, ACancelledLoadPickerChangesNothing) {
    test::TemporarySettings settings;
    QTemporaryDir folder;
    PrefService::setString(key(APPL_LOCALPATH), folder.path());
    EncipheredJsonFile::write(DatabaseRegistry::filePath(QStringLiteral("A")),
                              {{"obj_id", nlohmann::ordered_json::array()}}, "test");
    PrefService::setStringList(key(CAN_DATABASES), {"A"});
    DatabaseChooser chooser;
    ASSERT_TRUE(chooser.prepare());
    test::ScriptedImportDialogs dialogs;
    DatabaseChooserDialog dialog(chooser, dialogs, [](const QString&) {});
    // The script names no file, which stands for a picker closed without a choice. One picker
    // title is recorded, so the picker was opened, but no name is chosen and the list stays as it
    // was.
    dialog.load();
    EXPECT_EQ(dialogs.pickerTitles, QStringList{"Select Database"});
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.chosenName().has_value());
    EXPECT_EQ(PrefService::getStringList(key(CAN_DATABASES)), QStringList{"A"});
}

} // namespace
} // namespace velmar
