#pragma once

#include "store/Files.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace store {

// The settings file data.ini: section "Slantvis", key Startdag. Every read and write goes straight to the file.
class Settings final {
public:
    static constexpr int kDefaultBreakDay = 25;

    explicit Settings(QString path) : m_path(std::move(path)) {}
    const QString& path() const { return m_path; }
    // Whether anything is at the path (a link or a folder too).
    bool exists() const;
    FileKind kind() const;

    // Startdag, or kDefaultBreakDay when the key is missing or not an integer, or the path is not a regular file.
    // UTF-8 and UTF-16 files are read.
    int readBreakDay() const;

    // Writes Startdag, keeping every other line of the file, its line ends and its encoding; creates the file
    // (owner-only) when missing. The old file stays whole unless the new one is completely written. Throws
    // store::Error with "Unable to write to <path>" when the file cannot be written or is not a regular file.
    void writeBreakDay(int day) const;

private:
    QString m_path;
};

// The integer value of key `key` in section `section` of INI text, or nothing.
std::optional<int> iniInteger(const QByteArray& text, const QByteArray& section, const QByteArray& key);

// INI text with `key` in `section` set to `value`; the section is added when missing. Lines added end the way
// the text's first line does (CRLF or LF).
QByteArray iniWithInteger(const QByteArray& text, const QByteArray& section, const QByteArray& key, int value);

// The bytes of a settings file as UTF-8 text (UTF-16 files are converted), or nothing when they do not decode.
std::optional<QByteArray> decodedIni(const QByteArray& bytes);

// UTF-8 `text` in the encoding of `original` (byte order mark included), or nothing when it cannot be.
std::optional<QByteArray> encodedIni(const QByteArray& text, const QByteArray& original);

} // namespace store
