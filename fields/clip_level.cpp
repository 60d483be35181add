/*
 * Drops one of two duplicate sets of arena pieces from a land table, choosing the set by clip
 * level. ApplyClipLevelA and ApplyClipLevelB each pick one act's table and pass it to
 * TrimArenaLandTable, whose result sets a guard so that a successful edit isn't repeated.
 */
#include "fields/clip_level.h"

#include "core/bind/land_records.h"
#include "core/ids.h"
#include "platform/kv/model.h"

namespace {

constexpr int kArenaPieces = 4;
constexpr int kArenaLevel = Level::Murko6;

bool AppliedA, AppliedB;

// False when the table is not there (nothing to keep; the guard stays open).
bool TrimArenaTable(int act, int32_t clipLevel) {
    return TrimArenaLandTable(LandTableSlots[kArenaLevel * kLandActCount + act], clipLevel);
}

} // namespace

bool TrimArenaLandTable(LandTable* t, int32_t clipLevel) {
    if (t == nullptr || t->entries == nullptr || t->entryCount < 2 * kArenaPieces) return false;
    if (clipLevel < 2) {
        t->entries += kArenaPieces;
    } else {
        for (int i = 0; i < kArenaPieces; ++i) {
            const ObjectNode* node = t->entries[i].object;
            auto* model = node != nullptr ? static_cast<Model*>(node->model) : nullptr;
            if (model == nullptr || model->materials == nullptr) continue;
            for (uint16_t m = 0; m < model->materialCount; ++m) model->materials[m].attributes &= ~kMatAlphaBlend;
        }
    }
    // Both paths shorten the table by four: of 20 entries, a low level keeps 4 to 19 and level 2
    // keeps 0 to 15.
    t->entryCount = static_cast<int16_t>(t->entryCount - kArenaPieces);
    return true;
}

void ApplyClipLevelA(int32_t clipLevel) {
    if (!AppliedA) AppliedA = TrimArenaTable(1, clipLevel);
}

void ApplyClipLevelB(int32_t clipLevel) {
    if (!AppliedB) AppliedB = TrimArenaTable(0, clipLevel);
}
