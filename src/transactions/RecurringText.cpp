/*
 * Builds the warning listing each skipped recurring expense as a bullet with its name, or "(utan
 * namn)" when empty, and its reason, between a heading and a closing instruction.
 */
#include "transactions/RecurringText.h"

#include <QStringList>

QString skippedBookingsText(const std::vector<ledger::SkippedBooking>& skipped) {
    QStringList lines;
    for (const ledger::SkippedBooking& row : skipped)
        lines << QStringLiteral("• %1: %2").arg(row.name.isEmpty() ? QStringLiteral("(utan namn)") : row.name, row.why);
    return QStringLiteral("Följande återkommande utgifter kunde inte bokas och hoppades över:\n\n") +
           lines.join(QLatin1Char('\n')) + QStringLiteral("\n\nRätta eller radera dem i fönstret Återkommande.");
}
