/*
 * Checks the main window as it stands before any device has answered: default texts, a locked grid
 * and gain lists, which menu items are enabled, mnemonics and shortcuts, focus order, and what
 * locking and unlocking do. Each test gets a fresh VESKAR24form built in init() over a
 * ScriptedPrompts that records every message and request, so a test can show the operator was
 * asked nothing. Tests that send keys first show the window and wait until it is exposed or
 * active, because key events only reach a window that has been shown. The private snapshot() turns
 * the grid, the gains, Open and the status label into strings, so that two states can be compared
 * as lists.
 */
#include "app/main_window.h"
#include "support/grid_cells.h"
#include "support/scripted_prompts.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace veskar;

class TestStartup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The prompts member lives as long as the test object, so what one test recorded is cleared
    // before the next window is built on it.
    void init() {
        prompts.messages.clear();
        prompts.requests.clear();
        window = std::make_unique<VESKAR24form>(prompts);
    }
    // Destroying the window here, while prompts still exists, keeps one test's window out of the
    // next.
    void cleanup() { window.reset(); }

    // The menu bar's overflow arrow is the style's own, read from its file
    // only when drawn: reading it at start loaded every image plugin, in the
    // time before the first window. First, before anything here draws it.
    void theOverflowArrowIsReadOnlyWhenDrawn() {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Reads the list of files mapped into this process and looks for any path under an
        // imageformats directory, which is where Qt's image format plugins are loaded from.
        const auto imagePluginsLoaded = [] {
            QFile maps(QStringLiteral("/proc/self/maps"));
            return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/imageformats/");
        };
        // Checked after the window has been shown and painted once, before the arrow's icon is
        // rendered below.
        QVERIFY(!imagePluginsLoaded());
        // qt_menubar_ext_button is the object name Qt gives the menu bar's overflow button.
        const auto* arrow =
            window->menuBar()->findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button"));
        QVERIFY(arrow);
        // The application's style must be a proxy: the arrow has to match the standard extension
        // icon of the base style it wraps. Rendering both pixmaps happens only here, after the
        // plugin check.
        const auto* style = qobject_cast<QProxyStyle*>(QApplication::style());
        QVERIFY(style);
        QCOMPARE(arrow->icon().pixmap(16).toImage(),
                 style->baseStyle()
                     ->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton)
                     .pixmap(16)
                     .toImage());
    }

    void startsLockedWithDefaults() {
        VESKAR24form& w = *window;
        QCOMPARE(w.windowTitle(), QStringLiteral("VESKAR24 Switcher"));
        QCOMPARE(w.page().txtHost->text(), QStringLiteral("192.168.1.100"));
        QCOMPARE(w.page().txtPort->text(), QStringLiteral("10001"));
        QVERIFY(w.page().txtPort->isReadOnly());
        QVERIFY(!w.page().txtHost->isReadOnly());
        QCOMPARE(w.page().Label3->text(), QStringLiteral("Not Connected"));
        QCOMPARE(w.page().cmdConnect->text(), QStringLiteral("&Connect"));
        QVERIFY(w.page().cmdConnect->isEnabled());
        for (int k = 0; k < CrosspointCount; ++k) {
            QVERIFY(!test::cell(w.page(), k)->isEnabled());
            QCOMPARE(w.page().crosspointValue(k), 0);
        }
        for (int g = 0; g < GainCount; ++g) {
            QVERIFY(!w.page().controls().gain(g)->isEnabled());
            QCOMPARE(w.page().controls().gain(g)->currentText(), QStringLiteral("0"));
            // Each gain list holds 25 fixed entries and cannot be typed into.
            QCOMPARE(w.page().controls().gain(g)->count(), 25);
            QVERIFY(!w.page().controls().gain(g)->isEditable());
        }
        for (int n = 0; n < NameCount; ++n) {
            QCOMPARE(w.page().controls().name(n)->text(),
                     QString::fromStdString(defaultChannelName(n)));
            QVERIFY(w.page().controls().name(n)->isEnabled() &&
                    !w.page().controls().name(n)->isReadOnly());
        }
        // The menu opens for the items that need no device.
        QVERIFY(w.File->menuAction()->isEnabled());
        QVERIFY(w.OpenForEditing->isEnabled());
        // Every item that loads, saves, compares, exports, prints or acts on an open preset starts
        // disabled.
        for (QAction* a : {w.Open, w.Open1, w.Save, w.Compare, w.ExportSheetAction, w.PrintAction,
                           w.SendToDevice, w.ClosePreset})
            QVERIFY(!a->isEnabled());
        // The menu is open for what needs no device: names and files alone.
        QVERIFY(w.File->menuAction()->isEnabled() && w.CompareTwoAction->isEnabled());
        QVERIFY(w.About->isEnabled() && w.Help->isEnabled());
        QVERIFY(w.page().Text4->isHidden());
        QCOMPARE(w.page().Text4->text(), QStringLiteral("Loading and sending to VESKAR24"));
        QVERIFY(!w.page().variables().SendEnabled);
        QVERIFY(w.page().variables().ReplyBuffer.empty());
        QVERIFY(!w.controller().link().Timer1().isActive());
        // The link's timer is idle at start, with a one-second interval.
        QCOMPARE(w.controller().link().Timer1().interval(), 1000);
        QVERIFY(w.page().sentText().isEmpty() && w.page().receivedText().isEmpty());
        // Nothing is asked of the operator before they act.
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Lets any prompt posted during show run before the checks below.
        QCoreApplication::processEvents();
        QVERIFY(prompts.messages.isEmpty());
        QVERIFY(prompts.requests.isEmpty());
    }

    // The captions keep their words; each carries a mnemonic for Alt.
    void menusAndShortcuts() {
        VESKAR24form& w = *window;
        // Takes the caption by value, so removing the mnemonic marks leaves the action's own text
        // untouched.
        const auto words = [](QString caption) { return caption.remove(u'&'); };
        QCOMPARE(words(w.File->title()), QStringLiteral("File"));
        QCOMPARE(words(w.Open->text()), QStringLiteral("Load Preset with IP addr"));
        QCOMPARE(w.Open->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
        QCOMPARE(words(w.Open1->text()), QStringLiteral("Load Preset without IP addr"));
        QVERIFY(w.Open1->shortcut().isEmpty());
        QCOMPARE(words(w.Save->text()), QStringLiteral("Save Preset"));
        QCOMPARE(w.Save->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
        QCOMPARE(words(w.About->text()), QStringLiteral("About"));
        QCOMPARE(words(w.Help->text()), QStringLiteral("Help"));
        QCOMPARE(words(w.Edit->title()), QStringLiteral("Edit"));
        // Alt and a letter picks one item: no letter twice in a menu.
        for (QMenu* menu : w.menuBar()->findChildren<QMenu*>()) {
            QSet<QChar> letters;
            for (QAction* action : menu->actions()) {
                const QString text = action->text();
                const qsizetype at = text.indexOf(u'&');
                // Captions without a mark, or with the mark as their last character, are skipped
                // here. everyMenuItemHasAMnemonic rejects them instead.
                if (at < 0 || at + 1 >= text.size())
                    continue;
                const QChar letter = text.at(at + 1).toLower();
                QVERIFY2(!letters.contains(letter), qPrintable(menu->title() + u' ' + text));
                letters.insert(letter);
            }
        }
    }

    // The menus from the keyboard: Alt and a letter, F10; Ctrl+Q closes the
    // window as its close box does.
    void menusFromTheKeyboard_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("reported");
        QTest::addColumn<QString>("menu");
        // "reported" is handed to setFileMenuEnabled. The Alt+E and "F10 before a report" rows
        // show that Edit and File still open while File's device items are disabled.
        QTest::newRow("Alt+F") << int(Qt::Key_F) << int(Qt::AltModifier) << true << "File";
        QTest::newRow("Alt+E") << int(Qt::Key_E) << int(Qt::AltModifier) << false << "Edit";
        QTest::newRow("F10") << int(Qt::Key_F10) << int(Qt::NoModifier) << true << "File";
        // File holds items that need no device: the menu opens.
        QTest::newRow("F10 before a report")
            << int(Qt::Key_F10) << int(Qt::NoModifier) << false << "File";
    }
    void menusFromTheKeyboard() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, reported);
        QFETCH(QString, menu);
        VESKAR24form& w = *window;
        // Set before the window is shown, so the key reaches a menu bar that is already in this
        // state.
        w.page().setFileMenuEnabled(reported);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTest::keyClick(&w, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QMenu* opened = menu == QStringLiteral("File") ? w.File : w.Edit;
        // Polled, because the menu opens through the event loop rather than inside keyClick.
        QTRY_VERIFY(opened->isVisible());
        // Closes the popup so it does not stay open when cleanup destroys the window.
        opened->close();
    }

    void ctrlQClosesTheWindow() {
        VESKAR24form& w = *window;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTest::keyClick(&w, Qt::Key_Q, Qt::ControlModifier);
        QTRY_VERIFY(!w.isVisible());
        // Closing with Ctrl+Q must mark the link as closing, just as the close box does.
        QVERIFY(w.controller().link().closing()); // the close box's road: every wait gives up
    }

    // Every menu and every item in one has a mnemonic of its own.
    void everyMenuItemHasAMnemonic() {
        VESKAR24form& w = *window;
        // Returns a null QChar when a caption has no usable mark. The check below fails on that as
        // it would on a repeated letter.
        const auto mnemonic = [](const QString& caption) {
            const qsizetype at = caption.indexOf(u'&');
            return at >= 0 && at + 1 < caption.size() ? caption.at(at + 1).toLower() : QChar();
        };
        QSet<QChar> bar;
        // Menu bar titles must differ from one another. The items inside each menu must differ
        // only within that menu, and separators are skipped because they have no caption.
        for (QAction* entry : w.menuBar()->actions()) {
            const QChar key = mnemonic(entry->text());
            QVERIFY2(!key.isNull() && !bar.contains(key), qPrintable(entry->text()));
            bar << key;
            if (!entry->menu())
                continue;
            QSet<QChar> items;
            for (QAction* item : entry->menu()->actions()) {
                if (item->isSeparator())
                    continue;
                const QChar itemKey = mnemonic(item->text());
                QVERIFY2(!itemKey.isNull() && !items.contains(itemKey), qPrintable(item->text()));
                items << itemKey;
            }
        }
    }

    // File's device items are still disabled here, since nothing calls setFileMenuEnabled, so
    // Ctrl+O and Ctrl+S must not fire the actions.
    void shortcutsDoNothingWhileFileIsDisabled() {
        VESKAR24form& w = *window;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QSignalSpy open(w.Open, &QAction::triggered);
        QSignalSpy save(w.Save, &QAction::triggered);
        QTest::keyClick(&w, Qt::Key_O, Qt::ControlModifier);
        QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(open.count(), 0);
        QCOMPARE(save.count(), 0);
        // No file dialog or other request reached the operator either.
        QVERIFY(prompts.requests.isEmpty());
    }

    void caretInHostThenTabOrder() {
        VESKAR24form& w = *window;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // The caret starts in the host box. Tab then moves to the port and then to Connect.
        QCOMPARE(QApplication::focusWidget(), w.page().txtHost);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w.page().txtPort);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w.page().cmdConnect);
    }

    void operatorCannotTypeIntoPort() {
        VESKAR24form& w = *window;
        // Works without showing the window: keyClicks sends the keys straight to the read-only
        // box.
        QTest::keyClicks(w.page().txtPort, QStringLiteral("99"));
        QCOMPARE(w.page().txtPort->text(), QStringLiteral("10001"));
    }

    void lockTwiceChangesNothing() {
        VESKAR24form& w = *window;
        // A tick set before any lock must survive both locks and stay disabled.
        w.page().setCrosspointValue(5, 1); // a tick from before stays, greyed
        // Taken before either lock. The window already starts locked, so the comparison also shows
        // that locking a locked window changes nothing.
        const QStringList before = snapshot(w);
        w.page().LockMatrix();
        w.page().LockMatrix();
        QCOMPARE(snapshot(w), before);
    }

    void unlockLeavesFileDisabled() {
        VESKAR24form& w = *window;
        // Unlocking enables the grid and the gain lists, but the File items wait for
        // setFileMenuEnabled, which unlocking does not call.
        w.page().UnlockMatrix();
        QVERIFY(test::cell(w.page(), 0)->isEnabled() && test::cell(w.page(), 575)->isEnabled());
        QVERIFY(w.page().controls().gain(0)->isEnabled() &&
                w.page().controls().gain(47)->isEnabled());
        QVERIFY(!w.Open->isEnabled());
    }

    void lockResetsGainsAndKeepsTicks() {
        VESKAR24form& w = *window;
        w.page().UnlockMatrix();
        w.page().setGainEntry(3, 0);
        w.page().setCrosspointValue(100, 1);
        // With no connection, ticking a cell tells the operator to connect. Changing the gain
        // entry produced no message of its own.
        QCOMPARE(prompts.messages, QStringList{QStringLiteral("Please Connect")}); // the tick's
        prompts.messages.clear();
        w.page().LockMatrix();
        // Locking puts every gain list back to entry 12, the middle of its 25, while the ticks
        // keep their values.
        QCOMPARE(w.page().gainEntry(3), 12);
        QCOMPARE(w.page().crosspointValue(100), 1);
        QVERIFY(!test::cell(w.page(), 100)->isEnabled());
        // The reset is the panel's own doing: nothing to tell the operator.
        QVERIFY(prompts.messages.isEmpty());
    }

    void tooltipNamesTheRoute() {
        VESKAR24form& w = *window;
        // A cell's tooltip joins its input's name and its output's name with an arrow. Cell 443
        // pairs name field 11 with name field 42, and renaming either field changes the tooltip.
        QCOMPARE(test::cell(w.page(), 443)->toolTip(),
                 QStringLiteral("Dante 12 \u2192 Analogue 3"));
        w.page().controls().name(11)->setText(QStringLiteral("Vocals"));
        w.page().controls().name(42)->setText(QStringLiteral("Stage left"));
        QCOMPARE(test::cell(w.page(), 443)->toolTip(), QStringLiteral("Vocals \u2192 Stage left"));
    }

private:
    // One "value:enabled" string per crosspoint and one "entry:enabled" per gain, then Open's
    // state and the status text. Any change to any of them makes two snapshots differ.
    static QStringList snapshot(VESKAR24form& w) {
        QStringList state;
        for (int k = 0; k < CrosspointCount; ++k)
            state << QStringLiteral("%1:%2")
                         .arg(w.page().crosspointValue(k))
                         .arg(test::cell(w.page(), k)->isEnabled());
        for (int g = 0; g < GainCount; ++g)
            state << QStringLiteral("%1:%2")
                         .arg(w.page().gainEntry(g))
                         .arg(w.page().controls().gain(g)->isEnabled());
        state << QString::number(w.Open->isEnabled()) << w.page().Label3->text();
        return state;
    }

    // Declared before window, so it is destroyed after the window that was built with it.
    test::ScriptedPrompts prompts;
    std::unique_ptr<VESKAR24form> window;
};

// Creates the QApplication the widget tests need, then runs every private slot in order, with init
// and cleanup around each one.
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
