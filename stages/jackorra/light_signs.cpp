/*
 * Runs the two lit signs as tasks and builds their models. LightSignMain sets up one kind, gives
 * the task its own land node and hands over to LightSignExec, which draws, steps the picture and
 * scroll counters, marks a near player and registers the collision. Signs of a kind share one
 * record in JackorraLightSigns, so LightSignDisplay changes the shared meshes' UVs just for its
 * own draw and then puts them back. BuildLightSignModels fills those records and must run before a
 * sign starts, or that sign has no model, land or boxes.
 */
#include "stages/jackorra/light_signs.h"

#include <deque>
#include <vector>

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "player/player_slots.h"
#include "stages/jackorra/decorations.h"
#include "stages/jackorra/hall_kinds.h"
#include "stages/jackorra/jackorra.h"
#include "stages/jackorra/teleport_pot.h"

LightSignKind JackorraLightSigns[kLightSignKinds] = {};

namespace {

constexpr uint8_t kKindCollision = 4;
// Frame 0 is the model's own picture and has no entries; frames 1 to 3 have perFrame entries each,
// which is why the entry count is kLastFrame * perFrame.
constexpr uint8_t kLastFrame = 3;

const CollisionEntry kSmallBoxes[] = {
    {0, kShapeBox, 0x77, 0, 0, {33.38f, 21.0f, 0}, 7.0f, 20.0f, 10.0f, 0, {0, 0, 0}},
    {0, kShapeBox, 0x77, 0, 0, {-33.38f, 21.0f, 0}, 7.0f, 20.0f, 10.0f, 0, {0, 0, 0}},
};
const CollisionEntry kWideBoxes[] = {
    {0, kShapeBox, 0x77, 0, 0, {35.0f, 22.0f, 0}, 10.0f, 20.0f, 10.0f, 0, {0, 0, 0}},
    {0, kShapeBox, 0x77, 0, 0, {-35.0f, 22.0f, 0}, 10.0f, 20.0f, 10.0f, 0, {0, 0, 0}},
};

// The kind in byte B, the picture frame in subMode and its counter in word
// A, the scroll counter in the mode byte, the land node in the object word
// (objectPtr).
const LightSignKind& KindOf(const TaskWork* tw) { return JackorraLightSigns[tw->spareByteB % kLightSignKinds]; }

void StepPictures(TaskWork* tw) {
    const FrameStep next = StepFrame({tw->subMode, tw->spareWord}, static_cast<int16_t>(tw->scale.z), kLastFrame);
    tw->subMode = next.frame;
    tw->spareWord = next.counter;
}

// Measures from the land node when there is one, else from the task's own position, and accepts
// either player.
bool PlayerNear(const TaskWork* tw) {
    const ObjectNode* node = static_cast<const ObjectNode*>(tw->objectPtr);
    const Vec3 at = node != nullptr ? node->position : tw->position;
    for (const TaskWork* p : {PlayerTaskWorks[0], PlayerTaskWorks[1]}) {
        if (p == nullptr) continue;
        const float dx = p->position.x - at.x, dy = p->position.y - at.y, dz = p->position.z - at.z;
        // For a built sign this is 140 + 16 = 156; comparing squares (24336) spares a square root.
        const float r = KindOf(tw).seen + kLightSignNearMargin;
        if (dx * dx + dy * dy + dz * dz < r * r) return true;
    }
    return false;
}

} // namespace

int8_t LightSignScroll(const TaskWork* tw) { return tw->mode; }
uint8_t LightSignFrame(const TaskWork* tw) { return tw->subMode; }

template <int Kind>
void LightSignMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kLightSignRangeSq)) return;
    TaskWork* tw = task->work;
    const LightSignKind& k = JackorraLightSigns[Kind];
    // KindOf reads this byte, and it is how the exec, display and destructor shared by both kinds
    // find their record again.
    tw->spareByteB = static_cast<uint8_t>(Kind);
    tw->spareWord = 0;
    tw->subMode = 0;
    tw->mode = 0;
    if (k.frames != nullptr) InitUvFrameEntries(k.frames, kLastFrame * k.perFrame);
    if (k.scrolls != nullptr) SaveUvScrollOriginals(k.scrolls, k.scrollCount);
    // Its land: a copy of the model's root where it stands, turned by its yaw.
    ObjectNode* node = k.model != nullptr ? AllocDynamicObject() : nullptr;
    // Null is stored as well, since PlayerNear and the destructor both test for it.
    tw->objectPtr = node;
    if (node != nullptr) {
        *node = *k.model;
        node->flags = 0;
        node->position = tw->position;
        // Added to the yaw copied from the model's root, not put in its place, so a turn built
        // into the model is kept.
        node->rotation[1] += tw->rotation.y;
        RegisterDynamicCollision(kLightSignLandFlags, task, node);
    }
    tw->flags &= static_cast<uint16_t>(~kHallPlayerNear);
    InitCollision(task, k.shapes, k.shapeCount, kKindCollision);
    task->exec = LightSignExec;
    task->display = LightSignDisplay;
    task->destructor = LightSignDestructor;
}
// The template's body is in this file, so other files can link only to the kinds instantiated
// here; a new kind needs its line here and a larger kLightSignKinds.
template void LightSignMain<0>(Task*);
template void LightSignMain<1>(Task*);

void LightSignExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kLightSignRangeSq)) return;
    TaskWork* tw = task->work;
    // Drawn before the counters move, so the picture shows the state left by the pass before.
    LightSignDisplay(task);
    StepPictures(tw);
    if (PlayerNear(tw)) tw->flags |= kHallPlayerNear;
    else tw->flags &= static_cast<uint16_t>(~kHallPlayerNear);
    // The sum is made unsigned and cut back to a signed byte, so it wraps: with parameter 2 at 3,
    // 126 goes to -127. Parameter 2 loses its fraction, so 0.5 does not move the lights.
    if (IsTeleportPotActive() == 1) tw->mode = static_cast<int8_t>(static_cast<uint8_t>(tw->mode) + static_cast<int32_t>(tw->scale.y));
    else tw->mode = 0;
    RegisterCollision(tw);
}

void LightSignDisplay(Task* task) {
    TaskWork* tw = task->work;
    const LightSignKind& k = KindOf(tw);
    // Leaving here, before any UV is touched, means there is nothing to put back.
    if (LogicPassesLeft != 0 || k.model == nullptr || CheckObjectVisible(&tw->position, k.seen) == 0) return;
    GetJackorraTexlist(kHallTexlistId);
    // With the small sign's six entries a frame, frame 2 starts at entry 6 and uses entries 6 to
    // 11.
    UvFrameEntry* row = tw->subMode > 0 && k.frames != nullptr ? k.frames + (tw->subMode - 1) * k.perFrame : nullptr;
    if (row != nullptr) ApplyUvFrameEntries(row, k.perFrame);
    // One scratch buffer serves every sign, so its contents hold for a single draw.
    static int16_t scrolled[2 * kUvScrollPairs];
    // Keeps whether the scroll was really applied, so that the restore below runs just in that
    // case.
    const bool scrolling = tw->mode != 0 && k.scrolls != nullptr &&
                           ApplyUvScroll(k.scrolls, k.scrollCount, scrolled, kUvScrollPairs,
                                         static_cast<uint32_t>(2 * static_cast<int32_t>(tw->mode)));
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    DrawObjectCulled(k.model, 1.0f);
    kvPopMatrix1();
    // The edits are undone in the reverse of the order they were made, scroll first and then
    // frame, because both may touch the same mesh.
    if (scrolling) RestoreUvScroll(k.scrolls, k.scrollCount);
    if (row != nullptr) RestoreUvFrameEntries(row, k.perFrame);
}

void LightSignDestructor(Task* task) {
    TaskWork* tw = task->work;
    const LightSignKind& k = KindOf(tw);
    // The count must match the one LightSignMain gave InitUvFrameEntries.
    if (k.frames != nullptr) ReleaseUvFrameEntries(k.frames, kLastFrame * k.perFrame);
    if (ObjectNode* node = static_cast<ObjectNode*>(tw->objectPtr)) {
        // The land has to be unregistered while the node still exists, then freed.
        UnregisterDynamicCollision(task, node);
        FreeDynamicObject(node);
        tw->objectPtr = nullptr;
    }
}

namespace {

// The records hold raw pointers into these vectors. A deque leaves its existing elements in place
// when it grows at the end, so building the second sign does not disturb the first one's entries.
std::deque<std::vector<UvFrameEntry>> signFrames;
std::deque<std::vector<UvScrollEntry>> signScrolls;

// A sign of `meshes` stacked boards over its two posts; its frames shift
// its meshes' pictures across, its two lowest meshes scroll.
void BuildSign(int kind, uint32_t picture, float half, int meshes, int perFrame, uint16_t uStep,
               const CollisionEntry* shapes) {
    std::vector<ModelMesh*> list;
    ObjectNode* model = StackedTexturedBoxes({{0, 10.0f, 0}, {half, 5.0f, 3.0f}}, meshes, picture, list);
    std::vector<UvFrameEntry>& f = signFrames.emplace_back();
    for (uint16_t frame = 1; frame <= kLastFrame; ++frame)
        for (int m = 0; m < perFrame; ++m) {
            // The remainder would reuse meshes if perFrame were larger than meshes; both signs
            // pass equal numbers, so each mesh gets one entry a frame.
            ModelMesh* mesh = list[static_cast<size_t>(m % meshes)];
            f.push_back({mesh, static_cast<int16_t>(mesh->polygonCount * 4), static_cast<uint16_t>(64 * frame), 0, 0,
                         nullptr, nullptr});
        }
    std::vector<UvScrollEntry>& s = signScrolls.emplace_back();
    for (int m = 0; m < 2; ++m) {
        ModelMesh* mesh = list[static_cast<size_t>(m)];
        // Only the wide sign's lowest mesh scrolls across, by uStep; the other three scrolling
        // meshes move by 1 in the other direction, and for kind 0 uStep has no effect.
        const bool acrossU = kind == 1 && m == 0;
        s.push_back({mesh, static_cast<int16_t>(mesh->polygonCount * 4), static_cast<uint16_t>(acrossU ? uStep : 0),
                     static_cast<uint16_t>(acrossU ? 0 : 1), nullptr});
    }
    // data() is taken after the last push_back, since a growing vector may move its entries.
    JackorraLightSigns[kind] = {model, kLightSignSeen, f.data(), perFrame, s.data(), 2, shapes, 2};
}

} // namespace

// Pictures 78 and 79 of the hall's pack: the small sign's six boards, the
// wide sign's four.
void BuildLightSignModels() {
    BuildSign(0, 78, 40.0f, 6, 6, 1, kSmallBoxes);
    BuildSign(1, 79, 45.0f, 4, 4, 1, kWideBoxes);
}
