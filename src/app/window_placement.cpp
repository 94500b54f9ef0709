#include "app/window_placement.h"

#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <dlfcn.h>

#include <array>
#include <memory>

namespace veskar {

void placeFrameOnceShown(QWidget* window, QPoint at) {
    // The window manager adds the frame some time after the window shows;
    // until then the frame's place is the window's own and the title bar
    // would end up above the screen. So the place is checked again until
    // the frame is there, for two seconds at the most (a manager that draws
    // no frame never adds one).
    auto* check = new QTimer(window);
    check->setInterval(50);
    auto tries = std::make_shared<int>(0);
    QObject::connect(check, &QTimer::timeout, window, [window, at, check, tries] {
        QWindow* native = window->windowHandle();
        const bool framed = native && native->frameMargins() != QMargins();
        if (native && native->framePosition() != at) {
            // Once framed, the client goes inside the frame's margins.
            if (framed)
                native->setPosition(
                    at + QPoint(native->frameMargins().left(), native->frameMargins().top()));
            else
                native->setFramePosition(at);
        }
        if ((framed && native->framePosition() == at) || ++*tries >= 40) {
            check->stop();
            check->deleteLater();
        }
    });
    check->start();
}

namespace {

// The xcb calls come from the library the platform plugin has already
// loaded: linking it would load it on every other platform too, for nothing.
struct Xcb {
    using InternAtom = xcb_intern_atom_cookie_t (*)(xcb_connection_t*, uint8_t, uint16_t,
                                                    const char*);
    using InternAtomReply = xcb_intern_atom_reply_t* (*)(xcb_connection_t*,
                                                         xcb_intern_atom_cookie_t,
                                                         xcb_generic_error_t**);
    using ChangeProperty = xcb_void_cookie_t (*)(xcb_connection_t*, uint8_t, xcb_window_t,
                                                 xcb_atom_t, xcb_atom_t, uint8_t, uint32_t,
                                                 const void*);
    using Flush = int (*)(xcb_connection_t*);
    InternAtom internAtom = nullptr;
    InternAtomReply internAtomReply = nullptr;
    ChangeProperty changeProperty = nullptr;
    Flush flush = nullptr;

    static const Xcb* loaded() {
        static const Xcb xcb = [] {
            Xcb found;
            void* library = dlopen("libxcb.so.1", RTLD_LAZY | RTLD_NOLOAD);
            if (!library)
                return found;
            found.internAtom = reinterpret_cast<InternAtom>(dlsym(library, "xcb_intern_atom"));
            found.internAtomReply =
                reinterpret_cast<InternAtomReply>(dlsym(library, "xcb_intern_atom_reply"));
            found.changeProperty =
                reinterpret_cast<ChangeProperty>(dlsym(library, "xcb_change_property"));
            found.flush = reinterpret_cast<Flush>(dlsym(library, "xcb_flush"));
            return found;
        }();
        return xcb.internAtom && xcb.internAtomReply && xcb.changeProperty && xcb.flush ? &xcb
                                                                                        : nullptr;
    }

    xcb_atom_t atom(xcb_connection_t* connection, const char* name) const {
        const auto cookie = internAtom(connection, 0, static_cast<uint16_t>(qstrlen(name)), name);
        xcb_intern_atom_reply_t* reply = internAtomReply(connection, cookie, nullptr);
        const xcb_atom_t found = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        free(reply);
        return found;
    }
};

} // namespace

void keepOutOfTaskbar(QWidget* window) {
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    const Xcb* xcb = Xcb::loaded();
    if (!x11 || !x11->connection() || !xcb)
        return;
    xcb_connection_t* connection = x11->connection();
    const auto id = static_cast<xcb_window_t>(window->winId());
    // Qt keeps what it finds in the property when it adds its own states.
    const std::array<xcb_atom_t, 2> states{xcb->atom(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
                                           xcb->atom(connection, "_NET_WM_STATE_SKIP_PAGER")};
    xcb->changeProperty(connection, XCB_PROP_MODE_REPLACE, id,
                        xcb->atom(connection, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32,
                        static_cast<uint32_t>(states.size()), states.data());
    xcb->flush(connection);
}

} // namespace veskar
