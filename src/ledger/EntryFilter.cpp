/*
 * Decides whether a filter sets anything and turns its search text into a case-blind GLOB pattern.
 */
#include "ledger/EntryFilter.h"

namespace ledger {

// Text made only of spaces counts as empty.
bool EntryFilter::isEmpty() const {
    return text.trimmed().isEmpty() && !amountFrom && !amountTo && dateFrom.isNull() && dateTo.isNull() && year == 0 &&
           month == 0 && accountKey.isEmpty() && category.isEmpty();
}

// Wraps each character: "aB*" gives "*[aA][bB][*]*", letters matching in both cases and GLOB's own
// signs matching as themselves.
QString containsPattern(const QString& text) {
    QString pattern(QLatin1Char('*'));
    for (const QChar c : text) {
        const QChar lower = c.toLower();
        const QChar upper = c.toUpper();
        if (lower != upper) {
            // A title-case letter (ǅ) is neither its lower nor its upper case.
            pattern += QLatin1Char('[') + lower + upper;
            if (c != lower && c != upper)
                pattern += c;
            pattern += QLatin1Char(']');
        } else if (c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('[')) {
            pattern += QLatin1Char('[') + c + QLatin1Char(']');
        } else {
            pattern += c;
        }
    }
    return pattern + QLatin1Char('*');
}

} // namespace ledger
