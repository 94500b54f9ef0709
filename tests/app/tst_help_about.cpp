#include "app/about_box.h"
#include "app/help_dialog.h"
#include "app/main_window.h"
#include "app/panel_fonts.h"
#include "app/real_prompts.h"
#include "support/scripted_prompts.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

using namespace veskar;

class TestHelpAbout : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        window = std::make_unique<VESKAR24form>(prompts);
        window->show();
    }
    void cleanup() { window.reset(); }

    // Message boxes, menus and dialogs in the panel's own font; no icon on
    // a message box's button, whatever the desktop's theme.
    void oneFontAndNoIcons() {
        RealPrompts real;
        real.setParentWindow(window.get());
        const QFont panel = panelFont(8.25);
        QString family;
        double points = 0;
        bool iconless = false;
        int width = 0;
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            family = box->font().family();
            points = box->font().pointSizeF();
            iconless = box->button(QMessageBox::Ok)->icon().isNull() && box->iconPixmap().isNull();
            width = box->width();
            box->accept();
        });
        real.message(QStringLiteral("Please Connect"));
        QCOMPARE(family, panel.family());
        QCOMPARE(points, panel.pointSizeF());
        QVERIFY(iconless);
        // Room for the whole title beside the frame's buttons, however short the text.
        QVERIFY2(width >= RealPrompts::MessageMinimumWidth, qPrintable(QString::number(width)));
        QCOMPARE(window->File->font().family(), panel.family());
        QCOMPARE(window->File->font().pointSizeF(), panel.pointSizeF());
    }

    void helpTwiceGivesOneWindow() {
        window->Help->trigger();
        HelpDialog* first = window->helpWindow();
        QVERIFY(first && first->isVisible());
        window->Help->trigger();
        QCOMPARE(window->helpWindow(), first);
        const auto tops = QApplication::topLevelWidgets();
        QCOMPARE(std::count_if(tops.begin(), tops.end(),
                               [](QWidget* w) { return qobject_cast<HelpDialog*>(w) != nullptr; }),
                 1);
    }

    void okHidesAndHelpBringsItBackInPlace() {
        window->Help->trigger();
        HelpDialog* help = window->helpWindow();
        help->move(300, 200);
        const QPoint place = help->pos();
        help->OKButton->click();
        QVERIFY(!help->isVisible());
        window->Help->trigger();
        QCOMPARE(window->helpWindow(), help);
        QVERIFY(help->isVisible());
        QCOMPARE(help->pos(), place);
    }

    void closeDestroysAndHelpCreatesAnew() {
        window->Help->trigger();
        QPointer<HelpDialog> help = window->helpWindow();
        help->close();
        QTRY_VERIFY(help.isNull());
        window->Help->trigger();
        QVERIFY(window->helpWindow() != nullptr);
    }

    // A second page tells what the panel does beyond the thirteen lines, and
    // Back brings them again; it lies inside the window, above its buttons.
    void aSecondPageForTheRest() {
        window->Help->trigger();
        HelpDialog* help = window->helpWindow();
        QVERIFY(help->MorePage->isHidden());
        help->MoreButton->click();
        QVERIFY(help->MorePage->isVisible());
        QVERIFY(help->Label1[0]->isHidden());
        const QString text = help->MorePage->toPlainText();
        for (const char* topic : {"Keyboard", "Scenes", "Undo and protected outputs",
                                  "Follow and Reconnect", "Remote control", "veskar24ctl"})
            QVERIFY2(text.contains(QLatin1String(topic)), topic);
        QVERIFY(help->rect().contains(help->MorePage->geometry()));
        QVERIFY(help->MorePage->geometry().bottom() < help->OKButton->geometry().top());
        QVERIFY(!help->MorePage->geometry().intersects(help->MoreButton->geometry()));
        help->MoreButton->click();
        QVERIFY(help->MorePage->isHidden());
        QVERIFY(help->Label1[0]->isVisible());
    }

    void helpContent() {
        window->Help->trigger();
        HelpDialog* help = window->helpWindow();
        QCOMPARE(help->windowTitle(), QStringLiteral("VESKAR24 Switcher Help"));
        // A plain window without a parent: not held in front of the main
        // window. Its task bar hint is read back under a real window manager.
        QCOMPARE(help->windowType(), Qt::Window);
        QVERIFY(help->parentWidget() == nullptr);
        QCOMPARE(help->size(), QSize(1067, 319));
        QCOMPARE(help->OKButton->geometry(), QRect(492, 280, 81, 25));
        QCOMPARE(help->Label1[0]->geometry(), QRect(4, 8, 573, 17));
        QCOMPARE(help->Label1[12]->geometry().top(), 3180 / 15);
        QCOMPARE(help->Label1[11]->geometry().top(), 3720 / 15);
        QCOMPARE(help->Label1[4]->text().right(34),
                 QStringLiteral("The port number is fixed at 10001."));
        QVERIFY(help->Label1[10]->text().endsWith(QStringLiteral("settings. ")));
        for (QLabel* label : help->Label1) {
            const QString text = label->text();
            QVERIFY2(!text.contains(QStringLiteral("http")) &&
                         !text.contains(QStringLiteral("www")),
                     qPrintable(text));
        }
    }

    void helpWorksWhileLocked() {
        QVERIFY(!window->Open->isEnabled());
        window->Help->trigger();
        QVERIFY(window->helpWindow()->isVisible());
    }

    void closingTheMainWindowClosesHelp() {
        window->Help->trigger();
        QPointer<HelpDialog> help = window->helpWindow();
        window->close();
        QTRY_VERIFY(help.isNull() || !help->isVisible());
    }

    void aboutText() {
        window->About->trigger();
        QCOMPARE(prompts.messages.size(), 1);
        const QString text = prompts.messages.first();
        const QStringList lines = text.split(QChar(u'\r'));
        QCOMPARE(lines.size(), 5);
        // The project's one version, which --version and the package give too.
        QCOMPARE(lines[0], QStringLiteral("  VESKAR24 Switcher Controller Version ") +
                               QStringLiteral(VESKAR_VERSION));
        QVERIFY(!text.contains(QChar(u'\n')));
        QVERIFY(!lines[1].isEmpty());
        // Where the operator finds the settings and the log: this test's own folders.
        QCOMPARE(lines[3], QStringLiteral("Settings: ") + QSettings().fileName());
        QVERIFY2(
            lines[4].startsWith(QStringLiteral("Log: ") + qEnvironmentVariable("XDG_DATA_HOME")),
            qPrintable(lines[4]));
    }

private:
    test::ScriptedPrompts prompts;
    std::unique_ptr<VESKAR24form> window;
};

QTEST_MAIN(TestHelpAbout)
#include "tst_help_about.moc"
