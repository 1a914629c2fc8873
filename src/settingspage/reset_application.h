#pragma once

#include <QString>
#include <QStringList>

namespace velmar {

// The application reset (resetAppl): deletes the folder of stored databases (APPL_LOCALPATH),
// clears every setting and deletes the work folder (APPL_WORK_LOCAL_PATH), so that the next start
// is a first start. Only folders the application made itself (WorkFolders' mark) are deleted; the
// home folder, the filesystem root and any folder holding the home folder never are, even when
// marked. A deletion that fails ends the reset at that step. Runs on the calling thread.
class ResetApplication {
public:
    struct Outcome {
        bool completed = false; // every step ran; the settings are cleared
        QStringList deleted;    // folders deleted
        QStringList kept;       // set folders left in place (not the application's, or protected)
        QString error;          // the folder that could not be deleted, when not completed
    };

    static Outcome resetAppl();

    // Whether the reset may delete folder: an existing, marked folder that is neither the home
    // folder, nor the root, nor above the home folder.
    static bool mayDelete(const QString& folder);
};

} // namespace velmar
