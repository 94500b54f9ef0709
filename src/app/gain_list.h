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
    // What the list is ("Input Dante 1 gain"); the pending note is added to it.
    void setTip(const QString& tip);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showTip();
    bool m_pending = false;
    QString m_tip;
};

// Makes assistive tools read a gain list by what it sets ("Input Dante 2
// gain"), with its entry as the value; Qt's own interface names a list on
// this platform by its entry alone. Installed once, before the first list.
void installGainListAccessibility();

} // namespace veskar
