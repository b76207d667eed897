#pragma once

#include "store/Database.h"
#include "store/FieldCodec.h"
#include "store/Row.h"
#include "store/RowPositions.h"

#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace store {

// The statements one table runs, written from its name, its fields and its order, prepared once and kept open.
// Values are always bound. Rows are ordered by the order column (then by rowid), or by rowid without one.
class TableQueries final {
public:
    TableQueries(Database& db, QString name, QString orderColumn, const FieldCodec& fields);
    // Finalizes the kept statements (before the fields change or the database closes).
    void clear() { m_kept.clear(); }

    // Each field's name and declared type, in the table's order.
    std::vector<std::pair<QString, QString>> declaredFields();
    // The row count, from RowCounts when the database keeps it (one row read), else counted.
    std::int64_t count(bool kept);
    // PRAGMA data_version: changes another connection has committed.
    std::int64_t dataVersion();

    std::optional<Row> first();
    std::optional<Row> last();
    std::optional<Row> after(const Row& row);
    std::optional<Row> before(const Row& row);
    std::optional<Row> byRowid(std::int64_t rowid);
    // The first row in table order whose `field` equals `value`.
    std::optional<Row> firstWhere(int field, const QVariant& value);

    // The lowest and highest rowid; none for no rows.
    std::optional<RowPositions::KeyRange> keyBounds();
    // The ranges of deleted keys recorded in MissingKeys that meet `keys`.
    std::vector<RowPositions::KeyRange> missingKeys(RowPositions::KeyRange keys);
    std::vector<std::int64_t> keysInOrder(std::int64_t expected);
    std::vector<std::pair<std::int64_t, QVariant>> columnInOrder(int field);
    // A page of rows: by rowid from..to (a table ordered by rowid), or `count` rows from position `offset`.
    std::vector<Row> rowsBetween(std::int64_t fromRowid, std::int64_t toRowid);
    std::vector<Row> rowsFrom(std::int64_t offset, std::int64_t count);

    // The table's own writes of every field but the key, noted to the database as such (see noteTableWrite).
    std::int64_t insert(const std::vector<QVariant>& values);
    // False when no row has the key (any more).
    bool update(std::int64_t rowid, const std::vector<QVariant>& values);
    void remove(std::int64_t rowid);

private:
    enum class Query {
        Count,
        KeptCount,
        DataVersion,
        First,
        Last,
        Next,
        Previous,
        ByRowid,
        Where,
        Bounds,
        MissingKeys,
        PageByRowid,
        PageByOffset,
        Insert,
        Update,
        Delete
    };
    // The kept statement of `query` (`variant` tells apart those that differ by field), written by `makeSql`
    // the first time.
    template <typename MakeSql> Statement& kept(Query query, MakeSql&& makeSql, int variant = 0) {
        std::unique_ptr<Statement>& slot = m_kept[{query, variant}];
        if (!slot)
            slot = std::make_unique<Statement>(m_db, makeSql());
        slot->reset();
        return *slot;
    }
    QString table() const;
    QString columns() const;
    QString orderBy(bool descending = false) const;
    QString orderKey() const;
    Row read(const Statement& statement) const;
    std::optional<Row> firstOf(Statement& statement) const;
    std::vector<Row> allOf(Statement& statement) const;
    void bindOrderKey(Statement& statement, const Row& row) const;
    void bindWritten(Statement& statement, const std::vector<QVariant>& values) const;
    void write(Statement& statement);

    Database& m_db;
    QString m_name;
    QString m_orderColumn;
    const FieldCodec& m_fields;
    std::map<std::pair<Query, int>, std::unique_ptr<Statement>> m_kept;
};

} // namespace store
