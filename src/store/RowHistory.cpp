/*
 * Records row changes for undo and writes them back. registerFunctions adds three SQL functions
 * bound to a Recorder. install puts TEMP triggers on each listed table; while undo_recording() is
 * non-null, they call undo_record with the row's before and after images built by row_image, and
 * undo_record appends them to the recorder's rows. takeRecorded moves those rows out and packs
 * them in QDataStream's layout, which unpackImages reads back. restore writes one image back
 * through per-table statements cached in the recorder, deleting, updating or inserting as the
 * image and the present row require.
 */
#include "store/RowHistory.h"

#include "store/Database.h"

#include <QDataStream>
#include <QIODevice>
#include <QtEndian>
#include <cstring>
#include <optional>
#include <sqlite3.h>
#include <vector>

namespace store::rowhistory {

namespace {

// An image: per value a type byte, then for 'I' and 'R' eight bytes, for 'T' and 'B' a four-byte length and the
// bytes; 'N' alone.
void appendValue(QByteArray& image, sqlite3_value* value) {
    // Fixed widths in little-endian order make an image the same on any host: the integer 5
    // becomes 'I' followed by 05 and seven zero bytes.
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER: {
        image.append('I');
        const auto bits = qToLittleEndian(static_cast<quint64>(sqlite3_value_int64(value)));
        image.append(reinterpret_cast<const char*>(&bits), 8);
        break;
    }
    case SQLITE_FLOAT: {
        image.append('R');
        const double number = sqlite3_value_double(value);
        quint64 bits = 0;
        // memcpy carries the exact bit pattern of the double into the integer without breaking
        // aliasing rules.
        std::memcpy(&bits, &number, 8);
        bits = qToLittleEndian(bits);
        image.append(reinterpret_cast<const char*>(&bits), 8);
        break;
    }
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        const bool text = sqlite3_value_type(value) == SQLITE_TEXT;
        // The pointer is fetched before sqlite3_value_bytes, so the length counts the bytes of the
        // form just read, as SQLite asks.
        const void* bytes = text ? static_cast<const void*>(sqlite3_value_text(value)) : sqlite3_value_blob(value);
        const int length = sqlite3_value_bytes(value);
        image.append(text ? 'T' : 'B');
        const auto size = qToLittleEndian(static_cast<quint32>(length));
        image.append(reinterpret_cast<const char*>(&size), 4);
        // An empty text or blob may come with a null pointer, and its four zero length bytes
        // already say all there is.
        if (length > 0)
            image.append(static_cast<const char*>(bytes), length);
        break;
    }
    default:
        image.append('N');
    }
}

// It is registered with -1 arguments, so it takes any number of columns, and 16 bytes per value is
// only a first reserve. SQLITE_TRANSIENT makes SQLite copy the blob before `image` is destroyed.
void rowImageFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    QByteArray image;
    image.reserve(static_cast<qsizetype>(argc) * 16);
    for (int i = 0; i < argc; ++i)
        appendValue(image, argv[i]);
    sqlite3_result_blob(context, image.constData(), static_cast<int>(image.size()), SQLITE_TRANSIENT);
}

// Returns 1 or NULL because the triggers test `IS NOT NULL`, so they fire only while the
// recorder's `on` is set.
void recordingFunction(sqlite3_context* context, int, sqlite3_value**) {
    if (static_cast<const Recorder*>(sqlite3_user_data(context))->on)
        sqlite3_result_int(context, 1);
    else
        sqlite3_result_null(context);
}

QByteArray blobOf(sqlite3_value* value) {
    if (sqlite3_value_type(value) == SQLITE_NULL)
        return {};
    const int length = sqlite3_value_bytes(value);
    // SQL NULL gives a null array and a zero-length blob a non-null empty one, so the packing
    // writes the null length only for a missing image.
    return length == 0 ? QByteArray("") : QByteArray(static_cast<const char*>(sqlite3_value_blob(value)), length);
}

// undo_record(table, rowid, before, after): keeps one row's images.
void recordFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    auto* recorder = static_cast<Recorder*>(sqlite3_user_data(context));
    // The table name comes from a literal built into the trigger, and the rowid is NEW's or OLD's,
    // as install chose.
    recorder->rows.push_back({QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[0]))),
                              sqlite3_value_int64(argv[1]), blobOf(argv[2]), blobOf(argv[3])});
    sqlite3_result_int(context, 1);
}

struct Value {
    char type = 'N';
    std::int64_t integer = 0;
    double real = 0;
    QByteArray bytes;
};

// `take` checks each read against the end of the image, so a truncated image or an unknown type
// byte throws instead of reading past it. For example, 'T' with length 3 needs 3 more bytes.
std::vector<Value> decode(const QByteArray& image) {
    std::vector<Value> values;
    qsizetype at = 0;
    const auto take = [&](qsizetype n) {
        if (at + n > image.size())
            throw Error(QStringLiteral("Ångraloggen är skadad."));
        const char* start = image.constData() + at;
        at += n;
        return start;
    };
    while (at < image.size()) {
        Value value;
        value.type = *take(1);
        switch (value.type) {
        case 'I':
            value.integer = static_cast<std::int64_t>(qFromLittleEndian<quint64>(take(8)));
            break;
        case 'R': {
            const auto bits = qFromLittleEndian<quint64>(take(8));
            std::memcpy(&value.real, &bits, 8);
            break;
        }
        case 'T':
        case 'B': {
            const auto length = static_cast<qsizetype>(qFromLittleEndian<quint32>(take(4)));
            value.bytes = QByteArray(take(length), length);
            break;
        }
        case 'N':
            break;
        default:
            throw Error(QStringLiteral("Ångraloggen är skadad."));
        }
        values.push_back(std::move(value));
    }
    return values;
}

// Double quotes inside are doubled: a"b becomes "a""b".
QString quoted(const QString& identifier) {
    return QLatin1Char('"') + QString(identifier).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

struct Columns {
    QStringList names;
    bool keyIsRowid = false; // one column is the rowid under a name of its own
};

Columns columnsOf(Database& db, const QString& table) {
    Columns columns;
    int keys = 0;
    bool integerKey = false;
    KeptStatement info(db, QStringLiteral("PRAGMA table_info(%1)").arg(quoted(table)));
    while (info->step()) {
        columns.names << info->textValue(1);
        if (info->intValue(5) > 0) {
            ++keys;
            integerKey = info->textValue(2).compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0;
        }
    }
    columns.keyIsRowid = keys == 1 && integerKey;
    if (columns.names.isEmpty())
        throw Error(QStringLiteral("Tabellen %1 finns inte.").arg(table));
    return columns;
}

// For the names a and b with the prefix NEW. this gives row_image(NEW."a", NEW."b"), in the column
// order the images and statements share.
QString imageExpression(const QStringList& names, const QString& prefix) {
    QStringList parts;
    for (const QString& name : names)
        parts << prefix + quoted(name);
    return QStringLiteral("row_image(%1)").arg(parts.join(QLatin1String(", ")));
}

void bindValue(Statement& statement, int index, const Value& value) {
    switch (value.type) {
    case 'I':
        statement.bindInt(index, value.integer);
        break;
    case 'R':
        statement.bindDouble(index, value.real);
        break;
    case 'T':
        statement.bindUtf8(index, value.bytes);
        break;
    case 'B':
        statement.bindBlob(index, value.bytes);
        break;
    default:
        statement.bindNull(index);
    }
}

// Runs the kept statement `sql` with the values bound from 1 and `rowid`, if any, after them.
void run(Database& db, const QString& sql, const std::vector<Value>& values, std::optional<std::int64_t> rowid) {
    KeptStatement statement(db, sql);
    int index = 1;
    for (const Value& value : values)
        bindValue(*statement, index++, value);
    if (rowid)
        statement->bindInt(index, *rowid);
    statement->step();
}

// Statements are built once per table and kept in the recorder's map. std::map never moves its
// elements, so the returned reference stays valid through later insertions until install clears
// the map.
const TableStatements& statementsOf(Database& db, const QString& table) {
    std::map<QString, TableStatements>& tables = db.recorder().tables;
    const auto known = tables.find(table);
    if (known != tables.end())
        return known->second;
    const Columns columns = columnsOf(db, table);
    QStringList names;
    QStringList marks;
    QStringList assignments;
    for (qsizetype i = 0; i < columns.names.size(); ++i) {
        names << quoted(columns.names[i]);
        // For the columns a and b this gives the marks ?1, ?2, the assignments "a" = ?1, "b" = ?2,
        // and the rowid mark ?3.
        marks << QStringLiteral("?%1").arg(i + 1);
        assignments << QStringLiteral("%1 = ?%2").arg(quoted(columns.names[i])).arg(i + 1);
    }
    const QString rowidMark = QStringLiteral("?%1").arg(columns.names.size() + 1);
    TableStatements made;
    made.columns = columns.names.size();
    made.image = QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?1")
                     .arg(imageExpression(columns.names, QString()), quoted(table));
    made.update = QStringLiteral("UPDATE %1 SET %2 WHERE rowid = %3")
                      .arg(quoted(table), assignments.join(QLatin1String(", ")), rowidMark);
    // The key column of a table keyed by rowid carries the key in the image itself.
    made.keyIsRowid = columns.keyIsRowid;
    // Other tables name rowid explicitly, bound after the values, so a restored row gets back its
    // old rowid.
    made.insert =
        columns.keyIsRowid
            ? QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(quoted(table), names.join(QLatin1String(", ")), marks.join(QLatin1String(", ")))
            : QStringLiteral("INSERT INTO %1 (%2, rowid) VALUES (%3, %4)")
                  .arg(quoted(table), names.join(QLatin1String(", ")), marks.join(QLatin1String(", ")), rowidMark);
    made.remove = QStringLiteral("DELETE FROM %1 WHERE rowid = ?1").arg(quoted(table));
    return tables.emplace(table, std::move(made)).first->second;
}

// A key written back is no longer missing. The ranges of missing keys are kept apart, so the one that can hold
// the key is the last to start at or before it: one step down the index, where a search on both bounds walks
// every range before the key.
void takeOffMissingKeys(Database& db, const QString& table, std::int64_t rowid) {
    std::int64_t entry = 0;
    std::int64_t from = 0;
    std::int64_t to = 0;
    {
        KeptStatement range(db, QStringLiteral("SELECT rowid, FromKey, ToKey FROM MissingKeys WHERE TableName = ?1 "
                                               "AND FromKey <= ?2 ORDER BY FromKey DESC LIMIT 1"));
        range->bindText(1, table);
        range->bindInt(2, rowid);
        // There is nothing to do when no range starts at or before the key, or when the nearest
        // one ends before it.
        if (!range->step() || range->intValue(2) < rowid)
            return;
        entry = range->intValue(0);
        from = range->intValue(1);
        to = range->intValue(2);
    }
    KeptStatement remove(db, QStringLiteral("DELETE FROM MissingKeys WHERE rowid = ?1"));
    remove->bindInt(1, entry);
    remove->step();
    // The found range is split around the key. Taking 15 out of 10–20 leaves 10–14 and 16–20;
    // taking 10 out leaves only 11–20, because the first pair is empty.
    for (const auto& [low, high] : {std::pair{from, rowid - 1}, std::pair{rowid + 1, to}}) {
        if (low > high)
            continue;
        KeptStatement add(db,
                          QStringLiteral("INSERT INTO MissingKeys (TableName, FromKey, ToKey) VALUES (?1, ?2, ?3)"));
        add->bindText(1, table);
        add->bindInt(2, low);
        add->bindInt(3, high);
        add->step();
    }
}

} // namespace

// The recorder is stored as user data, so it must outlive the connection's use of these functions.
// row_image is declared deterministic; the two recording functions read changing state and are
// not.
void registerFunctions(sqlite3* db, Recorder* recorder) {
    sqlite3_create_function(db, "row_image", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, rowImageFunction, nullptr,
                            nullptr);
    sqlite3_create_function(db, "undo_recording", 0, SQLITE_UTF8, recorder, recordingFunction, nullptr, nullptr);
    sqlite3_create_function(db, "undo_record", 4, SQLITE_UTF8, recorder, recordFunction, nullptr, nullptr);
}

void install(Database& db, const QStringList& tables) {
    db.recorder().tables.clear(); // the file may be another one than when they were made
    db.recorder().logged.reset();
    for (const QString& table : tables) {
        const QStringList names = columnsOf(db, table).names;
        const QString literal =
            QLatin1Char('\'') + QString(table).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
        // INSERT has no before image and DELETE no after image; `row` names the alias that carries
        // the rowid.
        const struct {
            const char* event;
            QString before;
            QString after;
            const char* row;
        } kinds[] = {
            {"INSERT", QStringLiteral("NULL"), imageExpression(names, QStringLiteral("NEW.")), "NEW"},
            {"UPDATE", imageExpression(names, QStringLiteral("OLD.")), imageExpression(names, QStringLiteral("NEW.")),
             "NEW"},
            {"DELETE", imageExpression(names, QStringLiteral("OLD.")), QStringLiteral("NULL"), "OLD"},
        };
        for (const auto& kind : kinds) {
            // For table T, the INSERT trigger is named RecordedTINSERT.
            const QString bareName = QStringLiteral("Recorded%1%2").arg(table, QLatin1String(kind.event));
            // A trigger made before the file was replaced by a copy that lacked the table stays in the connection's
            // schema and comes back to life with the table, but IF NOT EXISTS no longer sees it.
            Statement existing(db,
                               QStringLiteral("SELECT 1 FROM sqlite_temp_master WHERE type = 'trigger' AND name = ?1"));
            existing.bindText(1, bareName);
            if (existing.step())
                continue;
            const QString name = quoted(bareName);
            // A TEMP trigger lives only in this connection and is never written to the file; it
            // watches the table in main.
            db.exec(QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS %1 AFTER %2 ON main.%3 WHEN undo_recording() "
                                   "IS NOT NULL BEGIN SELECT undo_record(%4, %5.rowid, %6, %7); END")
                        .arg(name, QLatin1String(kind.event), quoted(table), literal, QLatin1String(kind.row),
                             kind.before, kind.after)
                        .toUtf8()
                        .constData());
        }
    }
}

// Gives the values of one image in column order: texts are decoded as UTF-8, blobs stay byte
// arrays, and 'N' becomes an invalid QVariant.
QVariantList valuesOf(const QByteArray& image) {
    QVariantList values;
    for (const Value& value : decode(image)) {
        switch (value.type) {
        case 'I':
            values << QVariant::fromValue<qlonglong>(value.integer);
            break;
        case 'R':
            values << value.real;
            break;
        case 'T':
            values << QString::fromUtf8(value.bytes);
            break;
        case 'B':
            values << value.bytes;
            break;
        default:
            values << QVariant();
        }
    }
    return values;
}

std::int64_t recordInserted(Database& db, const QString& table, std::int64_t afterRowid) {
    const Columns columns = columnsOf(db, table);
    // undo_record returns 1 for each row, so COUNT calls it once for every row past afterRowid and
    // counts them. The NULL before image makes undoing each one delete the row. This records
    // whether or not recording is on.
    Statement record(db, QStringLiteral("SELECT COUNT(undo_record(?1, rowid, NULL, %1)) FROM %2 WHERE rowid > ?2")
                             .arg(imageExpression(columns.names, QString()), quoted(table)));
    record.bindText(1, table);
    record.bindInt(2, afterRowid);
    record.step();
    return record.intValue(0);
}

QByteArray takeRecorded(Database& db) {
    const std::vector<RowImage> rows = std::move(db.recorder().rows);
    db.recorder().rows.clear();
    return packImages(rows);
}

namespace {

template <typename Number> void appendBigEndian(QByteArray& out, Number value) {
    const Number bits = qToBigEndian(value);
    out.append(reinterpret_cast<const char*>(&bits), sizeof bits);
}

// A null text or image is written as the length 0xffffffff, as QDataStream writes it.
constexpr quint32 kNullLength = 0xffffffffU;

void appendText(QByteArray& out, const QString& text) {
    if (text.isNull()) {
        appendBigEndian(out, kNullLength);
        return;
    }
    // QDataStream writes a QString as its length in bytes, then its UTF-16 units big-endian: "ab"
    // gives 00000004 0061 0062.
    appendBigEndian(out, static_cast<quint32>(text.size() * 2));
    for (const QChar c : text)
        appendBigEndian(out, c.unicode());
}

void appendBytes(QByteArray& out, const QByteArray& bytes) {
    if (bytes.isNull()) {
        appendBigEndian(out, kNullLength);
        return;
    }
    appendBigEndian(out, static_cast<quint32>(bytes.size()));
    out.append(bytes);
}

} // namespace

// A packing: the count, then per row the table, the key and the two images, as QDataStream (version 6.0, big
// endian) writes them; written by hand, as it is on every change.
QByteArray packImages(const std::vector<RowImage>& rows) {
    // This is the exact size, because a null text or image writes only its four length bytes and
    // its size() is 0.
    qsizetype size = 4;
    for (const RowImage& row : rows)
        size += 4 + row.table.size() * 2 + 8 + 4 + row.before.size() + 4 + row.after.size();
    QByteArray packed;
    packed.reserve(size);
    appendBigEndian(packed, static_cast<quint32>(rows.size()));
    for (const RowImage& row : rows) {
        appendText(packed, row.table);
        appendBigEndian(packed, static_cast<qint64>(row.key));
        appendBytes(packed, row.before);
        appendBytes(packed, row.after);
    }
    return packed;
}

std::optional<std::vector<RowImage>> unpackImages(const QByteArray& packed) {
    QDataStream in(packed);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 count = 0;
    in >> count;
    std::vector<RowImage> rows;
    // Each row takes at least its four lengths and key: a count beyond what the bytes can hold is not a packing.
    if (in.status() != QDataStream::Ok || count > static_cast<quint32>(packed.size() / 20))
        return std::nullopt;
    rows.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        RowImage row;
        qint64 key = 0;
        in >> row.table >> key >> row.before >> row.after;
        row.key = key;
        rows.push_back(std::move(row));
    }
    // Bytes left over after the last row also reject the packing.
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return std::nullopt;
    return rows;
}

QByteArray imageOf(Database& db, const QString& table, std::int64_t rowid) {
    KeptStatement query(db, statementsOf(db, table).image);
    query->bindInt(1, rowid);
    // An empty result means there is no row with that rowid; restore relies on this to choose
    // insert over update.
    if (!query->step())
        return {};
    QByteArray image = query->blobValue(0);
    // A row of no columns cannot be: an image is never empty for a stored row.
    return image.isEmpty() ? QByteArray(1, 'N') : image;
}

void restore(Database& db, const QString& table, std::int64_t rowid, const QByteArray& image) {
    const TableStatements& statements = statementsOf(db, table);
    // An empty image stands for no row, so undoing an insert deletes the row.
    if (image.isEmpty()) {
        run(db, statements.remove, {}, rowid);
        return;
    }
    const std::vector<Value> values = decode(image);
    // A table whose column count differs from the image's is refused rather than half-written.
    if (values.size() != static_cast<size_t>(statements.columns))
        throw Error(QStringLiteral("Ångraloggen passar inte tabellen %1.").arg(table));
    if (!imageOf(db, table, rowid).isEmpty()) {
        run(db, statements.update, values, rowid);
        return;
    }
    run(db, statements.insert, values, statements.keyIsRowid ? std::nullopt : std::optional(rowid));
    // In tables whose rows are counted, a key written back may lie in a range recorded as missing,
    // so it is taken off that range.
    if (db.keepsRowCount(table))
        takeOffMissingKeys(db, table, rowid);
}

} // namespace store::rowhistory
