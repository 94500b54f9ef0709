// The Edit menu: undo and redo of confirmed steps, and protected outputs.
#include "app/main_window.h"

#include "app/offline_page.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace veskar {

void VESKAR24form::buildEditMenu() {
    Edit = new QMenu(QStringLiteral("&Edit"), this);
    Edit->setObjectName(QStringLiteral("Edit"));
    menuBar()->insertMenu(About, Edit);
    UndoAction = Edit->addAction(QStringLiteral("&Undo"));
    UndoAction->setObjectName(QStringLiteral("Undo"));
    UndoAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    RedoAction = Edit->addAction(QStringLiteral("&Redo"));
    RedoAction->setObjectName(QStringLiteral("Redo"));
    RedoAction->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    Edit->addSeparator();
    ProtectAction = Edit->addAction(QStringLiteral("&Protect Output"));
    ProtectAction->setObjectName(QStringLiteral("ProtectOutput"));
    ProtectAction->setCheckable(true);
    ProtectAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    // Shown only while a damaged protections file holds back remote changes.
    ProtectionsCheckedAction = Edit->addAction(QStringLiteral("Protections &Checked"));
    ProtectionsCheckedAction->setObjectName(QStringLiteral("ProtectionsChecked"));
    ProtectionsCheckedAction->setVisible(false);
    connect(ProtectionsCheckedAction, &QAction::triggered, this, &VESKAR24form::protectionsChecked);
    // Shortcuts work with the menu closed.
    addActions({UndoAction, RedoAction, ProtectAction});

    // F10 opens the menu bar from the keyboard; Ctrl+Q closes the panel by
    // the same road as the close box.
    auto* menuKey = new QAction(this);
    menuKey->setShortcut(QKeySequence(Qt::Key_F10));
    connect(menuKey, &QAction::triggered, this, [this] {
        // The first menu that can open: File, whose Open Preset for Editing
        // needs no device.
        for (QAction* entry : menuBar()->actions())
            if (entry->menu() && entry->isEnabled()) {
                menuBar()->setActiveAction(entry);
                return;
            }
    });
    auto* quit = new QAction(this);
    quit->setObjectName(QStringLiteral("Quit"));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(quit, &QAction::triggered, this, &QWidget::close);
    addActions({menuKey, quit});
    connect(UndoAction, &QAction::triggered, this, &VESKAR24form::undo);
    connect(RedoAction, &QAction::triggered, this, &VESKAR24form::redo);
    connect(ProtectAction, &QAction::triggered, this, [this] {
        if (const int output = page().focusedOutput())
            toggleProtection(output);
        else
            page().showNote(
                QStringLiteral("Choose an output first: its name, gain or a box of its row."));
    });
    connect(Edit, &QMenu::aboutToShow, this, [this] {
        const int output = page().focusedOutput();
        ProtectAction->setChecked(output != 0 && controller().protectedOutputs().contains(output));
    });
}

void VESKAR24form::updateEditMenu() {
    // A preset opened for editing takes back its own edits.
    if (OfflinePage* offline = shownOffline()) {
        const PresetEdits& edits = offline->edits();
        const auto caption = [](const QString& verb, const QString& step) {
            return step.isEmpty() ? verb : verb + QLatin1Char(' ') + step;
        };
        UndoAction->setText(caption(QStringLiteral("&Undo"), edits.undoCaption()));
        RedoAction->setText(caption(QStringLiteral("&Redo"), edits.redoCaption()));
        UndoAction->setEnabled(edits.canUndo());
        RedoAction->setEnabled(edits.canRedo());
        return;
    }
    // With several devices, the caption says which one it acts on.
    const QString device =
        deviceCount() > 1 ? QStringLiteral(" (%1)").arg(m_set.label(shownIndex())) : QString();
    UndoAction->setText(controller().undoText() + device);
    RedoAction->setText(controller().redoText() + device);
    UndoAction->setEnabled(controller().canUndo());
    RedoAction->setEnabled(controller().canRedo());
}

QCoro::Task<> VESKAR24form::undo() {
    if (OfflinePage* offline = shownOffline()) {
        offline->undo();
        co_return;
    }
    co_await controller().undo();
}

QCoro::Task<> VESKAR24form::redo() {
    if (OfflinePage* offline = shownOffline()) {
        offline->redo();
        co_return;
    }
    co_await controller().redo();
}

void VESKAR24form::toggleProtection(int output) {
    controller().toggleProtection(output);
    ProtectAction->setChecked(controller().protectedOutputs().contains(output));
}

void VESKAR24form::protectionsChecked() {
    controller().protectionsChecked();
}

} // namespace veskar
