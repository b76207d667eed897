/*
 * Binds the undo and redo keys on a given window to ledger::undo and ledger::redo, and turns each
 * result into feedback. A success or an empty history is emitted as a note through noted. Any
 * other refusal is shown as a warning.
 */
#include "history/UndoCommands.h"

#include "ledger/Undo.h"
#include "widgets/Guarded.h"

#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

namespace {

// Only these two refusals have a message of their own; any other refusal gives an empty text.
QString refusalText(ledger::Refusal refusal) {
    switch (refusal) {
    case ledger::Refusal::ChangedElsewhere:
        return QStringLiteral("Ändringen kan inte ångras eller göras om: en rad som den gällde har ändrats utanför "
                              "Slantvis sedan dess. Ingenting ändrades.");
    case ledger::Refusal::StillUsed:
        return QStringLiteral("Ändringen kan inte ångras: kontot eller kategorin som den lade till används av rader "
                              "som har lagts till sedan dess. Ingenting ändrades.");
    default:
        return {};
    }
}

} // namespace

UndoCommands::UndoCommands(ledger::Session& session, Dialogs& dialogs, QWidget& window)
    : QObject(&window), m_session(session), m_dialogs(dialogs) {
    // Both the shortcuts and this object are owned by the window, so they all go away with it.
    // With WindowShortcut, the keys act whenever that window or any widget on it is active. The
    // member pointer lets one lambda call either undo or redo.
    const auto bind = [&](const QKeySequence& keys, void (UndoCommands::*command)()) {
        auto* shortcut = new QShortcut(keys, &window);
        shortcut->setContext(Qt::WindowShortcut);
        connectGuarded(shortcut, &QShortcut::activated, this, m_dialogs, [this, command] { (this->*command)(); });
    };
    bind(QKeySequence(Qt::CTRL | Qt::Key_Z), &UndoCommands::undo);
    // Two key combinations are bound to redo.
    bind(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), &UndoCommands::redo);
    bind(QKeySequence(Qt::CTRL | Qt::Key_Y), &UndoCommands::redo);
}

// The note is "Ångrade: " followed by the text that ledger::undo returns on success.
void UndoCommands::undo() {
    const auto undone = ledger::undo(m_session);
    if (undone.ok())
        emit noted(QStringLiteral("Ångrade: ") + undone.value);
    else if (undone.refusal == ledger::Refusal::NothingToUndo)
        emit noted(QStringLiteral("Det finns inget att ångra."));
    else
        m_dialogs.warning(refusalText(undone.refusal));
}

void UndoCommands::redo() {
    const auto redone = ledger::redo(m_session);
    if (redone.ok())
        emit noted(QStringLiteral("Gjorde om: ") + redone.value);
    else if (redone.refusal == ledger::Refusal::NothingToRedo)
        emit noted(QStringLiteral("Det finns inget att göra om."));
    else
        m_dialogs.warning(refusalText(redone.refusal));
}
