#pragma once

#include "store/Amount.h"

#include <QDate>
#include <QString>
#include <optional>

namespace ledger {

using store::Amount;

// Which income or expense rows to show. Each part left empty lets every row through; the parts given must all
// hold for a row to be shown.
struct EntryFilter {
    // Found, ignoring case, in the number or the name of the row's category, the name of its account, or the
    // bank's text an import kept for the row.
    QString text;
    // The amount, each bound included.
    std::optional<Amount> amountFrom;
    std::optional<Amount> amountTo;
    // The day the row's date text names, each bound included; a null date leaves that side open. A row whose
    // date text names no day is found only while both sides are open.
    QDate dateFrom;
    QDate dateTo;
    // The budget month the row is booked to: a year (0 for any) and a month 1..12 (0 for any).
    int year = 0;
    int month = 0;
    // The account key and the category number, exactly; empty for any.
    QString accountKey;
    QString category;

    bool isEmpty() const;
    bool operator==(const EntryFilter& other) const = default;
};

// A GLOB pattern that finds `text` anywhere in a value, upper and lower case alike (ä as Ä), every other
// character as itself.
QString containsPattern(const QString& text);

} // namespace ledger
