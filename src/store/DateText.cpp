#include "store/DateText.h"

#include <vector>

namespace store {

namespace {

// A run of one format letter outside quoted text.
struct Section {
    QChar letter;
    qsizetype start;
    qsizetype length;
};

std::vector<Section> sectionsOf(const QString& format) {
    std::vector<Section> sections;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        if (!quoted && (c == QLatin1Char('d') || c == QLatin1Char('M') || c == QLatin1Char('y'))) {
            while (end < format.size() && format[end] == c)
                ++end;
            sections.push_back({c, i, end - i});
        }
        i = end;
    }
    return sections;
}

// Day and month as numbers (not names), each of which reads one or two digits.
bool isNumeric(const Section& section) {
    return section.letter == QLatin1Char('y') || section.length <= 2;
}

// `format` with each of its sections replaced by what `replace` makes of it, quoted text kept.
template <typename Replace> QString rewritten(const QString& format, Replace replace) {
    QString result;
    qsizetype copied = 0;
    for (const Section& section : sectionsOf(format)) {
        result += format.mid(copied, section.start - copied);
        result += replace(section);
        copied = section.start + section.length;
    }
    return result + format.mid(copied);
}

// The year of `twoDigits` (0..99) that lies nearest `today`: within fifty years before or after it.
int nearestYear(int twoDigits, const QDate& today) {
    const int current = today.isValid() ? today.year() : QDate::currentDate().year();
    int year = current - current % 100 + twoDigits;
    if (year > current + 50)
        year -= 100;
    else if (year <= current - 50)
        year += 100;
    return year;
}

struct DigitRun {
    qsizetype start;
    qsizetype length;
};

std::vector<DigitRun> digitRuns(const QString& text) {
    std::vector<DigitRun> runs;
    for (qsizetype i = 0; i < text.size();) {
        if (!text[i].isDigit()) {
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        while (end < text.size() && text[end].isDigit())
            ++end;
        runs.push_back({i, end - i});
        i = end;
    }
    return runs;
}

// `text` with a short year written out in four digits, when its numbers match the format's one for one. A short
// year has one or two digits, or four with a value below 100 (a picker pads a typed "05" to "0005"); an empty
// text comes back when the year has three digits or more than four.
QString withFourDigitYear(const QString& text, const QString& format, const QDate& today, const QLocale& locale) {
    std::vector<Section> numeric;
    for (const Section& section : sectionsOf(format))
        if (isNumeric(section))
            numeric.push_back(section);
    const std::vector<DigitRun> runs = digitRuns(text);
    if (runs.size() != numeric.size())
        return text;
    for (size_t i = 0; i < runs.size(); ++i) {
        if (numeric[i].letter != QLatin1Char('y'))
            continue;
        const DigitRun run = runs[i];
        if (run.length == 3 || run.length > 4)
            return {};
        int value = 0;
        for (qsizetype k = run.start; k < run.start + run.length; ++k)
            value = value * 10 + text[k].digitValue();
        if (value >= 100)
            return text;
        const QString year = locale.toString(QDate(nearestYear(value, today), 1, 1), QStringLiteral("yyyy"));
        return QString(text).replace(run.start, run.length, year);
    }
    return text;
}

// The date `text` names in `format` (day and month of one or two digits, a short year widened), or a null date.
QDate readIn(const QString& text, const QString& format, const QDate& today, const QLocale& locale) {
    const QString widened = withFourDigitYear(text, format, today, locale);
    if (widened.isEmpty())
        return {};
    const QString reading = rewritten(format, [](const Section& section) {
        return isNumeric(section) && section.letter != QLatin1Char('y') ? QString(section.letter)
                                                                        : QString(section.length, section.letter);
    });
    return locale.toDate(widened, reading);
}

} // namespace

QString dateFormat(const QLocale& locale) {
    return rewritten(locale.dateFormat(QLocale::ShortFormat), [](const Section& section) {
        return section.letter == QLatin1Char('y') ? QStringLiteral("yyyy") : QString(section.length, section.letter);
    });
}

QString dateText(const QDate& date, const QLocale& locale) {
    return locale.toString(date, dateFormat(locale));
}

QDate parseDateText(const QString& text, const QDate& today, const QLocale& locale) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.size() > 64)
        return {};
    QDate date = readIn(trimmed, dateFormat(locale), today, locale);
    if (!date.isValid())
        date = readIn(trimmed, QStringLiteral("yyyy-MM-dd"), today, QLocale::c());
    return date.isValid() && date.year() >= 1 && date.year() <= 9999 ? date : QDate();
}

} // namespace store
