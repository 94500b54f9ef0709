#include "link/procedure_stacks.h"

#include "link/procedure_stack.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <QtGlobal>

#include <algorithm>
#include <exception>
#include <memory>
#include <new>
#include <utility>

namespace veskar {

namespace {

struct Running {
    std::unique_ptr<ProcedureStack> stack;
    // It got on since it was resumed: began a new wait, or ended.
    bool progressed = false;
    // The event loops open when it was resumed: one more is a box of its own.
    int loopLevel = 0;
    // Held by a procedure that joined its step: not resumed meanwhile.
    int holds = 0;
};

struct Stacks {
    std::vector<std::unique_ptr<Running>> running;
    Running* current = nullptr;
    bool resuming = false;
    QPointer<QAbstractEventDispatcher> hooked;
};

thread_local Stacks stacks;

// Whenever the event loop (the main one, a box's, a wait's) is about to
// sleep or has woken, the waiting stacks check their conditions.
void hookDispatcher() {
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher || stacks.hooked == dispatcher)
        return;
    stacks.hooked = dispatcher;
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher,
                     &ProcedureStacks::resumeWaiting);
    QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, dispatcher,
                     &ProcedureStacks::resumeWaiting);
}

bool resumeOne(Running& one) {
    stacks.current = &one;
    one.progressed = false;
    one.loopLevel = QThread::currentThread()->loopLevel();
    one.stack->resume();
    stacks.current = nullptr;
    return one.progressed || one.stack->ended();
}

// What a stack did may let another wait end (a procedure's end, the caller's
// wait for it): the loop must not go to sleep before it looks again.
void wakeDispatcher() {
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        dispatcher->wakeUp();
}

void handleEventsOrSleep() {
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

QString failureOf(const std::exception_ptr& thrown) {
    try {
        std::rethrow_exception(thrown);
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("an exception of unknown type");
    }
}

Running* runningOf(ProcedureStacks::StackId stack) {
    for (const auto& one : stacks.running)
        if (one.get() == stack)
            return one.get();
    return nullptr;
}

} // namespace

ProcedureStacks::StackId ProcedureStacks::currentStack() {
    return stacks.current;
}

ProcedureStacks::Hold::Hold(StackId stack) : m_stack(stack == currentStack() ? nullptr : stack) {
    if (Running* one = runningOf(m_stack))
        ++one->holds;
}

ProcedureStacks::Hold::~Hold() {
    if (Running* one = runningOf(m_stack)) {
        --one->holds;
        wakeDispatcher(); // it may go on now
    }
}

bool ProcedureStacks::onProcedureStack() {
    return stacks.current != nullptr;
}

int ProcedureStacks::alive() {
    return static_cast<int>(stacks.running.size());
}

void ProcedureStacks::resumeWaiting() {
    if (stacks.current || stacks.resuming || stacks.running.empty())
        return;
    stacks.resuming = true;
    bool progressed = false;
    // By index: a procedure may start stacks of its own, which join this round.
    for (std::size_t i = 0; i < stacks.running.size(); ++i)
        if (Running& one = *stacks.running[i]; one.holds == 0)
            progressed = resumeOne(one) || progressed;
    std::erase_if(stacks.running, [](const auto& one) { return one->stack->ended(); });
    stacks.resuming = false;
    if (progressed)
        wakeDispatcher();
}

void ProcedureStacks::waitTurn(bool began) {
    // Inside a loop the stack opened itself (a box), the wait handles the
    // events there as a nested one does: yielding would leave the loop open
    // beneath the main stack's, which must end first. The other stacks wait
    // for the box to close.
    if (Running* one = stacks.current;
        one && QThread::currentThread()->loopLevel() == one->loopLevel) {
        one->progressed = began;
        one->stack->yield();
        return;
    }
    handleEventsOrSleep();
    resumeWaiting();
}

void ProcedureStacks::start(Procedure procedure, Ended ended) {
    hookDispatcher();
    auto body = [procedure = std::move(procedure), ended] {
        // Nothing thrown may leave its own stack.
        ProcedureEnd end;
        try {
            procedure();
        } catch (...) {
            end = {true, failureOf(std::current_exception())};
            qWarning("A procedure ended with an exception: %s", qPrintable(end.failure));
        }
        if (ended)
            ended(end);
    };
    auto one = std::make_unique<Running>();
    try {
        one->stack = std::make_unique<ProcedureStack>(std::move(body));
    } catch (const std::bad_alloc&) {
        qWarning("A procedure did not start: no memory for its stack");
        if (ended)
            ended({true, QStringLiteral("no memory for its stack")});
        return;
    }
    Running& started = *one;
    stacks.running.push_back(std::move(one));
    // The main stack runs it to its first wait; a procedure's stack leaves
    // it to the main stack's next round.
    if (stacks.current || stacks.resuming)
        return;
    const bool progressed = resumeOne(started);
    std::erase_if(stacks.running, [](const auto& running) { return running->stack->ended(); });
    if (progressed)
        wakeDispatcher();
}

std::vector<ProcedureEnd> ProcedureStacks::runAtOnce(const std::vector<Procedure>& procedures) {
    std::vector<ProcedureEnd> ends(procedures.size());
    std::size_t left = procedures.size();
    for (std::size_t i = 0; i < procedures.size(); ++i)
        start(procedures[i], [&ends, &left, i](const ProcedureEnd& end) {
            ends[i] = end;
            --left;
        });
    bool began = true;
    while (left > 0)
        waitTurn(std::exchange(began, false));
    return ends;
}

void ProcedureStacks::finishAll() {
    if (stacks.current)
        return;
    while (!stacks.running.empty()) {
        handleEventsOrSleep();
        resumeWaiting();
    }
}

} // namespace veskar
