/*
 * A dock that mirrors a SceneCue: its list and selection are redrawn from the cue's listChanged
 * and selectionChanged signals, and a row the operator picks goes back through select(). Next and
 * Previous act on the cue directly, while Go, Save and a new folder are only emitted as signals
 * for others to carry out. m_showing is raised while the dock itself changes the list, so its own
 * changes are not sent back to the cue as the operator's. The questions it asks go through the
 * replaceable askName, askReplace and askFolder hooks, which default to coroutine dialogs opened
 * with open().
 */
#include "app/scene_dock.h"

#include "app/dialog_answer.h"
#include "app/yes_no_box.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QStyle>

namespace veskar {

namespace {

// The accessible name drops the & of the keyboard mnemonic; auto-default is off because Enter is
// handled by the dock's event filter, once per press.
QPushButton* makeButton(const QString& text, const QString& object, const QString& description,
                        QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(object);
    button->setAccessibleName(QString(text).remove(u'&'));
    button->setAccessibleDescription(description);
    button->setToolTip(description);
    button->setAutoDefault(false);
    return button;
}

} // namespace

SceneDock::SceneDock(SceneCue& cue, QWidget* parent)
    : QDockWidget(QStringLiteral("Scenes"), parent), m_cue(cue) {
    setObjectName(QStringLiteral("SceneDock"));
    setAllowedAreas(Qt::RightDockWidgetArea);
    // Moving it about would change the window's size under the operator.
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetFloatable);

    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("sceneBody"));
    body->setMinimumWidth(200);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(6, 6, 6, 6);

    auto* folderRow = new QHBoxLayout;
    folderLabel = new QLabel(body);
    folderLabel->setObjectName(QStringLiteral("sceneFolder"));
    folderLabel->setTextFormat(Qt::PlainText);
    folderLabel->setMinimumWidth(1); // a long path is cut, not the dock widened
    folderButton = makeButton(QStringLiteral("Folder\u2026"), QStringLiteral("sceneFolderButton"),
                              QStringLiteral("Choose the folder the scenes are read from"), body);
    folderRow->addWidget(folderLabel, 1);
    folderRow->addWidget(folderButton);
    column->addLayout(folderRow);

    list = new QListWidget(body);
    list->setObjectName(QStringLiteral("sceneList"));
    list->setAccessibleName(QStringLiteral("Scenes"));
    list->setAccessibleDescription(
        QStringLiteral("Space or Enter recalls the selected scene and selects the next"));
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setUniformItemSizes(true);
    // The filter turns plain Enter or Space on the list into a Go.
    list->installEventFilter(this);
    column->addWidget(list, 1);

    auto* moveRow = new QHBoxLayout;
    previousButton =
        makeButton(QStringLiteral("Previous"), QStringLiteral("scenePrevious"),
                   QStringLiteral("Select the scene before, without recalling it"), body);
    goButton =
        makeButton(QStringLiteral("Go"), QStringLiteral("sceneGo"),
                   QStringLiteral("Recall the selected scene's changes and select the next"), body);
    nextButton = makeButton(QStringLiteral("Next"), QStringLiteral("sceneNext"),
                            QStringLiteral("Select the scene after, without recalling it"), body);
    moveRow->addWidget(previousButton);
    moveRow->addWidget(goButton);
    moveRow->addWidget(nextButton);
    column->addLayout(moveRow);
    progressLabel = new QLabel(body);
    progressLabel->setObjectName(QStringLiteral("sceneProgress"));
    progressLabel->setTextFormat(Qt::PlainText);
    progressLabel->setMinimumWidth(1);
    progressLabel->setAccessibleName(QStringLiteral("Go progress"));
    column->addWidget(progressLabel);
    saveButton =
        makeButton(QStringLiteral("Save Current as Scene\u2026"), QStringLiteral("sceneSave"),
                   QStringLiteral("Save what the panel shows as a new scene here"), body);
    column->addWidget(saveButton);
    setWidget(body);
    for (QPushButton* button : {folderButton, previousButton, goButton, nextButton, saveButton})
        button->installEventFilter(this);
    setTabOrder(folderButton, list);
    setTabOrder(list, previousButton);
    setTabOrder(previousButton, goButton);
    setTabOrder(goButton, nextButton);
    setTabOrder(nextButton, saveButton);

    askName = [this] { return nameByDialog(); };
    askReplace = [this](QString name) { return replaceByDialog(std::move(name)); };
    askFolder = [this](QString from) { return folderByDialog(std::move(from)); };

    connect(&m_cue, &SceneCue::listChanged, this, &SceneDock::showList);
    connect(&m_cue, &SceneCue::selectionChanged, this, &SceneDock::showSelection);
    // Row changes made while the dock redraws itself are ignored; only the operator's reach the
    // cue.
    connect(list, &QListWidget::currentRowChanged, this, [this](int row) {
        if (m_showing)
            return;
        m_cue.select(row);
    });
    // Go is handed on as a signal, whereas Next and Previous only move the cue's selection.
    connect(goButton, &QPushButton::clicked, this, [this] { Q_EMIT goRequested(); });
    connect(nextButton, &QPushButton::clicked, &m_cue, &SceneCue::next);
    connect(previousButton, &QPushButton::clicked, &m_cue, &SceneCue::previous);
    connect(folderButton, &QPushButton::clicked, this, [this] { chooseFolder(); });
    connect(saveButton, &QPushButton::clicked, this, [this] { chooseName(); });
    updateButtons();
}

// The dialogs are the dock's children: the dock going takes them with it,
// and their waits resume with nothing without touching the dock.
QCoro::Task<std::optional<QString>> SceneDock::nameByDialog() {
    // The QPointer turns null if the dialog is destroyed during the wait, which the check after
    // the await relies on before reading textValue.
    QPointer<QInputDialog> dialog = new QInputDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Save Current as Scene"));
    dialog->setLabelText(QStringLiteral("Scene name:"));
    dialog->setTextEchoMode(QLineEdit::Normal);
    dialog->open();
    // An empty result compares unequal to Accepted, so it counts as a cancel.
    const std::optional<int> result = co_await DialogAnswer(dialog);
    if (result != QDialog::Accepted || !dialog)
        co_return std::nullopt;
    co_return dialog->textValue();
}

QCoro::Task<bool> SceneDock::replaceByDialog(QString name) {
    return askYesNo(this, QStringLiteral("The scene \"%1\" exists. Replace it?").arg(name));
}

QCoro::Task<std::optional<QString>> SceneDock::folderByDialog(QString from) {
    QPointer<QFileDialog> dialog = new QFileDialog(this, QStringLiteral("Scene Folder"), from);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    dialog->open();
    const std::optional<int> result = co_await DialogAnswer(dialog);
    // No selected file, or an empty path, counts as a cancel as well.
    if (result != QDialog::Accepted || !dialog || dialog->selectedFiles().isEmpty())
        co_return std::nullopt;
    const QString folder = dialog->selectedFiles().constFirst();
    co_return folder.isEmpty() ? std::nullopt : std::optional<QString>(folder);
}

QCoro::Task<> SceneDock::chooseFolder() {
    // The dock may be destroyed while the dialog waits; the guard keeps the signal from being
    // emitted on a dock that is gone.
    QPointer<SceneDock> self(this);
    const auto folder = co_await askFolder(m_cue.folder());
    if (self && folder)
        Q_EMIT folderChosen(*folder);
}

QCoro::Task<> SceneDock::chooseName() {
    // Same guard as chooseFolder: emit only if the dock outlived the wait and a name came back.
    QPointer<SceneDock> self(this);
    const auto name = co_await askName();
    if (self && name)
        Q_EMIT saveRequested(*name);
}

void SceneDock::showProgress(const QString& text) {
    progressLabel->setText(text);
    progressLabel->setToolTip(text);
}

// Go and Save depend on readiness, so their enabled state is recomputed at once.
void SceneDock::setDeviceReady(bool ready) {
    m_deviceReady = ready;
    updateButtons();
}

void SceneDock::showList() {
    const SceneList& scenes = m_cue.current();
    folderLabel->setText(QDir::toNativeSeparators(scenes.folder()));
    folderLabel->setToolTip(QDir::toNativeSeparators(scenes.folder()));
    // Clearing and refilling the list moves its current row; m_showing keeps that from reaching
    // the cue as a selection.
    m_showing = true;
    list->clear();
    const QIcon warning = style()->standardIcon(QStyle::SP_MessageBoxWarning);
    const QColor grey = palette().color(QPalette::Disabled, QPalette::Text);
    for (int row = 0; row < scenes.size(); ++row) {
        const Scene& scene = scenes.scenes()[static_cast<std::size_t>(row)];
        const bool last = scenes.isLastRecalled(row);
        auto* item =
            new QListWidgetItem((last ? QStringLiteral("\u25b6 ") : QString()) + scene.name, list);
        // The spoken text joins its parts with commas, e.g. a last-recalled scene "Intro" reads
        // "Intro, last recalled"; an invalid one adds its problem.
        QStringList spoken{scene.name};
        if (last) {
            QFont bold = item->font();
            bold.setBold(true);
            item->setFont(bold);
            spoken << QStringLiteral("last recalled");
        }
        if (!scene.valid()) {
            item->setIcon(warning);
            item->setForeground(grey);
            item->setToolTip(*scene.problem);
            spoken << QStringLiteral("not a valid preset: ") + *scene.problem;
        } else {
            item->setToolTip(QDir::toNativeSeparators(scene.path));
        }
        item->setData(Qt::AccessibleTextRole, spoken.join(QStringLiteral(", ")));
    }
    m_showing = false;
    // The refill lost the current row, so the cue's selection is put back and the buttons updated.
    showSelection();
}

void SceneDock::showSelection() {
    const int selected = m_cue.current().selected();
    m_showing = true;
    list->setCurrentRow(selected);
    // A selection of -1 means none; clearing the selection also drops any highlighted row.
    if (selected < 0)
        list->clearSelection();
    m_showing = false;
    if (QListWidgetItem* item = list->currentItem())
        list->scrollToItem(item);
    updateButtons();
}

void SceneDock::updateButtons() {
    const SceneList& scenes = m_cue.current();
    const bool any = scenes.size() > 0;
    // Go needs a reporting device and a selected scene, Next and Previous just some scene to move
    // through, Save a reporting device and a folder to write into.
    goButton->setEnabled(m_deviceReady && scenes.selectedScene() != nullptr);
    nextButton->setEnabled(any);
    previousButton->setEnabled(any);
    saveButton->setEnabled(m_deviceReady && !scenes.folder().isEmpty());
}

void SceneDock::closeEvent(QCloseEvent* event) {
    QDockWidget::closeEvent(event);
    // Emitted only when the close went through, after the base class handled it.
    if (event->isAccepted())
        Q_EMIT closedByOperator();
}

bool SceneDock::eventFilter(QObject* watched, QEvent* event) {
    // Enter on a focused button presses it, as Space does; once per press.
    if (auto* button = qobject_cast<QPushButton*>(watched);
        button && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (!key->isAutoRepeat() && button->isEnabled())
                button->click();
            // The key is swallowed even when repeated or when the button is disabled, so it never
            // reaches anything else.
            return true;
        }
    }
    if (watched == list && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only unmodified or keypad keys count; with other modifiers the list handles the key as
        // usual.
        const bool go =
            key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier;
        if (go && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
                   key->key() == Qt::Key_Space)) {
            // A key held down is one Go: its repeats would run the next cues.
            if (key->isAutoRepeat())
                return true;
            // A Go that cannot run beeps rather than doing nothing silently.
            if (goButton->isEnabled())
                Q_EMIT goRequested();
            else
                QApplication::beep();
            return true;
        }
    }
    // Every other event goes to the list or button as usual.
    return QDockWidget::eventFilter(watched, event);
}

} // namespace veskar
