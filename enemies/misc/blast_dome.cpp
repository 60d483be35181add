// The blast dome, the dynamite marker, the scripted fast-travel start and
// the boss effect display.
#include "enemies/misc/blast_dome.h"

#include <cmath>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/scene_state.h"
#include "core/frame.h"
#include "core/task.h"
#include "core/work.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/kv/primitives.h"
#include "platform/kv/texture_manager.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"

namespace {

// The ending mode exists for one pass: the dome is still drawn and registered when its life runs
// out, and is freed on the next call.
enum DomeMode : int8_t { kDomeSetUp = 0, kDomeAlive = 1, kDomeEnding = 2 };

constexpr uint16_t kDomeLife = 60;
constexpr uint16_t kDomeHarmless = 30;     // the sphere stops hurting at this life
constexpr float kDomeStartRadius = 2.0f;
constexpr float kDomeStartGrowth = 5.0f;
// Applied for lives 29 down to 1, 29 times in all, so the fade ends near 0.043 and does not cross
// zero.
constexpr float kDomeFadeStep = 0.033f;
constexpr int32_t kDomeScrollStep = 10;
constexpr float kDomeHitScale = 0.8f;
// Eight bands of 22.5 degrees span the half turn from top to bottom, and eight sectors of 45
// degrees close the full circle.
constexpr int32_t kBandAngle = 0x1000;
constexpr int32_t kSectorAngle = 0x2000;

// The damaging sphere: attack 2, hurts players and enemies alike.
const CollisionEntry kDomeSphere = {0, kShapeSphere, 0x70, 0x42, 0x8400, {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f,
                                    0.0f, 0, {0, 0, 0}};

// The shared tables: each strip's index list and the sector directions.
bool tablesBuilt;
// Each row begins with its vertex count, followed by the 18 indices of the strip.
int16_t stripIndices[kDomeBands][1 + kDomeStripVertices];
float sectorCos[kDomeSectors];
float sectorSin[kDomeSectors];

// One frame's dome model, built in the deferred-draw buffer.
struct DomeModel {
    Model model;
    ModelMaterial material;
    ModelMesh mesh;
    Vec3 points[kDomeVertices];
    // One pair for each strip vertex, not for each point: the pair that closes a strip reuses the
    // points of sector 0 but needs its own texture position.
    int16_t uvs[kDomeBands * kDomeStripVertices * 2];
};

TexListEntry domeEntry[1] = {{"q702_dome", 0, nullptr}};
TexListEntry dynamiteEntries[2] = {{"dynamite_mark0", 0, nullptr}, {"dynamite_mark1", 0, nullptr}};
const SpriteFrame kDynamiteFrames[2] = {{16, 16, 8, 8, 0, 0, 255, 255, 0, 0}, {16, 16, 8, 8, 0, 0, 255, 255, 1, 0}};

uint16_t& Life(TaskWork* tw) { return tw->spareWord; }
int32_t& Scroll(TaskWork* tw) { return tw->workIntA; }
float& Growth(TaskWork* tw) { return tw->workFloatB; }

} // namespace

static TexList Q702DomeTexlist = {domeEntry, 1};
TexList DynamiteMarkerTexlist = {dynamiteEntries, 2};
// The boss fills the texture list and frames of its effects' sprite.
Sprite MurkoEffectSprite;

void Q702DomeBuildTables() {
    if (tablesBuilt) return;
    for (int32_t j = 0; j < kDomeSectors; ++j) {
        sectorCos[j] = kvCos(kSectorAngle * j);
        sectorSin[j] = kvSin(kSectorAngle * j);
    }
    for (int32_t k = 0; k < kDomeBands; ++k) {
        int16_t* s = stripIndices[k];
        s[0] = kDomeStripVertices;
        for (int32_t j = 0; j <= kDomeSectors; ++j) {
            // Points are stored as upper and lower pairs, 16 to a band. The remainder makes sector
            // 8 return to the band's first pair: band 1, sector 8 gives 16 and 17. The largest
            // index is 127.
            const int32_t v = k * kDomeSectors * 2 + (j % kDomeSectors) * 2;
            s[1 + 2 * j] = static_cast<int16_t>(v);
            s[2 + 2 * j] = static_cast<int16_t>(v + 1);
        }
    }
    tablesBuilt = true;
}

void Q702DomeVertexPair(int32_t band, int32_t sector, float fade, Vec3* p, Vec3* q) {
    // The sector tables must exist before they are read, and calling this again costs just a test
    // of the flag.
    Q702DomeBuildTables();
    const int32_t a = kBandAngle * band;
    const int32_t a2 = a + kBandAngle;
    const float c = sectorCos[sector % kDomeSectors];
    const float s = sectorSin[sector % kDomeSectors];
    const float sa = kvSin(a), ca = kvCos(a), sa2 = kvSin(a2), ca2 = kvCos(a2);
    // Fade slides the upper point toward the lower one. At 1 the band meets the one above, at 0 it
    // has no height, and between them gaps open. Band 3 at fade 0.5 has its upper height midway
    // between 0.383 and 0, about 0.191, at ring radius 0.962.
    const float S = (sa - sa2) * fade + sa2;
    const float Y = (ca - ca2) * fade + ca2;
    *p = {c * S, Y, s * S};
    *q = {c * sa2, ca2, s * sa2};
}

void Q702DomeDraw(Task* task) {
    if (LogicPassesLeft != 0) return;
    TaskWork* tw = task->work;
    if (tw == nullptr) return;
    Q702DomeBuildTables();
    SetTexlist(&Q702DomeTexlist);
    // The draw is deferred, so the model and the arrays it points to are built in the
    // deferred-draw buffer and not on the stack, where they would be gone when the drawing
    // happens.
    auto* d = static_cast<DomeModel*>(late_alloca(sizeof(DomeModel)));
    if (d == nullptr) return; // the buffer is full this frame
    const float fade = tw->scale.z;
    // Clamped so that the product fits the top byte of the colour: a fade of 0.5 gives 127, or
    // 0x7F. The points use the unclamped value.
    const float alpha = fade < 0.0f ? 0.0f : (fade > 1.0f ? 1.0f : fade);
    d->material = {static_cast<uint32_t>(alpha * 255.0f) << 24 | 0xFFFFFF, 0, 0.0f, 0,
                   kMatTextured | kMatAlphaBlend | kMatNoLighting};
    const int32_t scroll = Scroll(tw);
    for (int32_t k = 0; k < kDomeBands; ++k) {
        for (int32_t j = 0; j < kDomeSectors; ++j) {
            Vec3* v = &d->points[k * kDomeSectors * 2 + j * 2];
            Q702DomeVertexPair(k, j, fade, &v[0], &v[1]);
        }
        // A strip advances 512 over its eight sectors, so a step of 576 starts the next band 64
        // beyond the end of this one.
        const int32_t b = scroll + 576 * k;
        int16_t* uv = &d->uvs[k * kDomeStripVertices * 2];
        for (int32_t j = 0; j <= kDomeSectors; ++j) {
            // Both coordinates rise by 64 a sector, which lays the texture diagonally round the
            // dome. With scroll 10, band 1 and sector 2, the upper point gets (128, 714) and the
            // lower one (128, 777).
            uv[4 * j + 0] = static_cast<int16_t>(64 * j);
            uv[4 * j + 1] = static_cast<int16_t>(b + 64 * j);
            uv[4 * j + 2] = static_cast<int16_t>(64 * j);
            uv[4 * j + 3] = static_cast<int16_t>(b + 63 + 64 * j);
        }
    }
    d->mesh = {static_cast<uint16_t>(kMeshStrips << 14), kDomeBands, &stripIndices[0][0], nullptr, nullptr, nullptr,
               d->uvs, nullptr};
    d->model = {d->points, nullptr, kDomeVertices, &d->mesh, &d->material, 1, 1, {0.0f, 0.0f, 0.0f}, 1.0f, 0};
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y != 0) kvRotateY(nullptr, tw->rotation.y);
    // The points have unit size, so scale.x is the drawn radius on all three axes.
    kvScale(nullptr, tw->scale.x, tw->scale.x, tw->scale.x);
    LateDrawModelCulledDefault(&d->model, 1);
    kvPopMatrix1();
}

void Q702EffectObjectExec(Task* task) {
    TaskWork* tw = task->work;
    if (tw == nullptr) {
        FreeTask(task);
        return;
    }
    switch (tw->mode) {
    case kDomeSetUp:
        Life(tw) = kDomeLife;
        Scroll(tw) = 0;
        Growth(tw) = kDomeStartGrowth;
        tw->scale.x = kDomeStartRadius;
        tw->scale.z = 1.0f;
        Q702DomeBuildTables();
        InitCollision(task, &kDomeSphere, 1, 1);
        // The shared entry is a constant with no size, so each dome sets its own: 80 percent of
        // the drawn radius, 1.6 at the start. It is set again whenever the radius changes.
        if (tw->collision) tw->collision->entries[0].a = tw->scale.x * kDomeHitScale;
        task->display = Q702DomeDraw;
        tw->mode = kDomeAlive;
        break;
    case kDomeAlive:
        // Tested before anything else changes, so the final drawn pass repeats the radius and fade
        // of the one before.
        if (--Life(tw) == 0) {
            tw->mode = kDomeEnding;
            break;
        }
        // The equality makes this happen once, on the 30th pass of counting. Fading starts one
        // pass later, so the thinning rings no longer hurt.
        if (Life(tw) == kDomeHarmless && tw->collision) tw->collision->entries[0].flags |= kEntryDisabled;
        if (Life(tw) < kDomeHarmless) tw->scale.z -= kDomeFadeStep;
        // Growth shrinks toward 0.4 a pass: 5 becomes 4.08, then 3.344. The radius goes 2, 6.08,
        // 9.424 and reaches its limit of 20 on the eighth pass.
        Growth(tw) = Growth(tw) * 0.8f + 0.08f;
        tw->scale.x = std::fmin(tw->scale.x + Growth(tw), kDomeMaxRadius);
        if (tw->collision) tw->collision->entries[0].a = tw->scale.x * kDomeHitScale;
        Scroll(tw) += kDomeScrollStep;
        break;
    default:
        FreeTask(task);
        return;
    }
    Q702DomeDraw(task);
    RegisterCollision(tw);
}

void InitDynamiteBlastTask(Task* task) {
    task->exec = DynamiteMarkerExec;
    task->display = DynamiteMarkerDisplay;
}

void DynamiteMarkerExec(Task* task) {
    if (task->work == nullptr) return;
    // A full phase turn of 65536 takes about 60 passes at this step.
    task->work->objectWord += 1092;
    DynamiteMarkerDisplay(task);
}

void DynamiteMarkerDisplay(Task* task) {
    const TaskWork* tw = task->work;
    if (LogicPassesLeft != 0 || tw == nullptr) return;
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
    kvPushMatrix(nullptr);
    Vec3 view;
    // Uses the current matrix before the marker's own translation is applied, to learn how far the
    // marker is from the camera.
    kvTransformPoint(nullptr, &tw->position, &view);
    // View space looks down -z: the depth in front of the camera is -z.
    const float z = -view.z;
    // Written as a negated range so that a depth that is not a number is refused too. The matrix
    // pushed above must be popped on this way out.
    if (!(z > 1.0f && z < 500.0f)) {
        kvPopMatrix1();
        return;
    }
    // The same size on screen at any distance.
    const float s = 0.01f * z;
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (const TaskWork* cam = CameraView) {
        // Taking on the camera's yaw and pitch makes the offset below follow the screen: y is up
        // in the picture and z points back at the camera.
        if (cam->rotation.y != 0) kvRotateY(nullptr, cam->rotation.y);
        if (cam->rotation.x != 0) kvRotateX(nullptr, cam->rotation.x);
    }
    const uint32_t phase = tw->objectWord;
    Sprite sprite = {{}, s, s, 0, &DynamiteMarkerTexlist, kDynamiteFrames};
    Vec3 offset{0.0f, 13.75f * s, 10.0f};
    // True within 30 degrees of phase 0 or of the half turn, a third of the time, so the colour
    // changes twice in each phase turn.
    const bool yellow = std::fabs(kvSin(static_cast<int32_t>(phase))) < 0.5f;
    const ColorF first = {1.0f, 1.0f, yellow ? 1.0f : 0.0f, 0.0f};
    ApplyMaterialColor(&first);
    LateDrawWorldSpriteAuto(&sprite, SpriteInModel{offset}, 0, 0x32);
    // The second sprite steps through four places, each lasting 4096 of phase, and is left out in
    // the first. At depth 100 s is 1, so step 2 lowers it by 7.5, from 13.75 to 6.25.
    if (const uint32_t k = phase / 4096 % 4; k > 0) {
        offset.y -= static_cast<float>(k) * s * 3.75f;
        const ColorF second = {1.0f, 1.0f, 1.0f, 0.0f};
        ApplyMaterialColor(&second);
        LateDrawWorldSpriteAuto(&sprite, SpriteInModel{offset}, 1, 0x32);
    }
    // The material colour is shared drawing state, so it is put back for whatever is drawn next.
    ApplyMaterialColor(&DefaultMaterialColor);
    kvPopMatrix1();
}

void SetObjectMode45(Task* player) {
    if (player == nullptr || player->work == nullptr) return;
    const uint8_t slot = PlayerSlotOf(player->work);
    // The slot is checked before it indexes PlayerWorks. A player without a valid slot still gets
    // the mode, just not the small forward speed.
    if (slot < kPlayerSlotCount && PlayerWorks[slot] != nullptr) PlayerWorks[slot]->localSpeed = {0.1f, 0.0f, 0.0f};
    player->work->mode = 45;
}

void MurkoEffectDisplay(Task* task) {
    const TaskWork* tw = task->work;
    if (LogicPassesLeft != 0 || tw == nullptr) return;
    const ColorF colour = {0.5f, 0.0f, 0.0f, 0.0f};
    ApplyMaterialColor(&colour);
    // Source and destination are both added in full, so the sprite brightens what lies behind it.
    // Ordinary alpha blending is restored at the end.
    SetBlendMode(BlendSlot::Source, BlendFactor::One);
    SetBlendMode(BlendSlot::Destination, BlendFactor::One);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    // One sprite serves all these effects, so its size has to be set again for each task before
    // drawing.
    MurkoEffectSprite.scaleX = tw->objectFloat;
    MurkoEffectSprite.scaleY = tw->objectFloat;
    // The frame: the effect's signed frame byte (low byte of work word B)
    // plus its signed base (high half of work word A).
    const int32_t frame = static_cast<int8_t>(tw->workWordB & 0xFF) + static_cast<int16_t>(tw->workWordA >> 16);
    // Both parts of the frame are signed: a frame byte of 0xFF counts as -1, so with a base of 5
    // it selects frame 4.
    LateDrawWorldSprite(&MurkoEffectSprite, SpriteInModel{}, frame, 0x30, 4);
    kvPopMatrix1();
    ApplyMaterialColor(&DefaultMaterialColor);
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
}
