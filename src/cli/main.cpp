// slantvis-cli: the ledger on the command line, no windows.
#include "cli/Commands.h"
#include "ledger/DataFolder.h"
#include "ledger/Session.h"
#include "store/Files.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QStandardPaths>
#include <QTextStream>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Slantvis"));
    QLocale::setDefault(QLocale::system());
    QTextStream out(stdout);
    QTextStream err(stderr);
    const cli::Streams io{out, err};

    // The program name is dropped. --help or -h anywhere, even after the command, prints help and
    // exits 0 before any database is opened. "--db DIR" is removed wherever it stands, so the
    // command never sees it; a later --db replaces an earlier one.
    QStringList arguments = QCoreApplication::arguments().mid(1);
    QString folder;
    for (qsizetype i = 0; i < arguments.size();) {
        if (arguments[i] == QLatin1String("--help") || arguments[i] == QLatin1String("-h")) {
            out << cli::helpText();
            return cli::kDone;
        }
        if (arguments[i] == QLatin1String("--db")) {
            if (i + 1 >= arguments.size()) {
                err << QStringLiteral("--db: ange databaskatalogen.") << '\n';
                return cli::kNotUnderstood;
            }
            folder = arguments[i + 1];
            arguments.remove(i, 2);
            continue;
        }
        ++i;
    }
    // With no command left, the help goes to err and the exit code is 2.
    if (arguments.isEmpty()) {
        err << cli::helpText();
        return cli::kNotUnderstood;
    }
    const QString command = arguments.takeFirst();
    // An unknown command is refused before a data folder is chosen or opened.
    if (!cli::isCommand(command)) {
        err << QStringLiteral("Okänt kommando \"%1\". Skriv slantvis-cli --help för en lista.").arg(command) << '\n';
        return cli::kNotUnderstood;
    }
    int executableFolder = -1;
    // Without --db, ledger::chooseDataFolder picks the folder from the executable's path and the
    // application data location. An empty directory means no folder could be used, and its problem
    // is printed.
    if (folder.isEmpty()) {
        const ledger::DataFolder chosen = ledger::chooseDataFolder(
            store::executablePath(), QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
            &executableFolder);
        if (chosen.directory.isEmpty()) {
            err << chosen.problem << '\n';
            return cli::kFailed;
        }
        folder = chosen.directory;
    }
    // The folder is named on err, so stdout carries only the command's own output. The flush puts
    // the line out before anything the command writes.
    err << QStringLiteral("Databas: %1").arg(QDir::toNativeSeparators(folder)) << '\n';
    err.flush();

    const ledger::Clock clock;
    ledger::Session session(clock);
    // A store::Error from opening the database or from the command ends with code 1. Whatever the
    // command already wrote to out is flushed first.
    try {
        session.open(folder);
        const int code = cli::run(session, command, arguments, io);
        out.flush();
        return code;
    } catch (const store::Error& e) {
        out.flush();
        err << e.message() << '\n';
        return cli::kFailed;
    }
}
