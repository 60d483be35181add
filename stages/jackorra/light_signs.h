#pragma once
// The hall's lit signs with land of their own ("O TENSS", "O TENSC"): each
// steps its pictures through three frames at parameter 3's pitch and, while
// a teleport pot is sending a player off, runs its lights along by
// parameter 2 a pass.
#include <cstdint>

struct ObjectNode;
struct Task;
struct TaskWork;
struct UvFrameEntry;
struct UvScrollEntry;
struct CollisionEntry;

constexpr float kLightSignRangeSq = 490010.0f, kLightSignSeen = 140.0f, kLightSignNearMargin = 16.0f;
constexpr uint32_t kLightSignLandFlags = 0x40001001;
constexpr int kLightSignKinds = 2;

// A sign's record: its model, its picture frames (three frames of
// `perFrame` entries), its two scrolling meshes and its two boxes.
struct LightSignKind {
    ObjectNode* model;
    float seen;
    UvFrameEntry* frames;
    int32_t perFrame;
    UvScrollEntry* scrolls;
    int32_t scrollCount;
    const CollisionEntry* shapes;
    int32_t shapeCount;
};
extern LightSignKind JackorraLightSigns[kLightSignKinds];

// The scroll counter: 0 but while a pot teleports.
int8_t LightSignScroll(const TaskWork* tw);
uint8_t LightSignFrame(const TaskWork* tw);

template <int Kind>
void LightSignMain(Task* task);
void LightSignExec(Task* task);
void LightSignDisplay(Task* task);
void LightSignDestructor(Task* task);
void BuildLightSignModels();
