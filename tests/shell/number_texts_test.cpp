#include "shell/number_texts.h"

#include "support/qt_print.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace velmar {
namespace {

// Every text writes its numbers one way, with "," between the thousands and "." before the
// decimals, whatever locale the user's system gives the program.
TEST(NumberTexts, ThousandsAreGroupedWithCommasInEveryLocale) {
    const QLocale before;
    for (const QLocale& locale : {QLocale(QLocale::German, QLocale::Germany),
                                  QLocale(QLocale::French, QLocale::France), QLocale::c()}) {
        SCOPED_TRACE(locale.name().toStdString());
        QLocale::setDefault(locale);
        EXPECT_EQ(number_texts::count(2'170'660), QStringLiteral("2,170,660"));
        EXPECT_EQ(number_texts::count(24'972), QStringLiteral("24,972"));
        EXPECT_EQ(number_texts::count(999), QStringLiteral("999"));
        EXPECT_EQ(number_texts::count(0), QStringLiteral("0"));
        EXPECT_EQ(number_texts::count(-1'235), QStringLiteral("-1,235"));
        EXPECT_EQ(number_texts::decimal(1024, 1), QStringLiteral("1,024.0"));
        EXPECT_EQ(number_texts::decimal(15.624, 2), QStringLiteral("15.62"));
    }
    QLocale::setDefault(before);
}

} // namespace
} // namespace velmar
