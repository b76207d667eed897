#pragma once

#include <QAbstractTableModel>
#include <QTableView>
#include <functional>
#include <vector>

namespace ledger {
class EntrySearch;
}
class Dialogs;
namespace store {
class Table;
}

struct GridColumn {
    QString field;  // empty for the indicator column
    QString header; // header text
    int width = 64;
    Qt::Alignment alignment = Qt::AlignLeft;
};

// A table shown through its shared cursor: rows in table order, read a page at a time. The view sees a window
// of at most `capacity` rows of the table, starting at table position `offset`: a table of a million rows is
// scrolled by moving the window, so the view's per-row bookkeeping stays small and a row added or removed
// costs the same whatever the table's size. A table that fits is shown whole (offset 0).
// Positions are rows of the table (from 0); rows are rows of the view's window.
class TableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    TableModel(store::Table& table, std::vector<GridColumn> columns, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    store::Table& table() const { return m_table; }
    const std::vector<GridColumn>& columns() const { return m_columns; }
    void setBanded(bool banded) { m_banded = banded; }
    // While rows are inserted or removed the view moves its selection on its own: the table's cursor is
    // already where it belongs, so such moves are not passed on to it.
    bool isRestructuring() const { return m_restructuring; }

    // Which cells may be typed into (grid row, grid column), and what a typed value does.
    using EditRule = std::function<bool(int gridRow, int gridColumn)>;
    using CellWriter = std::function<void(int gridRow, int gridColumn, const QString& text)>;
    void setEditing(EditRule rule, CellWriter writer);

    // The tooltip of a row of the table (by its position), empty for none.
    using ToolTipProvider = std::function<QString(qint64 position)>;
    void setToolTipProvider(ToolTipProvider provider) { m_toolTip = std::move(provider); }

    // Shows only the rows `subset` finds (nullptr: every row of the table), positions then counting those rows.
    // The model does not own the subset; every change to the table's rows makes it read them again.
    void setSubset(ledger::EntrySearch* subset);
    ledger::EntrySearch* subset() const { return m_subset; }
    // The rows shown, the position of the cursor's row among them (-1 when it is not shown), the key of the row
    // at a position (0 for none).
    qint64 shownCount() const;
    qint64 currentPosition() const;
    qint64 rowIdAt(qint64 position) const;
    // Moves the table's cursor to the row shown at `position`, to the first or to the last row shown.
    bool moveCursorTo(qint64 position);
    void moveCursorToFirst();
    void moveCursorToLast();

    // A model shows no rows until its grid is first shown: counting a table of a million rows and laying out
    // a row header for each is left until someone looks.
    void wake();
    bool isAwake() const { return m_awake; }

    // The background of a row of the table: banded green and cream, or none.
    QColor background(qint64 position) const;

    // Text of a cell of the table as shown: "%.2f" for amounts.
    QString cellText(qint64 position, int column) const;

    qint64 positionOf(int row) const { return m_offset + row; }
    // The window row showing `position`, -1 when it lies outside the window.
    int rowOf(qint64 position) const;
    bool isWindowed() const;
    // Moves the window to start at `offset` (kept within the table); returns how far it moved.
    qint64 shiftTo(qint64 offset);
    void setCapacity(int rows);

private:
    void resolveFields();
    void tableChanged();
    void inserted(qint64 position);
    void removed(qint64 position);
    void forgetRow(qint64 position);
    void changedRow(qint64 position);
    void cursorMoved();
    void reset();
    void placeWindow(qint64 count, qint64 cursor);
    void changedAll();

    store::Table& m_table;
    std::vector<GridColumn> m_columns;
    std::vector<int> m_fieldIndexes;
    bool m_banded = true;
    bool m_restructuring = false;
    bool m_awake = false;
    // Rows as the view knows them: a write changes the table before the view hears of it.
    int m_rows = 0;
    qint64 m_offset = 0;
    qint64 m_cursor = -1; // the position of the current row among the rows shown, as the view knows it
    int m_capacity = 2000;
    EditRule m_editRule;
    CellWriter m_cellWriter;
    ToolTipProvider m_toolTip;
    ledger::EntrySearch* m_subset = nullptr;
};

// A grid bound to a table. Grid rows count the header as row 0; grid column 0 is the indicator column.
// A left click (or the keyboard) moves the table's cursor; a right click does not. What the grid reads in answer
// to the user (a click, a key, scrolling, being shown) is guarded: a store error is shown, not thrown.
class DataGrid final : public QTableView {
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);

    void bind(store::Table& table, Dialogs& dialogs, std::vector<GridColumn> columns);
    TableModel* tableModel() const { return m_model; }

    // Position of the row shown as current among the rows shown (from 0), -1 without one.
    int currentDataRow() const;
    // The grid row (header 0, the table's rows from 1) of a cell of the view.
    int gridRowOf(const QModelIndex& index) const;

signals:
    void clickCell(int gridRow, int gridColumn);
    void dblClickCell(int gridRow, int gridColumn);
    void rightClickCell(int gridRow, int gridColumn);
    // The keyboard's menu key or Shift+F10: a menu of commands, at `globalPos` (the right click keeps its own
    // meaning).
    void menuRequested(const QPoint& globalPos);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

private:
    bool moveWindowForKey(CursorAction action, Qt::KeyboardModifiers modifiers);
    void followCursor();
    void scrollToCursorSoon();
    void windowScrolled(int value);
    bool moveWindow(qint64 offset);
    void showCurrent();
    void currentRowMoved(const QModelIndex& current);

    TableModel* m_model = nullptr;
    Dialogs* m_dialogs = nullptr;
    bool m_following = false;
    bool m_syncPending = false;
    bool m_scrollPending = false;
    bool m_shifting = false;
};
