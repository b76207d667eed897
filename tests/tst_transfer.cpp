// Transfers between two accounts in the Transaktion window.
#include "TestProgram.h"
#include "accounts/TForm7.h"
#include "app/TForm1.h"
#include "store/Error.h"
#include "widgets/MoneyEdit.h"
#include "widgets/StringGrid.h"

#include <QComboBox>
#include <QPushButton>
#include <QtTest>

namespace {

// Inserts one account without giving its key, and the tests rely on the keys following insertion
// order: the first call gets key 1 and the second gets key 2, which balance(t, 1) and balance(t,
// 2) read back. Amounts are stored as ten-thousandths, so 1'000'000 is 100,00. kdebit is "D" for
// the asset rows and "K" for the liability rows of the tests below.
void addAccount(TestProgram& t, const QString& name, qint64 units, const QString& kdebit = QStringLiteral("D")) {
    t.sql(QStringLiteral("INSERT INTO Konto2 (Knamn, Ktyp, Ksumma, Kdebit) VALUES ('%1', 'Lönekonto', %2, '%3')")
              .arg(name)
              .arg(units)
              .arg(kdebit));
}

qint64 balance(TestProgram& t, int key) {
    return t.scalar(QStringLiteral("SELECT Ksumma FROM Konto2 WHERE Konto = %1").arg(key)).toLongLong();
}

// A negative index leaves the box untouched, so a test can leave an account unpicked. activated is
// emitted by hand because setCurrentIndex alone does not emit it, and this way whatever listens
// for a user's choice runs as well.
void pick(QComboBox* names, int index) {
    if (index < 0)
        return;
    names->setCurrentIndex(index);
    emit names->activated(index);
}

// Holds what the test sees right after the press and before the window is closed: whether the
// window is still open and the text left in the amount field.
struct Outcome {
    bool stayedOpen = false;
    QString amountAfter;
};

// Opens the transfer window from the main window, picks the accounts at the given positions (-1: none), types
// the amount and presses "Överför mellan konto"; `before` runs just before the press.
Outcome transfer(TestProgram& t, int from, int to, const QString& amount, const std::function<void()>& before = {}) {
    TForm7* form = &t.flow().form7();
    Outcome outcome;
    // The handler runs while the window is modal, inside the AdvGlowButton7Click call below, so it
    // has to be registered before that call.
    whenModalShows([&](QWidget*) {
        pick(child<QComboBox>(*form, "ComboBox6"), from);
        pick(child<QComboBox>(*form, "ComboBox12"), to);
        child<MoneyEdit>(*form, "DBAdvMoneyEdit1")->setText(typedAmount(amount));
        if (before)
            before();
        child<QPushButton>(*form, "AdvGlowButton7")->click();
        // Read before the closing click below. A window still open after the press means the
        // transfer was refused.
        outcome.stayedOpen = form->isVisible();
        outcome.amountAfter = child<MoneyEdit>(*form, "DBAdvMoneyEdit1")->text();
        // A refused transfer leaves the window open, and closing it here ends the modal run so
        // that AdvGlowButton7Click returns to the test.
        if (form->isVisible())
            child<QPushButton>(*form, "AdvGlowButton1")->click();
    });
    t.form1().AdvGlowButton7Click();
    return outcome;
}

} // namespace

class TransferTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { useTestLocale(); }
    void transfer_movesAmountOnlyWhenCovered_data();
    void transfer_movesAmountOnlyWhenCovered();
    void transfer_checksInputsInOrder_data();
    void transfer_checksInputsInOrder();
    void transfer_betweenSameNamedAccounts_isAllowed();
    void typedAccountNames_chooseNoAccount();
    void transfer_changesSummaryOnlyAcrossAssetAndLiability_data();
    void transfer_changesSummaryOnlyAcrossAssetAndLiability();
    void failureBetweenPosts_leavesBothBalances();
};

void TransferTest::transfer_movesAmountOnlyWhenCovered_data() {
    QTest::addColumn<qint64>("fromBalance");
    QTest::addColumn<QString>("kdebit");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<bool>("done");
    QTest::addColumn<qint64>("moved");
    // Each row gives the source balance and kind, the typed amount, whether the transfer goes
    // through and how many units move. 100,00 typed is 1'000'000 units, exactly the balance, so an
    // equal amount is covered. One cent more is not covered, and any amount from a negative
    // balance is refused.
    QTest::newRow("all of 100,00") << qint64(1'000'000) << "D"
                                   << "100,00" << true << qint64(1'000'000);
    QTest::newRow("100,01 of 100,00") << qint64(1'000'000) << "D"
                                      << "100,01" << false << qint64(0);
    QTest::newRow("negative balance") << qint64(-500'000) << "D"
                                      << "0,01" << false << qint64(0);
    // A liability account can give its whole balance too. "5 000,00" with a space is read as
    // 5000,00, which is 50'000'000 units.
    QTest::newRow("liability gives 5000,00") << qint64(50'000'000) << "K"
                                             << "5 000,00" << true << qint64(50'000'000);
    QTest::newRow("liability 5000,01") << qint64(50'000'000) << "K"
                                       << "5000,01" << false << qint64(0);
    // 0,07 becomes exactly 700 units, leaving 10'000 - 700 = 9'300, so cents convert without loss.
    QTest::newRow("two decimals exactly") << qint64(10'000) << "D"
                                          << "0,07" << true << qint64(700);
}

void TransferTest::transfer_movesAmountOnlyWhenCovered() {
    QFETCH(qint64, fromBalance);
    QFETCH(QString, kdebit);
    QFETCH(QString, amount);
    QFETCH(bool, done);
    QFETCH(qint64, moved);
    TestProgram t;
    addAccount(t, QStringLiteral("Från"), fromBalance, kdebit);
    addAccount(t, QStringLiteral("Till"), 30'000);
    t.start();
    const Outcome outcome = transfer(t, 0, 1, amount);
    // On a refusal moved is 0, so both balances must stay as they were.
    QCOMPARE(balance(t, 1), fromBalance - moved);
    QCOMPARE(balance(t, 2), 30'000 + moved);
    QCOMPARE(t.dialogs.texts(), QStringList{done ? QStringLiteral("Överföring utförd")
                                                 : QStringLiteral("Finns inte täckning på valt konto konto")});
    QCOMPARE(t.dialogs.messages[0].kind, done ? QStringLiteral("information") : QStringLiteral("warning"));
    QCOMPARE(outcome.stayedOpen, !done);
    // A completed transfer clears the amount field, and a refused one keeps what was typed.
    QCOMPARE(outcome.amountAfter, done ? QString() : typedAmount(amount));
    QVERIFY(t.form1().isVisible());
    QCOMPARE(child<QComboBox>(t.flow().form7(), "ComboBox4")->currentIndex(), -1);
}

void TransferTest::transfer_checksInputsInOrder_data() {
    QTest::addColumn<QString>("amount");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("typedFrom");
    QTest::addColumn<QString>("warning");
    // Each row breaks at least one rule and names the warning expected. Rows that break several
    // rules show which check runs first: amount 0 with no accounts gets the amount warning, and an
    // amount that is too large also wins over missing accounts.
    QTest::newRow("amount 0, no accounts") << "0,00" << -1 << -1 << QString() << "Ingen summa vald";
    QTest::newRow("empty amount") << "" << 0 << 1 << QString() << "Ingen summa vald";
    // The expected text ends with MoneyEdit::kMaximum as shownMoney formats it, followed by a full
    // stop.
    QTest::newRow("too large") << "10000000000,01" << -1 << -1 << QString()
                               << QStringLiteral("Summan är för stor. Den högsta summa som kan anges är ") +
                                      shownMoney(MoneyEdit::kMaximum) + u'.';
    QTest::newRow("no from-account") << "1,00" << -1 << 1 << QString() << "2 Olika konton måste väljas";
    QTest::newRow("no to-account") << "1,00" << 0 << -1 << QString() << "2 Olika konton måste väljas";
    // Account 0 is picked and "B" is then typed into the from-box by the before hook. The typed
    // text leaves no account chosen, even though it matches the other account's name.
    QTest::newRow("typed over picked name") << "1,00" << 0 << 1 << "B"
                                            << "2 Olika konton måste väljas";
    // Both boxes are set to index 1, which is the same account, B.
    QTest::newRow("same account") << "1,00" << 1 << 1 << QString() << "Överföring mellan samma konto";
}

void TransferTest::transfer_checksInputsInOrder() {
    QFETCH(QString, amount);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, typedFrom);
    QFETCH(QString, warning);
    TestProgram t;
    addAccount(t, QStringLiteral("A"), 1'000'000);
    addAccount(t, QStringLiteral("B"), 1'000'000);
    t.start();
    TForm7* form = &t.flow().form7();
    // The hook edits the from-box after the picks and just before the press, and only in rows that
    // give typedFrom.
    const Outcome outcome = transfer(t, from, to, amount, [&] {
        if (!typedFrom.isNull())
            child<QComboBox>(*form, "ComboBox6")->setEditText(typedFrom);
    });
    // Every row must end with exactly one warning, the window still open with the amount kept, and
    // both balances untouched at 1'000'000.
    QCOMPARE(t.dialogs.messages.size(), size_t(1));
    QCOMPARE(t.dialogs.messages[0].kind, QStringLiteral("warning"));
    QCOMPARE(plainSpaces(t.dialogs.last()), warning);
    QVERIFY(outcome.stayedOpen);
    QCOMPARE(outcome.amountAfter, typedAmount(amount));
    QCOMPARE(balance(t, 1), 1'000'000);
    QCOMPARE(balance(t, 2), 1'000'000);
}

void TransferTest::transfer_betweenSameNamedAccounts_isAllowed() {
    TestProgram t;
    addAccount(t, QStringLiteral("Kassa"), 1'000'000);
    // The two accounts share the name Kassa and are told apart only by their position in the
    // boxes.
    addAccount(t, QStringLiteral("Kassa"), 0);
    t.start();
    transfer(t, 0, 1, QStringLiteral("25,50"));
    QCOMPARE(t.dialogs.texts(), QStringList{QStringLiteral("Överföring utförd")});
    // 25,50 is 255'000 units, so 1'000'000 - 255'000 = 745'000 stays and the second account
    // receives 255'000.
    QCOMPARE(balance(t, 1), 745'000);
    QCOMPARE(balance(t, 2), 255'000);
}

// Names typed in full, each ended as a user ends typing (Enter, leaving the box), choose no account.
void TransferTest::typedAccountNames_chooseNoAccount() {
    TestProgram t;
    addAccount(t, QStringLiteral("Lön"), 1'000'000);
    addAccount(t, QStringLiteral("Spar"), 0);
    t.start();
    TForm7* form = &t.flow().form7();
    const Outcome outcome = transfer(t, -1, -1, QStringLiteral("10,00"), [&] {
        // Key events reach a widget only when its window is active, so the window is activated and
        // waited for before typing.
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form));
        child<QComboBox>(*form, "ComboBox6")->setFocus();
        typeText(child<QComboBox>(*form, "ComboBox6"), QStringLiteral("Lön"));
        // Return ends the first name. The second name is ended by moving focus on to the amount
        // field.
        QTest::keyClick(child<QComboBox>(*form, "ComboBox6"), Qt::Key_Return);
        child<QComboBox>(*form, "ComboBox12")->setFocus();
        typeText(child<QComboBox>(*form, "ComboBox12"), QStringLiteral("Spar"));
        child<MoneyEdit>(*form, "DBAdvMoneyEdit1")->setFocus();
    });
    // Only the accounts warning appears: 10,00 passes the amount check, and neither typed name
    // chose an account.
    QCOMPARE(t.dialogs.texts(), QStringList{QStringLiteral("2 Olika konton måste väljas")});
    QVERIFY(outcome.stayedOpen);
    QCOMPARE(balance(t, 1), 1'000'000);
    QCOMPARE(balance(t, 2), 0);
}

void TransferTest::transfer_changesSummaryOnlyAcrossAssetAndLiability_data() {
    QTest::addColumn<QString>("toKdebit");
    QTest::addColumn<QStringList>("totals");
    // totals holds cells (2,1), (2,2) and (2,3) of DebitGrid after 40 moves from Lön, which starts
    // at 100. Between two assets the totals stay 100, 0 and 100. Toward a liability they become
    // 60, 40 and 20, where 20 is 60 - 40.
    QTest::newRow("asset to asset") << "D"
                                    << QStringList{QStringLiteral("100"), QStringLiteral("0"), QStringLiteral("100")};
    QTest::newRow("asset to liability") << "K"
                                        << QStringList{QStringLiteral("60"), QStringLiteral("40"),
                                                       QStringLiteral("20")};
}

void TransferTest::transfer_changesSummaryOnlyAcrossAssetAndLiability() {
    QFETCH(QString, toKdebit);
    QFETCH(QStringList, totals);
    TestProgram t;
    addAccount(t, QStringLiteral("Lön"), 1'000'000);
    addAccount(t, QStringLiteral("Konto"), 0, toKdebit);
    t.start();
    // "40" typed without decimals is taken as 40,00, which is 400'000 units.
    transfer(t, 0, 1, QStringLiteral("40"));
    const StringGrid& grid = *child<StringGrid>(t.form1(), "DebitGrid");
    QCOMPARE((QStringList{grid.cell(2, 1), grid.cell(2, 2), grid.cell(2, 3)}), totals);
}

void TransferTest::failureBetweenPosts_leavesBothBalances() {
    TestProgram t;
    addAccount(t, QStringLiteral("Lön"), 1'000'000);
    addAccount(t, QStringLiteral("Spar"), 30'000);
    t.start();
    int kontoWrites = 0;
    // The hook is called for each table write. It throws on the second write to Konto2, so one
    // Konto2 write has already gone through when the failure comes.
    t.session().database.setWriteHook([&](const QString& table) {
        if (table == QLatin1String("Konto2") && ++kontoWrites == 2)
            throw store::Error(QStringLiteral("Disken är full."));
    });
    const Outcome outcome = transfer(t, 0, 1, QStringLiteral("10,00"));
    // Cleared before the checks so that their reads and later writes are not counted or failed.
    t.session().database.setWriteHook({});
    // Exactly two writes: nothing more is tried on Konto2 after the failure.
    QCOMPARE(kontoWrites, 2);
    QCOMPARE(t.dialogs.messages.size(), size_t(1));
    QCOMPARE(t.dialogs.messages[0].kind, QStringLiteral("error"));
    QVERIFY(outcome.stayedOpen);
    // Both stored balances are as before, so the write that went through did not stay.
    QCOMPARE(balance(t, 1), 1'000'000);
    QCOMPARE(balance(t, 2), 30'000);
    // The cached table and the summary must also show the old state. The first konto row holds
    // 1'000'000, and the grid shows 103, which is (1'000'000 + 30'000) / 10'000.
    store::Table& konto = t.session().konto;
    konto.first();
    QCOMPARE(konto.asAmount(u"Ksumma"), 1'000'000);
    QCOMPARE(child<StringGrid>(t.form1(), "DebitGrid")->cell(2, 1), QStringLiteral("103"));
}

QTEST_MAIN(TransferTest)
#include "tst_transfer.moc"
