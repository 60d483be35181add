/*
 * Gives access to the bound join tables through an opaque list pointer: one function picks a
 * character's list, the other copies a single entry, and a caller steps the index up from zero
 * until the copy returns false.
 */
#include "characters/frame/join_lists.h"

#include <algorithm>

#include "core/bind/character_tables.h"
#include "core/ids.h"

bool ReadJoinEntry(VertexJoinList list, int index, JoinEntryFields* out) {
    if (list == nullptr || list[index].base == nullptr) return false;
    const VertexJoinEntry& e = list[index];
    *out = {e.base, e.nodeA, e.nodeB, e.countOrAxis, e.inpmode, 0, {}};
    // With nodeB null, countOrAxis is an axis, so pairCount stays 0; otherwise a count of 14 would
    // be cut to 11.
    if (e.nodeB != nullptr && e.pairs != nullptr) {
        out->pairCount = std::min<uint8_t>(e.countOrAxis, kJoinPairsMax);
        for (uint8_t k = 0; k < out->pairCount; ++k) {
            out->pairs[2 * k] = e.pairs[k].vertexA;
            out->pairs[2 * k + 1] = e.pairs[k].vertexB;
        }
    }
    return true;
}

VertexJoinList BoundPlayerJoins(uint16_t character, bool secondForm) {
    switch (character) {
    case Character::Zibex: return secondForm ? ZibexPlayerJoinsSecond : ZibexPlayerJoins;
    case Character::Torvy: return TorvyPlayerJoins;
    case Character::Brakklod: return BrakklodPlayerJoins;
    case Character::Ryn: return RynPlayerJoins;
    case Character::Gub: return GubPlayerJoins;
    case Character::Q702: return Q702PlayerJoins;
    default: return nullptr;
    }
}
