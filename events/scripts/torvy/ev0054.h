#pragma once
// The Vortalk 2 lands on Graxol's flying fortress: Torvy and Zibex bring it
// in close, find they must touch down on the fortress, and only then
// remember that its landing gear was left off; it comes down on its belly.
#include <cstdint>

#include "events/scripts/event_frame.h"
#include "platform/kv/math.h"

struct ActorPath;
struct EventHeader;

// Where the scene leaves Torvy, played or skipped, facing 0.
constexpr Vec3 kEv0054TorvyEnd = {0.0f, 700.0f, -1078.0f};
// Where Torvy waits out the flight, facing 0.
constexpr Vec3 kEv0054TorvyAt = {100.0f, 570.0f, -673.0f};
// The plane's flight: 96 points at 0.15 a frame, from far off down to the deck.
constexpr int kEv0054PathPoints = 96;
constexpr float kEv0054PathSpeed = 0.15f;
constexpr Vec3 kEv0054FlightFrom = {-1125.8f, 1232.1f, -2274.4f};
constexpr Vec3 kEv0054FlightTo = {-11.5f, 703.7f, -1062.3f};

struct Ev0054Work {
    EventTaskRef plane;
};
extern Ev0054Work Ev0054;

extern const ActorPath Ev0054Flight;
extern const EventMessageTable<7> Ev0054Lines;
extern const EventHeader Ev0054Header;
void Ev0054Main(int32_t mode);
// Binds the scene's pack and lays the plane's flight.
void BindEv0054();
