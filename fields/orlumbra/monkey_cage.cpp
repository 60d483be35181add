/*
 * Runs a cage with a monkey in it, from captivity through the cage's bursting to nothing. While
 * caged, the monkey alternates between walking, facing and turning about on a random timer, with
 * its actions blended into each other. A hit sets a flag according to player 0's character, and a
 * set cage flag makes CageExec throw the bars and door outward as separate pieces. All of this
 * lives in a MonkeyBlock that the task owns through workPtrB, while OrlumbraCageSlots lists the
 * two cages by identifier.
 */
#include "fields/orlumbra/monkey_cage.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/flow/game_state.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "enemies/base/enemy_base.h"
#include "fields/orlumbra/keys.h"
#include "fields/orlumbra/orlumbra_models.h"
#include "fields/orlumbra/story_flags.h"
#include "host/trace.h"
#include "objects/common/target_marker.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/node_matrices.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/kv/motion.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"

uint8_t& CageStateOf(TaskWork* tw) { return tw->spareByteA; }
uint8_t& MonkeyAction(TaskWork* tw) { return tw->spareByteB; }
float& MonkeyFrame(TaskWork* tw) { return tw->workFloatA; }
uint16_t& CageFrames(TaskWork* tw) { return tw->spareWord; }
uint16_t& MonkeyTimer(TaskWork* tw) { return tw->objectHalves[0]; }
uint8_t& MonkeyNextBehaviour(TaskWork* tw) { return tw->objectBytes[2]; }
// Null until MonkeyCageMain has stored its block, and again after FreeCage; the functions that
// take a task test for that.
MonkeyBlock* MonkeyOf(TaskWork* tw) { return static_cast<MonkeyBlock*>(tw->workPtrB); }

namespace {

constexpr float kCageRangeSq = 250000.0f;
constexpr float kGravityStep = 0.027222222f;
constexpr int kBody = 39, kDoor = 38, kPartA = 42, kPartB = 43, kMonkeyPlace = 44;
// Bars fill pieces 0 to 12 in this order and the door comes after them. StartBreaking and DrawCage
// must agree on that mapping.
constexpr int kBars[13] = {27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 41, 40};
constexpr int kTailNode = 37, kTailSegments = 8;
constexpr float kTailStep = 0.6336668f;
// The cage answers to Zibex's attacks through its damage byte; Q-702's shots
// through the same entry with the defence bit cleared.
constexpr CollisionEntry kCageRow = {0, kShapeCapsule, 0x77, 0xE4, 0x400, {0, 13.7f, 2}, 11.0f, 6.5f, 0, 0, {0, 0, 0}};
constexpr int32_t kZibexCageFlag = 153;

// A full turn is 65536, so half of pi gives 16384.
int32_t ToAngle(float radians) { return static_cast<int32_t>(radians * 65536.0f / 6.2831855f); }

// The angle turned toward a target by at most a step; true once there.
bool TurnToward(int32_t& yaw, int32_t target, int32_t step) {
    // Wrapping the difference to 16 bits chooses the shorter way round. From 0 to 40000 it is
    // -25536, so the yaw goes down by one step, not up.
    const auto d = static_cast<int16_t>(target - yaw);
    if (d > step) yaw += step;
    else if (d < -step) yaw -= step;
    else {
        yaw = target;
        return true;
    }
    return false;
}

const ObjectNode* Part(int k) { return Orlumbra.objects[k]; }
// A missing node counts as a zero offset, so positions can still be computed without it.
Vec3 Offset(int k) { return Part(k) != nullptr ? Part(k)->position : Vec3{0.0f, 0.0f, 0.0f}; }
Vec3 Add(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

// The same translation and yaw that DrawCage applies, used to bring positions inside the cage into
// the world for the effects.
Matrix CageMatrix(const TaskWork* tw) {
    Matrix m;
    kvLoadIdentity(&m);
    kvTranslate(&m, tw->position.x, tw->position.y, tw->position.z);
    kvRotateY(&m, tw->rotation.y);
    return m;
}

uint32_t ActionFrames(int action) {
    const Action* a = Orlumbra.builtIn.monkeyActions[action];
    // A missing action or motion counts as 0 frames, which AnimateMonkey takes as a sign not to
    // loop.
    return a != nullptr && a->motion != nullptr ? a->motion->frameCount : 0;
}

void FreeCage(Task* task) {
    TaskWork* tw = task->work;
    if (MonkeyBlock* m = MonkeyOf(tw)) {
        // MonkeyCageMain overwrites the slot without looking, so it may already belong to another
        // cage; only this task's own entry is cleared.
        if (OrlumbraCageSlots[m->identifier] == task) OrlumbraCageSlots[m->identifier] = nullptr;
        FreeMemory(m);
    }
    tw->workPtrB = nullptr;
}

// First carries out the current behaviour, then chooses the next once the timer is at zero and no
// blend is running.
void Behave(TaskWork* tw, MonkeyBlock* m) {
    const bool blending = m->blend.active != 0;
    switch (m->behaviour) {
    case kMonkeyWalk:
        if (blending) break;
        // Asking for the same action again does nothing, so this can be called on each frame of
        // the walk.
        BlendMonkeyAction(tw, kMonkeyWalkAction);
        WalkMonkey(m);
        break;
    case kMonkeyFace:
        if (blending) break;
        // The target depends only on the monkey's place, which does not change here, so the turn
        // comes to an end.
        if (!TurnToward(m->yaw, ToAngle(std::atan2(m->position.z, -m->position.x)), 768)) {
            BlendMonkeyAction(tw, kMonkeyTurnAction);
        }
        break;
    default:
        BlendMonkeyAction(tw, kMonkeyTurnAction);
        if (TurnToward(m->yaw, m->targetYaw, 768)) {
            // Reaching the target ends the turn: with the timer at zero, the choice below moves on
            // to walking as soon as no blend is active.
            MonkeyTimer(tw) = 0;
            MonkeyNextBehaviour(tw) = kMonkeyWalk;
        }
        break;
    }
    uint16_t& timer = MonkeyTimer(tw);
    // A running blend holds the change back. The timer then rests at zero, since the branch below
    // does not decrement it past that.
    if (timer == 0 && m->blend.active == 0) {
        m->behaviour = MonkeyNextBehaviour(tw);
        switch (m->behaviour) {
        case kMonkeyWalk:
            // Walks last between 120 and 720 frames, and the facing spells below between 200 and
            // 560.
            timer = static_cast<uint16_t>(Random01() * 600.0f + 120.0f);
            MonkeyNextBehaviour(tw) = kMonkeyFace;
            // The walk starts from rest, and WalkMonkey builds the speed up again.
            m->speed = 0.0f;
            break;
        case kMonkeyFace:
            timer = static_cast<uint16_t>(Random01() * 360.0f + 200.0f);
            MonkeyNextBehaviour(tw) = Random01() < 0.5f ? kMonkeyTurnAbout : kMonkeyWalk;
            break;
        default:
            // Half a turn, give or take an eighth. From yaw 0, a random value of 0.75 adds 4096 to
            // 32768, and 36864 wraps to -28672.
            m->targetYaw = static_cast<int16_t>(m->yaw + 32768 + static_cast<int32_t>((2.0f * Random01() - 1.0f) * 8192.0f));
            // The largest count stands for no time limit; the turn itself sets the timer to zero
            // when it is done.
            timer = 0xFFFF;
            MonkeyNextBehaviour(tw) = kMonkeyTurnAbout;
            break;
        }
    } else if (timer != 0) {
        --timer;
    }
}

void AnimateMonkey(TaskWork* tw, MonkeyBlock* m) {
    // Looping treats the last frame as the first: with 31 frames, 29.8 advances to 30.25 and wraps
    // to 0.25. With no frames this is -1, and the test below skips loops that would never end.
    const float last = static_cast<float>(ActionFrames(MonkeyAction(tw))) - 1.0f;
    float& frame = MonkeyFrame(tw);
    frame += 0.45f;
    if (last > 0.0f) {
        while (frame >= last) frame -= last;
        while (frame < 0.0f) frame += last;
    }
    m->blend.currentFrame = frame;
    if (m->blend.active != 0) {
        // At 0.06 a frame the weight passes 1 on the 17th frame, and the blend ends.
        m->blend.weight += 0.06f;
        if (m->blend.weight > 1.0f) m->blend.active = 0;
    }
}

void StartBreaking(Task* task, MonkeyBlock* m) {
    TaskWork* tw = task->work;
    const Vec3 body = Offset(kBody);
    for (int k = 0; k < kCagePieceCount; ++k) {
        CagePiece& p = m->pieces[k];
        // Positions are in the cage's frame with the body's offset already added, so DrawCage
        // draws the pieces without adding it again.
        p.position = Add(body, Offset(k < 13 ? kBars[k] : kDoor));
        // Each piece flies away from the cage's origin, faster the farther out it lies, with an
        // extra push upward. One at (10, 20, 0) starts with a velocity of (1, 3, 0).
        p.velocity = {0.1f * p.position.x, 0.1f * p.position.y + 1.0f, 0.1f * p.position.z};
        for (int a = 0; a < 3; ++a) {
            p.angle[a] = 0;
            p.spin[a] = static_cast<int32_t>(Random01() * 4096.0f);
        }
    }
    const Matrix cage = CageMatrix(tw);
    const Vec3 monkeyAt = Add(body, Offset(kMonkeyPlace));
    Vec3 puff;
    // The puff appears at the monkey's place, which has to be turned into world coordinates first.
    kvTransformPoint(&cage, &monkeyAt, &puff);
    SpawnSpriteFxStatic(&puff, 1.0f);
    PlaySound(kCageBurstSound, nullptr, 0, 0);
    m->breaking = 0;
    m->fade = 0.0f;
    CageStateOf(tw) = kCageBreaking;
    host::trace::event("field", "cage " + std::to_string(m->identifier) + " bursts");
}

// Records the hit and leaves the bursting to CageExec, which reads the cage flag right after this
// call.
void Strike(Task* task, MonkeyBlock* m) {
    TaskWork* tw = task->work;
    if ((tw->flags & kWorkDamaged) == 0) return;
    switch (GetPlayerCharacter(0)) {
    case Character::Zibex:
        // Zibex has a flag for the second cage only.
        if (m->identifier == 1) SetEventFlag(kZibexCageFlag);
        break;
    case Character::Q702:
        SetCageFlag(m->identifier, 1);
        DetachLinkedObject(task);
        break;
    default: break;
    }
}

// Moves the pieces by one frame. The position uses the old velocity, then gravity and drag change
// it for the next frame.
void BreakStep(TaskWork* tw, MonkeyBlock* m) {
    // True on frame 0 and every eighth after it, when each piece leaves a puff.
    const bool puffs = m->breaking % 8 == 0;
    const Matrix cage = CageMatrix(tw);
    for (CagePiece& p : m->pieces) {
        p.position = Add(p.position, p.velocity);
        p.velocity.x *= 0.985f;
        p.velocity.z *= 0.985f;
        p.velocity.y = (p.velocity.y - kGravityStep) * 0.985f;
        for (int a = 0; a < 3; ++a) {
            p.angle[a] += p.spin[a];
            // The cast drops the fraction, so the spin dies down to exactly zero.
            p.spin[a] = static_cast<int32_t>(static_cast<float>(p.spin[a]) * 0.96f);
        }
        if (puffs) {
            SpriteFxParams fx{2.0f, 0.0f, 0.0f, 0.0f, 0.0f, {}, {}, 1.0f, 1.0f, 1.0f, 1.0f};
            kvTransformPoint(&cage, &p.position, &fx.position);
            // The velocity is a direction, so it goes through the vector transform and not the
            // point one, which would add the cage's position.
            kvTransformVector(&cage, &p.velocity, &fx.velocity);
            SpawnSpriteFxSpinFromDesc(&fx);
        }
    }
    // Goes from 0 to -1 in 55 frames and stays there.
    m->fade = std::max(-1.0f, m->fade - 0.018181818f);
    // The 240th step ends the breaking, after which nothing is drawn.
    if (++m->breaking > 239) CageStateOf(tw) = kCageGone;
}

void DrawPartAt(int k, uint32_t flags) {
    const ObjectNode* part = Part(k);
    if (part == nullptr || part->model == nullptr) return;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, part->position.x, part->position.y, part->position.z);
    DrawModelCulledSorted(static_cast<Model*>(part->model), flags, 1.0f);
    kvPopMatrix1();
}

// Mixes the matrices element by element: weight 0 gives a and weight 1 gives b.
Matrix Lerp(const Matrix& a, const Matrix& b, float w) {
    Matrix r;
    for (int i = 0; i < 16; ++i) r.m[i] = a.m[i] + (b.m[i] - a.m[i]) * w;
    return r;
}

void DrawTail(TaskWork* tw, const Matrix& base) {
    Model* segment = Orlumbra.builtIn.monkeyTail[0];
    Model* tip = Orlumbra.builtIn.monkeyTail[1];
    if (segment == nullptr || tip == nullptr) return;
    // The bend at one joint swings between 512 and 2560 about every 32 frames. Over eight joints
    // the tail curls by 22.5 to 112.5 degrees in all.
    const auto bend = static_cast<int32_t>(kvSin(static_cast<int32_t>(CageFrames(tw) * 2073.6f)) * 1024.0f + 1536.0f);
    kvPushMatrix(&base);
    for (int k = 0; k < kTailSegments; ++k) {
        kvPushMatrix(nullptr);
        // The scale has its own push and pop, so it shapes this segment without shortening the
        // step to the next or distorting the later joints.
        kvScale(nullptr, 0.4f, 1.0f, 1.0f);
        DrawModel(segment);
        kvPopMatrix1();
        kvTranslate(nullptr, kTailStep, 0.0f, 0.0f);
        // Rotations add up along the chain, which is what makes the tail curl and not merely tilt.
        kvRotateZ(nullptr, bend);
    }
    kvScale(nullptr, 0.8f, 1.0f, 1.0f);
    DrawModel(tip);
    kvPopMatrix1();
}

void DrawMonkey(TaskWork* tw, MonkeyBlock* m) {
    ObjectNode* monkey = Orlumbra.builtIn.monkey;
    const Action* now = Orlumbra.builtIn.monkeyActions[std::min<int>(MonkeyAction(tw), kMonkeyActionCount - 1)];
    if (monkey == nullptr || now == nullptr) return;
    const Vec3 at = Add(Offset(kMonkeyPlace), m->position);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, at.x, at.y, at.z);
    kvRotateY(nullptr, m->yaw);
    SetTexlist(Orlumbra.builtIn.monkeyTexlist);
    Matrix here;
    // Taken after the monkey's own translation and yaw, because the tail's node is computed
    // relative to it.
    kvGetMatrix(&here);
    const Action* before = Orlumbra.builtIn.monkeyActions[std::min<int>(m->blend.previousAction, kMonkeyActionCount - 1)];
    // Without the tail's node the tail hangs from the monkey's own place.
    Matrix tail = here;
    if (m->blend.active != 0 && before != nullptr) {
        MotionBlend blend{before->motion, now->motion, m->blend.previousFrame, MonkeyFrame(tw)};
        DrawObjectMotionBlendSorted(monkey, &blend, m->blend.weight, 0);
        // Filled in beforehand so that both ends of the mix hold a usable matrix even if a node
        // calculation yields nothing.
        m->tailBase[0] = m->tailBase[1] = here;
        CalcMotionNodeMatrices(&here, before, m->blend.previousFrame, kTailNode, &m->tailBase[0]);
        CalcMotionNodeMatrices(&here, now, MonkeyFrame(tw), kTailNode, &m->tailBase[1]);
        // Uses the same weight as the body's blend, so the tail stays attached while the pose
        // changes.
        tail = Lerp(m->tailBase[0], m->tailBase[1], m->blend.weight);
    } else {
        DrawAction(now, MonkeyFrame(tw));
        CalcMotionNodeMatrices(&here, now, MonkeyFrame(tw), kTailNode, &tail);
    }
    kvPopMatrix1();
    // Comes after the pop because DrawTail pushes the complete matrix it is given.
    DrawTail(tw, tail);
}

void DrawCage(Task* task) {
    TaskWork* tw = task->work;
    MonkeyBlock* m = MonkeyOf(tw);
    const uint8_t state = CageStateOf(tw);
    if (m == nullptr || state == kCageGone) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y != 0) kvRotateY(nullptr, tw->rotation.y);
    if (state == kCageCaged) {
        const Vec3 body = Offset(kBody);
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, body.x, body.y, body.z);
        if (Part(kBody) != nullptr && Part(kBody)->model != nullptr) {
            DrawModelCulledSorted(static_cast<Model*>(Part(kBody)->model), 1, 1.0f);
        }
        for (int bar : kBars) DrawPartAt(bar, 1);
        if (const ObjectNode* door = Part(kDoor); door != nullptr && door->model != nullptr) {
            kvPushMatrix(nullptr);
            kvTranslate(nullptr, door->position.x, door->position.y, door->position.z);
            // Turns the door about its own node, which is why it is not drawn through DrawPartAt.
            kvRotateY(nullptr, m->doorSwing);
            DrawModelCulledSorted(static_cast<Model*>(door->model), 1, 1.0f);
            kvPopMatrix1();
        }
        DrawPartAt(kPartA, 4);
        DrawPartAt(kPartB, 4);
        // Drawn last in this branch because it switches to the monkey's texture list, while the
        // cage parts need the stage object's.
        DrawMonkey(tw, m);
        kvPopMatrix1();
    } else {
        for (int k = 0; k < kCagePieceCount; ++k) {
            const ObjectNode* part = Part(k < 13 ? kBars[k] : kDoor);
            if (part == nullptr || part->model == nullptr) continue;
            const CagePiece& p = m->pieces[k];
            kvPushMatrix(nullptr);
            kvTranslate(nullptr, p.position.x, p.position.y, p.position.z);
            kvRotateX(nullptr, p.angle[0]);
            kvRotateY(nullptr, p.angle[1]);
            kvRotateZ(nullptr, p.angle[2]);
            DrawModelCulledSorted(static_cast<Model*>(part->model), 1, 1.0f);
            kvPopMatrix1();
        }
        SetMaterial(0.0f, m->fade, m->fade, m->fade);
        DrawPartAt(kPartA, 0);
        DrawPartAt(kPartB, 0);
        ResetMaterial();
    }
    kvPopMatrix1();
}

void CageExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kCageRangeSq)) return;
    TaskWork* tw = task->work;
    MonkeyBlock* m = MonkeyOf(tw);
    if (m == nullptr) return;
    switch (CageStateOf(tw)) {
    case kCageCaged:
        Behave(tw, m);
        AnimateMonkey(tw, m);
        // Swings the door up to 56.25 degrees either way, once in about 205 frames.
        m->doorSwing = static_cast<int32_t>(10240.0f * kvSin(CageFrames(tw) * 320));
        Strike(task, m);
        // Reads the flag and not the hit, so the cage also bursts when the flag was set elsewhere.
        // Leaving the caged state means this happens once.
        if (GetCageFlag(m->identifier) != 0) StartBreaking(task, m);
        RegisterCollision(tw);
        ++CageFrames(tw);
        break;
    case kCageBreaking: BreakStep(tw, m); break;
    // A cage that is gone neither draws nor collides, but its task stays until it is out of range.
    default: return;
    }
    DrawCage(task);
}

} // namespace

void WalkMonkey(MonkeyBlock* m) {
    // Yaw 0 walks toward -z. The step uses the speed from before the update below, so a walk's
    // first frame does not move the monkey.
    const Vec3 move = {-m->speed * kvSin(m->yaw), 0.0f, -m->speed * kvCos(m->yaw)};
    m->position.x += move.x;
    m->position.z += move.z;
    // Would level off at 0.285, but the cap holds it to 0.24, reached after about 36 frames from
    // rest.
    m->speed = std::min(0.24f, m->speed * 0.95f + 0.01425f);
    const float x = m->position.x, z = m->position.z;
    const float r2 = x * x + z * z;
    if (r2 <= kMonkeyCircle * kMonkeyCircle) return;
    // Past the circle, the monkey is put back on its rim along the line from the centre. The
    // radius is greater than zero here, so the division is sound.
    const float s = kMonkeyCircle / std::sqrt(r2);
    m->position.x = x * s;
    m->position.z = z * s;
    const float px = m->position.x, pz = m->position.z;
    const float c = move.z * px - move.x * pz;
    const int32_t target = c >= 0.0f ? ToAngle(std::atan2(px, pz)) : ToAngle(std::atan2(-px, -pz));
    TurnToward(m->yaw, target, 1024);
}

void BlendMonkeyAction(TaskWork* tw, int action) {
    MonkeyBlock* m = MonkeyOf(tw);
    // Without this test, repeated calls for the current action would restart the blend and never
    // let it finish.
    if (m == nullptr || MonkeyAction(tw) == action) return;
    m->blend.active = 1;
    m->blend.weight = 0.0f;
    m->blend.previousAction = MonkeyAction(tw);
    // The outgoing action is held at this frame for the whole blend; only the new one advances.
    m->blend.previousFrame = MonkeyFrame(tw);
    MonkeyAction(tw) = static_cast<uint8_t>(action);
    MonkeyFrame(tw) = 0.0f;
    m->blend.currentFrame = 0.0f;
}

void MonkeyCageMain(Task* task) {
    TaskWork* tw = task->work;
    if (AllocEnemyWork(task, tw) == nullptr) return;
    task->display = DrawCage;
    task->destructor = FreeCage;
    InitCollision(task, &kCageRow, 1, 2);
    if (tw->collision != nullptr) {
        tw->collision->radius = 50.0f;
        // Changes this cage's own entry and leaves the shared constant row as it is.
        if (GetPlayerCharacter(0) == Character::Q702) tw->collision->entries[0].damage &= static_cast<uint8_t>(~0x04);
    }
    CageFrames(tw) = 0;
    MonkeyTimer(tw) = 240;
    MonkeyNextBehaviour(tw) = kMonkeyFace;
    auto* m = static_cast<MonkeyBlock*>(AllocMemoryZero(1, sizeof(MonkeyBlock)));
    if (m == nullptr) {
        FreeTask(task);
        return;
    }
    // Must be stored before BlendMonkeyAction, which finds the block through the work and does
    // nothing without it.
    tw->workPtrB = m;
    MonkeyAction(tw) = 0;
    BlendMonkeyAction(tw, kMonkeyWalkAction);
    // Clamped to the two slots, so a placement value of 3 becomes cage 1.
    m->identifier = std::clamp(static_cast<int32_t>(tw->scale.x), 0, 1);
    OrlumbraCageSlots[m->identifier] = task;
    // A cage opened earlier starts as gone, with no burst and nothing drawn.
    CageStateOf(tw) = GetCageFlag(m->identifier) != 0 ? kCageGone : kCageCaged;
    tw->mode = 1;
    task->exec = CageExec;
    CageExec(task);
}
