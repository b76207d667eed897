/*
 * Makes a money box work as a pocket calculator: an operation key stores the shown amount and the
 * operation, the digits that follow type the second amount, and =, Enter or leaving the box
 * computes the result. calculate() does the arithmetic in 128-bit integers with half-to-even
 * rounding and refuses results beyond ±kMaximum. Typed keys reach calculatorKey through
 * keyPressEvent, and pop-up buttons arrive through pressKey. m_pending, m_left and
 * m_awaitingOperand carry the state between calls, and pendingChanged tells the pop-up when the
 * waiting operation changes.
 */
#include "transactions/CalculatorMoneyEdit.h"

#include "transactions/CalculatorPopup.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QStyle>

namespace {

__extension__ using Wide = __int128; // of GCC and clang

// n / d rounded half to even; d > 0.
Wide divideHalfEven(Wide n, Wide d) {
    Wide q = n / d;
    const Wide r = n % d;
    const Wide twice = (r < 0 ? -r : r) * 2;
    if (twice > d || (twice == d && q % 2 != 0))
        q += n < 0 ? -1 : 1;
    return q;
}

// Both the ASCII hyphen and the Unicode minus sign subtract, so a minus key is always an operation
// and never a typed sign.
std::optional<CalculatorMoneyEdit::Operation> operationOf(const QString& key) {
    using Op = CalculatorMoneyEdit::Operation;
    if (key == QLatin1String("+"))
        return Op::Add;
    if (key == QLatin1String("-") || key == QStringLiteral("\u2212"))
        return Op::Subtract;
    if (key == QLatin1String("*"))
        return Op::Multiply;
    if (key == QLatin1String("/"))
        return Op::Divide;
    if (key == QLatin1String("%"))
        return Op::Percent;
    return std::nullopt;
}

QString symbolOf(CalculatorMoneyEdit::Operation op) {
    using Op = CalculatorMoneyEdit::Operation;
    switch (op) {
    case Op::Add:
        return QStringLiteral("+");
    case Op::Subtract:
        return QStringLiteral("-");
    case Op::Multiply:
        return QStringLiteral("*");
    case Op::Divide:
        return QStringLiteral("/");
    case Op::Percent:
        return QStringLiteral("%");
    }
    return {};
}

} // namespace

CalculatorMoneyEdit::CalculatorMoneyEdit(QWidget* parent) : MoneyEdit(parent, true) {
    // The themed icon falls back to a standard style icon when the theme has none.
    m_calculatorButton = addAction(QIcon::fromTheme(QStringLiteral("accessories-calculator"),
                                                    style()->standardIcon(QStyle::SP_TitleBarUnshadeButton)),
                                   QLineEdit::TrailingPosition);
    m_calculatorButton->setObjectName(QStringLiteral("CalculatorButton"));
    m_calculatorButton->setToolTip(QStringLiteral("Räknare"));
    connect(m_calculatorButton, &QAction::triggered, this, &CalculatorMoneyEdit::showCalculator);
}

void CalculatorMoneyEdit::showCalculator() {
    // Created once, with the box as its parent, and reused on later openings.
    if (!m_calculator)
        m_calculator = new CalculatorPopup(this);
    m_calculator->popUp();
}

QString CalculatorMoneyEdit::pendingText() const {
    return m_pending ? store::fixed2(m_left) + QLatin1Char(' ') + symbolOf(*m_pending) : QString();
}

// Sums and products are formed in 128 bits and checked against ±kMaximum before narrowing to
// Amount. With U = kUnitsPerWhole, 2.50 × 3.00 is 2.5U·3U/U = 7.5U, and 200 % 10 is
// 200U·10U/(100U) = 20U.
std::optional<store::Amount> CalculatorMoneyEdit::calculate(store::Amount a, Operation op, store::Amount b) {
    const Wide x = a;
    const Wide y = b;
    Wide result = 0;
    switch (op) {
    case Operation::Add:
        result = x + y;
        break;
    case Operation::Subtract:
        result = x - y;
        break;
    case Operation::Multiply:
        result = divideHalfEven(x * y, store::kUnitsPerWhole);
        break;
    case Operation::Divide:
        if (y == 0)
            return std::nullopt;
        // The divisor's sign moves onto the dividend because divideHalfEven needs a positive
        // divisor; x is scaled by U first so the quotient stays in units.
        result = divideHalfEven(x * store::kUnitsPerWhole * (y < 0 ? -1 : 1), y < 0 ? -y : y);
        break;
    case Operation::Percent:
        result = divideHalfEven(x * y, Wide(store::kUnitsPerWhole) * 100);
        break;
    }
    if (result > kMaximum || result < -kMaximum)
        return std::nullopt;
    return static_cast<store::Amount>(result);
}

void CalculatorMoneyEdit::reset() {
    const bool wasPending = m_pending.has_value();
    m_pending.reset();
    m_awaitingOperand = false;
    if (wasPending)
        emit pendingChanged();
}

void CalculatorMoneyEdit::startOperation(Operation op) {
    // When a second amount has been typed, the pending operation is carried out first, which
    // chains operations left to right. Right after another operation key, the new operation only
    // replaces the pending one.
    if (m_pending && !m_awaitingOperand) {
        const std::optional<store::Amount> result = calculate(m_left, *m_pending, value());
        if (!result) {
            reset();
            QApplication::beep();
            return;
        }
        setValue(*result);
    }
    // The shown amount, as rounded on the screen, is what the next operation works on.
    m_left = value();
    m_pending = op;
    m_awaitingOperand = true;
    emit pendingChanged();
}

void CalculatorMoneyEdit::finishCalculation() {
    if (!m_pending || m_awaitingOperand) {
        reset();
        return;
    }
    const std::optional<store::Amount> result = calculate(m_left, *m_pending, value());
    // Resets before checking the result, so a refused calculation also drops the pending
    // operation.
    reset();
    if (!result) {
        QApplication::beep();
        return;
    }
    setValue(*result);
    m_awaitingOperand = true; // a digit typed now starts a new amount
}

bool CalculatorMoneyEdit::calculatorKey(const QString& key) {
    if (key == QLatin1String("=")) {
        finishCalculation();
        return true;
    }
    if (const std::optional<Operation> op = operationOf(key)) {
        startOperation(*op);
        return true;
    }
    // After a result, a digit or the decimal point clears the box but still returns false, so the
    // key is typed as the first character of the new amount.
    if (m_awaitingOperand && !key.isEmpty() && (key.at(0).isDigit() || key == QLocale().decimalPoint())) {
        clear();
        m_awaitingOperand = false;
    }
    return false;
}

void CalculatorMoneyEdit::pressKey(const QString& key) {
    if (key == QLatin1String("C")) {
        clear();
        reset();
        return;
    }
    if (key == QLatin1String("\b")) {
        // end(false) puts the cursor at the end without selecting, so backspace removes the last
        // character.
        end(false);
        backspace();
        return;
    }
    if (calculatorKey(key))
        return;
    // Typed at the end, as the keys of a pocket calculator do; the box's rules for what it takes apply.
    end(false);
    insert(key);
}

void CalculatorMoneyEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter belongs to the box here, not to the window's default button.
        finishCalculation();
        event->accept();
        return;
    }
    if (calculatorKey(event->text())) {
        event->accept();
        return;
    }
    MoneyEdit::keyPressEvent(event);
}

void CalculatorMoneyEdit::focusOutEvent(QFocusEvent* event) {
    // Opening the pop-up calculator is no leaving: the calculation goes on there.
    if (event->reason() != Qt::PopupFocusReason)
        finishCalculation();
    MoneyEdit::focusOutEvent(event);
}
