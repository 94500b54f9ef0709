// The File items on names and files: names as CSV, the patch sheet as a PDF
// or on paper, and two preset files compared.
#include "app/main_window.h"

#include "app/offline_page.h"
#include "app/page_sheet.h"
#include "app/presets_compare_window.h"
#include "app/screen_fit.h"
#include "presets/load_preset.h"
#include "presets/names_files.h"
#include "presets/preset_reader.h"
#include "presets/save_preset.h"

#include <QDir>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>

namespace veskar {

DevicePage& VESKAR24form::filesPage() {
    if (OfflinePage* offline = shownOffline())
        return offline->page();
    return page();
}

QString VESKAR24form::filesPresetPath() const {
    if (const OfflinePage* offline = shownOffline())
        return offline->path();
    return controller().presetFile();
}

QCoro::Task<> VESKAR24form::exportNames() {
    // The page's prompts name its device in the dialog's title beside others.
    const QPointer<DevicePage> on(&filesPage());
    const auto path =
        co_await on->prompts().saveFile(namesDialogRequest(on->programFolder(), true));
    // The page may have gone (a device removed, a preset closed) meanwhile.
    if (!on || !path || path->isEmpty())
        co_return;
    exportNamesTo(*on, *path);
}

QCoro::Task<> VESKAR24form::importNames() {
    const QPointer<OfflinePage> offline(shownOffline());
    const QPointer<DevicePage> on(&filesPage());
    const auto path =
        co_await on->prompts().openFile(namesDialogRequest(on->programFolder(), false));
    if (!on || !path || path->isEmpty())
        co_return;
    importNamesFrom(*on, *path);
    // On a preset opened for editing the names are one step to take back.
    if (offline)
        offline->settle();
}

QCoro::Task<> VESKAR24form::exportPatchSheet() {
    return exportSheetFrom(&filesPage(), filesPresetPath());
}

QCoro::Task<> VESKAR24form::exportSheetFrom(QPointer<DevicePage> on, QString presetFile) {
    if (!on)
        co_return;
    FileDialogRequest request = saveDialogRequest(on->programFolder());
    request.filterDescription = QStringLiteral("PDF files (*.pdf)");
    request.defaultSuffix = QStringLiteral("pdf");
    const auto path = co_await on->prompts().saveFile(request);
    // The sheet is of the page it was chosen on, as it is once the file is.
    if (!path || path->isEmpty() || !on)
        co_return;
    QString error;
    if (!writePatchSheetPdf(patchSheetOf(*on, presetFile), *path, localPaperSize(), &error))
        on->prompts().message(QStringLiteral("Cannot write %1\r\n%2\r\nThe patch sheet was not "
                                             "written.")
                                  .arg(QDir::toNativeSeparators(*path), error));
}

void VESKAR24form::printPatchSheet() {
    auto* dialog = new QPrintDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (!shownOffline() && deviceCount() > 1)
        dialog->setWindowTitle(QStringLiteral("Print \u2013 ") + m_set.label(shownIndex()));
    // The page it was chosen on, however the shown page changes meanwhile.
    const QPointer<DevicePage> on(&filesPage());
    const QString presetFile = filesPresetPath();
    connect(dialog, &QDialog::accepted, this, [dialog, on, presetFile] {
        if (!on)
            return;
        QPrinter& printer = *dialog->printer();
        paintPatchSheet(patchSheetOf(*on, presetFile), printer);
        if (printer.printerState() == QPrinter::Error)
            on->prompts().message(QStringLiteral("The patch sheet could not be printed."));
    });
    dialog->open();
}

void VESKAR24form::printPatchSheetOn(QPrinter& printer) {
    paintPatchSheet(patchSheetOf(filesPage(), filesPresetPath()), printer);
}

QCoro::Task<> VESKAR24form::compareTwoPresets() {
    // The panel's own prompts: the files are no device's.
    const FileDialogRequest request = loadDialogRequest(page().programFolder());
    std::array<PresetSetting, 2> presets;
    std::array<QString, 2> names;
    for (std::size_t n = 0; n < presets.size(); ++n) {
        const auto path = co_await m_prompts.openFile(request);
        if (!path || path->isEmpty())
            co_return;
        QString problem;
        auto preset = readPresetFile(*path, problem);
        if (!preset) {
            m_prompts.message(QStringLiteral("Cannot compare the presets\r\n%1").arg(problem));
            co_return;
        }
        presets[n] = std::move(*preset);
        names[n] = QFileInfo(*path).fileName();
    }
    if (m_presetsCompare)
        m_presetsCompare->close();
    m_presetsCompare = new PresetsCompareWindow(names[0], presets[0], names[1], presets[1], this);
    m_presetsCompare->setWindowFlag(Qt::Window);
    placeBeside(m_presetsCompare);
    m_presetsCompare->show();
}

PresetsCompareWindow* VESKAR24form::presetsCompareWindow() const {
    return m_presetsCompare.data();
}

void VESKAR24form::placeBeside(QWidget* window) {
    if (const QScreen* shown = screen()) {
        window->adjustSize();
        window->move(besideMainWindow(frameGeometry(), window->size() + FrameAllowance,
                                      shown->availableGeometry()));
    }
}

} // namespace veskar
