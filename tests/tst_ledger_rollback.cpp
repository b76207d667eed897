// A write that fails inside an operation: the rollback reads nothing and tells nobody while the stack unwinds, so
// a connection that can no longer read does not end the program; the tables are as before the operation and tell
// their views once the event loop runs.
#include "LedgerFixture.h"
#include "ledger/Accounts.h"
#include "ledger/Entries.h"

#include <QSignalSpy>
#include <QtTest>
#include <memory>
#include <sqlite3.h>

using ledger::EntryKind;

namespace {

constexpr qint64 kUnits = 10000;

// Refuses every statement but the end of a transaction: from the moment it is set, the connection reads nothing.
int onlyTransactions(void*, int action, const char*, const char*, const char*, const char*) {
    return action == SQLITE_TRANSACTION ? SQLITE_OK : SQLITE_DENY;
}

store::ParsedAmount typed(qint64 amount) {
    return {store::ParseStatus::Ok, amount};
}

qint64 stored(LedgerFixture& f, const QString& query) {
    return f.db.scalar(query).toLongLong();
}

// What each of the five tables has told its views so far.
struct Told {
    explicit Told(ledger::Session& session) {
        for (store::Table* table :
             {&session.konto, &session.inkomst, &session.utgift, &session.kontoplan, &session.period}) {
            rows.push_back(std::make_unique<QSignalSpy>(table, &store::Table::rowsChanged));
            cursor.push_back(std::make_unique<QSignalSpy>(table, &store::Table::cursorMoved));
        }
    }
    std::vector<qsizetype> counts() const {
        std::vector<qsizetype> all;
        for (const auto& spy : rows)
            all.push_back(spy->count());
        for (const auto& spy : cursor)
            all.push_back(spy->count());
        return all;
    }
    std::vector<std::unique_ptr<QSignalSpy>> rows;
    std::vector<std::unique_ptr<QSignalSpy>> cursor;
};

} // namespace

class LedgerRollbackTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { useTestLocale(); }

    void failedWriteWithReadsFailing_leavesTablesAsBeforeAndTellsViewsAfterwards_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("failingTable");
        QTest::addColumn<int>("failingWrite"); // of the writes to that table, counted from 1
        QTest::newRow("add expense: the balance after the row")
            << QStringLiteral("add") << QStringLiteral("Konto2") << 1;
        QTest::newRow("delete expense: the row after the balance")
            << QStringLiteral("delete") << QStringLiteral("Utgift") << 1;
        QTest::newRow("transfer: the second balance") << QStringLiteral("transfer") << QStringLiteral("Konto2") << 2;
    }

    void failedWriteWithReadsFailing_leavesTablesAsBeforeAndTellsViewsAfterwards() {
        QFETCH(QString, operation);
        QFETCH(QString, failingTable);
        QFETCH(int, failingWrite);
        LedgerFixture f;
        f.db.sql(QStringLiteral("INSERT INTO Konto2 (Konto, Knamn, Ktyp, Ksumma, Kdebit) VALUES "
                                "(1, 'Lön', 'Lönekonto', %1, 'D'), (2, 'Spar', 'Sparkonto', 0, 'D')")
                     .arg(1000 * kUnits));
        f.db.sql(QStringLiteral("INSERT INTO Utgift (UtDatum, UtKonto, UtYear, UtMonth, UtSumma, UtPKonto) VALUES "
                                "('2026-03-01', '1', 2026, 3, 10000, '4100'), "
                                "('2026-03-02', '1', 2026, 3, 20000, '4100'), "
                                "('2026-03-03', '1', 2026, 3, 30000, '4100')"));
        f.open();
        ledger::Session& s = f.session;
        s.utgift.last();
        s.konto.first();
        QCOMPARE(s.utgift.recordCount(), 3);
        if (operation == QLatin1String("delete"))
            QVERIFY(s.utgift.moveToRowId(2)); // the operation starts from the row it deletes
        const qint64 utgiftRow = s.utgift.currentRowId();
        const qint64 kontoRow = s.konto.currentRowId();

        Told told(s);
        std::vector<qsizetype> toldAtFailure;
        int writes = 0;
        s.database.setWriteHook([&](const QString& table) {
            if (table != failingTable || ++writes != failingWrite)
                return;
            sqlite3_set_authorizer(s.database.handle(), onlyTransactions, nullptr);
            toldAtFailure = told.counts();
            throw store::Error(QStringLiteral("Databasfel: filen kunde inte läsas eller skrivas."));
        });
        const auto run = [&] {
            if (operation == QLatin1String("add"))
                (void)ledger::addEntry(s, {EntryKind::Expense,
                                           QStringLiteral("1"),
                                           QStringLiteral("4100"),
                                           typed(5 * kUnits),
                                           QStringLiteral("2026-03-10"),
                                           {2026, 3}});
            else if (operation == QLatin1String("delete"))
                (void)ledger::deleteEntry(s, EntryKind::Expense, 2);
            else
                (void)ledger::transfer(s, {QStringLiteral("1"), QStringLiteral("2"), typed(100 * kUnits)});
        };
        QVERIFY_THROWS_EXCEPTION(store::Error, run());
        s.database.setWriteHook({});
        sqlite3_set_authorizer(s.database.handle(), nullptr, nullptr);

        // Nothing was told while the stack unwound, and no transaction is left open.
        QVERIFY(!toldAtFailure.empty());
        QCOMPARE(told.counts(), toldAtFailure);
        QCOMPARE(s.database.transactionDepth(), 0);
        QCOMPARE(sqlite3_get_autocommit(s.database.handle()), 1);

        // The file and the tables are as before the operation.
        QCOMPARE(stored(f, QStringLiteral("SELECT COUNT(*) FROM Utgift")), 3);
        QCOMPARE(stored(f, QStringLiteral("SELECT Ksumma FROM Konto2 WHERE Konto = 1")), 1000 * kUnits);
        QCOMPARE(stored(f, QStringLiteral("SELECT Ksumma FROM Konto2 WHERE Konto = 2")), 0);
        QCOMPARE(stored(f, QStringLiteral("SELECT COUNT(*) FROM UndoLog")), 0);
        QCOMPARE(s.utgift.currentRowId(), utgiftRow);
        QCOMPARE(s.konto.currentRowId(), kontoRow);
        QCOMPARE(s.konto.asAmount(u"Ksumma"), 1000 * kUnits);
        QCOMPARE(s.utgift.recordCount(), 3);
        QCOMPARE(s.utgift.state(), store::Table::State::Browse);
        QCOMPARE(s.konto.state(), store::Table::State::Browse);

        // Once the event loop runs, every table tells its views once to show its rows again.
        QCoreApplication::processEvents();
        std::vector<qsizetype> expected = toldAtFailure;
        for (qsizetype& count : expected)
            ++count;
        QCOMPARE(told.counts(), expected);

        // The connection goes on working.
        QVERIFY(ledger::addEntry(s, {EntryKind::Expense,
                                     QStringLiteral("1"),
                                     QStringLiteral("4100"),
                                     typed(5 * kUnits),
                                     QStringLiteral("2026-03-10"),
                                     {2026, 3}})
                    .ok());
        QCOMPARE(s.utgift.recordCount(), 4);
        QCOMPARE(stored(f, QStringLiteral("SELECT Ksumma FROM Konto2 WHERE Konto = 1")), 995 * kUnits);
    }
};

QTEST_GUILESS_MAIN(LedgerRollbackTest)
#include "tst_ledger_rollback.moc"
