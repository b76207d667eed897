// Undo and redo from the windows: the shortcuts, the note that says what was done, the list of changes.
#include "TestProgram.h"
#include "app/TForm1.h"
#include "history/UndoWindow.h"
#include "store/DateText.h"
#include "widgets/DataGrid.h"
#include "widgets/MoneyEdit.h"
#include "widgets/StringGrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

namespace {

// Picks by the text shown in the box, and a missing name fails the check. activated is emitted by
// hand because setCurrentIndex alone does not emit it.
void pick(QComboBox* box, const QString& name) {
    const int index = box->findText(name);
    QVERIFY2(index >= 0, qPrintable(name));
    box->setCurrentIndex(index);
    emit box->activated(index);
}

qint64 balance(TestProgram& t) {
    return t.scalar(QStringLiteral("SELECT Ksumma FROM Konto2 WHERE Konto = 1")).toLongLong();
}

// One account "Lön" holding 1 000,00, the program started and its main window active.
void start(TestProgram& t) {
    // 10000000 units is 1 000,00. The main window is made active and waited for because the tests
    // send key shortcuts to it.
    t.sql(QStringLiteral("INSERT INTO Konto2 (Konto, Knamn, Ktyp, Ksumma, Kdebit) VALUES (1, 'Lön', 'Lönekonto', "
                         "10000000, 'D')"));
    t.start();
    t.form1().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&t.form1()));
}

void addExpense(TestProgram& t, const QString& amount) {
    TForm1& f = t.form1();
    // Takes the expense from Lön under Livsmedel with the typed amount, then AdvGlowButton8Click
    // records it as one Utgift row.
    pick(child<QComboBox>(f, "ComboBox14"), QStringLiteral("Lön"));
    pick(child<QComboBox>(f, "ComboBox8"), QStringLiteral("Livsmedel"));
    child<MoneyEdit>(f, "UtAdvMoneyEdit1")->setText(typedAmount(amount));
    f.AdvGlowButton8Click();
}

QString note(TForm1& f) {
    // The note's text is read from the tooltip of StatusNote.
    return child<QLabel>(f, "StatusNote")->toolTip();
}

} // namespace

class UndoTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { useTestLocale(); }

    void shortcuts_takeBackAndMakeAgainAndSaySo() {
        TestProgram t;
        start(t);
        TForm1& f = t.form1();
        addExpense(t, QStringLiteral("899,00"));
        // 899,00 is 8'990'000 units taken from 10'000'000.
        QCOMPARE(balance(t), 1000 * 10000 - 8990000);
        const QString summaryAfter = child<StringGrid>(f, "DebitGrid")->cell(2, 1);

        // Ctrl+Z undoes the expense: the balance comes back, no Utgift row remains in the database
        // or in the session's table, and the summary returns to 1000.
        QTest::keyClick(&f, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(balance(t), 1000 * 10000);
        QCOMPARE(t.scalar(QStringLiteral("SELECT COUNT(*) FROM Utgift")).toLongLong(), 0);
        QCOMPARE(t.session().utgift.recordCount(), 0);
        QCOMPARE(child<StringGrid>(f, "DebitGrid")->cell(2, 1), QStringLiteral("1000"));
        // The note names the amount as money2 formats it, the account, and the date shown in
        // UtDatePicker1.
        QCOMPARE(note(f), QStringLiteral("Ångrade: utgift %1, Lön, %2")
                              .arg(store::money2(8990000), child<QDateEdit>(f, "UtDatePicker1")->text()));

        QTest::keyClick(&f, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(balance(t), 1000 * 10000 - 8990000);
        QCOMPARE(child<StringGrid>(f, "DebitGrid")->cell(2, 1), summaryAfter);
        QVERIFY(note(f).startsWith(QStringLiteral("Gjorde om: utgift")));
        // After the single redo, Ctrl+Shift+Z, a second redo key, finds nothing left and says so
        // in the note rather than in a dialog.
        QTest::keyClick(&f, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(note(f), QStringLiteral("Det finns inget att göra om."));
        QVERIFY(t.dialogs.messages.empty());
    }

    // In a text box Ctrl+Z takes back typing, not a change of the books.
    void ctrlZInTextBox_isTheBoxOwn() {
        TestProgram t;
        start(t);
        TForm1& f = t.form1();
        addExpense(t, QStringLiteral("10,00"));
        auto* box = child<MoneyEdit>(f, "UtAdvMoneyEdit1");
        box->setFocus();
        // Typing one digit gives the box something of its own to take back.
        QTest::keyClicks(box, QStringLiteral("5"));
        QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
        // The expense is still there, so the shortcut did not reach the books.
        QCOMPARE(t.scalar(QStringLiteral("SELECT COUNT(*) FROM Utgift")).toLongLong(), 1);
    }

    void changedByAnotherProgram_isRefusedWithAWarning() {
        TestProgram t;
        start(t);
        addExpense(t, QStringLiteral("10,00"));
        // Changes the balance from outside the program, so the stored balance is no longer the one
        // the expense left.
        t.sql(QStringLiteral("UPDATE Konto2 SET Ksumma = 5 WHERE Konto = 1"));
        t.form1().undo();
        QCOMPARE(t.dialogs.messages.size(), 1u);
        QCOMPARE(t.dialogs.messages[0].kind, QStringLiteral("warning"));
        QVERIFY(t.dialogs.last().contains(QStringLiteral("utanför Slantvis")));
        // The undo is refused and the outside value 5 stays.
        QCOMPARE(balance(t), 5);
    }

    void changeList_showsNewestFirstAndStepsBack() {
        TestProgram t;
        start(t);
        addExpense(t, QStringLiteral("1,00"));
        addExpense(t, QStringLiteral("2,00"));
        int rows = 0;
        QString firstRow;
        QString stateAfterUndo;
        // Runs inside the modal change list that UndoListButton opens. It reads the rows, undoes
        // one change and closes the window.
        whenModalShows([&](QWidget* modal) {
            auto* list = child<QTableWidget>(*modal, "ChangeList");
            rows = list->rowCount();
            firstRow = list->item(0, 1)->text();
            child<QPushButton>(*modal, "UndoButton")->click();
            // Read after the undo: row 0 now shows as undone.
            stateAfterUndo = list->item(0, 2)->text();
            child<QPushButton>(*modal, "CloseButton")->click();
        });
        child<QPushButton>(t.form1(), "UndoListButton")->click();
        QCOMPARE(t.modalsSeen, QStringList());
        QCOMPARE(rows, 2);
        // Newest first, so row 0 is the 2,00 expense, which is 20'000 units.
        QVERIFY(firstRow.startsWith(QStringLiteral("utgift %1").arg(store::money2(20000))));
        QCOMPARE(stateAfterUndo, QStringLiteral("ångrad"));
        // Only the 2,00 expense was undone, so the 1,00 expense (10'000 units) stays taken.
        QCOMPARE(balance(t), 1000 * 10000 - 10000);
        QVERIFY(t.form1().isVisible());
    }
};

QTEST_MAIN(UndoTest)
#include "tst_undo.moc"
