/*
 * Runs scenery whose part number, kept in the task work, picks a table row of draw, collision and
 * shadow models. StaticPartMain serves as both set-up and per-pass routine, told apart by the
 * mode, while the flaps split these between FlapMain and FlapExec. Both draw first and then call
 * UpdatePartCollision, which makes the collision node when there is none. The node hangs on the
 * work's object pointer until the destructor releases it. Parts reached by the collapse drift off
 * and down.
 */
#include "stages/aerolune/deck_parts.h"

#include <algorithm>
#include <cmath>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stage_lights.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/range_out.h"
#include "objects/set_status.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/land/ground_cache.h"
#include "player/player_slots.h"
#include "stages/aerolune/aerolune.h"
#include "stages/aerolune/collapse.h"
#include "stages/common/dynamic_objects.h"
#include "stages/tidemarl/pose.h"

DeckPartRow DeckPartTable[kDeckPartCount] = {};
DeckMotionRow DeckMotionTable[kDeckMotionCount] = {};

namespace {

constexpr int32_t kStopPart = 74;
constexpr uint32_t kNearPlayerFlag = 0x0100;
constexpr uint16_t kPlacedNoRangeOut = 0x0008;
constexpr float kPlayerNearSq = 160000.0f;

// The part's number is the sub-mode, its variant + 1 spare byte B; the draw
// scale is the first parameter and the animation frame the third.
int32_t PartOf(const TaskWork* tw) { return tw->subMode; }
int32_t VariantOf(const TaskWork* tw) { return tw->spareByteB; }
// Shares storage with the placed z scale, which StaticPartMain overwrites with 0 at set-up.
float& FrameOf(TaskWork* tw) { return tw->scale.z; }
// A placed scale of 0 reads as the normal size: nothing is drawn at 0 and
// the light would be divided by it.
float DrawScale(const TaskWork* tw) { return tw->scale.x != 0.0f ? tw->scale.x : 1.0f; }

// Indexes the table unchecked, so StaticPartNumber must have stored a valid part first; the flap
// entry calls it before FlapMain for this reason.
const DeckPartRow& RowOf(const TaskWork* tw) { return DeckPartTable[PartOf(tw)]; }

// Turns about z, then x, then y. The lambda turns its first argument toward its second: a quarter
// turn about z takes (1, 0, 0) to (0, 1, 0). Both results are worked out before either is stored,
// since each needs the two old values.
Vec3 TurnZXY(Vec3 v, const TaskWork* tw) {
    const auto turn = [](float& a, float& b, Angle angle) {
        if (angle == 0) return;
        const float s = kvSin(angle), c = kvCos(angle);
        const float x = a * c - b * s, y = a * s + b * c;
        a = x;
        b = y;
    };
    turn(v.x, v.y, tw->rotation.z);
    turn(v.y, v.z, tw->rotation.x);
    turn(v.z, v.x, tw->rotation.y);
    return v;
}

void Slide(TaskWork* tw) {
    tw->rotation.z += 0x20;
    tw->position.y -= 0.9f;
    tw->position.x += 1.8f;
}

} // namespace

void StaticPartNumber(Task* task, int32_t part) {
    task->work->subMode = static_cast<uint8_t>(part >= 0 && part < kDeckPartCount ? part : 0);
}

void StaticPartMain(Task* task, int32_t part, int32_t variant) {
    TaskWork* tw = task->work;
    StaticPartNumber(task, part);
    // Stored one up so that 0 can mean no animation: the fan's row 8 arrives as 7 and is kept as
    // 8. Values outside the range also become 0.
    tw->spareByteB = static_cast<uint8_t>(variant >= -1 && variant <= 10 ? variant + 1 : 0);
    if (KillIfOutOfRange(task)) {
        // A part the collapse has already taken goes through KillObjectAndForget on top of the
        // ordinary range-out; one that was never set up does not.
        if (tw->mode == 1 && CollapseFrontReached(tw->position.x, tw->position.y, tw->position.z)) KillObjectAndForget(task);
        return;
    }
    if (tw->mode == 0) {
        task->display = DrawStaticPart;
        task->destructor = ReleaseDynamicObjectClear;
        tw->mode = 1;
        FrameOf(tw) = 0.0f;
        // UpdatePartCollision takes null to mean that no node has been made yet.
        tw->objectPtr = nullptr;
    } else if (CollapseFrontReached(tw->position.x, tw->position.y, tw->position.z)) {
        Slide(tw);
    }
    DrawStaticPart(task);
    UpdatePartCollision(task);
}

void DrawStaticPart(Task* task) {
    if (LogicPassesLeft != 0) return;
    TaskWork* tw = task->work;
    const DeckPartRow& row = RowOf(tw);
    if (row.draw != nullptr) {
        SetStageObjectTexlist();
        PushObjectPose(tw);
        const float scale = DrawScale(tw);
        if (scale != 1.0f) {
            kvScale(nullptr, scale, scale, scale);
            // The light vector shrinks as the model grows, halved at scale 2, and is put back
            // after the draw so that the next object is lit normally.
            ScaleLightPaletteVector(1.0f / scale);
        }
        const int32_t variant = VariantOf(tw);
        const DeckMotionRow* motion = variant > 0 && variant < kDeckMotionCount ? &DeckMotionTable[variant] : nullptr;
        if (motion == nullptr || motion->action == nullptr || motion->frames <= 0.0f) {
            DrawObjectCulledSorted(row.draw, 1, scale);
        } else {
            float& frame = FrameOf(tw);
            frame += 1.0f;
            // The counter runs to twice the motion's length and the second half holds the last
            // pose. With 30 frames, counts 29 to 59 all show frame 29, and at 60 it starts again
            // from 0.
            if (frame >= motion->frames * 2.0f) frame = 0.0f;
            const float shown = frame < motion->frames - 1.0f ? frame : motion->frames - 1.0f;
            DrawMotionSorted(row.draw, motion->action->motion, shown, 1);
        }
        if (scale != 1.0f) RestoreLightPaletteVector();
        kvPopMatrix1();
    }
    // Outside the test above, so a row with a shadow but no draw model still casts it.
    DrawCloudShadow(task, row.shadow);
}

void UpdatePartCollision(Task* task) {
    TaskWork* tw = task->work;
    const ObjectNode* source = RowOf(tw).collision;
    if (source == nullptr) return;
    auto* node = static_cast<ObjectNode*>(tw->objectPtr);
    if (node == nullptr) {
        node = NewDynamicNodeFrom(source, tw, {});
        // The object pointer stays null when no node could be had, so the next pass tries again.
        if (node == nullptr) return;
        node->flags = 0x10;
        const float s = PartOf(tw) == kStopPart ? 2.0f : 1.0f;
        node->scale = {s, s, s};
        tw->objectPtr = node;
        RegisterDynamicCollision(1, task, node);
    }
    const Model* model = static_cast<const Model*>(source->model);
    // The model's centre is given in its own space, so it is turned with the part before the test;
    // otherwise the sphere of a rotated, off-centre model would sit in the wrong place. The radius
    // gets 50 added.
    const Vec3 centre = model != nullptr ? TurnZXY(model->center, tw) : Vec3{};
    const Vec3 at{tw->position.x + centre.x, tw->position.y + centre.y, tw->position.z + centre.z};
    const float radius = (model != nullptr ? model->radius : 0.0f) + 50.0f;
    if (FindPlayerInSphere(&at, radius)) tw->flags |= kNearPlayerFlag;
    else tw->flags &= static_cast<uint16_t>(~kNearPlayerFlag);
}

void DrawCloudShadow(Task* task, ObjectNode* object) {
    if (LogicPassesLeft != 0 || object == nullptr) return;
    const TaskWork* tw = task->work;
    const float c = DeckOrigin.y - kCloudSeaDepth;
    // Only parts less than 200 above the cloud sea cast a shadow on it.
    if (!(tw->position.y > c && tw->position.y < c + 200.0f)) return;
    const uint32_t andMask = kvAttrAndMask;
    kvAttrAndMask |= 0x100000;
    // Runs from -0.3 to -1 with height: up to 130 above the sea it stays at -0.3, at 150 it is
    // -0.5, near 200 almost -1.
    const float a = std::fmin(((tw->position.y - c) - 100.0f) * -0.01f, -0.3f);
    const ColorF material = CurrentMaterialColor;
    const ColorF shade{a, 0.0f, 0.0f, 0.0f};
    ApplyMaterialColor(&shade);
    const float jitter = Random01() * 4.0f - 2.0f;
    kvPushMatrix(nullptr);
    // Moving to the deck's origin first makes the roll turn the shadow about the deck and not
    // about the part. The part's offset follows, 1360 below the origin, and the jitter shifts it
    // by up to 2 up or down on each draw.
    kvTranslate(nullptr, DeckOrigin.x, DeckOrigin.y + jitter, DeckOrigin.z);
    if (DeckRoll) kvRotateZ(nullptr, DeckRoll);
    kvTranslate(nullptr, tw->position.x - DeckOrigin.x, -1360.0f, tw->position.z - DeckOrigin.z);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    LateDrawObjectCulled(object, 0, 1.0f);
    kvPopMatrix1();
    ApplyMaterialColor(&material);
    kvAttrAndMask = andMask;
}

// Returns 1 once it has set the task to be destroyed; the caller should then return without
// setting another exec routine. A part stays while the camera or a qualifying player is near, or
// when its placement forbids ranging out.
int32_t PartOutOfRange(Task* task, float radiusSq) {
    const SetStatusEntry* status = task->status;
    if (status != nullptr && (status->flags & kPlacedNoRangeOut)) return 0;
    const TaskWork* tw = task->work;
    const auto within = [&](const Vec3& p, float r2) {
        const float dx = p.x - tw->position.x, dy = p.y - tw->position.y, dz = p.z - tw->position.z;
        return dx * dx + dy * dy + dz * dz < r2;
    };
    if (within(CameraData.position, radiusSq)) return 0;
    // The placement spawns a part while player 0 is within its range: the
    // part stays as long, or it would be placed and retired every pass
    // while the camera looks on from farther away.
    if (PlayerTaskWorks[0] != nullptr && within(PlayerTaskWorks[0]->position, std::max(radiusSq, kPlayerNearSq)))
        return 0;
    const TaskWork* p1 = PlayerTaskWorks[1];
    // Player 1 holds a part only as character 0, and only within 400, whatever the part's own
    // range.
    if (p1 != nullptr && PlayerCharacterOf(p1) == 0 && within(p1->position, kPlayerNearSq)) return 0;
    task->exec = DestroyTask;
    return 1;
}

int32_t PartOutOfRangeDefault(Task* task) {
    const SetStatusEntry* status = task->status;
    return PartOutOfRange(task, status != nullptr && status->rangeSq > 0.0f ? status->rangeSq : kAeroluneDefaultRangeSq);
}

namespace {

void FlapExec(Task* task) {
    TaskWork* tw = task->work;
    PlaySoundAtTask(166, task, 1, 32, 2, tw);
    if (CollapseFrontReached(tw->position.x, tw->position.y, tw->position.z)) {
        tw->position.y -= 1.8f;
        tw->position.x += 0.8f;
    }
    // Follows the deck's phase 0x1000, or 22.5 degrees, ahead and swings up to 2048, about 11
    // degrees, to either side.
    tw->rotation.z = static_cast<int32_t>(kvSin(static_cast<Angle>((DeckPhase + 0x1000) & 0xFFFF)) * 2048.0f);
    DrawStaticPart(task);
    UpdatePartCollision(task);
    // Comes after UpdatePartCollision so that a node made in this very pass also takes the flap's
    // angle.
    if (auto* node = static_cast<ObjectNode*>(tw->objectPtr)) node->rotation[2] = tw->rotation.z;
}

} // namespace

void FlapMain(Task* task) {
    TaskWork* tw = task->work;
    task->display = DrawStaticPart;
    task->destructor = ReleaseDynamicObjectClear;
    const ObjectNode* source = RowOf(tw).collision;
    if (source != nullptr && tw->objectPtr == nullptr) {
        if (ObjectNode* node = NewDynamicNodeFrom(source, tw, {})) {
            tw->objectPtr = node;
            RegisterDynamicCollision(0x18000001, task, node);
        }
    }
    task->exec = FlapExec;
}
