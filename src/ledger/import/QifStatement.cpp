/*
 * Reads QIF text in two passes. The first pass goes line by line, tracking whether the current
 * section is a money account and whether an !Account block is open, and fills a Record from the D,
 * T, U, P and M fields until a "^" ends it. Only after every record is gathered is the date order
 * chosen, so all dates in the file are read the same way. The second pass turns each record into a
 * row, or into an unread entry that keeps its first line.
 */
#include "ledger/import/QifStatement.h"

#include "ledger/import/BankValues.h"

#include <QRegularExpression>

namespace ledger::import {

namespace {

// Field texts as written. line is the file line of the record's first field, kept for unread
// messages.
struct Record {
    int line = 0;
    QString date;
    QString amount;
    QString payee;
    QString memo;
};

// Month, day and year of a slashed QIF date; the year as written.
struct SlashedDate {
    int first = 0;
    int second = 0;
    int year = 0;
    bool twoDigitYear = false;
};

// "1/15'24" gives first 1, second 15 and year 24, with twoDigitYear set. "2024-01-15" does not
// match and is left to parseBankDate.
std::optional<SlashedDate> slashed(const QString& text) {
    static const QRegularExpression form(
        QStringLiteral("^\\s*(\\d{1,2})\\s*[/.-]\\s*(\\d{1,2})\\s*['/.-]\\s*(\\d{2}|\\d{4})\\s*$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QString year = match.captured(3);
    return SlashedDate{match.captured(1).toInt(), match.captured(2).toInt(), year.toInt(), year.size() == 2};
}

QDate qifDate(const QString& text, bool dayFirst) {
    if (const auto parts = slashed(text)) {
        int year = parts->year;
        // Years 00 to 69 become 2000 to 2069, and 70 to 99 become 1970 to 1999.
        if (parts->twoDigitYear)
            year += year < 70 ? 2000 : 1900;
        // A day or month out of range gives an invalid QDate here rather than falling back to
        // parseBankDate.
        return dayFirst ? QDate(year, parts->second, parts->first) : QDate(year, parts->first, parts->second);
    }
    return parseBankDate(text, {});
}

bool holdsMoney(QStringView type) {
    for (const QStringView kind : {QStringView(u"bank"), QStringView(u"cash"), QStringView(u"ccard"),
                                   QStringView(u"oth a"), QStringView(u"oth l")}) {
        if (type.trimmed().compare(kind, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

bool looksLikeQif(QStringView text) {
    // Only the first non-blank line within the first 4096 characters decides.
    for (QStringView line : text.left(4096).split(u'\n')) {
        line = line.trimmed();
        if (line.startsWith(u'\uFEFF'))
            line = line.mid(1);
        if (line.isEmpty())
            continue;
        return line.startsWith(u"!Type:", Qt::CaseInsensitive) || line.startsWith(u"!Account", Qt::CaseInsensitive) ||
               line.startsWith(u"!Option", Qt::CaseInsensitive);
    }
    return false;
}

Statement readQifStatement(QStringView text, const QString& fileName) {
    Statement statement;
    statement.fileName = fileName;
    statement.kind = FileKind::Qif;
    statement.format = QStringLiteral("QIF");
    std::vector<Record> records;
    Record current;
    bool reading = false;   // in a section of a money account
    bool inAccount = false; // in a !Account block, which describes an account and holds no transactions
    int lineNumber = 0;
    for (QStringView line : text.split(u'\n')) {
        ++lineNumber;
        line = line.trimmed();
        if (line.startsWith(u'\uFEFF'))
            line = line.mid(1);
        if (line.isEmpty())
            continue;
        if (line.startsWith(u'!')) {
            // A header line drops any record in progress. Only a !Type: line changes whether lines
            // are read, so !Option and similar lines keep the current section's setting.
            inAccount = line.startsWith(u"!Account", Qt::CaseInsensitive);
            if (line.startsWith(u"!Type:", Qt::CaseInsensitive))
                reading = holdsMoney(line.mid(6));
            current = {};
            continue;
        }
        if (inAccount) {
            if (line.startsWith(u'^'))
                inAccount = false;
            continue;
        }
        if (!reading)
            continue;
        if (current.line == 0)
            current.line = lineNumber;
        const QChar code = line.front();
        const QString value = line.mid(1).trimmed().toString();
        switch (code.unicode()) {
        case u'D':
            current.date = value;
            break;
        case u'T':
            current.amount = value;
            break;
        // U is taken only while no amount is set, and a later T overwrites it, so T wins in either
        // order.
        case u'U':
            if (current.amount.isEmpty())
                current.amount = value;
            break;
        case u'P':
            current.payee = value;
            break;
        case u'M':
            current.memo = value;
            break;
        case u'^':
            records.push_back(current);
            current = {};
            break;
        default:
            break; // numbers, categories, addresses, splits
        }
    }
    // A last record with no closing "^" is still kept when it has a date or an amount.
    if (current.line != 0 && (!current.date.isEmpty() || !current.amount.isEmpty()))
        records.push_back(current);

    // Month first as Quicken writes, unless more dates can only be day first than month first.
    int dayFirstDates = 0;
    int monthFirstDates = 0;
    for (const Record& record : records) {
        if (const auto parts = slashed(record.date)) {
            // "15/03/2024" counts for day first and "03/15/2024" counts for month first.
            // "03/04/2024" counts for neither, and a tie keeps month first.
            dayFirstDates += parts->first > 12 && parts->second <= 12 ? 1 : 0;
            monthFirstDates += parts->second > 12 && parts->first <= 12 ? 1 : 0;
        }
    }
    const bool dayFirst = dayFirstDates > monthFirstDates;
    for (const Record& record : records) {
        const QDate date = qifDate(record.date, dayFirst);
        if (!date.isValid()) {
            statement.unread.push_back(
                {record.line, record.date.isEmpty()
                                  ? QStringLiteral("posten har inget datum")
                                  : QStringLiteral("datumet \"%1\" går inte att läsa").arg(record.date)});
            continue;
        }
        const store::ParsedAmount amount = parseBankAmount(record.amount, DecimalSign::Either);
        if (amount.status != store::ParseStatus::Ok) {
            statement.unread.push_back(
                {record.line,
                 amount.status == store::ParseStatus::Empty ? QStringLiteral("posten har inget belopp")
                 : amount.status == store::ParseStatus::TooLarge
                     ? QStringLiteral("beloppet \"%1\" är större än vad programmet tar emot").arg(record.amount)
                     : QStringLiteral("beloppet \"%1\" går inte att läsa").arg(record.amount)});
            continue;
        }
        const QString bankText = (record.payee.isEmpty() ? record.memo : record.payee).simplified();
        statement.rows.push_back({record.line, date, bankText, amount.amount});
    }
    return statement;
}

} // namespace ledger::import
