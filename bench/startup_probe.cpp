// Shows either the panel or a bare window holding the same controls as plain
// widgets, prints its peak memory when the window is first painted, and quits.
// Usage: startup_probe panel | startup_probe bare
#include "app/main_window.h"
#include "app/panel_fonts.h"
#include "bench_common.h"
#include "support/scripted_prompts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QStringListModel>

#include <cstdio>
#include <memory>
#include <optional>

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
// What a straightforward program would build for the same controls: 576
// check boxes, 48 gain lists sharing one list of 25 entries, 48 name boxes
// and the connection bar's address, port and Connect, as plain widgets at
// their places in one client area.
std::unique_ptr<QMainWindow> bareWindow() {
    auto window = std::make_unique<QMainWindow>();
    auto* client = new QWidget(window.get());
    client->setFixedSize(1097, 660);
    new QLineEdit(client);
    (new QLineEdit(client))->move(120, 0);
    (new QPushButton(QStringLiteral("Connect"), client))->move(240, 0);
    constexpr int Side = 24;
    for (int row = 0; row < Side; ++row)
        for (int column = 0; column < Side; ++column)
            (new QCheckBox(client))->setGeometry(300 + column * 30, 120 + row * 22, 17, 17);
    QStringList entries;
    for (int entry = 0; entry < 25; ++entry)
        entries << QStringLiteral("%1 dB").arg(12 - entry);
    auto* gains = new QStringListModel(entries, client);
    for (int channel = 0; channel < 2 * Side; ++channel) {
        const bool input = channel < Side;
        const int x = input ? 300 + channel * 30 : 0;
        const int y = input ? 30 : 120 + (channel - Side) * 22;
        auto* name = new QLineEdit(client);
        name->setGeometry(x, y, input ? 28 : 120, 20);
        auto* gain = new QComboBox(client);
        gain->setModel(gains);
        gain->setGeometry(input ? x : 125, input ? y + 45 : y, input ? 28 : 60, 20);
    }
    window->setCentralWidget(client);
    return window;
}
} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const bool bare = argc > 1 && qstrcmp(argv[1], "bare") == 0;
    FirstPaint probe;
    veskar::test::ScriptedPrompts prompts;
    std::unique_ptr<QMainWindow> window;
    // Alive until the program ends, as in main(): ended with the block that
    // builds the window, it would hold the first paint until it is done.
    std::optional<veskar::FontWarmUp> fonts;
    if (bare) {
        window = bareWindow();
    } else {
        fonts.emplace();
        window = std::make_unique<veskar::VESKAR24form>(prompts);
    }
    std::printf(
        "WIDGETS %lld\n",
        static_cast<long long>(window->centralWidget()->findChildren<QWidget*>().size() + 1));
    std::fflush(stdout);
    window->installEventFilter(&probe);
    window->show();
    return QApplication::exec();
}
