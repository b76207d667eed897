// Backups made and restored from within the program.
#include "LedgerFixture.h"
#include "ledger/Accounts.h"
#include "ledger/Backups.h"
#include "ledger/Entries.h"
#include "ledger/Undo.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using ledger::Refusal;

namespace {

// Wraps a stored amount as an Ok parse result, so tests skip the text parsing.
store::ParsedAmount typed(qint64 units) {
    return {store::ParseStatus::Ok, units};
}

// Account 1 holds 10000000, that is 1 000,00, and account 2 holds 0. open() runs after these rows
// are in place.
struct Fixture : LedgerFixture {
    Fixture() {
        db.sql(QStringLiteral("INSERT INTO Konto2 (Konto, Knamn, Ktyp, Ksumma, Kdebit) VALUES (1, 'Lön', 'Lönekonto', "
                              "10000000, 'D'), (2, 'Spar', 'Sparkonto', 0, 'D')"));
        open();
    }
    // QVERIFY inside this helper returns only from the helper on failure, so the calling test goes
    // on past a failed add.
    void addExpense(qint64 units) {
        QVERIFY(ledger::addEntry(session, {ledger::EntryKind::Expense,
                                           QStringLiteral("1"),
                                           QStringLiteral("4100"),
                                           typed(units),
                                           QStringLiteral("2026-03-02"),
                                           {2026, 3}})
                    .ok());
    }
};

} // namespace

class LedgerBackupsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { useTestLocale(); }

    void backUpNowThenRestore_roundTripsEveryTable_andTheKeptCopyTakesItBack() {
        Fixture f;
        f.addExpense(12345);
        const QString atBackup = f.db.dump();
        // The file name is built from the fixture clock, which this test expects to read
        // 2026-03-10 12:00:00.
        const QString copy = ledger::backUpNow(f.session);
        QCOMPARE(QFileInfo(copy).fileName(), QStringLiteral("slantvis-2026-03-10-120000.db"));
        // Changes made after the copy give the restore something to discard, and they are captured
        // in beforeRestore.
        f.addExpense(1);
        QVERIFY(ledger::transfer(f.session, {QStringLiteral("1"), QStringLiteral("2"), typed(99)}).ok());
        const QString beforeRestore = f.db.dump();

        const auto restored = ledger::restoreBackup(f.session, copy);
        QVERIFY(restored.ok());
        QCOMPARE(f.db.dump(), atBackup);
        // The program goes on with the restored rows: its tables, counts and undo log are those of the copy.
        QCOMPARE(f.session.utgift.recordCount(), 1);
        // The undo log after the restore is the copy's own, holding only the single expense made
        // before the backup.
        QCOMPARE(ledger::loggedChanges(f.session).size(), 1u);
        // Adding and undoing after the restore must land back on the backup state, which shows the
        // restored log and counts are in use.
        f.addExpense(7);
        QVERIFY(ledger::undo(f.session).ok());
        QCOMPARE(f.db.dump(), atBackup);

        // Restoring keeps the replaced database as a copy whose name contains
        // "före-återställning". Restoring that copy brings back the state from just before the
        // restore.
        QVERIFY(QFileInfo(restored.value.keptAs).fileName().contains(QStringLiteral("före-återställning")));
        QVERIFY(ledger::restoreBackup(f.session, restored.value.keptAs).ok());
        QCOMPARE(f.db.dump(), beforeRestore);
    }

    void copies_areListedNewestFirstWithSizeAndEntries() {
        Fixture f;
        f.addExpense(1);
        ledger::backUpNow(f.session);
        // The clock moves on an hour so the second copy gets a later name and sorts first.
        f.clock.current = f.clock.current.addSecs(3600);
        f.addExpense(2);
        const QString later = ledger::backUpNow(f.session);
        const std::vector<store::BackupCopy> copies = ledger::backupCopies(f.session);
        QCOMPARE(copies.size(), 2u);
        QCOMPARE(copies[0].path, later);
        QCOMPARE(copies[0].entries, 2);
        QCOMPARE(copies[1].entries, 1);
        QVERIFY(copies[0].bytes > 0);
        QVERIFY(copies[0].problem.isEmpty());
    }

    void damagedOrNewerCopy_isRefusedAndNothingChanges_data() {
        QTest::addColumn<QByteArray>("damage");
        QTest::newRow("cut short") << QByteArray("cut");
        QTest::newRow("not a database") << QByteArray("text");
        QTest::newRow("of a newer version") << QByteArray("newer");
    }
    // A copy is cut to half its size, overwritten at the start with text, or replaced by a
    // database whose user_version is 999.
    void damagedOrNewerCopy_isRefusedAndNothingChanges() {
        QFETCH(QByteArray, damage);
        Fixture f;
        const QString copy = ledger::backUpNow(f.session);
        QFile file(copy);
        if (damage == "newer") {
            LedgerFixture other;
            other.db.sql(QStringLiteral("PRAGMA user_version = 999"));
            QFile::remove(copy);
            QVERIFY(QFile::copy(other.db.dbFile(), copy));
        } else {
            QVERIFY(file.open(QIODevice::ReadWrite));
            if (damage == "cut")
                QVERIFY(file.resize(file.size() / 2));
            else
                file.write("Det här är ingen databas.");
            file.close();
        }
        f.addExpense(5);
        const QString before = f.db.dump();
        const int copiesBefore = static_cast<int>(ledger::backupCopies(f.session).size());
        // Only one copy exists, so front() is the damaged one, and the listing must report a
        // problem with it.
        QVERIFY(!ledger::backupCopies(f.session).front().problem.isEmpty());
        QCOMPARE(ledger::restoreBackup(f.session, copy).refusal, Refusal::DamagedCopy);
        QCOMPARE(f.db.dump(), before);
        // A refused restore keeps no copy of the current database, so the number of copies stays
        // the same.
        QCOMPARE(static_cast<int>(ledger::backupCopies(f.session).size()), copiesBefore);
    }

    // A copy made before the program kept side tables is brought up to date when restored.
    void olderCopy_isUpgradedOnRestore() {
        Fixture f;
        LedgerFixture old;
        old.db.sql(QStringLiteral("INSERT INTO Konto2 (Konto, Knamn, Ksumma, Kdebit) VALUES (1, 'Gammal', 0, 'D')"));
        // The two rows go in with raw SQL, so the kept row count for Utgift must be worked out on
        // restore: it reads 2.
        old.db.sql(QStringLiteral("INSERT INTO Utgift (UtKonto, UtSumma) VALUES ('1', 5), ('1', 6)"));
        const QString copy = f.session.directory() + QStringLiteral("/Backup/slantvis-2020-01-01.db");
        // QFile::copy does not create missing directories, so the Backup folder is made first.
        QDir().mkpath(f.session.directory() + QStringLiteral("/Backup"));
        QVERIFY(QFile::copy(old.db.dbFile(), copy));
        QVERIFY(ledger::restoreBackup(f.session, copy).ok());
        QCOMPARE(f.db.scalar(QStringLiteral("SELECT Rows FROM RowCounts WHERE TableName = 'Utgift'")).toInt(), 2);
        QCOMPARE(f.session.utgift.recordCount(), 2);
        // Adding and undoing shows that the upgraded copy has a working undo log.
        f.addExpense(3);
        QVERIFY(ledger::undo(f.session).ok());
    }
};

QTEST_GUILESS_MAIN(LedgerBackupsTest)
#include "tst_ledger_backups.moc"
