#include "ledger/Session.h"

#include "ledger/Undo.h"
#include "store/Backup.h"
#include "store/RowHistory.h"
#include "store/Schema.h"
#include "store/SearchTables.h"

#include <QDir>

namespace ledger {

Session::Session(const Clock& clock, QObject* parent)
    : QObject(parent), konto(database, QStringLiteral("Konto2"), QStringLiteral("Konto")),
      inkomst(database, QStringLiteral("Inkomst"), QStringLiteral("Id")),
      utgift(database, QStringLiteral("Utgift"), QStringLiteral("Id")),
      kontoplan(database, QStringLiteral("Kontoplan"), QString(), QStringLiteral("KPnummer")),
      period(database, QStringLiteral("Period"), QStringLiteral("Id")), m_clock(clock) {}

Session::~Session() {
    close();
}

void Session::open(const QString& directory) {
    close();
    m_directory = directory;
    try {
        if (QDir(directory).exists())
            m_lock.acquire(directory);
        const bool copiedToday = store::hasBackupOf(directory, now().date());
        m_firstStartToday = !copiedToday;
        database.open(directory, copiedToday ? store::Database::Check::Small : store::Database::Check::Whole);
        for (store::Table* table : {&konto, &inkomst, &utgift, &kontoplan, &period})
            table->open();
        // Only once every table is known to be there: a refused database is left exactly as it was.
        store::upgradeSchema(database);
        store::rowhistory::install(database, recordedTables());
        readDatesOfNewTexts();
    } catch (const store::Error& e) {
        close();
        throw store::Error(QStringLiteral("Slantvis kan inte öppna sin databas i %1.\n\n%2")
                               .arg(QDir::toNativeSeparators(directory), e.message()));
    }
}

// The days of the date texts written since the last start, so that the first search by date does not read them
// (all of them after the file first gets its search tables). A file that cannot be written is searched all the
// same: the search reads them as it goes.
void Session::readDatesOfNewTexts() {
    try {
        store::readNewDateTexts(database, now().date());
    } catch (const store::Error&) {
    }
}

void Session::reopenTables() {
    store::upgradeSchema(database);
    store::rowhistory::install(database, recordedTables());
    readDatesOfNewTexts();
    for (store::Table* table : {&konto, &inkomst, &utgift, &kontoplan, &period}) {
        table->close();
        table->open();
    }
    announce(kEverything);
}

void Session::close() {
    database.close();
    m_lock.release();
}

QString Session::settingsPath() const {
    return QDir(m_directory).filePath(QStringLiteral("data.ini"));
}

QString Session::backUpToday() {
    return store::backupOncePerDay(database, now().date());
}

std::optional<int> Session::readBreakDay() {
    store::Settings file(settingsPath());
    m_settingsKind = file.kind();
    if (m_settingsKind == store::FileKind::Missing)
        return std::nullopt;
    m_settings.emplace(std::move(file));
    m_breakDay = m_settings->readBreakDay();
    if (m_settingsKind == store::FileKind::Regular)
        store::tightenMode(settingsPath(), 0600);
    return m_breakDay;
}

void Session::writeBreakDay(int day) {
    m_settings.value_or(store::Settings(settingsPath())).writeBreakDay(day);
}

void Session::setBudgetMonthOf(const QDate& date) {
    m_budgetMonth = store::budgetMonthOf(date, m_breakDay);
}

} // namespace ledger
