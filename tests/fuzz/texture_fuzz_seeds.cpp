// Writes a small seed corpus for the texture fuzz target: packs and images
// of every handled layout, built from the file rules.
#include <cstdio>
#include <fstream>
#include <string>

#define TEXFIX_NO_GTEST
#include "platform/kv_texture_fixtures.h"

using texfix::Bytes;

// The folder must already exist, since a file stream creates none; a seed of the same name is
// replaced.
static void save(const std::string& dir, const std::string& name, const Bytes& b) {
    // Binary mode keeps a byte of value 10 from growing into two on Windows.
    std::ofstream(dir + "/" + name, std::ios::binary).write(reinterpret_cast<const char*>(b.data()),
                                                             static_cast<std::streamsize>(b.size()));
}

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s corpus-folder\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    save(dir, "pack2", texfix::pvm({texfix::solidTexture("a", 1, 0x1234), texfix::solidTexture("b", 2, 0x4321, 8)}));
    save(dir, "pack_noidx", texfix::pvm({texfix::solidTexture("a", 1, 7)}, 0x03));
    save(dir, "tw4444", texfix::pvr(2, 1, 8, 8, Bytes(128, 0x5A), 9));
    // Two bytes, then levels 1x1, 2x2 and 4x4 at two bytes a texel: 2 + 8 + 32.
    save(dir, "twmm", texfix::pvr(1, 2, 4, 4, Bytes(2 + 2 + 8 + 32, 0x33)));
    // One index byte covers 2x2 texels, so 8x8 needs 16 after the 2048-byte codebook.
    save(dir, "vq", texfix::pvr(1, 3, 8, 8, Bytes(2048 + 16, 0x11)));
    save(dir, "vqmm", texfix::pvr(1, 4, 8, 8, Bytes(2048 + 22, 0x12)));
    save(dir, "svq16", texfix::pvr(0, 0x10, 16, 16, Bytes(128 + 64, 0x21)));
    // The levels' indices take 64 + 16 + 4 + 1, and one extra byte makes 86.
    save(dir, "svqmm", texfix::pvr(0, 0x11, 16, 16, Bytes(128 + 86, 0x22)));
    save(dir, "pal4", texfix::pvr(0, 5, 8, 8, Bytes(32, 0x9C)));
    save(dir, "pal8", texfix::pvr(0, 7, 8, 8, Bytes(64, 0x9C)));
    save(dir, "rect8888", texfix::pvr(6, 9, 4, 2, Bytes(32, 0x77)));
    save(dir, "bump", texfix::pvr(4, 1, 4, 4, Bytes(32, 0x40)));
    // Six bytes stand before the 1x1 and 2x2 levels, where twmm has two.
    save(dir, "alt", texfix::pvr(2, 0x12, 2, 2, Bytes(6 + 2 + 8, 0x01)));
    return 0;
}
