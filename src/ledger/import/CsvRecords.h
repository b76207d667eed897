#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace ledger::import {

struct CsvRecord {
    int line = 0; // the line the record starts on, from 1 (a line ends with a line feed or a lone carriage return)
    QStringList fields;
};

struct CsvRecords {
    std::vector<CsvRecord> records;
    // The line of a quote that is never closed or is followed by more than a delimiter: the records before it
    // are read, none after. 0 when there is none.
    int brokenQuoteLine = 0;
};

// The records of CSV text separated by `delimiter`, fields quoted with '"' ("" for a quote inside), blank lines
// skipped; at most `limit` records (-1: all). Read by libcsv in strict mode, a line at a time, so each record
// knows its line.
CsvRecords readCsvRecords(QStringView text, char delimiter, int limit = -1);

} // namespace ledger::import
