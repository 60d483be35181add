/*
 * Runs a patch of grass that waits to be hit, can be cut by two kinds of attack, and throws five
 * blades as child tasks. GrassMain sets the task up, then follows the attacker through the record
 * in its extension block until CutBy accepts the blow; CutGrass changes the model, gives the drop
 * and creates the blades. From then on the same task just runs its children and draws the cut
 * model. Grass already marked as cleared skips all this and is only drawn, through CutGrassExec.
 */
#include "objects/common/grass.h"

#include <algorithm>
#include <cmath>

#include "characters/ryn/ryn.h"
#include "core/draw/drawing.h"
#include "core/game_random.h"
#include "core/flow/main_loop.h"
#include "core/frame.h"
#include "core/task.h"
#include "core/work.h"
#include "frontend/missions/missions.h"
#include "objects/object_descriptors.h"
#include "objects/range_out.h"
#include "objects/set_status.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"

ObjectNode* GrassModel;
ObjectNode* GrassCutModel;
ObjectNode* GrassPieceModel;
TexList* GrassTexlist;

// What a cut drops: one ring, five, ten, an item box of kind 4 or 6.
static const WeightedPick GrassDropTable[] = {
    {0.15f, 1}, {0.05f, 2}, {0.03f, 3}, {0.015f, 4}, {0.005f, 6}, {0.0f, 0},
};

namespace {

constexpr uint8_t kGrassKind = 2;
constexpr int32_t kCutSound = 33;
constexpr uint32_t kCharacterFlagsTwo = 1u << 2;
constexpr uint32_t kCharacterFlagsRyn = 1u << 5;
constexpr float kVisibleRadius = 10.0f;
constexpr uint32_t kFadeAttr = 0x100000;

const CollisionEntry kGrassShape = {0, kShapeSphere, 0x70, 0xE0, kEntryDamageable, {0, 0, 0}, 3.5f, 0, 0, 0, {0, 0, 0}};

// The blades, all thrown from the root of the grass.
constexpr ChildTaskEntry kGrassPieceList[kGrassPieceCount + 1] = {
    {GrassPieceExec, kTaskWork | kTaskExtWork, 0, {0, 0, 0}, {0, 0, 0}, 0},
    {GrassPieceExec, kTaskWork | kTaskExtWork, 0, {0, 0, 0}, {0, 0, 0}, 0},
    {GrassPieceExec, kTaskWork | kTaskExtWork, 0, {0, 0, 0}, {0, 0, 0}, 0},
    {GrassPieceExec, kTaskWork | kTaskExtWork, 0, {0, 0, 0}, {0, 0, 0}, 0},
    {GrassPieceExec, kTaskWork | kTaskExtWork, 0, {0, 0, 0}, {0, 0, 0}, 0},
    {nullptr, 0, 0, {0, 0, 0}, {0, 0, 0}, 0},
};

// A blade's extension block.
struct GrassPieceMotion {
    Angle spin[3];
    Vec3 drift;
};

// The same extWork field holds a GroundObjectDelta in the grass task and this block in a blade, so
// each view must be used on its own kind of task.
GrassPieceMotion* PieceMotion(Task* task) { return ViewOf<GrassPieceMotion>(task->extWork); }
float& Fade(TaskWork* tw) { return tw->workFloatA; }


bool CutBy(uint32_t attackers, const GroundObjectDelta* record) {
    const auto* attacker = static_cast<const Task*>(record->who);
    // This test needs both the character's bit and the cutting bit in the attacker's work; the one
    // after it asks GetRynActionClass and does not look at the recorded attacker.
    if ((attackers & kCharacterFlagsTwo) && attacker != nullptr && attacker->work != nullptr &&
        (attacker->work->workWordA & kGrassCuttingAttack))
        return true;
    return (attackers & kCharacterFlagsRyn) && GetRynActionClass(0) == kGrassRynCuttingClass;
}

void CutGrass(Task* task) {
    TaskWork* tw = task->work;
    if (task->status != nullptr) task->status->flags |= kSetStatusGrassCut;
    // A grass placed by a mission reports the cut in mission play.
    if (GameMode == GameModeId::Mission && IsMissionSetRecord(task->status) != 0) MissionObjectTouched(task);
    tw->mode = kGrassCut;
    // Leaves the mark that GrassSetup tests, so the grass comes back already cut and gives no
    // second drop.
    MarkSetEntryCleared(task);
    tw->objectPtr = GrassCutModel;
    PlaySound(kCutSound, nullptr, 0, 0);
    GiveItemByKind(tw, PickWeightedRandom(GrassDropTable));
    CreateTasksFromObjectList(kGrassPieceList, task);
}

// With the grass's texture list, placed and turned z, x, y.
void DrawGrassModel(const TaskWork* tw, ObjectNode* model) {
    if (tw->workPtrB != nullptr) SetTexlist(static_cast<TexList*>(tw->workPtrB));
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    DrawObjectTree(model);
    kvPopMatrix1();
}

void GrassSetup(Task* task) {
    TaskWork* tw = task->work;
    tw->workPtrB = GrassTexlist;
    task->display = GrassDisplay;
    // A cleared grass gets no collision and no mode change; the swapped exec is the sign GrassMain
    // looks for to stop.
    if (IsSetEntryCleared(task)) {
        tw->objectPtr = GrassCutModel;
        task->exec = CutGrassExec;
        return;
    }
    tw->mode = kGrassStanding;
    tw->objectPtr = GrassModel;
    InitCollision(task, &kGrassShape, 1, kGrassKind);
}

} // namespace

GroundObjectDelta* GrassHitRecord(Task* task) { return ViewOf<GroundObjectDelta>(task->extWork); }

void GrassMain(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case kGrassInit:
        GrassSetup(task);
        if (task->exec == CutGrassExec) return;
        break;
    case kGrassStanding: {
        GroundObjectDelta* record = GrassHitRecord(task);
        if (record == nullptr) break;
        // The tracking call runs before CutBy's body, so CutBy reads the record as tracking left
        // it. Collision is registered only while the grass stays uncut.
        if (CutBy(TrackGroundObjectDelta(tw, record), record)) CutGrass(task);
        else RegisterCollision(tw);
        break;
    }
    default: RunChildTasks(task); break;
    }
    GrassDisplay(task);
}

void CutGrassExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    GrassDisplay(task);
}

void GrassDisplay(Task* task) {
    if (LogicPassesLeft != 0) return;
    const TaskWork* tw = task->work;
    auto* model = static_cast<ObjectNode*>(tw->objectPtr);
    if (model == nullptr || !CheckObjectVisible(&tw->position, kVisibleRadius)) return;
    DrawGrassModel(tw, model);
}

// ---- blades ----
// Spare word the passes left to live, work word A the fade, rotation the
// spin angles; the extension block the spin per pass and the drift.

void GrassPieceInit(Task* task) {
    TaskWork* tw = task->work;
    GrassPieceMotion* m = PieceMotion(task);
    if (m == nullptr) {
        FreeTask(task);
        return;
    }
    tw->objectPtr = GrassPieceModel;
    tw->workPtrB = GrassTexlist;
    task->display = GrassPieceDisplay;
    // The floor of 0.05 keeps a blade from hanging still: the smallest turn is 3276, which gives a
    // spin of 51 a pass.
    const float r0 = std::max(Random01(), 0.05f);
    const float r1 = std::max(Random01(), 0.05f);
    const float r2 = std::max(Random01(), 0.05f);
    Vec3 blow{};
    if (task->parent != nullptr && task->parent->extWork != nullptr) blow = GrassHitRecord(task->parent)->delta;
    // Before the blow is added, sideways drift lies between -2.25 and 2.5, because the floor on r0
    // and r2 also raises the lower end.
    m->drift = {r0 * 5.0f - 2.5f + blow.x, blow.y, r2 * 5.0f - 2.5f + blow.z};
    tw->rotation = {static_cast<Angle>(r0 * 65536.0f), static_cast<Angle>(r1 * 65536.0f),
                    static_cast<Angle>(r2 * 65536.0f)};
    m->spin[0] = tw->rotation.x / 64;
    m->spin[1] = tw->rotation.y / 64;
    m->spin[2] = tw->rotation.z / 64;
    // Gives 30 passes and up to about 30 more, so the blades do not all start to fade together.
    tw->spareWord = static_cast<uint16_t>(30 + static_cast<int32_t>(Random01() * 30.0f));
    tw->mode = kPieceDrifting;
}

void GrassPieceMove(Task* task) {
    TaskWork* tw = task->work;
    GrassPieceMotion* m = PieceMotion(task);
    tw->position.x += m->drift.x;
    // Loses 30 percent a pass until it falls under 0.15 and then stays: 2.5 drops to about 0.144
    // after eight passes and keeps that, so the blade goes on gliding.
    if (std::fabs(m->drift.x) >= 0.15f) m->drift.x *= 0.7f;
    tw->position.z += m->drift.z;
    if (std::fabs(m->drift.z) >= 0.15f) m->drift.z *= 0.7f;
    tw->position.y += 0.06f;
    tw->rotation.x += m->spin[0];
    tw->rotation.y += m->spin[1];
    tw->rotation.z += m->spin[2];
}

void GrassPieceExec(Task* task) {
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case kPieceInit: GrassPieceInit(task); return;
    case kPieceDrifting:
        GrassPieceMove(task);
        // The zero test comes first so that a counter already at zero is not taken below it.
        if (tw->spareWord == 0 || --tw->spareWord == 0) {
            tw->mode = kPieceFading;
            Fade(tw) = 0.0f;
        }
        break;
    default:
        Fade(tw) -= 0.05f;
        // The fade runs from 0 to -1 in steps of 0.05, about twenty passes; after FreeTask the
        // blade must not be moved or drawn, hence the return.
        if (Fade(tw) <= -1.0f) {
            FreeTask(task);
            return;
        }
        GrassPieceMove(task);
        break;
    }
    GrassPieceDisplay(task);
}

void GrassPieceDisplay(Task* task) {
    if (LogicPassesLeft != 0 || GrassPieceModel == nullptr) return;
    TaskWork* tw = task->work;
    const bool fading = tw->mode == kPieceFading;
    if (fading) {
        // The material and the mask belong to shared draw state, so they are saved and put back
        // for the fading blade alone.
        SaveDrawState();
        SetMaterial(Fade(tw), 0.0f, 0.0f, 0.0f);
        SetAttrMask(0, kFadeAttr);
    }
    DrawGrassModel(tw, GrassPieceModel);
    if (fading) RestoreDrawState();
}
