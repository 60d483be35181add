#pragma once
// The fish generators ("S GENE", "S BASS") and their fish, and the lure
// routines the fish, the frogs and the mission fish share.
#include <cstddef>
#include <cstdint>

#include "core/work.h"
#include "platform/kv/math.h"

struct Task;
struct TaskWork;
struct MotionWork;
struct Action;

// One row of the kind table.
struct FishKindRow {
    float baseLength;
    float minSize;
    float maxSize;
    float baseWeight;
    float offsetX, offsetY;
};
constexpr int kFishKindCount = 16;
extern const FishKindRow FishKindTable[kFishKindCount];
// The three actions of a kind (swim, bite, fight), and kind 8's extra part;
// the stage data fills them.
extern Action* FishKindActions[kFishKindCount][3];
extern Action* FishExtraActions[3];

// A creature's words (fish and frogs share the layout).
struct FishBlock {
    Action* action;          // the current action, as drawn
    Task* generator;
    int32_t levelAct;        // level * 256 + act it was made in
};
// A creature's motion record (fish and frogs; a frog keeps where it was
// placed after the shared words).
struct FishMotionWork {
    float biteHeight;        // the water height where it took interest
    Vec3 velocity;
    int32_t wantedYaw;       // high half kept clear
    float interest;
    float weight;            // grams, in steps of 10
    Vec3 home;               // frogs: the placement position
};
static_assert(sizeof(FishMotionWork) == 40);
static_assert(offsetof(FishMotionWork, velocity) == 4 && offsetof(FishMotionWork, wantedYaw) == 16 &&
              offsetof(FishMotionWork, weight) == 24);

namespace FishWork {
inline int16_t& BiteTimer(TaskWork* tw) { return tw->spareHalf; }
inline float& Frame(TaskWork* tw) { return tw->objectFloat; }
inline int16_t& RunTimer(TaskWork* tw) { return tw->workSignedHalvesB[0]; }
inline int16_t& Kind(TaskWork* tw) { return tw->workSignedHalvesB[1]; }
inline FishBlock* Block(const TaskWork* tw) { return static_cast<FishBlock*>(tw->workPtrA); }
inline void SetBlock(TaskWork* tw, FishBlock* block) { tw->workPtrA = block; }
inline float& SizeFactor(TaskWork* tw) { return tw->scale.x; }
inline float& SizeClass(TaskWork* tw) { return tw->scale.y; }
inline FishMotionWork* Motion(MotionWork* mw) { return mw->As<FishMotionWork>(); }
inline float& BiteHeight(MotionWork* mw) { return Motion(mw)->biteHeight; }
inline Vec3& Velocity(MotionWork* mw) { return Motion(mw)->velocity; }
inline int32_t& WantedYaw(MotionWork* mw) { return Motion(mw)->wantedYaw; }
inline float& Interest(MotionWork* mw) { return Motion(mw)->interest; }
inline float& Weight(MotionWork* mw) { return Motion(mw)->weight; }
} // namespace FishWork

namespace FishMode {
enum : int8_t { Init = 0, Wander = 1, GoHome = 2, Settle = 3, Approach = 4, Nibble = 5, Fight = 6, Run = 7,
                RunOut = 8, Caught = 9 };
}

// The generator.
void FishGeneratorMain(Task* task);
Task* SpawnFish(Task* generator);
inline Task* GeneratorFish(const TaskWork* tw) { return static_cast<Task*>(tw->workPtrA); }
inline void SetGeneratorFish(TaskWork* tw, Task* fish) { tw->workPtrA = fish; }

// The fish.
void FishInit(Task* task);
void FishMain(Task* task);
void FishDisplay(Task* task);
void FishDestructor(Task* task);
// The kind list of a level and its length (the last entry only with four
// lure upgrades).
const int16_t* FishKindList(int32_t level, int32_t* count);
int32_t FishPickKind(int32_t index, Task* task);
void FishSetSize(Task* task);
void FishSetSizeClass(Task* task);
void FishSetWeight(Task* task);
// ceil(base x size x 0.1) x 10, and the kind's heaviest weight.
int32_t FishWeightFor(int32_t kind, float size);
int32_t FishHeaviestWeight(int32_t kind);
// The chance that a fish of this weight runs at a run decision.
float FishRunChance(float weight, int32_t fightTime);
void FishAnimate(Task* task);
uint32_t FishGoHome(Task* task);
uint32_t FishApproachTarget(Task* task, const Vec3& target, bool toLure);
void FishFightStep(Task* task);
void FishHookedMove(Task* task);
uint32_t FishRunOutStep(Task* task);
void FishHeldPose(Task* task);
void FishCaughtPose(Task* task);
void FishGiveUp(Task* task);
void FishRelease(Task* task);
// The offset at which Gub holds a landed creature of a size class and kind.
Vec3 GubHeldCreatureOffset(int sizeClass, int kind);

// Shared lure routines.
uint32_t FishClaimLure(Task* task);
uint32_t FishCheckLureNear(Task* task);
uint32_t FishLureDistance(Task* task);
void FishSpinTimer(Task* task);
void FishSetSwimHeading(Task* task);
uint32_t FishKeepHeading(Task* task, const Vec3& point);
void FishTurnToWantedYaw(Task* task);

// The swim speed term of fish and frogs, from the frame and the speed.
float FishSwimTerm(Task* task);
// Sweeps v from a point against the land; true on a hit (v corrected).
bool FishSweep(const Vec3& from, Vec3* v, float radius);
// A local vector turned by a yaw (yaw 0 faces +x, -0x4000 faces +z).
Vec3 TurnByYaw(const Vec3& v, int32_t yaw);
// The heading angle of a vector: atan2(x, z) in 0x10000 per turn.
int32_t VectorHeading(float x, float z);
// Steps `from` toward `to` by `step` comparing them as plain numbers 0..0xFFFF.
int32_t StepYawPlain(int32_t from, int32_t to, int32_t step);
// Fight passes (AddFishCatchCount): 1 per pass, 2 with a twitch.
void AddFishCatchCount();
