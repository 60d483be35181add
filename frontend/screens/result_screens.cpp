// The result screens of the boss trials, the hammer game, the sandboard
// runs, the shooting stage and the cart race. They run in the result task
// with its work fields, panels, number rows and score line.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>

#include "core/draw/drawing.h"
#include "core/draw/sprites.h"
#include "core/flow/game_mode.h"
#include "core/flow/game_state.h"
#include "core/flow/save/save_file.h"
#include "core/flow/story/story_state.h"
#include "core/frame.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "frontend/menus/menus.h"
#include "frontend/hud/counters.h"
#include "frontend/progress/emblems.h"
#include "frontend/screens/result.h"
#include "frontend/screens/result_parts.h"
#include "host/trace.h"
#include "platform/sound/music.h"
#include "stages/hammer/hammer.h"
#include "stages/lumitrack/lumitrack.h"

using namespace result_parts;

// Filled one entry per fight by ShowBossResult and summed whole by SumBossTimes. An entry left
// over from an earlier run would count towards the total, so the table has to be zero before the
// first fight of a run.
BossTimeEntry BossTimeTable[kBossTimeEntries];
// The hammer screen reads entries 0 and 1 as hits times points, for rows A and B. Row C isn't read
// from here but worked out from what the score lacks.
HammerResultPair HammerResultCounters[3];

void ClearBossTimeTable() { std::memset(BossTimeTable, 0, sizeof BossTimeTable); }

namespace {

// Each screen's states past the set-up; 19 and 20 are the shared final
// wait and leave.
namespace Boss {
// ApplySkip compares states with < and >, so the skippable states have to stay in one unbroken run
// of ascending values, here Background to Total.
enum : int8_t { Countdown = 1, Background = 3, Rows = 4, Total = 5, ScoreLine = 6 };
}
namespace Mole {
// StepBonusRows finds the rows by arithmetic from Labels: +1 to +3 are rows A to C and the next
// value is the tally. These five have to stay consecutive.
enum : int8_t { Countdown = 1, Labels = 2, RowA = 3, RowB = 4, RowC = 5, Tally = 6, ScoreLine = 7, Evaluate = 8 };
}
namespace Board {
// Labels to Tally follow the same consecutive pattern as in Mole. MissionWait comes right after
// Tally so that one skip range, Labels to MissionWait, covers both ways to the score line.
enum : int8_t {
    Countdown = 1, Labels = 2, RowA = 3, RowB = 4, RowC = 5, Tally = 6, MissionWait = 7, ScoreLine = 8, Evaluate = 9
};
}
namespace Shoot {
enum : int8_t { Labels = 1, ScoreRow = 2, RateRow = 3, ScoreLine = 4, Evaluate = 5 };
}
namespace Cart {
enum : int8_t { Countdown = 1, Wait = 2, Labels = 3, Laps = 4, Total = 5, ScoreLine = 6, Evaluate = 7 };
}

constexpr float kRowX = 320.0f;
constexpr float kLabelX = 96.0f;
constexpr uint32_t kMaxRow = 1000000;
constexpr uint32_t kLapCount = 3;

TexList ScoreBossTexlist;
TexList ScoreMoleTexlist;
TexList ScoreBoardTexlist;
TexList ScoreShootTexlist;
TexList ScoreCartTexlist;

// A state change that is heard: used when a new row or the total appears. GoTo makes the same
// change silently.
void NextRow(int8_t state, uint32_t timer) {
    Sound(5);
    Result.mode = state;
    Result.timer = timer;
}

// The shared end: the final wait, then the level change (when the screen
// asks for one) and the task gone.
void FinalWaitThenLeave(Task* t, TexList* list, bool changeLevel) {
    // Leaving takes a call of its own: the call in which the wait runs out only switches the
    // state, and the next one ends the screen. In any other state nothing happens.
    if (Result.mode == ResultMode::FinalWait) {
        if (!CountDown()) Result.mode = ResultMode::Leave;
    } else if (Result.mode == ResultMode::Leave) {
        // The level change is asked for first because EndScreen frees the task, after which the
        // screen must not touch it.
        if (changeLevel) SetLevelChangeKind(LevelChange::Cleared);
        EndScreen(t, list);
    }
}

void GoTo(int8_t state, uint32_t timer) {
    Result.mode = state;
    Result.timer = timer;
}

// The skip rule of every screen: from a row state straight to the score
// line, and on the score line the rest of the wait cut short.
void ApplySkip(int8_t firstRow, int8_t lastRow, int8_t scoreLine, int8_t afterScoreLine) {
    // A timer of 10 or less ignores the buttons. This also keeps a held button from acting again
    // after the score line was cut, since that cut leaves the timer at exactly 10.
    if (!Held(kSkipButtons) || Result.timer <= 10) return;
    const int8_t s = Result.mode;
    if (s >= firstRow && s <= lastRow) {
        // The tally may be half done or not begun, so the rest is moved into the total before the
        // score line shows it. The callers run this before their switch, so the new state is
        // already drawn in the same call.
        CompleteTally();
        Result.timer = 180;
        Result.mode = scoreLine;
    } else if (s == scoreLine && Result.timer < 170) {
        CompleteTally();
        Result.timer = 10;
        Result.mode = afterScoreLine;
    }
}

// ---- boss trials ----

constexpr uint32_t kBossFights[kCharacterCount] = {5, 0, 3, 3, 0, 1, 2, 1};

// A character outside the table counts as having 0 fights, like those with a 0 in it.
// ShowBossResult then finds no further fight to wait for and goes straight on to the total.
uint32_t BossFights(int32_t character) {
    return character >= 0 && character < kCharacterCount ? kBossFights[character] : 0;
}

// The caption of each fight row, by character.
uint32_t BossCaption(int32_t character, uint32_t row) {
    // Row indexes these short tables directly, so it has to stay below the character's number of
    // fights. DrawBossRows keeps to that by looping only up to BossFights.
    static constexpr uint8_t kTorvy[] = {1, 2, 5};
    static constexpr uint8_t kBrakklod[] = {6, 2, 3};
    static constexpr uint8_t kQ702[] = {8, 9};
    switch (character) {
    case Character::Zibex: return row;
    case Character::Torvy: return kTorvy[row];
    case Character::Brakklod: return kBrakklod[row];
    case Character::Ryn: return 7;
    case Character::Q702: return kQ702[row];
    default: return 3;
    }
}

// Times run at 60 frames a second: 1 minute, 23 seconds and 30 frames give (60 + 23) * 60 + 30 =
// 5010.
uint32_t EntryFrames(const BossTimeEntry& e) {
    return (static_cast<uint32_t>(e.minutes) * 60 + static_cast<uint32_t>(e.seconds)) * 60 +
           static_cast<uint32_t>(e.frames);
}

// Turns the frames within a second into hundredths (100 / 60) and cuts the fraction off: 1 frame
// shows as 1, 40 as 66 and 59 as 98.
uint32_t ShownHundredths(int32_t frames) { return static_cast<uint32_t>(static_cast<float>(frames) * 1.6666666f); }

// Both sums are kept because each fight's hundredths are cut off before adding. Two fights of 1
// frame each give 2 hundredths here, while their 2 frames converted together would give 3.
struct BossTotal {
    uint32_t frames;     // T: the fights' frames summed
    uint32_t hundredths; // H: their shown hundredths summed
};

BossTotal SumBossTimes() {
    BossTotal total = {0, 0};
    // Runs over the whole table rather than the character's fights; entries that are zero add
    // nothing.
    for (const BossTimeEntry& e : BossTimeTable) {
        total.frames += EntryFrames(e);
        total.hundredths += ShownHundredths(e.frames);
    }
    return total;
}

// Gives the character's table of three records, best first, each three bytes long: minutes,
// seconds, frames. Null means the character keeps no records, and the caller then skips the
// ranking.
uint8_t* BossRecordTable(int32_t character) {
    // The final story and the robot double each keep one table of their own.
    if (FinalStorySwitch != 0 || ZibexSecondFormFlag != 0) return SaveBuffer.bytes + SaveOffset::TimeRecordB;
    // Closes the gaps left by the characters without a table, so the tables lie back to back, 9
    // bytes each. Index 3 has slot 2 and starts 18 bytes in.
    static constexpr int8_t kSlot[kCharacterCount] = {0, -1, 1, 2, -1, 3, 4, 5};
    if (character < 0 || character >= kCharacterCount || kSlot[character] < 0) return nullptr;
    return SaveBuffer.bytes + SaveOffset::TimeRecords + 9 * kSlot[character];
}

uint32_t RecordFrames(const uint8_t* t) { return (static_cast<uint32_t>(t[0]) * 60 + t[1]) * 60 + t[2]; }

// Minutes and seconds come from the summed frames, the last two digits from the summed hundredths.
// Two fights of 40 frames make 80 frames and 66 + 66 = 132 hundredths, drawn as 0:01 and 32.
void BossTimeDraw(uint32_t frames, uint32_t hundredths, float y) {
    DrawTimeValue(frames / 3600, frames % 3600 / 60, hundredths % 100, kRowX - 32.0f, y);
}

float BossRowY(uint32_t row) { return 96.0f + 48.0f * static_cast<float>(row); }
constexpr float kBossTotalY = 360.0f;

// The background, the captions, the fight rows shown so far and the total.
void DrawBossRows(int32_t character, uint32_t rows, bool total) {
    // Drawing waits for the last logic pass, so a frame that runs several passes queues the rows
    // once. The other row drawers here start with the same test.
    if (LogicPassesLeft != 0) return;
    const uint32_t fights = BossFights(character);
    // Centres the panel on the fight rows and sizes it by their number: 3 fights put it at y =
    // 144, the height of the middle row, with 4.5 as its last argument.
    DrawResultPanel(320.0f, 96.0f + 24.0f * static_cast<float>(fights - 1), 15.0f,
                    1.5f * static_cast<float>(fights));
    DrawResultPanel(320.0f, kBossTotalY + 8.0f, 15.0f, 0.0f);
    for (uint32_t r = 0; r < fights; ++r) DrawLabel(&ScoreBossTexlist, BossCaption(character, r), kLabelX, BossRowY(r));
    DrawLabel(&ScoreBossTexlist, 10, kLabelX, kBossTotalY);
    // The second bound keeps the read inside the table even if a character had more fights than
    // there are entries.
    for (uint32_t r = 0; r < rows && r < kBossTimeEntries; ++r) {
        const BossTimeEntry& e = BossTimeTable[r];
        DrawTimeValue(static_cast<uint32_t>(e.minutes), static_cast<uint32_t>(e.seconds), ShownHundredths(e.frames),
                      kRowX - 32.0f, BossRowY(r));
    }
    if (total) {
        const BossTotal t = SumBossTimes();
        BossTimeDraw(t.frames, t.hundredths, kBossTotalY);
    }
}

// ---- the hammer game, the sandboard and the shooting stage rows ----

float MoleRowY(int32_t row) { return 176.0f + 48.0f * static_cast<float>(row); }

// Rows A, B, C and the total as far as shown (rows 0-4).
void DrawBonusRows(TexList* list, int32_t rows, float (*rowY)(int32_t)) {
    // rows is how far the screen has come: 0 shows only the labels, 1 to 3 add the values of A, B
    // and C, and 4 adds the running total.
    if (LogicPassesLeft != 0) return;
    DrawResultPanel(320.0f, rowY(1), 15.0f, 4.5f);
    DrawResultPanel(320.0f, rowY(3) + 16.0f, 15.0f, 0.0f);
    for (int32_t r = 0; r < 4; ++r) DrawLabel(list, static_cast<uint32_t>(r), kLabelX, rowY(r) + (r == 3 ? 16.0f : 0.0f));
    const float values[3] = {Result.bonusA, Result.bonusB, Result.bonusC};
    for (int32_t r = 0; r < 3 && r < rows; ++r) DrawNumber(static_cast<uint32_t>(values[r]), kRowX, rowY(r), kMaxRow);
    // The total can dip below zero during a tally that counts row C out, and a negative float must
    // not be converted to an unsigned number, so it is held at 0.
    if (rows > 3) DrawNumber(static_cast<uint32_t>(std::max(Result.shownTotal, 0.0f)), kRowX, rowY(3) + 16.0f, kMaxRow);
}

// The row states shared by the hammer and the sandboard screens: labels,
// rows A, B and C 20 frames apart, then the tally into the total.
void StepBonusRows(TexList* list, float (*rowY)(int32_t), int8_t labels, const TallySteps& steps, int8_t scoreLine) {
    const int8_t s = Result.mode;
    if (s == labels) {
        DrawBonusRows(list, 0, rowY);
        if (!CountDown()) NextRow(static_cast<int8_t>(labels + 1), 20);
    } else if (s <= labels + 3) {
        // The distance from the labels state is the number of rows to show: with labels at 2,
        // state 4 draws rows A and B.
        const int32_t rows = s - labels;
        DrawBonusRows(list, rows, rowY);
        if (CountDown()) return;
        if (rows < 3) {
            NextRow(static_cast<int8_t>(s + 1), 20);
        } else {
            // The 60 frames put the timer above the 10 at which ApplySkip stops answering, so the
            // tally can be skipped too.
            NextRow(static_cast<int8_t>(s + 1), 60);
            // The total is first drawn in the next state, so it has to start from zero here,
            // before any step has been added.
            Result.shownTotal = 0.0f;
        }
    } else {
        // Anything past row C counts as the tally. The rows are drawn before the step is taken, so
        // the first tally frame still shows the untouched values.
        DrawBonusRows(list, 4, rowY);
        RunTally(steps);
        if (!TallyDone()) return;
        CompleteTally();
        Result.timer = 180;
        Result.mode = scoreLine;
    }
}

void ShootScoreRank(int32_t character) {
    // Zibex and Torvy fly the shooting stage; each keeps three scores per level.
    int32_t index = -1;
    if (character == Character::Zibex) index = 0;
    if (character == Character::Torvy) index = 1;
    if (index < 0) return;
    // Three 32-bit scores take 12 bytes per character. The default level uses 324 to 347 and
    // NimbrelB 348 to 371, so the two blocks touch and neither can grow.
    const uint32_t base = (CurrentLevel == Level::NimbrelB ? 348u : 324u) + 12u * static_cast<uint32_t>(index);
    int32_t best[3];
    // The save is a plain byte array, so the scores are copied out and back rather than read
    // through an integer pointer.
    std::memcpy(best, SaveBuffer.bytes + base, sizeof best);
    const auto score = static_cast<int32_t>(ResultPoints);
    // The new score can only push out third place and then climbs by swaps. With 500, 300, 100
    // stored, 400 gives 500, 300, 400 and then 500, 400, 300. An equal score doesn't move past the
    // older one.
    if (score > best[2]) best[2] = score;
    if (best[2] > best[1]) std::swap(best[2], best[1]);
    if (best[1] > best[0]) std::swap(best[1], best[0]);
    std::memcpy(SaveBuffer.bytes + base, best, sizeof best);
}

void DrawShootRows(int32_t rows) {
    if (LogicPassesLeft != 0) return;
    DrawResultPanel(320.0f, 232.0f, 15.0f, 4.0f);
    DrawLabel(&ScoreShootTexlist, 0, kLabelX, 192.0f);
    DrawLabel(&ScoreShootTexlist, 1, kLabelX, 272.0f);
    if (rows > 0) DrawNumber(static_cast<uint32_t>(Result.bonusA), 320.0f + 32.0f, 240.0f - 48.0f, 99999);
    if (rows > 1) DrawNumber(static_cast<uint32_t>(Result.bonusB), 320.0f + 144.0f, 240.0f + 32.0f, 100);
}

// ---- the cart race ----

struct RaceTime {
    uint8_t minutes, seconds, hundredths;
};

RaceTime FromPacked(const CartRaceTime& t) { return {t.minutes, t.seconds, t.hundredths}; }

RaceTime LapTime(uint32_t lap) { return FromPacked(GetCartRaceLapTimeDigits(static_cast<int32_t>(lap))); }

RaceTime TotalTime() { return FromPacked(GetCartRaceTotalTimeDigits()); }

void DrawRaceTime(const RaceTime& t, float x, float y) { DrawTimeValue(t.minutes, t.seconds, t.hundredths, x, y); }

void DrawCartRows(uint32_t laps, bool total) {
    if (LogicPassesLeft != 0) return;
    DrawResultPanel(320.0f, 176.0f, 15.0f, 4.0f);
    DrawResultPanel(320.0f, 240.0f + 104.0f, 15.0f, 0.0f);
    DrawLabel(&ScoreCartTexlist, 0, kLabelX, 112.0f);
    DrawLabel(&ScoreCartTexlist, 1, kLabelX, 240.0f + 96.0f);
    // A lap's label appears together with its time, unlike the boss captions, which are all drawn
    // from the start. Laps beyond the third are ignored.
    for (uint32_t l = 0; l < laps && l < kLapCount; ++l) {
        DrawLabel(&ScoreCartTexlist, 2, kLabelX + 16.0f, 144.0f + 40.0f * static_cast<float>(l));
        DrawRaceTime(LapTime(l), 320.0f - 32.0f, 144.0f + 40.0f * static_cast<float>(l));
    }
    if (total) DrawRaceTime(TotalTime(), 320.0f - 32.0f, 240.0f + 96.0f);
}

} // namespace

// Runs once after each fight, while BossFightIndex and the time table carry over between runs.
// Only the run after the last fight goes on to music, records and rows; the earlier ones store
// their time and leave.
void ShowBossResult(Task* t) {
    ApplySkip(Boss::Background, Boss::Total, Boss::ScoreLine, ResultMode::FinalWait);
    const int32_t character = CurrentCharacter;
    switch (Result.mode) {
    case ResultMode::SetUp: {
        SetUpScreen(t, "SCORE_BOSS", &ScoreBossTexlist);
        // A fight beyond the table is neither stored nor counted, so the index never passes the
        // end.
        if (BossFightIndex < kBossTimeEntries) {
            BossTimeTable[BossFightIndex] = {StageTimer.minutes, StageTimer.seconds, StageTimer.frames};
            if (host::trace::enabled()) {
                host::trace::event("result", "boss fight " + std::to_string(BossFightIndex) + " time " +
                                                 std::to_string(StageTimer.minutes) + ":" +
                                                 std::to_string(StageTimer.seconds) + ":" +
                                                 std::to_string(StageTimer.frames));
            }
            ++BossFightIndex;
        }
        GoTo(Boss::Countdown, 180);
        break;
    }
    case Boss::Countdown: {
        if (CountDown()) break;
        // The index already counts the fight just stored. With 3 fights, the runs that find 1 and
        // 2 here leave for the next fight, and the run that finds 3 goes on to the total.
        if (BossFightIndex < BossFights(character)) {
            // More fights to come: the game goes on to the next one.
            Result.mode = ResultMode::Leave;
            break;
        }
        SetMusic(75);
        const BossTotal total = SumBossTimes();
        // The ranked time keeps the whole seconds of the summed frames but takes its last part
        // from the shown hundredths, rounded up: 80 frames with 132 hundredths give 60 +
        // ceil(19.2) = 80. At 99 hundredths the result is 60, which carries into the seconds
        // below.
        const uint32_t frames = total.frames / 60 * 60 +
                                static_cast<uint32_t>(std::ceil(static_cast<float>(total.hundredths % 100) * 0.6f));
        if (uint8_t* table = BossRecordTable(character)) {
            // For Q702 a longer time ranks higher, for everyone else a shorter one. Both the
            // replacement and the sorting go through better, so they can't disagree.
            const bool larger = character == Character::Q702;
            auto better = [larger](uint32_t a, uint32_t b) { return larger ? a > b : a < b; };
            uint8_t* third = table + 6;
            if (better(frames, RecordFrames(third))) {
                // Minutes are capped to fit their byte; seconds and frames stay below 60 by the
                // division.
                third[0] = static_cast<uint8_t>(std::min<uint32_t>(frames / 3600, 255));
                third[1] = static_cast<uint8_t>(frames % 3600 / 60);
                third[2] = static_cast<uint8_t>(frames % 60);
            }
            // Only third place can be out of order, so two swaps at most bring it up. The strict
            // comparison leaves the older of two equal times ahead.
            for (int32_t i = 2; i > 0; --i) {
                uint8_t* lower = table + 3 * i;
                uint8_t* upper = table + 3 * (i - 1);
                if (better(RecordFrames(lower), RecordFrames(upper))) std::swap_ranges(lower, lower + 3, upper);
            }
        }
        GoTo(Boss::Background, 60);
        break;
    }
    case Boss::Background:
        DrawBossRows(character, 0, false);
        if (CountDown()) break;
        // From here evaluationCounter is the number of fight rows shown. The Rows state repeats
        // itself with one more row until all fights are up.
        Result.evaluationCounter = 1;
        NextRow(Boss::Rows, 30);
        break;
    case Boss::Rows:
        DrawBossRows(character, Result.evaluationCounter, false);
        if (CountDown()) break;
        if (Result.evaluationCounter < BossFights(character)) {
            ++Result.evaluationCounter;
            NextRow(Boss::Rows, 30);
        } else {
            NextRow(Boss::Total, 60);
        }
        break;
    case Boss::Total:
        DrawBossRows(character, BossFights(character), true);
        if (CountDown()) break;
        GoTo(Boss::ScoreLine, 180);
        break;
    case Boss::ScoreLine:
        DrawBossRows(character, BossFights(character), true);
        DrawScoreLine();
        if (ScoreLineStep()) ToFinalWait(60);
        break;
    // Takes in both FinalWait and Leave. The early exit from Countdown also arrives here, so every
    // fight ends with the level change.
    default: FinalWaitThenLeave(t, &ScoreBossTexlist, true); break;
    }
}

void ShowMoleResult(Task* t) {
    ApplySkip(Mole::Labels, Mole::Tally, Mole::ScoreLine, Mole::Evaluate);
    switch (Result.mode) {
    case ResultMode::SetUp: {
        SetUpScreen(t, "SCORE_MOLE", &ScoreMoleTexlist);
        Result.bonusA = static_cast<float>(HammerResultCounters[0].hits * HammerResultCounters[0].points);
        Result.bonusB = static_cast<float>(HammerResultCounters[1].hits * HammerResultCounters[1].points);
        // The score already has the penalties taken off, so row C is the difference. With A 500, B
        // 300 and a score of 650, C is 150, and the tally runs 500 + 300 - 150 back to 650. The
        // floor of 0 covers a score above A + B.
        Result.totalLeft = static_cast<float>(ResultPoints);
        // What the penalty targets took away.
        Result.bonusC = std::max(Result.bonusA + Result.bonusB - Result.totalLeft, 0.0f);
        Result.shownTotal = 0.0f;
        GoTo(Mole::Countdown, 120);
        break;
    }
    case Mole::Countdown:
        if (CountDown()) break;
        GoTo(Mole::Labels, 60);
        break;
    case Mole::Labels:
    case Mole::RowA:
    case Mole::RowB:
    case Mole::RowC:
    case Mole::Tally:
        // The last value, -1, makes the tally count row C out of the total instead of into it.
        StepBonusRows(&ScoreMoleTexlist, MoleRowY, Mole::Labels, {46.0f, 46.0f, 46.0f, -1.0f}, Mole::ScoreLine);
        break;
    case Mole::ScoreLine:
        DrawBonusRows(&ScoreMoleTexlist, 4, MoleRowY);
        DrawScoreLine();
        if (ScoreLineStep()) {
            GoTo(Mole::Evaluate, 60);
        }
        break;
    // Called again on every pass while the state lasts; nothing in this function moves on from
    // Evaluate.
    case Mole::Evaluate: EvaluateStageMission(t); break;
    // Handled here rather than in FinalWaitThenLeave because the minigame has to be told to end.
    // The level change isn't asked for on this screen, which is also why the default case passes
    // false.
    case ResultMode::Leave:
        HammerMinigameRequestEnd();
        EndScreen(t, &ScoreMoleTexlist);
        break;
    default: FinalWaitThenLeave(t, &ScoreMoleTexlist, false); break;
    }
}

void ShowBoardResult(Task* t) {
    // The range reaches to MissionWait, so that the wait of mission mode can be skipped like the
    // rows.
    ApplySkip(Board::Labels, Board::MissionWait, Board::ScoreLine, Board::Evaluate);
    switch (Result.mode) {
    case ResultMode::SetUp: {
        SetUpScreen(t, "SCORE_BOARD", &ScoreBoardTexlist);
        Result.bonusA = static_cast<float>(ResultPoints);
        Result.bonusB = GetTimeBonus();
        Result.bonusC = static_cast<float>(GetRings()) * 10.0f;
        Result.totalLeft = Result.bonusA + Result.bonusB + Result.bonusC;
        // The score becomes the full total before the rank is looked up. Row A must be read before
        // this line, or the time and ring bonuses would be counted twice.
        ResultPoints = static_cast<uint32_t>(Result.totalLeft);
        const int32_t place = CurrentLevel == Level::Dunmarro ? GetLevelRankB() : GetLevelRankA();
        Result.newRecord = place == 0 ? 1.0f : 0.0f;
        Result.shownTotal = 0.0f;
        // Mission mode leaves out the row-by-row build-up: it waits 180 frames without drawing and
        // then goes directly to the score line.
        Result.timer = MissionMode() ? 180 : 60;
        Result.mode = MissionMode() ? Board::MissionWait : Board::Countdown;
        break;
    }
    case Board::Countdown:
        if (CountDown()) break;
        GoTo(Board::Labels, 60);
        break;
    case Board::Labels:
    case Board::RowA:
    case Board::RowB:
    case Board::RowC:
    case Board::Tally:
        StepBonusRows(&ScoreBoardTexlist, MoleRowY, Board::Labels, {46.0f, 83.0f, 7.0f, 1.0f}, Board::ScoreLine);
        break;
    case Board::MissionWait:
        if (CountDown()) break;
        // No tally ran on this path, so the whole sum is moved at once; the score line state draws
        // the rows and the total.
        CompleteTally();
        GoTo(Board::ScoreLine, 180);
        break;
    case Board::ScoreLine:
        DrawBonusRows(&ScoreBoardTexlist, 4, MoleRowY);
        DrawScoreLine();
        if (!ScoreLineStep()) break;
        if (MissionMode()) {
            ToFinalWait(5);
        } else {
            GoTo(Board::Evaluate, 60);
        }
        break;
    case Board::Evaluate:
        // In mission mode this state is reached only by skipping the score line, since its normal
        // end goes to the final wait directly. Outside Dunmarro the timer is handed on as it
        // stands: 60 after a full score line, 10 after a skipped one.
        if (MissionMode()) ToFinalWait(5);
        else if (CurrentLevel == Level::Dunmarro) EvaluateStageMission(t);
        else ToFinalWait(Result.timer);
        break;
    default: FinalWaitThenLeave(t, &ScoreBoardTexlist, true); break;
    }
}

void ShowShootResult(Task* t) {
    ApplySkip(Shoot::Labels, Shoot::RateRow, Shoot::ScoreLine, Shoot::Evaluate);
    switch (Result.mode) {
    case ResultMode::SetUp:
        SetUpScreen(t, "SCORE_SHOOT", &ScoreShootTexlist);
        Result.bonusA = static_cast<float>(ResultPoints);
        // The shooting stage keeps its hit ratio, a percentage, in the extra
        // result value.
        Result.bonusB = std::bit_cast<float>(ExtraResultValue);
        // Written as a negated test so that it also catches a value that isn't a number, which the
        // raw bits could hold. Neither that nor a negative may reach the unsigned conversion in
        // DrawShootRows.
        if (!(Result.bonusB >= 0.0f)) Result.bonusB = 0.0f;
        ShootScoreRank(CurrentCharacter);
        GoTo(Shoot::Labels, 60);
        break;
    case Shoot::Labels:
        DrawShootRows(0);
        if (!CountDown()) NextRow(Shoot::ScoreRow, 20);
        break;
    case Shoot::ScoreRow:
        DrawShootRows(1);
        // The ratio row is held for 180 frames because no tally follows it.
        if (!CountDown()) NextRow(Shoot::RateRow, 180);
        break;
    case Shoot::RateRow:
        DrawShootRows(2);
        if (CountDown()) break;
        GoTo(Shoot::ScoreLine, 180);
        break;
    case Shoot::ScoreLine:
        DrawShootRows(2);
        DrawScoreLine();
        if (ScoreLineStep()) {
            GoTo(Shoot::Evaluate, 60);
        }
        break;
    case Shoot::Evaluate: EvaluateStageMission(t); break;
    default: FinalWaitThenLeave(t, &ScoreShootTexlist, true); break;
    }
}

void ShowCartResult(Task* t) {
    ApplySkip(Cart::Labels, Cart::Total, Cart::ScoreLine, Cart::Evaluate);
    switch (Result.mode) {
    case ResultMode::SetUp:
        SetUpScreen(t, "SCORE_CART", &ScoreCartTexlist);
        GoTo(Cart::Countdown, 120);
        break;
    case Cart::Countdown:
        if (CountDown()) break;
        GoTo(Cart::Wait, 60);
        break;
    case Cart::Wait: {
        // The record is updated in the one pass in which this wait runs out; the state changes
        // right after, so a race can't be entered twice.
        if (CountDown()) break;
        const RaceTime total = TotalTime();
        const uint8_t totalDigits[3] = {total.minutes, total.seconds, total.hundredths};
        const CartRaceTime end1 = GetCartRaceTimerDigits(0), end2 = GetCartRaceTimerDigits(1);
        const uint8_t lapEnds[2][3] = {{end1.minutes, end1.seconds, end1.hundredths},
                                       {end2.minutes, end2.seconds, end2.hundredths}};
        // The total goes in together with two lap-end times. A returned place of 0 means first,
        // which marks a new record.
        Result.newRecord = UpdateLevelRecord(totalDigits, lapEnds) == 0 ? 1.0f : 0.0f;
        GoTo(Cart::Labels, 60);
        break;
    }
    case Cart::Labels:
        DrawCartRows(0, false);
        if (CountDown()) break;
        Result.evaluationCounter = 1;
        NextRow(Cart::Laps, 30);
        break;
    case Cart::Laps:
        DrawCartRows(Result.evaluationCounter, false);
        if (CountDown()) break;
        if (Result.evaluationCounter < kLapCount) {
            ++Result.evaluationCounter;
            NextRow(Cart::Laps, 30);
        } else {
            NextRow(Cart::Total, 180);
        }
        break;
    case Cart::Total:
        DrawCartRows(kLapCount, true);
        if (CountDown()) break;
        GoTo(Cart::ScoreLine, 180);
        break;
    case Cart::ScoreLine:
        DrawCartRows(kLapCount, true);
        DrawScoreLine();
        if (!ScoreLineStep()) break;
        GoTo(Cart::Evaluate, 60);
        break;
    case Cart::Evaluate:
        if (CurrentAct == 0 && FinalStorySwitch == 0) {
            EvaluateStageMission(t);
        } else {
            // The final wait of this screen counts up, so it has to start from 0. A start of 60,
            // as other screens use, would end it on its first pass.
            ToFinalWait(0);
        }
        break;
    case ResultMode::FinalWait:
        // The race goes on by itself once the screen is over: it is told
        // so 30 frames in.
        if (++Result.timer <= 30) break;
        SetCartRaceDone();
        EndScreen(t, &ScoreCartTexlist);
        break;
    default: break;
    }
}
