#pragma once
// Ryn and the bird: Q-702 walks into the room where Ryn holds the small
// bird and demands it; she refuses and asks why it wants it, and it has no
// answer. The bird flies over to the robot; it steps aside and lets her go
// as the room shakes, warns her that the ship will soon reach the base in
// Orlumbra, the bird flies back to her, and she calls the robot good at
// heart and runs off with the bird.
#include <cstdint>

#include "events/scripts/event_frame.h"
#include "platform/kv/math.h"

struct EventHeader;

constexpr int32_t kEv00BFRynSlot = 2;
// Where Ryn stands at the start (and where the room's blast sounds).
constexpr Vec3 kEv00BFRynAt = {-100.0f, 0.1f, -33.37f};
constexpr int32_t kEv00BFRynHeading = 0xF215;
// Where Q-702 comes in and where its last walk ends: played or skipped it
// is left there, facing -x.
constexpr Vec3 kEv00BFQ702Start = {140.0f, 0.0f, 43.0f};
constexpr Vec3 kEv00BFLeftAt = {-123.0f, 0.0f, 31.0f};
constexpr int32_t kEv00BFLeftHeading = 0xC000;
// The ship's door byte and the bit the scene sets once the robot lets her
// go (a skip sets it too).
constexpr int32_t kEv00BFDoorFlag = 35;
constexpr uint8_t kEv00BFDoorBit = 0x04;
// The owners of the scene's placed sounds, 1 to 8.
constexpr uint32_t kEv00BFFirstSoundOwner = 0xCB80001, kEv00BFSoundOwners = 8;

struct Ev00BFWork {
    EventTaskRef bird; // the bird, a joined actor
};
extern Ev00BFWork Ev00BF;

extern const EventMessageTable<28> Ev00BFLines;
extern const EventHeader Ev00BFHeader;
void Ev00BFMain(int32_t mode);
// Binds the scene's packs; after the libraries are bound.
void BindEv00BF();
