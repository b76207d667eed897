#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

namespace store {

// The one form of every date text the program writes and reads back: the locale's short date format with the
// year widened to four digits ("M/d/yyyy" in en_US, "dd.MM.yyyy" in de_DE, "yyyy-MM-dd" in sv_SE). A two-digit
// year would be read back in the wrong century.
QString dateFormat(const QLocale& locale = QLocale());

// A date in that form.
QString dateText(const QDate& date, const QLocale& locale = QLocale());

// Reads a date typed or shown as text, in the form above or in ISO 8601 (yyyy-MM-dd): a day or month of one or
// two digits, a year of four digits, or a short year (one or two digits, or four below 100) read into the
// century nearest `today`. Anything else gives a null date. Every date the program writes reads back the same.
QDate parseDateText(const QString& text, const QDate& today = QDate::currentDate(), const QLocale& locale = QLocale());

} // namespace store
