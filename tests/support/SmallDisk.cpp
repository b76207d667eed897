/*
 * Puts a size-limited tmpfs over an existing folder so tests can run the program against a full or
 * read-only disk. mountOver moves the folder's files aside, mounts the tmpfs on the now empty
 * folder and copies the files back onto it. fill and makeReadOnly then act on that mount, and the
 * destructor unmounts it.
 */
#include "SmallDisk.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Copies hidden entries and whole subtrees, each with its permissions, and stops at the first
// entry that cannot be made.
bool copyTree(const QString& from, const QString& to) {
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(path);
        const QFileInfo info = it.fileInfo();
        if (info.isDir()) {
            if (!QDir().mkpath(target))
                return false;
        } else if (!QFile::copy(path, target)) {
            return false;
        }
        QFile::setPermissions(target, info.permissions());
    }
    return true;
}

} // namespace

SmallDisk::~SmallDisk() {
    if (m_mounted)
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}

bool SmallDisk::mountOver(const QString& folder, qint64 bytes) {
    m_folder = folder;
    // For a folder /tmp/t/Db the files wait in /tmp/t/Db.before, which is removed only after every
    // file was copied onto the tmpfs.
    const QString aside = folder + QStringLiteral(".before");
    if (!QDir().rename(folder, aside) || !QDir().mkdir(folder)) {
        m_whyNot = QStringLiteral("cannot move %1 aside").arg(folder);
        return false;
    }
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) !=
        0) {
        m_whyNot = QStringLiteral("this machine cannot mount a tmpfs here (%1)")
                       .arg(QString::fromLocal8Bit(std::strerror(errno)));
        QDir().rmdir(folder);
        QDir().rename(aside, folder);
        return false;
    }
    // Set before copying, so the destructor unmounts even when the files do not fit.
    m_mounted = true;
    if (!copyTree(aside, folder)) {
        m_whyNot = QStringLiteral("the files do not fit on a tmpfs of %1 bytes").arg(bytes);
        return false;
    }
    QDir(aside).removeRecursively();
    return true;
}

void SmallDisk::fill() {
    const QByteArray path = QFile::encodeName(m_folder + QStringLiteral("/.filler"));
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const QByteArray block(64 * 1024, 'x');
    // Writes in ever smaller pieces until each size is refused: 64 KiB blocks first, then 4096
    // bytes, then single bytes take up the last space left.
    for (const qsizetype size : {qsizetype(64 * 1024), qsizetype(4096), qsizetype(1)}) {
        while (::write(fd, block.constData(), static_cast<size_t>(size)) > 0) {
        }
    }
    ::close(fd);
}

bool SmallDisk::makeReadOnly() {
    return ::mount(nullptr, QFile::encodeName(m_folder).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}
