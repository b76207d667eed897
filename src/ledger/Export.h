#pragma once

#include "ledger/Entries.h"
#include "store/Amount.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace ledger {

class Session;

// CSV as spreadsheet programs in Sweden open it: UTF-8 with a byte-order mark, fields separated by semicolons,
// quoted only when they hold a semicolon, a quote or a line break, lines ended by CR LF, amounts with a decimal
// comma and no grouping (two decimals, four where the amount has them), dates of the program as stored.
namespace csv {

// One line of fields, ended by CR LF.
QByteArray line(const QStringList& fields);
// An amount: "1234,50", "-12,3456", "" for an empty amount.
QByteArray amount(std::optional<store::Amount> units);

} // namespace csv

// The tables a grid shows, exported whole, in the grid's order and with its columns (the account list also with
// its "Debit/Kredit" mark).
enum class ExportTable { Accounts, Income, Expenses, Chart, Recurring };

// Writes every row of `table` to `path`, streamed: a million rows are never held in memory. The file is written
// whole or not at all (store::FileWriter). Returns the rows written; throws store::Error.
qint64 exportTable(Session& session, ExportTable table, const QString& path);

// The year report of `year` as the report grid shows it: per month income, expense and result, as amounts with a
// decimal comma. No cursor moves.
void exportYearReport(Session& session, int year, const QString& path);

// The budget-against-actual view of the category `number` in `year` as the report grid shows it: per month the
// expense, the monthly budget and the expense less the budget, under the header "*" and the number. No cursor
// moves.
void exportBudgetView(Session& session, int year, const QString& number, const QString& path);

// A grid of texts: the header, then the rows, each field as it is.
void exportTexts(const QString& path, const QStringList& header, const std::vector<QStringList>& rows);

// The month detail of `kind` for `year` and `month`: its rows and the total of their whole-unit reads.
void exportMonthDetail(Session& session, EntryKind kind, int year, int month, const QString& path);

} // namespace ledger
