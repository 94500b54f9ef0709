// The Edit menu: undo and redo of confirmed steps, and protected outputs.
#include "app/main_window.h"

#include "app/protection_look.h"
#include "app/scene_dock.h"
#include "app/undo_keys.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QToolTip>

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
    connect(&m_control.protections(), &Protections::uncheckedChanged, ProtectionsCheckedAction,
            &QAction::setVisible);
    // Shortcuts work with the menu closed.
    addActions({UndoAction, RedoAction, ProtectAction});
    m_undoKeys = new UndoKeys(this);
    m_undoKeys->watch(txtHost);
    for (int n = 0; n < NameCount; ++n)
        m_undoKeys->watch(m_page->controls().name(n));

    // F10 opens the menu bar from the keyboard; Ctrl+Q closes the panel by
    // the same road as the close box.
    auto* menuKey = new QAction(this);
    menuKey->setShortcut(QKeySequence(Qt::Key_F10));
    connect(menuKey, &QAction::triggered, this, [this] {
        // The first menu that can open: File waits for the device's routing.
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
        if (const int output = focusedOutput())
            toggleProtection(output);
        else
            showNote(QStringLiteral("Choose an output first: its name, gain or a box of its row."));
    });
    connect(Edit, &QMenu::aboutToShow, this, [this] {
        const int output = focusedOutput();
        ProtectAction->setChecked(output != 0 && m_control.protectedOutputs().contains(output));
    });

    for (int output = 1; output <= ChannelsPerSide; ++output) {
        QLineEdit* name = m_page->controls().name(ChannelsPerSide + output - 1);
        name->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(name, &QWidget::customContextMenuRequested, this, [this, name, output](QPoint at) {
            std::unique_ptr<QMenu> menu(name->createStandardContextMenu());
            menu->addSeparator();
            QAction* protect = menu->addAction(QStringLiteral("Protect Output"));
            protect->setCheckable(true);
            protect->setChecked(m_control.protectedOutputs().contains(output));
            if (menu->exec(name->mapToGlobal(at)) == protect)
                toggleProtection(output);
        });
    }

    connect(&m_control, &DeviceController::undoChanged, this, &VESKAR24form::updateEditMenu);
    connect(&m_control, &DeviceController::stepRecorded, this, [this] { m_undoKeys->stepTaken(); });
    updateEditMenu();
}

void VESKAR24form::updateEditMenu() {
    UndoAction->setText(m_control.undoText());
    RedoAction->setText(m_control.redoText());
    UndoAction->setEnabled(m_control.canUndo());
    RedoAction->setEnabled(m_control.canRedo());
}

void VESKAR24form::undo() {
    m_control.undo();
}

void VESKAR24form::redo() {
    m_control.redo();
}

int VESKAR24form::focusedOutput() const {
    const QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return 0;
    for (int output = 1; output <= ChannelsPerSide; ++output) {
        const int n = ChannelsPerSide + output - 1;
        if (focus == m_page->controls().name(n) || focus == m_page->controls().gain(n))
            return output;
    }
    for (int k = 0; k < CrosspointCount; ++k)
        if (focus == m_page->controls().box(k))
            return crosspointOutput(k);
    return 0;
}

void VESKAR24form::toggleProtection(int output) {
    m_control.toggleProtection(output);
    ProtectAction->setChecked(m_control.protectedOutputs().contains(output));
}

void VESKAR24form::protectionsChecked() {
    m_control.protectionsChecked();
}

} // namespace veskar
