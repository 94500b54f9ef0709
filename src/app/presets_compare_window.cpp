/*
 * Builds a non-modal dialog that lists how two preset settings differ. The differences are
 * computed once, in the constructor. The heading counts them, and each difference becomes a
 * read-only table row: what differs, then its value under each file's name. The accessors read the
 * heading and the cells back from the widgets. The dialog deletes itself when closed.
 */
#include "app/presets_compare_window.h"

#include "presets/preset_diff.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace veskar {

PresetsCompareWindow::PresetsCompareWindow(const QString& firstName, const PresetSetting& first,
                                           const QString& secondName, const PresetSetting& second,
                                           QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("PresetsCompareWindow"));
    setWindowTitle(QStringLiteral("Compare Two Presets"));
    setModal(false);
    // Deleted on close, so the caller neither keeps nor frees it.
    setAttribute(Qt::WA_DeleteOnClose);
    const std::vector<PresetDifference> differences = compareFiles(second, first);
    auto* layout = new QVBoxLayout(this);
    // One difference reads "1 difference" and three read "3 differences". With none, the heading
    // says the two files hold the same content and the table has no rows.
    m_heading =
        new QLabel(differences.empty()
                       ? QStringLiteral("%1 and %2 hold the same names, routes and gains.")
                             .arg(firstName, secondName)
                       : QStringLiteral("%1 between %2 and %3:")
                             .arg(differences.size() == 1
                                      ? QStringLiteral("1 difference")
                                      : QStringLiteral("%1 differences").arg(differences.size()),
                                  firstName, secondName),
                   this);
    m_heading->setTextFormat(Qt::PlainText); // a file name is no markup
    m_heading->setWordWrap(true);
    layout->addWidget(m_heading);
    // One row per difference and three columns; the last two are headed by the file names.
    m_table = new QTableWidget(static_cast<int>(differences.size()), 3, this);
    m_table->setHorizontalHeaderLabels({QStringLiteral("Difference"), firstName, secondName});
    m_table->setAccessibleName(QStringLiteral("Differences"));
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->setVisible(false);
    m_table->setWordWrap(false);
    for (int r = 0; r < m_table->rowCount(); ++r) {
        // sides.now fills the first file's column and sides.preset the second's, matching the
        // headers set above.
        const DifferenceSides sides = sidesOf(differences[static_cast<std::size_t>(r)], first);
        const QStringList cells{sides.what, sides.now, sides.preset};
        for (int c = 0; c < cells.size(); ++c)
            m_table->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    layout->addWidget(m_table);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // An empty icon removes any icon a desktop theme puts on Close.
    buttons->button(QDialogButtonBox::Close)->setIcon(QIcon());
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    layout->addWidget(buttons);
    resize(640, 400);
}

QString PresetsCompareWindow::heading() const {
    return m_heading->text();
}

int PresetsCompareWindow::rowCount() const {
    return m_table->rowCount();
}

QStringList PresetsCompareWindow::row(int index) const {
    QStringList cells;
    for (int c = 0; c < m_table->columnCount(); ++c) {
        const QTableWidgetItem* item = m_table->item(index, c);
        // An index past the end or an empty cell gives an empty string, so the list always has one
        // entry per column.
        cells << (item ? item->text() : QString());
    }
    return cells;
}

} // namespace veskar
