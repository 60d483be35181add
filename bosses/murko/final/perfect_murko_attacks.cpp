// The perfect form's attacks and their effects: the breath beam with its
// charge, rings and end splash, the homing water missiles and their mist, the
// waves, the drops of its aura, the bursts of its body, the rings of a failed
// ride, the defeat effects and the columns where things fall into the sea.
#include <algorithm>
#include <cmath>

#include "bosses/common/boss_actions.h"
#include "bosses/murko/final/perfect_murko.h"
#include "bosses/murko/murko_players.h"
#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stage_fog.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/math/game_math.h"
#include "platform/kv/texture_manager.h"
#include "core/task.h"
#include "objects/object_movement.h"
#include "objects/range_out.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/kv/primitives.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"

// Runs the fight's water effects as small independent tasks. An init routine fills the task's
// record and sets its exec; the exec moves the effect on by one pass, ends it when its time is up
// and then draws it, and drawing is skipped until no logic passes are left in the frame. The beam,
// its charge, rings and end splash take their place from the body's beam matrix, so that matrix
// must be up to date before they run. Missiles and waves register collision shapes and knock the
// player back on contact. General work fields such as scale often carry counters or parameters
// instead of what their names say.
TexList PerfectMurkoBreathTexlist;
TexList PerfectMurkoWaterExpTexlist;
TexList PerfectMurkoDeadTexlist;
TexList PerfectMurkoWaterExpPatterns;
// Set when a beam starts, 1 in the first phase and 2 in the second. It scales both the drawn width
// and the capsule, so the two stay in step.
static float PerfectMurkoBeamWidthFactor = 1.0f;

namespace {

constexpr float kBeamPitch = 0.0f; // the beam leaves node 15 along its own axis
constexpr uint32_t kMissilePicture = 51; // the missile and the first of its trail's four frames
// Bounds the sprite frame table. The breath list's pictures in use fit below it: 1 to 8 for the
// beam, 9 to 18 for its end splash, 19 to 34 for rings, 35 to 50 for the charge and 51 to 54 for
// the missile and trail.
constexpr int kBreathFrames = 64;

// Every picture of the effect lists as a square sprite frame.
const SpriteFrame* EffectFrames() {
    // Filled on the first call and then shared by the effect sprites. Entry i shows picture i, so
    // a frame number can be used directly as a picture number in whichever list the caller passes.
    static SpriteFrame frames[kBreathFrames];
    static bool made;
    if (!made) {
        made = true;
        for (int i = 0; i < kBreathFrames; ++i) frames[i] = {32, 32, 16, 16, 0, 0, 255, 255, static_cast<int16_t>(i), 0};
    }
    return frames;
}

void DrawEffectSprite(TexList* list, int texture, const Vec3& at, float size, float alpha, bool additive) {
    Sprite sprite{{0.0f, 0.0f, 0.0f}, size, size, 0, list, EffectFrames()};
    // The material colour takes an offset from full alpha, not the alpha itself: 1 becomes 0, 0.25
    // becomes -0.75. Clamping first matters because the mist passes values up to 1.5.
    const ColorF colour{std::clamp(alpha, 0.0f, 1.0f) - 1.0f, 0.0f, 0.0f, 0.0f};
    ApplyMaterialColor(&colour);
    SetBlendMode(BlendSlot::Source, additive ? BlendFactor::One : BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, additive ? BlendFactor::One : BlendFactor::InvSrcAlpha);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, at.x, at.y, at.z);
    // The clamp keeps the index inside the 64-entry frame table.
    LateDrawWorldSprite(&sprite, SpriteInModel{}, std::clamp(texture, 0, kBreathFrames - 1), 0x22, 4);
    kvPopMatrix1();
    // Puts back ordinary alpha blending after an additive sprite, so what is drawn next does not
    // inherit it.
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
    ResetMaterial();
}

// Draws a model at a work's position, turn and scale with one picture of a list. The yaw is turned
// round here (32768 - yaw), so a caller that already holds the drawn yaw gets the plain one back.
// A null node draws nothing.
void DrawEffectModel(ObjectNode* node, TexList* list, const TaskWork* tw, float alpha, uint32_t texture) {
    if (node == nullptr) return;
    if (auto* model = static_cast<Model*>(node->model); model != nullptr && model->materialCount > 0) {
        // The picture is written into the shared model and stays there. Splash columns and defeat
        // effects use the same column model, so a caller has to pass its picture on each draw.
        model->materials[0].texture = texture;
    }
    const ColorF colour{std::clamp(alpha, 0.0f, 1.0f) - 1.0f, 0.0f, 0.0f, 0.0f};
    ApplyMaterialColor(&colour);
    SetTexlist(list);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateY(nullptr, 32768 - tw->rotation.y);
    kvRotateZ(nullptr, tw->rotation.z);
    kvScale(nullptr, tw->scale.x, tw->scale.y, tw->scale.z);
    DrawObjectClampPreset(node);
    kvPopMatrix1();
    ResetMaterial();
}

// True when the collision has its hit flag set and the last thing it touched is the first player.
// Missiles and waves use it to decide on the knock-back; an object without a collision never
// counts as hit.
bool HitByPlayer(TaskWork* tw) {
    const CollisionInfo* c = tw->collision;
    return c != nullptr && (c->flags & kCollisionHit) && GetLastHitWork(tw) == MurkoPlayerWork(0);
}

// A unit direction as the drawn yaw (32768 - yaw) and pitch of the effects.
void AnglesOf(const Vec3& dir, int32_t* yaw, int32_t* pitch) {
    *yaw = 32768 - PerfectMurkoAngle(dir.z, dir.x);
    *pitch = PerfectMurkoAngle(dir.y, std::sqrt(dir.x * dir.x + dir.z * dir.z));
}

// ---- the beam ----

struct BeamWork {
    // Runs from 0 to 4 and back. It also gives the beam's opacity, full at 4.
    float width;
    // Comes from outside through SetBreathBeamLength; the beam's own steps only read it.
    float length;
    // Picture steps, 0 to 3, of the segment's two materials.
    uint8_t counters[2];
    uint8_t passes;
    int16_t scroll; // the segments' v, down 70 a pass within one picture
};

const CollisionEntry kBeamShape = {0, kShapeCapsule, 0x77, 0x21, 0, {0.0f, 0.0f, 0.0f}, 40.0f, 0.0f, 0.0f, 0, {0, 0, 0}};
const CollisionEntry kMissileShape = {0, kShapeSphere, 0x77, 0x21, 0, {0.0f, 0.0f, 0.0f}, 20.0f, 0.0f, 0.0f, 0, {0, 0, 0}};
const CollisionEntry kWaveShape = {0, kShapeBox, 0x77, 0x21, 0, {0.0f, 30.0f, 0.0f}, 60.0f, 30.0f, 20.0f, 0, {0, 0, 0}};

// ---- small sprite effects ----

struct SpriteWork {
    Vec3 velocity;
    // Counts pictures from 0 up to 8 for splashes and droplets, but for a spray drop it is the
    // elapsed part of its life, 0 to 1.
    float frame;
    float frameStep;
    float size;
    float alpha;
    int32_t passes;
    int32_t count;
};

void SplashSpriteDisplay(Task* task) {
    const auto* s = ViewOf<SpriteWork>(task->motionWork);
    if (LogicPassesLeft == 0) DrawEffectSprite(&PerfectMurkoWaterExpTexlist, static_cast<int>(s->frame), task->work->position, s->size, 1.0f, true);
}

// A splash grows its frame to its end and ends.
void SplashSpriteExec(Task* task) {
    auto* s = ViewOf<SpriteWork>(task->motionWork);
    s->frame += s->frameStep;
    // With a step of 0.25 the limit is reached on the 32nd pass. Testing before the draw keeps
    // picture 8, the first of the droplets, from showing, and the return keeps a freed task from
    // being drawn.
    if (s->frame >= 8.0f) {
        FreeTask(task);
        return;
    }
    SplashSpriteDisplay(task);
}

// The first step runs at once, so a new splash is visible in the pass that starts it.
void SplashSpriteInit(Task* task) {
    task->exec = SplashSpriteExec;
    task->display = SplashSpriteDisplay;
    SplashSpriteExec(task);
}

// A sprite task of the water explosion list: size and frame step.
Task* CreateSpriteTask(TaskFunc init, const Vec3& at, float size, float frameStep) {
    Task* t = CreateTask(kTaskMotionWork | kTaskWork, 2, init);
    // A failed or record-less task goes back to the caller before anything is written through it,
    // so callers must allow for null.
    if (t == nullptr || t->motionWork == nullptr) return t;
    // Position and record are filled after the task is created. The init routine reads them on its
    // first run, so it must not run before these lines are done.
    t->work->position = at;
    *ViewOf<SpriteWork>(t->motionWork) = {{0.0f, 0.0f, 0.0f}, 0.0f, frameStep, size, 1.0f, 0, 0};
    return t;
}

void DropletSpriteDisplay(Task* task) {
    const auto* s = ViewOf<SpriteWork>(task->motionWork);
    // Droplets use pictures 8 to 15 of the water list, right after the splash's 0 to 7.
    if (LogicPassesLeft == 0) DrawEffectSprite(&PerfectMurkoWaterExpTexlist, 8 + static_cast<int>(s->frame), task->work->position, s->size, 1.0f, true);
}

// A droplet shows 8 frames, one per 4 passes.
void DropletSpriteExec(Task* task) {
    auto* s = ViewOf<SpriteWork>(task->motionWork);
    s->frame += 0.25f;
    if (s->frame >= 8.0f) {
        FreeTask(task);
        return;
    }
    DropletSpriteDisplay(task);
}

void DropletSpriteInit(Task* task) {
    task->exec = DropletSpriteExec;
    task->display = DropletSpriteDisplay;
    DropletSpriteDisplay(task);
}

// Moves an undrawn drop that is seen only through the droplets it leaves behind. It lives about 60
// passes and leaves one droplet every fourth pass, about 15 in all.
void SprayDropExec(Task* task) {
    auto* s = ViewOf<SpriteWork>(task->motionWork);
    TaskWork* tw = task->work;
    // Gravity is taken off before the move, so it already bends the first step. Over 60 passes it
    // takes about 1.6 from the upward speed.
    s->velocity.y -= 0.027222222f;
    tw->position = {tw->position.x + s->velocity.x, tw->position.y + s->velocity.y, tw->position.z + s->velocity.z};
    if (++s->passes % 4 == 0) CreateSpriteTask(DropletSpriteInit, tw->position, 3.0f, 0.25f);
    s->frame += 1.0f / 60.0f;
    if (s->frame >= 1.0f) FreeTask(task);
}

void BeamSplashExec(Task* task);
void BeamSplashDisplay(Task* task);
void MissileFrames(TaskWork* tw);

} // namespace

// ---- breath beam ----

float BreathBeamLength(const Task* beam) {
    // A null beam or one without a record reads as length 0, and the setter ignores it, so callers
    // need not check whether a beam exists.
    const BeamWork* b = beam != nullptr ? ViewOf<BeamWork>(beam->motionWork) : nullptr;
    return b != nullptr ? b->length : 0.0f;
}

void SetBreathBeamLength(Task* beam, float length) {
    if (BeamWork* b = beam != nullptr ? ViewOf<BeamWork>(beam->motionWork) : nullptr) b->length = length;
}

void BreathBeamInit(Task* task) {
    TaskWork* tw = task->work;
    InitCollision(task, &kBeamShape, 1, 4);
    // The radius is set once, and very large, while the capsule's centre and length change with
    // the beam on later passes.
    SetCollisionRadius(tw->collision, 1000000.0f);
    *ViewOf<BeamWork>(task->motionWork) = {};
    task->exec = BreathBeamExec;
    task->display = BreathBeamDisplay;
    PlaySoundVolume(439, tw, 0, 320);
    PerfectMurkoBeamWidthFactor = PerfectMurkoSecondPhase ? 2.0f : 1.0f;
    // Changes the task's collision entry and leaves the shared constant shape alone: 40 in the
    // first phase, 80 in the second.
    if (tw->collision != nullptr && tw->collision->entryCount > 0) tw->collision->entries[0].a = 40.0f * PerfectMurkoBeamWidthFactor;
    tw->mode = kBeamWiden;
}

// Steps the beam through widen, hold, retract, narrow and done. Nothing in this function leaves
// hold: the mode has to be set to retract from outside. Once done, the task stays but is no longer
// moved, registered or drawn here, and it is not freed here either.
void BreathBeamExec(Task* task) {
    if (GetGlobalStopFlags() != 0) return;
    TaskWork* tw = task->work;
    BeamWork* b = ViewOf<BeamWork>(task->motionWork);
    CollisionEntry* e = tw->collision != nullptr && tw->collision->entryCount > 0 ? &tw->collision->entries[0] : nullptr;
    switch (tw->mode) {
    case kBeamWiden:
        // About 30 passes bring the width from 0 to 4.
        b->width += 0.13333334f;
        if (b->width >= 4.0f) tw->mode = kBeamHold;
        break;
    case kBeamHold:
        // The capsule gets its length only while the beam holds; while it widens, the shape is
        // still a ball at the beam's root. A length of 1000 gives a centre at -900 and a b of 450.
        if (e != nullptr) {
            e->centre.y = -0.9f * b->length;
            e->b = 0.45f * b->length;
        }
        break;
    case kBeamRetract:
        // The splash receives its parameters through its scale: the beam's length and a spacing of
        // 10. Retract lasts a single pass, so one beam makes one splash.
        if (Task* splash = CreateTask(kTaskMotionWork | kTaskWork, 2, BeamSplashInit)) {
            splash->work->scale = {b->length, 10.0f, 0.0f};
            splash->work->rotation.z = tw->rotation.z;
        }
        StopSoundById(439);
        tw->mode = kBeamNarrow;
        break;
    case kBeamNarrow:
        // Ten passes take the width from 4 to 0.
        b->width -= 0.4f;
        if (b->width <= 0.0f) {
            b->width = 0.0f;
            tw->mode = kBeamDone;
        }
        break;
    default: return;
    }
    // Both pictures advance every second pass and wrap after 3, so the animation repeats after 8
    // passes.
    if (++b->passes % 2 == 0) {
        b->counters[0] = static_cast<uint8_t>((b->counters[0] + 1) & 3);
        b->counters[1] = static_cast<uint8_t>((b->counters[1] + 1) & 3);
    }
    // The remainder keeps the sign of a negative number, so the value stays between -254 and 0:
    // -70, -140, -210, then -280 becomes -25.
    b->scroll = static_cast<int16_t>((b->scroll - 70) % 255);
    // Position and direction are read again on each active pass, so the beam follows the body's
    // node while it moves.
    const Matrix& m = PerfectMurkoBody.beamMatrix;
    kvGetTranslation(&m, &tw->position);
    const Vec3 axis{1.0f, 0.0f, 0.0f};
    Vec3 dir{};
    kvTransformVector(&m, &axis, &dir);
    tw->rotation.y = 32768 - PerfectMurkoAngle(dir.z, dir.x);
    // The capsule is laid out along its own y, with its centre on the negative side, so the stored
    // turn includes an extra quarter turn (16384) that swings it onto the beam. The segments lie
    // along x, and the display takes the quarter turn off again. A level beam stores 16384 and is
    // drawn at 0.
    tw->rotation.z = static_cast<int32_t>(kBeamPitch) -
                     PerfectMurkoAngle(dir.y, std::sqrt(dir.x * dir.x + dir.z * dir.z)) + 16384;
    RegisterCollision(tw);
    BreathBeamDisplay(task);
}

void BreathBeamDisplay(Task* task) {
    if (LogicPassesLeft != 0) return;
    const TaskWork* tw = task->work;
    const BeamWork* b = ViewOf<BeamWork>(task->motionWork);
    const PerfectMurkoModels& d = PerfectMurkoData;
    if (d.beamSegment == nullptr || b->width <= 0.0f) return;
    SaveDrawControl();
    kvSetDrawControl((kvDrawControl & ~16u) | 32u);
    // Opacity follows the width: 2 of 4 gives 0.5, passed as an offset of -0.5.
    const ColorF colour{std::min(b->width * 0.25f, 1.0f) - 1.0f, 0.0f, 0.0f, 0.0f};
    ApplyMaterialColor(&colour);
    FogOff();
    SetTexlist(&PerfectMurkoBreathTexlist);
    if (auto* model = static_cast<Model*>(d.beamSegment->model); model != nullptr && model->materialCount > 1) {
        // The two materials animate over pictures 1 to 4 and 5 to 8. Both indices are written only
        // when the model really has two materials.
        model->materials[0].texture = b->counters[0] + 1u;
        model->materials[1].texture = b->counters[1] + 5u;
    }
    ScrollBeamSegment(b->scroll);
    const float w = PerfectMurkoBeamWidthFactor * b->width;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateY(nullptr, tw->rotation.y);
    kvRotateZ(nullptr, tw->rotation.z - 16384);
    kvScale(nullptr, 4.0f, w, w);
    // The x scale of 4 makes the local step of 30 cover 120 units, the same amount added to the
    // drawn length. The last segment may overshoot: a length of 500 draws five segments, 600
    // units.
    float drawn = 0.0f;
    while (drawn < b->length) {
        DrawObjectClampPreset(d.beamSegment);
        kvTranslate(nullptr, 30.0f, 0.0f, 0.0f);
        drawn += 120.0f;
    }
    if (d.beamTip != nullptr) {
        // Moves back from the overshoot to a fixed place before the beam's end. For 500 with 600
        // drawn that is 45 + 25 = 70 local, or 280 units, so the tip sits at 320, always 180 short
        // of the length.
        kvTranslate(nullptr, -(45.0f + (drawn - b->length) * 0.25f), 0.0f, 0.0f);
        kvRotateY(nullptr, 32768);
        DrawObjectClampPreset(d.beamTip);
    }
    kvPopMatrix1();
    FogOn();
    ResetMaterial();
    RestoreDrawControl();
}

// ---- charge, rings, end splash ----

namespace {

void BreathChargeDisplay(Task* task) {
    const TaskWork* tw = task->work;
    if (LogicPassesLeft == 0) DrawEffectSprite(&PerfectMurkoBreathTexlist, 35 + tw->spareByteB, tw->position, 5.0f, 1.0f, true);
}

void BreathChargeExec(Task* task) {
    TaskWork* tw = task->work;
    // A picture lasts two passes. The sixteen pictures take 32 passes, and the task is freed
    // before a seventeenth could show.
    if (++tw->workWordA % 2 == 0) ++tw->spareByteB;
    if (tw->spareByteB >= 16) {
        FreeTask(task);
        return;
    }
    // Holds the charge 20 units out along the beam's axis, following the node as it moves.
    const Vec3 offset{20.0f, 0.0f, 0.0f};
    kvTransformPoint(&PerfectMurkoBody.beamMatrix, &offset, &tw->position);
    BreathChargeDisplay(task);
}

void BreathRingDisplay(Task* task);

void BreathRingExec(Task* task) {
    TaskWork* tw = task->work;
    // The z scale serves as the picture counter here. One step per three passes reaches 16 after
    // about 48 passes.
    tw->scale.z += 1.0f / 3.0f;
    ++tw->workHalvesB[0];
    // Rings form a chain: on its 20th pass a ring starts the next and hands it a count one lower.
    // A first count of 3 gives three rings, 20 passes apart; 0 or 1 gives a single ring.
    if (tw->workHalvesB[0] == 20 && tw->workBytesA[0] > 1) {
        if (Task* next = CreateTask(kTaskMotionWork | kTaskWork, 2, BreathRingInit)) next->work->workBytesA[0] = static_cast<uint8_t>(tw->workBytesA[0] - 1);
    }
    if (tw->scale.z >= 16.0f) {
        FreeTask(task);
        return;
    }
    kvGetTranslation(&PerfectMurkoBody.beamMatrix, &tw->position);
    BreathRingDisplay(task);
}

void BreathRingDisplay(Task* task) {
    if (LogicPassesLeft != 0) return;
    const TaskWork* tw = task->work;
    FogOff();
    // Drawn from a temporary work with a fixed scale of 2, because the ring's own z scale is its
    // picture counter.
    const TaskWork shown{.rotation = {0, tw->rotation.y, 32768}, .position = tw->position, .scale = {2.0f, 2.0f, 2.0f}};
    DrawEffectModel(PerfectMurkoData.ring, &PerfectMurkoBreathTexlist, &shown, 1.0f, 19u + static_cast<uint32_t>(tw->scale.z));
    FogOn();
}

struct SplashParticle {
    Vec3 position;
    float scale;
    float frame;
    float speed;
};

struct BeamSplashWork {
    // Owned by the task and released by BeamSplashEnd, which also clears the pointer so a second
    // call frees nothing.
    SplashParticle* particles;
    // Zero when the allocation failed or the beam was shorter than the spacing.
    int32_t count;
};

void BeamSplashEnd(Task* task) {
    if (auto* w = ViewOf<BeamSplashWork>(task->motionWork); w != nullptr && w->particles != nullptr) {
        FreeMemory(w->particles);
        w->particles = nullptr;
    }
}

void BeamSplashExec(Task* task) {
    auto* w = ViewOf<BeamSplashWork>(task->motionWork);
    int live = 0;
    for (int i = 0; i < w->count; ++i) {
        SplashParticle& p = w->particles[i];
        // A particle is finished at 10 and is then skipped. Speeds of 0.2 to 0.3 give lives of
        // about 34 to 50 passes, and the task ends with the slowest one. With no particles it ends
        // on its first step.
        if (p.frame >= 10.0f) continue;
        p.frame += p.speed;
        ++live;
    }
    if (live == 0) {
        DestroyTask(task);
        return;
    }
    BeamSplashDisplay(task);
}

void BeamSplashDisplay(Task* task) {
    if (LogicPassesLeft != 0) return;
    const auto* w = ViewOf<BeamSplashWork>(task->motionWork);
    for (int i = 0; i < w->count; ++i) {
        const SplashParticle& p = w->particles[i];
        if (p.frame < 10.0f) DrawEffectSprite(&PerfectMurkoBreathTexlist, 9 + static_cast<int>(p.frame), p.position, p.scale, 1.0f, true);
    }
}

} // namespace

void BreathChargeInit(Task* task) {
    task->exec = BreathChargeExec;
    BreathChargeExec(task);
}

// The direction is taken once from the beam, while the exec keeps moving the ring to the node. The
// pitch is dropped: the ring turns only by its yaw.
void BreathRingInit(Task* task) {
    TaskWork* tw = task->work;
    const Vec3 axis{1.0f, 0.0f, 0.0f};
    Vec3 dir{};
    kvTransformVector(&PerfectMurkoBody.beamMatrix, &axis, &dir);
    int32_t pitch = 0;
    AnglesOf(dir, &tw->rotation.y, &pitch);
    task->exec = BreathRingExec;
    BreathRingExec(task);
}

void BeamSplashInit(Task* task) {
    // The beam hands over its length (scale x) and the spacing (scale y).
    TaskWork* tw = task->work;
    auto* w = ViewOf<BeamSplashWork>(task->motionWork);
    // A missing spacing falls back to 10, which also keeps the division below from using zero.
    const float spacing = tw->scale.y > 0.0f ? tw->scale.y : 10.0f;
    const int n = std::max(static_cast<int>(tw->scale.x / spacing), 0);
    w->particles = n > 0 ? static_cast<SplashParticle*>(AllocMemoryZero(static_cast<uint32_t>(n), sizeof(SplashParticle))) : nullptr;
    w->count = w->particles != nullptr ? n : 0;
    // Set before the first step below, so the particle memory has its release in place before the
    // task can end.
    task->destructor = BeamSplashEnd;
    task->exec = BeamSplashExec;
    const float r0 = PerfectMurkoSecondPhase ? 60.0f : 30.0f;
    for (int k = 0; k < w->count; ++k) {
        const int32_t a = static_cast<int32_t>(Random01() * 65536.0f);
        // Spreads the particles in a shell around the beam, at radii of 30 to 50 in the first
        // phase and 60 to 100 in the second.
        const float radius = r0 + r0 * (2.0f / 3.0f) * Random01();
        const Vec3 local{static_cast<float>(k) * spacing, kvCos(a) * radius, kvSin(a) * radius};
        SplashParticle& p = w->particles[k];
        // Converted to world space once, so the splash stays where the beam was even if the body
        // moves on.
        kvTransformPoint(&PerfectMurkoBody.beamMatrix, &local, &p.position);
        p.scale = 1.0f;
        p.speed = (Random01() + 2.0f) * 0.1f;
    }
    BeamSplashExec(task);
}

// ---- homing water missiles ----

namespace {

struct MissileWork {
    Vec3 velocity;
    // Held as a pointer and read on each pass until launch, so the matrix must stay valid and
    // current that long.
    const Matrix* slot;
    // Read on each homing pass, so a moving target is followed; the pointed-to position must
    // outlive the homing.
    const Vec3* target;
    uint8_t animation;
    uint8_t passes;
};

} // namespace

Task* CreateWaterMissile(const Matrix* slot, const Vec3* target) {
    Task* t = CreateTask(kTaskMotionWork | kTaskWork, 2, WaterMissileExec);
    if (t == nullptr || t->motionWork == nullptr) return t;
    InitCollision(t, &kMissileShape, 1, 4);
    *ViewOf<MissileWork>(t->motionWork) = {{0.0f, 0.0f, 0.0f}, slot, target, 0, 0};
    return t;
}

// Takes a missile through growing on its slot, homing and flying straight. The set-up mode falls
// through, so a new missile already sits on its slot in its first pass.
void WaterMissileExec(Task* task) {
    TaskWork* tw = task->work;
    auto* m = ViewOf<MissileWork>(task->motionWork);
    switch (tw->mode) {
    case 0:
        task->display = WaterMissileDisplay;
        tw->scale = {1.0f, 6.0f, 6.0f};
        tw->mode = 1;
        [[fallthrough]];
    case 1: {
        const Vec3 forward{1.4f, 0.0f, 0.0f};
        kvGetTranslation(m->slot, &tw->position);
        // While growing, the velocity is an aim and does not move the missile. It turns the
        // drawing and gives the launch direction.
        kvTransformVector(m->slot, &forward, &m->velocity);
        // Only the length grows, from 1 to 6 in about 30 passes; the display divides by 6, so the
        // missile stretches to full size at constant thickness.
        tw->scale.x += 1.0f / 6.0f;
        if (tw->scale.x >= 6.0f) {
            PlaySound(440, nullptr, 0, 320);
            tw->flags |= kMissileTrail;
            tw->mode = 2;
        }
        break;
    }
    case 2: {
        const Vec3 d{m->target->x - tw->position.x, m->target->y - tw->position.y, m->target->z - tw->position.z};
        const float distance2 = d.x * d.x + d.y * d.y + d.z * d.z;
        const float distance = std::sqrt(distance2);
        Vec3 v = m->velocity;
        // Pulls the velocity by 1.4 towards the target and then sets its length back to 20. Once
        // at that speed it can turn by no more than about 4 degrees a pass, so a target can be
        // overshot. The checks avoid dividing by zero.
        if (distance > 0.0f) v = {v.x + d.x * 1.4f / distance, v.y + d.y * 1.4f / distance, v.z + d.z * 1.4f / distance};
        const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        if (length > 0.0f) m->velocity = {v.x * 20.0f / length, v.y * 20.0f / length, v.z * 20.0f / length};
        // Within 400 units (400 x 400 = 160000) homing stops for good, which leaves the player
        // room to dodge.
        if (distance2 < 160000.0f) tw->mode = 3;
        tw->position = {tw->position.x + m->velocity.x, tw->position.y + m->velocity.y, tw->position.z + m->velocity.z};
        break;
    }
    default:
        tw->position = {tw->position.x + m->velocity.x, tw->position.y + m->velocity.y, tw->position.z + m->velocity.z};
        break;
    }
    if (HitByPlayer(tw)) KnockBackPlayer();
    const float speed = std::sqrt(m->velocity.x * m->velocity.x + m->velocity.y * m->velocity.y + m->velocity.z * m->velocity.z);
    // Finds the point 60 units ahead along the flight; at speed 20 the factor is 3. A still
    // missile uses its own position.
    const float k = speed > 0.0f ? 60.0f / speed : 0.0f;
    const Vec3 tip{tw->position.x + m->velocity.x * k, tw->position.y + m->velocity.y * k, tw->position.z + m->velocity.z * k};
    // Only a launched missile can hit the water, so one growing on a low slot is not lost. The
    // column is placed at height 0, not at the tip's depth.
    if (tw->mode >= 2 && tip.y < -30.0f) {
        CreateSplashColumn({tip.x, 0.0f, tip.z}, 8.0f);
        PlaySoundAtPos(443, nullptr, 0, 120, tip.x, tip.y, tip.z);
        FreeTask(task);
        return;
    }
    MissileFrames(tw);
    // The limit is 7010 units, squared. A true result means the task is gone, so it must not be
    // drawn.
    if (KillIfOutOfRangeSq(task, 49140100.0f)) return;
    WaterMissileDisplay(task);
}

namespace {

// Steps the trail's picture and also registers the collision, so it has to run after the missile
// has moved.
void MissileFrames(TaskWork* tw) {
    // The frames come from the task's work: 0-3, one step per 3 passes.
    if (++tw->spareByteA >= 3) {
        tw->spareByteA = 0;
        tw->spareByteB = static_cast<uint8_t>((tw->spareByteB + 1) & 3);
    }
    RegisterCollision(tw);
}

} // namespace

void WaterMissileDisplay(Task* task) {
    if (LogicPassesLeft != 0) return;
    TaskWork* tw = task->work;
    const auto* m = ViewOf<MissileWork>(task->motionWork);
    int32_t pitch = 0;
    const float speed = std::sqrt(m->velocity.x * m->velocity.x + m->velocity.y * m->velocity.y + m->velocity.z * m->velocity.z);
    if (speed > 0.0f) {
        AnglesOf({m->velocity.x / speed, m->velocity.y / speed, m->velocity.z / speed}, &tw->rotation.y, &pitch);
        // AnglesOf returns the turned yaw, and this turns it back to the plain one, because both
        // draws below turn it themselves.
        tw->rotation.y = 32768 - tw->rotation.y;
        tw->rotation.z = pitch;
    }
    TaskWork shown = *tw;
    shown.scale = {tw->scale.x / 6.0f, tw->scale.y / 6.0f, tw->scale.z / 6.0f};
    DrawEffectModel(PerfectMurkoData.missile, &PerfectMurkoBreathTexlist, &shown, 1.0f, kMissilePicture);
    if (!(tw->flags & kMissileTrail)) return;
    ObjectNode* trail = MissileTrailCopy(PerfectMurkoData.missileTrail, kMissilePicture + tw->spareByteB);
    // Leaving here is possible because the depth bias and the matrix have not been changed yet.
    if (trail == nullptr) return;
    SetTexlist(&PerfectMurkoBreathTexlist);
    SetLateDepthBias(100.0f);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateY(nullptr, 32768 - tw->rotation.y);
    kvRotateZ(nullptr, tw->rotation.z);
    kvScale(nullptr, shown.scale.x, shown.scale.y, shown.scale.z);
    // Places the trail 60 local units behind the missile and then mirrors it along x. The move
    // comes first so that the mirror does not flip its direction.
    kvTranslate(nullptr, -60.0f, 0.0f, 0.0f);
    kvScale(nullptr, -1.0f, 1.0f, 1.0f);
    LateDrawObjectCulledDefault(trail, 0);
    kvPopMatrix1();
    SetLateDepthBias(0.0f);
}

ObjectNode* MissileTrailCopy(const ObjectNode* trail, uint32_t texture) {
    const auto* model = trail != nullptr ? static_cast<const Model*>(trail->model) : nullptr;
    if (model == nullptr || model->materialCount == 0) return nullptr;
    auto* node = static_cast<ObjectNode*>(late_alloca(sizeof(ObjectNode)));
    auto* copy = static_cast<Model*>(late_alloca(sizeof(Model)));
    auto* materials = static_cast<ModelMaterial*>(late_alloca(sizeof(ModelMaterial) * model->materialCount));
    // Checked after the three requests, so a buffer that runs out halfway gives no trail for this
    // frame instead of a partial copy.
    if (node == nullptr || copy == nullptr || materials == nullptr) return nullptr;
    std::copy(model->materials, model->materials + model->materialCount, materials);
    materials[0].texture = texture;
    *copy = *model;
    // Points the copied model at the copied materials. Without it the picture would come from the
    // shared original.
    copy->materials = materials;
    *node = *trail;
    node->model = copy;
    // Cuts the copy off from the rest of the tree, so that drawing it draws this one node.
    node->child = node->sibling = nullptr;
    return node;
}

// ---- the mist of the missile attack ----

namespace {

struct MistWork {
    // Sets both opacity and size. It swings between 0.5 and 1.5 in the middle part, where opacity
    // stops at 1 but the size goes on from 1.5 to 4.5.
    float alpha;
    int32_t turn, turnSpeed;
    float radius;
    int32_t angle;
    float height;
};

void MistSpriteDisplay(Task* task) {
    const auto* m = ViewOf<MistWork>(task->motionWork);
    if (LogicPassesLeft == 0) DrawEffectSprite(&PerfectMurkoWaterExpTexlist, 2, task->work->position, m->alpha * 3.0f, m->alpha, true);
}

void MistSpriteExec(Task* task) {
    TaskWork* tw = task->work;
    auto* m = ViewOf<MistWork>(task->motionWork);
    switch (tw->mode) {
    case 0:
        m->alpha = std::min(m->alpha + 1.0f / 30.0f, 1.0f);
        if (m->alpha >= 1.0f) tw->mode = 1;
        break;
    case 1:
        m->turn += m->turnSpeed;
        m->alpha = 1.0f + 0.5f * kvSin(m->turn);
        // Climbing 5 a pass, a sprite gets here after about 106 passes and begins to fade. The
        // fade starts from the current pulse, so it lasts between 15 and 45 passes.
        if (m->height >= 530.0f) tw->mode = 2;
        break;
    default:
        m->alpha -= 1.0f / 30.0f;
        if (m->alpha <= 0.0f) {
            FreeTask(task);
            return;
        }
        break;
    }
    m->height += 5.0f;
    // The spiral tightens from its start of 150 to 200 down to 50 and stays there.
    m->radius = std::max(m->radius - 1.2f, 50.0f);
    m->angle += m->turnSpeed;
    // Circles a point 200 units from the parent towards the player, worked out anew on each pass.
    // Without a player the circle is centred on the parent itself.
    Vec3 centre = task->parent != nullptr ? task->parent->work->position : tw->position;
    if (const TaskWork* p = MurkoPlayerWork(0)) {
        const int32_t toward = PerfectMurkoAngle(p->position.z - centre.z, p->position.x - centre.x);
        centre = {centre.x + kvCos(toward) * 200.0f, centre.y, centre.z + kvSin(toward) * 200.0f};
    }
    tw->position = {centre.x + kvCos(m->angle) * m->radius, m->height, centre.z + kvSin(m->angle) * m->radius};
    MistSpriteDisplay(task);
}

} // namespace

void MistSpriteInit(Task* task) {
    // Used both for the orbit and for the pulse: 4096 to 8192 a pass is one turn in 16 to 8
    // passes.
    const int32_t speed = static_cast<int32_t>(4096.0f * (1.0f + Random01()));
    *ViewOf<MistWork>(task->motionWork) = {0.0f, 0, speed, 150.0f + 50.0f * Random01(),
                                           static_cast<int32_t>(Random01() * 65536.0f), 0.0f};
    task->exec = MistSpriteExec;
}

// ---- waves ----

namespace {

struct WaveWork {
    // The start of the straight run. Position is rebuilt from it on each pass, so the sideways
    // swing does not add up.
    Vec3 origin;
    float distance;
    int32_t phase;
    int32_t frame;
    int32_t countdown;
};

} // namespace

// The creator must have placed the task first, since its position becomes the origin; heading and
// mode byte are also the creator's to set.
void WaveInit(Task* task) {
    TaskWork* tw = task->work;
    *ViewOf<WaveWork>(task->motionWork) = {tw->position, 0.0f, 0, 0, 600};
    InitCollision(task, &kWaveShape, 1, 4);
    tw->scale = {0.0f, 0.0f, 0.0f};
    // The wave's mode byte says whether it snakes (1) or runs straight (0);
    // the grow, hold and shrink steps are kept in the first spare byte.
    tw->spareByteA = 0;
    task->exec = WaveExec;
    task->display = WaveDisplay;
}

void WaveExec(Task* task) {
    if (GetGlobalStopFlags() != 0) return;
    TaskWork* tw = task->work;
    auto* w = ViewOf<WaveWork>(task->motionWork);
    switch (tw->spareByteA) {
    case 0:
        // Thirty passes to grow to 2, 600 to hold and 30 to shrink. The wave moves 6 units a pass
        // throughout, so it covers close to 4000 units.
        tw->scale.x = std::min(tw->scale.x + 1.0f / 15.0f, 2.0f);
        if (tw->scale.x >= 2.0f) tw->spareByteA = 1;
        break;
    case 1:
        if (--w->countdown <= 0) tw->spareByteA = 2;
        break;
    default:
        tw->scale.x -= 1.0f / 15.0f;
        if (tw->scale.x <= 0.0f) {
            FreeTask(task);
            return;
        }
        break;
    }
    tw->scale.y = tw->scale.z = tw->scale.x;
    tw->rotation.x -= 4096;
    tw->rotation.z += 2048;
    w->distance += 6.0f;
    const int32_t yaw = tw->rotation.y;
    tw->position = {w->origin.x + w->distance * kvCos(yaw), w->origin.y, w->origin.z + w->distance * kvSin(yaw)};
    if (tw->mode == 1) {
        // One full swing takes about 72 passes. After 18 passes the phase is 16380, nearly a
        // quarter turn, and the wave is close to 120 units to the side.
        w->phase += 910;
        const float side = 120.0f * kvSin(w->phase);
        tw->position.x += side * kvCos(yaw + 16384);
        tw->position.z += side * kvSin(yaw + 16384);
    }
    w->frame = (w->frame + 1) % 30;
    PlaySoundAt(441, tw, 1, 127, 4, tw->position.x, tw->position.y, tw->position.z);
    // The hit is read before the shape is registered at its new place. The wave rolls on after a
    // hit.
    if (HitByPlayer(tw)) KnockBackPlayer();
    RegisterCollision(tw);
    WaveDisplay(task);
}

void WaveDisplay(Task* task) {
    if (LogicPassesLeft != 0) return;
    TaskWork* tw = task->work;
    SetDepthClamp(-6000.0f, -6000.0f, -6000.0f);
    TaskWork shown = *tw;
    // Cancels the turn made by DrawEffectModel, so the wave is drawn at its plain yaw.
    shown.rotation.y = 32768 - tw->rotation.y;
    DrawEffectModel(PerfectMurkoData.wave, PerfectMurkoData.bodyTexlist, &shown, 1.0f, 3u);
    ResetDepthClamp();
}

// ---- the aura's drops ----

namespace {

struct AuraDropWork {
    Vec3 drift;
    float size;
    // The phase runs over half a turn, 0 to 32768, so its sine fades the drop in and out. Steps of
    // 32 to 64 make that 512 to 1024 passes.
    int32_t phase, step;
    int32_t frame;
};

// The drops fade out while the boss attacks or an event runs.
void AuraDropDisplay(Task* task) {
    const auto* a = ViewOf<AuraDropWork>(task->motionWork);
    if (LogicPassesLeft != 0 || PerfectMurkoBody.auraFade <= 0.0f) return;
    DrawEffectSprite(&PerfectMurkoWaterExpTexlist, a->frame, task->work->position, a->size * 4.0f,
                     PerfectMurkoBody.auraFade * kvSin(a->phase), true);
}

void AuraDropExec(Task* task) {
    TaskWork* tw = task->work;
    auto* a = ViewOf<AuraDropWork>(task->motionWork);
    a->phase += a->step;
    if (a->phase >= 32768) {
        // A finished drop is not freed but set up again around the boss's present place, so the
        // number of drops stays constant.
        AuraDropInit(task);
        return;
    }
    tw->position = {tw->position.x + a->drift.x, tw->position.y, tw->position.z + a->drift.z};
    AuraDropDisplay(task);
}

} // namespace

void AuraDropInit(Task* task) {
    TaskWork* tw = task->work;
    const TaskWork* boss = task->parent != nullptr ? task->parent->work : tw;
    const TaskWork* p = MurkoPlayerWork(0);
    // Turns the local offsets so that x points from the boss to the player; without a player the
    // angle is 0.
    const int32_t facing = p != nullptr ? PerfectMurkoAngle(p->position.z - boss->position.z, p->position.x - boss->position.x) : 0;
    const float side = Random01() < 0.5f ? -1.0f : 1.0f;
    // Places the drop 500 to 650 units behind the boss as seen from the player, and 400 to 600 to
    // one side. At angle 0 that is x - 500 and z + or - 400 at the least.
    const float ox = -500.0f - 150.0f * Random01(), oz = side * 400.0f * (1.0f + 0.5f * Random01());
    const float c = kvCos(facing), s = kvSin(facing);
    tw->position = {boss->position.x + ox * c - oz * s, 150.0f * (1.0f + 0.5f * Random01()), boss->position.z + ox * s + oz * c};
    // Shares the sign of the side offset, so a drop drifts outwards, away from the centre line.
    const float drift = side * (1.0f + 0.5f * Random01());
    *ViewOf<AuraDropWork>(task->motionWork) = {{-drift * s, 0.0f, drift * c}, 1.5f * (1.0f + 0.5f * Random01()), 0,
                                               static_cast<int32_t>(32.0f * (1.0f + Random01())),
                                               24 + static_cast<int32_t>(3.0f * Random01())};
    task->exec = AuraDropExec;
}

// ---- bursts and sprays of the body ----

void WaterBurstExec(Task* task) {
    TaskWork* tw = task->work;
    // The count is tested before it rises, so the first burst comes at once and the next ones 8
    // passes apart.
    if (tw->workWordA++ % 8 != 0) return;
    // A count of 3 bursts on passes 0, 8 and 16 and frees the task on pass 24. A count of 0 still
    // gives one burst.
    if (static_cast<int>(tw->workWordB) >= std::max<int>(tw->spareByteB, 1)) {
        FreeTask(task);
        return;
    }
    ++tw->workWordB;
    const int32_t a = static_cast<int32_t>(Random01() * 65536.0f);
    // The x scale is the outer radius of the bursts, which fall between half of it and all of it;
    // the y scale sets their size.
    const float distance = (Random01() + 1.0f) * 0.5f * tw->scale.x;
    CreateSpriteTask(SplashSpriteInit, {tw->position.x + kvCos(a) * distance, tw->position.y, tw->position.z + kvSin(a) * distance},
                     10.0f * tw->scale.y, 0.25f);
}

// Reads its launch from the work: x scale as speed, z turn as elevation and y turn as heading. An
// elevation of 16384 sends the drop straight up.
void SprayDropInit(Task* task) {
    TaskWork* tw = task->work;
    const float speed = tw->scale.x;
    const float flat = kvCos(tw->rotation.z) * speed;
    *ViewOf<SpriteWork>(task->motionWork) = {{kvCos(tw->rotation.y) * flat, kvSin(tw->rotation.z) * speed,
                                              kvSin(tw->rotation.y) * flat},
                                             0.0f, 0.0f, 1.0f, 1.0f, 0, 0};
    task->exec = SprayDropExec;
}

// ---- the rings of a failed ride ----

namespace {

void RideRingDisplay(Task* task) {
    if (LogicPassesLeft != 0) return;
    const TaskWork* tw = task->work;
    const TaskWork shown{.rotation = {0, tw->rotation.y, 32768}, .position = tw->position, .scale = {2.0f, 2.0f, 2.0f}};
    DrawEffectModel(PerfectMurkoData.ring, &PerfectMurkoBreathTexlist, &shown, 1.0f, 19u + static_cast<uint32_t>(tw->scale.z));
}

void RideRingExec(Task* task) {
    TaskWork* tw = task->work;
    tw->scale.z += 0.25f;
    if (tw->scale.z >= 16.0f) {
        // One task replays its sixteen pictures instead of starting further rings. At 0.25 a pass
        // a run takes 64 passes, so the count of 3 gives 192 in total.
        if (tw->workBytesA[0] > 1) {
            tw->workBytesA[0] = static_cast<uint8_t>(tw->workBytesA[0] - 1);
            tw->scale.z = 0.0f;
        } else {
            FreeTask(task);
            return;
        }
    }
    RideRingDisplay(task);
}

} // namespace

void RideRingInit(Task* task) {
    TaskWork* tw = task->work;
    // Uses the boss's own heading if there is a boss, else the facing kept by the fight. The ring
    // is placed once, 150 units from the player along it, and does not follow.
    const int32_t yaw = CurrentBossWork != nullptr ? CurrentBossWork->rotation.y : PerfectMurkoFight.facing;
    const TaskWork* p = PlayerTaskWorks[0];
    const Vec3 at = p != nullptr ? p->position : tw->position;
    tw->position = {at.x + kvCos(yaw) * 150.0f, at.y, at.z + kvSin(yaw) * 150.0f};
    tw->rotation.y = 32768 - yaw;
    tw->workBytesA[0] = 3;
    task->exec = RideRingExec;
}

// ---- the defeat ----

namespace {

void DefeatEffectADisplay(Task* task);
void DefeatEffectBDisplay(Task* task);
void DefeatEffectCDisplay(Task* task);

// Drives the three defeat effects. Only the third turns, fades and ends by itself, after 60
// passes; the other two run until they are ended from outside.
void DefeatEffectExec(Task* task) {
    TaskWork* tw = task->work;
    if (++tw->workWordA % 2 == 0) tw->spareByteB = static_cast<uint8_t>((tw->spareByteB + 1) & 7);
    tw->scale.z += 1.0f; // the action's frame
    const bool third = tw->spareByteA == 2;
    float alpha = 1.0f;
    if (third) {
        tw->rotation.y += 256;
        const float frame = std::fmod(tw->scale.z, 30.0f);
        // Within a 30-pass cycle it fades in over 8 passes, holds until 20 and then fades out:
        // frame 4 gives 0.5, frame 25 gives about 0.55 and frame 29 about 0.18.
        alpha = frame < 8.0f ? frame / 8.0f : frame >= 20.0f ? 1.0f - (frame - 20.0f) / 11.0f : 1.0f;
        if (tw->scale.z >= 60.0f) {
            FreeTask(task);
            return;
        }
    }
    tw->workFloatB = alpha;
    // Goes through the task's display pointer, so StartDefeatEffect has to set it before the exec
    // runs.
    task->display(task);
}

void DrawDefeatEffect(Task* task) {
    if (LogicPassesLeft != 0) return;
    const TaskWork* tw = task->work;
    SetLateDepthBias(1000.0f);
    TaskWork shown = *tw;
    // Growth comes from the pass count in the z scale: size 3 at the start, 9 after 60 passes.
    const float size = 3.0f + 0.1f * tw->scale.z;
    shown.scale = {size, size, size};
    DrawEffectModel(PerfectMurkoData.column, &PerfectMurkoDeadTexlist, &shown, tw->workFloatB, tw->spareByteB);
    SetLateDepthBias(0.0f);
}

void DefeatEffectADisplay(Task* task) { DrawDefeatEffect(task); }
void DefeatEffectBDisplay(Task* task) { DrawDefeatEffect(task); }
void DefeatEffectCDisplay(Task* task) { DrawDefeatEffect(task); }

// The index picks the display and is kept for the exec, which treats 2 specially. It must be 0 to
// 2, as it is not checked.
void StartDefeatEffect(Task* task, uint8_t which) {
    static const TaskFunc kDisplays[3] = {DefeatEffectADisplay, DefeatEffectBDisplay, DefeatEffectCDisplay};
    task->work->spareByteA = which;
    task->work->workFloatB = 1.0f;
    task->exec = DefeatEffectExec;
    task->display = kDisplays[which];
}

} // namespace

void DefeatEffectAInit(Task* task) { StartDefeatEffect(task, 0); }
void DefeatEffectBInit(Task* task) { StartDefeatEffect(task, 1); }
void DefeatEffectCInit(Task* task) { StartDefeatEffect(task, 2); }

// ---- splash columns ----

namespace {

// The fourth water fight has a column exec of this name too: this one stays
// in this file.
void SplashColumnExec(Task* task);

} // namespace

Task* CreateSplashColumn(const Vec3& at, float size) {
    Task* t = CreateTask(kTaskMotionWork | kTaskWork, 2, SplashColumnExec);
    if (t == nullptr) return nullptr;
    t->work->position = at;
    // The x scale keeps the column's size and the y scale its growth, from 0 up to 1 and back.
    t->work->scale = {size, 0.0f, 0.0f};
    return t;
}

namespace {

void SplashColumnExec(Task* task) {
    TaskWork* tw = task->work;
    // Two parts: the column grows, then it sinks back.
    if (tw->spareByteA == 0) {
        // About 20 passes up and 20 down.
        tw->scale.y += 0.05f;
        if (tw->scale.y >= 1.0f) tw->spareByteA = 1;
    } else {
        tw->scale.y -= 0.05f;
        if (tw->scale.y <= 0.0f) {
            FreeTask(task);
            return;
        }
    }
    // The limit is 5010 units, squared; a removed column must not be drawn.
    if (KillIfOutOfRangeSq(task, 25100100.0f)) return;
    SplashColumnDisplay(task);
}

} // namespace

void SplashColumnDisplay(Task* task) {
    if (LogicPassesLeft != 0) return;
    const TaskWork* tw = task->work;
    TaskWork shown = *tw;
    // Turns size and growth into a real scale. Size 8 at half growth is 8 wide and 8 x 0.5 x 3 =
    // 12 high, and at full growth it is 24 high.
    shown.scale = {tw->scale.x, tw->scale.x * tw->scale.y * 3.0f, tw->scale.x};
    DrawEffectModel(PerfectMurkoData.column, &PerfectMurkoWaterExpTexlist, &shown, 1.0f, 1u + tw->spareByteB % 8u);
}
