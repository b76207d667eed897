#pragma once

#include <QWidget>

class AccountLists;
class DataGrid;
class Dialogs;
class QMenu;
class StringGrid;
namespace ledger {
class Session;
}
namespace printing {
class Printer;
}

// The Konto tab: the account grid, the balance summary below it, and the buttons that open the create-account
// and transfer windows.
class AccountsPanel final : public QWidget {
    Q_OBJECT
public:
    AccountsPanel(ledger::Session& session, Dialogs& dialogs, AccountLists& accounts, printing::Printer& printer,
                  QWidget* parent = nullptr);

    // A right click anywhere on the grid, header included, asks about the current account.
    void KontoGridRightClickCell(int row, int column);
    // Deletes the current account.
    void Button2Click();
    // Prints the account list.
    void printAccountList();
    // "Spara som PDF…": the account list on the printout's page; "Exportera till CSV…": every account.
    void saveAccountListPdf();
    void exportAccountsCsv();

signals:
    void createAccountRequested(); // "Skapa Konto"
    void transferRequested();      // "Överför mellan konto"

private:
    void showSummary();

    ledger::Session& m_session;
    Dialogs& m_dialogs;
    AccountLists& m_accounts;
    printing::Printer& m_printer;
    DataGrid* m_grid = nullptr;
    StringGrid* m_summary = nullptr;
    QMenu* m_menu = nullptr;
    bool m_summaryOverflow = false; // a total of the summary did not fit at the last refill
};
