#pragma once

#include "ledger/Entries.h"
#include "ledger/EntryFilter.h"

#include <QFrame>
#include <functional>
#include <optional>

class AccountLists;
class CategoryLists;
class PickListModel;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The bar over an entry grid that says which rows to show: free text, amount and date from / to (typed in the
// user's locale), budget year and month, account and category. It only reads its controls into a filter and
// shows the count and sum it is given; the entry panel runs the search.
class FilterBar final : public QFrame {
    Q_OBJECT
public:
    FilterBar(ledger::EntryKind kind, AccountLists& accounts, CategoryLists& categories, std::function<QDate()> today,
              QWidget* parent = nullptr);

    // The filter the controls describe. A typed amount or date that cannot be read filters nothing; its box is
    // marked until it is corrected.
    ledger::EntryFilter filter();
    // Empties every control without announcing a change.
    void clear();
    // The budget years the table holds (none when `first` is 0), newest first; a chosen year stays chosen.
    void setYears(int first, int last);
    // "12 rader, summa 1 234,00 kr"; without a count, that every row is shown.
    void showTotals(std::optional<qint64> count, std::optional<store::Amount> sum);
    // The count while the sum is still being read.
    void showPendingTotals(std::optional<qint64> count);
    void focusText();

signals:
    // A control changed: the rows shown are to follow.
    void changed();
    // The close button.
    void closeRequested();

private:
    void fillChoices(QComboBox* box, const PickListModel& model, const QString& all);
    std::optional<store::Amount> typedAmount(QLineEdit* box);
    QDate typedDate(QLineEdit* box);

    std::function<QDate()> m_today;
    QLineEdit* m_text = nullptr;
    QLineEdit* m_amountFrom = nullptr;
    QLineEdit* m_amountTo = nullptr;
    QLineEdit* m_dateFrom = nullptr;
    QLineEdit* m_dateTo = nullptr;
    QComboBox* m_year = nullptr;
    QComboBox* m_month = nullptr;
    QComboBox* m_account = nullptr;
    QComboBox* m_category = nullptr;
    QLabel* m_summary = nullptr;
    QPushButton* m_close = nullptr;
};
