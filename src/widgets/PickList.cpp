#include "widgets/PickList.h"

#include <QComboBox>
#include <QLineEdit>

int PickListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_names.size());
}

int PickListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 2;
}

QVariant PickListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const QStringList& items = index.column() == 0 ? m_names : m_keys;
    return index.row() < items.size() ? items.at(index.row()) : QString();
}

void PickListModel::setItems(QStringList names, QStringList keys) {
    if (names != m_names || keys != m_keys) {
        beginResetModel();
        m_names = std::move(names);
        m_keys = std::move(keys);
        endResetModel();
    }
    emit refilled();
}

namespace picklist {

Pair makePair(QWidget* parent, const QString& namesName, const QString& keysName, PickListModel& model) {
    Pair pair;
    pair.names = new QComboBox(parent);
    pair.names->setObjectName(namesName);
    pair.names->setEditable(true);
    keepTypedText(pair.names);
    pair.names->setModel(&model);
    pair.names->setModelColumn(0);
    pair.keys = new QComboBox(parent);
    pair.keys->setObjectName(keysName);
    pair.keys->setEditable(false);
    pair.keys->setModel(&model);
    pair.keys->setModelColumn(1);
    pair.keys->hide();
    QObject::connect(&model, &PickListModel::refilled, pair.names, [pair] { clearChoice(pair); });
    clearChoice(pair);
    return pair;
}

void keepTypedText(QComboBox* box) {
    box->setInsertPolicy(QComboBox::NoInsert);
    // Completion would write an item's spelling over what is typed.
    box->setCompleter(nullptr);
    // The box looks typed text up among its items when editing ends; without that it only keeps the text.
    if (QLineEdit* line = box->lineEdit()) {
        QObject::disconnect(line, &QLineEdit::returnPressed, box, nullptr);
        QObject::disconnect(line, &QLineEdit::editingFinished, box, nullptr);
    }
}

void clearChoice(const Pair& pair) {
    if (pair.names->currentIndex() != -1)
        pair.names->setCurrentIndex(-1);
    if (pair.keys->currentIndex() != -1)
        pair.keys->setCurrentIndex(-1);
    if (!pair.names->currentText().isEmpty())
        pair.names->setEditText(QString());
}

void select(const Pair& pair) {
    pair.keys->setCurrentIndex(pair.names->currentIndex());
}

QString chosenKey(const Pair& pair) {
    const int index = pair.keys->currentIndex();
    if (index < 0 || index >= pair.names->count() || pair.names->currentText() != pair.names->itemText(index))
        return {};
    return pair.keys->currentText();
}

} // namespace picklist
