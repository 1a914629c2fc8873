#pragma once

#include "busdb/bus_model_reader.h"
#include "busdb/dbc_file_parser.h"
#include "busdb/parameter_can_obj.h"
#include "cards/card_model_builder.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace velmar::test {

// The bus model of the DBC file at `path` (or of the DBC text `path` when not isPath) as the
// application builds it: read by the DBC reader on channel 0 and stored. A file that does not
// read is a test failure and gives null.
inline std::unique_ptr<ParameterCanObj> parameterOfDbc(const QString& path, bool isPath = true) {
    DbcFileParser parser(QStringLiteral("channel0"));
    const DbcParseResult result =
        parser.parseFile(QStringLiteral("/nonexistent/stored.json"), path, isPath,
                         QStringLiteral("channel0"), {}, QString());
    EXPECT_FALSE(result.isError()) << result.errorText.toStdString();
    if (result.isError())
        return nullptr;
    return BusModelReader::fromStoredText(result.storedTextView(), false);
}

// The cards of that bus model; a file that does not read gives a model without cards.
inline std::shared_ptr<const CardModel> cardModelOfDbc(const QString& path, bool isPath = true) {
    const std::unique_ptr<ParameterCanObj> parameter = parameterOfDbc(path, isPath);
    if (!parameter)
        return std::make_shared<CardModel>();
    return buildCardModel(*parameter, false);
}

// The decimal value of the row of field `name`.
inline QString rowValue(const QStringList& rows, const QString& name) {
    for (const QString& row : rows)
        if (row.section(QLatin1Char(':'), 0, 0).trimmed() == name)
            return row.section(QLatin1Char(':'), 1).trimmed();
    return QStringLiteral("<no row>");
}

} // namespace velmar::test
