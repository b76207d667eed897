/*
 * Shows a read-only grid of texts. StringGridModel keeps the cells in one vector in row-major
 * order and adds rows when a cell past the end is set. StringGrid wraps the model and lets
 * callbacks format each cell's text and choose its alignment and background; its delegate applies
 * these when painting and draws row 0 in bold. While m_batch is above zero, change signals are
 * held back, and the model resets once when the last batch ends. A left double-click on a cell
 * emits its row and column.
 */
#include "widgets/StringGrid.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QStyledItemDelegate>

namespace {

class StringGridDelegate final : public QStyledItemDelegate {
public:
    // The grid is the delegate's parent, so the delegate is destroyed with it.
    explicit StringGridDelegate(StringGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // The text shown is the formatted display text, not the model's raw data.
        option->text = m_grid->displayText(index.column(), index.row());
        option->displayAlignment = m_grid->alignmentOf(index.column(), index.row()) | Qt::AlignVCenter;
        const QColor colour = m_grid->colourOf(index.column(), index.row());
        if (colour.isValid())
            option->backgroundBrush = colour;
        if (index.row() == 0)
            option->font.setBold(true);
    }

private:
    StringGrid* m_grid;
};

} // namespace

// Negative sizes become zero, and every cell starts as an empty string.
StringGridModel::StringGridModel(int columns, int rows, QObject* parent)
    : QAbstractTableModel(parent), m_columns(std::max(columns, 0)), m_rows(std::max(rows, 0)),
      m_texts(static_cast<size_t>(m_columns) * static_cast<size_t>(m_rows)) {}

int StringGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows;
}

int StringGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_columns;
}

QVariant StringGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return text(index.column(), index.row());
}

const QString& StringGridModel::text(int column, int row) const {
    // A static empty string is returned for out-of-range cells, so the returned reference always
    // stays valid.
    static const QString none;
    if (column < 0 || column >= m_columns || row < 0 || row >= m_rows)
        return none;
    // The layout is row-major: with 3 columns, cell (1, 2) is at index 2 * 3 + 1 = 7.
    return m_texts[static_cast<size_t>(row) * static_cast<size_t>(m_columns) + static_cast<size_t>(column)];
}

void StringGridModel::setText(int column, int row, const QString& text) {
    // A row past the end grows the grid, but a column past the end is ignored.
    if (column < 0 || column >= m_columns || row < 0)
        return;
    if (row >= m_rows)
        setRows(row + 1);
    QString& cell = m_texts[static_cast<size_t>(row) * static_cast<size_t>(m_columns) + static_cast<size_t>(column)];
    if (cell == text)
        return; // the views show it already
    cell = text;
    // Inside a batch, the change reaches the views through the reset at the end of the batch.
    if (m_batch == 0)
        emit dataChanged(index(row, column), index(row, column));
}

void StringGridModel::setRows(int rows) {
    rows = std::max(rows, 0);
    if (rows == m_rows)
        return;
    if (m_batch > 0) {
        // The view hears of the new shape when the batch ends.
        m_rows = rows;
        // Rows are added or removed only at the end and the column count is fixed, so resizing
        // keeps each remaining cell at its index.
        m_texts.resize(static_cast<size_t>(m_rows) * static_cast<size_t>(m_columns));
        return;
    }
    if (rows > m_rows) {
        beginInsertRows({}, m_rows, rows - 1);
        m_rows = rows;
        m_texts.resize(static_cast<size_t>(m_rows) * static_cast<size_t>(m_columns));
        endInsertRows();
    } else {
        // Shrinking drops the texts of the last rows.
        beginRemoveRows({}, rows, m_rows - 1);
        m_rows = rows;
        m_texts.resize(static_cast<size_t>(m_rows) * static_cast<size_t>(m_columns));
        endRemoveRows();
    }
}

void StringGridModel::clearTexts() {
    for (QString& text : m_texts)
        text.clear();
    // The check on m_rows avoids asking for the index of row -1 when the grid is empty.
    if (m_batch == 0 && m_rows > 0)
        emit dataChanged(index(0, 0), index(m_rows - 1, m_columns - 1));
}

void StringGridModel::endBatch() {
    // In nested batches, only the outermost endBatch resets the model, and an extra endBatch at
    // zero is ignored. The empty reset makes the views reload everything.
    if (m_batch > 0 && --m_batch == 0) {
        beginResetModel();
        endResetModel();
    }
}

StringGrid::StringGrid(int columns, int rows, QWidget* parent)
    : QTableView(parent), m_model(new StringGridModel(columns, rows, this)) {
    setModel(m_model);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(22);
    // With no editing, selection or focus, the grid only displays.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setItemDelegate(new StringGridDelegate(this));
    setWordWrap(false);
}

void StringGrid::setCell(int column, int row, const QString& text) {
    m_model->setText(column, row, text);
}

QString StringGrid::cell(int column, int row) const {
    return m_model->text(column, row);
}

QString StringGrid::displayText(int column, int row) const {
    const QString& text = m_model->text(column, row);
    // The format callback receives the raw text and returns what is displayed.
    return m_format ? m_format(column, row, text) : text;
}

void StringGrid::clearCells() {
    m_model->clearTexts();
}

void StringGrid::setRows(int rows) {
    m_model->setRows(rows);
}

Qt::Alignment StringGrid::alignmentOf(int column, int row) const {
    return m_alignment ? m_alignment(column, row) : Qt::AlignLeft;
}

QColor StringGrid::colourOf(int column, int row) const {
    return m_colour ? m_colour(column, row) : QColor();
}

void StringGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    QTableView::mouseDoubleClickEvent(event);
    // Only left double-clicks on a cell emit, and they pass the row first, unlike the column-first
    // order of setCell.
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && event->button() == Qt::LeftButton)
        emit dblClickCell(index.row(), index.column());
}
