// Adding and deleting income and expenses on the main window.
#include "TestProgram.h"
#include "app/TForm1.h"
#include "store/Amount.h"
#include "widgets/DataGrid.h"
#include "widgets/DatePicker.h"
#include "widgets/MoneyEdit.h"
#include "widgets/NavBar.h"

#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QtTest>
#include <limits>

namespace {

// The controls of one input panel; the income and the expense panel behave alike unless a test says otherwise.
struct Panel {
    // Filled from the income list ComboBox13 or the expense list ComboBox14; tests pick account
    // names here with pick().
    QComboBox* accounts;
    // After a successful add, this list is expected to have no selection (index -1) on both
    // panels.
    QComboBox* accountKeys;
    QComboBox* categories;
    // Holds the number of the picked category; after an add the category list's tooltip is
    // "Kontoplan : " followed by this text.
    QComboBox* categoryNumbers;
    MoneyEdit* amount;
    QDateEdit* date;
    QPushButton* add;
    DataGrid* grid;
    // Database table of the panel ("Inkomst" or "Utgift"); its column names begin with "In" or
    // "Ut", which the tests prefix onto "Summa", "Datum" and the rest.
    QString table;
    QString category; // a category of the panel's kind in the shipped chart
};

// Looks up the controls by object name, so renaming a widget in the form breaks every test here.
// The braced lists fill Panel in field order, so a new field must be added at the same place in
// both lists.
Panel panel(TForm1& f, bool expense) {
    if (expense)
        return {child<QComboBox>(f, "ComboBox14"),
                child<QComboBox>(f, "ComboBox7"),
                child<QComboBox>(f, "ComboBox8"),
                child<QComboBox>(f, "ComboBox9"),
                child<MoneyEdit>(f, "UtAdvMoneyEdit1"),
                child<QDateEdit>(f, "UtDatePicker1"),
                child<QPushButton>(f, "AdvGlowButton8"),
                child<DataGrid>(f, "Utgrid"),
                QStringLiteral("Utgift"),
                QStringLiteral("Livsmedel")};
    // Income panel: same field order as the expense list above, with the income table and the
    // category "Lön".
    return {child<QComboBox>(f, "ComboBox13"),
            child<QComboBox>(f, "ComboBox2"),
            child<QComboBox>(f, "ComboBox10"),
            child<QComboBox>(f, "ComboBox11"),
            child<MoneyEdit>(f, "InAdvMoneyEdit1"),
            child<QDateEdit>(f, "InDatePicker1"),
            child<QPushButton>(f, "AdvGlowButton4"),
            child<DataGrid>(f, "InGrid1"),
            QStringLiteral("Inkomst"),
            QStringLiteral("Lön")};
}

// Two accounts: 1 "Lönekonto" holding 1 000,00 and 2 "Buffert" holding 0.
void startWithAccounts(TestProgram& t) {
    // Ksumma is stored in ten-thousandths of a unit: 10000000 is 1 000,00, so one whole unit is
    // 10000 stored units throughout these tests.
    t.sql(QStringLiteral("INSERT INTO Konto2 (Konto, Knamn, Ktyp, Ksumma, Kdebit) VALUES"
                         " (1, 'Lönekonto', 'Lönekonto', 10000000, 'D'), (2, 'Buffert', 'Sparkonto', 0, 'D')"));
    // Rows are seeded before start() so they are already in the database when the program starts.
    t.start();
}

// Picks an item the way the user does: the select event follows.
void pick(QComboBox* box, const QString& name) {
    // findText matches the whole text, case-sensitive by default, so the name must match an item
    // exactly.
    const int index = box->findText(name);
    // A QVERIFY in a helper returns only from the helper; the failure is still recorded for the
    // running test.
    QVERIFY2(index >= 0, qPrintable(name));
    box->setCurrentIndex(index);
    // setCurrentIndex does not emit activated(), which Qt emits only for user interaction, so it
    // is emitted by hand to run the handlers tied to a real choice.
    emit box->activated(index);
}

// Reads the stored balance from the database, not from the form's cursor, so it checks what was
// actually written.
qint64 balance(TestProgram& t, int account) {
    return t.scalar(QStringLiteral("SELECT Ksumma FROM Konto2 WHERE Konto = %1").arg(account)).toLongLong();
}

// The table name is pasted into the SQL unquoted, so only the known table names are passed in.
qint64 rowCount(TestProgram& t, const QString& table) {
    return t.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toLongLong();
}

void rightClickRow(DataGrid* grid, int dataRow) {
    // visualRect gives viewport coordinates, which is where the click is then sent; column 2 is
    // used as a cell every data row has.
    const QRect cell = grid->visualRect(grid->model()->index(dataRow, 2));
    QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, cell.center());
}

// Three rows on account 1 (amounts 1, 2 and 3 whole units), Id 1..3.
void insertRows(TestProgram& t, bool expense) {
    // Writes dates 2026-03-01..03 with amounts 10000, 20000 and 30000 directly, so account
    // balances are not changed by these rows.
    for (int i = 1; i <= 3; ++i) {
        if (expense)
            t.sql(QStringLiteral("INSERT INTO Utgift (UtDatum, UtKonto, UtYear, UtMonth, UtSumma, UtPKonto)"
                                 " VALUES ('2026-03-0%1', '1', 2026, 3, %2, '4100')")
                      .arg(i)
                      .arg(i * 10000));
        else
            t.sql(QStringLiteral("INSERT INTO Inkomst (InDatum, InKonto, InYear, InMonth, InSumma, InTyp)"
                                 " VALUES ('2026-03-0%1', '1', 2026, 3, %2, '1100')")
                      .arg(i)
                      .arg(i * 10000));
    }
}

// Every data function starts with the bool column "expense"; any further columns are added after
// this call.
void addSides() {
    QTest::addColumn<bool>("expense");
}

} // namespace

class EntryTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once before all tests; typed and shown amounts below depend on this locale.
    void initTestCase() { useTestLocale(); }

    void moneyBoxes_startAtZeroAndTakeNoMinus_data();
    void moneyBoxes_startAtZeroAndTakeNoMinus();
    void add_readsAmountInUserLocale_data();
    void add_readsAmountInUserLocale();
    void add_refusesFirstFailedCheckAndWritesNothing_data();
    void add_refusesFirstFailedCheckAndWritesNothing();
    void addThenDelete_leavesBalanceExactlyAsBefore_data();
    void addThenDelete_leavesBalanceExactlyAsBefore();
    void expenseOn9900_lowersBalanceWithoutRow();
    void budgetMonth_isSharedBetweenPanels();
    void add_resetsAmountDateAndAccountButKeepsCategory_data();
    void add_resetsAmountDateAndAccountButKeepsCategory();
    void add_overflowingBalance_isRefused_data();
    void add_overflowingBalance_isRefused();
    void rightClickOnOtherRow_deletesCurrentRow_data();
    void rightClickOnOtherRow_deletesCurrentRow();
    void rightClickOnEmptyGrid_asksWithEmptyIdAndChangesNothing_data();
    void rightClickOnEmptyGrid_asksWithEmptyIdAndChangesNothing();
    void cancelledDelete_keepsRow_andOnlyIncomeDropsAccountChoice_data();
    void cancelledDelete_keepsRow_andOnlyIncomeDropsAccountChoice();
    void deleteOfRowWithMissingAccount_deletesRowOnly_data();
    void deleteOfRowWithMissingAccount_deletesRowOnly();
    void failureBetweenRowAndBalance_leavesNeither_data();
    void failureBetweenRowAndBalance_leavesNeither();
};

void EntryTest::moneyBoxes_startAtZeroAndTakeNoMinus_data() {
    addSides();
    QTest::newRow("income") << false;
    QTest::newRow("expense") << true;
}

void EntryTest::moneyBoxes_startAtZeroAndTakeNoMinus() {
    QFETCH(bool, expense);
    TestProgram t;
    startWithAccounts(t);
    MoneyEdit* box = panel(t.form1(), expense).amount;
    // A fresh box shows zero in the two-decimal form produced by store::fixed2.
    QCOMPARE(box->text(), store::fixed2(0));
    // Cleared first so the typed keys do not join the zero already shown.
    box->clear();
    // Typed key by key so the box's input rules apply: the minus is dropped and the third decimal
    // refused, giving "12,34".
    QTest::keyClicks(box, typedAmount(QStringLiteral("-12,345")));
    QCOMPARE(box->text(), typedAmount(QStringLiteral("12,34")));
}

void EntryTest::add_readsAmountInUserLocale_data() {
    addSides();
    QTest::addColumn<QString>("amount");
    QTest::addColumn<qint64>("units");
    for (const bool expense : {false, true}) {
        const char* side = expense ? "expense: " : "income: ";
        // "1 234,50" is 1234,50 units, 1234.5 × 10000 = 12345000; the next row writes the same
        // value with a no-break space and one decimal.
        QTest::addRow("%sgroup space", side) << expense << QStringLiteral("1 234,50") << qint64(12345000);
        QTest::addRow("%sno-break group space", side) << expense << QStringLiteral("1\u00A0234,5") << qint64(12345000);
        // 7 × 10000 = 70000, and 0,01 × 10000 = 100 below.
        QTest::addRow("%swhole number", side) << expense << QStringLiteral("7") << qint64(70000);
        QTest::addRow("%sone cent", side) << expense << QStringLiteral("0,01") << qint64(100);
    }
}

void EntryTest::add_readsAmountInUserLocale() {
    QFETCH(bool, expense);
    QFETCH(QString, amount);
    QFETCH(qint64, units);
    TestProgram t;
    startWithAccounts(t);
    const Panel p = panel(t.form1(), expense);
    pick(p.accounts, QStringLiteral("Buffert"));
    pick(p.categories, p.category);
    // setText skips the key filtering, so the whole text reaches the add handler's own parsing.
    p.amount->setText(typedAmount(amount));
    p.add->click();
    QVERIFY(t.dialogs.messages.empty());
    // The table starts empty, so the single stored amount is the row just added.
    QCOMPARE(t.scalar(QStringLiteral("SELECT %1Summa FROM %2")
                          .arg(expense ? QStringLiteral("Ut") : QStringLiteral("In"), p.table))
                 .toLongLong(),
             units);
    // Buffert starts at 0, so its balance equals the amount, negated for an expense.
    QCOMPARE(balance(t, 2), expense ? -units : units);
}

// The rows show the order of the checks: with everything missing the account message wins, and
// with no category and a zero amount the category message wins, so account, then category, then
// amount.
void EntryTest::add_refusesFirstFailedCheckAndWritesNothing_data() {
    addSides();
    QTest::addColumn<QString>("account");      // picked account, empty for none
    QTest::addColumn<QString>("accountTyped"); // text typed over the account list afterwards (null: none)
    QTest::addColumn<QString>("category");     // picked category ("*": the panel's own), empty for none
    QTest::addColumn<QString>("categoryTyped");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("message");

    // A null string: isEmpty() and isNull() are both true, so it means "no pick" and "nothing
    // typed".
    const QString none;
    const QString acc = QStringLiteral("Lönekonto");
    const QString cat = QStringLiteral("*");
    // Built from MoneyEdit::kMaximum, so the expected text follows any change to the maximum.
    const QString tooLarge = QStringLiteral("Summan är för stor. Den högsta summa som kan anges är %1.")
                                 .arg(store::money2(MoneyEdit::kMaximum));
    for (const bool expense : {false, true}) {
        const char* side = expense ? "expense: " : "income: ";
        const QString noAccount = QStringLiteral("Inget konto valt");
        const QString noCategory =
            expense ? QStringLiteral("Ingen kostnadstyp valt") : QStringLiteral("Inget inkomsttyp vald");
        const QString noAmount =
            expense ? QStringLiteral("Ingen summa eller negativ summa angiven") : QStringLiteral("Inget summa angiven");
        // Prefixes the side to the row name, adds the expense column and returns the row so the
        // remaining columns chain on.
        const auto row = [&](const char* name) -> QTestData& { return QTest::addRow("%s%s", side, name) << expense; };
        row("nothing chosen") << none << none << none << none << QStringLiteral("0,00") << noAccount;
        // A pick followed by typing another name still counts as no account: the typed text alone
        // is not a choice.
        row("account name typed over a pick")
            << acc << QStringLiteral("Buffert") << cat << none << QStringLiteral("5,00") << noAccount;
        row("account name typed without a pick")
            << none << QStringLiteral("Lönekonto") << cat << none << QStringLiteral("5,00") << noAccount;
        row("no category") << acc << none << none << none << QStringLiteral("0,00") << noCategory;
        row("category name typed without a pick")
            << acc << none << none << QStringLiteral("Pension") << QStringLiteral("5,00") << noCategory;
        row("category text changed after a pick")
            << acc << none << cat << QStringLiteral("Annat") << QStringLiteral("5,00") << noCategory;
        row("zero amount") << acc << none << cat << none << QStringLiteral("0,00") << noAmount;
        row("empty amount") << acc << none << cat << none << QString() << noAmount;
        row("unreadable amount") << acc << none << cat << none << QStringLiteral("1,2,3") << noAmount;
        row("amount above the box maximum")
            << acc << none << cat << none << QStringLiteral("10 000 000 000,01") << tooLarge;
        // Twenty digits exceed the qint64 range even before scaling by 10000, and must give the
        // same message as a value just over the box maximum.
        row("amount beyond 64 bits") << acc << none << cat << none << QStringLiteral("99999999999999999999")
                                     << tooLarge;
    }
    // The box takes no minus; were one to come through, the expense still refuses it.
    QTest::addRow("expense: negative amount") << true << acc << none << cat << none << QStringLiteral("-5,00")
                                              << QStringLiteral("Ingen summa eller negativ summa angiven");
}

void EntryTest::add_refusesFirstFailedCheckAndWritesNothing() {
    QFETCH(bool, expense);
    QFETCH(QString, account);
    QFETCH(QString, accountTyped);
    QFETCH(QString, category);
    QFETCH(QString, categoryTyped);
    QFETCH(QString, amount);
    QFETCH(QString, message);
    TestProgram t;
    startWithAccounts(t);
    const Panel p = panel(t.form1(), expense);
    // Empty means the account list is left unpicked; the typing step below only runs for a
    // non-null string.
    if (!account.isEmpty())
        pick(p.accounts, account);
    if (!accountTyped.isNull())
        p.accounts->setEditText(accountTyped);
    if (!category.isEmpty())
        pick(p.categories, category == QLatin1String("*") ? p.category : category);
    if (!categoryTyped.isNull())
        p.categories->setEditText(categoryTyped);
    p.amount->setText(typedAmount(amount));
    p.add->click();

    // Exactly one warning: checks after the first failing one must not raise a second message.
    QCOMPARE(t.dialogs.messages.size(), size_t(1));
    QCOMPARE(t.dialogs.messages[0].kind, QStringLiteral("warning"));
    QCOMPARE(t.dialogs.messages[0].text, message);
    // Nothing written: the table is still empty and both balances keep their seeded values.
    QCOMPARE(rowCount(t, p.table), 0);
    QCOMPARE(balance(t, 1), 10000000);
    QCOMPARE(balance(t, 2), 0);
}

void EntryTest::addThenDelete_leavesBalanceExactlyAsBefore_data() {
    addSides();
    QTest::newRow("income") << false;
    QTest::newRow("expense") << true;
}

void EntryTest::addThenDelete_leavesBalanceExactlyAsBefore() {
    QFETCH(bool, expense);
    TestProgram t;
    startWithAccounts(t);
    TForm1& f = t.form1();
    const Panel p = panel(f, expense);
    pick(p.accounts, QStringLiteral("Lönekonto"));
    pick(p.categories, p.category);
    // 250,50 × 10000 = 2505000 units, so the balance becomes 12505000 for income or 7495000 for an
    // expense.
    p.amount->setText(typedAmount(QStringLiteral("250,50")));
    // Read before the click because an add resets the date box.
    const QString dateText = p.date->text();
    p.add->click();

    QVERIFY(t.dialogs.messages.empty());
    QCOMPARE(balance(t, 1), expense ? 10000000 - 2505000 : 10000000 + 2505000);
    QCOMPARE(balance(t, 2), 0);
    const QString prefix = expense ? QStringLiteral("Ut") : QStringLiteral("In");
    // The columns are joined with '|' so one comparison covers date, account, year, month, amount
    // and category number.
    const QString stored =
        t.scalar(QStringLiteral("SELECT %1Datum || '|' || %1Konto || '|' || %1Year || '|' ||"
                                " %1Month || '|' || %1Summa || '|' || %2 FROM %3")
                     .arg(prefix, expense ? QStringLiteral("UtPKonto") : QStringLiteral("InTyp"), p.table))
            .toString();
    // Year 2026 and month 3 follow from today being 10 March, before the break day.
    QCOMPARE(stored, QStringLiteral("%1|1|2026|3|2505000|%2")
                         .arg(dateText, expense ? QStringLiteral("4100") : QStringLiteral("1100")));

    // The queued answer true confirms the delete question the right click raises.
    t.dialogs.answers = {true};
    (expense ? child<DataGrid>(f, "Utgrid") : child<DataGrid>(f, "InGrid1"))->rightClickCell(1, 1);
    // The question has two spaces before the question mark; the text is compared exactly.
    QCOMPARE(t.dialogs.last(), expense ? QStringLiteral("Radera följande utgift med Id: 1  ? ")
                                       : QStringLiteral("Radera följande inkomst med Id: 1  ? "));
    QCOMPARE(rowCount(t, p.table), 0);
    // The balance returns exactly to 10000000, so add and delete use the same amount with opposite
    // signs.
    QCOMPARE(balance(t, 1), 10000000);
    QCOMPARE(p.grid->model()->rowCount(), 0);
}

// For the category Kontantuttag the expense lowers the balance of Buffert by 100,00 (1000000
// units) yet writes no Utgift row.
void EntryTest::expenseOn9900_lowersBalanceWithoutRow() {
    TestProgram t;
    startWithAccounts(t);
    const Panel p = panel(t.form1(), true);
    pick(p.accounts, QStringLiteral("Buffert"));
    pick(p.categories, QStringLiteral("Kontantuttag"));
    p.amount->setText(typedAmount(QStringLiteral("100,00")));
    p.add->click();
    QVERIFY(t.dialogs.messages.empty());
    QCOMPARE(rowCount(t, QStringLiteral("Utgift")), 0);
    QCOMPARE(balance(t, 2), -1000000);
    QCOMPARE(balance(t, 1), 10000000);
}

void EntryTest::budgetMonth_isSharedBetweenPanels() {
    TestProgram t;
    startWithAccounts(t); // today 10 March 2026, break day 25
    TForm1& f = t.form1();
    // Only the income date box gets 27 May; the expense below is added with its own date left at
    // today.
    child<QDateEdit>(f, "InDatePicker1")->setDate(QDate(2026, 5, 27));
    const Panel p = panel(f, true);
    const QString today = p.date->text();
    pick(p.accounts, QStringLiteral("Lönekonto"));
    pick(p.categories, p.category);
    p.amount->setText(typedAmount(QStringLiteral("12,00")));
    p.add->click();
    // The row keeps today's date but year 2026 and month 6: 27 May lies past break day 25, so the
    // month after May.
    QCOMPARE(t.scalar(QStringLiteral("SELECT UtDatum || '|' || UtYear || '|' || UtMonth FROM Utgift")).toString(),
             today + QStringLiteral("|2026|6"));
    // The session's budget month stays March 2026 after the add.
    QCOMPARE(t.session().budgetMonth(), (store::BudgetMonth{2026, 3}));
}

void EntryTest::add_resetsAmountDateAndAccountButKeepsCategory_data() {
    addSides();
    QTest::newRow("income") << false;
    QTest::newRow("expense") << true;
}

void EntryTest::add_resetsAmountDateAndAccountButKeepsCategory() {
    QFETCH(bool, expense);
    TestProgram t;
    startWithAccounts(t);
    TForm1& f = t.form1();
    const Panel p = panel(f, expense);
    const Panel other = panel(f, !expense);
    // The other panel's account is picked too, to show that an add clears the account choice on
    // both panels.
    pick(other.accounts, QStringLiteral("Buffert"));
    pick(p.accounts, QStringLiteral("Lönekonto"));
    pick(p.categories, p.category);
    const QString number = p.categoryNumbers->currentText();
    p.date->setDate(QDate(2026, 1, 30));
    // The clock moves to 26 April after the date box was set, so the reset below must take the
    // clock's date, not the earlier 30 January.
    t.clock.current = QDateTime(QDate(2026, 4, 26), QTime(8, 0));
    p.amount->setText(typedAmount(QStringLiteral("7,25")));
    p.add->click();

    QVERIFY(t.dialogs.messages.empty());
    // Cleared to an empty text, not to the zero a fresh box shows.
    QCOMPARE(p.amount->text(), QString());
    QCOMPARE(p.date->date(), QDate(2026, 4, 26));
    // 26 April lies past break day 25, so the budget month becomes May 2026.
    QCOMPARE(t.session().budgetMonth(), (store::BudgetMonth{2026, 5}));
    for (const Panel& each : {p, other}) {
        QCOMPARE(each.accounts->currentText(), QString());
        QCOMPARE(each.accountKeys->currentIndex(), -1);
    }
    QCOMPARE(p.categories->currentText(), p.category);
    QCOMPARE(p.categoryNumbers->currentText(), number);
    QCOMPARE(p.categories->toolTip(), QStringLiteral("Kontoplan : ") + number);
}

void EntryTest::add_overflowingBalance_isRefused_data() {
    addSides();
    QTest::newRow("income") << false;
    QTest::newRow("expense") << true;
}

void EntryTest::add_overflowingBalance_isRefused() {
    QFETCH(bool, expense);
    TestProgram t;
    // Adding 1,00 (10000 units) to max − 5000 would reach max + 5000, beyond qint64; for an
    // expense, min + 5000 − 10000 goes below the minimum the same way.
    const qint64 edge = expense ? std::numeric_limits<qint64>::min() + 5000 : std::numeric_limits<qint64>::max() - 5000;
    t.sql(QStringLiteral("INSERT INTO Konto2 (Konto, Knamn, Ktyp, Ksumma, Kdebit) VALUES (1, 'Kant', 'Lån', %1, 'K')")
              .arg(edge));
    t.start();
    const Panel p = panel(t.form1(), expense);
    pick(p.accounts, QStringLiteral("Kant"));
    pick(p.categories, p.category);
    p.amount->setText(typedAmount(QStringLiteral("1,00")));
    p.add->click();
    QCOMPARE(t.dialogs.messages.size(), size_t(1));
    QCOMPARE(t.dialogs.messages[0].kind, QStringLiteral("warning"));
    // Only a warning mentioning "saldo" is checked, not its whole text.
    QVERIFY(t.dialogs.last().contains(QStringLiteral("saldo")));
    // Refused before anything is written: no row, and the edge balance is unchanged.
    QCOMPARE(rowCount(t, p.table), 0);
    QCOMPARE(balance(t, 1), edge);
}

void EntryTest::rightClickOnOtherRow_deletesCurrentRow_data() {
    addSides();
    QTest::newRow("income") << false;
    QTest::newRow("expense") << true;
}

void EntryTest::rightClickOnOtherRow_deletesCurrentRow() {
    QFETCH(bool, expense);
    TestProgram t;
    // Balance 0 although the rows below add up to 6 units, because insertRows writes rows without
    // touching balances.
    t.sql(QStringLiteral("INSERT INTO Konto2 (Konto, Knamn, Ktyp, Ksumma, Kdebit) VALUES (1, 'L', 'L', 0, 'D')"));
    insertRows(t, expense);
    t.start();
    TForm1& f = t.form1();
    // Tab 1 shows the income grid and tab 2 the expense grid, so the mouse click lands on a
    // visible grid.
    child<NavBar>(f, "AdvNavBar1")->setActiveTabIndex(expense ? 2 : 1);
    const Panel p = panel(f, expense);
    store::Table& table = expense ? t.session().utgift : t.session().inkomst;
    QVERIFY(table.moveToRow(0)); // Id 1 selected
    // The delete takes the cursor's current row (Id 1), not the row under the mouse (Id 3).
    rightClickRow(p.grid, 2);    // the mouse on Id 3

    QCOMPARE(t.dialogs.messages.size(), size_t(1));
    QVERIFY(t.dialogs.last().endsWith(QStringLiteral("Id: 1  ? ")));
    QCOMPARE(t.scalar(QStringLiteral("SELECT group_concat(Id) FROM %1").arg(p.table)).toString(),
             QStringLiteral("2,3"));
    // Deleting income of one unit lowers the balance by 10000; deleting an expense of one unit
    // raises it by 10000.
    QCOMPARE(balance(t, 1), expense ? 10000 : -10000);
}

void EntryTest::rightClickOnEmptyGrid_asksWithEmptyIdAndChangesNothing_data() {
    addSides();
    QTest::newRow("income") << false;
    QTest::newRow("expense") << true;
}

void EntryTest::rightClickOnEmptyGrid_asksWithEmptyIdAndChangesNothing() {
    QFETCH(bool, expense);
    TestProgram t;
    startWithAccounts(t);
    TForm1& f = t.form1();
    child<NavBar>(f, "AdvNavBar1")->setActiveTabIndex(expense ? 2 : 1);
    const Panel p = panel(f, expense);
    pick(p.accounts, QStringLiteral("Buffert"));
    // The grid has no rows, so (40, 40) lies on empty viewport space.
    QTest::mouseClick(p.grid->viewport(), Qt::RightButton, {}, QPoint(40, 40));

    QCOMPARE(t.dialogs.messages.size(), size_t(1));
    // With no current row the question carries an empty Id: three spaces before the question mark.
    QCOMPARE(t.dialogs.last(), expense ? QStringLiteral("Radera följande utgift med Id:   ? ")
                                       : QStringLiteral("Radera följande inkomst med Id:   ? "));
    QCOMPARE(balance(t, 1), 10000000);
    QCOMPARE(balance(t, 2), 0);
    // The account choice survives, so this path does not clear and refill the account lists as an
    // add does.
    QCOMPARE(p.accounts->currentText(), QStringLiteral("Buffert")); // no refill
}

void EntryTest::cancelledDelete_keepsRow_andOnlyIncomeDropsAccountChoice_data() {
    addSides();
    QTest::newRow("income") << false;
    QTest::newRow("expense") << true;
}

void EntryTest::cancelledDelete_keepsRow_andOnlyIncomeDropsAccountChoice() {
    QFETCH(bool, expense);
    TestProgram t;
    t.sql(QStringLiteral("INSERT INTO Konto2 (Konto, Knamn, Ktyp, Ksumma, Kdebit) VALUES (1, 'L', 'L', 0, 'D')"));
    insertRows(t, expense);
    t.start();
    TForm1& f = t.form1();
    // ComboBox13 is the income account list and ComboBox14 the expense one, both picked so the
    // clearing can be seen on each.
    pick(child<QComboBox>(f, "ComboBox13"), QStringLiteral("L"));
    pick(child<QComboBox>(f, "ComboBox14"), QStringLiteral("L"));
    // false cancels the delete question.
    t.dialogs.answers = {false};
    (expense ? child<DataGrid>(f, "Utgrid") : child<DataGrid>(f, "InGrid1"))->rightClickCell(0, 0);

    QCOMPARE(rowCount(t, panel(f, expense).table), 3);
    QCOMPARE(balance(t, 1), 0);
    // After a cancelled income delete both panels' account lists are empty; after a cancelled
    // expense delete both keep "L".
    const QString kept = expense ? QStringLiteral("L") : QString();
    QCOMPARE(child<QComboBox>(f, "ComboBox13")->currentText(), kept);
    QCOMPARE(child<QComboBox>(f, "ComboBox14")->currentText(), kept);
}

void EntryTest::deleteOfRowWithMissingAccount_deletesRowOnly_data() {
    addSides();
    QTest::newRow("income") << false;
    QTest::newRow("expense") << true;
}

void EntryTest::deleteOfRowWithMissingAccount_deletesRowOnly() {
    QFETCH(bool, expense);
    TestProgram t;
    // Rows are written before the accounts exist, and no account 1 is ever created.
    insertRows(t, expense); // on account 1, which does not exist
    t.sql(QStringLiteral("INSERT INTO Konto2 (Konto, Knamn, Ktyp, Ksumma, Kdebit) VALUES"
                         " (2, 'A', 'A', 500, 'D'), (3, 'B', 'B', 700, 'D')"));
    t.start();
    TForm1& f = t.form1();
    (expense ? child<DataGrid>(f, "Utgrid") : child<DataGrid>(f, "InGrid1"))->rightClickCell(1, 1);
    QCOMPARE(t.dialogs.messages.size(), size_t(1));
    // One row deleted, while accounts 2 and 3 keep 500 and 700: a missing account changes no other
    // balance.
    QCOMPARE(rowCount(t, panel(f, expense).table), 2);
    QCOMPARE(balance(t, 2), 500);
    QCOMPARE(balance(t, 3), 700);
}

void EntryTest::failureBetweenRowAndBalance_leavesNeither_data() {
    addSides();
    // Second column, added after "expense": true deletes a seeded row, false adds a new one.
    QTest::addColumn<bool>("deleting");
    QTest::newRow("income add") << false << false;
    QTest::newRow("expense add") << true << false;
    QTest::newRow("income delete") << false << true;
    QTest::newRow("expense delete") << true << true;
}

void EntryTest::failureBetweenRowAndBalance_leavesNeither() {
    QFETCH(bool, expense);
    QFETCH(bool, deleting);
    TestProgram t;
    t.sql(QStringLiteral("INSERT INTO Konto2 (Konto, Knamn, Ktyp, Ksumma, Kdebit) VALUES (1, 'L', 'L', 0, 'D')"));
    if (deleting)
        insertRows(t, expense);
    t.start();
    const Panel p = panel(t.form1(), expense);
    child<NavBar>(t.form1(), "AdvNavBar1")->setActiveTabIndex(expense ? 2 : 1);
    // Lets the grid pick up the rows after the tab switch before its count is compared.
    QCoreApplication::processEvents();
    QCOMPARE(p.grid->model()->rowCount(), deleting ? 3 : 0);
    // An add writes the row first, a delete the balance first: fail the second write.
    const QString failing = deleting ? p.table : QStringLiteral("Konto2");
    // The hook is called with the table of each write; throwing store::Error on the second table
    // makes the first write succeed and the second fail.
    t.session().database.setWriteHook([failing](const QString& table) {
        if (table == failing)
            throw store::Error(QStringLiteral("Skrivfel"));
    });
    if (deleting) {
        p.grid->rightClickCell(1, 1);
    } else {
        pick(p.accounts, QStringLiteral("L"));
        pick(p.categories, p.category);
        p.amount->setText(typedAmount(QStringLiteral("10,00")));
        p.add->click();
    }
    // Removed before the checks, so the reads below are not affected by the hook.
    t.session().database.setWriteHook({});

    // The error text thrown by the hook is shown as a message of kind "error".
    QCOMPARE(t.dialogs.last(), QStringLiteral("Skrivfel"));
    QCOMPARE(t.dialogs.messages.back().kind, QStringLiteral("error"));
    // Neither write remains in the database: the row count and the balance are as before the
    // action.
    QCOMPARE(rowCount(t, p.table), deleting ? 3 : 0);
    QCOMPARE(balance(t, 1), 0);
    // The cursors hold only stored rows afterwards.
    QCOMPARE(t.session().konto.asAmount(u"Ksumma"), 0);
    QCOMPARE((expense ? t.session().utgift : t.session().inkomst).recordCount(), deleting ? 3 : 0);
    // The grid, which followed the first write, shows the stored rows once the event loop has run.
    QCoreApplication::processEvents();
    QCOMPARE(p.grid->model()->rowCount(), deleting ? 3 : 0);
    // After a failed delete the current row is the last of the three (index 2); after a failed add
    // there is none (-1).
    QCOMPARE(p.grid->currentDataRow(), deleting ? 2 : -1);
}

QTEST_MAIN(EntryTest)
#include "tst_entry.moc"
