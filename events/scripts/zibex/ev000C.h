#pragma once
// After the fourth-form fight the villain flies off: from his hover pod he
// shows off his flying fortress far up in the sky, takes his leave and
// climbs away on his beam while the fortress moves off; Torvy wants to give
// chase in his aeroplane, Brakklod goes his own way and Zibex turns to go.
#include <cstdint>

#include "events/scripts/event_frame.h"

struct Action;
struct EventHeader;
struct ObjectNode;
struct TexList;

// Where the scene leaves Zibex, played or skipped.
constexpr float kEv000CEndX = 73.0f, kEv000CEndY = 72.02f, kEv000CEndZ = 232.51f;
constexpr int32_t kEv000CEndRotationY = 0xB000;
constexpr int32_t kEv000CBrakklodSlot = 2, kEv000CTorvySlot = 3;
constexpr int32_t kEv000CFortressSlot = 0;

struct Ev000CWork {
    EventTaskRef beam; // the capture beam under the pod
};
extern Ev000CWork Ev000C;

extern const EventMessageTable<12> Ev000CLines;
extern const EventHeader Ev000CHeader;
void Ev000CMain(int32_t mode);
// Binds the scene's packs, Brakklod's actions and the fortress's model.
void BindEv000C();
// The flying fortress seen from afar, its looping motion and the list its
// pack "SK_LIGHT" loads into: the scenes that show it share one model.
ObjectNode* FortressFromAfar();
Action* FortressFromAfarMotion();
TexList* FortressFromAfarTexlist();
