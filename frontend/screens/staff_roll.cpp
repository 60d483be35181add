/*
 * Scrolls the closing credits up the screen beside a slide show of the story's pictures, shows one
 * last picture and awards the character's emblem the first time through. InitEndScreen has to run
 * first: it loads the pictures, works out the speeds and creates two tasks, one for the text and
 * one for the pictures. EndScreenStep is then called each frame, runs both tasks and moves from
 * phase to phase by the flags they leave in shared records. It returns 0 while running, 1 at the
 * end, -1 after a skip and -2 on a reset, having cleaned up before any of the last three.
 */
#include "frontend/screens/staff_roll.h"

#include <algorithm>
#include <cstring>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/sprites.h"
#include "core/draw/stage_fog.h"
#include "core/flow/game_mode.h"
#include "core/flow/main_loop.h"
#include "core/flow/save/save_file.h"
#include "core/frame.h"
#include "core/heap.h"
#include "core/input/game_input.h"
#include "core/load/texture_packs.h"
#include "core/message/fonts.h"
#include "core/message/message_window.h"
#include "core/task.h"
#include "core/thread.h"
#include "frontend/progress/emblem_displays.h"
#include "frontend/progress/emblems.h"
#include "frontend/screens/front_helpers.h"
#include "frontend/screens/story_hooks.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"

// The value 1 shortens each roll to 50/60 of its frames in StaffRollDuration.
uint32_t VideoStandard = 0;
static StaffRollState StaffRoll;

// The kind decides both the height (StaffRollItemHeight) and the look (ItemExec). The parameter is
// a texture for kind 5 and a height for kind 9. The first kind 10 also marks where the slide show
// should be finished, so moving it changes how long each picture stays.
const StaffRollItem StaffRollItems[] = {
    {8, 0, ""},
    {0, 0, "ZIBEXIA DX"},
    {9, 64, ""},
    {5, 0, ""},
    {2, 0, "Game Design"},
    {3, 0, "The ZibexiaDX team"},
    {2, 0, "Programming"},
    {3, 0, "Game core and platform"},
    {3, 0, "Stages and special levels"},
    {3, 0, "Characters and enemies"},
    {3, 0, "Front end and results"},
    {3, 0, "Events and story"},
    {2, 0, "Integration"},
    {3, 0, "Build, tests and data kit"},
    {10, 0, ""},
    {0, 0, "Special Thanks"},
    {1, 0, "Everyone who played along"},
    {6, 0, "and you"},
    {9, 96, ""},
    {7, 0, "Thank you for playing"},
    {4, 0, ""},
};
const uint32_t StaffRollItemCount = sizeof StaffRollItems / sizeof StaffRollItems[0];

namespace {

constexpr uint32_t kRollCount = 7;
constexpr uint32_t kMaxPacks = 4;
constexpr float kFrameWidth = 640.0f, kFrameHeight = 480.0f;
constexpr float kLeftMargin = 30.0f;
constexpr uint32_t kRollList = 5;
constexpr uint32_t kRed = 0xFFFF0000, kBlack = 0xFF000000;
constexpr uint32_t kCanvasTextureId = 0xD0000030;
// The last picture fades in for 120 frames, holds for 300 and fades out for 120, 540 in all.
constexpr uint32_t kLastPictureFade = 120, kLastPictureHold = 300;

// Packs are listed without gaps: PackCount stops at the first null, or at four when the list is
// full.
struct RollTable {
    int32_t emblemCharacter;
    int32_t music;
    uint32_t duration;
    const char* packs[kMaxPacks];
    const char* last;
};

constexpr RollTable kRolls[kRollCount] = {
    {0, 83, 15300, {"endbg_zibex_0", "endbg_zibex_1", "endbg_zibex_2"}, "endbg_last_zibex"},
    {2, 88, 13200, {"endbg_torvy_0", "endbg_torvy_1", "endbg_torvy_2"}, "endbg_last_torvy"},
    {3, 62, 15300, {"endbg_brakklod_0", "endbg_brakklod_1", "endbg_brakklod_2"}, "endbg_last_brakklod"},
    {5, 6, 17400, {"endbg_ryn_0", "endbg_ryn_1", "endbg_ryn_2"}, "endbg_last_ryn"},
    {7, 7, 13860, {"endbg_gub_0", "endbg_gub_1", "endbg_gub_2"}, "endbg_last_gub"},
    {6, 27, 16020, {"endbg_q702_0", "endbg_q702_1", "endbg_q702_2"}, "endbg_last_q702"},
    {8, 66, 15840, {"endbg_superzibex_0", "endbg_superzibex_1", "endbg_superzibex_2", "endbg_superzibex_3"},
     "endbg_last_superzibex"},
};

// An index outside the table falls back to the first roll.
const RollTable& Roll() { return kRolls[StaffRoll.roll >= 0 && StaffRoll.roll < 7 ? StaffRoll.roll : 0]; }

uint32_t PackCount(const RollTable& r) {
    uint32_t n = 0;
    while (n < kMaxPacks && r.packs[n] != nullptr) ++n;
    return n;
}

TexList LogoTexlist;
TexList PictureTexlists[kMaxPacks];
TexList LastPictureTexlist;
MessageWindow Canvas;
// False when the window got no pixels. The text is then left out, while the logo and the
// underlines are still drawn and the roll keeps its timing.
bool CanvasOpen = false;

// The roll: the items' scroll.
struct RollRecord {
    Task* task;
    uint32_t done;
    uint32_t next;        // the next item to create
    float duration;       // D, frames
    float spawnCursor;    // the summed heights of the items created so far
    float scroll;
    float speed;          // H / D
};
RollRecord RollWork;

// The slide show of the story's pictures.
struct PictureShow {
    Task* task;
    uint32_t state;       // 0 pictures, 1 waiting for the roll, 2 last picture, 3 done
    uint32_t texture;
    uint32_t pack;
    float t;
    float T;
    float alpha;
    float lastFade;       // frames of the last picture's fade in and out
    float skipAlpha;      // the black cover of a skip
};
PictureShow Show;

// Left edge of the 640-pixel frame centred on a scaled screen: 0 at scale 1, 160 at scale 1.5.
float FrameX() { return 320.0f * ScreenScaleX - 320.0f; }
float FrameY() { return 240.0f * ScreenScaleY - 240.0f; }
// How many logic passes a call stands for, at least 1, so that scrolling and fading keep their
// speed when passes are dropped.
float Passes() { return static_cast<float>(LogicPassCount > 0 ? LogicPassCount : 1); }

int32_t TextWidth(const char* text) {
    int32_t w = 0;
    // Read as unsigned bytes, so that character codes above 127 don't turn negative.
    for (const uint8_t* p = reinterpret_cast<const uint8_t*>(text); *p != 0; ++p)
        w += GetGlyphWidth(*p) + Canvas.charSpacing;
    return w;
}

// Item tasks: objectWord the item, workFloatA the scroll it was created at.
void ItemExec(Task* t) {
    const StaffRollItem& item = StaffRollItems[t->work->objectWord];
    // An item starts at the bottom edge and rises with the scroll: created at 96, it stands at 480
    // - (296 - 96) = 280 once the scroll is 296.
    const float y = kFrameHeight - (RollWork.scroll - t->work->workFloatA);
    const float height = static_cast<float>(StaffRollItemHeight(StaffRollItems, StaffRollItemCount, t->work->objectWord));
    // Items count as at least 48 pixels tall here, so a low one isn't removed while its text or
    // underline may still show. The removal matters for the ending too: RollExec waits until no
    // item is left.
    if (y + std::max(height, 48.0f) < 0.0f) {
        FreeTask(t);
        return;
    }
    if (LogicPassesLeft != 0) return;
    if (item.kind == 5) {
        SetTexlist(&LogoTexlist);
        SetDrawColor(0xFFFFFFFF);
        DrawTexture2DScaled(item.parameter | 1u << kTex2DAnchorShift, FrameX() + 320.0f, FrameY() + y, 2.0f, 1.5f, 1.5f);
        return;
    }
    // Items without text are pure spacing. They still live as tasks until they have scrolled off.
    if (item.text == nullptr || item.text[0] == '\0') return;
    const int32_t width = TextWidth(item.text);
    // Centred unless the kind is 2 or 3, which start at the left margin: a text 200 wide starts at
    // 220.
    float x = (kFrameWidth - static_cast<float>(width)) / 2.0f;
    if (item.kind == 2) x = kLeftMargin;
    if (item.kind == 3) x = kLeftMargin + 20.0f;
    if (CanvasOpen) {
        Canvas.cursorX = static_cast<int16_t>(x);
        Canvas.cursorY = static_cast<int16_t>(y);
        for (const uint8_t* p = reinterpret_cast<const uint8_t*>(item.text); *p != 0; ++p) MessagePutChar(&Canvas, *p);
    }
    if (item.kind <= 2)
        DrawRect2D(FrameX() + x, FrameY() + y + 26.0f, FrameX() + x + static_cast<float>(width), FrameY() + y + 28.0f,
                   3.0f, kRed);
}

void HideOutsideFrame() {
    const float w = kFrameWidth * ScreenScaleX, h = kFrameHeight * ScreenScaleY;
    // A screen no larger than the frame has nothing to cover. At a horizontal scale of 1.5 the
    // side bars cover 0 to 160 and 800 to 960.
    if (w <= kFrameWidth && h <= kFrameHeight) return;
    const float x0 = FrameX(), y0 = FrameY(), x1 = x0 + kFrameWidth, y1 = y0 + kFrameHeight;
    DrawRect2D(0.0f, 0.0f, w, y0, -1.0f, kBlack);
    DrawRect2D(0.0f, y1, w, h, -1.0f, kBlack);
    DrawRect2D(0.0f, y0, x0, y1, -1.0f, kBlack);
    DrawRect2D(x1, y0, w, y1, -1.0f, kBlack);
}

void RollExec(Task* t) {
    if (RollWork.done) return;
    const PadState* pad = GamePortPointers[0];
    // A skip removes all items at once and sets both flags: done ends the roll phase, and skipped
    // tells EndScreenStep to leave out the last picture and the emblem.
    if (StaffRoll.skipAllowed && pad != nullptr && (pad->pressed & (2 | 4 | 8))) {
        StaffRoll.skipped = 1;
        RollWork.done = 1;
        DestroyChildTasks(t);
        return;
    }
    // A loop rather than a test, because a large scroll step can make several items due in one
    // pass.
    while (RollWork.next < StaffRollItemCount && RollWork.scroll >= RollWork.spawnCursor) {
        Task* item = CreateChildTask(kTaskWork, ItemExec, t);
        // If no task could be made, the cursor below still moves on, so the later items keep their
        // places and only this one is absent.
        if (item != nullptr) {
            item->work->objectWord = RollWork.next;
            item->work->workFloatA = RollWork.spawnCursor;
        }
        RollWork.spawnCursor +=
            static_cast<float>(StaffRollItemHeight(StaffRollItems, StaffRollItemCount, RollWork.next));
        ++RollWork.next;
    }
    RollWork.scroll += RollWork.speed * Passes();
    // The canvas is wiped before the items write into it and uploaded after them. Both wait for
    // the last logic pass, as the items' own drawing does; a wipe on another pass would leave the
    // text blank.
    if (CanvasOpen && LogicPassesLeft == 0) ClearMessageWindow(&Canvas);
    RunChildTasks(t);
    if (CanvasOpen && LogicPassesLeft == 0) {
        Canvas.x = static_cast<int16_t>(FrameX());
        Canvas.y = static_cast<int16_t>(FrameY());
        RequestMessageWindowUpload(&Canvas);
        QueueMessageWindow(&Canvas);
    }
    if (LogicPassesLeft == 0) HideOutsideFrame();
    // Creating the last item isn't the end: it still has to travel up the whole screen and be
    // freed.
    if (RollWork.next >= StaffRollItemCount && t->firstChild == nullptr) RollWork.done = 1;
}

// The height of the items before the first blank screen of kind 10.
float HeightBeforeBlankScreen() {
    float h = 0.0f;
    for (uint32_t i = 0; i < StaffRollItemCount && StaffRollItems[i].kind != 10; ++i)
        h += static_cast<float>(StaffRollItemHeight(StaffRollItems, StaffRollItemCount, i));
    return h;
}

void DrawPicture(TexList* list, uint32_t texture, float alpha) {
    if (LogicPassesLeft != 0 || list == nullptr) return;
    SetTexlist(list);
    const auto a = static_cast<uint32_t>(std::clamp(alpha, 0.0f, 1.0f) * 255.0f);
    SetDrawColor(a << 24 | 0x00FFFFFF);
    DrawTexture2DSized(texture, FrameX(), FrameY(), 1.0f, kFrameWidth, kFrameHeight);
    // The colour is shared drawing state, so it is put back to opaque white for whatever draws
    // next.
    SetDrawColor(0xFFFFFFFF);
}

void PictureExec(Task*) {
    const float passes = Passes();
    if (StaffRoll.skipped) {
        Show.skipAlpha = std::min(Show.skipAlpha + 0.85f * passes, 300.0f);
        if (LogicPassesLeft == 0)
            DrawRect2D(0.0f, 0.0f, kFrameWidth * ScreenScaleX, kFrameHeight * ScreenScaleY, 22048.0f,
                       static_cast<uint32_t>(std::min(Show.skipAlpha, 255.0f)) << 24);
    }
    const uint32_t packs = PackCount(Roll());
    switch (Show.state) {
    case 0: {
        TexList* list = &PictureTexlists[Show.pack];
        Show.t += passes;
        // Fades in over the first tenth of T and out over the last: with T = 1000, alpha is 0.5 at
        // both 50 and 950.
        if (Show.t < 0.1f * Show.T) Show.alpha = Show.t / (0.1f * Show.T);
        else if (Show.t < 0.9f * Show.T) Show.alpha = 1.0f;
        else Show.alpha = std::max(0.0f, (Show.T - Show.t) / (0.1f * Show.T));
        DrawPicture(list, Show.texture, Show.alpha);
        if (Show.t < Show.T) break;
        Show.t = 0.0f;
        // An empty pack takes up the time of one picture, matching the count InitEndScreen used to
        // divide the time.
        if (++Show.texture >= std::max<uint32_t>(list->count, 1)) {
            Show.texture = 0;
            if (++Show.pack >= packs) Show.state = 1;
        }
        break;
    }
    case 1: break; // until the roll ends
    case 2: {
        Show.t += passes;
        const float fade = Show.lastFade;
        // With a fade of 120, the picture is full from 120 to 420 and gone at 540, when state 3
        // reports the show as done.
        if (Show.t < fade) Show.alpha = Show.t / fade;
        else if (Show.t < fade + kLastPictureHold) Show.alpha = 1.0f;
        else Show.alpha = std::max(0.0f, (2.0f * fade + kLastPictureHold - Show.t) / fade);
        DrawPicture(&LastPictureTexlist, 0, Show.alpha);
        if (Show.t >= 2.0f * fade + kLastPictureHold) Show.state = 3;
        break;
    }
    default: break;
    }
}

void ReleasePictures() {
    for (TexList& list : PictureTexlists) ReleaseTexlistSafe(&list);
    ReleaseTexlistSafe(&LastPictureTexlist);
}

void CleanUp() {
    EnableControl();
    // The tasks go before the textures and the window, since they draw from both. The picture task
    // is only forgotten here because DestroyAllTasks removes it.
    if (RollWork.task != nullptr) DestroyTask(RollWork.task);
    RollWork.task = nullptr;
    Show.task = nullptr;
    DestroyAllTasks();
    ReleasePictures();
    ReleaseTexlistSafe(&LogoTexlist);
    if (CanvasOpen) FreeMessageWindow(&Canvas);
    CanvasOpen = false;
    QueueMessageWindow(nullptr);
    ReleaseClosedMessageWindows();
    ReleaseAllTexturesSafe();
}

// Common pack "con_regular" for the emblem display.
TexList EmblemTexlist;

} // namespace

uint32_t StaffRollItemHeight(const StaffRollItem* items, uint32_t count, uint32_t index) {
    // The last item has no follower to look at, so it returns a fixed height before items[index +
    // 1] is read.
    if (index + 1 >= count) return 96;
    const StaffRollItem& item = items[index];
    uint32_t h = 0;
    switch (item.kind) {
    case 0: h = 64; break;
    case 1: case 3: case 6: h = 32; break;
    case 2: h = 40; break;
    case 5: h = 256; break;
    case 7: case 8: case 10: h = 480; break;
    case 9: h = item.parameter; break;
    default: h = 0; break;
    }
    const uint8_t next = items[index + 1].kind;
    // What follows can change the height: a kind 0 replaces it with 96 whatever it was, and a kind
    // 2 adds 32 except after kind 8. The kind 10 in this table is followed by a kind 0, so it
    // takes 96 rather than 480.
    if (next == 0) h = 96;
    else if (next == 2 && item.kind != 8) h += 32;
    return h;
}

uint32_t StaffRollDuration(int32_t roll) {
    const uint32_t d = kRolls[roll >= 0 && roll < 7 ? roll : 0].duration;
    // A roll of 15300 frames becomes 12750 when VideoStandard is 1.
    return VideoStandard == 1 ? d * 50 / 60 : d;
}

uint32_t IsStaffRollDone() { return RollWork.done; }
uint32_t IsPictureShowDone() { return Show.state == 3; }

int32_t InitEndScreen(int32_t) {
    StaffRoll = {};
    // Set before anything else is loaded, because Roll picks its table entry by this index.
    StaffRoll.roll = CurrentStoryIndex();
    ResetForScreenMode();
    SetScreenFadeColor(0);
    LoadPvm("endbg_logo", &LogoTexlist);
    const RollTable& r = Roll();
    const uint32_t packs = PackCount(r);
    uint32_t pictures = 0;
    for (uint32_t p = 0; p < packs; ++p) {
        LoadPvm(r.packs[p], &PictureTexlists[p]);
        pictures += std::max<uint32_t>(PictureTexlists[p].count, 1);
    }
    LoadPvm(r.last, &LastPictureTexlist);
    OpenMessageWindowAlloc(&Canvas, 0, 0, static_cast<int32_t>(kFrameWidth), static_cast<int32_t>(kFrameHeight),
                           kCanvasTextureId);
    Canvas.panelColor = 0;
    CanvasOpen = Canvas.pixels != nullptr;
    StartScreenMusic(Roll().music);

    RollWork = {};
    RollWork.duration = static_cast<float>(StaffRollDuration(StaffRoll.roll));
    float H = 0.0f;
    // The last item is left out: H is the scroll at which it is created. The duration therefore
    // runs until that moment, and the roll goes on until the item has left the screen.
    for (uint32_t i = 0; i + 1 < StaffRollItemCount; ++i)
        H += static_cast<float>(StaffRollItemHeight(StaffRollItems, StaffRollItemCount, i));
    RollWork.speed = H / RollWork.duration;
    RollWork.task = CreateTask(0, kRollList, RollExec);

    Show = {};
    // Divides the time the scroll takes to reach the blank screen among the pictures. The items
    // before it add up to 920 of 1720, so a roll of 15300 frames gives about 8184 frames to share.
    Show.T = HeightBeforeBlankScreen() / H * RollWork.duration / static_cast<float>(std::max<uint32_t>(pictures, 1));
    Show.lastFade = static_cast<float>(kLastPictureFade);
    Show.task = CreateTask(0, kRollList, PictureExec);
    // The credits can be skipped only by a player who already has this emblem, so a skip never
    // loses an award.
    StaffRoll.skipAllowed = TestCharacterEmblem(&SaveBuffer, r.emblemCharacter) ? 1 : 0;
    return 1;
}

int32_t EndScreenStep(int32_t) {
    // Input is read before the tasks run, so RollExec sees the buttons pressed in this frame.
    UpdatePlayerInput();
    RunAllTasks();
    DisplayAllTasks();
    if (ConsumeResetRequest()) {
        CleanUp();
        return -2;
    }
    const RollTable& r = Roll();
    switch (StaffRoll.state) {
    case 0: StaffRoll.state = 1; break;
    case 1:
        if (!RollWork.done) break;
        if (RollWork.task != nullptr) FreeTask(RollWork.task);
        RollWork.task = nullptr;
        if (StaffRoll.skipped) {
            if (Show.task != nullptr) FreeTask(Show.task);
            Show.task = nullptr;
            DestroyMusicTask();
            StaffRoll.counter = 0;
            StaffRoll.state = 5;
        } else {
            // Pushes the picture task into its last picture, whichever state it had reached, with
            // its clock restarted so the fade begins at 0.
            Show.state = 2;
            Show.t = 0.0f;
            StaffRoll.state = 2;
        }
        break;
    case 2:
        if (!IsPictureShowDone()) break;
        if (Show.task != nullptr) FreeTask(Show.task);
        Show.task = nullptr;
        DestroyMusicTask();
        StaffRoll.counter = 0;
        StaffRoll.state = 5;
        break;
    case 5:
        // Leaves 10 calls between the end of the music task and the next phase.
        if (++StaffRoll.counter < 11) break;
        StaffRoll.counter = 0;
        if (StaffRoll.skipped) {
            StaffRoll.state = 8;
        } else if (!TestCharacterEmblem(&SaveBuffer, r.emblemCharacter)) {
            // The emblem is set before the threshold check and the save in state 6, so both
            // include it.
            SetCharacterEmblem(&SaveBuffer, r.emblemCharacter);
            ReleaseTexlistSafe(&LogoTexlist);
            CreateEmblemGetDisplay();
            LoadPvm(TextLanguage == 0 ? "con_regular" : "con_regular_E", &EmblemTexlist);
            StaffRoll.state = 6;
        } else {
            StaffRoll.state = 3;
        }
        break;
    case 6:
        if (++StaffRoll.counter < 301) break;
        if (CheckEmblemUnlockThreshold()) StartUnlockMessage();
        // Without a save file only the buffer is brought up to date; otherwise a save is
        // requested.
        if (SaveFiles.noFile) UpdateSaveBuffer();
        else RequestSave();
        StaffRoll.counter = 0;
        StaffRoll.state = 7;
        break;
    case 7:
        // Waits for both the count and the unlock message, so a message still open holds the
        // screen beyond the 301 calls.
        if (++StaffRoll.counter >= 301 && !IsUnlockMessageActive()) StaffRoll.state = 3;
        break;
    case 3:
        // Reached with the emblem pack loaded after an award, or straight from state 5 without
        // one.
        ReleaseTexlistSafe(&EmblemTexlist);
        CleanUp();
        return 1;
    case 8:
        CleanUp();
        return -1;
    default: break;
    }
    return 0;
}
