#pragma once

#include "panel/panel.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace veskar {

// The dialog Export Names and Import Names show: CSV files, in the folder the
// presets are kept in.
FileDialogRequest namesDialogRequest(const QString& programFolder, bool saving);

// The 48 names the panel shows, as CSV (namesToCsv()).
QByteArray namesCsvOnPanel(const Panel& panel);

// File > Export Names...: the names the panel shows, written whole to a file
// the operator chooses, or not at all (an earlier file stays as it was); a
// failure is told in a box.
QCoro::Task<> ExportNames(Panel& panel);
bool exportNamesTo(Panel& panel, const QString& path);

// File > Import Names...: a file the operator chooses, read whole and checked
// whole before anything changes: a fault anywhere refuses it in a box naming
// its line, and every name stays as it was. Else each name the file holds
// is set on the panel as if typed there (names are the panel's own: never
// sent to the device).
QCoro::Task<> ImportNames(Panel& panel);
bool importNamesFrom(Panel& panel, const QString& path);

} // namespace veskar
