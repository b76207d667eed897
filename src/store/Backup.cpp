#include "store/Backup.h"

#include "store/Database.h"
#include "store/Error.h"
#include "store/Files.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <sqlite3.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace store {

namespace {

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
    constexpr qsizetype kDateLength = 10;
    if (name.size() != kPrefix.size() + kDateLength + kSuffix.size() || !name.startsWith(kPrefix) ||
        !name.endsWith(kSuffix))
        return {};
    const QString date = name.mid(kPrefix.size(), kDateLength);
    const QDate day = QDate::fromString(date, Qt::ISODate);
    return day.isValid() && day.toString(Qt::ISODate) == date ? day : QDate();
}

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// The folder of the copies, made owner-only when missing; anything but a real folder refuses the copy.
void requireFolder(const QString& folder) {
    const FileKind kind = fileKindOf(folder);
    if (kind == FileKind::Directory) {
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
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
        const QDate day = dayOfCopy(name);
        const QString path = QDir(folder).filePath(name);
        if (!day.isValid() || fileKindOf(path) != FileKind::Regular)
            continue;
        tightenMode(path, 0600);
        if (day <= today)
            copies.emplace_back(day, name);
    }
    std::sort(copies.begin(), copies.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (size_t i = static_cast<size_t>(std::max(keep, 1)); i < copies.size(); ++i)
        ::unlink(QFile::encodeName(QDir(folder).filePath(copies[i].second)).constData());
}

} // namespace

bool hasBackupOf(const QString& dbDirectory, const QDate& day) {
    return fileKindOf(backupPath(dbDirectory, day)) == FileKind::Regular;
}

QString backupOncePerDay(Database& db, const QDate& today, int keep) {
    const QString folder = backupFolder(db.directory());
    requireFolder(folder);
    const QString path = backupPath(db.directory(), today);
    const FileKind existing = fileKindOf(path);
    if (existing == FileKind::Regular)
        return {};
    if (existing != FileKind::Missing)
        throw Error(notRegularMessage(QStringLiteral("Säkerhetskopian"), path, existing) +
                    QStringLiteral(" Dagens säkerhetskopia görs inte."));

    // A leftover of a copy that was cut short is removed; a link there is removed, never followed.
    const QString partial = path + QStringLiteral(".part");
    const QByteArray partialName = QFile::encodeName(partial);
    const FileKind leftover = fileKindOf(partial);
    if (leftover == FileKind::Regular || leftover == FileKind::SymbolicLink)
        ::unlink(partialName.constData());
    const auto fail = [&](const QString& reason) {
        ::unlink(partialName.constData());
        throw Error(QStringLiteral("Säkerhetskopian %1 kunde inte skapas: %2").arg(shown(path), reason));
    };
    // Made here, owner-only, so SQLite opens a new regular file and gives its journal the same mode.
    const int created = createOwnerOnly(partial);
    if (created < 0) {
        const int error = errno;
        throw Error(QStringLiteral("Säkerhetskopian %1 kunde inte skapas: %2").arg(shown(path), systemReason(error)));
    }
    ::close(created);
    sqlite3* target = nullptr;
    int rc = sqlite3_open_v2(partialName.constData(), &target, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(target, 1);
        sqlite3_backup* backup = sqlite3_backup_init(target, "main", db.handle(), "main");
        if (backup) {
            sqlite3_backup_step(backup, -1);
            sqlite3_backup_finish(backup);
        }
        rc = sqlite3_errcode(target);
    }
    const QString reason = failureReason(rc, target ? sqlite3_errmsg(target) : sqlite3_errstr(rc),
                                         target ? sqlite3_system_errno(target) : 0);
    sqlite3_close(target);
    if (rc != SQLITE_OK)
        fail(reason);
    if (::rename(partialName.constData(), QFile::encodeName(path).constData()) != 0) {
        const int error = errno;
        fail(systemReason(error));
    }
    removeOldCopies(folder, today, keep);
    return path;
}

} // namespace store
