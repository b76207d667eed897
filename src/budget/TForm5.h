#pragma once

#include "widgets/SecondaryWindow.h"

class DataGrid;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
namespace ledger {
class Session;
}

// "+Kontoplan": adds a category to the chart of accounts. A number must pass the availability check before the
// name box, the add button and the type choice appear; every add hides them again, so each new row has been
// checked first.
class TForm5 final : public SecondaryWindow {
    Q_OBJECT
public:
    TForm5(QWidget& mainWindow, ledger::Session& session, Dialogs& dialogs);

    void AdvGlowButton2Click(); // "Kontrollera tillgänglighet"
    void AdvGlowButton3Click(); // "Lägg till kontoplan"
    void AdvGlowButton1Click(); // "Stäng"
    void FormClose() override;

private:
    // Back to choosing a number: the entry controls hidden, the number box enabled.
    void showInitialState();
    QString number() const;

    ledger::Session& m_session;
    DataGrid* m_chart = nullptr;       // DBAdvGrid1
    QSpinBox* m_number = nullptr;      // KontoNummer
    QLineEdit* m_name = nullptr;       // Edit2
    QPushButton* m_add = nullptr;      // AdvGlowButton3
    QRadioButton* m_expense = nullptr; // RadioButton1 "Utgift"
    QRadioButton* m_income = nullptr;  // RadioButton2 "Inkomst"
};
