#pragma once

#include <QWidget>

#include <vector>

namespace veskar {

// The black lines from each input's name and gain list down to its column of
// the grid, all painted by one widget: one widget a line cost a page two
// dozen widgets. Clicks go through to what lies under it.
class LeaderLines : public QWidget {
public:
    // lines: each line's place in parent's coordinates.
    LeaderLines(const std::vector<QRect>& lines, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<QRect> m_lines; // in this widget's coordinates
};

} // namespace veskar
