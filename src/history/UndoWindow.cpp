/*
 * Lists the logged changes and undoes or redoes them from buttons and from keys. The window owns
 * its own UndoCommands, bound to this window. The buttons call the same commands as the keys, and
 * every noted text, from either source, is shown under the list and rereads the log, so the list
 * follows each step. Changes appear in the order ledger::loggedChanges returns them, with those
 * taken back drawn in grey.
 */
#include "history/UndoWindow.h"

#include "history/UndoCommands.h"
#include "ledger/Undo.h"
#include "widgets/Controls.h"
#include "widgets/Guarded.h"

#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>

UndoWindow::UndoWindow(QWidget& mainWindow, ledger::Session& session, Dialogs& dialogs)
    : SecondaryWindow(mainWindow, dialogs, QStringLiteral("UndoWindow"), QStringLiteral("Ändringar"), QSize(640, 480)),
      m_session(session) {
    // The commands are bound to this window, so their keys act while this window is active.
    m_commands = new UndoCommands(session, dialogs, *this);
    m_list = new QTableWidget(0, 3, this);
    m_list->setObjectName(QStringLiteral("ChangeList"));
    m_list->setGeometry(8, 8, 616, 360);
    m_list->setHorizontalHeaderLabels({QStringLiteral("Tid"), QStringLiteral("Ändring"), QStringLiteral("Läge")});
    m_list->setColumnWidth(0, 130);
    m_list->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_list->setColumnWidth(2, 80);
    m_list->verticalHeader()->hide();
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The list only displays the log. Undo and redo always act on the history's own next step,
    // never on a chosen row.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setWordWrap(false);

    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("UndoNote"));
    m_note->setGeometry(8, 374, 616, 20);

    QPushButton* undo =
        controls::button(this, QStringLiteral("UndoButton"), QStringLiteral("Ångra senaste"), QRect(8, 402, 140, 33));
    QPushButton* redo =
        controls::button(this, QStringLiteral("RedoButton"), QStringLiteral("Gör om"), QRect(156, 402, 140, 33));
    QPushButton* close =
        controls::button(this, QStringLiteral("CloseButton"), QStringLiteral("Stäng"), QRect(524, 402, 100, 33));
    for (QPushButton* button : {undo, redo, close})
        button->setAutoDefault(false);
    undo->setToolTip(QStringLiteral("Ångra den senaste ändringen (Ctrl+Z)"));
    redo->setToolTip(QStringLiteral("Gör om den senast ångrade ändringen (Ctrl+Y)"));

    connectGuarded(undo, &QPushButton::clicked, this, m_dialogs, [this] { m_commands->undo(); });
    connectGuarded(redo, &QPushButton::clicked, this, m_dialogs, [this] { m_commands->redo(); });
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    // Warnings do not emit noted, so after a refusal the note and the list stay as they were.
    connectGuarded(m_commands, &UndoCommands::noted, this, m_dialogs, [this](const QString& text) {
        m_note->setText(text);
        refresh();
    });
}

void UndoWindow::showEvent(QShowEvent* event) {
    SecondaryWindow::showEvent(event);
    // The note is cleared on each show requested by the program, so an older message is not shown
    // again. Spontaneous shows keep it.
    if (!event->spontaneous()) {
        m_note->clear();
        guarded(m_dialogs, [this] { refresh(); });
    }
}

void UndoWindow::refresh() {
    const std::vector<ledger::LoggedChange> changes = ledger::loggedChanges(m_session);
    // setRowCount drops extra rows when the log has shrunk. Every remaining row gets new items on
    // each refresh.
    m_list->setRowCount(static_cast<int>(changes.size()));
    const QLocale locale;
    for (int row = 0; row < static_cast<int>(changes.size()); ++row) {
        const ledger::LoggedChange& change = changes[static_cast<size_t>(row)];
        // An invalid time gives an empty cell instead of a formatted invalid date.
        const QString when = change.madeAt.isValid() ? locale.toString(change.madeAt, QLocale::ShortFormat) : QString();
        const QStringList texts{when, change.description,
                                change.undone ? QStringLiteral("ångrad") : QStringLiteral("gjord")};
        for (int column = 0; column < 3; ++column) {
            auto* item = new QTableWidgetItem(texts[column]);
            if (change.undone)
                item->setForeground(QColor(0x80, 0x80, 0x80));
            m_list->setItem(row, column, item);
        }
    }
}
