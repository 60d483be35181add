/*
 * Runs two full-screen sequences, a paged tutorial and a scrolling story summary, each as a step
 * function that returns 0 while it is still running. InitTutorialScreen must come before
 * TutorialScreenStep, and LoadScreenPages before RunAdvScreenFade, since they reset the state,
 * load the textures and create the first tasks. A step runs the tasks first and its state machine
 * after them, so what PageExec puts in Tutorial.pageResult, or SummaryTextExec in
 * Summary.textDone, can be acted on in the same call. Both sequences load into BackgroundTexlist,
 * so one has to be cleaned up before the other starts.
 */
#include "frontend/screens/tutorial.h"

#include <algorithm>
#include <cstdio>

#include "core/draw/drawing.h"
#include "core/draw/sprites.h"
#include "core/draw/stage_fog.h"
#include "core/draw/late_draw.h"
#include "core/flow/game_mode.h"
#include "core/flow/game_state.h"
#include "core/flow/main_loop.h"
#include "core/flow/play/play_handlers.h"
#include "core/flow/save/save_file.h"
#include "core/frame.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/load/texture_packs.h"
#include "core/message/fonts.h"
#include "core/message/message_window.h"
#include "core/task.h"
#include "core/thread.h"
#include "events/event_runtime.h"
#include "events/menu_dialog.h"
#include "frontend/menus/menus.h"
#include "frontend/screens/front_helpers.h"
#include "frontend/screens/story_hooks.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"

// InitTutorialScreen resets it as a whole. After that PageExec writes the page fields and
// TutorialScreenStep writes state, fade and result.
TutorialState Tutorial;
SummaryState Summary;

namespace {

constexpr uint32_t kStories = 7;
// A tenth a pass: a page takes about ten passes to fade out and the next about ten to fade in.
constexpr float kPageFadeStep = 0.1f;
constexpr uint16_t kAlways = 0xFFFF;

// Six entries for seven stories: InitTutorialScreen falls back to entry 0 for story 6, as
// TutorialPages does.
const char* const kTutorialBackgrounds[6] = {"tutobg_zibex", "tutobg_torvy", "tutobg_brakklod",
                                             "tutobg_ryn",   "tutobg_gub",   "tutobg_q702"};
const char* const kSummaryBackgrounds[kStories] = {"smrybg_zibex", "smrybg_torvy", "smrybg_brakklod", "smrybg_ryn",
                                                   "smrybg_gub",   "smrybg_q702",  "smrybg_superzibex"};
constexpr int32_t kTutorialMusic[kStories] = {5, 4, 3, 0, 1, 2, 20};
constexpr int32_t kSummaryMusic[kStories] = {94, 93, 92, 89, 90, 91, 20};
// The flag each story sets once it has been finished: no summary then.
constexpr int32_t kStoryFinishedFlags[kStories] = {0x48, 0x49, 0x4A, 0x4B, 0x4D, 0x4C, 0x4E};

// The host's voices: on the first page by story, later pages one per host.
constexpr int16_t kFirstPageVoices[9][6] = {
    {5, 6, 7, 8, 10, 9},           {41, 42, 43, 44, 46, 45},     {59, 60, 61, 62, 64, 63},
    {77, 78, 79, 80, 82, 81},      {95, 96, 97, 98, 100, 99},    {113, 114, 115, 116, 118, 117},
    {131, 132, 133, 134, 136, 135}, {149, 150, 151, 152, 154, 153}, {23, 24, 25, 26, 28, 27},
};
// Each number follows that host's six first-page voices: host 1 has 41 to 46 above and 47 here.
constexpr int16_t kLaterPageVoices[9] = {11, 47, 65, 83, 101, 119, 137, 155, 29};

// Page layouts: the background pack's picture k at the window's top left,
// and text picture k of "tuto_cmn" below it.
#define PICTURE(k) {1, k, 16, 16}
#define TEXT(k) {1, k, 16, 176}
constexpr int16_t kPictures[4][4] = {PICTURE(0), PICTURE(1), PICTURE(2), PICTURE(3)};
// The text picture is 4 * story + page, so story 5, page 3 shows picture 23. The page tables keep
// pointers into these arrays, which therefore need static storage.
constexpr int16_t kTexts[6][4][4] = {
    {TEXT(0), TEXT(1), TEXT(2), TEXT(3)},     {TEXT(4), TEXT(5), TEXT(6), TEXT(7)},
    {TEXT(8), TEXT(9), TEXT(10), TEXT(11)},   {TEXT(12), TEXT(13), TEXT(14), TEXT(15)},
    {TEXT(16), TEXT(17), TEXT(18), TEXT(19)}, {TEXT(20), TEXT(21), TEXT(22), TEXT(23)},
};
// The same text pictures as the first three pages of story 0; the mission variant differs in its
// background pack.
constexpr int16_t kMissionTexts[3][4] = {TEXT(0), TEXT(1), TEXT(2)};
#undef PICTURE
#undef TEXT

// Three pages a story; the fourth, on what the finished story opens, only
// once it has been finished.
#define PAGES(s)                                                                              \
    {                                                                                         \
        {64, 40, kAlways, 32, 25, kPictures[0], kTexts[s][0]},                                \
            {64, 40, kAlways, 32, 25, kPictures[1], kTexts[s][1]},                            \
            {64, 40, kAlways, 32, 25, kPictures[2], kTexts[s][2]},                            \
            {64, 40, static_cast<uint16_t>(kStoryFinishedFlags[s]), 32, 25, kPictures[3], kTexts[s][3]}, \
    }
// 32 by 25 units of 16 make a window of 512 by 400. At 64, 40 it is centred in the 640 by 480
// layout, as 64 + 512 + 64 = 640 and 40 + 400 + 40 = 480.
const TutorialPage kStoryPages[6][4] = {PAGES(0), PAGES(1), PAGES(2), PAGES(3), PAGES(4), PAGES(5)};
#undef PAGES
const TutorialPage kMissionPages[3] = {
    {64, 40, kAlways, 32, 25, kPictures[0], kMissionTexts[0]},
    {64, 40, kAlways, 32, 25, kPictures[1], kMissionTexts[1]},
    {64, 40, kAlways, 32, 25, kPictures[2], kMissionTexts[2]},
};

TexList CommonTexlist, BackgroundTexlist, BarTexlist;

// kAlways is tested first, so 0xFFFF is never looked up as an event flag.
bool FlagSet(uint16_t flag) { return flag == kAlways || GetEventFlag(flag) != 0; }

// The menu host: the save record's last character as the menus number it.
int32_t MenuHostCharacter() {
    // The result, 0 to 8, is the index into both voice tables, so a new number needs an entry in
    // each. Q702 comes before Gub here, while the story order has Gub at 4 and Q702 at 5.
    switch (SaveBuffer.bytes[SaveOffset::LastCharacter]) {
    case Character::Zibex: return 1;
    case Character::Torvy: return 2;
    case Character::Brakklod: return 3;
    case Character::Ryn: return 4;
    case Character::Q702: return 5;
    case Character::Gub: return 6;
    case 8: return 7;
    case 9: return 8;
    default: return 0;
    }
}

void DrawFade(float fade) {
    EnableScreenFade(1);
    DrawScreenFade(std::clamp(fade, 0.0f, 1.0f));
}

// Needs a page of 0 or more, which PageExec ensures by returning early once the question is open.
// A voice of -1 is noted in lastVoice but not played.
void PlayPageVoice() {
    if (Tutorial.mission) return;
    const int32_t voice = TutorialVoice(MenuHostCharacter(), Tutorial.story, Tutorial.page);
    if (voice >= 0) PlayVoice(voice);
    Tutorial.lastVoice = voice;
}

// ---- the page task ----

// The two requests of the page task: a page turn (+1 / -1) and the voice of
// the page turned to.
int32_t TurnRequest = 0;
int32_t VoiceRequest = 0;

void DrawPage(const TutorialPage& page) {
    // The fades in PageExec move on every pass, but drawing waits for the last one.
    if (LogicPassesLeft != 0) return;
    // Keeps the page's distance from the screen's centre on a larger screen: x 64 with a
    // ScreenScaleX of 1.5 gives 64 - 320 + 480 = 224.
    const float x = static_cast<float>(page.x) - 320.0f + 320.0f * ScreenScaleX;
    const float y = static_cast<float>(page.y) - 240.0f + 240.0f * ScreenScaleY;
    DrawGradientWindow(x, y, 10.0f, static_cast<float>(page.widthUnits) * 16.0f,
                       static_cast<float>(page.heightUnits) * 16.0f);
    // The page's alpha becomes the top byte of a white draw colour: 0.5 gives 127, so 0x7FFFFFFF.
    // Opaque white is put back at the end, or later drawing would inherit the faded colour.
    const auto a = static_cast<uint32_t>(std::clamp(Tutorial.pageAlpha, 0.0f, 1.0f) * 255.0f);
    SetDrawColor(a << 24 | 0x00FFFFFF);
    SetTexlist(&BackgroundTexlist);
    DrawNumberString(page.picture, x, y, 11.0f, 1.0f, 1.0f);
    SetTexlist(&CommonTexlist);
    DrawNumberString(page.text, x, y, 11.0f, 1.0f, 1.0f);
    SetDrawColor(0xFFFFFFFF);
}

void PageExec(Task*) {
    int32_t count = 0;
    const TutorialPage* pages = TutorialPages(Tutorial.story, Tutorial.mission != 0, &count);
    // Page -1 stands for the open question and must be caught before pages[Tutorial.page] is read
    // below. Dialog result 0 becomes pageResult 1 and result 1 becomes 2; with other values the
    // screen goes on waiting.
    if (Tutorial.page < 0) {
        // The question after the last page.
        RunMenuDialogOnce();
        const int32_t r = GetMenuDialogResult();
        if (r == 0 || r == 1) Tutorial.pageResult = r == 0 ? 1 : 2;
        return;
    }
    const PadState* pad = GamePortPointers[0];
    const uint32_t pressed = pad != nullptr ? pad->pressed : 0;
    // Buttons count only after the screen has faded in and while no turn is under way, so a second
    // press cannot change a running turn. A press during a page's fade-in is taken, and the
    // fade-out then starts from the alpha reached so far.
    if (TurnRequest == 0 && Tutorial.state == 2) {
        if (pressed & (0x4 | 0x8)) {
            PlaySound(21, nullptr, 0, 0);
            TurnRequest = 1;
        } else if (pressed & (0x2 | 0x400)) {
            // NextTutorialPage gives back the same page when there is no earlier one, and the
            // press is then ignored without a sound. Going forward needs no such test, since the
            // question follows the last page.
            const int32_t before = NextTutorialPage(pages, count, Tutorial.page, -1);
            if (before != Tutorial.page) {
                PlaySound(22, nullptr, 0, 0);
                TurnRequest = -1;
            }
        }
    }
    // At least 1, so that the fade still moves when LogicPassCount is 0.
    const float passes = static_cast<float>(LogicPassCount > 0 ? LogicPassCount : 1);
    if (TurnRequest != 0) {
        // The picture fades out, the page turns, the next fades in.
        Tutorial.pageAlpha -= kPageFadeStep * passes;
        // The page changes only at alpha 0, so the swap is not seen. TurnRequest also serves as
        // the direction and is cleared after that use; the next run then takes the fade-in branch.
        if (Tutorial.pageAlpha <= 0.0f) {
            Tutorial.pageAlpha = 0.0f;
            Tutorial.page = NextTutorialPage(pages, count, Tutorial.page, TurnRequest);
            TurnRequest = 0;
            // Returning here skips both the voice and the read of pages[-1].
            if (Tutorial.page < 0) {
                OpenMenuDialog(YesNoDialogDefinition());
                return;
            }
            VoiceRequest = 1;
        }
    } else if (Tutorial.pageAlpha < 1.0f) {
        Tutorial.pageAlpha = std::min(1.0f, Tutorial.pageAlpha + kPageFadeStep * passes);
    }
    if (VoiceRequest) {
        VoiceRequest = 0;
        PlayPageVoice();
    }
    DrawPage(pages[Tutorial.page]);
}

// The tasks go before the textures, because PageExec draws from the lists released below.
void CleanUpTutorial() {
    DestroyMusicTask();
    DestroyMenuDialogTask();
    DestroyAllTasks();
    for (TexList* list : {&CommonTexlist, &BackgroundTexlist, &BarTexlist})
        ReleaseTexlistSafe(list);
    ReleaseYesNoDialogPacks();
    ReleaseAllTexturesSafe();
}

// ---- the summary ----

// Per story, the conditions in the order the story meets them: the event
// flag each stage of the story sets when it is cleared.
const StageClearFlagPair* SummaryConditions(int32_t story) {
    // Listed in story order, which differs from the menu's numbering. The last story has -1 and so
    // no list, which makes FindStorySummary answer -1 for it.
    static constexpr int32_t kCharacters[kStories] = {Character::Zibex, Character::Torvy, Character::Brakklod,
                                                      Character::Ryn,   Character::Gub,   Character::Q702, -1};
    if (story < 0 || story >= static_cast<int32_t>(kStories) || kCharacters[story] < 0) return nullptr;
    return StageClearFlagLists[kCharacters[story]];
}

// The summary texts: one per condition, the same in every language.
const char* SummaryText(int32_t story, int32_t summary) {
    static constexpr const char* kStoryNames[kStories] = {"Zibex", "Torvy", "Brakklod", "Ryn", "Gub", "Q-702",
                                                          "the last story"};
    // One buffer for all calls: the next call overwrites the text, so its pointer must not be
    // kept. The index starts at 0, hence the + 1: summary 2 reads as 3 stages.
    static char text[160];
    std::snprintf(text, sizeof text, "The story so far: %s\nhas come through %d of the\nstages on the way.",
                  kStoryNames[story >= 0 && story < 7 ? story : 0], summary + 1);
    return text;
}

MessageWindow SummaryWindow;
// Guards the free in CleanUpSummary, since a reset during the fade-in comes before the window has
// been opened.
bool SummaryWindowOpen = false;
constexpr float kSummaryScrollSpeed = 1.0f; // units a pass before halving
constexpr float kSummaryWindowHeight = 240.0f;

// Counts line breaks plus one, so an empty text still has one line and the text of SummaryText has
// three.
int32_t TextLines(const char* text) {
    int32_t lines = 1;
    for (const char* p = text; *p != '\0'; ++p) lines += *p == '\n';
    return lines;
}

// The text moves up through the window by half the scroll speed a pass and
// ends once its last line has left the top.
void SummaryTextExec(Task* t) {
    if (Summary.textDone) return;
    const float passes = static_cast<float>(LogicPassCount > 0 ? LogicPassCount : 1);
    Summary.scroll += 0.5f * kSummaryScrollSpeed * passes;
    const char* text = SummaryText(Summary.story, Summary.summary);
    // Three lines of 24 with a line spacing of 0 make 72, so the text is done once scroll has
    // passed 240 + 72 = 312.
    const float textHeight = static_cast<float>(TextLines(text) * (24 + SummaryWindow.lineSpacing));
    if (Summary.scroll > kSummaryWindowHeight + textHeight) {
        Summary.textDone = 1;
        // The task ends itself here, so t must not be used afterwards. RunAdvScreenFade learns of
        // the end from textDone.
        FreeTask(t);
        return;
    }
    if (LogicPassesLeft != 0) return;
    ClearMessageWindow(&SummaryWindow);
    SummaryWindow.cursorX = 0;
    // The text starts at the window's bottom edge, 240, and its first line goes negative above the
    // top: scroll 300 gives -60. As it has moved, the window is cleared and written anew for each
    // drawing.
    SummaryWindow.cursorY = static_cast<int16_t>(kSummaryWindowHeight - Summary.scroll);
    for (const uint8_t* p = reinterpret_cast<const uint8_t*>(text); *p != 0; ++p) MessagePutChar(&SummaryWindow, *p);
    RequestMessageWindowUpload(&SummaryWindow);
    QueueMessageWindow(&SummaryWindow);
}

void BackgroundExec(Task*) {
    if (LogicPassesLeft != 0) return;
    SetTexlist(&BackgroundTexlist);
    SetDrawColor(0xFFFFFFFF);
    // Centres the 640 by 480 picture: with a ScreenScaleX of 1.5 its left edge is at 480 - 320 =
    // 160.
    DrawTexture2DSized(0, 320.0f * ScreenScaleX - 320.0f, 240.0f * ScreenScaleY - 240.0f, 1.0f, 640.0f, 480.0f);
}

void CleanUpSummary() {
    DestroyMusicTask();
    DestroyAllTasks();
    if (SummaryWindowOpen) FreeMessageWindow(&SummaryWindow);
    SummaryWindowOpen = false;
    QueueMessageWindow(nullptr);
    ReleaseClosedMessageWindows();
    ReleaseTexlistSafe(&BackgroundTexlist);
    ReleaseAllTexturesSafe();
}

} // namespace

const TutorialPage* TutorialPages(int32_t story, bool mission, int32_t* count) {
    if (mission) {
        *count = 3;
        return kMissionPages;
    }
    *count = 4;
    // Story 6 and values out of range get the pages of story 0. The count includes the fourth page
    // even while its flag is clear; NextTutorialPage is what passes over it.
    return kStoryPages[story >= 0 && story < 6 ? story : 0];
}

// Steps over pages whose flag is clear. From page 2 of 4 with the fourth still closed, direction 1
// runs off the end and gives -1; from page 0, direction -1 gives 0 again. A direction of 0 must
// not be passed, as the loop would not advance.
int32_t NextTutorialPage(const TutorialPage* pages, int32_t count, int32_t page, int32_t direction) {
    for (int32_t p = page + direction; p >= 0 && p < count; p += direction)
        if (FlagSet(pages[p].eventFlag)) return p;
    return direction > 0 ? -1 : page;
}

// Host 2 in story 3 says voice 62 on page 0 and voice 65 on each later page. A host or story
// outside the tables gives -1, meaning no voice, though the story is not looked at after page 0.
int32_t TutorialVoice(int32_t menuCharacter, int32_t story, int32_t page) {
    if (menuCharacter < 0 || menuCharacter > 8) return -1;
    if (page > 0) return kLaterPageVoices[menuCharacter];
    return story >= 0 && story < 6 ? kFirstPageVoices[menuCharacter][story] : -1;
}

void DrawNumberString(const int16_t* layout, float x0, float y0, float depth, float sx, float sy) {
    if (layout == nullptr) return;
    for (int16_t i = 0; i < layout[0]; ++i) {
        // The count comes first and three values follow for each picture, so entry i starts at 1 +
        // 3 * i. With {1, 4, 16, 176}, x0 64, y0 40 and scale 1, picture 4 lands at 80, 216. The
        // scale stretches the offsets as well as the pictures.
        const int16_t* e = layout + 1 + 3 * i;
        DrawTexture2DScaled(static_cast<uint16_t>(e[0]), x0 + static_cast<float>(e[1]) * sx,
                            y0 + static_cast<float>(e[2]) * sy, depth, sx, sy);
    }
}

// The requests live outside TutorialState, so resetting Tutorial leaves them alone. A turn cut
// short by a reset would otherwise leave page 0 at once on the next start, since its alpha begins
// at 0.
void ClearAdvScreenRequest() {
    TurnRequest = 0;
    VoiceRequest = 0;
}

int32_t InitTutorialScreen(int32_t) {
    Tutorial = {};
    ClearAdvScreenRequest();
    Tutorial.story = CurrentStoryIndex();
    Tutorial.mission = ModeSelectState.menuKind == MenuKind::Mission ? 1 : 0;
    ResetForScreenMode();
    Tutorial.fade = 1.0f;
    // The dialog's packs: its frame, the window and the cursor.
    LoadYesNoDialogPacks();
    if (Tutorial.mission) {
        LoadPvm("mission_tuto", &BackgroundTexlist);
        LoadPvm("bar_ab", &BarTexlist);
    } else {
        LoadPvm(kTutorialBackgrounds[Tutorial.story < 6 ? Tutorial.story : 0], &BackgroundTexlist);
    }
    LoadPvm(TextLanguage == 0 ? "tuto_cmn" : "tuto_cmn_e", &CommonTexlist);
    StartScreenMusic(kTutorialMusic[Tutorial.story]);
    CreateTask(0, 2, PageExec);
    CreateMenuDialogTask();
    Tutorial.page = 0;
    // No turn leads to the first page, so its voice is requested here and PageExec plays it on its
    // first run.
    VoiceRequest = 1;
    return 1;
}

int32_t TutorialScreenStep(int32_t) {
    UpdatePlayerInput();
    EnableControl();
    const float passes = static_cast<float>(LogicPassCount > 0 ? LogicPassCount : 1);
    RunAllTasks();
    DisplayAllTasks();
    // Tested ahead of the state, so a reset is answered with -2 at whatever point the screen has
    // reached.
    if (ConsumeResetRequest()) {
        CleanUpTutorial();
        return -2;
    }
    switch (Tutorial.state) {
    case 0:
        EnableScreenFade(1);
        SetClearColor(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
        Tutorial.state = 1;
        break;
    case 1:
        Tutorial.fade -= 0.1f * passes;
        if (Tutorial.fade <= 0.0f) {
            Tutorial.fade = 0.0f;
            Tutorial.state = 2;
        }
        break;
    case 2:
        if (Tutorial.pageResult == 0) break;
        // 0 means still running, so no is returned as -1. The answer is copied now because
        // PageExec keeps running during the fade-out and may write pageResult again.
        Tutorial.result = Tutorial.pageResult == 2 ? -1 : 1;
        Tutorial.state = 3;
        break;
    case 3:
        Tutorial.fade += 0.1f * passes;
        if (Tutorial.fade >= 1.0f) {
            Tutorial.fade = 1.0f;
            SetClearColor(0xFF000000, 0xFF000000, 0xFF000000);
            // The clean-up waits for the next call, so the fully covered screen is drawn once
            // before the textures go.
            Tutorial.state = 4;
        }
        break;
    case 4:
        CleanUpTutorial();
        return Tutorial.result;
    default: break;
    }
    DrawFade(Tutorial.fade);
    return 0;
}

int32_t FindStorySummary(int32_t story) {
    if (story < 0 || story >= static_cast<int32_t>(kStories)) return -1;
    if (GetEventFlag(kStoryFinishedFlags[story]) != 0) return -1;
    const StageClearFlagPair* conditions = SummaryConditions(story);
    // The last condition that holds wins, whatever is missing before it: with entries 0, 1 and 3
    // set the result is 3.
    int32_t found = -1;
    for (int32_t i = 0; conditions != nullptr && conditions[i].level != -1; ++i) {
        const int32_t c = conditions[i].flag;
        // 0xFFFF has to be skipped before the bit test, as it contains 0x8000 too. With that bit
        // the low 15 bits number a seen flag: 0x8012 asks for seen flag 0x12.
        if (c == 0xFFFF) continue;
        const int32_t holds = (c & 0x8000) ? GetEventSeenFlag(c & 0x7FFF) : GetEventFlag(c);
        if (holds) found = i;
    }
    return found;
}

int32_t LoadScreenPages(int32_t) {
    Summary = {};
    Summary.story = CurrentStoryIndex();
    Summary.summary = FindStorySummary(Summary.story);
    // Leaves before anything is loaded, so nothing needs cleaning up after -1. It also keeps the
    // story within 0 to 5 for the tables below.
    if (Summary.summary < 0) return -1;
    ResetForScreenMode();
    Summary.fade = 1.0f;
    LoadPvm(kSummaryBackgrounds[Summary.story], &BackgroundTexlist);
    CreateTask(0, 1, BackgroundExec);
    StartScreenMusic(kSummaryMusic[Summary.story]);
    Summary.state = 0;
    return 0;
}

int32_t RunAdvScreenFade(int32_t) {
    UpdatePlayerInput();
    EnableControl();
    RunAllTasks();
    DisplayAllTasks();
    if (ConsumeResetRequest()) {
        CleanUpSummary();
        return -2;
    }
    const PadState* pad = GamePortPointers[0];
    const uint32_t pressed = pad != nullptr ? pad->pressed : 0;
    switch (Summary.state) {
    case 0:
        // A fixed step a call, not scaled by LogicPassCount as in the tutorial: about 20 calls for
        // the fade.
        Summary.fade -= 0.05f;
        if (Summary.fade > 0.0f) break;
        Summary.fade = 0.0f;
        // Opened only once the picture is clear, so that no text scrolls by under the fade.
        OpenMessageWindowAlloc(&SummaryWindow, 80, 120, 480, static_cast<int32_t>(kSummaryWindowHeight), 0xD0000031);
        SummaryWindowOpen = true;
        CreateTask(0, 5, SummaryTextExec);
        Summary.state = 1;
        break;
    case 1:
        // A button press does not stop the text task; it scrolls on during the fade-out until
        // CleanUpSummary destroys it.
        if (Summary.textDone || (pressed & (0x4 | 0x8))) Summary.state = 2;
        break;
    case 2:
        Summary.fade += 0.05f;
        if (Summary.fade >= 1.0f) {
            Summary.fade = 1.0f;
            Summary.state = 3;
        }
        break;
    case 3:
        CleanUpSummary();
        return 1;
    default: break;
    }
    DrawFade(Summary.fade);
    return 0;
}
