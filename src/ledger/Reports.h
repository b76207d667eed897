#pragma once

#include "ledger/Entries.h"

#include <QString>
#include <array>
#include <vector>

namespace ledger {

class Session;

// Sums per budget month (index 1..12; 0 unused) of whole-unit reads: each amount to the nearest whole unit, a
// half to the even neighbour, then added. Rows are chosen by the budget year and month stored in them, never by
// their date; a row of a month outside 1..12 counts nowhere.
using MonthSums = std::array<qint64, 13>;

struct YearReport {
    MonthSums income{};
    MonthSums expense{};
    qint64 result(int month) const { return income[static_cast<size_t>(month)] - expense[static_cast<size_t>(month)]; }
};

// Income and expense per month of `year`. Leaves the income and expense cursors on their last rows.
YearReport yearReport(Session& session, int year);

// The same sums, read without moving any cursor: for the views that follow every change.
YearReport yearSums(Session& session, int year);

// The expenses of the category `number` per month of `year` (rows with an empty amount count nowhere), read
// without moving any cursor.
MonthSums categoryExpenseByMonth(Session& session, int year, const QString& number);

// One category's expenses per month of a year beside its monthly budget.
struct BudgetAgainstActual {
    QString number;     // the category
    QString budgetText; // its budget as the budget grid shows it
    qint64 budget = 0;  // its budget as a whole number
    MonthSums actual{};
    qint64 overBudget(int month) const { return actual[static_cast<size_t>(month)] - budget; }
};

// For the chart row at position `chartRow` (0 = first): the chart cursor goes to that row, whose number and budget
// are used; the expense cursor is left on its last row. Expense rows are read whatever the category's type.
BudgetAgainstActual budgetAgainstActual(Session& session, int year, qint64 chartRow);

struct DetailRow {
    QString date;
    QString account;
    QString amount; // plain decimal text, empty for an empty amount
    QString category;
    QString name; // the category's name; empty when no category has the number
};

struct MonthDetail {
    std::vector<DetailRow> rows; // in table order
    qint64 total = 0;            // the sum of the rows' whole-unit reads
};

// The income or expense rows booked to `year` and `month`. Leaves the table read on its last row and the chart on
// its first.
MonthDetail monthDetail(Session& session, EntryKind kind, int year, int month);

} // namespace ledger
