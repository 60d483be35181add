// A look over Vellgrove's square.
#include "events/scripts/short/ev0176.h"

#include "events/event_runtime.h"
#include "events/scripts/short/field_view_steps.h"

namespace {
// Play stages the still view and holds it, while CleanUp only returns the camera and controls, so
// the player stays on kPlayerSpot; both headers share the one main.
constexpr Vec3 kPlayerSpot = {-528.0f, 0.0f, 1312.0f};
constexpr FieldViewShot kView = {60160, 30208, 0, {-677.5f, 33.0f, 1268.72f}};
} // namespace

void Ev0176Main(int32_t mode) {
    if (mode == EventMode::Play) {
        FieldViewLook(kPlayerSpot, kView);
    } else if (mode == EventMode::CleanUp) {
        FieldViewHandBack();
    }
}

const EventHeader Ev0176Header = {Ev0176Main, nullptr};
const EventHeader Ev0177Header = {Ev0176Main, nullptr};
