/*
 * Moves the stage on to its next act, either at once when a player touches a trigger object or
 * after a delay run by a countdown task. Both routes end in AdvanceAct, but only the countdown
 * also destroys the music task and frees itself. Each stateful task uses its work's mode as a
 * first-pass flag, with 0 meaning not yet set up.
 */
#include "stages/aerolune/act_change.h"

#include <cstdint>

#include "core/flow/game_state.h"
#include "core/flow/stage.h"
#include "core/ids.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/range_out.h"
#include "platform/kv/callbacks.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/land/land_table.h"
#include "player/player_effects.h"
#include "player/player_slots.h"

namespace {

constexpr int16_t kAdvanceDelay = 60;
constexpr uint8_t kTriggerKind = 4, kPlayerKind = 0;

void NoDestructor(Task*) {}

// The countdown of an act step, in the spare half-word.
int16_t& Countdown(TaskWork* tw) { return tw->spareHalf; }

bool TouchedByPlayer(const TaskWork* tw) {
    const CollisionInfo* c = tw->collision;
    return c != nullptr && (c->flags & kCollisionHit) && c->lastOther != nullptr && c->lastOther->kind == kPlayerKind;
}

bool HeldByPlayer0(const Task* task) {
    const PlayerWork* pw = PlayerWorks[0];
    return pw != nullptr && pw->heldObject == task;
}

// An empty slot 0 counts as not missing, so a countdown goes on without a player.
bool Player0Missing() {
    const PlayerWork* pw = PlayerWorks[0];
    return pw != nullptr && (pw->effectBits & kEffectMiss) != 0;
}

// Both act steps count down from their first pass; true when the act moves on.
bool CountDown(Task* task) {
    // The first pass only loads 60 and does not decrement, so the act changes on the 61st call,
    // when the count goes from 1 to 0.
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        tw->mode = 1;
        Countdown(tw) = kAdvanceDelay;
        return false;
    }
    if (--Countdown(tw) > 0) return false;
    DestroyMusicTask();
    AdvanceAct();
    FreeTask(task);
    return true;
}

} // namespace

void AdvanceAct() {
    ChangeLandAct(1);
    RequestActAdvance(1);
    ChangeCameraAct(1);
    ChangeActIfActive(1);
    SetStartPosition(PlayerTaskWorks[0]);
}

void NextActMain(Task* task) {
    static const CollisionEntry kTrigger = {0, kShapeUprightCylinder, 0x77, 0, 0, {0, 0, 0}, 20.0f, 20.0f, 0, 0, {0, 0, 0}};
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        if (ReturnZero() != 0) return;
        InitCollision(task, &kTrigger, 1, kTriggerKind);
        task->destructor = NoDestructor;
        tw->mode = 1;
        return;
    }
    if (TouchedByPlayer(tw)) AdvanceAct();
    // While player 0 holds this object it is not registered for collision.
    if (!HeldByPlayer0(task)) RegisterCollision(tw);
}

void ActAdvanceTask(Task* task) {
    // Must come before CountDown, which sets mode to 1; that limits the voice to the first pass.
    if (task->work->mode == 0 && GetCurrentCharacter() == Character::Zibex) PlayVoice(1493);
    CountDown(task);
}

void ActAdvanceTaskUnlessMiss(Task* task) {
    // Tested before the count, so a miss on the very pass that would reach 0 still cancels the act
    // change.
    if (task->work->mode != 0 && Player0Missing()) {
        FreeTask(task);
        return;
    }
    CountDown(task);
}

void EngineSoundMain(Task* task) {
    const TaskWork* tw = task->work;
    PlaySoundAt(984, task, 1, 48, 2, tw->position.x, tw->position.y, tw->position.z);
}
