#pragma once

#include "budget/ReportCell.h"

#include <QDateTime>
#include <QString>

// How the main window opens the secondary windows: it hides itself and shows one modally; the call returns when
// that window has closed.
class Navigation {
public:
    virtual ~Navigation() = default;
    virtual void openCreateAccount() = 0;
    virtual void openTransfer() = 0;
    virtual void openRecurring() = 0;
    virtual void openAddCategory() = 0;
    virtual void openDetail(const ReportCell& cell, const QDateTime& year) = 0;
    virtual void openUndoList() = 0;
    virtual void openRestore() = 0;
    virtual void openImport() = 0;
    // The "Diagram" window, beside the main window (not modal), on the year `year` with the budget chart of the
    // category `number`.
    virtual void openCharts(int year, const QString& number) = 0;
    // The budget chart follows the category chosen in the budget grid.
    virtual void chooseChartCategory(const QString& number) = 0;
};
