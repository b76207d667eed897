#include "transactions/RecurringText.h"

#include <QStringList>

namespace {

QString reasonText(ledger::SkipReason reason) {
    switch (reason) {
    case ledger::SkipReason::Unreadable:
        return QStringLiteral("nästa datum, intervall eller summa går inte att läsa");
    case ledger::SkipReason::BadInterval:
        return QStringLiteral("intervallet är inte ett positivt antal månader");
    case ledger::SkipReason::AccountGone:
        return QStringLiteral("kontot finns inte längre");
    case ledger::SkipReason::WouldOverflow:
        return QStringLiteral("kontots saldo skulle bli större än vad programmet kan lagra");
    }
    return {};
}

} // namespace

QString skippedBookingsText(const std::vector<ledger::SkippedBooking>& skipped) {
    QStringList lines{QStringLiteral("Följande återkommande utgifter kunde inte bokas och står kvar som förfallna:")};
    for (const ledger::SkippedBooking& row : skipped)
        lines << QStringLiteral("• %1 (Id %2): %3").arg(row.name).arg(row.id).arg(reasonText(row.reason));
    return lines.join(QLatin1Char('\n'));
}
