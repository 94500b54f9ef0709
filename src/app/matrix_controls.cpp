#include "app/matrix_controls.h"

#include "app/control_makers.h"
#include "app/grid_navigation.h"
#include "app/layout_geometry.h"

#include <QButtonGroup>

namespace veskar {

QString sideWord(int nameIndex) {
    return gainSide(nameIndex) == Side::Input ? QStringLiteral("Input") : QStringLiteral("Output");
}

MatrixControls::MatrixControls() = default;
MatrixControls::~MatrixControls() = default;

void MatrixControls::buildCrosspoints(QWidget* client) {
    // A non-exclusive group changes nothing for the operator, but without one
    // every untick searches all siblings for an exclusive partner, which made
    // clearing the grid quadratic.
    auto* group = new QButtonGroup(client);
    group->setExclusive(false);
    for (int k = 0; k < CrosspointCount; ++k) {
        auto* box = new CrosspointBox(client);
        box->setObjectName(QStringLiteral("Check1"));
        box->setGeometry(layout::crosspointRect(k));
        // One Tab stop for the grid; the arrow keys move inside it.
        box->setFocusPolicy(k == 0 ? Qt::StrongFocus : Qt::ClickFocus);
        group->addButton(box, k);
        m_boxes[at(k)] = box;
    }
    m_navigation = std::make_unique<GridNavigation>(m_boxes);
    for (int k = 0; k < CrosspointCount; ++k)
        m_boxes[at(k)]->setNavigation(m_navigation.get(), k);
}

void MatrixControls::buildNames(QWidget* client) {
    for (int n = 0; n < NameCount; ++n) {
        auto* name = makeTextBox(client, "Text3", QString::fromStdString(defaultChannelName(n)),
                                 layout::nameRect(n), 8.25);
        paintGreyBox(name);
        name->setAccessibleName(QStringLiteral("%1 %2 name").arg(sideWord(n)).arg(gainChannel(n)));
        name->setCursorPosition(0);
        m_names[at(n)] = name;
    }
}

void MatrixControls::buildGains(QWidget* client, QAbstractItemModel* entries) {
    for (int g = 0; g < GainCount; ++g) {
        auto* list = new GainList(client);
        list->setObjectName(QStringLiteral("Gain"));
        list->setEditable(false);
        list->setModel(entries);
        list->setCurrentIndex(-1); // no entry until the load step selects "0"
        list->setGeometry(layout::gainRect(g));
        m_gains[at(g)] = list;
    }
}

int MatrixControls::crosspointValue(int k) const {
    if (!isCrosspointIndex(k))
        return 0;
    const auto state = box(k)->checkState();
    return state == Qt::Checked ? 1 : state == Qt::PartiallyChecked ? 2 : 0;
}

void MatrixControls::setCrosspointValue(int k, int value) {
    if (isCrosspointIndex(k))
        box(k)->setChecked(value == 1);
}

int MatrixControls::gainEntry(int g) const {
    return isGainSelector(g) ? gain(g)->currentIndex() : -1;
}

void MatrixControls::setGainEntry(int g, int entry) {
    // setCurrentIndex with an index outside the list would clear it silently.
    if (isGainSelector(g))
        gain(g)->setCurrentIndex(isGainEntry(entry) ? entry : -1);
}

QString MatrixControls::channelName(int n) const {
    return isGainSelector(n) ? name(n)->text() : QString();
}

void MatrixControls::setChannelName(int n, const QString& text) {
    if (!isGainSelector(n))
        return;
    QLineEdit* box = name(n);
    box->setText(text);
    if (!box->hasFocus())
        box->setCursorPosition(0); // the start of a long name, not its end
}

} // namespace veskar
