/*
 * Runs two capsule dispensers, one that cranks and drops and one that aims and shoots, each a
 * state machine stepped once a pass. Both read a count and a limit at the start, wait on
 * IsReadyToRelease, let a capsule go through Release with rings of puffs, then ask
 * CountDownRelease whether to go round again. When the count runs out they mark their set entry
 * cleared, and one whose entry is already cleared starts out spent. A pass goes in the order step,
 * children, draw.
 */
#include "stages/forgemaw/capsule_machines.h"

#include "core/draw/model_drawers.h"
#include "core/draw/stand_in_models.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/load/texture_packs.h"
#include "core/math/angles.h"
#include "core/task.h"
#include "core/work.h"
#include "fields/field_destructors.h"
#include "objects/ground_query.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "stages/forgemaw/capsules.h"
#include "stages/forgemaw/effect_sprites.h"

ObjectNode* CapsuleMachineModel = nullptr;
ObjectNode* CapsuleGunModel = nullptr;
// Kept apart from the body because it is drawn with a turn of its own.
Model* CapsuleMachineCrank = nullptr;

namespace {

constexpr float kGroundQueryLift = 5.0f;
constexpr float kMachineScale = 1.5f;
constexpr float kChuteDrop = 1.0f;
constexpr int kPuffRing = 8;
// In the model's own units, before the machine's scale of 1.5.
constexpr Vec3 kCrankAxle{10.0f, 16.0f, 0.0f};

// A point of the machine's own frame (x ahead, y up, z across) in the world.
Vec3 Local(const TaskWork* tw, float x, float y, float z) {
    const ObjectYaw yaw(tw->rotation.y);
    const Vec3 ax = yaw.XDirection(), az = yaw.ZDirection();
    // Turned by the yaw but not moved to the machine's position, so it serves for velocities as
    // well as offsets. The height passes through as given.
    return {ax.x * x + az.x * z, y, ax.z * x + az.z * z};
}

Vec3 LocalPoint(const TaskWork* tw, float x) {
    const Vec3 d = Local(tw, x, 0.0f, 0.0f);
    return {tw->position.x + d.x, tw->position.y, tw->position.z + d.z};
}

// The land's height under the point `ahead` in front of the machine.
float GroundAhead(const TaskWork* tw, float ahead) {
    const Vec3 p = LocalPoint(tw, ahead);
    // Asks from 5 above the machine's own height, so land level with its base still lies below the
    // query point.
    return GetGroundHeightAt(p.x, p.y + kGroundQueryLift, p.z, nullptr);
}

// Count (scale x) and limit (scale y), their whole parts. A count of 0
// stands for one capsule: read as it is, the count would wrap below 0 at
// the first release and the machine would go on for 65536.
void ReadCountAndLimit(TaskWork* tw) {
    const auto count = static_cast<uint16_t>(static_cast<int32_t>(tw->scale.x));
    // Fractions are cut off: 2.9 gives 2, and 0.9 gives 0 and so counts as 1. The limit has no
    // such floor, and a limit of 0 means that nothing is ever released.
    tw->objectHalves[0] = count == 0 ? 1 : count;
    tw->objectHalves[1] = static_cast<uint16_t>(static_cast<int32_t>(tw->scale.y));
}

void Release(Task* machine, float at, float push, float groundHeight) {
    const TaskWork* tw = machine->work;
    // The point gets the machine's position added, while the push is only turned, being a
    // velocity.
    const CapsuleSpawnRecord r{1, LocalPoint(tw, at), Local(tw, push, 0.0f, 0.0f), tw->rotation.y, groundHeight};
    SpawnCapsuleFromRecord(machine, &r);
}

// A ring of eight puffs out of the local point, each thrown along the
// machine's x and out round it at its angle.
// A puff keeps the record it was made from for its drift: the record
// outlives it, each spawn writing its own place, speed and size first.
void PuffRing(const TaskWork* tw, float at, int32_t offset, float spread, float size) {
    // One record serves every machine and gun. Frame step and drag are set once and stay; the
    // fields that differ are written before each spawn.
    static FactoryPuffDesc d = [] {
        FactoryPuffDesc p = kShardSpriteDefaults;
        p.frameStep = 0.19f;
        p.drag = 0.06f;
        return p;
    }();
    d.position = LocalPoint(tw, at);
    // A random start angle, so that rings don't all look alike; the eight puffs then stand 8192,
    // an eighth of a turn, apart.
    const auto a0 = static_cast<int32_t>(Random01() * 65536.0f) + offset;
    for (int i = 0; i < kPuffRing; ++i) {
        const int32_t a = a0 + i * 8192;
        d.velocity = Local(tw, 1.0f, spread * kvCos(a), spread * kvSin(a));
        // Between one and two times the given size: with size 2 and a random 0.5 the puff is 3.
        d.size = size * (1.0f + Random01());
        SpawnFactoryPuff(&d);
    }
}

int CountChildren(const Task* task) {
    int n = 0;
    for (const Task* c = task->firstChild; c != nullptr; c = c->next) ++n;
    return n;
}

// Turned by the yaw plus a quarter, the stand-ins' front being their z.
void PushMachinePlace(const TaskWork* tw, float scale) {
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    // The mask brings a full turn back to 0: a yaw of 49152 plus 16384 is 65536, which needs no
    // rotation. The matrix stays pushed for the caller to pop.
    const int32_t turn = (tw->rotation.y + 16384) & 0xFFFF;
    if (turn != 0) kvRotateY(nullptr, turn);
    kvScale(nullptr, scale, scale, scale);
}

void DrawCapsuleMachine(Task* task) {
    if (LogicPassesLeft != 0 || CapsuleMachineModel == nullptr) return;
    TaskWork* tw = task->work;
    PushMachinePlace(tw, kMachineScale);
    DrawObject(CapsuleMachineModel);
    // The crank turns a full turn over its frames.
    if (CapsuleMachineCrank != nullptr) {
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, kCrankAxle.x, kCrankAxle.y, kCrankAxle.z);
        // Frame 0 gives no turn and half of kCrankEnd about 32767. This relies on the step code
        // holding the frame between 0 and kCrankEnd.
        kvRotateX(nullptr, static_cast<int32_t>(CapsuleMachineWorkOf(task)->crankFrame / kCrankEnd * 65535.0f));
        DrawModelCulled(CapsuleMachineCrank, 1.0f);
        kvPopMatrix1();
    }
    kvPopMatrix1();
    // The capsule shown in the chute is only a picture, not a task, and is drawn after the
    // machine's matrix is popped, so it doesn't take the machine's yaw.
    if ((tw->flags & kMachineChuteFlag) == 0 || CapsuleModel == nullptr) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y - kChuteDrop, tw->position.z);
    kvScale(nullptr, kMachineScale, kMachineScale, kMachineScale);
    DrawObject(CapsuleModel);
    kvPopMatrix1();
    // Cleared once drawn, so the step code has to set it again for each pass that should show it.
    // Passes that skip drawing leave it set.
    tw->flags &= static_cast<uint16_t>(~kMachineChuteFlag);
}

void DrawCapsuleGun(Task* task) {
    if (LogicPassesLeft != 0 || CapsuleGunModel == nullptr) return;
    PushMachinePlace(task->work, 1.0f);
    DrawObject(CapsuleGunModel);
    kvPopMatrix1();
}

bool StartMachine(Task* task, void (*display)(Task*)) {
    TaskWork* tw = task->work;
    ReadCountAndLimit(tw);
    task->display = display;
    task->destructor = DeleteTaskNow;
    // True when this entry was used up before; the caller then goes straight to its spent mode,
    // where it is still drawn but releases nothing.
    return IsSetEntryCleared(task) != 0;
}

void StepCapsuleMachine(Task* task) {
    TaskWork* tw = task->work;
    CapsuleMachineWork* m = CapsuleMachineWorkOf(task);
    switch (tw->mode) {
    case kMachineInit:
        // From here on scale.z holds the ground height for the releases, no longer a scale. The
        // machine asks for it once, the gun at each shot.
        tw->scale.z = GroundAhead(tw, kMachineGroundAhead);
        tw->mode = StartMachine(task, DrawCapsuleMachine) ? kMachineSpent : kMachineWaiting;
        break;
    case kMachineWaiting:
        // The stop flags are tested first, so while they are set the wait doesn't advance either.
        // A cycle already begun runs on regardless.
        if (GetGlobalStopFlags() != 0 || !IsReadyToRelease(task)) break;
        m->crankFrame = 0.0f;
        tw->mode = kMachineCranking;
        break;
    case kMachineCranking:
        m->crankFrame += kCrankStep;
        if (m->crankFrame > kCrankEnd) {
            // Held at the end so the crank never shows more than its full turn, and CrankBack
            // starts from an exact value.
            m->crankFrame = kCrankEnd;
            tw->workIntA = 0;
            tw->mode = kMachineDropping;
        }
        tw->flags |= kMachineChuteFlag;
        break;
    case kMachineDropping:
        ++tw->workIntA;
        // The pictured capsule is last asked for on the pass before the release, so the real one
        // takes its place.
        if (tw->workIntA < kMachineReleasePass) tw->flags |= kMachineChuteFlag;
        // The equality makes this happen once a cycle. kMachineReleasePass must not be greater
        // than kMachineDropEnd, or the mode would change before anything was released.
        if (tw->workIntA == kMachineReleasePass) {
            Release(task, kMachineRelease, kMachinePush, tw->scale.z);
            PuffRing(tw, 0.0f, 0, 1.0f, 1.0f);
            PlaySoundEx(kMachineSound, tw, 1, 0, 60, tw);
        } else if (tw->workIntA >= kMachineDropEnd) {
            tw->workIntA = 0;
            tw->mode = kMachineCrankBack;
        }
        break;
    case kMachineCrankBack:
        m->crankFrame -= kCrankStep;
        if (m->crankFrame < 0.0f) {
            m->crankFrame = 0.0f;
            tw->mode = kMachineCounting;
        }
        break;
    case kMachineCounting:
        // The count goes down only once the crank is back, not at the release itself.
        if (CountDownRelease(task)) {
            tw->mode = kMachineWaiting;
        } else {
            MarkSetEntryCleared(task);
            tw->mode = kMachineSpent;
        }
        break;
    default:
        break;
    }
}

void FireCapsuleGun(Task* task) {
    TaskWork* tw = task->work;
    // The three pushes are used in turn, subMode going 0, 1, 2, 0, so shots land at differing
    // distances.
    Release(task, kGunRelease, kGunPushes[tw->subMode % 3], GroundAhead(tw, kGunGroundAhead));
    PuffRing(tw, kGunPuffPoint, 0, 1.0f, 2.0f);
    // The second ring spreads wider and its puffs are larger, 3 to 6 against 2 to 4.
    PuffRing(tw, kGunPuffPoint, 4096, 1.5f, 3.0f);
    PlaySoundEx(kGunSound, tw, 1, 0, 60, tw);
    tw->subMode = static_cast<uint8_t>((tw->subMode + 1) % 3);
}

void StepCapsuleGun(Task* task) {
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case kGunInit:
        tw->mode = StartMachine(task, DrawCapsuleGun) ? kGunSpent : kGunWaiting;
        break;
    case kGunWaiting:
        if (GetGlobalStopFlags() != 0 || !IsReadyToRelease(task)) break;
        // Counts down from the next pass, so the shot comes kGunAimPasses passes after this one.
        tw->workIntA = kGunAimPasses;
        tw->mode = kGunAiming;
        break;
    case kGunAiming:
        if (--tw->workIntA > 0) break;
        FireCapsuleGun(task);
        tw->mode = kGunCounting;
        break;
    case kGunCounting:
        if (CountDownRelease(task)) {
            tw->mode = kGunWaiting;
        } else {
            MarkSetEntryCleared(task);
            tw->mode = kGunSpent;
        }
        break;
    default:
        break;
    }
}

} // namespace

// The gun goes through this too, for its wait, so both kinds of task need a small work block that
// holds a CapsuleMachineWork.
CapsuleMachineWork* CapsuleMachineWorkOf(Task* machine) { return machine->smallWork->As<CapsuleMachineWork>(); }

uint16_t CapsulesLeftToRelease(const Task* machine) { return machine->work->objectHalves[0]; }
uint16_t CapsuleLimit(const Task* machine) { return machine->work->objectHalves[1]; }

bool IsReadyToRelease(Task* machine) {
    CapsuleMachineWork* m = CapsuleMachineWorkOf(machine);
    // Asking also moves the wait on by one, so call it no more than once a pass. Once the wait is
    // over it stays over, and a machine held back by its limit is ready as soon as a child task
    // ends.
    if (!(m->wait > kMachineReadyWait)) {
        m->wait += 1.0f;
        return false;
    }
    return CountChildren(machine) < CapsuleLimit(machine);
}

bool CountDownRelease(Task* machine) {
    uint16_t& left = machine->work->objectHalves[0];
    // From 3 this gives 2 and true; from 1 it gives 0 and false. It must not be called at 0, where
    // the count would wrap to 65535.
    --left;
    if (left == 0) return false;
    // Only a machine that goes on has its wait started afresh.
    CapsuleMachineWorkOf(machine)->wait = 0.0f;
    return true;
}

void CapsuleMachineMain(Task* task) {
    // Nothing may touch the task after it has been ended, hence the return.
    if (KillIfOutOfRange(task)) return;
    StepCapsuleMachine(task);
    RunChildTasks(task);
    DrawCapsuleMachine(task);
}

void CapsuleGunMain(Task* task) {
    if (KillIfOutOfRange(task)) return;
    StepCapsuleGun(task);
    RunChildTasks(task);
    DrawCapsuleGun(task);
}

// Stand-ins: the machine a red box with its chute under the front and a
// crank on its side; the gun a grey block with a long barrel along its
// front (their z, turned onto the machine's x when drawn).
void BuildCapsuleMachineModels() {
    using stand_in::Extent;
    ObjectNode* body = stand_in::BoxNode(Extent{{0.0f, 14.0f, 0.0f}, {9.0f, 10.0f, 9.0f}}, 0xFFB02030);
    // With the axle at x 10 and a half width of 1 the crank spans 9 to 11, just clear of the
    // body's side at 9.
    CapsuleMachineCrank = stand_in::Box(Extent{{0.0f, 0.0f, 0.0f}, {1.0f, 6.0f, 1.0f}}, 0xFFE0C040, 1);
    CapsuleMachineModel = body;
    ObjectNode* block = stand_in::BoxNode(Extent{{0.0f, 8.0f, 0.0f}, {8.0f, 8.0f, 8.0f}}, 0xFF707880);
    ObjectNode* barrel = stand_in::BoxNode(Extent{{0.0f, 8.0f, 16.0f}, {4.0f, 4.0f, 12.0f}}, 0xFF404850);
    // Chained as a sibling so that drawing the block draws the barrel too. The barrel runs from z
    // 4 to 28 and so starts inside the block, which ends at 8.
    block->sibling = barrel;
    CapsuleGunModel = block;
}
