/*
 * Turns amount and date text from bank statements into checked values. parseBankAmount strips a
 * currency suffix and a sign, collects digits and the two separator kinds while skipping spaces,
 * picks the decimal sign, checks the grouping and hands a plain C-locale number to
 * store::parseAmount. parseBankDate cuts off a time, then reads the date in the given form or in
 * fixed year-first forms.
 */
#include "ledger/import/BankValues.h"

#include <QLocale>

namespace ledger::import {

namespace {

bool isSpace(QChar c) {
    // The apostrophe counts as a space, so it is dropped like one and never checked for groups of
    // three.
    return c.isSpace() || c == u'\u00A0' || c == u'\u202F' || c == u'\u2009' || c == u'\'';
}

} // namespace

store::ParsedAmount parseBankAmount(QStringView text, DecimalSign decimal) {
    QStringView rest = text.trimmed();
    if (rest.isEmpty())
        return {store::ParseStatus::Empty, 0};
    // Only one suffix is removed: "100 kr SEK" keeps "kr" and is then Invalid.
    for (const QStringView suffix : {QStringView(u"SEK"), QStringView(u"kr"), QStringView(u":-")}) {
        if (rest.endsWith(suffix, Qt::CaseInsensitive)) {
            rest = rest.chopped(suffix.size()).trimmed();
            break;
        }
    }
    bool negative = false;
    if (!rest.isEmpty() && (rest.front() == u'-' || rest.front() == u'\u2212' || rest.front() == u'+')) {
        negative = rest.front() != u'+';
        rest = rest.mid(1);
    } else if (!rest.isEmpty() && rest.back() == u'-') {
        negative = true;
        rest.chop(1);
    }
    QString digits;
    int commas = 0;
    int points = 0;
    qsizetype lastComma = -1;
    qsizetype lastPoint = -1;
    // lastComma and lastPoint are positions in `digits`, which holds no spaces, so they can be
    // compared when choosing the decimal sign.
    for (const QChar c : rest) {
        if (c.isDigit() && c.unicode() < 0x80) {
            digits += c;
        } else if (c == u',') {
            ++commas;
            lastComma = digits.size();
            digits += c;
        } else if (c == u'.') {
            ++points;
            lastPoint = digits.size();
            digits += c;
        } else if (!isSpace(c)) {
            return {store::ParseStatus::Invalid, 0};
        }
    }
    QChar sign = u',';
    switch (decimal) {
    case DecimalSign::Comma:
        sign = u',';
        break;
    case DecimalSign::Point:
        sign = u'.';
        break;
    // "1.234,50" gives a comma after the point, so ','; "12.5" gives '.'; "1,234" or "1.234.567"
    // give ',', so they read as 1.234 and 1234567.
    case DecimalSign::Either:
        if (commas > 0 && points > 0)
            sign = lastComma > lastPoint ? u',' : u'.';
        else if (points == 1)
            sign = u'.';
        else
            sign = u',';
        break;
    }
    if ((sign == u',' ? commas : points) > 1)
        return {store::ParseStatus::Invalid, 0};
    // Grouping marks stand between groups of three digits: "1.2.5" is no amount.
    const QChar grouping = sign == u',' ? u'.' : u',';
    // Only the part before the decimal sign is split, and only when a grouping mark is in it:
    // "1.2.5" gives groups "1", "2", "5" and is Invalid.
    const QStringList groups = digits.section(sign, 0, 0).split(grouping);
    if (groups.size() > 1) {
        for (qsizetype i = 0; i < groups.size(); ++i) {
            const qsizetype length = groups[i].size();
            if (i == 0 ? (length < 1 || length > 3) : length != 3)
                return {store::ParseStatus::Invalid, 0};
        }
    }
    QString plain;
    for (const QChar c : digits) {
        if (c == sign)
            plain += u'.';
        else if (c.isDigit())
            plain += c;
    }
    // A decimal sign with no digit before or after it ("5," or ",5") is Invalid.
    if (plain.isEmpty() || plain == u"." || plain.endsWith(u'.') || plain.startsWith(u'.'))
        return {store::ParseStatus::Invalid, 0};
    store::ParsedAmount parsed = store::parseAmount(plain, QLocale::c());
    if (parsed.status != store::ParseStatus::Ok)
        return parsed.status == store::ParseStatus::TooLarge ? parsed
                                                             : store::ParsedAmount{store::ParseStatus::Invalid, 0};
    // The size is checked before the sign is applied, so both signs get the same limit.
    if (parsed.amount > store::kLargestAmount)
        return {store::ParseStatus::TooLarge, 0};
    if (negative)
        parsed.amount = -parsed.amount;
    return parsed;
}

QDate parseBankDate(QStringView text, const QString& form) {
    QStringView day = text.trimmed();
    // A time after the date: "2024-01-31 00:00", "2024-01-31T10:00:00".
    if (!form.contains(u' ')) {
        // Starts at 1 so that a leading 'T' or space is never cut, which would leave an empty day.
        for (qsizetype i = 1; i < day.size(); ++i) {
            if (day[i] == u' ' || day[i] == u'T') {
                day = day.left(i);
                break;
            }
        }
    }
    if (day.isEmpty())
        return {};
    if (!form.isEmpty()) {
        QDate date = QDate::fromString(day.toString(), form);
        // Qt reads "yy" as 1900 to 1999, so "24" gives 1924 and moves to 2024 while "85" stays
        // 1985.
        if (date.isValid() && !form.contains(QLatin1String("yyyy")) && form.contains(QLatin1String("yy")))
            date = date.addYears(date.year() < 1970 ? 100 : 0);
        return date.isValid() && date.year() >= 1 ? date : QDate();
    }
    // The forms are tried in order and the first valid date wins.
    for (const char* candidate : {"yyyy-M-d", "yyyy/M/d", "yyyy.M.d", "yyyyMMdd"}) {
        const QDate date = QDate::fromString(day.toString(), QString::fromLatin1(candidate));
        if (date.isValid())
            return date;
    }
    return {};
}

} // namespace ledger::import
