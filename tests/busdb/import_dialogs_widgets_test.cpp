// The node dialog and the database chooser dialog, offscreen.
#include "busdb/busdb_keys.h"
#include "busdb/database_registry.h"
#include "busdb/enciphered_json_file.h"
#include "busdb/ui/database_chooser_dialog.h"
#include "busdb/ui/node_list_dialog.h"
#include "shell/pref_service.h"
#include "support/scripted_import_dialogs.h"
#include "support/temporary_settings.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

namespace velmar {
namespace {

QString key(const char* name) {
    return QString::fromLatin1(name);
}

QPushButton* button(QWidget& dialog, const QString& text) {
    for (QPushButton* candidate : dialog.findChildren<QPushButton*>())
        if (candidate->text() == text)
            return candidate;
    return nullptr;
}

TEST(NodeListDialog, TheToggleSwitchesEveryNodeAndTheChannelIsStoredAtOnce) {
    test::TemporarySettings settings;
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
    toggle->click();
    EXPECT_EQ(dialog.selection().values(), (QList<bool>{true, true, true}));

    dialog.findChild<QComboBox*>(QStringLiteral("channel"))->setCurrentText("channel1");
    EXPECT_EQ(PrefService::getString(key(CAN_CHANNEL)), QStringLiteral("channel1"));

    NodeListDialog lin({"Master", "Slave"}, {}, false);
    EXPECT_EQ(lin.findChild<QComboBox*>(QStringLiteral("channel")), nullptr);
}

TEST(DatabaseChooserDialog, SelectingAVanishedFileShowsFileNotFoundAndKeepsTheDialogOpen) {
    test::TemporarySettings settings;
    QTemporaryDir folder;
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

    QFile::remove(DatabaseRegistry::filePath(QStringLiteral("A")));
    dialog.select();
    EXPECT_EQ(snackBars, QStringList{"file not found"});
    EXPECT_EQ(dialog.result(), QDialog::Rejected); // still open
    EXPECT_EQ(names->count(), 1);
    EXPECT_EQ(names->currentText(), QStringLiteral("B"));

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
    dialog.load();
    EXPECT_EQ(dialogs.pickerTitles, QStringList{"Select Database"});
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.chosenName().has_value());
    EXPECT_EQ(PrefService::getStringList(key(CAN_DATABASES)), QStringList{"A"});
}

} // namespace
} // namespace velmar
