// The short-lived effects of Ryn's weapon moves (shock rings, shock sprites,
// sparks, dizzy stars) and the wave field that gives stage objects a
// drifting horizontal displacement.
#include <cmath>

#include "characters/ryn/ryn_local.h"
#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/draw/scene_state.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/load/texture_packs.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/kv/primitives.h"

namespace ryn {

namespace {

// Gives the second texture list of set 5, but only when the set is bound and its first list is
// present; otherwise null. drawEffectSprite treats null as "draw nothing".
TexList* effectTexlist() {
    const TexPackTableEntry* e = CharacterTexSetTable[5];
    return e && e[0].list ? e[1].list : nullptr;
}

// Her effect sprite: frame 0 the flash, frame 1 the star's glow.
constexpr SpriteFrame kEffectFrames[2] = {{16, 16, -8, -8, 0, 0, 255, 255, 0, 0},
                                          {16, 16, -8, -8, 0, 0, 255, 255, 1, 0}};

// Draws one world sprite from kEffectFrames. The texture check comes before the first render call,
// so a missing set leaves material and blending untouched. Both blend factors come from the
// caller, since the shock and spark tasks add light while the dizzy stars blend normally.
void drawEffectSprite(const Vec3& p, int32_t frame, float alpha, float scale, BlendFactor src, BlendFactor dst) {
    Sprite s{};
    s.scaleX = s.scaleY = scale;
    s.texlist = effectTexlist();
    s.frames = kEffectFrames;
    if (s.texlist == nullptr) return;
    SetTexlist(s.texlist);
    SetMaterial(alpha, 1.0f, 1.0f, 1.0f);
    SetBlendMode(BlendSlot::Source, src);
    SetBlendMode(BlendSlot::Destination, dst);
    DrawWorldSprite(&s, SpriteAtWorld{p}, frame, kPrimSpriteAlpha);
    ResetMaterial();
}

// ---- rings ----

void drawSmallRing(const TaskWork* tw) {
    // Twelve four-vertex fans around y, fading with the ring.
    static const float points[12] = {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.2f, 0.0f, 1.0f, 0.2f};
    // The grey level stays very low because the ring is added to the picture and a spawner stacks
    // many rings. On the first drawn pass the fade is about 0.967, giving 255 * 0.967 * 0.031 =
    // 7.6, cut to 7.
    const uint32_t level = static_cast<uint32_t>(255.0f * tw->workFloatA * 0.031f) & 0xFF;
    const uint32_t c = 0xFF000000u | level << 16 | level << 8 | level;
    const uint32_t colours[4] = {c, c, c, c};
    const PolygonRecord fan{points, colours, nullptr, 4};
    SetBlendMode(BlendSlot::Source, BlendFactor::One);
    SetBlendMode(BlendSlot::Destination, BlendFactor::One);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateZ(nullptr, tw->rotation.z);
    kvRotateX(nullptr, tw->rotation.x);
    kvScale(nullptr, tw->scale.x, tw->scale.y, tw->scale.z);
    for (int i = 0; i < 12; ++i) {
        // Each fan turns from the ring's own axes, so the push and pop keep the turns from adding
        // up. 5461 is a twelfth of 65536 rounded down; the twelve steps reach 65532, leaving a gap
        // of only 4 units.
        kvPushMatrix(nullptr);
        kvRotateY(nullptr, i * 5461);
        kvDrawTriangleFan3D(&fan, 1, 0);
        kvPopMatrix(1);
    }
    kvPopMatrix(1);
}

// Draws the kind 1 ring with the same transform order as drawSmallRing. It takes the first list of
// set 5, whereas the sprites use the second, and draws nothing when the model is not loaded.
void drawShockModel(const TaskWork* tw) {
    auto* model = static_cast<Model*>(RynElement("___RYN_MODELS", kShockWaveModel));
    if (model == nullptr) return;
    const TexPackTableEntry* e = CharacterTexSetTable[5];
    SetTexlist(e ? e[0].list : nullptr);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateZ(nullptr, tw->rotation.z);
    kvRotateX(nullptr, tw->rotation.x);
    kvScale(nullptr, tw->scale.x, tw->scale.y, tw->scale.z);
    DrawModel(model);
    kvPopMatrix(1);
}

// Work: A the fade, the mode byte 0 on the first pass, spareByteA the kind.
void ringTask(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        tw->scale.x = 3.0f;
        tw->workFloatA = 1.0f;
        tw->mode = 1;
    }
    // The fade loses a thirtieth per pass, so a ring lasts about 30 passes. FreeTask must be
    // followed by a return, as the work may not be used after it.
    tw->workFloatA -= 1.0f / 30.0f;
    if (tw->workFloatA < 0.0f) {
        FreeTask(task);
        return;
    }
    tw->scale.x += 0.5f;
    // The fade runs through half a turn, so the height starts near 0, reaches 3 at fade 0.5 and
    // sinks back, while the width keeps growing from 3.5 by 0.5 a pass.
    tw->scale.y = kvSin(static_cast<int32_t>(tw->workFloatA * 32768.0f)) * 3.0f;
    tw->scale.z = tw->scale.x;
    if (KillIfOutOfRange(task)) return;
    // Growth and fade run on every logic pass, but drawing waits for the last one of the frame.
    // The other tasks here follow the same rule.
    if (LogicPassesLeft != 0) return;
    if (tw->spareByteA == 0) {
        drawSmallRing(tw);
    } else {
        drawShockModel(tw);
    }
}

// Work: A the passes left, spareByteA the kind.
void waveSpawnerTask(Task* task) {
    TaskWork* tw = task->work;
    // The zero test comes first so that the unsigned counter cannot wrap. The pass that reaches 0
    // spawns nothing: a life of 3 gives two rings, and a life of 0 or 1 gives none.
    if (tw->workWordA == 0 || --tw->workWordA == 0) {
        FreeTask(task);
        return;
    }
    // Kinds of 2 and above still count down but make no rings.
    if (tw->spareByteA >= 2) return;
    Task* r = CreateTask(kTaskWork, 6, ringTask);
    // When no task can be made, this pass's ring is skipped and the spawner carries on.
    if (r == nullptr || r->work == nullptr) return;
    // The place and tilt are copied, so a ring stays where it was born. The mode is not set here;
    // ringTask needs it to start at 0 to do its own set-up.
    r->work->position = tw->position;
    r->work->rotation.x = tw->rotation.x;
    r->work->rotation.z = tw->rotation.z;
    r->work->spareByteA = tw->spareByteA;
}

// ---- shock sprites ----

void shockSpriteTask(Task* task) {
    TaskWork* tw = task->work;
    // The age runs from 0 to 1 in about 30 passes and also drives the fade. The scale field holds
    // the velocity here, not a size, and its y part falls by 0.05 a pass before the move, which
    // bends the path downward.
    tw->workFloatA += 1.0f / 30.0f;
    if (tw->workFloatA >= 1.0f) {
        FreeTask(task);
        return;
    }
    tw->scale.y -= 0.05f;
    tw->position.x += tw->scale.x;
    tw->position.y += tw->scale.y;
    tw->position.z += tw->scale.z;
    tw->rotation.y += 1024;
    if ((tw->rotation.z & 0xFFFF) <= 32768) {
        tw->rotation.x += 512;
    } else {
        tw->rotation.x -= 256;
    }
    tw->rotation.z += tw->rotation.x;
    if (LogicPassesLeft == 0) drawEffectSprite(tw->position, 0, 1.0f - tw->workFloatA, 1.0f, BlendFactor::SrcAlpha, BlendFactor::One);
}

// ---- sparks ----

void sparkTask(Task* task) {
    TaskWork* tw = task->work;
    tw->workFloatA += 1.0f / 15.0f;
    if (tw->workFloatA >= 1.0f) {
        FreeTask(task);
        return;
    }
    // Scale is again the velocity. Losing a tenth each pass from a start of 0.25 keeps the whole
    // journey under 2.25 units.
    tw->scale = {tw->scale.x * 0.9f, tw->scale.y * 0.9f, tw->scale.z * 0.9f};
    tw->position.x += tw->scale.x;
    tw->position.y += tw->scale.y;
    tw->position.z += tw->scale.z;
    // The opacity is a parabola over the spark's life: 0 at both ends and 0.5 at the middle. At
    // age 0.2, d is -0.3 and the result is 2 * (0.25 - 0.09) = 0.32.
    const float d = tw->workFloatA - 0.5f;
    if (LogicPassesLeft == 0) drawEffectSprite(tw->position, 0, 2.0f * (0.25f - d * d), 1.0f, BlendFactor::SrcAlpha, BlendFactor::One);
}

// ---- dizzy stars ----

// Work: A the star scale, B the growth speed, mode 1 while the stars end.
void dizzyStarsTask(Task* task) {
    TaskWork* tw = task->work;
    // The stars circle player 0, so they end at once when that slot is empty.
    const TaskWork* p0 = PlayerTaskWorks[0];
    if (p0 == nullptr) {
        FreeTask(task);
        return;
    }
    // While her action class is 9 the stars turn once in 128 passes and their size swings between
    // 0.7 and 1.3. Once mode 1 is set they finish, even if class 9 comes back.
    if (tw->mode == 0 && GetRynActionClass(0) == 9) {
        tw->rotation.y += 512;
        tw->workFloatA = kvSin(tw->rotation.y) * 0.3f + 1.0f;
    } else {
        if (tw->mode == 0) {
            tw->mode = 1;
            tw->workFloatB = 0.2f;
        }
        // The growth speed starts positive and drops steadily, so the stars swell before they
        // shrink. From size 1 they reach 1.7 and fall below 0.1 on the 19th ending pass.
        tw->workFloatB -= 0.025f;
        tw->workFloatA += tw->workFloatB;
        if (tw->workFloatA < 0.1f) {
            FreeTask(task);
            return;
        }
    }
    if (LogicPassesLeft != 0) return;
    // Three stars, a third of a turn apart.
    const int32_t angles[3] = {tw->rotation.y, tw->rotation.y + 21845, tw->rotation.y + 43690};
    for (int32_t a : angles) {
        const Vec3 p{p0->position.x + kvSin(a) * 3.0f, p0->position.y + 12.0f, p0->position.z + kvCos(a) * 3.0f};
        drawEffectSprite(p, 0, 1.0f, tw->workFloatA, BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);
        // Drawn after the flash so that it blends over it. Its opacity follows the star's angle,
        // vanishing twice in each turn.
        drawEffectSprite(p, 1, std::fabs(kvSin(a)), tw->workFloatA, BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);
    }
}

// ---- the wave field ----

Task* waveFieldHandle;
// Outlives its task; readers must check waveFieldHandle first, as GetWaveFieldState and
// GetWaveOffsetAt do.
WaveFieldState waveField;

// Strength 1 gives an amplitude of 0.5 to 1, 2 gives 1 to 2, 3 gives 2 to 3, and any value outside
// 0 to 3 gives 3 to 5. The phase step lies between 72 and 364, so a cycle takes roughly 180 to 910
// passes. It must stay above 0 because waveFieldTask divides by it.
void drawWaveValues(WaveFieldState& w) {
    float r = Random01();
    switch (w.strength) {
    case 0: w.amplitude = 0.0f; break;
    case 1: w.amplitude = (r + 1.0f) * 0.5f; break;
    case 2: w.amplitude = r + 1.0f; break;
    case 3: w.amplitude = r + 2.0f; break;
    default: w.amplitude = 2.0f * r + 3.0f; break;
    }
    r = Random01();
    w.phaseStep = 364 - static_cast<int32_t>(r * 292.0f);
}

void waveFieldTask(Task* task) {
    (void)task;
    WaveFieldState& w = waveField;
    if (w.phase == 0 || w.phase >= 65536) {
        // Each cycle draws its own swell; the phase starts the next one.
        if (w.phase >= 65536) w.phase -= 65536;
        // A strength changed by CreateWaveField shows only here, at the start of the next cycle,
        // so a swell never jumps halfway through.
        drawWaveValues(w);
    }
    w.phase += w.phaseStep;
    w.wavelength = w.amplitude * 65536.0f / static_cast<float>(w.phaseStep);
}

// The comparison keeps an old task's end from clearing the handle of a newer field.
void waveFieldDestructor(Task* task) {
    if (waveFieldHandle == task) waveFieldHandle = nullptr;
}

} // namespace

} // namespace ryn

using namespace ryn;

Task* SpawnRynWaveSpawner(const Vec3* point, int32_t rotationX, int32_t rotationZ, int32_t life, int32_t kind) {
    Task* t = CreateTask(kTaskWork, 6, waveSpawnerTask);
    if (t == nullptr || t->work == nullptr) return nullptr;
    t->work->position = *point;
    t->work->rotation.x = rotationX;
    t->work->rotation.z = rotationZ;
    t->work->workWordA = static_cast<uint32_t>(life);
    t->work->spareByteA = static_cast<uint8_t>(kind);
    return t;
}

// Starts eight shockSpriteTasks in a tilted circle around the point; they do the drawing on their
// own passes.
void DrawRynEffectModel(const Vec3* point, int32_t rotationX, int32_t rotationZ) {
    Matrix m;
    kvLoadIdentity(&m);
    kvRotateZ(&m, rotationZ);
    kvRotateX(&m, rotationX);
    for (int i = 0; i < 8; ++i) {
        const int32_t direction = i * 8192;
        // Each direction starts from a fresh copy of the tilt, so the eighth-turns do not add up.
        Matrix turn = m;
        kvRotateY(&turn, direction);
        // This vector is about one unit long, so d serves both as the direction (start 5 units
        // out) and as the speed of about 1 unit a pass.
        const Vec3 base{0.4358f, 0.9f, 0.0f};
        Vec3 d;
        kvTransformPoint(&turn, &base, &d);
        Task* t = CreateTask(kTaskWork, 6, shockSpriteTask);
        if (t == nullptr || t->work == nullptr) return;
        t->work->position = {point->x + 5.0f * d.x, point->y + 5.0f * d.y, point->z + 5.0f * d.z};
        t->work->scale = d;
        t->work->rotation.y = direction;
        t->work->rotation.z = 28672;
    }
}

void SpawnRynFloatEffect(const Vec3* point) {
    Task* t = CreateTask(kTaskWork, 6, sparkTask);
    if (t == nullptr || t->work == nullptr) return;
    Vec3 v{Random01() - 0.5f, Random01() - 0.5f, Random01() - 0.5f};
    const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // The zero-length case falls back to the x axis instead of dividing by zero.
    v = l > 0.0f ? Vec3{v.x / l, v.y / l, v.z / l} : Vec3{1.0f, 0.0f, 0.0f};
    t->work->position = *point;
    t->work->scale = {v.x * 0.25f, v.y * 0.25f, v.z * 0.25f};
}

Task* SpawnRynDizzyStars() {
    Task* t = CreateTask(kTaskWork, 6, dizzyStarsTask);
    if (t && t->work) t->work->workFloatA = 1.0f;
    return t;
}

// There is one field at a time. A second call changes only the strength and, if given, the
// direction; the phase runs on. Null comes back only when the task cannot be made.
Task* CreateWaveField(int32_t strength, const int32_t* direction) {
    if (waveFieldHandle == nullptr) {
        Task* t = CreateTask(kTaskWork, 0, waveFieldTask);
        if (t == nullptr) return nullptr;
        t->destructor = waveFieldDestructor;
        waveFieldHandle = t;
        waveField = WaveFieldState{};
        // With the centre this far away, the distance-based wave fronts are almost straight across
        // a stage near the origin.
        waveField.centre = {-100000.0f, 0.0f, -100000.0f};
        waveField.direction = static_cast<int32_t>(Random01() * 65536.0f);
    }
    waveField.strength = strength;
    if (direction) waveField.direction = *direction;
    return waveFieldHandle;
}

void DeleteWaveField() {
    if (waveFieldHandle) FreeTask(waveFieldHandle);
    waveFieldHandle = nullptr;
}

// Forgets the task without freeing it, unlike DeleteWaveField; her set-up calls this.
void ResetWaveFieldHandle() { waveFieldHandle = nullptr; }

WaveFieldState* GetWaveFieldState() { return waveFieldHandle ? &waveField : nullptr; }

// Returns 1 while a field exists and 0 otherwise, leaving out untouched in that case. A null out
// merely asks whether there is a field.
uint32_t GetWaveOffsetAt(const Vec3* point, Vec3* out) {
    if (waveFieldHandle == nullptr) return 0;
    if (out == nullptr) return 1;
    const WaveFieldState& w = waveField;
    const Vec3 d{point->x - w.centre.x, point->y - w.centre.y, point->z - w.centre.z};
    const float along = WrapFloat(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), w.wavelength);
    float s = (kvSin(static_cast<int32_t>(along * 65536.0f) + w.phase) + 1.0f) * 0.5f;
    // The sine is moved to 0 to 1 and cut at 0.7, giving flat crests. The push therefore goes only
    // one way along the direction, at most 0.7 of the amplitude: 2.1 for an amplitude of 3.
    if (s > 0.7f) s = 0.7f;
    const float f = s * w.amplitude;
    *out = {kvSin(w.direction) * f, 0.0f, kvCos(w.direction) * f};
    return 1;
}
