#pragma once
// The flying fortress as the volcano's sky shows it, far off and small: a
// long hull under its deck, a bridge tower aft and two masts, broad wings
// with an engine under each, drawn from "SK_LIGHT". Its motion keeps the
// ship still, a 30-frame loop; the scene's mover carries it.
#include <cstdint>

struct Action;
struct ObjectNode;

constexpr uint32_t kFortressCruiseFrames = 30;
// The hull's half length in the model's own units: the scenes draw the ship
// at a tenth of its size.
constexpr float kFortressHalfLength = 1100.0f;

struct FortressFlyOver {
    ObjectNode* fortress;
    Action* cruising;
};
extern FortressFlyOver FortressFlyOverSlots;

// Builds the stand-in once (the scenes' binders may run first).
void BindFortressFlyOver();
