/*
 * Drives the import of one statement file into one account. chooseFile hands the path to readFile.
 * readFile reads the file with the remembered CSV layouts and either shows ImportLayoutPanel for
 * an unknown CSV or calls plan. plan turns m_statement into planned rows for the chosen account
 * and gives them to ImportPreviewModel. The model's categoriesChanged signal then refreshes the
 * summary and the Import button. importRows books the planned rows and then plans again, so the
 * rows just booked show as already booked. m_statement, m_path and m_accountKey are shared by
 * these methods, and plan is rerun whenever the account, the layout, the rules or the booked rows
 * may have changed.
 */
#include "transactions/ImportWindow.h"

#include "ledger/Session.h"
#include "ledger/import/Import.h"
#include "ledger/import/StatementFile.h"
#include "store/Amount.h"
#include "transactions/CategoryRulesDialog.h"
#include "transactions/ImportLayoutPanel.h"
#include "transactions/ImportPreview.h"
#include "widgets/Dialogs.h"
#include "widgets/Guarded.h"
#include "widgets/LedgerLists.h"
#include "widgets/PickList.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStandardPaths>
#include <QTableView>
#include <QVBoxLayout>

using ledger::EntryKind;
using namespace ledger::import;

namespace {

// Builds the combo box for one kind's default category. Its first item, "(ingen)", carries an
// empty key, which means no default.
QComboBox* categoryChoice(QWidget* parent, const char* name, PickListModel& list) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    // When the box is refilled, the earlier selection is restored by key. If that key is gone, the
    // box falls back to the empty first item. The lambda holds a reference to the list, so the
    // list must outlive the box. The box is the connection's context object, so the connection
    // ends when the box is destroyed.
    const auto fill = [box, &list] {
        const QVariant chosen = box->currentData();
        box->clear();
        box->addItem(QStringLiteral("(ingen)"), QString());
        picklist::appendItems(box, list, picklist::nameWithKey);
        const int at = box->findData(chosen);
        box->setCurrentIndex(at < 0 ? 0 : at);
    };
    fill();
    // Filled again only when the items changed: a refill that finds the same items leaves the model as it is.
    QObject::connect(&list, &QAbstractItemModel::modelReset, box, fill);
    return box;
}

// Gives the singular form for exactly 1 and the plural form for every other count, 0 included.
QString rowsText(int n) {
    return n == 1 ? QStringLiteral("1 rad") : QStringLiteral("%1 rader").arg(n);
}

} // namespace

ImportWindow::ImportWindow(QWidget& mainWindow, ledger::Session& session, Dialogs& dialogs, AccountLists& accounts,
                           CategoryLists& categories)
    : SecondaryWindow(mainWindow, dialogs, QStringLiteral("ImportWindow"), QStringLiteral("Importera kontoutdrag"),
                      QSize(900, 660)),
      m_session(session), m_accounts(accounts), m_categories(categories) {
    auto* layout = new QVBoxLayout(this);

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QStringLiteral("Fil:"), this));
    m_file = new QLineEdit(this);
    m_file->setObjectName(QStringLiteral("ImportFile"));
    m_file->setReadOnly(true);
    m_file->setPlaceholderText(QStringLiteral("CSV från banken, OFX, QFX eller QIF"));
    fileRow->addWidget(m_file, 1);
    auto* choose = new QPushButton(QStringLiteral("Välj fil…"), this);
    choose->setObjectName(QStringLiteral("ChooseFileButton"));
    fileRow->addWidget(choose);
    fileRow->addSpacing(16);
    fileRow->addWidget(new QLabel(QStringLiteral("Till konto:"), this));
    m_account = new QComboBox(this);
    m_account->setObjectName(QStringLiteral("ImportAccount"));
    // The combo box shows the shared account list, so its rows line up with the model's keys(), as
    // chosenAccount and chooseAccount rely on.
    m_account->setModel(&accounts.model());
    m_account->setMinimumWidth(180);
    fileRow->addWidget(m_account);
    layout->addLayout(fileRow);

    m_format = new QLabel(this);
    m_format->setObjectName(QStringLiteral("ImportFormat"));
    layout->addWidget(m_format);
    m_layout = new ImportLayoutPanel(this);
    m_layout->hide();
    layout->addWidget(m_layout);

    m_preview = new ImportPreviewModel(categories.expense(), categories.income(), this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("ImportPreview"));
    m_grid->setModel(m_preview);
    // Only the Category column gets the combo-box editor. The model's flags decide which of its
    // cells may actually be edited.
    m_grid->setItemDelegateForColumn(ImportPreviewModel::Category, new CategoryDelegate(m_grid));
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                            QAbstractItemView::EditKeyPressed);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(20);
    m_grid->setWordWrap(false);
    m_grid->setColumnWidth(ImportPreviewModel::Line, 40);
    m_grid->setColumnWidth(ImportPreviewModel::Date, 80);
    m_grid->setColumnWidth(ImportPreviewModel::Text, 230);
    m_grid->setColumnWidth(ImportPreviewModel::Amount, 90);
    m_grid->setColumnWidth(ImportPreviewModel::Kind, 60);
    m_grid->setColumnWidth(ImportPreviewModel::Category, 190);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_grid, 1);

    auto* defaults = new QHBoxLayout;
    defaults->addWidget(new QLabel(QStringLiteral("Utgifter utan kategori:"), this));
    m_defaultExpense = categoryChoice(this, "DefaultExpenseCategory", categories.expense());
    defaults->addWidget(m_defaultExpense, 1);
    defaults->addSpacing(16);
    defaults->addWidget(new QLabel(QStringLiteral("Inkomster utan kategori:"), this));
    m_defaultIncome = categoryChoice(this, "DefaultIncomeCategory", categories.income());
    defaults->addWidget(m_defaultIncome, 1);
    layout->addLayout(defaults);

    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("ImportNote"));
    m_note->setWordWrap(true);
    m_note->setStyleSheet(QStringLiteral("color: #B02020"));
    layout->addWidget(m_note);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("ImportSummary"));
    m_summary->setWordWrap(true);
    layout->addWidget(m_summary);

    auto* buttons = new QHBoxLayout;
    auto* rules = new QPushButton(QStringLiteral("Kategoriregler…"), this);
    rules->setObjectName(QStringLiteral("RulesButton"));
    m_import = new QPushButton(QStringLiteral("Importera"), this);
    m_import->setObjectName(QStringLiteral("ImportButton"));
    auto* close = new QPushButton(QStringLiteral("Stäng"), this);
    close->setObjectName(QStringLiteral("CloseButton"));
    // With auto-default off, pressing Enter in the window does not click any of these buttons.
    for (QPushButton* button : {choose, rules, m_import, close})
        button->setAutoDefault(false);
    buttons->addWidget(rules);
    buttons->addStretch();
    buttons->addWidget(m_import);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    connectGuarded(choose, &QPushButton::clicked, this, m_dialogs, [this] { chooseFile(); });
    connectGuarded(m_account, &QComboBox::activated, this, m_dialogs, [this] {
        // The key is stored before planning, so a refill of the shared list can restore this
        // choice.
        m_accountKey = chosenAccount();
        plan();
    });
    // A refill of the shared list drops every choice: this window keeps its own.
    connect(&accounts.model(), &PickListModel::refilled, this, [this] { chooseAccount(m_accountKey); });
    // A default applies as soon as it is picked. activated fires only on a user action, so the
    // refill in categoryChoice does not trigger it.
    connect(m_defaultExpense, &QComboBox::activated, this,
            [this] { m_preview->setDefaultCategory(EntryKind::Expense, m_defaultExpense->currentData().toString()); });
    connect(m_defaultIncome, &QComboBox::activated, this,
            [this] { m_preview->setDefaultCategory(EntryKind::Income, m_defaultIncome->currentData().toString()); });
    connect(m_preview, &ImportPreviewModel::categoriesChanged, this, [this] { showSummary(); });
    connectGuarded(m_layout, &ImportLayoutPanel::applyRequested, this, m_dialogs, [this] { applyLayout(); });
    // When the delimiter changes, the first 20 records are read again and split anew. A read
    // failure shows a warning and leaves the panel as it was.
    connect(m_layout, &ImportLayoutPanel::delimiterChanged, this, [this](QChar delimiter) {
        try {
            m_layout->setRecords(firstCsvRecords(m_path, delimiter, 20));
        } catch (const ReadFailure& failure) {
            m_dialogs.warning(failure.message);
        }
    });
    connectGuarded(rules, &QPushButton::clicked, this, m_dialogs, [this] { editRules(); });
    connectGuarded(m_import, &QPushButton::clicked, this, m_dialogs, [this] { importRows(); });
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    // With no statement yet, the summary is empty and the Import button is disabled.
    showSummary();
}

ImportWindow::~ImportWindow() = default;

void ImportWindow::showEvent(QShowEvent* event) {
    SecondaryWindow::showEvent(event);
    // Runs only when the program shows the window, not when the window system restores it.
    if (!event->spontaneous()) {
        chooseAccount(m_accountKey);
        // What is booked may have changed since the window was last open (an undo, a delete).
        guarded(m_dialogs, [this] { plan(); });
    }
}

QString ImportWindow::chosenAccount() const {
    const int at = m_account->currentIndex();
    const QStringList& keys = m_accounts.model().keys();
    // Returns an empty key when nothing is selected or the index lies outside the keys.
    return at >= 0 && at < keys.size() ? keys[at] : QString();
}

void ImportWindow::chooseAccount(const QString& key) {
    // If the key is no longer in the list, indexOf gives -1. The selection and m_accountKey are
    // then cleared, so a deleted account is not picked again.
    m_account->setCurrentIndex(key.isEmpty() ? -1 : static_cast<int>(m_accounts.model().keys().indexOf(key)));
    if (m_account->currentIndex() < 0)
        m_accountKey.clear();
}

void ImportWindow::chooseFile() {
    // The first dialog opens in the downloads folder. Later ones open in the folder of the last
    // file read.
    const QString start = m_path.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)
                                           : QFileInfo(m_path).path();
    const QString path =
        QFileDialog::getOpenFileName(this, QStringLiteral("Välj kontoutdrag"), start,
                                     QStringLiteral("Kontoutdrag (*.csv *.txt *.ofx *.qfx *.qif);;Alla filer (*)"));
    if (!path.isEmpty())
        readFile(path);
}

void ImportWindow::readFile(const QString& path) {
    m_path = path;
    m_file->setText(QDir::toNativeSeparators(path));
    // All state from the previous file is dropped first, so a failed read leaves an empty preview
    // and no stale statement.
    m_statement.reset();
    m_preview->clear();
    m_layout->hide();
    m_format->clear();
    m_note->clear();
    try {
        // Passing the remembered layouts lets a CSV whose shape matches one of them be read
        // without the mapping step.
        m_statement = readStatementFile(path, rememberedLayouts(m_session));
    } catch (const ReadFailure& failure) {
        m_dialogs.warning(failure.message);
        showSummary();
        return;
    }
    // The file was read, but its columns are unknown. The panel is filled from the statement's
    // first records and planning waits for applyLayout.
    if (m_statement->needsLayout) {
        m_format->setText(QStringLiteral("Slantvis känner inte igen filens kolumner. Ange vilken kolumn som är vad "
                                         "och välj \"Läs filen så\"; nästa fil med samma rubriker läses sedan "
                                         "direkt."));
        m_layout->present(m_statement->layout, m_statement->firstRecords);
        showSummary();
        return;
    }
    // A remembered layout matched, so the panel shows that layout over the first 20 records and
    // the user can still adjust it.
    if (m_statement->kind == FileKind::MappedCsv)
        m_layout->present(m_statement->layout, firstCsvRecords(path, m_statement->layout.delimiter, 20));
    plan();
}

void ImportWindow::applyLayout() {
    if (m_path.isEmpty())
        return;
    const CsvLayout layout = m_layout->layout();
    // The layout is checked before the file is read. On a problem or a read failure, the earlier
    // m_statement and preview stay as they were.
    if (const QString problem = layoutProblem(layout); !problem.isEmpty()) {
        m_dialogs.warning(problem);
        return;
    }
    try {
        // Only the layout from the panel is passed, with no remembered layouts, so it decides how
        // the file is read.
        m_statement = readStatementFile(m_path, {}, layout);
    } catch (const ReadFailure& failure) {
        m_dialogs.warning(failure.message);
        return;
    }
    plan();
}

void ImportWindow::plan() {
    // Without a usable statement there is nothing to plan, and the preview is emptied.
    if (!m_statement || m_statement->needsLayout) {
        m_preview->clear();
        return;
    }
    const Statement& statement = *m_statement;
    const QString kind = statement.kind == FileKind::BankCsv ? statement.format + QStringLiteral(" (CSV)")
                         : statement.kind == FileKind::Ofx   ? QStringLiteral("OFX")
                         : statement.kind == FileKind::Qif   ? QStringLiteral("QIF")
                                                             : QStringLiteral("CSV med dina kolumner");
    m_format->setText(
        QStringLiteral("%1: %2, %3 lästa").arg(statement.fileName, kind, rowsText(int(statement.rows.size()))));
    // With no account chosen, an empty key is passed to planImport. The resulting
    // categoriesChanged signal refreshes the summary.
    m_preview->setRows(planImport(m_session, chosenAccount(), statement.rows), statement.unread);
    m_note->setText(unreadSummary(statement));
}

void ImportWindow::showSummary() {
    const int fresh = m_preview->newRows();
    QString text;
    // The sum adds the amount of every new row as stored, whether the row is an income or an
    // expense. Rows that are not expenses count as incomes. For example, 3 new rows with 2
    // expenses give 1 income.
    if (m_statement && !m_statement->needsLayout) {
        int expenses = 0;
        Amount sum = 0;
        for (const PlannedRow& row : m_preview->planned()) {
            if (row.booked)
                continue;
            expenses += row.kind == EntryKind::Expense ? 1 : 0;
            sum += row.source.amount;
        }
        const int incomes = fresh - expenses;
        text = QStringLiteral("%1 att boka (%2, %3, sammanlagt %4), %5 redan bokförda, %6 går inte att läsa.")
                   .arg(rowsText(fresh))
                   .arg(expenses == 1 ? QStringLiteral("1 utgift") : QStringLiteral("%1 utgifter").arg(expenses))
                   .arg(incomes == 1 ? QStringLiteral("1 inkomst") : QStringLiteral("%1 inkomster").arg(incomes))
                   .arg(store::money2(sum))
                   .arg(m_preview->bookedRows())
                   .arg(m_preview->unreadRows());
        if (m_account->currentIndex() < 0)
            text += QStringLiteral(" Välj konto.");
        if (const int missing = m_preview->rowsWithoutCategory())
            text += QStringLiteral(" %1 saknar kategori.").arg(rowsText(missing));
    }
    m_summary->setText(text);
    // The button is enabled whenever there is a new row, even with no account or with missing
    // categories. importRows checks those cases and warns.
    m_import->setEnabled(fresh > 0);
}

void ImportWindow::importRows() {
    if (!m_statement || m_statement->needsLayout)
        return;
    const QString account = chosenAccount();
    if (account.isEmpty()) {
        m_dialogs.warning(QStringLiteral("Inget konto valt"));
        return;
    }
    // The import is all or nothing, so one row without a category stops it before anything is
    // booked.
    if (const int missing = m_preview->rowsWithoutCategory()) {
        m_dialogs.warning(QStringLiteral("%1 saknar kategori. Välj kategori för varje rad, eller en kategori för "
                                         "resten, innan du importerar. Ingenting har importerats.")
                              .arg(rowsText(missing)));
        return;
    }
    std::optional<RememberedLayout> remember;
    // A layout is remembered only for the plain and mapped CSV kinds. A BankCsv, OFX or QIF
    // statement passes none.
    if (m_statement->kind == FileKind::Csv || m_statement->kind == FileKind::MappedCsv)
        remember = RememberedLayout{m_statement->shape, m_statement->layout};
    const auto imported =
        ledger::import::importRows(m_session, account, m_statement->fileName, m_preview->planned(), remember);
    switch (imported.refusal) {
    case ledger::Refusal::None:
        break;
    case ledger::Refusal::AccountGone:
        m_dialogs.warning(QStringLiteral("Det valda kontot finns inte längre. Välj konto igen."));
        return;
    case ledger::Refusal::NoCategory:
        m_dialogs.warning(QStringLiteral("En kategori som valts finns inte längre i kontoplanen. Välj kategori igen. "
                                         "Ingenting har importerats."));
        // Planning again shows the categories as the ledger now has them.
        plan();
        return;
    case ledger::Refusal::WouldOverflow:
        m_dialogs.warning(QStringLiteral("Raderna kan inte bokas: kontots saldo skulle bli större än vad programmet "
                                         "kan lagra. Ingenting har importerats."));
        return;
    default:
        m_dialogs.warning(QStringLiteral("Inget konto valt"));
        return;
    }
    const ImportOutcome outcome = imported.value;
    QString text =
        outcome.booked == 0
            ? QStringLiteral("Alla rader i %1 är redan bokförda. Ingenting importerades.").arg(m_statement->fileName)
            : QStringLiteral("%1 från %2 bokfördes på %3.")
                  .arg(rowsText(outcome.booked), m_statement->fileName, m_account->currentText());
    if (outcome.booked > 0 && outcome.skipped > 0)
        text += QStringLiteral(" %1 var redan bokförda.").arg(rowsText(outcome.skipped));
    if (outcome.booked > 0)
        text += QStringLiteral(" Ctrl+Z i huvudfönstret ångrar hela importen.");
    m_dialogs.information(text);
    // Planning again marks the rows just booked as already booked, which disables Import until
    // something new appears.
    plan();
}

void ImportWindow::editRules() {
    // The dialog is modal. Planning afterwards applies any changed rules, while setRows keeps the
    // categories the user picked by hand.
    CategoryRulesDialog rules(m_session, m_dialogs, m_categories, this);
    rules.exec();
    plan();
}
