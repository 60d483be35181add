#pragma once
// News at the shrine: Brakklod and Graxol are found there, Brakklod's gems
// are stolen and the water creature lives; Graxol leaves in his pod, a small
// light floats down to Zibex and a white flash takes him to the past.
#include <cstdint>

#include "events/scripts/event_frame.h"
#include "events/scripts/model_link.h"
#include "events/player_control.h"

struct EventHeader;
struct ObjectNode;

constexpr int32_t kEv00F5TorvySlot = 2, kEv00F5GraxolSlot = 3, kEv00F5BrakklodSlot = 4;
// Where Zibex's run to the shrine ends, and the way he faces there: the
// clean-up leaves him so, played or skipped.
constexpr float kEv00F5EndX = -47.1f, kEv00F5EndY = -261.0f, kEv00F5EndZ = 2626.77f;
constexpr int32_t kEv00F5EndAngles[3] = {0x0800, 0x0D00, 0};
// The light's way down to Zibex.
constexpr int32_t kEv00F5LightPoints = 123;
extern const ActorPath Ev00F5LightPath;

struct Ev00F5Work {
    EventTaskRef white;
    EventTaskRef black;
    EventTaskRef light;
};
extern Ev00F5Work Ev00F5;

// Node 6 of Zibex's objects, whose sibling the scene points at the part he
// shows as he answers Brakklod, and node 5, the part it leads to in his
// model and leads to again after.
struct Ev00F5ZibexNodes {
    ModelLinkPatch six;
    ObjectNode* five = nullptr;
};
extern Ev00F5ZibexNodes Ev00F5Nodes;

extern const EventMessageTable<14> Ev00F5Lines;
extern const EventHeader Ev00F5Header;
void Ev00F5Main(int32_t mode);
// Binds the scene's packs and Zibex's nodes 6 and 5 from his objects.
void BindEv00F5();
// Binds the node whose sibling the scene swaps and the one it leads to.
void BindEv00F5Nodes(ObjectNode* six, ObjectNode* five);
