#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <string>

namespace store {

// Writes a new file whole or not at all: into a temporary file beside `path`, which takes the name `path` only
// once its last byte is on the disk. A writer that ends without commit() leaves nothing behind, so a full disk or
// a read-only folder never leaves half a file. The file is owner-only. Failures throw store::Error with a Swedish
// message naming the file.
class FileWriter final {
public:
    explicit FileWriter(QString path);
    ~FileWriter();
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    void write(QByteArrayView bytes);
    void commit();
    const QString& path() const { return m_path; }

private:
    void flushBuffer();
    [[noreturn]] void fail(int error);

    QString m_path;
    QByteArray m_temporary;
    std::string m_buffer; // keeps its capacity between flushes
    int m_fd = -1;
    bool m_committed = false;
};

} // namespace store
