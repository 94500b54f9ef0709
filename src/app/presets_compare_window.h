#pragma once

#include "presets/preset_file.h"

#include <QDialog>
#include <QStringList>

class QLabel;
class QTableWidget;

namespace veskar {

// File > Compare Two Presets...: how two preset files differ (names, routes,
// gains), each difference a row with its value in the first file beside its
// value in the second. The list is the one `veskar24ctl diff` prints, as the
// second file would change the first. No device is involved.
class PresetsCompareWindow : public QDialog {
    Q_OBJECT
public:
    PresetsCompareWindow(const QString& firstName, const PresetSetting& first,
                         const QString& secondName, const PresetSetting& second,
                         QWidget* parent = nullptr);

    QString heading() const;
    int rowCount() const;
    // A row's three cells: what differs, its value in the first file and in
    // the second.
    QStringList row(int index) const;
    QTableWidget* table() const { return m_table; }

private:
    QLabel* m_heading = nullptr;
    QTableWidget* m_table = nullptr;
};

} // namespace veskar
