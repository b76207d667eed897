#pragma once

#include "widgets/Printing.h"

#include <QByteArray>
#include <QDateTime>
#include <QSizeF>
#include <QString>
#include <functional>

class QPainter;
class QRectF;

namespace printing {

// Writes `pdf`, a whole PDF document, to `path` whole or not at all (store::FileWriter): a read-only or full
// folder throws store::Error with a Swedish message naming the file and leaves no file behind. A document that
// was not finished is refused the same way rather than saved cut short.
void writePdfFile(const QString& path, const QByteArray& pdf);

// The printout of `grid` with its furniture, in the printout's page layout, as a PDF file at `path`; written as
// writePdfFile writes.
void savePdf(const QString& path, const PrintedGrid& grid, const Furniture& furniture, const QDateTime& printedAt);

// A one-page PDF in the printout's page layout: the furniture (title, date, time) as a printout has it, and below
// it a picture of `size` (in screen pixels) drawn by `paint` into the rectangle it is given, as wide as the page
// allows with its proportions kept. Empty when the document could not be made.
QByteArray picturePdf(const Furniture& furniture, const QDateTime& printedAt, QSizeF size,
                      const std::function<void(QPainter& painter, const QRectF& target)>& paint);

} // namespace printing
