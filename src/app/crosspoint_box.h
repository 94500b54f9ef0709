#pragma once

#include <QCheckBox>

namespace veskar {

class GridNavigation;

// A crosspoint check box. It looks and behaves as any check box; it only
// paints from a picture kept per look, because the style's drawing of 576
// boxes was the largest part of showing the window.
class CrosspointBox : public QCheckBox {
    Q_OBJECT
public:
    using QCheckBox::QCheckBox;

    // Its place in the grid and the rules that move the focus across it.
    void setNavigation(GridNavigation* navigation, int k) {
        m_navigation = navigation;
        m_index = k;
    }

    // What a screen reader calls it: "Input Dante 1 to Output Analogue 3".
    void setSpokenName(const QString& name);
    const QString& spokenName() const { return m_spokenName; }

    // Drawn with the pending frame while the device has not confirmed the value.
    void setPending(bool pending);
    bool isPending() const { return m_pending; }
    // Drawn with the compare frame while a preset comparison names this crosspoint.
    void setMarked(bool marked);
    bool isMarked() const { return m_marked; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    GridNavigation* m_navigation = nullptr;
    QString m_spokenName;
    int m_index = 0;
    bool m_pending = false;
    bool m_marked = false;
};

} // namespace veskar
