#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <vector>

namespace store {

class Database;

// Copies the open database into <db directory>/Backup/slantvis-<date>.db with SQLite's online backup, once per
// day, and keeps the newest `keep` of the program's own copies dated up to `today` (today's always). Only files
// named slantvis-YYYY-MM-DD.db exactly are ever deleted; copies dated after today are kept and not counted.
// Backup must be a real folder in the database directory: a link or a file there refuses the copy. Returns the
// path written, or an empty string when today's copy already exists. Throws store::Error when the copy fails or
// is refused (a half-written copy is removed).
QString backupOncePerDay(Database& db, const QDate& today, int keep = 10);

// Whether the copy of `day` is already in `dbDirectory`/Backup, as a regular file.
bool hasBackupOf(const QString& dbDirectory, const QDate& day);

// Copies the open database now into <db directory>/Backup/slantvis-<date>-<time><suffix>.db (a number added when
// that name is taken), a copy the daily clean-up never deletes. Returns its path; throws store::Error.
QString backupNow(Database& db, const QDateTime& now, const QString& suffix = {});

// A copy in Backup/ as read without changing it.
struct BackupCopy {
    QString path;
    QDateTime made; // from its name, else the file's time
    qint64 bytes = 0;
    qint64 entries = -1; // income and expense rows; -1 when the copy cannot be read
    QString problem;     // why it cannot be restored; empty when it can
};

// Every regular slantvis-*.db file in `dbDirectory`/Backup, newest first.
std::vector<BackupCopy> backupCopies(const QString& dbDirectory);

// What the file at `path` is as a copy to restore: read only, never changed (no journal is written beside it).
BackupCopy inspectCopy(const QString& path);

// Makes the open database a copy of the file at `path`, page by page through the database's own connection,
// in one step: a failure leaves it as it was. The caller has inspected the copy and reopens its tables after.
void restoreFrom(Database& db, const QString& path);

} // namespace store
