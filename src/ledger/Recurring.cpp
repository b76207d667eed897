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
    const qint64 id = period.currentRowId();
    session.announce(Change::Recurring);
    return {Refusal::None, id};
}

Result<> deleteRecurring(Session& session, qint64 id) {
    store::Table& period = session.period;
    if (!period.moveToRowId(id))
        return Result<>::refused(Refusal::NoSuchRow);
    {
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

// A stored whole number: an integer, or a text of one. A number with decimals is no interval.
std::optional<qint64> storedWholeNumber(const QVariant& stored) {
    if (stored.typeId() == QMetaType::LongLong || stored.typeId() == QMetaType::Int)
        return stored.toLongLong();
    if (stored.typeId() != QMetaType::QString)
        return std::nullopt;
    bool ok = false;
    const qlonglong number = stored.toString().trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

// A stored amount: a count of units, empty as 0, or a text of a number.
std::optional<Amount> storedAmount(const QVariant& stored) {
    if (!stored.isValid())
        return 0;
    if (stored.typeId() == QMetaType::LongLong || stored.typeId() == QMetaType::Int)
        return stored.toLongLong();
    if (stored.typeId() != QMetaType::QString)
        return std::nullopt;
    const store::ParsedAmount parsed = store::parseAmount(stored.toString());
    return parsed.status == store::ParseStatus::Ok ? std::optional<Amount>(parsed.amount) : std::nullopt;
}

bool isDueAt(const QDateTime& next, const QDateTime& now) {
    return next.isValid() && next <= now;
}

// Books the recurring expense the cursor is on when it is still due; what kept it from being booked otherwise.
std::optional<SkipReason> bookCurrent(Session& session, const QDateTime& now, bool* booked) {
    store::Table& period = session.period;
    const QVariant storedNext = period.value(u"PeriodNext");
    const QDateTime due = store::Table::toDateTime(storedNext);
    if (!due.isValid())
        return storedNext.isValid() ? std::optional(SkipReason::Unreadable) : std::nullopt;
    if (!isDueAt(due, now))
        return std::nullopt; // booked meanwhile
    const std::optional<qint64> interval = storedWholeNumber(period.value(u"PeriodIntervall"));
    const std::optional<Amount> amount = storedAmount(period.value(u"PeriodSumma"));
    if (!interval || !amount)
        return SkipReason::Unreadable;
    if (*interval <= 0 || *interval > std::numeric_limits<int>::max())
        return SkipReason::BadInterval;
    const QString account = period.asText(u"PeriodKonto");
    const QString category = period.asText(u"PeriodKP");
    if (!locateAccount(session, account))
        return SkipReason::AccountGone;
    const std::optional<Amount> balance = store::checkedDifference(session.konto.asAmount(u"Ksumma"), *amount);
    if (!balance)
        return SkipReason::WouldOverflow;
    UndoRecording recording(
        session, QStringLiteral("återkommande utgift %1 %2, %3")
                     .arg(period.asText(u"PeriodNamn"), store::money2(*amount), period.asText(u"PeriodNext")));
    if (category != kNoExpenseRowCategory)
        writeEntryRow(
            session, EntryKind::Expense,
            {period.asText(u"PeriodNext"), account, {due.date().year(), due.date().month()}, *amount, category});
    session.konto.edit();
    session.konto.setAmount(u"Ksumma", *balance);
    session.konto.post();
    period.edit();
    period.setDateTime(u"PeriodNext", due.addMonths(static_cast<int>(*interval)));
    period.post();
    recording.finish();
    *booked = true;
    return std::nullopt;
}

} // namespace

BookingReport bookDueRecurring(Session& session, const QDateTime& now) {
    BookingReport report;
    store::Table& period = session.period;
    period.first();
    for (const auto& [id, next] : period.columnInOrder(u"PeriodNext")) {
        const QDateTime due = store::Table::toDateTime(next);
        // A next date that names no date is never due; one that cannot be read is reported once here.
        if (due.isValid() && !isDueAt(due, now))
            continue;
        if (!due.isValid() && !next.isValid())
            continue;
        // The booking's reads share its transaction; one that writes nothing commits nothing to disk.
        store::Transaction booking(session.database);
        if (!period.moveToRowId(id)) {
            booking.commit();
            continue;
        }
        bool booked = false;
        const std::optional<SkipReason> skipped = bookCurrent(session, now, &booked);
        booking.commit();
        if (booked)
            ++report.booked;
        if (skipped)
            report.skipped.push_back({id, period.asText(u"PeriodNamn"), *skipped});
    }
    period.last();
    period.refresh();
    if (report.booked > 0)
        session.announce(Changes(Change::Accounts) | Change::Entries | Change::Recurring);
    return report;
}

} // namespace ledger
