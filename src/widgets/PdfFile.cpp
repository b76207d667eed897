/*
 * Turns printouts into PDF bytes and files. savePdf renders a grid into memory and hands the bytes
 * to writePdfFile, which checks the document is complete before store::FileWriter writes it.
 * picturePdf draws one page of furniture with a scaled picture and returns the bytes, or an empty
 * array on failure.
 */
#include "widgets/PdfFile.h"

#include "store/Error.h"
#include "store/FileWriter.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <algorithm>

namespace printing {

namespace {

[[noreturn]] void refuse(const QString& path, const QString& reason) {
    throw store::Error(QStringLiteral("Filen %1 kunde inte sparas: %2. Ingen fil skrevs.")
                           .arg(QDir::toNativeSeparators(path), reason));
}

} // namespace

void writePdfFile(const QString& path, const QByteArray& pdf) {
    // A PDF ends with its trailer; a writer that ran out of room stops before it.
    if (!pdf.startsWith("%PDF-") || !pdf.trimmed().endsWith("%%EOF"))
        refuse(path, QStringLiteral("PDF-dokumentet blev inte färdigt"));
    store::FileWriter file(path);
    file.write(pdf);
    file.commit();
}

void savePdf(const QString& path, const PrintedGrid& grid, const Furniture& furniture, const QDateTime& printedAt) {
    QByteArray pdf;
    QBuffer buffer(&pdf);
    // A result of 0 from printToPdf counts as failure, as does a buffer that will not open; both
    // throw before any file is touched.
    if (!buffer.open(QIODevice::WriteOnly) || printToPdf(buffer, grid, furniture, printedAt) == 0)
        refuse(path, QStringLiteral("PDF-dokumentet kunde inte skapas"));
    buffer.close();
    writePdfFile(path, pdf);
}

QByteArray picturePdf(const Furniture& furniture, const QDateTime& printedAt, QSizeF size,
                      const std::function<void(QPainter& painter, const QRectF& target)>& paint) {
    QByteArray pdf;
    QBuffer buffer(&pdf);
    if (!buffer.open(QIODevice::WriteOnly))
        return {};
    {
        QPdfWriter writer(&buffer);
        // The page of a printout: the PDF printer's A4 page with its margins.
        QPrinter page(QPrinter::HighResolution);
        page.setOutputFormat(QPrinter::PdfFormat);
        page.setPageSize(QPageSize(QPageSize::A4));
        // The printer serves only as the source of page layout and resolution, so this page
        // matches the printout's pages.
        writer.setPageLayout(page.pageLayout());
        writer.setResolution(page.resolution());
        writer.setTitle(furniture.title);
        QPainter painter;
        if (!painter.begin(&writer))
            return {};
        // The painter's origin is the top left of the printable area, so the area starts at 0,0
        // with the margins already removed.
        const QRect area(QPoint(0, 0), writer.pageLayout().paintRectPixels(writer.resolution()).size());
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setStyleHint(QFont::SansSerif);
        font.setPointSizeF(9);
        QFont bold = font;
        bold.setBold(true);
        painter.setFont(font);
        const int line = painter.fontMetrics().height();
        int top = 0;
        if (!furniture.title.isEmpty()) {
            painter.setFont(bold);
            painter.drawText(QRect(0, 0, area.width(), line), furniture.titleAlignment | Qt::AlignVCenter,
                             furniture.title);
            painter.setFont(font);
            // Only a centred title pushes the date down a line; a left or right title shares the
            // first line with the centred date.
            if (furniture.titleAlignment == Qt::AlignHCenter)
                top += line;
        }
        if (!furniture.dateFormat.isEmpty())
            painter.drawText(QRect(0, top, area.width(), line), Qt::AlignCenter,
                             printedAt.toString(furniture.dateFormat));
        const QString time = printedAt.toString(QStringLiteral("HH:mm"));
        if (furniture.time == Furniture::TimePlace::TopRight)
            painter.drawText(QRect(0, 0, area.width(), line), Qt::AlignRight | Qt::AlignVCenter, time);
        if (furniture.time == Furniture::TimePlace::BottomCentre)
            painter.drawText(QRect(0, area.height() - line, area.width(), line), Qt::AlignCenter, time);
        if (furniture.pageNumbers)
            painter.drawText(QRect(0, area.height() - line, area.width(), line), Qt::AlignCenter, QStringLiteral("1"));
        // Two lines separate the furniture from the picture, and two stay free at the bottom for
        // the time and page number.
        const double pictureTop = top + 2.0 * line;
        const double room = area.height() - pictureTop - 2.0 * line;
        // A zero size or no room skips the picture, but the page with its furniture is still
        // returned.
        if (size.width() > 0 && size.height() > 0 && room > 0) {
            const double scale = std::min(area.width() / size.width(), room / size.height());
            const QSizeF drawn = size * scale;
            paint(painter, QRectF(QPointF((area.width() - drawn.width()) / 2, pictureTop), drawn));
        }
        painter.end();
    }
    buffer.close();
    return pdf;
}

} // namespace printing
