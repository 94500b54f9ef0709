#pragma once

#include "protocol/protected_outputs.h"

#include <optional>
#include <string>
#include <string_view>

namespace veskar {

// The protections file as both the panel and veskar24ctl read it, in plain
// C++ so that the client can honour the panel's protections without loading
// Qt: one rule for where it lies, what it is named and what it must hold.

// "<data folder>/veskar24/veskar24/protections": $XDG_DATA_HOME, else
// $HOME/.local/share, as the panel's other data are found.
std::string protectionsFolder();

// Only what is safe in a file name on every system: an address is left as
// it is, anything else becomes "_" (no hidden file, no "..", never empty).
std::string deviceFileNamePart(std::string_view text);
// "<folder>/<name>.protected" for a device key or a former name.
std::string protectionsPathFor(std::string_view folder, std::string_view name);

// The file's text, and back: nothing (with why in `problem`) when it is not
// such a file.
std::string encodeProtections(const ProtectedOutputs& outputs);
std::optional<ProtectedOutputs> decodeProtections(std::string_view bytes, std::string* problem);

struct ProtectionsFileRead {
    enum class State { None, Read, Damaged };
    State state = State::None;
    ProtectedOutputs outputs;
    std::string problem; // Damaged: what is wrong with it
};
// Reads the file at `path` whole or not at all: no file is None; a link to
// nothing, a folder, a file too large or unreadable, or one that does not
// decode is Damaged.
ProtectionsFileRead readProtectionsFile(const std::string& path);

// Beside a device's file while a damage has not been checked in the panel.
std::string uncheckedPathOf(const std::string& path);

struct DeviceProtectionsRead {
    ProtectionsFileRead file;
    std::string path; // the file read: the device's own, or its former name's
    // A damaged file was found and the operator has not yet said the
    // protections were checked since.
    bool unchecked = false;
};
// The protections kept in `folder` for the device keyed `key`. Earlier
// versions kept them under the address as it was typed (`formerName`,
// "localhost"): read from there while the device has no file of its own.
DeviceProtectionsRead readDeviceProtections(std::string_view folder, std::string_view key,
                                            std::string_view formerName);

} // namespace veskar
