#include "app/deferred_style_icons.h"

#include <QApplication>
#include <QIconEngine>
#include <QPointer>
#include <QProxyStyle>

#include <optional>
#include <utility>

namespace veskar {

namespace {

// Stands for one of the base style's icons and asks the base style for it
// the first time it is drawn or measured.
class DeferredIconEngine : public QIconEngine {
public:
    DeferredIconEngine(QStyle* base, QStyle::StandardPixmap which) : m_base(base), m_which(which) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().pixmap(size, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return icon().availableSizes(mode, state);
    }
    QIconEngine* clone() const override { return new DeferredIconEngine(*this); }
    QString key() const override { return QStringLiteral("veskar24-deferred"); }

private:
    const QIcon& icon() {
        if (!m_icon)
            m_icon = m_base ? m_base->standardIcon(m_which) : QIcon();
        return *m_icon;
    }

    QPointer<QStyle> m_base;
    QStyle::StandardPixmap m_which;
    std::optional<QIcon> m_icon;
};

class DeferredIconStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    QIcon standardIcon(StandardPixmap which, const QStyleOption* option,
                       const QWidget* widget) const override {
        if (which == SP_ToolBarHorizontalExtensionButton ||
            which == SP_ToolBarVerticalExtensionButton)
            return QIcon(new DeferredIconEngine(baseStyle(), which));
        return QProxyStyle::standardIcon(which, option, widget);
    }
};

} // namespace

void deferStyleIcons() {
    // Once: a style sheet wraps the application's style, so the style in
    // use need not be this one even once it is installed, and replacing it
    // would take away the base of the arrows already made.
    static bool installed = false;
    if (std::exchange(installed, true))
        return;
    // A base of its own, of the style in use: the application's own goes
    // when it is replaced.
    QApplication::setStyle(new DeferredIconStyle(QApplication::style()->name()));
}

} // namespace veskar
