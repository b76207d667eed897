#pragma once

#include <QWidget>

class DataGrid;
class Dialogs;
class QLabel;
class QMenu;
class QSpinBox;
namespace ledger {
class Session;
}

// The Kontoplan & Inställningar tab: the chart of accounts with its menu to add a category, the break day, and
// the button of the version check.
class ChartPanel final : public QWidget {
    Q_OBJECT
public:
    ChartPanel(ledger::Session& session, Dialogs& dialogs, QWidget* parent = nullptr);

    // Every change of the break-day control writes it to data.ini for the next start.
    void DBAdvSpinEdit1Change();
    // Shows the break day read at start-up; the control clamps it to 1..31 and its change writes that back,
    // unless `writeBack` is false (a data.ini that is not a regular file is not written through).
    void showBreakDay(int day, bool writeBack = true);
    // Where the database is, for the user to see.
    void showDatabaseFolder(const QString& folder);

signals:
    void addCategoryRequested();  // "Lägg till i kontoplan"
    void versionCheckRequested(); // "Ny version ?"
    void undoListRequested();     // the list of recent changes
    void backupRequested();       // "Säkerhetskopiera nu"
    void restoreRequested();      // "Återställ…"

private:
    ledger::Session& m_session;
    Dialogs& m_dialogs;
    DataGrid* m_chart = nullptr;
    QMenu* m_menu = nullptr;
    QSpinBox* m_breakDay = nullptr;
    QLabel* m_folder = nullptr;
    bool m_showingUnusedBreakDay = false; // the control shows a break day that is not written back
};
