// Writes a small seed corpus for the sound fuzz target: a PCM wave with a
// "smpl" loop, an 8-bit stereo wave, and an archive holding both.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

static void put32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
static void put16(Bytes& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
static void tag(Bytes& b, const char* t) { b.insert(b.end(), t, t + 4); }

// Makes a PCM wave image: the format, the samples, then the loop if asked for. Chunks of odd
// length would need a pad byte; both seeds have an even data size.
static Bytes wave(uint16_t channels, uint16_t bits, uint32_t frames, bool loop) {
    // Bytes per frame: 2 for 16-bit mono and also for 8-bit stereo.
    const uint16_t align = static_cast<uint16_t>(channels * bits / 8);
    Bytes b;
    tag(b, "RIFF");
    put32(b, 0);
    tag(b, "WAVE");
    tag(b, "fmt ");
    put32(b, 16);
    put16(b, 1);
    put16(b, channels);
    put32(b, 22050);
    put32(b, 22050u * align);
    put16(b, align);
    put16(b, bits);
    tag(b, "data");
    put32(b, frames * align);
    for (uint32_t i = 0; i < frames * align; ++i) b.push_back(static_cast<uint8_t>(i * 37));
    if (loop) {
        tag(b, "smpl");
        // Nine header words and one loop record of six words: 15 * 4 = 60.
        put32(b, 60);
        for (int i = 0; i < 7; ++i) put32(b, 0);
        put32(b, 1);
        put32(b, 0);
        // The third and fourth words are the loop's start and end in frames: 16 and 32 for the
        // 64-frame seed.
        for (uint32_t v : {0u, 0u, frames / 4, frames / 2, 0u, 0u}) put32(b, v);
    }
    // The RIFF size leaves out its own tag and size word, so the 240-byte looped wave stores 232.
    const uint32_t riff = static_cast<uint32_t>(b.size() - 8);
    for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<uint8_t>(riff >> (8 * i));
    return b;
}

// Lays out a 16-byte magic, the member count, a table of 12-byte entries (name offset, data
// offset, data size), the names, then the data. Offsets count from the archive's start.
static Bytes archive(const std::vector<std::pair<std::string, Bytes>>& members) {
    Bytes b(16, 0);
    const char magic[] = "archive  V2";
    std::copy(magic, magic + 11, b.begin());
    put32(b, static_cast<uint32_t>(members.size()));
    const size_t table = b.size();
    // The table's room is taken before any name goes in, so b.size() is already the final offset.
    // With two members the table covers 20 to 44 and the first name lands at 44.
    b.resize(table + 12 * members.size());
    auto set32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    for (size_t i = 0; i < members.size(); ++i) {
        set32(table + 12 * i, static_cast<uint32_t>(b.size()));
        b.insert(b.end(), members[i].first.begin(), members[i].first.end());
        b.push_back(0);
    }
    // Runs after the names are all in, since the data follows them: the first wave starts at 72,
    // the second at 312.
    for (size_t i = 0; i < members.size(); ++i) {
        set32(table + 12 * i + 4, static_cast<uint32_t>(b.size()));
        set32(table + 12 * i + 8, static_cast<uint32_t>(members[i].second.size()));
        b.insert(b.end(), members[i].second.begin(), members[i].second.end());
    }
    return b;
}

static void save(const std::string& dir, const std::string& name, const Bytes& b) {
    std::ofstream(dir + "/" + name, std::ios::binary).write(reinterpret_cast<const char*>(b.data()),
                                                             static_cast<std::streamsize>(b.size()));
}

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s corpus-folder\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    const Bytes looped = wave(1, 16, 64, true);
    const Bytes stereo8 = wave(2, 8, 32, false);
    save(dir, "looped.wav", looped);
    save(dir, "stereo8.wav", stereo8);
    // The first member carries the name the fuzz target looks up, so that search can succeed on
    // this seed.
    save(dir, "bank.dat", archive({{"B00_00_00.wav", looped}, {"B00_00_01.wav", stereo8}}));
    return 0;
}
