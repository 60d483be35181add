/*
 * Runs the Glacimor stage: a level task steps through its acts by a mode number, and a background
 * task sets up and draws light, fog and sky for the current act. The level task moves from one act
 * to the next on player 0's position, with a scripted hand-over scene between the second act and
 * the board run. In the last act it switches pieces of the cave's land on and off by where player
 * 0 stands, and its destructor puts the land's flags back. Small helper tasks start the avalanche,
 * hold a minimum board speed, hand out boards and puff breath.
 */
#include "stages/glacimor/glacimor.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "characters/torvy/torvy.h"
#include "characters/zibex/zibex.h"
#include "core/bind/land_records.h"
#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/draw/scene_state.h"
#include "core/draw/stage_fog.h"
#include "core/draw/stage_lights.h"
#include "core/flow/game_state.h"
#include "core/flow/stage.h"
#include "core/frame.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/load/files.h"
#include "core/load/texture_packs.h"
#include "core/math/game_math.h"
#include "core/work.h"
#include "events/player_control.h"
#include "core/settings.h"
#include "core/task.h"
#include "frontend/hud/counters.h"
#include "frontend/hud/hud.h"
#include "frontend/menus/menus.h"
#include "host/trace.h"
#include "objects/common/object_helpers.h"
#include "objects/effects/draw_helpers.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/land/land_table.h"
#include "player/player_effects.h"
#include "player/player_face.h"
#include "player/player_move_steps.h"
#include "player/player_requests.h"
#include "player/player_slots.h"
#include "stages/glacimor/avalanche.h"
#include "stages/glacimor/board_run.h"
#include "stages/glacimor/joins.h"
#include "stages/glacimor/music_starter.h"

// Raised by SetAvalancheGo, either at the end of the hand-over scene or, when the stage starts
// straight in the board run, by the destructor of StartAvalancheTask.
uint8_t AvalancheGo = 0;
Task* GlacimorLevelTask = nullptr;
GlacimorSkyModels GlacimorSky{};

// Per act: fog, sky range, view range by clip level, sky scale. Only the
// view's far value follows the clip level.
const GlacimorActDraw GlacimorDrawTable[4] = {
    {1.0f, 2660.0f, 0xFFB8CCE9, 1, -1.0f, -3000.0f, -1.0f, {-2317.0f, -1500.0f, -1300.0f}, {1.0f, 1.0f, 1.0f}},
    {1.0f, 1854.0f, 0xFF87AABB, 1, -1.0f, -3000.0f, -1.0f, {-1650.0f, -1200.0f, -800.0f}, {1.0f, 1.0f, 1.0f}},
    {1.0f, 6700.0f, 0xFFC7E1FF, 1, -1.0f, -5700.0f, -1.0f, {-5650.0f, -4300.0f, -3000.0f}, {1.28f, 1.17f, 1.28f}},
    {1.0f, 1854.0f, 0xFF87AABB, 1, -1.0f, -6000.0f, -1.0f, {-1600.0f, -1200.0f, -800.0f}, {1.0f, 1.0f, 1.0f}},
};

namespace {

constexpr int32_t kHandOverLookFrames = 240;
constexpr Vec3 kHandOverLookAt{343.0f, 663.0f, 38.0f};
constexpr Vec3 kHandOverCamera1{100.0f, 385.0f, -54.0f};
constexpr float kHandOverCameraLift = 7.5f;
constexpr Vec3 kHandOverCamera2{73.0f, 402.0f, -74.0f}, kHandOverTarget2{371.0f, 592.0f, 36.0f};
constexpr Vec3 kStepOnCamera{-30.0f, 216.0f, -104.0f}, kStepOnTarget{15.0f, 259.0f, -79.0f};
constexpr Vec3 kFlarePoint{0.0f, 10000.0f, 0.0f};
constexpr int32_t kKickYaw = 0xB200;
constexpr uint16_t kKickFrames = 60;
constexpr float kKickSpeed = 4.0f, kKickLift = 0.4f;
constexpr int32_t kFixedViewAdjust = 1, kOnPathAdjust = 6, kCameraLookAt = 2;
constexpr uint16_t kOnGround = 0x0001;
// Equal to kKickSpeed, so after the kick the rider is held at no less than the kick's own forward
// speed.
constexpr float kBoardSpeedFloor = 4.0f;
// Compared with the count before it is incremented: a count that starts at 0 matches on the 102nd
// pass, and the floor is still applied on that pass.
constexpr uint32_t kBoardSpeedFloorFrames = 101;
// The speed floor counts its frames in its small work.
struct BoardSpeedFloorWork {
    uint32_t frames;
};
constexpr int16_t kMarkerCount = 10;
constexpr uint32_t kDrawControlSet = 0x2, kDrawControlClear = 0x40;
constexpr uint32_t kOpenAirClear[3] = {0xCCCCCC, 0xDDDDDD, 0xEEEEEE};
constexpr uint32_t kCaveClear[3] = {0x001040, 0x401074, 0x807474};
// Heights for the board run's sky. Above the first, all three tree models are drawn; below the
// second, only the first two; from one to the other, none.
constexpr float kSkyHighY = -4000.0f, kSkyLowY = -18500.0f;
constexpr int32_t kThirdSkyTurn = 0xC000;

// The stage light: a sun from above with a cool fill.
const LightTaskRecord kGlacimorLight = {0x25, 1.0f, 0.5f, 0.1f, 1.0f, 1.0f, 0.8f, 1.0f, {0, 0, 0}, {0, 0, 0}};

// The background's modes: three per act (set up, running, leaving).
constexpr int8_t kBgAct0SetUp = 0, kBgAct0 = 1, kBgAct1SetUp = 3, kBgAct1 = 4, kBgAct2SetUp = 6, kBgAct2 = 7,
                 kBgAct3SetUp = 9, kBgAct3 = 10;

// Clamps the act to 0..3, so that it can index GlacimorDrawTable and select a background mode
// whatever CurrentAct holds; an act of 5 is treated as 3.
int ActIndex() { return std::clamp(static_cast<int>(CurrentAct), 0, 3); }

// Leaves the distance squared, so callers compare it with a squared radius and need no square
// root.
float DistanceSq(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// A missing player 0 counts as outside, so an act exit cannot fire before the player exists. A
// player exactly on the radius is outside too.
bool Player0Within(const Vec3& spot, float radius) {
    const TaskWork* p = PlayerTaskWorks[0];
    return p != nullptr && DistanceSq(p->position, spot) < radius * radius;
}

// Zibex's board task: its set-up is SetUpZibexBoard.
void InitZibexBoardTask(Task* task) { SetUpZibexBoard(task); }

bool IsGub() { return GetCurrentCharacter() == Character::Gub; }

void Ambient(int32_t sound) { PlaySoundVolume(sound, nullptr, 8, 0); }

// The position is written after the task is created, so main can rely on it only from its first
// run. If no task could be made, the join is simply left out.
void CreateJoin(TaskFunc main, const Vec3& at) {
    Task* t = CreateTask(kTaskWork | kTaskExtWork, 3, main);
    if (t != nullptr) t->work->position = at;
}

// The position and target are stored before the mode is switched, so the fixed view has its new
// values as soon as it takes over.
void FixedCamera(const Vec3& position, const Vec3& target) {
    CameraCodeParams.position = position;
    CameraCodeParams.target = target;
    SetCameraModeFunc(CameraModeFixedView, kFixedViewAdjust, kCameraLookAt);
}

// Both ways into the board run need this: GlacimorActSetup when the stage starts in that act, and
// the hand-over scene when the player arrives on foot.
void CreateChase() {
    CreateTask(kTaskWork, 3, ComboCounterTask);
    CreateTask(kTaskWork, 3, AvalancheSetup);
}

// A trace line with player 0's place: the act changes, the board run's
// start and its foot.
void TracePlace(const std::string& what) {
    const TaskWork* p = PlayerTaskWorks[0];
    if (p == nullptr) return;
    host::trace::event("stage", "glacimor " + what + " at " + std::to_string(p->position.x) + " " +
                                    std::to_string(p->position.y) + " " + std::to_string(p->position.z));
}

void TraceActChange(int act) { TracePlace("leaves act " + std::to_string(act)); }

// Moves land, act and camera on by one together, and then passes player 0 to SetStartPosition. The
// old music task is destroyed first, so callers start the new act's music only after this returns.
void AdvanceAct() {
    DestroyMusicTask();
    ChangeLandAct(1);
    RequestActAdvance(1);
    ChangeCameraAct(1);
    ChangeActIfActive(1);
    if (PlayerTaskWorks[0] != nullptr) SetStartPosition(PlayerTaskWorks[0]);
}

// The land region switch remembers each switched entry's flags as laid, so
// that leaving the level gives the shared table back unchanged.
struct SavedRegionFlags {
    // Null means nothing is saved. Otherwise flags holds one word per entry of this table, at the
    // same index.
    LandTable* table = nullptr;
    std::vector<uint32_t> flags;
};
SavedRegionFlags savedRegions;

// Each level has kLandActCount consecutive slots, and this picks the one for act 3, the only act
// whose land is switched by region.
LandTable* CaveLand() { return LandTableSlots[Level::Glacimor * kLandActCount + 3]; }

} // namespace

// ---- fog ----

void SetGlacimorFog() {
    CopyActDrawRow(GlacimorDrawTable[ActIndex()]);
}

// ---- level task ----

void GlacimorLevelDestructor(Task* task) {
    // The land table outlives this task, so its flags must be put back here, however the level
    // ends.
    RestoreGlacimorLandRegions();
    // Clears the global only if it still names this task, so a late destructor cannot wipe out a
    // newer level task.
    if (GlacimorLevelTask == task) GlacimorLevelTask = nullptr;
}

// Runs once, in mode kGlacimorSetUp, and leaves the mode that matches CurrentAct, so a restart can
// begin in any act. What the earlier acts would have set up on the way, such as the join, the
// chase or the board, is created here instead.
void GlacimorActSetup(Task* task) {
    TaskWork* tw = task->work;
    GlacimorLevelTask = task;
    task->destructor = GlacimorLevelDestructor;
    // The starter is created before the act is known to this function; its track is filled in
    // after the switch, through work->mode. Both writes are skipped if the task could not be made.
    Task* music = CreateTask(kTaskWork, 0, GlacimorMusicStarter);
    if (music != nullptr) music->work->spareByteB = kGlacimorMusicDelay;
    const uint32_t character = GetCurrentCharacter();
    if (character == Character::Zibex || character == Character::Torvy) {
        fcLoadFileModule("s_sbmot.rel");
        fcLoadFileModule("m_sbmot.rel");
    }
    CreateTask(kTaskWork, 3, GlacimorMarkerTask);
    CreateTask(kTaskWork, 2, BreathPuffTask);
    int32_t track = kGlacimorMusicAct0;
    switch (CurrentAct) {
    case 0:
        tw->mode = kGlacimorAct0;
        Ambient(kGlacimorWindLoop);
        break;
    case 1:
        if (!IsGub()) CreateJoin(Act12JoinMain, kAct12JoinAt);
        InitMusic();
        tw->mode = kGlacimorAct1;
        track = kGlacimorMusicAct1;
        Ambient(kGlacimorCaveLoop);
        break;
    case 2:
        // The sub-game's board run shows its score and ends on the board's
        // result screen.
        SpecialHudSwitch = IsBoardSubGameRun() ? 1 : 0;
        CreateTask(kTaskWork, 0, GiveBoardOnRestart);
        SetCameraPerspective(kBoardRunPerspective);
        CreateChase();
        CreateJoin(Act23JoinMain, kAct23JoinAt);
        // The task frees itself on its first run, and its destructor raises the go flag.
        // Destroying it earlier has the same effect, so the avalanche is not left waiting.
        if (Task* start = CreateTask(kTaskWork, 2, StartAvalancheTask)) start->destructor = StartAvalancheOnDestroy;
        SpawnSmallEffectTask(&kFlarePoint);
        // The board run's camera on its path (CameraModeOnPath) is the
        // close-follow mode.
        SetCameraModeFunc(CameraModeCloseFollow, kOnPathAdjust, kCameraLookAt);
        tw->mode = kGlacimorBoardRun;
        InitMusic();
        track = kGlacimorMusicAct2;
        Ambient(kGlacimorWindLoop);
        // Marks the board as already taken, since no hand-over scene plays when the stage starts
        // here.
        tw->flags |= kBoardTakenFlag;
        break;
    default:
        tw->mode = kGlacimorAct3;
        track = kGlacimorMusicAct3;
        Ambient(kGlacimorCaveLoop);
        break;
    }
    if (music != nullptr) music->work->mode = static_cast<int8_t>(track);
}

void CheckGlacimorAct0Exit(Task* task) {
    TaskWork* tw = task->work;
    if (Player0Within(kGlacimorAct0Exit, kGlacimorAct0ExitRadius)) {
        // Traced before AdvanceAct, because that hands the player to SetStartPosition and the
        // place he left from could be lost.
        TraceActChange(0);
        AdvanceAct();
        tw->mode = kGlacimorAct1;
        if (!IsGub()) CreateJoin(Act12JoinMain, kAct12JoinAt);
        InitMusic();
        SetMusic(kGlacimorMusicAct1);
        Ambient(kGlacimorCaveLoop);
    }
    const TaskWork* p = PlayerTaskWorks[0];
    const PlayerWork* pw = PlayerWorks[0];
    // The mode is tested again because the exit above may just have changed it; a player who has
    // left the act must not also start a miss on the same pass. The kEffectMiss test keeps a miss
    // already under way from being started twice, and kGlacimorMissed then stops all further
    // checks.
    if (tw->mode == kGlacimorAct0 && p != nullptr && p->position.y < kGlacimorMissY &&
        !(pw != nullptr && (pw->effectBits & kEffectMiss))) {
        StartMissSequence(0);
        tw->mode = kGlacimorMissed;
    }
}

// Does not go straight to the board run: it stops the stage timer, puts a board at the hand-over
// spot and leaves the level task waiting. HandOverStep takes over from there and restarts the
// timer once the player has stepped on.
void CheckGlacimorAct1Exit(Task* task) {
    if (!Player0Within(kGlacimorAct1Exit, kGlacimorAct1ExitRadius)) return;
    TraceActChange(1);
    AdvanceAct();
    task->work->mode = kGlacimorWaitBoard;
    Ambient(kGlacimorWindLoop);
    StopStageTimer();
    if (Task* board = CreateTask(kTaskMotionWork | kTaskWork, 2, InitZibexBoardTask)) {
        board->work->position = kHandOverBoardAt;
        board->work->flags |= kBoardTakenFlag;
    }
    InitMusic();
}

namespace {

// Takes control away before clearing the motion, so input cannot set him moving again. Control
// comes back at the end of kGlacimorStepOn.
void StopPlayer0() {
    ClearPlayerInputFlag(0);
    if (PlayerMotionWorks[0] != nullptr && PlayerWorks[0] != nullptr)
        ClearObjectMotion(PlayerMotionWorks[0], PlayerWorks[0]);
}

// The walk counts as finished when autoMoveMode reads 1. Without a player or a control block the
// answer is false, so the scene keeps waiting rather than skipping ahead.
bool AutoMoveArrived() {
    const TaskWork* p = PlayerTaskWorks[0];
    return p != nullptr && p->control != nullptr && p->control->autoMoveMode == 1;
}

// The hand-over scene, frame by frame: Zibex looks up the slope, the
// camera watches him take the board, then shows him stepping on.
void HandOverScene(TaskWork* tw) {
    // objectWord is the scene's frame counter. It must be 0 on entry, as the steps below test for
    // exact frames: 30, 40 and 80.
    const uint32_t frame = ++tw->objectWord;
    const TaskWork* p = PlayerTaskWorks[0];
    if (frame == 30) {
        StartPlayerLookAtAngleTimed(0, &kHandOverLookAt, kHandOverLookFrames);
        const Vec3 target = p != nullptr ? Vec3{p->position.x, p->position.y + kHandOverCameraLift, p->position.z}
                                         : kHandOverCamera1;
        FixedCamera(kHandOverCamera1, target);
    }
    if (frame == 40) {
        SetPlayerAuxParam(0, 8);
        if (ZibexSecondFormFlag == 0) PlaySound(kHandOverSound, nullptr, 0, 0);
        SetMusic(kGlacimorMusicAct2);
    }
    if (frame == 80) FixedCamera(kHandOverCamera2, kHandOverTarget2);
    // First true on frame 181, since 181 - 1 = 180. The counter is cleared here because the board
    // run uses the same field for its trace timing.
    if (frame - 1 > 179) {
        tw->objectWord = 0;
        tw->mode = kGlacimorStepOn;
        SetPlayerAutoMoveTo(0, kHandOverBoardX, kHandOverBoardZ);
        RestoreCameraMode();
        FixedCamera(kStepOnCamera, kStepOnTarget);
        SetCameraPerspective(kBoardRunPerspective);
        // The avalanche is released while he is still walking to the board, before control is
        // returned to him.
        SetAvalancheGo();
    }
}

// One step of the hand-over for each pass, in this order: wait for the board, stop the player,
// walk him to his stand, play the scene, walk him onto the board, then start the run. Each step
// sets the next mode itself, so none can be skipped.
void HandOverStep(Task* task) {
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case kGlacimorWaitBoard:
        if (!(tw->flags & kBoardTakenFlag)) break;
        // Clears the whole flag word, so the signal is used up and this step cannot fire again.
        tw->flags = 0;
        tw->mode = kGlacimorWalkToStand;
        StopPlayer0();
        break;
    case kGlacimorWalkToStand:
        SetPlayerAutoMoveTo(0, kHandOverWalkX, kHandOverWalkZ);
        CreateChase();
        SpawnSmallEffectTask(&kFlarePoint);
        // The mode changes on the same pass, so the chase tasks and the flare above are created
        // only once.
        tw->mode = kGlacimorWalking;
        break;
    case kGlacimorWalking:
        StartRumbleTimed(0, 0);
        if (!AutoMoveArrived()) break;
        tw->mode = kGlacimorHandOver;
        SetPlayerYaw(0, PlayerYaw::FromHeading(kHandOverHeading));
        SetPlayerAutoMoveMode1(0);
        tw->objectWord = 0;
        break;
    case kGlacimorHandOver:
        StartRumbleTimed(0, 0);
        HandOverScene(tw);
        break;
    case kGlacimorStepOn:
        StartRumbleTimed(0, 0);
        if (!AutoMoveArrived()) break;
        tw->mode = kGlacimorBoardRun;
        ClearPlayerAutoMove(0);
        SetPlayerInputFlag(0);
        // The board action is requested only after the automatic walk has been cleared and input
        // is back on, so the rider starts the run under the player's control.
        RequestPlayerAction(0, kBoardAction);
        TracePlace("board run starts");
        StartStageTimer();
        SetCameraModeFunc(CameraModeCloseFollow, kOnPathAdjust, kCameraLookAt);
        break;
    default: break;
    }
}

} // namespace

// The view widens with the square root of the speed fraction, so most of the change comes early:
// at a quarter of full speed the root is 0.5, already half of kBoardCameraWiden. Full speed or
// more gives the whole widening, and standing still or sliding backwards gives none.
int32_t GlacimorBoardCameraTarget(float forwardSpeed) {
    const float k = forwardSpeed >= kBoardCameraFullSpeed ? 1.0f : forwardSpeed * kBoardCameraSpeedScale;
    const float root = k > 0.0f ? std::sqrt(k) : 0.0f;
    return kBoardRunPerspective + static_cast<int32_t>(root * kBoardCameraWiden);
}

void GlacimorBoardRun(Task* task) {
    const TaskWork* p = PlayerTaskWorks[0];
    const PlayerWork* pw = PlayerWorks[0];
    if (p == nullptr) return;
    // Where the rider is, once a second, for the runs that follow him down.
    if (task->work->objectWord++ % 60 == 0) TracePlace("rides");
    // The kick needs ground contact as well as nearness, so a rider who jumps over the spot is not
    // kicked.
    if ((p->flags & kOnGround) && DistanceSq(p->position, kBoardKickAt) < kBoardKickRadius * kBoardKickRadius) {
        const Vec3 speed{kKickSpeed, kKickLift, 0.0f};
        const PlayerTurn turn{0, Heading(kKickYaw), 0};
        SetPlayerSpeedAndAngle(0, &speed, turn, kKickFrames);
        CreateTask(kTaskSmallWork, 8, BoardSpeedFloorTask);
    }
    if (DistanceSq(p->position, kBoardRunFoot) <= kBoardRunFootRadius * kBoardRunFootRadius) {
        RequestPlayerAction(0, kBoardRunEndAction);
        TracePlace("reaches the foot");
        RestoreCameraMode();
        // Ends the kicks and the camera easing from the next pass on; the perspective is still
        // adjusted once more below.
        task->work->mode = kGlacimorRunOver;
    }
    const int32_t target = GlacimorBoardCameraTarget(pw != nullptr ? pw->localSpeed.x : 0.0f);
    // Eases the perspective towards the target by kBoardCameraStep instead of setting it, so a
    // sudden change of speed does not make the view jump.
    SetCameraPerspective(static_cast<int32_t>(AngleApproach(GetCameraPerspective(), target, kBoardCameraStep)));
}

// Picks one of six regions: three height bands, each split in two by x. A height exactly on
// kCaveUpperY or kCaveLowerY belongs to the middle band. The lower band has its own split line,
// while the other two share kCaveSplitX.
uint32_t GlacimorCaveRegionMask(const Vec3& at) {
    if (at.y > kCaveUpperY) return at.x < kCaveSplitX ? kCaveMaskUpperWest : kCaveMaskUpperEast;
    if (at.y < kCaveLowerY) return at.x < kCaveLowSplitX ? kCaveMaskLowerWest : kCaveMaskLowerEast;
    return at.x < kCaveSplitX ? kCaveMaskMiddleWest : kCaveMaskMiddleEast;
}

void ApplyGlacimorLandRegion() {
    LandTable* table = CaveLand();
    if (table == nullptr || table->entries == nullptr) return;
    // Saves the flags only when the table is new. Saving on every pass would record flags already
    // switched below, and the original state would be lost.
    if (savedRegions.table != table) {
        savedRegions.table = table;
        savedRegions.flags.assign(static_cast<size_t>(std::max<int16_t>(table->entryCount, 0)), 0);
        for (int i = 0; i < table->entryCount; ++i) savedRegions.flags[i] = table->entries[i].flags;
    }
    for (int i = 0; i < table->entryCount; ++i) {
        LandEntry& e = table->entries[i];
        // Only entries marked as switched are touched. One bit shared with the mask is enough to
        // make an entry solid: group bits 0x6 are solid under mask 0x2 and not solid under mask
        // 0x8.
        if (!(e.flags & kLandRegionSwitched)) continue;
        if (e.groupBits & LandGroupMask) e.flags |= kLandSolid;
        else e.flags &= ~kLandSolid;
    }
}

void RestoreGlacimorLandRegions() {
    LandTable* table = savedRegions.table;
    if (table != nullptr && table->entries != nullptr) {
        // Takes the smaller of the two counts, so neither the table nor the saved list is read
        // past its end if the entry count has changed since the save.
        const int n = std::min<int>(table->entryCount, static_cast<int>(savedRegions.flags.size()));
        for (int i = 0; i < n; ++i) table->entries[i].flags = savedRegions.flags[i];
        LandGroupMask = 0;
    }
    // Forgets the table, so the next ApplyGlacimorLandRegion saves afresh and a second restore
    // does nothing.
    savedRegions = {};
}

void GlacimorLevelMain(Task* task) {
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case kGlacimorSetUp: GlacimorActSetup(task); break;
    case kGlacimorAct0: CheckGlacimorAct0Exit(task); break;
    case kGlacimorAct1: CheckGlacimorAct1Exit(task); break;
    case kGlacimorWaitBoard:
    case kGlacimorWalkToStand:
    case kGlacimorWalking:
    case kGlacimorHandOver:
    case kGlacimorStepOn: HandOverStep(task); break;
    case kGlacimorBoardRun: GlacimorBoardRun(task); break;
    case kGlacimorRunOver:
        // Where he goes from the foot, once a second, for the runs that follow him.
        if (tw->objectWord++ % 60 == 0) TracePlace("walks");
        break;
    case kGlacimorAct3:
        if (const TaskWork* p = PlayerTaskWorks[0]) {
            // The mask must be set before the call below, which reads it from the global. Both run
            // on every pass, so the land follows the player from region to region.
            LandGroupMask = GlacimorCaveRegionMask(p->position);
            ApplyGlacimorLandRegion();
        }
        break;
    default: break;
    }
}

// ---- small tasks ----

void BoardSpeedFloorTask(Task* task) {
    for (int slot = 0; slot < 2; ++slot) {
        PlayerWork* pw = PlayerWorks[slot];
        if (PlayerTaskWorks[slot] == nullptr || pw == nullptr) continue;
        if (pw->localSpeed.x < kBoardSpeedFloor) pw->localSpeed.x = kBoardSpeedFloor;
    }
    BoardSpeedFloorWork* w = ViewOf<BoardSpeedFloorWork>(task->smallWork);
    if (w != nullptr && w->frames++ == kBoardSpeedFloorFrames) FreeTask(task);
}

// Runs once and frees itself. Zibex and Torvy each get their own board task; any other character
// only has the board action requested.
void GiveBoardOnRestart(Task* task) {
    RequestPlayerAction(0, kBoardAction);
    const uint32_t character = GetCurrentCharacter();
    TaskFunc init = character == Character::Zibex   ? InitZibexBoardTask
                    : character == Character::Torvy ? InitTorvyBoardTask
                                                    : nullptr;
    if (init != nullptr) CreateTask(kTaskMotionWork | kTaskWork, 2, init);
    FreeTask(task);
}

void GlacimorMarkerTask(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        tw->mode = 11;
        tw->spareHalf = kMarkerCount;
    }
    // The first pass sets the count to 10 and lowers it to 9 at once, so the count drops below
    // zero, and the task ends, on the 11th pass.
    if (--tw->spareHalf < 0) DestroyTask(task);
}

void StartAvalancheTask(Task* task) { FreeTask(task); }

void StartAvalancheOnDestroy(Task*) { SetAvalancheGo(); }

void SetAvalancheGo() { AvalancheGo = 1; }

// ---- breath puffs ----

namespace {

constexpr uint16_t kPuffInterval = 180;
constexpr float kPuffStillSpeed = 1.0f;

// The values common to all puffs; Puff replaces the growth for each character and fills in
// position and velocity.
SpriteFxParams PuffDescription() {
    SpriteFxParams d{};
    d.size = 0.01f;
    d.growth = 0.002f;
    d.frameStep = 0.05f;
    d.drag = 0.005f;
    d.gravity = -0.0005f;
    // White at 0.8 alpha, as the cold-air mist: the sprites blend by their
    // alpha, so a colour left at zero would show nothing.
    d.a = 0.8f;
    d.r = d.g = d.b = 1.0f;
    return d;
}

// One puff in front of the player's face, turned with the player.
void Puff(const TaskWork* p, const PlayerWork* pw) {
    SpriteFxParams d = PuffDescription();
    Vec3 point{}, velocity{};
    // The character number is read from the second byte of objectWord: 0x0300, for example, gives
    // 3.
    switch ((p->objectWord >> 8) & 0xFF) {
    case Character::Torvy:
        point = {1.5f, pw->physics[PhysParam::HeadHeight], 0.0f};
        velocity = {0.03f, 0.0f, 0.0f};
        d.growth = 0.0025f;
        break;
    case Character::Gub:
        point = {2.8f, pw->physics[PhysParam::HeadHeight] - 1.0f, 0.0f};
        velocity = {0.06f, 0.0f, 0.0f};
        d.growth = 0.004f;
        break;
    default:
        // The head point of the player's own record stands for the mouth.
        point = {1.0f, pw->physics[PhysParam::HeadHeight] + pw->physics[PhysParam::DisplayHeightOffset], 0.0f};
        velocity = {0.02f, 0.0f, 0.0f};
        d.growth = 0.003f;
        break;
    }
    // Offset and velocity are both turned in place by the player's matrix. His position is added
    // afterwards, and to the offset only, so the velocity remains a pure direction of drift.
    SetupObjectMatrix(p, &point);
    SetupObjectMatrix(p, &velocity);
    d.position = {point.x + p->position.x, point.y + p->position.y, point.z + p->position.z};
    d.velocity = velocity;
    SpawnSpriteFxRiseFromDesc(&d);
}

} // namespace

void BreathPuffTask(Task* task) {
    TaskWork* tw = task->work;
    for (int slot = 0; slot < 2; ++slot) {
        const TaskWork* p = PlayerTaskWorks[slot];
        const PlayerWork* pw = PlayerWorks[slot];
        if (p == nullptr || pw == nullptr) continue;
        // A reference into the task's own work, so each player slot keeps its own countdown
        // between passes.
        uint16_t& countdown = tw->workHalvesA[slot];
        if (countdown >= 1) {
            const bool fast = pw->localSpeed.x > pw->physics[PhysParam::SpeedThreshold9];
            // Fast running takes 2 off instead of 1, so the 180 passes shrink to 90. The
            // comparison before subtracting stops the unsigned count from wrapping: 1 - 2 would
            // become 65535, and here it becomes 0.
            countdown = static_cast<uint16_t>(countdown > (fast ? 2 : 1) ? countdown - (fast ? 2 : 1) : 0);
        } else if (std::fabs(pw->localSpeed.x) < kPuffStillSpeed) {
            // Reached only when the countdown is 0 and the player is nearly still in either
            // direction. A moving player stays at 0, so he puffs on the first pass after he slows
            // down.
            countdown = kPuffInterval;
            Puff(p, pw);
        }
    }
}

// ---- background ----

void GlacimorBackground(Task* task) {
    // Replaces the task's own entry point, so this set-up runs once and GlacimorBackgroundExec is
    // called from then on.
    task->exec = GlacimorBackgroundExec;
    task->display = GlacimorBackgroundDisplay;
    task->destructor = GlacimorBackgroundDestructor;
}

void GlacimorBackgroundExec(Task* task) {
    if (CurrentLevel != Level::Glacimor) {
        FreeTask(task);
        return;
    }
    TaskWork* tw = task->work;
    const int m = tw->mode;
    // Dividing the mode by 3 gives its act, and the remainder its stage: 0 set up, 1 running, 2
    // leaving. Going from act 0 to act 1, mode 1 becomes 2, the display resets it to 0, the next
    // pass turns that into 3, and the display sets up act 1 and leaves 4.
    if (m / 3 != CurrentAct) {
        if (m % 3 == 1) tw->mode = static_cast<int8_t>(m + 1);
        else if (m % 3 == 0) tw->mode = static_cast<int8_t>(3 * ActIndex());
    }
    GlacimorBackgroundDisplay(task);
}

namespace {

void SetUpLight(float ambient, float r, float g, float b, Vec3 direction, bool task) {
    SetLightParams(0, 1.0f, 1.0f, ambient);
    SetLightColor(0, r, g, b);
    SetLightDirection(0, direction.x, direction.y, direction.z);
    if (task) CreateLightTask(nullptr, 0, &kGlacimorLight);
}

void DrawSkyTrees(bool scaled, bool third, bool thirdTurned) {
    if (LogicPassesLeft != 0) return;
    const Vec3& eye = CameraData.position;
    SetTexlist(GlacimorSky.texlist);
    kvPushMatrix(nullptr);
    // The sky is moved to the camera's position, so it stays equally far away however far the
    // player travels.
    kvTranslate(nullptr, eye.x, eye.y, eye.z);
    if (scaled) kvScale(nullptr, StageColourScale[0], StageColourScale[1], StageColourScale[2]);
    for (int i = 0; i < 2; ++i) {
        if (GlacimorSky.trees[i] != nullptr) DrawObject(GlacimorSky.trees[i]);
    }
    if (third && GlacimorSky.trees[2] != nullptr) {
        // The turn comes after the first two models are drawn, so it affects only the third.
        if (thirdTurned) kvRotateY(nullptr, kThirdSkyTurn);
        DrawObject(GlacimorSky.trees[2]);
    }
    kvPopMatrix1();
}

void LoadSky() {
    if (GlacimorSky.texlist != nullptr) LoadPvm("bg_glacimor", GlacimorSky.texlist);
}

void ViewRange() { FogEmulationPass(FogEmulationRangeA[0], FogEmulationRangeA[1]); }

void OpenAirSky(bool act2) {
    // The sky is drawn with its own range and without fog; fog and the normal view range are put
    // back at the end, or the rest of the stage would be drawn with the sky's settings.
    FogEmulationPass(FogEmulationRangeB[0], FogEmulationRangeB[1]);
    SetClearColor(kOpenAirClear[0], kOpenAirClear[1], kOpenAirClear[2]);
    FogOff();
    if (!act2) {
        DrawSkyTrees(false, true, false);
    } else if (const TaskWork* p = PlayerTaskWorks[0]) {
        const float y = p->position.y;
        // In the board run the sky depends on player 0's height: at -1000 all three models are
        // drawn, at -10000 none, at -20000 the first two. Without a player nothing is drawn.
        if (y > kSkyHighY || y < kSkyLowY) DrawSkyTrees(true, y > kSkyHighY, true);
    }
    FogOn();
    ViewRange();
}

} // namespace

void GlacimorBackgroundDisplay(Task* task) {
    TaskWork* tw = task->work;
    // Paired with RestoreDrawControl at the end. The cases must therefore leave by break; a return
    // would leave the changed draw bits in force for whatever is drawn next.
    SaveDrawControl();
    SetDrawControlBits(kDrawControlSet);
    ClearDrawControlBits(kDrawControlClear);
    switch (tw->mode) {
    case kBgAct0SetUp:
        SetClearColor(kOpenAirClear[0], kOpenAirClear[1], kOpenAirClear[2]);
        LoadSky();
        SetGlacimorFog();
        FogOn();
        SetUpLight(0.36f, 1.0f, 1.0f, 1.0f, {0.0f, -1.0f, 0.0f}, true);
        // The mode advances before falling through, so the set-up is done once and the act is
        // already drawn on that same pass.
        tw->mode = kBgAct0;
        [[fallthrough]];
    case kBgAct0:
        RunChildTasks(task);
        OpenAirSky(false);
        break;
    case kBgAct1SetUp:
        SetGlacimorFog();
        FogOn();
        SetClearColor(kCaveClear[0], kCaveClear[1], kCaveClear[2]);
        SetUpLight(0.22f, 0.59f, 0.75f, 0.77f, {0.0f, -1.0f, 0.0f}, true);
        tw->mode = kBgAct1;
        [[fallthrough]];
    case kBgAct1:
        RunChildTasks(task);
        ViewRange();
        break;
    case kBgAct2SetUp:
        SetClearColor(kOpenAirClear[0], kOpenAirClear[1], kOpenAirClear[2]);
        LoadSky();
        SetGlacimorFog();
        FogOn();
        // The board run is lit along x instead of from above and creates no light task, and its
        // running case does not run child tasks either.
        SetUpLight(0.68f, 1.0f, 1.0f, 1.0f, {1.0f, 0.0f, 0.0f}, false);
        tw->mode = kBgAct2;
        [[fallthrough]];
    case kBgAct2: OpenAirSky(true); break;
    case kBgAct3SetUp:
        SetClearColor(0, 0, 0);
        SetGlacimorFog();
        FogOn();
        SetUpLight(0.22f, 0.59f, 0.75f, 0.77f, {0.0f, -1.0f, 0.0f}, true);
        tw->mode = kBgAct3;
        [[fallthrough]];
    case kBgAct3:
        RunChildTasks(task);
        ViewRange();
        break;
    default:
        // Leaving an act: the next frame sets up the new one.
        GlacimorBackgroundDestructor(task);
        // Cleared only after the destructor call, which reads the mode to decide whether the fog
        // must be turned off.
        tw->mode = 0;
        break;
    }
    RestoreDrawControl();
}

void GlacimorBackgroundDestructor(Task* task) {
    // Only the board run's modes, running or leaving, turn the fog off; the other acts leave it as
    // it is.
    if (task->work->mode == kBgAct2 || task->work->mode == kBgAct2 + 1) FogOff();
}
