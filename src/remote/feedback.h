#pragma once

#include "protocol/matrix_setting.h"
#include "remote/osc_message.h"

#include <string>
#include <vector>

namespace veskar::remote {

// What subscribers are told. Every confirmed change, whoever made it:
//   /veskar24/route ,ssi INPUT OUTPUT ON
//   /veskar24/gain/input ,si CHANNEL DB, /veskar24/gain/output ,si CHANNEL DB
// With a device's name, the same under "/veskar24/NAME/".
std::vector<OscMessage> changeFeedback(const MatrixSetting& before, const MatrixSetting& after,
                                       const std::string& device = {});
// /veskar24/connected ,i 1 or 0, or /veskar24/NAME/connected
OscMessage connectedFeedback(bool connected, const std::string& device = {});
// /veskar24/scene ,s NAME, after a recall; with a device's name,
// /veskar24/DEVICE/scene ,s NAME, that device's part of a scene played
// across devices, once it holds it
OscMessage sceneFeedback(const std::string& name, const std::string& device = {});
// /veskar24/scene/selected ,s NAME, when the scene list's selection moves
OscMessage selectedFeedback(const std::string& name);
// /veskar24/error ,ss ADDRESS REASON, to the sender only
OscMessage errorReply(const std::string& address, const std::string& why);
// Whether an address is one only the panel sends (an error, the connection
// or the scene of any device, a scene): a message to it is a reply, never
// answered.
bool isReplyAddress(const std::string& address);

} // namespace veskar::remote
