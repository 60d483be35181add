// The first garden's own hint box: it bobs over the grass, turns to face a
// player who comes up to it from the front, lights up, and when he talks to
// it turns the camera on itself and opens the garden's hint reader.
#include <cmath>
#include <cstdlib>

#include "core/flow/game_state.h"
#include "core/frame.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_runtime.h"
#include "events/message_boxes.h"
#include "frontend/hud/counters.h"
#include "garden/objects/garden_hint_box.h"
#include "garden/ui/hint_reader.h"
#include "objects/common/hints.h"
#include "objects/interact_points.h"
#include "objects/ground_query.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/player_requests.h"
#include "player/player_slots.h"

namespace {

// Runs one hint box as a small state machine on its task's work mode. GardenHintBoxMain builds the
// record and hands over to GardenHintExec, which goes from idle to approach, talk and wait for the
// message, then back to idle; a player who leaves during the approach sends it through turn-back
// instead. The record hangs on the work's extension, and the glow and the reader are child tasks
// run from the box's exec. Waiting and Release are a pair: one lights the box and registers its
// interact point, the other undoes both.
constexpr int32_t kFacingLimit = 5461;  // 30 degrees
constexpr int32_t kTurnNear = 3640;
constexpr int32_t kTurnSettle = 182;
constexpr float kTurnRate = 0.00952381f;
constexpr float kInteractRange = 25.0f;
constexpr int32_t kWakeSound = 14;
constexpr int32_t kGlowSteps = 6;
constexpr float kGlowGrey = 178.0f;
constexpr uint8_t kHintBoxKind = 4;
constexpr int32_t kEventSkipFlag = 483;

const CollisionEntry kGardenHintShape = {0, kShapeSphere, 0x77, 0xE0, 0, {-2.5f, -1.5f, 0.0f}, 7.0f, 0, 0, 0, {0, 0, 0}};

struct GlowWork {
    float value;
    int32_t stepsLeft;
    int32_t direction;  // 1 on, 0 off
};

int32_t Signed16(int32_t a) { return static_cast<int16_t>(a & 0xFFFF); }
uint32_t* InteractFlag(TaskWork* tw) { return &tw->objectWord; }

// The multiplication puts the same grey in all three colour bytes: value 1 gives 178 and so
// 0xFFB2B2B2, 0.5 gives 0xFF595959. The value must stay within 0 to 1 so that the grey fits its
// byte.
void SetGlowColour(GardenHintWork* g, float value) {
    if (g->box.modelCopy == nullptr || g->box.modelCopy->materials == nullptr) return;
    const auto v = static_cast<uint32_t>(value * kGlowGrey);
    g->box.modelCopy->materials[kHintBoxScreenMaterial].diffuse = 0xFF000000u | v * 0x010101u;
}

void GlowExec(Task* task) {
    GlowWork* glow = task->motionWork->As<GlowWork>();
    GardenHintWork* g = AL_GetGardenHintWork(task->parent);
    if (g == nullptr || glow->stepsLeft <= 0) return;
    glow->value += glow->direction ? 1.0f / kGlowSteps : -1.0f / kGlowSteps;
    // Six additions of a sixth need not land exactly on 1 or 0, so the last step sets the end
    // value outright.
    if (--glow->stepsLeft == 0) glow->value = glow->direction ? 1.0f : 0.0f;
    SetGlowColour(g, glow->value);
}

// Turns toward the goal with the box's easing; true once it faces it.
bool Turn(TaskWork* tw, GardenHintWork* g, int32_t goal) {
    const int32_t d = Signed16(goal - tw->rotation.y);
    const int32_t last = g->box.turnSpeed;
    // The step keeps 6/7 of the last speed and adds 1/105 of the angle left. From rest with 10000
    // to go it is 95, then with 9905 left it is 175. The turn counts as done within about 20
    // degrees and at under 1 degree a step, and the box stops there without snapping to the goal.
    int32_t step = static_cast<int32_t>(static_cast<float>(d - last * 15) * kTurnRate + static_cast<float>(last));
    const bool turned = std::abs(d) < kTurnNear && std::abs(step) < kTurnSettle;
    if (turned) step = 0;
    tw->rotation.y += step;
    g->box.turnSpeed = step;
    return turned;
}

// Range is measured on the ground only, from the player's history if there is any, else from his
// position. The front is 30 degrees either side of homeYaw, not of the box's present heading, so
// turning to follow him doesn't widen the arc.
bool PlayerNear(Task* box, float range) {
    TaskWork* tw = box->work;
    GardenHintWork* g = AL_GetGardenHintWork(box);
    const TaskWork* p0 = PlayerTaskWorks[0];
    Vec3 at{};
    if (p0 == nullptr || GetPlayerHistory(0, 0, &at, nullptr) == 0) at = p0 != nullptr ? p0->position : at;
    if (p0 == nullptr) return false;
    const float dx = at.x - tw->position.x, dz = at.z - tw->position.z;
    if (std::sqrt(dx * dx + dz * dz) > range) return false;
    HintBoxFacePlayer(box);
    if (std::abs(Signed16(g->box.wantedYaw - g->box.homeYaw)) > kFacingLimit) return false;
    if ((p0->flags & 0x3) == 0) return false;
    if (p0->mode > 2 && (p0->flags & 0x800) == 0) return false;
    return !(GetCurrentCharacter() == 0 && (p0->flags & 0x200) != 0);
}

void Release(Task* box) {
    AL_SetHintGlow(box, 0);
    if (!IsEventRunning()) ClearPlayerLook(0);
    RemoveInteractPoint(InteractId(box));
}

void Waiting(Task* box) {
    TaskWork* tw = box->work;
    if (!PlayerNear(box, AL_GetGardenHintWork(box)->box.talkRange)) return;
    tw->mode = kHintBoxApproach;
    AL_SetHintGlow(box, 1);
    if (!IsEventRunning()) {
        SetPlayerLookAtAngle(0, &tw->position);
        PlaySound(kWakeSound, nullptr, 0, 0);
    }
    *InteractFlag(tw) = 0;
    // The flag is cleared before the point is registered; left set from the last talk, it would
    // make Near start a new one at once.
    RegisterInteractPoint(InteractId(box), &tw->position.x, nullptr, InteractFlag(tw), 0, kInteractRange);
}

// The player is let go 10 units further out than he is noticed, so standing on the edge doesn't
// make the box wake and sleep by turns. With a body radius of 5 he wakes it at 20 and loses it
// past 30.
void Near(Task* box) {
    TaskWork* tw = box->work;
    GardenHintWork* g = AL_GetGardenHintWork(box);
    if (!PlayerNear(box, g->box.talkRange + 10.0f)) {
        tw->mode = kHintBoxTurnBack;
        Release(box);
        return;
    }
    Turn(tw, g, g->box.wantedYaw);
    if (*InteractFlag(tw) != 0) {
        StopStageTimer();
        tw->mode = kHintBoxTalk;
    }
}

// This is run again on each drawn pass until the turn is done, and only then are the reader and
// camera started. If the hint can't be fetched, the one from set-up stays.
void StartTalk(Task* box) {
    TaskWork* tw = box->work;
    GardenHintWork* g = AL_GetGardenHintWork(box);
    if (!Turn(tw, g, g->box.wantedYaw)) return;
    HintRecord fresh{};
    if (GetStageHint(static_cast<int32_t>(tw->scale.z), &fresh)) g->box.hint = fresh;
    g->reader = CreateChildTask(kTaskSmallWork, AL_HintReaderTask, box);
    HintBoxCamera(box);
    tw->mode = kHintBoxWaitMessage;
}

// With no reader the talk ends at once. The mode goes to idle before Waiting is called, because
// Waiting may move it straight on to approach for a player still in place. The timer stopped in
// Near and the camera taken in StartTalk are given back here.
void Talking(Task* box) {
    TaskWork* tw = box->work;
    GardenHintWork* g = AL_GetGardenHintWork(box);
    Turn(tw, g, g->box.wantedYaw);
    if (g->reader != nullptr && AL_IsHintReaderDone(g->reader) == 0) return;
    if (g->reader != nullptr) FreeTask(g->reader);
    g->reader = nullptr;
    tw->spareByteB = 0;
    tw->mode = kHintBoxIdle;
    Release(box);
    Waiting(box);
    StartStageTimer();
    RestoreCameraMode();
}

// A returning player isn't looked for until the box has turned home; then Waiting is tried on the
// same pass.
void Leaving(Task* box) {
    GardenHintWork* g = AL_GetGardenHintWork(box);
    if (Turn(box->work, g, g->box.homeYaw)) box->work->mode = kHintBoxIdle;
    if (box->work->mode == kHintBoxIdle) Waiting(box);
}

void GardenHintExec(Task* box) {
    if (IsEventRunning() && !GetEventFlag(kEventSkipFlag)) return;
    TaskWork* tw = box->work;
    GardenHintWork* g = AL_GetGardenHintWork(box);
    if (LogicPassesLeft == 0) {
        switch (tw->mode) {
        case kHintBoxIdle: Waiting(box); break;
        case kHintBoxApproach: Near(box); break;
        case kHintBoxTalk: StartTalk(box); break;
        case kHintBoxWaitMessage: Talking(box); break;
        case kHintBoxTurnBack: Leaving(box); break;
        default: break;
        }
        // At 728 of 65536 a step, one bob takes about 90 steps and moves 1.5 either side of
        // baseHeight.
        g->box.hoverAngle += 728;
        tw->position.y = g->box.baseHeight + kvSin(g->box.hoverAngle) * 1.5f;
        g->box.shadowOffset = g->box.groundHeight - tw->position.y + 0.3f;
        HintBoxDisplay(box);
    }
    RegisterCollision(tw);
    RunChildTasks(box);
}

void GardenHintDestructor(Task* box) {
    GardenHintWork* g = AL_GetGardenHintWork(box);
    if (g == nullptr) return;
    FreeModelCopy(&g->box);
    RemoveInteractPoint(InteractId(box));
    FreeMemory(g);
    // With this cleared, AL_GetGardenHintWork answers null instead of the freed record, and
    // GlowExec and AL_SetHintGlow check for that.
    box->work->extension = nullptr;
}

} // namespace

GardenHintWork* AL_GetGardenHintWork(Task* box) {
    return box != nullptr && box->work != nullptr ? static_cast<GardenHintWork*>(box->work->extension) : nullptr;
}

void AL_SetHintGlow(Task* box, int32_t on) {
    GardenHintWork* g = AL_GetGardenHintWork(box);
    if (g == nullptr) return;
    const int32_t direction = on != 0 ? 1 : 0;
    if (Task* glow = g->glow; glow != nullptr) {
        GlowWork* w = glow->motionWork->As<GlowWork>();
        if (w->stepsLeft > 0 && w->direction == direction) return;
        // Turning round takes as many steps as were already made: 2 up with 4 left becomes 2 down.
        // When Talking puts a lit box out and Waiting lights it again at once, 0 left becomes 6
        // and then 0, so the glow doesn't flicker.
        w->stepsLeft = kGlowSteps - w->stepsLeft;
        w->direction = direction;
        return;
    }
    g->glow = CreateChildTask(kTaskMotionWork, GlowExec, box);
    if (g->glow == nullptr) {
        SetGlowColour(g, direction ? 1.0f : 0.0f);
        return;
    }
    *g->glow->motionWork->As<GlowWork>() = GlowWork{0.0f, kGlowSteps, 1};
}

void GardenHintBoxMain(Task* box) {
    TaskWork* tw = box->work;
    HintRecord hint{};
    // Without its hint the box waits in set-up and asks again next frame.
    if (!GetStageHint(static_cast<int32_t>(tw->scale.z), &hint)) return;
    auto* g = static_cast<GardenHintWork*>(AllocMemoryZero(1, sizeof(GardenHintWork)));
    Model* copy = g != nullptr ? CopyHintBoxModel() : nullptr;
    // This catches a failed record as well as a failed model, since no copy is made without a
    // record. The destructor isn't installed yet, so the record is freed by hand.
    if (copy == nullptr) {
        FreeMemory(g);
        FreeTask(box);
        return;
    }
    g->box.modelCopy = copy;
    g->box.hint = hint;
    g->box.homeYaw = tw->rotation.y;
    g->box.wantedYaw = tw->rotation.y;
    g->box.baseHeight = tw->position.y;
    g->box.groundHeight = GetGroundHeightAt(tw->position.x, tw->position.y, tw->position.z, nullptr);
    const PlayerWork* pw = GetPlayerWork(0);
    g->box.talkRange = (pw != nullptr ? pw->physics[PhysParam::BodyRadius] : 0.0f) + 15.0f;
    tw->extension = g;
    tw->mode = kHintBoxIdle;
    InitCollision(box, &kGardenHintShape, 1, kHintBoxKind);
    box->exec = GardenHintExec;
    box->display = HintBoxDisplay;
    box->destructor = GardenHintDestructor;
}

Task* AL_CreateGardenHintBox() {
    Task* box = CreateTask(kTaskWork, 2, GardenHintBoxMain);
    if (box == nullptr) return nullptr;
    box->work->position = {-40.0f, 20.0f, -40.0f};
    box->work->rotation.y = 0x7800;
    box->work->scale = {40.0f, 10.0f, 3.0f};
    return box;
}
