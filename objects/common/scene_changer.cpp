/*
 * Turns a touch on a placed box into a change of level or act. InitSceneChanger sizes the box from
 * the placed scale and hands the task to SceneChangerExec, which waits for a hit and passes the
 * destination code to SetSceneChangeByCode. A different level is set as the next one, while
 * another act of the same level is reached by a relative step.
 */
#include "objects/common/scene_changer.h"

#include <cmath>

#include "core/flow/game_state.h"
#include "core/input/game_input.h"
#include "core/flow/stage.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/range_out.h"
#include "platform/sound/music.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/land/land_table.h"
#include "player/player_slots.h"

namespace {

constexpr uint8_t kSceneChangerKind = 6;

} // namespace

int32_t SetSceneChangeByCode(int32_t code) {
    const int32_t level = (code >> 8) & 0xFF;
    const int32_t act = code & 0x0F;
    // A mistyped code must not send the game into a level or act that
    // does not exist.
    if (level >= kLevelCount || act >= kActCount) return 0;
    SetEntrance(static_cast<int8_t>((code >> 4) & 0x0F));
    if (level != CurrentLevel) {
        SetLevelChangeKind(LevelChange::Cleared);
        SetNextLevelAndActOnly(static_cast<uint8_t>(level), static_cast<uint8_t>(act));
        return 1;
    }
    // The act calls take a step, not a target: going from act 2 to act 0 gives -2.
    const int32_t delta = act - CurrentAct;
    DestroyMusicTask();
    ChangeLandAct(static_cast<int8_t>(delta));
    RequestActAdvance(static_cast<uint8_t>(delta));
    ChangeCameraAct(delta);
    ChangeActIfActive(static_cast<int16_t>(delta));
    if (PlayerTaskWorks[0] != nullptr) SetStartPosition(PlayerTaskWorks[0]);
    return 1;
}

void InitSceneChanger(Task* task) {
    TaskWork* tw = task->work;
    // A placed scale of 0 still gives a box: 0 becomes 1, then 5 units. The scale is changed in
    // place, so a second run on the same task would grow the box again.
    tw->scale.x += 1.0f;
    tw->scale.y += 1.0f;
    tw->scale.z += 1.0f;
    const float sx = tw->scale.x * 5.0f, sy = tw->scale.y * 5.0f, sz = tw->scale.z * 5.0f;
    const CollisionEntry box = {0, kShapeBox, 0xB0, 0, 0, {0, 0, 0}, sx, sy, sz, 0, {0, 0, 0}};
    InitCollision(task, &box, 1, kSceneChangerKind);
    if (tw->collision != nullptr) tw->collision->radius = std::sqrt(sx * sx + sy * sy + sz * sz);
    // The box stands on its placed point.
    tw->position.y += sy;
    task->exec = SceneChangerExec;
    task->destructor = NullFunction;
}

void SceneChangerExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    // rotation.z carries the destination code, not an angle. A touch while control is off leaves
    // the box in place for later passes.
    if (tw->collision != nullptr && (tw->collision->flags & kCollisionHit) != 0 && IsControlEnabled() == 1) {
        SetSceneChangeByCode(tw->rotation.z);
        FreeTask(task);
        return;
    }
    RegisterCollision(tw);
}
