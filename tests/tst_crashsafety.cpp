// Killing the program at random moments loses nothing it reported as saved and never breaks the database.
//
// The test runs this executable again as a child (`--crash-child <dbdir> <seed> <logfile>`) that starts the
// program on a shared Db/ and performs random operations through the program's own handlers. Before each
// operation the child logs a "B" line (what it is about to do), after the commit returned a "D" line (what is
// now stored), each written with fsync. The parent kills the child with SIGKILL at random moments and after each
// kill compares the database with a model built from the finished operations; the one operation in flight may
// be stored completely or not at all, never in part. Recurring expenses are booked by the start-up itself: the
// child logs what its start-up booked once the start-up returned; a start-up killed before that may have stored
// each booking (row, balance and next date) whole or not at all.
#include "TestProgram.h"
#include "accounts/TForm6.h"
#include "accounts/TForm7.h"
#include "app/TForm1.h"
#include "store/DbSetup.h"
#include "transactions/CalculatorMoneyEdit.h"
#include "transactions/DateBox.h"
#include "transactions/TForm3.h"
#include "widgets/MoneyEdit.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRandomGenerator>
#include <QSpinBox>
#include <QThread>
#include <QTimer>
#include <QtTest>
#include <csignal>
#include <fcntl.h>
#include <map>
#include <sqlite3.h>
#include <unistd.h>
#include <vector>

namespace {

// main runs in child mode only when argv[1] is this flag and exactly four arguments follow the
// program name.
const char* const kChildFlag = "--crash-child";

// ---------------------------------------------------------------------------------------------------------------
// What must be stored, as both sides read it from the database.

template <typename RowFn> void eachRow(sqlite3* db, const char* sql, RowFn&& fn) {
    // Runs the statement and calls fn for each result row. Bad SQL stops the process; stepping
    // stops at the first result that is not a row, the end included.
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        qFatal("bad sql %s: %s", sql, sqlite3_errmsg(db));
    while (sqlite3_step(stmt) == SQLITE_ROW)
        fn(stmt);
    sqlite3_finalize(stmt);
}

// A NULL column yields a null pointer from sqlite3_column_text, which becomes an empty QString.
QString textColumn(sqlite3_stmt* s, int column) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, column)));
}

// One income or expense row as the model holds it: the account and the amount in stored units. The
// defaulted equality lets State compare whole.
struct Entry {
    qint64 account = 0;
    qint64 units = 0;
    bool operator==(const Entry&) const = default;
};

// A recurring expense; `next` is the stored ISO date of its next booking.
struct Recurring {
    qint64 account = 0;
    qint64 units = 0;
    qint64 interval = 0;
    QString next;
    bool operator==(const Recurring&) const = default;
};

// Everything the test requires to be stored, keyed by row id. std::map keeps the keys sorted, so
// == does not depend on the order in which rows were read.
struct State {
    std::map<qint64, qint64> balances; // Konto -> Ksumma
    std::map<qint64, Entry> income;    // Id -> row
    std::map<qint64, Entry> expense;
    std::map<qint64, Recurring> period;
    bool operator==(const State&) const = default;
};

// The expected state, built from the log. openingTotal sums every opening balance and backs the
// money identity: sum of balances = openingTotal + income − expense. Transfers move money without
// changing that sum.
struct Model {
    State state;
    std::map<qint64, QString> accountNames;
    qint64 openingTotal = 0;
};

class DbReader {
public:
    explicit DbReader(const QString& path) {
        // The database is opened read-write because the parent also uses a reader to insert the
        // starting accounts.
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            qFatal("cannot open %s", qPrintable(path));
    }
    ~DbReader() { sqlite3_close(m_db); }
    DbReader(const DbReader&) = delete;
    DbReader& operator=(const DbReader&) = delete;

    template <typename RowFn> void each(const char* sql, RowFn&& fn) { eachRow(m_db, sql, std::forward<RowFn>(fn)); }

    QString integrity() {
        QStringList lines;
        // integrity_check returns the single row "ok" for a sound database and one row per problem
        // otherwise.
        each("PRAGMA integrity_check", [&](sqlite3_stmt* s) { lines << textColumn(s, 0); });
        return lines.join(u'\n');
    }

    // Reads the four tables that the operations change; amounts stay in stored units.
    State state() {
        State state;
        each("SELECT Konto, Ksumma FROM Konto2",
             [&](sqlite3_stmt* s) { state.balances[sqlite3_column_int64(s, 0)] = sqlite3_column_int64(s, 1); });
        each("SELECT Id, InKonto, InSumma FROM Inkomst", [&](sqlite3_stmt* s) {
            state.income[sqlite3_column_int64(s, 0)] = {sqlite3_column_int64(s, 1), sqlite3_column_int64(s, 2)};
        });
        each("SELECT Id, UtKonto, UtSumma FROM Utgift", [&](sqlite3_stmt* s) {
            state.expense[sqlite3_column_int64(s, 0)] = {sqlite3_column_int64(s, 1), sqlite3_column_int64(s, 2)};
        });
        each("SELECT Id, PeriodKonto, PeriodSumma, PeriodIntervall, PeriodNext FROM Period", [&](sqlite3_stmt* s) {
            state.period[sqlite3_column_int64(s, 0)] = {sqlite3_column_int64(s, 1), sqlite3_column_int64(s, 2),
                                                        sqlite3_column_int64(s, 3), textColumn(s, 4)};
        });
        return state;
    }

    std::map<qint64, QString> accountNames() {
        std::map<qint64, QString> names;
        each("SELECT Konto, Knamn FROM Konto2",
             [&](sqlite3_stmt* s) { names[sqlite3_column_int64(s, 0)] = textColumn(s, 1); });
        return names;
    }

private:
    sqlite3* m_db = nullptr;
};

// ---------------------------------------------------------------------------------------------------------------
// The child: random operations through the program.

class OperationLog {
public:
    // Every child appends to the same log, so O_APPEND keeps earlier lines and each new line goes
    // at the end.
    explicit OperationLog(const QString& path) {
        m_fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT, 0600);
        if (m_fd < 0)
            qFatal("cannot open log %s", qPrintable(path));
    }
    ~OperationLog() { ::close(m_fd); }
    OperationLog(const OperationLog&) = delete;
    OperationLog& operator=(const OperationLog&) = delete;

    // Each line is written and fsync'd before write returns, so a line logged before a SIGKILL is
    // on disk when the parent reads it. A short write or failed fsync ends the child.
    void write(const QString& line) {
        const QByteArray bytes = line.toUtf8() + '\n';
        if (::write(m_fd, bytes.constData(), static_cast<size_t>(bytes.size())) != bytes.size() || ::fsync(m_fd) != 0)
            qFatal("cannot write log");
    }

private:
    int m_fd = -1;
};

// Returns the first column of the first row, or 0 when there is none. MAX over an empty table
// gives NULL, which also reads as 0.
qint64 queryInt(Program& p, const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(p.database.handle(), sql, -1, &stmt, nullptr) != SQLITE_OK)
        qFatal("bad sql %s", sql);
    const qint64 value = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : 0;
    sqlite3_finalize(stmt);
    return value;
}

// setCurrentIndex alone does not emit activated, which Qt raises only for user choices, so it is
// emitted here to run the program's handlers as a user pick would.
void pick(QComboBox* box, int index) {
    box->setCurrentIndex(index);
    emit box->activated(index);
}

class Child {
public:
    Child(Program& program, RecordingDialogs& dialogs, OperationLog& log, quint32 seed)
        : p(program), f(*program.form1), m_dialogs(dialogs), m_log(log), m_random(seed), m_seed(seed) {}

    // Out of 100: 28 income, 27 expense, 10 income deletes, 10 expense deletes, 5 new accounts, 12
    // transfers and 8 recurring expenses.
    void runOne() {
        const int roll = static_cast<int>(m_random.bounded(100));
        if (roll < 28)
            add(false);
        else if (roll < 55)
            add(true);
        else if (roll < 65)
            remove(false);
        else if (roll < 75)
            remove(true);
        else if (roll < 80)
            createAccount();
        else if (roll < 92)
            transfer();
        else
            saveRecurring();
        // Any dialog other than a question ends the child with a message; the transfer's expected
        // message has been cleared before this point.
        for (const RecordingDialogs::Message& message : m_dialogs.messages)
            if (message.kind != QLatin1String("question"))
                fail(QStringLiteral("unexpected message: ") + message.text);
        m_dialogs.clear();
    }

    // Logs the bookings the start-up just made, given the Period next dates and the last Utgift key from before
    // it. Each booking writes one Utgift row (no recurring expense here is on 9900), in Period order.
    void logBookings(const std::map<qint64, QString>& nextBefore, qint64 lastExpenseBefore) {
        // Collects the recurring expenses that already existed and whose next date changed during
        // start-up, in Id order. Ones created later have no entry in nextBefore and are skipped.
        std::vector<std::pair<qint64, QString>> moved;
        eachRow(p.database.handle(), "SELECT Id, PeriodNext FROM Period ORDER BY Id", [&](sqlite3_stmt* s) {
            const auto before = nextBefore.find(sqlite3_column_int64(s, 0));
            if (before != nextBefore.end() && before->second != textColumn(s, 1))
                moved.emplace_back(before->first, textColumn(s, 1));
        });
        // Collects the expense rows added during start-up, in Id order.
        std::vector<qint64> rows;
        eachRow(p.database.handle(), "SELECT Id FROM Utgift ORDER BY Id", [&](sqlite3_stmt* s) {
            if (sqlite3_column_int64(s, 0) > lastExpenseBefore)
                rows.push_back(sqlite3_column_int64(s, 0));
        });
        // Each moved recurring expense must match exactly one new row. The i-th moved entry is
        // paired with the i-th new row, which relies on bookings being made in Period order.
        if (rows.size() != moved.size())
            fail(
                QStringLiteral("%1 recurring expenses moved on but %2 rows booked").arg(moved.size()).arg(rows.size()));
        for (size_t i = 0; i < rows.size(); ++i)
            m_log.write(QStringLiteral("D book %1 %2 %3").arg(moved[i].first).arg(rows[i]).arg(moved[i].second));
        // "R" tells the parent that every start-up booking has been logged, so it need not look
        // for unlogged ones.
        m_log.write(QStringLiteral("R"));
    }

private:
    // A random amount of 0,01 .. 9 999,99 as the user types it, and its stored units.
    std::pair<QString, qint64> randomAmount() {
        // cents is 1 to 999999. For example, 123456 is typed as "1234,56" under a comma decimal
        // point and stored as 12345600 units.
        const qint64 cents = 1 + m_random.bounded(999999);
        return {QStringLiteral("%1%2%3")
                    .arg(cents / 100)
                    .arg(QLocale().decimalPoint())
                    .arg(cents % 100, 2, 10, QLatin1Char('0')),
                cents * 100};
    }

    void add(bool expense) {
        // The account, category and amount widgets of the income or expense tab; each display
        // combo goes with a key combo at the same index.
        QComboBox* accounts = expense ? f.ComboBox14 : f.ComboBox13;
        QComboBox* accountKeys = expense ? f.ComboBox7 : f.ComboBox2;
        QComboBox* categories = expense ? f.ComboBox8 : f.ComboBox10;
        QComboBox* categoryKeys = expense ? f.ComboBox9 : f.ComboBox11;
        MoneyEdit* box = expense ? f.UtAdvMoneyEdit1 : f.InAdvMoneyEdit1;
        const char* op = expense ? "ut" : "in";

        pick(accounts, static_cast<int>(m_random.bounded(accounts->count())));
        int category = 0;
        // Draws again until the category key is not 9900, so each add writes the one row and one
        // balance change that apply models.
        do
            category = static_cast<int>(m_random.bounded(categories->count()));
        while (categoryKeys->itemText(category) == QLatin1String("9900"));
        pick(categories, category);
        const auto [text, units] = randomAmount();
        box->setText(text);
        const QString account = accountKeys->currentText();

        // The B line goes out before the handler runs. If the kill comes before the D line, the
        // parent decides from the database whether the add was stored.
        m_log.write(QStringLiteral("B %1 %2 %3").arg(QLatin1String(op), account).arg(units));
        if (expense)
            f.AdvGlowButton8Click();
        else
            f.AdvGlowButton4Click();
        // The new row is taken to be the one with the highest Id.
        const qint64 id = queryInt(p, expense ? "SELECT MAX(Id) FROM Utgift" : "SELECT MAX(Id) FROM Inkomst");
        m_log.write(QStringLiteral("D %1 %2 %3 %4").arg(QLatin1String(op)).arg(id).arg(account).arg(units));
    }

    void remove(bool expense) {
        store::Table& table = expense ? p.utgift : p.inkomst;
        const qint64 rows = table.recordCount();
        // With no rows there is nothing to delete, and nothing is logged.
        if (rows == 0)
            return;
        if (!table.moveToRow(static_cast<qint64>(m_random.bounded(static_cast<quint64>(rows)))))
            fail(QStringLiteral("cannot move to a row"));
        const QString op = expense ? QStringLiteral("dut") : QStringLiteral("din");
        // The line carries the id, account and amount of the row the table stands on, so apply can
        // reverse its balance change; the right-click handler is then run on it.
        const QString line = QStringLiteral("%1 %2 %3 %4")
                                 .arg(op, table.asText(u"Id"), table.asText(expense ? u"UtKonto" : u"InKonto"))
                                 .arg(table.asAmount(expense ? u"UtSumma" : u"InSumma"));
        m_log.write(QStringLiteral("B ") + line);
        if (expense)
            f.UtgridRightClickCell(1, 2);
        else
            f.InGrid1RightClickCell(1, 2);
        m_log.write(QStringLiteral("D ") + line);
    }

    void createAccount() {
        TForm6& window = *p.form6;
        // The name is unique across children through the seed and a counter, which lets
        // completedForm recognise the account after an unlogged commit.
        const QString name = QStringLiteral("K%1-%2").arg(m_seed).arg(++m_accountsMade);
        const auto [text, opening] = randomAmount();
        window.Edit2->setText(name);
        // The number field is left empty half of the time and otherwise gets a random number below
        // 100000.
        window.Edit1->setText(m_random.bounded(2) ? QString::number(m_random.bounded(100000)) : QString());
        pick(window.ComboBox3, static_cast<int>(m_random.bounded(window.ComboBox3->count())));
        pick(window.ComboBox15, static_cast<int>(m_random.bounded(window.ComboBox15->count())));
        window.DBAdvMoneyEdit1->setText(text);
        m_log.write(QStringLiteral("B acc %1 %2").arg(name).arg(opening));
        window.AdvGlowButton5Click();
        // The new account is taken to have the highest Konto key.
        const qint64 key = queryInt(p, "SELECT MAX(Konto) FROM Konto2");
        m_log.write(QStringLiteral("D acc %1 %2 %3").arg(key).arg(name).arg(opening));
        requireMainWindow();
    }

    // A refused transfer (no cover) is logged as not done.
    void transfer() {
        TForm7& window = *p.form7;
        // A transfer needs two different accounts.
        const int accounts = window.ComboBox6->count();
        if (accounts < 2)
            return;
        const int from = static_cast<int>(m_random.bounded(accounts));
        // from + 1 + r with r in 0 .. accounts − 2, wrapped, is never from. For example, with 3
        // accounts, from 2 and r 1 gives (2 + 1 + 1) % 3 = 1.
        const int to = (from + 1 + static_cast<int>(m_random.bounded(accounts - 1))) % accounts;
        pick(window.ComboBox6, from);
        pick(window.ComboBox12, to);
        const auto [text, units] = randomAmount();
        window.DBAdvMoneyEdit1->setText(text);
        // The logged keys are read from ComboBox4 and ComboBox5 after the picks, and apply uses
        // them as account keys.
        const QString line = QStringLiteral("tr %1 %2 %3")
                                 .arg(window.ComboBox4->currentText(), window.ComboBox5->currentText())
                                 .arg(units);
        m_log.write(QStringLiteral("B ") + line);
        window.AdvGlowButton7Click();
        // The transfer must report exactly one message: success or no cover.
        if (m_dialogs.messages.size() != 1)
            fail(QStringLiteral("transfer reported %1 messages").arg(m_dialogs.messages.size()));
        const RecordingDialogs::Message& outcome = m_dialogs.messages.front();
        // A done transfer is logged as D; a refused one as N, which drops the begun line so the
        // parent does not look for it.
        if (outcome.kind == QLatin1String("information") && outcome.text == QStringLiteral("Överföring utförd"))
            m_log.write(QStringLiteral("D ") + line);
        else if (outcome.kind == QLatin1String("warning") &&
                 outcome.text == QStringLiteral("Finns inte täckning på valt konto konto"))
            m_log.write(QStringLiteral("N"));
        else
            fail(QStringLiteral("transfer: ") + outcome.text);
        m_dialogs.clear();
        requireMainWindow();
    }

    // A recurring expense whose first date is up to two months back, so the next start-ups book it. The number
    // of them is capped to keep start-up short.
    void saveRecurring() {
        // At 20 stored recurring expenses this operation does nothing.
        if (queryInt(p, "SELECT COUNT(*) FROM Period") >= 20)
            return;
        TForm3& window = *p.form3;
        window.AdvEdit1->setText(QStringLiteral("R%1-%2").arg(m_seed).arg(++m_recurringMade));
        pick(window.ComboBox2, static_cast<int>(m_random.bounded(window.ComboBox2->count())));
        int category = 0;
        do
            category = static_cast<int>(m_random.bounded(window.ComboBox3->count()));
        while (window.ComboBox4->itemText(category) == QLatin1String("9900"));
        pick(window.ComboBox3, category);
        const auto [text, units] = randomAmount();
        window.DBMoneyEdit1->setText(text);
        // The first date lies 0 to 59 days before the fake clock's today.
        const QDate first = p.clock().now().date().addDays(-static_cast<int>(m_random.bounded(60)));
        window.PDatePicker1->setDate(first);
        // The interval is 1 to 3, which apply adds as months.
        const int interval = 1 + static_cast<int>(m_random.bounded(3));
        window.AdvSpinEdit2->setValue(interval);
        // The fields are the account key, units, interval and first date. apply takes the first
        // date as the stored next date right after saving.
        const QString fields = QStringLiteral("%1 %2 %3 %4")
                                   .arg(window.ComboBox1->currentText())
                                   .arg(units)
                                   .arg(interval)
                                   .arg(first.toString(Qt::ISODate));
        m_log.write(QStringLiteral("B per ") + fields);
        window.AdvGlowButton12Click();
        const qint64 id = queryInt(p, "SELECT MAX(Id) FROM Period");
        m_log.write(QStringLiteral("D per %1 %2").arg(id).arg(fields));
    }

    // The windows close themselves after their work; shown without their modal loop that must leave the main
    // window alone.
    void requireMainWindow() {
        if (!f.isVisible())
            fail(QStringLiteral("the main window was hidden"));
    }

    // _exit skips all cleanup. Exit code 3 shows the parent a child that ended on its own, which
    // fails the test with this message on stderr.
    [[noreturn]] static void fail(const QString& why) {
        std::fprintf(stderr, "crash child: %s\n", qPrintable(why));
        std::fflush(stderr);
        ::_exit(3);
    }

    Program& p;
    TForm1& f;
    RecordingDialogs& m_dialogs;
    OperationLog& m_log;
    QRandomGenerator m_random;
    quint32 m_seed;
    int m_accountsMade = 0;
    int m_recurringMade = 0;
};

int runChild(const QString& dbDir, quint32 seed, const QString& logPath) {
    useTestLocale();
    RecordingDialogs dialogs;
    FakeClock clock;
    // A new day every few runs, so that some kills land in the daily backup and recurring expenses fall due.
    clock.current = clock.current.addDays(seed % 8000 / 8);
    RecordingUrlOpener urlOpener;
    ProgramOptions options;
    options.databaseDirectory = dbDir;
    options.splashMilliseconds = 1;
    options.dialogs = &dialogs;
    options.clock = &clock;
    options.urlOpener = &urlOpener;
    // What the start-up's bookings will be told apart by.
    std::map<qint64, QString> nextBefore;
    qint64 lastExpenseBefore = 0;
    {
        DbReader db(dbDir + QStringLiteral("/slantvis.db"));
        db.each("SELECT Id, PeriodNext FROM Period",
                [&](sqlite3_stmt* s) { nextBefore[sqlite3_column_int64(s, 0)] = textColumn(s, 1); });
        // An empty Utgift gives NULL, read as 0, so every row after start-up counts as new.
        db.each("SELECT MAX(Id) FROM Utgift", [&](sqlite3_stmt* s) { lastExpenseBefore = sqlite3_column_int64(s, 0); });
    }
    Program program(options);
    program.createWindows();
    // While show() runs the start-up, a timer closes every 5 ms any modal window it opens, so the
    // start-up cannot wait on a dialog.
    QTimer watcher;
    watcher.setInterval(5);
    QObject::connect(&watcher, &QTimer::timeout, &watcher, [] {
        if (QWidget* modal = shownModal())
            modal->close();
    });
    watcher.start();
    program.form1->show();
    watcher.stop();
    // Start-up must succeed without messages. Exit code 2 is then seen by the parent as a child
    // that ended on its own.
    if (!program.started || !dialogs.messages.empty()) {
        std::fprintf(stderr, "crash child: start-up failed: %s\n", qPrintable(dialogs.texts().join(u" | ")));
        return 2;
    }
    // The log is opened only after start-up, so start-up bookings appear in it only through
    // logBookings.
    OperationLog log(logPath);
    Child child(program, dialogs, log, seed);
    child.logBookings(nextBefore, lastExpenseBefore);
    // "ready" on stdout is the line the parent waits for before it times most kills.
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    QElapsedTimer alive;
    alive.start();
    // The 20-second limit only ends a child whose parent is gone; the parent kills it long before.
    while (alive.elapsed() < 20000) // the parent kills long before; this only ends an orphan
        child.runOne();
    return 0;
}

// ---------------------------------------------------------------------------------------------------------------
// The parent: comparing the database with the model built from the log.

// Applies one logged operation ("in 7 1 5000", "acc 4 K3-1 120000", ...) to the model; false on a line that
// does not fit the model (a delete of a row the model does not hold).
bool apply(Model& model, const QStringList& op) {
    // n(i) reads word i as an integer; a missing or non-numeric word gives 0.
    const auto n = [&](int i) { return op.value(i).toLongLong(); };
    State& s = model.state;
    const QString kind = op.value(0);
    if (kind == QLatin1String("in") || kind == QLatin1String("ut")) {
        auto& rows = kind == QLatin1String("in") ? s.income : s.expense;
        // An id the model already holds means the line does not fit, and the log check fails.
        if (rows.count(n(1)))
            return false;
        rows[n(1)] = {n(2), n(3)};
        // Income raises the account balance and an expense lowers it.
        s.balances[n(2)] += kind == QLatin1String("in") ? n(3) : -n(3);
    } else if (kind == QLatin1String("din") || kind == QLatin1String("dut")) {
        auto& rows = kind == QLatin1String("din") ? s.income : s.expense;
        // A delete must remove exactly one row the model holds, then reverse that row's balance
        // change.
        if (rows.erase(n(1)) != 1)
            return false;
        s.balances[n(2)] += kind == QLatin1String("din") ? -n(3) : n(3);
    } else if (kind == QLatin1String("acc")) {
        if (s.balances.count(n(1)))
            return false;
        s.balances[n(1)] = n(3);
        model.accountNames[n(1)] = op.value(2);
        // A new account's opening balance joins openingTotal, because the money identity counts it
        // as opening money.
        model.openingTotal += n(3);
    } else if (kind == QLatin1String("tr")) {
        // A transfer carries no row id; it only moves units between two balances.
        s.balances[n(1)] -= n(3);
        s.balances[n(2)] += n(3);
    } else if (kind == QLatin1String("per")) {
        if (s.period.count(n(1)))
            return false;
        s.period[n(1)] = {n(2), n(3), n(4), op.value(5)};
    } else if (kind == QLatin1String("book")) {
        // One booking of a recurring expense: its row, the lowered balance and the next date one interval on.
        const auto found = s.period.find(n(1));
        if (found == s.period.end() || s.expense.count(n(2)))
            return false;
        Recurring& recurring = found->second;
        // The expected next date is the old one plus the interval in months. QDate clamps the day,
        // so 2026-01-31 plus 1 gives 2026-02-28; a logged date that differs fails.
        const QDate next =
            QDate::fromString(recurring.next, Qt::ISODate).addMonths(static_cast<int>(recurring.interval));
        if (next.toString(Qt::ISODate) != op.value(3))
            return false;
        s.expense[n(2)] = {recurring.account, recurring.units};
        s.balances[recurring.account] -= recurring.units;
        recurring.next = op.value(3);
    } else {
        return false;
    }
    return true;
}

// The operation begun in `begin` (a "B" line without its "D") completed in `stored`: the finished form of it,
// or nothing when `stored` does not hold it completely.
std::optional<QStringList> completedForm(const Model& model, const State& stored,
                                         const std::map<qint64, QString>& storedNames, const QStringList& begin) {
    const QString kind = begin.value(0);
    if (kind == QLatin1String("in") || kind == QLatin1String("ut")) {
        const auto& modelRows = kind == QLatin1String("in") ? model.state.income : model.state.expense;
        const auto& storedRows = kind == QLatin1String("in") ? stored.income : stored.expense;
        // For an add, the first stored row whose id the model lacks is taken as the begun one,
        // with the logged account and units. The caller's State comparison then shows whether it
        // matches.
        for (const auto& [id, row] : storedRows)
            if (!modelRows.count(id))
                return QStringList{kind, QString::number(id), begin.value(1), begin.value(2)};
        return std::nullopt;
    }
    if (kind == QLatin1String("acc")) {
        // For an account, it is a stored key the model lacks that carries the begun name.
        for (const auto& [key, name] : storedNames)
            if (!model.state.balances.count(key) && name == begin.value(1))
                return QStringList{kind, QString::number(key), begin.value(1), begin.value(2)};
        return std::nullopt;
    }
    if (kind == QLatin1String("per")) {
        // For a recurring expense, it is the first stored Period id the model lacks, with the
        // logged fields.
        for (const auto& [id, recurring] : stored.period)
            if (!model.state.period.count(id))
                return QStringList{kind, QString::number(id)} + begin.mid(1);
        return std::nullopt;
    }
    // Deletes and transfers log every value on their B line, so the begun form is already the
    // finished one.
    return begin; // deletes and transfers name everything they touch
}

// Takes into the model the bookings of a start-up that was killed before it logged them: a recurring expense
// whose stored next date moved is booked once with a stored expense row the model does not hold yet. A booking
// stored only in part stays out of the model, and the comparison after finds it. Returns the bookings taken.
int takeUnloggedBookings(Model& model, const State& stored) {
    int taken = 0;
    // Only recurring expenses whose stored next date differs from the model's are looked at.
    for (const auto& [id, recurring] : model.state.period) {
        const auto found = stored.period.find(id);
        if (found == stored.period.end() || found->second.next == recurring.next)
            continue;
        // The first stored expense row the model lacks with the same account and units is taken as
        // the booking. apply still checks the date, and its bool adds 1 or 0.
        for (const auto& [rowId, row] : stored.expense) {
            if (model.state.expense.count(rowId) || !(row == Entry{recurring.account, recurring.units}))
                continue;
            taken +=
                apply(model, {QStringLiteral("book"), QString::number(id), QString::number(rowId), found->second.next});
            break;
        }
    }
    return taken;
}

// Short text of balances, row counts and next dates, used in failure messages.
QString describe(const State& s) {
    QStringList parts;
    for (const auto& [k, v] : s.balances)
        parts << QStringLiteral("K%1=%2").arg(k).arg(v);
    parts << QStringLiteral("in:%1 ut:%2").arg(s.income.size()).arg(s.expense.size());
    for (const auto& [id, recurring] : s.period)
        parts << QStringLiteral("P%1=%2").arg(id).arg(recurring.next);
    return parts.join(u' ');
}

} // namespace

class CrashSafetyTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { useTestLocale(); }
    void killedAtRandomMoments_losesNothingReportedAndKeepsTheMoneyIdentity();
};

void CrashSafetyTest::killedAtRandomMoments_losesNothingReportedAndKeepsTheMoneyIdentity() {
    // The loop ends at 150 kills, or once 75 s have passed and at least 100 kills are done.
    constexpr int kMinimumKills = 100;
    constexpr int kTargetKills = 150;
    constexpr qint64 kBudgetMs = 75000;
    // SLANTVIS_CRASH_SEED sets a fixed base seed so that a failing run can be repeated.
    const quint32 baseSeed = qEnvironmentVariableIsSet("SLANTVIS_CRASH_SEED")
                                 ? static_cast<quint32>(qEnvironmentVariableIntValue("SLANTVIS_CRASH_SEED"))
                                 : 20260310u;

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString dbDir = dir.path() + QStringLiteral("/Db");
    const QString logPath = dir.path() + QStringLiteral("/operations.log");
    store::createDatabaseDirectory(dbDir, QStringLiteral(SLANTVIS_DATA_DIR));
    Model model;
    {
        DbReader db(dbDir + QStringLiteral("/slantvis.db"));
        // each is used here only to run the INSERT, which returns no rows. Three accounts give the
        // transfers at least two accounts.
        db.each("INSERT INTO Konto2 (Konto, Knamn, Ktyp, Ksumma, Kdebit) VALUES (1, 'Lönekonto', 'Lönekonto', "
                "150000000, 'D'), (2, 'Buffert', 'Sparkonto', 25000, 'D'), (3, 'Kassa', 'Kontant', 0, 'D')",
                [](sqlite3_stmt*) {});
        // The model starts from what is stored, including any accounts createDatabaseDirectory
        // wrote.
        model.state = db.state();
        model.accountNames = db.accountNames();
        for (const auto& [key, balance] : model.state.balances)
            model.openingTotal += balance;
    }
    QCOMPARE(model.state.balances.size(), size_t(3));

    QRandomGenerator random(baseSeed);
    QElapsedTimer elapsed;
    elapsed.start();
    int kills = 0;
    int inFlightStored = 0;
    int unloggedBookings = 0;
    int refused = 0;
    std::map<QString, int> finishedByKind;
    qint64 opsFinished = 0;
    qint64 logOffset = 0;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Children run on the offscreen platform, so no display is needed.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    while (kills < kTargetKills && (elapsed.elapsed() < kBudgetMs || kills < kMinimumKills)) {
        // Fails outright once three times the time budget is spent without reaching the needed
        // kills.
        QVERIFY2(elapsed.elapsed() < 3 * kBudgetMs, "too slow to reach the kills needed");
        // Each child gets its own seed, so the runs differ while a fixed baseSeed repeats them
        // all.
        const quint32 seed = baseSeed + static_cast<quint32>(kills);
        QProcess child;
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(),
                    {QLatin1String(kChildFlag), dbDir, QString::number(seed), logPath});
        QVERIFY2(child.waitForStarted(10000), qPrintable(child.errorString()));
        // Most kills land among the operations; one in four during start-up (opening, backup, bookings).
        if (random.bounded(4) == 0) {
            QThread::msleep(random.bounded(5u, 350u));
        } else {
            while (!child.canReadLine() && child.state() == QProcess::Running)
                child.waitForReadyRead(50);
            QThread::msleep(random.bounded(3u, 120u));
        }
        // The child must still be running when it is killed; otherwise its stderr explains why it
        // stopped.
        QVERIFY2(child.state() == QProcess::Running, qPrintable(QStringLiteral("child ended on its own: ") +
                                                                QString::fromUtf8(child.readAllStandardError())));
        ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished(10000));
        // CrashExit confirms that the kill, not the child itself, ended it.
        QVERIFY2(child.exitStatus() == QProcess::CrashExit,
                 qPrintable(QStringLiteral("child ended on its own (%1): ")
                                .arg(child.exitCode())
                                .append(QString::fromUtf8(child.readAllStandardError()))));
        ++kills;

        // Complete log lines only; a line cut by the kill is dropped so the next child starts on a fresh line.
        QFile logFile(logPath);
        QVERIFY(logFile.open(QIODevice::ReadWrite));
        QVERIFY(logFile.seek(logOffset));
        const QByteArray fresh = logFile.readAll();
        // With no newline, lastIndexOf gives −1 and complete is 0. Cutting the file back to the
        // last newline drops a line the kill cut off.
        const qsizetype complete = fresh.lastIndexOf('\n') + 1;
        logOffset += complete;
        QVERIFY(logFile.resize(logOffset));
        logFile.close();
        // B: begun; D: finished; N: given up with nothing written; R: the start-up's bookings are all logged.
        std::optional<QStringList> begun;
        bool bookingsLogged = false;
        for (const QByteArray& raw : fresh.left(complete).split('\n')) {
            if (raw.isEmpty())
                continue;
            QStringList words = QString::fromUtf8(raw).split(u' ');
            const QString mark = words.takeFirst();
            if (mark == QLatin1String("B")) {
                begun = words;
            } else if (mark == QLatin1String("N")) {
                ++refused;
                begun.reset();
            } else if (mark == QLatin1String("R")) {
                bookingsLogged = true;
            } else {
                // Every other line is a D line; its words must fit the model, or the log itself is
                // wrong.
                QVERIFY2(apply(model, words), raw.constData());
                ++opsFinished;
                ++finishedByKind[words.value(0)];
                begun.reset();
            }
        }

        DbReader db(dbDir + QStringLiteral("/slantvis.db"));
        QCOMPARE(db.integrity(), QStringLiteral("ok"));
        const State stored = db.state();
        // Without an R line, the start-up may have stored bookings it never logged, so they are
        // looked for in the database.
        if (!bookingsLogged) {
            unloggedBookings += takeUnloggedBookings(model, stored);
        }
        // A state that differs from the model is allowed only when the begun operation was stored
        // whole. A partial or missing one fails, naming all three states.
        if (!(stored == model.state)) {
            QVERIFY2(begun, qPrintable(QStringLiteral("kill %1: stored %2, expected %3")
                                           .arg(kills)
                                           .arg(describe(stored), describe(model.state))));
            const std::optional<QStringList> finished = completedForm(model, stored, db.accountNames(), *begun);
            Model withIt = model;
            QVERIFY2(finished && apply(withIt, *finished) && stored == withIt.state,
                     qPrintable(
                         QStringLiteral("kill %1: operation '%2' stored in part: %3, expected %4 or %5")
                             .arg(kills)
                             .arg(begun->join(u' '), describe(stored), describe(model.state), describe(withIt.state))));
            // The model takes on the in-flight operation, so the next child's log continues from
            // what is really stored.
            model = withIt;
            ++inFlightStored;
        }
        // The money identity must hold after every kill: stored balances equal the opening total
        // plus income minus expenses.
        qint64 balances = 0;
        qint64 income = 0;
        qint64 expense = 0;
        for (const auto& [key, balance] : stored.balances)
            balances += balance;
        for (const auto& [id, row] : stored.income)
            income += row.units;
        for (const auto& [id, row] : stored.expense)
            expense += row.units;
        QCOMPARE(balances, model.openingTotal + income - expense);
    }

    QStringList kinds;
    for (const auto& [kind, count] : finishedByKind)
        kinds << QStringLiteral("%1 %2").arg(kind).arg(count);
    // Prints the base seed and the counts, so a run can be judged and repeated.
    qInfo("crash safety (seed %u): %d kills survived, %lld operations checked (%s), %d more stored while in flight, "
          "%d bookings of killed start-ups found whole, %d transfers refused, %lld ms",
          baseSeed, kills, opsFinished, qPrintable(kinds.join(u", ")), inFlightStored, unloggedBookings, refused,
          elapsed.elapsed());
    QVERIFY(kills >= kMinimumKills);
    QVERIFY2(opsFinished >= kMinimumKills, "the children finished too few operations to mean anything");
}

int main(int argc, char** argv) {
    // In child mode the test harness is skipped, and runChild's return value becomes the exit code
    // the parent reads.
    if (argc == 5 && qstrcmp(argv[1], kChildFlag) == 0) {
        QApplication app(argc, argv);
        return runChild(QString::fromLocal8Bit(argv[2]), static_cast<quint32>(QByteArray(argv[3]).toUInt()),
                        QString::fromLocal8Bit(argv[4]));
    }
    QApplication app(argc, argv);
    // The DPI is fixed to 96 in the test run.
    app.setAttribute(Qt::AA_Use96Dpi, true);
    CrashSafetyTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_crashsafety.moc"
