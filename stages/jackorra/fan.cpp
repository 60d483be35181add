/*
 * Runs a floor fan that lifts players standing in its column of air and whirls flakes about in it.
 * FanMain clears the work and installs the handlers; after that FanExec draws the fan, steps it
 * through idle, blowing and cooling, and turns its power into blade speed, lift and flake motion.
 * The flakes sit in one heap buffer shared by the fans that show them and counted by
 * FanFlakeUsers, so each attach must be matched by one detach. Each fan also reports in
 * FanIdleTable whether it is blowing, which GetFanIdle reads.
 */
#include "stages/jackorra/fan.h"

#include <cmath>

#include "core/draw/model_drawers.h"
#include "core/draw/stand_in_models.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/task.h"
#include "core/work.h"
#include "frontend/hud/counters.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/player_requests.h"
#include "player/player_slots.h"
#include "stages/jackorra/jackorra.h"

FanModels JackorraFan{};
FanFlake* FanFlakeBuffer = nullptr;
// The number of fans holding FanFlakeBuffer; the buffer is freed when this drops to 0.
uint32_t FanFlakeUsers = 0;
uint32_t FanIdleTable[kFanIdleSlots] = {};

namespace {

// A squared distance: 1500 * 1500.
constexpr float kFanRange = 2250000.0f;
constexpr float kColumnBase = 20.0f, kColumnMargin = 10.0f;
constexpr float kLiftAtFull = 0.097f, kLiftWobbleChance = 0.15f, kLiftWobble = 0.5f;
constexpr uint16_t kBlowPasses = 1000, kBlowSpread = 300;
constexpr uint16_t kCoolPasses = 120, kCoolSpreadAfterBlow = 150, kCoolSpreadEmpty = 300;
constexpr int32_t kStartSoundFrames = 400, kBlowSoundFrames = 30;
// The flakes.
constexpr float kFlakeTop = 210.0f, kFlakeReach = 60.0f, kFlakeKeep = 0.97f, kFlakeFall = -0.09f,
                kFlakePushScale = 0.38f, kFlakeRestHeight = 0.1f, kFlakeRestSpeed = 0.001f, kFlakeStirChance = 0.03f;
constexpr float kSwirlRate = 0.04f;

// The work: the state in the mode, its timer in the spare word, the power
// in word B, the swirl in word A's low half, the flakes in the object
// word, the blades' angle in the yaw.
int8_t& State(TaskWork* tw) { return tw->mode; }
uint16_t& Timer(TaskWork* tw) { return tw->spareWord; }
float& Power(TaskWork* tw) { return tw->workFloatB; }
uint16_t& Swirl(TaskWork* tw) { return tw->workHalvesA[0]; }
FanFlake* Flakes(const TaskWork* tw) { return static_cast<FanFlake*>(tw->objectPtr); }
void SetFlakes(TaskWork* tw, FanFlake* flakes) { tw->objectPtr = flakes; }

// Degrees to units of 65536 a turn, so 90 gives 16384. The result isn't wrapped to one turn.
int32_t Units(float degrees) { return static_cast<int32_t>(degrees * 65536.0f / 360.0f); }
float RadiansOf(int32_t units) { return static_cast<float>(units) * (6.28318531f / 65536.0f); }

// Picks out every other frame. Work done only on these frames doubles its push to make up for the
// ones left out.
bool StageFrameEven() {
    uint8_t m = 0, s = 0, f = 0;
    GetTime(&m, &s, &f);
    return (f & 1) == 0;
}

// An empty player slot counts as outside.
bool PlayerIn(const TaskWork* tw, int slot, float k) {
    const TaskWork* p = PlayerTaskWorks[slot];
    return p != nullptr && IsInFanColumn(tw, p->position, k) != 0;
}
bool AnyPlayerIn(const TaskWork* tw, float k) { return PlayerIn(tw, 0, k) || PlayerIn(tw, 1, k); }
bool CameraNear(const TaskWork* tw) { return IsInFanColumn(tw, CameraData.position, kFanCameraZone) != 0; }

// Puts a flake on the floor, at rest, somewhere within the fan's radius plus the margin. It serves
// both for the first fill and for flakes that have left the column.
void InitFanFlake(const TaskWork* tw, FanFlake& f) {
    const int32_t a = static_cast<int32_t>(Random01() * 720.0f * 65536.0f / 360.0f);
    // An even draw of the radius, not of the area, so the flakes lie thicker toward the middle.
    const float r = (tw->scale.x + kColumnMargin) * Random01();
    f.position = {std::cos(RadiansOf(a)) * r, 0.0f, std::sin(RadiansOf(a)) * r};
    f.velocity = {};
    f.rotation[0] = 0x4000;
    f.rotation[1] = static_cast<int32_t>(Random01() * 720.0f * 65536.0f / 360.0f);
    f.rotation[2] = 0;
    // Between 6 and 12 degrees of turn for each unit of speed, applied in MoveFlake.
    for (float& s : f.spin) s = (2.0f - Random01()) * 6.0f;
    f.drag = 0.8f + 0.2f * Random01();
    f.size = 0.6f + (3.0f - 0.6f) * Random01();
}

void AttachFanFlakes(TaskWork* tw) {
    // Makes repeated calls harmless: a fan already holding the flakes neither counts twice nor
    // resets them.
    if (Flakes(tw) != nullptr) return;
    if (FanFlakeBuffer != nullptr) {
        ++FanFlakeUsers;
    } else if (FanFlakeUsers == 0) {
        // Without room the fan blows on without flakes.
        FanFlakeBuffer = static_cast<FanFlake*>(AllocMemory(kFanFlakeCount * sizeof(FanFlake)));
        // Counted only once the memory is there, so a failed allocation leaves the count at 0 and
        // the next call tries again.
        if (FanFlakeBuffer != nullptr) FanFlakeUsers = 1;
    }
    SetFlakes(tw, FanFlakeBuffer);
    if (Flakes(tw) == nullptr) return;
    for (int i = 0; i < kFanFlakeCount; ++i) InitFanFlake(tw, Flakes(tw)[i]);
}

// Does nothing for a fan without flakes, so FanExec can call it on each pass and the destructor
// once more. The last holder also clears the buffer pointer, which lets a later attach allocate
// anew.
void DetachFanFlakes(TaskWork* tw) {
    if (Flakes(tw) == nullptr) return;
    SetFlakes(tw, nullptr);
    if (FanFlakeUsers != 0 && --FanFlakeUsers == 0) {
        FreeMemory(FanFlakeBuffer);
        FanFlakeBuffer = nullptr;
    }
}

void MoveFlake(const TaskWork* tw, FanFlake& f, float push) {
    const float reach = tw->scale.x + kFlakeReach;
    // A flake that rises 210 above the fan's height scale or gets 60 beyond its radius starts
    // again on the floor.
    if (f.position.y > tw->scale.y + kFlakeTop ||
        f.position.x * f.position.x + f.position.z * f.position.z > reach * reach) {
        InitFanFlake(tw, f);
        return;
    }
    const float keep = kFlakeKeep * f.drag;
    f.velocity = {f.velocity.x * keep, f.velocity.y * keep, f.velocity.z * keep};
    const Vec3& v = f.velocity;
    const float s = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // Flakes lying still on the floor mostly stay put; about 3 in 100 go on each pass, so they
    // lift off a few at a time.
    if (f.position.y < kFlakeRestHeight && s < kFlakeRestSpeed && Random01() >= kFlakeStirChance) return;
    f.position = {f.position.x + v.x, f.position.y + v.y, f.position.z + v.z};
    for (int k = 0; k < 3; ++k) f.rotation[k] += Units(s * f.spin[k]);
    if (f.position.y >= 0.0f) {
        // The push must pass 0.09 * 0.38 = 0.0342 to beat the fall. At full power without wobble
        // it is 2 * 0.097 = 0.194, which adds 0.194 / 0.38 - 0.09, about 0.42, to the upward
        // speed.
        f.velocity.y += kFlakeFall + push / kFlakePushScale;
    } else {
        f.position.y = 0.0f;
        f.velocity.y = 0.0f;
    }
}

void UpdateFanFlakes(TaskWork* tw, float push) {
    if (Flakes(tw) == nullptr) return;
    for (int i = 0; i < kFanFlakeCount; ++i) MoveFlake(tw, Flakes(tw)[i], push);
    // Turns the whole cloud about the fan's axis when it is drawn, apart from the flakes' own
    // positions. A power of 25 adds 1 degree, or 182 units, and the cast wraps it at a full turn.
    Swirl(tw) = static_cast<uint16_t>(Swirl(tw) + Units(kSwirlRate * Power(tw)));
}

void DrawFanFlakes(TaskWork* tw) {
    Model* flake = JackorraFan.flake != nullptr ? static_cast<Model*>(JackorraFan.flake->model) : nullptr;
    if (LogicPassesLeft != 0 || Flakes(tw) == nullptr || flake == nullptr) return;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    // Applied before the flakes' own offsets, so they circle the fan instead of turning in place.
    if (Swirl(tw)) kvRotateY(nullptr, Swirl(tw));
    for (int i = 0; i < kFanFlakeCount; ++i) {
        const FanFlake& f = Flakes(tw)[i];
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, f.position.x, f.position.y, f.position.z);
        if (f.rotation[2]) kvRotateZ(nullptr, f.rotation[2]);
        if (f.rotation[0]) kvRotateX(nullptr, f.rotation[0]);
        if (f.rotation[1]) kvRotateY(nullptr, f.rotation[1]);
        kvScale(nullptr, f.size, f.size, f.size);
        DrawModelCulled(flake, f.size);
        kvPopMatrix1();
    }
    kvPopMatrix1();
}

uint16_t Draw(uint16_t base, uint16_t spread) {
    return static_cast<uint16_t>(base + static_cast<int32_t>(static_cast<float>(spread) * Random01()));
}

// One pass of the fan's states; the power falls after an idle or cooling
// pass, never after a blowing one.
void StepFanState(Task* task, bool inColumn) {
    TaskWork* tw = task->work;
    switch (State(tw)) {
    case FanState::Idle:
        if (inColumn) {
            State(tw) = FanState::Blowing;
            Timer(tw) = Draw(kBlowPasses, kBlowSpread);
        }
        break;
    case FanState::Blowing:
        // Sounds only on a start from standstill. The exact comparison works because cooling stops
        // at precisely 0; a fan caught while still running down starts again silently.
        if (Power(tw) == 0.0f) PlaySoundAtTask(kFanStartSound, tw, 1, 0, kStartSoundFrames, tw);
        if (!inColumn) {
            State(tw) = FanState::Cooling;
            Timer(tw) = Draw(kCoolPasses, kCoolSpreadEmpty);
            // Returns before the power is lowered, so the fall begins with the first cooling pass.
            return;
        }
        Power(tw) = std::fmin(Power(tw) + kFanPowerStep, kFanFullPower);
        // The timer was drawn as at least 1000, so it reaches 0 without wrapping. The fan then
        // cools even with a player still in the column, and blows again after passing through
        // idle.
        if (--Timer(tw) == 0) {
            State(tw) = FanState::Cooling;
            Timer(tw) = Draw(kCoolPasses, kCoolSpreadAfterBlow);
        }
        return;
    default:
        // Cooling. The timer starts at 120 or more and runs only on passes with a player in the
        // active zone, since FanExec returns earlier otherwise.
        if (--Timer(tw) == 0) State(tw) = FanState::Idle;
        break;
    }
    Power(tw) = std::fmax(Power(tw) - kFanCooling, 0.0f);
}

void BlowOnPlayers(TaskWork* tw, bool even) {
    float lift = Power(tw) / kFanFullPower * kLiftAtFull;
    // On about 15 of 100 passes the lift shifts by up to 0.25 either way, which is more than the
    // full 0.097, so a gust can also press down.
    if (Random01() <= kLiftWobbleChance) lift += (Random01() - 0.5f) * kLiftWobble;
    if (even) {
        for (int slot = 0; slot < 2; ++slot)
            if (PlayerIn(tw, slot, kFanColumn)) RequestPlayerAction11(static_cast<uint8_t>(slot), 0.0f, 2.0f * lift, 0.0f);
        if (CameraNear(tw)) {
            AttachFanFlakes(tw);
            UpdateFanFlakes(tw, 2.0f * lift);
        }
    }
    PlaySoundAtTask(kFanBlowSound, tw, 1, 0, kBlowSoundFrames, tw);
}

} // namespace

int8_t FanStateOf(const TaskWork* tw) { return tw->mode; }
float FanPower(const TaskWork* tw) { return tw->workFloatB; }
uint16_t FanTimer(const TaskWork* tw) { return tw->spareWord; }
const FanFlake* FanFlakesOf(const TaskWork* tw) { return static_cast<const FanFlake*>(tw->objectPtr); }

// Tests an upright cylinder centred 20 above the fan, with k scaling both its radius and its half
// height. With scale x 30, scale y 100 and k 1, it reaches 40 out and from 90 below the fan to 130
// above it.
int32_t IsInFanColumn(const TaskWork* fan, const Vec3& p, float k) {
    const float dy = std::fabs(p.y - (fan->position.y + kColumnBase));
    if (dy > std::fabs(fan->scale.y + kColumnMargin) * k) return 0;
    const float dx = p.x - fan->position.x, dz = p.z - fan->position.z;
    const float reach = std::fabs(fan->scale.x + kColumnMargin) * k;
    return dx * dx + dz * dz <= reach * reach ? 1 : 0;
}

// A number outside the table gives 0, the same answer as a blowing fan.
uint32_t GetFanIdle(int8_t i) { return i >= 0 && i < kFanIdleSlots ? FanIdleTable[i] : 0; }

void FanMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kFanRange)) return;
    TaskWork* tw = task->work;
    State(tw) = FanState::Idle;
    Timer(tw) = 0;
    // Must be null before the first pass, because attach and detach take any other value as a held
    // buffer.
    SetFlakes(tw, nullptr);
    Swirl(tw) = 0;
    Power(tw) = 0.0f;
    task->exec = FanExec;
    task->display = FanDisplay;
    task->destructor = FanDestructor;
}

void FanExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kFanRange)) return;
    TaskWork* tw = task->work;
    FanDisplay(task);
    if (!CameraNear(tw)) DetachFanFlakes(tw);
    // With no player in the active zone the state, timer, power and table entry all stay as they
    // are until one returns.
    if (!AnyPlayerIn(tw, kFanActive)) return;
    const bool inColumn = AnyPlayerIn(tw, kFanColumn);
    StepFanState(task, inColumn);
    // The power is the blades' turn in degrees for each pass; the mask keeps the angle within one
    // turn.
    tw->rotation.y = (tw->rotation.y + Units(Power(tw))) & 0xFFFF;
    const bool even = StageFrameEven();
    if (inColumn && Power(tw) > 0.0f) {
        BlowOnPlayers(tw, even);
    } else if (even && CameraNear(tw)) {
        AttachFanFlakes(tw);
        UpdateFanFlakes(tw, 0.0f);
    }
    // The fan's number in FanIdleTable comes from its z scale, with the fraction dropped.
    const uint8_t id = static_cast<uint8_t>(static_cast<int32_t>(tw->scale.z));
    // Cooling counts as idle here; only a blowing fan gives 0.
    if (id < kFanIdleSlots) FanIdleTable[id] = State(tw) == FanState::Blowing ? 0 : 1;
}

void FanDisplay(Task* task) {
    if (KillIfOutOfRangeSq(task, kFanRange)) return;
    TaskWork* tw = task->work;
    if (LogicPassesLeft != 0 || !CameraNear(tw)) return;
    GetJackorraTexlist(kHallTexlistId);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    if (JackorraFan.fan != nullptr) DrawObjectCulled(JackorraFan.fan, 1.0f);
    kvPopMatrix1();
    // Drawn after the fan's matrix is popped, so the flakes follow Swirl and not the blades'
    // angle.
    DrawFanFlakes(tw);
}

// Gives back this fan's share of the flakes when the task ends; otherwise the count would never
// reach 0 and the buffer would stay allocated.
void FanDestructor(Task* task) { DetachFanFlakes(task->work); }

// The fan a low drum with two blades across it; a flake a thin square card.
void BuildFanModels() {
    ObjectNode* blades = stand_in::TexturedBoxNode(stand_in::Extent{{0.0f, 9.0f, 0.0f}, {28.0f, 1.0f, 5.0f}}, 50);
    JackorraFan.fan = stand_in::TexturedBoxNode(stand_in::Extent{{0.0f, 4.0f, 0.0f}, {30.0f, 4.0f, 30.0f}}, 49);
    // As the drum's child the blades are drawn and turned along with it. They lie from 8 to 10,
    // right on top of the drum, which ends at 8.
    JackorraFan.fan->child = blades;
    JackorraFan.flake = stand_in::TexturedBoxNode(stand_in::Extent{{0.0f, 0.0f, 0.0f}, {1.0f, 0.05f, 1.0f}}, 51);
}
