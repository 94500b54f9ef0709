#include "app/panel_accessibility.h"

#include "app/crosspoint_grid.h"
#include "app/crosspoint_grid_accessible.h"
#include "app/gain_list.h"
#include "app/note_label.h"
#include "protocol/channels.h"

#include <QAccessibleWidget>

#include <utility>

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
            return spokenValue();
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

    // The entry as the list shows it ("+5", "0", "-10"): a reader that takes
    // the value as text says what the operator sees, sign and all, and one
    // that wants a number still reads "+5" as 5. A list without an entry
    // says so instead of passing for 0.
    QVariant currentValue() const override { return spokenValue(); }
    void setCurrentValue(const QVariant& value) override {
        // The list holds the entries in order, "+12" first. A text that is
        // no number ("no value") sets nothing rather than the neutral gain.
        bool isNumber = false;
        const int entry = NeutralGainEntry - value.toInt(&isNumber);
        if (isNumber && isGainEntry(entry))
            list()->setCurrentIndex(entry);
    }
    QVariant maximumValue() const override { return 12; }
    QVariant minimumValue() const override { return -12; }
    QVariant minimumStepSize() const override { return 1; }

private:
    // QComboBox tells a reader of every change of entry, the device's as the
    // operator's, and the reader asks here what to say.
    QString spokenValue() const {
        const QString shown = list()->currentText();
        return shown.isEmpty() ? QStringLiteral("no value") : shown;
    }

    GainList* m_list;
};

// The page's line of notes as a notification: a reader speaks one as it
// shows, without the focus going there. Its name is the whole note.
class NoteAccessible : public QAccessibleWidget {
public:
    explicit NoteAccessible(NoteLabel* line)
        : QAccessibleWidget(line, QAccessible::Notification), m_line(line) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && !m_line->spoken().isEmpty())
            return m_line->spoken();
        return QAccessibleWidget::text(t);
    }

private:
    NoteLabel* m_line;
};

ReaderListener s_listener = nullptr;

QAccessibleInterface* panelFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("veskar::GainList"))
        if (auto* list = qobject_cast<GainList*>(object))
            return new GainListAccessible(list);
    if (className == QLatin1String("veskar::CrosspointGrid"))
        if (auto* grid = qobject_cast<CrosspointGrid*>(object))
            return crosspointGridAccessible(grid);
    if (className == QLatin1String("veskar::NoteLabel"))
        if (auto* line = qobject_cast<NoteLabel*>(object))
            return new NoteAccessible(line);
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

void tellReaders(QAccessibleEvent& event) {
    if (s_listener)
        s_listener(&event);
    QAccessible::updateAccessibility(&event);
}

ReaderListener setReaderListener(ReaderListener listener) {
    return std::exchange(s_listener, listener);
}

} // namespace veskar
