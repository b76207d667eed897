#pragma once

#include "budget/ReportCell.h"

#include <QDateTime>
#include <QWidget>

class CategoryLists;
class DataGrid;
class Dialogs;
class QDateEdit;
class QMenu;
class QPushButton;
class StringGrid;
namespace ledger {
class Session;
}
namespace printing {
class Printer;
}

// The Budget & Rapporter tab: the budget grid, where a category's monthly budget is typed, and the report grid,
// which shows the year report or one category's budget against its expenses; the budget totals, the year and
// the print menu.
class BudgetPanel final : public QWidget {
    Q_OBJECT
public:
    BudgetPanel(ledger::Session& session, Dialogs& dialogs, CategoryLists& categories, printing::Printer& printer,
                QWidget* parent = nullptr);

    void Button1Click(); // "Rapport"
    void fyllRapport();
    void DBAdvGrid2ClickCell(int row, int column);
    void DBAdvGrid2DblClickCell(int row, int column);
    void RapportgridDblClickCell(int row, int column);
    void AdvGlowButton11Click();
    void SkrivUt1Click();

    // True while the report grid shows the budget-against-actual view, whose columns are no month income and
    // expense.
    bool showsBudgetView() const { return m_showsBudget; }
    void setYear(const QDateTime& when);
    int year() const;
    // The category of the budget grid's current row (its number), empty on none.
    QString currentCategory() const;

    // The report grid as it shows now: "Spara som PDF…" (the printout's page) and "Exportera till CSV…" (the view
    // it shows, with the data as they stand).
    void saveReportPdf();
    void exportReportCsv();

signals:
    // A month cell of the year report was double-clicked: the month detail for it, in the year shown.
    void detailRequested(ReportCell cell, const QDateTime& year);
    void printAccountListRequested(); // "Skriv Ut Kontolista"
    void chartsRequested();           // "Diagram"
    // The budget grid's current category changed (the category of the budget chart).
    void categoryChosen(const QString& number);

private:
    void setupBudgetEditing();
    void showBudgetTotals();

    ledger::Session& m_session;
    Dialogs& m_dialogs;
    printing::Printer& m_printer;
    CategoryLists& m_categories;
    DataGrid* m_budgetGrid = nullptr;
    StringGrid* m_report = nullptr;
    QPushButton* m_incomeTotal = nullptr;
    QPushButton* m_expenseTotal = nullptr;
    QDateEdit* m_year = nullptr;
    QMenu* m_printMenu = nullptr;
    QMenu* m_reportMenu = nullptr;
    bool m_showsBudget = false;
    int m_reportYear = 0;   // the year of the view the report grid shows, 0 before the first
    QString m_budgetNumber; // the category of the budget view
};
