#pragma once

#include "cli/Commands.h"

namespace cli {

// import FILE --account NAME [--category NUMBER]... [--dry-run]: books a bank file's new rows on the account, as
// the program's import window does, in one change the program's undo takes back. A row without a learned rule
// gets the --category that fits its kind (an expense or an income category); a row left without one stops the
// import before anything is written. --dry-run lists what would be booked and writes nothing.
int importCommand(ledger::Session& session, const QStringList& arguments, Streams io);

} // namespace cli
