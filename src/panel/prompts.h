#pragma once

#include <QCoro/QCoroTask>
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
    // The device the dialog acts on, named in its title beside others;
    // empty for a panel of one device, whose dialogs keep their titles.
    QString device;
};

// Every modal question the panel asks the operator. A box or dialog opens
// and returns at once: nothing waits inside it. A procedure that needs the
// answer awaits it; tests script it so that nothing ever waits on a window.
class Prompts {
public:
    virtual ~Prompts() = default;
    // A modal box titled "VESKAR24" with the text, no icon and one OK button.
    // It opens and returns: nobody waits for OK.
    virtual void message(const QString& text) = 0;
    // Closes a box of message() with this text that is still open, as OK
    // would: what it told is no longer so.
    virtual void withdraw(const QString& text) { (void)text; }
    // The chosen file's full path, or nothing when the operator cancelled or
    // the dialog was closed under the procedure (the panel closing).
    virtual QCoro::Task<std::optional<QString>> openFile(FileDialogRequest request) = 0;
    virtual QCoro::Task<std::optional<QString>> saveFile(FileDialogRequest request) = 0;
};

} // namespace veskar
