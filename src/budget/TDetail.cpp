/*
 * Shows the booked rows of one kind (income or expense), year and month in a grid, with a total,
 * and lets the user change the kind, year or month, print the grid or save it as PDF or CSV.
 * showForCell stores the report cell and year and then shows the window modally. Each program-made
 * show runs FormShow, which sets the radio button and month from the cell and fills the grid.
 * visaDetail records the year, month and kind it filled for in m_shown. The month list's handler
 * uses m_shown to skip refills, and the file names and the CSV export use it too.
 */
#include "budget/TDetail.h"

#include "ledger/Export.h"
#include "ledger/Reports.h"
#include "ledger/Session.h"
#include "store/Amount.h"
#include "widgets/Controls.h"
#include "widgets/Guarded.h"
#include "widgets/PdfFile.h"
#include "widgets/Printing.h"
#include "widgets/Saving.h"
#include "widgets/StringGrid.h"

#include <QDateEdit>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSignalBlocker>

TDetail::TDetail(QWidget& mainWindow, ledger::Session& session, Dialogs& dialogs, printing::Printer& printer)
    : SecondaryWindow(mainWindow, dialogs, QStringLiteral("TDetail"), QStringLiteral("Detaljer"), QSize(764, 710)),
      m_session(session), m_printer(printer) {
    m_grid = new StringGrid(6, 2, this);
    m_grid->setObjectName(QStringLiteral("DetailGrid"));
    m_grid->setGeometry(8, 8, 600, 664);
    // Column 0 is a narrow unlabeled column; columns 1 to 5 are date, account, amount, category
    // and name.
    const int widths[] = {27, 71, 64, 129, 84, 197};
    for (int column = 0; column < 6; ++column)
        m_grid->setColumnWidth(column, widths[column]);
    m_grid->setAlternatingRowColors(true);
    // Bands of the window colour and the tooltip colour; on a dark window a light steel takes the window's place
    // so that the grid's dark text stays readable.
    QPalette bands = m_grid->palette();
    const QColor window = palette().color(QPalette::Window);
    // Lightness below 128 counts as a dark window, where the base band would otherwise leave dark
    // text unreadable.
    bands.setColor(QPalette::Base, window.lightness() < 128 ? QColor(0xDD, 0xE3, 0xEA) : window);
    bands.setColor(QPalette::AlternateBase, palette().color(QPalette::ToolTipBase));
    m_grid->setPalette(bands);
    // Only column 3, the amount, is shown as money with two decimals; every other column goes
    // through the whole-number format.
    m_grid->setFormat([](int column, int, const QString& text) {
        return column == 3 ? store::formatCellMoney2(text) : store::formatCellWhole(text);
    });
    m_grid->setAlignment([](int column, int) { return column == 5 ? Qt::AlignLeft : Qt::AlignRight; });

    m_income = new QRadioButton(QStringLiteral("Inkomster"), this);
    m_income->setObjectName(QStringLiteral("RadioButton2"));
    m_income->setGeometry(624, 24, 120, 21);
    m_expense = new QRadioButton(QStringLiteral("Utgifter"), this);
    m_expense->setObjectName(QStringLiteral("RadioButton1"));
    m_expense->setGeometry(624, 48, 120, 21);
    m_year = controls::yearPicker(this, QStringLiteral("DateTimePicker1"), QRect(624, 88, 65, 21));
    auto* label = new QLabel(QStringLiteral("Välj Budgetmånad"), this);
    label->setObjectName(QStringLiteral("Label1"));
    label->setGeometry(624, 128, 120, 16);
    m_months = new QListWidget(this);
    m_months->setObjectName(QStringLiteral("EditListBox1"));
    m_months->setGeometry(624, 148, 120, 260);
    m_months->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The list order makes row index plus one the month number, which requested relies on.
    m_months->addItems({QStringLiteral("Januari"), QStringLiteral("Februari"), QStringLiteral("Mars"),
                        QStringLiteral("April"), QStringLiteral("Maj"), QStringLiteral("Juni"), QStringLiteral("Juli"),
                        QStringLiteral("Augusti"), QStringLiteral("September"), QStringLiteral("Oktober"),
                        QStringLiteral("November"), QStringLiteral("December")});
    QPushButton* print =
        controls::button(this, QStringLiteral("AdvGlowButton11"), QStringLiteral("Skriv Ut"), QRect(624, 560, 120, 41));
    QPushButton* close =
        controls::button(this, QStringLiteral("AdvGlowButton1"), QStringLiteral("Stäng"), QRect(624, 616, 120, 41));
    // Without auto-default these buttons could become the default button of the window and react
    // to Return.
    print->setAutoDefault(false);
    close->setAutoDefault(false);

    // Its menu of files: a right click on the grid, or the keyboard's menu key.
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("DetailMenu"));
    QAction* pdf = menu->addAction(saving::commandText(saving::Kind::Pdf));
    pdf->setObjectName(QStringLiteral("DetailPdfAction"));
    QAction* csv = menu->addAction(saving::commandText(saving::Kind::Csv));
    csv->setObjectName(QStringLiteral("DetailCsvAction"));
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint& at) { menu->popup(m_grid->viewport()->mapToGlobal(at)); });
    connectGuarded(pdf, &QAction::triggered, this, m_dialogs, [this] { saveDetailPdf(); });
    connectGuarded(csv, &QAction::triggered, this, m_dialogs, [this] { exportDetailCsv(); });

    connectGuarded(m_income, &QRadioButton::clicked, this, m_dialogs, [this] { RadioButton2Click(); });
    connectGuarded(m_expense, &QRadioButton::clicked, this, m_dialogs, [this] { RadioButton1Click(); });
    // A click on the month already chosen also counts: the year may have changed since.
    connectGuarded(m_months, &QListWidget::currentRowChanged, this, m_dialogs, [this] { EditListBox1Click(); });
    // Picking a new month fires both currentRowChanged and itemClicked; EditListBox1Click's
    // comparison with m_shown keeps the grid from being filled twice.
    connectGuarded(m_months, &QListWidget::itemClicked, this, m_dialogs, [this] { EditListBox1Click(); });
    connectGuarded(print, &QPushButton::clicked, this, m_dialogs, [this] { AdvGlowButton11Click(); });
    connectGuarded(close, &QPushButton::clicked, this, m_dialogs, [this] { AdvGlowButton1Click(); });
}

void TDetail::showForCell(const ReportCell& cell, const QDateTime& year) {
    // The cell must be stored before the show, because the show event reads it to set the radio
    // button and month.
    m_cell = cell;
    m_year->setDateTime(year);
    showModalFromMain();
}

void TDetail::showEvent(QShowEvent* event) {
    SecondaryWindow::showEvent(event);
    // Spontaneous shows come from the window system, such as restoring a minimized window; only a
    // show made by the program resets the choices from the cell.
    if (!event->spontaneous())
        guarded(m_dialogs, [this] { FormShow(); });
}

void TDetail::FormShow() {
    (m_cell.column == 1 ? m_income : m_expense)->setChecked(true);
    {
        // Signals are blocked so that setting the month does not fill the grid on its own;
        // visaDetail fills it once below. A month outside 1 to 12 leaves no row chosen, which
        // requested reads as month 0.
        const QSignalBlocker quiet(m_months);
        m_months->setCurrentRow(m_cell.month >= 1 && m_cell.month <= 12 ? m_cell.month - 1 : -1);
    }
    visaDetail();
}

// The rows of the chosen kind booked to the chosen year and month, in table order, then an empty row and the
// total of their whole-unit reads.
void TDetail::visaDetail() {
    const StringGrid::Batch batch(*m_grid);
    m_grid->clearCells();
    // Two rows hold the header and one empty row; they are what stays when no kind is chosen.
    m_grid->setRows(2);
    // m_shown is updated before filling, so a later comparison in EditListBox1Click sees this
    // request as already shown.
    m_shown = requested();
    const QStringList headers{QStringLiteral("Datum"), QStringLiteral("Konto"), QStringLiteral("Summa"),
                              QStringLiteral("Kontoplan"), QStringLiteral("KontoNamn")};
    for (int column = 1; column <= 5; ++column)
        m_grid->setCell(column, 0, headers[column - 1]);
    // Kind 0 means neither radio button is checked, so only the headers are shown.
    if (m_shown.kind == 0) {
        m_session.kontoplan.first();
        return;
    }
    const ledger::MonthDetail detail =
        ledger::monthDetail(m_session, m_shown.kind == 1 ? ledger::EntryKind::Income : ledger::EntryKind::Expense,
                            m_shown.year, m_shown.month);
    const int n = static_cast<int>(detail.rows.size());
    // Rows are header, n data rows, an empty row, then the total. Example: with 4 rows, data sits
    // in rows 1 to 4, row 5 is empty, the total is in row 6, and setRows(7).
    m_grid->setRows(n + 3);
    for (int i = 0; i < n; ++i) {
        const ledger::DetailRow& row = detail.rows[static_cast<size_t>(i)];
        m_grid->setCell(1, i + 1, row.date);
        m_grid->setCell(2, i + 1, row.account);
        m_grid->setCell(3, i + 1, row.amount);
        m_grid->setCell(4, i + 1, row.category);
        m_grid->setCell(5, i + 1, row.name);
    }
    m_grid->setCell(2, n + 2, QStringLiteral("Totalt : "));
    m_grid->setCell(3, n + 2, QString::number(detail.total));
}

void TDetail::RadioButton2Click() {
    visaDetail();
}

void TDetail::RadioButton1Click() {
    visaDetail();
}

// A click on a new month also changes the current row; the grid is filled once.
void TDetail::EditListBox1Click() {
    if (requested() != m_shown)
        visaDetail();
}

TDetail::Shown TDetail::requested() const {
    // No month chosen gives month 0. Kind is 1 for income, 2 for expense and 0 when neither button
    // is checked.
    return Shown{m_year->date().year(), m_months->currentRow() + 1,
                 m_income->isChecked() ? 1 : (m_expense->isChecked() ? 2 : 0)};
}

void TDetail::AdvGlowButton11Click() {
    // Prints the grid as it stands, not data read again.
    m_printer.print(QStringLiteral("Detaljer"), printing::fromStringGrid(*m_grid), printing::detailFurniture(),
                    m_session.now());
}

void TDetail::AdvGlowButton1Click() {
    close();
}

// "Detaljer utgifter Mars 2026.pdf"
QString TDetail::proposedName(const QString& extension) const {
    // A kind of 0 is named "utgifter". Without a month the name leaves it out, as in "Detaljer
    // utgifter 2026.csv".
    const QString kind = m_shown.kind == 1 ? QStringLiteral("inkomster") : QStringLiteral("utgifter");
    const QString month = m_shown.month >= 1 ? saving::monthName(m_shown.month) + QLatin1Char(' ') : QString();
    return QStringLiteral("Detaljer %1 %2%3.%4").arg(kind, month).arg(m_shown.year).arg(extension);
}

void TDetail::saveDetailPdf() {
    saving::saveAs(m_dialogs, saving::Kind::Pdf, proposedName(QStringLiteral("pdf")), [this](const QString& path) {
        // Unlike the CSV export, the PDF is made from the grid's current contents.
        printing::savePdf(path, printing::fromStringGrid(*m_grid), printing::detailFurniture(), m_session.now());
    });
}

// The rows of the year, month and kind the grid shows, read again: the file holds the data as they stand.
void TDetail::exportDetailCsv() {
    // The selection is copied when the command is given, so the export writes the shown year,
    // month and kind even if the controls change while the file dialog is open.
    const Shown shown = m_shown;
    saving::saveAs(
        m_dialogs, saving::Kind::Csv, proposedName(QStringLiteral("csv")), [this, shown](const QString& path) {
            ledger::exportMonthDetail(m_session,
                                      shown.kind == 1 ? ledger::EntryKind::Income : ledger::EntryKind::Expense,
                                      shown.year, shown.month, path);
        });
}
