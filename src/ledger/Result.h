#pragma once

#include <variant>

namespace ledger {

// Why an operation wrote nothing. Each window says it in its own words; store failures are exceptions instead.
enum class Refusal {
    None,
    NoAccount,        // no account chosen
    NoCategory,       // no category chosen
    NoName,           // no name given
    NoType,           // no account type given
    NoAmount,         // the amount is zero (or, where it must be positive, not above zero)
    NotAnAmount,      // the text typed as an amount is no amount
    AmountTooLarge,   // more than the program takes as one amount
    NoFirstDate,      // no readable first date of a recurring expense
    AccountGone,      // the chosen account no longer exists
    WouldOverflow,    // the balance would not fit in an amount
    SameAccount,      // a transfer from an account to itself
    NotCovered,       // the balance does not cover a transfer
    NumberTaken,      // the category number is already in the chart
    GroupRow,         // a group row's budget is not edited
    NoSuchRow,        // the row to change or delete is not stored (any more)
    NothingToUndo,    // no change left to take back
    NothingToRedo,    // no change taken back to make again
    ChangedElsewhere, // a row the change wrote was changed outside the program since
    StillUsed,        // a row the change would remove is used by rows added since
    DamagedCopy,      // a backup copy that cannot be restored (damaged, or of a newer version)
};

// An operation's outcome: a value, or the refusal that stopped it before anything was written.
template <typename T = std::monostate> struct [[nodiscard]] Result {
    Refusal refusal = Refusal::None;
    T value{};

    bool ok() const { return refusal == Refusal::None; }
    static Result refused(Refusal why) { return Result{why, T{}}; }
};

} // namespace ledger
