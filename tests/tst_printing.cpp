// Printed grids: page furniture and page breaks, the three printouts of the windows (rendered into PDFs in memory
// and read back), the missing printer, and one printout as it reaches a real CUPS queue.
#include "TestProgram.h"
#include "app/TForm1.h"
#include "budget/TDetail.h"
#include "store/Amount.h"
#include "widgets/Printing.h"
#include "widgets/StringGrid.h"

#include <QBuffer>
#include <QDateEdit>
#include <QDir>
#include <QPrinterInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

namespace {

// A fixed print time, so the furniture always reads 2026/03/10 and 12:00 as the expected lines do.
const QDateTime kPrintedAt(QDate(2026, 3, 10), QTime(12, 0));

// The printout of `grid` as a PDF in memory, and its number of pages.
std::pair<QByteArray, int> pdfOf(const printing::PrintedGrid& grid, const printing::Furniture& furniture) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // printToPdf writes the whole printout into the buffer and returns how many pages it drew.
    const int pages = printing::printToPdf(buffer, grid, furniture, kPrintedAt);
    return {buffer.data(), pages};
}

// The lines of a printout, `expected` among them in this order.
QString missingInOrder(const QStringList& lines, const QStringList& expected) {
    // Each expected line is searched from just after the previous match, so order matters: with
    // lines {B, A} and expected {A, B}, A is found at 1, then B is sought from 2 and reported
    // missing. An empty result means all were found.
    qsizetype from = 0;
    for (const QString& line : expected) {
        const qsizetype at = lines.indexOf(line, from);
        if (at < 0)
            return QStringLiteral("\"%1\" not found in order in:\n%2").arg(line, lines.join(u'\n'));
        from = at + 1;
    }
    return {};
}

// One account, an income and two expenses in March 2026; the year report filled.
void startWithEntries(TestProgram& t) {
    // The expected lines read stored amounts at 10000 per krona: this balance shows as 1234,50 in
    // the account list.
    t.sql(
        QStringLiteral("INSERT INTO Konto2 (Knamn, Ktyp, Ksumma, Kdebit) VALUES ('Lön', 'Lönekonto', 12345000, 'D')"));
    t.sql(QStringLiteral("INSERT INTO Inkomst (InDatum, InKonto, InYear, InMonth, InSumma, InTyp) "
                         "VALUES ('2026-3-05', '1', 2026, 3, 1000000, '1100')"));
    // The income of 1000000 reads as 100 and these two expenses as 10,50 and 11,50, so March shows
    // 100, 22 and 78.
    for (const char* amount : {"105000", "115000"})
        t.sql(QStringLiteral("INSERT INTO Utgift (UtDatum, UtKonto, UtYear, UtMonth, UtSumma, UtPKonto) "
                             "VALUES ('2026-3-05', '1', 2026, 3, %1, '4100')")
                  .arg(QLatin1String(amount)));
    t.start();
    // The year report grid is filled before Rapportgrid is printed from it.
    t.form1().fyllRapport();
}

// Prints `grid` ("Rapportgrid", "KontoGrid" or "DetailGrid") as the user does.
void printFromWindow(TestProgram& t, const QString& grid) {
    if (grid == QLatin1String("Rapportgrid")) {
        t.form1().SkrivUt1Click();
    } else if (grid == QLatin1String("KontoGrid")) {
        t.form1().SkrivUtKontolista1Click();
    } else {
        TDetail& d = t.flow().detail();
        // The cell and the date are set before FormShow so the window loads with them; the print
        // button is pressed last.
        d.setReportCell(ReportCell{3, 2});
        child<QDateEdit>(d, "DateTimePicker1")->setDate(QDate(2026, 1, 1));
        d.FormShow();
        d.AdvGlowButton11Click();
    }
}

// A header row "Rad | Text" and numbered rows; read back as text a data row comes out as "3 rad3".
printing::PrintedGrid textGrid(int dataRows) {
    printing::PrintedGrid grid;
    grid.columnWidths = {120, 200};
    grid.rows.push_back({{QStringLiteral("Rad"), Qt::AlignLeft, {}}, {QStringLiteral("Text"), Qt::AlignLeft, {}}});
    for (int row = 1; row <= dataRows; ++row)
        grid.rows.push_back(
            {{QString::number(row), Qt::AlignRight, {}}, {QStringLiteral("rad%1").arg(row), Qt::AlignLeft, {}}});
    return grid;
}

QString plain(const QString& text) {
    // Money strings may carry no-break spaces; replacing them with ordinary spaces lets expected
    // lines match the extracted text.
    return QString(text).replace(QChar(0x00A0), QLatin1Char(' '));
}

QString money(const char* amount) {
    // Parses a decimal such as "10,50" in the current locale and formats it with money2, as the
    // printouts show amounts.
    return plain(store::money2(store::parseAmount(QString::fromLatin1(amount), QLocale()).amount));
}

} // namespace

class PrintingTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void pageFurniture_perGrid_data();
    void pageFurniture_perGrid();
    void longGrid_breaksIntoNumberedPagesWithHeaderOnEach();
    void wideGrid_shrinksWithItsFontAndCutsNoText();
    void windowPrintouts_carryTheirFurnitureColumnsAndRows_data();
    void windowPrintouts_carryTheirFurnitureColumnsAndRows();
    void longMonthDetail_printsEveryRowOnNumberedPages();
    void noDefaultPrinter_saysSoAndPrintsNothing();
    void yearReport_reachesTheDefaultPrinterQueue();
};

void PrintingTest::initTestCase() {
    useTestLocale();
    // Every check reads the PDFs back as text, which needs pdftotext, so without it the whole test
    // case is skipped.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
}

void PrintingTest::pageFurniture_perGrid_data() {
    QTest::addColumn<printing::Furniture>("furniture");
    QTest::addColumn<QStringList>("top"); // the first lines
    QTest::addColumn<QString>("bottom");  // the last line
    // The report puts title and date above the grid and the time as its last line.
    QTest::newRow("year report") << printing::reportFurniture()
                                 << QStringList{QStringLiteral("Rapport"), QStringLiteral("2026/03/10"),
                                                QStringLiteral("Rad Text")}
                                 << QStringLiteral("12:00");
    // The account list has a single line of furniture on top, so its last line is the last data
    // row.
    QTest::newRow("account list") << printing::accountListFurniture()
                                  << QStringList{QStringLiteral("Konto 2026/03/10 12:00"), QStringLiteral("Rad Text")}
                                  << QStringLiteral("3 rad3");
    // The month detail ends with its page number, which is just "1" on a single page.
    QTest::newRow("month detail, one page")
        << printing::detailFurniture() << QStringList{QStringLiteral("2026 / 03"), QStringLiteral("Rad Text")}
        << QStringLiteral("1");
}

void PrintingTest::pageFurniture_perGrid() {
    QFETCH(printing::Furniture, furniture);
    QFETCH(QStringList, top);
    QFETCH(QString, bottom);
    // Three data rows fit on one page under every kind of furniture.
    const auto [pdf, pages] = pdfOf(textGrid(3), furniture);
    QCOMPARE(pages, 1);
    const QStringList lines = nonEmptyLines(pdfText(pdf));
    QCOMPARE(lines.mid(0, top.size()), top);
    QCOMPARE(lines.last(), bottom);
}

void PrintingTest::longGrid_breaksIntoNumberedPagesWithHeaderOnEach() {
    // 150 rows need several pages; each must start with the furniture and the header and end with
    // "page/pages".
    const int rows = 150;
    const auto [pdf, pages] = pdfOf(textGrid(rows), printing::detailFurniture());
    QVERIFY(pages > 1);
    QString all;
    for (int page = 1; page <= pages; ++page) {
        const QStringList lines = nonEmptyLines(pdfText(pdf, page));
        QCOMPARE(lines.value(0), QStringLiteral("2026 / 03"));
        QCOMPARE(lines.value(1), QStringLiteral("Rad Text"));
        QCOMPARE(lines.last(), QStringLiteral("%1/%2").arg(page).arg(pages));
        all += lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    }
    // A page past the end yields no lines, so the page count is not too small.
    QCOMPARE(nonEmptyLines(pdfText(pdf, pages + 1)), QStringList());
    // The leading space and the newline keep rad1 from matching rad10 or rad11; each row must
    // appear once, neither lost nor repeated at a break.
    for (int row = 1; row <= rows; ++row)
        QCOMPARE(all.count(QStringLiteral(" rad%1\n").arg(row)), 1);
}

// A grid wider than the page is drawn smaller, its font too: every text is printed whole, none cut with "…".
void PrintingTest::wideGrid_shrinksWithItsFontAndCutsNoText() {
    printing::PrintedGrid grid;
    QStringList texts;
    // Four columns of 150 each, every data cell ending in 40 x's, so the text cannot fit at full
    // size.
    for (int column = 0; column < 4; ++column) {
        grid.columnWidths.push_back(150);
        texts << QStringLiteral("Kolumn%1").arg(column);
    }
    grid.rows.emplace_back();
    for (const QString& header : texts)
        grid.rows.back().push_back({header, Qt::AlignLeft, {}});
    for (int row = 1; row <= 3; ++row) {
        grid.rows.emplace_back();
        for (int column = 0; column < 4; ++column) {
            const QString text =
                QStringLiteral("Rad%1kolumn%2:").arg(row).arg(column) + QStringLiteral("x").repeated(40);
            texts << text;
            grid.rows.back().push_back({text, Qt::AlignLeft, {}});
        }
    }
    const auto [pdf, pages] = pdfOf(grid, printing::reportFurniture());
    QCOMPARE(pages, 1);
    const QString printed = pdfText(pdf);
    // No ellipsis anywhere: shrinking must replace eliding.
    QVERIFY2(!printed.contains(QChar(0x2026)), qPrintable(printed));
    for (const QString& text : texts)
        QVERIFY2(printed.contains(text), qPrintable(text + QStringLiteral(" in:\n") + printed));
    // The page furniture keeps its size and place.
    QCOMPARE(nonEmptyLines(printed).mid(0, 2), (QStringList{QStringLiteral("Rapport"), QStringLiteral("2026/03/10")}));
}

// What each window prints: its furniture, its column headers and its rows as shown, one page, one job.
void PrintingTest::windowPrintouts_carryTheirFurnitureColumnsAndRows_data() {
    // money() formats in the current locale when the rows are built, so the Swedish locale is
    // needed here as well as in the test.
    useSwedishLocale(); // the printouts of the Swedish program
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("job");
    QTest::addColumn<QStringList>("expected"); // lines (simplified) that must appear, in this order
    QTest::newRow("year report") << QStringLiteral("Rapportgrid") << QStringLiteral("Rapport")
                                 << QStringList{
                                        QStringLiteral("Rapport"),
                                        QStringLiteral("2026/03/10"),
                                        QStringLiteral("Inkomster Utgifter Resultat"),
                                        QStringLiteral("Januari 0,00 kr 0,00 kr 0,00 kr"),
                                        QStringLiteral("Mars %1 %2 %3").arg(money("100"), money("22"), money("78")),
                                        QStringLiteral("December 0,00 kr 0,00 kr 0,00 kr"),
                                        QStringLiteral("12:00")};
    QTest::newRow("account list") << QStringLiteral("KontoGrid") << QStringLiteral("Kontolista")
                                  << QStringList{QStringLiteral("Konto 2026/03/10 12:00"),
                                                 QStringLiteral("Id Nummer Typ Namn Summa"),
                                                 QStringLiteral("1 Lönekonto Lön 1234,50")};
    QTest::newRow("month detail") << QStringLiteral("DetailGrid") << QStringLiteral("Detaljer")
                                  << QStringList{QStringLiteral("2026 / 03"),
                                                 QStringLiteral("Datum Konto Summa Kontoplan KontoNamn"),
                                                 QStringLiteral("2026-3-05 1 %1 4100 Livsmedel").arg(money("10,50")),
                                                 QStringLiteral("2026-3-05 1 %1 4100 Livsmedel").arg(money("11,50")),
                                                 QStringLiteral("Totalt : %1").arg(money("22")),
                                                 QStringLiteral("1")};
}

void PrintingTest::windowPrintouts_carryTheirFurnitureColumnsAndRows() {
    QFETCH(QString, grid);
    QFETCH(QString, job);
    QFETCH(QStringList, expected);
    TestProgram t;
    // The data function and the test run separately, so the locale is set again before any entries
    // or printouts.
    useSwedishLocale(); // the expected lines are the Swedish texts
    startWithEntries(t);
    printFromWindow(t, grid);
    // No message was shown, so nothing failed on the way to the printer.
    QVERIFY2(t.dialogs.messages.empty(), qPrintable(t.dialogs.last()));
    // The test printer records jobs instead of printing; exactly one job with the window's job
    // name and one page.
    QCOMPARE(t.printer.jobs.size(), size_t(1));
    QCOMPARE(t.printer.jobs[0].name, job);
    QCOMPARE(t.printer.jobs[0].pages, 1);
    const QStringList lines = nonEmptyLines(pdfText(t.printer.jobs[0].pdf));
    const QString missing = missingInOrder(lines, expected);
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
}

// A month of more rows than a page holds: every row once, the header and the page number on every page.
void PrintingTest::longMonthDetail_printsEveryRowOnNumberedPages() {
    TestProgram t;
    useSwedishLocale();
    t.sql(QStringLiteral("INSERT INTO Konto2 (Knamn, Ktyp, Ksumma, Kdebit) VALUES ('Lön', 'Lönekonto', 0, 'D')"));
    // Each row gets its own amount, so every printed line is distinct and counting each finds rows
    // lost or doubled at page breaks.
    const int rows = 120;
    for (int row = 1; row <= rows; ++row)
        t.sql(QStringLiteral("INSERT INTO Utgift (UtDatum, UtKonto, UtYear, UtMonth, UtSumma, UtPKonto) "
                             "VALUES ('2026-3-05', '1', 2026, 3, %1, '4100')")
                  .arg(row * 10000));
    t.start();
    printFromWindow(t, QStringLiteral("DetailGrid"));
    QCOMPARE(t.printer.jobs.size(), size_t(1));
    const PdfPrinter::Job& printout = t.printer.jobs[0];
    QVERIFY(printout.pages > 1);
    QStringList all;
    for (int page = 1; page <= printout.pages; ++page) {
        const QStringList lines = nonEmptyLines(pdfText(printout.pdf, page));
        QCOMPARE(lines.value(0), QStringLiteral("2026 / 03"));
        QCOMPARE(lines.value(1), QStringLiteral("Datum Konto Summa Kontoplan KontoNamn"));
        QCOMPARE(lines.last(), QStringLiteral("%1/%2").arg(page).arg(printout.pages));
        all << lines;
    }
    for (int row = 1; row <= rows; ++row) {
        const QString line = QStringLiteral("2026-3-05 1 %1 4100 Livsmedel").arg(plain(store::money2(row * 10000)));
        QCOMPARE(all.count(line), 1);
    }
}

void PrintingTest::noDefaultPrinter_saysSoAndPrintsNothing() {
    TestProgram t;
    // A default-constructed QPrinterInfo stands for no printer: printOn must return false and warn
    // once.
    QVERIFY(!printing::printOn(t.dialogs, t.clock.now(), QPrinterInfo(), QStringLiteral("Rapport"), textGrid(1),
                               printing::reportFurniture()));
    QCOMPARE(t.dialogs.messages.size(), size_t(1));
    QCOMPARE(t.dialogs.messages[0].kind, QStringLiteral("warning"));
    QVERIFY(t.dialogs.last().contains(QStringLiteral("standardskrivare")));
}

// The whole way once: the window, the system's default printer, a CUPS queue, the PDF it received.
void PrintingTest::yearReport_reachesTheDefaultPrinterQueue() {
    // The capture directory comes from the environment; under CI a missing one fails the test,
    // elsewhere it skips.
    const QString capture = qEnvironmentVariable("SLANTVIS_PRINT_CAPTURE");
    if (capture.isEmpty()) {
        if (qEnvironmentVariableIsSet("CI"))
            QFAIL("SLANTVIS_PRINT_CAPTURE is not set: the test command starts the CUPS test printer");
        QSKIP("no CUPS test printer (scripts/cups-test-printer.sh)");
    }
    QVERIFY(!QPrinterInfo::defaultPrinter().isNull());

    // Printouts go to the system's default printer here, so the in-memory job list stays empty.
    TestProgram t(TestProgram::Chart::Shipped, TestProgram::Printouts::DefaultPrinter);
    startWithEntries(t);
    const QDir captured(capture);
    // Files already in the capture directory are noted so only the new job is examined.
    const QStringList before = captured.entryList({QStringLiteral("job-*.pdf")}, QDir::Files);
    printFromWindow(t, QStringLiteral("Rapportgrid"));
    QVERIFY2(t.dialogs.messages.empty(), qPrintable(t.dialogs.last()));
    QVERIFY(t.printer.jobs.empty());
    QStringList jobs;
    QTRY_VERIFY_WITH_TIMEOUT(
        (jobs = captured.entryList({QStringLiteral("job-*.pdf")}, QDir::Files), jobs.size() > before.size()), 30000);
    for (const QString& old : before)
        jobs.removeAll(old);
    QCOMPARE(jobs.size(), 1);

    QFile file(captured.filePath(jobs.first()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString missing = missingInOrder(
        nonEmptyLines(pdfText(file.readAll())),
        {QStringLiteral("Rapport"), QStringLiteral("2026/03/10"), QStringLiteral("Inkomster Utgifter Resultat"),
         QStringLiteral("Mars %1 %2 %3").arg(money("100"), money("22"), money("78")), QStringLiteral("12:00")});
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
}

QTEST_MAIN(PrintingTest)
#include "tst_printing.moc"
