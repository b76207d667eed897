#pragma once

#include <QString>
#include <functional>

class Dialogs;

// Saving a file the user asked for: where (the save dialog, proposing a name), then the writing, with a busy
// cursor for a large export. The writer throws store::Error on failure (the file is then not there at all); the
// handler's guard shows it.
namespace saving {

enum class Kind {
    Csv, // "Exportera till CSV…"
    Pdf, // "Spara som PDF…"
};

// Asks for the path, proposing `proposedName`, and runs `write` on it. False when the user cancelled.
bool saveAs(Dialogs& dialogs, Kind kind, const QString& proposedName,
            const std::function<void(const QString& path)>& write);

// The menu texts of the two commands.
QString commandText(Kind kind);

// The Swedish name of a month, 1 = "Januari", as the report grid and the file names have them.
QString monthName(int month);

} // namespace saving
