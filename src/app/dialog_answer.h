#pragma once

#include <QDialog>
#include <QMetaObject>
#include <QPointer>

#include <coroutine>
#include <optional>
#include <utility>

namespace veskar {

// Awaits a dialog opened with open() or show(): resumes with its result once
// it finishes, or with nothing once it is destroyed unanswered (its window
// closing under it). Either way the awaiting coroutine resumes exactly once,
// from inside the dialog's own signal, while the dialog still exists when it
// finished. Nothing here runs an event loop. Check the result before the
// dialog's QPointer: while it is being destroyed, the pointer still holds it
// and reading it as a dialog is undefined.
//
//     dialog->open();
//     const std::optional<int> result = co_await DialogAnswer(dialog);
class DialogAnswer {
public:
    explicit DialogAnswer(QDialog* dialog) : m_dialog(dialog) {}
    // Moved only before it waits (the compiler may move it into the
    // coroutine's frame): once waiting, its signals hold its address.
    DialogAnswer(DialogAnswer&& other) noexcept : m_dialog(std::move(other.m_dialog)) {
        Q_ASSERT(!other.m_handle);
    }
    DialogAnswer(const DialogAnswer&) = delete;
    DialogAnswer& operator=(const DialogAnswer&) = delete;
    DialogAnswer& operator=(DialogAnswer&&) = delete;
    // A coroutine destroyed while it waits must never be resumed after.
    ~DialogAnswer() { letGo(); }

    // A dialog already gone answers nothing at once.
    bool await_ready() const noexcept { return m_dialog.isNull(); }
    void await_suspend(std::coroutine_handle<> handle) {
        m_handle = handle;
        m_finished = QObject::connect(m_dialog.data(), &QDialog::finished,
                                      [this](int result) { answer(result); });
        m_destroyed = QObject::connect(m_dialog.data(), &QObject::destroyed,
                                       [this] { answer(std::nullopt); });
    }
    std::optional<int> await_resume() const noexcept { return m_result; }

private:
    void letGo() {
        QObject::disconnect(m_finished);
        QObject::disconnect(m_destroyed);
    }
    void answer(std::optional<int> result) {
        // Both ways out are cut before resuming: the resumed coroutine may
        // delete the dialog, and it ends this awaiter with its expression.
        letGo();
        m_result = result;
        if (auto handle = std::exchange(m_handle, {}))
            handle.resume();
    }

    QPointer<QDialog> m_dialog;
    std::coroutine_handle<> m_handle;
    QMetaObject::Connection m_finished;
    QMetaObject::Connection m_destroyed;
    std::optional<int> m_result;
};

} // namespace veskar
