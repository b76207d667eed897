/*
 * Builds the main window and routes its work: a navigation bar holds five panels (accounts,
 * income, expense, budget and reports, chart of accounts and settings), and the panels' signals go
 * through connectGuarded either to this window's handlers or straight to the Navigation that opens
 * the secondary windows. Most handlers keep their design names and only pass on to the panel that
 * owns the control. WindowFlow::runStartup calls showDatabaseFolder, setDatesToNow, FyllKonto,
 * FyllKontoplan, kollaPeriod, readBreakDay and startdatum in that order before the window is first
 * shown. Each showing then runs FormShow before anything is drawn.
 */
#include "app/TForm1.h"

#include "accounts/AccountsPanel.h"
#include "app/Navigation.h"
#include "budget/BudgetPanel.h"
#include "budget/ChartPanel.h"
#include "history/UndoCommands.h"
#include "ledger/Backups.h"
#include "ledger/Recurring.h"
#include "ledger/Session.h"
#include "transactions/EntryPanel.h"
#include "transactions/RecurringText.h"
#include "update/VersionPrompt.h"
#include "widgets/Dialogs.h"
#include "widgets/Guarded.h"
#include "widgets/LedgerLists.h"
#include "widgets/NavBar.h"

#include <QAction>
#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QVBoxLayout>

TForm1::TForm1(ledger::Session& session, Dialogs& dialogs, UrlOpener& urlOpener, VersionFetcher& versionFetcher,
               printing::Printer& printer, AccountLists& accounts, CategoryLists& categories, Navigation& navigation)
    : QWidget(nullptr), m_session(session), m_dialogs(dialogs), m_accounts(accounts), m_categories(categories),
      m_navigation(navigation) {
    setObjectName(QStringLiteral("TForm1"));
    setWindowTitle(QStringLiteral("Slantvis"));
    // CustomizeWindowHint with only the title and close hints leaves the frame without minimize
    // and maximize buttons, which suits the fixed size below.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setFixedSize(787, 609);
    // Centres the window on the available area, for example an area of 1920 by 1040 at the origin
    // has its centre at (959, 519), and this window's rect centre is (393, 304), so it moves to
    // (566, 215).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_bar = new NavBar(this);
    layout->addWidget(m_bar);
    m_accountsPanel = new AccountsPanel(session, dialogs, accounts, printer);
    m_income = new EntryPanel(ledger::EntryKind::Income, session, dialogs, accounts, categories);
    m_expense = new EntryPanel(ledger::EntryKind::Expense, session, dialogs, accounts, categories);
    m_budget = new BudgetPanel(session, dialogs, categories, printer);
    m_chart = new ChartPanel(session, dialogs);
    m_bar->addPanel(m_accountsPanel, QStringLiteral("Konto"));
    m_bar->addPanel(m_income, QStringLiteral("Inkomst"));
    m_bar->addPanel(m_expense, QStringLiteral("Utgift"));
    // A doubled ampersand is how Qt writes a literal & in a text where a single one marks a
    // shortcut letter.
    m_bar->addPanel(m_budget, QStringLiteral("Budget && Rapporter"));
    m_bar->addPanel(m_chart, QStringLiteral("Kontoplan && Inställningar"));
    // The accounts tab is the one shown at start.
    m_bar->setActiveTabIndex(0);
    // The lambda reads versionNumber at each call rather than now, so the prompt sees the value
    // runStartup sets after the windows are made.
    m_version = new VersionPrompt([this] { return m_session.versionNumber; }, versionFetcher, dialogs, urlOpener, this);
    m_undo = new UndoCommands(session, dialogs, *this);
    connect(m_undo, &UndoCommands::noted, m_bar, &NavBar::showNote);

    // Each of these handlers is run through connectGuarded with m_dialogs, in the same way that
    // FormShow is run through guarded.
    connectGuarded(m_accountsPanel, &AccountsPanel::createAccountRequested, this, m_dialogs,
                   [this] { AdvGlowButton1Click(); });
    connectGuarded(m_accountsPanel, &AccountsPanel::transferRequested, this, m_dialogs,
                   [this] { AdvGlowButton7Click(); });
    connectGuarded(m_expense, &EntryPanel::recurringRequested, this, m_dialogs, [this] { AdvGlowButton12Click(); });
    // The import is reached from both entry tabs: their menu of commands and Ctrl+I while the tab is shown.
    for (EntryPanel* panel : {m_income, m_expense}) {
        // Each entry panel gets its own action, parented to that panel, so the two entry tabs do
        // not share one action.
        auto* importAction = new QAction(QStringLiteral("Importera kontoutdrag…"), panel);
        importAction->setObjectName(panel == m_income ? QStringLiteral("IncomeImportAction")
                                                      : QStringLiteral("ExpenseImportAction"));
        importAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
        // Both actions carry Ctrl+I, so the shortcut is limited to the panel that has focus; in
        // window context the two would make the shortcut ambiguous.
        importAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        panel->commandMenu()->addAction(importAction);
        panel->addAction(importAction);
        connectGuarded(importAction, &QAction::triggered, this, m_dialogs, [this] { m_navigation.openImport(); });
    }
    connectGuarded(m_chart, &ChartPanel::addCategoryRequested, this, m_dialogs, [this] { Lggtillkonto1Click(); });
    connectGuarded(m_chart, &ChartPanel::versionCheckRequested, this, m_dialogs, [this] { AdvGlowButton14Click(); });
    connectGuarded(m_chart, &ChartPanel::undoListRequested, this, m_dialogs, [this] { m_navigation.openUndoList(); });
    connectGuarded(m_chart, &ChartPanel::backupRequested, this, m_dialogs, [this] { backUpNow(); });
    connectGuarded(m_chart, &ChartPanel::restoreRequested, this, m_dialogs, [this] { m_navigation.openRestore(); });
    connectGuarded(m_budget, &BudgetPanel::printAccountListRequested, this, m_dialogs,
                   [this] { SkrivUtKontolista1Click(); });
    connectGuarded(m_budget, &BudgetPanel::chartsRequested, this, m_dialogs,
                   [this] { m_navigation.openCharts(m_budget->year(), m_budget->currentCategory()); });
    connectGuarded(m_budget, &BudgetPanel::categoryChosen, this, m_dialogs,
                   [this](const QString& number) { m_navigation.chooseChartCategory(number); });
    connectGuarded(m_budget, &BudgetPanel::detailRequested, this, m_dialogs,
                   [this](const ReportCell& cell, const QDateTime& year) { m_navigation.openDetail(cell, year); });
}

TForm1::~TForm1() = default;

void TForm1::setVisible(bool visible) {
    // Only the change from hidden to visible runs FormShow; a hide, or a show of a window that is
    // already visible, goes straight to QWidget.
    if (visible && !isVisible()) {
        if (m_inFormShow)
            return; // the outer showing draws the window when its steps are done
        // FormShow may open a modal window whose closing shows this window again; the nested call
        // then returns at the check above, and only this outer call goes on to draw.
        m_inFormShow = true;
        guarded(m_dialogs, [this] { FormShow(); });
        m_inFormShow = false;
    }
    QWidget::setVisible(visible);
}

// Every showing: both entry grids stand on their last rows, and while there is no account the create-account
// window comes up before the main window is drawn.
void TForm1::FormShow() {
    // A closed session has no tables to move in or count, so a showing without one does nothing
    // more.
    if (!m_session.isOpen())
        return;
    m_session.inkomst.last();
    m_session.utgift.last();
    if (m_session.konto.isEmpty())
        m_navigation.openCreateAccount();
}

void TForm1::AdvGlowButton1Click() {
    m_navigation.openCreateAccount();
}

void TForm1::AdvGlowButton7Click() {
    m_navigation.openTransfer();
}

void TForm1::AdvGlowButton12Click() {
    m_navigation.openRecurring();
}

void TForm1::Lggtillkonto1Click() {
    m_navigation.openAddCategory();
}

void TForm1::RapportgridDblClickCell(int row, int column) {
    m_budget->RapportgridDblClickCell(row, column);
}

void TForm1::setDatesToNow() {
    // One reading of the clock serves all three controls, so they agree even when midnight passes
    // between the calls.
    const QDateTime now = m_session.now();
    m_income->setDate(now);
    m_expense->setDate(now);
    m_budget->setYear(now);
}

void TForm1::readBreakDay() {
    const std::optional<int> day = m_session.readBreakDay();
    // When no break day is read, the control keeps what it already shows.
    if (!day)
        return;
    const store::FileKind kind = m_session.settingsKind();
    if (kind != store::FileKind::Regular) {
        // Neither read nor written through: the default break day, and no write-back that would fail at every
        // start. Said at the day's first start; a change of the control later says it cannot be written.
        if (m_session.firstStartToday())
            m_dialogs.warning(
                store::notRegularMessage(QStringLiteral("Inställningsfilen"), m_session.settingsPath(), kind) +
                QStringLiteral(" Brytningsdagen %1 används tills den är en vanlig fil.").arg(*day));
        m_chart->showBreakDay(*day, false);
        return;
    }
    // The control clamps to 1..31; its change writes that value back.
    m_chart->showBreakDay(*day);
}

void TForm1::startdatum() {
    m_session.setBudgetMonthToToday();
}

void TForm1::InDatePicker1Change() {
    m_income->dateChanged();
}

void TForm1::UtDatePicker1Change() {
    m_expense->dateChanged();
}

void TForm1::DBAdvSpinEdit1Change() {
    m_chart->DBAdvSpinEdit1Change();
}

void TForm1::ComboBox13Select() {
    m_income->accountPicked();
}

void TForm1::ComboBox14Select() {
    m_expense->accountPicked();
}

void TForm1::ComboBox10Select() {
    m_income->categoryPicked();
}

void TForm1::ComboBox8Select() {
    m_expense->categoryPicked();
}

void TForm1::FyllKonto() {
    m_accounts.refill();
}

void TForm1::KontoGridRightClickCell(int row, int column) {
    m_accountsPanel->KontoGridRightClickCell(row, column);
}

void TForm1::Button2Click() {
    m_accountsPanel->Button2Click();
}

void TForm1::FyllKontoplan() {
    m_categories.refill();
}

void TForm1::DBAdvGrid2ClickCell(int row, int column) {
    m_budget->DBAdvGrid2ClickCell(row, column);
}

void TForm1::AdvGlowButton4Click() {
    m_income->add();
}

void TForm1::AdvGlowButton8Click() {
    m_expense->add();
}

void TForm1::InGrid1RightClickCell(int row, int column) {
    m_income->rightClickCell(row, column);
}

void TForm1::UtgridRightClickCell(int row, int column) {
    m_expense->rightClickCell(row, column);
}

// A row that cannot be booked stays due; it is named once per start so that it is never silent.
void TForm1::kollaPeriod() {
    // Due rows are booked as of the session's now; afterwards the account lists are refilled so
    // they show the state after the booking.
    const ledger::BookingReport report = ledger::bookDueRecurring(m_session, m_session.now());
    FyllKonto();
    // Every skipped row goes into a single warning; when nothing was skipped the start stays
    // silent.
    if (!report.skipped.empty())
        m_dialogs.warning(skippedBookingsText(report.skipped));
}

void TForm1::Button1Click() {
    m_budget->Button1Click();
}

void TForm1::fyllRapport() {
    m_budget->fyllRapport();
}

void TForm1::DBAdvGrid2DblClickCell(int row, int column) {
    m_budget->DBAdvGrid2DblClickCell(row, column);
}

void TForm1::AdvGlowButton11Click() {
    m_budget->AdvGlowButton11Click();
}

void TForm1::SkrivUt1Click() {
    m_budget->SkrivUt1Click();
}

void TForm1::SkrivUtKontolista1Click() {
    m_accountsPanel->printAccountList();
}

bool TForm1::reportShowsBudget() const {
    return m_budget->showsBudgetView();
}

void TForm1::showDatabaseFolder(const QString& folder) {
    m_chart->showDatabaseFolder(folder);
}

void TForm1::backUpNow() {
    const QString path = ledger::backUpNow(m_session);
    // toNativeSeparators shows the path with the platform's separators, for example backslashes on
    // Windows.
    m_dialogs.information(QStringLiteral("Databasen är kopierad till %1.").arg(QDir::toNativeSeparators(path)));
}

void TForm1::undo() {
    m_undo->undo();
}

void TForm1::redo() {
    m_undo->redo();
}

void TForm1::AdvGlowButton14Click() {
    m_version->AdvGlowButton14Click();
}

// The version check's answer and its failure are passed to the VersionPrompt that began the
// request.
void TForm1::HTTPGetstringDoneString(const QString& text) {
    m_version->HTTPGetstringDoneString(text);
}

void TForm1::HTTPGetstringError() {
    m_version->HTTPGetstringError();
}
