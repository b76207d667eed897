#pragma once

#include "ledger/import/CsvStatement.h"
#include "ledger/import/Statement.h"

#include <optional>

namespace ledger::import {

// The largest file read: a year of a busy account is a few hundred kilobytes, so a larger file is no statement,
// and reading it whole would only cost time and memory.
inline constexpr qint64 kLargestStatementFile = 20 * 1024 * 1024;

// Reads the bank file at `path`: OFX or QFX, QIF, or CSV (a recognised bank's, one of a remembered layout, or, when
// `layout` is given, read with it). Rows of amount zero are listed as unread, since nothing is booked for them.
// Throws ReadFailure, with a Swedish message naming the file (and the first bad line where there is one), for a
// file that cannot be opened, is empty, larger than kLargestStatementFile, not text, not a bank file, has a quote
// never closed, or holds no transaction.
Statement readStatementFile(const QString& path, const std::vector<RememberedLayout>& remembered,
                            const std::optional<CsvLayout>& layout = std::nullopt);

// The first `count` records of the CSV file at `path` split by `delimiter`, for the user's mapping. Throws
// ReadFailure as readStatementFile does for a file it cannot read.
std::vector<QStringList> firstCsvRecords(const QString& path, QChar delimiter, int count);

// "3 rader i utdrag.csv går inte att läsa och importeras inte; den första är rad 7: datumet "31/02" går inte att
// läsa." Empty when every row was read.
QString unreadSummary(const Statement& statement);

} // namespace ledger::import
