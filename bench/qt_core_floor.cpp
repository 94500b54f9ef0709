// The least a Qt Core program costs to start and end: the floor under any
// client that shares the panel's preset and protocol code.
#include <QCoreApplication>

int main(int argc, char* argv[]) {
    const QCoreApplication app(argc, argv);
    return 0;
}
