/*
 * When nobody attends, neither file request opens a dialog: both end at once with no file chosen.
 */
#include "control/actor_panel.h"

namespace veskar {

QCoro::Task<std::optional<QString>> ActorPanel::Notes::openFile(FileDialogRequest) {
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> ActorPanel::Notes::saveFile(FileDialogRequest) {
    co_return std::nullopt;
}

} // namespace veskar
