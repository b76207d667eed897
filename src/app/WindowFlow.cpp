/*
 * Owns every window of the program and runs the start-up. createWindows builds TForm1 first,
 * because each later window is given a reference to it, and it hands itself to TForm1 as the
 * Navigation behind the open methods. start then runs the splash, opens the session and calls the
 * main window's start-up steps in a fixed order. A failure is turned into a store::Error carrying
 * a message for the user, which start shows as an error, after which it closes the session and
 * returns false. The open methods each show one secondary window.
 */
#include "app/WindowFlow.h"

#include "accounts/TForm6.h"
#include "accounts/TForm7.h"
#include "app/TForm1.h"
#include "app/TSplash.h"
#include "budget/ChartWindow.h"
#include "budget/TDetail.h"
#include "budget/TForm5.h"
#include "history/RestoreWindow.h"
#include "history/UndoWindow.h"
#include "ledger/Session.h"
#include "ledger/Version.h"
#include "transactions/ImportWindow.h"
#include "transactions/TForm3.h"
#include "widgets/Dialogs.h"

WindowFlow::WindowFlow(ledger::Session& session, Dialogs& dialogs, UrlOpener& urlOpener, VersionFetcher& versionFetcher,
                       printing::Printer& printer, QString databaseDirectory, int splashMilliseconds)
    : m_session(session), m_dialogs(dialogs), m_urlOpener(urlOpener), m_versionFetcher(versionFetcher),
      m_printer(printer), m_directory(std::move(databaseDirectory)), m_splashMilliseconds(splashMilliseconds),
      m_accounts(session), m_categories(session) {}

WindowFlow::~WindowFlow() = default;

void WindowFlow::createWindows() {
    m_form1 = std::make_unique<TForm1>(m_session, m_dialogs, m_urlOpener, m_versionFetcher, m_printer, m_accounts,
                                       m_categories, *this);
    // Creating the splash starts its timer, even though the splash is not shown until runStartup.
    m_splash = std::make_unique<TSplash>(m_splashMilliseconds);
    m_form3 = std::make_unique<TForm3>(*m_form1, m_session, m_dialogs, m_accounts, m_categories);
    m_detail = std::make_unique<TDetail>(*m_form1, m_session, m_dialogs, m_printer);
    m_form5 = std::make_unique<TForm5>(*m_form1, m_session, m_dialogs);
    m_form6 = std::make_unique<TForm6>(*m_form1, m_session, m_dialogs, m_accounts);
    m_form7 = std::make_unique<TForm7>(*m_form1, m_session, m_dialogs, m_accounts);
    m_undoWindow = std::make_unique<UndoWindow>(*m_form1, m_session, m_dialogs);
    m_restoreWindow = std::make_unique<RestoreWindow>(*m_form1, m_session, m_dialogs);
    m_importWindow = std::make_unique<ImportWindow>(*m_form1, m_session, m_dialogs, m_accounts, m_categories);
    m_chartWindow = std::make_unique<ChartWindow>(*m_form1, m_session, m_dialogs);
    // The chart window is the context of the connection, so the connection ends when that window
    // is destroyed.
    QObject::connect(m_chartWindow.get(), &ChartWindow::detailRequested, m_chartWindow.get(),
                     [this](const ReportCell& cell, const QDateTime& year) { openDetail(cell, year); });
}

void WindowFlow::runStartup() {
    // The splash blocks until it closes, and only then is the database opened.
    m_splash->showModal();
    // The version number is set before the session opens, so the VersionPrompt's lambda reads it
    // from then on.
    m_session.versionNumber = ledger::kVersionNumber;
    try {
        m_session.open(m_directory);
    } catch (const store::Error& e) {
        // A failure to open is passed on with a notice that the program ends, and start() catches
        // it.
        throw store::Error(e.message() + QStringLiteral("\n\nProgrammet avslutas."));
    }
    // From here on a failure says which step failed and that the program ends; a recurring expense that cannot be
    // booked is no failure (the booking names it and goes on), so no stored row can keep the program from starting.
    const auto step = [](const QString& what, auto&& run) {
        const QString message = QStringLiteral("Slantvis kunde inte starta: %1\n\n%2\n\nProgrammet avslutas.");
        try {
            run();
        } catch (const store::Error& e) {
            // The two-argument arg fills %1 and %2 in a single pass, so a percent sign inside the
            // error text is not replaced again.
            throw store::Error(message.arg(what, e.message()));
        } catch (const std::exception& e) {
            throw store::Error(message.arg(what, QString::fromLocal8Bit(e.what())));
        }
    };
    m_form1->showDatabaseFolder(m_directory);
    m_form1->setDatesToNow();
    step(QStringLiteral("kontona kunde inte läsas."), [this] { m_form1->FyllKonto(); });
    step(QStringLiteral("kontoplanen kunde inte läsas."), [this] { m_form1->FyllKontoplan(); });
    // A copy a day before anything is booked; a failed copy is reported and never stops the program.
    try {
        m_session.backUpToday();
    } catch (const store::Error& e) {
        m_dialogs.warning(e.message());
    }
    // Booking comes after the lists are filled and after the day's copy; kollaPeriod refills the
    // account list itself.
    step(QStringLiteral("de återkommande utgifterna kunde inte bokas."), [this] { m_form1->kollaPeriod(); });
    step(QStringLiteral("brytningsdagen kunde inte läsas från data.ini."), [this] { m_form1->readBreakDay(); });
    // The budget month is set last, after the break day has been read.
    m_form1->startdatum();
}

bool WindowFlow::start() {
    try {
        runStartup();
    } catch (const store::Error& e) {
        // Without its tables the program cannot work.
        m_session.close();
        m_dialogs.error(e.message());
        return false;
    }
    m_started = true;
    // Showing the window goes through TForm1::setVisible, so FormShow runs before the window is
    // drawn.
    m_form1->show();
    return true;
}

void WindowFlow::openCreateAccount() {
    m_form6->showModalFromMain();
}

void WindowFlow::openTransfer() {
    m_form7->showModalFromMain();
}

void WindowFlow::openRecurring() {
    m_form3->showModalFromMain();
}

void WindowFlow::openAddCategory() {
    m_form5->showModalFromMain();
}

void WindowFlow::openDetail(const ReportCell& cell, const QDateTime& year) {
    m_detail->showForCell(cell, year);
}

void WindowFlow::openUndoList() {
    m_undoWindow->showModalFromMain();
}

void WindowFlow::openRestore() {
    m_restoreWindow->showModalFromMain();
}

void WindowFlow::openImport() {
    m_importWindow->showModalFromMain();
}

void WindowFlow::openCharts(int year, const QString& number) {
    m_chartWindow->setYear(year);
    m_chartWindow->setCategory(number);
    // If the chart window is already open it keeps the chart it shows; otherwise it opens on the
    // year chart.
    m_chartWindow->showChart(m_chartWindow->isVisible() ? m_chartWindow->currentChart() : ChartWindow::Chart::Year);
}

// The budget grid chooses its first row while the windows are still being made.
void WindowFlow::chooseChartCategory(const QString& number) {
    // The chart window is created last in createWindows, so a category chosen before it exists is
    // dropped.
    if (m_chartWindow)
        m_chartWindow->setCategory(number);
}
