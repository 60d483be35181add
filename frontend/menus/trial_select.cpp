/*
 * Two screens, the stage list and the sub-game list, share one set of functions and differ only by
 * their row in kScreens. The index 0 or 1 found by Which picks that row as well as the matching
 * entry of Works and Tasks. TrialSelectInit builds the list, TrialSelectStep moves through it and
 * asks a question, and on leaving a confirmed entry is stored as the chosen level and act. The
 * display reads the highlighted level's records straight from the save buffer by byte offset. List
 * entries carry the level in the low byte and the act in the high byte.
 */
#include "frontend/menus/trial_select.h"

#include "core/draw/sprites.h"
#include "core/flow/game_mode.h"
#include "core/flow/save/save_file.h"
#include "core/ids.h"
#include "core/task.h"
#include "events/menu_dialog.h"
#include "frontend/menus/menu_toolkit.h"

// Row pictures of pack 11 by level.
static const uint8_t TrialRowPictures[43] = {17, 3,  4,  7,  8,  9,  10, 12, 6,  5,  13, 0,  11, 0,  0,
                                      32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 1,  1,  1,  2,
                                      2,  2,  17, 0,  0,  18, 14, 15, 16, 0,  0,  0,  0};

// First stage record of each character index. Index 5 comes before index 4 in the save: its five
// records are 23 to 27, and index 4 has 28 to 31. Each gap must match the length of that
// character's list.
const uint8_t LevelRecordBase[6] = {0, 10, 15, 20, 28, 23};

namespace {

constexpr RecordLevelEntry kZibexRecords[] = {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5},
                                              {0, 6}, {0, 7}, {0, 8}, {0, 9}, {0, 10}};
constexpr RecordLevelEntry kTorvyRecords[] = {{2, 2}, {0, 4}, {0, 6}, {2, 8}, {1, 9}};
constexpr RecordLevelEntry kBrakklodRecords[] = {{2, 4}, {2, 5}, {2, 6}, {1, 7}, {0, 9}};
constexpr RecordLevelEntry kRynRecords[] = {{1, 3}, {0, 10}, {0, 12}};
constexpr RecordLevelEntry kQ702Records[] = {{0, 1}, {0, 2}, {1, 5}, {2, 10}, {2, 12}};
constexpr RecordLevelEntry kGubRecords[] = {{2, 1}, {1, 3}, {3, 8}, {0, 12}};

// Record slot of each character index 0-5.
constexpr uint32_t kRecordSlot[6] = {0, 1, 2, 3, 5, 4};
// This index has no entry in the six-character tables, so it must be handled before any of them is
// read.
constexpr uint32_t kMetalIndex = 6;
constexpr uint32_t kGubIndex = 4;
// The robot double's stage records are indexed by level.
constexpr int32_t kMetalStageLevels = 11;

// Offsets of the records in the save record.
constexpr uint32_t kScores = 8, kTimes = 136, kWeights = 220, kRings = 260;
// Indexed from level 0 but packed for levels 1 to 10: level 10's score ends at 1244 + 44 = 1288,
// which is where level 1's time starts, 1285 + 3.
constexpr uint32_t kMetalScores = 1244, kMetalTimes = 1285, kMetalRings = 1316;
constexpr uint32_t kHammerScores = 420;
constexpr uint32_t kRaces = 432, kBossTimes = 522, kMetalRace = 1364, kMetalBossTimes = 1379;
// A race record takes 15 bytes, of which the first nine are read as three times. Six of them fill
// 432 to 521, right up to kBossTimes.
constexpr uint32_t kRaceRecordSize = 15, kBossRecordSize = 9;

// Builds the value byte by byte, lowest first, so neither alignment nor the machine's byte order
// matters. A read that would pass the end of the record gives 0.
int32_t Read32(uint32_t at) {
    if (at + 4 > kSaveRecordSize) return 0;
    const uint8_t* p = &SaveBuffer.bytes[at];
    return static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24);
}
int16_t Read16(uint32_t at) {
    if (at + 2 > kSaveRecordSize) return 0;
    return static_cast<int16_t>(SaveBuffer.bytes[at] | SaveBuffer.bytes[at + 1] << 8);
}
void Read3(uint32_t at, uint8_t out[3]) {
    for (uint32_t i = 0; i < 3; ++i) out[i] = at + i < kSaveRecordSize ? SaveBuffer.bytes[at + i] : 0;
}

// Sub-game score tables: three u32 per character index.
struct ScoreTable {
    int32_t level;
    uint32_t offset, metalOffset;
};
// The tables lie 24 bytes apart, room for two characters of 12 bytes each, so index 1 has its
// NimbrelB scores at 348 + 12 = 360. A metalOffset of 0 means there is no table.
constexpr ScoreTable kScoreTables[] = {
    {Level::NimbrelA, 324, 0}, {Level::NimbrelB, 348, 0}, {8, 372, 1340}, {Level::Dunmarro, 396, 1352},
};

int32_t BossLevelOf(uint32_t index) {
    static constexpr int32_t kBoss[7] = {22, 21, 18, 23, 18, 25, 22};
    // The -1 for an unknown index matches no real level, so the caller falls through to the
    // scores.
    return index < 7 ? kBoss[index] : -1;
}

// ---- the screens ----

constexpr float kFadeRate = 0.1f;
constexpr int32_t kTrialMusic = 4;

// What sets one screen apart from the other. The order of kScreens must agree with the hooks in
// Run and with the 0 and 1 passed to Create and Destroy.
struct TrialScreen {
    int32_t screen;
    float depth;
    void (*build)(TrialListResult* out);
    uint8_t trialKind;
    uint32_t voiceSlot;
    uint32_t dialog;
    TaskFunc exec;
};

TrialSelectWork Works[2];
Task* Tasks[2] = {nullptr, nullptr};
// Tells StoreTrialChoice, which takes no task, whose list and cursor to read; Leaving sets it just
// before the call.
int Current = 0;

const TrialScreen kScreens[2] = {
    {MenuScreen::TrialStageSelect, 5800.0f, BuildTrialStageList, TrialKind::Stages, 3, MenuDialogId::StageQuestion,
     TrialStageSelectExec},
    {MenuScreen::TrialSubGameSelect, 5100.0f, BuildSubGameList, TrialKind::SubGames, 4, MenuDialogId::SubGameQuestion,
     SubGameSelectExec},
};

// A null or unknown task counts as the stage list.
int Which(Task* task) { return task != nullptr && task == Tasks[1] ? 1 : 0; }

void Rebuild(TrialSelectWork& w, const TrialScreen& s) {
    s.build(&w.list);
    for (uint32_t i = 0; i < w.list.count; ++i) {
        const uint8_t level = static_cast<uint8_t>(w.list.entries[i] & 0xFF);
        // The check keeps a level outside the table from being used as an index; such a row gets
        // picture 0.
        w.rowPictures[i] = level < Level::ListEnd ? TrialRowPictures[level] : 0;
    }
}

// Only a confirmed entry leaves its code: a cancel back to the character
// select must not leave a trial for the title's exit to start.
void Leaving(Task* task) {
    Current = Which(task);
    if (Works[Current].chosen) StoreTrialChoice();
}

void Run(Task* task, int which) {
    static const MenuScreenHooks hooks[2] = {
        {MenuScreen::TrialStageSelect, kFadeRate, TrialSelectInit, TrialSelectStep, Leaving, nullptr},
        {MenuScreen::TrialSubGameSelect, kFadeRate, TrialSelectInit, TrialSelectStep, Leaving, nullptr},
    };
    RunMenuScreenLifeCycle(task, &Works[which].head, hooks[which]);
}

Task* Create(int which, const MenuScreenArgs* args) {
    Task* t = CreateTask(0, 3, kScreens[which].exec);
    if (t == nullptr) return nullptr;
    t->display = TrialSelectDisplay;
    TrialSelectWork& w = Works[which];
    // Clears chosen as well, so a choice from an earlier visit cannot be stored again.
    w = TrialSelectWork{};
    w.head.back = args->back;
    w.head.next = args->next;
    w.head.depth = kScreens[which].depth;
    ResetMenuListCursor(&w.cursor);
    // Set before the task first runs, because Which finds the screen by comparing task pointers.
    Tasks[which] = t;
    return t;
}

void Destroy(int which) {
    if (Tasks[which] != nullptr) DestroyTask(Tasks[which]);
    // Clearing the pointer makes GetTrialSelectWork answer null, although Works itself stays in
    // memory.
    Tasks[which] = nullptr;
}

} // namespace

// Ordered by record slot, not by character index, so it is read through kRecordSlot. The counts
// must equal the array lengths, since the search has no other bound.
static const RecordLevelList RecordLevelLists[6] = {
    {kZibexRecords, 10}, {kTorvyRecords, 5}, {kBrakklodRecords, 5},
    {kRynRecords, 3},    {kQ702Records, 5},  {kGubRecords, 4},
};

// ---- records ----

int32_t TrialRecordIndex(uint32_t index, int32_t level) {
    if (index >= 6) return -1;
    // The list is picked by slot but the base by plain index. The third entry of index 1's list
    // gives 10 + 2 = 12; a level that is not in the list gives -1.
    const RecordLevelList& list = RecordLevelLists[kRecordSlot[index]];
    for (uint16_t k = 0; k < list.count; ++k)
        if (list.entries[k].level == level) return LevelRecordBase[index] + k;
    return -1;
}

bool ReadTrialStageRecord(uint32_t index, int32_t level, TrialStageRecord* out) {
    *out = TrialStageRecord{};
    if (index == kMetalIndex) {
        // Levels index these records directly, so the range is checked here instead of by a list
        // search.
        if (level < 0 || level >= kMetalStageLevels) return false;
        const uint32_t l = static_cast<uint32_t>(level);
        out->score = Read32(kMetalScores + 4 * l);
        Read3(kMetalTimes + 3 * l, out->time);
        out->rings = Read16(kMetalRings + 2 * l);
        return true;
    }
    const int32_t ri = TrialRecordIndex(index, level);
    if (ri < 0) return false;
    const uint32_t r = static_cast<uint32_t>(ri);
    out->score = Read32(kScores + 4 * r);
    Read3(kTimes + 3 * r, out->time);
    out->rings = Read16(kRings + 2 * r);
    // Weights are kept only for index 4, six bytes per level, and are stored in tens. Its second
    // level is record 29, so the weight is read at 220 + 6 * (29 - 28) = 226.
    if (index == kGubIndex) out->weight = Read16(kWeights + 6 * (r - LevelRecordBase[index])) * 10;
    return true;
}

void ReadSubGameRecord(uint32_t index, int32_t level, SubGameRecord* out) {
    *out = SubGameRecord{};
    if (index > kMetalIndex) return;
    const bool metal = index == kMetalIndex;
    const uint32_t slot = metal ? 0 : kRecordSlot[index];
    if (level == Level::Lumitrack) {
        out->kind = SubGameRecordKind::RaceTimes;
        // Races and boss times go by record slot, unlike the score tables, which go by index.
        // Index 5 has slot 4, so its races start at 432 + 15 * 4 = 492.
        const uint32_t at = metal ? kMetalRace : kRaces + kRaceRecordSize * slot;
        for (uint32_t i = 0; i < 3; ++i) Read3(at + 3 * i, out->times[i]);
        return;
    }
    if (level == BossLevelOf(index)) {
        out->kind = SubGameRecordKind::BossTimes;
        const uint32_t at = metal ? kMetalBossTimes : kBossTimes + kBossRecordSize * slot;
        for (uint32_t i = 0; i < 3; ++i) Read3(at + 3 * i, out->times[i]);
        return;
    }
    out->kind = SubGameRecordKind::Scores;
    uint32_t at = 0;
    if (level == Level::HammerGame) {
        // One set of three scores, shared by all the characters.
        at = kHammerScores;
    } else {
        for (const ScoreTable& t : kScoreTables) {
            if (t.level != level) continue;
            at = metal ? t.metalOffset : t.offset + 4 * 3 * index;
        }
    }
    // Zero stands for no table found, as for an unlisted level, and leaves the scores cleared.
    if (at == 0) return;
    for (uint32_t i = 0; i < 3; ++i) out->scores[i] = Read32(at + 4 * i);
}

// ---- the screens ----

TrialSelectWork* GetTrialSelectWork(int32_t screen) {
    for (int i = 0; i < 2; ++i)
        if (kScreens[i].screen == screen && Tasks[i] != nullptr) return &Works[i];
    return nullptr;
}

void StoreTrialChoice() {
    const TrialSelectWork& w = Works[Current];
    // An empty list or a cursor past its end stores nothing, so no result code is set either.
    if (w.list.count == 0 || w.cursor.cursor >= w.list.count) return;
    const uint16_t entry = w.list.entries[w.cursor.cursor];
    MenuLevelSelection = entry;
    ModeSelectState.chosenLevel = static_cast<uint8_t>(entry & 0xFF);
    ModeSelectState.chosenAct = static_cast<uint8_t>(entry >> 8);
    SetMenuResultCode(MenuResult::TrialFromSave);
}

void TrialSelectInit(Task* task) {
    const int which = Which(task);
    const TrialScreen& s = kScreens[which];
    TrialSelectWork& w = Works[which];
    LoadScreenPacks(s.screen);
    PlayMenuMusicByIndex(kTrialMusic);
    PlayMenuVoiceForCharacter(s.voiceSlot);
    ModeSelectState.trialKind = s.trialKind;
    Rebuild(w, s);
    w.subState = TrialSelectState::Browse;
    ResetMenuListCursor(&w.cursor);
    w.zoomAlpha = 255;
}

void TrialSelectStep(Task* task) {
    const int which = Which(task);
    const TrialScreen& s = kScreens[which];
    TrialSelectWork& w = Works[which];
    if (w.subState == TrialSelectState::Browse) {
        // Runs only while browsing, so the highlight stands still while the question is open.
        StepMenuListHighlight(&w.cursor);
        const uint32_t pressed = MenuPressed();
        if (pressed & MenuButton::Up) {
            if (MenuListUp(&w.cursor)) PlayMenuSoundMove();
        } else if (pressed & MenuButton::Down) {
            if (MenuListDown(&w.cursor, w.list.count)) PlayMenuSoundMove();
        } else if (IsMenuConfirmPressed() && w.list.count != 0) {
            // The question names the highlighted stage.
            const uint16_t entry = w.list.entries[w.cursor.cursor];
            ModeSelectState.chosenLevel = static_cast<uint8_t>(entry & 0xFF);
            ModeSelectState.chosenAct = static_cast<uint8_t>(entry >> 8);
            OpenMenuDialogById(s.dialog);
            w.subState = TrialSelectState::Confirm;
        } else if (IsMenuCancelPressed() && MenuPacksReady == 1) {
            RequestMenuScreen(w.head.back);
            PlayMenuSoundCancel();
            w.subState = TrialSelectState::Done;
        }
        return;
    }
    if (w.subState != TrialSelectState::Confirm) return;
    const int32_t r = GetMenuDialogResult();
    // A negative result or 255 is no answer yet, so the step keeps waiting.
    if (r < 0 || r == 255) return;
    if (r == 0) {
        RequestMenuScreen(w.head.next);
        // Leaving looks at this flag to tell a confirmed exit from a cancel.
        w.chosen = true;
        w.subState = TrialSelectState::Done;
        return;
    }
    // Any other answer returns to browsing: the list is built again and the zoom starts over, but
    // the cursor stays on the same row.
    Rebuild(w, s);
    w.cursor.zoom = 1.0f;
    w.subState = TrialSelectState::Browse;
}

void TrialStageSelectExec(Task* task) { Run(task, 0); }
void SubGameSelectExec(Task* task) { Run(task, 1); }

namespace {

constexpr float kRowX = 136.0f, kRowTop = 194.0f, kRowStep = 48.0f;

void DrawStageRecords(uint32_t index, int32_t level, float depth) {
    for (int32_t m = 0; m < 3; ++m) {
        const float x = 470.0f + 50.0f * static_cast<float>(m);
        // The robot double gets three dimmed icons whatever has been won; for the others an icon
        // appears only for an emblem that TestMenuEmblem reports.
        if (index == kMetalIndex) DrawEmblemIconDim(x, kRowTop, depth);
        else if (TestMenuEmblem(index, level, m)) DrawEmblemIcon(x, kRowTop, depth);
    }
    TrialStageRecord r;
    // A level without a stage record shows its emblems but no numbers.
    if (!ReadTrialStageRecord(index, level, &r)) return;
    DrawMenuDigits(static_cast<uint32_t>(r.score), 6, 1, 463.0f, 260.0f, depth, 1.0f, 1.0f);
    // Index 4 is ranked by weight, so its weight takes the place of the time.
    if (index == kGubIndex) {
        DrawMenuDigits(static_cast<uint32_t>(r.weight), 5, 1, 472.0f, 325.0f, depth, 0.5f, 0.5f);
        DrawMenuPicture(23, 3, 564.0f, 325.0f, depth);
    } else {
        DrawMenuFrameTime(r.time, 458.0f, 325.0f, depth);
    }
    DrawMenuDigits(static_cast<uint32_t>(r.rings), 6, 1, 463.0f, 390.0f, depth, 1.0f, 1.0f);
}

void DrawSubGameRecords(uint32_t index, int32_t level, float depth) {
    SubGameRecord r;
    ReadSubGameRecord(index, level, &r);
    for (int i = 0; i < 3; ++i) {
        const float y = 260.0f + 65.0f * static_cast<float>(i);
        switch (r.kind) {
        case SubGameRecordKind::Scores:
            DrawMenuDigits(static_cast<uint32_t>(r.scores[i]), 6, 1, 463.0f, y, depth, 1.0f, 1.0f);
            break;
        // Race and boss times are both three bytes but need different drawing calls, which is why
        // the record carries its kind.
        case SubGameRecordKind::RaceTimes: DrawMenuTime(r.times[i], 458.0f, y, depth); break;
        default: DrawMenuFrameTime(r.times[i], 458.0f, y, depth); break;
        }
    }
}

} // namespace

void TrialSelectDisplay(Task* task) {
    const int which = Which(task);
    const TrialSelectWork& w = Works[which];
    if (w.head.alphaColour == 0) return;
    const float depth = w.head.depth;
    const uint32_t index = ModeSelectState.characterIndex;
    SetDrawFade(w.head.alphaColour);
    SetDrawColor(0xFFFFFFFF);
    DrawMenuBackground(depth);
    DrawCharacterName(index, 0xFFFFFFFF, 163.0f, 100.0f, depth - 2.0f);
    DrawCharacterLabel(index, 0xFFFFFFFF, 163.0f, 130.0f, depth - 2.0f, 1.0f);
    DrawMenuListWindow(&w.cursor, w.list.count, depth - 1.0f);
    for (uint32_t row = 0; row < static_cast<uint32_t>(kMenuListRows); ++row) {
        // Rows are screen positions and i is the list entry behind them: with windowTop at 2, the
        // first row shows entry 2. A short list ends the loop early.
        const uint32_t i = w.cursor.windowTop + row;
        if (i >= w.list.count) break;
        const float y = kRowTop + kRowStep * static_cast<float>(row);
        const bool lit = i == w.cursor.cursor;
        const float zoom = lit ? w.cursor.zoom : 1.0f;
        DrawDialogIconA(MenuX(kRowX), MenuY(y), depth - 2.0f, zoom, zoom, lit ? w.cursor.highlightColour : 0xFF12B4FF);
        // Drawn at a depth between the icon and the row picture, and given only the alpha byte of
        // the highlight colour.
        if (lit) DrawDialogHighlight(MenuX(kRowX), MenuY(y), depth - 2.5f, zoom, zoom, w.cursor.highlightColour >> 24);
        SetDrawColor(0xFFFFFFFF);
        DrawMenuPicture(11, w.rowPictures[i], kRowX, y, depth - 3.0f, zoom, zoom);
    }
    if (w.list.count != 0) {
        // The cursor is an index only when the list has entries, hence the test around it; the act
        // in the high byte is masked off because records are kept by level.
        const int32_t level = w.list.entries[w.cursor.cursor] & 0xFF;
        if (which == 0) DrawStageRecords(index, level, depth - 3.0f);
        else DrawSubGameRecords(index, level, depth - 3.0f);
    }
    ResetDrawColor();
    SetDrawFade(0xFFFFFFFF);
}

Task* CreateTrialStageSelect(const MenuScreenArgs* args) { return Create(0, args); }
Task* CreateSubGameSelect(const MenuScreenArgs* args) { return Create(1, args); }
void DestroyTrialStageSelect() { Destroy(0); }
void DestroySubGameSelect() { Destroy(1); }
