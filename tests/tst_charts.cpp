// The "Diagram" window: the year, the categories and one category's budget as charts of the ledger's sums.
#include "TestProgram.h"
#include "app/TForm1.h"
#include "budget/ChartWindow.h"
#include "budget/TDetail.h"
#include "ledger/Chart.h"
#include "ledger/Entries.h"
#include "ledger/Undo.h"
#include "store/Amount.h"
#include "widgets/DataGrid.h"
#include "widgets/NavBar.h"
#include "widgets/StringGrid.h"

#include <QAbstractBarSeries>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QDateEdit>
#include <QLineSeries>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

namespace {

using Chart = ChartWindow::Chart;

// "U 2026-12-24 10,50 4100": an expense (U) or income (I) dated so, of an amount written the Swedish way, booked
// as the entry tabs book it: to the budget month of its date with the break day 25.
void book(ledger::Session& session, const QString& entry) {
    const QStringList parts = entry.split(QLatin1Char(' '));
    const QDate date = QDate::fromString(parts[1], Qt::ISODate);
    const bool income = parts[0] == QLatin1String("I");
    const auto booked =
        ledger::addEntry(session, {income ? ledger::EntryKind::Income : ledger::EntryKind::Expense, QStringLiteral("1"),
                                   parts[3], store::parseAmount(parts[2], QLocale(QLocale::Swedish, QLocale::Sweden)),
                                   parts[1], store::budgetMonthOf(date, 25)});
    // A refusal fails the test with the entry text as the message; QVERIFY2 returns only from
    // book, so the calling test goes on to its next line.
    QVERIFY2(booked.refusal == ledger::Refusal::None, qPrintable(entry));
}

void startWithAccount(TestProgram& t) {
    // The account row is inserted before start so that the program reads it when it loads, and
    // book can then book on account 1.
    t.sql(QStringLiteral(
        "INSERT INTO Konto2 (Konto, Knamn, Ktyp, Ksumma, Kdebit) VALUES (1, 'Lön', 'Lönekonto', 1000000000, 'D')"));
    // Starting only after the insert matters: an account added to the database after start would
    // not be in what the program loaded.
    t.start();
}

// Searches every bar series of the chart and returns the first bar set with this label. A missing
// label ends the whole test run through qFatal instead of failing one case.
QBarSet* barSet(QChart* chart, const QString& label) {
    for (QAbstractSeries* series : chart->series())
        if (auto* bars = qobject_cast<QAbstractBarSeries*>(series))
            for (QBarSet* set : bars->barSets())
                if (set->label() == label)
                    return set;
    qFatal("no bar set %s", qPrintable(label));
}

// Returns the first line series with this name; as in barSet, a missing name stops the whole run.
QLineSeries* line(QChart* chart, const QString& name) {
    for (QAbstractSeries* series : chart->series())
        if (auto* found = qobject_cast<QLineSeries*>(series); found && found->name() == name)
            return found;
    qFatal("no line %s", qPrintable(name));
}

// Each bar value is cut to an integer, so the sets compare directly with the whole-unit sums the
// tests expect.
QList<qint64> values(const QBarSet* set) {
    QList<qint64> all;
    for (int i = 0; i < set->count(); ++i)
        all << static_cast<qint64>(set->at(i));
    return all;
}

// The report year and the "Diagram" button, as the user opens the charts.
ChartWindow& openCharts(TestProgram& t, int year) {
    // The picker's date chooses the report year; only its year is set on purpose, and the day is
    // fixed at 1 June.
    QDateEdit* picker = child<QDateEdit>(t.form1(), "DateTimePicker1");
    picker->setDate(QDate(year, 6, 1));
    child<QPushButton>(t.form1(), "DiagramButton")->click();
    ChartWindow& window = t.flow().chartWindow();
    // Aborts instead of returning a window that the later chart reads would find empty.
    if (!window.isVisible())
        qFatal("the chart window did not open");
    return window;
}

// The row of the budget grid that shows the category `number`, made current as a click makes it.
void chooseCategory(TestProgram& t, const QString& number) {
    // Shows the budget tab, then handles pending events so that the grid's rows are in place
    // before the search reads them.
    child<NavBar>(t.form1(), "AdvNavBar1")->setActiveTabIndex(3);
    auto* grid = child<DataGrid>(t.form1(), "DBAdvGrid2");
    QApplication::processEvents();
    for (int row = 0; row < grid->model()->rowCount(); ++row) {
        // Column 2 of the budget grid holds the category number that is compared here.
        const QModelIndex index = grid->model()->index(row, 2);
        if (index.data().toString() == number) {
            // A current index set this way stands for the user's click; the budget chart follows
            // the row made current.
            grid->setCurrentIndex(index);
            return;
        }
    }
    qFatal("no category %s in the budget grid", qPrintable(number));
}

// Builds twelve monthly values with every month not listed set to zero; month m goes to index m -
// 1, so twelve({{3, 40}}) is {0, 0, 40, 0, …}.
QList<qint64> twelve(std::initializer_list<std::pair<int, qint64>> months) {
    QList<qint64> all(12, 0);
    for (const auto& [month, value] : months)
        all[month - 1] = value;
    return all;
}

} // namespace

class ChartsTest : public QObject {
    Q_OBJECT
private slots:
    // Sets the test locale once, since amount parsing and the report texts depend on it.
    void initTestCase() { useTestLocale(); }

    // The bars and the line hold exactly the sums the year report shows, month by budget month.
    void yearChart_holdsTheYearReportSums_data() {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QList<qint64>>("income");
        QTest::addColumn<QList<qint64>>("expense");
        // With break day 25: 01-24 is budget month January, 01-25 is February, 2025-12-25 is
        // January 2026, and 2026-12-25 falls in 2027. Expenses are therefore January 100 + 300 =
        // 400 and February 200. Income 2026-12-24 gives December 1000, and the 2025-12-24 income
        // stays in 2025.
        QTest::newRow("break day edges") << QStringList{QStringLiteral("U 2026-01-24 100 4100"),
                                                        QStringLiteral("U 2026-01-25 200 4100"),
                                                        QStringLiteral("U 2025-12-25 300 4100"),
                                                        QStringLiteral("U 2026-12-25 400 4100"),
                                                        QStringLiteral("I 2026-12-24 1000 1100"),
                                                        QStringLiteral("I 2025-12-24 7 1100")}
                                         << twelve({{12, 1000}}) << twelve({{1, 400}, {2, 200}});
        // Rounding each entry half to even gives 10 + 12 = 22 and 2 + 4 = 6, the same sums as
        // rounding after adding. Rounding each half up would instead give 23 and 7.
        QTest::newRow("whole units, half to even")
            << QStringList{QStringLiteral("U 2026-03-05 10,50 4100"), QStringLiteral("U 2026-03-06 11,50 4200"),
                           QStringLiteral("I 2026-03-07 2,50 1100"), QStringLiteral("I 2026-03-08 3,50 1100")}
            << twelve({{3, 6}}) << twelve({{3, 22}});
        // The result line must go below zero here: 100 − 250 = −150 in May, compared through
        // report row 3.
        QTest::newRow("expenses above income")
            << QStringList{QStringLiteral("I 2026-05-05 100 1100"), QStringLiteral("U 2026-05-06 250 4100")}
            << twelve({{5, 100}}) << twelve({{5, 250}});
        // A June 2025 entry belongs to another year, so every bar and report cell of 2026 stays 0.
        QTest::newRow("another year only")
            << QStringList{QStringLiteral("U 2025-06-05 99 4100")} << twelve({}) << twelve({});
    }
    void yearChart_holdsTheYearReportSums() {
        QFETCH(QStringList, entries);
        QFETCH(QList<qint64>, income);
        QFETCH(QList<qint64>, expense);
        TestProgram t;
        startWithAccount(t);
        for (const QString& entry : entries)
            book(t.session(), entry);
        ChartWindow& window = openCharts(t, 2026);
        // Fills the year report grid after the charts are open; the report is the reference the
        // chart values are checked against.
        t.form1().fyllRapport();

        QChart* chart = window.chart(Chart::Year);
        QCOMPARE(values(barSet(chart, QStringLiteral("Inkomster"))), income);
        QCOMPARE(values(barSet(chart, QStringLiteral("Utgifter"))), expense);
        // The line's point x is the month index 0 to 11 and y is that month's result, checked in
        // the loop below.
        const QList<QPointF> result = line(chart, QStringLiteral("Resultat"))->points();
        const auto* report = child<StringGrid>(t.form1(), "Rapportgrid");
        for (int month = 1; month <= 12; ++month) {
            const auto at = month - 1;
            // Report row 1 holds income, row 2 expenses and row 3 the result; column m is budget
            // month m.
            QCOMPARE(report->cell(1, month), QString::number(income[at]));
            QCOMPARE(report->cell(2, month), QString::number(expense[at]));
            QCOMPARE(report->cell(3, month), QString::number(static_cast<qint64>(result[at].y())));
            QCOMPARE(result[at].x(), static_cast<double>(at));
        }
    }

    // The category chart sums the year per category, largest first, beside twelve monthly budgets, and marks a
    // category over its budget; the budget chart is the budget view of the category chosen in the budget grid.
    void categoryAndBudgetCharts_holdTheBudgetViewSums() {
        TestProgram t;
        // The budgets are written before start so that the program loads them: 500 a month for
        // 4100 and 50 a month for 4200.
        t.sql(QStringLiteral("UPDATE Kontoplan SET KPBudget = 500 WHERE KPnummer = '4100'"));
        t.sql(QStringLiteral("UPDATE Kontoplan SET KPBudget = 50 WHERE KPnummer = '4200'"));
        startWithAccount(t);
        // 4100 sums to 200 + 700 = 900. 4200 sums to 650, because 2026-12-28 falls in budget month
        // January 2027. The 4300 entry lies in 2025. This leaves 4200 (650) and 4100 (900) as the
        // two largest.
        for (const char* entry : {"U 2026-03-05 200 4100", "U 2026-04-05 700 4100", "U 2026-04-06 650 4200",
                                  "U 2026-12-28 900 4200", "U 2025-05-05 5000 4300"})
            book(t.session(), QString::fromLatin1(entry));
        // The category is chosen before the window opens, so the budget chart is built for 4100
        // from the start.
        chooseCategory(t, QStringLiteral("4100"));
        ChartWindow& window = openCharts(t, 2026);

        QChart* categories = window.chart(Chart::Categories);
        QBarSet* spent = barSet(categories, QStringLiteral("Utgifter"));
        QBarSet* budget = barSet(categories, QStringLiteral("Budget för året"));
        // Bars run from the bottom: the largest is the last.
        const int top = spent->count() - 1;
        // mid(top - 1) takes the last two bars, 4200 then 4100. Their yearly budgets are 12 × 50 =
        // 600 and 12 × 500 = 6000.
        QCOMPARE(values(spent).mid(top - 1), (QList<qint64>{650, 900}));
        QCOMPARE(values(budget).mid(top - 1), (QList<qint64>{600, 6000}));
        // Only 4200 is over its budget, 650 against 600; 900 against 6000 stays unmarked.
        QCOMPARE(spent->selectedBars(), QList<int>{top - 1}); // 650 over 12 × 50

        // Double-clicking the current row's column 2 fills Rapportgrid with that category's budget
        // view, marked "*4100" in its first cell.
        t.form1().DBAdvGrid2DblClickCell(child<DataGrid>(t.form1(), "DBAdvGrid2")
                                             ->gridRowOf(child<DataGrid>(t.form1(), "DBAdvGrid2")->currentIndex()),
                                         2);
        QChart* one = window.chart(Chart::Budget);
        QBarSet* actual = barSet(one, QStringLiteral("Utfall"));
        const auto* report = child<StringGrid>(t.form1(), "Rapportgrid");
        QCOMPARE(report->cell(0, 0), QStringLiteral("*4100"));
        for (int month = 1; month <= 12; ++month)
            QCOMPARE(QString::number(static_cast<qint64>(actual->at(month - 1))), report->cell(1, month));
        // Only April, index 3, is marked; March's 200 stays within the monthly 500.
        QCOMPARE(actual->selectedBars(), QList<int>{3}); // April, 700 over 500
        // The budget line is flat at the monthly budget of 4100 in every month.
        for (const QPointF& point : line(one, QStringLiteral("Budget"))->points())
            QCOMPARE(point.y(), 500.0);

        // Choosing 4200 rebuilds the budget chart: April has 650, and the 2026-12-28 entry stays
        // out because it belongs to 2027.
        chooseCategory(t, QStringLiteral("4200"));
        QCOMPARE(values(barSet(window.chart(Chart::Budget), QStringLiteral("Utfall"))), twelve({{4, 650}}));
    }

    // Every expense of the year has a bar: a number the chart does not know and an empty one are named as such,
    // and beyond eleven categories the smaller rest is one bar of their sum.
    void categoryChart_namesEveryExpenseAndAddsUpTheRest() {
        TestProgram t;
        startWithAccount(t);
        // Takes the twelve lowest expense category numbers, leaving out 9900 and numbers
        // containing 000, as one comma-separated text.
        const QStringList numbers =
            t.scalar(QStringLiteral("SELECT group_concat(KPnummer) FROM (SELECT KPnummer FROM Kontoplan WHERE "
                                    "KPtyp = 'Ut' AND KPnummer NOT LIKE '%000%' AND KPnummer <> '9900' "
                                    "ORDER BY KPnummer LIMIT 12)"))
                .toString()
                .split(QLatin1Char(','));
        // The test relies on twelve distinct categories; with fewer, the bar count below would not
        // hold.
        QCOMPARE(numbers.size(), 12);
        // Twelve categories of 1200, 1100, …, 100 and two of 1180 and 1160: fourteen bars, the three smallest added up.
        for (int i = 0; i < 12; ++i)
            book(t.session(), QStringLiteral("U 2026-03-05 %1 %2").arg((12 - i) * 100).arg(numbers[i]));
        // These two rows are written straight into the table, past the ledger: one on 4999, which
        // the chart of accounts lacks, and one with no category. Their stored units show as 1180
        // and 1160.
        t.sql(QStringLiteral("INSERT INTO Utgift (UtDatum, UtKonto, UtYear, UtMonth, UtSumma, UtPKonto) VALUES "
                             "('x', '1', 2026, 5, 11800000, '4999'), ('y', '1', 2026, 5, 11600000, '')"));
        ChartWindow& window = openCharts(t, 2026);
        QChart* chart = window.chart(Chart::Categories);
        // The first vertical bar-category axis holds the category names; the bars lie
        // horizontally.
        QBarCategoryAxis* names = nullptr;
        for (QAbstractAxis* axis : chart->axes(Qt::Vertical))
            names = names ? names : qobject_cast<QBarCategoryAxis*>(axis);
        QVERIFY(names);
        QStringList fromTop = names->categories();
        // The axis lists the bottom bar first; reversing the list puts the largest category at
        // index 0.
        std::reverse(fromTop.begin(), fromTop.end());
        // Fourteen categories give eleven named bars plus one bar for the rest, twelve in all.
        QCOMPARE(fromTop.size(), 12);
        // From the top: numbers[0] with its name (1200), then the unknown 4999 (1180), then the
        // empty category (1160).
        QCOMPARE(fromTop.mid(0, 3),
                 (QStringList{
                     QStringLiteral("%1 %2").arg(
                         numbers[0],
                         t.scalar(QStringLiteral("SELECT KPnamn FROM Kontoplan WHERE KPnummer = '%1'").arg(numbers[0]))
                             .toString()),
                     QStringLiteral("4999 (finns inte i kontoplanen)"), QStringLiteral("Utan kategori")}));
        // The three smallest, 300, 200 and 100, share the last bar, whose label counts them.
        QCOMPARE(fromTop.last(), QStringLiteral("Övriga, 3 kategorier"));
        QList<qint64> spent = values(barSet(chart, QStringLiteral("Utgifter")));
        std::reverse(spent.begin(), spent.end());
        QCOMPARE(spent.mid(0, 3), (QList<qint64>{1200, 1180, 1160}));
        QCOMPARE(spent.last(), 300 + 200 + 100);
    }

    // A click on a month's bar opens the month detail of that month and kind, in the chart's year.
    void clickOnMonthBar_opensTheDetailOfThatMonthAndKind_data() {
        QTest::addColumn<int>("chart");
        QTest::addColumn<QString>("set");
        QTest::addColumn<int>("month");
        QTest::addColumn<QString>("checked");
        // RadioButton2 is the one expected to be checked for income and RadioButton1 for expense;
        // the budget chart's bars count as expense.
        QTest::newRow("income in March") << int(Chart::Year) << QStringLiteral("Inkomster") << 3
                                         << QStringLiteral("RadioButton2");
        QTest::newRow("expense in December")
            << int(Chart::Year) << QStringLiteral("Utgifter") << 12 << QStringLiteral("RadioButton1");
        QTest::newRow("the budget chart's month")
            << int(Chart::Budget) << QStringLiteral("Utfall") << 4 << QStringLiteral("RadioButton1");
    }
    void clickOnMonthBar_opensTheDetailOfThatMonthAndKind() {
        QFETCH(int, chart);
        QFETCH(QString, set);
        QFETCH(int, month);
        QFETCH(QString, checked);
        TestProgram t;
        startWithAccount(t);
        // This is the only entry; it lies in April 2025, so only April's detail lists an expense.
        book(t.session(), QStringLiteral("U 2025-04-05 12 4100"));
        chooseCategory(t, QStringLiteral("4100"));
        ChartWindow& window = openCharts(t, 2025);
        int shownMonth = 0;
        int shownYear = 0;
        bool shownChecked = false;
        int rows = 0;
        // The handler is registered before the click. It reads the detail window while it is shown
        // and closes it so that its modal loop ends and the emit below returns.
        whenModalShows([&](QWidget* modal) {
            if (auto* detail = qobject_cast<TDetail*>(modal)) {
                // currentRow counts from 0, so adding 1 gives the month number.
                shownMonth = child<QListWidget>(*detail, "EditListBox1")->currentRow() + 1;
                shownYear = child<QDateEdit>(*detail, "DateTimePicker1")->date().year();
                shownChecked = child<QRadioButton>(*detail, checked.toLatin1().constData())->isChecked();
                rows = child<StringGrid>(*detail, "DetailGrid")->rowCount();
            }
            modal->close();
        });
        // Emitting clicked with index month − 1 stands for a click on that month's bar.
        emit barSet(window.chart(Chart(chart)), set)->clicked(month - 1);
        QCOMPARE(shownMonth, month);
        QCOMPARE(shownYear, 2025);
        QVERIFY(shownChecked);
        // April lists the expense, an empty row and the total. The other months have no expense
        // row and one row fewer.
        QCOMPARE(rows, month == 4 ? 4 : 3); // the April expense, an empty row, the total
    }

    // The charts in sight follow every change of the data: an add, its undo, a budget.
    void charts_followEveryChange() {
        TestProgram t;
        startWithAccount(t);
        chooseCategory(t, QStringLiteral("4100"));
        ChartWindow& window = openCharts(t, 2026);
        // With no entries booked, the year chart starts out all zero.
        QCOMPARE(values(barSet(window.chart(Chart::Year), QStringLiteral("Utgifter"))), twelve({}));

        book(t.session(), QStringLiteral("U 2026-03-05 40 4100"));
        // book goes only through the ledger, with no call on the window, and the chart is fetched
        // again through view().
        QCOMPARE(values(barSet(window.view(Chart::Year)->chart(), QStringLiteral("Utgifter"))), twelve({{3, 40}}));
        // Shows the budget chart so that the later changes are checked on the chart in sight.
        window.showChart(Chart::Budget);
        QCOMPARE(values(barSet(window.view(Chart::Budget)->chart(), QStringLiteral("Utfall"))), twelve({{3, 40}}));

        (void)ledger::setBudget(t.session(), QStringLiteral("4100"), 30);
        QCOMPARE(barSet(window.view(Chart::Budget)->chart(), QStringLiteral("Utfall"))->selectedBars(), QList<int>{2});

        // Two undos take back the budget and then the booking, so the charts must fall back to
        // zero.
        QVERIFY(ledger::undo(t.session()).refusal == ledger::Refusal::None);
        QVERIFY(ledger::undo(t.session()).refusal == ledger::Refusal::None);
        QCOMPARE(values(barSet(window.view(Chart::Budget)->chart(), QStringLiteral("Utfall"))), twelve({}));
        window.showChart(Chart::Year);
        QCOMPARE(values(barSet(window.view(Chart::Year)->chart(), QStringLiteral("Utgifter"))), twelve({}));
    }

    // The money axis is labelled in the locale's money format, whole units.
    void moneyAxis_labelsAmountsInTheLocaleMoneyFormat_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("label");
        QTest::newRow("sv_SE") << QLocale(QLocale::Swedish, QLocale::Sweden) << QStringLiteral("10 000 kr");
        QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << QStringLiteral("$10,000");
    }
    void moneyAxis_labelsAmountsInTheLocaleMoneyFormat() {
        QFETCH(QLocale, locale);
        QFETCH(QString, label);
        // The locale is set before and again after TestProgram is built, so the locale under test
        // is the default when the program starts. The scope guard restores the test locale even
        // when a check fails.
        QLocale::setDefault(locale);
        const auto back = qScopeGuard([] { useTestLocale(); });
        TestProgram t;
        QLocale::setDefault(locale);
        startWithAccount(t);
        // An expense of 12000 makes the money axis reach past 10 000, so a 10 000 label is
        // expected to appear.
        book(t.session(), QStringLiteral("U 2026-03-05 12000 4100"));
        ChartWindow& window = openCharts(t, 2026);
        QStringList labels;
        for (QAbstractAxis* axis : window.chart(Chart::Year)->axes(Qt::Vertical))
            if (auto* money = qobject_cast<QCategoryAxis*>(axis))
                for (const QString& text : money->categoriesLabels())
                    labels << plainSpaces(text);
        QVERIFY2(labels.contains(label), qPrintable(labels.join(QStringLiteral(" | "))));
    }
};

QTEST_MAIN(ChartsTest)
#include "tst_charts.moc"
