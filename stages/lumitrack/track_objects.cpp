// The race's track objects: the invisible zones that count the laps, the
// sign boards, the start and goal robots and the start signal dial.
#include "stages/lumitrack/lumitrack.h"

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/object_descriptors.h"
#include "objects/object_movement.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/music.h"
#include "player/collision/collision_info.h"

// These tasks link the track to the race timer in both directions. Zones turn a touch found among
// their collision hits into a CartRaceZoneCrossed call, while the robots and the dial read the
// timer's state or step and change their look to match. Sign boards depend on their own frame
// count alone. The models in this set are shared, so textures are written into their materials
// just before each draw. The mains of the visible objects call their display functions directly,
// and those skip drawing until the last logic pass of a frame.
LumitrackTrackModels LumitrackModels;

namespace {

// ---- zones ----

struct ZoneWork {
    uint8_t kind;
};

void zoneInit(Task* task, void* argument) {
    auto* w = static_cast<ZoneWork*>(GetDescriptorWork(task));
    // The argument points at zoneEntry's own parameter, which is gone once that call returns, so
    // the value is copied and not the pointer.
    if (w) w->kind = *static_cast<const uint8_t*>(argument);
    const TaskWork* tw = task->work;
    CollisionEntry box{};
    box.shape = kShapeBox;
    box.push = 0x70;
    box.damage = 0xE0;
    // The zone's size comes from the object's placement scale, so each placed zone can have its
    // own box.
    box.a = tw->scale.x;
    box.b = tw->scale.y;
    box.c = tw->scale.z;
    InitCollision(task, &box, 1, 4);
}

const ObjectDescriptor kZoneDescriptor = {sizeof(ZoneWork), kTaskWork, zoneInit, CartRaceZoneMain, nullptr, nullptr};

void zoneEntry(Task* task, uint8_t kind) { InitTaskFromDescriptor(task, &kZoneDescriptor, &kind); }

// A touch counts when the other object's collision kind is 0. The scan is bounded by both the hit
// count and the slot array, and a negative entry index ends it early.
bool touchedByPlayer(const TaskWork* tw) {
    if (!tw->collision) return false;
    for (int i = 0; i < tw->collision->hitCount && i < kCollisionHitSlots; ++i) {
        const CollisionHitSlot& h = tw->collision->hits[i];
        if (h.otherEntry < 0) break;
        if (h.other && h.other->collision && h.other->collision->kind == 0) return true;
    }
    return false;
}

// ---- sign boards ----

constexpr uint16_t kSignTextures[5][2] = {{19, 21}, {21, 20}, {20, 37}, {37, 18}, {18, 19}};
constexpr uint32_t kSignFrames = 60;

constexpr uint32_t kSignCollisionFlags = 1;

struct SignWork {
    int32_t board;
    uint32_t frames;
    uint16_t texture;
    // Belongs to this sign and is handed back in SignboardRelease; null when the model or the
    // allocation was missing.
    ObjectNode* collisionNode;
};

SignWork* signOf(Task* task) { return static_cast<SignWork*>(GetDescriptorWork(task)); }

void signInit(Task* task, void* argument) {
    auto* w = signOf(task);
    if (!w) return;
    w->board = *static_cast<const int32_t*>(argument);
    w->texture = SignboardTexture(w->board, 0);
    if (LumitrackModels.signboard) {
        // The sign takes a node of its own from the template, because its transform is written
        // into the node and several signs stand in different places.
        w->collisionNode = AllocObjectNodeFromTemplate(LumitrackModels.signboard);
        if (w->collisionNode) {
            CopyTransformWithScale(w->collisionNode, task->work, 1.0f);
            RegisterCollisionByRange(task, w->collisionNode, kSignCollisionFlags, 1.0f);
        }
    }
}

void signExec(Task* task) {
    auto* w = signOf(task);
    if (!w) return;
    // The texture is chosen before the count goes up, so each picture is held for a full 60
    // updates, the first one included.
    w->texture = SignboardTexture(w->board, w->frames);
    ++w->frames;
    SignboardDisplay(task);
}

const ObjectDescriptor kSignDescriptor = {sizeof(SignWork), 0x06, signInit, signExec, SignboardDisplay, SignboardRelease};

void signEntry(Task* task, int32_t board) { InitTaskFromDescriptor(task, &kSignDescriptor, &board); }

// Gives null for a missing node, a missing model or one without materials, and setTexture accepts
// that null.
ModelMaterial* firstMaterial(const ObjectNode* node) {
    const Model* m = node ? static_cast<const Model*>(node->model) : nullptr;
    return m && m->materialCount > 0 ? &m->materials[0] : nullptr;
}

void setTexture(ModelMaterial* m, uint16_t texture) {
    // Only the low 16 bits hold the texture number being changed; the upper half of the field is
    // kept as it was.
    if (m) m->texture = (m->texture & 0xFFFF0000u) | texture;
}

// ---- robots ----

enum RobotState : int8_t { kRobotWaiting = 0, kRobotSliding = 1, kRobotGone = 2 };
constexpr float kRobotSlide = 0.75f;
constexpr uint32_t kEyeFrames = 30;
constexpr float kStartRobotStep = 0.5f, kGoalRobotStep = 0.25f;

// The robot's animation frame, advanced by a step and wrapped at its motion's length.
float advanceFrame(float frame, float step, const Action* a) {
    frame += step;
    const float length = a && a->motion ? static_cast<float>(a->motion->frameCount) : 0.0f;
    if (length > 0.0f && frame >= length) frame -= length;
    return frame;
}

void drawRobot(const Action* a, const TaskWork* tw, float frame, uint16_t eye, float dx, float dz, int32_t turn) {
    if (!a || !a->object || LogicPassesLeft != 0) return;
    setTexture(firstMaterial(a->object), eye);
    if (TexList* list = LumitrackHudTexlist()) SetTexlist(list);
    kvPushMatrixDup();
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    // The offset follows the object's own rotation, so it runs along the robot's local axes. The
    // extra turn comes after it and spins the robot on the spot without moving it.
    kvTranslate(nullptr, dx, 0.0f, dz);
    if (turn) kvRotateY(nullptr, turn);
    DrawAction(a, frame);
    kvPopMatrix1();
}

} // namespace

void CartRaceZoneMain(Task* task) {
    const auto* w = static_cast<ZoneWork*>(GetDescriptorWork(task));
    if (!w) return;
    // Hits are read before the collision is registered again for the next check. A cart inside the
    // box is reported on every update, which the timer tolerates.
    if (touchedByPlayer(task->work)) CartRaceZoneCrossed(w->kind);
    RegisterCollision(task->work);
}

void GoalZoneEntry(Task* task) { zoneEntry(task, kZoneGoal); }
void PreviousZoneEntry(Task* task) { zoneEntry(task, kZonePrevious); }
void NextZoneEntry(Task* task) { zoneEntry(task, kZoneNext); }

// Boards are numbered from 1, and other numbers give texture 0. Board 1 shows 19 for frames 0 to
// 59, 21 for 60 to 119, then 19 again.
uint16_t SignboardTexture(int32_t board, uint32_t frames) {
    if (board < 1 || board > 5) return 0;
    return kSignTextures[board - 1][(frames / kSignFrames) & 1];
}

void SignboardEntry1(Task* task) { signEntry(task, 1); }
void SignboardEntry2(Task* task) { signEntry(task, 2); }
void SignboardEntry3(Task* task) { signEntry(task, 3); }
void SignboardEntry4(Task* task) { signEntry(task, 4); }
void SignboardEntry5(Task* task) { signEntry(task, 5); }

// The eyes alternate between two neighbouring textures every 30 frames, starting from 30 for the
// start robot and 32 for the goal robot.
uint16_t RobotEyeTexture(bool goal, uint32_t frames) {
    const uint16_t first = goal ? 32 : 30;
    return static_cast<uint16_t>(first + ((frames / kEyeFrames) & 1));
}

// The start robot steps aside when the countdown begins and then leaves.
// Work: A its sideways offset, B its animation frame; the spare word counts
// its frames for the eyes.
void StartRobotMain(Task* task) {
    TaskWork* tw = task->work;
    // The placement scale serves as a signed distance here: its sign picks the side and its size
    // the length of the slide. A target of 30 takes 40 updates at 0.75 each.
    const float target = tw->scale.x;
    task->display = StartRobotDisplay;
    ++tw->spareWord;
    tw->workFloatB = advanceFrame(tw->workFloatB, kStartRobotStep, LumitrackModels.startRobot);
    switch (tw->mode) {
    case kRobotWaiting:
        if (GetCartRaceState() == kRaceCountdown) tw->mode = kRobotSliding;
        break;
    case kRobotSliding:
        tw->workFloatA += target < 0.0f ? -kRobotSlide : kRobotSlide;
        // Both directions need their own test, and the offset is then set to the target so that an
        // overshoot doesn't remain.
        if ((target < 0.0f && tw->workFloatA <= target) || (target >= 0.0f && tw->workFloatA >= target)) {
            tw->workFloatA = target;
            tw->mode = kRobotGone;
        }
        break;
    default:
        // A robot that has finished its slide is kept while stop flags are set, since the display
        // still draws it then. Once freed, the task must not be touched, hence the return before
        // the draw below.
        if (!GetGlobalStopFlags()) {
            FreeTask(task);
            return;
        }
        break;
    }
    StartRobotDisplay(task);
}

void StartRobotDisplay(Task* task) {
    const TaskWork* tw = task->work;
    // Outside a stop the robot is visible only during its slide, not while waiting or after it.
    if (tw->mode != kRobotSliding && !GetGlobalStopFlags()) return;
    drawRobot(LumitrackModels.startRobot, tw, tw->workFloatB, RobotEyeTexture(false, tw->spareWord), tw->workFloatA,
              0.0f, 0);
}

// The goal robot only shows on the last stretch of a lap. Work: A its
// animation frame; the spare word counts its frames for the eyes.
void GoalRobotMain(Task* task) {
    TaskWork* tw = task->work;
    task->display = GoalRobotDisplay;
    ++tw->spareWord;
    // The step reaches 7 after the next zone on the last lap. Until then the animation holds its
    // frame, though the eye counter keeps running.
    if (GetCartRaceStep() == 7 || GetGlobalStopFlags()) {
        tw->workFloatA = advanceFrame(tw->workFloatA, kGoalRobotStep, LumitrackModels.goalRobot);
    }
    GoalRobotDisplay(task);
}

// Twice: at +z, and turned round at -z running its animation backwards.
void GoalRobotDisplay(Task* task) {
    const TaskWork* tw = task->work;
    const Action* a = LumitrackModels.goalRobot;
    if (GetCartRaceStep() != 7 && !GetGlobalStopFlags()) return;
    const uint16_t eye = RobotEyeTexture(true, tw->spareWord);
    const float length = a && a->motion ? static_cast<float>(a->motion->frameCount) : 0.0f;
    // Counts back from the last frame: with a length of 60, frame 10 is mirrored to 49. Frame 59.5
    // would give -0.5, which the draw below raises to 0.
    const float mirrored = length > 0.0f ? length - 1.0f - tw->workFloatA : 0.0f;
    drawRobot(a, tw, tw->workFloatA, eye, 0.0f, tw->scale.z, 0);
    drawRobot(a, tw, mirrored < 0.0f ? 0.0f : mirrored, eye, 0.0f, -tw->scale.z, 0x8000);
}

void SignboardDisplay(Task* task) {
    const SignWork* w = signOf(task);
    if (!w || !LumitrackModels.signboard || LogicPassesLeft != 0) return;
    // All signs draw the same model, so the texture must be set again for each one right before
    // its draw.
    setTexture(firstMaterial(LumitrackModels.signboard), w->texture);
    DrawModelAtTransform(LumitrackModels.signboard, task->work, LumitrackHudTexlist());
}

// Clearing the pointer makes a second release do nothing.
void SignboardRelease(Task* task) {
    SignWork* w = signOf(task);
    if (!w || !w->collisionNode) return;
    ReleaseObjCollision(task, w->collisionNode);
    w->collisionNode = nullptr;
}

// One row per race step, one column per material in the order collectMaterials finds them.
// Reordering the dial's nodes would move the pictures to other panels.
const uint8_t CartRaceDialTextures[8][6] = {
    {6, 6, 3, 3, 3, 3},     {6, 6, 13, 3, 3, 3},  {5, 5, 13, 13, 3, 3}, {4, 4, 13, 13, 13, 3},
    {7, 7, 1, 1, 1, 1},     {8, 9, 3, 3, 3, 3},   {10, 11, 3, 3, 3, 3}, {0, 0, 2, 2, 2, 2},
};

void CartRaceDialMain(Task* task) {
    TaskWork* tw = task->work;
    const uint8_t step = GetCartRaceStep();
    // Kept within the eight table rows, and stored so that the display can draw without asking the
    // timer again.
    tw->spareByteB = step < 8 ? step : 7;
    task->display = CartRaceDialDisplay;
    CartRaceDialDisplay(task);
}

namespace {

constexpr int kDialMaterials = 6;
constexpr float kDialScale = 1.05f;

// Walks depth first: a node's own materials, then its children's, then its siblings'. The running
// count is passed down and returned, so the array fills without gaps and stops at six entries.
int collectMaterials(ObjectNode* node, ModelMaterial** out, int n) {
    for (ObjectNode* it = node; it && n < kDialMaterials; it = it->sibling) {
        if (const Model* m = static_cast<const Model*>(it->model)) {
            for (uint32_t i = 0; i < m->materialCount && n < kDialMaterials; ++i) out[n++] = &m->materials[i];
        }
        n = collectMaterials(it->child, out, n);
    }
    return n;
}

} // namespace

// Unlit and in one flat colour before the countdown; lit from its first step.
void CartRaceDialDisplay(Task* task) {
    const TaskWork* tw = task->work;
    if (!LumitrackModels.dial || LogicPassesLeft != 0) return;
    ModelMaterial* materials[kDialMaterials] = {};
    const int n = collectMaterials(LumitrackModels.dial, materials, 0);
    const uint8_t step = tw->spareByteB < 8 ? tw->spareByteB : 7;
    for (int i = 0; i < n; ++i) setTexture(materials[i], CartRaceDialTextures[step][i]);
    if (TexList* list = LumitrackHudTexlist()) SetTexlist(list);
    kvPushMatrixDup();
    kvTranslate(nullptr, tw->position.x + 0.5f, tw->position.y, tw->position.z + 0.5f);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    kvScale(nullptr, kDialScale, kDialScale, kDialScale);
    // The lighting change is wrapped in a saved draw state so that it doesn't carry over to
    // whatever is drawn next; the lit branch only has its material to reset.
    if (step == 0) {
        SaveDrawState();
        SetAttrMask(0, kMatNoLighting);
        SetMaterial(1.0f, 0.6f, 0.6f, 0.6f);
        DrawObject(LumitrackModels.dial);
        RestoreDrawState();
    } else {
        SetMaterial(1.0f, 1.0f, 1.0f, 1.0f);
        DrawObject(LumitrackModels.dial);
        ResetMaterial();
    }
    kvPopMatrix1();
}
