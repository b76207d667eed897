#pragma once

#include "ledger/Entries.h"
#include "ledger/Result.h"
#include "ledger/import/CsvStatement.h"
#include "ledger/import/Statement.h"

#include <optional>
#include <vector>

namespace ledger {
class Session;
}

namespace ledger::import {

// A row of the file as it would be booked: an income for a positive amount, an expense for a negative one.
struct PlannedRow {
    StatementRow source;
    EntryKind kind = EntryKind::Expense;
    QString category;    // from a rule or the user's choice; empty: none yet
    bool booked = false; // imported on this account before: skipped
};

// The text a category rule is kept by: upper case, digits and signs left out, spaces collapsed, so that
// "KORTKÖP 240115 ICA NARA HEMMA" and "KORTKÖP 240116 ICA NARA HEMMA" share one rule.
QString rulePattern(const QString& bankText);

// Whether `number` is a category an imported row of `kind` may get: an income or expense category of the chart,
// not a group row.
bool isImportCategory(Session& session, EntryKind kind, const QString& number);

// The rows of a file as they would be booked on the account `accountKey`: the kind by the sign, the category of
// the rule for the text (when the category is still in the chart), and booked when the account already has as
// many imported rows of the same date, amount and bank text as the file has up to and including this one.
std::vector<PlannedRow> planImport(Session& session, const QString& accountKey, const std::vector<StatementRow>& rows);

struct ImportOutcome {
    int booked = 0;  // rows written
    int skipped = 0; // rows found already booked
};

// Books the rows of the file `fileName` not yet booked on the account, as one change the user can take back
// ("import av 12 rader från utdrag.csv"): per row the income or expense row (the date in the program's date form,
// the budget month of the date by the break day, the amount without its sign) and the bank's text beside it; an
// expense on 9900 writes only its bank text, as a manual one writes no row; the account's balance changes by the
// sum, as the same rows entered by hand would change it. Which rows are booked already is found again inside the
// transaction, so rows booked meanwhile are skipped. The categories chosen become the rules for their texts, and
// a layout the user gave is remembered by its shape. Refusals, the first that applies, with nothing written:
// NoAccount, AccountGone, NoCategory (a row to book without a category it may get), WouldOverflow. Nothing to book
// writes nothing.
Result<ImportOutcome> importRows(Session& session, const QString& accountKey, const QString& fileName,
                                 const std::vector<PlannedRow>& rows,
                                 const std::optional<RememberedLayout>& layout = std::nullopt);

// The bank's text of an imported income or expense row; empty for a row not imported.
QString bankTextOf(Session& session, EntryKind kind, qint64 id);

// The layouts the user gave, newest first.
std::vector<RememberedLayout> rememberedLayouts(Session& session);

struct CategoryRule {
    EntryKind kind = EntryKind::Expense;
    QString pattern;
    QString category;
};

// The rules, by kind and text. Rules are the user's preferences, not the books: changing them is not a change
// that undo takes back.
std::vector<CategoryRule> categoryRules(Session& session);
// Sets the rule's category (a category the kind may get; NoCategory otherwise), or adds the rule.
Result<> setCategoryRule(Session& session, const CategoryRule& rule);
void deleteCategoryRule(Session& session, EntryKind kind, const QString& pattern);

} // namespace ledger::import
