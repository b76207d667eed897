#pragma once

#include <QDate>
#include <QString>

namespace store {

class Database;

// What finding income and expense rows by their parts needs beside the two tables:
// - indexes on account, category, amount and date text, each ending in the amount so a count and a sum of the
//   rows found are read from the index alone;
// - DateTexts (Text, Day): every date text the rows hold, with the day it names (yyyy-MM-dd; '' for a text that
//   names no day; NULL while not yet read). Triggers add each new text as rows are written, by this program or
//   any other; readNewDateTexts reads the days, since only the program's date rule can read them.
// What is missing is made in one transaction; a file that has everything is only looked at.
void keepSearchTables(Database& db);

// Reads the day of every date text not read yet. Rows written since the last reading are then found by date.
void readNewDateTexts(Database& db, const QDate& today);

// The day a stored date text names: the program's date form in the user's locale or ISO 8601, then the forms of
// the locales the program is known to have written in (en_US, en_GB, de_DE, sv_SE), the first that reads it.
// A short year is read into the century nearest `today`. Null when no form reads it.
QDate readStoredDate(const QString& text, const QDate& today);

} // namespace store
