#pragma once

#include <string>
#include <variant>

namespace veskar::remote {

// What a remote controller asked for, fully checked: channels 1..24, a gain
// as its list entry (12 is "0").
struct RemoteCommand {
    enum class Kind {
        Route,
        Gain,
        SceneGo,
        SceneNext,
        ScenePrevious,
        SceneRecall,
        Refresh,
        Undo,
        Subscribe,
        Unsubscribe,
        Released, // a button let go: 0 or F where a press sends 1 or T; nothing to do
    };
    Kind kind = Kind::Refresh;
    int input = 0;        // Route
    int output = 0;       // Route
    bool on = false;      // Route
    int gainSelector = 0; // Gain: 0..47, inputs first
    int gainEntry = 0;    // Gain
    std::string scene;    // SceneRecall: the file name without ".vsk"
    int replyPort = 0;    // Subscribe, Unsubscribe: the port feedback goes to; 0 the sender's
    // Route, Gain, Refresh, Undo: the device's name from "/veskar24/NAME/...";
    // empty for the first device, which the addresses without a name act on.
    std::string device;

    friend bool operator==(const RemoteCommand&, const RemoteCommand&) = default;
};

// Why a message was refused: the second string of "/veskar24/error".
namespace reason {
inline constexpr const char* NotConnected = "not connected";
inline constexpr const char* Protected = "protected output";
inline constexpr const char* UnknownChannel = "unknown channel";
inline constexpr const char* OutOfRange = "value out of range";
inline constexpr const char* UnknownScene = "unknown scene";
inline constexpr const char* WrongTypes = "wrong argument types";
inline constexpr const char* UnknownAddress = "unknown address";
inline constexpr const char* Malformed = "malformed message";
inline constexpr const char* Busy = "busy";
inline constexpr const char* NothingToUndo = "nothing to undo";
inline constexpr const char* NoScenes = "scenes not available";
inline constexpr const char* TooManySubscribers = "too many subscribers";
inline constexpr const char* NotThisComputer = "not on this computer";
inline constexpr const char* ProtectionsUnread = "protections not checked";
inline constexpr const char* NoSceneSelected = "no scene selected";
inline constexpr const char* SceneNotRecalled = "scene not recalled";
inline constexpr const char* UnknownDevice = "unknown device";
// A device answered every command of a scene and its report still differs.
inline constexpr const char* StillDiffers = "still differs";
} // namespace reason

// A checked command, or the reason it was refused.
using Checked = std::variant<RemoteCommand, std::string>;

} // namespace veskar::remote
