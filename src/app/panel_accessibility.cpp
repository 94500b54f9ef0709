#include "app/panel_accessibility.h"

#include "app/crosspoint_box.h"
#include "app/gain_list.h"
#include "protocol/channels.h"

#include <QAccessibleWidget>

namespace veskar {

namespace {

class GainListAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit GainListAccessible(GainList* list)
        : QAccessibleWidget(list, QAccessible::ComboBox), m_list(list) {}

    GainList* list() const { return m_list; }

    QString text(QAccessible::Text t) const override {
        switch (t) {
        case QAccessible::Name:
            return list()->tip();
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
        // The list holds the entries in order, "+12" first.
        const int entry = NeutralGainEntry - value.toInt();
        if (isGainEntry(entry))
            list()->setCurrentIndex(entry);
    }
    QVariant maximumValue() const override { return 12; }
    QVariant minimumValue() const override { return -12; }
    QVariant minimumStepSize() const override { return 1; }

private:
    GainList* m_list;
};

class CrosspointAccessible : public QAccessibleWidget {
public:
    explicit CrosspointAccessible(CrosspointBox* box)
        : QAccessibleWidget(box, QAccessible::CheckBox), m_box(box) {}

    CrosspointBox* box() const { return m_box; }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name)
            return box()->spokenName();
        if (t == QAccessible::Value)
            return box()->isChecked() ? QStringLiteral("on") : QStringLiteral("off");
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = box()->isChecked();
        return state;
    }
    QStringList actionNames() const override {
        return QStringList{toggleAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == toggleAction() || action == pressAction())
            box()->click(); // the same road as a click and as Space
        else
            QAccessibleWidget::doAction(action);
    }

private:
    CrosspointBox* m_box;
};

QAccessibleInterface* panelFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("veskar::GainList"))
        if (auto* list = qobject_cast<GainList*>(object))
            return new GainListAccessible(list);
    if (className == QLatin1String("veskar::CrosspointBox"))
        if (auto* box = qobject_cast<CrosspointBox*>(object))
            return new CrosspointAccessible(box);
    return nullptr;
}

} // namespace

void installPanelAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(panelFactory);
        return true;
    }();
    (void)installed;
}

} // namespace veskar
