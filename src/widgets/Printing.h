#pragma once

#include <QColor>
#include <QDateTime>
#include <QIODevice>
#include <QString>
#include <vector>

class DataGrid;
class Dialogs;
class QPagedPaintDevice;
class QPrinterInfo;
class StringGrid;

namespace printing {

struct PrintedCell {
    QString text;
    Qt::Alignment alignment = Qt::AlignLeft;
    QColor background; // invalid: none
};

// A grid as the user sees it: texts as formatted on screen, row 0 the header row.
struct PrintedGrid {
    std::vector<int> columnWidths; // screen pixels
    std::vector<std::vector<PrintedCell>> rows;
};

PrintedGrid fromStringGrid(const StringGrid& grid);
// Every column that shows a field, with the header texts; the row indicator is left out.
PrintedGrid fromDataGrid(const DataGrid& grid);

// What each page carries besides the grid. The date goes top centre, below a centred title.
struct Furniture {
    enum class TimePlace { None, TopRight, BottomCentre };
    QString title;
    Qt::AlignmentFlag titleAlignment = Qt::AlignHCenter;
    QString dateFormat; // QDateTime format of the printing date
    TimePlace time = TimePlace::None;
    bool pageNumbers = false; // bottom centre: "n", or "n/count" when there is more than one page
};

// The page furniture of the three printed grids.
Furniture reportFurniture();      // year report: "Rapport" and the date top centre, the time bottom centre
Furniture accountListFurniture(); // account list: "Konto" top left, the date top centre, the time top right
Furniture detailFurniture();      // month detail: the date as year / month top centre, page numbers

// Draws the grid page by page, the header row repeated on each page; returns the number of pages, 0 when the
// device could not be painted on.
int render(QPagedPaintDevice& device, const PrintedGrid& grid, const Furniture& furniture, const QDateTime& printedAt);

// Where the windows print. The program's printer is the system's default printer; tests pass one that keeps the
// printouts.
class Printer {
public:
    virtual ~Printer() = default;
    // Prints `grid` with its furniture as one job named `jobName`, with no dialog. When nothing could be printed,
    // tells the user and returns false.
    virtual bool print(const QString& jobName, const PrintedGrid& grid, const Furniture& furniture,
                       const QDateTime& printedAt) = 0;
};

// The system's default printer. With none, or when the job fails, the user is told.
class DefaultPrinter final : public Printer {
public:
    explicit DefaultPrinter(Dialogs& dialogs) : m_dialogs(dialogs) {}
    bool print(const QString& jobName, const PrintedGrid& grid, const Furniture& furniture,
               const QDateTime& printedAt) override;

private:
    Dialogs& m_dialogs;
};

// Prints on `printer` with no dialog. With no printer, or when the job fails, tells the user and returns false.
bool printOn(Dialogs& dialogs, const QDateTime& printedAt, const QPrinterInfo& printer, const QString& jobName,
             const PrintedGrid& grid, const Furniture& furniture);

// The printout as a PDF of A4 pages; the number of pages, 0 on failure.
int printToPdf(QIODevice& output, const PrintedGrid& grid, const Furniture& furniture, const QDateTime& printedAt);

} // namespace printing
