// A look down Vellgrove's lane by the pond.
#include "events/scripts/short/ev0179.h"

#include "events/event_runtime.h"
#include "events/scripts/short/field_view_steps.h"

namespace {
// Play puts player and camera in place and holds the view; CleanUp cuts to the shared station
// shot, hands back, then moves the player to the station spot.
constexpr Vec3 kPlayerSpot = {-129.8f, -3.0f, 1594.0f};
constexpr FieldViewShot kView = {58624, 40448, 0, {-57.0f, 27.0f, 1648.3f}};
} // namespace

void Ev0179Main(int32_t mode) {
    if (mode == EventMode::Play) {
        FieldViewLook(kPlayerSpot, kView);
    } else if (mode == EventMode::CleanUp) {
        FieldViewToTheStation();
    }
}

const EventHeader Ev0179Header = {Ev0179Main, nullptr};
