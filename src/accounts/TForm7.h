#pragma once

#include "widgets/PickList.h"
#include "widgets/SecondaryWindow.h"

class AccountLists;
class MoneyEdit;
namespace ledger {
class Session;
}

// "Transaktion": moves money between two accounts.
class TForm7 final : public SecondaryWindow {
    Q_OBJECT
public:
    TForm7(QWidget& mainWindow, ledger::Session& session, Dialogs& dialogs, AccountLists& accounts);

    void FormClose() override;

    void ComboBox6Select();
    void ComboBox12Select();
    void AdvGlowButton7Click(); // "Överför mellan konto"
    void AdvGlowButton1Click(); // "Stäng"

private:
    ledger::Session& m_session;
    AccountLists& m_accounts;
    picklist::Pair m_from;         // ComboBox6 names, ComboBox4 keys
    picklist::Pair m_to;           // ComboBox12 names, ComboBox5 keys
    MoneyEdit* m_amount = nullptr; // DBAdvMoneyEdit1
};
