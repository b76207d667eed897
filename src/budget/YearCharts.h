#pragma once

#include "ledger/Diagrams.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <vector>

class QChart;

// The three charts of a year, built from the ledger's read models. Series and bar sets carry the names the
// legend shows; a value is a whole amount, exactly the sum the year report shows.
namespace yearcharts {

// The colour of a bar over its budget.
inline const QColor kOverBudget{0xCC, 0x1F, 0x1F};

// Short month names for a month axis.
const QStringList& shortMonthNames();

// Bar sets "Inkomster" and "Utgifter" per month (index 0 is January), the line "Resultat" through the months.
QChart* yearChart(const ledger::YearReport& report, int year);

// The categories a chart shows: at most kMostCategories, the smaller rest added up into one last row
// ("Övriga, 12 kategorier"), so that every bar stays readable.
inline constexpr int kMostCategories = 12;
std::vector<ledger::CategorySpending> shownCategories(std::vector<ledger::CategorySpending> rows);

// The shown categories as horizontal bars, largest at the top: the set "Utgifter" beside the set "Budget för
// året"; a bar over its budget is drawn in kOverBudget.
QChart* categoryChart(const std::vector<ledger::CategorySpending>& shown, int year);
// The label of a category on the chart's axis.
QString categoryLabel(const ledger::CategorySpending& row);

// One category: the set "Utfall" per month (over-budget months in kOverBudget) and the line "Budget".
QChart* budgetChart(const ledger::CategoryYear& view, int year);

} // namespace yearcharts
