#pragma once

#include "ledger/import/Statement.h"

namespace ledger::import {

// Whether text is QIF: its first line that is not blank starts with "!Type:", "!Account" or "!Option".
bool looksLikeQif(QStringView text);

// Reads the transactions of QIF text: per record a date (D), an amount (T or U) and the payee (P, else the memo M),
// ended by "^". Only sections of accounts that hold money (Bank, Cash, CCard, Oth A, Oth L) are read; others are
// skipped. Dates as M/D/Y with "/" or "'" before the year, or D/M/Y when more of the file's dates can only be read so
// or ISO; two-digit years are 1970 to 2069. A record without a readable date or amount is listed with its
// first line. The amounts' decimal sign is the last of "," and ".".
Statement readQifStatement(QStringView text, const QString& fileName);

} // namespace ledger::import
