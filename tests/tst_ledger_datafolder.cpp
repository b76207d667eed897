// Where the database folder is: beside a program whose folder may be written, in the user's data folder for an
// installed one.
#include "LedgerFixture.h"
#include "SmallDisk.h"
#include "ledger/DataFolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int modeOf(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
}

// An installed layout: <prefix>/bin (the program's folder, made unwritable) and the template in
// <prefix>/share/slantvis/Db.
struct Installed {
    Installed() {
        QDir(root.path()).mkpath(QStringLiteral("prefix/bin"));
        QDir(root.path()).mkpath(QStringLiteral("prefix/share/slantvis/Db"));
        write(shipped() + QStringLiteral("/slantvis.db"), "mall");
        write(shipped() + QStringLiteral("/data.ini"), "[Slantvis]\nStartdag=25\n");
    }
    ~Installed() { QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), bin()}); }
    QString bin() const { return root.path() + QStringLiteral("/prefix/bin"); }
    QString shipped() const { return root.path() + QStringLiteral("/prefix/share/slantvis/Db"); }
    QString userData() const { return root.path() + QStringLiteral("/home/.local/share/Slantvis"); }
    // True when the program's folder can no longer be written, whoever runs the test.
    bool makeProgramFolderUnwritable() {
        ::chmod(QFile::encodeName(bin()).constData(), 0555);
        if (::access(QFile::encodeName(bin()).constData(), W_OK) != 0)
            return true;
        QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), bin()});
        if (::access(QFile::encodeName(bin()).constData(), W_OK) != 0)
            return true;
        return disk.mountOver(bin(), 1024 * 1024) && disk.makeReadOnly();
    }
    ledger::DataFolder choose() {
        int held = -1;
        const ledger::DataFolder chosen =
            ledger::chooseDataFolder(QFile::encodeName(bin() + QStringLiteral("/slantvis")), userData(), &held);
        if (held >= 0)
            ::close(held);
        return chosen;
    }

    QTemporaryDir root;
    SmallDisk disk;
};

} // namespace

class LedgerDataFolderTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { useTestLocale(); }

    // A build folder or a portable copy: no template installed beside it.
    void writableProgramFolder_keepsDbBesideTheProgram() {
        Installed layout;
        QVERIFY(QDir(layout.shipped()).removeRecursively());
        const ledger::DataFolder chosen = layout.choose();
        QVERIFY(chosen.besideProgram);
        QCOMPARE(chosen.directory, layout.bin() + QStringLiteral("/Db"));
        QVERIFY(!QFile::exists(layout.userData()));
    }

    // Root may write to the folder of an installed program; its data still goes to the user's folder, and a Db
    // already beside a program is used wherever it is.
    void installedProgram_usesTheUserFolderEvenWhereItMayWrite_butADbBesideItWins() {
        Installed layout;
        ledger::DataFolder chosen = layout.choose();
        QVERIFY(!chosen.besideProgram);
        QCOMPARE(chosen.directory, layout.userData() + QStringLiteral("/Db"));
        QVERIFY(QDir().mkdir(layout.bin() + QStringLiteral("/Db")));
        chosen = layout.choose();
        QVERIFY(chosen.besideProgram);
    }

    void installedProgram_makesDbInTheUserDataFolderFromTheTemplateOnce() {
        Installed layout;
        if (!layout.makeProgramFolderUnwritable())
            QSKIP("this machine cannot make a folder unwritable for the user running the test");
        ledger::DataFolder chosen = layout.choose();
        QVERIFY2(chosen.problem.isEmpty(), qPrintable(chosen.problem));
        QVERIFY(!chosen.besideProgram);
        QCOMPARE(chosen.directory, layout.userData() + QStringLiteral("/Db"));
        QCOMPARE(read(chosen.directory + QStringLiteral("/slantvis.db")), QByteArray("mall"));
        QCOMPARE(modeOf(chosen.directory), 0700);
        QCOMPARE(modeOf(chosen.directory + QStringLiteral("/data.ini")), 0600);
        // The user's database is never replaced by the template again.
        write(chosen.directory + QStringLiteral("/slantvis.db"), "pengar");
        chosen = layout.choose();
        QCOMPARE(read(chosen.directory + QStringLiteral("/slantvis.db")), QByteArray("pengar"));
    }

    void installedProgramWithoutTemplate_saysWhatIsMissing() {
        Installed layout;
        QVERIFY(QDir(layout.shipped()).removeRecursively());
        if (!layout.makeProgramFolderUnwritable())
            QSKIP("this machine cannot make a folder unwritable for the user running the test");
        const ledger::DataFolder chosen = layout.choose();
        QVERIFY(chosen.directory.isEmpty());
        QVERIFY2(chosen.problem.contains(QStringLiteral("Databasmallen")), qPrintable(chosen.problem));
        QVERIFY(!QFile::exists(layout.userData() + QStringLiteral("/Db")));
    }
};

QTEST_GUILESS_MAIN(LedgerDataFolderTest)
#include "tst_ledger_datafolder.moc"
