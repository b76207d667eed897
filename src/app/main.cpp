#include "app/WindowFlow.h"
#include "ledger/Session.h"
#include "update/VersionCheck.h"
#include "update/VersionPrompt.h"
#include "widgets/Dialogs.h"
#include "widgets/Look.h"
#include "widgets/Printing.h"

#include <QApplication>
#include <QFile>
#include <QLocale>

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
    look::apply(app);

    const ledger::Clock clock;
    ledger::Session session(clock);
    MessageBoxDialogs dialogs;
    UrlOpener urlOpener;
    VersionCheck versionCheck;
    printing::DefaultPrinter printer(dialogs);
    WindowFlow flow(session, dialogs, urlOpener, versionCheck, printer,
                    QCoreApplication::applicationDirPath() + QStringLiteral("/Db"), 3000);
    flow.createWindows();
    if (!flow.start())
        return 1;
    return QApplication::exec();
}
