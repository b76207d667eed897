/*
 * Keeps money as a signed 64-bit count of units with four decimal places, and converts between
 * that and text. parseAmount reads a locale's written number exactly in 128 bits, so input that is
 * too large is recognised rather than wrapped, and it rounds past the fourth decimal half to even.
 * divideHalfEven gives the same rounding when wholeUnits, fixed2 and money2 drop digits. The
 * formatCell helpers parse only grid text whose separators group by threes.
 */
#include "store/Amount.h"

#include <limits>

namespace store {

namespace {

// The 128-bit integers of GCC and clang: amounts are read exactly past 64 bits before they are refused.
__extension__ using Int128 = __int128;
__extension__ using UInt128 = unsigned __int128;

} // namespace

// Divides with a half rounded to the even quotient. b must be positive, since the remainder is
// compared with b. For example, 250/100 gives 2, 350/100 gives 4 and -350/100 gives -4.
std::int64_t divideHalfEven(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    std::int64_t r = a % b; // same sign as a
    const std::int64_t twice = (r < 0 ? -r : r) * 2;
    if (twice > b || (twice == b && (q % 2 != 0)))
        q += (a < 0) ? -1 : 1;
    return q;
}

// Returns nothing instead of wrapping when the exact result does not fit in an Amount.
std::optional<Amount> checkedSum(Amount a, Amount b) {
    Amount result = 0;
    if (__builtin_add_overflow(a, b, &result))
        return std::nullopt;
    return result;
}

std::optional<Amount> checkedDifference(Amount a, Amount b) {
    Amount result = 0;
    if (__builtin_sub_overflow(a, b, &result))
        return std::nullopt;
    return result;
}

std::int64_t wholeUnits(Amount amount) {
    return divideHalfEven(amount, kUnitsPerWhole);
}

namespace {

// Spaces, no-break spaces and narrow no-break spaces always group; the locale's separator groups
// only when it is one character.
bool isGroupSeparator(QChar c, QStringView group) {
    return c == QLatin1Char(' ') || c == QChar(0x00A0) || c == QChar(0x202F) || (group.size() == 1 && c == group[0]);
}

bool isBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QChar(0x00A0) || c == QChar(0x202F) || c == QLatin1Char('\t');
}

QStringView trimmedBlanks(QStringView text) {
    while (!text.isEmpty() && isBlank(text.front()))
        text = text.mid(1);
    while (!text.isEmpty() && isBlank(text.back()))
        text.chop(1);
    return text;
}

// The whole-number part without its group separators, or nothing when a separator stands anywhere but between
// groups of three digits ("1 234 567", not "12 34" nor "1234 567").
std::optional<QString> withoutGrouping(QStringView whole, QStringView group) {
    QString digits;
    digits.reserve(whole.size());
    qsizetype groupLength = 0;
    bool grouped = false;
    for (const QChar c : whole) {
        if (isGroupSeparator(c, group)) {
            // Refuses a separator with no digits before it (leading or doubled), a later group not
            // of three, or a first group longer than three. "12 345" becomes "12345". Other
            // characters are kept and judged later.
            if (groupLength == 0 || (grouped && groupLength != 3) || (!grouped && groupLength > 3))
                return std::nullopt;
            grouped = true;
            groupLength = 0;
            continue;
        }
        digits.append(c);
        ++groupLength;
    }
    if (grouped && groupLength != 3)
        return std::nullopt;
    return digits;
}

} // namespace

// Reads the sign first, then checks grouping on the whole part, then adds up digits in 128 bits,
// keeping four decimals and using the rest only for rounding.
ParsedAmount parseAmount(QStringView text, const QLocale& locale) {
    const QString group = locale.groupSeparator();
    const QString decimal = locale.decimalPoint();
    const QString minus = locale.negativeSign();
    const QString plus = locale.positiveSign();

    QStringView rest = trimmedBlanks(text);
    if (rest.isEmpty())
        return {ParseStatus::Empty, 0};
    bool negative = false;
    // The locale's minus, ASCII '-' and U+2212 all negate. Blanks after a sign are allowed, so "-
    // 12" reads as -12.
    if (rest.startsWith(minus) || rest.startsWith(QLatin1Char('-')) || rest.startsWith(QChar(0x2212))) {
        negative = true;
        rest = trimmedBlanks(rest.mid(rest.startsWith(minus) ? minus.size() : 1));
    } else if (rest.startsWith(plus) || rest.startsWith(QLatin1Char('+'))) {
        rest = trimmedBlanks(rest.mid(rest.startsWith(plus) ? plus.size() : 1));
    }
    // Group separators count only where they group thousands; anywhere else the text is not an amount.
    const qsizetype point = rest.indexOf(decimal);
    const std::optional<QString> whole = withoutGrouping(point < 0 ? rest : rest.left(point), group);
    if (!whole)
        return {ParseStatus::Invalid, 0};
    const QString cleaned = point < 0 ? *whole : *whole + rest.mid(point).toString();
    rest = cleaned;

    // Digits before and after the decimal separator, kept exactly.
    UInt128 units = 0;
    int decimals = 0;
    bool seenDigit = false;
    bool seenPoint = false;
    int roundingDigit = -1;
    bool stickyBeyond = false;
    constexpr UInt128 kLimit = static_cast<UInt128>(std::numeric_limits<std::int64_t>::max()) + 1;
    bool tooLarge = false;
    for (qsizetype i = 0; i < rest.size(); ++i) {
        const QChar c = rest[i];
        // Only the first decimal separator is consumed. A second one reaches the digit test and
        // makes the text Invalid, as does any non-ASCII digit.
        if (!seenPoint && (rest.mid(i).startsWith(decimal))) {
            seenPoint = true;
            i += decimal.size() - 1;
            continue;
        }
        const int digit = c.digitValue();
        if (digit < 0 || c.unicode() > 0x7F)
            return {ParseStatus::Invalid, 0};
        seenDigit = true;
        if (seenPoint) {
            if (decimals < 4) {
                if (!tooLarge)
                    units = units * 10 + static_cast<unsigned>(digit);
                ++decimals;
            } else if (roundingDigit < 0) {
                roundingDigit = digit;
            } else if (digit != 0) {
                stickyBeyond = true;
            }
        } else if (!tooLarge) {
            units = units * 10 + static_cast<unsigned>(digit);
        }
        // Past this bound, digits stop being added but are still checked, so a later bad character
        // gives Invalid rather than TooLarge. The bound keeps the later scaling by up to 10000
        // inside 128 bits.
        if (units > kLimit * 10000)
            tooLarge = true;
    }
    if (!seenDigit)
        return {ParseStatus::Invalid, 0};
    if (tooLarge)
        return {ParseStatus::TooLarge, 0};
    for (; decimals < 4; ++decimals)
        units *= 10;
    // Rounds half to even on the fourth decimal: "0.00005" stays 0, "0.00015" becomes 0.0002, and
    // "0.000051" rounds up through the sticky digit.
    if (roundingDigit > 5 || (roundingDigit == 5 && (stickyBeyond || (units % 2) != 0)))
        units += 1;
    // The negative side may reach one unit further, so the most negative Amount can still be read.
    if (units > (negative ? kLimit : kLimit - 1))
        return {ParseStatus::TooLarge, 0};
    const auto value =
        negative ? static_cast<std::int64_t>(-static_cast<Int128>(units)) : static_cast<std::int64_t>(units);
    return {ParseStatus::Ok, value};
}

QString plainDecimal(Amount amount, const QLocale& locale) {
    const bool negative = amount < 0;
    const UInt128 magnitude =
        negative ? static_cast<UInt128>(-static_cast<Int128>(amount)) : static_cast<UInt128>(amount);
    const auto whole = static_cast<unsigned long long>(magnitude / kUnitsPerWhole);
    auto fraction = static_cast<unsigned>(magnitude % kUnitsPerWhole);
    QString text = QString::number(whole);
    if (fraction != 0) {
        // The fraction is padded to four digits and its trailing zeros are dropped, so 500 prints
        // as "05". A whole amount gets no decimal sign.
        QString digits = QStringLiteral("%1").arg(fraction, 4, 10, QLatin1Char('0'));
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        text += locale.decimalPoint() + digits;
    }
    return negative ? locale.negativeSign() + text : text;
}

QString fixed2(Amount amount, const QLocale& locale) {
    const std::int64_t cents = divideHalfEven(amount, 100);
    const bool negative = cents < 0;
    const unsigned long long magnitude =
        negative ? static_cast<unsigned long long>(-(cents + 1)) + 1 : static_cast<unsigned long long>(cents);
    const QString text = QString::number(magnitude / 100) + locale.decimalPoint() +
                         QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
    return negative ? locale.negativeSign() + text : text;
}

QString money2(Amount amount, const QLocale& locale) {
    const std::int64_t cents = divideHalfEven(amount, 100);
    return locale.toCurrencyString(static_cast<double>(cents) / 100.0, locale.currencySymbol(), 2);
}

namespace {

// A grid cell holds a number only when its separators group the whole part by threes, as a written number does:
// "05.03.2026" in de_DE is a date, not 5032026.
bool groupsByThrees(QStringView text, const QLocale& locale) {
    const QString group = locale.groupSeparator();
    const qsizetype point = text.indexOf(locale.decimalPoint());
    const QStringView whole = point < 0 ? text : text.left(point);
    const QStringView fraction = point < 0 ? QStringView() : text.mid(point + locale.decimalPoint().size());
    for (const QChar c : fraction)
        if (isGroupSeparator(c, group))
            return false;
    qsizetype digitsInGroup = 0;
    bool grouped = false;
    for (const QChar c : whole) {
        if (isGroupSeparator(c, group)) {
            // Uses the same threes rule as withoutGrouping, but skips characters that are neither
            // digits nor separators, and refuses any separator in the fraction.
            if (digitsInGroup == 0 || digitsInGroup > 3 || (grouped && digitsInGroup != 3))
                return false;
            grouped = true;
            digitsInGroup = 0;
        } else if (c.isDigit()) {
            ++digitsInGroup;
        }
    }
    return !grouped || digitsInGroup == 3;
}

template <typename Format> QString formatCell(const QString& text, const QLocale& locale, Format format) {
    // Text that fails either check comes back unchanged, so dates and labels in a grid are not
    // reformatted.
    if (!groupsByThrees(text, locale))
        return text;
    const ParsedAmount parsed = parseAmount(text, locale);
    if (parsed.status != ParseStatus::Ok)
        return text;
    return format(parsed.amount);
}

} // namespace

QString formatCellFixed2(const QString& text, const QLocale& locale) {
    return formatCell(text, locale, [&](Amount a) { return fixed2(a, locale); });
}

QString formatCellMoney2(const QString& text, const QLocale& locale) {
    return formatCell(text, locale, [&](Amount a) { return money2(a, locale); });
}

QString formatCellWhole(const QString& text, const QLocale& locale) {
    return formatCell(text, locale, [&](Amount a) { return QString::number(wholeUnits(a)); });
}

} // namespace store
