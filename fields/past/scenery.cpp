/*
 * Sets up, runs and draws the placed scenery of the past field. An entry function ending in Main
 * prepares a task: its collision where the object has one, its display function, its starting mode
 * and the exec that runs from then on. The exec advances a few fields of the task's work, such as
 * the mode, the animation frame and the contact bits, and then calls the display function itself.
 * The display functions look models and actions up in PastObjects, skip null entries, and draw
 * only when no logic pass is left. Collision has to be set up before the first exec pass, because
 * that pass may already register it.
 */
#include "fields/past/scenery.h"

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/flow/game_state.h"
#include "core/frame.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "fields/past/past_models.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"

using namespace past_entry;

namespace {

constexpr uint8_t kObjectCollision = 4;
// Two bits of the task's flags: whether the plant is touched now, and whether that differs from
// the pass before. UpdateContact rebuilds both each time.
constexpr uint16_t kInContact = 0x0400, kContactChanged = 0x0800;

// State advances in each pass an exec runs, but the models are drawn only in the pass with none
// left after it.
bool DrawsThisPass() { return LogicPassesLeft == 0; }

// The animation frame lives in a general-purpose float of the task. The swaying plants, the
// shaking plants and the falling tree share this slot, which works because a task is only one of
// them.
float& Frame(TaskWork* tw) { return tw->workFloatA; }
// The shaking plants' mark that this pass draws their animation.
uint8_t& Animated(TaskWork* tw) { return tw->spareByteB; }
// Counted apart from Frame, so the length of a shake is a whole number of passes.
uint16_t& ShakeFrames(TaskWork* tw) { return tw->spareWord; }

// Moves and turns the current matrix, so a caller must push before it and pop afterwards.
void AtTask(const TaskWork* tw) {
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y != 0) kvRotateY(nullptr, tw->rotation.y);
}

// A null table entry returns before the push, which keeps push and pop paired.
void DrawObjectAt(const TaskWork* tw, ObjectNode* object) {
    if (object == nullptr) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    AtTask(tw);
    DrawObjectCulled(object, 1.0f);
    kvPopMatrix1();
}

// Left squared to spare a square root; callers compare it with squared limits.
float CameraDistanceSquared(const Vec3& p) {
    const float dx = CameraData.position.x - p.x, dy = CameraData.position.y - p.y, dz = CameraData.position.z - p.z;
    return dx * dx + dy * dy + dz * dz;
}

void Collide(Task* task, const CollisionEntry* shapes, uint32_t count) {
    InitCollision(task, shapes, count, kObjectCollision);
}

// Installs the display and the exec (which draws as its last word each
// pass) and runs the first pass.
template <TaskFunc Exec>
void Begin(Task* task, TaskFunc display) {
    // The exec is installed before its first run, so if that run kills the task, nothing here
    // writes to it afterwards.
    task->display = display;
    task->work->mode = 1;
    task->exec = Exec;
    Exec(task);
}

// ---- simple models ----

void DrawSnake(Task* task) {
    if (DrawsThisPass()) DrawObjectAt(task->work, PastObjects.objects[kSnake]);
}
void DrawBrokenDoor(Task* task) {
    if (DrawsThisPass()) DrawObjectAt(task->work, PastObjects.objects[kBrokenDoor]);
}
void DrawWell(Task* task) {
    if (!DrawsThisPass()) return;
    DrawObjectAt(task->work, PastObjects.objects[kWellA]);
    DrawObjectAt(task->work, PastObjects.objects[kWellB]);
}

// In the upright cylinders below, the y offset equals the second size: 40 and 40 for the palm, 25
// and 25 for the tree. Change the two together.
constexpr CollisionEntry kWellShape = {0, kShapeBox, 0x77, 0xE0, 0x2000, {0, 20, 0}, 42, 21, 22, 0, {0, 0, 0}};
constexpr CollisionEntry kPalmShape = {0, kShapeUprightCylinder, 0x77, 0xE0, 0x2000, {0, 40, 0}, 10, 40, 0, 0, {0, 0, 0}};
constexpr CollisionEntry kTreeShape = {0, kShapeUprightCylinder, 0x77, 0xE0, 0x2000, {0, 25, 0}, 8, 25, 0, 0, {0, 0, 0}};
constexpr CollisionEntry kBrokenTreeShape = {0, kShapeUprightCylinder, 0x77, 0xE0, 0x2000, {0, 50, 0}, 10, 50, 0, 0, {0, 0, 0}};
constexpr CollisionEntry kFernShape = {0, kShapeSphere, 0x70, 0xE0, 0, {0, 10, 0}, 10, 0, 0, 0, {0, 0, 0}};
constexpr CollisionEntry kCycadShapes[2] = {
    {0, kShapeSphere, 0x70, 0xE0, 0, {0, 10, 0}, 10, 0, 0, 0, {0, 0, 0}},
    {0, kShapeUprightCylinder, 0x77, 0, 0, {0, 15, 0}, 1, 15, 0, 0, {0, 0, 0}},
};
constexpr CollisionEntry kMasterGemShape = {0, kShapeSphere, 0x77, 0xE0, 0x8000, {0, 10, 0}, 20, 0, 0, 0, {0, 0, 0}};

void SnakeExec(Task* task) {
    // After a kill the task must not be touched again, hence the return before any drawing.
    if (KillIfOutOfRange(task)) return;
    DrawSnake(task);
}
void BrokenDoorExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    DrawBrokenDoor(task);
}
void WellExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    RegisterCollision(task->work);
    DrawWell(task);
}

// ---- the broken tree and the stairways: chosen by the camera's distance ----

void DrawBrokenTree(Task* task) {
    TaskWork* tw = task->work;
    if (!DrawsThisPass()) return;
    // The distance is taken to a point 100 units above the base, so a camera high up counts as
    // near the trunk.
    const Vec3 top {tw->position.x, tw->position.y + 100.0f, tw->position.z};
    const float d = CameraDistanceSquared(top);
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    AtTask(tw);
    // The limits are squares: under 180 units the near model is drawn with the mesh-culling call,
    // under 1000 with the sorted one, and from 1000 on the far model takes over. A missing near
    // model leaves nothing drawn inside 1000 units; the far one does not replace it.
    if (d < 32400.0f) {
        if (PastObjects.objects[kBrokenTreeNear] != nullptr) DrawObjectCulledMesh(PastObjects.objects[kBrokenTreeNear], 0, 1.0f);
    } else if (d < 1000000.0f) {
        if (PastObjects.objects[kBrokenTreeNear] != nullptr) DrawObjectCulledSorted(PastObjects.objects[kBrokenTreeNear], 0, 1.0f);
    } else if (PastObjects.objects[kBrokenTreeFar] != nullptr) {
        DrawObjectCulled(PastObjects.objects[kBrokenTreeFar], 1.0f);
    }
    kvPopMatrix1();
}
// There is no range check here, so the task lives on at the distances where the far model is used.
void BrokenTreeExec(Task* task) {
    RegisterCollision(task->work);
    DrawBrokenTree(task);
}

void DrawNearOrFar(Task* task, int nearObject, int farObject) {
    if (!DrawsThisPass()) return;
    // Exactly 400 units already counts as far. The distance is measured to the object's own
    // origin.
    const bool near = CameraDistanceSquared(task->work->position) < 400.0f * 400.0f;
    DrawObjectAt(task->work, PastObjects.objects[near ? nearObject : farObject]);
}
// This and the next function serve both as exec and as display, as the stairways have no state to
// advance.
void DrawPyramidStairs(Task* task) { DrawNearOrFar(task, kStairsNear, kStairsFar); }
void DrawBigStairs(Task* task) { DrawNearOrFar(task, kBigStairsNear, kBigStairsFar); }

// ---- palms and trees: they sway in act 2 only ----

struct SwayKind {
    float step;
    int action, object;
};
constexpr SwayKind kPalmSway {0.4f, kPalmAction, kPalm};
constexpr SwayKind kTreeSway {0.5f, kTreeAction, kTree};

void DrawSwaying(Task* task, const SwayKind& kind) {
    TaskWork* tw = task->work;
    if (!DrawsThisPass()) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    AtTask(tw);
    // Mode 2 alone is not enough: without the action in the table, the still model is drawn
    // instead.
    if (tw->mode == 2 && PastObjects.actions[kind.action] != nullptr) {
        DrawAction(PastObjects.actions[kind.action], Frame(tw));
    } else if (PastObjects.objects[kind.object] != nullptr) {
        DrawObjectCulled(PastObjects.objects[kind.object], 1.0f);
    }
    kvPopMatrix1();
}
void DrawPalm(Task* task) { DrawSwaying(task, kPalmSway); }
void DrawTree(Task* task) { DrawSwaying(task, kTreeSway); }

void Sway(Task* task, const SwayKind& kind) {
    TaskWork* tw = task->work;
    if (tw->mode == 2) {
        Frame(tw) += kind.step;
        // Restarts at exactly 0 and drops the overshoot. The palm goes 0.4 a pass and wraps on
        // pass 38, at about 15.2; the tree goes 0.5 and wraps on pass 30.
        if (Frame(tw) >= 15.0f) Frame(tw) = 0.0f;
    }
    RegisterCollision(tw);
}
void PalmExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    Sway(task, kPalmSway);
    DrawPalm(task);
}
void TreeExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    Sway(task, kTreeSway);
    DrawTree(task);
}
void StartSwaying(Task* task, const CollisionEntry& shape, TaskFunc display, TaskFunc exec) {
    TaskWork* tw = task->work;
    Collide(task, &shape, 1);
    task->display = display;
    // The act is read once, at set-up, so the mode keeps for the life of the task. The exec is not
    // run here: the first sway and the first collision registration come with the task's next run.
    tw->mode = CurrentAct == 2 ? 2 : 1;
    Frame(tw) = 0.0f;
    task->exec = exec;
}

// ---- ferns and cycads: a shake when a touch starts or ends ----

struct ShakeKind {
    uint16_t frames;
    int action;
};
// Lengths in logic passes: a fern shakes for 60, a cycad for 15.
constexpr ShakeKind kFernShake {60, kFernAction};
constexpr ShakeKind kCycadShake {15, kCycadAction};
constexpr int32_t kRustleSound = 597;

void DrawShaking(Task* task, const ShakeKind& kind) {
    TaskWork* tw = task->work;
    if (!DrawsThisPass()) return;
    const Action* action = PastObjects.actions[kind.action];
    // An unseen plant still loses its mark, so a stale one cannot animate it when it comes back
    // into view.
    if (CheckObjectVisible(&tw->position, 30.0f) == 0) {
        Animated(tw) = 0;
        return;
    }
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    AtTask(tw);
    if (action != nullptr) {
        // The still model is taken from the action itself. Without the action no plant is drawn,
        // though its shadow still is.
        if (Animated(tw) != 0) DrawAction(action, Frame(tw));
        else if (action->object != nullptr) DrawObjectCulled(action->object, 1.0f);
    }
    if (PastObjects.objects[kShadow] != nullptr) LateDrawObjectEarly(PastObjects.objects[kShadow], 1.0f);
    kvPopMatrix1();
    // The mark holds for one drawing only. If the display runs again without an exec pass in
    // between, the plant is drawn still.
    Animated(tw) = 0;
}
void DrawFern(Task* task) { DrawShaking(task, kFernShake); }
void DrawCycad(Task* task) { DrawShaking(task, kCycadShake); }

// Finds the edges of a touch. First pass of contact: both bits set; while it lasts: only
// kInContact; first pass after it ends: only kContactChanged. The old state must be read before
// the bits are cleared, and a task without collision counts as untouched.
void UpdateContact(TaskWork* tw) {
    const bool hit = tw->collision != nullptr && (tw->collision->flags & kCollisionHit) != 0;
    const bool was = (tw->flags & kInContact) != 0;
    tw->flags = static_cast<uint16_t>(tw->flags & ~(kInContact | kContactChanged));
    if (hit) tw->flags |= kInContact;
    if (hit != was) tw->flags |= kContactChanged;
}

// Mode 1 waits for a contact change and mode 2 counts the shake. Contact is updated in both modes,
// so a change during a shake is used up and does not start another one afterwards.
void Shake(Task* task, const ShakeKind& kind) {
    TaskWork* tw = task->work;
    UpdateContact(tw);
    if (tw->mode == 1) {
        if ((tw->flags & kContactChanged) != 0) {
            tw->mode = 2;
            Frame(tw) = 0.0f;
            ShakeFrames(tw) = 0;
            PlaySound(kRustleSound, nullptr, 0, 0);
        }
    } else {
        Animated(tw) = 1;
        Frame(tw) += 1.0f;
        // For a fern, the frame runs from 1 to 59 and the sixtieth pass sets it back to 0 and
        // returns to waiting.
        if (++ShakeFrames(tw) >= kind.frames) {
            Frame(tw) = 0.0f;
            tw->mode = 1;
        }
    }
    RegisterCollision(tw);
}
void FernExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    Shake(task, kFernShake);
    DrawFern(task);
}
void CycadExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    Shake(task, kCycadShake);
    DrawCycad(task);
}

// ---- the tree that falls once: its set entry remembers ----

constexpr float kFallenFrame = 28.99f;

void DrawFallTree(Task* task) {
    TaskWork* tw = task->work;
    if (!DrawsThisPass()) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    AtTask(tw);
    // At frame 0 the standing model is used. Once the fall has begun the action is drawn, and at
    // rest it holds its last pose.
    if (Frame(tw) >= 0.01f && PastObjects.actions[kFallTreeAction] != nullptr) {
        DrawAction(PastObjects.actions[kFallTreeAction], Frame(tw));
    } else if (PastObjects.objects[kFallTree] != nullptr) {
        DrawObjectCulled(PastObjects.objects[kFallTree], 1.0f);
    }
    kvPopMatrix1();
}

void FallTreeExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case 1:
        if (FindPlayerInSphere(&tw->position, 20.0f) != 0) {
            // Remembered when the fall starts, not when it ends, so a tree left halfway through is
            // found lying down next time.
            MarkSetEntryCleared(task);
            tw->mode = 2;
        }
        break;
    case 2:
        // Half a frame a pass: after 58 passes the frame reaches 29.0, is held at 28.99, and mode
        // 3 then leaves it there.
        Frame(tw) += 0.5f;
        if (Frame(tw) >= kFallenFrame) {
            Frame(tw) = kFallenFrame;
            tw->mode = 3;
        }
        break;
    default:
        break;
    }
    DrawFallTree(task);
}

// ---- the gems: a slow bob and turn ----

int32_t& BobAngle(TaskWork* tw) { return tw->workIntB; }
float& BobHeight(TaskWork* tw) { return tw->objectFloat; }

// A full turn is 65536, so the bob repeats every 256 passes and the turn every 512. The sine moves
// the gem one unit up and down. Only the drawn height changes, not the task's position.
void Bob(TaskWork* tw) {
    BobAngle(tw) += 256;
    tw->rotation.y += 128;
    BobHeight(tw) = kvSin(BobAngle(tw));
}

void DrawGem(const TaskWork* tw, ObjectNode* gem) {
    if (gem == nullptr) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y + tw->objectFloat, tw->position.z);
    if (tw->rotation.y != 0) kvRotateY(nullptr, tw->rotation.y);
    DrawObject(gem);
    kvPopMatrix1();
}
void DrawMasterGem(Task* task) {
    if (DrawsThisPass()) DrawGem(task->work, PastObjects.objects[kMasterGem]);
}
void DrawColourGem(Task* task) {
    // The index was limited to 0-6 at set-up, so it stays inside kColourGems.
    if (DrawsThisPass()) DrawGem(task->work, PastObjects.objects[kColourGems[task->work->spareByteA]]);
}
void MasterGemExec(Task* task) {
    Bob(task->work);
    RegisterCollision(task->work);
    DrawMasterGem(task);
}
void ColourGemExec(Task* task) {
    Bob(task->work);
    DrawColourGem(task);
}

// ---- the invisible scene change between the acts ----

void SceneChangeExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    // The scale fields hold the size of the trigger cylinder.
    if (IsPlayer0InCylinder(&tw->position, tw->scale.x, tw->scale.y) == 0) return;
    SetEntrance(0);
    ResetCameraFlags();
    // The record's rotation.x chooses the way: 0 leads to act 1 and 1 leads to act 0. With another
    // value no level is set, but the trigger still goes.
    if (tw->rotation.x == 0) SetNextLevelAndAct(Level::Past, 1);
    else if (tw->rotation.x == 1) SetNextLevelAndAct(Level::Past, 0);
    // The task removes itself, so the change is requested once and not again on each pass the
    // player stays inside.
    KillObjectAndForget(task);
}

} // namespace

int32_t ColourGemNumber(int32_t rotationX) { return rotationX >= 0 && rotationX <= 6 ? rotationX : 0; }

void PastPalmMain(Task* task) { StartSwaying(task, kPalmShape, DrawPalm, PalmExec); }
void PastTreeMain(Task* task) { StartSwaying(task, kTreeShape, DrawTree, TreeExec); }

void PastSnakeMain(Task* task) { Begin<SnakeExec>(task, DrawSnake); }

void BrokenDoorMain(Task* task) { Begin<BrokenDoorExec>(task, DrawBrokenDoor); }

void PastWellMain(Task* task) {
    // Must come before Begin, whose first pass already registers this collision.
    Collide(task, &kWellShape, 1);
    Begin<WellExec>(task, DrawWell);
}

void BrokenTreeMain(Task* task) {
    Collide(task, &kBrokenTreeShape, 1);
    Begin<BrokenTreeExec>(task, DrawBrokenTree);
}

void PyramidStairsMain(Task* task) { Begin<DrawPyramidStairs>(task, DrawPyramidStairs); }

void BigStairsMain(Task* task) { Begin<DrawBigStairs>(task, DrawBigStairs); }

void FernMain(Task* task) {
    Collide(task, &kFernShape, 1);
    Begin<FernExec>(task, DrawFern);
}

void CycadMain(Task* task) {
    Collide(task, kCycadShapes, 2);
    Begin<CycadExec>(task, DrawCycad);
}

void FallTreeMain(Task* task) {
    TaskWork* tw = task->work;
    task->display = DrawFallTree;
    // A tree that fell earlier starts at the last frame in mode 3, so it lies there at once and no
    // longer looks for the player.
    if (IsSetEntryCleared(task) != 0) {
        Frame(tw) = kFallenFrame;
        tw->mode = 3;
    } else {
        Frame(tw) = 0.0f;
        tw->mode = 1;
    }
    task->exec = FallTreeExec;
    FallTreeExec(task);
}

void PastMasterGemMain(Task* task) {
    Collide(task, &kMasterGemShape, 1);
    Begin<MasterGemExec>(task, DrawMasterGem);
}

void PastColourGemMain(Task* task) {
    TaskWork* tw = task->work;
    // The limit is applied before narrowing to a byte: a record asking for 9 becomes colour 0,
    // which is object entry 26. DrawGem turns only about y, so this value does not tilt the gem.
    tw->spareByteA = static_cast<uint8_t>(ColourGemNumber(tw->rotation.x));
    Begin<ColourGemExec>(task, DrawColourGem);
}

void PastSceneChangeMain(Task* task) {
    task->work->mode = 1;
    task->display = NullFunction;
    task->exec = SceneChangeExec;
    SceneChangeExec(task);
}
