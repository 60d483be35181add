/*
 * Runs a checkpoint that player 0 sets off by touch, and keeps the restart record that later puts
 * the player back there. SavePointMain moves each save point from set-up to waiting, spinning and
 * passed; the touch stores position, angles and stage time in Restart and sets the posts turning
 * at a rate taken from the player's speed. Each save point has its own work block, while the
 * model, its post nodes and Restart are shared. Current tells the node hook whose angles to draw,
 * so it must be set before the model is drawn. One whose set entry is already cleared starts out
 * as passed.
 */
#include "objects/common/save_point.h"

#include <cmath>
#include <cstdlib>

#include "objects/small_work_block.h"
#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/flow/game_state.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "core/frame.h"
#include "core/task.h"
#include "frontend/hud/hud.h"
#include "objects/effects/draw_helpers.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/object_movement.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_effects.h"
#include "player/player_slots.h"

// One record for the whole game: a newly touched save point overwrites the one before. It counts
// only for the act stored in it.
RestartRecord Restart;
ObjectNode* SavePointModel;
ObjectNode* SavePointPostNodes[2];

namespace {

uint32_t UnlockAnnouncementShown;

// A touch leads from waiting to spinning, and posts at rest lead to passed. A value outside this
// list makes SavePointMain remove the object.
enum SavePointMode : int8_t { kSetUp = 0, kWaiting = 1, kSpinning = 2, kPassed = 3, kDrawOnly = 4 };

// Angles and speeds are in units of 65536 to a full turn, the speeds per pass.
struct SavePointWork {
    uint32_t flags;
    int32_t tilt;
    int32_t spin;
    int32_t roll;
    int32_t tiltSpeed;
    int32_t spinSpeed;
    Task* postA;
    Task* postB;
    float colour[3];
    int32_t timerDisplay;
    int32_t sparkles;
};

constexpr Vec3 kPostOffsets[2] = {{-15.0f, 9.8f, 0.0f}, {15.0f, 9.8f, 0.0f}};
// About 20 degrees a pass. Once the spin is slower than this, the posts begin to tilt back.
constexpr int32_t kSpinSettle = 3640;
constexpr int32_t kTimeDisplayPasses = 300;
constexpr int32_t kSavePointSound = 10;
constexpr int32_t kMaxSparkles = 3;
constexpr uint8_t kSavePointCollisionKind = 4;
const CollisionEntry kSavePointEntry = {0, kShapeBox, 0, 0, 0, {0.0f, 6.0f, 1.0f}, 12.0f, 4.0f, 0.5f, 0, {0, 0, 0}};
constexpr uint32_t kWaitingTexture = 59;
constexpr uint32_t kPassedTexture = 60;

SavePointWork* Current; // the save point being run or drawn
// Filled on first use from the screen scale and kept from then on.
NumberLayout TimeLayout;
bool TimeLayoutSet;

SavePointWork* WorkOf(Task* task) {
    return SmallWorkRecord<SavePointWork>(task);
}

// Hangs a zeroed work block in the task's small-work slot; null, with nothing
// hung, when the block cannot be allocated or the task has no slot.
SavePointWork* AllocSavePointWork(Task* task) {
    if (task->smallWork == nullptr) return nullptr;
    auto* w = static_cast<SavePointWork*>(AllocMemoryZero(1, sizeof(SavePointWork)));
    if (w != nullptr) SetSmallWorkRecord(task, w);
    return w;
}

// Wraps an angle into -32768..32767, so 40000 becomes -25536. Differences then give the shorter
// way round.
int32_t Signed16(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }

void SavePointPlaceParts(Task* task, SavePointWork* w) {
    Task* posts[2] = {w->postA, w->postB};
    for (int i = 0; i < 2; ++i) {
        if (posts[i] == nullptr || posts[i]->work == nullptr) continue;
        Vec3 off = kPostOffsets[i];
        // The offsets are in the save point's own frame, so they are turned before being added.
        // This runs once, at set-up, and the post tasks keep that place.
        RotateVectorByObjectAngles(task->work, &off);
        posts[i]->work->position = {task->work->position.x + off.x, task->work->position.y + off.y,
                                    task->work->position.z + off.z};
    }
}

int32_t SavePointSpinSpeed(const TaskWork* tw) {
    const PlayerWork* pw = PlayerWorks[0];
    const TaskWork* p0 = PlayerTaskWorks[0];
    if (pw == nullptr || p0 == nullptr) return 0;
    const Vec3& s = pw->localSpeed;
    const float speed = std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z);
    // Ten degrees of spin a pass for each unit of speed: speed 2 gives 20 degrees, which is 3640.
    auto v = static_cast<int32_t>(speed * 10.0f * 65536.0f / 360.0f);
    const int32_t facing = 16384 - p0->rotation.y;
    // A player facing more than a quarter turn away from the save point's own direction spins the
    // posts the other way.
    if (std::abs(Signed16(facing - tw->rotation.y)) > 16384) v = -v;
    return v;
}

// Turns the two post tasks in opposite directions, looks for the touch, and registers the
// collision again for this pass.
void SavePointContact(Task* task, SavePointWork* w) {
    TaskWork* tw = task->work;
    Task* posts[2] = {w->postA, w->postB};
    for (int i = 0; i < 2; ++i) {
        if (posts[i] == nullptr || posts[i]->work == nullptr) continue;
        TaskWork* pt = posts[i]->work;
        pt->rotation.x = tw->rotation.x + w->tilt;
        pt->rotation.y = i == 0 ? tw->rotation.y - w->spin : tw->rotation.y + w->spin;
        pt->rotation.z = tw->rotation.z + w->roll;
    }
    const Task* p0Task = GetPlayerTask(0);
    const bool touchedByPlayer0 =
        p0Task != nullptr && p0Task->work != nullptr && GetLastHitWork(tw) == p0Task->work;
    // Only a waiting save point reacts, so running through again neither stores a new time nor
    // repeats the sound.
    if (tw->mode == kWaiting && touchedByPlayer0) {
        tw->mode = kSpinning;
        w->spinSpeed = SavePointSpinSpeed(tw);
        w->timerDisplay = kTimeDisplayPasses;
        const TaskWork* p0 = PlayerTaskWorks[0];
        const int32_t angles[3] = {p0->rotation.x, p0->rotation.y, p0->rotation.z};
        // The player's own position is stored, not the save point's, so the restart is where the
        // touch happened.
        SetRestartPoint(&p0->position, angles);
        MarkSetEntryCleared(task);
        PlaySound(kSavePointSound, nullptr, 0, 0);
    }
    RegisterCollision(tw);
}

void SavePointSpin(Task* task, SavePointWork* w) {
    TaskWork* p0 = PlayerTaskWorks[0];
    if (p0 == nullptr) return;
    w->spin = Signed16(w->spin + w->spinSpeed);
    w->tilt = Signed16(w->tilt + w->tiltSpeed);
    // The cut to a whole number makes the spin really end: below 200 it loses at least one a pass,
    // and 1 becomes 0.
    w->spinSpeed = static_cast<int32_t>(static_cast<float>(w->spinSpeed) * 0.995f);
    if (std::abs(w->spinSpeed) < kSpinSettle) {
        const int32_t tilt = Signed16(w->tilt);
        const int32_t g = tilt < 8193 ? tilt : 18386 - tilt;
        // The slower the spin, the stronger the pull of the tilt towards 0. With no spin left, a
        // tilt of 8192 gives 3640 * 8192 / -81920 = -364 a pass, and the starting tilt of 16384
        // still gives about -88.
        w->tiltSpeed = static_cast<int32_t>(static_cast<float>(kSpinSettle - std::abs(w->spinSpeed)) *
                                            static_cast<float>(g) * (-1.0f / 81920.0f));
    }
    // Both must be zero: a fast spin has no tilt speed yet, and a finished spin may still be
    // tilting.
    if (w->tiltSpeed == 0 && w->spinSpeed == 0) {
        task->work->mode = kPassed;
        return;
    }
    // One burst at the player on each of the first three spinning passes.
    if (w->sparkles < kMaxSparkles) {
        const Vec3 at = {p0->position.x, p0->position.y + 4.0f, p0->position.z};
        const Vec3 v = {0.0f, -0.3f, 0.0f};
        SpawnSpriteFxSpread(&at, &v, 0.1f, 910);
        ++w->sparkles;
    }
}

void SavePointTimeDisplay(SavePointWork* w) {
    if (!TimeLayoutSet) {
        TimeLayout = {450.0f * ScreenScaleX, 400.0f * ScreenScaleY, 1.0f, 30.0f, 16.0f, 0.0f};
        TimeLayoutSet = true;
    }
    if (w->timerDisplay <= 0) return;
    // Steps of about ten passes. Steps 1, 3 and so on up to 11 are hidden, so from a counter of
    // 181 down the time stays on.
    const int32_t k = (301 - w->timerDisplay) / 10;
    // Counted before the blink test, so hidden passes use up display time as well.
    --w->timerDisplay;
    if (k <= 11 && (k & 1) != 0) return; // the time blinks at first
    // Shows the time stored at the touch, not the running stage clock.
    DrawNumberDigitsB(&TimeLayout, Restart.minutes, Restart.seconds);
}

} // namespace

void SetRestartPoint(const Vec3* position, const int32_t* angles) {
    Restart.minutes = StageTimer.minutes;
    Restart.seconds = StageTimer.seconds;
    Restart.frames = StageTimer.frames;
    Restart.position = *position;
    for (int i = 0; i < 3; ++i) Restart.angles[i] = angles[i];
    Restart.available = 1;
    Restart.stageAct = static_cast<uint16_t>(GetLevelAct());
}

// A record from another act is wiped, not just ignored, so going back to that act later does not
// bring it back. Both sides are cut to 16 bits, as when stored.
uint32_t GetRestartPointIfSameAct() {
    if (Restart.stageAct == static_cast<uint16_t>(GetLevelAct())) return Restart.available;
    ClearRestartPoint();
    return 0;
}

// Does not check that a record exists, so ask GetRestartPointIfSameAct first. Besides returning
// the place it sets the stage clock back to the stored time and takes away all rings.
void GetRestartPoint(Vec3* position, int32_t* angles) {
    *position = Restart.position;
    for (int i = 0; i < 3; ++i) angles[i] = Restart.angles[i];
    StageTimer.minutes = Restart.minutes;
    StageTimer.seconds = Restart.seconds;
    StageTimer.frames = Restart.frames;
    AddRings(static_cast<int16_t>(-GetRings()));
    StartHurtInvulnerability(0);
    // In this one case a fixed x, z and facing replace the stored ones; the height stays as
    // stored.
    if (CurrentLevel == Level::Lumifair && CurrentAct == 2 && CurrentCharacter == Character::Ryn) {
        position->x = 752.0f;
        position->z = -568.0f;
        angles[0] = 0;
        angles[1] = 35000;
        angles[2] = 0;
    }
}

void ClearRestartPoint() { Restart = {}; }

uint32_t IsUnlockAnnouncementShown() { return UnlockAnnouncementShown; }

// The slot is emptied after the block is freed, so WorkOf does not return a dead pointer.
void FreeSmallWorkBuffer(Task* task) {
    if (task->smallWork == nullptr) return;
    FreeMemory(SmallWorkRecord<void>(task));
    SetSmallWorkRecord(task, nullptr);
}

// Set-up takes a pass of its own, without drawing or collision. A change of mode inside a case
// takes effect on the next pass.
void SavePointMain(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    SavePointWork* w = WorkOf(task);
    Current = w;
    if (tw->mode != kSetUp && w == nullptr) return;
    switch (tw->mode) {
    case kSetUp: {
        w = AllocSavePointWork(task);
        if (w == nullptr) {
            // Without its block the save point cannot run: it goes and is
            // placed again when the player comes back.
            FreeTask(task);
            return;
        }
        Current = w;
        tw->mode = kWaiting;
        // Set only once the block exists, so from here on the block is freed with the task.
        task->destructor = FreeSmallWorkBuffer;
        task->display = SavePointDisplay;
        w->postA = CreateChildTask(kTaskWork, NullFunction, task);
        w->postB = CreateChildTask(kTaskWork, NullFunction, task);
        SavePointPlaceParts(task, w);
        InitCollision(task, &kSavePointEntry, 1, kSavePointCollisionKind);
        w->tilt = 16384;
        w->spin = -16384;
        w->colour[0] = w->colour[1] = w->colour[2] = 1.0f;
        // Without a status there is no set entry to ask, and the save point starts out waiting. A
        // cleared entry gives tilt 0, the position the posts settle towards.
        if (task->status != nullptr) {
            MarkSetEntry10(task);
            if (IsSetEntryCleared(task)) {
                w->tilt = 0;
                tw->mode = kPassed;
            }
        }
        break;
    }
    case kWaiting:
        SavePointDisplay(task);
        SavePointContact(task, w);
        break;
    case kSpinning:
        SavePointDisplay(task);
        SavePointContact(task, w);
        SavePointSpin(task, w);
        SavePointTimeDisplay(w);
        break;
    case kPassed:
        SavePointDisplay(task);
        SavePointContact(task, w);
        // Called here as well, because the posts may come to rest before the 300 passes of display
        // are over.
        SavePointTimeDisplay(w);
        break;
    case kDrawOnly:
        SavePointDisplay(task);
        break;
    default:
        KillObjectAndForget(task);
        break;
    }
}

void SavePointDisplay(Task* task) {
    if (LogicPassesLeft != 0) return;
    TaskWork* tw = task->work;
    SavePointWork* w = WorkOf(task);
    if (w == nullptr || SavePointModel == nullptr) return;
    Current = w;
    if (!CheckObjectVisible(&tw->position, 20.0f)) return;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    SetStageObjectTexlist();
    const uint32_t texture = tw->mode == kWaiting ? kWaitingTexture : kPassedTexture;
    for (ObjectNode* post : SavePointPostNodes) {
        auto* model = post != nullptr ? static_cast<Model*>(post->model) : nullptr;
        if (model != nullptr && model->materials != nullptr && model->materialCount > 0) {
            // The post models are shared by all save points, so the texture is written before each
            // draw; otherwise a waiting one could show the passed texture of another.
            model->materials[0].texture = texture;
        }
    }
    const NodeHook hooks[] = {{SavePointPostNodes[0], SavePointNodeHook},
                              {SavePointPostNodes[1], SavePointNodeHook},
                              {nullptr, nullptr}};
    // Without the first post node the list starts at its end marker, so no hook is run.
    DrawModelWithNodeHooks(SavePointModel, SavePointPostNodes[0] != nullptr ? hooks : hooks + 2);
    kvPopMatrix1();
}

// Receives nothing but the node, so the angles come through Current. The two posts turn in
// opposite directions, and the material is reset so that later models do not take on this colour.
void SavePointNodeHook(ObjectNode* node) {
    const SavePointWork* w = Current;
    if (w == nullptr || node == nullptr) return;
    kvTranslate(nullptr, node->position.x, node->position.y, node->position.z);
    SetMaterial(1.0f, w->colour[0], w->colour[1], w->colour[2]);
    kvRotateY(nullptr, node == SavePointPostNodes[0] ? w->spin : -w->spin);
    kvRotateX(nullptr, w->tilt);
    DrawModelCulled(static_cast<Model*>(node->model), 1.0f);
    ResetMaterial();
}
