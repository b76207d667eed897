#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
#include <functional>

class QComboBox;
class QWidget;

// The items of paired pick lists: column 0 the visible names, column 1 the hidden keys, item i of both from the
// same row. One model serves every window that shows the same list, so a refill is one change to one model.
class PickListModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // Replaces the items (a model that already holds exactly them keeps them). Either way every pair over the
    // model loses its choice, as after emptying and filling it.
    void setItems(QStringList names, QStringList keys);
    const QStringList& names() const { return m_names; }
    const QStringList& keys() const { return m_keys; }

signals:
    void refilled();

private:
    QStringList m_names;
    QStringList m_keys;
};

// A visible, editable list of names paired by position with a hidden list of keys. Only the refill of the model
// empties or fills a pair; picking name i makes key i current.
namespace picklist {

struct Pair {
    QComboBox* names = nullptr;
    QComboBox* keys = nullptr;
};

// The two lists over `model`, named `namesName` and `keysName`; the key list is never shown.
Pair makePair(QWidget* parent, const QString& namesName, const QString& keysName, PickListModel& model);

// Makes an editable list keep typed text exactly as typed: leaving the box or pressing Enter neither replaces
// the text with a list item that matches it (Qt's combo box does so, ignoring case) nor raises the select event
// (`activated`). Only an item picked from the list selects it. Call it on a box that is already editable.
void keepTypedText(QComboBox* box);

// Leaves both lists without a current item and the visible text empty.
void clearChoice(const Pair& pair);

// The select handler: key i becomes current for the picked name i.
void select(const Pair& pair);

// The key of the chosen item: the hidden list's text, but only while the visible text still names the item
// that was picked; typed text that names no picked item chooses nothing.
QString chosenKey(const Pair& pair);

// Puts the items of `model` at the end of `box`, all in one insertion: each shows `text(name, key)` (the name when
// no `text` is given) and holds its key as its data. A list of thousands of categories is filled in a step, not
// thousands.
void appendItems(QComboBox* box, const PickListModel& model,
                 const std::function<QString(const QString& name, const QString& key)>& text = {});

// The text of an item that shows its key after its name: "Mat (4100)".
QString nameWithKey(const QString& name, const QString& key);

} // namespace picklist
