// Writes where each crosspoint box's centre lies in the window's client area,
// one "column row x y" line per box, so that the end-to-end scripts click
// where the window really draws them.
#include "app/layout_geometry.h"
#include "protocol/channels.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT\n", argv[0]);
        return 2;
    }
    std::FILE* out = std::fopen(argv[1], "w");
    if (!out)
        return 1;
    for (int k = 0; k < veskar::CrosspointCount; ++k) {
        const QRect box = veskar::layout::crosspointRect(k);
        std::fprintf(out, "%d %d %d %d\n", veskar::crosspointInput(k) - 1,
                     veskar::crosspointOutput(k) - 1, box.left() + box.width() / 2,
                     box.top() + box.height() / 2);
    }
    return std::fclose(out) == 0 ? 0 : 1;
}
