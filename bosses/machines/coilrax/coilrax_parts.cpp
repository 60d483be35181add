// The machine's parts that follow the head: the chain of thirteen segments
// (the spiked ones bounce the player and fire bolts at the top of a leap),
// the two gun pods that deploy as spinning platforms and swoop at the
// player, and the two cockpits that bring the villain out of the head; and
// the displays of the head and its parts.
#include "bosses/machines/coilrax/coilrax.h"

#include <algorithm>
#include <cmath>

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stage_lights.h"
#include "core/frame.h"
#include "core/heap.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "core/work.h"
#include "bosses/common/life_gauge.h"
#include "enemies/base/enemy_base.h"
#include "objects/effects/sprite_spawners.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_requests.h"
#include "player/player_slots.h"

namespace {

// Distance kept between a link and its leader. The starting layout and the coiled pose use the
// same spacing, so the chain keeps its length when it changes between them.
constexpr float kLink = 20.0f;
constexpr uint16_t kStoodOn = 0x10; // kWorkCarrying: the player stands on it
constexpr int32_t kBounceSound = 504, kPodSpinSound = 500, kSwoopSound = 499, kCockpitSound = 494;
// spareByteB packs two things: the low four bits hold the place in the chain, and the spiked and
// tail marks sit in the same byte, so the index has to be masked before use.
constexpr uint8_t kSegmentIndexMask = 0x0F;

constexpr CollisionEntry kPlainSegmentShape = {0, kShapeSphere, 0x71, 0x2A, 0x200, {0, 0, 0}, 10.0f, 0, 0, 0, {0, 0, 0}};
constexpr CollisionEntry kSpikedSegmentShape = {0, kShapeSphere, 0x71, 0x21, 0x600, {0, 0, 0}, 10.0f, 0, 0, 0, {0, 0, 0}};
constexpr CollisionEntry kPodShape = {0, kShapeOrientedCylinder, 0x71, 0x2A, 0x200, {0, 0, 0}, 28.0f, 5.0f, 0, 0, {0, 0, 0}};
constexpr CollisionEntry kPlatformShape = {0, kShapeUprightCylinder, 0x71, 0xE0, 0x200, {0, 0, 0}, 28.0f, 5.0f, 0, 0, {0, 0, 0}};
constexpr CollisionEntry kCockpitShape = {0, kShapeSphere, 0x71, 0x20, 0x600, {0, 1, 0}, 15.0f, 0, 0, 0, {0, 0, 0}};

// Null once the head task is gone. The parts outlive it for a while, so callers test the result.
const TaskWork* HeadWork() { return CoilraxHeadTask != nullptr ? CoilraxHeadTask->work : nullptr; }
CoilraxWork* Head() { return CoilraxWorkOf(CoilraxHeadTask); }
// Reads as 0 without a head, which makes each flag test on it fail quietly instead of needing its
// own null check.
uint32_t HeadFlags() {
    const CoilraxWork* h = Head();
    return h != nullptr ? h->flags : 0;
}
// A task whose exec is already DestroyTask is on its way out. The parts test this before
// registering, so a part freed earlier in the same pass does not leave its shape in the collision
// lists.
bool Dying(const Task* task) { return task->exec == DestroyTask; }

// Called after the part has been moved, so that the collision and the saved position both belong
// to the new place. The task needs its enemy work by then; the cockpits allocate theirs in
// StartCockpit.
void Register(Task* task) {
    RegisterCollision(task->work);
    EnemySavePosition(task->work, EnemyWorkOf(task));
}

// ---- segments ----

void SegmentFollow(Task* task, TaskWork* tw, CoilraxWork* w, int index) {
    // Each link is dragged, not steered: it keeps its direction to the leader and is pulled along
    // that line until it is kLink away. A leader at z 0 and a link at z -30 give d.z = 30 and a
    // new z of -20.
    const TaskWork* head = HeadWork();
    if (head == nullptr) return;
    Vec3 leader;
    int32_t leaderYaw;
    // The first link hangs from a node on the head, the others from the segment before them. A gap
    // in the chain leaves the link where it is for this pass.
    if (index == 0) {
        leader = CoilraxNodePoint(kCoilraxChainNode);
        leaderYaw = head->rotation.y;
    } else {
        const TaskWork* l = CoilraxSegmentRotations[index - 1];
        if (l == nullptr) return;
        leader = l->position;
        leaderYaw = l->rotation.y;
    }
    const Vec3 before = tw->position;
    Vec3 d{leader.x - before.x, leader.y - before.y, leader.z - before.z};
    if (d.x * d.x + d.y * d.y + d.z * d.z < 0.001f) d = {0.0f, 0.0f, -1.0f};
    const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    tw->rotation.x = CoilraxPitchOf(d);
    // When the leader is almost straight above or below, the horizontal offset is too small to
    // give a steady yaw, so the link takes its leader's. The limit is about 0.32 units on both
    // axes.
    tw->rotation.y = (d.x * d.x > 0.1f || d.z * d.z > 0.1f) ? CoilraxYawOf(d.x, d.z) : leaderYaw;
    tw->position = {leader.x - kLink * d.x / len, leader.y - kLink * d.y / len, leader.z - kLink * d.z / len};
    const Vec3 moved{tw->position.x - before.x, tw->position.y - before.y, tw->position.z - before.z};
    // Less than 0.1 units of movement counts as still. Coiling waits for this, so a link that is
    // still being pulled along keeps trailing first.
    const bool still = moved.x * moved.x + moved.y * moved.y + moved.z * moved.z < 0.01f;
    if ((HeadFlags() & kCoilraxChainCoils) && still) {
        // Coiling: the link curls up under its leader.
        tw->rotation.x = StepCoilraxAngle(tw->rotation.x, 0xF400, 1456);
        // The place is rebuilt from the new pitch, which keeps the distance at kLink. At the
        // target 0xF400, about 17 degrees below zero, the link lies 19.1 behind and 5.8 below its
        // leader. The head's yaw is used so the coil lines up behind the head.
        const float c = kvCos(tw->rotation.x) * kLink;
        tw->position = {leader.x - kvSin(head->rotation.y) * c, leader.y + kvSin(tw->rotation.x) * kLink,
                        leader.z - kvCos(head->rotation.y) * c};
    }
    // Here velocity is the distance really covered in this pass, not what drives the link.
    // SpikedSegment reads it to find the top of a leap, and Falling inherits its x and z.
    w->velocity = {tw->position.x - before.x, tw->position.y - before.y, tw->position.z - before.z};
    (void)task;
}

void SpikedSegment(Task* task, TaskWork* tw, CoilraxWork* w, float lastVelocityY) {
    // The top of the leap is the pass where the vertical movement changes from rising to not
    // rising, such as 0.6 and then -0.2. That gives one bolt per peak, and a link at or below y 0
    // fires none.
    if ((HeadFlags() & kCoilraxLeap) && tw->position.y > 0.0f && lastVelocityY > 0.0f && w->velocity.y <= 0.0f)
        CreateCoilraxBolt(0, &tw->position);
    // The hit bit stays set through the 60 passes of cooldown and is cleared as the count reaches
    // zero, so a single touch gives a single bounce and the next one needs a new hit.
    if (w->cooldown == 0 && (tw->flags & kCoilraxHitBit)) {
        SetPlayerVelocity(0, 0.0f, 3.5f, 0.0f);
        w->cooldown = 60;
        const Vec3 above{tw->position.x, tw->position.y + 15.0f, tw->position.z};
        SpawnSpriteFxStatic(&above, 1.0f);
        PlaySound(kBounceSound, nullptr, 0, 0);
    } else if (w->cooldown > 0 && --w->cooldown == 0) {
        tw->flags &= static_cast<uint16_t>(~kCoilraxHitBit);
    }
    if (tw->collision != nullptr) tw->collision->kind = w->cooldown == 0 ? 2 : 4;
    // The shape is left out while the cooldown runs, so the player can pass through the link just
    // after being bounced. The head can also switch it off through kCoilraxCollisionOff.
    if (!Dying(task) && !(HeadFlags() & kCoilraxCollisionOff) && w->cooldown == 0) Register(task);
}

// Mode 3 lasts one pass: it launches the link and drops straight into mode 2, the fall. The result
// tells the caller that the link has left the chain and must not be pulled back to its leader.
bool Falling(Task* task, TaskWork* tw, CoilraxWork* w) {
    if (tw->mode == 3) {
        // Only the upward speed is replaced. The sideways speed is the link's last movement in the
        // chain, so the pieces scatter the way they were travelling.
        w->velocity.y = 2.0f;
        SpawnSpriteFxStatic(&tw->position, 1.0f);
        tw->mode = 2;
    }
    if (tw->mode != 2) return false;
    w->velocity.y -= kCoilraxGravity;
    tw->position.x += w->velocity.x;
    tw->position.y += w->velocity.y;
    tw->position.z += w->velocity.z;
    if (tw->position.y < -200.0f) FreeTask(task);
    return true;
}

} // namespace

// Mode 0 sets the link up, 1 follows the chain, 3 launches it after defeat and 2 lets it fall. The
// set-up runs on into following in the same pass.
void CoilraxSegmentExec(Task* task) {
    TaskWork* tw = task->work;
    CoilraxWork* w = CoilraxWorkOf(task);
    if (w == nullptr) return;
    const int index = tw->spareByteB & kSegmentIndexMask;
    const bool spiked = (tw->spareByteB & kCoilraxSpiked) != 0;
    if (tw->mode == 0) {
        task->display = CoilraxSegmentDisplay;
        InitCollision(task, spiked ? &kSpikedSegmentShape : &kPlainSegmentShape, 1, spiked ? 2 : 4);
        const TaskWork* head = HeadWork();
        if (head != nullptr) {
            // The chain starts as a straight line behind the head: link 3 begins 60 units back,
            // link 0 on the node itself.
            const Vec3 anchor = CoilraxNodePoint(kCoilraxChainNode);
            const float back = kLink * static_cast<float>(index);
            tw->position = {anchor.x - kvSin(head->rotation.y) * back, anchor.y, anchor.z - kvCos(head->rotation.y) * back};
        }
        tw->mode = 1;
    }
    // The test for mode 1 lets the defeat flag launch the link once. Without it, the flag, which
    // stays set, would restart the launch during the fall.
    if ((w->flags & kCoilraxDefeated) && tw->mode == 1) tw->mode = 3;
    if (Falling(task, tw, w)) {
        CoilraxSegmentDisplay(task);
        return;
    }
    // Must be read before SegmentFollow, which overwrites velocity with this pass's movement; the
    // peak test needs both values.
    const float lastVelocityY = w->velocity.y;
    SegmentFollow(task, tw, w, index);
    if (spiked) SpikedSegment(task, tw, w, lastVelocityY);
    CoilraxSegmentDisplay(task);
}

// ---- pods ----

namespace {

// The usual round is start, reset, docked, deploy, deployed, then swoops that return to deployed,
// and retract, which leads back to reset. Defeat leads to destroyed from whichever mode the pod is
// in.
enum PodMode : int8_t {
    kPodStart, kPodReset, kPodDocked, kPodDeploy, kPodDeployed, kPodSwoop, kPodRetract, kPodDestroyed,
};

// The side of the head, along z, on which the pods work. Without a head it falls back to -1.
float HeadZSide() {
    const CoilraxWork* h = Head();
    return h != nullptr && (h->sideBits & 1) ? 1.0f : -1.0f;
}
Vec3 PodMount(int pod) { return CoilraxNodePoint(kCoilraxPodMountNode[pod & 1]); }
// PodDeploy reaches the same offset in steps, 10 passes of 10 along z and 10 passes of 4
// downwards, so pinning the pod here afterwards makes no jump while the head stays still.
Vec3 DeployedPoint(int pod) {
    const Vec3 m = PodMount(pod);
    return {m.x, m.y - 40.0f, m.z + 100.0f * HeadZSide()};
}

void SetPodShape(TaskWork* tw, float centreY, float height) {
    if (CollisionEntry* e = GetCollisionEntry(tw, 0)) {
        e->centre.y = centreY;
        e->b = height;
    }
}

// Changes the spin by at most 32 a pass and stops exactly on the target. Going from -512 to -1024
// takes 16 passes.
int32_t SpinToward(int32_t spin, int32_t target) {
    if (spin < target) return std::min(spin + 32, target);
    return std::max(spin - 32, target);
}

void PodDeploy(Task* task, TaskWork* tw, CoilraxWork* w, int pod) {
    // The two pods turn in opposite directions; deploying doubles the docked speed of 512.
    const int32_t fullSpin = pod == 0 ? -1024 : 1024;
    w->spinSpeed = SpinToward(w->spinSpeed, fullSpin);
    switch (tw->subMode) {
    case 0:
        // One pod starts the sound for the pair, and its own work is the sound's owner, which is
        // how PodRetract finds it to stop it.
        if (pod == 0) PlaySound(kPodSpinSound, tw, 0, 0);
        w->counter = 0;
        tw->subMode = 1;
        [[fallthrough]];
    case 1:
        tw->position.z += 10.0f * HeadZSide();
        if (++w->counter >= 10) {
            w->counter = 0;
            tw->subMode = 2;
        }
        break;
    case 2:
        tw->position.y -= 4.0f;
        if (++w->counter >= 10) tw->subMode = 3;
        break;
    case 3:
        // Tips the pod from its upright docked angle to lying flat, a quarter turn of 16384 in
        // steps of 512. The next stage waits for exactly 0.
        tw->rotation.z = StepCoilraxAngle(tw->rotation.z, 0, 512);
        if (tw->rotation.z == 0) {
            w->counter = 0;
            tw->subMode = 4;
        }
        break;
    case 4:
        if (++w->counter < 10) break;
        // The same flag orders the deployment and later the swoop. If it were left set here, the
        // pod would dive as soon as it reached kPodDeployed.
        w->flags &= ~kCoilraxPodCommand;
        // Moves the pod's shape down so that its top, -10 + 10, lies level with the pod's own
        // position and leaves room above for the platform.
        SetPodShape(tw, -10.0f, 10.0f);
        // The platform is a child, so it runs when the pod calls RunChildTasks, in the deployed
        // and swoop modes. If it cannot be created, the pod goes on without one.
        if (Task* platform = CreateChildTask(kTaskWork | kTaskSmallWork, CoilraxPodPlatformExec, task)) {
            NewCoilraxWork(platform);
            platform->destructor = [](Task* t) {
                // The platform can be destroyed with the player still on it. Clearing the mark
                // here keeps the head from believing that he is still riding.
                if (CoilraxWork* h = Head()) h->flags &= ~kCoilraxPlayerOnPod;
                FreeMemory(CoilraxWorkOf(t));
            };
            platform->work->spareByteB = static_cast<uint8_t>(pod);
        }
        tw->mode = kPodDeployed;
        break;
    default: break;
    }
}

void PodSwoop(TaskWork* tw, CoilraxWork* w) {
    // Stages: slide 80 units outwards, dive, hover for 60 passes, return. The command flag stays
    // set until the return is complete, which keeps the swoop from being ordered twice.
    const TaskWork* p = PlayerTaskWorks[0];
    switch (tw->subMode) {
    case 0:
        w->goal = {tw->position.x, tw->position.y, tw->position.z + 80.0f * HeadZSide()};
        tw->subMode = 1;
        [[fallthrough]];
    case 1:
        if (!MoveStraightToward(&tw->position, &w->goal, 3.0f)) break;
        // The target is taken once, as the dive begins, so the player can step out of its way.
        // Without a player the pod drops to height 30 where it is.
        w->goal = {p != nullptr ? p->position.x : tw->position.x, 30.0f, p != nullptr ? p->position.z : tw->position.z};
        PlaySound(kSwoopSound, tw, 0, 0);
        // Where the pod dives from, and where it will hover to be ridden.
        TraceBossPlace(tw->spareByteB == 0 ? "Coilrax pod 0 dives" : "Coilrax pod 1 dives", tw->position.x,
                       tw->position.y, tw->position.z);
        TraceBossPlace("Coilrax pod hovers", w->goal.x, w->goal.y, w->goal.z);
        tw->subMode = 2;
        break;
    case 2:
        if (!MoveStraightToward(&tw->position, &w->goal, 10.0f)) break;
        w->counter = 0;
        tw->subMode = 3;
        break;
    case 3:
        if (++w->counter >= 60) tw->subMode = 4;
        break;
    case 4: {
        // Worked out anew on each pass, because the head may have moved during the dive and the
        // pod has to arrive where kPodDeployed will pin it.
        w->goal = DeployedPoint(tw->spareByteB);
        if (!MoveStraightToward(&tw->position, &w->goal, 10.0f)) break;
        w->flags &= ~kCoilraxPodCommand;
        tw->mode = kPodDeployed;
        break;
    }
    default: break;
    }
}

void PodRetract(Task* task, TaskWork* tw, CoilraxWork* w, int pod) {
    // Plays the deployment backwards: up 40, a quarter turn back, then 100 inwards, while the spin
    // slows to its docked speed.
    w->spinSpeed = SpinToward(w->spinSpeed, pod == 0 ? -512 : 512);
    switch (tw->subMode) {
    case 0:
        StopSoundByOwner(tw);
        w->counter = 0;
        tw->subMode = 1;
        [[fallthrough]];
    case 1:
        tw->position.y += 4.0f;
        if (++w->counter >= 10) tw->subMode = 2;
        break;
    case 2: {
        const int32_t docked = pod == 0 ? 0x4000 : 0xC000;
        tw->rotation.z = StepCoilraxAngle(tw->rotation.z, docked, 512);
        if (tw->rotation.z == docked) {
            w->counter = 0;
            tw->subMode = 3;
        }
        break;
    }
    case 3:
        tw->position.z -= 10.0f * HeadZSide();
        if (++w->counter < 10) break;
        // Puts back the centre and height of kPodShape, undoing the change made for the platform.
        SetPodShape(tw, 0.0f, 5.0f);
        // The platform goes only when the pod is home. It already stopped running when the
        // retraction began, since this mode does not call RunChildTasks.
        DestroyChildTasks(task);
        tw->mode = kPodReset;
        break;
    default: break;
    }
}

} // namespace

void CoilraxPodExec(Task* task) {
    TaskWork* tw = task->work;
    CoilraxWork* w = CoilraxWorkOf(task);
    if (w == nullptr) return;
    const int pod = tw->spareByteB & 1;
    // Kept to notice a change of mode at the end of the pass, whichever branch made it.
    const int8_t before = tw->mode;
    // Checked ahead of the switch, so that the reset, which clears the flags, cannot lose the
    // defeat.
    if ((w->flags & kCoilraxDefeated) && tw->mode != kPodDestroyed) {
        tw->mode = kPodDestroyed;
        w->velocity = {0.0f, 3.0f, 0.0f};
        SpawnSpriteFxStatic(&tw->position, 1.0f);
    }
    switch (tw->mode) {
    case kPodStart:
        task->display = CoilraxPodDisplay;
        InitCollision(task, &kPodShape, 1, 4);
        tw->mode = kPodReset;
        [[fallthrough]];
    case kPodReset:
        tw->rotation.y = 0;
        tw->rotation.z = pod == 0 ? 0x4000 : 0xC000;
        w->spinSpeed = pod == 0 ? -512 : 512;
        // Drops orders that came in while the pod was retracting; a docked pod waits for a new
        // command.
        w->flags = 0;
        tw->mode = kPodDocked;
        [[fallthrough]];
    case kPodDocked:
        // Pinned to the mount on each pass, so a docked pod moves with the head.
        tw->position = PodMount(pod);
        if (w->flags & kCoilraxPodCommand) tw->mode = kPodDeploy;
        break;
    case kPodDeploy: PodDeploy(task, tw, w, pod); break;
    case kPodDeployed:
        tw->position = DeployedPoint(pod);
        // A swoop takes precedence over a retraction. A retract order given during the deployment
        // or a swoop stays in the flags and is obeyed once the pod is back here.
        if (w->flags & kCoilraxPodCommand) {
            tw->mode = kPodSwoop;
        } else if (w->flags & kCoilraxPodRetract) {
            w->flags &= ~kCoilraxPodRetract;
            tw->mode = kPodRetract;
        }
        RunChildTasks(task);
        break;
    case kPodSwoop:
        PodSwoop(tw, w);
        RunChildTasks(task);
        break;
    case kPodRetract: PodRetract(task, tw, w, pod); break;
    case kPodDestroyed:
        // The wreck rises at first from its speed of 3, then falls straight down, since x and z
        // are left alone. Below -200 it is freed and the pass ends at once.
        w->velocity.y -= kCoilraxGravity;
        tw->position.y += w->velocity.y;
        if (tw->position.y < -200.0f) {
            FreeTask(task);
            return;
        }
        break;
    default: break;
    }
    // The mask keeps the yaw within one turn for negative spins too: 0 with a spin of -512 becomes
    // 0xFE00.
    tw->rotation.y = (tw->rotation.y + w->spinSpeed) & 0xFFFF;
    // PodDeploy, PodSwoop and PodRetract rely on starting at stage 0, and this is where they get
    // it.
    if (tw->mode != before) tw->subMode = 0;
    if (!Dying(task) && !(HeadFlags() & kCoilraxCollisionOff) && tw->mode != kPodRetract) Register(task);
    CoilraxPodDisplay(task);
}

// Runs inside the pod's pass, after the pod has moved, so it takes the pod's place for this same
// frame. Then it carries whoever stands on it.
void CoilraxPodPlatformExec(Task* task) {
    TaskWork* tw = task->work;
    const Task* podTask = task->parent;
    if (podTask == nullptr) return;
    const TaskWork* pw = podTask->work;
    const CoilraxWork* pod = CoilraxWorkOf(podTask);
    if (tw->mode == 0) {
        CollisionEntry shape = kPlatformShape;
        // Sets the platform's centre on top of the pod's shape. With the deployed values, -10 +
        // 10, that is the pod's own height.
        if (const CollisionEntry* podShape = pw->collision != nullptr ? &pw->collision->entries[0] : nullptr)
            shape.centre.y = podShape->centre.y + podShape->b;
        InitCollision(task, &shape, 1, 4);
        tw->mode = 1;
    }
    tw->position = pw->position;
    CoilraxWork* head = Head();
    TaskWork* p = PlayerTaskWorks[0];
    if ((tw->flags & kStoodOn) && p != nullptr && pod != nullptr) {
        // The player rides the spin: carried round and turned with it.
        const int32_t spin = pod->spinSpeed;
        const float ox = p->position.x - tw->position.x, oz = p->position.z - tw->position.z;
        // Turns the player's offset from the centre by one pass of spin. An offset of 10 along x
        // with a quarter turn of spin would become -10 along z, so he keeps his distance from the
        // middle.
        const float c = kvCos(spin), s = kvSin(spin);
        const float top = tw->position.y + (tw->collision != nullptr ? tw->collision->entries[0].centre.y +
                                                                        tw->collision->entries[0].b
                                                                  : 0.0f);
        // He is set a tenth below the top surface: with the pod at height 30 and the top 5 above
        // it, at 34.9.
        SetPlayerPosition(0, tw->position.x + ox * c + oz * s, top - 0.1f, tw->position.z - ox * s + oz * c);
        // The spin turns him as it turns the pod: his yaw goes back by it.
        PutPlayerYaw(p, PlayerYaw(YawOfPlayer(p).Turned(-spin).Units() & 0xFFFF));
        // The heading he is turning towards goes round as well; otherwise he would keep turning
        // back against the spin.
        if (PlayerMotionWork* m = PlayerMotion(PlayerMotionWorks[0])) m->wantedYaw = (m->wantedYaw - spin) & 0xFFFF;
        // Used up on each pass, so riding continues only while the contact is reported again.
        tw->flags &= static_cast<uint16_t>(~kStoodOn);
        if (head != nullptr) head->flags |= kCoilraxPlayerOnPod;
        tw->workWordA = 1;
    } else if (tw->workWordA != 0) {
        // Only the platform that carried the player takes the mark off:
        // the other pod's platform, run after it, would hide the rider.
        if (head != nullptr) head->flags &= ~kCoilraxPlayerOnPod;
        tw->workWordA = 0;
    }
    RegisterCollision(tw);
}

// ---- cockpits ----

namespace {

enum CockpitMode : int8_t { kCockpitStart, kCockpitOut, kCockpitBack };

// True once per blow. The cockpit is not registered during the 60 passes that follow, so one
// attack cannot count several times.
bool CockpitStruck(TaskWork* tw, CoilraxWork* w) {
    if (w->cooldown > 0) {
        --w->cooldown;
        return false;
    }
    if (!(tw->flags & kCoilraxHitBit)) return false;
    tw->flags &= static_cast<uint16_t>(~kCoilraxHitBit);
    w->cooldown = 60;
    return true;
}

void CockpitFrame(CoilraxWork* w, bool back) {
    if (back) {
        // The step may be negative from the back-and-forth motion, so its sign is put right before
        // the rewind.
        w->frameStep = std::fabs(w->frameStep);
        RewindActionFrame(w);
        return;
    }
    // To the end once, then back and forth between frame 35 and the end.
    const float last = w->action != nullptr ? static_cast<float>(w->action->motion->frameCount) - 1.0f : 0.0f;
    w->frame += w->frameStep;
    if (w->frame >= last) {
        w->frame = last;
        w->frameStep = -std::fabs(w->frameStep);
    } else if (w->frame <= 35.0f && w->frameStep < 0.0f) {
        w->frame = 35.0f;
        w->frameStep = std::fabs(w->frameStep);
    }
}

// The cockpit's record, made on its first pass.
CoilraxWork* CockpitWork(Task* task) {
    // Null only if the allocation failed; the callers then leave, and the next pass tries again.
    CoilraxWork* w = CoilraxWorkOf(task);
    return w != nullptr ? w : NewCoilraxWork(task);
}

void StartCockpit(Task* task, TaskWork* tw, CoilraxWork* w) {
    task->display = CoilraxCockpitDisplay;
    task->destructor = [](Task* t) { FreeMemory(CoilraxWorkOf(t)); };
    AllocEnemyWork(task, tw);
    InitCollision(task, &kCockpitShape, 1, 2);
    // Begins at the head's centre. The cockpit of CoilraxCockpitExec slides out from there, while
    // the crawling one is moved to its node later in the same pass.
    if (const TaskWork* head = HeadWork()) tw->position = head->position;
    w->point = tw->position;
    w->action = CoilraxData.cockpitAction;
    w->frame = 0.0f;
    w->frameStep = 1.0f;
    w->counter = 0;
    tw->mode = kCockpitOut;
    TraceBossState("Coilrax cockpit", task->exec == CoilraxCockpitExec ? kCoilraxBeam : kCoilraxCrawl,
                   static_cast<float>(CoilraxHitPoints));
    TraceBossPlace("Coilrax cockpit", tw->position.x, tw->position.y, tw->position.z);
}

void FollowHeadTurn(TaskWork* tw) {
    if (const TaskWork* head = HeadWork()) {
        tw->rotation.x = head->rotation.x;
        tw->rotation.y = head->rotation.y;
        tw->rotation.z = head->rotation.z;
    }
}

// The cockpit's place k/30 of the way from the head's centre to its node.
Vec3 CockpitPlace(int node, int k) {
    const TaskWork* head = HeadWork();
    const Vec3 to = CoilraxNodePoint(node);
    if (head == nullptr) return to;
    // The clamp keeps the cockpit between the two points. With k = 15 it is halfway out. The
    // head's centre is read afresh, so the slide follows a moving head.
    const float f = static_cast<float>(std::clamp(k, 0, 30)) / 30.0f;
    const Vec3& from = head->position;
    return {from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f, from.z + (to.z - from.z) * f};
}

} // namespace

void CoilraxCockpitExec(Task* task) {
    TaskWork* tw = task->work;
    CoilraxWork* w = CockpitWork(task);
    if (w == nullptr) return;
    CoilraxWork* head = Head();
    if (tw->mode == kCockpitStart) {
        StartCockpit(task, tw, w);
        const Vec3 node = CoilraxNodePoint(kCoilraxCockpitNode);
        const TaskWork* hw = HeadWork();
        // Remembers on which side of the head, along x, the cockpit comes out. The throws below
        // take their direction from it; a node level with the head counts as -1.
        CoilraxBoltSide = hw != nullptr && node.x - hw->position.x <= 0.0f ? -1.0f : 1.0f;
        PlaySound(kCockpitSound, tw, 0, 0);
    }
    if (tw->mode == kCockpitOut) {
        // Counts up to 30 and stays there, which makes the slide last 30 passes and then holds the
        // cockpit at its node.
        w->counter = std::min(w->counter + 1, 30);
        CockpitFrame(w, false);
        if (CockpitStruck(tw, w) && head != nullptr) {
            // Once the charge flag has gone (the head has swum out over the
            // pit to gather its energy) the blow throws the player back
            // across to the walkway.
            const bool last = !(head->flags & kCoilraxBeamCharge);
            // With a side of 1, a blow during the charge pushes the player by +4 along x and 2 up;
            // afterwards it throws him by -7.5 and 8 up, the other way.
            SetPlayerVelocity(0, last ? -7.5f * CoilraxBoltSide : CoilraxBoltSide * 4.0f, last ? 8.0f : 2.0f, 0.0f);
            // Turning collision off also stops the spiked segments and the pods from registering,
            // so they do not catch the player in flight.
            head->flags |= kCoilraxDamaged | kCoilraxCollisionOff;
        }
        if (head == nullptr || !(head->flags & kCoilraxCockpitOut)) tw->mode = kCockpitBack;
    } else if (tw->mode == kCockpitBack) {
        CockpitFrame(w, true);
        // Counts down from wherever the slide had got to: a cockpit called back after 12 passes
        // needs 12 to return, then frees itself.
        if (--w->counter <= 0) {
            FreeTask(task);
            return;
        }
    }
    tw->position = CockpitPlace(kCoilraxCockpitNode, w->counter);
    FollowHeadTurn(tw);
    if (w->cooldown == 0 && !Dying(task)) Register(task);
    CoilraxCockpitDisplay(task);
}

void CoilraxCrawlCockpitExec(Task* task) {
    TaskWork* tw = task->work;
    CoilraxWork* w = CockpitWork(task);
    if (w == nullptr) return;
    CoilraxWork* head = Head();
    if (tw->mode == kCockpitStart) {
        StartCockpit(task, tw, w);
    }
    if (tw->mode == kCockpitOut) {
        CockpitFrame(w, false);
        if (CockpitStruck(tw, w) && head != nullptr) {
            SetPlayerVelocity(0, 0.0f, 3.0f, 0.0f);
            head->flags |= kCoilraxDamaged;
        }
        // Even when the crawl is over, the cockpit stays out until the hit pause has run down.
        if ((head == nullptr || !(head->flags & kCoilraxCrawling)) && CoilraxHitPause < 1) tw->mode = kCockpitBack;
    } else if (tw->mode == kCockpitBack) {
        w->frameStep = std::fabs(w->frameStep);
        // There is no slide here. The end of the rewound motion, not a counter, decides when the
        // cockpit is freed.
        if (RewindActionFrame(w)) {
            FreeTask(task);
            return;
        }
    }
    tw->position = CoilraxNodePoint(kCoilraxCrawlCockpitNode);
    FollowHeadTurn(tw);
    if (w->cooldown == 0 && !Dying(task)) Register(task);
    CoilraxCockpitDisplay(task);
}

// ---- displays ----

namespace {

// Changes the current matrix, so callers push one first and pop it after drawing. The order, move,
// then yaw, pitch and roll, matters: swapping the turns would give another pose.
void Turn(const TaskWork* tw) {
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y != 0) kvRotateY(nullptr, tw->rotation.y);
    if (tw->rotation.x != 0) kvRotateX(nullptr, tw->rotation.x);
    if (tw->rotation.z != 0) kvRotateZ(nullptr, tw->rotation.z);
}

void DrawPosed(ObjectNode* object, const CoilraxWork* w) {
    // Falls back to the still model when there is no action, no motion or an empty one.
    if (w != nullptr && w->action != nullptr && w->action->motion != nullptr && w->action->motion->frameCount > 0)
        DrawMotion(w->action->object, w->action->motion, w->frame);
    else DrawObject(object);
}

} // namespace

void CoilraxBossDisplay(Task* task) {
    const CoilraxWork* w = CoilraxWorkOf(task);
    // The exec functions call their displays on each logic pass; waiting for the count to reach 0
    // draws once when several passes run in one frame. The head also disappears during the final
    // flash.
    if (LogicPassesLeft != 0 || w == nullptr || (w->flags & kCoilraxFinalFlash) || CoilraxData.head == nullptr) return;
    SetTexlist(CoilraxData.texlist);
    kvPushMatrix(nullptr);
    Turn(task->work);
    DrawPosed(CoilraxData.head, w);
    kvPopMatrix1();
    ApplyLightSet(0);
}

void CoilraxSegmentDisplay(Task* task) {
    if (LogicPassesLeft != 0) return;
    // The whole byte with its marks, not just the index. The tail mark is tested first, so it wins
    // over the spiked one.
    const uint8_t index = task->work->spareByteB;
    ObjectNode* object = (index & kCoilraxTail)      ? CoilraxData.tail
                         : (index & kCoilraxSpiked) ? CoilraxData.spikedSegment
                                                    : CoilraxData.segment;
    if (object == nullptr) return;
    SetTexlist(CoilraxData.texlist);
    kvPushMatrix(nullptr);
    Turn(task->work);
    DrawObjectCulledMesh(object, 0, 1.0f);
    kvPopMatrix1();
}

void CoilraxPodDisplay(Task* task) {
    if (LogicPassesLeft != 0 || CoilraxData.pod == nullptr) return;
    SetTexlist(CoilraxData.texlist);
    kvPushMatrix(nullptr);
    Turn(task->work);
    DrawObject(CoilraxData.pod);
    kvPopMatrix1();
}

void CoilraxCockpitDisplay(Task* task) {
    if (LogicPassesLeft != 0 || CoilraxData.cockpit == nullptr) return;
    SetTexlist(CoilraxData.texlist);
    kvPushMatrix(nullptr);
    Turn(task->work);
    // The cockpit's current frame comes from its own record, which CockpitFrame advances or
    // rewinds before this is called.
    DrawPosed(CoilraxData.cockpit, CoilraxWorkOf(task));
    kvPopMatrix1();
}
