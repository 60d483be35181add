/*
 * Keeps the play counters and the stage timer as globals, with the steps that change them. A gain
 * of rings can lead on to a gain of lives, and either change starts a short task that holds its
 * display row's flag at zero while the game is in a hub field. The timer moves one frame per
 * update while its running flag is set, up or down by character, and setting the time never
 * touches that flag. The play time is kept apart from the timer and grows by the frame's logic
 * passes.
 */
#include "frontend/hud/counters.h"

#include "core/flow/game_state.h"
#include "core/ids.h"
#include "core/flow/main_loop.h"
#include "core/flow/save/save_file.h"
#include "core/task.h"
#include "frontend/hud/hud.h"
#include "platform/sound/sound_effects.h"

int8_t LifeCount = 0;
uint16_t RingCount = 0;
uint32_t Score = 0;
uint32_t ResultPoints = 0;
uint32_t EnemyBonus = 0;
uint32_t ExtraResultValue = 0;
uint32_t BossFightIndex = 0;
uint32_t StageFrameCounter = 0;
uint32_t PlayTime = 0;
int8_t CountdownBeepCounter = 0;
uint16_t LastLevelCleared = 0;
uint8_t VibrationOption = 0;
uint32_t StageHintUseCount = 0;
StageTimerState StageTimer = {0, 0, 0, 1};

namespace {

constexpr int32_t kExtraLifeSound = 743;
constexpr int32_t kCountdownBeepSound = 824;
constexpr int32_t kPopupTaskList = 6;
constexpr uint32_t kPopupShownPasses = 180; // the row shows while the count before the step is at most this
constexpr uint32_t kPopupLifePasses = 182;

// In the hub fields the rings and lives rows only show for a while after
// they change.
struct RowPopupWork {
    uint32_t passes;
};

// The row's flag is a template argument, so the task's work needs to hold only the count. The flag
// is written on every pass because UpdateHudFlags puts it back to -1 in the fields. Counts 0 to
// 180 show the row, which makes 181 passes; the 182nd only frees the task. When two popups
// overlap, the row stays until the later one ends.
template <int8_t* Row>
void RowPopupTask(Task* task) {
    uint32_t& passes = task->smallWork->As<RowPopupWork>()->passes;
    const uint32_t before = passes++;
    if (before <= kPopupShownPasses) *Row = 0;
    if (passes >= kPopupLifePasses) FreeTask(task);
}

// Outside the hub fields no task is needed, since there the row flags follow HudHidden.
void StartRowPopup(TaskFunc exec) {
    if (GetLevelKind() == kLevelKindField) CreateTask(kTaskSmallWork, kPopupTaskList, exec);
}

} // namespace

void ResetRings() { RingCount = 0; }

void ResetRingsAndCounter() {
    RingCount = 0;
    BossFightIndex = 0;
}

void AddRings(int16_t n) {
    const auto before = static_cast<int16_t>(RingCount);
    const auto after = static_cast<int16_t>(before + n);
    // Compares whole hundreds before and after: 95 + 10 gives 1 - 0, one life, and 95 + 210 gives
    // 3 - 0, three lives. A loss gives zero or less and takes no life, but climbing over the same
    // hundred again pays again.
    const int32_t gained = after / 100 - before / 100;
    if (gained > 0) AddLives(static_cast<int16_t>(gained));
    RingCount = static_cast<uint16_t>(after);
    StartRowPopup(RowPopupTask<&HudRingsRowFlag>);
}

uint16_t GetRings() { return RingCount; }

void ResetLives() { LifeCount = 4; }

void SetTrialLives() {
    if (GameMode != GameModeId::Trial) return;
    LifeCount = static_cast<int8_t>(SaveBuffer.bytes[SaveOffset::Lives + SaveLivesIndex(CurrentCharacter)]);
}

void AddLives(int16_t n) {
    if (n > 0) PlaySound(kExtraLifeSound, nullptr, 0, 0);
    auto lives = static_cast<int8_t>(LifeCount + n);
    // The sum is cut to eight bits, so 127 + 1 comes out as -128; a negative result after a gain
    // therefore means the top was passed.
    if (lives < 0 && n > 0) lives = kMaxLives;
    LifeCount = lives;
    StartRowPopup(RowPopupTask<&HudLivesRowFlag>);
}

int16_t GetLives() { return LifeCount; }

void SetScore(uint32_t v) { Score = v > kMaxScore ? kMaxScore : v; }
uint32_t GetScore() { return Score; }
void AddResultPoints(uint32_t v) { ResultPoints += v; }
void AddEnemyBonus(uint32_t v) { EnemyBonus += v; }

void ResetResultCounters() {
    ResultPoints = 0;
    EnemyBonus = 0;
    ExtraResultValue = 0;
    StageHintUseCount = 0;
}

void ResetStageTimer() {
    StageFrameCounter = 0;
    if (CurrentCharacter == Character::Q702) SetTimeMinSec(3, 0);
    else SetTimeMinSec(0, 0);
}

void ResetStageTimerAndPlayTime() {
    ResetStageTimer();
    PlayTime = 0;
}

void StartStageTimer() { StageTimer.running = 1; }
void StopStageTimer() { StageTimer.running = 0; }

namespace {

// Each unit carries into the next only when it fills up. From 99:59 and 59 frames the carry
// reaches 100 minutes, and the last line puts the top time back, so the timer stays there.
void CountTimerUp() {
    StageTimerState& t = StageTimer;
    if (++t.frames < 60) return;
    t.frames = 0;
    if (++t.seconds < 60) return;
    t.seconds = 0;
    if (++t.minutes < 100) return;
    t = {99, 59, 59, t.running};
}

// Borrows from the next unit up: 3:00 with 0 frames becomes 2:59 with 59 frames. At zero there is
// nothing to borrow, so the 59s written on the way are wiped and the time stays zero.
void CountTimerDown() {
    StageTimerState& t = StageTimer;
    if (t.frames > 0) {
        --t.frames;
        return;
    }
    t.frames = 59;
    if (t.seconds > 0) {
        --t.seconds;
        return;
    }
    t.seconds = 59;
    if (t.minutes > 0) {
        --t.minutes;
        return;
    }
    t = {0, 0, 0, t.running};
}

// Q-702's last seconds: a beep every two seconds from 9 left, every second
// from 5.
void CountdownWarning() {
    const int32_t left = StageTimer.minutes * 60 + StageTimer.seconds;
    if (left < 1 || left > 9) return;
    if (--CountdownBeepCounter > 0) return;
    PlaySound3D(kCountdownBeepSound, reinterpret_cast<const void*>(uintptr_t{1}), 1, 0, 40);
    // Counted in passes, 60 to the second. With the counter run out on reaching 9, the beeps fall
    // at 9, 7, 5, 4, 3, 2 and 1.
    CountdownBeepCounter = static_cast<int8_t>(left > 5 ? 120 : 60);
}

} // namespace

void UpdateStageTimer() {
    if (StageTimer.running != 0) {
        if (CurrentCharacter == Character::Q702) {
            CountTimerDown();
            CountdownWarning();
        } else {
            CountTimerUp();
        }
    }
    ++StageFrameCounter;
}

void GetTimeMinSec(uint8_t* minutes, uint8_t* seconds) {
    *minutes = StageTimer.minutes;
    *seconds = StageTimer.seconds;
}

void GetTime(uint8_t* minutes, uint8_t* seconds, uint8_t* frames) {
    GetTimeMinSec(minutes, seconds);
    *frames = StageTimer.frames;
}

void SetTimeMinSec(uint8_t minutes, uint8_t seconds) { SetTime(minutes, seconds, 0); }

void SetTime(uint8_t minutes, uint8_t seconds, uint8_t frames) {
    StageTimer.minutes = minutes;
    StageTimer.seconds = seconds;
    StageTimer.frames = frames;
}

// Carries whole minutes one by one and leaves the frames alone: 2:50 plus 75 seconds makes 125,
// which becomes 4:05. Reaching 100 minutes pins the time at 99:59 and drops the rest.
void AddTimeSeconds(uint32_t s) {
    uint32_t t = StageTimer.seconds + s;
    while (t >= 60) {
        t -= 60;
        if (++StageTimer.minutes >= 100) {
            StageTimer.minutes = 99;
            StageTimer.seconds = 59;
            return;
        }
    }
    StageTimer.seconds = static_cast<uint8_t>(t);
}

int32_t IsTimeZero() { return StageTimer.frames == 0 && StageTimer.seconds == 0 && StageTimer.minutes == 0; }

// The passes the frame's count gave; counting them again here would disturb
// the frame's pass state.
void AddPlayTime() { PlayTime += static_cast<uint32_t>(LogicPassCount > 0 ? LogicPassCount : 1); }
uint32_t GetPlayTime() { return PlayTime; }
