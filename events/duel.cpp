// The story duels: creating and removing the opponent, the duel task that
// plays the opponent's pad, its hit display and its end.
#include "events/duel.h"

#include <cmath>

#include "characters/brakklod/brakklod.h"
#include "characters/effects/flares.h"
#include "characters/q702/q702.h"
#include "characters/torvy/partner.h"
#include "characters/zibex/zibex.h"
#include "core/flow/game_state.h"
#include "core/frame.h"
#include "core/heap.h"
#include "core/draw/drawing.h"
#include "core/draw/stand_in_models.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/task.h"
#include "core/work.h"
#include "enemies/base/enemy_base.h"
#include "events/event_runtime.h"
#include "frontend/hud/hud.h"
#include "frontend/screens/story_hooks.h"
#include "objects/common/object_helpers.h"
#include "objects/common/rings.h"
#include "objects/object_movement.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/music.h"
#include "player/collision/collision_info.h"
#include "player/player_requests.h"
#include "player/player_slots.h"

// Raised when a duel is loaded and lowered first thing in DuelDestructor, so the record's end
// callback already reads 0.
uint32_t DuelRunningFlag = 0;

namespace {

// The duel task runs in the first list, before the players: the pad it
// writes is read by the opponent in the same pass (the input hand-over at
// the start of every pass clears slot 1's records, so a pad written after the
// players would never be seen).
constexpr int32_t kDuelTaskList = 0;
constexpr int32_t kRingMarkerList = 2;
constexpr int32_t kThrownObjectList = 3;
constexpr int32_t kDuelObjectList = 6;
// Passes a Zibex duel lasts without a qualifying player. State 1 loads it into the duel task's
// objectWord, and begin counts it down.
constexpr uint16_t kTimeOutCountdown = 1000;
constexpr int32_t kDuelMusic = 10;
constexpr float kTinyPush = 0.005f;
constexpr uint16_t kPlayerCollisionAttackable = kCollisionAttackable; // 0x40 of the collision record
constexpr uint16_t kHitFlag = kWorkDamaged;                          // 0x0004
constexpr uint16_t kDamageTaken = 0x8000;
constexpr uint16_t kAttackFlags = 0x0500;                            // both set while an attack runs
constexpr uint16_t kAttackStarted = 0x0100;
constexpr float kFallGuardDepth = 5.0f;
constexpr uint16_t kQ702DuelUpgrade = 0x0400; // bit 2 of the second upgrade byte

// One duel kind's tuning. LoadCharacterForEvent copies the ranges, times and attack table into
// DuelWork, while the step and the voices are still read from the row during play.
struct DuelKindRow {
    uint8_t character;
    TaskFunc step;
    // Compared with x-z distances, so a height difference does not count.
    float attackRange, nearRange, jumpRange;
    // Times are in passes. blinkMask is ANDed with the frame counter: 1 drops the stick on odd
    // frames, 0 never drops it.
    uint16_t startWait, faceTime, attackHold, chaseTime, blinkMask;
    const uint8_t* attackTable;
    uint8_t attackCount;
    int32_t secondHitVoice;
    int32_t hitVoice;
};

// Entries are state numbers of the kind's step, picked by the hits landed so far: kind 1 opens
// with state 8, goes to 18 after one hit and to 15 after two. Renumbering a state means changing
// these tables too.
constexpr uint8_t kAttacksKind0[] = {8, 10, 15};
constexpr uint8_t kAttacksKind1[] = {8, 18, 15};
constexpr uint8_t kAttacksBrakklod[] = {8, 10, 12};
constexpr uint8_t kAttacksQ702[] = {8, 10, 14, 17, 19};

// Row order matters beyond the lookup: the code tests for kinds 0, 1, 3 and for 4 upwards by
// number.
const DuelKindRow kDuelKinds[kDuelKindCount] = {
    {Character::Zibex, DuelStepA, 70.0f, 50.0f, 100.0f, 0, 60, 0, 180, 1, kAttacksKind0, 3, 167, 165},
    {Character::Zibex, DuelStepA, 70.0f, 50.0f, 100.0f, 0, 30, 30, 180, 1, kAttacksKind1, 3, 170, 165},
    {Character::Brakklod, DuelStepB, 50.0f, 50.0f, 50.0f, 120, 60, 0, 120, 1, kAttacksBrakklod, 3, 166, 164},
    {Character::Brakklod, DuelStepB, 50.0f, 50.0f, 50.0f, 120, 60, 0, 120, 1, kAttacksBrakklod, 3, 166, 164},
    {Character::Q702, DuelStepC, 100.0f, 100.0f, 0.0f, 0, 60, 60, 0, 0, kAttacksQ702, 5, 169, 1776},
    {Character::Q702, DuelStepC, 100.0f, 100.0f, 0.0f, 0, 60, 60, 0, 0, kAttacksQ702, 5, 169, 1776},
};

TaskFunc mainOfKind(uint32_t kind) {
    // Indexes the table unchecked, so the caller must have compared the kind with kDuelKindCount.
    switch (kDuelKinds[kind].character) {
    case Character::Zibex:
        return ZibexMain;
    case Character::Brakklod:
        return BrakklodMain;
    default:
        return Q702Main;
    }
}

// ---- the pad being built ----

void stick(DuelWork& w, int32_t angle, float strength) {
    w.stickAngle = angle;
    w.stickStrength = strength;
}
void noStick(DuelWork& w) { stick(w, 0, 0.0f); }
// Marks the button as down without a fresh press. press sets both words, which is how a state
// starts an action, and hold then carries it on.
void hold(DuelWork& w, int role) { w.held |= ButtonRoleMasks[role]; }
void press(DuelWork& w, int role) {
    w.held |= ButtonRoleMasks[role];
    w.pressed |= ButtonRoleMasks[role];
}
// Undoes a hold or press made earlier in the same pass, so it has to come after them.
void release(DuelWork& w, int role) {
    w.held &= ~ButtonRoleMasks[role];
    w.pressed &= ~ButtonRoleMasks[role];
}

void writeOpponentPad(const DuelWork& w) {
    PadState& pad = PlayerPads[kDuelOpponentSlot];
    // The last pass's buttons must be saved before held is overwritten.
    pad.previous = pad.held;
    pad.held = w.held;
    pad.heldNot = ~w.held;
    pad.pressed = w.pressed;
    pad.y1 = w.rawStick ? w.rawStickY : 0;
    // The mask folds sums back into one turn: 0xC000 + 0x8000 is 0x14000 and is stored as 0x4000.
    const AnalogEntry entry{static_cast<uint32_t>(w.stickAngle) & 0xFFFF, w.stickStrength};
    AnalogTable[kDuelOpponentSlot] = entry;
    GatedAnalogTable[kDuelOpponentSlot] = entry;
}

// ---- what the steps read ----

bool onGround(const TaskWork* tw) { return (tw->flags & 0x0003) != 0; }

// A missing player record reads as no speed, and setForwardSpeed then does nothing.
float forwardSpeed(const DuelWork& w) { return w.opponentRecord ? w.opponentRecord->localSpeed.x : 0.0f; }
void setForwardSpeed(DuelWork& w, float v) {
    if (w.opponentRecord) w.opponentRecord->localSpeed.x = v;
}

bool standingStill(const DuelWork& w) {
    return onGround(w.opponentWork) && std::fabs(forwardSpeed(w)) < 0.01f;
}

// The angle from the opponent to p and the x-z distance.
int32_t angleTo(const DuelWork& w, const Vec3& p, float* distance) {
    float horizontal = 0.0f;
    const int32_t a = VectorDistanceAngle(&w.opponentWork->position, &p, nullptr, &horizontal);
    if (distance) *distance = horizontal;
    return a;
}

float distanceToPlayer(const DuelWork& w) {
    float d = 0.0f;
    angleTo(w, w.playerWork->position, &d);
    return d;
}

void runToPlayer(DuelWork& w, float strength = 1.0f) { stick(w, angleTo(w, w.playerWork->position, nullptr), strength); }

// Turns the opponent to the player with a faint stick, and only from a standstill: while he is in
// the air or still sliding at 0.01 or more, the stick stays centred.
void faceWithTinyPush(DuelWork& w) {
    if (standingStill(w)) runToPlayer(w, kTinyPush);
}

// The player keeps his place in the duel while his task is the player of
// slot 0 and his records are there; a player who lost them (gone, or
// replaced) no longer qualifies.
bool playerQualifies(const DuelWork& w) {
    return w.player != nullptr && PlayerTasks[0] == w.player && PlayerWorks[0] != nullptr && w.playerWork != nullptr;
}

// Three things must hold: feet on the ground, the damage flag gone and no frames without control
// left. Without a player record the last one counts as met.
bool recovered(const DuelWork& w) {
    const TaskWork* o = w.opponentWork;
    return onGround(o) && !(o->flags & kDamageTaken) && (w.opponentRecord == nullptr || w.opponentRecord->noControlFrames == 0);
}

bool attacking(const DuelWork& w) { return (w.opponentWork->flags & kAttackFlags) == kAttackFlags; }

// Sets frames to 0, and beginPass counts up before the step runs, so a state sees frames == 1 on
// its first pass. Tests such as frames > 1 therefore skip exactly that pass.
void setState(DuelWork& w, uint8_t state) {
    w.state = state;
    w.frames = 0;
    w.subStep = 0;
}

// Picks the attack for the present number of hits, held inside the table: with three entries, hits
// 0, 1 and 2 give entries 0, 1 and 2, and more hits stay on the last. The flag it raises is
// lowered when a hit on the opponent counts.
uint8_t plannedAttack(DuelWork& w) {
    w.flags |= kDuelPlannedAttack;
    int32_t i = w.hits < 0 ? 0 : w.hits;
    if (i >= w.attackCount) i = w.attackCount - 1;
    return w.attackTable[i];
}

const DuelKindRow& rowOf(const DuelWork& w) { return kDuelKinds[w.kind]; }

// Ends the duel with the outcome; the destructor runs the record's callback.
void endDuel(Task* task, uint32_t outcome) {
    // Stored before the task is freed, so the outcome is in place when the callback runs. 1 is
    // passed after the opponent has taken the hits that win, 2 when he is gone or the player no
    // longer qualifies. A step must return at once after this call.
    SetEventCharacterWord(outcome);
    FreeTask(task);
}

// ---- the objects of the duel ----

void ringMarkerExec(Task* task) { RunChildTasks(task); }
void ringMarkerDisplay(Task* task) { DisplayChildTasks(task); }

// A circle of rings: `count` of them, one every 65536 / count angle units.
void addRingCircle(Task* parent, const Vec3& centre, float radius, int32_t count) {
    for (int32_t k = 0; k < count; ++k) {
        Task* ring = CreateChildTask(kTaskWork, RingMain, parent);
        // A ring that could not be made leaves a gap; the others keep their places.
        if (ring == nullptr || ring->work == nullptr) continue;
        // 16 rings stand 4096 units apart, 4 rings 16384.
        const Angle a = static_cast<Angle>(k * (65536 / count));
        ring->work->position = {centre.x + kvCos(a) * radius, centre.y, centre.z + kvSin(a) * radius};
    }
}

// The rings of a duel's place. The hammer yard rings the opponent's home
// with 16; the Skarnhold bridge and the Orlumbra yard set three groups of
// four about the home, a third of a turn apart, 60 out.
constexpr float kRingGroupReach = 60.0f;
constexpr float kRingGroupRadius = 10.0f;
constexpr int32_t kRingGroups = 3;

Task* createRingMarkers(int32_t level, int32_t act, const Vec3& home) {
    const bool yard = level == Level::HammerGame && act == 0;
    const bool groups = (level == Level::SkarnholdOut && act == 2) || (level == Level::Orlumbra && act == 0);
    if (!yard && !groups) return nullptr;
    Task* parent = CreateTask(0, kRingMarkerList, ringMarkerExec);
    if (parent == nullptr) return nullptr;
    parent->display = ringMarkerDisplay;
    if (yard) {
        // The yard's home raised by 5, the same lift that the groups below get from home.y + 5.
        addRingCircle(parent, {72.0f, -51.0f, -144.0f}, 50.0f, 16);
        return parent;
    }
    for (int32_t g = 0; g < kRingGroups; ++g) {
        // Multiplied before dividing, which gives 0, 21845 and 43690.
        const Angle a = static_cast<Angle>(g * 65536 / kRingGroups);
        const Vec3 centre{home.x + kvCos(a) * kRingGroupReach, home.y + 5.0f, home.z + kvSin(a) * kRingGroupReach};
        addRingCircle(parent, centre, kRingGroupRadius, 4);
    }
    return parent;
}

// The extension block of a thrown object: how it flies and when it goes.
struct ThrownObjectWork {
    Vec3 velocity;
    uint32_t frames;    // passes since the throw
    float launchHeight; // the thrower's height at the throw
};

// A thrown object is a ball that hurts a player it meets (attack level 1,
// pushing no one); it flies clear of its thrower in its first pass. As wide
// as the homing shot's sphere: at 20 a pass a narrower one could step over
// a player between two checks.
constexpr float kThrownRadius = 8.0f;
constexpr uint32_t kThrownColour = 0xFFE0A020;
const CollisionEntry kThrownBall = {0, kShapeSphere, 0x00, 0x20 | 0x01, 0, {0.0f, 0.0f, 0.0f}, kThrownRadius, 0.0f,
                                    0.0f, 0, {0, 0, 0}};
Model* ThrownObjectModel;

void drawThrownObject(Task* task) {
    // Draws only when no logic passes are left to run, so several passes in one frame do not draw
    // the ball several times.
    if (LogicPassesLeft != 0) return;
    // Built at the first draw and kept for every later throw.
    if (ThrownObjectModel == nullptr) {
        ThrownObjectModel = stand_in::Box(stand_in::Sphere({0.0f, 0.0f, 0.0f}, kThrownRadius), kThrownColour);
    }
    const Vec3& p = task->work->position;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, p.x, p.y, p.z);
    DrawModelDirect(ThrownObjectModel);
    kvPopMatrix1();
}

// A thrown object flies along its velocity under gravity and is gone once
// it has met a player, falls below the place it was thrown from or after
// four seconds.
void thrownObjectExec(Task* task) {
    TaskWork* tw = task->work;
    ThrownObjectWork* thrown = task->extWork->As<ThrownObjectWork>();
    // The hit comes from a registration made in an earlier pass, so it is tested before the ball
    // moves again.
    if (tw->flags & kWorkHit) {
        FreeTask(task);
        return;
    }
    thrown->velocity.y -= 0.1f;
    tw->position.x += thrown->velocity.x;
    tw->position.y += thrown->velocity.y;
    tw->position.z += thrown->velocity.z;
    // A throw starts level and 5 above launchHeight. Gravity has pulled it 35.1 down by its 26th
    // pass, just under the limit of 30 below, about 520 units out.
    if (++thrown->frames >= 240 || tw->position.y < thrown->launchHeight - 30.0f) {
        FreeTask(task);
        return;
    }
    // Registered anew each pass and after the move, so the collision check sees the new place.
    RegisterCollision(tw);
    drawThrownObject(task);
}

void throwObject(DuelWork& w) {
    Task* t = CreateTask(kTaskWork | kTaskExtWork, kThrownObjectList, thrownObjectExec);
    if (t == nullptr || t->work == nullptr || t->extWork == nullptr) return;
    t->display = drawThrownObject;
    InitCollision(t, &kThrownBall, 1, 1);
    // The thrower's facing: a player's yaw.
    const Vec3 way = YawOfPlayer(w.opponentWork).Direction();
    const Vec3& p = w.opponentWork->position;
    t->work->position = {p.x, p.y + 5.0f, p.z};
    ThrownObjectWork* thrown = t->extWork->As<ThrownObjectWork>();
    thrown->velocity = {way.x * 20.0f, 0.0f, way.z * 20.0f};
    thrown->launchHeight = p.y;
}

// Does nothing on purpose: the task only holds a position until state 6 of DuelStepC or the
// destructor frees it.
void duelObjectExec(Task*) {}

// ---- kind 1's ball ----

// The ball rests where the duel sets it, between the player and the
// opponent. Knocked by the player's attack it flies at the opponent, landing
// where he stood, and hurts him when it meets him; then it rests where it
// came down until it is knocked again. Its own blows hurt no one until it is
// clear of the player.
namespace DuelBallMode {
enum : int8_t { SetUp = 0, Resting = 1, Flying = 2 };
}
constexpr float kBallRadius = 4.0f;
constexpr float kBallSpeed = 4.0f;     // along the ground, a pass
constexpr float kBallFall = 0.1f;
constexpr uint32_t kBallColour = 0xFF30C0F0;
constexpr uint8_t kBallHarmless = 0x00;
constexpr uint8_t kBallHurtsPlayers = 0x20 | 0x01;
const CollisionEntry kBallShape = {0, kShapeSphere, 0x00, kBallHarmless, kEntryDamageable, {0.0f, kBallRadius, 0.0f},
                                   kBallRadius, 0.0f, 0.0f, 0, {0, 0, 0}};
Model* BallModel;

struct DuelBallWork {
    // Borrowed. The ball reads the duel through this every pass, so it must not outlive the
    // DuelWork; the destructor frees it with the duel.
    const DuelWork* duel;
    float ground; // the height it rests at
};

void drawDuelBall(Task* task) {
    if (LogicPassesLeft != 0) return;
    if (BallModel == nullptr) BallModel = stand_in::Box(stand_in::Sphere({0.0f, kBallRadius, 0.0f}, kBallRadius), kBallColour);
    const Vec3& p = task->work->position;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, p.x, p.y, p.z);
    DrawModelDirect(BallModel);
    kvPopMatrix1();
}

// The damage flag alone is not enough: the last thing met must belong to the player, so a blow
// from the opponent leaves the ball resting.
bool knockedByPlayer(const TaskWork* tw, const DuelWork& duel) {
    const CollisionInfo* c = tw->collision;
    return (tw->flags & kWorkDamaged) && c && c->lastOther && c->lastOther->owner == duel.player;
}

// Off along the ground at the opponent's place, up enough to come down there.
void knockAtOpponent(Task* task, const DuelWork& duel) {
    const Vec3& from = task->work->position;
    const Vec3& to = duel.opponentWork->position;
    Vec3 way{to.x - from.x, 0.0f, to.z - from.z};
    Vec3 dir{};
    const float inverse = Normalize2D(&way, &dir);
    // A zero inverse means the ball already lies on the opponent's x-z place. There is no
    // direction to fly in, so it stays at rest.
    if (inverse == 0.0f) return;
    // The inverse of the inverse is the distance. At 80 units that is 20 passes, giving an upward
    // speed of 0.5 * 0.1 * 20 = 1; falling 0.1 faster each pass, the ball is back at its starting
    // height after about 19.
    const float passes = 1.0f / inverse / kBallSpeed;
    const Vec3 velocity{dir.x * kBallSpeed, 0.5f * kBallFall * passes, dir.z * kBallSpeed};
    LaunchObjectWithVelocity(task, &velocity);
    // Armed for the flight only; flyDuelBall takes the damage away when the ball comes down.
    task->work->collision->entries[0].damage = kBallHurtsPlayers;
}

void flyDuelBall(Task* task, const DuelWork& duel, float ground) {
    TaskWork* tw = task->work;
    Vec3& v = ObjectMotion(task->motionWork)->velocity;
    const CollisionInfo* c = tw->collision;
    // Only meeting the opponent ends the flight early. A hit on anyone else leaves the ball
    // flying.
    const bool metOpponent = (tw->flags & kWorkHit) && c->lastOther && c->lastOther->owner == duel.opponent;
    v.y -= kBallFall;
    tw->position = {tw->position.x + v.x, tw->position.y + v.y, tw->position.z + v.z};
    // Both endings put the ball back on its resting height with no speed left, ready to be knocked
    // again.
    if (metOpponent || tw->position.y <= ground) {
        tw->position.y = ground;
        v = {};
        tw->collision->entries[0].damage = kBallHarmless;
        tw->mode = DuelBallMode::Resting;
    }
}

void duelBallExec(Task* task) {
    TaskWork* tw = task->work;
    DuelBallWork* ball = task->extWork->As<DuelBallWork>();
    const DuelWork& duel = *ball->duel;
    // Done in the ball's first pass rather than at creation, when createDuelBall has already set
    // the position that ground is taken from.
    if (tw->mode == DuelBallMode::SetUp) {
        InitCollision(task, &kBallShape, 1, 2);
        AllocEnemyWork(task, tw);
        task->display = drawDuelBall;
        ball->ground = tw->position.y;
        tw->mode = DuelBallMode::Resting;
    } else if (tw->mode == DuelBallMode::Resting) {
        if (knockedByPlayer(tw, duel) && duel.opponentWork) knockAtOpponent(task, duel);
    } else {
        flyDuelBall(task, duel, ball->ground);
    }
    // Cleared after the modes have read them and before the ball is registered again, so one blow
    // is answered once.
    tw->flags &= ~(kWorkDamaged | kWorkHit);
    if (tw->collision) tw->collision->flags &= ~(kCollisionHit | kCollisionDamaged);
    RegisterCollision(tw);
    drawDuelBall(task);
}

// Kind 1's ball, halfway between the player and the opponent's home.
Task* createDuelBall(const DuelWork& w) {
    if (w.playerWork == nullptr) return nullptr;
    Task* t = CreateTask(kTaskWork | kTaskMotionWork | kTaskExtWork, kThrownObjectList, duelBallExec);
    if (t == nullptr || t->work == nullptr || t->extWork == nullptr || t->motionWork == nullptr) return nullptr;
    const Vec3& p = w.playerWork->position;
    t->work->position = {(p.x + w.home.x) * 0.5f, w.home.y, (p.z + w.home.z) * 0.5f};
    DuelBallWork* ball = t->extWork->As<DuelBallWork>();
    // The address stays good because LoadCharacterForEvent keeps the DuelWork in a heap block of
    // its own.
    ball->duel = &w;
    return t;
}

// ---- the parts of a pass every duel shares ----

void beginPass(DuelWork& w) {
    SetCharacterChaseCamera();
    // Set again in every pass, which also undoes the clearing at the end of DuelStepA's state 17.
    if (w.playerWork->collision) w.playerWork->collision->flags |= kPlayerCollisionAttackable;
    ClearPlayerInputFlag(kDuelOpponentSlot);
    // The pad starts each pass empty. A state has to ask for the stick and every button again on
    // each pass it wants them.
    noStick(w);
    w.held = w.pressed = 0;
    w.rawStick = false;
    // Counted before the state step, so no state ever sees 0 here.
    ++w.frames;
}

void fallGuard(const DuelWork& w, uint8_t slot) {
    TaskWork* tw = PlayerTaskWorks[slot];
    // Acts at 5 or more below home: with home at 72, a character at 67 or lower is lifted back.
    if (tw == nullptr || tw->position.y > w.home.y - kFallGuardDepth) return;
    tw->position.y = w.home.y;
    const int32_t rot[3] = {tw->rotation.x, tw->rotation.y, tw->rotation.z};
    // The history call is given the home place with the present rotation, and the speeds are
    // zeroed below so that the fall does not carry on from there.
    SetPlayerHistory(slot, 0, &w.home, &rot);
    if (MotionWork* mw = PlayerMotionWorks[slot]) PlayerMotion(mw)->velocity = {};
    if (PlayerWork* pw = PlayerWorks[slot]) pw->localSpeed = {};
}

// Simultaneous hits count for neither side; an ordinary hit on the opponent
// counts. Runs after the state step, then the pad is written.
void endPass(DuelWork& w) {
    fallGuard(w, kDuelOpponentSlot);
    fallGuard(w, 0);
    // Must be tested before the ordinary hit, or a clash would also count against the opponent.
    if (IsMutualLockHit(w.player, w.opponent)) {
        // Both sides start over from the opening wait, and clearing the hit flags keeps this clash
        // from being counted in a later pass.
        setState(w, 2);
        w.playerWork->flags &= ~kHitFlag;
        w.opponentWork->flags &= ~kHitFlag;
        Vec3 apart{w.opponentWork->position.x - w.playerWork->position.x, 0.0f,
                   w.opponentWork->position.z - w.playerWork->position.z};
        Vec3 dir{};
        // dir points from the player to the opponent, so each is thrown away from the other. If
        // they stand on one spot it is zero and both only go up.
        Normalize2D(&apart, &dir);
        RequestPlayerAction35(kDuelOpponentSlot, dir.x, 2.0f, dir.z);
        RequestPlayerAction35(0, -dir.x, 2.0f, -dir.z);
        StartRumbleTimed(0, 2);
    } else if ((w.opponentWork->flags & kHitFlag) && !(w.opponentWork->flags & kDamageTaken)) {
        ++w.hits;
        // Replaces whatever state the step has just chosen, so a counted hit interrupts any
        // attack.
        setState(w, 5);
        w.flags &= ~kDuelPlannedAttack;
        PlayVoice(rowOf(w).hitVoice);
    }
    // Comes last, once the step has filled in the stick and buttons.
    writeOpponentPad(w);
}

// States 0 to 2 of every duel; true when the state was one of them.
bool startStates(DuelWork& w, Task* task) {
    switch (w.state) {
    case 0:
        w.opponentWork->spareByteA = 3;
        if (MusicTaskPointer == nullptr) InitMusic(); // the story step ended the music task
        setState(w, 1);
        return true;
    case 1:
        SetMusic(kDuelMusic);
        setState(w, 2);
        task->work->objectWord = kTimeOutCountdown;
        return true;
    case 2:
        // Brakklod waits 120 passes; a startWait of 0 leaves on the first. A mutual hit also
        // returns here, so the wait is served again.
        if (w.frames >= w.startWait) setState(w, 3);
        return true;
    default:
        return false;
    }
}

// State 5 (just hit): run away until the opponent recovers. The second hit
// is announced with the kind's voice; Brakklod's second speaker has two.
void hitState(DuelWork& w) {
    if (w.frames == 1 && w.hits == 2) {
        int32_t voice = rowOf(w).secondHitVoice;
        if (w.kind == 3 && SpeechLanguage == 0) voice = 168;
        PlayVoice(voice);
    }
    // Half a turn from the player's direction, so he runs straight away. After the winning hit the
    // stick stays centred.
    if (w.hits < kDuelHitsToWin) stick(w, angleTo(w, w.playerWork->position, nullptr) + 0x8000, 1.0f);
    // Leads to state 3 even after the last hit; the win is noticed only afterwards, in state 3 or
    // in decision, once he has recovered.
    if (w.frames > 1 && recovered(w)) setState(w, 3);
}

// The decision of Brakklod and Q-702 (state 4).
void decision(DuelWork& w) {
    // Looked at before a new attack is chosen, so a beaten opponent does not start another one.
    if (w.hits >= kDuelHitsToWin) {
        setState(w, 6);
        return;
    }
    faceWithTinyPush(w);
    // An opponent still in the air keeps waiting here past faceTime.
    if (w.frames < w.faceTime || !onGround(w.opponentWork)) return;
    uint8_t next = plannedAttack(w);
    // After exactly one hit the table entry is replaced. alternate starts at 0, so the attacks run
    // 10, 8, 10, 8. plannedAttack is still called first for its flag.
    if (w.hits == 1) {
        next = w.alternate ? 8 : 10;
        w.alternate ^= 1;
    }
    setState(w, next);
}

// The start of every duel step: nothing while an event runs. A duel whose
// opponent is gone ends out of time; a player who no longer qualifies gets
// the kind's time-out (Zibex counts the countdown down, the others end at
// once) and nothing else of the pass touches his records. Null when the step
// has nothing more to do.
// States 0 to 5 but 6 of the Brakklod and Q-702 duels; true when the state
// was one of them.
bool brakklodAndQ702States(DuelWork& w, Task* task) {
    if (startStates(w, task)) return true;
    switch (w.state) {
    case 3:
        // Lasts one pass: the request is made once on the way to the decision.
        RequestPlayerAction(kDuelOpponentSlot, kRequestStageAction34);
        setState(w, 4);
        return true;
    case 4:
        decision(w);
        return true;
    case 5:
        hitState(w);
        return true;
    default:
        return false;
    }
}

// The pass's end, then the hits still to land, shown in play as while
// paused while the duel goes on.
void endStep(Task* task, DuelWork& w) {
    endPass(w);
    // Skipped when the task no longer runs this kind's step.
    if (task->exec == rowOf(w).step) DuelHitDisplay(task);
}

DuelWork* begin(Task* task, bool countDown) {
    // While an event runs the duel stands still: no frames are counted and no pad is written.
    if (IsEventRunning()) return nullptr;
    DuelWork* w = DuelWorkOf(task);
    if (w == nullptr) return nullptr;
    // The work pointer is compared with the one stored at load, so a live task holding different
    // work is not taken for the opponent.
    if (!IsTaskLive(w->opponent) || w->opponent->work != w->opponentWork || w->opponentWork == nullptr) {
        endDuel(task, 2);
        return nullptr;
    }
    if (!playerQualifies(*w) || !IsTaskLive(w->player)) {
        // Only Zibex duels count: from 1000, the 1000th pass without a qualifying player ends the
        // duel. If he qualifies again the duel goes on, but the countdown is not refilled.
        uint32_t& countdown = task->work->objectWord;
        if (countDown && countdown > 0) --countdown;
        if (!countDown || countdown == 0) endDuel(task, 2);
        return nullptr;
    }
    // Either record may still have been null when the duel was loaded, so it is picked up as soon
    // as it exists.
    if (!w->playerRecord) w->playerRecord = PlayerWorks[0];
    if (!w->opponentRecord) w->opponentRecord = PlayerWorks[kDuelOpponentSlot];
    beginPass(*w);
    return w;
}

} // namespace

// The small-work pointer carries the DuelWork; the cast mirrors the one in LoadCharacterForEvent,
// so this suits duel tasks only.
DuelWork* DuelWorkOf(Task* task) { return task ? reinterpret_cast<DuelWork*>(task->smallWork) : nullptr; }

// Flattens to x-z and returns one over the length, not the length: (3, y, 4) gives (0.6, 0, 0.8)
// and 0.2. A zero vector gives a zero direction and returns 0, which callers can test.
float Normalize2D(const Vec3* src, Vec3* dst) {
    const float length = std::sqrt(src->x * src->x + src->z * src->z);
    if (length == 0.0f) {
        *dst = {};
        return 0.0f;
    }
    const float inverse = 1.0f / length;
    *dst = {src->x * inverse, 0.0f, src->z * inverse};
    return inverse;
}

// On false *out is left as it was; the caller then uses the opponent's own position.
bool DuelHomePosition(int32_t level, int32_t act, Vec3* out) {
    if (level == Level::HammerGame && act == 0) {
        *out = {72.0f, -56.0f, -144.0f};
    } else if (level == Level::Orlumbra && act == 0) {
        *out = {73.0f, 72.0f, 158.0f};
    } else if (level == Level::SkarnholdOut && act == 2) {
        *out = {0.0f, 1525.7f, 3345.0f};
    } else {
        return false;
    }
    return true;
}

// ---- the opponent ----

void CreateCharacterTask(DuelRecord* record) {
    if (record == nullptr || record->characterKind >= kDuelKindCount) return;
    const uint32_t kind = record->characterKind;
    // List 1 runs after the duel task's list 0, so the opponent reads the pad in the pass it was
    // written.
    Task* t = CreateTask(kTaskMotionWork | kTaskWork | kTaskExtWork, 1, mainOfKind(kind));
    if (t == nullptr || t->work == nullptr) return;
    // The slot goes in the low byte and the character number from bit 8 up.
    t->work->objectWord = kDuelOpponentSlot | (static_cast<uint32_t>(kDuelKinds[kind].character) << 8);
    record->opponent = t;
}

namespace {
void deleteSelf(Task* task) { FreeTask(task); }
} // namespace

void DeleteCharacterTask(DuelRecord* record) {
    // Without a record, whoever holds the opponent's slot is removed.
    Task* t = record ? record->opponent : PlayerTasks[kDuelOpponentSlot];
    if (t != nullptr) {
        // The opponent frees himself on his own next turn instead of being freed from inside
        // another task's pass. Dropping the display keeps him from being drawn until then.
        t->exec = deleteSelf;
        t->display = nullptr;
    }
    if (record) record->opponent = nullptr;
}

// ---- the duel task ----

void LoadCharacterForEvent(DuelRecord* record) {
    // The opponent is read from the record below, so CreateCharacterTask has to run before this.
    if (record == nullptr) return;
    DuelRunningFlag = 1;
    record->result = 0;
    if (record->characterKind >= kDuelKindCount) return;
    const uint32_t kind = record->characterKind;
    const DuelKindRow& row = kDuelKinds[kind];
    Task* task = CreateTask(kTaskWork, kDuelTaskList, row.step);
    if (task == nullptr || task->work == nullptr) return;
    // The zeroed block supplies the start values: state 0, no frames, no hits, no flags and no
    // child tasks.
    auto* w = static_cast<DuelWork*>(AllocMemoryZero(1, sizeof(DuelWork)));
    if (w == nullptr) {
        // The destructor is not attached yet, so the record's end callback does not run for a duel
        // that never began.
        DestroyTask(task);
        return;
    }
    task->smallWork = reinterpret_cast<TaskSmallWork*>(w);
    task->display = DuelHitDisplay;
    task->destructor = DuelDestructor;
    w->kind = static_cast<uint8_t>(kind);
    w->record = record;
    w->player = record->player;
    w->opponent = record->opponent;
    w->playerWork = w->player ? w->player->work : nullptr;
    w->opponentWork = w->opponent ? w->opponent->work : nullptr;
    w->playerRecord = PlayerWorks[0];
    w->opponentRecord = PlayerWorks[kDuelOpponentSlot];
    w->attackRange = row.attackRange;
    w->nearRange = row.nearRange;
    w->jumpRange = row.jumpRange;
    w->startWait = row.startWait;
    w->faceTime = row.faceTime;
    w->attackHold = row.attackHold;
    w->chaseTime = row.chaseTime;
    w->blinkMask = row.blinkMask;
    w->attackTable = row.attackTable;
    w->attackCount = row.attackCount;
    w->shotsLeft = 4;
    // In a place without a fixed home, the spot where the opponent stands becomes home. Everything
    // below is laid out from it, so it must be settled first.
    if (!DuelHomePosition(CurrentLevel, CurrentAct, &w->home) && w->opponentWork) w->home = w->opponentWork->position;
    if (w->opponentWork) w->opponentWork->position = w->home;
    w->ringMarkers = createRingMarkers(CurrentLevel, CurrentAct, w->home);
    if (kind == 1) w->extraObject = createDuelBall(*w);
    if (kind >= 4) {
        if (Task* o = CreateTask(kTaskWork, kDuelObjectList, duelObjectExec); o && o->work) {
            o->work->position = w->home;
            w->extraObject = o;
        }
    }
    // 0 stands for undecided until endDuel writes the outcome.
    SetEventCharacterWord(0);
    SetCharacterChaseCameraReset(task);
}

// One pass of Zibex's duel: begin opens the pass, one state fills the pad, and endStep judges hits
// and sends it. The round goes from 3 (face the player) through 4 (a short pause) to an attack
// state from the table, and back to 3. A counted hit forces 5, and 6 ends the duel.
void DuelStepA(Task* task) {
    DuelWork* wp = begin(task, true);
    if (wp == nullptr) return;
    DuelWork& w = *wp;
    const TaskWork* o = w.opponentWork;
    float d = 0.0f;
    if (!startStates(w, task)) switch (w.state) {
        case 3:
            if (w.hits >= kDuelHitsToWin) {
                setState(w, 6);
                break;
            }
            faceWithTinyPush(w);
            if (w.frames >= w.faceTime) setState(w, 4);
            break;
        case 4:
            // A fixed pause of 20 passes, then the attack that fits the hits so far.
            if (w.frames >= 20) setState(w, plannedAttack(w));
            break;
        case 5:
            hitState(w);
            break;
        case 6:
            endDuel(task, 1);
            return;
        case 8: {
            const int32_t a = angleTo(w, w.playerWork->position, &d);
            stick(w, a, 1.0f);
            if (d < w.attackRange && onGround(o)) {
                // The landing place is fixed at take-off, so a player who moves on is not followed
                // through the air.
                w.target = w.playerWork->position;
                // Take-off speed grows with distance between 0.5 and 1: 45 units give 0.75, 24
                // would give 0.4 and are raised to 0.5, and anything from 60 up gives 1.
                float v = d / 60.0f;
                v = v < 0.5f ? 0.5f : (v > 1.0f ? 1.0f : v);
                setForwardSpeed(w, v);
                press(w, ButtonRole::Jump);
                setState(w, 9);
            }
            break;
        }
        case 9: {
            const int32_t a = angleTo(w, w.target, &d);
            if (d > 30.0f) {
                stick(w, a, 1.0f);
                hold(w, ButtonRole::Jump);
            } else {
                // Inside 30 units the stick eases off to avoid overshooting: 15 units give 0.5,
                // and below 3 it is centred.
                const float s = d / 30.0f;
                stick(w, a, s < 0.1f ? 0.0f : s);
            }
            // The first pass is skipped because the jump pressed a pass earlier may not have
            // lifted him yet; the ground test would end the state at once.
            if (w.frames > 1 && onGround(o)) setState(w, 3);
            break;
        }
        case 10:
            runToPlayer(w);
            if (distanceToPlayer(w) < w.nearRange) {
                noStick(w);
                press(w, ButtonRole::Attack);
                setState(w, 12);
            }
            break;
        case 11:
            press(w, ButtonRole::Attack);
            if (o->flags & kAttackStarted) setState(w, 12);
            break;
        case 12:
            runToPlayer(w);
            hold(w, ButtonRole::Attack);
            // Kind 0 holds for 0 passes and moves on at once to the chase. Kind 1 holds for 30,
            // then aims at the place where the player stands at that moment.
            if (w.frames >= w.attackHold) {
                if (w.kind == 0) {
                    setState(w, 13);
                } else {
                    w.target = w.playerWork->position;
                    setState(w, 19);
                }
            }
            break;
        case 13:
            // With a mask of 1 the stick is full on even frames and centred on odd ones, which
            // weakens the steering while the attack runs.
            runToPlayer(w, (static_cast<uint32_t>(FrameCount) & w.blinkMask) ? 0.0f : 1.0f);
            if (w.frames < w.chaseTime) {
                if (!attacking(w)) setState(w, 3);
            } else if (!onGround(w.playerWork) && distanceToPlayer(w) < w.attackRange) {
                press(w, ButtonRole::Jump);
                setState(w, 14);
            } else {
                stick(w, o->rotation.y, 1.0f);
                press(w, ButtonRole::Attack);
                setState(w, 3);
            }
            break;
        case 14:
            runToPlayer(w);
            hold(w, ButtonRole::Jump);
            if (w.frames > 1 && onGround(o)) setState(w, 3);
            break;
        case 15:
            runToPlayer(w);
            if (distanceToPlayer(w) < w.jumpRange && onGround(o)) {
                press(w, ButtonRole::Jump);
                setState(w, 16);
            }
            break;
        case 16: {
            const float above = o->position.y - w.playerWork->position.y;
            const float dx = o->position.x - w.playerWork->position.x, dz = o->position.z - w.playerWork->position.z;
            runToPlayer(w);
            // Jump is held until he is 20 above the player. Above that height, and within
            // jumpRange along the ground, a second press starts the attack from the air.
            if (above < 20.0f) {
                hold(w, ButtonRole::Jump);
            } else if (dx * dx + dz * dz < w.jumpRange * w.jumpRange) {
                // The squared distance is compared with the squared range, which saves a square
                // root.
                if (w.playerWork->collision) w.playerWork->collision->flags |= kPlayerCollisionAttackable;
                press(w, ButtonRole::Jump);
                setState(w, 17);
                break;
            }
            if (w.frames > 1 && onGround(o)) setState(w, 3);
            break;
        }
        case 17:
            if (attacking(w)) {
                if (w.playerWork->collision) w.playerWork->collision->flags |= kPlayerCollisionAttackable;
            } else {
                // Holds for the rest of this pass only; the next beginPass sets the flag again.
                if (w.playerWork->collision) w.playerWork->collision->flags &= ~kPlayerCollisionAttackable;
                setState(w, 3);
            }
            break;
        // Kind 1's attack after one hit: it starts on the spot, without running up, and passes to
        // the hold in 12.
        case 18:
            w.target = w.playerWork->position;
            press(w, ButtonRole::Attack);
            setState(w, 12);
            break;
        case 19: {
            const int32_t a = angleTo(w, w.target, &d);
            // Closer than 0.1 the direction to the target means little, so the stick is left
            // centred.
            if (d >= 0.1f) stick(w, a, 1.0f);
            if (d < 10.0f) {
                // At the target, a player on the ground is attacked facing that spot, while one in
                // the air is followed with a jump.
                if (onGround(w.playerWork)) {
                    press(w, ButtonRole::Attack);
                    if (w.opponentWork) w.opponentWork->rotation.y = a;
                    setState(w, 3);
                } else {
                    press(w, ButtonRole::Jump);
                    setState(w, 14);
                }
            } else if (w.frames > 1 && !attacking(w)) {
                setState(w, 3);
            }
            break;
        }
        default:
            setState(w, 3);
            break;
        }
    endStep(task, w);
}

// One pass of Brakklod's duel. A player who no longer qualifies ends it at once, as begin is told
// not to count down. States 3 to 5 are shared with Q-702, and decision picks the attack state.
void DuelStepB(Task* task) {
    DuelWork* wp = begin(task, false);
    if (wp == nullptr) return;
    DuelWork& w = *wp;
    const TaskWork* o = w.opponentWork;
    const int32_t actionClass = GetBrakklodActionClass(kDuelOpponentSlot);
    // Keeps the ground combo under a speed of 2, while state 10 lifts it to 2.01 before its
    // attack, so the two presses come on opposite sides of that mark.
    if (forwardSpeed(w) >= 2.0f && w.state == 9) setForwardSpeed(w, 1.9f);
    if (!brakklodAndQ702States(w, task)) switch (w.state) {
        case 6:
            endDuel(task, 1);
            return;
        case 8:
            runToPlayer(w);
            if (distanceToPlayer(w) < w.attackRange) setState(w, 9);
            break;
        case 9:
            // Three presses make the combo: one at once, then one after each wait of 8 passes.
            // frames is reset at every sub-step, so it times the wait and not the whole state.
            switch (w.subStep) {
            case 0:
                if (forwardSpeed(w) < 0.5f) setForwardSpeed(w, 0.5f);
                press(w, ButtonRole::Attack);
                w.subStep = 1;
                w.frames = 0;
                break;
            case 1:
            case 2:
                if (w.frames >= 8) {
                    press(w, ButtonRole::Attack);
                    ++w.subStep;
                    w.frames = 0;
                }
                break;
            case 3:
                // The combo has ended once the action class is no longer 4; half his speed is then
                // taken away.
                if (actionClass != 4) {
                    setForwardSpeed(w, forwardSpeed(w) * 0.5f);
                    stick(w, 2048 - o->rotation.y, 1.0f);
                    w.subStep = 4;
                    w.frames = 0;
                }
                break;
            default:
                // Leaves when he has nearly stopped, or after 120 passes in case he does not.
                if (forwardSpeed(w) < 0.02f || w.frames >= 120) setState(w, 3);
                break;
            }
            break;
        case 10:
            runToPlayer(w);
            if (distanceToPlayer(w) < w.nearRange) {
                press(w, ButtonRole::Attack);
                if (forwardSpeed(w) < 2.0f) setForwardSpeed(w, 2.01f);
                setState(w, 11);
            }
            break;
        case 11:
            runToPlayer(w, (static_cast<uint32_t>(FrameCount) & w.blinkMask) ? 0.0f : 1.0f);
            if (w.frames >= w.chaseTime) {
                press(w, ButtonRole::Attack);
                stick(w, o->rotation.y, 1.0f);
                // After 120 passes he attacks the way he is facing instead of steering at the
                // player.
                setState(w, 3);
            } else if (!attacking(w)) {
                setState(w, 3);
            }
            break;
        case 12:
            faceWithTinyPush(w);
            if (onGround(o)) {
                press(w, ButtonRole::Jump);
                setState(w, 13);
            }
            break;
        case 13: {
            runToPlayer(w);
            const MotionWork* mw = w.opponent->motionWork;
            const bool rising = mw && PlayerMotion(mw)->velocity.y > 0.0f;
            // The first pass holds Jump whatever the speed, since the jump may not show in the
            // velocity yet. Once he stops rising, a second press follows.
            if (rising || w.frames <= 1) {
                hold(w, ButtonRole::Jump);
            } else {
                press(w, ButtonRole::Jump);
                setState(w, 14);
            }
            break;
        }
        case 14:
            runToPlayer(w, 0.5f);
            hold(w, ButtonRole::Jump);
            // A landing in action class 5 goes on into state 15; any other ends the attack.
            if (w.frames > 1 && onGround(o)) setState(w, actionClass == 5 ? 15 : 3);
            break;
        case 15:
            runToPlayer(w);
            w.rawStick = true;
            // Sent through the pad's raw stick value beside the usual analog entry. beginPass
            // switches the raw stick off, so it has to be set anew on every pass.
            w.rawStickY = -127;
            if (actionClass != 5 && actionClass != 6) setState(w, 3);
            break;
        default:
            setState(w, 3);
            break;
        }
    endStep(task, w);
}

// One pass of Q-702's duel, built like Brakklod's. Most of his attacks hold the button until the
// lock count rises, so the number of targets read below drives many of the state changes.
void DuelStepC(Task* task) {
    DuelWork* wp = begin(task, false);
    if (wp == nullptr) return;
    DuelWork& w = *wp;
    const TaskWork* o = w.opponentWork;
    if (w.opponentRecord) w.opponentRecord->upgradeBits |= kQ702DuelUpgrade;
    if (PlayerCharacterOf(w.playerWork) == Character::Zibex && o->collision) {
        o->collision->flags |= kPlayerCollisionAttackable;
    }
    const Q702Work* q = w.opponentRecord ? Q702WorkOf(w.opponentRecord) : nullptr;
    // Counts as no locks while the opponent's record is missing, so the time limits end those
    // states.
    const int32_t locks = q ? q->targetCount : 0;
    if (!brakklodAndQ702States(w, task)) switch (w.state) {
        case 6:
            if (w.extraObject) {
                FreeTask(w.extraObject);
                // Nulled so that the destructor does not free it a second time.
                w.extraObject = nullptr;
            }
            endDuel(task, 1);
            return;
        // Both attacks share the run-up, and state + 1 leads 8 to 9 and 17 to 18. Only 17 throws
        // on the press.
        case 8:
        case 17:
            runToPlayer(w);
            if (forwardSpeed(w) < 1.0f) setForwardSpeed(w, 1.0f);
            if (distanceToPlayer(w) < w.attackRange) {
                // Keeps the direction to the player but takes the strength away.
                stick(w, angleTo(w, w.playerWork->position, nullptr), 0.0f);
                press(w, ButtonRole::Attack);
                if (w.state == 17) throwObject(w);
                setState(w, w.state + 1);
            }
            break;
        case 9:
            runToPlayer(w, 0.1f);
            hold(w, ButtonRole::Attack);
            // With an attackHold of 60 this throws on passes 16, 32 and 48.
            if (w.frames % 16 == 0) throwObject(w);
            if (w.frames >= w.attackHold) setState(w, 3);
            break;
        case 18:
            runToPlayer(w, 0.1f);
            hold(w, ButtonRole::Attack);
            if (locks > 0) {
                // Each lock returns to 17 for another throw until the fourth, which refills the
                // count and ends the attack. 300 passes without a lock also go back to 17 but use
                // up nothing.
                if (w.shotsLeft > 1) {
                    --w.shotsLeft;
                    setState(w, 17);
                } else {
                    w.shotsLeft = 4;
                    setState(w, 3);
                }
            } else if (w.frames >= 300) {
                setState(w, 17);
            }
            break;
        case 10:
            press(w, ButtonRole::Jump);
            setState(w, 12);
            break;
        case 11:
            runToPlayer(w);
            press(w, ButtonRole::Jump);
            press(w, ButtonRole::Attack);
            throwObject(w);
            setState(w, 13);
            break;
        case 12: {
            runToPlayer(w);
            hold(w, ButtonRole::Jump);
            const MotionWork* mw = w.opponent->motionWork;
            if (w.frames > 1 && onGround(o)) {
                setState(w, 3);
            } else if (mw && PlayerMotion(mw)->velocity.y < 0.0f) {
                press(w, ButtonRole::Attack);
                throwObject(w);
                setState(w, 13);
            }
            break;
        }
        case 13:
            hold(w, ButtonRole::Jump);
            hold(w, ButtonRole::Attack);
            if (locks > 0) {
                // Takes back the hold set just above, so the pad shows Attack let go in this pass.
                // State 11 then presses it afresh, and the two alternate until he lands with no
                // lock.
                release(w, ButtonRole::Attack);
                setState(w, 11);
            } else if (w.frames > 1 && onGround(o)) {
                release(w, ButtonRole::Attack);
                setState(w, 3);
            }
            break;
        case 14:
            runToPlayer(w, 0.1f);
            press(w, ButtonRole::Action);
            setState(w, 15);
            break;
        case 15:
            runToPlayer(w);
            if (distanceToPlayer(w) < 100.0f) {
                press(w, ButtonRole::Attack);
                throwObject(w);
                setState(w, 16);
            }
            break;
        case 16:
            // The speed is topped up to 2 on every pass until a lock or 300 passes end the rush.
            if (forwardSpeed(w) < 2.0f) setForwardSpeed(w, 2.0f);
            hold(w, ButtonRole::Attack);
            if (locks > 0 || w.frames >= 300) {
                release(w, ButtonRole::Attack);
                setState(w, 3);
            }
            break;
        case 19:
            runToPlayer(w);
            if (distanceToPlayer(w) < w.attackRange) {
                press(w, ButtonRole::Jump);
                press(w, ButtonRole::Attack);
                setState(w, 20);
            }
            break;
        case 20:
            hold(w, ButtonRole::Jump);
            hold(w, ButtonRole::Attack);
            // A throw every 16 passes, left out while the player is beyond attackRange.
            if (w.frames % 16 == 0 && distanceToPlayer(w) < w.attackRange) throwObject(w);
            if (w.frames > 1 && onGround(o)) {
                setState(w, 3);
            } else if (locks >= 3 || w.frames >= 600) {
                release(w, ButtonRole::Attack);
                // Three locks or 600 passes let go of Attack, and state 21 keeps holding Jump
                // until he lands.
                setState(w, 21);
            }
            break;
        case 21:
            hold(w, ButtonRole::Jump);
            if (w.frames > 1 && onGround(o)) setState(w, 3);
            break;
        default:
            setState(w, 3);
            break;
        }
    endStep(task, w);
}

void DuelHitDisplay(Task* task) {
    if (LogicPassesLeft != 0) return;
    const DuelWork* w = DuelWorkOf(task);
    if (w == nullptr) return;
    HudRingsRowFlag = 0;
    HudLivesRowFlag = 0;
    const int32_t left = kDuelHitsToWin - w->hits;
    // Held at 0 for a hit count that has gone past the goal.
    DrawHudDigitSprite(560.0f, 52.0f, 10.0f, left < 0 ? 0 : left);
}

void DuelDestructor(Task* task) {
    DuelWork* w = DuelWorkOf(task);
    DuelRunningFlag = 0;
    if (w == nullptr) return;
    // These go first, while the DuelWork is intact, because the ball reads through it.
    if (w->ringMarkers) FreeTask(w->ringMarkers);
    if (w->scenery) FreeTask(w->scenery);
    if (w->extraObject) FreeTask(w->extraObject);
    w->ringMarkers = w->scenery = w->extraObject = nullptr;
    // Comes last, when the duel's tasks are gone and the running flag is down, so the callback
    // finds the duel over.
    if (w->record && w->record->end) w->record->end(w->record);
}
