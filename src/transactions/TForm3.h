#pragma once

#include "widgets/PickList.h"
#include "widgets/SecondaryWindow.h"

class AccountLists;
class CalculatorMoneyEdit;
class CategoryLists;
class DataGrid;
class DateBox;
class QLineEdit;
class QSpinBox;
namespace ledger {
class Session;
}

// "Återkommande": the recurring expenses. Saving or deleting one books nothing; the booking happens at start-up.
class TForm3 final : public SecondaryWindow {
    Q_OBJECT
public:
    TForm3(QWidget& mainWindow, ledger::Session& session, Dialogs& dialogs, AccountLists& accounts,
           CategoryLists& categories);

    void ComboBox2Select();
    void ComboBox3Select();
    void AdvGlowButton12Click(); // "Spara"
    void DBAdvGrid1RightClickCell(int row, int column);

private:
    ledger::Session& m_session;
    DataGrid* m_grid = nullptr;              // DBAdvGrid1
    QLineEdit* m_name = nullptr;             // AdvEdit1
    picklist::Pair m_account;                // ComboBox2 names, ComboBox1 keys
    CalculatorMoneyEdit* m_amount = nullptr; // DBMoneyEdit1
    DateBox* m_first = nullptr;              // PDatePicker1
    QSpinBox* m_interval = nullptr;          // AdvSpinEdit2
    picklist::Pair m_category;               // ComboBox3 names, ComboBox4 numbers
};
