#include "store/Schema.h"

#include "store/Database.h"
#include "store/RowHistory.h"
#include "store/SearchTables.h"

#include <QStringList>

namespace store {

namespace {

const QStringList& countedTables() {
    static const QStringList tables{QStringLiteral("Inkomst"), QStringLiteral("Utgift")};
    return tables;
}

void createImportTables(Database& db) {
    // EntryTable and EntryId name the row written (no row for an expense on 9900: EntryId NULL); BookedOn
    // is the ISO date and Amount the signed amount of the file's row.
    db.exec("CREATE TABLE IF NOT EXISTS ImportedText (EntryTable TEXT NOT NULL, EntryId INTEGER, "
            "Account TEXT NOT NULL, BookedOn TEXT NOT NULL, Amount INTEGER NOT NULL, BankText TEXT NOT NULL)");
    db.exec("CREATE INDEX IF NOT EXISTS ImportedTextByEntry ON ImportedText (EntryTable, EntryId)");
    db.exec("CREATE INDEX IF NOT EXISTS ImportedTextByRow ON ImportedText (Account, BookedOn, Amount)");
    db.exec("CREATE TABLE IF NOT EXISTS CategoryRule (Kind TEXT NOT NULL, Pattern TEXT NOT NULL, "
            "Category TEXT NOT NULL, PRIMARY KEY (Kind, Pattern))");
    db.exec("CREATE TABLE IF NOT EXISTS CsvMapping (Shape TEXT NOT NULL PRIMARY KEY, Delimiter TEXT NOT NULL, "
            "SkipRows INTEGER NOT NULL, DateColumn INTEGER NOT NULL, TextColumn INTEGER NOT NULL, "
            "AmountColumn INTEGER NOT NULL, InColumn INTEGER NOT NULL, OutColumn INTEGER NOT NULL, "
            "DecimalSign TEXT NOT NULL, DateForm TEXT NOT NULL)");
}

// The log keeps each change's row images packed in the change's own row, under no index: a change then writes one
// page of the log beside its rows. Each change takes the images it had in the table of images, in their order.
void createUndoLog(Database& db, const char* name) {
    db.exec(QStringLiteral("CREATE TABLE %1 (Id INTEGER PRIMARY KEY, Description TEXT NOT NULL, MadeAt TEXT NOT NULL, "
                           "Undone INTEGER NOT NULL DEFAULT 0, Rows BLOB NOT NULL)")
                .arg(QLatin1String(name))
                .toUtf8()
                .constData());
}

void packUndoImages(Database& db) {
    createUndoLog(db, "UndoLogPacked");
    if (db.tableExists(QStringLiteral("UndoLog")) && db.tableExists(QStringLiteral("UndoRow"))) {
        Statement changes(db, QStringLiteral("SELECT Id, Description, MadeAt, Undone FROM UndoLog ORDER BY Id"));
        Statement images(db, QStringLiteral("SELECT TableName, RowKey, Before, After FROM UndoRow WHERE Change = ?1 "
                                            "ORDER BY Id"));
        Statement add(db, QStringLiteral("INSERT INTO UndoLogPacked (Id, Description, MadeAt, Undone, Rows) "
                                         "VALUES (?1, ?2, ?3, ?4, ?5)"));
        while (changes.step()) {
            std::vector<rowhistory::RowImage> rows;
            images.reset();
            images.bindInt(1, changes.intValue(0));
            while (images.step())
                rows.push_back({images.textValue(0), images.intValue(1), images.blobValue(2), images.blobValue(3)});
            add.reset();
            add.bindInt(1, changes.intValue(0));
            add.bindText(2, changes.textValue(1));
            add.bindText(3, changes.textValue(2));
            add.bindInt(4, changes.intValue(3));
            add.bindBlob(5, rowhistory::packImages(rows));
            add.step();
        }
    }
    db.exec("DROP TABLE IF EXISTS UndoRow");
    db.exec("DROP TABLE IF EXISTS UndoLog");
    db.exec("ALTER TABLE UndoLogPacked RENAME TO UndoLog");
}

struct Step {
    int version;
    void (*apply)(Database& db);
};

// The steps from each version to the next, in order.
const Step kSteps[] = {
    {1, [](Database& db) { db.keepRowCounts(countedTables()); }},
    {2,
     [](Database& db) {
         db.exec("CREATE TABLE IF NOT EXISTS UndoLog (Id INTEGER PRIMARY KEY AUTOINCREMENT, Description TEXT NOT NULL, "
                 "MadeAt TEXT NOT NULL, Undone INTEGER NOT NULL DEFAULT 0)");
         db.exec("CREATE INDEX IF NOT EXISTS UndoLogByState ON UndoLog (Undone, Id)");
         db.exec("CREATE TABLE IF NOT EXISTS UndoRow (Id INTEGER PRIMARY KEY, Change INTEGER NOT NULL, "
                 "TableName TEXT NOT NULL, RowKey INTEGER NOT NULL, Before BLOB, After BLOB)");
         db.exec("CREATE INDEX IF NOT EXISTS UndoRowByChange ON UndoRow (Change, Id)");
     }},
    {3, createImportTables},
    {4, keepSearchTables},
    {5, packUndoImages},
};

} // namespace

int schemaVersion(Database& db) {
    Statement query(db, QStringLiteral("PRAGMA user_version"));
    return query.step() ? static_cast<int>(query.intValue(0)) : 0;
}

void upgradeSchema(Database& db) {
    for (const Step& step : kSteps) {
        if (schemaVersion(db) >= step.version)
            continue;
        Transaction transaction(db);
        step.apply(db);
        db.exec(QStringLiteral("PRAGMA user_version = %1").arg(step.version).toUtf8().constData());
        transaction.commit();
    }
    // A program that does not know the side tables may have dropped them: what is missing is made again and
    // counted once.
    db.keepRowCounts(countedTables());
    if (!db.tableExists(QStringLiteral("ImportedText")) || !db.tableExists(QStringLiteral("CategoryRule")) ||
        !db.tableExists(QStringLiteral("CsvMapping"))) {
        Transaction transaction(db);
        createImportTables(db);
        transaction.commit();
    }
    if (!db.tableExists(QStringLiteral("UndoLog"))) {
        Transaction transaction(db);
        createUndoLog(db, "UndoLog");
        transaction.commit();
    }
    keepSearchTables(db);
}

} // namespace store
