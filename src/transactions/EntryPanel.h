#pragma once

#include "ledger/Entries.h"
#include "widgets/PickList.h"

#include <QWidget>
#include <memory>

class AccountLists;
class QAction;
class CategoryLists;
class DataGrid;
class Dialogs;
class FilterBar;
class MoneyEdit;
class QDateEdit;
class QMenu;
class QPushButton;
namespace ledger {
class EntrySearch;
class Session;
} // namespace ledger

// The Inkomst or the Utgift tab: the grid of its table and the input panel that adds to it. Both tabs are this
// one panel; they differ in names, order of fields and messages. The budget month of an add is the program's one
// current budget month, which either tab's date sets.
class EntryPanel final : public QWidget {
    Q_OBJECT
public:
    EntryPanel(ledger::EntryKind kind, ledger::Session& session, Dialogs& dialogs, AccountLists& accounts,
               CategoryLists& categories, QWidget* parent = nullptr);
    ~EntryPanel() override;

    // "Lägg Till Transaktion": checks the inputs, books the entry, then empties the amount and sets the date and
    // the budget month back to today. The account lists follow the change; the category stays chosen.
    void add();
    // The select handlers of the account and the category list.
    void accountPicked();
    void categoryPicked();
    // The date changed: the current budget month follows it.
    void dateChanged();
    // A right click anywhere on the grid, header included, deletes the current row after a question. On a
    // filtered grid that is the row shown as current; with none shown the question names no Id and Yes does
    // nothing.
    void rightClickCell(int row, int column);

    // "Sök…" and Ctrl+F: the filter bar over the grid, its text box focused.
    void openFilter();
    // Esc and the bar's close button: every row again, the cursor on the row it was on before the search
    // unless the user chose another row in the search.
    void closeFilter();
    // The bar's controls changed: the grid shows the rows they let through.
    void applyFilter();
    FilterBar* filterBar() const { return m_filterBar; }

    void setDate(const QDateTime& when);
    // "Exportera till CSV…": every row of the table.
    void exportCsv();

    // The tab's menu of commands beyond the input panel (search, import, export, …), opened by its "Mer" button
    // and by the keyboard's menu key on the grid. Others add their actions to it.
    QMenu* commandMenu() const { return m_menu; }
    DataGrid* grid() const { return m_grid; }
    ledger::EntryKind kind() const { return m_kind; }

protected:
    // The "Mer" button shows once the menu holds a command.
    void showEvent(QShowEvent* event) override;

signals:
    void recurringRequested(); // "Återkommande Utgifter", on the expense tab

private:
    // On a filtered grid whose cursor's row is not shown, the cursor goes to the row shown at `position` (or
    // the last one shown).
    void keepCursorShown(qint64 position = -1);
    void showTotals();

    ledger::EntryKind m_kind;
    ledger::Session& m_session;
    Dialogs& m_dialogs;
    AccountLists& m_accounts;
    DataGrid* m_grid = nullptr;
    picklist::Pair m_account;
    picklist::Pair m_category;
    MoneyEdit* m_amount = nullptr;
    QDateEdit* m_date = nullptr;
    QString m_dateTextSet; // the date box's text as last set by the program
    QMenu* m_menu = nullptr;
    QPushButton* m_more = nullptr;
    FilterBar* m_filterBar = nullptr;
    QAction* m_closeSearch = nullptr;
    std::unique_ptr<ledger::EntrySearch> m_search;
    bool m_totalsPending = false;
    // The cursor's row when the bar opened, and the row the search itself moved the cursor to.
    qint64 m_rowBeforeFilter = 0;
    qint64 m_rowMovedByFilter = 0;
};
