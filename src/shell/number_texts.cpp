#include "shell/number_texts.h"

#include <QLocale>

namespace velmar::number_texts {

namespace {

// A copy of one locale: a locale made anew for every number would look its data up each time.
QLocale english() {
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

} // namespace

QString count(qint64 value) {
    return english().toString(value);
}

QString decimal(double value, int decimals) {
    return english().toString(value, 'f', decimals);
}

} // namespace velmar::number_texts
