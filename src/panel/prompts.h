#pragma once

#include <QString>

#include <optional>

namespace veskar {

// What a file dialog is asked for. The filter's description carries its
// pattern in brackets, as the dialog reads it.
struct FileDialogRequest {
    QString filterDescription;
    QString defaultSuffix; // without the dot; empty for none
    QString initialFolder;
    bool confirmOverwrite = false;
    bool mustExist = false;
};

// Every modal question the panel asks the operator. Tests script it so that
// nothing ever blocks on a window.
class Prompts {
public:
    virtual ~Prompts() = default;
    // A modal box titled "VESKAR24" with the text, no icon and one OK button.
    virtual void message(const QString& text) = 0;
    // Closes a box of message() with this text that is still open, as OK
    // would: what it told is no longer so.
    virtual void withdraw(const QString& text) { (void)text; }
    // The chosen file's full path, or nothing when the operator cancelled.
    virtual std::optional<QString> openFile(const FileDialogRequest& request) = 0;
    virtual std::optional<QString> saveFile(const FileDialogRequest& request) = 0;
};

} // namespace veskar
