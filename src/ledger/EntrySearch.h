#pragma once

#include "ledger/Entries.h"
#include "ledger/EntryFilter.h"

#include <QVariant>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace store {
class Statement;
class Table;
} // namespace store

namespace ledger {

class Session;

// The income or expense rows a filter lets through, in table order, read from SQL over the tables' indexes as
// they are asked for: the count and the sum, a page of rows at a time, the position of one row. A million rows
// are never read into memory. What was read is kept until forget(), which the owner calls whenever the table's
// rows change.
class EntrySearch final {
public:
    EntrySearch(Session& session, EntryKind kind, EntryFilter filter);
    ~EntrySearch();
    EntrySearch(const EntrySearch&) = delete;
    EntrySearch& operator=(const EntrySearch&) = delete;

    EntryKind kind() const { return m_kind; }
    const EntryFilter& filter() const { return m_filter; }
    store::Table& table() const { return m_table; }

    struct Totals {
        qint64 count = 0;
        // The sum of the amounts; empty when it does not fit in an amount.
        std::optional<Amount> sum;
    };
    const Totals& totals();
    // The count alone: read without the sum, which costs as much again on a wide filter.
    qint64 count();

    // The key of the row at `position` (from 0), 0 when there is none.
    qint64 rowIdAt(qint64 position);
    // Where the row with `rowid` stands among the rows found, -1 when the filter does not let it through.
    qint64 positionOf(qint64 rowid);
    // A stored value of the row at `position`, by the table's field index; invalid when there is none.
    QVariant cellAt(qint64 position, int field);

    // The table's rows changed: everything, the lists of names and years the SQL was made from included, is read
    // again when next asked for.
    void forget();

private:
    struct Row {
        qint64 rowid = 0;
        std::vector<QVariant> values;
    };
    enum class Query { Totals, Count, Matches, CountBefore, CountAfter, After, Before, Ascending, Descending };

    void build();
    QString textCondition(const std::function<QString(QVariant)>& bind) const;
    QString dateCondition(const std::function<QString(QVariant)>& bind) const;
    store::Statement& statement(Query query);
    QString sqlOf(Query query) const;
    void bindFilter(store::Statement& statement) const;
    const std::vector<Row>& page(qint64 index);
    std::vector<Row> readRows(store::Statement& statement, qint64 limit, bool reversed);
    bool isDense();
    // Reads the days of date texts written since the last search, when the filter asks for dates.
    void readDates();

    Session& m_session;
    EntryKind m_kind;
    EntryFilter m_filter;
    store::Table& m_table;
    // The SQL of the filter and the values bound to it, ?1 onwards.
    QString m_where;
    std::vector<QVariant> m_values;
    std::optional<Totals> m_totals;
    std::optional<qint64> m_count;
    std::optional<bool> m_dense;
    bool m_datesRead = false;
    // False after forget(): the SQL is made again before the next query.
    bool m_built = false;
    std::optional<std::pair<qint64, qint64>> m_lastPosition; // rowid, position
    std::map<qint64, std::vector<Row>> m_pages;
    std::map<Query, std::unique_ptr<store::Statement>> m_statements;
};

// The first and the last budget year the income or expense rows are booked to; {0, 0} without rows.
std::pair<int, int> entryYears(Session& session, EntryKind kind);

} // namespace ledger
