/*
 * A pale-yellow bar that starts hidden; offer() fills it with a count of differences, then sizes,
 * shows and raises it. Its three buttons only re-emit their clicks as the restoreChosen,
 * keepChosen and differencesChosen signals, so whoever connects to them does the restoring,
 * keeping or listing. differences() reports the stored count only while the bar is visible, and
 * nothing here hides it again after construction.
 */
#include "app/restore_bar.h"

#include "presets/recall_wording.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace veskar {

RestoreBar::RestoreBar(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("RestoreBar"));
    setFrameShape(QFrame::Box);
    // Without this the Window colour set below would not be painted behind the frame.
    setAutoFillBackground(true);
    QPalette shade = palette();
    shade.setColor(QPalette::Window, QColor(255, 250, 220));
    setPalette(shade);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 2, 6, 2);
    m_text = new QLabel(this);
    m_restore = new QPushButton(QStringLiteral("&Restore"), this);
    m_restore->setObjectName(QStringLiteral("Restore"));
    m_keep = new QPushButton(QStringLiteral("&Keep the device's"), this);
    m_keep->setObjectName(QStringLiteral("KeepDevice"));
    m_differences = new QPushButton(QStringLiteral("&Differences\u2026"), this);
    m_differences->setObjectName(QStringLiteral("RestoreDifferences"));
    m_differences->setToolTip(QStringLiteral("List the routes and gains a restore would change"));
    row->addWidget(m_text);
    row->addWidget(m_differences);
    row->addWidget(m_restore);
    row->addWidget(m_keep);
    setAccessibleName(QStringLiteral("Last known setting"));
    connect(m_restore, &QPushButton::clicked, this, &RestoreBar::restoreChosen);
    connect(m_keep, &QPushButton::clicked, this, &RestoreBar::keepChosen);
    connect(m_differences, &QPushButton::clicked, this, &RestoreBar::differencesChosen);
    // Hidden from the start, so differences() reads 0 until the first offer().
    hide();
}

void RestoreBar::offer(std::size_t differences) {
    m_count = differences;
    // counted is given both the singular and the plural noun, so the wording follows the number.
    m_text->setText(QStringLiteral("The device differs from the last known setting: %1.")
                        .arg(counted(differences, QStringLiteral("difference"),
                                     QStringLiteral("differences"))));
    // Screen readers get the same count the label shows.
    setAccessibleDescription(m_text->text());
    // Resized to the new text before showing, and raised above its sibling widgets.
    adjustSize();
    show();
    raise();
}

QString RestoreBar::text() const {
    return m_text->text();
}

} // namespace veskar
