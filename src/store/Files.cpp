/*
 * Wraps the POSIX calls used on the files of the database folder. Opens use O_NOFOLLOW and
 * O_NONBLOCK and are checked with fstat, so only a regular file reached at its own name is read or
 * written. Failures come back as -1 or false with errno set, for systemReason to word.
 * replaceFileContents writes a mkostemp sibling, fsyncs it and renames it over the target, falling
 * back to rewriteInPlace when the folder takes no new file. The mode helpers keep files at 0600
 * and folders at 0700 whatever the umask.
 */
#include "store/Files.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace store {

namespace {

constexpr mode_t kOwnerOnlyFile = 0600;
constexpr mode_t kOwnerOnlyDirectory = 0700;

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

// Closes `fd` keeping the errno of what failed before.
void closeKeepingError(int fd) {
    // close() may overwrite errno, and callers word the earlier failure from it.
    const int saved = errno;
    ::close(fd);
    errno = saved;
}

// pwrite at an explicit offset leaves the file position unused. The loop advances past short
// writes and retries EINTR, and a zero-byte write becomes EIO so the loop cannot spin forever.
bool writeAllAt(int fd, const QByteArray& bytes, off_t offset) {
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::pwrite(fd, data, static_cast<size_t>(left), offset);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (written == 0) {
            errno = EIO;
            return false;
        }
        data += written;
        left -= written;
        offset += written;
    }
    return true;
}

// Flushes the folder holding `path`, so a rename into it is on the disk too.
void syncFolderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    // For example "/a/b" gives "/a", "/b" gives "/" and a bare "b" gives ".".
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Rewrites the regular file `target` (the one lstat saw as `seen`) in place: the space the new content needs
// is reserved first, so a full disk fails before any old byte is overwritten.
bool rewriteInPlace(const QByteArray& target, const struct stat& seen, const QByteArray& bytes) {
    const int fd = ::open(target.constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat now {};
    // Comparing device and inode with the lstat result refuses a file that was put in place of the
    // one seen between lstat and open.
    if (::fstat(fd, &now) != 0 || !S_ISREG(now.st_mode) || now.st_dev != seen.st_dev || now.st_ino != seen.st_ino) {
        ::close(fd);
        errno = EINVAL;
        return false;
    }
    if (bytes.size() > now.st_size) {
        // posix_fallocate returns its error instead of setting errno, hence the copy into errno.
        // Only growth needs reserving, because the old blocks already hold a shorter content.
        const int reserved = ::posix_fallocate(fd, 0, static_cast<off_t>(bytes.size()));
        if (reserved != 0) {
            ::close(fd);
            errno = reserved;
            return false;
        }
    }
    const bool written =
        writeAllAt(fd, bytes, 0) && ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 && ::fsync(fd) == 0;
    // Only the owner's file is tightened, and a failing fchmod still leaves the write counted as
    // done.
    if (written && now.st_uid == ::geteuid() && (now.st_mode & 07777) != kOwnerOnlyFile)
        ::fchmod(fd, kOwnerOnlyFile);
    if (!written) {
        closeKeepingError(fd);
        return false;
    }
    return ::close(fd) == 0;
}

} // namespace

FileKind fileKindOf(const QString& path) {
    struct stat info {};
    if (::lstat(native(path).constData(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? FileKind::Missing : FileKind::Unreadable;
    if (S_ISREG(info.st_mode))
        return FileKind::Regular;
    if (S_ISDIR(info.st_mode))
        return FileKind::Directory;
    if (S_ISLNK(info.st_mode))
        return FileKind::SymbolicLink;
    return FileKind::Special;
}

QString describedKind(FileKind kind) {
    switch (kind) {
    case FileKind::Regular:
        return QStringLiteral("en vanlig fil");
    case FileKind::Directory:
        return QStringLiteral("en katalog");
    case FileKind::SymbolicLink:
        return QStringLiteral("en symbolisk länk");
    case FileKind::Special:
        return QStringLiteral("en specialfil (till exempel en FIFO eller en enhet)");
    case FileKind::Missing:
        return QStringLiteral("borta");
    case FileKind::Unreadable:
        break;
    }
    return QStringLiteral("oläsbar");
}

QString notRegularMessage(const QString& what, const QString& path, FileKind kind) {
    return QStringLiteral("%1 %2 är %3, inte en vanlig fil. Slantvis läser och skriver bara vanliga filer i sin "
                          "databaskatalog och rör inte den här.")
        .arg(what, QDir::toNativeSeparators(path), describedKind(kind));
}

QString systemReason(int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("disken är full");
    case EROFS:
        return QStringLiteral("disken är skrivskyddad");
    case EACCES:
    case EPERM:
        return QStringLiteral("behörighet saknas");
    case EIO:
        return QStringLiteral("filen kunde inte läsas eller skrivas");
    default:
        return QString::fromLocal8Bit(::strerror(error));
    }
}

int openRegular(const QString& path, int access) {
    // O_NONBLOCK keeps the open from waiting for a writer on a FIFO, and O_NOFOLLOW makes a link
    // at the end fail with ELOOP.
    const int fd = ::open(native(path).constData(), access | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    // Reads and writes of a regular file never wait anyway; clear the flag so nothing below sees it.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

int createOwnerOnly(const QString& path) {
    const int fd = ::open(native(path).constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kOwnerOnlyFile);
    if (fd >= 0)
        ::fchmod(fd, kOwnerOnlyFile); // the umask may have taken bits away
    return fd;
}

bool createOwnerOnlyDirectory(const QString& path) {
    const QByteArray name = native(path);
    // mkdir applies the umask to 0700, so the mode is set again through tightenMode. A folder that
    // already exists fails here with EEXIST.
    if (::mkdir(name.constData(), kOwnerOnlyDirectory) != 0)
        return false;
    tightenMode(path, kOwnerOnlyDirectory, true);
    return true;
}

void tightenMode(const QString& path, mode_t mode, bool directory) {
    const int fd = ::open(native(path).constData(),
                          (directory ? O_DIRECTORY : 0) | O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat info {};
    // The mask 07777 takes in the setuid, setgid and sticky bits, so 0644 and 02600 both differ
    // from 0600 and are changed.
    if (::fstat(fd, &info) == 0 && (directory ? S_ISDIR(info.st_mode) : S_ISREG(info.st_mode)) &&
        info.st_uid == ::geteuid() && (info.st_mode & 07777) != mode)
        ::fchmod(fd, mode);
    ::close(fd);
}

// Reading up to `limit` + 1 bytes lets a caller tell a file over the limit from one exactly at it.
// The QFile takes over the descriptor and closes it when it goes.
bool readRegular(const QString& path, qint64 limit, QByteArray* content) {
    const int fd = openRegular(path, O_RDONLY);
    if (fd < 0)
        return false;
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        errno = EIO;
        return false;
    }
    *content = file.read(limit + 1);
    if (file.error() != QFileDevice::NoError) {
        errno = EIO;
        return false;
    }
    return true;
}

bool replaceFileContents(const QString& path, const QByteArray& bytes) {
    const QByteArray target = native(path);
    struct stat seen {};
    const bool exists = ::lstat(target.constData(), &seen) == 0;
    if (!exists && errno != ENOENT)
        return false;
    if (exists && !S_ISREG(seen.st_mode)) {
        // These errno values match what openRegular gives for a link or another kind, so callers
        // word both the same way.
        errno = S_ISLNK(seen.st_mode) ? ELOOP : EINVAL;
        return false;
    }
    QByteArray temporary = target + ".ny-XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        // A folder that takes no new file (read-only, immutable) may still hold a file that can be written.
        if (exists && (errno == EACCES || errno == EPERM || errno == EROFS))
            return rewriteInPlace(target, seen, bytes);
        return false;
    }
    // The data is on the disk before the rename, so a crash leaves either the old file or the
    // complete new one under the name.
    bool written = ::fchmod(fd, kOwnerOnlyFile) == 0 && writeAllAt(fd, bytes, 0) && ::fsync(fd) == 0;
    if (!written)
        closeKeepingError(fd);
    else
        written = ::close(fd) == 0;
    if (written && ::rename(temporary.constData(), target.constData()) == 0) {
        syncFolderOf(target);
        return true;
    }
    // unlink() would replace errno, which the caller needs from the step that failed.
    const int error = errno;
    ::unlink(temporary.constData());
    errno = error;
    return false;
}

QByteArray executablePath() {
    QByteArray buffer(PATH_MAX, Qt::Uninitialized);
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), static_cast<size_t>(buffer.size()));
    // readlink adds no terminator and truncates without saying so. A length that fills the buffer
    // may have been cut short, so it counts as no answer.
    if (length <= 0 || length >= buffer.size())
        return {};
    buffer.truncate(length);
    return buffer;
}

QString usableFolderOf(const QByteArray& executablePath, int* heldDescriptor) {
    *heldDescriptor = -1;
    const qsizetype slash = executablePath.lastIndexOf('/');
    if (slash < 0)
        return {};
    const QByteArray folder = slash == 0 ? QByteArray("/") : executablePath.left(slash);
    QString decoded = QFile::decodeName(folder);
    // A name survives the round trip only when decoding lost no byte; a folder name holding a byte
    // that is not valid UTF-8 does not.
    if (QFile::encodeName(decoded) == folder)
        return decoded;
    // The name is not UTF-8: Qt's conversion would lose bytes. The kernel's link to an open descriptor of the
    // folder reaches it by what it is, not by its name.
    const int fd = ::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return {};
    *heldDescriptor = fd;
    return QStringLiteral("/proc/self/fd/%1").arg(fd);
}

} // namespace store
