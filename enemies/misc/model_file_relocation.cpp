/*
 * Turns the chunk-relative offsets of a model file image into image offsets, in two passes over
 * one shared walker. walk steps through chunks and sub-chunks, checks their headers and hands each
 * sub-chunk that holds offsets to a visitor. RelocateNbFile walks first with a read-only Checker
 * and starts the rewriting walk only when everything passed. Both passes must agree on which words
 * are offsets, so a new record kind has to be known to the two of them. Rewriting works once per
 * image: a second run would add the bases again.
 */
#include "enemies/misc/model_file_relocation.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

constexpr uint32_t kFileHeader = 8;
constexpr uint32_t kChunkHeader = 8;

enum ChunkType : uint16_t { kChunkEnd = 0, kChunkObjects = 1, kChunkMotions = 3, kChunkMotionsWithList = 4 };
enum SubChunkType : uint16_t { kSubList = 2, kSubKeyBlocks = 3, kSubMotions = 4, kSubMeshes = 5, kSubModels = 6, kSubNodes = 7 };

// What a rebased word names: data of its own form (at least a byte), or a
// record of this file whose size the checks know.
enum Names : uint8_t { kNamesData, kNamesModel, kNamesNode, kNamesMeshes };

// A record sub-chunk: its record size, the rebased words (byte offsets) and
// what each names, and what is added to the chunk base for them.
struct RecordLayout {
    uint32_t size;
    // Added to the chunk base for this kind of record. Motion records count from 8 bytes further
    // on, so theirs is 8.
    uint32_t baseShift;
    uint8_t count;
    uint8_t words[5];
    Names names[5];
};
// The empty names list zero-fills to kNamesData, so each of these words need only name one byte
// inside the image.
constexpr RecordLayout kMeshLayout{kNbMeshRecordSize, 0, 5, {4, 8, 12, 16, 20}, {}};
// The word at 12 names an array of mesh records whose length is the u16 at byte 20 of the same
// model record.
constexpr RecordLayout kModelLayout{
    kNbModelRecordSize, 0, 4, {0, 4, 12, 16}, {kNamesData, kNamesData, kNamesMeshes, kNamesData}};
constexpr RecordLayout kNodeLayout{kNbNodeRecordSize, 0, 3, {4, 44, 48}, {kNamesModel, kNamesNode, kNamesNode}};
constexpr RecordLayout kMotionLayout{12, 8, 1, {0}, {}};   // per-node key records, from 8 past the base
constexpr RecordLayout kListLayout{8, 0, 1, {4}, {}};
constexpr uint32_t kModelMeshCountAt = 20;                 // u16 in the model record

uint16_t read16(std::span<const uint8_t> image, uint64_t at) {
    // Neither reader checks bounds; callers must have proved that the bytes exist. Reading byte by
    // byte gives little-endian values at any alignment on any host.
    return static_cast<uint16_t>(image[at] | image[at + 1] << 8);
}

uint32_t read32(std::span<const uint8_t> image, uint64_t at) {
    return static_cast<uint32_t>(image[at]) | static_cast<uint32_t>(image[at + 1]) << 8 |
           static_cast<uint32_t>(image[at + 2]) << 16 | static_cast<uint32_t>(image[at + 3]) << 24;
}

void write32(std::span<uint8_t> image, uint64_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) image[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The header of one block of per-node key records.
struct KeyRecordBlock {
    int32_t wordCount;      // words of records that follow
    uint32_t kind;          // key-list offsets per record, 1 to 4; others: a bare header
};

KeyRecordBlock readBlock(std::span<const uint8_t> image, uint64_t at) {
    return {static_cast<int32_t>(read32(image, at)), read32(image, at + 4)};
}

void rebaseWord(std::span<uint8_t> image, uint32_t at, uint32_t base) {
    const uint32_t v = read32(image, at);
    // Zero means no reference and has to stay zero, or a reader would take the chunk base for a
    // record.
    if (v != 0) write32(image, at, base + v);
}

void relocateRecords(std::span<uint8_t> image, uint32_t first, uint32_t end, uint32_t base, const RecordLayout& l) {
    if (first >= end) return;
    // Rounds up, so a partial record would be treated as a whole one and written past the end: 50
    // bytes of 24-byte records give 3. The check pass refuses such a size beforehand.
    const uint32_t n = (end - first + l.size - 1) / l.size;
    for (uint32_t r = 0; r < n; ++r) {
        for (uint8_t w = 0; w < l.count; ++w) rebaseWord(image, first + r * l.size + l.words[w], base + l.baseShift);
    }
}

// Records of k key-list offsets and k counts, until the word count is used up.
uint32_t relocateKeyRecords(std::span<uint8_t> image, uint32_t at, int32_t count, uint32_t base, uint32_t k) {
    while (count > 0) {
        for (uint32_t w = 0; w < k; ++w) rebaseWord(image, at + 4 * w, base);
        // A record is 2k words, or 8k bytes. With k = 3 a count of 10 goes to 4 and then to -2, so
        // two records, 48 bytes, are visited.
        count -= static_cast<int32_t>(2 * k);
        at += 8 * k;
    }
    return at;
}

// ---- the checks ----

struct Checker {
    std::span<const uint8_t> image;
    std::string* error;
    // Null when nobody wants the list, as in walk's own checker.
    std::vector<NbRebasedWord>* rebased;

    bool fail(const std::string& why, uint64_t at) const {
        if (error != nullptr) *error = why + " at byte " + std::to_string(at);
        return false;
    }

    // A non-zero offset, added to its base in 32 bits (so an offset may reach
    // back before its chunk), must name a byte of the image, and the record
    // it names must fit in it.
    bool word(uint64_t at, uint32_t base, uint32_t namedSize = 1) const {
        const uint32_t v = read32(image, at);
        if (v == 0) return true;
        // Wraps on purpose: base 0x100 with offset 0xFFFFFFF0 names byte 0xF0, before the chunk.
        const uint32_t target = base + v;
        if (target >= image.size()) return fail("an offset points outside the file", at);
        // Summed in 64 bits, so a target near the top of the 32-bit range cannot wrap back into
        // the image.
        if (static_cast<uint64_t>(target) + namedSize > image.size())
            return fail("an offset names a record that runs past the end of the file", at);
        // Recorded while checking, before any byte changes. RelocateNbFile empties the list if a
        // later word fails.
        if (rebased != nullptr) rebased->push_back({static_cast<uint32_t>(at), namedSize});
        return true;
    }

    uint32_t namedSize(Names names, uint64_t record) const {
        switch (names) {
        case kNamesModel: return kNbModelRecordSize;
        case kNamesNode: return kNbNodeRecordSize;
        // A model with no meshes still has to name a byte inside the image, hence the floor of 1.
        // The count can be read here because records has already established that the whole model
        // record fits.
        case kNamesMeshes: return std::max<uint32_t>(1, read16(image, record + kModelMeshCountAt) * kNbMeshRecordSize);
        case kNamesData: break;
        }
        return 1;
    }

    bool records(uint32_t first, uint32_t end, uint32_t base, const RecordLayout& l) const {
        if (first >= end) return true;
        if ((end - first) % l.size != 0) return fail("a record sub-chunk ends in a partial record", first);
        // The 64-bit index keeps the step past the last record from wrapping and restarting the
        // loop.
        for (uint64_t r = first; r < end; r += l.size) {
            for (uint8_t w = 0; w < l.count; ++w) {
                if (!word(r + l.words[w], base + l.baseShift, namedSize(l.names[w], r))) return false;
            }
        }
        return true;
    }

    bool keyBlocks(uint32_t first, uint32_t end, uint32_t base) const {
        uint64_t at = first;
        while (at < end) {
            if (at + 8 > end) return fail("a key block header runs past its sub-chunk", at);
            const auto [count, k] = readBlock(image, at);
            at += 8;
            // Such a header stands alone and the next one follows at once. RelocateKeyRecordBlocks
            // also moves on by just 8 bytes for these values; the two must stay in step.
            if (k < 1 || k > 4 || count <= 0) continue;
            // Rounds up as the rewriting loop does: count 7 with k = 2 makes 2 records, 32 bytes,
            // though the count covers only 28.
            const uint64_t records = (static_cast<uint64_t>(count) + 2 * k - 1) / (2 * k);
            if (at + records * 8 * k > end) return fail("key records run past their sub-chunk", at);
            for (uint64_t r = 0; r < records; ++r, at += 8 * k) {
                for (uint32_t w = 0; w < k; ++w) {
                    if (!word(at + 4 * w, base)) return false;
                }
            }
        }
        return true;
    }
};

// Null means the sub-chunk has no fixed-size records to rebase. Key blocks also give null, since
// their records vary in size, and walk recognises them separately. The list sub-chunk counts only
// inside chunk type 4.
const RecordLayout* recordLayout(uint16_t chunk, uint16_t sub) {
    if (chunk == kChunkObjects) {
        if (sub == kSubMeshes) return &kMeshLayout;
        if (sub == kSubModels) return &kModelLayout;
        if (sub == kSubNodes) return &kNodeLayout;
        return nullptr;
    }
    if (sub == kSubMotions) return &kMotionLayout;
    if (sub == kSubList && chunk == kChunkMotionsWithList) return &kListLayout;
    return nullptr;
}

// One walk over the chunks and sub-chunks for both passes: it checks the
// headers and sizes, and hands each relocated sub-chunk to the visitor with
// its first byte, its end (the next sub-chunk) and the chunk base.
template <class Visit>
bool walk(std::span<const uint8_t> image, std::string* error, Visit&& visit) {
    const Checker c{image, error, nullptr};
    // This bound is what lets the walker narrow its 64-bit positions to 32 bits for the visitor.
    if (image.size() > std::numeric_limits<uint32_t>::max()) return c.fail("the file is too large", 0);
    uint64_t at = kFileHeader;
    for (;;) {
        // The end mark needs only its two type bytes, so the full 8-byte header is demanded after
        // the type is known not to be the end.
        if (at + 2 > image.size()) return c.fail("the chunk list has no end", at);
        const uint16_t type = read16(image, at);
        if (type == kChunkEnd) return true;
        if (at + kChunkHeader > image.size()) return c.fail("a chunk header runs past the end of the file", at);
        const uint32_t size = read32(image, at + 4);
        const uint64_t base = at + kChunkHeader;
        const uint64_t payloadEnd = base + size;
        if (payloadEnd > image.size()) return c.fail("a chunk runs past the end of the file", at);
        // Header plus payload rounded up to 4 bytes: a size of 10 gives 20. An empty chunk still
        // advances by 8, so the walk cannot stall.
        const uint64_t next = at + ((static_cast<uint64_t>(size) + 11) & ~uint64_t{3});
        if (type == kChunkObjects || type == kChunkMotions || type == kChunkMotionsWithList) {
            uint64_t sub = base;
            // The body runs before the test, so a chunk of these types must hold at least one
            // sub-chunk header; an empty one is refused. Chunks of other types are stepped over
            // unread.
            do {
                if (sub + kChunkHeader > payloadEnd) return c.fail("a sub-chunk header runs past its chunk", sub);
                const uint16_t subType = read16(image, sub);
                const uint32_t subSize = read32(image, sub + 4);
                const uint64_t first = sub + kChunkHeader;
                const uint64_t end = first + ((static_cast<uint64_t>(subSize) + 3) & ~uint64_t{3});
                if (first + subSize > payloadEnd) return c.fail("a sub-chunk runs past its chunk", sub);
                const bool relocated = recordLayout(type, subType) != nullptr ||
                                       (subType == kSubKeyBlocks && type != kChunkObjects);
                // Records are visited up to the padded end, so for these sub-chunks the padding
                // must lie inside the chunk as well. Others may leave it out after their last
                // byte.
                if (relocated && end > payloadEnd) return c.fail("a sub-chunk runs past its chunk", sub);
                if (relocated && !visit(type, subType, static_cast<uint32_t>(first), static_cast<uint32_t>(end),
                                        static_cast<uint32_t>(base))) {
                    return false;
                }
                sub = end;
            } while (sub < next);
        }
        at = next;
    }
}

} // namespace

void RelocateMeshRecords(std::span<uint8_t> image, uint32_t first, uint32_t end, uint32_t base) {
    relocateRecords(image, first, end, base, kMeshLayout);
}

void RelocateModelRecords(std::span<uint8_t> image, uint32_t first, uint32_t end, uint32_t base) {
    relocateRecords(image, first, end, base, kModelLayout);
}

void RelocateObjectNodeRecords(std::span<uint8_t> image, uint32_t first, uint32_t end, uint32_t base) {
    relocateRecords(image, first, end, base, kNodeLayout);
}

uint32_t RelocateKeyRecords3(std::span<uint8_t> image, uint32_t first, int32_t count, uint32_t base) {
    return relocateKeyRecords(image, first, count, base, 3);
}

uint32_t RelocateKeyRecords4(std::span<uint8_t> image, uint32_t first, int32_t count, uint32_t base) {
    return relocateKeyRecords(image, first, count, base, 4);
}

void RelocateKeyRecordBlocks(std::span<uint8_t> image, uint32_t first, uint32_t end, uint32_t base) {
    uint32_t at = first;
    while (at < end) {
        // Header reads are unchecked here and rely on the check pass having walked the same
        // blocks.
        const auto [count, k] = readBlock(image, at);
        at += 8;
        if (k == 1 || k == 2) {
            at = relocateKeyRecords(image, at, count, base, k);
        } else if (k == 3) {
            at = RelocateKeyRecords3(image, at, count, base);
        } else if (k == 4) {
            at = RelocateKeyRecords4(image, at, count, base);
        }
    }
}

bool RelocateNbFile(std::span<uint8_t> image, std::string* error, std::vector<NbRebasedWord>* rebased) {
    const std::span<const uint8_t> view(image.data(), image.size());
    if (rebased != nullptr) rebased->clear();
    const Checker checker{view, error, rebased};
    const bool good = walk(view, error, [&](uint16_t chunk, uint16_t sub, uint32_t first, uint32_t end, uint32_t base) {
        if (sub == kSubKeyBlocks) return checker.keyBlocks(first, end, base);
        // The layout is never null here: walk visits only sub-chunks that have one, or key blocks,
        // which the branch above has taken.
        return checker.records(first, end, base, *recordLayout(chunk, sub));
    });
    if (!good) {
        if (rebased != nullptr) rebased->clear();
        return false;
    }
    // Rewriting touches record words and no headers, so this walk meets the same chunks as the
    // first and its result needs no test.
    walk(view, nullptr, [&](uint16_t chunk, uint16_t sub, uint32_t first, uint32_t end, uint32_t base) {
        if (sub == kSubKeyBlocks) {
            RelocateKeyRecordBlocks(image, first, end, base);
        } else if (chunk == kChunkObjects && sub == kSubMeshes) {
            RelocateMeshRecords(image, first, end, base);
        } else if (chunk == kChunkObjects && sub == kSubModels) {
            RelocateModelRecords(image, first, end, base);
        } else if (chunk == kChunkObjects && sub == kSubNodes) {
            RelocateObjectNodeRecords(image, first, end, base);
        } else {
            relocateRecords(image, first, end, base, *recordLayout(chunk, sub));
        }
        return true;
    });
    return true;
}
