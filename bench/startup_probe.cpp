// Shows either the panel or a bare window holding the same number of plain
// widgets, prints its peak memory when the window is first painted, and quits.
// Usage: startup_probe panel | startup_probe bare COUNT
#include "app/main_window.h"
#include "app/panel_fonts.h"
#include "bench_common.h"
#include "support/scripted_prompts.h"

#include <QApplication>
#include <QMainWindow>

#include <cstdio>
#include <memory>

namespace {
class FirstPaint : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            std::printf("SHOWN %ld\n", veskar::bench::peakResidentKb());
            std::fflush(stdout);
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_seen = false;
};
} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const bool bare = argc > 1 && qstrcmp(argv[1], "bare") == 0;
    FirstPaint probe;
    veskar::test::ScriptedPrompts prompts;
    std::unique_ptr<QMainWindow> window;
    if (bare) {
        window = std::make_unique<QMainWindow>();
        auto* client = new QWidget(window.get());
        client->setFixedSize(1097, 660);
        const int count = argc > 2 ? std::atoi(argv[2]) : 700;
        for (int i = 1; i < count; ++i)
            (new QWidget(client))->setGeometry((i * 40) % 1080, (i / 27) * 25 % 640, 17, 17);
        window->setCentralWidget(client);
    } else {
        const veskar::FontWarmUp fonts; // as main() does
        window = std::make_unique<veskar::VESKAR24form>(prompts);
        std::printf(
            "WIDGETS %lld\n",
            static_cast<long long>(window->centralWidget()->findChildren<QWidget*>().size() + 1));
    }
    window->installEventFilter(&probe);
    window->show();
    return QApplication::exec();
}
