/*
 * Takes two nonblocking flock locks, each held through an open descriptor: one on the lock file in
 * the folder, and one on the database file when that can be opened. acquire() drops any locks
 * already held, checks what the lock file's path names, creates or opens it and locks it, then
 * locks the database file. A failure to lock either throws Error and leaves nothing held.
 * release(), which the destructor also runs, unlocks and closes the database file before the lock
 * file.
 */
#include "store/InstanceLock.h"

#include "store/Database.h"
#include "store/Error.h"
#include "store/Files.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace store {

namespace {

// Why the lock file of `directory` could not be opened, in the user's words.
QString openFailure(int error, const QString& directory, const QString& path) {
    const QString shown = QDir::toNativeSeparators(directory);
    switch (error) {
    case EROFS:
        return QStringLiteral("Databaskatalogen %1 ligger på en skrivskyddad disk. Slantvis måste kunna skriva där.")
            .arg(shown);
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("Disken där databaskatalogen %1 ligger är full. Frigör utrymme och starta Slantvis "
                              "igen.")
            .arg(shown);
    case ELOOP:
    case EINVAL:
        // openRegular reports a link or another kind as ELOOP or EINVAL, so the path is looked at
        // again to name what is there now.
        return notRegularMessage(QStringLiteral("Låsfilen"), path, fileKindOf(path));
    default:
        return QStringLiteral("Låsfilen i %1 kan inte skapas.").arg(shown);
    }
}

} // namespace

InstanceLock::~InstanceLock() {
    release();
}

void InstanceLock::acquire(const QString& directory) {
    release();
    const QString path = QDir(directory).filePath(fileName());
    // Checking the kind first gives a link or a folder its own message rather than a bare open
    // error.
    const FileKind kind = fileKindOf(path);
    if (kind != FileKind::Missing && kind != FileKind::Regular)
        throw Error(notRegularMessage(QStringLiteral("Låsfilen"), path, kind));
    int fd = kind == FileKind::Missing ? createOwnerOnly(path) : openRegular(path, O_RDWR);
    if (fd < 0 && kind == FileKind::Missing && errno == EEXIST)
        fd = openRegular(path, O_RDWR); // another start made it just now
    if (fd < 0)
        throw Error(openFailure(errno, directory, path));
    // A lock file that already existed may have wider bits, so it is brought to 0600.
    tightenMode(path, 0600);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        // With LOCK_NB, a lock held by another process fails at once with EWOULDBLOCK instead of
        // waiting.
        if (error == EWOULDBLOCK)
            throw Error(
                QStringLiteral("Slantvis är redan igång med databasen i %1.").arg(QDir::toNativeSeparators(directory)));
        throw Error(QStringLiteral("Databasen i %1 kan inte låsas.").arg(QDir::toNativeSeparators(directory)));
    }
    m_folder = fd;

    // The file itself, whatever folder it is reached from. Opened for reading only, and never through a link: a
    // database that is not a regular file is refused when it is opened.
    const QString database = QDir(directory).filePath(Database::fileName());
    const int file = openRegular(database, O_RDONLY);
    // When there is no database file yet, or it cannot be opened as a regular file, only the
    // folder lock is held.
    if (file < 0)
        return;
    if (::flock(file, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(file);
        // The folder lock goes too, so after a failed acquire isHeld() is false.
        release();
        if (error == EWOULDBLOCK)
            throw Error(QStringLiteral("Slantvis är redan igång med databasfilen %1, som också nås från en annan "
                                       "katalog. Avsluta det andra programmet först.")
                            .arg(QDir::toNativeSeparators(database)));
        throw Error(QStringLiteral("Databasfilen %1 kan inte låsas.").arg(QDir::toNativeSeparators(database)));
    }
    m_databaseFile = file;
}

void InstanceLock::release() {
    for (int* fd : {&m_databaseFile, &m_folder}) {
        if (*fd >= 0) {
            ::flock(*fd, LOCK_UN);
            ::close(*fd);
            *fd = -1;
        }
    }
}

} // namespace store
