#pragma once

#include "panel/program_variables.h"
#include "panel/prompts.h"
#include "protocol/protected_outputs.h"

#include <QString>

#include <cstddef>
#include <optional>

namespace veskar {

// Text1 and Text2 keep at most this much of their text, the latest part.
inline constexpr qsizetype TextBoxLength = 32767;

// What the procedures below the window may read and change on it. Setting a
// crosspoint or a gain raises the window's change handler, exactly as a click.
class Panel {
public:
    virtual ~Panel() = default;

    virtual int crosspointValue(int k) const = 0;
    virtual void setCrosspointValue(int k, int value) = 0;
    // -1 when the list has no entry selected.
    virtual int gainEntry(int g) const = 0;
    // An entry outside 0..24 leaves the list with no selection.
    virtual void setGainEntry(int g, int entry) = 0;
    virtual QString channelName(int n) const = 0;
    virtual void setChannelName(int n, const QString& name) = 0;

    virtual QString hostText() const = 0;
    virtual void setHostText(const QString& text) = 0;
    virtual QString portText() const = 0;
    // Whether a preset's address may go to the address box: nothing when it
    // may (one device, as ever); else the note why the box keeps its own.
    virtual std::optional<QString> refusesPresetAddress(const QString& host) const {
        (void)host;
        return std::nullopt;
    }

    virtual QString sentText() const = 0; // Text1
    virtual void setSentText(const QString& text) = 0;
    virtual void appendSentText(const QString& text) = 0;
    // Text2; the caller keeps the text within TextBoxLength.
    virtual void setReceivedText(const QString& text) = 0;
    virtual void setStatusCaption(const QString& caption) = 0; // Label3
    virtual void setLoadingNoticeVisible(bool visible) = 0;    // Text4
    virtual void setFileMenuEnabled(bool enabled) = 0;

    virtual void LockMatrix() = 0;
    virtual void UnlockMatrix() = 0;

    // The outputs nothing may change; none unless the operator protects one.
    virtual const ProtectedOutputs& protectedOutputs() const {
        static const ProtectedOutputs none;
        return none;
    }

    // A line for the operator that asks for nothing (never a message box):
    // what a step did, or why a request was refused.
    virtual void showNote(const QString& note) { (void)note; }
    // How far a procedure sending a difference has come: `done` of `total`
    // commands answered.
    virtual void showProgress(std::size_t done, std::size_t total) {
        (void)done;
        (void)total;
    }

    virtual Prompts& prompts() = 0;
    virtual ProgramVariables& variables() = 0;
    // The folder that holds the program.
    virtual QString programFolder() const = 0;
};

} // namespace veskar
