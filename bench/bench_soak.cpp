// 10,000 operator changes against the simulator: every one acknowledged, no
// false loss, and resident memory flat after warm-up.
#include "bench_common.h"
#include "support/panel_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>

#include <cstdio>

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    veskar::test::PanelFixture f;
    if (!f.connectAndLoad())
        return 1;
    const int changes = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int warmUp = changes / 10;
    veskar::DeviceLink& link = f.window->link();
    veskar::EventWait wait;
    long afterWarmUp = 0;
    int unanswered = 0;
    for (int i = 0; i < changes; ++i) {
        if (i % 4 == 3)
            f.window->Gain[(i / 4) % 48]->setCurrentIndex((i / 4) % 25);
        else
            f.window->Check1[(i * 7) % 576]->toggle();
        wait.until([&] { return !link.Timer1().isActive() || !link.isConnected(); });
        if (!link.isConnected())
            ++unanswered;
        if (i + 1 == warmUp)
            afterWarmUp = veskar::bench::residentKb();
    }
    const long atEnd = veskar::bench::residentKb();
    using veskar::bench::result;
    result(QStringLiteral("soak.changes_acknowledged"),
           changes - unanswered - f.prompts.messages.size(),
           QStringLiteral("of_") + QString::number(changes), QStringLiteral("all"));
    result(QStringLiteral("soak.false_losses"), static_cast<double>(f.prompts.messages.size()),
           QStringLiteral("count"), QStringLiteral("0"));
    result(QStringLiteral("soak.resident_growth"),
           static_cast<double>(atEnd - afterWarmUp) / 1024.0, QStringLiteral("MB"),
           QStringLiteral("< 1 MB"),
           QStringLiteral("%1 MB after warm-up")
               .arg(static_cast<double>(afterWarmUp) / 1024.0, 0, 'f', 1));
    return f.prompts.messages.isEmpty() && unanswered == 0 ? 0 : 1;
}
