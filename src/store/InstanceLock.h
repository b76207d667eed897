#pragma once

#include <QString>

namespace store {

// Keeps other Slantvis processes away from one database for as long as it is held: its folder (through the lock
// file in it) and the database file itself, so one file reached from two folders (a hard link, a linked or
// mounted folder) is used by one program at a time. Both locks are the kernel's (flock), so a process that is
// killed leaves no stale lock behind.
//
// SQLite locks the database file with POSIX record locks (fcntl), which on Linux are apart from flock locks, so
// this lock does not disturb SQLite's. The hazard SQLite warns of — closing any descriptor of the database file
// drops every POSIX lock the process holds on it — is why the descriptor held here stays open until release(),
// which must come after the database's connection is closed.
class InstanceLock final {
public:
    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    static QString fileName() { return QStringLiteral(".slantvis.lock"); }

    // Takes the lock of `directory` and of the database file in it (when there is one); throws store::Error with
    // a Swedish message when another process holds either, or the lock file cannot be made or is not a regular
    // file. The lock file is created owner-only.
    void acquire(const QString& directory);
    void release();
    bool isHeld() const { return m_folder >= 0; }

private:
    int m_folder = -1;
    int m_databaseFile = -1;
};

} // namespace store
