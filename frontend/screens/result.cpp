/*
 * Runs the screens shown after a stage as state machines: CreateResultTask clears the shared
 * Result, and ResultScreenDisplay then picks the screen for the current level and act on each call
 * and hands it the task. Result.mode holds the step a screen has reached and Result.timer the
 * calls that step still has. ShowActionResult banks the rings, adds up the bonuses, stores the
 * records, lets the rows and the total count, and then has EvaluateStageMission award at most one
 * emblem before the task releases its textures and frees itself. The helpers in result_parts work
 * on the same Result, so their results depend on the step that called them. Drawing is skipped
 * while LogicPassesLeft is not 0, but the counting goes on.
 */
#include "frontend/screens/result.h"
#include "frontend/screens/result_parts.h"

#include "characters/gub/fishing/fishing_state.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "characters/effects/time_bonus.h"
#include "characters/race/race.h"
#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/sprites.h"
#include "core/flow/game_mode.h"
#include "core/flow/game_state.h"
#include "core/flow/main_loop.h"
#include "core/flow/save/save_file.h"
#include "core/flow/story/story_state.h"
#include "core/frame.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/load/texture_packs.h"
#include "core/message/fonts.h"
#include "core/task.h"
#include "frontend/hud/counters.h"
#include "frontend/hud/hud.h"
#include "frontend/menus/menu_toolkit.h"
#include "frontend/menus/menus.h"
#include "frontend/progress/emblem_displays.h"
#include "frontend/progress/emblems.h"
#include "objects/common/mission_box.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "stages/lumitrack/lumitrack.h"

ResultWork Result;

namespace result_parts {

// Picture 0 is the middle of a panel, 1 its corner, 2 its edge and 3 the picture at the left of
// the score line.
TexList ScoreBackTexlist;

// One button of the mask is enough; without a controller record the answer is false.
bool Held(uint32_t buttons) { return GamePortPointers[0] != nullptr && (GamePortPointers[0]->held & buttons) != 0; }
bool MissionMode() { return GameMode == GameModeId::Mission; }
bool BossLevel(int32_t level) { return level >= Level::BossFirst && level <= Level::BossLast; }
// The second test is a range, so it depends on the order of the level ids between Lumitrack and
// Dunmarro.
bool MiniGameLevel(int32_t level) { return level == Level::HammerGame || (level >= Level::Lumitrack && level <= Level::Dunmarro); }
void Sound(int32_t n) { PlaySound(n, nullptr, 0, 0); }

// Any text language but 0 takes the pack with "_E" on its name: SCORE_ACT becomes SCORE_ACT_E. The
// buffer holds 31 characters and snprintf cuts what is longer.
void LoadResultPack(const char* name, TexList* list) {
    char buffer[32];
    if (TextLanguage != 0) {
        std::snprintf(buffer, sizeof buffer, "%s_E", name);
        name = buffer;
    }
    LoadPvm(name, list);
}

// The position is in menu units and is converted here, so callers must not pass one that has
// already been through MenuX and MenuY.
void DrawNumber(uint32_t value, float x, float y, uint32_t maximum) {
    const HudNumberRecord r = {HudNumberFlagA::ClampToMaximum | HudNumberFlagA::UseScale, HudNumberFlagB::AlignLeft,
                               maximum, value, MenuX(x), MenuY(y), 2.0f, kWhite};
    DrawHudNumberRecord(&r);
}

// Unlike DrawNumber and DrawLabel this takes the position as it goes to the sprite, already
// converted. Nothing is queued while logic passes are left or the texture list is not loaded.
void QueuePicture(TexList* list, uint32_t texture, float x, float y, const PictureLook& look) {
    if (LogicPassesLeft != 0 || IsTexlistNotLoaded(list)) return;
    // The frame record is read when the queue is drawn, after this frame's
    // tasks: it lives in the queue's own buffer.
    auto* frame = static_cast<SpriteFrame*>(late_alloca(sizeof(SpriteFrame)));
    // Without room for the frame record the picture is simply left out this time.
    if (frame == nullptr) return;
    uint32_t w = 0, h = 0;
    GetTextureSize(list, texture, &w, &h);
    // The frame is as large as the texture, so scale 1 shows it at its own size. A centred 64 by
    // 32 picture gets its pivot at 32, 16; otherwise the pivot is the top-left corner.
    const auto width = static_cast<int16_t>(w), height = static_cast<int16_t>(h);
    *frame = {width, height, static_cast<int16_t>(look.centred ? width / 2 : 0),
              static_cast<int16_t>(look.centred ? height / 2 : 0), 0, 0, 255, 255, static_cast<int16_t>(texture), 0};
    const Sprite sprite = {{x, y, 0.0f}, look.scaleX, look.scaleY, look.angle, list, frame};
    LateDrawScreenSprite(&sprite, 0, look.depth, kPictureAttributes, 0);
}

void DrawLabel(TexList* list, uint32_t texture, float x, float y) {
    QueuePicture(list, texture, MenuX(x), MenuY(y), {kPanelDepth + 1.0f});
}

// Zero counts as one digit. 1234 is divided three times, down to 1, and gives 4.
uint32_t DigitCount(uint32_t v) {
    uint32_t d = 1;
    for (; v >= 10; v /= 10) ++d;
    return d;
}

void DrawScoreLine() {
    // Rings only move from ringsToBank to scoreShown, so their sum is the final score from the
    // start and the panel keeps its width while the number climbs. With 995 shown and 10 rings to
    // come, 1005 gives 4 digits and a half width of 80.
    const uint32_t d = DigitCount(Result.scoreShown + Result.ringsToBank);
    const float half = 8.0f * static_cast<float>(d + 6);
    DrawResultPanel(320.0f, 228.0f, static_cast<float>(d + 6), 1.0f);
    // The panel and the picture test this themselves; here it also keeps the number record out of
    // those passes.
    if (LogicPassesLeft != 0) return;
    // Only the screen centre is scaled; half and the small offsets are added unscaled.
    QueuePicture(&ScoreBackTexlist, 3, 320.0f * ScreenScaleX - half - 16.0f, 240.0f * ScreenScaleY - 12.0f,
                 {kPanelDepth + 1.0f});
    const HudNumberRecord r = {HudNumberFlagA::ClampToMaximum | HudNumberFlagA::UseScale,
                               HudNumberFlagB::AlignRightDigit, kMaxScore, Result.scoreShown,
                               320.0f * ScreenScaleX + half - 16.0f, 240.0f * ScreenScaleY - 12.0f, 2.0f, kWhite};
    DrawHudNumberRecord(&r);
}

namespace {

// Moves one bonus row into the shown total (out of it for a row of lost
// points) in steps; a row smaller than its step moves whole and ends the
// frame's tally. Returns false then.
bool TallyStep(float& bonus, float step, float sign) {
    // A bonus of 100 with a step of 46 moves 46, 46 and then 8, and that last move returns false.
    const float moved = bonus < step ? bonus : step;
    bonus -= moved;
    // What goes into shownTotal leaves totalLeft, for either sign, so their sum stays the final
    // total throughout the tally.
    Result.shownTotal += sign * moved;
    Result.totalLeft -= sign * moved;
    return moved == step;
}

} // namespace

// Jumps to the total that stepping would reach, since shownTotal and totalLeft together are
// constant. It also adds points that belong to no row, as the action screen puts ResultPoints into
// totalLeft. A second call changes nothing.
void CompleteTally() {
    Result.shownTotal += Result.totalLeft;
    Result.totalLeft = 0.0f;
    Result.bonusA = Result.bonusB = Result.bonusC = 0.0f;
}

// Looks at the three rows only; totalLeft may still hold points without a row, which CompleteTally
// then adds.
bool TallyDone() { return Result.bonusA <= 0.0f && Result.bonusB <= 0.0f && Result.bonusC <= 0.0f; }

// The rows empty strictly in the order A, B, C, one step a call. With a skip button held the steps
// repeat until a row ends on a partial step or all rows are empty. The steps must be above 0, or
// the held loop would make no progress.
void RunTally(const TallySteps& steps) {
    const bool held = Held(kSkipButtons);
    do {
        bool whole = true;
        if (Result.bonusA > 0.0f) whole = TallyStep(Result.bonusA, steps.a, 1.0f);
        else if (Result.bonusB > 0.0f) whole = TallyStep(Result.bonusB, steps.b, 1.0f);
        else if (Result.bonusC > 0.0f) whole = TallyStep(Result.bonusC, steps.c, steps.signC);
        if (!whole) break;
    } while (held && !TallyDone());
}

// True while time remains: a timer of 3 answers true, true, false. A timer at 0 stays there and
// does not wrap round.
bool CountDown() { return Result.timer > 0 && --Result.timer > 0; }

// Started at 180, the timer first runs down to 119, then stands still while the rings are banked,
// then runs to 0; the call after that returns true. 50 rings take 8 calls, seven of 7 and one of
// 1.
bool ScoreLineStep() {
    if (Result.timer >= 120) {
        --Result.timer;
    } else if (Result.ringsToBank > 0) {
        // 7 rings a frame, all of them while the skip buttons are held.
        const bool held = Held(kSkipButtons);
        do {
            // The minimum keeps the last portion from taking the unsigned count below 0.
            const uint32_t moved = std::min<uint32_t>(Result.ringsToBank, 7);
            Result.ringsToBank -= moved;
            Result.scoreShown += moved;
        } while (held && Result.ringsToBank > 0);
    } else if (Result.timer > 0) {
        --Result.timer;
    } else {
        return true;
    }
    return false;
}

// FinalWait counts the timer down and then passes to Leave, so the timer must be set together with
// the mode.
void ToFinalWait(uint32_t timer) {
    Result.timer = timer;
    Result.mode = ResultMode::FinalWait;
}

// The packs load between taking the music task down and setting it up again. EndScreen must later
// get the same list to release it.
void SetUpScreen(Task* t, const char* pack, TexList* list) {
    Result.character = static_cast<uint8_t>(CurrentCharacter);
    BankRingsIntoScore(t);
    DestroyMusicTask();
    LoadResultPack(pack, list);
    LoadResultPack("SCORE_BACK", &ScoreBackTexlist);
    InitMusic();
}

// The rings are already in the score, so the count is cleared to keep them from being banked
// again. The task is freed last and must not be used afterwards.
void EndScreen(Task* t, TexList* list) {
    ReleaseTexlistSafe(list);
    ReleaseTexlistSafe(&ScoreBackTexlist);
    RingCount = 0;
    FreeTask(t);
}

// Counts at 60 frames a second, the unit of the mission limits: 1 minute, 2 seconds and 30 frames
// give 3750.
uint32_t StageTimeFrames() {
    return (static_cast<uint32_t>(StageTimer.minutes) * 60 + StageTimer.seconds) * 60 + StageTimer.frames;
}

} // namespace result_parts

using namespace result_parts;

namespace {

constexpr float kLabelX = 96.0f;
// 0x31C7 is 12743, so this and kDefaultProjection hold the same value.
constexpr int32_t kResultProjection = 12743;
constexpr int32_t kDefaultProjection = 0x31C7; // the camera's field of view

// Action-stage states past the set-up.
namespace State {
// Labels to Tally must stay consecutive: the row states are stepped with ++, the number of rows is
// the distance from Labels, and the skip rule tests the range. The values share Result.mode with
// ResultMode and so must avoid 0, 19 and 20.
enum : int8_t {
    Countdown = 1, Records = 2, Labels = 3, TimeRow = 4, RingRow = 5, BonusARow = 6, BonusBRow = 7,
    BonusCRow = 8, Tally = 9, ScoreLine = 10, MissionWait = 11, Evaluate = 12,
};
} // namespace State

TexList ScoreActTexlist;

// Frames the result has waited for the time-bonus pop-up's units.
constexpr uint32_t kTimeBonusWaitMax = 600;
// Lives outside Result, so clearing Result does not reset it; the set-up step does.
uint32_t TimeBonusWait;
TexList ScoreResultTexlist;

// Both ways out of the action screen need this, the normal leave and the lost race.
void ReleaseActionPacks() {
    ReleaseTexlistSafe(&ScoreActTexlist);
    ReleaseTexlistSafe(&ScoreResultTexlist);
    ReleaseTexlistSafe(&ScoreBackTexlist);
}

void DrawLabel(uint32_t texture, float y) { result_parts::DrawLabel(&ScoreActTexlist, texture, kLabelX, y); }

// The rows shown so far: rows 0 (time) to 5 (total).
void DrawActionRows(int32_t rows) {
    if (LogicPassesLeft != 0) return;
    DrawResultPanel(320.0f, 128.0f, 15.0f, 1.5f);
    DrawResultPanel(320.0f, 272.0f, 15.0f, 3.0f);
    DrawResultPanel(320.0f, 384.0f, 15.0f, 0.0f);
    DrawLabel(0, 104.0f);
    DrawLabel(1, 152.0f);
    DrawLabel(2, 224.0f);
    // Gub's second bonus row holds his fishing score in place of a time bonus, so it has a label
    // of its own.
    DrawLabel(Result.character == Character::Gub ? 6 : 3, 274.0f);
    DrawLabel(4, 320.0f);
    DrawLabel(5, 384.0f);
    // The labels are always drawn and rows adds the values from the top: 0 shows none, 3 shows
    // time, rings and the first bonus, 6 also the total.
    if (rows > 0) DrawTimeRecord(320.0f - 32.0f, 96.0f);
    if (rows > 1) DrawNumber(GetRings(), 320.0f, 156.0f, 1000000);
    if (rows > 2) DrawNumber(static_cast<uint32_t>(Result.bonusA), 320.0f, 228.0f, 1000000);
    if (rows > 3) DrawNumber(static_cast<uint32_t>(Result.bonusB), 320.0f, 274.0f, 1000000);
    if (rows > 4) DrawNumber(static_cast<uint32_t>(Result.bonusC), 320.0f, 320.0f, 1000000);
    if (rows > 5) DrawNumber(static_cast<uint32_t>(Result.shownTotal), 320.0f, 384.0f, 1000000);
}

// Usable in the middle of the tally, as CompleteTally settles what is left. The 180 gives
// ScoreLineStep its pause before the rings move.
void EnterScoreLine() {
    CompleteTally();
    Result.timer = 180;
    Result.mode = State::ScoreLine;
}

// The skip buttons end the rows at once, and on the score line shorten the
// wait.
void ApplySkipRule() {
    // The last 10 calls of a wait are left to run out, which also keeps the timer of 10 set below
    // from being cut again.
    if (!Held(kSkipButtons) || Result.timer <= 10) return;
    const int8_t s = Result.mode;
    if ((s >= State::Labels && s <= State::Tally) || s == State::MissionWait) {
        EnterScoreLine();
    } else if (s == State::ScoreLine && Result.timer < 170) {
        if (MissionMode()) {
            ToFinalWait(5);
            Result.evaluationDelay = 20;
        } else {
            CompleteTally();
            // On a boss level Evaluate passes this on as the final wait, 10 calls where the
            // unskipped way gives 60.
            Result.timer = 10;
            Result.mode = State::Evaluate;
        }
    }
}

// Updates the save record in memory only. ResultPoints already includes the bonuses, because
// set-up wrote the full total back to it.
void StoreRecords() {
    const int32_t level = CurrentLevel;
    const int32_t character = CurrentCharacter;
    int32_t index = -1;
    // Here the level alone gives the index; level 0 becomes -1 and stores nothing.
    if (FinalStorySwitch != 0) index = level - 1;
    else if (level >= 1 && level <= Level::LastStage) index = StageRecordIndex(character, level);
    if (index < 0) return;
    // The robot double keeps no stage records of Zibex's.
    if (ZibexSecondFormFlag != 0) return;
    // The fields are reached by byte offset and copied with memcpy, so the buffer needs no
    // particular alignment.
    uint8_t* record = SaveBuffer.bytes;
    // Best scores: 32 i32 from offset 8.
    if (index < 32) {
        int32_t best;
        std::memcpy(&best, record + 8 + 4 * index, 4);
        // Compared in 64 bits, so the signed record and the unsigned points meet by value. An
        // equal score is no new record.
        if (static_cast<int64_t>(best) < static_cast<int64_t>(ResultPoints)) {
            const auto points = static_cast<int32_t>(ResultPoints);
            std::memcpy(record + 8 + 4 * index, &points, 4);
            // Only a better score sets this, not a better time or more rings; the evaluation
            // chooses the voice by it.
            Result.newRecord = 1.0f;
        }
    }
    // Best times: {minutes, seconds, frames} from offset 136, up to the
    // front-end records at 220.
    const bool timed = FinalStorySwitch != 0 || character != Character::Gub;
    // The bound lets indices 0 to 27 through: entry 27 ends exactly at 220, and a higher index
    // would write into what follows.
    if (timed && 136 + 3 * index + 3 <= 220) {
        uint8_t* t = record + 136 + 3 * index;
        const uint32_t t0 = (static_cast<uint32_t>(t[0]) * 60 + t[1]) * 60 + t[2];
        const uint32_t t1 = StageTimeFrames();
        // For Q-702 the longer time is the better one, for the others the shorter.
        if (character == Character::Q702 ? t1 > t0 : t1 < t0) {
            t[0] = StageTimer.minutes;
            t[1] = StageTimer.seconds;
            t[2] = StageTimer.frames;
        }
    }
    // Most rings: 32 i16 from offset 260.
    if (index < 32) {
        int16_t most;
        std::memcpy(&most, record + 260 + 2 * index, 2);
        // Limited before the comparison, so 40000 rings count as 32767 and the stored i16 cannot
        // turn negative.
        const int32_t rings = RingCount > INT16_MAX ? INT16_MAX : RingCount;
        if (most < rings) {
            const auto stored = static_cast<int16_t>(rings);
            std::memcpy(record + 260 + 2 * index, &stored, 2);
        }
    }
}

// The level change is requested before the task goes; t must not be used after FreeTask.
void LeaveResult(Task* t) {
    SetLevelChangeKind(LevelChange::Cleared);
    ReleaseActionPacks();
    RingCount = 0;
    FreeTask(t);
}

// Bit n set means the character has a record for level n. The masks hold 10, 0, 5, 5, 0, 3, 5 and
// 4 bits, 32 together, as many as there are score and ring records. Changing a bit moves the index
// of the later records in saved data.
constexpr uint16_t kLevelMasks[kCharacterCount] = {0x07FE, 0, 0x0354, 0x02F0, 0, 0x1408, 0x1426, 0x110A};

// Time limits of the time mission, in frames, by level 0-12.
constexpr uint32_t kLimitA[13] = {0, 7200, 10800, 10800, 9000, 10800, 18000, 16200, 14400, 18000, 16200, 0, 0};
// kLimitA serves the characters without a case of their own, kLimitB Brakklod, kLimitC Ryn and
// kLimitD Q-702. 3600 frames are one minute.
constexpr uint32_t kLimitB[13] = {0, 0, 0, 0, 3600, 3600, 7200, 3600, 0, 3600, 0, 0, 0};
constexpr uint32_t kLimitC[13] = {0, 0, 0, 7200, 0, 0, 0, 0, 0, 0, 9000, 0, 23400};
constexpr uint32_t kLimitD[13] = {0, 10800, 9000, 0, 0, 10800, 0, 0, 0, 0, 9000, 0, 7200};
// A level outside the table gets 0, as the unused entries do. A "less than" test then never
// passes, while Q-702's "more than" test passes for any time above 0.
uint32_t Limit(const uint32_t (&table)[13], int32_t level) { return level >= 0 && level < 13 ? table[level] : 0; }

int32_t VoiceFor(int32_t character, int32_t row) {
    // Rows: new record, mission failed, cleared or nothing to evaluate.
    switch (character) {
    case Character::Zibex: return row == 0 ? 1497 : row == 1 ? 1496 : 1499;
    case Character::Torvy: return row == 0 ? 1460 : row == 1 ? 1459 : 1462;
    case Character::Brakklod: return row == 0 ? 1447 : row == 1 ? 1446 : 1449;
    case Character::Ryn: return row == 0 ? 1392 : row == 1 ? 1389 : 1391;
    case Character::Gub: return row == 0 ? 1404 : row == 1 ? 1403 : 1406;
    // Characters without a case get -1, which the caller takes as no voice.
    default: return -1;
    }
}

} // namespace

// The first matching test wins, and whatever matches none gets the action screen. Boss levels have
// their own screen only in trial mode. Murko6 is tested apart because it counts with acts 0 and 1,
// the others with act 0 only.
ResultScreen ChooseResultScreen(int32_t level, int32_t act) {
    const bool trial = GameMode == GameModeId::Trial;
    if (level == Level::HammerGame && act == 0) return ResultScreen::Mole;
    if (level == Level::Glacimor && act == 2 && trial && SpecialHudSwitch == 1) return ResultScreen::Board;
    if ((act == 0 && BossLevel(level) && level != Level::Murko6) || (level == Level::Murko6 && act <= 1))
        return trial ? ResultScreen::Boss : ResultScreen::Action;
    if (level == Level::Lumitrack && act <= 5) return ResultScreen::Cart;
    if ((level == Level::NimbrelA || level == Level::NimbrelB) && act == 0) return ResultScreen::Shoot;
    if (level == Level::Dunmarro && act == 0) return ResultScreen::Board;
    return ResultScreen::Action;
}

// Counts the set bits of all earlier characters and then this one's up to the level. Character 2
// at level 4 has 10 + 0 before it and 2 of its own, so the index is 11. A level whose bit is not
// set yields the index of the record before it, so callers must ask for levels the character has.
int32_t StageRecordIndex(int32_t character, int32_t level) {
    if (character < 0 || character >= kCharacterCount || level < 0 || level > 15) return -1;
    int32_t n = 0;
    for (int32_t c = 0; c < character; ++c) n += std::popcount(static_cast<uint32_t>(kLevelMasks[c]));
    // The mask includes the level's own bit: level 4 gives 31, bits 0 to 4.
    n += std::popcount(static_cast<uint32_t>(kLevelMasks[character]) & ((2u << level) - 1));
    return n - 1;
}

Task* CreateResultTask(TaskFunc exec) {
    // Clearing sets mode to 0, which is ResultMode::SetUp, so the new task starts there. A task
    // still running would be thrown back to its set-up, as both use the same Result.
    Result = {};
    return CreateTask(kTaskWork, 5, exec);
}

void ResultTaskExec(Task* t) { ResultScreenDisplay(t); }
void HudTaskDisplay(Task* t) { ResultTaskExec(t); }

void ResultScreenDisplay(Task* t) {
    if (t->work == nullptr) return;
    kvSetPerspective(kResultProjection);
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
    // Chosen anew on each call while the progress stays in Result, so level, act and game mode
    // must not change while a screen runs.
    switch (ChooseResultScreen(CurrentLevel, CurrentAct)) {
    case ResultScreen::Boss: ShowBossResult(t); break;
    case ResultScreen::Mole: ShowMoleResult(t); break;
    case ResultScreen::Board: ShowBoardResult(t); break;
    case ResultScreen::Shoot: ShowShootResult(t); break;
    case ResultScreen::Cart: ShowCartResult(t); break;
    default: ShowActionResult(t); break;
    }
    // The screen may have freed t by now, so nothing from here on may use it.
    kvSetPerspective(kDefaultProjection);
}

void DrawResultPanel(float x, float y, float w, float h) {
    if (LogicPassesLeft != 0) return;
    const float cx = MenuX(x), cy = MenuY(y);
    // Sizes are in steps of 16 around a centre in menu units. A width of 15 and a height of 3 put
    // the corners 256 and 64 from the centre. A height of 0 still leaves them 16 away, with the
    // middle scaled to nothing.
    const float W = (w + 1.0f) * 16.0f, H = (h + 1.0f) * 16.0f;
    constexpr int32_t kQuarter = 0x4000;
    QueuePicture(&ScoreBackTexlist, 0, cx, cy, {kPanelDepth, 4.0f * w, 4.0f * h, 0, true});
    // The corners, from the right-bottom one, and the edges, from the
    // bottom one, each a quarter turn on from the one before.
    const float cornerX[4] = {W, -W, -W, W}, cornerY[4] = {H, H, -H, -H};
    const float edgeX[4] = {0.0f, -W, 0.0f, W}, edgeY[4] = {H, 0.0f, -H, 0.0f};
    for (int32_t i = 0; i < 4; ++i)
        QueuePicture(&ScoreBackTexlist, 1, cx + cornerX[i], cy + cornerY[i], {kPanelDepth, 1.0f, 1.0f, i * kQuarter, true});
    // The odd ones are the left and right edges: turned by a quarter, their length runs up and
    // down, so it is scaled by h.
    for (int32_t i = 0; i < 4; ++i)
        QueuePicture(&ScoreBackTexlist, 2, cx + edgeX[i], cy + edgeY[i],
                     {kPanelDepth, i % 2 == 0 ? w : h, 1.0f, i * kQuarter, true});
}

void DrawTimeValue(uint32_t minutes, uint32_t seconds, uint32_t hundredths, float x, float y) {
    // One digit at scale 2. The parts start at steps 0, 2, 3, 5 and 6, two digits and one
    // separator in turn; from x 288 that is 288, 352, 384, 448 and 480.
    constexpr float step = 16.0f * 2.0f;
    const uint8_t a = HudNumberFlagA::ClampToMaximum | HudNumberFlagA::UseScale;
    // Seconds and hundredths keep their leading zero, minutes do not.
    const uint8_t zeros = a | HudNumberFlagA::LeadingZeros;
    const HudNumberRecord m = {a, HudNumberFlagB::AlignLeft, 99, minutes, MenuX(x), MenuY(y), 2.0f, kWhite};
    const HudNumberRecord s = {zeros, HudNumberFlagB::AlignLeft, 59, seconds, MenuX(x + 3 * step), MenuY(y), 2.0f, kWhite};
    const HudNumberRecord h = {zeros, HudNumberFlagB::AlignLeft, 99, hundredths, MenuX(x + 6 * step), MenuY(y), 2.0f, kWhite};
    const HudNumberRecord sep = {a | HudNumberFlagA::AllSeparators, HudNumberFlagB::AlignLeft, 9, 0, MenuX(x + 2 * step),
                                 MenuY(y), 2.0f, kWhite};
    HudNumberRecord sep2 = sep;
    sep2.x = MenuX(x + 5 * step);
    DrawHudNumberRecord(&m);
    DrawHudNumberRecord(&sep);
    DrawHudNumberRecord(&s);
    DrawHudNumberRecord(&sep2);
    DrawHudNumberRecord(&h);
}

void DrawTimeRecord(float x, float y) {
    // 59 frames convert to 98 hundredths, so the highest time the timer reaches is shown as 99 by
    // this exception.
    const bool full = StageTimer.minutes == 99 && StageTimer.seconds == 59 && StageTimer.frames == 59;
    const auto hundredths = full ? 99u : static_cast<uint32_t>(static_cast<float>(StageTimer.frames) * 1.6666666f);
    DrawTimeValue(StageTimer.minutes, StageTimer.seconds, hundredths, x, y);
}

// Score takes the rings at once; scoreShown and ringsToBank only let the screen catch up. Call it
// once per result, since RingCount is left standing for the ring row and the ring bonus.
void BankRingsIntoScore(Task*) {
    const uint32_t old = Score;
    Result.scoreShown = old;
    Result.ringsToBank = CurrentLevel == Level::Jackorra ? 0 : GetRings();
    // Only what fits under the maximum is banked: 10 points short of it, 50 rings bring 10. A
    // score already above it gets none and is cut to the maximum below.
    if (old + Result.ringsToBank > kMaxScore) Result.ringsToBank = old > kMaxScore ? 0 : kMaxScore - old;
    Score = std::min(old + Result.ringsToBank, kMaxScore);
}

// Frames are ignored. Q-702 earns 25 a second, 4475 for 2:59, and a flat 5000 from 3:00. The
// others get 5000 under a minute, then 5000 less 10 a second: 4400 at 1:00 and nothing from 8:20.
float GetTimeBonus() {
    const uint32_t s = static_cast<uint32_t>(StageTimer.minutes) * 60 + StageTimer.seconds;
    if (CurrentCharacter == Character::Q702) return StageTimer.minutes < 3 ? static_cast<float>(s * 25) : 5000.0f;
    if (StageTimer.minutes == 0) return 5000.0f;
    // The test comes before the subtraction, which is unsigned and would wrap below 0.
    return s * 10 >= 5000 ? 0.0f : static_cast<float>(5000 - s * 10);
}

// An action stage's three missions, by the number of their emblems: the time
// mission, the second (rings; Brakklod takes no hint, Gub lands a fish of
// 1000) and the third, cleared by reaching the end.
enum StageMission : int32_t { kTimeMission = 0, kRingsMission = 1, kClearMission = 2 };

int32_t CheckStageMission(int32_t mission, int32_t character, int32_t level) {
    const uint32_t t = StageTimeFrames();
    switch (mission) {
    case kTimeMission:
        switch (character) {
        // Nothing to test here: a race that was not won leaves the action screen during its
        // countdown and is not evaluated.
        case Character::Torvy: return 1;
        case Character::Brakklod: return t <= Limit(kLimitB, level);
        case Character::Ryn: return t <= Limit(kLimitC, level);
        // Q-702 has to last longer than the limit, where the others have to stay within it.
        case Character::Q702: return t > Limit(kLimitD, level);
        case Character::Gub: return GubBiggestFishWeight() >= 2000;
        default: return t < Limit(kLimitA, level);
        }
    case kRingsMission:
        if (character == Character::Brakklod) return StageHintUseCount == 0; // no hint taken
        if (character == Character::Gub) return GubBiggestFishWeight() >= 1000;
        return GetRings() >= 50;
    case kClearMission: return 1;
    default: return 0;
    }
}

int32_t CheckCartMission(int32_t character, int32_t mission) {
    switch (character) {
    case Character::Zibex: case Character::Torvy: case Character::Brakklod: case Character::Ryn: case Character::Q702: case Character::Gub: break;
    default: return 0;
    }
    if (mission == 0) {
        const CartRaceTime t = GetCartRaceTotalTimeDigits();
        // In hundredths, so exactly ten minutes, 60000, still passes.
        return (t.minutes * 60 + t.seconds) * 100 + t.hundredths < 60001;
    }
    return mission == 1;
}

int32_t CheckMiniGameMission(int32_t level, int32_t mission, int32_t character) {
    const uint32_t p = ResultPoints;
    if (level == Level::Lumitrack) return CheckCartMission(character, mission);
    if (level == Level::Dunmarro || (level == Level::Glacimor && GameMode == GameModeId::Trial)) {
        if (character != Character::Zibex && character != Character::Torvy) return 0;
        // These two boards have only a points mission and a clear mission; any other number fails.
        return mission == 0 ? p >= 10000 : mission == 1;
    }
    switch (mission) {
    case 1: return 1;
    case 2: return p >= 999999;
    case 0:
        return p >= (level == Level::HammerGame ? 3000u
                     : level == Level::NimbrelA ? 8000u
                     : level == Level::NimbrelB ? 20000u
                                                : 9000u);
    default: return 0;
    }
}

// Steps through evaluationState: 0 picks and checks a mission, 1 shows the outcome, 2 waits for
// the emblem display, 4 waits when no mission was open, and 5 hands over to the final wait.
void EvaluateStageMission(Task*) {
    // The first 19 calls only count; the work starts with the 20th.
    if (++Result.evaluationDelay <= 19) return;
    const int32_t level = CurrentLevel;
    const int32_t character = CurrentCharacter;
    const bool action = !MiniGameLevel(level);
    switch (Result.evaluationState) {
    case 0: {
        int32_t mission = -1;
        // Takes the open mission with the highest number, so clearing the stage is awarded before
        // rings and time. One result handles one mission, even if others were met as well.
        for (int32_t m = action ? 2 : 1; m >= 0; --m) {
            if (!TestEmblem(&SaveBuffer, character, level, m)) {
                mission = m;
                break;
            }
        }
        if (mission >= 0) {
            ShowStageMissionAgain();
            Result.evaluationState = 1;
        } else {
            Result.evaluationState = 4;
        }
        // With no mission open, mission 0 is checked only to have a value; no emblem can follow,
        // as the award needs mission to be 0 or more.
        const int32_t m = mission < 0 ? 0 : mission;
        const int32_t r = action ? CheckStageMission(m, character, level) : CheckMiniGameMission(level, m, character);
        // -1 wraps to the largest unsigned value here. State 1, which reads it back, is entered
        // only with a real mission.
        Result.timer = static_cast<uint32_t>(mission);
        Result.shownTotal = static_cast<float>(r);
        // A mini-game starts at the limit, so the next state passes at once, without the window or
        // its 150 calls.
        Result.evaluationCounter = action ? 0 : 150;
        if (level != Level::HammerGame && level != Level::Lumitrack && level != Level::NimbrelA) {
            // A new record outranks a failed mission, and having no open mission counts as
            // cleared.
            const int32_t row = Result.newRecord != 0.0f ? 0 : (mission >= 0 && r == 0) ? 1 : 2;
            if (character == Character::Zibex && FinalStorySwitch != 0) {
                PlayVoice(2044);
            } else if (const int32_t voice = VoiceFor(character, row); voice >= 0) {
                Sound(voice);
            }
        }
        // Awarded before any display, so the threshold check in the next state already finds the
        // emblem in the save record.
        if (r == 1 && mission >= 0) SetEmblem(&SaveBuffer, character, level, mission);
        break;
    }
    case 1: {
        const auto mission = static_cast<int32_t>(Result.timer);
        const int32_t r = Result.shownTotal != 0.0f ? 1 : 0;
        if (action && LogicPassesLeft == 0) {
            DrawResultPanel(320.0f, 240.0f, 10.0f, 7.0f);
            const PictureLook centred = {kPanelDepth + 1.0f, 1.0f, 1.0f, 0, true};
            QueuePicture(&ScoreResultTexlist, 0, MenuX(320.0f), MenuY(160.0f), centred);
            // Missions 0 to 2 use pictures 1 to 3; the outcome below is picture 4 for failed and 5
            // for cleared.
            QueuePicture(&ScoreResultTexlist, static_cast<uint32_t>(mission + 1), MenuX(320.0f), MenuY(232.0f), centred);
            QueuePicture(&ScoreResultTexlist, static_cast<uint32_t>(4 + r), MenuX(TextLanguage == 0 ? 400.0f : 420.0f),
                         MenuY(312.0f), centred);
        }
        if (++Result.evaluationCounter < 150) break;
        if (r == 0) {
            Result.evaluationState = 5;
            break;
        }
        Result.evaluationState = 2;
        Result.evaluationCounter = 0;
        DestroyMusicTask();
        CreateEmblemGetDisplay();
        InitMusic();
        if (CheckEmblemUnlockThreshold()) StartUnlockMessage();
        break;
    }
    case 2:
        // Both must hold: 30 calls have passed and no unlock message is still up.
        if (++Result.evaluationCounter >= 30 && !IsUnlockMessageActive()) Result.evaluationState = 5;
        break;
    case 3:
        if (++Result.evaluationCounter >= 90) Result.evaluationState = 5;
        break;
    case 4:
        if (++Result.evaluationCounter >= 120) Result.evaluationState = 5;
        break;
    default: ToFinalWait(2); break;
    }
}

void ShowActionResult(Task* t) {
    // Runs before the switch, so a step it changes to is already carried out in this call.
    ApplySkipRule();
    const int32_t level = CurrentLevel;
    switch (Result.mode) {
    case ResultMode::SetUp: {
        Result.character = static_cast<uint8_t>(CurrentCharacter);
        BankRingsIntoScore(t);
        Result.timer = 180;
        Result.bonusA = static_cast<float>(EnemyBonus) + (BossLevel(level) ? 1000.0f : 0.0f);
        const int32_t c = CurrentCharacter;
        const bool zibexBonus = c == Character::Zibex && (level == Level::Tidemarl || level == Level::Gusteryn ||
                                                                (level >= Level::Vinecrypt && level <= Level::Forgemaw));
        const bool torvyBonus = c == Character::Torvy && (level == Level::Gusteryn || level == Level::Glacimor || level == Level::Jackorra);
        // Done ahead of GetTimeBonus and of the time records, both of which read StageTimer, and
        // only while the level's third emblem is open.
        if ((zibexBonus || torvyBonus) && !TestEmblem(&SaveBuffer, c, level, 2)) AddTimeSeconds(10);
        Result.bonusB = c == Character::Gub ? static_cast<float>(GubFishingScore()) + 500.0f : GetTimeBonus();
        Result.bonusC = static_cast<float>(GetRings()) * 10.0f;
        // Bonuses of 300, 4400 and 200 with 1000 points give 5900. The 1000 has no row and joins
        // the shown total when the tally is completed.
        Result.totalLeft = Result.bonusA + Result.bonusB + Result.bonusC + static_cast<float>(ResultPoints);
        // ResultPoints becomes the full total, so this step must run only once or the bonuses
        // would count twice.
        ResultPoints = static_cast<uint32_t>(Result.totalLeft);
        Result.shownTotal = 0.0f;
        // Mission mode goes straight to the score line and so stores no records and shows no row
        // by row build-up.
        Result.mode = MissionMode() ? State::MissionWait : State::Countdown;
        TimeBonusWait = 0;
        DestroyMusicTask();
        LoadResultPack("SCORE_ACT", &ScoreActTexlist);
        LoadResultPack("SCORE_RESULT", &ScoreResultTexlist);
        LoadResultPack("SCORE_BACK", &ScoreBackTexlist);
        InitMusic();
        break;
    }
    case State::Countdown:
        // Once at 0 the timer stays there, so the tests below run again on each call until the
        // mode changes.
        if (Result.timer > 0 && --Result.timer > 0) break;
        if (CurrentCharacter == Character::Torvy && GetRaceState() != 1) {
            // A lost race shows no screen.
            ReleaseActionPacks();
            SetLevelChangeKind(LevelChange::RestartInPlace);
            FreeTask(t);
            return;
        }
        // Q-702's last bonus seconds are still being paid: wait for them,
        // at most 600 frames, and drop what is left after that.
        if (CurrentCharacter == Character::Q702 && TimerBonusLiveCount > 0 && TimeBonusWait < kTimeBonusWaitMax) {
            ++TimeBonusWait;
            break;
        }
        Result.mode = State::Records;
        Result.timer = 60;
        break;
    case State::Records:
        // The mode moves on in the same call, so the records are stored just once.
        StoreRecords();
        Result.mode = State::Labels;
        break;
    case State::Labels:
        DrawActionRows(0);
        if (Result.timer > 0 && --Result.timer > 0) break;
        Sound(5);
        Result.mode = State::TimeRow;
        Result.timer = 20;
        break;
    case State::TimeRow:
    case State::RingRow:
    case State::BonusARow:
    case State::BonusBRow:
    case State::BonusCRow: {
        // TimeRow gives 1 and BonusCRow 5, the number of values shown.
        const int32_t rows = Result.mode - State::Labels;
        DrawActionRows(rows);
        if (Result.timer > 0 && --Result.timer > 0) break;
        Sound(5);
        if (Result.mode == State::BonusCRow) {
            Result.timer = 60;
            Result.shownTotal = 0.0f;
        } else {
            Result.timer = 20;
        }
        ++Result.mode;
        break;
    }
    case State::Tally:
        DrawActionRows(6);
        // Passes only if there was nothing to count, and then holds the empty total for 60 calls.
        // Otherwise the branch below leaves for the score line as soon as the rows are empty.
        if (Result.bonusA <= 0.0f && Result.bonusB <= 0.0f && Result.bonusC <= 0.0f && Result.totalLeft <= 0.0f) {
            if (Result.timer > 0 && --Result.timer > 0) break;
            Result.mode = State::ScoreLine;
            Result.timer = 180;
            break;
        }
        // A time bonus of 5000 takes 61 calls, sixty of 83 and one of 20.
        RunTally({46.0f, 83.0f, 7.0f, 1.0f});
        if (TallyDone()) EnterScoreLine();
        break;
    case State::ScoreLine:
        DrawActionRows(6);
        DrawScoreLine();
        if (!ScoreLineStep()) break;
        if (MissionMode()) {
            ToFinalWait(5);
            Result.evaluationDelay = 20;
        } else {
            Result.mode = State::Evaluate;
            Result.timer = 60;
        }
        break;
    case State::MissionWait:
        if (Result.timer > 0 && --Result.timer > 0) break;
        Result.mode = State::ScoreLine;
        Result.timer = 180;
        break;
    case State::Evaluate:
        // Boss levels have no missions to evaluate; what is left on the timer becomes the final
        // wait.
        if (BossLevel(level)) ToFinalWait(Result.timer);
        else EvaluateStageMission(t);
        break;
    case ResultMode::FinalWait:
        if (Result.timer > 0 && --Result.timer > 0) break;
        Result.mode = ResultMode::Leave;
        break;
    case ResultMode::Leave: LeaveResult(t); break;
    default: break;
    }
}
