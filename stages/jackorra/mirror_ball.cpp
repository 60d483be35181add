#include "stages/jackorra/mirror_ball.h"

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stage_lights.h"
#include "core/draw/stand_in_models.h"
#include "core/frame.h"
#include "core/level_state.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "player/collision/collision_info.h"
#include "stages/jackorra/jackorra.h"

ObjectNode* MirrorBallModel = nullptr;

namespace {

constexpr uint8_t kKindCollision = 4;
const CollisionEntry kBallSphere = {0, kShapeSphere, 0x77, 0, 0, {0, 0, 0}, kMirrorBallRadius, 0, 0, 0, {0, 0, 0}};

// The level and act it was made in, in word B's low half; the light turn
// it found then in the high half.
uint16_t& MadeIn(TaskWork* tw) { return tw->workHalvesB[0]; }
uint16_t& SavedLightAngle(TaskWork* tw) { return tw->workHalvesB[1]; }

uint16_t HereNow() { return static_cast<uint16_t>(CurrentLevel * 256 + CurrentAct); }

// The hall's lights turn about y only; only the ball turns them here.
void TurnHallLights(uint16_t turn) {
    JackorraState.lightTurn = turn;
    SetStageLightAngles(turn, 0);
}

} // namespace

int32_t MirrorBallStep(float parameter) { return static_cast<int32_t>((parameter + 2.0f) * 65536.0f / 360.0f); }
uint16_t MirrorBallSavedLightAngle(const TaskWork* tw) { return tw->workHalvesB[1]; }

void MirrorBallMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kMirrorBallRangeSq)) return;
    TaskWork* tw = task->work;
    InitCollision(task, &kBallSphere, 1, kKindCollision);
    MadeIn(tw) = HereNow();
    // The whole turn is kept, so the lights stand as they stood when it goes.
    SavedLightAngle(tw) = JackorraState.lightTurn;
    task->exec = MirrorBallExec;
    task->display = MirrorBallDisplay;
    task->destructor = MirrorBallDestructor;
}

// The ball spins and the hall's lights turn with it.
void MirrorBallExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kMirrorBallRangeSq)) return;
    TaskWork* tw = task->work;
    tw->rotation.y = (tw->rotation.y + MirrorBallStep(tw->scale.x)) & 0xFFFF;
    MirrorBallDisplay(task);
    RegisterCollision(tw);
    if (MadeIn(tw) == HereNow()) TurnHallLights(static_cast<uint16_t>(tw->rotation.y));
}

void MirrorBallDisplay(Task* task) {
    TaskWork* tw = task->work;
    if (LogicPassesLeft != 0 || MirrorBallModel == nullptr || CheckObjectVisible(&tw->position, kMirrorBallSeen) == 0)
        return;
    GetJackorraTexlist(kHallTexlistId);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    DrawObjectCulled(MirrorBallModel, 1.0f);
    kvPopMatrix1();
}

void MirrorBallDestructor(Task* task) {
    TaskWork* tw = task->work;
    if (MadeIn(tw) == HereNow()) TurnHallLights(SavedLightAngle(tw));
}

// A silver ball of facets: two boxes crossed at an eighth turn.
void BuildMirrorBallModel() {
    ObjectNode* a = stand_in::BoxNode(stand_in::Sphere({0, 0, 0}, 70.0f), 0xFFD8D8E8);
    ObjectNode* b = stand_in::BoxNode(stand_in::Sphere({0, 0, 0}, 70.0f), 0xFFB0B0C8);
    b->rotation[1] = 8192;
    MirrorBallModel = stand_in::Group({a, b});
}
