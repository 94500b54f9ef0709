#pragma once

#include <ucontext.h>

#include <cstddef>
#include <functional>

namespace veskar {

// One procedure's own stack and the place it stopped at, on the GUI thread.
// The main stack resumes it; it runs until it yields or its body returns,
// then the main stack goes on where it left it. The body must not throw: an
// exception cannot unwind across to the stack that resumed it.
class ProcedureStack {
public:
    // Generous: a procedure may run a widget's code (a signal drawing the
    // page, a box's own event loop painting text), which takes hundreds of
    // KB at times, more under the address sanitizer. The pages are mapped
    // on first touch, so a stack costs only what it used.
    static constexpr std::size_t Size = std::size_t{2} << 20;

    // Throws std::bad_alloc when no memory can be mapped for it.
    explicit ProcedureStack(std::function<void()> body);
    ~ProcedureStack();
    ProcedureStack(const ProcedureStack&) = delete;
    ProcedureStack& operator=(const ProcedureStack&) = delete;

    bool ended() const { return m_ended; }
    // From the main stack: runs the body until it yields or ends.
    void resume();
    // From the body: back to the main stack, until resumed.
    void yield();

private:
    static void entry(unsigned high, unsigned low);

    std::function<void()> m_body;
    // The guard page below the stack: an overflow faults at once instead of
    // writing over whatever lies beneath.
    void* m_mapping = nullptr;
    std::size_t m_mapped = 0;
    char* m_base = nullptr;
    ucontext_t m_context{};
    ucontext_t m_resumer{};
    // What the address sanitizer keeps of this stack while it is away.
    void* m_fakeStack = nullptr;
    bool m_ended = false;
};

} // namespace veskar
