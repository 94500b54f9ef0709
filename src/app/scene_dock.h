#pragma once

#include "control/scene_cue.h"

#include <QCoro/QCoroTask>
#include <QDockWidget>

#include <functional>
#include <optional>

class QLabel;
class QListWidget;
class QPushButton;

namespace veskar {

// View > Scenes: the scene cue beside the grid. It shows the cue and asks
// what to do; the device's controller recalls, the window saves.
class SceneDock : public QDockWidget {
    Q_OBJECT
public:
    explicit SceneDock(SceneCue& cue, QWidget* parent = nullptr);

    // How far the Go under way has come, or what the last one did.
    void showProgress(const QString& text);
    // Go and Save wait for a device that has reported, as the File items do.
    void setDeviceReady(bool ready);

    // What the operator is asked, each by a dialog opened with open() and
    // answered by its signal; tests answer instead of a dialog.
    // The new scene's name, or nothing when cancelled.
    std::function<QCoro::Task<std::optional<QString>>()> askName;
    // Whether the existing scene `name` may be replaced.
    std::function<QCoro::Task<bool>(QString name)> askReplace;
    // A folder, or nothing when cancelled.
    std::function<QCoro::Task<std::optional<QString>>(QString from)> askFolder;

    QLabel* folderLabel = nullptr;
    QPushButton* folderButton = nullptr;
    QListWidget* list = nullptr;
    QPushButton* previousButton = nullptr;
    QPushButton* goButton = nullptr;
    QPushButton* nextButton = nullptr;
    QPushButton* saveButton = nullptr;
    QLabel* progressLabel = nullptr;

Q_SIGNALS:
    void goRequested();
    void saveRequested(const QString& name);
    void folderChosen(const QString& folder);
    // The dock's own close button.
    void closedByOperator();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoro::Task<std::optional<QString>> nameByDialog();
    QCoro::Task<bool> replaceByDialog(QString name);
    QCoro::Task<std::optional<QString>> folderByDialog(QString from);
    // The Folder and Save buttons: ask, then tell what was chosen.
    QCoro::Task<> chooseFolder();
    QCoro::Task<> chooseName();
    void showList();
    void showSelection();
    void updateButtons();

    SceneCue& m_cue;
    bool m_deviceReady = false;
    bool m_showing = false;
};

} // namespace veskar
