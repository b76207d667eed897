/*
 * Writes a file through a temporary sibling made by mkostemp, then moves it to the target name.
 * write() gathers bytes in a buffer that is written out each time it reaches 1 MiB. commit()
 * flushes the rest, fsyncs, closes and renames the temporary over the target, then fsyncs its
 * folder. Every failure goes through fail(), which closes the descriptor, unlinks the temporary
 * and throws. The destructor unlinks the temporary unless commit() finished.
 */
#include "store/FileWriter.h"

#include "store/Error.h"
#include "store/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace store {

namespace {

constexpr qsizetype kBufferSize = 1 << 20;

} // namespace

FileWriter::FileWriter(QString path) : m_path(std::move(path)) {
    m_temporary = QFile::encodeName(m_path) + ".ny-XXXXXX";
    m_fd = ::mkostemp(m_temporary.data(), O_CLOEXEC);
    if (m_fd < 0) {
        const int error = errno;
        // After a failed mkostemp the template may hold anything, so it is cleared to keep fail()
        // and the destructor from unlinking a file this writer never made.
        m_temporary.clear();
        fail(error);
    }
    m_buffer.reserve(kBufferSize);
}

FileWriter::~FileWriter() {
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_committed && !m_temporary.isEmpty())
        ::unlink(m_temporary.constData());
}

void FileWriter::fail(int error) {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temporary.isEmpty()) {
        ::unlink(m_temporary.constData());
        m_temporary.clear();
    }
    throw Error(QStringLiteral("Filen %1 kunde inte sparas: %2. Ingen fil skrevs.")
                    .arg(QDir::toNativeSeparators(m_path), systemReason(error)));
}

void FileWriter::flushBuffer() {
    qsizetype done = 0;
    const auto size = static_cast<qsizetype>(m_buffer.size());
    while (done < size) {
        // write() may take fewer bytes than asked, so the loop resumes at `done`; fail() throws
        // before a negative count could be added.
        const ssize_t written = ::write(m_fd, m_buffer.data() + done, static_cast<size_t>(size - done));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            fail(errno);
        }
        done += written;
    }
    m_buffer.clear();
}

void FileWriter::write(QByteArrayView bytes) {
    m_buffer.append(bytes.data(), static_cast<size_t>(bytes.size()));
    if (static_cast<qsizetype>(m_buffer.size()) >= kBufferSize)
        flushBuffer();
}

void FileWriter::commit() {
    flushBuffer();
    if (::fsync(m_fd) != 0)
        fail(errno);
    // The descriptor is forgotten before close(), so a close that fails is not closed a second
    // time by fail().
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        fail(errno);
    if (::rename(m_temporary.constData(), QFile::encodeName(m_path).constData()) != 0)
        fail(errno);
    // From here on nothing throws: a folder that cannot be opened or synced leaves the rename in
    // place.
    m_committed = true;
    // The new name on the disk too.
    const int folder =
        ::open(QFile::encodeName(QFileInfo(m_path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

} // namespace store
