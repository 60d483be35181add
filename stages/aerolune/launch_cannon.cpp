/*
 * Runs a cannon as a chain of modes: it gathers contact frames, holds the players inside, puts
 * them before the muzzle, makes them look along the shot, launches them and ends spent. Each frame
 * the exec advances the mode's frame count, takes one step of the chain, then moves the recoil
 * spring, registers the collision and draws. Player input is taken away again on each frame of the
 * sequence and given back once, when the launched players have left the cannon's collision. The
 * mode, counters and spring live in the task's work, and only the main resets them.
 */
#include "stages/aerolune/launch_cannon.h"

#include <cmath>

#include "core/draw/model_drawers.h"
#include "core/flow/game_state.h"
#include "core/frame.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/collision/hit_queries.h"
#include "player/land/ground_cache.h"
#include "player/player_requests.h"
#include "player/player_slots.h"
#include "stages/common/dynamic_objects.h"
#include "stages/tidemarl/pose.h"

// While this is null the cannon has no land node and draws nothing, but its collision and its
// modes still run.
ObjectNode* LaunchCannonObject = nullptr;

namespace {

constexpr int32_t kAllPlayers = -1;
constexpr uint16_t kNearPlayerFlag = 0x0100;
constexpr float kLaunchSpeed = 6.0f;
constexpr float kSpringKick = 40.0f;
enum : int32_t { kSoundSwallow = 161, kSoundTurned = 162, kSoundFire = 184 };
enum : int32_t { kVoiceZibex = 1509, kVoiceOthers = 1473 };

// The work: the touch count in spare byte B, the mode's frame count in the
// spare half-word, the recoil spring's velocity and offset in words A and B.
uint8_t& Touches(TaskWork* tw) { return tw->spareByteB; }
uint16_t& Frames(TaskWork* tw) { return tw->spareWord; }
float& SpringVelocity(TaskWork* tw) { return tw->workFloatA; }
float& SpringOffset(TaskWork* tw) { return tw->workFloatB; }

// Modes must be changed through here so the count restarts. LaunchCannonExec counts before it
// calls Step, so a new mode sees 1 on its first frame, not 0.
void SetMode(TaskWork* tw, LaunchCannonMode mode) {
    tw->mode = mode;
    Frames(tw) = 0;
}

// A point `forward` ahead of the cannon along its facing, `up` above it.
Vec3 Ahead(const TaskWork* tw, float forward, float up = 0.0f) {
    // Yaw 0 faces +z and a quarter turn faces +x, the convention Turned shares, so the points and
    // the launch direction agree.
    const float s = kvSin(static_cast<Angle>(tw->rotation.y)), c = kvCos(static_cast<Angle>(tw->rotation.y));
    return {tw->position.x + s * forward, tw->position.y + up, tw->position.z + c * forward};
}

// A direction of the cannon's frame (z forward) in the world.
Vec3 Turned(const TaskWork* tw, Vec3 d) {
    const float s = kvSin(static_cast<Angle>(tw->rotation.y)), c = kvCos(static_cast<Angle>(tw->rotation.y));
    return {d.x * c + d.z * s, d.y, d.z * c - d.x * s};
}

void HoldPlayers(const TaskWork* tw, float forward0, float forward1) {
    // Slot 0 uses the first distance and slot 1 the second, both at the cannon's own height. A
    // slot without a player is passed over, so solo play needs no special case.
    for (int slot = 0; slot < 2; ++slot) {
        if (TaskWork* p = PlayerTaskWorks[slot]) p->position = Ahead(tw, slot == 0 ? forward0 : forward1);
    }
}

void Fire(const TaskWork* tw) {
    const Vec3 local[2] = {{0.0f, 2.5f, 5.0f}, {0.5f, 2.5f, 5.0f}};
    for (int slot = 0; slot < 2; ++slot) {
        if (PlayerTaskWorks[slot] == nullptr) continue;
        // The direction is scaled to length 1 so that only kLaunchSpeed sets the speed. For slot 0
        // the length is sqrt(2.5 * 2.5 + 5 * 5), about 5.59, giving 0.447 up and 0.894 forward,
        // some 27 degrees above level. Slot 1 leans slightly aside so the two paths part.
        Vec3 d = Turned(tw, local[slot]);
        const float l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        d = {d.x / l, d.y / l, d.z / l};
        RequestPlayerAction5(static_cast<uint8_t>(slot), kLaunchSpeed, &d);
    }
}

bool TouchedByPlayer(TaskWork* tw) {
    ResetCollisionQueryCursor();
    return GetHitPlayerWork(tw) != nullptr;
}

void Step(Task* task) {
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case kLaunchWaiting:
        if (!TouchedByPlayer(tw)) break;
        SetCameraFlag4(0);
        ClearPlayerInputFlag(kAllPlayers);
        HoldPlayers(tw, 0.0f, 0.0f);
        // Touches add up across separate contacts, since a frame without contact does not clear
        // them. The players are held at the centre on each touching frame, so in practice one
        // contact tends to run through to the 61st.
        if (++Touches(tw) >= kLaunchTouchFrames) {
            SetMode(tw, kLaunchTurning);
            PlaySoundAtTask(kSoundSwallow, task, 1, 127, 60, tw);
        }
        break;
    case kLaunchTurning:
        ClearPlayerInputFlag(kAllPlayers);
        HoldPlayers(tw, 0.0f, 0.0f);
        if (Frames(tw) >= kLaunchTurnFrames) {
            SetMode(tw, kLaunchPlacing);
            PlaySoundAtTask(kSoundTurned, task, 1, 127, 60, tw);
        }
        break;
    case kLaunchPlacing:
        ClearPlayerInputFlag(kAllPlayers);
        // This mode lasts one frame and sets the positions once, 10 apart so the two players do
        // not coincide. Aiming does not hold them there afterwards.
        HoldPlayers(tw, 90.0f, 80.0f);
        SetMode(tw, kLaunchAiming);
        break;
    case kLaunchAiming: {
        ClearPlayerInputFlag(kAllPlayers);
        // A point 300 ahead and 100 up, given anew each frame until the look is cleared on the
        // firing frame.
        const Vec3 aim = Ahead(tw, 300.0f, 100.0f);
        for (uint8_t slot = 0; slot < 2; ++slot)
            if (PlayerTaskWorks[slot] != nullptr) SetPlayerLookAtPoint(slot, &aim);
        if (Frames(tw) >= kLaunchAimFrames) {
            PlayVoice(GetCurrentCharacter() == Character::Zibex ? kVoiceZibex : kVoiceOthers);
            PlaySoundAtTask(kSoundFire, task, 1, 127, 60, tw);
            SetMode(tw, kLaunchFiring);
        }
        break;
    }
    case kLaunchFiring:
        ClearPlayerInputFlag(kAllPlayers);
        // True on just one frame, so the launch and the spring's kick happen once. The look is
        // cleared first so the players do not fly off still bound to the aim point.
        if (Frames(tw) == 1) {
            for (uint8_t slot = 0; slot < 2; ++slot)
                if (PlayerTaskWorks[slot] != nullptr) ClearPlayerLook(slot);
            Fire(tw);
            SpringOffset(tw) = kSpringKick;
        }
        // The contact test waits for the second frame, after the launch was requested. Input comes
        // back only when neither player touches the cannon; until then the mode stays here.
        if (Frames(tw) > 1 && !TouchedByPlayer(tw)) {
            SetPlayerInputFlag(kAllPlayers);
            SetMode(tw, kLaunchSpent);
        }
        break;
    // The spent mode lands here and sets the camera flag again each frame, undoing the 0 set at
    // first contact.
    default: SetCameraFlag4(1); break;
    }
}

void Spring(TaskWork* tw) {
    float& v = SpringVelocity(tw);
    float& x = SpringOffset(tw);
    // A damped spring that bounces at zero, so the barrel never runs forward of its rest. After
    // the kick to 40 the offset goes 28.6, then 9.6; the next step would pass to about -11, so it
    // is set to 0 and the velocity of -20.8 turns into +13.5.
    v = (v - x * 0.3f) * 0.95f;
    x += v;
    if (x < 0.0f) {
        x = 0.0f;
        v *= -0.65f;
    }
}

void DrawLaunchCannon(Task* task) {
    const TaskWork* tw = task->work;
    if (LogicPassesLeft != 0 || LaunchCannonObject == nullptr) return;
    SetStageObjectTexlist();
    PushObjectPose(tw);
    // The offset is drawn at a tenth of its size, backwards along the cannon's z: 28.6 shows as
    // 2.86. Only the drawing recoils; the land node and the collision stay put.
    kvTranslate(nullptr, 0.0f, 0.0f, -SpringOffset(const_cast<TaskWork*>(tw)) * 0.1f);
    DrawObjectCulled(LaunchCannonObject, 1.0f);
    kvPopMatrix1();
}

void LaunchCannonExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kLaunchCannonRangeSq)) return;
    TaskWork* tw = task->work;
    if (tw->mode != kLaunchWaiting) ++Frames(tw);
    Step(task);
    Spring(tw);
    RegisterCollision(tw);
    if (auto* node = static_cast<ObjectNode*>(tw->objectPtr)) node->position = tw->position;
    // The sphere's centre is as far ahead as its radius, so it reaches from the cannon's own
    // position to 110 in front. The flag is written both ways each frame and so cannot go stale.
    const Vec3 mouth = Ahead(tw, 55.0f);
    if (FindPlayerInSphere(&mouth, 55.0f)) tw->flags |= kNearPlayerFlag;
    else tw->flags &= static_cast<uint16_t>(~kNearPlayerFlag);
    DrawLaunchCannon(task);
}

} // namespace

void LaunchCannonMain(Task* task) {
    static const CollisionEntry kMouth = {0, kShapeSphere, 0x00, 0, 0, {0, 20, 0}, 30.0f, 0.0f, 0.0f, 0, {0, 0, 0}};
    if (KillIfOutOfRangeSq(task, kLaunchCannonRangeSq)) return;
    TaskWork* tw = task->work;
    InitCollision(task, &kMouth, 1, 4);
    if (tw->collision != nullptr) tw->collision->radius = 100.0f;
    task->display = DrawLaunchCannon;
    task->destructor = ReleaseDynamicObjectClear;
    // Cleared first because the exec moves whatever node this word holds; it must be null when no
    // model or no node is to be had.
    tw->objectPtr = nullptr;
    if (LaunchCannonObject != nullptr) {
        if (ObjectNode* node = NewDynamicNodeFrom(LaunchCannonObject, tw, {.yawOnly = true})) {
            tw->objectPtr = node;
            RegisterDynamicCollision(0x40000001, task, node);
        }
    }
    Touches(tw) = 0;
    SpringVelocity(tw) = SpringOffset(tw) = 0.0f;
    SetMode(tw, kLaunchWaiting);
    task->exec = LaunchCannonExec;
    LaunchCannonExec(task);
}
