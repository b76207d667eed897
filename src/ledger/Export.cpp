/*
 * Turns ledger tables and report results into semicolon-separated CSV files. Table exports stream
 * the rows of one SELECT built from a fixed column list per table, formatting money columns with
 * appendAmount and everything else with appendField. Report exports first build every row as text
 * and hand the rows to exportTexts. Each file starts with the byte-order mark and a header line,
 * goes through store::FileWriter, and is committed only after its last row.
 */
#include "ledger/Export.h"

#include "ledger/Diagrams.h"
#include "ledger/Reports.h"
#include "ledger/Session.h"
#include "store/FileWriter.h"

#include <sqlite3.h>
#include <string>

namespace ledger {

namespace {

const QByteArray kByteOrderMark = "\xEF\xBB\xBF";

// True when the field holds any of the four characters that would split or end a field; anything
// else, spaces included, is written bare.
bool needsQuotes(QByteArrayView field) {
    for (const char c : field)
        if (c == ';' || c == '"' || c == '\n' || c == '\r')
            return true;
    return false;
}

void appendField(std::string& out, QByteArrayView field) {
    if (!needsQuotes(field)) {
        out.append(field.data(), static_cast<size_t>(field.size()));
        return;
    }
    // Quoted form: the field is enclosed in quotes and each quote inside it is doubled, so a"b is
    // written as "a""b".
    out.push_back('"');
    for (const char c : field) {
        if (c == '"')
            out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
}

// An amount of units as CSV bytes, without any allocation beyond `out`.
void appendAmount(std::string& out, store::Amount units) {
    const bool negative = units < 0;
    // Negating in unsigned arithmetic also covers the most negative 64-bit value, whose magnitude
    // does not fit in a signed number.
    const unsigned long long magnitude =
        negative ? 0ULL - static_cast<unsigned long long>(units) : static_cast<unsigned long long>(units);
    if (negative)
        out.push_back('-');
    // The whole part, written backwards into a buffer wide enough for any 64-bit number.
    char whole[20];
    // The do-while writes at least one digit, so an amount below one whole unit still gets "0"
    // before the comma.
    int at = 20;
    unsigned long long rest = magnitude / store::kUnitsPerWhole;
    do {
        whole[--at] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest > 0);
    out.append(whole + at, static_cast<size_t>(20 - at));
    // The fraction is spelled out as exactly four digits with leading zeros, filled from the last
    // digit backwards; only the four lowest digits of the remainder are kept.
    auto fraction = static_cast<unsigned>(magnitude % store::kUnitsPerWhole);
    char digits[4];
    for (int i = 3; i >= 0; --i) {
        digits[i] = static_cast<char>('0' + fraction % 10);
        fraction /= 10;
    }
    // Zeros after the second decimal are dropped: digits 5,0,0,0 give ",50", 1,2,3,0 give ",123",
    // 1,2,3,4 give all four; two decimals are always written.
    const int shown = digits[3] != '0' ? 4 : (digits[2] != '0' ? 3 : 2);
    out.push_back(',');
    out.append(digits, static_cast<size_t>(shown));
}

struct Column {
    const char* header;
    const char* sql;
    bool money = false;
};

// `from` is pasted as is after FROM, and `columns` fixes both the header line and the order of the
// selected fields.
struct TableExport {
    const char* from; // the table and its order
    std::vector<Column> columns;
};

// The designs are built on the first call and returned by reference; in each one, headers and SQL
// expressions pair up one to one.
const TableExport& exportOf(ExportTable table) {
    static const TableExport accounts{"Konto2 ORDER BY Konto",
                                      {{"Id", "Konto"},
                                       {"Nummer", "Knummer"},
                                       {"Typ", "Ktyp"},
                                       {"Namn", "Knamn"},
                                       {"Summa", "Ksumma", true},
                                       {"Debit/Kredit", "Kdebit"}}};
    static const TableExport income{"Inkomst ORDER BY Id",
                                    {{"Id", "Id"},
                                     {"Datum", "InDatum"},
                                     {"Konto", "InKonto"},
                                     {"År", "InYear"},
                                     {"Månad", "InMonth"},
                                     {"Summa", "InSumma", true},
                                     {"Kontoplan", "InTyp"}}};
    static const TableExport expenses{"Utgift ORDER BY Id",
                                      {{"Id", "Id"},
                                       {"Datum", "UtDatum"},
                                       {"Konto", "UtKonto"},
                                       {"År", "UtYear"},
                                       {"Månad", "UtMonth"},
                                       {"Summa", "UtSumma", true},
                                       {"Kontoplan", "UtPKonto"}}};
    static const TableExport chart{
        "Kontoplan ORDER BY KPnummer, rowid",
        {{"Kontonamn", "KPnamn"}, {"Kontonummer", "KPnummer"}, {"Kontotyp", "KPtyp"}, {"Budget", "KPBudget"}}};
    static const TableExport recurring{"Period ORDER BY Id",
                                       {{"Namn", "PeriodNamn"},
                                        {"Kontoplan", "PeriodKP"},
                                        {"Summa", "PeriodSumma", true},
                                        {"Dag", "PeriodDag"},
                                        {"Intervall", "PeriodIntervall"},
                                        {"Utkonto", "PeriodKonto"},
                                        {"Kommande", "PeriodNext"}}};
    switch (table) {
    case ExportTable::Accounts:
        return accounts;
    case ExportTable::Income:
        return income;
    case ExportTable::Expenses:
        return expenses;
    case ExportTable::Chart:
        return chart;
    case ExportTable::Recurring:
        return recurring;
    }
    // Reached only for a value outside the listed enumerators, which then exports the accounts.
    return accounts;
}

} // namespace

namespace csv {

QByteArray line(const QStringList& fields) {
    std::string out;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out.push_back(';');
        // Each field is encoded as UTF-8 before the quoting test, so the test sees the same bytes
        // that are written.
        appendField(out, fields[i].toUtf8());
    }
    out.append("\r\n");
    return QByteArray(out.data(), static_cast<qsizetype>(out.size()));
}

QByteArray amount(std::optional<store::Amount> units) {
    std::string out;
    if (units)
        appendAmount(out, *units);
    return QByteArray(out.data(), static_cast<qsizetype>(out.size()));
}

} // namespace csv

// For the accounts this runs "SELECT Konto, Knummer, Ktyp, Knamn, Ksumma, Kdebit FROM Konto2 ORDER
// BY Konto" and writes each row as it is stepped, so only one line is held at a time.
qint64 exportTable(Session& session, ExportTable table, const QString& path) {
    const TableExport& design = exportOf(table);
    QStringList headers;
    QStringList fields;
    for (const Column& column : design.columns) {
        headers << QString::fromUtf8(column.header);
        fields << QString::fromLatin1(column.sql);
    }
    store::FileWriter file(path);
    file.write(kByteOrderMark + csv::line(headers));
    qint64 rows = 0;
    // One read transaction: the rows of one moment, however long the writing takes.
    store::Transaction snapshot(session.database, store::Transaction::Kind::Read);
    store::Statement query(
        session.database,
        QStringLiteral("SELECT %1 FROM %2").arg(fields.join(QLatin1String(", ")), QLatin1String(design.from)));
    std::string line;
    const auto count = static_cast<int>(design.columns.size());
    while (query.step()) {
        line.clear();
        for (int i = 0; i < count; ++i) {
            if (i > 0)
                line.push_back(';');
            const int type = query.columnType(i);
            // A NULL leaves the field empty, marked only by its separator, so a NULL in the middle
            // of three columns gives "a;;c".
            if (type == SQLITE_NULL)
                continue;
            // Only integers in a money column are formatted as amounts; text or real values stored
            // there are written as their text, quoted where needed.
            if (design.columns[static_cast<size_t>(i)].money && type == SQLITE_INTEGER)
                appendAmount(line, query.intValue(i));
            else
                appendField(line, query.utf8View(i));
        }
        line.append("\r\n");
        file.write(QByteArrayView(line.data(), static_cast<qsizetype>(line.size())));
        ++rows;
    }
    // If a step or a write throws, neither commit runs; file.commit() comes last, so the file is
    // committed only after every row has been written.
    snapshot.commit();
    file.commit();
    return rows;
}

// The byte-order mark goes only before the header, and every line passes through csv::line, so
// quoting follows the same rule as the table exports.
void exportTexts(const QString& path, const QStringList& header, const std::vector<QStringList>& rows) {
    store::FileWriter file(path);
    file.write(kByteOrderMark + csv::line(header));
    for (const QStringList& row : rows)
        file.write(csv::line(row));
    file.commit();
}

namespace {

const char* const kMonths[] = {"Januari", "Februari", "Mars",      "April",   "Maj",      "Juni",
                               "Juli",    "Augusti",  "September", "Oktober", "November", "December"};

// A sum of whole units as an amount of the file ("1234,00"), whatever its size.
QString wholeAmount(qint64 whole) {
    // The sums here are already whole units, so the decimals are always two zeros: 1234 gives
    // "1234,00" and -7 gives "-7,00".
    return QString::number(whole) + QStringLiteral(",00");
}

} // namespace

void exportYearReport(Session& session, int year, const QString& path) {
    const YearReport report = yearSums(session, year);
    std::vector<QStringList> rows;
    for (int month = 1; month <= 12; ++month) {
        const auto at = static_cast<size_t>(month);
        // MonthSums is indexed 1..12 with slot 0 unused, so the month indexes the sums directly
        // while kMonths needs month - 1.
        rows.push_back({QString::fromUtf8(kMonths[month - 1]), wholeAmount(report.income[at]),
                        wholeAmount(report.expense[at]), wholeAmount(report.result(month))});
    }
    exportTexts(
        path,
        {QStringLiteral("Månad"), QStringLiteral("Inkomster"), QStringLiteral("Utgifter"), QStringLiteral("Resultat")},
        rows);
}

void exportBudgetView(Session& session, int year, const QString& number, const QString& path) {
    const CategoryYear view = categoryYear(session, year, number);
    std::vector<QStringList> rows;
    for (int month = 1; month <= 12; ++month) {
        // The same monthly budget stands beside every month, and the result is actual less budget:
        // 900 spent against a budget of 1000 shows "-100,00".
        const qint64 actual = view.actual[static_cast<size_t>(month)];
        rows.push_back({QString::fromUtf8(kMonths[month - 1]), wholeAmount(actual), wholeAmount(view.budget),
                        wholeAmount(actual - view.budget)});
    }
    exportTexts(path,
                {QStringLiteral("*") + number, QStringLiteral("Utgift"), QStringLiteral("Budgeterat"),
                 QStringLiteral("Resultat")},
                rows);
}

void exportMonthDetail(Session& session, EntryKind kind, int year, int month, const QString& path) {
    const MonthDetail detail = monthDetail(session, kind, year, month);
    std::vector<QStringList> rows;
    for (const DetailRow& row : detail.rows) {
        // Detail amounts arrive as plain decimal text; text that parses is rewritten with the
        // file's decimal comma, and text that does not is written unchanged.
        const store::ParsedAmount amount = store::parseAmount(row.amount);
        rows.push_back(
            {row.date, row.account,
             amount.status == store::ParseStatus::Ok ? QString::fromUtf8(csv::amount(amount.amount)) : row.amount,
             row.category, row.name});
    }
    // A closing row with only the second and third fields filled; the total is the sum of the
    // rows' whole-unit reads, not of the amounts shown above it.
    rows.push_back({QString(), QStringLiteral("Totalt"), wholeAmount(detail.total), QString(), QString()});
    exportTexts(path,
                {QStringLiteral("Datum"), QStringLiteral("Konto"), QStringLiteral("Summa"), QStringLiteral("Kontoplan"),
                 QStringLiteral("KontoNamn")},
                rows);
}

} // namespace ledger
