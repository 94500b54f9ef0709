#pragma once

#include "app/crosspoint_grid.h"
#include "app/gain_list.h"
#include "panel/matrix_model.h"
#include "protocol/channels.h"

#include <QLineEdit>

#include <array>

class QAbstractItemModel;

namespace veskar {

// "Input" or "Output", as the window words the side of name or gain n.
QString sideWord(int nameIndex);

// The grid and the channel controls over one device's MatrixModel: the grid
// that paints the 576 crosspoints, the 48 gain lists and the 48 name boxes,
// numbered as protocol/channels.h numbers them, and the values Panel reads
// and writes, which are the model's. A list or a name box the operator
// changes writes the model; the model's changes, whoever makes them, show in
// the lists.
class MatrixControls {
public:
    MatrixControls();
    ~MatrixControls();

    // Made on the client area at their places. The window calls each where
    // its controls stack: the grid first, the names and gains later.
    void buildCrosspoints(QWidget* client);
    // Each with the model's value and looks. Every list shows the same
    // entries; the window keeps the model.
    void buildNames(QWidget* client);
    void buildGains(QWidget* client, QAbstractItemModel* entries);
    // The names and gain lists go; the model keeps all they showed.
    void dropChannels();
    bool hasChannels() const { return m_names[0] != nullptr; }

    MatrixModel& model() { return m_model; }
    const MatrixModel& model() const { return m_model; }
    CrosspointGrid* grid() const { return m_grid; }
    // Null while the channels are not built.
    GainList* gain(int g) const { return m_gains.at(at(g)); }
    QLineEdit* name(int n) const { return m_names.at(at(n)); }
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

    MatrixModel m_model;
    CrosspointGrid* m_grid = nullptr;
    std::array<GainList*, GainCount> m_gains{};
    std::array<QLineEdit*, NameCount> m_names{};
};

} // namespace veskar
