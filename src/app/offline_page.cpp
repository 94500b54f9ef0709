#include "app/offline_page.h"

#include "presets/preset_write.h"
#include "presets/save_preset.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

namespace veskar {

OfflinePage::OfflinePage(Prompts& prompts, QWidget* parent, QString path,
                         const PresetSetting& setting)
    : m_page(new DevicePage(prompts, parent)), m_path(std::move(path)), m_edits(setting) {
    m_page->build();
    m_page->setObjectName(QStringLiteral("offline"));
    // No controller: nothing here connects, and nothing is ever sent.
    m_page->cmdConnect->hide();
    m_page->setStatusCaption(QStringLiteral("Offline"));
    m_page->setAccessibleName(title());
    view = m_page;
    showSetting(setting);
    // However a change is made (a click, a key, the wheel, a typed or
    // imported name, a screen reader's toggle), the model tells of it. The
    // address is not the model's: its box tells.
    const MatrixModel& model = m_page->model();
    connect(&model, &MatrixModel::crosspointChanged, this, [this] { lookSoon(); });
    connect(&model, &MatrixModel::gainChanged, this, [this] { lookSoon(); });
    connect(&model, &MatrixModel::nameChanged, this, [this] { lookSoon(); });
    connect(m_page->txtHost, &QLineEdit::textChanged, this, [this] { lookSoon(); });
}

OfflinePage::~OfflinePage() = default;

QString OfflinePage::fileName() const {
    return QFileInfo(m_path).fileName();
}

QString OfflinePage::title() const {
    return QStringLiteral("Offline: %1").arg(fileName());
}

void OfflinePage::showSetting(const PresetSetting& setting) {
    m_showing = true;
    // Only what differs: the rest is as it is.
    if (m_page->hostText() != setting.host)
        m_page->setHostText(setting.host);
    for (int n = 0; n < NameCount; ++n)
        if (m_page->channelName(n) != setting.names[static_cast<std::size_t>(n)])
            m_page->setChannelName(n, setting.names[static_cast<std::size_t>(n)]);
    for (int k = 0; k < CrosspointCount; ++k)
        if ((m_page->crosspointValue(k) == 1 ? 1 : 0) !=
            setting.crosspoints[static_cast<std::size_t>(k)])
            m_page->setCrosspointValue(k, setting.crosspoints[static_cast<std::size_t>(k)]);
    for (int g = 0; g < GainCount; ++g)
        if (m_page->gainEntry(g) != setting.gains[static_cast<std::size_t>(g)])
            m_page->setGainEntry(g, setting.gains[static_cast<std::size_t>(g)]);
    m_showing = false;
}

void OfflinePage::lookSoon() {
    if (m_showing || m_lookQueued)
        return;
    // Once what made the change is done, so that what it changed together
    // (names imported, a row of routes) is one step rather than one a
    // change. Letters typed one by one join their name's step in PresetEdits.
    m_lookQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_lookQueued = false;
            settle();
        },
        Qt::QueuedConnection);
}

void OfflinePage::settle() {
    if (m_edits.edited(settingOnPanel(*m_page)))
        Q_EMIT editsChanged();
}

const PresetSetting& OfflinePage::setting() {
    settle();
    return m_edits.current();
}

bool OfflinePage::unsaved() {
    settle();
    return m_edits.unsaved();
}

bool OfflinePage::undo() {
    settle();
    const auto shown = m_edits.undo();
    if (!shown)
        return false;
    showSetting(*shown);
    Q_EMIT editsChanged();
    return true;
}

bool OfflinePage::redo() {
    settle();
    const auto shown = m_edits.redo();
    if (!shown)
        return false;
    showSetting(*shown);
    Q_EMIT editsChanged();
    return true;
}

bool OfflinePage::save() {
    settle();
    const PresetSetting& setting = m_edits.current();
    if (const auto warning = unstorableWarning(setting))
        m_page->prompts().message(*warning);
    const SaveResult saved = writePresetFile(m_path, encodePreset(setting));
    if (!saved.ok) {
        m_page->prompts().message(saveFailure(m_path, saved));
        return false;
    }
    m_edits.saved();
    m_page->showLine(QStringLiteral("Saved %1").arg(fileName()));
    Q_EMIT editsChanged();
    return true;
}

} // namespace veskar
