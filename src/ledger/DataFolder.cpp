#include "ledger/DataFolder.h"

#include "store/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <unistd.h>

namespace ledger {

namespace {

// The template's files copied into a new owner-only folder `to`; false, with the folder removed, when not all of
// them could be.
bool copyTemplate(const QString& from, const QString& to, QString* problem) {
    if (!QDir().mkpath(QFileInfo(to).path()) || !store::createOwnerOnlyDirectory(to)) {
        *problem = QStringLiteral("Databaskatalogen %1 kan inte skapas (%2).")
                       .arg(QDir::toNativeSeparators(to), store::systemReason(errno));
        return false;
    }
    for (const QString& name : QDir(from).entryList(QDir::Files)) {
        QByteArray content;
        if (!store::readRegular(QDir(from).filePath(name), 64LL * 1024 * 1024, &content) ||
            !store::replaceFileContents(QDir(to).filePath(name), content)) {
            *problem = QStringLiteral("Databasmallen %1 kan inte kopieras till %2 (%3).")
                           .arg(QDir::toNativeSeparators(QDir(from).filePath(name)), QDir::toNativeSeparators(to),
                                store::systemReason(errno));
            QDir(to).removeRecursively();
            return false;
        }
    }
    return true;
}

} // namespace

DataFolder chooseDataFolder(const QByteArray& executablePath, const QString& userDataFolder, int* heldDescriptor) {
    DataFolder chosen;
    const QString programFolder = store::usableFolderOf(executablePath, heldDescriptor);
    if (programFolder.isEmpty()) {
        chosen.problem = QStringLiteral("Slantvis kan inte avgöra i vilken katalog programmet ligger, och hittar "
                                        "därför inte sin databaskatalog Db.");
        return chosen;
    }
    const QString beside =
        programFolder == QLatin1String("/") ? QStringLiteral("/Db") : programFolder + QStringLiteral("/Db");
    const QString shipped = QDir::cleanPath(QDir(programFolder).filePath(QStringLiteral("../share/slantvis/Db")));
    const bool installed =
        store::fileKindOf(QDir(shipped).filePath(QStringLiteral("slantvis.db"))) == store::FileKind::Regular;
    // A Db beside the program is used as always. Otherwise an installed program (its template beside it under
    // share/) keeps its data in the user's folder even where it could write beside itself (root can write to
    // /usr/bin); a build folder or a portable copy keeps Db beside itself when it may write there.
    if (store::fileKindOf(beside) != store::FileKind::Missing ||
        (!installed && ::access(QFile::encodeName(programFolder).constData(), W_OK) == 0)) {
        chosen.besideProgram = true;
        chosen.directory = beside;
        return chosen;
    }
    chosen.directory = QDir(userDataFolder).filePath(QStringLiteral("Db"));
    if (store::fileKindOf(chosen.directory) != store::FileKind::Missing)
        return chosen; // the user's own, whatever it holds: never replaced
    if (!installed) {
        chosen.problem = QStringLiteral("Databasmallen %1 saknas; Slantvis kan inte skapa sin databas i %2.")
                             .arg(QDir::toNativeSeparators(shipped), QDir::toNativeSeparators(chosen.directory));
        chosen.directory.clear();
        return chosen;
    }
    if (!copyTemplate(shipped, chosen.directory, &chosen.problem))
        chosen.directory.clear();
    return chosen;
}

} // namespace ledger
