#pragma once
// After the fight with the water creature's sixth form six coloured gems
// appear round Brakklod and hang spinning in the air; he gloats that the
// creature is finished and says that all that is left is to take the great
// gem safely home to his island. The camera rises away over the arena and
// the screen fades to black.
#include <array>
#include <cstdint>

#include "events/scripts/event_frame.h"
#include "platform/kv/math.h"

struct EventHeader;

constexpr int kEv009BGems = 6;
// Where the gems are made, before they are set round him.
constexpr Vec3 kEv009BGemsMadeAt = {32.16f, 773.75f, -231.90f};
// Each gem's place from him, in the order they are made.
constexpr std::array<Vec3, kEv009BGems> kEv009BGemOffsets = {{
    {0.0f, 5.0f, -45.0f}, {-5.0f, 5.0f, -48.0f}, {7.0f, 5.0f, -42.0f},
    {-8.0f, 5.0f, -44.0f}, {-8.0f, 5.0f, -52.0f}, {6.0f, 5.0f, -50.0f},
}};
// Where he stands among them.
constexpr Vec3 kEv009BAt = {0.0f, 743.94f, -224.59f};

struct Ev009BWork {
    EventTaskRef gems[kEv009BGems];
    EventTaskRef fade; // the black at the end
};
extern Ev009BWork Ev009B;

extern const EventMessageTable<3> Ev009BLines;
extern const EventHeader Ev009BHeader;
void Ev009BMain(int32_t mode);
// Binds the scene's packs and the gems' motions; after the stand-ins.
void BindEv009B();
