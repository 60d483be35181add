// The floating arena's land, laid once for each fight that stands on it.
#include "bosses/robots/floating_arena.h"

#include <algorithm>

#include "platform/kv/model.h"

namespace {

constexpr uint32_t kLandAttributes = kMatTextured | kMatNoLighting;
// The pieces are see-through: over what lies behind them by their alpha.
constexpr uint32_t kSourceAlpha = 4, kInverseSourceAlpha = 5;
constexpr uint32_t kPieceAttributes =
    kLandAttributes | kMatAlphaBlend | kSourceAlpha << kMatSrcBlendShift | kInverseSourceAlpha << kMatDstBlendShift;
constexpr float kPieceHeight = 681.5f;
constexpr uint32_t kPieceFlags = 0xA0000001;
constexpr uint32_t kSecondPieceFlags = 0xA0040001;

// The four pieces round the arena: centre x, z and radius.
struct Piece {
    float x, z, radius;
};
constexpr Piece kPieces[4] = {{-0.7f, -507.5f, 198.2f}, {135.0f, -385.5f, 128.0f}, {0.7f, -263.9f, 198.2f}, {-134.1f, -386.0f, 128.3f}};

struct FloorBounds {
    float west, east, north, south;
};
// The fenced floor: 232 round the middle, all the fence (its posts at 190)
// keeps the fight in.
constexpr float kFencedReach = 232.0f;
constexpr float kMiddleZ = -385.89f;
constexpr FloorBounds kFencedFloor{-kFencedReach, kFencedReach, kMiddleZ - kFencedReach, kMiddleZ + kFencedReach};

// The open floor reaches as far as the pieces do: to the far side of each
// piece's sphere, on x and on z.
constexpr FloorBounds PiecesReach() {
    FloorBounds b{kPieces[0].x, kPieces[0].x, kPieces[0].z, kPieces[0].z};
    for (const Piece& p : kPieces) {
        b.west = std::min(b.west, p.x - p.radius);
        b.east = std::max(b.east, p.x + p.radius);
        b.north = std::min(b.north, p.z - p.radius);
        b.south = std::max(b.south, p.z + p.radius);
    }
    return b;
}

} // namespace

void BuildFloatingArenaEntries(QuadModelStore& store, std::vector<LandEntry>& entries, float floorY,
                               uint32_t firstFloorPicture, FloatingArenaFloor floor) {
    entries.reserve(kFloatingArenaEntries);
    std::vector<LandEntry> pieces;
    for (int k = 0; k < 4; ++k) {
        const Piece& p = kPieces[k];
        const float half = p.radius * 0.6f;
        Model* m = store.Grid({p.x - half, kPieceHeight, p.z - half}, {half, 0.0f, 0.0f}, {0.0f, 0.0f, half}, 2, 2,
                              4 + static_cast<uint32_t>(k), kPieceAttributes);
        store.AddLand(pieces, m, kPieceFlags);
    }
    for (const LandEntry& e : pieces) entries.push_back(e);
    const FloorBounds reach = floor == FloatingArenaFloor::Open ? PiecesReach() : kFencedFloor;
    const float w = (reach.east - reach.west) / 6.0f, d = (reach.south - reach.north) / 7.0f;
    for (int row = 0; row < 7; ++row) {
        for (int col = 0; col < 6; ++col) {
            const Vec3 corner{reach.west + w * static_cast<float>(col), floorY, reach.north + d * static_cast<float>(row)};
            Model* m = store.Grid(corner, {w / 2.0f, 0.0f, 0.0f}, {0.0f, 0.0f, d / 2.0f}, 2, 2,
                                  firstFloorPicture + static_cast<uint32_t>((row + col) % 4), kLandAttributes);
            store.AddLand(entries, m, kLandSolid | kLandDrawable);
        }
    }
    for (LandEntry e : pieces) {
        e.flags = kSecondPieceFlags;
        entries.push_back(e);
    }
}

void ApplyClipLevelToFloatingArena(LandTable& table, LandEntry* all, int32_t clipLevel) {
    table.entries = all;
    if (clipLevel < 2) {
        // The second set of pieces (flag 0x40000).
        table.entries = all + 4;
    } else {
        for (int k = 0; k < 4; ++k) {
            auto* m = static_cast<Model*>(all[k].object->model);
            for (uint32_t i = 0; m != nullptr && i < m->materialCount; ++i) m->materials[i].attributes &= ~kMatAlphaBlend;
        }
    }
    table.entryCount = kFloatingArenaEntries - 4;
}
