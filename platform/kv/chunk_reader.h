#pragma once
// Bounds-checked reading of polygon chunk lists, shared by the cached and
// the direct chunk drawers. The two walk the same chunks but differ in a few
// lengths; every length is checked against the list before it is followed.
#include <cstdint>
#include <span>

#include "platform/kv/chunk_model.h"

enum class ChunkPath {
    Cached, // through the vertex cache and the polygon buffers
    Direct, // straight from the vertex chunk with user-pointer draws
};

inline uint32_t chunkType(uint16_t header) { return header & 0xFF; }
inline uint32_t chunkFlags(uint16_t header) { return header >> 8; }

// Words the chunk at pos takes (header included), or 0 when it does not fit
// the list or is not valid on that path. The end chunk takes one word.
uint32_t kvPolygonChunkWords(std::span<const uint16_t> list, uint32_t pos, ChunkPath path);

// Colour words (u32 each) that a material chunk of this type carries.
uint32_t kvMaterialColourCount(uint32_t type);
// The i-th colour of a material chunk whose header is at list[pos].
uint32_t kvMaterialColour(std::span<const uint16_t> list, uint32_t pos, uint32_t i);

// The strips of one strip chunk. On the cached path every vertex from the
// third of its strip on carries the strip word's user words; the direct path
// reads none.
struct ChunkStripReader {
    std::span<const uint16_t> body; // the words after the size word
    uint32_t strips = 0;
    uint32_t userWords = 0;
    bool uv = false;
    ChunkPath path = ChunkPath::Cached;

    ChunkStripReader(std::span<const uint16_t> list, uint32_t pos, ChunkPath p);
    // Words of vertex i of a strip.
    uint32_t vertexWords(uint32_t i) const {
        return 1 + (uv ? 2 : 0) + (path == ChunkPath::Cached && i >= 2 ? userWords : 0);
    }
    // Calls strip(length, first word) for every strip; false (with nothing
    // called after the fault) when a strip runs past the chunk or an index is
    // not below indexLimit.
    template <typename F>
    bool forEach(uint32_t indexLimit, F&& strip) const {
        uint32_t at = 1;
        for (uint32_t s = 0; s < strips; ++s) {
            if (at >= body.size()) return false;
            const int32_t length = static_cast<int16_t>(body[at++]);
            const uint32_t n = static_cast<uint32_t>(length < 0 ? -length : length);
            const uint32_t first = at;
            for (uint32_t i = 0; i < n; ++i) {
                const uint32_t words = vertexWords(i);
                if (body.size() - at < words || body[at] >= indexLimit) return false;
                at += words;
            }
            strip(length, first);
        }
        return true;
    }
};
