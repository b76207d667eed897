// Reading the banks' files and booking them: every recognised format, hostile files, duplicates, rules, undo.
#include "LedgerFixture.h"
#include "ledger/Backups.h"
#include "ledger/Undo.h"
#include "ledger/import/BankValues.h"
#include "ledger/import/Import.h"
#include "ledger/import/StatementFile.h"
#include "store/DateText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace ledger::import;
using ledger::EntryKind;
using ledger::Refusal;

// A value of the data table's current row, as an expression.
#define FETCHED(Type, name) (*static_cast<Type*>(QTest::qData(#name, ::qMetaTypeId<Type>())))

namespace {

// Joins the fixtures folder, fixed at build time through SLANTVIS_FIXTURES_DIR, with its import
// subfolder, so a test names a sample file by its bare name, such as "nordea.csv".
QString fixture(const QString& name) {
    return QStringLiteral(SLANTVIS_FIXTURES_DIR "/import/") + name;
}

// With the defaults there are no remembered layouts and no forced layout, so the reader has to
// recognise the file from its own header.
Statement read(const QString& path, const std::vector<RememberedLayout>& remembered = {},
               const std::optional<CsvLayout>& layout = std::nullopt) {
    return readStatementFile(path, remembered, layout);
}

// Returns the ReadFailure message, or an empty string when the file reads without throwing. A
// hostile file that is wrongly accepted then fails the comparison with its expected message
// instead of passing. Other exception types are not caught here.
QString failureOf(const QString& path) {
    try {
        read(path);
    } catch (const ReadFailure& failure) {
        return failure.message;
    }
    return {};
}

// Every row of the tables an import writes, with its key and each value's type, through a connection of its own.
QString dump(const TempDatabase& db) {
    // The side tables ImportedText and RowCounts are listed with the ledger tables, so undo and
    // refusal tests also catch anything left behind in them.
    return db.dump({"Konto2", "Inkomst", "Utgift", "Kontoplan", "Period", "ImportedText", "RowCounts"});
}

// Account 1 "Lön" holding 1 000,00 and account 2 "Spar" holding nothing; the break day read from data.ini (25).
struct Fixture : LedgerFixture {
    // Accounts are inserted before open() because the session keeps its own account list.
    // refusedImport_writesNothing has to call konto.refresh() after changing Konto2 directly. The
    // break day is read only after open(), so plan() and importFile() book by day 25.
    Fixture() {
        db.sql(QStringLiteral("INSERT INTO Konto2 (Konto, Knamn, Ktyp, Ksumma, Kdebit) VALUES (1, 'Lön', 'Lönekonto', "
                              "10000000, 'D'), (2, 'Spar', 'Sparkonto', 0, 'D')"));
        open();
        session.readBreakDay();
    }
    // Returns the first column of the first row as a qint64. balance() reuses it to read Ksumma,
    // so it is not limited to COUNT queries.
    qint64 count(const QString& query) { return db.scalar(query).toLongLong(); }
    qint64 balance(int account) {
        return count(QStringLiteral("SELECT Ksumma FROM Konto2 WHERE Konto = %1").arg(account));
    }
    // The rows planned for the account with every row without a rule given `expense` or `income`.
    std::vector<PlannedRow> plan(const Statement& statement, const QString& account = QStringLiteral("1"),
                                 const QString& expense = QStringLiteral("4100"),
                                 const QString& income = QStringLiteral("1900")) {
        // planImport fills categories only from stored rules. A row with none gets `income` or
        // `expense` by its kind: a row of -100 with no rule, for example, is an expense and gets
        // 4100. Rows that already have a category keep it.
        std::vector<PlannedRow> rows = planImport(session, account, statement.rows);
        for (PlannedRow& row : rows) {
            if (row.category.isEmpty())
                row.category = row.kind == EntryKind::Income ? income : expense;
        }
        return rows;
    }
    // Reads, plans and books a fixture in one call. A refusal aborts the whole run with qFatal,
    // since every caller expects this setup step to succeed.
    ImportOutcome importFile(const QString& path, const QString& account = QStringLiteral("1")) {
        const Statement statement = read(path);
        const auto imported = importRows(session, account, statement.fileName, plan(statement, account));
        if (!imported.ok())
            qFatal("import refused");
        return imported.value;
    }
};

// The fixed file name is the one the undo log quotes, as in "import av 3 rader från utdrag.csv".
// The row fields are line, date, text and amount, in that order.
Statement statementOf(std::vector<StatementRow> rows) {
    Statement statement;
    statement.fileName = QStringLiteral("utdrag.csv");
    statement.rows = std::move(rows);
    return statement;
}

} // namespace

// Needed so that Refusal can be a QTest data column (addColumn<Refusal>) and be fetched through
// FETCHED in refusedImport_writesNothing.
Q_DECLARE_METATYPE(ledger::Refusal)

class LedgerImportTest : public QObject {
    Q_OBJECT
private slots:
    // Tests that change the default locale call useTestLocale() again at their end, so later tests
    // start from this same locale.
    void initTestCase() { useTestLocale(); }

    // One row per recognised format. Amounts are integers with four decimal places, so "-245,50"
    // is -2455000. `unread` counts rows that the reader reports and skips rather than book.
    void bankFile_isRecognisedFromItsHeaderAndRead_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("unread");
        QTest::addColumn<QDate>("firstDate");
        QTest::addColumn<QString>("firstText");
        QTest::addColumn<qint64>("firstAmount");
        QTest::addColumn<qint64>("lastAmount");
        QTest::newRow("Nordea, comma, quoted amounts, repeats in a day")
            << "nordea.csv"
            << "Nordea" << 4 << 0 << QDate(2026, 3, 2) << "Kortköp 260301 ICA NARA HEMMA" << qint64(-2455000)
            << qint64(-1500000);
        QTest::newRow("Nordea, semicolon, byte-order mark, reserved row, name for an empty heading")
            << "nordea-semikolon.csv"
            << "Nordea" << 3 << 1 << QDate(2026, 3, 5) << "Kortköp 260304 PRESSBYRÅN" << qint64(-899000)
            << qint64(12000000);
        QTest::newRow("SEB, Windows-1252")
            << "seb.csv"
            << "SEB" << 2 << 0 << QDate(2026, 3, 6) << "ÅHLÉNS CITY" << qint64(-3990000) << qint64(250000000);
        QTest::newRow("Swedbank, title line, decimal point")
            << "swedbank.csv"
            << "Swedbank" << 2 << 0 << QDate(2026, 3, 9) << "COOP KONSUM" << qint64(-3124000) << qint64(100000000);
        QTest::newRow("Handelsbanken, UTF-16 with mark, title lines, point grouping")
            << "handelsbanken.csv"
            << "Handelsbanken" << 2 << 0 << QDate(2026, 3, 9) << "SYSTEMBOLAGET" << qint64(-12455000)
            << qint64(50000000);
        QTest::newRow("Länsförsäkringar, UTF-16 without mark, type for an empty message")
            << "lansforsakringar.csv"
            << "Länsförsäkringar" << 2 << 0 << QDate(2026, 3, 11) << "APOTEKET HJÄRTAT" << qint64(-1780000)
            << qint64(30000000);
        QTest::newRow("ICA Banken, kr after the amount")
            << "icabanken.csv"
            << "ICA Banken" << 2 << 0 << QDate(2026, 3, 14) << "ICA NARA HEMMA" << qint64(-2455000) << qint64(2000000);
        QTest::newRow("OFX") << "statement.ofx"
                             << "OFX" << 3 << 0 << QDate(2026, 3, 18) << "ICA NARA HEMMA" << qint64(-2455000)
                             << qint64(-360000);
        QTest::newRow("QFX") << "statement.qfx"
                             << "OFX" << 3 << 0 << QDate(2026, 3, 18) << "ICA NARA HEMMA" << qint64(-2455000)
                             << qint64(-360000);
        QTest::newRow("QIF, US dates, apostrophe year, grouping comma, a bad date")
            << "statement.qif"
            << "QIF" << 3 << 1 << QDate(2026, 3, 15) << "ICA NARA HEMMA" << qint64(-2455000) << qint64(-990000);
    }
    // FETCHED reads the other columns as expressions without declaring a local for each. fileName
    // is compared with the bare name, so the statement keeps the file's name without its folder.
    void bankFile_isRecognisedFromItsHeaderAndRead() {
        QFETCH(QString, file);
        const Statement statement = read(fixture(file));
        QCOMPARE(statement.format, FETCHED(QString, format));
        QVERIFY(!statement.needsLayout);
        QCOMPARE(int(statement.rows.size()), FETCHED(int, rows));
        QCOMPARE(int(statement.unread.size()), FETCHED(int, unread));
        QCOMPARE(statement.rows.front().date, FETCHED(QDate, firstDate));
        QCOMPARE(statement.rows.front().text, FETCHED(QString, firstText));
        QCOMPARE(statement.rows.front().amount, FETCHED(qint64, firstAmount));
        QCOMPARE(statement.rows.back().amount, FETCHED(qint64, lastAmount));
        QCOMPARE(statement.fileName, file);
    }

    // In the OFX sample the second and third transactions have no name, so their text comes from
    // the memo. The third also checks that its own date is read, not the first row's.
    void ofxTransactionWithoutName_takesTheMemo() {
        const Statement statement = read(fixture(QStringLiteral("statement.ofx")));
        QCOMPARE(statement.rows[1].text, QStringLiteral("FORSAKRINGSKASSAN"));
        QCOMPARE(statement.rows[2].text, QStringLiteral("PARKERING"));
        QCOMPARE(statement.rows[2].date, QDate(2026, 3, 20));
    }

    // Each message is compared whole, so the file name, the line number and the list of formats in
    // the text are all part of the checked behaviour.
    void hostileFile_isRefusedNamingFileAndLine_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << "tom.csv"
                               << "Filen tom.csv är tom.";
        QTest::newRow("picture") << "bild.png"
                                 << "Filen bild.png är ingen textfil och inget kontoutdrag som Slantvis kan läsa "
                                    "(CSV, OFX, QFX eller QIF): redan rad 1 går inte att läsa.";
        QTest::newRow("broken quote") << "trasigt-citat.csv"
                                      << "Filen trasigt-citat.csv går inte att läsa: citattecknet på rad 3 avslutas "
                                         "aldrig (eller följs av något annat än en avgränsare). Ingenting har "
                                         "importerats.";
        QTest::newRow("header alone") << "bara-rubrik.csv"
                                      << "Filen bara-rubrik.csv innehåller inga transaktioner.";
        QTest::newRow("prose") << "prosa.txt"
                               << "Filen prosa.txt är inget kontoutdrag som Slantvis kan läsa (CSV, OFX, QFX eller "
                                  "QIF): rad 1 har inte datum, text och belopp i egna kolumner.";
        QTest::newRow("OFX without a statement")
            << "trasig.ofx"
            << "Filen trasig.ofx ser ut som en OFX-fil men innehåller inget kontoutdrag som går att läsa. Ingenting "
               "har importerats.";
        QTest::newRow("missing") << "finns-inte.csv"
                                 << "Filen finns-inte.csv går inte att öppna: No such file or directory";
    }
    // failureOf returns an empty string for a file that reads without error, so any accepted
    // hostile file fails here.
    void hostileFile_isRefusedNamingFileAndLine() {
        QFETCH(QString, file);
        QCOMPARE(failureOf(fixture(file)), FETCHED(QString, message));
    }

    // Only a header line is written and then the file is resized. A refusal that names "200 MB"
    // and the limit of 20 MB shows the size is checked before the rows are parsed.
    void fileOf200Megabytes_isRefusedWithoutReadingIt() {
        QTemporaryDir dir;
        QFile big(dir.filePath(QStringLiteral("stor.csv")));
        QVERIFY(big.open(QIODevice::WriteOnly));
        big.write("Datum;Text;Typ;Budgetgrupp;Belopp;Saldo\n");
        QVERIFY(big.resize(200LL * 1024 * 1024)); // sparse: costs no disk
        big.close();
        const QString message = failureOf(big.fileName());
        QVERIFY2(message.startsWith(QStringLiteral("Filen stor.csv är 200 MB.")), qPrintable(message));
        QVERIFY(message.contains(QStringLiteral("högst 20 MB")));
    }

    void badRows_areListedWithLineAndReason_andTheRestRead() {
        const Statement statement = read(fixture(QStringLiteral("felaktiga-rader.csv")));
        QCOMPARE(int(statement.rows.size()), 2);
        QCOMPARE(statement.rows[0].line, 2);
        QCOMPARE(statement.rows[1].line, 7);
        QStringList unread;
        for (const UnreadRow& row : statement.unread)
            unread << QStringLiteral("%1 %2").arg(row.line).arg(row.reason);
        QCOMPARE(unread, QStringList({QStringLiteral("3 datumet \"2026-02-30\" går inte att läsa"),
                                      QStringLiteral("4 beloppet \"-35,0,0\" går inte att läsa"),
                                      QStringLiteral("5 beloppet är 0: ingenting att boka"),
                                      QStringLiteral("6 raden har 2 kolumner, 5 behövs")}));
        QCOMPARE(unreadSummary(statement),
                 QStringLiteral("4 rader i felaktiga-rader.csv går inte att läsa och importeras inte; den första är "
                                "rad 3: datumet \"2026-02-30\" går inte att läsa."));
    }

    void loneCarriageReturns_endLines() {
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("mac.csv")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(
            "Datum;Text;Typ;Budgetgrupp;Belopp;Saldo\r2026-03-14;ICA;Kort;Mat;-1,00;0\r2026-03-15;COOP;Kort;Mat;x;0\r");
        file.close();
        const Statement statement = read(file.fileName());
        QCOMPARE(int(statement.rows.size()), 1);
        QCOMPARE(statement.rows[0].line, 2);
        QCOMPARE(statement.unread.front().line, 3);
    }

    // The expected amounts use the same four-decimal scale: "-1 234,56" gives -12345600. In the
    // half-to-even row, "0,00005" has a 5 in its fifth decimal and a 0 before it, so it rounds to
    // 0. Status and decimal sign are kept as plain ints so the columns need no metatype.
    void bankAmount_isReadExactly_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("decimal");
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("amount");
        const int ok = int(store::ParseStatus::Ok);
        const int invalid = int(store::ParseStatus::Invalid);
        const int comma = int(DecimalSign::Comma);
        const int point = int(DecimalSign::Point);
        const int either = int(DecimalSign::Either);
        QTest::newRow("decimal comma, space grouping") << "-1 234,56" << comma << ok << qint64(-12345600);
        QTest::newRow("no-break space grouping") << "1\u00A0234,5" << comma << ok << qint64(12345000);
        QTest::newRow("point grouping") << "1.234.567,89" << comma << ok << qint64(12345678900);
        QTest::newRow("decimal point") << "-1,234.56" << point << ok << qint64(-12345600);
        QTest::newRow("either: comma last") << "1.234,56" << either << ok << qint64(12345600);
        QTest::newRow("either: point last") << "1,234.56" << either << ok << qint64(12345600);
        QTest::newRow("either: a point alone") << "-312.40" << either << ok << qint64(-3124000);
        QTest::newRow("either: a comma alone") << "-312,40" << either << ok << qint64(-3124000);
        QTest::newRow("kr after") << "-245,50 kr" << comma << ok << qint64(-2455000);
        QTest::newRow("SEK after") << "99 SEK" << comma << ok << qint64(990000);
        QTest::newRow("minus sign U+2212") << "\u221245,00" << comma << ok << qint64(-450000);
        QTest::newRow("minus after") << "45,00-" << comma << ok << qint64(-450000);
        QTest::newRow("plus") << "+45" << comma << ok << qint64(450000);
        QTest::newRow("fifth decimal rounds half to even") << "0,00005" << comma << ok << qint64(0);
        QTest::newRow("two decimal commas") << "1,2,3" << comma << invalid << qint64(0);
        QTest::newRow("grouping between single digits") << "-1.2.5" << either << invalid << qint64(0);
        QTest::newRow("grouping of two digits") << "12.34.567,00" << comma << invalid << qint64(0);
        QTest::newRow("letters") << "12a" << comma << invalid << qint64(0);
        QTest::newRow("sign alone") << "-" << comma << invalid << qint64(0);
        QTest::newRow("empty") << "  " << comma << int(store::ParseStatus::Empty) << qint64(0);
        QTest::newRow("beyond the largest amount")
            << "10 000 000 000,01" << comma << int(store::ParseStatus::TooLarge) << qint64(0);
        QTest::newRow("beyond 64 bits") << "99999999999999999999999" << comma << int(store::ParseStatus::TooLarge)
                                        << qint64(0);
    }
    // Each text is parsed under two default locales, and the results must agree with the table
    // both times. useTestLocale() then restores the locale that initTestCase set.
    void bankAmount_isReadExactly() {
        QFETCH(QString, text);
        QFETCH(int, decimal);
        // The file's own format counts, never the user's locale.
        for (const char* locale : {"sv_SE", "en_US"}) {
            QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
            const store::ParsedAmount parsed = parseBankAmount(text, DecimalSign(decimal));
            QCOMPARE(int(parsed.status), FETCHED(int, status));
            QCOMPARE(parsed.amount, FETCHED(qint64, amount));
        }
        useTestLocale();
    }

    // An empty form lets the reader try the year-first forms by itself, while a given form is
    // applied as written. In the rows shown, the two-digit year 26 reads as 2026 and 85 as 1985.
    void bankDate_isReadInTheFormsBanksWrite_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QDate>("date");
        QTest::newRow("ISO") << "2026-03-02" << QString() << QDate(2026, 3, 2);
        QTest::newRow("slashes, year first") << "2026/03/02" << QString() << QDate(2026, 3, 2);
        QTest::newRow("digits only") << "20260302" << QString() << QDate(2026, 3, 2);
        QTest::newRow("with a time") << "2026-03-02 00:00" << QString() << QDate(2026, 3, 2);
        QTest::newRow("not a day") << "2026-02-30" << QString() << QDate();
        QTest::newRow("day first, given") << "15/03/2026"
                                          << "d/M/yyyy" << QDate(2026, 3, 15);
        QTest::newRow("two-digit year, this century") << "3/15/26"
                                                      << "M/d/yy" << QDate(2026, 3, 15);
        QTest::newRow("two-digit year, last century") << "15.03.85"
                                                      << "d.M.yy" << QDate(1985, 3, 15);
    }
    // An invalid date comes back as a null QDate, as the "not a day" row expects.
    void bankDate_isReadInTheFormsBanksWrite() {
        QFETCH(QString, text);
        QFETCH(QString, form);
        QCOMPARE(parseBankDate(text, form), FETCHED(QDate, date));
    }

    // With break day 25, 2026-03-24 falls in budget month 3 and 2026-03-25 in month 4. 2026-12-31
    // rolls over into month 1 of 2027. Amounts are stored without their sign: -2455000 becomes
    // 2455000. The balance is 10000000 - 2455000 + 250000000 - 100 = 257544900. All three rows
    // make a single logged change.
    void import_booksEachRowAsAManualEntryWouldAndKeepsTheBankText() {
        Fixture f;
        const Statement statement = statementOf({{2, QDate(2026, 3, 24), QStringLiteral("ICA NARA HEMMA"), -2455000},
                                                 {3, QDate(2026, 3, 25), QStringLiteral("LÖN"), 250000000},
                                                 {4, QDate(2026, 12, 31), QStringLiteral("COOP"), -100}});
        auto rows = f.plan(statement);
        const auto imported = importRows(f.session, QStringLiteral("1"), statement.fileName, rows);
        QVERIFY(imported.ok());
        QCOMPARE(imported.value.booked, 3);
        // The budget month by the break day 25, the date in the program's date form, the amount without its sign.
        QCOMPARE(f.db.scalar(QStringLiteral("SELECT group_concat(UtDatum || '|' || UtKonto || '|' || UtYear || '|' || "
                                            "UtMonth || '|' || UtSumma || '|' || UtPKonto, ';') FROM Utgift"))
                     .toString(),
                 QStringLiteral("%1|1|2026|3|2455000|4100;%2|1|2027|1|100|4100")
                     .arg(store::dateText(QDate(2026, 3, 24)), store::dateText(QDate(2026, 12, 31))));
        QCOMPARE(f.db.scalar(QStringLiteral("SELECT InDatum || '|' || InYear || '|' || InMonth || '|' || InSumma || "
                                            "'|' || InTyp FROM Inkomst"))
                     .toString(),
                 QStringLiteral("%1|2026|4|250000000|1900").arg(store::dateText(QDate(2026, 3, 25))));
        QCOMPARE(f.balance(1), qint64(10000000 - 2455000 + 250000000 - 100));
        QCOMPARE(bankTextOf(f.session, EntryKind::Expense, 1), QStringLiteral("ICA NARA HEMMA"));
        QCOMPARE(bankTextOf(f.session, EntryKind::Income, 1), QStringLiteral("LÖN"));
        QCOMPARE(ledger::loggedChanges(f.session).front().description,
                 QStringLiteral("import av 3 rader från utdrag.csv"));
        QCOMPARE(ledger::loggedChanges(f.session).size(), size_t(1));
    }

    // Only the date written into the ledger follows the locale; the bank file is read the same way
    // under both.
    void dateText_followsTheUsersLocale_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("dateText");
        QTest::newRow("sv_SE") << "sv_SE"
                               << "2026-03-02";
        QTest::newRow("en_US, the year written in full") << "en_US"
                                                         << "3/2/2026";
    }
    // The balance checks that all four rows of the sample are booked, including both rows of
    // -1500000 on the same day: 10000000 - 2455000 + 250000000 - 3000000 = 254545000.
    void dateText_followsTheUsersLocale() {
        QLocale::setDefault(QLocale(FETCHED(QString, locale)));
        Fixture f;
        f.importFile(fixture(QStringLiteral("nordea.csv")));
        QCOMPARE(f.db.scalar(QStringLiteral("SELECT UtDatum FROM Utgift ORDER BY Id LIMIT 1")).toString(),
                 FETCHED(QString, dateText));
        QCOMPARE(f.balance(1), qint64(10000000 - 2455000 + 250000000 - 1500000 - 1500000));
        useTestLocale();
    }

    // The second import books nothing, so no second logged change is made. Duplicates are counted
    // per date, text, amount and account: two equal rows already booked that day mark the first
    // two planned copies as booked, and the third is new. An account with nothing booked sees the
    // row as new.
    void sameFileTwice_booksNothingTheSecondTime_andRepeatsInADayAreCounted() {
        Fixture f;
        QCOMPARE(f.importFile(fixture(QStringLiteral("nordea.csv"))).booked, 4);
        const qint64 balance = f.balance(1);
        const ImportOutcome again = f.importFile(fixture(QStringLiteral("nordea.csv")));
        QCOMPARE(again.booked, 0);
        QCOMPARE(again.skipped, 4);
        QCOMPARE(f.balance(1), balance);
        QCOMPARE(ledger::loggedChanges(f.session).size(), size_t(1));
        // Three equal Swish rows that day, two of them booked: the third is new.
        const StatementRow swish{0, QDate(2026, 3, 3), QStringLiteral("Swish Anna Exempel"), -1500000};
        auto rows = f.plan(statementOf({swish, swish, swish}));
        QCOMPARE(rows[0].booked, true);
        QCOMPARE(rows[1].booked, true);
        QCOMPARE(rows[2].booked, false);
        QCOMPARE(importRows(f.session, QStringLiteral("1"), QStringLiteral("x.csv"), rows).value.booked, 1);
        // The same rows on another account are not booked there.
        QCOMPARE(f.plan(statementOf({swish}), QStringLiteral("2"))[0].booked, false);
    }

    // The sample has two rows. Deleting the expense with id 1 makes that row new again, so the
    // next import books 1 row and skips the other.
    void deletedImportedRow_isBookedAgainByTheNextImport() {
        Fixture f;
        f.importFile(fixture(QStringLiteral("icabanken.csv")));
        QVERIFY(ledger::deleteEntry(f.session, EntryKind::Expense, 1).ok());
        const ImportOutcome again = f.importFile(fixture(QStringLiteral("icabanken.csv")));
        QCOMPARE(again.booked, 1);
        QCOMPARE(again.skipped, 1);
    }

    // Undo must bring every dumped table back to its state after the first import, including the
    // side tables. Redo must bring back the later state, and the undo log must agree with the
    // tables. After a second undo the four rows count as new again.
    void import_undoesToTheSameTablesByteForByte_andRedoesToTheSame() {
        Fixture f;
        f.importFile(fixture(QStringLiteral("icabanken.csv")));
        const QString before = dump(f.db);
        f.importFile(fixture(QStringLiteral("nordea.csv")));
        const QString after = dump(f.db);
        QVERIFY(before != after);
        const auto undone = ledger::undo(f.session);
        QVERIFY(undone.ok());
        QCOMPARE(undone.value, QStringLiteral("import av 4 rader från nordea.csv"));
        QCOMPARE(dump(f.db), before);
        QVERIFY(ledger::redo(f.session).ok());
        QCOMPARE(dump(f.db), after);
        QVERIFY(ledger::undoLogDisagreements(f.session).isEmpty());
        // Undone, the file's rows are new again.
        QVERIFY(ledger::undo(f.session).ok());
        QCOMPARE(f.importFile(fixture(QStringLiteral("nordea.csv"))).booked, 4);
    }

    // With kNoExpenseRowCategory the balance drops from 10000000 to 5000000 but no Utgift row is
    // written. The second pass still books nothing, so the row is recognised as booked without an
    // expense row to match.
    void expenseOn9900_lowersBalanceWithoutRow_andIsNotBookedTwice() {
        Fixture f;
        const Statement statement = statementOf({{0, QDate(2026, 3, 2), QStringLiteral("UTTAG BANKOMAT"), -5000000}});
        for (int time = 0; time < 2; ++time) {
            const auto imported = importRows(f.session, QStringLiteral("1"), statement.fileName,
                                             f.plan(statement, QStringLiteral("1"), ledger::kNoExpenseRowCategory));
            QCOMPARE(imported.value.booked, time == 0 ? 1 : 0);
        }
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM Utgift")), qint64(0));
        QCOMPARE(f.balance(1), qint64(5000000));
    }

    // 4000 is a group row, 1100 an income category, and 4150 is absent from the chart: all are
    // refused as NoCategory. The overflow row is a positive amount, so it books as income on
    // category 1900, onto a balance set near the 64-bit maximum.
    void refusedImport_writesNothing_data() {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("category");
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<Refusal>("refusal");
        QTest::newRow("no account") << ""
                                    << "4100" << qint64(-100) << Refusal::NoAccount;
        QTest::newRow("account gone") << "7"
                                      << "4100" << qint64(-100) << Refusal::AccountGone;
        QTest::newRow("no category") << "1"
                                     << "" << qint64(-100) << Refusal::NoCategory;
        QTest::newRow("group row") << "1"
                                   << "4000" << qint64(-100) << Refusal::NoCategory;
        QTest::newRow("income category on an expense") << "1"
                                                       << "1100" << qint64(-100) << Refusal::NoCategory;
        QTest::newRow("unknown category") << "1"
                                          << "4150" << qint64(-100) << Refusal::NoCategory;
        QTest::newRow("balance would overflow") << "1"
                                                << "1900" << qint64(store::kLargestAmount) << Refusal::WouldOverflow;
    }
    // The balance is set near the qint64 maximum, and refresh() makes the session see it. A good
    // row comes first, so each refusal on the second row must also take back the first: the dump
    // must stay equal and no change may be logged.
    void refusedImport_writesNothing() {
        Fixture f;
        f.db.sql(QStringLiteral("UPDATE Konto2 SET Ksumma = 9223372036854775000 WHERE Konto = 1"));
        f.session.konto.refresh();
        QFETCH(QString, category);
        const StatementRow good{0, QDate(2026, 3, 2), QStringLiteral("A"), -100};
        const StatementRow row{0, QDate(2026, 3, 3), QStringLiteral("B"), FETCHED(qint64, amount)};
        auto rows = f.plan(statementOf({good, row}), QStringLiteral("1"), QStringLiteral("4100"));
        rows[1].category = category;
        const QString before = dump(f.db);
        const auto imported = importRows(f.session, FETCHED(QString, account), QStringLiteral("x.csv"), rows);
        QCOMPARE(imported.refusal, FETCHED(Refusal, refusal));
        QCOMPARE(dump(f.db), before);
        QVERIFY(ledger::loggedChanges(f.session).empty());
    }

    // The rule learned from the first import matches a later text that differs in case and in its
    // date digits. Setting "KORTKÖP ICA NARA HEMMA" overwrites that rule, and deleting it leaves
    // no rules, so the learned rule had that key. An income category is refused for an expense
    // rule.
    void chosenCategory_becomesTheRuleForTheText_andRulesCanBeEdited() {
        Fixture f;
        const Statement first =
            statementOf({{0, QDate(2026, 3, 2), QStringLiteral("KORTKÖP 260301 ICA NARA HEMMA"), -100}});
        auto rows = f.plan(first, QStringLiteral("1"), QStringLiteral("4200"));
        QVERIFY(importRows(f.session, QStringLiteral("1"), first.fileName, rows).ok());
        const Statement next =
            statementOf({{0, QDate(2026, 3, 9), QStringLiteral("Kortköp 260308 ICA NARA HEMMA"), -200},
                         {0, QDate(2026, 3, 9), QStringLiteral("COOP"), -300}});
        auto planned = planImport(f.session, QStringLiteral("1"), next.rows);
        QCOMPARE(planned[0].category, QStringLiteral("4200"));
        QCOMPARE(planned[1].category, QString());
        QVERIFY(setCategoryRule(f.session,
                                {EntryKind::Expense, QStringLiteral("KORTKÖP ICA NARA HEMMA"), QStringLiteral("4100")})
                    .ok());
        QCOMPARE(planImport(f.session, QStringLiteral("1"), next.rows)[0].category, QStringLiteral("4100"));
        QCOMPARE(
            setCategoryRule(f.session, {EntryKind::Expense, QStringLiteral("COOP"), QStringLiteral("1100")}).refusal,
            Refusal::NoCategory);
        deleteCategoryRule(f.session, EntryKind::Expense, QStringLiteral("KORTKÖP ICA NARA HEMMA"));
        QVERIFY(categoryRules(f.session).empty());
        // A rule is kept apart per kind: an income of the same text does not get an expense category.
        QVERIFY(setCategoryRule(f.session, {EntryKind::Expense, QStringLiteral("COOP"), QStringLiteral("4100")}).ok());
        QCOMPARE(planImport(f.session, QStringLiteral("1"), {{0, QDate(2026, 3, 9), QStringLiteral("COOP"), 300}})[0]
                     .category,
                 QString());
    }

    // The side tables are dropped while the session is closed. Opening again must recreate them,
    // or the import and bankTextOf would fail on the missing tables.
    void importTablesDroppedByAnotherProgram_areMadeAgainAtOpen() {
        Fixture f;
        f.session.close();
        f.db.sql(QStringLiteral("DROP TABLE ImportedText"));
        f.db.sql(QStringLiteral("DROP TABLE CategoryRule"));
        f.open();
        QCOMPARE(f.importFile(fixture(QStringLiteral("icabanken.csv"))).booked, 2);
        QCOMPARE(bankTextOf(f.session, EntryKind::Expense, 1), QStringLiteral("ICA NARA HEMMA"));
    }

    // The restored copy comes from a fixture that never got the side tables. The import then has
    // to make what it needs itself, and undo must bring every dumped table back to its state just
    // after the restore.
    void importAfterRestoringACopyWithoutImportTables_isTakenBackWhole() {
        Fixture f;
        LedgerFixture old; // a file never opened by this version: no side tables
        old.db.sql(QStringLiteral("INSERT INTO Konto2 (Konto, Knamn, Ksumma, Kdebit) VALUES (1, 'Gammal', 0, 'D')"));
        const QString copy = f.session.directory() + QStringLiteral("/Backup/slantvis-2020-01-01.db");
        QDir().mkpath(f.session.directory() + QStringLiteral("/Backup"));
        QVERIFY(QFile::copy(old.db.dbFile(), copy));
        QVERIFY(ledger::restoreBackup(f.session, copy).ok());
        const QString before = dump(f.db);
        QCOMPARE(f.importFile(fixture(QStringLiteral("icabanken.csv"))).booked, 2);
        QVERIFY(ledger::undo(f.session).ok());
        QCOMPARE(dump(f.db), before);
    }

    // The reader guesses the comma delimiter, one header row, and the date and text columns, but
    // not the amounts. The test then sets separate out and in columns, with amountColumn -1 for no
    // single amount column. An out value books negative (-125000), an in value positive. The
    // layout is saved under the header's shape and is found again on the next read.
    void unknownCsv_needsItsLayout_whichIsRememberedByItsHeader() {
        Fixture f;
        const QString path = fixture(QStringLiteral("okand-bank.csv"));
        Statement first = read(path, rememberedLayouts(f.session));
        QVERIFY(first.needsLayout);
        QVERIFY(first.rows.empty());
        QCOMPARE(first.layout.delimiter, QChar(u','));
        QCOMPARE(first.layout.skipRows, 1);
        QCOMPARE(first.layout.dateColumn, 0);
        QCOMPARE(first.layout.textColumn, 1);
        CsvLayout layout = first.layout;
        layout.amountColumn = -1;
        layout.inColumn = 3;
        layout.outColumn = 2;
        layout.decimal = DecimalSign::Point;
        layout.dateForm = QStringLiteral("d/M/yyyy");
        const Statement mapped = read(path, {}, layout);
        QCOMPARE(int(mapped.rows.size()), 2);
        QCOMPARE(mapped.rows[0].amount, qint64(-125000));
        QCOMPARE(mapped.rows[1].amount, qint64(25000));
        QCOMPARE(mapped.rows[0].date, QDate(2026, 3, 15));
        QCOMPARE(mapped.shape, QStringLiteral(",|date|description|debit|credit|balance"));
        QVERIFY(importRows(f.session, QStringLiteral("1"), mapped.fileName, f.plan(mapped),
                           RememberedLayout{mapped.shape, layout})
                    .ok());
        const Statement again = read(path, rememberedLayouts(f.session));
        QVERIFY(!again.needsLayout);
        QCOMPARE(again.kind, FileKind::MappedCsv);
        QCOMPARE(again.layout, layout);
        QCOMPARE(int(again.rows.size()), 2);
    }
};

// The test class is declared in this .cpp file with Q_OBJECT, so its moc output must be included
// here. The test runs without a GUI application.
QTEST_GUILESS_MAIN(LedgerImportTest)
#include "tst_ledger_import.moc"
