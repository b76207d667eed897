#pragma once

#include <QObject>

class Dialogs;
class QWidget;
namespace ledger {
class Session;
}

// Ctrl+Z takes back the newest change, Ctrl+Shift+Z and Ctrl+Y make again the one taken back last, in the window
// they are given to and in everything on it (a text box keeps its own Ctrl+Z for its text). What was done is
// told in a short note; a refusal in a warning that says why.
class UndoCommands final : public QObject {
    Q_OBJECT
public:
    UndoCommands(ledger::Session& session, Dialogs& dialogs, QWidget& window);

    void undo();
    void redo();

signals:
    // "Ångrade: utgift 899,00 kr, Lönekonto, 2026-03-02", "Gjorde om: …", "Det finns inget att ångra."
    void noted(const QString& text);

private:
    ledger::Session& m_session;
    Dialogs& m_dialogs;
};
