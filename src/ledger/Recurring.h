#pragma once

#include "ledger/Result.h"
#include "store/Amount.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <vector>

namespace ledger {

class Session;

struct NewRecurring {
    store::ParsedAmount amount; // may be negative: booking it raises the balance
    QString name;
    QString category;   // empty: none chosen
    QString accountKey; // empty: none chosen
    int interval = 1;   // months between bookings
    QDate first;        // invalid: none given
};

// Saves a recurring expense with its first date as the next date; it is booked from the next start on.
// Refusals, the first that applies: AmountTooLarge, NotAnAmount, NoAmount (zero), NoName, NoCategory, NoAccount,
// NoFirstDate. The recurring cursor is left on the new row.
Result<qint64> saveRecurring(Session& session, const NewRecurring& recurring);

// Deletes the recurring expense with `id`; what its bookings wrote stays. NoSuchRow when it is not stored.
Result<> deleteRecurring(Session& session, qint64 id);

// Why a recurring expense was not booked.
enum class SkipReason {
    NoNextDate,     // it has no next date, so it can never be booked
    Unreadable,     // its next date, interval or amount cannot be read
    BadInterval,    // its interval is not a positive number of months
    BeyondCalendar, // its next date would come after the year 9999
    AccountGone,    // its account no longer exists
    WouldOverflow,  // the balance would not fit in an amount
};

struct SkippedBooking {
    qint64 id = 0;
    QString name;
    SkipReason reason = SkipReason::Unreadable;
    QString why; // in Swedish, for the user: "kontot med id 7 finns inte längre."
};

struct BookingReport {
    int booked = 0;
    std::vector<SkippedBooking> skipped; // in table order
};

// Books every recurring expense due at `now` (its next date before now, or less than a millisecond from it):
// an expense row dated with the due date and filed under the due date's calendar month (not the break-day
// rule) — none for category 9900 —, the account's balance lowered by the amount, and the next date moved on by
// the interval, clamped to the month's last day. Each booking's reads and its three writes are one transaction,
// and the row is read again inside it: a row another program booked meanwhile is not booked twice. At most one
// booking per row and call, so a row several intervals behind catches up over several starts. Rows that cannot
// be booked are left as they are and reported, also those that are never due because they have no readable next
// date. The recurring cursor ends on the last row.
BookingReport bookDueRecurring(Session& session, const QDateTime& now);

} // namespace ledger
