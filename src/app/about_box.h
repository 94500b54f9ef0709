#pragma once

#include <QString>

namespace veskar {

// Two lines joined by a carriage return alone, as the panel has always shown it.
QString aboutText();

} // namespace veskar
