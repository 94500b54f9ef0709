#pragma once

#include <QComboBox>

namespace veskar {

// A gain list that can show its selection as not confirmed by the device.
class GainList : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;

    void setPending(bool pending);
    bool isPending() const { return m_pending; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_pending = false;
};

} // namespace veskar
