#include "stages/jackorra/teleport_pot.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/draw/late_draw.h"
#include "core/draw/stage_lights.h"
#include "core/draw/stand_in_models.h"
#include "core/frame.h"
#include "core/ids.h"
#include "core/level_state.h"
#include "core/math/angles.h"
#include "core/task.h"
#include "core/work.h"
#include "host/trace.h"
#include "objects/common/object_helpers.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_requests.h"
#include "player/player_slots.h"
#include "stages/jackorra/jackorra.h"

TeleportPotModels JackorraTeleportPot{};

namespace {

constexpr uint8_t kKindCollision = 4;
constexpr uint32_t kPotShapeFlags = 0x2000;
constexpr uint32_t kNormalLight = 0xFF000000u;
constexpr int32_t kPotPaletteSlot = 2;
constexpr float kRingFade = 30.0f, kRingTwoFrom = 30.0f, kRingShrinkFrom = 55.0f, kRingShrink = 0.975f;
constexpr float kRingTwoScale = 2.4f;
constexpr int32_t kRingOneTurn = 10, kRingTwoTurn = -1100;

// Its passes in the mode in word A, the level and act it was made in in
// word B's high half.
uint16_t& Passes(TaskWork* tw) { return tw->spareWord; }
uint16_t& MadeIn(TaskWork* tw) { return tw->workHalvesB[1]; }
uint16_t HereNow() { return static_cast<uint16_t>(CurrentLevel * 256 + CurrentAct); }

bool Hit(const TaskWork* tw) { return tw->collision != nullptr && (tw->collision->flags & kCollisionHit) != 0; }

void HoldPlayer() {
    if (PlayerWorks[0] != nullptr) PlayerWorks[0]->noControlFrames = kPotNoControl;
}

void ToMode(TaskWork* tw, int8_t mode) {
    tw->mode = mode;
    Passes(tw) = 0;
}

void FillHallLight(uint32_t value) { FillLightPalette(kPotPaletteSlot, value, 1); }

// Pulled toward the pot's foot at 2 a pass, facing it; close enough, he is
// the pot's to teleport.
void PullPlayer(Task* task) {
    TaskWork* tw = task->work;
    const TaskWork* player = PlayerTaskWorks[0];
    if (!Hit(tw) || player == nullptr) {
        ToMode(tw, TeleportPotMode::Idle);
        return;
    }
    HoldPlayer();
    const Vec3 d{tw->position.x - player->position.x, tw->position.y - kPotSink - player->position.y,
                 tw->position.z - player->position.z};
    if (d.x * d.x + d.z * d.z >= kPotCloseSq) {
        const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        SetPlayerVelocity(0, d.x / length * kPotPullSpeed, d.y / length * kPotPullSpeed, d.z / length * kPotPullSpeed);
        // Facing the pot: his yaw toward the horizontal direction to it.
        SetPlayerAngle(0, 0, PlayerYaw::FromDirection(d.x, d.z), 0);
        return;
    }
    if (JackorraState.teleportPot == nullptr) JackorraState.teleportPot = tw;
    ToMode(tw, TeleportPotMode::Teleporting);
}

void LetGo(TaskWork* tw) {
    FillHallLight(kNormalLight);
    ToMode(tw, TeleportPotMode::Idle);
    if (JackorraState.teleportPot == tw) JackorraState.teleportPot = nullptr;
}

// Lifted a little and spun while the light grows; at 100 passes the stage
// is asked for the pot's act.
void Teleport(Task* task) {
    TaskWork* tw = task->work;
    if (!Hit(tw)) {
        LetGo(tw);
        return;
    }
    HoldPlayer();
    StartRumbleTimed(2, 0);
    PlaySound3D(kPotSound, task, 1, 0, 5);
    SetPlayerVelocity(0, 0.0f, 0.0f, 0.0f);
    if (PlayerWork* pw = PlayerWorks[0]) {
        if (PlayerMotionWork* m = PlayerMotion(PlayerMotionWorks[0])) m->force.y += pw->physics[PhysParam::Gravity] + kPotLift;
        TaskWork* player = PlayerTaskWorks[0];
        PutPlayerYaw(player, YawOfPlayer(player).Turned(TeleportPotSpin(Passes(tw))));
    }
    if (MadeIn(tw) != HereNow()) return;
    const uint32_t g = TeleportPotGrey(Passes(tw));
    FillHallLight(0xFF000000u | g << 16 | g << 8 | g);
    if (Passes(tw) == kPotRequestAt) {
        JackorraState.actRequest = static_cast<uint32_t>(static_cast<int32_t>(tw->scale.x));
        host::trace::event("stage", "jackorra pot request " + std::to_string(JackorraState.actRequest));
    }
}

} // namespace

int32_t IsTeleportPotActive() { return JackorraState.teleportPot != nullptr ? 1 : 0; }
uint16_t TeleportPotPasses(const TaskWork* tw) { return tw->spareWord; }

// Left to us: the full turn, eased in by 0.025 a pass over the first 30.
int32_t TeleportPotSpin(uint16_t passes) {
    if (passes > kPotSpinEase) return kPotSpin;
    return static_cast<int32_t>(kPotSpin * (kPotSpinEaseStep * passes));
}

// The grey stops at 255: twice the passes would run on into the next
// colour while a slow request leaves him spinning past 127.
uint8_t TeleportPotGrey(uint16_t passes) { return static_cast<uint8_t>(std::min<uint32_t>(2u * passes, 255u)); }

void TeleportPotMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kTeleportPotRangeSq)) return;
    TaskWork* tw = task->work;
    const CollisionEntry shape{0, kShapeUprightCylinder, 0x70, 0, kPotShapeFlags, {0, kPotHeight, 0},
                               std::fabs(tw->scale.y + kPotTriggerBase), kPotHeight, 0.0f, 0, {0, 0, 0}};
    InitCollision(task, &shape, 1, kKindCollision);
    MadeIn(tw) = HereNow();
    ToMode(tw, TeleportPotMode::Idle);
    task->exec = TeleportPotExec;
    task->display = TeleportPotDisplay;
    task->destructor = TeleportPotDestructor;
}

void TeleportPotExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kTeleportPotRangeSq)) return;
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case TeleportPotMode::Idle:
        if (Passes(tw) > kPotIdleCycle) Passes(tw) = 0;
        if (Hit(tw)) ToMode(tw, TeleportPotMode::Pulling);
        break;
    case TeleportPotMode::Pulling: PullPlayer(task); break;
    case TeleportPotMode::Teleporting: Teleport(task); break;
    default: break;
    }
    TeleportPotDisplay(task);
    RegisterCollision(tw);
    ++Passes(tw);
}

namespace {

float Shrunk(float f) { return f <= kRingShrinkFrom ? 1.0f : std::pow(kRingShrink, f - kRingShrinkFrom); }

void QueueRing(Model* ring, int32_t turn, float across) {
    if (ring == nullptr) return;
    kvPushMatrix(nullptr);
    if (turn & 0xFFFF) kvRotateY(nullptr, turn);
    kvScale(nullptr, across, 1.0f, across);
    LateDrawModelCulled(ring, 0, std::max(across, 1.0f));
    kvPopMatrix1();
}

} // namespace

// While teleporting, two rings turn over the pot: the second one, wider,
// from pass 31, both shrinking away after pass 55. (The stand-in rings
// carry no scrolling pictures or fading colour.)
void TeleportPotDisplay(Task* task) {
    TaskWork* tw = task->work;
    if (LogicPassesLeft != 0 || tw->mode != TeleportPotMode::Teleporting) return;
    const float f = Passes(tw);
    GetJackorraTexlist(kHallTexlistId);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    QueueRing(JackorraTeleportPot.rings[0], kRingOneTurn * Passes(tw), Shrunk(f));
    if (f > kRingTwoFrom) QueueRing(JackorraTeleportPot.rings[1], kRingTwoTurn * Passes(tw), kRingTwoScale * Shrunk(f));
    kvPopMatrix1();
}

void TeleportPotDestructor(Task* task) {
    TaskWork* tw = task->work;
    if (JackorraState.teleportPot != tw) return;
    if (MadeIn(tw) == HereNow()) FillHallLight(0);
    JackorraState.teleportPot = nullptr;
}

// Two thin golden bands round the pot's mouth.
void BuildTeleportPotModels() {
    JackorraTeleportPot.rings[0] = stand_in::Band(stand_in::Cylinder({0, 5.0f, 0}, 12.0f, 3.0f), 0xFFFFD040, 12);
    JackorraTeleportPot.rings[1] = stand_in::Band(stand_in::Cylinder({0, 12.0f, 0}, 10.0f, 2.0f), 0xFFFFF0A0, 12);
}
