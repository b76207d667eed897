#pragma once

#include "store/Backup.h"
#include "widgets/SecondaryWindow.h"

#include <vector>

class QTableWidget;
namespace ledger {
class Session;
}

// "Återställ säkerhetskopia": the copies in Backup/ with their date, size and number of entries; restores the one
// chosen after a question, keeping the database as it was as a copy of its own first.
class RestoreWindow final : public SecondaryWindow {
    Q_OBJECT
public:
    RestoreWindow(QWidget& mainWindow, ledger::Session& session, Dialogs& dialogs);

    void refresh();
    // Restores the copy on the list's current row.
    void restoreChosen();

protected:
    void showEvent(QShowEvent* event) override;

private:
    ledger::Session& m_session;
    QTableWidget* m_list = nullptr;
    std::vector<store::BackupCopy> m_copies;
};
