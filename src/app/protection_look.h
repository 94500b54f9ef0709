#pragma once

#include <QIcon>
#include <QRect>
#include <QWidget>

namespace veskar {

// Hatches a protected output's row of crosspoints. Clicks go through to the
// boxes below, which refuse them.
class ProtectedRowHatch : public QWidget {
public:
    ProtectedRowHatch(QWidget* parent, const QRect& row);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The small padlock shown beside a protected output's name.
QIcon padlockIcon();

} // namespace veskar
