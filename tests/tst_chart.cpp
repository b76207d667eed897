// Category refill, the add-category window and the budget grid's editing rule.
#include "TestProgram.h"
#include "app/TForm1.h"
#include "budget/TForm5.h"
#include "transactions/TForm3.h"
#include "widgets/DataGrid.h"
#include "widgets/NavBar.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

QStringList items(const QComboBox* box) {
    QStringList all;
    for (int i = 0; i < box->count(); ++i)
        all << box->itemText(i);
    return all;
}

void addAccount(TestProgram& t) {
    t.sql(QStringLiteral("INSERT INTO Konto2 (Knamn, Ktyp, Ksumma, Kdebit) VALUES ('Lön', 'Lönekonto', 0, 'D')"));
}

// A program over an empty chart filled with `rows` ("number|name|type|budget", budget empty for NULL).
void startWithChart(TestProgram& t, const QStringList& rows) {
    for (const QString& row : rows) {
        const QStringList f = row.split(u'|');
        t.sql(QStringLiteral("INSERT INTO Kontoplan (KPnummer, KPnamn, KPtyp, KPBudget) VALUES ('%1', '%2', %3, %4)")
                  .arg(f[0], f[1], f[2] == QLatin1String("NULL") ? f[2] : QLatin1Char('\'') + f[2] + QLatin1Char('\''),
                       f[3].isEmpty() ? QStringLiteral("NULL") : f[3]));
    }
    addAccount(t);
    t.start();
}

bool entryShown(const TForm5& w) {
    return !child<QLineEdit>(w, "Edit2")->isHidden() && !child<QPushButton>(w, "AdvGlowButton3")->isHidden() &&
           !child<QRadioButton>(w, "RadioButton1")->isHidden() && !child<QRadioButton>(w, "RadioButton2")->isHidden();
}

bool entryHidden(const TForm5& w) {
    return child<QLineEdit>(w, "Edit2")->isHidden() && child<QPushButton>(w, "AdvGlowButton3")->isHidden() &&
           child<QRadioButton>(w, "RadioButton1")->isHidden() && child<QRadioButton>(w, "RadioButton2")->isHidden();
}

bool initialState(const TForm5& w) {
    return entryHidden(w) && child<QSpinBox>(w, "KontoNummer")->isEnabled();
}

// Checks `number`, names it and adds it as an expense or income category.
void addCategory(TForm5& w, int number, const QString& name, bool expense) {
    child<QSpinBox>(w, "KontoNummer")->setValue(number);
    w.AdvGlowButton2Click();
    QVERIFY(entryShown(w));
    child<QLineEdit>(w, "Edit2")->setText(name);
    (expense ? child<QRadioButton>(w, "RadioButton1") : child<QRadioButton>(w, "RadioButton2"))->setChecked(true);
    w.AdvGlowButton3Click();
}

qint64 chartRows(TestProgram& t) {
    return t.scalar(QStringLiteral("SELECT COUNT(*) FROM Kontoplan")).toLongLong();
}

} // namespace

class ChartTest : public QObject {
    Q_OBJECT
private slots:
    void emptyChart_emptyListsZeroTotalsAnyNumberFree();
    void refill_totalsAndLists_data();
    void refill_totalsAndLists();
    void availabilityCheck_comparesEveryRow_data();
    void availabilityCheck_comparesEveryRow();
    void addExpenseThenIncome_listsHoldEachCategoryOnceAligned();
    void addNumberWithThreeZeros_makesGroupRow_data();
    void addNumberWithThreeZeros_makesGroupRow();
    void addWithBlankName_addsNothingSilently_data();
    void addWithBlankName_addsNothingSilently();
    void addNumberTakenSinceCheck_warnsAndAddsNothing();
    void addFailingInStore_showsErrorAndAddsNothing();
    void close_resetsNumberAndHidesEntryKeepingNameAndType_data();
    void close_resetsNumberAndHidesEntryKeepingNameAndType();
    void budgetCell_editableOnlyForCategoryBudget_data();
    void budgetCell_editableOnlyForCategoryBudget();
    void budgetEditor_takesPositiveWholeNumbersOnly_data();
    void budgetEditor_takesPositiveWholeNumbersOnly();
    void budgetEdit_leavesTotalsUntilNextRefill();
    void budgetTypedThenTab_storesAndLeavesUserOnNextCell();
    void budgetWriteFailing_showsErrorAndKeepsStoredBudget();
};

// With an empty chart, all six category lists stay empty and both totals read 0 Kr. The lowest
// number (2000) and the highest (9899) the test tries both pass the availability check.
void ChartTest::emptyChart_emptyListsZeroTotalsAnyNumberFree() {
    TestProgram t(TestProgram::Chart::Empty);
    startWithChart(t, {});
    TForm1& f = t.form1();
    for (const QComboBox* box :
         {child<QComboBox>(f, "ComboBox8"), child<QComboBox>(f, "ComboBox9"), child<QComboBox>(f, "ComboBox10"),
          child<QComboBox>(f, "ComboBox11"), child<QComboBox>(t.flow().form3(), "ComboBox3"),
          child<QComboBox>(t.flow().form3(), "ComboBox4")})
        QCOMPARE(box->count(), 0);
    QCOMPARE(child<QPushButton>(f, "BudgetIn")->text(), QStringLiteral("Budget inkomster = 0 Kr"));
    QCOMPARE(child<QPushButton>(f, "BudgetUt")->text(), QStringLiteral("Budget utgifter = 0 Kr"));
    TForm5& w = t.flow().form5();
    for (int number : {2000, 9899}) {
        child<QSpinBox>(w, "KontoNummer")->setValue(number);
        w.AdvGlowButton2Click();
        QVERIFY(entryShown(w));
        QVERIFY(!child<QSpinBox>(w, "KontoNummer")->isEnabled());
        w.AdvGlowButton3Click(); // empty name: back to the start
    }
}

// Each budget total is the sum of every row's budget of that type, group rows included. Only
// non-group rows appear in the lists, in chart-number order.
void ChartTest::refill_totalsAndLists_data() {
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("budgetIn");
    QTest::addColumn<QString>("budgetUt");
    QTest::addColumn<QStringList>("expenses"); // "name=number" in list order
    QTest::addColumn<QStringList>("incomes");
    // Expenses here are 0 (the group row) + 1200 + 800 = 2000. Incomes stay 0 because no row has
    // the type In.
    QTest::newRow("two expenses under a group row")
        << QStringList{u"3000|BOENDE|Ut|0"_s, u"3100|Hyra|Ut|1200"_s, u"3200|El|Ut|800"_s}
        << u"Budget inkomster = 0 Kr"_s << u"Budget utgifter = 2000 Kr"_s << QStringList{u"Hyra=3100"_s, u"El=3200"_s}
        << QStringList{};
    // The group rows 1000 and 4000 appear in no list, but their budgets count. Incomes are 300
    // plus a NULL budget, which adds nothing, so 300. Expenses are 500 + 100 = 600.
    QTest::newRow("group rows count but are in no list")
        << QStringList{u"1000|INKOMSTER|In|300"_s, u"1100|Lön|In|"_s, u"4000|MAT|Ut|500"_s, u"4100|Livsmedel|Ut|100"_s}
        << "Budget inkomster = 300 Kr" << u"Budget utgifter = 600 Kr"_s << QStringList{u"Livsmedel=4100"_s}
        << QStringList{u"Lön=1100"_s};
    // Only the exact text Ut counts as an expense. Lower-case ut (70), an empty type (30) and a
    // NULL type (5) all fall into incomes: 70 + 30 + 5 = 105. Only rows typed Ut or In are listed.
    QTest::newRow("unusual types count as income, in no list")
        << QStringList{u"5100|Gemener|ut|70"_s, u"5200|Tom||30"_s, u"5300|Saknas|NULL|5"_s, u"5400|Mat|Ut|1"_s}
        << "Budget inkomster = 105 Kr" << u"Budget utgifter = 1 Kr"_s << QStringList{u"Mat=5400"_s} << QStringList{};
    // The rows are inserted as 6200, 1300, 6100, 1200, yet the lists read 6100 before 6200 and
    // 1200 before 1300.
    QTest::newRow("chart order, not insertion order")
        << QStringList{u"6200|B|Ut|"_s, u"1300|Y|In|"_s, u"6100|A|Ut|"_s, u"1200|X|In|"_s}
        << u"Budget inkomster = 0 Kr"_s << u"Budget utgifter = 0 Kr"_s << QStringList{u"A=6100"_s, u"B=6200"_s}
        << QStringList{u"X=1200"_s, u"Y=1300"_s};
    // Expenses are 2.5 + 3.5 = 6 exactly. The lone income of -2.5 is shown as -2, which rounds the
    // half to the even neighbour rather than away from zero.
    QTest::newRow("halves go to the even neighbour")
        << QStringList{u"2100|A|Ut|2.5"_s, u"2200|B|Ut|3.5"_s, u"1100|C|In|-2.5"_s} << u"Budget inkomster = -2 Kr"_s
        << u"Budget utgifter = 6 Kr"_s << QStringList{u"A=2100"_s, u"B=2200"_s} << QStringList{u"C=1100"_s};
    QTest::newRow("a negative budget keeps its sign")
        << QStringList{u"1100|Lön|In|-50"_s} << u"Budget inkomster = -50 Kr"_s << u"Budget utgifter = 0 Kr"_s
        << QStringList{} << QStringList{u"Lön=1100"_s};
    // 2000000000 + 2000000000 = 4000000000, which is more than the signed 32-bit maximum of
    // 2147483647. A narrower sum would show a wrong figure.
    QTest::newRow("totals beyond 32 bits stay exact")
        << QStringList{u"2100|A|Ut|2000000000"_s, u"2200|B|Ut|2000000000"_s} << u"Budget inkomster = 0 Kr"_s
        << u"Budget utgifter = 4000000000 Kr"_s << QStringList{u"A=2100"_s, u"B=2200"_s} << QStringList{};
}

void ChartTest::refill_totalsAndLists() {
    QFETCH(QStringList, rows);
    QFETCH(QString, budgetIn);
    QFETCH(QString, budgetUt);
    QFETCH(QStringList, expenses);
    QFETCH(QStringList, incomes);
    TestProgram t(TestProgram::Chart::Empty);
    startWithChart(t, rows);
    TForm1& f = t.form1();
    f.FyllKontoplan(); // a second refill replaces, never adds
    // Pairs each name with the number at the same index. If the two combo boxes differ in length,
    // it returns a single "misaligned" entry so the comparison fails visibly.
    const auto pairs = [](const QComboBox* names, const QComboBox* numbers) {
        QStringList all;
        const QStringList n = items(names);
        const QStringList k = items(numbers);
        if (n.size() != k.size())
            return QStringList{QStringLiteral("misaligned")};
        for (int i = 0; i < n.size(); ++i)
            all << n[i] + u'=' + k[i];
        return all;
    };
    QCOMPARE(child<QPushButton>(f, "BudgetIn")->text(), budgetIn);
    QCOMPARE(child<QPushButton>(f, "BudgetUt")->text(), budgetUt);
    QCOMPARE(pairs(child<QComboBox>(f, "ComboBox8"), child<QComboBox>(f, "ComboBox9")), expenses);
    // The transactions window's expense lists must hold exactly the same name/number pairs as the
    // main window's.
    QCOMPARE(pairs(child<QComboBox>(t.flow().form3(), "ComboBox3"), child<QComboBox>(t.flow().form3(), "ComboBox4")),
             expenses);
    QCOMPARE(pairs(child<QComboBox>(f, "ComboBox10"), child<QComboBox>(f, "ComboBox11")), incomes);
    // After a refill, no expense is preselected.
    QCOMPARE(child<QComboBox>(f, "ComboBox8")->currentIndex(), -1);
    // The refill leaves the chart table's cursor on its last row: with three rows, that is row 2.
    QCOMPARE(t.session().kontoplan.currentRow(), rows.size() - 1);
}

void ChartTest::availabilityCheck_comparesEveryRow_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("free");
    // 2100, 5000 and 9800 are the first, middle and last rows. Rejecting all three shows the check
    // compares against every row, not just one end of the table.
    QTest::newRow("first row") << 2100 << false;
    QTest::newRow("middle row") << 5000 << false;
    QTest::newRow("last row") << 9800 << false;
    QTest::newRow("free number") << 2200 << true;
    QTest::newRow("free top of range") << 9899 << true;
}

void ChartTest::availabilityCheck_comparesEveryRow() {
    QFETCH(int, number);
    QFETCH(bool, free);
    TestProgram t(TestProgram::Chart::Empty);
    startWithChart(t, {u"2100|Första|Ut|"_s, u"5000|GRUPP|Ut|"_s, u"9800|Sista|In|"_s});
    TForm5& w = t.flow().form5();
    child<QSpinBox>(w, "KontoNummer")->setValue(number);
    w.AdvGlowButton2Click();
    // A free number opens the entry and locks the number. A taken number leaves the window in its
    // start state, with the chart table positioned on the matching row. Neither case shows a
    // message.
    if (free) {
        QVERIFY(entryShown(w));
        QVERIFY(!child<QSpinBox>(w, "KontoNummer")->isEnabled());
    } else {
        QVERIFY(initialState(w));
        QCOMPARE(t.session().kontoplan.asText(u"KPnummer"), QString::number(number));
    }
    QVERIFY(t.dialogs.messages.empty());
}

void ChartTest::addExpenseThenIncome_listsHoldEachCategoryOnceAligned() {
    // Uses the default chart, so the assertions compare against counts taken before the adds
    // rather than fixed values.
    TestProgram t;
    addAccount(t);
    t.start();
    TForm1& f = t.form1();
    TForm5& w = t.flow().form5();
    // As if both grids had been on the screen: they follow the writes from then on.
    child<DataGrid>(w, "DBAdvGrid1")->tableModel()->wake();
    child<DataGrid>(f, "DBAdvGrid2")->tableModel()->wake();
    // These counts are read before the adds. The later +1 checks then prove each category lands in
    // exactly one list.
    const int expensesBefore = child<QComboBox>(f, "ComboBox8")->count();
    const int incomesBefore = child<QComboBox>(f, "ComboBox10")->count();
    const qint64 rowsBefore = chartRows(t);

    addCategory(w, 2500, QStringLiteral("Gym"), true);
    QVERIFY(initialState(w));
    QCOMPARE(child<QLineEdit>(w, "Edit2")->text(), QStringLiteral("Gym")); // kept for the next add
    // The expense choice also stays selected after an add.
    QVERIFY(child<QRadioButton>(w, "RadioButton1")->isChecked());
    addCategory(w, 2600, QStringLiteral("Loppis"), false);
    // The combo boxes are only rebuilt here. The adds themselves do not fill them.
    f.FyllKontoplan();

    QCOMPARE(chartRows(t), rowsBefore + 2);
    // The expense row is stored with type Ut and no budget (IFNULL shows a NULL budget as tom).
    QCOMPARE(t.scalar(QStringLiteral("SELECT KPnamn || '/' || KPtyp || '/' || IFNULL(KPBudget, 'tom') FROM Kontoplan "
                                     "WHERE KPnummer = '2500'"))
                 .toString(),
             QStringLiteral("Gym/Ut/tom"));
    QCOMPARE(t.scalar(QStringLiteral("SELECT KPtyp FROM Kontoplan WHERE KPnummer = '2600'")).toString(),
             QStringLiteral("In"));
    QCOMPARE(child<QComboBox>(f, "ComboBox8")->count(), expensesBefore + 1);
    QCOMPARE(child<QComboBox>(f, "ComboBox10")->count(), incomesBefore + 1);
    QCOMPARE(items(child<QComboBox>(f, "ComboBox8")).count(QStringLiteral("Gym")), 1);
    QCOMPARE(items(child<QComboBox>(f, "ComboBox10")).count(QStringLiteral("Loppis")), 1);
    QVERIFY(!items(child<QComboBox>(f, "ComboBox8")).contains(QStringLiteral("Loppis")));
    // The number at the name's index must be that category's own number, which keeps the two combo
    // boxes aligned.
    QCOMPARE(
        child<QComboBox>(f, "ComboBox9")->itemText(child<QComboBox>(f, "ComboBox8")->findText(QStringLiteral("Gym"))),
        QStringLiteral("2500"));
    QCOMPARE(child<QComboBox>(f, "ComboBox11")
                 ->itemText(child<QComboBox>(f, "ComboBox10")->findText(QStringLiteral("Loppis"))),
             QStringLiteral("2600"));
    // The transactions window's number list must match the main window's after the refill.
    QCOMPARE(items(child<QComboBox>(t.flow().form3(), "ComboBox4")), items(child<QComboBox>(f, "ComboBox9")));
    // Every listed number names its own row.
    for (int i = 0; i < child<QComboBox>(f, "ComboBox8")->count(); ++i)
        QCOMPARE(t.scalar(QStringLiteral("SELECT KPnamn FROM Kontoplan WHERE KPnummer = '%1'")
                              .arg(child<QComboBox>(f, "ComboBox9")->itemText(i)))
                     .toString(),
                 child<QComboBox>(f, "ComboBox8")->itemText(i));
    // Both woken grids pick up the two new rows without a refill.
    QCOMPARE(child<DataGrid>(w, "DBAdvGrid1")->model()->rowCount(), int(rowsBefore + 2));
    QCOMPARE(child<DataGrid>(f, "DBAdvGrid2")->model()->rowCount(), int(rowsBefore + 2));
    QVERIFY(t.dialogs.messages.empty());
}

void ChartTest::addNumberWithThreeZeros_makesGroupRow_data() {
    QTest::addColumn<int>("number");
    QTest::newRow("2000") << 2000;
    QTest::newRow("5000") << 5000;
}

void ChartTest::addNumberWithThreeZeros_makesGroupRow() {
    QFETCH(int, number);
    TestProgram t(TestProgram::Chart::Empty);
    // A chart without any x000 row, so the added row is the only group row.
    startWithChart(t, {u"2100|Hyra|Ut|"_s, u"6100|Lön|In|"_s});
    TForm1& f = t.form1();
    child<DataGrid>(f, "DBAdvGrid1")->tableModel()->wake();
    child<DataGrid>(f, "DBAdvGrid2")->tableModel()->wake();
    addCategory(t.flow().form5(), number, QStringLiteral("RUBRIK"), true);
    QCOMPARE(chartRows(t), 3);
    QCOMPARE(child<DataGrid>(f, "DBAdvGrid1")->model()->rowCount(), 3);
    QCOMPARE(items(child<QComboBox>(f, "ComboBox8")), QStringList{QStringLiteral("Hyra")});
    QCOMPARE(items(child<QComboBox>(f, "ComboBox10")), QStringList{QStringLiteral("Lön")});
    // The grid is in chart-number order, so the new row's index is the number of rows with a
    // smaller number. For 2000 that is row 0; for 5000 it is row 1 (after 2100). The comparison is
    // on text, which works here because every number has four digits.
    const int row =
        t.scalar(QStringLiteral("SELECT COUNT(*) FROM Kontoplan WHERE KPnummer < '%1'").arg(number)).toInt();
    const QModelIndex budget = child<DataGrid>(f, "DBAdvGrid2")->model()->index(row, 3);
    QCOMPARE(child<DataGrid>(f, "DBAdvGrid2")->model()->index(row, 2).data().toString(), QString::number(number));
    // A group row's budget cell (column 3) may not be edited.
    QVERIFY(!(budget.flags() & Qt::ItemIsEditable));
}

void ChartTest::addWithBlankName_addsNothingSilently_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("empty") << QString();
    QTest::newRow("blanks only") << QStringLiteral("   ");
}

void ChartTest::addWithBlankName_addsNothingSilently() {
    QFETCH(QString, name);
    TestProgram t;
    addAccount(t);
    t.start();
    const qint64 before = chartRows(t);
    TForm5& w = t.flow().form5();
    addCategory(w, 2500, name, true);
    // A blank or all-space name adds no row and shows no message. The entry closes, but unlike a
    // close, the number stays at 2500.
    QCOMPARE(chartRows(t), before);
    QVERIFY(initialState(w));
    QCOMPARE(child<QSpinBox>(w, "KontoNummer")->value(), 2500);
    QVERIFY(t.dialogs.messages.empty());
}

void ChartTest::addNumberTakenSinceCheck_warnsAndAddsNothing() {
    TestProgram t;
    addAccount(t);
    t.start();
    TForm5& w = t.flow().form5();
    child<DataGrid>(w, "DBAdvGrid1")->tableModel()->wake();
    child<QSpinBox>(w, "KontoNummer")->setValue(2500);
    w.AdvGlowButton2Click();
    QVERIFY(entryShown(w));
    // Inserts 2500 directly in the store after the check has passed, so the add itself must
    // re-check the number. The row count is taken after this insert.
    t.sql(QStringLiteral("INSERT INTO Kontoplan (KPnummer, KPnamn, KPtyp) VALUES ('2500', 'Annan', 'Ut')"));
    const qint64 before = chartRows(t);
    child<QLineEdit>(w, "Edit2")->setText(QStringLiteral("Gym"));
    w.AdvGlowButton3Click();
    // The add shows exactly one warning naming the number, changes no row, and leaves the table in
    // Browse rather than half-way through an insert.
    QCOMPARE(chartRows(t), before);
    QCOMPARE(t.scalar(QStringLiteral("SELECT KPnamn FROM Kontoplan WHERE KPnummer = '2500'")).toString(),
             QStringLiteral("Annan"));
    QCOMPARE(t.dialogs.messages.size(), size_t(1));
    QCOMPARE(t.dialogs.messages[0].kind, QStringLiteral("warning"));
    QVERIFY(t.dialogs.last().contains(QStringLiteral("2500 finns redan")));
    QVERIFY(initialState(w));
    QCOMPARE(t.session().kontoplan.state(), store::Table::State::Browse);
    // The woken grid shows the directly inserted row but nothing more.
    QCOMPARE(child<DataGrid>(w, "DBAdvGrid1")->model()->rowCount(), int(before));
}

void ChartTest::addFailingInStore_showsErrorAndAddsNothing() {
    TestProgram t;
    addAccount(t);
    t.start();
    TForm5& w = t.flow().form5();
    const qint64 before = chartRows(t);
    child<QSpinBox>(w, "KontoNummer")->setValue(2500);
    w.AdvGlowButton2Click();
    child<QLineEdit>(w, "Edit2")->setText(QStringLiteral("Gym"));
    // Every write to the database now throws, so the insert fails inside the store. The button is
    // clicked for real, so the error has to be caught before it leaves the click handler.
    t.session().database.setWriteHook([](const QString&) { throw store::Error(QStringLiteral("Disken är full.")); });
    child<QPushButton>(w, "AdvGlowButton3")->click();
    // The store error becomes exactly one error dialog. No row is added, the window returns to its
    // start state and the table returns to Browse.
    QCOMPARE(chartRows(t), before);
    QCOMPARE(t.dialogs.messages.size(), size_t(1));
    QCOMPARE(t.dialogs.messages[0].kind, QStringLiteral("error"));
    QVERIFY(initialState(w));
    QCOMPARE(t.session().kontoplan.state(), store::Table::State::Browse);
}

void ChartTest::close_resetsNumberAndHidesEntryKeepingNameAndType_data() {
    QTest::addColumn<bool>("byButton");
    QTest::newRow("Stäng") << true;
    QTest::newRow("close box") << false;
}

void ChartTest::close_resetsNumberAndHidesEntryKeepingNameAndType() {
    QFETCH(bool, byButton);
    TestProgram t;
    addAccount(t);
    t.start();
    TForm5& w = t.flow().form5();
    // The start state: number 2000 and the expense choice selected.
    QCOMPARE(child<QSpinBox>(w, "KontoNummer")->value(), 2000);
    QVERIFY(child<QRadioButton>(w, "RadioButton1")->isChecked());
    const qint64 before = chartRows(t);
    bool shownAsChecked = false;
    // Lggtillkonto1Click shows the window modally and only returns once it is closed, so the steps
    // run inside this callback. The callback records its check in a flag because a QVERIFY there
    // would only leave the lambda.
    whenModalShows([&](QWidget* modal) {
        child<QSpinBox>(w, "KontoNummer")->setValue(2500);
        w.AdvGlowButton2Click();
        child<QLineEdit>(w, "Edit2")->setText(QStringLiteral("Gym"));
        child<QRadioButton>(w, "RadioButton2")->setChecked(true);
        shownAsChecked = entryShown(w) && !child<QSpinBox>(w, "KontoNummer")->isEnabled();
        if (byButton)
            QTest::mouseClick(child<QPushButton>(w, "AdvGlowButton1"), Qt::LeftButton);
        else
            modal->close();
    });
    // Closing, by either way, hides the window and resets the number to 2000 with the entry
    // hidden. The typed name and the income choice are kept, and nothing is added.
    t.form1().Lggtillkonto1Click();
    QVERIFY(shownAsChecked);
    QVERIFY(!w.isVisible());
    QVERIFY(t.form1().isVisible());
    QCOMPARE(child<QSpinBox>(w, "KontoNummer")->value(), 2000);
    QVERIFY(initialState(w));
    QCOMPARE(child<QLineEdit>(w, "Edit2")->text(), QStringLiteral("Gym"));
    QVERIFY(child<QRadioButton>(w, "RadioButton2")->isChecked());
    QCOMPARE(chartRows(t), before);
}

namespace {

// The budget grid on its tab, over a category 3100 (budget 500) under the group row 3000 (budget 100), with
// 2100 above both so that every target row can be reached from the row above.
struct BudgetGrid {
    // The rows are inserted in this order into an empty table: grid row 0 is 2100 with a NULL
    // budget, row 1 is 3000 with 100, and row 2 is 3100 with 500.
    TestProgram t{TestProgram::Chart::Empty};
    DataGrid* grid = nullptr;

    BudgetGrid() {
        startWithChart(t, {u"2100|Först|Ut|"_s, u"3000|BOENDE|Ut|100"_s, u"3100|Hyra|Ut|500"_s});
        // Tab 3 is the one holding DBAdvGrid2. Waiting for exposure ensures the clicks land on
        // painted cells.
        child<NavBar>(t.form1(), "AdvNavBar1")->setActiveTabIndex(3);
        grid = child<DataGrid>(t.form1(), "DBAdvGrid2");
        QVERIFY(grid->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(grid->window()));
        QCoreApplication::processEvents();
    }
    // The editor commits after its key press, and the budget is stored after the editor has closed.
    static void settle() {
        // Three event passes: one for the key press, one for the editor's commit and one for the
        // store write after the editor closes.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    // Clicks go to the viewport at the cell's centre, just as a user's click would.
    QPoint centre(int row, int column) const { return grid->visualRect(grid->model()->index(row, column)).center(); }
    void click(int row, int column) const {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centre(row, column));
    }
    // Types `text` into the current cell and presses Enter; false when no editor opened.
    bool type(const QString& text) const {
        // The first character goes to the grid itself, so only an editable cell opens an editor
        // from it. The rest is typed into that editor.
        QTest::keyClicks(grid, text.left(1));
        auto* editor = grid->findChild<QLineEdit*>();
        // findChild searches the grid's whole subtree. A hidden editor left over from earlier
        // counts as no editor.
        if (!editor || !editor->isVisible())
            return false;
        QTest::keyClicks(editor, text.mid(1));
        QTest::keyClick(editor, Qt::Key_Return);
        settle();
        return true;
    }
    QVariant budget(const QString& number) {
        return t.scalar(QStringLiteral("SELECT KPBudget FROM Kontoplan WHERE KPnummer = '%1'").arg(number));
    }
};

} // namespace

void ChartTest::budgetCell_editableOnlyForCategoryBudget_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("byKeyboard");
    QTest::addColumn<bool>("editable");
    // Each case runs twice, once by click and once by arrowing down from the row above. That
    // proves the editing rule follows the current cell, however it was reached.
    for (bool keyboard : {false, true}) {
        const char* how = keyboard ? "keyboard" : "click";
        QTest::addRow("%s: category budget", how) << 2 << 3 << keyboard << true;
        QTest::addRow("%s: group row budget", how) << 1 << 3 << keyboard << false;
        // Columns 0 to 2 of a category row, such as its number, are never editable.
        for (int column = 0; column <= 2; ++column)
            QTest::addRow("%s: category column %d", how, column) << 2 << column << keyboard << false;
    }
}

void ChartTest::budgetCell_editableOnlyForCategoryBudget() {
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(bool, byKeyboard);
    QFETCH(bool, editable);
    BudgetGrid g;
    if (byKeyboard) {
        g.click(row - 1, column);
        QTest::keyClick(g.grid, Qt::Key_Down);
    } else {
        g.click(row, column);
    }
    QCOMPARE(g.grid->currentIndex(), g.grid->model()->index(row, column));
    // The grid turns its edit triggers off entirely on a cell that may not be edited, and on again
    // on the budget cell of a category row.
    QCOMPARE(g.grid->editTriggers() != QAbstractItemView::NoEditTriggers, editable);
    QCOMPARE(bool(g.grid->currentIndex().flags() & Qt::ItemIsEditable), editable);
    // Typing 7 only opens an editor, and is only stored, on the editable cell.
    QCOMPARE(g.type(QStringLiteral("7")), editable);
    // The stored budgets before typing, indexed by grid row.
    const QVariant rowBefore[] = {QVariant(), QVariant::fromValue<qlonglong>(100), QVariant::fromValue<qlonglong>(500)};
    // Grid row r is rowid r + 1 because the rows went into an empty table in grid order.
    QCOMPARE(g.t.scalar(QStringLiteral("SELECT KPBudget FROM Kontoplan WHERE rowid = %1").arg(row + 1)),
             editable ? QVariant::fromValue<qlonglong>(7) : rowBefore[row]);
    // Name and number stay unchanged, so the keystroke reached no other column.
    QCOMPARE(g.t.scalar(QStringLiteral("SELECT KPnamn || KPnummer FROM Kontoplan WHERE rowid = %1").arg(row + 1)),
             QVariant(QStringList{u"Först2100"_s, u"BOENDE3000"_s, u"Hyra3100"_s}[row]));
    QVERIFY(g.t.dialogs.messages.empty());
}

void ChartTest::budgetEditor_takesPositiveWholeNumbersOnly_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QVariant>("stored");
    // The editor takes at most nine digits with no leading zero. Refused keys are dropped and the
    // rest is kept.
    QTest::newRow("whole number") << "1500" << QVariant::fromValue<qlonglong>(1500);
    QTest::newRow("nine digits") << "999999999" << QVariant::fromValue<qlonglong>(999999999);
    // The tenth digit is dropped: 1234567890 becomes 123456789.
    QTest::newRow("tenth digit refused") << "1234567890" << QVariant::fromValue<qlonglong>(123456789);
    // The minus sign is dropped: -40 becomes 40.
    QTest::newRow("minus refused") << "-40" << QVariant::fromValue<qlonglong>(40);
    // The comma is dropped: 12,5 becomes 125.
    QTest::newRow("decimals refused") << "12,5" << QVariant::fromValue<qlonglong>(125);
    // A 0 as the first digit is refused: 05 becomes 5.
    QTest::newRow("leading zero refused") << "05" << QVariant::fromValue<qlonglong>(5);
    // No key is accepted, so the selected 500 stays and is stored unchanged.
    QTest::newRow("letters refused") << "abc" << QVariant::fromValue<qlonglong>(500);
    // A backspace over the selected text empties the cell, and an empty cell is stored as NULL.
    QTest::newRow("emptied: no budget") << "\b" << QVariant();
}

void ChartTest::budgetEditor_takesPositiveWholeNumbersOnly() {
    QFETCH(QString, typed);
    QFETCH(QVariant, stored);
    BudgetGrid g;
    g.click(2, 3);
    // F2 opens the editor on the budget cell of 3100. selectAll makes the typed text replace the
    // 500 instead of appending to it.
    QTest::keyClick(g.grid, Qt::Key_F2);
    auto* editor = g.grid->findChild<QLineEdit*>();
    QVERIFY(editor && editor->isVisible());
    editor->selectAll();
    QTest::keyClicks(editor, typed);
    QTest::keyClick(editor, Qt::Key_Return);
    g.settle();
    QCOMPARE(g.budget(QStringLiteral("3100")), stored);
}

void ChartTest::budgetEdit_leavesTotalsUntilNextRefill() {
    BudgetGrid g;
    TForm1& f = g.t.form1();
    // 600 = 100 (group row 3000) + 500 (3100). The NULL budget of 2100 adds nothing.
    QCOMPARE(child<QPushButton>(f, "BudgetUt")->text(), QStringLiteral("Budget utgifter = 600 Kr"));
    g.click(2, 3);
    QVERIFY(g.type(QStringLiteral("900")));
    QCOMPARE(g.budget(QStringLiteral("3100")), QVariant::fromValue<qlonglong>(900));
    // The stored budget is already 900, but the button keeps the total from the last refill.
    QCOMPARE(child<QPushButton>(f, "BudgetUt")->text(), QStringLiteral("Budget utgifter = 600 Kr"));
    f.FyllKontoplan();
    // After the refill: 100 + 900 = 1000.
    QCOMPARE(child<QPushButton>(f, "BudgetUt")->text(), QStringLiteral("Budget utgifter = 1000 Kr"));
}

void ChartTest::budgetTypedThenTab_storesAndLeavesUserOnNextCell() {
    BudgetGrid g;
    // Row 0 (2100) has no budget yet, so the 4 is its whole new value.
    g.click(0, 3);
    QTest::keyClick(g.grid, Qt::Key_4);
    auto* editor = g.grid->findChild<QLineEdit*>();
    QVERIFY(editor && editor->isVisible());
    // Tab, like Return, commits the editor.
    QTest::keyClick(editor, Qt::Key_Tab);
    g.settle();
    QCOMPARE(g.budget(QStringLiteral("2100")), QVariant::fromValue<qlonglong>(4));
    // Both the grid and the chart table's cursor move on to row 1.
    QCOMPARE(g.grid->currentIndex().row(), 1);
    QCOMPARE(g.t.session().kontoplan.currentRow(), 1);
    // Row 1 is the group row 3000, so editing is off there even though it is now the current row.
    QCOMPARE(g.grid->editTriggers(), QAbstractItemView::NoEditTriggers); // a group row
}

void ChartTest::budgetWriteFailing_showsErrorAndKeepsStoredBudget() {
    BudgetGrid g;
    // Every database write throws, so committing the editor fails.
    g.t.session().database.setWriteHook([](const QString&) { throw store::Error(QStringLiteral("Disken är full.")); });
    g.click(2, 3);
    QVERIFY(g.type(QStringLiteral("900")));
    // The editor still opens and closes, but the store keeps 500. Exactly one error dialog is
    // shown.
    QCOMPARE(g.budget(QStringLiteral("3100")), QVariant::fromValue<qlonglong>(500));
    QCOMPARE(g.t.dialogs.messages.size(), size_t(1));
    QCOMPARE(g.t.dialogs.messages[0].kind, QStringLiteral("error"));
    // The table returns to Browse, and the grid cell goes back to 500 instead of keeping the
    // rejected 900.
    QCOMPARE(g.t.session().kontoplan.state(), store::Table::State::Browse);
    QCOMPARE(g.grid->model()->index(2, 3).data().toString(), QStringLiteral("500"));
}

QTEST_MAIN(ChartTest)
#include "tst_chart.moc"
