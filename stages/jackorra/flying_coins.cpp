/*
 * Keeps the coins in one linked list that a single task steps, ages and draws. CreateFlyingCoin
 * starts that task when none is running and links a new coin in; FlyingCoinsExec frees coins whose
 * life is over and destroys the task once the list is empty. The destructor frees what is left and
 * clears FlyingCoinTask, which lets the next coin start a new task.
 */
#include "stages/jackorra/flying_coins.h"

#include <cmath>

#include "core/draw/model_drawers.h"
#include "core/draw/scene_state.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/common/rings.h"
#include "platform/kv/matrix_stack.h"
#include "stages/jackorra/coin.h"
#include "stages/jackorra/effect_list.h"
#include "stages/jackorra/jackorra.h"

FlyingCoin* FlyingCoinList = nullptr;
Task* FlyingCoinTask = nullptr;

namespace {

constexpr int32_t kSpinRange = 2048;

float Spread(float spread) { return 2.0f * (Random01() - 0.5f) * spread; }
int32_t RandomAngle() { return static_cast<int32_t>(Random01() * 65536.0f); }
// Up to 2048 of 65536 either way, so at most 11.25 degrees a pass on each axis.
int32_t RandomSpin() { return static_cast<int32_t>((Random01() - 0.5f) * 2.0f * kSpinRange); }

void Unlink(FlyingCoin* coin) { FreeEffect(FlyingCoinList, coin); }

} // namespace

int32_t CreateFlyingCoin(const Vec3& position, const Vec3& velocity, float spread, float floor, float drawScale) {
    if (FlyingCoinTask == nullptr) {
        FlyingCoinTask = CreateTask(kTaskWork, 0, InitFlyingCoinTask);
        if (FlyingCoinTask == nullptr) return 0;
        FlyingCoinTask->work->position = position;
    }
    auto* coin = static_cast<FlyingCoin*>(AllocMemory(sizeof(FlyingCoin)));
    // A task created just above may be left with an empty list here; its next exec then destroys
    // it.
    if (coin == nullptr) return 0;
    coin->velocity = {velocity.x + Spread(spread), velocity.y + Spread(spread), velocity.z + Spread(spread)};
    // The coin starts one step along its own velocity, so coins thrown from the same point are
    // already apart when first drawn.
    coin->position = {position.x + coin->velocity.x, position.y + coin->velocity.y, position.z + coin->velocity.z};
    for (int i = 0; i < 3; ++i) {
        coin->rotation[i] = RandomAngle();
        coin->spin[i] = RandomSpin();
    }
    coin->floor = floor;
    coin->life = kFlyingCoinLife;
    coin->bounces = 0;
    coin->drawScale = drawScale;
    PushEffect(FlyingCoinList, coin);
    return 1;
}

int32_t CountFlyingCoins() { return CountEffects(FlyingCoinList); }

void InitFlyingCoinTask(Task* task) {
    task->exec = FlyingCoinsExec;
    task->display = DrawFlyingCoins;
    task->destructor = FreeFlyingCoins;
}

// Coming down fast onto its floor it bounces back up a fifth as fast.
void StepFlyingCoin(FlyingCoin* coin) {
    Vec3& v = coin->velocity;
    v = {v.x * kCoinDrag, v.y * kCoinDrag - kCoinFall, v.z * kCoinDrag};
    Vec3& p = coin->position;
    if (p.y + v.y <= coin->floor && v.y < -kCoinBounceSpeed) {
        // Landing at v.y = -5 gives s = -1 and a new v.y of 4. A coin that reaches its floor at a
        // speed of 4 or less is not stopped and falls on through it.
        const float s = kCoinBounce * v.y;
        v.y = s - v.y;
        ++coin->bounces;
        const float out = std::sqrt(p.x * p.x + p.z * p.z);
        // s is negative, so the coin is pulled toward the x = z = 0 axis by the size of s: at a
        // distance of 10 with s = -1, k is 0.9. The test avoids a division by zero on the axis
        // itself.
        const float k = out > 0.0f ? 1.0f + s / out : 1.0f;
        p.x *= k;
        p.z *= k;
        p.y = coin->floor + 0.0001f * v.y;
    }
    p = {p.x + v.x, p.y + v.y, p.z + v.z};
    for (int i = 0; i < 3; ++i) coin->rotation[i] += coin->spin[i];
}

void FlyingCoinsExec(Task* task) {
    for (FlyingCoin* coin = FlyingCoinList; coin != nullptr;) {
        // Read before the step, since Unlink may free the coin.
        FlyingCoin* next = coin->next;
        StepFlyingCoin(coin);
        if (--coin->life <= 0) Unlink(coin);
        coin = next;
    }
    if (FlyingCoinList == nullptr) {
        DestroyTask(task);
        return;
    }
    DrawFlyingCoins(task);
}

// Drawn a little toward the camera; a ring until it first bounces, then a coin.
void DrawFlyingCoins(Task* task) {
    (void)task;
    if (LogicPassesLeft != 0) return;
    const Vec3 eye = CameraView != nullptr ? CameraView->position : Vec3{0, 0, 0};
    for (const FlyingCoin* coin = FlyingCoinList; coin != nullptr; coin = coin->next) {
        // Without a ring model the coin model is used from the start; with neither, the coin is
        // skipped but still flies and ages.
        const bool ring = coin->bounces == 0 && RingModel != nullptr;
        if (!ring && HallCoinModel == nullptr) continue;
        if (!ring) GetJackorraTexlist(kHallTexlistId);
        kvPushMatrix(nullptr);
        // A coin 100 from the eye is drawn 70 from it on the same line of sight, and so looks
        // larger.
        kvTranslate(nullptr, eye.x + kCoinNearCamera * (coin->position.x - eye.x),
                    eye.y + kCoinNearCamera * (coin->position.y - eye.y), eye.z + kCoinNearCamera * (coin->position.z - eye.z));
        if (coin->drawScale != 1.0f) kvScale(nullptr, coin->drawScale, coin->drawScale, coin->drawScale);
        kvRotateY(nullptr, coin->rotation[1]);
        kvRotateZ(nullptr, coin->rotation[2]);
        kvRotateX(nullptr, coin->rotation[0]);
        if (ring) DrawObjectCulled(RingModel, kCoinRingScale);
        else DrawModelCulled(HallCoinModel, 1.0f);
        kvPopMatrix1();
    }
}

void FreeFlyingCoins(Task* task) {
    while (FlyingCoinList != nullptr) Unlink(FlyingCoinList);
    if (FlyingCoinTask == task) FlyingCoinTask = nullptr;
}
