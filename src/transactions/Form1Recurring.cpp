// Booking the recurring expenses that are due, once per start.
#include "app/Program.h"
#include "app/TForm1.h"

#include <QStringList>
#include <limits>
#include <utility>
#include <vector>

namespace {

const QString kNoExpenseRow = QStringLiteral("9900");

// When a row's stored next date makes it due: before now or less than a millisecond from it (stored times have
// millisecond resolution). A next date that names no date is never due.
bool isDueAt(const QDateTime& next, const QDateTime& now) {
    return next.isValid() && next <= now;
}

} // namespace

// Looks at each recurring expense once, in table order, and books the due ones: an Utgift row dated with the due
// date and filed under its calendar month (not the break-day rule), the account's balance lowered, and the next
// date moved on by the interval. At most one booking per row and start, so a row that is several intervals
// behind catches up over several starts. The three writes of a booking are one transaction: all or none.
// A row that cannot be booked is left as it is and named in one warning at the end, so that no row stays due
// unnoticed and no row keeps the program from starting: a value that cannot be read (a next date, an interval
// that is no whole number, an amount), an account that no longer exists, an interval that is not a positive
// number of months, a booking that would overflow the balance. Failures of the store end the booking.
// The next dates are read in one pass and only the due rows are visited; the cursor ends on the last row, as
// after stepping through them all.
// Books the Period row `rowid` when it can be; otherwise `whyNot` says why, and nothing is written.
void TForm1::bookDueRow(std::int64_t rowid, QString& whyNot) {
    Program& p = m_program;
    store::Table& period = p.period;
    if (!period.moveToRowId(rowid))
        return;
    QDateTime due;
    std::int64_t interval = 0;
    QString account;
    QString category;
    store::Amount amount = 0;
    try {
        due = period.asDateTime(u"PeriodNext");
        interval = period.asInteger(u"PeriodIntervall");
        account = period.asText(u"PeriodKonto");
        category = period.asText(u"PeriodKP");
        amount = period.asAmount(u"PeriodSumma");
    } catch (const store::Error& e) {
        whyNot = e.message();
        return;
    }
    if (interval <= 0 || interval > std::numeric_limits<int>::max()) {
        whyNot = QStringLiteral("intervallet %1 är inte ett positivt antal månader.").arg(interval);
        return;
    }
    const QDateTime next = due.addMonths(static_cast<int>(interval));
    // A date far beyond the calendar's end comes back wrapped round, before the due date.
    if (!next.isValid() || next <= due || next.date().year() > 9999) {
        whyNot = QStringLiteral("nästa datum för avdrag hamnar efter år 9999.");
        return;
    }
    // The account row by its key; without one the cursor is left on the first row, as a search from there would.
    if (!p.konto.locate(u"Konto", account)) {
        p.konto.first();
        whyNot = QStringLiteral("kontot med id %1 finns inte längre.").arg(account);
        return;
    }
    store::Amount balance = 0;
    if (__builtin_sub_overflow(p.konto.asAmount(u"Ksumma"), amount, &balance)) {
        whyNot = QStringLiteral("kontots saldo skulle bli större än vad programmet kan lagra.");
        return;
    }
    if (category != kNoExpenseRow) {
        p.utgift.append();
        p.utgift.setAmount(u"UtSumma", amount);
        p.utgift.setInteger(u"UtYear", due.date().year());
        p.utgift.setInteger(u"UtMonth", due.date().month());
        p.utgift.setText(u"UtDatum", period.asText(u"PeriodNext"));
        p.utgift.setText(u"UtKonto", account);
        p.utgift.setText(u"UtPKonto", category);
        p.utgift.post();
    }
    p.konto.edit();
    p.konto.setAmount(u"Ksumma", balance);
    p.konto.post();
    period.edit();
    period.setDateTime(u"PeriodNext", next);
    period.post();
}

void TForm1::kollaPeriod() {
    Program& p = m_program;
    store::Table& period = p.period;
    const QDateTime now = p.clock().now();
    std::vector<std::pair<std::int64_t, QString>> notBooked;
    period.first();
    for (const auto& [rowid, next] : period.columnInOrder(u"PeriodNext")) {
        const QDateTime nextDate = store::Table::toDateTime(next);
        if (!nextDate.isValid()) {
            notBooked.emplace_back(rowid, next.isValid() ? QStringLiteral("datumet för nästa avdrag går inte att läsa.")
                                                         : QStringLiteral("det saknar datum för nästa avdrag."));
            continue;
        }
        if (!isDueAt(nextDate, now))
            continue;
        // The booking's reads share its transaction; one that writes nothing commits nothing to disk.
        QString whyNot;
        store::Transaction booking(p.database);
        bookDueRow(rowid, whyNot);
        booking.commit();
        if (!whyNot.isEmpty())
            notBooked.emplace_back(rowid, whyNot);
    }
    QStringList lines;
    for (const auto& [rowid, whyNot] : notBooked) {
        const QString name = period.moveToRowId(rowid) ? period.asText(u"PeriodNamn") : QString();
        lines << QStringLiteral("• %1: %2").arg(name.isEmpty() ? QStringLiteral("(utan namn)") : name, whyNot);
    }
    period.last();
    period.refresh();
    FyllKonto();
    if (!lines.isEmpty())
        p.dialogs().warning(QStringLiteral("Följande återkommande utgifter kunde inte bokas och hoppades över:\n\n") +
                            lines.join(u'\n') + QStringLiteral("\n\nRätta eller radera dem i fönstret Återkommande."));
}
