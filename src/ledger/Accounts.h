#pragma once

#include "ledger/Result.h"
#include "store/Amount.h"

#include <QString>
#include <optional>
#include <vector>

namespace ledger {

class Session;
using store::Amount;

// Puts the account cursor on the account whose key (Konto, as decimal text) is exactly `key`. False when no
// account has it; the cursor is then on the first account, where a search from the first row leaves it.
bool locateAccount(Session& session, const QString& key);

enum class Side { Asset, Liability };

struct NewAccount {
    QString name;
    QString number; // may be empty
    QString type;
    store::ParsedAmount opening; // an empty box leaves the balance empty, which counts as 0
    Side side = Side::Asset;
};

// Appends the account and returns its key; the account cursor stays on it. Refusals, the first that applies:
// NoName, NoType (a text of blanks names nothing), AmountTooLarge, NotAnAmount.
Result<qint64> createAccount(Session& session, const NewAccount& account);

// Deletes the account with `key`; its income, expense and recurring rows keep the key. The next account (or the
// previous one at the end) becomes current. NoSuchRow when it is not stored.
Result<> deleteAccount(Session& session, qint64 key);

struct Transfer {
    QString fromKey; // empty: no account chosen
    QString toKey;
    store::ParsedAmount amount;
};

// Moves the amount from one account to the other: the cover check and both balances in one transaction, so
// both change or neither does. Refusals, the first that applies: AmountTooLarge, NotAnAmount, NoAmount (zero),
// NoAccount (either side), SameAccount, AccountGone (either side), NotCovered (the balance, in 1/10000 units,
// is below the amount, whatever the kind of account), WouldOverflow. The account cursor ends on the to-account.
Result<> transfer(Session& session, const Transfer& move);

struct AccountItem {
    QString key; // Konto as decimal text
    QString name;
};

// Every account in table order with the totals of the balance summary: "K" accounts are liabilities, every other
// one an asset. A total that does not fit in an amount is empty.
struct AccountList {
    std::vector<AccountItem> accounts;
    std::optional<Amount> assets;
    std::optional<Amount> liabilities;
    std::optional<Amount> result; // assets less liabilities
};

// Reads the accounts; the account cursor is left on the last one, as a pass over the table leaves it.
AccountList accountList(Session& session);

// Reads the totals of `list` again, for balances that moved while the accounts stayed the same; the account cursor
// is left on the last account.
void readTotals(Session& session, AccountList& list);

} // namespace ledger
