/*
 * Builds the settings tab. It holds a grid bound to the session's chart of accounts, whose context
 * menu offers "add a category" and a CSV export, plus the break-day spin control, a label naming
 * the database folder, and buttons that only emit signals for the version check, undo list, backup
 * and restore. Only the CSV export and the break day act on the session here; all other work is
 * left to whoever connects to the signals. The m_showingUnusedBreakDay flag lets showBreakDay set
 * the control without its change handler writing the value to the session.
 */
#include "budget/ChartPanel.h"

#include "ledger/Export.h"
#include "ledger/Session.h"
#include "widgets/Controls.h"
#include "widgets/DataGrid.h"
#include "widgets/Guarded.h"
#include "widgets/Saving.h"
#include "widgets/SpinEdit.h"

#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

ChartPanel::ChartPanel(ledger::Session& session, Dialogs& dialogs, QWidget* parent)
    : QWidget(parent), m_session(session), m_dialogs(dialogs) {
    setObjectName(QStringLiteral("AdvNavBarPanel5"));
    m_chart = new DataGrid(this);
    m_chart->setObjectName(QStringLiteral("DBAdvGrid1"));
    m_chart->setGeometry(0, 0, 385, 389);
    m_chart->setContextMenuPolicy(Qt::CustomContextMenu);
    m_chart->bind(session.kontoplan, m_dialogs,
                  {{{}, {}, 32, Qt::AlignLeft},
                   {QStringLiteral("KPnamn"), QStringLiteral("Kontonamn"), 178, Qt::AlignLeft},
                   {QStringLiteral("KPnummer"), QStringLiteral("Kontonummer"), 80, Qt::AlignLeft},
                   {QStringLiteral("KPtyp"), QStringLiteral("Kontotyp"), 64, Qt::AlignLeft}});
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("PopupMenu2"));
    QAction* add = m_menu->addAction(QStringLiteral("Lägg till i kontoplan"));
    add->setObjectName(QStringLiteral("Lggtillkonto1"));
    m_menu->addSeparator();
    QAction* csv = m_menu->addAction(saving::commandText(saving::Kind::Csv));
    csv->setObjectName(QStringLiteral("ChartCsvAction"));
    connectGuarded(csv, &QAction::triggered, this, m_dialogs, [this] {
        saving::saveAs(
            m_dialogs, saving::Kind::Csv,
            QStringLiteral("Kontoplan %1.csv").arg(m_session.now().date().toString(u"yyyy-MM-dd")),
            [this](const QString& path) { (void)ledger::exportTable(m_session, ledger::ExportTable::Chart, path); });
    });

    m_breakDay = new SpinEdit(this);
    m_breakDay->setObjectName(QStringLiteral("DBAdvSpinEdit1"));
    m_breakDay->setGeometry(480, 200, 57, 26);
    // The range clamps any value set later, so a break day of 40 shows as 31.
    m_breakDay->setRange(1, 31);
    m_breakDay->setValue(1);
    QFont spinFont(QStringLiteral("MS Sans Serif"));
    spinFont.setPixelSize(13);
    m_breakDay->setFont(spinFont);
    QPushButton* caption =
        controls::boldLabel(this, QStringLiteral("AdvGlowButton10"), QStringLiteral("Brytningsdag för budgetmånad"),
                            QRect(544, 200, 201, 21));
    caption->setToolTip(QStringLiteral("per månad"));
    QPushButton* version = controls::button(this, QStringLiteral("AdvGlowButton14"), QStringLiteral("Ny version ?"),
                                            QRect(616, 256, 97, 21));
    version->setToolTip(QStringLiteral("Kontrollera om det finns ny version"));
    QPushButton* changes = controls::button(this, QStringLiteral("UndoListButton"),
                                            QStringLiteral("Ångra och gör om ändringar…"), QRect(544, 296, 201, 24));
    QPushButton* backup = controls::button(this, QStringLiteral("BackupNowButton"),
                                           QStringLiteral("Säkerhetskopiera nu"), QRect(544, 326, 201, 24));
    backup->setToolTip(QStringLiteral("Kopierar databasen nu till mappen Backup"));
    QPushButton* restore =
        controls::button(this, QStringLiteral("RestoreButton"), QStringLiteral("Återställ…"), QRect(544, 356, 201, 24));
    restore->setToolTip(QStringLiteral("Återställer databasen från en säkerhetskopia"));
    m_folder = new QLabel(this);
    m_folder->setObjectName(QStringLiteral("DatabaseFolder"));
    m_folder->setGeometry(400, 16, 370, 48);
    m_folder->setWordWrap(true);
    m_folder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_folder->setStyleSheet(QStringLiteral("color: #0B1B3A; background: transparent;"));
    changes->setToolTip(QStringLiteral("De senaste ändringarna, att ångra eller göra om (Ctrl+Z, Ctrl+Y)"));

    connect(m_chart, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_menu->popup(m_chart->viewport()->mapToGlobal(at)); });
    connect(add, &QAction::triggered, this, &ChartPanel::addCategoryRequested);
    connect(version, &QPushButton::clicked, this, &ChartPanel::versionCheckRequested);
    connect(changes, &QPushButton::clicked, this, &ChartPanel::undoListRequested);
    connect(backup, &QPushButton::clicked, this, &ChartPanel::backupRequested);
    connect(restore, &QPushButton::clicked, this, &ChartPanel::restoreRequested);
    // textChanged fires on every edit and on setValue as well, so the handler itself decides
    // whether to write.
    connectGuarded(m_breakDay, &QSpinBox::textChanged, this, m_dialogs, [this] { DBAdvSpinEdit1Change(); });
}

void ChartPanel::showDatabaseFolder(const QString& folder) {
    m_folder->setText(QStringLiteral("Databasen finns i %1").arg(QDir::toNativeSeparators(folder)));
}

void ChartPanel::showBreakDay(int day, bool writeBack) {
    // The flag is raised only around setValue, so the handler, which runs during setValue, sees
    // it. For example, showBreakDay(40, false) shows 31 without writing it back.
    m_showingUnusedBreakDay = !writeBack;
    m_breakDay->setValue(day);
    m_showingUnusedBreakDay = false;
}

// A text that is no integer (an emptied control) writes the minimum. Nothing is written before start-up.
void ChartPanel::DBAdvSpinEdit1Change() {
    // An empty session directory means start-up is not finished, so nothing is written.
    if (m_session.directory().isEmpty() || m_showingUnusedBreakDay)
        return;
    bool ok = false;
    // Emptied or unparsable text falls back to the minimum, 1.
    int day = m_breakDay->text().trimmed().toInt(&ok);
    if (!ok)
        day = m_breakDay->minimum();
    m_session.writeBreakDay(day);
}
