// Rules every control and every File item keeps, checked over the whole
// window, so one added later is held to them without a test of its own.
#include "app/main_window.h"
#include "support/scripted_prompts.h"

#include <QAccessible>
#include <QAction>
#include <QMenu>
#include <QTest>

using namespace veskar;

namespace {

QString accessibleName(QWidget* widget) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name) : QString();
}

QString described(const QObject* object) {
    return QStringLiteral("%1 \"%2\"")
        .arg(QLatin1String(object->metaObject()->className()), object->objectName());
}

} // namespace

class TestSweeps : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        window = std::make_unique<VESKAR24form>(prompts);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void cleanup() { window.reset(); }

    // A screen reader says a control's name as the focus reaches it; a control
    // the focus can reach without one is read as nothing at all. Hidden ones
    // count too: they may show later.
    void everyFocusableControlHasAName() {
        int focusable = 0;
        const auto widgets = window->findChildren<QWidget*>();
        for (QWidget* widget : widgets) {
            // A list's popup is a window of its own, named by the list.
            if (widget->focusPolicy() == Qt::NoFocus || widget->window() != window.get())
                continue;
            ++focusable;
            QVERIFY2(!accessibleName(widget).trimmed().isEmpty(), qPrintable(described(widget)));
            // The grid is one stop; a reader moves through its boxes as cells.
            if (widget == window->page().controls().grid()) {
                QAccessibleInterface* table = QAccessible::queryAccessibleInterface(widget);
                for (int k = 0; k < table->childCount(); ++k, ++focusable)
                    QVERIFY2(!table->child(k)->text(QAccessible::Name).trimmed().isEmpty(),
                             qPrintable(QStringLiteral("crosspoint %1").arg(k)));
            }
        }
        // The address, the port and Connect, the names, the gains and the grid.
        QVERIFY(focusable >= 3 + NameCount + GainCount + CrosspointCount);
    }

    // Until the device's routing has been read there is nothing to save,
    // compare or print, and a load would go nowhere: every File item on the
    // device waits for it, and a loss takes every one away again. Names,
    // files alone and opening a preset for editing need no device: the menu
    // stays open for them; what acts on such a preset waits for its page.
    void everyFileItemWaitsForTheDevice() {
        const QList<QAction*> noDevice{window->ExportNamesAction, window->ImportNamesAction,
                                       window->CompareTwoAction};
        const QList<QAction*> offline{window->OpenForEditing, window->SendToDevice,
                                      window->ClosePreset};
        const auto fileItems = [this, &noDevice, &offline] {
            QList<QAction*> items;
            for (QAction* action : window->File->actions())
                if (!action->isSeparator() && !noDevice.contains(action) &&
                    !offline.contains(action))
                    items << action;
            return items;
        };
        const auto offlineItemsAsOnADevice = [this] {
            return window->OpenForEditing->isEnabled() && !window->SendToDevice->isEnabled() &&
                   !window->ClosePreset->isEnabled();
        };
        QVERIFY(!fileItems().isEmpty());
        QVERIFY(window->File->menuAction()->isEnabled());
        for (QAction* action : noDevice)
            QVERIFY2(action->isEnabled(), qPrintable(action->text()));
        QVERIFY(offlineItemsAsOnADevice());
        for (QAction* action : fileItems())
            QVERIFY2(!action->isEnabled(), qPrintable(action->text()));

        window->page().setFileMenuEnabled(true); // as the first report does
        for (QAction* action : fileItems())
            QVERIFY2(action->isEnabled(), qPrintable(action->text()));
        QVERIFY(offlineItemsAsOnADevice());
        window->page().LockMatrix(); // as a loss does
        for (QAction* action : noDevice)
            QVERIFY2(action->isEnabled(), qPrintable(action->text()));
        QVERIFY(offlineItemsAsOnADevice());
        for (QAction* action : fileItems())
            QVERIFY2(!action->isEnabled(), qPrintable(action->text()));
    }

private:
    test::ScriptedPrompts prompts;
    std::unique_ptr<VESKAR24form> window;
};

QTEST_MAIN(TestSweeps)
#include "tst_sweeps.moc"
