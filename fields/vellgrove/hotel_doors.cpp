/*
 * Runs the hotel's three doors through one shared state machine, in which the task's current exec
 * function is the state. A door goes from locked to closed, opening, held open and closing, then
 * back to closed or, if a player is near, to opening again; it never returns to locked. One
 * animation frame value in the task's work drives both the leaf collision and the drawing, so the
 * two stay in step. The front and back doors unlock by a story flag for each character, while the
 * pool door has its own rule and also publishes its state in a word that outlives its task.
 */
#include "fields/vellgrove/hotel_doors.h"

#include <cmath>

#include "core/draw/model_drawers.h"
#include "core/flow/game_state.h"
#include "core/frame.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "core/story_flags.h"
#include "core/task.h"
#include "fields/field_control.h"
#include "fields/field_destructors.h"
#include "fields/vellgrove/models.h"
#include "objects/range_out.h"
#include "platform/kv/math.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"

// While the chosen tree is null the door is not drawn, but its collision and states still work.
ObjectNode* HotelDoorObjectA = nullptr;
ObjectNode* HotelDoorObjectB = nullptr;

namespace {

// Written by the pool door alone; the other doors' calls to Publish leave it as it is.
int32_t PoolDoorStateWord = kPoolDoorClosed;

enum class Door : uint32_t { Front = 0, Back = 1, Pool = 2 };

float& Frame(TaskWork* tw) { return tw->objectFloat; }
uint8_t& Hold(TaskWork* tw) { return tw->spareByteB; }
Door Which(const TaskWork* tw) { return static_cast<Door>(tw->workWordA); }

// Going from frame 0 to 7 takes about 35 execs, and so does coming back.
constexpr float kFrameStep = 0.2f;
constexpr uint8_t kDoorCollisionKind = 4;
constexpr uint32_t kForcedAttribute = 0x2000000u;

// x is the centre and a the half width: Box(-18.75, 6.25) runs from -25 to -12.5. Each box stands
// from y 0 to 25 and is 2 thick.
constexpr CollisionEntry Box(float x, float a) {
    return {0, kShapeBox, 0x77, 0, 0, {x, 12.5f, 0.0f}, a, 12.5f, 1.0f, 0, {0, 0, 0}};
}
constexpr CollisionEntry Post(float x) {
    return {0, kShapeUprightCylinder, 0x77, 0, 0, {x, 12.5f, 0.0f}, 8.0f, 12.5f, 0.0f, 0, {0, 0, 0}};
}
// Four leaves, the two jambs, the closed door across, the two posts.
constexpr CollisionEntry kDoorShapes[9] = {Box(-18.75f, 6.25f), Box(-6.25f, 6.25f), Box(6.25f, 6.25f),
                                           Box(18.75f, 6.25f),  Box(-27.5f, 2.5f),  Box(27.5f, 2.5f),
                                           Box(0.0f, 30.0f),    Post(-30.0f),       Post(30.0f)};
// Indexes into kDoorShapes: the leaves are 0 to 3, the jambs 4 and 5, the closed door 6 and the
// posts 7 and 8.
constexpr int kLeaves = 4, kClosedDoor = 6;

// A character number outside the table, or an entry of -1, counts as locked for good.
bool FlagFor(const int32_t (&flags)[8]) {
    const uint32_t character = GetCurrentCharacter();
    if (character >= 8 || flags[character] < 0) return false;
    return GetEventFlag(flags[character]) != 0;
}

bool LockOpen(Door door) {
    switch (door) {
    case Door::Front: return IsHotelFrontDoorOpen();
    case Door::Back: return IsHotelBackDoorOpen();
    default: return IsHotelPoolDoorOpen();
    }
}

void Publish(const TaskWork* tw, int32_t state) {
    if (Which(tw) == Door::Pool) PoolDoorStateWord = state;
}

// The fold of the leaves at the door's frame: 70 degrees at the open pose.
int32_t Fold(const TaskWork* tw) {
    // Rounded down to a whole angle unit: frame 3.5 gives 6371, about 35 degrees.
    return static_cast<int32_t>(std::floor(kHotelDoorFold * tw->objectFloat / kHotelDoorLastFrame));
}

void ClosedCollision(TaskWork* tw) {
    for (int i = 0; i < 6; ++i) DisableCollisionEntry(tw, i);
    for (int i = 6; i < 9; ++i) EnableCollisionEntry(tw, i);
    RegisterCollision(tw);
}

// Enables all but the closed door's box and moves each leaf to its folded place. With no fold c is
// 6.25 and the centres are those of kDoorShapes. At 70 degrees c is about 2.14, so the centres
// move to about -22.9, -18.6, 18.6 and 22.9, and the leaves leave a gap of about 33 in the middle.
void OpenCollision(TaskWork* tw) {
    for (int i = 0; i < 9; ++i) EnableCollisionEntry(tw, i);
    DisableCollisionEntry(tw, kClosedDoor);
    const int32_t t = Fold(tw);
    const float c = 6.25f * kvCos(t), s = 6.25f * kvSin(t);
    const float x[kLeaves] = {c - 25.0f, 3.0f * c - 25.0f, 25.0f - 3.0f * c, 25.0f - c};
    for (int i = 0; i < kLeaves; ++i) {
        CollisionEntry* e = GetCollisionEntry(tw, i);
        if (e == nullptr) continue;
        e->centre.x = x[i];
        e->centre.z = s;
        e->rotation[1] = i % 2 == 0 ? -t : t;
    }
    RegisterCollision(tw);
}

bool PlayerNear(TaskWork* tw) { return FindPlayerInSphere(&tw->position, kHotelDoorReach) != 0; }

void StartOpening(Task* task) {
    TaskWork* tw = task->work;
    // Frame 0 means a start from shut. The exact test works because the closing state clamps the
    // frame to 0.
    if (Frame(tw) == 0.0f) PlaySound(kHotelDoorSound, nullptr, 0, 0);
    task->exec = ObjHotelDoorOpening;
}

// Chosen afresh at each draw, so a change of act or entry side shows at once.
ObjectNode* TreeFor(const TaskWork* tw) {
    const bool poolOutside = Which(tw) == Door::Pool && GetVellgroveEntrySide() == 0;
    return CurrentAct == 1 || CurrentAct == 3 || poolOutside ? HotelDoorObjectA : HotelDoorObjectB;
}

void StartDoor(Task* task, Door door) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    BindHotelDoorTrees();
    InitCollision(task, kDoorShapes, 9, kDoorCollisionKind);
    Frame(tw) = 0.0f;
    Hold(tw) = 0;
    tw->workWordA = static_cast<uint32_t>(door);
    // A locked pool door publishes nothing, so this reset keeps a state from an earlier visit from
    // standing.
    if (door == Door::Pool) PoolDoorStateWord = kPoolDoorClosed;
    task->exec = LockOpen(door) ? ObjHotelDoorClosed : ObjHotelDoorLocked;
    task->display = DrawHotelDoor;
    task->destructor = DeleteTaskNow;
}

// Flag tables by character number (Zibex, -, Torvy, Brakklod, -, Ryn, Q-702, Gub).
constexpr int32_t kFrontFlags[8] = {StoryFlag::ZibexHotelFront,
                                    -1,
                                    StoryFlag::TorvyHotelFront,
                                    StoryFlag::BrakklodHotelFront,
                                    -1,
                                    StoryFlag::RynHotelFront,
                                    StoryFlag::Q702HotelFront,
                                    StoryFlag::GubHotelFront};
// Entry 6 is -1 here but a real flag in the front table, so Q-702 can open the front door and
// never the back one.
constexpr int32_t kBackFlags[8] = {
    StoryFlag::ZibexHotelBack, -1, StoryFlag::TorvyHotelBack, StoryFlag::BrakklodHotelBack, -1,
    StoryFlag::RynHotelBack,   -1, StoryFlag::GubHotelBack};

} // namespace

bool IsHotelFrontDoorOpen() { return FlagFor(kFrontFlags); }
bool IsHotelBackDoorOpen() { return FlagFor(kBackFlags); }
bool IsHotelPoolDoorOpen() {
    switch (GetCurrentCharacter()) {
    case Character::Zibex:
    case Character::Torvy:
    case Character::Brakklod:
    case Character::Ryn:
    case Character::Q702: return true;
    case Character::Gub:
        // The flag that ObjKeyBlockExec sets for the second key.
        return GetEventFlag(StoryFlag::GubKeyBlockDone) != 0;
    default: return false;
    }
}

int32_t GetHotelPoolDoorState() { return PoolDoorStateWord; }
float HotelDoorFrame(const TaskWork* tw) { return tw->objectFloat; }

void InitHotelFrontDoor(Task* task) { StartDoor(task, Door::Front); }
void InitHotelBackDoor(Task* task) { StartDoor(task, Door::Back); }
void InitHotelPoolDoor(Task* task) { StartDoor(task, Door::Pool); }

void InitRouka(Task* task) { KillObjectAndForget(task); }

void ObjHotelDoorLocked(Task* task) {
    TaskWork* tw = task->work;
    // The lock is tested in each exec until it opens, and never again after that. The doorway
    // stays blocked for this exec, and the player test starts with the next.
    if (LockOpen(Which(tw))) task->exec = ObjHotelDoorClosed;
    ClosedCollision(tw);
    DrawHotelDoor(task);
}

void ObjHotelDoorClosed(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    Publish(tw, kPoolDoorClosed);
    if (PlayerNear(tw)) StartOpening(task);
    // Still the closed shape even when opening has just begun, since the frame is 0 until the next
    // exec.
    ClosedCollision(tw);
    DrawHotelDoor(task);
}

void ObjHotelDoorOpening(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    Publish(tw, kPoolDoorOpening);
    Frame(tw) += kFrameStep;
    // The clamp also serves the closing state, which compares the frame with this exact value to
    // decide on the sound.
    if (Frame(tw) >= kHotelDoorLastFrame) {
        Frame(tw) = kHotelDoorLastFrame;
        Hold(tw) = kHotelDoorHoldFrames;
        task->exec = ObjHotelDoorHeldOpen;
    }
    OpenCollision(tw);
    DrawHotelDoor(task);
}

void ObjHotelDoorHeldOpen(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    Publish(tw, kPoolDoorHeld);
    // Hold is unsigned and must be above 0 on entry, or the decrement would wrap to 255. Players
    // are not looked for here; one who is still near when the 90 execs end sends the closing door
    // back to opening with the frame at 7, so it is held for another 90 without a sound.
    if (--Hold(tw) == 0) task->exec = ObjHotelDoorClosing;
    OpenCollision(tw);
    DrawHotelDoor(task);
}

void ObjHotelDoorClosing(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    Publish(tw, kPoolDoorClosing);
    if (PlayerNear(tw)) {
        // Reopening from part way: no second sound.
        StartOpening(task);
    } else {
        // Sounds on the first step from fully open only.
        if (Frame(tw) == kHotelDoorLastFrame) PlaySound(kHotelDoorSound, nullptr, 0, 0);
        Frame(tw) -= kFrameStep;
        if (Frame(tw) <= 0.0f) {
            Frame(tw) = 0.0f;
            task->exec = ObjHotelDoorClosed;
        }
    }
    OpenCollision(tw);
    DrawHotelDoor(task);
}

void DrawHotelDoor(Task* task) {
    TaskWork* tw = task->work;
    const ObjectNode* tree = TreeFor(tw);
    if (LogicPassesLeft != 0 || tree == nullptr) return;
    // The pool door seen from the street side draws without the forced bit.
    const bool forced = !(Which(tw) == Door::Pool && GetVellgroveEntrySide() == 0);
    PushPlacedFrame(tw);
    // The same sums as in OpenCollision; change both together, or the leaves will be drawn away
    // from where they block.
    const int32_t t = Fold(tw);
    const float c = 6.25f * kvCos(t), s = 6.25f * kvSin(t);
    const float x[kLeaves] = {c - 25.0f, 3.0f * c - 25.0f, 25.0f - 3.0f * c, 25.0f - c};
    for (const ObjectNode* part = tree; part != nullptr; part = part->sibling) {
        Model* m = static_cast<Model*>(part->model);
        if (m == nullptr) continue;
        uint32_t saved[4] = {};
        // The models are shared between doors, so the attributes are saved, changed for this draw
        // and put back below. Materials past the fourth are neither changed nor saved.
        for (int i = 0; i < m->materialCount && i < 4; ++i) {
            saved[i] = m->materials[i].attributes;
            if (forced) m->materials[i].attributes |= kForcedAttribute;
        }
        // The tree's first part is a single leaf, drawn four times; its siblings are drawn once
        // each in the door's own frame.
        if (part == tree) {
            // The leaves fold in pairs about their hinges.
            for (int i = 0; i < kLeaves; ++i) {
                kvPushMatrix(nullptr);
                kvTranslate(nullptr, x[i], 0.0f, s);
                kvRotateY(nullptr, i % 2 == 0 ? -t : t);
                DrawModel(m);
                kvPopMatrix1();
            }
        } else {
            DrawModel(m);
        }
        for (int i = 0; i < m->materialCount && i < 4; ++i) m->materials[i].attributes = saved[i];
    }
    kvPopMatrix1();
}
