/*
 * Turns on-screen grids into a PrintedGrid, where row 0 is the header and each cell carries its
 * text, alignment and background, and then draws that grid page by page on a paged device. render
 * first sizes the columns, shrinking the font until the grid fits the page width or the font
 * reaches a floor; only after that does it squeeze the columns. It then lays out the furniture
 * lines for the title, date, time and page number, and splits the data rows into pages, repeating
 * the header on each page. printOn and DefaultPrinter send the result to a system printer and
 * report failures through Dialogs, while printToPdf writes A4 pages instead. The three furniture
 * functions set up the layouts of the three printed grids.
 */
#include "widgets/Printing.h"

#include "store/Table.h"
#include "widgets/DataGrid.h"
#include "widgets/Dialogs.h"
#include "widgets/StringGrid.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>
#include <cmath>

namespace printing {

// The rows go over unchanged, so the grid's own first row becomes the printed header row.
PrintedGrid fromStringGrid(const StringGrid& grid) {
    PrintedGrid printed;
    for (int column = 0; column < grid.columnCount(); ++column)
        printed.columnWidths.push_back(grid.columnWidth(column));
    for (int row = 0; row < grid.rowCount(); ++row) {
        std::vector<PrintedCell>& cells = printed.rows.emplace_back();
        // Each cell takes the formatted display text, alignment and colour that the screen uses.
        for (int column = 0; column < grid.columnCount(); ++column)
            cells.push_back({grid.displayText(column, row), grid.alignmentOf(column, row), grid.colourOf(column, row)});
    }
    return printed;
}

PrintedGrid fromDataGrid(const DataGrid& grid) {
    PrintedGrid printed;
    const TableModel* model = grid.tableModel();
    // With no model there are no columns and no rows, so render then prints only the furniture on
    // one page.
    if (!model)
        return printed;
    std::vector<int> shown;
    std::vector<PrintedCell> header;
    for (int column = 0; column < static_cast<int>(model->columns().size()); ++column) {
        const GridColumn& gridColumn = model->columns()[static_cast<size_t>(column)];
        // A column with no field is skipped together with its width, which keeps the widths, the
        // header and the cells lined up by index.
        if (gridColumn.field.isEmpty())
            continue;
        shown.push_back(column);
        printed.columnWidths.push_back(grid.columnWidth(column));
        header.push_back({gridColumn.header, gridColumn.alignment, {}});
    }
    // The header is always row 0, even when it is empty.
    printed.rows.push_back(std::move(header));
    // Every row of the table, whether or not the grid has been on the screen yet.
    const auto rows = static_cast<int>(model->table().recordCount());
    for (int row = 0; row < rows; ++row) {
        std::vector<PrintedCell>& cells = printed.rows.emplace_back();
        // Every cell of a row gets the same row background from the model.
        for (const int column : shown)
            cells.push_back({model->cellText(row, column), model->columns()[static_cast<size_t>(column)].alignment,
                             model->background(row)});
    }
    return printed;
}

// The title is centred by default, so render puts the date on a second line below it. This gives
// two top lines plus a footer for the time.
Furniture reportFurniture() {
    Furniture furniture;
    furniture.title = QStringLiteral("Rapport");
    furniture.dateFormat = QStringLiteral("yyyy/MM/dd");
    furniture.time = Furniture::TimePlace::BottomCentre;
    return furniture;
}

Furniture accountListFurniture() {
    Furniture furniture;
    furniture.title = QStringLiteral("Konto");
    furniture.titleAlignment = Qt::AlignLeft;
    furniture.dateFormat = QStringLiteral("yyyy/MM/dd");
    furniture.time = Furniture::TimePlace::TopRight;
    return furniture;
}

Furniture detailFurniture() {
    Furniture furniture;
    furniture.dateFormat = QStringLiteral("yyyy / MM");
    furniture.pageNumbers = true;
    return furniture;
}

namespace {

constexpr double kPointSize = 9;
constexpr double kSmallestPointSize = 3;

int paddingFor(const QFontMetrics& metrics) {
    // The padding is a quarter of the line height, but never less than one dot.
    return std::max(1, metrics.height() / 4);
}

struct Columns {
    std::vector<int> left;
    std::vector<int> widths;
    int total = 0;
};

// Each column as wide as its screen width (in dots) or its longest text with some room, whichever is wider.
Columns columnsFor(const PrintedGrid& grid, const QFontMetrics& metrics, const QFontMetrics& boldMetrics,
                   double dotsPerPixel) {
    // Each text gets room for padding on both sides plus one padding spare. Header texts are
    // measured in bold because row 0 is drawn bold.
    const int padding = paddingFor(metrics);
    Columns columns;
    for (size_t column = 0; column < grid.columnWidths.size(); ++column) {
        double width = grid.columnWidths[column] * dotsPerPixel;
        for (size_t row = 0; row < grid.rows.size(); ++row) {
            // A row shorter than the column list does not take part in that column's width.
            if (column >= grid.rows[row].size())
                continue;
            const QFontMetrics& measure = row == 0 ? boldMetrics : metrics;
            width = std::max(width, double(measure.horizontalAdvance(grid.rows[row][column].text) + 3 * padding));
        }
        // The left edges add up as the widths do. For example, widths 100 and 150 give left edges
        // 0 and 100 and a total of 250.
        columns.left.push_back(columns.total);
        columns.widths.push_back(static_cast<int>(std::ceil(width)));
        columns.total += columns.widths.back();
    }
    return columns;
}

void drawRow(QPainter& painter, const std::vector<PrintedCell>& cells, const std::vector<int>& left,
             const std::vector<int>& widths, int top, int height, int padding) {
    for (size_t column = 0; column < widths.size(); ++column) {
        const QRect box(left[column], top, widths[column], height);
        // A cell missing from a short row is drawn as an empty box with a border.
        const PrintedCell cell = column < cells.size() ? cells[column] : PrintedCell{};
        if (cell.background.isValid())
            painter.fillRect(box, cell.background);
        // The border is drawn in grey, then the pen goes back to black for the text.
        painter.setPen(QColor(0x90, 0x90, 0x90));
        painter.drawRect(box);
        painter.setPen(Qt::black);
        const QRect inner = box.adjusted(padding, 0, -padding, 0);
        // The text is elided to the width inside the padding, so only text wider than its cell
        // after squeezing loses its end.
        const QString text = painter.fontMetrics().elidedText(cell.text, Qt::ElideRight, inner.width());
        painter.drawText(inner, static_cast<int>(cell.alignment | Qt::AlignVCenter), text);
    }
}

} // namespace

int render(QPagedPaintDevice& device, const PrintedGrid& grid, const Furniture& furniture, const QDateTime& printedAt) {
    QPainter painter;
    // Nothing is drawn; callers take a result of 0 as failure.
    if (!painter.begin(&device))
        return 0;
    const int resolution = device.logicalDpiX();
    // Only the size of the printable rectangle is used, and drawing starts at the painter's
    // origin.
    const QRect area(QPoint(0, 0), device.pageLayout().paintRectPixels(resolution).size());

    // The page furniture keeps its size; the grid's fonts may shrink below.
    QFont pageFont(QStringLiteral("DejaVu Sans"));
    pageFont.setStyleHint(QFont::SansSerif);
    pageFont.setPointSizeF(kPointSize);
    QFont pageBold = pageFont;
    pageBold.setBold(true);
    QFont font = pageFont;
    QFont bold = pageBold;

    // Screen pixels are taken as 1/96 inch; a column widens to its longest text so nothing is cut off. A grid wider
    // than the page is drawn smaller as a whole, its font with it, so every text still fits its cell.
    const double dotsPerPixel = resolution / 96.0;
    double scale = 1.0;
    Columns columns;
    // For example, a grid 2000 dots wide on a page 1000 dots wide gives a scale of 0.5, a 4.5 pt
    // font and half the screen widths. The next pass measures again because text widths do not
    // scale exactly. There are at most 8 passes.
    for (int attempt = 0; attempt < 8; ++attempt) {
        font.setPointSizeF(kPointSize * scale);
        bold.setPointSizeF(kPointSize * scale);
        columns = columnsFor(grid, QFontMetrics(font, &device), QFontMetrics(bold, &device), dotsPerPixel * scale);
        if (columns.total <= area.width() || kPointSize * scale <= kSmallestPointSize)
            break;
        // The scale never goes below 3/9, the smallest font size.
        scale = std::max(kSmallestPointSize / kPointSize, scale * area.width() / columns.total);
    }
    // Only a grid too wide for the smallest font is squeezed; its longest texts are then cut with "…".
    if (columns.total > area.width()) {
        // For example, a total of 1500 dots on a 1000-dot page gives a factor of about 0.667. Each
        // width is truncated and the left edges are rebuilt from 0.
        const double squeeze = double(area.width()) / columns.total;
        int x = 0;
        for (size_t column = 0; column < columns.widths.size(); ++column) {
            columns.left[column] = x;
            columns.widths[column] = static_cast<int>(columns.widths[column] * squeeze);
            x += columns.widths[column];
        }
    }
    const std::vector<int>& widths = columns.widths;
    const std::vector<int>& left = columns.left;
    const QFontMetrics gridMetrics(font, &device);
    // Each row is 1.6 grid-font lines high, so it scales with the shrunken font.
    const int rowHeight = static_cast<int>(std::lround(gridMetrics.height() * 1.6));
    const int padding = paddingFor(gridMetrics);
    painter.setFont(pageFont);
    // The line height comes from the page font, which does not scale, so the furniture lines keep
    // their size.
    const int line = painter.fontMetrics().height();

    const bool titleCentred = !furniture.title.isEmpty() && furniture.titleAlignment == Qt::AlignHCenter;
    const bool firstLine = !furniture.title.isEmpty() || !furniture.dateFormat.isEmpty() ||
                           furniture.time == Furniture::TimePlace::TopRight;
    const int dateLine = titleCentred ? 1 : 0;
    const int topLines = firstLine ? (titleCentred && !furniture.dateFormat.isEmpty() ? 2 : 1) : 0;
    const bool footer = furniture.pageNumbers || furniture.time == Furniture::TimePlace::BottomCentre;
    // One blank line separates the top lines from the grid. With no top lines, the grid starts at
    // the very top.
    const int gridTop = topLines > 0 ? topLines * line + line : 0;
    // The footer takes two lines: a gap and the line that holds the time or page number.
    const int gridBottom = area.height() - (footer ? 2 * line : 0);
    // At least 2 rows per page means each page holds the header and one data row, and it keeps
    // perPage above 0 in the division below.
    const int rowsPerPage = std::max(2, (gridBottom - gridTop) / rowHeight);
    const int dataRows = std::max(0, static_cast<int>(grid.rows.size()) - 1);
    const int perPage = rowsPerPage - 1;
    // This is a ceiling division. For example, 45 data rows at 20 per page make 3 pages, and a
    // grid with no data rows still makes 1 page.
    const int pages = std::max(1, (dataRows + perPage - 1) / perPage);

    // The date and time are formatted once, so every page shows the same moment.
    const QString date = printedAt.toString(furniture.dateFormat);
    const QString time = printedAt.toString(QStringLiteral("HH:mm"));
    for (int page = 0; page < pages; ++page) {
        // The first page is opened by painter.begin, so a new page is needed only from the second
        // page on.
        if (page > 0)
            device.newPage();
        painter.setPen(Qt::black);
        painter.setFont(pageFont);
        if (!furniture.title.isEmpty()) {
            painter.setFont(pageBold);
            painter.drawText(QRect(0, 0, area.width(), line), furniture.titleAlignment | Qt::AlignVCenter,
                             furniture.title);
            painter.setFont(pageFont);
        }
        if (!furniture.dateFormat.isEmpty())
            painter.drawText(QRect(0, dateLine * line, area.width(), line), Qt::AlignCenter, date);
        if (furniture.time == Furniture::TimePlace::TopRight)
            painter.drawText(QRect(0, 0, area.width(), line), Qt::AlignRight | Qt::AlignVCenter, time);
        const QRect footerLine(0, area.height() - line, area.width(), line);
        if (furniture.time == Furniture::TimePlace::BottomCentre)
            painter.drawText(footerLine, Qt::AlignCenter, time);
        if (furniture.pageNumbers) {
            // This shows "2/3" when there are several pages and just "1" when there is one.
            const QString number =
                pages > 1 ? QStringLiteral("%1/%2").arg(page + 1).arg(pages) : QString::number(page + 1);
            painter.drawText(footerLine, Qt::AlignCenter, number);
        }

        int y = gridTop;
        // The header row is drawn at the top of every page, in bold.
        if (!grid.rows.empty()) {
            painter.setFont(bold);
            drawRow(painter, grid.rows.front(), left, widths, y, rowHeight, padding);
            painter.setFont(font);
            y += rowHeight;
        }
        // Page 0 draws rows 1 to perPage, page 1 starts at row 1 + perPage, and the last page
        // stops at the end of the grid.
        const int firstRow = 1 + page * perPage;
        const int endRow = std::min(static_cast<int>(grid.rows.size()), firstRow + perPage);
        for (int row = firstRow; row < endRow; ++row) {
            drawRow(painter, grid.rows[static_cast<size_t>(row)], left, widths, y, rowHeight, padding);
            y += rowHeight;
        }
    }
    // Ending the painter finishes the print job or the PDF.
    painter.end();
    return pages;
}

bool printOn(Dialogs& dialogs, const QDateTime& printedAt, const QPrinterInfo& printerInfo, const QString& jobName,
             const PrintedGrid& grid, const Furniture& furniture) {
    // With no printer, the user is warned and no QPrinter is built.
    if (printerInfo.isNull()) {
        dialogs.warning(QStringLiteral("Det finns ingen standardskrivare att skriva ut på. Välj en "
                                       "standardskrivare i datorns skrivarinställningar och försök igen."));
        return false;
    }
    QPrinter printer(printerInfo, QPrinter::HighResolution);
    printer.setDocName(jobName);
    const int pages = render(printer, grid, furniture, printedAt);
    // A result of 0 means painting never began. The printer state catches a job that failed after
    // drawing.
    if (pages == 0 || printer.printerState() == QPrinter::Error) {
        dialogs.error(QStringLiteral("Utskriften till skrivaren %1 misslyckades. Ingenting skrevs ut.")
                          .arg(printerInfo.printerName()));
        return false;
    }
    return true;
}

bool DefaultPrinter::print(const QString& jobName, const PrintedGrid& grid, const Furniture& furniture,
                           const QDateTime& printedAt) {
    // The default printer is looked up on each call, so a change of system default takes effect at
    // the next print.
    return printOn(m_dialogs, printedAt, QPrinterInfo::defaultPrinter(), jobName, grid, furniture);
}

int printToPdf(QIODevice& output, const PrintedGrid& grid, const Furniture& furniture, const QDateTime& printedAt) {
    QPdfWriter pdf(&output);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    // At 1200 dpi, one screen pixel (1/96 inch) becomes 12.5 dots.
    pdf.setResolution(1200);
    return render(pdf, grid, furniture, printedAt);
}

} // namespace printing
