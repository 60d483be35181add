// The black market's three decorations: each plays one of its motions in a
// loop at a place of the room, the first choosing its motion once, the
// second now and then breaking into another at the end of a loop.
#include "core/draw/drawing.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/task.h"
#include "core/work.h"
#include "garden/objects/black_market.h"
#include "garden/objects/garden_places.h"
#include "platform/kv/math.h"
#include "platform/kv/matrix_stack.h"

namespace {

struct MotionRow {
    float speed;   // frames a frame
    float frames;  // the motion's length
};
constexpr MotionRow kDecoA[3] = {{0.3f, 16.0f}, {0.15f, 8.0f}, {0.1f, 16.0f}};
constexpr MotionRow kDecoB[3] = {{0.2f, 8.0f}, {0.1f, 18.0f}, {0.35f, 16.0f}};
constexpr MotionRow kDecoC = {0.7f, 4.0f};
constexpr Vec3 kPlaces[3] = {{-5.4f, 0.0f, -11.5f}, {0.0f, 0.0f, -11.9f}, {-2.4f, 3.4f, -9.0f}};
// Our stand-ins show a motion as a sway of their own size.
constexpr float kSway[3] = {0.15f, 0.3f, 0.5f};

MarketDecoWork* DecoOf(const Task* task) {
    return task != nullptr && task->motionWork != nullptr ? task->motionWork->As<MarketDecoWork>() : nullptr;
}

void Play(MarketDecoWork& d, int32_t motion, const MotionRow& row) {
    d.motion = motion;
    d.speed = row.speed;
    d.frames = row.frames;
    d.frame = 0.0f;
}

// Moves the frame on; true when the loop came round.
bool Advance(MarketDecoWork& d) {
    d.frame += d.speed;
    if (d.frame < d.frames) return false;
    d.frame -= d.frames;
    return true;
}

void DecoDisplay(Task* task, int32_t which) {
    const MarketDecoWork* d = DecoOf(task);
    const Vec3& p = task->work->position;
    const float phase = d->frames > 0.0f ? d->frame / d->frames : 0.0f;
    const float sway = kvSin(static_cast<Angle>(phase * 65536.0f)) * kSway[d->motion < 3 ? d->motion : 0];
    ResetMaterial();
    kvPushMatrixDup();
    kvTranslate(nullptr, p.x, p.y + sway, p.z);
    kvRotateY(nullptr, static_cast<int32_t>(phase * 4096.0f) * d->motion);
    DrawObjectTree(AL_GardenPlaceModels().marketDeco[which]);
    kvPopMatrix1();
}

void DecoAExec(Task* task) {
    MarketDecoWork* d = DecoOf(task);
    TaskWork* w = task->work;
    if (w->mode == 0) {
        const float r = Random01();
        const int32_t motion = r < 0.4f ? 0 : r < 0.8f ? 1 : 2;
        Play(*d, motion, kDecoA[motion]);
        w->mode = 1;
    }
    Advance(*d);
    if (LogicPassesLeft == 0) DecoDisplay(task, 0);
}

void DecoBExec(Task* task) {
    MarketDecoWork* d = DecoOf(task);
    TaskWork* w = task->work;
    if (w->mode == 0) {
        Play(*d, 0, kDecoB[0]);
        w->mode = 1;
    }
    if (Advance(*d)) {
        const float r = Random01();
        const int32_t motion = r < 0.05f ? 1 : r < 0.1f ? 2 : 0;
        Play(*d, motion, kDecoB[motion]);
    }
    if (LogicPassesLeft == 0) DecoDisplay(task, 1);
}

void DecoCExec(Task* task) {
    MarketDecoWork* d = DecoOf(task);
    TaskWork* w = task->work;
    if (w->mode == 0) {
        Play(*d, 0, kDecoC);
        w->mode = 1;
    }
    Advance(*d);
    if (LogicPassesLeft == 0) DecoDisplay(task, 2);
}

Task* CreateDeco(Task* stageTask, TaskFunc exec, int32_t which) {
    Task* task = CreateChildTask(kTaskWork | kTaskMotionWork, exec, stageTask);
    if (task == nullptr) return nullptr;
    task->work->position = kPlaces[which];
    *DecoOf(task) = MarketDecoWork{};
    return task;
}

} // namespace

Task* AL_CreateMarketDecoA(Task* stageTask) { return CreateDeco(stageTask, DecoAExec, 0); }
Task* AL_CreateMarketDecoB(Task* stageTask) { return CreateDeco(stageTask, DecoBExec, 1); }
Task* AL_CreateMarketDecoC(Task* stageTask) { return CreateDeco(stageTask, DecoCExec, 2); }
const MarketDecoWork* AL_GetMarketDecoWork(const Task* deco) { return DecoOf(deco); }
