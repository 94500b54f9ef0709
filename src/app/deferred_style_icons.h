#pragma once

namespace veskar {

// The style's overflow arrows of menu and tool bars, read from their files
// only when first drawn. Every menu bar is made with one, and reading any
// image file of the style loads and asks every image plugin whether it
// claims the file first: milliseconds at start, for an arrow that shows only
// when the menus do not fit. Installed once, before the first window; the
// arrows look as the style draws them.
void deferStyleIcons();

} // namespace veskar
