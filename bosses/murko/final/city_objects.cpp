// The flooded city's placed objects: cars and walls that break, buildings
// that collapse, roads to stand on, props, a waterfall, the creature's
// tentacle rising from the sea and a speed panel. Each list row carries its
// kind in the row's word; the shared routine keeps it in the second spare
// byte.
//
// Our choices where the fight's own data would give them: every kind is a
// box the size of its collision (cars, walls, buildings) or of its player-on
// radius (roads), in a picture of the level's list ("BG_MURKO7" 2-20) of its
// own; the debris are four smaller boxes of the same picture; the tentacle is
// a column whose frames count 20; the waterfall a thin sheet 80 wide.
#include "bosses/murko/final/city_objects.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

#include "bosses/common/boss_helpers.h"
#include "bosses/kind_slots.h"
#include "bosses/murko/final/perfect_murko.h"
#include "core/bind/slot_binding.h"
#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/ids.h"
#include "core/task.h"
#include "objects/common/rings.h"
#include "objects/common_routines.h"
#include "objects/effects/effect_tasks.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "player/player_requests.h"
#include "player/player_slots.h"
#include "stages/common/box_models.h"

namespace {

// A squared distance, as KillIfOutOfRangeSq expects; a new range must be squared before it goes
// here.
constexpr float kBreakRange = 16080100.0f; // 4010 units
// The bit of a work's flags that MarkPlayerOn keeps up to date for buildings and roads.
constexpr uint16_t kPlayerOn = 0x0100;
// The counters must exceed this value, so a broken object is cleaned up on the 182nd pass after
// breaking.
constexpr int kBreakPasses = 181;
constexpr uint32_t kStandable = 0x20000000;

// The shape indexes kBreakableSizes, which lets the three cars share one box while each kind keeps
// its own picture. Only kinds with debris set throw pieces.
struct BreakableKind {
    int shape;
    float radius;
    bool debris;
};
constexpr BreakableKind kBreakables[6] = {{0, 27.48f, true}, {0, 27.48f, true}, {0, 27.48f, true},
                                          {1, 38.01f, true}, {2, 16.99f, true}, {3, 11.36f, false}};
// Half sizes. Boxes stand on their origin, so the first is 17.314 high, twice 8.657.
constexpr Vec3 kBreakableSizes[4] = {{13.51f, 8.657f, 26.82f}, {37.88f, 35.25f, 5.365f}, {16.38f, 18.81f, 1.876f},
                                     {11.26f, 8.956f, 1.945f}};
// The radius serves three ends: the collision radius, the range in which the player counts as on
// the building, and the spread of the pieces when it collapses.
struct BuildingKind {
    float radius;
    Vec3 box;
};
constexpr BuildingKind kBuildings[3] = {{300.0f, {140.7f, 70.65f, 158.4f}}, {455.0f, {250.5f, 102.0f, 226.4f}},
                                        {470.0f, {308.5f, 140.2f, 245.0f}}};
// The player-on radii. The slabs are cut to 0.7 of them: 171.8 gives a half width of 120.26.
constexpr float kRoadRadii[5] = {171.8f, 157.2f, 196.3f, 221.2f, 158.4f};

// Holds pointers into the node store below. Entries that BuildCityModels does not fill stay null,
// and the draw routines skip null models.
struct CityModels {
    ObjectNode* breakable[6];
    ObjectNode* debris[6];
    ObjectNode* building[3];
    ObjectNode* buildingPiece[3];
    ObjectNode* road[5];
    ObjectNode* prop[8];
    ObjectNode* fall;
    ObjectNode* tentacle;
    Action* tentacleAction;
    ObjectNode* panel;
    Action* panelAction;
    bool built;
} City;

// A deque, because push_back leaves the addresses of earlier elements valid. City keeps such
// addresses, and a vector would break them when it grew.
std::deque<ObjectNode> nodes;

ObjectNode* NodeOf(Model* model, Vec3 at = {0, 0, 0}) {
    nodes.push_back(ObjectNode{0, model, at, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr});
    return &nodes.back();
}

// A box centred on its origin in x and z and standing on it, of half sizes.
ObjectNode* BoxOf(Vec3 half, uint32_t picture) { return NodeOf(box_models::Box(half.x, 2.0f * half.y, half.z, picture)); }

// Each object's first pass clamps this byte to its own table, so it may serve as an index only
// after that setup.
uint8_t KindOf(const TaskWork* tw) { return tw->spareByteB; }

bool Paused() { return GetGlobalStopFlags() != 0; }

void DrawAt(const TaskWork* tw, ObjectNode* node, bool late) {
    if (LogicPassesLeft != 0 || node == nullptr) return;
    SetTexlist(PerfectMurkoData.levelTexlist);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateZ(nullptr, tw->rotation.z);
    kvRotateX(nullptr, tw->rotation.x);
    kvRotateY(nullptr, tw->rotation.y);
    if (late) LateDrawObjectCulled(node, 1, 1.0f);
    else DrawObjectCulled(node, 1.0f);
    kvPopMatrix1();
}

// Callers pass the half height as the centre's height, so the collision box stands on the object's
// position just as the drawn box does.
CollisionEntry BoxEntry(Vec3 half, float up) {
    return CollisionEntry{0, kShapeBox, 0x77, 0x0C, 0, {0.0f, up, 0.0f}, half.x, half.y, half.z, 0, {0, 0, 0}};
}

// A node of the dynamic collision pool copied from a drawn object: the player
// stands on it.
ObjectNode* StandOn(Task* task, const ObjectNode* source, int32_t yaw) {
    // An exhausted pool gives null, and the object then goes on without a surface to stand on. The
    // node takes the task's position and yaw only; pitch, roll and scale are not carried over.
    ObjectNode* node = AllocDynamicObject();
    if (node == nullptr || source == nullptr) return node;
    const TaskWork* tw = task->work;
    *node = ObjectNode{source->flags & ~0x3u, source->model, tw->position, {0, yaw, 0}, {1, 1, 1}, nullptr, nullptr};
    RegisterDynamicCollision(kStandable, task, node);
    return node;
}

// Must run on each live pass, since it is also what clears the bit once the player has left.
void MarkPlayerOn(TaskWork* tw, float radius) {
    if (FindPlayerInSphere(&tw->position, radius) != 0) tw->flags |= kPlayerOn;
    else tw->flags &= static_cast<uint16_t>(~kPlayerOn);
}

// The node is unregistered before it returns to the pool, so the collision list never points at a
// freed node. Clearing objectPtr makes a second call do nothing, which BuildingExec and
// BuildingEnd rely on.
void ReleaseStandNode(Task* task) {
    if (auto* node = static_cast<ObjectNode*>(task->work->objectPtr)) {
        UnregisterDynamicCollision(task, node);
        FreeDynamicObject(node);
        task->work->objectPtr = nullptr;
    }
}

} // namespace

// Must run before the objects' first pass: they copy their model pointer during setup, and one
// that starts too early keeps a null and stays unseen. The flag stops a second call from adding
// another set of nodes.
void BuildCityModels() {
    if (City.built) return;
    City.built = true;
    for (int k = 0; k < 6; ++k) {
        const Vec3 half = kBreakableSizes[kBreakables[k].shape];
        // Kinds 0 to 5 take pictures 2 to 7, the buildings 8 to 10 and the roads 11 to 15. The
        // debris reuse their object's picture at 0.4 of its size.
        City.breakable[k] = BoxOf(half, 2u + static_cast<uint32_t>(k));
        City.debris[k] = BoxOf({half.x * 0.4f, half.y * 0.4f, half.z * 0.4f}, 2u + static_cast<uint32_t>(k));
    }
    for (int k = 0; k < 3; ++k) {
        City.building[k] = BoxOf(kBuildings[k].box, 8u + static_cast<uint32_t>(k));
        const Vec3 b = kBuildings[k].box;
        City.buildingPiece[k] = BoxOf({b.x * 0.2f, b.y * 0.2f, b.z * 0.2f}, 8u + static_cast<uint32_t>(k));
    }
    for (int k = 0; k < 5; ++k) City.road[k] = BoxOf({kRoadRadii[k] * 0.7f, 4.0f, kRoadRadii[k] * 0.7f}, 11u + static_cast<uint32_t>(k));
    // Only prop kinds 0, 6 and 7 get a model; the slots between stay null and draw nothing.
    City.prop[0] = BoxOf({3.0f, 6.0f, 3.0f}, 16);
    City.prop[6] = BoxOf({1.0f, 20.0f, 1.0f}, 17);
    City.prop[7] = BoxOf({5.0f, 2.0f, 5.0f}, 18);
    City.fall = BoxOf({40.0f, 100.0f, 1.0f}, 19); // a sheet of water 200 high
    City.tentacle = BoxOf({20.0f, 80.0f, 20.0f}, 20);
    // The length of 20 matches the frame range in TentacleExec, which stops at 20; change both
    // together.
    City.tentacleAction = box_models::StillAction(City.tentacle, 20);
    City.panel = BoxOf({10.0f, 1.0f, 4.44f}, 7);
    // The 30 frames match the wrap in AxelPanelExec.
    City.panelAction = box_models::StillAction(City.panel, 30);
}

// ---- cars and walls ----

void BreakableObjectExec(Task* task) {
    TaskWork* tw = task->work;
    if (Paused()) {
        BreakableObjectDisplay(task);
        return;
    }
    switch (tw->mode) {
    case 0: {
        // The kind comes from the list row and is capped at the last table entry: a row byte of 9
        // becomes 5.
        tw->spareByteB = static_cast<uint8_t>(std::min<uint32_t>(tw->objectBytes[0], 5));
        tw->scale = {0.0f, 0.0f, 0.0f};
        tw->objectPtr = City.breakable[KindOf(tw)];
        task->destructor = DestroyChildrenAndFree;
        task->display = BreakableObjectDisplay;
        const BreakableKind& k = kBreakables[KindOf(tw)];
        const CollisionEntry shape = BoxEntry(kBreakableSizes[k.shape], kBreakableSizes[k.shape].y);
        InitCollision(task, &shape, 1, 4);
        SetCollisionRadius(tw->collision, k.radius);
        tw->mode = 1;
        break;
    }
    case 1:
        // From here on the object no longer registers its collision or draws itself; only its
        // pieces are left to see.
        if (tw->flags & kWorkDamaged) {
            tw->mode = 2;
            CreateExplosionEffect(tw->position.x, tw->position.y, tw->position.z, 2.0f);
            if (kBreakables[KindOf(tw)].debris) {
                // Four pieces start around the centre, each turned a quarter turn from the one
                // before. The entry with the null routine ends the list.
                static const ChildTaskEntry kPieces[5] = {
                    {DebrisPieceExec, kTaskWork, 0, {0, 0, 0}, {-6.0f, 4.0f, -6.0f}, 0},
                    {DebrisPieceExec, kTaskWork, 0, {0, 0x4000, 0}, {6.0f, 4.0f, -6.0f}, 0},
                    {DebrisPieceExec, kTaskWork, 0, {0, 0x8000, 0}, {-6.0f, 4.0f, 6.0f}, 0},
                    {DebrisPieceExec, kTaskWork, 0, {0, 0xC000, 0}, {6.0f, 4.0f, 6.0f}, 0},
                    {nullptr, 0, 0, {0, 0, 0}, {0, 0, 0}, 0},
                };
                CreateTasksFromObjectList(kPieces, task);
            }
            const CollisionInfo* c = tw->collision;
            // Rings scatter only if the last contact was with kind 0, the kind the speed panel
            // also takes for the player.
            if (c != nullptr && c->lastOther != nullptr && c->lastOther->kind == 0) ScatterRings(tw->position.x, tw->position.y, tw->position.z, 1);
            break;
        }
        // A true result means the task has been removed, so nothing may touch its work afterwards.
        if (KillIfOutOfRangeSq(task, kBreakRange)) return;
        RegisterCollision(tw);
        BreakableObjectDisplay(task);
        break;
    default:
        // The children get their passes from here, so the pieces stand still whenever the parent
        // is paused.
        RunChildTasks(task);
        if (++tw->spareHalf > kBreakPasses) {
            DestroyChildTasks(task);
            KillObjectAndForget(task);
        }
        break;
    }
}

void BreakableObjectDisplay(Task* task) {
    const TaskWork* tw = task->work;
    auto* node = static_cast<ObjectNode*>(tw->objectPtr);
    // A broken object has no parent and vanishes at mode 2. Its pieces also reach mode 2, after
    // their splash, but they have a parent and so are still drawn.
    if (LogicPassesLeft != 0 || node == nullptr || (task->parent == nullptr && tw->mode >= 2)) return;
    // Kinds 3 to 5 are walls and are drawn at once; the cars, 0 to 2, go through the late draw.
    const bool wall = KindOf(tw) > 2;
    SetTexlist(PerfectMurkoData.levelTexlist);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateZ(nullptr, tw->rotation.z);
    kvRotateY(nullptr, tw->rotation.y);
    if (wall) DrawObjectCulled(node, 1.0f);
    else LateDrawObjectCulled(node, 1, 1.0f);
    kvPopMatrix1();
}

void DebrisPieceExec(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        // The piece draws its parent's kind, smaller; its velocity is kept in
        // the scale slots.
        const TaskWork* parent = task->parent != nullptr ? task->parent->work : tw;
        tw->spareByteB = parent->spareByteB;
        tw->objectPtr = City.debris[std::min<int>(tw->spareByteB, 5)];
        // Sideways speed lies between -0.5 and 0.5 and upward speed between 0.4 and 1.4. Nothing
        // may use this work's scale as a size from here on.
        tw->scale = {Random01() - 0.5f, 0.4f + Random01(), Random01() - 0.5f};
        task->display = BreakableObjectDisplay;
        task->destructor = DestroyChildrenAndFree;
        tw->mode = 1;
    }
    tw->position = {tw->position.x + tw->scale.x, tw->position.y + tw->scale.y, tw->position.z + tw->scale.z};
    tw->rotation.x += 64;
    tw->rotation.y += 64;
    // Gravity of 0.05 per pass: a piece thrown up at 1.0 climbs for 20 passes and gains 10.5
    // units.
    tw->scale.y -= 0.05f;
    // The mode change makes the splash happen once. The piece then goes on sinking until its
    // parent destroys it.
    if (tw->mode == 1 && tw->position.y < 0.0f) {
        tw->mode = 2;
        const Vec3 at{tw->position.x, 0.0f, tw->position.z};
        CreateSplashColumn(at, 1.0f);
        const Vec3 up{0.0f, 1.0f, 0.0f};
        SpawnSpriteFxTumble(&at, &up, 1.0f);
    }
    BreakableObjectDisplay(task);
}

// ---- buildings ----

void BuildingExec(Task* task) {
    TaskWork* tw = task->work;
    if (Paused()) {
        BuildingDisplay(task);
        return;
    }
    switch (tw->mode) {
    case 0: {
        tw->spareByteB = static_cast<uint8_t>(std::min<uint32_t>(tw->objectBytes[0], 2));
        const BuildingKind& k = kBuildings[KindOf(tw)];
        tw->workPtrA = City.building[KindOf(tw)];
        task->destructor = BuildingEnd;
        task->display = BuildingDisplay;
        const CollisionEntry shape = BoxEntry(k.box, k.box.y);
        InitCollision(task, &shape, 1, 4);
        SetCollisionRadius(tw->collision, k.radius);
        tw->objectPtr = StandOn(task, City.building[KindOf(tw)], tw->rotation.y);
        tw->mode = 1;
        break;
    }
    case 1: {
        const CollisionInfo* c = tw->collision;
        // Only damage whose last contact was with kind 2 brings a building down; a damaged flag
        // from another kind leaves it standing.
        if ((tw->flags & kWorkDamaged) && c != nullptr && c->lastOther != nullptr && c->lastOther->kind == 2) {
            tw->mode = 2;
            for (int i = 0; i < 6; ++i) CreateChildTask(kTaskWork, BuildingPieceExec, task);
            break;
        }
        MarkPlayerOn(tw, kBuildings[KindOf(tw)].radius);
        // 3500 units squared, a shorter range than kBreakRange.
        if (KillIfOutOfRangeSq(task, 12250000.0f)) return;
        RegisterCollision(tw);
        BuildingDisplay(task);
        break;
    }
    default:
        // MarkPlayerOn no longer runs in this mode, so the bit must be cleared here or it would
        // keep its last value.
        tw->flags &= static_cast<uint16_t>(~kPlayerOn);
        RunChildTasks(task);
        if (++tw->spareHalf > kBreakPasses) {
            // The standing surface stays registered during the collapse and goes only now,
            // together with the pieces.
            ReleaseStandNode(task);
            DestroyChildTasks(task);
            KillObjectAndForget(task);
        }
        break;
    }
}

void BuildingDisplay(Task* task) { DrawAt(task->work, static_cast<ObjectNode*>(task->work->workPtrA), false); }

// A building without a parent releases its node whatever its mode. If BuildingExec has already
// done so, objectPtr is null and the call has no effect.
void BuildingEnd(Task* task) {
    if (task->parent == nullptr || task->work->mode < 2) ReleaseStandNode(task);
}

void BuildingPieceExec(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        const TaskWork* b = task->parent != nullptr ? task->parent->work : tw;
        const float r = kBuildings[std::min<int>(b->spareByteB, 2)].radius;
        // For a radius of 300 the pieces start within 150 units of the centre along x and z, and
        // up to 150 above its base.
        tw->position = {b->position.x + (Random01() - 0.5f) * r, b->position.y + Random01() * 0.5f * r,
                        b->position.z + (Random01() - 0.5f) * r};
        tw->scale = {Random01() - 0.5f, 0.4f + Random01(), Random01() - 0.5f};
        // BuildingDisplay reads workPtrA, so the piece must put its own model there before its
        // first draw.
        tw->workPtrA = City.buildingPiece[std::min<int>(b->spareByteB, 2)];
        task->display = BuildingDisplay;
        tw->mode = 1;
        CreateExplosionEffect(tw->position.x, tw->position.y, tw->position.z, 2.0f);
    }
    tw->position = {tw->position.x + tw->scale.x, tw->position.y + tw->scale.y, tw->position.z + tw->scale.z};
    tw->rotation.x += 16;
    tw->rotation.y += 16;
    tw->scale.y -= 0.05f;
    // Leaving mode 1 keeps the splash to a single one when the piece falls below y 0, the water
    // level used here.
    if (tw->mode == 1 && tw->position.y < 0.0f) {
        tw->mode = 2;
        CreateSplashColumn({tw->position.x, 0.0f, tw->position.z}, 3.0f);
    }
    BuildingDisplay(task);
}

// ---- roads, props, the waterfall ----

void RoadExec(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        tw->spareByteB = static_cast<uint8_t>(std::min<uint32_t>(tw->objectBytes[0], 4));
        tw->workPtrA = City.road[KindOf(tw)];
        task->destructor = RoadEnd;
        task->display = RoadDisplay;
        tw->objectPtr = StandOn(task, City.road[KindOf(tw)], tw->rotation.y);
        tw->mode = 1;
    }
    if (!Paused()) {
        if (KillIfOutOfRangeSq(task, kBreakRange)) return;
        MarkPlayerOn(tw, kRoadRadii[KindOf(tw)]);
    }
    RoadDisplay(task);
}

void RoadDisplay(Task* task) { DrawAt(task->work, static_cast<ObjectNode*>(task->work->workPtrA), false); }
void RoadEnd(Task* task) { ReleaseStandNode(task); }

void PropExec(Task* task) {
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case 0:
        tw->spareByteB = static_cast<uint8_t>(std::min<uint32_t>(tw->objectBytes[0], 7));
        tw->scale = {0.0f, 0.0f, 0.0f};
        tw->objectPtr = City.prop[KindOf(tw)];
        task->destructor = FreeTaskThunk;
        task->display = PropDisplay;
        tw->mode = 1;
        // Falls through so that the prop is range-checked and drawn on its very first pass.
        [[fallthrough]];
    case 1:
        if (!Paused() && KillIfOutOfRangeSq(task, kBreakRange)) return;
        PropDisplay(task);
        break;
    default: KillObjectAndForget(task); break;
    }
}

void PropDisplay(Task* task) { DrawAt(task->work, static_cast<ObjectNode*>(task->work->objectPtr), false); }

// The water flows: the scroll steps by the flow speed and wraps at 256.
void FallScroll(TaskWork* tw) { tw->workIntA = (tw->workIntA + tw->rotation.x) & 0xFF; }

// One splash at a random angle on the splash circle.
void SpawnFallSplash(TaskWork* tw) {
    // A full turn is 65536 units. The circle's radius is the row's x scale, and the splash sits at
    // the height of the fall's position.
    const int32_t a = static_cast<int32_t>(Random01() * 65536.0f);
    const Vec3 at{tw->position.x + kvCos(a) * tw->scale.x, tw->position.y, tw->position.z + kvSin(a) * tw->scale.x};
    const Vec3 up{0.0f, 0.5f, 0.0f};
    SpawnSpriteFxTumble(&at, &up, 1.0f);
}

// The row's fields are parameters: rotation.x is the flow speed, rotation.z the wait between
// splashes, scale.x the splash circle and scale.y and scale.z the size. Only rotation.y is a real
// angle.
void FallExec(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        tw->workIntA = 0;
        task->destructor = FreeTaskThunk;
        task->display = FallDisplay;
        tw->mode = 1;
    }
    if (!Paused()) {
        FallScroll(tw);
        // The count must exceed the wait, so a value of 4 gives a splash every fifth pass and 0
        // one on every pass.
        if (++tw->spareHalf > tw->rotation.z) {
            tw->spareHalf = 0;
            SpawnFallSplash(tw);
        }
        if (KillIfOutOfRangeSq(task, 12250000.0f)) return;
    }
    FallDisplay(task);
}

// Falls share one model but scroll separately, so the shift is made on a copy and City.fall stays
// untouched. The node comes from late_alloca, not the stack, because it is drawn after this
// function has returned. Null means that no copy could be made.
ObjectNode* ScrolledFallCopy(const ObjectNode* node, int32_t scroll) {
    const auto* model = node != nullptr ? static_cast<const Model*>(node->model) : nullptr;
    Model* copy = LateShiftedModelCopy(model, scroll, 2);
    auto* n = copy != nullptr ? static_cast<ObjectNode*>(late_alloca(sizeof(ObjectNode))) : nullptr;
    if (n == nullptr) return nullptr;
    *n = *node;
    n->model = copy;
    // The links are cut so that the copy draws as a single node.
    n->child = n->sibling = nullptr;
    return n;
}

void FallDisplay(Task* task) {
    if (LogicPassesLeft != 0 || City.fall == nullptr) return;
    const TaskWork* tw = task->work;
    ObjectNode* copy = ScrolledFallCopy(City.fall, tw->workIntA);
    SetTexlist(PerfectMurkoData.levelTexlist);
    // The bias applies to whatever is drawn next, so it is set back to zero at the end.
    SetLateDepthBias(-5952.0f);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateY(nullptr, tw->rotation.y);
    // The row's scales are additions to 1: zero keeps the sheet's own size, and a scale.y of 1
    // makes it 400 high. Width and depth both follow scale.z.
    kvScale(nullptr, tw->scale.z + 1.0f, tw->scale.y + 1.0f, tw->scale.z + 1.0f);
    // The visibility test goes by the sheet's scaled size.
    LateDrawObjectCulled(copy != nullptr ? copy : City.fall, 1, std::max(tw->scale.y, tw->scale.z) + 1.0f);
    kvPopMatrix1();
    SetLateDepthBias(0.0f);
}

// ---- the tentacle ----

const TentacleKey TentacleCollisionKeys[20] = {
    {}, {{{0, 0}, {2.5f, 0}, 0}, {{0, 0}, {0, 0}, 0}},
    {{{5.0f, 0}, {2.5f, 5.0f}, 0}, {{10.0f, 0}, {5.0f, 0}, 0}},
    {{{10.0f, 0}, {5.0f, 5.0f}, 63232}, {{25.0f, -2.5f}, {7.5f, 0}, 0}},
    {{{20.0f, -2.5f}, {5.0f, 10.0f}, 61440}, {{40.0f, -10.0f}, {10.0f, 0}, 0}},
    {{{30.0f, -5.0f}, {5.0f, 15.0f}, 61440}, {{55.0f, -22.5f}, {12.5f, 0}, 0}},
    {{{35.0f, -7.5f}, {5.0f, 20.0f}, 61440}, {{65.0f, -35.0f}, {12.5f, 12.5f}, 55296}},
    {{{35.0f, -7.5f}, {5.0f, 20.0f}, 61440}, {{72.5f, -50.0f}, {12.5f, 17.5f}, 53248}},
    {{{35.0f, -7.5f}, {5.0f, 25.0f}, 61440}, {{77.5f, -57.5f}, {12.5f, 25.0f}, 53248}},
    {{{35.0f, -7.5f}, {5.0f, 30.0f}, 61440}, {{80.0f, -65.0f}, {12.5f, 30.0f}, 52480}},
    {{{35.0f, -7.5f}, {5.0f, 35.0f}, 61440}, {{85.0f, -75.0f}, {12.5f, 40.0f}, 51712}},
    {{{40.0f, -7.5f}, {5.0f, 40.0f}, 61440}, {{90.0f, -75.0f}, {12.5f, 40.0f}, 51712}},
    {{{40.0f, -5.0f}, {5.0f, 40.0f}, 62976}, {{110.0f, -70.0f}, {12.5f, 45.0f}, 53504}},
    {{{55.0f, 2.5f}, {5.0f, 50.0f}, 0}, {{140.0f, -20.0f}, {15.0f, 30.0f}, 61440}},
    {{{55.0f, 15.0f}, {5.0f, 50.0f}, 4096}, {{140.0f, 75.0f}, {15.0f, 30.0f}, 8960}},
    {{{35.0f, 15.0f}, {5.0f, 40.0f}, 6656}, {{65.0f, 90.0f}, {10.0f, 40.0f}, 16896}},
    {{{30.0f, 15.0f}, {5.0f, 30.0f}, 8704}, {{25.0f, 90.0f}, {7.5f, 40.0f}, 23040}},
    {{{20.0f, 15.0f}, {5.0f, 30.0f}, 10240}, {{20.0f, 75.0f}, {7.5f, 25.0f}, 23808}},
    {{{12.5f, 10.0f}, {5.0f, 15.0f}, 10240}, {{15.0f, 55.0f}, {5.0f, 25.0f}, 19968}},
    {{{10.0f, 5.0f}, {5.0f, 10.0f}, 10240}, {{10.0f, 40.0f}, {5.0f, 25.0f}, 19200}},
};

void ApplyTentacleKey(CollisionEntry* shapes, int step) {
    // There are 20 rows, so frame 20, where the rise ends, uses row 19. Row 0 is all zeros and
    // shrinks both capsules to nothing.
    const TentacleKey& k = TentacleCollisionKeys[std::clamp(step, 0, 19)];
    for (int s = 0; s < 2; ++s) {
        const TentacleKey::Shape& v = s == 0 ? k.first : k.second;
        // Keys lie in the plane of y and z, so x stays zero and the angle turns about the x axis.
        shapes[s].centre = {0.0f, v.centre[0], v.centre[1]};
        shapes[s].a = v.size[0];
        shapes[s].b = v.size[1];
        shapes[s].rotation[0] = v.angle;
    }
}

// Waits in mode 1, fades in during mode 2, rises in mode 3, then fades out and waits again. The
// scale slots are its state: x is the frame step, y the frame and z the fade, so the row's own
// scales are overwritten.
void TentacleExec(Task* task) {
    TaskWork* tw = task->work;
    float& frame = tw->scale.y;
    float& fade = tw->scale.z;
    if (Paused()) {
        TentacleDisplay(task);
        return;
    }
    switch (tw->mode) {
    case 0: {
        tw->mode = 1;
        frame = 0.0f;
        fade = 0.0f;
        tw->scale.x = 0.1f;
        task->destructor = FreeTaskThunk;
        task->display = TentacleDisplay;
        const CollisionEntry shapes[2] = {{0, kShapeCapsule, 0x77, 0x21, 0, {}, 0, 0, 0, 0, {}},
                                          {0, kShapeCapsule, 0x77, 0x21, 0, {}, 0, 0, 0, 0, {}}};
        InitCollision(task, shapes, 2, 4);
        SetCollisionRadius(tw->collision, 150.0f);
        break;
    }
    case 1:
        if (const TaskWork* p = PlayerTaskWorks[0]) {
            const float dx = p->position.x - tw->position.x, dy = p->position.y - tw->position.y,
                        dz = p->position.z - tw->position.z;
            // Compared as squares: the tentacle wakes when the player is within 1000 units in all
            // three dimensions.
            if (dx * dx + dy * dy + dz * dz < 1000000.0f) {
                tw->mode = 2;
                // The fade climbs from -1 by 0.1 a pass and is unseen up to zero, so about ten
                // passes go by before the tentacle begins to show.
                fade = -1.0f;
                frame = 0.0f;
            }
        }
        break;
    case 2:
        fade += 0.1f;
        if (fade >= 1.0f) {
            fade = 1.0f;
            tw->mode = 3;
        }
        break;
    case 3:
        // At 0.1 a pass the 20 frames take about 200 passes.
        frame += tw->scale.x;
        if (frame >= 20.0f) {
            frame = 20.0f;
            tw->mode = 4;
        }
        if (tw->collision != nullptr && tw->collision->entryCount >= 2) ApplyTentacleKey(tw->collision->entries, static_cast<int>(frame));
        // The collision is registered in this mode alone, so the tentacle cannot be touched while
        // it fades in or out.
        RegisterCollision(tw);
        break;
    default:
        fade -= 0.1f;
        // The frame stays at 20, so it fades out at full height. If the player is still near when
        // it returns to mode 1, it rises again.
        if (fade < -1.0f) {
            fade = -1.0f;
            if (tw->collision != nullptr && tw->collision->entryCount >= 2) ApplyTentacleKey(tw->collision->entries, 0);
            tw->mode = 1;
        }
        break;
    }
    if (KillIfOutOfRangeSq(task, kBreakRange)) return;
    TentacleDisplay(task);
}

void TentacleDisplay(Task* task) {
    if (LogicPassesLeft != 0 || City.tentacleAction == nullptr) return;
    const TaskWork* tw = task->work;
    if (tw->scale.z <= 0.0f) return; // negative fades are unseen
    // The first component climbs to 0 as the fade reaches 1; a fade of 0.3 gives -0.7.
    const ColorF colour{tw->scale.z - 1.0f, 0.0f, 0.0f, 0.0f};
    ApplyMaterialColor(&colour);
    SetTexlist(PerfectMurkoData.levelTexlist);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateY(nullptr, tw->rotation.y);
    // The height follows the frame: 10 gives half. The floor of 0.05 keeps the column from being
    // flattened to nothing at frame 0.
    kvScale(nullptr, 1.0f, std::max(tw->scale.y / 20.0f, 0.05f), 1.0f);
    DrawActionClampPreset(City.tentacleAction, tw->scale.y);
    kvPopMatrix1();
    ResetMaterial();
}

// ---- the speed panel ----

void AxelPanelExec(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        // Zero or less means no push, while a positive row value gets a base added: 5 becomes 15.
        // The time works alike, so 30 becomes 90.
        tw->workFloatA = tw->scale.x > 0.0f ? tw->scale.x + 10.0f : 0.0f; // acceleration
        tw->workFloatB = tw->scale.y > 0.0f ? tw->scale.y + 60.0f : 0.0f; // no-control time
        task->destructor = FreeTaskThunk;
        task->display = AxelPanelDisplay;
        const CollisionEntry shape{0, kShapeCapsule, 0x77, 0x0C, 0, {}, 10.0f, 4.44f, 0, 0, {}};
        InitCollision(task, &shape, 1, 4);
        tw->mode = 1;
    }
    if (Paused()) {
        AxelPanelDisplay(task);
        return;
    }
    // A panel with a parent is not range-checked here, so it does not remove itself. The limit is
    // 1500 units squared.
    if (task->parent == nullptr && KillIfOutOfRangeSq(task, 2250000.0f)) return;
    tw->objectInt = (tw->objectInt + 1) % 30; // the action's frame
    // Counts down the rest between two boosts, which is set when one is given.
    if (tw->spareHalf > 0) --tw->spareHalf;
    const CollisionInfo* c = tw->collision;
    // Reads the contact found through an earlier registration, since this pass registers only at
    // the end. Each link is tested before it is followed, and only kind 0 is accepted as the
    // player.
    TaskWork* player = c != nullptr && (c->flags & kCollisionHit) && c->lastOther != nullptr && c->lastOther->kind == 0 &&
                               c->lastOther->owner != nullptr ? c->lastOther->owner->work : nullptr;
    if (player != nullptr && (player->flags & 0x0001) && tw->spareHalf == 0) {
        // The same count serves as the player's no-control time and the panel's rest, so one
        // contact does not boost again while control is away. Fractions round up: 60.5 becomes 61.
        tw->spareHalf = static_cast<int16_t>(std::ceil(tw->workFloatB));
        const uint8_t slot = PlayerSlotOf(player);
        const PlayerWork* pw = PlayerWorks[slot];
        // The push is added to the speed the player already has along x, so 4 with a push of 15
        // gives 19. The other two components are kept.
        const Vec3 speed{(pw != nullptr ? pw->localSpeed.x : 0.0f) + tw->workFloatA, pw != nullptr ? pw->localSpeed.y : 0.0f,
                         pw != nullptr ? pw->localSpeed.z : 0.0f};
        const PlayerTurn turn{tw->rotation.x, Heading::OfObjectZ(ObjectYaw(tw->rotation.y)), tw->rotation.z};
        SetPlayerSpeedAndAngle(slot, &speed, turn, static_cast<uint16_t>(tw->spareHalf));
        PlaySound(738, nullptr, 0, 0);
    }
    RegisterCollision(tw);
    AxelPanelDisplay(task);
}

void AxelPanelDisplay(Task* task) {
    if (LogicPassesLeft != 0 || City.panelAction == nullptr) return;
    const TaskWork* tw = task->work;
    SetTexlist(PerfectMurkoData.levelTexlist);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateZ(nullptr, tw->rotation.z);
    kvRotateX(nullptr, tw->rotation.x);
    // The model is drawn half a turn round from the panel's yaw.
    kvRotateY(nullptr, tw->rotation.y + 32768);
    DrawActionClampPreset(City.panelAction, static_cast<float>(tw->objectInt));
    kvPopMatrix1();
}

// The slots the flooded city's kinds read, for the stage start's "unbound"
// line and the drawing checks: the shapes of the table above, built with the
// stage data, under the level's pack. Each kind's shape is its list row's
// kind number (the breakables, buildings, roads and props by row).
void RegisterPerfectMurkoKindSlots() {
    constexpr int city = Level::PerfectMurko;
    // Static, so the table is built once and outlives the call. Breakable rows must keep the kind
    // order, cars 0 to 2 and walls 3 to 5, that BreakableObjectDisplay tests for.
    static const std::vector<KindModelSlots> rows = {
        {"O AXEL PANEL", {ZX_MODEL_SLOT(City.panelAction)}, city},
        {"O RED CAR", {ZX_MODEL_SLOT(City.breakable[0]), ZX_MODEL_SLOT(City.debris[0])}, city},
        {"O YELLOW CAR", {ZX_MODEL_SLOT(City.breakable[1]), ZX_MODEL_SLOT(City.debris[1])}, city},
        {"O BLUE CAR", {ZX_MODEL_SLOT(City.breakable[2]), ZX_MODEL_SLOT(City.debris[2])}, city},
        {"O WAll A", {ZX_MODEL_SLOT(City.breakable[3]), ZX_MODEL_SLOT(City.debris[3])}, city},
        {"O WAll B", {ZX_MODEL_SLOT(City.breakable[4]), ZX_MODEL_SLOT(City.debris[4])}, city},
        {"O WAll C", {ZX_MODEL_SLOT(City.breakable[5]), ZX_MODEL_SLOT(City.debris[5])}, city},
        {"O CORN", {ZX_MODEL_SLOT(City.prop[0])}, city},
        {"O TIRE", {ZX_MODEL_SLOT(City.prop[7])}, city},
        {"O SIGNAL", {ZX_MODEL_SLOT(City.prop[6])}, city},
        {"O GRAY BLD", {ZX_MODEL_SLOT(City.building[0]), ZX_MODEL_SLOT(City.buildingPiece[0])}, city},
        {"O BROWN BLD", {ZX_MODEL_SLOT(City.building[1]), ZX_MODEL_SLOT(City.buildingPiece[1])}, city},
        {"O RED BLD", {ZX_MODEL_SLOT(City.building[2]), ZX_MODEL_SLOT(City.buildingPiece[2])}, city},
        {"O TENTACLE", {ZX_MODEL_SLOT(City.tentacle), ZX_MODEL_SLOT(City.tentacleAction)}, city},
        {"O ROAD 0", {ZX_MODEL_SLOT(City.road[0])}, city},
        {"O ROAD 1", {ZX_MODEL_SLOT(City.road[1])}, city},
        {"O ROAD 2", {ZX_MODEL_SLOT(City.road[2])}, city},
        {"O ROAD 3", {ZX_MODEL_SLOT(City.road[3])}, city},
        {"O ROAD 4", {ZX_MODEL_SLOT(City.road[4])}, city},
        {"O FALL 0", {ZX_MODEL_SLOT(City.fall)}, city},
    };
    RegisterKindModelSlots(rows);
}
