/*
 * Sets up the shared Program. The constructor binds the five tables to one database, each by table
 * name and key column. It takes dialogs, clock and URL opener from the options, or owns default
 * ones. databaseDirectoryBesideExecutable finds the Db folder next to the executable.
 * createWindows builds the windows with form1 first and then binds the main window's grids.
 * openTables must run after databaseDirectory is set. It picks how thoroughly to check the
 * database from whether today's backup exists.
 */
#include "app/Program.h"

#include "accounts/TForm6.h"
#include "accounts/TForm7.h"
#include "app/TForm1.h"
#include "app/TSplash.h"
#include "budget/TDetail.h"
#include "budget/TForm5.h"
#include "store/Backup.h"
#include "store/Files.h"
#include "transactions/TForm3.h"

#include <unistd.h>

// Kontoplan is given an empty third argument and its key as a fourth, unlike the other four
// tables.
Program::Program(ProgramOptions options)
    : konto(database, QStringLiteral("Konto2"), QStringLiteral("Konto")),
      inkomst(database, QStringLiteral("Inkomst"), QStringLiteral("Id")),
      utgift(database, QStringLiteral("Utgift"), QStringLiteral("Id")),
      kontoplan(database, QStringLiteral("Kontoplan"), QString(), QStringLiteral("KPnummer")),
      period(database, QStringLiteral("Period"), QStringLiteral("Id")), m_options(std::move(options)) {
    // Each service pointer is set either way, so dialogs(), clock() and urlOpener() can
    // dereference without a check.
    if (m_options.dialogs) {
        m_dialogs = m_options.dialogs;
    } else {
        m_ownDialogs = std::make_unique<MessageBoxDialogs>();
        m_dialogs = m_ownDialogs.get();
    }
    if (m_options.clock) {
        m_clock = m_options.clock;
    } else {
        m_ownClock = std::make_unique<Clock>();
        m_clock = m_ownClock.get();
    }
    if (m_options.urlOpener) {
        m_urlOpener = m_options.urlOpener;
    } else {
        m_ownUrlOpener = std::make_unique<UrlOpener>();
        m_urlOpener = m_ownUrlOpener.get();
    }
}

Program::~Program() {
    // Windows go before the tables their grids read.
    delete form7;
    delete form6;
    delete form5;
    delete detail;
    delete form3;
    delete splash;
    delete form1;
    // The descriptor is open only when usableFolderOf handed one back.
    if (executableFolder >= 0)
        ::close(executableFolder);
}

QString Program::databaseDirectoryBesideExecutable() {
    // An empty option falls back to store::executablePath().
    const QByteArray executable =
        m_options.executablePath.isEmpty() ? store::executablePath() : m_options.executablePath;
    // Any descriptor from an earlier call is closed first, since usableFolderOf may store a new
    // one.
    if (executableFolder >= 0)
        ::close(executableFolder);
    const QString folder = store::usableFolderOf(executable, &executableFolder);
    if (folder.isEmpty())
        throw store::Error(QStringLiteral("Slantvis kan inte avgöra i vilken katalog programmet ligger, och hittar "
                                          "därför inte sin databaskatalog Db.\n\nProgrammet avslutas."));
    // The root folder gives "/Db" rather than "//Db". "/opt/app" gives "/opt/app/Db".
    return folder == QLatin1String("/") ? QStringLiteral("/Db") : folder + QStringLiteral("/Db");
}

void Program::createWindows() {
    // The windows are created in the order the destructor deletes in reverse. bindGrids runs only
    // once all of them exist.
    form1 = new TForm1(*this);
    splash = new TSplash(*this);
    form3 = new TForm3(*this);
    detail = new TDetail(*this);
    form5 = new TForm5(*this);
    form6 = new TForm6(*this);
    form7 = new TForm7(*this);
    form1->bindGrids();
}

void Program::openTables() {
    // Every page is read for damage on the day's first start, before the day's copy is made from it.
    const bool copiedToday = store::hasBackupOf(databaseDirectory, clock().now().date());
    // Today's date comes from the injected clock, so a test can make this a first start.
    firstStartToday = !copiedToday;
    // A first start of the day checks the whole database. Later starts use the small check.
    database.open(databaseDirectory, copiedToday ? store::Database::Check::Small : store::Database::Check::Whole);
    // Opened in the listed order, all before keepRowCounts.
    for (store::Table* table : {&konto, &inkomst, &utgift, &kontoplan, &period})
        table->open();
    // Only once every table is known to be there: a refused database is left exactly as it was.
    database.keepRowCounts({QStringLiteral("Inkomst"), QStringLiteral("Utgift")});
}
