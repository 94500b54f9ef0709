/*
 * Presents a CrosspointGrid to screen readers as a table: the cells are the boxes and the headers
 * are the channel names. GridAccessible wraps the grid widget. Cells and headers have no QObject
 * of their own, so it makes each one the first time it is asked for, registers it with
 * QAccessible, keeps its id in m_parts, and deletes them all when it is destroyed. Parts hold a
 * QPointer to the grid and read everything live from it and its model, so they become invalid once
 * the grid is gone. Most reader-facing calls on the table mark the grid as asked, which turns on
 * the grid's change events.
 */
#include "app/crosspoint_grid_accessible.h"

#include "app/crosspoint_grid.h"
#include "panel/matrix_model.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QWindow>

namespace veskar {

namespace {

class GridAccessible;

// What a cell and a header share: a part of the grid with no object of its
// own, alive while its grid is.
class GridPart : public QAccessibleInterface {
public:
    GridPart(CrosspointGrid* grid, QAccessibleInterface* table) : m_grid(grid), m_table(table) {}

    // A part is valid only while its grid exists.
    bool isValid() const override { return !m_grid.isNull(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_table->window(); }
    QAccessibleInterface* parent() const override { return m_table; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override {}

protected:
    // Maps only the top left to screen coordinates and keeps the size unchanged.
    QRect onScreen(const QRect& inGrid) const {
        return QRect(m_grid->mapToGlobal(inGrid.topLeft()), inGrid.size());
    }
    QPointer<CrosspointGrid> m_grid;
    QAccessibleInterface* m_table;
};

// The name of an input (a column) or an output (a row).
class HeaderAccessible : public GridPart {
public:
    // A column of true heads an input column and false heads an output row; index is zero-based.
    HeaderAccessible(CrosspointGrid* grid, QAccessibleInterface* table, bool column, int index)
        : GridPart(grid, table), m_column(column), m_index(index) {}

    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name || !m_grid)
            return QString();
        // Inputs use the model's first ChannelsPerSide names and outputs use the names after them,
        // so row 2 reads name ChannelsPerSide + 2.
        return m_column
                   ? QStringLiteral("Input ") + m_grid->model().name(m_index)
                   : QStringLiteral("Output ") + m_grid->model().name(ChannelsPerSide + m_index);
    }
    QRect rect() const override {
        if (!m_grid)
            return QRect();
        // The line of boxes it heads.
        const int first =
            m_column ? crosspointIndex(m_index + 1, 1) : crosspointIndex(1, m_index + 1);
        const int last = m_column ? crosspointIndex(m_index + 1, ChannelsPerSide)
                                  : crosspointIndex(ChannelsPerSide, m_index + 1);
        return onScreen(m_grid->cellRect(first) | m_grid->cellRect(last));
    }
    QAccessible::Role role() const override {
        return m_column ? QAccessible::ColumnHeader : QAccessible::RowHeader;
    }
    QAccessible::State state() const override {
        QAccessible::State state;
        // Only readOnly is set, so a header is neither checkable nor focusable.
        state.readOnly = true;
        return state;
    }

private:
    bool m_column;
    int m_index;
};

class CellAccessible : public GridPart,
                       public QAccessibleTableCellInterface,
                       public QAccessibleActionInterface {
public:
    CellAccessible(CrosspointGrid* grid, GridAccessible* table, int k);

    QString text(QAccessible::Text t) const override {
        if (!m_grid)
            return QString();
        switch (t) {
        case QAccessible::Name:
            return m_grid->spokenName(m_k);
        case QAccessible::Value:
            // Reads "on" only for 1, matching the grid's value events; a value of 2 reads "off".
            return m_grid->model().crosspoint(m_k) == 1 ? QStringLiteral("on")
                                                        : QStringLiteral("off");
        case QAccessible::Description:
            return m_grid->descriptionOf(m_k);
        default:
            return QString();
        }
    }
    QRect rect() const override { return m_grid ? onScreen(m_grid->cellRect(m_k)) : QRect(); }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override {
        QAccessible::State state;
        if (!m_grid)
            return state;
        state.checkable = true;
        state.checked = m_grid->model().crosspoint(m_k) == 1;
        state.disabled = !m_grid->isEnabled();
        state.invisible = !m_grid->isVisible();
        state.focusable = true;
        // Focused only when the grid has the focus and this cell is its current box.
        state.focused = m_grid->hasFocus() && m_grid->current() == m_k;
        return state;
    }
    // Hands out the cell and action sides of this one object; no other interface is offered.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface*>(this);
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    // QAccessibleTableCellInterface
    bool isSelected() const override { return false; }
    QList<QAccessibleInterface*> columnHeaderCells() const override;
    QList<QAccessibleInterface*> rowHeaderCells() const override;
    // Columns are inputs and rows are outputs, both zero-based, so
    // crosspointIndex(columnIndex()+1, rowIndex()+1) gives back m_k.
    int columnIndex() const override { return crosspointInput(m_k) - 1; }
    int rowIndex() const override { return crosspointOutput(m_k) - 1; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return m_table; }

    // QAccessibleActionInterface
    QStringList actionNames() const override { return {toggleAction(), setFocusAction()}; }
    void doAction(const QString& action) override {
        if (!m_grid)
            return;
        // Toggle and press both go through click(), so a disabled grid ignores them and the focus
        // does not move.
        if (action == toggleAction() || action == pressAction()) {
            m_grid->click(m_k); // the same road as a click and as Space
        } else if (action == setFocusAction()) {
            // The mark moves first, so focusInEvent, run by setFocus, repaints and announces the
            // right box.
            m_grid->setCurrent(m_k);
            m_grid->setFocus(Qt::OtherFocusReason);
        }
    }
    QStringList keyBindingsForAction(const QString& action) const override {
        return action == toggleAction() ? QStringList{QStringLiteral("Space")} : QStringList();
    }

private:
    GridAccessible* gridTable() const;
    int m_k;
};

class GridAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit GridAccessible(CrosspointGrid* grid) : QAccessibleWidget(grid, QAccessible::Table) {}
    // Each id came from part(); deleting by id unregisters the part and frees it.
    ~GridAccessible() override {
        for (const QAccessible::Id id : std::as_const(m_parts))
            QAccessible::deleteAccessibleInterface(id);
    }

    CrosspointGrid* grid() const { return static_cast<CrosspointGrid*>(widget()); }

    QString text(QAccessible::Text t) const override {
        asked();
        if (t == QAccessible::Name)
            return QStringLiteral("Crosspoints");
        // Its own tooltip is none; a box's is the box's.
        if (t == QAccessible::Description)
            return QString();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        asked();
        return QAccessibleWidget::state();
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        asked();
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    int childCount() const override {
        asked();
        // Only the cells count as children; headers are reached through the table's and the cells'
        // header methods.
        return CrosspointCount;
    }
    QAccessibleInterface* child(int index) const override {
        asked();
        return isCrosspointIndex(index) ? part(index) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // Headers, and parts that belong to another table, return -1.
        if (!child || child->parent() != this || child->role() != QAccessible::Cell)
            return -1;
        const QAccessibleTableCellInterface* cell =
            const_cast<QAccessibleInterface*>(child)->tableCellInterface();
        // Rebuilds the index from the cell's column and row, which gives back the key the part was
        // made under.
        return cell ? crosspointIndex(cell->columnIndex() + 1, cell->rowIndex() + 1) : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        asked();
        // Coordinates arrive in screen space and are mapped into the grid before a box is looked
        // up.
        const int k = grid()->cellAt(grid()->mapFromGlobal(QPoint(x, y)));
        return k >= 0 ? part(k) : nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        asked();
        // Returns no focus child while the grid lacks the focus, even though current() always
        // names a box.
        return grid()->hasFocus() ? part(grid()->current()) : nullptr;
    }

    // QAccessibleTableInterface
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override {
        // Qt passes the row first; crosspointIndex takes the input (the column) first, and both
        // are one-based.
        if (row < 0 || row >= ChannelsPerSide || column < 0 || column >= ChannelsPerSide)
            return nullptr;
        return part(crosspointIndex(column + 1, row + 1));
    }
    int selectedCellCount() const override { return 0; }
    QList<QAccessibleInterface*> selectedCells() const override { return {}; }
    QString columnDescription(int column) const override {
        return isHeader(column) ? header(true, column)->text(QAccessible::Name) : QString();
    }
    QString rowDescription(int row) const override {
        return isHeader(row) ? header(false, row)->text(QAccessible::Name) : QString();
    }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    int columnCount() const override { return ChannelsPerSide; }
    int rowCount() const override { return ChannelsPerSide; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent*) override {}

    static bool isHeader(int index) { return index >= 0 && index < ChannelsPerSide; }
    // Headers are numbered after the cells: the columns, then the rows.
    QAccessibleInterface* header(bool column, int index) const {
        // With 576 cells and 24 per side, column header 3 is part 579 and row header 3 is part
        // 603. part() reads 603 as a row because it is not below 600, and its index as (603 - 576)
        // % 24 = 3.
        return part(CrosspointCount + (column ? 0 : ChannelsPerSide) + index);
    }

private:
    // Qt builds this interface for its own events (the grid enabled, focused)
    // with nobody listening; only a reader reads it, and from then on the
    // grid tells it of every change.
    void asked() const {
        // Does nothing if the widget, and so the grid, is already gone.
        if (CrosspointGrid* g = grid())
            g->setReaderAsked();
    }

    // A cell or a header, made and registered the first time it is asked for.
    QAccessibleInterface* part(int index) const {
        const auto found = m_parts.constFind(index);
        if (found != m_parts.constEnd())
            return QAccessible::accessibleInterface(*found);
        // part() is const so the read-only interface methods can call it; making a part still
        // changes the table.
        auto* self = const_cast<GridAccessible*>(this);
        QAccessibleInterface* made = nullptr;
        if (index < CrosspointCount)
            made = new CellAccessible(grid(), self, index);
        else
            made = new HeaderAccessible(grid(), self, index < CrosspointCount + ChannelsPerSide,
                                        (index - CrosspointCount) % ChannelsPerSide);
        // Registration gives QAccessible the object and returns an id; only the id is kept.
        self->m_parts.insert(index, QAccessible::registerAccessibleInterface(made));
        return made;
    }

    mutable QHash<int, QAccessible::Id> m_parts;
};

CellAccessible::CellAccessible(CrosspointGrid* grid, GridAccessible* table, int k)
    : GridPart(grid, table), m_k(k) {}

GridAccessible* CellAccessible::gridTable() const {
    // m_table is always the GridAccessible passed to the constructor, so this downcast holds.
    return static_cast<GridAccessible*>(m_table);
}

QList<QAccessibleInterface*> CellAccessible::columnHeaderCells() const {
    return {gridTable()->header(true, columnIndex())};
}

QList<QAccessibleInterface*> CellAccessible::rowHeaderCells() const {
    return {gridTable()->header(false, rowIndex())};
}

} // namespace

QAccessibleInterface* crosspointGridAccessible(CrosspointGrid* grid) {
    // Each call returns a new table interface for the grid.
    return new GridAccessible(grid);
}

} // namespace veskar
