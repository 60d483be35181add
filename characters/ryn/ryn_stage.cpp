// Ryn's stage tasks: the watchers that bring or send away the robot
// companion, the balance spot, her pickup objects and the follower that
// circles her; and what other parts of the game ask of her module: the
// target point, the frame requests and the state queries.
#include <cmath>

#include "bosses/robots/companion/companion.h"
#include "characters/ryn/ryn_local.h"
#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stage_lights.h"
#include "core/flow/main_loop.h"
#include "core/flow/stage.h"
#include "core/frame.h"
#include "core/level_state.h"
#include "core/load/texture_packs.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "events/event_runtime.h"
#include "objects/ground_query.h"
#include "platform/kv/matrix_stack.h"
#include "player/collision/collision_info.h"
#include "player/land/land_math.h"
#include "player/player_move_steps.h"
#include "stages/lumifair/mirrors.h"

namespace ryn {

// The pickup object she last touched while facing it, or null. pickupObjectTask sets it, and the
// object's destructor clears it so that no freed task is left here.
Task* RynPickupCandidate;

namespace {

// Level in the high byte, act in the low one: level 3 act 1 is 0x0301.
constexpr uint16_t key(int level, int act) { return static_cast<uint16_t>(level << 8 | act); }
uint16_t levelAct() { return key(CurrentLevel, CurrentAct); }

// ---- the stage table ----

enum WatcherKind : int16_t { kHideRobot = 0, kRobotAtOnce = 1, kSpawnRobot = 2 };

// What the fields mean depends on kind. kRobotAtOnce uses second alone; the other two watch a
// radius around position, and kSpawnRobot also passes second on in its spawn record.
struct RynStageRow {
    uint16_t key;
    int16_t kind;
    float radius;
    Vec3 position;
    Vec3 second;
};

// One act may have several rows: in Forgemaw act 0 the robot is spawned at once and hidden when
// player 0 comes within 80 units of the second row's position. Key 0x0FFF ends the table.
constexpr RynStageRow kStageRows[] = {
    {key(Level::Forgemaw, 0), kRobotAtOnce, 0.0f, {0.0f, 0.0f, 0.0f}, {170.0f, -160.0f, 550.0f}},
    {key(Level::Forgemaw, 0), kHideRobot, 80.0f, {412.0f, -232.0f, -1563.0f}, {0.0f, 0.0f, 0.0f}},
    {key(Level::Lumifair, 1), kSpawnRobot, 80.0f, {323.0f, 0.0f, -559.0f}, {207.0f, -14.0f, -657.0f}},
    {0x0FFF, 0, 0.0f, {}, {}},
};

struct PickupRow {
    uint16_t key;
    uint16_t count;
    const Vec3* positions;
};

constexpr Vec3 kLumifairPickups[] = {{510.0f, 100.0f, 480.0f}};
constexpr Vec3 kForgemawPickups[] = {{1485.0f, 167.0f, -1570.0f}, {2278.0f, 5238.0f, -2276.0f}};
constexpr PickupRow kPickupRows[] = {
    {key(Level::Lumifair, 1), 1, kLumifairPickups},
    {key(Level::Lumifair, 2), 1, kLumifairPickups},
    {key(Level::Forgemaw, 0), 2, kForgemawPickups},
    {0x7FFF, 0, nullptr},
};

constexpr uint16_t kFollowerStages[] = {key(Level::Lumifair, 1), key(Level::Lumifair, 2), key(Level::Forgemaw, 0),
                                        key(Level::Steamvault, 0), key(Level::Steamvault, 1), 0x7FFF};

// The one record that SetRynTargetPoint fills. GetRynTargetRecord returns its address and not a
// copy, so a caller that keeps the pointer sees later changes too.
RynTargetRecord targetRecord;

float distance(const Vec3& a, const Vec3& b) {
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return std::sqrt(x * x + y * y + z * z);
}

TexList* rynTexlist() {
    const TexPackTableEntry* e = CharacterTexSetTable[5];
    return e ? e[0].list : nullptr;
}

// The watcher keeps its row in the work words: B the radius, the scale the
// second position, A the kind.
void watcherTask(Task* task) {
    // Fires once: it waits until player 0 is closer than the radius, does its one job and frees
    // itself. It also goes when player 0 has no work.
    TaskWork* tw = task->work;
    const TaskWork* p0 = PlayerTaskWorks[0];
    if (p0 == nullptr) {
        FreeTask(task);
        return;
    }
    if (distance(p0->position, tw->position) >= tw->workFloatB) return;
    if (tw->workWordA == kHideRobot) {
        HideGraxrob();
    } else {
        const GraxrobSpawnRecord record{2, tw->scale, p0->position};
        SpawnGraxrob(&record);
    }
    FreeTask(task);
}

// ---- the balance spot ----

constexpr Vec3 kBalanceSpot{-36.0f, 16.0f, -205.0f};

void balanceSpotTask(Task* task) {
    TaskWork* tw = task->work;
    TaskWork* p0 = PlayerTaskWorks[0];
    PlayerWork* pw = PlayerWorks[0];
    if (p0 == nullptr || pw == nullptr || levelAct() != key(Level::Steamvault, 0)) {
        FreeTask(task);
        return;
    }
    // The spot is tested while timer is 0. Balancing sets it to 30 on each run, so after she
    // leaves, 30 runs must pass before the spot can catch her again, which gives her time to get
    // away.
    uint32_t& timer = tw->workWordA;
    if (timer == 0) {
        const float dx = p0->position.x - kBalanceSpot.x, dz = p0->position.z - kBalanceSpot.z;
        if (std::fabs(p0->position.y - kBalanceSpot.y) <= 2.0f && std::sqrt(dx * dx + dz * dz) < 6.0f) {
            StateOf(pw).frameRequests |= kBalanceReached;
        }
    } else {
        --timer;
    }
    // Class 6 is the balance mode; she is pinned to the spot on each run until RynCheckBalanceFall
    // or another step changes the mode.
    if (GetRynActionClass(0) == 6) {
        timer = 30;
        p0->position = kBalanceSpot;
        pw->localSpeed = {0.0f, 0.0f, 0.0f};
    }
}

// ---- the pickup object ----

const CollisionEntry kPickupShapes[2] = {
    {0, kShapeSphere, 0x00, 0, 0, {0.0f, 2.5f, 0.0f}, 3.0f, 0.0f, 0.0f, 0, {0, 0, 0}},
    {0, kShapeUprightCylinder, 0x00, 0, kEntryGivesNoHits, {0.0f, 0.0f, 0.0f}, 2.0f, 5.0f, 0.0f, 0, {0, 0, 0}},
};

// Used hit slots come first; a negative otherEntry marks the end.
bool touchedByKind0(const TaskWork* tw) {
    const CollisionInfo* c = tw->collision;
    if (c == nullptr || !(tw->flags & 0x0008)) return false;
    for (const CollisionHitSlot& h : c->hits) {
        if (h.otherEntry < 0) break;
        if (h.other && h.other->collision && h.other->collision->kind == 0) return true;
    }
    return false;
}

// Her yaw lies within 8192 of the direction to the point.
bool facedBy(const TaskWork* p0, const Vec3& point) {
    // A work with nothing but her yaw leaves out pitch and roll, so leaning on a slope doesn't
    // affect the test.
    Vec3 f{1.0f, 0.0f, 0.0f};
    TaskWork yawOnly{};
    yawOnly.rotation.y = p0->rotation.y;
    SetupObjectMatrix(&yawOnly, &f);
    const float dx = point.x - p0->position.x, dz = point.z - p0->position.z;
    const float fl = std::sqrt(f.x * f.x + f.z * f.z), dl = std::sqrt(dx * dx + dz * dz);
    if (fl == 0.0f || dl == 0.0f) return dl == 0.0f;
    // Comparing cosines saves working out the angle. Facing along x, a point at 4, 3 gives 0.8,
    // above 0.707, and is faced; one at 3, 4 gives 0.6 and isn't.
    return (f.x * dx + f.z * dz) / (fl * dl) >= kvCos(8192);
}

// At 400 units or more it neither draws nor registers its shapes. The touch tested here comes from
// an earlier registration, as this run's own is made at the end.
void pickupObjectTask(Task* task) {
    TaskWork* tw = task->work;
    const TaskWork* p0 = PlayerTaskWorks[0];
    if (p0 == nullptr) {
        FreeTask(task);
        return;
    }
    if (distance(p0->position, tw->position) >= 400.0f) return;
    if (touchedByKind0(tw) && std::fabs(tw->position.y - p0->position.y) < 2.0f && facedBy(p0, tw->position)) {
        RynPickupCandidate = task;
    }
    // Logic may run several times for one drawn frame; the model is drawn on the last pass alone.
    if (LogicPassesLeft == 0) {
        if (auto* model = static_cast<Model*>(RynElement("___RYN_MODELS", kPickupModel))) {
            SetTexlist(rynTexlist());
            kvPushMatrix(nullptr);
            kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
            kvRotateY(nullptr, tw->rotation.y);
            DrawModel(model);
            kvPopMatrix(1);
        }
    }
    RegisterCollision(tw);
}

void pickupObjectDestructor(Task* task) {
    if (RynPickupCandidate == task) RynPickupCandidate = nullptr;
}

// ---- the follower ----

// Its motion frame and its last position, in its MotionWork.
struct FollowerWork {
    float frame;
    Vec3 last;
    uint8_t hidden;
};

// The yaw whose forward direction (as SetupObjectMatrix turns it) points
// from `from` to `to` on the ground plane.
int32_t yawToward(const Vec3& from, const Vec3& to) {
    // Turning the x axis a quarter shows which way a positive yaw goes, so atan2 gets its signs
    // from SetupObjectMatrix itself and not from a fixed assumption.
    TaskWork quarter{};
    quarter.rotation.y = 16384;
    Vec3 side{1.0f, 0.0f, 0.0f};
    SetupObjectMatrix(&quarter, &side);
    const float dx = to.x - from.x, dz = to.z - from.z;
    return land::RadiansToAngle(std::atan2(dx * side.x + dz * side.z, dx));
}

// Covers a share of the gap on each call, so it slows as it nears: at 0.25 a gap of 8 becomes 6,
// then 4.5.
void moveToward(TaskWork* tw, const Vec3& target, float share) {
    tw->position.x += (target.x - tw->position.x) * share;
    tw->position.y += (target.y - tw->position.y) * share;
    tw->position.z += (target.z - tw->position.z) * share;
}

void drawFollower(TaskWork* tw, FollowerWork* f) {
    auto* a = static_cast<const Action*>(RynElement("___RYN_ACTIONS", kFollowerAction));
    if (a == nullptr) return;
    SetTexlist(rynTexlist());
    ApplyLightSet(2);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateY(nullptr, tw->rotation.y);
    DrawAction(a, f->frame);
    kvPopMatrix(1);
    ApplyLightSet(0);
    if (IsGameState16Or25()) DrawDropShadow(tw, 0.4f);
}

// Follows player 0 in one of three ways: pulled in above her head during class 1, hidden at her
// position while formState is 1, and circling her otherwise. A running event halts it, children
// included.
void followerTask(Task* task) {
    TaskWork* tw = task->work;
    auto* f = task->motionWork->As<FollowerWork>();
    TaskWork* p0 = PlayerTaskWorks[0];
    PlayerWork* pw = PlayerWorks[0];
    Task* player = PlayerTasks[0];
    if (p0 == nullptr || pw == nullptr || player == nullptr || player->exec == nullptr) {
        FreeTask(task);
        return;
    }
    if (IsEventRunning()) return;
    const Vec3 before = tw->position;
    f->hidden = 0;
    if (GetRynActionClass(0) == 1) {
        Vec3 above{0.0f, 7.0f, 0.0f};
        SetupObjectMatrix(p0, &above);
        const Vec3 target{p0->position.x + above.x, p0->position.y + above.y, p0->position.z + above.z};
        const int32_t toward = yawToward(tw->position, target);
        tw->rotation.y = static_cast<int32_t>(AngleApproach(tw->rotation.y, toward, 1024));
        moveToward(tw, target, 0.1f);
    } else if (StateOf(pw).formState == 1) {
        tw->position = p0->position;
        f->hidden = 1;
    } else {
        tw->rotation.y = static_cast<int32_t>(AngleApproach(tw->rotation.y, 32768 - p0->rotation.y, 1024));
        // rotation.x and rotation.z are phases, not tilts; drawing uses the yaw alone. At 16 a run
        // the circle of radius 3 takes 4096 runs, and at 1024 the bob of 1 up and down takes 64.
        tw->rotation.x += 16;
        tw->rotation.z += 1024;
        const Vec3 target{p0->position.x + kvCos(tw->rotation.x) * 3.0f, p0->position.y + 12.0f + kvSin(tw->rotation.z),
                          p0->position.z + kvSin(tw->rotation.x) * 3.0f};
        // After a jump in her position it is put in place at once instead of trailing over a long
        // way.
        if (distance(target, tw->position) >= 200.0f) {
            tw->position = target;
        } else {
            moveToward(tw, target, 0.25f);
        }
    }
    if (!f->hidden) {
        // Moving speeds up the animation: standing still adds 0.5 a run, covering 4 units adds
        // 2.5.
        f->frame += distance(before, tw->position) * 0.5f + 0.5f;
        const auto* a = static_cast<const Action*>(RynElement("___RYN_ACTIONS", kFollowerAction));
        const float frames = a && a->motion ? static_cast<float>(a->motion->frameCount) : 0.0f;
        if (frames > 0.0f && f->frame >= frames) f->frame = 0.0f;
        if (LogicPassesLeft == 0) drawFollower(tw, f);
    }
    // Its children (the act's watcher) run while it sits hidden in her too.
    RunChildTasks(task);
}

bool followerStage() {
    for (const uint16_t* k = kFollowerStages; *k != 0x7FFF; ++k)
        if (*k == levelAct()) return true;
    return false;
}

} // namespace

} // namespace ryn

using namespace ryn;

// Goes over every row for the current act. A watcher gets its row through its work fields, and a
// row whose task can't be created is passed over.
void RynStageTable() {
    for (const RynStageRow* r = kStageRows; r->key != 0x0FFF; ++r) {
        if (r->key != levelAct()) continue;
        if (r->kind == kRobotAtOnce) {
            const TaskWork* p0 = PlayerTaskWorks[0];
            const GraxrobSpawnRecord record{1, r->second, p0 != nullptr ? p0->position : r->second};
            SpawnGraxrob(&record);
            continue;
        }
        Task* t = CreateTask(kTaskWork, 3, watcherTask);
        if (t == nullptr || t->work == nullptr) continue;
        t->work->position = r->position;
        t->work->workFloatB = r->radius;
        t->work->workWordA = static_cast<uint32_t>(r->kind);
        t->work->scale = r->second;
    }
}

void RynStage12Task() {
    if (levelAct() != key(Level::Steamvault, 0)) return;
    CreateTask(kTaskWork, 3, balanceSpotTask);
}

// Returns 1 when the object is complete, and 0 after freeing a task whose collision couldn't be
// set up.
uint32_t SpawnRynEffectAt(const Vec3* position) {
    Task* t = CreateTask(kTaskWork, 6, pickupObjectTask);
    if (t == nullptr || t->work == nullptr) return 0;
    t->work->position = *position;
    t->destructor = pickupObjectDestructor;
    if (!InitCollision(t, kPickupShapes, 2, 4)) {
        FreeTask(t);
        return 0;
    }
    return 1;
}

void SpawnRynPickupObjects() {
    // Cleared before the character test, so a candidate from an earlier act doesn't last into one
    // played by somebody else.
    RynPickupCandidate = nullptr;
    if (CurrentCharacter != Character::Ryn) return;
    for (const PickupRow* r = kPickupRows; r->key != 0x7FFF; ++r) {
        if (r->key != levelAct()) continue;
        for (uint16_t i = 0; i < r->count; ++i) SpawnRynEffectAt(&r->positions[i]);
    }
}

void CreateRynFollower() {
    if (CurrentCharacter != Character::Ryn) return;
    const bool mode = GameMode == GameModeId::StoryStage || GameMode == GameModeId::StoryField ||
                      GameMode == GameModeId::Trial;
    const bool hub = CurrentLevel >= Level::VellgroveFirst && CurrentLevel <= Level::Past && !IsEventRunning();
    // Either a listed act in one of the three modes, or a level in the hub range with no event
    // running, whatever the mode.
    if (!((mode && followerStage()) || hub)) return;
    const TaskWork* p0 = PlayerTaskWorks[0];
    Task* t = CreateTask(kTaskWork | kTaskMotionWork, 3, followerTask);
    if (t == nullptr || t->work == nullptr || t->motionWork == nullptr) return;
    if (p0) {
        // The same height above her as the middle of the circling path, so it starts close to it.
        t->work->position = {p0->position.x, p0->position.y + 12.0f, p0->position.z};
        t->work->rotation.y = 32768 - p0->rotation.y;
    }
    if (CurrentLevel == Level::Lumifair) {
        // The watcher hangs on the follower's task and is run by RunChildTasks in followerTask.
        AttachAct2Watcher(t);
    }
}

Task* GetRynStateWord() { return RynPickupCandidate; }

RynTargetRecord* GetRynTargetRecord() { return &targetRecord; }

uint32_t SetRynFlag1() {
    PlayerWork* pw = GetPlayerWork(0);
    if (pw == nullptr) return 0;
    StateOf(pw).frameRequests |= kTargetArmed;
    return 1;
}

uint32_t SetRynFlag4() {
    PlayerWork* pw = GetPlayerWork(0);
    if (pw == nullptr) return 0;
    StateOf(pw).frameRequests |= kEscapeFlag;
    return 1;
}

// Fills the shared record and arms the target. A null point keeps the earlier one, and stickAngle
// is fresh just when stickGiven is 1. If arming fails, aiming and stickGiven are taken back and
// null is returned.
RynTargetRecord* SetRynTargetPoint(const Vec3* point, int32_t angle) {
    if (GetPlayerTask(0) == nullptr || CurrentCharacter != Character::Ryn) return nullptr;
    RynTargetRecord& r = targetRecord;
    if (point) r.point = *point;
    r.targetAngle = angle;
    r.aiming = 0;
    r.stickGiven = 0;
    if (GetRynActionClass(0) == 4) {
        r.aiming = 1;
        int32_t stick = 0;
        if (PadStick(0, &stick)) {
            r.stickGiven = 1;
            r.stickAngle = stick;
        }
    }
    if (!SetRynFlag1()) {
        r.aiming = 0;
        r.stickGiven = 0;
        return nullptr;
    }
    return &r;
}

uint8_t GetRynStateByte(int32_t slot) {
    PlayerWork* pw = GetPlayerWork(slot);
    if (pw == nullptr || GetPlayerCharacter(slot) != Character::Ryn) return 0;
    return StateOf(pw).formState;
}

int32_t GetRynActionClass(int32_t slot) {
    if (slot < 0 || slot >= kPlayerSlotCount || PlayerTaskWorks[slot] == nullptr) return 0;
    const TaskWork* tw = PlayerTaskWorks[slot];
    if (PlayerCharacterOf(tw) != Character::Ryn) return 0;
    if (const PlayerWork* pw = PlayerWorks[slot]) {
        // Tested before the mode, since the dizzy motions belong to the spin and would otherwise
        // give class 5.
        if (pw->motion.requested == 91 || pw->motion.requested == 92) return 9;
    }
    static constexpr struct { Mode mode; int8_t actionClass; } kClasses[] = {
        {kHurt, 3}, {kAim, 4}, {kBalance, 6}, {kTakeForm, 1}, {kLeaveForm, 2}, {kSpin, 5}, {kRunSmash, 7}, {kAirSwing, 8},
    };
    for (const auto& c : kClasses)
        if (ModeOf(tw) == c.mode) return c.actionClass;
    return 0;
}

// These three look at the mode alone, without checking the character, and answer 0 for null.
uint32_t IsRynInAction52(const TaskWork* tw) { return tw && ModeOf(tw) == kGardenAction ? 1 : 0; }
uint32_t IsRynInAction24(const TaskWork* tw) { return tw && ModeOf(tw) == kPutDown ? 1 : 0; }
uint32_t IsRynInAction36(const TaskWork* tw) { return tw && ModeOf(tw) == kPushKind7 ? 1 : 0; }
