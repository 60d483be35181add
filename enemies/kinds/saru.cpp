/*
 * Runs an enemy that circles its home point, throws bombs or spiked balls at player 0 and gloats
 * once a blast has reached a player. EnemySaruExec picks a handler from a table by tw->mode; the
 * handlers call the drawing code, which also advances the motion blends they wait on. A thrown
 * ball is a child task that flies, rests, blasts and is then freed, and it reports a hit by
 * setting flags in its parent's TaskWork. Its burst starts a separate ring task that widens and
 * fades. Rotation, scale and spare words of TaskWork are reused as circle angle, radius, timers
 * and ball kind.
 */
#include "enemies/kinds/saru.h"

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
#include "objects/effects/draw_helpers.h"
#include "objects/effects/effect_tasks.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/ground_query.h"
#include "objects/node_matrices.h"
#include "objects/object_movement.h"
#include "objects/range_out.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/mesh_draw.h"
#include "platform/kv/model.h"
#include "platform/kv/motion.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"

EnemySaruModelSet EnemySaruModels;

namespace {

// Squared distances, so they compare with squared sums and need no root: 700, 25, 200 and 150
// units, in this order.
constexpr float kSaruRangeSq = 490000.0f;
constexpr float kFleeRangeSq = 625.0f;
constexpr float kWatchRangeSq = 40000.0f;
constexpr float kThrowRangeSq = 22500.0f;
constexpr uint32_t kGloatFrames = 600;
constexpr int32_t kHandNode = 14;
enum SoundId : int32_t { kSoundStep = 33, kSoundTaunt = 865, kSoundThrow = 866 };

// Frame counts of the monkey's motions.
constexpr float kIdleFrames = 16.0f;
constexpr float kShortIdleFrames = 7.0f;
constexpr float kTauntFrames = 16.0f;
constexpr float kRunFrames = 16.0f;
constexpr float kThrowFrames = 13.0f;

constexpr uint8_t kAimsAtPlayers = 0x20;
constexpr uint8_t kAimsAtObjects = 0x40 | 0x80;   // collision kinds 2-3 and 4-5
constexpr uint32_t kEntryHitBox = 0x00800000;
constexpr uint32_t kEntryBodyFlags = 0x2000 | kEntryDisabled;

const CollisionEntry kSaruShapes[1] = {
    {0, kShapeSphere, 0x50, kAimsAtPlayers | 0x01, kEntryDamageable, {0, 0, 0}, 4.5f, 0, 0, 0, {0, 0, 0}},
};
// The code addresses these entries by index. 0 is the body, enabled in SaruBallInit for a bomb and
// switched off at the burst; 1 is the blast sphere, switched on at the burst and widened by
// ballBlast; 2 stays as the table sets it. Reordering the rows would switch the wrong shape.
const CollisionEntry kBallShapes[3] = {
    {0, kShapeUprightCylinder, 0x70, kAimsAtPlayers | 0x0C, kEntryBodyFlags, {0, 0, 0}, 7.2f, 3.0f, 0, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x70, kAimsAtPlayers | kAimsAtObjects | 0x02, kEntryDisabled, {0, 0, 0}, 5.0f, 0, 0, 0, {0, 0, 0}},
    {0, kShapeUprightCylinder, 0x07, kAimsAtPlayers, kEntryDamageable | kEntryHitBox, {0, 0, 0}, 3.0f, 3.0f, 0, 0, {0, 0, 0}},
};

// The accessors below alias general TaskWork words. For the monkey and the ball this one counts up
// from the last mode change; the shock-wave ring counts it down from 60 instead.
uint16_t& frameCounter(TaskWork* tw) { return tw->spareWord; }
uint8_t& idleWait(TaskWork* tw) { return tw->spareByteB; }
uint32_t& gloatTimer(TaskWork* tw) { return tw->workWordA; }
// Init leaves a value from 0 to 255 in rotation.z. It serves both as a frame count (delay before
// facing the player, length of a run, wait after a throw) and as odds in modeIdling.
uint8_t strength(const TaskWork* tw) { return static_cast<uint8_t>(tw->rotation.z); }
// scale.z is the radius of the circle round homePos, not a drawing scale, which is why the drawing
// code uses scale.x for depth too.
float radius(const TaskWork* tw) { return tw->scale.z; }
// rotation.x is the angle on the circle and rotation.y the facing relative to it, so only the sum
// is a heading in the world: 0x3000 on the circle with an offset of 0x4000 faces 0x7000.
int32_t worldYaw(const TaskWork* tw) { return tw->rotation.x + tw->rotation.y; }
const Action* action(const void* p) { return static_cast<const Action*>(p); }
bool blending(const EnemyWork* ew) { return (ew->flags & kEnemyBlending) != 0; }

// Mode and counter change together because the handlers compare the counter with time limits; a
// stale count would cut the new mode's wait short.
void setMode(TaskWork* tw, int8_t mode) {
    tw->mode = mode;
    frameCounter(tw) = 0;
}

// Only requests the blend; drawPose carries it out and clears blendRatio at its end, so the next
// one starts from 0. A call in the middle of a blend swaps the target but keeps the ratio reached.
// The blend ends once the ratio exceeds 1: a step of 0.5 takes three advances, 0.085 takes twelve.
void blendTo(EnemyWork* ew, const Action* next, float step, float target) {
    ew->flags |= kEnemyBlending;
    ew->bodyAction.nextAction = next;
    ew->saru.blendStep = step;
    ew->saru.blendTarget = target;
}

// Needs homePos, the centre of the circle, to be set first. The minus on z matches the headings
// used for the ball's velocity, so an angle means the same direction in both places. Height is
// left alone.
void SaruPlaceOnCircle(TaskWork* tw, EnemyWork* ew) {
    tw->position.x = ew->homePos.x + radius(tw) * kvCos(tw->rotation.x);
    tw->position.z = ew->homePos.z - radius(tw) * kvSin(tw->rotation.x);
}

// Picks the angle on the circle that a run heads for, judged by player 0's distance from the
// centre rather than from the monkey. Without a player the old target stands.
void SaruPickRunTarget(TaskWork* tw, EnemyWork* ew) {
    const TaskWork* p = PlayerTaskWorks[0];
    if (p == nullptr) return;
    const float dx = p->position.x - ew->homePos.x, dy = p->position.y - ew->homePos.y,
                dz = p->position.z - ew->homePos.z;
    const float d2 = dx * dx + dy * dy + dz * dz;
    // With a radius of 50 the limits are 190 and 70: a player beyond 190 gives a random angle, one
    // within 70 gives the opposite side of the circle, and one in between draws the monkey to the
    // player's side.
    const float far = radius(tw) + 140.0f, near = radius(tw) + 20.0f;
    const int32_t toward = EnemyHeadingTo(ew->homePos, p->position);
    if (d2 > far * far) {
        ew->saru.runTarget = static_cast<int32_t>(Random01() * 65536.0f);
    } else if (d2 <= near * near) {
        ew->saru.runTarget = toward + 0x8000;
    } else {
        ew->saru.runTarget = toward;
    }
}

bool SaruCheckPlayer(TaskWork* tw, EnemyWork* ew) {
    // Without player 0 there is nobody to flee from or to face.
    const float d2 = PlayerTaskWorks[0] != nullptr ? EnemyDistSqToPlayer(tw, 0) : kWatchRangeSq;
    if (d2 < kFleeRangeSq) {
        SaruPickRunTarget(tw, ew);
        setMode(tw, Random01() > 0.5f ? kSaruTurningOn : kSaruTurningBack);
        blendTo(ew, EnemySaruModels.idle, 0.5f, 0.0f);
        return true;
    }
    // This case changes the mode yet does not return true by itself, so callers that go on to use
    // their own mode have to compare tw->mode again.
    if (d2 < kWatchRangeSq && frameCounter(tw) > strength(tw)) {
        setMode(tw, kSaruFacing);
        blendTo(ew, EnemySaruModels.idle, 0.1f, 0.0f);
    }
    // Both flags are needed, and the second is cleared here, so one hit turns the gloating monkey
    // to the player once while the gloating itself lasts on.
    if ((tw->flags & (kSaruGloating | kSaruFacePlayer)) == (kSaruGloating | kSaruFacePlayer)) {
        setMode(tw, kSaruFacing);
        blendTo(ew, EnemySaruModels.idle, 0.1f, 0.0f);
        tw->flags &= static_cast<uint16_t>(~kSaruFacePlayer);
        return true;
    }
    return false;
}

// The pose at the current matrix: a blend (advanced when asked) or the action.
void drawPose(EnemyWork* ew, bool advance) {
    SaruWords& s = ew->saru;
    const Action* a = action(ew->bodyAction.action);
    const Action* next = action(ew->bodyAction.nextAction);
    if (blending(ew)) {
        // With an action or motion missing nothing is drawn, but the ratio below still advances,
        // so a mode waiting for the blend cannot hang on absent data.
        if (a != nullptr && next != nullptr && a->motion != nullptr && next->motion != nullptr) {
            MotionBlend mb{a->motion, next->motion, s.animFrame, s.blendTarget};
            const MotionBlendAction rec{a->object, &mb};
            DrawMotionBlend(&rec, s.blendRatio);
        }
        if (!advance) return;
        s.blendRatio += s.blendStep;
        // The next motion takes over at the very frame the blend aimed for, which keeps the pose
        // from jumping when plain playback resumes.
        if (s.blendRatio > 1.0f) {
            ew->flags &= static_cast<uint16_t>(~kEnemyBlending);
            s.blendRatio = 0.0f;
            s.animFrame = s.blendTarget;
            ew->bodyAction.action = ew->bodyAction.nextAction;
        }
    } else if (a != nullptr) {
        DrawAction(a, s.animFrame);
    }
}

// Must be paired with endDrawing, which restores the saved draw control and the light set. Early
// returns therefore belong before this call.
void beginDrawing() {
    ApplyLightSet(6);
    DrawTexlist = EnemySaruModels.texlist;
    ResetMaterial();
    SaveDrawControl();
    kvSetDrawControl(kvDrawControl | kDrawControlConstReplace);
    SetMaterial(1.0f, 1.0f, 1.0f, 1.0f);
}

void endDrawing() {
    ResetMaterial();
    RestoreDrawControl();
    ApplyLightSet(0);
}

// Also moves state on: it sets the height above the ground, the squash and, through drawPose, the
// blend. Out of view it returns first, so a blend begun there waits until the monkey is visible
// again.
void SaruDraw(TaskWork* tw, EnemyWork* ew, bool running) {
    if (!CheckObjectVisible(&tw->position, 20.0f)) return;
    if (tw->flags & kSaruFollowsGround) tw->position.y = DrawDropShadow(tw, 1.0f) + 4.0f;
    UpdateEnemySquash(tw, ew);
    // Height and squash are updated on every logic pass, while the blend and the picture belong to
    // the last pass alone.
    if (LogicPassesLeft != 0) return;
    beginDrawing();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (running) kvTranslate(nullptr, 0.0f, ew->saru.bobHeight - 1.5f, 0.0f);
    if (worldYaw(tw)) kvRotateY(nullptr, worldYaw(tw));
    kvScale(nullptr, 1.2f * tw->scale.x, 1.2f * tw->scale.y, 1.2f * tw->scale.x);
    kvRotateY(nullptr, 0x8000);
    drawPose(ew, true);
    kvPopMatrix1();
    endDrawing();
}

// SaruBallInit reads subMode for the collision shape and rotation for the launch heading, so both
// must be copied before the child first runs. If no task can be made, the throw simply yields no
// ball.
void throwBall(Task* task, TaskWork* tw) {
    Task* ball = CreateChildTask(kTaskWork, SaruBallInit, task);
    if (ball == nullptr) return;
    ball->work->subMode = tw->subMode;
    ball->work->position = tw->position;
    ball->work->rotation = tw->rotation;
}

// The throw: the ball grows in the hand and leaves it at frame 9.5.
void SaruThrowDraw(Task* task, TaskWork* tw, EnemyWork* ew) {
    // Unlike SaruDraw this has no visibility test, so a throw out of view still blends, plays
    // through and releases its ball.
    UpdateEnemySquash(tw, ew);
    if (LogicPassesLeft != 0) return;
    SaruWords& s = ew->saru;
    beginDrawing();
    Vec3 hand{0.0f, 0.0f, 0.0f};
    if (const Action* a = action(ew->bodyAction.action)) {
        Matrix m;
        if (CalcMotionNodeMatrices(nullptr, a, s.animFrame, kHandNode, &m)) {
            kvGetTranslation(&m, &hand);
            hand = {hand.x * 1.2f * tw->scale.x, hand.y * 1.2f * tw->scale.y, hand.z * 1.2f * tw->scale.x};
        }
    }
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (worldYaw(tw)) kvRotateY(nullptr, worldYaw(tw));
    if (blending(ew)) {
        kvScale(nullptr, 1.2f * tw->scale.x, 1.2f * tw->scale.y, 1.2f * tw->scale.x);
        kvRotateY(nullptr, 0x8000);
        drawPose(ew, true);
    } else {
        drawPose(ew, true);
        kvRotateY(nullptr, 0x8000);
        if (tw->flags & kSaruThrowPending) {
            // Grows by 0.1 a draw and stops at full size after about ten; the release sets it back
            // to 0 for the next throw.
            s.heldBallScale = s.heldBallScale + 0.1f > 1.0f ? 1.0f : s.heldBallScale + 0.1f;
            const float k = s.heldBallScale;
            kvTranslate(nullptr, hand.x, hand.y + k, hand.z);
            kvScale(nullptr, k, k, k);
            const bool bomb = tw->subMode == kSaruBomb;
            DrawTexlist = bomb ? EnemySaruModels.bombTexlist : EnemySaruModels.spikedBallTexlist;
            if (ObjectNode* o = bomb ? EnemySaruModels.bomb : EnemySaruModels.spikedBall) DrawObject(o);
        }
        // The motion runs on to frame 13, so the frame test holds for several draws; clearing the
        // pending flag makes it one ball per throw.
        if (s.animFrame > 9.5f && (tw->flags & kSaruThrowPending)) {
            tw->flags &= static_cast<uint16_t>(~kSaruThrowPending);
            s.heldBallScale = 0.0f;
            throwBall(task, tw);
        }
    }
    kvPopMatrix1();
    endDrawing();
}

// Idle, turning or taunting: ends with a blend or a choice of the next.
void idleChoice(TaskWork* tw, EnemyWork* ew) {
    if (Random01() > 0.5f) {
        setMode(tw, kSaruIdleMotion);
        blendTo(ew, EnemySaruModels.idle, 0.3f, 0.0f);
    } else {
        setMode(tw, kSaruShortIdle);
        blendTo(ew, EnemySaruModels.shortIdle, 0.085f, 0.0f);
    }
}

void startTaunt(TaskWork* tw, EnemyWork* ew) {
    setMode(tw, kSaruTaunting);
    blendTo(ew, Random01() > 0.5f ? EnemySaruModels.tauntA : EnemySaruModels.tauntB, 0.085f, 0.0f);
}

void faceAndWatch(TaskWork* tw, EnemyWork* ew) {
    setMode(tw, kSaruFacing);
    blendTo(ew, EnemySaruModels.idle, 0.1f, 0.0f);
}

// ---- modes ----

void modeIdling(Task*, TaskWork* tw, EnemyWork* ew) {
    // A strike caught here only switches the mode. The destroyed handler runs on the next frame,
    // and the changed mode stops EnemySaruExec from testing the same strike again.
    if (tw->collision != nullptr && (tw->collision->flags & kCollisionHit) && EnemyCheckDamaged(tw, ew)) {
        setMode(tw, kSaruDestroyed);
        return;
    }
    const float r = Random01();
    SaruDraw(tw, ew, false);
    if (SaruCheckPlayer(tw, ew)) return;
    SaruWords& s = ew->saru;
    if (!blending(ew)) {
        // The idle pose sways between frames 2.5 and 3.5, one cycle in about 43 steps. Blends that
        // lead back to this mode aim at frame 3, the middle of the sway.
        s.animFrame = 0.5f * kvSin(s.swayPhase) + 3.0f;
        s.swayPhase += 0x600;
    }
    // SaruCheckPlayer can switch to facing and still return false, hence the second look at the
    // mode.
    if (tw->mode != kSaruIdling || frameCounter(tw) <= idleWait(tw)) return;
    s.swayPhase = 0;
    // The strength sets the odds of an antic instead of a run. At 60, t is 0.18: r below 0.18
    // taunts or plays an idle motion, r below 0.59 runs back, the rest runs on. What t leaves over
    // is thus split evenly between the two directions.
    const float t = static_cast<float>(strength(tw)) * 0.003f;
    if (r < t) {
        if (tw->flags & kSaruGloating) {
            startTaunt(tw, ew);
            PlaySoundEx(kSoundTaunt, nullptr, 0, 0, 120, tw);
        } else {
            idleChoice(tw, ew);
        }
    } else {
        SaruPickRunTarget(tw, ew);
        setMode(tw, r < (t + 1.0f) * 0.5f ? kSaruTurningBack : kSaruTurningOn);
    }
}

void modeIdleMotion(Task*, TaskWork* tw, EnemyWork* ew) {
    SaruDraw(tw, ew, false);
    if (SaruCheckPlayer(tw, ew) || blending(ew) || tw->mode != kSaruIdleMotion) return;
    SaruWords& s = ew->saru;
    s.animFrame += 0.45f;
    if (s.animFrame < kIdleFrames) return;
    // Steps back inside the motion so that the blend to idle starts from its last pose; the other
    // modes that end this way do the same.
    s.animFrame = kIdleFrames - 0.1f;
    SaruPuffRing(tw->position);
    idleWait(tw) = static_cast<uint8_t>(Random01() * 30.0f + 10.0f);
    setMode(tw, kSaruIdling);
    blendTo(ew, EnemySaruModels.idle, 0.1f, 3.0f);
}

// Does not look for the player, so this motion, about 25 steps long, plays to its end even if
// somebody comes close.
void modeShortIdle(Task*, TaskWork* tw, EnemyWork* ew) {
    SaruDraw(tw, ew, false);
    if (blending(ew)) return;
    SaruWords& s = ew->saru;
    s.animFrame += 0.28f;
    if (s.animFrame < kShortIdleFrames) return;
    s.animFrame = kShortIdleFrames - 0.1f;
    idleWait(tw) = static_cast<uint8_t>(Random01() * 40.0f + 10.0f);
    setMode(tw, kSaruIdling);
    blendTo(ew, EnemySaruModels.idle, 0.085f, 3.0f);
}

// Serves both turning modes and plays the idle motion while the body swings round. The run starts
// only when the motion is over, not when the angle is reached.
void modeTurning(Task*, TaskWork* tw, EnemyWork* ew) {
    SaruDraw(tw, ew, false);
    if (blending(ew)) return;
    SaruWords& s = ew->saru;
    const bool on = tw->mode == kSaruTurningOn;
    s.animFrame += 0.45f;
    // These offsets are the two tangents of the circle: 0x4000 faces the way a growing angle
    // moves, 0xC000 the opposite way. A quarter turn at 0x400 a step takes 16 steps, well within
    // the 36 or so that the motion lasts.
    tw->rotation.y = static_cast<int32_t>(AngleApproach(tw->rotation.y, on ? 0x4000 : 0xC000, 0x400));
    if (s.animFrame < kIdleFrames) return;
    s.animFrame = kIdleFrames - 0.1f;
    SaruPuffRing(tw->position);
    setMode(tw, on ? kSaruRunningOn : kSaruRunningBack);
    blendTo(ew, EnemySaruModels.run, 0.3f, 0.0f);
}

void modeRunning(Task*, TaskWork* tw, EnemyWork* ew) {
    SaruDraw(tw, ew, true);
    if (blending(ew)) return;
    SaruWords& s = ew->saru;
    const bool on = tw->mode == kSaruRunningOn;
    s.animFrame += on ? 0.8f : 1.2f;
    // Turns a speed into an angle: one unit of arc per step on a circle 3 wider than the real one.
    // Radius 50 gives 65536 / 333, cut to 196, so the monkey covers about 0.94 units. The added 3
    // and the minimum radius of 1 keep the divisor well above zero.
    const auto step = static_cast<int32_t>(65536.0f / (6.2831855f * (radius(tw) + 3.0f)));
    tw->rotation.x += on ? step : -step;
    SaruPlaceOnCircle(tw, ew);
    s.bobHeight = (on ? 6.0f : 7.0f) * std::fabs(kvSin(s.bobPhase));
    // The phase is tuned to the motion: running on takes 20 steps of 0.8, and 20 * 0x670 is just
    // over half a turn, so the sine makes one hop per cycle. Changing a frame rate alone would
    // part the hops from the steps.
    s.bobPhase += on ? 0x670 : 0x9A8;
    if (s.animFrame < kRunFrames) return;
    // From here on the code runs once per cycle, as the hop comes down, so the monkey changes its
    // mind only on the ground. Subtracting keeps the fraction of a frame.
    s.animFrame -= kRunFrames;
    s.bobPhase = 0;
    SaruPuffRing(tw->position);
    if (!on) PlaySoundAtPos(kSoundStep, nullptr, 0, 0, tw->position.x, tw->position.y, tw->position.z);
    if (SaruCheckPlayer(tw, ew)) return;
    // A run ends when it outlasts the strength in frames or comes within 0x1000, a sixteenth of a
    // turn, of its target.
    if (frameCounter(tw) > strength(tw) || AngleAbsDiff(s.runTarget, tw->rotation.x) < 0x1000) faceAndWatch(tw, ew);
}

void modeFacing(Task*, TaskWork* tw, EnemyWork* ew) {
    EnemyAngleToPlayer(tw, ew, 0);
    SaruDraw(tw, ew, false);
    if (blending(ew)) return;
    SaruWords& s = ew->saru;
    s.animFrame += 0.45f;
    // rotation.y is relative to the circle angle, so that angle is taken off: a wanted heading of
    // 0x9000 at 0x3000 on the circle needs 0x6000.
    tw->rotation.y = static_cast<int32_t>(AngleApproach(tw->rotation.y, ew->wantedAngle - tw->rotation.x, 0x400));
    if (s.animFrame < kIdleFrames) return;
    s.animFrame = kIdleFrames - 0.1f;
    SaruPuffRing(tw->position);
    const TaskWork* p = PlayerTaskWorks[0];
    if (tw->flags & kSaruGloating) {
        startTaunt(tw, ew);
    } else if (p != nullptr && EnemyDistSqToPlayer(tw, 0) < kThrowRangeSq &&
               std::fabs(p->position.y - tw->position.y) < 60.0f && tw->subMode != kSaruThrowsNothing) {
        setMode(tw, kSaruThrowing);
        blendTo(ew, EnemySaruModels.throwing, 0.085f, 0.0f);
        // Arms the release in SaruThrowDraw; without the flag the motion would play with no ball
        // in the hand.
        tw->flags |= kSaruThrowPending;
    } else {
        idleChoice(tw, ew);
    }
}

void modeThrowing(Task* task, TaskWork* tw, EnemyWork* ew) {
    EnemyRestorePosition(tw, ew);
    SaruThrowDraw(task, tw, ew);
    if (blending(ew)) return;
    SaruWords& s = ew->saru;
    s.animFrame += 0.3f;
    if (s.animFrame < kThrowFrames) return;
    s.animFrame = 11.0f;
    // The strength is also the pause after a throw, so a higher value means longer gaps between
    // balls.
    idleWait(tw) = strength(tw);
    setMode(tw, kSaruIdling);
    blendTo(ew, EnemySaruModels.idle, 0.07f, 3.0f);
    PlaySoundEx(kSoundThrow, nullptr, 0, 0, 120, tw);
}

void modeTaunting(Task*, TaskWork* tw, EnemyWork* ew) {
    SaruDraw(tw, ew, false);
    if (blending(ew)) return;
    SaruWords& s = ew->saru;
    s.animFrame += 0.4f;
    if (s.animFrame < kTauntFrames) return;
    SaruPuffRing(tw->position);
    const float r = Random01();
    // Each round of the taunt has an even chance of being the last. No player check happens in
    // this mode, so the monkey can be approached while it taunts.
    if (r < 0.5f) {
        s.animFrame = kTauntFrames - 0.1f;
        idleWait(tw) = static_cast<uint8_t>((Random01() + 1.0f) * 10.0f);
        setMode(tw, kSaruIdling);
        blendTo(ew, EnemySaruModels.idle, 0.1f, 3.0f);
    } else {
        PlaySoundEx(kSoundTaunt, nullptr, 0, 0, 120, tw);
        s.animFrame -= kTauntFrames;
    }
}

void SaruExplode(TaskWork* tw) {
    const Vec3 p = tw->position;
    CreateExplosionEffect(p.x, p.y + 5.0f, p.z, 1.4f);
    if (EnemySaruModels.parts != nullptr) SpawnEnemyPartPieces(tw, EnemySaruModels.parts, EnemySaruModels.texlist);
    SpawnEnemyPieces(tw, 8);
    SpawnEnemyCreature(p.x, p.y + 15.0f, p.z);
}

void modeDestroyed(Task* task, TaskWork* tw, EnemyWork*) {
    if (const EnemyWork* hunt = EnemyWorkOf(task)) {
        CollectHuntTarget(static_cast<uint32_t>(hunt->saru.huntTargetId) & 0xFF, &tw->position);
    }
    SaruExplode(tw);
    // Has to come last, since the hunt report and the explosion still read this task's work.
    KillObjectAndForget(task);
}

// Fills table slots that have no behaviour, so that such a mode does nothing instead of calling a
// null pointer.
void modeUnused(Task*, TaskWork*, EnemyWork*) {}

using SaruModeStep = void (*)(Task*, TaskWork*, EnemyWork*);
// Indexed by tw->mode, so the rows must keep the order of the mode values. Turning and running
// appear twice because one handler serves both directions and tells them apart by the mode.
constexpr SaruModeStep kSaruModes[] = {
    modeIdling, modeIdleMotion, modeShortIdle, modeTurning,  modeRunning,  modeTurning, modeRunning,
    modeFacing, modeUnused,     modeThrowing,  modeTaunting, modeUnused,   modeDestroyed,
};

// ---- the thrown balls ----

void ballBurst(TaskWork* tw) {
    // Starts the blast from any earlier ball mode. From here scale.x is the size of the blast and
    // scale.y its closing timer, no longer the squash of the ball.
    CreateExplosionEffect(tw->position.x, tw->position.y + 3.0f, tw->position.z, 4.0f);
    tw->mode = kBallBlast;
    frameCounter(tw) = 0;
    tw->scale.x = 5.0f;
    tw->scale.y = 0.0f;
    EnableCollisionEntry(tw, 1);
    DisableCollisionEntry(tw, 0);
    SpawnSaruShockWave(&tw->position);
}

// The bounds are inclusive; a ball without collision data or without a last contact matches no
// kind.
bool lastHitWasKind(const TaskWork* tw, uint16_t lo, uint16_t hi) {
    const CollisionInfo* c = tw->collision;
    return c != nullptr && c->lastOther != nullptr && c->lastOther->kind >= lo && c->lastOther->kind <= hi;
}

// Damage bursts any ball. A hit is enough for a spiked one, while a ball that has been carried
// bursts on a hit only if the last contact was of kind 2 or 3.
bool ballBurstTest(TaskWork* tw) {
    if (tw->flags & kWorkDamaged) return true;
    if (tw->subMode == kSaruSpikedBall && (tw->flags & (0x0001 | kWorkHit))) return true;
    return (tw->flags & kBallWasCarried) && (tw->flags & kWorkHit) && lastHitWasKind(tw, 2, 3);
}

void ballSpark(const TaskWork* tw, float fuse) {
    // Follows the tip of the fuse as it burns down: 4.8 above the ball at full length, 2.3 when it
    // is used up.
    const Vec3 at{tw->position.x, tw->position.y + 2.3f + 2.5f * fuse, tw->position.z};
    const float rx = Random01(), ry = Random01(), rz = Random01();
    const Vec3 v{(0.5f - rx) * 1.2f, (ry + 0.2f) * 0.9f, (0.5f - rz) * 1.2f};
    SpawnSpark(&at, &v);
}

void drawBomb(const TaskWork* tw, const EnemyWork* ew, bool squashed) {
    if (LogicPassesLeft != 0) return;
    const float sx = squashed ? tw->scale.x : 1.0f, sy = squashed ? tw->scale.y : 1.0f;
    DrawTexlist = EnemySaruModels.bombTexlist;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvScale(nullptr, sx, sy, sx);
    if (EnemySaruModels.bomb != nullptr) DrawObject(EnemySaruModels.bomb);
    kvTranslate(nullptr, 0.0f, 2.3f, 0.0f);
    kvScale(nullptr, 1.0f, ew->ball.fuse * 1.25f, 1.0f);
    if (EnemySaruModels.fuse != nullptr) DrawObject(EnemySaruModels.fuse);
    kvPopMatrix1();
}

void ballFlyingDraw(TaskWork* tw, EnemyWork* ew) {
    if (!CheckObjectVisible(&tw->position, 20.0f)) return;
    UpdateEnemySquash(tw, ew);
    if (ew->flags & kEnemyLanded) {
        // A bomb squashes and puffs only on a landing faster than 0.3, so the last small bounces
        // pass without effect.
        if (tw->subMode == kSaruBomb && std::fabs(ew->velocity.y) > 0.3f) {
            ew->squashSpeed = 0.4f;
            SaruPuffRing(tw->position);
        } else if (tw->subMode != kSaruBomb && tw->mode == kBallFlying) {
            // ballFlying may have burst the ball earlier in the same step; the mode test prevents
            // a second blast and a second ring.
            ballBurst(tw);
        }
    }
    if (tw->subMode == kSaruBomb) {
        drawBomb(tw, ew, true);
        if (GameState != PlayState::Pause) {
            ew->ball.fuse -= 0.003f;
            ballSpark(tw, ew->ball.fuse);
        }
    } else if (LogicPassesLeft == 0) {
        DrawTexlist = EnemySaruModels.spikedBallTexlist;
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
        kvScale(nullptr, tw->scale.x, tw->scale.y, tw->scale.x);
        if (EnemySaruModels.spikedBall != nullptr) DrawObject(EnemySaruModels.spikedBall);
        kvPopMatrix1();
    }
}

void ballBlinkingDraw(TaskWork* tw, EnemyWork* ew) {
    // In this mode subMode no longer tells the kind of ball but how many frames lie between two
    // blinks.
    uint8_t& interval = tw->subMode;
    bool draw = true;
    if (tw->spareByteB > interval) {
        tw->spareByteB = 0;
        // A blink hides the ball for one draw and shortens the gap by one. From 15 the gap reaches
        // 0 in about 120 frames; after that the ball flickers with the parity of FrameCount until
        // it bursts past frame 150.
        if (interval > 0) --interval;
        SetMaterial(0.5f, 2.0f, -2.0f, -2.0f);
        draw = interval == 0 && (FrameCount & 1) != 0;
    } else {
        ResetMaterial();
    }
    if (draw) drawBomb(tw, ew, false);
    if (GameState != PlayState::Pause) {
        // The fuse is for show and stops at 0; the burst itself depends on frameCounter.
        ew->ball.fuse = ew->ball.fuse - 0.003f < 0.0f ? 0.0f : ew->ball.fuse - 0.003f;
        ballSpark(tw, ew->ball.fuse);
    }
    ResetMaterial();
}

void ballFall(TaskWork* tw, EnemyWork* ew) {
    // Gravity is taken off before the move, and the physics step comes last so that it works on
    // the new position.
    ew->velocity.y -= 0.06f;
    tw->position.x += ew->velocity.x;
    tw->position.y += ew->velocity.y;
    tw->position.z += ew->velocity.z;
    EnemyPhysicsStep(tw, ew);
}

void ballFlying(TaskWork* tw, EnemyWork* ew) {
    // Hits are ignored for the first 20 frames, while the ball is still leaving the thrower.
    if (frameCounter(tw) > 20 && ballBurstTest(tw)) ballBurst(tw);
    ballFall(tw, ew);
    ballFlyingDraw(tw, ew);
    if (tw->mode == kBallFlying && frameCounter(tw) > 120) {
        tw->mode = kBallResting;
        frameCounter(tw) = 0;
        // Overwrites the kind of ball with the first blink gap for ballBlinkingDraw.
        tw->subMode = 15;
    }
}

void ballResting(TaskWork* tw, EnemyWork* ew) {
    if (ballBurstTest(tw)) {
        ballBurst(tw);
        return;
    }
    const Vec3& v = ew->velocity;
    const bool still = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z) < 0.05f && (ew->flags & kEnemyLanded);
    // A carried ball is moved by its carrier. One that lies still skips the fall, as gravity would
    // otherwise keep building up speed on the ground.
    if ((tw->flags & kBallCarried) == 0 && !still) ballFall(tw, ew);
    ballBlinkingDraw(tw, ew);
    if (frameCounter(tw) > 150 && (tw->flags & kBallCarried) == 0) ballBurst(tw);
}

void ballBlast(TaskWork* tw) {
    // Grows from 5 to 25 in 20 steps, with collision entry 1 enlarged by the same amount so that
    // the reach matches. Then scale.y runs from 0 to below -1 at 0.05 a step, and the ball counts
    // as finished.
    if (tw->scale.x < 25.0f) {
        tw->scale.x += 1.0f;
        if (tw->collision != nullptr && tw->collision->entryCount > 1) tw->collision->entries[1].a += 1.0f;
    } else {
        tw->scale.y -= 0.05f;
        if (tw->scale.y < -1.0f) {
            tw->mode = kBallFinished;
            frameCounter(tw) = 0;
        }
    }
}

// A blast that reached a player makes the thrower gloat.
void tellThrower(Task* task, TaskWork* tw) {
    if (!lastHitWasKind(tw, 0, 0) || (tw->flags & kWorkHit) == 0 || task->parent == nullptr) return;
    TaskWork* monkey = task->parent->work;
    if (monkey == nullptr) return;
    // kSaruFacePlayer makes SaruCheckPlayer turn the monkey round; the cleared timer gives it the
    // full gloating time again, even if it was already gloating.
    monkey->flags |= kSaruGloating | kSaruFacePlayer;
    gloatTimer(monkey) = 0;
}

// ---- the shock-wave ring ----

float& waveGrowth(TaskWork* tw) { return tw->workFloatB; }

void drawShockWave(TaskWork* tw) {
    if (LogicPassesLeft != 0) return;
    kvPushMatrix(nullptr);
    // The strip functions take no handle, so scroll, shape and alpha are set anew before each
    // draw; otherwise one ring could show the values of another.
    BuildBoltStripUVs(static_cast<int32_t>(tw->workWordA));
    BuildBoltStripShape(tw->scale.z);
    SetBoltStripAlpha(tw->scale.z);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    kvScale(nullptr, tw->scale.x, tw->scale.x, tw->scale.x);
    DrawTexlist = EnemySaruModels.waveTexlist;
    DrawBoltStrip();
    kvPopMatrix1();
}

} // namespace

void SaruPuffRing(const Vec3& position) {
    for (int k = 0; k < 8; ++k) {
        // Eight puffs 45 degrees apart start one unit from the centre, two below it, and drift
        // outward.
        const int32_t a = k * 0x2000;
        const float c = kvCos(a), s = kvSin(a);
        const SpriteFxParams d{0.13f, 0.04f, 0.23f, 0.06f, 0.01f,
                               {position.x + c, position.y - 2.0f, position.z - s},
                               {0.5f * c, 0.0f, -0.5f * s},
                               0.5f, 0.9f, 0.9f, 1.0f};
        SpawnSpriteFxSpinFromDesc(&d);
    }
}

// Unpacks the placement: scale and rotation arrive holding settings, and are read before being
// overwritten with working values. The order of the lines below therefore matters.
void EnemySaruInit(Task* task) {
    TaskWork* tw = task->work;
    InitCollision(task, kSaruShapes, 1, 3);
    EnemyWork* ew = AllocEnemyWork(task, tw);
    if (ew == nullptr) return;
    EnemySetHome(tw, ew);
    ew->flags &= static_cast<uint16_t>(~kEnemyBlending);
    SaruWords& s = ew->saru;
    idleWait(tw) = static_cast<uint8_t>(Random01() * 20.0f);
    frameCounter(tw) = 0;
    ew->bodyAction.action = EnemySaruModels.idle;
    ew->bodyAction.nextAction = EnemySaruModels.idle;
    s.animFrame = 3.0f;
    s.blendTarget = 0.0f;
    s.heldBallScale = 0.0f;
    ew->squashSpeed = 0.0f;
    if (tw->scale.z <= 1.0f) tw->scale.z = 1.0f;
    // The sign of scale.x chooses ground following, and scale.y chooses the ball: negative for
    // spiked, 1000 or more for none, otherwise a bomb. Both become plain scales of 1 further down.
    tw->flags = static_cast<uint16_t>(tw->scale.x < 0.0f ? tw->flags | kSaruFollowsGround
                                                         : tw->flags & ~kSaruFollowsGround);
    tw->subMode = tw->scale.y < 0.0f ? kSaruSpikedBall : (tw->scale.y >= 1000.0f ? kSaruThrowsNothing : kSaruBomb);
    // rotation.z packs two bytes. 0x3C05 gives hunt target 5 and strength 60; the low byte must be
    // taken before the shift drops it.
    s.huntTargetId = static_cast<int16_t>(tw->rotation.z & 0xFF);
    tw->rotation.z = (tw->rotation.z >> 8) & 0xFF;
    tw->scale.x = 1.0f;
    tw->scale.y = 1.0f;
    SaruPlaceOnCircle(tw, ew);
    task->exec = EnemySaruExec;
    task->display = EnemySaruDisplay;
    task->destructor = NullFunction;
    tw->flags = static_cast<uint16_t>((tw->flags & 0xF1FF) | kSaruCollides);
    if (const EnemyWork* hunt = EnemyWorkOf(task)) {
        ReportHuntTargetPosition(static_cast<uint32_t>(hunt->saru.huntTargetId) & 0xFF, &tw->position);
    }
}

void EnemySaruExec(Task* task) {
    TaskWork* tw = task->work;
    EnemyWork* ew = EnemyWorkOf(task);
    if (ew == nullptr) return;
    if (GetGlobalStopFlags() != 0) {
        SaruDraw(tw, ew, false);
        return;
    }
    if (KillIfOutOfRangeSq(task, kSaruRangeSq)) return;
    // A negative mode becomes a huge index here, so the single bound check covers both ends of the
    // table.
    const auto mode = static_cast<size_t>(tw->mode);
    if (mode < std::size(kSaruModes)) kSaruModes[mode](task, tw, ew);
    // Tests the mode from before the handler ran: modeDestroyed has already killed the task, so
    // its work must not be touched any more.
    if (mode == kSaruDestroyed) return;
    // One strike pays the bonus once: the test runs only while it stands.
    if (tw->mode != kSaruDestroyed && EnemyCheckDamaged(tw, ew)) setMode(tw, kSaruDestroyed);
    EnemySavePosition(tw, ew);
    if (const EnemyWork* hunt = EnemyWorkOf(task)) {
        ReportHuntTargetPosition(static_cast<uint32_t>(hunt->saru.huntTargetId) & 0xFF, &tw->position);
    }
    ++frameCounter(tw);
    // Counts all the time and matters only after a hit has reset it; gloating then ends after some
    // 600 frames.
    if (gloatTimer(tw)++ > kGloatFrames) tw->flags &= static_cast<uint16_t>(~kSaruGloating);
    if (tw->flags & kSaruCollides) RegisterCollision(tw);
    // The balls are children and move only through this call, so they stand still whenever this
    // function returns early.
    RunChildTasks(task);
}

void EnemySaruDisplay(Task* task) {
    TaskWork* tw = task->work;
    EnemyWork* ew = EnemyWorkOf(task);
    if (ew == nullptr || LogicPassesLeft != 0 || !CheckObjectVisible(&tw->position, 20.0f)) return;
    DrawTexlist = EnemySaruModels.texlist;
    ResetMaterial();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (worldYaw(tw)) kvRotateY(nullptr, worldYaw(tw));
    kvScale(nullptr, 1.2f, 1.2f, 1.2f);
    kvRotateY(nullptr, 0x8000);
    // Passing false redraws the pose without advancing the blend, which would otherwise run faster
    // than its step.
    drawPose(ew, false);
    kvPopMatrix1();
}

void SaruBallInit(Task* task) {
    TaskWork* tw = task->work;
    InitCollision(task, kBallShapes, 3, 3);
    if (tw->collision != nullptr) {
        tw->collision->flags &= static_cast<uint16_t>(~kCollisionAttackable);
        if (tw->subMode == kSaruBomb) EnableCollisionEntry(tw, 0);
        // 40 leaves room for the blast, which widens to 25, far beyond the sizes in the table.
        SetCollisionRadius(tw->collision, 40.0f);
    }
    EnemyWork* ew = AllocEnemyWork(task, tw);
    if (ew == nullptr) return;
    ew->flags |= kEnemyShadow;
    ew->bodyHeight = 3.0f;
    ew->wallRadius = 3.0f;
    ew->queryOffset = {0.0f, 0.0f, 0.0f};
    ew->footOffset = -3.0f;
    ew->wallBounce = 0.7f;
    ew->floorBounce = 0.68f;
    ew->landingFriction = 0.5f;
    ew->shadowSize = 0.7f;
    ew->shadowDepth = 1.0f;
    ew->ball.force = {0.0f, 0.0f, 0.0f};
    // A farther player gets a faster throw: 60 units give 0.78, and from about 92 the cap of 1.2
    // applies. With 2.0 upward and 0.06 lost per step, the ball climbs for about 33 steps.
    float h = 0.013f * std::sqrt(EnemyDistSqToPlayer(tw, 0));
    if (h > 1.2f) h = 1.2f;
    SetCollisionPreset(tw, task->motionWork, 4);
    tw->flags &= static_cast<uint16_t>(~kBallWasCarried);
    // The thrower's heading has to be read before rotation.x is replaced by a random angle below.
    const int32_t yaw = tw->rotation.x + tw->rotation.y;
    ew->velocity = {h * kvCos(yaw), 2.0f, -h * kvSin(yaw)};
    tw->scale = {1.0f, 1.0f, 0.0f};
    tw->spareByteB = 0;
    frameCounter(tw) = 0;
    tw->rotation.x = static_cast<int32_t>(Random01() * 65536.0f);
    tw->rotation.z = static_cast<int32_t>(Random01() * 65536.0f);
    ew->ball.fuse = 1.0f;
    EnemySetHome(tw, ew);
    tw->mode = kBallFlying;
    task->exec = SaruBallExec;
    task->display = SaruBallDisplay;
    task->destructor = NullFunction;
}

// The carrying code and the movable-object preset see the ball's EnemyWork
// as an ObjectMotionWork.
static_assert(offsetof(EnemyWork, velocity) == offsetof(ObjectMotionWork, velocity));
static_assert(offsetof(EnemyWork, ball) + offsetof(SaruBallWords, force) == offsetof(ObjectMotionWork, force));
// The words the preset may write, from presetParameter to fall, must land in the spare part of the
// ball's words and end before the fuse.
static_assert(offsetof(ObjectMotionWork, presetParameter) >= offsetof(EnemyWork, ball) + offsetof(SaruBallWords, spare) &&
              offsetof(ObjectMotionWork, fall) + sizeof(float) <= offsetof(EnemyWork, ball) + offsetof(SaruBallWords, fuse));

void SaruBallExec(Task* task) {
    TaskWork* tw = task->work;
    EnemyWork* ew = EnemyWorkOf(task);
    if (ew == nullptr || GetGlobalStopFlags() != 0) return;
    switch (tw->mode) {
    case kBallFlying:
        ballFlying(tw, ew);
        break;
    case kBallResting:
        ballResting(tw, ew);
        break;
    case kBallBlast:
        ballBlast(tw);
        tellThrower(task, tw);
        break;
    default:
        // Reached once ballBlast has set kBallFinished; the return keeps the freed work from being
        // used below.
        FreeTask(task);
        return;
    }
    EnemySavePosition(tw, ew);
    if (tw->flags & kBallCarried) {
        // Remembered after the ball is let go, so that ballBurstTest lets it burst on other
        // targets. Returning here also leaves it out of collision and stops its burst timer while
        // it is held.
        tw->flags |= kBallWasCarried;
        return;
    }
    RegisterCollision(tw);
    ++frameCounter(tw);
    ++tw->spareByteB;
}

void SaruBallDisplay(Task* task) {
    TaskWork* tw = task->work;
    EnemyWork* ew = EnemyWorkOf(task);
    if (ew == nullptr) return;
    if (tw->mode == kBallFlying) ballFlyingDraw(tw, ew);
    else if (tw->mode == kBallResting) ballBlinkingDraw(tw, ew);
    else if (tw->mode == kBallBlast) ballBlast(tw);
}

// An independent task, not a child of the ball, so the ring does not depend on the monkey running
// its children. Only the position is set here; mode 0 of the exec fills in the rest.
Task* SpawnSaruShockWave(const Vec3* position) {
    Task* t = CreateTask(kTaskWork, 5, SaruShockWaveExec);
    if (t != nullptr) t->work->position = *position;
    return t;
}

void SaruShockWaveExec(Task* task) {
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case 0:
        frameCounter(tw) = 60;
        tw->workWordA = 0;
        waveGrowth(tw) = 4.0f;
        tw->scale.x = 2.0f;
        tw->scale.z = 1.0f;
        InitBoltStrip();
        tw->mode = 1;
        task->display = SaruShockWaveDisplay;
        drawShockWave(tw);
        break;
    case 1:
        if (--frameCounter(tw) == 0) {
            tw->mode = 2;
        } else {
            // The fade covers the last 29 steps and takes scale.z, used for both shape and alpha,
            // from 1 to about 0.04, so the ring is nearly invisible when it goes.
            if (frameCounter(tw) < 30) tw->scale.z -= 0.033f;
            // Fast at first, then steady: the growth falls from 4 to 3.28, 2.70 and on towards
            // 0.4, which brings scale.x from 2 to about 40 by the end.
            waveGrowth(tw) = waveGrowth(tw) * 0.8f + 0.08f;
            tw->workWordA += 10;
            tw->scale.x += waveGrowth(tw);
        }
        drawShockWave(tw);
        break;
    default:
        FreeTask(task);
        break;
    }
}

void SaruShockWaveDisplay(Task* task) { drawShockWave(task->work); }
