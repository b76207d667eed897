#pragma once

#include <QDate>
#include <QString>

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

} // namespace store
