// Writes where the controls the end-to-end scripts click lie in the window's
// client area, so that they click where the window really draws them: each
// crosspoint box's centre, one "column row x y" line per box, and the centres
// of Connect and the gain lists, one "name x y" line each, named as the
// window names them.
#include "app/layout_geometry.h"
#include "protocol/channels.h"

#include <QPoint>

#include <cstdio>

namespace {

QPoint centre(const QRect& rect) {
    return {rect.left() + rect.width() / 2, rect.top() + rect.height() / 2};
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s CROSSPOINTS CONTROLS\n", argv[0]);
        return 2;
    }
    std::FILE* out = std::fopen(argv[1], "w");
    if (!out)
        return 1;
    for (int k = 0; k < veskar::CrosspointCount; ++k) {
        const QPoint box = centre(veskar::layout::crosspointRect(k));
        std::fprintf(out, "%d %d %d %d\n", veskar::crosspointInput(k) - 1,
                     veskar::crosspointOutput(k) - 1, box.x(), box.y());
    }
    if (std::fclose(out) != 0)
        return 1;

    out = std::fopen(argv[2], "w");
    if (!out)
        return 1;
    const QPoint connect = centre(veskar::layout::bar::Connect);
    std::fprintf(out, "cmdConnect %d %d\n", connect.x(), connect.y());
    for (int g = 0; g < veskar::GainCount; ++g) {
        const QPoint list = centre(veskar::layout::gainRect(g));
        std::fprintf(out, "Gain%d %d %d\n", g, list.x(), list.y());
    }
    return std::fclose(out) == 0 ? 0 : 1;
}
