/*
 * Builds the channel widgets over one MatrixModel and carries values both ways: a name box or gain
 * list the operator edits writes the model through the lambda connected at build time, and the
 * model's gainChanged moves the matching list. The widgets sit in fixed arrays indexed by channel
 * number, which stay null until built and again after dropChannels. The getters Panel uses read
 * the model rather than the widgets, so the values outlive a drop of the channels.
 */
#include "app/matrix_controls.h"

#include "app/control_makers.h"
#include "app/layout_geometry.h"
#include "protocol/control_id.h"

namespace veskar {

// Whatever gainSide does not call Input reads as "Output".
QString sideWord(int nameIndex) {
    return gainSide(nameIndex) == Side::Input ? QStringLiteral("Input") : QStringLiteral("Output");
}

MatrixControls::MatrixControls() {
    // Made before anyone else listens to the model, so a list shows its
    // entry before a change is sent.
    QObject::connect(&m_model, &MatrixModel::gainChanged, &m_model, [this](int g) {
        // The list is null before buildGains and after dropChannels; the value then lives only in
        // the model.
        if (GainList* list = gain(g))
            list->setCurrentIndex(m_model.gain(g));
    });
}

MatrixControls::~MatrixControls() = default;

void MatrixControls::buildCrosspoints(QWidget* client) {
    m_grid = new CrosspointGrid(m_model, client);
}

void MatrixControls::buildNames(QWidget* client) {
    for (int n = 0; n < NameCount; ++n) {
        auto* name = makeTextBox(client, "Text3", m_model.name(n), layout::nameRect(n), 8.25);
        paintGreyBox(name);
        name->setAccessibleName(QStringLiteral("%1 %2 name").arg(sideWord(n)).arg(gainChannel(n)));
        name->setCursorPosition(0);
        // Names from ChannelsPerSide on are outputs counted from 1: n = ChannelsPerSide gives
        // output 1, and any input gives 0 or less and is skipped.
        if (const int output = n - ChannelsPerSide + 1; output >= 1 && m_model.isProtected(output))
            name->setAccessibleDescription(QStringLiteral("protected"));
        QObject::connect(name, &QLineEdit::textChanged, &m_model,
                         [this, n](const QString& text) { m_model.setName(n, text); });
        m_names[at(n)] = name;
    }
}

void MatrixControls::buildGains(QWidget* client, QAbstractItemModel* entries) {
    for (int g = 0; g < GainCount; ++g) {
        auto* list = new GainList(client);
        list->setObjectName(QStringLiteral("Gain"));
        list->setEditable(false);
        list->setModel(entries);
        list->setCurrentIndex(m_model.gain(g)); // no entry until the load step selects "0"
        list->setGeometry(layout::gainRect(g));
        list->setEnabled(m_model.isEnabled());
        // The list's pending look comes from the model, keyed by this gain's control id.
        list->setPending(m_model.isPending(ControlId::gain(g).item()));
        QObject::connect(list, &QComboBox::currentIndexChanged, &m_model,
                         [this, g](int entry) { m_model.setGain(g, entry); });
        m_gains[at(g)] = list;
    }
}

// Each slot is nulled after its delete, so hasChannels (slot 0), gain() and name() read null
// afterwards; the grid and the model stay.
void MatrixControls::dropChannels() {
    for (auto& name : m_names) {
        delete name;
        name = nullptr;
    }
    for (auto& list : m_gains) {
        delete list;
        list = nullptr;
    }
}

int MatrixControls::crosspointValue(int k) const {
    return m_model.crosspoint(k);
}

void MatrixControls::setCrosspointValue(int k, int value) {
    // Any value but 1 stores off, so 2 ("neither") writes 0.
    m_model.setCrosspoint(k, value == 1 ? 1 : 0);
}

int MatrixControls::gainEntry(int g) const {
    return m_model.gain(g);
}

void MatrixControls::setGainEntry(int g, int entry) {
    m_model.setGain(g, entry);
}

QString MatrixControls::channelName(int n) const {
    return m_model.name(n);
}

void MatrixControls::setChannelName(int n, const QString& text) {
    // An index isGainSelector rejects changes nothing.
    if (!isGainSelector(n))
        return;
    QLineEdit* box = name(n);
    // With no box the model is written directly; with one, setText fires textChanged, whose
    // buildNames lambda writes the model.
    if (!box) {
        m_model.setName(n, text);
        return;
    }
    box->setText(text);
    // A box being typed in keeps its caret where the operator has it.
    if (!box->hasFocus())
        box->setCursorPosition(0); // the start of a long name, not its end
}

} // namespace veskar
