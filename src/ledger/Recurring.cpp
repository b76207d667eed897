/*
 * Saves, deletes and books recurring expenses kept in the Period table. Each change runs inside a
 * store transaction and an UndoRecording that is finished before the commit, and the session
 * announces the change after the commit. Booking walks the rows by their next date, reads each due
 * row again inside its own transaction through bookCurrent, and collects the rows it could not
 * book into a BookingReport.
 */
#include "ledger/Recurring.h"

#include "ledger/Accounts.h"
#include "ledger/Amounts.h"
#include "ledger/Entries.h"
#include "ledger/Session.h"
#include "ledger/Undo.h"

#include <limits>
#include <optional>

namespace ledger {

Result<qint64> saveRecurring(Session& session, const NewRecurring& recurring) {
    // The first failing check decides the refusal, and no transaction is opened until all of them
    // pass.
    const Refusal amountRefusal = checkTypedAmount(recurring.amount, AmountRule::NonZero);
    if (amountRefusal != Refusal::None)
        return Result<qint64>::refused(amountRefusal);
    if (recurring.name.isEmpty())
        return Result<qint64>::refused(Refusal::NoName);
    if (recurring.category.isEmpty())
        return Result<qint64>::refused(Refusal::NoCategory);
    if (recurring.accountKey.isEmpty())
        return Result<qint64>::refused(Refusal::NoAccount);
    if (!recurring.first.isValid())
        return Result<qint64>::refused(Refusal::NoFirstDate);
    store::Table& period = session.period;
    store::Transaction transaction(session.database);
    UndoRecording recording(session, QStringLiteral("ny återkommande utgift %1").arg(recurring.name));
    period.append();
    period.setAmount(u"PeriodSumma", recurring.amount.amount);
    period.setText(u"PeriodNamn", recurring.name);
    period.setText(u"PeriodKP", recurring.category);
    period.setInteger(u"PeriodIntervall", recurring.interval);
    period.setText(u"PeriodKonto", recurring.accountKey);
    period.setDateTime(u"PeriodNext", recurring.first.startOfDay());
    period.post();
    recording.finish();
    transaction.commit();
    // Read after the commit from the cursor, which post() left on the new row.
    const qint64 id = period.currentRowId();
    session.announce(Change::Recurring);
    return {Refusal::None, id};
}

Result<> deleteRecurring(Session& session, qint64 id) {
    store::Table& period = session.period;
    // Moving to the row both tests that it is stored and makes it the row that deleteCurrent()
    // removes and whose name labels the undo step.
    if (!period.moveToRowId(id))
        return Result<>::refused(Refusal::NoSuchRow);
    {
        // The block closes the transaction and the recording before the table is refreshed and the
        // change is announced.
        store::Transaction transaction(session.database);
        UndoRecording recording(session,
                                QStringLiteral("radering av återkommande utgift %1").arg(period.asText(u"PeriodNamn")));
        period.deleteCurrent();
        recording.finish();
        transaction.commit();
    }
    period.refresh();
    session.announce(Change::Recurring);
    return {};
}

namespace {

// An invalid date is never due, while a date equal to now already is.
bool isDueAt(const QDateTime& next, const QDateTime& now) {
    return next.isValid() && next <= now;
}

struct Skip {
    SkipReason reason;
    QString why;
};

// Books the recurring expense the cursor is on when it is still due; what kept it from being booked otherwise.
std::optional<Skip> bookCurrent(Session& session, const QDateTime& now, bool* booked) {
    store::Table& period = session.period;
    QDateTime due;
    std::int64_t interval = 0;
    QString account;
    QString category;
    Amount amount = 0;
    try {
        // The typed reads of a row in hand only convert its values.
        due = period.asDateTime(u"PeriodNext");
        interval = period.asInteger(u"PeriodIntervall");
        account = period.asText(u"PeriodKonto");
        category = period.asText(u"PeriodKP");
        amount = period.asAmount(u"PeriodSumma");
    } catch (const store::Error& e) {
        return Skip{SkipReason::Unreadable, e.message()};
    }
    if (!isDueAt(due, now))
        return std::nullopt; // booked meanwhile
    // addMonths takes an int, so the interval must fit in one; zero or a negative interval would
    // never move the date forward.
    if (interval <= 0 || interval > std::numeric_limits<int>::max())
        return Skip{SkipReason::BadInterval,
                    QStringLiteral("intervallet %1 är inte ett positivt antal månader.").arg(interval)};
    const QDateTime next = due.addMonths(static_cast<int>(interval));
    // A date far beyond the calendar's end comes back wrapped round, before the due date.
    if (!next.isValid() || next <= due || next.date().year() > 9999)
        return Skip{SkipReason::BeyondCalendar, QStringLiteral("nästa datum för avdrag hamnar efter år 9999.")};
    if (!locateAccount(session, account))
        return Skip{SkipReason::AccountGone, QStringLiteral("kontot med id %1 finns inte längre.").arg(account)};
    // The new balance is the old one less the amount: 500 and 120 give 380, and an amount of -50
    // gives 550. A result that does not fit is refused before anything is written.
    const std::optional<Amount> balance = store::checkedDifference(session.konto.asAmount(u"Ksumma"), amount);
    if (!balance)
        return Skip{SkipReason::WouldOverflow,
                    QStringLiteral("kontots saldo skulle bli större än vad programmet kan lagra.")};
    // The due date as the user reads it: the entry row's date, and the change's name.
    const QString dueText = period.asText(u"PeriodNext");
    UndoRecording recording(session, QStringLiteral("återkommande utgift %1 %2, %3")
                                         .arg(period.asText(u"PeriodNamn"), store::money2(amount), dueText));
    // This category still changes the balance and moves the date on, but writes no expense row.
    if (category != kNoExpenseRowCategory)
        writeEntryRow(session, EntryKind::Expense,
                      {dueText, account, {due.date().year(), due.date().month()}, amount, category});
    session.konto.edit();
    session.konto.setAmount(u"Ksumma", *balance);
    session.konto.post();
    // The date moves on by one interval only, so a row several intervals behind stays due for
    // later calls.
    period.edit();
    period.setDateTime(u"PeriodNext", next);
    period.post();
    recording.finish();
    *booked = true;
    return std::nullopt;
}

} // namespace

// Each due row gets its own transaction, so when a later booking throws, the earlier ones stay
// committed.
BookingReport bookDueRecurring(Session& session, const QDateTime& now) {
    BookingReport report;
    store::Table& period = session.period;
    // The cursors go from row to row for every booking: the views follow them once, to where they end.
    store::Table::CursorHold heldPeriod(period);
    store::Table::CursorHold heldAccount(session.konto);
    store::Table::CursorHold heldExpense(session.utgift);
    period.first();
    const auto skip = [&](qint64 id, const Skip& why) {
        // The name is read by moving to the row; a row that can no longer be found is reported
        // with an empty name.
        const QString name = period.moveToRowId(id) ? period.asText(u"PeriodNamn") : QString();
        report.skipped.push_back({id, name, why.reason, why.why});
    };
    for (const auto& [id, next] : period.columnInOrder(u"PeriodNext")) {
        const QDateTime due = store::Table::toDateTime(next);
        // A row without a readable next date is never due: it is named, so that it is not forgotten.
        if (!due.isValid()) {
            // A stored value that does not convert is Unreadable; a missing value is NoNextDate.
            skip(id, next.isValid()
                         ? Skip{SkipReason::Unreadable, QStringLiteral("datumet för nästa avdrag går inte att läsa.")}
                         : Skip{SkipReason::NoNextDate, QStringLiteral("det saknar datum för nästa avdrag.")});
            continue;
        }
        if (!isDueAt(due, now))
            continue;
        // The booking's reads share its transaction; one that writes nothing commits nothing to disk.
        store::Transaction booking(session.database);
        // A row deleted after the column was read is passed over; its empty transaction is still
        // committed.
        if (!period.moveToRowId(id)) {
            booking.commit();
            continue;
        }
        bool booked = false;
        const std::optional<Skip> skipped = bookCurrent(session, now, &booked);
        booking.commit();
        if (booked)
            ++report.booked;
        if (skipped)
            skip(id, *skipped);
    }
    // The holds are released only after this final move and refresh, and nothing is announced when
    // no row was booked, even if some were skipped.
    period.last();
    period.refresh();
    heldExpense.release();
    heldAccount.release();
    heldPeriod.release();
    if (report.booked > 0)
        session.announce(Changes(Change::Balances) | Change::Entries | Change::Recurring);
    return report;
}

} // namespace ledger
