#pragma once

#include "ledger/Result.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <vector>

namespace ledger {

class Session;

// The newest changes the log keeps; older ones are dropped as new ones come.
inline constexpr int kKeptChanges = 1000;

// The tables whose rows a change records: the program's five tables and the bank texts kept beside imported rows.
const QStringList& recordedTables();

// Records what one operation writes to the recorded tables as one change the user can take back. Made inside the
// operation's write transaction, before its first write, and finished before it commits, so the change and the
// data are stored together or not at all, whatever moment the program dies at. Making one drops the changes
// that were taken back and not made again.
class UndoRecording final {
public:
    UndoRecording(Session& session, const QString& description);
    ~UndoRecording();
    UndoRecording(const UndoRecording&) = delete;
    UndoRecording& operator=(const UndoRecording&) = delete;

    // Stops recording and drops the changes beyond the newest kKeptChanges.
    void finish();

    // For an operation that appends many rows: what `appends` adds to `tables` (recorded tables) is recorded
    // afterwards with one statement per table instead of a trigger per row. `appends` may only add rows to them.
    void recordAppends(const QStringList& tables, const std::function<void()>& appends);

private:
    Session& m_session;
    QString m_description;
    qint64 m_id = 0;
};

struct LoggedChange {
    qint64 id = 0;
    QString description;
    QDateTime madeAt;
    bool undone = false; // taken back: on the side that redo makes again
};

// The changes in the log, newest first.
std::vector<LoggedChange> loggedChanges(Session& session);

// Takes back the newest change not yet taken back, exactly: every row it wrote as it was before, a deleted row
// back with its key. One transaction. The change's description, or the refusal, with nothing changed:
// NothingToUndo, ChangedElsewhere, StillUsed (it would remove an account or a category that rows added since
// refer to). Every table and list shows the state afterwards.
Result<QString> undo(Session& session);

// Makes again the change taken back last. Refusals: NothingToRedo, ChangedElsewhere.
Result<QString> redo(Session& session);

// Whether the log and the stored rows agree: every row a logged change wrote is as the newest change kept left it
// (or, for the changes taken back, as the oldest of them found it). The rows that do not, described; empty when
// they all agree.
QStringList undoLogDisagreements(Session& session);

} // namespace ledger
