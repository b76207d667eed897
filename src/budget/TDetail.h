#pragma once

#include "budget/ReportCell.h"
#include "widgets/SecondaryWindow.h"

#include <QDateTime>

class QDateEdit;
class QListWidget;
class QRadioButton;
class StringGrid;
namespace ledger {
class Session;
}
namespace printing {
class Printer;
}

// "Detaljer": the income or expense rows of one budget month.
class TDetail final : public SecondaryWindow {
    Q_OBJECT
public:
    TDetail(QWidget& mainWindow, ledger::Session& session, Dialogs& dialogs, printing::Printer& printer);

    // Shows the detail of a year-report cell in `year`: hides the main window and shows this one modally.
    void showForCell(const ReportCell& cell, const QDateTime& year);
    const ReportCell& reportCell() const { return m_cell; }
    void setReportCell(const ReportCell& cell) { m_cell = cell; }

    // Selects the kind and month of the report cell, then fills the grid.
    void FormShow();
    void visaDetail();
    void RadioButton2Click();
    void RadioButton1Click();
    void EditListBox1Click();
    void AdvGlowButton11Click(); // "Skriv Ut"
    void AdvGlowButton1Click();  // "Stäng"

    // The grid as it shows now, from its menu: "Spara som PDF…" (the printout's page) and "Exportera till CSV…"
    // (its rows with the data as they stand).
    void saveDetailPdf();
    void exportDetailCsv();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // What the grid shows: year, month (0 = none) and kind (1 income, 2 expense, 0 none).
    struct Shown {
        int year = 0;
        int month = 0;
        int kind = 0;
        bool operator==(const Shown&) const = default;
    };
    Shown requested() const;
    QString proposedName(const QString& extension) const;

    ledger::Session& m_session;
    printing::Printer& m_printer;
    ReportCell m_cell;
    Shown m_shown;
    StringGrid* m_grid = nullptr;      // DetailGrid
    QRadioButton* m_income = nullptr;  // RadioButton2 "Inkomster"
    QRadioButton* m_expense = nullptr; // RadioButton1 "Utgifter"
    QDateEdit* m_year = nullptr;       // DateTimePicker1
    QListWidget* m_months = nullptr;   // EditListBox1
};
