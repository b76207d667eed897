// "Exportera till CSV…" and "Spara som PDF…" from the grids and the charts: the proposed names, the files
// themselves, and a folder that cannot take them.
#include "SmallDisk.h"
#include "TestProgram.h"
#include "app/TForm1.h"
#include "budget/ChartWindow.h"
#include "budget/TDetail.h"
#include "store/Amount.h"
#include "widgets/DataGrid.h"
#include "widgets/NavBar.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Seeds account 1 "Lön" with 12345000 units, then runs the given statements, and starts the
// program last so it opens with all rows in place.
void startWith(TestProgram& t, const QStringList& statements) {
    t.sql(QStringLiteral(
        "INSERT INTO Konto2 (Konto, Knamn, Ktyp, Ksumma, Kdebit) VALUES (1, 'Lön', 'Lönekonto', 12345000, 'D')"));
    for (const QString& statement : statements)
        t.sql(statement);
    t.start();
}

// The expense rows of the byte-for-byte fixture: amounts of two and four decimals, negative, empty, a date text
// that must be quoted, a row without a category.
const QStringList kExpenses{
    QStringLiteral("INSERT INTO Utgift (Id, UtDatum, UtKonto, UtYear, UtMonth, UtSumma, UtPKonto) VALUES "
                   "(1, '2026-03-05', '1', 2026, 3, 12345000, '4100'), (2, '05/03/26', '1', 2026, 3, -123456, '4200'), "
                   "(3, 'a;\"b\"', '1', 2026, 4, NULL, '4300'), (4, '2026-04-01', '2', 2026, 4, 5, '')")};

// Runs the command `action`: on the main window, or ("Detail…") in the month detail of the report cell March,
// expenses, or ("Chart…") in the chart window.
void run(TestProgram& t, const QString& action) {
    // A month detail window is modal, so the handler is registered before the double click that
    // opens it; it triggers the action only in a TDetail and closes each modal it sees so the call
    // returns.
    if (action.startsWith(QLatin1String("Detail"))) {
        whenModalShows([action](QWidget* modal) {
            if (qobject_cast<TDetail*>(modal))
                child<QAction>(*modal, action.toLatin1().constData())->trigger();
            modal->close();
        });
        // Opens the detail of report cell (3, 2), the March expenses named above.
        t.form1().RapportgridDblClickCell(3, 2);
        return;
    }
    // ChartCsvAction is excluded because it is found on the main window; every other "Chart…"
    // action lives in the chart window, opened first with DiagramButton.
    if (action.startsWith(QLatin1String("Chart")) && action != QLatin1String("ChartCsvAction")) {
        child<QPushButton>(t.form1(), "DiagramButton")->click();
        child<QAction>(t.flow().chartWindow(), action.toLatin1().constData())->trigger();
        return;
    }
    // Any other action is looked up on the main window by object name.
    child<QAction>(t.form1(), action.toLatin1().constData())->trigger();
}

QString pdfText(const QString& path) {
    QProcess process;
    // pdftotext with -layout writes the PDF's text to stdout ("-"), keeping the printed layout.
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    // On timeout (60 s) or a nonzero exit, returns a marker with stderr so the caller's
    // contains-check fails and prints why.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QStringLiteral("(pdftotext failed: %1)").arg(QString::fromLocal8Bit(process.readAllStandardError()));
    return plainSpaces(QString::fromUtf8(process.readAllStandardOutput()));
}

QStringList filesIn(const QString& folder) {
    // Hidden files are listed too, so a leftover temporary file from a save would be seen.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

class ExportTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { useTestLocale(); }

    // Every grid exports its whole table under a Swedish name with the date, the year or the month.
    void csvOfEveryGrid_writesTheWholeTableUnderASwedishName_data() {
        // "lines" counts all written lines with the header; -1 means one header plus one line per
        // row of Kontoplan.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("proposed");
        QTest::addColumn<QString>("header");
        QTest::addColumn<int>("lines");
        // The proposed names carry the date 2026-03-10, the test clock's today, or the year or
        // month for reports.
        QTest::newRow("accounts") << QStringLiteral("AccountsCsvAction") << QStringLiteral("Konton 2026-03-10.csv")
                                  << QStringLiteral("Id;Nummer;Typ;Namn;Summa;Debit/Kredit") << 2;
        QTest::newRow("income") << QStringLiteral("IncomeCsvAction") << QStringLiteral("Inkomster 2026-03-10.csv")
                                << QStringLiteral("Id;Datum;Konto;År;Månad;Summa;Kontoplan") << 1;
        QTest::newRow("expenses") << QStringLiteral("ExpenseCsvAction") << QStringLiteral("Utgifter 2026-03-10.csv")
                                  << QStringLiteral("Id;Datum;Konto;År;Månad;Summa;Kontoplan") << 5;
        // Expected lines are derived from the Kontoplan table at run time rather than a fixed
        // number.
        QTest::newRow("chart of accounts")
            << QStringLiteral("ChartCsvAction") << QStringLiteral("Kontoplan 2026-03-10.csv")
            << QStringLiteral("Kontonamn;Kontonummer;Kontotyp;Budget") << -1;
        QTest::newRow("year report") << QStringLiteral("ReportCsvAction") << QStringLiteral("Rapport 2026.csv")
                                     << QStringLiteral("Månad;Inkomster;Utgifter;Resultat") << 13;
        QTest::newRow("month detail") << QStringLiteral("DetailCsvAction")
                                      << QStringLiteral("Detaljer utgifter Mars 2026.csv")
                                      << QStringLiteral("Datum;Konto;Summa;Kontoplan;KontoNamn") << 4;
    }
    void csvOfEveryGrid_writesTheWholeTableUnderASwedishName() {
        QFETCH(QString, action);
        QFETCH(QString, proposed);
        QFETCH(QString, header);
        QFETCH(int, lines);
        TestProgram t;
        startWith(t, kExpenses);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("ut.csv"));
        // The queued save path answers the file dialog; the proposed name is recorded separately.
        t.dialogs.savePaths.push_back(path);
        run(t, action);
        QCOMPARE(t.dialogs.proposedNames, QStringList{proposed});
        QCOMPARE(t.dialogs.messages.size(), size_t{0});
        const QByteArray bytes = readAll(path);
        // Each CSV starts with the UTF-8 byte order mark.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        const QList<QByteArray> written = bytes.mid(3).split('\n');
        // Lines end in CR LF, so splitting on '\n' leaves '\r' at the end of the header.
        QCOMPARE(QString::fromUtf8(written.first()), header + QLatin1Char('\r'));
        const int expected =
            lines >= 0 ? lines : t.scalar(QStringLiteral("SELECT COUNT(*) FROM Kontoplan")).toInt() + 1;
        // Text after the final '\n' is an empty element, hence the minus one.
        QCOMPARE(written.size() - 1, expected); // the last line ends the file
        // Only the chosen file exists afterwards, with no temporary file left beside it.
        QCOMPARE(filesIn(folder.path()), QStringList{QStringLiteral("ut.csv")});
    }

    // The export is in the grid's menu of the keyboard's menu key; a plain right click still asks to delete.
    void csvOnTheDeletingGrids_isInTheKeyboardMenu_whileRightClickStillAsksToDelete_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("question");
        // The accounts grid asks by account name; "Lön" is the only account seeded.
        QTest::newRow("accounts") << 0 << QStringLiteral("KontoGrid") << QStringLiteral("AccountsMenu")
                                  << QStringLiteral("Radera följande : Lön? ");
        QTest::newRow("income") << 1 << QStringLiteral("InGrid1") << QStringLiteral("IncomeMenu")
                                << QStringLiteral("Radera följande inkomst med Id: 7  ? ");
        QTest::newRow("expenses") << 2 << QStringLiteral("Utgrid") << QStringLiteral("ExpenseMenu")
                                  << QStringLiteral("Radera följande utgift med Id: 4  ? ");
    }
    void csvOnTheDeletingGrids_isInTheKeyboardMenu_whileRightClickStillAsksToDelete() {
        QFETCH(int, tab);
        QFETCH(QString, grid);
        QFETCH(QString, menu);
        QFETCH(QString, question);
        TestProgram t;
        startWith(t, kExpenses + QStringList{QStringLiteral(
                                     "INSERT INTO Inkomst (Id, InDatum, InKonto, InYear, InMonth, InSumma, InTyp) "
                                     "VALUES (7, '2026-03-01', '1', 2026, 3, 10000, '1100')")});
        // The tables are refreshed and moved to their last row, so the delete questions name Id 7
        // and Id 4.
        t.session().inkomst.refresh();
        t.session().inkomst.last();
        t.session().utgift.refresh();
        t.session().utgift.last();
        child<NavBar>(t.form1(), "AdvNavBar1")->setActiveTabIndex(tab);
        auto* shown = child<DataGrid>(t.form1(), grid.toLatin1().constData());
        auto* commands = child<QMenu>(t.form1(), menu.toLatin1().constData());
        shown->setFocus();
        // The Keyboard reason marks the event as coming from the menu key, not from the mouse.
        QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(5, 5), shown->viewport()->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(shown->viewport(), &key);
        // QTRY_VERIFY waits, because the menu may appear only after events are processed.
        QTRY_VERIFY(commands->isVisible());
        commands->hide();
        QStringList texts;
        for (const QAction* action : commands->actions())
            texts << action->text();
        QVERIFY2(texts.contains(QStringLiteral("Exportera till CSV…")), qPrintable(texts.join(QLatin1Char('|'))));
        QCOMPARE(t.dialogs.messages.size(), size_t{0});

        // false cancels the question, so nothing is deleted.
        t.dialogs.answers.push_back(false);
        QTest::mouseClick(shown->viewport(), Qt::RightButton, {}, QPoint(10, 10));
        QCOMPARE(t.dialogs.last(), question);
        // A mouse right click must raise only the delete question, not the menu.
        QVERIFY(!commands->isVisible());
    }

    // The exact bytes: BOM, semicolons, decimal comma, quotes where a field needs them, CR LF.
    void csv_matchesTheExpectedFileByteForByte_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("expected");
        QTest::newRow("expenses") << QStringLiteral("ExpenseCsvAction") << QStringLiteral("utgifter.csv");
        QTest::newRow("year report") << QStringLiteral("ReportCsvAction") << QStringLiteral("rapport-2026.csv");
    }
    void csv_matchesTheExpectedFileByteForByte() {
        QFETCH(QString, action);
        QFETCH(QString, expected);
        TestProgram t;
        startWith(t, kExpenses);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("ut.csv"));
        t.dialogs.savePaths.push_back(path);
        run(t, action);
        // The file is compared byte for byte with a fixture of the same name in the fixtures
        // folder's "export" subfolder.
        QCOMPARE(readAll(path), readAll(QStringLiteral(SLANTVIS_FIXTURES_DIR "/export/") + expected));
    }

    // A PDF holds the texts of the grid as the printout shows them, its title and furniture included.
    void pdf_holdsTheTextsOfWhatItShows_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("proposed");
        QTest::addColumn<QStringList>("texts");
        // The one March expense of 220000 units (22 whole units) as the program displays money; it
        // must appear in the report and the detail.
        const QString march = shownMoney(220000);
        QTest::newRow("year report") << QStringLiteral("ReportPdfAction") << QStringLiteral("Rapport 2026.pdf")
                                     << QStringList{QStringLiteral("Rapport"), QStringLiteral("Inkomster"),
                                                    QStringLiteral("Mars"), QStringLiteral("December"), march};
        QTest::newRow("account list") << QStringLiteral("AccountsPdfAction")
                                      << QStringLiteral("Kontolista 2026-03-10.pdf")
                                      << QStringList{QStringLiteral("Konto"), QStringLiteral("Lönekonto"),
                                                     QStringLiteral("Lön"), QStringLiteral("Summa")};
        QTest::newRow("month detail") << QStringLiteral("DetailPdfAction")
                                      << QStringLiteral("Detaljer utgifter Mars 2026.pdf")
                                      << QStringList{QStringLiteral("Datum"), QStringLiteral("KontoNamn"),
                                                     QStringLiteral("Livsmedel"), QStringLiteral("Totalt"), march};
        QTest::newRow("year chart") << QStringLiteral("ChartPdfAction")
                                    << QStringLiteral("Diagram inkomster och utgifter 2026.pdf")
                                    << QStringList{QStringLiteral("Inkomster och utgifter 2026"),
                                                   QStringLiteral("Resultat"), QStringLiteral("Mar")};
    }
    void pdf_holdsTheTextsOfWhatItShows() {
        QFETCH(QString, action);
        QFETCH(QString, proposed);
        QFETCH(QStringList, texts);
        TestProgram t;
        startWith(t, {QStringLiteral("INSERT INTO Utgift (UtDatum, UtKonto, UtYear, UtMonth, UtSumma, UtPKonto) "
                                     "VALUES ('2026-03-05', '1', 2026, 3, 220000, '4100')")});
        // Fills the report grid so the report export has data.
        t.form1().fyllRapport();
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("ut.pdf"));
        t.dialogs.savePaths.push_back(path);
        run(t, action);
        QCOMPARE(t.dialogs.proposedNames, QStringList{proposed});
        // No dialog texts at all: a successful PDF save shows no message.
        QCOMPARE(t.dialogs.texts(), QStringList());
        const QString text = pdfText(path);
        for (const QString& expected : texts)
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" not in:\n") + text));
    }

    // A folder that cannot take the file: a Swedish message naming it, and no file, not even half of one.
    void saveToAFolderThatCannotTakeIt_saysSoAndLeavesNoFile_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("full");
        QTest::newRow("CSV, read-only folder") << QStringLiteral("ExpenseCsvAction") << false;
        QTest::newRow("CSV, full disk") << QStringLiteral("ExpenseCsvAction") << true;
        QTest::newRow("PDF, read-only folder") << QStringLiteral("ReportPdfAction") << false;
        QTest::newRow("PDF, full disk") << QStringLiteral("ReportPdfAction") << true;
    }
    void saveToAFolderThatCannotTakeIt_saysSoAndLeavesNoFile() {
        QFETCH(QString, action);
        QFETCH(bool, full);
        TestProgram t;
        startWith(t, kExpenses);
        QTemporaryDir root;
        const QString folder = root.filePath(QStringLiteral("ut"));
        QVERIFY(QDir().mkpath(folder));
        SmallDisk disk;
        // A 256 KiB disk is mounted over the folder; where the test machine cannot do this, the
        // case is skipped.
        if (!disk.mountOver(folder, 256 * 1024))
            QSKIP(qPrintable(disk.whyNot()));
        // Either fills the disk or makes it read-only, skipping when read-only is not possible.
        if (full)
            disk.fill();
        else if (!disk.makeReadOnly())
            QSKIP(qPrintable(disk.whyNot()));
        const QStringList before = filesIn(folder);
        // The report action saves a PDF and the expense action a CSV, each named inside the
        // blocked folder.
        const QString path = folder + (action.startsWith(QLatin1String("Report")) ? QStringLiteral("/Rapport.pdf")
                                                                                  : QStringLiteral("/Utgifter.csv"));
        t.dialogs.savePaths.push_back(path);
        run(t, action);
        // The folder's file list is unchanged, so no partial file was left behind.
        QCOMPARE(filesIn(folder), before);
        QCOMPARE(t.dialogs.messages.size(), size_t{1});
        const QString message = t.dialogs.last();
        // The message names the path with the platform's native separators and ends with "Ingen
        // fil skrevs.".
        QVERIFY2(message.startsWith(QStringLiteral("Filen %1 kunde inte sparas: ").arg(QDir::toNativeSeparators(path))),
                 qPrintable(message));
        QVERIFY2(message.endsWith(QStringLiteral("Ingen fil skrevs.")), qPrintable(message));
    }
};

QTEST_MAIN(ExportTest)
#include "tst_export.moc"
