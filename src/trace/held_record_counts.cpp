/*
 * Builds the sentences that tell the user how many trace records are held, saved, left out or
 * dropped, and why. The functions keep no state: each turns the counts, file names and limits it
 * is given into text. Small helpers supply the phrases that several sentences share, with their
 * singular and plural forms, while countText and limitText write the numbers. An empty file name
 * is replaced by a general wording. Some functions return an empty text when there is nothing to
 * tell, which the caller has to expect.
 */
#include "trace/held_record_counts.h"

#include "shell/number_texts.h"

#include <QStringList>

#include <iterator>

namespace velmar::held_records {

namespace {

// Only 1 is singular, so a count of 0 reads "0 records", as heldLine shows for a file with none
// held.
QString records(qint64 count) {
    return count == 1 ? QStringLiteral("1 record")
                      : QStringLiteral("%1 records").arg(countText(count));
}

QString liveRecords(qint64 count) {
    return count == 1 ? QStringLiteral("1 live record")
                      : QStringLiteral("%1 live records").arg(countText(count));
}

// Carries the article because it is used in the middle of a sentence; heldLine, where the name
// opens a part, uses "loaded file" without it.
QString nameOrLoadedFile(const QString& fileName) {
    return fileName.isEmpty() ? QStringLiteral("the loaded file") : fileName;
}

// Has no closing punctuation, because the callers go on with limitClause or a further clause.
QString leftOutText(qint64 leftOut, const QString& fileName) {
    const QString file = nameOrLoadedFile(fileName);
    return leftOut == 1 ? QStringLiteral("the oldest record of %1 was left out").arg(file)
                        : QStringLiteral("the oldest %1 records of %2 were left out")
                              .arg(countText(leftOut), file);
}

QString limitClause(qint64 limitBytes) {
    // Starts with the colon, so it has to follow a finished clause directly, without a space
    // between.
    return QStringLiteral(": the trace memory limit is %1").arg(limitText(limitBytes));
}

} // namespace

QString countText(qint64 count) {
    return number_texts::count(count);
}

QString limitText(qint64 bytes) {
    static constexpr const char* units[] = {"bytes", "KB", "MB", "GB", "TB"};
    double value = double(bytes);
    size_t unit = 0;
    // Divides until the value is below 1024: 1536 bytes become 1.5 KB. The test on unit keeps the
    // index inside the table, so from 1024 TB on the number grows and the unit stays TB.
    while (value >= 1024 && unit + 1 < std::size(units)) {
        value /= 1024;
        ++unit;
    }
    // Whole units as the settings page sets them; a decimal only where it matters.
    QString number = number_texts::decimal(value, 1);
    // Drops a decimal of zero, so 1073741824 bytes read "1 GB", not "1.0 GB".
    if (number.endsWith(QStringLiteral(".0")))
        number.chop(2);
    return number + u' ' + QLatin1StringView(units[unit]);
}

// Collects up to four parts in a fixed order: the file's records, saved live records, records
// being saved, and unsaved live ones. beingSaved includes beingSavedFromFile, so with a file
// shown, 500 being saved and 300 of them from the file, the third part speaks of 200 live records.
// With no file shown, it speaks of all 500 as plain records.
QString heldLine(const HeldRecordCounts& counts, const QString& fileName) {
    QStringList parts;
    // A shown file gets its part even with no record held; without one, the part appears only
    // while loaded records remain. What happened to the file's records is told only for a shown
    // file.
    if (counts.fileShown || counts.loaded > 0) {
        QString file = (fileName.isEmpty() ? QStringLiteral("loaded file") : fileName) +
                       QStringLiteral(": ") + records(counts.loaded) + QStringLiteral(" held");
        // Continues "... records held", so it is left out when no loaded record remains to be
        // saved.
        if (counts.fileShown && counts.beingSavedFromFile > 0 && counts.loaded > 0)
            file += QStringLiteral(" and being saved to %1").arg(counts.beingSavedTo);
        if (counts.fileShown && counts.leftOutAtLoad > 0)
            file += QStringLiteral(", %1 left out at loading").arg(countText(counts.leftOutAtLoad));
        if (counts.fileShown && counts.pushedOutByLive > 0)
            file += QStringLiteral(", %1 pushed out by live frames")
                        .arg(countText(counts.pushedOutByLive));
        if (counts.fileShown && counts.droppedByLimit > 0)
            file += QStringLiteral(", %1 dropped by a lowered memory limit")
                        .arg(countText(counts.droppedByLimit));
        // Both values go into a single arg call, which replaces the markers in one pass: a file
        // name that contains "%1" is left as it is.
        if (counts.fileShown && counts.savedFromFile > 0)
            file += QStringLiteral(", %1 saved to %2")
                        .arg(countText(counts.savedFromFile), counts.savedTo);
        parts << file;
    }
    if (counts.liveSaved > 0)
        parts << QStringLiteral("%1 saved to %2")
                     .arg(liveRecords(counts.liveSaved), counts.liveSavedTo);
    // A Save All of a shown file writes the live records stored behind it besides the file's.
    if (const qint64 fromFile = counts.fileShown ? counts.beingSavedFromFile : 0;
        counts.beingSaved > fromFile)
        parts << QStringLiteral("%1 being saved to %2")
                     .arg(fromFile > 0 ? liveRecords(counts.beingSaved - fromFile)
                                       : records(counts.beingSaved),
                          counts.beingSavedTo);
    // Comes last, so the records still at risk end the line.
    if (counts.live > 0)
        parts << liveRecords(counts.live) + QStringLiteral(" held, not saved");
    // The parts are joined by "; " because a part can contain commas itself.
    return parts.isEmpty() ? QStringLiteral("no records held") : parts.join(QStringLiteral("; "));
}

// Gives one line for records being saved and one for unsaved live records, either of which can be
// missing. With neither, the text is empty and closing has nothing to report.
QString closeDetail(const HeldRecordCounts& counts) {
    QStringList detail;
    if (counts.beingSaved > 0)
        detail << QStringLiteral(
                      "%1 being saved to %2: the window closes once the file is written.")
                      .arg(records(counts.beingSaved), counts.beingSavedTo);
    // Two separate sentences instead of liveRecords, because the verb and the pronoun change with
    // the number too.
    if (counts.live == 1)
        detail << QStringLiteral("1 trace record is held and not saved: closing discards it.");
    else if (counts.live > 1)
        detail << QStringLiteral("%1 trace records are held and not saved: closing discards them.")
                      .arg(countText(counts.live));
    return detail.join(u'\n');
}

// For 3 records, a file "a.log" and a limit of 1073741824 bytes this reads "the oldest 3 records
// of a.log were left out: the trace memory limit is 1 GB".
QString leftOutAtLoadNotice(qint64 leftOut, const QString& fileName, qint64 limitBytes) {
    return leftOutText(leftOut, fileName) + limitClause(limitBytes);
}

// File records and live records are told apart because only the live ones were in no file. Each
// kind is named only when its count is above 0, and the two are joined by "and".
QString droppedByLimitNotice(qint64 fileRecords, qint64 unsavedLive, const QString& fileName,
                             qint64 limitBytes) {
    QStringList dropped;
    if (fileRecords > 0)
        dropped << (fileRecords == 1
                        ? QStringLiteral("the oldest record of %1").arg(nameOrLoadedFile(fileName))
                        : QStringLiteral("the oldest %1 records of %2")
                              .arg(countText(fileRecords), nameOrLoadedFile(fileName)));
    if (unsavedLive > 0)
        dropped << (unsavedLive == 1
                        ? QStringLiteral("the oldest live record, which no save had written")
                        : QStringLiteral("the oldest %1 live records, which no save had written")
                              .arg(countText(unsavedLive)));
    // Without this, two counts of 0 would give a sentence that ends in "dropped ." with nothing
    // named.
    if (dropped.isEmpty())
        return {};
    // The joined phrases hold the file name, so they too are filled in by one arg call together
    // with the limit.
    return QStringLiteral("The lowered trace memory limit (%1) dropped %2.")
        .arg(limitText(limitBytes), dropped.join(QStringLiteral(" and ")));
}

// Continues a message about the failed save, which "Lost with it" refers back to. Live records
// count as lost, whether the memory limit dropped them or a loaded file replaced them; file
// records get a sentence of their own.
QString lostWithFailedSaveText(qint64 liveDropped, qint64 fileDropped, const QString& fileName,
                               qint64 liveReplaced) {
    // Shared by the live and the file sentence, so that "it was" or "they were" follows each
    // sentence's own count.
    const auto whileSaved = [](qint64 count) {
        return count == 1
                   ? QStringLiteral(" that the trace memory limit dropped while it was being saved")
                   : QStringLiteral(
                         " that the trace memory limit dropped while they were being saved");
    };
    QStringList lost;
    if (liveDropped > 0)
        lost << liveRecords(liveDropped) + whileSaved(liveDropped);
    if (liveReplaced > 0)
        lost << liveRecords(liveReplaced) + QStringLiteral(" that a loaded file replaced");
    QStringList told;
    // With 2 live records dropped and 1 replaced, the list names the 2 first, then ", and 1 live
    // record that a loaded file replaced".
    if (!lost.isEmpty())
        told << QStringLiteral("Lost with it: %1.").arg(lost.join(QStringLiteral(", and ")));
    // The file itself still has them: they are only no longer held.
    if (fileDropped > 0)
        told << QStringLiteral("%1 of %2%3 %4 no longer held.")
                    .arg(records(fileDropped), nameOrLoadedFile(fileName), whileSaved(fileDropped),
                         fileDropped == 1 ? QStringLiteral("is") : QStringLiteral("are"));
    // Empty when all three counts are 0, so the caller can append it without a test for its
    // content, apart from any separator.
    return told.join(u' ');
}

QString pushedOutNotice(const QString& fileName, qint64 limitBytes) {
    return QStringLiteral("live frames push out the oldest records of %1")
               .arg(nameOrLoadedFile(fileName)) +
           limitClause(limitBytes);
}

// Joins both events in one sentence, so the file name and the limit appear once; "its" refers to
// the file named in the first clause.
QString leftOutAndPushedOutNotice(qint64 leftOut, const QString& fileName, qint64 limitBytes) {
    return leftOutText(leftOut, fileName) +
           QStringLiteral(", and live frames now push out its oldest records") +
           limitClause(limitBytes);
}

QString identifierFilterText(qsizetype hidden, qsizetype known) {
    // Has no special wording for 0 hidden identifiers: whether the filter is worth mentioning is
    // up to the caller.
    return QStringLiteral("identifier filter: %1 of %2 identifiers hidden")
        .arg(countText(hidden), countText(known));
}

QString listedNotHeldText(bool allLost) {
    // The held line beside it counts what the file or the recording still holds: this line names
    // the rows it speaks of.
    return allLost ? QStringLiteral("the rows listed below were pushed out by the trace memory "
                                    "limit: Save All does not write them")
                   : QStringLiteral("some of the rows listed below were pushed out by the trace "
                                    "memory limit: Save All does not write them");
}

} // namespace velmar::held_records
