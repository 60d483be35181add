// The Coilrax fight's effects: bolts with their flashes, glows and impacts,
// the energy the open mouth gathers, the homing shock ring, the stage-light
// flashes (one at a time), and the three explosions of the defeat.
#include "bosses/machines/coilrax/coilrax.h"

#include <algorithm>
#include <cmath>

#include "bosses/common/life_gauge.h"
#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stage_lights.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/common/object_helpers.h"
#include "objects/effects/effect_tasks.h"
#include "objects/effects/sprite_spawners.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"

// Runs the fight's effects as tasks, each with a CoilraxWork beside its TaskWork, both made by
// CreateCoilraxEffect. The exec routines step through tw->mode, move and size the effect, and draw
// it by DrawGlow, directly or through CoilraxEffectDisplay, which picks the picture from w->kind:
// negative values for glow, beam and explosion, the rest for bolts. Bolts create further effects
// as they start and strike. Flashes of stage light 0 claim it with TakeFlash, which sets this
// flag, and give it back through their destructor.
uint8_t CoilraxFlashBusy;
// Set as the beam starts and keeps it alive after the head drops kCoilraxBeamActive. A hit flash,
// or a shock ring flying out of bounds, clears it.
uint8_t CoilraxLightFlashHeld;
float CoilraxBoltSide = 1.0f;

namespace {

constexpr int32_t kBoltSound = 489, kImpactSound = 490, kBoltLightSound = 498, kRingSound = 497;
constexpr float kBoltTarget = 15.0f;
// Length of each of the bolt's two legs. The velocities are divided by the same number, so the tip
// lands on its end point as the count runs out.
constexpr int kBoltPasses = 15;

constexpr CollisionEntry kImpactShape = {0, kShapeUprightCylinder, 0x70, 0x2A, 0x200, {0, 0, 0}, 3.0f, 30.0f, 0, 0, {0, 0, 0}};
constexpr CollisionEntry kRingShape = {0, kShapeSphere, 0x70, 0x2A, 0x200, {0, 0, 0}, 30.0f, 0, 0, 0, {0, 0, 0}};

uint16_t& Counter(TaskWork* tw) { return tw->spareWord; }
const TaskWork* HeadWork() { return CoilraxHeadTask != nullptr ? CoilraxHeadTask->work : nullptr; }
// Without a head the flags read 0, so waits on a flag see it as not set.
uint32_t HeadFlags() {
    const CoilraxWork* h = CoilraxWorkOf(CoilraxHeadTask);
    return h != nullptr ? h->flags : 0;
}
void FreeWork(Task* task) { FreeMemory(CoilraxWorkOf(task)); }
// A flash's end: the stage light as it was, the light free for the next.
void RestoreLightAndFree(Task* task) {
    RestoreCoilraxLight(task);
    FreeWork(task);
}

// With no motion work the velocity is zero, and the led aim becomes the player's own place.
Vec3 PlayerVelocity() {
    const PlayerMotionWork* m = PlayerMotion(PlayerMotionWorks[0]);
    return m != nullptr ? m->velocity : Vec3{0.0f, 0.0f, 0.0f};
}

// ---- bolts ----

bool AimBolt(TaskWork* tw, CoilraxWork* w) {
    // Fixes target, velocity and angles once, on the bolt's first pass. Returns false when there
    // is no player or no panel under the target; the caller then frees the bolt.
    const TaskWork* p = PlayerTaskWorks[0];
    if (p == nullptr) return false;
    const Vec3 v = PlayerVelocity();
    Vec3 target{p->position.x, kBoltTarget, p->position.z};
    if (w->kind == 2) {
        // This kind isn't led, and its reach along z is held to 300 either way from its start.
        target.z = std::clamp(target.z, tw->position.z - 300.0f, tw->position.z + 300.0f);
    } else if (IsCoilraxPanelAt(p->position.x + 20.0f * v.x, p->position.z + 20.0f * v.z) != 0) {
        // Led: where the player will be.
        target.x += 10.0f * v.x;
        // Leads by ten passes of movement, but only if a panel lies twenty passes ahead. A player
        // at z 0 moving 2 a pass is checked at z 40 and aimed at z 20.
        target.z += 10.0f * v.z;
    }
    if (IsCoilraxPanelAt(target.x, target.z) == 0) return false;
    w->goal = target;
    // Fifteen additions carry the tip from start to target: from height 165 down to 15 it falls 10
    // a pass.
    w->velocity = {(target.x - tw->position.x) / kBoltPasses, (target.y - tw->position.y) / kBoltPasses,
                   (target.z - tw->position.z) / kBoltPasses};
    tw->rotation.y = CoilraxYawOf(w->velocity.x, w->velocity.z);
    tw->rotation.x = CoilraxPitchOf(w->velocity);
    // The tip starts at the base. Only w->point travels; tw->position stays as the base the bolt
    // is drawn from.
    w->point = tw->position;
    TraceBossPlace(w->kind == 0 ? "Coilrax segment bolt" : "Coilrax bolt", target.x, target.y, target.z);
    if (w->kind != 1) CreateCoilraxEffect(CoilraxBoltFlashExec, tw->position);
    PlaySound3D(kBoltSound, tw, 0, 0, 120);
    return true;
}

void BoltStrikes(TaskWork* tw, CoilraxWork* w) {
    // The bolt now runs from the target back toward where it started.
    const Vec3 start = tw->position;
    // The start had to be copied first, because this overwrites it.
    tw->position = w->goal;
    w->velocity = {(start.x - w->goal.x) / kBoltPasses, (start.y - w->goal.y) / kBoltPasses,
                   (start.z - w->goal.z) / kBoltPasses};
    w->point = tw->position;
    // Kind 1 strikes differently: a timed collider, a rumble and a white flash of the stage light
    // in place of the impact effect.
    if (w->kind != 1) {
        CreateCoilraxEffect(CoilraxImpactExec, w->goal);
        return;
    }
    TimedColliderParams params{&tw->position, kDomeCopyPosition, 0, 30, 0.0f, 0, 0, 20, 20, 40, 30.0f};
    CreateTimedColliderEffect(&params);
    StartRumbleTimed(0, 2);
    CreateCoilraxEffect(CoilraxBoltFlashLightExec, w->goal);
    PlaySound(kBoltLightSound, nullptr, 0, 0);
}

void MoveTip(TaskWork* tw, CoilraxWork* w) {
    w->point = {w->point.x + w->velocity.x, w->point.y + w->velocity.y, w->point.z + w->velocity.z};
    const float dx = w->point.x - tw->position.x, dy = w->point.y - tw->position.y, dz = w->point.z - tw->position.z;
    // Turns the distance into a scale for the bolt model, which is 14 long: at distance 100 the
    // scale is about 7.3, which draws it about 102 long. The scale is uniform, so the bolt also
    // thickens as it grows.
    w->length = 0.07302823f * std::sqrt(dx * dx + dy * dy + dz * dz);
}

// A scaled effect model, drawn additively.
void DrawGlow(ObjectNode* object, const Vec3& at, const TaskWork* tw, float scale) {
    // An exec routine may run several passes for one frame; drawing waits for the pass with none
    // left. A scale of 0 or less draws nothing.
    if (LogicPassesLeft != 0 || object == nullptr || scale <= 0.0f) return;
    SetTexlist(CoilraxData.effectTexlist);
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::One);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, at.x, at.y, at.z);
    if (tw != nullptr) {
        // Yaw before pitch, so the pitch tilts about the already turned side axis.
        if (tw->rotation.y != 0) kvRotateY(nullptr, tw->rotation.y);
        if (tw->rotation.x != 0) kvRotateX(nullptr, tw->rotation.x);
    }
    kvScale(nullptr, scale, scale, scale);
    DrawObject(object);
    kvPopMatrix1();
    // Back to ordinary alpha blending, or whatever is drawn next would inherit the additive mode.
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
}

// Takes the light for a flash; false while another flash holds it.
bool TakeFlash() {
    if (CoilraxFlashBusy) return false;
    // Whoever gets true must install RestoreLightAndFree as its destructor, or the light stays
    // taken and later flashes can't have it.
    CoilraxFlashBusy = 1;
    return true;
}

void SparkNear(const Vec3& at) {
    // Up to 150 to either side of the point in x and z, but the height is between -100 and 100 in
    // the world, not relative to the point.
    const Vec3 p{at.x + (Random01() * 300.0f - 150.0f), Random01() * 200.0f - 100.0f,
                 at.z + (Random01() * 300.0f - 150.0f)};
    SpawnSpriteFxStatic(&p, 1.0f);
}

} // namespace

// Returns null if either the task or its work can't be had, so callers check before they touch the
// work.
Task* CreateCoilraxEffect(void (*exec)(Task*), const Vec3& at) {
    Task* t = CreateTask(kTaskWork | kTaskSmallWork, 2, exec);
    if (t == nullptr) return nullptr;
    if (NewCoilraxWork(t) == nullptr) {
        // The destructor isn't set yet, as there is no work for it to free.
        FreeTask(t);
        return nullptr;
    }
    // Effects that take the stage light replace this with RestoreLightAndFree, which frees the
    // work as well.
    t->destructor = FreeWork;
    t->work->position = at;
    return t;
}

Task* CreateCoilraxBolt(int32_t kind, const Vec3* start) {
    Task* t = CreateCoilraxEffect(CoilraxBoltExec, *start);
    // Has to be in place before the bolt's first pass, where AimBolt reads it. Start must not be
    // null.
    if (t != nullptr) CoilraxWorkOf(t)->kind = kind;
    return t;
}

// Aims in mode 0, runs the tip out for fifteen passes, strikes on the pass after it arrives, runs
// the second leg for fifteen more and then frees itself.
void CoilraxBoltExec(Task* task) {
    TaskWork* tw = task->work;
    CoilraxWork* w = CoilraxWorkOf(task);
    switch (tw->mode) {
    case 0:
        task->display = CoilraxEffectDisplay;
        if (!AimBolt(tw, w)) {
            FreeTask(task);
            // Returns at once: the task and its work must not be touched after FreeTask, and the
            // display call below would read both.
            return;
        }
        Counter(tw) = 0;
        tw->mode = 1;
        break;
    case 1:
        MoveTip(tw, w);
        if (++Counter(tw) >= kBoltPasses) tw->mode = 2;
        break;
    case 2:
        BoltStrikes(tw, w);
        Counter(tw) = 0;
        tw->mode = 3;
        break;
    case 3:
        MoveTip(tw, w);
        if (++Counter(tw) >= kBoltPasses) tw->mode = 4;
        break;
    default: FreeTask(task); return;
    }
    CoilraxEffectDisplay(task);
}

void CoilraxBoltFlashExec(Task* task) {
    TaskWork* tw = task->work;
    CoilraxWork* w = CoilraxWorkOf(task);
    task->display = CoilraxEffectDisplay;
    // Makes the shared display draw a glow; with a kind of 0 or more it would draw a bolt.
    w->kind = -1;
    w->amount += 0.1f;
    if (w->amount >= 1.0f) {
        FreeTask(task);
        return;
    }
    DrawGlow(CoilraxData.glow, tw->position, nullptr, w->amount);
}

void CoilraxChargeGlowExec(Task* task) {
    TaskWork* tw = task->work;
    CoilraxWork* w = CoilraxWorkOf(task);
    // Grows over the thirty passes of the charge.
    w->amount = std::min(w->amount + 1.0f / 30.0f, 1.0f);
    // Thirty passes are drawn; the count of 31 ends the glow.
    if (++Counter(tw) > 30) {
        FreeTask(task);
        return;
    }
    DrawGlow(CoilraxData.glow, tw->position, nullptr, w->amount);
}

void CoilraxImpactExec(Task* task) {
    TaskWork* tw = task->work;
    CoilraxWork* w = CoilraxWorkOf(task);
    if (tw->mode == 0) {
        InitCollision(task, &kImpactShape, 1, 4);
        CreateCoilraxEffect(CoilraxFlashRingExec, tw->position);
        PlaySound(kImpactSound, nullptr, 0, 0);
        w->action = CoilraxData.effectAction;
        w->frame = 0.0f;
        w->frameStep = 1.0f;
        tw->mode = 1;
    }
    // The length of the effect action sets how long the impact lasts and can hurt. Tested before
    // the collision is registered, since nothing may use the work once it is freed.
    if (AdvanceActionFrame(w)) {
        FreeTask(task);
        return;
    }
    // Entered anew on every pass the impact lives.
    RegisterCollision(tw);
    DrawGlow(CoilraxData.glow, tw->position, nullptr, 0.5f);
}

void CoilraxFlashRingExec(Task* task) {
    TaskWork* tw = task->work;
    CoilraxWork* w = CoilraxWorkOf(task);
    w->amount += 0.1f;
    if (w->amount >= 1.0f) {
        FreeTask(task);
        return;
    }
    DrawGlow(CoilraxData.ring, tw->position, nullptr, w->amount);
}

// Grows to full size in place, homes in on player 0 with rising speed, then gives up homing once
// near and flies straight on until it is out of bounds. The collision is registered in every one
// of these stages, the growing included.
void CoilraxShockRingExec(Task* task) {
    TaskWork* tw = task->work;
    CoilraxWork* w = CoilraxWorkOf(task);
    const TaskWork* p = PlayerTaskWorks[0];
    switch (tw->mode) {
    case 0:
        InitCollision(task, &kRingShape, 1, 4);
        tw->mode = 1;
        break;
    case 1:
        w->amount = std::min(w->amount + 0.1f, 1.0f);
        if (w->amount >= 1.0f) {
            PlaySound3D(kRingSound, tw, 0, 0, 300);
            tw->mode = 2;
        }
        break;
    case 2: {
        // The speed gains 0.1 a pass until it reaches about 10.
        if (w->frameStep < 10.0f) w->frameStep += 0.1f;
        const Vec3 goal = p != nullptr ? p->position : tw->position;
        MoveTowardGoal(tw, w, &goal, 546, w->frameStep);
        const float dx = goal.x - tw->position.x, dy = goal.y - tw->position.y, dz = goal.z - tw->position.z;
        // Compares squares, which spares the root. Inside 150 the heading is frozen, so a player
        // who moves aside late isn't followed.
        if (dx * dx + dy * dy + dz * dz < 150.0f * 150.0f) tw->mode = 3;
        break;
    }
    case 3:
        // Keeps its heading and speeds away.
        w->velocity = {w->velocity.x * 1.1f, w->velocity.y * 1.1f, w->velocity.z * 1.1f};
        // The speed rises by a tenth each pass: 10, 11, 12.1 and so on.
        tw->position = {tw->position.x + w->velocity.x, tw->position.y + w->velocity.y, tw->position.z + w->velocity.z};
        if (std::fabs(tw->position.x) > 500.0f || std::fabs(tw->position.y) > 500.0f ||
            std::fabs(tw->position.z) > 500.0f) {
            // Lets a beam that is waiting on this flag end.
            CoilraxLightFlashHeld = 0;
            FreeTask(task);
            return;
        }
        break;
    default: break;
    }
    RegisterCollision(tw);
    DrawGlow(CoilraxData.ring, tw->position, tw, w->amount);
}

void CoilraxBeamExec(Task* task) {
    TaskWork* tw = task->work;
    CoilraxWork* w = CoilraxWorkOf(task);
    if (tw->mode == 0) {
        task->display = CoilraxEffectDisplay;
        task->destructor = RestoreLightAndFree;
        CoilraxLightFlashHeld = 1;
        w->kind = -2;
        // Remembers whether the light was free. If it wasn't, the beam still draws but leaves the
        // light's colour to its holder.
        w->counter = TakeFlash() ? 1 : 0;
        tw->mode = 1;
    }
    w->frame = static_cast<float>((static_cast<int>(w->frame) + 1) % 8);
    // Two separate ramps: amount sizes the glows and is full after 357 passes, length brightens
    // the light and takes 420.
    w->amount = std::min(w->amount + 1.0f / 357.0f, 1.0f);
    w->length = std::min(w->length + 1.0f / 420.0f, 1.0f);
    if (w->counter != 0) SetCoilraxLightFlash(w->length, w->length, w->length);
    // Follows the mouth every pass; with the head gone the beam stays at its last place.
    if (const TaskWork* head = HeadWork()) tw->position = CoilraxMouthPoint(head);
    // Both must be clear: the head has stopped the beam, and the held flag has been dropped.
    if (!(HeadFlags() & kCoilraxBeamActive) && !CoilraxLightFlashHeld) {
        FreeTask(task);
        return;
    }
    CoilraxEffectDisplay(task);
}

// ---- the stage light ----

void SetCoilraxLightFlash(float r, float g, float b) {
    const LightSlotRecord* saved = CoilraxLightRecord;
    if (saved == nullptr) return; // no light of the level's own: leave it
    // Adds to the saved colour, not the current one, so calling it every pass doesn't build up. A
    // saved 0.2 with a strength of 0.5 gives 0.75; anything over 1 is cut to 1.
    SetLightColor(0, std::clamp(saved->color[0] + 1.1f * r, 0.0f, 1.0f),
                  std::clamp(saved->color[1] + 1.1f * g, 0.0f, 1.0f), std::clamp(saved->color[2] + 1.1f * b, 0.0f, 1.0f));
}

void RestoreCoilraxLight(Task*) {
    if (const LightSlotRecord* saved = CoilraxLightRecord)
        SetLightColor(0, saved->color[0], saved->color[1], saved->color[2]);
    // Outside the test, so the claim is released even when the level has no light of its own.
    CoilraxFlashBusy = 0;
}

void CoilraxHitFlashExec(Task* task) {
    TaskWork* tw = task->work;
    CoilraxWork* w = CoilraxWorkOf(task);
    if (tw->mode == 0) {
        if (!TakeFlash()) {
            // Another flash holds the light: this one ends untouched.
            FreeTask(task);
            return;
        }
        task->destructor = RestoreLightAndFree;
        // Eight come off before the first use, so the flash opens at 255, full red. It then falls
        // 8 a pass to 7, which makes 32 lit passes.
        w->counter = 263;
        tw->mode = 1;
    }
    w->counter -= 8;
    // Being hit lets the beam go: it can end as soon as the head's own flag is down.
    CoilraxLightFlashHeld = 0;
    // Defeat cuts the flash short, which frees the light for the final one.
    if (w->counter <= 0 || (HeadFlags() & kCoilraxDefeated)) {
        FreeTask(task);
        return;
    }
    SetCoilraxLightFlash(static_cast<float>(w->counter) / 255.0f, 0.0f, 0.0f);
}

void CoilraxFinalFlashExec(Task* task) {
    TaskWork* tw = task->work;
    CoilraxWork* w = CoilraxWorkOf(task);
    if (tw->mode == 0) {
        // Mode stays 0, so the claim is tried again on each pass until it succeeds.
        if (!TakeFlash()) return; // waits for the light
        task->destructor = RestoreLightAndFree;
        w->counter = 263;
        tw->mode = 1;
    }
    if (!(HeadFlags() & kCoilraxFinalFlash)) {
        w->counter -= 8;
        // Until the head raises kCoilraxFinalFlash the red pulses: it falls from 255 to 199 in
        // steps of 8, then 191 is under the limit and jumps back to 263, shown as 255.
        if (w->counter <= 192) w->counter = 263;
    } else {
        // After that it climbs by 4 a pass to full red and holds there; the routine doesn't end
        // itself.
        w->counter = std::min(w->counter + 4, 255);
    }
    SetCoilraxLightFlash(static_cast<float>(std::min(w->counter, 255)) / 255.0f, 0.0f, 0.0f);
}

void CoilraxBoltFlashLightExec(Task* task) {
    TaskWork* tw = task->work;
    CoilraxWork* w = CoilraxWorkOf(task);
    if (tw->mode == 0) {
        // Unlike the hit flash, which gives up, this one waits for the light.
        if (!TakeFlash()) return;
        task->destructor = RestoreLightAndFree;
        tw->mode = 1;
    }
    if (tw->mode == 1) {
        // Up by 4 a pass to 255, which takes 64 passes from 0, then down again at the same rate.
        w->counter = std::min(w->counter + 4, 255);
        if (w->counter >= 255) tw->mode = 2;
    } else {
        w->counter -= 4;
        if (w->counter <= 0) {
            FreeTask(task);
            return;
        }
    }
    const float v = static_cast<float>(w->counter) / 255.0f;
    // The same strength on all three channels adds white, where the hit and final flashes add only
    // red.
    SetCoilraxLightFlash(v, v, v);
}

// ---- explosions ----

void CreateCoilraxExplosions(const Vec3& head) {
    // Offsets from the head, final sizes and waits in passes go together by index: the third
    // explosion is the largest and starts 40 passes after the first.
    static constexpr Vec3 kOffsets[3] = {{100.0f, 0.0f, 70.0f}, {30.0f, 50.0f, -10.0f}, {-60.0f, -40.0f, 120.0f}};
    static constexpr float kSizes[3] = {2.0f, 1.4f, 3.0f};
    static constexpr int32_t kDelays[3] = {0, 30, 40};
    for (int i = 0; i < 3; ++i) {
        Task* t = CreateCoilraxEffect(CoilraxExplosionExec,
                                      {head.x + kOffsets[i].x, head.y + kOffsets[i].y, head.z + kOffsets[i].z});
        // One that couldn't be made doesn't stop the others.
        if (t == nullptr) continue;
        CoilraxWork* w = CoilraxWorkOf(t);
        w->length = kSizes[i];
        w->delay = kDelays[i];
    }
}

void CoilraxExplosionExec(Task* task) {
    TaskWork* tw = task->work;
    CoilraxWork* w = CoilraxWorkOf(task);
    task->display = CoilraxEffectDisplay;
    w->kind = -3;
    if (w->delay > 0) {
        // Returns before the sparks and the texture scroll, so a waiting explosion does neither.
        --w->delay;
        return;
    }
    // Ten rises of the alpha, then the last state holds.
    if (w->counter < 10) {
        // Each rise takes amount up to 1 and then restarts it from 0, so the picture swells again
        // and again; the tenth is left at 1 and stays at full size.
        w->amount += 0.1f;
        if (w->amount >= 1.0f) {
            ++w->counter;
            if (w->counter < 10) w->amount = 0.0f;
            else w->amount = 1.0f;
        }
    }
    // A spark every eighth pass. The 16-bit count may wrap, as 65536 is a multiple of 8 and the
    // rhythm holds.
    if (++Counter(tw) % 8 == 0) SparkNear(tw->position);
    // The texture words belong to the one shared model, so with all three explosions running they
    // move 45 a pass, not 15. A word of 250 wraps to 9.
    if (Model* m = CoilraxData.explosionModel; m != nullptr && m->meshCount > 0 && m->meshes[0].uvs != nullptr)
        for (int i = 0; i < kCoilraxExplosionUvWords; ++i)
            m->meshes[0].uvs[i] = static_cast<int16_t>((m->meshes[0].uvs[i] + 15) % 256);
    CoilraxEffectDisplay(task);
}

// Glows at six points along the head's forward direction, sized by the
// gathered strength.
void CoilraxBeamDisplay(Task* task) {
    const CoilraxWork* w = CoilraxWorkOf(task);
    const TaskWork* head = HeadWork();
    if (w == nullptr || head == nullptr) return;
    const TaskWork* tw = task->work;
    const float c = kvCos(head->rotation.x);
    // The head's forward direction from yaw and pitch; with both at 0 it is straight along +z.
    const Vec3 f{kvSin(head->rotation.y) * c, -kvSin(head->rotation.x), kvCos(head->rotation.y) * c};
    for (int i = 0; i < 6; ++i) {
        // The glows stand 12 apart, from 0 to 60 in front of the mouth, and shrink from full size
        // to 0.4 of it.
        const float d = 12.0f * static_cast<float>(i);
        DrawGlow(CoilraxData.glow, {tw->position.x + f.x * d, tw->position.y + f.y * d, tw->position.z + f.z * d},
                 nullptr, w->amount * (1.0f - 0.12f * static_cast<float>(i)));
    }
}

void CoilraxEffectDisplay(Task* task) {
    const CoilraxWork* w = CoilraxWorkOf(task);
    if (w == nullptr) return;
    const TaskWork* tw = task->work;
    switch (w->kind) {
    case -3: DrawGlow(CoilraxData.explosion, tw->position, nullptr, w->length * w->amount); break;
    case -2: CoilraxBeamDisplay(task); break;
    case -1: DrawGlow(CoilraxData.glow, tw->position, nullptr, w->amount); break;
    default:
        // A bolt: drawn from its base toward its tip, scaled by its length.
        DrawGlow(CoilraxData.bolt, tw->position, tw, std::max(w->length, 0.2f));
        break;
    }
}
