#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

namespace store {

// A date typed or shown as text: the locale's short date format, or ISO 8601, with a year of 1 to 9999; an
// unreadable text gives a null date.
QDate parseDateText(const QString& text);

// A date in the locale's short date format.
QString dateText(const QDate& date);

// A date written in `locale`'s short date format. A two-digit year is one of 2000 to 2099: the year the short
// format shows of today's dates (Qt alone reads it as 19yy).
QDate parseShortDate(const QString& text, const QLocale& locale = QLocale());

} // namespace store
