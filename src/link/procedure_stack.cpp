#include "link/procedure_stack.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <new>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#define VESKAR_ASAN_FIBERS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VESKAR_ASAN_FIBERS 1
#endif
#endif
#ifdef VESKAR_ASAN_FIBERS
#include <sanitizer/common_interface_defs.h>
#endif

namespace veskar {

namespace {

// The main stack's bounds, as the sanitizer reported them on the way in:
// the way back switches to them.
struct Bounds {
    const void* bottom = nullptr;
    std::size_t size = 0;
};
thread_local Bounds mainStack;

// The address sanitizer must be told of every switch, or it takes the other
// stack's frames for an overflow and its fake frames for leaks.
void startSwitch([[maybe_unused]] void** fakeStack, [[maybe_unused]] const void* bottom,
                 [[maybe_unused]] std::size_t size) {
#ifdef VESKAR_ASAN_FIBERS
    __sanitizer_start_switch_fiber(fakeStack, bottom, size);
#endif
}

void finishSwitch([[maybe_unused]] void* fakeStack, [[maybe_unused]] Bounds* from) {
#ifdef VESKAR_ASAN_FIBERS
    __sanitizer_finish_switch_fiber(fakeStack, from ? &from->bottom : nullptr,
                                    from ? &from->size : nullptr);
#endif
}

} // namespace

ProcedureStack::ProcedureStack(std::function<void()> body) : m_body(std::move(body)) {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    m_mapped = Size + page;
    m_mapping = mmap(nullptr, m_mapped, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK | MAP_NORESERVE, -1, 0);
    if (m_mapping == MAP_FAILED) {
        m_mapping = nullptr;
        throw std::bad_alloc();
    }
    // Stacks grow down: the guard is the lowest page.
    if (mprotect(m_mapping, page, PROT_NONE) != 0) {
        munmap(m_mapping, m_mapped);
        throw std::bad_alloc();
    }
    m_base = static_cast<char*>(m_mapping) + page;
    getcontext(&m_context);
    m_context.uc_stack.ss_sp = m_base;
    m_context.uc_stack.ss_size = Size;
    m_context.uc_link = nullptr;
    // makecontext passes ints only: the pointer goes in two halves.
    const auto self = reinterpret_cast<std::uintptr_t>(this);
    makecontext(&m_context, reinterpret_cast<void (*)()>(&ProcedureStack::entry), 2,
                static_cast<unsigned>(static_cast<std::uint64_t>(self) >> 32),
                static_cast<unsigned>(self & 0xffffffffu));
}

ProcedureStack::~ProcedureStack() {
    if (m_mapping)
        munmap(m_mapping, m_mapped);
}

void ProcedureStack::entry(unsigned high, unsigned low) {
    auto* self = reinterpret_cast<ProcedureStack*>(
        static_cast<std::uintptr_t>((static_cast<std::uint64_t>(high) << 32) | low));
    finishSwitch(nullptr, &mainStack);
    self->m_body();
    self->m_ended = true;
    // Never resumed again: the sanitizer drops this stack's fake frames.
    startSwitch(nullptr, mainStack.bottom, mainStack.size);
    setcontext(&self->m_resumer);
}

void ProcedureStack::resume() {
    if (m_ended)
        return;
    void* fakeStack = nullptr;
    startSwitch(&fakeStack, m_base, Size);
    swapcontext(&m_resumer, &m_context);
    finishSwitch(fakeStack, nullptr);
}

void ProcedureStack::yield() {
    startSwitch(&m_fakeStack, mainStack.bottom, mainStack.size);
    swapcontext(&m_context, &m_resumer);
    finishSwitch(m_fakeStack, &mainStack);
}

} // namespace veskar
