#pragma once

#include <QRect>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace veskar {

// The window's plain controls, each made on parent with its object name, at
// its place in pixels, in the panel font of pt points.
QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, QRect rect, double pt,
                  Qt::Alignment align);
QLineEdit* makeTextBox(QWidget* parent, const char* name, const QString& text, QRect rect,
                       double pt);
QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, QRect rect,
                        double pt);
// A black line that lets clicks through to what lies under it.
void makeLine(QWidget* parent, const char* name, QRect rect);
// A text box in the grey of the window rather than white.
void paintGreyBox(QLineEdit* box);

} // namespace veskar
