/*
 * Turns whole amounts into labels and tick positions for a chart's money axis. ticks picks one
 * round step size and lists the multiples of it that enclose the range and zero, and make builds a
 * category axis that puts a locale money label on each of those values.
 */
#include "budget/MoneyAxis.h"

#include <QCategoryAxis>
#include <QLocale>
#include <algorithm>

namespace moneyaxis {

QString label(qint64 whole) {
    // A default-built QLocale follows the application's default locale, so labels change with it;
    // the 0 asks for no decimals.
    const QLocale locale;
    return locale.toCurrencyString(static_cast<double>(whole), locale.currencySymbol(), 0);
}

std::vector<qint64> ticks(qint64 low, qint64 high) {
    // Widening the range to include zero first means a chart of only positive sums still starts at
    // zero.
    low = std::min<qint64>(low, 0);
    high = std::max<qint64>(high, 0);
    // Sums beyond some 10^17 are shown on a coarser axis rather than overflowing its arithmetic.
    constexpr qint64 kLimit = 100'000'000'000'000'000;
    low = std::max(low, -kLimit);
    high = std::min(high, kLimit);
    // Example: low -300, high 1200 give span 1500; the loop reaches power 100, where 1500 ≤ 2500
    // picks step 500; first becomes -500 and last 1500.
    const qint64 span = std::max<qint64>(high - low, 100);
    qint64 step = 1;
    for (qint64 power = 1;; power *= 10) {
        if (span <= 5 * power) {
            step = power;
            break;
        }
        if (span <= 10 * power) {
            step = 2 * power;
            break;
        }
        if (span <= 25 * power) {
            step = 5 * power;
            break;
        }
    }
    // Rounds outward: a negative low is rounded down to a multiple of step, a positive high up, so
    // the ticks always enclose both ends.
    const qint64 first = low >= 0 ? 0 : -((-low + step - 1) / step) * step;
    const qint64 last = high <= 0 ? 0 : ((high + step - 1) / step) * step;
    std::vector<qint64> values;
    for (qint64 value = first; value <= last; value += step)
        values.push_back(value);
    return values;
}

QCategoryAxis* make(qint64 low, qint64 high) {
    auto* axis = new QCategoryAxis;
    const std::vector<qint64> values = ticks(low, high);
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    axis->setStartValue(static_cast<double>(values.front()));
    for (const qint64 value : values)
        axis->append(label(value), static_cast<double>(value));
    axis->setRange(static_cast<double>(values.front()), static_cast<double>(values.back()));
    return axis;
}

} // namespace moneyaxis
