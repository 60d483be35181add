// The objects each race makes for its course, under one parent so that the
// race can remove them at once: the light board on every course; on course
// 0 one carry object per lane that the lane's creature brings back; on
// course 4 one shaking object per lane that drops food the creature eats.
#include <cstdint>
#include <string>

#include "core/draw/drawing.h"
#include "core/draw/stand_in_models.h"
#include "core/game_random.h"
#include "core/frame.h"
#include "core/task.h"
#include "core/work.h"
#include "host/trace.h"
#include "garden/core/save_file.h"
#include "garden/core/stages.h"
#include "garden/objects/race_objects.h"
#include "garden/race/race.h"
#include "objects/effects/draw_helpers.h"
#include "objects/object_descriptors.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/land/land_math.h"
#include "stages/common/quad_models.h"

namespace {

using land::Sub;

// Runs the course's objects as small state machines under one parent task, which this pointer
// holds while it lives. A carry or shaking object waits for a touch by its own lane's creature,
// asks AL_SetObjectHoldState to bind the two, and then moves on only when AL_RaceCarryObjectFunc
// or AL_RaceShakingObjectFunc is called with the next command. A shaken object drops a food task
// that falls, calls the same creature over and is driven by AL_RaceFoodFunc until it is eaten. The
// end functions undo any binding still held, so the creature keeps no hold on a deleted object.
Task* CourseParent = nullptr;
Task* LensFlare = nullptr;

// The states run one way, from waiting to claimed, carried and dropped. Nothing leads back to
// waiting, so an object is fetched once per race.
constexpr uint8_t kCarryWaiting = 0, kCarryClaimed = 1, kCarryCarried = 2, kCarryDropped = 3;
constexpr int32_t kCarryKind = 2;
constexpr int32_t kHoldCarry = 4;
// Commands for AL_RaceCarryObjectFunc, not states. kRelease is also the command that the shaking
// objects and the food use to forget their creature.
constexpr int32_t kPickUp = 5, kPutDown = 6, kRelease = 0;

// The program's own stand-in models: a carry object as a small upright
// card and the light board's eight lamps as cards in a row, each lamp with
// an "on" and an "off" card.
struct StandIns {
    QuadModelStore store;
    ObjectNode* carry = nullptr;
    ObjectNode* lampOn[8] = {};
    ObjectNode* lampOff[8] = {};
};
// Built on the first call and kept for the rest of the program. The nodes are shared, so a change
// to a material here shows on each object that draws it.
StandIns& Models() {
    static StandIns* m = nullptr;
    if (m != nullptr) return *m;
    m = new StandIns;
    auto card = [&](Vec3 origin, Vec3 along, Vec3 up, uint32_t colour) {
        Model* model = m->store.Grid(origin, along, up, 1, 1, 0, kMatNoLighting);
        model->materials[0].diffuse = colour;
        return m->store.Node(model);
    };
    m->carry = card({-0.5f, 0.0f, 0.0f}, {1.0f, 0, 0}, {0, 1.0f, 0}, 0xFF3080E0);
    for (int32_t k = 0; k < 8; ++k) {
        // The cards are 1.6 wide and 2 apart, which leaves gaps of 0.4; lamp 0 starts at x -8 and
        // lamp 7 ends at 7.6.
        const Vec3 at{-8.0f + 2.0f * static_cast<float>(k), 0.0f, 0.0f};
        m->lampOn[k] = card(at, {1.6f, 0, 0}, {0, 1.6f, 0}, 0xFFFFE060);
        m->lampOff[k] = card(at, {1.6f, 0, 0}, {0, 1.6f, 0}, 0xFF403820);
    }
    return *m;
}

// ---- the light board ----

// Single lamps, pairs, alternations and fills, 72 steps: the opening and
// closing runs as the board has always shown them, the middle the
// program's own.
constexpr uint8_t kLampPattern[72] = {
    0, 24, 36, 66, 129, 0, 24, 36, 90, 165, 90, 165,
    128, 64, 32, 16, 8, 4, 2, 1, 2, 4, 8, 16, 32, 64, 128, 0,
    192, 96, 48, 24, 12, 6, 3, 0, 3, 12, 48, 192, 0, 170, 85, 170, 85, 170, 85, 0,
    128, 192, 224, 240, 248, 252, 254, 255, 127, 63, 31, 15, 7, 3, 1, 0,
    255, 0, 255, 0, 255, 0, 255, 0};
const Vec3 kLightBoardPoint{-84.0f, 40.0f, 400.0f};
const Vec3 kLensFlarePoint{8.0f, 633.0f, 638.0f};

void LightBoardInit(Task* task, void*) {
    auto* w = static_cast<LightBoardWork*>(GetDescriptorWork(task));
    *w = {0, 0, 1, 71, 10, kLampPattern[0]};
    task->work->position = kLightBoardPoint;
}

void LightBoardExec(Task* task) {
    auto* w = static_cast<LightBoardWork*>(GetDescriptorWork(task));
    // The lamps are set before the step moves on, so a new step shows from the next call.
    w->lamps = kLampPattern[w->patternIndex];
    if (++w->frames >= w->framesPerStep) {
        w->frames = 0;
        // patternLength is the last index shown, not a count, because the test is "greater than".
        // It must stay at 71 or below to keep the index inside kLampPattern.
        if (++w->patternIndex > w->patternLength) w->patternIndex = 0;
    }
    // The pattern above advances on each call, while drawing waits for the last logic pass. Moving
    // this test up would tie the lamps' speed to the drawing rate.
    if (LogicPassesLeft != 0 || IsOutOfCameraRangeDefault(task)) return;
    const Vec3& p = task->work->position;
    SetTexlist(AL_GardenTexList("OBJ_AL_RACE"));
    kvPushMatrixDup();
    kvTranslate(nullptr, p.x, p.y, p.z);
    // The highest bit is lamp 0. The value 36 is 00100100 in binary, so lamps 2 and 5 are lit.
    for (int32_t k = 0; k < 8; ++k) DrawObjectTree((w->lamps & (0x80 >> k)) ? Models().lampOn[k] : Models().lampOff[k]);
    kvPopMatrix1();
}

const ObjectDescriptor kLightBoardDescriptor = {sizeof(LightBoardWork), kTaskWork, LightBoardInit, LightBoardExec,
                                                nullptr, nullptr};

// ---- the carry objects ----

const CollisionEntry kCarrySphere = {0, kShapeSphere, 0, 0, 0, {0.0f, 0.9f, 0.0f}, 1.8f, 0, 0, 0, {0, 0, 0}};
constexpr uint8_t kObjectCollisionKind = 4;
constexpr float kCarryScale = 1.8f;

CarryObjectWork* CarryOf(Task* task) { return static_cast<CarryObjectWork*>(GetDescriptorWork(task)); }

// The argument points to the caller's loop variable, so the lane is copied here and the pointer is
// not kept. Lanes stand 10 apart along z: lane 2 is at -23.
void CarryInit(Task* task, void* argument) {
    CarryObjectWork* w = CarryOf(task);
    const auto lane = static_cast<uint8_t>(*static_cast<const int32_t*>(argument));
    *w = CarryObjectWork{};
    w->lane = lane;
    w->model = Models().carry;
    task->work->position = {145.0f, 62.7f, -3.0f - 10.0f * static_cast<float>(lane)};
    const CollisionRecord record = {&kCarrySphere, 1};
    InitCollisionFromRecord(task, &record, &kObjectCollisionKind);
    w->collision = task->work->collision;
}

void CarryExec(Task* task) {
    CarryObjectWork* w = CarryOf(task);
    TaskWork* tw = task->work;
    if (w->state == kCarryWaiting) {
        Task* toucher = AL_GetHitKind9Task(tw->collision);
        // The lane is compared first because AL_SetObjectHoldState changes the creature's state;
        // another lane's creature must not be asked. If the request is refused, the object stays
        // waiting and tries again at the next touch.
        if (toucher != nullptr && AL_RaceFindLaneOfTask(toucher) == w->lane &&
            AL_SetObjectHoldState(toucher, task, kHoldCarry, kCarryKind)) {
            w->holder = toucher;
            w->state = kCarryClaimed;
        }
    }
    // While carried, the object follows its holder and registers no collision. In any other state,
    // or once the holder is gone, it stays where it is and registers, which the waiting state
    // needs to notice a touch.
    if (w->state == kCarryCarried && w->holder != nullptr && w->holder->work != nullptr) {
        tw->position = land::Add(w->holder->work->position, w->offset);
    } else {
        RegisterCollision(tw);
    }
    if (LogicPassesLeft != 0 || IsOutOfCameraRangeDefault(task)) return;
    SetTexlist(AL_GardenTexList("AL_TOY"));
    kvPushMatrixDup();
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateY(nullptr, tw->rotation.y);
    kvScale(nullptr, kCarryScale, kCarryScale, kCarryScale);
    DrawObjectTree(w->model);
    kvPopMatrix1();
}

// A holder already cleared by kRelease is skipped, so only a binding that still stands is undone.
void CarryEnd(Task* task) {
    CarryObjectWork* w = CarryOf(task);
    if (w->holder != nullptr) AL_SetObjectHoldState(w->holder, task, 0, kCarryKind);
}

const ObjectDescriptor kCarryDescriptor = {sizeof(CarryObjectWork), kTaskWork, CarryInit, CarryExec, nullptr,
                                           CarryEnd};

// ---- the shaking objects and their food (course 4) ----

constexpr int32_t kShakingKind = 0, kFoodKind = 1;
constexpr int32_t kHoldUse = 1, kHoldFoodWalk = 2, kHoldEat = 3;
// Commands: the first two are for AL_RaceShakingObjectFunc, the last two for AL_RaceFoodFunc.
constexpr int32_t kShake = 1, kStopShaking = 2, kEat = 3, kEaten = 4;
constexpr uint8_t kShakeWaiting = 0, kShakeClaimed = 1, kShaking = 2, kShakeSwayingOut = 3, kShakeStill = 4;
// Food goes from falling to lying, claimed and eaten. Refused is a dead end for food whose
// creature did not accept the walk: it stays on the ground and cannot be claimed.
constexpr uint8_t kFoodFalling = 0, kFoodLying = 1, kFoodClaimed = 2, kFoodEaten = 3, kFoodRefused = 4;
// The stand-in motions: a sway of this many frames; the food lets go of the
// shaken object above it, a little toward the course.
constexpr float kShakeFrames = 60.0f;
const Vec3 kFoodDropOffset{-4.0f, 8.0f, 0.0f};
const CollisionEntry kShakingShape = {0, kShapeSphere, 0, 0, 0, {0.0f, 3.0f, 0.0f}, 3.0f, 0, 0, 0, {0, 0, 0}};
const CollisionEntry kFoodShape = {0, kShapeSphere, 0, 0, 0, {0.0f, 0.0f, 0.0f}, 2.7f, 0, 0, 0, {0, 0, 0}};
constexpr float kFoodRadius = 2.7f;
constexpr float kFoodBounce[3] = {0.3f, 0.3f, 0.3f};

// Where each lane's food came to rest, for AL_RaceFoodPoint. An entry outlives its food task and
// is zero until the first landing.
Vec3 FoodPoints[kRaceLanes] = {};

ShakingObjectWork* ShakingOf(Task* task) { return static_cast<ShakingObjectWork*>(GetDescriptorWork(task)); }
FoodWork* FoodOf(Task* task) { return static_cast<FoodWork*>(GetDescriptorWork(task)); }

// The program's own stand-ins: a shrub-like box that sways, a round fruit.
ObjectNode* ShakingModel() {
    static ObjectNode* node = stand_in::BoxNode({{0.0f, 3.0f, 0.0f}, {2.0f, 3.0f, 2.0f}}, 0xFF30A040);
    return node;
}
ObjectNode* FoodModel() {
    static ObjectNode* node = stand_in::BoxNode(stand_in::Sphere({0, 0, 0}, 1.2f), 0xFFE04030);
    return node;
}

struct FoodArgument {
    uint8_t lane;
    Vec3 position;
    Task* participant;
};

void FoodInit(Task* task, void* argument) {
    const auto& a = *static_cast<const FoodArgument*>(argument);
    FoodWork* w = FoodOf(task);
    *w = FoodWork{};
    w->lane = a.lane;
    w->participant = a.participant;
    w->model = FoodModel();
    // A full turn is 65536, so 1820 is about 10 degrees a frame, or one turn in 36 frames.
    w->spinStep = 1820;
    task->work->position = a.position;
    const CollisionRecord record = {&kFoodShape, 1};
    InitCollisionFromRecord(task, &record, &kObjectCollisionKind);
    w->collision = task->work->collision;
}

// Full size until eating starts, then 0.75 from frame 15 and 0.5 from frame 30. From 45 on, bit 4
// of the count switches it: 45 to 47 show, 48 to 51 hide, 52 to 55 show and 56 to 59 hide.
float FoodScale(const FoodWork& w) {
    if (w.state != kFoodEaten || w.fade < 15) return 1.0f;
    if (w.fade < 30) return 0.75f;
    if (w.fade < 45) return 0.5f;
    return (w.fade & 4) ? 0.5f : 0.0f;  // blinks
}

void FoodExec(Task* task) {
    FoodWork* w = FoodOf(task);
    TaskWork* tw = task->work;
    switch (w->state) {
    case kFoodFalling: {
        tw->rotation.y += w->spinStep;
        float p[3] = {tw->position.x, tw->position.y, tw->position.z};
        float v[3] = {w->velocity.x, w->velocity.y, w->velocity.z};
        // The step works on plain float arrays, so position and velocity are copied in and back
        // out. A result of 0 means the food has come to rest.
        const int32_t moving = BounceOnGroundStep(p, v, kFoodRadius, kFoodBounce);
        tw->position = {p[0], p[1], p[2]};
        w->velocity = {v[0], v[1], v[2]};
        if (moving != 0) break;
        // The point is stored before the creature is sent walking, so it is already there when the
        // walk asks for its target.
        FoodPoints[w->lane & 7] = tw->position;
        w->state = AL_SetObjectHoldState(w->participant, task, kHoldFoodWalk, kFoodKind) ? kFoodLying : kFoodRefused;
        break;
    }
    case kFoodLying: {
        Task* toucher = AL_GetHitKind9Task(tw->collision);
        // Only the creature that shook the food loose may claim it. A successful claim leaves
        // before RegisterCollision, so claimed food can no longer be touched.
        if (toucher != nullptr && toucher == w->participant &&
            AL_SetObjectHoldState(toucher, task, kHoldEat, kFoodKind)) {
            w->state = kFoodClaimed;
            break;
        }
        RegisterCollision(tw);
        break;
    }
    case kFoodRefused: RegisterCollision(tw); break;
    case kFoodEaten:
        // Bit 8 of the count gates the sound: it is requested at 8 to 15, 24 to 31 and so on, and
        // pauses between.
        if (w->fade & 8) PlaySound(600, task, 0, 0);
        // The count runs on to 59 and returns to 45, so the blinking repeats until kEaten removes
        // the task.
        if (++w->fade > 59) w->fade = 45;
        break;
    default: break;
    }
    const float scale = FoodScale(*w);
    if (LogicPassesLeft != 0 || scale == 0.0f || IsOutOfCameraRangeDefault(task)) return;
    SetTexlist(AL_GardenTexList("AL_TOY"));
    kvPushMatrixDup();
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateY(nullptr, tw->rotation.y);
    kvScale(nullptr, scale, scale, scale);
    DrawObjectTree(w->model);
    kvPopMatrix1();
}

// kEaten clears the participant before it frees the task, so this release is for food removed
// earlier, such as when the race ends.
void FoodEnd(Task* task) {
    FoodWork* w = FoodOf(task);
    if (w->participant != nullptr) AL_SetObjectHoldState(w->participant, task, 0, kFoodKind);
}

const ObjectDescriptor kFoodDescriptor = {sizeof(FoodWork), kTaskWork, FoodInit, FoodExec, nullptr, FoodEnd};

void ShakingInit(Task* task, void* argument) {
    ShakingObjectWork* w = ShakingOf(task);
    const auto lane = static_cast<uint8_t>(*static_cast<const int32_t*>(argument));
    *w = ShakingObjectWork{};
    w->lane = lane;
    w->frameStep = 1.0f;
    w->frameCount = kShakeFrames;
    w->model = ShakingModel();
    // Where the first course's carry objects stand: the creatures meet them
    // on their way from the start.
    task->work->position = {145.0f, 62.7f, -3.0f - 10.0f * static_cast<float>(lane)};
    const CollisionRecord record = {&kShakingShape, 1};
    InitCollisionFromRecord(task, &record, &kObjectCollisionKind);
    w->collision = task->work->collision;
}

// Counts only while a drop is pending; a delay of 1 drops on the first call. The flag is cleared
// before the food is made, so one shake gives one food. Only the shaking state calls this, so
// stopping before the delay runs out drops nothing.
void DropFood(Task* task, ShakingObjectWork* w) {
    if (!w->dropPending || --w->dropDelay > 0) return;
    w->dropPending = 0;
    FoodArgument a{w->lane, land::Add(task->work->position, kFoodDropOffset), w->participant};
    AL_CreateChildFromDescriptor(&kFoodDescriptor, &a);
}

void ShakingExec(Task* task) {
    ShakingObjectWork* w = ShakingOf(task);
    TaskWork* tw = task->work;
    // The claimed and still states need no step of their own: claimed waits for kShake, and still
    // is the end. The object registers its collision in each state, unlike carried objects and
    // claimed food.
    switch (w->state) {
    case kShakeWaiting: {
        Task* toucher = AL_GetHitKind9Task(tw->collision);
        if (toucher != nullptr && AL_RaceFindLaneOfTask(toucher) == w->lane &&
            AL_SetObjectHoldState(toucher, task, kHoldUse, kShakingKind)) {
            w->participant = toucher;
            w->state = kShakeClaimed;
        }
        break;
    }
    case kShaking:
        w->frame += w->frameStep;
        if (w->frame >= w->frameCount) w->frame = 0.0f;
        DropFood(task, w);
        break;
    case kShakeSwayingOut:
        w->frame += w->frameStep;
        // The sway is played to its end before the object rests, so the lean returns to upright
        // instead of snapping there.
        if (w->frame >= w->frameCount) {
            w->frame = 0.0f;
            w->state = kShakeStill;
        }
        break;
    default: break;
    }
    RegisterCollision(tw);
    if (LogicPassesLeft != 0 || IsOutOfCameraRangeDefault(task)) return;
    // The stand-in's sway: a lean that follows the motion's frame.
    const int32_t lean = w->state == kShaking || w->state == kShakeSwayingOut
                             ? static_cast<int32_t>(kvSin(static_cast<int32_t>(w->frame / w->frameCount * 65536.0f * 2)) * 2400.0f)
                             : 0;
    SetTexlist(AL_GardenTexList("OBJ_AL_RACE"));
    kvPushMatrixDup();
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateZ(nullptr, lean);
    DrawObjectTree(w->model);
    kvPopMatrix1();
}

void ShakingEnd(Task* task) {
    ShakingObjectWork* w = ShakingOf(task);
    if (w->participant != nullptr) AL_SetObjectHoldState(w->participant, task, 0, kShakingKind);
}

const ObjectDescriptor kShakingDescriptor = {sizeof(ShakingObjectWork), kTaskWork, ShakingInit, ShakingExec, nullptr,
                                             ShakingEnd};

// ---- the parent ----

void ParentInit(Task* task, void*) {
    // Must come first: AL_CreateChildFromDescriptor hangs children on this pointer and makes
    // nothing while it is null.
    CourseParent = task;
    AL_CreateChildFromDescriptor(&kLightBoardDescriptor, nullptr);
    // The sun's flare is a task of its own: the parent deletes it with itself.
    LensFlare = SpawnSmallEffectTask(&kLensFlarePoint);
    switch (AL_GetRaceCourse()) {
    case 0:
        for (int32_t lane = 0; lane < kRaceLanes; ++lane) AL_CreateChildFromDescriptor(&kCarryDescriptor, &lane);
        AL_OpenRaceObjectTable(0);
        break;
    case 1: AL_OpenRaceObjectTable(1); break;
    case 4:
        for (int32_t lane = 0; lane < kRaceLanes; ++lane) AL_CreateChildFromDescriptor(&kShakingDescriptor, &lane);
        AL_OpenRaceObjectTable(1);
        break;
    default: AL_OpenRaceObjectTable(0); break;
    }
}

void ParentExec(Task* task) {
    RunChildTasks(task);
    AL_RaceScrollWater();
}

void ParentEnd(Task* task) {
    // Compared with the task so that the end of an older parent does not clear the pointer of a
    // newer one.
    if (CourseParent == task) CourseParent = nullptr;
    // The flare may have ended by itself, so it is freed only while still live.
    if (LensFlare != nullptr && IsTaskLive(LensFlare)) FreeTask(LensFlare);
    LensFlare = nullptr;
}

const ObjectDescriptor kParentDescriptor = {0, kTaskWork, ParentInit, ParentExec, nullptr, ParentEnd};

} // namespace

// Returns null when no course parent exists, so callers outside a race get no object.
Task* AL_CreateChildFromDescriptor(const ObjectDescriptor* descriptor, void* argument) {
    return CourseParent != nullptr ? CreateChildTaskFromDescriptor(CourseParent, descriptor, argument) : nullptr;
}

void AL_RaceCreateCourseObjects() { CreateTaskFromDescriptor(3, &kParentDescriptor, nullptr); }

void AL_RaceFreeCourseObjects() {
    if (CourseParent == nullptr) return;
    FreeTask(CourseParent);
    // ParentEnd clears this too; doing it here as well means that no child can be added to the
    // freed parent, whenever its end function runs.
    CourseParent = nullptr;
}

Task* AL_RaceCourseObjects() { return CourseParent; }

// Returns 1 when the command fits the current state and 0 when it is refused, with nothing
// changed. The object must come from kCarryDescriptor. kRelease is taken in any state and leaves
// the state as it is.
int32_t AL_RaceCarryObjectFunc(Task* object, Task* participant, int32_t argument) {
    CarryObjectWork* w = CarryOf(object);
    if (w == nullptr) return 0;
    switch (argument) {
    case kRelease: w->holder = nullptr; return 1;
    case kPickUp:
        if (w->state != kCarryClaimed || participant == nullptr || participant->work == nullptr) return 0;
        // The gap at the moment of pick-up is kept: with the object at x 145 and the creature at
        // 143 it is 2, and CarryExec puts the object at 152 when the creature reaches 150.
        w->offset = Sub(object->work->position, participant->work->position);
        w->state = kCarryCarried;
        return 1;
    case kPutDown:
        if (w->state != kCarryCarried) return 0;
        w->state = kCarryDropped;
        return 1;
    default: return 0;
    }
}

int32_t AL_RaceShakingObjectFunc(Task* object, Task*, int32_t argument) {
    // The destructor serves as the type check: a task of another kind is refused before its work
    // is read as a shaking object's.
    if (object == nullptr || object->destructor != ShakingEnd) return 0;
    ShakingObjectWork* w = ShakingOf(object);
    switch (argument) {
    case kRelease: w->participant = nullptr; return 1;
    case kShake:
        if (w->state != kShakeClaimed) return 0;
        w->state = kShaking;
        w->dropPending = 1;
        // Gives 1 to 60 frames, so the food does not fall at the same moment in each lane.
        w->dropDelay = static_cast<int16_t>(1 + Random01() * 60.0f);
        return 1;
    case kStopShaking:
        if (w->state != kShaking) return 0;
        w->state = kShakeSwayingOut;
        return 1;
    default: return 0;
    }
}

int32_t AL_RaceFoodFunc(Task* object, Task*, int32_t argument) {
    if (object == nullptr || object->destructor != FoodEnd) return 0;
    FoodWork* w = FoodOf(object);
    switch (argument) {
    case kRelease: w->participant = nullptr; return 1;
    case kEat:
        if (w->state != kFoodClaimed) return 0;
        w->fade = 0;
        w->state = kFoodEaten;
        return 1;
    case kEaten:
        if (w->state != kFoodEaten) return 0;
        w->participant = nullptr;  // eaten: nothing left to release
        // The lane is read from the food's own work, so the trace has to come before FreeTask.
        host::trace::event("garden", "race food " + std::to_string(w->lane) + " eaten");
        FreeTask(object);
        return 1;
    default: return 0;
    }
}

Vec3 AL_RaceFoodPoint(int32_t lane) { return FoodPoints[lane & 7]; }

Task* AL_RaceLensFlare() { return LensFlare; }

void AL_RaceScrollWater() {
    // The water runs along its strips: v steps each frame, the whole strip
    // by the same step, turned back a full 256 when its first pair would
    // leave 0-255.
    static constexpr int32_t kSteps[3] = {-6, -1, -1};
    for (int32_t i = 0; i < 3; ++i) {
        int32_t pairs = 0;
        int16_t* uv = AL_RaceWaterUVs(i, &pairs);
        // An absent or empty strip is skipped before its first pair is read.
        if (uv == nullptr || pairs == 0) continue;
        int32_t step = kSteps[i];
        const int32_t first = uv[1] + step;
        // Only the first pair decides the turn back, and all pairs move by the same step, so the
        // strip is not torn. With a first v of 3 and a step of -6 the sum is -3; the step becomes
        // 250 and v 253. Other pairs may lie outside 0-255.
        if (first < 0) step += 256;
        else if (first > 255) step -= 256;
        for (int32_t k = 0; k < pairs; ++k) uv[2 * k + 1] = static_cast<int16_t>(uv[2 * k + 1] + step);
    }
}
