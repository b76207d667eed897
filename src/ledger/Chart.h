#pragma once

#include "ledger/Result.h"

#include <QString>
#include <optional>
#include <vector>

namespace ledger {

class Session;

// A number with "000" in it is a group row: a heading, in no pick list, its budget not edited.
bool isGroupRow(const QString& number);

// Whether no category of the chart has `number`. A taken number leaves the chart cursor on its row; a free one
// on the last row, as a pass over the chart that finds nothing leaves it.
bool isCategoryNumberFree(Session& session, const QString& number);

enum class CategoryType { Expense, Income };

// Appends a category with an empty budget. Refusals: NoName (a name of blanks names nothing), NumberTaken (also
// when another program took the number since it was checked). The chart cursor is left on the new row.
Result<> addCategory(Session& session, const QString& number, const QString& name, CategoryType type);

// The largest monthly budget: nine digits, so every budget fits the field's 32 bits.
inline constexpr qint64 kLargestBudget = 999'999'999;

// Sets the monthly budget of the category `number`: a whole number from 1 to kLargestBudget, or none (empty).
// Refusals: NoSuchRow, GroupRow, AmountTooLarge (outside 1..kLargestBudget). The chart cursor stays on the row
// it was on.
Result<> setBudget(Session& session, const QString& number, std::optional<qint64> budget);

struct CategoryItem {
    QString number;
    QString name;
};

// The categories of the pick lists in chart order, without group rows, and the two monthly budget totals, in
// which every row counts: "Ut" rows as expense, every other type as income.
struct CategoryLists {
    std::vector<CategoryItem> expense; // type "Ut"
    std::vector<CategoryItem> income;  // type "In"
    qint64 incomeBudget = 0;
    qint64 expenseBudget = 0;
};

// Reads the chart; the chart cursor is left on the last row, as a pass over it leaves it.
CategoryLists categoryLists(Session& session);

} // namespace ledger
