/*
 * Computes monthly sums and month details for the report views with SQL queries run through
 * KeptStatement, without stepping the table cursors row by row. Functions that promise a cursor
 * position move the cursors only after their query has been read: to the last row of the income or
 * expense table, and for the detail also to the first chart row.
 */
#include "ledger/Reports.h"

#include "ledger/Amounts.h"
#include "ledger/Session.h"

namespace ledger {

namespace {

// Binds the year as ?1 and, when a category is given, the category as ?2; queries without ?2 are
// called with a null category. Each result row sets its month's sum, so months without rows stay
// 0.
MonthSums sumByMonth(store::Database& db, const QString& sql, int year, const QString& category = {}) {
    MonthSums sums{};
    store::KeptStatement query(db, sql);
    query->bindInt(1, year);
    if (!category.isNull())
        query->bindText(2, category);
    while (query->step()) {
        const qint64 month = query->intValue(0);
        // Checked again even though the SQL filters on the month: a value outside 1..12 would land
        // in the unused slot 0 or past the end of the array.
        if (month >= 1 && month <= 12)
            sums[static_cast<size_t>(month)] = query->intValue(1);
    }
    return sums;
}

} // namespace

YearReport yearSums(Session& session, int year) {
    YearReport report;
    report.income = sumByMonth(session.database,
                               QStringLiteral("SELECT InMonth, SUM(round_half_even(InSumma, 10000)) FROM Inkomst "
                                              "WHERE InYear = ?1 AND InMonth BETWEEN 1 AND 12 GROUP BY InMonth"),
                               year);
    report.expense = sumByMonth(session.database,
                                QStringLiteral("SELECT UtMonth, SUM(round_half_even(UtSumma, 10000)) FROM Utgift "
                                               "WHERE UtYear = ?1 AND UtMonth BETWEEN 1 AND 12 GROUP BY UtMonth"),
                                year);
    return report;
}

YearReport yearReport(Session& session, int year) {
    const YearReport report = yearSums(session, year);
    session.inkomst.last();
    session.utgift.last();
    return report;
}

MonthSums categoryExpenseByMonth(Session& session, int year, const QString& number) {
    return sumByMonth(session.database,
                      QStringLiteral("SELECT UtMonth, SUM(round_half_even(UtSumma, 10000)) FROM Utgift "
                                     "WHERE UtYear = ?1 AND UtPKonto = ?2 AND UtSumma IS NOT NULL "
                                     "AND UtMonth BETWEEN 1 AND 12 GROUP BY UtMonth"),
                      year, number);
}

BudgetAgainstActual budgetAgainstActual(Session& session, int year, qint64 chartRow) {
    BudgetAgainstActual view;
    store::Table& chart = session.kontoplan;
    // Moves only when the cursor is elsewhere, so a call for the current row leaves the chart
    // cursor where it is.
    if (chart.currentRow() != chartRow)
        chart.moveToRow(chartRow);
    view.number = chart.asText(u"KPnummer");
    view.budgetText = chart.asText(u"KPBudget");
    // Both forms of the budget are kept: the grid shows the text, and the differences use the
    // whole number.
    view.budget = wholeBudget(chart.value(u"KPBudget"));
    view.actual = categoryExpenseByMonth(session, year, view.number);
    session.utgift.last();
    return view;
}

MonthDetail monthDetail(Session& session, EntryKind kind, int year, int month) {
    MonthDetail detail;
    const bool income = kind == EntryKind::Income;
    const QString sql = income ? QStringLiteral("SELECT InDatum, InKonto, InSumma, InTyp, KPnamn FROM Inkomst "
                                                "LEFT JOIN Kontoplan ON KPnummer = InTyp "
                                                "WHERE InYear = ?1 AND InMonth = ?2 ORDER BY Inkomst.Id")
                               : QStringLiteral("SELECT UtDatum, UtKonto, UtSumma, UtPKonto, KPnamn FROM Utgift "
                                                "LEFT JOIN Kontoplan ON KPnummer = UtPKonto "
                                                "WHERE UtYear = ?1 AND UtMonth = ?2 ORDER BY Utgift.Id");
    {
        // The statement lives in its own block, so it is finished before the cursors are moved
        // below.
        store::KeptStatement query(session.database, sql);
        query->bindInt(1, year);
        query->bindInt(2, month);
        while (query->step()) {
            // A NULL amount gives an empty text in the row and adds 0 to the total; any other
            // amount adds its whole-unit read, not its exact value.
            const bool empty = query->isNull(2);
            const store::Amount amount = empty ? 0 : query->intValue(2);
            detail.total += store::wholeUnits(amount);
            detail.rows.push_back({query->textValue(0), query->textValue(1),
                                   empty ? QString() : store::plainDecimal(amount), query->textValue(3),
                                   query->textValue(4)});
        }
    }
    (income ? session.inkomst : session.utgift).last();
    session.kontoplan.first();
    return detail;
}

} // namespace ledger
