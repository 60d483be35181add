/*
 * Runs small creatures as tasks that float in a bubble, steer around the player by kind, and are
 * caught on touch. SpawnCreatureTask allocates the work, and InitLevelCreatureKind fills it and
 * installs either the normal or the garden exec. A normal pass ages and animates the creature,
 * checks for capture, then picks a target, adds steering force, corrects against the ground and
 * moves. Those steps talk through the CreatureFlags word, so their order matters: the ground step
 * sets landing, blocking and stop bits that steering, targeting and moving read. The garden exec
 * instead bounces, rests or is held, and reuses the same word as a counter. Captures and burst
 * bubbles spawn sparkle and ring tasks that free themselves.
 */
#include "enemies/creatures/creatures.h"

#include <cmath>
#include <string>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/flow/game_state.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "events/player_control.h"
#include "host/trace.h"
#include "objects/common/object_helpers.h"
#include "objects/common/pickup_queue.h"
#include "objects/ground_query.h"
#include "objects/object_movement.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/kv/primitives.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "player/land/probes.h"
#include "player/player_requests.h"
#include "player/player_slots.h"

// Indexed by kind, like CreatureTexturePacks, CreatureActions, kKindFamilies and
// CreatureKindTable. Reordering or inserting a kind means changing all of them together.
CreatureKindRecord CreatureKindRecords[kCreatureKinds] = {
    {5, 5, 0, 1.25f, 0.8f, nullptr}, {7, 1, 0, 1.08f, 0.8f, nullptr}, {4, 2, 0, 0.83f, 1.0f, nullptr},
    {1, 2, 0, 0.97f, 0.6f, nullptr}, {2, 3, 0, 0.94f, 1.0f, nullptr}, {0, 3, 0, 0.87f, 0.8f, nullptr},
    {4, 1, 0, 1.0f, 0.8f, nullptr},  {0, 2, 0, 1.0f, 1.0f, nullptr},  {6, 1, 0, 1.53f, 1.0f, nullptr},
    {2, 2, 0, 1.12f, 1.0f, nullptr}, {4, 2, 0, 1.36f, 1.0f, nullptr}, {3, 2, 0, 1.27f, 1.0f, nullptr},
    {5, 2, 0, 1.13f, 1.0f, nullptr}, {3, 1, 0, 0.88f, 1.0f, nullptr}, {3, 2, 0, 1.24f, 1.0f, nullptr},
};
static const char* const CreatureTexturePacks[kCreatureKinds] = {"GOMA", "PEN",  "RAKO", "KUJA", "TUBA",
                                                          "OUM",  "BANB", "USA",  "WARA", "GORI",
                                                          "LION", "ZOU",  "MOGU", "KOAR", "SUKA"};
// A null entry is tolerated: the creature then has a frame count of 0, its animation does not
// advance, and CreatureDraw skips the model.
const Action* CreatureActions[kCreatureKinds];
ObjectNode* CreatureBubbleObject = nullptr;
TexList* CreatureBubbleTexlist = nullptr;
static TexList* CreatureSparkleTexlist = nullptr;

// The enemy code's creature routines in kind order, ended by a null entry.
CreatureRoutine CreatureKindTable[16] = {
    InitLevelCreatureKind0,  InitLevelCreatureKind1,  InitLevelCreatureKind2,  InitLevelCreatureKind3,
    InitLevelCreatureKind4,  InitLevelCreatureKind5,  InitLevelCreatureKind6,  InitLevelCreatureKind7,
    InitLevelCreatureKind8,  InitLevelCreatureKind9,  InitLevelCreatureKind10, InitLevelCreatureKind11,
    InitLevelCreatureKind12, InitLevelCreatureKind13, InitLevelCreatureKind14, nullptr,
};

namespace {

// One degree in the 16-bit angle units used here, 65536 / 360.
constexpr float kDegree = 182.04445f;
constexpr float kCreatureGravity = 0.28095f;
// Share of speed kept per move. Since the force is added before damping, a steady force F settles
// at F * 0.66413 / 0.33587, so gravity of 0.28095 gives a falling speed of about 0.56 per pass.
constexpr float kMoveDamping = 1.0f - 0.33587f;
// The age stops here instead of wrapping, so the tests for an exact age fire once in a creature's
// life.
constexpr uint16_t kAgeLimit = 16383;
constexpr uint16_t kAgeAnnounce = 15;
constexpr uint16_t kAgeCapturable = 30;
constexpr uint16_t kAgeBubbleBursts = 180;
constexpr uint16_t kAgeWanders = 600;
constexpr int32_t kSoundAppear = 24;
constexpr int32_t kSoundCaptured = 28;
constexpr uint32_t kLandSkipForCreatures = 0x2;
constexpr float kNoBestFloor = -10000.0f;
constexpr float kCos25 = 0.9063f;
constexpr float kCos50 = 0.6428f;
constexpr uint32_t kQ702 = Character::Q702;

// The values index kFamilyRoutines, so the two must keep the same order.
enum Family { kWalk, kOrbitWalk, kFloat, kStride, kHop };
constexpr Family kKindFamilies[kCreatureKinds] = {kWalk,  kOrbitWalk, kWalk, kFloat, kFloat, kFloat, kStride, kHop,
                                                  kHop,   kWalk,      kStride, kWalk, kWalk, kWalk, kOrbitWalk};
constexpr CreatureMoveRoutine kFamilyRoutines[] = {CreatureWalkMove, CreatureOrbitWalkMove, CreatureFloatMove,
                                                   CreatureStrideMove, CreatureHopMove};

// Stage shapes: the bubble (sphere) and the body (cylinder).
const CollisionEntry kCreatureShapes[2] = {
    {0, kShapeSphere, 7, 0xE0, 0x2000, {0.0f, 1.5f, 0.0f}, 4.0f, 3.0f, 0.0f, 0, {0, 0, 0}},
    {0, kShapeUprightCylinder, 6, 0x20, 0x2400, {0.0f, 2.8f, 0.0f}, 1.9f, 2.8f, 0.0f, 0, {0, 0, 0}},
};
const CollisionEntry kGardenCreatureShapes[2] = {
    {0, kShapeUprightCylinder, 0x70, 0, 0x2400, {0.0f, 1.5f, 0.0f}, 4.0f, 3.0f, 0.0f, 0, {0, 0, 0}},
    {0, kShapeUprightCylinder, 6, 0x20, 0x0400, {0.0f, 2.8f, 0.0f}, 1.9f, 2.8f, 0.0f, 0, {0, 0, 0}},
};

// The range is half open: GardenRace itself does not count as a garden level.
bool isGardenLevel(int32_t level) { return level >= Level::GardenFirst && level < Level::GardenRace; }
uint16_t& ageWord(TaskWork* tw) { return tw->workHalvesA[0]; }
const Action* actionOf(const TaskWork* tw) { return static_cast<const Action*>(tw->objectPtr); }
float frameCountOf(const Action* a) { return a != nullptr && a->motion != nullptr ? static_cast<float>(a->motion->frameCount) : 0.0f; }
// A full turn is 65536, so pi / 2 becomes 16384. The cast drops the fraction towards zero, and
// negative input gives a negative angle.
int32_t radiansToAngle(float r) { return static_cast<int32_t>(r * 65536.0f / 6.2831855f); }
bool inBubble(TaskWork* tw) { return (CreatureFlags(tw) & kCreatureInBubble) != 0; }
float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

void addScale(Vec3& s, float x, float y, float z) {
    s.x += x;
    s.y += y;
    s.z += z;
}

// The family's orbit goal about the target, or false in the bubble (which
// floats instead).
bool CreatureOrbitGoal(CreatureWork* cw, TaskWork* tw, Vec3* goal) {
    if (inBubble(tw)) {
        CreatureFloatMove(cw, tw);
        return false;
    }
    // The speed is whole degrees per pass. With a base of 3 and low trait bits of 2 it is 5
    // degrees, or 910 units, which closes a circle in about 72 passes.
    int32_t speed = static_cast<int32_t>(((cw->traits & 3) + cw->kindRecord->orbitSpeedBase) * kDegree);
    // The trait bit fixes a direction at spawn and the reversed flag, toggled after wall contacts,
    // flips it again. Both set cancel out.
    if (cw->traits & 0x04) speed = -speed;
    if (CreatureFlags(tw) & kCreatureReversed) speed = -speed;
    cw->orbitAngle += speed;
    // The quarter-rate angle makes the radius swing between 13 and 23 once in four turns, so the
    // path does not repeat the same circle.
    cw->orbitRadius = kvCos(cw->orbitAngle >> 2) * 5.0f + 18.0f;
    *goal = {cw->targetPos.x + kvCos(cw->orbitAngle) * cw->orbitRadius, cw->targetPos.y,
             cw->targetPos.z + kvSin(cw->orbitAngle) * cw->orbitRadius};
    return true;
}

void capHorizontalSpeed(CreatureWork* cw) {
    Vec3& v = cw->velocity;
    if (v.x * v.x + v.z * v.z < 0.81f) return;
    const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (len <= 0.0f) return;
    v = {v.x / len * 0.9f, v.y / len * 0.9f, v.z / len * 0.9f};
}

void CreatureSelectTarget(CreatureWork* cw, TaskWork* tw) {
    uint16_t& f = CreatureFlags(tw);
    // With both bits set the target stays at the position stored by InitLevelCreatureKind, so the
    // creature circles its spawn point and ignores the player.
    if ((f & (kCreatureKeepsTarget | kCreatureInBubble)) == (kCreatureKeepsTarget | kCreatureInBubble)) return;
    const TaskWork* p = PlayerTaskWorks[0];
    if (p == nullptr) return;
    switch (tw->mode) {
    case kCreatureFollow:
        cw->targetPos = p->position;
        break;
    case kCreatureWander:
        // The wander centre is chosen once. Walkers take the spot where they stand, other routines
        // the player's position at that moment, and neither follows the player afterwards.
        if ((f & kCreatureWanderChosen) == 0) {
            cw->targetPos = cw->moveRoutine == CreatureWalkMove ? tw->position : p->position;
            cw->orbitRadius = 10.0f;
            f |= kCreatureWanderChosen;
        }
        // The ground step reports a blocked path through this bit. The centre then shifts by 1 to
        // 4 units on x and on z, and the bit is cleared so that one block causes one shift.
        if (f & kCreatureBlocked) {
            cw->targetPos.x += cw->velocity.x > 0.0f ? Random01() * 3.0f - 4.0f : Random01() * 3.0f + 1.0f;
            cw->targetPos.z += cw->velocity.z > 0.0f ? Random01() * 3.0f - 4.0f : Random01() * 3.0f + 1.0f;
            f &= static_cast<uint16_t>(~kCreatureBlocked);
        }
        break;
    case kCreatureFlee:
    case kCreatureFleeLeft:
    case kCreatureFleeRight: {
        static constexpr int32_t kTurns[3] = {0, 16384, 49152};
        const int32_t t = kTurns[tw->mode - kCreatureFlee];
        // A blocked creature draws a new flee mode from 2 to 4: a random value of 0.5 gives -1.5,
        // cut to -1, hence mode 3. The turn t was read before this, so the new direction applies
        // from the next pass.
        if (f & kCreatureBlocked) {
            tw->mode = static_cast<int8_t>(2 - static_cast<int32_t>(Random01() * -3.0f));
            f &= static_cast<uint16_t>(~kCreatureBlocked);
        }
        const Vec3 d{tw->position.x - p->position.x, tw->position.y - p->position.y, tw->position.z - p->position.z};
        const float d2 = d.x * d.x + d.y * d.y + d.z * d.z;
        Vec3 o;
        // Within 5 units of the player the offset comes from the turn alone. This also keeps the
        // division below away from a zero length when both stand on the same spot.
        if (d2 <= 25.0f) {
            o = {8.0f * kvCos(t), 0.0f, -8.0f * kvSin(t)};
        } else {
            const float len = std::sqrt(d2);
            const Vec3 n{d.x / len, d.y / len, d.z / len};
            Matrix m;
            kvLoadIdentity(&m);
            // The unit vector from player to creature is turned by the mode's angle and stretched
            // to 8 units. With no turn and the player 10 units away on the negative x side, the
            // target lies 8 units further along positive x.
            if (t) kvRotateY(&m, t);
            Vec3 turned;
            kvTransformPoint(&m, &n, &turned);
            o = {8.0f * turned.x, 8.0f * turned.y, 8.0f * turned.z};
        }
        cw->targetPos = {tw->position.x + o.x, tw->position.y + o.y, tw->position.z + o.z};
        break;
    }
    default:
        break;
    }
}

// A lone landing or a lone wall contact dents the bubble, while both together leave it alone. The
// three changes add up to 0, so the sum of the scales is kept for CreatureBubbleSpring to even
// out.
void CreatureBubblePoke(CreatureWork* cw, bool landed, bool wall) {
    if (landed && !wall) addScale(cw->bubbleScale, 0.3f, -0.15f, -0.15f);
    if (wall && !landed) addScale(cw->bubbleScale, -0.3f, 0.15f, 0.15f);
}

void CreatureCheckCapture(CreatureWork* cw, TaskWork* tw) {
    CollisionInfo* c = tw->collision;
    // Contacts are ignored for the first 30 passes, so a creature that appears against something
    // is not caught or dented at once.
    if (ageWord(tw) <= kAgeCapturable || c == nullptr || (c->flags & kCollisionHit) == 0) return;
    const uint16_t code = cw->kindRecord != nullptr ? cw->kindRecord->colorCode : 0;
    // A contact of kind 0 catches the creature; other contacts only dent the bubble below,
    // sideways or vertically.
    if (c->lastOther != nullptr && c->lastOther->kind == 0) {
        PlaySound(kSoundCaptured, nullptr, 0, 0);
        if (inBubble(tw)) SpawnCreatureRing(&tw->position, code);
        // The landed bit is passed as the upward argument, so sparkles from a creature on the
        // floor do not fly down into it.
        SpawnCreatureSparkles(&tw->position, code, CreatureFlags(tw) & kCreatureLanded);
        if (cw->kind < kCreatureKinds) {
            PushPickupIcon(cw->kind);
            // "<frame> creature caught <kind>": the kind the garden's animal is made of.
            if (host::trace::enabled()) host::trace::event("creature", "caught " + std::to_string(cw->kind));
        }
        // Only marks the creature. CreatureExec destroys the task at the start of its next run, so
        // the rest of this pass can still use the work.
        CreatureFlags(tw) |= kCreatureGone;
    } else if (c->flags & kCollisionSide) {
        addScale(cw->bubbleScale, -0.3f, 0.15f, 0.15f);
    } else {
        addScale(cw->bubbleScale, 0.3f, -0.15f, -0.15f);
    }
}

// Order matters here. The target feeds the steering routine, steering adds force and sets flags,
// and the ground step tests the coming move using the velocity before the position changes.
void CreatureMoveStep(CreatureWork* cw, TaskWork* tw) {
    CreatureSelectTarget(cw, tw);
    Vec3& v = cw->velocity;
    // Below a speed of 0.02 the heading is left as it is, because the direction of a nearly zero
    // velocity means little.
    if (v.x * v.x + v.z * v.z > 0.0004f) {
        const int32_t h = radiansToAngle(std::atan2(v.x, v.z));
        // The 16-bit cast wraps the difference so the creature turns the short way, a quarter of
        // the rest per pass. From 60000 to 1000 the difference -59000 wraps to 6536, so the step
        // is 1634.
        tw->rotation.y += static_cast<int16_t>(h - tw->rotation.y) >> 2;
    }
    if (cw->moveRoutine != nullptr) cw->moveRoutine(cw, tw);
    CreatureGroundStep(cw, tw);
    uint16_t& f = CreatureFlags(tw);
    // The stop bit may come from the stride or hop routine or from the ground step. It drops
    // horizontal speed and force for this pass but leaves the vertical part, so gravity goes on
    // working.
    if (f & kCreatureStop) {
        v.x = v.z = 0.0f;
        cw->force.x = cw->force.z = 0.0f;
        f &= static_cast<uint16_t>(~kCreatureStop);
    }
    // Saved before the move, so that the next ground step can put the creature back where it stood
    // if the move took it over an edge.
    cw->prevPos = tw->position;
    tw->position.x += v.x;
    tw->position.y += v.y;
    tw->position.z += v.z;
    // The force changes the velocity after the position has moved, so a push shows in the position
    // one move later. It is then cleared, as the routines add to it afresh.
    v = {(v.x + cw->force.x) * kMoveDamping, (v.y + cw->force.y) * kMoveDamping, (v.z + cw->force.z) * kMoveDamping};
    cw->force = {0.0f, 0.0f, 0.0f};
}

void CreatureUpdate(Task* task, CreatureWork* cw, TaskWork* tw) {
    uint16_t& age = ageWord(tw);
    if (age < kAgeLimit) ++age;
    if (age == kAgeAnnounce) {
        PlaySoundAtPos(kSoundAppear, tw, 0, 0, tw->position.x, tw->position.y, tw->position.z);
    }
    if (const Action* a = actionOf(tw)) {
        cw->animFrame += cw->kindRecord->animationSpeed;
        const float n = frameCountOf(a);
        // Subtracting the length instead of setting 0 keeps the fraction, so playback speed stays
        // even across the loop.
        if (cw->animFrame > n) cw->animFrame -= n;
    }
    uint16_t& f = CreatureFlags(tw);
    // Follow is left in two ways: a shy creature flees as soon as it is out of the bubble, and
    // another wanders once its age passes 600.
    if (tw->mode == kCreatureFollow) {
        if (f & kCreatureShy) {
            if ((f & kCreatureInBubble) == 0) tw->mode = kCreatureFlee;
        } else if (age > kAgeWanders) {
            tw->mode = kCreatureWander;
        }
    }
    CreatureCheckCapture(cw, tw);
    if ((f & kCreatureBubbleKept) == 0) {
        // The bubble ends at age 180. The burst bit is cleared again at age 181, so it marks a
        // single pass, in which CreatureWalkMove resets its orbit radius.
        if (age == kAgeBubbleBursts) {
            f = static_cast<uint16_t>((f & ~kCreatureInBubble) | kCreatureBubbleBurst);
            SpawnCreatureRing(&tw->position, cw->kindRecord->colorCode);
        } else if (age == kAgeBubbleBursts + 1) {
            f &= static_cast<uint16_t>(~kCreatureBubbleBurst);
        }
    }
    if (f & kCreatureInBubble) CreatureBubbleSpring(cw);
    // Movement waits until no logic passes are left, while age, animation and the bubble spring
    // advance on every call.
    if (LogicPassesLeft == 0) CreatureMoveStep(cw, tw);
    RegisterCollision(tw);
    (void)task;
}

void CreatureDraw(Task* task) {
    TaskWork* tw = task->work;
    CreatureWork* cw = CreatureWorkOf(tw);
    if (cw == nullptr || !CheckObjectVisible(&tw->position, 20.0f)) return;
    const CreatureKindRecord* k = cw->kindRecord;
    if (const Action* a = actionOf(tw)) {
        DrawTexlist = k->texlist;
        kvPushMatrix(nullptr);
        // The position is held 2 units above the floor by the ground step, so drawing 2 units
        // lower puts the model's origin on the floor.
        kvTranslate(nullptr, tw->position.x, tw->position.y - 2.0f, tw->position.z);
        if (tw->rotation.y + k->yawOffset) kvRotateY(nullptr, tw->rotation.y + k->yawOffset);
        kvScale(nullptr, k->modelScale, k->modelScale, k->modelScale);
        DrawAction(a, cw->animFrame);
        kvPopMatrix1();
    }
    // The bubble is queued on the last logic pass only, unlike the model above.
    if (LogicPassesLeft != 0 || !inBubble(tw) || CreatureBubbleObject == nullptr) return;
    DrawTexlist = CreatureBubbleTexlist;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y + 1.2f, tw->position.z);
    kvScale(nullptr, cw->bubbleScale.x, cw->bubbleScale.y, cw->bubbleScale.z);
    // The orbit angle also drives the tumbling, so the bubble rolls while it circles.
    kvRotateXYZ(nullptr, cw->orbitAngle, tw->rotation.y, cw->orbitAngle + tw->rotation.y);
    LateDrawObjectCulledDefault(CreatureBubbleObject, 4);
    kvPopMatrix1();
}

// ---- garden ----

enum GardenMode : int8_t { kGardenFall, kGardenRest, kGardenHeld };
// Tested in tw->flags, not in the CreatureFlags word, which the garden states use as a counter.
constexpr uint16_t kGardenHeldFlag = 0x1000;

// The garden creature moves as the garden's other loose objects do, so a
// player who carries and throws it leaves its speed where it reads it.
Vec3& gardenVelocity(Task* task) { return task->motionWork->As<ObjectMotionWork>()->velocity; }

// Applies gravity and speed, then sinks the creature one more unit and tests it against the ground
// height returned by the shadow call. On contact it is set 2 units above the ground, 60 percent of
// the falling speed turns upward, and 30 percent of the horizontal speed is lost: (1, -1, 0)
// becomes (0.7, 0.6, 0).
void CreatureGardenMove(Task* task, TaskWork* tw) {
    Vec3& v = gardenVelocity(task);
    v.y -= 0.05f;
    tw->position.x += v.x;
    tw->position.y += v.y;
    tw->position.z += v.z;
    tw->rotation.x = 0;
    tw->rotation.z = 0;
    const float g = DrawDropShadow(tw, 0.35f);
    tw->position.y -= 1.0f;
    if (tw->position.y - 2.0f < g) {
        tw->position.y = g + 2.0f;
        if (v.y < 0.0f) v.y *= -0.6f;
        v.x *= 0.7f;
        v.z *= 0.7f;
    }
}

void CreatureGardenFall(Task* task, TaskWork* tw) {
    CreatureGardenMove(task, tw);
    if (tw->flags & kGardenHeldFlag) {
        tw->mode = kGardenHeld;
        // The counter must start at 0, since CreatureGardenHeld uses it to time its turn. No
        // collision is registered on this pass or while held.
        CreatureFlags(tw) = 0;
    } else {
        RegisterCollision(tw);
    }
}

// The creature flags word counts the passes of the rest and the hold.
void CreatureGardenRest(Task* task, TaskWork* tw) {
    CreatureGardenMove(task, tw);
    uint16_t& counter = CreatureFlags(tw);
    // Starting from 0, the 202nd pass returns to the fall state. The held flag is not looked at
    // here, so a pick-up during the rest takes effect once the fall state sees it.
    if (counter++ > 200) {
        tw->mode = kGardenFall;
        counter = 0;
    }
    RegisterCollision(tw);
}

void CreatureGardenHeld(TaskWork* tw) {
    uint16_t& counter = CreatureFlags(tw);
    if (const TaskWork* p = PlayerTaskWorks[0]) {
        // The yaw runs against the player's: player yaw 0 asks for 16384, and player yaw 16384
        // asks for 0.
        const int32_t want = 16384 - p->rotation.y;
        // The turn is eased for 30 passes and then locked to the player. Half a turn is 32768, or
        // 16 steps of 2048, so the lock normally causes no jump.
        if (counter++ < 30) {
            tw->rotation.y = static_cast<int32_t>(AngleApproach(tw->rotation.y, want, 2048));
        } else {
            tw->rotation.y = want;
        }
    }
    if ((tw->flags & kGardenHeldFlag) == 0) {
        tw->mode = kGardenRest;
        counter = 0;
    }
}

void CreatureGardenUpdate(Task* task, CreatureWork* cw, TaskWork* tw) {
    uint16_t& age = ageWord(tw);
    if (age < kAgeLimit) ++age;
    if (age == kAgeAnnounce) PlaySoundAtPos(kSoundAppear, tw, 0, 0, tw->position.x, tw->position.y, tw->position.z);
    if (const Action* a = actionOf(tw)) {
        cw->animFrame += cw->kindRecord->animationSpeed;
        const float n = frameCountOf(a);
        if (cw->animFrame > n) cw->animFrame -= n;
    }
    switch (tw->mode) {
    case kGardenFall: CreatureGardenFall(task, tw); break;
    case kGardenRest: CreatureGardenRest(task, tw); break;
    case kGardenHeld: CreatureGardenHeld(tw); break;
    default: break;
    }
}

// ---- capture effects ----

// Sparkle TaskWork: subMode 1 large; spareWord the delay; workFloatA the
// progress; objectWord the colour code; scale the velocity.
Sprite SparkleSprite{{0, 0, 0}, 0.25f, 0.25f, 0, nullptr, nullptr};

void drawSparkleSprite(const Vec3& at, float scale, int32_t frame, const ColorF& c) {
    if (LogicPassesLeft != 0) return;
    // Material and blending are global state. Additive blending makes overlapping sparkles
    // brighten each other, and the two calls at the end put back the values other drawing expects.
    SetMaterial(c.a, c.r, c.g, c.b);
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::One);
    SparkleSprite.texlist = CreatureSparkleTexlist;
    SparkleSprite.scaleX = SparkleSprite.scaleY = scale;
    LateDrawWorldSpriteAuto(&SparkleSprite, SpriteAtWorld{at}, frame, 0x32);
    SetMaterial(0.0f, 0.0f, 0.0f, 0.0f);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
}

} // namespace

uint16_t CreatureAge(const TaskWork* tw) { return tw->workHalvesA[0]; }

// The argument v fills the channels a code leaves dim. At 1 the codes 0 to 6 all give white, and
// as v falls each shows its own colour, except code 3, which stays white. Other codes give one
// fixed tint and ignore v.
ColorF CreatureKindColor(uint16_t code, float a, float v) {
    switch (code) {
    case 0: return {a, 1.0f, v, v};
    case 1: return {a, v, 1.0f, v};
    case 2: return {a, v, v, 1.0f};
    case 3: return {a, 1.0f, 1.0f, 1.0f};
    case 4: return {a, 1.0f, 1.0f, v};
    case 5: return {a, 1.0f, v, 1.0f};
    case 6: return {a, v, 1.0f, 1.0f};
    default: return {a, 0.5f, 1.0f, 0.7f};
    }
}

// Returns null when there is no routine, no task or no memory; in the last case the new task is
// destroyed again. The task owns the CreatureWork through workPtrB, and CreatureDestructor frees
// it.
TaskWork* SpawnCreatureTask(float x, float y, float z, void (*kind)(Task*)) {
    if (kind == nullptr) return nullptr;
    Task* t = CreateTask(kTaskWork | kTaskMotionWork, 4, kind);
    if (t == nullptr) return nullptr;
    auto* cw = static_cast<CreatureWork*>(AllocMemoryZero(1, sizeof(CreatureWork)));
    if (cw == nullptr) {
        DestroyTask(t);
        return nullptr;
    }
    TaskWork* tw = t->work;
    tw->position = {x, y, z};
    tw->rotation.y = static_cast<int32_t>(Random01() * 65536.0f);
    StartPlayerLookAtTaskTimed(0, t, 300);
    cw->releaseHook = nullptr;
    tw->workPtrB = cw;
    return tw;
}

TaskWork* SpawnCreatureTaskFlagged(float x, float y, float z, void (*kind)(Task*)) {
    TaskWork* tw = SpawnCreatureTask(x, y, z, kind);
    // InitLevelCreatureKind only adds to the flags, so these bits last: the target becomes the
    // spawn point and the bubble does not burst with age.
    if (tw != nullptr) CreatureFlags(tw) |= kCreatureKeepsTarget | kCreatureBubbleKept;
    return tw;
}

namespace {

// Requires a kind already checked against kCreatureKinds, because it indexes several tables
// without a test.
void CreatureSetupKind(CreatureWork* cw, TaskWork* tw, int32_t kind) {
    cw->kind = static_cast<uint8_t>(kind);
    cw->kindRecord = &CreatureKindRecords[kind];
    tw->objectPtr = const_cast<Action*>(CreatureActions[kind]);
    cw->moveRoutine = kFamilyRoutines[kKindFamilies[kind]];
    cw->wallTouches = 0;
    // A random starting frame, like the random traits and orbit angle below, keeps creatures of
    // one kind from moving in step.
    cw->animFrame = Random01() * frameCountOf(CreatureActions[kind]);
    cw->traits = static_cast<uint8_t>(Random01() * 255.0f);
    cw->orbitRadius = 10.0f;
    cw->orbitAngle = static_cast<int32_t>(Random01() * 65536.0f);
    cw->prevPos = tw->position;
    ageWord(tw) = 0;
    // The scales add up to 3, so the spring brings this tall bubble to a sphere of scale 1.
    cw->bubbleScale = {0.85f, 1.3f, 0.85f};
}

} // namespace

void InitLevelCreatureKind(Task* task, int32_t kind) {
    TaskWork* tw = task->work;
    CreatureWork* cw = CreatureWorkOf(tw);
    if (PlayerTaskWorks[0] == nullptr || cw == nullptr) {
        DestroyTask(task);
        return;
    }
    const bool garden = isGardenLevel(CurrentLevel);
    if (kind < 0 || kind >= kCreatureKinds) {
        // Only the garden is told about unknown kinds; elsewhere there are none.
        DestroyTask(task);
        return;
    }
    CreatureSetupKind(cw, tw, kind);
    uint16_t& f = CreatureFlags(tw);
    f |= kCreatureInBubble;
    // Without the flag the target is left unset here, since CreatureSelectTarget fills it from the
    // player before the first steering call.
    if (f & kCreatureKeepsTarget) cw->targetPos = tw->position;
    // The player's character is read once, at setup, and decides whether this creature flees or
    // follows for its whole life.
    if (GetPlayerCharacter(0) == kQ702) f |= kCreatureShy;
    cw->force = {0.0f, 0.0f, 0.0f};
    cw->velocity = {0.0f, 0.0f, 0.0f};
    if (!garden) {
        InitCollision(task, kCreatureShapes, 2, 6);
        task->exec = CreatureExec;
    } else {
        InitCollision(task, kGardenCreatureShapes, 2, 2);
        SetCollisionPreset(tw, task->motionWork, 4);
        // The garden has no bubble. Clearing the bit also keeps CreatureDraw from drawing one.
        f &= static_cast<uint16_t>(~kCreatureInBubble);
        task->exec = CreatureGardenExec;
    }
    // The garden states read this same mode field as a GardenMode, so this value also decides
    // which of them runs first.
    tw->mode = kCreatureFollow;
    task->display = CreatureDisplay;
    task->destructor = CreatureDestructor;
    if (tw->collision != nullptr) tw->collision->flags &= static_cast<uint16_t>(~kCollisionAttackable);
}

void CreatureExec(Task* task) {
    // The range test comes first, and its true result means the task is being removed, so nothing
    // of it may be used afterwards.
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    if (CreatureFlags(tw) & kCreatureGone) {
        DestroyTask(task);
        return;
    }
    CreatureUpdate(task, CreatureWorkOf(tw), tw);
    CreatureDraw(task);
}

void CreatureGardenExec(Task* task) {
    TaskWork* tw = task->work;
    CreatureGardenUpdate(task, CreatureWorkOf(tw), tw);
    CreatureDraw(task);
}

void CreatureDisplay(Task* task) { CreatureDraw(task); }

void CreatureDestructor(Task* task) {
    // Player 0's head may still turn toward it (the look lasts 300 frames):
    // the look ends with the creature, so it never follows whatever task
    // is made in its place.
    constexpr uint8_t kLookAtTask = 3;
    if (const TaskWork* p = PlayerTaskWorks[0]) {
        const PlayerControlWork* c = p->control;
        if (c != nullptr && c->lookMode == kLookAtTask && c->lookTarget == task) ClearPlayerLook(0);
    }
    TaskWork* tw = task->work;
    CreatureWork* cw = tw != nullptr ? CreatureWorkOf(tw) : nullptr;
    if (cw == nullptr) return;
    // The hook runs while the work is still allocated and reachable. Clearing the pointer after
    // the free makes a later call stop at the null test above.
    if (cw->releaseHook != nullptr) cw->releaseHook(task);
    FreeMemory(cw);
    tw->workPtrB = nullptr;
}

// Pulls each axis towards the mean of the other two and damps the speed. The pulls add up to 0, so
// unless a clamp acts the sum of the scales is kept. From (0.85, 1.3, 0.85) the first pass moves x
// by 0.225 * 0.05 * 0.832, about 0.0094, and y by about -0.0187.
void CreatureBubbleSpring(CreatureWork* cw) {
    Vec3& s = cw->bubbleScale;
    Vec3& w = cw->bubbleScaleSpeed;
    w.x += ((s.y + s.z) / 2.0f - s.x) * 0.05f;
    w.y += ((s.x + s.z) / 2.0f - s.y) * 0.05f;
    w.z += ((s.x + s.y) / 2.0f - s.z) * 0.05f;
    w.x -= w.x * 0.167935f;
    w.y -= w.y * 0.167935f;
    w.z -= w.z * 0.167935f;
    s.x = clampf(s.x + w.x, 0.5f, 1.5f);
    s.y = clampf(s.y + w.y, 0.5f, 1.5f);
    s.z = clampf(s.z + w.z, 0.5f, 1.5f);
}

// Steers both the floating kinds and any creature in its bubble, with no gravity. The goal circles
// the target at a radius of 17 to 27 and bobs twice per turn between 4 and 12 units above it; a
// force proportional to the distance pulls the creature there.
void CreatureFloatMove(CreatureWork* cw, TaskWork* tw) {
    const bool bubble = inBubble(tw);
    // In the bubble the kind's own speed is replaced by 1, so bubbles circle at 1 to 4 degrees per
    // pass whatever the kind.
    int32_t degrees = (cw->traits & 3) + (bubble ? 1 : cw->kindRecord->orbitSpeedBase);
    if (cw->traits & 0x08) degrees = -degrees;
    if (CreatureFlags(tw) & kCreatureReversed) degrees = -degrees;
    cw->orbitAngle += static_cast<int32_t>(static_cast<float>(degrees) * kDegree);
    cw->orbitRadius = kvCos(cw->orbitAngle >> 2) * 5.0f + 22.0f;
    const Vec3 goal{cw->targetPos.x + kvCos(cw->orbitAngle) * cw->orbitRadius,
                    cw->targetPos.y + kvSin(2 * cw->orbitAngle) * 4.0f + 8.0f,
                    cw->targetPos.z + kvSin(cw->orbitAngle) * cw->orbitRadius};
    if (!bubble && (CreatureFlags(tw) & kCreatureShy)) cw->targetPos.y += 0.08f;
    const float k = tw->mode == kCreatureFleeRight && !bubble ? 0.05f : 0.01f;
    cw->force.x += (goal.x - tw->position.x) * k;
    cw->force.y += (goal.y - tw->position.y) * k;
    cw->force.z += (goal.z - tw->position.z) * k;
}

void CreatureWalkMove(CreatureWork* cw, TaskWork* tw) {
    if (inBubble(tw)) {
        CreatureFloatMove(cw, tw);
        return;
    }
    // Floating left a radius of 17 to 27 behind. Setting it to 0 makes the walker head for the
    // target itself until wandering sets the radius to 10.
    if (CreatureFlags(tw) & kCreatureBubbleBurst) cw->orbitRadius = 0.0f;
    const Vec3 d{cw->targetPos.x + kvCos(cw->orbitAngle) * cw->orbitRadius - tw->position.x,
                 cw->targetPos.y - tw->position.y,
                 cw->targetPos.z + kvSin(cw->orbitAngle) * cw->orbitRadius - tw->position.z};
    cw->orbitAngle += static_cast<int32_t>(static_cast<float>((cw->traits & 5) + cw->kindRecord->orbitSpeedBase) * kDegree);
    // Within 5 units of the goal the walking speed is not renewed and damping brings the creature
    // to rest. Further away it is set to 0.25 directly, and the heading sways by up to 8192, or 45
    // degrees, to either side.
    if (d.x * d.x + d.y * d.y + d.z * d.z > 25.0f) {
        const auto a = static_cast<int32_t>(static_cast<float>(radiansToAngle(std::atan2(d.z, d.x))) +
                                            kvSin(cw->orbitAngle) * 8192.0f);
        cw->velocity.x = kvCos(a) * 0.25f;
        cw->velocity.z = kvSin(a) * 0.25f;
    }
    cw->force.y -= kCreatureGravity;
}

void CreatureOrbitWalkMove(CreatureWork* cw, TaskWork* tw) {
    Vec3 goal;
    if (!CreatureOrbitGoal(cw, tw, &goal)) return;
    // Only x and z are pulled towards the orbit goal; height is left to gravity and the ground
    // step.
    cw->force.x += (goal.x - tw->position.x) * 0.01f;
    cw->force.z += (goal.z - tw->position.z) * 0.01f;
    cw->force.y -= kCreatureGravity;
}

void CreatureStrideMove(CreatureWork* cw, TaskWork* tw) {
    if (inBubble(tw)) {
        CreatureFloatMove(cw, tw);
        return;
    }
    CreatureOrbitWalkMove(cw, tw);
    uint16_t& f = CreatureFlags(tw);
    // The landed bit comes from the previous ground step, because this pass's one runs after the
    // steering.
    if ((f & kCreatureLanded) == 0) return;
    f &= static_cast<uint16_t>(~kCreatureWalking);
    // The creature stands still during these animation frames. In the others it is capped and
    // marked as walking, which the ground step reads for its edge test.
    if (cw->animFrame > 13.0f && cw->animFrame <= 15.0f) {
        f |= kCreatureStop;
        return;
    }
    capHorizontalSpeed(cw);
    f |= kCreatureWalking;
}

void CreatureHopMove(CreatureWork* cw, TaskWork* tw) {
    Vec3 goal;
    if (!CreatureOrbitGoal(cw, tw, &goal)) return;
    cw->force.y -= kCreatureGravity;
    struct Hop {
        float from, to, push, up;
    };
    const Hop hop = cw->kind == 8 ? Hop{3.0f, 4.0f, 3.6f, 3.6f} : Hop{2.0f, 4.0f, 2.8f, 2.25f};
    uint16_t& f = CreatureFlags(tw);
    if ((f & kCreatureLanded) == 0) return;
    // On the floor the default is to stand still; the push-off frames below replace the stop with
    // a jump.
    f = static_cast<uint16_t>((f & ~kCreatureWalking) | kCreatureStop);
    if (!(cw->animFrame > hop.from && cw->animFrame <= hop.to)) return;
    f = static_cast<uint16_t>((f & ~kCreatureStop) | kCreatureWalking);
    // The small lift and the zero fall speed let the ground step see the creature as clear of the
    // floor, so one push-off is not repeated on the next pass. For kind 8 the upward speed becomes
    // (3.6 - 0.28095) * 0.66413, about 2.2.
    tw->position.y += 0.01f;
    cw->velocity.y = 0.0f;
    const int32_t a = radiansToAngle(std::atan2(goal.z - tw->position.z, goal.x - tw->position.x));
    cw->force.x += kvCos(a) * hop.push;
    cw->force.y += hop.up;
    cw->force.z += kvSin(a) * hop.push;
    capHorizontalSpeed(cw);
}

void CreatureGroundStep(CreatureWork* cw, TaskWork* tw) {
    uint16_t& f = CreatureFlags(tw);
    // The landed bit is rebuilt below, so the old state is kept for the edge test at the end.
    const uint16_t old = f;
    f &= static_cast<uint16_t>(~(kCreatureLanded | kCreatureOnFloor));
    GatherGroundNearPoint(tw->position.x, tw->position.y, tw->position.z, 10.0f);
    const bool bubble = inBubble(tw);
    // Half widths for the wall tests. A bubble of scale 1 reaches 8 units and follows its dents,
    // while a bare creature reaches 2.
    const float hwx = bubble ? cw->bubbleScale.x * 8.0f : 2.0f;
    const float hwz = bubble ? cw->bubbleScale.z * 8.0f : 2.0f;
    float best = kNoBestFloor;
    float bestNormalY = 1.0f;
    bool wall = false, landed = false;
    Vec3& v = cw->velocity;
    const int count = GroundList.count;
    for (int i = 0; i < count; ++i) {
        const GroundListEntry& e = GroundList.entries[i];
        if (e.flags & kLandSkipForCreatures) continue;
        AxisProbe q{tw->position.x, tw->position.y, tw->position.z, {}};
        if (!ProbeVerticalHits(&q, e.object)) continue;
        Vec3 push{0.0f, 0.0f, 0.0f};
        // Walls across x, then the floor, then walls across z.
        auto sideWall = [&](int hit, bool negative, float pos, float hw, float& vel, float bounce, bool marks) {
            // Surfaces tilted less than 25 degrees from flat count as floor and are passed over
            // here.
            const LandHit& h = q.hits[hit];
            if (!h.found || !(h.normal.y < kCos25)) return;
            const float n = hit == kAxisXBelow || hit == kAxisXAbove ? h.normal.x : h.normal.z;
            const bool facing = negative ? n >= 0.0f : n > 0.0f;
            // Looks one move ahead. With a wall at x = 10 facing negative x, half width 2,
            // position 7.9 and speed 0.25, the edge would reach 10.15, so it counts: the speed
            // becomes -0.025 and the wall's normal is added as force.
            const bool counts = facing ? pos - hw + vel < h.coordinate : pos + hw + vel > h.coordinate;
            if (!counts) return;
            if (negative ? vel < 0.0f : vel > 0.0f) vel *= bounce;
            push.x += h.normal.x;
            push.y += h.normal.y;
            push.z += h.normal.z;
            ++cw->wallTouches;
            if (marks) wall = true;
        };
        sideWall(kAxisXBelow, true, tw->position.x, hwx, v.x, -0.1f, true);
        sideWall(kAxisXAbove, false, tw->position.x, hwx, v.x, -0.1f, true);
        const LandHit& fl = q.hits[kAxisYBelow];
        const LandHit& ce = q.hits[kAxisYAbove];
        auto takeFloor = [&](const LandHit& h) {
            // The highest floor among the entries is kept for the edge test, whichever order the
            // list has.
            if (h.coordinate > best) {
                best = h.coordinate;
                bestNormalY = h.normal.y;
            }
            // Not a scale here: this field holds the height of the floor found last.
            tw->scale.z = h.coordinate;
            cw->groundAngles[0] = h.angleX;
            cw->groundAngles[1] = h.angleZ;
        };
        if (fl.found && fl.normal.y > 0.0f) {
            takeFloor(fl);
            f |= kCreatureOnFloor;
            // The feet are 2 units below the position. If this move would take them under the
            // floor, the creature is set on it and its vertical speed is dropped.
            if (tw->position.y - 2.0f + v.y < fl.coordinate) {
                v.y = 0.0f;
                f |= kCreatureLanded;
                tw->position.y = fl.coordinate + 2.0f;
                landed = true;
            }
        } else if (ce.found && ce.normal.y > 0.0f && ce.coordinate < tw->position.y + 2.0f) {
            takeFloor(ce);
            f |= kCreatureLanded | kCreatureOnFloor;
            v.y = 0.0f;
            tw->position.y = ce.coordinate + 2.0f;
            landed = true;
        }
        sideWall(kAxisZBelow, true, tw->position.z, hwz, v.z, -0.5f, false);
        sideWall(kAxisZAbove, false, tw->position.z, hwz, v.z, -0.5f, false);
        if (bubble) CreatureBubblePoke(cw, landed, wall);
        cw->force.x += push.x;
        cw->force.y += push.y;
        cw->force.z += push.z;
        // The chance to reverse grows with the touches counted so far: none gives 0, two give 40
        // percent. A reversal resets the count, which lets a creature stuck at a wall circle the
        // other way.
        if (Random01() * 5.0f < static_cast<float>(cw->wallTouches)) {
            cw->wallTouches = 0;
            f ^= kCreatureReversed;
        }
    }
    if (cw->moveRoutine == CreatureFloatMove || bubble) return;
    // A creature in mid-air that is not marked as walking skips the edge test, so falls are not
    // undone.
    if ((old & kCreatureLanded) == 0 && (f & kCreatureWalking) == 0) return;
    // The last move is undone on x and z if there is no floor, if the floor lies more than 15
    // units below the earlier height, or if it is steeper than 50 degrees. The blocked bit makes
    // wandering and fleeing creatures choose anew on the next pass.
    if (best == kNoBestFloor || best < cw->prevPos.y - 15.0f || bestNormalY < kCos50) {
        ++cw->wallTouches;
        tw->position.x = cw->prevPos.x;
        tw->position.z = cw->prevPos.z;
        f |= kCreatureStop | kCreatureBlocked;
    }
}

// Makes seven small sparkles in scattered directions with delays of 0 to 4 passes, then seven
// large, faster ones after 10 passes. The large ones share one elevation within 30 degrees of
// level, so they spread as a ring. A task that cannot be made costs one sparkle and the rest go
// on.
void SpawnCreatureSparkles(const Vec3* position, uint16_t colorCode, uint32_t upward) {
    const auto b = static_cast<int32_t>(Random01() * 10922.0f - 5461.0f);
    for (int i = 0; i < 14; ++i) {
        Task* t = CreateTask(kTaskWork, 6, CreatureSparkleExec);
        if (t == nullptr) continue;
        TaskWork* tw = t->work;
        t->display = CreatureSparkleDisplay;
        const auto c = static_cast<int32_t>(Random01() * 65536.0f);
        const auto e = static_cast<int32_t>(Random01() * 65536.0f);
        const bool large = i >= 7;
        tw->workFloatA = 0.0f;
        tw->position = *position;
        tw->objectWord = colorCode;
        tw->subMode = large ? 1 : 0;
        tw->spareWord = large ? 10 : static_cast<uint16_t>(Random01() * 5.0f);
        const float speed = large ? 3.0f : 1.5f;
        const int32_t elevation = large ? b : c;
        const float h = kvCos(elevation) * speed;
        tw->scale = {kvCos(e) * h, kvSin(elevation) * speed, -kvSin(e) * h};
        if (upward && tw->scale.y < 0.0f) tw->scale.y = -tw->scale.y;
    }
}

void CreatureSparkleExec(Task* task) {
    TaskWork* tw = task->work;
    // The test decrements even at 0, so the count is set back to 0 below before the next pass
    // looks at it. A delay of 10 skips ten passes.
    if (tw->spareWord-- > 0) return;
    tw->spareWord = 0;
    // A sparkle lives for about 34 moving passes. Keeping 80 percent of its speed each time, it
    // travels about four times its starting speed, or 6 units for a small one and 12 for a large
    // one, apart from the slight downward pull.
    tw->workFloatA += 0.03f;
    if (tw->workFloatA >= 1.0f) {
        FreeTask(task);
        return;
    }
    tw->scale.y -= 0.02f;
    tw->scale = {tw->scale.x * 0.8f, tw->scale.y * 0.8f, tw->scale.z * 0.8f};
    tw->position.x += tw->scale.x;
    tw->position.y += tw->scale.y;
    tw->position.z += tw->scale.z;
    CreatureSparkleDisplay(task);
}

void CreatureSparkleDisplay(Task* task) {
    const TaskWork* tw = task->work;
    const float p = tw->workFloatA;
    // The dim channels reach 0 at two thirds of the life, so a sparkle starts white, takes on its
    // colour, and fades out through alpha.
    const float fade = 1.0f - 1.5f * p;
    drawSparkleSprite(tw->position, tw->subMode ? 0.45f : 0.25f, 0,
                      CreatureKindColor(static_cast<uint16_t>(tw->objectWord), 1.0f - p, fade > 0.0f ? fade : 0.0f));
}

// Sets no mode, progress or frame; CreatureRingExec relies on a new task's work holding 0 there.
// Without a task the ring is simply left out.
void SpawnCreatureRing(const Vec3* position, uint16_t colorCode) {
    Task* t = CreateTask(kTaskWork, 6, CreatureRingExec);
    if (t == nullptr) return;
    t->display = CreatureRingDisplay;
    t->work->position = *position;
    t->work->objectWord = colorCode;
}

// Ring TaskWork: mode, workFloatA the progress, spareWord the frame.
void CreatureRingExec(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        tw->workFloatA += 0.02f;
        // Frame 0 is held until the progress passes one half. Then the frame climbs to 3 and stays
        // there, while the progress runs more slowly to the end.
        if (tw->workFloatA > 0.5f) tw->mode = 1;
    } else {
        if (tw->spareWord < 3) ++tw->spareWord;
        tw->workFloatA += 0.015f;
        if (tw->workFloatA >= 1.0f) {
            FreeTask(task);
            return;
        }
    }
    CreatureRingDisplay(task);
}

void CreatureRingDisplay(Task* task) {
    const TaskWork* tw = task->work;
    const float p = tw->workFloatA;
    // Falls from 1 to -0.8 over the life, so the lower limit is met right at the end. The dim
    // channels pass 0 at a progress of about 0.56 and then go negative.
    const float fade = 1.0f - 1.8f * p;
    drawSparkleSprite(tw->position, 0.5f, tw->spareWord,
                      CreatureKindColor(static_cast<uint16_t>(tw->objectWord), 1.0f - p, fade > -0.8f ? fade : -0.8f));
}
