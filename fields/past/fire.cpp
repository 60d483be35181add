/*
 * Animates the past's fires, flames, smoke, sparks, lamp glows and sound sources. Each Main
 * function prepares its task and hands it to Begin, which installs an exec function and runs it at
 * once. The exec functions end a task that is out of range, then draw directly, play a sound or
 * spawn sprites, which their own update functions move until they reset themselves. Flames, sparks
 * and fire smoke come from three groups shared by the field, while a smoking ruin owns its puff
 * group. A spawner that finds no group or gets no sprite skips that one.
 */
#include "fields/past/fire.h"

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/draw/sprites.h"
#include "core/draw/stage_fog.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "fields/past/past_models.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/primitives.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"

uint32_t PastFireFrame = 0;

namespace {

constexpr uint8_t kObjectCollision = 4;
constexpr BlendFactor kBlendSource = BlendFactor::SrcAlpha, kBlendOne = BlendFactor::One, kBlendInverse = BlendFactor::InvSrcAlpha;
constexpr int32_t kAmbientSounds[7] = {1100, 1102, 1104, 1106, 1108, 1110, 1112};

// True only when no logic passes are left, so a frame that runs several passes draws once.
bool DrawsThisPass() { return LogicPassesLeft == 0; }
float R() { return Random01(); }

float CameraDistanceSquared(const Vec3& p) {
    const float dx = CameraData.position.x - p.x, dy = CameraData.position.y - p.y, dz = CameraData.position.z - p.z;
    return dx * dx + dy * dy + dz * dz;
}

// ---- the field's sprite groups ----

// The effect pack is loaded by the time the field makes its groups.
void UseEffectPictures(SpriteGroup*) {
    // Called for their side effect: each looks the effect pack up again and stores its texture
    // list in the static definition that the entry points to. All three are refreshed whichever
    // group asks, so the order of the groups does not matter.
    PastFlameGroupDef();
    PastSparkGroupDef();
    PastSmokeGroupDef();
}

SpriteGroupListEntry FlameGroup {nullptr, 0, UseEffectPictures, nullptr};
SpriteGroupListEntry SparkGroup {nullptr, 0, UseEffectPictures, nullptr};
SpriteGroupListEntry SmokeGroup {nullptr, 0, UseEffectPictures, nullptr};

SpriteGroup* Flames() { return FlameGroup.group; }
SpriteGroup* Sparks() { return SparkGroup.group; }
SpriteGroup* FieldSmoke() { return SmokeGroup.group; }

// ---- smoke puffs: they only rise, greying, then swell and fade ----

struct PuffKind {
    uint16_t greyFrames;
    // Alpha lost in each pass of the fade: from 1, a loss of 0.04 lasts about 25 passes and 0.005
    // about 200.
    float fade;
};
constexpr PuffKind kFirePuff {50, 0.04f};
constexpr PuffKind kChimneyPuff {100, 0.005f};

float& RiseSpeed(SpriteNode* n) { return n->userFloats[0]; }
// Puffs count this up towards greyFrames, while sparks count it down to zero.
uint16_t& Age(SpriteNode* n) { return n->userHalf; }
uint8_t& PuffState(SpriteNode* n) { return n->userBytes[0]; }

void Puff(SpriteNode* n, const PuffKind& kind) {
    n->angle += n->angle >= 0 ? 64 : -64;
    // The speed closes in on 0.0485 / 0.03, about 1.62 a pass. A fire puff starts at 0.6 and goes
    // to 0.6305 next; a chimney puff starts at rest.
    RiseSpeed(n) = RiseSpeed(n) * 0.97f + 0.0485f;
    n->position.y += RiseSpeed(n);
    // The spawners set neither age nor state, so this counts on a new sprite having both at zero.
    if (PuffState(n) == 0) {
        if (n->color.r >= 0.3f) n->color.r -= 0.01f;
        n->scale += 0.02f;
        if (++Age(n) >= kind.greyFrames) PuffState(n) = 1;
        return;
    }
    n->color.a -= kind.fade;
    n->scale += 0.04f;
    if (n->color.a < 0.0f) ResetSprite(n);
}
void FirePuffUpdate(SpriteNode* n, SpriteGroup*) { Puff(n, kFirePuff); }
void ChimneyPuffUpdate(SpriteNode* n, SpriteGroup*) { Puff(n, kChimneyPuff); }

// ---- flames and sparks ----

// Slowed across the ground, lifted a little each pass, and moved.
void Drift(SpriteNode* n, float keep) {
    Vec3& v = n->userVector;
    v.x *= keep;
    v.z *= keep;
    // Lift and slowing balance at 0.05 / (1 - keep), about 0.83 a pass for flames and 1.25 for
    // sparks, so a sprite goes on rising after its sideways motion has died away.
    v.y = v.y * keep + 0.05f;
    n->position.x += v.x;
    n->position.y += v.y;
    n->position.z += v.z;
}

// The counter starts between 0 and 3 and gains 0.15 a pass, so a flame lasts from about 34 to 54
// passes.
void FlameUpdate(SpriteNode* n, SpriteGroup*) {
    float& frame = SpriteFrameCounter(n);
    n->frame = static_cast<int16_t>(frame);
    if (frame >= 8.0f) {
        // The line above the test has already stored 8, so the index is put back to 7, the last
        // picture.
        n->frame = 7;
        ResetSprite(n);
        return;
    }
    frame += 0.15f;
    Drift(n, 0.94f);
    n->scale -= 0.02f;
}

void SparkUpdate(SpriteNode* n, SpriteGroup*) {
    Drift(n, 0.96f);
    // The age is unsigned and must start above zero, or the first decrement would wrap to 65535;
    // SpawnSpark gives it at least 30.
    if (--Age(n) == 0) ResetSprite(n);
}

// ---- the fire ----

float& FireCounter(TaskWork* tw) { return tw->workFloatA; }

// Serves both FireExec and the task's display slot. The picture comes from the shared
// PastFireFrame, not from this task's counter, so a draw outside FireExec shows the frame of
// whichever fire ran last. Blend, material, depth bias and fog are put back at the end because
// later draws share them.
void DrawFire(Task* task) {
    TaskWork* tw = task->work;
    if (!DrawsThisPass()) return;
    FogOff();
    SetBlendMode(BlendSlot::Source, kBlendSource);
    SetBlendMode(BlendSlot::Destination, kBlendOne);
    SetMaterial(1.0f, 1.0f, 1.0f, 1.0f);
    const Sprite fire {{0.0f, 0.0f, 0.0f}, tw->scale.x, tw->scale.y, 0, PastEffectTexlist(), PastFireFrames()};
    SetLateDepthBias(-10.0f);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    LateDrawWorldSprite(&fire, SpriteInModel{}, static_cast<int32_t>(PastFireFrame), 58, 4);
    kvPopMatrix1();
    SetLateDepthBias(0.0f);
    ResetMaterial();
    SetBlendMode(BlendSlot::Source, kBlendSource);
    SetBlendMode(BlendSlot::Destination, kBlendInverse);
    FogOn();
}

void FireExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    FireCounter(tw) += 0.5f;
    // Half a frame a pass makes a cycle of 32 passes, and the wrap keeps the index within 0-15.
    if (FireCounter(tw) >= 16.0f) FireCounter(tw) = 0.0f;
    PastFireFrame = static_cast<uint32_t>(FireCounter(tw));
    DrawFire(task);
}

// ---- a ring of flames ----

int32_t& RingAngle(TaskWork* tw) { return tw->workIntA; }
int32_t& WaveAngle(TaskWork* tw) { return tw->workIntB; }
uint32_t& Passes(TaskWork* tw) { return tw->objectWord; }

void SpawnFlame(TaskWork* tw) {
    // Both angles move on before a sprite is asked for, so the ring keeps its rhythm when none is
    // free. A full turn is 65536: with rotation.x at 4096, flames stand 22.5 degrees apart and the
    // ring closes after 16 of them, or 128 passes.
    RingAngle(tw) = (RingAngle(tw) + tw->rotation.x) & 0xFFFF;
    WaveAngle(tw) = (WaveAngle(tw) + tw->rotation.y) & 0xFFFF;
    SpriteNode* n = Flames() != nullptr ? AllocSprite(Flames(), FlameUpdate) : nullptr;
    if (n == nullptr) return;
    const float radius = tw->scale.x;
    const Vec3 offset {kvSin(RingAngle(tw)) * radius, 0.0f, kvCos(RingAngle(tw)) * radius};
    // One random number sets push, picture, size and tilt, so they vary together: r near 1 pushes
    // by almost +1 on both x and z, starts near picture 3 and gives a scale near 2.8.
    const float r = R();
    n->position = {tw->position.x + offset.x, tw->position.y, tw->position.z + offset.z};
    // The outward speed starts from the offset itself, so a wider ring also throws its flames out
    // faster. The sine, shifted to 0-2, swings the rise between nothing and twice scale.y.
    n->userVector = {offset.x + 2.0f * r - 1.0f, (kvSin(WaveAngle(tw)) + 1.0f) * tw->scale.y, offset.z + 2.0f * r - 1.0f};
    SpriteFrameCounter(n) = 3.0f * r;
    n->frame = static_cast<int16_t>(3.0f * r);
    n->scale = 1.8f + r;
    n->angle = static_cast<int32_t>((r - 0.5f) * 4096.0f);
    n->color = {1.0f, 1.0f, 1.0f, 1.0f};
    n->depthBias = -20.0f;
}

void BurningExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    // The count is tested before it goes up, so a count of zero spawns at once and then every
    // eighth pass.
    if (Passes(tw)++ % 8 == 0) SpawnFlame(tw);
}

// ---- smoke over a fire ----

void SpawnFirePuff(const TaskWork* tw) {
    SpriteNode* n = FieldSmoke() != nullptr ? AllocSprite(FieldSmoke(), FirePuffUpdate) : nullptr;
    if (n == nullptr) return;
    n->position = {tw->position.x + (R() - 0.5f) * 15.0f, tw->position.y, tw->position.z + (R() - 0.5f) * 15.0f};
    RiseSpeed(n) = 0.6f;
    n->frame = static_cast<int16_t>(4.0f * R());
    n->angle = static_cast<int32_t>((R() - 0.5f) * 65536.0f);
    n->color = {0.8f, 1.0f, 0.1f, 0.1f};
    n->scale = 1.0f + 0.5f * R();
}

void FireSmokeExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    if (Passes(tw)++ % 24 == 0) SpawnFirePuff(tw);
}

// ---- a smoking ruin: its own smoke and sparks ----

SpriteGroup* OwnGroup(const TaskWork* tw) { return static_cast<SpriteGroup*>(tw->workPtrA); }

constexpr CollisionEntry kSmokeShape = {0, kShapeSphere, 0x77, 0xE0, 0, {0, 15, 0}, 30, 0, 0, 0, {0, 0, 0}};

void SpawnChimneyPuff(TaskWork* tw) {
    SpriteNode* n = OwnGroup(tw) != nullptr ? AllocSprite(OwnGroup(tw), ChimneyPuffUpdate) : nullptr;
    if (n == nullptr) return;
    n->position = {tw->position.x + (R() - 0.5f) * 10.0f, tw->position.y, tw->position.z + (R() - 0.5f) * 10.0f};
    RiseSpeed(n) = 0.0f;
    n->color = {0.8f, 1.0f, 0.3f, 0.3f};
    n->scale = 1.0f + 0.5f * R();
    n->frame = static_cast<int16_t>(4.0f * R());
    n->angle = static_cast<int32_t>((R() - 0.5f) * 65536.0f);
}

void SpawnSpark(const TaskWork* tw) {
    SpriteNode* n = Sparks() != nullptr ? AllocSprite(Sparks(), SparkUpdate) : nullptr;
    if (n == nullptr) return;
    Age(n) = static_cast<uint16_t>(30 + static_cast<int32_t>(30.0f * R()));
    n->frame = static_cast<int16_t>(8.0f * R());
    n->scale = 0.05f * (1.0f + R());
    n->position = {tw->position.x + (R() - 0.5f) * 20.0f, tw->position.y + 10.0f + 40.0f * R(),
                   tw->position.z + (R() - 0.5f) * 20.0f};
    n->userVector = {(R() - 0.5f) * 3.0f, 0.5f + 2.0f * R(), (R() - 0.5f) * 3.0f};
    n->color = {0.8f, 1.0f, 0.5f, 0.5f};
    n->depthBias = -10.0f;
}

// Marks the group instead of deleting it here, and clears the pointer so that a second call does
// nothing.
void SmokeDestructor(Task* task) {
    TaskWork* tw = task->work;
    if (tw != nullptr && OwnGroup(tw) != nullptr) {
        MarkSpriteGroupFlag2(OwnGroup(tw));
        tw->workPtrA = nullptr;
    }
}

void SmokeExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    // Read once, so the puff and spark rates below are tested against the same pass number.
    const uint32_t pass = Passes(tw)++;
    if (pass % 16 == 0) SpawnChimneyPuff(tw);
    const float near = CameraDistanceSquared(tw->position);
    // Within 100 of the camera a spark comes every pass, within 500 every second pass, and farther
    // off none. At a distance of 300 the square is 90000, above 10000 but below 250000, so only
    // even passes spawn.
    if (near < 100.0f * 100.0f || (near < 500.0f * 500.0f && pass % 2 == 0)) SpawnSpark(tw);
    RegisterCollision(tw);
}

// ---- torch lamps ----

void DrawLamp(Task* task) {
    TaskWork* tw = task->work;
    if (!DrawsThisPass()) return;
    FogOff();
    SetBlendMode(BlendSlot::Source, kBlendSource);
    SetBlendMode(BlendSlot::Destination, kBlendOne);
    SetMaterial(1.0f, tw->scale.x, tw->scale.y, tw->scale.z);
    const Sprite glow {{0.0f, 0.0f, 0.0f}, 1.0f, 1.0f, 0, PastEffectTexlist(), PastGlowFrame()};
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y + 12.5f, tw->position.z);
    SetSpriteDepthOffset(-10.0f);
    LateDrawWorldSpriteOffset(&glow, SpriteInModel{}, 0, 50);
    SetSpriteDepthOffset(0.0f);
    kvPopMatrix1();
    ResetMaterial();
    SetBlendMode(BlendSlot::Source, kBlendSource);
    SetBlendMode(BlendSlot::Destination, kBlendInverse);
    FogOn();
    // The lamp model is drawn after the state is restored, or it would take on the glow's additive
    // blend and colour. An empty slot leaves just the glow.
    if (ObjectNode* lamp = PastObjects.objects[past_entry::kLamp]) {
        SetStageObjectTexlist();
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
        if (tw->rotation.y != 0) kvRotateY(nullptr, tw->rotation.y);
        DrawObjectCulled(lamp, 1.0f);
        kvPopMatrix1();
    }
}

void LampExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    const float r = R();
    // Here scale holds the glow's colour, not a size, and the placed value is overwritten each
    // pass. One random number moves all three parts together: r = 0.5 gives 0.9, 0.2 and 0.2.
    tw->scale = {0.8f + 0.2f * r, 0.1f + 0.2f * r, 0.1f + 0.2f * r};
    DrawLamp(task);
}

// ---- ambient sound sources ----

void DrawSoundMarker(Task* task) {
    if (!DrawsThisPass() || GetGlobalStopFlags() == 0) return;
    const TaskWork* tw = task->work;
    SetMaterial(0.02f, 0.2f, 0.2f, 0.5f);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (ObjectNode* marker = PastObjects.objects[past_entry::kMasterGem]) DrawObjectCulled(marker, 1.0f);
    kvPopMatrix1();
    ResetMaterial();
}

void SoundExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    // For this kind rotation.x is a sound slot, not an angle.
    const int32_t sound = PastAmbientSound(tw->rotation.x);
    // The sound layer drops positional sounds too far from the camera.
    if (IsSoundActiveByOwner(sound, task) == 0) {
        // Reached only when this task has no such sound active, so a playing sound is not
        // restarted and one that has ended begins again.
        PlaySoundAt(sound, task, 1, static_cast<int32_t>(tw->scale.y), 31, tw->position.x, tw->position.y,
                    tw->position.z);
    }
    DrawSoundMarker(task);
}

// Call this last in a Main function: Exec runs in the same pass, may already end the task, and
// uses whatever the Main function set up.
template <TaskFunc Exec>
void Begin(Task* task, TaskFunc display) {
    task->display = display;
    task->work->mode = 1;
    task->exec = Exec;
    Exec(task);
}

} // namespace

SpriteGroupListEntry* const PastSpriteGroups[] = {&FlameGroup, &SparkGroup, &SmokeGroup, nullptr};

// The entries keep pointers to static definitions, so a texture list refreshed later reaches them
// without setting them again.
void SetPastSpriteGroupDefs() {
    FlameGroup.definition = PastFlameGroupDef();
    SparkGroup.definition = PastSparkGroupDef();
    SmokeGroup.definition = PastSmokeGroupDef();
}

// Out-of-range slots are clamped: -2 gives 1100 and 9 gives 1112.
int32_t PastAmbientSound(int32_t slot) { return kAmbientSounds[slot < 0 ? 0 : slot > 6 ? 6 : slot]; }

void PastFireMain(Task* task) { Begin<FireExec>(task, DrawFire); }
void BurningMain(Task* task) { Begin<BurningExec>(task, NullFunction); }
void FireSmokeMain(Task* task) { Begin<FireSmokeExec>(task, NullFunction); }
void BrokenLampMain(Task* task) { Begin<LampExec>(task, DrawLamp); }
void PastSoundMain(Task* task) { Begin<SoundExec>(task, DrawSoundMarker); }

void PastSmokeMain(Task* task) {
    TaskWork* tw = task->work;
    // Collision, group and destructor must be in place before Begin, whose first pass can already
    // spawn a puff and registers the collision.
    InitCollision(task, &kSmokeShape, 1, kObjectCollision);
    tw->workPtrA = CreateSpriteGroup(PastSmokeGroupDef(), 0);
    task->destructor = SmokeDestructor;
    Begin<SmokeExec>(task, NullFunction);
}
