#pragma once

#include "link/event_log.h"

#include <QString>

namespace veskar {

// Who a procedure acts for, carried by the procedure itself: its changes are
// logged in that name however long it waits, and what it would ask in a box
// is a note when nobody sits at the panel for it.
struct Actor {
    Origin origin = Origin::Window;
    QString who; // a detail for the log, such as a remote sender's address
    bool attended = true;

    static Actor window() { return {}; }
    static Actor commandLine() { return {Origin::CommandLine, {}, true}; }
    static Actor remote(const QString& sender) { return {Origin::Remote, sender, false}; }
    static Actor panel() { return {Origin::Panel, {}, true}; }
    // A scene's Go in someone's name: from the window it is attended.
    static Actor of(Origin origin) {
        return {origin, {}, origin == Origin::Window || origin == Origin::CommandLine};
    }
};

} // namespace veskar
