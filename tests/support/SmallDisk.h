#pragma once

#include <QString>

// A small tmpfs mounted over a folder, for tests of a full or read-only disk. Mounting needs the right to (root
// in the test machine's own namespace); without it mountOver says why not and the test skips.
class SmallDisk final {
public:
    SmallDisk() = default;
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    // Moves the files of `folder` (and of its subfolders) onto a tmpfs of `bytes` mounted over it. False, with
    // whyNot() set, when this machine cannot mount one.
    bool mountOver(const QString& folder, qint64 bytes);
    // Fills the disk to its last byte with a file of its own.
    void fill();
    // Makes the disk read-only (files stay readable).
    bool makeReadOnly();
    const QString& whyNot() const { return m_whyNot; }

private:
    QString m_folder;
    QString m_whyNot;
    bool m_mounted = false;
};
