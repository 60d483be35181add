/*
 * Builds the flying fortress once from textured boxes and wraps it in a held motion, leaving both
 * in FortressFlyOverSlots for the scenes to draw.
 */
#include "events/objects/actors/fortress_stand_in.h"

#include "core/draw/stand_in_models.h"

FortressFlyOver FortressFlyOverSlots;

namespace {

using stand_in::TexturedBoxNode;

// The pictures of its pack: hull, deck, towers, wings.
constexpr uint32_t kHull = 0, kDeck = 1, kTower = 2, kWing = 3;

} // namespace

void BindFortressFlyOver() {
    FortressFlyOver& f = FortressFlyOverSlots;
    // A second call keeps the first ship, so pointers already taken from the slots stay good.
    if (f.fortress != nullptr) return;
    const float l = kFortressHalfLength;
    // Each box is a centre and half extents; the bridge tower's centre lies at -0.65 * 1100 = -715
    // along z.
    f.fortress = stand_in::Group({
        TexturedBoxNode({{0.0f, 0.0f, 0.0f}, {300.0f, 120.0f, l}}, kHull),
        TexturedBoxNode({{0.0f, -200.0f, 100.0f}, {90.0f, 90.0f, l * 0.7f}}, kHull),
        TexturedBoxNode({{0.0f, 140.0f, 0.0f}, {360.0f, 20.0f, l * 0.85f}}, kDeck),
        TexturedBoxNode({{0.0f, 360.0f, -l * 0.65f}, {130.0f, 200.0f, 130.0f}}, kTower),
        TexturedBoxNode({{0.0f, 300.0f, -l * 0.1f}, {70.0f, 140.0f, 70.0f}}, kTower),
        TexturedBoxNode({{0.0f, 280.0f, l * 0.45f}, {70.0f, 120.0f, 70.0f}}, kTower),
        TexturedBoxNode({{0.0f, -10.0f, -l * 0.2f}, {950.0f, 25.0f, 260.0f}}, kWing),
        TexturedBoxNode({{-720.0f, -90.0f, -l * 0.2f}, {90.0f, 80.0f, 320.0f}}, kHull),
        TexturedBoxNode({{720.0f, -90.0f, -l * 0.2f}, {90.0f, 80.0f, 320.0f}}, kHull),
    });
    f.cruising = stand_in::Held(f.fortress, kFortressCruiseFrames);
}
