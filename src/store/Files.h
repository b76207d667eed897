#pragma once

#include <QByteArray>
#include <QString>
#include <sys/types.h>

namespace store {

// The files of Db/ are the user's money and settings: they are read and written only as regular files found at
// their own names. Paths go to the system as QFile::encodeName bytes; a symbolic link is seen as a link (lstat,
// O_NOFOLLOW), never followed, and no open waits on a FIFO or a device.

// What a path names, read without following a symbolic link at its end.
enum class FileKind { Missing, Regular, Directory, SymbolicLink, Special, Unreadable };
FileKind fileKindOf(const QString& path);

// The Swedish words for a kind that is not a regular file, for messages ("en symbolisk länk", "en katalog", ...).
QString describedKind(FileKind kind);

// The refusal of a path that is not a regular file, naming it: "<what> <path> är <kind>, inte en vanlig fil. ..."
// (`what` is the Swedish noun, such as "Databasfilen").
QString notRegularMessage(const QString& what, const QString& path, FileKind kind);

// Why a system call failed (its errno), in Swedish for the common causes, in the system's words for the rest.
QString systemReason(int error);

// Opens the regular file at `path` (O_RDONLY, O_WRONLY or O_RDWR in `access`) without following a link at its
// end and without blocking on a special file. Returns the descriptor (close-on-exec) or -1 with errno set; a
// path that is not a regular file gives EINVAL (ELOOP for a link).
int openRegular(const QString& path, int access);

// Creates a new, empty regular file with mode 0600 whatever the umask. Fails (-1, errno) when anything is already
// at `path`, a dangling link included. Returns the descriptor, open for reading and writing.
int createOwnerOnly(const QString& path);

// Creates the folder `path` with mode 0700 whatever the umask; false with errno set when it cannot.
bool createOwnerOnlyDirectory(const QString& path);

// Sets the permission bits of the user's own regular file (or, with `directory`, folder) at `path` to `mode`
// when they differ. A link, someone else's file or a missing one is left alone. Never fails.
void tightenMode(const QString& path, mode_t mode, bool directory = false);

// The whole content of the regular file at `path`, at most `limit` + 1 bytes. False with errno set when it is
// missing, not a regular file or unreadable.
bool readRegular(const QString& path, qint64 limit, QByteArray* content);

// Replaces the content of the file at `path` (a regular file, or nothing) with `bytes`: they are written to a
// new file beside it and flushed to the disk before that file takes the old one's name, so the old content stays
// whole unless the new one is complete (a full disk leaves the old file as it was). When the folder refuses a new
// file (read-only) but the file itself may be written, it is rewritten in place, after the space the new content
// needs has been reserved. The file ends owner-only (0600). False with errno set when nothing could be written.
bool replaceFileContents(const QString& path, const QByteArray& bytes);

// The folder of the executable whose path the system gives as `executablePath` (the bytes of /proc/self/exe), as a
// path Qt and SQLite can use: its name as it is when that name is UTF-8, else a path through the descriptor
// `*heldDescriptor` (left open for the program's run) that reaches the same folder whatever bytes its name holds.
QString usableFolderOf(const QByteArray& executablePath, int* heldDescriptor);

// The raw bytes of /proc/self/exe, or empty when the system does not say.
QByteArray executablePath();

} // namespace store
