// Start-up sequence and window flow of the main window.
#include "TestProgram.h"
#include "accounts/TForm6.h"
#include "accounts/TForm7.h"
#include "app/TForm1.h"
#include "app/TSplash.h"
#include "budget/TDetail.h"
#include "budget/TForm5.h"
#include "ledger/Version.h"
#include "store/Error.h"
#include "transactions/TForm3.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSpinBox>
#include <QtTest>

// Start-up tests: which window opens first, how a missing or failing store ends the run, how
// secondary windows hide the main one, and the splash's look and version text.
class StartupTest : public QObject {
    Q_OBJECT
private slots:
    void emptyAccounts_opensCreateAccountWindowAlone();
    void withAccount_opensNoWindowAndSetsBudgetMonth();
    void missingDatabase_showsOneMessageAndStops();
    void secondaryWindow_hidesMainAndShowsItAgainOnClose_data();
    void secondaryWindow_hidesMainAndShowsItAgainOnClose();
    void closingCreateAccountWithNoAccount_doesNotAskAgain();
    void startup_putsIncomeAndExpenseCursorsOnLastRows();
    void splash_hasCaptionInFixedBorderWithoutButtons();
    void failureAfterTablesOpen_saysWhatFailedAndEnds_data();
    void failureAfterTablesOpen_saysWhatFailedAndEnds();
    void version_isTheProjectsOnSplashAndForTheVersionFile();
};

// With no account, the create-account window (TForm6) is the only modal shown. The program still
// counts as started and shows the main window afterwards.
void StartupTest::emptyAccounts_opensCreateAccountWindowAlone() {
    TestProgram t;
    t.start();
    QCOMPARE(t.modalsSeen, QStringList{QStringLiteral("TForm6")});
    QVERIFY(t.flow().started());
    QVERIFY(t.form1().isVisible());
    QCOMPARE(t.session().versionNumber, 203);
    QVERIFY(t.dialogs.messages.empty());
}

// 25 December is on break day 25, so the budget month is January 2017. With an account present, no
// modal opens.
void StartupTest::withAccount_opensNoWindowAndSetsBudgetMonth() {
    TestProgram t;
    t.sql(QStringLiteral("INSERT INTO Konto2 (Knamn, Ktyp, Ksumma, Kdebit) VALUES ('Lön', 'Lönekonto', 0, 'D')"));
    t.clock.current = QDateTime(QDate(2016, 12, 25), QTime(9, 0));
    t.start();
    QVERIFY(t.modalsSeen.isEmpty());
    QCOMPARE(t.session().breakDay(), 25);
    QCOMPARE(t.session().budgetMonth(), (store::BudgetMonth{2017, 1}));
    QCOMPARE(child<QSpinBox>(t.form1(), "DBAdvSpinEdit1")->value(), 25);
}

// With the whole database directory removed, start-up shows one error naming that directory and
// stops before the main window is shown.
void StartupTest::missingDatabase_showsOneMessageAndStops() {
    TestProgram t;
    QVERIFY(QDir(t.dbDir()).removeRecursively());
    t.start();
    QCOMPARE(t.dialogs.messages.size(), size_t(1));
    QCOMPARE(t.dialogs.messages[0].kind, QStringLiteral("error"));
    QVERIFY(t.dialogs.last().contains(QDir::toNativeSeparators(t.dbDir())));
    QVERIFY(!t.flow().started());
    QVERIFY(!t.form1().isVisible());
}

// Each row names the objectName the opened modal must carry.
void StartupTest::secondaryWindow_hidesMainAndShowsItAgainOnClose_data() {
    QTest::addColumn<QString>("window");
    QTest::newRow("create account") << QStringLiteral("TForm6");
    QTest::newRow("transfer") << QStringLiteral("TForm7");
    QTest::newRow("recurring") << QStringLiteral("TForm3");
    QTest::newRow("add category") << QStringLiteral("TForm5");
}

// The handler runs while the modal is open. It records the modal's name and whether the main
// window is hidden at that moment, then closes the modal so the click handler can return.
void StartupTest::secondaryWindow_hidesMainAndShowsItAgainOnClose() {
    QFETCH(QString, window);
    TestProgram t;
    t.sql(QStringLiteral("INSERT INTO Konto2 (Knamn, Ktyp, Ksumma, Kdebit) VALUES ('Lön', 'Lönekonto', 0, 'D')"));
    t.start();
    bool mainHiddenWhileOpen = false;
    QString opened;
    whenModalShows([&](QWidget* modal) {
        opened = modal->objectName();
        mainHiddenWhileOpen = !t.form1().isVisible();
        modal->close();
    });
    TForm1& f = t.form1();
    // Each window is reached through its own main-window handler, chosen here by the row's name.
    if (window == QLatin1String("TForm6"))
        f.AdvGlowButton1Click();
    else if (window == QLatin1String("TForm7"))
        f.AdvGlowButton7Click();
    else if (window == QLatin1String("TForm3"))
        f.AdvGlowButton12Click();
    else
        f.Lggtillkonto1Click();
    QCOMPARE(opened, window);
    QVERIFY(mainHiddenWhileOpen);
    QVERIFY(f.isVisible());
}

// With no account, closing the create-account window must not reopen it: it is shown exactly once,
// no message follows, and the main window stays visible.
void StartupTest::closingCreateAccountWithNoAccount_doesNotAskAgain() {
    TestProgram t;
    t.start();
    int shown = 0;
    whenModalShows([&](QWidget* modal) {
        ++shown;
        modal->close();
    });
    t.form1().AdvGlowButton1Click();
    QCOMPARE(shown, 1);
    QVERIFY(t.dialogs.messages.empty());
    QVERIFY(t.form1().isVisible());
}

void StartupTest::startup_putsIncomeAndExpenseCursorsOnLastRows() {
    TestProgram t;
    t.sql(QStringLiteral("INSERT INTO Konto2 (Knamn, Ktyp, Ksumma, Kdebit) VALUES ('Lön', 'Lönekonto', 0, 'D')"));
    // Three rows go into each table, so the last row is at index 2 counting from 0.
    for (int i = 0; i < 3; ++i) {
        t.sql(QStringLiteral("INSERT INTO Inkomst (InSumma) VALUES (%1)").arg(i));
        t.sql(QStringLiteral("INSERT INTO Utgift (UtSumma) VALUES (%1)").arg(i));
    }
    t.start();
    QCOMPARE(t.session().inkomst.currentRow(), 2);
    QCOMPARE(t.session().utgift.currentRow(), 2);
}

// "Grenlunda" in the title bar of a single-line border that cannot be resized, with no buttons in that bar.
void StartupTest::splash_hasCaptionInFixedBorderWithoutButtons() {
    // Only the windows are built here; start() is not called, so the splash is checked before any
    // start-up step runs.
    TestProgram t;
    t.flow().createWindows();
    const TSplash& splash = t.flow().splash();
    const Qt::WindowFlags flags = splash.windowFlags();
    QCOMPARE(splash.windowTitle(), QStringLiteral("Grenlunda"));
    QCOMPARE(splash.windowType(), Qt::Dialog);
    QVERIFY(!(flags & Qt::FramelessWindowHint));
    QVERIFY(flags & Qt::CustomizeWindowHint);
    QVERIFY(flags & Qt::WindowTitleHint);
    for (const Qt::WindowType button :
         {Qt::WindowSystemMenuHint, Qt::WindowCloseButtonHint, Qt::WindowMinimizeButtonHint,
          Qt::WindowMaximizeButtonHint, Qt::WindowContextHelpButtonHint})
        QVERIFY(!(flags & button));
    // Equal minimum and maximum sizes give the splash a fixed size of 354 by 143.
    QCOMPARE(splash.minimumSize(), QSize(354, 143));
    QCOMPARE(splash.maximumSize(), QSize(354, 143));
}

// Both rows expect the same step text because the Utgift insert and the Period date change belong
// to the same booking of recurring expenses.
void StartupTest::failureAfterTablesOpen_saysWhatFailedAndEnds_data() {
    QTest::addColumn<QString>("failingTable"); // a write to it fails
    QTest::addColumn<QString>("step");
    QTest::newRow("booking the expense row")
        << QStringLiteral("Utgift") << QStringLiteral("de återkommande utgifterna kunde inte bokas.");
    QTest::newRow("moving the next date on")
        << QStringLiteral("Period") << QStringLiteral("de återkommande utgifterna kunde inte bokas.");
}

// A failure of the store once the tables are open is said with the step that failed; the program then ends,
// and nothing of the failed step is left half done.
void StartupTest::failureAfterTablesOpen_saysWhatFailedAndEnds() {
    QFETCH(QString, failingTable);
    QFETCH(QString, step);
    TestProgram t;
    t.sql(QStringLiteral("INSERT INTO Konto2 (Knamn, Ktyp, Ksumma, Kdebit) VALUES ('Lön', 'Lönekonto', 10000, 'D')"));
    // One recurring row dated 1 March 2026 gives start-up something to book, so writes to Utgift
    // and Period are attempted.
    t.sql(QStringLiteral("INSERT INTO Period (PeriodNamn, PeriodKP, PeriodSumma, PeriodIntervall, PeriodKonto, "
                         "PeriodNext) VALUES ('Hyra', '3100', 100, 1, '1', '2026-03-01')"));
    // The hook sees the table of each write and throws for the chosen one, so the store fails
    // partway through the booking.
    t.session().database.setWriteHook([failingTable](const QString& table) {
        if (table == failingTable)
            throw store::Error(QStringLiteral("Disken är full."));
    });
    t.start();
    QCOMPARE(t.dialogs.messages.size(), size_t(1));
    QCOMPARE(t.dialogs.messages[0].kind, QStringLiteral("error"));
    // The message joins three parts: the step that failed, the store's own reason, and the notice
    // that the program ends.
    QCOMPARE(t.dialogs.last(),
             QStringLiteral("Slantvis kunde inte starta: %1\n\nDisken är full.\n\nProgrammet avslutas.").arg(step));
    QVERIFY(!t.flow().started());
    QVERIFY(!t.form1().isVisible());
    // The hook is removed before reading back, so these reads run without it.
    t.session().database.setWriteHook({});
    // No Utgift row, an unchanged balance of 10000 and an unchanged next date show that the whole
    // booking was undone, whichever write failed.
    QCOMPARE(t.scalar(QStringLiteral("SELECT COUNT(*) FROM Utgift")).toLongLong(), 0);
    QCOMPARE(t.scalar(QStringLiteral("SELECT Ksumma FROM Konto2")).toLongLong(), 10000);
    QCOMPARE(t.scalar(QStringLiteral("SELECT PeriodNext FROM Period")).toString(), QStringLiteral("2026-03-01"));
}

// One version, the project's, in the form each place needs: the splash's text and the number the version file is
// compared with.
void StartupTest::version_isTheProjectsOnSplashAndForTheVersionFile() {
    TestProgram t;
    t.start();
    // The splash shows the number 203 as "2.03".
    QCOMPARE(child<QLabel>(t.flow().splash(), "Label2")->text(), QStringLiteral("Version 2.03"));
    QCOMPARE(t.session().versionNumber, 203);
    const int number = ledger::kVersionNumber;
    // 203 / 100 gives 2, and 203 % 100 gives 3, padded to two digits as "03", so the text must be
    // "2.03".
    QCOMPARE(QStringLiteral("%1.%2").arg(number / 100).arg(number % 100, 2, 10, QLatin1Char('0')),
             QLatin1String(ledger::kVersionText));
}

QTEST_MAIN(StartupTest)
#include "tst_startup.moc"
