/*
 * Builds one tab of the ledger, income or expense, chosen by kind. The tab holds a DataGrid bound
 * to the session's inkomst or utgift table and a tool frame with account and category pick lists,
 * an amount box, a date picker and an add button. It also has a command menu with CSV export and
 * search, and a filter bar laid over the top of the grid. add hands the fields to ledger::addEntry
 * and reports any refusal. Search builds a ledger::EntrySearch from the bar's filter, which the
 * grid's model shows as a subset while m_search owns it; the panel keeps the cursor on a shown row
 * and returns it to its earlier row when the search closes.
 */
#include "transactions/EntryPanel.h"

#include "ledger/EntrySearch.h"
#include "ledger/Export.h"
#include "ledger/Session.h"
#include "ledger/import/Import.h"
#include "store/Table.h"
#include "transactions/FilterBar.h"
#include "widgets/Controls.h"
#include "widgets/DataGrid.h"
#include "widgets/DatePicker.h"
#include "widgets/Guarded.h"
#include "widgets/LedgerLists.h"
#include "widgets/MoneyEdit.h"
#include "widgets/Saving.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

namespace {

// What tells the two tabs apart.
struct Design {
    QString panel;
    QString grid;
    QString tools;
    QString accountLabel;
    QString accountNames;
    QString accountKeys;
    // These are vertical positions, within the tool frame, of the account and category labels;
    // each pick list is placed 16 pixels below its label.
    int accountY;
    QString categoryLabel;
    QString categoryNames;
    QString categoryKeys;
    int categoryY;
    QString amount;
    QString date;
    QString add;
    QRect addGeometry;
    QString noCategory;
    QString noAmount;
    // This is the prefix of the delete question; rightClickCell appends the row's Id and "  ? ".
    QString deleteQuestion;
};

const Design& designOf(ledger::EntryKind kind) {
    // The static locals are built on the first call and then shared by every panel of that kind.
    static const Design income{QStringLiteral("AdvNavBarPanel2"),
                               QStringLiteral("InGrid1"),
                               QStringLiteral("AdvToolPanel2"),
                               QStringLiteral("Till Konto"),
                               QStringLiteral("ComboBox13"),
                               QStringLiteral("ComboBox2"),
                               80,
                               QStringLiteral("Typ Inkomst"),
                               QStringLiteral("ComboBox10"),
                               QStringLiteral("ComboBox11"),
                               40,
                               QStringLiteral("InAdvMoneyEdit1"),
                               QStringLiteral("InDatePicker1"),
                               QStringLiteral("AdvGlowButton4"),
                               QRect(65, 280, 120, 41),
                               QStringLiteral("Inget inkomsttyp vald"),
                               QStringLiteral("Inget summa angiven"),
                               QStringLiteral("Radera följande inkomst med Id: ")};
    static const Design expense{QStringLiteral("AdvNavBarPanel3"),
                                QStringLiteral("Utgrid"),
                                QStringLiteral("AdvToolPanel4"),
                                QStringLiteral("Från Konto"),
                                QStringLiteral("ComboBox14"),
                                QStringLiteral("ComboBox7"),
                                32,
                                QStringLiteral("Kostnadstyp"),
                                QStringLiteral("ComboBox8"),
                                QStringLiteral("ComboBox9"),
                                80,
                                QStringLiteral("UtAdvMoneyEdit1"),
                                QStringLiteral("UtDatePicker1"),
                                QStringLiteral("AdvGlowButton8"),
                                QRect(56, 280, 129, 41),
                                QStringLiteral("Ingen kostnadstyp valt"),
                                QStringLiteral("Ingen summa eller negativ summa angiven"),
                                QStringLiteral("Radera följande utgift med Id: ")};
    return kind == ledger::EntryKind::Income ? income : expense;
}

// Both lists have eight entries in the same order and differ in names, widths and alignment; the
// first entry leaves both strings empty.
std::vector<GridColumn> gridColumns(ledger::EntryKind kind) {
    const auto right = Qt::AlignRight;
    const auto centre = Qt::AlignHCenter;
    const auto left = Qt::AlignLeft;
    if (kind == ledger::EntryKind::Income)
        return {{{}, {}, 20, left},
                {QStringLiteral("Id"), {}, 42, left},
                {QStringLiteral("InDatum"), QStringLiteral("Datum"), 72, left},
                {QStringLiteral("InKonto"), QStringLiteral("Konto"), 39, left},
                {QStringLiteral("InYear"), QStringLiteral("År"), 43, centre},
                {QStringLiteral("InMonth"), QStringLiteral("Månad"), 64, centre},
                {QStringLiteral("InSumma"), QStringLiteral("Summa"), 110, right},
                {QStringLiteral("InTyp"), QStringLiteral("Kontoplan"), 64, centre}};
    return {{{}, {}, 20, left},
            {QStringLiteral("Id"), {}, 42, right},
            {QStringLiteral("UtDatum"), QStringLiteral("Datum"), 64, right},
            {QStringLiteral("UtKonto"), QStringLiteral("Konto"), 64, right},
            {QStringLiteral("UtYear"), QStringLiteral("År"), 64, centre},
            {QStringLiteral("UtMonth"), QStringLiteral("Månad"), 64, centre},
            {QStringLiteral("UtSumma"), QStringLiteral("Summa"), 81, right},
            {QStringLiteral("UtPKonto"), QStringLiteral("Kontoplan"), 61, centre}};
}

// This is where the grid sits while the filter bar is closed. openFilter moves its top edge down
// by kFilterBarHeight, and the bar takes that strip less 4 pixels.
const QRect kGridGeometry(8, 16, 481, 353);
constexpr int kFilterBarHeight = 112;

} // namespace

EntryPanel::EntryPanel(ledger::EntryKind kind, ledger::Session& session, Dialogs& dialogs, AccountLists& accounts,
                       CategoryLists& categories, QWidget* parent)
    : QWidget(parent), m_kind(kind), m_session(session), m_dialogs(dialogs), m_accounts(accounts) {
    const Design& design = designOf(kind);
    const bool income = kind == ledger::EntryKind::Income;
    setObjectName(design.panel);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(design.grid);
    m_grid->setGeometry(kGridGeometry);
    m_grid->bind(income ? session.inkomst : session.utgift, m_dialogs, gridColumns(kind));
    // An imported row shows the bank's text.
    m_grid->tableModel()->setToolTipProvider([this](qint64 position) {
        try {
            // rowIdAt turns the model position into the row id that the bank text is looked up by.
            const QString text = ledger::import::bankTextOf(m_session, m_kind, m_grid->tableModel()->rowIdAt(position));
            return text.isEmpty() ? QString() : QStringLiteral("Bankens text: ") + text;
        } catch (const store::Error&) {
            return QString(); // a tooltip is no place for a store failure: the next write reports it
        }
    });

    QFrame* tools = controls::toolPanel(this, design.tools, QRect(496, 16, 249, 353));
    // The income panel asks for the category first, the expense panel for the account first.
    const auto makeCategory = [&] {
        controls::fieldLabel(tools, design.categoryLabel, 35, design.categoryY);
        m_category = picklist::makePair(tools, design.categoryNames, design.categoryKeys,
                                        income ? categories.income() : categories.expense());
        m_category.names->setGeometry(35, design.categoryY + 16, 174, 22);
    };
    const auto makeAccount = [&] {
        controls::fieldLabel(tools, design.accountLabel, 35, design.accountY);
        m_account = picklist::makePair(tools, design.accountNames, design.accountKeys, accounts.model());
        m_account.names->setGeometry(35, design.accountY + 16, 174, 22);
    };
    if (income) {
        makeCategory();
        makeAccount();
    } else {
        makeAccount();
        makeCategory();
    }
    controls::fieldLabel(tools, QStringLiteral("Summa"), 35, 128);
    m_amount = new MoneyEdit(tools);
    m_amount->setObjectName(design.amount);
    m_amount->setGeometry(35, 144, 174, 22);
    controls::fieldLabel(tools, QStringLiteral("Datum"), 35, 176);
    // The picker's today comes from the session clock rather than the system clock, as does the
    // filter bar's below.
    m_date =
        controls::datePicker(tools, design.date, QRect(35, 192, 174, 22), [this] { return m_session.now().date(); });
    if (!income) {
        QPushButton* recurring = controls::button(tools, QStringLiteral("AdvGlowButton12"),
                                                  QStringLiteral("Återkommande Utgifter"), QRect(56, 232, 129, 41));
        connect(recurring, &QPushButton::clicked, this, &EntryPanel::recurringRequested);
    }
    QPushButton* addButton =
        controls::button(tools, design.add, QStringLiteral("Lägg Till Transaktion"), design.addGeometry);
    m_menu = new QMenu(this);
    m_menu->setObjectName(income ? QStringLiteral("IncomeMenu") : QStringLiteral("ExpenseMenu"));
    m_more = controls::button(tools, income ? QStringLiteral("IncomeMenuButton") : QStringLiteral("ExpenseMenuButton"),
                              QStringLiteral("Mer ▾"), QRect(35, 326, 174, 22));
    m_more->setToolTip(
        QStringLiteral("Fler kommandon för %1").arg(income ? QStringLiteral("inkomster") : QStringLiteral("utgifter")));
    // The button stays hidden until showEvent finds actions in the menu; the same menu also opens
    // on the grid's context-menu request.
    m_more->hide();
    connect(m_more, &QPushButton::clicked, this,
            [this] { m_menu->popup(m_more->mapToGlobal(QPoint(0, m_more->height()))); });
    connect(m_grid, &DataGrid::menuRequested, this, [this](const QPoint& at) { m_menu->popup(at); });
    QAction* csv = m_menu->addAction(saving::commandText(saving::Kind::Csv));
    csv->setObjectName(income ? QStringLiteral("IncomeCsvAction") : QStringLiteral("ExpenseCsvAction"));
    connectGuarded(csv, &QAction::triggered, this, m_dialogs, [this] { exportCsv(); });

    m_filterBar = new FilterBar(
        kind, accounts, categories, [this] { return m_session.now().date(); }, this);
    m_filterBar->setGeometry(kGridGeometry.x(), kGridGeometry.y(), kGridGeometry.width(), kFilterBarHeight - 4);
    m_filterBar->hide();
    auto* search = new QAction(QStringLiteral("Sök…"), this);
    search->setObjectName(income ? QStringLiteral("IncomeSearchAction") : QStringLiteral("ExpenseSearchAction"));
    search->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    // With this context, Ctrl+F fires only while focus is inside this panel, so the income and
    // expense tabs each get their own search.
    search->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    m_menu->addAction(search);
    addAction(search);
    // Esc belongs to the bar only while it is shown.
    m_closeSearch = new QAction(this);
    m_closeSearch->setObjectName(income ? QStringLiteral("IncomeSearchClose") : QStringLiteral("ExpenseSearchClose"));
    m_closeSearch->setShortcut(QKeySequence(Qt::Key_Escape));
    m_closeSearch->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    m_closeSearch->setEnabled(false);
    addAction(m_closeSearch);
    connectGuarded(search, &QAction::triggered, this, m_dialogs, [this] { openFilter(); });
    connectGuarded(m_closeSearch, &QAction::triggered, this, m_dialogs, [this] { closeFilter(); });
    connectGuarded(m_filterBar, &FilterBar::changed, this, m_dialogs, [this] { applyFilter(); });
    connectGuarded(m_filterBar, &FilterBar::closeRequested, this, m_dialogs, [this] { closeFilter(); });
    // Undo, redo, an import or another program changed the rows: the count and sum follow, and a cursor whose
    // row left the rows shown comes back to them once the change is done.
    const auto keepCursorShownSoon = [this] {
        // Posting the call through the event loop keeps the cursor move out of the model's own
        // signal handling; the deferred call runs under guarded, as the other handlers run under
        // connectGuarded.
        QMetaObject::invokeMethod(
            this, [this] { guarded(m_dialogs, [this] { keepCursorShown(); }); }, Qt::QueuedConnection);
    };
    connect(m_grid->tableModel(), &QAbstractItemModel::modelReset, this, [this, keepCursorShownSoon] {
        // Without a search the grid shows every row, so neither the totals nor the cursor need
        // adjusting.
        if (!m_search)
            return;
        showTotals();
        keepCursorShownSoon();
    });
    // So does a cursor another step put on a row the filter hides (the main window's showing puts it on the last
    // row of the table).
    connect(&m_grid->tableModel()->table(), &store::Table::cursorMoved, this, [this, keepCursorShownSoon] {
        if (m_search)
            keepCursorShownSoon();
    });

    connectGuarded(addButton, &QPushButton::clicked, this, m_dialogs, [this] { add(); });
    connectGuarded(m_account.names, &QComboBox::activated, this, m_dialogs, [this] { accountPicked(); });
    connectGuarded(m_category.names, &QComboBox::activated, this, m_dialogs, [this] { categoryPicked(); });
    connectGuarded(m_date, &QDateEdit::dateChanged, this, m_dialogs, [this] { dateChanged(); });
    connectGuarded(m_grid, &DataGrid::rightClickCell, this, m_dialogs,
                   [this](int row, int column) { rightClickCell(row, column); });
}

EntryPanel::~EntryPanel() {
    // The model holds only a raw pointer to the search. Clearing it here, before the members
    // including m_search are destroyed, means the model never points at a destroyed search.
    m_grid->tableModel()->setSubset(nullptr);
}

void EntryPanel::add() {
    const Design& design = designOf(m_kind);
    // The category test reads the visible name, the number stored comes from the hidden list.
    const QString category = m_category.names->currentText().isEmpty() ? QString() : picklist::chosenKey(m_category);
    // The date is passed as the picker's text, together with the session's budget month.
    const auto booked = ledger::addEntry(m_session, {m_kind, picklist::chosenKey(m_account), category,
                                                     m_amount->parsedValue(), m_date->text(), m_session.budgetMonth()});
    switch (booked.refusal) {
    case ledger::Refusal::None:
        break;
    case ledger::Refusal::NoAccount:
        m_dialogs.warning(QStringLiteral("Inget konto valt"));
        return;
    case ledger::Refusal::NoCategory:
        m_dialogs.warning(design.noCategory);
        return;
    case ledger::Refusal::AmountTooLarge:
        m_dialogs.warning(MoneyEdit::tooLargeMessage());
        return;
    case ledger::Refusal::NoAmount:
    case ledger::Refusal::NotAnAmount: // unreadable text counts as no amount
        m_dialogs.warning(design.noAmount);
        return;
    case ledger::Refusal::AccountGone:
        m_dialogs.warning(QStringLiteral("Det valda kontot finns inte längre. Välj konto igen."));
        return;
    // Every other refusal is reported as a balance overflow.
    default:
        m_dialogs.warning(
            QStringLiteral("Summan kan inte bokas: kontots saldo skulle bli större än vad programmet kan lagra."));
        return;
    }
    m_amount->clear();
    // Back to today. A box still showing today as it was set keeps it: setting it again costs as much as the
    // rest of the entry's work in the window.
    const QDateTime now = m_session.now();
    // m_dateTextSet holds the text setDate last put in the box. A box set to today and left alone
    // matches on both date and text, so it is not set again. A box the user moved to another day,
    // or retyped, is set again.
    if (m_date->date() != now.date() || m_date->text() != m_dateTextSet)
        setDate(now);
    // This runs after setDate, whose dateChanged handler has already moved the budget month to the
    // picked date, so the month ends up as today's whether or not the box was reset.
    m_session.setBudgetMonthToToday();
}

void EntryPanel::showEvent(QShowEvent* event) {
    // This is re-checked on every show, so an empty menu is never offered.
    m_more->setVisible(!m_menu->isEmpty());
    QWidget::showEvent(event);
}

void EntryPanel::accountPicked() {
    picklist::select(m_account);
}

// The hint shows the number of the picked category.
void EntryPanel::categoryPicked() {
    picklist::select(m_category);
    // The keys box is read at the names box's current index, since the two lists run in parallel.
    m_category.names->setToolTip(QStringLiteral("Kontoplan : ") +
                                 m_category.keys->itemText(m_category.names->currentIndex()));
}

void EntryPanel::dateChanged() {
    // Picking or typing a date moves the session's budget month to that date's month; setDate
    // triggers this too when it changes the date.
    m_session.setBudgetMonthOf(m_date->date());
}

void EntryPanel::setDate(const QDateTime& when) {
    m_date->setDateTime(when);
    // The text is remembered for add, which resets the box only when the date or its text differ
    // from what was set here.
    m_dateTextSet = m_date->text();
}

// Acts on the table's current row, whatever cell was clicked. A cancelled income delete still refills the
// account lists; a cancelled expense delete changes nothing.
void EntryPanel::rightClickCell(int, int) {
    const bool income = m_kind == ledger::EntryKind::Income;
    store::Table& table = income ? m_session.inkomst : m_session.utgift;
    // A filtered grid whose cursor's row is not shown has no current row.
    const qint64 position = m_grid->tableModel()->currentPosition();
    // position is negative when the filter hides the cursor's row; without a search, every cursor
    // row counts as shown.
    const bool shown = !m_search || position >= 0;
    // asText reads the Id of the table's current row; a hidden row leaves the question with an
    // empty Id.
    const QString id = shown ? table.asText(u"Id") : QString();
    if (!m_dialogs.question(designOf(m_kind).deleteQuestion + id + QStringLiteral("  ? "))) {
        if (income)
            m_accounts.refill();
        return;
    }
    // The user confirmed, but there is nothing to delete: either the row is hidden or the current
    // row has no Id.
    if (!shown || table.asText(u"Id").isEmpty())
        return;
    const auto deleted = ledger::deleteEntry(m_session, m_kind, table.currentRowId());
    // Under a search, the deleted row leaves the found rows. The cursor goes to the same position,
    // or to the last found row when that position is now past the end.
    keepCursorShown(position);
    if (deleted.refusal == ledger::Refusal::WouldOverflow)
        m_dialogs.warning(
            QStringLiteral("Raden kan inte raderas: kontots saldo skulle bli större än vad programmet kan lagra."));
}

void EntryPanel::openFilter() {
    store::Table& table = m_kind == ledger::EntryKind::Income ? m_session.inkomst : m_session.utgift;
    if (m_filterBar->isHidden()) {
        // This runs only when the bar opens; a second Ctrl+F while it is open just refocuses the
        // text.
        m_rowBeforeFilter = table.currentRowId();
        m_rowMovedByFilter = 0;
        // The bar's year choices span the years that this kind's entries cover.
        const auto [first, last] = ledger::entryYears(m_session, m_kind);
        m_filterBar->setYears(first, last);
        m_filterBar->show();
        m_filterBar->raise();
        m_closeSearch->setEnabled(true);
        m_grid->setGeometry(kGridGeometry.adjusted(0, kFilterBarHeight, 0, 0));
        // With no search built yet, this shows empty totals.
        showTotals();
    }
    m_filterBar->focusText();
}

void EntryPanel::closeFilter() {
    store::Table& table = m_kind == ledger::EntryKind::Income ? m_session.inkomst : m_session.utgift;
    // The row from before the search comes back unless the user chose another one while searching.
    const bool restore = m_rowBeforeFilter > 0 && (table.currentRowId() == m_rowMovedByFilter ||
                                                   (m_search && m_grid->tableModel()->currentPosition() < 0));
    m_filterBar->clear();
    m_filterBar->hide();
    m_closeSearch->setEnabled(false);
    m_grid->setGeometry(kGridGeometry);
    // The subset is detached before m_search is reset, so the model never holds a destroyed
    // search.
    m_grid->tableModel()->setSubset(nullptr);
    m_search.reset();
    if (restore && table.currentRowId() != m_rowBeforeFilter)
        table.moveToRowId(m_rowBeforeFilter);
    m_rowBeforeFilter = 0;
    m_rowMovedByFilter = 0;
    m_grid->setFocus();
}

void EntryPanel::applyFilter() {
    const ledger::EntryFilter filter = m_filterBar->filter();
    // An unchanged filter keeps the current search and its rows.
    if (m_search && m_search->filter() == filter)
        return;
    std::unique_ptr<ledger::EntrySearch> search;
    // An empty filter builds no search, and the grid shows every row again.
    if (!filter.isEmpty())
        search = std::make_unique<ledger::EntrySearch>(m_session, m_kind, filter);
    // The model switches to the new search before the assignment destroys the old one.
    m_grid->tableModel()->setSubset(search.get());
    m_search = std::move(search);
    keepCursorShown();
    // The rows are shown first; the sum, which reads every row found, follows once they are drawn.
    m_filterBar->showPendingTotals(m_search ? std::optional(m_search->count()) : std::nullopt);
    // Several changes made before the timer fires share one totals pass; the flag stops a second
    // timer from being queued.
    if (!m_totalsPending) {
        m_totalsPending = true;
        QTimer::singleShot(0, this, [this] {
            m_totalsPending = false;
            showTotals();
        });
    }
}

void EntryPanel::keepCursorShown(qint64 position) {
    TableModel* model = m_grid->tableModel();
    // There is nothing to do without a search, or while the cursor's row is among those shown.
    if (!m_search || model->currentPosition() >= 0)
        return;
    const qint64 count = m_search->count();
    if (count == 0)
        return;
    // For example, with 5 rows found, position 2 keeps the cursor on the third found row, while
    // position 7 or a negative one puts it on the last, at index 4.
    model->moveCursorTo(position >= 0 && position < count ? position : count - 1);
    // The row is recorded so closeFilter can tell a cursor the filter placed from one the user
    // chose.
    m_rowMovedByFilter = model->table().currentRowId();
}

void EntryPanel::showTotals() {
    if (!m_search) {
        m_filterBar->showTotals(std::nullopt, std::nullopt);
        return;
    }
    const ledger::EntrySearch::Totals& totals = m_search->totals();
    // This is called deferred from applyFilter, and directly when the bar opens and when the model
    // resets during a search.
    m_filterBar->showTotals(totals.count, totals.sum);
}

// Every row of the tab's table, streamed.
void EntryPanel::exportCsv() {
    const bool income = m_kind == ledger::EntryKind::Income;
    // The file name is the tab's word followed by the session's today as yyyy-MM-dd, such as
    // "Utgifter yyyy-MM-dd.csv".
    const QString name = QStringLiteral("%1 %2.csv")
                             .arg(income ? QStringLiteral("Inkomster") : QStringLiteral("Utgifter"),
                                  m_session.now().date().toString(u"yyyy-MM-dd"));
    // The lambda writes the tab's table to the path that saveAs hands it.
    saving::saveAs(m_dialogs, saving::Kind::Csv, name, [this, income](const QString& path) {
        (void)ledger::exportTable(m_session, income ? ledger::ExportTable::Income : ledger::ExportTable::Expenses,
                                  path);
    });
}
