#pragma once

#include <QCoro/QCoroTask>
#include <QString>

class QWidget;

namespace veskar {

// A question box opened with open(), "No" its default: true once Yes was
// pressed, false for No, Escape, or the box destroyed unanswered.
QCoro::Task<bool> askYesNo(QWidget* parent, QString question);

} // namespace veskar
