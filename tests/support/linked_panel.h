#pragma once

#include "link/device_link.h"
#include "support/scripted_panel.h"

#include <QString>

namespace veskar::test {

// The scripted panel's own channel, idle: changes go through the link.
struct IdleChannel {
    ScriptedChannel idle;
};

// A scripted Panel in front of a real DeviceLink: a change of a control goes
// out through the link's handlers, as the page's boxes and lists send theirs,
// to a device on `port`.
class LinkedPanel : private IdleChannel, public ScriptedPanel {
public:
    explicit LinkedPanel(quint16 port) : ScriptedPanel(idle), m_port(QString::number(port)) {
        idle.connected = false;
    }
    void attach(DeviceLink& link) { m_link = &link; }

    QString portText() const override { return m_port; }
    void setCrosspointValue(int k, int value) override {
        const int before = crosspointValue(k);
        ScriptedPanel::setCrosspointValue(k, value);
        if (m_link && crosspointValue(k) != before)
            m_link->crosspointChanged(k);
    }
    void setGainEntry(int g, int entry) override {
        const int before = gainEntry(g);
        ScriptedPanel::setGainEntry(g, entry);
        if (m_link && gainEntry(g) != before)
            m_link->gainChanged(g);
    }

private:
    QString m_port;
    DeviceLink* m_link = nullptr;
};

} // namespace veskar::test
