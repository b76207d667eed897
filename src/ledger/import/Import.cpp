/*
 * Books statement rows into an account's income and expense tables. planImport proposes a kind and
 * category for each row from the CategoryRule patterns and marks rows the account has imported
 * already. importRows repeats those checks in one write transaction, then writes entry rows and
 * ImportedText records under one undo step. It also learns rules, updates the account's Ksumma and
 * may remember a CSV layout. ImportedText serves both duplicate detection and bankTextOf, and the
 * remaining functions read and edit the stored rules and layouts.
 */
#include "ledger/import/Import.h"

#include "ledger/Accounts.h"
#include "ledger/Session.h"
#include "ledger/Undo.h"
#include "store/DateText.h"

#include <QFileInfo>
#include <QSignalBlocker>
#include <map>
#include <tuple>

namespace ledger::import {

namespace {

// The kind as CategoryRule.Kind and Kontoplan.KPtyp store it.
QString kindText(EntryKind kind) {
    return kind == EntryKind::Income ? QStringLiteral("In") : QStringLiteral("Ut");
}

// The table name stored in ImportedText.EntryTable.
QString entryTable(EntryKind kind) {
    return kind == EntryKind::Income ? QStringLiteral("Inkomst") : QStringLiteral("Utgift");
}

// Writes beside the tables are the program's own: the tables are told, so they do not read everything again.
void runNoted(store::Database& db, store::Statement& statement) {
    // The count is taken right before the single step, so only this statement's writes lie between
    // it and the note.
    const std::int64_t before = db.totalChanges();
    statement.step();
    db.noteTableWrite(before);
}

using RowKey = std::tuple<QString, Amount, QString>; // ISO date, signed amount, bank text

// How many rows of each date, amount and text the account has imported that are still booked.
std::map<RowKey, int> bookedCounts(Session& session, const QString& accountKey, const std::vector<StatementRow>& rows) {
    std::map<RowKey, int> counts;
    if (rows.empty())
        return counts;
    QDate first = rows.front().date;
    QDate last = first;
    for (const StatementRow& row : rows) {
        first = std::min(first, row.date);
        last = std::max(last, row.date);
    }
    // Only imports in the rows' date range count, and an import counts while it has no entry
    // (EntryId null) or its entry still exists, so deleting an imported entry lets that row be
    // imported again.
    store::KeptStatement query(
        session.database,
        QStringLiteral("SELECT BookedOn, Amount, BankText, COUNT(*) FROM ImportedText t WHERE Account = ?1 AND "
                       "BookedOn BETWEEN ?2 AND ?3 AND (EntryId IS NULL OR (EntryTable = 'Utgift' AND EXISTS (SELECT "
                       "1 FROM Utgift WHERE Id = t.EntryId)) OR (EntryTable = 'Inkomst' AND EXISTS (SELECT 1 FROM "
                       "Inkomst WHERE Id = t.EntryId))) GROUP BY BookedOn, Amount, BankText"));
    query->bindText(1, accountKey);
    query->bindText(2, first.toString(Qt::ISODate));
    query->bindText(3, last.toString(Qt::ISODate));
    while (query->step())
        counts[{query->textValue(0), query->intValue(1), query->textValue(2)}] = static_cast<int>(query->intValue(3));
    return counts;
}

std::map<std::pair<QString, QString>, QString> rulesByPattern(Session& session) {
    std::map<std::pair<QString, QString>, QString> rules;
    store::KeptStatement query(session.database, QStringLiteral("SELECT Kind, Pattern, Category FROM CategoryRule"));
    while (query->step())
        rules[{query->textValue(0), query->textValue(1)}] = query->textValue(2);
    return rules;
}

// Marks the rows the account has booked already, in file order: the first n of equal rows when n are booked.
void markBooked(Session& session, const QString& accountKey, std::vector<PlannedRow>& planned) {
    std::vector<StatementRow> sources;
    sources.reserve(planned.size());
    for (const PlannedRow& row : planned)
        sources.push_back(row.source);
    std::map<RowKey, int> remaining = bookedCounts(session, accountKey, sources);
    // Example: three equal rows in the file and a count of 2 mark the first two booked and leave
    // the third to import.
    for (PlannedRow& row : planned) {
        const auto found = remaining.find({row.source.date.toString(Qt::ISODate), row.source.amount, row.source.text});
        row.booked = found != remaining.end() && found->second > 0;
        if (row.booked)
            --found->second;
    }
}

} // namespace

// Keeps letters, upper-cased, and turns each run of other characters into one space, trimmed at
// the ends: "Card payment 12-03 Shop" gives "CARD PAYMENT SHOP", so texts differing only in digits
// share a rule. A text without letters gives an empty pattern.
QString rulePattern(const QString& bankText) {
    QString pattern;
    for (const QChar c : bankText.toUpper()) {
        if (c.isLetter())
            pattern += c;
        else if (!pattern.isEmpty() && !pattern.endsWith(u' '))
            pattern += u' ';
    }
    return pattern.trimmed();
}

// A category fits when it is non-empty, holds no "000", and its Kontoplan row has KPtyp "In" for
// income or "Ut" for expense; an unknown number does not fit.
bool isImportCategory(Session& session, EntryKind kind, const QString& number) {
    if (number.isEmpty() || number.contains(QLatin1String("000")))
        return false;
    store::KeptStatement query(session.database, QStringLiteral("SELECT KPtyp FROM Kontoplan WHERE KPnummer = ?1"));
    query->bindText(1, number);
    return query->step() && query->textValue(0) == kindText(kind);
}

std::vector<PlannedRow> planImport(Session& session, const QString& accountKey, const std::vector<StatementRow>& rows) {
    // Rules, categories and booked counts are read in one read transaction, so they see one state
    // of the database.
    store::Transaction reads(session.database, store::Transaction::Kind::Read);
    const auto rules = rulesByPattern(session);
    std::map<std::pair<EntryKind, QString>, bool> usable;
    std::vector<PlannedRow> planned;
    planned.reserve(rows.size());
    for (const StatementRow& row : rows) {
        // A positive amount is income; zero and negative amounts are expenses. The category starts
        // empty.
        PlannedRow plan{row, row.amount > 0 ? EntryKind::Income : EntryKind::Expense, {}, false};
        const auto rule = rules.find({kindText(plan.kind), rulePattern(row.text)});
        if (rule != rules.end()) {
            // isImportCategory is asked once per kind and category; a rule whose category no
            // longer fits leaves the row without one.
            const auto known = usable.find({plan.kind, rule->second});
            const bool ok = known != usable.end() ? known->second
                                                  : (usable[{plan.kind, rule->second}] =
                                                         isImportCategory(session, plan.kind, rule->second));
            if (ok)
                plan.category = rule->second;
        }
        planned.push_back(std::move(plan));
    }
    markBooked(session, accountKey, planned);
    reads.commit();
    return planned;
}

Result<ImportOutcome> importRows(Session& session, const QString& accountKey, const QString& fileName,
                                 const std::vector<PlannedRow>& rows, const std::optional<RememberedLayout>& layout) {
    // An empty account key is refused before any transaction opens.
    if (accountKey.isEmpty())
        return Result<ImportOutcome>::refused(Refusal::NoAccount);
    store::Database& db = session.database;
    store::Transaction transaction(db);
    // Every refusal comes before the first write, so committing here writes nothing.
    const auto refuse = [&transaction](Refusal why) {
        transaction.commit(); // nothing was written
        return Result<ImportOutcome>::refused(why);
    };
    if (!locateAccount(session, accountKey))
        return refuse(Refusal::AccountGone);
    // The caller's plan may be stale, e.g. if the same file was imported meanwhile, so booked rows
    // are marked again inside this write transaction.
    std::vector<PlannedRow> planned = rows;
    markBooked(session, accountKey, planned);
    ImportOutcome outcome;
    // The new balance is Ksumma plus each unbooked row's signed amount, checked for overflow
    // before anything is written: Ksumma 1000 with rows +500 and -200 gives 1300.
    Amount balance = session.konto.asAmount(u"Ksumma");
    std::map<std::pair<EntryKind, QString>, bool> usable;
    for (PlannedRow& row : planned) {
        if (row.booked) {
            ++outcome.skipped;
            continue;
        }
        // Kind is derived from the amount again, whatever the caller's row held.
        row.kind = row.source.amount > 0 ? EntryKind::Income : EntryKind::Expense;
        const auto key = std::pair{row.kind, row.category};
        if (!usable.contains(key))
            usable[key] = isImportCategory(session, row.kind, row.category);
        // One unbooked row without a category fitting its kind refuses the whole import.
        if (!usable[key])
            return refuse(Refusal::NoCategory);
        const std::optional<Amount> next = store::checkedSum(balance, row.source.amount);
        if (!next)
            return refuse(Refusal::WouldOverflow);
        balance = *next;
        ++outcome.booked;
    }
    if (outcome.booked == 0) {
        transaction.commit(); // nothing to book: nothing written, no change to take back
        return {Refusal::None, outcome};
    }

    const QString name = QFileInfo(fileName).fileName();
    // The undo step is named with the file's name without its path.
    UndoRecording recording(session, outcome.booked == 1
                                         ? QStringLiteral("import av 1 rad från %1").arg(name)
                                         : QStringLiteral("import av %1 rader från %2").arg(outcome.booked).arg(name));
    store::KeptStatement keep(db, QStringLiteral("INSERT INTO ImportedText (EntryTable, EntryId, Account, BookedOn, "
                                                 "Amount, BankText) VALUES (?1, ?2, ?3, ?4, ?5, ?6)"));
    store::KeptStatement learn(db, QStringLiteral("INSERT INTO CategoryRule (Kind, Pattern, Category) VALUES (?1, ?2, "
                                                  "?3) ON CONFLICT (Kind, Pattern) DO UPDATE SET Category = "
                                                  "excluded.Category"));
    const int breakDay = session.breakDay();
    std::map<std::pair<QString, QString>, QString> learned;
    // The rows only add to these tables: recorded in one pass each rather than a trigger per row. The entry tables
    // tell their grids once, after the commit, instead of once per row.
    QSignalBlocker quietIncome(session.inkomst);
    QSignalBlocker quietExpense(session.utgift);
    recording.recordAppends({QStringLiteral("Inkomst"), QStringLiteral("Utgift"), QStringLiteral("ImportedText")}, [&] {
        for (const PlannedRow& row : planned) {
            if (row.booked)
                continue;
            // An expense with kNoExpenseRowCategory writes no entry row, only an ImportedText
            // record with a null EntryId, which bookedCounts still counts as booked.
            const bool writesRow = row.kind == EntryKind::Income || row.category != kNoExpenseRowCategory;
            // Entry rows hold the amount without sign and the kind gives the direction, while
            // ImportedText keeps the signed amount that RowKey matches.
            const Amount amount = row.source.amount < 0 ? -row.source.amount : row.source.amount;
            if (writesRow)
                writeEntryRowUnfollowed(session, row.kind,
                                        {store::dateText(row.source.date), accountKey,
                                         store::budgetMonthOf(row.source.date, breakDay), amount, row.category});
            keep->reset();
            keep->bindText(1, entryTable(row.kind));
            if (writesRow)
                keep->bindInt(2, (row.kind == EntryKind::Income ? session.inkomst : session.utgift).currentRowId());
            else
                keep->bindNull(2);
            keep->bindText(3, accountKey);
            keep->bindText(4, row.source.date.toString(Qt::ISODate));
            keep->bindInt(5, row.source.amount);
            keep->bindText(6, row.source.text);
            runNoted(db, *keep);
            // Keyed by kind and pattern, so each rule is written once below; text without letters
            // teaches no rule.
            if (const QString pattern = rulePattern(row.source.text); !pattern.isEmpty())
                learned[{kindText(row.kind), pattern}] = row.category;
        }
    });
    // The category chosen last for a text is its rule.
    for (const auto& [rule, category] : learned) {
        learn->reset();
        learn->bindText(1, rule.first);
        learn->bindText(2, rule.second);
        learn->bindText(3, category);
        runNoted(db, *learn);
    }
    session.konto.edit();
    session.konto.setAmount(u"Ksumma", balance);
    session.konto.post();
    // The layout below is remembered after the undo recording finishes, still inside the same
    // transaction.
    recording.finish();
    // An absent layout or an empty shape is not remembered.
    if (layout && !layout->shape.isEmpty()) {
        const CsvLayout& l = layout->layout;
        store::KeptStatement remember(
            db, QStringLiteral("INSERT OR REPLACE INTO CsvMapping (Shape, Delimiter, SkipRows, DateColumn, TextColumn, "
                               "AmountColumn, InColumn, OutColumn, DecimalSign, DateForm) VALUES (?1, ?2, ?3, ?4, ?5, "
                               "?6, ?7, ?8, ?9, ?10)"));
        remember->bindText(1, layout->shape);
        remember->bindText(2, QString(l.delimiter));
        remember->bindInt(3, l.skipRows);
        remember->bindInt(4, l.dateColumn);
        remember->bindInt(5, l.textColumn);
        remember->bindInt(6, l.amountColumn);
        remember->bindInt(7, l.inColumn);
        remember->bindInt(8, l.outColumn);
        // Either is stored as "*", the encoding rememberedLayouts reads back.
        remember->bindText(9, l.decimal == DecimalSign::Comma   ? QStringLiteral(",")
                              : l.decimal == DecimalSign::Point ? QStringLiteral(".")
                                                                : QStringLiteral("*"));
        remember->bindText(10, l.dateForm);
        runNoted(db, *remember);
    }
    transaction.commit();
    quietIncome.unblock();
    quietExpense.unblock();
    emit session.inkomst.rowsChanged();
    emit session.utgift.rowsChanged();

    // What follows only reads: under one lock.
    store::Transaction reads(db, store::Transaction::Kind::Read);
    session.utgift.last();
    session.inkomst.last();
    session.announce(Changes(Change::Balances) | Change::Entries);
    reads.commit();
    return {Refusal::None, outcome};
}

// The bank text of the newest ImportedText record for the entry, or an empty string when it has
// none.
QString bankTextOf(Session& session, EntryKind kind, qint64 id) {
    store::KeptStatement query(session.database, QStringLiteral("SELECT BankText FROM ImportedText WHERE EntryTable = "
                                                                "?1 AND EntryId = ?2 ORDER BY rowid DESC LIMIT 1"));
    query->bindText(1, entryTable(kind));
    query->bindInt(2, id);
    return query->step() ? query->textValue(0) : QString();
}

// Newest mappings come first, the order readCsvStatement tries them in. An empty delimiter reads
// as ';', and a decimal sign other than "," or "." as Either.
std::vector<RememberedLayout> rememberedLayouts(Session& session) {
    std::vector<RememberedLayout> layouts;
    store::KeptStatement query(
        session.database, QStringLiteral("SELECT Shape, Delimiter, SkipRows, DateColumn, TextColumn, AmountColumn, "
                                         "InColumn, OutColumn, DecimalSign, DateForm FROM CsvMapping ORDER BY "
                                         "rowid DESC"));
    while (query->step()) {
        RememberedLayout known;
        known.shape = query->textValue(0);
        CsvLayout& l = known.layout;
        const QString delimiter = query->textValue(1);
        l.delimiter = delimiter.isEmpty() ? QChar(u';') : delimiter.front();
        l.skipRows = static_cast<int>(query->intValue(2));
        l.dateColumn = static_cast<int>(query->intValue(3));
        l.textColumn = static_cast<int>(query->intValue(4));
        l.amountColumn = static_cast<int>(query->intValue(5));
        l.inColumn = static_cast<int>(query->intValue(6));
        l.outColumn = static_cast<int>(query->intValue(7));
        const QString decimal = query->textValue(8);
        l.decimal = decimal == u"," ? DecimalSign::Comma : decimal == u"." ? DecimalSign::Point : DecimalSign::Either;
        l.dateForm = query->textValue(9);
        layouts.push_back(std::move(known));
    }
    return layouts;
}

// Kind DESC puts "Ut" rules before "In" ones; any kind other than "In" is read as an expense.
std::vector<CategoryRule> categoryRules(Session& session) {
    std::vector<CategoryRule> rules;
    store::KeptStatement query(session.database,
                               QStringLiteral("SELECT Kind, Pattern, Category FROM CategoryRule ORDER BY Kind DESC, "
                                              "Pattern"));
    while (query->step())
        rules.push_back({query->textValue(0) == u"In" ? EntryKind::Income : EntryKind::Expense, query->textValue(1),
                         query->textValue(2)});
    return rules;
}

// Refused when the category does not fit the kind or the pattern is empty; an existing rule for
// the same kind and pattern takes the new category.
Result<> setCategoryRule(Session& session, const CategoryRule& rule) {
    if (!isImportCategory(session, rule.kind, rule.category) || rule.pattern.isEmpty())
        return Result<>::refused(Refusal::NoCategory);
    store::Transaction transaction(session.database);
    store::KeptStatement set(session.database,
                             QStringLiteral("INSERT INTO CategoryRule (Kind, Pattern, Category) VALUES (?1, ?2, ?3) ON "
                                            "CONFLICT (Kind, Pattern) DO UPDATE SET Category = excluded.Category"));
    set->bindText(1, kindText(rule.kind));
    set->bindText(2, rule.pattern);
    set->bindText(3, rule.category);
    runNoted(session.database, *set);
    transaction.commit();
    return {};
}

// Deleting a rule that does not exist changes no row.
void deleteCategoryRule(Session& session, EntryKind kind, const QString& pattern) {
    store::Transaction transaction(session.database);
    store::KeptStatement remove(session.database,
                                QStringLiteral("DELETE FROM CategoryRule WHERE Kind = ?1 AND Pattern = ?2"));
    remove->bindText(1, kindText(kind));
    remove->bindText(2, pattern);
    runNoted(session.database, *remove);
    transaction.commit();
}

} // namespace ledger::import
