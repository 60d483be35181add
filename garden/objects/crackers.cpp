// The party crackers of the race course: four the race sets by the podium
// (and any the course's set file places) fire confetti and streamers at
// the end of a race, once 1-60 frames after they are switched on and then
// every 90-119 frames until they are switched off.
#include <cstdint>

#include <string>

#include "core/game_random.h"
#include "core/task.h"
#include "core/work.h"
#include "garden/objects/race_effects.h"
#include "host/trace.h"
#include "platform/kv/matrix_stack.h"
#include "player/land/land_math.h"

namespace {

using land::Add;
using land::TransformVector;

uint8_t CrackersOn = 0;
int32_t CrackerStyle = 0;
Task* Crackers[4] = {};

// Where the race sets its four crackers, beside the podium, each leaning
// out over it (the program's own course nodes).
struct CrackerNode {
    Vec3 position;
    Angle x, y, z;
};
constexpr CrackerNode kCrackerNodes[4] = {
    {{-104.0f, 12.5f, 350.0f}, 0, 0, -0x0C00}, {{-104.0f, 12.5f, 382.0f}, 0x0800, 0, -0x0800},
    {{-28.0f, 12.5f, 350.0f}, 0, 0, 0x0C00},   {{-28.0f, 12.5f, 382.0f}, 0x0800, 0, 0x0800},
};

void Fire(const TaskWork* w) {
    Matrix turn;
    kvLoadIdentity(&turn);
    kvRotateX(&turn, w->rotation.x);
    kvRotateY(&turn, w->rotation.y);
    kvRotateZ(&turn, w->rotation.z);
    const Vec3 mouth = Add(w->position, TransformVector(turn, {0.0f, 3.21f, 0.0f}));
    const Vec3 velocity = TransformVector(turn, {0.0f, w->scale.x, 0.0f});
    const auto count = static_cast<int32_t>(w->scale.y);
    if (CrackerStyle == 2) AL_LaunchStreamer(mouth, velocity);
    if (CrackerStyle == 1 || CrackerStyle == 2) AL_ConfettiBurst(mouth, velocity, count);
    host::trace::event("garden", "cracker fire " + std::to_string(CrackerStyle) + " confetti " +
                                     std::to_string(Confetti != nullptr ? Confetti->liveCount : 0));
}

void CrackerExec(Task* task) {
    TaskWork* w = task->work;
    if (w->mode >= 2 && CrackersOn == 0) w->mode = 0;
    switch (w->mode) {
    case 0: w->mode = 1; break;
    case 1:
        if (CrackersOn != 0) {
            w->spareWord = static_cast<uint16_t>(crt_rand() % 60 + 1);
            w->mode = 2;
        }
        break;
    case 2:
        if (--w->spareWord == 0) w->mode = 3;
        break;
    case 3:
        Fire(w);
        w->mode = 4;
        break;
    case 4:
        w->spareWord = static_cast<uint16_t>(crt_rand() % 30 + 90);
        w->mode = 2;
        break;
    default: break;
    }
}

void CrackerGone(Task* task) {
    for (Task*& c : Crackers)
        if (c == task) c = nullptr;
}

} // namespace

void CrackerMain(Task* task) {
    task->work->mode = 0;
    task->exec = CrackerExec;
    task->display = nullptr;
    task->destructor = CrackerGone;
}

void AL_CreateCrackers() {
    CrackersOn = 0;
    for (int32_t i = 0; i < 4; ++i) {
        Task* task = CreateTask(kTaskWork, 4, CrackerMain);
        Crackers[i] = task;
        if (task == nullptr) continue;
        TaskWork* w = task->work;
        const CrackerNode& node = kCrackerNodes[i];
        w->position = node.position;
        w->rotation = {node.x, node.y, node.z};
        w->scale = {1.5f, 15.0f, 0.0f};  // "Power", "Num"
    }
}

void AL_StartCrackers() {
    CrackersOn = 1;
    CrackerStyle = AL_GetCrackerStyle();
}

int32_t AL_GetCrackersOn() { return CrackersOn; }

Task* AL_RaceCracker(int32_t index) { return index >= 0 && index < 4 ? Crackers[index] : nullptr; }
