#pragma once

class QAccessibleInterface;

namespace veskar {

class CrosspointGrid;

// The grid as a screen reader reads it: a table of 24 outputs by 24 inputs,
// its rows and columns headed by the channels' names, each cell a checkable
// crosspoint named as the channels it joins ("Input Dante 12 to Output
// Analogue 3") with a toggle action. A cell's interface is made when a reader
// first asks for it.
QAccessibleInterface* crosspointGridAccessible(CrosspointGrid* grid);

} // namespace veskar
