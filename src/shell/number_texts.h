#pragma once

#include <QString>

// Numbers as every text of the program writes them, whatever the user's locale: the digits
// grouped by thousands with "," and "." before the decimals ("2,170,660", "1,024.0"), as the trace
// grid's number column writes its figures. A count of 1,000 things and more reads the same in a
// notice, a summary, a card and the log.
namespace velmar::number_texts {

// A count of things: "1,170,900", "999", "-3".
QString count(qint64 value);
// A value with exactly `decimals` digits after the point: "1,024.0", "15.62".
QString decimal(double value, int decimals);

} // namespace velmar::number_texts
