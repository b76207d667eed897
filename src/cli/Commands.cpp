/*
 * Carries out the command-line commands on an open session. run looks the command name up in a
 * fixed table and hands it the remaining arguments and the output and error streams. Each command
 * checks its own arguments, writes results to io.out and messages to io.err, and returns kDone,
 * kFailed or kNotUnderstood as the exit code. Tables for the terminal go through writeTable, with
 * amounts formatted by money.
 */
#include "cli/Commands.h"

#include "ledger/Accounts.h"
#include "ledger/Backups.h"
#include "ledger/Check.h"
#include "ledger/Export.h"
#include "ledger/Reports.h"
#include "ledger/Session.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <functional>
#include <map>
#include <vector>

namespace cli {

namespace {

const QStringList kMonths{QStringLiteral("Januari"), QStringLiteral("Februari"), QStringLiteral("Mars"),
                          QStringLiteral("April"),   QStringLiteral("Maj"),      QStringLiteral("Juni"),
                          QStringLiteral("Juli"),    QStringLiteral("Augusti"),  QStringLiteral("September"),
                          QStringLiteral("Oktober"), QStringLiteral("November"), QStringLiteral("December")};

// Columns padded to their widest text; those in `right` aligned right.
void writeTable(QTextStream& out, const std::vector<QStringList>& rows, const std::vector<int>& right) {
    // Widths are taken over every row, header included. Rows may have different lengths, so a
    // column gets a width slot the first time any row reaches it.
    std::vector<qsizetype> widths;
    for (const QStringList& row : rows)
        for (qsizetype i = 0; i < row.size(); ++i) {
            if (static_cast<qsizetype>(widths.size()) <= i)
                widths.push_back(0);
            widths[static_cast<size_t>(i)] = std::max(widths[static_cast<size_t>(i)], row[i].size());
        }
    for (const QStringList& row : rows) {
        QStringList cells;
        for (qsizetype i = 0; i < row.size(); ++i) {
            const auto width = widths[static_cast<size_t>(i)];
            const bool alignRight = std::find(right.begin(), right.end(), i) != right.end();
            cells << (alignRight ? row[i].rightJustified(width)
                                 : (i + 1 < row.size() ? row[i].leftJustified(width) : row[i]));
        }
        // Columns are separated by two spaces.
        out << cells.join(QStringLiteral("  ")) << '\n';
    }
}

// Takes an amount in store units, not whole amounts; callers holding whole amounts multiply by
// store::kUnitsPerWhole first.
QString money(qint64 units) {
    // No-break spaces of the money format read badly in a terminal's columns.
    return store::money2(units).replace(QChar(0x00A0), u' ').replace(QChar(0x202F), u' ');
}

int report(ledger::Session& session, const QStringList& arguments, Streams io) {
    bool csvWanted = false;
    int year = 0;
    // Arguments can come in any order. "--csv" may appear more than once, while a second year, or
    // a number outside 1 to 9999, counts as an unknown argument.
    for (const QString& argument : arguments) {
        bool isYear = false;
        // "--csv" does not parse as a number, so the year check never mistakes it for a year.
        const int number = argument.toInt(&isYear);
        if (argument == QLatin1String("--csv"))
            csvWanted = true;
        else if (isYear && number >= 1 && number <= 9999 && year == 0)
            year = number;
        else {
            io.err << QStringLiteral("report: okänt argument \"%1\". Skriv till exempel: slantvis-cli report 2026")
                          .arg(argument)
                   << '\n';
            return kNotUnderstood;
        }
    }
    if (year == 0) {
        io.err << QStringLiteral("report: ange ett år, till exempel: slantvis-cli report 2026") << '\n';
        return kNotUnderstood;
    }
    const ledger::YearReport sums = ledger::yearReport(session, year);
    // CSV rows carry the report's whole amounts as plain numbers, with no money formatting, so
    // another program can read them back as numbers.
    if (csvWanted) {
        io.out << QString::fromUtf8(ledger::csv::line({QStringLiteral("Månad"), QStringLiteral("Inkomster"),
                                                       QStringLiteral("Utgifter"), QStringLiteral("Resultat")}));
        for (int month = 1; month <= 12; ++month) {
            const auto at = static_cast<size_t>(month);
            io.out << QString::fromUtf8(
                ledger::csv::line({kMonths[month - 1], QString::number(sums.income[at]),
                                   QString::number(sums.expense[at]), QString::number(sums.result(month))}));
        }
        return kDone;
    }
    std::vector<QStringList> rows{
        {QStringLiteral("Månad"), QStringLiteral("Inkomster"), QStringLiteral("Utgifter"), QStringLiteral("Resultat")}};
    for (int month = 1; month <= 12; ++month) {
        const auto at = static_cast<size_t>(month);
        // The report sums are whole amounts, so each is scaled to store units before money formats
        // it.
        rows.push_back({kMonths[month - 1], money(sums.income[at] * store::kUnitsPerWhole),
                        money(sums.expense[at] * store::kUnitsPerWhole),
                        money(sums.result(month) * store::kUnitsPerWhole)});
    }
    io.out << QStringLiteral("Rapport %1").arg(year) << '\n';
    writeTable(io.out, rows, {1, 2, 3});
    return kDone;
}

int accounts(ledger::Session& session, const QStringList& arguments, Streams io) {
    if (!arguments.isEmpty()) {
        io.err << QStringLiteral("accounts: tar inga argument.") << '\n';
        return kNotUnderstood;
    }
    std::vector<QStringList> rows{{QStringLiteral("Id"), QStringLiteral("Namn"), QStringLiteral("Typ"),
                                   QStringLiteral("D/K"), QStringLiteral("Saldo")}};
    // Reads the accounts table directly, ordered by account id; Ksumma is passed to money as
    // units.
    store::Statement query(session.database,
                           QStringLiteral("SELECT Konto, Knamn, Ktyp, Kdebit, Ksumma FROM Konto2 ORDER BY Konto"));
    while (query.step())
        rows.push_back({QString::number(query.intValue(0)), query.textValue(1), query.textValue(2), query.textValue(3),
                        money(query.intValue(4))});
    writeTable(io.out, rows, {0, 4});
    const ledger::AccountList list = ledger::accountList(session);
    // An empty total is printed as "för stort" in place of an amount.
    const auto total = [](const std::optional<store::Amount>& value) {
        return value ? money(*value) : QStringLiteral("för stort");
    };
    io.out << QStringLiteral("Tillgångar: %1, Skulder: %2, Resultat: %3")
                  .arg(total(list.assets), total(list.liabilities), total(list.result))
           << '\n';
    return kDone;
}

std::optional<ledger::ExportTable> exportTableNamed(const QString& name) {
    // Lookup is on the lower-cased name, and several spellings and singular forms map to the same
    // table. The map is built once, on the first call.
    static const std::map<QString, ledger::ExportTable> names{
        {QStringLiteral("konton"), ledger::ExportTable::Accounts},
        {QStringLiteral("konto2"), ledger::ExportTable::Accounts},
        {QStringLiteral("inkomster"), ledger::ExportTable::Income},
        {QStringLiteral("inkomst"), ledger::ExportTable::Income},
        {QStringLiteral("utgifter"), ledger::ExportTable::Expenses},
        {QStringLiteral("utgift"), ledger::ExportTable::Expenses},
        {QStringLiteral("kontoplan"), ledger::ExportTable::Chart},
        {QStringLiteral("återkommande"), ledger::ExportTable::Recurring},
        {QStringLiteral("aterkommande"), ledger::ExportTable::Recurring},
        {QStringLiteral("period"), ledger::ExportTable::Recurring},
    };
    const auto found = names.find(name.toLower());
    return found == names.end() ? std::nullopt : std::optional(found->second);
}

int exportCommand(ledger::Session& session, const QStringList& arguments, Streams io) {
    // Exactly a table name and a file are required; an unknown table name gets the same usage
    // message as a wrong argument count.
    if (arguments.size() != 2 || !exportTableNamed(arguments[0])) {
        io.err << QStringLiteral("export: ange tabell och fil, till exempel: slantvis-cli export utgifter "
                                 "utgifter.csv (tabeller: konton, inkomster, utgifter, kontoplan, återkommande)")
               << '\n';
        return kNotUnderstood;
    }
    const qint64 rows = ledger::exportTable(session, *exportTableNamed(arguments[0]), arguments[1]);
    // Reports the row count returned by exportTable, with the path in the platform's separators.
    io.out << QStringLiteral("%1 rader skrevs till %2.").arg(rows).arg(QDir::toNativeSeparators(arguments[1])) << '\n';
    return kDone;
}

int backup(ledger::Session& session, const QStringList& arguments, Streams io) {
    if (!arguments.isEmpty()) {
        io.err << QStringLiteral("backup: tar inga argument.") << '\n';
        return kNotUnderstood;
    }
    io.out
        << QStringLiteral("Säkerhetskopian sparades som %1.").arg(QDir::toNativeSeparators(ledger::backUpNow(session)))
        << '\n';
    return kDone;
}

int restore(ledger::Session& session, const QStringList& arguments, Streams io) {
    if (arguments.size() != 1) {
        io.err << QStringLiteral("restore: ange säkerhetskopian, till exempel: slantvis-cli restore "
                                 "slantvis-2026-03-10.db")
               << '\n';
        return kNotUnderstood;
    }
    // A bare name is one of the copies in Backup/.
    QString path = arguments[0];
    // Only a name without '/' that does not exist relative to the working directory is looked up
    // under Backup/ in the session's directory. Any other path is used as given.
    if (!path.contains(QLatin1Char('/')) && !QFileInfo::exists(path))
        path = QDir(session.directory()).filePath(QStringLiteral("Backup/") + path);
    const auto restored = ledger::restoreBackup(session, path);
    if (!restored.ok()) {
        // On failure the copy is inspected again to give the reason, and the message says nothing
        // was changed.
        io.err << store::inspectCopy(path).problem << QStringLiteral(" Ingenting ändrades.") << '\n';
        return kFailed;
    }
    io.out << QStringLiteral("Databasen är återställd från %1. Databasen som den var före återställningen sparades "
                             "som %2.")
                  .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(restored.value.keptAs))
           << '\n';
    return kDone;
}

int check(ledger::Session& session, const QStringList& arguments, Streams io) {
    if (!arguments.isEmpty()) {
        io.err << QStringLiteral("check: tar inga argument.") << '\n';
        return kNotUnderstood;
    }
    const ledger::CheckReport report = ledger::checkDatabase(session);
    for (const QString& note : report.notes)
        io.out << note << '\n';
    // Notes are printed first and problems after, each problem marked "FEL: ". Any problem makes
    // the exit code kFailed.
    for (const QString& problem : report.problems)
        io.out << QStringLiteral("FEL: ") << problem << '\n';
    io.out << (report.ok() ? QStringLiteral("Allt stämmer.")
                           : QStringLiteral("%1 fel hittades.").arg(report.problems.size()))
           << '\n';
    return report.ok() ? kDone : kFailed;
}

using Command = std::function<int(ledger::Session&, const QStringList&, Streams)>;

// A function-local static, so the table is built on first use.
const std::map<QString, Command>& commands() {
    static const std::map<QString, Command> all{
        {QStringLiteral("report"), report},        {QStringLiteral("accounts"), accounts},
        {QStringLiteral("export"), exportCommand}, {QStringLiteral("backup"), backup},
        {QStringLiteral("restore"), restore},      {QStringLiteral("check"), check},
    };
    return all;
}

} // namespace

QString helpText() {
    return QStringLiteral(
        "Användning: slantvis-cli [--db KATALOG] KOMMANDO [ARGUMENT]\n"
        "\n"
        "Slantvis på kommandoraden: läser och sköter samma databas som programmet, utan fönster.\n"
        "\n"
        "Kommandon:\n"
        "  report ÅR [--csv]          årsrapporten: inkomster, utgifter och resultat per månad\n"
        "  accounts                   kontona med saldon, tillgångar, skulder och resultat\n"
        "  export TABELL FIL.csv      en tabell som CSV (konton, inkomster, utgifter, kontoplan, återkommande)\n"
        "  import FIL --account NAMN [--dry-run]\n"
        "                             läser in ett kontoutdrag till kontot NAMN; --dry-run visar bara vad som skulle "
        "bokas\n"
        "  backup                     en säkerhetskopia nu, i katalogen Backup\n"
        "  restore FIL                återställer databasen från en säkerhetskopia (den nuvarande sparas först)\n"
        "  check                      kontrollerar databasfilen, ångraloggen och kontonas saldon\n"
        "\n"
        "Flaggor:\n"
        "  --db KATALOG               databaskatalogen (annars den som programmet använder)\n"
        "  --help                     den här texten\n"
        "\n"
        "Slutkod 0 när kommandot lyckades, 1 när det misslyckades eller kontrollen fann fel, 2 när kommandot inte "
        "förstods.\n");
}

// Answers from the same table that run dispatches through, so the two always agree on which names
// are commands.
bool isCommand(const QString& command) {
    return commands().contains(command);
}

int run(ledger::Session& session, const QString& command, const QStringList& arguments, Streams io) {
    const auto found = commands().find(command);
    // An unknown command is reported on io.err and gives kNotUnderstood without touching the
    // session.
    if (found == commands().end()) {
        io.err << QStringLiteral("Okänt kommando \"%1\". Skriv slantvis-cli --help för en lista.").arg(command) << '\n';
        return kNotUnderstood;
    }
    return found->second(session, arguments, io);
}

} // namespace cli
