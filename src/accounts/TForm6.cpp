/*
 * Implements the "Skapa konto" window. It lays out five labelled fields (name, number, type, side,
 * opening amount) and two buttons. Save passes the fields to ledger::createAccount and turns each
 * refusal into a warning that leaves the window open. On success it clears the fields, except the
 * side, and closes. FormClose refills the shared AccountLists before handing on to
 * SecondaryWindow, so the other account lists take in a new account.
 */
#include "accounts/TForm6.h"

#include "ledger/Accounts.h"
#include "widgets/Guarded.h"
#include "widgets/LedgerLists.h"
#include "widgets/MoneyEdit.h"
#include "widgets/PickList.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Labels sit at x 24, 130 wide, to the left of the fields, which start at x 160.
QLabel* makeLabel(QWidget* parent, const QString& text, int y) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(24, y, 130, 21);
    return label;
}

// The list is editable, so currentText can be typed text that is not one of the items.
// AdvGlowButton5Click passes it on as it is.
QComboBox* makeTextList(QWidget* parent, const QString& name, const QStringList& items) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(true);
    picklist::keepTypedText(box);
    box->addItems(items);
    return box;
}

// All buttons share the row at y 184. With autoDefault off, a focused button does not become the
// window's default button.
QPushButton* makeButton(QWidget* parent, const QString& name, const QString& caption, int x) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(x, 184, 89, 33);
    button->setAutoDefault(false);
    return button;
}

} // namespace

TForm6::TForm6(QWidget& mainWindow, ledger::Session& session, Dialogs& dialogs, AccountLists& accounts)
    : SecondaryWindow(mainWindow, dialogs, QStringLiteral("TForm6"), QStringLiteral("Skapa konto"), QSize(498, 258)),
      m_session(session), m_accounts(accounts) {
    // Each field reuses this rectangle moved down to its label's y. The rows are 32 pixels apart:
    // 16, 48, 80, 112, 144.
    const QRect field(160, 0, 185, 21);
    makeLabel(this, QStringLiteral("Namn på konto"), 16);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("Edit2"));
    m_name->setGeometry(field.translated(0, 16));

    makeLabel(this, QStringLiteral("Kontonummer"), 48);
    m_number = new QLineEdit(this);
    m_number->setObjectName(QStringLiteral("Edit1"));
    m_number->setGeometry(field.translated(0, 48));

    makeLabel(this, QStringLiteral("Kontotyp"), 80);
    m_type = makeTextList(
        this, QStringLiteral("ComboBox3"),
        {QStringLiteral("Lönekonto"), QStringLiteral("Sparkonto"), QStringLiteral("Plånbok"), QStringLiteral("Lån")});
    // The type starts with no item and empty text, so nothing is chosen until the user picks or
    // types one.
    m_type->setCurrentIndex(-1);
    m_type->setEditText(QString());
    m_type->setGeometry(field.translated(0, 80));

    makeLabel(this, QStringLiteral("Debit / Kredit"), 112);
    m_side = makeTextList(this, QStringLiteral("ComboBox15"), {QStringLiteral("Tillgång"), QStringLiteral("Skuld")});
    // The side starts on its first item, "Tillgång".
    m_side->setCurrentIndex(0);
    m_side->setGeometry(field.translated(0, 112));

    makeLabel(this, QStringLiteral("Ingående summa"), 144);
    m_opening = new MoneyEdit(this);
    m_opening->setObjectName(QStringLiteral("DBAdvMoneyEdit1"));
    m_opening->setGeometry(field.translated(0, 144));

    QPushButton* save = makeButton(this, QStringLiteral("AdvGlowButton5"), QStringLiteral("Spara Konto"), 160);
    QPushButton* close = makeButton(this, QStringLiteral("AdvGlowButton1"), QStringLiteral("Stäng"), 256);

    // Tab order follows the layout from top to bottom and then the two buttons.
    setTabOrder(m_name, m_number);
    setTabOrder(m_number, m_type);
    setTabOrder(m_type, m_side);
    setTabOrder(m_side, m_opening);
    setTabOrder(m_opening, save);
    setTabOrder(save, close);

    connectGuarded(save, &QPushButton::clicked, this, m_dialogs, [this] { AdvGlowButton5Click(); });
    connectGuarded(close, &QPushButton::clicked, this, m_dialogs, [this] { AdvGlowButton1Click(); });
}

void TForm6::AdvGlowButton5Click() {
    // Only the exact text "Tillgång" gives an asset. Any other text, typed or picked, gives a
    // liability.
    const ledger::Side side =
        m_side->currentText() == QStringLiteral("Tillgång") ? ledger::Side::Asset : ledger::Side::Liability;
    // The opening amount is MoneyEdit's parsed value. Judging whether it is missing or too large
    // is left to createAccount, whose refusal picks the warning below.
    const auto created = ledger::createAccount(
        m_session, {m_name->text(), m_number->text(), m_type->currentText(), m_opening->parsedValue(), side});
    switch (created.refusal) {
    case ledger::Refusal::None:
        break;
    case ledger::Refusal::NoName:
        m_dialogs.warning(QStringLiteral("Inget kontonamn inskriven ?"));
        return;
    case ledger::Refusal::NoType:
        m_dialogs.warning(QStringLiteral("Inget kontotyp vald ?"));
        return;
    case ledger::Refusal::AmountTooLarge:
        m_dialogs.warning(MoneyEdit::tooLargeMessage());
        return;
    // Every refusal not named above lands here and gets the "not an amount" message, with an
    // example formatted by store::fixed2.
    default:
        m_dialogs.warning(
            QStringLiteral("Ingående summa är inte ett belopp. Skriv till exempel %1.").arg(store::fixed2(15'000'000)));
        return;
    }
    // Debit / Kredit keeps its text for the next account.
    m_name->clear();
    m_number->clear();
    // The type returns to the same empty state as at construction, and the opening amount returns
    // to 0.
    m_type->setCurrentIndex(-1);
    m_type->setEditText(QString());
    m_opening->setValue(0);
    // The window closes only after a successful create. Every refusal returns above with the
    // window still open.
    close();
}

void TForm6::AdvGlowButton1Click() {
    close();
}

void TForm6::FormClose() {
    // Refilling before the base FormClose lets the other windows' lists show the new account.
    m_accounts.refill();
    SecondaryWindow::FormClose();
}
