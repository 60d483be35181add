/*
 * Runs each garden tree as a task that loses water, gives way to pushes, grows three fruits and
 * drops them as loose objects. AL_CreateItemKind5 builds the task from a save record, and
 * loadState turns that record's bytes into live values. From then on treeExec takes one pass per
 * frame: watering, ageing, the push, the fruits, the sway, then the write back to the record,
 * drawing and collision. The helpers share GardenTreeWork, so their order matters: fruitFrame
 * reads the frame counter that age advances and the shake event that readPush sets.
 */
#include "garden/items/fruit_trees.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/draw/drawing.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/task.h"
#include "garden/core/main_task.h"
#include "garden/core/save_file.h"
#include "garden/core/world_registry.h"
#include "garden/creature/mopi_task.h"
#include "garden/creature/stand_ins.h"
#include "garden/items/fruit_hats.h"
#include "host/trace.h"
#include "objects/object_movement.h"
#include "platform/kv/matrix_stack.h"
#include "player/collision/collision_info.h"

namespace {

constexpr uint8_t kTreeCollisionKind = 5;
constexpr int32_t kTreeTaskLevel = 2;
constexpr int32_t kTreeEntries = 9;
// Indices into kTreeShapes. Both are switched on when the tree gets thirsty and off again when it
// is watered.
constexpr int32_t kEntryWaterTarget = 4, kEntryThirstSpot = 5;
constexpr int32_t kAgeingPeriod = 100;     // the counter's old value past it: once every 102 frames
constexpr int32_t kWaterLoss = 14;
constexpr int32_t kFullWater = 10000;
constexpr int32_t kThirstBelow = 6000;
// Reaching either limit alone stops the growth of fruit on the trees; ripe fruit can still fall.
constexpr int32_t kFruitLyingLimit = 10, kFruitSavedLimit = 35;
// At this rate a fruit needs about 75000 frames to go from 0 to kRipe (0.9 / 0.000012), unless
// watering speeds it up.
constexpr float kGrowthPerFrame = 0.000012f;
constexpr float kRipe = 0.9f, kOverripe = 1.9f, kLargest = 2.0f;

const CollisionEntry kTreeShapes[kTreeEntries] = {
    {0, kShapeUprightCylinder, 0x70, 0, 0x2000, {0, 16, 0}, 8.0f, 16.0f, 0, 0, {0, 0, 0}},
    {0, kShapeUprightCylinder, 0x77, 0, 0x208000, {0, 14, 0}, 2.0f, 14.0f, 0, 0, {0, 0, 0}},
    {kTouchedByTreeClass, kShapeUprightCylinder, 0x70, 0, 0x3C8000, {0, 15, 0}, 12.0f, 15.0f, 0, 0, {0, 0, 0}},
    {172, kShapeSphere, 0x70, 0, 0x3C8000, {0, 0, 0}, 30.0f, 0, 0, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x70, 0, 0x248000, {0, 0, 0}, 6.0f, 0, 0, 0, {0, 0, 0}},
    {174, kShapeSphere, 0x70, 0, 0x3C8000, {0, 0, 0}, 20.0f, 0, 0, 0, {0, 0, 0}},
    {0, kShapeUprightCylinder, 0x77, 0, 0x20A000, {0, 5, 0}, 0.4f, 5.0f, 0, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x77, 0, 0x8000, {0, 28, 0}, 2.5f, 0, 0, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x77, 0, 0x8000, {0, 10, 0}, 2.5f, 0, 0, 0, {0, 0, 0}},
};

// The sway phases of the two branches and the three fruits.
constexpr int32_t kBranchPhase[2] = {0, 21845};
constexpr int32_t kFruitPhase[kTreeFruits] = {0, 13107, 39321};

// Angles are integers with 65536 to the turn, so 6 degrees become 1092; the fraction is cut off.
int32_t degrees(float d) { return static_cast<int32_t>(d * 65536.0f / 360.0f); }

void on(GardenTreeWork* w, std::initializer_list<int32_t> entries) {
    for (int32_t e : entries) EnableCollisionEntry(&w->head, static_cast<uint32_t>(e));
}

// Counts shake events, not pushes: a push that starts and ends gives two events, so a count of 11
// is used up during the sixth push.
int32_t freshShakes() { return 11 + static_cast<int32_t>(Random01() * 14.0f); }

// Where fruit k hangs, turned with the tree.
Vec3 fruitPoint(const GardenTreeWork* w, int32_t k) {
    // Fruit 0 hangs on the first branch, fruits 1 and 2 on the second. The model must have these
    // nodes, since no link is checked for null here.
    const ObjectNode* root = AL_GetTreeModel().root;
    const ObjectNode* branch = k == 0 ? root->child : root->child->sibling;
    const ObjectNode* fruit = k == 2 ? branch->child->sibling : branch->child;
    const Vec3 local{branch->position.x + fruit->position.x, branch->position.y + fruit->position.y,
                     branch->position.z + fruit->position.z};
    // A quarter turn (16384) added to the angle makes the sine a cosine. The branches' sway is
    // left out, so this is the resting place of the fruit.
    const float s = kvSin(w->head.rotation.y), c = kvSin(w->head.rotation.y + 16384);
    const Vec3& p = w->head.position;
    return {p.x + local.x * c + local.z * s, p.y + local.y, p.z - local.x * s + local.z * c};
}

void age(GardenTreeWork* w) {
    // The same counter also times the falling of overripe fruit in fruitFrame, so changing the
    // period changes that chance too.
    uint16_t& counter = w->head.spareWord;
    if (counter++ <= kAgeingPeriod) return;
    counter = 0;
    // Dry trees age faster: a period costs 1 life above 5000 water, 2 above 2000 and 3 at or below
    // that. The water is judged before this period's loss is taken.
    w->life -= w->water > 5000 ? 1 : (w->water > 2000 ? 2 : 3);
    w->water = std::max(0, w->water - kWaterLoss);
    if (w->state == kTreeGrown && w->life < 1) {
        w->state = kTreeEmpty;
        w->life = 0;
        counter = 0;
    }
    // From full, 286 periods of 14 bring the water to 5996, the first value below the limit. The
    // thirsty flag keeps the entries from being enabled again each period.
    if (w->water < kThirstBelow && !w->thirsty) {
        w->thirsty = 1;
        on(w, {kEntryWaterTarget, kEntryThirstSpot});
    }
}

// Turns the force gathered since the last frame into a speed, a tilt of 6 degrees per unit and a
// direction, then clears it so that no push counts twice.
void readPush(GardenTreeWork* w) {
    Vec3& p = ObjectMotion(w->push)->force;
    w->pushSpeed = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    w->tilt = degrees(6.0f * w->pushSpeed);
    // Converts the mathematical angle into a yaw whose sine gives x and whose cosine gives z, the
    // form dropFruit and treeDisplay need.
    w->pushYaw = 16384 - static_cast<int32_t>(std::atan2(p.z, p.x) * 65536.0f / 6.2831853f);
    p = {0, 0, 0};
    w->shakeEvent = 0;
    // Two thresholds keep a wavering push from counting over and over: shaking starts above 0.95
    // and ends only below 0.1. Each change raises shakeEvent for a single frame.
    if (w->pushSpeed < 0.1f && w->shaking) {
        w->shaking = 0;
        w->shakeEvent = 1;
    } else if (w->pushSpeed > 0.95f && !w->shaking) {
        w->shaking = 1;
        w->shakeEvent = 1;
    }
}

void dropFruit(GardenTreeWork* w, int32_t k) {
    TreeFruitSlot& f = w->fruit[k];
    f.shakesLeft = freshShakes();
    // The new fruit starts between -0.3 and 0. drawFruit skips sizes up to 0, so the place stays
    // bare for a while; from -0.3 that takes about 25000 frames of plain growth.
    f.size = f.targetSize = -0.3f * Random01();
    // The fruit leaves along the push at 0.03, with up to 0.005 of scatter on each axis. Half the
    // time the whole direction is reversed.
    Vec3 v{(0.5f - Random01()) * 0.01f + 0.03f * kvSin(w->pushYaw), 0.0f,
           (0.5f - Random01()) * 0.01f + 0.03f * kvSin(w->pushYaw + 16384)};
    if (Random01() < 0.5f) v = {-v.x, 0.0f, -v.z};
    const Vec3 at{f.worldPosition.x, f.worldPosition.y - 1.5f, f.worldPosition.z};
    const auto yaw = static_cast<int32_t>(Random01() * 65536.0f);
    AL_CreateItemKind3(kFruitOfTheTree, &at, yaw, &v, AL_FindFreeSavedItemSlot(kWorldFruit));
    if (host::trace::enabled() && w->saved != nullptr)
        host::trace::event("garden", "tree " + std::to_string(w->saved - AL_GetSaveBuffer()->trees) + " dropped fruit " +
                                         std::to_string(k));
}

void fruitFrame(GardenTreeWork* w, int32_t k) {
    TreeFruitSlot& f = w->fruit[k];
    f.worldPosition = fruitPoint(w, k);
    // A garden full of fruit grows no more.
    if (AL_GetWorldEntryCount(kWorldKindFruit) < kFruitLyingLimit && AL_CountSavedItems(kWorldFruit) < kFruitSavedLimit) {
        f.size = std::min(kLargest, f.size + kGrowthPerFrame);
        f.targetSize = std::max(f.targetSize, f.size);
        // Watering raises the target by 0.6, but not past 1.0, and the size then follows by 0.08 a
        // frame. A fruit of 0.2 gets a target of 0.8 and reaches it in about eight frames.
        if (w->watered && f.targetSize < 1.0f) f.targetSize = std::min(1.0f, f.targetSize + 0.6f);
        if (f.size < f.targetSize) f.size = std::min(kLargest, f.size + 0.08f);
    }
    if (f.size <= kRipe) return;
    // Unripe fruit has already returned above, so it uses up no shakes. The count goes down only
    // on a frame with a shake event.
    bool drops = w->shakeEvent && --f.shakesLeft <= 0;
    // The counter passes this test at 1, 11, 21 and so on up to 101, eleven times per ageing
    // period, each time with a chance of 0.2 percent.
    if (f.size > kOverripe && w->head.spareWord % 10 == 1 && Random01() < 0.002f) drops = true;
    if (drops) dropFruit(w, k);
}

void treeDisplay(Task* tree);

void treeExec(Task* tree) {
    GardenTreeWork* w = AL_GetTreeWork(tree);
    // Cleared first so that watered lasts one frame; otherwise fruitFrame would add 0.6 again and
    // again.
    w->watered = 0;
    if (AL_GetHitTask(tree, kEntryWaterTarget, kWateringClass) != nullptr) {
        w->water = kFullWater;
        // With the target off, the tree takes no more water until age finds it thirsty again.
        DisableCollisionEntry(&w->head, kEntryWaterTarget);
        DisableCollisionEntry(&w->head, kEntryThirstSpot);
        w->thirsty = 0;
        w->watered = 1;
    }
    age(w);
    readPush(w);
    for (int32_t k = 0; k < kTreeFruits; ++k) fruitFrame(w, k);
    // A push feeds the swing up to a cap and 2 percent fades each frame, so it halves in about 34
    // frames. The branches swing less and fade more slowly.
    w->swayAmplitudeB = std::min(14.0f, w->swayAmplitudeB + w->pushSpeed * 0.9f);
    w->swayAngleB += 1824;
    w->swayAmplitudeB *= 0.98f;
    w->swayAmplitudeA = std::min(6.0f, w->swayAmplitudeA + w->pushSpeed * 0.3f);
    w->swayAngleA += 1536;
    w->swayAmplitudeA *= 0.986f;
    AL_SaveObjectToRecord(tree);
    treeDisplay(tree);
    RegisterTaskCollision(tree);
}

void drawBranch(const GardenTreeWork* w, const ObjectNode* branch, int32_t index, int32_t& fruit);

void drawFruit(const GardenTreeWork* w, const ObjectNode* node, int32_t k) {
    const float s = w->fruit[k].size;
    if (s <= 0.0f) return;
    // Size runs on to 2.0 as a measure of ripeness, but the fruit is drawn no larger than 1.0.
    const float shown = std::min(s, 1.0f);
    const float swing = s <= kRipe ? w->swayAmplitudeB * 0.2f : w->swayAmplitudeB;
    kvPushMatrixDup();
    kvTranslate(nullptr, node->position.x, node->position.y, node->position.z);
    kvRotateX(nullptr, degrees(kvSin(kFruitPhase[k] + w->swayAngleB) * swing));
    kvScale(nullptr, shown, shown, shown);
    // Moved after scaling, so the drop below the stem shrinks with the fruit: 0.9 at half size.
    kvTranslate(nullptr, 0.0f, -1.8f, 0.0f);
    const GardenTreeModel& m = AL_GetTreeModel();
    DrawModelDirect(shown < 0.5f ? m.youngFruit : m.ripeFruit);
    kvPopMatrix1();
}

void drawBranch(const GardenTreeWork* w, const ObjectNode* branch, int32_t index, int32_t& fruit) {
    kvPushMatrixDup();
    kvTranslate(nullptr, branch->position.x, branch->position.y, branch->position.z);
    kvRotateX(nullptr, degrees(kvSin(kBranchPhase[index] + w->swayAngleA) * w->swayAmplitudeA));
    DrawModelDirect(static_cast<Model*>(branch->model));
    for (const ObjectNode* n = branch->child; n != nullptr; n = n->sibling) {
        // Nodes without a model mark the fruits. The number runs on from branch to branch and must
        // come out in the order fruitPoint uses.
        if (n->model == nullptr && fruit < kTreeFruits) drawFruit(w, n, fruit++);
    }
    kvPopMatrix1();
}

void treeDisplay(Task* tree) {
    GardenTreeWork* w = AL_GetTreeWork(tree);
    if (!AL_IsMopiVisible(tree, 20.0f, 20.0f, 15.0f)) return;
    const GardenTreeModel& m = AL_GetTreeModel();
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
    ResetMaterial();
    const Vec3& p = w->head.position;
    kvPushMatrixDup();
    kvTranslate(nullptr, p.x, p.y, p.z);
    // Turning to the push, tilting, then turning back by the difference leans the tree along the
    // push while it keeps its own yaw. Without tilt the turns add up to rotation.y.
    kvRotateY(nullptr, w->pushYaw);
    kvRotateX(nullptr, w->tilt);
    if (w->head.rotation.y != w->pushYaw) kvRotateY(nullptr, w->head.rotation.y - w->pushYaw);
    DrawModelDirect(static_cast<Model*>(m.root->model));
    int32_t fruit = 0, index = 0;
    for (const ObjectNode* b = m.root->child; b != nullptr && index < 2; b = b->sibling) drawBranch(w, b, index++, fruit);
    kvPopMatrix1();
}

void treeDestructor(Task* tree) {
    GardenTreeWork* w = AL_GetTreeWork(tree);
    AL_RemoveWorldEntry(tree);
    // The task frees its motion work itself.
    if (w != nullptr) w->push = nullptr;
}

// Expects all collision entries to be off and enables just those the state needs. The growth byte
// means percent in state 2 and hundreds of life in a grown tree.
void loadState(GardenTreeWork* w, const GardenTreeRecord& r) {
    switch (w->state) {
    case kTreeEmpty: on(w, {3}); break;
    case 1: on(w, {kEntryWaterTarget}); break;
    case 2:
        on(w, {6, 8});
        w->growth = r.growth * 0.01f;
        break;
    case kTreeGrown:
    case kTreeLasting:
        on(w, {0, 1, 2, 7});
        w->growth = 1.0f;
        if (w->state == kTreeGrown) w->life = static_cast<int16_t>(r.growth * 100);
        for (int32_t k = 0; k < kTreeFruits; ++k) {
            w->fruit[k].size = r.fruitSize[k] * 0.02f;
            w->fruit[k].shakesLeft = freshShakes();
        }
        SetCollisionPreset(&w->head, w->push, 7);
        if (w->state == kTreeLasting) {
            w->gardenStage = AL_GetCurrentStage();
            w->water = kFullWater;
        }
        break;
    default: break;
    }
}

} // namespace

GardenTreeWork* AL_GetTreeWork(Task* tree) {
    // The head is the record's first member: the task's work is the record.
    return tree != nullptr && tree->work != nullptr ? reinterpret_cast<GardenTreeWork*>(tree->work) : nullptr;
}

Task* AL_CreateItemKind5(const Vec3* position, GardenTreeRecord* saved) {
    if (saved == nullptr) return nullptr;
    Task* task = CreateTask(kTaskMotionWork, kTreeTaskLevel, treeExec);
    if (task == nullptr) return nullptr;
    auto* w = static_cast<GardenTreeWork*>(AllocMemoryZero(1, sizeof(GardenTreeWork)));
    if (w == nullptr) {
        // The destructor is not set yet, so freeing the task here does not run treeDestructor.
        FreeTask(task);
        return nullptr;
    }
    task->work = &w->head;
    task->destructor = treeDestructor;
    task->display = treeDisplay;
    w->head.scale = {1, 1, 1};
    w->push = task->motionWork;
    InitCollision(task, kTreeShapes, kTreeEntries, kTreeCollisionKind);
    for (int32_t e = 0; e < kTreeEntries; ++e) DisableCollisionEntry(&w->head, static_cast<uint32_t>(e));
    GardenTreeRecord& r = *saved;
    w->kind = r.kind;
    // r refers to the save entry itself, so these corrections are written to the garden file's
    // data as well.
    if (r.kind == 0) r.state = kTreeEmpty;
    if (r.kind == 8) r.state = kTreeLasting;
    if (r.state == 4) r.state = kTreeEmpty;
    w->state = r.state;
    // A water byte above 100 would read as more than a full tree holds.
    w->water = std::min(r.water * 100, kFullWater);
    loadState(w, r);
    if (position != nullptr) w->head.position = {position->x, position->y - 1.1f, position->z};
    // The high four bits hold one of 16 directions: 0x30 becomes 12288, and saving turns that back
    // into 0x30.
    w->head.rotation.y = (r.yawNibble & 0xF0) * 256;
    w->saved = saved;
    AL_RegisterWorldEntrySimple(kWorldKindTree, task, 0);
    return task;
}

void AL_SaveObjectToRecord(Task* object) {
    GardenTreeWork* w = AL_GetTreeWork(object);
    if (w == nullptr || w->saved == nullptr) return;
    GardenTreeRecord& r = *w->saved;
    r.kind = w->kind;
    if (w->state == 2) r.growth = static_cast<uint8_t>(w->growth * 100.0f);
    if (w->state == kTreeGrown) r.growth = static_cast<uint8_t>(w->life / 100);
    r.state = w->state;
    // Hundredths are cut off: 9986 is stored as 99 and loads as 9900. Life loses its remainder in
    // the same way.
    r.water = static_cast<uint8_t>(w->water / 100);
    r.yawNibble = static_cast<uint8_t>((w->head.rotation.y >> 8) & 0xF0);
    // Rounded, not truncated: 60 reads back as 1.19999993, which truncated
    // would come back as 59 and shrink the fruit a step every visit.
    for (int32_t k = 0; k < kTreeFruits; ++k)
        r.fruitSize[k] = static_cast<int8_t>(std::clamp(std::lround(w->fruit[k].size * 50.0f), -128L, 127L));
}
