#include "app/WindowFlow.h"
#include "ledger/DataFolder.h"
#include "ledger/Session.h"
#include "store/Files.h"
#include "update/VersionCheck.h"
#include "update/VersionPrompt.h"
#include "widgets/Dialogs.h"
#include "widgets/Look.h"
#include "widgets/Printing.h"

#include <QApplication>
#include <QFile>
#include <QLocale>
#include <QStandardPaths>

namespace {

// Names the system's time zone file in TZ when TZ is unset, so the C library reads the zone once instead of
// looking at /etc/localtime again at every reading of the clock. A zone changed while the program runs then
// takes effect at its next start.
void pinLocalTimeZone() {
    if (qEnvironmentVariableIsSet("TZ") || !QFile::exists(QStringLiteral("/etc/localtime")))
        return;
    qputenv("TZ", ":/etc/localtime");
}

} // namespace

int main(int argc, char** argv) {
    pinLocalTimeZone();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Slantvis"));
    QApplication::setApplicationDisplayName(QStringLiteral("Slantvis"));
    QLocale::setDefault(QLocale::system());
    useSwedishQtTexts(app);
    look::apply(app);

    const ledger::Clock clock;
    ledger::Session session(clock);
    MessageBoxDialogs dialogs;
    UrlOpener urlOpener;
    // Db beside the executable, or in the user's data folder when the program is installed.
    int executableFolder = -1;
    const ledger::DataFolder folder = ledger::chooseDataFolder(
        store::executablePath(), QStandardPaths::writableLocation(QStandardPaths::AppDataLocation), &executableFolder);
    if (folder.directory.isEmpty()) {
        dialogs.error(folder.problem + QStringLiteral("\n\nProgrammet avslutas."));
        return 1;
    }
    VersionCheck versionCheck;
    printing::DefaultPrinter printer(dialogs);
    WindowFlow flow(session, dialogs, urlOpener, versionCheck, printer, folder.directory, 3000);
    flow.createWindows();
    if (!flow.start())
        return 1;
    return QApplication::exec();
}
