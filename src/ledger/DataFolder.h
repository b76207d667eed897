#pragma once

#include <QByteArray>
#include <QString>

namespace ledger {

// Where the program keeps its database folder Db.
struct DataFolder {
    QString directory;          // the folder Db; empty when none can be found
    bool besideProgram = false; // Db beside the executable (a build folder, a portable copy)
    QString problem;            // why there is none, in Swedish
};

// Db beside the executable when one is there, or when the executable's folder may be written and holds no
// installed program (the build folder, a portable copy), exactly as always; otherwise — an installed program,
// its template at <prefix>/share/slantvis/Db — Db in the user's data folder (`userDataFolder`,
// QStandardPaths::AppDataLocation), made on first use from that template, owner-only, and never replaced once
// there. `executablePath` is the executable's
// path as the system gives it (its folder name need not be UTF-8); `heldDescriptor` as for
// store::usableFolderOf, left open for the program's run.
DataFolder chooseDataFolder(const QByteArray& executablePath, const QString& userDataFolder, int* heldDescriptor);

} // namespace ledger
