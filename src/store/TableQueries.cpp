/*
 * Builds the SQL for one table from its name, its order column and the FieldCodec's fields,
 * prepares each statement through kept() the first time and runs it with bound values. Result rows
 * become Row values: the rowid first, then the fields in codec order. Rows are ordered by the
 * order column and then rowid, or by rowid alone, and after() and before() step along that order
 * by comparing (key, rowid) pairs rather than by offset. Every write passes through write(), which
 * reports it to the database with noteTableWrite. A few one-pass reads use statements prepared
 * just for that call.
 */
#include "store/TableQueries.h"

#include <QStringList>

namespace store {

namespace {

// Wraps the name in double quotes and doubles any quote inside it, so a"b becomes "a""b" and
// cannot end the identifier early.
QString quoted(const QString& identifier) {
    QString escaped = identifier;
    escaped.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

} // namespace

TableQueries::TableQueries(Database& db, QString name, QString orderColumn, const FieldCodec& fields)
    : m_db(db), m_name(std::move(name)), m_orderColumn(std::move(orderColumn)), m_fields(fields) {}

QString TableQueries::table() const {
    return quoted(m_name);
}

// rowid comes first, so read() takes column 0 as the rowid and column i + 1 as field i.
QString TableQueries::columns() const {
    QStringList names{QStringLiteral("rowid")};
    for (const FieldCodec::Field& field : m_fields.fields())
        names << quoted(field.name);
    return names.join(QLatin1String(", "));
}

// The direction goes on both keys so the rowid tie-break runs the same way: for order column Date,
// descending, this gives ORDER BY "Date" DESC, rowid DESC. The leading space lets callers append
// it straight after the table name.
QString TableQueries::orderBy(bool descending) const {
    const QString direction = descending ? QStringLiteral(" DESC") : QString();
    if (m_orderColumn.isEmpty())
        return QStringLiteral(" ORDER BY rowid") + direction;
    return QStringLiteral(" ORDER BY %1%2, rowid%2").arg(quoted(m_orderColumn), direction);
}

// The first half of the pair that after() and before() compare; with no order column it is rowid,
// so the pair then holds the rowid twice.
QString TableQueries::orderKey() const {
    return m_orderColumn.isEmpty() ? QStringLiteral("rowid") : quoted(m_orderColumn);
}

Row TableQueries::read(const Statement& statement) const {
    Row row;
    row.rowid = statement.intValue(0);
    row.values.reserve(static_cast<size_t>(m_fields.count()));
    for (int i = 0; i < m_fields.count(); ++i)
        row.values.push_back(statement.value(i + 1));
    return row;
}

// Resets the statement once its first row is read so it does not stay open on a result; a
// statement that found nothing is reset by kept() at its next use.
std::optional<Row> TableQueries::firstOf(Statement& statement) const {
    if (!statement.step())
        return std::nullopt;
    Row row = read(statement);
    statement.reset();
    return row;
}

std::vector<Row> TableQueries::allOf(Statement& statement) const {
    std::vector<Row> rows;
    while (statement.step())
        rows.push_back(read(statement));
    statement.reset();
    return rows;
}

std::vector<std::pair<QString, QString>> TableQueries::declaredFields() {
    Statement info(m_db, QStringLiteral("PRAGMA table_info(%1)").arg(table()));
    std::vector<std::pair<QString, QString>> fields;
    while (info.step())
        fields.emplace_back(info.textValue(1), info.textValue(2));
    return fields;
}

// The kept and counted forms are separate kept statements; only the RowCounts form takes the table
// name as a bound value.
std::int64_t TableQueries::count(bool keptCount) {
    Statement& query = kept(keptCount ? Query::KeptCount : Query::Count, [&] {
        return keptCount ? QStringLiteral("SELECT Rows FROM RowCounts WHERE TableName = ?1")
                         : QStringLiteral("SELECT COUNT(*) FROM %1").arg(table());
    });
    if (keptCount)
        query.bindText(1, m_name);
    query.step();
    const std::int64_t rows = query.intValue(0);
    query.reset();
    return rows;
}

// SQLite changes this number when another connection commits, so two differing readings mean the
// database may have changed underneath.
std::int64_t TableQueries::dataVersion() {
    Statement& query = kept(Query::DataVersion, [] { return QStringLiteral("PRAGMA data_version"); });
    query.step();
    const std::int64_t version = query.intValue(0);
    query.reset();
    return version;
}

std::optional<Row> TableQueries::first() {
    return firstOf(kept(Query::First, [&] {
        return QStringLiteral("SELECT %1 FROM %2%3 LIMIT 1").arg(columns(), table(), orderBy());
    }));
}

std::optional<Row> TableQueries::last() {
    return firstOf(kept(Query::Last, [&] {
        return QStringLiteral("SELECT %1 FROM %2%3 LIMIT 1").arg(columns(), table(), orderBy(true));
    }));
}

// ?1 gets the row's order value, or its rowid when there is no order column or the codec lacks it,
// and ?2 the rowid. For rowid 7 with order value 3, after() then seeks (key, rowid) > (3, 7).
void TableQueries::bindOrderKey(Statement& statement, const Row& row) const {
    const int orderField = m_orderColumn.isEmpty() ? -1 : m_fields.indexOf(m_orderColumn);
    statement.bind(1, orderField < 0 ? QVariant::fromValue<qlonglong>(row.rowid)
                                     : row.values[static_cast<size_t>(orderField)]);
    statement.bindInt(2, row.rowid);
}

std::optional<Row> TableQueries::after(const Row& row) {
    // Ordered by rowid alone: a plain comparison of the rowid (?2), read as a range of the table's own order.
    Statement& query = kept(Query::Next, [&] {
        return m_orderColumn.isEmpty()
                   ? QStringLiteral("SELECT %1 FROM %2 WHERE rowid > ?2%3 LIMIT 1").arg(columns(), table(), orderBy())
                   : QStringLiteral("SELECT %1 FROM %2 WHERE (%3, rowid) > (?1, ?2)%4 LIMIT 1")
                         .arg(columns(), table(), orderKey(), orderBy());
    });
    bindOrderKey(query, row);
    return firstOf(query);
}

// Descending order with LIMIT 1 gives the nearest row before `row`; with no order column the
// comparison is (rowid, rowid) < (r, r), the same as rowid < r.
std::optional<Row> TableQueries::before(const Row& row) {
    Statement& query = kept(Query::Previous, [&] {
        return QStringLiteral("SELECT %1 FROM %2 WHERE (%3, rowid) < (?1, ?2)%4 LIMIT 1")
            .arg(columns(), table(), orderKey(), orderBy(true));
    });
    bindOrderKey(query, row);
    return firstOf(query);
}

std::optional<Row> TableQueries::byRowid(std::int64_t rowid) {
    Statement& query = kept(
        Query::ByRowid, [&] { return QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?1").arg(columns(), table()); });
    query.bindInt(1, rowid);
    return firstOf(query);
}

// The column name is part of the SQL, so the field number is passed as the variant and each field
// keeps its own statement.
std::optional<Row> TableQueries::firstWhere(int field, const QVariant& value) {
    Statement& query = kept(
        Query::Where,
        [&] {
            return QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?1%4 LIMIT 1")
                .arg(columns(), table(), quoted(m_fields.name(field)), orderBy());
        },
        field);
    query.bind(1, value);
    return firstOf(query);
}

std::optional<RowPositions::KeyRange> TableQueries::keyBounds() {
    // Each bound on its own: together in one SELECT they would scan the table.
    Statement& bounds = kept(Query::Bounds, [&] {
        return QStringLiteral("SELECT (SELECT MIN(rowid) FROM %1), (SELECT MAX(rowid) FROM %1)").arg(table());
    });
    bounds.step();
    std::optional<RowPositions::KeyRange> range;
    if (!bounds.isNull(0))
        range = RowPositions::KeyRange{bounds.intValue(0), bounds.intValue(1)};
    bounds.reset();
    return range;
}

// Takes every recorded range that overlaps keys.from..keys.to, including one that only partly
// overlaps, ordered by its start.
std::vector<RowPositions::KeyRange> TableQueries::missingKeys(RowPositions::KeyRange keys) {
    Statement& missing = kept(Query::MissingKeys, [] {
        return QStringLiteral("SELECT FromKey, ToKey FROM MissingKeys WHERE TableName = ?1 AND ToKey >= ?2 "
                              "AND FromKey <= ?3 ORDER BY FromKey");
    });
    missing.bindText(1, m_name);
    missing.bindInt(2, keys.from);
    missing.bindInt(3, keys.to);
    std::vector<RowPositions::KeyRange> ranges;
    while (missing.step())
        ranges.push_back({missing.intValue(0), missing.intValue(1)});
    missing.reset();
    return ranges;
}

// `expected` only sizes the reservation, clamped at zero; every row's key is read whatever the
// count.
std::vector<std::int64_t> TableQueries::keysInOrder(std::int64_t expected) {
    Statement query(m_db, QStringLiteral("SELECT rowid FROM %1%2").arg(table(), orderBy()));
    std::vector<std::int64_t> keys;
    keys.reserve(static_cast<size_t>(std::max<std::int64_t>(expected, 0)));
    while (query.step())
        keys.push_back(query.intValue(0));
    return keys;
}

std::vector<std::pair<std::int64_t, QVariant>> TableQueries::columnInOrder(int field) {
    Statement query(m_db,
                    QStringLiteral("SELECT rowid, %1 FROM %2%3").arg(quoted(m_fields.name(field)), table(), orderBy()));
    std::vector<std::pair<std::int64_t, QVariant>> rows;
    while (query.step())
        rows.emplace_back(query.intValue(0), query.value(1));
    return rows;
}

// Both bounds are inclusive, and the page comes back in rowid order.
std::vector<Row> TableQueries::rowsBetween(std::int64_t fromRowid, std::int64_t toRowid) {
    Statement& query = kept(Query::PageByRowid, [&] {
        return QStringLiteral("SELECT %1 FROM %2 WHERE rowid BETWEEN ?1 AND ?2 ORDER BY rowid").arg(columns(), table());
    });
    query.bindInt(1, fromRowid);
    query.bindInt(2, toRowid);
    return allOf(query);
}

std::vector<Row> TableQueries::rowsFrom(std::int64_t offset, std::int64_t count) {
    Statement& query = kept(Query::PageByOffset, [&] {
        return QStringLiteral("SELECT %1 FROM %2%3 LIMIT ?1 OFFSET ?2").arg(columns(), table(), orderBy());
    });
    query.bindInt(1, count);
    query.bindInt(2, offset);
    return allOf(query);
}

// Every field but the key is written: the statements are the same for every row.
void TableQueries::bindWritten(Statement& statement, const std::vector<QVariant>& values) const {
    int mark = 0;
    for (int i = 0; i < m_fields.count(); ++i) {
        if (m_fields.kind(i) != FieldKind::Key)
            statement.bind(++mark, values[static_cast<size_t>(i)]);
    }
}

// Reads the connection's total change count before the step and passes it to noteTableWrite once
// the statement has run.
void TableQueries::write(Statement& statement) {
    const std::int64_t changesBefore = m_db.totalChanges();
    statement.step();
    m_db.noteTableWrite(changesBefore);
    statement.reset();
}

// Names and ?n marks grow together, so the marks run 1..n in the order bindWritten binds. Returns
// the rowid SQLite gave the new row.
std::int64_t TableQueries::insert(const std::vector<QVariant>& values) {
    Statement& insert = kept(Query::Insert, [&] {
        QStringList names;
        QStringList marks;
        for (const FieldCodec::Field& field : m_fields.fields()) {
            if (field.kind == FieldKind::Key)
                continue;
            names << quoted(field.name);
            marks << QStringLiteral("?%1").arg(names.size());
        }
        return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table(), names.join(u','), marks.join(u','));
    });
    bindWritten(insert, values);
    write(insert);
    return m_db.lastInsertRowId();
}

// With n non-key fields the assignments use ?1..?n and the rowid goes to ?n+1, which is why the
// non-key fields are counted again before binding it. lastChanges is 1 only when a row had that
// rowid, so a row already gone gives false.
bool TableQueries::update(std::int64_t rowid, const std::vector<QVariant>& values) {
    Statement& update = kept(Query::Update, [&] {
        QStringList assignments;
        for (const FieldCodec::Field& field : m_fields.fields()) {
            if (field.kind != FieldKind::Key)
                assignments << QStringLiteral("%1=?%2").arg(quoted(field.name)).arg(assignments.size() + 1);
        }
        return QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?%3")
            .arg(table(), assignments.join(u','))
            .arg(assignments.size() + 1);
    });
    bindWritten(update, values);
    int written = 0;
    for (int i = 0; i < m_fields.count(); ++i)
        written += m_fields.kind(i) != FieldKind::Key ? 1 : 0;
    update.bindInt(written + 1, rowid);
    write(update);
    return m_db.lastChanges() == 1;
}

void TableQueries::remove(std::int64_t rowid) {
    Statement& remove =
        kept(Query::Delete, [&] { return QStringLiteral("DELETE FROM %1 WHERE rowid = ?1").arg(table()); });
    remove.bindInt(1, rowid);
    write(remove);
}

} // namespace store
