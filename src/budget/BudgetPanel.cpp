/*
 * Builds the budget-and-report tab. On the left, a grid is bound to the session's chart of
 * accounts; only the budget cell of a category row can be edited there. On the right, a 4×13
 * string grid shows either the year report or one category's budget against actual. m_showsBudget,
 * m_reportYear and m_budgetNumber record which view the report grid holds. The PDF and CSV exports
 * read them to name and fill their files, and the month-detail double click reads them to refuse
 * the budget view. A typed budget is checked in the model's commit callback and stored by a queued
 * call, so the editor has closed before the stored value refreshes the grid.
 */
#include "budget/BudgetPanel.h"

#include "ledger/Chart.h"
#include "ledger/Export.h"
#include "ledger/Reports.h"
#include "ledger/Session.h"
#include "widgets/Controls.h"
#include "widgets/DataGrid.h"
#include "widgets/Guarded.h"
#include "widgets/LedgerLists.h"
#include "widgets/Look.h"
#include "widgets/PdfFile.h"
#include "widgets/Printing.h"
#include "widgets/Saving.h"
#include "widgets/StringGrid.h"

#include <QCursor>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QStyledItemDelegate>

namespace {

// Index of the "KPBudget" entry in the binding list of the constructor. The unnamed first entry is
// column 0, so grid columns follow that list's order.
constexpr int kBudgetColumn = 3;
// Typing into the cell or F2 opens the editor; clicks only choose the cell, as a double click is the
// budget-against-actual view.
constexpr QAbstractItemView::EditTriggers kBudgetEditTriggers =
    QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed;

// Only the budget of a category (not of a group row) can be typed into.
bool isEditableBudgetCell(store::Table& chart, int gridRow, int gridColumn) {
    // Grid row 0 is the header, so grid row r is record r-1. With 10 records, rows 1..10 pass and
    // row 11 is rejected.
    if (gridColumn != kBudgetColumn || gridRow < 1 || gridRow > chart.recordCount())
        return false;
    // The category number itself decides whether a record is a group row, so group rows are never
    // editable whatever their budget field holds.
    return !ledger::isGroupRow(chart.cellAt(gridRow - 1, chart.fieldIndex(u"KPnummer")).toString());
}

// The editing switch of the budget grid follows the cell the user is on, however it was reached.
void applyBudgetRule(DataGrid* grid, store::Table& chart, int gridRow, int gridColumn) {
    // A view has one set of edit triggers for all its cells, so the set is swapped as the current
    // cell moves. On any cell but a category's budget, NoEditTriggers keeps a key press from
    // opening an editor.
    grid->setEditTriggers(isEditableBudgetCell(chart, gridRow, gridColumn) ? kBudgetEditTriggers
                                                                           : QAbstractItemView::NoEditTriggers);
}

// The budget editor: empty (no budget) or a positive whole number.
class BudgetDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Used only for the budget column (see setupBudgetEditing), so every editor it makes is for a
    // budget.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* editor = new QLineEdit(parent);
        editor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The pattern accepts empty text or 1 to 9 digits without a leading zero. "0150" is
        // refused at its first key, and a tenth digit cannot be typed. The commit callback still
        // checks the upper bound against kLargestBudget. The validator is parented to the editor,
        // so it goes away with it.
        editor->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("([1-9][0-9]{0,8})?")), editor));
        return editor;
    }
};

} // namespace

// Builds both grids at fixed geometries and wires the menus and signals. Budget editing is set up
// last, because it uses the bound grid's model and selection model.
BudgetPanel::BudgetPanel(ledger::Session& session, Dialogs& dialogs, CategoryLists& categories,
                         printing::Printer& printer, QWidget* parent)
    : QWidget(parent), m_session(session), m_dialogs(dialogs), m_printer(printer), m_categories(categories) {
    setObjectName(QStringLiteral("AdvNavBarPanel4"));
    m_budgetGrid = new DataGrid(this);
    m_budgetGrid->setObjectName(QStringLiteral("DBAdvGrid2"));
    m_budgetGrid->setGeometry(0, 0, 377, 389);
    m_budgetGrid->setToolTip(QStringLiteral("Skriv in belopp per månad för vald  budget"));
    m_budgetGrid->bind(session.kontoplan, m_dialogs,
                       {{{}, {}, 32, Qt::AlignLeft},
                        {QStringLiteral("KPnamn"), QStringLiteral("Kontonamn"), 132, Qt::AlignLeft},
                        {QStringLiteral("KPnummer"), QStringLiteral("Kontonummer"), 80, Qt::AlignHCenter},
                        {QStringLiteral("KPBudget"), QStringLiteral("Budget"), 100, Qt::AlignRight}});

    auto* right = new QWidget(this);
    // Places the right-hand part at x = 785 - 377 = 408, so its right edge lies at 785 and it has
    // the budget grid's size.
    right->setGeometry(785 - 377, 0, 377, 389);
    // Four columns (label, income, expense, result) by 13 rows (header plus twelve months).
    // setCell takes the column first, then the row, as the header and month loops below show.
    m_report = new StringGrid(4, 13, right);
    m_report->setObjectName(QStringLiteral("Rapportgrid"));
    m_report->setGeometry(16, 24, 345, 290);
    const int widths[] = {72, 88, 88, 88};
    for (int i = 0; i < 4; ++i)
        m_report->setColumnWidth(i, widths[i]);
    const QStringList headers{QString(), QStringLiteral("Inkomster"), QStringLiteral("Utgifter"),
                              QStringLiteral("Resultat")};
    for (int i = 0; i < 4; ++i)
        m_report->setCell(i, 0, headers[i]);
    for (int i = 0; i < 12; ++i)
        m_report->setCell(0, i + 1, saving::monthName(i + 1));
    // Every cell text goes through the money formatter, so the fill methods write plain integers
    // with QString::number.
    m_report->setFormat([](int, int, const QString& text) { return store::formatCellMoney2(text); });
    m_report->setAlignment([](int column, int) { return column >= 1 ? Qt::AlignRight : Qt::AlignLeft; });
    m_report->setColour([](int, int row) { return look::rowColour(row); });

    m_incomeTotal = controls::boldLabel(right, QStringLiteral("BudgetIn"), QString(), QRect(16, 328, 220, 21));
    m_incomeTotal->setToolTip(QStringLiteral("per månad"));
    m_expenseTotal = controls::boldLabel(right, QStringLiteral("BudgetUt"), QString(), QRect(16, 352, 220, 21));
    m_expenseTotal->setToolTip(QStringLiteral("per månad"));
    m_year = controls::yearPicker(right, QStringLiteral("DateTimePicker1"), QRect(248, 328, 65, 21));
    QPushButton* report =
        controls::button(right, QStringLiteral("AdvGlowButton9"), QStringLiteral("Rapport"), QRect(248, 352, 65, 21));
    QPushButton* print = controls::button(right, QStringLiteral("AdvGlowButton11"), QString(), QRect(320, 328, 52, 49));
    // QIcon::fromTheme uses the standard save icon when the theme has no "document-print" icon.
    print->setIcon(
        QIcon::fromTheme(QStringLiteral("document-print"), style()->standardIcon(QStyle::SP_DialogSaveButton)));
    print->setIconSize(QSize(32, 32));
    // A right click on the print button opens the same print menu as a left click (see the
    // connection further down).
    print->setContextMenuPolicy(Qt::CustomContextMenu);
    m_printMenu = new QMenu(this);
    m_printMenu->setObjectName(QStringLiteral("PopupMenu1"));
    QAction* printReport = m_printMenu->addAction(QStringLiteral("Skriv Ut Resultatrapport"));
    printReport->setObjectName(QStringLiteral("SkrivUt1"));
    QAction* printAccounts = m_printMenu->addAction(QStringLiteral("Skriv Ut Kontolista"));
    printAccounts->setObjectName(QStringLiteral("SkrivUtKontolista1"));

    // The charts, in the free strip above the report grid: the row of "Rapport" is full.
    QPushButton* charts =
        controls::button(right, QStringLiteral("DiagramButton"), QStringLiteral("Diagram"), QRect(296, 1, 65, 21));
    charts->setToolTip(QStringLiteral("Året som diagram: inkomster och utgifter, per kategori, budget mot utfall"));
    m_report->setContextMenuPolicy(Qt::CustomContextMenu);
    m_reportMenu = new QMenu(this);
    m_reportMenu->setObjectName(QStringLiteral("ReportMenu"));
    QAction* chartsAction = m_reportMenu->addAction(QStringLiteral("Diagram…"));
    chartsAction->setObjectName(QStringLiteral("ReportChartsAction"));
    QAction* pdfAction = m_reportMenu->addAction(saving::commandText(saving::Kind::Pdf));
    pdfAction->setObjectName(QStringLiteral("ReportPdfAction"));
    QAction* csvAction = m_reportMenu->addAction(saving::commandText(saving::Kind::Csv));
    csvAction->setObjectName(QStringLiteral("ReportCsvAction"));

    connect(charts, &QPushButton::clicked, this, &BudgetPanel::chartsRequested);
    connect(chartsAction, &QAction::triggered, this, &BudgetPanel::chartsRequested);
    connectGuarded(pdfAction, &QAction::triggered, this, m_dialogs, [this] { saveReportPdf(); });
    connectGuarded(csvAction, &QAction::triggered, this, m_dialogs, [this] { exportReportCsv(); });
    // The context-menu position of a scroll area is in viewport coordinates, so it is mapped from
    // the viewport to place the menu at the click.
    connect(m_report, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_reportMenu->popup(m_report->viewport()->mapToGlobal(at)); });
    connectGuarded(report, &QPushButton::clicked, this, m_dialogs, [this] { Button1Click(); });
    connectGuarded(print, &QPushButton::clicked, this, m_dialogs, [this] { AdvGlowButton11Click(); });
    // The position given by the signal is ignored; AdvGlowButton11Click opens the menu at the
    // mouse cursor.
    connectGuarded(print, &QWidget::customContextMenuRequested, this, m_dialogs, [this] { AdvGlowButton11Click(); });
    connectGuarded(printReport, &QAction::triggered, this, m_dialogs, [this] { SkrivUt1Click(); });
    connect(printAccounts, &QAction::triggered, this, &BudgetPanel::printAccountListRequested);
    connectGuarded(m_budgetGrid, &DataGrid::clickCell, this, m_dialogs,
                   [this](int row, int column) { DBAdvGrid2ClickCell(row, column); });
    connectGuarded(m_budgetGrid, &DataGrid::dblClickCell, this, m_dialogs,
                   [this](int row, int column) { DBAdvGrid2DblClickCell(row, column); });
    connectGuarded(m_report, &StringGrid::dblClickCell, this, m_dialogs,
                   [this](int row, int column) { RapportgridDblClickCell(row, column); });
    // The total labels are created empty and get text only when the category lists are refilled.
    connect(&m_categories, &CategoryLists::refilled, this, &BudgetPanel::showBudgetTotals);
    setupBudgetEditing();
}

void BudgetPanel::setYear(const QDateTime& when) {
    m_year->setDateTime(when);
}

int BudgetPanel::year() const {
    return m_year->date().year();
}

QString BudgetPanel::currentCategory() const {
    store::Table& chart = m_session.kontoplan;
    // gridRowOf gives the grid row, header included, so the same r-1 record mapping applies here.
    const int row = m_budgetGrid->gridRowOf(m_budgetGrid->currentIndex());
    if (row < 1 || row > chart.recordCount())
        return {};
    return chart.cellAt(row - 1, chart.fieldIndex(u"KPnummer")).toString();
}

void BudgetPanel::saveReportPdf() {
    // Before any report has been filled, m_reportYear is 0, so the picker's year names the file of
    // the still-empty grid.
    const int shownYear = m_reportYear != 0 ? m_reportYear : year();
    const QString name = m_showsBudget
                             ? QStringLiteral("Budget mot utfall %1 %2.pdf").arg(m_budgetNumber).arg(shownYear)
                             : QStringLiteral("Rapport %1.pdf").arg(shownYear);
    // The PDF draws the grid's cells as they stand, whereas the CSV export below recomputes its
    // figures from the session's data.
    saving::saveAs(m_dialogs, saving::Kind::Pdf, name, [this](const QString& path) {
        printing::savePdf(path, printing::fromStringGrid(*m_report), printing::reportFurniture(), m_session.now());
    });
}

void BudgetPanel::exportReportCsv() {
    const int shownYear = m_reportYear != 0 ? m_reportYear : year();
    // The budget view is exported with the category and year it was filled with, not with what the
    // picker shows now.
    if (m_showsBudget) {
        saving::saveAs(m_dialogs, saving::Kind::Csv,
                       QStringLiteral("Budget mot utfall %1 %2.csv").arg(m_budgetNumber).arg(shownYear),
                       [this, shownYear](const QString& path) {
                           ledger::exportBudgetView(m_session, shownYear, m_budgetNumber, path);
                       });
        return;
    }
    saving::saveAs(m_dialogs, saving::Kind::Csv, QStringLiteral("Rapport %1.csv").arg(shownYear),
                   [this, shownYear](const QString& path) { ledger::exportYearReport(m_session, shownYear, path); });
}

void BudgetPanel::showBudgetTotals() {
    const ledger::CategoryLists& lists = m_categories.current();
    // Figures come from the current category lists as last refilled, not from the grid.
    m_incomeTotal->setText(QStringLiteral("Budget inkomster = %1 Kr").arg(lists.incomeBudget));
    m_expenseTotal->setText(QStringLiteral("Budget utgifter = %1 Kr").arg(lists.expenseBudget));
}

void BudgetPanel::Button1Click() {
    fyllRapport();
}

// Income, expense and result per month of the year in the year picker.
void BudgetPanel::fyllRapport() {
    // The report arrays are read at indices 1..12, one per month.
    const ledger::YearReport report = ledger::yearReport(m_session, m_year->date().year());
    const StringGrid::Batch batch(*m_report);
    // Restores the row labels that the budget view overwrites ("*number", "Utgift", "Budgeterat").
    // The "Resultat" header in column 3 is written by neither view, so it is left as it is.
    m_report->setCell(0, 0, QString());
    m_report->setCell(1, 0, QStringLiteral("Inkomster"));
    m_report->setCell(2, 0, QStringLiteral("Utgifter"));
    for (int month = 1; month <= 12; ++month) {
        const auto at = static_cast<size_t>(month);
        m_report->setCell(1, month, QString::number(report.income[at]));
        m_report->setCell(2, month, QString::number(report.expense[at]));
        m_report->setCell(3, month, QString::number(report.result(month)));
    }
    // Records the view and its year, which the exports and the double-click guard read.
    m_showsBudget = false;
    m_reportYear = m_year->date().year();
}

// The grid has already made the clicked row current. A click on the header keeps the current cell.
void BudgetPanel::DBAdvGrid2ClickCell(int row, int column) {
    // A header click gives row < 1, so the rule follows the cell that is still current. With the
    // cursor on row 5, column 3, a header click keeps that budget cell editable.
    if (row < 1) {
        const QModelIndex current = m_budgetGrid->currentIndex();
        row = m_budgetGrid->gridRowOf(current);
        column = current.column();
    }
    applyBudgetRule(m_budgetGrid, m_session.kontoplan, row, column);
}

// Budget against actual for the category on the clicked row of the budget grid: its expenses per month of the
// report year beside its monthly budget. The header row is no category and is ignored.
void BudgetPanel::DBAdvGrid2DblClickCell(int row, int) {
    // Rows outside 1..recordCount (the header, or a row past the data) are ignored.
    if (row < 1 || row > m_session.kontoplan.recordCount())
        return;
    // budgetAgainstActual takes the record index, one below the grid row.
    const ledger::BudgetAgainstActual view = ledger::budgetAgainstActual(m_session, m_year->date().year(), row - 1);
    const StringGrid::Batch batch(*m_report);
    // The corner cell names the category, with a "*" before its number.
    m_report->setCell(0, 0, QStringLiteral("*") + view.number);
    m_report->setCell(1, 0, QStringLiteral("Utgift"));
    m_report->setCell(2, 0, QStringLiteral("Budgeterat"));
    for (int month = 1; month <= 12; ++month) {
        // The budget is the same text in every month. Row 3 holds the per-month over-budget figure
        // where the year report holds the result.
        m_report->setCell(2, month, view.budgetText);
        m_report->setCell(1, month, QString::number(view.actual[static_cast<size_t>(month)]));
        m_report->setCell(3, month, QString::number(view.overBudget(month)));
    }
    m_showsBudget = true;
    m_reportYear = m_year->date().year();
    // Kept for the export file names and for exportBudgetView.
    m_budgetNumber = view.number;
}

// Opens the month detail from an income (column 1) or expense (column 2) cell of a month row, whatever the grid
// shows, before any report too, except the budget view: there those columns hold other figures.
void BudgetPanel::RapportgridDblClickCell(int row, int column) {
    // Only month rows 1..12 and columns 1 (income) and 2 (expense) pass, and only outside the
    // budget view. The emitted date is the picker's date-time, not m_reportYear.
    if (m_showsBudget || row < 1 || row > 12 || column < 1 || column > 2)
        return;
    emit detailRequested(ReportCell{row, column}, m_year->dateTime());
}

void BudgetPanel::AdvGlowButton11Click() {
    // Both left and right clicks come here, so the menu opens at the mouse cursor.
    m_printMenu->popup(QCursor::pos());
}

void BudgetPanel::SkrivUt1Click() {
    // Prints the grid as it stands, whichever view it holds.
    m_printer.print(QStringLiteral("Rapport"), printing::fromStringGrid(*m_report), printing::reportFurniture(),
                    m_session.now());
}

void BudgetPanel::setupBudgetEditing() {
    store::Table& chart = m_session.kontoplan;
    // Other columns keep the grid's default delegate. The grid owns the delegate.
    m_budgetGrid->setItemDelegateForColumn(kBudgetColumn, new BudgetDelegate(m_budgetGrid));
    // The first callback gates which cells the model lets be edited. The second receives the
    // committed text for a budget cell.
    m_budgetGrid->tableModel()->setEditing(
        [&chart](int row, int column) { return isEditableBudgetCell(chart, row, column); },
        [this, &chart](int row, int, const QString& text) {
            guarded(m_dialogs, [&] {
                // Empty or blank text becomes no budget (nullopt). Otherwise the value must parse
                // and lie in 1..kLargestBudget: "1500" passes, while a value above kLargestBudget
                // warns.
                const QString typed = text.trimmed();
                std::optional<qint64> budget;
                bool ok = true;
                if (!typed.isEmpty()) {
                    budget = typed.toLongLong(&ok);
                    ok = ok && *budget >= 1 && *budget <= ledger::kLargestBudget;
                }
                if (!ok) {
                    m_dialogs.warning(QStringLiteral("Budgeten ska vara ett positivt heltal, till exempel 1500."));
                    // Returning leaves the stored budget as it was; the grid shows the stored
                    // value again after the refresh.
                    return;
                }
                // The number is read now, while row still points at the edited record, and is
                // copied into the queued call.
                const QString number = chart.cellAt(row - 1, chart.fieldIndex(u"KPnummer")).toString();
                // Stored once the editor has closed: the post refreshes the grid, which would take the editor
                // away from under the view. The user may have moved on (Tab); the grid stays where the user is.
                QMetaObject::invokeMethod(
                    this,
                    [this, number, budget] {
                        // setBudget's result is discarded; a failure is left to guarded.
                        guarded(m_dialogs, [&] { (void)ledger::setBudget(m_session, number, budget); });
                    },
                    Qt::QueuedConnection);
            });
        });
    // Keyboard moves and the first focus reach cells without a click.
    connectGuarded(m_budgetGrid->selectionModel(), &QItemSelectionModel::currentChanged, this, m_dialogs,
                   [this, &chart](const QModelIndex& current, const QModelIndex&) {
                       applyBudgetRule(m_budgetGrid, chart, m_budgetGrid->gridRowOf(current), current.column());
                       emit categoryChosen(currentCategory());
                   });
    // Row 0 is never editable, so the grid starts with NoEditTriggers until a category's budget
    // cell becomes current.
    applyBudgetRule(m_budgetGrid, chart, 0, 0);
}
