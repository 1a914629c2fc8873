#include "busdb/dbc_line_index.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmar {
namespace {

using Kind = DbcLineIndex::LineKind;

std::vector<std::string> linesOf(const DbcLineIndex& index) {
    std::vector<std::string> lines;
    for (const QLatin1StringView line : index.lines())
        lines.emplace_back(line.data(), size_t(line.size()));
    return lines;
}

// Message, signal and blank lines may start with any white space; the indexed keywords only
// after blanks and tabs, and each keyword only as a whole word.
TEST(DbcLineIndexTest, TellsTheKindOfEachLine) {
    const std::pair<std::string, Kind> cases[] = {
        {"BO_ 1 A: 8 N", Kind::Message},
        {"\tBO_ 1 A: 8 N", Kind::Message},
        {"\vBO_ 1 A: 8 N", Kind::Message},
        {"BO_", Kind::Message},
        {"BO_TX_BU_ 1 : A;", Kind::Other},
        {" SG_ S : 0|8@1+ (1,0) [0|0] \"\" X", Kind::Signal},
        {"SG_", Kind::Signal},
        {"SG_MUL_VAL_ 1 S M 0-0;", Kind::Other},
        {"", Kind::Blank},
        {" \t\f", Kind::Blank},
        {"BA_ \"GenMsgCycleTime\" BO_ 1 10;", Kind::Attribute},
        {" \tBA_ \"BusType\" \"CAN\";", Kind::Attribute},
        {"\fBA_ \"BusType\" \"CAN\";", Kind::Other},
        {"BA_DEF_ BO_ \"GenMsgCycleTime\" INT 0 0;", Kind::Other},
        {"CM_ SG_ 1 S \"text\";", Kind::SignalComment},
        {"CM_ BO_ 1 \"text\";", Kind::Other},
        {"VAL_ 1 S 0 \"Off\" ;", Kind::ValueTable},
        {"VAL_TABLE_ T 0 \"Off\" ;", Kind::Other},
        {"SIG_VALTYPE_ 1 S : 1;", Kind::SignalValueType},
    };
    std::string text;
    for (const auto& [line, kind] : cases)
        text += line + "\n";
    const DbcLineIndex index(QString::fromLatin1(text), false);
    ASSERT_EQ(index.lines().size(), std::size(cases) + 1); // the text's empty last line
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(index.kindOf(int(i)), cases[i].second) << cases[i].first;
    EXPECT_EQ(index.messageLineCount(), 4);
    EXPECT_EQ(index.signalLineCount(), 2);
}

// The line breaks are counted in blocks of 64 bytes: breaks as the last byte of the first block
// and the first byte of the second, and a "\r\n" across them, end their lines as anywhere else.
TEST(DbcLineIndexTest, SplitsAFileAtBreaksAroundTheCountingBlocks) {
    const std::string first(63, 'a'); // its break is byte 63
    const std::string second;         // a "\n" or "\r" break is byte 64
    const std::string third(64, 'c');
    const std::string fourth(60, 'd'); // the last line, without a break
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("blocks.dbc"));
    for (const std::string lineEnd : {"\n", "\r", "\r\n"}) {
        SCOPED_TRACE(lineEnd == "\n" ? "LF" : lineEnd == "\r" ? "CR" : "CRLF");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const std::string text = first + lineEnd + second + lineEnd + third + lineEnd + fourth;
        file.write(text.data(), qint64(text.size()));
        file.close();
        const DbcLineIndex index(path, true);
        EXPECT_EQ(linesOf(index), std::vector<std::string>({first, second, third, fourth}));
    }
}

TEST(DbcLineIndexTest, AFileThatShrinksAfterItWasIndexedStillReadsItsLines) {
    // A file still being written or on a network share may be cut while the import reads it;
    // the lines the index gave must stay readable.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("shrinking.dbc"));
    const std::string line = "BO_ 100 Message: 8 Node\n";
    std::string text;
    while (text.size() < 256 * 1024)
        text += line;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.data(), qint64(text.size()));
    file.close();

    const DbcLineIndex index(path, true);
    ASSERT_TRUE(QFile::resize(path, 0));
    const std::vector<std::string> lines = linesOf(index);
    ASSERT_EQ(lines.size(), text.size() / line.size());
    EXPECT_EQ(lines.back(), "BO_ 100 Message: 8 Node");
}

} // namespace
} // namespace velmar
