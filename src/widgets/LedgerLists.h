#pragma once

#include "ledger/Accounts.h"
#include "ledger/Chart.h"
#include "widgets/PickList.h"

#include <QObject>

namespace ledger {
class Session;
}

// The account lists of every window: one model of names and keys, read again whenever the accounts or their
// balances change, and when a window asks (the account refill). The balance summary is read with it.
class AccountLists final : public QObject {
    Q_OBJECT
public:
    explicit AccountLists(ledger::Session& session, QObject* parent = nullptr);

    PickListModel& model() { return m_model; }
    const ledger::AccountList& current() const { return m_current; }

    // Every list loses its choice; the account cursor ends on the last account.
    void refill();
    // The same for balances that moved: only the totals are read again.
    void refillBalances();

signals:
    void refilled();

private:
    ledger::Session& m_session;
    PickListModel m_model;
    ledger::AccountList m_current;
};

// The category lists of every window (expense and income) and the two monthly budget totals, read again when a
// category is added and when a window asks (the category refill). Typing a budget leaves them as they are.
class CategoryLists final : public QObject {
    Q_OBJECT
public:
    explicit CategoryLists(ledger::Session& session, QObject* parent = nullptr);

    PickListModel& expense() { return m_expense; }
    PickListModel& income() { return m_income; }
    const ledger::CategoryLists& current() const { return m_current; }

    // Every list loses its choice; the chart cursor ends on the last row.
    void refill();

signals:
    void refilled();

private:
    ledger::Session& m_session;
    PickListModel m_expense;
    PickListModel m_income;
    ledger::CategoryLists m_current;
};
