/*
 * Shows a scrolling list of ten chart pages beside the selected page's chart, and runs the task
 * that gives the frame over to the emulator. The charts are tables of cells built once at
 * start-up; PlaceEmblemPage turns a page's cells into screen positions and emblem bits, and
 * DrawChart tests those bits against the save buffer. The view keeps its state in one static
 * block, while the hand-off allocates its block on its first run. The hand-off is a state machine:
 * it waits for the emulator screen, counts, runs the emulator, then spends some frames on
 * releasing packs before waiting again.
 */
#include "frontend/menus/emblem_view.h"

#include <array>

#include "core/draw/sprites.h"
#include "core/flow/game_mode.h"
#include "core/flow/main_loop.h"
#include "core/flow/save/save_file.h"
#include "core/heap.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "emulator/shell/shell.h"
#include "events/menu_dialog.h"
#include "frontend/menus/menu_progress.h"
#include "frontend/menus/menu_toolkit.h"
#include "frontend/progress/emblems.h"
#include "platform/kv/texture_manager.h"
#include "platform/kv/timer.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;

// ---- the charts ----

// One frame cell and the three emblems of each action stage of the
// character, two stages to a row.
template <size_t N>
std::array<EmblemCell, N> StagePage(int8_t index) {
    // N has to be four times the stage count. A shorter list leaves zeroed cells at the end, which
    // would still be placed as style-1 frames at (0, 0); a longer list is cut at the last whole
    // group of four.
    std::array<EmblemCell, N> cells{};
    const TrialList& list = TrialStageLists[index];
    size_t n = 0;
    for (uint8_t s = 0; s < list.count && n + 4 <= N; ++s) {
        const int16_t level = list.entries[s].level;
        // Stage 3, for example, lands in the right column (438) on the second row, 142 + 55 = 197.
        const float x = s % 2 == 0 ? 275.0f : 438.0f;
        const float y = 142.0f + 55.0f * static_cast<float>(s / 2);
        cells[n++] = {0, index, level, 0, x, y, kWhite};
        // Offsets count from the cell before, so the order within a group matters. A frame at
        // (275, 142) puts its emblems at (301, 167), (351, 167) and (401, 167).
        cells[n++] = {kCellRelative | kCellMission, index, level, 0, 26.0f, 25.0f, kWhite};
        cells[n++] = {kCellRelative | kCellMission, index, level, 1, 50.0f, 0.0f, kWhite};
        cells[n++] = {kCellRelative | kCellMission, index, level, 2, 50.0f, 0.0f, kWhite};
    }
    return cells;
}

struct Spot {
    float x, y;
};
// A style-2 frame at each spot, each followed by its emblem bit.
template <size_t N>
std::array<EmblemCell, 2 * N> BitPage(const Spot (&spots)[N], const uint32_t (&bits)[N], float dx, float dy) {
    // Spot i fills cells 2i and 2i + 1. The emblem is placed relative to its frame, so the frame
    // has to come first: the first field spot (335, 142) gives bit 118 at (361, 167).
    std::array<EmblemCell, 2 * N> cells{};
    for (size_t i = 0; i < N; ++i) {
        cells[2 * i] = {kCellStyle2, 0, 0, 0, spots[i].x, spots[i].y, kWhite};
        cells[2 * i + 1] = {kCellRelative | kCellBit, 0, 0, bits[i], dx, dy, kWhite};
    }
    return cells;
}

constexpr Spot kFieldSpots[12] = {{335, 142}, {386, 142}, {437, 142}, {488, 142}, {335, 197}, {386, 197},
                                  {437, 197}, {488, 197}, {335, 252}, {386, 252}, {437, 252}, {488, 252}};
constexpr uint32_t kFieldBits[12] = {118, 119, 120, 121, 122, 123, 124, 125, 126, 127, 128, 129};
constexpr Spot kSubGameSpots[10] = {{275, 142}, {324, 142}, {383, 142}, {432, 142}, {491, 142},
                                    {540, 142}, {275, 197}, {324, 197}, {383, 197}, {432, 197}};
// Matched to kSubGameSpots by position. The spots form pairs 49 apart, and the second bit of a
// pair is the first plus 5, so the numbers must not be sorted.
constexpr uint32_t kSubGameBits[10] = {97, 102, 98, 103, 99, 104, 96, 101, 100, 105};
constexpr Spot kRaceSpots[5] = {{286, 142}, {347, 142}, {408, 142}, {469, 142}, {530, 142}};
constexpr uint32_t kRaceBits[5] = {106, 107, 108, 109, 110};
constexpr Spot kStorySpots[7] = {{285, 142}, {346, 142}, {407, 142}, {468, 142}, {529, 142}, {285, 197}, {346, 197}};
constexpr uint32_t kStoryBits[7] = {111, 112, 113, 114, 115, 116, 117};

// Pages 0-5 by character: Zibex, Torvy, Brakklod, Ryn, Q-702, Gub (indices 0, 1, 2, 3, 5, 4).
const auto kZibexCells = StagePage<40>(0);
const auto kTorvyCells = StagePage<20>(1);
const auto kBrakklodCells = StagePage<20>(2);
const auto kRynCells = StagePage<12>(3);
const auto kQ702Cells = StagePage<20>(5);
const auto kGubCells = StagePage<16>(4);
const auto kFieldCells = BitPage(kFieldSpots, kFieldBits, 26.0f, 25.0f);
const auto kSubGameCells = BitPage(kSubGameSpots, kSubGameBits, 25.5f, 24.5f);
const auto kRaceCells = BitPage(kRaceSpots, kRaceBits, 26.0f, 25.0f);
const auto kStoryCells = BitPage(kStorySpots, kStoryBits, 26.0f, 25.0f);

template <size_t N>
EmblemPage Page(int16_t row, int16_t title, const std::array<EmblemCell, N>& cells, float height) {
    // The page keeps a pointer into the array, so the array passed in has to live as long as the
    // page does.
    return {row, title, 0.0f, cells.data(), static_cast<int32_t>(N), 256.0f, 122.0f, 352.0f, height};
}

} // namespace

// The order here is the order of the list rows, since the list cursor indexes this table directly.
// The heights follow the number of cell rows: 88 for one, 142 for two, 197 or 200 for three and
// 306 for five.
static const EmblemPage EmblemPages[kEmblemPageCount] = {
    Page(22, 12, kZibexCells, 306),  Page(23, 13, kTorvyCells, 197),    Page(20, 10, kBrakklodCells, 197),
    Page(15, 5, kRynCells, 142),     Page(18, 8, kQ702Cells, 197),      Page(16, 6, kGubCells, 142),
    Page(14, 4, kFieldCells, 200),   Page(21, 11, kSubGameCells, 142),  Page(17, 7, kRaceCells, 88),
    Page(19, 9, kStoryCells, 142),
};

// Walks the cells with a running position: a relative cell adds to the position of the cell before
// it, whatever its kind, and any other cell restarts it. A page out of range places nothing.
int32_t PlaceEmblemPage(int32_t page, PlacedEmblemCell* out, int32_t max) {
    if (page < 0 || page >= kEmblemPageCount) return 0;
    const EmblemPage& p = EmblemPages[page];
    float x = 0.0f, y = 0.0f;
    int32_t n = 0;
    for (int32_t i = 0; i < p.cellCount && n < max; ++i) {
        const EmblemCell& c = p.cells[i];
        x = (c.flags & kCellRelative) ? x + c.x : c.x;
        y = (c.flags & kCellRelative) ? y + c.y : c.y;
        PlacedEmblemCell& o = out[n++];
        o.x = x;
        o.y = y;
        o.style = 0;
        if (c.flags & kCellBit) {
            o.bit = static_cast<int32_t>(c.mission);
        } else if (c.flags & kCellMission) {
            // The cast turns a negative character index into a huge number, so this one test
            // catches both ends and falls back to character 0.
            const uint32_t index = static_cast<uint32_t>(c.characterIndex) < kMenuCharacterIndexCount
                                       ? static_cast<uint32_t>(c.characterIndex) : 0;
            o.bit = static_cast<int32_t>(
                GetEmblemBitIndex(MenuCharacterNumbers[index], c.level, static_cast<int32_t>(c.mission)));
        } else {
            // A bit of -1 tells the drawing code that this is a frame, and the style then picks
            // its picture.
            o.bit = -1;
            o.style = (c.flags & kCellStyle2) ? 2 : 1;
        }
    }
    return n;
}

// ---- the emblem view ----

namespace {

constexpr float kDepth = 5800.0f;
constexpr float kFadeRate = 0.1f;
constexpr int32_t kEmblemMusic = 4;
// Added once per step, so a chart takes about ten steps to unfold fully.
constexpr float kGrowStep = 0.1f;
constexpr float kRowX = 136.0f, kRowTop = 194.0f, kRowStep = 48.0f;

Task* ViewTask = nullptr;
EmblemViewWork View;

// The backing scales multiply the frame's own scales: a style-2 backing is 0.78125 * 0.53, about
// 0.41 wide.
struct FrameStyle {
    uint32_t picture;
    float scaleX, scaleY;
    float backingX, backingY;
    float backingScaleX, backingScaleY;
    uint32_t backingColour;
};
constexpr FrameStyle EmblemFrameStyles[2] = {
    {1, 1.171875f, 0.65f, 3.0f, 5.0f, 1.07f, 1.07f, 0x90FFFFFF},
    {2, 0.78125f, 0.65f, 3.0f, 5.0f, 0.53f, 1.07f, 0x90FFFFFF},
};

// The frame is positioned by its centre, so half of the grown height is added to the window's top.
// That keeps the top edge still while the bottom moves down; widths do not change.
void DrawChart(int32_t page, float depth) {
    const EmblemPage& p = EmblemPages[page];
    const float grow = View.grow;
    DrawDialogFrame(MenuX(p.windowX + p.windowWidth / 2.0f), MenuY(p.windowY + p.windowHeight * grow / 2.0f),
                    depth - 6.0f, p.windowWidth, p.windowHeight * grow, 0x78117BFF, 0x78002E67);
    // Forty cells is the size of the longest page, kZibexCells. A longer page would lose its last
    // cells unless both numbers here are raised.
    PlacedEmblemCell placed[40];
    const int32_t n = PlaceEmblemPage(page, placed, 40);
    for (int32_t i = 0; i < n; ++i) {
        const PlacedEmblemCell& c = placed[i];
        // The chart unfolds downward from the window's top.
        const float y = p.windowY + (c.y - p.windowY) * grow;
        if (c.bit < 0) {
            const FrameStyle& s = EmblemFrameStyles[c.style == 2 ? 1 : 0];
            SetDrawColor(s.backingColour);
            DrawMenuPicture(25, 3, c.x + s.backingX, y + s.backingY, depth - 10.0f, s.scaleX * s.backingScaleX,
                            s.scaleY * s.backingScaleY * grow);
            // Placing keeps the order and skips no cell, so index i names the same cell in both
            // arrays.
            SetDrawColor(p.cells[i].colour);
            DrawMenuPicture(25, s.picture, c.x, y, depth - 12.0f, s.scaleX, s.scaleY * grow);
        } else if (TestEmblemBit(&SaveBuffer, static_cast<uint32_t>(c.bit))) {
            SetDrawColor(kWhite);
            DrawMenuPicture(22, 0, c.x, y, depth - 14.0f, 1.0f, grow);
        }
    }
}

} // namespace

EmblemViewWork* GetEmblemViewWork() { return ViewTask != nullptr ? &View : nullptr; }

// Leaves the list position and the chart's growth alone; EmblemViewInit resets those itself.
void ResetEmblemView() {
    View.pageCount = kEmblemPageCount;
    View.subState = EmblemViewState::Browse;
    View.cursor.zoom = 1.0f;
    View.zoomAlpha = 255;
}

static void EmblemViewInit(Task*) {
    LoadScreenPacks(MenuScreen::EmblemView);
    PlayMenuMusicByIndex(kEmblemMusic);
    ResetMenuListCursor(&View.cursor);
    ResetEmblemView();
    View.grow = 0.0f;
}

void EmblemViewStep(Task*) {
    // Once a screen has been requested, input is ignored and the chart stops growing, so a second
    // request cannot follow.
    if (View.subState != EmblemViewState::Browse) return;
    StepMenuListHighlight(&View.cursor);
    const uint32_t pressed = MenuPressed();
    if (pressed & MenuButton::Up) {
        if (MenuListUp(&View.cursor)) {
            // Folding the chart to nothing makes the newly selected page unfold from the top. When
            // MenuListUp returns false the chart stays as it is.
            View.grow = 0.0f;
            PlayMenuSoundMove();
        }
    } else if (pressed & MenuButton::Down) {
        if (MenuListDown(&View.cursor, static_cast<uint32_t>(View.pageCount))) {
            View.grow = 0.0f;
            PlayMenuSoundMove();
        }
    } else if (IsMenuConfirmPressed()) {
        RequestMenuScreen(View.head.next);
        View.subState = EmblemViewState::Done;
    } else if (IsMenuCancelPressed() && MenuPacksReady == 1) {
        RequestMenuScreen(View.head.back);
        PlayMenuSoundCancel();
        View.subState = EmblemViewState::Done;
    }
    // This also runs in the step that changed the page, so a new chart is first drawn at 0.1
    // rather than 0. The clamp holds it at full size.
    View.grow = View.grow + kGrowStep > 1.0f ? 1.0f : View.grow + kGrowStep;
}

void EmblemViewExec(Task* task) {
    static const MenuScreenHooks hooks{MenuScreen::EmblemView, kFadeRate, EmblemViewInit, EmblemViewStep, nullptr,
                                       nullptr};
    RunMenuScreenLifeCycle(task, &View.head, hooks);
}

void EmblemViewDisplay(Task*) {
    if (View.head.alphaColour == 0) return;
    const float depth = View.head.depth;
    SetDrawFade(View.head.alphaColour);
    SetDrawColor(kWhite);
    DrawMenuBackground(depth);
    DrawMenuListWindow(&View.cursor, static_cast<uint32_t>(View.pageCount), depth - 1.0f);
    for (uint32_t row = 0; row < static_cast<uint32_t>(kMenuListRows); ++row) {
        // Rows are counted from the top of the scrolled window, so the page number is the window's
        // top plus the row.
        const uint32_t i = View.cursor.windowTop + row;
        if (i >= static_cast<uint32_t>(View.pageCount)) break;
        const float y = kRowTop + kRowStep * static_cast<float>(row);
        const bool lit = i == View.cursor.cursor;
        const float zoom = lit ? View.cursor.zoom : 1.0f;
        DrawDialogIconA(MenuX(kRowX), MenuY(y), depth - 2.0f, zoom, zoom,
                        lit ? View.cursor.highlightColour : 0xFF12B4FF);
        SetDrawColor(kWhite);
        DrawMenuPicture(25, static_cast<uint32_t>(EmblemPages[i].rowPicture), kRowX, y, depth - 3.0f, zoom, zoom);
    }
    // The cursor indexes the table unchecked; it relies on pageCount, the limit given to
    // MenuListDown, not exceeding kEmblemPageCount.
    const EmblemPage& p = EmblemPages[View.cursor.cursor];
    DrawMenuPicture(25, static_cast<uint32_t>(p.titlePicture), 432.0f + p.titleOffsetX, 100.0f, depth - 3.0f);
    DrawChart(View.cursor.cursor, depth);
    ResetDrawColor();
    // The fade is shared drawing state, so it is put back to full white for whatever draws next.
    SetDrawFade(0xFFFFFFFF);
}

Task* CreateEmblemView(const MenuScreenArgs* args) {
    Task* t = CreateTask(0, 3, EmblemViewExec);
    if (t == nullptr) return nullptr;
    t->display = EmblemViewDisplay;
    // The block is static and keeps its values from the last visit, so it is cleared before the
    // arguments are stored. If no task could be made, it is left untouched.
    View = EmblemViewWork{};
    View.head.back = args->back;
    View.head.next = args->next;
    View.head.depth = kDepth;
    ResetMenuListCursor(&View.cursor);
    ViewTask = t;
    return t;
}

void DestroyEmblemView() {
    if (ViewTask != nullptr) DestroyTask(ViewTask);
    ViewTask = nullptr;
}

// ---- the hand-off to the emulator ----

namespace {

constexpr int32_t kCheckEvery = 121;
constexpr int32_t kReleaseFrames = 30;

// The task pointer is set at creation but the block appears on the first run, so in between the
// getter still returns null.
Task* HandOffTask = nullptr;
EmulatorHandOffWork* HandOff = nullptr;

bool EmulatorScreenCurrent() {
    const MenuManagerWork* m = GetMenuManagerWork();
    return m != nullptr && m->currentScreen == MenuScreen::Emulator;
}

void EmulatorEnded() {
    HandorixTerm();
    SetFrameSkipMode(1, 1);
    kvSetFrameInterval(1);
    RequestMenuScreen(MenuScreen::MainMenu);
    // The hand-off has no fade of its own.
    if (MenuManagerWork* m = GetMenuManagerWork(); m != nullptr) m->fadeOutFinished = 1;
    HandOff->releaseCounter = kReleaseFrames;
    HandOff->state = HandOffState::Reloading;
}

} // namespace

EmulatorHandOffWork* GetEmulatorHandOffWork() { return HandOffTask != nullptr ? HandOff : nullptr; }

void EmulatorHandOffExec(Task* task) {
    if (HandOff == nullptr) {
        HandOff = static_cast<EmulatorHandOffWork*>(AllocMemoryZero(1, sizeof(EmulatorHandOffWork)));
        // A failed allocation leaves HandOff null, so the next run tries again. The destructor is
        // attached once there is a block to free.
        if (HandOff == nullptr) return;
        // Needed because a zeroed block would read as Counting, which is state 0.
        HandOff->state = HandOffState::Waiting;
        task->destructor = EmulatorHandOffDestructor;
    }
    EmulatorHandOffWork& w = *HandOff;
    switch (w.state) {
    case HandOffState::Waiting:
        if (EmulatorScreenCurrent()) {
            w.timer = 0;
            w.state = HandOffState::Counting;
        }
        break;
    case HandOffState::Counting:
        // The timer is raised first, so the first check falls on run 121. If the emulator screen
        // is not current then, counting goes on and the next check comes at 242.
        if (++w.timer % kCheckEvery != 0 || !EmulatorScreenCurrent()) break;
        ReleaseAllTextures();
        kvSetFrameInterval(1);
        HandorixInit();
        w.state = HandOffState::Running;
        break;
    case HandOffState::Running:
        if (HandorixExec() != 0) EmulatorEnded();
        break;
    case HandOffState::Reloading:
        ReleaseUnusedScreenPacks(MenuScreen::Emulator);
        // Counts down from 30, so the thirtieth run in this state returns to Waiting, ready for
        // another visit.
        if (--w.releaseCounter <= 0) w.state = HandOffState::Waiting;
        break;
    default: break;
    }
}

void EmulatorHandOffDestructor(Task*) {
    if (HandOff != nullptr) FreeMemory(HandOff);
    HandOff = nullptr;
    HandOffTask = nullptr;
    // Covers a task destroyed while the emulator still runs; on a normal end EmulatorEnded has
    // already shut it down.
    if (ShellRunning) HandorixTerm();
}

Task* CreateEmulatorHandOff(const MenuScreenArgs*) {
    Task* t = CreateTask(0, 4, EmulatorHandOffExec);
    if (t == nullptr) return nullptr;
    HandOff = nullptr;
    HandOffTask = t;
    return t;
}

void DestroyEmulatorHandOff() {
    if (HandOffTask != nullptr) DestroyTask(HandOffTask);
    // The destructor is attached only after the first run, so the pointer is cleared here as well.
    HandOffTask = nullptr;
}
