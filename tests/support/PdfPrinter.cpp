/*
 * Renders each print job to an in-memory PDF kept in `jobs`, and turns a PDF back into text
 * through the external pdftotext tool so tests can check what a printout says.
 */
#include "PdfPrinter.h"

#include <QBuffer>
#include <QProcess>

bool PdfPrinter::print(const QString& jobName, const printing::PrintedGrid& grid, const printing::Furniture& furniture,
                       const QDateTime& printedAt) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const int pages = printing::printToPdf(buffer, grid, furniture, printedAt);
    // The job is kept even when no page was made; only the return value says so.
    jobs.push_back({jobName, buffer.data(), pages});
    return pages > 0;
}

QString pdfText(const QByteArray& pdf, int page) {
    QStringList arguments{QStringLiteral("-layout")};
    if (page > 0)
        arguments << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    // The two dashes make pdftotext read the PDF from standard input and write the text to
    // standard output.
    arguments << QStringLiteral("-") << QStringLiteral("-");
    QProcess process;
    process.start(QStringLiteral("pdftotext"), arguments);
    if (!process.waitForStarted(30000))
        return {};
    process.write(pdf);
    process.closeWriteChannel();
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput()).replace(QChar(0x00A0), QLatin1Char(' '));
}

QStringList nonEmptyLines(const QString& text) {
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty())
            lines << line.simplified();
    }
    return lines;
}
