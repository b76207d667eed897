#pragma once

#include <QString>
#include <QStringList>

namespace ledger {

class Session;

// What a check of the open database found.
struct CheckReport {
    QStringList problems; // in Swedish, one a line; none when everything holds
    QStringList notes;    // what was checked, for the user
    bool ok() const { return problems.isEmpty(); }
};

// Checks the database: the file's pages (SQLite's integrity check), the kept row counts and missing keys, that
// the undo log agrees with the rows it wrote, and the money identity of every account whose whole life the log
// holds: its balance is its opening balance, plus its income rows, less its expense rows, plus what moved it
// without an entry row (transfers, expenses on 9900), as the log recorded them. Only reads.
CheckReport checkDatabase(Session& session);

} // namespace ledger
