/*
 * Opens a bank file once as checked text, picks a reader by its content, and tidies the result.
 * statementText applies the size, emptiness and binary refusals. readStatementFile tries OFX, then
 * QIF, then a layout the caller gives, then the CSV reader with remembered layouts, and finally
 * moves zero-amount rows to unread. firstCsvRecords reuses the same text checks for the mapping
 * view.
 */
#include "ledger/import/StatementFile.h"

#include "ledger/import/Decoding.h"
#include "ledger/import/OfxStatement.h"
#include "ledger/import/QifStatement.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace ledger::import {

namespace {

void listZeroAmounts(Statement& statement) {
    std::vector<StatementRow> kept;
    for (StatementRow& row : statement.rows) {
        if (row.amount == 0)
            statement.unread.push_back({row.line, QStringLiteral("beloppet är 0: ingenting att boka")});
        else
            kept.push_back(std::move(row));
    }
    statement.rows = std::move(kept);
    // The sort is stable by line, so zero-amount rows fall among the reader's unread rows in file
    // order, and rows sharing a line, such as OFX's 0, keep their listed order.
    std::stable_sort(statement.unread.begin(), statement.unread.end(),
                     [](const UnreadRow& a, const UnreadRow& b) { return a.line < b.line; });
}

// The file's text, refused as readStatementFile says.
QString statementText(const QString& path) {
    const QString fileName = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ReadFailure{QStringLiteral("Filen %1 går inte att öppna: %2").arg(fileName, file.errorString())};
    // This check runs before any byte is read; the message rounds the size to whole megabytes.
    if (file.size() > kLargestStatementFile)
        throw ReadFailure{
            QStringLiteral("Filen %1 är %2 MB. Ett kontoutdrag är mycket mindre än så; Slantvis läser "
                           "filer på högst %3 MB. Ingenting har importerats.")
                .arg(fileName, QLocale().toString(static_cast<double>(file.size()) / (1024 * 1024), 'f', 0))
                .arg(kLargestStatementFile / (1024 * 1024))};
    // Read no more than the limit even when the file grows meanwhile.
    const QByteArray bytes = file.read(kLargestStatementFile + 1);
    // Reading one byte past the limit tells a file that grew after the size check apart from one
    // exactly at the limit.
    if (bytes.size() > kLargestStatementFile)
        throw ReadFailure{QStringLiteral("Filen %1 är större än %2 MB och läses inte.")
                              .arg(fileName)
                              .arg(kLargestStatementFile / (1024 * 1024))};
    const QString text = decodeBankText(bytes);
    if (text.trimmed().isEmpty())
        throw ReadFailure{QStringLiteral("Filen %1 är tom.").arg(fileName)};
    if (looksBinary(text))
        throw ReadFailure{QStringLiteral("Filen %1 är ingen textfil och inget kontoutdrag som Slantvis kan läsa "
                                         "(CSV, OFX, QFX eller QIF): redan rad 1 går inte att läsa.")
                              .arg(fileName)};
    return text;
}

} // namespace

Statement readStatementFile(const QString& path, const std::vector<RememberedLayout>& remembered,
                            const std::optional<CsvLayout>& layout) {
    const QString fileName = QFileInfo(path).fileName();
    // The text is read and checked for every kind, OFX included, although libofx then opens the
    // path again.
    const QString text = statementText(path);
    Statement statement;
    if (looksLikeOfx(text)) {
        statement = readOfxStatement(path, fileName);
    } else if (looksLikeQif(text)) {
        statement = readQifStatement(text, fileName);
    } else if (layout) {
        statement.fileName = fileName;
        statement.kind = FileKind::Csv;
        statement.format = QStringLiteral("CSV");
        statement.layout = *layout;
        readCsvRows(text, statement);
    } else {
        statement = readCsvStatement(text, fileName, remembered);
        // A CSV that still needs the user's layout returns as it is, skipping the zero filter and
        // the empty-file refusal.
        if (statement.needsLayout)
            return statement;
    }
    listZeroAmounts(statement);
    // A file of only zero amounts is not refused here, because its rows are now in unread.
    if (statement.rows.empty() && statement.unread.empty())
        throw ReadFailure{QStringLiteral("Filen %1 innehåller inga transaktioner.").arg(fileName)};
    return statement;
}

std::vector<QStringList> firstCsvRecords(const QString& path, QChar delimiter, int count) {
    // A delimiter outside ASCII cannot be passed as one byte, so it falls back to ';'.
    const char separator = delimiter.unicode() < 0x80 ? static_cast<char>(delimiter.unicode()) : ';';
    std::vector<QStringList> records;
    for (CsvRecord& record : readCsvRecords(statementText(path), separator, count).records)
        records.push_back(std::move(record.fields));
    return records;
}

QString unreadSummary(const Statement& statement) {
    if (statement.unread.empty())
        return {};
    const UnreadRow& first = statement.unread.front();
    const qsizetype count = statement.unread.size();
    const QString rows = count == 1 ? QStringLiteral("En rad") : QStringLiteral("%1 rader").arg(count);
    const QString which = count == 1 ? QStringLiteral("det") : QStringLiteral("den första");
    // When the first unread line is 0, as for OFX rows, the row-number part is left out. One row
    // reads "En rad i ...; det är rad 4: ...".
    const QString where = first.line > 0 ? QStringLiteral("%1 är rad %2: ").arg(which).arg(first.line) : QString();
    return QStringLiteral("%1 i %2 går inte att läsa och importeras inte; %3%4.")
        .arg(rows, statement.fileName, where, first.reason);
}

} // namespace ledger::import
