#pragma once

#include "widgets/MoneyEdit.h"

#include <optional>

class QAction;
class CalculatorPopup;

// A money box that also calculates: the keys +, -, *, /, % start an operation on the shown amount, the next
// digits type the second amount, and = or Enter (or leaving the box) shows the result. Operations chain left
// to right as on a pocket calculator, so the value may become negative. `a % b` is b percent of a.
// An operation whose result would not fit the box (or a division by zero) is refused with a beep and leaves the
// shown amount as it was. A button at the box's end opens a pop-up calculator whose keys do the same and which
// shows the pending operation.
class CalculatorMoneyEdit final : public MoneyEdit {
    Q_OBJECT
public:
    explicit CalculatorMoneyEdit(QWidget* parent = nullptr);

    enum class Operation { Add, Subtract, Multiply, Divide, Percent };

    // Carries out the pending operation, if any, and shows its result.
    void finishCalculation();
    bool hasPendingOperation() const { return m_pending.has_value(); }
    // The amount and operation waiting for the second amount ("100,00 +"), empty when none waits.
    QString pendingText() const;

    // A key of the pop-up calculator, as if typed: a digit, the decimal separator, an operation key, "=",
    // "C" (clear all) or "\b" (erase the last character).
    void pressKey(const QString& key);

    // The button that opens the pop-up calculator, and the calculator once opened.
    QAction* calculatorButton() const { return m_calculatorButton; }
    CalculatorPopup* calculator() const { return m_calculator; }
    void showCalculator();

    // a op b in units of 1/10000, rounded half to even; nothing when it fails or does not fit the box.
    static std::optional<store::Amount> calculate(store::Amount a, Operation op, store::Amount b);

signals:
    // The pending operation started, ended or was dropped.
    void pendingChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Handles `key` when it is an operation or starts a new amount after a result; true when it was consumed.
    bool calculatorKey(const QString& key);
    void startOperation(Operation op);
    void reset();

    std::optional<Operation> m_pending;
    store::Amount m_left = 0;
    bool m_awaitingOperand = false; // the shown amount is a result; the next digit starts a new amount
    QAction* m_calculatorButton = nullptr;
    CalculatorPopup* m_calculator = nullptr;
};
