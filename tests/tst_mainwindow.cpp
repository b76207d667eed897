// The main window: tabs, named controls, grid looks and cursor, and the paired pick lists.
#include "TestProgram.h"
#include "accounts/TForm6.h"
#include "accounts/TForm7.h"
#include "app/TForm1.h"
#include "store/Amount.h"
#include "transactions/TForm3.h"
#include "widgets/DataGrid.h"
#include "widgets/NavBar.h"
#include "widgets/StringGrid.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QtTest>
#include <sqlite3.h>

namespace {

// Two accounts, two incomes and two expenses beside the shipped chart.
void addRows(TestProgram& t) {
    // Stored amounts are in ten-thousandths: 12345000 shows as 1234,50 and 500000 as 50,00 in the
    // checks below. Rows marked 'D' add to Tillgångar (1234,50) and rows marked 'K' add to Skulder
    // (50), as moneyCells_useLocaleMoneyFormat expects.
    t.sql(QStringLiteral("INSERT INTO Konto2 (Knamn, Ktyp, Ksumma, Kdebit) VALUES "
                         "('Lön', 'Lönekonto', 12345000, 'D'), ('Bolån', 'Lån', 500000, 'K'), "
                         "('Plånbok', 'Plånbok', 0, 'D')"));
    // In the same unit, 250000000 is 25000,00 and 15000 is 1,50; amountCells_showTwoDecimals reads
    // these as the first two rows of InGrid1.
    t.sql(QStringLiteral("INSERT INTO Inkomst (InDatum, InKonto, InYear, InMonth, InSumma, InTyp) VALUES "
                         "('2026-03-01', '1', 2026, 3, 250000000, '1100'), "
                         "('2026-03-02', '1', 2026, 3, 15000, '1200'), "
                         "('2026-03-03', '1', 2026, 3, 5, '1200')"));
    // Here 12345 is 1,2345 and 1 is 0,0001, so the grid must round them to two decimals; the third
    // row has the smallest amount that can be stored.
    t.sql(QStringLiteral("INSERT INTO Utgift (UtDatum, UtKonto, UtYear, UtMonth, UtSumma, UtPKonto) VALUES "
                         "('2026-03-01', '1', 2026, 3, 990000, '3100'), "
                         "('2026-03-02', '1', 2026, 3, 12345, '3300'), "
                         "('2026-03-03', '1', 2026, 3, 1, '3300')"));
}

// Looks the grid up by object name without changing the tab, so the grid may still be hidden and
// hold no rows; findChild gives nullptr for an unknown name.
DataGrid* grid(TestProgram& t, const QString& name) {
    return t.form1().findChild<DataGrid*>(name);
}

// Shows the tab that holds `name` so the grid is on the screen.
DataGrid* showGrid(TestProgram& t, const QString& name) {
    // The position of a name in this list is the index of the tab that holds it (0 Konto … 4
    // Kontoplan), and that index is written to ActiveTabIndex.
    const QStringList tabs{QStringLiteral("KontoGrid"), QStringLiteral("InGrid1"), QStringLiteral("Utgrid"),
                           QStringLiteral("DBAdvGrid2"), QStringLiteral("DBAdvGrid1")};
    // A name not in the list gives indexOf -1; activeTabIndex_switchesPanelAndCaption shows that
    // an out-of-range index leaves the tab as it was.
    child<NavBar>(t.form1(), "AdvNavBar1")->setProperty("ActiveTabIndex", tabs.indexOf(name));
    DataGrid* g = grid(t, name);
    // If the window is not exposed before the wait times out, the function returns nullptr, so the
    // caller's QVERIFY fails instead of testing a grid that was never drawn.
    if (g && !QTest::qWaitForWindowExposed(&t.form1()))
        return nullptr;
    return g;
}

// The rows of addRows and 300 expenses more (amounts 1,00 … 300,00): 303 expense rows.
void addManyExpenses(TestProgram& t) {
    addRows(t);
    // The recursive CTE counts i from 1 to 300, and each amount i * 10000 is i,00. Together with
    // the three expenses from addRows this gives 303 rows, numbered 0 to 302 by table position.
    t.sql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                         "INSERT INTO Utgift (UtDatum, UtKonto, UtYear, UtMonth, UtSumma, UtPKonto) "
                         "SELECT '2026-03-04', '1', 2026, 3, i * 10000, '3100' FROM n"));
}

QPoint rowCentre(DataGrid* g, int dataRow) {
    // visualRect is in viewport coordinates, so this point can go straight to mouse events on
    // g->viewport(). Column 1 is used so the click lands on a data cell.
    return g->visualRect(g->model()->index(dataRow, 1)).center();
}

// Refuses every statement: from the moment it is set, the connection reads nothing.
int refuseAll(void*, int, const char*, const char*, const char*, const char*) {
    // SQLite calls the authorizer while it compiles each statement, and SQLITE_DENY makes that
    // compile fail with an authorization error. This stays in effect until sqlite3_set_authorizer
    // is called again with a null callback.
    return SQLITE_DENY;
}

} // namespace

// Qt Test class: each private slot is one test, and a slot ending in _data fills the rows of the
// slot with the same name. Each test builds its own TestProgram, adds the rows it needs and then
// calls start(), so no state carries from one test to the next.
class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void window_opensOnKontoTab();
    void activeTabIndex_switchesPanelAndCaption_data();
    void activeTabIndex_switchesPanelAndCaption();
    void control_isFoundByName_data();
    void control_isFoundByName();
    void hints_readAsDesigned_data();
    void hints_readAsDesigned();
    void dataGrid_keepsItsColumnsAfterTableChanges_data();
    void dataGrid_keepsItsColumnsAfterTableChanges();
    void dataGrid_firstRowGreenSecondCream_data();
    void dataGrid_firstRowGreenSecondCream();
    void reportGrid_bandedByRowAndSummaryGridNot();
    void reportGrid_showsHeadersAndMonths();
    void moneyCells_useLocaleMoneyFormat();
    void amountCells_showTwoDecimals();
    void categoryPick_makesSameKeyCurrentAndSetsHint_data();
    void categoryPick_makesSameKeyCurrentAndSetsHint();
    void typedText_raisesNoSelect();
    void typedText_staysAsTypedAndSelectsNothing_data();
    void typedText_staysAsTypedAndSelectsNothing();
    void refill_leavesNoCurrentItem_data();
    void refill_leavesNoCurrentItem();
    void grid_followsCursorAndLeftClickButNotRightClick_data();
    void grid_followsCursorAndLeftClickButNotRightClick();
    void grid_scrollsToWhereTheCursorEnds();
    void windowedGrid_showsTheTableThroughAMovingWindow();
    void gridReadFailing_showsTheErrorAndTheProgramGoesOn_data();
    void gridReadFailing_showsTheErrorAndTheProgramGoesOn();
};

// After start the first tab is active: the caption reads Konto, KontoGrid is shown and a grid on
// another tab is not.
void MainWindowTest::window_opensOnKontoTab() {
    TestProgram t;
    addRows(t);
    t.start();
    TForm1& f = t.form1();
    QCOMPARE(f.windowTitle(), QStringLiteral("Slantvis"));
    QCOMPARE(child<NavBar>(f, "AdvNavBar1")->property("ActiveTabIndex").toInt(), 0);
    QCOMPARE(f.findChild<QLabel*>(QStringLiteral("AdvNavBar1Caption"))->text(), QStringLiteral("Konto"));
    QVERIFY(child<DataGrid>(f, "KontoGrid")->isVisible());
    QVERIFY(!child<DataGrid>(f, "InGrid1")->isVisible());
}

void MainWindowTest::activeTabIndex_switchesPanelAndCaption_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QString>("caption");
    QTest::newRow("0") << 0 << QStringLiteral("AdvNavBarPanel1") << QStringLiteral("Konto");
    QTest::newRow("1") << 1 << QStringLiteral("AdvNavBarPanel2") << QStringLiteral("Inkomst");
    QTest::newRow("2") << 2 << QStringLiteral("AdvNavBarPanel3") << QStringLiteral("Utgift");
    QTest::newRow("3") << 3 << QStringLiteral("AdvNavBarPanel4") << QStringLiteral("Budget & Rapporter");
    QTest::newRow("4") << 4 << QStringLiteral("AdvNavBarPanel5") << QStringLiteral("Kontoplan & Inställningar");
}

void MainWindowTest::activeTabIndex_switchesPanelAndCaption() {
    QFETCH(int, index);
    QFETCH(QString, panel);
    QFETCH(QString, caption);
    TestProgram t;
    addRows(t);
    t.start();
    NavBar* bar = child<NavBar>(t.form1(), "AdvNavBar1");
    // The tab is first moved to a different one ((index + 1) % 5, which is 0 for index 4), so the
    // click below must change the tab and cannot pass just because that tab was already open.
    bar->setProperty("ActiveTabIndex", (index + 1) % 5);
    // A click on the tab button does what the property does.
    bar->tabButton(index)->click();
    QCOMPARE(bar->property("ActiveTabIndex").toInt(), index);
    QVERIFY(bar->findChild<QWidget*>(panel)->isVisible());
    QCOMPARE(bar->findChild<QLabel*>(QStringLiteral("AdvNavBar1Caption"))->text(), caption);
    // The button shows the caption: a doubled "&" draws one, a single one would mark a shortcut.
    QCOMPARE(bar->tabButton(index)->text().replace(QLatin1String("&&"), QLatin1String("&")), caption);
    // Each & in the caption must appear as two in the button text. "Budget & Rapporter" has one,
    // so its button text must hold two.
    QCOMPARE(bar->tabButton(index)->text().count(u'&'), 2 * caption.count(u'&'));
    // Checks that an out-of-range value is ignored, not clamped: after 9 the property still reads
    // the index clicked before.
    bar->setProperty("ActiveTabIndex", 9); // out of range: stays
    QCOMPARE(bar->property("ActiveTabIndex").toInt(), index);
}

void MainWindowTest::control_isFoundByName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption"); // for buttons and menu items
    const QString none;
    // These names get the empty caption, so the test checks only that exactly one object has each
    // name.
    for (const char* name :
         {"AdvNavBar1", "AdvNavBarPanel1", "AdvNavBarPanel2", "AdvNavBarPanel3", "AdvNavBarPanel4", "AdvNavBarPanel5",
          "KontoGrid",  "DebitGrid",       "InGrid1",         "AdvToolPanel2",   "ComboBox10",      "ComboBox11",
          "ComboBox13", "ComboBox2",       "InAdvMoneyEdit1", "InDatePicker1",   "Utgrid",          "AdvToolPanel4",
          "ComboBox14", "ComboBox7",       "ComboBox8",       "ComboBox9",       "UtAdvMoneyEdit1", "UtDatePicker1",
          "DBAdvGrid2", "Rapportgrid",     "DateTimePicker1", "AdvGlowButton11", "PopupMenu1",      "DBAdvGrid1",
          "PopupMenu2", "DBAdvSpinEdit1",  "BudgetIn",        "BudgetUt"})
        QTest::newRow(name) << QString::fromLatin1(name) << none;
    // From here on each row also names the caption that the button or menu item must show.
    QTest::newRow("AdvGlowButton5") << QStringLiteral("AdvGlowButton5") << QStringLiteral("Skapa Konto");
    QTest::newRow("AdvGlowButton7") << QStringLiteral("AdvGlowButton7") << QStringLiteral("Överför mellan konto");
    QTest::newRow("AdvGlowButton4") << QStringLiteral("AdvGlowButton4") << QStringLiteral("Lägg Till Transaktion");
    QTest::newRow("AdvGlowButton12") << QStringLiteral("AdvGlowButton12") << QStringLiteral("Återkommande Utgifter");
    QTest::newRow("AdvGlowButton8") << QStringLiteral("AdvGlowButton8") << QStringLiteral("Lägg Till Transaktion");
    QTest::newRow("AdvGlowButton9") << QStringLiteral("AdvGlowButton9") << QStringLiteral("Rapport");
    QTest::newRow("AdvGlowButton10") << QStringLiteral("AdvGlowButton10")
                                     << QStringLiteral("Brytningsdag för budgetmånad");
    QTest::newRow("AdvGlowButton14") << QStringLiteral("AdvGlowButton14") << QStringLiteral("Ny version ?");
    QTest::newRow("SkrivUt1") << QStringLiteral("SkrivUt1") << QStringLiteral("Skriv Ut Resultatrapport");
    QTest::newRow("SkrivUtKontolista1") << QStringLiteral("SkrivUtKontolista1")
                                        << QStringLiteral("Skriv Ut Kontolista");
    QTest::newRow("Lggtillkonto1") << QStringLiteral("Lggtillkonto1") << QStringLiteral("Lägg till i kontoplan");
}

void MainWindowTest::control_isFoundByName() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    TestProgram t;
    addRows(t);
    t.start();
    // findChildren searches all descendants, so a second object with the same name anywhere under
    // the window makes the count 2 and fails the test.
    const QList<QObject*> found = t.form1().findChildren<QObject*>(name);
    QCOMPARE(found.size(), 1);
    if (caption.isEmpty())
        return;
    // qobject_cast gives null for an object of another type, which is how this chain picks between
    // button, menu item and failure.
    if (auto* button = qobject_cast<QAbstractButton*>(found[0]))
        QCOMPARE(button->text(), caption);
    else if (auto* action = qobject_cast<QAction*>(found[0]))
        QCOMPARE(action->text(), caption);
    else
        QFAIL("a captioned control that is neither button nor menu item");
}

void MainWindowTest::hints_readAsDesigned_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("hint");
    QTest::newRow("DBAdvGrid2") << QStringLiteral("DBAdvGrid2")
                                << QStringLiteral("Skriv in belopp per månad för vald  budget");
    QTest::newRow("BudgetIn") << QStringLiteral("BudgetIn") << QStringLiteral("per månad");
    QTest::newRow("BudgetUt") << QStringLiteral("BudgetUt") << QStringLiteral("per månad");
    QTest::newRow("DateTimePicker1") << QStringLiteral("DateTimePicker1")
                                     << QStringLiteral("Skriva in år eller välj i listan");
    QTest::newRow("AdvGlowButton10") << QStringLiteral("AdvGlowButton10") << QStringLiteral("per månad");
    QTest::newRow("AdvGlowButton14") << QStringLiteral("AdvGlowButton14")
                                     << QStringLiteral("Kontrollera om det finns ny version");
}

void MainWindowTest::hints_readAsDesigned() {
    QFETCH(QString, name);
    QFETCH(QString, hint);
    TestProgram t;
    addRows(t);
    t.start();
    // The whole tooltip must match exactly, spaces included. The name must belong to a widget,
    // since the lookup asks for a QWidget.
    QCOMPARE(t.form1().findChild<QWidget*>(name)->toolTip(), hint);
}

void MainWindowTest::dataGrid_keepsItsColumnsAfterTableChanges_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<QList<int>>("widths");
    // Because the string starts with '|', the split gives an empty first header:
    // "|Id|Nummer|Typ|Namn|Summa" makes six entries, one for each of the six widths.
    const auto headers = [](const char* joined) { return QString::fromUtf8(joined).split(u'|'); };
    QTest::newRow("KontoGrid") << QStringLiteral("KontoGrid") << headers("|Id|Nummer|Typ|Namn|Summa")
                               << QList<int>{20, 21, 91, 64, 81, 124};
    QTest::newRow("InGrid1") << QStringLiteral("InGrid1") << headers("||Datum|Konto|År|Månad|Summa|Kontoplan")
                             << QList<int>{20, 42, 72, 39, 43, 64, 110, 64};
    QTest::newRow("Utgrid") << QStringLiteral("Utgrid") << headers("||Datum|Konto|År|Månad|Summa|Kontoplan")
                            << QList<int>{20, 42, 64, 64, 64, 64, 81, 61};
    QTest::newRow("DBAdvGrid1") << QStringLiteral("DBAdvGrid1") << headers("|Kontonamn|Kontonummer|Kontotyp")
                                << QList<int>{32, 178, 80, 64};
    QTest::newRow("DBAdvGrid2") << QStringLiteral("DBAdvGrid2") << headers("|Kontonamn|Kontonummer|Budget")
                                << QList<int>{32, 132, 80, 100};
}

void MainWindowTest::dataGrid_keepsItsColumnsAfterTableChanges() {
    QFETCH(QString, name);
    QFETCH(QStringList, headers);
    QFETCH(QList<int>, widths);
    TestProgram t;
    addRows(t);
    t.start();
    DataGrid* g = showGrid(t, name);
    QVERIFY(g);
    // An edit and post followed by a refresh makes the model read its rows again. Headers, widths
    // and row height are checked only after that, so a re-read that brought back default columns
    // would fail here.
    store::Table& table = g->tableModel()->table();
    table.first();
    table.edit();
    table.post(); // every post re-reads the rows
    table.refresh();
    QCOMPARE(g->model()->columnCount(), headers.size());
    for (int column = 0; column < headers.size(); ++column) {
        QCOMPARE(g->model()->headerData(column, Qt::Horizontal).toString(), headers[column]);
        QCOMPARE(g->columnWidth(column), widths[column]);
    }
    // Only the first row is checked, which assumes every row has the same height.
    QCOMPARE(g->rowHeight(0), 22);
}

void MainWindowTest::dataGrid_firstRowGreenSecondCream_data() {
    QTest::addColumn<QString>("name");
    for (const char* name : {"KontoGrid", "InGrid1", "Utgrid", "DBAdvGrid1", "DBAdvGrid2"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void MainWindowTest::dataGrid_firstRowGreenSecondCream() {
    QFETCH(QString, name);
    TestProgram t;
    addRows(t);
    t.start();
    DataGrid* g = showGrid(t, name);
    QVERIFY(g);
    const QAbstractItemModel* model = g->model();
    // At least three rows are needed to see the colour come back: row 0 and row 2 share one colour
    // and row 1 has the other.
    QVERIFY(model->rowCount() >= 3);
    for (int column = 0; column < model->columnCount(); ++column) {
        // The colour depends on whether the row number is even or odd, and it is the same in every
        // column, including the first.
        QCOMPARE(model->index(0, column).data(Qt::BackgroundRole).value<QColor>(), QColor(0xC0, 0xDC, 0xC0));
        QCOMPARE(model->index(1, column).data(Qt::BackgroundRole).value<QColor>(), QColor(0xFF, 0xFB, 0xF0));
        QCOMPARE(model->index(2, column).data(Qt::BackgroundRole).value<QColor>(), QColor(0xC0, 0xDC, 0xC0));
    }
}

void MainWindowTest::reportGrid_bandedByRowAndSummaryGridNot() {
    TestProgram t;
    addRows(t);
    t.start();
    TForm1& f = t.form1();
    // Row 0 of Rapportgrid is the header, so the bands start at row 1: odd rows take the first
    // colour and even rows (2, …, 12) take the second.
    for (int column = 0; column < 4; ++column) {
        QCOMPARE(child<StringGrid>(f, "Rapportgrid")->colourOf(column, 1), QColor(0xC0, 0xDC, 0xC0));
        QCOMPARE(child<StringGrid>(f, "Rapportgrid")->colourOf(column, 2), QColor(0xFF, 0xFB, 0xF0));
        QCOMPARE(child<StringGrid>(f, "Rapportgrid")->colourOf(column, 12), QColor(0xFF, 0xFB, 0xF0));
    }
    for (int column = 0; column < 3; ++column) {
        // DebitGrid gives its cells no colour of their own (the colour is invalid) and relies on
        // the view's alternating row colours instead.
        QVERIFY(!child<StringGrid>(f, "DebitGrid")->colourOf(column, 1).isValid());
        QVERIFY(!child<StringGrid>(f, "DebitGrid")->colourOf(column, 2).isValid());
    }
    QVERIFY(child<StringGrid>(f, "DebitGrid")->alternatingRowColors());
}

void MainWindowTest::reportGrid_showsHeadersAndMonths() {
    TestProgram t;
    addRows(t);
    t.start();
    const StringGrid* g = child<StringGrid>(t.form1(), "Rapportgrid");
    // The report is 4 columns by 13 rows: a header row plus one row for each month.
    QCOMPARE(g->columnCount(), 4);
    QCOMPARE(g->rowCount(), 13);
    const QStringList headers{QString(), QStringLiteral("Inkomster"), QStringLiteral("Utgifter"),
                              QStringLiteral("Resultat")};
    for (int column = 0; column < 4; ++column)
        QCOMPARE(g->displayText(column, 0), headers[column]);
    const QStringList months{QStringLiteral("Januari"), QStringLiteral("Februari"), QStringLiteral("Mars"),
                             QStringLiteral("April"),   QStringLiteral("Maj"),      QStringLiteral("Juni"),
                             QStringLiteral("Juli"),    QStringLiteral("Augusti"),  QStringLiteral("September"),
                             QStringLiteral("Oktober"), QStringLiteral("November"), QStringLiteral("December")};
    for (int row = 1; row <= 12; ++row)
        QCOMPARE(g->displayText(0, row), months[row - 1]);
    // Amount columns 1 to 3 are right-aligned, and the month names in column 0 are left-aligned.
    for (int column = 1; column < 4; ++column)
        QVERIFY(g->alignmentOf(column, 1) & Qt::AlignRight);
    QVERIFY(g->alignmentOf(0, 1) & Qt::AlignLeft);
}

// The Swedish money format as the design shows it; other locales are compared with the program's own format.
void MainWindowTest::moneyCells_useLocaleMoneyFormat() {
    TestProgram t;
    // The locale is changed after TestProgram is built but before start, so the grids are filled
    // in the Swedish format.
    useSwedishLocale();
    // If a QCOMPARE fails it returns from the test early, and the scope guard still puts the test
    // locale back for the tests that follow.
    const auto restore = qScopeGuard([] { useTestLocale(); });
    addRows(t);
    t.start();
    TForm1& f = t.form1();
    // U+00A0 is used both as the thousands separator and as the space before "kr", so the strings
    // built below must use it in both places.
    const QString nbsp(QChar(0x00A0));
    // Tillgångar 1234,50, Skulder 50, Resultat 1184,50.
    QCOMPARE(child<StringGrid>(f, "DebitGrid")->displayText(2, 1),
             QStringLiteral("1") + nbsp + QStringLiteral("234,50") + nbsp + QStringLiteral("kr"));
    // Skulder shows 500000 / 10000 = 50 with two decimals. Column 1 holds the labels and column 2
    // the amounts.
    QCOMPARE(child<StringGrid>(f, "DebitGrid")->displayText(2, 2),
             QStringLiteral("50,00") + nbsp + QStringLiteral("kr"));
    QCOMPARE(child<StringGrid>(f, "DebitGrid")->displayText(1, 1), QStringLiteral("Tillgångar"));
    QVERIFY(child<StringGrid>(f, "DebitGrid")->alignmentOf(2, 1) & Qt::AlignRight);
    // Label cells must not be right-aligned; only the amount column is.
    QVERIFY(!(child<StringGrid>(f, "DebitGrid")->alignmentOf(1, 1) & Qt::AlignRight));
    // Plain text typed into a cell is read as a number and shown in money format. -1500 becomes
    // U+2212 (the minus sign), then 1, a non-breaking space, 500,00 and kr.
    child<StringGrid>(f, "Rapportgrid")->setCell(3, 1, QStringLiteral("-1500"));
    QCOMPARE(child<StringGrid>(f, "Rapportgrid")->displayText(3, 1),
             QStringLiteral("\u22121") + nbsp + QStringLiteral("500,00") + nbsp + QStringLiteral("kr"));
    // In this locale the comma is the decimal mark, so 0,005 is read as five thousandths, and two
    // decimals turn it into 0,00.
    child<StringGrid>(f, "Rapportgrid")->setCell(1, 2, QStringLiteral("0,005"));
    QCOMPARE(child<StringGrid>(f, "Rapportgrid")->displayText(1, 2),
             QStringLiteral("0,00") + nbsp + QStringLiteral("kr"));
}

void MainWindowTest::amountCells_showTwoDecimals() {
    TestProgram t;
    addRows(t);
    t.start();
    TForm1& f = t.form1();
    // Grids hold no rows until they are first shown.
    QCOMPARE(child<DataGrid>(f, "InGrid1")->model()->rowCount(), 0);
    QVERIFY(showGrid(t, QStringLiteral("InGrid1")) && showGrid(t, QStringLiteral("Utgrid")));
    const QAbstractItemModel* in = child<DataGrid>(f, "InGrid1")->model();
    // Column 6 is Summa (after the empty, empty, Datum, Konto, År and Månad columns): 250000000 /
    // 10000 = 25000,00.
    QCOMPARE(in->index(0, 6).data().toString(), typedAmount(QStringLiteral("25000,00")));
    QCOMPARE(in->index(1, 6).data().toString(), typedAmount(QStringLiteral("1,50")));
    const QAbstractItemModel* ut = child<DataGrid>(f, "Utgrid")->model();
    // The second expense, 12345, is 1,2345; at two decimals it shows as 1,23.
    QCOMPARE(ut->index(1, 6).data().toString(), typedAmount(QStringLiteral("1,23"))); // 1,2345
    QCOMPARE(ut->index(2, 6).data().toString(), typedAmount(QStringLiteral("0,00")));
    // In KontoGrid Summa is column 5. Its first row is the account 'Lön', with 12345000, which is
    // 1234,50.
    QCOMPARE(child<DataGrid>(f, "KontoGrid")->model()->index(0, 5).data().toString(),
             typedAmount(QStringLiteral("1234,50")));
}

void MainWindowTest::categoryPick_makesSameKeyCurrentAndSetsHint_data() {
    QTest::addColumn<QString>("names");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("type");
    // names is the visible list, keys is its partner that holds the numbers, and type is the KPtyp
    // value that both lists are filled from.
    QTest::newRow("Kostnadstyp") << QStringLiteral("ComboBox8") << QStringLiteral("ComboBox9") << QStringLiteral("Ut");
    QTest::newRow("Typ Inkomst") << QStringLiteral("ComboBox10") << QStringLiteral("ComboBox11")
                                 << QStringLiteral("In");
}

void MainWindowTest::categoryPick_makesSameKeyCurrentAndSetsHint() {
    QFETCH(QString, names);
    QFETCH(QString, keys);
    QFETCH(QString, type);
    TestProgram t;
    addRows(t);
    t.start();
    auto* nameList = t.form1().findChild<QComboBox*>(names);
    auto* keyList = t.form1().findChild<QComboBox*>(keys);
    // Works out which number the test expects at index 2: the third Kontoplan number of this type,
    // in number order, leaving out any number that contains '000'.
    const QString third =
        t.scalar(QStringLiteral("SELECT KPnummer FROM Kontoplan WHERE KPtyp = '") + type +
                 QStringLiteral("' AND instr(KPnummer, '000') = 0 ORDER BY KPnummer LIMIT 1 OFFSET 2"))
            .toString();
    const QString thirdName =
        t.scalar(QStringLiteral("SELECT KPnamn FROM Kontoplan WHERE KPnummer = '%1'").arg(third)).toString();
    // An empty result means fewer than three such rows exist, so index 2 could not be checked.
    QVERIFY(!third.isEmpty());
    nameList->setCurrentIndex(2);
    // setCurrentIndex on its own does not emit activated, so the signal is sent by hand to copy
    // what a user pick does. The partner list and the hint should follow from that signal.
    emit nameList->activated(2);
    QCOMPARE(nameList->currentText(), thirdName);
    QCOMPARE(keyList->currentIndex(), 2);
    QCOMPARE(keyList->currentText(), third);
    // The hint is "Kontoplan : " followed by the key of the pick.
    QCOMPARE(nameList->toolTip(), QStringLiteral("Kontoplan : ") + third);
    // The hint keeps the last pick across a refill.
    t.form1().FyllKontoplan();
    // A refill clears the current item (see refill_leavesNoCurrentItem), but the hint still names
    // the last pick.
    QCOMPARE(nameList->toolTip(), QStringLiteral("Kontoplan : ") + third);
}

void MainWindowTest::typedText_raisesNoSelect() {
    TestProgram t;
    addRows(t);
    t.start();
    TForm1& f = t.form1();
    // Text set in code does not emit activated, so the partner ComboBox9 keeps no current item
    // (-1).
    child<QComboBox>(f, "ComboBox8")->setEditText(QStringLiteral("El"));
    QCOMPARE(child<QComboBox>(f, "ComboBox9")->currentIndex(), -1);
    child<QComboBox>(f, "ComboBox13")->setCurrentIndex(1);
    emit child<QComboBox>(f, "ComboBox13")->activated(1);
    // Picking index 1 by the signal makes the partner show key "2".
    QCOMPARE(child<QComboBox>(f, "ComboBox2")->currentText(), QStringLiteral("2"));
    QTest::keyClicks(child<QComboBox>(f, "ComboBox13")->lineEdit(), QStringLiteral("Plånbok"));
    child<QComboBox>(f, "ComboBox13")->setEditText(QStringLiteral("Plånbok"));
    // Text typed and then set in the edit field does not move the partner: it keeps index 1 from
    // the earlier pick, even though the text names another account.
    QCOMPARE(child<QComboBox>(f, "ComboBox2")->currentIndex(), 1);
}

void MainWindowTest::typedText_staysAsTypedAndSelectsNothing_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("tab"); // main window tab that holds the box
    QTest::addColumn<QString>("names");
    QTest::addColumn<QString>("keys"); // the hidden partner, empty for none
    QTest::addColumn<bool>("exact");   // typed: the first item's text exactly, or in lower case
    QTest::addColumn<bool>("enter");   // typing ended by Enter, or by leaving the box
    // Each entry is a window, the tab of the main window that holds the box (-1 for the other
    // windows), the visible list and its hidden partner. An empty partner means the box has none.
    const struct {
        const char* window;
        int tab;
        const char* names;
        const char* keys;
    } boxes[] = {{"TForm1", 1, "ComboBox10", "ComboBox11"}, {"TForm1", 1, "ComboBox13", "ComboBox2"},
                 {"TForm1", 2, "ComboBox14", "ComboBox7"},  {"TForm1", 2, "ComboBox8", "ComboBox9"},
                 {"TForm3", -1, "ComboBox2", "ComboBox1"},  {"TForm3", -1, "ComboBox3", "ComboBox4"},
                 {"TForm7", -1, "ComboBox6", "ComboBox4"},  {"TForm7", -1, "ComboBox12", "ComboBox5"},
                 {"TForm6", -1, "ComboBox3", ""},           {"TForm6", -1, "ComboBox15", ""}};
    // There are 10 boxes, each with 2 spellings and 2 ways to end typing, so this makes 40 rows.
    for (const auto& box : boxes) {
        for (const bool exact : {true, false}) {
            for (const bool enter : {true, false}) {
                QTest::addRow("%s %s, %s, %s", box.window, box.names, exact ? "exact" : "lower case",
                              enter ? "Enter" : "left")
                    << QString::fromLatin1(box.window) << box.tab << QString::fromLatin1(box.names)
                    << QString::fromLatin1(box.keys) << exact << enter;
            }
        }
    }
}

// Typing into an editable list and ending with Enter or by leaving the box keeps the text as typed and selects
// nothing, even when it spells an item; picking from the list still selects.
void MainWindowTest::typedText_staysAsTypedAndSelectsNothing() {
    QFETCH(QString, window);
    QFETCH(int, tab);
    QFETCH(QString, names);
    QFETCH(QString, keys);
    QFETCH(bool, exact);
    QFETCH(bool, enter);
    TestProgram t;
    addRows(t);
    t.start();
    WindowFlow& flow = t.flow();
    // Any window name other than TForm1, TForm3 or TForm6 falls through to form7.
    QWidget* shown = window == QLatin1String("TForm1")   ? static_cast<QWidget*>(&t.form1())
                     : window == QLatin1String("TForm3") ? static_cast<QWidget*>(&flow.form3())
                     : window == QLatin1String("TForm6") ? static_cast<QWidget*>(&flow.form6())
                                                         : static_cast<QWidget*>(&flow.form7());
    // Only boxes on the main window need a tab; opening it makes the box visible, which the
    // QVERIFY below needs.
    if (tab >= 0)
        child<NavBar>(t.form1(), "AdvNavBar1")->setProperty("ActiveTabIndex", tab);
    shown->show();
    shown->activateWindow();
    // Waits until the window is active, so the focus changes and key clicks below reach the box.
    QVERIFY(QTest::qWaitForWindowActive(shown));
    auto* box = shown->findChild<QComboBox*>(names);
    QComboBox* keyList = keys.isEmpty() ? nullptr : shown->findChild<QComboBox*>(keys);
    QVERIFY(box && box->isEditable() && box->isVisible());
    QSignalSpy selects(box, &QComboBox::activated);
    // These are read before typing so the test can check that typing changed neither the index nor
    // the selection.
    const int indexBefore = box->currentIndex();
    const QString item = box->itemText(0);
    const QString typed = exact ? item : item.toLower();
    // Guards the lower-case row: if the item text had no upper-case letters, this row would only
    // repeat the exact one.
    QVERIFY(typed != item || exact);

    box->setFocus();
    // The edit field is cleared first, so the typed text replaces the current text instead of
    // being added to it.
    box->setEditText(QString());
    typeText(box, typed);
    if (enter)
        QTest::keyClick(box, Qt::Key_Return);
    else
        box->clearFocus();
    QCOMPARE(box->currentText(), typed);
    QCOMPARE(selects.size(), 0);
    QCOMPARE(box->currentIndex(), indexBefore);
    if (keyList)
        QCOMPARE(keyList->currentIndex(), -1);

    // A pick from the list selects.
    box->showPopup();
    QAbstractItemView* list = box->view();
    // The popup appears after the event loop runs, so QTRY_VERIFY keeps checking until it is
    // visible or the wait times out.
    QTRY_VERIFY(list->isVisible());
    // Item 1 is clicked, not item 0, so a real pick is told apart from the earlier typed text that
    // matched item 0.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(1, 0)).center());
    QCOMPARE(selects.size(), 1);
    QCOMPARE(box->currentText(), box->itemText(1));
    if (keyList)
        QCOMPARE(keyList->currentIndex(), 1);
    // The window is hidden at the end because the other windows come from the flow of this
    // TestProgram.
    shown->hide();
}

void MainWindowTest::refill_leavesNoCurrentItem_data() {
    QTest::addColumn<QString>("names");
    QTest::addColumn<QString>("keys");
    // true refills with FyllKonto and false with FyllKontoplan; each row uses the method that
    // fills its pair of lists.
    QTest::addColumn<bool>("accounts");
    QTest::newRow("Till Konto") << QStringLiteral("ComboBox13") << QStringLiteral("ComboBox2") << true;
    QTest::newRow("Från Konto") << QStringLiteral("ComboBox14") << QStringLiteral("ComboBox7") << true;
    QTest::newRow("Typ Inkomst") << QStringLiteral("ComboBox10") << QStringLiteral("ComboBox11") << false;
    QTest::newRow("Kostnadstyp") << QStringLiteral("ComboBox8") << QStringLiteral("ComboBox9") << false;
}

void MainWindowTest::refill_leavesNoCurrentItem() {
    QFETCH(QString, names);
    QFETCH(QString, keys);
    QFETCH(bool, accounts);
    TestProgram t;
    addRows(t);
    t.start();
    auto* nameList = t.form1().findChild<QComboBox*>(names);
    auto* keyList = t.form1().findChild<QComboBox*>(keys);
    const int count = nameList->count();
    // Index 1 must exist, and both lists must have the same count, so that positions in one line
    // up with positions in the other.
    QVERIFY(count >= 2);
    QCOMPARE(keyList->count(), count);
    nameList->setCurrentIndex(1);
    emit nameList->activated(1);
    QCOMPARE(keyList->currentIndex(), 1);
    if (accounts)
        t.form1().FyllKonto();
    else
        t.form1().FyllKontoplan();
    // After a refill neither list has a current item and the visible text is empty, yet both still
    // hold the same number of items.
    QCOMPARE(nameList->currentIndex(), -1);
    QCOMPARE(keyList->currentIndex(), -1);
    QCOMPARE(nameList->currentText(), QString());
    QCOMPARE(nameList->count(), count);
    QCOMPARE(keyList->count(), count);
}

void MainWindowTest::grid_followsCursorAndLeftClickButNotRightClick_data() {
    QTest::addColumn<QString>("name");
    for (const char* name : {"KontoGrid", "InGrid1", "Utgrid", "DBAdvGrid2", "DBAdvGrid1"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void MainWindowTest::grid_followsCursorAndLeftClickButNotRightClick() {
    QFETCH(QString, name);
    TestProgram t;
    addRows(t);
    t.start();
    // A right click on a grid that deletes asks first; the answer is No.
    for (int i = 0; i < 4; ++i)
        t.dialogs.answers.push_back(false);
    DataGrid* g = showGrid(t, name);
    QVERIFY(g);
    store::Table& table = g->tableModel()->table();
    // The row count is saved here to prove below that the right click removed nothing.
    const std::int64_t rows = table.recordCount();
    table.first();
    QCOMPARE(g->currentIndex().row(), 0);
    table.last();
    // Moving the table cursor moves the grid's current row to match, with no click: first goes to
    // 0 and last goes to rows - 1.
    QCOMPARE(g->currentIndex().row(), int(rows - 1));
    // A left click moves the table cursor too, so the table and the grid agree on row 1.
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, rowCentre(g, 1));
    QCOMPARE(table.currentRow(), 1);
    QCOMPARE(g->currentIndex().row(), 1);
    QSignalSpy rightClicks(g, &DataGrid::rightClickCell);
    QTest::mouseClick(g->viewport(), Qt::RightButton, {}, rowCentre(g, 2));
    QCOMPARE(rightClicks.size(), 1);
    // rightClickCell gives the grid row, which counts the header, so data row 2 arrives as 3.
    QCOMPARE(rightClicks[0][0].toInt(), 3); // grid rows count the header
    QCOMPARE(table.currentRow(), 1);
    // The right click changed neither the table cursor nor the grid's current row, and because the
    // answer was No the count is unchanged.
    QCOMPARE(g->currentIndex().row(), 1);
    QCOMPARE(table.recordCount(), rows);
}

void MainWindowTest::grid_scrollsToWhereTheCursorEnds() {
    TestProgram t;
    addManyExpenses(t);
    t.start();
    DataGrid* g = showGrid(t, QStringLiteral("Utgrid"));
    QVERIFY(g);
    // A row counts as shown when the centre of its column-1 cell is inside the viewport.
    const auto shows = [g](int row) {
        return g->viewport()->rect().contains(g->visualRect(g->model()->index(row, 1)).center());
    };
    // The start put the cursor on the last row.
    QTRY_VERIFY(shows(302));
    QVERIFY(!shows(0));
    // This is the same table that Utgrid shows, so moving its cursor should scroll the grid.
    store::Table& table = t.session().utgift;
    table.first();
    table.moveToRow(150);
    QCOMPARE(g->currentIndex().row(), 150);
    QTRY_VERIFY(shows(150));
    table.first();
    QTRY_VERIFY(shows(0));
    // Going back to the top must leave the last row out of view, which shows the grid really
    // scrolled.
    QVERIFY(!shows(302));
}

// A grid on a table larger than its window (made small here) shows every part of the table, row for row.
void MainWindowTest::windowedGrid_showsTheTableThroughAMovingWindow() {
    TestProgram t;
    addManyExpenses(t);
    t.start();
    DataGrid* g = grid(t, QStringLiteral("Utgrid"));
    TableModel* model = g->tableModel();
    // The capacity is set before the grid is first shown, so even the first read is limited to 60
    // rows out of 303.
    model->setCapacity(60);
    QVERIFY(showGrid(t, QStringLiteral("Utgrid")));
    store::Table& table = t.session().utgift;
    // What the window shows against the stored rows, by position.
    const auto matchesTable = [&] {
        for (int row = 0; row < model->rowCount(); ++row) {
            const QString stored =
                store::fixed2(t.scalar(QStringLiteral("SELECT UtSumma FROM Utgift ORDER BY Id LIMIT 1 OFFSET %1")
                                           .arg(model->positionOf(row)))
                                  .toLongLong());
            if (model->index(row, 6).data().toString() != stored)
                return false;
        }
        return true;
    };
    // gridRowOf counts by table position with the header included, so the last of the 303 rows
    // reads 303 even though the model holds only 60.
    const auto currentGridRow = [&] { return g->gridRowOf(g->currentIndex()); };
    // The model holds exactly its capacity, which is less than the table.
    QCOMPARE(model->rowCount(), 60);
    QCOMPARE(currentGridRow(), 303); // the start put the cursor on the last row
    QVERIFY(matchesTable());
    table.first();
    QCOMPARE(currentGridRow(), 1);
    QVERIFY(matchesTable());
    table.moveToRow(150);
    QCOMPARE(currentGridRow(), 151);
    QVERIFY(matchesTable());
    // A click moves the cursor to the row under the mouse, wherever the window stands.
    QTRY_VERIFY(g->viewport()->rect().contains(rowCentre(g, model->rowOf(150))));
    // Two rows below position 150 is position 152, which proves that a click is mapped from the
    // model row to the table position.
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, rowCentre(g, model->rowOf(150) + 2));
    QCOMPARE(table.currentRow(), 152);
    // Scrolling on moves the window on, to the table's end and back to its start.
    for (int i = 0; i < 20; ++i)
        g->verticalScrollBar()->setValue(g->verticalScrollBar()->maximum());
    // After twenty pushes to the scroll bar's maximum, the window's last row holds position 302,
    // the last row of the table.
    QCOMPARE(model->positionOf(model->rowCount() - 1), 302);
    QVERIFY(matchesTable());
    for (int i = 0; i < 20; ++i)
        g->verticalScrollBar()->setValue(0);
    QCOMPARE(model->positionOf(0), 0);
    QVERIFY(matchesTable());
    QCOMPARE(table.currentRow(), 152); // scrolling alone leaves the cursor
    // The keyboard reaches both ends of the table.
    g->setFocus();
    // Ctrl+End must reach the last table position, 302 (grid row 303), even though it lies outside
    // the loaded window.
    QTest::keyClick(g, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(table.currentRow(), 302);
    QCOMPARE(currentGridRow(), 303);
    QTest::keyClick(g, Qt::Key_Home, Qt::ControlModifier);
    // Ctrl+Home goes back to position 0.
    QCOMPARE(table.currentRow(), 0);
    // Rows added and removed keep the window in step with the table.
    table.moveToRow(30);
    // Checks that position 30 is inside the window, so the deletion happens in rows the model
    // holds.
    QVERIFY(model->rowOf(30) >= 0);
    table.deleteCurrent();
    // After the delete, 302 rows are left, and the window must still match the table row for row.
    QVERIFY(matchesTable());
    table.last();
    table.append();
    table.setAmount(u"UtSumma", 9990000);
    // The new row goes after the old last one, so with 302 rows it takes position 302 (grid row
    // 303). Its amount 9990000 is 999,00.
    table.post();
    QCOMPARE(currentGridRow(), 303);
    QVERIFY(matchesTable());
    QCOMPARE(model->index(model->rowOf(302), 6).data().toString(), store::fixed2(9990000));
}

void MainWindowTest::gridReadFailing_showsTheErrorAndTheProgramGoesOn_data() {
    QTest::addColumn<QString>("action");
    QTest::newRow("click on a row") << QStringLiteral("click");
    QTest::newRow("Ctrl+End on a windowed grid") << QStringLiteral("end");
    QTest::newRow("key down in the budget grid") << QStringLiteral("down");
}

// What a grid reads for the user (the row clicked, the end of the table) fails: the one error box says so, the
// cursor stays, and the grid works again once the database reads again.
void MainWindowTest::gridReadFailing_showsTheErrorAndTheProgramGoesOn() {
    QFETCH(QString, action);
    TestProgram t;
    addManyExpenses(t);
    t.start();
    // The "down" row uses the budget grid; the other two rows use the expense grid.
    const bool budget = action == QLatin1String("down");
    DataGrid* g = grid(t, budget ? QStringLiteral("DBAdvGrid2") : QStringLiteral("Utgrid"));
    // The capacity is set before showing, so Ctrl+End has to read a window the model does not yet
    // hold.
    g->tableModel()->setCapacity(60);
    QVERIFY(showGrid(t, budget ? QStringLiteral("DBAdvGrid2") : QStringLiteral("Utgrid")));
    store::Table& table = g->tableModel()->table();
    table.first();
    // Lets pending events finish first, so the cursor position saved below is the one the grid
    // really shows.
    QCoreApplication::processEvents();
    const std::int64_t before = table.currentRow();
    g->setFocus();

    // From here every statement fails to compile, so whatever the action reads from the database
    // fails.
    sqlite3_set_authorizer(t.session().database.handle(), refuseAll, nullptr);
    if (action == QLatin1String("click"))
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, rowCentre(g, 2));
    else if (action == QLatin1String("end"))
        QTest::keyClick(g, Qt::Key_End, Qt::ControlModifier);
    else
        QTest::keyClick(g, Qt::Key_Down);
    // A null callback removes the authorizer, so the reads below work again.
    sqlite3_set_authorizer(t.session().database.handle(), nullptr, nullptr);

    // Exactly one message box is expected, and it is an error, even if the action tried to read
    // more than once.
    QCOMPARE(t.dialogs.messages.size(), size_t(1));
    QCOMPARE(t.dialogs.messages[0].kind, QStringLiteral("error"));
    // On failure the actual message text is printed.
    QVERIFY2(t.dialogs.last().startsWith(QStringLiteral("Databasfel")), qPrintable(t.dialogs.last()));
    // The failed read leaves the table cursor where it was.
    QCOMPARE(table.currentRow(), before);
    QCoreApplication::processEvents();
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, rowCentre(g, 3));
    // Once the database reads again, a click on model row 3 moves the cursor to row 3, and no new
    // message is added.
    QCOMPARE(table.currentRow(), 3);
    QCOMPARE(t.dialogs.messages.size(), size_t(1));
}

// QTEST_MAIN creates the application object and runs every test slot. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
