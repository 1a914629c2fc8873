#pragma once

#include <QString>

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

    // Copies the layout lists of the selected database's file into the layout settings; keys
    // absent from the file leave their settings alone. Throws StoredFileError when the file
    // cannot be read. The lists are taken from `preRead` when it read them beside the model of
    // that very file (ClassIdsObj::takeStoredMembers), else read from the file.
    static void initSettingTofile(ClassIdsObj* preRead = nullptr);

    // The five members of the stored file that hold the layout lists.
    static std::span<const std::string_view> fileKeys();

    // "CAN Variant"/"LIN Variant" followed by the channel, as the layout settings begin.
    static QString settingPrefix();
};

} // namespace velmar
