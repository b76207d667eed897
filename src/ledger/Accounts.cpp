/*
 * Creates, deletes and transfers between accounts in the session's konto table, and sums balances
 * into assets, liabilities and their difference. Each write runs inside a store::Transaction, with
 * an UndoRecording finished before the commit, so one write becomes one undo step; a Change is
 * announced after the commit. These functions move konto's current row: locateAccount leaves it on
 * the first row when the key is missing, and readTotals leaves it on the last.
 */
#include "ledger/Accounts.h"

#include "ledger/Amounts.h"
#include "ledger/Session.h"
#include "ledger/Undo.h"

namespace ledger {

// Finds the row by its Konto field. On a miss it moves to the first row, so the current row is
// still defined.
bool locateAccount(Session& session, const QString& key) {
    if (session.konto.locate(u"Konto", key))
        return true;
    session.konto.first();
    return false;
}

Result<qint64> createAccount(Session& session, const NewAccount& account) {
    // The name and the type must contain text other than blanks. An empty opening amount is stored
    // as NULL. A typed amount must pass the NonZero check, but a NoAmount refusal is not held
    // against it.
    if (account.name.trimmed().isEmpty())
        return Result<qint64>::refused(Refusal::NoName);
    if (account.type.trimmed().isEmpty())
        return Result<qint64>::refused(Refusal::NoType);
    if (account.opening.status != store::ParseStatus::Empty) {
        const Refusal refusal = checkTypedAmount(account.opening, AmountRule::NonZero);
        if (refusal != Refusal::None && refusal != Refusal::NoAmount)
            return Result<qint64>::refused(refusal);
    }
    store::Table& konto = session.konto;
    store::Transaction transaction(session.database);
    UndoRecording recording(session, QStringLiteral("nytt konto %1").arg(account.name));
    konto.last();
    konto.append();
    konto.setText(u"Knummer", account.number);
    konto.setText(u"Knamn", account.name);
    konto.setText(u"Ktyp", account.type);
    if (account.opening.status == store::ParseStatus::Empty)
        konto.setNull(u"Ksumma");
    else
        konto.setAmount(u"Ksumma", account.opening.amount);
    // Side::Asset is stored as "D" and any other side as "K". readTotals counts "K" as a
    // liability.
    konto.setText(u"Kdebit", account.side == Side::Asset ? QStringLiteral("D") : QStringLiteral("K"));
    konto.post();
    recording.finish();
    transaction.commit();
    // The key is read after the commit from the row just posted, which is still the current row.
    const qint64 key = konto.currentRowId();
    session.announce(Change::Accounts);
    return {Refusal::None, key};
}

Result<> deleteAccount(Session& session, qint64 key) {
    store::Table& konto = session.konto;
    // An unknown row id is refused before a transaction or a recording starts.
    if (!konto.moveToRowId(key))
        return Result<>::refused(Refusal::NoSuchRow);
    store::Transaction transaction(session.database);
    UndoRecording recording(session, QStringLiteral("radering av kontot %1").arg(konto.asText(u"Knamn")));
    konto.deleteCurrent();
    recording.finish();
    transaction.commit();
    session.announce(Change::Accounts);
    return {};
}

Result<> transfer(Session& session, const Transfer& move) {
    // Here every amount refusal is final, NoAmount included, unlike the opening amount in
    // createAccount.
    const Refusal amountRefusal = checkTypedAmount(move.amount, AmountRule::NonZero);
    if (amountRefusal != Refusal::None)
        return Result<>::refused(amountRefusal);
    if (move.fromKey.isEmpty() || move.toKey.isEmpty())
        return Result<>::refused(Refusal::NoAccount);
    if (move.fromKey == move.toKey)
        return Result<>::refused(Refusal::SameAccount);
    const Amount amount = move.amount.amount;
    store::Table& konto = session.konto;
    store::Transaction transaction(session.database);
    // Refused after reading only: nothing to take back.
    const auto refuse = [&transaction](Refusal why) {
        transaction.commit();
        return Result<>::refused(why);
    };
    // The destination is read first. Locating the source afterwards leaves the current row on the
    // source, which the first edit below changes.
    if (!locateAccount(session, move.toKey))
        return refuse(Refusal::AccountGone);
    const Amount toBalance = konto.asAmount(u"Ksumma");
    const QString toName = konto.asText(u"Knamn");
    if (!locateAccount(session, move.fromKey))
        return refuse(Refusal::AccountGone);
    const Amount fromBalance = konto.asAmount(u"Ksumma");
    const QString fromName = konto.asText(u"Knamn");
    // The source must cover the amount. A balance of 100,00 with an amount of 150,00 is refused as
    // NotCovered; an equal amount is allowed and leaves 0,00.
    if (fromBalance < amount)
        return refuse(Refusal::NotCovered);
    // Both results are checked for overflow before any write, so neither account can be changed on
    // its own.
    const std::optional<Amount> fromAfter = store::checkedDifference(fromBalance, amount);
    const std::optional<Amount> toAfter = store::checkedSum(toBalance, amount);
    if (!fromAfter || !toAfter)
        return refuse(Refusal::WouldOverflow);
    UndoRecording recording(
        session, QStringLiteral("överföring %1 från %2 till %3").arg(store::money2(amount), fromName, toName));
    konto.edit();
    konto.setAmount(u"Ksumma", *fromAfter);
    konto.post();
    // The destination is located again by the same key to move the current row back to it for the
    // second edit.
    locateAccount(session, move.toKey);
    konto.edit();
    konto.setAmount(u"Ksumma", *toAfter);
    konto.post();
    recording.finish();
    transaction.commit();
    session.announce(Change::Balances);
    return {};
}

namespace {

// Adds the balances read by `query` (whether the account is a liability, then the balance) into the summary's
// totals.
void addTotals(store::KeptStatement& query, AccountList& list) {
    // Assets and liabilities are summed separately. Once a side overflows, its flag stays false
    // and that side is reported as nullopt; its running total restarts at 0 but is never used. The
    // result is given only when both sides fit and their difference fits. Example: assets 500 and
    // liabilities 200 give a result of 300.
    Amount assets = 0;
    Amount liabilities = 0;
    bool assetsFit = true;
    bool liabilitiesFit = true;
    while (query->step()) {
        const bool liability = query->intValue(0) != 0;
        Amount& total = liability ? liabilities : assets;
        bool& fits = liability ? liabilitiesFit : assetsFit;
        const std::optional<Amount> sum = store::checkedSum(total, query->intValue(1));
        fits = fits && sum.has_value();
        total = sum.value_or(0);
    }
    list.assets = assetsFit ? std::optional<Amount>(assets) : std::nullopt;
    list.liabilities = liabilitiesFit ? std::optional<Amount>(liabilities) : std::nullopt;
    list.result = assetsFit && liabilitiesFit ? store::checkedDifference(assets, liabilities) : std::nullopt;
}

} // namespace

AccountList accountList(Session& session) {
    AccountList list;
    {
        // The names statement sits in its own scope, so it is finished before readTotals runs.
        // Keys are the decimal text of Konto.
        store::KeptStatement names(session.database, QStringLiteral("SELECT Konto, Knamn FROM Konto2 ORDER BY Konto"));
        while (names->step())
            list.accounts.push_back({QString::number(names->intValue(0)), names->textValue(1)});
    }
    readTotals(session, list);
    return list;
}

void readTotals(Session& session, AccountList& list) {
    // Summed in the table's order, as a pass over it adds them.
    // The kind letter is compared in SQL, as text whatever its stored type: no text is made per account.
    store::KeptStatement balances(
        session.database, QStringLiteral("SELECT CAST(Kdebit AS TEXT) = 'K', Ksumma FROM Konto2 ORDER BY Konto"));
    addTotals(balances, list);
    // Leaves konto's current row on its last row.
    session.konto.last();
}

} // namespace ledger
