/*
 * Wraps one SQLite connection to the program's database file, opened only after refusing wrong
 * file kinds, empty or damaged files and newer schema versions. Database owns the handle and a
 * cache of kept statements; Statement prepares SQL against it and turns failed steps into
 * store::Error with Swedish text from swedishReason. Transactions nest by a depth counter: only
 * the outermost level reaches SQLite, an inner rollback dooms the whole transaction, and attached
 * Tables hear of each outermost begin and rollback. close shuts those tables and the kept
 * statements before the connection.
 */
#include "store/Database.h"

#include "store/Amount.h"
#include "store/Files.h"
#include "store/RowHistory.h"
#include "store/Schema.h"
#include "store/Table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <optional>
#include <sqlite3.h>
#include <tuple>

namespace store {

namespace {

// round_half_even(units, divisor): integer division rounded half to even, for sums of whole-unit reads in SQL.
void roundHalfEvenFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    // A NULL first argument, as SUM gives over no rows, yields 0 rather than NULL; so does a call
    // with the wrong argument count.
    if (argc != 2 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_int64(context, 0);
        return;
    }
    const sqlite3_int64 divisor = sqlite3_value_int64(argv[1]);
    if (divisor <= 0) {
        sqlite3_result_error(context, "round_half_even: divisor must be positive", -1);
        return;
    }
    // For example round_half_even(25000, 10000) gives 2 and round_half_even(35000, 10000) gives 4.
    sqlite3_result_int64(context, divideHalfEven(sqlite3_value_int64(argv[0]), divisor));
}

// What an SQLite result code means to the user, or nothing when its own text has to do. A failed read or write
// says why when the system told SQLite (`systemError`, an errno).
QString swedishReason(int code, int systemError) {
    // The low byte is the primary code, so an extended code such as SQLITE_IOERR_WRITE is matched
    // as SQLITE_IOERR.
    const int primary = code & 0xFF;
    // The errno is consulted first so a read or write failure caused by a full or read-only disk
    // says so rather than giving the generic text below.
    if (primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN || primary == SQLITE_FULL) {
        if (systemError == ENOSPC || systemError == EDQUOT)
            return QStringLiteral("disken är full");
        if (systemError == EROFS)
            return QStringLiteral("disken är skrivskyddad");
    }
    switch (primary) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return QStringLiteral("databasfilen är skadad");
    case SQLITE_READONLY:
        return QStringLiteral("databasen är skrivskyddad");
    case SQLITE_FULL:
        return QStringLiteral("disken är full");
    case SQLITE_IOERR:
        return QStringLiteral("filen kunde inte läsas eller skrivas");
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
        return QStringLiteral("filen kan inte öppnas");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("databasen används av ett annat program");
    // Empty tells callers to fall back on SQLite's own message.
    default:
        return {};
    }
}

int systemErrorOf(sqlite3* db) {
    return db ? sqlite3_system_errno(db) : 0;
}

// "Databasfel: <reason>." for the common failures, "Databasfel: <SQLite's own words>" for the rest.
QString databaseError(int code, const char* message, int systemError) {
    const QString reason = swedishReason(code, systemError);
    return reason.isEmpty() ? QStringLiteral("Databasfel: %1").arg(QString::fromUtf8(message ? message : "okänt fel"))
                            : QStringLiteral("Databasfel: %1.").arg(reason);
}

} // namespace

// The same choice as databaseError without the "Databasfel:" prefix, for callers such as the
// backup code that build their own sentence around it.
QString failureReason(int code, const char* ownWords, int systemError) {
    const QString reason = swedishReason(code, systemError);
    return reason.isEmpty() ? QString::fromUtf8(ownWords ? ownWords : "okänt fel") : reason;
}

namespace {

// "ok", or what is wrong: a file that is not a database, is cut short or has damaged pages. Only reads.
QString quickCheck(sqlite3* db, const char* pragma, int* code, int* systemError) {
    *systemError = 0;
    // On return *code is SQLITE_OK when the first row is "ok" or there is no row, SQLITE_CORRUPT
    // for any other first row, and otherwise the prepare or step failure; *systemError holds the
    // connection's errno either way.
    sqlite3_stmt* stmt = nullptr;
    *code = sqlite3_prepare_v2(db, pragma, -1, &stmt, nullptr);
    QString result;
    if (*code == SQLITE_OK) {
        *code = sqlite3_step(stmt);
        if (*code == SQLITE_ROW) {
            result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
            *code = result == QLatin1String("ok") ? SQLITE_OK : SQLITE_CORRUPT;
        } else if (*code == SQLITE_DONE) {
            *code = SQLITE_OK;
            result = QStringLiteral("ok");
        }
    }
    // A failed prepare or step gives no row text, so SQLite's message is returned; the open loop
    // matches that text against "no such table".
    if (result.isEmpty())
        result = QString::fromUtf8(sqlite3_errmsg(db));
    *systemError = systemErrorOf(db);
    sqlite3_finalize(stmt);
    return result;
}

} // namespace

Database::Database() = default;

Database::~Database() {
    close();
}

void Database::open(const QString& directory, Check check) {
    // Any earlier connection is closed first, so calling open again switches files.
    close();
    const QFileInfo dirInfo(directory);
    if (!dirInfo.exists() || !dirInfo.isDir())
        throw Error(QStringLiteral("Databaskatalogen %1 finns inte.").arg(QDir::toNativeSeparators(directory)));
    const QString path = QDir(directory).filePath(fileName());
    const QString shownPath = QDir::toNativeSeparators(path);
    // The database and the files SQLite keeps beside it are regular files found at their own names: SQLite would
    // follow a link and put its journal beside the link's target, or read and write a device.
    const FileKind kind = fileKindOf(path);
    if (kind == FileKind::Missing)
        throw Error(QStringLiteral("Databasfilen %1 saknas.").arg(shownPath));
    if (kind != FileKind::Regular)
        throw Error(notRegularMessage(QStringLiteral("Databasfilen"), path, kind));
    // -wal and -shm exist in WAL mode and -journal in rollback mode; each may be absent, but none
    // may be a link, folder or device.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const QString beside = path + QLatin1String(suffix);
        const FileKind besideKind = fileKindOf(beside);
        if (besideKind != FileKind::Missing && besideKind != FileKind::Regular)
            throw Error(notRegularMessage(QStringLiteral("Filen"), beside, besideKind));
    }
    const QString restore = QStringLiteral("Återställ den senaste säkerhetskopian från %1 om det finns någon.")
                                .arg(QDir::toNativeSeparators(QDir(directory).filePath(QStringLiteral("Backup"))));
    // SQLite would take an empty file for a new database and write one into it.
    if (QFileInfo(path).size() == 0)
        throw Error(QStringLiteral("Databasfilen %1 är tom. %2").arg(shownPath, restore));
    // Owner-only, whatever an earlier copy or umask left; SQLite gives its -wal and -shm the database's mode.
    tightenMode(directory, 0700, true);
    for (const char* suffix : {"", "-wal", "-shm"})
        tightenMode(path + QLatin1String(suffix), 0600);

    sqlite3* db = nullptr;
    const int rc =
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString reason = databaseError(rc, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc), systemErrorOf(db));
        sqlite3_close(db);
        throw Error(QStringLiteral("Databasfilen %1 kan inte öppnas. %2").arg(shownPath, reason));
    }
    m_db = db;
    m_directory = directory;
    // Extended codes keep the primary code in the low byte, which swedishReason masks out.
    sqlite3_extended_result_codes(m_db, 1);
    // Waits up to 5000 ms for another connection's lock before a statement reports SQLITE_BUSY.
    sqlite3_busy_timeout(m_db, 5000);
    // Everything up to the mode settings only reads, so a refused file is left exactly as it was.
    if (sqlite3_db_readonly(m_db, "main") == 1) {
        // SQLite opens a file it may not write read-only even when asked for read-write; m_db is
        // set back to null before the throw.
        close();
        throw Error(
            QStringLiteral("Databasfilen %1 är skrivskyddad. Slantvis måste kunna skriva i den.").arg(shownPath));
    }
    int code = SQLITE_OK;
    int systemError = 0;
    QString found;
    // Check::Whole reads every page up to the first problem; the other mode reads only the schema
    // and the tables Konto2, Kontoplan and Period.
    if (check == Check::Whole) {
        found = quickCheck(m_db, "PRAGMA quick_check(1)", &code, &systemError);
    } else {
        // The schema first: a table that is not there is the caller's to report, not damage.
        for (const char* pragma : {"PRAGMA quick_check(sqlite_schema)", "PRAGMA quick_check(Konto2)",
                                   "PRAGMA quick_check(Kontoplan)", "PRAGMA quick_check(Period)"}) {
            // A "no such table" failure is passed over by resetting code; any other failure breaks
            // out with code still set. A loop that runs to its end leaves code SQLITE_OK.
            found = quickCheck(m_db, pragma, &code, &systemError);
            if (code != SQLITE_OK && !found.startsWith(QLatin1String("no such table")))
                break;
            code = SQLITE_OK;
        }
    }
    if (code != SQLITE_OK) {
        close();
        // Corruption and not-a-database point the user at restoring a copy; other failures get
        // their own text.
        const int primary = code & 0xFF;
        if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB)
            throw Error(QStringLiteral("Databasfilen %1 är skadad och kan inte användas. %2").arg(shownPath, restore));
        // Reading a database in WAL mode needs room for its -wal and -shm files beside it.
        if (swedishReason(code, systemError) == QStringLiteral("disken är full"))
            throw Error(QStringLiteral("Databasfilen %1 kan inte användas: disken är full. Frigör utrymme på disken "
                                       "och starta Slantvis igen.")
                            .arg(shownPath));
        // The text quickCheck returned stands as the message for codes swedishReason has no reason
        // for.
        throw Error(QStringLiteral("Databasfilen %1 kan inte läsas. %2")
                        .arg(shownPath, databaseError(code, found.toUtf8().constData(), systemError)));
    }
    // A file a newer program has added to cannot be known to be kept right: it is left as it is.
    int version = 0;
    {
        sqlite3_stmt* stmt = nullptr;
        // A version that cannot be read is taken as 0.
        if (sqlite3_prepare_v2(m_db, "PRAGMA user_version", -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
            version = sqlite3_column_int(stmt, 0);
        sqlite3_finalize(stmt);
    }
    if (version > kSchemaVersion) {
        close();
        throw Error(QStringLiteral("Databasfilen %1 kommer från en nyare version av Slantvis (filversion %2, den här "
                                   "versionen känner till %3). Den lämnas orörd; använd den nyare versionen av "
                                   "programmet.")
                        .arg(shownPath)
                        .arg(version)
                        .arg(kSchemaVersion));
    }
    try {
        // These run only on a file that passed every check: WAL writes -wal and -shm beside it,
        // FULL syncs at each commit, and foreign keys are not enforced on this connection.
        exec("PRAGMA journal_mode=WAL");
        exec("PRAGMA synchronous=FULL");
        exec("PRAGMA foreign_keys=OFF");
        // Registered per connection and declared deterministic, so SQLite may treat equal
        // arguments as giving equal results.
        sqlite3_create_function(m_db, "round_half_even", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                roundHalfEvenFunction, nullptr, nullptr);
        // The recorder is cleared before its address goes to the row-history functions; as a
        // member it lives as long as the Database holding the connection.
        m_recorder = {};
        rowhistory::registerFunctions(m_db, &m_recorder);
    } catch (const Error& e) {
        // Any failure here closes the connection, so a half-set-up Database is never left open.
        close();
        throw Error(QStringLiteral("Databasfilen %1 kan inte användas. %2").arg(shownPath, e.message()));
    }
}

void Database::close() {
    // The tables hold prepared statements, which would keep the file open after the connection is closed.
    for (Table* table : std::vector<Table*>(m_tables))
        table->close();
    // The kept statements are finalized by dropping them before the connection closes.
    m_kept.clear();
    m_counted.clear();
    if (m_db) {
        // sqlite3_close_v2 does not fail on statements still unfinalized elsewhere; it defers the
        // real close until they go.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    // Depth and the failed flag are reset, so a closed or reopened Database starts outside any
    // transaction.
    m_depth = 0;
    m_failed = false;
}

// Always throws: the Swedish reason for the connection's last extended error, or SQLite's message
// when there is none.
void Database::fail(const QString& what) const {
    if (!m_db)
        throw Error(QStringLiteral("%1: databasen är inte öppen").arg(what));
    const QString reason = swedishReason(sqlite3_extended_errcode(m_db), systemErrorOf(m_db));
    throw Error(reason.isEmpty() ? QStringLiteral("%1: %2").arg(what, QString::fromUtf8(sqlite3_errmsg(m_db)))
                                 : QStringLiteral("%1: %2.").arg(what, reason));
}

void Database::exec(const char* sql) {
    if (!m_db)
        fail(QStringLiteral("Databasfel"));
    char* message = nullptr;
    // sqlite3_exec runs each statement in sql in turn and stops at the first failure; its message
    // is freed after the error text is built.
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        const QString text = databaseError(rc, message, systemErrorOf(m_db));
        sqlite3_free(message);
        throw Error(text);
    }
}

bool Database::tableExists(const QString& name) {
    // sqlite_master is the older name of sqlite_schema; both read the same table.
    Statement query(*this, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name=?"));
    query.bindText(1, name);
    return query.step();
}

std::int64_t Database::lastInsertRowId() const {
    return sqlite3_last_insert_rowid(m_db);
}

std::int64_t Database::changesBesideTables() const {
    // Changes since the connection opened that did not come through noteTableWrite: 50 in all with
    // 42 recorded gives 8.
    return sqlite3_total_changes64(m_db) - m_tableWrites;
}

std::int64_t Database::totalChanges() const {
    return m_db ? sqlite3_total_changes64(m_db) : 0;
}

// Counts only the rows of the most recent INSERT, UPDATE or DELETE.
std::int64_t Database::lastChanges() const {
    return m_db ? sqlite3_changes64(m_db) : 0;
}

void Database::noteTableWrite(std::int64_t totalBefore) {
    // The caller reads totalChanges() before its write and passes it in: 40 before and 43 after
    // adds 3 to m_tableWrites.
    m_tableWrites += totalChanges() - totalBefore;
}

void Database::keepRowCounts(const QStringList& tables) {
    // Double quotes inside a name are doubled so any table name can serve as an identifier.
    const auto quote = [](QString name) {
        return QLatin1Char('"') + name.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
    };
    const auto hasTrigger = [this](const QString& name) {
        Statement query(*this, QStringLiteral("SELECT 1 FROM sqlite_schema WHERE type = 'trigger' AND name = ?1"));
        query.bindText(1, name);
        return query.step();
    };
    QStringList missing;
    // A table counts as set up only if both bookkeeping tables, both its triggers and its
    // RowCounts row exist; any piece missing and it is set up again from scratch.
    const bool haveTables = tableExists(QStringLiteral("RowCounts")) && tableExists(QStringLiteral("MissingKeys"));
    for (const QString& table : tables) {
        bool counted =
            haveTables && hasTrigger(table + QStringLiteral("Added")) && hasTrigger(table + QStringLiteral("Removed"));
        if (counted) {
            Statement row(*this, QStringLiteral("SELECT 1 FROM RowCounts WHERE TableName = ?1"));
            row.bindText(1, table);
            counted = row.step();
        }
        if (!counted)
            missing << table;
    }
    if (!missing.isEmpty()) {
        // The setup of every missing table runs in one transaction, so a failure leaves none of it
        // half-made.
        Transaction transaction(*this);
        exec("CREATE TABLE IF NOT EXISTS RowCounts (TableName TEXT PRIMARY KEY, Rows INTEGER NOT NULL)");
        exec("CREATE TABLE IF NOT EXISTS MissingKeys (TableName TEXT NOT NULL, FromKey INTEGER NOT NULL, "
             "ToKey INTEGER NOT NULL)");
        exec("CREATE INDEX IF NOT EXISTS MissingKeysByTable ON MissingKeys (TableName, FromKey)");
        for (const QString& table : missing) {
            // The name becomes a string literal with single quotes doubled, for the trigger bodies
            // built below.
            const QString literal =
                QStringLiteral("'%1'").arg(QString(table).replace(QLatin1Char('\''), QLatin1String("''")));
            const QString added =
                QStringLiteral("UPDATE RowCounts SET Rows = Rows + 1 WHERE TableName = %1;").arg(literal);
            // A delete lowers the count and records the deleted rowid as a range of one key.
            const QString removed =
                QStringLiteral("UPDATE RowCounts SET Rows = Rows - 1 WHERE TableName = %1; "
                               "INSERT INTO MissingKeys (TableName, FromKey, ToKey) VALUES (%1, OLD.rowid, OLD.rowid);")
                    .arg(literal);
            for (const auto& [suffix, when, body] :
                 {std::tuple{QStringLiteral("Added"), QStringLiteral("INSERT"), added},
                  std::tuple{QStringLiteral("Removed"), QStringLiteral("DELETE"), removed}}) {
                // An existing trigger of that name is dropped first, so its body is replaced by
                // the current one.
                Statement(*this, QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(quote(table + suffix))).step();
                Statement(*this, QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON %3 BEGIN %4 END")
                                     .arg(quote(table + suffix), when, quote(table), body))
                    .step();
            }
            // The starting count is taken after the triggers exist, within the same transaction.
            Statement count(
                *this, QStringLiteral(
                           "INSERT OR REPLACE INTO RowCounts (TableName, Rows) VALUES (?1, (SELECT COUNT(*) FROM %1))")
                           .arg(quote(table)));
            count.bindText(1, table);
            count.step();
            // The gaps between the keys as they are now, found once; from here on the trigger records each delete.
            Statement forget(*this, QStringLiteral("DELETE FROM MissingKeys WHERE TableName = ?1"));
            forget.bindText(1, table);
            forget.step();
            Statement keys(*this, QStringLiteral("SELECT rowid FROM %1 ORDER BY rowid").arg(quote(table)));
            Statement gap(*this,
                          QStringLiteral("INSERT INTO MissingKeys (TableName, FromKey, ToKey) VALUES (?1, ?2, ?3)"));
            std::optional<std::int64_t> previous;
            // Only gaps between present keys are recorded: rowids 1, 2, 5, 9 give the ranges 3–4
            // and 6–8; keys below the first rowid or above the last are not recorded.
            while (keys.step()) {
                const std::int64_t key = keys.intValue(0);
                if (previous && key > *previous + 1) {
                    gap.bindText(1, table);
                    gap.bindInt(2, *previous + 1);
                    gap.bindInt(3, key - 1);
                    gap.step();
                    // Resetting lets the one prepared insert be reused for the next gap.
                    gap.reset();
                }
                previous = key;
            }
        }
        transaction.commit();
    }
    // The list is remembered even when nothing needed setting up.
    m_counted = tables;
}

Statement& Database::kept(const QString& sql) {
    // operator[] makes an empty slot on first use, so each SQL text is prepared once and reused
    // until close clears the cache.
    std::unique_ptr<Statement>& slot = m_kept[sql];
    if (!slot)
        slot = std::make_unique<Statement>(*this, sql);
    // Each fetch resets the statement and clears its bindings, so a caller still holding an
    // earlier reference to the same text sees it reset.
    slot->reset();
    return *slot;
}

void Database::begin(bool deferred) {
    if (m_depth == 0) {
        // A rollback that failed itself (the disk failing again) left its transaction open: ended first.
        if (m_db && !sqlite3_get_autocommit(m_db))
            exec("ROLLBACK");
        // BEGIN IMMEDIATE takes the write lock at once, so a busy database fails here rather than
        // at the first write; a deferred BEGIN takes locks only when first needed.
        KeptStatement(*this, deferred ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"))->step();
        m_failed = false;
        for (Table* table : m_tables)
            table->transactionBegins();
    }
    // Inner begins only count depth and issue no SQL.
    ++m_depth;
}

void Database::commit() {
    if (m_depth <= 0)
        throw Error(QStringLiteral("Databasfel: ingen transaktion är öppen."));
    // An inner commit only lowers the depth; the work stays uncommitted until the outermost
    // commit.
    if (m_depth > 1) {
        --m_depth;
        return;
    }
    // An inner rollback marked the transaction failed, so the outermost commit rolls everything
    // back and throws instead.
    if (m_failed) {
        rollback();
        throw Error(QStringLiteral("Databasfel: transaktionen avbröts."));
    }
    try {
        KeptStatement(*this, QStringLiteral("COMMIT"))->step();
    } catch (...) {
        // A failed COMMIT is rolled back so depth and tables are reset before the error goes on.
        rollback();
        throw;
    }
    m_depth = 0;
}

void Database::rollback() {
    // With no transaction open this does nothing, so rolling back twice is harmless.
    if (m_depth <= 0)
        return;
    if (m_depth > 1) {
        // An inner level cannot undo only its own part, so it marks the whole transaction failed
        // and leaves the ROLLBACK to the outermost level.
        --m_depth;
        m_failed = true;
        return;
    }
    m_depth = 0;
    m_failed = false;
    // Runs in the destructor of a Transaction while a failure unwinds: nothing here may throw.
    if (m_db && !sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    // After the ROLLBACK the recorder's logged value is reset and every attached table is told.
    m_recorder.logged.reset();
    for (Table* table : m_tables)
        table->rolledBack();
}

void Database::attach(Table* table) {
    // Attached tables are closed by close and told of each outermost begin and rollback; detach
    // removes every entry for a table.
    m_tables.push_back(table);
}

void Database::detach(Table* table) {
    std::erase(m_tables, table);
}

Statement::Statement(Database& db, const QString& sql) : m_db(db) {
    if (!db.handle())
        db.fail(QStringLiteral("Databasfel"));
    const QByteArray utf8 = sql.toUtf8();
    // SQLITE_PREPARE_PERSISTENT tells SQLite the statement will be kept and reused; a failed
    // prepare throws with the connection's error.
    if (sqlite3_prepare_v3(db.handle(), utf8.constData(), static_cast<int>(utf8.size()), SQLITE_PREPARE_PERSISTENT,
                           &m_stmt, nullptr) != SQLITE_OK)
        db.fail(QStringLiteral("Databasfel"));
}

Statement::~Statement() {
    sqlite3_finalize(m_stmt);
}

void Statement::bind(int index, const QVariant& value) {
    // An invalid or null QVariant binds SQL NULL.
    if (!value.isValid() || value.isNull()) {
        bindNull(index);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    // Bool binds as 0 or 1; UInt fits in 64 bits unchanged.
    case QMetaType::Bool:
        bindInt(index, value.toLongLong());
        break;
    case QMetaType::Double:
        sqlite3_bind_double(m_stmt, index, value.toDouble());
        break;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        sqlite3_bind_blob(m_stmt, index, bytes.constData(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
        break;
    }
    default:
        // Every other type binds as its QVariant::toString text.
        bindText(index, value.toString());
    }
}

void Statement::bindText(int index, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, needed because utf8 is destroyed when this
    // method returns.
    sqlite3_bind_text(m_stmt, index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

void Statement::bindInt(int index, std::int64_t value) {
    sqlite3_bind_int64(m_stmt, index, value);
}

void Statement::bindNull(int index) {
    sqlite3_bind_null(m_stmt, index);
}

void Statement::bindDouble(int index, double value) {
    sqlite3_bind_double(m_stmt, index, value);
}

void Statement::bindUtf8(int index, const QByteArray& utf8) {
    // Takes text already in UTF-8, skipping the conversion bindText does.
    sqlite3_bind_text(m_stmt, index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

void Statement::bindBlob(int index, const QByteArray& bytes) {
    sqlite3_bind_blob(m_stmt, index, bytes.constData(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
}

bool Statement::step() {
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The error text is taken before sqlite3_reset, which can replace the connection's message;
    // the reset leaves the statement ready to run again.
    const QString text = databaseError(rc, sqlite3_errmsg(m_db.handle()), systemErrorOf(m_db.handle()));
    sqlite3_reset(m_stmt);
    throw Error(text);
}

void Statement::reset() {
    sqlite3_reset(m_stmt);
    // Clearing bindings turns every parameter back to NULL, so a value bound for one use cannot
    // carry into the next.
    sqlite3_clear_bindings(m_stmt);
}

int Statement::columnCount() const {
    return sqlite3_column_count(m_stmt);
}

QVariant Statement::value(int column) const {
    // Text is the default branch, so SQLITE_TEXT lands there.
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant::fromValue<qlonglong>(sqlite3_column_int64(m_stmt, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(m_stmt, column);
    case SQLITE_NULL:
        return {};
    case SQLITE_BLOB:
        return blobValue(column);
    default:
        return textValue(column);
    }
}

std::int64_t Statement::intValue(int column) const {
    return sqlite3_column_int64(m_stmt, column);
}

QString Statement::textValue(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    // sqlite3_column_text is called before sqlite3_column_bytes so the byte count is that of the
    // UTF-8 text; passing the length keeps embedded NUL characters.
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, column)) : QString();
}

QByteArrayView Statement::utf8View(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    // The view points into SQLite's memory and stays valid only until the statement is stepped,
    // reset or finalized.
    return text ? QByteArrayView(text, sqlite3_column_bytes(m_stmt, column)) : QByteArrayView();
}

int Statement::columnType(int column) const {
    return sqlite3_column_type(m_stmt, column);
}

QByteArray Statement::blobValue(int column) const {
    const void* bytes = sqlite3_column_blob(m_stmt, column);
    // A zero-length blob gives a null pointer, returned as an empty array.
    return bytes ? QByteArray(static_cast<const char*>(bytes), sqlite3_column_bytes(m_stmt, column)) : QByteArray();
}

bool Statement::isNull(int column) const {
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

QString Statement::columnName(int column) const {
    return QString::fromUtf8(sqlite3_column_name(m_stmt, column));
}

} // namespace store
