// Links and special files where Db/ should hold regular files: refused by name, nothing read or written through.
#include "TestProgram.h"
#include "app/TForm1.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSpinBox>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Every name under `folder` with the bytes of the regular files among them.
QMap<QString, QByteArray> entriesIn(const QString& folder) {
    QMap<QString, QByteArray> entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        entries.insert(QDir(folder).relativeFilePath(path), it.fileInfo().isFile() ? readAll(path) : QByteArray());
    }
    return entries;
}

void makeFifo(const QString& path) {
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
}

void addAccount(TestProgram& t) {
    t.sql(QStringLiteral("INSERT INTO Konto2 (Knamn, Ktyp, Ksumma, Kdebit) VALUES ('Lön', 'Lönekonto', 0, 'D')"));
}

} // namespace

class HostileFilesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { useSwedishLocale(); }
    void notARegularFile_refusedByNameAndNothingWrittenThrough_data();
    void notARegularFile_refusedByNameAndNothingWrittenThrough();
    void settingsNotAFile_namedAtTheDaysFirstStartOnly();
};

void HostileFilesTest::notARegularFile_refusedByNameAndNothingWrittenThrough_data() {
    QTest::addColumn<QString>("name"); // the file in Db/ that is made something else
    QTest::addColumn<QString>("made"); // "link outside", "link to missing", "fifo", "folder"
    QTest::addColumn<bool>("started"); // a settings file the program cannot use does not stop it
    QTest::addColumn<QString>("kind"); // what the message says it is
    const QString db = QStringLiteral("slantvis.db");
    const QString ini = QStringLiteral("data.ini");
    const QString lock = QStringLiteral(".slantvis.lock");
    const QString link = QStringLiteral("symbolisk länk");
    const QString special = QStringLiteral("specialfil");
    QTest::newRow("database linked outside") << db << QStringLiteral("link outside") << false << link;
    QTest::newRow("database a FIFO") << db << QStringLiteral("fifo") << false << special;
    QTest::newRow("database a folder") << db << QStringLiteral("folder") << false << QStringLiteral("katalog");
    QTest::newRow("-wal linked to a missing file")
        << QStringLiteral("slantvis.db-wal") << QStringLiteral("link to missing") << false << link;
    QTest::newRow("-shm a FIFO") << QStringLiteral("slantvis.db-shm") << QStringLiteral("fifo") << false << special;
    QTest::newRow("settings linked outside") << ini << QStringLiteral("link outside") << true << link;
    QTest::newRow("settings a FIFO") << ini << QStringLiteral("fifo") << true << special;
    QTest::newRow("settings a folder") << ini << QStringLiteral("folder") << true << QStringLiteral("katalog");
    QTest::newRow("lock linked to a missing file") << lock << QStringLiteral("link to missing") << false << link;
    QTest::newRow("lock a FIFO") << lock << QStringLiteral("fifo") << false << special;
}

void HostileFilesTest::notARegularFile_refusedByNameAndNothingWrittenThrough() {
    QFETCH(QString, name);
    QFETCH(QString, made);
    QFETCH(bool, started);
    QFETCH(QString, kind);
    TestProgram t;
    addAccount(t);
    QTemporaryDir outside;
    const QString path = t.dbDir() + QLatin1Char('/') + name;
    const QString target = outside.filePath(QStringLiteral("mål"));
    if (name == QLatin1String("data.ini"))
        QVERIFY(QFile::remove(path));
    if (QFileInfo::exists(path))
        QVERIFY(QFile::rename(path, target)); // the real file, now outside Db/
    else if (made == QLatin1String("link outside"))
        writeAll(target, "[Slantvis]\nStartdag=20\n"); // never read: the break day stays the default
    if (made.startsWith(QLatin1String("link")))
        QVERIFY(QFile::link(made == QLatin1String("link outside") ? target : outside.filePath(QStringLiteral("saknas")),
                            path));
    else if (made == QLatin1String("fifo"))
        makeFifo(path);
    else
        QVERIFY(QDir().mkdir(path));
    const QMap<QString, QByteArray> outsideBefore = entriesIn(outside.path());
    ::alarm(60); // opening a FIFO would wait for ever: end the test instead

    t.start();

    ::alarm(0);
    QCOMPARE(t.flow().started(), started);
    QCOMPARE(t.dialogs.messages.size(), size_t(1));
    QCOMPARE(t.dialogs.messages[0].kind, started ? QStringLiteral("warning") : QStringLiteral("error"));
    const QString text = t.dialogs.last();
    QVERIFY2(text.contains(QDir::toNativeSeparators(path)), qPrintable(text));
    QVERIFY2(text.contains(kind), qPrintable(text));
    QCOMPARE(entriesIn(outside.path()), outsideBefore);
    if (started) {
        QCOMPARE(t.session().breakDay(), 25);
        // A change has nowhere to go: it says so, and still writes nothing through the link.
        t.dialogs.clear();
        child<QSpinBox>(t.form1(), "DBAdvSpinEdit1")->setValue(9);
        QCOMPARE(t.dialogs.texts(),
                 QStringList{QStringLiteral("Unable to write to ") + QDir::toNativeSeparators(path)});
        QCOMPARE(entriesIn(outside.path()), outsideBefore);
    }
}

// A data.ini that is a folder is named once a day, not at every start: later starts that day are quiet.
void HostileFilesTest::settingsNotAFile_namedAtTheDaysFirstStartOnly() {
    TestProgram t;
    addAccount(t);
    const QString ini = t.dbDir() + QStringLiteral("/data.ini");
    QVERIFY(QFile::remove(ini));
    QVERIFY(QDir().mkdir(ini));
    // The day's first start, a second one that day, the next day's first.
    for (const auto& [when, messages] : {std::pair{QDateTime(QDate(2026, 3, 10), QTime(8, 0)), size_t(1)},
                                         {QDateTime(QDate(2026, 3, 10), QTime(15, 0)), size_t(0)},
                                         {QDateTime(QDate(2026, 3, 11), QTime(8, 0)), size_t(1)}}) {
        StartedProgram start(t.dbDir(), when);
        QVERIFY2(start.started, qPrintable(start.dialogs.texts().join(u'|')));
        QCOMPARE(start.session->breakDay(), 25);
        QCOMPARE(start.dialogs.messages.size(), messages);
    }
}

QTEST_MAIN(HostileFilesTest)
#include "tst_hostilefiles.moc"
