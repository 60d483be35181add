// Robot model files: a writer builds images from known records and notes
// what every word must become; relocation must rebase exactly the marked
// words by their own chunk's base, and refuse a broken file untouched.
#include <gtest/gtest.h>

#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "enemies/misc/model_file_relocation.h"

namespace {

class NbWriter {
public:
    NbWriter() : bytes(8, 0xEE) {}  // the file header is never read

    void BeginChunk(uint16_t type) {
        chunk_ = bytes.size();
        Put16(type);
        Put16(0xABCD);
        Put32(0);
        base_ = static_cast<uint32_t>(bytes.size());
    }
    void EndChunk() {
        Patch32(chunk_ + 4, static_cast<uint32_t>(bytes.size() - chunk_ - 8));
        Pad();
    }
    void BeginSub(uint16_t type) {
        sub_ = bytes.size();
        Put16(type);
        Put16(0x1234);
        Put32(0);
    }
    void EndSub() {
        Patch32(sub_ + 4, static_cast<uint32_t>(bytes.size() - sub_ - 8));
        Pad();
    }
    void End() {
        Put16(0);
        Put16(0);
    }

    // A word that stays as it is.
    void Keep(uint32_t v) {
        kept.push_back({static_cast<uint32_t>(bytes.size()), v});
        Put32(v);
    }
    // An offset from the chunk base (plus a shift): it becomes base + shift + v,
    // and 0 stays 0.
    void Offset(uint32_t v, uint32_t shift = 0) {
        rebased.push_back({static_cast<uint32_t>(bytes.size()), v == 0 ? 0 : base_ + shift + v});
        Put32(v);
    }
    uint32_t Base() const { return base_; }

    struct Word {
        uint32_t at, value;
    };
    std::vector<uint8_t> bytes;
    std::vector<Word> rebased, kept;
    std::vector<size_t> objectChunks;   // index in rebased of each object chunk's first word

private:
    void Put16(uint16_t v) {
        bytes.push_back(static_cast<uint8_t>(v));
        bytes.push_back(static_cast<uint8_t>(v >> 8));
    }
    void Put32(uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void Patch32(size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
    void Pad() {
        while (bytes.size() % 4 != 0) bytes.push_back(0);
    }
    size_t chunk_ = 0, sub_ = 0;
    uint32_t base_ = 0;
};

uint32_t Word32(const std::vector<uint8_t>& b, uint32_t at) {
    uint32_t v;
    std::memcpy(&v, &b[at], 4);
    return v;
}

// Where an object chunk's words stand among its rebased words: ten of the
// two meshes, then the model's four, then three per node.
constexpr size_t kModelVerticesWord = 10;
constexpr size_t kNodeModelWord = 14;

// One object chunk: two meshes, an empty mesh sub-chunk, a model and two
// nodes; offsets point into a raw chunk written before it.
void ObjectChunk(NbWriter& w) {
    w.objectChunks.push_back(w.rebased.size());
    w.BeginChunk(1);
    w.BeginSub(5);
    for (int m = 0; m < 2; ++m) {
        w.Keep(0x00020003u + m);           // material and polygon type, polygon count
        w.Offset(16);
        w.Offset(m == 0 ? 24 : 0);         // no attributes on the second
        w.Offset(8);
        w.Offset(0);
        w.Offset(4);
    }
    w.EndSub();
    w.BeginSub(5);                          // empty: nothing to rebase
    w.EndSub();
    w.BeginSub(6);
    w.Offset(40);                           // vertices
    w.Offset(0);                            // no normals
    w.Keep(7);                              // vertex count
    w.Offset(8);                            // meshes
    w.Offset(12);                           // materials
    w.Keep(0x00030002);                     // mesh and material counts
    w.Keep(0x3F800000);                     // centre
    w.Keep(0x40000000);
    w.Keep(0x40400000);
    w.Keep(0x41200000);                     // radius
    w.EndSub();
    w.BeginSub(7);
    for (int n = 0; n < 2; ++n) {
        w.Keep(0x17);                       // flags
        w.Offset(n == 0 ? 64 : 0);          // model
        for (int i = 0; i < 9; ++i) w.Keep(0x100 + i);  // position, rotation, scale
        w.Offset(n == 0 ? 120 : 0);         // child
        w.Offset(n == 0 ? 0 : 68);          // sibling
    }
    w.EndSub();
    w.EndChunk();
}

NbWriter GoodFile() {
    NbWriter w;
    w.BeginChunk(2);                        // raw data: never rebased
    for (int i = 0; i < 16; ++i) w.Keep(0x10 + i);
    w.EndChunk();
    ObjectChunk(w);
    ObjectChunk(w);                         // equal offsets, another base
    w.BeginChunk(3);
    w.BeginSub(3);
    // kind 1, 3 words: two 8-byte records (rounded up)
    w.Keep(3), w.Keep(1);
    w.Offset(4), w.Keep(5), w.Offset(0), w.Keep(0);
    // kind 2, 4 words: one record of two offsets and two counts
    w.Keep(4), w.Keep(2);
    w.Offset(8), w.Offset(12), w.Keep(2), w.Keep(3);
    // no records: a zero and a negative count, then bare headers of kinds 0
    // and 5 whose counts mean nothing
    w.Keep(0), w.Keep(3);
    w.Keep(static_cast<uint32_t>(-6)), w.Keep(4);
    w.Keep(99), w.Keep(0);
    w.Keep(99), w.Keep(5);
    // kind 3, 6 words; kind 4, 8 words
    w.Keep(6), w.Keep(3);
    w.Offset(4), w.Offset(0), w.Offset(16), w.Keep(1), w.Keep(2), w.Keep(3);
    w.Keep(8), w.Keep(4);
    w.Offset(4), w.Offset(8), w.Offset(12), w.Offset(16), w.Keep(1), w.Keep(1), w.Keep(1), w.Keep(1);
    w.EndSub();
    w.BeginSub(4);                          // motions: key records from 8 past the base
    w.Offset(0, 8), w.Keep(30), w.Keep(0x00C30005);
    w.Offset(24, 8), w.Keep(12), w.Keep(0x00C30001);
    w.EndSub();
    w.BeginSub(2);                          // a list in a plain motion chunk: left alone
    w.Keep(1), w.Keep(16);
    w.EndSub();
    w.EndChunk();
    w.BeginChunk(4);
    w.BeginSub(2);                          // the list: its second word is rebased
    w.Keep(1), w.Offset(16);
    w.Keep(2), w.Offset(0);
    w.EndSub();
    w.BeginSub(9);                          // an unknown sub-chunk: skipped
    w.Keep(20), w.Keep(24);
    w.EndSub();
    w.EndChunk();
    w.End();
    return w;
}

TEST(ModelFileRelocation, RebasesExactlyTheMarkedWords) {
    NbWriter w = GoodFile();
    std::vector<uint8_t> image = w.bytes;
    std::string error;
    ASSERT_TRUE(RelocateNbFile(image, &error)) << error;
    std::vector<bool> marked(image.size(), false);
    for (const auto& r : w.rebased) {
        EXPECT_EQ(Word32(image, r.at), r.value) << "rebased word at " << r.at;
        for (int i = 0; i < 4; ++i) marked[r.at + i] = true;
    }
    for (size_t i = 0; i < image.size(); ++i) {
        if (!marked[i]) EXPECT_EQ(image[i], w.bytes[i]) << "byte " << i;
    }
    EXPECT_GT(w.rebased.size(), 40u);
}

// Equal offsets in the two object chunks name different places: each is
// rebased by its own chunk's base.
TEST(ModelFileRelocation, EachChunkHasItsOwnBase) {
    NbWriter w = GoodFile();
    std::vector<uint8_t> image = w.bytes;
    ASSERT_TRUE(RelocateNbFile(image, nullptr));
    ASSERT_EQ(w.objectChunks.size(), 2u);
    const uint32_t a = w.rebased[w.objectChunks[0]].at, b = w.rebased[w.objectChunks[1]].at;
    EXPECT_EQ(Word32(w.bytes, a), Word32(w.bytes, b));     // both 16 in the file
    EXPECT_EQ(Word32(image, b) - Word32(image, a), b - a); // apart by the chunks' distance
}

TEST(ModelFileRelocation, KeyRecordRunsReturnTheirEnd) {
    std::vector<uint8_t> image(64, 0);
    image[0] = 4;
    EXPECT_EQ(RelocateKeyRecords3(image, 8, 0, 100), 8u);
    EXPECT_EQ(RelocateKeyRecords3(image, 8, -3, 100), 8u);
    EXPECT_EQ(RelocateKeyRecords3(image, 0, 7, 100), 48u);   // two 24-byte records
    EXPECT_EQ(image[0], 104);
    EXPECT_EQ(RelocateKeyRecords4(image, 0, 8, 0), 32u);
}

// A 32-bit offset that reaches back before its chunk (added modulo 2^32)
// names the earlier record it lands on: the second object chunk's first node
// takes the first chunk's model record.
TEST(ModelFileRelocation, AnOffsetMayReachBackBeforeItsChunk) {
    NbWriter w = GoodFile();
    const NbWriter::Word firstModel = w.rebased[w.objectChunks[0] + kModelVerticesWord];
    const NbWriter::Word secondNode = w.rebased[w.objectChunks[1] + kNodeModelWord];
    const uint32_t secondBase = secondNode.value - Word32(w.bytes, secondNode.at);
    ASSERT_LT(firstModel.at, secondBase);
    const uint32_t back = firstModel.at - secondBase; // wraps: a "negative" offset
    std::memcpy(&w.bytes[secondNode.at], &back, 4);
    std::vector<uint8_t> image = w.bytes;
    std::string error;
    std::vector<NbRebasedWord> rebased;
    ASSERT_TRUE(RelocateNbFile(image, &error, &rebased)) << error;
    EXPECT_EQ(Word32(image, secondNode.at), firstModel.at);
    // Every word reported names a record that fits in the image.
    EXPECT_FALSE(rebased.empty());
    for (const NbRebasedWord& r : rebased) {
        const uint32_t target = Word32(image, r.at);
        EXPECT_LE(static_cast<uint64_t>(target) + r.namedSize, image.size()) << "word at " << r.at;
    }
}

// A broken file is refused with a reason and left exactly as it was.
TEST(ModelFileRelocation, HostileFilesAreRefusedUntouched) {
    const NbWriter good = GoodFile();
    struct Case {
        const char* what;
        std::vector<uint8_t> image;
    };
    std::vector<Case> cases;
    // Every cut of the file loses its end chunk, or more.
    for (size_t n = 0; n + 4 < good.bytes.size(); n += 3) {
        cases.push_back({"cut", std::vector<uint8_t>(good.bytes.begin(), good.bytes.begin() + static_cast<long>(n))});
    }
    auto patched = [&](const char* what, size_t at, uint32_t v) {
        std::vector<uint8_t> b = good.bytes;
        std::memcpy(&b[at], &v, 4);
        cases.push_back({what, b});
    };
    NbWriter::Word last{};
    for (const NbWriter::Word& r : good.rebased)
        if (r.value != 0) last = r; // the last word that names something
    const uint32_t lastBase = last.value - Word32(good.bytes, last.at);
    patched("offset past the end", good.rebased[1].at, static_cast<uint32_t>(good.bytes.size()));
    // Added to its base in 32 bits, it wraps round to the top of the range.
    patched("offset wrapping round past the end", last.at, 0xFFFFFFF0u - lastBase);
    // A node's model word names the last 8 bytes: a 40-byte record cannot fit.
    const NbWriter::Word nodeModel = good.rebased[good.objectChunks[0] + kNodeModelWord];
    const uint32_t firstBase = nodeModel.value - Word32(good.bytes, nodeModel.at);
    patched("model record past the end", nodeModel.at, static_cast<uint32_t>(good.bytes.size()) - 8 - firstBase);
    patched("chunk past the end", 8 + 4, 0x7FFFFFFF);
    // The first object chunk's first sub-chunk: 4 bytes short of two meshes,
    // and longer than its chunk.
    const size_t object = 8 + 8 + 64;
    patched("partial record", object + 8 + 4, 2 * 24 - 4);
    patched("sub-chunk past its chunk", object + 8 + 4, 4096);
    patched("object chunk without a sub-chunk", object + 4, 4);
    // The kind-1 block's count: records beyond its sub-chunk.
    for (const auto& k : good.kept) {
        if (k.value == 3 && Word32(good.bytes, k.at + 4) == 1) {
            patched("key records past their sub-chunk", k.at, 100000);
            break;
        }
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.what << ", " << c.image.size() << " bytes");
        std::vector<uint8_t> image = c.image;
        std::string error;
        EXPECT_FALSE(RelocateNbFile(image, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(image, c.image);
    }
}

} // namespace
