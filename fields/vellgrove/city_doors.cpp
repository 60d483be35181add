/*
 * Runs the city's doors as tasks: sliding leaves, one hinged leaf, two-leaf shop doors and a
 * station door. An init routine loads the collision entries and picks the first exec. After that a
 * step moves one number, the frame, a shapes routine turns it into leaf positions, and a draw
 * routine follows. Except at the station, drawing reads the leaves back from their collision
 * entries, so shapes must be set first. Sliding doors change state by swapping task->exec, the
 * others through tw->mode. State lives in shared work words whose meaning depends on the kind of
 * door.
 */
#include "fields/vellgrove/city_doors.h"

#include <cmath>
#include <numbers>

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/flow/game_state.h"
#include "core/frame.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "fields/vellgrove/models.h"
#include "objects/common_routines.h"
#include "objects/range_out.h"
#include "platform/kv/math.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/collision/hit_queries.h"
#include "player/land/ground_cache.h"
#include "player/player_slots.h"

namespace {

constexpr uint8_t kDoorKind = 4;
// A sliding frame runs from 0 (shut) to kSlideLast (fully open), about 35 steps at 0.2 each. The
// back door uses the same scale for its swing.
constexpr float kSlideStep = 0.2f, kSlideLast = 7.0f;

// The door frame lives in work word A: the per-object word holds the second
// shop door's land node.
float& Frame(TaskWork* tw) {
    return tw->workFloatA;
}
// Frames left in the current hold. It is one unsigned byte, so a hold must stay below 256, and
// each countdown tests for zero before subtracting so that it cannot wrap.
uint8_t& Hold(TaskWork* tw) {
    return tw->spareByteB;
}
// The shop doors keep +1 or -1 here; the station door keeps its signed swing speed in the same
// word.
float& Direction(TaskWork* tw) {
    return tw->workFloatB;
}
// Row number in kSliding or kShops. Readers mask it to the size of the table.
uint8_t& Which(TaskWork* tw) {
    return tw->spareByteA;
}

bool Flag(int32_t n) {
    return GetEventFlag(n) != 0;
}

// The flag of the current character in a table by character number.
bool CharacterFlag(const int32_t (&flags)[8]) {
    const uint32_t c = GetCurrentCharacter();
    // The range test comes first so that the table is not read past its end. A negative entry
    // means the character has no such flag, which counts as not set.
    return c < 8 && flags[c] >= 0 && Flag(flags[c]);
}

bool PlayerWithin(TaskWork* tw, float r) {
    // The sphere is centred on the door's own position, so the reach stays the same while the
    // leaves move.
    return FindPlayerInSphere(&tw->position, r) != 0;
}

bool TouchedByPlayer(const TaskWork* tw) {
    const CollisionInfo* info = tw->collision;
    // Both pointers are tested before kind is read. Only a hit whose other party has kind 0
    // counts.
    return (tw->flags & kWorkHit) != 0 && info != nullptr && info->lastOther != nullptr &&
           info->lastOther->kind == 0;
}

constexpr CollisionEntry Box(Vec3 c, float a, float b, float d) {
    return {0, kShapeBox, 0x77, 0, 0, c, a, b, d, 0, {0, 0, 0}};
}
constexpr CollisionEntry Post(Vec3 c, float a, float b) {
    return {0, kShapeUprightCylinder, 0x77, 0, 0, c, a, b, 0.0f, 0, {0, 0, 0}};
}

// Which way a hinged door swings: away from the side the player stands on.
float SwingAway(const TaskWork* tw, const Vec3& player, int32_t quarter) {
    // Angles are 65536 to the turn. With door rotation 0 and quarter 0, a player at +x gives b =
    // -16384, so the masked value is 16384 and the result -1; a player at -x gives 49152 and +1. A
    // quarter of 16384 makes the same test tell +z from -z.
    const float angle = std::atan2(player.x - tw->position.x, player.z - tw->position.z);
    const auto b = static_cast<int32_t>(-angle * 65536.0f / (2.0f * std::numbers::pi_v<float>));
    return ((quarter - tw->rotation.y - b) & 0xFFFF) >= 32768 ? 1.0f : -1.0f;
}

// Leaves its matrix on the stack, so each caller must pop once when it has finished drawing.
void PushAt(const TaskWork* tw) {
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
}

// Leaves drawn where their collision entries stand, turned as they are.
void DrawLeaves(TaskWork* tw, const ObjectNode* leaf, std::initializer_list<uint32_t> entries) {
    auto* m = leaf != nullptr ? static_cast<Model*>(leaf->model) : nullptr;
    if (m == nullptr) return;
    for (uint32_t i : entries) {
        // Entry centres are relative to the door, so the caller must have the door's own matrix in
        // place through PushAt.
        const CollisionEntry* e = GetCollisionEntry(tw, i);
        if (e == nullptr) continue;
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, e->centre.x, e->centre.y, e->centre.z);
        if (e->rotation[1]) kvRotateY(nullptr, e->rotation[1]);
        DrawModel(m);
        kvPopMatrix1();
    }
}

// ---- sliding doors ----

enum SlidingKind : uint8_t { kParkB = 0, kParkA = 1, kParkEntrance = 2, kKart = 3 };
struct SlidingDoor {
    float reach;
    bool alongX;
    bool switchesLayout; // the leaves or the whole door, and nothing while open
    const CollisionEntry* shapes;
    uint32_t count;
};
const CollisionEntry kParkBShapes[2] = {Box({-0.55f, 15.5f, -6.875f}, 1.0f, 15.5f, 6.875f),
                                        Box({-0.55f, 15.5f, 6.875f}, 1.0f, 15.5f, 6.875f)};
const CollisionEntry kParkAShapes[2] = {Box({-0.25f, 15.5f, -6.875f}, 1.0f, 15.5f, 6.875f),
                                        Box({-0.25f, 15.5f, 6.875f}, 1.0f, 15.5f, 6.875f)};
// Entries 0 and 1 are the leaves, which are moved and drawn by those numbers. Entry 2 is the whole
// door in one box, and 3 and 4 are posts at its two ends.
const CollisionEntry kEntranceShapes[5] = {
    Box({0.0f, 15.5f, 6.875f}, 0.5f, 15.5f, 6.875f), Box({0.0f, 15.5f, -6.875f}, 0.5f, 15.5f, 6.875f),
    Box({0.0f, 15.5f, 0.0f}, 0.5f, 15.5f, 13.75f), Post({0.0f, 15.5f, 13.75f}, 5.0f, 15.5f),
    Post({0.0f, 15.5f, -13.75f}, 5.0f, 15.5f)};
const CollisionEntry kKartShapes[5] = {
    Box({6.875f, 15.5f, 0.0f}, 6.875f, 15.5f, 1.0f), Box({-6.875f, 15.5f, 0.0f}, 6.875f, 15.5f, 1.0f),
    Box({0.0f, 15.5f, 0.0f}, 13.75f, 15.5f, 1.0f), Post({13.75f, 15.5f, 0.0f}, 5.0f, 15.5f),
    Post({-13.75f, 15.5f, 0.0f}, 5.0f, 15.5f)};
// The rows must stay in the order of SlidingKind, since the kind is the index.
const SlidingDoor kSliding[4] = {{20.0f, false, false, kParkBShapes, 2},
                                 {30.0f, false, false, kParkAShapes, 2},
                                 {15.0f, false, true, kEntranceShapes, 5},
                                 {20.0f, true, true, kKartShapes, 5}};

enum class Slide { Shut, Moving, Open };

void SlidingShapes(TaskWork* tw, Slide state) {
    const SlidingDoor& d = kSliding[Which(tw) & 3];
    // Distance of each leaf's centre from the middle: 6.875 at frame 0, where the leaves meet, and
    // 20.625 at frame 7, where each has moved by its full width of 13.75. Entry 0 takes the
    // negative side whatever centre its table gave.
    const float o = Frame(tw) * 13.75f / kSlideLast + 6.875f;
    for (uint32_t i = 0; i < 2; ++i) {
        CollisionEntry* e = GetCollisionEntry(tw, i);
        if (e == nullptr) continue;
        const float at = i == 0 ? -o : o;
        if (d.alongX)
            e->centre.x = at;
        else
            e->centre.z = at;
    }
    if (d.switchesLayout) {
        // This leaves before RegisterCollision, so no entry is registered on such a frame. The two
        // park doors without the switch register their leaves in every state.
        if (state == Slide::Open) return; // nothing blocks a door held open
        const bool moving = state == Slide::Moving;
        for (uint32_t i = 0; i < d.count; ++i) {
            // Moving turns on entries 0 and 1 and turns off the rest; shut does the reverse, so
            // the single box and the posts stand in for the two leaves.
            if ((i < 2) == moving)
                EnableCollisionEntry(tw, i);
            else
                DisableCollisionEntry(tw, i);
        }
    }
    RegisterCollision(tw);
}

void SlidingShut(Task* task);
void SlidingOpening(Task* task);
void SlidingOpen(Task* task);
void SlidingClosing(Task* task);

float Reach(TaskWork* tw) {
    return kSliding[Which(tw) & 3].reach;
}

// The park entrance takes a command from event flag 2 every frame, which a
// scene sets to hold it: 1 shuts it at once, 2 opens it fully at once, each
// held 60 frames (a command that stays holds it for good); 3 starts it
// opening when fully shut, closing when fully open. Anything else leaves
// it to its own rules.
constexpr uint8_t kCommandFlag = 2, kCommandHold = 60;
enum DoorCommand : uint8_t { kNoCommand = 0, kShutNow = 1, kOpenNow = 2, kToggle = 3 };
void SlidingHeldShut(Task* task);

// True when the command took the door over this frame.
bool ObeyCommand(Task* task) {
    TaskWork* tw = task->work;
    if (Which(tw) != kParkEntrance) return false;
    // The flag is read as a raw byte because it carries a command number, not just set or clear.
    switch (EventFlags[kCommandFlag]) {
    case kShutNow:
        Frame(tw) = 0.0f;
        Hold(tw) = kCommandHold;
        task->exec = SlidingHeldShut;
        return true;
    case kOpenNow:
        Frame(tw) = kSlideLast;
        Hold(tw) = kCommandHold;
        task->exec = SlidingOpen;
        return true;
    case kToggle:
        // A toggle acts only at the two ends of the slide. Part way, say at frame 3.0, it returns
        // false and the running state carries on.
        if (Frame(tw) <= 0.0f) {
            task->exec = SlidingOpening;
            return true;
        }
        if (Frame(tw) >= kSlideLast) {
            task->exec = SlidingClosing;
            return true;
        }
        return false;
    default:
        return false;
    }
}

// A door the command shut stays shut for its hold, whoever comes near.
void SlidingHeldShut(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    // While the flag stays at 1, ObeyCommand refills the hold on each frame, so the countdown
    // starts only once the command is gone. Player distance is not looked at here.
    if (!ObeyCommand(task)) {
        if (Hold(tw) > 0)
            --Hold(tw);
        else
            task->exec = SlidingShut;
    }
    SlidingShapes(tw, Slide::Shut);
    DrawSlidingDoor(task);
}

void SlidingShut(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    // A command that picks another state runs it in this same frame, so the door is not stepped or
    // drawn in the old state first.
    if (ObeyCommand(task) && task->exec != SlidingShut) {
        task->exec(task);
        return;
    }
    if (PlayerWithin(tw, Reach(tw))) {
        PlaySound(kCityDoorSound, nullptr, 0, 0);
        task->exec = SlidingOpening;
    }
    SlidingShapes(tw, Slide::Shut);
    DrawSlidingDoor(task);
}

void SlidingOpening(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    if (ObeyCommand(task) && task->exec != SlidingOpening) {
        task->exec(task);
        return;
    }
    // Opening does not look at the player: once started it runs to the end, even if the player
    // walks away.
    Frame(tw) += kSlideStep;
    if (Frame(tw) >= kSlideLast) {
        Frame(tw) = kSlideLast;
        Hold(tw) = kSlidingDoorHold;
        task->exec = SlidingOpen;
    }
    SlidingShapes(tw, Slide::Moving);
    DrawSlidingDoor(task);
}

void SlidingOpen(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    // Command 2 sets exec to SlidingOpen each frame it stays. Without the comparison this function
    // would call itself without end; with it, the refilled hold just counts down by one and the
    // door stays open.
    if (ObeyCommand(task) && task->exec != SlidingOpen) {
        task->exec(task);
        return;
    }
    if (Hold(tw) > 0) {
        // The player is looked for only after the hold has run out, and then keeps the door open
        // for as long as he is in reach.
        --Hold(tw);
    } else if (!PlayerWithin(tw, Reach(tw))) {
        PlaySound(kCityDoorSound, nullptr, 0, 0);
        task->exec = SlidingClosing;
    }
    SlidingShapes(tw, Slide::Open);
    DrawSlidingDoor(task);
}

void SlidingClosing(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    if (ObeyCommand(task) && task->exec != SlidingClosing) {
        task->exec(task);
        return;
    }
    if (PlayerWithin(tw, Reach(tw))) {
        // Back open from where it is: no second sound.
        task->exec = SlidingOpening;
    } else {
        Frame(tw) -= kSlideStep;
        // The frame is clamped to exactly 0 because the shut position and the toggle command both
        // rely on it.
        if (Frame(tw) <= 0.0f) {
            Frame(tw) = 0.0f;
            task->exec = SlidingShut;
        }
    }
    SlidingShapes(tw, Slide::Moving);
    DrawSlidingDoor(task);
}

void StartSliding(Task* task, SlidingKind kind) {
    // The range check comes before any setup, so a task that is out of range gets no collision.
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    Which(tw) = kind;
    Frame(tw) = 0.0f;
    Hold(tw) = 0;
    const SlidingDoor& d = kSliding[kind];
    InitCollision(task, d.shapes, d.count, kDoorKind);
    task->display = DrawSlidingDoor;
    task->exec = SlidingShut;
    if (kind == kParkEntrance) {
        // Clearing the flag keeps a command left over from earlier from being obeyed on the first
        // frame. A locked entrance runs an exec that takes no commands at all.
        if (IsLumifairDoorOpen())
            EventFlags[kCommandFlag] = kNoCommand;
        else
            task->exec = ObjLumifairDoorLocked;
    }
    if (kind == kKart && !IsKartDoorOpen()) task->exec = ObjKartDoorLocked;
}

// ---- the back door ----

enum class Hinge { Shut, Opening, Open, Closing };
constexpr CollisionEntry kBackShape = Box({0.0f, 10.0f, 0.0f}, 0.5f, 10.0f, 5.0f);

void BackDoorShapes(TaskWork* tw) {
    // Frame 7 gives 16384, a quarter turn.
    const auto a = static_cast<int32_t>(std::floor(Frame(tw) * 16384.0f / kSlideLast));
    if (CollisionEntry* e = GetCollisionEntry(tw, 0)) {
        // The leaf turns about a hinge at z 5, with its centre 5 from it: at (0, 0) when shut and
        // at (-5, 5) when fully open.
        e->centre.x = -5.0f * kvSin(a);
        e->centre.z = 5.0f - 5.0f * kvCos(a);
        e->rotation[1] = a;
    }
    RegisterCollision(tw);
}

void DrawBackDoor(Task* task) {
    if (LogicPassesLeft != 0) return;
    SetStageObjectTexlist();
    PushAt(task->work);
    DrawLeaves(task->work, DoorTrees().backLeaf, {0});
    kvPopMatrix1();
}

void BackDoorStep(Task* task) {
    TaskWork* tw = task->work;
    const bool touched = TouchedByPlayer(tw);
    switch (static_cast<Hinge>(tw->mode)) {
    case Hinge::Shut:
        if (touched) tw->mode = static_cast<int8_t>(Hinge::Opening);
        break;
    case Hinge::Opening:
        Frame(tw) += kSlideStep;
        if (Frame(tw) >= kSlideLast) {
            Frame(tw) = kSlideLast;
            Hold(tw) = kSlidingDoorHold;
            tw->mode = static_cast<int8_t>(Hinge::Open);
        }
        break;
    case Hinge::Open:
        // The countdown and the test share a frame, so closing is chosen on the frame the hold
        // reaches 0. Touching the open door does not lengthen the hold.
        if (Hold(tw) > 0) --Hold(tw);
        if (Hold(tw) == 0) tw->mode = static_cast<int8_t>(Hinge::Closing);
        break;
    case Hinge::Closing:
        // A touch while closing swings the leaf back open from where it is.
        if (touched) {
            tw->mode = static_cast<int8_t>(Hinge::Opening);
            break;
        }
        Frame(tw) -= kSlideStep;
        if (Frame(tw) <= 0.0f) {
            Frame(tw) = 0.0f;
            tw->mode = static_cast<int8_t>(Hinge::Shut);
        }
        break;
    }
}

// ---- the shop doors ----

struct ShopDoor {
    // half is the distance from a leaf's hinge to its centre, and hinge the distance of the hinge
    // from the middle. hinge is twice half, so the shut leaves' centres lie half to each side.
    float half, hinge;
    int32_t sound;
};
constexpr ShopDoor kShops[2] = {{7.5f, 15.0f, kShop1DoorSound}, {8.875f, 17.75f, kShop2DoorSound}};
const CollisionEntry kShop1Shapes[2] = {Box({0.0f, 13.75f, 7.5f}, 1.0f, 13.75f, 7.5f),
                                        Box({0.0f, 13.75f, -7.5f}, 1.0f, 13.75f, 7.5f)};
const CollisionEntry kShop2Shapes[5] = {
    Box({0.0f, 13.75f, 7.5f}, 1.0f, 13.75f, 7.5f), Box({0.0f, 13.75f, -7.5f}, 1.0f, 13.75f, 7.5f),
    Box({0.0f, 13.75f, 0.0f}, 1.0f, 30.0f, 20.0f), Post({0.0f, 13.75f, 20.0f}, 5.0f, 30.0f),
    Post({0.0f, 13.75f, -20.0f}, 5.0f, 30.0f)};
constexpr uint32_t kShop2NodeFlags = 52, kShop2LandFlags = 0x68000001;

// The trigger of a shop door and where the player stands who gave it.
bool ShopTrigger(TaskWork* tw, Vec3* player) {
    // The first shop's door opens by touch. The second needs its event flag and the player within
    // 20, so it opens without contact.
    if (Which(tw) == 0) {
        if (!TouchedByPlayer(tw)) return false;
        // With no player work to read, the door's own position is used, and the swing then depends
        // only on the door's rotation.
        const TaskWork* p = GetHitPlayerWork(tw);
        *player = p != nullptr ? p->position : tw->position;
        return true;
    }
    if (!Flag(kShop2Flag) || !PlayerWithin(tw, 20.0f)) return false;
    return GetPlayerHistory(0, 0, player, nullptr) != 0;
}

void ShopShapes(TaskWork* tw) {
    const ShopDoor& d = kShops[Which(tw) & 1];
    // Frame 1 is shut here, not 0: floor(14563.5) makes the angle 0. Frame 0 gives 14563 and frame
    // 2 gives -14564, about 80 degrees to either side.
    const auto a = static_cast<int32_t>(14563 - std::floor(Frame(tw) * 29127.0f / 2.0f));
    for (uint32_t i = 0; i < 2; ++i) {
        CollisionEntry* e = GetCollisionEntry(tw, i);
        if (e == nullptr) continue;
        e->centre.x = -d.half * kvSin(a);
        // The leaves mirror each other about the middle, so their z and their turn have opposite
        // signs while x is shared.
        e->centre.z = i == 0 ? d.hinge - d.half * kvCos(a) : d.half * kvCos(a) - d.hinge;
        e->rotation[1] = i == 0 ? a : -a;
    }
    if (Which(tw) == 1) {
        const bool shut = static_cast<Hinge>(tw->mode) == Hinge::Shut;
        for (uint32_t i = 0; i < 5; ++i) {
            // Shut leaves only the posts, 3 and 4, on. Otherwise the two leaves join them.
            const bool on = shut ? i >= 3 : i != 2;
            if (on)
                EnableCollisionEntry(tw, i);
            else
                DisableCollisionEntry(tw, i);
        }
        // The dynamic collision flag is set only while the door is shut, when the leaf entries are
        // off, and is cleared as soon as the leaves start to move.
        if (shut)
            tw->flags |= kTaskDynamicCollision;
        else
            tw->flags &= static_cast<uint16_t>(~kTaskDynamicCollision);
    }
    RegisterCollision(tw);
}

void ShopDoorStep(TaskWork* tw) {
    const ShopDoor& d = kShops[Which(tw) & 1];
    Vec3 player{};
    switch (static_cast<Hinge>(tw->mode)) {
    case Hinge::Shut:
        if (ShopTrigger(tw, &player)) {
            // The side is chosen once, from shut. A player at -x of an unturned door gives +1,
            // which takes the frame towards 2 and the leaves towards +x.
            Direction(tw) = SwingAway(tw, player, 0);
            tw->mode = static_cast<int8_t>(Hinge::Opening);
        }
        break;
    case Hinge::Opening: {
        // From frame 1 either end is 8 steps of 0.125 away.
        Frame(tw) += Direction(tw) * 0.125f;
        const bool end = Frame(tw) <= 0.0f || Frame(tw) >= 2.0f;
        if (Frame(tw) <= 0.0f) Frame(tw) = 0.0f;
        if (Frame(tw) >= 2.0f) Frame(tw) = 2.0f;
        if (end) {
            PlaySound(d.sound, nullptr, 0, 0);
            Hold(tw) = 75;
            tw->mode = static_cast<int8_t>(Hinge::Open);
        }
        break;
    }
    case Hinge::Open: {
        // A new trigger refills the hold only to 60, which keeps the door open without starting
        // the shake again.
        if (Hold(tw) < 60 && ShopTrigger(tw, &player)) Hold(tw) = 60;
        if (Hold(tw) > 0) --Hold(tw);
        // The first 15 frames of the 75 make the leaves shake: w goes 14, -13, 12 and so on down
        // to 0.
        int w = Hold(tw) > 60 ? Hold(tw) - 60 : 0;
        if (w % 2 != 0) w = -w;
        // With direction +1 the rest position is 1.975. The first two frames give about 1.998 and
        // 1.953, and the shake then dies away.
        Frame(tw) = 1.0f + Direction(tw) - 0.025f + static_cast<float>(w) / 600.0f;
        if (Hold(tw) == 0) tw->mode = static_cast<int8_t>(Hinge::Closing);
        break;
    }
    case Hinge::Closing:
        if (ShopTrigger(tw, &player)) {
            // Direction is kept as it was. Choosing it anew with the leaves off centre could send
            // them back through the shut position to the other side.
            tw->mode = static_cast<int8_t>(Hinge::Opening);
            break;
        }
        Frame(tw) -= Direction(tw) * 0.03125f;
        // The end test depends on the direction because the frame comes back to 1 from above or
        // from below. Closing steps by 0.03125, a quarter of the opening speed.
        if ((Direction(tw) > 0.0f && Frame(tw) <= 1.0f) || (Direction(tw) < 0.0f && Frame(tw) >= 1.0f)) {
            Frame(tw) = 1.0f;
            PlaySound(d.sound, nullptr, 0, 0);
            tw->mode = static_cast<int8_t>(Hinge::Shut);
        }
        break;
    }
}

void DrawShopDoor(Task* task) {
    if (LogicPassesLeft != 0) return;
    TaskWork* tw = task->work;
    const VellgroveDoorTrees& t = DoorTrees();
    SetStageObjectTexlist();
    PushAt(tw);
    if (Which(tw) == 1 && t.shopFrame != nullptr) DrawModel(static_cast<Model*>(t.shopFrame->model));
    DrawLeaves(tw, t.shopLeaves[Which(tw) & 1], {0, 1});
    kvPopMatrix1();
}

void ShopDoorExec(Task* task) {
    TaskWork* tw = task->work;
    // The step must come before the shapes, which read the new frame and mode, and the drawing
    // then reads the entries the shapes have placed.
    ShopDoorStep(tw);
    ShopShapes(tw);
    DrawShopDoor(task);
}

void StartShop(Task* task, uint8_t which) {
    TaskWork* tw = task->work;
    Which(tw) = which;
    // Frame 1 is the shut position of a shop door; 0 would start it fully swung to one side.
    Frame(tw) = 1.0f;
    Direction(tw) = 1.0f;
    Hold(tw) = 0;
    tw->mode = static_cast<int8_t>(Hinge::Shut);
    if (which == 0) {
        InitCollision(task, kShop1Shapes, 2, kDoorKind);
    } else {
        InitCollision(task, kShop2Shapes, 5, kDoorKind);
        const ObjectNode* frame = DoorTrees().shopFrame;
        if (ObjectNode* node = AllocDynamicObject(); node != nullptr && frame != nullptr) {
            node->flags = kShop2NodeFlags;
            node->model = frame->model;
            node->position = tw->position;
            node->rotation[0] = node->rotation[2] = 0;
            node->rotation[1] = tw->rotation.y;
            node->scale = {1.0f, 1.0f, 1.0f};
            node->child = node->sibling = nullptr;
            // The node is kept in the work because the door's task owns it until its destructor
            // runs.
            tw->objectPtr = node;
            RegisterDynamicCollision(kShop2LandFlags, task, node);
        }
        task->destructor = ReleaseDynamicObject;
    }
    task->exec = ShopDoorExec;
    task->display = DrawShopDoor;
}

// ---- the station door ----

enum StationMode : int8_t {
    kStShut = 0,
    kStOpening = 1,
    kStClosing = 2,
    kStOpen = 3,
    kStWaiting = 4,
    kStLocked = 6
};
// Entry 0 closes the whole front, 1 and 2 are the end posts, 3 and 4 the swinging leaves, 5 and 6
// the fixed sides, and 7 the part above the opening.
const CollisionEntry kStationShapes[8] = {
    Box({0.0f, 25.5f, 0.0f}, 55.0f, 30.0f, 2.0f),   Post({55.0f, 25.5f, 0.0f}, 5.0f, 25.5f),
    Post({-55.0f, 25.5f, 0.0f}, 5.0f, 25.5f),       Box({8.0f, 15.0f, 0.0f}, 10.0f, 15.0f, 0.5f),
    Box({-8.0f, 15.0f, 0.0f}, 10.0f, 15.0f, 0.5f),  Box({35.5f, 15.5f, 0.0f}, 19.0f, 15.0f, 0.5f),
    Box({-35.5f, 15.5f, 0.0f}, 19.0f, 15.0f, 0.5f), Box({0.0f, 40.5f, 0.0f}, 55.0f, 10.5f, 0.5f)};

bool InStationCylinder(const TaskWork* tw, Vec3* player) {
    if (GetPlayerHistory(0, 0, player, nullptr) == 0) return false;
    const float dx = player->x - tw->position.x, dz = player->z - tw->position.z;
    // Within 15 across the ground (225 is 15 squared) and less than 20 above or below. No player
    // history counts as outside.
    return dx * dx + dz * dz < 225.0f && std::fabs(player->y - tw->position.y) < 20.0f;
}

void StationShapes(TaskWork* tw) {
    const bool shut = tw->mode == kStShut || tw->mode == kStLocked;
    for (uint32_t i = 0; i < 8; ++i) {
        // Shut or locked turns on 0 to 2 alone. In the other modes 1 to 7 are on and 0 is off,
        // which opens the way between the leaves.
        if ((i < 3) == shut || (!shut && i != 0))
            EnableCollisionEntry(tw, i);
        else
            DisableCollisionEntry(tw, i);
    }
    if (!shut) {
        // Frame 1 or -1 is a third of a turn, 120 degrees. The hinges are at x 16 and -16 with the
        // leaf centres 8 from them, so at frame 0 c is -8 and the centres lie at 8 and -8.
        const auto a = static_cast<int32_t>(Frame(tw) * 21845.0f);
        const float c = 8.0f * kvCos(a) - 16.0f, s = 8.0f * kvSin(a);
        if (CollisionEntry* e = GetCollisionEntry(tw, 3)) {
            e->centre.x = -c;
            e->centre.z = s;
            e->rotation[1] = a;
        }
        if (CollisionEntry* e = GetCollisionEntry(tw, 4)) {
            e->centre.x = c;
            e->centre.z = s;
            e->rotation[1] = -a;
        }
    }
    RegisterCollision(tw);
}

} // namespace

// ---- the conditions ----

bool IsLumifairDoorOpen() {
    // Each character has a pair of flags: the door is open until the first is set, shut while only
    // the first is set, and open again once the second is. Other characters find it shut.
    switch (GetCurrentCharacter()) {
    case Character::Zibex:
        return !Flag(169) || Flag(170);
    case Character::Ryn:
        return !Flag(342) || Flag(343);
    case Character::Gub:
        return !Flag(471) || Flag(472);
    default:
        return false;
    }
}

bool IsKartDoorOpen() {
    // Indexed by character number; -1 marks characters for whom the door does not open.
    static constexpr int32_t kFlags[8] = {138, -1, 200, 262, -1, 325, 388, 451};
    return CharacterFlag(kFlags);
}

bool IsStationDoorOpen() {
    static constexpr int32_t kFlags[8] = {130, -1, 202, 264, -1, 326, 386, 452};
    return CharacterFlag(kFlags);
}

float CityDoorFrame(const TaskWork* tw) {
    return tw->workFloatA;
}
float ShopDoorDirection(const TaskWork* tw) {
    return tw->workFloatB;
}

// ---- sliding doors ----

void InitLumifairBDoor(Task* task) {
    StartSliding(task, kParkB);
}
void InitLumifairADoor(Task* task) {
    StartSliding(task, kParkA);
}
void InitLumifairEntranceDoor(Task* task) {
    StartSliding(task, kParkEntrance);
}
void InitKartDoor(Task* task) {
    StartSliding(task, kKart);
}

// The lock is decided once, at init. Nothing here tests the condition again, so the door stays
// locked for the life of the task.
void ObjLumifairDoorLocked(Task* task) {
    if (KillIfOutOfRange(task)) return;
    SlidingShapes(task->work, Slide::Shut);
    DrawSlidingDoor(task);
}

void ObjKartDoorLocked(Task* task) {
    if (KillIfOutOfRange(task)) return;
    // Tested every frame, so the door unlocks while the player is nearby. The new exec first runs
    // on the next frame, and this one still shows the door shut.
    if (IsKartDoorOpen()) task->exec = SlidingShut;
    SlidingShapes(task->work, Slide::Shut);
    DrawSlidingDoor(task);
}

void DrawSlidingDoor(Task* task) {
    // Draws only when no further logic pass is due, so several passes in one frame do not draw the
    // door several times.
    if (LogicPassesLeft != 0) return;
    TaskWork* tw = task->work;
    const VellgroveDoorTrees& t = DoorTrees();
    SetStageObjectTexlist();
    PushAt(tw);
    DrawLeaves(tw, kSliding[Which(tw) & 3].alongX ? t.kartLeaf : t.slidingLeaf, {0, 1});
    kvPopMatrix1();
}

// ---- the back door ----

void InitBackDoor(Task* task) {
    TaskWork* tw = task->work;
    InitCollision(task, &kBackShape, 1, kDoorKind);
    Frame(tw) = 0.0f;
    Hold(tw) = 0;
    tw->mode = static_cast<int8_t>(Hinge::Shut);
    // The back door works only in act 2. In other acts it keeps its starting shape and is only
    // registered and drawn.
    task->exec = CurrentAct == 2 ? ObjBackDoorShut : ObjBackDoorStill;
    task->display = DrawBackDoor;
}

void ObjBackDoorShut(Task* task) {
    BackDoorStep(task);
    BackDoorShapes(task->work);
    DrawBackDoor(task);
}

void ObjBackDoorStill(Task* task) {
    RegisterCollision(task->work);
    DrawBackDoor(task);
}

// ---- the shop doors ----

void InitShop1Door(Task* task) {
    StartShop(task, 0);
}
void InitShop2Door(Task* task) {
    StartShop(task, 1);
}

// ---- the station door ----

void StepStationDoorSwing(TaskWork* tw) {
    float& t = Frame(tw);
    const float v = tw->workFloatB, x = std::fabs(t);
    // Up to 0.4 the swing moves 0.04 a frame. Beyond that the step shrinks with the distance:
    // still 0.04 at 0.4, but 0.02 at 0.8. Both branches agree at 0.4, so there is no jump, and the
    // division never sees a zero.
    if (x < 0.4f)
        t += 2.0f * v;
    else
        t += v / x * 0.8f;
}

void InitStationDoor(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    tw->rotation.x = tw->rotation.z = 0;
    tw->subMode = 0;
    Frame(tw) = 0.0f;
    InitCollision(task, kStationShapes, 8, kDoorKind);
    tw->mode = IsStationDoorOpen() ? kStShut : kStLocked;
    task->exec = ObjStationDoorExec;
    task->display = DrawStationDoor;
}

void ObjStationDoorExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    float& t = Frame(tw);
    float& v = tw->workFloatB;
    Vec3 p{};
    const bool inside = InStationCylinder(tw, &p);
    switch (tw->mode) {
    case kStShut:
        if (inside) {
            // The quarter turn is passed because this door's leaves lie along x, so the sides to
            // tell apart are +z and -z.
            const float away = SwingAway(tw, p, 16384);
            v = away > 0.0f ? 0.02f : -0.02f;
            tw->mode = kStOpening;
            PlaySound(kCityDoorSound, nullptr, 0, 0);
        }
        break;
    case kStOpening:
        StepStationDoorSwing(tw);
        // The frame is signed, so both ends are tested and clamped.
        if (t > 1.0f || t < -1.0f) {
            t = t > 0.0f ? 1.0f : -1.0f;
            Hold(tw) = 30;
            tw->mode = kStOpen;
        }
        break;
    case kStOpen:
        if (Hold(tw) > 0) --Hold(tw);
        if (Hold(tw) == 0) tw->mode = kStWaiting;
        break;
    // After the 30 frame hold the door waits here for as long as the player is inside the
    // cylinder.
    case kStWaiting:
        if (!inside) {
            tw->mode = kStClosing;
            PlaySound(kCityDoorSound, nullptr, 0, 0);
        }
        break;
    case kStClosing:
        // The speed is not chosen again, so the door reopens to the side it was already on. No
        // second sound is played.
        if (inside) {
            tw->mode = kStOpening;
            break;
        }
        // Closing runs at an even 0.02 a frame, about 50 frames from fully open. The sign of the
        // speed tells from which side zero is reached.
        t -= v;
        if ((v > 0.0f && t <= 0.0f) || (v < 0.0f && t >= 0.0f)) {
            t = 0.0f;
            tw->mode = kStShut;
        }
        break;
    case kStLocked:
        // The lock is tested every frame. Shut and locked use the same collision entries, so
        // unlocking changes nothing in the shapes until the door opens.
        if (IsStationDoorOpen()) tw->mode = kStShut;
        break;
    default:
        break;
    }
    StationShapes(tw);
    DrawStationDoor(task);
}

void DrawStationDoor(Task* task) {
    if (LogicPassesLeft != 0) return;
    TaskWork* tw = task->work;
    const VellgroveDoorTrees& t = DoorTrees();
    SetStageObjectTexlist();
    PushAt(tw);
    if (t.stationFrame != nullptr) DrawModel(static_cast<Model*>(t.stationFrame->model));
    // The leaves hang from the hinges at x -16 and +16 (the shapes' c at rest).
    const auto a = static_cast<int32_t>(Frame(tw) * 21845.0f);
    auto* leaf = t.stationLeaf != nullptr ? static_cast<Model*>(t.stationLeaf->model) : nullptr;
    if (leaf != nullptr) {
        for (int side : {1, -1}) {
            kvPushMatrix(nullptr);
            kvTranslate(nullptr, 16.0f * static_cast<float>(side), 15.0f, 0.0f);
            kvRotateY(nullptr, side > 0 ? -a : a);
            // Moves from the hinge to the leaf's centre. It must follow the rotation, so that the
            // leaf turns about its hinge and not about its own middle.
            kvTranslate(nullptr, -8.0f * static_cast<float>(side), 0.0f, 0.0f);
            DrawModel(leaf);
            kvPopMatrix1();
        }
    }
    kvPopMatrix1();
}
