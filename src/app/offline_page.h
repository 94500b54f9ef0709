#pragma once

#include "app/device_page.h"
#include "presets/preset_edits.h"
#include "presets/preset_file.h"

#include <QObject>
#include <QString>

namespace veskar {

// A preset file opened for editing without a device: a device's page that no
// controller drives, so nothing it shows is ever sent. What the operator
// changes on it is kept as steps to take back, and Save writes the file whole.
// It reads and writes the page only through Panel, whatever draws the grid.
class OfflinePage : public QObject {
    Q_OBJECT
public:
    // The page is a child of `parent` (the window), built and showing
    // `setting`; the window deletes it (through `view`).
    OfflinePage(Prompts& prompts, QWidget* parent, QString path, const PresetSetting& setting);
    ~OfflinePage() override;

    DevicePage& page() { return *m_page; }
    const QString& path() const { return m_path; }
    // "show.vsk", and "Offline: show.vsk" for its tab and the window's title.
    QString fileName() const;
    QString title() const;

    // What the window's middle holds while it is shown: the page, or a
    // scroll area around it on a screen too small for it. The window owns it.
    QWidget* view = nullptr;

    // What the operator changed since the last look becomes a step. The page
    // looks by itself once a change its model or address box tells of has
    // been handled; whatever acts on the whole (undo, save, send, close, an
    // import of names) looks first.
    void settle();
    // The setting the page shows, looked at first.
    const PresetSetting& setting();
    const PresetEdits& edits() const { return m_edits; }
    bool unsaved();
    // Take back the last step, or make it again: false when there is none.
    bool undo();
    bool redo();
    // Writes the file whole, in place of the old one only once all of it is
    // on disk. False, with the reason in a box, when it failed: the old file
    // is then as it was.
    bool save();
    // Whether to save it is being asked: a second close waits for that answer.
    bool asking = false;

Q_SIGNALS:
    // A step was taken, taken back or made again, or the file was saved.
    void editsChanged();

private:
    void showSetting(const PresetSetting& setting);
    void lookSoon();

    DevicePage* m_page;
    QString m_path;
    PresetEdits m_edits;
    // Set while undo, redo or the opening show a setting: not the operator's.
    bool m_showing = false;
    bool m_lookQueued = false;
};

} // namespace veskar
