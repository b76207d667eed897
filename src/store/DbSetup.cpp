/*
 * Creates a new database directory and its SQLite file from the scripts in a data directory.
 * makeDatabase refuses a path that already exists, creates the directory and an owner-only
 * database file, then switches the file to WAL. It runs schema.sql, and for the full setup
 * kontoplan.sql, inside one transaction and closes the connection. The full setup then copies
 * data.ini next to the database. Every failure throws Error with a Swedish message naming the path
 * or script.
 */
#include "store/DbSetup.h"

#include "store/Database.h"
#include "store/Error.h"
#include "store/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>
#include <unistd.h>

namespace store {

namespace {

QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Filen %1 kan inte läsas.").arg(path));
    return file.readAll();
}

void runScript(sqlite3* db, const QByteArray& sql, const QString& source) {
    char* message = nullptr;
    // sqlite3_exec runs each statement of the script in turn and stops at the first error. SQLite
    // allocates the message, so it is freed before throwing.
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        const QString reason = QString::fromUtf8(message ? message : "okänt fel");
        sqlite3_free(message);
        throw Error(QStringLiteral("%1: %2").arg(source, reason));
    }
}

void makeDatabase(const QString& directory, const QString& dataDirectory, bool withChart) {
    // Any existing path is refused, even an empty directory, so nothing already there is touched.
    if (QFileInfo::exists(directory))
        throw Error(QStringLiteral("%1 finns redan och lämnas orörd.").arg(directory));
    if (!QDir().mkpath(directory))
        throw Error(QStringLiteral("Katalogen %1 kan inte skapas.").arg(directory));
    tightenMode(directory, 0700, true);
    const QString path = QDir(directory).filePath(Database::fileName());
    // Created owner-only before SQLite opens it, so its -wal and -shm get the same mode.
    const int created = createOwnerOnly(path);
    if (created < 0)
        throw Error(QStringLiteral("Databasen %1 kan inte skapas.").arg(path));
    ::close(created);
    sqlite3* db = nullptr;
    // No SQLITE_OPEN_CREATE, so only the file made just above is opened. SQLite may return a
    // handle even when the open fails, so it is closed either way.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        throw Error(QStringLiteral("Databasen %1 kan inte skapas.").arg(path));
    }
    try {
        // The journal mode is set before BEGIN, because SQLite cannot switch to WAL inside a
        // transaction. The BEGIN makes the schema and the chart of accounts land together or not
        // at all.
        runScript(db, "PRAGMA journal_mode=WAL; BEGIN;", path);
        runScript(db, readFile(QDir(dataDirectory).filePath(QStringLiteral("schema.sql"))),
                  QStringLiteral("schema.sql"));
        if (withChart)
            runScript(db, readFile(QDir(dataDirectory).filePath(QStringLiteral("kontoplan.sql"))),
                      QStringLiteral("kontoplan.sql"));
        runScript(db, "COMMIT;", path);
    } catch (...) {
        // Closing the connection without COMMIT discards everything the scripts wrote.
        sqlite3_close(db);
        throw;
    }
    sqlite3_close(db);
    // data.ini is copied only after the database is committed and closed.
    if (withChart) {
        const QString ini = QDir(directory).filePath(QStringLiteral("data.ini"));
        if (!replaceFileContents(ini, readFile(QDir(dataDirectory).filePath(QStringLiteral("data.ini")))))
            throw Error(QStringLiteral("data.ini kan inte kopieras till %1.").arg(directory));
    }
}

} // namespace

void createDatabaseDirectory(const QString& directory, const QString& dataDirectory) {
    makeDatabase(directory, dataDirectory, true);
}

void createEmptyDatabase(const QString& directory, const QString& dataDirectory) {
    makeDatabase(directory, dataDirectory, false);
}

} // namespace store
