/*
 * Reads and writes dates as text in the current locale's short date format. Reading also accepts
 * ISO 8601 and keeps only years from 1 to 9999.
 */
#include "store/DateText.h"

#include <QLocale>

namespace store {

QDate parseDateText(const QString& text) {
    const QString trimmed = text.trimmed();
    // An empty text, or one longer than 64 characters, is refused before any parsing.
    if (trimmed.isEmpty() || trimmed.size() > 64)
        return {};
    const QLocale locale;
    QDate date = parseShortDate(trimmed, locale);
    if (!date.isValid())
        date = QDate::fromString(trimmed, Qt::ISODate);
    // Only the four-digit years a date box shows.
    return date.isValid() && date.year() >= 1 && date.year() <= 9999 ? date : QDate();
}

QString dateText(const QDate& date) {
    return QLocale().toString(date, QLocale::ShortFormat);
}

QDate parseShortDate(const QString& text, const QLocale& locale) {
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    const QDate date = locale.toDate(text, format);
    // Qt reads a two-digit year as 19yy, so adding 100 years turns "05" into 2005.
    return date.isValid() && format.count(QLatin1Char('y')) == 2 ? date.addYears(100) : date;
}

} // namespace store
