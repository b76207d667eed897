#pragma once

#include "ledger/import/Import.h"

#include <QAbstractTableModel>
#include <QStyledItemDelegate>

class PickListModel;

// The rows of a bank file before they are booked: every row read (with the category it will get and whether it is
// new or already booked) and every row that cannot be read, in the file's order. Only the category of a new row
// can be changed.
class ImportPreviewModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Line, Date, Text, Amount, Kind, Category, State, ColumnCount };

    ImportPreviewModel(PickListModel& expenseCategories, PickListModel& incomeCategories, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // New rows and unread rows, in line order. Categories the user chose for a row of the same line, kind and
    // text before are kept; so is each kind's default.
    void setRows(std::vector<ledger::import::PlannedRow> planned, const std::vector<ledger::import::UnreadRow>& unread);
    void clear();
    const std::vector<ledger::import::PlannedRow>& planned() const { return m_planned; }

    // The category of every new row of `kind` that neither a rule nor the user gave one ("" clears them).
    void setDefaultCategory(ledger::EntryKind kind, const QString& category);

    int newRows() const;
    int bookedRows() const;
    int unreadRows() const { return static_cast<int>(m_unread.size()); }
    int rowsWithoutCategory() const;

    PickListModel& categories(ledger::EntryKind kind) const;
    QString categoryName(ledger::EntryKind kind, const QString& number) const;

signals:
    void categoriesChanged();

private:
    enum class Source { None, Rule, User, Default };
    struct Item {
        int planned = -1; // index into m_planned, or -1 for an unread row
        int unread = -1;
    };

    PickListModel& m_expense;
    PickListModel& m_income;
    std::vector<ledger::import::PlannedRow> m_planned;
    std::vector<Source> m_sources;
    std::vector<ledger::import::UnreadRow> m_unread;
    std::vector<Item> m_items;
    QString m_defaultExpense;
    QString m_defaultIncome;
};

// The category cell's editor: the categories of the row's kind.
class CategoryDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};
