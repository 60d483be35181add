/*
 * Shows water falling between the tanks and moves what it reaches, paced by shared levels and
 * flags. The upper pour grows, swaps to a shorter column and ends once LowerTankLevel stops
 * changing, so it has to run after that level has been updated in the pass. Scrolling rewrites the
 * v coordinates in the shared meshes from a saved copy, which makes the order save, scroll,
 * restore binding. The hall's column keeps a land surface over the player until the upper tank is
 * empty, then settles at the lower level.
 */
#include "stages/steamvault/tank_pours.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/flow/game_state.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/ids.h"
#include "core/level_state.h"
#include "core/task.h"
#include "core/work.h"
#include "host/trace.h"
#include "objects/effects/sprite_spawners.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "player/player_slots.h"
#include "stages/common/dynamic_objects.h"
#include "stages/steamvault/stage_data.h"
#include "stages/steamvault/steamvault.h"
#include "stages/steamvault/tanks.h"

namespace {

// The same point as kPlugPoint, so the column falls from the plug's hole; the two have to be
// changed together.
constexpr Vec3 kPourPoint{750.0f, 82.5f, -650.0f};
// The stretch grows by 0.2 a pass, so 8 takes about 40 passes. The lower scale is 1/87: a lower
// level of 43.5 leaves the steady column half its height, and 87 would leave none.
constexpr float kPourGrowth = 0.2f, kPourFullStretch = 8.0f, kPourLowerScale = 0.011494253f;
constexpr float kPourStillAbove = 2.0f, kColumnScroll = -30.0f;
constexpr float kRingBelow = 2.0f, kFoamBelow = 80.5f;
constexpr int kRingDelay = 40, kRingFrames = 5, kRingFramePasses = 9, kFoamFrames = 5, kFoamFramePasses = 3;
constexpr float kSideSheetShift = -193.0f, kSideSheetAlpha = -0.5f;
constexpr float kSideScroll[2] = {-24.0f, -36.0f};
constexpr Vec3 kSideTankAt{750.0f, 0.0f, -650.0f};
constexpr float kSprayReach = -175.0f, kSpraySize = 3.0f;
constexpr Vec3 kColumnAt{750.0f, 0.0f, -1026.5f};
constexpr float kColumnRadius = 135.0f, kColumnBase = 49.0f, kColumnOverPlayer = 80.0f;
constexpr uint32_t kSurfaceLandFlags = 0x28000002;
constexpr int kWaterFrames = 14, kWaterFramePasses = 3;
constexpr const CollisionEntry kFloatBox = {0, kShapeBox, 0x77, 0, 0, {0.0f, 10.5f, 0.0f}, 20.0f, 15.0f, 1.0f,
                                            0, {0, 0, 0}};
constexpr float kFloatRadius = 50.0f;

// There is one saved copy for each mesh in the whole program, so only one pour of each kind may
// run at a time. A second would save coordinates that the first had already shifted and so lose
// the originals.
ScrolledMesh longColumn[2], shortColumn, sideSheet[2];

// Packs level and act in one half-word, the act in the low byte: level 7, act 1 gives 1793. The
// pair stays unique only while both are below 256.
uint16_t Stamp() { return static_cast<uint16_t>(CurrentLevel * 256 + CurrentAct); }

void Trace(const std::string& what) { host::trace::event("stage", "steamvault " + what); }

// The n-th mesh of a tree, counting the node's model's meshes first and then
// its parts', so a stand-in of several boxes scrolls as one model would.
ModelMesh* NthMesh(ObjectNode* node, int n) {
    // The lambda lowers n by the mesh count of each model it passes. With one mesh in the node and
    // one in its first child, n = 1 misses the node, becomes 0 and finds the child's mesh. Only
    // direct children are searched.
    if (node == nullptr) return nullptr;
    auto meshesOf = [&](ObjectNode* at) -> ModelMesh* {
        auto* m = static_cast<Model*>(at->model);
        if (m == nullptr) return nullptr;
        if (n < m->meshCount) return &m->meshes[n];
        n -= m->meshCount;
        return nullptr;
    };
    if (ModelMesh* found = meshesOf(node)) return found;
    for (ObjectNode* c = node->child; c != nullptr; c = c->sibling)
        if (ModelMesh* found = meshesOf(c)) return found;
    return nullptr;
}

void SaveVs(ScrolledMesh& s, ObjectNode* tree, int mesh, int32_t want) {
    s = {};
    s.mesh = NthMesh(tree, mesh);
    if (s.mesh == nullptr || s.mesh->uvs == nullptr) {
        s.mesh = nullptr;
        return;
    }
    // The smallest limit wins, which keeps the loop inside both the mesh's pairs and the saved
    // array: want 68 on a mesh of 24 pairs saves 24. Each pair is u then v, hence the odd index.
    s.count = std::min({want, MeshPairCount(s.mesh), static_cast<int32_t>(kScrolledMax)});
    for (int32_t i = 0; i < s.count; ++i)
        s.saved[i] = s.mesh->uvs[i * 2 + 1];
}

// The display frame of a water texture: one step every `passes` through `frames`.
void Animate(TaskWork* tw, int frames, int passes) {
    // spareByteB counts passes and subMode holds the frame, so a task that calls this can't use
    // either for anything else.
    if (++tw->spareByteB < passes) return;
    tw->spareByteB = 0;
    tw->subMode = static_cast<uint8_t>((tw->subMode + 1) % frames);
}

// The texture number is written into the shared model, so each drawer sets its own frame just
// before it draws; the two rings would otherwise show each other's.
void SetFirstTexture(ObjectNode* node, uint32_t frame) {
    if (node == nullptr) return;
    auto* m = static_cast<Model*>(node->model);
    if (m == nullptr && node->child != nullptr) m = static_cast<Model*>(node->child->model);
    if (m != nullptr && m->materialCount > 0) m->materials[0].texture = frame;
}

// Draws the tree at the task's position stretched by its scale.
void DrawStretched(ObjectNode* object, TexList* texlist, const TaskWork* tw, Vec3 scale, float alpha) {
    if (object == nullptr || LogicPassesLeft != 0) return;
    SetTexlist(texlist);
    SetMaterial(alpha, 0.0f, 0.0f, 0.0f);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateY(nullptr, tw->rotation.y);
    kvScale(nullptr, scale.x, scale.y, scale.z);
    DrawObject(object);
    kvPopMatrix1();
    ResetMaterial();
}

// Player 0 in the upright cylinder round (x, z).
bool Player0In(Vec3 axis, float centreY, float halfHeight, float radius) {
    const TaskWork* p = PlayerTaskWorks[0];
    if (p == nullptr) return false;
    const float dx = p->position.x - axis.x, dz = p->position.z - axis.z, dy = p->position.y - centreY;
    return dx * dx + dz * dz < radius * radius && dy > -halfHeight && dy < halfHeight;
}
void MarkWaterBody(TaskWork* tw, bool inside) {
    if (inside)
        tw->flags |= kWaterBodyLive;
    else
        tw->flags &= static_cast<uint16_t>(~kWaterBodyLive);
}

// ---- the upper pour ----

float& Remembered(TaskWork* tw) { return tw->objectFloat; }

void DrawUpperPour(Task* task) {
    const TaskWork* tw = task->work;
    ObjectNode* column = tw->mode == kPourSteady ? SteamvaultTanks.shortColumn : SteamvaultTanks.longColumn;
    DrawStretched(column, SteamvaultActTexlists.steamvault1, tw, {1.0f, tw->scale.y, 1.0f}, 0.0f);
}

void EndUpperPour(Task* task) {
    for (ScrolledMesh& s : longColumn) RestoreMeshVs(s);
    RestoreMeshVs(shortColumn);
    DestroyChildTasks(task);
}

Task* StartRing(Task* pour, int delay) {
    Task* r = CreateChildTask(kTaskWork, PourSplashRing, pour);
    if (r == nullptr) return nullptr;
    r->work->position.y -= kRingBelow;
    r->work->workIntA = delay;
    return r;
}

void UpperPourStep(Task* task) {
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case kPourWaiting:
        if ((Steamvault.TankPlugFlags & kTankPlugOut) == 0) break;
        tw->scale.y = 0.0f;
        StartRing(task, 0);
        // A ring's cycle lasts about 88 passes: one to reset, seven to rise, eighty to fade.
        // Starting the second on its fortieth pass puts the two nearly half a cycle apart, so one
        // is fresh while the other fades.
        StartRing(task, kRingDelay);
        tw->mode = kPourFalling;
        Trace("upper pour");
        break;
    case kPourFalling:
        tw->scale.y += kPourGrowth;
        for (int i = 0; i < 2; ++i) ScrollMeshVs(longColumn[i], kColumnScroll);
        PlaySound3D(kColumnPourSound, task, 1, 0, 2);
        if (tw->scale.y < kPourFullStretch) break;
        tw->scale.y = 1.0f;
        if (Task* foam = CreateChildTask(kTaskWork, PourFoam, task)) foam->work->position.y -= kFoamBelow;
        Remembered(tw) = LowerTankLevel;
        tw->mode = kPourSteady;
        break;
    case kPourSteady:
        if (LowerTankLevel >= kPourStillAbove) tw->scale.y = 1.0f - LowerTankLevel * kPourLowerScale;
        ScrollMeshVs(shortColumn, kColumnScroll);
        PlaySound3D(kColumnPourSound, task, 1, 0, 2);
        // One unchanged reading ends the pour. That works because the upper tank raises
        // LowerTankLevel before it runs its children, on each draining pass but the last, where it
        // is found empty.
        if (LowerTankLevel == Remembered(tw)) {
            tw->mode = kPourEnded;
            break;
        }
        Remembered(tw) = LowerTankLevel;
        break;
    default:
        break;
    }
}

// ---- the side pour's sheets ----

void Spray() {
    const float level = LowerTankLevel;
    const Vec3 up{0.0f, 0.8f, 0.0f};
    for (int round = 0; round < 4; ++round) {
        // Angles count 65536 to a turn, so the range 1820 to 14563 is about 10 to 80 degrees.
        // Mirroring the point in x and z covers the other three quarters and keeps the spray off
        // the axes; the sign of the reach makes no difference.
        const int32_t a = 1820 + static_cast<int32_t>(Random01() * 12743.0f);
        const float c = kvCos(a) * kSprayReach, s = kvSin(a) * kSprayReach;
        const Vec3 at[4] = {{kSideTankAt.x + s, level, kSideTankAt.z + c},
                            {kSideTankAt.x - s, level, kSideTankAt.z + c},
                            {kSideTankAt.x + s, level, kSideTankAt.z - c},
                            {kSideTankAt.x - s, level, kSideTankAt.z - c}};
        for (const Vec3& p : at) SpawnSpriteFxTumble(&p, &up, kSpraySize);
    }
}

// ---- the column ----

struct ColumnBody {
    float centre, half;
};
ColumnBody BodyAt(float y) {
    // Twice c is the depth from -49 up to y, and the body reaches 10 below that base and 30 above
    // the surface. For y = 51, c is 50, the centre 11 and the half height 70, which spans -59 to
    // 81.
    const float c = (kColumnBase + y) / 2.0f;
    return {y - c + 10.0f, c + 20.0f};
}
float& KeptCentre(TaskWork* tw) { return tw->workFloatA; }
float& KeptHalf(TaskWork* tw) { return tw->workFloatB; }

void DrawColumn(Task* task) {
    ObjectNode* surface = SteamvaultTanks.column;
    if (surface == nullptr || surface->model == nullptr || LogicPassesLeft != 0) return;
    const TaskWork* tw = task->work;
    SetFirstTexture(surface, tw->subMode);
    SetTexlist(SteamvaultActTexlists.surface);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    DrawModelSorted(static_cast<Model*>(surface->model), 0);
    kvPopMatrix1();
}

void MoveColumn(TaskWork* tw, float y) {
    tw->position.y = y;
    if (auto* node = static_cast<ObjectNode*>(tw->objectPtr)) node->position.y = y;
}

// ---- the floats ----

float& FloatTop(TaskWork* tw) { return tw->objectFloat; }

void DrawFloat(Task* task) {
    ObjectNode* f = SteamvaultTanks.tankFloat;
    if (f == nullptr || LogicPassesLeft != 0) return;
    const Vec3& at = task->work->position;
    SetTexlist(SteamvaultActTexlists.steamvault1);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, at.x, at.y, at.z);
    DrawObject(f);
    kvPopMatrix1();
}

void StartFloat(Vec3 at, float top) {
    Task* t = CreateTask(kTaskWork, 3, TankFloat);
    if (t == nullptr) return;
    t->work->position = at;
    FloatTop(t->work) = top;
    // Mode 1 waits for the water; mode 0 matches no case in TankFloat, so for other characters the
    // float stays where it is put.
    t->work->mode = CurrentCharacter == Character::Gub ? 1 : 0;
    InitCollision(t, &kFloatBox, 1, 4);
    if (t->work->collision != nullptr) t->work->collision->radius = kFloatRadius;
    t->display = DrawFloat;
}

} // namespace

int32_t MeshPairCount(const ModelMesh* mesh) {
    if (mesh == nullptr || mesh->polygons == nullptr) return 0;
    switch (meshPolygonType(mesh)) {
    case kMeshTriangles:
        return mesh->polygonCount * 3;
    case kMeshQuads:
        return mesh->polygonCount * 4;
    case kMeshStrips: {
        int32_t n = 0;
        // Each strip begins with a word whose masked bits give its corner count, followed by that
        // many words. Strips of 4 and 5 corners give 9 pairs over 11 words.
        const int16_t* idx = mesh->polygons;
        for (uint32_t s = 0; s < mesh->polygonCount; ++s) {
            const int32_t len = static_cast<uint16_t>(*idx) & kStripLengthMask;
            n += len;
            idx += len + 1;
        }
        return n;
    }
    default:
        return 0;
    }
}

void SaveMeshVs(ScrolledMesh& s, ObjectNode* node, int32_t want) { SaveVs(s, node, 0, want); }

void ScrollMeshVs(ScrolledMesh& s, float step) {
    if (s.mesh == nullptr) return;
    // The shift is applied to the saved values, not to the last result, so the cast to whole units
    // can't add up to a drift. The wrap keeps the sum small: at -30 a pass, the eighteenth pass
    // turns -540 into -28.
    s.offset = std::fmod(s.offset + step, 512.0f);
    const auto shift = static_cast<int32_t>(s.offset);
    for (int32_t i = 0; i < s.count; ++i)
        s.mesh->uvs[i * 2 + 1] = static_cast<int16_t>(s.saved[i] + shift);
}

void RestoreMeshVs(ScrolledMesh& s) {
    if (s.mesh == nullptr) return;
    for (int32_t i = 0; i < s.count; ++i)
        s.mesh->uvs[i * 2 + 1] = s.saved[i];
    s = {};
}

Task* CreateUpperTankPour(Task* upperTank) {
    Task* t = CreateChildTask(kTaskWork, UpperTankPour, upperTank);
    if (t == nullptr) return nullptr;
    t->work->position = kPourPoint;
    for (int i = 0; i < 2; ++i) SaveVs(longColumn[i], SteamvaultTanks.longColumn, i, kLongColumnVs[i]);
    SaveVs(shortColumn, SteamvaultTanks.shortColumn, 0, kShortColumnVs);
    t->display = DrawUpperPour;
    t->destructor = EndUpperPour;
    return t;
}

void UpperTankPour(Task* task) {
    UpperPourStep(task);
    if (task->work->mode == kPourEnded) {
        FreeTask(task);
        return;
    }
    DrawUpperPour(task);
    RunChildTasks(task);
}

// Waits out its delay, then over and over: rises to 7 high at once and
// fades out while it keeps growing.
void PourSplashRing(Task* task) {
    TaskWork* tw = task->work;
    float& alpha = tw->objectFloat;
    switch (tw->mode) {
    case 0:
        if (--tw->workIntA > 0) return;
        tw->mode = 1;
        [[fallthrough]];
    case 1:
        alpha = -0.2f;
        tw->scale.y = 0.0f;
        tw->mode = 2;
        break;
    case 2:
        tw->scale.y = std::min(7.0f, tw->scale.y + 1.0f);
        if (tw->scale.y >= 7.0f) tw->mode = 3;
        break;
    default:
        alpha -= 0.01f;
        tw->scale.y += 0.1f;
        if (alpha <= -1.0f) tw->mode = 1;
        break;
    }
    Animate(tw, kRingFrames, kRingFramePasses);
    SetFirstTexture(SteamvaultTanks.splashRing, tw->subMode);
    DrawStretched(SteamvaultTanks.splashRing, SteamvaultActTexlists.column, tw, {1.0f, tw->scale.y, 1.0f}, alpha);
}

void PourFoam(Task* task) {
    TaskWork* tw = task->work;
    // Width and turn are picked anew on every pass, which makes the foam churn. x and z share one
    // factor, between 1.05 and 1.35, so it widens evenly.
    tw->scale.x = 1.05f + Random01() * 0.3f;
    tw->rotation.y = static_cast<int32_t>(Random01() * 65536.0f);
    if (LowerTankLevel >= kPourStillAbove) tw->position.y = LowerTankLevel;
    Animate(tw, kFoamFrames, kFoamFramePasses);
    SetFirstTexture(SteamvaultTanks.foam, tw->subMode);
    DrawStretched(SteamvaultTanks.foam, SteamvaultActTexlists.column, tw, {tw->scale.x, 1.2f, tw->scale.x}, 0.0f);
}

void StartSideTankPourSheets(Task*) {
    for (int i = 0; i < 2; ++i) SaveVs(sideSheet[i], SteamvaultTanks.sideSheet, i, kSideSheetVs[i]);
}

void ScrollSideTankPourSheets() {
    for (int i = 0; i < 2; ++i) ScrollMeshVs(sideSheet[i], kSideScroll[i]);
}

void EndSideTankPour(Task*) {
    for (ScrolledMesh& s : sideSheet) RestoreMeshVs(s);
}

// Four sheets round the tank, each pushed out to its wall.
void DrawSideTankPour(Task* task) {
    ObjectNode* sheet = SteamvaultTanks.sideSheet;
    if (sheet == nullptr || LogicPassesLeft != 0) return;
    const TaskWork* tw = task->work;
    // objectFloat holds an alpha only in mode 3; in mode 2 it holds a tank level. It enters mode 3
    // at -0.5, equal to kSideSheetAlpha, so the fade begins without a jump.
    const float alpha = tw->mode == 3 ? tw->objectFloat : kSideSheetAlpha;
    const float cull = std::max({std::fabs(tw->scale.x), std::fabs(tw->scale.y), std::fabs(tw->scale.z)});
    SetTexlist(SteamvaultActTexlists.steamvault1);
    SetMaterial(alpha, 0.0f, 0.0f, 0.0f);
    for (int32_t turn = 0; turn < 0x10000; turn += 0x4000) {
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
        // Quarter turns on top of the pour's own turn. The push along z comes before the scale, so
        // stretching a sheet does not change its distance from the axis.
        kvRotateY(nullptr, tw->rotation.y + turn);
        kvTranslate(nullptr, 0.0f, 0.0f, kSideSheetShift);
        kvScale(nullptr, tw->scale.x, tw->scale.y, tw->scale.z);
        LateDrawObjectCulled(sheet, 0, cull);
        kvPopMatrix1();
    }
    ResetMaterial();
}

void SpraySideTankPour() { Spray(); }

Task* CreateTankColumn() {
    Task* t = CreateTask(kTaskWork | kTaskExtWork, 3, TankColumn);
    if (t == nullptr) return nullptr;
    TaskWork* tw = t->work;
    tw->position = {kColumnAt.x, Steamvault.UpperTankLevel, kColumnAt.z};
    tw->flags &= static_cast<uint16_t>(~kWaterBodyLive);
    tw->spareWord = Stamp();
    t->destructor = ReleaseDynamicObjectAndChildren;
    return t;
}

// Its land node is taken on its passes, not as it is made: the act's set-up
// makes it before the stage's land is set up, which frees every node taken
// until then.
void TakeColumnLand(Task* task) {
    TaskWork* tw = task->work;
    ObjectNode* model = SteamvaultTanks.column;
    if (model == nullptr) return;
    // If no node can be had, objectPtr stays null and TankColumn asks again on its next pass.
    if (ObjectNode* node = NewDynamicNodeFrom(model, tw, {~0u, true, false})) {
        tw->objectPtr = node;
        RegisterDynamicCollision(kSurfaceLandFlags, task, node);
        tw->flags &= static_cast<uint16_t>(~kWaterBodyLive);
    }
}

void TankColumn(Task* task) {
    TaskWork* tw = task->work;
    if (tw->spareWord != Stamp()) {
        FreeTask(task);
        return;
    }
    if (tw->objectPtr == nullptr) TakeColumnLand(task);
    switch (tw->mode) {
    case 0:
        if (Steamvault.TankState != kTankSideEmptied) break;
        MoveColumn(tw, Steamvault.UpperTankLevel);
        tw->mode = 1;
        break;
    case 1: {
        // From here the level and the body are fixed: both come from LowerTankLevel on this pass
        // and aren't updated again. The display is set only now, so the surface is not drawn while
        // it follows the player.
        if (Steamvault.TankState == kTankUpperEmptied) {
            MoveColumn(tw, LowerTankLevel);
            const ColumnBody b = BodyAt(tw->position.y);
            KeptCentre(tw) = b.centre;
            KeptHalf(tw) = b.half;
            task->display = DrawColumn;
            tw->mode = 2;
            break;
        }
        Vec3 p{};
        if (GetPlayerHistory(0, 0, &p, nullptr) == 0) break;
        // The land surface is held 80 above the player but no higher than the upper tank's level:
        // a player at 10 gets 90 if that level allows. The node moves alone; the task's own
        // position stays put. Without a history entry the pass leaves node and flag as they were.
        const float h = std::min(p.y + kColumnOverPlayer, Steamvault.UpperTankLevel);
        if (auto* node = static_cast<ObjectNode*>(tw->objectPtr)) node->position.y = h;
        const ColumnBody b = BodyAt(h);
        MarkWaterBody(tw, Player0In(kColumnAt, b.centre, b.half, kColumnRadius));
        break;
    }
    default:
        MarkWaterBody(tw, Player0In(kColumnAt, KeptCentre(tw), KeptHalf(tw), kColumnRadius));
        Animate(tw, kWaterFrames, kWaterFramePasses);
        DrawColumn(task);
        break;
    }
}

void CreateTankFloats() {
    StartFloat({750.0f, -35.5f, -851.0f}, -11.5f);
    StartFloat({750.0f, 14.5f, -456.0f}, 44.5f);
}

// Gub's floats wait for the water, ride it up and stop at their tops.
void TankFloat(Task* task) {
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case 1:
        // The float waits while it is above the water, so the one at -35.5 sets off once the level
        // reaches -35.5, and stops at -11.5.
        if (tw->position.y > LowerTankLevel) break;
        tw->position.y = LowerTankLevel;
        tw->mode = 2;
        break;
    case 2:
        if (LowerTankLevel < FloatTop(tw)) {
            tw->position.y = LowerTankLevel;
            break;
        }
        // Set to the top itself, since the level may step past it between two passes. Mode 3 then
        // holds it there, whatever the water does.
        tw->position.y = FloatTop(tw);
        tw->mode = 3;
        break;
    default:
        break;
    }
    RegisterCollision(tw);
    DrawFloat(task);
}
