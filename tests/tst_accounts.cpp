// Account refill, balance summary, creating and deleting accounts.
#include "TestProgram.h"
#include "accounts/TForm6.h"
#include "accounts/TForm7.h"
#include "app/TForm1.h"
#include "store/Amount.h"
#include "transactions/TForm3.h"
#include "widgets/DataGrid.h"
#include "widgets/MoneyEdit.h"
#include "widgets/StringGrid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <limits>
#include <optional>

namespace {

// Inserts an account of type Lönekonto straight into Konto2. `units` are in 1/10000, so 20'000'000
// is 2000.00. The values go into the SQL text as they stand, so a name must not hold a single
// quote.
void addAccount(TestProgram& t, const QString& name, qint64 units, const QString& kdebit) {
    t.sql(QStringLiteral("INSERT INTO Konto2 (Knamn, Ktyp, Ksumma, Kdebit) VALUES ('%1', 'Lönekonto', %2, '%3')")
              .arg(name)
              .arg(units)
              .arg(kdebit));
}

// Returns all item texts of the box in order, whichever item is current.
QStringList items(const QComboBox* box) {
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list << box->itemText(i);
    return list;
}

// The summary as shown, "label=value" per row, spaces of any kind as plain spaces.
QStringList summary(TForm1& f) {
    // Rows 1 to 3 hold assets, liabilities and result; column 1 is the label and column 2 the
    // amount as shown.
    QStringList rows;
    for (int row = 1; row <= 3; ++row)
        rows << child<StringGrid>(f, "DebitGrid")->cell(1, row) + u'=' +
                    plainSpaces(child<StringGrid>(f, "DebitGrid")->displayText(2, row));
    return rows;
}

// The summary expected for these totals in units, as the locale's money format shows them.
QStringList summaryOf(qint64 assets, qint64 liabilities) {
    // The result is assets minus liabilities: 20'000'000 and 5'000'000 give 15'000'000 units,
    // shown as 1500.00 in the locale's money format.
    return {QStringLiteral("Tillgångar=") + shownMoney(assets), QStringLiteral("Skulder=") + shownMoney(liabilities),
            QStringLiteral("Resultat=") + shownMoney(assets - liabilities)};
}

// Fills the create-account window and presses "Spara Konto" while it is open from the main window; without
// `debit` the Debit / Kredit box keeps its text.
void saveAccount(TestProgram& t, const QString& name, const QString& type, const std::optional<QString>& debit,
                 const QString& money, const QString& number = {}) {
    // The fields are filled from the modal watcher, which is registered before the click below
    // opens the window, so it is already polling when the window comes up.
    TForm6* form = &t.flow().form6();
    whenModalShows([=](QWidget*) {
        child<QLineEdit>(*form, "Edit2")->setText(name);
        child<QLineEdit>(*form, "Edit1")->setText(number);
        child<QComboBox>(*form, "ComboBox3")->setEditText(type);
        if (debit)
            child<QComboBox>(*form, "ComboBox15")->setEditText(*debit);
        child<MoneyEdit>(*form, "DBAdvMoneyEdit1")->setText(money);
        // AdvGlowButton5 saves. AdvGlowButton1 is pressed only when the window is still shown
        // after saving, so the test never waits on an open window.
        child<QPushButton>(*form, "AdvGlowButton5")->click();
        if (form->isVisible())
            child<QPushButton>(*form, "AdvGlowButton1")->click();
    });
    t.form1().AdvGlowButton1Click();
}

} // namespace

class AccountsTest : public QObject {
    Q_OBJECT
private slots:
    // Every test case runs in the test locale, so the amounts typed and shown follow it.
    void initTestCase() { useTestLocale(); }
    void refill_fillsEveryPairInTableOrderAndSummary();
    void refill_fourDecimalBalancesEnterTotalsExactly();
    void save_storesAccountAndMarksDebitOnlyForExactTillgang_data();
    void save_storesAccountAndMarksDebitOnlyForExactTillgang();
    void save_resetsInputsButKeepsDebitKredit();
    void save_typedLowerCaseTillgang_staysTypedAndMarksLiability();
    void save_emptiedMoneyBoxStoresEmptyBalanceCountedAsZero();
    void save_refusesMissingInputsInOrder_data();
    void save_refusesMissingInputsInOrder();
    void rightClick_asksAboutCurrentRowNotClickedOne_data();
    void rightClick_asksAboutCurrentRowNotClickedOne();
    void rightClick_onEmptyTable_asksNothing();
    void rightClick_belowLastRow_asksNothing();
    void deleteLastAccount_showsZeroTotals();
    void summary_totalsThatDoNotFit_areEmptyAndSaidOnce_data();
    void summary_totalsThatDoNotFit_areEmptyAndSaidOnce();
};

void AccountsTest::refill_fillsEveryPairInTableOrderAndSummary() {
    TestProgram t;
    addAccount(t, QStringLiteral("Lön"), 20'000'000, QStringLiteral("D"));
    addAccount(t, QStringLiteral("Lån"), 5'000'000, QStringLiteral("K"));
    t.start();
    TForm1& f = t.form1();
    TForm7& f7 = t.flow().form7();
    TForm3& f3 = t.flow().form3();
    // The keys are read back from the table because the inserts leave Konto to the database.
    const QStringList keys{t.scalar(QStringLiteral("SELECT Konto FROM Konto2 WHERE Knamn = 'Lön'")).toString(),
                           t.scalar(QStringLiteral("SELECT Konto FROM Konto2 WHERE Knamn = 'Lån'")).toString()};
    // Each pair is a name box and its key box, on the main window, form7 and form3. Every box must
    // list both accounts in table order with nothing selected.
    const std::pair<QComboBox*, QComboBox*> pairs[] = {
        {child<QComboBox>(f, "ComboBox13"), child<QComboBox>(f, "ComboBox2")},
        {child<QComboBox>(f, "ComboBox14"), child<QComboBox>(f, "ComboBox7")},
        {child<QComboBox>(f7, "ComboBox6"), child<QComboBox>(f7, "ComboBox4")},
        {child<QComboBox>(f7, "ComboBox12"), child<QComboBox>(f7, "ComboBox5")},
        {child<QComboBox>(f3, "ComboBox2"), child<QComboBox>(f3, "ComboBox1")}};
    for (const auto& [names, keyList] : pairs) {
        QCOMPARE(items(names), (QStringList{QStringLiteral("Lön"), QStringLiteral("Lån")}));
        QCOMPARE(items(keyList), keys);
        QCOMPARE(names->currentText(), QString());
        QCOMPARE(keyList->currentIndex(), -1);
    }
    QCOMPARE(summary(f), summaryOf(20'000'000, 5'000'000));
    QCOMPARE(t.session().konto.currentRow(), 1);
}

void AccountsTest::refill_fourDecimalBalancesEnterTotalsExactly() {
    TestProgram t;
    addAccount(t, QStringLiteral("A"), 123'456, QStringLiteral("D"));
    addAccount(t, QStringLiteral("B"), 1, QStringLiteral(""));
    addAccount(t, QStringLiteral("C"), 3, QStringLiteral("k")); // only "K" is a liability
    t.start();
    const StringGrid& grid = *child<StringGrid>(t.form1(), "DebitGrid");
    // The total is 123'456 + 1 + 3 = 123'460 units. The empty and the lower-case Kdebit both count
    // as assets, no account counts as a liability, and the raw cell holds the exact four-decimal
    // sum.
    QCOMPARE(grid.cell(2, 1), store::plainDecimal(123'460));
    QCOMPARE(grid.cell(2, 2), QStringLiteral("0"));
    QCOMPARE(plainSpaces(grid.displayText(2, 1)), shownMoney(123'460));
}

void AccountsTest::save_storesAccountAndMarksDebitOnlyForExactTillgang_data() {
    QTest::addColumn<QString>("debit");
    QTest::addColumn<QString>("kdebit");
    QTest::newRow("Tillgång") << QStringLiteral("Tillgång") << QStringLiteral("D");
    QTest::newRow("lower case") << QStringLiteral("tillgång") << QStringLiteral("K");
    QTest::newRow("Skuld") << QStringLiteral("Skuld") << QStringLiteral("K");
    QTest::newRow("empty") << QString() << QStringLiteral("K");
}

void AccountsTest::save_storesAccountAndMarksDebitOnlyForExactTillgang() {
    QFETCH(QString, debit);
    QFETCH(QString, kdebit);
    TestProgram t;
    addAccount(t, QStringLiteral("Lön"), 0, QStringLiteral("D"));
    t.start();
    saveAccount(t, QStringLiteral("Buffert"), QStringLiteral("Sparkonto"), debit,
                typedAmount(QStringLiteral("1 234,56")), QStringLiteral("8327-9"));
    // Typing 1 234,56 gives 12'345'600 units. The row holds number, type, balance, and D only when
    // the box said exactly Tillgång.
    QCOMPARE(t.scalar(QStringLiteral("SELECT Knummer || '|' || Ktyp || '|' || Ksumma || '|' || Kdebit FROM Konto2 "
                                     "WHERE Knamn = 'Buffert'"))
                 .toString(),
             QStringLiteral("8327-9|Sparkonto|12345600|") + kdebit);
    // A saved account raises no message, and its name comes last in the main window's account box.
    QVERIFY(t.dialogs.messages.empty());
    QVERIFY(t.form1().isVisible());
    QCOMPARE(items(child<QComboBox>(t.form1(), "ComboBox13")).last(), QStringLiteral("Buffert"));
}

void AccountsTest::save_resetsInputsButKeepsDebitKredit() {
    TestProgram t;
    addAccount(t, QStringLiteral("Lön"), 0, QStringLiteral("D"));
    t.start();
    TForm6& form = t.flow().form6();
    // Before the first save, the Debit / Kredit box shows Tillgång and the money box shows the
    // zero amount.
    QCOMPARE(child<QComboBox>(form, "ComboBox15")->currentText(), QStringLiteral("Tillgång"));
    QCOMPARE(child<MoneyEdit>(form, "DBAdvMoneyEdit1")->text(), store::fixed2(0));
    saveAccount(t, QStringLiteral("Lån"), QStringLiteral("Lån"), QStringLiteral("Skuld"), QStringLiteral("500"),
                QStringLiteral("12"));
    QCOMPARE(child<QLineEdit>(form, "Edit2")->text(), QString());
    QCOMPARE(child<QLineEdit>(form, "Edit1")->text(), QString());
    QCOMPARE(child<QComboBox>(form, "ComboBox3")->currentText(), QString());
    QCOMPARE(child<MoneyEdit>(form, "DBAdvMoneyEdit1")->text(), store::fixed2(0));
    // Only Debit / Kredit keeps its value across a save. The second save passes nothing for it, so
    // Skuld from the first save applies and the account is stored with K.
    QCOMPARE(child<QComboBox>(form, "ComboBox15")->currentText(), QStringLiteral("Skuld"));
    saveAccount(t, QStringLiteral("Billån"), QStringLiteral("Lån"), std::nullopt, QStringLiteral("100"));
    QCOMPARE(t.scalar(QStringLiteral("SELECT Kdebit FROM Konto2 WHERE Knamn = 'Billån'")).toString(),
             QStringLiteral("K"));
}

// "tillgång" typed and the box left is not taken for the item "Tillgång": the account is a liability.
void AccountsTest::save_typedLowerCaseTillgang_staysTypedAndMarksLiability() {
    TestProgram t;
    addAccount(t, QStringLiteral("Lön"), 0, QStringLiteral("D"));
    t.start();
    TForm6* form = &t.flow().form6();
    QStringList typed;
    whenModalShows([&](QWidget*) {
        child<QLineEdit>(*form, "Edit2")->setText(QStringLiteral("Kort"));
        // The text is typed with focus on the box, and focus then moves away, so the box acts on
        // being left; the texts read afterwards show what it kept.
        child<QComboBox>(*form, "ComboBox3")->setFocus();
        typeText(child<QComboBox>(*form, "ComboBox3"), QStringLiteral("lån"));
        child<QComboBox>(*form, "ComboBox15")->setFocus();
        // ComboBox15 starts at Tillgång, so it is emptied before typing.
        child<QComboBox>(*form, "ComboBox15")->setEditText(QString());
        typeText(child<QComboBox>(*form, "ComboBox15"), QStringLiteral("tillgång"));
        child<MoneyEdit>(*form, "DBAdvMoneyEdit1")->setFocus();
        typed = QStringList{child<QComboBox>(*form, "ComboBox3")->currentText(),
                            child<QComboBox>(*form, "ComboBox15")->currentText()};
        child<QPushButton>(*form, "AdvGlowButton5")->click();
        if (form->isVisible())
            child<QPushButton>(*form, "AdvGlowButton1")->click();
    });
    t.form1().AdvGlowButton1Click();
    // Both texts stay in lower case as typed, and the type is stored as typed too.
    QCOMPARE(typed, (QStringList{QStringLiteral("lån"), QStringLiteral("tillgång")}));
    QCOMPARE(t.scalar(QStringLiteral("SELECT Ktyp || '|' || Kdebit FROM Konto2 WHERE Knamn = 'Kort'")).toString(),
             QStringLiteral("lån|K"));
}

void AccountsTest::save_emptiedMoneyBoxStoresEmptyBalanceCountedAsZero() {
    TestProgram t;
    addAccount(t, QStringLiteral("Lön"), 50'000, QStringLiteral("D"));
    t.start();
    // An empty money box stores NULL in Ksumma.
    saveAccount(t, QStringLiteral("Plånbok"), QStringLiteral("Plånbok"), QStringLiteral("Tillgång"), QString());
    QVERIFY(t.scalar(QStringLiteral("SELECT Ksumma IS NULL FROM Konto2 WHERE Knamn = 'Plånbok'")).toBool());
    // The NULL counts as zero in the sum, so only Lön's 50'000 units count, shown raw as 5.
    QCOMPARE(child<StringGrid>(t.form1(), "DebitGrid")->cell(2, 1), QStringLiteral("5"));
}

void AccountsTest::save_refusesMissingInputsInOrder_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("money");
    QTest::addColumn<QString>("warning");
    // The rows go from no input at all to only the amount being wrong. Each warning is therefore
    // the first check that fails: name before type before amount.
    QTest::newRow("nothing") << QString() << QString() << QStringLiteral("0,00")
                             << QStringLiteral("Inget kontonamn inskriven ?");
    QTest::newRow("blank name") << QStringLiteral("  ") << QStringLiteral("Lån") << QStringLiteral("0,00")
                                << QStringLiteral("Inget kontonamn inskriven ?");
    QTest::newRow("no type") << QStringLiteral("Lån") << QString() << QStringLiteral("0,00")
                             << QStringLiteral("Inget kontotyp vald ?");
    // An amount above MoneyEdit::kMaximum is refused, and the warning names that maximum in the
    // locale's money format.
    QTest::newRow("too large") << QStringLiteral("Lån") << QStringLiteral("Lån") << QStringLiteral("10000000000,01")
                               << QStringLiteral("Summan är för stor. Den högsta summa som kan anges är ") +
                                      shownMoney(MoneyEdit::kMaximum) + u'.';
}

void AccountsTest::save_refusesMissingInputsInOrder() {
    QFETCH(QString, name);
    QFETCH(QString, type);
    QFETCH(QString, money);
    QFETCH(QString, warning);
    TestProgram t;
    addAccount(t, QStringLiteral("Lön"), 0, QStringLiteral("D"));
    t.start();
    TForm6& form = t.flow().form6();
    bool stayedOpen = false;
    whenModalShows([&](QWidget*) {
        child<QLineEdit>(form, "Edit2")->setText(name);
        child<QComboBox>(form, "ComboBox3")->setEditText(type);
        child<MoneyEdit>(form, "DBAdvMoneyEdit1")->setText(typedAmount(money));
        child<QPushButton>(form, "AdvGlowButton5")->click();
        // Whether the window stayed open is read first; closing it by hand then ends the modal
        // window so the test can go on.
        stayedOpen = form.isVisible();
        form.close();
    });
    t.form1().AdvGlowButton1Click();
    QVERIFY(stayedOpen);
    // Exactly one warning, the typed name still in its box and no new row: the refused save
    // changed nothing.
    QCOMPARE(t.dialogs.messages.size(), size_t(1));
    QCOMPARE(t.dialogs.messages[0].kind, QStringLiteral("warning"));
    QCOMPARE(plainSpaces(t.dialogs.last()), warning);
    QCOMPARE(child<QLineEdit>(form, "Edit2")->text(), name);
    QCOMPARE(t.scalar(QStringLiteral("SELECT COUNT(*) FROM Konto2")).toInt(), 1);
}

void AccountsTest::rightClick_asksAboutCurrentRowNotClickedOne_data() {
    QTest::addColumn<int>("clickedRow");
    QTest::addColumn<bool>("yes");
    QTest::newRow("header, yes") << 0 << true;
    QTest::newRow("other row, yes") << 3 << true;
    QTest::newRow("other row, cancel") << 3 << false;
}

void AccountsTest::rightClick_asksAboutCurrentRowNotClickedOne() {
    QFETCH(int, clickedRow);
    QFETCH(bool, yes);
    TestProgram t;
    addAccount(t, QStringLiteral("Lön"), 0, QStringLiteral("D"));
    addAccount(t, QStringLiteral("Spar"), 0, QStringLiteral("D"));
    addAccount(t, QStringLiteral("Lån"), 0, QStringLiteral("K"));
    // The income and expense rows on account key '1' stay whatever is answered, so their count is
    // still 2 afterwards.
    t.sql(QStringLiteral("INSERT INTO Inkomst (InKonto, InSumma) VALUES ('1', 10000)"));
    t.sql(QStringLiteral("INSERT INTO Utgift (UtKonto, UtSumma) VALUES ('1', 10000)"));
    t.start();
    // Makes Lön the current row. The question names Lön whichever row was clicked, the header row
    // 0 included.
    t.session().konto.first();
    t.dialogs.answers.push_back(yes);
    // The signal is emitted directly, so no mouse event moves the current row first.
    emit child<DataGrid>(t.form1(), "KontoGrid")->rightClickCell(clickedRow, 2);
    QCOMPARE(t.dialogs.texts(), QStringList{QStringLiteral("Radera följande : Lön? ")});
    QCOMPARE(t.dialogs.messages[0].kind, QStringLiteral("question"));
    const QStringList left = yes ? QStringList{QStringLiteral("Spar"), QStringLiteral("Lån")}
                                 : QStringList{QStringLiteral("Lön"), QStringLiteral("Spar"), QStringLiteral("Lån")};
    QCOMPARE(items(child<QComboBox>(t.form1(), "ComboBox13")), left);
    QCOMPARE(t.scalar(QStringLiteral("SELECT COUNT(*) FROM Konto2")).toInt(), int(left.size()));
    QCOMPARE(t.scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM Inkomst) + (SELECT COUNT(*) FROM Utgift)")).toInt(),
             2);
}

void AccountsTest::rightClick_onEmptyTable_asksNothing() {
    TestProgram t;
    t.start();
    // With no accounts there is no current row, so even a click on 0, 0 asks nothing.
    emit child<DataGrid>(t.form1(), "KontoGrid")->rightClickCell(0, 0);
    QVERIFY(t.dialogs.messages.empty());
}

// The empty area below the last account is no cell: a right click there asks nothing; one on a row asks.
void AccountsTest::rightClick_belowLastRow_asksNothing() {
    TestProgram t;
    addAccount(t, QStringLiteral("Lön"), 0, QStringLiteral("D"));
    addAccount(t, QStringLiteral("Spar"), 0, QStringLiteral("D"));
    t.start();
    DataGrid* grid = child<DataGrid>(t.form1(), "KontoGrid");
    // Row geometry is only known once the window is on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&t.form1()));
    const QRect lastRow = grid->visualRect(grid->model()->index(1, 1));
    // The point is 4 pixels above the viewport's bottom edge; the check below holds only when the
    // grid is taller than its two rows.
    const QPoint below(lastRow.center().x(), grid->viewport()->height() - 4);
    QVERIFY(below.y() > lastRow.bottom());
    // Both answers are No, so neither click can delete anything, and the count of 2 afterwards
    // confirms it.
    t.dialogs.answers = {false, false};
    QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, below);
    QVERIFY(t.dialogs.messages.empty());
    QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, lastRow.center());
    // A real click on the row asks about Spar, the row that was clicked.
    QCOMPARE(t.dialogs.texts(), QStringList{QStringLiteral("Radera följande : Spar? ")});
    QCOMPARE(t.scalar(QStringLiteral("SELECT COUNT(*) FROM Konto2")).toInt(), 2);
}

void AccountsTest::deleteLastAccount_showsZeroTotals() {
    TestProgram t;
    addAccount(t, QStringLiteral("Lön"), 20'000'000, QStringLiteral("D"));
    t.start();
    // No answer is queued, so the question gets Yes and Lön is deleted.
    emit child<DataGrid>(t.form1(), "KontoGrid")->rightClickCell(1, 1);
    // With no accounts left, all three totals are zero and both boxes of the main window are
    // empty.
    QCOMPARE(summary(t.form1()), summaryOf(0, 0));
    QCOMPARE(child<QComboBox>(t.form1(), "ComboBox13")->count(), 0);
    QCOMPARE(child<QComboBox>(t.form1(), "ComboBox2")->count(), 0);
}

void AccountsTest::summary_totalsThatDoNotFit_areEmptyAndSaidOnce_data() {
    QTest::addColumn<QList<qint64>>("assets");
    QTest::addColumn<QList<qint64>>("liabilities");
    QTest::addColumn<QStringList>("totals"); // as written into the summary; empty: does not fit
    QTest::addColumn<bool>("warned");
    // The balances are qint64, so these limits are those of the sums' own type.
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    constexpr qint64 min = std::numeric_limits<qint64>::min();
    const auto text = [](qint64 units) { return store::plainDecimal(units); };
    // Each balance is max / 2 + 1 = 2^62, and two of them make 2^63, one past the largest qint64.
    // The assets do not fit and neither does the result, while liabilities of 0 still show.
    QTest::newRow("assets beyond the largest amount") << QList<qint64>{max / 2 + 1, max / 2 + 1} << QList<qint64>{0}
                                                      << QStringList{QString(), text(0), QString()} << true;
    // min + (−1) goes below the smallest qint64.
    QTest::newRow("assets below the smallest amount")
        << QList<qint64>{min, -1} << QList<qint64>{} << QStringList{QString(), text(0), QString()} << true;
    // Each total fits alone, but max − (−1) = max + 1, so only the result is empty.
    QTest::newRow("result beyond the largest amount")
        << QList<qint64>{max} << QList<qint64>{-1} << QStringList{text(max), text(-1), QString()} << true;
    // max + 1 of liabilities does not fit, so liabilities and the result that needs them are empty
    // while the assets show.
    QTest::newRow("liabilities beyond, assets fit")
        << QList<qint64>{10000} << QList<qint64>{max, 1} << QStringList{text(10000), QString(), QString()} << true;
    // (max − 5) + 5 is exactly max, and max − max = 0: this is the edge that still fits, with no
    // warning.
    QTest::newRow("the largest totals that fit")
        << QList<qint64>{max - 5, 5} << QList<qint64>{max} << QStringList{text(max), text(max), text(0)} << false;
}

// Totals are added in 64 bits with a check: one that does not fit is left empty and a warning says so, once.
void AccountsTest::summary_totalsThatDoNotFit_areEmptyAndSaidOnce() {
    QFETCH(QList<qint64>, assets);
    QFETCH(QList<qint64>, liabilities);
    QFETCH(QStringList, totals);
    QFETCH(bool, warned);
    TestProgram t;
    // All asset accounts share one name and all liability accounts another. Only the Kdebit value
    // decides which total each balance goes to.
    for (const qint64 units : assets)
        addAccount(t, QStringLiteral("Tillgång"), units, QStringLiteral("D"));
    for (const qint64 units : liabilities)
        addAccount(t, QStringLiteral("Skuld"), units, QStringLiteral("K"));
    t.start();
    const StringGrid& grid = *child<StringGrid>(t.form1(), "DebitGrid");
    QCOMPARE((QStringList{grid.cell(2, 1), grid.cell(2, 2), grid.cell(2, 3)}), totals);
    // A second refill must not repeat the warning: the expected texts allow one message at most.
    t.form1().FyllKonto();
    const QStringList expected =
        warned ? QStringList{QStringLiteral("Tillgångar, skulder eller resultat blir för stora för att räknas ut och "
                                            "visas inte. Kontrollera saldona på kontona.")}
               : QStringList();
    QCOMPARE(t.dialogs.texts(), expected);
    if (warned)
        QCOMPARE(t.dialogs.messages[0].kind, QStringLiteral("warning"));
}

QTEST_MAIN(AccountsTest)
#include "tst_accounts.moc"
