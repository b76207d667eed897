#pragma once

#include "widgets/SecondaryWindow.h"

class QLabel;
class QTableWidget;
class UndoCommands;
namespace ledger {
class Session;
}

// "Ändringar": the recent changes, newest first, those taken back marked; steps back through them one at a time
// and forward again.
class UndoWindow final : public SecondaryWindow {
    Q_OBJECT
public:
    UndoWindow(QWidget& mainWindow, ledger::Session& session, Dialogs& dialogs);

    // Reads the log again into the list.
    void refresh();
    UndoCommands& commands() { return *m_commands; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    ledger::Session& m_session;
    UndoCommands* m_commands = nullptr;
    QTableWidget* m_list = nullptr;
    QLabel* m_note = nullptr;
};
