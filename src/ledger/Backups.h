#pragma once

#include "ledger/Result.h"
#include "store/Backup.h"

#include <QString>
#include <vector>

namespace ledger {

class Session;

// Copies the open database now into Backup/, named with the date and time; the copy's path.
QString backUpNow(Session& session);

// The copies in Backup/ (the daily ones, those made by hand, those kept before a restore), newest first, each
// with its size and the number of income and expense rows it holds.
std::vector<store::BackupCopy> backupCopies(Session& session);

struct Restored {
    QString keptAs; // where the database as it was before the restore was kept
};

// Makes the database the copy at `path`. The copy is read and checked first: a damaged copy, or one of a newer
// version, is refused (Refusal::DamagedCopy) and nothing changes. Otherwise the database as it is is first kept
// as a copy of its own (so the restore can itself be taken back by restoring that), then replaced in one step,
// brought up to this program's version, and every table, list and grid reads it again.
Result<Restored> restoreBackup(Session& session, const QString& path);

} // namespace ledger
