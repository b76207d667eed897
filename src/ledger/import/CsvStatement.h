#pragma once

#include "ledger/import/CsvRecords.h"
#include "ledger/import/Statement.h"

#include <vector>

namespace ledger::import {

// A layout the user gave for a CSV file no bank fits, kept for the files of the same header shape.
struct RememberedLayout {
    QString shape;
    CsvLayout layout;
};

// The date forms a CSV layout may give (a Qt format, empty for the year-first forms banks write) with their
// names for the user ("DD/MM/ÅÅÅÅ").
const std::vector<std::pair<QString, QString>>& csvDateForms();

// The banks whose CSV files are recognised by their header, in the order they are tried.
QStringList recognisedBanks();

// The shape `layout` is remembered by in `records`: the delimiter and the header record's cells (trimmed, in lower
// case), or the number of columns of the first record for a file without a header.
QString headerShape(const std::vector<CsvRecord>& records, const CsvLayout& layout);

// Reads CSV text: as a recognised bank's file, with a remembered layout whose shape it has, or else, with
// needsLayout, only its first records and a guessed layout for the user to correct. Throws ReadFailure for a
// quote never closed (naming its line) or text that holds no records.
Statement readCsvStatement(QStringView text, const QString& fileName, const std::vector<RememberedLayout>& remembered);

// Reads every row of CSV text with `statement.layout` (given by the user, or found above) into `statement`: the
// rows and, with their line and reason, the rows that cannot be read. Throws ReadFailure as above.
void readCsvRows(QStringView text, Statement& statement);

// The columns of a layout that name none of the record's fields, in Swedish; empty when the layout can be used.
QString layoutProblem(const CsvLayout& layout);

} // namespace ledger::import
