#pragma once

#include "ledger/import/Statement.h"

namespace ledger::import {

// Whether text is OFX or QFX: it starts with the OFX header, or an <OFX> element stands near its start.
bool looksLikeOfx(QStringView text);

// Reads the bank and card transactions of the OFX or QFX file at `path` through libofx: the day posted, the
// amount, and the payee's name (else the memo). A transaction without a date or an amount is listed by its place
// in the file. Throws ReadFailure when libofx finds no statement in it.
Statement readOfxStatement(const QString& path, const QString& fileName);

} // namespace ledger::import
