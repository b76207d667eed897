// Finding income and expense rows by text, amount, date, budget month, account and category, over SQL.
#include "LedgerFixture.h"
#include "ledger/Entries.h"
#include "ledger/EntrySearch.h"
#include "store/DateText.h"

#include <QtTest>

using ledger::EntryFilter;
using ledger::EntryKind;
using ledger::EntrySearch;

namespace {

using Ids = QList<qint64>;

// One whole amount in the integer units the tables store, so 100 * kUnit is the 1000000 of expense
// 1 and 999900 is 99,99.
constexpr qint64 kUnit = 10000;

// Every row the search finds, read position by position from the last to the first.
Ids foundIds(EntrySearch& search) {
    // Reading from the last position down makes the search fetch its far end first, and prepending
    // keeps the list in position order: for three rows, positions 2, 1, 0 still leave the id at
    // position 0 first.
    Ids ids;
    for (qint64 position = search.count() - 1; position >= 0; --position)
        ids.prepend(search.rowIdAt(position));
    return ids;
}

// Only the text is set; every other field keeps the default that the "nothing" row shows filters
// nothing.
EntryFilter textFilter(const QString& text) {
    EntryFilter filter;
    filter.text = text;
    return filter;
}

} // namespace

// Lets EntryFilter be a column type for QTest::addColumn and QFETCH.
Q_DECLARE_METATYPE(ledger::EntryFilter)

class LedgerSearchTest : public QObject {
    Q_OBJECT

private:
    // Two accounts and six expenses: dates in the user's form, one in the en_US form with a two-digit year, one
    // text that names no day; two rows imported with the bank's text.
    void fillExpenses(LedgerFixture& f) {
        // These texts come from store::dateText in the user's form, while expense 4 gets the
        // literal '3/7/26', which the one-day row expects to be found as 7 March 2026.
        const QString day1 = store::dateText(QDate(2026, 1, 10));
        const QString day2 = store::dateText(QDate(2026, 2, 3));
        const QString day3 = store::dateText(QDate(2026, 2, 26));
        const QString day5 = store::dateText(QDate(2025, 12, 28));
        // Account 2's name holds "plån", so the account-name row finds exactly the expenses booked
        // on account 2.
        f.db.sql(QStringLiteral("INSERT INTO Konto2 (Konto, Knamn, Ktyp, Ksumma) VALUES (1, 'Lönekonto', 'Tillgång', "
                                "0), (2, 'Plånbok', 'Tillgång', 0)"));
        // Amounts 1000000, 2505000, 12000000, 752500, 999900 and 100000 add to 17357400, the
        // unfiltered sum. Expense 3 is dated February but budgeted in March, and expense 5 is
        // dated 28 December 2025 but budgeted in January 2026, so date and budget-month filters
        // pick different rows.
        f.db.sql(QStringLiteral("INSERT INTO Utgift (Id, UtDatum, UtKonto, UtYear, UtMonth, UtSumma, UtPKonto) VALUES "
                                "(1, '%1', '1', 2026, 1, 1000000, '4100'),"
                                "(2, '%2', '2', 2026, 2, 2505000, '5300'),"
                                "(3, '%3', '1', 2026, 3, 12000000, '3100'),"
                                "(4, '3/7/26', '2', 2026, 3, 752500, '4100'),"
                                "(5, '%4', '1', 2026, 1, 999900, '4200'),"
                                "(6, 'ingen dag', '1', 2025, 6, 100000, '4100')")
                     .arg(day1, day2, day3, day5));
        // Bank texts are tied to an entry by table name and id; the third belongs to income 5, so
        // although expense 5 exists, that text must not match on the expense side.
        f.db.sql(QStringLiteral("INSERT INTO ImportedText (EntryTable, EntryId, Account, BookedOn, Amount, BankText) "
                                "VALUES ('Utgift', 2, '2', '2026-02-03', -2505000, 'LÄNSFÖRSÄKRINGAR BIL'), "
                                "('Utgift', 4, '2', '2026-03-07', -752500, 'ICA MAXI'), "
                                "('Inkomst', 5, '1', '2026-03-01', 300000000, 'ÅTERBETALNING XQZ')"));
    }

private slots:
    void initTestCase() { useTestLocale(); }

    // Each row gives a filter, the ids expected in position order and the sum of their UtSumma
    // values.
    void filter_showsMatchingRowsWithCountAndSum_data() {
        QTest::addColumn<EntryFilter>("filter");
        QTest::addColumn<Ids>("ids");
        QTest::addColumn<qint64>("sum");
        // Starts from a default filter and applies one change, so each row sets only the fields it
        // tests.
        const auto with = [](auto change) {
            EntryFilter filter;
            change(filter);
            return filter;
        };
        QTest::newRow("nothing") << EntryFilter{} << Ids{1, 2, 3, 4, 5, 6} << qint64(17357400);
        // "LIVS" in capitals matches category 4100 by name, so expenses 1, 4 and 6: 1000000 +
        // 752500 + 100000 = 1852500.
        QTest::newRow("category name, any case")
            << textFilter(QStringLiteral("LIVS")) << Ids{1, 4, 6} << qint64(1852500);
        // Part of a category number is enough: "53" finds the one expense on 5300.
        QTest::newRow("category number") << textFilter(QStringLiteral("53")) << Ids{2} << qint64(2505000);
        QTest::newRow("account name") << textFilter(QStringLiteral("plån")) << Ids{2, 4} << qint64(3257500);
        QTest::newRow("bank text of this table only") << textFilter(QStringLiteral("ica")) << Ids{4} << qint64(752500);
        // Income 5 carries "XQZ" in its bank text; the expense side must not see it even though an
        // expense with id 5 exists.
        QTest::newRow("bank text of the other table") << textFilter(QStringLiteral("xqz")) << Ids{} << qint64(0);
        // SQLite's built-in LIKE and lower() fold only ASCII letters, so this row checks that "ä"
        // and "ö" typed in lower case still match "LÄNSFÖRSÄKRINGAR".
        QTest::newRow("bank text, å ä ö in any case")
            << textFilter(QStringLiteral("länsförs")) << Ids{2} << qint64(2505000);
        // The text is trimmed before matching; "  hyra " finds only expense 3 on 3100.
        QTest::newRow("blanks around the text") << textFilter(QStringLiteral("  hyra ")) << Ids{3} << qint64(12000000);
        // "*" is taken as a plain character, and no text in the rows contains it.
        QTest::newRow("wildcard signs are letters") << textFilter(QStringLiteral("*")) << Ids{} << qint64(0);
        QTest::newRow("nothing matches") << textFilter(QStringLiteral("xyzzy")) << Ids{} << qint64(0);
        // Expense 1 holds exactly 1000000 and is kept: 1000000 + 2505000 + 12000000 = 15505000.
        QTest::newRow("amount from, bound included")
            << with([](EntryFilter& f) { f.amountFrom = 100 * kUnit; }) << Ids{1, 2, 3} << qint64(15505000);
        // Expense 5 holds exactly 999900 and is kept with 4 and 6: 752500 + 999900 + 100000 =
        // 1852400.
        QTest::newRow("amount to, bound included")
            << with([](EntryFilter& f) { f.amountTo = 999900; }) << Ids{4, 5, 6} << qint64(1852400);
        // Both bounds are inclusive: expense 4 at 752500 and expense 1 at 1000000 are kept with
        // expense 5, giving 2752400.
        QTest::newRow("amount between") << with([](EntryFilter& f) {
            f.amountFrom = 752500;
            f.amountTo = 100 * kUnit;
        }) << Ids{1, 4, 5} << qint64(2752400);
        // From 1 February 2026 the rows are 2 (3 Feb), 3 (26 Feb) and 4 ('3/7/26' read as 7
        // March); expense 6's text 'ingen dag' names no day and is left out.
        QTest::newRow("date from: a text naming no day is left out")
            << with([](EntryFilter& f) { f.dateFrom = QDate(2026, 2, 1); }) << Ids{2, 3, 4} << qint64(15257500);
        // The bound includes 10 January itself, and expense 5 from 28 December 2025 lies below it
        // in the year before: 1000000 + 999900 = 1999900.
        QTest::newRow("date to, across the year")
            << with([](EntryFilter& f) { f.dateTo = QDate(2026, 1, 10); }) << Ids{1, 5} << qint64(1999900);
        QTest::newRow("one day written in another locale with a short year")
            << with([](EntryFilter& f) { f.dateFrom = f.dateTo = QDate(2026, 3, 7); }) << Ids{4} << qint64(752500);
        QTest::newRow("budget year") << with([](EntryFilter& f) { f.year = 2026; }) << Ids{1, 2, 3, 4, 5}
                                     << qint64(17257400);
        // A month without a year matches that month in any year; expense 3 counts here by its
        // budget month though dated in February.
        QTest::newRow("budget month of every year")
            << with([](EntryFilter& f) { f.month = 3; }) << Ids{3, 4} << qint64(12752500);
        // Expense 5 is dated December 2025 yet budgeted January 2026, so it is found here and the
        // date plays no part.
        QTest::newRow("budget year and month: by budget month, not by date") << with([](EntryFilter& f) {
            f.year = 2026;
            f.month = 1;
        }) << Ids{1, 5} << qint64(1999900);
        QTest::newRow("account") << with([](EntryFilter& f) { f.accountKey = QStringLiteral("2"); }) << Ids{2, 4}
                                 << qint64(3257500);
        QTest::newRow("category") << with([](EntryFilter& f) { f.category = QStringLiteral("4100"); }) << Ids{1, 4, 6}
                                  << qint64(1852500);
        QTest::newRow("text and account combine") << with([](EntryFilter& f) {
            f.text = QStringLiteral("livs");
            f.accountKey = QStringLiteral("2");
        }) << Ids{4} << qint64(752500);
        // Expense 2 passes year and amount but is on account 2, leaving 1 and 3: 1000000 +
        // 12000000 = 13000000.
        QTest::newRow("year, amount and account combine") << with([](EntryFilter& f) {
            f.year = 2026;
            f.amountFrom = 100 * kUnit;
            f.accountKey = QStringLiteral("1");
        }) << Ids{1, 3} << qint64(13000000);
    }

    void filter_showsMatchingRowsWithCountAndSum() {
        QFETCH(EntryFilter, filter);
        QFETCH(Ids, ids);
        QFETCH(qint64, sum);
        // The session is opened before the rows are written by plain SQL, so the rows are added
        // behind its back and the search has to find them in the database.
        LedgerFixture f;
        f.open();
        fillExpenses(f);
        EntrySearch search(f.session, EntryKind::Expense, filter);
        QCOMPARE(foundIds(search), ids);
        QCOMPARE(search.totals().count, ids.size());
        // Even an empty result sums to an optional holding zero, not to an empty optional.
        QCOMPARE(search.totals().sum, std::optional<store::Amount>(sum));
        // positionOf must be the inverse of rowIdAt for every row found.
        for (qsizetype i = 0; i < ids.size(); ++i)
            QCOMPARE(search.positionOf(ids[i]), i);
        // A row the filter leaves out has no position.
        for (qint64 id = 1; id <= 6; ++id) {
            if (!ids.contains(id))
                QCOMPARE(search.positionOf(id), -1);
        }
    }

    // Dates kept as ISO text are found as a range of texts; a text that sorts inside that range without naming a
    // day in it is left out, and a day written in another form is still found.
    void dateRange_keepsToTheDaysTheTextsName_data() {
        // Each text becomes the date of one expense, ids counting from 1 in list order.
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<Ids>("ids");
        QTest::newRow("ISO days only") << QStringList{QStringLiteral("2026-02-10"), QStringLiteral("2026-03-01")}
                                       << Ids{1};
        // '2026-02-1x' and '2026-02-28 kväll' compare as text between the bounds of 1 and 28
        // February, and '2026-02-30' names no real day, yet only the text naming 10 February is
        // kept.
        QTest::newRow("texts inside the range naming no day in it")
            << QStringList{QStringLiteral("2026-02-10"), QStringLiteral("2026-02-30"), QStringLiteral("2026-02-1x"),
                           QStringLiteral("2026-02-28 kväll")}
            << Ids{1};
        // '2/12/26', month/day/year, names 12 February 2026 and is found as id 3 beside id 1,
        // while '2026-02-30' at id 2 stays out.
        QTest::newRow("and a day of the range in another form")
            << QStringList{QStringLiteral("2026-02-10"), QStringLiteral("2026-02-30"), QStringLiteral("2/12/26")}
            << Ids{1, 3};
    }

    void dateRange_keepsToTheDaysTheTextsName() {
        QFETCH(QStringList, texts);
        QFETCH(Ids, ids);
        LedgerFixture f;
        f.open();
        // Every row is budgeted in February 2026, so only the date text decides what the range
        // keeps.
        for (qsizetype i = 0; i < texts.size(); ++i)
            f.db.sql(QStringLiteral("INSERT INTO Utgift (Id, UtDatum, UtKonto, UtYear, UtMonth, UtSumma, UtPKonto) "
                                    "VALUES (%1, '%2', '1', 2026, 2, 10000, '4100')")
                         .arg(i + 1)
                         .arg(texts[i]));
        EntryFilter filter;
        filter.dateFrom = QDate(2026, 2, 1);
        filter.dateTo = QDate(2026, 2, 28);
        EntrySearch search(f.session, EntryKind::Expense, filter);
        QCOMPARE(foundIds(search), ids);
        QCOMPARE(search.totals().count, ids.size());
    }

    // The income side reads its own columns; a row added after the search was made is found once it forgets.
    void incomeFilter_findsNewRowsAfterForget() {
        LedgerFixture f;
        f.open();
        fillExpenses(f);
        // Income 5 is on account 1, whose name "Lönekonto" holds "lön", and the bank text
        // fillExpenses tied to income 5 now belongs to a real row.
        f.db.sql(QStringLiteral("INSERT INTO Inkomst (Id, InDatum, InKonto, InYear, InMonth, InSumma, InTyp) VALUES "
                                "(5, '%1', '1', 2026, 3, 300000000, '1100')")
                     .arg(store::dateText(QDate(2026, 3, 1))));
        EntryFilter filter;
        filter.text = QStringLiteral("lön");
        filter.dateFrom = QDate(2026, 3, 1);
        EntrySearch search(f.session, EntryKind::Income, filter);
        QCOMPARE(foundIds(search), Ids{5});
        // Written by this program: the day of its date text is read with it.
        QVERIFY(ledger::addEntry(f.session, {EntryKind::Income,
                                             QStringLiteral("1"),
                                             QStringLiteral("1100"),
                                             {store::ParseStatus::Ok, 500 * kUnit},
                                             store::dateText(QDate(2026, 3, 9)),
                                             {2026, 3}})
                    .ok());
        // The income added through the session is on account 1 and dated 9 March, so it passes the
        // filter, yet the search keeps what it has already read and does not see it before forget.
        QCOMPARE(foundIds(search), Ids{5});
        search.forget();
        // After forget the rows are read again and both incomes are found.
        QCOMPARE(foundIds(search).size(), 2);
        QCOMPARE(search.totals().sum, std::optional<store::Amount>(300000000 + 500 * kUnit));
        // The bank text of an income row is not found on the expense side and the other way round.
        EntrySearch bank(f.session, EntryKind::Income, textFilter(QStringLiteral("xqz")));
        // On the income side the bank text of income 5 is found, while on the expense side the
        // same text found nothing.
        QCOMPARE(foundIds(bank), Ids{5});
    }

    // The names a text matches are read again once the search forgets: an account added or renamed meanwhile.
    void textFilter_readsNamesAgainAfterForget() {
        LedgerFixture f;
        f.open();
        fillExpenses(f);
        EntrySearch search(f.session, EntryKind::Expense, textFilter(QStringLiteral("resekonto")));
        // This first read takes the account names as they stand, and none holds "resekonto".
        QCOMPARE(foundIds(search), Ids{});
        // Renamed by plain SQL outside the session; forget is what makes the search read the names
        // again and match both expenses on account 2.
        f.db.sql(QStringLiteral("UPDATE Konto2 SET Knamn = 'Resekonto' WHERE Konto = 2"));
        search.forget();
        QCOMPARE(foundIds(search), (Ids{2, 4}));
        QCOMPARE(search.totals().sum, std::optional<store::Amount>(3257500));
    }

    // Thousands of rows: wide and narrow filters, pages read from either end and out of order, each row where a
    // plain SQL query puts it.
    void pages_readInTableOrderFromAnyStart_data() {
        // The matching keys are the multiples of every, so 5000 rows give 2500 or 50 matches.
        QTest::addColumn<QString>("category");
        QTest::addColumn<int>("every");
        QTest::newRow("every second row") << QStringLiteral("4100") << 2;
        QTest::newRow("one row in a hundred") << QStringLiteral("5300") << 100;
    }

    void pages_readInTableOrderFromAnyStart() {
        QFETCH(QString, category);
        QFETCH(int, every);
        LedgerFixture f;
        f.open();
        // The recursive CTE inserts 5000 expenses, row i with amount i and the tested category
        // only when i is a multiple of every, the rest on 6100.
        f.db.sql(QStringLiteral(
                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
                     "INSERT INTO Utgift (UtDatum, UtKonto, UtYear, UtMonth, UtSumma, UtPKonto) SELECT '2026-01-01', "
                     "'1', 2026, 1, i, CASE WHEN i % %1 = 0 THEN '%2' ELSE '6100' END FROM n")
                     .arg(every)
                     .arg(category));
        EntryFilter filter;
        filter.category = category;
        EntrySearch search(f.session, EntryKind::Expense, filter);
        const qint64 count = search.count();
        QCOMPARE(count, 5000 / every);
        // The last page first, then the middle, then the first.
        for (const qint64 position : {count - 1, count / 2, count / 2 + 200, count / 2 - 130, qint64(0)}) {
            // For 50 matches the positions are 49, 25, 225, -105 and 0, and the two out of range
            // are skipped; for 2500 they are 2499, 1250, 1450, 1120 and 0.
            if (position < 0 || position >= count)
                continue;
            // Position p holds the (p+1)th multiple of every; with every 2, position 1250 is key
            // 2502.
            const qint64 expected = (position + 1) * every; // the keys run 1..5000
            QCOMPARE(search.rowIdAt(position), expected);
            // Each row's amount equals its key, so the cell read by field index must show the same
            // number.
            QCOMPARE(search.cellAt(position, f.session.utgift.fieldIndex(u"UtSumma")).toLongLong(), expected);
            QCOMPARE(search.positionOf(expected), position);
        }
        // One past the last position gives id 0, not a row.
        QCOMPARE(search.rowIdAt(count), 0);
        // every + 1 is not a multiple of every for every 2 or more, so that row is on 6100 and has
        // no position.
        QCOMPARE(search.positionOf(every + 1), -1);
    }
};

QTEST_GUILESS_MAIN(LedgerSearchTest)
#include "tst_ledger_search.moc"
