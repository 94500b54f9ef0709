// Writes the program icon as PNG files: DIR/16x16/veskar24.png and so on.
#include "app/program_art.h"

#include <QDir>

#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: veskar24-icongen DIR\n");
        // Exit status 2 marks a usage error, apart from status 1 for a failed folder or image.
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    for (int size : {16, 32, 48, 256}) {
        const QString sub = QStringLiteral("%1x%1").arg(size);
        // mkpath also creates DIR itself when it is missing. The first failed folder or save ends
        // the run, and the sizes already written stay on disk.
        if (!root.mkpath(sub) || !veskar::drawProgramIcon(size).save(
                                     root.filePath(sub + QStringLiteral("/veskar24.png"))))
            return 1;
    }
    return 0;
}
