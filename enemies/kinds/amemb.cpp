/*
 * Runs an enemy that crosses the ground in strokes: a short push timed to its animation, then a
 * glide that drag slows. EnemyAmembExec dispatches on the mode; while gliding, the handler senses
 * players, steers, strokes, moves, checks the ground, animates, draws and tests for hits, in that
 * order. The end of a stroke picks the next mode from whether a player was seen, and a hit leads
 * to a brief wobble and then the explosion. The steps share the stroke timer, the animation frame
 * and the flags, so reordering them changes what later ones see.
 */
#include "enemies/kinds/amemb.h"

#include <cmath>

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stage_lights.h"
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
#include "player/player_requests.h"
#include "player/player_slots.h"

EnemyAmembModelSet EnemyAmembModels;

namespace {

// A squared distance, 700 units, like the two ranges set in EnemyAmembInit.
constexpr float kAmembRangeSq = 490000.0f;
constexpr int32_t kVeer = 0x2AAA;        // 60 degrees
// Limits on the angle to either side of the facing, with 65536 units to a full turn: this one is
// about 80 degrees, and kAllRound is half a turn, which takes in players behind.
constexpr int32_t kCalmViewAngle = 0x38E3;
constexpr int32_t kAllRound = 0x8000;
constexpr uint16_t kHitFrames = 15;

// Frame counts of the three actions.
constexpr float kCalmFrames = 44.0f;
constexpr float kLookFrames = 60.0f;
constexpr float kAlertFrames = 30.0f;

const CollisionEntry kAmembShapes[1] = {
    {0, kShapeUprightCylinder, 0x07, 0x21, kEntryDamageable, {0, 4.0f, 0}, 13.5f, 4.0f, 0, 0, {0, 0, 0}},
};

// The timer counts passes within a stroke and, after a hit, passes of the wobble. The unseen count
// owns just the low byte of objectWord, so its setter must keep the other three.
uint16_t& strokeTimer(TaskWork* tw) { return tw->spareWord; }
uint8_t& strokesBeforeLook(TaskWork* tw) { return tw->spareByteB; }
uint8_t unseenStrokes(const TaskWork* tw) { return static_cast<uint8_t>(tw->objectWord); }
void setUnseenStrokes(TaskWork* tw, uint8_t n) { tw->objectWord = (tw->objectWord & 0xFFFFFF00u) | n; }
const Action* action(const void* p) { return static_cast<const Action*>(p); }

// Gives 2 to 5 for random values below 1: 0.6 makes 2.4, cut to 2, so the result is 4.
uint8_t randomStrokes() { return static_cast<uint8_t>(2 + static_cast<int32_t>(4.0f * Random01())); }

// The seen flag is rebuilt on each call, but the side flag keeps its last value while no player is
// within search range. With both players in range, slot 1 decides the side.
void AmembSense(TaskWork* tw, EnemyWork* ew) {
    tw->flags &= static_cast<uint16_t>(~kAmembSeesPlayer);
    for (int slot = 0; slot < 2; ++slot) {
        const TaskWork* p = PlayerTaskWorks[slot];
        if (p == nullptr) continue;
        const float dx = p->position.x - tw->position.x, dy = p->position.y - tw->position.y,
                    dz = p->position.z - tw->position.z;
        const float d2 = dx * dx + dy * dy + dz * dz;
        if (!(d2 < ew->searchRangeSq)) continue;
        const int32_t heading = EnemyHeadingTo(tw->position, p->position);
        if (static_cast<int32_t>(AngleAbsDiff(heading, tw->rotation.y)) < ew->viewAngle || d2 < ew->nearRangeSq) {
            tw->flags |= kAmembSeesPlayer;
        }
        // The side is noted even for a player outside the view angle, so it can change without the
        // player being seen.
        if (AngleDiff(heading, tw->rotation.y) < 0) {
            tw->flags |= kAmembPlayerOnNegativeSide;
        } else {
            tw->flags &= static_cast<uint16_t>(~kAmembPlayerOnNegativeSide);
        }
    }
}

// The wanted angle is set on one timer value, so a stroke veers once by 60 degrees; setting it on
// each pass would move the target along with the turn.
void AmembTurnPlus(TaskWork* tw, EnemyWork* ew, uint16_t at, int32_t speed) {
    if (strokeTimer(tw) == at) ew->wantedAngle = tw->rotation.y + kVeer;
    ew->turnSpeed = speed;
}

void AmembTurnMinus(TaskWork* tw, EnemyWork* ew, uint16_t at, int32_t speed) {
    if (strokeTimer(tw) == at) ew->wantedAngle = tw->rotation.y - kVeer;
    ew->turnSpeed = speed;
}

void AmembSteer(TaskWork* tw, EnemyWork* ew) {
    if (tw->flags & (kAmembSteppedBack | kAmembGoHome)) {
        EnemyTurnToHome(tw, ew);
        return;
    }
    if (tw->mode == kAmembCalm) {
        AmembTurnPlus(tw, ew, 70, 0x60);
    } else if (tw->flags & kAmembPlayerOnNegativeSide) {
        AmembTurnPlus(tw, ew, 15, 0x200);
    } else {
        AmembTurnMinus(tw, ew, 15, 0x200);
    }
    tw->rotation.y = static_cast<int32_t>(AngleApproach(tw->rotation.y, ew->wantedAngle, ew->turnSpeed));
}

void AmembStroke(TaskWork* tw, EnemyWork* ew) {
    const bool calm = tw->mode == kAmembCalm;
    const float push = calm ? 0.3f : 0.35f;
    const uint16_t limit = calm ? 150 : 35;
    AmembWords& a = ew->amemb;
    if (a.animFrame > 7.0f && a.animFrame < 14.0f) {
        a.force.x = kvCos(tw->rotation.y) * push;
        a.force.z = -kvSin(tw->rotation.y) * push;
    }
    // The old value is compared, so a calm stroke ends on its 152nd pass from zero and an alert
    // one on its 37th.
    if (strokeTimer(tw)++ <= limit) return;
    tw->flags |= kAmembStrokeEnded;
    strokeTimer(tw) = 0;
    if (tw->flags & kAmembSeesPlayer) {
        tw->mode = kAmembAlert;
    } else {
        // The count is compared before it grows: with a limit of 2, the values 0, 1 and 2 stay
        // calm and the fourth unseen stroke starts a look. Strokes that end with a player seen
        // leave the count as it is.
        const uint8_t n = unseenStrokes(tw);
        setUnseenStrokes(tw, static_cast<uint8_t>(n + 1));
        if (n > strokesBeforeLook(tw)) {
            setUnseenStrokes(tw, 0);
            strokesBeforeLook(tw) = randomStrokes();
            tw->mode = kAmembLook;
        } else {
            tw->mode = kAmembCalm;
        }
    }
    a.animFrame = 0.0f;
}

// Drag of 4% is taken through the force, so a speed of 1.0 with no push becomes 0.96. The force is
// cleared afterwards, and AmembStroke must supply it anew on each pushing pass.
void AmembGlide(TaskWork* tw, EnemyWork* ew) {
    Vec3& f = ew->amemb.force;
    Vec3& v = ew->velocity;
    f.x -= v.x * 0.04f;
    f.z -= v.z * 0.04f;
    if (std::fabs(v.x) < 0.01f) v.x = 0.0f;
    if (std::fabs(v.z) < 0.01f) v.z = 0.0f;
    v.x += f.x;
    v.z += f.z;
    tw->position.x += v.x;
    tw->position.z += v.z;
    f = {0.0f, 0.0f, 0.0f};
}

// Must follow EnemyPhysicsStep and come before the save in EnemyAmembExec. With no surface found,
// the last saved position returns, the horizontal velocity reverses, and the flag makes AmembSteer
// turn home until a surface is found again.
void surfaceCheck(TaskWork* tw, EnemyWork* ew) {
    if ((ew->flags & kEnemyPreciseFound) == 0) {
        EnemyRestorePosition(tw, ew);
        ew->velocity.x = -ew->velocity.x;
        ew->velocity.z = -ew->velocity.z;
        tw->flags |= kAmembSteppedBack;
        tw->rotation.x = 0;
        tw->rotation.z = 0;
    } else {
        tw->flags &= static_cast<uint16_t>(~kAmembSteppedBack);
    }
}

void AmembAnimate(TaskWork* tw, EnemyWork* ew) {
    float& frame = ew->amemb.animFrame;
    // A look ends here, after about 75 passes at 0.8 a pass, and not through the stroke timer.
    if (tw->mode == kAmembLook) {
        frame += 0.8f;
        if (frame > kLookFrames) {
            frame = 0.0f;
            tw->mode = (ew->flags & kEnemyUnstruck) ? kAmembAlert : kAmembCalm;
        }
        return;
    }
    if (tw->mode != kAmembCalm && tw->mode != kAmembAlert) return;
    if (tw->flags & kAmembStrokeEnded) {
        frame = 0.0f;
        tw->flags &= static_cast<uint16_t>(~kAmembStrokeEnded);
    }
    const float n = tw->mode == kAmembCalm ? kCalmFrames : kAlertFrames;
    frame += tw->mode == kAmembCalm ? 0.7f : 1.2f;
    // Holds the pose just short of the end, since strokes outlast their animation: the calm one is
    // through in about 63 passes of 152.
    if (frame > n) frame = n - 0.1f;
}

// The spring moves only when asked and only when the enemy is really drawn, so it stands still off
// screen. EnemyAmembExec draws with it on; AmembDisplay redraws with it off, so as not to advance
// it twice.
void drawStrider(TaskWork* tw, EnemyWork* ew, bool spring) {
    if (LogicPassesLeft != 0 || !CheckObjectVisible(&tw->position, 20.0f)) return;
    if (spring) {
        // scale.z is the spring's speed, not a size, which is why kvScale takes scale.x twice.
        // After a hit sets it to 0.35 at rest, it becomes 0.308, so the height goes to 1.308 and
        // the width to 0.692.
        tw->scale.z -= tw->scale.z * 0.12f + (tw->scale.y - 1.0f) * 0.32f;
        tw->scale.y += tw->scale.z;
        tw->scale.x = 2.0f - tw->scale.y;
    }
    DrawTexlist = EnemyAmembModels.texlist;
    ApplyLightSet(6);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y + 0x4000) kvRotateY(nullptr, tw->rotation.y + 0x4000);
    kvScale(nullptr, tw->scale.x, tw->scale.y, tw->scale.x);
    if (const Action* a = action(ew->bodyAction.action)) DrawAction(a, ew->amemb.animFrame);
    kvPopMatrix1();
    ApplyLightSet(0);
}

void AmembDraw(TaskWork* tw, EnemyWork* ew) { drawStrider(tw, ew, true); }

// Used while the game is stopped: draws the action's object without an animation frame or spring
// scale, and changes no state.
void AmembStillDraw(TaskWork* tw, EnemyWork* ew) {
    const Action* a = action(ew->bodyAction.action);
    if (LogicPassesLeft != 0 || a == nullptr) return;
    DrawTexlist = EnemyAmembModels.texlist;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y + 0x4000) kvRotateY(nullptr, tw->rotation.y + 0x4000);
    DrawObject(a->object);
    kvPopMatrix1();
}

void hitCheck(TaskWork* tw, EnemyWork* ew) {
    if (!EnemyCheckDamaged(tw, ew)) return;
    tw->mode = kAmembHit;
    // Sets the third byte to 1 and clears the second; the low byte, the unseen count, and the top
    // byte are kept.
    tw->objectWord = (tw->objectWord & 0xFF0000FFu) | 0x00010000u;
    strokeTimer(tw) = 0;
    tw->scale.z = 0.35f;
    const CollisionInfo* c = tw->collision;
    if (c != nullptr && c->lastOther != nullptr && c->lastOther->kind == 0) SetPlayerVelocity(0, 0.0f, 2.0f, 0.0f);
}

void glide(TaskWork* tw, EnemyWork* ew) {
    const bool calm = tw->mode == kAmembCalm;
    // The action is chosen before AmembStroke may change the mode, so a new mode's animation is
    // first drawn on the next pass.
    ew->bodyAction.action = calm ? EnemyAmembModels.calmGlide : EnemyAmembModels.alertGlide;
    ew->viewAngle = calm ? kCalmViewAngle : kAllRound;
    AmembSense(tw, ew);
    AmembSteer(tw, ew);
    AmembStroke(tw, ew);
    AmembGlide(tw, ew);
    EnemyPhysicsStep(tw, ew);
    surfaceCheck(tw, ew);
    AmembAnimate(tw, ew);
    AmembDraw(tw, ew);
    // Comes last so that a hit overrides a mode chosen earlier in the same pass.
    hitCheck(tw, ew);
}

void AmembCalm(TaskWork* tw, EnemyWork* ew) { glide(tw, ew); }
void AmembAlert(TaskWork* tw, EnemyWork* ew) { glide(tw, ew); }

void AmembLook(TaskWork* tw, EnemyWork* ew) {
    ew->bodyAction.action = EnemyAmembModels.lookAround;
    ew->viewAngle = kAllRound;
    AmembSense(tw, ew);
    EnemyPhysicsStep(tw, ew);
    surfaceCheck(tw, ew);
    AmembAnimate(tw, ew);
    AmembDraw(tw, ew);
    hitCheck(tw, ew);
}

// Neither steers nor tests for further hits, and leaves the animation frame alone, so only the
// spring moves the body. The mode changes on the 17th pass, and the explosion follows on the next
// running frame.
void AmembHit(TaskWork* tw, EnemyWork* ew) {
    EnemyPhysicsStep(tw, ew);
    surfaceCheck(tw, ew);
    AmembDraw(tw, ew);
    if (strokeTimer(tw)++ > kHitFrames) tw->mode = kAmembDestroyed;
}

void AmembExplode(TaskWork* tw) {
    const Vec3 p = tw->position;
    CreateExplosionEffect(p.x, p.y + 5.0f, p.z, 1.4f);
    if (EnemyAmembModels.parts != nullptr) SpawnEnemyPartPieces(tw, EnemyAmembModels.parts, EnemyAmembModels.texlist);
    SpawnEnemyPieces(tw, 8);
    SpawnEnemyCreature(p.x, p.y + 15.0f, p.z);
}

} // namespace

void EnemyAmembInit(Task* task) {
    TaskWork* tw = task->work;
    InitCollision(task, kAmembShapes, 1, 3);
    EnemyWork* ew = AllocEnemyWork(task, tw);
    if (ew == nullptr) return;
    tw->mode = kAmembCalm;
    strokesBeforeLook(tw) = randomStrokes();
    // A random start puts enemies out of step. One that starts beyond 70 makes no calm veer until
    // its next stroke.
    strokeTimer(tw) = static_cast<uint16_t>(150.0f * Random01());
    ew->searchRangeSq = 40000.0f;
    ew->nearRangeSq = 900.0f;
    int32_t angles[3] = {0, 0, 0};
    const float h = GetGroundHeightAtEx(tw->position.x, tw->position.y, tw->position.z, angles);
    // Where no floor is found, the placed height stays.
    if (h != kNoFloorHeight) tw->position.y = h;
    // The spring at rest: full height and width, no speed.
    tw->scale = {1.0f, 1.0f, 0.0f};
    ew->queryOffset = {0.0f, 10.0f, 0.0f};
    ew->bodyHeight = 10.0f;
    ew->wallRadius = 15.0f;
    ew->footOffset = -10.0f;
    ew->wallBounce = ew->floorBounce = ew->landingFriction = ew->spareFactor = 1.0f;
    ew->wantedAngle = tw->rotation.y;
    ew->bodyAction.action = EnemyAmembModels.calmGlide;
    ew->amemb.animFrame = 0.0f;
    EnemySetHome(tw, ew);
    // A first pass that finds no surface steps back to the saved position:
    // it is the set position, not the origin of a block never saved.
    EnemySavePosition(tw, ew);
    task->exec = EnemyAmembExec;
    task->display = AmembDisplay;
    task->destructor = NullFunction;
    ew->flags |= kEnemyPreciseGround;
}

void EnemyAmembExec(Task* task) {
    TaskWork* tw = task->work;
    EnemyWork* ew = EnemyWorkOf(task);
    if (ew == nullptr) return;
    // While stopped, the timers hold and no collision is registered.
    if (GetGlobalStopFlags() != 0) {
        AmembStillDraw(tw, ew);
        return;
    }
    if (KillIfOutOfRangeSq(task, kAmembRangeSq)) return;
    switch (tw->mode) {
    case kAmembCalm: AmembCalm(tw, ew); break;
    case kAmembLook: AmembLook(tw, ew); break;
    case kAmembAlert: AmembAlert(tw, ew); break;
    case kAmembHit: AmembHit(tw, ew); break;
    // Takes kAmembDestroyed and any other mode; returning here keeps the killed object from being
    // saved or registered.
    default:
        AmembExplode(tw);
        KillObjectAndForget(task);
        return;
    }
    EnemySavePosition(tw, ew);
    RegisterCollision(tw);
}

void AmembDisplay(Task* task) {
    if (EnemyWork* ew = EnemyWorkOf(task)) drawStrider(task->work, ew, false);
}
