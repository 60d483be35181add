/*
 * Runs doors that drop shut behind a player who has gone through and rise again for one waiting in
 * front. Each pass near a player, HallShutterExec turns the players' places into a passage result,
 * counts how long it holds, and moves the door through open, closing, closed and opening. The
 * door's offset above its closed place is the shared value: the motion code changes it, FollowDoor
 * copies it into the collision boxes, and the display draws by it. A list of live shutters lets
 * one that closes take the open ones of its group with it.
 */
#include "stages/jackorra/shutters.h"

#include <cmath>

#include "core/draw/model_drawers.h"
#include "core/draw/stand_in_models.h"
#include "core/frame.h"
#include "core/math/angles.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/effects/sprite_spawners.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"
#include "stages/jackorra/jackorra.h"

ShutterKind JackorraShutters[kShutterKinds] = {
    {nullptr, nullptr, {20.0f, 25.0f, 1.0f}, {0, 25.0f, 0}, 20.0f, 50.0f},
    {nullptr, nullptr, {30.0f, 52.5f, 1.5f}, {0, 52.5f, 0}, 30.0f, 105.0f},
};

namespace {

constexpr uint8_t kKindCollision = 4;
constexpr int kSparkPairWidth = 15;

// The kind in subMode, the frames of a result in byte B, the door's
// offset in word B, its speed in parameter 2 and its group in parameter 3;
// the marks of players 0 and 1 in the half word's bytes.
uint8_t& Frames(TaskWork* tw) { return tw->spareByteB; }
float& Offset(TaskWork* tw) { return tw->workFloatB; }
float& Speed(TaskWork* tw) { return tw->scale.y; }
int32_t Group(const TaskWork* tw) { return static_cast<int32_t>(tw->scale.z); }
uint8_t& Mark(TaskWork* tw, int player) { return tw->spareBytes[player]; }
// The remainder keeps the index inside the table whatever subMode holds.
const ShutterKind& KindOf(const TaskWork* tw) { return JackorraShutters[tw->subMode % kShutterKinds]; }

// The stage's shutters, for their groups.
constexpr int kShutterListSize = 32;
TaskWork* Shutters[kShutterListSize];

// Projects the offset onto the shutter's own X and Z directions, which undoes its yaw; height is
// only shifted.
Vec3 InShutterFrame(const TaskWork* tw, const Vec3& p) {
    const ObjectYaw yaw(tw->rotation.y);
    const Vec3 x = yaw.XDirection(), z = yaw.ZDirection();
    const Vec3 d{p.x - tw->position.x, p.y - tw->position.y, p.z - tw->position.z};
    return {d.x * x.x + d.z * x.z, d.y, d.x * z.x + d.z * z.z};
}

// The worst of the two players' results this pass: 1 when either has gone
// through, else -1 when either is in the passage before it.
int32_t Results(TaskWork* tw) {
    int32_t through = 0, before = 0;
    for (int p = 0; p < 2; ++p) {
        const TaskWork* player = PlayerTaskWorks[p];
        if (player == nullptr) continue;
        const int32_t r = ShutterPassage(KindOf(tw), InShutterFrame(tw, player->position), Mark(tw, p));
        if (r == 1) through = 1;
        if (r == -1) before = 1;
    }
    return through ? 1 : (before ? -1 : 0);
}

// Distance is measured in all three axes. Exec and display share this test, so a shutter out of
// reach neither moves, registers its collision nor draws, and later resumes from where it stood.
bool NearAPlayer(const TaskWork* tw) {
    for (const TaskWork* p : {PlayerTaskWorks[0], PlayerTaskWorks[1]}) {
        if (p == nullptr) continue;
        const float dx = p->position.x - tw->position.x, dy = p->position.y - tw->position.y,
                    dz = p->position.z - tw->position.z;
        if (dx * dx + dy * dy + dz * dz < kShutterReach * kShutterReach) return true;
    }
    return false;
}

// The speed needs no reset here: HallShutterMain and each opening pass leave it at 0, so every
// fall starts from rest.
void Close(TaskWork* tw) {
    tw->mode = ShutterMode::Closing;
    Frames(tw) = 0;
}

// Counts the passes a result holds; true once it has held past `passes`.
bool Held(TaskWork* tw, bool now, uint8_t passes) {
    if (!now) {
        Frames(tw) = 0;
        return false;
    }
    // Stops at 255 so that a long hold cannot wrap to 0. With passes at 30 the answer turns true
    // on the 31st pass in a row.
    if (Frames(tw) < 255) ++Frames(tw);
    return Frames(tw) > passes;
}

void Sparks(const TaskWork* tw) {
    const ShutterKind& k = KindOf(tw);
    // A door 60 wide gets four spawns, at -22.5, -7.5, 7.5 and 22.5 along its width; a remainder
    // under 15 gets none.
    const int pairs = static_cast<int>(2.0f * k.doorHalf.x / kSparkPairWidth);
    const Vec3 x = ObjectYaw(tw->rotation.y).XDirection();
    for (int i = 0; i < pairs; ++i) {
        const float along = (static_cast<float>(i) + 0.5f) * kSparkPairWidth - k.doorHalf.x;
        const Vec3 at{tw->position.x + x.x * along, tw->position.y, tw->position.z + x.z * along};
        const Vec3 up{0.0f, 0.1f, 0.0f};
        SpawnSpriteFxTowardCamera(&at, &up, 2.0f, 4.0f);
    }
}

void Fall(Task* task) {
    TaskWork* tw = task->work;
    // The offset moves by the previous pass's speed before gravity and drag change it, so the
    // first closing pass leaves the door where it was.
    Offset(tw) += Speed(tw);
    Speed(tw) = (Speed(tw) - kShutterFall) * kShutterDrag;
    if (Offset(tw) >= 0.0f) return;
    Offset(tw) = 0.0f;
    // One constant is both the limit for coming to rest and the factor of the rebound below. The
    // sound therefore gets the speed after the rebound, not that of the impact.
    if (Speed(tw) > kShutterBounce) {
        Speed(tw) = 0.0f;
        tw->mode = ShutterMode::Closed;
        Frames(tw) = 0;
        return;
    }
    Speed(tw) *= kShutterBounce;
    PlaySound(kShutterSound, task, 1, static_cast<int32_t>(Speed(tw) * 10.0f));
    Sparks(tw);
}

void FollowDoor(TaskWork* tw) {
    if (tw->collision == nullptr || tw->collision->entries == nullptr) return;
    const ShutterKind& k = KindOf(tw);
    // Entry 0 is the door and entry 1 the bar along its top edge, and both ride with the offset.
    // Entry 2, the lintel, stays where HallShutterMain put it.
    tw->collision->entries[0].centre.y = k.doorCentre.y + Offset(tw);
    tw->collision->entries[1].centre.y = k.doorCentre.y * 2.0f + Offset(tw);
    tw->collision->radius = k.depth + 10.0f;
}

} // namespace

// Gives -1 in the passage in front, 1 behind the door for a player marked there earlier, else 0.
// With the first kind, z = 10 inside the opening sets the mark and gives -1, z = -3 then gives 1,
// and z = 100 clears the mark. A player who reaches the back without crossing the front passage
// gives 0.
int32_t ShutterPassage(const ShutterKind& k, const Vec3& local, uint8_t& mark) {
    const float z = local.z - k.doorCentre.z;
    const bool inside = std::fabs(local.y - k.doorCentre.y) < k.doorHalf.y + kShutterInsideMargin &&
                        std::fabs(local.x) < k.doorHalf.x;
    const bool front = z >= 0.0f;
    const bool deep = std::fabs(z) > k.depth + k.doorHalf.z;
    if (inside && front && !deep) {
        mark = 1;
        return -1;
    }
    if (front) {
        mark = 0;
        return 0;
    }
    // Neither width nor height is tested here, so a marked player counts as through anywhere
    // behind the door plane.
    return mark != 0 ? 1 : 0;
}

float ShutterOffset(const TaskWork* tw) { return tw->workFloatB; }
float ShutterSpeed(const TaskWork* tw) { return tw->scale.y; }

template <int Kind>
void HallShutterMain(Task* task) {
    TaskWork* tw = task->work;
    const ShutterKind& k = JackorraShutters[Kind];
    // The shapes describe the closed door. The lintel box starts at the height the door's top edge
    // reaches when fully open.
    const CollisionEntry shapes[3] = {
        {0, kShapeBox, 0x77, 0, 0, k.doorCentre, k.doorHalf.x, k.doorHalf.y, k.doorHalf.z, 0, {0, 0, 0}},
        {0, kShapeBox, 0x77, 0, 0, {0, k.doorCentre.y * 2.0f, 0}, k.doorHalf.x, 2.0f, k.doorHalf.z * 2.0f, 0, {0, 0, 0}},
        {0, kShapeBox, 0x77, 0, 0, {0, k.doorCentre.y * 2.0f + k.openHeight + 4.0f, 0}, k.doorHalf.x + 4.0f, 4.0f,
         k.doorHalf.z * 2.0f, 0, {0, 0, 0}},
    };
    InitCollision(task, shapes, 3, kKindCollision);
    tw->subMode = static_cast<uint8_t>(Kind);
    // Parameter 1 is read as whole bits, and bit 0 holds the shutter open. Parameter 2 is
    // overwritten with the speed just below, so a placed value there is lost.
    if (static_cast<int32_t>(tw->scale.x) & 1) tw->flags |= kShutterHeldOpen;
    tw->mode = ShutterMode::Open;
    Offset(tw) = k.openHeight;
    Speed(tw) = 0.0f;
    Frames(tw) = 0;
    Mark(tw, 0) = Mark(tw, 1) = 0;
    // With all 32 slots taken the shutter still works by itself, but others of its group cannot
    // close it.
    for (TaskWork*& s : Shutters)
        if (s == nullptr) {
            s = tw;
            break;
        }
    // Must follow the offset, to lift the boxes from the closed place to the open one.
    FollowDoor(tw);
    task->exec = HallShutterExec;
    task->display = HallShutterDisplay;
    task->destructor = HallShutterDestructor;
}
// The template's body lives in this file, so a further kind needs its own line here as well as a
// table entry.
template void HallShutterMain<0>(Task*);
template void HallShutterMain<1>(Task*);

void HallShutterExec(Task* task) {
    TaskWork* tw = task->work;
    if (!NearAPlayer(tw)) return;
    const bool heldOpen = (tw->flags & kShutterHeldOpen) != 0;
    switch (tw->mode) {
    case ShutterMode::Open:
        // Testing heldOpen first also skips Results, leaving the marks as they are.
        if (!heldOpen && Held(tw, Results(tw) == 1, kShutterCloseAfter)) {
            Close(tw);
            for (TaskWork* other : Shutters)
                if (other != nullptr && other != tw && other->mode == ShutterMode::Open && Group(other) == Group(tw))
                    Close(other);
        }
        break;
    case ShutterMode::Closing: Fall(task); break;
    case ShutterMode::Closed:
        if (!heldOpen && Held(tw, Results(tw) == -1, kShutterOpenAfter)) tw->mode = ShutterMode::Opening;
        break;
    case ShutterMode::Opening:
        Offset(tw) += kShutterRise;
        Speed(tw) = 0.0f;
        if (Offset(tw) >= KindOf(tw).openHeight) {
            Offset(tw) = KindOf(tw).openHeight;
            tw->mode = ShutterMode::Open;
            Frames(tw) = 0;
        }
        break;
    default: break;
    }
    // The boxes must follow the door before they are registered, or players would meet it at last
    // pass's height.
    FollowDoor(tw);
    HallShutterDisplay(task);
    RegisterCollision(tw);
}

void HallShutterDisplay(Task* task) {
    TaskWork* tw = task->work;
    const ShutterKind& k = KindOf(tw);
    if (LogicPassesLeft != 0 || k.tree == nullptr || !NearAPlayer(tw)) return;
    GetJackorraTexlist(kHallTexlistId);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    // Drawn before the lift, so the posts and lintel stay put while the door moves.
    if (k.frame != nullptr) DrawObjectCulled(k.frame, 1.0f);
    kvTranslate(nullptr, 0.0f, Offset(tw), 0.0f);
    DrawObjectCulled(k.tree, 1.0f);
    kvPopMatrix1();
}

// Clears the slot so that no later group close reaches a dead work.
void HallShutterDestructor(Task* task) {
    for (TaskWork*& s : Shutters)
        if (s == task->work) s = nullptr;
}

// Each a grey steel door of its size between two dark posts under a
// lintel as high as the door opens.
void BuildShutterModels() {
    for (ShutterKind& k : JackorraShutters) {
        k.tree = stand_in::BoxNode({k.doorCentre, k.doorHalf}, 0xFF707880);
        // Posts are 4 wide and centred 2 outside the door, so their inner faces meet its edges:
        // for a half width of 20 they span 20 to 24.
        const float top = 2.0f * k.doorCentre.y + k.openHeight, post = k.doorHalf.x + 2.0f;
        k.frame = stand_in::Group({stand_in::BoxNode({{-post, top / 2.0f, 0}, {2.0f, top / 2.0f, 2.0f}}, 0xFF303038),
                                   stand_in::BoxNode({{post, top / 2.0f, 0}, {2.0f, top / 2.0f, 2.0f}}, 0xFF303038),
                                   stand_in::BoxNode({{0, top + 2.0f, 0}, {post + 2.0f, 2.0f, 2.0f}}, 0xFF303038)});
    }
}
