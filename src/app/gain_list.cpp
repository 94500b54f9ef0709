#include "app/gain_list.h"

#include "app/pending_look.h"

#include <QAccessibleWidget>
#include <QPainter>

namespace veskar {

namespace {

class GainListAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit GainListAccessible(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::ComboBox) {}

    QComboBox* list() const { return static_cast<QComboBox*>(widget()); }

    QString text(QAccessible::Text t) const override {
        switch (t) {
        case QAccessible::Name:
            return widget()->accessibleName();
        case QAccessible::Value:
            return list()->currentText();
        default:
            return QAccessibleWidget::text(t);
        }
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QStringList actionNames() const override {
        return QStringList{showMenuAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == showMenuAction())
            list()->showPopup();
        else
            QAccessibleWidget::doAction(action);
    }

    // The entry as a number from -12 to +12.
    QVariant currentValue() const override { return list()->currentText().toInt(); }
    void setCurrentValue(const QVariant& value) override {
        const int at = list()->findText(value.toInt() > 0 ? QStringLiteral("+%1").arg(value.toInt())
                                                          : QString::number(value.toInt()));
        if (at >= 0)
            list()->setCurrentIndex(at);
    }
    QVariant maximumValue() const override { return 12; }
    QVariant minimumValue() const override { return -12; }
    QVariant minimumStepSize() const override { return 1; }
};

QAccessibleInterface* gainListFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("veskar::GainList") && object && object->isWidgetType())
        return new GainListAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

void installGainListAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(gainListFactory);
        return true;
    }();
    (void)installed;
}

void GainList::setPending(bool pending) {
    if (m_pending == pending)
        return;
    m_pending = pending;
    showTip();
    update();
}

void GainList::setTip(const QString& tip) {
    m_tip = tip;
    showTip();
}

void GainList::showTip() {
    setToolTip(m_pending ? m_tip + QStringLiteral("\n(") + PendingTip + QLatin1Char(')') : m_tip);
}

void GainList::paintEvent(QPaintEvent* event) {
    QComboBox::paintEvent(event);
    if (!m_pending)
        return;
    QPainter painter(this);
    paintPendingFrame(painter, rect());
}

} // namespace veskar
