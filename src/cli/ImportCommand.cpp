/*
 * Runs the import command from start to end. It parses the arguments into a request, turns the
 * account name or number into a key, reads the bank file with the column layouts the program
 * remembers, and plans which rows are new. For each unbooked row still without a category, the
 * given categories are tried in order and the first that fits the row's kind is taken. A dry run
 * prints the plan and writes nothing. Otherwise any unbooked row left without a category stops the
 * command, and importRows books the plan, with its refusals turned into Swedish messages. Problems
 * end with code 1, arguments that cannot be parsed with code 2.
 */
#include "cli/ImportCommand.h"

#include "cli/Table.h"
#include "ledger/Session.h"
#include "ledger/import/Import.h"
#include "ledger/import/StatementFile.h"

#include <QDir>
#include <QFileInfo>

namespace cli {

namespace {

using namespace ledger::import;
using ledger::EntryKind;

// One row gives the singular "1 rad"; any other count, 0 included, gives "%1 rader".
QString rowsText(qsizetype n) {
    return n == 1 ? QStringLiteral("1 rad") : QStringLiteral("%1 rader").arg(n);
}

// Categories keep the order they were given in, and that order decides which one an uncategorised
// row gets.
struct ImportRequest {
    QString file;
    QString account;
    QStringList categories;
    bool dryRun = false;
};

// Empty when the arguments are understood; else what is wrong.
QString parse(const QStringList& arguments, ImportRequest& request) {
    // Options may come in any order. The first argument not starting with "--" is the file; a
    // second such argument is refused as unknown.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--dry-run")) {
            request.dryRun = true;
        } else if (argument == QLatin1String("--account") || argument == QLatin1String("--category")) {
            // An option that needs a value but stands last is reported instead of reading past the
            // end of the list.
            if (i + 1 >= arguments.size())
                return QStringLiteral("%1 behöver ett värde.").arg(argument);
            // The pre-increment consumes the value, so it is never parsed as an argument of its
            // own, even if it starts with "--". A repeated --account keeps the last value; each
            // --category adds one.
            const QString& value = arguments[++i];
            if (argument == QLatin1String("--account"))
                request.account = value;
            else
                request.categories << value;
        } else if (request.file.isEmpty() && !argument.startsWith(QLatin1String("--"))) {
            request.file = argument;
        } else {
            return QStringLiteral("okänt argument \"%1\".").arg(argument);
        }
    }
    // A file and an account are required, categories are not. A plan with uncategorised rows is
    // stopped later, not here.
    if (request.file.isEmpty() || request.account.isEmpty())
        return QStringLiteral("ange fil och konto.");
    return {};
}

// The key of the account named `name`, or whose number it is; empty with `problem` set when there is none or the
// name is not unique.
QString accountKeyOf(ledger::Session& session, const QString& name, QString& problem) {
    // An exact name match is tried first. Two or more accounts with that name are refused rather
    // than picking one.
    store::Statement byName(session.database, QStringLiteral("SELECT Konto FROM Konto2 WHERE Knamn = ?1"));
    byName.bindText(1, name);
    QStringList keys;
    while (byName.step())
        keys << QString::number(byName.intValue(0));
    if (keys.size() > 1) {
        problem =
            QStringLiteral("Flera konton heter \"%1\"; ange kontots id (slantvis-cli accounts visar dem).").arg(name);
        return {};
    }
    if (keys.size() == 1)
        return keys.first();
    // Only when no name matches is the text read as a numeric key. For example, "12" finds key 12
    // only if no account is named "12"; an account named "12" wins over key 12.
    bool isNumber = false;
    const qint64 number = name.toLongLong(&isNumber);
    if (isNumber) {
        store::Statement byKey(session.database, QStringLiteral("SELECT Konto FROM Konto2 WHERE Konto = ?1"));
        byKey.bindInt(1, number);
        if (byKey.step())
            return QString::number(number);
    }
    problem = QStringLiteral("Det finns inget konto \"%1\" (slantvis-cli accounts visar kontona).").arg(name);
    return {};
}

QString kindText(EntryKind kind) {
    return kind == EntryKind::Income ? QStringLiteral("Inkomst") : QStringLiteral("Utgift");
}

// Writes a header row, then one row per planned row, with the amount column right-aligned. The
// status check goes in order: a booked row shows "redan bokförd" even if it has no category, then
// an empty category shows "saknar kategori", else the row is "ny".
void listPlan(const std::vector<PlannedRow>& planned, QTextStream& out) {
    std::vector<QStringList> rows{{QStringLiteral("Datum"), QStringLiteral("Text"), QStringLiteral("Belopp"),
                                   QStringLiteral("Typ"), QStringLiteral("Kategori"), QStringLiteral("Status")}};
    for (const PlannedRow& row : planned)
        rows.push_back({row.source.date.toString(Qt::ISODate), row.source.text, terminalMoney(row.source.amount),
                        kindText(row.kind), row.category,
                        row.booked               ? QStringLiteral("redan bokförd")
                        : row.category.isEmpty() ? QStringLiteral("saknar kategori")
                                                 : QStringLiteral("ny")});
    writeTable(out, rows, {2});
}

// AccountGone and NoAccount share one message. Any refusal not listed gets the generic text.
QString refusalText(ledger::Refusal refusal) {
    switch (refusal) {
    case ledger::Refusal::AccountGone:
    case ledger::Refusal::NoAccount:
        return QStringLiteral("Kontot finns inte längre.");
    case ledger::Refusal::NoCategory:
        return QStringLiteral("En kategori finns inte längre i kontoplanen.");
    case ledger::Refusal::WouldOverflow:
        return QStringLiteral("Raderna kan inte bokas: kontots saldo skulle bli större än vad programmet kan lagra.");
    default:
        return QStringLiteral("Raderna kan inte bokas.");
    }
}

} // namespace

int importCommand(ledger::Session& session, const QStringList& arguments, Streams io) {
    ImportRequest request;
    // Arguments that cannot be parsed end at once with code 2 and an example command line; no file
    // or database is read.
    if (const QString problem = parse(arguments, request); !problem.isEmpty()) {
        io.err << QStringLiteral("import: %1 Skriv till exempel: slantvis-cli import utdrag.csv --account Lönekonto")
                      .arg(problem)
               << '\n';
        return kNotUnderstood;
    }
    QString problem;
    const QString account = accountKeyOf(session, request.account, problem);
    if (account.isEmpty()) {
        io.err << problem << '\n';
        return kFailed;
    }

    Statement statement;
    try {
        // readStatementFile reports a file it cannot read by throwing ReadFailure, whose message
        // is printed as it stands.
        statement = readStatementFile(request.file, rememberedLayouts(session));
    } catch (const ReadFailure& failure) {
        io.err << failure.message << '\n';
        return kFailed;
    }
    // No remembered layout fits the file's columns. The command line cannot ask which column is
    // which, so it stops and points to the window that can.
    if (statement.needsLayout) {
        io.err << QStringLiteral("Kolumnerna i %1 känns inte igen. Importera filen en gång i programmet (Ctrl+I på "
                                 "fliken Utgift) och ange vilken kolumn som är vad; nästa fil av samma slag läses "
                                 "sedan här också. Ingenting har importerats.")
                      .arg(statement.fileName)
               << '\n';
        return kFailed;
    }
    // Rows that could not be read are only reported; the import goes on with the rows that were
    // read.
    if (const QString unread = unreadSummary(statement); !unread.isEmpty())
        io.err << unread << '\n';

    // Every given category must be an income or an expense category. One that is neither stops the
    // command before any row is changed.
    std::vector<PlannedRow> planned = planImport(session, account, statement.rows);
    for (const QString& category : request.categories)
        if (!isImportCategory(session, EntryKind::Expense, category) &&
            !isImportCategory(session, EntryKind::Income, category)) {
            io.err << QStringLiteral("Kategorin \"%1\" är ingen inkomst- eller utgiftskategori i kontoplanen.")
                          .arg(category)
                   << '\n';
            return kFailed;
        }
    // fresh counts the unbooked rows; withoutCategory counts those still uncategorised after the
    // given categories are tried. Example: 10 planned rows, 3 already booked, and only an expense
    // category given. If 2 of the 7 new rows are income without a rule, then fresh is 7 and
    // withoutCategory is 2.
    qsizetype fresh = 0;
    qsizetype withoutCategory = 0;
    for (PlannedRow& row : planned) {
        if (row.booked)
            continue;
        ++fresh;
        for (const QString& category : request.categories)
            if (row.category.isEmpty() && isImportCategory(session, row.kind, category))
                row.category = category;
        withoutCategory += row.category.isEmpty() ? 1 : 0;
    }

    // A dry run lists the plan and returns 0 even when rows lack a category. It ends with a hint
    // instead of the refusal below.
    if (request.dryRun) {
        listPlan(planned, io.out);
        io.out << QStringLiteral("%1 att boka, %2 redan bokförda. Ingenting har importerats (--dry-run).")
                      .arg(rowsText(fresh))
                      .arg(qsizetype(planned.size()) - fresh)
               << '\n';
        if (withoutCategory > 0)
            io.out << QStringLiteral("%1 saknar kategori: ange --category.").arg(rowsText(withoutCategory)) << '\n';
        return kDone;
    }
    // Only unbooked rows are counted here, so an already booked row without a category never
    // blocks the import.
    if (withoutCategory > 0) {
        io.err << QStringLiteral(
                      "%1 saknar kategori. Ange --category med en utgifts- och en inkomstkategori för raderna "
                      "utan regel (--dry-run visar vilka). Ingenting har importerats.")
                      .arg(rowsText(withoutCategory))
               << '\n';
        return kFailed;
    }
    // The whole plan is passed, booked rows included, together with the file name.
    const auto imported = importRows(session, account, statement.fileName, planned);
    if (!imported.ok()) {
        io.err << refusalText(imported.refusal) << QStringLiteral(" Ingenting har importerats.") << '\n';
        return kFailed;
    }
    const ImportOutcome outcome = imported.value;
    // When nothing was booked, the skipped count is not added. Either way the line is ended by the
    // single newline after it.
    if (outcome.booked == 0)
        io.out << QStringLiteral("Alla rader i %1 är redan bokförda. Ingenting importerades.").arg(statement.fileName);
    else
        io.out << QStringLiteral("%1 från %2 bokfördes på %3.")
                      .arg(rowsText(outcome.booked), statement.fileName, request.account);
    if (outcome.booked > 0 && outcome.skipped > 0)
        io.out << QStringLiteral(" %1 var redan bokförda.").arg(rowsText(outcome.skipped));
    io.out << '\n';
    return kDone;
}

} // namespace cli
