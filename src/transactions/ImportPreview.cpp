/*
 * Backs the import preview table: ImportPreviewModel merges the planned rows and the unread rows
 * of a statement into one list, and CategoryDelegate edits the category cell of a new row. setRows
 * fills the model and keeps earlier user choices, and setDefaultCategory fills rows that neither a
 * rule nor the user gave a category. Both record, in m_sources, where each planned row's category
 * came from, so later calls know which categories they may replace. m_sources runs parallel to
 * m_planned, and m_items maps each table row to one entry of m_planned or of m_unread. Every
 * change to the categories emits categoriesChanged, so the window can refresh its counts.
 */
#include "transactions/ImportPreview.h"

#include "store/DateText.h"
#include "widgets/PickList.h"

#include <QBrush>
#include <QColor>
#include <QComboBox>
#include <map>
#include <tuple>

namespace {

using ledger::EntryKind;
using ledger::import::PlannedRow;

// Any kind other than Income gets the expense label.
QString kindName(EntryKind kind) {
    return kind == EntryKind::Income ? QStringLiteral("Inkomst") : QStringLiteral("Utgift");
}

} // namespace

ImportPreviewModel::ImportPreviewModel(PickListModel& expenseCategories, PickListModel& incomeCategories,
                                       QObject* parent)
    : QAbstractTableModel(parent), m_expense(expenseCategories), m_income(incomeCategories) {
    // Category names are read from the shared lists: a refill shows in the preview.
    for (PickListModel* list : {&m_expense, &m_income})
        connect(list, &PickListModel::refilled, this, [this] {
            // With no rows, index(rowCount() - 1, Category) would be invalid, so nothing is
            // emitted.
            if (!m_items.empty())
                emit dataChanged(index(0, Category), index(rowCount() - 1, Category));
        });
}

int ImportPreviewModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_items.size());
}

int ImportPreviewModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

PickListModel& ImportPreviewModel::categories(EntryKind kind) const {
    return kind == EntryKind::Income ? m_income : m_expense;
}

QString ImportPreviewModel::categoryName(EntryKind kind, const QString& number) const {
    const PickListModel& list = categories(kind);
    const qsizetype at = list.keys().indexOf(number);
    // Relies on names() holding each name at the same position as its key in keys(). A number
    // missing from the list is shown bare instead of as "name (number)".
    return at < 0 ? number : QStringLiteral("%1 (%2)").arg(list.names().at(at), number);
}

QVariant ImportPreviewModel::data(const QModelIndex& index, int role) const {
    // Rejects stale or foreign indexes before m_items is indexed.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Item& item = m_items[static_cast<size_t>(index.row())];
    // An unread row has planned == -1. It fills only the Line, Text and State columns, with the
    // reason shown as its text, and it has the same foreground brush as a row that still lacks a
    // category.
    if (item.planned < 0) {
        const ledger::import::UnreadRow& row = m_unread[static_cast<size_t>(item.unread)];
        if (role == Qt::ForegroundRole)
            return QBrush(QColor(0xB0, 0x20, 0x20));
        if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
            return {};
        if (index.column() == Line)
            return row.line > 0 ? QVariant(row.line) : QVariant();
        if (index.column() == Text)
            return row.reason;
        if (index.column() == State)
            return QStringLiteral("går inte att läsa");
        return {};
    }
    const PlannedRow& row = m_planned[static_cast<size_t>(item.planned)];
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case Line:
            return row.source.line > 0 ? QVariant(row.source.line) : QVariant();
        case Date:
            return store::dateText(row.source.date);
        case Text:
            return row.source.text;
        case Amount:
            return store::fixed2(row.source.amount);
        case Kind:
            return kindName(row.kind);
        case Category:
            // A booked row is not booked again, so it shows no category.
            if (row.booked)
                return {};
            // An empty category shows a prompt. Otherwise categoryName shows the category's name
            // and number.
            return row.category.isEmpty() ? QStringLiteral("välj kategori") : categoryName(row.kind, row.category);
        case State:
            return row.booked ? QStringLiteral("redan bokförd") : QStringLiteral("ny");
        default:
            return {};
        }
    case Qt::EditRole:
        // The delegate needs the raw category key, which it looks up with findData. Other columns
        // give their display text.
        return index.column() == Category ? QVariant(row.category) : data(index, Qt::DisplayRole);
    case Qt::UserRole:
        // CategoryDelegate::createEditor reads the kind from here to pick the expense or income
        // list.
        return static_cast<int>(row.kind);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(
            (index.column() == Amount || index.column() == Line ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    case Qt::ForegroundRole:
        // Greys out every column of a booked row. This check comes first, so a booked row with no
        // category is never marked as missing one.
        if (row.booked)
            return QBrush(QColor(0x80, 0x80, 0x80));
        if (index.column() == Category && row.category.isEmpty())
            return QBrush(QColor(0xB0, 0x20, 0x20));
        return {};
    case Qt::ToolTipRole:
        if (index.column() == Category && !row.booked)
            return QStringLiteral("Dubbelklicka för att välja kategori för raden");
        return index.column() == Text ? QVariant(row.source.text) : QVariant();
    default:
        return {};
    }
}

QVariant ImportPreviewModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const QStringList headers{QStringLiteral("Rad"),    QStringLiteral("Datum"), QStringLiteral("Text"),
                                     QStringLiteral("Belopp"), QStringLiteral("Typ"),   QStringLiteral("Kategori"),
                                     QStringLiteral("Läge")};
    return section >= 0 && section < headers.size() ? QVariant(headers[section]) : QVariant();
}

Qt::ItemFlags ImportPreviewModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (!index.isValid() || index.column() != Category)
        return flags;
    const Item& item = m_items[static_cast<size_t>(index.row())];
    // Only a new planned row is editable, and only in the Category column. Unread rows and booked
    // rows are read-only.
    if (item.planned >= 0 && !m_planned[static_cast<size_t>(item.planned)].booked)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool ImportPreviewModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Reuses flags(), so any row that cannot be edited is refused before m_items is indexed.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const int at = m_items[static_cast<size_t>(index.row())].planned;
    PlannedRow& row = m_planned[static_cast<size_t>(at)];
    const QString category = value.toString();
    // A key that is not in the list for the row's kind is refused, and the row keeps its category.
    if (!categories(row.kind).keys().contains(category))
        return false;
    row.category = category;
    // Marking the row as User stops setDefaultCategory from overwriting it and lets setRows carry
    // it over to a new plan.
    m_sources[static_cast<size_t>(at)] = Source::User;
    emit dataChanged(index, index);
    emit categoriesChanged();
    return true;
}

void ImportPreviewModel::setRows(std::vector<PlannedRow> planned,
                                 const std::vector<ledger::import::UnreadRow>& unread) {
    // What the user chose stays with the row across a new plan (another account, the file read again).
    using Key = std::tuple<int, QDate, QString, qint64>;
    std::map<Key, QString> chosen;
    for (size_t i = 0; i < m_planned.size(); ++i) {
        const PlannedRow& row = m_planned[i];
        if (m_sources[i] == Source::User)
            chosen[{row.source.line, row.source.date, row.source.text, row.source.amount}] = row.category;
    }
    // The choices are collected before the reset because m_planned is replaced next.
    beginResetModel();
    m_planned = std::move(planned);
    m_unread = unread;
    m_sources.assign(m_planned.size(), Source::None);
    for (size_t i = 0; i < m_planned.size(); ++i) {
        PlannedRow& row = m_planned[i];
        const auto user = chosen.find({row.source.line, row.source.date, row.source.text, row.source.amount});
        // Precedence is the user's earlier choice, then a category set by the plan (a rule), then
        // the kind's default.
        if (user != chosen.end()) {
            row.category = user->second;
            m_sources[i] = Source::User;
        } else if (!row.category.isEmpty()) {
            m_sources[i] = Source::Rule;
        } else {
            const QString& fallback = row.kind == EntryKind::Income ? m_defaultIncome : m_defaultExpense;
            row.category = fallback;
            // An empty default leaves the source None, so a later setDefaultCategory may still
            // fill the row.
            m_sources[i] = fallback.isEmpty() ? Source::None : Source::Default;
        }
    }
    m_items.clear();
    size_t p = 0;
    size_t u = 0;
    while (p < m_planned.size() || u < m_unread.size()) {
        const bool takeUnread =
            u < m_unread.size() &&
            (p == m_planned.size() || (m_unread[u].line > 0 && m_unread[u].line < m_planned[p].source.line));
        if (takeUnread)
            m_items.push_back({-1, static_cast<int>(u++)});
        else
            m_items.push_back({static_cast<int>(p++), -1});
    }
    endResetModel();
    // The window's summary counts depend on the new rows, so they are refreshed here.
    emit categoriesChanged();
}

// The defaults are kept, so the next setRows still applies them.
void ImportPreviewModel::clear() {
    beginResetModel();
    m_planned.clear();
    m_sources.clear();
    m_unread.clear();
    m_items.clear();
    endResetModel();
    emit categoriesChanged();
}

// The default is stored for later setRows calls as well as applied to the rows present now.
void ImportPreviewModel::setDefaultCategory(EntryKind kind, const QString& category) {
    (kind == EntryKind::Income ? m_defaultIncome : m_defaultExpense) = category;
    for (size_t i = 0; i < m_planned.size(); ++i) {
        PlannedRow& row = m_planned[i];
        // Rows of the other kind are left alone, and so are rows whose category came from a rule
        // or from the user.
        if (row.kind != kind || m_sources[i] == Source::Rule || m_sources[i] == Source::User)
            continue;
        row.category = category;
        m_sources[i] = category.isEmpty() ? Source::None : Source::Default;
    }
    if (!m_items.empty())
        emit dataChanged(index(0, Category), index(rowCount() - 1, Category));
    emit categoriesChanged();
}

int ImportPreviewModel::newRows() const {
    // Unread rows are not in m_planned, so they count neither as new nor as booked.
    return static_cast<int>(
        std::count_if(m_planned.begin(), m_planned.end(), [](const PlannedRow& r) { return !r.booked; }));
}

int ImportPreviewModel::bookedRows() const {
    return static_cast<int>(m_planned.size()) - newRows();
}

int ImportPreviewModel::rowsWithoutCategory() const {
    return static_cast<int>(std::count_if(m_planned.begin(), m_planned.end(),
                                          [](const PlannedRow& r) { return !r.booked && r.category.isEmpty(); }));
}

QWidget* CategoryDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const {
    const auto* model = qobject_cast<const ImportPreviewModel*>(index.model());
    // Gives no editor when the index belongs to a different model.
    if (!model)
        return nullptr;
    auto* editor = new QComboBox(parent);
    editor->setObjectName(QStringLiteral("RowCategory"));
    const PickListModel& list = model->categories(EntryKind(index.data(Qt::UserRole).toInt()));
    picklist::appendItems(editor, list, picklist::nameWithKey);
    return editor;
}

void CategoryDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* box = static_cast<QComboBox*>(editor);
    // When the row has no category yet, findData returns -1 and the box starts with nothing
    // selected.
    box->setCurrentIndex(box->findData(index.data(Qt::EditRole)));
}

void CategoryDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    const auto* box = static_cast<QComboBox*>(editor);
    // Nothing is written if nothing was picked. setData still checks the key against the kind's
    // list.
    if (box->currentIndex() >= 0)
        model->setData(index, box->currentData(), Qt::EditRole);
}
