/*
 * Shows the backup copies of the session's database and restores the one chosen. The list is read
 * again from ledger::backupCopies each time the program shows the window and after every restore
 * attempt. m_copies holds the copies in the same order as the table rows, so a row number indexes
 * it directly. A restore runs only after the user answers a question, goes through
 * ledger::restoreBackup, and ends by telling where the database as it was has been kept.
 */
#include "history/RestoreWindow.h"

#include "ledger/Backups.h"
#include "widgets/Controls.h"
#include "widgets/Dialogs.h"
#include "widgets/Guarded.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>

RestoreWindow::RestoreWindow(QWidget& mainWindow, ledger::Session& session, Dialogs& dialogs)
    : SecondaryWindow(mainWindow, dialogs, QStringLiteral("RestoreWindow"), QStringLiteral("Återställ säkerhetskopia"),
                      QSize(640, 480)),
      m_session(session) {
    auto* hint = new QLabel(QStringLiteral("Välj en säkerhetskopia att återställa. Databasen som den är nu sparas "
                                           "först som en egen kopia, så att återställningen kan tas tillbaka."),
                            this);
    hint->setWordWrap(true);
    hint->setGeometry(8, 8, 616, 36);
    m_list = new QTableWidget(0, 4, this);
    m_list->setObjectName(QStringLiteral("BackupList"));
    m_list->setGeometry(8, 48, 616, 346);
    m_list->setHorizontalHeaderLabels(
        {QStringLiteral("Skapad"), QStringLiteral("Storlek"), QStringLiteral("Poster"), QStringLiteral("Fil")});
    m_list->setColumnWidth(0, 130);
    m_list->setColumnWidth(1, 80);
    m_list->setColumnWidth(2, 70);
    m_list->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    m_list->verticalHeader()->hide();
    // The table is read-only and selects one whole row at a time, so currentRow always names at
    // most one copy.
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setWordWrap(false);

    QPushButton* restore = controls::button(this, QStringLiteral("RestoreSelectedButton"),
                                            QStringLiteral("Återställ vald kopia"), QRect(8, 402, 180, 33));
    QPushButton* close =
        controls::button(this, QStringLiteral("CloseButton"), QStringLiteral("Stäng"), QRect(524, 402, 100, 33));
    // With auto-default off, pressing Enter while a button has focus does not trigger a restore or
    // close the window.
    restore->setAutoDefault(false);
    close->setAutoDefault(false);
    connectGuarded(restore, &QPushButton::clicked, this, m_dialogs, [this] { restoreChosen(); });
    connect(close, &QPushButton::clicked, this, &QDialog::close);
}

void RestoreWindow::showEvent(QShowEvent* event) {
    SecondaryWindow::showEvent(event);
    // Only a show requested by the program rereads the list. A spontaneous show comes from the
    // window system and keeps the list as it was.
    if (!event->spontaneous())
        guarded(m_dialogs, [this] { refresh(); });
}

void RestoreWindow::refresh() {
    m_copies = ledger::backupCopies(m_session);
    m_list->setRowCount(static_cast<int>(m_copies.size()));
    const QLocale locale;
    for (int row = 0; row < static_cast<int>(m_copies.size()); ++row) {
        const store::BackupCopy& copy = m_copies[static_cast<size_t>(row)];
        // A negative entry count is shown as "skadad". A copy with a problem is drawn dark red in
        // every cell, with the problem as the tooltip.
        const QStringList texts{locale.toString(copy.made, QStringLiteral("yyyy-MM-dd HH:mm")),
                                locale.formattedDataSize(copy.bytes),
                                copy.entries >= 0 ? locale.toString(copy.entries) : QStringLiteral("skadad"),
                                QFileInfo(copy.path).fileName()};
        for (int column = 0; column < 4; ++column) {
            auto* item = new QTableWidgetItem(texts[column]);
            item->setTextAlignment((column == 1 || column == 2 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
            if (!copy.problem.isEmpty()) {
                item->setForeground(QColor(0x90, 0x20, 0x20));
                item->setToolTip(copy.problem);
            }
            m_list->setItem(row, column, item);
        }
    }
    // The first copy in the order backupCopies returns is selected, so the button acts on it until
    // another row is chosen.
    if (!m_copies.empty())
        m_list->selectRow(0);
}

void RestoreWindow::restoreChosen() {
    const int row = m_list->currentRow();
    // currentRow is -1 when no row is current. The upper bound also keeps the index inside
    // m_copies.
    if (row < 0 || row >= static_cast<int>(m_copies.size())) {
        m_dialogs.warning(QStringLiteral("Välj först den säkerhetskopia som ska återställas."));
        return;
    }
    // The copy is taken by value because the refresh calls below replace m_copies.
    const store::BackupCopy copy = m_copies[static_cast<size_t>(row)];
    // A copy already known to have a problem is refused before any question is asked.
    if (!copy.problem.isEmpty()) {
        m_dialogs.warning(copy.problem + QStringLiteral(" Ingenting ändrades."));
        return;
    }
    const QString made = QLocale().toString(copy.made, QStringLiteral("yyyy-MM-dd HH:mm"));
    if (!m_dialogs.question(QStringLiteral("Återställa säkerhetskopian från %1 (%2 poster)? Databasen som den är nu "
                                           "sparas först som en egen kopia.")
                                .arg(made)
                                .arg(copy.entries)))
        return;
    // On failure the message is not taken from the refusal; it comes from a fresh
    // store::inspectCopy of the file. The list is reread in both outcomes.
    const auto restored = ledger::restoreBackup(m_session, copy.path);
    if (!restored.ok()) {
        m_dialogs.warning(store::inspectCopy(copy.path).problem + QStringLiteral(" Ingenting ändrades."));
        refresh();
        return;
    }
    // The refresh comes before the message, so the list already shows the folder as it is now.
    refresh();
    m_dialogs.information(QStringLiteral("Säkerhetskopian från %1 är återställd. Databasen som den var före "
                                         "återställningen finns sparad som %2.")
                              .arg(made, QDir::toNativeSeparators(restored.value.keptAs)));
}
