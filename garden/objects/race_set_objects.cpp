// The race course's placed objects. Each (but the butterflies) is made from
// a descriptor: its main routine hands the new task the kind's descriptor
// and argument record, which give it its work, routines, model and shape.
// The course's models are the program's own stand-ins (the data gives us
// none): boxes sized from each kind's collision in a colour of its own.
#include "garden/objects/race_set_objects.h"

#include <cstdint>
#include <string>
#include <vector>

#include "core/bind/slot_binding.h"
#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stand_in_models.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/task.h"
#include "core/work.h"
#include "frontend/screens/front_helpers.h"
#include "garden/core/stages.h"
#include "garden/objects/race_objects.h"
#include "garden/race/race.h"
#include "host/trace.h"
#include "objects/object_descriptors.h"
#include "objects/object_movement.h"
#include "objects/range_out.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"

namespace {

constexpr uint8_t kObjectCollision = 4;
constexpr uint32_t kSolidToPlayers = 0x300000;
constexpr uint32_t kTouchedByCreatures = 0x340000;
constexpr uint16_t kHitThisFrame = 0x0001;
constexpr uint32_t kLitAttribute = 0x2000000;

// ---- the stand-in models ----

using stand_in::Extent;

struct CourseModels {
    ObjectNode* startMark;
    ObjectNode* smallScreen;
    ObjectNode* islet;
    ObjectNode* whiteFlower;
    ObjectNode* purpleFlower;
    ObjectNode* palm;
    ObjectNode* coconut;
    ObjectNode* toys[3];
    ObjectNode* buttonTop;
    ObjectNode* buttonBase;
    ObjectNode* wing;
    Action* flag;
    Action* cheer;
    Action* bow;
};

// The set is built once, on the first call, and then shared: each object gets pointers into the
// same nodes and actions, so none may alter or free what it takes from here. The entry button
// makes its own copies with AllocObjectNodeFromTemplate for its collision.
const CourseModels& Models() {
    static const CourseModels models = [] {
        CourseModels m{};
        m.startMark = stand_in::BoxNode({{0, 0.1f, 0}, {1.5f, 0.1f, 40.0f}}, 0xFFF0F0F0);
        m.smallScreen = stand_in::BoxNode({{0, 9.0f, 0}, {6.0f, 4.0f, 0.5f}}, 0xFF2040A0);
        m.islet = stand_in::BoxNode({{0, 1.0f, 0}, {18.0f, 1.0f, 14.0f}}, 0xFFD8C080);
        m.whiteFlower = stand_in::BoxNode({{0, 1.0f, 0}, {0.8f, 1.0f, 0.8f}}, 0xFFFFFFFF);
        m.purpleFlower = stand_in::BoxNode({{0, 1.0f, 0}, {0.8f, 1.0f, 0.8f}}, 0xFF9040C0);
        m.palm = stand_in::Group({stand_in::BoxNode({{0, 8.0f, 0}, {0.8f, 8.0f, 0.8f}}, 0xFF806040),
                                  stand_in::BoxNode({{0, 16.5f, 0}, {6.0f, 1.0f, 6.0f}}, 0xFF30A040)});
        m.coconut = stand_in::BoxNode(stand_in::Sphere({0, 0, 0}, 2.7f), 0xFF704820);
        // The order must follow the toy kinds. ToyInit picks a model by kind minus kFirstToyKind,
        // so kind 3 takes toys[0] and kind 5 takes toys[2], and RegisterRaceCourseKindSlots names
        // its toy rows in the same order.
        const uint32_t toyColours[3] = {0xFF40A0E0, 0xFFE0C020, 0xFFE06020};
        for (int i = 0; i < 3; ++i) m.toys[i] = stand_in::BoxNode(stand_in::Sphere({0, 0, 0}, 3.0f), toyColours[i]);
        m.buttonTop = stand_in::BoxNode(stand_in::Cylinder({0, 6.3f, 0}, 8.0f, 0.7f), 0xFFE02030);
        m.buttonBase = stand_in::BoxNode(stand_in::Cylinder({0, 0, 0}, 8.5f, 6.3f), 0xFF808080);
        m.wing = stand_in::BoxNode({{0.19f, 0, -0.19f}, {0.19f, 0.02f, 0.19f}}, 0xFFFFE040);
        const Vec3 cloth{2.0f, 1.5f, 0.2f};
        m.flag = stand_in::Swinging(stand_in::Stack(3, cloth, 0xFFE03040), 3, 60, 0x0800);
        m.cheer = stand_in::Swinging(stand_in::Stack(2, {1.3f, 1.3f, 1.3f}, 0xFF60C0F0), 2, 30, 0x1000);
        m.bow = stand_in::Swinging(stand_in::Stack(2, {2.0f, 2.0f, 2.0f}, 0xFF80D0FF), 2, 90, 0x2000);
        return m;
    }();
    return models;
}

TexList* RaceTexList() { return AL_GardenTexList("OBJ_AL_RACE"); }
TexList* ToyTexList() { return AL_GardenTexList("AL_TOY"); }

// The object's pose: its position, then the rotations in the order given
// ("zxy" turns Z, then X, then Y; "y" the Y turn alone).
void PushPose(const TaskWork* w, const char* order) {
    // Leaves one more matrix on the stack, which the caller must take off with kvPopMatrix1 once
    // it has drawn. A rotation of zero is skipped because it would change nothing, and a letter
    // other than x, y or z is passed over.
    kvPushMatrixDup();
    kvTranslate(nullptr, w->position.x, w->position.y, w->position.z);
    for (const char* c = order; *c != '\0'; ++c) {
        if (*c == 'x' && w->rotation.x) kvRotateX(nullptr, w->rotation.x);
        if (*c == 'y' && w->rotation.y) kvRotateY(nullptr, w->rotation.y);
        if (*c == 'z' && w->rotation.z) kvRotateZ(nullptr, w->rotation.z);
    }
}

void DrawTree(const TaskWork* w, ObjectNode* node, const char* order, TexList* list) {
    SetTexlist(list);
    PushPose(w, order);
    DrawObjectTree(node);
    kvPopMatrix1();
}

// Wraps a single entry as a record of count 1. The record lives only for this call, and ZoneInit
// passes an entry that is itself a local, so nothing may count on either address afterwards.
void InitShape(Task* task, const CollisionEntry& entry) {
    const CollisionRecord record = {&entry, 1};
    InitCollisionFromRecord(task, &record, &kObjectCollision);
}

// A task without a collision record counts as not hit. The bowing creature and the entry button
// test this before they call RegisterCollision again, so a run reads the outcome of an earlier
// registration.
bool HitThisFrame(const TaskWork* w) { return w->collision != nullptr && (w->collision->flags & kHitThisFrame) != 0; }

// ---- still decoration: the start mark, small screen, islet, flowers, palm ----

struct StillArgs;

struct StillWork {
    ObjectNode* model;
    const StillArgs* args;
};

// Each still kind has one constant of this type, and the work keeps a pointer to it, so the record
// must outlive the task. A new still kind needs a CourseModels member, a constant here and a main
// routine that calls StartStill.
struct StillArgs {
    // A pointer to member and not a node, so that the constants can be set up at load without
    // building the models. StillInit turns it into a node through Models() when an object starts.
    ObjectNode* CourseModels::*model;
    const char* order;
    bool wholeTree;  // the palm draws its whole tree
};
const StillArgs kStartMarkArgs{&CourseModels::startMark, "y", false};
const StillArgs kSmallScreenArgs{&CourseModels::smallScreen, "y", false};
const StillArgs kIsletArgs{&CourseModels::islet, "y", false};
const StillArgs kWhiteFlowerArgs{&CourseModels::whiteFlower, "zxy", false};
const StillArgs kPurpleFlowerArgs{&CourseModels::purpleFlower, "zxy", false};
const StillArgs kPalmArgs{&CourseModels::palm, "y", true};

StillWork* StillOf(Task* task) { return static_cast<StillWork*>(GetDescriptorWork(task)); }

void StillInit(Task* task, void* argument) {
    const auto* args = static_cast<const StillArgs*>(argument);
    StillOf(task)->model = Models().*(args->model);
    StillOf(task)->args = args;
}

// Stands in the descriptor as both the run and the display routine, since a still object has no
// logic of its own. Out of camera range it is just not drawn; its task stays, unlike a cheering
// creature's, which is freed.
void StillDisplay(Task* task) {
    if (LogicPassesLeft != 0 || IsOutOfCameraRangeDefault(task)) return;
    const StillArgs* args = StillOf(task)->args;
    ObjectNode* node = StillOf(task)->model;
    SetTexlist(RaceTexList());
    PushPose(task->work, args->order);
    // The palm is the one still model made by Group, with two boxes, and goes through DrawObject.
    // The single-box models go through DrawObjectTree.
    if (args->wholeTree) {
        DrawObject(node);
    } else {
        DrawObjectTree(node);
    }
    kvPopMatrix1();
}

const ObjectDescriptor kStillDescriptor = {sizeof(StillWork), kTaskWork, StillInit, StillDisplay, StillDisplay,
                                           nullptr};

void StartStill(Task* task, const StillArgs& args) {
    // The cast is needed because the descriptor's argument is a plain void pointer. StillInit
    // reads it back as const, so the constant is not written through it.
    InitTaskFromDescriptor(task, &kStillDescriptor, const_cast<StillArgs*>(&args));
}

// ---- the flag and the spectators ----

struct AnimatedWork {
    const Action* action;
    float frame;
    float lastFrame;
    float speed;
    uint8_t state;  // the bowing creature: 0 waiting, 1 bowing
    CollisionInfo* collision;
};

AnimatedWork* AnimatedOf(Task* task) { return static_cast<AnimatedWork*>(GetDescriptorWork(task)); }

// lastFrame is the index of the last frame, so a motion of 60 frames gives 59. A random start
// keeps several flags or cheering creatures from moving in step; the bowing creature asks for
// none, as it has to stand at its first frame until it is triggered.
void TakeAction(AnimatedWork* w, const Action* action, float speed, bool randomStart) {
    w->action = action;
    w->lastFrame = static_cast<float>(action->motion->frameCount) - 1.0f;
    w->frame = randomStart ? Random01() * w->lastFrame : 0.0f;
    w->speed = speed;
}

void Advance(AnimatedWork* w) {
    w->frame += w->speed;
    // The overshoot is kept so that the loop runs evenly at fractional speeds: with lastFrame 29
    // and speed 0.5, frame 28.75 goes to 29.25 and wraps to 0.25, not to 0.
    if (w->frame >= w->lastFrame) w->frame -= w->lastFrame;
}

void DrawAnimated(const TaskWork* tw, const AnimatedWork* w, float scale, Angle y) {
    // Only the drawing waits for the last logic pass. The frame is moved on by the run routines,
    // outside this function, so the animation keeps its speed when several passes go by between
    // two drawings.
    if (LogicPassesLeft != 0) return;
    SetTexlist(RaceTexList());
    kvPushMatrixDup();
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (y) kvRotateY(nullptr, y);
    if (scale != 1.0f) kvScale(nullptr, scale, scale, scale);
    DrawAction(w->action, w->frame);
    kvPopMatrix1();
}

// The flag always stands turned the same way; its placement turn is unused.
constexpr Angle kFlagTurn = 0x7000;

void FlagInit(Task* task, void*) { TakeAction(AnimatedOf(task), Models().flag, 1.0f, true); }

void FlagExec(Task* task) {
    AnimatedWork* w = AnimatedOf(task);
    Advance(w);
    DrawAnimated(task->work, w, 1.0f, kFlagTurn);
}

void FlagDisplay(Task* task) { DrawAnimated(task->work, AnimatedOf(task), 1.0f, kFlagTurn); }

const ObjectDescriptor kFlagDescriptor = {sizeof(AnimatedWork), kTaskWork, FlagInit, FlagExec, FlagDisplay, nullptr};

// For both spectator shapes the sphere's centre is raised by its own radius, 2.6496 here and
// 4.0764 for the bowing creature, so that the sphere rests on the placement point instead of
// sinking half into the ground.
const CollisionEntry kCheerShape = {0, kShapeSphere, 0, 0, kSolidToPlayers, {0, 2.6496f, 0}, 2.6496f, 0, 0, 0, {}};
const CollisionEntry kBowShape = {0, kShapeSphere, 0, 0, kSolidToPlayers, {0, 4.0764f, 0}, 4.0764f, 0, 0, 0, {}};
constexpr float kCheerScale = 1.3f, kBowScale = 2.0f;

void CheerInit(Task* task, void*) {
    TakeAction(AnimatedOf(task), Models().cheer, 0.5f, true);
    InitShape(task, kCheerShape);
}

void CheerExec(Task* task) {
    // Returns straight after FreeTask, so that a creature given up neither registers its collision
    // nor draws in the same run.
    if (IsOutOfCameraRangeDefault(task)) {
        FreeTask(task);
        return;
    }
    AnimatedWork* w = AnimatedOf(task);
    Advance(w);
    RegisterCollision(task->work);
    DrawAnimated(task->work, w, kCheerScale, task->work->rotation.y);
}

void CheerDisplay(Task* task) { DrawAnimated(task->work, AnimatedOf(task), kCheerScale, task->work->rotation.y); }

const ObjectDescriptor kCheerDescriptor = {sizeof(AnimatedWork), kTaskWork, CheerInit, CheerExec, CheerDisplay,
                                           nullptr};

void BowInit(Task* task, void*) {
    AnimatedWork* w = AnimatedOf(task);
    TakeAction(w, Models().bow, 0.22f, false);
    // State 0 leaves the frame alone, so the creature holds the first frame that TakeAction set
    // until BowExec sees a trigger.
    w->state = 0;
    InitShape(task, kBowShape);
}

// One bow per trigger: a trigger during a bow is not seen until it ends.
void BowExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    AnimatedWork* w = AnimatedOf(task);
    if (w->state == 0) {
        // Either the set object trigger or a hit on its own shape starts the bow. The frame begins
        // to move on the next run, since this one only changes the state.
        if (AL_GetSetObjectTrigger() != 0 || HitThisFrame(task->work)) w->state = 1;
    } else {
        // Advance is not used because a bow must end, not loop: the overshoot is dropped so that
        // the creature stands exactly at its first frame again. With lastFrame 89, steps of 0.22
        // make a bow last 405 runs.
        w->frame += w->speed;
        if (w->frame >= w->lastFrame) {
            w->frame = 0.0f;
            w->state = 0;
        }
    }
    // Registered in both states, so the creature keeps its shape in the collision pass while it
    // bows and a hit can be seen once it waits again.
    RegisterCollision(task->work);
    DrawAnimated(task->work, w, kBowScale, task->work->rotation.y);
}

void BowDisplay(Task* task) { DrawAnimated(task->work, AnimatedOf(task), kBowScale, task->work->rotation.y); }

const ObjectDescriptor kBowDescriptor = {sizeof(AnimatedWork), kTaskWork, BowInit, BowExec, BowDisplay, nullptr};

// ---- the zone ----

void ZoneInit(Task* task, void*) {
    // Each zone's shape takes its radius from its first parameter.
    CollisionEntry sphere = {0, kShapeSphere, 0, 0, kTouchedByCreatures, {0, 0, 0}, 0.0f, 0, 0, 0, {}};
    // The other kinds share a constant shape, but a zone's size differs with each placement, so
    // its entry is built here. The scale is read as a parameter, not as a drawing size, and must
    // be set before this runs.
    sphere.a = task->work->scale.x;
    InitShape(task, sphere);
}

void ZoneExec(Task* task) { RegisterCollision(task->work); }

// A zone is a plain object: its empty destructor is how a racing creature
// that runs through it tells it from the course's other objects.
const ObjectDescriptor kZoneDescriptor = {0, kTaskWork, ZoneInit, ZoneExec, nullptr,
                                          static_cast<TaskFunc>(NullFunction)};

// ---- the coconut ----

const CollisionEntry kCoconutShape = {0, kShapeSphere, 0, 0, 0, {0, 0, 0}, 2.7f, 0, 0, 0, {}};
// Has to agree with the 2.7 in kCoconutShape and in the coconut's model: the bounce uses this
// value and the touch test uses the shape, so changing one alone would let it rest above or in the
// ground.
constexpr float kCoconutRadius = 2.7f;
constexpr float kCoconutBounce[3] = {0.5f, 0.5f, 0.5f};

CoconutWork* CoconutOf(Task* task) { return static_cast<CoconutWork*>(GetDescriptorWork(task)); }

void CoconutInit(Task* task, void*) {
    CoconutWork* w = CoconutOf(task);
    InitShape(task, kCoconutShape);
    w->collision = task->work->collision;
    w->model = Models().coconut;
    // State 0 with no velocity makes a newly placed coconut go through the bounce step first, so
    // it settles on the ground before a creature can touch it.
    w->state = 0;
    w->velocity = {0, 0, 0};
}

void CoconutDisplay(Task* task) {
    if (LogicPassesLeft != 0) return;
    DrawTree(task->work, CoconutOf(task)->model, "zxy", RaceTexList());
}

// Draws first, so the pose shown is the one left by the run before. After that it is either
// moving, with no collision registered, or resting, when it looks for a creature's touch and
// registers itself for the next.
void CoconutExec(Task* task) {
    CoconutDisplay(task);
    CoconutWork* w = CoconutOf(task);
    TaskWork* tw = task->work;
    if (w->state == 0) {
        // The objects' ground bounce (ObjFindGroundBelow): 0 once it lies still.
        float p[3] = {tw->position.x, tw->position.y, tw->position.z};
        // BounceOnGroundStep works on plain float arrays and changes them in place, so position
        // and velocity are copied out and both copied back. Without the copy back the coconut
        // would repeat the same step forever.
        float v[3] = {w->velocity.x, w->velocity.y, w->velocity.z};
        const int32_t moving = BounceOnGroundStep(p, v, kCoconutRadius, kCoconutBounce);
        tw->position = {p[0], p[1], p[2]};
        w->velocity = {v[0], v[1], v[2]};
        if (moving == 0) w->state = 1;
        return;
    }
    // A touch sets no velocity here: it notes who touched the coconut and a random angle, as a
    // share of the 65536 units in a full turn, and puts it back in state 0. Returning before
    // RegisterCollision keeps it out of reach until it lies still again.
    if (Task* creature = AL_GetHitKind9Task(w->collision)) {
        w->toucher = creature;
        w->touchAngle = static_cast<int32_t>(Random01() * 65536.0f);
        w->state = 0;
        return;
    }
    RegisterCollision(tw);
}

const ObjectDescriptor kCoconutDescriptor = {sizeof(CoconutWork), kTaskWork, CoconutInit, CoconutExec,
                                             CoconutDisplay, nullptr};

// ---- the race toys ----

const CollisionEntry kToyShape = {0, kShapeSphere, 0, 0, kTouchedByCreatures, {0, 0, 0}, 3.0f, 0, 0, 0, {}};
constexpr int32_t kHoldToy = 5;
constexpr int32_t kFirstToyKind = 3;
constexpr Angle kToySpin = 1820;
constexpr int32_t kToyRelease = 0;

RaceToyWork* ToyOf(Task* task) { return static_cast<RaceToyWork*>(GetDescriptorWork(task)); }

// The race gives the toy its lane when it asks for it.
void ToyLane(Task* task, int32_t lane) {
    // The lane is kept in a signed byte so that -1 can mean none yet. ToyExec lets no creature
    // take the toy while it is negative.
    if (RaceToyWork* w = ToyOf(task)) w->lane = static_cast<int8_t>(lane);
}

void ToyInit(Task* task, void* argument) {
    RaceToyWork* w = ToyOf(task);
    InitShape(task, kToyShape);
    w->collision = task->work->collision;
    w->state = kToyUnregistered;
    // The argument points at StartToy's own parameter, so the kind is copied here and the pointer
    // is not kept. It must be 3, 4 or 5, because it also indexes the three toy models below.
    w->kind = static_cast<uint8_t>(*static_cast<const int32_t*>(argument));
    w->lane = -1;
    w->holder = nullptr;
    w->model = Models().toys[w->kind - kFirstToyKind];
}

void ToyDisplay(Task* task) {
    if (LogicPassesLeft != 0) return;
    DrawTree(task->work, ToyOf(task)->model, "zxy", ToyTexList());
}

// Carries the toy from unregistered to waiting and from waiting to held. The steps from held to in
// use and from in use to used are made by ToyEvent when the race asks for them, so a held or used
// toy is only drawn here.
void ToyExec(Task* task) {
    ToyDisplay(task);
    RaceToyWork* w = ToyOf(task);
    switch (w->state) {
    case kToyUnregistered:
        // A closed, full or disabled table frees the toy itself. Its
        // placement is forgotten with it: a toy the race has no lane for
        // would otherwise be placed again on the manager's next pass, only
        // to free itself again, and flash up every few frames.
        if (AL_RegisterRaceObject(task, ToyLane, w->kind) != 0) {
            // A refusal that does not mark the toy for destruction leaves the state alone, so the
            // toy asks for its place again on the next run.
            w->state = kToyWaiting;
        } else if (task->exec == DestroyTask) {
            ForgetSetEntry(task);
        }
        break;
    case kToyWaiting: {
        Task* creature = AL_GetHitKind9Task(w->collision);
        // The order of the tests matters. AL_SetObjectHoldState acts on the creature, so it comes
        // last and is reached only by a creature on this toy's own lane; if it answers 0, the toy
        // goes on waiting.
        if (creature != nullptr && w->lane >= 0 && AL_RaceFindLaneOfTask(creature) == w->lane &&
            AL_SetObjectHoldState(creature, task, kHoldToy, w->kind) != 0) {
            w->holder = creature;
            w->state = kToyHeld;
        }
        // No other state registers the shape, so once a toy is held or used it stops offering
        // itself to other creatures.
        RegisterCollision(task->work);
        break;
    }
    // An angle has 65536 units to a turn, so 1820 is about ten degrees a run and the toy goes
    // round in about 36 runs.
    case kToyInUse: task->work->rotation.y += kToySpin; break;
    default: break;
    }
}

void ToyGone(Task* task) {
    RaceToyWork* w = ToyOf(task);
    // A toy that goes away while a creature has it tells that creature to let go, or the creature
    // would be left holding a task that is gone. The holder is null after the end event or a
    // release, and then nothing is sent.
    if (w != nullptr && w->holder != nullptr) AL_SetObjectHoldState(w->holder, task, 0, w->kind);
}

const ObjectDescriptor kToyDescriptor = {sizeof(RaceToyWork), kTaskWork, ToyInit, ToyExec, ToyDisplay, ToyGone};

int32_t ToyEvent(Task* toy, Task* creature, int32_t event, int32_t startEvent) {
    // Only a toy's own work is read as a toy's: the table is indexed by the
    // kind its caller names.
    if (toy == nullptr || toy->destructor != ToyGone) return 0;
    RaceToyWork* w = ToyOf(toy);
    // Only the creature that holds the toy now can move it on. The end event and a release both
    // clear the holder, so a later event from the same creature is refused here.
    if (w == nullptr || creature == nullptr || w->holder != creature) return 0;
    // For the watering can startEvent is 7: event 7 is taken while the toy is held, and event 8
    // only after that, once it is in use. A repeated 7, or an 8 that comes too early, falls
    // through and returns 0.
    if (event == startEvent && w->state == kToyHeld) {
        w->state = kToyInUse;
        host::trace::event("garden", "race toy " + std::to_string(w->kind) + " in use, lane " +
                                         std::to_string(w->lane));
        return 1;
    }
    if (event == startEvent + 1 && w->state == kToyInUse) {
        w->state = kToyUsed;
        w->holder = nullptr;
        host::trace::event("garden", "race toy " + std::to_string(w->kind) + " used");
        return 1;
    }
    // Letting go is accepted in whichever state the toy has a holder. Clearing the holder also
    // keeps ToyGone from sending a second release to that creature later.
    if (event == kToyRelease) {
        w->holder = nullptr;
        return 1;
    }
    return 0;
}

void StartToy(Task* task, int32_t kind) { InitTaskFromDescriptor(task, &kToyDescriptor, &kind); }

// ---- the entry button ----

const CollisionEntry kButtonShape = {0, kShapeUprightCylinder, 0, 0, kSolidToPlayers, {0, 3.5f, 0}, 8.0f, 3.5f,
                                     0, 0, {}};
constexpr uint32_t kButtonTopFlags = 0x8000001, kButtonBaseFlags = 1;
constexpr float kButtonTravel = 0.7f, kButtonStep = 0.1f;

EntryButtonWork* ButtonOf(Task* task) { return static_cast<EntryButtonWork*>(GetDescriptorWork(task)); }

float NearRangeOf(const ObjectNode* node) {
    const auto* m = static_cast<const Model*>(node->model);
    // The range is twice the model's radius, or zero for a node without a model. The node itself
    // must not be null.
    return 2.0f * (m != nullptr ? m->radius : 0.0f);
}

struct ButtonBaseWork {
    ObjectNode* node;
    float nearRange;
};

// The base is a child task of its own because its collision node must stay where it was placed
// while the top's node moves. The range is set before the null test, so BaseExec has a value to
// read even if the node could not be made.
void BaseInit(Task* task, void* argument) {
    auto* w = static_cast<ButtonBaseWork*>(GetDescriptorWork(task));
    auto* base = static_cast<ObjectNode*>(argument);
    w->node = AllocObjectNodeFromTemplate(base);
    w->nearRange = NearRangeOf(base);
    if (w->node == nullptr) return;
    CopyTransformWithScale(w->node, task->work, 1.0f);
    RegisterCollisionByRange(task, w->node, kButtonBaseFlags, 1.0f);
}

void BaseExec(Task* task) {
    auto* w = static_cast<ButtonBaseWork*>(GetDescriptorWork(task));
    UpdatePlayerNearFlag(task->work, w->nearRange);
}

void BaseGone(Task* task) {
    auto* w = static_cast<ButtonBaseWork*>(GetDescriptorWork(task));
    if (w != nullptr) ReleaseObjCollision(task, w->node);
}

const ObjectDescriptor kButtonBaseDescriptor = {sizeof(ButtonBaseWork), kTaskWork, BaseInit, BaseExec, nullptr,
                                                BaseGone};

void ButtonInit(Task* task, void*) {
    EntryButtonWork* w = ButtonOf(task);
    const CourseModels& m = Models();
    w->top = m.buttonTop;
    w->base = m.buttonBase;
    w->node = AllocObjectNodeFromTemplate(m.buttonTop);
    // The child is only asked for once the top has its node, and a button missing either part is
    // given up before it gets a shape, so the code below can count on both.
    Task* child = w->node != nullptr ? CreateChildTaskFromDescriptor(task, &kButtonBaseDescriptor, m.buttonBase)
                                     : nullptr;
    if (child == nullptr) {
        FreeTask(task);
        return;
    }
    InitShape(task, kButtonShape);
    CopyTransformWithScale(w->node, task->work, 1.0f);
    RegisterCollisionByRange(task, w->node, kButtonTopFlags, 1.0f);
    if (task->extWork != nullptr) ClearTransformRecord(&task->extWork->Carry(0));
    // The placed height is kept as the rest height because position.y does not stay put:
    // ButtonExec overwrites it with the moving height on each run.
    w->restHeight = w->height = task->work->position.y;
    w->pressedHeight = w->restHeight - kButtonTravel;
    w->nearRange = NearRangeOf(m.buttonTop);
    w->lit = 0;
    w->state = 0;
}

// Uses the work's height and not position.y, which ButtonExec sets before the step and which can
// therefore be one step behind.
void ButtonDisplay(Task* task) {
    if (LogicPassesLeft != 0) return;
    const EntryButtonWork* w = ButtonOf(task);
    const TaskWork* tw = task->work;
    SetTexlist(RaceTexList());
    kvPushMatrixDup();
    kvTranslate(nullptr, tw->position.x, w->height, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    // The saved state limits the lit or unlit attributes to the top; the base is drawn after they
    // are restored.
    SaveDrawState();
    if (w->lit != 0) {
        SetAttrMask(0, kLitAttribute);
    } else {
        SetAttrMask(kLitAttribute, 0);
    }
    DrawObjectTree(w->top);
    RestoreDrawState();
    // The base stays where it was placed while the top goes down.
    kvTranslate(nullptr, 0.0f, w->restHeight - w->height, 0.0f);
    // With a rest height of 10 and the top down at 9.3, the translation adds 0.7 and the base is
    // drawn at 10 again. The turn before it is about Y alone, so up is still up.
    DrawObjectTree(w->base);
    kvPopMatrix1();
}

void CarryStanding(Task* task, float dy) {
    if (task->extWork != nullptr) task->extWork->Carry(0).displacement.y = dy;
}

// Player 0 standing on the top presses it: he stops, the top sinks, lights
// and waits until he is back in play, when he goes back to the start.
void ButtonStep(Task* task, EntryButtonWork* w) {
    switch (w->state) {
    case 0: {
        const PlayerWork* pw = GetPlayerWork(0);
        // A hit alone is not enough, since the player may only have brushed against the side; he
        // must also be standing on this very task.
        if (HitThisFrame(task->work) && pw != nullptr && pw->standingOn == task) {
            GetPlayerMotionRecord(0);  // the front end's StopPlayerMotion
            w->state = 1;
        }
        RegisterCollision(task->work);
        break;
    }
    case 1: {
        // The way down is 0.7 in steps of 0.1, about seven runs. What is handed on is the real
        // change after the clamp, not the step, so whoever stands on the top is not carried
        // further than it went.
        const float before = w->height;
        w->height -= kButtonStep;
        if (w->height <= w->pressedHeight) {
            w->height = w->pressedHeight;
            w->state = 2;
        }
        CarryStanding(task, w->height - before);
        break;
    }
    case 2:
        ObjPlaySound(2, &task->work->position, nullptr);
        // Wipes the last displacement left by state 1. The top has stopped, and a value left in
        // the record would go on carrying the player down.
        if (task->extWork != nullptr) ClearTransformRecord(&task->extWork->Carry(0));
        w->lit = 1;
        w->state = 3;
        break;
    case 3: {
        const Task* player = GetPlayerTask(0);
        // Stays in this state, lit and down, until player 0 has a task with both a run and a
        // display routine.
        if (player == nullptr || player->exec == nullptr || player->display == nullptr) break;
        PlacePlayerAtStart(0);  // the front end's ResetPlayerToStart
        SetPlayerInputFlag(0);
        w->lit = 0;
        // The top goes back up in one step, with no displacement passed on, since the player has
        // just been moved to the start.
        w->height = w->restHeight;
        w->state = 0;
        break;
    }
    default: break;
    }
}

void ButtonExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    EntryButtonWork* w = ButtonOf(task);
    // Position takes the height from before this run's step, so the shape and the top's collision
    // node, which is copied from it below, follow the drawn top one run behind. The base runs
    // last, as a child.
    task->work->position.y = w->height;
    ButtonStep(task, w);
    CopyTransformWithScale(w->node, task->work, 1.0f);
    UpdatePlayerNearFlag(task->work, w->nearRange);
    ButtonDisplay(task);
    RunChildTasks(task);
}

void ButtonGone(Task* task) {
    EntryButtonWork* w = ButtonOf(task);
    if (w != nullptr) ReleaseObjCollision(task, w->node);
}

const ObjectDescriptor kButtonDescriptor = {sizeof(EntryButtonWork), kTaskWork | kTaskExtWork, ButtonInit,
                                            ButtonExec, ButtonDisplay, ButtonGone};

// ---- the butterflies ----

constexpr uint32_t kFlapStep = 0xEEE, kBobStep = 0xB60, kHalfTurn = 0x8000, kTurn = 0x10000;
constexpr float kFlapDegrees = 75.0f, kBobHeight = 1.15f, kHeadingJitter = 910.0f;
constexpr Angle kWingPhaseA = 0x71C, kWingPhaseB = -0xAAA;
constexpr float kPairSpacing = 0.18f, kWingReach = 0.38f;

ButterflyWork* ButterflyOf(Task* task) { return reinterpret_cast<ButterflyWork*>(task->smallWork); }

Angle DegreesToAngle(float degrees) { return static_cast<Angle>(degrees * 65536.0f / 360.0f); }

// The wings swing between 75 and -75 degrees. The angle is made to stop exactly at the half turn
// and at zero so that both ends are reached: from 0, eight steps of 3822 give 30576, and the ninth
// would give 34398 but is held at 32768.
void Flap(TaskWork* tw, ButterflyWork* w) {
    uint32_t a = w->flapAngle + kFlapStep;
    if (w->flapAngle < kHalfTurn && a > kHalfTurn) a = kHalfTurn;
    if (a > kTurn) a = 0;
    w->flapAngle = a;
    tw->rotation.z = DegreesToAngle(kvCos(static_cast<Angle>(a)) * kFlapDegrees);
    // The phase may grow without limit: an unsigned 32-bit value wraps at a multiple of a full
    // turn, so the bob does not jump. One bob takes about 22.5 runs.
    w->bobPhase += kBobStep;
    w->offset.y = kvCos(static_cast<Angle>(w->bobPhase)) * kBobHeight;
}

void Wander(const TaskWork* tw, ButterflyWork* w) {
    // The placement's scale holds parameters here: x is how far the pair strays and y is the
    // greatest heading speed in degrees a run. A y of 5 gives a limit of 910 units.
    const int32_t limit = DegreesToAngle(tw->scale.y);
    // Each speed is nudged at random and then held within the limit, so the path bends without
    // sudden turns. The two headings are independent and both go through a sine, which keeps x and
    // z each within scale.x of the placement.
    for (int32_t* speed : {&w->headingSpeedA, &w->headingSpeedB}) {
        *speed += static_cast<int32_t>((Random01() - 0.5f) * kHeadingJitter);
        if (*speed > limit) *speed = limit;
        if (*speed < -limit) *speed = -limit;
    }
    w->headingA += w->headingSpeedA;
    w->headingB += w->headingSpeedB;
    w->offset.x = kvSin(w->headingA) * tw->scale.x;
    w->offset.z = kvSin(w->headingB) * tw->scale.x;
}

// The later calls act nearer the model, so the wing is moved out from the body first, then turned,
// then flapped about the X axis.
void DrawWing(Angle flap, Angle turn) {
    kvPushMatrixDup();
    kvRotateX(nullptr, flap);
    kvRotateY(nullptr, turn);
    kvTranslate(nullptr, kWingReach, 0.0f, -kWingReach);
    DrawObjectTree(Models().wing);
    kvPopMatrix1();
}

void DrawButterfly(const TaskWork* tw, Vec3 at, Angle phase) {
    kvPushMatrixDup();
    kvTranslate(nullptr, at.x, at.y, at.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    // The wings get opposite flaps, so they rise and fall together. The phase turns them towards
    // or away from each other: with kWingPhaseA they lie at about 55 and 215 degrees, 160 apart,
    // and with kWingPhaseB at about 30 and 240.
    DrawWing(tw->rotation.z, phase + 0x2000);
    DrawWing(-tw->rotation.z, 0xA000 - phase);
    kvPopMatrix1();
}

void ButterflyDisplay(Task* task) {
    if (LogicPassesLeft != 0) return;
    const ButterflyWork* w = ButterflyOf(task);
    const TaskWork* tw = task->work;
    if (w == nullptr) return;
    // The control word and both masks are read first and put back at the end, so that the
    // butterflies' settings do not carry over to whatever is drawn next.
    const uint32_t control = kvDrawControl;
    const uint32_t andMask = kvAttrAndMask, orMask = kvAttrOrMask;
    kvSetDrawControl(4);
    kvSetAttrMasks(andMask, orMask | kLitAttribute);
    SetTexlist(RaceTexList());
    const Vec3 first{tw->position.x + w->offset.x, tw->position.y + w->offset.y, tw->position.z + w->offset.z};
    DrawButterfly(tw, first, kWingPhaseA);
    // The second butterfly sits 0.18 along the pair's own X axis, turned by rotation.y, and shares
    // the first one's offset and flap, so one work record drives both.
    const Vec3 second{first.x + kvCos(tw->rotation.y) * kPairSpacing, first.y,
                      first.z - kvSin(tw->rotation.y) * kPairSpacing};
    DrawButterfly(tw, second, kWingPhaseB);
    kvSetAttrMasks(andMask, orMask);
    kvSetDrawControl(control);
}

void ButterflyExec(Task* task) {
    if (IsOutOfCameraRangeDefault(task)) {
        FreeTask(task);
        return;
    }
    ButterflyWork* w = ButterflyOf(task);
    Flap(task->work, w);
    Wander(task->work, w);
    ButterflyDisplay(task);
}

void NoDestructor(Task*) {}

} // namespace

// ---- the list's main routines ----

void StartMarkMain(Task* task) { StartStill(task, kStartMarkArgs); }
void SmallScreenMain(Task* task) { StartStill(task, kSmallScreenArgs); }
void IsletMain(Task* task) { StartStill(task, kIsletArgs); }
void WhiteFlowerMain(Task* task) { StartStill(task, kWhiteFlowerArgs); }
void PurpleFlowerMain(Task* task) { StartStill(task, kPurpleFlowerArgs); }
void PalmMain(Task* task) { StartStill(task, kPalmArgs); }
void FlagMain(Task* task) { InitTaskFromDescriptor(task, &kFlagDescriptor, nullptr); }
void CheerMopiMain(Task* task) { InitTaskFromDescriptor(task, &kCheerDescriptor, nullptr); }
void BowMopiMain(Task* task) { InitTaskFromDescriptor(task, &kBowDescriptor, nullptr); }
void ZoneMain(Task* task) { InitTaskFromDescriptor(task, &kZoneDescriptor, nullptr); }
void CoconutMain(Task* task) { InitTaskFromDescriptor(task, &kCoconutDescriptor, nullptr); }
void WateringCanMain(Task* task) { StartToy(task, 3); }
void BugleMain(Task* task) { StartToy(task, 4); }
void ScoopMain(Task* task) { StartToy(task, 5); }
void EntryButtonMain(Task* task) { InitTaskFromDescriptor(task, &kButtonDescriptor, nullptr); }

int32_t WateringCanEvent(Task* toy, Task* creature, int32_t event) { return ToyEvent(toy, creature, event, 7); }
int32_t BugleEvent(Task* toy, Task* creature, int32_t event) { return ToyEvent(toy, creature, event, 9); }
int32_t ScoopEvent(Task* toy, Task* creature, int32_t event) { return ToyEvent(toy, creature, event, 11); }

void race_course::ButterflyMain(Task* task) {
    // The first run makes the pair's work; its flap and bob start anywhere.
    if (task->smallWork == nullptr) {
        // Zeroed memory starts both headings and speeds at zero, so the pair sets out from its
        // placement point and picks up speed through Wander.
        auto* w = static_cast<ButterflyWork*>(AllocMemoryZero(1, sizeof(ButterflyWork)));
        if (w == nullptr) {
            FreeTask(task);
            return;
        }
        w->flapAngle = static_cast<uint32_t>(Random01() * 65536.0f);
        w->bobPhase = static_cast<uint32_t>(Random01() * 65536.0f);
        // The small work slot holds this file's own record under another type, so it must only be
        // read back through ButterflyOf.
        task->smallWork = reinterpret_cast<TaskSmallWork*>(w);
    }
    // Replacing exec means that this routine does not run again on its own; from the next run
    // ButterflyExec takes over.
    task->exec = ButterflyExec;
    task->display = ButterflyDisplay;
    task->destructor = NoDestructor;
}

// The slots the race course's kinds read, for the stage start's "unbound"
// line and the drawing checks: the course's shapes above, built the first
// time anything asks for them.
void RegisterRaceCourseKindSlots() {
    constexpr int race = Level::GardenRace;
    // Static, so the rows outlive the call and are built only once. Filling them calls Models(),
    // which builds the models if no object has done so yet. A kind without a model has an empty
    // slot list and a note that says why.
    static const std::vector<KindModelSlots> rows = {
        {"ENTRY BUTTON", {ZX_MODEL_SLOT(Models().buttonTop), ZX_MODEL_SLOT(Models().buttonBase)}, race},
        {"ZONE", {}, race, "an invisible zone: it only tells the race who stands in it"},
        {"PALM", {ZX_MODEL_SLOT(Models().palm)}, race},
        {"COCONUT", {ZX_MODEL_SLOT(Models().coconut)}, race},
        {"FLAG", {ZX_MODEL_SLOT(Models().flag)}, race},
        {"WHITE FLOWER", {ZX_MODEL_SLOT(Models().whiteFlower)}, race},
        {"PURPLE FLOWER", {ZX_MODEL_SLOT(Models().purpleFlower)}, race},
        {"START MARK", {ZX_MODEL_SLOT(Models().startMark)}, race},
        {"WATERING CAN", {ZX_MODEL_SLOT(Models().toys[0])}, race},
        {"BUGLE", {ZX_MODEL_SLOT(Models().toys[1])}, race},
        {"SCOOP", {ZX_MODEL_SLOT(Models().toys[2])}, race},
        {"SMALL SCREEN", {ZX_MODEL_SLOT(Models().smallScreen)}, race},
        {"ISLET", {ZX_MODEL_SLOT(Models().islet)}, race},
        {"CHEER MOPI", {ZX_MODEL_SLOT(Models().cheer)}, race},
        {"BOW MOPI", {ZX_MODEL_SLOT(Models().bow)}, race},
        {"CRACKER", {}, race, "a party cracker: it only fires the race's confetti and streamers, common effects"},
        {"BUTTERFLY", {ZX_MODEL_SLOT(Models().wing)}, race},
    };
    RegisterKindModelSlots(rows);
}
