#pragma once

class QAccessibleEvent;

namespace veskar {

// Screen readers read a crosspoint by the channels it joins and a gain list
// by what it sets ("Input Dante 2 gain"), with its entry as the value in the
// words it shows ("+5"), and hear a note on the page as it appears. Qt's own
// interfaces name a box by its (empty) text and, on this platform, a list by
// its entry alone, and read a label only with the focus. The names are asked
// for when a reader wants them, so a window without one builds no interface
// at all. Installed once, before the first window.
void installPanelAccessibility();

// Tells assistive technology of something the panel itself announces. Qt
// hands an event on only while a platform's reader listens (never
// offscreen), so a test hears the panel's own events through the listener.
void tellReaders(QAccessibleEvent& event);
using ReaderListener = void (*)(QAccessibleEvent* event);
// Returns the listener it replaces; nullptr removes it.
ReaderListener setReaderListener(ReaderListener listener);

} // namespace veskar
