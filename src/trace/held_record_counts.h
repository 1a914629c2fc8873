#pragma once

#include <QString>

namespace velmar {

// How many records the trace holds, split by what they are: the one count that the sheet's line
// and the close question both show, so that they never tell two figures at once.
struct HeldRecordCounts {
    // Live records held that no save has written or is writing (a save takes the records it
    // wrote out of the store).
    qint64 live = 0;
    // Records of a loaded trace file held.
    qint64 loaded = 0;
    // While a loaded file is shown: the records it had that the memory limit left out at once,
    // those that live frames stored behind it have pushed out since, and those a lowered limit
    // dropped.
    bool fileShown = false;
    qint64 leftOutAtLoad = 0;
    qint64 pushedOutByLive = 0;
    qint64 droppedByLimit = 0;
    // Of the shown file's records, those a Save All wrote to `savedTo` (a file name): those it
    // took out of the store, and those live frames pushed out while it wrote them.
    qint64 savedFromFile = 0;
    QString savedTo{};
    // The live records the latest Save All wrote, to `liveSavedTo` (a file name): those it took
    // out of the store, and those the memory limit pushed out while it wrote them.
    qint64 liveSaved = 0;
    QString liveSavedTo{};
    // The records of the save being written, and its file's name: live records among them are
    // not counted in `live`, as the save writes them. Of them, those of the shown file: a Save
    // All writes every one of its records held, which `loaded` counts.
    qint64 beingSaved = 0;
    qint64 beingSavedFromFile = 0;
    QString beingSavedTo{};

    bool operator==(const HeldRecordCounts&) const = default;
};

// The texts that tell the counts, all with one number format.
namespace held_records {

// A count as the trace tells it, as every text of the program does (1,170,900).
QString countText(qint64 count);
// The memory limit in bytes, in the largest unit of 1,024 it fills (100 MB, 16 KB).
QString limitText(qint64 bytes);

// The line under the toolbar while paused: the loaded file's records (`fileName`; empty: a file
// whose name is not known), what the memory limit took from it and what a save took, so that the
// counts add up to the file's records; the live records the latest save wrote, so that what the
// line says a save wrote adds up to what its file holds; and the live records held. While a save
// writes, the file's records it writes are told once, among those held.
QString heldLine(const HeldRecordCounts& counts, const QString& fileName);
// What closing the window does: wait for the save being written, and discard the live records no
// save has written or is writing; empty when neither.
QString closeDetail(const HeldRecordCounts& counts);

// The load of `fileName` kept only its newest records: `leftOut` went under `limitBytes`.
QString leftOutAtLoadNotice(qint64 leftOut, const QString& fileName, qint64 limitBytes);
// A lowered limit (`limitBytes`) dropped `fileRecords` of `fileName`'s records and `unsavedLive`
// live records that no save had written; empty when it dropped neither.
QString droppedByLimitNotice(qint64 fileRecords, qint64 unsavedLive, const QString& fileName,
                             qint64 limitBytes);
// What a failed save leaves lost, told with its failure: `liveDropped` live records and
// `fileDropped` records of `fileName` lent to it that the memory limit dropped while it wrote
// them, and `liveReplaced` live records lent to it that a loaded file replaced meanwhile; empty
// when none.
QString lostWithFailedSaveText(qint64 liveDropped, qint64 fileDropped, const QString& fileName,
                               qint64 liveReplaced);
// Live frames stored behind the shown file began to push out its oldest records. The notice names
// no count: the count goes on while the notice shows, and the line tells it.
QString pushedOutNotice(const QString& fileName, qint64 limitBytes);
// Both at once: the load left out `leftOut`, and live frames now push out more.
QString leftOutAndPushedOutNotice(qint64 leftOut, const QString& fileName, qint64 limitBytes);

// The identifier filter hides the records of `hidden` of the `known` identifiers.
QString identifierFilterText(qsizetype hidden, qsizetype known);
// The rows a paused grid lists are copies: the memory limit may have pushed out all or some of
// the records they show, which then no save writes.
QString listedNotHeldText(bool allLost);

} // namespace held_records

} // namespace velmar
