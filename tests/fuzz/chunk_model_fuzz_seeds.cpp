// Writes a small seed corpus for the chunk-model fuzz target: models of
// every vertex and strip type, built with the test builders.
#include <cstdio>
#include <fstream>
#include <string>

#include "platform/kv_chunk_fixtures.h"

using namespace chunkfix;

// Writes the layout that the fuzz target splits: a 16-bit count of vertex words, those words, then
// the polygon words up to the end of the file. The count goes out in the machine's own byte order
// and the target reads it low byte first, so this expects a little-endian machine. A vertex list
// must stay within 65535 words to fit the count.
static void save(const std::string& dir, const std::string& name, const VertexList& v, const PolygonList& p) {
    std::ofstream out(dir + "/" + name, std::ios::binary);
    const uint16_t words = static_cast<uint16_t>(v.words.size());
    out.write(reinterpret_cast<const char*>(&words), 2);
    out.write(reinterpret_cast<const char*>(v.words.data()), static_cast<std::streamsize>(v.words.size() * 4));
    out.write(reinterpret_cast<const char*>(p.words.data()), static_cast<std::streamsize>(p.words.size() * 2));
}

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s corpus-folder\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    const Vec3 n{0, 0, -1};
    VertexList lit;
    lit.chunk(kChunkVertexVN, 0, 0, 4, vn({{{0, 0, 0}, n}, {{1, 0, 0}, n}, {{0, 1, 0}, n}, {{1, 1, 0}, n}})).end();
    VertexList coloured;
    coloured.chunk(kChunkVertexD8, 0, 0, 4, d8({{{0, 0, 0}, 1}, {{1, 0, 0}, 2}, {{0, 1, 0}, 3}, {{1, 1, 0}, 4}})).end();
    VertexList skinned;
    // The weights are spread over two chunks and add up to 255 in each pair: 128 + 127 for number
    // 0 and 255 + 0 for number 1.
    skinned.chunk(kChunkVertexWeighted, kChunkWeightFirst, 0, 2, weighted({{{0, 0, 0}, n, 0, 128}, {{1, 0, 0}, n, 1, 255}}))
        .chunk(kChunkVertexWeighted, kChunkWeightLast | kChunkContinue, 0, 2,
               weighted({{{0, 1, 0}, n, 0, 127}, {{1, 1, 0}, n, 1, 0}}))
        .end();
    PolygonList textured;
    textured.header(kChunkBlend, 0x21).texture(0, 0x30).material(23, 0, {1, 2, 3})
        .strips(kChunkStripUv255, 0, quadStrip(0)).strips(kChunkStripUv1024, 0x48, quadStrip(0)).end();
    PolygonList plain;
    plain.material(17, 0, {0xFF00FF00}).strips(kChunkStrip, 0x10, quadStrip(0, -4), 2).end();
    PolygonList cached;
    cached.header(kChunkCacheList, 2).strips(kChunkStrip, 0, quadStrip(0)).end();
    // Lists are reused across seeds: the textured polygons go with both lit and skinned vertices,
    // and the lit vertices also go with the cached list.
    save(dir, "lit_textured", lit, textured);
    save(dir, "coloured_plain", coloured, plain);
    save(dir, "skinned", skinned, textured);
    save(dir, "cached", lit, cached);
    return 0;
}
