// The demo databases shipped with the application must always import: the first start of a
// fresh installation depends on them.
#include "busdb/bus_model_reader.h"
#include "busdb/dbc_file_parser.h"
#include "busdb/ldf_lines.h"
#include "busdb/ldf_parser_class.h"
#include "support/temporary_settings.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace velmar;

namespace {

// Reads a demo file from the Qt resources built into the test program. A name that cannot be
// opened gives an empty array instead of a failure, so a caller that needs the content has to
// check for that.
QByteArray resource(const QString& name) {
    QFile file(QStringLiteral(":/images/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// `message` is an index as messageIndexOf() returns it, not a CAN id, and at() needs it in range.
// The result points into `model`, so it is good as long as the model lives; a name that is not
// there gives nullptr.
const SignalDefinition* signalNamed(const ParameterCanObj& model, int message,
                                    const QString& name) {
    for (const SignalDefinition& signal : model.signalDefinitions.at(message))
        if (signal.name == name)
            return &signal;
    return nullptr;
}

} // namespace

TEST(DemoDatabases, CanDemoParsesAndDecodesItsBigEndianAndSignedSignals) {
    test::TemporarySettings settings;
    const QByteArray text = resource(QStringLiteral("demo_can.dbc"));
    ASSERT_FALSE(text.isEmpty());

    DbcFileParser parser(QStringLiteral("channel0"), QStringLiteral("password"));
    const DbcParseResult result = parser.parseFile(
        settings.folder() + QStringLiteral("/demo_can.json"), QString::fromLatin1(text), false,
        QStringLiteral("channel0"), {{QStringLiteral("GW"), true}}, QString());
    ASSERT_FALSE(result.isError()) << result.errorText.toStdString();
    EXPECT_FALSE(result.configMessage.isEmpty());

    const auto model = BusModelReader::fromStoredText(result.storedTextView(), false);
    ASSERT_TRUE(model);
    EXPECT_EQ(model->messageCount(), 14);

    const int engineData = model->messageIndexOf(0x100);
    ASSERT_GE(engineData, 0);
    // FF 38 read as a signed big-endian number is -200, twice the expected torque of -100.0; read
    // as unsigned it would be 65336. A mix-up of sign or byte order thus misses the expected value
    // by far.
    const QByteArray frame = QByteArray::fromHex("10275A80FF380500");
    const QList<std::pair<QString, double>> expected = {
        {QStringLiteral("EngineSpeed"), 2500.0},     {QStringLiteral("CoolantTemp"), 50.0},
        {QStringLiteral("ThrottlePosition"), 51.2},  {QStringLiteral("EngineTorque"), -100.0},
        {QStringLiteral("EngineAliveCounter"), 5.0},
    };
    for (const auto& [name, value] : expected) {
        const SignalDefinition* signal = signalNamed(*model, engineData, name);
        ASSERT_TRUE(signal) << name.toStdString();
        // 51.2 has no exact binary form, so values are compared within 1e-9.
        EXPECT_NEAR(signal->physicalValue(frame), value, 1e-9) << name.toStdString();
    }
}

TEST(DemoDatabases, LinDemoNamesMasterAndSlavesAndBuildsItsConfiguration) {
    test::TemporarySettings settings;
    const LdfLines lines = prepareLdfLines(resource(QStringLiteral("demo_lin.ldf")));

    LdfParserClass parser;
    parser.setFileLineNumbers(lines.fileLineNumbers);
    // The master comes first in this list and the slaves follow, which is why readLinDatabase()
    // below gets nodes.at(1) as the slave and nodes.at(0) as the master.
    const QStringList nodes = parser.getLinNodes(lines.lines);
    EXPECT_EQ(nodes, QStringList({QStringLiteral("Gateway"), QStringLiteral("SeatModule"),
                                  QStringLiteral("MirrorModule")}));

    LinNodeMap allSimulated;
    for (const QString& node : nodes)
        allSimulated.append({node, true});
    const QByteArray message =
        parser.readLinDatabase(lines.lines, nodes.at(1), nodes.at(0), allSimulated);
    EXPECT_FALSE(message.isEmpty());
    EXPECT_TRUE(parser.warnings().isEmpty())
        << parser.warnings().join(QLatin1Char('\n')).toStdString();
}
