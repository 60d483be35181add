#include "stages/jackorra/shower.h"

#include "core/draw/model_drawers.h"
#include "core/draw/stand_in_models.h"
#include "core/frame.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/sound_effects.h"
#include "player/player_requests.h"
#include "player/player_slots.h"
#include "stages/jackorra/hall_kinds.h"
#include "stages/jackorra/jackorra.h"
#include "stages/jackorra/mud.h"
#include "stages/jackorra/shower_drops.h"
#include "core/game_random.h"
#include "platform/kv/math.h"

ObjectNode* HallShowerModel = nullptr;

namespace {

// Passes of the shower in word A's low half, the passes he has stood under
// it in the object word's low half.
uint16_t& Passes(TaskWork* tw) { return tw->workHalvesA[0]; }
uint16_t& Closeness(TaskWork* tw) { return tw->objectHalves[0]; }

// Two drops a pass from under the head, (0.125, 22.5, -6.55) from the
// shower's place turned by its yaw, each thrown at 1.3 down a cone of a
// sixteenth of a turn about the straight down, at a random way round; they
// land on the shower's floor.
constexpr Vec3 kShowerHead = {0.125f, 22.5f, -6.55f};
constexpr float kDropSpeed = 1.3f, kDropSpread = 0.05f;
constexpr int32_t kDropCone = 0x1000;
constexpr int kDropsPerPass = 2;

void Rain(const TaskWork* tw) {
    const float cy = kvCos(tw->rotation.y), sy = kvSin(tw->rotation.y);
    const Vec3 head{tw->position.x + kShowerHead.x * cy + kShowerHead.z * sy, tw->position.y + kShowerHead.y,
                    tw->position.z - kShowerHead.x * sy + kShowerHead.z * cy};
    for (int i = 0; i < kDropsPerPass; ++i) {
        const int32_t tilt = static_cast<int32_t>(Random01() * kDropCone);
        const int32_t round = static_cast<int32_t>(Random01() * 65536.0f);
        const float out = kDropSpeed * kvSin(tilt);
        const Vec3 v{out * kvSin(round), -kDropSpeed * kvCos(tilt), out * kvCos(round)};
        CreateShowerDrop(head, v, kDropSpread, tw->position.y);
    }
}

bool PlayerUnder(const TaskWork* tw) {
    const TaskWork* player = PlayerTaskWorks[0];
    if (player == nullptr) return false;
    const float dx = player->position.x - tw->position.x, dy = player->position.y - tw->position.y;
    const float dz = player->position.z - tw->position.z;
    return dx * dx + dy * dy + dz * dz < kShowerReach * kShowerReach;
}

// Standing under it: its tap turns on the first pass, and after 70 he is
// held under the water.
void WaitForPlayer(Task* task) {
    TaskWork* tw = task->work;
    if (!PlayerUnder(tw)) {
        Closeness(tw) = 0;
        return;
    }
    if (Closeness(tw) == 0) PlaySound(kShowerStartSound, task, 1, 0);
    if (++Closeness(tw) <= kShowerStepIn) return;
    RequestPlayerAction(0, kShowerAction);
    Passes(tw) = 0;
    tw->mode = ShowerMode::Showering;
}

void Shower(Task* task) {
    TaskWork* tw = task->work;
    PlaySound3D(kShowerWaterSound, task, 1, 0, 10);
    SetMudLevel(GetMudLevel() - kShowerWash);
    Rain(tw);
    if (PlayerPads[0].held & ButtonRoleMasks[ButtonRole::Jump]) {
        RequestPlayerAction(0, kShowerJumpOutAction);
        tw->mode = ShowerMode::Used;
        return;
    }
    if (++Passes(tw) < kShowerLength) return;
    RequestPlayerAction(0, kShowerLeaveAction);
    tw->mode = ShowerMode::Used;
}

} // namespace

uint16_t ShowerCloseness(const TaskWork* tw) { return tw->objectHalves[0]; }
uint16_t ShowerPasses(const TaskWork* tw) { return tw->workHalvesA[0]; }

void HallShowerMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kShowerRangeSq)) return;
    TaskWork* tw = task->work;
    tw->mode = ShowerMode::Off;
    Passes(tw) = 0;
    Closeness(tw) = 0;
    task->exec = HallShowerExec;
    task->display = HallShowerDisplay;
    task->destructor = HallShowerDestructor;
}

void HallShowerExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kShowerRangeSq)) return;
    TaskWork* tw = task->work;
    HallShowerDisplay(task);
    switch (tw->mode) {
    case ShowerMode::Off: WaitForPlayer(task); break;
    case ShowerMode::Showering: Shower(task); break;
    default:
        // Used: ready again once he has stepped out from under it.
        if (!PlayerUnder(tw)) {
            Closeness(tw) = 0;
            tw->mode = ShowerMode::Off;
        }
        break;
    }
}

void HallShowerDisplay(Task* task) {
    DrawHallModelAt(task->work, HallShowerModel);
}

// Whoever is still under it steps out.
void HallShowerDestructor(Task* task) {
    if (task->work->mode == ShowerMode::Showering) RequestPlayerAction(0, kShowerLeaveAction);
}

// Stand-in: a pipe 26 high at the back of the spot, its head leaning out
// over where the player stands to where the drops fall from, and a tray on
// the floor.
void BuildHallShowerModel() {
    ObjectNode* pipe = stand_in::BoxNode({{0, 13.0f, 6.5f}, {0.8f, 13.0f, 0.8f}}, 0xFFB0B8C0);
    ObjectNode* head = stand_in::BoxNode({{0, 23.3f, -0.5f}, {2.5f, 0.8f, 7.0f}}, 0xFFD0D8E0);
    ObjectNode* tray = stand_in::BoxNode({{0, 0.2f, 0}, {6.0f, 0.2f, 6.0f}}, 0xFF6080A0);
    HallShowerModel = stand_in::Group({pipe, head, tray});
    BuildShowerDropSprite();
}
