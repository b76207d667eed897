#pragma once

#include "widgets/SecondaryWindow.h"

class AccountLists;
class QComboBox;
class QLineEdit;
class QPushButton;
class MoneyEdit;
namespace ledger {
class Session;
}

// "Skapa konto": creates an account.
class TForm6 final : public SecondaryWindow {
    Q_OBJECT
public:
    TForm6(QWidget& mainWindow, ledger::Session& session, Dialogs& dialogs, AccountLists& accounts);

    void FormClose() override;

    void AdvGlowButton5Click(); // "Spara Konto"
    void AdvGlowButton1Click(); // "Stäng"

private:
    ledger::Session& m_session;
    AccountLists& m_accounts;
    QLineEdit* m_name = nullptr;    // Edit2
    QLineEdit* m_number = nullptr;  // Edit1, optional
    QComboBox* m_type = nullptr;    // ComboBox3
    QComboBox* m_side = nullptr;    // ComboBox15: "Tillgång" (asset) or anything else (liability)
    MoneyEdit* m_opening = nullptr; // DBAdvMoneyEdit1
};
