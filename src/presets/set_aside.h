#pragma once

#include <QString>

namespace veskar {

// Moves a file that could not be read whole out of the way, beside itself as
// "<path>.damaged" (or ".damaged-2" and on): kept for whoever wants to see
// what it held, never removed and never over another. The new name, or empty
// when it stayed where it was.
QString setAsideDamaged(const QString& path);

} // namespace veskar
