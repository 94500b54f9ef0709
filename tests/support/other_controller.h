#pragma once

#include <QHostAddress>
#include <QTcpSocket>
#include <QTest>

#include <string>

namespace veskar::test {

// Another controller on the same device: sends one line and waits for its "OK".
inline bool sendElsewhere(quint16 port, const std::string& command) {
    QTcpSocket other;
    other.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    if (!other.waitForConnected(2000))
        return false;
    other.write(command.data(), static_cast<qint64>(command.size()));
    if (!QTest::qWaitFor([&] { return other.bytesAvailable() >= 4; }, 2000))
        return false;
    return other.readAll().startsWith("OK");
}

} // namespace veskar::test
