// Opening a database: the side tables the program keeps beside the five tables, by file version.
#include "LedgerFixture.h"
#include "store/Schema.h"

#include <QFile>
#include <QtTest>

namespace {

// A file that cannot be opened gives an empty array.
QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class LedgerSessionTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { useTestLocale(); }

    // Rows 1 and 3 remain after the delete, and user_version 0 marks a file without the side
    // tables; opening must count 2 rows, not the highest key 3, and position 1 must skip the gap
    // to id 3.
    void olderFile_getsSideTablesCountedOnce() {
        LedgerFixture f;
        f.db.sql(QStringLiteral("INSERT INTO Utgift (UtSumma) VALUES (1), (2), (3)"));
        f.db.sql(QStringLiteral("DELETE FROM Utgift WHERE Id = 2"));
        QCOMPARE(f.db.scalar(QStringLiteral("PRAGMA user_version")).toInt(), 0);
        f.open();
        QCOMPARE(f.db.scalar(QStringLiteral("PRAGMA user_version")).toInt(), store::kSchemaVersion);
        QCOMPARE(f.db.scalar(QStringLiteral("SELECT Rows FROM RowCounts WHERE TableName = 'Utgift'")).toInt(), 2);
        QCOMPARE(f.session.utgift.recordCount(), 2);
        QVERIFY(f.session.utgift.moveToRow(1));
        QCOMPARE(f.session.utgift.currentRowId(), 3);
    }

    // The trigger is dropped and a row inserted while the session is closed; on opening the
    // trigger is made again and RowCounts agrees with the one row the table holds.
    void sideTablesRemovedByAnotherProgram_areMadeAgain() {
        LedgerFixture f;
        f.open();
        f.session.close();
        f.db.sql(QStringLiteral("DROP TRIGGER UtgiftAdded"));
        f.db.sql(QStringLiteral("INSERT INTO Utgift (UtSumma) VALUES (5)"));
        f.open();
        QCOMPARE(f.db.scalar(QStringLiteral("SELECT Rows FROM RowCounts WHERE TableName = 'Utgift'")).toInt(), 1);
        QCOMPARE(f.db.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_schema WHERE name = 'UtgiftAdded'")).toInt(),
                 1);
    }

    // A user_version above kSchemaVersion marks a file from a newer program; opening must throw,
    // leave every byte of the file as it was and create no RowCounts table.
    void newerFile_isRefusedAndLeftAsItIs() {
        LedgerFixture f;
        f.db.sql(QStringLiteral("PRAGMA user_version = %1").arg(store::kSchemaVersion + 1));
        const QByteArray before = bytesOf(f.db.dbFile());
        QVERIFY_THROWS_EXCEPTION(store::Error, f.open());
        // Opened a second time only to read the message of the error.
        try {
            f.open();
        } catch (const store::Error& e) {
            QVERIFY2(e.message().contains(QStringLiteral("nyare version")), qPrintable(e.message()));
        }
        QVERIFY(!f.session.isOpen());
        QCOMPARE(bytesOf(f.db.dbFile()), before);
        QVERIFY(!f.db.scalar(QStringLiteral("SELECT 1 FROM sqlite_schema WHERE name = 'RowCounts'")).isValid());
    }
};

QTEST_GUILESS_MAIN(LedgerSessionTest)
#include "tst_ledger_session.moc"
