// The rules of accounts, entries and transfers, without windows.
#include "LedgerFixture.h"
#include "ledger/Accounts.h"
#include "ledger/Entries.h"

#include <QtTest>
#include <limits>

using ledger::EntryKind;
using ledger::Refusal;

namespace {

// Stored amounts count ten-thousandths, so 1000 * kUnits is 1 000,00, stored as 10000000, and a
// stored 1 is 0,0001.
constexpr qint64 kUnits = 10000;
// kMax and kMin put an account balance at the edge of qint64, so that adding to it or totalling it
// cannot fit.
constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();

// Hands the ledger an amount that already parsed as Ok. This lets rows test values such as -1 or
// kLargestAmount + 1 without typing any text.
store::ParsedAmount typed(qint64 amount) {
    return {store::ParseStatus::Ok, amount};
}

// Accounts 1 "Lön" (asset, 1 000,00), 2 "Lån" (liability, 500,00), 3 "Nära taket" (asset, balance `high`).
void addAccounts(LedgerFixture& f, qint64 high = kMax - 5) {
    // Kdebit 'D' marks the asset accounts and 'K' the liability. With the default high of kMax -
    // 5, any income or transfer into account 3 above 5 stored units overflows.
    f.db.sql(QStringLiteral("INSERT INTO Konto2 (Konto, Knamn, Ktyp, Ksumma, Kdebit) VALUES "
                            "(1, 'Lön', 'Lönekonto', %1, 'D'), (2, 'Lån', 'Lån', %2, 'K'), "
                            "(3, 'Nära taket', 'Sparkonto', %3, 'D')")
                 .arg(1000 * kUnits)
                 .arg(500 * kUnits)
                 .arg(high));
    // The rows are written with raw SQL before open() is called on the fixture.
    f.open();
}

// Reads Ksumma straight from the table rather than through the session, so each check sees what
// was actually written.
qint64 balance(LedgerFixture& f, int account) {
    return f.db.scalar(QStringLiteral("SELECT Ksumma FROM Konto2 WHERE Konto = %1").arg(account)).toLongLong();
}

// The table name is pasted into the SQL as it is, so only the fixed names used here are passed.
qint64 rows(LedgerFixture& f, const QString& table) {
    return f.db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toLongLong();
}

} // namespace

// addColumn and QFETCH can carry only types registered as metatypes, so each custom column type is
// declared here.
Q_DECLARE_METATYPE(ledger::Refusal)
Q_DECLARE_METATYPE(ledger::EntryKind)
Q_DECLARE_METATYPE(store::ParsedAmount)

class LedgerAccountsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { useTestLocale(); }

    // Each row passes every check before the one it expects to fail, so the rows pin down the
    // order of the checks. "No account before anything" also lacks a category and has a zero
    // amount, yet must yield NoAccount. The order is account, category, amount, account lookup,
    // overflow.
    void addEntry_refusesFirstFailedCheckAndWritesNothing_data() {
        QTest::addColumn<EntryKind>("kind");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("category");
        QTest::addColumn<store::ParsedAmount>("amount");
        QTest::addColumn<Refusal>("refusal");
        const auto in = EntryKind::Income;
        const auto out = EntryKind::Expense;
        // Zero, Empty, a negative value and an Ok value above the limit are grouped apart from
        // text that fails to parse: the first three give NoAmount and the last gives
        // AmountTooLarge, while unparsable text gives NotAnAmount.
        const store::ParsedAmount zero{store::ParseStatus::Ok, 0};
        const store::ParsedAmount empty{store::ParseStatus::Empty, 0};
        const store::ParsedAmount text{store::ParseStatus::Invalid, 0};
        const store::ParsedAmount huge{store::ParseStatus::TooLarge, 0};
        QTest::newRow("no account before anything") << in << QString() << QString() << zero << Refusal::NoAccount;
        QTest::newRow("no category before the amount") << out << "1" << QString() << zero << Refusal::NoCategory;
        QTest::newRow("income of zero") << in << "1"
                                        << "1100" << zero << Refusal::NoAmount;
        QTest::newRow("empty box") << in << "1"
                                   << "1100" << empty << Refusal::NoAmount;
        QTest::newRow("expense of zero") << out << "1"
                                         << "4100" << zero << Refusal::NoAmount;
        QTest::newRow("negative expense") << out << "1"
                                          << "4100" << typed(-1) << Refusal::NoAmount;
        QTest::newRow("text that is no amount") << out << "1"
                                                << "4100" << text << Refusal::NotAnAmount;
        QTest::newRow("beyond any amount") << out << "1"
                                           << "4100" << huge << Refusal::AmountTooLarge;
        // The status here is Ok, so the limit is enforced on the value itself and not only on a
        // TooLarge parse status.
        QTest::newRow("beyond the largest amount")
            << in << "1"
            << "1100" << typed(store::kLargestAmount + 1) << Refusal::AmountTooLarge;
        // Account 9 passes all the input checks and is refused only once it is looked up in
        // Konto2.
        QTest::newRow("account deleted since") << out << "9"
                                               << "4100" << typed(kUnits) << Refusal::AccountGone;
        // 10 * kUnits is 100000, and kMax - 5 + 100000 exceeds qint64, so the sum is refused
        // before it is computed into a wrapped value.
        QTest::newRow("income past the largest balance") << in << "3"
                                                         << "1100" << typed(10 * kUnits) << Refusal::WouldOverflow;
    }
    void addEntry_refusesFirstFailedCheckAndWritesNothing() {
        QFETCH(EntryKind, kind);
        QFETCH(QString, account);
        QFETCH(QString, category);
        QFETCH(store::ParsedAmount, amount);
        QFETCH(Refusal, refusal);
        LedgerFixture f;
        addAccounts(f);
        const auto result =
            ledger::addEntry(f.session, {kind, account, category, amount, QStringLiteral("2026-03-10"), {2026, 3}});
        QCOMPARE(result.refusal, refusal);
        // Refusal must leave no trace: no rows in either entry table, and account 1 and the
        // near-limit account 3 keep their balances.
        QCOMPARE(rows(f, QStringLiteral("Inkomst")) + rows(f, QStringLiteral("Utgift")), 0);
        QCOMPARE(balance(f, 1), 1000 * kUnits);
        QCOMPARE(balance(f, 3), kMax - 5);
    }

    // afterAdd is 10000000 plus the change to account 1. Income of 2505000 gives 12505000. A
    // negative income of -1 is accepted and lowers the balance to 9999999, although a negative
    // expense is refused above. An expense of 1 also gives 9999999.
    void addThenDelete_leavesBalanceExactlyAsBefore_data() {
        QTest::addColumn<EntryKind>("kind");
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<qint64>("afterAdd");
        QTest::newRow("income 250,50") << EntryKind::Income << 2505000LL << 12505000LL;
        QTest::newRow("negative income") << EntryKind::Income << -1LL << 9999999LL;
        QTest::newRow("expense 0,0001") << EntryKind::Expense << 1LL << 9999999LL;
    }
    void addThenDelete_leavesBalanceExactlyAsBefore() {
        QFETCH(EntryKind, kind);
        QFETCH(qint64, amount);
        QFETCH(qint64, afterAdd);
        LedgerFixture f;
        addAccounts(f);
        const QString category = kind == EntryKind::Income ? QStringLiteral("1100") : QStringLiteral("4100");
        // The period {2026, 4} differs from the date's month on purpose: the stored year and month
        // must come from the period.
        QVERIFY(ledger::addEntry(
                    f.session,
                    {kind, QStringLiteral("1"), category, typed(amount), QStringLiteral("2026-03-10"), {2026, 4}})
                    .ok());
        QCOMPARE(balance(f, 1), afterAdd);
        const QString table = kind == EntryKind::Income ? QStringLiteral("Inkomst") : QStringLiteral("Utgift");
        const QString prefix = kind == EntryKind::Income ? QStringLiteral("In") : QStringLiteral("Ut");
        // The year, month and raw amount are joined into one string, so one comparison checks all
        // three stored columns: "2026-4 -1" for the negative income.
        QCOMPARE(
            f.db.scalar(QStringLiteral("SELECT %1Year || '-' || %1Month || ' ' || %1Summa FROM %2").arg(prefix, table))
                .toString(),
            QStringLiteral("2026-4 %1").arg(amount));
        // The table holds exactly one row here, so this SELECT finds the id of the entry just
        // added.
        const qint64 id = f.db.scalar(QStringLiteral("SELECT Id FROM %1").arg(table)).toLongLong();
        QVERIFY(ledger::deleteEntry(f.session, kind, id).ok());
        // Deleting must undo the add exactly, down to 0,0001, and bring account 1 back to
        // 10000000.
        QCOMPARE(balance(f, 1), 1000 * kUnits);
        QCOMPARE(rows(f, table), 0);
    }

    // An expense on the kNoExpenseRowCategory category moves money without writing any row:
    // 10000000 - 1000000 gives 9000000, and Utgift stays empty.
    void expenseOn9900_lowersBalanceWithoutRow() {
        LedgerFixture f;
        addAccounts(f);
        QVERIFY(ledger::addEntry(f.session, {EntryKind::Expense,
                                             QStringLiteral("1"),
                                             ledger::kNoExpenseRowCategory,
                                             typed(100 * kUnits),
                                             QStringLiteral("2026-03-10"),
                                             {2026, 3}})
                    .ok());
        QCOMPARE(balance(f, 1), 900 * kUnits);
        QCOMPARE(rows(f, QStringLiteral("Utgift")), 0);
    }

    void deleteEntry_ofGoneAccount_deletesRowAndTouchesNoBalance() {
        LedgerFixture f;
        addAccounts(f);
        // The row names account 9, which does not exist. It is the first row in an empty table,
        // and the test relies on it getting Id 1.
        f.db.sql(QStringLiteral("INSERT INTO Utgift (UtKonto, UtYear, UtMonth, UtSumma, UtPKonto) "
                                "VALUES ('9', 2026, 3, 50000, '4100')"));
        // Deleting the row of a vanished account succeeds without adjusting any balance. All three
        // existing balances are checked so that no other account takes the change.
        QVERIFY(ledger::deleteEntry(f.session, EntryKind::Expense, 1).ok());
        QCOMPARE(rows(f, QStringLiteral("Utgift")), 0);
        QCOMPARE(balance(f, 1), 1000 * kUnits);
        QCOMPARE(balance(f, 2), 500 * kUnits);
        QCOMPARE(balance(f, 3), kMax - 5);
        // A second delete of the same id finds nothing and reports NoSuchRow instead of succeeding
        // again.
        QCOMPARE(ledger::deleteEntry(f.session, EntryKind::Expense, 1).refusal, Refusal::NoSuchRow);
    }

    // The row and the balance are one transaction: a failure writing the balance leaves no row either.
    void addEntry_failingBalanceWrite_leavesNothing() {
        LedgerFixture f;
        addAccounts(f);
        // The hook throws on the write to Konto2, which comes after the Utgift row is in place.
        // The row therefore has to be rolled back with the balance.
        f.session.database.setWriteHook([](const QString& table) {
            if (table == QLatin1String("Konto2"))
                throw store::Error(QStringLiteral("disken är full"));
        });
        // The storage error propagates out of addEntry as an exception instead of being turned
        // into a refusal.
        QVERIFY_THROWS_EXCEPTION(store::Error, (void)ledger::addEntry(f.session, {EntryKind::Expense,
                                                                                  QStringLiteral("1"),
                                                                                  QStringLiteral("4100"),
                                                                                  typed(kUnits),
                                                                                  QStringLiteral("2026-03-10"),
                                                                                  {2026, 3}}));
        f.session.database.setWriteHook({});
        QCOMPARE(rows(f, QStringLiteral("Utgift")), 0);
        QCOMPARE(balance(f, 1), 1000 * kUnits);
        // The session's utgift model must also report no rows, not only the table on disk.
        QCOMPARE(f.session.utgift.recordCount(), 0);
    }

    // The transfer checks run in this order: amount, accounts, same account, account lookup,
    // coverage, overflow. An amount equal to the balance is covered, and one hundredth more, 100
    // stored units, is not. A liability can give up its whole balance: 5000000 from account 2
    // leaves 0 and makes account 1 15000000. 1234500 is 123,45.
    void transfer_checksInOrderAndMovesExactly_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<store::ParsedAmount>("amount");
        QTest::addColumn<Refusal>("refusal");
        QTest::addColumn<qint64>("fromAfter");
        QTest::addColumn<qint64>("toAfter");
        const qint64 lon = 1000 * kUnits;
        const qint64 lan = 500 * kUnits;
        QTest::newRow("zero before the accounts")
            << QString() << QString() << typed(0) << Refusal::NoAmount << lon << lan;
        QTest::newRow("no to-account") << "1" << QString() << typed(kUnits) << Refusal::NoAccount << lon << lan;
        QTest::newRow("same account") << "1"
                                      << "1" << typed(kUnits) << Refusal::SameAccount << lon << lan;
        QTest::newRow("to-account gone") << "1"
                                         << "9" << typed(kUnits) << Refusal::AccountGone << lon << lan;
        QTest::newRow("balance equal to the amount") << "1"
                                                     << "2" << typed(lon) << Refusal::None << 0LL << lon + lan;
        QTest::newRow("one hundredth over") << "1"
                                            << "2" << typed(lon + 100) << Refusal::NotCovered << lon << lan;
        QTest::newRow("liability gives its balance") << "2"
                                                     << "1" << typed(lan) << Refusal::None << 0LL << lon + lan;
        QTest::newRow("two decimals exactly")
            << "1"
            << "2" << typed(1234500) << Refusal::None << lon - 1234500 << lan + 1234500;
        QTest::newRow("to-balance would overflow")
            << "1"
            << "3" << typed(10 * kUnits) << Refusal::WouldOverflow << lon << kMax - 5;
    }
    void transfer_checksInOrderAndMovesExactly() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(store::ParsedAmount, amount);
        QFETCH(Refusal, refusal);
        QFETCH(qint64, fromAfter);
        QFETCH(qint64, toAfter);
        LedgerFixture f;
        addAccounts(f);
        QCOMPARE(ledger::transfer(f.session, {from, to, amount}).refusal, refusal);
        // When a key is empty, is account 9 or repeats the from-account, there is no real second
        // balance to read. Account 1 or 2 is checked instead, and must be untouched.
        const int fromKey = from.isEmpty() ? 1 : from.toInt();
        const int toKey = to.isEmpty() || to == QLatin1String("9") || to == from ? 2 : to.toInt();
        QCOMPARE(balance(f, fromKey), fromAfter);
        QCOMPARE(balance(f, toKey), toAfter);
    }

    void transfer_fromNegativeBalance_coversNothing() {
        LedgerFixture f;
        // Account 3 starts at -1, so even a transfer of one stored unit from it is not covered.
        addAccounts(f, -1);
        QCOMPARE(ledger::transfer(f.session, {QStringLiteral("3"), QStringLiteral("1"), typed(1)}).refusal,
                 Refusal::NotCovered);
    }

    // The refusals come in order: a name of only spaces gives NoName, a blank type gives NoType,
    // and an unparsable balance gives NotAnAmount. Row 250 then shows that none of them wrote a
    // row.
    void createAccount_storesAsTypedAndRefusesInOrder() {
        LedgerFixture f(TempDatabase::Chart::Empty);
        f.open();
        using ledger::Side;
        const store::ParsedAmount empty{store::ParseStatus::Empty, 0};
        QCOMPARE(ledger::createAccount(f.session, {QStringLiteral("  "), {}, {}, empty, Side::Asset}).refusal,
                 Refusal::NoName);
        QCOMPARE(ledger::createAccount(f.session, {QStringLiteral("Lön"), {}, QStringLiteral(" "), empty, Side::Asset})
                     .refusal,
                 Refusal::NoType);
        QCOMPARE(
            ledger::createAccount(
                f.session,
                {QStringLiteral("Lön"), {}, QStringLiteral("Lönekonto"), {store::ParseStatus::Invalid, 0}, Side::Asset})
                .refusal,
            Refusal::NotAnAmount);
        QCOMPARE(rows(f, QStringLiteral("Konto2")), 0);
        const auto first = ledger::createAccount(
            f.session, {QStringLiteral("Lön"), QString(), QStringLiteral("Lönekonto"), empty, Side::Asset});
        const auto second = ledger::createAccount(f.session, {QStringLiteral("Lån"), QStringLiteral("12-3"),
                                                              QStringLiteral("Lån"), typed(123456), Side::Liability});
        QVERIFY(first.ok() && second.ok());
        QVERIFY(second.value != first.value);
        // quote() tells an empty string from NULL. An omitted number is stored as '' and an Empty
        // amount as NULL, while an Asset is stored with Kdebit D.
        QCOMPARE(
            f.db.scalar(QStringLiteral("SELECT quote(Knummer) || quote(Ksumma) || Kdebit FROM Konto2 WHERE Konto = %1")
                            .arg(first.value))
                .toString(),
            QStringLiteral("''NULLD"));
        // A Liability is stored with Kdebit K, and its number and amount are kept exactly as
        // entered.
        QCOMPARE(f.db.scalar(QStringLiteral("SELECT Knummer || ' ' || Ksumma || Kdebit FROM Konto2 WHERE Konto = %1")
                                 .arg(second.value))
                     .toString(),
                 QStringLiteral("12-3 123456K"));
        QVERIFY(ledger::deleteAccount(f.session, first.value).ok());
        // Deleting an account twice gives NoSuchRow on the second attempt.
        QCOMPARE(ledger::deleteAccount(f.session, first.value).refusal, Refusal::NoSuchRow);
    }

    void accountList_sumsAssetsAndLiabilitiesAndLeavesCursorOnLast() {
        LedgerFixture f;
        addAccounts(f, 123456); // 12,3456 enters the totals exactly
        // Account 4 has NULL Ksumma and Kdebit. It still appears in the list, but it adds to
        // neither total.
        f.db.sql(QStringLiteral("INSERT INTO Konto2 (Konto, Knamn, Ksumma, Kdebit) VALUES (4, 'Tom', NULL, NULL)"));
        // The cursor is placed on the first row so that row 282 shows accountList moving it to the
        // last, rowid 4.
        f.session.konto.first();
        const ledger::AccountList list = ledger::accountList(f.session);
        QCOMPARE(list.accounts.size(), 4u);
        QCOMPARE(list.accounts[1].key, QStringLiteral("2"));
        QCOMPARE(list.accounts[1].name, QStringLiteral("Lån"));
        // Assets are 10000000 from account 1 plus 123456 from account 3. The result is assets
        // minus liabilities: 10123456 - 5000000 = 5123456.
        QCOMPARE(list.assets, std::optional<qint64>(1000 * kUnits + 123456));
        QCOMPARE(list.liabilities, std::optional<qint64>(500 * kUnits));
        QCOMPARE(list.result, std::optional<qint64>(500 * kUnits + 123456));
        QCOMPARE(f.session.konto.currentRowId(), 4);
    }

    void accountList_totalsThatDoNotFit_areEmpty() {
        LedgerFixture f;
        addAccounts(f, kMax);
        // No Konto value is given, so this liability gets its key from the database.
        f.db.sql(QStringLiteral("INSERT INTO Konto2 (Knamn, Ksumma, Kdebit) VALUES ('Skuld', %1, 'K')").arg(kMin));
        const ledger::AccountList list = ledger::accountList(f.session);
        QVERIFY(!list.assets);
        // Account 1 plus account 3 at kMax cannot fit, so the assets total is absent and so is the
        // result. The liabilities, 5000000 + kMin, do fit and are still reported.
        QCOMPARE(list.liabilities, std::optional<qint64>(500 * kUnits + kMin));
        QVERIFY(!list.result);
    }
};

// Runs the tests without a GUI application object. The moc include that follows is needed because
// Q_OBJECT is declared in this .cpp file.
QTEST_GUILESS_MAIN(LedgerAccountsTest)
#include "tst_ledger_accounts.moc"
