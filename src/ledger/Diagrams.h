#pragma once

#include "ledger/Reports.h"

#include <QString>
#include <vector>

namespace ledger {

class Session;

// What the charts of a year show. Each is read without moving any cursor, so a chart can follow every change
// while the grids stay where the user left them. Sums are those of the year report: whole-unit reads by the
// budget year and month stored in the rows, months outside 1..12 nowhere.

// The year's expenses of one category beside its budget for the year.
struct CategorySpending {
    QString number;        // the category number the expenses carry
    QString name;          // its name in the chart, empty when no category has the number
    qint64 spent = 0;      // the year's expenses
    qint64 yearBudget = 0; // twelve times the monthly budget
    // Only a category with a budget can be over it.
    bool overBudget() const { return yearBudget > 0 && spent > yearBudget; }
};

// Every category with expenses in `year`, and every expense category ("Ut") with a budget, largest expense
// first (then the larger budget, then the number).
std::vector<CategorySpending> spendingByCategory(Session& session, int year);

// One category's expenses per month of a year beside its monthly budget.
struct CategoryYear {
    QString number;
    QString name;      // empty when no category has the number
    qint64 budget = 0; // the monthly budget as a whole number
    MonthSums actual{};
    bool overBudget(int month) const { return budget > 0 && actual[static_cast<size_t>(month)] > budget; }
};

CategoryYear categoryYear(Session& session, int year, const QString& number);

} // namespace ledger
