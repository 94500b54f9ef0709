#pragma once

#include <QString>

#include <functional>
#include <vector>

namespace veskar {

// How one procedure run on a stack of its own ended.
struct ProcedureEnd {
    // It threw: caught on its own stack, reported here and in the log.
    bool threw = false;
    QString failure;
};

// Procedures on stacks of their own, on the GUI thread (widgets and sockets
// stay there), so that two of them wait side by side instead of one inside
// the other. A wait on such a stack yields to the main stack; the main stack
// handles events and resumes every waiting stack, so each checks its own
// condition. They are resumed too whenever the event loop is about to sleep,
// so a box's own loop or the main loop never holds them. Only the main stack
// resumes one. A box opened on a procedure's stack holds every other stack
// until it closes: choose files and ask questions before the procedure starts.
class ProcedureStacks {
public:
    using Procedure = std::function<void()>;
    using Ended = std::function<void(const ProcedureEnd&)>;

    // Starts a procedure on a stack of its own and returns once it waits or
    // has ended (on a procedure's stack: at once; the main stack starts it).
    // `ended` is told how it ended, on its stack, as its last act. Whoever
    // starts one calls finishAll() before the objects it uses die.
    static void start(Procedure procedure, Ended ended = {});
    // Drives every stack to its end, handling events meanwhile; on the main
    // stack only. Closing calls it once every wait has been told to give up.
    static void finishAll();

    // Runs each procedure on a stack of its own and returns once every one
    // has ended, waiting (with events handled) on the caller's stack. Closing
    // does not cut this wait short: the procedures' own waits give up, and no
    // stack outlives the objects it uses.
    static std::vector<ProcedureEnd> runAtOnce(const std::vector<Procedure>& procedures);

    // The caller runs on a procedure's own stack.
    static bool onProcedureStack();
    // Which stack the caller runs on; nothing for the main stack.
    using StackId = const void*;
    static StackId currentStack();
    // While one lives, that stack is not resumed: a procedure run inside
    // another's step (a recall chosen while a load lets the device settle)
    // ends before the one it joined goes on, as when one runs inside the
    // other's wait. Nothing for the caller's own stack or the main stack.
    class Hold {
    public:
        explicit Hold(StackId stack);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        StackId m_stack;
    };
    // How many procedures' stacks are alive.
    static int alive();

    // One turn of a wait. On a procedure's stack: back to the main stack
    // until the next round (`began`: the wait has just begun, so the
    // procedure got on since it was last resumed). On the main stack, or in
    // an event loop a stack runs itself (a box it opened, which holds the
    // other stacks until it closes): handles events, sleeping until one
    // comes, then resumes the waiting stacks from the main stack.
    static void waitTurn(bool began);
    // On the main stack: resumes every waiting stack once. Elsewhere nothing.
    static void resumeWaiting();
};

} // namespace veskar
