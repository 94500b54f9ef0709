#pragma once

#include <QAccessible>
#include <QWidget>

class QStyleOptionButton;

namespace veskar {

class MatrixModel;

// The 576 crosspoints of one device, painted from its MatrixModel where the
// layout puts each box, looking and behaving as the check boxes they once
// were: a click (press and release on one box) or Space toggles the box with
// the focus, the arrows, Home, End, Page Up and Page Down move the focus
// (gridMove()), and the grid is one Tab stop, the box that last had the
// focus. One widget instead of 576 is what makes the page quick to show.
class CrosspointGrid : public QWidget {
    Q_OBJECT
public:
    // Placed on `parent` around the boxes' places (layout::crosspointRect()).
    CrosspointGrid(MatrixModel& model, QWidget* parent);

    MatrixModel& model() const { return m_model; }

    // Where box k lies, in the grid's own coordinates; empty out of range.
    QRect cellRect(int k) const;
    // The box under a point of the grid, or -1.
    int cellAt(QPoint point) const;

    // The box with the focus mark while the grid has the focus, and the one
    // Tab reaches.
    int current() const { return m_current; }
    void setCurrent(int k);

    // As a check box's click(): an enabled grid toggles the box; the focus
    // stays where it is.
    void click(int k);

    // "Input Dante 1 to Output Analogue 3": what a screen reader calls box k.
    QString spokenName(int k) const;
    // Its tooltip: the two channel names, and a line when the device has not
    // confirmed it.
    QString toolTipOf(int k) const;
    // What a screen reader adds to its name: protected, not confirmed,
    // changed on the device; empty for none.
    QString descriptionOf(int k) const;

    // A screen reader has asked for the grid: its changes are told from now
    // on, whether or not the platform says a reader is active.
    void setReaderAsked() { m_readerAsked = true; }

Q_SIGNALS:
    // The focus mark moved to box k, by a key or a click.
    void currentChanged(int k);
    // What a screen reader was just told of box k: its check changed
    // (StateChanged, then ValueChanged), its name, its description, the focus.
    void told(int k, QAccessible::Event event);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void toggle(int k);
    void setDown(int k);
    void setHovered(int k);
    void updateCell(int k);
    void tellValue(int k);
    void tellNames(int n);
    void tellFocus();
    bool telling() const;
    void tell(QAccessibleEvent& event);
    void initCellOption(QStyleOptionButton& option, int k) const;

    MatrixModel& m_model;
    // The page's origin in the grid's coordinates: the layout's places are
    // the page's.
    QPoint m_offset;
    int m_current = 0;
    // The box a press went down on, -1 for none; drawn sunken while the
    // mouse or Space is still on it.
    int m_pressed = -1;
    bool m_down = false;
    bool m_spaceDown = false;
    int m_hovered = -1;
    bool m_readerAsked = false;
};

} // namespace veskar
