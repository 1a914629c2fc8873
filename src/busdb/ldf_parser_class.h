#pragma once

#include "busdb/ldf_stored_database_writer.h"
#include "busdb/lin_frames_elements.h"
#include "busdb/lin_scheduler_elements.h"
#include "busdb/lin_signals_elements.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

namespace velmar {

// Node name to true when the tool simulates that node, in node order (master first).
using LinNodeMap = QList<std::pair<QString, bool>>;

// Reads one LIN description file into a LIN database: nodes, signals and encodings, frames and
// diagnostic frames, node attributes, event-triggered and sporadic frames and schedule tables,
// builds the LIN configuration message for the box and stores the database. One object serves
// one import. Every malformed place ends the reading with an LdfParseError that names the file
// line; nothing is stored and no setting is written before the whole reading succeeded.
//
// The sections live in ldf_parser_*.cpp: signals, frames, nodes (node attributes), schedules,
// special_frames (event-triggered and sporadic), config_message and database_map.
class LdfParserClass {
public:
    // Stores the database in the database folder (LdfStoredDatabaseWriter).
    LdfParserClass();
    // Stores the database through `writer`, which must outlive the reader.
    explicit LdfParserClass(LdfDatabaseWriter& writer);
    LdfParserClass(const LdfParserClass&) = delete;
    LdfParserClass& operator=(const LdfParserClass&) = delete;

    // File line number of each prepared line, for error messages (prepared position + 1 without).
    void setFileLineNumbers(QList<int> numbers) { _fileLineNumbers = std::move(numbers); }

    // The whole import: reads the lines, builds the configuration message, stores the database
    // (through the writer), then writes the LIN settings and switches the bus variant to LIN.
    // Returns the configuration message. Throws LdfParseError for a malformed file and
    // StoredFileError when the database cannot be written; then nothing is stored or set.
    QByteArray getSignals(const QStringList& lines, const QString& firstSlaveName,
                          const QString& masterName, const LinNodeMap& nodeMap);
    // The reading part of getSignals: every list read and the configuration message built,
    // nothing stored and no setting written (they wait in pendingPreferences()).
    QByteArray readLinDatabase(const QStringList& lines, const QString& firstSlaveName,
                               const QString& masterName, const LinNodeMap& nodeMap);

    // Master first, then the slaves in file order; empty without a "Nodes" section or master.
    QStringList getLinNodes(const QStringList& lines);
    // Bit rate in bit/s, or nullopt when the LIN_speed value has no unit.
    std::optional<qint64> getBusSpeed(const QStringList& lines);
    // [protocol flag, language flag]: 0 when the version reads 2.1, otherwise 1.
    QList<qint64> getLinVersion() const;

    // Signals and encodings.
    void signalParser(const QStringList& lines);
    QString signalrepresentationSearch(const QString& signalName, const QStringList& lines);
    LinSignalEncoding signalEncoding(const QString& signalName, const QStringList& lines,
                                     const QString& encodingName);
    // The physical range [MinRange, MaxRange] of raw values minimum..maximum.
    static QList<double> MaxValueConversion(double minimum, double maximum, double scale,
                                            double offset);
    static double stringTodouble(const QString& text);

    // Frames and diagnostic frames.
    void framesParser(const QStringList& lines);
    void framesDiagParser(const QString& diagSlave, const QString& masterName,
                          const QStringList& lines);
    static QByteArray calcIdentParity(const QByteArray& identifier);

    // Node attributes and identifier lists.
    QString getNAD(const QString& nodeName, const QStringList& lines);
    std::optional<QStringList> getNADdata(const QString& nodeName, const QStringList& lines);
    QStringList configurable_frames(const QString& nodeName, const QStringList& lines);
    QStringList configurable_frames2_0(const QString& nodeName, const QStringList& lines);
    void getallnad(const QStringList& lines, const QString& diagSlave);
    void getIdu16(const QStringList& lines);

    // Schedule tables (the second reading of every frame list comes first).
    void linScheduleTablesParser(const QStringList& lines);
    void init_nullGotoData();
    void updateSchedulePosition(const QString& tableName, qsizetype position, int lineIndex);
    void linAddSchedulerSpecial(const QStringList& lines, int entryLine, const QString& word);
    qint64 getCycleTime(const QString& delayText, int lineIndex) const;

    // Event-triggered and sporadic frames.
    void eventFramesParser(const QStringList& lines);
    void sporadicFramesParser(const QStringList& lines);

    // The LIN configuration message from the lists as they stand.
    QByteArray buildLinConfigMessage() const;
    // Records LIN_LIST_COUNT, "CAN/LIN" and CAN_LIN_SW among the settings to write.
    void updateLINPreference();
    // The stored LIN database (JSON object, keys in file order) with the given message.
    nlohmann::ordered_json buildMap(const QByteArray& message) const;

    // The reader's state, read by tests and by the stored database.
    const QStringList& nadEntries() const { return _nadEntries; }
    const QStringList& scheduleTableNames() const { return _scheduleTableNames; }
    const QList<LinSignalsElements>& signalsList() const { return _signals; }
    const QList<LinFramesElements>& frames() const { return _frames; }
    const QList<LinSchedulerElements>& linSchedulerObj() const { return _linSchedulerObj; }
    const QList<LinScheduleData>& scheduleSlots() const { return _scheduleSlots; }
    const QList<LinScheduleDesc>& scheduleDescriptors() const { return _scheduleDescriptors; }
    const QList<lin_frame_struct>& frameDescriptors() const { return _frameDescriptors; }
    const QList<qint64>& frameIds() const { return _frameIds; }
    const QList<qint64>& ids16() const { return _ids16; }
    std::optional<qint64> busSpeed() const { return _busSpeed; }
    std::optional<qint64> valueNad() const { return _valueNad; }
    std::optional<QString> diagSlaveNode() const { return _diagSlaveNode; }
    qint64 eventDescriptorIndex() const { return _eventDescriptorIndex; }
    std::optional<QString> collisionTableName() const { return _collisionTableName; }
    // Settings the import writes once it succeeded, in order (a later write of a key replaces it).
    const QList<std::pair<QString, QVariant>>& pendingPreferences() const { return _preferences; }
    // Warnings for the user (shown as toasts by the import flow).
    const QStringList& warnings() const { return _warnings; }

    // The node map that getSignals sets before the section readers run (for running a section
    // reader on its own).
    void setNodeMap(const LinNodeMap& nodeMap) { _this_nodeList = nodeMap; }

private:
    struct NadLookup {
        QString text;
        int line = -1;
    };
    struct LineRange {
        int first = 0;
        int end = 0; // one past the last line
    };

    [[noreturn]] void fail(int lineIndex, const QString& reason) const;
    [[noreturn]] static void failWithoutLine(const QString& reason);
    QString lineLabel(int lineIndex) const;
    // The line to read in place of a lone brace line at `index` (the line after it).
    int skipLoneBrace(const QStringList& lines, int index) const;
    // Hands every definition line (one holding ":") of the block that opens at `start` to
    // `parse`, which returns the last line it read, up to the block's closing line.
    void readDefinitions(const QStringList& lines, int start,
                         const std::function<int(int)>& parse) const;
    // readDefinitions over every block that opens with `keyword`, for a parse that reads one line.
    void readDefinitionsOfEveryBlock(const QStringList& lines, const QString& keyword,
                                     const std::function<void(int)>& parse) const;
    // Fails unless 0 <= value <= maximum; one-byte and 16-bit fields of the box never wrap.
    void requireRange(qint64 value, qint64 maximum, int lineIndex, const QString& what) const;
    void deferPreference(const QString& key, const QVariant& value);
    // Drops the lookup indexes when `lines` is another list than the one they were built from.
    void useLines(const QStringList& lines);
    void commitPreferences() const;

    // Lookups by whole name.
    void appendFrame(const LinFramesElements& frame, const lin_frame_struct& descriptor,
                     qint64 identifier);
    qsizetype framePosition(const QString& name) const;
    const LinSignalsElements* findSignal(const QString& name) const;
    void resetFrameLists();

    // Signals.
    void parseSignalLine(const QStringList& lines, int index);
    void buildRepresentationIndex(const QStringList& lines);
    LinSignalEncoding readEncodingBlock(const QStringList& lines, const QString& encodingName);

    // Frames.
    std::optional<qint64> cycleTimeOf(const QString& frameName, const QStringList& lines);
    int parseFrame(const QStringList& lines, int header);
    // The length of a frame whose header leaves it out.
    qint64 impliedLength(qint64 identifier, const QList<std::pair<qint64, int>>& signalLines,
                         const QStringList& lines) const;
    int parseDiagnosticFrame(const QStringList& lines, int header, const QString& diagSlave,
                             const QString& masterName);
    struct DiagnosticSignal {
        QString name;
        qint64 offset = 0;
        int line = -1; // the file line that defines it; -1 for the frames every cluster has
    };
    // A diagnostic frame of eight bytes; `role` "MasterReq" or "SlaveResp" decides its publisher
    // and subscriber (the master and the diagnostic slave node).
    void appendDiagnosticFrame(const QString& name, qint64 identifier, const QString& role,
                               const QList<DiagnosticSignal>& layout, const QString& diagSlave,
                               const QString& masterName, const QStringList& lines);
    static void fillReserved(qint64 bits, LinFramesElements& frame, int& counter);
    void putLayoutEntry(LinFramesElements& frame, const QString& key, qint64 offset, qint64 size,
                        int lineIndex) const;
    static qint64 frameIdentifier(const QString& field);

    // Node attributes.
    void buildNodeAttributeIndex(const QStringList& lines);
    QList<LineRange> nodeBlocks(const QString& nodeName, const QStringList& lines);
    NadLookup nadLookup(const QString& nodeName, const QStringList& lines);
    // getNADdata with the line each value was read from.
    std::optional<QList<std::pair<QString, int>>> nadDataLookup(const QString& nodeName,
                                                                const QStringList& lines);
    QList<std::pair<QString, int>> configurableFrameLines(const QString& nodeName,
                                                          const QStringList& lines);
    QString attributeValue(const QStringList& lines, int index) const;
    std::uint8_t nadByte(const QString& nodeName, const QStringList& lines, int entryLine);

    // Schedule tables.
    int readScheduleSection(const QStringList& lines, int start, bool& masterReqScheduled,
                            bool& slaveRespScheduled);
    void readScheduleEntry(const QStringList& lines, int index,
                           std::optional<LinSchedulerElements>& current, qint64& slotCount);
    std::array<std::uint8_t, 8> assignFrameIdRangeData(const QStringList& lines, int index,
                                                       const QStringList& arguments);

    // Special frames.
    void parseEventTriggeredFrame(const QStringList& lines, int index);
    void parseSporadicFrame(const QStringList& lines, int index);
    QList<qint64> associatedPositions(const QStringList& fields, qsizetype from) const;
    // The descriptor's data: the number of associated frames, then the first seven positions.
    void putAssociatedPositions(lin_frame_struct& descriptor, const QList<qint64>& positions,
                                int index) const;

    LdfStoredDatabaseWriter _storedDatabaseWriter;
    LdfDatabaseWriter* _writer;
    QList<int> _fileLineNumbers;

    LinNodeMap _this_nodeList;
    QStringList _nadEntries;
    QStringList _scheduleTableNames;
    QStringList _lines;
    QList<LinSignalsElements> _signals;
    QList<LinFramesElements> _frames;
    QList<LinSchedulerElements> _linSchedulerObj;
    QList<LinScheduleData> _scheduleSlots;
    QList<LinScheduleDesc> _scheduleDescriptors;
    QList<lin_frame_struct> _frameDescriptors;
    QList<qint64> _frameIds{0};
    QList<qint64> _ids16{0};
    std::optional<qint64> _busSpeed;
    std::optional<qint64> _valueNad;
    std::optional<QString> _diagSlaveNode;
    qint64 _eventDescriptorIndex = 0;
    std::optional<QString> _collisionTableName;
    std::array<std::uint8_t, 8> _goToSleepPayload{0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    qint64 _nadSelected = -1;
    QString _scheduleMaster;

    QList<std::pair<QString, QVariant>> _preferences;
    QStringList _warnings;

    // Indexes that keep every lookup linear in the size of the file.
    // The list they were built from; holding it keeps its buffer from being reused.
    QStringList _indexedLines;
    bool _indexed = false;
    QHash<QString, qsizetype> _framePositions;
    QHash<QString, qsizetype> _signalPositions;
    std::optional<QHash<QString, QString>> _representations;
    QHash<QString, LinSignalEncoding> _encodings;
    std::optional<QHash<QString, int>> _encodingHeaders;
    std::optional<QHash<QString, int>> _scheduleLineOfName;
    bool _nodeIndexBuilt = false;
    QHash<QString, QList<int>> _nodeHeaders;
    QList<int> _nextClosingBrace;
    QHash<QString, int> _definitionLineOfWord;
};

} // namespace velmar
