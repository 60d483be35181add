/*
 * Each statue sets up its collision and a child fire task, then draws and runs that child until
 * the boulder's hit swaps its exec and display routines for the broken ones. The flying pieces
 * have no tasks: one set of motion values in the statue's work, advanced once a pass, places all
 * nine through the piece and direction tables. The fires share one sprite and one flame
 * description, so a fire fills in its own values just before it spawns. The gate is a separate
 * small state machine that counts its animation frame down. Models come from the SnakeStatues
 * table, and the draw routines skip those that are null.
 */
#include "stages/vinecrypt/snake_statues.h"

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stage_fog.h"
#include "core/frame.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "fields/field_destructors.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/object_movement.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/kv/primitives.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"
#include "stages/vinecrypt/placed_pose.h"

Sprite FireSprite{};
// Shared by the fires: position and size are overwritten before each spawn, the rest stays as set
// here.
static SpriteFxParams FireFlameDesc = {kFireFlameBase, 0.01f, 0.29f, 0.065f, 0.01f, {0, 0, 0}, {0, 0, 0}, 1.0f, 1.0f, 1.0f, 1.0f};
// Only the offsets are fixed here; the models are filled in when the stage's data is built, and a
// piece without one is not drawn.
StatuePiece StatuePieceTable[kStatuePieces] = {{nullptr, 2.5f, 0.3f},    {nullptr, 5.0f, 1.5f},  {nullptr, 6.4f, 0.5f},
                                               {nullptr, 8.8f, -0.65f},  {nullptr, 10.0f, -0.3f}, {nullptr, 12.42f, 1.67f},
                                               {nullptr, 12.5f, 2.0f},   {nullptr, 12.35f, 3.9f}, {nullptr, 9.86f, 1.0f}};
// Kind 0 throws its pieces all round; the side statues within 22.5 degrees
// of one side.
const uint16_t StatuePieceDirections[3][kStatuePieces] = {
    {0x0000, 0x8000, 0x4000, 0xC000, 0x2000, 0xA000, 0x6000, 0xE000, 0x1000},
    {0x4000, 0x4800, 0x3800, 0x5000, 0x3000, 0x4400, 0x3C00, 0x4C00, 0x3400},
    {0xC000, 0xC800, 0xB800, 0xD000, 0xB000, 0xC400, 0xBC00, 0xCC00, 0xB400}};
SnakeStatueModels SnakeStatues{};

namespace {

constexpr CollisionEntry kStatueCapsule = {0, kShapeCapsule, 0x77, 0xE0, 0, {0, 5.0f, 0}, 4.0f, 5.0f, 0, 0, {0, 0, 0}};
constexpr float kFireSpriteScale = 0.35f, kStatueFireHeight = 10.0f, kStatueFireAhead = 2.0f;
constexpr uint32_t kFireAttributes = 0x33;
constexpr ColorF kFireColour = {1.0f, 0.14f, 0.11f, 0.0f};

// The statue's scale is not used as a scale: its three fields hold the motion of the broken
// pieces.
float& Spread(TaskWork* tw) { return tw->scale.x; }
float& UpSpeed(TaskWork* tw) { return tw->scale.y; }
float& Drop(TaskWork* tw) { return tw->scale.z; }
int32_t& Spin(TaskWork* tw) { return tw->workIntA; }

// Kind and yaw have to be set before InitSnakeStatue, which places the fire by the yaw. Without
// fixedYaw the statue keeps the yaw it was placed with.
void StartStatue(Task* task, int8_t kind, bool fixedYaw, int32_t yaw) {
    TaskWork* tw = task->work;
    tw->mode = kind;
    if (fixedYaw) tw->rotation.y = yaw;
    InitSnakeStatue(task);
}

// Checks the kind of the last thing that touched the statue, so a hit by anything else does not
// break it.
bool StruckByRoller(const TaskWork* tw) {
    const CollisionInfo* c = tw->collision;
    return c != nullptr && (c->flags & kCollisionHit) && c->lastOther != nullptr &&
           c->lastOther->kind == kBoulderCollisionKind;
}

} // namespace

// ---- fire ----

void InitFireSprite() {
    FireSprite = {{0.0f, 0.0f, 0.0f}, kFireSpriteScale, kFireSpriteScale, 0, SnakeStatues.effectTexlist,
                  SnakeStatues.fireFrame};
}

// The first pass, with mode 0, only sets the task up; flames start on the next. After that each
// pass in view spawns one flame.
void VinecryptFireMain(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        InitFireSprite();
        task->destructor = NullFunction;
        task->display = DrawVinecryptFire;
        tw->mode = 1;
        return;
    }
    // Out of view the fire makes no flames; it is drawn all the same, as
    // it is while paused (what lies out of view shows nowhere).
    if (CheckObjectVisible(&tw->position, 10.0f)) {
        FireFlameDesc.position = tw->position;
        // A scale.y of 0 gives the base size 0.12, and 1 gives twice that, 0.24.
        FireFlameDesc.size = (tw->scale.y + 1.0f) * kFireFlameBase;
        SpawnSpriteFxTumbleGFromDesc(&FireFlameDesc);
    }
    DrawVinecryptFire(task);
}

void DrawVinecryptFire(Task* task) {
    if (LogicPassesLeft > 0 || FireSprite.frames == nullptr) return;
    const TaskWork* tw = task->work;
    if (FireSprite.texlist != nullptr) SetTexlist(FireSprite.texlist);
    ApplyMaterialColor(&kFireColour);
    // One and One add the fire's colour to what is behind it. The usual alpha blending is put back
    // at the end, since later drawing would otherwise be additive too.
    SetBlendMode(BlendSlot::Source, BlendFactor::One);
    SetBlendMode(BlendSlot::Destination, BlendFactor::One);
    kvPushMatrix(nullptr);
    // The sprite's own position is zero, so this matrix alone puts the shared sprite at this
    // fire's place.
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    FogOff();
    LateDrawWorldSpriteAuto(&FireSprite, SpriteInModel{}, 0, kFireAttributes);
    kvPopMatrix1();
    FogOn();
    ResetMaterial();
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
}

// ---- snake statues ----

void vinecrypt::SnakeStatueMain(Task* task) { StartStatue(task, 0, false, 0); }
void SnakeStatueLMain(Task* task) { StartStatue(task, 1, true, 0); }
void SnakeStatueRMain(Task* task) { StartStatue(task, 2, true, 0x8000); }

void InitSnakeStatue(Task* task) {
    TaskWork* tw = task->work;
    InitCollision(task, &kStatueCapsule, 1, 4);
    task->exec = SnakeStatueExec;
    task->display = DrawSnakeStatue;
    task->destructor = DeleteTaskNow;
    Drop(tw) = 0.0f;
    UpSpeed(tw) = kStatueUpSpeed;
    Spread(tw) = 0.0f;
    Spin(tw) = 0;
    // The fire in its mouth; a statue whose fire cannot be had stands unlit.
    if (Task* fire = CreateChildTask(kTaskWork, VinecryptFireMain, task)) {
        // The fire stands 10 up and 2 out in the direction the statue faces: at yaw 0 that is z +
        // 2, at 0x8000 it is z - 2.
        fire->work->position = {tw->position.x + kStatueFireAhead * kvSin(tw->rotation.y),
                                tw->position.y + kStatueFireHeight,
                                tw->position.z + kStatueFireAhead * kvCos(tw->rotation.y)};
    }
    tw->flags &= static_cast<uint16_t>(~kStatuePiecesDown);
}

// The hit is tested before the flags are cleared at the end. On the pass of the hit the whole
// statue is still drawn and registered once more.
void SnakeStatueExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    DrawSnakeStatue(task);
    RunChildTasks(task);
    // The pieces start to fly on the next pass.
    if (StruckByRoller(tw)) {
        task->exec = BreakSnakeStatueExec;
        task->display = DrawBrokenSnakeStatue;
    }
    RegisterCollision(tw);
    ClearObjectHitFlags(tw, nullptr);
}

void DrawSnakeStatue(Task* task) {
    if (LogicPassesLeft > 0 || SnakeStatues.statue == nullptr) return;
    kvPushMatrix(nullptr);
    TranslateTurned(task->work);
    SetStageObjectTexlist();
    DrawModelCulled(SnakeStatues.statue, 1.0f);
    kvPopMatrix1();
}

// Draws first, then advances the pieces for the next pass. Unlike SnakeStatueExec it neither runs
// the child tasks nor registers the collision. Once the pieces are down only the base is drawn,
// and the task stays until it is out of range.
void BreakSnakeStatueExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    DrawBrokenSnakeStatue(task);
    if (tw->flags & kStatuePiecesDown) return;
    // The speed falls from 3 by 0.2 a pass, so the flight lasts about 65 passes.
    if (UpSpeed(tw) <= kStatueFallStop) {
        tw->flags |= kStatuePiecesDown;
        return;
    }
    // 0x400 is a 64th of a turn, 5.625 degrees a pass.
    Spin(tw) += kStatueSpin;
    Spread(tw) += 1.0f;
    UpSpeed(tw) -= kStatueFall;
    // Uses the speed already lowered on the line before: the first step adds 2 * 2.8 = 5.6. The
    // height offset peaks near 42 after about 14 passes and is then carried far below the base.
    Drop(tw) += 2.0f * UpSpeed(tw);
}

void DrawBrokenSnakeStatue(Task* task) {
    if (LogicPassesLeft > 0) return;
    TaskWork* tw = task->work;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    TranslateTurned(tw);
    if (SnakeStatues.base != nullptr) DrawModel(SnakeStatues.base);
    if (!(tw->flags & kStatuePiecesDown)) {
        // A mode outside 0 to 2 falls back to kind 0, which keeps the index inside the direction
        // table.
        const int kind = tw->mode >= 0 && tw->mode < 3 ? tw->mode : 0;
        for (int i = 0; i < kStatuePieces; ++i) DrawStatuePiece(task, StatuePieceTable[i], StatuePieceDirections[kind][i]);
    }
    kvPopMatrix1();
}

// Places one piece from the shared motion values, within the matrix DrawBrokenSnakeStatue has set,
// so directions are relative to the statue. After 10 passes a piece of kind 0 is 10 out, one of a
// side statue 30, both at 0.8 of their size and 38 above their starting height.
void DrawStatuePiece(Task* task, const StatuePiece& piece, uint16_t direction) {
    if (piece.model == nullptr) return;
    TaskWork* tw = task->work;
    const float m = tw->mode == 0 ? Spread(tw) : 3.0f * Spread(tw);
    const float s = 1.0f - 0.02f * Spread(tw);
    kvPushMatrix(nullptr);
    // The order matters: the piece is moved first, then turned and shrunk about its own origin, so
    // neither changes how far out it is.
    kvTranslate(nullptr, m * kvSin(direction), piece.y + Drop(tw), m * kvCos(direction) + piece.z);
    if (Spin(tw)) kvRotateY(nullptr, Spin(tw));
    kvScale(nullptr, s, s, s);
    DrawModel(piece.model);
    kvPopMatrix1();
}

// ---- the snake gate ----

void SnakeGateMain(Task* task) {
    TaskWork* tw = task->work;
    ObjectNode* node = SnakeStatues.gateLand != nullptr ? AddObjectDynamicCollision(SnakeStatues.gateLand, task, 1)
                                                         : nullptr;
    if (node != nullptr) node->scale = {1.0f, 1.0f, 1.0f};
    tw->objectPtr = node;
    tw->workFloatA = kSnakeGateFirstFrame;
    tw->workIntB = kGateWaiting;
    task->destructor = FreeDynColAndDelete;
    task->exec = SnakeGateExec;
    task->display = DrawSnakeGate;
}

void SnakeGateExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    const auto* node = static_cast<const ObjectNode*>(tw->objectPtr);
    const auto* model = node != nullptr ? static_cast<const Model*>(node->model) : nullptr;
    // The sphere is the land model's radius plus 20, or just 20 when there is no node or model.
    if (FindPlayerInSphere(&tw->position, (model != nullptr ? model->radius : 0.0f) + kSnakeGateNear))
        tw->flags |= kSnakeGatePlayerNear;
    else
        tw->flags &= static_cast<uint16_t>(~kSnakeGatePlayerNear);
    RunChildTasks(task);
    switch (tw->workIntB) {
    case kGateWaiting: {
        // Only x counts: anywhere beyond the line starts it.
        const TaskWork* p = PlayerTaskWorks[0];
        // A gate at x 1000 starts once player 0 is past x 600, whatever his y and z. Leaving the
        // waiting state here is what makes the sound play only once.
        if (p != nullptr && p->position.x > tw->position.x - kSnakeGateReachX) {
            tw->workIntB = kGatePlaying;
            PlaySoundAt(kSnakeGateSound, task, 1, 96, 2, tw->position.x, tw->position.y, tw->position.z);
        }
        break;
    }
    case kGatePlaying:
        tw->workFloatA -= 1.0f;
        // The frame drops by 1 a pass and is held at 1, never reaching 0. No state leads out of
        // kGateDone, so the gate stays on that frame.
        if (tw->workFloatA < 1.0f) {
            tw->workFloatA = 1.0f;
            tw->workIntB = kGateDone;
        }
        break;
    default: break;
    }
    DrawSnakeGate(task);
}

// Only the position is applied, so a yaw given to the gate's task has no effect on the picture.
void DrawSnakeGate(Task* task) {
    if (LogicPassesLeft > 0 || SnakeStatues.gate == nullptr) return;
    const TaskWork* tw = task->work;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    DrawAction(SnakeStatues.gate, tw->workFloatA);
    kvPopMatrix1();
}
