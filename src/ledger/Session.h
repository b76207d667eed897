#pragma once

#include "ledger/Clock.h"
#include "store/BudgetMonth.h"
#include "store/Database.h"
#include "store/Files.h"
#include "store/InstanceLock.h"
#include "store/Settings.h"
#include "store/Table.h"

#include <QObject>
#include <QString>
#include <optional>

namespace ledger {

// What an operation changed, for the lists, grids and summaries that show it.
enum class Change : unsigned {
    Accounts = 1,  // accounts or their balances
    Entries = 2,   // income or expense rows
    Chart = 4,     // categories added
    Recurring = 8, // recurring expenses
    Budget = 16,   // a category's budget
    Balances = 32, // account balances only: no account added, removed or renamed
};
Q_DECLARE_FLAGS(Changes, Change)
Q_DECLARE_OPERATORS_FOR_FLAGS(Changes)

inline constexpr Changes kEverything =
    Changes(Change::Accounts) | Change::Entries | Change::Chart | Change::Recurring | Change::Budget | Change::Balances;

// One open database with its five tables, the settings file beside it, the break day and the one current budget
// month: what every operation works on. Each table is one cursor that every window shares.
class Session final : public QObject {
    Q_OBJECT
public:
    explicit Session(const Clock& clock, QObject* parent = nullptr);
    ~Session() override;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Takes the single-instance lock of `directory`, checks and opens its database (every page is read on the
    // day's first start, before that day's copy is made), opens the five tables in their order and brings the
    // program's side tables up to date. A refused database is left as it was. Throws store::Error naming the folder.
    void open(const QString& directory);
    void close();
    bool isOpen() const { return database.isOpen(); }
    // After the database file was replaced under the open connection (a restore): the side tables brought up to
    // date, every table read again, every view told.
    void reopenTables();
    const QString& directory() const { return m_directory; }
    QString settingsPath() const;

    const Clock& clock() const { return m_clock; }
    QDateTime now() const { return m_clock.now(); }

    store::Database database;
    store::Table konto;     // Konto2: the accounts
    store::Table inkomst;   // Inkomst: income
    store::Table utgift;    // Utgift: expenses
    store::Table kontoplan; // Kontoplan: the chart of accounts, by number
    store::Table period;    // Period: recurring expenses

    // The copy of the day in Backup/, made once a day; the path written, or empty when it already exists.
    QString backUpToday();

    // Reads the break day from data.ini when the file exists (the value as it stands, unclamped; the default when
    // the key is missing or no integer) and keeps it for this run. Nothing without the file: the break day stays 0.
    std::optional<int> readBreakDay();
    int breakDay() const { return m_breakDay; }
    // What data.ini was when the break day was read: anything but a regular file is neither read nor written
    // through (the break day is then the default).
    store::FileKind settingsKind() const { return m_settingsKind; }
    // Writes the break day to data.ini for the next start, creating the file when it did not exist; this run
    // keeps the break day it read. Throws store::Error "Unable to write to <path>".
    void writeBreakDay(int day);

    // The current budget month, shared by every entry.
    store::BudgetMonth budgetMonth() const { return m_budgetMonth; }
    void setBudgetMonthOf(const QDate& date);
    // The budget month of today.
    void setBudgetMonthToToday() { setBudgetMonthOf(now().date()); }

    // No copy of today's database existed when it was opened: the day's first start.
    bool firstStartToday() const { return m_firstStartToday; }

    // The program's version number, set at start-up.
    int versionNumber = 0;

    // Tells every view that shows what `what` names.
    void announce(Changes what) { emit changed(what); }

signals:
    void changed(ledger::Changes what);

private:
    void readDatesOfNewTexts();
    const Clock& m_clock;
    store::InstanceLock m_lock;
    QString m_directory;
    std::optional<store::Settings> m_settings; // present when data.ini existed at start-up
    int m_breakDay = 0;
    store::FileKind m_settingsKind = store::FileKind::Missing;
    bool m_firstStartToday = false;
    store::BudgetMonth m_budgetMonth;
};

} // namespace ledger
