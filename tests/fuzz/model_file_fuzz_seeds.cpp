// Writes the seed corpus of model_file_fuzz: a small well-formed robot model
// file with an object chunk (a mesh, a model and a node) and a motion chunk
// (key blocks of every kind and a motion record), and its cut halves.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Builds the file in memory, opening with eight zero bytes. A chunk's size is known only once its
// payload is written, so begin leaves a zero size word and end fills it in.
struct Writer {
    std::vector<uint8_t> b = std::vector<uint8_t>(8, 0);
    size_t chunk = 0, sub = 0;
    void u16(uint16_t v) {
        b.push_back(static_cast<uint8_t>(v));
        b.push_back(static_cast<uint8_t>(v >> 8));
    }
    void u32(uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    // Overwrites four bytes already written; it never grows the buffer.
    void patch(size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
    // Leaves the header's offset in mark, which the matching end needs. The sub-chunks share one
    // mark, so each is ended before the next begins.
    void begin(uint16_t type, size_t& mark) {
        mark = b.size();
        u16(type);
        u16(0);
        u32(0);
    }
    // The size leaves out the eight header bytes: the first sub-chunk starts at 16 and ends at 48,
    // so its size is 24.
    void end(size_t mark) { patch(mark + 4, static_cast<uint32_t>(b.size() - mark - 8)); }
};

} // namespace

int main(int argc, char** argv) {
    const std::string dir = argc > 1 ? argv[1] : ".";
    Writer w;
    w.begin(1, w.chunk);
    w.begin(5, w.sub);
    w.u32(0x00010002), w.u32(16), w.u32(0), w.u32(8), w.u32(0), w.u32(4);
    w.end(w.sub);
    w.begin(6, w.sub);
    for (uint32_t v : {40u, 0u, 3u, 8u, 12u, 0x00010001u, 0u, 0u, 0u, 0x3F800000u}) w.u32(v);
    w.end(w.sub);
    w.begin(7, w.sub);
    w.u32(0), w.u32(64);
    for (int i = 0; i < 9; ++i) w.u32(0);
    w.u32(0), w.u32(0);
    w.end(w.sub);
    w.end(w.chunk);
    w.begin(4, w.chunk);
    w.begin(3, w.sub);
    // The first word counts the words after k: k = 3 writes 6, 3, 4, 8, 12, 1, 1, 1.
    for (uint32_t k = 1; k <= 4; ++k) {
        w.u32(2 * k), w.u32(k);
        for (uint32_t i = 0; i < k; ++i) w.u32(4 * i + 4);
        for (uint32_t i = 0; i < k; ++i) w.u32(1);
    }
    w.end(w.sub);
    w.begin(4, w.sub);
    w.u32(0), w.u32(10), w.u32(0x00C30004);
    w.end(w.sub);
    w.begin(2, w.sub);
    w.u32(1), w.u32(8);
    w.end(w.sub);
    w.end(w.chunk);
    w.u16(0), w.u16(0);
    // The file is 324 bytes, so the cut at 162 falls inside the motion chunk's size word, at 160.
    const std::vector<std::vector<uint8_t>> seeds = {
        w.b, std::vector<uint8_t>(w.b.begin(), w.b.begin() + static_cast<long>(w.b.size() / 2))};
    for (size_t i = 0; i < seeds.size(); ++i) {
        const std::string path = dir + "/seed-" + std::to_string(i) + ".nb";
        FILE* f = std::fopen(path.c_str(), "wb");
        if (f == nullptr) return 1;
        std::fwrite(seeds[i].data(), 1, seeds[i].size(), f);
        std::fclose(f);
    }
    return 0;
}
