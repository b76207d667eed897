// The check of a database: its pages, its kept counts, its undo log, and the money identity of its accounts.
#include "LedgerFixture.h"
#include "ledger/Accounts.h"
#include "ledger/Check.h"
#include "ledger/Entries.h"
#include "ledger/Undo.h"

#include <QtTest>

namespace {

// Wraps a stored amount as an Ok parse result.
store::ParsedAmount typed(qint64 units) {
    return {store::ParseStatus::Ok, units};
}

// Two accounts made by the program, and every kind of movement between and on them.
struct Fixture : LedgerFixture {
    // open() comes first, since the accounts are made through createAccount and not by raw SQL.
    // Each starts with 1000000.
    Fixture() {
        open();
        const auto make = [&](const char* name) {
            return QString::number(
                ledger::createAccount(
                    session,
                    {QString::fromUtf8(name), {}, QStringLiteral("Lönekonto"), typed(1000000), ledger::Side::Asset})
                    .value);
        };
        first = make("Lön");
        second = make("Spar");
        const auto entry = [&](ledger::EntryKind kind, const QString& account, const char* category, qint64 units) {
            QVERIFY(ledger::addEntry(session, {kind,
                                               account,
                                               QString::fromLatin1(category),
                                               typed(units),
                                               QStringLiteral("2026-03-02"),
                                               {2026, 3}})
                        .ok());
        };
        entry(ledger::EntryKind::Income, first, "1100", 250000);
        entry(ledger::EntryKind::Expense, first, "4100", 12345);
        // An expense on 9900 lowers the balance but writes no row. The Utgift rows are therefore
        // the 12345 expense and the 1 expense on the second account.
        entry(ledger::EntryKind::Expense, first, "9900", 5000);
        entry(ledger::EntryKind::Expense, second, "4100", 1);
        QVERIFY(ledger::transfer(session, {first, second, typed(70000)}).ok());
        // Id 2 is the expense on the second account. The undo that follows puts it back, so the
        // log holds both a delete and its undo.
        QVERIFY(ledger::deleteEntry(session, ledger::EntryKind::Expense, 2).ok());
        QVERIFY(ledger::undo(session).ok());
    }
    QString first;
    QString second;
};

} // namespace

class LedgerCheckTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { useTestLocale(); }

    void programsOwnChanges_passTheCheck() {
        Fixture f;
        const ledger::CheckReport report = ledger::checkDatabase(f.session);
        QVERIFY2(report.ok(), qPrintable(report.problems.join(u'\n')));
        // The last note counts the accounts, and only the two made above exist.
        QVERIFY(report.notes.last().contains(QStringLiteral(" 2 konton")));
    }

    void changesOutsideTheProgram_areFound_data() {
        QTest::addColumn<QString>("outside");
        QTest::addColumn<QString>("found");
        // Each row makes one change behind the program's back, together with a piece of the text
        // the report must contain. A deleted row must be found through the undo log, a changed
        // balance or an added income row through the balance check, and a changed count through
        // the row count.
        QTest::newRow("an expense row deleted") << "DELETE FROM Utgift WHERE Id = 1"
                                                << "Ångraloggen";
        QTest::newRow("a balance changed") << "UPDATE Konto2 SET Ksumma = Ksumma + 1 WHERE Konto = 1"
                                           << "saldot";
        QTest::newRow("an income row added") << "INSERT INTO Inkomst (InKonto, InSumma) VALUES ('2', 5)"
                                             << "har saldot";
        QTest::newRow("a count changed") << "UPDATE RowCounts SET Rows = 99 WHERE TableName = 'Utgift'"
                                         << "Radräkningen";
    }
    void changesOutsideTheProgram_areFound() {
        QFETCH(QString, outside);
        QFETCH(QString, found);
        Fixture f;
        f.db.sql(outside);
        const ledger::CheckReport report = ledger::checkDatabase(f.session);
        QVERIFY(!report.ok());
        QVERIFY2(report.problems.join(u'\n').contains(found), qPrintable(report.problems.join(u'\n')));
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(LedgerCheckTest)
#include "tst_ledger_check.moc"
