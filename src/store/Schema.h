#pragma once

namespace store {

class Database;

// What the program keeps in the user's database beside its five tables, numbered by the file's
// PRAGMA user_version. Each version adds:
//   1  RowCounts, MissingKeys and their triggers: the row counts of Inkomst and Utgift and the keys missing
//      between their first and last key, so that a million rows are counted, and a row placed, without reading
//      them all.
//   2  UndoLog and UndoRow: the changes the user can take back and make again, each with the images of the
//      rows it wrote (see RowHistory).
//   3  ImportedText, CategoryRule and CsvMapping: the bank's text kept beside each imported entry row (with
//      the account, date and signed amount the file gave it, so a file read again books nothing twice), the
//      categories learned from the user's choices per bank text, and the column mapping of a bank's CSV file
//      remembered per header shape.
//   4  The indexes and DateTexts that find income and expense rows by their parts (see SearchTables).
//   5  UndoLog keeps each change's row images packed in its own row, and UndoRow is gone: a change writes one
//      page of the log beside its rows.
// A file of a higher version than this program knows is refused before anything is written to it.
inline constexpr int kSchemaVersion = 5;

// The user_version of the open database.
int schemaVersion(Database& db);

// Brings the open database's side tables up to kSchemaVersion, each version's step one transaction that also
// records the new version, and puts back what another program removed of them. The five tables are never
// changed.
void upgradeSchema(Database& db);

} // namespace store
