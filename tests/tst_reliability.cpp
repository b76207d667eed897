// One program per database, daily backups, private files, full and read-only disks.
#include "SmallDisk.h"
#include "TestProgram.h"
#include "app/TForm1.h"
#include "store/Backup.h"
#include "store/DbSetup.h"
#include "store/Files.h"
#include "store/InstanceLock.h"
#include "store/Settings.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSpinBox>
#include <QtTest>
#include <csignal>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Qt Test runs each private slot as a test; the _data slots fill the rows of their namesakes.
class ReliabilityTest : public QObject {
    Q_OBJECT
private slots:
    void secondStart_onSameDatabase_saysSoAndTouchesNothing();
    void lockOfKilledProcess_doesNotBlockNextStart();
    void startup_backsUpOncePerDayAndKeepsTen();
    void failedBackup_isReportedAndProgramRuns();
    void databaseFiles_areReadableByOwnerOnly();
    void oneFileFromTwoFolders_secondStartRefused_data();
    void oneFileFromTwoFolders_secondStartRefused();
    void backupCleanup_deletesOnlyItsOwnDatedCopies();
    void backupFolderNotARealFolder_copySkippedWithWarning();
    void copiesDatedInTheFuture_neverCostTodaysCopy();
    void failedBackup_saysWhyInSwedish();
    void createdFiles_areOwnerOnlyWhateverTheUmask_data();
    void createdFiles_areOwnerOnlyWhateverTheUmask();
    void looseModesFoundAtStart_areTightened();
    void fullDisk_breakDayChangeKeepsOldFileAndSaysSo();
    void readOnlyFolder_breakDayWrittenInPlace_data();
    void readOnlyFolder_breakDayWrittenInPlace();
    void readOnlyFolderAndFullDisk_growingFileKeptWhole();
    void startOnFullOrReadOnlyDisk_saysWhy_data();
    void startOnFullOrReadOnlyDisk_saysWhy();
    void programFolderNotUtf8_findsDbBesideExecutable();
};

namespace {

// Seeds one account with a balance of 10000 units, so the database has content that copies and
// checks can carry.
void addAccount(TestProgram& t) {
    t.sql(QStringLiteral("INSERT INTO Konto2 (Knamn, Ktyp, Ksumma, Kdebit) VALUES ('Lön', 'Lönekonto', 10000, 'D')"));
}

// lstat reports a symbolic link's own mode rather than its target's. The mask keeps the permission
// bits and drops the file type. A failed lstat gives 0, which equals none of the modes the tests
// expect.
mode_t modeOf(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

// The names and bytes of every file under `folder`.
QMap<QString, QByteArray> filesIn(const QString& folder) {
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(folder).relativeFilePath(path), readAll(path));
    }
    return files;
}

// The folder made immutable (no file added, removed or renamed in it; its files may still be written), undone by
// the guard. False where the file system does not allow it.
bool makeImmutable(const QString& folder) {
    // Success is an exit status of 0 from chattr. The tests that call it skip when it fails.
    return QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), folder}) == 0;
}

// The exit status is ignored, because this runs from scope guards at the end of a test.
void makeMutable(const QString& folder) {
    QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), folder});
}

// The ISO date is zero-padded, so 10 March 2026 gives "slantvis-2026-03-10.db" and names sort by
// date.
QString backupName(const QDate& day) {
    return QStringLiteral("slantvis-%1.db").arg(day.toString(Qt::ISODate));
}

} // namespace

void ReliabilityTest::secondStart_onSameDatabase_saysSoAndTouchesNothing() {
    TestProgram first;
    addAccount(first);
    first.start();
    QVERIFY(first.flow().started());
    // The database bytes are read before the second start, as the reference for the check that
    // nothing was written.
    const QByteArray before = [&] {
        QFile file(first.dbDir() + QStringLiteral("/slantvis.db"));
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();

    RecordingDialogs dialogs;
    RecordingUrlOpener urlOpener;
    VersionCheck versionCheck;
    PdfPrinter printer;
    FakeClock clock;
    ledger::Session session(clock);
    // The second program uses its own fakes and session but the same Db folder as the running
    // first one.
    WindowFlow second(session, dialogs, urlOpener, versionCheck, printer, first.dbDir(), 1);
    second.createWindows();
    // start() returns false, the main window stays hidden, and exactly one message says the
    // program is already running.
    QVERIFY(!second.start());
    QVERIFY(!second.started());
    QVERIFY(!second.form1().isVisible());
    QCOMPARE(dialogs.messages.size(), size_t(1));
    QVERIFY2(dialogs.last().contains(QStringLiteral("redan igång")), qPrintable(dialogs.last()));
    QFile file(first.dbDir() + QStringLiteral("/slantvis.db"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // A refused start leaves the database file byte for byte as it was.
    QCOMPARE(file.readAll(), before);
}

void ReliabilityTest::lockOfKilledProcess_doesNotBlockNextStart() {
    QTemporaryDir dir;
    int ready[2];
    QVERIFY(pipe(ready) == 0);
    // The child process takes the lock, then waits in pause() until it is killed.
    const pid_t child = fork();
    if (child == 0) {
        store::InstanceLock lock;
        lock.acquire(dir.path());
        const char ok = 'x';
        // The byte tells the parent the lock is held. Its write result is deliberately ignored.
        [[maybe_unused]] auto written = write(ready[1], &ok, 1);
        pause();
        // _exit skips the exit handlers inherited from the parent process.
        _exit(0);
    }
    char byte = 0;
    // Waiting for the byte keeps the parent from trying before the child holds the lock.
    QCOMPARE(read(ready[0], &byte, 1), ssize_t(1));
    store::InstanceLock blocked;
    // While the child is alive, a second acquire on the same folder throws.
    QVERIFY_THROWS_EXCEPTION(store::Error, blocked.acquire(dir.path()));
    // SIGKILL gives the child no chance to release the lock itself, so the next acquire succeeding
    // shows that a dead holder does not keep the lock.
    kill(child, SIGKILL);
    // Reaping the child makes sure it is fully gone before the retry.
    waitpid(child, nullptr, 0);
    store::InstanceLock next;
    next.acquire(dir.path());
    QVERIFY(next.isHeld());
    close(ready[0]);
    close(ready[1]);
}

void ReliabilityTest::startup_backsUpOncePerDayAndKeepsTen() {
    TestProgram t;
    addAccount(t);
    const QString backups = t.dbDir() + QStringLiteral("/Backup");
    QDir().mkpath(backups);
    // Twelve empty copies dated 1–12 February exist before the start.
    for (int day = 1; day <= 12; ++day) {
        QFile old(backups + QStringLiteral("/slantvis-2026-02-%1.db").arg(day, 2, 10, QLatin1Char('0')));
        QVERIFY(old.open(QIODevice::WriteOnly));
    }
    // The start adds today's copy. Twelve plus one makes thirteen, and the ten newest names are
    // kept, so 1–3 February are deleted.
    t.start();
    const QString today = backups + QStringLiteral("/slantvis-2026-03-10.db");
    QVERIFY(QFileInfo::exists(today));
    const QStringList kept = QDir(backups).entryList({QStringLiteral("slantvis-*.db")}, QDir::Files, QDir::Name);
    QCOMPARE(kept.size(), 10);
    QCOMPARE(kept.last(), QStringLiteral("slantvis-2026-03-10.db"));
    QCOMPARE(kept.first(), QStringLiteral("slantvis-2026-02-04.db"));
    // Today's copy cannot be read by group or others.
    QCOMPARE(QFileInfo(today).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    // The copy is a whole database holding the account.
    QCOMPARE(store::backupOncePerDay(t.session().database, QDate(2026, 3, 10)), QString());
}

void ReliabilityTest::failedBackup_isReportedAndProgramRuns() {
    TestProgram t;
    addAccount(t);
    // A plain file named Backup sits where the backup folder belongs, so the folder cannot be
    // created.
    QFile blocker(t.dbDir() + QStringLiteral("/Backup"));
    QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    t.start();
    // The failed copy gives one warning, and the program still starts and shows its window.
    QVERIFY(t.flow().started());
    QCOMPARE(t.dialogs.messages.size(), size_t(1));
    QCOMPARE(t.dialogs.messages[0].kind, QStringLiteral("warning"));
    QVERIFY(t.form1().isVisible());
}

void ReliabilityTest::databaseFiles_areReadableByOwnerOnly() {
    TestProgram t;
    // Every group and other bit. No tested path may have any of them.
    const QFile::Permissions others =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    // Right after construction the Db folder, the database and data.ini are private to their
    // owner.
    QCOMPARE(QFileInfo(t.dbDir()).permissions() & others, QFile::Permissions());
    QCOMPARE(QFileInfo(t.dbDir() + QStringLiteral("/slantvis.db")).permissions() & others, QFile::Permissions());
    QCOMPARE(QFileInfo(t.dbDir() + QStringLiteral("/data.ini")).permissions() & others, QFile::Permissions());
}

void ReliabilityTest::oneFileFromTwoFolders_secondStartRefused_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("reason");
    // A hard link and a linked folder both reach the running database, so the second start is
    // refused as already running.
    QTest::newRow("hard link") << QStringLiteral("hard link") << QStringLiteral("redan igång");
    QTest::newRow("linked folder") << QStringLiteral("linked folder") << QStringLiteral("redan igång");
    // A symbolically linked database file is refused for being a link.
    QTest::newRow("linked file") << QStringLiteral("linked file") << QStringLiteral("symbolisk länk");
}

// The recurring expenses of one file must be booked by one program only, whatever folder it is reached from.
void ReliabilityTest::oneFileFromTwoFolders_secondStartRefused() {
    QFETCH(QString, how);
    QFETCH(QString, reason);
    TestProgram first;
    addAccount(first);
    QTemporaryDir other;
    // The second program's Db folder lives in a different temporary folder.
    const QString secondDb = other.filePath(QStringLiteral("Db"));
    const QString file = first.dbDir() + QStringLiteral("/slantvis.db");
    if (how == QLatin1String("linked folder")) {
        QVERIFY(QFile::link(first.dbDir(), secondDb));
    } else {
        QVERIFY(QDir().mkdir(secondDb));
        // The settings file is copied, so the two folders differ only in how the database is
        // reached.
        QVERIFY(QFile::copy(first.dbDir() + QStringLiteral("/data.ini"), secondDb + QStringLiteral("/data.ini")));
        if (how == QLatin1String("hard link"))
            QCOMPARE(::link(QFile::encodeName(file).constData(),
                            QFile::encodeName(secondDb + QStringLiteral("/slantvis.db"))),
                     0);
        else
            QVERIFY(QFile::link(file, secondDb + QStringLiteral("/slantvis.db")));
    }
    // The first program starts only once the second folder is set up.
    first.start();
    QVERIFY(first.flow().started());
    const QByteArray before = readAll(file);

    // StartedProgram starts on construction and reports the outcome in `started`.
    StartedProgram second(secondDb);
    QVERIFY(!second.started);
    QCOMPARE(second.dialogs.messages.size(), size_t(1));
    QVERIFY2(second.dialogs.last().contains(reason), qPrintable(second.dialogs.last()));
    // The refused start wrote nothing to the shared file.
    QCOMPARE(readAll(file), before);
}

void ReliabilityTest::backupCleanup_deletesOnlyItsOwnDatedCopies() {
    TestProgram t;
    addAccount(t);
    const QString backups = t.dbDir() + QStringLiteral("/Backup");
    QVERIFY(QDir().mkpath(backups));
    // Twelve copies of the program's own, dated 1–12 February.
    for (int day = 1; day <= 12; ++day)
        writeAll(backups + QLatin1Char('/') + backupName(QDate(2026, 2, day)), "gammal");
    QTemporaryDir outside;
    const QString target = outside.filePath(QStringLiteral("kopia.db"));
    writeAll(target, "användarens");
    // Names close to the dated pattern but not matching it: no date, 30 February, a one-digit
    // month, an extra suffix, a capital S and a trailing space. None may be deleted.
    const QStringList usersOwn{
        QStringLiteral("slantvis-1-före-flytt.db"), QStringLiteral("slantvis-2026-02-30.db"),
        QStringLiteral("slantvis-2026-2-01.db"),    QStringLiteral("slantvis-2026-02-01.db.gammal"),
        QStringLiteral("Slantvis-2026-01-01.db"),   QStringLiteral("slantvis-2026-01-01.db ")};
    for (const QString& name : usersOwn)
        writeAll(backups + QLatin1Char('/') + name, "användarens");
    // A folder and a symbolic link named like dated copies, with January dates older than every
    // real copy. Neither may be touched.
    QVERIFY(QDir(backups).mkdir(QStringLiteral("slantvis-2026-01-03.db")));
    QVERIFY(QFile::link(target, backups + QStringLiteral("/slantvis-2026-01-02.db")));

    t.start();

    // Cleaning up around these entries raises no warning.
    QVERIFY(t.dialogs.messages.empty());
    QStringList ownKept;
    // February 4–12 plus today's copy are the ten kept.
    for (int day = 4; day <= 12; ++day)
        ownKept << backupName(QDate(2026, 2, day));
    ownKept << backupName(QDate(2026, 3, 10));
    for (const QString& name : ownKept)
        QVERIFY2(QFileInfo(backups + QLatin1Char('/') + name).isFile(), qPrintable(name));
    for (const QString& name :
         {backupName(QDate(2026, 2, 1)), backupName(QDate(2026, 2, 2)), backupName(QDate(2026, 2, 3))})
        QVERIFY2(!QFileInfo::exists(backups + QLatin1Char('/') + name), qPrintable(name));
    for (const QString& name : usersOwn)
        QCOMPARE(readAll(backups + QLatin1Char('/') + name), QByteArray("användarens"));
    QVERIFY(QFileInfo(backups + QStringLiteral("/slantvis-2026-01-03.db")).isDir());
    // The link survives, and so does its target's content outside the folder.
    QVERIFY(QFileInfo(backups + QStringLiteral("/slantvis-2026-01-02.db")).isSymLink());
    QCOMPARE(readAll(target), QByteArray("användarens"));
}

void ReliabilityTest::backupFolderNotARealFolder_copySkippedWithWarning() {
    TestProgram t;
    addAccount(t);
    QTemporaryDir elsewhere;
    for (int day = 1; day <= 12; ++day)
        writeAll(elsewhere.filePath(backupName(QDate(2026, 2, day))), "någon annans");
    // Backup is a symbolic link to another folder that holds twelve dated copies.
    QVERIFY(QFile::link(elsewhere.path(), t.dbDir() + QStringLiteral("/Backup")));
    const QMap<QString, QByteArray> before = filesIn(elsewhere.path());

    t.start();

    QVERIFY(t.flow().started());
    QCOMPARE(t.dialogs.messages.size(), size_t(1));
    QCOMPARE(t.dialogs.messages[0].kind, QStringLiteral("warning"));
    // The warning names the link and its path.
    QVERIFY2(t.dialogs.last().contains(QStringLiteral("symbolisk länk")), qPrintable(t.dialogs.last()));
    QVERIFY2(t.dialogs.last().contains(QDir::toNativeSeparators(t.dbDir() + QStringLiteral("/Backup"))),
             qPrintable(t.dialogs.last()));
    // Nothing in the linked folder changes: no copy is added and none deleted.
    QCOMPARE(filesIn(elsewhere.path()), before);
}

// A clock that was once set years ahead left copies dated in the future.
void ReliabilityTest::copiesDatedInTheFuture_neverCostTodaysCopy() {
    TestProgram t;
    addAccount(t);
    const QString backups = t.dbDir() + QStringLiteral("/Backup");
    QVERIFY(QDir().mkpath(backups));
    // Ten copies dated January 2027, each newer by name than today's.
    for (int day = 1; day <= 10; ++day)
        writeAll(backups + QLatin1Char('/') + backupName(QDate(2027, 1, day)), "framtida");
    t.start();
    QVERIFY(QFileInfo(backups + QLatin1Char('/') + backupName(QDate(2026, 3, 10))).isFile());
    // Ten future copies plus today's make eleven, and none was removed to make room.
    QCOMPARE(QDir(backups).entryList(QDir::Files).size(), 11);

    // The next day's start keeps both days' copies and every future one.
    t.clock.current = t.clock.current.addDays(1);
    QVERIFY(!store::backupOncePerDay(t.session().database, t.clock.current.date()).isEmpty());
    QVERIFY(QFileInfo(backups + QLatin1Char('/') + backupName(QDate(2026, 3, 10))).isFile());
    QVERIFY(QFileInfo(backups + QLatin1Char('/') + backupName(QDate(2026, 3, 11))).isFile());
    // The new day's copy brings the count to twelve, with nothing deleted.
    QCOMPARE(QDir(backups).entryList(QDir::Files).size(), 12);
}

void ReliabilityTest::failedBackup_saysWhyInSwedish() {
    TestProgram t;
    addAccount(t);
    const QString backups = t.dbDir() + QStringLiteral("/Backup");
    QVERIFY(QDir().mkpath(backups));
    // An immutable Backup folder accepts no new file, so today's copy cannot be written.
    if (!makeImmutable(backups))
        QSKIP("This file system cannot make a folder immutable.");
    // The guard lifts the flag so the temporary folder can be removed.
    const auto undo = qScopeGuard([&] { makeMutable(backups); });
    t.start();
    QVERIFY(t.flow().started());
    QCOMPARE(t.dialogs.messages.size(), size_t(1));
    const QString text = t.dialogs.last();
    // The message begins and ends with fixed Swedish text and gives the cause as missing
    // permission.
    QVERIFY2(text.startsWith(QStringLiteral("Säkerhetskopian ")), qPrintable(text));
    QVERIFY2(text.endsWith(QStringLiteral("kunde inte skapas: behörighet saknas")), qPrintable(text));
}

void ReliabilityTest::createdFiles_areOwnerOnlyWhateverTheUmask_data() {
    QTest::addColumn<int>("mask");
    // Three masks: none, the common 022, and one stricter than needed.
    QTest::newRow("umask 000") << 0000;
    QTest::newRow("umask 022") << 0022;
    QTest::newRow("umask 077") << 0077;
}

void ReliabilityTest::createdFiles_areOwnerOnlyWhateverTheUmask() {
    QFETCH(int, mask);
    // The umask is process-wide; the guard restores it when the test ends.
    const mode_t previous = ::umask(static_cast<mode_t>(mask));
    const auto restore = qScopeGuard([&] { ::umask(previous); });
    TestProgram t;
    addAccount(t);
    const QString ini = t.dbDir() + QStringLiteral("/data.ini");
    // Even under umask 000, data.ini comes out 0600.
    QCOMPARE(modeOf(ini), mode_t(0600));
    // Removing data.ini makes the spin box below create a new one under the test's umask.
    QVERIFY(QFile::remove(ini));
    t.start();
    child<QSpinBox>(t.form1(), "DBAdvSpinEdit1")->setValue(7); // creates data.ini
    // The new file holds the chosen break day, 7.
    QCOMPARE(store::iniInteger(readAll(ini), "Slantvis", "Startdag"), std::optional<int>(7));
    const QString db = t.dbDir() + QStringLiteral("/slantvis.db");
    const QString backup = t.dbDir() + QStringLiteral("/Backup/") + backupName(QDate(2026, 3, 10));
    // Folders are expected at 0700 and every file at 0600, including the WAL and SHM files, the
    // lock and today's copy.
    for (const auto& [path, mode] : {std::pair{t.dbDir(), mode_t(0700)},
                                     {db, mode_t(0600)},
                                     {db + QStringLiteral("-wal"), mode_t(0600)},
                                     {db + QStringLiteral("-shm"), mode_t(0600)},
                                     {ini, mode_t(0600)},
                                     {t.dbDir() + QStringLiteral("/.slantvis.lock"), mode_t(0600)},
                                     {t.dbDir() + QStringLiteral("/Backup"), mode_t(0700)},
                                     {backup, mode_t(0600)}})
        QVERIFY2(modeOf(path) == mode, qPrintable(QStringLiteral("%1: %2").arg(path).arg(modeOf(path), 0, 8)));
}

void ReliabilityTest::looseModesFoundAtStart_areTightened() {
    TestProgram t;
    addAccount(t);
    const QString db = t.dbDir() + QStringLiteral("/slantvis.db");
    const QString ini = t.dbDir() + QStringLiteral("/data.ini");
    const QString lock = t.dbDir() + QStringLiteral("/.slantvis.lock");
    const QString backups = t.dbDir() + QStringLiteral("/Backup");
    const QString copy = backups + QLatin1Char('/') + backupName(QDate(2026, 3, 9));
    QVERIFY(QDir().mkpath(backups));
    // Yesterday's copy, so the start also finds an older copy to tighten.
    writeAll(copy, "gestern");
    writeAll(lock, {});
    // Each path is loosened to group- or world-readable before the start.
    for (const auto& [path, mode] :
         {std::pair{t.dbDir(), 0755}, {db, 0644}, {ini, 0666}, {lock, 0666}, {backups, 0755}, {copy, 0644}})
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(mode)), 0);
    t.start();
    QVERIFY(t.flow().started());
    // After the start every mode is tight again, including the WAL and SHM files created during
    // it.
    for (const auto& [path, mode] : {std::pair{t.dbDir(), mode_t(0700)},
                                     {db, mode_t(0600)},
                                     {db + QStringLiteral("-wal"), mode_t(0600)},
                                     {db + QStringLiteral("-shm"), mode_t(0600)},
                                     {ini, mode_t(0600)},
                                     {lock, mode_t(0600)},
                                     {backups, mode_t(0700)},
                                     {copy, mode_t(0600)}})
        QVERIFY2(modeOf(path) == mode, qPrintable(QStringLiteral("%1: %2").arg(path).arg(modeOf(path), 0, 8)));
}

void ReliabilityTest::fullDisk_breakDayChangeKeepsOldFileAndSaysSo() {
    TestProgram t;
    addAccount(t);
    SmallDisk disk;
    // A 4 MiB disk over the Db folder. The test skips when one cannot be mounted.
    if (!disk.mountOver(t.dbDir(), 4 * 1024 * 1024))
        QSKIP(qPrintable(disk.whyNot()));
    t.start();
    QVERIFY(t.flow().started());
    const QString ini = t.dbDir() + QStringLiteral("/data.ini");
    const QByteArray before = readAll(ini);
    // Before any change, the break day in data.ini is 25.
    QCOMPARE(store::iniInteger(before, "Slantvis", "Startdag"), std::optional<int>(25));
    // The disk is filled only after the start, so the start itself succeeds.
    disk.fill();

    child<QSpinBox>(t.form1(), "DBAdvSpinEdit1")->setValue(7);

    QCOMPARE(t.dialogs.messages.size(), size_t(1));
    QCOMPARE(t.dialogs.messages[0].kind, QStringLiteral("error"));
    // The error text gives the file's path in native form.
    QCOMPARE(t.dialogs.last(), QStringLiteral("Unable to write to ") + QDir::toNativeSeparators(ini));
    // data.ini is unchanged, and no other data.ini* file, hidden or not, is left behind.
    QCOMPARE(readAll(ini), before);
    QCOMPARE(QDir(t.dbDir()).entryList({QStringLiteral("data.ini*")}, QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("data.ini")});
}

void ReliabilityTest::readOnlyFolder_breakDayWrittenInPlace_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<int>("day");
    QTest::addColumn<QByteArray>("after");
    // Shrinking 25 to 7 shortens the file by one byte, so the rewrite must also cut off the old
    // end.
    QTest::newRow("shorter") << QByteArray("[Slantvis]\nStartdag=25\n") << 7 << QByteArray("[Slantvis]\nStartdag=7\n");
    // Growing 7 to 25 lengthens it. The leading comment line must survive the rewrite.
    QTest::newRow("longer") << QByteArray("; hushållet\n[Slantvis]\nStartdag=7\n") << 25
                            << QByteArray("; hushållet\n[Slantvis]\nStartdag=25\n");
}

void ReliabilityTest::readOnlyFolder_breakDayWrittenInPlace() {
    QFETCH(QByteArray, before);
    QFETCH(int, day);
    QFETCH(QByteArray, after);
    TestProgram t;
    addAccount(t);
    const QString ini = t.dbDir() + QStringLiteral("/data.ini");
    writeAll(ini, before);
    t.start();
    // The folder is made immutable after the start, so no new file can appear in it; the failing
    // probe shows this.
    if (!makeImmutable(t.dbDir()))
        QSKIP("This file system cannot make a folder immutable.");
    const auto undo = qScopeGuard([&] { makeMutable(t.dbDir()); });
    QVERIFY(!QFile(t.dbDir() + QStringLiteral("/probe")).open(QIODevice::WriteOnly));

    child<QSpinBox>(t.form1(), "DBAdvSpinEdit1")->setValue(day);

    // No file can be created beside data.ini, yet the change is written without any dialog.
    QVERIFY2(t.dialogs.messages.empty(), qPrintable(t.dialogs.texts().join(u'|')));
    QCOMPARE(readAll(ini), after);
    // The rewritten file keeps mode 0600.
    QCOMPARE(modeOf(ini), mode_t(0600));
}

// Rewriting in place reserves the room first: a disk too full for the longer text leaves the old one whole.
void ReliabilityTest::readOnlyFolderAndFullDisk_growingFileKeptWhole() {
    TestProgram t;
    addAccount(t);
    const QString ini = t.dbDir() + QStringLiteral("/data.ini");
    QByteArray before = "[Slantvis]\nStartdag=7\n";
    // "; " plus 4071 dashes plus "\n" is 4074 bytes, and the 22-byte section brings the total to
    // 4096. Changing 7 to 25 adds one byte and needs room the full disk lacks.
    before.prepend("; " + QByteArray(4096 - before.size() - 3, '-') + '\n'); // exactly one page
    QCOMPARE(before.size(), 4096);
    writeAll(ini, before);
    SmallDisk disk;
    if (!disk.mountOver(t.dbDir(), 4 * 1024 * 1024))
        QSKIP(qPrintable(disk.whyNot()));
    t.start();
    // Filling comes before the folder is made immutable, because the filler is a file (".filler")
    // placed in that folder.
    disk.fill();
    if (!makeImmutable(t.dbDir()))
        QSKIP("This file system cannot make a folder immutable.");
    const auto undo = qScopeGuard([&] { makeMutable(t.dbDir()); });

    child<QSpinBox>(t.form1(), "DBAdvSpinEdit1")->setValue(25);

    // The only message is the write error for data.ini.
    QCOMPARE(t.dialogs.texts(), QStringList{QStringLiteral("Unable to write to ") + QDir::toNativeSeparators(ini)});
    QCOMPARE(readAll(ini), before);
}

void ReliabilityTest::startOnFullOrReadOnlyDisk_saysWhy_data() {
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("reason");
    QTest::newRow("full") << false << QStringLiteral("disken är full");
    QTest::newRow("read-only") << true << QStringLiteral("skrivskyddad disk");
}

void ReliabilityTest::startOnFullOrReadOnlyDisk_saysWhy() {
    QFETCH(bool, readOnly);
    QFETCH(QString, reason);
    TestProgram t;
    addAccount(t);
    SmallDisk disk;
    if (!disk.mountOver(t.dbDir(), 4 * 1024 * 1024))
        QSKIP(qPrintable(disk.whyNot()));
    // The snapshot is taken before the disk is made read-only or full.
    const QMap<QString, QByteArray> before = filesIn(t.dbDir());
    if (readOnly) {
        QVERIFY(disk.makeReadOnly());
    } else {
        disk.fill();
    }

    t.start();

    // On such a disk the program does not start. Its one message gives the real cause, not a
    // generic "kan inte läsas".
    QVERIFY(!t.flow().started());
    QCOMPARE(t.dialogs.messages.size(), size_t(1));
    QVERIFY2(t.dialogs.last().contains(reason), qPrintable(t.dialogs.last()));
    QVERIFY2(!t.dialogs.last().contains(QStringLiteral("kan inte läsas")), qPrintable(t.dialogs.last()));
    QMap<QString, QByteArray> after = filesIn(t.dbDir());
    // The filler and the lock are dropped from the comparison. value() of a missing key is empty,
    // so an absent file compares equal to an absent one.
    after.remove(QStringLiteral(".filler"));
    after.remove(QStringLiteral(".slantvis.lock"));
    QCOMPARE(after.value(QStringLiteral("slantvis.db")), before.value(QStringLiteral("slantvis.db")));
    QCOMPARE(after.value(QStringLiteral("data.ini")), before.value(QStringLiteral("data.ini")));
}

// A folder named in Latin-1 ("åäö" as single bytes): its Db is found and used, not /Db at the root.
void ReliabilityTest::programFolderNotUtf8_findsDbBesideExecutable() {
    QTemporaryDir base;
    // The folder name is built as raw bytes and never passed through QString.
    const QByteArray folder = QFile::encodeName(base.path()) + "/Ekonomi-\xe5\xe4\xf6";
    QCOMPARE(::mkdir(folder.constData(), 0700), 0);
    int held = -1;
    // For this folder usableFolderOf hands back an open descriptor in `held`. The returned path is
    // used while that descriptor stays open.
    const QString usable = store::usableFolderOf(folder + "/slantvis", &held);
    QVERIFY(held >= 0);
    // Creates the Db folder and an empty database in it, and only then is the descriptor closed.
    store::createDatabaseDirectory(usable + QStringLiteral("/Db"), QStringLiteral(SLANTVIS_DATA_DIR));
    ::close(held);
    // Checked through the raw byte path, so the database lies in the Latin-1 folder and not at a
    // root /Db.
    QVERIFY(::access((folder + "/Db/slantvis.db").constData(), F_OK) == 0);
    {
        sqlite3* db = nullptr;
        // The account is added with SQLite opened on the byte path, so it reaches the right file
        // without going through the program.
        QCOMPARE(sqlite3_open_v2((folder + "/Db/slantvis.db").constData(), &db, SQLITE_OPEN_READWRITE, nullptr),
                 SQLITE_OK);
        QCOMPARE(sqlite3_exec(db,
                              "INSERT INTO Konto2 (Knamn, Ktyp, Ksumma, Kdebit) VALUES ('Åäö', 'Lönekonto', 0, 'D')",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(db);
    }

    // As main finds its Db: beside the executable, whose path the system gives as bytes.
    const QString besideExecutable = store::usableFolderOf(folder + "/slantvis", &held);
    {
        // The scope closes the program before the descriptor it depends on is closed.
        StartedProgram program(besideExecutable + QStringLiteral("/Db"));
        QVERIFY2(program.started, qPrintable(program.dialogs.texts().join(u'|')));
        // One account, with its name intact, shows the program opened the file written above.
        QCOMPARE(program.session->konto.recordCount(), std::int64_t(1));
        QCOMPARE(program.session->konto.asText(u"Knamn"), QStringLiteral("Åäö"));
    }
    ::close(held);
    // The start also wrote today's copy into Db/Backup inside the Latin-1 folder.
    QVERIFY(::access((folder + "/Db/Backup/slantvis-2026-03-10.db").constData(), F_OK) == 0);

    // A UTF-8 name is used as it is, without a descriptor.
    QCOMPARE(store::usableFolderOf(QFile::encodeName(base.path()) + "/slantvis", &held), base.path());
    QCOMPARE(held, -1);
}

QTEST_MAIN(ReliabilityTest)
#include "tst_reliability.moc"
