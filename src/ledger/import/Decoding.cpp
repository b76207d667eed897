/*
 * Turns a bank file's bytes into text by trying encodings in a fixed order. It tries a byte-order
 * mark first, then UTF-16 recognised by where ASCII's zero bytes fall, then strict UTF-8.
 * Windows-1252 comes last and accepts any byte sequence. looksBinary then checks the decoded text.
 */
#include "ledger/import/Decoding.h"

#include <QStringDecoder>

namespace ledger::import {

namespace {

// Windows-1252 differs from Latin-1 in 0x80..0x9F; the five bytes it leaves undefined stay control characters.
constexpr char16_t kWindows1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                           0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                           0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                           0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Maps each byte to one character, 0x80..0x9F through the table and all others to the same code
// point, so the text is as long as the input.
QString fromWindows1252(const QByteArray& bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        *out++ = byte >= 0x80 && byte < 0xA0 ? QChar(kWindows1252High[byte - 0x80]) : QChar(char16_t(byte));
    }
    return text;
}

bool isValidUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(bytes); // decoding happens on conversion
    return !decoder.hasError();
}

// UTF-16 without a mark: the zero bytes of ASCII text stand at every other place.
std::optional<QStringDecoder::Encoding> unmarkedUtf16(const QByteArray& bytes) {
    // Looks at up to the first 512 bytes, cut to an even count; fewer than 4 give no answer.
    const qsizetype n = std::min<qsizetype>(bytes.size() & ~qsizetype(1), 512);
    if (n < 4)
        return std::nullopt;
    int evenZeros = 0;
    int oddZeros = 0;
    for (qsizetype i = 0; i < n; i += 2) {
        evenZeros += bytes[i] == 0 ? 1 : 0;
        oddZeros += bytes[i + 1] == 0 ? 1 : 0;
    }
    const int pairs = static_cast<int>(n / 2);
    // Little-endian needs at least 80% of odd bytes zero and under 10% of even ones; 20 pairs of
    // ASCII in UTF-16LE give 20 odd zeros and none even.
    if (oddZeros * 10 >= pairs * 8 && evenZeros * 10 < pairs)
        return QStringDecoder::Utf16LE;
    if (evenZeros * 10 >= pairs * 8 && oddZeros * 10 < pairs)
        return QStringDecoder::Utf16BE;
    return std::nullopt;
}

} // namespace

QString decodeBankText(const QByteArray& bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    if (bytes.startsWith("\xFF\xFE"))
        return QStringDecoder(QStringDecoder::Utf16LE)(bytes.mid(2));
    if (bytes.startsWith("\xFE\xFF"))
        return QStringDecoder(QStringDecoder::Utf16BE)(bytes.mid(2));
    // Tested before UTF-8 because ASCII in UTF-16 is also valid UTF-8.
    if (const auto utf16 = unmarkedUtf16(bytes))
        return QStringDecoder(*utf16)(bytes);
    if (isValidUtf8(bytes))
        return QString::fromUtf8(bytes);
    return fromWindows1252(bytes);
}

// Checks only the first 4096 characters; tab, line feed, carriage return and form feed pass, while
// other C0 controls, DEL and C1 controls do not.
bool looksBinary(QStringView text) {
    for (const QChar c : text.left(4096)) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r' && u != 0x0C) || (u >= 0x7F && u < 0xA0))
            return true;
    }
    return false;
}

} // namespace ledger::import
