#pragma once

#include "presets/protection_store.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

namespace veskar::test {

// The panel's settings in a folder of the test's own, so the operator's are
// never touched; clear() starts a test from nothing kept, protections too.
class TemporarySettings {
public:
    void use() {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_folder.path());
    }
    static void clear() {
        QSettings().clear();
        QDir(ProtectionStore::defaultFolder()).removeRecursively();
    }

private:
    QTemporaryDir m_folder;
};

} // namespace veskar::test
