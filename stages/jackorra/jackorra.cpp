// The gambling hall's level task: it sets each act up, serves the act
// requests of the hall's objects, counts the balls of the two tables and
// draws their ball counter, and blinks the first table's lamps.
#include <string>

#include "core/bind/bound_tables.h"
#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/stage_fog.h"
#include "core/flow/game_state.h"
#include "core/flow/main_loop.h"
#include "core/flow/stage.h"
#include "core/frame.h"
#include "core/input/game_input.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_runtime.h"
#include "frontend/hud/counters.h"
#include "frontend/hud/hud.h"
#include "frontend/missions/missions.h"
#include "host/trace.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/kv/primitives.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/gravity.h"
#include "player/land/land_table.h"
#include "player/player_requests.h"
#include "player/player_slots.h"
#include "stages/common/walk_trace.h"
#include "stages/jackorra/jackorra.h"

// Null lists with count 0 make the blink loop do nothing until they are filled. Groups work in
// opposite pairs: the first swaps textures 6 and 7 while the third swaps 7 and 6.
BlinkGroup JackorraBlinkGroups[kBlinkGroupCount] = {
    {nullptr, 0, 6, 1}, {nullptr, 0, 11, -1}, {nullptr, 0, 7, -1},
    {nullptr, 0, 10, 1}, {nullptr, 0, 15, -1}, {nullptr, 0, 14, 1},
};

namespace {

// A player riding something or already a ball takes no new ball.
constexpr uint16_t kPlayerBusyFlags = 0x0100 | 0x2000;
constexpr uint32_t kNewBallButton = 0x0200;
constexpr float kCounterDepth = -1.1f;
constexpr float kIconDepth = 22046.9f;
constexpr float kCounterScale = 1.4f;
constexpr uint32_t kCounterColour = 0xFFFFFFFF;
constexpr uint32_t kPlayerStatusTableBit = 0x02;

// Null for a missing or an empty list, so the caller needs only one test before using the entry.
const TexListEntry* BallsEntry() {
    const TexList* l = JackorraTextures.balls;
    return l != nullptr && l->count != 0 ? &l->entries[0] : nullptr;
}

void TraceStage(const std::string& what) { host::trace::event("stage", "jackorra " + what); }

void PlacePlayer0(const Vec3& at) {
    TaskWork* p = PlayerTaskWorks[0];
    if (p == nullptr) return;
    p->position = at;
    PutPlayerYaw(p, PlayerYaw(0)); // facing +x
}

// Where player 0 is, once a second, for the runs that follow him.
void TraceWalk() {
    static uint32_t passes = 0;
    // The counter is tested last, so it advances only while tracing is on and the player exists.
    // The first such pass is traced, then every 60th.
    if (!host::trace::enabled() || PlayerTaskWorks[0] == nullptr || passes++ % 60 != 0) return;
    TraceStage("act " + std::to_string(CurrentAct) + " " + PlayerZeroWalkText() + " rings " +
               std::to_string(GetRings()));
}

// The common act step: land, act advance, camera and game state follow one
// delta, then the start position is taken from player 0.
void ChangeJackorraAct(TaskWork* tw, int8_t delta) {
    // Traced first, because CurrentAct must still hold the old act for both numbers to be right.
    TraceStage("act " + std::to_string(CurrentAct) + " to " + std::to_string(CurrentAct + delta));
    ChangeLandAct(delta);
    // A negative delta goes in as its unsigned byte: -1 becomes 255 and -2 becomes 254.
    RequestActAdvance(static_cast<uint8_t>(delta));
    ChangeCameraAct(delta);
    ChangeActIfActive(delta);
    if (PlayerTaskWorks[0] != nullptr) SetStartPosition(PlayerTaskWorks[0]);
    // The next pass of JackorraStageExec resets the request and balls, and the one after that sets
    // the new act up.
    tw->mode = JackorraMode::Start;
}

// A request that cannot be served is not cleared, so it stays pending and may be served on a later
// pass.
bool RequestServable(uint32_t request) {
    return IsGameStateActive() && GetCurrentCharacter() != Character::Brakklod && JackorraState.actRequest == request;
}

void EnterTable(Task* task, uint32_t request, int8_t delta) {
    if (!RequestServable(request)) return;
    DestroyMusicTask();
    ReleaseJackorraActTextures(kHallGroup);
    DisablePause();
    ChangeJackorraAct(task->work, delta);
    JackorraState.actRequest = JackorraRequest::None;
    JackorraState.ballCount = 3;
}

void NewBallOnButton() {
    const TaskWork* p = PlayerTaskWorks[0];
    // Without a pad, the buttons read as none pressed.
    const uint32_t pressed = GamePortPointers[0] != nullptr ? GamePortPointers[0]->pressed : 0;
    if (p != nullptr && !(p->flags & kPlayerBusyFlags) && (pressed & kNewBallButton))
        RequestPlayerAction(0, kPinballAction);
}

struct TableDrain {
    float below;
    Vec3 again;
    // Act steps for leaving the table: table A is act 2, so -2 leads to the hall and -1 to the
    // lower area. Table B is act 3 and needs -3 and -2 for the same places.
    int8_t deltaWithRings, deltaWithout;
};
constexpr TableDrain kDrainA = {kTableADrainY, kTableAReturn, -2, -1};
constexpr TableDrain kDrainB = {kTableBDrainY, kTableBReturn, -3, -2};

enum class Drain { None, BallAgain, LastBall };

// A ball below the table's drain height is lost: the player is put back
// while balls are left, else the act goes back to the hall (with enough
// rings) or the lower area.
Drain CheckBallOut(Task* task, const TableDrain& d) {
    if (!IsGameStateActive()) {
        // Whenever the game state is inactive the count is refilled, so play resumes with three
        // balls.
        JackorraState.ballCount = 3;
        return Drain::None;
    }
    TaskWork* p = PlayerTaskWorks[0];
    // The test is strict: a ball exactly at the drain height is still in play.
    if (p == nullptr || !(p->position.y < d.below)) return Drain::None;
    PlaySound(kBallLostSound, nullptr, 0, 0);
    // From 3, the first two losses leave 2 and 1 and put the player back; the third leaves 0 and
    // ends the table. The act change then sets mode Start, which refills the count before this
    // runs again, so it does not wrap below 0.
    --JackorraState.ballCount;
    TraceStage("ball lost, " + std::to_string(JackorraState.ballCount) + " left");
    if (JackorraState.ballCount != 0) {
        // The return point must lie above the drain height, or the next pass would take another
        // ball. Table A returns at 35 against a drain at -10, table B at -205 against -245.
        p->position = d.again;
        p->rotation.x = p->rotation.z = 0;
        PutPlayerYaw(p, PlayerYaw(0));
        if (PlayerWork* pw = PlayerWorks[0]) {
            pw->localSpeed = {};
            // Our player record keeps no status byte with the table bit;
            // the ball action starts afresh from the placed position.
            (void)kPlayerStatusTableBit;
        }
        return Drain::BallAgain;
    }
    if (GameMode == GameModeId::Mission) ResetMissionProgress();
    DestroyMusicTask();
    ReleaseJackorraActTextures(kTableGroup);
    DisablePause();
    RestoreCameraMode();
    RequestPlayerAction(0, kLeaveTableAction);
    // Exactly 100 rings is enough for the hall.
    const bool rich = GetRings() >= kRingsToReturnToHall;
    // Needed only for the hall, which has several starts; the lower area has a single one.
    if (rich) JackorraState.returnPoint = JackorraReturn::FromTableWithRings;
    ChangeJackorraAct(task->work, rich ? d.deltaWithRings : d.deltaWithout);
    return Drain::LastBall;
}

Task* CreateBallStart() {
    Task* t = CreateTask(kTaskWork, 3, PinballBallStartExec);
    if (t != nullptr) t->work->spareByteB = kBallStartDelay;
    return t;
}

// mode is the JackorraMode that the stage task runs in from the next pass. ballStart chooses
// whether the player is handed a ball automatically after a short delay.
void SetUpTable(TaskWork* tw, int32_t gravityX, const Vec3& start, int8_t mode, bool ballStart) {
    SetCameraFlag4(0);
    LoadJackorraActTextures(kTableGroup);
    SetCameraPerspective(kTablePerspective);
    SetGravityFromAngles(gravityX, 0);
    if (ballStart) CreateBallStart();
    PlacePlayer0(start);
    tw->mode = mode;
    PlaySound(kTableStartSound, nullptr, 0, 0);
}

void SetUpHall(TaskWork* tw, const Vec3& start, int8_t mode) {
    SetCameraFlag4(1);
    LoadJackorraActTextures(kHallGroup);
    SetCameraPerspective(kHallPerspective);
    // Levels the gravity again, as a table may have left it tilted.
    SetGravityFromAngles(0, 0);
    PlacePlayer0(start);
    TraceStage("act " + std::to_string(CurrentAct) + " starts " + PlayerZeroWalkText());
    tw->mode = mode;
}

} // namespace

// Any value other than the two tested, FirstEntry included, gives the first-entry point.
Vec3 JackorraHallStart(uint8_t returnPoint) {
    if (returnPoint == JackorraReturn::FromTableWithRings) return kHallFromTable;
    if (returnPoint == JackorraReturn::FromLowerArea) return kHallFromLowerArea;
    return kHallFirstEntry;
}

void SetUpJackorraAct(Task* task) {
    TaskWork* tw = task->work;
    const int act = CurrentAct & 0xFF;
    Task* music = CreateTask(kTaskWork, 0, JackorraMusicStartExec);
    if (music != nullptr) {
        // The delay and the music number travel in the new task's own work, where
        // JackorraMusicStartExec reads them.
        music->work->spareByteB = kJackorraMusicDelay;
        // The bound protects the four-entry music table.
        if (act < 4) music->work->mode = static_cast<int8_t>(kJackorraMusic[act]);
    }
    // Clears the speed carried over from the last act, so the player does not drift off the new
    // start point.
    if (PlayerWork* pw = PlayerWorks[0]) pw->localSpeed = {};
    if (TaskWork* p = PlayerTaskWorks[0]) {
        p->rotation.x = 0;
        p->rotation.z = 0;
    }
    // The old music stops now, while the task created above is still counting its delay before it
    // starts the new one.
    DestroyMusicTask();
    SuspendFreeCamera();
    SetJackorraActFog();
    switch (act) {
    case JackorraAct::Hall:
        SetUpHall(tw, JackorraHallStart(JackorraState.returnPoint), JackorraMode::Hall);
        break;
    case JackorraAct::LowerArea:
        SetUpHall(tw, kLowerAreaStart, JackorraMode::LowerArea);
        break;
    case JackorraAct::TableA:
        SetUpTable(tw, -kTableTilt, kTableAStart, JackorraMode::TableA, true);
        break;
    case JackorraAct::TableB:
        // On set-up, only Zibex is handed a ball here; other characters can ask for one with the
        // button through NewBallOnButton.
        SetUpTable(tw, -kTableTilt, kTableBStart, JackorraMode::TableB,
                   GetCurrentCharacter() == Character::Zibex);
        break;
    default:
        break;
    }
    if (act < 4) FogOn();
    // Set here, not at task creation, so the ball counter and the clean-up belong to an act that
    // has been set up.
    task->display = JackorraStageDisplay;
    task->destructor = JackorraStageDestructor;
}

void EnterPinballTableA(Task* task) { EnterTable(task, JackorraRequest::EnterTableA, 2); }
void EnterPinballTableB(Task* task) { EnterTable(task, JackorraRequest::EnterTableB, 3); }

void ReturnToJackorraHall(Task* task) {
    if (!RequestServable(JackorraRequest::LeaveLowerArea)) return;
    DestroyMusicTask();
    ReleaseJackorraActTextures(kTableGroup);
    ChangeJackorraAct(task->work, -1);
    JackorraState.actRequest = JackorraRequest::None;
    // Setting this after the act change is still in time: SetUpJackorraAct reads it two passes
    // later.
    JackorraState.returnPoint = JackorraReturn::FromLowerArea;
}

void CheckBallOutTableA(Task* task) { CheckBallOut(task, kDrainA); }

// Adds to the shared check what this table keeps of its own. A lost ball clears the card hand and
// hands out a new ball after a delay; the last ball also clears the idea count and a stage flag.
void CheckBallOutTableB(Task* task) {
    switch (CheckBallOut(task, kDrainB)) {
    case Drain::LastBall:
        // The same bit is also named IdeaLampLit, so this puts that lamp's state out as well.
        JackorraState.flags &= ~JackorraFlag::SecondTableBall;
        JackorraState.ideaCount = 0;
        JackorraState.cardHandCount = 0;
        break;
    case Drain::BallAgain:
        CreateBallStart();
        JackorraState.cardHandCount = 0;
        break;
    case Drain::None:
        break;
    }
}

// b flips every 8 drawn frames; each group's texture number steps with it.
void BlinkJackorraTableLamps(uint32_t drawnFrames) {
    // Bit 3 of the frame count: 0 for frames 0 to 7, 1 for 8 to 15. The first group thus shows
    // texture 6, then 7, while the second shows 11, then 10.
    const int32_t b = (drawnFrames >> 3) & 1;
    for (const BlinkGroup& g : JackorraBlinkGroups)
        for (uint32_t i = 0; i < g.count; ++i)
            if (g.materials[i] != nullptr) g.materials[i]->texture = static_cast<uint32_t>(g.base + g.step * b);
}

// A state machine on the work's mode. Start leads to SetUpAct, whose set-up picks one of the four
// play modes, and an act change sends it back to Start.
void JackorraStageExec(Task* task) {
    TaskWork* tw = task->work;
    FogEmulationPass(FogEmulationRangeA[0], FogEmulationRangeA[1]);
    switch (tw->mode) {
    case JackorraMode::Start:
        tw->mode = JackorraMode::SetUpAct;
        JackorraState.actRequest = JackorraRequest::None;
        JackorraState.ballCount = 3;
        break;
    case JackorraMode::SetUpAct:
        EnablePause();
        SetUpJackorraAct(task);
        break;
    case JackorraMode::Hall:
        TraceWalk();
        EnterPinballTableA(task);
        // Serving table A has already set the mode to Start, so table B is tried only if the task
        // is still in the hall.
        if (tw->mode == JackorraMode::Hall) EnterPinballTableB(task);
        break;
    case JackorraMode::LowerArea:
        TraceWalk();
        ReturnToJackorraHall(task);
        break;
    case JackorraMode::TableA:
        TraceWalk();
        NewBallOnButton();
        CheckBallOutTableA(task);
        // After the last ball the mode is already Start, and this call then queues nothing.
        JackorraStageDisplay(task);
        BlinkJackorraTableLamps(PlayFrameCount);
        break;
    case JackorraMode::TableB: {
        TraceWalk();
        NewBallOnButton();
        CheckBallOutTableB(task);
        const TaskWork* p = PlayerTaskWorks[0];
        // The tilt follows the player's half of the table: at y 50 it is +910, at y -235 it is
        // -910. Zero height or no player counts as the lower half. The mode test keeps the tilt
        // from being set again once the table has been left.
        if (tw->mode == JackorraMode::TableB)
            SetGravityFromAngles(p != nullptr && p->position.y > 0.0f ? kTableTilt : -kTableTilt, 0);
        JackorraStageDisplay(task);
        break;
    }
    default:
        break;
    }
}

void JackorraStageDisplay(Task* task) {
    const int8_t mode = task->work->mode;
    // Other modes queue nothing, so the counter appears only on the tables.
    if (mode == JackorraMode::TableA || mode == JackorraMode::TableB)
        LateDrawCallback(DrawPinballBallCounter, 0, kCounterDepth, 1);
}

void DrawPinballBallCounter(uint32_t) {
    const TexListEntry* icon = BallsEntry();
    // Leaves before any drawing state is changed, so there is nothing to restore on this path.
    if (icon == nullptr || icon->texture == nullptr) return;
    // Saved because the counter is drawn with the hall's perspective, whatever the table uses; the
    // last line puts it back.
    const int32_t cameraAngle = GetCameraPerspective();
    kvSetPerspective(kHallPerspective);
    FogOff();
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
    static const SpriteFrame kIconFrame = {64, 32, 0, 0, 0, 0, 255, 255, 0, 0};
    // The position follows the screen scale, except for a fixed 16 added to the height: at scale 1
    // the icon sits at (478, 38).
    Sprite sprite{{478.0f * ScreenScaleX, 22.0f * ScreenScaleY + 16.0f, kIconDepth}, 1.0f, 1.0f, 0,
                  JackorraTextures.balls, &kIconFrame};
    LateDrawSpriteOnTop(&sprite, 0, kIconDepth, 0);
    const uint8_t left = JackorraState.ballCount;
    HudNumberRecord counter{HudNumberFlagA::UseScale | HudNumberFlagA::ClampToMaximum,
                            HudNumberFlagB::NoYOffset | HudNumberFlagB::AlignLeft,
                            9, left != 0 ? left - 1u : 0u,
                            JackorraScreenPairs[0][0], JackorraScreenPairs[0][1], kCounterScale, kCounterColour};
    DrawHudNumberRecord(&counter);
    HudNumberRecord sign{HudNumberFlagA::UseScale | HudNumberFlagA::AllSeparators,
                         HudNumberFlagB::NoYOffset | HudNumberFlagB::AlignLeft,
                         0, 0, JackorraScreenPairs[1][0], JackorraScreenPairs[1][1], kCounterScale, kCounterColour};
    DrawHudNumberRecord(&sign);
    FogOn();
    SetCameraPerspective(cameraAngle);
}

// Puts back the perspective, gravity and fog the acts changed. Both texture groups are released
// because the level can end in any act.
void JackorraStageDestructor(Task*) {
    DestroyMusicTask();
    SetCameraPerspective(kHallPerspective);
    SetGravityFromAngles(0, 0);
    ReleaseJackorraActTextures(kHallGroup);
    ReleaseJackorraActTextures(kTableGroup);
    FogOff();
}

void JackorraMusicStartExec(Task* task) {
    TaskWork* tw = task->work;
    // A running event holds the delay as well, so counting goes on only after it ends.
    if (IsEventRunning()) return;
    // Counts down and starts the music on the pass that reaches 0: a delay of 10 plays on the
    // tenth pass, and 0 plays at once.
    if (tw->spareByteB != 0 && --tw->spareByteB != 0) return;
    InitMusic();
    SetMusic(static_cast<uint8_t>(tw->mode));
    DestroyTask(task);
}

// Counts its delay down through 0, then hands the player a ball.
void PinballBallStartExec(Task* task) {
    const int act = CurrentAct & 0xFF;
    // If the player has left the tables before the delay ends, the task goes away without making
    // him a ball.
    if (act == JackorraAct::Hall || act == JackorraAct::LowerArea) {
        FreeTask(task);
        return;
    }
    TaskWork* tw = task->work;
    // The old value is tested, so a delay of 2 waits through 2 and 1 and acts on the third pass.
    // This is one pass longer than the music task would take for the same number.
    if (tw->spareByteB-- != 0) return;
    RequestPlayerAction(0, kPinballAction);
    FreeTask(task);
}
