/*
 * Steps and draws a lizard that creeps while faded out and attacks while visible. EnemyLeonExec
 * runs one entry of kLeonModes per step; the modes build on shared helpers for movement, head and
 * animation, and on drawLeon, which also steps the tail, the blend and the tongue's collision
 * shapes. The hiding flag set by the modes drives alpha late in the exec, and alpha in turn
 * decides when creeping may turn into attacking and when the body collides. Setting subMode to 0
 * asks for a blend into the next body action; drawLeon sets it to 1 when that blend is done.
 */
#include "enemies/kinds/leon.h"

#include <cmath>
#include <iterator>

#include "characters/brakklod/brakklod.h"
#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stage_lights.h"
#include "core/flow/main_loop.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "enemies/base/enemy_base.h"
#include "objects/common/object_helpers.h"
#include "objects/effects/effect_tasks.h"
#include "objects/ground_query.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/music.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"

EnemyLeonModelSet EnemyLeonModels;

namespace {

// Squares of 700, 300 and 40 units, so they compare directly with squared distances.
constexpr float kLeonRangeSq = 490000.0f;
constexpr float kWakeRangeSq = 90000.0f;
constexpr float kNearTargetSq = 1600.0f;
constexpr uint32_t kHomeBoundTarget = 53;   // put back home when it drops
constexpr uint8_t kAimsAtPlayers = 0x20;
constexpr uint8_t kBodyVisible = 0x01;      // strength 1, defence 0
constexpr uint8_t kBodyFaded = 0x0C;        // strength 0, defence 3

// The order matters: LeonTailStep switches entries 1 and 2 by index, and placeTongueShape writes
// entry 2. Both tongue entries start disabled. The last one is centred in world space, so its
// position here is only a placeholder.
const CollisionEntry kLeonShapes[3] = {
    {0, kShapeUprightCylinder, 0, kAimsAtPlayers | kBodyVisible, kEntryDamageable, {-4, 0.8f, 0}, 10, 8.5f, 0, 0, {0, 0, 0}},
    {0, kShapeCapsule, 0, kAimsAtPlayers | 0x01, kEntryDamageable | kEntryDisabled, {-25, 7, 0}, 2, 1, 0, 0, {0, 0, 0}},
    {0, kShapeCapsule, 0, kAimsAtPlayers | 0x01, kEntryDamageable | kEntryDisabled | kEntryWorldCentre, {0, 0, 0}, 2, 0.85f, 0, 0, {0, 0, 0}},
};

// Counts exec steps and runs on across mode changes. LeonAnimationStep zeroes it when the head's
// motion ends, and the waits of 20 and 60 steps are measured on it.
uint16_t& frameCounter(TaskWork* tw) { return tw->spareWord; }
uint8_t& shots(TaskWork* tw) { return tw->spareByteB; }
const Action* action(const void* p) { return static_cast<const Action*>(p); }
float motionLength(const Action* a) {
    return a != nullptr && a->motion != nullptr ? static_cast<float>(a->motion->frameCount) : 0.0f;
}
int32_t approachAngle(int32_t from, int32_t to, int32_t step) { return static_cast<int32_t>(AngleApproach(from, to, step)); }
int32_t clampAngle(int32_t a, int32_t lo, int32_t hi) { return a < lo ? lo : (a > hi ? hi : a); }
// A signed 16-bit angle.
int32_t signedAngle(int32_t a) { return static_cast<int16_t>(a & 0xFFFF); }

// Leaves subMode and the frame counter alone; a caller that wants a blend on entering the mode
// must clear subMode itself.
void setMode(TaskWork* tw, EnemyWork* ew, int8_t mode) {
    ew->leon.prevMode = static_cast<uint8_t>(tw->mode);
    tw->mode = mode;
}

void setEntryEnabled(TaskWork* tw, int32_t entry, bool on) {
    if (tw->collision == nullptr || entry >= tw->collision->entryCount) return;
    uint32_t& f = tw->collision->entries[entry].flags;
    f = on ? (f & ~kEntryDisabled) : (f | kEntryDisabled);
}

// Unseen, it heads for its slot beside player 0; seen, for the player; too
// far from home, home.
void LeonChooseTarget(TaskWork* tw, EnemyWork* ew) {
    if (IsPointOnScreen(&tw->position)) {
        tw->flags |= kLeonOnScreen;
    } else {
        // Leaving the screen also drops the aim at the player, so the next target is the slot
        // beside player 0 again.
        tw->flags &= static_cast<uint16_t>(~(kLeonOnScreen | kLeonAiming));
    }
    if ((tw->flags & kLeonAiming) && PlayerTaskWorks[0] != nullptr) {
        ew->targetPos = PlayerTaskWorks[0]->position;
    } else {
        EnemySetTargetNearPlayer(tw, ew, 0, ew->leon.nearSlot);
    }
    // Tested last so that it overrides both other targets. moveRange already holds 100 more than
    // the placed value: a placed 50 gives 150 here, and the lizard turns home beyond 250 units.
    if (EnemyDistToHome(tw, ew) > ew->leon.moveRange + 100.0f) ew->targetPos = ew->homePos;
}

// Turns the head toward the target in limited steps, relative to the body. During the attack
// motion it does nothing, so the head keeps its aim while the tongue is out.
void LeonAimHead(TaskWork* tw, EnemyWork* ew) {
    if (tw->flags & kLeonAttackMotion) return;
    LeonWords& l = ew->leon;
    const float dx = ew->targetPos.x - tw->position.x, dy = ew->targetPos.y - tw->position.y,
                dz = ew->targetPos.z - tw->position.z;
    const auto pitch = static_cast<int32_t>(std::atan2(dy, std::sqrt(dx * dx + dz * dz)) * 65536.0f / 6.2831855f);
    // Angles have 65536 units to a turn, and a target above gives a negative head pitch. One 45
    // degrees up asks for -0x2000 and is held at -0x1000, or 22.5 degrees; downward the limit is
    // about 79 degrees.
    l.headPitch = approachAngle(l.headPitch, clampAngle(-pitch, -0x1000, 0x37FF), 0x160);
    l.headPitch = signedAngle(l.headPitch);
    EnemyAngleToTarget(tw, ew);
    const int32_t off = clampAngle(-AngleDiff(ew->wantedAngle, tw->rotation.y), -0x2000, 0x2FFF);
    l.headYaw = signedAngle(approachAngle(l.headYaw, off, 0x1A0));
}

// Sets the horizontal velocity afresh from the heading, while the vertical one builds up by 0.18 a
// step as gravity. Callers run EnemyPhysicsStep right after it. Beyond 40 units from the target
// both the pace and the crawl animation quicken together.
void LeonCrawlMove(TaskWork* tw, EnemyWork* ew) {
    const float dx = ew->targetPos.x - tw->position.x, dz = ew->targetPos.z - tw->position.z;
    float speed = 0.4f;
    ew->leon.animSpeed = 1.1f;
    if (dx * dx + dz * dz > kNearTargetSq) {
        speed = 0.5f;
        ew->leon.animSpeed = 2.5f;
    }
    ew->velocity.x = kvCos(tw->rotation.y) * speed;
    ew->velocity.z = -kvSin(tw->rotation.y) * speed;
    ew->velocity.y -= 0.18f;
    tw->position.x += ew->velocity.x;
    tw->position.y += ew->velocity.y;
    tw->position.z += ew->velocity.z;
}

// Moves the tongue like a spring: the pull back grows with the length. Launched at speed 4, it
// peaks at a length near 54 and is back below 1 after roughly 40 steps, which ends the shot and
// counts it.
void LeonTongueStep(TaskWork* tw, EnemyWork* ew) {
    LeonWords& l = ew->leon;
    // The attack motion advances 0.3 a frame, so the half-frame window is hit once on the way
    // past, at about 14.7. A larger step could jump over it and no tongue would come out.
    if ((tw->flags & kLeonTongueOut) == 0 && l.animFrame > 14.5f && l.animFrame < 15.0f) {
        l.tongueSpeed = 4.0f;
        tw->flags |= kLeonTongueOut;
    }
    l.tongueSpeed -= l.tongueLength * 0.0055f;
    l.tongueLength += l.tongueSpeed;
    if ((tw->flags & kLeonTongueOut) && l.tongueLength < 1.0f) {
        l.tongueLength = 1.0f;
        l.tongueSpeed = 0.0f;
        tw->flags &= static_cast<uint16_t>(~kLeonTongueOut);
        ++shots(tw);
    }
}

void LeonAnimationStep(TaskWork* tw, EnemyWork* ew) {
    LeonWords& l = ew->leon;
    const Action* body = action(ew->bodyAction.action);
    if (tw->mode == kLeonCreeping) {
        l.animFrame += l.animSpeed;
        l.headFrame = 0.0f;
    } else if (tw->mode == kLeonAttacking) {
        if (frameCounter(tw) > 20) tw->flags |= kLeonAttackMotion;
        // Body and head hold at frame 15 for as long as the tongue is out, then play on. That
        // leaves the launch window behind, so the same pass through the motion does not fire
        // again.
        if ((tw->flags & kLeonAttackMotion) && (l.animFrame < 15.0f || (tw->flags & kLeonTongueOut) == 0)) {
            l.animFrame += 0.3f;
            l.headFrame += 0.3f;
        }
        const float headLength = motionLength(EnemyLeonModels.head);
        // The end of the head's motion ends the attack, since modeAttacking watches this flag. A
        // missing head has length 0, so the test passes at once and the attack stops on its first
        // animation step; the inner check keeps fmod from dividing by that zero.
        if (l.headFrame >= headLength) {
            l.headFrame = headLength > 0.0f ? std::fmod(l.headFrame, headLength) : 0.0f;
            tw->flags &= static_cast<uint16_t>(~kLeonAttackMotion);
            frameCounter(tw) = 0;
        }
        LeonTongueStep(tw, ew);
    }
    const float length = motionLength(body);
    if (length > 0.0f && l.animFrame >= length) l.animFrame = std::fmod(l.animFrame, length);
    l.tailPhase += 0x880;
}

// The tongue shape lies along the head's aim from the tongue root.
void placeTongueShape(TaskWork* tw, EnemyWork* ew) {
    if (tw->collision == nullptr || tw->collision->entryCount < 3) return;
    const int32_t yaw = tw->rotation.y + ew->leon.headYaw;
    const float c = kvCos(tw->rotation.y), s = kvSin(tw->rotation.y);
    // The same offset as entry 1's centre, 25 units along the body and 7 up, worked out in world
    // space because entry 2 does not follow the body.
    const Vec3 root{tw->position.x - 25.0f * c, tw->position.y + 7.0f, tw->position.z + 25.0f * s};
    // The centre sits half the shape's length out from the root: a tongue length of 20 gives a
    // shape of 17 centred 8.5 units away.
    const float half = ew->leon.tongueLength * 0.85f * 0.5f;
    CollisionEntry& e = tw->collision->entries[2];
    e.centre = {root.x - kvCos(yaw) * half, root.y, root.z + kvSin(yaw) * half};
    e.b = ew->leon.tongueLength * 0.85f;
    e.rotation[1] = yaw;
}

// Straightens the tail quickly while the tongue is out and lets it curl again slowly: 9 steps from
// 6.5 down to -0.6 degrees, 29 steps back. The tongue's two collision entries are switched here
// too, so they follow the tongue flag whenever the tail is stepped.
void LeonTailStep(TaskWork* tw, EnemyWork* ew) {
    LeonWords& l = ew->leon;
    const bool out = (tw->flags & kLeonTongueOut) != 0;
    if (!out) {
        l.tailCurl = l.tailCurl + 0.25f > 6.5f ? 6.5f : l.tailCurl + 0.25f;
        l.tailWave = l.tailWave + 0x20 > 0x1100 ? 0x1100 : l.tailWave + 0x20;
    } else {
        l.tailCurl = l.tailCurl - 0.8f < -0.6f ? -0.6f : l.tailCurl - 0.8f;
        l.tailWave = l.tailWave - 0x200 < 0x200 ? 0x200 : l.tailWave - 0x200;
    }
    setEntryEnabled(tw, 1, out);
    setEntryEnabled(tw, 2, out);
}

// Both drawings: the pause display only draws, the exec also steps the
// blend and the tail.
void drawLeon(Task* task, bool blend, bool advance) {
    TaskWork* tw = task->work;
    EnemyWork* ew = EnemyWorkOf(task);
    if (ew == nullptr) return;
    LeonWords& l = ew->leon;
    if (advance) {
        UpdateEnemySquash(tw, ew);
        if (GameState != PlayState::Pause) LeonTailStep(tw, ew);
        placeTongueShape(tw, ew);
    }
    const Action* body = action(ew->bodyAction.action);
    const Action* next = action(ew->bodyAction.nextAction);
    // Read before the blend is stepped, like the two actions above, so the frame that finishes the
    // blend still draws the old pair.
    const float ratio = ew->kindWord0.f;
    if (advance && blend && GameState != PlayState::Pause) {
        // Fifteen steps of 0.07 pass 1, which completes the blend: the next action becomes the
        // current one, starts at frame 0, and subMode 1 lets the modes go on.
        ew->kindWord0.f += 0.07f;
        if (ew->kindWord0.f > 1.0f) {
            ew->kindWord0.f = 0.0f;
            l.animFrame = 0.0f;
            tw->subMode = 1;
            ew->bodyAction.action = ew->bodyAction.nextAction;
        }
    }
    // Drawing stops here, after the state has been stepped. Moving this test up would freeze the
    // tail, the tongue shape and the blend whenever the lizard is off screen or logic passes
    // remain.
    if (LogicPassesLeft != 0 || !CheckObjectVisible(&tw->position, 10.0f)) return;
    DrawTexlist = EnemyLeonModels.texlist;
    SetMaterial(l.alpha, 0.0f, 0.0f, 0.0f);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    kvRotateY(nullptr, 0x4000);
    // Depth takes scale.x because scale.z is no size here: EnemyLeonInit reads the move range from
    // it and then sets it to 0, which would flatten the model.
    kvScale(nullptr, 1.5f * tw->scale.x, 1.5f * tw->scale.y, 1.5f * tw->scale.x);
    kvTranslate(nullptr, 0.0f, 0.0f, 3.0f);
    if (blend && body != nullptr && next != nullptr && body->motion != nullptr && next->motion != nullptr) {
        MotionBlend mb{body->motion, next->motion, l.animFrame, 0.0f};
        const MotionBlendAction rec{body->object, &mb};
        DrawMotionBlend(&rec, ratio);
    } else if (body != nullptr) {
        DrawAction(body, l.animFrame);
    }
    // The head, turned by its aim, with the tongue out of its mouth.
    kvPushMatrix(nullptr);
    if (l.headYaw) kvRotateY(nullptr, l.headYaw);
    if (l.headPitch) kvRotateX(nullptr, l.headPitch);
    if (EnemyLeonModels.head != nullptr) DrawAction(EnemyLeonModels.head, l.headFrame);
    if (tw->flags & kLeonTongueOut) {
        kvPushMatrix(nullptr);
        // The stretch is popped before the tip is drawn, so the tip keeps its shape and is only
        // moved out: a length of 20 puts it at 23.
        kvScale(nullptr, 1.0f, 1.0f, l.tongueLength);
        if (EnemyLeonModels.tongue != nullptr) DrawModel(EnemyLeonModels.tongue);
        kvPopMatrix1();
        kvTranslate(nullptr, 0.0f, 0.0f, l.tongueLength * 1.1f + 1.0f);
        if (EnemyLeonModels.tongueTip != nullptr) DrawModel(EnemyLeonModels.tongueTip);
    }
    kvPopMatrix1();
    // Nine tail segments, curled and waved.
    int32_t phase = l.tailPhase;
    // No matrix is pushed between segments, so each one hangs from the last and the bends add up:
    // 6.5 degrees apiece makes 58.5 at the ninth. The phase moves an eighth of a turn per segment,
    // which spreads one full wave over the tail.
    for (int i = 0; i < 9 && EnemyLeonModels.tailSegment != nullptr; ++i) {
        kvTranslate(nullptr, 0.0f, 0.0f, -2.0f);
        kvRotateX(nullptr, static_cast<int32_t>(l.tailCurl * 182.04445f));
        kvRotateY(nullptr, static_cast<int32_t>(kvSin(phase) * static_cast<float>(l.tailWave) * 0.2f));
        DrawModel(EnemyLeonModels.tailSegment);
        phase += 0x2000;
    }
    kvPopMatrix1();
    ResetMaterial();
}

// Sets the display callback to the same kind of drawing, so a redraw between execs shows the pose
// of this step without advancing it.
void crawlDrawing(Task* task) {
    task->display = LeonDisplayCrawl;
    drawLeon(task, false, true);
}

void blendDrawing(Task* task) {
    task->display = LeonDisplayBlend;
    drawLeon(task, true, true);
}

// ---- modes ----

void modeWaiting(Task* task, TaskWork* tw, EnemyWork* ew) {
    // The lizard picks no target yet; it crawls along its present heading until player 0 comes
    // within 300 units.
    LeonAnimationStep(tw, ew);
    LeonCrawlMove(tw, ew);
    EnemyPhysicsStep(tw, ew);
    crawlDrawing(task);
    if (EnemyDistSqToPlayer(tw, 0) < kWakeRangeSq) setMode(tw, ew, kLeonCreeping);
}

void modeCreeping(Task* task, TaskWork* tw, EnemyWork* ew) {
    LeonWords& l = ew->leon;
    LeonChooseTarget(tw, ew);
    EnemyTurnToTarget(tw, ew);
    LeonAimHead(tw, ew);
    LeonCrawlMove(tw, ew);
    EnemyPhysicsStep(tw, ew);
    LeonAnimationStep(tw, ew);
    if (tw->subMode == 0) {
        blendDrawing(task);
    } else if (l.alpha > -0.99f) {
        crawlDrawing(task);
    } else {
        // Fully faded, the exec draws nothing, so the tail and the tongue shape rest as well.
        task->display = LeonDisplayCrawl;
    }
    // Shows itself once it is on screen, near its target and has waited long enough. After an
    // attack that ran to the end of the head's motion the counter starts at 0, and a full fade
    // takes 56 steps, so the sudden turn to face the player happens unseen.
    if (frameCounter(tw) > 60 && (tw->flags & (kLeonOnScreen | kLeonHiding)) == (kLeonOnScreen | kLeonHiding) &&
        EnemyDistSqToTarget(tw, ew) < l.searchRange * l.searchRange) {
        tw->flags = static_cast<uint16_t>((tw->flags & ~kLeonHiding) | kLeonAiming);
        EnemyAngleToPlayer(tw, ew, 0);
        tw->rotation.y = ew->wantedAngle;
    }
    // Fading in from -1 to -0.1 takes 75 steps at 0.012. Only then does the blend from crawl to
    // attack begin.
    if ((tw->flags & kLeonHiding) == 0 && l.alpha > -0.1f) {
        setMode(tw, ew, kLeonAttacking);
        shots(tw) = 0;
        ew->bodyAction.action = EnemyLeonModels.crawl;
        ew->bodyAction.nextAction = EnemyLeonModels.attack;
        tw->flags &= static_cast<uint16_t>(~kLeonAttackMotion);
        tw->subMode = 0;
    }
}

// Does not call LeonCrawlMove, so it takes no step along its heading. While subMode is 0 the blend
// plays and the early return holds back both the attack motion and the tests that end the mode.
void modeAttacking(Task* task, TaskWork* tw, EnemyWork* ew) {
    if (PlayerTaskWorks[0] != nullptr) ew->targetPos = PlayerTaskWorks[0]->position;
    LeonAimHead(tw, ew);
    EnemyPhysicsStep(tw, ew);
    if (tw->subMode == 0) {
        blendDrawing(task);
        return;
    }
    LeonAnimationStep(tw, ew);
    crawlDrawing(task);
    if (shots(tw) > 2 || (tw->flags & kLeonAttackMotion) == 0) {
        setMode(tw, ew, kLeonCreeping);
        shots(tw) = 0;
        // The current action is still the attack, so creeping opens with a blend from it back to
        // the crawl.
        ew->bodyAction.nextAction = EnemyLeonModels.crawl;
        tw->subMode = 0;
        tw->flags = static_cast<uint16_t>((tw->flags & ~kLeonAttackMotion) | kLeonHiding);
    }
}

// Keeps the place of kLeonIdle in the table, so the entries after it stay in step with the enum.
void modeIdle(Task*, TaskWork*, EnemyWork*) {}

void destroy(TaskWork* tw, EnemyWork* ew) {
    setMode(tw, ew, kLeonDestroyed);
    // Clears the stun count in the second byte and sets the third to 1: 0xAABBCCDD becomes
    // 0xAA0100DD.
    tw->objectWord = (tw->objectWord & 0xFF0000FFu) | 0x00010000u;
    tw->scale.z = 0.35f;
}

void modeStunned(Task* task, TaskWork* tw, EnemyWork* ew) {
    if (EnemyCheckDamaged(tw, ew)) {
        destroy(tw, ew);
        return;
    }
    LeonCrawlMove(tw, ew);
    EnemyPhysicsStep(tw, ew);
    LeonAnimationStep(tw, ew);
    crawlDrawing(task);
    // The second byte of objectWord counts the steps; from 0, the twelfth destroys the lizard.
    auto count = static_cast<uint8_t>(tw->objectWord >> 8);
    ++count;
    tw->objectWord = (tw->objectWord & 0xFFFF00FFu) | (static_cast<uint32_t>(count) << 8);
    if (count > 11) destroy(tw, ew);
}

void modeDestroyed(Task* task, TaskWork* tw, EnemyWork*) {
    const Vec3 p = tw->position;
    if (const EnemyWork* hunt = EnemyWorkOf(task)) {
        CollectHuntTarget(static_cast<uint32_t>(hunt->leon.huntTargetId), &p);
    }
    CreateExplosionEffect(p.x, p.y + 5.0f, p.z, 1.4f);
    SpawnEnemyPieces(tw, 8);
    SpawnEnemyCreature(p.x, p.y + 15.0f, p.z);
    task->display = NullFunction;
    KillObjectAndForget(task);
}

using LeonModeStep = void (*)(Task*, TaskWork*, EnemyWork*);
// Indexed by LeonMode, so the order must match the enum.
constexpr LeonModeStep kLeonModes[] = {modeWaiting, modeCreeping, modeAttacking, modeIdle, modeStunned, modeDestroyed};

// Stopped: a white ring of radius 100 shows where it waits.
void LeonStillDisplay(Task* task) {
    const TaskWork* tw = task->work;
    for (int i = 0; i < 32; ++i) {
        // 0x800 is a 32nd of the 65536 units in a turn, so the last segment closes the ring.
        const int32_t a = i * 0x800, b = (i + 1) * 0x800;
        DrawLine3D(tw->position.x + 100.0f * kvCos(a), tw->position.y, tw->position.z - 100.0f * kvSin(a),
                   tw->position.x + 100.0f * kvCos(b), tw->position.y, tw->position.z - 100.0f * kvSin(b));
    }
    if (EnemyLeonModels.crawl != nullptr && LogicPassesLeft == 0) {
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
        DrawAction(EnemyLeonModels.crawl, 1.0f);
        kvPopMatrix1();
    }
}

} // namespace

void EnemyLeonInit(Task* task) {
    TaskWork* tw = task->work;
    InitCollision(task, kLeonShapes, 3, 3);
    if (tw->collision != nullptr) SetCollisionRadius(tw->collision, 60.0f);
    EnemyWork* ew = AllocEnemyWork(task, tw);
    if (ew == nullptr) return;
    LeonWords& l = ew->leon;
    // The placement carries the hunt target's number in rotation.z and the two ranges in scale.
    // They must be read before scale is reset and rotation.z takes the floor's tilt.
    l.huntTargetId = static_cast<uint32_t>(tw->rotation.z);
    l.searchRange = tw->scale.y + 100.0f;
    l.moveRange = tw->scale.z + 100.0f;
    tw->scale = {1.0f, 1.0f, 0.0f};
    int32_t angles[3] = {0, 0, 0};
    const float h = EnemyFloorBelowPlacement(tw, angles);
    if (h != kNoFloorHeight) tw->position.y = h + 0.5f;
    tw->rotation.x = angles[0];
    tw->rotation.z = angles[2];
    ew->flags |= kEnemyLedgeStop;
    ew->turnSpeed = 224;
    ew->wallBounce = 1.0f;
    ew->landingFriction = 1.0f;
    ew->spareFactor = 1.0f;
    ew->queryOffset = {0.0f, 8.0f, 0.0f};
    ew->bodyHeight = 6.0f;
    ew->wallRadius = 15.0f;
    ew->footOffset = -8.0f;
    ew->floorBounce = 0.2f;
    ew->wantedAngle = tw->rotation.y;
    // The cast cuts the fraction off, giving a slot from 0 to 3.
    l.nearSlot = static_cast<int16_t>(3.99f * Random01());
    l.tongueLength = 1.0f;
    l.alpha = -1.0f;
    l.tailWave = 0x1100;
    ew->bodyAction.action = EnemyLeonModels.crawl;
    ew->bodyAction.nextAction = EnemyLeonModels.crawl;
    // The mask clears the tongue and attack motion flags. With the counter at 50 below, the first
    // wait for showing itself is short.
    tw->flags = static_cast<uint16_t>((tw->flags & 0xFCFF) | kLeonCollides | kLeonHiding);
    frameCounter(tw) = 50;
    // Taken after the drop to the floor, so home is a point the lizard can stand on.
    EnemySetHome(tw, ew);
    task->exec = EnemyLeonExec;
    task->display = LeonDisplayCrawl;
    task->destructor = NullFunction;
    if (const EnemyWork* hunt = EnemyWorkOf(task)) {
        ReportHuntTargetPosition(static_cast<uint32_t>(hunt->leon.huntTargetId), &tw->position);
    }
}

void EnemyLeonExec(Task* task) {
    TaskWork* tw = task->work;
    EnemyWork* ew = EnemyWorkOf(task);
    if (ew == nullptr) return;
    if (GetGlobalStopFlags() != 0) {
        LeonStillDisplay(task);
        return;
    }
    if (KillIfOutOfRangeSq(task, kLeonRangeSq)) return;
    if (tw->mode != kLeonDestroyed && EnemyCheckDamaged(tw, ew)) {
        tw->flags &= static_cast<uint16_t>(~kLeonCollides);
        destroy(tw, ew);
    }
    const auto mode = static_cast<size_t>(tw->mode);
    // A negative mode turns into a huge index, so this one test rejects values on both sides of
    // the table.
    if (mode < std::size(kLeonModes)) kLeonModes[mode](task, tw, ew);
    // The task may already be killed at this point, so nothing below may touch it.
    if (tw->mode == kLeonDestroyed) return;
    LeonWords& l = ew->leon;
    // A jump up of more than 5 units counts as well as a drop. The test must come before
    // EnemySavePosition further down.
    if (l.huntTargetId == kHomeBoundTarget && std::fabs(tw->position.y - ew->savedPos.y) > 5.0f) {
        tw->position = ew->homePos;
    }
    ApplyLightSet(0);
    // Alpha runs from -1, faded out, to 0, fully shown. Fading out takes 56 steps and fading in
    // 84.
    if (tw->flags & kLeonHiding) {
        l.alpha = l.alpha - 0.018f < -1.0f ? -1.0f : l.alpha - 0.018f;
    } else {
        l.alpha = l.alpha + 0.012f > 0.0f ? 0.0f : l.alpha + 0.012f;
    }
    EnemySavePosition(tw, ew);
    if (const EnemyWork* hunt = EnemyWorkOf(task)) {
        ReportHuntTargetPosition(static_cast<uint32_t>(hunt->leon.huntTargetId), &tw->position);
    }
    ++frameCounter(tw);
    if ((tw->flags & kLeonCollides) && l.alpha > -0.8f && tw->collision != nullptr) {
        CollisionEntry& body = tw->collision->entries[0];
        // The exact comparison works because the fade in is clamped to 0. Until then the body
        // collides with no strength, and at -0.8 or below it is not registered at all.
        body.damage = static_cast<uint8_t>(kAimsAtPlayers | (l.alpha == 0.0f ? kBodyVisible : kBodyFaded));
        RegisterCollision(tw);
    }
}

void LeonDisplayCrawl(Task* task) { drawLeon(task, false, false); }
void LeonDisplayBlend(Task* task) { drawLeon(task, true, false); }
