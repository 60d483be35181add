/*
 * Runs the fish of the fishing game: a generator spawns one fish at a time, which wanders, comes
 * to the lure, bites, fights and ends landed, lost or freed. FishMain is the state machine run
 * each pass; the step functions move the fish and mostly tell it by their return value whether to
 * change mode. FishingState carries the flags, the hooked fish and the fish count between fish,
 * lure and generators. A fish has to become FishingState.hookedFish through FishClaimLure before
 * it approaches and bites. The destructor undoes the links and the count, which lets the generator
 * spawn again.
 */
#include "characters/gub/fishing/fish.h"

#include <cmath>

#include "characters/gub/fishing/fishing_state.h"
#include "characters/gub/fishing/lure.h"
#include "core/bind/land_records.h"
#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/flow/game_state.h"
#include "core/flow/main_loop.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "frontend/missions/mission_fish.h"
#include "objects/common/object_helpers.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/land/land_line.h"
#include "player/player_slots.h"

using namespace FishWork;

const FishKindRow FishKindTable[kFishKindCount] = {
    {5.0f, 1.0f, 1.0f, 500.0f, 2.0f, 0.0f},
    {7.5f, 0.8f, 2.1333334f, 750.0f, -2.5f, 0.0f},
    {8.5f, 0.70588237f, 1.882353f, 850.0f, -0.8f, 0.3f},
    {10.5f, 0.7619048f, 1.9047619f, 1050.0f, -2.8f, 0.0f},
    {8.0f, 0.75f, 2.0f, 800.0f, -1.0f, 0.8f},
    {8.0f, 0.75f, 2.0f, 800.0f, -0.5f, 0.6f},
    {11.0f, 0.72727275f, 1.8181819f, 1100.0f, -0.5f, 0.4f},
    {7.0f, 0.85714287f, 2.5714285f, 700.0f, -2.2f, 0.2f},
    {12.0f, 0.5f, 1.3333334f, 1200.0f, -2.0f, 0.0f},
    {9.0f, 0.6666667f, 1.7777778f, 900.0f, -1.4f, 0.0f},
    {13.0f, 0.61538464f, 1.5384616f, 1300.0f, -0.5f, 0.2f},
    {13.0f, 0.61538464f, 1.5384616f, 1300.0f, -0.5f, 0.0f},
    {10.0f, 0.6f, 1.6f, 1000.0f, -0.5f, 0.0f},
    {15.5f, 0.38709676f, 1.032258f, 1550.0f, -0.2f, -0.2f},
    {16.0f, 0.375f, 1.0f, 1600.0f, -0.2f, 0.2f},
    {14.0f, 0.5714286f, 1.4285715f, 1400.0f, -0.2f, -0.2f},
};
Action* FishKindActions[kFishKindCount][3];
Action* FishExtraActions[3];

namespace {

// One distance serves both sides: a generator spawns only with the player within it, and a fish is
// freed beyond it, so a new fish is not dropped at once for being too far from the player.
constexpr float kLeash = 400.0f;
constexpr float kClaimRange = 100.0f;
constexpr int32_t kSleepPasses = 18000;
constexpr uint32_t kDefaultActionFrames = 60;   // an action without motion data

const int16_t kKindsLevel1[] = {1, 14, 4, 5, 10, 11, 12, 6};
const int16_t kKindsLevel3[] = {2, 9, 12};
const int16_t kKindsLevel8[] = {2, 10, 11, 13, 12, 7};
const int16_t kKindsOther[] = {15, 8, 14, 10, 11, 3};

// Packs level and act into one number so that a single compare notices a change of either: level
// 3, act 2 gives 770.
int32_t CurrentLevelAct() { return CurrentLevel * 256 + CurrentAct; }
// The level and act the generators were placed in.
int32_t GeneratorLevelAct = -1;

const CollisionEntry kFishShape = {0, kShapeSphere, 0xC7, 0xE0, 0, {0.0f, 0.0f, 0.0f}, 5.0f, 0.0f, 0.0f, 0, {0, 0, 0}};

float Distance(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

TaskWork* LureWork_() {
    Task* lure = FishingState.lureTask;
    return lure != nullptr ? lure->work : nullptr;
}

// Never returns 0, so FishAnimate has a real end to wrap at even when the action or its motion is
// missing.
uint32_t ActionFrames(const Action* a) {
    return a != nullptr && a->motion != nullptr && a->motion->frameCount != 0 ? a->motion->frameCount
                                                                              : kDefaultActionFrames;
}

// The state is both the subMode and the column of FishKindActions, so it must be 0 to 2: 0 for
// swimming, 1 for the bite, 2 for the hooked fish. A kind outside the table uses row 0. The frame
// is left alone, so the new action goes on from the current frame.
void SetAction(Task* task, int state) {
    TaskWork* tw = task->work;
    tw->subMode = static_cast<uint8_t>(state);
    const int kind = Kind(tw) >= 0 && Kind(tw) < kFishKindCount ? Kind(tw) : 0;
    if (FishBlock* b = Block(tw)) b->action = FishKindActions[kind][state];
}

void SwimStep(Task* task) {
    TaskWork* tw = task->work;
    // The sweep tests twice the distance the fish will move, and the halving below takes it back:
    // a term of -0.1 sweeps 0.2 and moves 0.1. The fish therefore stops short of a wall rather
    // than at it.
    Vec3 v = TurnByYaw({2.0f * FishSwimTerm(task), 0.0f, 0.0f}, tw->rotation.y);
    const bool hit = FishSweep(tw->position, &v, FishSweepRadius);
    Vec3& vel = Velocity(task->motionWork);
    if (hit) {
        vel = {0.0f, 0.0f, 0.0f};
        return;
    }
    vel = {v.x * 0.5f, v.y * 0.5f, v.z * 0.5f};
    tw->position.x += vel.x;
    tw->position.y += vel.y;
    tw->position.z += vel.z;
}

void Caught(Task* task) {
    task->work->mode = FishMode::Caught;
    FishCaughtPose(task);
}

// Draws whether the hooked fish makes a run. FishFightStep passes true, so a run still being timed
// is not started over, and a failed draw leaves the present one alone. RunStep passes false, which
// starts a run whatever the timer says and ends the present one when the draw fails.
void RunDecision(Task* task, bool testBiteTimer) {
    TaskWork* tw = task->work;
    const float chance = FishRunChance(Weight(task->motionWork), FishingState.fightTime);
    if (Random01() >= chance) {
        if (!testBiteTimer) {
            FishingState.flags &= ~FishingFlag::Running;
            SetAction(task, 2);
        }
        StartRumbleTimed(0, 5);
        return;
    }
    if (testBiteTimer && BiteTimer(tw) != 0) return;
    // FishHookedMove counts this down and clears Running once it finds it at 0, so a run lasts
    // about 120 of its calls.
    BiteTimer(tw) = 120;
    FishingState.flags |= FishingFlag::Running;
    SetAction(task, 2);
    PlaySoundEx(846, tw, 0, 0, 120, nullptr);
    StartRumbleTimed(0, 4);
}

void RunStep(Task* task) {
    TaskWork* tw = task->work;
    MotionWork* mw = task->motionWork;
    // Counts the turn away from a wall that FishHookedMove began. When it ends, the fish goes back
    // to Fight with a new timer of 60 to 120 passes (a draw of 0.5 gives 90) and a heading 0x3000,
    // or 67.5 degrees, to either side of the reversed lure yaw.
    if (--RunTimer(tw) <= 0) {
        tw->mode = FishMode::Fight;
        RunTimer(tw) = static_cast<int16_t>((Random01() + 1.0f) * 60.0f);
        int32_t w = LureWantedYaw() + 0x8000;
        w += Random01() < 0.5f ? 0x3000 : -0x3000;
        WantedYaw(mw) = w & 0xFFFF;
        RunDecision(task, false);
    }
    tw->rotation.y = StepYawPlain(tw->rotation.y, WantedYaw(mw), 0x200);
    GetLureHookPoint(&tw->position);
    Velocity(mw) = {0.0f, 0.0f, 0.0f};
}

// Begins the bite. The 45 in BiteTimer is the time the player has to twitch the rod: the Nibble
// mode gives up when FishHookedMove has counted it down to 0.
void TheBite(Task* task) {
    TaskWork* tw = task->work;
    MotionWork* mw = task->motionWork;
    FishingState.flags |= FishingFlag::FishOn;
    tw->mode = FishMode::Nibble;
    WantedYaw(mw) = (LureWantedYaw() - 0x8000) & 0xFFFF;
    FishLineRumble(task);
    SetAction(task, 1);
    BiteTimer(tw) = 45;
    Velocity(mw) = {0.0f, 0.0f, 0.0f};
}

bool LandedSeen(Task* task) {
    if (!(FishingState.flags & FishingFlag::Landed)) return false;
    Caught(task);
    return true;
}

// Callers test LandedSeen first, so a fish both landed and lost counts as caught. On true the
// caller must skip the rest of its step, because FishGiveUp has already changed the mode.
bool LostSeen(Task* task) {
    if (!(FishingState.flags & (FishingFlag::Lost | FishingFlag::Snapped))) return false;
    FishGiveUp(task);
    return true;
}

} // namespace

// The swim speed term, shared with the frogs' movement.
float FishSwimTerm(Task* task) {
    const Vec3& v = Velocity(task->motionWork);
    const float s = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    const float frame = Frame(task->work);
    // The term is negative because a fish faces along its own -x. Frames between 25 and 45 give
    // the strong stroke of 0.2; after it the speed falls by 0.004 a pass (0.2, 0.196, 0.192) until
    // it is 0.05 or less, when it is set back to 0.1. A fish stopped by a wall has speed 0 and so
    // also restarts at 0.1.
    if (frame > 25.0f && frame < 45.0f) return -0.2f;
    return s <= 0.05f ? -0.1f : 0.004f - s;
}

// Sweeps v from the position; true on a hit.
bool FishSweep(const Vec3& from, Vec3* v, float radius) {
    // Under water the water's own surface is no wall.
    Vec3 start = from;
    return CheckLineHitsLandEx(&start, v, nullptr, kLandNotFloorMask, radius);
}

// Turns about the vertical axis and leaves y unchanged. A quarter turn, 0x4000, takes (1, 0, 0) to
// (0, 0, -1).
Vec3 TurnByYaw(const Vec3& v, int32_t yaw) {
    const float c = kvCos(yaw), s = kvSin(yaw);
    return {v.x * c + v.z * s, v.y, -v.x * s + v.z * c};
}

// Angle in 65536ths of a turn: 0 along +z and 0x4000 along +x. It is negative for negative x, so
// callers mask their result with 0xFFFF.
int32_t VectorHeading(float x, float z) {
    return static_cast<int32_t>(std::atan2(x, z) * 65536.0f / 6.2831855f);
}

// Steps by plain numeric order and stops exactly on the target. It does not cross zero: from
// 0x0100 to 0xFF00 it climbs through 0x8000 instead of taking the short way down.
int32_t StepYawPlain(int32_t from, int32_t to, int32_t step) {
    from &= 0xFFFF;
    to &= 0xFFFF;
    if (from < to) return from + step > to ? to : from + step;
    if (from > to) return from - step < to ? to : from - step;
    return from;
}

void AddFishCatchCount() {
    // Twitching makes the fight age twice as fast, so the 900 at which FishRunChance drops its
    // bonus can come after 450 passes instead of 900.
    FishingState.fightTime += (FishingState.flags & FishingFlag::Twitch) ? 2 : 1;
}

const int16_t* FishKindList(int32_t level, int32_t* count) {
    switch (level) {
    case Level::Tidemarl: *count = 8; return kKindsLevel1;
    case Level::Lumifair: *count = 3; return kKindsLevel3;
    case Level::Glacimor: *count = 6; return kKindsLevel8;
    default: *count = 6; return kKindsOther;
    }
}

// An index from 1 to the list's length names an entry directly; any other index, such as the 0
// from FishInit, draws one. The task may be null when only the kind is wanted.
int32_t FishPickKind(int32_t index, Task* task) {
    int32_t count = 0;
    const int16_t* list = FishKindList(CurrentLevel, &count);
    int32_t entry;
    if (index >= 1 && index <= count) {
        entry = index - 1;
    } else {
        const float r = Random01();
        // Below four upgrades the draw leaves out the list's last entry: with 8 entries, a draw of
        // 0.99 gives 6 instead of 7.
        entry = CountGubUpgrades() == 4 ? static_cast<int32_t>(r * static_cast<float>(count))
                                        : static_cast<int32_t>(r * static_cast<float>(count - 1));
    }
    const int32_t kind = list[entry];
    if (task != nullptr && task->work != nullptr) Kind(task->work) = static_cast<int16_t>(kind);
    return kind;
}

void FishSetSize(Task* task) {
    TaskWork* tw = task->work;
    const int kind = Kind(tw);
    const FishKindRow& row = FishKindTable[kind];
    float max = row.maxSize;
    if (CurrentLevel == Level::Lumifair && kind == 12) max = 2.0f;
    float size;
    // A zero scale.z, copied from the generator, gives the ordinary spread: half the fish fall
    // between minSize and 1, half between 1 and the maximum. Any other value asks for a big fish,
    // from twice minSize up: with minSize 0.6 and a maximum of 1.6, sizes run from 1.2 to 1.6.
    if (tw->scale.z == 0.0f) {
        const float r = Random01();
        const float r2 = Random01();
        size = r >= 0.5f ? 1.0f + r2 * (max - 1.0f) : row.minSize + r2 * (1.0f - row.minSize);
    } else {
        size = 2.0f * row.minSize + Random01() * (max - 2.0f * row.minSize);
    }
    static const float kUpgradeFactor[5] = {1.0f, 1.1f, 1.05f, 1.15f, 1.2f};
    const int32_t n = CountGubUpgrades();
    size *= kUpgradeFactor[n < 0 ? 0 : n > 4 ? 4 : n];
    SizeFactor(tw) = size;
}

// Sorts the fish by length, with limits at 10 and 14: a base length of 8 at size 1.5 is 12, class
// 1. The class later decides how near the lure must be, whether the bite needs a twitch, how much
// line a first run takes and how the fish is held. It needs the kind and size set first.
void FishSetSizeClass(Task* task) {
    TaskWork* tw = task->work;
    const float length = FishKindTable[Kind(tw)].baseLength * SizeFactor(tw);
    SizeClass(tw) = length < 10.0f ? 0.0f : length < 14.0f ? 1.0f : 2.0f;
}

// Rounds up to a full ten: a base weight of 750 at size 1.23 is 922.5, which becomes 930.
int32_t FishWeightFor(int32_t kind, float size) {
    return static_cast<int32_t>(std::ceil(FishKindTable[kind].baseWeight * size * 0.1f)) * 10;
}

int32_t FishHeaviestWeight(int32_t kind) {
    const FishKindRow& row = FishKindTable[kind];
    // The 1.2 is the largest entry of kUpgradeFactor in FishSetSize and has to be changed together
    // with it.
    return static_cast<int32_t>(std::ceil(row.maxSize * row.baseWeight * 1.2f * 0.1f)) * 10;
}

void FishSetWeight(Task* task) {
    TaskWork* tw = task->work;
    const int kind = Kind(tw);
    int32_t w = FishWeightFor(kind, SizeFactor(tw));
    const int32_t record = FishingState.recordWeight;
    // Once the record and this fish both reach 2350, the weight is drawn anew between the kind's
    // heaviest weight and the record plus 20, so a record can still be beaten. With a heaviest
    // weight of 2400, a record of 2500 and a draw of 0.5 the result is 2460. The size, and so the
    // drawn fish, does not change.
    if (record >= 2350 && w >= 2350) {
        const auto wmax = static_cast<float>(FishHeaviestWeight(kind));
        const float r = Random01();
        w = static_cast<int32_t>(std::ceil((wmax + r * (static_cast<float>(record) + 20.0f - wmax)) * 0.1f)) * 10;
    }
    Weight(task->motionWork) = static_cast<float>(w);
}

// Heavier fish run more often, and the first 900 counts of a fight add 0.2: at weight 1400 the
// chance is 0.3 early and 0.1 later. Below 600 the later chance is negative, so such a fish stops
// starting runs.
float FishRunChance(float weight, int32_t fightTime) {
    float chance = (weight - 600.0f) * 0.000125f;
    if (fightTime < 900) chance += 0.2f;
    return chance;
}

// ---- the generator ----

void FishGeneratorMain(Task* task) {
    TaskWork* tw = task->work;
    if (tw == nullptr) return;
    switch (tw->mode) {
    case 0:
        task->destructor = nullptr;
        SetGeneratorFish(tw, nullptr);
        GeneratorLevelAct = CurrentLevelAct();
        tw->mode = 1;
        break;
    case 1: {
        // The mode moves on only when all these tests pass in the same pass, so a generator keeps
        // trying until then. The count limit is shared by all generators and allows five fish at
        // once; the draw further down spawns in about three passes out of ten.
        if (GeneratorLevelAct != CurrentLevelAct() || FishingState.fishCount > 4) break;
        const TaskWork* p0 = PlayerTaskWorks[0];
        if (p0 == nullptr || Distance(p0->position, tw->position) > kLeash) break;
        if (FishingState.flags & FishingFlag::FishOn) break;
        if (Random01() > 0.3f) break;
        if (CurrentLevel == Level::Steamvault && tw->scale.y != 0.0f && FishingState.fishGate == 0) break;
        if (SpawnFish(task) != nullptr) {
            tw->mode = 2;
            // Pairs with the decrement in FishDestructor. SpawnFish itself does not count, so
            // whoever calls it has to.
            ++FishingState.fishCount;
        }
        break;
    }
    case 2: {
        Task* fish = GeneratorFish(tw);
        // The link is cleared by the fish's destructor, which frees this generator to spawn again.
        // A fish that was landed sends it to mode 3 instead, where it rests for kSleepPasses
        // first.
        if (fish == nullptr) {
            tw->mode = 1;
        } else if (fish == FishingState.hookedFish &&
                   (FishingState.flags & (FishingFlag::FishOn | FishingFlag::Landed)) ==
                       (FishingFlag::FishOn | FishingFlag::Landed)) {
            tw->mode = 3;
            tw->workWordB = kSleepPasses;
        }
        break;
    }
    case 3:
        if (--tw->workWordB == 0) tw->mode = 1;
        break;
    default:
        break;
    }
}

// Makes a fish at the generator's place, or returns null with nothing left linked to it. The
// generator's scale holds settings, not a size: x is the entry for FishPickKind, with 0 leaving
// the choice to FishInit, and z is the size rule read by FishSetSize.
Task* SpawnFish(Task* generator) {
    TaskWork* gw = generator->work;
    Task* fish = CreateTask(kTaskWork | kTaskMotionWork, 3, FishInit);
    if (fish == nullptr) return nullptr;
    auto* block = static_cast<FishBlock*>(AllocMemoryZero(1, sizeof(FishBlock)));
    if (block == nullptr) {
        FreeTask(fish);
        return nullptr;
    }
    TaskWork* tw = fish->work;
    tw->position = gw->position;
    tw->rotation = gw->rotation;
    block->generator = generator;
    block->levelAct = CurrentLevelAct();
    SetBlock(tw, block);
    fish->destructor = FishDestructor;
    if (gw->scale.x != 0.0f) FishPickKind(static_cast<int32_t>(gw->scale.x), fish);
    tw->scale.z = gw->scale.z;
    SetGeneratorFish(gw, fish);
    return fish;
}

// ---- the fish ----

void FishInit(Task* task) {
    TaskWork* tw = task->work;
    task->exec = FishMain;
    task->display = FishDisplay;
    task->destructor = FishDestructor;
    // No kind list contains 0, so a kind outside 1 to 15 means that none was chosen at the spawn.
    // The kind has to stand before the three calls below, and the size before the class and the
    // weight.
    if (Kind(tw) < 1 || Kind(tw) > 15) FishPickKind(0, task);
    FishSetSize(task);
    FishSetSizeClass(task);
    FishSetWeight(task);
    SetAction(task, 0);
}

void FishDestructor(Task* task) {
    TaskWork* tw = task->work;
    if (tw == nullptr) return;
    if (FishBlock* b = Block(tw)) {
        // The level and act are compared before the generator pointer is followed, so after a
        // change of stage the old generator is not touched. The link is cleared only if it still
        // names this fish.
        if (b->levelAct == CurrentLevelAct() && b->generator != nullptr && b->generator->work != nullptr &&
            GeneratorFish(b->generator->work) == task)
            SetGeneratorFish(b->generator->work, nullptr);
        FreeMemory(b);
        SetBlock(tw, nullptr);
    }
    if (FishingState.hookedFish == task) FishingState.hookedFish = nullptr;
    --FishingState.fishCount;
}

void FishMain(Task* task) {
    TaskWork* tw = task->work;
    MotionWork* mw = task->motionWork;
    if (tw == nullptr || mw == nullptr) return;
    FishBlock* b = Block(tw);
    if (b == nullptr || b->levelAct != CurrentLevelAct()) {
        FreeTask(task);
        return;
    }
    if (const TaskWork* lure = LureWork_()) {
        // These tests compare mode numbers, so the order of FishMode matters. With a lure out, a
        // fish not yet biting is freed when it is too far from the lure or another fish is on the
        // hook. Without a lure, a wandering fish is measured against the player instead, and one
        // in a later mode is freed at once.
        if (tw->mode <= FishMode::Settle &&
            (Distance(lure->position, tw->position) > kLeash ||
             ((FishingState.flags & FishingFlag::FishOn) && FishingState.hookedFish != task))) {
            FreeTask(task);
            return;
        }
    } else {
        const TaskWork* p0 = PlayerTaskWorks[0];
        if ((tw->mode == FishMode::Wander && (p0 == nullptr || Distance(p0->position, tw->position) > kLeash)) ||
            tw->mode > FishMode::Wander) {
            FreeTask(task);
            return;
        }
    }
    // Follows the player's hand before the drawing below, so that the held fish is drawn where the
    // hand is in this pass.
    if (tw->mode == FishMode::Caught) FishHeldPose(task);
    FishAnimate(task);
    FishDisplay(task);
    switch (tw->mode) {
    case FishMode::Init:
        InitCollision(task, &kFishShape, 1, 4);
        tw->mode = FishMode::Wander;
        break;
    case FishMode::Wander:
        // The claim comes first: interest in the lure grows only for the fish that holds it, and
        // Approach relies on that claim.
        if (LureWork_() != nullptr && FishClaimLure(task) && FishCheckLureNear(task)) {
            tw->mode = FishMode::Approach;
            BiteHeight(mw) = FishingState.waterHeight;
        }
        FishSpinTimer(task);
        SwimStep(task);
        break;
    case FishMode::GoHome:
        if (FishGoHome(task)) tw->mode = FishMode::Settle;
        break;
    case FishMode::Settle: {
        const int32_t before = (tw->rotation.y - WantedYaw(mw)) & 0xFFFF;
        tw->rotation.y = static_cast<int32_t>(AngleApproach(tw->rotation.y, WantedYaw(mw), 0x80));
        Velocity(mw) = {0.0f, 0.0f, 0.0f};
        // The difference is masked to 16 bits, so a small negative one appears near the top: -0x10
        // reads as 0xFFF0. Close enough on either side, the yaw is set exactly and the fish is
        // released.
        if (before < 0x50 || before > 0xFF80) {
            tw->rotation.y = WantedYaw(mw);
            FishRelease(task);
        }
        break;
    }
    case FishMode::Approach: {
        if (!FishClaimLure(task)) {
            FishGiveUp(task);
            break;
        }
        if (FishLureDistance(task)) {
            TheBite(task);
            break;
        }
        FishSetSwimHeading(task);
        const TaskWork* lure = LureWork_();
        if (lure == nullptr || !FishApproachTarget(task, lure->position, true)) FishGiveUp(task);
        break;
    }
    case FishMode::Nibble:
        if (LandedSeen(task) || LostSeen(task)) break;
        if (BiteTimer(tw) != 0) {
            // A fish of class 1 or 2 hangs on the lure until the player twitches; one of class 0
            // is hooked without a twitch.
            if (!(FishingState.flags & FishingFlag::Twitch) && SizeClass(tw) != 0.0f) {
                FishHookedMove(task);
                break;
            }
            FishingState.fightTime = 0;
            // With the line at 100 or less the fish first runs out and pulls line, except in
            // Glacimor, where it goes straight to the fight.
            if (FishingState.lineLength <= 100.0f && CurrentLevel != Level::Glacimor) {
                tw->mode = FishMode::RunOut;
                FishingState.flags |= FishingFlag::Running;
            } else {
                tw->mode = FishMode::Fight;
            }
            PlaySound(1414, tw, 0, 0);
            FishLineRumble(task);
            CreateGubFishingHud();
            SetAction(task, 2);
            FishHookedMove(task);
        } else {
            FishGiveUp(task);
        }
        break;
    case FishMode::Fight:
        AddFishCatchCount();
        if (LandedSeen(task) || LostSeen(task)) break;
        FishFightStep(task);
        FishHookedMove(task);
        break;
    case FishMode::Run:
        AddFishCatchCount();
        if (LandedSeen(task) || LostSeen(task)) break;
        RunStep(task);
        break;
    case FishMode::RunOut:
        AddFishCatchCount();
        if (LandedSeen(task) || LostSeen(task)) break;
        FishTurnToWantedYaw(task);
        if (FishRunOutStep(task)) tw->mode = FishMode::Fight;
        break;
    case FishMode::Caught:
        if (CheckPlayerModeNot32to45()) FreeTask(task);
        break;
    default:
        break;
    }
}

void FishAnimate(Task* task) {
    TaskWork* tw = task->work;
    FishBlock* b = Block(tw);
    // Half a frame a pass, so the default 60 frames last 120 passes.
    Frame(tw) += 0.5f;
    const Action* a = b != nullptr ? b->action : nullptr;
    if (Frame(tw) >= static_cast<float>(ActionFrames(a))) {
        Frame(tw) = 0.0f;
        if (tw->subMode == 0) SetAction(task, 0);
    }
}

void FishDisplay(Task* task) {
    TaskWork* tw = task->work;
    FishBlock* b = Block(tw);
    if (b == nullptr || b->action == nullptr) return;
    if (!CheckPointVisible(tw->position.x, tw->position.y, tw->position.z, 5.0f)) return;
    // The mask keeps the index inside the 16 rows of the kind table.
    const FishKindRow& row = FishKindTable[Kind(tw) & 15];
    kvPushMatrixDup();
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvScale(nullptr, SizeFactor(tw), SizeFactor(tw), SizeFactor(tw));
    if (((tw->rotation.y + 0x8000) & 0xFFFF) != 0) kvRotateY(nullptr, tw->rotation.y + 0x8000);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    kvTranslate(nullptr, row.offsetX, row.offsetY, 0.0f);
    DrawAction(b->action, Frame(tw));
    if (Kind(tw) == 8 && FishExtraActions[tw->subMode % 3] != nullptr)
        DrawAction(FishExtraActions[tw->subMode % 3], Frame(tw));
    kvPopMatrix1();
}

uint32_t FishGoHome(Task* task) {
    TaskWork* tw = task->work;
    MotionWork* mw = task->motionWork;
    FishBlock* b = Block(tw);
    // With no generator to return to, the fish counts as home where it is, and FishMain goes on to
    // Settle.
    if (b == nullptr || b->generator == nullptr || b->generator->work == nullptr) return 1;
    const TaskWork* home = b->generator->work;
    WantedYaw(mw) = (-0x4000 - VectorHeading(tw->position.x - home->position.x, tw->position.z - home->position.z)) &
                    0xFFFF;
    tw->rotation.y = static_cast<int32_t>(AngleApproach(tw->rotation.y, WantedYaw(mw), 0x80));
    Velocity(mw) = {0.0f, 0.0f, 0.0f};
    // The result is ignored here: a fish blocked by land stays in GoHome and tries again in the
    // next pass.
    FishApproachTarget(task, home->position, false);
    if (Distance(tw->position, home->position) < 3.0f) {
        tw->position = home->position;
        WantedYaw(mw) = home->rotation.y;
        return 1;
    }
    return 0;
}

// Returns 0 when the approach has failed and 1 while it may go on, including passes in which the
// fish only turns. The checks on water, bottom and the player within 50 hold only for the lure,
// not for the way home.
uint32_t FishApproachTarget(Task* task, const Vec3& target, bool toLure) {
    TaskWork* tw = task->work;
    MotionWork* mw = task->motionWork;
    if (toLure) {
        const TaskWork* p0 = PlayerTaskWorks[0];
        if (!(FishingState.flags & FishingFlag::InWater) || (FishingState.flags & FishingFlag::Bottom)) return 0;
        if (p0 != nullptr && Distance(p0->position, tw->position) < 50.0f) return 0;
    }
    // Until it is within 0x1000, or 22.5 degrees, of the wanted yaw, the fish turns in place.
    if (AngleAbsDiff(tw->rotation.y, WantedYaw(mw)) > 0x1000) return 1;
    Vec3 d = {target.x - tw->position.x, target.y - tw->position.y, target.z - tw->position.z};
    const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // The sweep covers 0.4 and the fish moves 0.2 of it, so land is noticed before it is reached.
    if (len > 0.0f) d = {d.x / len * 0.4f, d.y / len * 0.4f, d.z / len * 0.4f};
    if (FishSweep(tw->position, &d, 5.5f)) return 0;
    Vec3& v = Velocity(mw);
    v = {d.x * 0.5f, d.y * 0.5f, d.z * 0.5f};
    tw->position.x += v.x;
    tw->position.y += v.y;
    tw->position.z += v.z;
    // Keeps the fish at least 0.1 under the BiteHeight, which the Wander mode takes from the water
    // height.
    if (tw->position.y > BiteHeight(mw) - 0.1f) tw->position.y = BiteHeight(mw) - 0.1f;
    return 1;
}

void FishFightStep(Task* task) {
    TaskWork* tw = task->work;
    MotionWork* mw = task->motionWork;
    // Between decisions the fish turns toward its wanted yaw by 0x100 a pass. When the timer runs
    // out, after 60 to 120 passes, it takes a new heading 0x3000 to either side of the lure's yaw
    // and draws for a run.
    if (--RunTimer(tw) > 0) {
        if (FishingState.flags & FishingFlag::Running) FishKeepHeading(task, tw->position);
        tw->rotation.y = StepYawPlain(tw->rotation.y, WantedYaw(mw), 0x100);
        return;
    }
    RunTimer(tw) = static_cast<int16_t>((Random01() + 1.0f) * 60.0f);
    WantedYaw(mw) = (LureWantedYaw() + (Random01() < 0.5f ? 0x3000 : -0x3000)) & 0xFFFF;
    RunDecision(task, true);
}

// Gives the hooked fish its pull and counts BiteTimer. The position comes from the lure's hook
// point, not from v, which serves only the land test and the stored velocity.
void FishHookedMove(Task* task) {
    TaskWork* tw = task->work;
    MotionWork* mw = task->motionWork;
    if (LureWork_() == nullptr) return;
    float x = -0.4f;
    if ((FishingState.flags & FishingFlag::Running) && Random01() < 0.5f) x = -0.8f;
    Vec3 v = TurnByYaw({x, -0.002f, 0.0f}, tw->rotation.y);
    const bool hit = FishSweep(tw->position, &v, 5.5f);
    // v goes in with y at -0.002, so a positive y after a hit means that the sweep has turned it
    // upward. The fish then reverses, and RunTimer fits the turn rate of RunStep: 64 passes of
    // 0x200 make 0x8000, half a turn.
    if (hit && v.y > 0.0f) {
        RunTimer(tw) = 64;
        WantedYaw(mw) = (WantedYaw(mw) + 0x8000) & 0xFFFF;
        if (tw->mode == FishMode::Fight) tw->mode = FishMode::Run;
        FishingState.flags &= ~FishingFlag::Running;
        v = {0.0f, 0.0f, 0.0f};
    }
    Velocity(mw) = {v.x * 0.5f, v.y * 0.5f, v.z * 0.5f};
    GetLureHookPoint(&tw->position);
    // Tests before it counts down: at 0 the decrement gives -1, and the next line puts 0 back, so
    // the timer rests at 0 and does not wrap.
    if (BiteTimer(tw)-- == 0) {
        BiteTimer(tw) = 0;
        FishingState.flags &= ~FishingFlag::Running;
        SetAction(task, 2);
    }
}

uint32_t FishRunOutStep(Task* task) {
    TaskWork* tw = task->work;
    Vec3 v = TurnByYaw({-0.3f, 0.0f, 0.0f}, tw->rotation.y);
    const bool hit = FishSweep(tw->position, &v, 5.5f);
    Velocity(task->motionWork) = v;
    GetLureHookPoint(&tw->position);
    // The run ends at a wall or once the line is longer than 130, 160 or 190 for classes 0, 1 and
    // 2.
    return hit || FishingState.lineLength > 130.0f + 30.0f * SizeClass(tw) ? 1 : 0;
}

namespace {
Vec3 HeldOffset(int sizeClass, int kind) {
    switch (sizeClass) {
    case 0:
        if (kind == 0) return {0.0f, -7.0f, 0.0f};
        if (kind == 10 || kind == 11) return {5.0f, 0.0f, 0.0f};
        break;
    case 1:
        if (kind == 0) return {0.0f, 0.0f, 2.0f};
        if (kind == 2) return {2.0f, 2.0f, 0.0f};
        if (kind == 10 || kind == 11) return {2.0f, 0.0f, 0.0f};
        if (kind == 14) return {0.0f, 3.0f, 0.0f};
        // Kind 4 leaves the switch for the zero offset, so it misses the lift of 2 that the other
        // kinds of this class get.
        if (kind == 4) break;
        return {0.0f, 2.0f, 0.0f};
    default:
        if (kind == 0) return {0.0f, 0.0f, 2.0f};
        if (kind == 2) return {3.0f, 0.0f, 0.0f};
        if (kind == 10 || kind == 11) return {5.0f, 0.0f, 0.0f};
        if (kind >= 13) return {-5.0f, 2.0f, 0.0f};
        break;
    }
    return {0.0f, 0.0f, 0.0f};
}
} // namespace

Vec3 GubHeldCreatureOffset(int sizeClass, int kind) { return HeldOffset(sizeClass, kind); }

// Puts the fish at the player's first tagged point. The height offset and the offset for its class
// and kind are added in the player's own frame, before the turn, so the fish stays in the hand
// whichever way the player faces.
void FishHeldPose(Task* task) {
    TaskWork* tw = task->work;
    const TaskWork* gub = PlayerTaskWorks[0];
    const PlayerWork* pw = PlayerWorks[0];
    if (gub == nullptr || pw == nullptr) return;
    const int sc = static_cast<int>(SizeClass(tw));
    const Vec3 add = HeldOffset(sc, Kind(tw));
    Vec3 o = pw->pointPositions[0];
    o.y += pw->physics[PhysParam::DisplayHeightOffset];
    o = {o.x + add.x, o.y + add.y, o.z + add.z};
    Matrix m;
    kvLoadIdentity(&m);
    if (gub->rotation.z) kvRotateZ(&m, gub->rotation.z);
    if (gub->rotation.x) kvRotateX(&m, gub->rotation.x);
    kvRotateY(&m, 0x8000 - gub->rotation.y);
    Vec3 r;
    kvTransformVector(&m, &o, &r);
    tw->position = {gub->position.x + r.x, gub->position.y + r.y, gub->position.z + r.z};
    // Class 0 is held turned a quarter about z, so the player's facing goes into x here; the
    // larger classes take it in y.
    if (sc == 0) {
        tw->rotation.z = 0x4000;
        tw->rotation.x = (0x4000 - gub->rotation.y) & 0xFFFF;
        tw->rotation.y = 0;
    } else {
        tw->rotation.y = (0x4000 - gub->rotation.y) & 0xFFFF;
        tw->rotation.x = 0;
        tw->rotation.z = 0;
    }
}

void FishCaughtPose(Task* task) {
    TaskWork* tw = task->work;
    tw->rotation.x = 0;
    tw->rotation.y = 0;
    tw->rotation.z = 0x4000;
    SetAction(task, 0);
}

void FishGiveUp(Task* task) {
    TaskWork* tw = task->work;
    MotionWork* mw = task->motionWork;
    tw->mode = FishMode::GoHome;
    // Only the fish that holds the lure may clear the shared flags; any other would cut off a
    // fight that is not its own.
    if (FishingState.hookedFish == task) {
        FishingState.flags &= ~(FishingFlag::FishOn | FishingFlag::Lost | FishingFlag::Running);
        FishingState.hookedFish = nullptr;
    }
    // Keeps most of the interest: a fish leaving with 3 drops to 2, so one more pass with the reel
    // pressed near it is enough to bring it back.
    if (Interest(mw) > 1.0f) Interest(mw) -= 1.0f;
    SetAction(task, 0);
}

void FishRelease(Task* task) {
    // FishGiveUp sets the mode to GoHome, so Wander has to be set after it.
    FishGiveUp(task);
    task->work->mode = FishMode::Wander;
    if (task->work->position.y > BiteHeight(task->motionWork)) FreeTask(task);
}

// ---- the shared lure routines ----

uint32_t FishClaimLure(Task* task) {
    const TaskWork* lure = LureWork_();
    if (lure == nullptr) return 0;
    const uint32_t f = FishingState.flags;
    // With the lure out of the water and no fish on, the claim is dropped whichever fish held it.
    if (!(f & (FishingFlag::FishOn | FishingFlag::InWater))) {
        FishingState.hookedFish = nullptr;
        return 0;
    }
    const float d = Distance(task->work->position, lure->position);
    Task* holder = FishingState.hookedFish;
    if (holder == nullptr) {
        if (d < kClaimRange) {
            FishingState.hookedFish = task;
            return 1;
        }
        return 0;
    }
    constexpr uint32_t kBusy = FishingFlag::FishOn | FishingFlag::Landed | FishingFlag::Lost;
    if (holder == task) {
        // A fish that is on, landed or lost keeps its claim at any distance; otherwise it loses it
        // at 100 or more from the lure.
        if ((f & kBusy) || d < kClaimRange) return 1;
        FishingState.hookedFish = nullptr;
        return 0;
    }
    // A nearer fish takes over while nothing has bitten: with the holder at 80 and this one at 60,
    // this one gets the lure.
    if (!(f & kBusy) && holder->work != nullptr && Distance(holder->work->position, lure->position) > d) {
        FishingState.hookedFish = task;
        return 1;
    }
    return 0;
}

uint32_t FishCheckLureNear(Task* task) {
    const TaskWork* lure = LureWork_();
    if (lure == nullptr || !(FishingState.flags & FishingFlag::InWater)) return 0;
    TaskWork* tw = task->work;
    const Vec3 d = {lure->position.x - tw->position.x, lure->position.y - tw->position.y,
                    lure->position.z - tw->position.z};
    const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    const Vec3 facing = TurnByYaw({-1.0f, 0.0f, 0.0f}, tw->rotation.y);
    // The cosine of the angle between the facing and the direction to the lure; the test for
    // length 0 avoids a division by zero.
    const float c = len == 0.0f ? 0.0f : (facing.x * d.x + facing.y * d.y + facing.z * d.z) / len;
    const int sc = static_cast<int>(SizeClass(tw));
    // Larger fish notice the lure only from closer by.
    const float range = sc <= 0 ? 100.0f : sc == 1 ? 60.0f : 30.0f;
    if (len >= range) return 0;
    if (!(FishingState.flags & FishingFlag::ReelPressed)) return 0;
    float& interest = Interest(task->motionWork);
    // Each pass with the reel pressed adds 2 when the lure is ahead and 1 when it is not. From 0,
    // the limit of 3 takes two such passes facing the lure or three facing away.
    interest += c > 0.0f && c <= 1.0f ? 2.0f : 1.0f;
    return interest >= 3.0f ? 1 : 0;
}

uint32_t FishLureDistance(Task* task) {
    const TaskWork* lure = LureWork_();
    if (lure == nullptr) return 0;
    if (Distance(task->work->position, lure->position) >= 1.0f) return 0;
    BiteHeight(task->motionWork) = FishingState.waterHeight;
    return 1;
}

void FishSpinTimer(Task* task) {
    TaskWork* tw = task->work;
    if (--RunTimer(tw) < 1) {
        // A turn of 0xB6, about one degree, every third pass takes a wandering fish round a full
        // circle in about 1080 passes. Fight and Run use the same timer for their own counts.
        RunTimer(tw) = 3;
        tw->rotation.y = (tw->rotation.y + 0xB6) & 0xFFFF;
    }
}

void FishSetSwimHeading(Task* task) {
    const TaskWork* lure = LureWork_();
    if (lure == nullptr) return;
    TaskWork* tw = task->work;
    MotionWork* mw = task->motionWork;
    WantedYaw(mw) =
        (-0x4000 - VectorHeading(tw->position.x - lure->position.x, tw->position.z - lure->position.z)) & 0xFFFF;
    tw->rotation.y = static_cast<int32_t>(AngleApproach(tw->rotation.y, WantedYaw(mw), 0x80));
}

// Returns 1 when the heading may stay and 0 when it set a new WantedYaw. The angle e is the offset
// of a from the player's yaw; from about 30 degrees to either side, the new yaw is a shifted by
// 0x471C, about 100 degrees, with the sign depending on the side.
uint32_t FishKeepHeading(Task* task, const Vec3& point) {
    const TaskWork* gub = PlayerTaskWorks[0];
    if (gub == nullptr) return 1;
    MotionWork* mw = task->motionWork;
    const int32_t a = 0x4000 - VectorHeading(point.x - gub->position.x, point.z - gub->position.z);
    const int32_t e = (a - gub->rotation.y) & 0xFFFF;
    if (e >= 0x1556 && e <= 0x7FFF) {
        WantedYaw(mw) = (a + 0x471C) & 0xFFFF;
        return 0;
    }
    if (e >= 0x8001 && e <= 0xEAA9) {
        WantedYaw(mw) = (a - 0x471C) & 0xFFFF;
        return 0;
    }
    // Inside the 30 degree band only distance counts: beyond 300 from the player, the wanted yaw
    // becomes the reverse of the player's.
    if (Distance(point, gub->position) > 300.0f) {
        WantedYaw(mw) = (gub->rotation.y - 0x8000) & 0xFFFF;
        return 0;
    }
    return 1;
}

void FishTurnToWantedYaw(Task* task) {
    TaskWork* tw = task->work;
    tw->rotation.y = static_cast<int32_t>(AngleApproach(tw->rotation.y, WantedYaw(task->motionWork), 0x100));
}
