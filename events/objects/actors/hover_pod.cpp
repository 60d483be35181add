/*
 * Runs a single pod actor as a task. The script calls fill a record hung on the task's work (step,
 * turn step, target, frame count) and set the mode. HoverPodExec plays that out pass by pass: it
 * moves the pod, fires the jets from the moved pose, does the ground step, updates the motion
 * control, and draws once no logic passes are left. HoverPodTask names the current pod, and the
 * calls do nothing while it is null. The jet choice sits in subMode, apart from the movement mode,
 * though the end of a turn clears it.
 */
#include "events/objects/actors/hover_pod.h"

#include <cmath>

#include "characters/effects/flares.h"
#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stage_lights.h"
#include "core/frame.h"
#include "core/heap.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_calls.h"
#include "events/event_trace.h"
#include "events/objects/actors/actor_draw.h"
#include "events/objects/actors/actor_models.h"
#include "events/objects/actors/seam_join.h"
#include "events/player_control.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/ground_query.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/texture_manager.h"
#include "player/land/land_math.h"

Task* HoverPodTask = nullptr;

namespace {

constexpr int32_t kPodTaskList = 5;
constexpr int32_t kPodLightSet = 2;
constexpr float kPodBobAmplitude = 2.0f;
constexpr int32_t kPodBobSpeed = 256; // one bob in 256 frames
constexpr uint8_t kSparkInterval = 5;
constexpr uint16_t kLastSpark = 5;    // six sparks: shots 0 to 5
constexpr uint32_t kPodQueueFlags = 1;

struct Nozzle {
    Vec3 a, b;
};
// The two points of a nozzle lie 2 apart along the pod's own x (7.747 to 9.747). Their difference,
// turned with the pod, becomes the puff's velocity.
constexpr Nozzle kNozzles[3] = {
    {{7.747f, 4.886f, 8.1f}, {9.747f, 4.886f, 8.1f}},
    {{13.371f, 10.077f, 0.0f}, {15.371f, 10.077f, 0.0f}},
    {{7.747f, 4.886f, -8.1f}, {9.747f, 4.886f, -8.1f}},
};
constexpr Nozzle kFlarePoints = {{-9.714f, -0.6f, 0.0f}, {-10.714f, -0.6f, 0.0f}};

// The exhaust puff of each nozzle: a grey puff that grows, fades and slows.
SpriteFxDesc PuffDescs[3] = {
    {2.0f, -1.0f, 0.4f, 0.08f, 0.0f, {}, {}, {0.8f, 0.8f, 0.8f, 0.85f}},
    {2.0f, -1.0f, 0.4f, 0.08f, 0.0f, {}, {}, {0.8f, 0.8f, 0.8f, 0.85f}},
    {2.0f, -1.0f, 0.4f, 0.08f, 0.0f, {}, {}, {0.8f, 0.8f, 0.8f, 0.85f}},
};
// The spin sparks; the sprites read the record while they live.
SpriteFxParams SparkDesc = {0.6f, 0.0f, 1.0f, 0.02f, -0.01f, {}, {}, 1.0f, 1.0f, 0.9f, 0.6f};

// Gives null for a missing task, work or record, so one test covers all three before a caller
// touches the pod.
HoverPodRecord* RecordOf(Task* t) {
    return (t != nullptr && t->work != nullptr) ? static_cast<HoverPodRecord*>(t->work->objectPtr) : nullptr;
}

// Frame counts are used as divisors. Zero or a negative count becomes 1, which ends the move on
// the next pass.
int32_t AtLeastOne(int32_t frames) { return frames < 1 ? 1 : frames; }

// The mask keeps the angle within one turn of 65536. At the default speed of 256 the angle reaches
// 16384 after 64 passes, where the offset peaks at +2, and the cycle closes after 65536 / 256 =
// 256 passes.
void Bob(HoverPodRecord* r) {
    r->bobOffset = kvSin(r->bobAngle) * r->bobAmplitude;
    r->bobAngle = (r->bobAngle + r->bobSpeed) & 0xFFFF;
}

void TurnBy(TaskWork* tw, const HoverPodRecord* r) {
    tw->rotation.x += r->turnStep[0];
    tw->rotation.y += r->turnStep[1];
    tw->rotation.z += r->turnStep[2];
}

void MoveBy(TaskWork* tw, const HoverPodRecord* r) {
    tw->position = land::Add(tw->position, r->step);
}

// One step of the pod's movement by its mode.
void MovePod(Task* t, HoverPodRecord* r) {
    TaskWork* tw = t->work;
    switch (tw->mode) {
    case HoverPodMode::Hover:
        Bob(r);
        break;
    case HoverPodMode::Move:
        MoveBy(tw, r);
        Bob(r);
        if (++r->counter >= r->frames) {
            // Setting the target outright drops the rounding error that the repeated float steps
            // have gathered.
            tw->position = r->target;
            Bob(r);
            tw->mode = HoverPodMode::Hover;
        }
        break;
    case HoverPodMode::MoveNoBob:
        // Bob is not called, so the offset keeps its last value: the pod glides at the height the
        // bob left it, and Hover later resumes from the same angle.
        MoveBy(tw, r);
        if (++r->counter >= r->frames) {
            tw->position = r->target;
            tw->mode = HoverPodMode::Hover;
        }
        break;
    case HoverPodMode::Turn:
        TurnBy(tw, r);
        Bob(r);
        if (++r->counter >= r->frames) {
            // No target angle is kept, so the turn is simply the sum of its steps. The jet goes
            // off here because StartTurn may have started it; a move without a turn leaves the jet
            // as it was.
            tw->subMode = HoverPodJet::None;
            tw->mode = HoverPodMode::Hover;
        }
        break;
    case HoverPodMode::MoveTurn:
        MoveBy(tw, r);
        TurnBy(tw, r);
        Bob(r);
        if (++r->counter >= r->frames) {
            tw->position = r->target;
            tw->subMode = HoverPodJet::None;
            tw->mode = HoverPodMode::Hover;
        }
        break;
    // Still ends up here: nothing moves, and the last bob offset stays in the drawing.
    default:
        break;
    }
}

// Keeps the same order as HoverPodDisplay (translate with the bob, then Z, X, Y). If the two
// differed, the jets would start at points off the drawn pod.
Matrix PodMatrix(const TaskWork* tw, const HoverPodRecord* r) {
    Matrix m;
    kvLoadIdentity(&m);
    kvTranslate(&m, tw->position.x, tw->position.y + r->bobOffset, tw->position.z);
    if (tw->rotation.z) kvRotateZ(&m, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(&m, tw->rotation.x);
    if (tw->rotation.y) kvRotateY(&m, tw->rotation.y);
    return m;
}

void Puff(const Matrix& m, int nozzle) {
    const Vec3 a = land::TransformPoint(m, kNozzles[nozzle].a);
    const Vec3 b = land::TransformPoint(m, kNozzles[nozzle].b);
    PuffDescs[nozzle].position = a;
    PuffDescs[nozzle].velocity = land::Sub(b, a);
    SpawnSpriteFxFade(&PuffDescs[nozzle]);
}

void RunJets(Task* t, const HoverPodRecord* r) {
    TaskWork* tw = t->work;
    const Matrix m = PodMatrix(tw, r);
    switch (tw->subMode) {
    case HoverPodJet::ThreePuffs:
        for (int n = 0; n < 3; ++n) Puff(m, n);
        break;
    case HoverPodJet::PuffUp:
    case HoverPodJet::PuffDown:
        Puff(m, 0);
        break;
    case HoverPodJet::Flare: {
        const Vec3 a = land::TransformPoint(m, kFlarePoints.a);
        Vec3 d = land::Sub(land::TransformPoint(m, kFlarePoints.b), a);
        const float l = land::Length(d);
        // Only the direction is wanted, so the vector is cut to length 1; a zero length is left
        // alone rather than divided by.
        if (l > 0.0f) d = land::Scale(d, 1.0f / l);
        const FlareRecord flare{EventActorModelSlots.hoverPodFlare, 0, {0.95f, 0.9f, 1.0f, 1.0f}}; // a, r, g, b
        DrawCameraFacingFlare(&a, &d, 0.9f, &flare);
        break;
    }
    case HoverPodJet::Sparks:
        // spareByteB counts passes between sparks and spareWord counts sparks fired. From zero
        // counters the sparks come on passes 5, 10 and so on to 30. The sixth lifts spareWord to
        // 6, past kLastSpark, so the jet turns itself off and the count is back at zero for the
        // next burst.
        if (++tw->spareByteB < kSparkInterval) break;
        tw->spareByteB = 0;
        if (tw->spareWord <= kLastSpark) {
            const Vec3 a = land::TransformPoint(m, kFlarePoints.a);
            Vec3 v = land::Sub(a, tw->position);
            const float l = land::Length(v);
            if (l > 0.0f) v = land::Scale(v, 1.0f / l);
            SparkDesc.position = a;
            SparkDesc.velocity = v;
            SpawnSpriteFxSpinFromDesc(&SparkDesc);
            ++tw->spareWord;
        }
        if (tw->spareWord > kLastSpark) {
            tw->subMode = HoverPodJet::None;
            tw->spareWord = 0;
        }
        break;
    default:
        break;
    }
}

void GroundPod(Task* t) {
    TaskWork* tw = t->work;
    const PlayerControlWork* c = tw->control;
    if (c == nullptr) return;
    ActorGroundStep(tw, 0.0f, (c->flags & kControlSnapToGround) ? 1.0f : 0.0f);
}

void HoverPodDisplay(Task* t) {
    TaskWork* tw = t->work;
    const HoverPodRecord* r = RecordOf(t);
    EventMotionControl* mc = EV_GetEventMotionControl(t);
    if (r == nullptr) return;
    // The bob is drawn, never moved.
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y + r->bobOffset, tw->position.z);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    // A queued motion takes precedence over the motion control. The texture list and light set are
    // chosen here only for the second route.
    if (tw->control != nullptr && tw->control->motionQueue != nullptr) {
        EV_DrawQueuedMotionJoined(t);
    } else if (mc != nullptr) {
        TexList* list = EventActorModelSlots.hoverPodTexlist;
        if (list != nullptr && list->count > 0 && list->entries[0].texture != nullptr) SetTexlist(list);
        // The seams must be closed for this pose before the mesh is drawn from it; drawn first,
        // they would appear as the previous join left them.
        EV_JoinModelSeamsMC(t, mc);
        const Action pose = EV_EventMotionPose(mc);
        if (pose.object != nullptr && pose.motion != nullptr) {
            ApplyLightSet(kPodLightSet);
            DrawActionSortedMesh(&pose, mc->frame, kPodQueueFlags);
            ApplyLightSet(0);
        }
    }
    kvPopMatrix1();
}

// The order matters: the jets read the position and bob that MovePod has just written. The model
// is drawn only when LogicPassesLeft is 0, so earlier passes of the same frame advance the pod
// without drawing its model.
void HoverPodExec(Task* t) {
    HoverPodRecord* r = RecordOf(t);
    if (r == nullptr) return;
    MovePod(t, r);
    RunJets(t, r);
    GroundPod(t);
    EV_UpdateEventMotion(EV_GetEventMotionControl(t));
    if (LogicPassesLeft == 0) HoverPodDisplay(t);
}

// A skip deletes the scene's tasks: the global must not outlive its pod.
void HoverPodDestructor(Task* t) {
    // The comparison keeps an older pod's destructor from clearing a global that already names a
    // newer pod.
    if (HoverPodTask == t) HoverPodTask = nullptr;
    if (HoverPodRecord* r = RecordOf(t)) {
        FreeMemory(r);
        t->work->objectPtr = nullptr;
    }
    EV_FreeEventMotionControl(t);
}

// Puts the real exec in its own place and runs it at once, so the pass that initialises the pod
// also moves it.
void HoverPodInit(Task* t) {
    t->exec = HoverPodExec;
    t->display = HoverPodDisplay;
    t->destructor = HoverPodDestructor;
    HoverPodExec(t);
}

// The step is measured from where the pod is now, so a new call can cut into a running move. Going
// from x 10 to x 70 in 30 frames gives 2 per pass.
void StartMove(float x, float y, float z, int32_t frames, int8_t mode) {
    HoverPodRecord* r = RecordOf(HoverPodTask);
    if (r == nullptr) return;
    TaskWork* tw = HoverPodTask->work;
    const float n = static_cast<float>(AtLeastOne(frames));
    r->target = {x, y, z};
    r->step = {(x - tw->position.x) / n, (y - tw->position.y) / n, (z - tw->position.z) / n};
    r->frames = AtLeastOne(frames);
    r->counter = 0;
    tw->mode = mode;
}

// The steps are whole angle units, so the division drops any remainder: 1000 over 30 frames gives
// 33 per pass and 990 in all. The sign of dy picks the jet; a zero dy or a nonzero quiet leaves
// the current jet running. The mode is left to the caller.
void StartTurn(int32_t dx, int32_t dy, int32_t dz, int32_t frames, uint8_t quiet) {
    HoverPodRecord* r = RecordOf(HoverPodTask);
    if (r == nullptr) return;
    const int32_t n = AtLeastOne(frames);
    r->turnStep[0] = dx / n;
    r->turnStep[1] = dy / n;
    r->turnStep[2] = dz / n;
    r->frames = n;
    r->counter = 0;
    if (quiet == 0 && dy > 0) HoverPodTask->work->subMode = HoverPodJet::PuffUp;
    if (quiet == 0 && dy < 0) HoverPodTask->work->subMode = HoverPodJet::PuffDown;
}

} // namespace

// The record and the motion control are made with the task, so that the
// calls a script makes before the pod's first pass find them.
Task* EV_CreateHoverPod(float x, float y, float z, int32_t rx, int32_t ry, int32_t rz) {
    Task* t = CreateTask(kTaskWork, kPodTaskList, HoverPodInit);
    if (t == nullptr) return nullptr;
    TaskWork* tw = t->work;
    tw->position = {x, y, z};
    tw->rotation = {rx, ry, rz};
    tw->scale = {1.0f, 1.0f, 1.0f};
    // Set here as well as in HoverPodInit, so the record is still freed if the task is deleted
    // before its first pass.
    t->destructor = HoverPodDestructor;
    auto* r = static_cast<HoverPodRecord*>(AllocMemoryZero(1, sizeof(HoverPodRecord)));
    // If the record could not be allocated the task still exists, but its exec and display return
    // at once.
    if (r != nullptr) {
        r->bobAmplitude = kPodBobAmplitude;
        r->bobSpeed = kPodBobSpeed;
    }
    tw->objectPtr = r;
    if (EventMotionControl* mc = EV_AllocEventMotionControl(tw)) {
        mc->table = EventActorModelSlots.hoverPodMotions;
        mc->joins = EventActorModelSlots.hoverPodJoins;
        mc->requested = 0;
        EV_JoinModelSeamsMC(t, mc);
    }
    AllocPlayerControlWork(tw);
    EV_SetGroundFlags(t, 0);
    HoverPodTask = t;
    TraceSceneMade(t, SceneMade::Named, nullptr, "hoverpod");
    return t;
}

void EV_FreeHoverPod() {
    if (HoverPodTask == nullptr) return;
    FreeTask(HoverPodTask);
    // Cleared here too, so the global is null on return whether or not the destructor has run by
    // then.
    HoverPodTask = nullptr;
}

Task* EV_GetHoverPod() { return HoverPodTask; }

HoverPodRecord* HoverPodRecordOf(Task* pod) { return RecordOf(pod); }

// Changes the mode alone. Step, target and counter keep their old values, so Hover and Still can
// be set this way, while moves and turns need the calls below to fill the record first.
void EV_SetHoverPodMode(uint8_t mode) {
    if (HoverPodTask != nullptr) HoverPodTask->work->mode = static_cast<int8_t>(mode);
}

void EV_SetHoverPodJet(uint8_t jet) {
    if (HoverPodTask != nullptr) HoverPodTask->work->subMode = jet;
}

void EV_MoveHoverPod(float x, float y, float z, int32_t frames) { StartMove(x, y, z, frames, HoverPodMode::Move); }

void EV_MoveHoverPodNoBob(float x, float y, float z, int32_t frames) {
    StartMove(x, y, z, frames, HoverPodMode::MoveNoBob);
}

void EV_TurnHoverPod(int32_t dx, int32_t dy, int32_t dz, int32_t frames, uint8_t quiet) {
    if (HoverPodTask == nullptr) return;
    StartTurn(dx, dy, dz, frames, quiet);
    HoverPodTask->work->mode = HoverPodMode::Turn;
}

void EV_MoveTurnHoverPod(float x, float y, float z, int32_t dx, int32_t dy, int32_t dz, int32_t frames,
                         uint8_t quiet) {
    if (HoverPodTask == nullptr) return;
    // Both calls write the same frame count and reset the same counter, so the glide and the turn
    // finish on the same pass.
    StartMove(x, y, z, frames, HoverPodMode::MoveTurn);
    StartTurn(dx, dy, dz, frames, quiet);
}

// A negative value means "keep the current one": (-1, 128) leaves the height alone and slows the
// bob to 512 passes, while an amplitude of 0 flattens it.
void EV_SetHoverPodBob(float amplitude, int32_t speed) {
    HoverPodRecord* r = RecordOf(HoverPodTask);
    if (r == nullptr) return;
    if (amplitude >= 0.0f) r->bobAmplitude = amplitude;
    if (speed >= 0) r->bobSpeed = speed;
}
