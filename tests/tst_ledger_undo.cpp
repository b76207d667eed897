// Taking changes back and making them again, exactly, from the undo log kept in the database.
#include "LedgerFixture.h"
#include "ledger/Accounts.h"
#include "ledger/Chart.h"
#include "ledger/Entries.h"
#include "ledger/Recurring.h"
#include "ledger/Undo.h"
#include "store/RowHistory.h"

#include <QtTest>
#include <functional>

using ledger::Refusal;

namespace {

// One whole amount in stored units; 1000 * kUnits is the 10000000 balance of account 1.
constexpr qint64 kUnits = 10000;

// An amount as if typed by the user and parsed without error.
store::ParsedAmount typed(qint64 units) {
    return {store::ParseStatus::Ok, units};
}

// Accounts 1 "Lön" (1 000,00) and 2 "Spar" (0); three expenses and an income on account 1; one recurring expense
// due since 1 March; a budget on 4100.
struct Fixture : LedgerFixture {
    Fixture() {
        // Accounts 1 and 2 take the low keys, so the refusal rows expect the account createAccount
        // adds to get key 3.
        db.sql(QStringLiteral("INSERT INTO Konto2 (Konto, Knamn, Ktyp, Ksumma, Kdebit) VALUES (1, 'Lön', 'Lönekonto', "
                              "10000000, 'D'), (2, 'Spar', 'Sparkonto', 0, 'D')"));
        // Expenses 1 to 3, dated 1 to 3 March 2026 with amounts 12345, 24690 and 37035, all on
        // 4100 and account 1.
        for (int i = 1; i <= 3; ++i)
            db.sql(QStringLiteral("INSERT INTO Utgift (UtDatum, UtKonto, UtYear, UtMonth, UtSumma, UtPKonto) VALUES "
                                  "('2026-03-0%1', '1', 2026, 3, %2, '4100')")
                       .arg(i)
                       .arg(i * 12345));
        db.sql(QStringLiteral("INSERT INTO Inkomst (InDatum, InKonto, InYear, InMonth, InSumma, InTyp) VALUES "
                              "('2026-03-01', '1', 2026, 3, 250000, '1100')"));
        // Due on 1 March with interval 1: the one row the "booking" change expects
        // bookDueRecurring to book.
        db.sql(QStringLiteral("INSERT INTO Period (PeriodNamn, PeriodKP, PeriodSumma, PeriodIntervall, PeriodKonto, "
                              "PeriodNext) VALUES ('Hyra', '3100', 80000000, 1, '1', '2026-03-01')"));
        // A budget with a fraction, which the "set budget" row replaces with 2000 and undo must
        // bring back exactly.
        db.sql(QStringLiteral("UPDATE Kontoplan SET KPBudget = 1500.5 WHERE KPnummer = '4100'"));
        // Opened after all rows are written, so the session starts from them with an empty log.
        open();
    }
    qint64 loggedCount() { return db.scalar(QStringLiteral("SELECT COUNT(*) FROM UndoLog")).toLongLong(); }
    // The row images of the newest change in the log.
    std::vector<store::rowhistory::RowImage> newestImages() {
        // The Rows blob of the highest Id is read as hex text and decoded; a packing unpackImages
        // cannot read gives an empty list, so size checks fail instead of reading an empty
        // optional.
        const QByteArray packed = QByteArray::fromHex(
            db.scalar(QStringLiteral("SELECT hex(Rows) FROM UndoLog ORDER BY Id DESC LIMIT 1")).toByteArray());
        return store::rowhistory::unpackImages(packed).value_or(std::vector<store::rowhistory::RowImage>{});
    }
};

using Change = std::function<bool(ledger::Session&)>;

} // namespace

// Lets the change and refusal types be columns for QTest::addColumn and QFETCH.
Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(ledger::Refusal)

class LedgerUndoTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { useTestLocale(); }

    // Each row makes one change through the ledger functions and returns whether it succeeded; the
    // test checks that the one logged change takes the whole file back and forward.
    void everyChange_undoesToTheSameRowsAndRedoesToTheSameRows_data() {
        QTest::addColumn<Change>("change");
        using ledger::EntryKind;
        QTest::newRow("create account") << Change([](ledger::Session& s) {
            return ledger::createAccount(s, {QStringLiteral("Ny"), {}, QStringLiteral("Plånbok"), typed(5), {}}).ok();
        });
        // Account 1 carries the three expenses, the income and the recurring expense, so undo must
        // bring back rows in several tables.
        QTest::newRow("delete account with rows")
            << Change([](ledger::Session& s) { return ledger::deleteAccount(s, 1).ok(); });
        QTest::newRow("add expense") << Change([](ledger::Session& s) {
            return ledger::addEntry(s, {EntryKind::Expense,
                                        QStringLiteral("1"),
                                        QStringLiteral("4100"),
                                        typed(8990000),
                                        QStringLiteral("2026-03-02"),
                                        {2026, 3}})
                .ok();
        });
        QTest::newRow("add income") << Change([](ledger::Session& s) {
            return ledger::addEntry(s, {EntryKind::Income,
                                        QStringLiteral("2"),
                                        QStringLiteral("1100"),
                                        typed(1),
                                        QStringLiteral("2026-03-02"),
                                        {2026, 4}})
                .ok();
        });
        // The category kNoExpenseRowCategory, named 9900 in the row title.
        QTest::newRow("expense on 9900") << Change([](ledger::Session& s) {
            return ledger::addEntry(s, {EntryKind::Expense,
                                        QStringLiteral("1"),
                                        ledger::kNoExpenseRowCategory,
                                        typed(3),
                                        QStringLiteral("2026-03-02"),
                                        {2026, 3}})
                .ok();
        });
        // Deleting id 2 leaves a gap between 1 and 3 that undo must close; deleting id 3 removes
        // the highest key.
        QTest::newRow("delete middle expense")
            << Change([](ledger::Session& s) { return ledger::deleteEntry(s, EntryKind::Expense, 2).ok(); });
        QTest::newRow("delete last expense")
            << Change([](ledger::Session& s) { return ledger::deleteEntry(s, EntryKind::Expense, 3).ok(); });
        QTest::newRow("delete income") << Change(
            [](ledger::Session& s) { return ledger::deleteEntry(s, EntryKind::Income, 1).ok(); });
        QTest::newRow("transfer") << Change([](ledger::Session& s) {
            return ledger::transfer(s, {QStringLiteral("1"), QStringLiteral("2"), typed(1234567)}).ok();
        });
        // The change succeeds only when exactly the one due recurring expense is booked at the
        // session's s.now().
        QTest::newRow("booking") << Change(
            [](ledger::Session& s) { return ledger::bookDueRecurring(s, s.now()).booked == 1; });
        QTest::newRow("save recurring") << Change([](ledger::Session& s) {
            // A negative amount on account 2 with interval 3.
            return ledger::saveRecurring(s, {typed(-7), QStringLiteral("Bidrag"), QStringLiteral("3100"),
                                             QStringLiteral("2"), 3, QDate(2026, 5, 31)})
                .ok();
        });
        QTest::newRow("delete recurring")
            << Change([](ledger::Session& s) { return ledger::deleteRecurring(s, 1).ok(); });
        QTest::newRow("add category") << Change([](ledger::Session& s) {
            return ledger::addCategory(s, QStringLiteral("4150"), QStringLiteral("Godis"),
                                       ledger::CategoryType::Expense)
                .ok();
        });
        QTest::newRow("set budget over a budget with decimals")
            << Change([](ledger::Session& s) { return ledger::setBudget(s, QStringLiteral("4100"), 2000).ok(); });
        // std::nullopt removes the budget instead of setting one.
        QTest::newRow("remove budget") << Change(
            [](ledger::Session& s) { return ledger::setBudget(s, QStringLiteral("4100"), std::nullopt).ok(); });
    }
    void everyChange_undoesToTheSameRowsAndRedoesToTheSameRows() {
        QFETCH(Change, change);
        Fixture f;
        // The whole database as text; equal dumps are taken to mean the same rows.
        const QString before = f.db.dump();
        QVERIFY(change(f.session));
        const QString after = f.db.dump();
        QVERIFY(after != before);
        // One change writes exactly one log entry, however many rows it touches.
        QCOMPARE(f.loggedCount(), 1);

        const auto undone = ledger::undo(f.session);
        QVERIFY(undone.ok());
        QVERIFY(!undone.value.isEmpty());
        QCOMPARE(f.db.dump(), before);
        // The only change is undone, so a second undo is refused rather than reaching further
        // back.
        QCOMPARE(ledger::undo(f.session).refusal, Refusal::NothingToUndo);

        QVERIFY(ledger::redo(f.session).ok());
        QCOMPARE(f.db.dump(), after);
        QCOMPARE(ledger::redo(f.session).refusal, Refusal::NothingToRedo);
        // Undo after redo must give the same dump again, so redo leaves the change as undoable as
        // the first time.
        QVERIFY(ledger::undo(f.session).ok());
        QCOMPARE(f.db.dump(), before);

        // The tables follow: counts and positions as the rows stand, the kept counts too.
        QCOMPARE(f.session.utgift.recordCount(),
                 f.db.scalar(QStringLiteral("SELECT COUNT(*) FROM Utgift")).toLongLong());
        // The table's own count and the kept count in RowCounts must follow the rows undo wrote,
        // not stay at what the change left.
        QCOMPARE(f.db.scalar(QStringLiteral("SELECT Rows FROM RowCounts WHERE TableName = 'Utgift'")).toLongLong(),
                 f.session.utgift.recordCount());
        // Position 1 is the second row; after undo ids 1 to 3 are all back, so it is id 2 even for
        // the rows that deleted it.
        QVERIFY(f.session.utgift.moveToRow(1));
        QCOMPARE(f.session.utgift.currentRowId(), 2);
        // MissingKeys records ranges of keys absent from a table; after undo no Utgift row may lie
        // inside such a range, so a key brought back must leave its range.
        QCOMPARE(f.db.scalar(QStringLiteral("SELECT COUNT(*) FROM MissingKeys m JOIN Utgift u ON u.Id BETWEEN "
                                            "m.FromKey AND m.ToKey WHERE m.TableName = 'Utgift'"))
                     .toLongLong(),
                 0);
    }

    void changesAreTakenBackNewestFirst_andANewChangeDropsTheRedoSide() {
        Fixture f;
        const QString start = f.db.dump();
        // The first transfer moves 1,00 from Lön to Spar; the second moves half of that back.
        QVERIFY(ledger::transfer(f.session, {QStringLiteral("1"), QStringLiteral("2"), typed(kUnits)}).ok());
        const QString afterFirst = f.db.dump();
        QVERIFY(ledger::transfer(f.session, {QStringLiteral("2"), QStringLiteral("1"), typed(kUnits / 2)}).ok());
        // Undo takes the newest change back first, the second transfer, leaving the file as after
        // the first.
        QVERIFY(ledger::undo(f.session).ok());
        QCOMPARE(f.db.dump(), afterFirst);
        QVERIFY(ledger::undo(f.session).ok());
        QCOMPARE(f.db.dump(), start);
        QVERIFY(ledger::redo(f.session).ok());
        QCOMPARE(f.db.dump(), afterFirst);
        // A new change after an undo drops the undone second transfer, so redo has nothing left.
        QVERIFY(ledger::setBudget(f.session, QStringLiteral("4100"), 7).ok());
        QCOMPARE(ledger::redo(f.session).refusal, Refusal::NothingToRedo);
        // loggedChanges lists newest first: the budget, then the first transfer; the dropped
        // transfer is gone.
        const std::vector<ledger::LoggedChange> log = ledger::loggedChanges(f.session);
        QCOMPARE(log.size(), 2u);
        QVERIFY(log[0].description.startsWith(QStringLiteral("budget")));
        QCOMPARE(log[1].description, QStringLiteral("överföring %1 från Lön till Spar").arg(store::money2(kUnits)));
    }

    void undo_refusesAndChangesNothing_data() {
        // Each SQL runs after account 3 has been created, as another program would.
        QTest::addColumn<QString>("outside"); // SQL another program runs after the change
        QTest::addColumn<Refusal>("refusal");
        // Changing or deleting the new account makes its row differ from the logged image, which
        // undo refuses as ChangedElsewhere.
        QTest::newRow("balance changed by another program")
            << "UPDATE Konto2 SET Ksumma = Ksumma + 1 WHERE Konto = 3" << Refusal::ChangedElsewhere;
        QTest::newRow("account deleted by another program")
            << "DELETE FROM Konto2 WHERE Konto = 3" << Refusal::ChangedElsewhere;
        // A row that refers to account 3 makes undo refuse to delete the account as StillUsed.
        QTest::newRow("an expense on the new account since")
            << "INSERT INTO Utgift (UtKonto, UtSumma) VALUES ('3', 1)" << Refusal::StillUsed;
        QTest::newRow("a recurring expense on it since")
            << "INSERT INTO Period (PeriodNamn, PeriodKonto) VALUES ('x', '3')" << Refusal::StillUsed;
    }
    void undo_refusesAndChangesNothing() {
        QFETCH(QString, outside);
        QFETCH(Refusal, refusal);
        Fixture f;
        QVERIFY(
            ledger::createAccount(f.session, {QStringLiteral("Ny"), {}, QStringLiteral("Plånbok"), typed(5), {}}).ok());
        f.db.sql(outside);
        const QString before = f.db.dump();
        QCOMPARE(ledger::undo(f.session).refusal, refusal);
        QCOMPARE(f.db.dump(), before);
        // A refused undo leaves the one log entry on the undo side.
        QCOMPARE(f.db.scalar(QStringLiteral("SELECT Undone FROM UndoLog")).toInt(), 0);
    }

    void log_agreesWithTheRowsUntilAnotherProgramChangesOne() {
        Fixture f;
        QVERIFY(ledger::transfer(f.session, {QStringLiteral("1"), QStringLiteral("2"), typed(5)}).ok());
        QVERIFY(ledger::deleteEntry(f.session, ledger::EntryKind::Expense, 2).ok());
        QVERIFY(ledger::undo(f.session).ok());
        // After the transfer and the undone delete, every logged image agrees with the rows as
        // they stand.
        QVERIFY(ledger::undoLogDisagreements(f.session).isEmpty());
        // Renaming account 2 outside the session makes its row differ from the transfer's image,
        // reported by table name and key.
        f.db.sql(QStringLiteral("UPDATE Konto2 SET Knamn = 'Annat' WHERE Konto = 2"));
        QCOMPARE(ledger::undoLogDisagreements(f.session), QStringList{QStringLiteral("Konto2 rad 2")});
    }

    // The log is written in the change's own transaction: a change that fails leaves no trace in it.
    void failedChange_leavesNothingLogged() {
        Fixture f;
        // Adding an expense writes Konto2 for the balance, so the hook throws inside the
        // operation, after the expense row is written.
        f.session.database.setWriteHook([](const QString& table) {
            if (table == QLatin1String("Konto2"))
                throw store::Error(QStringLiteral("disken är full"));
        });
        QVERIFY_THROWS_EXCEPTION(store::Error, (void)ledger::addEntry(f.session, {ledger::EntryKind::Expense,
                                                                                  QStringLiteral("1"),
                                                                                  QStringLiteral("4100"),
                                                                                  typed(1),
                                                                                  QStringLiteral("d"),
                                                                                  {2026, 3}}));
        f.session.database.setWriteHook({});
        // The expense row and its log entry are rolled back together.
        QCOMPARE(f.loggedCount(), 0);
        // A later transfer logs one change holding just the two account images.
        QVERIFY(ledger::transfer(f.session, {QStringLiteral("1"), QStringLiteral("2"), typed(1)}).ok());
        QCOMPARE(f.loggedCount(), 1);
        QCOMPARE(f.newestImages().size(), 2); // the two balances, nothing of the failed write
    }

    void log_keepsTheNewestChanges() {
        Fixture f;
        // kKeptChanges + 5 changes, ids from 1 upward, leave only the newest kKeptChanges; the
        // lowest kept id 6 shows ids 1 to 5 were dropped.
        for (int i = 0; i < ledger::kKeptChanges + 5; ++i)
            QVERIFY(ledger::setBudget(f.session, QStringLiteral("4100"), 1 + i).ok());
        QCOMPARE(f.loggedCount(), ledger::kKeptChanges);
        QCOMPARE(f.db.scalar(QStringLiteral("SELECT MIN(Id) FROM UndoLog")).toLongLong(), 6);
        // Changes dropped by another program are counted again, not taken for kept ones.
        f.db.sql(QStringLiteral("DELETE FROM UndoLog WHERE Id < 16"));
        // Ids 6 to 15, ten entries, are now gone, leaving kKeptChanges - 10; five new changes
        // bring it to kKeptChanges - 5 and none of them is pruned.
        for (int i = 0; i < 5; ++i)
            QVERIFY(ledger::setBudget(f.session, QStringLiteral("4100"), 7 + i).ok());
        QCOMPARE(f.loggedCount(), ledger::kKeptChanges - 5);
    }

    void fileWithTheEarlierLogForm_keepsItsChangesToTakeBack() {
        Fixture f;
        const QString before = f.db.dump();
        QVERIFY(ledger::addEntry(f.session, {ledger::EntryKind::Expense,
                                             QStringLiteral("1"),
                                             QStringLiteral("4100"),
                                             typed(899 * kUnits),
                                             QStringLiteral("2026-03-02"),
                                             {2026, 3}})
                    .ok());
        const QString after = f.db.dump();
        // Adding an expense logs two images: the new row and the account's balance.
        const std::vector<store::rowhistory::RowImage> images = f.newestImages();
        QCOMPARE(images.size(), 2);
        f.session.close();
        // The log as the earlier form kept it: the changes without their images, the images a row each.
        f.db.sql(QStringLiteral("CREATE TABLE UndoLogEarlier (Id INTEGER PRIMARY KEY AUTOINCREMENT, Description TEXT "
                                "NOT NULL, MadeAt TEXT NOT NULL, Undone INTEGER NOT NULL DEFAULT 0)"));
        // The earlier form has no Rows column; the table is made anew with the same ids and states
        // and renamed in place.
        f.db.sql(QStringLiteral("INSERT INTO UndoLogEarlier SELECT Id, Description, MadeAt, Undone FROM UndoLog"));
        f.db.sql(QStringLiteral("DROP TABLE UndoLog"));
        f.db.sql(QStringLiteral("ALTER TABLE UndoLogEarlier RENAME TO UndoLog"));
        f.db.sql(QStringLiteral("CREATE INDEX UndoLogByState ON UndoLog (Undone, Id)"));
        // UndoRow holds one image per row, tied to its change by the Change column.
        f.db.sql(QStringLiteral("CREATE TABLE UndoRow (Id INTEGER PRIMARY KEY, Change INTEGER NOT NULL, TableName "
                                "TEXT NOT NULL, RowKey INTEGER NOT NULL, Before BLOB, After BLOB)"));
        f.db.sql(QStringLiteral("CREATE INDEX UndoRowByChange ON UndoRow (Change, Id)"));
        // A null image is written as SQL NULL and any other as a hex blob literal, so a missing
        // image stays apart from an empty one.
        const auto blob = [](const QByteArray& image) {
            return image.isNull() ? QStringLiteral("NULL")
                                  : QStringLiteral("X'%1'").arg(QString::fromLatin1(image.toHex()));
        };
        // Each image is tied to MAX(Id), the id of the one logged change.
        for (const store::rowhistory::RowImage& row : images)
            f.db.sql(QStringLiteral("INSERT INTO UndoRow (Change, TableName, RowKey, Before, After) SELECT MAX(Id), "
                                    "'%1', %2, %3, %4 FROM UndoLog")
                         .arg(row.table)
                         .arg(row.key)
                         .arg(blob(row.before), blob(row.after)));
        // Version 4 marks the earlier form, so opening the file converts it.
        f.db.sql(QStringLiteral("PRAGMA user_version = 4"));

        f.open();
        // Opening packs the UndoRow images into the log and drops UndoRow; the packed images must
        // number as many as before.
        QVERIFY(!f.db.scalar(QStringLiteral("SELECT 1 FROM sqlite_schema WHERE name = 'UndoRow'")).isValid());
        QCOMPARE(f.newestImages().size(), images.size());
        QVERIFY(ledger::undo(f.session).ok());
        QCOMPARE(f.db.dump(), before);
        QVERIFY(ledger::redo(f.session).ok());
        QCOMPARE(f.db.dump(), after);
    }

    // Files already hold packings written through QDataStream: the packing stays byte for byte the same, and a
    // missing image stays apart from an empty one.
    void packing_isTheStreamFormTheLogWasWrittenIn() {
        using store::rowhistory::RowImage;
        // The rows cover a null and an empty before image, a 300-byte after image, a table name
        // outside Latin-1, a negative key, a key needing more than 32 bits and a null table name
        // with null images.
        const std::vector<RowImage> rows{
            {QStringLiteral("Utgift"), 7, QByteArray(), QByteArray("I\x01\x02", 3)},
            {QStringLiteral("Konto2"), -1, QByteArray(""), QByteArray(300, 'x')},
            {QStringLiteral("Kåpa €"), std::int64_t{1} << 40, QByteArray("T"), QByteArray()},
            {QString(), 0, QByteArray(), QByteArray()},
        };
        // The reference packing built by hand: a quint32 count, then per row the table QString,
        // the key as qint64 and the two byte arrays.
        QByteArray streamed;
        QDataStream out(&streamed, QIODevice::WriteOnly);
        // Pinning the stream version keeps the byte layout fixed whatever Qt the test is built
        // with.
        out.setVersion(QDataStream::Qt_6_0);
        out << static_cast<quint32>(rows.size());
        for (const RowImage& row : rows)
            out << row.table << static_cast<qint64>(row.key) << row.before << row.after;
        const QByteArray packed = store::rowhistory::packImages(rows);
        // QDataStream writes a null QByteArray with length 0xFFFFFFFF and an empty one with length
        // 0, which is how a missing image stays apart from an empty one.
        QCOMPARE(packed.toHex(), streamed.toHex());
        const auto unpacked = store::rowhistory::unpackImages(packed);
        QVERIFY(unpacked);
        QCOMPARE(unpacked->size(), rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            QCOMPARE((*unpacked)[i].table, rows[i].table);
            QCOMPARE((*unpacked)[i].key, rows[i].key);
            QCOMPARE((*unpacked)[i].before.isNull(), rows[i].before.isNull());
            QCOMPARE((*unpacked)[i].after, rows[i].after);
        }
        // An empty list packs to its four-byte count of zero alone.
        QCOMPARE(store::rowhistory::packImages({}).toHex(), QByteArray("00000000"));
    }
};

QTEST_GUILESS_MAIN(LedgerUndoTest)
#include "tst_ledger_undo.moc"
