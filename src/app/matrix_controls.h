#pragma once

#include "app/crosspoint_box.h"
#include "app/gain_list.h"
#include "protocol/channels.h"

#include <QLineEdit>

#include <array>
#include <memory>

class QAbstractItemModel;

namespace veskar {

class GridNavigation;

// "Input" or "Output", as the window words the side of name or gain n.
QString sideWord(int nameIndex);

// The grid and the channel controls: the 576 crosspoint boxes, the 48 gain
// lists and the 48 name boxes, numbered as protocol/channels.h numbers them,
// and the values Panel reads and writes through them.
class MatrixControls {
public:
    MatrixControls();
    ~MatrixControls();

    // Made on the client area at their places. The window calls each where
    // its controls stack: the boxes first, the names and gains later.
    void buildCrosspoints(QWidget* client);
    void buildNames(QWidget* client);
    // Every list shows the same entries; the window keeps the model.
    void buildGains(QWidget* client, QAbstractItemModel* entries);

    CrosspointBox* box(int k) const { return m_boxes.at(at(k)); }
    GainList* gain(int g) const { return m_gains.at(at(g)); }
    QLineEdit* name(int n) const { return m_names.at(at(n)); }
    const std::array<CrosspointBox*, CrosspointCount>& boxes() const { return m_boxes; }
    const std::array<GainList*, GainCount>& gains() const { return m_gains; }

    // A crosspoint reads 1 on, 0 off and 2 for neither; a gain list reads its
    // entry or -1. An index out of range reads as nothing and changes nothing.
    int crosspointValue(int k) const;
    void setCrosspointValue(int k, int value);
    int gainEntry(int g) const;
    void setGainEntry(int g, int entry);
    QString channelName(int n) const;
    void setChannelName(int n, const QString& name);

private:
    static std::size_t at(int index) { return static_cast<std::size_t>(index); }

    std::array<CrosspointBox*, CrosspointCount> m_boxes{};
    std::array<GainList*, GainCount> m_gains{};
    std::array<QLineEdit*, NameCount> m_names{};
    std::unique_ptr<GridNavigation> m_navigation;
};

} // namespace veskar
