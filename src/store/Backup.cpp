/*
 * Makes and reads the program's backup copies in a Backup folder beside the database, using
 * SQLite's online backup API. backupOncePerDay and backupNow both first require the folder,
 * creating it owner-only if needed, then pick a file name and hand it to copyInto, which writes a
 * partial file and renames it when whole. Only the daily path then prunes older dated copies.
 * inspectCopy opens a copy read-only and immutable to judge whether it can be restored, and
 * backupCopies runs it over every matching file. restoreFrom pours a chosen copy back into the
 * open connection, and failures surface as store::Error with Swedish text.
 */
#include "store/Backup.h"

#include "store/Database.h"
#include "store/Error.h"
#include "store/Files.h"
#include "store/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <optional>
#include <sqlite3.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace store {

namespace {

// The prefix and suffix shared by every copy name; dayOfCopy, madeFromName and the glob in
// backupCopies all slice or match names by these.
const QString kPrefix = QStringLiteral("slantvis-");
const QString kSuffix = QStringLiteral(".db");

QString backupFolder(const QString& dbDirectory) {
    return QDir(dbDirectory).filePath(QStringLiteral("Backup"));
}

QString backupPath(const QString& dbDirectory, const QDate& day) {
    return QDir(backupFolder(dbDirectory)).filePath(kPrefix + day.toString(Qt::ISODate) + kSuffix);
}

// The day of one of the program's own copies (slantvis-YYYY-MM-DD.db exactly), or an invalid date.
QDate dayOfCopy(const QString& name) {
    // With the 9-character prefix and 3-character suffix a daily name is exactly 22 characters; a
    // timed copy from backupNow is longer, never matches, and so is never pruned.
    constexpr qsizetype kDateLength = 10;
    if (name.size() != kPrefix.size() + kDateLength + kSuffix.size() || !name.startsWith(kPrefix) ||
        !name.endsWith(kSuffix))
        return {};
    const QString date = name.mid(kPrefix.size(), kDateLength);
    const QDate day = QDate::fromString(date, Qt::ISODate);
    // Printing the parsed day back and comparing it with the text rejects any spelling QDate reads
    // but would write differently, so only the canonical form counts as a copy.
    return day.isValid() && day.toString(Qt::ISODate) == date ? day : QDate();
}

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// The folder of the copies, made owner-only when missing; anything but a real folder refuses the copy.
void requireFolder(const QString& folder) {
    const FileKind kind = fileKindOf(folder);
    if (kind == FileKind::Directory) {
        // An existing folder is narrowed to mode 0700 on every backup, whatever an earlier umask
        // left.
        tightenMode(folder, 0700, true);
        return;
    }
    if (kind == FileKind::Missing) {
        if (!createOwnerOnlyDirectory(folder))
            throw Error(QStringLiteral("Dagens säkerhetskopia görs inte: katalogen %1 kan inte skapas (%2).")
                            .arg(shown(folder), systemReason(errno)));
        return;
    }
    throw Error(QStringLiteral("Dagens säkerhetskopia görs inte: %1 är %2, inte en katalog. Slantvis skriver bara "
                               "säkerhetskopior i en vanlig katalog Backup i databaskatalogen.")
                    .arg(shown(folder), describedKind(kind)));
}

// Deletes the oldest of the program's own copies dated up to `today` beyond the newest `keep`.
void removeOldCopies(const QString& folder, const QDate& today, int keep) {
    std::vector<std::pair<QDate, QString>> copies;
    // NoSymLinks and the regular-file check below mean a link or special file named like a copy is
    // neither counted nor deleted.
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
        const QDate day = dayOfCopy(name);
        const QString path = QDir(folder).filePath(name);
        if (!day.isValid() || fileKindOf(path) != FileKind::Regular)
            continue;
        // Every copy found is narrowed to 0600, including those dated after today that are not
        // counted.
        tightenMode(path, 0600);
        if (day <= today)
            copies.emplace_back(day, name);
    }
    // Newest first: index 0 is today's copy whenever it exists, since no counted copy is dated
    // later than today.
    std::sort(copies.begin(), copies.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
    // Everything from position max(keep, 1) on is deleted, so at least one copy survives; with
    // keep 10 and 13 dated copies the three oldest go. A failed unlink is ignored.
    for (size_t i = static_cast<size_t>(std::max(keep, 1)); i < copies.size(); ++i)
        ::unlink(QFile::encodeName(QDir(folder).filePath(copies[i].second)).constData());
}

// Writes the open database into a new, owner-only file at `path` with SQLite's online backup: into a partial
// file first, renamed when whole, so a copy cut short never stands under the name of a copy.
void copyInto(Database& db, const QString& path) {
    // A leftover of a copy that was cut short is removed; a link there is removed, never followed.
    const QString partial = path + QStringLiteral(".part");
    // Encoded once and reused by the unlinks, SQLite's open and the rename.
    const QByteArray partialName = QFile::encodeName(partial);
    const FileKind leftover = fileKindOf(partial);
    if (leftover == FileKind::Regular || leftover == FileKind::SymbolicLink)
        ::unlink(partialName.constData());
    // Every failure after the partial file exists goes through here, so the half-written file is
    // removed before the error leaves.
    const auto fail = [&](const QString& reason) {
        ::unlink(partialName.constData());
        throw Error(QStringLiteral("Säkerhetskopian %1 kunde inte skapas: %2").arg(shown(path), reason));
    };
    // Made here, owner-only, so SQLite opens a new regular file and gives its journal the same mode.
    const int created = createOwnerOnly(partial);
    // Nothing was created, so this failure throws directly without an unlink.
    if (created < 0) {
        const int error = errno;
        throw Error(QStringLiteral("Säkerhetskopian %1 kunde inte skapas: %2").arg(shown(path), systemReason(error)));
    }
    ::close(created);
    sqlite3* target = nullptr;
    // Without SQLITE_OPEN_CREATE, SQLite only opens the file made just above and will not make a
    // new one at that name.
    int rc = sqlite3_open_v2(partialName.constData(), &target, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(target, 1);
        // One step with -1 copies every page at once; the outcome is read from the target's error
        // code, which sqlite3_backup_finish leaves set, as does a failed init.
        sqlite3_backup* backup = sqlite3_backup_init(target, "main", db.handle(), "main");
        if (backup) {
            sqlite3_backup_step(backup, -1);
            sqlite3_backup_finish(backup);
        }
        rc = sqlite3_errcode(target);
    }
    // The message is taken before the connection closes; when the open gave no handle, SQLite's
    // generic text for rc stands in.
    const QString reason = failureReason(rc, target ? sqlite3_errmsg(target) : sqlite3_errstr(rc),
                                         target ? sqlite3_system_errno(target) : 0);
    sqlite3_close(target);
    if (rc != SQLITE_OK)
        fail(reason);
    // rename within one folder replaces in a single step, so the final name holds either no copy
    // or a whole one.
    if (::rename(partialName.constData(), QFile::encodeName(path).constData()) != 0) {
        const int error = errno;
        fail(systemReason(error));
    }
}

} // namespace

bool hasBackupOf(const QString& dbDirectory, const QDate& day) {
    return fileKindOf(backupPath(dbDirectory, day)) == FileKind::Regular;
}

QString backupOncePerDay(Database& db, const QDate& today, int keep) {
    const QString folder = backupFolder(db.directory());
    // The folder is checked first, so a refused Backup throws before the database is read.
    requireFolder(folder);
    QString path = backupPath(db.directory(), today);
    const FileKind existing = fileKindOf(path);
    // Today's copy exists: nothing is written and nothing pruned, and the empty string tells the
    // caller so.
    if (existing == FileKind::Regular)
        return {};
    if (existing != FileKind::Missing)
        throw Error(notRegularMessage(QStringLiteral("Säkerhetskopian"), path, existing) +
                    QStringLiteral(" Dagens säkerhetskopia görs inte."));

    copyInto(db, path);
    // Pruning runs only after a successful copy, so a failed copy never costs an older one.
    removeOldCopies(folder, today, keep);
    return path;
}

namespace {

// The file read only and trusted not to change: no lock, no journal written beside it.
sqlite3* openUnchanging(const QString& path) {
    // The absolute path is percent-encoded with slashes kept, so a '?' or '#' in a folder name
    // cannot end the path inside the URI. immutable=1 makes SQLite skip locking and change
    // detection.
    QByteArray uri =
        "file:" + QUrl::toPercentEncoding(QFileInfo(path).absoluteFilePath(), "/") + "?mode=ro&immutable=1";
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(uri.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) != SQLITE_OK) {
        // sqlite3_open_v2 may hand back a handle even when it fails; it is closed and null
        // returned.
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

// The first column of the first row, or nothing when the statement cannot be prepared or yields no
// row, as for a table that is absent.
std::optional<qint64> single(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    std::optional<qint64> value;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
        value = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return value;
}

// A copy's time from its name: slantvis-YYYY-MM-DD[-HHmmss]...db.
QDateTime madeFromName(const QString& name) {
    const QDate day = QDate::fromString(name.mid(kPrefix.size(), 10), Qt::ISODate);
    if (!day.isValid())
        return {};
    // The six characters after the date and its dash; for a daily name they are only "db", the
    // time is invalid, and midnight is used.
    const QTime time = QTime::fromString(name.mid(kPrefix.size() + 11, 6), QStringLiteral("HHmmss"));
    return QDateTime(day, time.isValid() ? time : QTime(0, 0));
}

} // namespace

QString backupNow(Database& db, const QDateTime& now, const QString& suffix) {
    const QString folder = backupFolder(db.directory());
    requireFolder(folder);
    // Seconds are part of the name, so two copies in the same second with the same suffix collide
    // and the loop below appends -2, -3 and so on.
    const QString stem = kPrefix + now.toString(QStringLiteral("yyyy-MM-dd-HHmmss")) + suffix;
    QString path = QDir(folder).filePath(stem + kSuffix);
    // Any kind of file at the name counts as taken, not only a regular one.
    for (int n = 2; fileKindOf(path) != FileKind::Missing; ++n)
        path = QDir(folder).filePath(QStringLiteral("%1-%2%3").arg(stem).arg(n).arg(kSuffix));
    copyInto(db, path);
    return path;
}

BackupCopy inspectCopy(const QString& path) {
    BackupCopy copy;
    copy.path = path;
    const QFileInfo info(path);
    // Size and time are filled even when the file later proves unusable, so a list can still show
    // it.
    copy.bytes = info.size();
    copy.made = madeFromName(info.fileName());
    if (!copy.made.isValid())
        copy.made = info.lastModified();
    // A link or other non-regular file is reported and never opened.
    if (fileKindOf(path) != FileKind::Regular) {
        copy.problem = notRegularMessage(QStringLiteral("Säkerhetskopian"), path, fileKindOf(path));
        return copy;
    }
    sqlite3* db = openUnchanging(path);
    const auto damaged = [&] {
        copy.problem = QStringLiteral("Säkerhetskopian %1 är skadad eller ingen databas och kan inte återställas.")
                           .arg(shown(path));
        return copy;
    };
    if (!db)
        return damaged();
    sqlite3_stmt* check = nullptr;
    bool whole = false;
    // quick_check(1) stops at the first problem and answers "ok" only for a sound file; any other
    // row, or none, leaves whole false.
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &check, nullptr) == SQLITE_OK &&
        sqlite3_step(check) == SQLITE_ROW)
        whole = qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok") == 0;
    sqlite3_finalize(check);
    const std::optional<qint64> tables =
        single(db, "SELECT COUNT(*) FROM sqlite_schema WHERE type = 'table' AND name IN ('Konto2', 'Inkomst', "
                   "'Utgift', 'Kontoplan', 'Period')");
    const std::optional<qint64> version = single(db, "PRAGMA user_version");
    // Entries are counted only when all five tables exist; otherwise entries stays empty and the
    // copy counts as damaged.
    const std::optional<qint64> entries = tables == 5 ? single(db, "SELECT (SELECT COUNT(*) FROM Inkomst) + "
                                                                   "(SELECT COUNT(*) FROM Utgift)")
                                                      : std::nullopt;
    sqlite3_close(db);
    if (!whole || tables != 5 || !entries)
        return damaged();
    copy.entries = *entries;
    // A copy without a readable user_version is taken as version 0. A newer copy keeps its entry
    // count but carries a problem, so it is listed yet not restorable.
    if (version.value_or(0) > kSchemaVersion)
        copy.problem = QStringLiteral("Säkerhetskopian %1 kommer från en nyare version av Slantvis och kan inte "
                                      "återställas av den här versionen.")
                           .arg(shown(path));
    return copy;
}

std::vector<BackupCopy> backupCopies(const QString& dbDirectory) {
    std::vector<BackupCopy> copies;
    const QString folder = backupFolder(dbDirectory);
    // A missing folder, or anything but a real folder, gives an empty list rather than an error.
    if (fileKindOf(folder) != FileKind::Directory)
        return copies;
    // Timed copies from backupNow match this glob too, unlike the strict daily pattern used for
    // pruning.
    for (const QString& name : QDir(folder).entryList({kPrefix + QLatin1Char('*') + kSuffix},
                                                      QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
        const QString path = QDir(folder).filePath(name);
        if (fileKindOf(path) == FileKind::Regular)
            copies.push_back(inspectCopy(path));
    }
    // Equal times are ordered by path, descending, so the order is fixed even for copies whose
    // names carry no time.
    std::sort(copies.begin(), copies.end(), [](const BackupCopy& x, const BackupCopy& y) {
        return x.made != y.made ? x.made > y.made : x.path > y.path;
    });
    return copies;
}

void restoreFrom(Database& db, const QString& path) {
    sqlite3* source = openUnchanging(path);
    if (!source)
        throw Error(QStringLiteral("Säkerhetskopian %1 kan inte läsas. Ingenting ändrades.").arg(shown(path)));
    // The copy's pages go straight into the open connection's main database; the source is opened
    // immutable so nothing is written beside it.
    sqlite3_backup* backup = sqlite3_backup_init(db.handle(), "main", source, "main");
    int rc = SQLITE_ERROR;
    if (backup) {
        rc = sqlite3_backup_step(backup, -1);
        sqlite3_backup_finish(backup);
        // SQLITE_DONE means every page was copied; any other step result, or SQLITE_ERROR when
        // init failed, is the failure.
        rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
    }
    // The reason is read from the destination connection, where a failed init or step leaves its
    // error, before the source closes.
    const QString reason = failureReason(rc == SQLITE_OK ? sqlite3_errcode(db.handle()) : rc,
                                         sqlite3_errmsg(db.handle()), sqlite3_system_errno(db.handle()));
    sqlite3_close(source);
    if (rc != SQLITE_OK)
        throw Error(QStringLiteral("Säkerhetskopian %1 kunde inte återställas: %2. Ingenting ändrades.")
                        .arg(shown(path), reason));
}

} // namespace store
