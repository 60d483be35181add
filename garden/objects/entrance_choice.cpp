// The creature choice of the entrance: the choice record and task, the
// creature table it reads, the grid of the current garden's creatures, the
// card of the creature under the cursor and the back plate.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/draw/drawing.h"
#include "core/frame.h"
#include "core/heap.h"
#include "core/task.h"
#include "core/input/game_input.h"
#include "garden/core/main_task.h"
#include "garden/core/save_file.h"
#include "garden/creature/mopi_record.h"
#include "garden/creature/mopi_task.h"
#include "garden/objects/entrance.h"
#include "garden/objects/entrance_widget_work.h"
#include "garden/ui/draw_2d.h"
#include "platform/kv/controller_ports.h"
#include "platform/sound/sound_effects.h"

// Runs the creature choice as a task under the manager with two child widgets, the grid and the
// card. ChoiceExec turns the buttons into a cursor and tab in the shared record, and the widgets
// read these to show creatures from the table of save records. The widgets mark the record busy
// while they move, and input starts on the first pass without such a mark. Ending the choice
// raises the close request, and the outcome becomes the public status once both widgets have gone.
// The back plate hangs from the manager instead and follows the same status and cursor row.
EntranceChoiceRecord* EntranceChoice = nullptr;
// Borrowed pointers into the save buffer, so nothing here frees them. A garden's places are
// consecutive: garden 1 has entries 8 to 15.
MopiSaveRecord* EntranceCreatureTable[kCreatureTableSize];

namespace {

// Kept outside the record so that the outcome can still be read after the choice task has freed
// the record.
int32_t ChoiceStatus = kChoiceIdle;
// Stops only the card's drawing. Its steps go on, so opening and closing still finish.
int32_t CardHidden = 0;

// Tabs are numbered from 4, and TabGarden subtracts that to get garden 0, 1 or 2.
constexpr int32_t kTabGarden0 = 4, kTabGarden1 = 5, kTabGarden2 = 6;
constexpr int32_t kGridColumns = 4, kGridRows = 2, kPlacesPerGarden = 8;
constexpr int32_t kBackColumn = 3;
constexpr int32_t kSpriteCard = 15, kSpriteGrid = 16, kSpriteTab = 17;  // + garden for the tab
constexpr int32_t kSpriteBackPlate = 3;

// Player 0's buttons as the game reads them (keyboard and pad).
uint32_t Pressed() {
    const PadState* pad = GamePortPointers[0];
    return pad != nullptr ? pad->pressed : 0;
}

void Sound(int32_t n) { PlaySound(n, nullptr, 0, 0); }

float GridX() { return 320.0f * ScreenScaleX - 136.0f; }
float GridY() { return 240.0f * ScreenScaleY + 48.0f; }
float CardX() { return 320.0f * ScreenScaleX + 144.0f; }
float CardY() { return 240.0f * ScreenScaleY + 10.0f; }

int32_t TabGarden(int32_t tab) { return tab - kTabGarden0; }

// The tab keys: one goes 6 -> 4 -> 5, the other 5 -> 4 -> 6; each stops at
// its end.
int32_t NextTab(int32_t tab, uint32_t pressed) {
    // Tab A is tested first and wins when both keys are down. An unchanged tab tells the caller
    // that the end was reached.
    if (pressed & kEntranceTabA) return tab == kTabGarden2 ? kTabGarden0 : tab == kTabGarden0 ? kTabGarden1 : tab;
    if (pressed & kEntranceTabB) return tab == kTabGarden1 ? kTabGarden0 : tab == kTabGarden0 ? kTabGarden2 : tab;
    return tab;
}

// Records the outcome but does not publish it. The status stays at finished, which also stops the
// key handling, until ChoiceExec sees that the widgets are gone.
void EndChoice(EntranceChoiceRecord& c, int32_t outcome) {
    c.outcome = outcome;
    ChoiceStatus = kChoiceFinished;
    AL_RequestChoiceClose();
}

// Handles tabs, then moves, then back, then confirm. The moves come first, so a direction and
// confirm in one pass choose the place just moved to.
void ChoiceKeys(EntranceChoiceRecord& c) {
    // Buttons newly pressed; directions from the auto-repeating word.
    const uint32_t pressed = (Pressed() & ~(kEntranceUp | kEntranceDown | kEntranceLeft | kEntranceRight)) |
                             (DirectionPressed[0] & (kEntranceUp | kEntranceDown | kEntranceLeft | kEntranceRight));
    // Taken before the cursor moves, so the tab keys count by the row the pass began on.
    const bool onGrid = c.row < kChoiceBottomRow;
    if (onGrid) {
        const int32_t tab = NextTab(c.tab, pressed);
        if (pressed & (kEntranceTabA | kEntranceTabB)) Sound(kEntranceSoundMove);
        if (tab != c.tab) {
            c.tab = tab;
            // Asks the grid to rebuild its creatures, and GridExec clears the mark when it has
            // done so.
            c.tabChanged = 1;
        }
    }
    if (pressed & kEntranceUp) c.row = std::max(c.row - 1, 0);
    if (pressed & kEntranceDown) {
        // Leaving the lower grid row goes to the back plate under the last column: from row 1,
        // column 0 the cursor lands on row 2, column 3.
        if (c.row == kGridRows - 1) c.column = kBackColumn;
        c.row = std::min(c.row + 1, kChoiceBottomRow);
    }
    if (pressed & kEntranceLeft) c.column = std::max(c.column - 1, 0);
    if (pressed & kEntranceRight) c.column = std::min(c.column + 1, kGridColumns - 1);
    if (pressed & (kEntranceUp | kEntranceDown | kEntranceLeft | kEntranceRight)) Sound(kEntranceSoundMove);
    if (pressed & kEntranceBackButton) {
        Sound(kEntranceSoundBack);
        // From the grid, back first moves the cursor to the back plate. A second press there ends
        // the choice.
        if (c.row < kChoiceBottomRow) {
            c.row = kChoiceBottomRow;
            c.column = kBackColumn;
        } else {
            EndChoice(c, kChoiceOutcomeBack);
        }
        return;
    }
    if (!(pressed & kEntranceConfirm)) return;
    if (c.row == kChoiceBottomRow) {
        Sound(kEntranceSoundBack);
        EndChoice(c, kChoiceOutcomeBack);
        return;
    }
    MopiSaveRecord* chosen = AL_ChoiceCreatureAtCursor();
    if (chosen == nullptr) {
        // The buzzer is stopped by its number first, so each refused press starts it anew.
        StopSoundById(kEntranceSoundBuzzer);
        Sound(kEntranceSoundBuzzer);
        return;
    }
    // The best-time panel reads its creature from slot 0, so the slot is set before the choice
    // ends.
    AL_SetRecordSlot(0, chosen);
    c.chosen[0] = chosen;
    c.chosenChanged[0] = 1;
    Sound(kEntranceSoundAccept);
    EndChoice(c, kChoiceOutcomeDone);
}

void ChoiceExec(Task* task) {
    EntranceChoiceRecord* c = EntranceChoice;
    if (c == nullptr) return;
    if (ChoiceStatus == kChoiceChoosing) ChoiceKeys(*c);
    // Cleared before the children run and read after them, so it tells whether any of them moved
    // on this very pass.
    c->busy = 0;
    RunChildTasks(task);
    // The widgets have stopped moving: the choice begins.
    if (ChoiceStatus == kChoiceIdle && c->busy == 0) {
        // Makes the grid place its first creatures on its next idle pass, although no tab key was
        // pressed.
        c->tabChanged = 1;
        ChoiceStatus = kChoiceChoosing;
    }
    if (ChoiceStatus == kChoiceFinished && task->firstChild == nullptr) {
        // The outcome is copied out before the task is freed, because the record goes with the
        // task.
        ChoiceStatus = c->outcome;
        FreeTask(task);
    }
}

void ChoiceDestructor(Task* task) {
    // The children go first, since their steps read the record that is freed next.
    DestroyChildTasks(task);
    if (EntranceChoice != nullptr) {
        FreeMemory(EntranceChoice);
        EntranceChoice = nullptr;
    }
}

// ---- grid ----

Task* GridCreatures[kPlacesPerGarden];

// Swaps the shown creatures for those of the current tab's garden. An empty place gives a null
// task, which the freeing loops skip.
void ReplaceGridCreatures(EntranceWidgetWork& w) {
    static constexpr float kColumnX[kGridColumns] = {-84.0f, -28.0f, 28.0f, 84.0f};
    static constexpr float kRowY[kGridRows] = {33.0f, 93.0f};
    for (Task*& t : GridCreatures) {
        if (t != nullptr) FreeTask(t);
        t = nullptr;
    }
    const int32_t garden = TabGarden(EntranceChoice->tab);
    for (int32_t place = 0; place < kPlacesPerGarden; ++place) {
        MopiSaveRecord* r = EntranceCreatureTable[garden * kPlacesPerGarden + place];
        // Place 5 is column 1, row 1, so it stands at x - 28 and y + 93 from the grid's own point.
        GridCreatures[place] = AL_MakeDisplayCreature(r, w.x + kColumnX[place % kGridColumns],
                                                      w.y + kRowY[place / kGridColumns], -31.0f, 2, -0x38E);
    }
}

void DrawGrid(const EntranceWidgetWork& w) {
    if (LogicPassesLeft != 0 || EntranceChoice == nullptr) return;
    const float height = static_cast<float>(w.rows) * 20.0f;
    // The work's height field holds the frame's width here, while the real height comes from the
    // rows, six of them giving 120.
    AL_DrawWidgetPlate(w.x, w.y + 60.0f, w.height, height, w.alpha, kSpriteGrid);
    AL_DrawWidgetPlate(w.x, w.y - 8.0f, 96.0f, 20.0f, w.alpha, kSpriteTab + TabGarden(EntranceChoice->tab));
    const EntranceChoiceRecord& c = *EntranceChoice;
    if (c.row < kChoiceBottomRow && c.cursorVisible) {
        // Uses the same 56 by 60 spacing as the creature places: column 2, row 1 gives x + 28 and
        // y + 93. The two must change together.
        const float cx = w.x - 84.0f + 56.0f * static_cast<float>(c.column), cy = w.y + 33.0f + 60.0f * c.row;
        AL_DrawFlatRect(cx - 26.0f, cx + 26.0f, cy - 28.0f, cy + 28.0f, -1.5f,
                        AL_ArgbToRgba(0x808080FFu | static_cast<uint32_t>(w.alpha * 128.0f) << 24));
    }
}

void DropGridCreatures(EntranceWidgetWork&) {
    for (Task*& t : GridCreatures) {
        if (t != nullptr) FreeTask(t);
        t = nullptr;
    }
}

// The grid's and the card's shared steps: after the delay they open (rows
// one a frame, width +20, alpha +0.05); asked to close, they wait, fade
// (their creatures go as the fade ends), narrow and remove their rows.
// False once the widget has freed itself.
bool FrameStep(Task* task, EntranceWidgetWork& w, int32_t rows, float width, int32_t closeWait,
               void (*drop)(EntranceWidgetWork&)) {
    switch (w.mode) {
    case kWidgetDelay:
        AL_SetChoiceBusy();
        // The test comes before the decrement, so a delay of 10 holds for eleven passes.
        if (w.delay-- == 0) w.mode = kWidgetOpening;
        break;
    case kWidgetOpening:
        AL_SetChoiceBusy();
        w.rows = std::min(w.rows + 1, rows);
        w.height = std::min(w.height + 20.0f, width);
        w.alpha = std::min(w.alpha + 0.05f, 1.0f);
        // All three measures must arrive. Alpha is the slowest at about twenty passes, against
        // eleven for the grid's width and six for its rows.
        if (w.rows == rows && w.height >= width && w.alpha >= 1.0f) w.mode = kWidgetIdle;
        break;
    case kWidgetIdle:
        if (AL_ChoiceCloseRequested()) {
            w.mode = kWidgetCloseDelay;
            w.frames = 0;
        }
        break;
    case kWidgetCloseDelay:
        AL_SetChoiceBusy();
        // The grid passes 70 and the card 80 less its delay of 10, so the two begin to fade
        // together.
        if (++w.frames >= closeWait) w.mode = kWidgetClosing;
        break;
    default:
        AL_SetChoiceBusy();
        if (w.alpha > 0.0f) {
            w.alpha = std::max(w.alpha - 0.08f, 0.0f);
            // Runs once, on the pass where alpha reaches 0, because later passes take the branches
            // below.
            if (w.alpha <= 0.0f) drop(w);
        } else if (w.height > 0.0f) {
            w.height -= 20.0f;
        } else if (w.rows > 0) {
            --w.rows;
        } else {
            FreeTask(task);
            // The work is gone with the task, so the caller must not draw from it.
            return false;
        }
        break;
    }
    return true;
}

void GridExec(Task* task) {
    EntranceWidgetWork* w = AL_WidgetWork(task);
    if (w == nullptr || EntranceChoice == nullptr) return;
    // Creatures wait until the frame is fully open. A tab change noted earlier stays set until
    // then.
    if (w->mode == kWidgetIdle && EntranceChoice->tabChanged) {
        EntranceChoice->tabChanged = 0;
        ReplaceGridCreatures(*w);
    }
    if (FrameStep(task, *w, 6, 208.0f, 70, DropGridCreatures)) DrawGrid(*w);
}

void GridDestructor(Task* task) {
    // Its creatures went as it closed, or go with the stage.
    for (Task*& t : GridCreatures) t = nullptr;
    AL_WidgetDestructor(task);
}

// ---- card ----

int32_t CardKey() {
    const EntranceChoiceRecord& c = *EntranceChoice;
    // Row and column stay below 10, so each position has its own key: tab 5, row 1, column 2 gives
    // 512.
    return c.tab * 100 + c.row * 10 + c.column;
}

void DrawCard(const EntranceWidgetWork& w) {
    if (LogicPassesLeft != 0 || CardHidden) return;
    AL_DrawWidgetPlate(w.x, w.y, w.height, static_cast<float>(w.rows) * 20.0f, w.alpha, kSpriteCard);
    const MopiSaveRecord* r = AL_ChoiceCreatureAtCursor();
    if (r == nullptr || w.alpha <= 0.0f) return;
    const uint32_t white = static_cast<uint32_t>(w.alpha * 255.0f) << 24 | 0xFFFFFF;
    char name[9] = {};
    // Seven bytes go into nine zeroed ones, so the name is terminated even when all seven are
    // used.
    std::memcpy(name, r->name, 7);
    AL_Draw2DSpriteSimple(name, w.x - 90.0f, w.y - 70.0f, 12.0f, 16.0f, -1, -1, white);
    // Its numbers: the four race skills' levels.
    for (int32_t i = 0; i < 4; ++i) {
        AL_Draw2DSpriteEx(r->statLevel[i], w.x - 90.0f, w.y - 40.0f + 18.0f * static_cast<float>(i), -1, -1,
                          w.alpha);
    }
}

void CardExec(Task* task) {
    EntranceWidgetWork* w = AL_WidgetWork(task);
    if (w == nullptr || EntranceChoice == nullptr) return;
    // The last key starts at -1, so the first idle pass counts as a change. On the back row the
    // old creature goes and no new one is made.
    if (w->mode == kWidgetIdle && CardKey() != w->lastKey) {
        w->lastKey = CardKey();
        AL_WidgetDropCreature(*w);
        if (EntranceChoice->row < kChoiceBottomRow) {
            w->creature = AL_MakeDisplayCreature(AL_ChoiceCreatureAtCursor(), w->x + 76.0f, w->y, -33.0f, 1, -0x71C);
        }
    }
    if (FrameStep(task, *w, 8, 204.0f, 80 - w->closeDelay, AL_WidgetDropCreature)) DrawCard(*w);
}

void CardDestructor(Task* task) {
    CardHidden = 0;
    AL_WidgetDestructor(task);
}

// ---- back plate ----

void BackPlateExec(Task* task) {
    EntranceWidgetWork* w = AL_WidgetWork(task);
    if (w == nullptr) return;
    if (w->delay > 0) {
        --w->delay;
        // Reports to the manager but not to the choice record, so the choice can begin while the
        // plate still waits.
        AL_WidgetReportBusy();
        return;
    }
    AL_WidgetSpring(*w);
    const bool focused = EntranceChoice != nullptr && EntranceChoice->row == kChoiceBottomRow;
    // The flag remembers which help is in the bar, so the texts change only when the focus does.
    if (ChoiceStatus == kChoiceChoosing && focused != ((w->flags & kWidgetHelpShown) != 0)) {
        w->flags ^= kWidgetHelpShown;
        AL_ClearMessageBar();
        if (focused) {
            AL_ShowMessage(13);
            AL_ShowMessage(14);
        } else {
            AL_ShowMessage(11);
            if (EntranceManager != nullptr && EntranceManager->chosenGroup == 2) AL_ShowMessage(12);
        }
    }
    // Finished already counts here, so the plate goes without waiting for the grid and card to
    // close.
    if (ChoiceStatus != kChoiceIdle && ChoiceStatus != kChoiceChoosing) {
        FreeTask(task);
        return;
    }
    if (LogicPassesLeft != 0) return;
    AL_DrawWidgetPlate(w->x, w->y, 120.0f * w->scale * (focused ? 1.1f : 1.0f), 30.0f * w->scale, 1.0f,
                       kSpriteBackPlate);
}

Task* ChoiceWidget(Task* parent, void (*exec)(Task*), void (*destructor)(Task*), float x, float y, int32_t delay) {
    Task* t = AL_CreateWidget(parent, exec, delay);
    EntranceWidgetWork* w = AL_WidgetWork(t);
    if (w == nullptr) return nullptr;
    // Replaces the default destructor, so the one given must end in AL_WidgetDestructor or the
    // work would not be freed.
    t->destructor = destructor;
    w->x = x;
    w->y = y;
    w->closeDelay = delay;
    return t;
}

} // namespace

// The table is ours to fill: the 24 records by garden, in record order,
// each garden's first eight creatures on its two rows of four (page 0; the
// second page stays empty).
void AL_FillCreatureTable() {
    std::fill(std::begin(EntranceCreatureTable), std::end(EntranceCreatureTable), nullptr);
    int32_t filled[3] = {};
    MopiSaveFile* image = AL_GetSaveBuffer();
    for (MopiSaveRecord& r : image->records) {
        if (r.type < 2 || r.type > kCreatureTypeLast || !IsGardenProper(r.garden)) continue;
        const int32_t garden = r.garden - kStageGarden1;
        // Garden 1's third creature gets entry 10. A ninth creature in one garden is left out.
        if (filled[garden] < kPlacesPerGarden) EntranceCreatureTable[garden * kPlacesPerGarden + filled[garden]++] = &r;
    }
}

void AL_OpenChoice(int32_t mode) {
    if (EntranceChoice != nullptr || EntranceManager == nullptr) return;
    auto* c = static_cast<EntranceChoiceRecord*>(AllocMemoryZero(1, sizeof(EntranceChoiceRecord)));
    if (c == nullptr) return;
    Task* task = CreateChildTask(0, ChoiceExec, EntranceManager->managerTask);
    // Without its task the choice ends as if the player went back.
    if (task == nullptr) {
        // No destructor owns the record yet, so it is freed by hand.
        FreeMemory(c);
        ChoiceStatus = kChoiceOutcomeBack;
        return;
    }
    c->mode = mode;
    c->task = task;
    c->tab = kTabGarden0;
    c->cursorVisible = 1;
    task->destructor = ChoiceDestructor;
    // The record is published before the table is filled and the widgets are made, since their
    // steps do nothing without it.
    EntranceChoice = c;
    AL_FillCreatureTable();
    CardHidden = 0;
    ChoiceWidget(task, GridExec, GridDestructor, GridX(), GridY(), 10);
    ChoiceWidget(task, CardExec, CardDestructor, CardX(), CardY(), 10);
    ChoiceStatus = kChoiceIdle;
}

void AL_OpenChoiceBackPlate(float x, float y) {
    if (EntranceManager == nullptr) return;
    if (Task* t = ChoiceWidget(EntranceManager->managerTask, BackPlateExec, AL_WidgetDestructor, x, y, 100)) {
        // Starts small so that the spring makes the plate grow once its delay of 100 has passed.
        AL_WidgetWork(t)->scale = 0.3f;
    }
}

int32_t AL_GetChoiceStatus() { return ChoiceStatus; }

void AL_RequestChoiceClose() {
    if (EntranceChoice != nullptr) EntranceChoice->closeRequested = 1;
}
int32_t AL_ChoiceCloseRequested() { return EntranceChoice != nullptr ? EntranceChoice->closeRequested : 0; }
void AL_SetChoiceBusy() {
    // Marks the choice and, below, the manager, as each keeps its own busy flag.
    if (EntranceChoice != nullptr) EntranceChoice->busy = 1;
    AL_WidgetReportBusy();
}
void AL_ClearChoiceBusy() {
    if (EntranceChoice != nullptr) EntranceChoice->busy = 0;
}
int32_t AL_GetChoiceBusy() { return EntranceChoice != nullptr ? EntranceChoice->busy : 0; }

void AL_SetCardHidden(int32_t hidden) { CardHidden = hidden; }
int32_t AL_GetCardHidden() { return CardHidden; }

MopiSaveRecord* AL_ChoiceCreatureAtCursor() {
    const EntranceChoiceRecord* c = EntranceChoice;
    if (c == nullptr || c->row >= kChoiceBottomRow) return nullptr;
    const int32_t garden = TabGarden(c->tab);
    if (garden < 0 || garden > 2) return nullptr;
    // Garden 1, row 1, column 2 reads entry 8 + 4 + 2 = 14, the layout AL_FillCreatureTable
    // writes.
    return EntranceCreatureTable[garden * kPlacesPerGarden + c->row * kGridColumns + c->column];
}
