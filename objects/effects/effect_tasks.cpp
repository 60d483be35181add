/*
 * Runs short-lived visual effects as tasks: growing rings, flying burst pieces, shells and stars
 * round the player, sparkles, explosions, fans and a dome with a collision shape. A spawner
 * creates a task, drops it if its work block is missing, and packs the start values into general
 * TaskWork fields that mean something different in each effect. The task's exec then ages, moves
 * or ends the effect on each pass, and draws only when LogicPassesLeft is zero. The barrier and
 * invincibility displays are parents: they follow the player, add children, then run them, and the
 * children read place and size from the parent. Blend, material and depth bias settings are
 * shared, so each drawer puts back what it changed.
 */
#include "objects/effects/effect_tasks.h"

#include <cmath>
#include <cstring>

#include "objects/small_work_block.h"
#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/stage_fog.h"
#include "core/game_random.h"
#include "core/flow/game_state.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "core/flow/main_loop.h"
#include "core/settings.h"
#include "core/flow/stage.h"
#include "core/task.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/effects/strips_beams.h"
#include "objects/object_descriptors.h"
#include "objects/range_out.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/mesh_draw.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/player_effects.h"
#include "player/player_slots.h"

// Models and sprite frames here may be null; the drawers test for that and skip the drawing, while
// ages and movement go on as usual.
ObjectNode* ShockRingObject;
ObjectNode* BurstPieceObjects[2];
ObjectNode* BarrierShellObject;
static TexList* BarrierShellTexlists[kBarrierShellTextures];  // one per two passes of a shell's life
TexList* ThunderSparkTexlist;
ObjectNode* InvincibleAuraObject;
TexList* InvincibleStarTexlist;
const SpriteFrame* InvincibleStarFrames;
TexList* SparkleTexlist;
const SpriteFrame* SparkleFrames;
ObjectNode* DomeObject;
static TexList* DomeTexlist;

namespace {


// A full turn is 65536 units, so a random value of 0.25 gives 16384, a quarter turn.
Angle RandomAngle() { return static_cast<Angle>(Random01() * 65536.0f); }

constexpr float kAngleToRadians = 6.283184f / 65536.0f;
constexpr float kShockRingBias = -17952.0f;
constexpr float kBarrierBias = 20048.0f;
constexpr uint32_t kShockRingAttr = 0x100000;
constexpr uint32_t kDomeAttr = 0x2000000;
constexpr uint32_t kDomeDrawControl = 0x14;
constexpr uint32_t kSparkPolygonAttr = 0x80000062;
constexpr uint32_t kSparkleAttr = 0x30;
constexpr uint32_t kFanAttr = 0x60;

// Additive blending for the glowing effects; BlendNormal puts it back.
void BlendAdd(BlendFactor source) {
    SetBlendMode(BlendSlot::Source, source);
    SetBlendMode(BlendSlot::Destination, BlendFactor::One);
}
void BlendNormal() {
    // These are fixed values, not the ones in force before BlendAdd, so a caller that needs some
    // other blend kept must use SaveDrawState and RestoreDrawState instead.
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
}

// A vector carried through a body's Z, X and negated Y turn.
Vec3 TurnByBody(const TaskWork* body, Vec3 v) {
    Matrix m;
    // The turns are multiplied in the reverse of the order the vector meets them: Z comes last
    // here and acts on the vector first.
    kvLoadIdentity(&m);
    kvRotateY(&m, -body->rotation.y);
    kvRotateX(&m, body->rotation.x);
    kvRotateZ(&m, body->rotation.z);
    Vec3 out;
    kvTransformVector(&m, &v, &out);
    return out;
}

// A vector carried through a pitch and then a yaw.
Vec3 TurnByPitchYaw(Angle pitch, Angle yaw, Vec3 v) {
    Matrix m;
    kvLoadIdentity(&m);
    kvRotateY(&m, yaw);
    kvRotateX(&m, pitch);
    Vec3 out;
    kvTransformVector(&m, &v, &out);
    return out;
}

// ---- shock ring ----------------------------------------------------------
// workFloatA growth, workFloatB limit, objectFloat the alpha word, scale.x size.

void DrawShockRing(const TaskWork* tw) {
    if (LogicPassesLeft != 0 || ShockRingObject == nullptr) return;
    // The stored word runs from -0.5 to just past -1, so c runs from 0.5 to about 1.
    const float c = -tw->objectFloat;
    SetLevelTexlist();
    SaveDrawState();
    SetMaterial(0.0f, c, c, c);
    SetAttrMask(0, kShockRingAttr);
    BlendAdd(BlendFactor::SrcAlpha);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    // Only x and z grow; y stays at 1, so the ring widens without getting taller.
    kvScale(nullptr, tw->scale.x, 1.0f, tw->scale.x);
    SetLateDepthBias(kShockRingBias);
    LateDrawObjectCulled(ShockRingObject, 0, tw->scale.x);
    // The bias is shared by later queued draws, so it has to go back to zero before anything else
    // is drawn.
    SetLateDepthBias(0.0f);
    kvPopMatrix1();
    RestoreDrawState();
}

} // namespace

Task* SpawnShockRing(const Vec3* position, const ShockRingParams* params, float startSize) {
    if (position == nullptr || params == nullptr) return nullptr;
    Task* t = CreateTask(kTaskWork, 6, ShockRingExec);
    if (t == nullptr) return nullptr;
    // ShockRingExec reads the work block without a test, so a task that came without one must not
    // stay in the list.
    if (t->work == nullptr) {
        DestroyTask(t);
        return nullptr;
    }
    // The mode is not set here: the ring counts on a new work block starting in mode 0, its
    // growing phase.
    TaskWork* tw = t->work;
    tw->position = *position;
    tw->workFloatA = params->growth;
    tw->workFloatB = params->limit;
    tw->objectFloat = -0.5f;
    tw->scale = {startSize, 1.0f, startSize};
    return t;
}

void ShockRingExec(Task* task) {
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case 0:
        tw->scale.x += tw->workFloatA;
        // Looks one step ahead, so the phase changes before the limit is passed. With growth 2,
        // limit 10 and start 0 the ring reaches 10, sees that 12 would be too big, and goes to
        // mode 1. Growth must be above zero, or a ring that starts below its limit stays in mode
        // 0.
        if (tw->scale.x + tw->workFloatA > tw->workFloatB) {
            tw->mode = 1;
            tw->objectFloat = -0.5f;
        }
        break;
    case 1:
        // The ring keeps growing past its limit while the alpha word falls from -0.5 to below -1,
        // which takes about 25 passes. The pass that crosses -1 still draws; the task is freed on
        // the next one.
        tw->scale.x += tw->workFloatA;
        tw->objectFloat -= 0.02f;
        if (tw->objectFloat < -1.0f) tw->mode = 2;
        break;
    default:
        FreeTask(task);
        return;
    }
    tw->scale.z = tw->scale.x;
    DrawShockRing(tw);
}

// ---- player burst --------------------------------------------------------
// A piece: rotation x pitch, y yaw, z its spin; spare word its age; spare
// byte A its model.

namespace {

void BurstPieceExec(Task* task) {
    TaskWork* tw = task->work;
    const bool paused = IsGameState16Or25() != 0;
    // The pause test comes first so that the age is not counted while paused. A paused piece is
    // still drawn, but it neither ages nor moves.
    if (!paused && ++tw->spareWord > kBurstPieceLife) {
        FreeTask(task);
        return;
    }
    ObjectNode* model = BurstPieceObjects[tw->spareByteA & 1];
    if (LogicPassesLeft == 0 && model != nullptr) {
        SetLevelTexlist();
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
        // Turning by the camera's yaw makes the piece face the viewer; its own spin is then
        // applied in that facing plane.
        if (CameraView != nullptr) kvRotateY(nullptr, CameraView->rotation.y);
        kvRotateZ(nullptr, tw->rotation.z);
        LateDrawObjectCulled(model, 0, 1.0f);
        kvPopMatrix1();
    }
    if (paused) return;
    // Moves two units a pass along the piece's fixed heading. This comes after the drawing, so the
    // first picture shows the piece at its starting point.
    const Vec3 step = TurnByPitchYaw(tw->rotation.x, tw->rotation.y, {2.0f, 0.0f, 0.0f});
    tw->position = {tw->position.x + step.x, tw->position.y + step.y, tw->position.z + step.z};
    // A sixteenth of a turn, so a piece spins once round in 16 passes.
    tw->rotation.z += 4096;
}

} // namespace

// Works once and then frees itself. The slot comes from spare byte B and is checked against the
// slot count before it is used as an index. The pieces are ordinary tasks, not children, so they
// live on after this task has gone.
void PlayerBurstEffectTask(Task* task) {
    const TaskWork* p = task->work != nullptr && task->work->spareByteB < kPlayerSlotCount
                            ? PlayerTaskWorks[task->work->spareByteB]
                            : nullptr;
    if (p != nullptr) {
        // The burst starts five units along the player's own up direction, so it stays on the body
        // when the player is tilted.
        const Vec3 lift = TurnByBody(p, {0.0f, 5.0f, 0.0f});
        const Vec3 at = {p->position.x + lift.x, p->position.y + lift.y, p->position.z + lift.z};
        for (int i = 0; i < kBurstPieces; ++i) {
            Task* piece = CreateTask(kTaskWork, 5, BurstPieceExec);
            if (piece == nullptr) break;
            if (piece->work == nullptr) {
                DestroyTask(piece);
                break;
            }
            // One random number sets heading, pitch and model together. With r = 0.5 the yaw is 16
            // * 2048 = 32768, half a turn, the pitch is 65536 - 6144 = 59392, and the model is 32
            // & 1 = 0. There are 32 headings, and the model depends on which half of a heading's
            // range r falls in.
            const float r = Random01();
            TaskWork* pw = piece->work;
            pw->position = at;
            pw->rotation.y = static_cast<Angle>(32.0f * r) * 2048;
            pw->rotation.x = 65536 - static_cast<Angle>(12288.0f * r);
            pw->spareByteA = static_cast<uint8_t>(static_cast<int32_t>(64.0f * r) & 1);
        }
    }
    FreeTask(task);
}

// ---- barrier and invincibility displays ----------------------------------
// The display: position and, in work word A, its size; spare byte B the slot;
// the invincibility counts its passes in work word B. Children: position
// copied from the parent each pass, rotation x/y their pitch and yaw, spare
// word their age, work word A their alpha, spare byte A their random picks.

namespace {

PlayerWork* EffectPlayer() { return PlayerWorks[0]; }

// Follows the slot's player; false when it is gone.
bool FollowPlayer(TaskWork* tw) {
    const TaskWork* p = tw->spareByteB < kPlayerSlotCount ? PlayerTaskWorks[tw->spareByteB] : nullptr;
    const PlayerWork* pw = EffectPlayer();
    if (p == nullptr || pw == nullptr) return false;
    // The lift serves twice: as the distance from the player's origin to the display's centre, and
    // as the size the children scale from. A body height of 10 at scale 1 gives 6. When the player
    // is gone the function returns before this, so the old place and size stay.
    const float lift = 0.6f * pw->physics[PhysParam::BodyHeight] * p->scale.x;
    const Vec3 up = TurnByBody(p, {0.0f, lift, 0.0f});
    tw->position = {p->position.x + up.x, p->position.y + up.y, p->position.z + up.z};
    tw->workFloatA = lift;
    return true;
}

// Makes a child at the parent's place with a random turn, or returns null. The parent's position
// must already be up to date, which is why the displays call FollowPlayer first.
Task* CreateEffectChild(Task* parent, TaskFunc exec) {
    Task* c = CreateChildTask(kTaskWork, exec, parent);
    if (c == nullptr) return nullptr;
    if (c->work == nullptr) {
        DestroyTask(c);
        return nullptr;
    }
    c->work->position = parent->work->position;
    c->work->rotation.x = RandomAngle();
    c->work->rotation.y = RandomAngle();
    return c;
}

float BarrierBias() {
    return CurrentLevel == Level::Lumifair && CurrentAct == 2 ? 0.0f : kBarrierBias;
}

// A model at a child's place and turn, scaled to 0.2 of the parent's size.
void DrawChildModel(const TaskWork* child, const TaskWork* parent, ObjectNode* model) {
    const float s = 0.2f * parent->workFloatA;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, child->position.x, child->position.y, child->position.z);
    // Yaw is applied before pitch, as in TurnByPitchYaw, so points turned by that function line up
    // with the model drawn here.
    kvRotateY(nullptr, child->rotation.y);
    kvRotateX(nullptr, child->rotation.x);
    kvScale(nullptr, s, s, s);
    SetLateDepthBias(BarrierBias());
    LateDrawObjectCulled(model, 0, s);
    SetLateDepthBias(0.0f);
    kvPopMatrix1();
}

void BarrierShellExec(Task* task) {
    TaskWork* tw = task->work;
    // The age is 1 on the first pass, which is why the frame below is taken from the age less one.
    if (++tw->spareWord > kBarrierShellLife) {
        FreeTask(task);
        return;
    }
    tw->position = task->parent->work->position;
    if (LogicPassesLeft != 0 || BarrierShellObject == nullptr) return;
    // Each texture lasts two passes: ages 1 and 2 give frame 0, ages 3 and 4 give frame 1. The
    // clamp holds the last texture if the life is longer than the table.
    const int32_t frame = (tw->spareWord - 1) / 2;
    SetTexlist(BarrierShellTexlists[frame < kBarrierShellTextures ? frame : kBarrierShellTextures - 1]);
    SetMaterial(1.0f, 1.0f, 1.0f, 1.0f);
    DrawChildModel(tw, task->parent->work, BarrierShellObject);
    ResetMaterial();
}

constexpr int32_t kThunderFlickerPasses = 11;

// A spark has two phases. For the first 11 passes it keeps its alpha and rolls new random picks;
// after that the picks stay fixed, the alpha drops to half at once and then falls to zero in about
// 20 passes.
void ThunderSparkExec(Task* task) {
    TaskWork* tw = task->work;
    ++tw->spareWord;
    if (tw->spareWord <= kThunderFlickerPasses) {
        tw->spareByteA = static_cast<uint8_t>((crt_rand() & 1) | ((crt_rand() & 1) << 1));
    } else {
        // Takes effect on the first fading pass only, cutting 1.0 to 0.5; the step below then
        // leaves 0.475.
        if (tw->workFloatA > 0.5f) tw->workFloatA = 0.5f;
        tw->workFloatA -= 0.025f;
        if (tw->workFloatA <= 0.0f) {
            FreeTask(task);
            return;
        }
    }
    const TaskWork* parent = task->parent->work;
    tw->position = parent->position;
    if (LogicPassesLeft != 0) return;
    const float alpha = tw->workFloatA;
    SaveDrawState();
    BlendAdd(BlendFactor::SrcAlpha);
    // The first value is an offset from full alpha: 0 at alpha 1, and -0.5 at alpha 0.5.
    SetMaterial(alpha - 1.0f, 0.0f, 0.0f, 0.0f);
    if (BarrierShellObject != nullptr) {
        SetTexlist(ThunderSparkTexlist);
        DrawChildModel(tw, parent, BarrierShellObject);
    }
    // A flat flash across the shell, on one half of the spark texture. The
    // queue copies two points past a polygon's count, so the strip carries
    // its last corner twice more.
    SetTexlist(ThunderSparkTexlist);
    const float s = 0.2f * parent->workFloatA;
    const Vec3 corners[6] = {{-s, -s, 0}, {s, -s, 0}, {-s, s, 0}, {s, s, 0}, {s, s, 0}, {s, s, 0}};
    float points[18];
    for (int i = 0; i < 6; ++i) {
        // The corners get the same turn as the shell model, so the flash cuts through the shell's
        // centre at the same angle.
        const Vec3 c = TurnByPitchYaw(tw->rotation.x, tw->rotation.y, corners[i]);
        points[3 * i] = tw->position.x + c.x;
        points[3 * i + 1] = tw->position.y + c.y;
        points[3 * i + 2] = tw->position.z + c.z;
    }
    // The flash carries its alpha in the vertex colours. An alpha of 0.475 gives 121.
    const uint32_t a = static_cast<uint32_t>(alpha * 255.0f) & 0xFF;
    const uint32_t colour = (a << 24) | 0xFFFFFF;
    const uint32_t colours[6] = {colour, colour, colour, colour, colour, colour};
    // Bit 1 of the random pick chooses the texture's left half, u 0 to 127, or its right half, 128
    // to 255. Rolling it anew on the early passes makes the flash flicker.
    const int16_t u0 = (tw->spareByteA & 2) != 0 ? 128 : 0;
    const auto u1 = static_cast<int16_t>(u0 + 127);
    const int16_t uvs[12] = {u0, 0, u1, 0, u0, 255, u1, 255, u1, 255, u1, 255};
    const PolygonRecord quad = {points, colours, uvs, 4};
    SetLateDepthBias(BarrierBias());
    LateDrawPolygon3D(&quad, 4, kSparkPolygonAttr, kLateLightSet0);
    SetLateDepthBias(0.0f);
    RestoreDrawState();
}

void InvincibleStarExec(Task* task) {
    TaskWork* tw = task->work;
    if (++tw->spareWord > kInvincibleStarLife) {
        FreeTask(task);
        return;
    }
    const TaskWork* parent = task->parent->work;
    tw->position = parent->position;
    if (LogicPassesLeft != 0 || InvincibleStarFrames == nullptr) return;
    const float s = 0.2f * parent->workFloatA;
    // The star's random turn is fixed when it is made, so it keeps one spot on a sphere round the
    // player, with the display's size as radius, and moves along with the player.
    const Vec3 off = TurnByPitchYaw(tw->rotation.x, tw->rotation.y, {0.0f, 0.0f, parent->workFloatA});
    Sprite star{};
    const Vec3 at{tw->position.x + off.x, tw->position.y + off.y, tw->position.z + off.z};
    star.scaleX = star.scaleY = s;
    star.texlist = InvincibleStarTexlist;
    star.frames = InvincibleStarFrames;
    BlendAdd(BlendFactor::SrcAlpha);
    // Each of the eight frames is shown for two passes, and the cycle starts again after 16.
    LateDrawWorldSprite(&star, SpriteAtWorld{at}, ((tw->spareWord - 1) / 2) % 8, kSparkleAttr, kLateLightSet0);
    BlendNormal();
}

void BarrierEffectTaskExec(Task* task);
void Barrier2EffectTaskExec(Task* task);

void EndBarrier(Task* task) {
    // The children go first, because their execs read the parent's work block through the parent
    // pointer.
    DestroyChildTasks(task);
    FreeTask(task);
}

void BarrierEffectTaskExec(Task* task) {
    TaskWork* tw = task->work;
    const PlayerWork* pw = EffectPlayer();
    // The display has no timer of its own. It ends on the first pass that finds the player's
    // barrier bit clear or the player gone.
    if (pw == nullptr || (pw->effectBits & kEffectBarrier) == 0 || !FollowPlayer(tw)) {
        EndBarrier(task);
        return;
    }
    // A new shell is added on each pass, so shells of different ages and turns overlap, up to one
    // for each pass of a shell's life.
    CreateEffectChild(task, BarrierShellExec);
    RunChildTasks(task);
}

void Barrier2EffectTaskExec(Task* task) {
    TaskWork* tw = task->work;
    const PlayerWork* pw = EffectPlayer();
    if (pw == nullptr || (pw->effectBits & kEffectThunderBarrier) == 0 || !FollowPlayer(tw)) {
        EndBarrier(task);
        return;
    }
    // Starts a spark on about three passes in ten. Its alpha must be set before RunChildTasks,
    // since the spark draws with it straight away.
    if (Random01() > 0.7f) {
        if (Task* c = CreateEffectChild(task, ThunderSparkExec)) c->work->workFloatA = 1.0f;
    }
    RunChildTasks(task);
}

// Swaps the task's exec so that the starting work is done just once. On false the task has already
// been freed, and the caller must return without touching it.
bool StartDisplay(Task* task, TaskFunc exec) {
    if (task->work == nullptr) {
        FreeTask(task);
        return false;
    }
    task->exec = exec;
    return true;
}

} // namespace

void BarrierEffectTaskInit(Task* task) {
    if (!StartDisplay(task, BarrierEffectTaskExec)) return;
    PlaySound(kBarrierSound, nullptr, 0, 0);
    // Called directly so that the display appears in this same pass, not one pass later.
    BarrierEffectTaskExec(task);
}

void Barrier2EffectTaskInit(Task* task) {
    if (!StartDisplay(task, Barrier2EffectTaskExec)) return;
    PlaySound(kBarrierSound, nullptr, 0, 0);
    Barrier2EffectTaskExec(task);
}

void InvincibleEffectTaskInit(Task* task) {
    if (!StartDisplay(task, InvincibleEffectTaskExec)) return;
    task->work->workWordB = 0;
    InvincibleEffectTaskExec(task);
}

void InvincibleEffectTaskExec(Task* task) {
    TaskWork* tw = task->work;
    PlayerWork* pw = EffectPlayer();
    // The counter is tested before it is raised, so the protection holds for exactly
    // kInvincibilityPasses passes, and the pass after that clears the bit and ends the display.
    if (tw->workWordB >= static_cast<uint32_t>(kInvincibilityPasses)) {
        if (pw != nullptr) pw->effectBits &= static_cast<uint16_t>(~kEffectInvulnerable);
        DestroyChildTasks(task);
        FreeTask(task);
        return;
    }
    ++tw->workWordB;
    // Set again every pass, so damage code that clears it loses.
    if (pw != nullptr) pw->effectBits |= kEffectInvulnerable;
    // The result is ignored on purpose of the flow here: with no player the display stays at its
    // last place and goes on counting down.
    FollowPlayer(tw);
    // Three tries at about 30 percent each give 0.9 new stars a pass on average, and three at
    // most.
    for (int i = 0; i < 3; ++i) {
        if (Random01() > 0.7f) CreateEffectChild(task, InvincibleStarExec);
    }
    RunChildTasks(task);
    if (LogicPassesLeft != 0 || InvincibleAuraObject == nullptr) return;
    // The aura uses the full display size, while the stars and shells take 0.2 of it.
    const float s = tw->workFloatA;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvScale(nullptr, s, s, s);
    BlendAdd(BlendFactor::SrcAlpha);
    LateDrawObjectCulled(InvincibleAuraObject, kLateLightSet0, s);
    BlendNormal();
    kvPopMatrix1();
}

// ---- sparkle -------------------------------------------------------------
// scale.x its sprite scale, work word A the frame counter, B the frame step.

namespace {

// The sprite frames run up to 3 and back down, so the sparkle opens and then closes.
constexpr int32_t kSparkleFrames[7] = {0, 1, 2, 3, 2, 1, 0};

void SparkleExec(Task* task) {
    TaskWork* tw = task->work;
    // The step is added before the test. With a step of 0.5 the counter draws at 0.5 up to 6.5, 13
    // passes in all, and the sparkle ends at 7.0. A step of zero would never end it.
    tw->workFloatA += tw->workFloatB;
    const auto f = static_cast<int32_t>(tw->workFloatA);
    if (f > 6 || f < 0) {
        FreeTask(task);
        return;
    }
    if (LogicPassesLeft != 0 || SparkleFrames == nullptr) return;
    Sprite s{};
    s.scaleX = s.scaleY = tw->scale.x;
    s.texlist = SparkleTexlist;
    s.frames = SparkleFrames;
    BlendAdd(BlendFactor::SrcAlpha);
    LateDrawWorldSprite(&s, SpriteAtWorld{tw->position}, kSparkleFrames[f], kSparkleAttr, kLateLightSet0);
    BlendNormal();
}

} // namespace

Task* SpawnSparkle(const Vec3* position, float size, float frameStep) {
    if (position == nullptr) return nullptr;
    Task* t = CreateTask(kTaskWork, 3, SparkleExec);
    if (t == nullptr) return nullptr;
    if (t->work == nullptr) {
        DestroyTask(t);
        return nullptr;
    }
    t->work->position = *position;
    // A size of 10 gives a sprite scale of 1.
    t->work->scale.x = size * 0.1f;
    t->work->workFloatB = frameStep;
    return t;
}

// ---- explosion and sparks ------------------------------------------------
// Explosion: scale.x its size, work word A the timer. Spark: velocity in the
// scale fields, spare word its age.

namespace {

// The first pass makes the flash, the following ones throw sparks, and a last one frees the task,
// so nothing is drawn here directly.
void ExplosionExec(Task* task) {
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case 0:
        SpawnExplosionFlash(&tw->position, tw->scale.x);
        tw->mode = 1;
        break;
    case 1:
        // The timer passes 7 on its 18th step, so sparks are thrown on 17 passes, 51 at most.
        tw->workFloatA += 0.4f;
        if (tw->workFloatA > 7.0f) {
            tw->mode = 2;
            break;
        }
        for (int i = 0; i < 3; ++i) {
            // Sideways speeds are even about zero, from -2.75 to 2.75. The vertical range of -2 to
            // 3.5 leans upward, so the burst rises before the sparks fall.
            const Vec3 v = {5.5f * Random01() - 2.75f, 5.5f * Random01() - 2.0f, 5.5f * Random01() - 2.75f};
            SpawnSpark(&tw->position, &v);
        }
        break;
    default:
        FreeTask(task);
        break;
    }
}

void SparkExec(Task* task) {
    TaskWork* tw = task->work;
    if (++tw->spareWord > kSparkLife) {
        FreeTask(task);
        return;
    }
    // A spark that fails the visibility test stops moving, but its age has already been counted,
    // so it still ends on time.
    if (!CheckObjectVisible(&tw->position, 5.0f)) return;
    Vec3& v = tw->scale;
    // Each pass keeps 97.5 percent of the speed and pulls down by 0.085: a vertical speed of 2
    // becomes 1.865. The fall levels off near 3.4 units a pass, where drag and pull balance.
    v = {v.x * 0.975f, v.y * 0.975f - 0.085f, v.z * 0.975f};
    tw->position = {tw->position.x + v.x, tw->position.y + v.y, tw->position.z + v.z};
    if (LogicPassesLeft != 0) return;
    // A copy is normalised because v refers to the stored velocity. The line then always has a
    // length of 0.6 along the direction of flight, whatever the speed.
    Vec3 u = v;
    NormalizeVector(&u);
    const float points[6] = {tw->position.x + 0.3f * u.x, tw->position.y + 0.3f * u.y, tw->position.z + 0.3f * u.z,
                             tw->position.x - 0.3f * u.x, tw->position.y - 0.3f * u.y, tw->position.z - 0.3f * u.z};
    const uint32_t colours[2] = {0xFFFFFFFF, 0xFFFFFFFF};
    const PolygonRecord line = {points, colours, nullptr, 2};
    BlendAdd(BlendFactor::SrcAlpha);
    DrawLines3D(&line, 2, 0);
    BlendNormal();
}

} // namespace

Task* CreateExplosionEffect(float x, float y, float z, float size) {
    Task* t = CreateTask(kTaskWork, 6, ExplosionExec);
    if (t == nullptr) return nullptr;
    if (t->work == nullptr) {
        DestroyTask(t);
        return nullptr;
    }
    t->work->position = {x, y, z};
    t->work->scale.x = size;
    PlaySound(kExplosionSound, nullptr, 0, 0);
    return t;
}

Task* CreateExplosionEffectAt(Task* at, float size) {
    if (at == nullptr || at->work == nullptr) return nullptr;
    const Vec3 p = at->work->position;
    return CreateExplosionEffect(p.x, p.y, p.z, size);
}

Task* SpawnSpark(const Vec3* position, const Vec3* velocity) {
    // No sparks are made while the game is paused, so callers must be ready for null.
    if (position == nullptr || velocity == nullptr || GameState == PlayState::Pause) return nullptr;
    Task* t = CreateTask(kTaskWork, 6, SparkExec);
    if (t == nullptr) return nullptr;
    if (t->work == nullptr) {
        DestroyTask(t);
        return nullptr;
    }
    t->work->position = *position;
    t->work->scale = *velocity;
    return t;
}

// ---- spin-attack fans ----------------------------------------------------

namespace {

struct FanStyle {
    float firstStep;   // P toward C and D toward B on the first pass
    float drift;       // C away from P and B away from D afterwards
    int32_t life;
    uint8_t c[4][3];   // colour pairs of the P-C edge and the D-B edge
    bool hits;
};
constexpr FanStyle kFanA = {0.4f, 0.01f, 18, {{192, 192, 0}, {0, 0, 255}, {0, 0, 0}, {128, 0, 0}}, true};
constexpr FanStyle kFanB = {0.7f, 0.2f, 12, {{128, 128, 255}, {0, 0, 255}, {0, 0, 0}, {0, 0, 0}}, false};

const CollisionEntry kFanHit = {0, kShapeSphere, 0x40, 0x41, kEntryWorldCentre | kEntryDamageable, {0, 0, 0},
                                6.0f, 0.0f, 0.0f, 0, {0, 0, 0}};
constexpr uint8_t kFanCollisionKind = 4;

// A fan has four corners, and the work block has room for three: D in position, B in scale and C
// in three loose floats. P therefore lives in the small work block.
Vec3* FanP(Task* t) { return &t->smallWork->As<SpinFanWork>()->p; }
// Returns a copy, so a changed C has to be stored again with SetFanC.
Vec3 FanC(const TaskWork* tw) { return {tw->objectFloat, tw->workFloatA, tw->workFloatB}; }
void SetFanC(TaskWork* tw, Vec3 c) {
    tw->objectFloat = c.x;
    tw->workFloatA = c.y;
    tw->workFloatB = c.z;
}

// The fraction is not clamped. RunFan passes a negative one to push a point away from the other.
Vec3 Lerp(Vec3 a, Vec3 b, float t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t}; }

// Blends from the first colour to the second and darkens by 1 - t as well, reaching black at t =
// 1. A channel going from 192 to 0 gives 96 * 0.5 = 48 at t = 0.5. The first channel lands in the
// red byte.
uint32_t FanColour(const uint8_t* a, const uint8_t* b, float t) {
    uint32_t out = 0xFF000000;
    for (int i = 0; i < 3; ++i) {
        const float v = (static_cast<float>(a[i]) + (static_cast<float>(b[i]) - static_cast<float>(a[i])) * t) * (1.0f - t);
        out |= (static_cast<uint32_t>(v < 0.0f ? 0.0f : v) & 0xFF) << (16 - 8 * i);
    }
    return out;
}

void RunFan(Task* task, const FanStyle& style) {
    if (task->work == nullptr || task->smallWork == nullptr) {
        FreeTask(task);
        return;
    }
    // On true the task has been dealt with, and its blocks must not be read after this point.
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    Vec3& p = *FanP(task);
    Vec3& d = tw->position;
    Vec3& b = tw->scale;
    // P, D and B are references into the stored blocks, while C is a local copy that needs writing
    // back.
    Vec3 c = FanC(tw);
    uint32_t& age = task->smallWork->As<SpinFanWork>()->age;
    if (tw->mode == 0) {
        if (style.hits && !InitCollision(task, &kFanHit, 1, kFanCollisionKind)) {
            FreeTask(task);
            return;
        }
        // Pulls the P-D edge toward the C-B edge once, before the first drawing. A step of 0.4
        // shortens each side to 60 percent of its length.
        p = Lerp(p, c, style.firstStep);
        d = Lerp(d, b, style.firstStep);
        tw->mode = 1;
    } else {
        // The negative fraction moves the outer edge away, so the sides grow by a fixed ratio each
        // pass: 1.01 times for style A and 1.2 times for style B.
        c = Lerp(c, p, -style.drift);
        b = Lerp(b, d, -style.drift);
        SetFanC(tw, c);
    }
    if (static_cast<int32_t>(age) >= style.life) {
        FreeTask(task);
        return;
    }
    ++age;
    // The age has just been raised, so the hit is registered on the 9th to 12th passes only. Its
    // centre lies beyond C by 0.6 of the P-C length: with P at 0 and C at 10 it is at 16.
    if (style.hits && age >= 9 && age <= 12) {
        if (CollisionEntry* e = GetCollisionEntry(tw, 0)) {
            e->centre = {c.x + 0.6f * (c.x - p.x), c.y + 0.6f * (c.y - p.y), c.z + 0.6f * (c.z - p.z)};
        }
        RegisterCollision(tw);
    }
    if (LogicPassesLeft != 0) return;
    const float life = static_cast<float>(style.life);
    // The age is at least 1 here, so the unsigned subtraction cannot wrap. The outer edge uses the
    // newer time and is a little further faded; on the last pass t1 is 1 and that edge is black.
    const float t0 = static_cast<float>(age - 1) / life, t1 = static_cast<float>(age) / life;
    // The points go round the outline as B, C, P, D, and the colours below must keep that order.
    const float points[12] = {b.x, b.y, b.z, c.x, c.y, c.z, p.x, p.y, p.z, d.x, d.y, d.z};
    const uint32_t colours[4] = {FanColour(style.c[2], style.c[3], t1), FanColour(style.c[0], style.c[1], t1),
                                 FanColour(style.c[0], style.c[1], t0), FanColour(style.c[2], style.c[3], t0)};
    const PolygonRecord fan = {points, colours, nullptr, 4};
    // The source factor is One because the colours have full alpha; the fade is in the colours
    // themselves, and black adds nothing.
    SetBlendMode(BlendSlot::Source, BlendFactor::One);
    SetBlendMode(BlendSlot::Destination, BlendFactor::One);
    LateDrawTriangleFan3D(&fan, 4, kFanAttr, kLateLightSet0);
    BlendNormal();
}

} // namespace

void TorvySpinFanEffectA(Task* task) { RunFan(task, kFanA); }
void TorvySpinFanEffectB(Task* task) { RunFan(task, kFanB); }

// Variant 0 makes the fan that can hit, and every other value the one that is only drawn. The four
// points are copied, so the caller need not keep them.
Task* CreateTorvySpinFan(int32_t variant, const Vec3* p, const Vec3* d, const Vec3* b, const Vec3* c) {
    if (p == nullptr || d == nullptr || b == nullptr || c == nullptr) return nullptr;
    // The spin attack makes its fans in task list 6.
    Task* t = CreateTask(kTaskWork | kTaskSmallWork, 6, variant == 0 ? TorvySpinFanEffectA : TorvySpinFanEffectB);
    if (t == nullptr) return nullptr;
    if (t->work == nullptr || t->smallWork == nullptr) {
        DestroyTask(t);
        return nullptr;
    }
    *FanP(t) = *p;
    t->work->position = *d;
    t->work->scale = *b;
    SetFanC(t->work, *c);
    return t;
}

// ---- expanding dome ------------------------------------------------------

namespace {

const CollisionEntry kDomeHit = {0, kShapeUprightCylinder, 0x01, 0xEF, kEntryDamageable, {0, 0, 0},
                                 0.0f, 0.0f, 0.0f, 0, {0, 0, 0}};
constexpr uint8_t kDomeCollisionKind = 3;

// Set as the task's destructor. It clears the record after freeing it, so GetTimedCollider cannot
// hand out the old block.
void FreeTimedCollider(Task* task) {
    if (task->smallWork == nullptr) return;
    FreeMemory(SmallWorkRecord<TimedColliderBlock>(task));
    SetSmallWorkRecord(task, nullptr);
}

// The beams of every dome share one record; each beam copies it.
GlowBeamParams DomeBeam = {20, 0.3f, 2.0f, {0xFF, 0xFF, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF, 0x00}, 0, 0.0f, 1.3f};

void SetDomeSize(TaskWork* tw, float size) {
    if (CollisionEntry* e = GetCollisionEntry(tw, 0)) {
        // The collision radius depends on the entry's sizes, so it is worked out again after they
        // change.
        e->a = size;
        e->b = size;
        UpdateCollisionRadius(tw);
    }
}

} // namespace

TimedColliderBlock* GetTimedCollider(Task* task) {
    return SmallWorkRecord<TimedColliderBlock>(task);
}

Task* CreateTimedColliderEffect(const TimedColliderParams* params) {
    if (params == nullptr) return nullptr;
    Task* t = CreateTask(kTaskWork | kTaskSmallWork, 4, RunTimedCollider);
    if (t == nullptr) return nullptr;
    auto* block = t->work != nullptr && t->smallWork != nullptr
                      ? static_cast<TimedColliderBlock*>(AllocMemoryZero(1, sizeof(TimedColliderBlock)))
                      : nullptr;
    if (block == nullptr) {
        DestroyTask(t);
        return nullptr;
    }
    // The record and destructor are in place before InitCollision, so that destroying the task
    // after a failure there can release the block too.
    SetSmallWorkRecord(t, block);
    t->destructor = FreeTimedCollider;
    if (!InitCollision(t, &kDomeHit, 1, kDomeCollisionKind)) {
        DestroyTask(t);
        return nullptr;
    }
    // A shallow copy: the position pointer inside still belongs to the caller. For a dome that
    // follows without kDomeCopyPosition it must stay valid as long as the dome lives.
    block->params = *params;
    block->alpha = 1.0f;
    const int32_t pulse = params->end - params->start;
    // Spreads half a turn over the pulse window, so the sine rises from zero and comes back
    // without going negative. A window of 64 passes gives 512 a pass. An empty window gives 0 and
    // avoids dividing by zero.
    block->pulseRate = pulse > 0 ? 32768 / pulse : 0;
    const int32_t grow = params->growEnd - params->growStart;
    block->sizeStep = grow > 0 ? params->gain / static_cast<float>(grow) : 0.0f;
    // With no position given, the zeroed block leaves the dome at the origin.
    if (params->position != nullptr) block->position = *params->position;
    t->work->position = block->position;
    t->display = DrawTimedCollider;
    return t;
}

void AdvanceBossPulse(TimedColliderBlock* block) {
    block->pulseAngle += block->pulseRate;
    const float swing = std::sin(static_cast<float>(block->pulseAngle) * kAngleToRadians) * block->params.pulseAmplitude;
    if (swing <= 0.0f) return;
    // The shared record is changed just before each beam is made, so a beam's length follows the
    // pulse, longest halfway through the window.
    DomeBeam.length = swing;
    DomeBeam.turnLimit = block->params.beamTurnLimit;
    CreateGlowBeam(&DomeBeam, &block->position);
}

void RunTimedCollider(Task* task) {
    TimedColliderBlock* k = GetTimedCollider(task);
    if (k == nullptr || task->work == nullptr) {
        FreeTask(task);
        return;
    }
    TaskWork* tw = task->work;
    const TimedColliderParams& p = k->params;
    ++k->counter;
    // Both ends must have passed, so the later of the pulse and the fade decides how long the dome
    // lives.
    if (k->counter >= p.end && k->counter >= p.fadeEnd) {
        FreeTask(task);
        return;
    }
    if (k->counter > p.start && k->counter < p.end) {
        AdvanceBossPulse(k);
        if ((k->counter & 3) == 0) SpawnBossSpark(&k->position, k->pulseAngle);
    }
    // The collision is registered in this branch alone, so it depends on kDomeFollow. The copy
    // flag keeps the starting position in place of reading the caller's pointer again.
    if ((p.flags & kDomeFollow) != 0) {
        if ((p.flags & kDomeCopyPosition) == 0 && p.position != nullptr) k->position = *p.position;
        tw->position = k->position;
        RegisterCollision(tw);
    }
    if (k->counter >= p.growStart && k->counter < p.growEnd) {
        k->size += k->sizeStep;
        SetDomeSize(tw, k->size);
    } else if (k->counter >= p.growEnd) {
        // After the growing phase the dome coasts: the step shrinks by 5 percent a pass, adding at
        // most about 20 more steps in total. The collision keeps the size it last had while
        // growing.
        k->size += k->sizeStep;
        k->sizeStep *= 0.95f;
    }
    if (k->counter >= p.fadeStart) {
        // While fading the dome also shrinks by half a percent a pass. The alpha falls in a
        // straight line: with a fade from 100 to 200 it is 0.5 at count 150. An empty fade span
        // gives 0 instead of dividing by zero.
        k->size *= 0.995f;
        const int32_t span = p.fadeEnd - p.fadeStart;
        k->alpha = span > 0 ? 1.0f - static_cast<float>(k->counter - p.fadeStart) / static_cast<float>(span) : 0.0f;
    } else if ((k->counter & 3) == 0) {
        // Picks a point at the dome's radius. The pitch covers a quarter turn, and the absolute
        // height below keeps the sprite at or above the centre.
        const Vec3 dir = TurnByPitchYaw(static_cast<Angle>(Random01() * 16384.0f), RandomAngle(), {0, 0, k->size});
        const Vec3 at = {k->position.x + dir.x, k->position.y + std::fabs(dir.y), k->position.z + dir.z};
        SpawnSpriteFxStatic(&at, 1.0f);
    }
    DrawTimedCollider(task);
}

void DrawTimedCollider(Task* task) {
    const TimedColliderBlock* k = GetTimedCollider(task);
    if (LogicPassesLeft != 0 || k == nullptr || DomeObject == nullptr) return;
    SetTexlist(DomeTexlist);
    if (auto* model = static_cast<Model*>(DomeObject->model); model != nullptr && model->materialCount > 0) {
        // Steps through textures 8 to 15, two counts each. The model is shared by all domes, so
        // this is written again before every drawing.
        model->materials[0].texture = static_cast<uint32_t>(8 + (k->counter / 2) % 8);
    }
    SaveDrawState();
    SetMaterial(k->alpha, k->alpha, k->alpha, k->alpha);
    SetAttrMask(0, kDomeAttr);
    kvSetDrawControl(kvDrawControl | kDomeDrawControl);
    // A size of 126 draws the model at twice its own scale.
    const float s = k->size / 63.0f;
    // The second copy is flipped in y about the dome's centre, which adds the lower half.
    for (const float mirror : {1.0f, -1.0f}) {
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, k->position.x, k->position.y, k->position.z);
        kvScale(nullptr, s, mirror * s, s);
        DrawObjectTree(DomeObject);
        kvPopMatrix1();
    }
    RestoreDrawState();
}

// ---- fog of the first machine boss's level ---------------------------------

void SetStingraxFog() {
    static constexpr float kNearFarByClipLevel[3] = {-3500.0f, -2500.0f, -2000.0f};
    static constexpr float kFarTable = -6500.0f;
    int32_t c = GetClipLevelSetting();
    // A setting outside the table falls back to the first entry, which has the longest range.
    if (c < 0 || c > 2) c = 0;
    CurrentStageFog = {-50.0f, -8000.0f, 0xFF3A5253, 1};
    FogEmulationRangeB[0] = -1.0f;
    FogEmulationRangeB[1] = kFarTable - 1000.0f;
    FogEmulationRangeA[0] = -1.0f;
    // The range shortens as the clip level rises, from -3500 at level 0 to -2000 at level 2. The B
    // range does not depend on it and ends at -7500.
    FogEmulationRangeA[1] = kNearFarByClipLevel[c];
    for (float& scale : StageColourScale) scale = 1.0f;
}
