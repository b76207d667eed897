#include "store/Settings.h"

#include "store/Error.h"

#include <QDir>
#include <QList>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>

namespace store {

namespace {

// A settings file is a few lines; a larger file is not read past this and never rewritten.
constexpr qint64 kLargestFile = qint64{1024} * 1024;

QByteArray sectionName(const QByteArray& line) {
    QByteArray trimmed = line.trimmed();
    // Editors that save UTF-8 with a byte order mark put it before the first section name.
    if (trimmed.startsWith("\xEF\xBB\xBF"))
        trimmed = trimmed.mid(3).trimmed();
    if (trimmed.size() >= 2 && trimmed.startsWith('[') && trimmed.endsWith(']'))
        return trimmed.mid(1, trimmed.size() - 2).trimmed();
    return {};
}

bool isKeyLine(const QByteArray& line, const QByteArray& key, QByteArray* value) {
    const qsizetype equals = line.indexOf('=');
    if (equals < 0 || line.left(equals).trimmed().compare(key, Qt::CaseInsensitive) != 0)
        return false;
    if (value)
        *value = line.mid(equals + 1).trimmed();
    return true;
}

enum class Encoding { Utf8, Utf16LE, Utf16BE };

bool hasByteOrderMark(const QByteArray& bytes) {
    return bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
}

// UTF-16 is what some editors save as "Unicode": known by its byte order mark or, without one, by its first
// characters being Latin-1 ones, each beside a zero byte (text in UTF-8 has no zero bytes). Anything else is read
// as bytes, UTF-8 or not.
Encoding encodingOf(const QByteArray& bytes) {
    if (bytes.startsWith("\xFF\xFE"))
        return Encoding::Utf16LE;
    if (bytes.startsWith("\xFE\xFF"))
        return Encoding::Utf16BE;
    const qsizetype units = std::min<qsizetype>(bytes.size() / 2, 8);
    if (units < 2)
        return Encoding::Utf8;
    bool little = true;
    bool big = true;
    for (qsizetype i = 0; i < units; ++i) {
        const auto first = static_cast<unsigned char>(bytes[2 * i]);
        const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
        little = little && second == 0 && first != 0;
        big = big && first == 0 && second != 0;
    }
    return little ? Encoding::Utf16LE : big ? Encoding::Utf16BE : Encoding::Utf8;
}

} // namespace

std::optional<int> iniInteger(const QByteArray& text, const QByteArray& section, const QByteArray& key) {
    bool inSection = false;
    for (const QByteArray& line : text.split('\n')) {
        const QByteArray name = sectionName(line);
        if (!name.isEmpty()) {
            inSection = name.compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        QByteArray value;
        if (inSection && isKeyLine(line, key, &value)) {
            bool ok = false;
            const int number = value.toInt(&ok);
            return ok ? std::optional<int>(number) : std::nullopt;
        }
    }
    return std::nullopt;
}

QByteArray iniWithInteger(const QByteArray& text, const QByteArray& section, const QByteArray& key, int value) {
    // Lines keep their own ends; lines added take the file's (CRLF when its first line has one).
    const qsizetype firstBreak = text.indexOf('\n');
    const QByteArray lineEnd = firstBreak > 0 && text[firstBreak - 1] == '\r' ? "\r" : "";
    const QByteArray entry = key + '=' + QByteArray::number(value);
    QList<QByteArray> lines = text.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    else if (!lines.isEmpty() && !lineEnd.isEmpty() && !lines.last().endsWith('\r'))
        lines.last() += lineEnd; // the last line gets its end like the others
    bool inSection = false;
    qsizetype sectionEnd = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray name = sectionName(lines[i]);
        if (!name.isEmpty()) {
            inSection = name.compare(section, Qt::CaseInsensitive) == 0;
            if (inSection)
                sectionEnd = i + 1;
            continue;
        }
        if (inSection) {
            if (isKeyLine(lines[i], key, nullptr)) {
                lines[i] = entry + (lines[i].endsWith('\r') ? "\r" : "");
                return lines.join('\n') + '\n';
            }
            if (!lines[i].trimmed().isEmpty())
                sectionEnd = i + 1;
        }
    }
    if (sectionEnd < 0) {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines.append(lineEnd);
        lines.append('[' + section + ']' + lineEnd);
        lines.append(entry + lineEnd);
    } else {
        lines.insert(sectionEnd, entry + lineEnd);
    }
    return lines.join('\n') + '\n';
}

std::optional<QByteArray> decodedIni(const QByteArray& bytes) {
    const Encoding encoding = encodingOf(bytes);
    if (encoding == Encoding::Utf8)
        return bytes;
    const qsizetype mark = hasByteOrderMark(bytes) ? 2 : 0;
    if ((bytes.size() - mark) % 2 != 0)
        return std::nullopt;
    QStringDecoder decoder(encoding == Encoding::Utf16LE ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                           QStringConverter::Flag::Stateless);
    const QString text = decoder.decode(QByteArrayView(bytes).sliced(mark));
    if (decoder.hasError())
        return std::nullopt;
    return text.toUtf8();
}

std::optional<QByteArray> encodedIni(const QByteArray& text, const QByteArray& original) {
    const Encoding encoding = encodingOf(original);
    if (encoding == Encoding::Utf8)
        return text;
    QStringEncoder encoder(encoding == Encoding::Utf16LE ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                           QStringConverter::Flag::Stateless);
    const QString decoded = QString::fromUtf8(text);
    if (decoded.toUtf8() != text)
        return std::nullopt;
    QByteArray bytes = original.left(hasByteOrderMark(original) ? 2 : 0);
    bytes += QByteArray(encoder.encode(decoded));
    if (encoder.hasError())
        return std::nullopt;
    return bytes;
}

bool Settings::exists() const {
    return fileKindOf(m_path) != FileKind::Missing;
}

FileKind Settings::kind() const {
    return fileKindOf(m_path);
}

int Settings::readBreakDay() const {
    QByteArray bytes;
    if (!readRegular(m_path, kLargestFile, &bytes))
        return kDefaultBreakDay;
    const std::optional<QByteArray> text = decodedIni(bytes);
    if (!text)
        return kDefaultBreakDay;
    return iniInteger(*text, "Slantvis", "Startdag").value_or(kDefaultBreakDay);
}

void Settings::writeBreakDay(int day) const {
    // Every byte of the old file is kept apart from the one key; a file too large to hold, one that is not a
    // regular file, or one in an encoding that would not read back the same, is left alone.
    const FileKind found = fileKindOf(m_path);
    const auto refuse = [this] {
        throw Error(QStringLiteral("Unable to write to %1").arg(QDir::toNativeSeparators(m_path)));
    };
    QByteArray bytes;
    if (found == FileKind::Regular) {
        if (!readRegular(m_path, kLargestFile, &bytes) || bytes.size() > kLargestFile)
            refuse();
    } else if (found != FileKind::Missing) {
        refuse();
    }
    const std::optional<QByteArray> text = decodedIni(bytes);
    if (!text)
        refuse();
    const std::optional<QByteArray> updated = encodedIni(iniWithInteger(*text, "Slantvis", "Startdag", day), bytes);
    if (!updated)
        refuse();
    // The value it already holds: nothing to write (the start-up sets the control from the file).
    if (found == FileKind::Regular && *updated == bytes)
        return;
    if (!replaceFileContents(m_path, *updated))
        refuse();
}

} // namespace store
