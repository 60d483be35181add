// The pan over Orlumbra, handed back by the harbour road.
#include "events/scripts/short/ev017C.h"

#include "events/event_runtime.h"
#include "events/scripts/short/field_view_steps.h"

namespace {
constexpr FieldViewShot kHandOver = {61696, 28416, 0, {651.0f, 94.0f, -188.1f}};
} // namespace

void Ev017CMain(int32_t mode) {
    if (mode == EventMode::Play) {
        FieldViewOrlumbraPan();
    } else if (mode == EventMode::CleanUp) {
        FieldViewHandOverAt(kHandOver);
    }
}

const EventHeader Ev017CHeader = {Ev017CMain, nullptr};
