/*
 * Runs the title list and the page view as one state machine, kept in a heap record that hangs on
 * the task. AL_HintReaderTask makes the record on its first run, then hands the new button presses
 * to List or Page according to the state. Confirming a title starts the reading state, where Page
 * goes through its own smaller steps; closing a page only raises a flag, and the next run goes
 * back to the list. List and pages share one cursor, so paging on also moves the list. Drawing
 * only reads the record, and the destructor frees the windows before the record that points to
 * them.
 */
#include "garden/ui/hint_reader.h"

#include <algorithm>
#include <cstring>

#include "core/input/game_input.h"
#include "core/draw/drawing.h"
#include "core/frame.h"
#include "core/heap.h"
#include "core/task.h"
#include "core/work.h"
#include "garden/core/stages.h"
#include "garden/ui/draw_2d.h"
#include "garden/ui/message_window.h"
#include "garden/ui/panels.h"
#include "garden/ui/text.h"
#include "objects/small_work_block.h"
#include "platform/kv/controller_ports.h"
#include "platform/sound/sound_effects.h"

// A word of bits: the reader sets and clears its own bit with masks and leaves the others alone.
uint32_t GardenMenuBusy = 0;
// Set to 1 whenever the list or a page comes up; freeing the reader leaves it as it is.
uint8_t GardenStatusPanelHidden = 0;

namespace {

constexpr uint32_t kButtonUp = 0x10, kButtonDown = 0x20, kButtonLeft = 0x40, kButtonRight = 0x80;
// Each mask holds two buttons, and either one will do.
constexpr uint32_t kButtonConfirm = 0x0C, kButtonCancel = 0x402;
constexpr int32_t kSoundMove = 1, kSoundConfirm = 607, kSoundCancel = 610;
// One below kHintExitTopic, so NEXT can't step from the last explanation onto the exit row.
constexpr int32_t kLastReadableTopic = 12;
constexpr uint32_t kWhite = 0xFFFFFFFF, kBlack = 0xFF000000, kBodyCursor = 0xFFC00000;
constexpr float kWindowDepth = -1.0f;
// The list: six titles centred on x 320, 44 apart from y 136, none wider
// than 400.
constexpr float kListCentre = 320.0f, kListTop = 136.0f, kListRowStep = 44.0f, kListWidest = 400.0f;
// The page: the title window, the body window, the three choices and the
// marker under the chosen one.
constexpr float kTitleX = 320.0f - 148.0f, kTitleY = 240.0f - 156.0f, kTitleWidth = 296.0f, kTitleHeight = 24.0f;
constexpr float kBodyX = 320.0f - 196.0f, kBodyY = 240.0f - 120.0f, kBodyWidth = 400.0f, kBodyHeight = 208.0f;
constexpr float kPageLeft = 84.0f, kPageTop = 56.0f;
constexpr float kChoiceCentres[3] = {kPageLeft + 68.0f, kPageLeft + 188.0f, kPageLeft + 404.0f};
// The marker's three pieces span 104 units, so each shift is the word's centre less 52: for EXIT,
// 488 - 52 = 436.
constexpr float kMarkerShifts[3] = {kPageLeft + 16.0f, kPageLeft + 136.0f, kPageLeft + 352.0f};
constexpr float kChoiceY = 240.0f + 148.0f, kMarkerDrop = 56.0f;
constexpr const char* kChoiceWords[3] = {"BACK", "NEXT", "EXIT"};
constexpr uint32_t kTitleFlags = 1 | 4 | 8;  // centred, shrunk to fit, scaled alike
constexpr const char* kHintPack = "al_garden00vg_2d";

// The hint screen's plates in its pack (screen units on the
// 640 x 480 layout, texture in 1/4096): a row's plate about the list's
// centre, the two scroll arrows, and the three pieces of the choice marker
// (moved under the chosen word). Texture 1 is a plain plate, 2 the cursor's.
GardenSpriteRect RowPlate = {-80, 80, -4, 32, 0, 4095, 2048, 2560};
GardenSpriteRect ArrowPlates[2] = {{304, 336, 100, 124, 0, 1024, 2560, 3072},
                                   {304, 336, 404, 428, 1024, 2048, 2560, 3072}};
GardenSpriteRect MarkerPlates[3] = {{0, 8, 0, 24, 2048, 2304, 2560, 3072},
                                    {8, 96, 0, 24, 2304, 3840, 2560, 3072},
                                    {96, 104, 0, 24, 3840, 4095, 2560, 3072}};
// Scaling works in place, so a second pass would scale twice. At a scale of 1 the left edge stays
// at -80, and only this flag tells that the work is done.
bool TablesScaled = false;

int32_t Length(const char* s) { return static_cast<int32_t>(std::strlen(s)); }

HintReader* ReaderOf(const Task* task) { return SmallWorkRecord<HintReader>(task); }

// The cursor counts from the top visible row: row 2 with scroll 4 is topic 6.
int32_t Topic(const HintReader& r) { return r.cursor.row + r.cursor.scroll; }

// The first controller's presses with the stick's directions.
uint32_t Pressed() {
    const PadState* pad = GamePortPointers[0];
    return (pad != nullptr ? pad->pressed : 0) | DirectionPressed[0];
}

// The layout is for 640 x 480: once in a run, the tables move to the
// screen's scale (the row plate's left edge still at -80 says they have not).
void ScaleTablesOnce() {
    if (TablesScaled || RowPlate.left != -80) return;
    TablesScaled = true;
    auto scale = [](GardenSpriteRect& r) {
        // The cast drops the fraction: at a scale of 1.5, -80 becomes -120 and 304 becomes 456.
        r.left = static_cast<int16_t>(r.left * ScreenScaleX);
        r.right = static_cast<int16_t>(r.right * ScreenScaleX);
        r.top = static_cast<int16_t>(r.top * ScreenScaleY);
        r.bottom = static_cast<int16_t>(r.bottom * ScreenScaleY);
    };
    scale(RowPlate);
    for (GardenSpriteRect& r : ArrowPlates) scale(r);
    for (GardenSpriteRect& r : MarkerPlates) scale(r);
}

// The caller owns the window and gives it back through FreeWindow. The result is null when the
// memory can't be had.
GardenMessageWindow* NewWindow(float x, float y, float width, float height) {
    auto* w = static_cast<GardenMessageWindow*>(AllocMemoryZero(1, sizeof(GardenMessageWindow)));
    if (w == nullptr) return nullptr;
    AL_MsgWinInit(w);
    AL_MsgWinSetPos(w, x, y, kWindowDepth);
    AL_MsgWinSetSize(w, width, height);
    AL_MsgWinShow(w);
    return w;
}

// Takes the pointer by reference and nulls it, so freeing the same window again does nothing. The
// window's own contents go before its memory.
void FreeWindow(GardenMessageWindow*& w) {
    if (w == nullptr) return;
    AL_MsgWinDestroy(w);
    FreeMemory(w);
    w = nullptr;
}

// Works at any step of a page, since windows not yet opened are null.
void FreeWindows(HintReader& r) {
    FreeWindow(r.title);
    FreeWindow(r.titleShadow);
    FreeWindow(r.body);
}

void PutText(GardenMessageWindow* w, const char* text, uint32_t colour, uint32_t flags) {
    if (w == nullptr || text == nullptr) return;
    // Colour 0 is shared by all text laid out later, so it goes back to white once this text is
    // in.
    AL_SetTextColor(0, colour);
    AL_MsgWinPutTextEx(w, text, 0, 0.0f, 0.0f, 1.0f, 1.0f, flags);
    AL_SetTextColor(0, kWhite);
}

// Leaves the cursor alone, so the list comes back at the topic last read.
void ShowList(HintReader& r) {
    r.listShown = 1;
    r.confirmed = 0;
    GardenStatusPanelHidden = 1;
}

// Does not change the state: the closed flag stops the page's drawing at once, and the task goes
// back to the list on its next run.
void ClosePage(HintReader& r) {
    FreeWindows(r);
    r.closed = 1;
}

void OpenTitle(HintReader& r) {
    const char* title = AL_GetMessage(r.messages, kHintTopicFirst[Topic(r)]);
    r.title = NewWindow(kTitleX, kTitleY, kTitleWidth, kTitleHeight);
    // The shadow is a second window with the same title in black, one unit to the right and down.
    r.titleShadow = NewWindow(kTitleX + 1.0f, kTitleY + 1.0f, kTitleWidth, kTitleHeight);
    PutText(r.title, title, kWhite, kTitleFlags);
    PutText(r.titleShadow, title, kBlack, kTitleFlags);
    r.choice = kHintNoChoice;
    r.pageState = 1;
}

// Tried again on each run until the title has finished. Then the whole explanation is queued at
// once: topic 1 has its title in message 3 and its pages in 4 to 7.
void OpenBody(HintReader& r) {
    if (AL_MsgWinIsBusy(r.title)) return;
    r.body = NewWindow(kBodyX, kBodyY, kBodyWidth, kBodyHeight);
    if (r.body != nullptr) AL_MsgWinSetCursorColor(r.body, kBodyCursor);
    const int32_t topic = Topic(r);
    bool first = true;
    for (int32_t m = kHintTopicFirst[topic] + 1; m < AL_HintTopicEnd(topic); ++m) {
        const char* page = AL_GetMessage(r.messages, m);
        if (page == nullptr || page[0] == '\0') continue;
        // The wait goes before each page but the first. Empty pages are skipped before this, so
        // they never cause a wait of their own, and none follows the last page.
        if (!first) AL_MsgWinWaitArrowEx(r.body, kButtonConfirm, kButtonCancel);
        PutText(r.body, page, kBlack, 0);
        first = false;
    }
    r.pageState = 2;
}

// Handles BACK, NEXT and EXIT once the text has been read. If left and right arrive together,
// right wins; at either end the choice stays put without a sound.
void PageChoice(HintReader& r, uint32_t pressed) {
    if (pressed & (kButtonLeft | kButtonRight)) {
        const int8_t moved = static_cast<int8_t>(
            std::clamp<int32_t>(r.choice + ((pressed & kButtonRight) ? 1 : -1), kHintBack, kHintExit));
        if (moved != r.choice) PlaySound(kSoundMove, nullptr, 0, 0);
        r.choice = moved;
    }
    if (pressed & kButtonConfirm) {
        PlaySound(kSoundConfirm, nullptr, 0, 0);
        // The topic is read before the cursor moves, so the limits test the page now shown. BACK
        // on the first topic and NEXT on the last readable one play the sound but change nothing.
        const int32_t topic = Topic(r);
        if (r.choice == kHintExit) {
            ClosePage(r);
        } else if (r.choice == kHintBack && topic > 0) {
            AL_ListCursorUp(r.cursor);
            // Only marks the page for replacement; its windows last until the next run.
            r.pageState = 4;
        } else if (r.choice == kHintNext && topic < kLastReadableTopic) {
            AL_ListCursorDown(r.cursor);
            r.pageState = 4;
        }
    } else if (pressed & kButtonCancel) {
        // The first cancel moves the choice to EXIT, and another one there closes the page.
        PlaySound(kSoundCancel, nullptr, 0, 0);
        if (r.choice == kHintExit) ClosePage(r);
        else r.choice = kHintExit;
    }
}

// Takes one step a run: title, body, wait for the text to end, choice, and teardown when another
// topic was picked.
void Page(HintReader& r, uint32_t pressed) {
    switch (r.pageState) {
    case 0: OpenTitle(r); break;
    case 1: OpenBody(r); break;
    case 2:
        if (!AL_MsgWinIsBusy(r.body)) {
            // EXIT is chosen beforehand, so a single confirm or cancel leaves the page.
            r.choice = kHintExit;
            r.pageState = 3;
        }
        break;
    case 3: PageChoice(r, pressed); break;
    case 4:
        // The cursor has already moved, so the title opened on the following run belongs to the
        // new topic.
        FreeWindows(r);
        r.pageState = 0;
        break;
    default: break;
    }
}

// The exit row ends the reader; any other row resets the page steps and starts reading.
void Confirm(HintReader& r) {
    r.confirmed = 1;
    PlaySound(kSoundConfirm, nullptr, 0, 0);
    if (Topic(r) == kHintExitTopic) {
        // listShown stays set, so the list is still drawn until the task is freed.
        r.state = kHintFinished;
        return;
    }
    r.listShown = 0;
    r.reading = 1;
    r.closed = 0;
    r.pageState = 0;
    GardenStatusPanelHidden = 1;
    r.state = kHintReading;
}

// The move sounds only when the cursor really moved. Moves come before confirm, so both in one run
// open the newly reached title.
void List(HintReader& r, uint32_t pressed) {
    if ((pressed & kButtonUp) && AL_ListCursorUp(r.cursor)) PlaySound(kSoundMove, nullptr, 0, 0);
    if ((pressed & kButtonDown) && AL_ListCursorDown(r.cursor)) PlaySound(kSoundMove, nullptr, 0, 0);
    if (pressed & kButtonConfirm) {
        Confirm(r);
    } else if (pressed & kButtonCancel) {
        // Cancel on the exit row counts as confirming it. Elsewhere it jumps to the last row at
        // full scroll, which has to be kHintExitTopic for a second cancel to leave.
        if (Topic(r) == kHintExitTopic) {
            Confirm(r);
        } else {
            r.cursor = {kListCursorRows - 1, kListCursorMaxScroll};
            PlaySound(kSoundCancel, nullptr, 0, 0);
        }
    }
}

void DrawTitleRow(const char* title, float y) {
    if (title == nullptr) return;
    // A text takes its colour when it is laid out: the shadow black, then white.
    GardenText text{};
    AL_SetTextColor(0, kBlack);
    const bool made = AL_MakeTextFromString(&text, title, Length(title), 9999);
    // White is put back before the failure check, or an early return would leave later text black.
    AL_SetTextColor(0, kWhite);
    if (!made) return;
    const float width = static_cast<float>(text.width);
    // Only wide titles shrink: a width of 500 gets a scale of 0.8 and starts at 320 - 200 = 120.
    const float scale = width > kListWidest ? kListWidest / width : 1.0f;
    const float x = kListCentre - width * scale / 2.0f;
    AL_DrawTextScaled(&text, x + 1.0f, y + 1.0f, kWindowDepth, scale);
    AL_FreeText(&text);
    if (AL_MakeTextFromString(&text, title, Length(title), 9999)) {
        AL_DrawTextScaled(&text, x, y, kWindowDepth, scale);
        AL_FreeText(&text);
    }
}

// The hint screen's plates are in the first garden's own 2D pack, which the
// garden loads with its others (the hint box stands in that garden).
bool BindHintTexlist() {
    // When the pack is absent or not loaded the callers skip their plates, but the text is still
    // drawn.
    TexList* list = AL_GardenTexList(kHintPack);
    if (list == nullptr || IsTexlistNotLoaded(list)) return false;
    SetTexlist(list);
    return true;
}

void DrawList(const HintReader& r) {
    const float centre = kListCentre * ScreenScaleX;
    if (BindHintTexlist()) {
        AL_Begin2DSprites();
        for (int32_t row = 0; row < kListCursorRows; ++row) {
            SelectTexture(row == r.cursor.row ? 2 : 1);
            AL_DrawSpriteRectsAt(&RowPlate, 1, kWhite, centre, kListTop + kListRowStep * static_cast<float>(row));
        }
        // Both arrows are drawn every time; texture 0 or 1 shows whether there is more to scroll
        // to on that side.
        SelectTexture(r.cursor.scroll > 0 ? 1 : 0);
        AL_DrawSpriteRect(&ArrowPlates[0], kWhite);
        SelectTexture(r.cursor.scroll < kListCursorMaxScroll ? 1 : 0);
        AL_DrawSpriteRect(&ArrowPlates[1], kWhite);
        AL_End2DSprites();
    }
    for (int32_t row = 0; row < kListCursorRows; ++row) {
        DrawTitleRow(AL_GetMessage(r.messages, kHintTopicFirst[row + r.cursor.scroll]),
                     kListTop + kListRowStep * static_cast<float>(row));
    }
}

void DrawPage(const HintReader& r) {
    // The frame covers 84 to 556 across and 56 to 424 down, at depth -0.99 where the windows use
    // -1.
    const GardenPanel frame{kPageLeft, kPageTop, kWindowDepth + 0.01f, kWhite, 640.0f - 2.0f * kPageLeft,
                            480.0f - 2.0f * kPageTop, 0, 0, 0, 0.0f, {}, {}, 0, nullptr};
    // The page's frame is the hint screen's own, like its plates: left to
    // the menus' pack it would draw with whatever that list last held (the
    // market releases it when the player walks out).
    const GardenFrameStyle style{frame.x, frame.y, 1.0f, 1.0f, AL_GardenTexList(kHintPack), nullptr};
    AL_SetMaterialARGB(kWhite);
    AL_DrawFrameBox(&style, &frame, 0.0f, frame.depth);
    // The shadow goes first so that the white title lands on top of it.
    for (GardenMessageWindow* w : {r.titleShadow, r.title, r.body}) AL_MsgWinDisp(w);
    if (r.pageState != 3) return;
    for (int32_t k = 0; k < 3; ++k) {
        GardenText text{};
        if (!AL_MakeTextFromString(&text, kChoiceWords[k], Length(kChoiceWords[k]), 9999)) continue;
        AL_SetTextColor(0, kWhite);
        AL_DrawText(&text, kChoiceCentres[k] - static_cast<float>(text.width) / 2.0f, kChoiceY, kWindowDepth);
        AL_FreeText(&text);
    }
    // The range test keeps kHintNoChoice, which is -1, from indexing in front of the shift table.
    if (r.choice >= kHintBack && r.choice <= kHintExit && BindHintTexlist()) {
        AL_Begin2DSprites();
        SelectTexture(2);
        AL_DrawSpriteRectsAt(MarkerPlates, 3, kWhite, kMarkerShifts[r.choice], kMarkerDrop + kChoiceY - 24.0f);
        AL_End2DSprites();
    }
}

void HintReaderDisp(Task* task) {
    const HintReader* r = ReaderOf(task);
    if (r == nullptr || LogicPassesLeft != 0) return;
    // The glyphs and plates blend by their alpha over the scene, whatever
    // blending the scene's last model left.
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
    // List and page never show together, because Confirm clears listShown before it enters the
    // reading state.
    if (r->listShown) DrawList(*r);
    if (r->state == kHintReading && !r->closed) DrawPage(*r);
}

// The busy bit is cleared even when no record was ever made. Nulling the record pointer makes
// later ReaderOf calls find nothing.
void HintReaderFree(Task* task) {
    GardenMenuBusy &= ~kMenuBusyHintReader;
    if (HintReader* r = ReaderOf(task)) {
        FreeWindows(*r);
        FreeMemory(r);
        SetSmallWorkRecord(task, nullptr);
    }
}

// The record on the reader's first run: null when it cannot be had.
HintReader* StartReader(Task* task) {
    // The record hangs on the task's small work block, so without one there is nowhere to keep it.
    if (task->smallWork == nullptr) return nullptr;
    if (HintReader* r = ReaderOf(task)) return r;
    // Zeroed memory already means state kHintNew and no windows. On failure nothing is stored, so
    // the next run tries again.
    auto* r = static_cast<HintReader*>(AllocMemoryZero(1, sizeof(HintReader)));
    if (r == nullptr) return nullptr;
    r->owner = task->parent;
    r->choice = kHintNoChoice;
    SetSmallWorkRecord(task, r);
    task->destructor = HintReaderFree;
    task->display = HintReaderDisp;
    ScaleTablesOnce();
    return r;
}

} // namespace

// Normally a topic ends where the next begins. Topics 8 and 11 stop short: topic 8 runs from 31 to
// 33, although topic 9 starts at 76. The last topic holds just its title, 92, and so has no pages.
int32_t AL_HintTopicEnd(int32_t topic) {
    if (topic == 8) return 34;
    if (topic == 11) return 86;
    return topic + 1 < kHintTopicCount ? kHintTopicFirst[topic + 1] : kHintTopicFirst[topic] + 1;
}

void AL_HintReaderTask(Task* task) {
    HintReader* r = StartReader(task);
    if (r == nullptr) return;
    GardenMenuBusy |= kMenuBusyHintReader;
    const uint32_t pressed = Pressed();
    switch (r->state) {
    case kHintNew:
        // This run ignores the buttons, so the press that opened the reader can't also confirm the
        // first title.
        r->messages = AL_GetGardenHintMessages();
        r->cursor = {0, 0};
        r->reading = 0;
        r->closed = 1;
        ShowList(*r);
        r->state = kHintList;
        break;
    case kHintList: List(*r, pressed); break;
    case kHintReading:
        // Tested before Page, so a page closed on the last run is not opened again.
        if (r->closed) {
            r->reading = 0;
            ShowList(*r);
            r->state = kHintList;
            break;
        }
        Page(*r, pressed);
        // Runs after Page, so windows opened in this run get their first step at once.
        for (GardenMessageWindow* w : {r->title, r->titleShadow, r->body}) AL_MsgWinExec(w);
        break;
    default: break;
    }
    // The reader draws itself in play; its display also serves paused frames.
    HintReaderDisp(task);
}

// Gives 0 both while the reader is still in use and when the task has no record.
int32_t AL_IsHintReaderDone(const Task* task) {
    const HintReader* r = ReaderOf(task);
    return r != nullptr && r->state == kHintFinished ? 1 : 0;
}

const HintReader* AL_GetHintReader(const Task* task) { return ReaderOf(task); }
