/*
 * Reads and edits the category chart through the session's kontoplan cursor and through direct
 * queries. Each edit runs in a store transaction with an undo recording that is finished before
 * the commit, and the session is told of the change afterwards. The pick lists and budget totals
 * come from a single ordered query.
 */
#include "ledger/Chart.h"

#include "ledger/Amounts.h"
#include "ledger/Session.h"
#include "ledger/Undo.h"

namespace ledger {

bool isGroupRow(const QString& number) {
    // Matches "000" anywhere in the number, so both "1000" and "20005" are group rows.
    return number.contains(QLatin1String("000"));
}

namespace {

bool numberIsStored(store::Database& database, const QString& number) {
    // Queries the table itself, whatever row the chart cursor is on.
    store::KeptStatement query(database, QStringLiteral("SELECT 1 FROM Kontoplan WHERE KPnummer = ?1"));
    query->bindText(1, number);
    return query->step();
}

} // namespace

bool isCategoryNumberFree(Session& session, const QString& number) {
    store::Table& chart = session.kontoplan;
    chart.first();
    if (chart.locate(u"KPnummer", number))
        return false;
    chart.last();
    return true;
}

Result<> addCategory(Session& session, const QString& number, const QString& name, CategoryType type) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return Result<>::refused(Refusal::NoName);
    store::Table& chart = session.kontoplan;
    try {
        store::Transaction transaction(session.database);
        UndoRecording recording(session, QStringLiteral("ny kategori %1 %2").arg(number, trimmed));
        chart.last();
        chart.append();
        chart.setText(u"KPnummer", number);
        chart.setText(u"KPnamn", trimmed);
        chart.setText(u"KPtyp", type == CategoryType::Expense ? QStringLiteral("Ut") : QStringLiteral("In"));
        chart.post();
        recording.finish();
        transaction.commit();
    } catch (const store::Error&) {
        // The row was dropped. A number taken since the check (the chart's numbers are unique) is the user's
        // to choose again; anything else is a store failure.
        if (!numberIsStored(session.database, number))
            throw;
        // The cursor is refreshed on both paths, after the dropped row here and after the
        // committed one below.
        chart.refresh();
        return Result<>::refused(Refusal::NumberTaken);
    }
    chart.refresh();
    session.announce(Change::Chart);
    return {};
}

Result<> setBudget(Session& session, const QString& number, std::optional<qint64> budget) {
    if (isGroupRow(number))
        return Result<>::refused(Refusal::GroupRow);
    // Example: budgets of 0 and 1000000000 are refused. No budget skips this check and clears the
    // field.
    if (budget && (*budget < 1 || *budget > kLargestBudget))
        return Result<>::refused(Refusal::AmountTooLarge);
    store::Table& chart = session.kontoplan;
    // The user's row is remembered because the search starts from the first row; a negative value
    // leaves the cursor where the search put it.
    const std::int64_t userRow = chart.currentRow();
    chart.first();
    if (!chart.locate(u"KPnummer", number)) {
        if (userRow >= 0)
            chart.moveToRow(userRow);
        return Result<>::refused(Refusal::NoSuchRow);
    }
    store::Transaction transaction(session.database);
    // The text is built while the cursor is on the found row, so KPnamn is that category's name.
    UndoRecording recording(
        session, budget ? QStringLiteral("budget %1 kr för %2 %3").arg(*budget).arg(number, chart.asText(u"KPnamn"))
                        : QStringLiteral("ingen budget för %1 %2").arg(number, chart.asText(u"KPnamn")));
    chart.edit();
    if (budget)
        chart.setInteger(u"KPBudget", *budget);
    else
        chart.setNull(u"KPBudget");
    chart.post();
    recording.finish();
    transaction.commit();
    if (userRow >= 0)
        chart.moveToRow(userRow);
    session.announce(Change::Budget);
    return {};
}

CategoryLists categoryLists(Session& session) {
    CategoryLists lists;
    {
        store::KeptStatement query(
            session.database,
            QStringLiteral("SELECT KPnummer, KPnamn, KPtyp, KPBudget FROM Kontoplan ORDER BY KPnummer"));
        while (query->step()) {
            const QString number = query->textValue(0);
            const QString type = query->textValue(2);
            const bool expense = type == QLatin1String("Ut");
            (expense ? lists.expenseBudget : lists.incomeBudget) += wholeBudget(query->value(3));
            if (isGroupRow(number))
                continue;
            if (expense)
                lists.expense.push_back({number, query->textValue(1)});
            else if (type == QLatin1String("In"))
                lists.income.push_back({number, query->textValue(1)});
        }
    }
    // The query leaves the cursor alone, so the cursor is set to the last row here.
    session.kontoplan.last();
    return lists;
}

} // namespace ledger
