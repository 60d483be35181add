/*
 * Runs a hovering robot enemy and its child task, a flying catcher that the robot launches at
 * player 0 and later drives over to fetch. Each frame the robot's exec runs one step from the mode
 * table, reads damage, registers its collision and runs the child last, so the catcher sees the
 * robot's mode and position of that same frame. The two hand over to each other through the
 * robot's modes and flags: waiting for the catcher launches it, a catch or a timeout marks it
 * done, turning away calls it back, and docking puts it on board again. The robot owns the
 * catcher's model copy, which both tasks draw.
 */
#include "enemies/kinds/robo.h"

#include <cstring>
#include <iterator>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stage_lights.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/ids.h"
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
#include "player/player_input.h"
#include "player/player_requests.h"
#include "player/player_slots.h"

// A null body or top is skipped when drawing, and a null catcher model gives no copy, so the
// catcher then flies undrawn.
EnemyRoboModelSet EnemyRoboModels;

namespace {

// The ranges are kept squared to compare with squared distances: 700 units here, then 150 for
// sensing, 200 for the front test and 60 for the spin.
constexpr float kRoboRangeSq = 490000.0f;
constexpr float kSenseRangeSq = 22500.0f;
constexpr float kFrontRangeSq = 40000.0f;
// Angles count 65536 to the turn, so 0x0AAA (2730) is about 15 degrees to either side.
constexpr int32_t kFrontAngle = 0x0AAA;
constexpr float kSpinReachSq = 3600.0f;
constexpr uint8_t kHoldPlayerAction = 33;
constexpr int32_t kCatcherMaterial = 3;
constexpr uint32_t kCatcherTexture = 19;
// About -36.6 degrees, the lean of the sleeping robot; as a 16-bit angle it is 0xE600, the bound
// that modeAsleep tests against.
constexpr int32_t kRestTilt = -6656;
constexpr float kEightDegrees = 8.0f * 182.04445f;

enum SoundId : int32_t { kSoundAsleep = 873, kSoundWaking = 874, kSoundHold = 875, kSoundChase = 876, kSoundFetch = 877 };

// Attack level 1 aimed at players; the sphere can be struck by anything
// stronger, the wide cylinder (spinning attack only) only by level 3.
constexpr uint8_t kAimsAtPlayers = 0x20;
// The order matters: entry 1, the wide cylinder, starts disabled and is switched by index in the
// spinning attack.
const CollisionEntry kRoboShapes[2] = {
    {0, kShapeSphere, 0, kAimsAtPlayers | 0x01, kEntryDamageable, {0, -3, 0}, 9, 0, 0, 0, {0, 0, 0}},
    {0, kShapeUprightCylinder, 0, kAimsAtPlayers | 0x08 | 0x01, kEntryDamageable | kEntryDisabled, {0, -4, 0}, 22, 11, 0, 0, {0, 0, 0}},
};
// Defence 3: nothing hurts the catcher.
const CollisionEntry kCatcherShapes[2] = {
    {0, kShapeUprightCylinder, 0, kAimsAtPlayers | 0x0C, kEntryDamageable, {0, -11, 0}, 7, 10, 0, 0, {0, 0, 0}},
    {0, kShapeUprightCylinder, 0, kAimsAtPlayers | 0x0C, kEntryDamageable, {0, -28, 0}, 9, 5, 0, 0, {0, 0, 0}},
};

// Counts frames since the last mode change for both tasks. The exec adds one after the mode step,
// so the first step after a change made by setMode in a mode step sees 1, not 0.
uint16_t& frameCounter(TaskWork* tw) { return tw->spareWord; }
// Only the robot's work holds the copy; the catcher reaches it through its parent.
Model* modelCopy(const TaskWork* tw) { return static_cast<Model*>(tw->objectPtr); }
float floorHeight(const EnemyWork* ew) { return ew->ground.hits[kAxisYBelow].coordinate; }
Task* catcherOf(Task* robot) { return robot->firstChild; }
// Moves v toward the goal by at most step and never past it: approach(9.95, 10, 0.1) gives 10, not
// 10.05.
float approach(float v, float to, float step) { return v < to ? (v + step > to ? to : v + step) : (v - step < to ? to : v - step); }
int32_t angleApproach(int32_t from, int32_t to, int32_t step) { return static_cast<int32_t>(AngleApproach(from, to, step)); }

// Keeps the mode being left in kindShort, which the spinning attack uses to find its way back, and
// restarts the frame counter.
void setMode(TaskWork* tw, EnemyWork* ew, int8_t mode) {
    ew->kindShort = tw->mode;
    tw->mode = mode;
    frameCounter(tw) = 0;
}

float horizontalDistSq(const Vec3& a, const Vec3& b) {
    const float dx = b.x - a.x, dz = b.z - a.z;
    return dx * dx + dz * dz;
}

// Heading 0 points along +x and 0x4000 along -z, hence the minus sign. This sets the horizontal
// force rather than adding to it, so it has to come before other pushes and before the integration
// that uses it up.
void forwardForce(TaskWork* tw, EnemyWork* ew, float factor) {
    ew->robo.force.x = kvCos(tw->rotation.y) * factor;
    ew->robo.force.z = -kvSin(tw->rotation.y) * factor;
}

// Turns in two stages: bodyYaw follows the wanted angle and rotation.y follows bodyYaw. With the
// slower yawRate the lower part trails behind the top.
void turnBody(TaskWork* tw, EnemyWork* ew) {
    RoboWordsA& r = ew->robo;
    r.bodyYaw = angleApproach(r.bodyYaw, ew->wantedAngle, r.bodyYawRate);
    tw->rotation.y = angleApproach(tw->rotation.y, r.bodyYaw, r.yawRate);
}

void sparks(const TaskWork* tw) {
    const Vec3 at{tw->position.x, tw->position.y - 5.0f, tw->position.z};
    SpawnSpriteFxStatic(&at, 0.6f);
}

void exhaustPuff(const TaskWork* tw) {
    const Vec3 at{tw->position.x, tw->position.y - 8.0f, tw->position.z};
    const Vec3 down{0.0f, -0.3f, 0.0f};
    SpawnSpriteFxRise(&at, &down, 0.5f);
}

// Copies the catcher model with its own materials, so its texture can differ.
Model* copyCatcherModel() {
    const Model* src = EnemyRoboModels.catcher;
    if (src == nullptr) return nullptr;
    auto* m = static_cast<Model*>(AllocMemoryZero(1, sizeof(Model)));
    if (m == nullptr) return nullptr;
    *m = *src;
    // Cleared before the materials are copied, so that a failed allocation leaves null here and
    // not the source's own array, which freeCatcherModel would then free.
    m->materials = nullptr;
    if (src->materials != nullptr && src->materialCount > 0) {
        auto* mats = static_cast<ModelMaterial*>(AllocMemoryZero(src->materialCount, sizeof(ModelMaterial)));
        if (mats != nullptr) {
            std::memcpy(mats, src->materials, sizeof(ModelMaterial) * src->materialCount);
            if (src->materialCount > kCatcherMaterial) {
                // Only the low 16 bits pick the texture; the high half of the word is kept. The
                // change stays in the copy, so the source model keeps its texture.
                mats[kCatcherMaterial].texture = (mats[kCatcherMaterial].texture & 0xFFFF0000u) | kCatcherTexture;
            }
            m->materials = mats;
        }
    }
    return m;
}

// Clearing the pointer makes a second call harmless: modeDestroyed frees the copy and the
// destructor calls this again.
void freeCatcherModel(TaskWork* tw) {
    Model* m = modelCopy(tw);
    if (m == nullptr) return;
    if (m->materials != nullptr) FreeMemory(m->materials);
    FreeMemory(m);
    tw->objectPtr = nullptr;
}

// Lifts the spawn to the height above the ground below it, tilted with it.
void placeAboveGround(TaskWork* tw, float height) {
    int32_t angles[3] = {0, 0, 0};
    const float h = EnemyFloorBelowPlacement(tw, angles);
    // Without a floor below, the spawn height is left as placed.
    if (h != kNoFloorHeight) tw->position.y = h + height;
    tw->rotation.x = angles[0];
    tw->rotation.z = angles[2];
}

// ---- player tests ----

float playerSpeedLimit() {
    // The live value is preferred. The character table starts one entry later than the work's
    // array, so its index is one lower; a character number of 8 or more gives a limit of 0.
    if (const PlayerWork* pw = GetPlayerWork(0)) return pw->physics[PhysParam::SlideSpeed];
    const uint32_t c = GetPlayerCharacter(0);
    return c < 8 ? PlayerPhysicsTable[c].values[PhysParam::SlideSpeed - 1] : 0.0f;
}

// Within 150 units the player is noticed by pressing jump or by moving forward at 1.8 times his
// slide speed value or faster. Slower movement goes unnoticed, however close he is.
bool RoboSensesPlayer(TaskWork* tw) {
    TaskWork* p = PlayerTaskWorks[0];
    if (p == nullptr || !(EnemyDistSqToPlayer(tw, 0) < kSenseRangeSq)) return false;
    if (CheckJumpButton(p) != 0) return true;
    float speed = 0.0f;
    GetPlayerForwardSpeed(0, &speed);
    return speed >= 1.8f * playerSpeedLimit();
}

// Besides answering, this steers the robot while nobody is in front: it may restart the frame
// counter and change wantedAngle. Call it once a frame at most, and only in modes that can bear
// those changes.
bool RoboPlayerInFront(TaskWork* tw, EnemyWork* ew) {
    const TaskWork* p = PlayerTaskWorks[0];
    if (p != nullptr) {
        const float dy = p->position.y - tw->position.y;
        // In front means less than 40 units above or below, within 200 units, and inside 15
        // degrees of where the top faces.
        if (dy > -40.0f && dy < 40.0f && EnemyDistSqToPlayer(tw, 0) < kFrontRangeSq &&
            AngleAbsDiff(EnemyHeadingTo(tw->position, p->position), ew->robo.bodyYaw) < kFrontAngle) {
            return true;
        }
    }
    if (RoboSensesPlayer(tw)) {
        frameCounter(tw) = 0;
        // A sensed player holds off the next random heading for 90 frames.
        tw->spareByteB = 90;
        EnemyAngleToPlayer(tw, ew, 0);
    } else if (frameCounter(tw) > tw->spareByteB) {
        frameCounter(tw) = 0;
        // The new wait is 60 to 129 frames. Below 120 the robot takes a random heading; from 121
        // up it circles instead, as the line further down adds 0x200 a frame, a full turn in 128
        // frames. A draw of 30 from the random part gives 90, so a heading.
        tw->spareByteB = static_cast<uint8_t>(60 + static_cast<int32_t>(70.0f * Random01()));
        if (tw->spareByteB < 120) ew->wantedAngle = static_cast<int32_t>(Random01() * 65536.0f);
    }
    if (tw->spareByteB > 120) ew->wantedAngle += 0x200;
    return false;
}

// The player hit by the robot's shape this pass, when it is player 0.
bool shapeTouchedPlayer0(TaskWork* tw, int32_t shape) {
    if (tw->collision == nullptr || (tw->collision->flags & kCollisionHit) == 0) return false;
    // The query keeps a cursor shared with other queries, so it is rewound before use and left
    // rewound for the next caller.
    ResetCollisionQueryCursor();
    const TaskWork* p = GetHitWorkByKind(tw, shape);
    ResetCollisionQueryCursor();
    return p != nullptr && p == PlayerTaskWorks[0];
}

void RoboPushPlayer(TaskWork* tw) {
    TaskWork* p = PlayerTaskWorks[0];
    if (p == nullptr) return;
    const Vec3 speed{3.5f, 1.8f, 0.0f};
    // Flung away from the robot: along the heading from it to him.
    const PlayerTurn turn{0, Heading::FromDirection(p->position.x - tw->position.x, p->position.z - tw->position.z), 0};
    SetPlayerSpeedAndAngle(0, &speed, turn, 60);
    // Lifts him off the floor, so that the upward part of the throw does not start in contact with
    // it.
    p->position.y += 1.0f;
}

// ---- motion and drawing ----

void RoboIntegrate(TaskWork* tw, EnemyWork* ew) {
    // Adds drag of 4 percent of the velocity and a steady pull of 0.06 downward, then moves. A
    // constant horizontal force settles at 25 times its size: modeFetching's 0.1 gives 2.5 units a
    // frame, modeApproaching's 0.002 only 0.05.
    Vec3& f = ew->robo.force;
    Vec3& v = ew->velocity;
    f.x -= v.x * 0.04f;
    f.y -= v.y * 0.04f;
    f.z -= v.z * 0.04f;
    v.x += f.x;
    v.y += f.y - 0.06f;
    v.z += f.z;
    tw->position.x += v.x;
    tw->position.y += v.y;
    tw->position.z += v.z;
    // Forces last one step, so each mode has to supply its own again every frame.
    f = {0.0f, 0.0f, 0.0f};
}

// Runs the pose toward blendTarget in about ten frames. Reaching it also advances subMode, which
// is how the spinning attack leaves its first and last stages. The blending flag is not cleared
// here.
void RoboBlendStep(TaskWork* tw, EnemyWork* ew) {
    if ((tw->flags & kRoboBlending) == 0) return;
    RoboWordsB& b = ew->roboB;
    b.blendRatio += 0.1f;
    if (b.blendRatio > 1.0f) {
        ew->robo.animFrame = b.blendTarget;
        b.blendRatio = 0.0f;
        ew->bodyAction.action = ew->bodyAction.nextAction;
        ++tw->subMode;
    }
}

void drawRobot(Task* task, bool still) {
    TaskWork* tw = task->work;
    EnemyWork* ew = EnemyWorkOf(task);
    // The mode steps draw from inside the exec, so while further logic passes are still to run
    // this pass moves the robot but draws nothing. Returning before the light set and matrix push
    // keeps both balanced.
    if (ew == nullptr || LogicPassesLeft != 0 || !CheckObjectVisible(&tw->position, 10.0f)) return;
    const RoboWordsA& r = ew->robo;
    ApplyLightSet(6);
    DrawTexlist = EnemyRoboModels.texlist;
    ResetMaterial();
    kvPushMatrix(nullptr);
    if (still) {
        kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
        if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
        if (tw->scale.x >= 0.0f && tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
        kvScale(nullptr, 1.2f, 1.2f, 1.2f);
        if (EnemyRoboModels.body != nullptr) DrawAction(EnemyRoboModels.body, 1.0f);
    } else {
        kvTranslate(nullptr, tw->position.x, tw->position.y + r.bobHeight, tw->position.z);
        if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
        if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
        if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
        if (r.tilt) kvRotateZ(nullptr, r.tilt);
        // The models are turned a quarter beyond the heading. When partYaw is -0x4000 the sum is
        // zero and the call is skipped.
        if (r.partYaw + 0x4000) kvRotateY(nullptr, r.partYaw + 0x4000);
        kvScale(nullptr, 1.5f * tw->scale.x, 1.5f * tw->scale.y, 1.5f * tw->scale.x);
        Matrix m;
        kvGetMatrix(&m);
        // Saved before the action and the top's turn alter the stack, so it holds the placement of
        // the lower body alone.
        std::memcpy(ew->bodyMatrix, &m, sizeof(ew->bodyMatrix));
        const auto* body = static_cast<const Action*>(ew->bodyAction.action);
        if (body != nullptr) {
            float frame = r.animFrame;
            // A blend runs the pose from the current frame to the target.
            if (tw->flags & kRoboBlending) frame += (ew->roboB.blendTarget - r.animFrame) * ew->roboB.blendRatio;
            DrawAction(body, frame);
        }
        // Takes out the turns already on the matrix, so the top faces bodyYaw whatever the lower
        // part does. With rotation.y 0x1000, partYaw 0x0800 and bodyYaw 0x3000 the turn is 0x1800,
        // and the three add up to 0x3000.
        const int32_t turn = r.bodyYaw - r.partYaw - tw->rotation.y;
        if (turn) kvRotateY(nullptr, turn);
        if (EnemyRoboModels.top != nullptr) LateDrawModelCulledDefault(EnemyRoboModels.top, 0);
        if ((tw->flags & kRoboCatcherOnBoard) && modelCopy(tw) != nullptr) LateDrawModelCulledDefault(modelCopy(tw), 0);
    }
    kvPopMatrix1();
    ApplyLightSet(0);
}

// Advances the squash and the blend and then draws, so it belongs to the logic step, once a frame.
// EnemyRoboDisplay calls drawRobot directly and so redraws without advancing them.
void RoboDraw(Task* task) {
    TaskWork* tw = task->work;
    EnemyWork* ew = EnemyWorkOf(task);
    UpdateEnemySquash(tw, ew);
    RoboBlendStep(tw, ew);
    drawRobot(task, false);
}

void RoboStillDisplay(Task* task) { drawRobot(task, true); }

void commonMotion(Task* task, TaskWork* tw, EnemyWork* ew) {
    RoboWordsA& r = ew->robo;
    // The lift weakens with height, which makes the hover settle by itself where it equals the
    // pull of 0.06. A lift of 1.9 balances at (1.9 / 0.06 - 3) / 1.4, about 20.5 units above the
    // floor; 2.1 gives about 22.9 and 1.5 about 15.7.
    r.force.y += r.lift / ((tw->position.y - floorHeight(ew)) * 1.4f + 3.0f);
    // The order counts: the modes' forces and the lift go into the integration, the physics step
    // then corrects the new position, and the drawing uses the corrected one.
    RoboIntegrate(tw, ew);
    EnemyPhysicsStep(tw, ew);
    r.bobHeight = 0.5f * kvSin(r.bobPhase);
    RoboDraw(task);
}

// ---- modes ----

void modeAsleep(Task* task, TaskWork* tw, EnemyWork* ew) {
    RoboWordsA& r = ew->robo;
    r.lift = 1.9f;
    commonMotion(task, tw, ew);
    if ((tw->flags & kRoboSettlingToRest) == 0) {
        const float s = kvSin(r.swayPhase);
        // Rocks 8 degrees to either side of the resting lean while the pose runs between frames 0
        // and 1 on the same sine.
        r.tilt = kRestTilt + static_cast<int32_t>(kEightDegrees * s);
        r.animFrame = (s + 1.0f) * 0.5f;
    } else {
        r.tilt -= 0x44;
        // True once the tilt, taken as a 16-bit angle, lies from 0x8000 up to just below 0xE600,
        // that is, once it has dropped past the resting lean. The mask lets negative and wrapped
        // values pass the same test.
        if (((r.tilt - 0x8000) & 0xFFFF) < 0x6600) {
            tw->flags &= static_cast<uint16_t>(~kRoboSettlingToRest);
            r.tilt = kRestTilt;
            // The sine is zero at 0x8000, so the rocking starts from the resting lean and from
            // pose frame 0.5, the value the settling branch stops at, without a jump.
            r.swayPhase = 0x8000;
        }
        r.animFrame = r.animFrame - 0.12f < 0.5f ? 0.5f : r.animFrame - 0.12f;
    }
    r.swayPhase += 0x180;
    r.bobPhase += 0x130;
    r.bodyYaw = angleApproach(r.bodyYaw, tw->rotation.y, 0x80);
    PlaySound(kSoundAsleep, tw, 0, 0);
    if (RoboSensesPlayer(tw)) setMode(tw, ew, kRoboWaking);
}

void modeWaking(Task* task, TaskWork* tw, EnemyWork* ew) {
    RoboWordsA& r = ew->robo;
    commonMotion(task, tw, ew);
    r.tilt = angleApproach(r.tilt, 0, 0xB0);
    r.lift = r.lift + 0.05f > 2.1f ? 2.1f : r.lift + 0.05f;
    r.bobPhase += 400;
    r.animFrame = r.animFrame + 0.22f > 9.0f ? 9.0f : r.animFrame + 0.22f;
    // The mode ends after frame 41, so the sparks come in two bursts, frames 1 to 9 and 17 to 26.
    const int32_t phase = frameCounter(tw) % 50;
    if (phase < 10 || (phase >= 17 && phase < 27)) sparks(tw);
    exhaustPuff(tw);
    PlaySound(kSoundWaking, tw, 0, 0);
    if (frameCounter(tw) > 40) {
        setMode(tw, ew, kRoboApproaching);
        r.bodyYawRate = 0x1A0;
        r.yawRate = 0x70;
        // At a quarter turn the sine is 1, so modeApproaching starts near pose frame 9, the limit
        // this mode raises the pose to.
        r.framePhase = 0x4000;
    }
}

void modeApproaching(Task* task, TaskWork* tw, EnemyWork* ew) {
    RoboWordsA& r = ew->robo;
    // Set before commonMotion, whose integration consumes the force in the same frame.
    forwardForce(tw, ew, r.moveSpeed * 0.02f);
    turnBody(tw, ew);
    commonMotion(task, tw, ew);
    r.bobPhase += 0x1B0;
    r.framePhase += 0x300;
    r.animFrame = kvSin(r.framePhase) + 8.0f;
    // Entering the waiting mode is the signal to launch: the catcher reads it later this frame.
    // The on-board flag goes at the same time, so the robot stops drawing the catcher as part of
    // itself.
    if (RoboPlayerInFront(tw, ew)) {
        setMode(tw, ew, kRoboWaitingForCatcher);
        tw->flags &= static_cast<uint16_t>(~kRoboCatcherOnBoard);
        r.bodyYawRate = 0x1A0;
        r.yawRate = 0xB0;
    }
}

void startSpinningAttack(TaskWork* tw, EnemyWork* ew) {
    setMode(tw, ew, kRoboSpinningAttack);
    tw->flags |= kRoboSpinning | kRoboBlending;
    tw->subMode = 0;
    ew->roboB.blendRatio = 0.0f;
    ew->roboB.blendTarget = 23.0f;
    // Keeps the pose the attack began from.
    ew->roboB.savedFrame = ew->robo.animFrame;
}

void modeWaitingForCatcher(Task* task, TaskWork* tw, EnemyWork* ew) {
    RoboWordsA& r = ew->robo;
    EnemyAngleToPlayer(tw, ew, 0);
    turnBody(tw, ew);
    commonMotion(task, tw, ew);
    r.bobPhase += 0x1B0;
    r.framePhase += 0x220;
    r.animFrame = kvSin(r.framePhase) + 8.0f;
    // A player within 60 units is met with the spinning attack, which comes back to this mode
    // afterwards; the catcher carries on meanwhile, since it runs as its own task.
    if (PlayerTaskWorks[0] != nullptr && EnemyDistSqToPlayer(tw, 0) < kSpinReachSq) {
        startSpinningAttack(tw, ew);
        return;
    }
    // The catcher raises this flag when it catches a player or gives up after 300 frames.
    if ((tw->flags & kRoboCatcherDone) && !(tw->flags & kRoboSpinning)) {
        setMode(tw, ew, kRoboTurningToCatcher);
        if (Task* c = catcherOf(task)) ew->targetPos = c->work->position;
        r.bodyYawRate = 0x500;
        r.yawRate = 0x3B0;
        DisableCollisionEntry(tw, 1);
    }
}

void modeTurningToCatcher(Task* task, TaskWork* tw, EnemyWork* ew) {
    RoboWordsA& r = ew->robo;
    EnemyAngleToTarget(tw, ew);
    // Fixed rates are used here, slower than the ones just stored in the work, so the robot turns
    // heavily before it sets off.
    r.bodyYaw = angleApproach(r.bodyYaw, ew->wantedAngle, 0x1A0);
    tw->rotation.y = angleApproach(tw->rotation.y, r.bodyYaw, 0xB0);
    r.partYaw = angleApproach(r.partYaw, 0, 0x100);
    // Leans by 0x100 a frame and stops at 0xD800, about -56 degrees. From upright that takes 40
    // frames, well within the 60 this mode lasts.
    if (((r.tilt - 0x8100) & 0xFFFF) < 0x5800) {
        r.tilt = 0xD800;
    } else {
        r.tilt -= 0x100;
    }
    // A quarter turn is 0x4000, so this step makes the bob a fast shudder rather than a slow
    // swing.
    r.bobPhase += 0x3800;
    r.animFrame = r.animFrame + 0.09f > 15.0f ? 15.0f : r.animFrame + 0.09f;
    r.lift = r.lift - 0.04f < 1.5f ? 1.5f : r.lift - 0.04f;
    commonMotion(task, tw, ew);
    if (frameCounter(tw) > 60) {
        setMode(tw, ew, kRoboFetching);
        r.bodyYawRate = 0x300;
        r.yawRate = 0x1D0;
    }
}

void modeFetching(Task* task, TaskWork* tw, EnemyWork* ew) {
    RoboWordsA& r = ew->robo;
    Task* c = catcherOf(task);
    // Read again every frame, because the catcher keeps drifting while it holds.
    if (c != nullptr) ew->targetPos = c->work->position;
    EnemyAngleToTarget(tw, ew);
    forwardForce(tw, ew, r.moveSpeed);
    turnBody(tw, ew);
    commonMotion(task, tw, ew);
    exhaustPuff(tw);
    const Vec3 fade{tw->position.x, tw->position.y - 6.0f, tw->position.z};
    SpawnSpriteFxStatic(&fade, 0.4f);
    for (int i = 0; i < 4; ++i) {
        const int32_t a = static_cast<int32_t>(Random01() * 65536.0f);
        // Dust rises one unit above the floor at random points of a circle of radius 6 and is
        // blown outward from the robot.
        const Vec3 dust{tw->position.x + kvCos(a) * 6.0f, floorHeight(ew) + 1.0f, tw->position.z - kvSin(a) * 6.0f};
        const Vec3 out{kvCos(a) * 0.3f, 0.1f, -kvSin(a) * 0.3f};
        SpawnSpriteFxSpread(&dust, &out, 0.4f, 0x1000);
    }
    PlaySound(kSoundFetch, tw, 0, 0);
    // Closer than 18 units, measured flat, since the catcher hangs at a height of its own.
    if (c != nullptr && horizontalDistSq(tw->position, c->work->position) < 324.0f) {
        setMode(tw, ew, kRoboHoveringOver);
        r.bodyYawRate = 0x1A0;
        r.yawRate = 0xA0;
    }
}

void modeHoveringOver(Task* task, TaskWork* tw, EnemyWork* ew) {
    RoboWordsA& r = ew->robo;
    // Swings the lean back the other way by 0x400 a frame and holds it at 0x2000, 45 degrees. From
    // 0xD800 this takes 18 frames and passes through zero, which is why the test is made on the
    // masked angle.
    if (((r.tilt - 0x7C00) & 0xFFFF) > 0xA000) {
        r.tilt = 0x2000;
    } else {
        r.tilt += 0x400;
    }
    r.bobPhase += 0x500;
    r.animFrame = r.animFrame - 0.1f < 8.0f ? 8.0f : r.animFrame - 0.1f;
    r.lift = r.lift + 0.02f > 2.0f ? 2.0f : r.lift + 0.02f;
    turnBody(tw, ew);
    commonMotion(task, tw, ew);
    if (frameCounter(tw) > 10) {
        sparks(tw);
        // Added after this frame's integration, so it acts in the next one, raising the drag from
        // 4 to 6.5 percent while the robot coasts to a stop.
        r.force.x -= ew->velocity.x * 0.025f;
        r.force.z -= ew->velocity.z * 0.025f;
    }
    if (frameCounter(tw) > 40) {
        setMode(tw, ew, kRoboTurningAway);
        // Half a turn, so the robot turns its back. The new mode also tells the holding catcher to
        // come home.
        ew->wantedAngle += 0x8000;
        r.framePhase = 0;
    }
}

void modeTurningAway(Task* task, TaskWork* tw, EnemyWork* ew) {
    RoboWordsA& r = ew->robo;
    // Lowers the lean by 0xB0 a frame and snaps to upright once less than one step is left: from
    // 0x2000 that is 47 frames.
    if (((r.tilt - 0x80B0) & 0xFFFF) < 0x8000) {
        r.tilt = 0;
    } else {
        r.tilt -= 0xB0;
    }
    r.bobPhase += 0x400;
    r.framePhase += 0x300;
    r.animFrame = kvSin(r.framePhase) + 8.0f;
    turnBody(tw, ew);
    commonMotion(task, tw, ew);
    // Waits until the catcher has docked, however long that takes.
    if ((tw->flags & kRoboCatcherOnBoard) == 0) return;
    // With nobody in front the robot goes back to sleep about half the time; otherwise it hunts
    // on. Both ways clear the done flag, or the next launch would count as finished at once.
    if (!RoboPlayerInFront(tw, ew) && Random01() > 0.5f) {
        setMode(tw, ew, kRoboAsleep);
        tw->flags = static_cast<uint16_t>((tw->flags & ~kRoboCatcherDone) | kRoboSettlingToRest);
    } else {
        setMode(tw, ew, kRoboApproaching);
        tw->flags &= static_cast<uint16_t>(~kRoboCatcherDone);
    }
}

void modeSpinningAttack(Task* task, TaskWork* tw, EnemyWork* ew) {
    RoboWordsA& r = ew->robo;
    if (const TaskWork* p = PlayerTaskWorks[0]) ew->targetPos = p->position;
    EnemyAngleToTarget(tw, ew);
    tw->rotation.y = angleApproach(tw->rotation.y, ew->wantedAngle, 0x900);
    if (shapeTouchedPlayer0(tw, 1)) RoboPushPlayer(tw);
    switch (tw->subMode) {
    // Stages 0 and 3 have no exit of their own: RoboBlendStep, called through commonMotion, raises
    // subMode when the blend ends.
    case 0:
        r.partYaw += 0x800;
        break;
    case 1:
        EnableCollisionEntry(tw, 1);
        r.animFrame += 0.45f;
        if (r.animFrame > 29.0f) {
            r.animFrame = 29.0f;
            tw->subMode = 2;
            ew->roboB.blendTarget = ew->roboB.savedFrame;
            tw->flags &= static_cast<uint16_t>(~kRoboBlending);
        }
        break;
    case 2:
        EnableCollisionEntry(tw, 1);
        if (frameCounter(tw) > 20) tw->subMode = 3;
        break;
    case 3:
        DisableCollisionEntry(tw, 1);
        r.partYaw -= 0x800;
        tw->flags |= kRoboBlending;
        break;
    default:
        tw->flags &= static_cast<uint16_t>(~(kRoboSpinning | kRoboBlending));
        // Returns to the mode stored when the attack began. The value is passed by copy, so
        // setMode overwriting kindShort does no harm.
        setMode(tw, ew, static_cast<int8_t>(ew->kindShort));
        break;
    }
    commonMotion(task, tw, ew);
}

void modeSettling(Task* task, TaskWork* tw, EnemyWork* ew) {
    RoboIntegrate(tw, ew);
    EnemyPhysicsStep(tw, ew);
    RoboDraw(task);
    setMode(tw, ew, kRoboDestroyed);
}

void modeDestroyed(Task* task, TaskWork* tw, EnemyWork*) {
    // Position is copied first, and the task is freed last, after everything that needs its work.
    const Vec3 p = tw->position;
    CreateExplosionEffect(p.x, p.y + 5.0f, p.z, 1.4f);
    SpawnEnemyPieces(tw, 8);
    SpawnEnemyCreature(p.x, p.y + 15.0f, p.z);
    freeCatcherModel(tw);
    ForgetSetEntry(task);
    FreeTask(task);
}

using RoboModeStep = void (*)(Task*, TaskWork*, EnemyWork*);
// Indexed directly by the mode value, so the order here has to match the robot's mode constants.
constexpr RoboModeStep kRoboModes[] = {
    modeAsleep,   modeWaking,       modeApproaching,    modeWaitingForCatcher, modeTurningToCatcher, modeFetching,
    modeHoveringOver, modeTurningAway, modeSpinningAttack, modeSettling,          modeDestroyed,
};

// ---- catcher ----

void catcherIntegrate(TaskWork* tw, EnemyWork* ew) {
    // The same drag as the robot's, but without any vertical part: the catcher's height is set by
    // RoboCatcherHeight alone, apart from the physics step.
    Vec3& f = ew->robo.force;
    Vec3& v = ew->velocity;
    f.x -= v.x * 0.04f;
    f.y -= v.y * 0.04f;
    f.z -= v.z * 0.04f;
    v.x += f.x;
    v.z += f.z;
    tw->position.x += v.x;
    tw->position.z += v.z;
    f = {0.0f, 0.0f, 0.0f};
}

void RoboCatcherHeight(TaskWork* tw, EnemyWork* ew) {
    const TaskWork* p = PlayerTaskWorks[0];
    if (p != nullptr && EnemyDistSqToPlayer(tw, 0) < 900.0f && (p->flags & 0x8000) == 0) {
        const float top = ew->roboB.cruiseHeight + 20.0f;
        // Climbs 1.2 a frame up to 20 units above the cruise height. A step that would pass the
        // limit lands on it, and a catcher already higher stays put: with a limit of 50, 49.5
        // becomes 50 and 55 remains 55. The sinking branch mirrors this at 0.5 a frame, down to 30
        // above the floor.
        tw->position.y = tw->position.y + 1.2f > top ? (tw->position.y < top ? top : tw->position.y) : tw->position.y + 1.2f;
    } else {
        const float low = floorHeight(ew) + 30.0f;
        tw->position.y = tw->position.y - 0.5f < low ? (tw->position.y > low ? low : tw->position.y) : tw->position.y - 0.5f;
    }
}

void jetRing(const TaskWork* tw) {
    for (int i = 0; i < 8; ++i) {
        const int32_t a = i * 0x2000;
        const Vec3 at{tw->position.x + kvCos(a) * 4.0f, tw->position.y - 3.0f, tw->position.z - kvSin(a) * 4.0f};
        const Vec3 v{kvCos(a) * 0.2f, -0.2f, -kvSin(a) * 0.2f};
        SpawnSpriteFxRise(&at, &v, 0.3f);
    }
}

void jetPuff(const TaskWork* tw) {
    const Vec3 at{tw->position.x, tw->position.y - 3.0f, tw->position.z};
    const Vec3 down{0.0f, -0.4f, 0.0f};
    SpawnSpriteFxRise(&at, &down, 0.3f);
}

void catcherPuffs(TaskWork* tw, EnemyWork* ew) {
    uint8_t& n = ew->roboB.puffCounter;
    if (++n > 15) {
        n = 0;
        const Vec3 at{tw->position.x, tw->position.y + 1.0f, tw->position.z};
        const Vec3 none{0.0f, 0.0f, 0.0f};
        SpawnSpriteFxRise(&at, &none, 0.6f);
    }
    // The counter runs from 0 to 15, so this puff comes at 0, 5, 10 and 15, and at 0 together with
    // the larger one above.
    if (n % 5 == 0) {
        const Vec3 none{0.0f, 0.0f, 0.0f};
        SpawnSpriteFxRise(&tw->position, &none, 0.56f);
    }
}

// A player touched by either shape this pass is caught.
bool catcherCatches(Task* task, TaskWork* tw, Task* robot) {
    // Reads the hits of an earlier collision pass. Unlike the robot's own test this accepts
    // whichever player was touched, and asks for the hold action on that player's slot.
    if (tw->collision == nullptr || (tw->collision->flags & kCollisionHit) == 0) return false;
    ResetCollisionQueryCursor();
    TaskWork* p = GetHitPlayerWork(tw);
    ResetCollisionQueryCursor();
    if (p == nullptr) return false;
    tw->flags |= kCatcherCaught;
    RequestPlayerAction(PlayerSlotOf(p), kHoldPlayerAction);
    robot->work->flags |= kRoboCatcherDone;
    (void)task;
    return true;
}

void drawCatcher(Task* task) {
    const TaskWork* tw = task->work;
    const Task* robot = task->parent;
    // The copy belongs to the robot and is freed with it, so it is looked up anew for each drawing
    // and not kept here.
    Model* m = robot != nullptr && robot->work != nullptr ? modelCopy(robot->work) : nullptr;
    if (m == nullptr || LogicPassesLeft != 0 || !CheckObjectVisible(&tw->position, 10.0f)) return;
    DrawTexlist = EnemyRoboModels.texlist;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    LateDrawModelCulledDefault(m, 0);
    kvPopMatrix1();
}

void catcherStep(Task* task, TaskWork* tw, EnemyWork* ew, Task* robot) {
    TaskWork* rw = robot->work;
    EnemyWork* rew = EnemyWorkOf(robot);
    switch (tw->mode) {
    case kCatcherOnBoard:
        if (rw->mode == kRoboWaitingForCatcher) {
            tw->mode = kCatcherLaunching;
            frameCounter(tw) = 0;
            // Starts where the robot is now and faces the way its top faces, as it was last drawn
            // on board.
            tw->position = rw->position;
            tw->rotation.y = rew->robo.bodyYaw;
        }
        break;
    case kCatcherLaunching:
        if (frameCounter(tw) < 20) {
            jetRing(tw);
            tw->position.y += 0.05f;
        } else {
            tw->position.y += 0.12f;
            jetPuff(tw);
        }
        EnemyPhysicsStep(tw, ew);
        drawCatcher(task);
        if (tw->position.y >= floorHeight(ew) + 30.0f) {
            tw->mode = kCatcherChasing;
            frameCounter(tw) = 0;
            // The height at the end of the climb becomes the base for the later rise over a near
            // player.
            ew->roboB.cruiseHeight = tw->position.y;
            return;  // no collision this frame
        }
        break;
    case kCatcherChasing:
        if (const TaskWork* p = PlayerTaskWorks[0]) ew->targetPos = p->position;
        EnemyTurnToTarget(tw, ew);
        // A force of 0.05 against 4 percent drag tops out at 1.25 units a frame.
        forwardForce(tw, ew, ew->roboB.flySpeed);
        RoboCatcherHeight(tw, ew);
        catcherIntegrate(tw, ew);
        EnemyPhysicsStep(tw, ew);
        drawCatcher(task);
        catcherPuffs(tw, ew);
        PlaySound(kSoundChase, tw, 0, 0);
        if (catcherCatches(task, tw, robot) || frameCounter(tw) > 300) {
            // Needed for the timeout, where catcherCatches has not set the flag; the robot would
            // otherwise go on waiting.
            rw->flags |= kRoboCatcherDone;
            tw->mode = kCatcherHolding;
            frameCounter(tw) = 0;
        }
        // For the first 60 frames of the chase nothing is registered, which gives the player time
        // to get away. The mode test covers the frame of the change, when the counter has just
        // gone back to 0.
        if (frameCounter(tw) > 60 || tw->mode == kCatcherHolding) RegisterCollision(tw);
        return;
    case kCatcherHolding:
        tw->rotation.y -= 0x400;
        // Brings the total drag to 9 percent, so the catcher soon stops and spins in place over
        // its catch.
        ew->robo.force.x -= ew->velocity.x * 0.05f;
        ew->robo.force.z -= ew->velocity.z * 0.05f;
        RoboCatcherHeight(tw, ew);
        catcherIntegrate(tw, ew);
        EnemyPhysicsStep(tw, ew);
        drawCatcher(task);
        RegisterCollision(tw);
        PlaySound(kSoundHold, tw, 0, 0);
        if (rw->mode == kRoboTurningAway) {
            tw->mode = kCatcherReturning;
            frameCounter(tw) = 0;
            ew->targetPos = rw->position;
        }
        return;
    case kCatcherReturning: {
        ew->targetPos = rw->position;
        RoboCatcherHeight(tw, ew);
        EnemyTurnToTarget(tw, ew);
        const float d2 = horizontalDistSq(tw->position, rw->position);
        // Comes home at 0.4 of its thrust, about 0.5 units a frame at most, and halves that within
        // 20 units so as not to overshoot.
        forwardForce(tw, ew, ew->roboB.flySpeed * (d2 < 400.0f ? 0.2f : 0.4f));
        catcherIntegrate(tw, ew);
        EnemyPhysicsStep(tw, ew);
        drawCatcher(task);
        if (horizontalDistSq(tw->position, rw->position) < 100.0f) {
            tw->mode = kCatcherDocking;
            frameCounter(tw) = 0;
            ew->wantedAngle = rew->robo.bodyYaw;
        }
        break;
    }
    case kCatcherDocking: {
        tw->rotation.y = angleApproach(tw->rotation.y, rew->robo.bodyYaw, 0x200);
        // Includes the bob, because the robot is drawn with it and the catcher has to meet the
        // visible body.
        const Vec3 dock{rw->position.x, rw->position.y + rew->robo.bobHeight, rw->position.z};
        tw->position.x = approach(tw->position.x, dock.x, 0.1f);
        tw->position.z = approach(tw->position.z, dock.z, 0.1f);
        // Over the last unit above the dock the descent slows from 0.07 to 0.03 a frame, with the
        // jets shown.
        if (tw->position.y - dock.y < 1.0f && tw->position.y > dock.y) {
            tw->position.y = approach(tw->position.y, dock.y, 0.03f);
            jetRing(tw);
        } else {
            tw->position.y = approach(tw->position.y, dock.y, 0.07f);
        }
        EnemyPhysicsStep(tw, ew);
        drawCatcher(task);
        const float dx = dock.x - tw->position.x, dy = dock.y - tw->position.y, dz = dock.z - tw->position.z;
        // Counts as docked within half a unit in all three directions together. Raising the
        // on-board flag lets the robot leave modeTurningAway and draw the catcher itself from then
        // on.
        if (dx * dx + dy * dy + dz * dz < 0.25f) {
            tw->mode = kCatcherOnBoard;
            tw->flags &= static_cast<uint16_t>(~kCatcherCaught);
            rw->flags |= kRoboCatcherOnBoard;
            PlaySoundAtPos(kSoundWaking, tw, 0, 0, tw->position.x, tw->position.y, tw->position.z);
        }
        break;
    }
    default:
        break;
    }
}

} // namespace

void EnemyRoboInit(Task* task) {
    TaskWork* tw = task->work;
    // No edit mode in this build: the set-up always runs.
    InitCollision(task, kRoboShapes, 2, 3);
    EnemyWork* ew = AllocEnemyWork(task, tw);
    if (ew == nullptr) return;
    tw->objectPtr = copyCatcherModel();
    placeAboveGround(tw, 30.0f);
    RoboWordsA& r = ew->robo;
    ew->flags |= kEnemyLedgeStop | kEnemyShadow;
    ew->turnSpeed = 0xE0;
    ew->queryOffset = {0.0f, -5.0f, 0.0f};
    ew->bodyHeight = 15.0f;
    ew->wallRadius = 15.0f;
    ew->footOffset = -3.0f;
    ew->wallBounce = 1.0f;
    ew->shadowSize = 1.6f;
    ew->shadowDepth = 1.0f;
    ew->wantedAngle = tw->rotation.y;
    r.bodyYaw = tw->rotation.y;
    r.partYaw = 0;
    r.animFrame = 0.0f;
    r.moveSpeed = 0.1f;
    r.lift = 5.0f;
    ew->bodyAction.action = EnemyRoboModels.body;
    ew->bodyAction.nextAction = EnemyRoboModels.body;
    // Clears bits 0x2A00 of the flags and then sets the two starting states, so the robot begins
    // with its catcher and with collision on.
    tw->flags = static_cast<uint16_t>((tw->flags & 0xD5FF) | kRoboCatcherOnBoard | kRoboCollides);
    // A negative x scale in the placement marks a robot that starts awake and hunting; the others
    // start asleep at a random tilt and sway, so that neighbours do not rock in step.
    if (tw->scale.x < 0.0f) {
        tw->mode = kRoboApproaching;
        r.tilt = 0;
        r.bodyYawRate = 0x1A0;
        r.yawRate = 0x70;
    } else {
        tw->mode = kRoboAsleep;
        r.tilt = static_cast<int32_t>(Random01() * 65536.0f);
        r.swayPhase = static_cast<int32_t>(Random01() * 65536.0f);
    }
    if (Task* c = CreateChildTask(kTaskWork, RoboCatcherInit, task)) {
        c->work->position = tw->position;
        c->work->rotation = tw->rotation;
        c->work->scale = tw->scale;
        c->work->subMode = 0;
    }
    EnemySetHome(tw, ew);
    // Fills in the ground below now, because the first commonMotion reads the floor height before
    // its own physics step.
    EnemyQueryGround(tw, ew);
    task->exec = EnemyRoboExec;
    task->display = EnemyRoboDisplay;
    task->destructor = EnemyRoboDestructor;
}

void EnemyRoboExec(Task* task) {
    TaskWork* tw = task->work;
    EnemyWork* ew = EnemyWorkOf(task);
    if (ew == nullptr) return;
    // While the game is stopped the robot is shown in a fixed pose; no mode, counter or child
    // advances.
    if (GetGlobalStopFlags() != 0) {
        RoboStillDisplay(task);
        return;
    }
    if (KillIfOutOfRangeSq(task, kRoboRangeSq)) return;
    const auto mode = static_cast<size_t>(tw->mode);
    // A mode outside the table does nothing; a negative one becomes a huge unsigned value and
    // fails the same test.
    if (mode < std::size(kRoboModes)) kRoboModes[mode](task, tw, ew);
    // The destroyed step frees the task, and then the position, counter, collision and child must
    // be left alone.
    if (tw->mode == kRoboDestroyed && (task->exec != EnemyRoboExec || !IsTaskLive(task))) return;
    if (tw->mode != kRoboDestroyed && EnemyCheckDamaged(tw, ew)) {
        // The explosion follows in the next frame, when the table runs modeDestroyed.
        setMode(tw, ew, kRoboDestroyed);
        tw->scale.z = 0.35f;
    }
    EnemySavePosition(tw, ew);
    ++frameCounter(tw);
    if (tw->flags & kRoboCollides) RegisterCollision(tw);
    // Runs after the robot's own step, so that a mode change made above reaches the catcher
    // without a frame's delay.
    RunChildTasks(task);
}

void EnemyRoboDisplay(Task* task) {
    if (EnemyWorkOf(task) == nullptr) return;
    drawRobot(task, false);
}

void EnemyRoboDestructor(Task* task) {
    if (task->work != nullptr) freeCatcherModel(task->work);
}

void RoboCatcherInit(Task* task) {
    TaskWork* tw = task->work;
    InitCollision(task, kCatcherShapes, 2, 3);
    EnemyWork* ew = AllocEnemyWork(task, tw);
    if (ew == nullptr) return;
    ew->flags |= kEnemyLedgeStop | kEnemyShadow;
    ew->turnSpeed = 512;
    ew->queryOffset = {0.0f, 0.0f, 0.0f};
    ew->bodyHeight = 5.0f;
    ew->wallRadius = 10.0f;
    ew->footOffset = 0.0f;
    ew->ledgeDrop = 50.0f;
    ew->wallBounce = 1.0f;
    ew->shadowSize = 1.6f;
    ew->shadowDepth = 1.0f;
    ew->roboB.flySpeed = 0.05f;
    ew->robo.bodyYaw = tw->rotation.y;
    ew->wantedAngle = tw->rotation.y;
    placeAboveGround(tw, 10.0f);
    tw->flags |= 0x0400;
    tw->mode = kCatcherOnBoard;
    task->exec = RoboCatcherExec;
    task->display = RoboCatcherDisplay;
    task->destructor = NullFunction;
}

void RoboCatcherExec(Task* task) {
    TaskWork* tw = task->work;
    EnemyWork* ew = EnemyWorkOf(task);
    Task* robot = task->parent;
    if (ew == nullptr || robot == nullptr || robot->work == nullptr || EnemyWorkOf(robot) == nullptr) return;
    if (GetGlobalStopFlags() != 0) return;
    if (tw->mode == kCatcherIdle) return;
    catcherStep(task, tw, ew, robot);
    EnemySavePosition(tw, ew);
    ++frameCounter(tw);
    RunChildTasks(task);
}

void RoboCatcherDisplay(Task* task) {
    // While on board the catcher is drawn by the robot, attached to its top; drawing it here as
    // well would show it twice.
    if (task->work->mode != kCatcherOnBoard) drawCatcher(task);
}
