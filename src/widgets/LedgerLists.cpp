/*
 * Keeps the account and category pick lists in step with the ledger session. Each object listens
 * to the session's changed signal and, when a flag it cares about is set, reads its lists again
 * through the ledger functions. It then loads names and keys into its pick-list models and emits
 * refilled so windows can follow.
 */
#include "widgets/LedgerLists.h"

#include "ledger/Session.h"

AccountLists::AccountLists(ledger::Session& session, QObject* parent) : QObject(parent), m_session(session) {
    connect(&m_session, &ledger::Session::changed, this, [this](ledger::Changes what) {
        // A change of both accounts and balances takes this branch only, so refill must bring the
        // totals up to date on its own.
        if (what.testFlag(ledger::Change::Accounts))
            refill();
        else if (what.testFlag(ledger::Change::Balances))
            refillBalances();
    });
}

void AccountLists::refillBalances() {
    ledger::readTotals(m_session, m_current);
    // Hands the model its own names and keys, so the lists go through the same reset as after
    // refill though the accounts are unchanged.
    m_model.setItems(m_model.names(), m_model.keys());
    emit refilled();
}

void AccountLists::refill() {
    m_current = ledger::accountList(m_session);
    QStringList names;
    QStringList keys;
    names.reserve(static_cast<qsizetype>(m_current.accounts.size()));
    keys.reserve(static_cast<qsizetype>(m_current.accounts.size()));
    for (const ledger::AccountItem& account : m_current.accounts) {
        names << account.name;
        keys << account.key;
    }
    m_model.setItems(std::move(names), std::move(keys));
    emit refilled();
}

CategoryLists::CategoryLists(ledger::Session& session, QObject* parent) : QObject(parent), m_session(session) {
    connect(&m_session, &ledger::Session::changed, this, [this](ledger::Changes what) {
        if (what.testFlag(ledger::Change::Chart))
            refill();
    });
}

namespace {

// The category number serves as each item's key.
void setItems(PickListModel& model, const std::vector<ledger::CategoryItem>& items) {
    QStringList names;
    QStringList numbers;
    for (const ledger::CategoryItem& item : items) {
        names << item.name;
        numbers << item.number;
    }
    model.setItems(std::move(names), std::move(numbers));
}

} // namespace

void CategoryLists::refill() {
    m_current = ledger::categoryLists(m_session);
    setItems(m_expense, m_current.expense);
    setItems(m_income, m_current.income);
    emit refilled();
}
