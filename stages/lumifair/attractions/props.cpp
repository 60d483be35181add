// The barrel whose fuse burns once a player comes close, the shutter that
// rolls up for an approaching or acting player, the monitor with its
// scrolling screen and swinging speaker, and the floor ring.
#include <cmath>
#include <cstdint>

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/flow/game_state.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "frontend/hud/counters.h"
#include "objects/common/rings.h"
#include "objects/common_routines.h"
#include "objects/effects/effect_tasks.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/ground_query.h"
#include "objects/object_movement.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"
#include "stages/lumifair/attractions/attractions.h"
#include "stages/lumifair/mirrors.h"

namespace {

// An address of all one bits matches neither null nor a real object, so the fuse sound starts
// under an owner that no task shares. StopFuse and Explode silence it by sound id instead.
const void* const kNoOwner = reinterpret_cast<const void*>(static_cast<intptr_t>(-1));

// Draws nothing while logic passes are still pending or when the model is absent, so callers can
// pass a model pointer unchecked. The translation goes on the stack before the turns, which makes
// the model turn about its own origin. Zero angles are skipped because such a turn changes
// nothing.
void DrawAt(const TaskWork* tw, ObjectNode* node, float scale) {
    if (LogicPassesLeft != 0 || node == nullptr) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    DrawObjectCulled(node, scale);
    kvPopMatrix1();
}

// ---- barrel ----

constexpr int32_t kFuseSound = 959, kBlastSound = 25;
constexpr float kBarrelNear = 30.0f, kBlastRadius = 30.0f;
constexpr uint32_t kBlastFrames = 30;
// Entry 0 is the solid body and entry 1 the blast, which starts disabled. Explode swaps the two by
// index, so their order here matters.
const CollisionEntry kBarrelShapes[2] = {
    {0, kShapeUprightCylinder, 0x77, 0, 0, {0, 9.0f, 0}, 7.5f, 8.0f, 0, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x77, 0x03, kEntryDisabled, {0, 9.0f, 0}, 5.0f, 0, 0, 0, {0, 0, 0}},
};
#define DEBRIS(k) {LumifairBarrelDebris, 2, 0, {0, 0, 0}, {0, 9.0f, 0}, k}
// The last field numbers the pieces 0 to 4, and DisplayDebris picks the model from that number.
// The row with a null routine ends the list and has to stay last.
const ChildTaskEntry kBarrelDebris[] = {DEBRIS(0), DEBRIS(1), DEBRIS(2), DEBRIS(3), DEBRIS(4),
                                        {nullptr, 0, 0, {0, 0, 0}, {0, 0, 0}, 0}};
#undef DEBRIS

// The fuse length and the frames burnt live in the task's scale, which the barrel does not use for
// size. scale.x also brings in the spawn setting, so Fuse must be worked out before Burnt is
// cleared.
float& Fuse(TaskWork* tw) { return tw->scale.y; }
float& Burnt(TaskWork* tw) { return tw->scale.x; }

void DisplayBarrel(Task* task) { DrawAt(task->work, LumifairAttractionModels.barrel, 3.0f); }

void DisplayDebris(Task* task) {
    // A number past the five debris models falls back to piece 0, so the array is never read out
    // of bounds.
    const uint32_t piece = task->work->objectWord < 5 ? task->work->objectWord : 0;
    DrawAt(task->work, LumifairAttractionModels.debris[piece], 3.0f);
}

// Set as the barrel's destructor, so that a barrel removed while burning does not leave its fuse
// sound playing.
void StopFuse(Task* task) {
    StopSoundById(kFuseSound);
    (void)task;
}

// Called once, from the burning state, when the fuse runs out. It turns the body's shape off and
// the blast's on, resets the frame count that times the blast, and replaces the mirror watcher
// with the five pieces.
void Explode(Task* task) {
    TaskWork* tw = task->work;
    tw->mode = kBarrelExploding;
    tw->workWordB = 0;
    DisableCollisionEntry(tw, 0);
    EnableCollisionEntry(tw, 1);
    if (tw->collision != nullptr) SetCollisionRadius(tw->collision, kBlastRadius);
    SpawnSpriteFxStatic(&tw->position, 1.0f);
    // This has to come before the pieces are created: at this point firstChild is still the
    // watcher, and afterwards it might be a piece.
    if (task->firstChild != nullptr) FreeTask(task->firstChild);
    CreateTasksFromObjectList(kBarrelDebris, task);
    StopSoundById(kFuseSound);
    PlaySoundEx(kBlastSound, nullptr, 0, 0, 120, tw);
}

// ---- shutter ----

constexpr uint8_t kShutterRequest = 18;
// At 0.5 a frame the rise of 64.6 takes 130 frames: 129 steps reach 64.5 and the last is cut short
// at the top. The rise is about the full height of the shutter's box, twice 32.28.
constexpr float kShutterRise = 64.6f, kShutterStep = 0.5f, kShutterNearReach = 80.0f;
constexpr uint32_t kShutterWait = 121;
constexpr int16_t kScrollStep = 16;
const CollisionEntry kShutterBox = {0, kShapeBox, 0x77, 0, 0, {0, 32.28f, 0}, 68.0f, 32.28f, 1.9f, 0, {0, 0, 0}};

// The travel limits replace the spawn values in scale.y and scale.z, while scale.x keeps the sign
// that chose the kind of shutter.
float& ShutterTop(TaskWork* tw) { return tw->scale.y; }
float& ShutterBase(TaskWork* tw) { return tw->scale.z; }
// Holds the waiting mode the shutter opened from. Only a shutter that remembers kShutterAction
// closes again.
uint8_t& Remembered(TaskWork* tw) { return tw->spareByteB; }
int16_t& Scroll(TaskWork* tw) { return tw->spareHalf; }

// The mask wraps the offset at 1024, so 1008 + 16 becomes 0 and a full cycle takes 64 frames.
void ScrollUp(TaskWork* tw) { Scroll(tw) = static_cast<int16_t>((Scroll(tw) + kScrollStep) & 0x3FF); }
// Zero is lifted to 1024 before the subtraction, so the offset goes from 0 to 1008 and does not
// turn negative.
void ScrollDown(TaskWork* tw) {
    if (Scroll(tw) == 0) Scroll(tw) = 0x400;
    Scroll(tw) = static_cast<int16_t>(Scroll(tw) - kScrollStep);
}

// Looks at the first player slot only, and an empty slot counts as no request.
bool ActionRequested() {
    const TaskWork* p = PlayerTaskWorks[0];
    return p != nullptr && p->subMode == kShutterRequest;
}

// The model is shared, so the texture and the coordinates changed for this shutter are put back
// after the draw. Otherwise the offset would pile up frame after frame and show on other shutters
// too.
void DisplayShutter(Task* task) {
    TaskWork* tw = task->work;
    ObjectNode* node = LumifairAttractionModels.shutter;
    // DrawAt makes the first two tests again, but they are needed here as well, before the model
    // is read and changed.
    if (LogicPassesLeft != 0 || node == nullptr || node->model == nullptr) return;
    auto* model = static_cast<Model*>(node->model);
    int16_t* uv = model->meshCount > 0 ? model->meshes[0].uvs : nullptr;
    // The loops below touch 16 coordinate pairs, so at four corners per polygon the mesh needs at
    // least four polygons.
    const bool stripes = uv != nullptr && 4u * model->meshes[0].polygonCount >= 16u;
    const bool opening = tw->mode == kShutterOpening && model->materialCount > 5;
    uint32_t savedTexture = 0;
    if (opening) {
        savedTexture = model->materials[5].texture;
        model->materials[5].texture = 80;
    }
    // Only the second value of each pair moves. The first eight corners go one way and the last
    // eight the other, so the two halves scroll in opposite directions.
    if (stripes)
        for (int i = 0; i < 16; ++i) uv[2 * i + 1] = static_cast<int16_t>(uv[2 * i + 1] + (i < 8 ? -Scroll(tw) : Scroll(tw)));
    DrawAt(tw, node, 1.0f);
    // Fixed values are written back instead of subtracting the offset. They are therefore the
    // resting coordinates from the first draw on, and a model with other values here would lose
    // them.
    if (stripes)
        for (int i = 0; i < 16; ++i) uv[2 * i + 1] = (i & 2) == 0 ? 255 : -765;
    if (opening) model->materials[5].texture = savedTexture;
}

// ---- monitor ----

constexpr int32_t kSpeakerSwing = 0x71C;
constexpr int32_t kScreenWrap = 0x200;
const CollisionEntry kMonitorShape = {0, kShapeUprightCylinder, 0x77, 0, 0, {0, -18.0f, 2.0f}, 15.0f, 18.0f, 0, 0, {0, 0, 0}};

int32_t& SpeakerAngle(TaskWork* tw) { return tw->workIntB; }
int32_t& ScreenScroll(TaskWork* tw) { return tw->workIntA; }

// Shifts the first four corners of the shared body mesh by the scroll, draws, and shifts them back
// by the same amount. The amount is read once into a local, so both shifts cancel exactly.
void DisplayMonitor(Task* task) {
    TaskWork* tw = task->work;
    ObjectNode* body = LumifairAttractionModels.monitor;
    if (LogicPassesLeft != 0 || body == nullptr) return;
    auto* model = static_cast<Model*>(body->model);
    int16_t* uv = model != nullptr && model->meshCount > 0 ? model->meshes[0].uvs : nullptr;
    const auto lower = static_cast<int16_t>(ScreenScroll(tw));
    if (uv != nullptr)
        for (int i = 0; i < 4; ++i) uv[2 * i + 1] = static_cast<int16_t>(uv[2 * i + 1] - lower);
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    if (model != nullptr) DrawModel(model);
    // The speaker is a child node drawn by hand, because its angle belongs to this task and not to
    // the shared model. The node's position places it on the body, whose matrix is still on the
    // stack.
    if (ObjectNode* speaker = body->child; speaker != nullptr && speaker->model != nullptr) {
        kvTranslate(nullptr, speaker->position.x, speaker->position.y, speaker->position.z);
        kvRotateX(nullptr, SpeakerAngle(tw));
        DrawModel(static_cast<Model*>(speaker->model));
    }
    kvPopMatrix1();
    if (uv != nullptr)
        for (int i = 0; i < 4; ++i) uv[2 * i + 1] = static_cast<int16_t>(uv[2 * i + 1] + lower);
}

// ---- floor ring ----

constexpr int32_t kRingSpin = 0x16C;
// The main routine sets the first two states itself but looks for kFloorRingEnd right after
// RingSparkleDisplay, so these numbers should not be changed on their own.
enum : int8_t { kFloorRingLive = 1, kFloorRingCollected = 2, kFloorRingEnd = 3 };
const CollisionEntry kFloorRingShape = {0, kShapeSphere, 0xB0, 0, 0, {0, 0, 0}, 5.0f, 0, 0, 0, {0, 0, 0}};

float& RingGround(TaskWork* tw) { return tw->workFloatB; }

void DisplayFloorRing(Task* task) {
    TaskWork* tw = task->work;
    if (LogicPassesLeft != 0 || tw->mode != kFloorRingLive) return;
    // Without ground below there is no height to put a shadow at, so it is left out.
    if (RingGround(tw) != kNoFloorHeight) DrawDropShadowSimple(tw, RingGround(tw));
    ObjectNode* ring = RingModel;
    if (ring == nullptr) return;
    auto* model = static_cast<Model*>(ring->model);
    uint32_t saved = 0;
    if (model != nullptr && model->materialCount > 0) {
        saved = model->materials[0].attributes;
        // One attribute bit is cleared for this draw only. RingModel is shared, so the saved word
        // goes back afterwards, under the same test.
        model->materials[0].attributes &= ~0x80000u;
    }
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateY(nullptr, tw->rotation.y);
    DrawObjectCulled(ring, 1.0f);
    kvPopMatrix1();
    if (model != nullptr && model->materialCount > 0) model->materials[0].attributes = saved;
}

} // namespace

// Runs the barrel from waiting through burning and exploding to gone. Leaving the near range does
// not put the fuse out, since nothing leads back from burning to waiting.
void LumifairBarrelMain(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        // The spawn value adds whole frames to a base of 600: 120.7 gives 720. Explode is called
        // on the first frame where the count exceeds this, the 721st of burning.
        Fuse(tw) = std::trunc(tw->scale.x) + 600.0f;
        Burnt(tw) = 0.0f;
        InitCollision(task, kBarrelShapes, 2, 4);
        if (tw->collision != nullptr) SetCollisionRadius(tw->collision, 15.0f);
        task->display = DisplayBarrel;
        task->destructor = StopFuse;
        AttachAct2Watcher(task);
        tw->mode = kBarrelWaiting;
    }
    if (GetGlobalStopFlags() != 0) {
        DisplayBarrel(task);
        return;
    }
    // Until it blows up its one child is its mirror watcher, which draws its
    // images in the hall; the blast frees it for the pieces.
    if (tw->mode == kBarrelWaiting || tw->mode == kBarrelBurning) RunChildTasks(task);
    switch (tw->mode) {
    case kBarrelWaiting:
        if (Player0Within(tw, kBarrelNear)) {
            tw->mode = kBarrelBurning;
            // Started on the change of state, so it is requested once and not on each burning
            // frame.
            PlaySoundVolume(kFuseSound, kNoOwner, 8, 0);
        }
        RegisterCollision(tw);
        break;
    case kBarrelBurning: {
        Burnt(tw) += 1.0f;
        const Vec3 at{tw->position.x, tw->position.y + 20.0f, tw->position.z};
        // The spark drifts up to 0.6 sideways on either axis and always rises, at 0.18 to 1.08 a
        // frame.
        const Vec3 v{(Random01() - 0.5f) * 1.2f, (Random01() + 0.2f) * 0.9f, (Random01() - 0.5f) * 1.2f};
        SpawnSpark(&at, &v);
        // Explode swaps the shapes before the registration below, so the blast can already hit on
        // this frame. The barrel itself is still drawn once more.
        if (Burnt(tw) > Fuse(tw)) Explode(task);
        RegisterCollision(tw);
        break;
    }
    case kBarrelExploding:
        // The blast sphere grows by 1 a frame from 5, so the last one registered has a radius of
        // 34; on the thirtieth frame the barrel is removed instead.
        if (CollisionEntry* blast = GetCollisionEntry(tw, 1)) blast->a += 1.0f;
        if (++tw->workWordB >= kBlastFrames) {
            tw->mode = kBarrelGone;
            RunChildTasks(task);
            KillObjectAndForget(task);
            return;
        }
        RegisterCollision(tw);
        RunChildTasks(task);
        // Returning here skips the draw at the end, so during the blast only the pieces are seen.
        return;
    default:
        return;
    }
    DisplayBarrel(task);
}

// The limit is a squared distance, 310 units. A piece tests neither ground nor time, so in this
// routine only the range check ends it. It needs no stop test, because the barrel does not run its
// children while stopped.
void LumifairBarrelDebris(Task* task) {
    if (KillIfOutOfRangeSq(task, 96100.0f)) return;
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        tw->mode = 1;
        // Scale holds the velocity here: up to 0.5 to either side, and 0.5 to 1.5 upward.
        tw->scale = {Random01() - 0.5f, Random01() + 0.5f, Random01() - 0.5f};
        task->display = DisplayDebris;
        task->destructor = FreeTaskThunk;
        AttachAct2Watcher(task);
    }
    tw->position = {tw->position.x + tw->scale.x, tw->position.y + tw->scale.y, tw->position.z + tw->scale.z};
    tw->rotation.x += 0x80;
    tw->rotation.y += 0x100;
    // Gravity acts after the move. A piece thrown up at 1.0 climbs for 20 frames, about 10.5 units
    // in all, and then falls.
    tw->scale.y -= 0.05f;
    DisplayDebris(task);
    RunChildTasks(task);
}

void LumifairShutterMain(Task* task) {
    if (KillIfOutOfRangeSq(task, 1020100.0f)) return;
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        if (CurrentLevel != Level::Lumifair || CurrentAct != 0) {
            FreeTask(task);
            return;
        }
        // The sign of the spawn value picks the kind: zero or more opens for a near player,
        // negative for a requested action.
        tw->mode = tw->scale.x >= 0.0f ? kShutterNear : kShutterAction;
        ShutterTop(tw) = tw->position.y + kShutterRise;
        // Both limits are taken while the shutter is still down; position.y moves later and could
        // not supply them.
        ShutterBase(tw) = tw->position.y;
        Remembered(tw) = 0;
        InitCollision(task, &kShutterBox, 1, 4);
        if (tw->collision != nullptr) SetCollisionRadius(tw->collision, 102.8f);
        task->display = DisplayShutter;
        task->destructor = FreeTaskThunk;
    }
    if (GetGlobalStopFlags() == 0) {
        switch (tw->mode) {
        case kShutterNear:
            if (Player0Within(tw, kShutterNearReach)) {
                Remembered(tw) = kShutterNear;
                tw->mode = kShutterOpening;
            }
            ScrollUp(tw);
            break;
        case kShutterAction:
            if (ActionRequested()) {
                Remembered(tw) = kShutterAction;
                tw->mode = kShutterOpening;
            }
            ScrollUp(tw);
            break;
        case kShutterOpening:
            // Dropping the request closes an action shutter at any stage, even during the wait. A
            // near shutter does not pass this test and stays open.
            if (Remembered(tw) == kShutterAction && !ActionRequested()) {
                tw->mode = kShutterClosing;
                break;
            }
            // The count is cleared only once the shutter is fully down. A shutter called back
            // halfway through closing therefore rises without a second wait.
            if (tw->workWordB < kShutterWait) {
                ++tw->workWordB;
            } else if (tw->position.y < ShutterTop(tw)) {
                tw->position.y = std::fmin(tw->position.y + kShutterStep, ShutterTop(tw));
                PlaySoundAt(88, task, 0, 0, 1, tw->position.x, tw->position.y, tw->position.z);
            }
            ScrollDown(tw);
            break;
        default:
            if (ActionRequested()) {
                tw->mode = kShutterOpening;
            } else if (tw->position.y > ShutterBase(tw)) {
                tw->position.y = std::fmax(tw->position.y - kShutterStep, ShutterBase(tw));
                PlaySoundAt(88, task, 0, 0, 1, tw->position.x, tw->position.y, tw->position.z);
            } else {
                tw->mode = kShutterAction;
                tw->workWordB = 0;
            }
            ScrollUp(tw);
            break;
        }
        RegisterCollision(tw);
    }
    DisplayShutter(task);
}

void LumifairMonitorMain(Task* task) {
    if (KillIfOutOfRangeSq(task, 1020100.0f)) return;
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        // The spawn scale carries the settings: x is the scroll per frame, y the swing rate and z
        // the starting angle. The scroll is cut to one byte, so 300 would become 44.
        tw->spareByteB = static_cast<uint8_t>(static_cast<int32_t>(tw->scale.x));
        tw->spareWord = static_cast<uint16_t>(static_cast<int32_t>(tw->scale.y));
        SpeakerAngle(tw) = static_cast<int32_t>(tw->scale.z);
        ScreenScroll(tw) = 0;
        InitCollision(task, &kMonitorShape, 1, 4);
        if (tw->collision != nullptr) SetCollisionRadius(tw->collision, 20.0f);
        task->display = DisplayMonitor;
        task->destructor = FreeTaskThunk;
        tw->mode = 1;
    }
    if (GetGlobalStopFlags() == 0) {
        // The rate was stored as an unsigned word, and reading it back as signed keeps a negative
        // setting negative.
        const auto rate = static_cast<int16_t>(tw->spareWord);
        int32_t& a = SpeakerAngle(tw);
        if (tw->subMode == 0) {
            a += rate;
            // The direction turns only after the limit is reached, so the swing can overshoot by
            // less than one step: at a rate of 100 it turns at 1900, not 1820.
            if (a >= kSpeakerSwing) tw->subMode = 1;
        } else {
            a -= rate;
            if (a <= -kSpeakerSwing) tw->subMode = 0;
        }
        ScreenScroll(tw) += tw->spareByteB;
        // The scroll restarts at zero and drops any excess. Exactly 0x200 is still shown for a
        // frame.
        if (ScreenScroll(tw) > kScreenWrap) ScreenScroll(tw) = 0;
        RegisterCollision(tw);
        ClearObjectHitFlags(tw, nullptr);
    }
    DisplayMonitor(task);
}

void LumifairFloorRingMain(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        InitCollision(task, &kFloorRingShape, 1, 7);
        // Measured once, because the ring turns but does not move.
        RingGround(tw) = GetGroundHeightAt(tw->position.x, tw->position.y, tw->position.z, nullptr);
        task->display = DisplayFloorRing;
        task->destructor = FreeTaskThunk;
        InitRingSparkle();
        AttachAct2Watcher(task);
        tw->mode = kFloorRingLive;
    }
    if (GetGlobalStopFlags() != 0) {
        DisplayFloorRing(task);
        return;
    }
    switch (tw->mode) {
    case kFloorRingLive:
        // The test comes before this frame's registration, so it sees a hit from an earlier one.
        // The early return then leaves the ring unregistered, and it cannot be collected twice.
        if (tw->collision != nullptr && (tw->collision->flags & kCollisionHit)) {
            tw->mode = kFloorRingCollected;
            AddRings(1);
            PlaySound(kRingSound, nullptr, 0, 0);
            // The sparkles' three counters start apart.
            tw->objectFloat = 0.0f;
            tw->scale.x = -2.0f;
            tw->scale.z = -4.0f;
            return;
        }
        RegisterCollision(tw);
        tw->rotation.y += kRingSpin;
        DisplayFloorRing(task);
        RunChildTasks(task);
        break;
    case kFloorRingCollected:
        RingSparkleDisplay(task);
        // The mode is read again after the call, so the task is removed on the same frame the
        // sparkles finish.
        if (tw->mode == kFloorRingEnd) KillObjectAndForget(task);
        break;
    default:
        KillObjectAndForget(task);
        break;
    }
}
