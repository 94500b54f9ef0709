#pragma once

#include <QComboBox>

namespace veskar {

// A gain list that can show its selection as not confirmed by the device.
// The wheel changes it only while it has the focus: a list the pointer merely
// passes over, or that scrolls under it, never changes a live gain.
class GainList : public QComboBox {
    Q_OBJECT
public:
    explicit GainList(QWidget* parent = nullptr);

    void setPending(bool pending);
    bool isPending() const { return m_pending; }
    // What the list is ("Input Dante 1 gain"): its tooltip, to which the
    // pending note is added, and what a screen reader calls it.
    void setTip(const QString& tip);
    const QString& tip() const { return m_tip; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void showTip();
    bool m_pending = false;
    QString m_tip;
};

} // namespace veskar
