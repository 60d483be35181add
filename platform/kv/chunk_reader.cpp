/*
 * Measures polygon chunks and decodes their material colours and strip headers without leaving the
 * list. A caller must size a chunk with kvPolygonChunkWords first: reading colours and building a
 * ChunkStripReader both index the list unchecked, so they need a chunk that got a non-zero answer.
 * The strips themselves are checked later, as forEach walks them.
 */
#include "platform/kv/chunk_reader.h"

namespace {

// Size word of a chunk with one, or -1 when it is missing or negative.
int32_t sizeWord(std::span<const uint16_t> list, uint32_t pos) {
    if (list.size() - pos < 2) return -1;
    return static_cast<int16_t>(list[pos + 1]);
}

} // namespace

uint32_t kvMaterialColourCount(uint32_t type) {
    // 17 diffuse, 18 ambient, 20 specular: one bit each.
    if (type < 17 || type > 23) return 0;
    // Types 17 to 23 give 1 to 7, so type 21 gives 5, binary 101: two colours, four words.
    const uint32_t bits = type - 16;
    return (bits & 1) + ((bits >> 1) & 1) + ((bits >> 2) & 1);
}

uint32_t kvMaterialColour(std::span<const uint16_t> list, uint32_t pos, uint32_t i) {
    const uint32_t at = pos + 2 + 2 * i;
    return uint32_t{list[at]} | uint32_t{list[at + 1]} << 16;
}

uint32_t kvPolygonChunkWords(std::span<const uint16_t> list, uint32_t pos, ChunkPath path) {
    if (pos >= list.size()) return 0;
    const uint32_t type = chunkType(list[pos]);
    if (type == kChunkEnd || type < kChunkTexture) return 1;
    if (type < kChunkMaterial) return list.size() - pos >= 2 ? 2 : 0;
    if (type >= 32 && type < kChunkStrip) return path == ChunkPath::Direct ? 1 : 0;
    if (type == kChunkMaterial && path == ChunkPath::Cached) return 0;

    const int32_t size = sizeWord(list, pos);
    // sizeWord has already proved that two words are left, so the subtraction cannot wrap.
    if (size < 0 || static_cast<uint32_t>(size) > list.size() - pos - 2) return 0;
    if (type < 32 && 2 * kvMaterialColourCount(type) > static_cast<uint32_t>(size)) return 0;
    if (type >= kChunkStrip && type <= kChunkStripUv1024 && size < 1) return 0; // no strip word
    return 2 + static_cast<uint32_t>(size);
}

ChunkStripReader::ChunkStripReader(std::span<const uint16_t> list, uint32_t pos, ChunkPath p) : path(p) {
    const uint32_t size = static_cast<uint16_t>(list[pos + 1]);
    body = list.subspan(pos + 2, size);
    // The low 14 bits count strips and the top two hold user words: 0x4003 means three strips with
    // one user word.
    strips = body[0] & 0x3FFF;
    userWords = body[0] >> 14;
    const uint32_t type = chunkType(list[pos]);
    uv = type == kChunkStripUv255 || type == kChunkStripUv1024;
}
