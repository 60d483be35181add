// BrakklodMain: his set-up, the fixed order of a pass, the movement of each
// mode, zone push-back, his collision shapes, the display, the sway task,
// the destructor and what other parts of the game ask of him.
#include <cmath>

#include "characters/brakklod/brakklod_local.h"
#include "core/ids.h"
#include "core/level_state.h"
#include "characters/brakklod/brakklod_bound.h"
#include "characters/frame/mode_rows.h"
#include "core/flow/main_loop.h"
#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stage_lights.h"
#include "core/flow/game_mode.h"
#include "core/flow/game_state.h"
#include "core/flow/stage.h"
#include "core/game_random.h"
#include "core/input/game_input.h"
#include "core/load/texture_packs.h"
#include "core/math/game_math.h"
#include "events/event_runtime.h"
#include "events/player_control.h"
#include "objects/common/jump_panels.h"
#include "objects/common/object_helpers.h"
#include "objects/ground_query.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/land/probes.h"
#include "player/player_chains.h"
#include "player/player_helpers.h"
#include "player/player_input.h"
#include "player/player_land_collision.h"
#include "player/player_move_steps.h"
#include "player/player_path_ride.h"
#include "player/player_speed_steps.h"

// Rewritten in each full pass of BrakklodMain after the movement: 0 while the mode is kMiss, 1 in
// the other modes. The set-up pass returns earlier and leaves it as it was.
uint8_t BrakklodHuntAllowed;
Vec3 BrakklodDigPoint;

namespace brakklod {

namespace {

// The body (0), the punch sphere (1), the glide spheres front and rear (2,
// 3) and the hand zone of the pick-up (4, mode 54 only).
constexpr uint8_t kBodyDamage = 0xE0;
// The order is fixed, because updateShapes, SetShapeEnabled and BodyCentre reach the shapes by
// index. The centres of shapes 0, 2 and 3 are overwritten at run time, and field a of the body is
// replaced at set-up by the BodyRadius parameter.
const CollisionEntry BrakklodCollisionShapes[5] = {
    {0, kShapeBody, 0x07, kBodyDamage, 0x420, {0.0f, 1.0f, 0.0f}, 4.0f, 4.0f, 0.65f, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x72, 0xEB, 0x430, {0.0f, 0.0f, 0.0f}, 8.0f, 0.0f, 0.0f, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x72, 0xE9, 0x430, {0.0f, 0.0f, 0.0f}, 4.5f, 0.0f, 0.0f, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x72, 0xE0, 0x430, {0.0f, 0.0f, 0.0f}, 2.75f, 0.0f, 0.0f, 0, {0, 0, 0}},
    {2, kShapeUprightCylinder, 0x70, 0x00, 0x382008, {0.0f, 2.0f, 4.0f}, 3.5f, 10.0f, 0.0f, 0, {0, 0, 0}},
};

// The next-motion links and playback speeds of his motion table.
struct Link {
    // next is narrowed to uint8_t when it goes into the table, and both numbers must stay below
    // kMotionRows, since buildMotionTable indexes with motion unchecked.
    uint16_t motion, next;
};
// A motion without a link follows itself. The links form chains: 54 leads through 55, 56, 57 and
// 58 to 0, while 70, 72, 73, 89 and 95 end on 74, which has no link and so stays.
constexpr Link kLinks[] = {
    {1, 2},   {3, 0},   {4, 5},   {5, 6},   {6, 0},   {18, 19}, {20, 0},  {21, 0},  {22, 0},  {23, 24},
    {26, 0},  {27, 28}, {31, 32}, {32, 0},  {33, 0},  {34, 14}, {40, 0},  {41, 42}, {44, 19}, {45, 0},
    {50, 0},  {52, 46}, {53, 0},  {54, 55}, {55, 56}, {56, 57}, {57, 58}, {58, 0},  {59, 60}, {60, 61},
    {61, 62}, {62, 63}, {63, 0},  {64, 0},  {65, 0},  {66, 0},  {67, 0},  {68, 0},  {69, 0},  {70, 74},
    {72, 74}, {73, 74}, {76, 17}, {77, 19}, {78, 17}, {79, 19}, {80, 17}, {81, 17}, {82, 17}, {83, 9},
    {87, 88}, {89, 74}, {90, 91}, {93, 94}, {95, 74}, {96, 0},  {97, 0},  {98, 19}, {99, 19}, {100, 0},
    {107, 108}, {111, 112}, {113, 0}, {114, 0},
};
// first and last are both included, so {4, 6, 0.25f} sets motions 4, 5 and 6. Should two ranges
// overlap, the later row wins. Motions in no range keep speed 1.
struct Speed {
    uint16_t first, last;
    float speed;
};
constexpr Speed kSpeeds[] = {
    {1, 1, 2.0f},    {54, 55, 2.0f},  {4, 6, 0.25f},   {9, 9, 3.4f},    {10, 10, 1.4f},  {14, 14, 0.2f},
    {15, 15, 0.7f},  {23, 24, 3.0f},  {34, 34, 0.15f}, {36, 36, 0.15f}, {35, 35, 1.5f},  {37, 37, 15.0f},
    {38, 38, 0.5f},  {83, 89, 0.5f},  {41, 41, 0.7f},  {45, 45, 0.7f},  {42, 42, 2.0f},  {46, 48, 1.6f},
    {63, 63, 1.5f},  {74, 74, 0.0f},  {101, 101, 0.3f}, {102, 103, 0.25f}, {104, 104, 0.5f}, {112, 112, 0.5f},
};

// One table for the whole program: pw->motion.table points straight at it, so a rebuild changes
// the rows in place under whoever holds the pointer.
PlayerMotionEntry motionRows[kMotionRows];
bool motionRowsReady;

// The first loop writes whole rows, so the links and speeds have to come after it. A rebuild also
// puts BoundMotion's actions back on rows 39 and 40, over those LoadBrakklodExtraMotions stored
// there.
void buildMotionTable() {
    for (int i = 0; i < kMotionRows; ++i) {
        const BoundMotionRow e = BoundMotion(static_cast<uint32_t>(i));
        motionRows[i] = {e.action, e.nodeNumber, e.playMode, static_cast<uint8_t>(i), e.blendStep, 1.0f};
    }
    for (const Link& l : kLinks) motionRows[l.motion].followUp = static_cast<uint8_t>(l.next);
    for (const Speed& s : kSpeeds)
        for (int m = s.first; m <= s.last; ++m) motionRows[m].speed = s.speed;
    motionRowsReady = true;
}

// Holds in each pass where m is requested but not yet current. Move runs before
// UpdatePlayerMotionState in a pass, so the movement functions can still see the two differ.
bool firstFrameOf(const PlayerWork* pw, uint16_t m) {
    return pw->motion.requested == m && pw->motion.current != m;
}

} // namespace

// Builds on first use, so a caller such as LoadBrakklodExtraMotions may come before his set-up has
// run.
PlayerMotionEntry* MotionTable() {
    if (!motionRowsReady) buildMotionTable();
    return motionRows;
}

float Rand01() { return static_cast<float>(crt_rand()) / 32768.0f; }

// ---- small shared helpers ----

uint16_t Requested(const PlayerWork* pw) { return pw->motion.requested; }

// A negative motion changes the mode alone and keeps the motion already requested.
void SetMode(TaskWork* tw, PlayerWork* pw, Mode mode, int32_t motion) {
    Enter(tw, mode);
    if (motion >= 0) pw->motion.requested = static_cast<uint16_t>(motion);
}

bool StickReversed(const TaskWork* tw) { return AutoMoveArrived(const_cast<TaskWork*>(tw)) != 0; }
void Sound(const TaskWork* tw, int32_t n) { PlaySound(n, tw, 0, 0); }
void StopSoundNumber(int32_t n) { StopSoundById(n); }

void ClearPosture(TaskWork* tw) { tw->flags &= ~(kPlayerAttack | kPlayerJumpBall); }

// The jump ball flag goes only together with the attack flag: when he is a ball without attacking,
// it survives this call. The riding flag is cleared either way.
void Tail(TaskWork* tw) {
    if (tw->flags & kPlayerAttack) ClearPosture(tw);
    tw->flags &= ~kPlayerRiding;
}

// The yaw is kept, so he stops without losing his facing.
void Stop(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    tw->rotation.x = 0;
    tw->rotation.z = 0;
    PlayerMotion(mw)->velocity = {0.0f, 0.0f, 0.0f};
    pw->localSpeed = {0.0f, 0.0f, 0.0f};
}

void CopyGroundAngles(TaskWork* tw, MotionWork* mw) {
    tw->rotation.x = PlayerMotion(mw)->tiltX;
    tw->rotation.z = PlayerMotion(mw)->tiltZ;
}

Task* TouchedTask(const TaskWork* tw) {
    const CollisionInfo* c = tw->collision;
    return c && c->lastOther ? c->lastOther->owner : nullptr;
}

// The class of what he touches, or holds while he holds something: it is
// read from his own record.
uint32_t TouchedClass(TaskWork* tw) { return GetObjectSurfaceClass(tw); }

// Without the check on heldObject, the class of something he merely touches would pass for that of
// a held object.
uint32_t HeldClass(TaskWork* tw, const PlayerWork* pw) { return pw->heldObject ? GetObjectSurfaceClass(tw) : 0; }

// Also true when he holds nothing at all, so a caller that must tell a vanished object from empty
// hands has to look at heldObject itself.
bool HeldLost(const PlayerWork* pw) {
    Task* h = pw->heldObject;
    return h == nullptr || h->work == nullptr || h->motionWork == nullptr;
}

// The object is read before the pointer is cleared, because its own hold bit is dropped last. An
// object whose work is already gone is just let go.
void ClearCarryLink(TaskWork* tw, PlayerWork* pw) {
    Task* h = pw->heldObject;
    tw->flags &= ~kPlayerHolding;
    pw->heldObject = nullptr;
    if (h && h->work) h->work->flags &= ~kPlayerRequestPending; // the object's hold bit
}

bool ActionStage() { return CurrentLevel < Level::BossFirst; }

void RestoreCamera() {
    if (ActionStage()) RestoreCameraMode();
}

void Rumble(const TaskWork* tw) { StartRumblePulse(SlotOf(tw), 7, 59, 6); }

// During the action and the movement this is still the centre from the last display, before this
// pass moved him. Without a collision shape the position stands in for it.
Vec3 BodyCentre(const TaskWork* tw) {
    if (tw->collision && tw->collision->entryCount) return tw->collision->entries[0].centre;
    return tw->position;
}

// Starts from the identity and so doesn't depend on the current matrix. Except for motion 51, the
// display turns the model in this same order; changing one without the other would pull points
// computed here off the drawn body.
Vec3 TurnByRotation(const TaskWork* tw, Vec3 v) {
    Matrix m;
    kvLoadIdentity(&m);
    if (tw->rotation.z) kvRotateZ(&m, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(&m, tw->rotation.x);
    kvRotateY(&m, 0x8000 - tw->rotation.y);
    Vec3 out;
    kvTransformVector(&m, &v, &out);
    return out;
}

// ---- zone push-back ----

uint32_t BrakklodOutsideZones(const Vec3& position) {
    // The level and act are range-checked before they index the table; outside 0 to 42 or 0 to 7
    // there is no list and the answer is 0, as on a stage without zones.
    const int level = CurrentLevel, act = CurrentAct;
    const ZoneCheckPair* const* acts = level >= 0 && level < 43 ? ZoneCheckTable[level] : nullptr;
    const ZoneCheckPair* list = acts && act >= 0 && act < 8 ? acts[act] : nullptr;
    if (list == nullptr) return 0;
    // The list ends at a null object. One zone that holds the point is enough for 0; a list
    // without an entry carrying his mask bit gives 1 everywhere.
    for (; list->object; ++list) {
        if (!(list->characterMask & (1u << Character::Brakklod))) continue;
        FloorCeilingProbe probe{};
        probe.x = position.x;
        probe.y = position.y;
        probe.z = position.z;
        if (SphereHitsLandObject(&probe, list->object)) return 0;
    }
    return 1;
}

// Runs after the movement and returns him along the way he came. Only x and z change; the height
// is left to the other steps.
void BrakklodZonePushBack(TaskWork* tw) {
    if (GameMode != GameModeId::StoryStage && GameMode != GameModeId::StoryField && GameMode != GameModeId::Trial)
        return;
    if (!BrakklodOutsideZones(tw->position)) return;
    const uint8_t slot = SlotOf(tw);
    Vec3 step{0.0f, 0.0f, 0.0f};
    // Searches back for a place more than 0.1 away on the ground plane, because a shorter step
    // would hardly move him. If he was 0.06 away one entry ago (0.0036 squared) and 0.12 two ago
    // (0.0144), the second gives the step. When the history ends first, the last difference found
    // is used, or zero if there was none.
    for (int ago = 1; ago <= 127; ++ago) {
        Vec3 p;
        if (!GetPlayerHistory(slot, static_cast<uint8_t>(ago), &p, nullptr)) break;
        step = {p.x - tw->position.x, 0.0f, p.z - tw->position.z};
        if (step.x * step.x + step.z * step.z > 0.01f) break;
    }
    tw->position.x += step.x;
    tw->position.z += step.z;
    // The same step is repeated until a zone holds him. The cap of 128 ends the loop when the step
    // is zero or leads to no zone.
    for (int i = 0; i < 128 && BrakklodOutsideZones(tw->position); ++i) {
        tw->position.x += step.x;
        tw->position.z += step.z;
    }
}

// ---- the movement of a pass, by mode ----

namespace {

void standMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    PlayerChainSteerRun(tw, mw, pw);
    IdleMotionChoice(tw, mw, pw);
}

// A result of 0 from the run chain turns the run into a bounce. The normal path returns before
// that, and the bounce skips RunMotionChoice so that its request for motion 31 stands.
void runMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (firstFrameOf(pw, 22)) pw->localSpeed.x += Value(pw, PhysParam::SpeedThreshold9);
    if (PlayerChainRunUnlessStopped(tw, mw, pw)) {
        RunMotionChoice(tw, mw, pw);
        return;
    }
    SetMode(tw, pw, kBounce, 31);
    CreatePlayerBurstEffectTask(tw);
    // Forward and sideways speed are mirrored while the vertical part stays: 3 forward becomes 3
    // backward.
    pw->localSpeed.x = -pw->localSpeed.x;
    pw->localSpeed.z = -pw->localSpeed.z;
}

void pathRunMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    PlayerChainPathRun(tw, mw, pw);
    RunMotionChoice(tw, mw, pw);
}

// He brakes until the forward speed has reached zero, then a reversed stick turns the skid into a
// run the other way. The yaw is set last, so PlayerMoveStepE begins with the old facing.
void skidMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    PlayerChainStand(tw, mw, pw);
    if (pw->localSpeed.x <= 0.0f && StickReversed(tw)) {
        SetMode(tw, pw, kRun, 22);
        PlayerMoveStepE(tw, mw, pw);
        tw->rotation.y = PlayerMotion(mw)->wantedYaw;
    }
}

// Gives the two-argument DigFailMove the three-argument form that the mode table needs.
void digFailMove(TaskWork* tw, MotionWork*, PlayerWork* pw) { DigFailMove(tw, pw); }

// Adds the velocity directly, with no speed or land step, so whoever sets the velocity decides the
// whole path over the edge.
void climbOverMove(TaskWork* tw, MotionWork* mw, PlayerWork*) {
    const Vec3 v = PlayerMotion(mw)->velocity;
    tw->position.x += v.x;
    tw->position.y += v.y;
    tw->position.z += v.z;
}

// Like runMove, but the result of the run chain is not used: with an object in his hands he does
// not go into the bounce here.
void carryWalkMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (firstFrameOf(pw, 73)) pw->localSpeed.x += Value(pw, PhysParam::SpeedThreshold9);
    PlayerChainRun(tw, mw, pw);
    RunMotionChoice(tw, mw, pw);
}

// Serves both kBar and kBarMove. The path move runs first, as its result tells BarStep whether he
// moved.
void barMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    BarStep(tw, mw, pw, PlayerMoveOnPathClamped(tw, mw, pw) != 0);
}
void poleMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    PoleStep(tw, mw, pw, PlayerMoveOnPathForward(tw, mw, pw) != 0);
}

void riseMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    RiseMove(tw, mw, pw);
    PlayerChainTiltStand(tw, mw, pw);
}

// A row per mode: what the mode's movement runs. The posed, digging and
// scripted modes do not move.
constexpr character::MoveRow<Mode> kMoves[] = {
    {kInit, nullptr},
    {kStand, standMove},
    {kRun, runMove},
    {kPathRun, pathRunMove},
    {kRoll, PlayerChainSteerBrake},
    {static_cast<Mode>(static_cast<int>(kRoll) + 1), nullptr},
    {kJump, PlayerChainAir},
    {kLaunched, PlayerChainFly},
    {kDashLaunched, PlayerChainDashLaunched},
    {kFall, PlayerChainAir},
    {kSkid, skidMove},
    {kGlide, GlideMove},
    {kTurnBack, TurnBackMove},
    {kPush, PushMove},
    {kKnockedBack, PlayerChainTiltRun},
    {static_cast<Mode>(static_cast<int>(kKnockedBack) + 1), nullptr},
    {kPosed, nullptr},
    {kBounce, PlayerChainStand},
    {kDash, DashMove},
    {kDigDown, nullptr},
    {kDigUp, nullptr},
    {kDigExit, PlayerChainAir},
    {kDigFail, digFailMove},
    {kDigFailBack, digFailMove},
    {kClimb, ClimbMove},
    {kClimbOver, climbOverMove},
    {kPunch, PunchMove},
    {kLift, PlayerChainSteerRun},
    {kThrow, PlayerChainDrag},
    {kHold, PlayerChainSteerRun},
    {kGrab, PlayerChainPush},
    {kCarryWalk, carryWalkMove},
    {kRunThrow, PlayerChainPointsDrag},
    {kCarrySkid, PlayerChainStand},
    {kCarryFall, PlayerChainAir},
    {kCarryJump, PlayerChainAir},
    {kCarryLaunched, PlayerChainFly},
    {kCarryDashLaunched, PlayerChainDashLaunched},
    {kDrag, PlayerChainPushSideways},
    {kAirThrow, PlayerChainTiltPointsDrag},
    {kShove, PushTouchedObject},
    {kHeavyDrag, character::HeldScaleMove},
    {kBar, barMove},
    {kBarMove, barMove},
    {kPole, poleMove},
    {static_cast<Mode>(static_cast<int>(kPole) + 1), nullptr},
    {kPanelJump, character::PanelJumpMove},
    {kOnPanel, nullptr},
    {kStunned, StunnedMove},
    {kControlPath, character::ControlPathMove},
    {kRise, riseMove},
    {kMiss, character::MissMove<28>},
    {kScripted, nullptr},
    {kBend, PlayerChainSteerRun},
    {kPick, PlayerChainSteerRun},
    {kPickEnd, PlayerChainSteerRun},
    {kAction, PlayerChainSteerRun},
    {kFreeMove, character::FreeMove},
};
// Mode numbers 5, 15 and 45 have no name, yet they need their empty rows so that each row sits at
// the index of its mode. A new mode must get its row at the matching place.
static_assert(character::RowsInModeOrder(kMoves));

} // namespace

// The action handler runs earlier in the pass, so a mode it enters already moves by its own row. A
// mode entered during the movement first moves in the next pass.
void Move(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    character::RunModeMove(kMoves, tw, mw, pw);
}

// ---- shapes ----

namespace {

void setBodyFields(TaskWork* tw, uint8_t low, uint8_t high) { SetBodyStrength(tw, low, high); }

// Has to follow BrakklodDisplay in the pass: the glide spheres are placed around the body centre,
// which the display has just brought up to date.
void updateShapes(TaskWork* tw, PlayerWork* pw) {
    CollisionInfo* c = tw->collision;
    if (c == nullptr || c->entryCount < 5) return;
    CollisionEntry* e = c->entries;
    const uint16_t motion = pw->motion.current;
    // During motions 54 to 69 neither the spheres nor the body strength are touched here, so what
    // other steps set for them stays.
    if (motion < 54 || motion > 69) {
        for (int i = 1; i <= 3; ++i) e[i].flags |= kEntryDisabled;
        // The first match decides: effect bit 0x8000 or the dash gives 3 and 3, even with the
        // attack flag set; then come the attack, the scripted mode and the plain body.
        if ((pw->effectBits & 0x8000) || ModeOf(tw) == kDash) setBodyFields(tw, 3, 3);
        else if (tw->flags & kPlayerAttack) setBodyFields(tw, 1, 1);
        else if (ModeOf(tw) == kScripted) setBodyFields(tw, 0, 1);
        else setBodyFields(tw, 0, 0);
    }
    // Motion 51 lies outside 54 to 69, so the block above has just disabled spheres 2 and 3 and
    // set a strength; this must come after it. The front sphere sits 2 units ahead, the rear one 2
    // * 2.375 = 4.75 behind and 0.75 lower.
    if (motion == 51) {
        setBodyFields(tw, 0, 3);
        const Vec3 ahead{2.0f * kvCos(tw->rotation.y), 0.0f, 2.0f * kvSin(tw->rotation.y)};
        const Vec3& b = e[0].centre;
        e[2].flags &= ~kEntryDisabled;
        e[2].centre = {b.x + ahead.x, b.y, b.z + ahead.z};
        e[3].flags &= ~kEntryDisabled;
        e[3].centre = {b.x - ahead.x * 2.375f, b.y - 0.75f, b.z - ahead.z * 2.375f};
    }
}


// When no slot is given the mode stays kInit, so the next pass tries again; the move to kStand
// happens only once the PlayerWork exists.
void initialise(Task* task, TaskWork* tw, MotionWork* mw) {
    const uint8_t slot = SlotOf(tw);
    PlayerWork* pw = InitCharacterSlot(task, tw, mw, Character::Brakklod);
    if (pw == nullptr) return;
    pw->motion.requested = 0;
    buildMotionTable(); // from the tables bound now, at every set-up
    pw->motion.table = MotionTable();
    pw->motion.speedSource = &pw->motionFrameStep;
    InstallCharacterNodePoints(pw, Character::Brakklod);
    if (InitCollision(task, BrakklodCollisionShapes, 5, 0) && tw->collision) {
        tw->collision->entries[0].a = Value(pw, PhysParam::BodyRadius);
    }
    Enter(tw, kStand);
    // Paired with ReleaseTexlistSet(3) in the destructor; the display takes its texture list from
    // the same set.
    LoadTexlistSet(3);
    State& s = StateOf(pw);
    s = State{};
    // Zeroing the state would leave a charge count of 0, which counts as a charge begun; -1 means
    // none.
    s.chargeCount = -1;
    CreateHeadControl(slot, BoundHeadNodes(), BrakklodHeadControlTask);
    // The side tasks get the slot number to find him by. Each creation may fail, and he then goes
    // on without that task.
    if (Task* helper = CreateTask(kTaskWork | kTaskMotionWork, 3, BrakklodHelperTaskInit)) helper->work->objectWord = slot;
    if (Task* sway = CreateTask(kTaskWork | kTaskMotionWork, 3, BrakklodSwayTask)) {
        sway->work->objectWord = slot;
        sway->destructor = BrakklodSwayDestructor;
    }
    task->display = BrakklodDisplay;
    task->destructor = BrakklodDestructor;
    if (!IsEventRunning() &&
        (GameMode == GameModeId::StoryStage || GameMode == GameModeId::Trial || GameMode == GameModeId::Mission)) {
        CreateTask(kTaskWork, 6, HuntRadarTask);
    }
    if (Task* charge = CreateTask(kTaskWork, 3, BrakklodChargeEffectTask)) {
        charge->work->objectWord = slot;
        charge->work->workPtrA = task; // his task, while it is the slot's player
    }
    BrakklodDigPoint = {0.0f, 0.0f, 0.0f};
}

} // namespace

} // namespace brakklod

using namespace brakklod;

// ---- queries of other parts ----

int32_t GetBrakklodActionClass(int32_t slot) {
    // Another character or an empty slot gives 0, the same answer as a mode without a class, so 0
    // does not tell these cases apart.
    if (GetPlayerCharacter(slot) != Character::Brakklod) return 0;
    const TaskWork* tw = slot >= 0 && slot < kPlayerSlotCount ? PlayerTaskWorks[slot] : nullptr;
    if (tw == nullptr) return 0;
    switch (ModeOf(tw)) {
    case kDigDown: return 1;
    case kDigUp: return 2;
    case kDigExit: return 3;
    case kPunch: return 4;
    case kClimb: return 5;
    case kClimbOver: return 6;
    case kGlide:
    case kTurnBack: return 7;
    default: return 0;
    }
}

// The 56 in the name is the value of kAction, as 40 below is that of kShove; renumbering the modes
// would make the names wrong.
uint32_t IsBrakklodInAction56(const TaskWork* tw) { return tw && ModeOf(tw) == kAction ? 1 : 0; }
uint32_t IsBrakklodInAction40(const TaskWork* tw) { return tw && ModeOf(tw) == kShove ? 1 : 0; }

// Puts the two module actions on rows 39 and 40. An action that is not bound leaves its row as it
// was.
void LoadBrakklodExtraMotions() {
    PlayerMotionEntry* rows = MotionTable();
    for (uint32_t k = 0; k < 2; ++k) {
        if (Action* a = BoundModuleAction(k)) rows[39 + k].action = a;
    }
}

void FillBrakklodMotionSlots() { LoadBrakklodExtraMotions(); }

// The set-up takes a pass of its own. After it, the charge and the decisions come before the
// movement, the motion update after it, then the display refreshes the body centre, and only then
// are the shapes set and registered with this pass's position.
void BrakklodMain(Task* task) {
    TaskWork* tw = task->work;
    MotionWork* mw = task->motionWork;
    if (tw == nullptr || mw == nullptr) return;
    if (ModeOf(tw) == kInit) {
        initialise(task, tw, mw);
        return;
    }
    PlayerWork* pw = BeginCharacterPass(tw, mw);
    if (pw == nullptr) return;
    BrakklodUpdateCharge(tw, mw, pw);
    // Stop flags force kFreeMove and skip the decisions, even out of kMiss. kMiss without them
    // skips the handler too, so no decision can take him out of it.
    if (GetGlobalStopFlags()) Enter(tw, kFreeMove);
    else if (ModeOf(tw) != kMiss) BrakklodActionHandler(tw, mw, pw);
    SetShapeEnabled(tw, 4, ModeOf(tw) == kPick);
    Move(tw, mw, pw);
    BrakklodHuntAllowed = ModeOf(tw) == kMiss ? 0 : 1;
    // Gliding and turning back are left out here, so in these two modes this step does not pull
    // him back.
    if (ModeOf(tw) != kGlide && ModeOf(tw) != kTurnBack) BrakklodZonePushBack(tw);
    UpdatePlayerMotionState(&pw->motion);
    BrakklodUpgradeParts(pw);
    if (!(tw->flags & kPlayerAttack)) UpdatePlayerNodePoints(tw, mw, pw);
    BrakklodDisplay(task);
    if (pw->heldObject) BrakklodCarryStep(tw, mw, pw);
    UpdatePlayerShadowGround(tw, &pw->groundQuery);
    updateShapes(tw, pw);
    BrakklodUpdateDigOdds(tw);
    const uint16_t shown = pw->motion.current;
    // While motion 39 or 40 is current he is not registered, so other objects don't meet his
    // shapes in that pass.
    if (tw->collision && shown != 39 && shown != 40) {
        UpdateCollisionRadius(tw);
        RegisterCollision(tw);
    }
    ResetPlayerAction(tw, mw, pw);
}

// Called directly in each full pass and also installed as the task's display. It does more than
// draw: it stores the body centre and advances the blur count and the glide bank.
void BrakklodDisplay(Task* task) {
    TaskWork* tw = task->work;
    MotionWork* mw = task->motionWork;
    PlayerWork* pw = mw ? PlayerMotion(mw)->player : nullptr;
    if (tw == nullptr || pw == nullptr) return;
    // The body shape's centre is kept even when he is not drawn.
    Vec3 half{0.0f, Value(pw, PhysParam::BodyHeight) * 0.5f, 0.0f};
    // half goes in by address and comes back turned with him, so on a slope the centre leans along
    // with the body.
    SetupObjectMatrix(tw, &half);
    Vec3 centre{tw->position.x + half.x, tw->position.y + half.y, tw->position.z + half.z};
    State& s = StateOf(pw);
    // The centre shifts along his own up axis by digDepth. Upright at depth -3 it lies 3 units
    // lower, and both the drawn model and the body shape follow.
    if (ModeOf(tw) == kDigDown || ModeOf(tw) == kDigUp) {
        Vec3 up{0.0f, 1.0f, 0.0f};
        SetupObjectMatrix(tw, &up);
        centre = {centre.x + up.x * s.digDepth, centre.y + up.y * s.digDepth, centre.z + up.z * s.digDepth};
    }
    if (tw->collision && tw->collision->entryCount) tw->collision->entries[0].centre = centre;
    if (!CheckObjectVisible(&tw->position, 20.0f)) return;
    const MotionStateRecord& m = pw->motion;
    // While one motion fades into another, the current one counts as shown; otherwise it is the
    // requested one.
    uint16_t shown = m.mode == kMotionFading ? m.current : m.requested;
    if ((tw->flags & kPlayerAttack) && !IsGameState16Or25()) {
        ++s.blurCount;
        // Swaps in motion 16 to make the blur. For motion 34 that is every second count. For the
        // others the mask 0x11 tests bits 0 and 4: counts 0 to 15 swap on odd numbers and 16 to 31
        // on each one, so 24 of every 32.
        if (s.blurCount & (shown == 34 ? 1 : 0x11)) shown = 16;
    }
    // Bit 1 of the blink timer hides him for two counts out of four. The shadow below is outside
    // this block and does not blink.
    if (!(PlayerBlinkTimer(tw) & 2)) {
        const TexPackTableEntry* e = CharacterTexSetTable[3];
        SetTexlist(e ? e[1].list : nullptr);
        ApplyLightSet(2);
        const uint32_t savedControl = kvDrawControl;
        kvSetDrawControl(0x10);
        SetMaterial(1.0f, 1.0f, 1.0f, 1.0f);
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, centre.x, centre.y, centre.z);
        if (shown == 51) {
            // The bank follows the difference between the wanted and the present yaw by up to
            // 0x800 a draw, so from 0 to 0x1800 takes three draws. gripWord is shared with the
            // climb, so its value here may begin from what another mode left.
            const int32_t want = -AngleDiff(PlayerMotion(mw)->wantedYaw, tw->rotation.y);
            s.gripWord = static_cast<int16_t>(AngleApproach(s.gripWord, want, 0x800));
            kvRotateY(nullptr, 0x8000 - tw->rotation.y);
            if (s.gripWord) kvRotateX(nullptr, s.gripWord);
        } else {
            if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
            if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
            kvRotateY(nullptr, 0x8000 - tw->rotation.y);
            // Motion 14 on the ground is drawn one unit lower, tilted by 0x2000 (an eighth of a
            // turn) and squeezed. Only the drawing changes; the body shape keeps its centre.
            if (shown == 14 && OnGround(tw)) {
                kvTranslate(nullptr, 0.0f, -1.0f, 0.0f);
                kvRotateZ(nullptr, 0x2000);
                kvScale(nullptr, 0.7f, 1.1f, 0.8f);
            }
        }
        // A queued control motion goes before everything else, then a running transition, then the
        // table row. During a transition the blur's swap to motion 16 therefore has no effect.
        if (tw->control && tw->control->motionQueue) {
            PlayControlMotionDefault(tw);
        } else if (m.mode == kMotionFading && m.transition) {
            DrawAction(&m.transition->action, m.frame);
        } else if (m.table && shown < kMotionRows && m.table[shown].action) {
            DrawAction(m.table[shown].action, m.frame);
        }
        kvPopMatrix(1);
        ResetMaterial();
        // The draw control is put back to its saved value, so that whatever is drawn next doesn't
        // inherit his setting.
        kvSetDrawControl(savedControl);
        ApplyLightSet(0);
    }
    if (IsGameState16Or25()) DrawPlayerShadow(tw, &pw->groundQuery);
}

void BrakklodDestructor(Task* task) {
    TaskWork* tw = task->work;
    if (tw == nullptr) return;
    // The slot is freed only while it still points to this task; otherwise the end of an old task
    // would take the slot from the player who has since received it.
    if (PlayerTasks[SlotOf(tw) & 7] == task) FreePlayerSlot(SlotOf(tw));
    StopSoundByOwner(tw);
    ReleaseTexlistSet(3);
}
