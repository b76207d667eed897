/*
 * Keeps a list of names and a matching list of keys in one shared two-column model and ties pairs
 * of combo boxes to it. makePair builds an editable visible box over column 0 and a hidden box
 * over column 1, so row i of one always matches row i of the other. setItems refills the model and
 * emits refilled, and every pair answers that signal by clearing its choice. select copies the
 * visible box's current row to the hidden box, and chosenKey reads the key back only while the
 * visible text still matches the picked row. appendItems copies the model's rows into an ordinary
 * combo box.
 */
#include "widgets/PickList.h"

#include <QComboBox>
#include <QLineEdit>
#include <QStandardItemModel>
#include <algorithm>

int PickListModel::rowCount(const QModelIndex& parent) const {
    // The model is flat, so a valid parent has no children. The row count follows the names alone,
    // which is why data() guards against a shorter key list.
    return parent.isValid() ? 0 : static_cast<int>(m_names.size());
}

int PickListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 2;
}

QVariant PickListModel::data(const QModelIndex& index, int role) const {
    // Any other role, such as a tooltip or decoration, gets an invalid QVariant.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const QStringList& items = index.column() == 0 ? m_names : m_keys;
    // If there are fewer keys than names, the missing keys read as empty. For example, with three
    // names and two keys, row 2 of column 1 gives "".
    return index.row() < items.size() ? items.at(index.row()) : QString();
}

void PickListModel::setItems(QStringList names, QStringList keys) {
    // The reset happens only when the content really differs, so views are not rebuilt for an
    // identical refill. refilled is still emitted in both cases.
    if (names != m_names || keys != m_keys) {
        beginResetModel();
        m_names = std::move(names);
        m_keys = std::move(keys);
        endResetModel();
    }
    // This is emitted after endResetModel, so each connected clearChoice sees the new rows.
    emit refilled();
}

namespace picklist {

Pair makePair(QWidget* parent, const QString& namesName, const QString& keysName, PickListModel& model) {
    Pair pair;
    pair.names = new QComboBox(parent);
    pair.names->setObjectName(namesName);
    pair.names->setEditable(true);
    // This must come after setEditable(true), because the line edit that keepTypedText works on
    // exists only once the box is editable.
    keepTypedText(pair.names);
    pair.names->setModel(&model);
    pair.names->setModelColumn(0);
    pair.keys = new QComboBox(parent);
    pair.keys->setObjectName(keysName);
    pair.keys->setEditable(false);
    pair.keys->setModel(&model);
    pair.keys->setModelColumn(1);
    pair.keys->hide();
    // The lambda copies the pair, which is just two pointers. Because pair.names is the context
    // object, the connection ends when that box is destroyed.
    QObject::connect(&model, &PickListModel::refilled, pair.names, [pair] { clearChoice(pair); });
    // Attaching the model may leave a row current, so the pair is cleared here to start with no
    // choice.
    clearChoice(pair);
    return pair;
}

void keepTypedText(QComboBox* box) {
    box->setInsertPolicy(QComboBox::NoInsert);
    // Completion would write an item's spelling over what is typed.
    box->setCompleter(nullptr);
    // The box looks typed text up among its items when editing ends; without that it only keeps the text.
    if (QLineEdit* line = box->lineEdit()) {
        // Only connections whose receiver is the box are cut. Anything else connected to the line
        // edit's signals keeps firing.
        QObject::disconnect(line, &QLineEdit::returnPressed, box, nullptr);
        QObject::disconnect(line, &QLineEdit::editingFinished, box, nullptr);
    }
}

void clearChoice(const Pair& pair) {
    // Each step runs only when something would change. The text is cleared last, which removes
    // typed text that the index reset left behind.
    if (pair.names->currentIndex() != -1)
        pair.names->setCurrentIndex(-1);
    if (pair.keys->currentIndex() != -1)
        pair.keys->setCurrentIndex(-1);
    if (!pair.names->currentText().isEmpty())
        pair.names->setEditText(QString());
}

void select(const Pair& pair) {
    // Both boxes show the same model rows, so the same index picks the matching key. A names index
    // of -1 leaves the keys box at -1 too.
    pair.keys->setCurrentIndex(pair.names->currentIndex());
}

QString chosenKey(const Pair& pair) {
    const int index = pair.keys->currentIndex();
    // Returns empty when nothing is picked, when the index is past the names, or when the user has
    // typed over the picked name. For example, picking "Mat" and then typing "Mats" gives "". The
    // comparison is case-sensitive.
    if (index < 0 || index >= pair.names->count() || pair.names->currentText() != pair.names->itemText(index))
        return {};
    return pair.keys->currentText();
}

void appendItems(QComboBox* box, const PickListModel& model,
                 const std::function<QString(const QString& name, const QString& key)>& text) {
    // Names without a key, or keys without a name, are left out.
    const qsizetype count = std::min(model.names().size(), model.keys().size());
    const auto shown = [&](qsizetype i) { return text ? text(model.names()[i], model.keys()[i]) : model.names()[i]; };
    // A QComboBox owns a QStandardItemModel by default. A box given any other model takes the
    // slower per-item path below.
    auto* items = qobject_cast<QStandardItemModel*>(box->model());
    if (!items) { // a model of its own: item by item
        for (qsizetype i = 0; i < count; ++i)
            box->addItem(shown(i), model.keys()[i]);
        return;
    }
    QList<QStandardItem*> rows;
    rows.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        // As the box makes an item it is given: the text shown, the data under the box's own role.
        auto* item = new QStandardItem(shown(i));
        // Qt::UserRole is the role addItem uses for its user data, so itemData(i) returns the key
        // whichever path filled the box.
        item->setData(model.keys()[i], Qt::UserRole);
        rows << item;
    }
    // A single appendRows gives the box one insertion notice instead of one per row.
    items->invisibleRootItem()->appendRows(rows);
}

QString nameWithKey(const QString& name, const QString& key) {
    // The two-argument arg replaces %1 and %2 in one pass, so a "%2" inside the name is not
    // substituted again.
    return QStringLiteral("%1 (%2)").arg(name, key);
}

} // namespace picklist
