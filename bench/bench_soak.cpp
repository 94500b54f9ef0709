// 10,000 operator changes against the simulator: every one acknowledged, no
// false loss, and resident memory flat after warm-up. Then the same paced at
// one change a millisecond while every answer comes 5 ms late, so several
// are always owed; and last a device that stops answering, which must be a
// loss.
#include "bench_common.h"
#include "bench_panel.h"
#include "support/grid_cells.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>

int main(int argc, char* argv[]) {
    const auto app = veskar::bench::offscreenApplication(argc, argv);
    veskar::bench::BenchPanel f;
    if (!f.connectAndLoad())
        return 1;
    // The first argument replaces the 10,000 changes. std::atoi gives 0 for text that is not a
    // number, and then no changes are made.
    const int changes = argc > 1 ? std::atoi(argv[1]) : 10000;
    // Memory is sampled after the first tenth, for example after change 1,000 of 10,000, so
    // allocations that settle early are not counted as growth.
    const int warmUp = changes / 10;
    veskar::DeviceLink& link = f.window->controller().link();
    using veskar::bench::until;
    long afterWarmUp = 0;
    int unanswered = 0;
    for (int i = 0; i < changes; ++i) {
        // Every fourth change (i = 3, 7, 11 ...) sets a gain and the rest toggle a crosspoint. For
        // example, i = 7 puts gain 1 on entry 1, and i = 2 toggles cell 14.
        if (i % 4 == 3)
            f.window->page().controls().gain((i / 4) % 48)->setCurrentIndex((i / 4) % 25);
        else
            veskar::test::cell(f.window->page(), (i * 7) % 576)->toggle();
        // Each change is waited out before the next one: the loop waits until the link's Timer1
        // stops, or the link drops.
        until([&] { return !link.Timer1().isActive() || !link.isConnected(); });
        // A dropped link counts the change as unanswered, and every change after it counts the
        // same way.
        if (!link.isConnected())
            ++unanswered;
        if (i + 1 == warmUp)
            afterWarmUp = veskar::bench::residentKb();
    }
    const long atEnd = veskar::bench::residentKb();
    // Any prompt raised in this first phase counts as a false loss; the pass mark below expects
    // none.
    const int falseLosses = static_cast<int>(f.prompts.messages.size());

    // Paced: a change every millisecond, each answer 5 ms late.
    veskar::sim::Faults late;
    late.acknowledgeDelayMs = 5;
    // From here every answer from the simulator comes 5 ms late.
    f.device.setFaults(late);
    // The second argument replaces the 5,000 paced changes.
    const int paced = argc > 2 ? std::atoi(argv[2]) : 5000;
    int made = 0;
    long pacedWarm = 0;
    std::size_t mostOwed = 0;
    QTimer pace;
    pace.setInterval(1);
    pace.setTimerType(Qt::PreciseTimer);
    QObject::connect(&pace, &QTimer::timeout, [&] {
        // The tick stops its own timer once every paced change is made or the link has dropped, so
        // the final wait is not fed new changes.
        if (made == paced || !link.isConnected()) {
            pace.stop();
            return;
        }
        // The same one-gain-in-four pattern, shifted so the paced phase does not repeat the first
        // phase's values: entries are offset by 5, and cells step by 11.
        if (made % 4 == 3)
            f.window->page().controls().gain((made / 4) % 48)->setCurrentIndex((made / 4 + 5) % 25);
        else
            veskar::test::cell(f.window->page(), (made * 11) % 576)->toggle();
        ++made;
        // Read after each change, this keeps the largest number of changes in flight at once.
        mostOwed = std::max(mostOwed, link.pending().inFlight());
        // The warm-up sample comes after a tenth of the paced changes, for example 500 of 5,000.
        if (made == paced / 10)
            pacedWarm = veskar::bench::residentKb();
    });
    pace.start();
    // Returns when everything made has been answered, or as soon as the link drops.
    until([&] { return (made == paced && !link.pending().owesAnything()) || !link.isConnected(); });
    const long pacedEnd = veskar::bench::residentKb();
    // After a drop, the changes still in flight are counted as unanswered.
    const int pacedAnswered =
        link.isConnected() ? made : made - static_cast<int>(link.pending().inFlight());
    // Only prompts raised since the first phase count against the paced phase.
    const int pacedFalseLosses = static_cast<int>(f.prompts.messages.size()) - falseLosses;

    // A device that stops answering: the loss must come, about a second later.
    veskar::sim::Faults mute;
    mute.neverAcknowledge = true;
    f.device.setFaults(mute);
    // The prompt count before the mute change, so that only a new prompt counts as the loss.
    const auto before = f.prompts.messages.size();
    QElapsedTimer lossClock;
    lossClock.start();
    // With the link already down no command is sent, and the wait below ends only when giveUp
    // expires.
    if (link.isConnected())
        veskar::test::cell(f.window->page(), 1)->toggle();
    QTimer giveUp;
    giveUp.setSingleShot(true);
    // Three seconds is the cap on waiting for the loss prompt.
    giveUp.start(3000);
    until([&] { return f.prompts.messages.size() > before || !giveUp.isActive(); });
    const bool lossSeen = f.prompts.messages.size() > before;
    // Measured when the wait ends, whether a prompt came or giveUp expired.
    const double lossMs = static_cast<double>(lossClock.elapsed());

    using veskar::bench::result;
    // Changes that went unanswered and false losses are both taken out of the acknowledged count.
    result(QStringLiteral("soak.changes_acknowledged"), changes - unanswered - falseLosses,
           QStringLiteral("of_") + QString::number(changes), QStringLiteral("all"));
    result(QStringLiteral("soak.false_losses"), falseLosses, QStringLiteral("count"),
           QStringLiteral("0"));
    // residentKb is in kB, so dividing by 1024 reports MB.
    result(QStringLiteral("soak.resident_growth"),
           static_cast<double>(atEnd - afterWarmUp) / 1024.0, QStringLiteral("MB"),
           QStringLiteral("< 1 MB"),
           QStringLiteral("%1 MB after warm-up")
               .arg(static_cast<double>(afterWarmUp) / 1024.0, 0, 'f', 1));
    result(QStringLiteral("soak.paced_changes_answered"), pacedAnswered,
           QStringLiteral("of_") + QString::number(paced), QStringLiteral("all"),
           QStringLiteral("1 change/ms, answers 5 ms late, up to %1 owed").arg(mostOwed));
    result(QStringLiteral("soak.paced_false_losses"), pacedFalseLosses, QStringLiteral("count"),
           QStringLiteral("0"));
    result(QStringLiteral("soak.paced_resident_growth"),
           static_cast<double>(pacedEnd - pacedWarm) / 1024.0, QStringLiteral("MB"),
           QStringLiteral("< 1 MB"));
    result(QStringLiteral("soak.missed_losses"), lossSeen ? 0 : 1, QStringLiteral("count"),
           QStringLiteral("0"), QStringLiteral("loss told after %1 ms").arg(lossMs, 0, 'f', 0));
    // The exit status covers only the answer and loss checks. Resident growth is reported above
    // but does not affect it.
    return falseLosses == 0 && unanswered == 0 && pacedFalseLosses == 0 && pacedAnswered == paced &&
                   lossSeen
               ? 0
               : 1;
}
