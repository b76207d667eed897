#include "budget/TForm5.h"

#include "ledger/Chart.h"
#include "ledger/Session.h"
#include "widgets/Controls.h"
#include "widgets/DataGrid.h"
#include "widgets/Guarded.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

TForm5::TForm5(QWidget& mainWindow, ledger::Session& session, Dialogs& dialogs)
    : SecondaryWindow(mainWindow, dialogs, QStringLiteral("TForm5"), QStringLiteral("+Kontoplan"), QSize(417, 554)),
      m_session(session) {
    m_chart = new DataGrid(this);
    m_chart->setObjectName(QStringLiteral("DBAdvGrid1"));
    m_chart->setGeometry(8, 8, 393, 330);
    const auto left = Qt::AlignLeft;
    m_chart->bind(session.kontoplan, m_dialogs,
                  {{{}, {}, 32, left},
                   {QStringLiteral("KPnamn"), QStringLiteral("Kontonamn"), 178, left},
                   {QStringLiteral("KPnummer"), QStringLiteral("Kontonummer"), 80, left},
                   {QStringLiteral("KPtyp"), QStringLiteral("Kontotyp"), 64, left}});

    auto* numberLabel = new QLabel(QStringLiteral("Kontonummer"), this);
    numberLabel->setGeometry(24, 352, 120, 16);
    m_number = new QSpinBox(this);
    m_number->setObjectName(QStringLiteral("KontoNummer"));
    m_number->setGeometry(24, 370, 100, 24);
    m_number->setRange(2000, 9899);
    m_number->setValue(2000);
    QPushButton* check = controls::button(this, QStringLiteral("AdvGlowButton2"),
                                          QStringLiteral("Kontrollera tillgänglighet"), QRect(144, 368, 180, 28));

    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("Edit2"));
    m_name->setGeometry(24, 412, 200, 24);
    m_name->setPlaceholderText(QStringLiteral("Kontonamn"));
    m_expense = new QRadioButton(QStringLiteral("Utgift"), this);
    m_expense->setObjectName(QStringLiteral("RadioButton1"));
    m_expense->setGeometry(240, 404, 100, 20);
    m_expense->setChecked(true);
    m_income = new QRadioButton(QStringLiteral("Inkomst"), this);
    m_income->setObjectName(QStringLiteral("RadioButton2"));
    m_income->setGeometry(240, 426, 100, 20);
    m_add = controls::button(this, QStringLiteral("AdvGlowButton3"), QStringLiteral("Lägg till kontoplan"),
                             QRect(24, 452, 200, 28));
    QPushButton* close =
        controls::button(this, QStringLiteral("AdvGlowButton1"), QStringLiteral("Stäng"), QRect(301, 486, 100, 28));
    showInitialState();

    connectGuarded(check, &QPushButton::clicked, this, m_dialogs, [this] { AdvGlowButton2Click(); });
    connectGuarded(m_add, &QPushButton::clicked, this, m_dialogs, [this] { AdvGlowButton3Click(); });
    connectGuarded(close, &QPushButton::clicked, this, m_dialogs, [this] { AdvGlowButton1Click(); });
}

QString TForm5::number() const {
    return QString::number(m_number->value());
}

void TForm5::showInitialState() {
    m_name->hide();
    m_add->hide();
    m_expense->hide();
    m_income->hide();
    m_number->setEnabled(true);
}

// A taken number leaves the chart on that row and the window as it was; a free number is locked in and the
// entry controls appear.
void TForm5::AdvGlowButton2Click() {
    if (!ledger::isCategoryNumberFree(m_session, number()))
        return;
    m_number->setEnabled(false);
    m_name->show();
    m_add->show();
    m_expense->show();
    m_income->show();
}

// Appends the checked number with the typed name and type, its budget empty. The window goes back to choosing a
// number whatever happens, so a further add needs a further check; a blank name adds nothing. The category lists
// follow the change.
void TForm5::AdvGlowButton3Click() {
    showInitialState();
    const QString wanted = number();
    const auto added =
        ledger::addCategory(m_session, wanted, m_name->text(),
                            m_expense->isChecked() ? ledger::CategoryType::Expense : ledger::CategoryType::Income);
    if (added.refusal == ledger::Refusal::NumberTaken)
        m_dialogs.warning(QStringLiteral("Kontonummer %1 finns redan i kontoplanen. Välj ett annat nummer och "
                                         "kontrollera tillgängligheten igen.")
                              .arg(wanted));
}

void TForm5::AdvGlowButton1Click() {
    close();
}

// The number goes back to 2000 and the entry controls are hidden; the name and the type choice stay as left.
void TForm5::FormClose() {
    m_number->setValue(2000);
    showInitialState();
    SecondaryWindow::FormClose();
}
