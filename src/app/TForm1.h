#pragma once

#include <QWidget>

class AccountLists;
class AccountsPanel;
class BudgetPanel;
class CategoryLists;
class ChartPanel;
class Dialogs;
class EntryPanel;
class Navigation;
class NavBar;
class UrlOpener;
class UndoCommands;
class VersionFetcher;
class VersionPrompt;
namespace ledger {
class Session;
}
namespace printing {
class Printer;
}

// The main window: five tabs on a navigation bar, each a panel of its own. The window's handlers keep their
// design names and pass on to the panel that owns the control.
class TForm1 final : public QWidget {
    Q_OBJECT
public:
    TForm1(ledger::Session& session, Dialogs& dialogs, UrlOpener& urlOpener, VersionFetcher& versionFetcher,
           printing::Printer& printer, AccountLists& accounts, CategoryLists& categories, Navigation& navigation);
    ~TForm1() override;

    // Runs FormShow each time the window is about to be shown, before it is drawn.
    void setVisible(bool visible) override;

    // Window flow.
    void FormShow();
    void AdvGlowButton1Click();  // "Skapa Konto"
    void AdvGlowButton7Click();  // "Överför mellan konto"
    void AdvGlowButton12Click(); // "Återkommande Utgifter"
    void Lggtillkonto1Click();   // "Lägg till i kontoplan"
    void RapportgridDblClickCell(int row, int column);

    // Start-up steps: the date pickers to now, the break day from data.ini, the budget month of today.
    void setDatesToNow();
    void readBreakDay();
    void startdatum();
    void InDatePicker1Change();
    void UtDatePicker1Change();
    void DBAdvSpinEdit1Change();

    // Paired pick lists.
    void ComboBox13Select();
    void ComboBox14Select();
    void ComboBox10Select();
    void ComboBox8Select();

    // Accounts.
    void FyllKonto();
    void KontoGridRightClickCell(int row, int column);
    void Button2Click();

    // Chart of accounts and budget.
    void FyllKontoplan();
    void DBAdvGrid2ClickCell(int row, int column);

    // Income and expenses.
    void AdvGlowButton4Click();
    void AdvGlowButton8Click();
    void InGrid1RightClickCell(int row, int column);
    void UtgridRightClickCell(int row, int column);

    // Recurring expenses: books the due ones, then refills the account lists.
    void kollaPeriod();

    // Reports and printing.
    void Button1Click();
    void fyllRapport();
    void DBAdvGrid2DblClickCell(int row, int column);
    void AdvGlowButton11Click();
    void SkrivUt1Click();
    void SkrivUtKontolista1Click();
    bool reportShowsBudget() const;

    // Where the database is, on the settings tab.
    void showDatabaseFolder(const QString& folder);
    // "Säkerhetskopiera nu": a copy of the database now, named with the date and time.
    void backUpNow();

    // Undo and redo (Ctrl+Z, Ctrl+Y).
    void undo();
    void redo();

    // Version check.
    void AdvGlowButton14Click();
    void HTTPGetstringDoneString(const QString& text);
    void HTTPGetstringError();

private:
    ledger::Session& m_session;
    Dialogs& m_dialogs;
    AccountLists& m_accounts;
    CategoryLists& m_categories;
    Navigation& m_navigation;
    NavBar* m_bar = nullptr;
    AccountsPanel* m_accountsPanel = nullptr;
    EntryPanel* m_income = nullptr;
    EntryPanel* m_expense = nullptr;
    BudgetPanel* m_budget = nullptr;
    ChartPanel* m_chart = nullptr;
    VersionPrompt* m_version = nullptr;
    UndoCommands* m_undo = nullptr;
    bool m_inFormShow = false;
    bool m_showingUnusedBreakDay = false; // the control shows a break day that is not written back
};
