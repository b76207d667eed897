#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

class QCommandLineParser;
namespace ledger {
class Session;
}

// The commands of slantvis-cli. Each writes its result to `out` and what went wrong to `err`, in Swedish, and
// returns the exit code: 0 done, 1 failed or found a problem, 2 not understood.
namespace cli {

inline constexpr int kDone = 0;
inline constexpr int kFailed = 1;
inline constexpr int kNotUnderstood = 2;

struct Streams {
    QTextStream& out;
    QTextStream& err;
};

// The help text (--help).
QString helpText();

// Runs `command` with its `arguments` (what follows the command) on the open session.
int run(ledger::Session& session, const QString& command, const QStringList& arguments, Streams io);

// Whether `command` is one this program knows.
bool isCommand(const QString& command);

} // namespace cli
