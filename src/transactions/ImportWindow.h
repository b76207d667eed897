#pragma once

#include "ledger/import/Statement.h"
#include "widgets/SecondaryWindow.h"

#include <optional>

class AccountLists;
class CategoryLists;
class ImportLayoutPanel;
class ImportPreviewModel;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
namespace ledger {
class Session;
}

// "Importera kontoutdrag": a bank's file and the account it belongs to, every row of it in a preview (date, text,
// amount, income or expense, the category it will get, new or already booked, and the rows that cannot be read),
// and, once the user confirms, the new rows booked as one change.
class ImportWindow final : public SecondaryWindow {
    Q_OBJECT
public:
    ImportWindow(QWidget& mainWindow, ledger::Session& session, Dialogs& dialogs, AccountLists& accounts,
                 CategoryLists& categories);
    ~ImportWindow() override;

    // "Välj fil…": asks for a file, then reads it.
    void chooseFile();
    // Reads the file at `path` into the preview; a file that cannot be read is named in a message and leaves the
    // preview empty.
    void readFile(const QString& path);
    // Reads the file again with the layout the user gave.
    void applyLayout();
    // "Importera": books the new rows after checking that there is an account and every row has a category.
    void importRows();
    void editRules();

    ImportPreviewModel& preview() { return *m_preview; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void plan();
    void showSummary();
    QString chosenAccount() const;
    void chooseAccount(const QString& key);

    ledger::Session& m_session;
    AccountLists& m_accounts;
    CategoryLists& m_categories;
    QString m_path;
    std::optional<ledger::import::Statement> m_statement;
    QString m_accountKey; // kept across refills of the shared list
    QLineEdit* m_file = nullptr;
    QComboBox* m_account = nullptr;
    QLabel* m_format = nullptr;
    ImportLayoutPanel* m_layout = nullptr;
    QTableView* m_grid = nullptr;
    ImportPreviewModel* m_preview = nullptr;
    QComboBox* m_defaultExpense = nullptr;
    QComboBox* m_defaultIncome = nullptr;
    QLabel* m_note = nullptr;
    QLabel* m_summary = nullptr;
    QPushButton* m_import = nullptr;
};
