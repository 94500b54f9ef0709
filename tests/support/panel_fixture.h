#pragma once

#include "app/main_window.h"
#include "sim/device_simulator.h"
#include "support/grid_cells.h"
#include "support/quiet.h"
#include "support/scripted_prompts.h"

#include <QStringList>
#include <QTest>

#include <memory>

namespace veskar::test {

inline const QString LossMessage = QStringLiteral("Lost connection to Remote\r\nPlease Re-connect");

// The waits of a test whose subject is not their length: the connect wait,
// the load's pause, the Follow Device second and the reconnect interval are
// short; the silences that make a loss keep room for a busy machine.
inline constexpr LinkTimings ShortTimings{.connectWaitMs = 200,
                                          .answerSilenceMs = 1000,
                                          .reportSilenceMs = 2000,
                                          .loadPauseMs = 100,
                                          .followSecondMs = 100,
                                          .reconnectIntervalMs = 200};

// The window's Tab stops in order, from the address box to the first box.
QList<QWidget*> expectedTabOrder(VESKAR24form& w);
// The controls Tab reaches from the address box of the page shown, in order,
// until it comes back there.
QList<QWidget*> tabWalk(VESKAR24form& w);

// The real window, scripted prompts and a simulated device on 127.0.0.1.
class PanelFixture {
public:
    explicit PanelFixture(const sim::Faults& faults = {},
                          const LinkTimings& timings = ShortTimings);

    // A new window in place of the old one (a restart), every device on the
    // same waits, each page with the address it starts with.
    void reopenWindow();

    // Points the window at the simulator, never at the default address.
    void aimAtSimulator();
    // Presses Connect on the page shown and waits until its connect sequence
    // has ended, connected or not (Connect returns at once).
    bool pressConnectAndWait(int timeoutMs = 5000);
    // Presses Connect and waits until the first report is on the window.
    bool connectAndLoad();
    // The same with a device of the caller's own on 127.0.0.1 (a benchmark's
    // simulator process).
    bool connectAndLoad(quint16 port, int timeoutMs);
    // Waits until the simulator has received n lines (or the timeout passes).
    bool waitForLines(int n, int timeoutMs = 3000);

    static void expectQuiet(int ms) { test::expectQuiet(ms); }

    QStringList sentLines() const { return device.received(); }

    LinkTimings timings;
    ScriptedPrompts prompts;
    sim::DeviceSimulator device;
    std::unique_ptr<VESKAR24form> window;
};

} // namespace veskar::test
