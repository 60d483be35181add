/*
 * Runs a launch hatch that lifts a jet robot out of the ground, the robot's flight, and the two
 * missiles it carries. The hatch task creates the robot as its child and the robot creates the
 * missiles as its children, and each of the three steps through modes held in its TaskWork.
 * Control passes by flags: the hatch sets kJetReleased on the robot, and the robot sets kJetFire,
 * which its missiles watch. Children run at the end of their parent's exec, so they see a flag in
 * the same frame it is set. Changing a mode zeroes a frame counter that the exec then increments,
 * so a mode's first step normally sees a count of 1.
 */
#include "enemies/kinds/aclift.h"

#include <cmath>
#include <iterator>

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "enemies/base/enemy_base.h"
#include "objects/common/object_helpers.h"
#include "objects/effects/effect_tasks.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/ground_query.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/collision/hit_queries.h"
#include "player/player_requests.h"
#include "player/player_slots.h"
#include "stages/common/follow_shadow.h"

EnemyAcliftModelSet EnemyAcliftModels;

namespace {

// The range checks compare squared distances, so both ranges are stored squared. A hatch launches
// within 1000 units of player 0 and stays alive out to the larger range.
constexpr float kLiftRangeSq = 4000000.0f;   // 2000 units
constexpr float kLaunchRangeSq = 1000000.0f; // 1000 units
constexpr float kDoorOpen = 45.0f;
constexpr float kPlatformDown = -40.0f;
constexpr int32_t kFacingAngle = 0x1555;
constexpr float kBlastRadius = 50.0f;
constexpr uint32_t kFrameMaterial = 3;
constexpr uint32_t kTextureAboard = 3;
constexpr uint32_t kTextureEmpty = 8;
constexpr uint8_t kAimsAtPlayers = 0x20;
constexpr uint8_t kSolidBothWays = 0x77;
constexpr uint8_t kAimsAtEveryKind = 0xE0;
constexpr uint32_t kEntryLaunches = 0x1000;   // a striking shape that throws what it strikes

enum SoundId : int32_t { kSoundClimb = 861, kSoundMissile = 862 };

// The order matters: moveHatchShapes finds the platform at index 0 and the two doors at 1 and 2.
// It also overwrites the platform's centre y and the doors' centre z given here, from the hatch's
// init onwards.
const CollisionEntry kHatchShapes[3] = {
    {0, kShapeBox, kSolidBothWays, kAimsAtEveryKind, 0, {0, -6, 0}, 45, 5, 32.5f, 0, {0, 0, 0}},
    {0, kShapeBox, kSolidBothWays, kAimsAtEveryKind, 0, {0, -1, -22.75f}, 45, 1, 24.25f, 0, {0, 0, 0}},
    {0, kShapeBox, kSolidBothWays, kAimsAtEveryKind, 0, {0, -1, 22.75f}, 45, 1, 24.25f, 0, {0, 0, 0}},
};
const CollisionEntry kJetShapes[4] = {
    {0, kShapeSphere, 0, kAimsAtPlayers | 0x08 | 0x01, kEntryDamageable, {12, 1, 0}, 5, 0, 0, 0, {0, 0, 0}},
    {0, kShapeCapsule, 0, kAimsAtPlayers, kEntryDamageable, {-1, 1, 1}, 9, 3.5f, 0, 0, {0, 0, 0}},
    {0, kShapeCapsule, 0, kAimsAtPlayers | 0x08, kEntryDamageable, {-2, -4, 14}, 5, 8, 0, 0, {0, 0, 0}},
    {0, kShapeCapsule, 0, kAimsAtPlayers | 0x08, kEntryDamageable, {-2, -4, -14}, 5, 8, 0, 0, {0, 0, 0}},
};
// Entry 0 is the missile in flight. Entry 1 is the blast, disabled until missileBurst swaps the
// two; missileBlast then widens its radius from the 5 given here.
const CollisionEntry kMissileShapes[2] = {
    {0, kShapeSphere, 0, 0, kEntryDamageable, {0, 0, 0}, 10, 0, 0, 0, {0, 0, 0}},
    {0, kShapeSphere, 0, kAimsAtPlayers | 0x02, kEntryDamageable | kEntryDisabled, {0, 0, 0}, 5, 0, 0, 0, {0, 0, 0}},
};
// The missile pods in the robot's frame; the second pod mirrors the first.
constexpr Vec3 kPod{4.39f, -14.18f, -25.48f};

// Shared by hatch, robot and missiles: the number of frames spent in the current mode, counted up
// by each exec and zeroed by the mode setters.
uint16_t& frameCounter(TaskWork* tw) { return tw->spareWord; }
// The hatch has no EnemyWork and keeps its state in TaskWork fields, so its scale is not a drawing
// scale: x is the door opening (0 to 45), y the platform height (-40 to 0) and z chooses the
// flight pattern.
float& doorOpening(TaskWork* tw) { return tw->scale.x; }
float& platformHeight(TaskWork* tw) { return tw->scale.y; }
float& bob(TaskWork* tw) { return tw->objectFloat; }
int32_t approachAngle(int32_t from, int32_t to, int32_t step) { return static_cast<int32_t>(AngleApproach(from, to, step)); }
float upTo(float v, float step, float limit) { return v + step > limit ? limit : v + step; }
int32_t upToI(int32_t v, int32_t step, int32_t limit) { return v + step > limit ? limit : v + step; }

// The pattern a hatch gives its robots.
uint8_t hatchPattern(const TaskWork* tw) {
    // The z scale picks the pattern: 5 gives 1, 0 gives 0, -9 still gives 0, and -10 or less gives
    // 2.
    if (tw->scale.z > 0.0f) return 1;
    return tw->scale.z <= -10.0f ? 2 : 0;
}

// ---- the hatch ----

void hatchSetMode(TaskWork* tw, int8_t mode) {
    tw->mode = mode;
    frameCounter(tw) = 0;
}

// Returns the robot only while the hatch still carries it. The flag alone is not enough, since the
// child may have gone, and the child alone is not enough, since a released robot stays the hatch's
// child during its flight.
Task* robotAboard(Task* hatch) {
    Task* r = hatch->firstChild;
    return (hatch->work->flags & kAcliftRobotAboard) && r != nullptr && r->work != nullptr ? r : nullptr;
}

void spawnRobot(Task* task, TaskWork* tw) {
    Task* r = CreateChildTask(kTaskWork, JetRobotInit, task);
    if (r == nullptr) return;
    // Position, heading and pattern are filled in on the new task here because JetRobotInit reads
    // the heading and takes its home point from them. The robot starts 21 below the hatch, on a
    // quarter turn from the hatch's heading, and pattern 2 turns it half round again.
    const uint8_t pattern = hatchPattern(tw);
    r->work->position = {tw->position.x, tw->position.y - 21.0f, tw->position.z};
    r->work->rotation.y = tw->rotation.y - 0x4000 + (pattern == 2 ? 0x8000 : 0);
    r->work->subMode = pattern;
    tw->flags |= kAcliftRobotAboard;
}

void hatchStep(Task* task, TaskWork* tw) {
    switch (tw->mode) {
    case kAcliftWaiting:
        // Requiring no child at all means that a robot already released and flying holds back the
        // next launch until its task is gone, even though the aboard flag was cleared at its
        // release.
        if ((tw->flags & kAcliftRobotAboard) == 0 && task->firstChild == nullptr &&
            EnemyDistSqToPlayer(tw, 0) < kLaunchRangeSq) {
            spawnRobot(task, tw);
            hatchSetMode(tw, kAcliftOpening);
        }
        break;
    case kAcliftOpening:
        doorOpening(tw) += 0.45f;
        // At 0.45 a frame the doors take about 100 frames to reach 45. The value is clamped before
        // the mode changes so that the closing run starts from exactly the open position.
        if (doorOpening(tw) > kDoorOpen) {
            doorOpening(tw) = kDoorOpen;
            hatchSetMode(tw, kAcliftRaising);
        }
        break;
    case kAcliftRaising:
        platformHeight(tw) += 0.4f;
        // The robot rises by the same step as the platform. From 21 below the hatch, the
        // platform's 40 units of travel bring it to 19 above, the height kAcliftShowing then holds
        // it at, so there is no jump between the modes.
        if (Task* r = robotAboard(task); r != nullptr && r->work->mode != kJetSinking) r->work->position.y += 0.4f;
        if (platformHeight(tw) > 0.0f) {
            platformHeight(tw) = 0.0f;
            hatchSetMode(tw, kAcliftShowing);
        }
        break;
    case kAcliftShowing:
        // 0x7500 is about 165 degrees of a 65536-unit turn, so the sine changes sign on nearly
        // every frame and the platform rattles by up to 0.4 for the first 15 frames.
        if (frameCounter(tw) < 16) {
            bob(tw) = 0.4f * kvSin(static_cast<int32_t>(tw->workWordA));
            tw->workWordA += 0x7500;
        } else {
            bob(tw) = 0.0f;
        }
        if (Task* r = robotAboard(task)) {
            r->work->position.y = tw->position.y + bob(tw) + 19.0f;
            // On the sixth frame the robot is told to go and the aboard flag drops. From then on
            // robotAboard returns null, so the hatch stops writing the robot's height and the
            // robot moves itself.
            if (frameCounter(tw) > 5) {
                r->work->flags |= kJetReleased;
                tw->flags &= static_cast<uint16_t>(~kAcliftRobotAboard);
            }
        }
        if (frameCounter(tw) > 60) hatchSetMode(tw, kAcliftLowering);
        break;
    case kAcliftLowering:
        platformHeight(tw) -= 0.4f;
        if (Task* r = robotAboard(task); r != nullptr && r->work->mode == kJetSinking) r->work->position.y -= 0.4f;
        if (platformHeight(tw) < kPlatformDown) {
            platformHeight(tw) = kPlatformDown;
            hatchSetMode(tw, kAcliftClosing);
        }
        break;
    case kAcliftClosing:
        doorOpening(tw) -= 0.45f;
        if (doorOpening(tw) < 0.0f) {
            doorOpening(tw) = 0.0f;
            hatchSetMode(tw, kAcliftWaiting);
        }
        break;
    default:
        break;
    }
}

void moveHatchShapes(TaskWork* tw) {
    CollisionInfo* c = tw->collision;
    if (c == nullptr || c->entryCount < 3) return;
    c->entries[0].centre.y = platformHeight(tw) - 5.0f;
    c->entries[1].centre.z = -doorOpening(tw) - 16.25f;
    c->entries[2].centre.z = doorOpening(tw) + 16.25f;
}

void setMaterialTexture(Model* m, uint32_t material, uint32_t texture) {
    if (m == nullptr || m->materials == nullptr || m->materialCount <= material) return;
    uint32_t& t = m->materials[material].texture;
    // Only the low 16 bits hold the texture number; the upper half of the word is kept. A model
    // with too few materials is left untouched by the check above.
    t = (t & 0xFFFF0000u) | texture;
}

void drawHatch(TaskWork* tw) {
    if (LogicPassesLeft != 0 || !CheckObjectVisible(&tw->position, 60.0f)) return;
    const EnemyAcliftModelSet& m = EnemyAcliftModels;
    DrawTexlist = m.texlist;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    for (const float side : {-1.0f, 1.0f}) {
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, 0.0f, 0.0f, side * doorOpening(tw));
        if (m.door != nullptr) DrawModel(m.door);
        kvPopMatrix1();
    }
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, 0.0f, platformHeight(tw) + bob(tw), 0.0f);
    if (m.platform != nullptr) DrawModel(m.platform);
    kvPopMatrix1();
    DrawTexlist = m.frameTexlist;
    kvTranslate(nullptr, -26.0f, 0.0f, 0.0f);
    // The frame model is shared by all hatches, so the texture is set just before this hatch's
    // draw and put back afterwards. Without that, one hatch's empty or aboard picture would carry
    // over to whatever draws the model next.
    setMaterialTexture(m.frame, kFrameMaterial, (tw->flags & kAcliftRobotAboard) ? kTextureAboard : kTextureEmpty);
    if (m.frame != nullptr) DrawModel(m.frame);
    setMaterialTexture(m.frame, kFrameMaterial, kTextureAboard);
    kvPopMatrix1();
}

// ---- the jet robot ----

void jetSetMode(TaskWork* tw, EnemyWork* ew, int8_t mode) {
    ew->jet.prevMode = static_cast<uint8_t>(tw->mode);
    tw->mode = mode;
    frameCounter(tw) = 0;
}

// Moves the robot along its nose: heading 0 points to +x, and a positive pitch climbs. Thrust
// loses a tenth after every move, so callers must keep feeding it. With 0.5 added per frame the
// speed settles near 5 (5 x 0.9 + 0.5 = 5), below the caps of 6 and 8 the callers pass.
void JetMove(TaskWork* tw, EnemyWork* ew) {
    JetWords& j = ew->jet;
    const float cp = kvCos(j.pitch);
    ew->velocity = {cp * kvCos(tw->rotation.y) * j.thrust, kvSin(j.pitch) * j.thrust,
                    -cp * kvSin(tw->rotation.y) * j.thrust};
    tw->position.x += ew->velocity.x;
    tw->position.y += ew->velocity.y;
    tw->position.z += ew->velocity.z;
    j.thrust *= 0.9f;
}

void flingPlayer0(TaskWork* tw) {
    TaskWork* p = PlayerTaskWorks[0];
    if (p == nullptr) return;
    const Vec3 speed{3.5f, 1.8f, 0.0f};
    // Flung away from the robot: along the heading from it to him.
    const PlayerTurn turn{0, Heading::FromDirection(p->position.x - tw->position.x, p->position.z - tw->position.z), 0};
    SetPlayerSpeedAndAngle(0, &speed, turn, 60);
    p->position.y += 1.0f;
}

bool isPlayerTask(const Task* t) {
    // Rejected first because a player slot without a task would otherwise match a null pointer.
    if (t == nullptr) return false;
    for (const Task* p : PlayerTasks) {
        if (p == t) return true;
    }
    return false;
}

// Turns a collision into either the robot's destruction or a shove for the player. It may change
// the mode, so steps that call it test the mode again before making their own change; otherwise
// they would overwrite kJetDestroyed and the robot would fly on.
void JetRobotHit(TaskWork* tw, EnemyWork* ew) {
    if (!IsCollisionHit(tw)) return;
    const CollisionInfo* c = tw->collision;
    const CollisionInfo* other = c->lastOther;
    const bool byPlayer = other != nullptr && isPlayerTask(other->owner);
    if (tw->flags & kWorkDamaged) {
        jetSetMode(tw, ew, kJetDestroyed);
        // Replaces only the two middle bytes, keeping the frame count that JetRobotExec holds in
        // the top byte.
        tw->objectWord = (tw->objectWord & 0xFF0000FFu) | 0x00010000u;
        tw->scale.z = 0.35f;
        // The striking shape is looked up only when a player did the hitting and the recorded
        // entry index lies inside that player's list; otherwise it stays null and counts as a
        // shape that does not launch.
        const CollisionEntry* shape = byPlayer && other->entries != nullptr && c->lastOtherEntry >= 0 &&
                                              c->lastOtherEntry < other->entryCount
                                          ? &other->entries[c->lastOtherEntry]
                                          : nullptr;
        if (shape != nullptr && (shape->flags & kEntryLaunches)) {
            ew->velocity.y = 0.7f;
        } else if (byPlayer) {
            SetPlayerVelocity(0, 0.0f, 2.0f, 0.0f);
            tw->flags &= static_cast<uint16_t>(~kJetCollides);
        }
        tw->flags &= static_cast<uint16_t>(~kWorkDamaged);
    } else if (byPlayer) {
        flingPlayer0(tw);
    }
}

void drawRobot(Task* task) {
    TaskWork* tw = task->work;
    EnemyWork* ew = EnemyWorkOf(task);
    if (ew == nullptr || LogicPassesLeft != 0 || !CheckObjectVisible(&tw->position, 30.0f)) return;
    const EnemyAcliftModelSet& m = EnemyAcliftModels;
    DrawTexlist = m.texlist;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y + ew->jet.bobHeight, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    if (ew->jet.pitch) kvRotateZ(nullptr, ew->jet.pitch);
    if (ew->jet.roll) kvRotateX(nullptr, ew->jet.roll);
    // The x scale is used for z as well, because the robot's z scale is not a drawing scale: init
    // sets it to 0, which would flatten the model.
    kvScale(nullptr, tw->scale.x, tw->scale.y, tw->scale.x);
    // Once kJetFire is set the missiles have left and draw themselves, so the pods are no longer
    // drawn with the robot.
    if ((tw->flags & kJetFire) == 0 && m.pod != nullptr) {
        for (const float side : {1.0f, -1.0f}) {
            kvPushMatrix(nullptr);
            kvTranslate(nullptr, kPod.x, kPod.y, side * kPod.z);
            DrawModel(m.pod);
            kvPopMatrix1();
        }
    }
    if (m.robotBody != nullptr) DrawModel(m.robotBody);
    kvPopMatrix1();
}

void robotDrawing(Task* task, TaskWork* tw, EnemyWork* ew) {
    UpdateEnemySquash(tw, ew);
    drawRobot(task);
}

// Chooses the flight after take-off from the pattern the hatch stored in subMode: 0 and 1 curve to
// opposite sides, 2 flies straight, and a value out of range counts as 0.
void turnByPattern(TaskWork* tw, EnemyWork* ew) {
    static constexpr int8_t kPatternModes[3] = {kJetCurveRising, kJetCurveFalling, kJetStraight};
    jetSetMode(tw, ew, kPatternModes[tw->subMode < 3 ? tw->subMode : 0]);
}

void jetAboard(Task* task, TaskWork* tw, EnemyWork* ew) {
    JetRobotHit(tw, ew);
    robotDrawing(task, tw, ew);
    if (tw->mode == kJetAboard && (tw->flags & kJetReleased)) {
        tw->flags &= static_cast<uint16_t>(~kJetReleased);
        jetSetMode(tw, ew, kJetClimbing);
    }
}

// Thrust is not raised in this mode, so the robot stays in place while its nose dips slowly
// towards 64000, which is -1536 or about 8 degrees down. What shows is a growing shake in
// bobHeight, which only the drawing adds. It ends on the 31st frame.
void jetClimbing(Task* task, TaskWork* tw, EnemyWork* ew) {
    JetWords& j = ew->jet;
    j.pitch = approachAngle(j.pitch, 64000, 0x24);
    j.jetPhase += 0x6500;
    j.bobHeight = kvSin(j.jetPhase) * j.climbSpeed * 0.2f;
    j.climbSpeed = upTo(j.climbSpeed, 0.02f, 2.0f);
    JetMove(tw, ew);
    JetRobotHit(tw, ew);
    robotDrawing(task, tw, ew);
    if (frameCounter(tw) == 11) PlaySound(kSoundClimb, tw, 0, 0);
    if (tw->mode == kJetClimbing && frameCounter(tw) > 30) {
        jetSetMode(tw, ew, kJetLeaving);
        j.climbSpeed = 2.0f;
        j.bobAmplitude = 0.3f;
    }
}

void jetLeaving(Task* task, TaskWork* tw, EnemyWork* ew) {
    JetWords& j = ew->jet;
    j.pitch = approachAngle(j.pitch, 0, 0x10);
    j.thrust = upTo(j.thrust, 0.5f, 8.0f);
    // The shake carries on from the climb at 0.3 and fades by 0.003 a frame, which would take
    // about 100 frames. The mode lasts 11 or 31, so it normally ends with some shake left in
    // bobHeight.
    if (j.bobAmplitude > 0.0f) {
        j.bobHeight = kvSin(j.jetPhase) * j.bobAmplitude;
        j.jetPhase += 0x6500;
        j.bobAmplitude -= 0.003f;
    } else {
        j.bobHeight = 0.0f;
    }
    JetMove(tw, ew);
    JetRobotHit(tw, ew);
    robotDrawing(task, tw, ew);
    for (int i = 0; i < 3; ++i) {
        const Vec3 at{tw->position.x, tw->position.y - 20.0f, tw->position.z};
        const Vec3 v{0.0f, -0.5f, 0.0f};
        SpawnSpriteFxSpin(&at, &v, 1.0f);
    }
    if (tw->mode != kJetLeaving) return;
    const int32_t wait = tw->subMode == 2 ? 11 : 31;
    if (frameCounter(tw) >= wait) turnByPattern(tw, ew);
}

void jetTurning(Task* task, TaskWork* tw, EnemyWork* ew) {
    JetWords& j = ew->jet;
    j.pitch = approachAngle(j.pitch, 0x1800, 0xB0);
    j.thrust = 0.1f * kvCos(tw->rotation.y);
    JetMove(tw, ew);
    JetRobotHit(tw, ew);
    robotDrawing(task, tw, ew);
    if (tw->mode == kJetTurning) turnByPattern(tw, ew);
}

// Flies a long banked curve, with side +1 or -1 setting the way it turns and leans. Frames 51 to
// 150 turn it 100 x 0x88, about 75 degrees, and frames 151 to 251 turn it 101 x 0xE3, about 126,
// so it comes round by some 200 degrees before aiming. JetRobotHit is not called here, so a hit
// does not change the mode during the curve.
void jetCurve(Task* task, TaskWork* tw, EnemyWork* ew, int32_t side) {
    JetWords& j = ew->jet;
    const int32_t roll = -side * 0x2800;
    const uint16_t f = frameCounter(tw);
    if (f <= 50) {
        j.pitch = approachAngle(j.pitch, 0x800, 0x20);
    } else if (f <= 150) {
        j.roll = approachAngle(j.roll, roll, side > 0 ? 0x20 : 0x10);
        j.pitch = approachAngle(j.pitch, 0x800, 0x10);
        tw->rotation.y += side * 0x88;
    } else {
        j.roll = approachAngle(j.roll, roll, 0x20);
        j.pitch = approachAngle(j.pitch, 0, 0x20);
        tw->rotation.y += side * 0xE3;
    }
    j.thrust = upTo(j.thrust, 0.5f, 6.0f);
    JetMove(tw, ew);
    robotDrawing(task, tw, ew);
    if (f > 250) jetSetMode(tw, ew, kJetAiming);
}

void jetCurveRising(Task* task, TaskWork* tw, EnemyWork* ew) { jetCurve(task, tw, ew, 1); }
void jetCurveFalling(Task* task, TaskWork* tw, EnemyWork* ew) { jetCurve(task, tw, ew, -1); }

// This mode sets no successor: the robot flies on until the range check in JetRobotExec removes
// it, and it never aims or fires.
void jetStraight(Task* task, TaskWork* tw, EnemyWork* ew) {
    ew->jet.pitch = approachAngle(ew->jet.pitch, 0x800, 0x20);
    ew->jet.thrust = upTo(ew->jet.thrust, 0.5f, 8.0f);
    JetMove(tw, ew);
    robotDrawing(task, tw, ew);
}

void jetAiming(Task* task, TaskWork* tw, EnemyWork* ew) {
    JetWords& j = ew->jet;
    if (PlayerTaskWorks[0] != nullptr) ew->targetPos = PlayerTaskWorks[0]->position;
    const int32_t off = EnemyTurnToTarget(tw, ew);
    j.pitch = approachAngle(j.pitch, 0xFE00, 0x10);
    j.thrust = upTo(j.thrust, 0.5f, 6.0f);
    JetMove(tw, ew);
    JetRobotHit(tw, ew);
    robotDrawing(task, tw, ew);
    if (tw->mode != kJetAiming) return;
    // The remaining turn is cut to 16 bits and read as signed, so 0xFFF0 counts as -16 and not as
    // nearly a full circle. 0x1555 is 30 degrees, so the robot fires once player 0 is within 30
    // degrees of its nose on either side.
    if (std::abs(static_cast<int16_t>(off & 0xFFFF)) < kFacingAngle) {
        tw->flags |= kJetFire;
        jetSetMode(tw, ew, kJetDeparting);
    } else if (tw->position.y >= ew->homePos.y + 150.0f) {
        jetSetMode(tw, ew, kJetDeparting);
    }
}

// Turns to heading 0 and, once exactly there, starts rolling, with the roll rate reaching its
// 0x180 limit after 24 frames. It climbs while below a world height of 235 and then levels out.
// Like jetStraight, it ends only through the range check.
void jetDeparting(Task* task, TaskWork* tw, EnemyWork* ew) {
    JetWords& j = ew->jet;
    tw->rotation.y = approachAngle(tw->rotation.y, 0, 0x60);
    if ((tw->rotation.y & 0xFFFF) == 0) {
        j.spinRate = upToI(j.spinRate, 0x10, 0x180);
        j.roll += j.spinRate;
    }
    j.pitch = approachAngle(j.pitch, tw->position.y < 235.0f ? 0x800 : 0, 0x20);
    j.thrust = upTo(j.thrust, 0.5f, 8.0f);
    JetMove(tw, ew);
    robotDrawing(task, tw, ew);
}

void jetUnused(Task*, TaskWork*, EnemyWork*) {}

// Runs the frame after the hit that destroyed the robot. The task is freed last because the piece
// spawners still read its work, and JetRobotExec must not touch the task afterwards.
void jetDestroyed(Task* task, TaskWork* tw, EnemyWork*) {
    const Vec3 p = tw->position;
    CreateExplosionEffect(p.x, p.y + 5.0f, p.z, 1.4f);
    if (EnemyAcliftModels.robotParts != nullptr) SpawnEnemyPartPieces(tw, EnemyAcliftModels.robotParts, EnemyAcliftModels.texlist);
    SpawnEnemyPieces(tw, 8);
    SpawnEnemyCreature(p.x, p.y + 15.0f, p.z);
    FreeTask(task);
}

using JetModeStep = void (*)(Task*, TaskWork*, EnemyWork*);
// Indexed by the mode value, so the order must match the jet mode constants, and modes without a
// step need a placeholder to keep the later ones in place.
constexpr JetModeStep kJetModes[] = {
    jetAboard,  jetClimbing, jetLeaving, jetTurning, jetCurveRising, jetCurveFalling,
    jetStraight, jetAiming,  jetDeparting, jetUnused, jetUnused,     jetDestroyed,
};

// ---- the missiles ----

void missileSetMode(TaskWork* tw, int8_t mode) {
    tw->mode = mode;
    frameCounter(tw) = 0;
}

TaskWork* missileRobot(const TaskWork* tw) { return static_cast<TaskWork*>(tw->objectPtr); }

// The pod's point in the world, by the robot's turn.
Vec3 podPosition(const TaskWork* robot, const EnemyWork* rew, uint8_t pod) {
    Matrix m;
    kvLoadIdentity(&m);
    kvTranslate(&m, robot->position.x, robot->position.y, robot->position.z);
    kvRotateY(&m, robot->rotation.y);
    kvRotateZ(&m, rew->jet.pitch);
    kvRotateX(&m, rew->jet.roll);
    const Vec3 local{kPod.x, kPod.y, pod == 0 ? kPod.z : -kPod.z};
    Vec3 out;
    kvTransformPoint(&m, &local, &out);
    return out;
}

// Holds until the robot fires, then puts the missile at its pod with the robot's attitude, aims at
// player 0 and creates the marker. The aim point takes the floor height under the player when one
// is known, so the missile heads for the ground and not for a player in mid-air.
void missileArm(Task* task, TaskWork* tw, TaskWork* robot, EnemyWork* rew, EnemyWork* ew) {
    if ((robot->flags & kJetFire) == 0) return;
    tw->rotation.y = robot->rotation.y;
    tw->rotation.z = rew->jet.pitch;
    tw->rotation.x = rew->jet.roll;
    tw->position = podPosition(robot, rew, tw->subMode);
    missileSetMode(tw, kMissileFlying);
    PlaySound(kSoundMissile, tw, 0, 0);
    if (const TaskWork* p = PlayerTaskWorks[0]) {
        ew->targetPos = p->position;
        const PlayerWork* pw = GetPlayerWork(0);
        if (pw != nullptr && pw->groundQuery.floorHeight != kNoFloorHeight) ew->targetPos.y = pw->groundQuery.floorHeight;
    }
    // The marker it steers at; it runs (and ends) with the missile.
    if (Task* marker = CreateChildTask(kTaskWork, FollowPlayerShadowExec, task)) {
        marker->work->position = ew->targetPos;
        marker->work->spareByteB = kFollowPlayer | kFollowGroundAngles;
    }
}

void missileBurst(TaskWork* tw) {
    missileSetMode(tw, kMissileBlast);
    // From here x scale is the blast's radius, starting at the same 5 as collision entry 1, and y
    // scale is the fade value that missileBlast counts down.
    tw->scale.x = 5.0f;
    tw->scale.y = 0.0f;
    CreateExplosionEffect(tw->position.x, tw->position.y + 3.0f, tw->position.z, 4.0f);
    EnableCollisionEntry(tw, 1);
    DisableCollisionEntry(tw, 0);
}

void drawMissile(TaskWork* tw) {
    if (LogicPassesLeft != 0 || EnemyAcliftModels.missile == nullptr || !CheckObjectVisible(&tw->position, 10.0f)) return;
    DrawTexlist = EnemyAcliftModels.texlist;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateY(nullptr, tw->rotation.y);
    kvRotateZ(nullptr, tw->rotation.z);
    kvRotateX(nullptr, tw->rotation.x);
    DrawModel(EnemyAcliftModels.missile);
    kvPopMatrix1();
    const Vec3 v{0.0f, 0.05f, 0.0f};
    SpawnSpriteFxSpin(&tw->position, &v, 0.4f);
}

void missileFly(Task* task, TaskWork* tw, EnemyWork* ew) {
    MissileWords& m = ew->missile;
    const float cz = kvCos(tw->rotation.z);
    m.force = {kvCos(tw->rotation.y) * cz * 0.3f, kvSin(tw->rotation.z) * 0.3f, -kvSin(tw->rotation.y) * cz * 0.3f};
    tw->rotation.x += 0x200;
    ew->turnSpeed = 0x400;
    if (EnemyDistSqToPlayer(tw, 0) < 100.0f) tw->spareByteB &= static_cast<uint8_t>(~1u);
    // The marker's position replaces the aim point each frame; if there is no marker, the missile
    // keeps the last point it had.
    if (const Task* marker = task->firstChild; marker != nullptr && marker->work != nullptr) {
        ew->targetPos = marker->work->position;
    }
    EnemyTurnToTarget(tw, ew);
    const float dx = ew->targetPos.x - tw->position.x, dy = ew->targetPos.y - tw->position.y,
                dz = ew->targetPos.z - tw->position.z;
    // Converts radians to the 65536-per-turn angles used throughout: a target 45 degrees above
    // gives 8192.
    const auto pitch = static_cast<int32_t>(std::atan2(dy, std::sqrt(dx * dx + dz * dz)) * 65536.0f / 6.2831855f);
    tw->rotation.z = approachAngle(tw->rotation.z, pitch, 0x200);
    Vec3& v = ew->velocity;
    m.force.x -= v.x * 0.03f;
    m.force.y -= v.y * 0.03f;
    m.force.z -= v.z * 0.03f;
    v.x += m.force.x;
    v.y += m.force.y;
    v.z += m.force.z;
    tw->position.x += v.x;
    tw->position.y += v.y;
    tw->position.z += v.z;
    m.force = {0.0f, 0.0f, 0.0f};
    if (frameCounter(tw) & 1) EnemyPhysicsStep(tw, ew);
    bool hitObject = false;
    if (IsCollisionHit(tw)) {
        ResetCollisionQueryCursor();
        // A hit counts here only if no player is behind it. Touching a player does not burst the
        // missile by itself; contacts from the physics step or coming within 5 units of the aim
        // point do.
        hitObject = GetHitPlayerWork(tw) == nullptr;
        ResetCollisionQueryCursor();
    }
    if (hitObject || (ew->flags & kEnemyContacts) || EnemyDistSqToTarget(tw, ew) < 25.0f) {
        missileBurst(tw);
        return;
    }
    drawMissile(tw);
    RegisterCollision(tw);
}

void missileBlast(TaskWork* tw) {
    // The drawn radius and the collision radius grow together by 1 a frame from 5 to 50, about 45
    // frames. The fade then runs from 0 to below -1, about 20 frames more, with the shape still
    // registered at full size.
    if (tw->scale.x < kBlastRadius) {
        tw->scale.x += 1.0f;
        if (tw->collision != nullptr && tw->collision->entryCount > 1) tw->collision->entries[1].a += 1.0f;
    } else {
        tw->scale.y -= 0.05f;
        if (tw->scale.y < -1.0f) {
            missileSetMode(tw, kMissileDone);
            return;
        }
    }
    tw->rotation.y += 0x100;
    if (LogicPassesLeft == 0 && EnemyAcliftModels.missile != nullptr) {
        const bool red = (frameCounter(tw) & 1) == 0;
        SetMaterial(tw->scale.y, red ? 1.0f : 0.5f, red ? 0.0f : 0.5f, 0.0f);
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
        kvRotateY(nullptr, tw->rotation.y);
        kvScale(nullptr, tw->scale.x * 0.2f, tw->scale.x * 0.2f, tw->scale.x * 0.2f);
        DrawModel(EnemyAcliftModels.missile);
        kvPopMatrix1();
        ResetMaterial();
    }
    RegisterCollision(tw);
}

} // namespace

void EnemyAcliftInit(Task* task) {
    TaskWork* tw = task->work;
    InitCollision(task, kHatchShapes, 3, 4);
    doorOpening(tw) = 0.0f;
    platformHeight(tw) = kPlatformDown;
    tw->spareByteB = 0;
    frameCounter(tw) = 0;
    tw->rotation.x = 0;
    tw->rotation.z = 0;
    tw->flags &= static_cast<uint16_t>(~kAcliftRobotAboard);
    tw->mode = kAcliftWaiting;
    moveHatchShapes(tw);
    task->exec = AcliftExec;
    task->display = AcliftDisplay;
    task->destructor = AcliftDestructor;
}

void AcliftExec(Task* task) {
    TaskWork* tw = task->work;
    if (GetGlobalStopFlags() != 0) {
        drawHatch(tw);
        return;
    }
    // Only a hatch without a parent removes itself when out of range.
    if (task->parent == nullptr && KillIfOutOfRangeSq(task, kLiftRangeSq)) return;
    // The order matters: shapes are moved after the step so that they match this frame's doors and
    // platform, and children run last so that the robot acts on its new height or release flag in
    // the same frame.
    hatchStep(task, tw);
    ++frameCounter(tw);
    moveHatchShapes(tw);
    drawHatch(tw);
    RegisterCollision(tw);
    RunChildTasks(task);
}

void AcliftDisplay(Task* task) { drawHatch(task->work); }

// Takes the robot down with the hatch.
void AcliftDestructor(Task* task) { DestroyChildTasks(task); }

void JetRobotInit(Task* task) {
    TaskWork* tw = task->work;
    InitCollision(task, kJetShapes, 4, 3);
    EnemyWork* ew = AllocEnemyWork(task, tw);
    if (ew == nullptr) return;
    ew->flags |= kEnemyLedgeStop | kEnemyShadow;
    ew->turnSpeed = 224;
    ew->wantedAngle = tw->rotation.y;
    ew->shadowSize = 1.6f;
    ew->shadowDepth = 1.0f;
    tw->rotation.x = 0;
    tw->rotation.z = 0;
    tw->scale = {1.0f, 1.0f, 0.0f};
    EnemySetHome(tw, ew);
    // Collision stays on from the start, so the robot can be hit while still on the platform. The
    // bounce in JetRobotHit clears the flag again.
    tw->flags = static_cast<uint16_t>((tw->flags & 0xF9FF) | kJetCollides);
    tw->mode = kJetAboard;
    for (uint8_t pod = 0; pod < 2; ++pod) {
        if (Task* m = CreateChildTask(kTaskWork, MissileInit, task)) {
            m->work->subMode = pod;
            // The missile reads the robot's mode and flags through this pointer, and subMode tells
            // it which of the two mirrored pods is its own.
            m->work->objectPtr = tw;
            m->work->position = tw->position;
            m->work->rotation = tw->rotation;
        }
    }
    task->exec = JetRobotExec;
    task->display = JetRobotDisplay;
    task->destructor = NullFunction;
}

void JetRobotExec(Task* task) {
    TaskWork* tw = task->work;
    EnemyWork* ew = EnemyWorkOf(task);
    if (ew == nullptr) return;
    if (GetGlobalStopFlags() != 0) {
        drawRobot(task);
        return;
    }
    if (KillIfOutOfRangeSq(task, kLiftRangeSq)) return;
    tw->objectWord += 0x01000000u;  // its own frame count in the top byte
    // A negative mode becomes a huge unsigned value here, so the one bound check covers both ends
    // of the table. The mode is read before the step, so the return below fires only when
    // jetDestroyed has just freed the task, not in the frame of the hit.
    const auto mode = static_cast<size_t>(tw->mode);
    if (mode < std::size(kJetModes)) kJetModes[mode](task, tw, ew);
    if (mode == kJetDestroyed) return;
    EnemySavePosition(tw, ew);
    ++frameCounter(tw);
    if (tw->flags & kJetCollides) RegisterCollision(tw);
    RunChildTasks(task);
}

void JetRobotDisplay(Task* task) { drawRobot(task); }

void MissileInit(Task* task) {
    TaskWork* tw = task->work;
    InitCollision(task, kMissileShapes, 2, 3);
    EnemyWork* ew = AllocEnemyWork(task, tw);
    if (ew == nullptr) return;
    ew->flags |= kEnemyShadow;
    ew->turnSpeed = 224;
    ew->wantedAngle = tw->rotation.y;
    ew->bodyHeight = 5.0f;
    ew->wallRadius = 5.0f;
    ew->queryOffset = {0.0f, 0.0f, 0.0f};
    ew->footOffset = -5.0f;
    ew->ledgeDrop = 50.0f;
    ew->wallBounce = 0.0f;
    ew->floorBounce = 0.0f;
    ew->spareFactor = 0.0f;
    ew->shadowSize = 1.0f;
    ew->shadowDepth = 1.0f;
    tw->spareByteB |= 1;
    tw->flags |= 0x0100;
    tw->mode = kMissileInPod;
    task->exec = MissileExec;
    task->destructor = NullFunction;
}

void MissileExec(Task* task) {
    TaskWork* tw = task->work;
    EnemyWork* ew = EnemyWorkOf(task);
    TaskWork* robot = missileRobot(tw);
    if (ew == nullptr || GetGlobalStopFlags() != 0) return;
    if (KillIfOutOfRangeSq(task, kLiftRangeSq)) return;
    switch (tw->mode) {
    case kMissileInPod:
        // The robot runs its children after its own step, so a missile sees kJetAiming in the
        // frame it is set, before the first aiming step can fire and change the mode. It is
        // therefore already arming when kJetFire appears.
        if (robot != nullptr && robot->mode == kJetAiming) missileSetMode(tw, kMissileArming);
        break;
    case kMissileArming:
        if (robot != nullptr && task->parent != nullptr) missileArm(task, tw, robot, EnemyWorkOf(task->parent), ew);
        break;
    case kMissileFlying:
        RunChildTasks(task);  // the marker moves first
        missileFly(task, tw, ew);
        break;
    case kMissileBlast:
        missileBlast(tw);
        break;
    default:
        // kMissileDone ends up here. The return is needed because the counter below lives in the
        // work of the task just freed.
        FreeTask(task);
        return;
    }
    ++frameCounter(tw);
}
