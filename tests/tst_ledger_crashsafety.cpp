// Killing the program at random moments loses nothing it reported as saved and never breaks the database.
//
// The test runs this executable again as a child (`--crash-child <dbdir> <seed> <logfile>`) that starts the
// program on a shared Db/ and performs random operations through the program's ledger operations. Before each
// operation the child logs a "B" line (what it is about to do), after the commit returned a "D" line (what is
// now stored), each written with fsync. The parent kills the child with SIGKILL at random moments and after each
// kill compares the database with a model built from the finished operations; the one operation in flight may
// be stored completely or not at all, never in part. Recurring expenses are booked by the start-up itself: the
// child logs what its start-up booked once the start-up returned; a start-up killed before that may have stored
// each booking (row, balance and next date) whole or not at all.
#include "LedgerFixture.h"
#include "ledger/Accounts.h"
#include "ledger/Chart.h"
#include "ledger/Entries.h"
#include "ledger/Recurring.h"
#include "ledger/Undo.h"
#include "ledger/import/Import.h"
#include "store/DateText.h"
#include "store/DbSetup.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <QtTest>
#include <csignal>
#include <fcntl.h>
#include <map>
#include <set>
#include <sqlite3.h>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

const char* const kChildFlag = "--crash-child";

// ---------------------------------------------------------------------------------------------------------------
// What must be stored, as both sides read it from the database.

template <typename RowFn> void eachRow(sqlite3* db, const char* sql, RowFn&& fn) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        qFatal("bad sql %s: %s", sql, sqlite3_errmsg(db));
    while (sqlite3_step(stmt) == SQLITE_ROW)
        fn(stmt);
    sqlite3_finalize(stmt);
}

QString textColumn(sqlite3_stmt* s, int column) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, column)));
}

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

struct State {
    std::map<qint64, qint64> balances; // Konto -> Ksumma
    std::map<qint64, Entry> income;    // Id -> row
    std::map<qint64, Entry> expense;
    std::map<qint64, Recurring> period;
    bool operator==(const State&) const = default;
};

struct Model {
    State state;
    std::map<qint64, QString> accountNames;
    qint64 openingTotal = 0;
};

class DbReader {
public:
    explicit DbReader(const QString& path) {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            qFatal("cannot open %s", qPrintable(path));
    }
    ~DbReader() { sqlite3_close(m_db); }
    DbReader(const DbReader&) = delete;
    DbReader& operator=(const DbReader&) = delete;

    template <typename RowFn> void each(const char* sql, RowFn&& fn) { eachRow(m_db, sql, std::forward<RowFn>(fn)); }

    QString integrity() {
        QStringList lines;
        each("PRAGMA integrity_check", [&](sqlite3_stmt* s) { lines << textColumn(s, 0); });
        return lines.join(u'\n');
    }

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

    // The newest change of the undo log, 0 before there is one (or a log).
    qint64 lastChange() {
        qint64 last = 0;
        bool logged = false;
        each("SELECT 1 FROM sqlite_schema WHERE name = 'UndoLog'", [&](sqlite3_stmt*) { logged = true; });
        if (logged)
            each("SELECT MAX(Id) FROM UndoLog", [&](sqlite3_stmt* s) { last = sqlite3_column_int64(s, 0); });
        return last;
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
// The child: random operations through the ledger.

class OperationLog {
public:
    explicit OperationLog(const QString& path) {
        m_fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT, 0600);
        if (m_fd < 0)
            qFatal("cannot open log %s", qPrintable(path));
    }
    ~OperationLog() { ::close(m_fd); }
    OperationLog(const OperationLog&) = delete;
    OperationLog& operator=(const OperationLog&) = delete;

    void write(const QString& line) {
        const QByteArray bytes = line.toUtf8() + '\n';
        if (::write(m_fd, bytes.constData(), static_cast<size_t>(bytes.size())) != bytes.size() || ::fsync(m_fd) != 0)
            qFatal("cannot write log");
    }

private:
    int m_fd = -1;
};

qint64 queryInt(ledger::Session& s, const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(s.database.handle(), sql, -1, &stmt, nullptr) != SQLITE_OK)
        qFatal("bad sql %s", sql);
    const qint64 value = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : 0;
    sqlite3_finalize(stmt);
    return value;
}

store::ParsedAmount typed(qint64 units) {
    return {store::ParseStatus::Ok, units};
}

class Child {
public:
    Child(ledger::Session& session, OperationLog& log, quint32 seed)
        : s(session), m_log(log), m_random(seed), m_seed(seed) {}

    void runOne() {
        const int roll = static_cast<int>(m_random.bounded(100));
        if (roll < 24)
            add(false);
        else if (roll < 49)
            add(true);
        else if (roll < 57)
            remove(false);
        else if (roll < 65)
            remove(true);
        else if (roll < 70)
            createAccount();
        else if (roll < 82)
            transfer();
        else if (roll < 86)
            saveRecurring();
        else if (roll < 90)
            importRows();
        else if (roll < 97)
            replay(true);
        else
            replay(false);
    }

    // Logs the bookings the start-up just made, given the Period next dates and the last Utgift key from before
    // it. Each booking writes one Utgift row (no recurring expense here is on 9900), in Period order.
    void logBookings(const std::map<qint64, QString>& nextBefore, qint64 lastExpenseBefore, qint64 lastChangeBefore) {
        std::vector<std::pair<qint64, QString>> moved;
        eachRow(s.database.handle(), "SELECT Id, PeriodNext FROM Period ORDER BY Id", [&](sqlite3_stmt* row) {
            const auto before = nextBefore.find(sqlite3_column_int64(row, 0));
            if (before != nextBefore.end() && before->second != textColumn(row, 1))
                moved.emplace_back(before->first, textColumn(row, 1));
        });
        std::vector<qint64> rows;
        eachRow(s.database.handle(), "SELECT Id FROM Utgift ORDER BY Id", [&](sqlite3_stmt* row) {
            if (sqlite3_column_int64(row, 0) > lastExpenseBefore)
                rows.push_back(sqlite3_column_int64(row, 0));
        });
        std::vector<qint64> changes;
        eachRow(s.database.handle(), "SELECT Id FROM UndoLog ORDER BY Id", [&](sqlite3_stmt* row) {
            if (sqlite3_column_int64(row, 0) > lastChangeBefore)
                changes.push_back(sqlite3_column_int64(row, 0));
        });
        if (rows.size() != moved.size() || changes.size() != moved.size())
            fail(QStringLiteral("%1 recurring expenses moved on but %2 rows booked in %3 changes")
                     .arg(moved.size())
                     .arg(rows.size())
                     .arg(changes.size()));
        for (size_t i = 0; i < rows.size(); ++i)
            m_log.write(QStringLiteral("D book %1 %2 %3 c%4")
                            .arg(moved[i].first)
                            .arg(rows[i])
                            .arg(moved[i].second)
                            .arg(changes[i]));
        m_log.write(QStringLiteral("R"));
    }

private:
    // A random amount of 0,01 .. 9 999,99 in units.
    qint64 randomAmount() { return (1 + static_cast<qint64>(m_random.bounded(999999))) * 100; }

    QString randomAccount() {
        const ledger::AccountList list = ledger::accountList(s);
        return list.accounts[m_random.bounded(static_cast<quint32>(list.accounts.size()))].key;
    }

    // A category of the kind's list other than 9900.
    QString randomCategory(bool expense) {
        const ledger::CategoryLists lists = ledger::categoryLists(s);
        const std::vector<ledger::CategoryItem>& items = expense ? lists.expense : lists.income;
        QString number;
        do
            number = items[m_random.bounded(static_cast<quint32>(items.size()))].number;
        while (number == ledger::kNoExpenseRowCategory);
        return number;
    }

    void add(bool expense) {
        const QString account = randomAccount();
        const QString category = randomCategory(expense);
        const qint64 units = randomAmount();
        const char* op = expense ? "ut" : "in";
        m_log.write(QStringLiteral("B %1 %2 %3").arg(QLatin1String(op), account).arg(units));
        const auto kind = expense ? ledger::EntryKind::Expense : ledger::EntryKind::Income;
        const QDate today = s.now().date();
        s.setBudgetMonthOf(today);
        require(ledger::addEntry(s, {kind, account, category, typed(units), store::dateText(today), s.budgetMonth()})
                    .refusal);
        const qint64 id = queryInt(s, expense ? "SELECT MAX(Id) FROM Utgift" : "SELECT MAX(Id) FROM Inkomst");
        m_log.write(
            QStringLiteral("D %1 %2 %3 %4 %5").arg(QLatin1String(op)).arg(id).arg(account).arg(units).arg(change()));
    }

    void remove(bool expense) {
        store::Table& table = expense ? s.utgift : s.inkomst;
        const qint64 rows = table.recordCount();
        if (rows == 0)
            return;
        if (!table.moveToRow(static_cast<qint64>(m_random.bounded(static_cast<quint64>(rows)))))
            fail(QStringLiteral("cannot move to a row"));
        const QString op = expense ? QStringLiteral("dut") : QStringLiteral("din");
        const QString line = QStringLiteral("%1 %2 %3 %4")
                                 .arg(op, table.asText(u"Id"), table.asText(expense ? u"UtKonto" : u"InKonto"))
                                 .arg(table.asAmount(expense ? u"UtSumma" : u"InSumma"));
        m_log.write(QStringLiteral("B ") + line);
        require(ledger::deleteEntry(s, expense ? ledger::EntryKind::Expense : ledger::EntryKind::Income,
                                    table.currentRowId())
                    .refusal);
        m_log.write(QStringLiteral("D %1 %2").arg(line, change()));
    }

    void createAccount() {
        const QString name = QStringLiteral("K%1-%2").arg(m_seed).arg(++m_accountsMade);
        const qint64 opening = randomAmount();
        const QString number = m_random.bounded(2) ? QString::number(m_random.bounded(100000)) : QString();
        const auto side = m_random.bounded(2) ? ledger::Side::Asset : ledger::Side::Liability;
        m_log.write(QStringLiteral("B acc %1 %2").arg(name).arg(opening));
        const auto created =
            ledger::createAccount(s, {name, number, QStringLiteral("Sparkonto"), typed(opening), side});
        require(created.refusal);
        m_log.write(QStringLiteral("D acc %1 %2 %3 %4").arg(created.value).arg(name).arg(opening).arg(change()));
    }

    // An import of one to four incomes and expenses, each with a bank text not used before, as one change. Logged
    // as "imp <account> <signed amounts>" and then with the rows written, "i:<id>:<units>" and "u:<id>:<units>".
    void importRows() {
        const QString account = randomAccount();
        const int count = 1 + static_cast<int>(m_random.bounded(4));
        const QDate today = s.now().date();
        std::vector<ledger::import::PlannedRow> rows;
        QStringList amounts;
        for (int i = 0; i < count; ++i) {
            const bool income = m_random.bounded(2) == 0;
            const qint64 units = income ? randomAmount() : -randomAmount();
            const QString text = QStringLiteral("BANK %1 %2 %3")
                                     .arg(m_seed)
                                     .arg(++m_rowsImported)
                                     .arg(QDateTime::currentMSecsSinceEpoch());
            rows.push_back({{0, today, text, units},
                            income ? ledger::EntryKind::Income : ledger::EntryKind::Expense,
                            randomCategory(!income),
                            false});
            amounts << QString::number(units);
        }
        const qint64 lastIncome = queryInt(s, "SELECT IFNULL(MAX(Id), 0) FROM Inkomst");
        const qint64 lastExpense = queryInt(s, "SELECT IFNULL(MAX(Id), 0) FROM Utgift");
        m_log.write(QStringLiteral("B imp %1 %2").arg(account, amounts.join(u' ')));
        const auto imported = ledger::import::importRows(s, account, QStringLiteral("utdrag.csv"), rows);
        require(imported.refusal);
        if (imported.value.booked != count)
            fail(QStringLiteral("import booked %1 of %2 rows").arg(imported.value.booked).arg(count));
        QStringList written;
        for (const auto& [letter, sql, last] :
             {std::tuple{'i', "SELECT Id, InSumma FROM Inkomst WHERE Id > ?1 ORDER BY Id", lastIncome},
              std::tuple{'u', "SELECT Id, UtSumma FROM Utgift WHERE Id > ?1 ORDER BY Id", lastExpense}}) {
            store::Statement query(s.database, QString::fromLatin1(sql));
            query.bindInt(1, last);
            while (query.step())
                written << QStringLiteral("%1:%2:%3")
                               .arg(QLatin1Char(letter))
                               .arg(query.intValue(0))
                               .arg(query.intValue(1));
        }
        m_log.write(QStringLiteral("D imp %1 %2 %3").arg(account, written.join(u' '), change()));
    }

    // A refused transfer (no cover) is logged as not done.
    void transfer() {
        const ledger::AccountList list = ledger::accountList(s);
        const auto accounts = static_cast<quint32>(list.accounts.size());
        if (accounts < 2)
            return;
        const quint32 from = m_random.bounded(accounts);
        const quint32 to = (from + 1 + m_random.bounded(accounts - 1)) % accounts;
        const qint64 units = randomAmount();
        const QString line =
            QStringLiteral("tr %1 %2 %3").arg(list.accounts[from].key, list.accounts[to].key).arg(units);
        m_log.write(QStringLiteral("B ") + line);
        const auto moved = ledger::transfer(s, {list.accounts[from].key, list.accounts[to].key, typed(units)});
        if (moved.ok())
            m_log.write(QStringLiteral("D %1 %2").arg(line, change()));
        else if (moved.refusal == ledger::Refusal::NotCovered)
            m_log.write(QStringLiteral("N"));
        else
            fail(QStringLiteral("transfer refused: %1").arg(static_cast<int>(moved.refusal)));
    }

    // A recurring expense whose first date is up to two months back, so the next start-ups book it. The number
    // of them is capped to keep start-up short.
    void saveRecurring() {
        if (queryInt(s, "SELECT COUNT(*) FROM Period") >= 20)
            return;
        const QString name = QStringLiteral("R%1-%2").arg(m_seed).arg(++m_recurringMade);
        const QString account = randomAccount();
        const QString category = randomCategory(true);
        const qint64 units = randomAmount();
        const QDate first = s.now().date().addDays(-static_cast<int>(m_random.bounded(60)));
        const int interval = 1 + static_cast<int>(m_random.bounded(3));
        const QString fields =
            QStringLiteral("%1 %2 %3 %4").arg(account).arg(units).arg(interval).arg(first.toString(Qt::ISODate));
        m_log.write(QStringLiteral("B per ") + fields);
        const auto saved = ledger::saveRecurring(s, {typed(units), name, category, account, interval, first});
        require(saved.refusal);
        m_log.write(QStringLiteral("D per %1 %2 %3").arg(saved.value).arg(fields, change()));
    }

    // Takes back the newest change (or makes the one taken back last again), when there is one.
    void replay(bool back) {
        const qint64 id = queryInt(s, back ? "SELECT Id FROM UndoLog WHERE Undone = 0 ORDER BY Id DESC LIMIT 1"
                                           : "SELECT Id FROM UndoLog WHERE Undone = 1 ORDER BY Id LIMIT 1");
        if (id == 0)
            return;
        const QString line =
            QStringLiteral("%1 %2").arg(back ? QStringLiteral("undo") : QStringLiteral("redo")).arg(id);
        m_log.write(QStringLiteral("B ") + line);
        require((back ? ledger::undo(s) : ledger::redo(s)).refusal);
        m_log.write(QStringLiteral("D ") + line);
    }

    // The change the last operation made, as its log line ends.
    QString change() { return QStringLiteral("c%1").arg(queryInt(s, "SELECT MAX(Id) FROM UndoLog")); }

    static void require(ledger::Refusal refusal) {
        if (refusal != ledger::Refusal::None)
            fail(QStringLiteral("refused: %1").arg(static_cast<int>(refusal)));
    }

    [[noreturn]] static void fail(const QString& why) {
        std::fprintf(stderr, "crash child: %s\n", qPrintable(why));
        std::fflush(stderr);
        ::_exit(3);
    }

    ledger::Session& s;
    OperationLog& m_log;
    QRandomGenerator m_random;
    quint32 m_seed;
    int m_accountsMade = 0;
    int m_recurringMade = 0;
    int m_rowsImported = 0;
};

// The start-up as the program runs it, without windows: the database opened, the day's copy, the booking.
int runChild(const QString& dbDir, quint32 seed, const QString& logPath) {
    useTestLocale();
    FakeClock clock;
    // A new day every few runs, so that some kills land in the daily backup and recurring expenses fall due.
    clock.current = clock.current.addDays(seed % 8000 / 8);
    // What the start-up's bookings will be told apart by.
    std::map<qint64, QString> nextBefore;
    qint64 lastExpenseBefore = 0;
    qint64 lastChangeBefore = 0;
    {
        DbReader db(dbDir + QStringLiteral("/slantvis.db"));
        lastChangeBefore = db.lastChange();
        db.each("SELECT Id, PeriodNext FROM Period",
                [&](sqlite3_stmt* s) { nextBefore[sqlite3_column_int64(s, 0)] = textColumn(s, 1); });
        db.each("SELECT MAX(Id) FROM Utgift", [&](sqlite3_stmt* s) { lastExpenseBefore = sqlite3_column_int64(s, 0); });
    }
    ledger::Session session(clock);
    try {
        session.open(dbDir);
        session.backUpToday();
        const ledger::BookingReport booked = ledger::bookDueRecurring(session, clock.now());
        if (!booked.skipped.empty())
            throw store::Error(QStringLiteral("%1 recurring expenses skipped").arg(booked.skipped.size()));
    } catch (const store::Error& e) {
        std::fprintf(stderr, "crash child: start-up failed: %s\n", qPrintable(e.message()));
        return 2;
    }
    OperationLog log(logPath);
    Child child(session, log, seed);
    child.logBookings(nextBefore, lastExpenseBefore, lastChangeBefore);
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    QElapsedTimer alive;
    alive.start();
    while (alive.elapsed() < 20000) // the parent kills long before; this only ends an orphan
        child.runOne();
    return 0;
}

// ---------------------------------------------------------------------------------------------------------------
// The parent: comparing the database with the model built from the log.

// Applies one logged operation ("in 7 1 5000", "acc 4 K3-1 120000", ...) to the model; false on a line that
// does not fit the model (a delete of a row the model does not hold).
bool apply(Model& model, const QStringList& op) {
    const auto n = [&](int i) { return op.value(i).toLongLong(); };
    State& s = model.state;
    const QString kind = op.value(0);
    if (kind == QLatin1String("in") || kind == QLatin1String("ut")) {
        auto& rows = kind == QLatin1String("in") ? s.income : s.expense;
        if (rows.count(n(1)))
            return false;
        rows[n(1)] = {n(2), n(3)};
        s.balances[n(2)] += kind == QLatin1String("in") ? n(3) : -n(3);
    } else if (kind == QLatin1String("din") || kind == QLatin1String("dut")) {
        auto& rows = kind == QLatin1String("din") ? s.income : s.expense;
        if (rows.erase(n(1)) != 1)
            return false;
        s.balances[n(2)] += kind == QLatin1String("din") ? -n(3) : n(3);
    } else if (kind == QLatin1String("imp")) {
        for (const QString& item : op.mid(2)) {
            const QStringList parts = item.split(u':');
            auto& rows = parts.value(0) == QLatin1String("i") ? s.income : s.expense;
            if (parts.size() != 3 || rows.count(parts[1].toLongLong()))
                return false;
            rows[parts[1].toLongLong()] = {n(1), parts[2].toLongLong()};
            s.balances[n(1)] += parts[0] == QLatin1String("i") ? parts[2].toLongLong() : -parts[2].toLongLong();
        }
    } else if (kind == QLatin1String("acc")) {
        if (s.balances.count(n(1)))
            return false;
        s.balances[n(1)] = n(3);
        model.accountNames[n(1)] = op.value(2);
        model.openingTotal += n(3);
    } else if (kind == QLatin1String("tr")) {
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

// A change of the undo log as the model knows it: the operation that made it, and for a booking the recurring
// expense's next date before it.
struct Logged {
    QStringList op;
    QString priorNext;
};
using History = std::map<qint64, Logged>;

// Takes back a logged operation in the model, exactly as the undo log takes it back in the database.
bool takeBack(Model& model, const Logged& logged) {
    const QStringList& op = logged.op;
    const auto n = [&](int i) { return op.value(i).toLongLong(); };
    State& s = model.state;
    const QString kind = op.value(0);
    if (kind == QLatin1String("in") || kind == QLatin1String("ut")) {
        auto& rows = kind == QLatin1String("in") ? s.income : s.expense;
        if (rows.erase(n(1)) != 1)
            return false;
        s.balances[n(2)] -= kind == QLatin1String("in") ? n(3) : -n(3);
    } else if (kind == QLatin1String("din") || kind == QLatin1String("dut")) {
        auto& rows = kind == QLatin1String("din") ? s.income : s.expense;
        if (rows.count(n(1)))
            return false;
        rows[n(1)] = {n(2), n(3)};
        s.balances[n(2)] += kind == QLatin1String("din") ? n(3) : -n(3);
    } else if (kind == QLatin1String("imp")) {
        for (const QString& item : op.mid(2)) {
            const QStringList parts = item.split(u':');
            auto& rows = parts.value(0) == QLatin1String("i") ? s.income : s.expense;
            if (parts.size() != 3 || rows.erase(parts[1].toLongLong()) != 1)
                return false;
            s.balances[n(1)] -= parts[0] == QLatin1String("i") ? parts[2].toLongLong() : -parts[2].toLongLong();
        }
    } else if (kind == QLatin1String("acc")) {
        if (s.balances.erase(n(1)) != 1)
            return false;
        model.accountNames.erase(n(1));
        model.openingTotal -= n(3);
    } else if (kind == QLatin1String("tr")) {
        s.balances[n(1)] += n(3);
        s.balances[n(2)] -= n(3);
    } else if (kind == QLatin1String("per")) {
        if (s.period.erase(n(1)) != 1)
            return false;
    } else if (kind == QLatin1String("book")) {
        const auto found = s.period.find(n(1));
        if (found == s.period.end() || s.expense.erase(n(2)) != 1)
            return false;
        s.balances[found->second.account] += found->second.units;
        found->second.next = logged.priorNext;
    } else {
        return false;
    }
    return true;
}

// Applies one logged operation, which ends with the change it made ("c12"), or takes back ("undo 12") or makes
// again ("redo 12") a change of the history.
bool applyLogged(Model& model, History& history, QStringList op) {
    const QString kind = op.value(0);
    if (kind == QLatin1String("undo") || kind == QLatin1String("redo")) {
        const auto found = history.find(op.value(1).toLongLong());
        if (found == history.end())
            return false;
        return kind == QLatin1String("undo") ? takeBack(model, found->second) : apply(model, found->second.op);
    }
    qint64 change = 0;
    if (!op.isEmpty() && op.last().startsWith(u'c'))
        change = op.takeLast().mid(1).toLongLong();
    Logged logged{op, {}};
    if (kind == QLatin1String("book")) {
        const auto found = model.state.period.find(op.value(1).toLongLong());
        if (found != model.state.period.end())
            logged.priorNext = found->second.next;
    }
    if (!apply(model, op))
        return false;
    if (change != 0)
        history[change] = std::move(logged);
    return true;
}

// The operation begun in `begin` (a "B" line without its "D") completed in `stored`: the finished form of it,
// or nothing when `stored` does not hold it completely.
// An operation that made a change ends with the newest change stored (`lastChange`), which is its own.
std::optional<QStringList> completedForm(const Model& model, const State& stored,
                                         const std::map<qint64, QString>& storedNames, const QStringList& begin,
                                         qint64 lastChange) {
    const QString kind = begin.value(0);
    const QString change = QStringLiteral("c%1").arg(lastChange);
    if (kind == QLatin1String("in") || kind == QLatin1String("ut")) {
        const auto& modelRows = kind == QLatin1String("in") ? model.state.income : model.state.expense;
        const auto& storedRows = kind == QLatin1String("in") ? stored.income : stored.expense;
        for (const auto& [id, row] : storedRows)
            if (!modelRows.count(id))
                return QStringList{kind, QString::number(id), begin.value(1), begin.value(2), change};
        return std::nullopt;
    }
    if (kind == QLatin1String("imp")) {
        // Every row of the file or none: the stored rows the model lacks must be exactly the file's.
        QStringList written;
        std::multiset<qint64> found;
        for (const auto& [letter, modelRows, storedRows] : {std::tuple{'i', &model.state.income, &stored.income},
                                                            std::tuple{'u', &model.state.expense, &stored.expense}})
            for (const auto& [id, row] : *storedRows)
                if (!modelRows->count(id)) {
                    written << QStringLiteral("%1:%2:%3").arg(QLatin1Char(letter)).arg(id).arg(row.units);
                    found.insert(letter == 'i' ? row.units : -row.units);
                }
        std::multiset<qint64> expected;
        for (const QString& amount : begin.mid(2))
            expected.insert(amount.toLongLong());
        if (found != expected)
            return std::nullopt;
        return QStringList{kind, begin.value(1)} + written + QStringList{change};
    }
    if (kind == QLatin1String("acc")) {
        for (const auto& [key, name] : storedNames)
            if (!model.state.balances.count(key) && name == begin.value(1))
                return QStringList{kind, QString::number(key), begin.value(1), begin.value(2), change};
        return std::nullopt;
    }
    if (kind == QLatin1String("per")) {
        for (const auto& [id, recurring] : stored.period)
            if (!model.state.period.count(id))
                return QStringList{kind, QString::number(id)} + begin.mid(1) + QStringList{change};
        return std::nullopt;
    }
    if (kind == QLatin1String("undo") || kind == QLatin1String("redo"))
        return begin;
    return begin + QStringList{change}; // deletes and transfers name everything they touch
}

// Takes into the model the bookings of a start-up that was killed before it logged them: a recurring expense
// whose stored next date moved is booked once with a stored expense row the model does not hold yet. A booking
// stored only in part stays out of the model, and the comparison after finds it. Returns the bookings taken.
int takeUnloggedBookings(Model& model, History& history, const State& stored, std::vector<qint64> changes) {
    int taken = 0;
    for (const auto& [id, recurring] : model.state.period) {
        const auto found = stored.period.find(id);
        if (found == stored.period.end() || found->second.next == recurring.next)
            continue;
        for (const auto& [rowId, row] : stored.expense) {
            if (model.state.expense.count(rowId) || !(row == Entry{recurring.account, recurring.units}))
                continue;
            if (changes.empty())
                return taken;
            const qint64 change = changes.front();
            changes.erase(changes.begin());
            taken += applyLogged(model, history,
                                 {QStringLiteral("book"), QString::number(id), QString::number(rowId),
                                  found->second.next, QStringLiteral("c%1").arg(change)});
            break;
        }
    }
    return taken;
}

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
    constexpr int kMinimumKills = 100;
    constexpr int kTargetKills = 150;
    constexpr qint64 kBudgetMs = 75000;
    const quint32 baseSeed = qEnvironmentVariableIsSet("SLANTVIS_CRASH_SEED")
                                 ? static_cast<quint32>(qEnvironmentVariableIntValue("SLANTVIS_CRASH_SEED"))
                                 : 20260310u;

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString dbDir = dir.path() + QStringLiteral("/Db");
    const QString logPath = dir.path() + QStringLiteral("/operations.log");
    store::createDatabaseDirectory(dbDir, QStringLiteral(SLANTVIS_DATA_DIR));
    Model model;
    History history;
    qint64 knownChange = 0; // the newest change the model holds
    FakeClock clock;
    {
        DbReader db(dbDir + QStringLiteral("/slantvis.db"));
        db.each("INSERT INTO Konto2 (Konto, Knamn, Ktyp, Ksumma, Kdebit) VALUES (1, 'Lönekonto', 'Lönekonto', "
                "150000000, 'D'), (2, 'Buffert', 'Sparkonto', 25000, 'D'), (3, 'Kassa', 'Kontant', 0, 'D')",
                [](sqlite3_stmt*) {});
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
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    while (kills < kTargetKills && (elapsed.elapsed() < kBudgetMs || kills < kMinimumKills)) {
        QVERIFY2(elapsed.elapsed() < 3 * kBudgetMs, "too slow to reach the kills needed");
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
        QVERIFY2(child.state() == QProcess::Running, qPrintable(QStringLiteral("child ended on its own: ") +
                                                                QString::fromUtf8(child.readAllStandardError())));
        ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished(10000));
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
                QVERIFY2(applyLogged(model, history, words), raw.constData());
                if (words.value(0) != QLatin1String("undo") && words.value(0) != QLatin1String("redo") &&
                    words.last().startsWith(u'c'))
                    knownChange = std::max(knownChange, words.last().mid(1).toLongLong());
                ++opsFinished;
                ++finishedByKind[words.value(0)];
                begun.reset();
            }
        }

        DbReader db(dbDir + QStringLiteral("/slantvis.db"));
        QCOMPARE(db.integrity(), QStringLiteral("ok"));
        const State stored = db.state();
        const qint64 lastChange = db.lastChange();
        if (!bookingsLogged) {
            std::vector<qint64> changes;
            db.each("SELECT name FROM sqlite_schema WHERE name = 'UndoLog'", [&](sqlite3_stmt*) {
                db.each("SELECT Id FROM UndoLog ORDER BY Id", [&](sqlite3_stmt* row) {
                    if (sqlite3_column_int64(row, 0) > knownChange)
                        changes.push_back(sqlite3_column_int64(row, 0));
                });
            });
            const int taken = takeUnloggedBookings(model, history, stored, changes);
            if (taken > 0)
                knownChange = changes[static_cast<size_t>(taken) - 1];
            unloggedBookings += taken;
        }
        if (!(stored == model.state)) {
            QVERIFY2(begun, qPrintable(QStringLiteral("kill %1: stored %2, expected %3")
                                           .arg(kills)
                                           .arg(describe(stored), describe(model.state))));
            const std::optional<QStringList> finished =
                completedForm(model, stored, db.accountNames(), *begun, lastChange);
            Model withIt = model;
            History withItLogged = history;
            QVERIFY2(finished && applyLogged(withIt, withItLogged, *finished) && stored == withIt.state,
                     qPrintable(
                         QStringLiteral("kill %1: operation '%2' stored in part: %3, expected %4 or %5")
                             .arg(kills)
                             .arg(begun->join(u' '), describe(stored), describe(model.state), describe(withIt.state))));
            model = withIt;
            history = std::move(withItLogged);
            knownChange = std::max(knownChange, lastChange);
            ++inFlightStored;
        }
        // The undo log agrees with the rows it wrote.
        {
            ledger::Session check(clock);
            check.open(dbDir);
            const QStringList disagreements = ledger::undoLogDisagreements(check);
            QVERIFY2(disagreements.isEmpty(), qPrintable(QStringLiteral("kill %1: undo log disagrees: %2")
                                                             .arg(kills)
                                                             .arg(disagreements.join(QLatin1String(", ")))));
        }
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

    // Every change the log kept can be taken back, newest first, back to the books before the oldest of them.
    int undone = 0;
    {
        ledger::Session check(clock);
        check.open(dbDir);
        std::vector<qint64> done; // newest first
        for (const ledger::LoggedChange& change : ledger::loggedChanges(check))
            if (!change.undone)
                done.push_back(change.id);
        for (;;) {
            const auto result = ledger::undo(check);
            if (result.refusal == ledger::Refusal::NothingToUndo)
                break;
            QVERIFY2(
                result.ok(),
                qPrintable(
                    QStringLiteral("undo refused after %1: %2").arg(undone).arg(static_cast<int>(result.refusal))));
            ++undone;
        }
        check.close();
        QCOMPARE(undone, static_cast<int>(done.size()));
        Model back = model;
        for (const qint64 id : done) {
            QVERIFY2(history.contains(id), qPrintable(QStringLiteral("change %1 not in the model").arg(id)));
            QVERIFY(takeBack(back, history[id]));
        }
        DbReader db(dbDir + QStringLiteral("/slantvis.db"));
        QCOMPARE(describe(db.state()), describe(back.state));
    }

    QStringList kinds;
    for (const auto& [kind, count] : finishedByKind)
        kinds << QStringLiteral("%1 %2").arg(kind).arg(count);
    qInfo(
        "crash safety (seed %u): %d kills survived, %lld operations checked (%s), %d more stored while in flight, "
        "%d bookings of killed start-ups found whole, %d transfers refused, %d changes taken back at the end, %lld ms",
        baseSeed, kills, opsFinished, qPrintable(kinds.join(u", ")), inFlightStored, unloggedBookings, refused, undone,
        elapsed.elapsed());
    QVERIFY(kills >= kMinimumKills);
    QVERIFY2(opsFinished >= kMinimumKills, "the children finished too few operations to mean anything");
}

int main(int argc, char** argv) {
    if (argc == 5 && qstrcmp(argv[1], kChildFlag) == 0) {
        QCoreApplication app(argc, argv);
        return runChild(QString::fromLocal8Bit(argv[2]), static_cast<quint32>(QByteArray(argv[3]).toUInt()),
                        QString::fromLocal8Bit(argv[4]));
    }
    QCoreApplication app(argc, argv);
    CrashSafetyTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ledger_crashsafety.moc"
