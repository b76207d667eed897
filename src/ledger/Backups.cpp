/*
 * Passes the session's database and clock to the store's backup functions. A restore first checks
 * the copy, keeps the current database under a suffixed name, replaces it, and then has the
 * session reopen its tables.
 */
#include "ledger/Backups.h"

#include "ledger/Session.h"

namespace ledger {

QString backUpNow(Session& session) {
    return store::backupNow(session.database, session.now());
}

std::vector<store::BackupCopy> backupCopies(Session& session) {
    return store::backupCopies(session.directory());
}

Result<Restored> restoreBackup(Session& session, const QString& path) {
    const store::BackupCopy copy = store::inspectCopy(path);
    if (!copy.problem.isEmpty())
        return Result<Restored>::refused(Refusal::DamagedCopy);
    Restored restored;
    restored.keptAs = store::backupNow(session.database, session.now(), QStringLiteral("-före-återställning"));
    store::restoreFrom(session.database, path);
    session.reopenTables();
    return {Refusal::None, restored};
}

} // namespace ledger
