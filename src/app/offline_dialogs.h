#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace veskar {

// What to do with a preset edited without a device that has changes not
// saved, as it closes.
enum class UnsavedAnswer { Save, Discard, Cancel };

// Each opens with open(), modal to `parent`, and answers by its signal;
// closed under the question (its window going), it answers Cancel or nothing.

// A box titled "VESKAR24": "Save the changes to show.vsk?" with Save,
// Discard and Cancel (Escape).
QCoro::Task<UnsavedAnswer> askToSaveChanges(QWidget* parent, QString fileName);

// Send to Device...: which of the panel's `devices` (their names) gets
// `fileName`, starting at `current`. Its index, or nothing when cancelled.
QCoro::Task<std::optional<int>> askForTargetDevice(QWidget* parent, QString fileName,
                                                   QStringList devices, int current);

} // namespace veskar
