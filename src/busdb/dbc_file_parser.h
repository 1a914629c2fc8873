#pragma once

#include "busdb/can_il_message_class.h"
#include "busdb/can_node_ojc.h"
#include "busdb/json_object_builder.h"
#include "busdb/parameter_can_obj.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <array>
#include <memory>
#include <optional>

namespace velmar {

class DbcLineIndex;

// What DbcFileParser::parseFile gives back.
struct DbcParseResult {
    // The result map in its stored order ("CAN_CHANNEL", "obj_id", ..., "VelmarBoxData",
    // "CanSignalLayout"), or for a failure one entry: the failure text to -1.
    nlohmann::ordered_json map;
    // Set when the file was parsed but the stored database file could not be written.
    std::optional<QString> saveError;

    bool isError() const;
    QString errorText() const;        // empty unless isError()
    QByteArray configMessage() const; // "VelmarBoxData" as bytes; empty on error
};

// Raised inside a parse job for input that rejects the whole file; parseFile turns it into the
// error result.
class DbcParseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reader of one DBC file, one instance per job. parseFile reads the file, builds the messages,
// the stored-file lists, the value tables, the interaction-layer records and the CAN
// configuration message, writes the stored database file and returns the result map. The file
// is indexed once, so the cost grows linearly with its size.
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
    // sending node not yet listed, put in front. Throws DbcParseError without a "BU_:" line or
    // when the file cannot be read.
    QStringList readNodes(const QString& fileName, bool isStringList);

    // The bus model reader (BusModelReader::read).
    std::unique_ptr<ParameterCanObj> fnGetListData();

    // Results of the last parse, for tests and callers that need the records.
    const QList<CanNodeOjc>& appl_can_node_list() const { return _applCanNodeList; }
    const QList<CanIlMessageClass>& ilMessages() const { return _ilMessages; }
    const QString& busType() const { return _busType; }
    const QString& baudrate() const { return _baudrate; }
    const QString& thisChannel() const { return _thisChannel; }

private:
    nlohmann::ordered_json parseLocal(const QString& fileName, bool isStringList);
    void buildbasicData(const DbcLineIndex& index);
    void parseCanStruct(const CanNodeOjc& message, const QString& direction);
    void buildIlMessages();
    static void placeStartValue(const CanSignalObj& signal, const CanNodeOjc& message,
                                std::array<quint8, 64>& buffer);
    void writeParametesA();
    void writeParametesC();
    void writeParametesD();
    void writeSignalLayout();
    QByteArray buildConfigMessage() const;
    std::optional<QString> saveSignalValues(const nlohmann::ordered_json& result) const;

    QString _channel;
    QString _storePassword;
    QMap<QString, bool> _nodeMap;
    nlohmann::ordered_json _result;
    QList<CanNodeOjc> _applCanNodeList;
    QString _busType;
    QString _baudrate;
    QString _thisChannel;
    QString _thisLocalPath;
    QString _localSavePath;
    QList<qint64> _canObjId;
    QList<qint64> _canObjDlc;
    // Header, field-line and initial-value lists, kept in their stored JSON form.
    nlohmann::ordered_json _headerList;
    nlohmann::ordered_json _fieldLines;
    nlohmann::ordered_json _initLines;
    JsonObjectBuilder _valueTables;
    QList<CanIlMessageClass> _ilMessages;
};

} // namespace velmar
