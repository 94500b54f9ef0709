/*
 * Small factories that create a child control on a parent, give it an object name and a fixed
 * pixel geometry, and set a font only when it differs from the window's. The parent owns each
 * control through Qt's parent-child tree. It also makes a black line that clicks pass through and
 * turns a text box grey.
 */
#include "app/control_makers.h"

#include "app/panel_fonts.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace veskar {

namespace {

// Compared exactly with pt, so callers wanting the window's font must pass this same value.
constexpr double DefaultPoints = 8.25;

template <typename Control>
Control* makeControl(QWidget* parent, const char* name, const QString& text, QRect rect,
                     double pt) {
    auto* control = new Control(text, parent);
    control->setObjectName(QLatin1String(name));
    control->setGeometry(rect);
    // The window's own font is 8.25 pt; setting it again per control costs a
    // font change on hundreds of controls at start.
    if (pt != DefaultPoints)
        control->setFont(panelFont(pt));
    return control;
}

} // namespace

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, QRect rect, double pt,
                  Qt::Alignment align) {
    auto* label = makeControl<QLabel>(parent, name, text, rect, pt);
    // Vertical centring is always added to the caller's horizontal alignment.
    label->setAlignment(align | Qt::AlignVCenter);
    return label;
}

QLineEdit* makeTextBox(QWidget* parent, const char* name, const QString& text, QRect rect,
                       double pt) {
    auto* box = makeControl<QLineEdit>(parent, name, text, rect, pt);
    box->setAlignment(Qt::AlignCenter);
    // With zero margins the text can use the whole of a small box.
    box->setTextMargins(0, 0, 0, 0);
    return box;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, QRect rect,
                        double pt) {
    return makeControl<QPushButton>(parent, name, caption, rect, pt);
}

void makeLine(QWidget* parent, const char* name, QRect rect) {
    auto* line = new QWidget(parent);
    line->setObjectName(QLatin1String(name));
    line->setGeometry(rect);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, Qt::black);
    line->setPalette(palette);
    line->setAutoFillBackground(true);
    // Mouse events go through the line to whatever control lies beneath it.
    line->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void paintGreyBox(QLineEdit* box) {
    QPalette palette = box->palette();
    // The text background takes the button colour from the box's own palette, so it follows the
    // window's theme.
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    box->setPalette(palette);
}

} // namespace veskar
