// The import window: reached from the entry tabs, a preview of every row before anything is written, the mapping of
// an unknown CSV file, one change that undo takes back, and the bank's text on the entry grids.
#include "TestProgram.h"
#include "app/TForm1.h"
#include "ledger/Session.h"
#include "store/Amount.h"
#include "store/DateText.h"
#include "transactions/ImportPreview.h"
#include "transactions/ImportWindow.h"
#include "widgets/DataGrid.h"
#include "widgets/NavBar.h"

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QtTest>

namespace {

// Joins the fixture folder, fixed when the tests are built, with the import subfolder and `name`
// read as Latin-1, so every file these tests read comes from the checked-in import fixtures.
QString fixture(const char* name) {
    return QStringLiteral(SLANTVIS_FIXTURES_DIR "/import/") + QString::fromLatin1(name);
}

// Picks the item whose data equals `data`, not its text, so the tests name categories by number
// and columns by index. A missing item fails the check with the data as message and returns from
// this helper before anything is chosen.
void pickData(QComboBox* box, const QVariant& data) {
    const int index = box->findData(data);
    QVERIFY2(index >= 0, qPrintable(data.toString()));
    box->setCurrentIndex(index);
    // setCurrentIndex alone does not emit activated, which Qt sends only for a user's choice, so
    // the signal is raised by hand to reach whatever reacts to that choice.
    emit box->activated(index);
}

// Accounts "Lön" (1, holding 1 000,00) and "Spar" (2); the program started and its main window active.
// The previews are checked in Swedish texts: the program made in the Swedish locale whatever the test run's.
void start(TestProgram& t) {
    // Set before the accounts and the start, so the program is built in the Swedish locale even
    // when the run's own locale differs.
    useSwedishLocale();
    // Amounts are stored in ten-thousandths: 10000000 is shown as 1 000,00, and "Spar" starts at
    // zero.
    t.sql(QStringLiteral("INSERT INTO Konto2 (Konto, Knamn, Ktyp, Ksumma, Kdebit) VALUES (1, 'Lön', 'Lönekonto', "
                         "10000000, 'D'), (2, 'Spar', 'Sparkonto', 0, 'D')"));
    t.start();
    t.form1().activateWindow();
    // Key clicks and shortcuts in the tests reach only an active window, so the test waits for it
    // instead of going on at once.
    QVERIFY(QTest::qWaitForWindowActive(&t.form1()));
}

// The import window with `file` read for the account "Lön" and the default categories set.
ImportWindow& readFor(TestProgram& t, const char* file, const QString& expense = QStringLiteral("4100"),
                      const QString& income = QStringLiteral("1900")) {
    // The flow hands out one import window per program: calling readFor again reads a new file
    // into the same window, as the bad-file test relies on.
    ImportWindow& w = t.flow().importWindow();
    QComboBox* account = child<QComboBox>(w, "ImportAccount");
    account->setCurrentIndex(account->findText(QStringLiteral("Lön")));
    emit account->activated(account->currentIndex());
    // The account is chosen before the file is read. The default categories are picked after it,
    // once the rows they apply to exist.
    w.readFile(fixture(file));
    // An empty code skips the pick, so a caller passing {} leaves rows without a category to test
    // the refusal and the by-hand choice.
    if (!expense.isEmpty())
        pickData(child<QComboBox>(w, "DefaultExpenseCategory"), expense);
    if (!income.isEmpty())
        pickData(child<QComboBox>(w, "DefaultIncomeCategory"), income);
    return w;
}

// Reads each column's display text in the model's column order, so an enum value such as
// ImportPreviewModel::Category indexes the cell directly.
QStringList previewRow(ImportWindow& w, int row) {
    QStringList cells;
    for (int column = 0; column < ImportPreviewModel::ColumnCount; ++column)
        cells << w.preview().index(row, column).data().toString();
    return cells;
}

// The single value of a query as an integer. It serves counts and also account sums such as
// Ksumma.
qint64 count(TestProgram& t, const char* sql) {
    return t.scalar(QString::fromLatin1(sql)).toLongLong();
}

} // namespace

class ImportTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { useSwedishLocale(); }

    // Runs on the income tab (1) and the expense tab (2) in turn, finding the command by its
    // Swedish menu text.
    void importWindow_opensFromBothEntryTabsByTheirMenuAndCtrlI_whileRightClickStillDeletes() {
        TestProgram t;
        start(t);
        TForm1& f = t.form1();
        for (const auto& [tab, gridName, menuName] :
             {std::tuple{1, "InGrid1", "IncomeMenu"}, std::tuple{2, "Utgrid", "ExpenseMenu"}}) {
            child<NavBar>(f, "AdvNavBar1")->setActiveTabIndex(tab);
            QMenu* menu = child<QMenu>(f, menuName);
            QAction* importAction = nullptr;
            for (QAction* action : menu->actions())
                if (action->text() == QStringLiteral("Importera kontoutdrag…"))
                    importAction = action;
            QVERIFY(importAction);
            QStringList opened;
            // Records each modal window's object name, then closes it so the test goes on.
            // `opened` is made anew on each pass, so it holds exactly the two openings of one tab.
            const auto closeImport = [&](QWidget* modal) {
                opened << modal->objectName();
                static_cast<QDialog*>(modal)->close();
            };
            // The keyboard's menu key on the grid shows the menu; its command opens the window.
            DataGrid* grid = child<DataGrid>(f, gridName);
            grid->setFocus();
            // A keyboard context-menu event, sent to the viewport as the menu key would send it,
            // shows the tab's menu without any mouse click.
            QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(5, 5),
                                  grid->viewport()->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(grid->viewport(), &key);
            QTRY_VERIFY(menu->isVisible());
            // The menu is hidden before its command is triggered, so the command runs with no menu
            // left open.
            menu->hide();
            // Set up before each opening, so the handler is waiting when the modal import window
            // shows.
            whenModalShows(closeImport);
            importAction->trigger();
            // Ctrl+I on the tab.
            f.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&f));
            grid->setFocus();
            whenModalShows(closeImport);
            QTest::keyClick(grid, Qt::Key_I, Qt::ControlModifier);
            // Both ways of opening gave the import window, and the main window stays shown after
            // it closes.
            QCOMPARE(opened, QStringList({QStringLiteral("ImportWindow"), QStringLiteral("ImportWindow")}));
            QVERIFY(f.isVisible());
        }
        // A right click asks to delete the current row, as before.
        t.sql(QStringLiteral("INSERT INTO Utgift (UtDatum, UtKonto, UtYear, UtMonth, UtSumma, UtPKonto) VALUES "
                             "('2026-03-01', '1', 2026, 3, 10000, '4100')"));
        // The inserted expense gets Id 1. Refresh loads it and last() makes it the current row.
        // Answering No keeps it, so the check is only the question's text.
        t.session().utgift.refresh();
        t.session().utgift.last();
        t.dialogs.answers.push_back(false);
        DataGrid* grid = child<DataGrid>(f, "Utgrid");
        QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, QPoint(10, 10));
        QCOMPARE(t.dialogs.last(), QStringLiteral("Radera följande utgift med Id: 1  ? "));
    }

    void preview_showsEveryRowBeforeAnythingIsWritten_thenImportsAsOneChangeThatUndoTakesBack() {
        TestProgram t;
        start(t);
        // Empty categories leave every preview row at "välj kategori", to show that importing is
        // refused before any default is chosen.
        ImportWindow& w = readFor(t, "nordea.csv", {}, {});
        QCOMPARE(child<QLabel>(w, "ImportFormat")->text(), QStringLiteral("nordea.csv: Nordea (CSV), 4 rader lästa"));
        QCOMPARE(w.preview().rowCount(), 4);
        QCOMPARE(previewRow(w, 0),
                 QStringList({QStringLiteral("2"), store::dateText(QDate(2026, 3, 2)),
                              QStringLiteral("Kortköp 260301 ICA NARA HEMMA"), store::fixed2(-2455000),
                              QStringLiteral("Utgift"), QStringLiteral("välj kategori"), QStringLiteral("ny")}));
        QCOMPARE(previewRow(w, 1)[4], QStringLiteral("Inkomst"));
        // Without categories nothing is imported.
        child<QPushButton>(w, "ImportButton")->click();
        QCOMPARE(t.dialogs.last(),
                 QStringLiteral("4 rader saknar kategori. Välj kategori för varje rad, eller en "
                                "kategori för resten, innan du importerar. Ingenting har importerats."));
        // The refused import wrote no row.
        QCOMPARE(count(t, "SELECT COUNT(*) FROM Utgift"), 0);
        // One row by hand, the rest by the defaults.
        QVERIFY(w.preview().setData(w.preview().index(0, ImportPreviewModel::Category), QStringLiteral("4200"),
                                    Qt::EditRole));
        pickData(child<QComboBox>(w, "DefaultExpenseCategory"), QStringLiteral("8900"));
        pickData(child<QComboBox>(w, "DefaultIncomeCategory"), QStringLiteral("1100"));
        QCOMPARE(previewRow(w, 0)[ImportPreviewModel::Category], QStringLiteral("Restaurang och café (4200)"));
        QCOMPARE(previewRow(w, 2)[ImportPreviewModel::Category], QStringLiteral("Övriga utgifter (8900)"));
        // The summary sums all four rows: 250000000 − 2455000 − 3000000 = 244545000, that is 24
        // 454,50 in the summary's money format.
        QCOMPARE(child<QLabel>(w, "ImportSummary")->text(),
                 QStringLiteral("4 rader att boka (3 utgifter, 1 inkomst, sammanlagt %1), 0 redan bokförda, 0 går "
                                "inte att läsa.")
                     .arg(store::money2(250000000 - 2455000 - 3000000)));
        QCOMPARE(count(t, "SELECT COUNT(*) FROM Utgift"), 0);
        child<QPushButton>(w, "ImportButton")->click();
        QCOMPARE(t.dialogs.last(), QStringLiteral("4 rader från nordea.csv bokfördes på Lön. Ctrl+Z i huvudfönstret "
                                                  "ångrar hela importen."));
        QCOMPARE(count(t, "SELECT COUNT(*) FROM Utgift WHERE UtPKonto = '4200'"), 1);
        QCOMPARE(count(t, "SELECT COUNT(*) FROM Utgift WHERE UtPKonto = '8900'"), 2);
        QCOMPARE(count(t, "SELECT COUNT(*) FROM Inkomst WHERE InTyp = '1100'"), 1);
        // The account holds its start plus that same total: 10000000 + 244545000 = 254545000.
        QCOMPARE(count(t, "SELECT Ksumma FROM Konto2 WHERE Konto = 1"), 10000000 + 250000000 - 2455000 - 3000000);
        // Now every row is booked; importing again books nothing.
        QCOMPARE(previewRow(w, 0)[ImportPreviewModel::State], QStringLiteral("redan bokförd"));
        // With every row already booked there is nothing left to import, and the button is
        // disabled.
        QVERIFY(!child<QPushButton>(w, "ImportButton")->isEnabled());
        // One undo in the main window takes the whole import back.
        t.form1().undo();
        QCOMPARE(count(t, "SELECT COUNT(*) FROM Utgift"), 0);
        QCOMPARE(count(t, "SELECT COUNT(*) FROM Inkomst"), 0);
        QCOMPARE(count(t, "SELECT COUNT(*) FROM ImportedText"), 0);
        QCOMPARE(count(t, "SELECT Ksumma FROM Konto2 WHERE Konto = 1"), 10000000);
        // Shown again, the window sees the rows as new once more.
        w.show();
        QCOMPARE(previewRow(w, 0)[ImportPreviewModel::State], QStringLiteral("ny"));
        w.close();
    }

    void badFile_isNamedInAMessage_andUnreadRowsAreListed() {
        TestProgram t;
        start(t);
        // A quote left open makes the whole file unreadable: a warning names the file and the
        // line, the preview stays empty and nothing can be imported.
        ImportWindow& w = readFor(t, "trasigt-citat.csv");
        QCOMPARE(t.dialogs.messages.back().kind, QStringLiteral("warning"));
        QVERIFY(t.dialogs.last().startsWith(QStringLiteral("Filen trasigt-citat.csv går inte att läsa: citattecknet "
                                                           "på rad 3")));
        QCOMPARE(w.preview().rowCount(), 0);
        QVERIFY(!child<QPushButton>(w, "ImportButton")->isEnabled());

        // The same window reads the next file. The six preview rows include the unreadable ones,
        // each listed with its file line and the reason.
        readFor(t, "felaktiga-rader.csv");
        QCOMPARE(w.preview().rowCount(), 6);
        QCOMPARE(previewRow(w, 1)[ImportPreviewModel::Line], QStringLiteral("3"));
        QCOMPARE(previewRow(w, 1)[ImportPreviewModel::Text],
                 QStringLiteral("datumet \"2026-02-30\" går inte att läsa"));
        QCOMPARE(previewRow(w, 1)[ImportPreviewModel::State], QStringLiteral("går inte att läsa"));
        QVERIFY(child<QLabel>(w, "ImportNote")->text().startsWith(QStringLiteral("4 rader i felaktiga-rader.csv")));
        // The defaults from readFor give the readable rows their categories, so only those rows
        // are booked.
        child<QPushButton>(w, "ImportButton")->click();
        // Only the two rows that were read are booked.
        QCOMPARE(count(t, "SELECT COUNT(*) FROM Utgift"), 2);
    }

    void unknownCsv_isMappedOnce_andReadByItselfTheNextTime() {
        TestProgram t;
        start(t);
        // An unrecognised layout shows the mapping panel, and no row is read until a layout is
        // applied.
        ImportWindow& w = readFor(t, "okand-bank.csv", {}, {});
        QVERIFY(child<QWidget>(w, "ImportLayoutPanel")->isVisibleTo(&w));
        QCOMPARE(w.preview().rowCount(), 0);
        // −1 means no single amount column. Money in and money out come from columns 3 and 2
        // instead.
        pickData(child<QComboBox>(w, "LayoutAmountColumn"), -1);
        pickData(child<QComboBox>(w, "LayoutInColumn"), 3);
        pickData(child<QComboBox>(w, "LayoutOutColumn"), 2);
        pickData(child<QComboBox>(w, "LayoutDecimal"), 1);
        // The date column and its form were found without being chosen.
        QCOMPARE(child<QComboBox>(w, "LayoutDateColumn")->currentText(), QStringLiteral("1: Date"));
        QCOMPARE(child<QComboBox>(w, "LayoutDateForm")->currentText(), QStringLiteral("DD/MM/ÅÅÅÅ"));
        child<QPushButton>(w, "ApplyLayoutButton")->click();
        QCOMPARE(w.preview().rowCount(), 2);
        QCOMPARE(previewRow(w, 0)[ImportPreviewModel::Amount], store::fixed2(-125000));
        QCOMPARE(previewRow(w, 1)[ImportPreviewModel::Amount], store::fixed2(25000));
        pickData(child<QComboBox>(w, "DefaultExpenseCategory"), QStringLiteral("4100"));
        pickData(child<QComboBox>(w, "DefaultIncomeCategory"), QStringLiteral("1900"));
        child<QPushButton>(w, "ImportButton")->click();
        // Of the two mapped rows, only the negative one is an expense.
        QCOMPARE(count(t, "SELECT COUNT(*) FROM Utgift"), 1);
        // The next file of that bank is read without asking, and its rows are known.
        w.readFile(fixture("okand-bank.csv"));
        QCOMPARE(child<QLabel>(w, "ImportFormat")->text(),
                 QStringLiteral("okand-bank.csv: CSV med dina kolumner, 2 rader lästa"));
        QCOMPARE(previewRow(w, 0)[ImportPreviewModel::State], QStringLiteral("redan bokförd"));
        // The category chosen became the rule for the text.
        t.sql(QStringLiteral("DELETE FROM Utgift"));
        t.session().utgift.refresh();
        w.readFile(fixture("okand-bank.csv"));
        QCOMPARE(previewRow(w, 0)[ImportPreviewModel::Category], QStringLiteral("Livsmedel (4100)"));
    }

    void entryGrids_showTheBankTextOfImportedRowsAsTooltip() {
        TestProgram t;
        start(t);
        // An expense entered by hand, not imported, comes before the imported one and has no bank
        // text, so its tooltip is empty.
        t.sql(QStringLiteral("INSERT INTO Utgift (UtDatum, UtKonto, UtYear, UtMonth, UtSumma, UtPKonto) VALUES "
                             "('2026-03-01', '1', 2026, 3, 10000, '4100')"));
        t.session().utgift.refresh();
        ImportWindow& w = readFor(t, "icabanken.csv");
        child<QPushButton>(w, "ImportButton")->click();
        TForm1& f = t.form1();
        for (const auto& [tab, name, row, tip] :
             {std::tuple{2, "Utgrid", 0, QString()},
              std::tuple{2, "Utgrid", 1, QStringLiteral("Bankens text: ICA NARA HEMMA")},
              std::tuple{1, "InGrid1", 0, QStringLiteral("Bankens text: Swish från Anna Exempel")}}) {
            child<NavBar>(f, "AdvNavBar1")->setActiveTabIndex(tab);
            DataGrid* grid = child<DataGrid>(f, name);
            // The tooltip is read from the grid's model, column 2, for the given row. Row 1 on the
            // expense tab is the imported expense, and row 0 on the income tab is the imported
            // income.
            QCOMPARE(grid->model()->index(row, 2).data(Qt::ToolTipRole).toString(), tip);
        }
    }
};

// Builds the test executable's main function around FilterTest's...
QTEST_MAIN(ImportTest)
#include "tst_import.moc"
