#include "ledger/Undo.h"

#include "ledger/Session.h"
#include "store/RowHistory.h"

#include <map>

namespace ledger {

namespace {

// The log's own writes are the program's bookkeeping: the tables are told so, and do not take them for writes
// of another program.
void runNoted(store::Database& db, store::Statement& statement) {
    const std::int64_t before = db.totalChanges();
    statement.step();
    db.noteTableWrite(before);
}

struct RowChange {
    QString table;
    qint64 key = 0;
    QByteArray before;
    QByteArray after;
};

std::vector<RowChange> rowsOf(store::Database& db, qint64 change) {
    std::vector<RowChange> rows;
    store::KeptStatement query(
        db, QStringLiteral("SELECT TableName, RowKey, Before, After FROM UndoRow WHERE Change = ?1 ORDER BY Id"));
    query->bindInt(1, change);
    while (query->step())
        rows.push_back({query->textValue(0), query->intValue(1), query->blobValue(2), query->blobValue(3)});
    return rows;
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
    {
        store::KeptStatement next(db, back ? QStringLiteral("SELECT Id, Description FROM UndoLog WHERE Undone = 0 "
                                                            "ORDER BY Id DESC LIMIT 1")
                                           : QStringLiteral("SELECT Id, Description FROM UndoLog WHERE Undone = 1 "
                                                            "ORDER BY Id LIMIT 1"));
        if (!next->step())
            return refuse(back ? Refusal::NothingToUndo : Refusal::NothingToRedo);
        change = next->intValue(0);
        description = next->textValue(1);
    }
    std::vector<RowChange> rows = rowsOf(db, change);
    if (back)
        std::reverse(rows.begin(), rows.end());
    // Every row must be as the change left it (or found it, to make it again), step by step, before any is
    // written: a row written twice by the change is met twice.
    std::map<std::pair<QString, qint64>, QByteArray> state;
    for (const RowChange& row : rows) {
        const auto at = std::pair{row.table, row.key};
        if (!state.contains(at))
            state[at] = store::rowhistory::imageOf(db, row.table, row.key);
        if (state[at] != (back ? row.after : row.before))
            return refuse(Refusal::ChangedElsewhere);
        const QByteArray& target = back ? row.before : row.after;
        if (back && target.isEmpty() && !state[at].isEmpty() && isUsed(db, row.table, row.key))
            return refuse(Refusal::StillUsed);
        state[at] = target;
    }
    for (const RowChange& row : rows)
        store::rowhistory::restore(db, row.table, row.key, back ? row.before : row.after);
    {
        store::KeptStatement mark(db, QStringLiteral("UPDATE UndoLog SET Undone = ?1 WHERE Id = ?2"));
        mark->bindInt(1, back ? 1 : 0);
        mark->bindInt(2, change);
        runNoted(db, *mark);
    }
    transaction.commit();
    // The rows were written around the tables: those written read them again, and the views that show them follow.
    Changes changed;
    for (const RowChange& row : rows) {
        if (row.table == QLatin1String("Konto2"))
            changed |= Change::Accounts;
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
    const std::pair<Change, store::Table*> tables[] = {
        {Change::Accounts, &session.konto},   {Change::Entries, &session.inkomst},
        {Change::Entries, &session.utgift},   {Change::Chart, &session.kontoplan},
        {Change::Budget, &session.kontoplan}, {Change::Recurring, &session.period}};
    for (const auto& [kind, table] : tables)
        if (changed.testFlag(kind))
            table->refresh();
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

UndoRecording::UndoRecording(Session& session, const QString& description) : m_session(session) {
    store::Database& db = session.database;
    {
        store::KeptStatement rows(
            db, QStringLiteral("DELETE FROM UndoRow WHERE Change IN (SELECT Id FROM UndoLog WHERE Undone = 1)"));
        runNoted(db, *rows);
    }
    {
        store::KeptStatement changes(db, QStringLiteral("DELETE FROM UndoLog WHERE Undone = 1"));
        runNoted(db, *changes);
    }
    {
        store::KeptStatement add(db, QStringLiteral("INSERT INTO UndoLog (Description, MadeAt) VALUES (?1, ?2)"));
        add->bindText(1, description);
        add->bindText(2, session.now().toString(Qt::ISODate));
        runNoted(db, *add);
    }
    m_change = db.lastInsertRowId();
    db.setRecordingChange(m_change);
}

UndoRecording::~UndoRecording() {
    m_session.database.setRecordingChange(0);
}

void UndoRecording::finish() {
    store::Database& db = m_session.database;
    db.setRecordingChange(0);
    qint64 oldest = 0;
    {
        store::KeptStatement beyond(
            db, QStringLiteral("SELECT Id FROM UndoLog ORDER BY Id DESC LIMIT 1 OFFSET %1").arg(kKeptChanges));
        if (!beyond->step())
            return;
        oldest = beyond->intValue(0);
    }
    for (const char* sql : {"DELETE FROM UndoRow WHERE Change <= ?1", "DELETE FROM UndoLog WHERE Id <= ?1"}) {
        store::KeptStatement drop(db, QString::fromLatin1(sql));
        drop->bindInt(1, oldest);
        runNoted(db, *drop);
    }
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
        qint64 change;
        ~Resume() { db.setRecordingChange(change); }
    };
    {
        const Resume resume{db, m_change};
        db.setRecordingChange(0);
        appends();
    }
    for (qsizetype i = 0; i < tables.size(); ++i)
        store::rowhistory::recordInserted(db, tables[i], m_change, last[static_cast<size_t>(i)]);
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
    store::Statement rows(db, QStringLiteral("SELECT r.TableName, r.RowKey, r.Before, r.After, l.Undone FROM UndoRow r "
                                             "JOIN UndoLog l ON l.Id = r.Change ORDER BY r.Id"));
    while (rows.step()) {
        const auto at = std::pair{rows.textValue(0), rows.intValue(1)};
        if (rows.intValue(4) != 0) {
            // Taken back: the row is as the first of these changes found it.
            if (!fromRedoSide[at]) {
                expected[at] = rows.blobValue(2);
                fromRedoSide[at] = true;
            }
        } else {
            expected[at] = rows.blobValue(3);
        }
    }
    QStringList disagreements;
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
