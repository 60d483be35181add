#include "characters/gub/fishing/fishing_models.h"

#include <vector>

#include "characters/gub/fishing/fish.h"
#include "characters/gub/fishing/frog.h"
#include "core/bind/slot_binding.h"
#include "core/draw/stand_in_models.h"

namespace {

using stand_in::Extent;

// One colour per kind, packed ARGB.
constexpr uint32_t kFishColour = 0xFFE06090u;      // rose
constexpr uint32_t kFishExtraColour = 0xFF902050u; // dark rose, kind 8's extra part
constexpr uint32_t kFrogColour = 0xFF80E020u;      // lime

// Long enough for every frame the swim, bite and fight animations reach.
constexpr uint32_t kHeldFrames = 60;

// Each fish kind one body along x, its base length long, drawn at the fish's
// size factor; its swim, bite and fight actions hold the one body.
void bindFish() {
    for (int kind = 0; kind < kFishKindCount; ++kind) {
        const float length = FishKindTable[kind].baseLength;
        const Extent body{{0, 0, 0}, {length / 2, length / 6, length / 10}};
        Action* held = nullptr;
        for (Action*& action : FishKindActions[kind]) {
            if (action != nullptr) continue;
            if (held == nullptr) held = stand_in::Held(stand_in::BoxNode(body, kFishColour), kHeldFrames);
            action = held;
        }
    }
    // Kind 8's extra part: a fin on its back.
    const float fin = FishKindTable[8].baseLength / 6;
    Action* extra = nullptr;
    for (Action*& action : FishExtraActions) {
        if (action != nullptr) continue;
        if (extra == nullptr)
            extra = stand_in::Held(stand_in::BoxNode({{0, fin * 1.5f, 0}, {fin, fin / 2, fin / 4}}, kFishExtraColour),
                                   kHeldFrames);
        action = extra;
    }
}

// The frog sits 2 ahead of its point (its display moves it there): a squat
// body round the lure's reach.
void bindFrogs() {
    Action* held = nullptr;
    for (Action*& action : FrogActions) {
        if (action != nullptr) continue;
        if (held == nullptr) held = stand_in::Held(stand_in::BoxNode({{0, 1, 0}, {2, 1, 1.5f}}, kFrogColour), kHeldFrames);
        action = held;
    }
}

void BindFishingStandIns() {
    bindFish();
    bindFrogs();
}

// Every fish kind's three actions: the generators pick the kind.
bool allFishActionsBound() {
    for (const auto& kind : FishKindActions)
        for (const Action* a : kind)
            if (a == nullptr) return false;
    return true;
}
bool bothFrogActionsBound() { return FrogActions[0] != nullptr && FrogActions[1] != nullptr; }

} // namespace

void RegisterFishingModelBinding() {
    RegisterSlotBinder(SlotSource::StandIn, BindFishingStandIns);
    static const std::vector<KindModelSlots> rows = {
        {"S GENE", {{"FishKindActions", allFishActionsBound}, ZX_MODEL_SLOT(FishExtraActions[0])}},
        {"S BASS", {{"FishKindActions", allFishActionsBound}, ZX_MODEL_SLOT(FishExtraActions[0])}},
        {"S KAERU", {{"FrogActions", bothFrogActionsBound}}},
        {"S BIGKAERU", {{"FrogActions", bothFrogActionsBound}}},
        {"S GUBKAERU", {{"FrogActions", bothFrogActionsBound}}},
    };
    RegisterKindModelSlots(rows);
}
