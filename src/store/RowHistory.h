#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <cstdint>

struct sqlite3;

namespace store {

class Database;

// Keeps, for the tables it is installed on, an image of every row before and after each write made on this
// connection while a change is being recorded: the rows go to the table UndoRow (Change, TableName, RowKey,
// Before, After) in the writer's own transaction, by triggers that exist on this connection only, so another
// program writing the file is neither recorded nor disturbed. An image holds each value exactly, with its type;
// an empty image stands for no row.
namespace rowhistory {

// The SQL functions row_image(...) and undo_recording() on a new connection; `recording` holds the change being
// recorded (0: none) for as long as the connection is open.
void registerFunctions(sqlite3* db, const std::int64_t* recording);

// The recording triggers on `tables` (which must exist), for this connection.
void install(Database& db, const QStringList& tables);

// Records, as written by `change`, every row of `table` whose rowid is above `afterRowid` as inserted: one statement
// for rows appended while the recording was paused, in place of a trigger per row. The rows written; every one must
// be new since the rowid was read.
std::int64_t recordInserted(Database& db, const QString& table, std::int64_t change, std::int64_t afterRowid);

// The image of the stored row `rowid` of `table`, empty when there is none.
QByteArray imageOf(Database& db, const QString& table, std::int64_t rowid);

// The values of an image, in the table's column order: a null value invalid, integers as qlonglong, reals as
// double, texts as QString, bytes as QByteArray.
QVariantList valuesOf(const QByteArray& image);

// Makes the stored row `rowid` of `table` what `image` holds: deleted for an empty image, written back with its
// key for a row that is gone, overwritten otherwise. A row written back into a table whose row count is kept
// is taken off that table's missing keys.
void restore(Database& db, const QString& table, std::int64_t rowid, const QByteArray& image);

} // namespace rowhistory

} // namespace store
