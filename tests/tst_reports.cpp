// The year report, the budget-against-actual view and the month detail.
#include "TestProgram.h"
#include "app/TForm1.h"
#include "budget/TDetail.h"
#include "store/Amount.h"
#include "widgets/DataGrid.h"
#include "widgets/StringGrid.h"

#include <QDateEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

namespace {

// Amounts in the test data are written the Swedish way.
QLocale swedish() {
    return QLocale(QLocale::Swedish, QLocale::Sweden);
}

// One income or expense row, booked to `year`/`month`, for `amount` in Swedish decimal text ("" = empty).
QString income(int year, int month, const QString& amount, const QString& category = QStringLiteral("1100")) {
    // An empty amount is written as SQL NULL, not zero, so the reports see a row with no sum.
    // Otherwise the number stored is the parsed `.amount` of the Swedish text.
    const QString value =
        amount.isEmpty() ? QStringLiteral("NULL") : QString::number(store::parseAmount(amount, swedish()).amount);
    // `arg` fills every copy of the lowest marker, so `%1` and `%2` go into both the date and the
    // year and month columns. For example, 2026 and 3 give the date text '2026-3-05' with no zero
    // padding, and the detail grid shows that text unchanged.
    return QStringLiteral("INSERT INTO Inkomst (InDatum, InKonto, InYear, InMonth, InSumma, InTyp) "
                          "VALUES ('%1-%2-05', '1', %1, %2, %3, '%4')")
        .arg(year)
        .arg(month)
        .arg(value, category);
}

// Works like `income`, but writes to Utgift with account '2' and a category in UtPKonto, 4100 by
// default. The detail grid later shows that '2' in its Konto column.
QString expense(int year, int month, const QString& amount, const QString& category = QStringLiteral("4100")) {
    const QString value =
        amount.isEmpty() ? QStringLiteral("NULL") : QString::number(store::parseAmount(amount, swedish()).amount);
    return QStringLiteral("INSERT INTO Utgift (UtDatum, UtKonto, UtYear, UtMonth, UtSumma, UtPKonto) "
                          "VALUES ('%1-%2-05', '2', %1, %2, %3, '%4')")
        .arg(year)
        .arg(month)
        .arg(value, category);
}

// "%.2m" of an amount written the Swedish way, in the locale of the test.
QString money(const char* amount) {
    // Gives the formatted text that `displayText` shows, so checks against the screen do not
    // depend on the test locale's separators.
    return store::money2(store::parseAmount(QString::fromLatin1(amount), swedish()).amount);
}

// The Lön row in Konto2 is inserted before every test's own statements. All of them run before
// `start()`, so the program finds the data already there when it starts.
void startWith(TestProgram& t, const QStringList& statements) {
    t.sql(QStringLiteral("INSERT INTO Konto2 (Knamn, Ktyp, Ksumma, Kdebit) VALUES ('Lön', 'Lönekonto', 0, 'D')"));
    for (const QString& statement : statements)
        t.sql(statement);
    t.start();
}

// Reads the raw `cell` texts across one row, not the formatted `displayText`. `cell` takes the
// column first and the row second.
QStringList rowTexts(const StringGrid& grid, int row) {
    QStringList texts;
    for (int column = 0; column < grid.columnCount(); ++column)
        texts << grid.cell(column, row);
    return texts;
}

// Opens the detail from the report grid and hands the open window to `inspect` before closing it.
void openDetailFrom(TestProgram& t, int row, int column, const std::function<void(TDetail&)>& inspect) {
    // The watcher is set up before the double click, so it is already waiting when the click shows
    // a window. Any modal that is not a TDetail is closed without being inspected. The close ends
    // the window so the click can return.
    whenModalShows([&](QWidget* modal) {
        if (auto* detail = qobject_cast<TDetail*>(modal))
            inspect(*detail);
        modal->close();
    });
    t.form1().RapportgridDblClickCell(row, column);
}

} // namespace

// The tests call TForm1 and TDetail handlers directly rather than clicking their widgets. Each
// test builds its own TestProgram, so no data carries over between tests.
class ReportsTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once before every other slot, so `money()` and `typedAmount` format in the same locale
    // that the program uses.
    void initTestCase() { useTestLocale(); }
    void yearReport_sumsWholeUnitReadsPerMonth_data();
    void yearReport_sumsWholeUnitReadsPerMonth();
    void yearReport_leavesIncomeAndExpenseOnLastRows();
    void budgetView_showsActualBudgetAndDifference();
    void budgetView_headerRowDoesNothing();
    void budgetView_readsBudgetWithDecimalsLikeTheTotals_data();
    void budgetView_readsBudgetWithDecimalsLikeTheTotals();
    void reportDoubleClick_opensDetailOnlyFromMonthIncomeOrExpense_data();
    void reportDoubleClick_opensDetailOnlyFromMonthIncomeOrExpense();
    void reportDoubleClick_inBudgetView_opensNothing();
    void detail_listsMonthRowsThenEmptyRowThenTotal_data();
    void detail_listsMonthRowsThenEmptyRowThenTotal();
    void detail_kindOrMonthClickRefreshesForThePickedYear();
    void detail_leavesTableReadOnLastRowAndChartOnFirst();
};

void ReportsTest::yearReport_sumsWholeUnitReadsPerMonth_data() {
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("month");
    QTest::addColumn<QStringList>("shown"); // income, expense, result as on screen

    // 10,50 and 11,50 are both March expenses. With no income the row reads 0 income, 22 expense
    // and a result of 0 − 22 = −22.
    QTest::newRow("10,50 + 11,50 sum to 22")
        << QStringList{expense(2026, 3, QStringLiteral("10,50")), expense(2026, 3, QStringLiteral("11,50"))} << 3
        << QStringList{money("0"), money("22"), money("-22")};
    // The result is income minus expense: 100 − 150 = −50.
    QTest::newRow("expenses above income: negative result")
        << QStringList{income(2026, 4, QStringLiteral("100")), expense(2026, 4, QStringLiteral("150"))} << 4
        << QStringList{money("100"), money("150"), money("-50")};
    // Only the 2026 May income of 1 counts. The rows for other years and for months 0 and 13 fall
    // outside the report, and the NULL expense adds nothing. The row reads 1, 0, 1.
    QTest::newRow("other years and months outside 1-12 count nowhere")
        << QStringList{income(2025, 5, QStringLiteral("7")),  income(2026, 0, QStringLiteral("8")),
                       income(2026, 13, QStringLiteral("9")), income(2026, 5, QStringLiteral("1")),
                       expense(2027, 5, QStringLiteral("3")), expense(2026, 5, QStringLiteral(""))}
        << 5 << QStringList{money("1"), money("0"), money("1")};
    // 2000000000 + 2000000000 = 4000000000, which is larger than the largest signed 32-bit value,
    // 2147483647. A 32-bit sum would show a wrong total here.
    QTest::newRow("sums beyond 32 bits stay exact")
        << QStringList{income(2026, 12, QStringLiteral("2000000000")), income(2026, 12, QStringLiteral("2000000000"))}
        << 12 << QStringList{money("4000000000"), money("0"), money("4000000000")};
}

void ReportsTest::yearReport_sumsWholeUnitReadsPerMonth() {
    QFETCH(QStringList, rows);
    QFETCH(int, month);
    QFETCH(QStringList, shown);
    TestProgram t;
    startWith(t, rows);
    // `Button1Click` fills Rapportgrid. Row 0 holds the titles, and rows 1 to 12 hold the months,
    // so the row number is the month.
    t.form1().Button1Click();
    const StringGrid& grid = *child<StringGrid>(t.form1(), "Rapportgrid");
    QCOMPARE(rowTexts(grid, 0), (QStringList{QString(), QStringLiteral("Inkomster"), QStringLiteral("Utgifter"),
                                             QStringLiteral("Resultat")}));
    // The three amount columns are compared as formatted on screen. The zero rows below are
    // compared as raw cells instead.
    QCOMPARE((QStringList{grid.displayText(1, month), grid.displayText(2, month), grid.displayText(3, month)}), shown);
    // Every other month shows zeros; the month titles stay.
    const int other = month == 1 ? 2 : 1;
    // Column 0 is compared with itself, so only the three zero amounts are checked.
    QCOMPARE(rowTexts(grid, other),
             (QStringList{grid.cell(0, other), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")}));
    QCOMPARE(grid.cell(0, 3), QStringLiteral("Mars"));
}

void ReportsTest::yearReport_leavesIncomeAndExpenseOnLastRows() {
    TestProgram t;
    startWith(t, {income(2026, 1, QStringLiteral("1")), income(2026, 2, QStringLiteral("2")),
                  expense(2026, 1, QStringLiteral("3")), expense(2025, 1, QStringLiteral("4"))});
    // Both cursors are first moved to the first row. Finding them on row 1 afterwards shows that
    // `fyllRapport` moved them, and did not just leave them there.
    t.session().inkomst.first();
    t.session().utgift.first();
    t.form1().fyllRapport();
    // Each table has two rows, including the 2025 expense, so row 1 is the last row. The report
    // walks through all rows, whatever their year.
    QCOMPARE(t.session().inkomst.currentRow(), 1);
    QCOMPARE(t.session().utgift.currentRow(), 1);
}

void ReportsTest::budgetView_showsActualBudgetAndDifference() {
    TestProgram t;
    // Only the 120,50 and 79,50 March 2026 rows on 4100 count, which makes 200. The 4200 row, the
    // 2025 row and the NULL row are left out, and the budget of 500 is compared with that 200.
    startWith(t, {QStringLiteral("UPDATE Kontoplan SET KPBudget = 500 WHERE KPnummer = '4100'"),
                  expense(2026, 3, QStringLiteral("120,50")), expense(2026, 3, QStringLiteral("79,50")),
                  expense(2026, 3, QStringLiteral("1000"), QStringLiteral("4200")),
                  expense(2025, 3, QStringLiteral("1000")), expense(2026, 3, QString())});
    TForm1& f = t.form1();
    // Counts the Kontoplan rows that compare as text no greater than '4100'. The test pairs grid
    // row `row` with dataset row `row - 1`, so the grid's header row shifts the accounts down by
    // one.
    const int row = static_cast<int>(t.scalar(QStringLiteral("SELECT COUNT(*) FROM Kontoplan WHERE KPnummer <= "
                                                             "'4100'"))
                                         .toLongLong());
    t.session().kontoplan.moveToRow(row - 1);
    t.session().utgift.first();
    f.DBAdvGrid2DblClickCell(row, 1);
    const StringGrid& grid = *child<StringGrid>(f, "Rapportgrid");
    QCOMPARE(rowTexts(grid, 0), (QStringList{QStringLiteral("*4100"), QStringLiteral("Utgift"),
                                             QStringLiteral("Budgeterat"), QStringLiteral("Resultat")}));
    // Each month shows actual, budget and actual minus budget: March 200 − 500 = −300, and April,
    // with nothing booked, 0 − 500 = −500.
    QCOMPARE(rowTexts(grid, 3), (QStringList{QStringLiteral("Mars"), QStringLiteral("200"), QStringLiteral("500"),
                                             QStringLiteral("-300")}));
    QCOMPARE(rowTexts(grid, 4), (QStringList{QStringLiteral("April"), QStringLiteral("0"), QStringLiteral("500"),
                                             QStringLiteral("-500")}));
    QCOMPARE(grid.displayText(3, 3), money("-300"));
    // There are five expense rows, so index 4 is the last row, reached after the view has read all
    // of them.
    QCOMPARE(t.session().utgift.currentRow(), 4);
    QVERIFY(f.reportShowsBudget());
}

void ReportsTest::budgetView_readsBudgetWithDecimalsLikeTheTotals_data() {
    QTest::addColumn<QString>("stored"); // KPBudget as SQL
    QTest::addColumn<int>("whole");
    // A decimal budget is rounded half to even: 2.5 gives 2, 3.5 gives 4, −2.5 gives −2, and 499.6
    // rounds up to 500.
    QTest::newRow("2.5 to the even 2") << QStringLiteral("2.5") << 2;
    QTest::newRow("3.5 to the even 4") << QStringLiteral("3.5") << 4;
    QTest::newRow("499.6 up") << QStringLiteral("499.6") << 500;
    QTest::newRow("-2.5 to the even -2") << QStringLiteral("-2.5") << -2;
    QTest::newRow("whole 500") << QStringLiteral("500") << 500;
}

// A budget stored with decimals by another program: the view takes the whole number the totals take, no error.
void ReportsTest::budgetView_readsBudgetWithDecimalsLikeTheTotals() {
    QFETCH(QString, stored);
    QFETCH(int, whole);
    TestProgram t;
    // The stored text goes into the SQL as it stands, so the database keeps the decimals rather
    // than the parsed whole number.
    startWith(t, {QStringLiteral("UPDATE Kontoplan SET KPBudget = %1 WHERE KPnummer = '4100'").arg(stored),
                  expense(2026, 3, QStringLiteral("200"))});
    TForm1& f = t.form1();
    QCOMPARE(child<QPushButton>(f, "BudgetUt")->text(), QStringLiteral("Budget utgifter = %1 Kr").arg(whole));
    const int row = static_cast<int>(
        t.scalar(QStringLiteral("SELECT COUNT(*) FROM Kontoplan WHERE KPnummer <= '4100'")).toLongLong());
    f.DBAdvGrid2DblClickCell(row, 1);
    // If a message appeared, the failure prints all the message texts joined by '|'.
    QVERIFY2(t.dialogs.messages.empty(), qPrintable(t.dialogs.texts().join(u'|')));
    QCOMPARE(child<StringGrid>(f, "Rapportgrid")->cell(1, 3), QStringLiteral("200"));
    // March holds a 200 expense, so its difference is 200 − whole. For a stored budget of 3.5 this
    // is 200 − 4 = 196.
    QCOMPARE(child<StringGrid>(f, "Rapportgrid")->cell(3, 3), QString::number(200 - whole));
    // April has no expenses, so its difference is just minus the rounded budget.
    QCOMPARE(child<StringGrid>(f, "Rapportgrid")->cell(3, 4), QString::number(-whole));
}

void ReportsTest::budgetView_headerRowDoesNothing() {
    TestProgram t;
    startWith(t, {expense(2026, 3, QStringLiteral("5"))});
    TForm1& f = t.form1();
    f.fyllRapport();
    const QStringList header = rowTexts(*child<StringGrid>(f, "Rapportgrid"), 0);
    const QStringList march = rowTexts(*child<StringGrid>(f, "Rapportgrid"), 3);
    // Row 0 of the account grid is its header, so this double click must not switch the report to
    // the budget view or change any cell.
    f.DBAdvGrid2DblClickCell(0, 2);
    QCOMPARE(rowTexts(*child<StringGrid>(f, "Rapportgrid"), 0), header);
    QCOMPARE(rowTexts(*child<StringGrid>(f, "Rapportgrid"), 3), march);
    QVERIFY(!f.reportShowsBudget());
}

void ReportsTest::reportDoubleClick_opensDetailOnlyFromMonthIncomeOrExpense_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("kind");  // empty: nothing opens
    QTest::addColumn<bool>("reported"); // "Rapport" pressed first
    // Only columns 1 (income) and 2 (expense) on month rows 1 to 12 open the detail. The header
    // row, the month titles in column 0 and the result column 3 open nothing.
    QTest::newRow("header row") << 0 << 1 << QString() << true;
    QTest::newRow("month title") << 3 << 0 << QString() << true;
    QTest::newRow("result column") << 3 << 3 << QString() << true;
    QTest::newRow("March income") << 3 << 1 << QStringLiteral("Inkomster") << true;
    QTest::newRow("December expense") << 12 << 2 << QStringLiteral("Utgifter") << true;
    // The month titles and the opening of the detail work even when no report has been filled yet.
    QTest::newRow("March income before any report") << 3 << 1 << QStringLiteral("Inkomster") << false;
    QTest::newRow("December expense before any report") << 12 << 2 << QStringLiteral("Utgifter") << false;
    QTest::newRow("result column before any report") << 3 << 3 << QString() << false;
}

void ReportsTest::reportDoubleClick_opensDetailOnlyFromMonthIncomeOrExpense() {
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, kind);
    QFETCH(bool, reported);
    TestProgram t;
    startWith(t, {});
    TForm1& f = t.form1();
    // With no data at all, the year the detail shows can only come from this date on the main
    // form's picker.
    child<QDateEdit>(f, "DateTimePicker1")->setDate(QDate(2024, 6, 1));
    if (reported)
        f.fyllRapport();
    QString openedKind;
    QString month;
    int year = 0;
    bool mainHidden = false;
    // Reads the detail's state while its window is still open, because the window is closed right
    // after the callback returns.
    openDetailFrom(t, row, column, [&](TDetail& d) {
        openedKind =
            child<QRadioButton>(d, "RadioButton2")->isChecked()   ? child<QRadioButton>(d, "RadioButton2")->text()
            : child<QRadioButton>(d, "RadioButton1")->isChecked() ? child<QRadioButton>(d, "RadioButton1")->text()
                                                                  : QString();
        month = child<QListWidget>(d, "EditListBox1")->currentItem()
                    ? child<QListWidget>(d, "EditListBox1")->currentItem()->text()
                    : QString();
        year = child<QDateEdit>(d, "DateTimePicker1")->date().year();
        mainHidden = !f.isVisible();
    });
    // An empty kind means no window may open, so the watcher set up in `openDetailFrom` is still
    // waiting.
    if (kind.isEmpty()) {
        QVERIFY(!shownModal());
        QCOMPARE(openedKind, QString());
        QCoreApplication::processEvents(); // lets the pending watcher find nothing
        return;
    }
    QCOMPARE(openedKind, kind);
    QCOMPARE(month, child<StringGrid>(f, "Rapportgrid")->cell(0, row));
    QCOMPARE(year, 2024);
    // The main form is hidden while the detail is open, and it is visible again once the detail
    // closes.
    QVERIFY(mainHidden);
    QVERIFY(f.isVisible());
    // The clicked grid row and column are kept on the detail as its month and kind.
    QCOMPARE(t.flow().detail().reportCell().month, row);
    QCOMPARE(t.flow().detail().reportCell().column, column);
}

void ReportsTest::reportDoubleClick_inBudgetView_opensNothing() {
    TestProgram t;
    startWith(t, {});
    TForm1& f = t.form1();
    f.fyllRapport();
    // After `fyllRapport`, this double click on an account row switches Rapportgrid to the budget
    // view. In that view, double clicks on the report open no detail.
    f.DBAdvGrid2DblClickCell(2, 1);
    bool opened = false;
    openDetailFrom(t, 3, 1, [&](TDetail&) { opened = true; });
    QVERIFY(!opened);
    // A month of 0 shows that no report cell was ever set.
    QCOMPARE(t.flow().detail().reportCell().month, 0);
}

void ReportsTest::detail_listsMonthRowsThenEmptyRowThenTotal_data() {
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("column");              // 1 income, 2 expense
    QTest::addColumn<QList<QStringList>>("grid"); // every row, columns 1-5

    const QStringList header{QStringLiteral("Datum"), QStringLiteral("Konto"), QStringLiteral("Summa"),
                             QStringLiteral("Kontoplan"), QStringLiteral("KontoNamn")};
    const QStringList empty{QString(), QString(), QString(), QString(), QString()};
    // The total row puts the label in column 2 and the sum in column 3, which are indexes 1 and 2
    // after `mid(1)` drops column 0.
    const auto total = [](const char* sum) {
        return QStringList{QString(), QStringLiteral("Totalt : "), QString::fromLatin1(sum), QString(), QString()};
    };
    // Column 1 asks for March 2026 income, but the only income is in 2025 and the expense is in
    // February. The grid holds just the header, the empty row and a total of 0.
    QTest::newRow("empty month") << QStringList{expense(2026, 2, QStringLiteral("5")),
                                                income(2025, 3, QStringLiteral("5"))}
                                 << 1 << QList<QStringList>{header, empty, total("0")};
    // Only the three March 2026 expenses are listed, in the order they were inserted. The total is
    // 10,5 + 11,5 + 1 = 23. Category 8888 has no name in Kontoplan, so its name cell stays empty.
    QTest::newRow("three expenses, whole-unit total, unknown category unnamed")
        << QStringList{expense(2026, 3, QStringLiteral("10,50")), income(2026, 3, QStringLiteral("99")),
                       expense(2026, 3, QStringLiteral("11,5"), QStringLiteral("4200")),
                       expense(2026, 4, QStringLiteral("7")),
                       expense(2026, 3, QStringLiteral("1"), QStringLiteral("8888"))}
        << 2
        << QList<QStringList>{header,
                              {QStringLiteral("2026-3-05"), QStringLiteral("2"), typedAmount(QStringLiteral("10,5")),
                               QStringLiteral("4100"), QStringLiteral("Livsmedel")},
                              {QStringLiteral("2026-3-05"), QStringLiteral("2"), typedAmount(QStringLiteral("11,5")),
                               QStringLiteral("4200"), QStringLiteral("Restaurang och café")},
                              {QStringLiteral("2026-3-05"), QStringLiteral("2"), QStringLiteral("1"),
                               QStringLiteral("8888"), QString()},
                              empty,
                              total("23")};
}

void ReportsTest::detail_listsMonthRowsThenEmptyRowThenTotal() {
    QFETCH(QStringList, rows);
    QFETCH(int, column);
    QFETCH(QList<QStringList>, grid);
    TestProgram t;
    startWith(t, rows);
    TDetail& d = t.flow().detail();
    // The month and kind are set directly, as a report double click would set them, before
    // `FormShow` fills the grid.
    t.flow().detail().setReportCell(ReportCell{3, column});
    // The detail reads the year from its own picker, here 2026.
    child<QDateEdit>(d, "DateTimePicker1")->setDate(QDate(2026, 1, 1));
    d.FormShow();
    QCOMPARE(child<StringGrid>(d, "DetailGrid")->rowCount(), grid.size());
    for (int row = 0; row < grid.size(); ++row)
        QCOMPARE(rowTexts(*child<StringGrid>(d, "DetailGrid"), row).mid(1), grid[row]);
    const int last = static_cast<int>(grid.size()) - 1;
    // The total is also checked as formatted on screen, through the same `money()` that the
    // expected text goes through.
    QCOMPARE(child<StringGrid>(d, "DetailGrid")->displayText(3, last), money(grid[last][2].toLatin1().constData()));
    // Only the three-expense case has data rows (here `last` is 5), and its first row must show
    // 10,50 formatted.
    if (last > 2)
        QCOMPARE(child<StringGrid>(d, "DetailGrid")->displayText(3, 1), money("10,50"));
}

void ReportsTest::detail_kindOrMonthClickRefreshesForThePickedYear() {
    TestProgram t;
    startWith(t, {income(2026, 6, QStringLiteral("300")), expense(2026, 6, QStringLiteral("40")),
                  expense(2026, 6, QStringLiteral("2"))});
    TDetail& d = t.flow().detail();
    t.flow().detail().setReportCell(ReportCell{6, 1});
    child<QDateEdit>(d, "DateTimePicker1")->setDate(QDate(2026, 1, 1));
    d.FormShow();
    // One income row gives four rows: the header, the row, the empty row and the total.
    QCOMPARE(child<StringGrid>(d, "DetailGrid")->rowCount(), 4);
    QCOMPARE(child<StringGrid>(d, "DetailGrid")->cell(4, 1), QStringLiteral("1100"));
    QCOMPARE(child<StringGrid>(d, "DetailGrid")->cell(3, 3), QStringLiteral("300"));

    // RadioButton1 switches the grid to expenses and refills it at once. The two June expenses
    // give five rows, and the total is 40 + 2 = 42 on row 4.
    child<QRadioButton>(d, "RadioButton1")->click();
    QCOMPARE(child<StringGrid>(d, "DetailGrid")->rowCount(), 5);
    QCOMPARE(child<StringGrid>(d, "DetailGrid")->cell(4, 1), QStringLiteral("4100"));
    QCOMPARE(child<StringGrid>(d, "DetailGrid")->cell(4, 2), QStringLiteral("4100"));
    QCOMPARE(child<StringGrid>(d, "DetailGrid")->cell(3, 4), QStringLiteral("42"));

    // A new year shows only after a click on the month list, even on the month already chosen.
    child<QDateEdit>(d, "DateTimePicker1")->setDate(QDate(2025, 1, 1));
    // Changing only the year leaves the grid as it was.
    QCOMPARE(child<StringGrid>(d, "DetailGrid")->rowCount(), 5);
    emit child<QListWidget>(d, "EditListBox1")->itemClicked(child<QListWidget>(d, "EditListBox1")->currentItem());
    // There is nothing in June 2025, so only the header, the empty row and the total remain.
    QCOMPARE(child<StringGrid>(d, "DetailGrid")->rowCount(), 3);

    child<QDateEdit>(d, "DateTimePicker1")->setDate(QDate(2026, 1, 1));
    // Row 4 of the list is May. Changing the current row refills the grid without any click, and
    // the total is 0.
    child<QListWidget>(d, "EditListBox1")->setCurrentRow(4); // May: nothing booked
    QCOMPARE(child<StringGrid>(d, "DetailGrid")->rowCount(), 3);
    QCOMPARE(child<StringGrid>(d, "DetailGrid")->cell(3, 2), QStringLiteral("0"));
}

void ReportsTest::detail_leavesTableReadOnLastRowAndChartOnFirst() {
    TestProgram t;
    startWith(t, {expense(2026, 1, QStringLiteral("1")), expense(2026, 2, QStringLiteral("2")),
                  expense(2026, 1, QStringLiteral("3"))});
    ledger::Session& p = t.session();
    TDetail& d = t.flow().detail();
    // The cursors are first placed at the opposite ends, so the final positions prove that
    // `FormShow` moved them.
    p.utgift.first();
    p.kontoplan.last();
    d.setReportCell(ReportCell{2, 2});
    child<QDateEdit>(d, "DateTimePicker1")->setDate(QDate(2026, 1, 1));
    d.FormShow();
    // There are three expense rows, so index 2 is the last row. The Kontoplan cursor ends back on
    // row 0.
    QCOMPARE(p.utgift.currentRow(), 2);
    QCOMPARE(p.kontoplan.currentRow(), 0);
}

// Creates the application object and runs the private slots in the order they are declared, each
// data function feeding its test.
QTEST_MAIN(ReportsTest)
#include "tst_reports.moc"
