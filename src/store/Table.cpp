#include "store/Table.h"

#include <algorithm>
#include <utility>

namespace store {

Table::Table(Database& db, QString name, QString keyColumn, QString orderColumn, QObject* parent)
    : QObject(parent), m_db(db), m_name(std::move(name)), m_keyColumn(std::move(keyColumn)),
      m_orderColumn(std::move(orderColumn)), m_queries(db, m_name, m_orderColumn, m_fields),
      m_positions(m_orderColumn.isEmpty()) {
    setObjectName(m_name);
}

Table::~Table() {
    close();
}

void Table::open() {
    close();
    if (!m_db.isOpen() || !m_db.tableExists(m_name))
        throw Error(QStringLiteral("Tabellen %1 finns inte i databasen i %2.").arg(m_name, m_db.directory()));
    m_keeps.clear();
    for (const auto& [field, type] : m_queries.declaredFields()) {
        m_fields.add(field, FieldCodec::kindOf(type, field.compare(m_keyColumn, Qt::CaseInsensitive) == 0));
        m_keeps.push_back(keepsOf(type));
    }
    if (!m_keyColumn.isEmpty() && !hasField(m_keyColumn))
        throw Error(QStringLiteral("Tabellen %1 saknar fältet %2.").arg(m_name, m_keyColumn));
    if (!m_orderColumn.isEmpty() && !hasField(m_orderColumn))
        throw Error(QStringLiteral("Tabellen %1 saknar fältet %2.").arg(m_name, m_orderColumn));
    m_db.attach(this);
    m_open = true;
    // Grids bound before the table opened learn its rows now.
    emit rowsChanged();
    first();
    emit rowsChanged();
}

void Table::close() {
    if (m_open)
        m_db.detach(this);
    m_open = false;
    m_queries.clear();
    m_fields.clear();
    m_current.reset();
    m_beforeTransaction.reset();
    m_buffer.clear();
    m_state = State::Browse;
    invalidate();
}

void Table::requireOpen() const {
    if (!m_open)
        throw Error(QStringLiteral("Tabellen %1 är inte öppen.").arg(m_name));
}

int Table::requireField(QStringView field) const {
    requireOpen();
    const int index = fieldIndex(field);
    if (index < 0)
        throw Error(QStringLiteral("Fältet %1 finns inte i tabellen %2.").arg(field.toString(), m_name));
    return index;
}

int Table::requireWritable(QStringView field) {
    const int index = requireField(field);
    if (m_state == State::Browse)
        throw Error(QStringLiteral("Tabellen %1 är inte i redigeringsläge.").arg(m_name));
    if (!m_keyColumn.isEmpty() && field.compare(m_keyColumn, Qt::CaseInsensitive) == 0)
        throw Error(QStringLiteral("Fältet %1 sätts av databasen.").arg(m_keyColumn));
    return index;
}

// Onto `row` when there is one; false, the cursor where it was, when there is none.
bool Table::moveTo(std::optional<Row> row) {
    if (!row)
        return false;
    setCurrent(std::move(row));
    return true;
}

void Table::setCurrent(std::optional<Row> row) {
    if (m_state != State::Browse)
        cancel();
    // Onto the row the cursor is already on, as stored: nothing moved, nobody needs telling.
    const bool same = row && m_current && row->rowid == m_current->rowid && row->values == m_current->values;
    m_current = std::move(row);
    if (!same)
        tellCursorMoved();
}

std::int64_t Table::recordCount() {
    requireOpen();
    if (!m_count) {
        if (!m_stamp)
            m_stamp = changeStamp();
        m_count = m_queries.count(m_db.keepsRowCount(m_name));
    }
    return *m_count;
}

void Table::first() {
    requireOpen();
    if (!moveTo(m_queries.first()) && m_current)
        setCurrent(std::nullopt);
}

void Table::last() {
    requireOpen();
    // Already on the last row, and nothing written since that this table did not follow: nothing to read.
    if (m_state == State::Browse && m_current && m_count && *m_count > 0 && m_positions.isKnown() &&
        m_positions.keyAt(*m_count - 1) == m_current->rowid && cacheIsCurrent())
        return;
    if (!moveTo(m_queries.last()) && m_current)
        setCurrent(std::nullopt);
}

void Table::next() {
    requireOpen();
    if (!m_current) {
        first();
        return;
    }
    moveTo(m_queries.after(*m_current));
}

bool Table::locate(QStringView field, const QString& value) {
    const int index = requireField(field);
    const std::optional<QVariant> stored = m_fields.exactly(index, value);
    return stored && moveTo(m_queries.firstWhere(index, *stored));
}

// A table kept by its key needs no list of its keys while they run from the first to the last with no gap but
// the keys the database keeps as missing (rows deleted).
void Table::ensureOrder() {
    if (m_positions.isKnown())
        return;
    if (!m_stamp)
        m_stamp = changeStamp();
    if (m_orderColumn.isEmpty()) {
        const std::optional<RowPositions::KeyRange> keys = m_queries.keyBounds();
        const std::int64_t count = recordCount();
        if (m_positions.setSpan(keys, count, {}))
            return;
        if (keys && m_db.keepsRowCount(m_name) && m_positions.setSpan(keys, count, m_queries.missingKeys(*keys)))
            return;
    }
    std::vector<std::int64_t> keys = m_queries.keysInOrder(recordCount());
    m_count = static_cast<std::int64_t>(keys.size());
    m_positions.setKeys(std::move(keys));
}

// Rows written on this connection other than by the tables' own row writes, and commits by any other
// connection: equal stamps mean nothing this table did not follow itself was written between.
std::pair<std::int64_t, std::int64_t> Table::changeStamp() {
    const std::int64_t others = m_queries.dataVersion();
    return {m_db.changesBesideTables(), others};
}

bool Table::cacheIsCurrent() {
    return m_stamp && *m_stamp == changeStamp();
}

// After a write this table made and followed in its count and positions: they still match the database when
// they did before it.
void Table::noteOwnWrite(bool cacheWasCurrent) {
    if (cacheWasCurrent)
        m_stamp = changeStamp();
    else
        m_stamp.reset();
}

bool Table::moveToRowId(std::int64_t rowid) {
    requireOpen();
    return moveTo(m_queries.byRowid(rowid));
}

std::vector<std::pair<std::int64_t, QVariant>> Table::columnInOrder(QStringView field) {
    return m_queries.columnInOrder(requireField(field));
}

std::int64_t Table::rowIdAt(std::int64_t row) {
    requireOpen();
    ensureOrder();
    return m_positions.keyAt(row);
}

bool Table::moveToRow(std::int64_t row) {
    const std::int64_t rowid = rowIdAt(row);
    return rowid != 0 && moveToRowId(rowid);
}

std::int64_t Table::currentRow() {
    if (!m_open || !m_current)
        return -1;
    ensureOrder();
    return m_positions.positionOf(m_current->rowid);
}

QVariant Table::cellAt(std::int64_t row, int field) {
    requireOpen();
    if (row < 0 || field < 0 || field >= fieldCount())
        return {};
    const Row* found = m_pages.find(row);
    if (!found) {
        ensureOrder();
        if (row >= m_positions.size())
            return {};
        const std::int64_t page = PageCache::pageOf(row);
        const std::int64_t begin = page * PageCache::kPageSize;
        const std::int64_t end = std::min(m_positions.size(), begin + PageCache::kPageSize);
        m_pages.keep(page, m_orderColumn.isEmpty()
                               ? m_queries.rowsBetween(m_positions.keyAt(begin), m_positions.keyAt(end - 1))
                               : m_queries.rowsFrom(begin, PageCache::kPageSize));
        found = m_pages.find(row);
    }
    return found ? found->values[static_cast<size_t>(field)] : QVariant();
}

void Table::invalidate() {
    m_count.reset();
    m_positions.forget();
    m_stamp.reset();
    m_pages.clear();
}

void Table::append() {
    requireOpen();
    if (m_state != State::Browse)
        post();
    m_buffer.assign(static_cast<size_t>(fieldCount()), QVariant());
    m_state = State::Insert;
}

void Table::edit() {
    requireOpen();
    if (m_state != State::Browse)
        return;
    if (!m_current)
        throw Error(QStringLiteral("Tabellen %1 är tom.").arg(m_name));
    m_buffer = m_current->values;
    m_state = State::Edit;
}

void Table::cancel() {
    m_buffer.clear();
    m_state = State::Browse;
}

void Table::post() {
    requireOpen();
    if (m_state == State::Browse)
        return;
    const bool cacheWasCurrent = cacheIsCurrent();
    const std::int64_t position = m_state == State::Edit && cacheWasCurrent ? currentRow() : -1;
    std::pair<Change, std::int64_t> change{Change::Any, 0};
    bool readBack = true;
    try {
        m_db.beforeWrite(m_name);
        if (m_state == State::Insert) {
            const std::int64_t rowid = m_queries.insert(m_buffer);
            const bool countKnown = m_count.has_value();
            const std::int64_t countBefore = m_count.value_or(0);
            if (m_count)
                ++*m_count;
            if (m_positions.added(rowid) && countKnown && cacheWasCurrent)
                change = {Change::Inserted, countBefore};
            readBack = !readsBackAsWritten({}, m_buffer);
            m_current = Row{rowid, m_buffer};
            if (!readBack && !m_keyColumn.isEmpty())
                m_current->values[static_cast<size_t>(fieldIndex(m_keyColumn))] = QVariant::fromValue<qlonglong>(rowid);
        } else {
            const bool found = m_queries.update(m_current->rowid, m_buffer);
            readBack = !found || !readsBackAsWritten(m_current->values, m_buffer);
            const int orderField = m_orderColumn.isEmpty() ? -1 : fieldIndex(m_orderColumn);
            const bool keepsPlace = orderField < 0 || m_current->values[static_cast<size_t>(orderField)] ==
                                                          m_buffer[static_cast<size_t>(orderField)];
            if (!keepsPlace)
                m_positions.forget();
            else if (cacheWasCurrent && position >= 0)
                change = {Change::Updated, position};
            m_current->values = m_buffer;
        }
        noteOwnWrite(cacheWasCurrent);
    } catch (...) {
        cancel();
        throw;
    }
    if (readBack)
        reloadCurrent();
    m_pages.clear();
    m_buffer.clear();
    m_state = State::Browse;
    announce(change.first, change.second);
    tellCursorMoved();
}

// What a column keeps as written, by SQLite's rules for its declared type: an integer stays an integer except in a
// column of text or real numbers; a text stays a text in a column of text or of no type.
Table::Keeps Table::keepsOf(const QString& declaredType) {
    const QString type = declaredType.toUpper();
    const auto has = [&type](const char* part) { return type.contains(QLatin1String(part)); };
    if (has("INT"))
        return {true, false};
    if (has("CHAR") || has("CLOB") || has("TEXT"))
        return {false, true};
    if (has("REAL") || has("FLOA") || has("DOUB"))
        return {false, false};
    if (type.isEmpty() || has("BLOB"))
        return {true, true};
    return {true, false}; // numeric: a text that reads as a number is kept as one
}

// A row written reads back exactly as written when each value that changed (every value of a new row) is NULL, an
// integer in a column that keeps integers or a text in a column that keeps texts: the read after the write is then
// left out. A new row's key is the rowid it was given. (The program's triggers never write the row they fire on.)
bool Table::readsBackAsWritten(const std::vector<QVariant>& before, const std::vector<QVariant>& written) const {
    for (size_t i = 0; i < written.size(); ++i) {
        const QVariant& value = written[i];
        if (i < before.size() && value.typeId() == before[i].typeId() && value == before[i])
            continue;
        if (before.empty() && m_fields.kind(static_cast<int>(i)) == FieldKind::Key)
            continue;
        if (!value.isValid())
            continue;
        const Keeps keeps = i < m_keeps.size() ? m_keeps[i] : Keeps{};
        if (value.typeId() == QMetaType::LongLong && keeps.integers)
            continue;
        if (value.typeId() == QMetaType::QString && keeps.texts) {
            const QString text = value.toString();
            if (!text.isNull() && text.isValidUtf16())
                continue;
        }
        return false;
    }
    return true;
}

void Table::postUnfollowed() {
    requireOpen();
    if (m_state != State::Insert) {
        post();
        return;
    }
    try {
        m_db.beforeWrite(m_name);
        m_current = Row{m_queries.insert(m_buffer), m_buffer};
    } catch (...) {
        cancel();
        throw;
    }
    invalidate();
    m_buffer.clear();
    m_state = State::Browse;
}

void Table::announce(Change change, std::int64_t position) {
    if (change == Change::Inserted)
        emit rowInserted(position);
    else if (change == Change::Removed)
        emit rowRemoved(position);
    else if (change == Change::Updated)
        emit rowUpdated(position);
    else
        emit rowsChanged();
}

bool Table::reloadCurrent() {
    if (!m_current)
        return false;
    m_current = m_queries.byRowid(m_current->rowid);
    return m_current.has_value();
}

void Table::deleteCurrent() {
    requireOpen();
    if (m_state != State::Browse)
        cancel();
    if (!m_current)
        throw Error(QStringLiteral("Tabellen %1 är tom, det finns inget att radera.").arg(m_name));
    m_db.beforeWrite(m_name);
    const bool cacheWasCurrent = cacheIsCurrent();
    const std::int64_t position = cacheWasCurrent ? currentRow() : -1;
    const std::int64_t gone = m_current->rowid;
    // The neighbour that becomes current: the next row, or the previous one at the end.
    std::optional<Row> neighbour = m_queries.after(*m_current);
    if (!neighbour)
        neighbour = m_queries.before(*m_current);
    m_queries.remove(gone);
    if (m_count)
        --*m_count;
    m_positions.removed(gone);
    noteOwnWrite(cacheWasCurrent);
    m_pages.clear();
    m_current = std::move(neighbour);
    if (position >= 0 && m_count)
        announce(Change::Removed, position);
    else
        announce(Change::Any, 0);
    tellCursorMoved();
}

// Nothing written since the count and order were read: they are kept (a million keys are not read again), and
// grids, which have followed every write this table made, keep what they show.
void Table::refresh() {
    requireOpen();
    if (m_state != State::Browse)
        cancel();
    const bool unchanged = cacheIsCurrent();
    if (!unchanged)
        invalidate();
    // Nothing was written that this table did not follow: the current row is as stored.
    if (!(unchanged && m_current) && !reloadCurrent())
        first();
    if (!unchanged)
        emit rowsChanged();
    tellCursorMoved();
}

void Table::followWrites(bool followed, const std::vector<std::int64_t>& added,
                         const std::vector<std::int64_t>& removed) {
    requireOpen();
    if (!followed) {
        refresh();
        return;
    }
    if (m_state != State::Browse)
        cancel();
    for (const std::int64_t key : removed) {
        if (m_count)
            --*m_count;
        m_positions.removed(key);
    }
    for (const std::int64_t key : added) {
        if (m_count)
            ++*m_count;
        m_positions.added(key);
    }
    noteOwnWrite(true);
    m_pages.clear();
    if (!reloadCurrent())
        first();
    emit rowsChanged();
    tellCursorMoved();
}

void Table::transactionBegins() {
    m_beforeTransaction = m_current;
}

void Table::rolledBack() {
    if (!m_open)
        return;
    cancel();
    invalidate();
    m_current = std::move(m_beforeTransaction);
    m_beforeTransaction.reset();
    tellLater();
}

// The views are told from the event loop, once however often this is asked before it runs.
void Table::tellLater() {
    if (m_tellPending)
        return;
    m_tellPending = true;
    QMetaObject::invokeMethod(this, &Table::tellAfterRollback, Qt::QueuedConnection);
}

void Table::tellCursorMoved() {
    if (m_cursorHolds > 0)
        m_cursorMovedWhileHeld = true;
    else
        emit cursorMoved();
}

// Ends one hold: true when it was the last one and the cursor moved while held.
bool Table::endCursorHold() {
    if (--m_cursorHolds > 0 || !m_cursorMovedWhileHeld)
        return false;
    m_cursorMovedWhileHeld = false;
    return true;
}

Table::CursorHold::CursorHold(Table& table) : m_table(&table) {
    ++m_table->m_cursorHolds;
}

void Table::CursorHold::release() {
    Table* table = std::exchange(m_table, nullptr);
    if (table && table->endCursorHold())
        emit table->cursorMoved();
}

Table::CursorHold::~CursorHold() {
    if (m_table && m_table->endCursorHold())
        m_table->tellLater();
}

// Runs from the event loop, where no exception may go: a view that cannot read its rows now reads them at the
// table's next change.
void Table::tellAfterRollback() {
    m_tellPending = false;
    if (!m_open)
        return;
    try {
        emit rowsChanged();
        emit cursorMoved();
    } catch (const Error&) {
    }
}

QVariant Table::valueAt(int field) const {
    if (m_state != State::Browse)
        return m_buffer[static_cast<size_t>(field)];
    return m_current ? m_current->values[static_cast<size_t>(field)] : QVariant();
}

QVariant Table::value(QStringView field) const {
    return valueAt(requireField(field));
}

QString Table::asText(QStringView field) const {
    const int index = requireField(field);
    return m_fields.text(index, valueAt(index));
}

std::int64_t Table::asInteger(QStringView field) const {
    const int index = requireField(field);
    return m_fields.integer(index, valueAt(index));
}

Amount Table::asAmount(QStringView field) const {
    const int index = requireField(field);
    return m_fields.amount(index, valueAt(index));
}

double Table::asFloat(QStringView field) const {
    const int index = requireField(field);
    return m_fields.floating(index, valueAt(index));
}

QDateTime Table::asDateTime(QStringView field) const {
    const int index = requireField(field);
    return m_fields.dateTime(index, valueAt(index));
}

// A text that does not convert cancels the row being written.
void Table::setText(QStringView field, const QString& text) {
    const int index = requireWritable(field);
    try {
        m_buffer[static_cast<size_t>(index)] = m_fields.fromText(index, text);
    } catch (const Error&) {
        cancel();
        throw;
    }
}

void Table::setInteger(QStringView field, std::int64_t value) {
    const int index = requireWritable(field);
    m_buffer[static_cast<size_t>(index)] = m_fields.fromInteger(index, value);
}

void Table::setAmount(QStringView field, Amount value) {
    const int index = requireWritable(field);
    m_buffer[static_cast<size_t>(index)] = m_fields.fromAmount(index, value);
}

void Table::setDateTime(QStringView field, const QDateTime& value) {
    const int index = requireWritable(field);
    m_buffer[static_cast<size_t>(index)] = FieldCodec::fromDateTime(value);
}

void Table::setNull(QStringView field) {
    const int index = requireWritable(field);
    m_buffer[static_cast<size_t>(index)] = QVariant();
}

} // namespace store
