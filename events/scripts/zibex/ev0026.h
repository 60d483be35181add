#pragma once
// Zibex on a height in Orlumbra watches Graxol's smoking pod glide away;
// Torvy comes in among the clouds, Zibex runs and leaps off, and the two
// travel side by side down a long descent; after a white flash they are
// seen together among the clouds, and the screen goes black. The clean-up
// puts Zibex back on the height and leaves the controls off.
#include <cstdint>

#include "events/scripts/event_frame.h"
#include "events/scripts/model_link.h"

struct ActorPath;
struct EventHeader;
struct ObjectNode;
struct PadInputList;

constexpr int32_t kEv0026TorvySlot = 2;
// Where the clean-up puts Zibex, played or skipped, and the angles he is
// left with (as the angle call takes them): those of the cloud spot, which
// the played scene gives him last.
constexpr float kEv0026EndX = 1199.0f, kEv0026EndY = 126.0f, kEv0026EndZ = 851.0f;
constexpr int32_t kEv0026EndAngles[3] = {0xFFBA, 0x22CB, 0x33};
// The cloud spots of the last shots.
constexpr float kEv0026TorvyCloudX = 2088.27f, kEv0026TorvyCloudY = 186.47f, kEv0026TorvyCloudZ = 1560.4f;
constexpr float kEv0026ZibexCloudX = 2099.88f, kEv0026ZibexCloudY = 186.476f, kEv0026ZibexCloudZ = 1556.35f;
// The scene's model part, hung on Zibex's body as the sibling of this
// entry of his object table.
constexpr uint32_t kEv0026HookEntry = 6;

struct Ev0026Work {
    EventTaskRef smoke;
    EventTaskRef white;
    EventTaskRef black;
    // The floors that keep Zibex and Torvy at the cloud spots: no ground of
    // the field lies there.
    EventTaskRef cloudFloors[2];
    ModelLinkPatch hook; // entry 6's sibling link, as the model data has it
};
extern Ev0026Work Ev0026;

// Torvy's approach, Zibex's descent and Torvy's beside him.
extern const ActorPath Ev0026TorvyApproach, Ev0026ZibexDescent, Ev0026TorvyDescent;
// Zibex's run and two jumps off the height.
extern const PadInputList Ev0026RunAndLeap;

extern const EventHeader Ev0026Header;
void Ev0026Main(int32_t mode);
// The scene's model part (null before the bind).
const ObjectNode* Ev0026ModelPart();
// Binds the scene's packs, its model part and the link it patches; after
// the libraries are bound.
void BindEv0026();
