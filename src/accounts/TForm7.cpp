/*
 * Implements the "Transaktion" window. Two picklist pairs, each a names box with a keys box, both
 * use the shared accounts model. With the MoneyEdit amount they feed ledger::transfer when
 * "Överför mellan konto" is pressed. A refusal is shown as a warning through refusalText and keeps
 * the window open. Success informs the user, clears the amount and both choices, and closes.
 * FormClose refills AccountLists so the new balances reach the other windows.
 */
#include "accounts/TForm7.h"

#include "ledger/Accounts.h"
#include "widgets/Guarded.h"
#include "widgets/LedgerLists.h"
#include "widgets/MoneyEdit.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace {

QLabel* makeLabel(QWidget* parent, const QString& text, int y) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(32, y, 200, 16);
    return label;
}

// Maps each refusal to its warning. NotAnAmount and NoAmount share one text. Any refusal not
// listed, including new ones, falls to the default text about the receiving balance.
QString refusalText(ledger::Refusal refusal) {
    switch (refusal) {
    case ledger::Refusal::AmountTooLarge:
        return MoneyEdit::tooLargeMessage();
    case ledger::Refusal::NotAnAmount: // unreadable text counts as no amount
    case ledger::Refusal::NoAmount:
        return QStringLiteral("Ingen summa vald");
    case ledger::Refusal::NoAccount:
        return QStringLiteral("2 Olika konton måste väljas");
    case ledger::Refusal::SameAccount:
        return QStringLiteral("Överföring mellan samma konto");
    case ledger::Refusal::NotCovered:
        return QStringLiteral("Finns inte täckning på valt konto konto");
    case ledger::Refusal::AccountGone:
        return QStringLiteral("Ett av de valda kontona finns inte längre. Ingen överföring gjordes.");
    default:
        return QStringLiteral("Saldot på mottagande konto blir för stort. Ingen överföring gjordes.");
    }
}

} // namespace

TForm7::TForm7(QWidget& mainWindow, ledger::Session& session, Dialogs& dialogs, AccountLists& accounts)
    : SecondaryWindow(mainWindow, dialogs, QStringLiteral("TForm7"), QStringLiteral("Transaktion"), QSize(440, 295)),
      m_session(session), m_accounts(accounts) {
    makeLabel(this, QStringLiteral("Från Konto"), 16);
    // Only the names box of each pair gets a position here. The keys box is created by makePair
    // under the second object name.
    m_from = picklist::makePair(this, QStringLiteral("ComboBox6"), QStringLiteral("ComboBox4"), accounts.model());
    m_from.names->setGeometry(32, 32, 200, 21);

    makeLabel(this, QStringLiteral("Till Konto"), 64);
    m_to = picklist::makePair(this, QStringLiteral("ComboBox12"), QStringLiteral("ComboBox5"), accounts.model());
    m_to.names->setGeometry(32, 80, 200, 21);

    makeLabel(this, QStringLiteral("Summa"), 112);
    m_amount = new MoneyEdit(this);
    m_amount->setObjectName(QStringLiteral("DBAdvMoneyEdit1"));
    m_amount->setGeometry(32, 128, 200, 21);

    auto* transfer = new QPushButton(QStringLiteral("Överför mellan konto"), this);
    transfer->setObjectName(QStringLiteral("AdvGlowButton7"));
    transfer->setGeometry(32, 176, 161, 41);
    transfer->setAutoDefault(false);
    auto* close = new QPushButton(QStringLiteral("Stäng"), this);
    close->setObjectName(QStringLiteral("AdvGlowButton1"));
    close->setGeometry(200, 176, 89, 41);
    close->setAutoDefault(false);

    setTabOrder(m_from.names, m_to.names);
    setTabOrder(m_to.names, m_amount);
    setTabOrder(m_amount, transfer);
    setTabOrder(transfer, close);

    // QComboBox::activated comes only from the user's pick, so picklist::select runs for user
    // choices and not for programmatic changes.
    connectGuarded(m_from.names, &QComboBox::activated, this, m_dialogs, [this] { ComboBox6Select(); });
    connectGuarded(m_to.names, &QComboBox::activated, this, m_dialogs, [this] { ComboBox12Select(); });
    connectGuarded(transfer, &QPushButton::clicked, this, m_dialogs, [this] { AdvGlowButton7Click(); });
    connectGuarded(close, &QPushButton::clicked, this, m_dialogs, [this] { AdvGlowButton1Click(); });
}

void TForm7::ComboBox6Select() {
    picklist::select(m_from);
}

void TForm7::ComboBox12Select() {
    picklist::select(m_to);
}

// Typed text chooses no account; only a picked item whose name is still in the box does. Accounts that share a
// name are told apart by their keys.
void TForm7::AdvGlowButton7Click() {
    // Each side is the key chosenKey finds for its pair. The amount is MoneyEdit's parsed value.
    // The checks for a missing, same or uncovered account are left to ledger::transfer.
    const auto moved =
        ledger::transfer(m_session, {picklist::chosenKey(m_from), picklist::chosenKey(m_to), m_amount->parsedValue()});
    if (!moved.ok()) {
        m_dialogs.warning(refusalText(moved.refusal));
        return;
    }
    m_dialogs.information(QStringLiteral("Överföring utförd"));
    // After a successful transfer the amount and both choices are cleared, so the window opens
    // empty next time.
    m_amount->clear();
    picklist::clearChoice(m_from);
    picklist::clearChoice(m_to);
    close();
}

void TForm7::AdvGlowButton1Click() {
    close();
}

// Refilling before the base FormClose lets the other windows pick up the changed balances.
void TForm7::FormClose() {
    m_accounts.refill();
    SecondaryWindow::FormClose();
}
