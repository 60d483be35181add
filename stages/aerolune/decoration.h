#pragma once
// The fortress's lesser objects: the vent flaps the gusts swing ("O_VENT"),
// wall decals ("O_DECAL"), pulsing signal lights ("O_SIGNAL") and the
// animated machinery ("O MEKA", "O TUTU").
#include <cstdint>

struct Action;
struct ObjectNode;
struct Sprite;
struct Task;

constexpr int kDecalCount = 18;
constexpr float kDecorationRangeSq = 1440000.0f;
constexpr float kMachineRangeSq = 4040100.0f;
constexpr int32_t kVentOpenLimit = 0x4000, kVentShutLimit = -0x2000;
constexpr int32_t kVentTargetLimit = 8192;
constexpr float kSignalFadeStep = 0.025f;

// Filled by the stage data; a null model is not drawn.
struct AeroluneDecorModels {
    ObjectNode* vent;
    ObjectNode* decals[kDecalCount];
    Sprite* signal;
    Action* meka;
    Action* tutu;
};
extern AeroluneDecorModels AeroluneDecor;

void VentMain(Task* task);
void DecalMain(Task* task);
void SignalMain(Task* task);
enum : int32_t { kMachineMeka, kMachineTutu };
void MachineMain(Task* task, int32_t machine);
template <int32_t Machine>
void MachineEntry(Task* task) {
    MachineMain(task, Machine);
}
void DrawAnimatedObject(Task* task);
// The decal a placed number draws: numbers past either end take the end's.
int32_t DecalNumber(float parameter);
