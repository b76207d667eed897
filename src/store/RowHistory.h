#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

struct sqlite3;

namespace store {

class Database;

// Keeps, for the tables it is installed on, an image of every row before and after each write made on this
// connection while a change is being recorded: triggers that exist on this connection only hand the images to the
// connection's recorder, so another program writing the file is neither recorded nor disturbed; the writer takes
// them as one packed value to store with its change, in its own transaction. An image holds each value exactly, with
// its type; an empty image stands for no row.
namespace rowhistory {

// One row as a change wrote it: its images before and after.
struct RowImage {
    QString table;
    std::int64_t key = 0;
    QByteArray before;
    QByteArray after;
};

// The statements that read and write the rows of one recorded table, made once per connection.
struct TableStatements {
    qsizetype columns = 0;
    bool keyIsRowid = false; // one column is the rowid under a name of its own
    QString image;           // a row's image, by rowid
    QString update;          // every column from ?1 on, the rowid after them
    QString insert;          // the same as a new row, its key after them unless a column holds it
    QString remove;          // by rowid
};

// What the recording triggers of one connection keep: whether a change is being recorded, and its rows so far;
// and the statements of the recorded tables, made when first needed.
struct Recorder {
    bool on = false;
    std::vector<RowImage> rows;
    std::map<QString, TableStatements> tables;
    // What the undo log holds, as counted at a data_version: the writer follows its own changes; another
    // connection's commit, or a rollback, makes it unknown.
    struct Log {
        std::int64_t dataVersion = 0;
        std::int64_t count = 0;
        // The newest change's number while none is taken back; unknown after an undo or redo.
        std::optional<std::int64_t> newestNoneUndone;
    };
    std::optional<Log> logged;
};

// The SQL functions row_image(...), undo_recording() and undo_record(...) on a new connection, for as long as it is
// open.
void registerFunctions(sqlite3* db, Recorder* recorder);

// The recording triggers on `tables` (which must exist), for this connection.
void install(Database& db, const QStringList& tables);

// Records every row of `table` whose rowid is above `afterRowid` as inserted: one statement for rows appended while
// the recording was paused, in place of a trigger per row. The rows written; every one must be new since the rowid
// was read.
std::int64_t recordInserted(Database& db, const QString& table, std::int64_t afterRowid);

// The images recorded since the last take, in the order written, packed into one value; they are forgotten.
QByteArray takeRecorded(Database& db);

// Images packed into one value and back; nothing for a value that is not such a packing.
QByteArray packImages(const std::vector<RowImage>& rows);
std::optional<std::vector<RowImage>> unpackImages(const QByteArray& packed);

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
