#pragma once

#include "widgets/Printing.h"

#include <QByteArray>
#include <QStringList>
#include <vector>

// Keeps each printout in memory as the PDF the program's page layout makes of it, A4, instead of sending it to a
// printer.
class PdfPrinter final : public printing::Printer {
public:
    struct Job {
        QString name;
        QByteArray pdf;
        int pages = 0;
    };

    bool print(const QString& jobName, const printing::PrintedGrid& grid, const printing::Furniture& furniture,
               const QDateTime& printedAt) override;

    std::vector<Job> jobs;
};

// The text of a PDF (or of its page `page`, from 1) as pdftotext lays it out, no-break spaces made plain; empty
// when pdftotext fails.
QString pdfText(const QByteArray& pdf, int page = 0);
// The lines that hold anything, runs of blanks made single.
QStringList nonEmptyLines(const QString& text);
