#include "BenchOperations.h"

#include "Generator.h"
#include "app/TForm1.h"
#include "app/WindowFlow.h"
#include "budget/ChartWindow.h"
#include "budget/TDetail.h"
#include "ledger/EntrySearch.h"
#include "ledger/Export.h"
#include "ledger/Reports.h"
#include "ledger/Session.h"
#include "ledger/Undo.h"
#include "ledger/import/Import.h"
#include "ledger/import/StatementFile.h"
#include "store/Database.h"
#include "store/DateText.h"
#include "store/DbSetup.h"
#include "store/RowHistory.h"
#include "store/Schema.h"
#include "transactions/EntryPanel.h"
#include "transactions/FilterBar.h"
#include "update/VersionCheck.h"
#include "update/VersionPrompt.h"
#include "widgets/DataGrid.h"
#include "widgets/Dialogs.h"
#include "widgets/MoneyEdit.h"
#include "widgets/NavBar.h"
#include "widgets/Printing.h"
#include "widgets/StringGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QRadioButton>
#include <QScrollBar>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <optional>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace bench {

namespace {

class QuietDialogs final : public Dialogs {
public:
    void warning(const QString& text) override { std::fprintf(stderr, "warning: %s\n", qPrintable(text)); }
    bool question(const QString&) override { return true; }
    void information(const QString&) override {}
    void error(const QString& text) override { std::fprintf(stderr, "error: %s\n", qPrintable(text)); }
    QString saveFilePath(const QString&, const QString&, const QString&) override { return {}; }
};

qint64 monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<qint64>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

long peakResidentKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return 0;
}

struct Stats {
    double median = 0;
    double min = 0;
    double max = 0;
};

Stats stats(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return {samples[samples.size() / 2], samples.front(), samples.back()};
}

Stats timeIt(int runs, const std::function<void()>& operation) {
    std::vector<double> samples;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        operation();
        samples.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    return stats(samples);
}

struct Timed {
    Stats measured;
    Stats reference;
};

// `measured` and `reference` run in turn, one run each at a time, so that both meet the machine in the same state.
Timed inTurn(int runs, const std::function<void()>& measured, const std::function<void()>& reference) {
    std::vector<double> measuredRuns;
    std::vector<double> referenceRuns;
    for (int i = 0; i < runs; ++i) {
        measuredRuns.push_back(timeIt(1, measured).median);
        referenceRuns.push_back(timeIt(1, reference).median);
    }
    return {stats(measuredRuns), stats(referenceRuns)};
}

struct Row {
    QString operation;
    Stats measured;
    Stats reference;
    double target = 0; // ratio
    QString unit = QStringLiteral("ms");
};

std::vector<Row> g_rows;

void report(const QString& operation, const Stats& measured, const Stats& reference, double target) {
    g_rows.push_back({operation, measured, reference, target});
    std::printf("%-44s median %9.2f  min %9.2f  max %9.2f | ref median %9.2f | ratio %5.2f (target <= %.2f)\n",
                qPrintable(operation), measured.median, measured.min, measured.max, reference.median,
                measured.median / std::max(reference.median, 1e-6), target);
    std::fflush(stdout);
}

void report(const QString& operation, const Timed& timed, double target) {
    report(operation, timed.measured, timed.reference, target);
}

// A plain-SQLite statement run to its end, for the references.
void plainQuery(store::Database& db, const QString& sql, const std::function<void(store::Statement&)>& bind = {}) {
    store::Statement statement(db, sql);
    if (bind)
        bind(statement);
    while (statement.step()) {
        for (int i = 0; i < statement.columnCount(); ++i)
            (void)statement.value(i);
    }
}

// The references store undo log entries as plain SQL, told apart from the program's by their description and empty
// time, and take them out again after the timing.
const QString kPlainLogEntry = QStringLiteral("INSERT INTO UndoLog (Id, Description, MadeAt, Rows) VALUES "
                                              "((SELECT IFNULL(MAX(Id), 0) + 1 FROM UndoLog), 'plain', '', ?1)");

void removePlainLogEntries(store::Database& db) {
    plainQuery(db, QStringLiteral("DELETE FROM UndoLog WHERE Description = 'plain' AND MadeAt = ''"));
}

std::int64_t undoLogEntries(store::Database& db) {
    store::Statement count(db, QStringLiteral("SELECT COUNT(*) FROM UndoLog"));
    count.step();
    return count.intValue(0);
}

template <typename T> T* child(const QObject& root, const char* name) {
    T* found = root.findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

// The program started on a database, as its main does.
struct Running {
    QuietDialogs dialogs;
    UrlOpener urlOpener;
    VersionCheck versionCheck;
    printing::DefaultPrinter printer{dialogs};
    ledger::Clock clock;
    ledger::Session session{clock};
    WindowFlow flow;

    explicit Running(const QString& dbDirectory)
        : flow(session, dialogs, urlOpener, versionCheck, printer, dbDirectory, 1) {
        flow.createWindows();
        flow.start();
    }
};

bool copyDirectory(const QString& from, const QString& to) {
    QDir().mkpath(to);
    for (const QString& name : QDir(from).entryList(QDir::Files | QDir::Hidden)) {
        if (!QFile::copy(QDir(from).filePath(name), QDir(to).filePath(name)))
            return false;
    }
    return true;
}

// The month detail window is not built on this branch yet: its row stays in the table, unmeasured.
// visaDetail on a month brought up to 10,000 expense rows, against a plain SELECT of the same rows and names.
void benchDetail(Running& running) {
    ledger::Session& p = running.session;
    constexpr int year = 2020;
    constexpr int month = 6;
    store::Statement count(p.database,
                           QStringLiteral("SELECT COUNT(*) FROM Utgift WHERE UtYear = ?1 AND UtMonth = ?2"));
    count.bindInt(1, year);
    count.bindInt(2, month);
    count.step();
    const std::int64_t missing = 10000 - count.intValue(0);
    if (missing > 0) {
        store::Transaction transaction(p.database);
        store::Statement insert(
            p.database, QStringLiteral("INSERT INTO Utgift (UtDatum, UtKonto, UtYear, UtMonth, UtSumma, UtPKonto) "
                                       "VALUES ('2020-05-30', '1', ?1, ?2, 1234500, '4100')"));
        for (std::int64_t i = 0; i < missing; ++i) {
            insert.reset();
            insert.bindInt(1, year);
            insert.bindInt(2, month);
            insert.step();
        }
        transaction.commit();
        p.utgift.refresh();
    }
    TDetail& detail = running.flow.detail();
    child<QDateEdit>(detail, "DateTimePicker1")->setDate(QDate(year, 1, 1));
    child<QListWidget>(detail, "EditListBox1")->setCurrentRow(month - 1);
    child<QRadioButton>(detail, "RadioButton1")->setChecked(true);
    const auto [measured, reference] = inTurn(
        11, [&] { detail.visaDetail(); },
        [&] {
            plainQuery(p.database,
                       QStringLiteral("SELECT u.UtDatum, u.UtKonto, u.UtSumma, u.UtPKonto, k.KPnamn FROM Utgift u "
                                      "LEFT JOIN Kontoplan k ON k.KPnummer = u.UtPKonto WHERE u.UtYear = ?1 AND "
                                      "u.UtMonth = ?2 ORDER BY u.Id"),
                       [](store::Statement& s) {
                           s.bindInt(1, year);
                           s.bindInt(2, month);
                       });
        });
    report(QStringLiteral("visaDetail, a month of 10000 rows"), measured, reference, 3.0);
}

// A grid step as the user meets it: the change and the window drawn. Prints the change and the drawing apart
// when the step is slow.
double gridStep(TForm1& f, const std::function<void()>& step) {
    QElapsedTimer timer;
    timer.start();
    step();
    const double changed = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    QApplication::processEvents();
    const double events = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    f.repaint();
    const double total = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    if (total >= 50.0)
        std::printf("    (change %.2f ms, events %.2f ms, drawing %.2f ms)\n", changed, events - changed,
                    total - events);
    return total;
}

// A search step: the time until the grid is drawn with the rows found; the sum that the bar shows after them is
// left to the events that follow, and is measured on its own.
double firstPageStep(TForm1& f, const std::function<void()>& step) {
    QElapsedTimer timer;
    timer.start();
    step();
    f.repaint();
    const double drawn = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    QApplication::processEvents();
    return drawn;
}

int g_slowSteps = 0;

void reportStep(const QString& step, double ms) {
    if (ms >= 50.0)
        ++g_slowSteps;
    std::printf("%-44s %9.2f ms (target < 50 ms)%s\n", qPrintable(step), ms, ms >= 50.0 ? "  MISSED" : "");
    std::fflush(stdout);
}

// The main window's grids on the big tables, on a freshly started program: each tab shown for the first time,
// scrolled to its end and back, the cursor moved to the last row.
void benchScrolling(const QString& dbDirectory) {
    QElapsedTimer timer;
    timer.start();
    QuietDialogs dialogs;
    UrlOpener urlOpener;
    VersionCheck versionCheck;
    printing::DefaultPrinter printer(dialogs);
    const ledger::Clock clock;
    ledger::Session session(clock);
    WindowFlow flow(session, dialogs, urlOpener, versionCheck, printer, dbDirectory, 1);
    flow.createWindows();
    reportStep(QStringLiteral("grids: windows created, grids bound"), static_cast<double>(timer.nsecsElapsed()) / 1e6);
    TForm1& f = flow.form1();
    f.resize(900, 640);
    flow.start();
    QApplication::processEvents();
    reportStep(QStringLiteral("grids: Konto tab drawn"), gridStep(f, [] {}));
    for (const auto& [tab, name, grid] : {std::tuple{2, QStringLiteral("Utgift"), child<DataGrid>(f, "Utgrid")},
                                          std::tuple{1, QStringLiteral("Inkomst"), child<DataGrid>(f, "InGrid1")}}) {
        DataGrid* g = grid;
        reportStep(QStringLiteral("grids: %1 tab shown").arg(name),
                   gridStep(f, [&] { child<NavBar>(f, "AdvNavBar1")->setActiveTabIndex(tab); }));
        reportStep(QStringLiteral("grids: %1 scrolled to the top").arg(name), gridStep(f, [&] { g->scrollToTop(); }));
        reportStep(QStringLiteral("grids: %1 scrolled to the middle").arg(name),
                   gridStep(f, [&] { g->verticalScrollBar()->setValue(g->verticalScrollBar()->maximum() / 2); }));
        reportStep(QStringLiteral("grids: %1 scrolled to the end").arg(name),
                   gridStep(f, [&] { g->scrollToBottom(); }));
        reportStep(QStringLiteral("grids: %1 cursor to the first row").arg(name),
                   gridStep(f, [&] { g->tableModel()->table().first(); }));
        reportStep(QStringLiteral("grids: %1 cursor to the last row").arg(name),
                   gridStep(f, [&] { g->tableModel()->table().last(); }));
        double worst = 0;
        for (int page = 0; page < 20; ++page)
            worst = std::max(worst, gridStep(f, [&] {
                                 QScrollBar* bar = g->verticalScrollBar();
                                 bar->setValue(bar->value() - bar->pageStep());
                             }));
        reportStep(QStringLiteral("grids: %1 page up, worst of 20").arg(name), worst);
    }
    reportStep(QStringLiteral("grids: Kontoplan tab shown"),
               gridStep(f, [&] { child<NavBar>(f, "AdvNavBar1")->setActiveTabIndex(4); }));
    reportStep(QStringLiteral("grids: Budget tab shown"),
               gridStep(f, [&] { child<NavBar>(f, "AdvNavBar1")->setActiveTabIndex(3); }));
}

// Each kind of filter on the Utgift tab of the big database, from the control changed to the first page drawn;
// a further letter typed into the text box; and the count and sum of each filter read afresh.
void benchFilter(Running& running) {
    TForm1& f = running.flow.form1();
    ledger::Session& p = running.session;
    f.resize(900, 640);
    child<NavBar>(f, "AdvNavBar1")->setActiveTabIndex(2);
    QApplication::processEvents();
    auto* panel = child<EntryPanel>(f, "AdvNavBarPanel3");
    FilterBar* bar = panel->filterBar();
    const auto typeInto = [&](const char* box, const QString& text) { child<QLineEdit>(*bar, box)->setText(text); };
    const auto choose = [&](const char* box, const QVariant& data) {
        auto* combo = child<QComboBox>(*bar, box);
        combo->setCurrentIndex(combo->findData(data));
    };
    // A kind of filter: the changes the user makes, each a step of its own, and the filter they end in.
    struct Kind {
        QString name;
        std::vector<std::pair<QString, std::function<void()>>> steps;
        ledger::EntryFilter filter;
    };
    ledger::EntryFilter text;
    text.text = QStringLiteral("liv");
    ledger::EntryFilter accountText;
    accountText.text = QStringLiteral("konto 1");
    ledger::EntryFilter amount;
    amount.amountFrom = 1000000;
    amount.amountTo = 2000000;
    ledger::EntryFilter dates;
    dates.dateFrom = QDate(2020, 3, 1);
    dates.dateTo = QDate(2020, 3, 31);
    ledger::EntryFilter year;
    year.year = 2020;
    ledger::EntryFilter month;
    month.month = 6;
    ledger::EntryFilter account;
    account.accountKey = QStringLiteral("7");
    ledger::EntryFilter category;
    category.category = QStringLiteral("4100");
    const auto one = [](std::function<void()> step) {
        return std::vector<std::pair<QString, std::function<void()>>>{{QString(), std::move(step)}};
    };
    const std::vector<Kind> kinds{
        {QStringLiteral("text in category names"), one([&] { typeInto("FilterText", text.text); }), text},
        {QStringLiteral("text in account names"), one([&] { typeInto("FilterText", accountText.text); }), accountText},
        {QStringLiteral("amount"),
         {{QStringLiteral("from alone"),
           [&] { typeInto("FilterAmountFrom", store::plainDecimal(*amount.amountFrom)); }},
          {QStringLiteral("then to"), [&] { typeInto("FilterAmountTo", store::plainDecimal(*amount.amountTo)); }}},
         amount},
        {QStringLiteral("date"),
         {{QStringLiteral("from alone"), [&] { typeInto("FilterDateFrom", store::dateText(dates.dateFrom)); }},
          {QStringLiteral("then to, a month"), [&] { typeInto("FilterDateTo", store::dateText(dates.dateTo)); }}},
         dates},
        {QStringLiteral("budget year"), one([&] { choose("FilterYear", year.year); }), year},
        {QStringLiteral("budget month, every year"), one([&] { choose("FilterMonth", month.month); }), month},
        {QStringLiteral("account"), one([&] { choose("FilterAccount", account.accountKey); }), account},
        {QStringLiteral("category"), one([&] { choose("FilterCategory", category.category); }), category},
    };
    for (const Kind& kind : kinds) {
        panel->openFilter();
        QApplication::processEvents();
        for (const auto& [step, apply] : kind.steps)
            reportStep(QStringLiteral("filter: %1%2, first page").arg(kind.name, step.isEmpty() ? step : u' ' + step),
                       firstPageStep(f, apply));
        panel->closeFilter();
        QApplication::processEvents();
    }
    // Letter by letter, as typed: the worst further letter.
    panel->openFilter();
    QApplication::processEvents();
    double worst = 0;
    QString typed;
    for (const QChar letter : QStringLiteral("livsmedel")) {
        typed += letter;
        const double ms = firstPageStep(f, [&] { typeInto("FilterText", typed); });
        if (typed.size() > 1)
            worst = std::max(worst, ms);
    }
    reportStep(QStringLiteral("filter: a further letter, worst of 8"), worst);
    panel->closeFilter();
    QApplication::processEvents();
    // The filters the kinds end in, and the wide ones met on the way.
    ledger::EntryFilter amountFrom;
    amountFrom.amountFrom = amount.amountFrom;
    ledger::EntryFilter dateFrom;
    dateFrom.dateFrom = dates.dateFrom;
    std::vector<std::pair<QString, ledger::EntryFilter>> totals{{QStringLiteral("amount from alone"), amountFrom},
                                                                {QStringLiteral("date from alone"), dateFrom}};
    for (const Kind& kind : kinds)
        totals.emplace_back(kind.name, kind.filter);
    for (const auto& [name, filter] : totals) {
        qint64 rows = 0;
        const Stats measured = timeIt(11, [&] {
            ledger::EntrySearch search(p, ledger::EntryKind::Expense, filter);
            rows = search.totals().count;
        });
        const bool slow = measured.median >= 100.0;
        g_slowSteps += slow ? 1 : 0;
        std::printf("%-44s %9.2f ms (target < 100 ms)%s\n",
                    qPrintable(QStringLiteral("filter: %1, count and sum (%2 rows)").arg(name).arg(rows)),
                    measured.median, slow ? "  MISSED" : "");
        std::fflush(stdout);
    }
}

// The Period rows as generated, to make the same rows due again between runs.
std::vector<std::pair<qint64, QString>> periodDates(store::Database& db) {
    std::vector<std::pair<qint64, QString>> dates;
    store::Statement query(db, QStringLiteral("SELECT Id, PeriodNext FROM Period"));
    while (query.step())
        dates.emplace_back(query.intValue(0), query.textValue(1));
    return dates;
}

void restorePeriod(ledger::Session& p, const std::vector<std::pair<qint64, QString>>& dates) {
    {
        store::Transaction transaction(p.database);
        store::Statement update(p.database, QStringLiteral("UPDATE Period SET PeriodNext = ?1 WHERE Id = ?2"));
        for (const auto& [id, next] : dates) {
            update.bindText(1, next);
            update.bindInt(2, id);
            update.step();
            update.reset();
        }
        transaction.commit();
    }
    for (store::Table* table : {&p.konto, &p.inkomst, &p.utgift, &p.kontoplan, &p.period})
        table->refresh();
}

// The booking's reference: the due rows read first, then written one transaction each, as the program does (a read
// left open across the commits would hold back the checkpoints and leave their work to later). With `logged`, each
// transaction also stores the undo log entry the program stores with every booking, the images of the three rows
// before and after, and drops the oldest entry once the log holds the kept number, as the program does; those
// entries are taken out again after the timing. The time taken, in ms.
double plainBooking(ledger::Session& p, const std::vector<std::pair<qint64, QString>>& dates, const QDateTime& now,
                    bool logged) {
    restorePeriod(p, dates);
    store::Database& db = p.database;
    std::int64_t entries = undoLogEntries(db);
    QElapsedTimer timer;
    timer.start();
    struct Due {
        qint64 id;
        QString next;
        qint64 interval;
        QString account;
        QString category;
        qint64 amount;
    };
    std::vector<Due> dueRows;
    {
        store::Statement query(db, QStringLiteral("SELECT Id, PeriodNext, PeriodIntervall, PeriodKonto, PeriodKP, "
                                                  "PeriodSumma FROM Period WHERE PeriodNext <= ?1 ORDER BY Id"));
        query.bindText(1, now.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
        while (query.step())
            dueRows.push_back({query.intValue(0), query.textValue(1), query.intValue(2), query.textValue(3),
                               query.textValue(4), query.intValue(5)});
    }
    store::Statement insert(db, QStringLiteral("INSERT INTO Utgift (UtDatum, UtKonto, UtYear, UtMonth, UtSumma, "
                                               "UtPKonto) VALUES (?1, ?2, ?3, ?4, ?5, ?6)"));
    store::Statement balance(db, QStringLiteral("UPDATE Konto2 SET Ksumma = Ksumma - ?1 WHERE Konto = ?2"));
    store::Statement next(db, QStringLiteral("UPDATE Period SET PeriodNext = ?1 WHERE Id = ?2"));
    store::Statement log(db, kPlainLogEntry);
    store::Statement dropOldest(db, QStringLiteral("DELETE FROM UndoLog WHERE Id = (SELECT MIN(Id) FROM UndoLog)"));
    const QString utgift = QStringLiteral("Utgift");
    const QString konto = QStringLiteral("Konto2");
    const QString period = QStringLiteral("Period");
    for (const Due& row : dueRows) {
        const QDate date = QDate::fromString(row.next.left(10), Qt::ISODate);
        const qint64 account = row.account.toLongLong();
        store::Transaction transaction(db);
        const QByteArray accountBefore = logged ? store::rowhistory::imageOf(db, konto, account) : QByteArray();
        const QByteArray periodBefore = logged ? store::rowhistory::imageOf(db, period, row.id) : QByteArray();
        insert.bindText(1, date.toString(Qt::ISODate));
        insert.bindText(2, row.account);
        insert.bindInt(3, date.year());
        insert.bindInt(4, date.month());
        insert.bindInt(5, row.amount);
        insert.bindText(6, row.category);
        insert.step();
        insert.reset();
        const qint64 entry = db.lastInsertRowId();
        balance.bindInt(1, row.amount);
        balance.bindInt(2, account);
        balance.step();
        balance.reset();
        next.bindText(1, date.addMonths(static_cast<int>(row.interval)).toString(Qt::ISODate));
        next.bindInt(2, row.id);
        next.step();
        next.reset();
        if (logged) {
            log.bindBlob(1, store::rowhistory::packImages(
                                {{utgift, entry, {}, store::rowhistory::imageOf(db, utgift, entry)},
                                 {konto, account, accountBefore, store::rowhistory::imageOf(db, konto, account)},
                                 {period, row.id, periodBefore, store::rowhistory::imageOf(db, period, row.id)}}));
            log.step();
            log.reset();
            if (++entries > ledger::kKeptChanges) {
                dropOldest.step();
                dropOldest.reset();
                --entries;
            }
        }
        transaction.commit();
    }
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    if (logged) {
        removePlainLogEntries(db);
        db.recorder().logged.reset(); // the program counts its log again
    }
    return ms;
}

// kollaPeriod on the generated recurring expenses, half of them due, against the same writes and undo log entries
// made as plain transactions, and against the writes alone. The database is a fresh copy; the start-up's own booking is
// undone by restoring the dates.
void benchBooking(const QString& generated, const QString& copy) {
    if (!copyDirectory(generated, copy)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(generated));
        return;
    }
    std::vector<std::pair<qint64, QString>> dates;
    {
        store::Database db;
        db.open(copy);
        dates = periodDates(db);
    }
    Running running(copy);
    ledger::Session& p = running.session;
    ::sync(); // the copy is on the disk before the flushes are timed
    // The booking runs in the start-up, before the main window is on the screen.
    running.flow.form1().hide();
    const QDateTime now = QDateTime::currentDateTime();
    int due = 0;
    for (const auto& date : dates)
        due += QDate::fromString(date.second.left(10), Qt::ISODate).startOfDay() <= now ? 1 : 0;
    constexpr int runs = 5;
    std::vector<double> measured;
    std::vector<double> reference;
    std::vector<double> bare;
    for (int i = 0; i < runs; ++i) {
        restorePeriod(p, dates);
        QElapsedTimer timer;
        timer.start();
        running.flow.form1().kollaPeriod();
        measured.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);

        reference.push_back(plainBooking(p, dates, now, true));
        bare.push_back(plainBooking(p, dates, now, false));
    }
    report(QStringLiteral("kollaPeriod, %1 due rows").arg(due), stats(measured), stats(reference), 1.3);
    std::printf("%-44s median %9.2f ms | ratio %5.2f\n", "  reference without the undo log entries, plain",
                stats(bare).median, stats(measured).median / std::max(stats(bare).median, 1e-6));
}

// A Nordea file of `rows` card purchases and salaries over a year, every text its own.
QString writeStatement(const QString& directory, int rows) {
    const QString path = directory + QStringLiteral("/kontoutdrag.csv");
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write("Datum,Transaktion,Kategori,Belopp,Saldo\n");
    const QDate first(2025, 1, 1);
    for (int i = 0; i < rows; ++i) {
        const bool income = i % 20 == 0;
        file.write(QStringLiteral("%1,Kortköp %2 BUTIK %3,Mat,\"%4%5,%6\",\"0,00\"\n")
                       .arg(first.addDays(i % 365).toString(Qt::ISODate))
                       .arg(i % 1000, 6, 10, QLatin1Char('0'))
                       .arg(i)
                       .arg(income ? QString() : QStringLiteral("-"))
                       .arg(income ? 25000 : 10 + i % 900)
                       .arg(i % 100, 2, 10, QLatin1Char('0'))
                       .toUtf8());
    }
    return path;
}

// An import of 10,000 rows into the big database, as the import window's button runs it: the rows planned (which are
// booked already, their categories) and written as one change. The reference writes the same entry rows, their
// bank texts and the balance as one plain transaction; a second reference adds the undo log's images of those rows,
// which the import writes in the same transaction. Each run is undone before the next, outside the timing.
void benchImport(Running& running, const QString& workDirectory) {
    ledger::Session& p = running.session;
    // The import is opened from the Utgift tab: its grid has shown the table and follows the writes.
    child<NavBar>(running.flow.form1(), "AdvNavBar1")->setActiveTabIndex(2);
    QApplication::processEvents();
    constexpr int rows = 10000;
    const QString path = writeStatement(workDirectory, rows);
    QElapsedTimer timer;
    timer.start();
    const ledger::import::Statement statement = ledger::import::readStatementFile(path, {});
    const double readMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    const QString account = QStringLiteral("1");
    std::vector<double> planned;
    std::vector<double> written;
    std::vector<double> references;
    std::vector<double> undone;
    std::vector<double> imaged;
    for (int run = 0; run < 5; ++run) {
        timer.restart();
        std::vector<ledger::import::PlannedRow> plan = ledger::import::planImport(p, account, statement.rows);
        planned.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        for (ledger::import::PlannedRow& row : plan)
            row.category = row.kind == ledger::EntryKind::Income ? QStringLiteral("1100") : QStringLiteral("4100");
        timer.restart();
        const auto imported = ledger::import::importRows(p, account, statement.fileName, plan);
        written.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        if (!imported.ok() || imported.value.booked != rows)
            std::fprintf(stderr, "import booked %d rows\n", imported.value.booked);
        timer.restart();
        if (!ledger::undo(p).ok())
            std::fprintf(stderr, "undo of the import refused\n");
        undone.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);

        // The references, plain and with the undo log's images of the same rows, alternating with the import.
        for (const bool withImages : {false, true}) {
            const auto highest = [&](const char* sql) {
                store::Statement max(p.database, QString::fromLatin1(sql));
                max.step();
                return max.intValue(0);
            };
            const std::int64_t lastUt = highest("SELECT IFNULL(MAX(Id), 0) FROM Utgift");
            const std::int64_t lastIn = highest("SELECT IFNULL(MAX(Id), 0) FROM Inkomst");
            const std::int64_t lastText = highest("SELECT IFNULL(MAX(rowid), 0) FROM ImportedText");
            timer.restart();
            store::Transaction transaction(p.database);
            store::Statement expense(p.database, QStringLiteral("INSERT INTO Utgift (UtDatum, UtKonto, UtYear, "
                                                                "UtMonth, UtSumma, UtPKonto) VALUES (?1, ?2, ?3, ?4, "
                                                                "?5, '4100')"));
            store::Statement income(p.database, QStringLiteral("INSERT INTO Inkomst (InDatum, InKonto, InYear, "
                                                               "InMonth, InSumma, InTyp) VALUES (?1, ?2, ?3, ?4, ?5, "
                                                               "'1100')"));
            store::Statement text(p.database, QStringLiteral("INSERT INTO ImportedText (EntryTable, EntryId, Account, "
                                                             "BookedOn, Amount, BankText) VALUES (?1, ?2, ?3, ?4, ?5, "
                                                             "?6)"));
            qint64 sum = 0;
            for (const ledger::import::StatementRow& row : statement.rows) {
                store::Statement& insert = row.amount > 0 ? income : expense;
                insert.reset();
                insert.bindText(1, row.date.toString(Qt::ISODate));
                insert.bindText(2, account);
                insert.bindInt(3, row.date.year());
                insert.bindInt(4, row.date.month());
                insert.bindInt(5, row.amount > 0 ? row.amount : -row.amount);
                insert.step();
                text.reset();
                text.bindText(1, row.amount > 0 ? QStringLiteral("Inkomst") : QStringLiteral("Utgift"));
                text.bindInt(2, p.database.lastInsertRowId());
                text.bindText(3, account);
                text.bindText(4, row.date.toString(Qt::ISODate));
                text.bindInt(5, row.amount);
                text.bindText(6, row.text);
                text.step();
                sum += row.amount;
            }
            store::Statement balance(p.database,
                                     QStringLiteral("UPDATE Konto2 SET Ksumma = Ksumma + ?1 WHERE Konto = 1"));
            balance.bindInt(1, sum);
            balance.step();
            if (withImages) {
                // The images of the new rows, packed into one log entry as a change keeps them.
                std::vector<store::rowhistory::RowImage> images;
                for (const auto& [table, sql] :
                     {std::pair{QStringLiteral("Utgift"),
                                QStringLiteral("SELECT Id, row_image(Id, UtDatum, UtKonto, UtYear, UtMonth, UtSumma, "
                                               "UtPKonto) FROM Utgift WHERE Id > %1")
                                    .arg(lastUt)},
                      std::pair{QStringLiteral("Inkomst"),
                                QStringLiteral("SELECT Id, row_image(Id, InDatum, InKonto, InYear, InMonth, InSumma, "
                                               "InTyp) FROM Inkomst WHERE Id > %1")
                                    .arg(lastIn)},
                      std::pair{QStringLiteral("ImportedText"),
                                QStringLiteral("SELECT rowid, row_image(EntryTable, EntryId, Account, BookedOn, "
                                               "Amount, BankText) FROM ImportedText WHERE rowid > %1")
                                    .arg(lastText)}}) {
                    store::Statement found(p.database, sql);
                    while (found.step())
                        images.push_back({table, found.intValue(0), {}, found.blobValue(1)});
                }
                store::Statement log(p.database, QStringLiteral("INSERT INTO UndoLog (Description, MadeAt, Rows) "
                                                                "VALUES ('import', '', ?1)"));
                log.bindBlob(1, store::rowhistory::packImages(images));
                log.step();
            }
            transaction.commit();
            (withImages ? imaged : references).push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
            // Taken out again, outside the timing.
            store::Transaction cleanup(p.database);
            for (const QString& sql :
                 {QStringLiteral("DELETE FROM Utgift WHERE Id > %1").arg(lastUt),
                  QStringLiteral("DELETE FROM Inkomst WHERE Id > %1").arg(lastIn),
                  QStringLiteral("DELETE FROM ImportedText WHERE rowid > %1").arg(lastText),
                  QStringLiteral("DELETE FROM UndoLog WHERE Description = 'import' AND MadeAt = ''"),
                  QStringLiteral("UPDATE Konto2 SET Ksumma = Ksumma - %1 WHERE Konto = 1").arg(sum)})
                plainQuery(p.database, sql);
            cleanup.commit();
        }
        for (store::Table* table : {&p.konto, &p.inkomst, &p.utgift})
            table->refresh();
    }
    const Stats plan = stats(planned);
    const Stats write = stats(written);
    std::printf("%-44s %9.2f ms\n", "import: 10000-row file read", readMs);
    std::printf("%-44s median %9.2f ms\n", "import: 10000 rows planned", plan.median);
    std::printf("%-44s median %9.2f ms\n", "import: undo of the 10000 rows", stats(undone).median);
    report(QStringLiteral("import of 10000 rows, written as one change"), write, stats(references), 1.5);
    std::printf("%-44s median %9.2f ms | ratio %5.2f\n", "  reference with the undo images, plain",
                stats(imaged).median, write.median / std::max(stats(imaged).median, 1e-6));
    const double whole = readMs + plan.median + write.median;
    std::printf("%-44s %9.2f ms (target < 1000 ms)%s\n", "import: read, planned and written", whole,
                whole >= 1000.0 ? "  MISSED" : "");
    if (whole >= 1000.0)
        ++g_slowSteps;
}

// The year chart built again on the big tables, as a change of its year builds it: the read model, the chart, its
// place in the window. The reference is the year report's two sums alone, of the same years in turn.
void benchCharts(Running& running) {
    ChartWindow& window = running.flow.chartWindow();
    window.setYear(2020);
    window.showChart(ChartWindow::Chart::Year);
    int year = 2020;
    const Timed timed = inTurn(
        21,
        [&] {
            year = year == 2020 ? 2019 : 2020;
            window.setYear(year);
        },
        [&] { (void)ledger::yearSums(running.session, year); });
    const Stats chart = timed.measured;
    report(QStringLiteral("year chart, one year"), timed, 1.5);
    reportStep(QStringLiteral("year chart, one year (median)"), chart.median);
    window.close();
}

// Every expense to CSV through the export, against a plain SELECT of the same columns written line by line to
// the same file.
void benchExport(Running& running, const QString& workDirectory) {
    const QString path = workDirectory + QStringLiteral("/utgifter.csv");
    qint64 rows = 0;
    const auto [exported, plain] = inTurn(
        3, [&] { rows = ledger::exportTable(running.session, ledger::ExportTable::Expenses, path); },
        [&] {
            std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
            if (!file)
                return;
            store::Statement query(
                running.session.database,
                QStringLiteral("SELECT Id, UtDatum, UtKonto, UtYear, UtMonth, UtSumma, UtPKonto FROM "
                               "Utgift ORDER BY Id"));
            while (query.step()) {
                for (int i = 0; i < 7; ++i) {
                    const QByteArrayView field = query.utf8View(i);
                    std::fwrite(field.data(), 1, static_cast<size_t>(field.size()), file);
                    std::fputc(i < 6 ? ';' : '\n', file);
                }
            }
            std::fclose(file);
        });
    report(QStringLiteral("CSV export, %1 expenses").arg(rows), exported, plain, 1.5);
    if (exported.median >= 5000.0)
        ++g_slowSteps;
    std::printf("%-44s %9.2f ms (target < 5000 ms)%s\n", "CSV export of every expense", exported.median,
                exported.median >= 5000.0 ? "  MISSED" : "");
    QFile::remove(path);
}

int dueRecurring(const QString& dbDirectory) {
    store::Database db;
    db.open(dbDirectory);
    store::Statement due(db, QStringLiteral("SELECT COUNT(*) FROM Period WHERE PeriodNext <= ?1"));
    due.bindText(1, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
    due.step();
    return static_cast<int>(due.intValue(0));
}

} // namespace

int startupChild(const QString& dbDirectory, qint64 spawnedNs) {
    Running running(dbDirectory);
    QApplication::processEvents();
    const double elapsed = static_cast<double>(monotonicNs() - spawnedNs) / 1e6;
    std::printf("%.3f %ld\n", elapsed, peakResidentKb());
    return running.flow.started() ? 0 : 1;
}

int runSuite(const QString& workDirectory, const QString& only) {
    const auto wants = [&](const char* part) {
        if (only.isEmpty())
            return true;
        const QStringList parts = only.split(QLatin1Char('+'));
        return std::any_of(parts.begin(), parts.end(), [&](const QString& one) {
            return QString::fromLatin1(part).contains(one, Qt::CaseInsensitive);
        });
    };
    const QString big = workDirectory + QStringLiteral("/big/Db");
    const QString manyAccounts = workDirectory + QStringLiteral("/accounts/Db");
    const QString empty = workDirectory + QStringLiteral("/empty/Db");
    if (!QFile::exists(big)) {
        std::printf("generating %s ...\n", qPrintable(big));
        std::fflush(stdout);
        generateDatabase(big, GeneratorOptions{});
    }
    if (!QFile::exists(manyAccounts)) {
        GeneratorOptions options;
        options.accounts = 1000;
        options.expenses = 1000;
        options.incomes = 1000;
        options.recurring = 0;
        generateDatabase(manyAccounts, options);
    }
    if (!QFile::exists(empty)) {
        // Empty tables but one account, so the start-up asks for none.
        GeneratorOptions options;
        options.accounts = 1;
        options.extraCategories = 0;
        options.expenses = 0;
        options.incomes = 0;
        options.recurring = 0;
        generateDatabase(empty, options);
    }
    // The measured runs change their database: work on copies.
    const QString work = workDirectory + QStringLiteral("/run");
    QDir(work).removeRecursively();
    const QString bigCopy = work + QStringLiteral("/big/Db");
    const QString emptyCopy = work + QStringLiteral("/empty/Db");
    if (!copyDirectory(big, bigCopy) || !copyDirectory(empty, emptyCopy))
        return 1;
    // A database written by an earlier version gets its kept row counts at its first start: done here, so
    // every part measures a database the program has opened before.
    for (const QString& db : {bigCopy, emptyCopy}) {
        store::Database opened;
        opened.open(db);
        store::upgradeSchema(opened);
    }

    // Start-up and peak memory, in separate processes: one start of the program on `db`, the ms to its main window
    // (0 when it failed); its peak memory is noted.
    const auto startup = [&](const QString& db, long* peakKb) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--startup"), db, QString::number(monotonicNs())});
        child.waitForFinished(600000);
        const QList<QByteArray> parts = child.readAllStandardOutput().trimmed().split(' ');
        if (child.exitCode() != 0 || parts.size() != 2) {
            std::fprintf(stderr, "start-up on %s failed: %s\n", qPrintable(db),
                         child.readAllStandardError().constData());
            return 0.0;
        }
        *peakKb = std::max(*peakKb, parts[1].toLong());
        return parts[0].toDouble();
    };

    long bigPeak = 0;
    long emptyPeak = 0;
    if (wants("start-up")) {
        // The first start of the day makes the daily copy, and each start books every due recurring expense once:
        // start until nothing is due, so the measured starts compare opening the program, not booking.
        for (int i = 0; i < 16 && dueRecurring(bigCopy) > 0; ++i)
            startup(bigCopy, &bigPeak);
        startup(emptyCopy, &emptyPeak);
        bigPeak = emptyPeak = 0;
        // In turn, so that both meet the machine in the same state.
        std::vector<double> bigStarts;
        std::vector<double> emptyStarts;
        for (int i = 0; i < 11; ++i) {
            bigStarts.push_back(startup(bigCopy, &bigPeak));
            emptyStarts.push_back(startup(emptyCopy, &emptyPeak));
        }
        report(QStringLiteral("start-up (process start to main window)"), stats(bigStarts), stats(emptyStarts), 1.2);
        std::printf("%-44s big %ld kB, empty %ld kB, difference %.1f MB (target <= +30 MB)\n", "peak resident memory",
                    bigPeak, emptyPeak, static_cast<double>(bigPeak - emptyPeak) / 1024.0);
    }

    if (wants("FyllKonto")) {
        Running accounts(manyAccounts);
        ledger::Session& p = accounts.session;
        report(QStringLiteral("FyllKonto, 1000 accounts"),
               inTurn(
                   21, [&] { accounts.flow.form1().FyllKonto(); },
                   [&] { plainQuery(p.database, QStringLiteral("SELECT Konto, Knamn, Kdebit, Ksumma FROM Konto2")); }),
               2.0);
    }

    if (wants("grids"))
        benchScrolling(bigCopy);

    Running running(bigCopy);
    ledger::Session& p = running.session;
    TForm1& f = running.flow.form1();
    if (wants("FyllKontoplan")) {
        report(QStringLiteral("FyllKontoplan, 2040 categories"),
               inTurn(
                   21, [&] { f.FyllKontoplan(); },
                   [&] {
                       plainQuery(p.database,
                                  QStringLiteral("SELECT KPnummer, KPnamn, KPtyp, KPBudget FROM Kontoplan"));
                   }),
               2.0);
    }

    child<QDateEdit>(f, "DateTimePicker1")->setDate(QDate(2020, 6, 1));
    if (wants("fyllRapport")) {
        const QString yearSums =
            QStringLiteral("SELECT %1Month, SUM(round_half_even(%1Summa, 10000)) FROM %2 WHERE %1Year = ?1 "
                           "AND %1Month BETWEEN 1 AND 12 GROUP BY %1Month");
        report(QStringLiteral("fyllRapport, one year"),
               inTurn(
                   11, [&] { f.fyllRapport(); },
                   [&] {
                       for (const auto& [prefix, table] : {std::pair{QStringLiteral("In"), QStringLiteral("Inkomst")},
                                                           std::pair{QStringLiteral("Ut"), QStringLiteral("Utgift")}})
                           plainQuery(p.database, yearSums.arg(prefix, table),
                                      [](store::Statement& s) { s.bindInt(1, 2020); });
                   }),
               1.5);
    }

    if (wants("budget")) {
        // The budget view for the first expense category of the chart.
        p.kontoplan.locate(QStringLiteral("KPnummer"), QStringLiteral("4100"));
        const int categoryRow = static_cast<int>(p.kontoplan.currentRow()) + 1;
        report(QStringLiteral("budget against actual, one category"),
               inTurn(
                   11,
                   [&] {
                       p.kontoplan.moveToRow(categoryRow - 1);
                       f.DBAdvGrid2DblClickCell(categoryRow, 1);
                   },
                   [&] {
                       plainQuery(
                           p.database,
                           QStringLiteral("SELECT UtMonth, SUM(round_half_even(UtSumma, 10000)) FROM Utgift WHERE "
                                          "UtPKonto = ?1 AND UtYear = ?2 AND UtSumma IS NOT NULL GROUP BY UtMonth"),
                           [](store::Statement& s) {
                               s.bindText(1, QStringLiteral("4100"));
                               s.bindInt(2, 2020);
                           });
                   }),
               1.5);
    }

    if (wants("charts"))
        benchCharts(running);

    if (wants("export"))
        benchExport(running, work);

    if (wants("visaDetail"))
        benchDetail(running);

    if (wants("writes")) {
        // Durable writes through the handlers against the same rows written as one plain transaction. What the parts
        // before wrote (the export's 60 MB among them) goes to the disk first, so the flushes timed are the writes'
        // own.
        ::sync();
        const auto pick = [](QComboBox* names, int index, const std::function<void()>& select) {
            names->setCurrentIndex(index);
            select();
        };
        child<NavBar>(f, "AdvNavBar1")->setProperty("ActiveTabIndex", 2);
        // The user's picks and typing come before the click that is timed.
        const auto fillExpense = [&] {
            pick(child<QComboBox>(f, "ComboBox14"), 0, [&] { f.ComboBox14Select(); });
            pick(child<QComboBox>(f, "ComboBox8"), 1, [&] { f.ComboBox8Select(); });
            child<MoneyEdit>(f, "UtAdvMoneyEdit1")->setText(QStringLiteral("123,45"));
        };
        const auto fillIncome = [&] {
            pick(child<QComboBox>(f, "ComboBox10"), 0, [&] { f.ComboBox10Select(); });
            pick(child<QComboBox>(f, "ComboBox13"), 0, [&] { f.ComboBox13Select(); });
            child<MoneyEdit>(f, "InAdvMoneyEdit1")->setText(QStringLiteral("123,45"));
        };
        const auto lastExpense = [&] { p.utgift.last(); };
        // The references: the same entry row written or removed (the newest row of `table`) and the same balance
        // changed, as one plain transaction. As the program stores every change with its entry in the undo log, in
        // the same transaction, the reference does too: the images of both rows before and after, packed as a
        // change keeps them. That entry is taken out again after the timing. A second reference leaves it out.
        // The log's oldest entry while the log holds the kept number of changes: the program drops it with its next
        // change, and so does the logged reference; it is put back after the timing.
        struct LogEntry {
            qint64 id = 0;
            QString description;
            QString madeAt;
            qint64 undone = 0;
            QByteArray rows;
        };
        std::optional<LogEntry> oldest;
        const auto readOldest = [&] {
            oldest.reset();
            if (undoLogEntries(p.database) < ledger::kKeptChanges)
                return;
            store::Statement first(p.database, QStringLiteral("SELECT Id, Description, MadeAt, Undone, Rows FROM "
                                                              "UndoLog ORDER BY Id LIMIT 1"));
            if (first.step())
                oldest = LogEntry{first.intValue(0), first.textValue(1), first.textValue(2), first.intValue(3),
                                  first.blobValue(4)};
        };
        const auto putBackOldest = [&] {
            if (!oldest)
                return;
            store::Statement back(p.database, QStringLiteral("INSERT INTO UndoLog (Id, Description, MadeAt, Undone, "
                                                             "Rows) VALUES (?1, ?2, ?3, ?4, ?5)"));
            back.bindInt(1, oldest->id);
            back.bindText(2, oldest->description);
            back.bindText(3, oldest->madeAt);
            back.bindInt(4, oldest->undone);
            back.bindBlob(5, oldest->rows);
            back.step();
        };
        const auto plain = [&](const QString& table, const QString& row, const QString& balance, bool logged) {
            return [&p, &oldest, table, row, balance, logged] {
                store::Database& db = p.database;
                store::Transaction transaction(db);
                const bool removes = row.startsWith(QLatin1String("DELETE"));
                std::int64_t key = 0;
                if (removes) {
                    store::Statement newest(db, QStringLiteral("SELECT MAX(Id) FROM %1").arg(table));
                    newest.step();
                    key = newest.intValue(0);
                }
                const QString account = QStringLiteral("Konto2");
                const QByteArray rowBefore =
                    logged && removes ? store::rowhistory::imageOf(db, table, key) : QByteArray();
                const QByteArray accountBefore = logged ? store::rowhistory::imageOf(db, account, 1) : QByteArray();
                plainQuery(db, row);
                if (!removes)
                    key = db.lastInsertRowId();
                plainQuery(db, balance);
                if (logged) {
                    const std::vector<store::rowhistory::RowImage> images{
                        {table, key, rowBefore, store::rowhistory::imageOf(db, table, key)},
                        {account, 1, accountBefore, store::rowhistory::imageOf(db, account, 1)}};
                    store::Statement log(db, kPlainLogEntry);
                    log.bindBlob(1, store::rowhistory::packImages(images));
                    log.step();
                    if (oldest) {
                        store::Statement drop(db, QStringLiteral("DELETE FROM UndoLog WHERE Id = ?1"));
                        drop.bindInt(1, oldest->id);
                        drop.step();
                    }
                }
                transaction.commit();
            };
        };
        const QString insertExpense = QStringLiteral("INSERT INTO Utgift (UtDatum, UtKonto, UtYear, UtMonth, UtSumma, "
                                                     "UtPKonto) VALUES ('2026-12-11', '1', 2026, 12, 1234500, '4100')");
        const QString insertIncome = QStringLiteral("INSERT INTO Inkomst (InDatum, InKonto, InYear, InMonth, InSumma, "
                                                    "InTyp) VALUES ('2026-12-11', '1', 2026, 12, 1234500, '1100')");
        const QString removeExpense = QStringLiteral("DELETE FROM Utgift WHERE Id = (SELECT MAX(Id) FROM Utgift)");
        const QString lower = QStringLiteral("UPDATE Konto2 SET Ksumma = Ksumma - 1234500 WHERE Konto = 1");
        const QString raise = QStringLiteral("UPDATE Konto2 SET Ksumma = Ksumma + 1234500 WHERE Konto = 1");
        const QString utgift = QStringLiteral("Utgift");
        struct References {
            std::function<void()> logged;
            std::function<void()> bare;
        };
        const auto references = [&](const QString& table, const QString& row, const QString& balance) {
            return References{plain(table, row, balance, true), plain(table, row, balance, false)};
        };
        const References plainExpense = references(utgift, insertExpense, lower);
        const References plainIncome = references(QStringLiteral("Inkomst"), insertIncome, raise);
        const References plainDelete = references(utgift, removeExpense, raise);
        // Each handler run alternates with the reference runs, so all meet the same disk; the tables take in the
        // references' rows outside the timing. A flush to disk varies by more than the handler's own work, so the
        // medians are taken over many runs.
        constexpr int kWriteRuns = 61;
        struct Measured {
            Stats handler;
            Stats reference;
            Stats bare;
        };
        const auto alternate = [&](const std::function<void()>& prepare, const std::function<void()>& handler,
                                   const References& reference) {
            std::vector<double> measured;
            std::vector<double> logged;
            std::vector<double> bare;
            for (int i = 0; i < kWriteRuns; ++i) {
                prepare();
                measured.push_back(timeIt(1, handler).median);
                readOldest();
                logged.push_back(timeIt(1, reference.logged).median);
                removePlainLogEntries(p.database);
                putBackOldest();
                bare.push_back(timeIt(1, reference.bare).median);
                p.utgift.refresh();
                p.inkomst.refresh();
                p.konto.refresh();
            }
            return Measured{stats(measured), stats(logged), stats(bare)};
        };
        const auto reportWrite = [](const QString& operation, const Measured& m, double target) {
            report(operation, m.handler, m.reference, target);
            std::printf("%-44s median %9.2f ms | ratio %5.2f\n", "  reference without the undo log entry, plain",
                        m.bare.median, m.handler.median / std::max(m.bare.median, 1e-6));
        };
        const Measured expense = alternate(
            fillExpense, [&] { f.AdvGlowButton8Click(); }, plainExpense);
        const Measured income = alternate(
            fillIncome, [&] { f.AdvGlowButton4Click(); }, plainIncome);
        const Measured removal = alternate(
            lastExpense, [&] { f.UtgridRightClickCell(1, 1); }, plainDelete);
        // Undo takes back an expense just added, redo makes it again; the references write the same rows.
        const auto addOne = [&] {
            fillExpense();
            f.AdvGlowButton8Click();
        };
        const Measured undo = alternate(
            addOne, [&] { f.undo(); }, plainDelete);
        const Measured redo = alternate(
            [&] {
                addOne();
                f.undo();
            },
            [&] { f.redo(); }, plainExpense);
        reportWrite(QStringLiteral("add expense, durable"), expense, 1.15);
        reportWrite(QStringLiteral("add income, durable"), income, 1.15);
        reportWrite(QStringLiteral("delete expense, durable"), removal, 1.3);
        reportWrite(QStringLiteral("undo of an expense, durable"), undo, 1.3);
        reportWrite(QStringLiteral("redo of an expense, durable"), redo, 1.3);
    }

    if (wants("filter"))
        benchFilter(running);

    if (wants("import"))
        benchImport(running, work);

    if (wants("kollaPeriod"))
        benchBooking(big, work + QStringLiteral("/booking/Db"));

    int missed = g_slowSteps;
    for (const Row& row : g_rows)
        missed += row.measured.median > row.target * row.reference.median ? 1 : 0;
    if (bigPeak - emptyPeak > 30 * 1024)
        ++missed;
    std::printf("%d target(s) missed\n", missed);
    return missed == 0 ? 0 : 1;
}

} // namespace bench
