#pragma once

#include <QColor>
#include <QPointer>
#include <QRect>
#include <QScrollArea>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace veskar {

// The client area on a screen too small for it. Its channel names and gain
// lists are headers, as in a spreadsheet: the rows above the grid stay in
// view when the grid scrolls down, the output column when it scrolls across,
// and the corner where the two meet stays always, as does the bar above them. Each is a pane over
// the viewport holding those controls, moved as the grid scrolls under it.
class FrozenPaneArea : public QScrollArea {
public:
    // Areas of the client, in its own coordinates. The rows lie at its top,
    // the column at either side; the corner is part of both.
    // The bar, when given, lies above the rows and never scrolls: it moves
    // left only as far as its empty start allows, to keep `barKeep` in view.
    struct Areas {
        QRect rows;
        QRect column;
        QRect corner;
        QRect bar;
        QRect barKeep;
        // How much of its inner side the corner leaves to the rows before
        // the grid has scrolled (a header that sticks out beside the grid's
        // first column), taken back as the grid scrolls across.
        int cornerGive = 0;
    };

    // What the scroll bars' handles are drawn with.
    static constexpr QColor ThumbColour{150, 150, 150};

    // Takes the client and moves every control lying wholly inside an area
    // into that area's pane, keeping the focus order.
    FrozenPaneArea(QWidget* client, const Areas& areas, QWidget* parent);

    // Moves a control of the client lying wholly inside an area into that
    // area's pane, as the client's own were when the window was made: one
    // made later (a page's name boxes made again) goes where they went.
    void adopt(QWidget* child);
    // Scrolls just enough for the widget to be seen clear of the panes, with
    // its companions where there is room.
    void bringIntoView(QWidget* widget, int margin = 8);
    // The widgets that come into view with one that takes the focus: a box's
    // channel names and gain lists.
    void setCompanions(std::function<std::vector<QWidget*>(QWidget*)> companions) {
        m_companions = std::move(companions);
    }
    // The part of a widget the focus is on, in the widget's coordinates (a
    // grid's box); an empty rectangle stands for the whole widget.
    void setFocusPart(std::function<QRect(QWidget*)> part) { m_focusPart = std::move(part); }
    // Where the client's own controls can be seen, in viewport coordinates:
    // the viewport less the panes.
    QRect clearArea() const;
    // Keeps a control of the client (a note, a notice) where it is seen
    // before anything scrolls, over whatever scrolls under it, moved in only
    // as far as it must be to lie whole in the viewport.
    void keepInView(QWidget* widget);

    QWidget* rowsPane() const { return m_rows; }
    QWidget* columnPane() const { return m_column; }
    QWidget* cornerPane() const { return m_corner; }
    QWidget* barPane() const { return m_bar; }

protected:
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    // The focus moves as ever; bringing it into view is left to
    // bringIntoView(), which knows about the panes.
    bool focusNextPrevChild(bool next) override;

private:
    QWidget* makePane(const QRect& area);
    void placePanes();
    int pinnedColumnX(int clientX) const;
    bool columnOnLeft() const;
    // The widget's pane (none for the client's own), and its place in client
    // coordinates as if no pane had moved; nothing for a stranger.
    std::optional<std::pair<QWidget*, QRect>> locate(QWidget* widget) const;

    Areas m_areas;
    // Each control kept in view, with its place in the client.
    std::vector<std::pair<QPointer<QWidget>, QPoint>> m_kept;
    QWidget* m_column = nullptr;
    QWidget* m_rows = nullptr;
    QWidget* m_corner = nullptr;
    QWidget* m_bar = nullptr;
    std::function<std::vector<QWidget*>(QWidget*)> m_companions;
    std::function<QRect(QWidget*)> m_focusPart;
};

} // namespace veskar
