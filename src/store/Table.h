#pragma once

#include "store/Amount.h"
#include "store/Database.h"
#include "store/FieldCodec.h"
#include "store/PageCache.h"
#include "store/Row.h"
#include "store/RowPositions.h"
#include "store/TableQueries.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

namespace store {

// A table with the one cursor every window shares. Rows are ordered by the order column (then by rowid);
// the cursor, counts and grid pages are read on demand so a table of a million rows costs no more to open
// than an empty one. Writes go through append/edit + set + post, or deleteCurrent. The table keeps the cursor,
// makes the writes and tells its grids; its fields' conversions are a FieldCodec, its statements TableQueries,
// the positions of its rows RowPositions and the rows its grids drew a PageCache.
class Table final : public QObject {
    Q_OBJECT
public:
    enum class State { Browse, Edit, Insert };

    // `keyColumn` is the INTEGER PRIMARY KEY (empty when the table has only its rowid); `orderColumn` the row
    // order (empty: by key).
    Table(Database& db, QString name, QString keyColumn, QString orderColumn = {}, QObject* parent = nullptr);
    ~Table() override;

    void open();
    void close();
    bool isOpen() const { return m_open; }
    const QString& name() const { return m_name; }
    Database& database() const { return m_db; }

    // Fields, by name without regard to case.
    int fieldIndex(QStringView field) const { return m_fields.indexOf(field); }
    bool hasField(QStringView field) const { return fieldIndex(field) >= 0; }
    QString fieldName(int index) const { return m_fields.name(index); }
    FieldKind fieldKind(int index) const { return m_fields.kind(index); }
    int fieldCount() const { return m_fields.count(); }

    // Cursor.
    std::int64_t recordCount();
    bool isEmpty() { return recordCount() == 0; }
    void first();
    void next();
    void last();
    bool locate(QStringView field, const QString& value);
    bool moveToRow(std::int64_t row);
    // Makes the row with `rowid` current; false, the cursor where it was, when there is none.
    bool moveToRowId(std::int64_t rowid);
    // Every row's rowid and stored `field`, in table order, read in one pass; the cursor stays.
    std::vector<std::pair<std::int64_t, QVariant>> columnInOrder(QStringView field);
    bool hasCurrent() const { return m_current.has_value() || m_state == State::Insert; }
    std::int64_t currentRowId() const { return m_current ? m_current->rowid : 0; }
    // Position of the current row in table order, -1 without one (or for a row not yet posted).
    std::int64_t currentRow();

    // Editing.
    State state() const { return m_state; }
    void append();
    void edit();
    void post();
    // Writes the row being appended as post() does, for one of many rows written under a write transaction the
    // caller holds: nothing is read back and no view is told. The count and positions are read again at their next
    // use; the caller tells the views once (rowsChanged) after its commit.
    void postUnfollowed();
    void cancel();
    void deleteCurrent();
    void refresh();

    // For rows written around the cursor on this connection: whether the count and positions still match the
    // database (ask before writing), and then the keys the writes put in and took out, which they follow instead
    // of reading a million keys again. Without a match it refreshes. The views are told of every row anew.
    bool followsStoredRows() { return cacheIsCurrent(); }
    void followWrites(bool followed, const std::vector<std::int64_t>& added, const std::vector<std::int64_t>& removed);

    // Reading the current row (or the row being written).
    QVariant value(QStringView field) const;
    bool isNull(QStringView field) const { return !value(field).isValid(); }
    QString asText(QStringView field) const;
    std::int64_t asInteger(QStringView field) const;
    Amount asAmount(QStringView field) const;
    double asFloat(QStringView field) const;
    QDateTime asDateTime(QStringView field) const;
    // A stored value read as asDateTime reads it; invalid when it names no date.
    static QDateTime toDateTime(const QVariant& stored) { return FieldCodec::toDateTime(stored); }

    // Writing the row being edited or appended. A text that does not convert cancels that row and throws.
    void setText(QStringView field, const QString& text);
    void setInteger(QStringView field, std::int64_t value);
    void setAmount(QStringView field, Amount value);
    void setDateTime(QStringView field, const QDateTime& value);
    void setNull(QStringView field);

    // Grid access by position, read in pages.
    QVariant cellAt(std::int64_t row, int field);
    std::int64_t rowIdAt(std::int64_t row);

    // Called by the database. When its outermost transaction begins, the table notes the row it is on. After a
    // rollback it drops what it holds of rows (count, order, pages, the row being written) and goes back to that
    // row, as the rollback left it; it reads nothing and tells nobody then, as the failed operation is still
    // unwinding. Its views are told to show its rows again by a queued call, once the event loop runs.
    void transactionBegins();
    void rolledBack();

    // Text of a stored value as the user sees it: amounts as plain decimal text, dates in the short format.
    QString displayText(int field, const QVariant& stored) const { return m_fields.text(field, stored); }

    // Holds back cursorMoved while an operation moves the cursor from row to row: the views follow once, when
    // release() ends the last hold. A hold that ends by an exception tells them from the event loop instead.
    class CursorHold final {
    public:
        explicit CursorHold(Table& table);
        ~CursorHold();
        CursorHold(const CursorHold&) = delete;
        CursorHold& operator=(const CursorHold&) = delete;
        void release();

    private:
        Table* m_table;
    };

signals:
    void cursorMoved();
    // Any change to the rows: a grid reads them all again.
    void rowsChanged();
    // This table's own single-row writes, at the row's position in table order (for a deleted row, where it
    // was). A write whose position is not known for sure is reported as rowsChanged instead.
    void rowInserted(qint64 position);
    void rowRemoved(qint64 position);
    void rowUpdated(qint64 position);

private:
    int requireField(QStringView field) const;
    int requireWritable(QStringView field);
    void requireOpen() const;
    QVariant valueAt(int field) const;
    bool moveTo(std::optional<Row> row);
    void setCurrent(std::optional<Row> row);
    bool reloadCurrent();
    void ensureOrder();
    std::pair<std::int64_t, std::int64_t> changeStamp();
    bool cacheIsCurrent();
    void noteOwnWrite(bool cacheWasCurrent);
    void invalidate();
    enum class Change { Any, Inserted, Removed, Updated };
    void announce(Change change, std::int64_t position);
    void tellAfterRollback();
    void tellLater();
    void tellCursorMoved();
    bool endCursorHold();
    struct Keeps {
        bool integers = false;
        bool texts = false;
    };
    static Keeps keepsOf(const QString& declaredType);
    bool readsBackAsWritten(const std::vector<QVariant>& before, const std::vector<QVariant>& written) const;

    Database& m_db;
    QString m_name;
    QString m_keyColumn;
    QString m_orderColumn;
    bool m_open = false;
    FieldCodec m_fields;
    std::vector<Keeps> m_keeps; // per field: what is read back as it was written
    TableQueries m_queries;
    std::optional<Row> m_current;
    std::optional<Row> m_beforeTransaction;
    bool m_tellPending = false;
    int m_cursorHolds = 0;
    bool m_cursorMovedWhileHeld = false;
    std::vector<QVariant> m_buffer;
    State m_state = State::Browse;
    std::optional<std::int64_t> m_count;
    RowPositions m_positions;
    // What the database had written when the count and positions were last known to match it.
    std::optional<std::pair<std::int64_t, std::int64_t>> m_stamp;
    PageCache m_pages;
};

} // namespace store
