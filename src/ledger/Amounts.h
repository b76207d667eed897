#pragma once

#include "ledger/Result.h"
#include "store/Amount.h"

namespace ledger {

using store::Amount;

// What an amount typed by the user may be.
enum class AmountRule {
    NonZero,  // anything but zero
    Positive, // above zero
};

// Refusal::None for a typed amount the rule lets through; otherwise why not: AmountTooLarge (beyond what the
// program takes), NotAnAmount (text that is no amount) or NoAmount (an empty box, zero, or not above zero where
// it must be). An empty box counts as zero.
Refusal checkTypedAmount(const store::ParsedAmount& typed, AmountRule rule);

// A stored budget as a whole number: an integer as it is, a number with decimals to the nearest whole number,
// a half to the even neighbour; empty or anything else as 0.
qint64 wholeBudget(const QVariant& stored);

} // namespace ledger
