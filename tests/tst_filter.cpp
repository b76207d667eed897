// The filter bar over the entry grids: opened by Ctrl+F and the tab's menu, typed filters in the user's locale,
// the count and sum, delete on a filtered grid, closing back to every row, and writes while it is open.
#include "TestProgram.h"
#include "app/TForm1.h"
#include "ledger/Session.h"
#include "ledger/import/Import.h"
#include "store/Amount.h"
#include "store/Table.h"
#include "transactions/EntryPanel.h"
#include "transactions/FilterBar.h"
#include "widgets/DataGrid.h"
#include "widgets/NavBar.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

namespace {

using Ids = QList<qint64>;

// Accounts "Lön" (1, holding 1 000,00) and "Kort" (2, holding 500,00); six expenses; the Utgift tab shown.
void start(TestProgram& t) {
    t.sql(QStringLiteral("INSERT INTO Konto2 (Konto, Knamn, Ktyp, Ksumma, Kdebit) VALUES (1, 'Lön', 'Lönekonto', "
                         "10000000, 'D'), (2, 'Kort', 'Lönekonto', 5000000, 'D')"));
    t.sql(QStringLiteral("INSERT INTO Utgift (Id, UtDatum, UtKonto, UtYear, UtMonth, UtSumma, UtPKonto) VALUES "
                         "(1, '2026-01-10', '1', 2026, 1, 1000000, '4100'),"
                         "(2, '2026-02-03', '2', 2026, 2, 12345000, '5300'),"
                         "(3, '2026-02-26', '1', 2026, 3, 12000000, '3100'),"
                         "(4, '2026-03-07', '2', 2026, 3, 752500, '4100'),"
                         "(5, '2025-12-28', '1', 2026, 1, 999900, '4200'),"
                         "(6, '2026-03-09', '2', 2026, 3, 250000, '4100')"));
    t.start();
    t.form1().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&t.form1()));
    child<NavBar>(t.form1(), "AdvNavBar1")->setActiveTabIndex(2);
}

DataGrid* grid(TestProgram& t) {
    return child<DataGrid>(t.form1(), "Utgrid");
}

Ids shownIds(TestProgram& t) {
    TableModel* model = grid(t)->tableModel();
    Ids ids;
    for (int row = 0; row < model->rowCount(); ++row)
        ids << model->cellText(model->positionOf(row), 1).toLongLong();
    return ids;
}

qint64 currentId(TestProgram& t) {
    return t.session().utgift.currentRowId();
}

// Ctrl+F on the grid, as the user opens the bar.
FilterBar* openBar(TestProgram& t) {
    grid(t)->setFocus();
    QTest::keyClick(grid(t), Qt::Key_F, Qt::ControlModifier);
    return child<EntryPanel>(t.form1(), "AdvNavBarPanel3")->filterBar();
}

void type(FilterBar* bar, const char* box, const QString& text) {
    QLineEdit* edit = child<QLineEdit>(*bar, box);
    edit->setFocus();
    edit->clear();
    typeText(edit, text);
}

void choose(FilterBar* bar, const char* box, const QVariant& data) {
    QComboBox* combo = child<QComboBox>(*bar, box);
    const int index = combo->findData(data);
    QVERIFY2(index >= 0, qPrintable(data.toString()));
    combo->setCurrentIndex(index);
}

QString summary(FilterBar* bar) {
    return plainSpaces(child<QLabel>(*bar, "FilterSummary")->text());
}

void rightClick(TestProgram& t) {
    QTest::mouseClick(grid(t)->viewport(), Qt::RightButton, {}, QPoint(10, 10));
}

} // namespace

class FilterTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { useTestLocale(); }

    void searchOpensFromMenuAndCtrlF_onBothTabs_whileRightClickStillDeletes() {
        TestProgram t;
        start(t);
        TForm1& f = t.form1();
        for (const auto& [tab, panel, gridName, menuName] :
             {std::tuple{1, "AdvNavBarPanel2", "InGrid1", "IncomeMenu"},
              std::tuple{2, "AdvNavBarPanel3", "Utgrid", "ExpenseMenu"}}) {
            child<NavBar>(f, "AdvNavBar1")->setActiveTabIndex(tab);
            FilterBar* bar = child<EntryPanel>(f, panel)->filterBar();
            QMenu* menu = child<QMenu>(f, menuName);
            QAction* search = nullptr;
            for (QAction* action : menu->actions()) {
                if (action->text() == QStringLiteral("Sök…"))
                    search = action;
            }
            QVERIFY(search);
            search->trigger();
            QVERIFY(bar->isVisible());
            QVERIFY(child<QLineEdit>(*bar, "FilterText")->hasFocus());
            QTest::keyClick(child<QLineEdit>(*bar, "FilterText"), Qt::Key_Escape);
            QVERIFY(!bar->isVisible());
            DataGrid* entries = child<DataGrid>(f, gridName);
            entries->setFocus();
            QTest::keyClick(entries, Qt::Key_F, Qt::ControlModifier);
            QVERIFY(bar->isVisible());
            // The bar sits above the grid, not over its rows.
            QVERIFY(bar->geometry().bottom() < entries->geometry().top());
            child<QPushButton>(*bar, "FilterClose")->click();
            QVERIFY(!bar->isVisible());
        }
        // The plain right click still asks to delete the current row.
        t.dialogs.answers.push_back(false);
        rightClick(t);
        QCOMPARE(t.dialogs.last(), QStringLiteral("Radera följande utgift med Id: 6  ? "));
    }

    // Amounts and dates typed as the user's locale writes them, sv_SE and en_US (with a two-digit year).
    void typedFilters_showMatchingRowsWithCountAndSum_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<Ids>("ids");
        QTest::addColumn<qint64>("sum");
        for (const QString& locale : {QStringLiteral("sv_SE"), QStringLiteral("en_US")}) {
            const bool swedish = locale == QLatin1String("sv_SE");
            const auto row = [&](const char* name) -> QTestData& {
                return QTest::newRow(qPrintable(locale + u' ' + QLatin1String(name)));
            };
            row("text") << locale << QStringLiteral("FilterText") << QStringLiteral("LIVSMEDEL") << Ids{1, 4, 6}
                        << qint64(2002500);
            row("account name") << locale << QStringLiteral("FilterText") << QStringLiteral("kort") << Ids{2, 4, 6}
                                << qint64(13347500);
            row("amount from, grouped") << locale << QStringLiteral("FilterAmountFrom")
                                        << (swedish ? QStringLiteral("1 200,00") : QStringLiteral("1,200.00"))
                                        << Ids{2, 3} << qint64(24345000);
            row("amount to, decimals") << locale << QStringLiteral("FilterAmountTo")
                                       << (swedish ? QStringLiteral("99,99") : QStringLiteral("99.99")) << Ids{4, 5, 6}
                                       << qint64(2002400);
            row("date from") << locale << QStringLiteral("FilterDateFrom")
                             << (swedish ? QStringLiteral("2026-03-01") : QStringLiteral("3/1/2026")) << Ids{4, 6}
                             << qint64(1002500);
            row("date to, short year") << locale << QStringLiteral("FilterDateTo")
                                       << (swedish ? QStringLiteral("26-01-10") : QStringLiteral("1/10/26"))
                                       << Ids{1, 5} << qint64(1999900);
            row("unreadable amount filters nothing") << locale << QStringLiteral("FilterAmountFrom")
                                                     << QStringLiteral("abc") << Ids{1, 2, 3, 4, 5, 6} << qint64(-1);
            row("unreadable date filters nothing")
                << locale << QStringLiteral("FilterDateFrom") << QStringLiteral("2026-13-45") << Ids{1, 2, 3, 4, 5, 6}
                << qint64(-1);
        }
    }

    void typedFilters_showMatchingRowsWithCountAndSum() {
        QFETCH(QString, locale);
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(Ids, ids);
        QFETCH(qint64, sum);
        TestProgram t;
        QLocale::setDefault(QLocale(locale));
        start(t);
        FilterBar* bar = openBar(t);
        type(bar, qPrintable(box), text);
        QCOMPARE(shownIds(t), ids);
        if (sum >= 0) {
            QTRY_COMPARE(summary(bar), QStringLiteral("%1 rader, summa %2").arg(ids.size()).arg(shownMoney(sum)));
            QVERIFY(!child<QLineEdit>(*bar, qPrintable(box))->toolTip().contains(QStringLiteral("kan inte läsas")));
        } else {
            QVERIFY(child<QLineEdit>(*bar, qPrintable(box))->toolTip().contains(QStringLiteral("kan inte läsas")));
        }
        useTestLocale();
    }

    void choices_combineWithText() {
        TestProgram t;
        start(t);
        FilterBar* bar = openBar(t);
        choose(bar, "FilterMonth", 3);
        QCOMPARE(shownIds(t), (Ids{3, 4, 6}));
        // The rows and their count come at once, the sum when they are drawn.
        QCOMPARE(summary(bar), QStringLiteral("3 rader, summan räknas …"));
        choose(bar, "FilterAccount", QStringLiteral("2"));
        QCOMPARE(shownIds(t), (Ids{4, 6}));
        choose(bar, "FilterCategory", QStringLiteral("4100"));
        choose(bar, "FilterYear", 2026);
        type(bar, "FilterText", QStringLiteral("liv"));
        QCOMPARE(shownIds(t), (Ids{4, 6}));
        QTRY_COMPARE(summary(bar), QStringLiteral("2 rader, summa %1").arg(shownMoney(1002500)));
        // A further letter refines.
        typeText(child<QLineEdit>(*bar, "FilterText"), QStringLiteral("x"));
        QCOMPARE(shownIds(t), Ids{});
        QTRY_COMPARE(summary(bar), QStringLiteral("0 rader, summa %1").arg(shownMoney(0)));
    }

    // The row shown as current goes, with its question and its amount back on its account; the cursor moves
    // to the next row shown.
    void deleteOnFilteredGrid_deletesRowShownAsCurrent() {
        TestProgram t;
        start(t);
        FilterBar* bar = openBar(t);
        choose(bar, "FilterAccount", QStringLiteral("2"));
        QCOMPARE(shownIds(t), (Ids{2, 4, 6}));
        // The cursor stood on 6, which is shown; the user picks 4.
        QCOMPARE(currentId(t), 6);
        QTest::mouseClick(grid(t)->viewport(), Qt::LeftButton, {},
                          grid(t)->visualRect(grid(t)->tableModel()->index(1, 2)).center());
        QCOMPARE(currentId(t), 4);
        QCOMPARE(grid(t)->currentDataRow(), 1);
        t.dialogs.answers.push_back(true);
        rightClick(t);
        QCOMPARE(t.dialogs.last(), QStringLiteral("Radera följande utgift med Id: 4  ? "));
        QCOMPARE(t.scalar(QStringLiteral("SELECT COUNT(*) FROM Utgift WHERE Id = 4")).toInt(), 0);
        QCOMPARE(t.scalar(QStringLiteral("SELECT Ksumma FROM Konto2 WHERE Konto = 2")).toLongLong(), 5000000 + 752500);
        QCOMPARE(shownIds(t), (Ids{2, 6}));
        QCOMPARE(currentId(t), 6);
        QCOMPARE(grid(t)->currentDataRow(), 1);
        QTRY_COMPARE(summary(bar), QStringLiteral("2 rader, summa %1").arg(shownMoney(12595000)));

        // No row shown: the question names no Id and Yes deletes nothing.
        type(bar, "FilterText", QStringLiteral("finns inte"));
        QCOMPARE(grid(t)->currentDataRow(), -1);
        t.dialogs.answers.push_back(true);
        rightClick(t);
        QCOMPARE(t.dialogs.last(), QStringLiteral("Radera följande utgift med Id:   ? "));
        QCOMPARE(t.scalar(QStringLiteral("SELECT COUNT(*) FROM Utgift")).toInt(), 5);
    }

    // Esc or the close button: every row again, the cursor on the row it was on before the search, unless the
    // user picked another row while searching.
    void closingFilter_restoresEveryRowAndCursor_data() {
        QTest::addColumn<bool>("pickRow");
        QTest::addColumn<bool>("byEscape");
        QTest::addColumn<qint64>("cursor");
        QTest::newRow("moved by the filter, Esc") << false << true << qint64(3);
        QTest::newRow("moved by the filter, close button") << false << false << qint64(3);
        QTest::newRow("picked by the user") << true << true << qint64(1);
    }

    void closingFilter_restoresEveryRowAndCursor() {
        QFETCH(bool, pickRow);
        QFETCH(bool, byEscape);
        QFETCH(qint64, cursor);
        TestProgram t;
        start(t);
        t.session().utgift.moveToRowId(3);
        FilterBar* bar = openBar(t);
        choose(bar, "FilterCategory", QStringLiteral("4100"));
        QCOMPARE(shownIds(t), (Ids{1, 4, 6}));
        // The row the cursor was on is not shown: the cursor is on the last row shown.
        QCOMPARE(currentId(t), 6);
        if (pickRow)
            QTest::mouseClick(grid(t)->viewport(), Qt::LeftButton, {},
                              grid(t)->visualRect(grid(t)->tableModel()->index(0, 2)).center());
        if (byEscape)
            QTest::keyClick(child<QLineEdit>(*bar, "FilterText"), Qt::Key_Escape);
        else
            child<QPushButton>(*bar, "FilterClose")->click();
        QVERIFY(!bar->isVisible());
        QCOMPARE(shownIds(t), (Ids{1, 2, 3, 4, 5, 6}));
        QCOMPARE(currentId(t), cursor);
        QCOMPARE(grid(t)->currentDataRow(), cursor - 1);
        // Opened again, the bar is empty.
        openBar(t);
        QVERIFY(child<QLineEdit>(*bar, "FilterText")->text().isEmpty());
        QCOMPARE(child<QComboBox>(*bar, "FilterCategory")->currentIndex(), 0);
    }

    // An add, undo, redo and an import while the bar is open: the rows shown and the count follow.
    void writesWhileFiltered_refreshTheRowsShown() {
        TestProgram t;
        start(t);
        FilterBar* bar = openBar(t);
        choose(bar, "FilterAccount", QStringLiteral("1"));
        QCOMPARE(shownIds(t), (Ids{1, 3, 5}));
        // A cursor put on a row the filter hides (as the main window's showing puts it on the last row) comes back
        // to the last row shown.
        QCOMPARE(currentId(t), 5);
        t.session().utgift.last();
        QTRY_COMPARE(currentId(t), 5);
        QComboBox* account = child<QComboBox>(t.form1(), "ComboBox14");
        account->setCurrentIndex(account->findText(QStringLiteral("Lön")));
        emit account->activated(account->currentIndex());
        QComboBox* category = child<QComboBox>(t.form1(), "ComboBox8");
        category->setCurrentIndex(category->findText(QStringLiteral("Livsmedel")));
        emit category->activated(category->currentIndex());
        child<QLineEdit>(t.form1(), "UtAdvMoneyEdit1")->setText(typedAmount(QStringLiteral("10,00")));
        child<QPushButton>(t.form1(), "AdvGlowButton8")->click();
        QCOMPARE(shownIds(t), (Ids{1, 3, 5, 7}));
        QTRY_COMPARE(summary(bar), QStringLiteral("4 rader, summa %1").arg(shownMoney(14099900)));
        t.form1().undo();
        QCOMPARE(shownIds(t), (Ids{1, 3, 5}));
        QTRY_COMPARE(summary(bar), QStringLiteral("3 rader, summa %1").arg(shownMoney(13999900)));
        t.form1().redo();
        QCOMPARE(shownIds(t), (Ids{1, 3, 5, 7}));
        // The cursor comes back to a row shown.
        QTRY_VERIFY(grid(t)->currentDataRow() >= 0);
        // An import: its row, and its bank text, are found at once; undo takes it away again.
        const ledger::import::PlannedRow imported{{1, QDate(2026, 3, 8), QStringLiteral("ICA TESTBUTIKEN"), -450000},
                                                  ledger::EntryKind::Expense,
                                                  QStringLiteral("4100"),
                                                  false};
        QVERIFY(ledger::import::importRows(t.session(), QStringLiteral("1"), QStringLiteral("utdrag.csv"), {imported})
                    .ok());
        QCOMPARE(shownIds(t), (Ids{1, 3, 5, 7, 8}));
        type(bar, "FilterText", QStringLiteral("testbut"));
        QCOMPARE(shownIds(t), Ids{8});
        QTRY_COMPARE(summary(bar), QStringLiteral("1 rad, summa %1").arg(shownMoney(450000)));
        t.form1().undo();
        QCOMPARE(shownIds(t), Ids{});
    }
};

QTEST_MAIN(FilterTest)
#include "tst_filter.moc"
