#pragma once
// Graxol at the missile: on Vellgrove's square, before a crowd, Graxol scolds
// Torvy from his pod for getting to the missile first and vows revenge; the
// pod rises out of sight, his walking machine drops from the sky in front of
// Torvy, Graxol orders him off and Torvy steels himself.
#include <cstdint>

#include "events/scripts/event_frame.h"
#include "platform/kv/math.h"

struct EventHeader;

constexpr int kEv0050Crowd = 9;
constexpr int kEv0050Cars = 4;
// Where Torvy stands through the scene, and his facing.
constexpr Vec3 kEv0050TorvyAt = {-433.0f, -2.5f, 1261.7f};
constexpr int32_t kEv0050TorvyFacing = 0x7E3B;
// Where the walking machine is made, over the square.
constexpr Vec3 kEv0050MachineAt = {-431.5f, 350.0f, 1163.7f};

struct Ev0050Work {
    EventTaskRef crowd[kEv0050Crowd];
    EventTaskRef cars[kEv0050Cars];
};
extern Ev0050Work Ev0050;

// Each of the crowd's spot and rotation y (stored as given).
struct Ev0050Spot {
    Vec3 at;
    int32_t rotationY;
};
extern const Ev0050Spot kEv0050CrowdAt[kEv0050Crowd];
extern const Ev0050Spot kEv0050CarsAt[kEv0050Cars];

extern const EventMessageTable<6> Ev0050Lines;
extern const EventHeader Ev0050Header;
void Ev0050Main(int32_t mode);
// Binds the scene's packs.
void BindEv0050();
// Binds the crowd's models from the field's people library, once it is loaded.
void BindEv0050People();
