#pragma once

#include "settings/panel_settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTest>

namespace veskar {

// The settings file as a hand edit leaves it.
inline void writeFile(const QByteArray& text) {
    // Cleared first, so that the settings' cache sees a file of another size.
    QSettings().clear();
    QVERIFY(QDir().mkpath(QFileInfo(PanelSettings::fileName()).path()));
    QFile file(PanelSettings::fileName());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

} // namespace veskar
