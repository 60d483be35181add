// The small tasks around Zibex: the hand-and-shoe (face) task and the
// swinging part created with him, his board, the robot double's
// after-images, the effect creators, and the services other parts call.
#include <cmath>
#include <cstring>

#include "characters/effects/character_effects.h"
#include "characters/zibex/zibex.h"
#include "characters/zibex/zibex_local.h"
#include "characters/zibex/zibex_bound.h"
#include "bosses/murko/final/super_form_effects.h"
#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/game_random.h"
#include "core/flow/game_state.h"
#include "core/heap.h"
#include "core/frame.h"
#include "core/math/game_math.h"
#include "core/story_flags.h"
#include "objects/object_movement.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "player/collision/collision_info.h"
#include "player/player_face.h"
#include "player/player_move_steps.h"

namespace zibex {

namespace {

// Setup, the drawing step and the destructor look the node up through this one constant; they must
// agree, or the original model would be put back in the wrong place.
constexpr int kSwingNode = ZibexNode("swinging part");

// ---- hand and shoe ----

void handAndShoeTask(Task* task) {
    // The record lies in the task's motion work and is cleared before the node pointers are filled
    // in.
    auto* f = task->motionWork->As<PlayerFaceRecord>();
    std::memset(f, 0, sizeof(PlayerFaceRecord));
    f->anchor = Node(ZibexNode("left wrist"));
    f->defaultFace = Node(ZibexNode("left hand"));
    f->posedFace = Node(ZibexNode("left posed hand"));
    task->destructor = PlayerHelperReset;
    // Runs once as setup: from the next pass on PlayerHelperTaskExec works with the record.
    task->exec = PlayerHelperTaskExec;
}

// ---- swinging part ----

struct SwingWork {
    // Index 0 follows his vertical speed, index 1 his speed over the ground. lean is the strength
    // of the swing and phase its place in the cycle.
    float lean[2];
    int32_t phase[2];
    // The node's own model, which is only read and is put back at the end. output is a copy of it
    // whose vertices are in points; points stays null if the model has no vertices or memory ran
    // out.
    Model* source;
    Model output;
    Vec3* points;
};

// The task's motion slot holds the address of its record.
struct SwingSlot {
    SwingWork* work;
};

SwingWork* swingOf(Task* t) { return t->motionWork->As<SwingSlot>()->work; }

void RestoreZibexSwingNode(Task* task) {
    SwingWork* w = swingOf(task);
    if (w == nullptr) return;
    if (ObjectNode* n = Node(kSwingNode)) {
        // Must come before the memory is freed: the node may be pointing at output, which lies
        // inside this record.
        if (w->source) n->model = w->source;
    }
    FreeMemory(w->points);
    FreeMemory(w);
    // A later call then finds null and returns at once.
    task->motionWork->As<SwingSlot>()->work = nullptr;
}

// Bends the part's vertices into the output mesh in three bands along its
// axis, each band by its share of the swing.
void bendSwingMesh(SwingWork* w, int32_t bendX, int32_t bendZ) {
    const Model* src = w->source;
    if (src == nullptr || w->points == nullptr) return;
    // Each vertex starts from the source again, so bends don't add up from frame to frame.
    for (uint32_t i = 0; i < src->vertexCount; ++i) {
        Vec3 p = src->points[i];
        float share = 0.0f;
        // Below -2.0 the full angle, then half down from -1.2 and a quarter down from -0.6;
        // anything higher stays put. With bendX 1000, a vertex at -1.5 turns by 500. Exactly -2.0
        // still gets half.
        if (p.y < -2.0f) {
            share = 1.0f;
        } else if (p.y < -1.2f) {
            share = 0.5f;
        } else if (p.y < -0.6f) {
            share = 0.25f;
        }
        if (share != 0.0f) {
            p.y += 2.0f; // turned about the part's root
            const int32_t ax = static_cast<int32_t>(bendX * share);
            const int32_t az = static_cast<int32_t>(bendZ * share);
            // First about x, then about z with the y already turned; the other order would give a
            // different shape. The 2.0 added above is taken off again at the end.
            const float y1 = p.y * kvCos(ax) - p.z * kvSin(ax);
            const float z1 = p.y * kvSin(ax) + p.z * kvCos(ax);
            const float x2 = p.x * kvCos(az) - y1 * kvSin(az);
            const float y2 = p.x * kvSin(az) + y1 * kvCos(az);
            p = {x2, y2 - 2.0f, z1};
        }
        w->points[i] = p;
    }
}

// The first pass, with mode 0, only builds the record and the copied mesh; swinging starts on the
// pass after. The two low-speed cutoffs below let the part come to rest.
void swingingPartTask(Task* task) {
    TaskWork* tw = task->work;
    const uint8_t slot = static_cast<uint8_t>(tw->objectWord & 7);
    TaskWork* player = PlayerTaskWorks[slot];
    if (tw->mode == 0) {
        auto* w = static_cast<SwingWork*>(AllocMemoryZero(1, sizeof(SwingWork)));
        // The destructor isn't set yet at this point, as there is no record to restore from.
        if (w == nullptr) {
            FreeTask(task);
            return;
        }
        task->motionWork->As<SwingSlot>()->work = w;
        ObjectNode* n = Node(kSwingNode);
        w->source = n ? static_cast<Model*>(n->model) : nullptr;
        if (w->source && w->source->vertexCount && w->source->points) {
            w->points = static_cast<Vec3*>(AllocMemory(w->source->vertexCount * sizeof(Vec3)));
            if (w->points) {
                w->output = *w->source;
                // The copied model would otherwise share the source's vertices, and bending would
                // write over the original.
                w->output.points = w->points;
                std::memcpy(w->points, w->source->points, w->source->vertexCount * sizeof(Vec3));
            }
        }
        task->destructor = RestoreZibexSwingNode;
        tw->mode = 1;
        return;
    }
    SwingWork* w = swingOf(task);
    if (player == nullptr || w == nullptr || PlayerMotionWorks[slot] == nullptr) {
        FreeTask(task);
        return;
    }
    const PlayerMotionWork* m = PlayerMotion(PlayerMotionWorks[slot]);
    const float up = m->velocity.y;
    // Only a vertical speed greater than the present swing starts it anew. At lean 0.8 a rise of
    // 0.5 changes nothing, while one of 0.9 sets lean to 0.9 and phase to 32768; a fall sets a
    // negative lean and phase 0.
    if (up > std::fabs(w->lean[0])) {
        w->lean[0] = up;
        w->phase[0] = 32768;
    } else if (up < -std::fabs(w->lean[0])) {
        w->lean[0] = up;
        w->phase[0] = 0;
    }
    const float speed = std::sqrt(m->velocity.x * m->velocity.x + m->velocity.z * m->velocity.z);
    // The threshold also keeps the divisions below away from zero.
    if (speed > 0.2f) {
        Vec3 v{m->velocity.x / speed, 0.0f, m->velocity.z / speed};
        Vec3 f{1.0f, 0.0f, 0.0f};
        SetupObjectMatrix(player, &f);
        w->phase[1] = AngleBetweenVectors(&v, &f, nullptr);
        // Set afresh on each pass while he moves. At speed 4 and a Random01 of 0.5 the lean is
        // 1.5.
        w->lean[1] = 0.25f * (1.0f + Random01()) * speed;
    }
    int32_t bend[2];
    for (int i = 0; i < 2; ++i) {
        // Loses 2 percent per pass and is cut to 0 inside 0.2, so a lean of 1.0 is gone after 80
        // passes.
        w->lean[i] *= 0.98f;
        if (w->lean[i] > -0.2f && w->lean[i] < 0.2f) w->lean[i] = 0.0f;
        // Advances by 4096 and drops the low nine bits: 1000 becomes 5096, then 4608.
        w->phase[i] = (w->phase[i] + 4096) & ~511;
        // At a lean of 0.5 the bend reaches at most 2048 angle units.
        bend[i] = static_cast<int32_t>(kvSin(w->phase[i]) * w->lean[i] * 4096.0f);
    }
    // The swing moves on in every logic pass, but the mesh is built only on the last one of a
    // frame. Without points the node keeps its own model.
    if (LogicPassesLeft == 0 && w->points) {
        bendSwingMesh(w, bend[0], bend[1]);
        if (ObjectNode* n = Node(kSwingNode)) n->model = &w->output;
    }
}

// ---- board ----

bool onBoardMotion(const PlayerWork* pw) { return pw->motion.current >= 102 && pw->motion.current <= 124; }

// ---- after-images ----

void afterImageDisplay(Task* task) {
    TaskWork* tw = task->work;
    const PlayerWork* pw = PlayerWorks[0];
    if (pw == nullptr || pw->motion.table == nullptr || !CheckObjectVisible(&tw->position, 15.0f)) return;
    const float alpha = tw->workFloatA;
    kvSetAttrMasks(~0u, 0x100000);
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    // Destination factor One adds the image to what is already on screen, so overlapping images
    // get brighter.
    SetBlendMode(BlendSlot::Destination, BlendFactor::One);
    SetMaterial(alpha - 1.0f, 1.0f, 1.0f, 1.0f);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (32768 - tw->rotation.y) kvRotateY(nullptr, 32768 - tw->rotation.y);
    // The action is that of player 0's motion at the moment of drawing; only the frame was stored
    // when the image was made.
    DrawZibexModel(pw->motion.table[pw->motion.current].action, tw->workFloatB);
    kvPopMatrix(1);
    ResetMaterial();
    kvSetAttrMasks(~0u, 0);
}

void afterImageTask(Task* task) {
    TaskWork* tw = task->work;
    afterImageDisplay(task);
    // From 0.5 an image lasts about five passes. It is drawn before this step, so the first
    // picture has the full 0.5.
    tw->workFloatA -= 0.1f;
    if (tw->workFloatA <= 0.0f) FreeTask(task);
}

void afterImageSpawner(Task* task) {
    TaskWork* tw = task->work;
    int32_t& count = tw->workIntA;
    // Counted down before the test: a count of 3 gives images at 2, 1 and 0, and the fourth pass
    // ends the task. A pass without a player, or with no task to be had, uses up its count too.
    --count;
    if (count < 0) {
        FreeTask(task);
        return;
    }
    const TaskWork* p = PlayerTaskWorks[0];
    const PlayerWork* pw = PlayerWorks[0];
    if (p == nullptr || pw == nullptr) return;
    Task* t = CreateTask(kTaskWork, 4, afterImageTask);
    if (t == nullptr) return;
    const CollisionInfo* c = p->collision;
    // Position and rotation are copied, so the image stays behind while he moves on.
    t->work->position = c && c->entryCount ? c->entries[0].centre : p->position;
    t->work->rotation = p->rotation;
    t->work->workFloatA = 0.5f;
    t->work->workFloatB = pw->motion.frame;
    t->display = afterImageDisplay;
}

// A missing function or a failed task simply means no effect; callers get no sign of it.
void spawnWithSlot(TaskFunc exec, int level, const TaskWork* tw) {
    if (exec == nullptr) return;
    Task* t = CreateTask(kTaskWork, level, exec);
    if (t) t->work->objectWord = PlayerSlotOf(tw);
}

} // namespace

// Both tasks need motion work because they keep their record, or its address, there.
void CreateZibexAuxTasks(uint8_t slot) {
    Task* hand = CreateTask(kTaskWork | kTaskMotionWork, 3, handAndShoeTask);
    if (hand) hand->work->objectWord = slot;
    Task* swing = CreateTask(kTaskWork | kTaskMotionWork, 3, swingingPartTask);
    if (swing) swing->work->objectWord = slot;
}

void StartAfterImages(int32_t count) {
    Task* t = CreateTask(kTaskWork, 3, afterImageSpawner);
    // The spawner reads this count as workIntA, so the two fields must share their storage.
    if (t) t->work->workWordA = static_cast<uint32_t>(count);
}

void SpawnZibexSpinEffect(TaskWork* tw) { spawnWithSlot(LastingModelEffectTask, 6, tw); }
void SpawnZibexSuperSpinEffect(TaskWork* tw) { CreateSuperFormEffect(InitPerfectMurkoPlayerFx4, 6, PlayerSlotOf(tw)); }
void SpawnZibexSuperAura(TaskWork* tw) { CreateSuperFormEffect(InitPerfectMurkoPlayerFx1, 2, PlayerSlotOf(tw)); }
void SpawnZibexSuperSpark(TaskWork* tw) { CreateSuperFormEffect(InitPerfectMurkoPlayerFx2, 2, PlayerSlotOf(tw)); }
void SpawnZibexSuperGlow(TaskWork* tw) { CreateSuperFormEffect(InitPerfectMurkoPlayerFx3, 5, PlayerSlotOf(tw)); }
void SpawnZibexTrailEffect(TaskWork* tw) { spawnWithSlot(FlashEmitterTaskB, 5, tw); }
void SpawnChargeFlash(TaskWork* tw) { spawnWithSlot(FlashEmitterTaskA, 5, tw); }
void SpawnHomingFlash(TaskWork* tw) { spawnWithSlot(FlashEmitterTaskC, 5, tw); }
// Stops at the first task that can't be created, so there may be fewer than three balls.
void SpawnChargeLightBalls(TaskWork* tw) {
    for (int i = 0; i < 3; ++i) {
        Task* t = CreateTask(kTaskWork, 2, LightBallTask);
        if (t == nullptr) return;
        t->work->objectWord = PlayerSlotOf(tw);
        t->work->workWordA = 31;
    }
}

} // namespace zibex

using namespace zibex;

// ---- board ----

namespace {

void ZibexBoardTask(Task* task);
void DrawZibexBoard(Task* task);

void ZibexBoardTask(Task* task) {
    TaskWork* tw = task->work;
    const uint8_t slot = static_cast<uint8_t>(tw->objectWord & 7);
    const TaskWork* p = PlayerTaskWorks[slot];
    const PlayerWork* pw = PlayerWorks[slot];
    if (p && pw && onBoardMotion(pw)) {
        const CollisionInfo* c = p->collision;
        tw->position = c && c->entryCount ? c->entries[0].centre : p->position;
        tw->rotation = {p->rotation.x, 32768 - p->rotation.y, p->rotation.z};
        if (task->motionWork && PlayerMotionWorks[slot]) {
            // Copied on each pass while he rides, so that the board has his last velocity when he
            // leaves it.
            task->motionWork->As<ObjectMotionWork>()->velocity = PlayerMotion(PlayerMotionWorks[slot])->velocity;
        }
        // While this bit is set a board left behind isn't moved; riding it again clears the bit so
        // that it can fall once more.
        tw->flags &= ~0x0008;
    } else if (!(tw->flags & 0x0008)) {
        // Left behind, it settles where it lies.
        tw->position.y -= 5.22f;
        MoveObjectWithGravity(task);
        tw->position.y += 5.22f;
    }
    // Drawn in play as while paused, on the frame's drawing pass.
    if (LogicPassesLeft == 0) DrawZibexBoard(task);
}

void DrawZibexBoard(Task* task) {
    TaskWork* tw = task->work;
    if (!CheckObjectVisible(&tw->position, 12.0f)) return;
    ObjectNode* board = Node(ZibexNode("board"));
    if (board == nullptr) return;
    const uint8_t slot = static_cast<uint8_t>(tw->objectWord & 7);
    const PlayerWork* pw = PlayerWorks[slot];
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    if (pw && onBoardMotion(pw)) {
        // Uses his own motion number and frame, which keeps the board in step with him; a motion
        // without a board action shows the plain model.
        const Action* a = BoundBoardAction(pw->motion.current);
        if (a) {
            DrawAction(a, pw->motion.frame);
        } else {
            DrawObjectTree(board);
        }
    } else {
        kvTranslate(nullptr, 0.0f, -5.22f, 0.0f);
        DrawObjectTree(board);
    }
    kvPopMatrix(1);
}

} // namespace

// The caller creates the task. With no motion work the board is still set up, only without its own
// fall value.
Task* SetUpZibexBoard(Task* board) {
    if (board == nullptr || board->work == nullptr) return nullptr;
    if (board->motionWork) board->motionWork->As<ObjectMotionWork>()->fall = 0.02f; // its fall once released
    board->exec = ZibexBoardTask;
    board->display = DrawZibexBoard;
    return board;
}

// ---- services ----

uint32_t IsZibexInAction74(const TaskWork* tw) { return tw && ModeOf(tw) == kGarden74 ? 1 : 0; }

void ZibexStopMode(TaskWork* tw, PlayerWork* pw) {
    // Outside an attack nothing changes, so a call at any other time doesn't force him into a run.
    if (!(tw->flags & kPlayerAttack)) return;
    Enter(tw, kRun);
    SetMotion(pw, 29);
    tw->flags &= ~(kPlayerAttack | kPlayerJumpBall);
}

void SetEventFlag89() { SetEventFlag(StoryFlag::MetalZibexOpen); }

// Two actions of his table that the shared drawing code reads.
static Action* ZibexMaterialActions[2];

void CopyZibexMaterialParams() {
    // Takes the pointers as they are bound at this moment; after a change to motions 100 or 101
    // this has to run again.
    ZibexMaterialActions[0] = BoundMotion(100).action;
    ZibexMaterialActions[1] = BoundMotion(101).action;
}

void FillZibexMotionSlots() {
    CopyZibexMaterialParams();
    CharacterMainTable[0].texlist = NormalTexlist();
}
