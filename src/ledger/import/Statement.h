#pragma once

#include "store/Amount.h"

#include <QDate>
#include <QString>
#include <vector>

namespace ledger::import {

using store::Amount;

// One transaction of a bank's file as read: the day, the bank's text and the signed amount (negative: money out).
struct StatementRow {
    int line = 0; // the file's line the row starts on; 0 where the format has no lines (OFX)
    QDate date;
    QString text;
    Amount amount = 0;
};

// A row of the file that cannot be booked, and why, in Swedish ("beloppet \"12,3,4\" går inte att läsa").
struct UnreadRow {
    int line = 0;
    QString reason;
};

// How the decimal sign of the file's amounts is told from the grouping.
enum class DecimalSign {
    Comma, // 1.234,56 or 1 234,56
    Point, // 1,234.56 or 1 234.56
    Either // the last of "," and "." is the decimal sign; one of them alone is
};

// How the rows of a CSV file are read: which record holds what.
struct CsvLayout {
    QChar delimiter = u';';
    int skipRows = 0; // records before the first row of data: title lines and the header
    int dateColumn = -1;
    int textColumn = -1;
    int textColumn2 = -1;  // read when the first text column is empty; -1 for none
    int amountColumn = -1; // the signed amount; -1 when the file has separate in and out columns
    int inColumn = -1;
    int outColumn = -1;
    DecimalSign decimal = DecimalSign::Comma;
    QString dateForm; // a Qt date format; empty for the year-first forms the banks write
    friend bool operator==(const CsvLayout&, const CsvLayout&) = default;
};

enum class FileKind { BankCsv, MappedCsv, Csv, Ofx, Qif };

// A bank file read as far as it could be: its rows, the rows that cannot be read, and what it was read as.
struct Statement {
    QString fileName; // the file's name, without its folder
    FileKind kind = FileKind::Csv;
    QString format; // "Nordea", "Swedbank", "OFX", "QIF", "CSV", ...
    std::vector<StatementRow> rows;
    std::vector<UnreadRow> unread;
    // CSV: the layout the rows were read with, and the header shape it is remembered by. A CSV file no bank and no
    // remembered layout fits is read with `layout` only once the user has given it (needsLayout).
    CsvLayout layout;
    QString shape;
    bool needsLayout = false;
    std::vector<QStringList> firstRecords; // the first records of a CSV file, for the user's mapping
};

// A file that cannot be read at all: the message names the file and, where there is one, the first bad line.
struct ReadFailure {
    QString message;
};

} // namespace ledger::import
