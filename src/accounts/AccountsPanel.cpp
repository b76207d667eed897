/*
 * Builds the Konto tab, which has three parts. A DataGrid is bound to the session's konto table,
 * and a summary StringGrid is rewritten from AccountLists each time the lists emit refilled. A
 * tool panel holds "Skapa Konto" and "Överför mellan konto", which only emit signals for the main
 * window to act on, and a "Mer" button. The "Mer" button and the grid's menu request open one
 * popup menu with PDF and CSV commands. A right click on a grid cell asks for confirmation and
 * then deletes the current account through ledger::deleteAccount. showSummary keeps
 * m_summaryOverflow between refills so that the overflow warning comes once per spell of overflow.
 */
#include "accounts/AccountsPanel.h"

#include "ledger/Accounts.h"
#include "ledger/Export.h"
#include "ledger/Session.h"
#include "store/Amount.h"
#include "widgets/Controls.h"
#include "widgets/DataGrid.h"
#include "widgets/Guarded.h"
#include "widgets/LedgerLists.h"
#include "widgets/PdfFile.h"
#include "widgets/Printing.h"
#include "widgets/Saving.h"
#include "widgets/StringGrid.h"

#include <QFrame>
#include <QMenu>
#include <QPushButton>

AccountsPanel::AccountsPanel(ledger::Session& session, Dialogs& dialogs, AccountLists& accounts,
                             printing::Printer& printer, QWidget* parent)
    : QWidget(parent), m_session(session), m_dialogs(dialogs), m_accounts(accounts), m_printer(printer) {
    setObjectName(QStringLiteral("AdvNavBarPanel1"));
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("KontoGrid"));
    m_grid->setGeometry(8, 16, 433, 268);
    const auto left = Qt::AlignLeft;
    // The first column has no field and no title and is 20 wide. Every other column maps a Konto2
    // field to a shorter title, so the key field Konto shows as "Id". Only the Summa column is
    // right-aligned.
    m_grid->bind(session.konto, m_dialogs,
                 {{{}, {}, 20, left},
                  {QStringLiteral("Konto"), QStringLiteral("Id"), 21, left},
                  {QStringLiteral("Knummer"), QStringLiteral("Nummer"), 91, left},
                  {QStringLiteral("Ktyp"), QStringLiteral("Typ"), 64, left},
                  {QStringLiteral("Knamn"), QStringLiteral("Namn"), 81, left},
                  {QStringLiteral("Ksumma"), QStringLiteral("Summa"), 124, Qt::AlignRight}});

    // The first argument of setCell is the column and the second is the row. Column 0 stays empty,
    // column 1 holds labels, column 2 holds totals, and row 0 is left as the header row.
    m_summary = new StringGrid(3, 4, this);
    m_summary->setObjectName(QStringLiteral("DebitGrid"));
    m_summary->setGeometry(8, 290, 433, 93);
    m_summary->setColumnWidth(0, 63);
    m_summary->setColumnWidth(1, 75);
    m_summary->setColumnWidth(2, 255);
    m_summary->setAlternatingRowColors(true);
    // Row 0 is shown exactly as set. Every other row goes through formatCellMoney2, which shows
    // the plain decimals that showSummary writes as money.
    m_summary->setFormat(
        [](int, int row, const QString& text) { return row == 0 ? text : store::formatCellMoney2(text); });
    m_summary->setAlignment([](int column, int) { return column == 2 ? Qt::AlignRight : Qt::AlignLeft; });

    auto* right = new QWidget(this);
    // 785 − 336 = 449, so the 336-pixel-wide panel ends at x 785, to the right of the 433-wide
    // grids.
    right->setGeometry(785 - 336, 0, 336, 389);
    QFrame* tools = controls::toolPanel(right, QStringLiteral("AdvToolPanel1"), QRect(8, 16, 313, 353));
    QPushButton* create = controls::button(tools, QStringLiteral("AdvGlowButton5"), QStringLiteral("Skapa Konto"),
                                           QRect(104, 120, 120, 41));
    QPushButton* transfer = controls::button(tools, QStringLiteral("AdvGlowButton7"),
                                             QStringLiteral("Överför mellan konto"), QRect(104, 192, 120, 41));

    // Commands beyond the design: from the "Mer" button and the keyboard's menu key on the grid (a plain right
    // click there asks to delete the account).
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("AccountsMenu"));
    QAction* pdf = m_menu->addAction(saving::commandText(saving::Kind::Pdf));
    pdf->setObjectName(QStringLiteral("AccountsPdfAction"));
    QAction* csv = m_menu->addAction(saving::commandText(saving::Kind::Csv));
    csv->setObjectName(QStringLiteral("AccountsCsvAction"));
    QPushButton* more = controls::button(tools, QStringLiteral("AccountsMenuButton"), QStringLiteral("Mer ▾"),
                                         QRect(104, 264, 120, 24));
    more->setToolTip(QStringLiteral("Fler kommandon för kontona"));
    // Maps the button's bottom-left corner to screen coordinates so the menu opens just under the
    // button.
    connect(more, &QPushButton::clicked, this,
            [this, more] { m_menu->popup(more->mapToGlobal(QPoint(0, more->height()))); });
    connect(m_grid, &DataGrid::menuRequested, this, [this](const QPoint& at) { m_menu->popup(at); });
    // The save commands and the right-click handler run through connectGuarded with m_dialogs, not
    // a plain connect.
    connectGuarded(pdf, &QAction::triggered, this, m_dialogs, [this] { saveAccountListPdf(); });
    connectGuarded(csv, &QAction::triggered, this, m_dialogs, [this] { exportAccountsCsv(); });

    connect(create, &QPushButton::clicked, this, &AccountsPanel::createAccountRequested);
    connect(transfer, &QPushButton::clicked, this, &AccountsPanel::transferRequested);
    connectGuarded(m_grid, &DataGrid::rightClickCell, this, m_dialogs,
                   [this](int row, int column) { KontoGridRightClickCell(row, column); });
    // The summary is written only on a refill. Nothing in the constructor fills it, so it stays
    // blank until AccountLists first emits refilled.
    connect(&m_accounts, &AccountLists::refilled, this, &AccountsPanel::showSummary);
}

// The totals of the last refill. With no account they are zero, not those of an account that is gone. A total
// that does not fit in an amount is left empty and said once, when it first stops fitting.
void AccountsPanel::showSummary() {
    const ledger::AccountList& list = m_accounts.current();
    const QString labels[] = {QStringLiteral("Tillgångar"), QStringLiteral("Skulder"), QStringLiteral("Resultat")};
    // The totals are in the same order as the labels. An empty optional means that total did not
    // fit in an amount.
    const std::optional<store::Amount> totals[] = {list.assets, list.liabilities, list.result};
    bool overflow = false;
    // Rows 1..3 carry the data because row 0 is the header. overflow turns true at the first empty
    // total and stays true. For example, with assets present and liabilities empty, row 2 gets an
    // empty cell and overflow is true.
    for (int row = 1; row <= 3; ++row) {
        const std::optional<store::Amount>& total = totals[row - 1];
        overflow = overflow || !total;
        m_summary->setCell(1, row, labels[row - 1]);
        m_summary->setCell(2, row, total ? store::plainDecimal(*total) : QString());
    }
    // The warning fires only when this refill overflows and the previous one did not. Refills with
    // overflow false, true, true, false, true warn at the second and fifth.
    if (overflow && !m_summaryOverflow)
        m_dialogs.warning(QStringLiteral("Tillgångar, skulder eller resultat blir för stora för att räknas ut och "
                                         "visas inte. Kontrollera saldona på kontona."));
    m_summaryOverflow = overflow;
}

// The empty area below the last row is no cell (row -1): it asks nothing.
void AccountsPanel::KontoGridRightClickCell(int row, int) {
    store::Table& konto = m_session.konto;
    // Also ignored when no account is current, or when the table is not in Browse state, so a row
    // being edited is never offered for deletion.
    if (row < 0 || !konto.hasCurrent() || konto.state() != store::Table::State::Browse)
        return;
    // The question names the current row's Knamn. Only a yes answer leads to the delete.
    if (m_dialogs.question(QStringLiteral("Radera följande : ") + konto.asText(u"Knamn") + QStringLiteral("? ")))
        Button2Click();
}

// Its income, expense and recurring rows keep its key. The account lists follow the change.
void AccountsPanel::Button2Click() {
    (void)ledger::deleteAccount(m_session, m_session.konto.currentRowId());
}

// Prints what the grid currently shows, with the account-list page furniture and the session's
// current time.
void AccountsPanel::printAccountList() {
    m_printer.print(QStringLiteral("Kontolista"), printing::fromDataGrid(*m_grid), printing::accountListFurniture(),
                    m_session.now());
}

void AccountsPanel::saveAccountListPdf() {
    // The suggested file name carries today's date in yyyy-MM-dd form, taken from the session
    // clock, not the system clock.
    const QString name = QStringLiteral("Kontolista %1.pdf").arg(m_session.now().date().toString(u"yyyy-MM-dd"));
    // The callback runs only with the path the user chose. It reads the grid at that moment, so
    // the PDF matches the on-screen list.
    saving::saveAs(m_dialogs, saving::Kind::Pdf, name, [this](const QString& path) {
        printing::savePdf(path, printing::fromDataGrid(*m_grid), printing::accountListFurniture(), m_session.now());
    });
}

void AccountsPanel::exportAccountsCsv() {
    const QString name = QStringLiteral("Konton %1.csv").arg(m_session.now().date().toString(u"yyyy-MM-dd"));
    // Unlike the PDF, the CSV comes from ledger::exportTable on the session, not from the grid.
    // Its result is discarded here.
    saving::saveAs(m_dialogs, saving::Kind::Csv, name, [this](const QString& path) {
        (void)ledger::exportTable(m_session, ledger::ExportTable::Accounts, path);
    });
}
