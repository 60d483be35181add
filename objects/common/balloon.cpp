/*
 * Runs the balloon as a state machine on the task's mode: set up, wait, catch, rise, remove.
 * BalloonMain does one step and then draws. While waiting, the balloon bobs and looks for player 0
 * as Ryn; once she is within 8 units of the basket point, the stage timer stops, the stage is
 * cleared and the catch and rise steps set her position. The lift is kept as an offset from the
 * task's position, which stays unchanged here.
 */
#include "objects/common/balloon.h"

#include "core/draw/drawing.h"
#include "core/game_random.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "core/frame.h"
#include "core/flow/stage.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_runtime.h"
#include "frontend/hud/hud.h"
#include "objects/ground_query.h"
#include "objects/range_out.h"
#include "platform/kv/math.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/music.h"
#include "player/collision/collision_info.h"
#include "player/player_requests.h"
#include "player/player_slots.h"


namespace {

constexpr uint8_t kBalloonKind = 4;
constexpr uint8_t kCaughtAction = 12;
constexpr float kCatchDistanceSq = 8.0f * 8.0f;
constexpr float kTopOffset = 344.0f;

const CollisionEntry kBalloonShapes[2] = {
    {0, kShapeSphere, 0x77, 0, 0, {0, 17.0f, 0}, 17.0f, 0, 0, 0, {0, 0, 0}},
    {0, kShapeUprightCylinder, 0x77, 0, 0, {0, 0, 0}, 1.0f, 20.0f, 0, 0, {0, 0, 0}},
};

// The bob counter; from the catch on the same word holds the rise speed.
uint32_t& Counter(TaskWork* tw) { return tw->objectWord; }
float& RiseSpeed(TaskWork* tw) { return tw->objectFloat; }
float& Offset(TaskWork* tw) { return tw->workFloatB; }

// The mask wraps the angle at 65536, so a step of 2048 repeats after 32 counts and a step of 256
// after 256.
Angle Turn(uint32_t t, uint32_t add, uint32_t step) { return static_cast<Angle>(((t + add) * step) & 0xFFFF); }

// Width and height vary between 0.95 and 1.05, a quarter cycle apart. Neither comes near 0, which
// the divisions in BalloonDisplay need.
void SwayAndBreathe(TaskWork* tw) {
    const uint32_t t = Counter(tw);
    tw->rotation.z = static_cast<Angle>(kvCos(Turn(t, 2000, 200)) * 4096.0f);
    tw->scale.x = 1.0f - kvCos(Turn(t, 0, 2048)) * 0.05f;
    tw->scale.y = 1.0f - kvSin(Turn(t, 0, 2048)) * 0.05f;
}

void HoldRynInBasket(TaskWork* tw) {
    if (PlayerTaskWorks[0] == nullptr) return;
    SetPlayerPosition(0, tw->position.x, tw->position.y + Offset(tw) - 24.0f, tw->position.z);
}

void BalloonSetup(Task* task) {
    TaskWork* tw = task->work;
    task->display = BalloonDisplay;
    task->destructor = NullFunction;
    InitCollision(task, kBalloonShapes, 2, kBalloonKind);
    tw->mode = kBalloonWaiting;
    // A random start gives balloons set up together different phases.
    Counter(tw) = static_cast<uint32_t>(Random01() * 100.0f);
    Offset(tw) = 0.0f;
    tw->rotation.z = 0;
    tw->scale = {1.0f, 1.0f, 1.0f};
}

void BalloonWaitExec(Task* task) {
    TaskWork* tw = task->work;
    if (GetGlobalStopFlags() == 0) {
        Offset(tw) = kvSin(Turn(Counter(tw), 800, 256)) * 4.0f;
        SwayAndBreathe(tw);
        ++Counter(tw);
        const TaskWork* p0 = PlayerTaskWorks[0];
        if (p0 != nullptr && GetPlayerCharacter(0) == Character::Ryn) {
            const float dx = p0->position.x - tw->position.x;
            const float dy = p0->position.y - (tw->position.y + Offset(tw) - 22.0f);
            const float dz = p0->position.z - tw->position.z;
            if (dx * dx + dy * dy + dz * dz < kCatchDistanceSq) {
                tw->mode = kBalloonCatching;
                RequestPlayerAction(0, kCaughtAction);
                // Overwrites the counter, which shares this word, so it must come after the
                // counter's last use in this step.
                RiseSpeed(tw) = -1.5f;
                StopStageTimer();
                StageClear();
            }
        }
    }
    RegisterCollision(tw);
}

// The balloon dips as it takes the player into its basket, then starts up.
void BalloonCatch(TaskWork* tw) {
    // The speed climbs from -1.5 by 0.15 a step, so the dip takes about ten steps and ends 0.15 *
    // 55 = 8.25 below the offset at the catch.
    Offset(tw) += RiseSpeed(tw);
    HoldRynInBasket(tw);
    RiseSpeed(tw) += 0.15f;
    if (RiseSpeed(tw) > 0.0f) tw->mode = kBalloonRising;
}

// It rises with the player until the clear's event takes over.
void BalloonRise(TaskWork* tw) {
    SwayAndBreathe(tw);
    // The gain per step swings between -0.1 and 0.4, 0.15 on average, so the balloon rises in
    // surges. The limit is tested before the addition, so the offset can end slightly above 344.
    if (Offset(tw) < kTopOffset) Offset(tw) += (kvSin(Turn(Counter(tw), 0, 200)) * 0.5f + 0.3f) * 0.5f;
    ++Counter(tw);
    HoldRynInBasket(tw);
    if (IsEventRunning()) tw->mode = kBalloonRemove;
}

} // namespace

void BalloonMain(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case kBalloonInit: BalloonSetup(task); break;
    case kBalloonWaiting: BalloonWaitExec(task); break;
    case kBalloonCatching: BalloonCatch(tw); break;
    case kBalloonRising: BalloonRise(tw); break;
    // Also takes kBalloonRemove. The return skips drawing a killed object.
    default: KillObjectAndForget(task); return;
    }
    BalloonDisplay(task);
}

void BalloonDisplay(Task* task) {
    if (LogicPassesLeft != 0) return;
    TaskWork* tw = task->work;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y + Offset(tw), tw->position.z);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    kvScale(nullptr, tw->scale.x, tw->scale.y, 1.0f);
    if (BalloonModel != nullptr) DrawObjectTree(BalloonModel);
    // The basket hangs straight: undo the sway and the breathing.
    kvScale(nullptr, 1.0f / tw->scale.x, 1.0f / tw->scale.y, 1.0f);
    // The rotation is undone after the scale, the reverse of how they were applied, so that only
    // the translation is left.
    if (tw->rotation.z) kvRotateZ(nullptr, -tw->rotation.z);
    if (BalloonBasketModel != nullptr) DrawObjectTree(BalloonBasketModel);
    if (BalloonRopeModel != nullptr) {
        kvScale(nullptr, 0.5f, 1.0f, 0.5f);
        kvScale(nullptr, 1.0f, 2.0f, 1.0f);
        // This shift comes after the scaling, so -9 moves the rope 18 units down.
        kvTranslate(nullptr, 0.0f, -9.0f, 0.0f);
        DrawObjectTree(BalloonRopeModel);
    }
    kvPopMatrix1();
    if (const float size = BalloonShadowSize(Offset(tw)); size > 0.0f) DrawDropShadow(tw, size);
}

float BalloonShadowSize(float offset) {
    // The shadow shrinks as the balloon lifts and is gone once the lift
    // passes its size; below zero it would come back mirrored and growing.
    const float size = 4.8f - offset;
    // A dip enlarges the shadow: offset -4 gives 8.8, offset 4 gives 0.8.
    return size > 0.0f ? size : 0.0f;
}
