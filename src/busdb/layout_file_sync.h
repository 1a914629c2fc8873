#pragma once

#include <QString>

#include <optional>
#include <span>
#include <string_view>

namespace velmar {

class ClassIdsObj;

// Moves the five layout lists between the layout settings of the current variant and channel
// and the selected database's stored file ("SET_ICON_ELEMENTSList", "SET_PLOT_ELEMENTSList",
// "SET_GAUGE_ELEMENTSList", "BottomNavigationBarPARList", "SET_GRID_STAT_ELEMENTSList").
class LayoutFileSync {
public:
    // Copies the layout settings into the selected database's file; messageCount is the number
    // of messages of the loaded model (the length of "SET_PLOT_ELEMENTSList"), nothing is written
    // without a model (messageCount < 0), a folder or an existing file. Throws StoredFileError
    // when the file cannot be read or written; the file then stays as it was.
    static void saveSettingTofile(int messageCount);

    // Saves the layout settings into the selected database's file when they hold changes not
    // saved yet (CONFIG_CHANGER) and then clears that flag. When the file cannot be read or
    // written the flag stays, so that the next save tries again, and the settings remember the
    // file and the failure, which is returned for the user (it names the file and the reason).
    static std::optional<QString> saveChangedLayout(int messageCount);

    // The failure of the last save while the layout settings still hold the changes it could not
    // write into the selected database's file; nullopt when there are none.
    static std::optional<QString> unsavedLayoutFailure();

    // Copies the layout lists of the selected database's file into the layout settings; keys
    // absent from the file leave their settings alone. Throws StoredFileError when the file
    // cannot be read. The lists are taken from `preRead` when it read them beside the model of
    // that very file (ClassIdsObj::takeStoredMembers), else read from the file. Copies nothing
    // while the settings hold changes a save could not write into that file: they are newer.
    static void initSettingTofile(ClassIdsObj* preRead = nullptr);

    // The five members of the stored file that hold the layout lists.
    static std::span<const std::string_view> fileKeys();

    // "CAN Variant"/"LIN Variant" followed by the channel, as the layout settings begin.
    static QString settingPrefix();
};

} // namespace velmar
