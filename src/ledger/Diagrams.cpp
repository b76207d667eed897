/*
 * Builds the data of the year charts from queries alone, leaving every cursor where it is.
 * spendingByCategory sums the year's expenses per category number into a map keyed by number. It
 * then joins the chart's names and yearly budgets onto that map, adding expense categories that
 * have a budget but no spending, and sorts the result. categoryYear pairs one category's name and
 * monthly budget with its per-month sums from categoryExpenseByMonth.
 */
#include "ledger/Diagrams.h"

#include "ledger/Amounts.h"
#include "ledger/Session.h"

#include <algorithm>
#include <limits>
#include <map>

namespace ledger {

namespace {

// Twelve months of a budget; a stored budget too large for that (written by another program) stops at the
// largest number rather than wrapping.
qint64 twelveTimes(qint64 monthly) {
    qint64 year = 0;
    // Example: a monthly budget of 1000 gives 12000; a product beyond 64 bits stops at the limit
    // with the sign of monthly.
    if (__builtin_mul_overflow(monthly, qint64{12}, &year))
        return monthly < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    return year;
}

} // namespace

std::vector<CategorySpending> spendingByCategory(Session& session, int year) {
    // Keyed by the number the expenses carry; a row without a category is grouped under the empty number.
    std::map<QString, CategorySpending> byNumber;
    {
        store::KeptStatement spent(session.database,
                                   QStringLiteral("SELECT UtPKonto, SUM(round_half_even(UtSumma, 10000)) FROM Utgift "
                                                  "WHERE UtYear = ?1 AND UtMonth BETWEEN 1 AND 12 GROUP BY UtPKonto"));
        spent->bindInt(1, year);
        while (spent->step()) {
            const QString number = spent->textValue(0);
            CategorySpending& row = byNumber[number];
            row.number = number;
            row.spent += spent->intValue(1);
        }
    }
    {
        store::KeptStatement chart(session.database,
                                   QStringLiteral("SELECT KPnummer, KPnamn, KPtyp, KPBudget FROM Kontoplan"));
        while (chart->step()) {
            const QString number = chart->textValue(0);
            const qint64 budget = twelveTimes(wholeBudget(chart->value(3)));
            auto found = byNumber.find(number);
            if (found == byNumber.end()) {
                // A chart row without expenses is added only when it is of type "Ut" and its year
                // budget is above zero.
                if (budget <= 0 || chart->textValue(2) != QLatin1String("Ut"))
                    continue;
                found = byNumber.emplace(number, CategorySpending{number, {}, 0, 0}).first;
            }
            // A category that has expenses takes its name and budget whatever its type.
            found->second.name = chart->textValue(1);
            found->second.yearBudget = budget;
        }
    }
    std::vector<CategorySpending> rows;
    rows.reserve(byNumber.size());
    for (auto& [number, row] : byNumber)
        rows.push_back(std::move(row));
    // stable_sort keeps the map's number order among rows equal in spending and budget, which
    // gives the last tie-break.
    std::stable_sort(rows.begin(), rows.end(), [](const CategorySpending& a, const CategorySpending& b) {
        if (a.spent != b.spent)
            return a.spent > b.spent;
        return a.yearBudget > b.yearBudget;
    });
    return rows;
}

CategoryYear categoryYear(Session& session, int year, const QString& number) {
    CategoryYear view;
    view.number = number;
    {
        store::KeptStatement chart(session.database,
                                   QStringLiteral("SELECT KPnamn, KPBudget FROM Kontoplan WHERE KPnummer = ?1"));
        chart->bindText(1, number);
        // An unknown number leaves the name empty and the budget 0, so overBudget holds for no
        // month.
        if (chart->step()) {
            view.name = chart->textValue(0);
            view.budget = wholeBudget(chart->value(1));
        }
    }
    view.actual = categoryExpenseByMonth(session, year, number);
    return view;
}

} // namespace ledger
