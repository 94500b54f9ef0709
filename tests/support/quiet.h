#pragma once

#include <QTest>

namespace veskar::test {

// Lets events run for a while, to show that nothing more happens in it.
inline void expectQuiet(int ms) {
    QTest::qWait(ms);
}

} // namespace veskar::test
