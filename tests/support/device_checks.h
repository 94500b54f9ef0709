#pragma once

#include "support/panel_fixture.h"

#include <QLabel>
#include <QStringList>

namespace veskar::test {

// What differs between the grid and the device, or nothing; and whether any
// control still shows the pending look.
inline QString gridAgainstDevice(PanelFixture& f) {
    QStringList differences;
    for (int k = 0; k < CrosspointCount; ++k)
        if (f.window->page().crosspointValue(k) !=
            (f.device.state().crosspoints[static_cast<std::size_t>(k)] ? 1 : 0))
            differences << QStringLiteral("crosspoint %1").arg(k);
    for (int g = 0; g < GainCount; ++g)
        if (f.window->page().gainEntry(g) != f.device.state().gains[static_cast<std::size_t>(g)])
            differences << QStringLiteral("gain %1").arg(g);
    if (f.window->controller().link().pending().anyPending())
        differences << QStringLiteral("pending look left");
    return differences.join(u' ');
}

// Connected, as the operator was told, and nothing else told.
inline bool healthy(PanelFixture& f) {
    return f.prompts.messages.isEmpty() && f.window->controller().link().isConnected() &&
           f.window->page().Label3->text() == QStringLiteral("Connected");
}

// A device that has something routed and a few gains set.
inline void seed(PanelFixture& f) {
    f.device.state().crosspoints[7] = true;
    f.device.state().crosspoints[300] = true;
    f.device.state().gains[3] = 4;
    f.device.state().gains[40] = 20;
}

} // namespace veskar::test
