/*
 * Builds the "Återkommande" window: a grid on the left bound to the session's period table, and a
 * column of six labelled inputs on the right for a new recurring expense. Saving hands the inputs
 * to ledger::saveRecurring and turns a refusal into a message. A right click on the grid deletes
 * the table's current row through ledger::deleteRecurring after a question. Account and category
 * are each a picklist pair fed from the shared account list and the expense-category list.
 */
#include "transactions/TForm3.h"

#include "ledger/Recurring.h"
#include "ledger/Session.h"
#include "transactions/CalculatorMoneyEdit.h"
#include "transactions/DateBox.h"
#include "widgets/DataGrid.h"
#include "widgets/Guarded.h"
#include "widgets/LedgerLists.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {

// Left edge and width shared by every label and input in the right-hand column, which starts just
// past the grid's right edge at 536.
constexpr int kInputX = 546;
constexpr int kInputWidth = 224;

// A label and the input under it, the n-th pair from the top of the input column.
void placeUnderLabel(QWidget* window, const QString& label, QWidget* input, int n) {
    // Pairs are 46 pixels apart: the label is 16 high, and the input starts 17 below it and is 22
    // high, leaving 7 free. For n = 5 the label sits at y 238 and the input ends at 277.
    const int y = 8 + n * 46;
    auto* caption = new QLabel(label, window);
    caption->setGeometry(kInputX, y, kInputWidth, 16);
    input->setGeometry(kInputX, y + 17, kInputWidth, 22);
}

// Maps a refusal from saveRecurring to the message shown; any refusal not named in a case gets the
// first-date message.
QString refusalText(ledger::Refusal refusal) {
    switch (refusal) {
    case ledger::Refusal::AmountTooLarge:
        return MoneyEdit::tooLargeMessage();
    case ledger::Refusal::NoAmount:
    case ledger::Refusal::NotAnAmount: // unreadable text counts as no amount
        return QStringLiteral("Ingen summa inskriven!");
    case ledger::Refusal::NoName:
        return QStringLiteral("Inget namn angiven på perioden!");
    case ledger::Refusal::NoCategory:
        return QStringLiteral("Ingen kontoplan angiven!");
    case ledger::Refusal::NoAccount:
        return QStringLiteral("Avdragskonto angiven!");
    default:
        return QStringLiteral("Inget giltigt första datum för avdrag angivet!");
    }
}

} // namespace

TForm3::TForm3(QWidget& mainWindow, ledger::Session& session, Dialogs& dialogs, AccountLists& accounts,
               CategoryLists& categories)
    : SecondaryWindow(mainWindow, dialogs, QStringLiteral("TForm3"), QStringLiteral("Återkommande"), QSize(786, 355)),
      m_session(session) {
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBAdvGrid1"));
    m_grid->setGeometry(8, 8, 528, 262);
    const auto left = Qt::AlignLeft;
    const auto right = Qt::AlignRight;
    // The "Utkonto" column shows the account the amount is taken from (PeriodKonto); PeriodUtkonto is never
    // written.
    m_grid->bind(session.period, m_dialogs,
                 {{{}, {}, 20, left},
                  {QStringLiteral("PeriodNamn"), QStringLiteral("Namn"), 120, left},
                  {QStringLiteral("PeriodKP"), QStringLiteral("Kontoplan"), 64, left},
                  {QStringLiteral("PeriodSumma"), QStringLiteral("Summa"), 80, right},
                  {QStringLiteral("PeriodDag"), QStringLiteral("Dag"), 36, right},
                  {QStringLiteral("PeriodIntervall"), QStringLiteral("Intervall"), 56, right},
                  {QStringLiteral("PeriodKonto"), QStringLiteral("Utkonto"), 56, left},
                  {QStringLiteral("PeriodNext"), QStringLiteral("Kommande"), 84, left}});

    auto* save = new QPushButton(QStringLiteral("Spara"), this);
    save->setObjectName(QStringLiteral("AdvGlowButton12"));
    save->setGeometry(8, 280, 97, 33);
    save->setAutoDefault(false);

    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("AdvEdit1"));
    placeUnderLabel(this, QStringLiteral("Benämning på överföring"), m_name, 0);

    m_account = picklist::makePair(this, QStringLiteral("ComboBox2"), QStringLiteral("ComboBox1"), accounts.model());
    placeUnderLabel(this, QStringLiteral("Konto som avdraget görs från"), m_account.names, 1);

    m_amount = new CalculatorMoneyEdit(this);
    m_amount->setObjectName(QStringLiteral("DBMoneyEdit1"));
    placeUnderLabel(this, QStringLiteral("Summa som drages från ovan konto"), m_amount, 2);

    m_first = new DateBox(this);
    m_first->setObjectName(QStringLiteral("PDatePicker1"));
    // Today is read from the session's clock each time the date box asks for it, not once at
    // construction.
    m_first->setToday([this] { return m_session.now().date(); });
    placeUnderLabel(this, QStringLiteral("Första datum för avdrag"), m_first, 3);

    m_interval = new QSpinBox(this);
    m_interval->setObjectName(QStringLiteral("AdvSpinEdit2"));
    m_interval->setRange(1, 12);
    m_interval->setValue(1);
    placeUnderLabel(this, QStringLiteral("Intervall månader för avdrag"), m_interval, 4);

    m_category =
        picklist::makePair(this, QStringLiteral("ComboBox3"), QStringLiteral("ComboBox4"), categories.expense());
    placeUnderLabel(this, QStringLiteral("Kontoplan"), m_category.names, 5);

    // Each handler runs through connectGuarded with the window's dialogs; the combo handlers
    // listen to activated, so they react to a pick by the user, not to changes made in code.
    connectGuarded(m_account.names, &QComboBox::activated, this, m_dialogs, [this] { ComboBox2Select(); });
    connectGuarded(m_category.names, &QComboBox::activated, this, m_dialogs, [this] { ComboBox3Select(); });
    connectGuarded(save, &QPushButton::clicked, this, m_dialogs, [this] { AdvGlowButton12Click(); });
    connectGuarded(m_grid, &DataGrid::rightClickCell, this, m_dialogs,
                   [this](int row, int column) { DBAdvGrid1RightClickCell(row, column); });
}

void TForm3::ComboBox2Select() {
    picklist::select(m_account);
}

void TForm3::ComboBox3Select() {
    picklist::select(m_category);
}

// Saves a new recurring expense from the inputs, which keep their contents afterwards. The first failing check
// is reported and nothing is written.
void TForm3::AdvGlowButton12Click() {
    // Runs before parsedValue so that the amount read comes from the calculator edit's finished
    // entry.
    m_amount->finishCalculation();
    // The fields go in this order: amount, name, category key, account key, interval in months,
    // first date; the refusal shown is the one saveRecurring returns.
    const auto saved =
        ledger::saveRecurring(m_session, {m_amount->parsedValue(), m_name->text(), picklist::chosenKey(m_category),
                                          picklist::chosenKey(m_account), m_interval->value(), m_first->date()});
    if (!saved.ok())
        m_dialogs.warning(refusalText(saved.refusal));
}

// Deletes the current recurring expense after a question. What its earlier bookings wrote stays.
void TForm3::DBAdvGrid1RightClickCell(int, int) {
    // The row acted on is the table's current row; the clicked row and column are ignored.
    store::Table& period = m_session.period;
    const QString question =
        QStringLiteral("Radera följande återkommande utgift: ") + period.asText(u"PeriodNamn") + QStringLiteral("  ? ");
    if (!m_dialogs.question(question))
        return;
    // When there is no current row, store::Error is thrown and nothing is deleted.
    if (!period.hasCurrent())
        throw store::Error(QStringLiteral("Tabellen Period är tom, det finns inget att radera."));
    (void)ledger::deleteRecurring(m_session, period.currentRowId());
}
