#pragma once

#include "ledger/import/Statement.h"

#include <QDate>
#include <QStringView>

namespace ledger::import {

// An amount as a bank writes it: a sign before it ("-", "+" or "−") or a "-" after it, digits grouped by spaces
// (also no-break and thin ones), "'" or the other of "," and "." between groups of three, at most one decimal sign, and "kr" or "SEK"
// after it. Digits beyond the fourth decimal round half to even. Status Empty for an empty text, Invalid for any
// other text, TooLarge beyond store::kLargestAmount.
store::ParsedAmount parseBankAmount(QStringView text, DecimalSign decimal);

// A date in `form` (a Qt date format; two-digit years are 2000 to 2069, then 1970 to 1999), or, for an empty form,
// in one of the year-first forms the banks write (2024-01-31, 2024/01/31, 2024.01.31, 20240131). A time after the
// date is ignored. A null date when it is none.
QDate parseBankDate(QStringView text, const QString& form);

} // namespace ledger::import
