#pragma once
// Ryn and Q-702 in a room of Skarnhold: she soothes the bird in her arms,
// Q-702 walks up and demands it, she refuses and pleads and he cannot say
// why he wants it; the bird flies to him, he lets it go, a loud blast
// shakes the room, he warns her that they will soon reach the base in
// Orlumbra, and she thanks him, offers him friendship and runs off.
#include <cstdint>

#include "events/scripts/event_frame.h"

struct EventHeader;

constexpr int32_t kEv0065Q702Slot = 2;
// Where the scene leaves Ryn, played or skipped.
constexpr float kEv0065EndX = 50.0f, kEv0065EndY = 5.0f, kEv0065EndZ = 21.0f;
constexpr int32_t kEv0065EndHeading = 0x4000;
// The bit of Orlumbra's sliding-door byte the blast sets.
constexpr uint8_t kEv0065DoorBit = 0x04;
// The owners of the scene's placed sounds, 1 to 8.
constexpr uint32_t kEv0065FirstSoundOwner = 0xCB80001, kEv0065SoundOwners = 8;

struct Ev0065Work {
    EventTaskRef bird; // the bird, a joined actor
};
extern Ev0065Work Ev0065;

extern const EventMessageTable<29> Ev0065Lines;
extern const EventHeader Ev0065Header;
void Ev0065Main(int32_t mode);
// Binds the scene's packs; after the libraries are bound.
void BindEv0065();
