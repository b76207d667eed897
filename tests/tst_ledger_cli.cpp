// slantvis-cli on a small database: each command's output and exit code.
#include "LedgerFixture.h"
#include "ledger/Export.h"
#include "store/Amount.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

namespace {

// Exit code and both output streams of one finished CLI run, decoded as UTF-8.
struct Run {
    int code = -1;
    QString out;
    QString err;
};

// The database: accounts 1 "Lön" (asset, 1 234,50) and 2 "Lån" (liability, 100,00); income of 2 500,50 and an
// expense of 10,50 in March 2026.
struct Fixture : LedgerFixture {
    // Amounts are stored in units of one ten-thousandth, so 12345000 is 1 234,50 and 25005000 is 2
    // 500,50.
    Fixture() {
        db.sql(QStringLiteral("INSERT INTO Konto2 (Konto, Knamn, Ktyp, Ksumma, Kdebit) VALUES "
                              "(1, 'Lön', 'Lönekonto', 12345000, 'D'), (2, 'Lån', 'Lån', 1000000, 'K')"));
        db.sql(QStringLiteral("INSERT INTO Inkomst (InDatum, InKonto, InYear, InMonth, InSumma, InTyp) VALUES "
                              "('2026-03-01', '1', 2026, 3, 25005000, '1100')"));
        db.sql(QStringLiteral("INSERT INTO Utgift (UtDatum, UtKonto, UtYear, UtMonth, UtSumma, UtPKonto) VALUES "
                              "('2026-03-02', '1', 2026, 3, 105000, '4100')"));
    }
    // Every call starts a new slantvis-cli process on this fixture's database directory, passed
    // ahead of the command's own arguments as --db.
    Run cli(QStringList arguments) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The child gets the locale that useTestLocale set, so its number and date formats match
        // the strings the test builds with money().
        environment.insert(QStringLiteral("LC_ALL"), QLocale().name() + QStringLiteral(".UTF-8"));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(SLANTVIS_CLI), QStringList{QStringLiteral("--db"), db.dbDir()} + arguments);
        // A hung child aborts the whole test run after 30 s instead of stalling it.
        if (!process.waitForFinished(30000))
            qFatal("slantvis-cli did not finish");
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }
};

QString money(qint64 units) {
    // Swaps the no-break and narrow no-break spaces that money2 may use as digit grouping for
    // plain spaces, so the CLI's output must also use plain spaces there.
    return store::money2(units).replace(QChar(0x00A0), u' ').replace(QChar(0x202F), u' ');
}

} // namespace

class LedgerCliTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { useTestLocale(); }

    // Exit code 2 marks a bad command line and 1 a command that could not be carried out; rows
    // with an empty out or message skip that check.
    void commands_answerWithTheirOutputAndExitCode_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("out");     // the whole standard output, when not empty
        QTest::addColumn<QString>("message"); // part of the standard error, when not empty
        // Whole-crown figures: March shows 2500 and 10 from 2 500,50 and 10,50, and 2490 as their
        // difference.
        QTest::newRow("report as CSV") << QStringList{QStringLiteral("report"), QStringLiteral("2026"),
                                                      QStringLiteral("--csv")}
                                       << 0
                                       << QStringLiteral("Månad;Inkomster;Utgifter;Resultat\r\nJanuari;0;0;0\r\n"
                                                         "Februari;0;0;0\r\nMars;2500;10;2490\r\nApril;0;0;0\r\n"
                                                         "Maj;0;0;0\r\nJuni;0;0;0\r\nJuli;0;0;0\r\nAugusti;0;0;0\r\n"
                                                         "September;0;0;0\r\nOktober;0;0;0\r\nNovember;0;0;0\r\n"
                                                         "December;0;0;0\r\n")
                                       << QString();
        // The Saldo header and the liability's amount are right-justified to the width of the
        // widest amount; Resultat is assets minus liabilities, 12345000 - 1000000 = 11345000.
        QTest::newRow("accounts") << QStringList{QStringLiteral("accounts")} << 0
                                  << QStringLiteral("Id  Namn  Typ        D/K  %1\n 1  Lön   Lönekonto  D    %2\n"
                                                    " 2  Lån   Lån        K    %3\nTillgångar: %4, Skulder: %5, "
                                                    "Resultat: %6\n")
                                         .arg(QStringLiteral("Saldo").rightJustified(money(12345000).size()),
                                              money(12345000), money(1000000).rightJustified(money(12345000).size()),
                                              money(12345000), money(1000000), money(11345000))
                                  << QString();
        QTest::newRow("report without a year")
            << QStringList{QStringLiteral("report")} << 2 << QString() << QStringLiteral("ange ett år");
        QTest::newRow("unknown command") << QStringList{QStringLiteral("rapport")} << 2 << QString()
                                         << QStringLiteral("Okänt kommando");
        QTest::newRow("export of an unknown table")
            << QStringList{QStringLiteral("export"), QStringLiteral("saldon"), QStringLiteral("x.csv")} << 2
            << QString() << QStringLiteral("ange tabell och fil");
        QTest::newRow("restore of no copy") << QStringList{QStringLiteral("restore"), QStringLiteral("finns-inte.db")}
                                            << 1 << QString() << QStringLiteral("Ingenting ändrades");
        // Only the exit code is checked here, and for check the start of the standard error too.
        QTest::newRow("check") << QStringList{QStringLiteral("check")} << 0 << QString() << QString();
        QTest::newRow("help") << QStringList{QStringLiteral("--help")} << 0 << QString() << QString();
    }
    void commands_answerWithTheirOutputAndExitCode() {
        QFETCH(QStringList, arguments);
        QFETCH(int, code);
        QFETCH(QString, out);
        QFETCH(QString, message);
        // A new fixture for each data row, so no command sees what another one wrote.
        Fixture f;
        const Run run = f.cli(arguments);
        QVERIFY2(run.code == code, qPrintable(run.err));
        if (!out.isEmpty())
            QCOMPARE(run.out, out);
        if (!message.isEmpty())
            QVERIFY2(run.err.contains(message), qPrintable(run.err));
        // Each successful command except --help first reports on standard error which database it
        // opened, in the platform's path separators.
        if (code == 0 && arguments.first() != QLatin1String("--help"))
            QVERIFY(run.err.startsWith(QStringLiteral("Databas: %1").arg(QDir::toNativeSeparators(f.db.dbDir()))));
    }

    void exportBackupRestoreAndCheck_workTogether() {
        Fixture f;
        // The export file lies in the parent of the database directory.
        const QString csv = QDir(f.db.dbDir()).filePath(QStringLiteral("../utgifter.csv"));
        Run run = f.cli({QStringLiteral("export"), QStringLiteral("utgifter"), csv});
        QCOMPARE(run.code, 0);
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Byte-order mark, semicolons, CRLF line ends and a decimal comma: 105000 units are
        // written as 10,50.
        QCOMPARE(file.readAll(), QByteArray("\xEF\xBB\xBFId;Datum;Konto;År;Månad;Summa;Kontoplan\r\n"
                                            "1;2026-03-02;1;2026;3;10,50;4100\r\n"));

        run = f.cli({QStringLiteral("backup")});
        QCOMPARE(run.code, 0);
        // The copy's path is taken from the text after "som " in the backup message; the exists
        // check shows that this picks a real file.
        const QString copy = run.out.section(QStringLiteral("som "), 1).chopped(2);
        QVERIFY2(QFile::exists(copy), qPrintable(run.out));
        // Deleted straight through SQL, outside the program's own operations.
        f.db.sql(QStringLiteral("DELETE FROM Utgift"));
        run = f.cli({QStringLiteral("check")});
        QCOMPARE(run.code, 0); // a database the log never saw: nothing to hold it against
        // The copy is named by file name only, not by path.
        run = f.cli({QStringLiteral("restore"), QFileInfo(copy).fileName()});
        QVERIFY2(run.code == 0, qPrintable(run.err));
        // The deleted expense row is back, so the copy was restored.
        QCOMPARE(f.db.scalar(QStringLiteral("SELECT COUNT(*) FROM Utgift")).toInt(), 1);
        QVERIFY(run.out.contains(QStringLiteral("före-återställning")));
    }

    void secondProgramOnTheSameDatabase_isRefused() {
        Fixture f;
        // The fixture holds the database open in this process, so the CLI must refuse with exit
        // code 1 and print nothing on standard output.
        f.open();
        const Run run = f.cli({QStringLiteral("accounts")});
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.contains(QStringLiteral("redan igång")), qPrintable(run.err));
        QVERIFY(run.out.isEmpty());
    }
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(LedgerCliTest)
#include "tst_ledger_cli.moc"
