#include "app/about_box.h"
#include "app/help_dialog.h"
#include "app/main_window.h"
#include "app/panel_fonts.h"
#include "app/real_prompts.h"
#include "support/scripted_prompts.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <memory>
#include <optional>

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
        real.message(QStringLiteral("Please Connect"));
        {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            family = box->font().family();
            points = box->font().pointSizeF();
            iconless = box->button(QMessageBox::Ok)->icon().isNull() && box->iconPixmap().isNull();
            width = box->width();
            box->accept();
        }
        QCOMPARE(family, panel.family());
        QCOMPARE(points, panel.pointSizeF());
        QVERIFY(iconless);
        // Room for the whole title beside the frame's buttons, however short the text.
        QVERIFY2(width >= RealPrompts::MessageMinimumWidth, qPrintable(QString::number(width)));
        QCOMPARE(window->File->font().family(), panel.family());
        QCOMPARE(window->File->font().pointSizeF(), panel.pointSizeF());
    }

    // A box opens and returns: the event loop goes on under it, it stays
    // modal to the window, and OK closes it for good.
    void aBoxHoldsNothing() {
        RealPrompts real;
        real.setParentWindow(window.get());
        bool fired = false;
        QTimer::singleShot(0, this, [&] { fired = true; });
        real.message(QStringLiteral("Please Connect"));
        QVERIFY2(!fired, "the box turned an event loop of its own");
        QPointer<QMessageBox> box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        QCOMPARE(box->windowTitle(), QStringLiteral("VESKAR24"));
        QCOMPARE(box->text(), QStringLiteral("Please Connect"));
        QCOMPARE(box->parentWidget(), window.get());
        QVERIFY(box->windowModality() != Qt::NonModal);
        QTRY_VERIFY(fired);
        QVERIFY(box->isVisible());
        QCOMPARE(QApplication::activeModalWidget(), static_cast<QWidget*>(box.data()));
        box->button(QMessageBox::Ok)->click();
        QTRY_VERIFY(box.isNull());
        QVERIFY(!QApplication::activeModalWidget());
    }

    // Withdrawing closes the open boxes of that text only; a text whose box
    // is gone closes nothing.
    void withdrawClosesThatTextOnly() {
        RealPrompts real;
        real.setParentWindow(window.get());
        real.message(QStringLiteral("Lost connection"));
        QPointer<QWidget> lost = QApplication::activeModalWidget();
        real.message(QStringLiteral("Please Connect"));
        QPointer<QWidget> connect = QApplication::activeModalWidget();
        QVERIFY(lost && connect && lost != connect);
        real.withdraw(QStringLiteral("Lost connection"));
        QVERIFY(!lost->isVisible());
        QVERIFY(connect->isVisible());
        QTRY_VERIFY(lost.isNull());
        real.withdraw(QStringLiteral("Lost connection"));
        QVERIFY(connect->isVisible());
        real.withdraw(QStringLiteral("Please Connect"));
        QTRY_VERIFY(connect.isNull());
    }

    // A file dialog opens and returns; the coroutine awaiting it resumes
    // once, with the file chosen, or with nothing when cancelled or when the
    // window goes with the dialog open (the panel's window rejects it as it
    // closes; a bare window simply destroys it). Its frame is freed either way.
    void aFileDialogAnswersOnce_data() {
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<bool>("panel");
        QTest::addColumn<bool>("chosen");
        QTest::newRow("file chosen") << "accept" << true << true;
        QTest::newRow("cancelled") << "reject" << true << false;
        QTest::newRow("panel closed under it") << "close window" << true << false;
        QTest::newRow("window destroyed under it") << "close window" << false << false;
        QTest::newRow("chosen, window destroyed at once")
            << "accept, close window" << false << true;
    }
    void aFileDialogAnswersOnce() {
        QFETCH(QString, gesture);
        QFETCH(bool, panel);
        QFETCH(bool, chosen);
        auto bare = std::make_unique<QWidget>();
        if (!panel)
            bare->show();
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("show.vsk"));
        QFile made(file);
        QVERIFY(made.open(QIODevice::WriteOnly));
        made.close();
        RealPrompts real;
        real.setParentWindow(panel ? window.get() : bare.get());
        FileDialogRequest request;
        request.filterDescription = QStringLiteral("Preset files (*.vsk)");
        request.initialFolder = folder.path();
        request.mustExist = true;
        auto outcome = std::make_shared<FileOutcome>();
        awaitFile(real, request, outcome);
        QCOMPARE(outcome->resumes, 0);
        QPointer<QFileDialog> dialog =
            qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        if (gesture.startsWith(QStringLiteral("accept"))) {
            dialog->selectFile(file);
            static_cast<QDialog*>(dialog.data())->accept(); // the file dialog's own checks
        }
        if (gesture == QStringLiteral("reject"))
            dialog->reject();
        if (gesture.endsWith(QStringLiteral("close window"))) {
            if (panel)
                window.reset();
            else
                bare.reset();
        }
        QCOMPARE(outcome->resumes, 1);
        QCOMPARE(outcome->answer, chosen ? std::optional<QString>(file) : std::nullopt);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(dialog.isNull());
        QCOMPARE(outcome->resumes, 1);
        QCOMPARE(outcome.use_count(), 1L);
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
        for (const char* topic :
             {"Keyboard", "Scenes", "Undo and protected outputs", "Follow and Reconnect",
              "Several devices", "Remote control", "veskar24ctl"})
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

    // The About box as the operator sees it: Help > About returns with the
    // box open and modal to the window, the event loop goes on under it, and
    // OK closes it.
    void theAboutBoxHoldsNothing() {
        RealPrompts real;
        VESKAR24form shown(real);
        real.setParentWindow(&shown);
        shown.show();
        bool fired = false;
        QTimer::singleShot(0, &shown, [&] { fired = true; });
        // A box that ran its own event loop would fail here instead of hanging.
        QTimer::singleShot(2000, &shown, [] {
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
        shown.About->trigger();
        QVERIFY2(!fired, "the About box turned an event loop of its own");
        QPointer<QMessageBox> box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        QVERIFY(box->text().startsWith(QStringLiteral("  VESKAR24 Switcher Controller Version ")));
        QCOMPARE(box->parentWidget(), &shown);
        QVERIFY(box->windowModality() != Qt::NonModal);
        QTRY_VERIFY(fired);
        QVERIFY(box->isVisible());
        box->button(QMessageBox::Ok)->click();
        QTRY_VERIFY(box.isNull());
        QVERIFY(!QApplication::activeModalWidget());
    }

private:
    struct FileOutcome {
        int resumes = 0;
        std::optional<QString> answer;
    };
    // Held by the frame, so a frame never freed shows in the use count.
    static QCoro::Task<> awaitFile(Prompts& prompts, FileDialogRequest request,
                                   std::shared_ptr<FileOutcome> outcome) {
        outcome->answer = co_await prompts.openFile(std::move(request));
        ++outcome->resumes;
    }

    test::ScriptedPrompts prompts;
    std::unique_ptr<VESKAR24form> window;
};

QTEST_MAIN(TestHelpAbout)
#include "tst_help_about.moc"
