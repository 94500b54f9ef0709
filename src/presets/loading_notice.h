#pragma once

#include "panel/panel.h"

namespace veskar {

// Hides the loading notice on every way out once it has been shown.
class LoadingNotice {
public:
    explicit LoadingNotice(Panel& panel) : m_panel(panel) {}
    ~LoadingNotice() {
        if (m_shown)
            m_panel.setLoadingNoticeVisible(false);
    }
    LoadingNotice(const LoadingNotice&) = delete;
    LoadingNotice& operator=(const LoadingNotice&) = delete;
    void show() {
        m_panel.setLoadingNoticeVisible(true);
        m_shown = true;
    }

private:
    Panel& m_panel;
    bool m_shown = false;
};

} // namespace veskar
