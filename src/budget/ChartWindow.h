#pragma once

#include "budget/ReportCell.h"
#include "ledger/Diagrams.h"
#include "ledger/Session.h"

#include <QDateTime>
#include <QWidget>
#include <array>
#include <vector>

class Dialogs;
class QChart;
class QChartView;
class QDateEdit;
class QMenu;
class QTabWidget;

// "Diagram": the year as charts, beside the main window. Three tabs: income and expenses per month with the
// result, the year's expenses per category beside their budgets, and one category's budget against its
// expenses per month. The charts follow every change of the data; a chart out of sight is built again when it is
// shown. Clicking a month's bar asks for the month detail of that month and kind, as a double click on the
// report grid does.
class ChartWindow final : public QWidget {
    Q_OBJECT
public:
    enum class Chart { Year = 0, Categories = 1, Budget = 2 };

    ChartWindow(QWidget& mainWindow, ledger::Session& session, Dialogs& dialogs);

    // Shows the window, raised, on `which`.
    void showChart(Chart which);
    Chart currentChart() const;

    void setYear(int year);
    int year() const;
    // The category of the budget chart (its number).
    void setCategory(const QString& number);
    const QString& category() const { return m_category; }

    // The chart as the data stands now: built again first when something it shows has changed.
    QChart* chart(Chart which);
    QChartView* view(Chart which) const { return m_views[static_cast<size_t>(which)]; }

    // "Spara som PDF…": the chart `which` on a page of the printout's layout.
    void savePdf(Chart which);

signals:
    // A month's bar was clicked: the month detail of that month (column 1 income, 2 expense) in the year shown.
    void detailRequested(ReportCell cell, const QDateTime& year);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void dataChanged(ledger::Changes what);
    void markStale();
    void refreshShown();
    void rebuild(Chart which);
    void hookYearChart(QChart* chart);
    void hookCategoryChart(QChart* chart);
    void hookBudgetChart(QChart* chart);
    void requestDetail(int month, int column);
    void showTip(bool shown, const QString& text);
    QString proposedPdfName(Chart which) const;

    ledger::Session& m_session;
    Dialogs& m_dialogs;
    QDateEdit* m_year = nullptr;
    QTabWidget* m_tabs = nullptr;
    QMenu* m_menu = nullptr;
    std::array<QChartView*, 3> m_views{};
    std::array<bool, 3> m_stale{true, true, true};
    QString m_category;
    // What the charts were built from, for their tooltips.
    ledger::YearReport m_report;
    std::vector<ledger::CategorySpending> m_categories;
    ledger::CategoryYear m_budget;
    int m_builtYear = 0;
};
