#pragma once

#include "ledger/Result.h"
#include "store/Amount.h"
#include "store/BudgetMonth.h"

#include <QString>

namespace ledger {

class Session;
using store::Amount;

enum class EntryKind { Income, Expense };

// The category whose expenses lower the balance without an expense row.
inline const QString kNoExpenseRowCategory = QStringLiteral("9900");

// A row of Inkomst or Utgift as written.
struct EntryRow {
    QString dateText;   // the date as the user saw it
    QString accountKey; // Konto as decimal text
    store::BudgetMonth month;
    Amount amount = 0;
    QString category; // KPnummer
};

// Appends the row to the income or expense table and leaves that table's cursor on it. The one writer of
// entry rows: the entry panels and the booking of recurring expenses both write through it.
void writeEntryRow(Session& session, EntryKind kind, const EntryRow& row);
// The same for one of many rows written in a write transaction the caller holds: the table reads nothing back and
// tells no view (store::Table::postUnfollowed); the caller announces the rows after its commit.
void writeEntryRowUnfollowed(Session& session, EntryKind kind, const EntryRow& row);

struct NewEntry {
    EntryKind kind = EntryKind::Expense;
    QString accountKey; // empty: no account chosen
    QString category;   // empty: no category chosen
    store::ParsedAmount amount;
    QString dateText;
    store::BudgetMonth month;
};

// Books an income (raising the account's balance) or an expense (lowering it); an expense on category 9900 writes
// no row. The row and the balance are one transaction. Refusals, the first that applies: NoAccount, NoCategory,
// then for the amount AmountTooLarge, NotAnAmount, NoAmount (an income of zero; an expense not above zero),
// AccountGone, WouldOverflow. Afterwards the account cursor is on the account and the expense cursor on the last
// row; the income cursor on the new row.
Result<> addEntry(Session& session, const NewEntry& entry);

// Deletes the income or expense row with `id` and gives the account back what its add took (an income is taken
// back, an expense given back), both in one transaction. When the account no longer exists only the row goes.
// Refusals: NoSuchRow, WouldOverflow. The next row (or the previous one at the end) becomes current.
Result<> deleteEntry(Session& session, EntryKind kind, qint64 id);

} // namespace ledger
