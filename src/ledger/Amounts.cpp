/*
 * Turns a typed amount into a refusal or Refusal::None, and a stored budget of any column type
 * into a whole number. The two functions share no state and move no cursor.
 */
#include "ledger/Amounts.h"

#include <QLocale>
#include <QVariant>
#include <cmath>

namespace ledger {

Refusal checkTypedAmount(const store::ParsedAmount& typed, AmountRule rule) {
    switch (typed.status) {
    case store::ParseStatus::TooLarge:
        return Refusal::AmountTooLarge;
    case store::ParseStatus::Invalid:
        return Refusal::NotAnAmount;
    case store::ParseStatus::Empty:
        return Refusal::NoAmount;
    case store::ParseStatus::Ok:
        break;
    }
    // An Ok parse can still lie beyond kLargestAmount on either side, so the range is checked
    // again here.
    if (typed.amount > store::kLargestAmount || typed.amount < -store::kLargestAmount)
        return Refusal::AmountTooLarge;
    if (rule == AmountRule::Positive ? typed.amount <= 0 : typed.amount == 0)
        return Refusal::NoAmount;
    return Refusal::None;
}

qint64 wholeBudget(const QVariant& stored) {
    switch (stored.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        return stored.toLongLong();
    case QMetaType::Double: {
        const double value = stored.toDouble();
        // nearbyint rounds a half to the even neighbour in the default rounding mode.
        return std::isfinite(value) && std::fabs(value) < 9e15 ? static_cast<qint64>(std::nearbyint(value)) : 0;
    }
    case QMetaType::QString: {
        const store::ParsedAmount parsed = store::parseAmount(stored.toString(), QLocale::c());
        // Text is parsed in the C locale, with a decimal point rather than a comma; text the
        // parser does not accept gives 0.
        return parsed.status == store::ParseStatus::Ok ? store::wholeUnits(parsed.amount) : 0;
    }
    default:
        return 0;
    }
}

} // namespace ledger
