#include "store/Schema.h"

#include "store/Database.h"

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
}

} // namespace store
