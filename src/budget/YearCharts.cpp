/*
 * Builds the year's charts from the ledger's read models. Each builder makes a fresh QChart, fills
 * bar sets and line series month by month or row by row, tracks the lowest and highest value so
 * the money axis from moneyaxis::make spans them and zero, and attaches every series to both axes
 * so bars and lines share one scale. Over-budget bars are marked by selecting them, and each bar
 * set's selected colour is kOverBudget. Callers are expected to pass category rows through
 * shownCategories before categoryChart, which caps them at kMostCategories.
 */
#include "budget/YearCharts.h"

#include "budget/MoneyAxis.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QHorizontalBarSeries>
#include <QLineSeries>
#include <QScatterSeries>
#include <algorithm>
#include <limits>

namespace yearcharts {

namespace {

const QColor kIncome{0x5E, 0x9C, 0x4B};
const QColor kExpense{0xE0, 0x8A, 0x2E};
const QColor kBudget{0x9F, 0xB7, 0xD9};
const QColor kLine{0x1F, 0x3A, 0x93};

// Adds two amounts and clamps at the qint64 limits instead of wrapping. Overflow needs both
// operands to have the same sign, so a negative `a` means the sum ran past the minimum. For
// example, max + 1 gives max.
qint64 saturatingSum(qint64 a, qint64 b) {
    qint64 sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return a < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    return sum;
}

QChart* newChart(const QString& title) {
    auto* chart = new QChart;
    chart->setTitle(title);
    // Charts are drawn once for view or print, and an animation would show bars still growing.
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setBackgroundRoundness(0);
    return chart;
}

QBarSet* barSet(const QString& label, const QColor& colour) {
    auto* set = new QBarSet(label);
    set->setColor(colour);
    set->setBorderColor(colour.darker(130));
    // Selecting a bar with selectBar repaints it in this colour; the chart builders use that to
    // mark bars over budget.
    set->setSelectedColor(kOverBudget);
    return set;
}

QLineSeries* line(const QString& name) {
    auto* series = new QLineSeries;
    series->setName(name);
    QPen pen(kLine);
    pen.setWidth(2);
    series->setPen(pen);
    series->setPointsVisible(true);
    return series;
}

// Returns a new axis on each call, because an axis belongs to the one chart it is added to.
QBarCategoryAxis* monthAxis() {
    auto* axis = new QBarCategoryAxis;
    axis->append(shortMonthNames());
    return axis;
}

// A legend entry for the bars drawn in kOverBudget: a series with no points.
void addOverBudgetLegend(QChart* chart) {
    auto* marker = new QScatterSeries;
    marker->setName(QStringLiteral("Över budget"));
    marker->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
    marker->setColor(kOverBudget);
    marker->setBorderColor(kOverBudget.darker(130));
    chart->addSeries(marker);
}

} // namespace

const QStringList& shortMonthNames() {
    // Function-local static: built on first call and shared by every month axis after that.
    static const QStringList names{QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar"),
                                   QStringLiteral("Apr"), QStringLiteral("Maj"), QStringLiteral("Jun"),
                                   QStringLiteral("Jul"), QStringLiteral("Aug"), QStringLiteral("Sep"),
                                   QStringLiteral("Okt"), QStringLiteral("Nov"), QStringLiteral("Dec")};
    return names;
}

QChart* yearChart(const ledger::YearReport& report, int year) {
    QChart* chart = newChart(QStringLiteral("Inkomster och utgifter %1").arg(year));
    QBarSet* income = barSet(QStringLiteral("Inkomster"), kIncome);
    QBarSet* expense = barSet(QStringLiteral("Utgifter"), kExpense);
    QLineSeries* result = line(QStringLiteral("Resultat"));
    // Both bounds start at zero, so the money axis always includes zero even when every value is
    // positive.
    qint64 low = 0;
    qint64 high = 0;
    for (int month = 1; month <= 12; ++month) {
        const auto at = static_cast<size_t>(month);
        // Month indices 1 to 12 read the report arrays directly; the result value is included so
        // the line stays within the axis range as well.
        const qint64 values[] = {report.income[at], report.expense[at], report.result(month)};
        income->append(static_cast<double>(values[0]));
        expense->append(static_cast<double>(values[1]));
        // The x value is month - 1 so that each point sits over its bar category, which is counted
        // from 0.
        result->append(month - 1, static_cast<double>(values[2]));
        for (const qint64 value : values) {
            low = std::min(low, value);
            high = std::max(high, value);
        }
    }
    auto* bars = new QBarSeries;
    bars->append(income);
    bars->append(expense);
    chart->addSeries(bars);
    chart->addSeries(result);
    QBarCategoryAxis* months = monthAxis();
    QCategoryAxis* money = moneyaxis::make(low, high);
    chart->addAxis(months, Qt::AlignBottom);
    chart->addAxis(money, Qt::AlignLeft);
    for (QAbstractSeries* series : {static_cast<QAbstractSeries*>(bars), static_cast<QAbstractSeries*>(result)}) {
        series->attachAxis(months);
        series->attachAxis(money);
    }
    return chart;
}

QString categoryLabel(const ledger::CategorySpending& row) {
    if (row.number.isEmpty())
        return row.name.isEmpty() ? QStringLiteral("Utan kategori") : row.name;
    if (row.name.isEmpty())
        return QStringLiteral("%1 (finns inte i kontoplanen)").arg(row.number);
    return row.number + QLatin1Char(' ') + row.name;
}

std::vector<ledger::CategorySpending> shownCategories(std::vector<ledger::CategorySpending> rows) {
    // With at most kMostCategories rows, the rows come back unchanged and nothing is summed.
    if (rows.size() <= static_cast<size_t>(kMostCategories))
        return rows;
    ledger::CategorySpending rest;
    // One slot is kept back for the summary row. With 20 rows and kMostCategories at 12, rows 0 to
    // 10 stay as they are, rows 11 to 19 are summed into one row named for 9 categories, and 12
    // rows come back.
    const auto kept = static_cast<size_t>(kMostCategories - 1);
    for (size_t i = kept; i < rows.size(); ++i) {
        rest.spent = saturatingSum(rest.spent, rows[i].spent);
        rest.yearBudget = saturatingSum(rest.yearBudget, rows[i].yearBudget);
    }
    // The summary row has no number, so categoryLabel shows this name as it is.
    rest.name = QStringLiteral("Övriga, %1 kategorier").arg(rows.size() - kept);
    rows.resize(kept);
    rows.push_back(rest);
    return rows;
}

QChart* categoryChart(const std::vector<ledger::CategorySpending>& shown, int year) {
    QChart* chart = newChart(QStringLiteral("Utgifter per kategori %1").arg(year));
    QBarSet* spent = barSet(QStringLiteral("Utgifter"), kExpense);
    QBarSet* budget = barSet(QStringLiteral("Budget för året"), kBudget);
    auto* names = new QBarCategoryAxis;
    qint64 low = 0;
    qint64 high = 0;
    // A horizontal chart draws its first category at the bottom: the largest goes in last.
    for (size_t at = shown.size(); at-- > 0;) {
        const ledger::CategorySpending& row = shown[at];
        spent->append(static_cast<double>(row.spent));
        budget->append(static_cast<double>(row.yearBudget));
        names->append(categoryLabel(row));
        if (row.overBudget())
            spent->selectBar(spent->count() - 1);
        low = std::min({low, row.spent, row.yearBudget});
        high = std::max({high, row.spent, row.yearBudget});
    }
    auto* bars = new QHorizontalBarSeries;
    bars->append(spent);
    bars->append(budget);
    chart->addSeries(bars);
    QCategoryAxis* money = moneyaxis::make(low, high);
    // Names stay whole: a label that does not fit its bar's height is cut to "…".
    QFont small = names->labelsFont();
    // One point smaller than the axis default, and never below 6 points.
    small.setPointSizeF(std::max(6.0, small.pointSizeF() - 1));
    names->setLabelsFont(small);
    chart->addAxis(names, Qt::AlignLeft);
    chart->addAxis(money, Qt::AlignBottom);
    bars->attachAxis(names);
    bars->attachAxis(money);
    addOverBudgetLegend(chart);
    return chart;
}

QChart* budgetChart(const ledger::CategoryYear& view, int year) {
    const QString which = view.number.isEmpty() ? QStringLiteral("ingen kategori vald")
                          : view.name.isEmpty() ? view.number
                                                : view.number + QLatin1Char(' ') + view.name;
    QChart* chart = newChart(QStringLiteral("Budget mot utfall %1: %2").arg(year).arg(which));
    QBarSet* actual = barSet(QStringLiteral("Utfall"), kExpense);
    QLineSeries* budget = line(QStringLiteral("Budget"));
    // The bounds start from both zero and the budget, so the flat budget line stays inside the
    // axis even in months when spending is far below it.
    qint64 low = std::min<qint64>(0, view.budget);
    qint64 high = std::max<qint64>(0, view.budget);
    for (int month = 1; month <= 12; ++month) {
        const qint64 value = view.actual[static_cast<size_t>(month)];
        actual->append(static_cast<double>(value));
        if (view.overBudget(month))
            actual->selectBar(month - 1);
        // The budget line holds the same value at all 12 points, which draws a flat line against
        // the monthly bars.
        budget->append(month - 1, static_cast<double>(view.budget));
        low = std::min(low, value);
        high = std::max(high, value);
    }
    auto* bars = new QBarSeries;
    bars->append(actual);
    chart->addSeries(bars);
    chart->addSeries(budget);
    QBarCategoryAxis* months = monthAxis();
    QCategoryAxis* money = moneyaxis::make(low, high);
    chart->addAxis(months, Qt::AlignBottom);
    chart->addAxis(money, Qt::AlignLeft);
    for (QAbstractSeries* series : {static_cast<QAbstractSeries*>(bars), static_cast<QAbstractSeries*>(budget)}) {
        series->attachAxis(months);
        series->attachAxis(money);
    }
    addOverBudgetLegend(chart);
    return chart;
}

} // namespace yearcharts
