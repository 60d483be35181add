// A look at Vellgrove's upper street.
#include "events/scripts/short/ev0178.h"

#include "events/event_runtime.h"
#include "events/scripts/short/field_view_steps.h"

namespace {
// Play holds the still view with the player on kPlayerSpot, a place kept only for the shot, since
// CleanUp moves the player on to the station spot.
constexpr Vec3 kPlayerSpot = {682.0f, 0.0f, 1523.0f};
constexpr FieldViewShot kView = {58112, 42240, 0, {640.3f, 42.3f, 1572.1f}};
} // namespace

void Ev0178Main(int32_t mode) {
    if (mode == EventMode::Play) {
        FieldViewLook(kPlayerSpot, kView);
    } else if (mode == EventMode::CleanUp) {
        FieldViewToTheStation();
    }
}

const EventHeader Ev0178Header = {Ev0178Main, nullptr};
