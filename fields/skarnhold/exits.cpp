/*
 * Runs the outside deck's exits as per-frame tasks, each a small state machine kept in its work's
 * mode. The public Obj routines fill in the work and install an exec routine, which tests where
 * player 0 stands and acts on it. The pier starts the boat or raft of its own side and moves the
 * player within the field, while the craft and the scene changers request another level and act.
 * Event flags chosen by the current character decide what is ready.
 */
#include "fields/skarnhold/exits.h"

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stand_in_models.h"
#include "core/flow/game_state.h"
#include "core/flow/story/story.h"
#include "core/frame.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "fields/skarnhold/field_objects.h"
#include "host/trace.h"
#include "objects/common_routines.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"

namespace {

// Per character (0-7): boat ready, raft ready, scene-change condition.
constexpr int16_t kBoatReadyFlags[8] = {162, -1, 221, 284, -1, 340, 408, 467};
constexpr int16_t kRaftReadyFlags[8] = {163, -1, 222, 285, -1, 341, 409, 468};
constexpr int16_t kSceneConditionFlags[8] = {145, -1, 208, 268, -1, 330, 392, 457};

// A table entry of -1 reads as 0, like a character number of 8 or more. Character 2 has boat flag
// 221; character 1 gets 0 without a flag being read.
int32_t FlagOfCurrent(const int16_t (&table)[8]) {
    const uint32_t c = GetCurrentCharacter();
    if (c >= 8 || table[c] < 0) return 0;
    return GetEventFlag(table[c]) != 0 ? 1 : 0;
}

bool Player0InCylinder(Vec3 centre, float radius, float halfHeight) {
    return IsPlayer0InCylinder(&centre, radius, halfHeight) != 0;
}

// ---- boat and raft ----

constexpr uint8_t kBoarding = 0, kWaitingReady = 1, kLeaving = 2;

constexpr CollisionEntry Box(Vec3 centre, float a, float b, float c) {
    return {0x00, kShapeBox, 0x77, 0, 0, centre, a, b, c, 0, {0, 0, 0}};
}
// The sizes are repeated in BoatHull, so both must change together. Row 0, the deck plate, must
// stay first because ArmCraft switches off rows 1 and 2 by index.
constexpr CollisionEntry kBoatRows[] = {
    Box({-1.0f, 1.5f, 0.0f}, 16.5f, 0.5f, 9.0f),
    Box({-12.0f, 5.0f, 0.0f}, 5.5f, 3.0f, 9.0f),
    Box({11.0f, 4.5f, 0.0f}, 2.5f, 3.5f, 9.0f),
};
constexpr CollisionEntry kRaftRow = Box({0.0f, 0.0f, 0.0f}, 24.0f, 1.0f, 18.0f);
constexpr float kCraftRadius = 30.0f;

struct Craft {
    bool boat;
    float boardRadius, boardHalfHeight;
    int8_t entrance;
    uint8_t level, act;
};
constexpr Craft kBoat = {true, 10.0f, 20.0f, 6, Level::VellgroveFirst, 3};
constexpr Craft kRaft = {false, 15.0f, 5.0f, 7, Level::Orlumbra, 0};

// Tells the two kinds apart by spareByteA, so InitCraft writes that byte before anything asks
// which craft this is.
const Craft& CraftOf(const TaskWork* tw) { return tw->spareByteA != 0 ? kBoat : kRaft; }
uint8_t& BoardingFrames(TaskWork* tw) { return tw->spareByteB; }

bool CraftReady(const Craft& c) { return (c.boat ? GetBoatFlagByCharacter() : GetRaftFlagByCharacter()) != 0; }

// The boat's hull is the field's own data, not the library's: a stand-in
// over its deck plate and its two raised boxes.
ObjectNode* BoatHull() {
    static ObjectNode* hull = stand_in::Group({
        stand_in::BoxNode({{-1.0f, 1.5f, 0.0f}, {16.5f, 0.5f, 9.0f}}, 0xFF8A5A2B),
        stand_in::BoxNode({{-12.0f, 5.0f, 0.0f}, {5.5f, 3.0f, 9.0f}}, 0xFFD8C8A0),
        stand_in::BoxNode({{11.0f, 4.5f, 0.0f}, {2.5f, 3.5f, 9.0f}}, 0xFFD8C8A0),
    });
    return hull;
}

void DrawCraft(Task* task) {
    TaskWork* tw = task->work;
    if (SkarnholdKeyFlag == 0) return;
    if (TexList* list = LevelPackTexlist(CraftOf(tw).boat ? "SK_BOAT" : "SK_IKADA")) SetTexlist(list);
    DrawFieldObjectAt(tw, CraftOf(tw).boat ? BoatHull() : SkOutsideObject(31));
}

// Makes the craft boardable, either straight from InitCraft or later from CraftExec. The rows may
// have been off while waiting, so they are switched on first.
void ArmCraft(Task* task) {
    TaskWork* tw = task->work;
    const Craft& c = CraftOf(tw);
    tw->mode = kBoarding;
    task->display = DrawCraft;
    if (c.boat) {
        const uint32_t who = GetCurrentCharacter();
        const bool deckOnly = who == Character::Q702 || who == Character::Gub;
        for (uint32_t i = 0; i < 3; ++i) EnableCollisionEntry(tw, i);
        if (deckOnly) {
            DisableCollisionEntry(tw, 1);
            DisableCollisionEntry(tw, 2);
        }
    } else {
        EnableCollisionEntry(tw, 0);
    }
}

// A waiting craft returns early, so it is neither drawn nor registered for collision here. After
// boarding, kLeaving matches no case: the level change is requested once, while drawing and
// collision go on.
void CraftExec(Task* task) {
    if (SkarnholdKeyFlag == 0) return;
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    const Craft& c = CraftOf(tw);
    switch (tw->mode) {
    case kWaitingReady:
        if (CraftReady(c)) ArmCraft(task);
        return;
    case kBoarding:
        if (Player0InCylinder(tw->position, c.boardRadius, c.boardHalfHeight)) {
            // Only an unbroken stay counts: the sixteenth frame in a row starts the change, and
            // one frame outside sets the count back to 0.
            if (++BoardingFrames(tw) >= kBoardingFrames) {
                SetEntrance(c.entrance);
                SetNextLevelAndAct(c.level, c.act);
                tw->mode = kLeaving;
                BoardingFrames(tw) = 0;
            }
        } else {
            BoardingFrames(tw) = 0;
        }
        break;
    default: break;
    }
    if (tw->collision != nullptr) RegisterCollision(tw);
    DrawCraft(task);
}

void InitCraft(Task* task, bool boat) {
    TaskWork* tw = task->work;
    tw->spareByteA = boat ? 1 : 0;
    BoardingFrames(tw) = 0;
    if (boat) {
        InitCollision(task, kBoatRows, 3, 4);
    } else {
        InitCollision(task, &kRaftRow, 1, 4);
    }
    if (tw->collision != nullptr) SetCollisionRadius(tw->collision, kCraftRadius);
    task->exec = CraftExec;
    if (CraftReady(CraftOf(tw))) {
        ArmCraft(task);
    } else {
        tw->mode = kWaitingReady;
        for (uint32_t i = 0; i < (boat ? 3u : 1u); ++i) DisableCollisionEntry(tw, i);
        task->display = nullptr;
    }
}

// ---- pier ----

namespace Pier {
// Runs Start, Rest, Watch, FadeOut, Black, FadeIn and then back to Rest; the numbers do not follow
// that order.
enum : int8_t { Start = 0, Rest = 1, Watch = 2, Black = 3, FadeIn = 4, FadeOut = 5 };
}
constexpr uint16_t kPierRestFrames = 10, kPierBlackFrames = 25;
constexpr float kTeleportRadius = 10.0f, kTeleportHalfHeight = 30.0f;
constexpr Vec3 kRaftAt = {-596.0f, 417.0f, -744.0f}, kBoatAt = {587.0f, 416.0f, -702.0f};
constexpr Angle kCraftYaw = 16384;
constexpr float kPierScreenDepth = 22038.0f;
// Fifty steps of 0.02 fall short of 1.0 in single precision; the fade ends
// on its fiftieth frame each way, not a frame later.
constexpr float kFadeSlack = 1.0e-4f;

uint16_t& PierWait(TaskWork* tw) { return tw->spareWord; }
uint8_t& PierCylinder(TaskWork* tw) { return tw->subMode; } // 1 A, 2 B
float& PierFade(TaskWork* tw) { return tw->workFloatA; }

// A pier at x = 0 counts as the negative side.
float PierSide(const TaskWork* tw) { return tw->position.x > 0.0f ? 1.0f : -1.0f; }
Vec3 CylinderA(float s) { return {326.0f * s, 570.0f, -723.0f}; }
Vec3 CylinderB(float s) { return {515.0f * s, 438.0f, -723.0f}; }

// A player below the pier makes the floor live from 400 away, one level with it or above only from
// 60.
void PierFloorExec(Task* task) {
    TaskWork* tw = task->work;
    const TaskWork* p = PlayerTaskWorks[0];
    const float reach = p != nullptr && p->position.y < tw->position.y ? 400.0f : 60.0f;
    SetLiveWhenPlayer0Near(tw, reach);
}

// Position and yaw are copied once, before AttachFieldNode reads them from the child's work. The
// destructor gives the node back.
void StartPierFloor(Task* pier) {
    Task* child = CreateChildTask(kTaskWork | kTaskExtWork, PierFloorExec, pier);
    if (child == nullptr) return;
    TaskWork* tw = child->work;
    tw->position = pier->work->position;
    tw->rotation.y = pier->work->rotation.y;
    child->destructor = ReleaseDynamicObject;
    if (const ObjectNode* entry = SkOutsideObject(49))
        AttachFieldNode(child, entry, entry->flags | 0x10, 1, tw->position, tw->rotation.y);
}

// The negative side gets the raft, the positive side the boat. The craft is not a child task, so
// it does not end with the pier's children but by CraftExec's own range check.
void StartPierCraft(float side) {
    Task* t = CreateTask(kTaskWork, 3, side < 0.0f ? ObjRaftMain : ObjBoatMain);
    if (t == nullptr) return;
    t->work->position = side < 0.0f ? kRaftAt : kBoatAt;
    t->work->rotation.y = kCraftYaw;
}

void MovePlayer0(Vec3 to) { SetPlayerPosition(0, to.x, to.y, to.z); }

// Control is taken from the player in Watch and given back only when FadeIn completes, so a new
// state between the two must still lead there. While the key flag is 0 not even Start runs.
void PierExec(Task* task) {
    if (SkarnholdKeyFlag == 0) return;
    TaskWork* tw = task->work;
    // Never retired while its fade runs: the player it took control from
    // would be left in the dark.
    const bool fading = tw->mode == Pier::Black || tw->mode == Pier::FadeIn || tw->mode == Pier::FadeOut;
    if (!fading && KillIfOutOfRange(task)) return;
    const float s = PierSide(tw);
    switch (tw->mode) {
    case Pier::Start:
        StartPierFloor(task);
        StartPierCraft(s);
        tw->mode = Pier::Rest;
        PierWait(tw) = kPierRestFrames;
        break;
    case Pier::Rest:
        // After the countdown the player must also be outside both cylinders, so standing in one
        // cannot start another trip. The arrival points already lie beyond the radius of 10: x =
        // 548 is 33 from the lower centre at 515, x = 306 is 20 from the upper centre at 326.
        if (PierWait(tw) != 0) {
            --PierWait(tw);
        } else if (!Player0InCylinder(CylinderA(s), kTeleportRadius, kTeleportHalfHeight) &&
                   !Player0InCylinder(CylinderB(s), kTeleportRadius, kTeleportHalfHeight)) {
            tw->mode = Pier::Watch;
        }
        break;
    case Pier::Watch:
        if (Player0InCylinder(CylinderA(s), kTeleportRadius, kTeleportHalfHeight)) {
            PierCylinder(tw) = 1;
        } else if (Player0InCylinder(CylinderB(s), kTeleportRadius, kTeleportHalfHeight)) {
            PierCylinder(tw) = 2;
        } else {
            break;
        }
        ClearPlayerInputFlag(0);
        PierFade(tw) = 1.0f;
        tw->mode = Pier::FadeOut;
        host::trace::event("field", PierCylinder(tw) == 1 ? "pier fades out from its upper cylinder"
                                                           : "pier fades out from its lower cylinder");
        break;
    case Pier::FadeOut:
        HaltPlayer0();
        PierFade(tw) -= kPierFadeStep;
        if (PierFade(tw) <= kFadeSlack) {
            PierFade(tw) = 0.0f;
            // Only the trip from the upper cylinder moves him twice: to height 550 as the screen
            // turns black, then to 424.6 at the same x and z when Black ends. On the positive side
            // that is x = 548, z = -701.
            if (PierCylinder(tw) == 1) MovePlayer0({548.0f * s, 550.0f, 22.0f * s - 723.0f});
            PierWait(tw) = kPierBlackFrames;
            tw->mode = Pier::Black;
        }
        break;
    case Pier::Black:
        // The wait is tested before it is lowered, so 25 frames count down and the move happens on
        // the 26th.
        if (PierWait(tw) != 0) {
            --PierWait(tw);
        } else {
            MovePlayer0(PierCylinder(tw) == 1 ? Vec3{548.0f * s, 424.6f, 22.0f * s - 723.0f}
                                              : Vec3{306.0f * s, 570.0f, -722.0f});
            tw->mode = Pier::FadeIn;
        }
        break;
    case Pier::FadeIn:
        PierFade(tw) += kPierFadeStep;
        if (PierFade(tw) >= 1.0f - kFadeSlack) {
            PierFade(tw) = 1.0f;
            SetPlayerInputFlag(0);
            tw->mode = Pier::Rest;
            PierWait(tw) = kPierRestFrames;
            host::trace::event("field", "pier fade in ends");
        }
        break;
    default: break;
    }
    // The mode is read after the switch, so the frame that ends FadeIn has already become Rest and
    // queues no overlay.
    if (tw->mode == Pier::Black || tw->mode == Pier::FadeIn || tw->mode == Pier::FadeOut) {
        if (LogicPassesLeft == 0) DrawPierScreenFade(PierFade(tw));
    }
    RunChildTasks(task);
    DrawFieldObjectAt(tw, SkOutsideObject(47));
}

// ---- deck hatch ----

namespace Hatch {
enum : int8_t { Closed = 1, Open = 2, Opening = 3, Closing = 4 };
}
constexpr CollisionEntry kHatchRow = Box({0.0f, 20.0f, 0.0f}, 20.0f, 20.0f, 5.0f);
constexpr float kHatchOpenFrame = 28.99f;

float& HatchFrame(TaskWork* tw) { return tw->workFloatB; }

// A clear gate passes by itself; once it is set, the second flag must be set too. For Zibex in act
// 1, flag 173 set with 174 clear keeps the hatch shut.
bool FlagGate(int32_t gate, int32_t then) { return GetEventFlag(gate) != 0 ? GetEventFlag(then) != 0 : true; }

// Decides both opening and staying open, so walking more than 50 away closes the hatch just as a
// flag change does.
bool HatchCondition(const TaskWork* tw) {
    if (!Player0Within(tw->position, 50.0f)) return false;
    const uint32_t c = GetCurrentCharacter();
    switch (CurrentAct) {
    case 1:
        if (c == Character::Zibex) return FlagGate(173, 174);
        if (c == Character::Torvy) return FlagGate(229, 227);
        return false;
    case 5:
        if (c == Character::Brakklod) return FlagGate(294, 74);
        return false;
    default: return false;
    }
}

void DrawHatch(Task* task) {
    TaskWork* tw = task->work;
    const Action* action = SkOutsideAction(6);
    if (LogicPassesLeft != 0 || action == nullptr) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y != 0) kvRotateY(nullptr, tw->rotation.y);
    DrawAction(action, HatchFrame(tw));
    kvPopMatrix1();
}

// The collision row goes off as opening starts and on again as closing starts, whatever the pose.
// The condition is read only in Closed and Open, so a movement under way finishes before it can
// reverse.
void HatchExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case Hatch::Closed:
        if (HatchCondition(tw)) {
            PlaySound(561, nullptr, 0, 0);
            DisableCollisionEntry(tw, 0);
            tw->mode = Hatch::Opening;
        }
        break;
    case Hatch::Opening:
        HatchFrame(tw) += 0.5f;
        if (HatchFrame(tw) >= kHatchOpenFrame) {
            HatchFrame(tw) = kHatchOpenFrame;
            tw->mode = Hatch::Open;
        }
        break;
    case Hatch::Open:
        if (!HatchCondition(tw)) {
            EnableCollisionEntry(tw, 0);
            tw->mode = Hatch::Closing;
        }
        break;
    case Hatch::Closing:
        HatchFrame(tw) -= 0.8f;
        if (HatchFrame(tw) <= 0.0f) {
            HatchFrame(tw) = 0.0f;
            tw->mode = Hatch::Closed;
        }
        break;
    default: break;
    }
    SetLiveWhenPlayer0Near(tw, 40.0f);
    DrawHatch(task);
    if (tw->collision != nullptr) RegisterCollision(tw);
}

// ---- scene changer ----

constexpr int32_t kSceneClassIfSet = 16, kSceneClassIfClear = 32;
constexpr int32_t kToFortress = 256;

bool SceneConditionHolds(int32_t conditionClass) {
    const int32_t flag = SceneChangeConditionFlagOf(GetCurrentCharacter());
    if (flag < 0) return true;
    if (conditionClass == kSceneClassIfSet) return GetEventFlag(flag) == 1;
    if (conditionClass == kSceneClassIfClear) return GetEventFlag(flag) == 0;
    return true;
}

// The work's rotation holds parameters here, not angles: x is the destination, z packs the
// condition class in bits 0xF0 with the entrance below. A z of 0x13 means class 16 and entrance 3,
// so the class is masked off first.
void MakeSceneChange(const TaskWork* tw) {
    SetEntrance(static_cast<int8_t>(tw->rotation.z & ~0xF0));
    const int32_t destination = tw->rotation.x;
    if (destination >= 0 && destination <= 5) {
        ResetCameraFlags();
        RequestLevelAndAct(Level::SkarnholdOut, destination);
    } else if (destination == kToFortress) {
        const uint32_t c = GetCurrentCharacter();
        if (c == Character::Zibex || c == Character::Torvy || c == Character::Brakklod) {
            ResetCameraFlags();
            RequestLevelAndAct(Level::Aerolune, c == Character::Brakklod ? 2 : 0);
        }
    } else {
        RequestLevelAndAct(0, 0);
    }
}

// Scale x and y serve as the cylinder's radius and half height. A failed condition leaves the mode
// at 0 and is tested again next frame; mode 1 stops a second request from the same task.
void SceneChangeExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    if (tw->mode != 0) return;
    if (!Player0InCylinder(tw->position, tw->scale.x, tw->scale.y)) return;
    if (!SceneConditionHolds(tw->rotation.z & 0xF0)) return;
    MakeSceneChange(tw);
    tw->mode = 1;
}

} // namespace

ObjectNode* SkarnholdBoatHull() { return BoatHull(); }

int32_t GetBoatFlagByCharacter() { return FlagOfCurrent(kBoatReadyFlags); }
int32_t GetRaftFlagByCharacter() { return FlagOfCurrent(kRaftReadyFlags); }

int32_t SceneChangeConditionFlagOf(uint32_t character) {
    return character < 8 ? kSceneConditionFlags[character] : -1;
}

// Alpha is the missing part of the level, cut to a whole number: level 0.5 gives 127 and the
// colour 0x7F000000. The level must stay within 0 to 1, since the mask wraps anything outside.
void DrawPierScreenFade(float level) {
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
    const auto alpha = static_cast<uint32_t>(static_cast<int32_t>((1.0f - level) * 255.0f)) & 0xFF;
    LateDrawRect2D(0.0f, 0.0f, 640.0f * ScreenScaleX, 480.0f * ScreenScaleY, kPierScreenDepth, alpha << 24, 4);
}

// Without a player work nothing changes. The motion and player records are tested separately, so a
// missing one does not keep the other from being cleared.
void HaltPlayer0() {
    TaskWork* tw = PlayerTaskWorks[0];
    if (tw == nullptr) return;
    tw->mode = 1;
    tw->flags &= static_cast<uint16_t>(~(0x0100 | 0x0400 | 0x2000));
    if (PlayerMotionWork* m = PlayerMotion(PlayerMotionWorks[0])) {
        m->velocity = {};
        m->force = {};
        m->inputAcceleration = 0.0f;
        m->skidExcess = 0.0f;
    }
    if (PlayerWork* pw = PlayerWorks[0]) {
        pw->frameAcceleration = {};
        pw->localSpeed = {};
    }
}

void ObjBoatMain(Task* task) { InitCraft(task, true); }
void ObjRaftMain(Task* task) { InitCraft(task, false); }

// Runs the first step at once, so floor and craft start together with the pier. If the key flag is
// 0 the mode stays at Start and they wait for it.
void ObjPierMain(Task* task) {
    task->exec = PierExec;
    task->destructor = DestroyChildTasks;
    task->work->mode = Pier::Start;
    PierExec(task);
}

// Frame 0 and mode Closed must agree at the start, with the collision row in place. Without entry
// 59 the hatch still runs, only with no node attached.
void ObjDeckHatchMain(Task* task) {
    TaskWork* tw = task->work;
    tw->rotation.x = 0;
    HatchFrame(tw) = 0.0f;
    if (const ObjectNode* entry = SkOutsideObject(59))
        AttachFieldNode(task, entry, 0x10, 0x40000001, tw->position, tw->rotation.y);
    InitCollision(task, &kHatchRow, 1, 4);
    task->destructor = ReleaseDynamicObject;
    task->display = DrawHatch;
    task->exec = HatchExec;
    tw->mode = Hatch::Closed;
}

// The immediate first test lets a player who already stands in the cylinder set it off as the task
// starts.
void ObjSkarnholdSceneChange(Task* task) {
    task->exec = SceneChangeExec;
    task->display = nullptr;
    task->work->mode = 0;
    SceneChangeExec(task);
}
