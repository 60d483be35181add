// A pan over Orlumbra, handed back over the square.
#include "events/scripts/short/ev017A.h"

#include "events/event_runtime.h"
#include "events/scripts/short/field_view_steps.h"

namespace {
// Play runs the shared pan, which leaves the player where he is, and CleanUp sets the camera on
// kHandOver for a frame before releasing it; both headers use this main.
constexpr FieldViewShot kHandOver = {61383, 51194, 0, {-65.0f, 244.0f, 1211.1f}};
} // namespace

void Ev017AMain(int32_t mode) {
    if (mode == EventMode::Play) {
        FieldViewOrlumbraPan();
    } else if (mode == EventMode::CleanUp) {
        FieldViewHandOverAt(kHandOver);
    }
}

const EventHeader Ev017AHeader = {Ev017AMain, nullptr};
const EventHeader Ev017BHeader = {Ev017AMain, nullptr};
