#pragma once

#include <QFrame>

class CalculatorMoneyEdit;
class QLabel;

// The pop-up calculator of a calculating money box: keys for the digits, the decimal separator, the operations,
// "=", clear and erase, and a display of the pending operation above the box's amount. Every key acts on the box
// as the same key typed there; the keyboard works too while the calculator is open. Esc closes it.
class CalculatorPopup final : public QFrame {
    Q_OBJECT
public:
    explicit CalculatorPopup(CalculatorMoneyEdit* box);

    // Opens below the box.
    void popUp();

    QLabel* pendingLabel() const { return m_pending; }
    QLabel* amountLabel() const { return m_amount; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void press(const QString& key);
    void refresh();

    CalculatorMoneyEdit* m_box;
    QLabel* m_pending;
    QLabel* m_amount;
};
