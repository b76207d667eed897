#include "ledger/Undo.h"

#include "ledger/Session.h"
#include "store/RowHistory.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <optional>

namespace ledger {

namespace {

// The log's own writes are the program's bookkeeping: the tables are told so, and do not take them for writes
// of another program.
void runNoted(store::Database& db, store::Statement& statement) {
    const std::int64_t before = db.totalChanges();
    statement.step();
    db.noteTableWrite(before);
}

using RowChange = store::rowhistory::RowImage;

// The time a change was made, to the second, as ISO text (yyyy-MM-ddTHH:mm:ss); written on every change, so
// without the general date formatting.
QString isoSeconds(const QDateTime& at) {
    const QDate day = at.date();
    const QTime time = at.time();
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%04d-%02d-%02dT%02d:%02d:%02d", day.year(), day.month(), day.day(),
                  time.hour(), time.minute(), time.second());
    return QString::fromLatin1(text.data());
}

// What the log holds: counted once (which walks every page of the log), then followed through this connection's
// own writes to it until another connection commits or a transaction is rolled back.
store::rowhistory::Recorder::Log& loggedState(store::Database& db) {
    std::optional<store::rowhistory::Recorder::Log>& known = db.recorder().logged;
    store::KeptStatement version(db, QStringLiteral("PRAGMA data_version"));
    version->step();
    const qint64 now = version->intValue(0);
    if (!known || known->dataVersion != now) {
        store::KeptStatement count(db, QStringLiteral("SELECT COUNT(*) FROM UndoLog"));
        count->step();
        known = store::rowhistory::Recorder::Log{now, count->intValue(0), std::nullopt};
    }
    return *known;
}

// The oldest change taken back: the changes taken back are always the newest ones, so it is the one after the
// newest change not taken back. Both are found from the newest end, past the changes taken back only.
std::optional<qint64> oldestUndone(store::Database& db) {
    store::KeptStatement query(db,
                               QStringLiteral("SELECT Id FROM UndoLog WHERE Id > IFNULL((SELECT Id FROM UndoLog "
                                              "WHERE Undone = 0 ORDER BY Id DESC LIMIT 1), 0) ORDER BY Id LIMIT 1"));
    if (!query->step())
        return std::nullopt;
    return query->intValue(0);
}

// Whether rows of the entry and recurring tables refer to the account or category stored in `table` at `key`.
bool isUsed(store::Database& db, const QString& table, qint64 key) {
    QString value;
    QString sql;
    if (table == QLatin1String("Konto2")) {
        value = QString::number(key);
        sql = QStringLiteral("SELECT EXISTS (SELECT 1 FROM Inkomst WHERE InKonto = ?1) OR EXISTS (SELECT 1 FROM "
                             "Utgift WHERE UtKonto = ?1) OR EXISTS (SELECT 1 FROM Period WHERE PeriodKonto = ?1)");
    } else if (table == QLatin1String("Kontoplan")) {
        store::KeptStatement number(db, QStringLiteral("SELECT KPnummer FROM Kontoplan WHERE rowid = ?1"));
        number->bindInt(1, key);
        if (!number->step())
            return false;
        value = number->textValue(0);
        sql = QStringLiteral("SELECT EXISTS (SELECT 1 FROM Inkomst WHERE InTyp = ?1) OR EXISTS (SELECT 1 FROM Utgift "
                             "WHERE UtPKonto = ?1) OR EXISTS (SELECT 1 FROM Period WHERE PeriodKP = ?1)");
    } else {
        return false;
    }
    store::KeptStatement used(db, sql);
    used->bindText(1, value);
    return used->step() && used->intValue(0) != 0;
}

enum class Direction { Back, Again };

// Takes back (or makes again) the change at the end of its side of the log.
Result<QString> replay(Session& session, Direction direction) {
    store::Database& db = session.database;
    const bool back = direction == Direction::Back;
    store::Transaction transaction(db);
    const auto refuse = [&transaction](Refusal why) {
        transaction.commit(); // nothing was written
        return Result<QString>::refused(why);
    };
    qint64 change = 0;
    QString description;
    std::optional<std::vector<RowChange>> packed;
    {
        std::optional<qint64> next;
        if (back) {
            store::KeptStatement newest(
                db, QStringLiteral("SELECT Id FROM UndoLog WHERE Undone = 0 ORDER BY Id DESC LIMIT 1"));
            if (newest->step())
                next = newest->intValue(0);
        } else {
            next = oldestUndone(db);
        }
        if (!next)
            return refuse(back ? Refusal::NothingToUndo : Refusal::NothingToRedo);
        change = *next;
        store::KeptStatement logged(db, QStringLiteral("SELECT Description, Rows FROM UndoLog WHERE Id = ?1"));
        logged->bindInt(1, change);
        logged->step();
        description = logged->textValue(0);
        packed = store::rowhistory::unpackImages(logged->blobValue(1));
    }
    // A log entry that does not read back was written by something else than this program.
    if (!packed)
        return refuse(Refusal::ChangedElsewhere);
    std::vector<RowChange> rows = std::move(*packed);
    if (back)
        std::reverse(rows.begin(), rows.end());
    // Every row must be as the change left it (or found it, to make it again), step by step, before any is
    // written: a row written twice by the change is met twice.
    std::map<std::pair<QString, qint64>, QByteArray> state;
    std::map<std::pair<QString, qint64>, bool> existed; // before any of the writes
    for (const RowChange& row : rows) {
        const auto at = std::pair{row.table, row.key};
        if (!state.contains(at)) {
            state[at] = store::rowhistory::imageOf(db, row.table, row.key);
            existed[at] = !state[at].isEmpty();
        }
        if (state[at] != (back ? row.after : row.before))
            return refuse(Refusal::ChangedElsewhere);
        const QByteArray& target = back ? row.before : row.after;
        if (back && target.isEmpty() && !state[at].isEmpty() && isUsed(db, row.table, row.key))
            return refuse(Refusal::StillUsed);
        state[at] = target;
    }
    // The tables written follow the keys put in and taken out, when they matched the database before.
    struct Written {
        store::Table* table;
        bool followed;
    };
    std::vector<Written> written;
    for (store::Table* table : {&session.konto, &session.inkomst, &session.utgift, &session.kontoplan, &session.period})
        if (std::any_of(rows.begin(), rows.end(), [table](const RowChange& row) { return row.table == table->name(); }))
            written.push_back({table, table->followsStoredRows()});
    for (const RowChange& row : rows)
        store::rowhistory::restore(db, row.table, row.key, back ? row.before : row.after);
    if (db.recorder().logged)
        db.recorder().logged->newestNoneUndone.reset();
    {
        store::KeptStatement mark(db, QStringLiteral("UPDATE UndoLog SET Undone = ?1 WHERE Id = ?2"));
        mark->bindInt(1, back ? 1 : 0);
        mark->bindInt(2, change);
        runNoted(db, *mark);
    }
    transaction.commit();
    // The rows were written around the tables: those written follow the keys (below), and the views that show them
    // are told what changed.
    Changes changed;
    for (const RowChange& row : rows) {
        if (row.table == QLatin1String("Konto2")) // an account made or removed, or else its balance moved
            changed |= row.before.isEmpty() || row.after.isEmpty() ? Change::Accounts : Change::Balances;
        else if (row.table == QLatin1String("Inkomst") || row.table == QLatin1String("Utgift") ||
                 row.table == QLatin1String("ImportedText")) // the bank texts shown with the entries
            changed |= Change::Entries;
        else if (row.table == QLatin1String("Period"))
            changed |= Change::Recurring;
        else if (row.table == QLatin1String("Kontoplan"))
            changed |= row.before.isEmpty() || row.after.isEmpty() ? Change::Chart : Change::Budget;
        else
            changed |= kEverything;
    }
    for (const Written& table : written) {
        std::vector<std::int64_t> added;
        std::vector<std::int64_t> removed;
        for (const auto& [at, was] : existed) {
            if (at.first != table.table->name())
                continue;
            const bool is = !state[at].isEmpty();
            if (is && !was)
                added.push_back(at.second);
            else if (was && !is)
                removed.push_back(at.second);
        }
        table.table->followWrites(table.followed, added, removed);
    }
    session.announce(changed);
    return {Refusal::None, description};
}

} // namespace

const QStringList& recordedTables() {
    static const QStringList tables{QStringLiteral("Konto2"), QStringLiteral("Inkomst"),
                                    QStringLiteral("Utgift"), QStringLiteral("Kontoplan"),
                                    QStringLiteral("Period"), QStringLiteral("ImportedText")};
    return tables;
}

UndoRecording::UndoRecording(Session& session, const QString& description)
    : m_session(session), m_description(description) {
    store::Database& db = session.database;
    store::rowhistory::Recorder::Log& log = loggedState(db); // known before the log is written
    // Numbered after every change the log holds, the redo side included: a number is never given twice.
    if (log.newestNoneUndone) {
        m_id = *log.newestNoneUndone + 1;
    } else {
        {
            store::KeptStatement last(db, QStringLiteral("SELECT IFNULL(MAX(Id), 0) FROM UndoLog"));
            last->step();
            m_id = last->intValue(0) + 1;
        }
        if (const std::optional<qint64> undone = oldestUndone(db)) {
            store::KeptStatement drop(db, QStringLiteral("DELETE FROM UndoLog WHERE Id >= ?1 AND Undone = 1"));
            drop->bindInt(1, *undone);
            const qint64 before = db.totalChanges();
            runNoted(db, *drop);
            log.count -= db.totalChanges() - before;
        }
    }
    db.recorder().rows.clear(); // nothing is left of a recording that was rolled back
    db.setRecording(true);
}

UndoRecording::~UndoRecording() {
    m_session.database.setRecording(false);
}

void UndoRecording::finish() {
    store::Database& db = m_session.database;
    db.setRecording(false);
    store::rowhistory::Recorder::Log& log = loggedState(db);
    {
        store::KeptStatement add(
            db, QStringLiteral("INSERT INTO UndoLog (Id, Description, MadeAt, Rows) VALUES (?1, ?2, ?3, ?4)"));
        add->bindInt(1, m_id);
        add->bindText(2, m_description);
        add->bindText(3, isoSeconds(m_session.now()));
        add->bindBlob(4, store::rowhistory::takeRecorded(db));
        runNoted(db, *add);
    }
    log.newestNoneUndone = m_id;
    std::int64_t& count = log.count;
    ++count;
    if (count <= kKeptChanges)
        return;
    // The changes beyond the kept ones are found from the oldest end.
    store::KeptStatement drop(db, QStringLiteral("DELETE FROM UndoLog WHERE Id <= (SELECT Id FROM UndoLog ORDER BY Id "
                                                 "LIMIT 1 OFFSET ?1)"));
    drop->bindInt(1, count - kKeptChanges - 1);
    const qint64 before = db.totalChanges();
    runNoted(db, *drop);
    count -= db.totalChanges() - before;
}

void UndoRecording::recordAppends(const QStringList& tables, const std::function<void()>& appends) {
    store::Database& db = m_session.database;
    std::vector<qint64> last;
    for (const QString& table : tables) {
        store::Statement highest(db, QStringLiteral("SELECT IFNULL(MAX(rowid), 0) FROM \"%1\"").arg(table));
        highest.step();
        last.push_back(highest.intValue(0));
    }
    struct Resume {
        store::Database& db;
        ~Resume() { db.setRecording(true); }
    };
    {
        const Resume resume{db};
        db.setRecording(false);
        appends();
    }
    for (qsizetype i = 0; i < tables.size(); ++i)
        store::rowhistory::recordInserted(db, tables[i], last[static_cast<size_t>(i)]);
}

std::vector<LoggedChange> loggedChanges(Session& session) {
    std::vector<LoggedChange> changes;
    store::KeptStatement query(session.database,
                               QStringLiteral("SELECT Id, Description, MadeAt, Undone FROM UndoLog ORDER BY Id DESC"));
    while (query->step())
        changes.push_back({query->intValue(0), query->textValue(1),
                           QDateTime::fromString(query->textValue(2), Qt::ISODate), query->intValue(3) != 0});
    return changes;
}

QStringList undoLogDisagreements(Session& session) {
    store::Database& db = session.database;
    // Per row: the image the log says it has now.
    std::map<std::pair<QString, qint64>, QByteArray> expected;
    std::map<std::pair<QString, qint64>, bool> fromRedoSide;
    QStringList disagreements;
    store::Statement changes(db, QStringLiteral("SELECT Id, Undone, Rows FROM UndoLog ORDER BY Id"));
    while (changes.step()) {
        const std::optional<std::vector<RowChange>> rows = store::rowhistory::unpackImages(changes.blobValue(2));
        if (!rows) {
            disagreements << QStringLiteral("ändring %1").arg(changes.intValue(0));
            continue;
        }
        const bool undone = changes.intValue(1) != 0;
        for (const RowChange& row : *rows) {
            const auto at = std::pair{row.table, row.key};
            if (undone) {
                // Taken back: the row is as the first of these changes found it.
                if (!fromRedoSide[at]) {
                    expected[at] = row.before;
                    fromRedoSide[at] = true;
                }
            } else {
                expected[at] = row.after;
            }
        }
    }
    for (const auto& [at, image] : expected) {
        if (store::rowhistory::imageOf(db, at.first, at.second) != image)
            disagreements << QStringLiteral("%1 rad %2").arg(at.first).arg(at.second);
    }
    return disagreements;
}

Result<QString> undo(Session& session) {
    return replay(session, Direction::Back);
}

Result<QString> redo(Session& session) {
    return replay(session, Direction::Again);
}

} // namespace ledger
