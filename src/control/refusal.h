#pragma once

#include <QString>

#include <cstddef>
#include <optional>
#include <string>

namespace veskar {

// Why something the operator or a controller asked for was not done: its
// kind, the words the operator reads and the reason a remote controller is
// sent. Nothing is matched back from the words.
class Refusal {
public:
    enum class Kind {
        Busy,            // a preset, a step or a connect is under way
        NotConnected,    // no device has reported on this connection
        NothingToUndo,   // or nothing to redo
        NoSceneSelected, // Go with no scene selected
        UnknownScene,    // no scene of that name in the folder
        UnreadableScene, // its file fails the preset check
        NotFinished,     // it started and did not end (a loss, the panel closing)
        StillDiffers,    // it ended, every command answered, and the device differs
    };

    // `action` is what the operator chose: "Undo", "Go", "Recall".
    static Refusal busy(const QString& action) { return {Kind::Busy, action}; }
    static Refusal notConnected() { return {Kind::NotConnected, {}}; }
    static Refusal nothingToUndo() { return {Kind::NothingToUndo, {}}; }
    static Refusal noSceneSelected() { return {Kind::NoSceneSelected, {}}; }
    static Refusal unknownScene(const QString& name) { return {Kind::UnknownScene, name}; }
    // `problem` as the preset check words it, `words` as the File menu does.
    static Refusal unreadableScene(const QString& problem, const QString& words);
    static Refusal notFinished(const QString& name) { return {Kind::NotFinished, name}; }
    // The recall of `name` ended with `left` routes and gains the device
    // does not hold as asked.
    static Refusal stillDiffers(const QString& name, std::size_t left);

    Kind kind() const { return m_kind; }
    // The sentence for the note line or the log.
    QString words() const;
    // The reason in a line: the preset check's own words for a scene's file,
    // "still differs: 3 differences" for a device left different, else the
    // words.
    QString reasonText() const;
    // The panel's own message box for it ("No such Name", "Please Connect"),
    // or empty when it is told as a note.
    QString box() const;
    // What a remote controller is answered.
    std::string oscReason() const;

private:
    Refusal(Kind kind, QString detail) : m_kind(kind), m_detail(std::move(detail)) {}

    Kind m_kind;
    QString m_detail;
    QString m_words;
};

// Done, or why not.
using Refused = std::optional<Refusal>;

} // namespace veskar
