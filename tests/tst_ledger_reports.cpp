// The chart's lists and budgets and the three reports, without windows.
#include "LedgerFixture.h"
#include "ledger/Chart.h"
#include "ledger/Reports.h"

#include <QtTest>

using ledger::Refusal;

namespace {

// One unit is 10000 stored units, so 105000 is 10,50.
constexpr qint64 kUnits = 10000;

// Only UtYear and UtMonth place a row in a month, since the date text and account are fixed
// placeholders. The category is quoted here, so callers pass plain text.
void addExpense(LedgerFixture& f, int year, int month, qint64 amount,
                const QString& category = QStringLiteral("4100")) {
    f.db.sql(QStringLiteral("INSERT INTO Utgift (UtDatum, UtKonto, UtYear, UtMonth, UtSumma, UtPKonto) VALUES "
                            "('d', '1', %1, %2, %3, '%4')")
                 .arg(year)
                 .arg(month)
                 .arg(amount)
                 .arg(category));
}

// Every income row added here uses category 1100.
void addIncome(LedgerFixture& f, int year, int month, qint64 amount) {
    f.db.sql(QStringLiteral("INSERT INTO Inkomst (InDatum, InKonto, InYear, InMonth, InSumma, InTyp) VALUES "
                            "('d', '1', %1, %2, %3, '1100')")
                 .arg(year)
                 .arg(month)
                 .arg(amount));
}

} // namespace

class LedgerReportsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { useTestLocale(); }

    // Each amount is taken to a whole unit, a half to the even neighbour, before it is added; rows are chosen by
    // their budget year and month only.
    void yearReport_sumsWholeUnitsPerBudgetMonth() {
        LedgerFixture f;
        // The stored amounts are 10,50 and 11,50; rounding half to even gives 10 + 12 = 22 for
        // March.
        addExpense(f, 2026, 3, 105000);  // 10,50 -> 10
        addExpense(f, 2026, 3, 115000);  // 11,50 -> 12
        addExpense(f, 2026, 12, -25000); // -2,50 -> -2
        // Neither this row (year 2025) nor the next (month 13) falls in months 1 to 12 of 2026, so
        // both are left out.
        addExpense(f, 2025, 3, 990000);
        addExpense(f, 2026, 13, 990000);
        addIncome(f, 2026, 3, 200000);
        addIncome(f, 2026, 1, 35000); // 3,50 -> 4
        f.open();
        const ledger::YearReport report = ledger::yearReport(f.session, 2026);
        QCOMPARE(report.expense[3], 22);
        QCOMPARE(report.expense[12], -2);
        QCOMPARE(report.income[1], 4);
        // March's result is income 20 minus expense 22, which is -2.
        QCOMPARE(report.result(3), 20 - 22);
        qint64 all = 0;
        for (int month = 1; month <= 12; ++month)
            all += report.expense[static_cast<size_t>(month)];
        // Over the twelve months: 22 in March plus -2 in December makes 20.
        QCOMPARE(all, 20);
        // The Utgift and Inkomst cursors end on their last rows, row ids 5 and 2.
        QCOMPARE(f.session.utgift.currentRowId(), 5);
        QCOMPARE(f.session.inkomst.currentRowId(), 2);
    }

    void budgetAgainstActual_readsBudgetWithDecimalsHalfToEven_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<qint64>("budget");
        QTest::newRow("whole") << "500" << 500LL;
        // 500.5 is exactly a half, so it rounds to the even neighbour 500; 500.51 rounds up to
        // 501.
        QTest::newRow("a half goes to even") << "500.5" << 500LL;
        QTest::newRow("above a half") << "500.51" << 501LL;
        // A NULL budget counts as 0.
        QTest::newRow("empty") << "NULL" << 0LL;
    }
    void budgetAgainstActual_readsBudgetWithDecimalsHalfToEven() {
        QFETCH(QString, stored);
        QFETCH(qint64, budget);
        LedgerFixture f;
        f.db.sql(QStringLiteral("UPDATE Kontoplan SET KPBudget = %1 WHERE KPnummer = '4100'").arg(stored));
        addExpense(f, 2026, 3, 200 * kUnits);
        // This expense is in category 4200, so it must not appear in the actual figures for 4100.
        addExpense(f, 2026, 3, 300 * kUnits, QStringLiteral("4200"));
        f.open();
        f.session.kontoplan.first();
        f.session.kontoplan.locate(u"KPnummer", QStringLiteral("4100"));
        const qint64 row = f.session.kontoplan.currentRow();
        // The cursor is moved back to the first row, so the result must come from the row argument
        // rather than from the cursor.
        f.session.kontoplan.first();
        const ledger::BudgetAgainstActual view = ledger::budgetAgainstActual(f.session, 2026, row);
        QCOMPARE(view.number, QStringLiteral("4100"));
        QCOMPARE(view.budget, budget);
        QCOMPARE(view.actual[3], 200);
        QCOMPARE(view.overBudget(3), 200 - budget);
        // April has no expenses, so the amount over budget is minus the whole budget.
        QCOMPARE(view.overBudget(4), -budget);
        // The Kontoplan cursor comes back on the row that was passed in.
        QCOMPARE(f.session.kontoplan.currentRow(), row);
        // The expense budget total equals this one row's budget, so the default chart's other
        // expense rows add nothing.
        QCOMPARE(ledger::categoryLists(f.session).expenseBudget, budget);
    }

    void monthDetail_listsRowsOfOneKindWithNamesAndWholeUnitTotal() {
        LedgerFixture f;
        addExpense(f, 2026, 3, 105000);
        // Category 7777 is not in the chart, so its row has an empty name.
        addExpense(f, 2026, 3, 115000, QStringLiteral("7777"));
        // This row belongs to April, and the next one is income, so neither appears in the March
        // expense list.
        addExpense(f, 2026, 4, 115000);
        addIncome(f, 2026, 3, 200000);
        f.open();
        const ledger::MonthDetail detail = ledger::monthDetail(f.session, ledger::EntryKind::Expense, 2026, 3);
        QCOMPARE(detail.rows.size(), 2u);
        // Each row's amount is shown as plain decimal text, while the total is given in whole
        // units: 10 + 12 = 22.
        QCOMPARE(detail.rows[0].amount, store::plainDecimal(105000));
        QCOMPARE(detail.rows[0].name, QStringLiteral("Livsmedel"));
        QCOMPARE(detail.rows[1].category, QStringLiteral("7777"));
        QCOMPARE(detail.rows[1].name, QString());
        QCOMPARE(detail.total, 22);
        QCOMPARE(f.session.utgift.currentRowId(), 3);
        QCOMPARE(f.session.kontoplan.currentRow(), 0);
        // Month 0 matches no rows.
        QVERIFY(ledger::monthDetail(f.session, ledger::EntryKind::Income, 2026, 0).rows.empty());
    }

    // Group rows and rows of other types count in the totals but are in no list.
    void categoryLists_leaveGroupRowsOutButCountTheirBudgets() {
        LedgerFixture f(TempDatabase::Chart::Empty);
        // Row 3000 is the group row here. Row 8100 has type 'x', and row 10000 has a five-digit
        // number.
        f.db.sql(QStringLiteral("INSERT INTO Kontoplan VALUES ('3000', 'BOENDE', 'Ut', 100), ('3100', 'Hyra', 'Ut', "
                                "1200), ('3200', 'El', 'Ut', 800), ('1100', 'Lön', 'In', 5), ('8100', 'Udda', 'x', 7), "
                                "('10000', 'Stor', 'In', 1)"));
        f.open();
        const ledger::CategoryLists lists = ledger::categoryLists(f.session);
        QCOMPARE(lists.expense.size(), 2u);
        QCOMPARE(lists.expense[0].name, QStringLiteral("Hyra"));
        QCOMPARE(lists.expense[1].number, QStringLiteral("3200"));
        QCOMPARE(lists.income.size(), 1u);
        // The expense total is 100 + 1200 + 800 = 2100, which includes group row 3000.
        QCOMPARE(lists.expenseBudget, 2100);
        // The income total is 5 + 7 + 1 = 13, counting the 'x' row and the five-digit row, yet
        // only 1100 is listed.
        QCOMPARE(lists.incomeBudget, 13);
        QCOMPARE(f.session.kontoplan.asText(u"KPnummer"), QStringLiteral("8100"));
    }

    void addCategory_refusesBlankNameAndTakenNumber() {
        LedgerFixture f;
        f.open();
        // A taken number reports not free and leaves the Kontoplan cursor on that row.
        QVERIFY(!ledger::isCategoryNumberFree(f.session, QStringLiteral("4100")));
        QCOMPARE(f.session.kontoplan.asText(u"KPnummer"), QStringLiteral("4100"));
        QVERIFY(ledger::isCategoryNumberFree(f.session, QStringLiteral("4150")));
        // A name of only spaces is refused as no name.
        QCOMPARE(
            ledger::addCategory(f.session, QStringLiteral("4150"), QStringLiteral("  "), ledger::CategoryType::Expense)
                .refusal,
            Refusal::NoName);
        // Taken by another program after the check.
        f.db.sql(QStringLiteral("INSERT INTO Kontoplan VALUES ('4150', 'Annan', 'Ut', NULL)"));
        // addCategory checks the number again when it writes, so a row added after the free check
        // is still caught.
        QCOMPARE(ledger::addCategory(f.session, QStringLiteral("4150"), QStringLiteral("Godis"),
                                     ledger::CategoryType::Expense)
                     .refusal,
                 Refusal::NumberTaken);
        QVERIFY(ledger::addCategory(f.session, QStringLiteral("5050"), QStringLiteral(" Fritid "),
                                    ledger::CategoryType::Income)
                    .ok());
        // The name is stored trimmed, the Income type is stored as In, and the budget starts as
        // NULL.
        QCOMPARE(f.db.scalar(QStringLiteral("SELECT KPnamn || KPtyp || quote(KPBudget) FROM Kontoplan WHERE KPnummer = "
                                            "'5050'"))
                     .toString(),
                 QStringLiteral("FritidInNULL"));
    }

    void setBudget_refusesGroupRowsAndKeepsTheCursor() {
        LedgerFixture f;
        f.open();
        // The cursor is placed on row 3 so the test can later confirm that setBudget leaves it
        // there.
        f.session.kontoplan.moveToRow(3);
        const qint64 rowid = f.session.kontoplan.currentRowId();
        // A group row, a budget of 0 and an unknown number are each refused before anything is
        // written.
        QCOMPARE(ledger::setBudget(f.session, QStringLiteral("3000"), 5).refusal, Refusal::GroupRow);
        QCOMPARE(ledger::setBudget(f.session, QStringLiteral("4100"), 0).refusal, Refusal::AmountTooLarge);
        QCOMPARE(ledger::setBudget(f.session, QStringLiteral("4199"), 5).refusal, Refusal::NoSuchRow);
        // kLargestBudget is the largest budget that is accepted.
        QVERIFY(ledger::setBudget(f.session, QStringLiteral("4100"), ledger::kLargestBudget).ok());
        QVERIFY(ledger::setBudget(f.session, QStringLiteral("3100"), 1200).ok());
        // std::nullopt clears the budget to NULL instead of storing 0.
        QVERIFY(ledger::setBudget(f.session, QStringLiteral("3100"), std::nullopt).ok());
        QCOMPARE(
            f.db.scalar(QStringLiteral("SELECT quote(KPBudget) FROM Kontoplan WHERE KPnummer = '3100'")).toString(),
            QStringLiteral("NULL"));
        QCOMPARE(f.session.kontoplan.currentRowId(), rowid);
        // Once 3100 is cleared, the expense total is just the largest budget on 4100.
        QCOMPARE(ledger::categoryLists(f.session).expenseBudget, ledger::kLargestBudget);
    }
};

QTEST_GUILESS_MAIN(LedgerReportsTest)
#include "tst_ledger_reports.moc"
