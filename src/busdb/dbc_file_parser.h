#pragma once

#include "busdb/can_il_message_class.h"
#include "busdb/can_node_ojc.h"
#include "busdb/can_signal_obj.h"
#include "busdb/dbc_line_fields.h"
#include "busdb/dbc_line_index.h"
#include "busdb/flat_table.h"
#include "busdb/huge_page_allocator.h"
#include "busdb/parameter_can_obj.h"
#include "busdb/signal_layout_json.h"

#include <QByteArray>
#include <QLatin1StringView>
#include <QMap>
#include <QString>
#include <QStringList>

#include <array>
#include <future>
#include <memory>
#include <memory_resource>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace velmar {

class JsonPrettyWriter;

// What DbcFileParser::parseFile gives back.
struct DbcParseResult {
    // The stored database file's text: JSON (UTF-8, two blanks of indentation) of the result map
    // in its stored order ("CAN_CHANNEL", "obj_id", ..., "VelmarBoxData", "CanSignalLayout").
    // Empty for a failure.
    QByteArray storedText;
    // "CAN_CHANNEL": "CAN FD" or "CAN".
    QString canChannel;
    // The number of messages ("obj_id" and "obj_dlc" entries).
    qsizetype messageCount = 0;
    // "VelmarBoxData": the CAN configuration message for the box.
    QByteArray configMessage;
    // Why the file was refused; set for a failure only.
    QString errorText;
    // Set when the file was parsed but the stored database file could not be written.
    std::optional<QString> saveError;

    bool isError() const { return storedText.isEmpty(); }
    // The stored text as the readers of stored text take it.
    std::string_view storedTextView() const {
        return std::string_view(storedText.constData(), size_t(storedText.size()));
    }
};

// Raised inside a parse job for input that rejects the whole file; parseFile turns it into the
// error result.
class DbcParseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reader of one DBC file, one instance per job. parseFile reads the file, keeps its messages and
// signals as small records that point into the file's text (its ISO-8859-1 bytes), writes the
// stored text from them (field lines, value tables, signal layouts and the CAN configuration
// message) and, when asked to, the stored database file. The file is indexed once and the text is
// written in one pass, so the cost grows linearly with its size and the memory stays near the
// text's own size.
class DbcFileParser {
public:
    // storePassword: the password of the stored file. The settings store belongs to the
    // user-interface thread, so a parse job on a worker gets filePassword() read there; when it
    // is empty the password is read from the settings as the file is written.
    explicit DbcFileParser(QString channel = QString(), QString storePassword = QString());
    ~DbcFileParser();
    DbcFileParser(const DbcFileParser&) = delete;
    DbcFileParser& operator=(const DbcFileParser&) = delete;

    // fileSave: path of the stored file ("<folder>/<name>.json"); fileName: DBC path when
    // isStringList, else the DBC text; stringReturned: the box channel; nodeList: node name to
    // true when the box simulates it; localPath: stored-file folder, empty = write nothing.
    // Never throws: every failure becomes the error result, and nothing is written then.
    DbcParseResult parseFile(const QString& fileSave, const QString& fileName, bool isStringList,
                             const QString& stringReturned, const QMap<QString, bool>& nodeList,
                             const QString& localPath);

    // The node names: the words of the first "BU_:" line ("BU_:" included), then each message's
    // sending node not yet listed, put in front. Throws DbcParseError without a "BU_:" line
    // (saying whether the file is empty, no DBC at all or a DBC without a node list) or when the
    // file cannot be read.
    QStringList readNodes(const QString& fileName, bool isStringList);

    // The bus model reader (BusModelReader::read).
    std::unique_ptr<ParameterCanObj> fnGetListData();

    // How many workers read a large file's messages in parts beside the recording of the parts;
    // 0 reads every file in one part. Unset, as many as the idle processors allow: none on a busy
    // machine, where parts cost more than they gain. The result is the same for every count.
    void setReadingWorkers(int workers) { _readingWorkers = workers; }

    // Results of the last parse, for tests and callers that need the records.
    const QList<CanIlMessageClass>& ilMessages() const { return _ilMessages; }
    const QString& busType() const { return _busType; }
    const QString& baudrate() const { return _baudrate; }
    const QString& thisChannel() const { return _thisChannel; }

private:
    using ValueDescription = std::pair<QLatin1StringView, QLatin1StringView>;

    DbcParseResult parseLocal(const QString& fileName, bool isStringList);
    // A place in one of the stored lists; none yet when negative.
    struct ListPlace {
        qsizetype at = -1;
    };
    // What the stored lists hold of one signal name.
    struct NamePlaces {
        // "CanSignalAttr": the place of the name.
        ListPlace attribute;
        // "Signals_Values_Map": whether the name has its signal.
        bool valueTableListed = false;
    };
    // Look-ups that serve the recording of the messages read.
    struct ReadingTables {
        explicit ReadingTables(std::pmr::memory_resource* memory);
        // Per signal name of the field lines.
        FlatTable<QLatin1StringView, NamePlaces> signalNames;
        // "node_sender": the place of each message identifier.
        FlatTable<qint64, ListPlace> senderPlaces;
    };

    struct ReadPart;
    struct Reading;

    void buildbasicData(const DbcLineIndex& index, std::pmr::memory_resource* scratch);
    // A large file's messages are read on several workers at once: the reading only reads the
    // parser's settings and writes into its own part, which recordPart then adds in file order.
    std::vector<ReadPart> splitIntoParts(const DbcLineIndex& index, int workers) const;
    void readPart(const DbcLineIndex& index, ReadPart& part) const;
    int readMessage(Reading& reading, int messageLine) const;
    void readSignalLine(Reading& reading, dbc_line_fields::Words f, int lineNumber,
                        bool synthetic) const;
    CanSignalObj signalOfFields(const dbc_line_fields::Words& f, int lineNumber,
                                QLatin1StringView sourceLine, bool synthetic,
                                QList<QByteArray>& ownedTexts) const;
    void readStartValue(CanSignalObj& signal, const DbcLineIndex::SignalLines* signalLines,
                        Reading& reading) const;
    bool readValueTable(CanSignalObj& signal, const DbcLineIndex::SignalLines* writtenLines,
                        HugePageVector<ValueDescription>& descriptions) const;
    static void readValueType(CanSignalObj& signal, const DbcLineIndex::SignalLines* writtenLines);
    [[noreturn]] void reject(int lineNumber, const QString& problem, QLatin1StringView line) const;
    bool isSimulated(QLatin1StringView sender) const;
    static void keepMessage(Reading& reading, CanNodeOjc& message);
    void recordPart(ReadPart& part, ReadingTables& tables);
    void keepRecordTexts();
    std::optional<std::pair<qint32, qint32>>
    buildSignalValues(QLatin1StringView text, HugePageVector<ValueDescription>& descriptions) const;
    QLatin1StringView trimmedText(QLatin1StringView text) const;
    static QLatin1StringView ownedWithout(QLatin1StringView text, char removed,
                                          QList<QByteArray>& ownedTexts);
    void buildIlMessages();
    void placeStartValue(const CanSignalObj& signal, const CanNodeOjc& message,
                         std::array<quint8, 64>& buffer) const;
    // Writes the stored text from the records, and drops the signal records as it goes; takes
    // the configuration message from its job when the text reaches it.
    void writeStoredText(DbcParseResult& result, std::future<QByteArray>& configMessage);
    void writeParametesA(JsonPrettyWriter& writer) const;
    void writeParametesC(JsonPrettyWriter& writer) const;
    void writeParametesD(JsonPrettyWriter& writer) const;
    void writeFieldLines(JsonPrettyWriter& writer, bool initialValues) const;
    void writeSignalLayout(JsonPrettyWriter& writer);
    // The signal's value descriptions, empty when it has none.
    ValueDescriptionSpan valueDescriptionsOf(const CanSignalObj& signal) const;
    QByteArray buildConfigMessage() const;
    std::optional<QString> saveSignalValues(const QByteArray& storedText) const;

    QString _channel;
    QString _storePassword;
    std::optional<int> _readingWorkers;
    QMap<QString, bool> _nodeMap;
    QString _busType;
    QString _baudrate;
    QString _thisChannel;
    QString _thisLocalPath;
    // How the bytes of the text read stand for characters.
    DbcTextEncoding _encoding{};
    QString _localSavePath;
    // The records of the messages read, their signals and what the stored lists take of them;
    // their texts are views into the DBC text while it is read, then into _recordTexts.
    std::vector<CanNodeOjc> _applCanNodeList;
    HugePageVector<CanSignalObj> _signals;
    std::vector<qint32> _fieldSignals;
    HugePageVector<ValueDescription> _valueDescriptions;
    // Texts that differ from the file's (a name without its colon, a unit without inner quotes).
    QList<QByteArray> _ownedTexts;
    // The records' texts once the file's text is gone.
    QByteArray _recordTexts;
    // "CanSignalAttr": a signal per name, at the place of the name's first signal, the last
    // signal of that name giving the values.
    std::vector<qint32> _signalAttributes;
    // "Signals_Values_Map": the first signal of each name that has a value table.
    std::vector<qint32> _valueTableSignals;
    // "node_sender": a message per identifier, at its first place, the last one giving the node.
    std::vector<qsizetype> _senders;
    QList<CanIlMessageClass> _ilMessages;
};

} // namespace velmar
