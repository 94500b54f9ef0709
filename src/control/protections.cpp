#include "control/protections.h"

#include "protocol/channels.h"
#include "settings/panel_settings.h"

#include <QDir>

namespace veskar {

namespace {

// Earlier versions kept protections in the settings, where one stray
// character elsewhere in the file lost them: moved to the store once.
void migrateProtection(PanelSettings& settings, const ProtectionStore& store, const QString& host) {
    const std::optional<QString> old = settings.oldProtections(host);
    if (!old)
        return;
    if (store.load(host, false).state == ProtectionStore::Read::State::None &&
        !store.save(host, ProtectedOutputs::fromText(old->toStdString())))
        return;
    settings.forgetOldProtections(host);
}

} // namespace

Protections::Protections(PanelSettings& settings, QObject* parent)
    : QObject(parent), m_settings(settings) {}

QString Protections::readFor(const QString& host) {
    m_host = host;
    migrateProtection(m_settings, m_store, m_host);
    const ProtectionStore::Read read = m_store.load(m_host, true);
    QString note;
    if (read.state == ProtectionStore::Read::State::Damaged) {
        m_unchecked.insert(m_host);
        const QString where = QDir::toNativeSeparators(
            read.setAside.isEmpty() ? m_store.pathFor(m_host) : read.setAside);
        note = QStringLiteral("The protected outputs of %1 could not be read: %2. The file is kept "
                              "as %3. Remote changes are refused until you choose Edit > "
                              "Protections Checked.")
                   .arg(m_host, read.problem, where);
    } else if (read.unchecked) {
        m_unchecked.insert(m_host);
        note = QStringLiteral("The protected outputs of %1 were found damaged and have not been "
                              "checked: remote changes are refused until you choose Edit > "
                              "Protections Checked.")
                   .arg(m_host);
    }
    Q_EMIT uncheckedChanged(unchecked());
    replace(read.outputs);
    return note;
}

void Protections::replace(const ProtectedOutputs& outputs) {
    const ProtectedOutputs old = m_outputs;
    m_outputs = outputs;
    for (int output = 1; output <= ChannelsPerSide; ++output)
        if (old.contains(output) != m_outputs.contains(output))
            Q_EMIT changed(output, m_outputs.contains(output));
}

QString Protections::toggle(int output, const QString& shownHost) {
    const bool on = !m_outputs.contains(output);
    m_outputs.set(output, on);
    Q_EMIT changed(output, on);
    // Kept for the device they were read for, whatever the box shows now.
    const QString host = m_host.isNull() ? shownHost : m_host;
    QString note =
        QStringLiteral("Output %1 %2.")
            .arg(QString::fromStdString(channelText(output, ChannelStyle::Label)),
                 on ? QStringLiteral("is protected") : QStringLiteral("is no longer protected"));
    if (!m_store.save(host, m_outputs))
        note += QStringLiteral(" It could not be kept in %1: it lasts until the panel closes.")
                    .arg(QDir::toNativeSeparators(m_store.pathFor(host)));
    // Setting a protection by hand is looking at them.
    if (m_unchecked.remove(host)) {
        m_store.setChecked(host);
        Q_EMIT uncheckedChanged(unchecked());
    }
    return note;
}

QString Protections::checked() {
    m_unchecked.remove(m_host);
    m_store.setChecked(m_host);
    Q_EMIT uncheckedChanged(false);
    return QStringLiteral("Protections of %1 checked: remote changes are taken again").arg(m_host);
}

} // namespace veskar
