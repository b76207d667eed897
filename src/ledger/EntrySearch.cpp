#include "ledger/EntrySearch.h"

#include "ledger/Session.h"
#include "store/SearchTables.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>
#include <algorithm>

namespace ledger {

namespace {

constexpr qint64 kPageSize = 128;
constexpr size_t kMaxPages = 64;
// A filter that lets through at least one row in this many reads its rows by walking the table in key order
// (a page is found after a few thousand rows at most); a narrower one through the indexes, sorting what they find.
constexpr qint64 kDenseShare = 64;
// The widest span of years a month without a year is looked up in year by year.
constexpr int kMaxYearSpan = 400;

struct Columns {
    QString table;
    QString date;
    QString account;
    QString year;
    QString month;
    QString amount;
    QString category;
};

const Columns& columnsOf(EntryKind kind) {
    static const Columns income{QStringLiteral("Inkomst"), QStringLiteral("InDatum"), QStringLiteral("InKonto"),
                                QStringLiteral("InYear"),  QStringLiteral("InMonth"), QStringLiteral("InSumma"),
                                QStringLiteral("InTyp")};
    static const Columns expense{QStringLiteral("Utgift"),  QStringLiteral("UtDatum"), QStringLiteral("UtKonto"),
                                 QStringLiteral("UtYear"),  QStringLiteral("UtMonth"), QStringLiteral("UtSumma"),
                                 QStringLiteral("UtPKonto")};
    return kind == EntryKind::Income ? income : expense;
}

QString quoted(QString identifier) {
    return QLatin1Char('"') + identifier.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

bool hasDates(const EntryFilter& filter) {
    return filter.dateFrom.isValid() || filter.dateTo.isValid();
}

} // namespace

EntrySearch::EntrySearch(Session& session, EntryKind kind, EntryFilter filter)
    : m_session(session), m_kind(kind), m_filter(std::move(filter)),
      m_table(kind == EntryKind::Income ? session.inkomst : session.utgift) {
    build();
}

// The text is looked for in the small tables first; the rows are then found by the one index each list of
// categories, accounts or rows needs. (Subqueries joined by OR make SQLite collect and sort the key of every
// row found, several times slower on a wide search.)
QString EntrySearch::textCondition(const std::function<QString(QVariant)>& bind) const {
    const Columns& c = columnsOf(m_kind);
    const QString pattern = containsPattern(m_filter.text.trimmed());
    const auto column = [&](const QString& sql, bool withTable) {
        QJsonArray values;
        store::Statement query(m_session.database, sql);
        query.bindText(1, pattern);
        if (withTable)
            query.bindText(2, c.table);
        while (query.step()) {
            if (query.isNull(0))
                continue;
            values.append(withTable ? QJsonValue(static_cast<qint64>(query.intValue(0)))
                                    : QJsonValue(query.textValue(0)));
        }
        return values;
    };
    QStringList alternatives;
    const auto among = [&](const QString& field, const QJsonArray& values) {
        if (!values.isEmpty())
            alternatives << QStringLiteral("%1 IN (SELECT value FROM json_each(%2))")
                                .arg(field,
                                     bind(QString::fromUtf8(QJsonDocument(values).toJson(QJsonDocument::Compact))));
    };
    among(c.category,
          column(QStringLiteral("SELECT KPnummer FROM Kontoplan WHERE KPnummer GLOB ?1 OR KPnamn GLOB ?1"), false));
    among(c.account, column(QStringLiteral("SELECT CAST(Konto AS TEXT) FROM Konto2 WHERE Knamn GLOB ?1"), false));
    // The bank's texts, once imports keep them.
    if (m_session.database.tableExists(QStringLiteral("ImportedText")))
        among(QStringLiteral("rowid"),
              column(QStringLiteral("SELECT EntryId FROM ImportedText WHERE BankText GLOB ?1 AND EntryTable = ?2"),
                     true));
    return alternatives.isEmpty() ? QStringLiteral("0")
                                  : QLatin1Char('(') + alternatives.join(QLatin1String(" OR ")) + QLatin1Char(')');
}

// The days are ISO text; '' (no day) sorts before every day. A text that is its own day in ISO form lies in the
// range exactly when its day does, so those are found as one range of the date index. A text of another form is
// looked up by its day; one of them that sorts inside the range without naming a day in it is left out. (Looking
// every text up by its day walks the index once per day in the range.)
QString EntrySearch::dateCondition(const std::function<QString(QVariant)>& bind) const {
    const Columns& c = columnsOf(m_kind);
    const QString from =
        m_filter.dateFrom.isValid() ? m_filter.dateFrom.toString(Qt::ISODate) : QStringLiteral("0001-01-01");
    const QString to = m_filter.dateTo.isValid() ? m_filter.dateTo.toString(Qt::ISODate) : QStringLiteral("9999-12-31");
    store::Statement others(m_session.database,
                            QStringLiteral("SELECT EXISTS (SELECT 1 FROM DateTexts WHERE Day BETWEEN ?1 AND ?2 AND "
                                           "Day IS NOT Text), EXISTS (SELECT 1 FROM DateTexts WHERE Text BETWEEN ?1 "
                                           "AND ?2 AND Day IS NOT Text)"));
    others.bindText(1, from);
    others.bindText(2, to);
    others.step();
    const bool othersInRange = others.intValue(0) != 0;
    const bool othersAmongTexts = others.intValue(1) != 0;
    const QString first = bind(from);
    const QString last = bind(to);
    if (othersInRange)
        return QStringLiteral("%1 IN (SELECT Text FROM DateTexts WHERE Day BETWEEN %2 AND %3)")
            .arg(c.date, first, last);
    QString range = QStringLiteral("%1 BETWEEN %2 AND %3").arg(c.date, first, last);
    if (othersAmongTexts)
        range += QStringLiteral(" AND %1 NOT IN (SELECT Text FROM DateTexts WHERE Text BETWEEN %2 AND %3 AND Day IS "
                                "NOT Text)")
                     .arg(c.date, first, last);
    return range;
}

// The SQL of the filter and its values, read again after every change to the rows: the lists of names and years
// it was made from may have changed too.
void EntrySearch::build() {
    readDates(); // the date condition is made from the days the texts name
    m_built = true;
    m_values.clear();
    const Columns& c = columnsOf(m_kind);
    Session& session = m_session;
    QStringList parts;
    const auto bind = [this](QVariant value) {
        m_values.push_back(std::move(value));
        return QStringLiteral("?%1").arg(m_values.size());
    };
    if (!m_filter.text.trimmed().isEmpty())
        parts << textCondition(bind);
    if (m_filter.amountFrom)
        parts << QStringLiteral("%1 >= %2").arg(c.amount, bind(QVariant::fromValue<qlonglong>(*m_filter.amountFrom)));
    if (m_filter.amountTo)
        parts << QStringLiteral("%1 <= %2").arg(c.amount, bind(QVariant::fromValue<qlonglong>(*m_filter.amountTo)));
    if (hasDates(m_filter))
        parts << dateCondition(bind);
    if (m_filter.year != 0)
        parts << QStringLiteral("%1 = %2").arg(c.year, bind(m_filter.year));
    if (m_filter.month != 0) {
        if (m_filter.year == 0) {
            // Every year the table holds, one after the other, so the month is found through the index.
            store::Statement bounds(session.database, QStringLiteral("SELECT (SELECT MIN(%1) FROM %2), "
                                                                     "(SELECT MAX(%1) FROM %2)")
                                                          .arg(c.year, c.table));
            if (bounds.step() && !bounds.isNull(0) && bounds.intValue(1) - bounds.intValue(0) <= kMaxYearSpan) {
                QStringList years;
                for (qint64 year = bounds.intValue(0); year <= bounds.intValue(1); ++year)
                    years << QString::number(year);
                parts << QStringLiteral("%1 IN (SELECT value FROM json_each(%2))")
                             .arg(c.year, bind(QLatin1Char('[') + years.join(u',') + QLatin1Char(']')));
            }
        }
        parts << QStringLiteral("%1 = %2").arg(c.month, bind(m_filter.month));
    }
    if (!m_filter.accountKey.isEmpty())
        parts << QStringLiteral("%1 = %2").arg(c.account, bind(m_filter.accountKey));
    if (!m_filter.category.isEmpty())
        parts << QStringLiteral("%1 = %2").arg(c.category, bind(m_filter.category));
    m_where = parts.isEmpty() ? QStringLiteral("1") : parts.join(QLatin1String(" AND "));
}

EntrySearch::~EntrySearch() = default;

void EntrySearch::forget() {
    m_totals.reset();
    m_count.reset();
    m_dense.reset();
    m_lastPosition.reset();
    m_pages.clear();
    m_statements.clear();
    m_datesRead = false;
    m_built = false;
}

void EntrySearch::readDates() {
    // Inside another operation's transaction the texts it wrote are read by the next search instead.
    if (m_datesRead || !hasDates(m_filter) || m_session.database.transactionDepth() > 0)
        return;
    store::readNewDateTexts(m_session.database, m_session.now().date());
    m_datesRead = true;
    // A condition made before the days were read is made again.
    if (m_built) {
        m_statements.clear();
        m_built = false;
    }
}

QString EntrySearch::sqlOf(Query query) const {
    const Columns& c = columnsOf(m_kind);
    const QString table = quoted(c.table);
    const QString hinted = table + (m_dense.value_or(false) ? QStringLiteral(" NOT INDEXED") : QString());
    const QString first = QStringLiteral("?%1").arg(m_values.size() + 1);
    const QString second = QStringLiteral("?%1").arg(m_values.size() + 2);
    QStringList fields{QStringLiteral("rowid")};
    for (int i = 0; i < m_table.fieldCount(); ++i)
        fields << quoted(m_table.fieldName(i));
    const QString rows = QStringLiteral("SELECT %1 FROM %2 WHERE (%3)").arg(fields.join(u','), hinted, m_where);
    switch (query) {
    case Query::Totals:
        return QStringLiteral("SELECT COUNT(*), SUM(%1) FROM %2 WHERE %3").arg(c.amount, table, m_where);
    case Query::Count:
        return QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, m_where);
    case Query::Matches:
        return QStringLiteral("SELECT 1 FROM %1 WHERE rowid = %2 AND (%3)").arg(table, first, m_where);
    case Query::CountBefore:
        return QStringLiteral("SELECT COUNT(*) FROM %1 WHERE (%2) AND rowid < %3").arg(hinted, m_where, first);
    case Query::CountAfter:
        return QStringLiteral("SELECT COUNT(*) FROM %1 WHERE (%2) AND rowid > %3").arg(hinted, m_where, first);
    case Query::After:
        return rows + QStringLiteral(" AND rowid > %1 ORDER BY rowid LIMIT %2").arg(first, second);
    case Query::Before:
        return rows + QStringLiteral(" AND rowid < %1 ORDER BY rowid DESC LIMIT %2").arg(first, second);
    case Query::Ascending:
        return rows + QStringLiteral(" ORDER BY rowid LIMIT %2 OFFSET %1").arg(first, second);
    case Query::Descending:
        return rows + QStringLiteral(" ORDER BY rowid DESC LIMIT %2 OFFSET %1").arg(first, second);
    }
    return {};
}

store::Statement& EntrySearch::statement(Query query) {
    if (!m_built)
        build();
    std::unique_ptr<store::Statement>& slot = m_statements[query];
    if (!slot)
        slot = std::make_unique<store::Statement>(m_session.database, sqlOf(query));
    slot->reset();
    for (size_t i = 0; i < m_values.size(); ++i)
        slot->bind(static_cast<int>(i) + 1, m_values[i]);
    return *slot;
}

const EntrySearch::Totals& EntrySearch::totals() {
    if (!m_built)
        build();
    if (m_totals)
        return *m_totals;
    readDates();
    Totals totals;
    try {
        store::Statement& query = statement(Query::Totals);
        query.step();
        totals.count = query.intValue(0);
        totals.sum = query.isNull(1) ? 0 : query.intValue(1);
        query.reset();
    } catch (const store::Error&) {
        // SQLite refuses a sum beyond 64 bits; the rows are counted alone. Any other failure fails again here.
        store::Statement& query = statement(Query::Count);
        query.step();
        totals.count = query.intValue(0);
        totals.sum.reset();
        query.reset();
    }
    m_totals = totals;
    return *m_totals;
}

qint64 EntrySearch::count() {
    if (m_totals)
        return m_totals->count;
    if (!m_count) {
        readDates();
        store::Statement& query = statement(Query::Count);
        query.step();
        m_count = query.intValue(0);
        query.reset();
    }
    return *m_count;
}

bool EntrySearch::isDense() {
    if (!m_dense) {
        const qint64 rows = m_table.recordCount();
        m_dense = count() * kDenseShare >= rows;
    }
    return *m_dense;
}

std::vector<EntrySearch::Row> EntrySearch::readRows(store::Statement& query, qint64 limit, bool reversed) {
    std::vector<Row> rows;
    rows.reserve(static_cast<size_t>(limit));
    while (static_cast<qint64>(rows.size()) < limit && query.step()) {
        Row row;
        row.rowid = query.intValue(0);
        row.values.reserve(static_cast<size_t>(m_table.fieldCount()));
        for (int i = 0; i < m_table.fieldCount(); ++i)
            row.values.push_back(query.value(i + 1));
        rows.push_back(std::move(row));
    }
    query.reset();
    if (reversed)
        std::reverse(rows.begin(), rows.end());
    return rows;
}

// A page is read next to a neighbour already read (from its last or first key on), else by its offset from the
// nearer end of the rows found.
const std::vector<EntrySearch::Row>& EntrySearch::page(qint64 index) {
    if (!m_built)
        build();
    const auto found = m_pages.find(index);
    if (found != m_pages.end())
        return found->second;
    readDates();
    const qint64 total = count();
    isDense();
    const qint64 begin = index * kPageSize;
    const qint64 size = std::clamp<qint64>(total - begin, 0, kPageSize);
    std::vector<Row> rows;
    if (size > 0) {
        const auto previous = m_pages.find(index - 1);
        const auto next = m_pages.find(index + 1);
        const int from = static_cast<int>(m_values.size()) + 1;
        if (previous != m_pages.end() && static_cast<qint64>(previous->second.size()) == kPageSize) {
            store::Statement& query = statement(Query::After);
            query.bindInt(from, previous->second.back().rowid);
            query.bindInt(from + 1, size);
            rows = readRows(query, size, false);
        } else if (next != m_pages.end() && !next->second.empty()) {
            store::Statement& query = statement(Query::Before);
            query.bindInt(from, next->second.front().rowid);
            query.bindInt(from + 1, size);
            rows = readRows(query, size, true);
        } else if (begin <= total - (begin + size)) {
            store::Statement& query = statement(Query::Ascending);
            query.bindInt(from, begin);
            query.bindInt(from + 1, size);
            rows = readRows(query, size, false);
        } else {
            store::Statement& query = statement(Query::Descending);
            query.bindInt(from, total - (begin + size));
            query.bindInt(from + 1, size);
            rows = readRows(query, size, true);
        }
    }
    if (m_pages.size() >= kMaxPages)
        m_pages.clear();
    return m_pages.emplace(index, std::move(rows)).first->second;
}

qint64 EntrySearch::rowIdAt(qint64 position) {
    if (position < 0 || position >= count())
        return 0;
    const std::vector<Row>& rows = page(position / kPageSize);
    const auto at = static_cast<size_t>(position % kPageSize);
    return at < rows.size() ? rows[at].rowid : 0;
}

QVariant EntrySearch::cellAt(qint64 position, int field) {
    if (position < 0 || position >= count() || field < 0 || field >= m_table.fieldCount())
        return {};
    const std::vector<Row>& rows = page(position / kPageSize);
    const auto at = static_cast<size_t>(position % kPageSize);
    return at < rows.size() ? rows[at].values[static_cast<size_t>(field)] : QVariant();
}

qint64 EntrySearch::positionOf(qint64 rowid) {
    if (!m_built)
        build();
    if (rowid <= 0)
        return -1;
    if (m_lastPosition && m_lastPosition->first == rowid)
        return m_lastPosition->second;
    std::optional<qint64> position;
    for (const auto& [index, rows] : m_pages) {
        if (rows.empty() || rowid < rows.front().rowid || rowid > rows.back().rowid)
            continue;
        const auto at = std::lower_bound(rows.begin(), rows.end(), rowid,
                                         [](const Row& row, qint64 key) { return row.rowid < key; });
        position = at != rows.end() && at->rowid == rowid ? index * kPageSize + (at - rows.begin()) : -1;
        break;
    }
    if (!position) {
        readDates();
        store::Statement& matches = statement(Query::Matches);
        matches.bindInt(static_cast<int>(m_values.size()) + 1, rowid);
        const bool found = matches.step();
        matches.reset();
        if (!found) {
            position = -1;
        } else {
            // Counted from the nearer end of the table.
            const qint64 total = count();
            isDense();
            const qint64 rows = m_table.recordCount();
            const qint64 middle = rows > 0 ? m_table.rowIdAt(rows / 2) : 0;
            store::Statement& counted = statement(rowid < middle ? Query::CountBefore : Query::CountAfter);
            counted.bindInt(static_cast<int>(m_values.size()) + 1, rowid);
            counted.step();
            const qint64 beside = counted.intValue(0);
            counted.reset();
            position = rowid < middle ? beside : total - 1 - beside;
        }
    }
    m_lastPosition = {rowid, *position};
    return *position;
}

std::pair<int, int> entryYears(Session& session, EntryKind kind) {
    const Columns& c = columnsOf(kind);
    // Each bound is one step down the (year, month) index.
    store::Statement query(
        session.database,
        QStringLiteral("SELECT (SELECT MIN(%1) FROM %2), (SELECT MAX(%1) FROM %2)").arg(c.year, c.table));
    if (!query.step() || query.isNull(0))
        return {0, 0};
    return {static_cast<int>(query.intValue(0)), static_cast<int>(query.intValue(1))};
}

} // namespace ledger
