/*
 * Shows a keypad pop-up for a CalculatorMoneyEdit. Two labels mirror the box's pending operation
 * and its text. Each button, and each key typed while the pop-up has focus, is passed to the box's
 * pressKey. The box's pendingChanged and textChanged signals, and each press, refresh the labels,
 * so the pop-up keeps no calculator state of its own.
 */
#include "transactions/CalculatorPopup.h"

#include "transactions/CalculatorMoneyEdit.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// One keypad slot; a null name marks an empty slot that gets no button.
struct Key {
    const char* name; // objectName suffix
    QString key;      // what the key types into the box
    QString caption;
};

} // namespace

CalculatorPopup::CalculatorPopup(CalculatorMoneyEdit* box) : QFrame(box, Qt::Popup), m_box(box) {
    setObjectName(QStringLiteral("Calculator"));
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);
    m_pending = new QLabel(this);
    m_pending->setObjectName(QStringLiteral("CalculatorPending"));
    m_amount = new QLabel(this);
    m_amount->setObjectName(QStringLiteral("CalculatorAmount"));
    for (QLabel* label : {m_pending, m_amount}) {
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setMinimumHeight(18);
        label->setStyleSheet(QStringLiteral("QLabel { background: #FFFFFF; color: #101418; padding: 0 3px; }"));
        layout->addWidget(label);
    }
    m_pending->setToolTip(QStringLiteral("Räkneoperation som väntar på nästa belopp"));

    // The decimal key types the locale's separator, the same one calculatorKey accepts to start a
    // new amount.
    const QString point = QLocale().decimalPoint();
    const Key keys[5][4] = {
        {{"7", QStringLiteral("7"), QStringLiteral("7")},
         {"8", QStringLiteral("8"), QStringLiteral("8")},
         {"9", QStringLiteral("9"), QStringLiteral("9")},
         {"Divide", QStringLiteral("/"), QStringLiteral("÷")}},
        {{"4", QStringLiteral("4"), QStringLiteral("4")},
         {"5", QStringLiteral("5"), QStringLiteral("5")},
         {"6", QStringLiteral("6"), QStringLiteral("6")},
         {"Multiply", QStringLiteral("*"), QStringLiteral("×")}},
        {{"1", QStringLiteral("1"), QStringLiteral("1")},
         {"2", QStringLiteral("2"), QStringLiteral("2")},
         {"3", QStringLiteral("3"), QStringLiteral("3")},
         {"Subtract", QStringLiteral("-"), QStringLiteral("−")}},
        {{"0", QStringLiteral("0"), QStringLiteral("0")},
         {"Point", point, point},
         {"Percent", QStringLiteral("%"), QStringLiteral("%")},
         {"Add", QStringLiteral("+"), QStringLiteral("+")}},
        {{"Clear", QStringLiteral("C"), QStringLiteral("C")},
         {"Back", QStringLiteral("\b"), QStringLiteral("←")},
         {"Equals", QStringLiteral("="), QStringLiteral("=")},
         {nullptr, {}, {}}},
    };
    auto* grid = new QGridLayout;
    grid->setSpacing(2);
    for (int row = 0; row < 5; ++row) {
        for (int column = 0; column < 4; ++column) {
            const Key& key = keys[row][column];
            if (!key.name)
                continue;
            auto* button = new QPushButton(key.caption, this);
            button->setObjectName(QStringLiteral("CalculatorKey") + QLatin1String(key.name));
            button->setFixedSize(36, 28);
            // Buttons take no focus, so focus stays on the frame and its keyPressEvent keeps
            // receiving typed keys.
            button->setFocusPolicy(Qt::NoFocus);
            const QString typed = key.key;
            connect(button, &QPushButton::clicked, this, [this, typed] { press(typed); });
            // The = key spans two columns, filling the empty slot to its right in the last row.
            grid->addWidget(button, row, column, 1, key.key == QLatin1String("=") ? 2 : 1);
        }
    }
    layout->addLayout(grid);
    connect(box, &CalculatorMoneyEdit::pendingChanged, this, &CalculatorPopup::refresh);
    connect(box, &QLineEdit::textChanged, this, &CalculatorPopup::refresh);
    refresh();
}

void CalculatorPopup::popUp() {
    refresh();
    adjustSize();
    // Places the pop-up with its right edge at the box's bottom-right corner, one pixel below it;
    // adjustSize runs first so width() is the final width.
    move(m_box->mapToGlobal(m_box->rect().bottomRight()) - QPoint(width(), -1));
    show();
    setFocus();
}

// The box's signals refresh the labels only when its text or pending state changes; refreshing
// here also covers a key that changed neither.
void CalculatorPopup::press(const QString& key) {
    m_box->pressKey(key);
    refresh();
}

void CalculatorPopup::refresh() {
    m_pending->setText(m_box->pendingText());
    m_amount->setText(m_box->text());
}

// Escape closes, Return and Enter act as =, Backspace erases and Delete clears all. Any other key
// with text goes to pressKey, where the box's rules decide what it accepts, and keys without text
// go to QFrame.
void CalculatorPopup::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
        close();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        press(QStringLiteral("="));
        return;
    case Qt::Key_Backspace:
        press(QStringLiteral("\b"));
        return;
    case Qt::Key_Delete:
        press(QStringLiteral("C"));
        return;
    default:
        break;
    }
    if (!event->text().isEmpty()) {
        press(event->text());
        return;
    }
    QFrame::keyPressEvent(event);
}
