/*
 * Books income and expense entries against an account and deletes them again, keeping the
 * account's Ksumma balance in step. Both operations check their input and compute the new balance
 * before writing, so a refusal leaves the tables untouched. The row and the balance then change
 * inside one write transaction and one undo recording, and the views are told afterwards under a
 * separate read transaction.
 */
#include "ledger/Entries.h"

#include "ledger/Accounts.h"
#include "ledger/Amounts.h"
#include "ledger/Session.h"
#include "ledger/Undo.h"

namespace ledger {

namespace {

// Points the shared writing and deleting code at one table and its column names, so income and
// expense go through the same steps.
struct Fields {
    store::Table& table;
    const char16_t* date;
    const char16_t* account;
    const char16_t* year;
    const char16_t* month;
    const char16_t* amount;
    const char16_t* category;
};

Fields fieldsOf(Session& session, EntryKind kind) {
    if (kind == EntryKind::Income)
        return {session.inkomst, u"InDatum", u"InKonto", u"InYear", u"InMonth", u"InSumma", u"InTyp"};
    // Any kind other than Income gets the expense table and columns.
    return {session.utgift, u"UtDatum", u"UtKonto", u"UtYear", u"UtMonth", u"UtSumma", u"UtPKonto"};
}

// "utgift 899,00 kr, Lönekonto, 2026-03-02"
QString describe(EntryKind kind, Amount amount, const QString& account, const QString& date) {
    return QStringLiteral("%1 %2, %3, %4")
        .arg(kind == EntryKind::Income ? QStringLiteral("inkomst") : QStringLiteral("utgift"), store::money2(amount),
             account, date);
}

// Appends and fills a row without posting it; each caller finishes with its own post or
// postUnfollowed.
void fillEntryRow(const Fields& f, const EntryRow& row) {
    f.table.append();
    f.table.setText(f.date, row.dateText);
    f.table.setText(f.account, row.accountKey);
    f.table.setInteger(f.year, row.month.year);
    f.table.setInteger(f.month, row.month.month);
    f.table.setAmount(f.amount, row.amount);
    f.table.setText(f.category, row.category);
}

} // namespace

void writeEntryRow(Session& session, EntryKind kind, const EntryRow& row) {
    const Fields f = fieldsOf(session, kind);
    fillEntryRow(f, row);
    f.table.post();
}

void writeEntryRowUnfollowed(Session& session, EntryKind kind, const EntryRow& row) {
    const Fields f = fieldsOf(session, kind);
    fillEntryRow(f, row);
    f.table.postUnfollowed();
}

Result<> addEntry(Session& session, const NewEntry& entry) {
    const bool income = entry.kind == EntryKind::Income;
    if (entry.accountKey.isEmpty())
        return Result<>::refused(Refusal::NoAccount);
    if (entry.category.isEmpty())
        return Result<>::refused(Refusal::NoCategory);
    // An income need only be non-zero, so a negative income is booked; an expense must be above
    // zero.
    const Refusal amountRefusal = checkTypedAmount(entry.amount, income ? AmountRule::NonZero : AmountRule::Positive);
    if (amountRefusal != Refusal::None)
        return Result<>::refused(amountRefusal);
    const Amount amount = entry.amount.amount;
    // The account cursor goes to the account and, once its balance is written, to the last account: the views
    // follow it there once.
    store::Table::CursorHold hold(session.konto);
    if (!locateAccount(session, entry.accountKey)) {
        hold.release();
        return Result<>::refused(Refusal::AccountGone);
    }
    const Amount old = session.konto.asAmount(u"Ksumma");
    // An income adds and an expense subtracts: a balance of 1000 with an expense of 899 becomes
    // 101; an empty result means it did not fit.
    const std::optional<Amount> balance =
        income ? store::checkedSum(old, amount) : store::checkedDifference(old, amount);
    if (!balance) {
        hold.release();
        return Result<>::refused(Refusal::WouldOverflow);
    }

    // An expense on kNoExpenseRowCategory only lowers the balance; every income writes a row.
    const bool writesRow = income || entry.category != kNoExpenseRowCategory;
    store::Transaction transaction(session.database);
    // Reads the account name from the cursor locateAccount left, so it must come after that call.
    UndoRecording recording(session, describe(entry.kind, amount, session.konto.asText(u"Knamn"), entry.dateText));
    if (writesRow)
        writeEntryRow(session, entry.kind, {entry.dateText, entry.accountKey, entry.month, amount, entry.category});
    session.konto.edit();
    session.konto.setAmount(u"Ksumma", *balance);
    session.konto.post();
    recording.finish();
    transaction.commit();

    // What follows only reads: under one lock.
    store::Transaction reads(session.database, store::Transaction::Kind::Read);
    // A written income row keeps the cursor writeEntryRow left on it; the expense cursor goes to
    // the last row.
    if (!income && writesRow)
        session.utgift.last();
    session.announce(writesRow ? Changes(Change::Balances) | Change::Entries : Changes(Change::Balances));
    reads.commit();
    hold.release();
    return {};
}

Result<> deleteEntry(Session& session, EntryKind kind, qint64 id) {
    const Fields f = fieldsOf(session, kind);
    if (!f.table.moveToRowId(id))
        return Result<>::refused(Refusal::NoSuchRow);
    const Amount amount = f.table.asAmount(f.amount);
    const QString accountKey = f.table.asText(f.account);
    const QString date = f.table.asText(f.date);
    // With the account gone the row is still deleted, named by its key, and no balance changes.
    const bool accountFound = locateAccount(session, accountKey);
    const QString accountName =
        accountFound ? session.konto.asText(u"Knamn") : QStringLiteral("konto %1").arg(accountKey);
    std::optional<Amount> balance;
    if (accountFound) {
        const Amount old = session.konto.asAmount(u"Ksumma");
        // Undoes the add: deleting an income of 500 from a balance of 1200 leaves 700; deleting an
        // expense adds its amount back.
        balance = kind == EntryKind::Income ? store::checkedDifference(old, amount) : store::checkedSum(old, amount);
        if (!balance)
            return Result<>::refused(Refusal::WouldOverflow);
    }
    store::Transaction transaction(session.database);
    UndoRecording recording(session, QStringLiteral("radering av ") + describe(kind, amount, accountName, date));
    if (balance) {
        session.konto.edit();
        session.konto.setAmount(u"Ksumma", *balance);
        session.konto.post();
    }
    session.konto.refresh();
    f.table.deleteCurrent();
    recording.finish();
    transaction.commit();
    // What follows only reads: under one lock.
    store::Transaction reads(session.database, store::Transaction::Kind::Read);
    f.table.refresh();
    session.announce(Changes(Change::Balances) | Change::Entries);
    reads.commit();
    return {};
}

} // namespace ledger
