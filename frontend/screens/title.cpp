/*
 * Runs the title mode as a state machine stepped once per frame, from the title picture through
 * character select and two explanation pages to a story, or to a demo or the stage select.
 * TitleModeInit must run first, as it rebuilds the heap and resets the shared shade and counter.
 * Each step runs the tasks, then the current state, which draws its picture and may choose the
 * next state. Most changes pass through a fade state, and packs are swapped only once its picture
 * has faded out. A nonzero result tells the caller to leave the mode.
 */
#include "frontend/screens/title.h"

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/sprites.h"
#include "core/flow/game_mode.h"
#include "core/flow/game_state.h"
#include "core/flow/stage.h"
#include "core/flow/story/story.h"
#include "core/flow/story/story_state.h"
#include "core/frame.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/thread.h"
#include "core/work.h"
#include "frontend/hud/hud.h"
#include "frontend/menus/menu_toolkit.h"
#include "frontend/screens/demo.h"
#include "platform/kv/math.h"
#include "platform/sound/music.h"
#include "core/flow/sound_sets.h"
#include "platform/sound/sound_effects.h"

// The order is the select screen's: TitleSlotIndex picks a row here, and the same index picks the
// slot's four textures in DrawSelect, so rows can't be moved without the texture packs.
static const TitleSlot TitleSlots[kTitleSlotCount] = {
    {Character::Zibex, "TGS_SOUSA_Z", 5}, {Character::Torvy, "TGS_SOUSA_F", 4}, {Character::Ryn, "TGS_SOUSA_R", 0},
    {Character::Q702, "TGS_SOUSA_Q", 2},  {Character::Gub, "TGS_SOUSA_G", 1},   {Character::Brakklod, "TGS_SOUSA_D", 3},
};

uint32_t TitleModeState = TitleState::Left;
int32_t TitleShade = 0;
// Counts up while the title or the select screen sits idle, but down from kPageFrames on the
// explanation pages. Whoever enters a state sets the start value that state expects.
static uint32_t TitleCounter = 0;
int8_t TitleSlotIndex = 0;
static int8_t TitleMusicDelay = 0;
Task* PressStartTask = nullptr;
// Set by confirming a character with both debug buttons held. TitleModeInit leaves it alone, so a
// later start press on the title goes directly to that character's pages.
int32_t TitleRememberedSlot = -1;
uint32_t TitleOverlayWhite = 0;

namespace {

constexpr uint32_t kCentred = 4u << kTex2DAnchorShift;
constexpr uint32_t kStartButton = 0x8;
constexpr uint32_t kConfirm = 0xC;
constexpr uint32_t kDebugButtons = 0x600;
constexpr uint32_t kDebugStartButton = 0x400;
constexpr uint32_t kLeftButtons = 0x20040;
constexpr uint32_t kRightButtons = 0x10080;
constexpr int32_t kShadeStep = 24;
constexpr uint32_t kTitleIdleFrames = 150;
constexpr uint32_t kSelectIdleFrames = 600;
constexpr uint32_t kPageFrames = 900;
constexpr int32_t kTitleMusic = 95;
constexpr int32_t kSelectMusic = 24;
// Pictures are drawn straight to the screen, where depth is a distance
// from the eye: just past the near plane, as the logo's.
constexpr float kPictureDepth = 1.1f;

TexList TitleTexlist;
TexList SelectTexlists[2];
TexList ExplanationTexlist;
TexList PressStartTexlist;
TexList LoadingTexlist;
// Kept between frames so that a slot left by the cursor dims gradually instead of vanishing.
float SlotBrightness[kTitleSlotCount];

// Pad 0 as the platform layer read it this frame.
const PadState& Pad() {
    // With no pad present an all-zero state stands in, so the button tests below are simply false.
    static const PadState none {};
    return GamePortPointers[0] != nullptr ? *GamePortPointers[0] : none;
}
// One of the given buttons is enough here, while HeldAll needs the whole set down at once.
bool Pressed(uint32_t buttons) { return (Pad().pressed & buttons) != 0; }
bool HeldAll(uint32_t buttons) { return (Pad().held & buttons) == buttons; }

void Sound(int32_t n) { PlaySound(n, nullptr, 0, 0); }

// Saturates at 255: from 0, ten calls reach 240 and the eleventh gives 255. FadeOut takes eleven
// calls as well, from 255 to 15 in ten and then to its floor of 1.
void FadeIn() { TitleShade = TitleShade + kShadeStep > 255 ? 255 : TitleShade + kShadeStep; }
// True once the shade has come down to 1.
bool FadeOut() {
    TitleShade = TitleShade - kShadeStep < 1 ? 1 : TitleShade - kShadeStep;
    return TitleShade <= 1;
}

uint32_t ShadeColor(int32_t alpha) {
    // The alpha is clamped before the shift so that it can't wrap or spill; 128 gives 0x80FFFFFF,
    // white at about half strength.
    return static_cast<uint32_t>(alpha < 0 ? 0 : alpha > 255 ? 255 : alpha) << 24 | 0x00FFFFFF;
}

// Six 256 x 256 tiles, three to a row, from texture first.
void DrawTiles(TexList* list, uint32_t first, float x0, float y0) {
    SetTexlist(list);
    SetDrawColor(ShadeColor(TitleShade));
    for (uint32_t r = 0; r < 2; ++r)
        for (uint32_t c = 0; c < 3; ++c)
            DrawTexture2D(first + r * 3 + c, MenuX(x0 + static_cast<float>(c) * 256.0f),
                          MenuY(y0 + static_cast<float>(r) * 256.0f), kPictureDepth);
}

// Three tiles are 768 wide, so starting at 320 - 384 = -64 centres them on the 640-wide layout,
// with 64 hanging over on each side.
void DrawTitlePicture() { DrawTiles(&TitleTexlist, 0, 320.0f - 384.0f, 0.0f); }
// Each page takes six textures in a row: page 0 uses 0 to 5 and page 1 uses 6 to 11.
void DrawPage(uint32_t page) { DrawTiles(&ExplanationTexlist, page * 6, 320.0f - 384.0f, -16.0f); }

void DrawLoadingPicture() {
    SetTexlist(&LoadingTexlist);
    // The complement of the shade, so this picture comes in while the other fades out: alpha 0 at
    // shade 255, 254 at shade 1.
    SetDrawColor(ShadeColor(255 - TitleShade));
    DrawTexture2D(kCentred | 0, MenuX(320.0f), MenuY(240.0f), kPictureDepth);
    DrawTexture2D(kCentred | 1, MenuX(320.0f), MenuY(240.0f), kPictureDepth);
    DrawTexture2DScaled(kCentred | 2, MenuX(192.0f), MenuY(240.0f), kPictureDepth, 24.0f, 60.0f);
    DrawTexture2DScaled(kCentred | 3, MenuX(448.0f), MenuY(240.0f), kPictureDepth, 24.0f, 60.0f);
    DrawTexture2DScaled(kCentred | 4, MenuX(320.0f), MenuY(176.0f), kPictureDepth, 32.0f, 22.0f);
    DrawTexture2DScaled(kCentred | 5, MenuX(320.0f), MenuY(304.0f), kPictureDepth, 32.0f, 22.0f);
}

// Slots 2 to 4 come from the second pack. The texture number isn't rebased for it: slot 3 asks
// that list for textures 12 to 15.
TexList* SelectTexlistOf(uint32_t slot) { return slot == 2 || slot == 3 || slot == 4 ? &SelectTexlists[1] : &SelectTexlists[0]; }

void DrawSelect() {
    for (uint32_t k = 0; k < kTitleSlotCount; ++k) {
        float& b = SlotBrightness[k];
        // The chosen slot jumps to full brightness and the others lose 0.2 a frame, so an old
        // choice is gone after about five frames. A slot at 0.8 lies at depth 1.3, behind the
        // chosen one at 1.1.
        b = k == static_cast<uint32_t>(TitleSlotIndex) ? 1.0f : (b - 0.2f < 0.0f ? 0.0f : b - 0.2f);
        if (b <= 0.0f) continue;
        SetTexlist(SelectTexlistOf(k));
        const auto alpha = static_cast<int32_t>(b * static_cast<float>(TitleShade));
        SetDrawColor(ShadeColor(alpha));
        for (uint32_t i = 0; i < 4; ++i) {
            const float x = 320.0f + (i % 2 == 0 ? -160.0f : 160.0f) * 1.25f;
            const float y = 240.0f + (i / 2 == 0 ? -128.0f : 128.0f);
            // The brightest slot in front.
            DrawTexture2DScaled(kCentred | (4 * k + i), MenuX(x), MenuY(y), kPictureDepth + 1.0f - b, 1.25f, 1.0f);
        }
    }
}

// TitleOverlayWhite picks the colour the screen fades through: black from TitleModeInit on, white
// once start has been pressed.
void DrawOverlay() {
    if (TitleOverlayWhite == 0) {
        // Black covers the screen as the pictures fade out: its alpha is the
        // complement of the shade, as the white overlay's is.
        DrawRect2D(0.0f, 0.0f, 320.0f * (ScreenScaleX + 1.0f), 240.0f * (ScreenScaleY + 1.0f), -1.0f,
                   static_cast<uint32_t>(255 - TitleShade) << 24);
    } else {
        DrawRect2D(MenuX(0.0f), MenuY(0.0f), MenuX(640.0f), MenuY(480.0f), -0.01f, ShadeColor(255 - TitleShade));
    }
}

void ReleaseSelectPacks() {
    ReleaseTexlistSafe(&SelectTexlists[0]);
    ReleaseTexlistSafe(&SelectTexlists[1]);
}

// Shared by both ways into the pages. The PRESSSTART pack is loaded before its task is created
// because the task draws from it as soon as it runs.
void LoadPages() {
    LoadPvm(TitleSlots[TitleSlotIndex].explanationPack, &ExplanationTexlist);
    LoadPvm("PRESSSTART", &PressStartTexlist);
    PressStartTask = CreateTask(kTaskWork, 1, PressStartBlinkTask);
    TitleCounter = kPageFrames;
    TitleModeState = TitleState::PageOne;
}

void FreePressStartTask() {
    // The check and the cleared pointer let both PageTwo and PageTwoOut call this without freeing
    // the task twice.
    if (PressStartTask != nullptr) FreeTask(PressStartTask);
    PressStartTask = nullptr;
}

void PressStartDestructor(Task*) { ReleaseTexlistSafe(&PressStartTexlist); }

// A page counts down; it ends when the counter was already 0 or on confirm.
bool PageEnds() {
    // The old value is tested, so a page set to 900 counts down for 900 calls and ends on the
    // 901st unless confirm comes first.
    const uint32_t before = TitleCounter;
    if (TitleCounter > 0) --TitleCounter;
    return before == 0 || Pressed(kConfirm);
}

void TitleStep() {
    FadeIn();
    DrawTitlePicture();
    ++TitleCounter;
    // Tested before the buttons, so a start press on the 150th frame is lost to the demo. The
    // loading pack is loaded now because ToDemo draws it from the next step on.
    if (TitleCounter == kTitleIdleFrames) {
        DestroyMusicTask();
        LoadPvm("LOADING", &LoadingTexlist);
        TitleModeState = TitleState::ToDemo;
        return;
    }
    if (Pressed(kStartButton)) {
        if (Pad().held & kDebugStartButton) DebugModeFlag = 1;
        Sound(2);
        DestroyMusicTask();
        TitleOverlayWhite = 1;
        // A remembered slot skips the select screen, and its index must be in place before
        // LoadPages reads the pack name from it.
        if (TitleRememberedSlot >= 0) {
            TitleSlotIndex = static_cast<int8_t>(TitleRememberedSlot);
            TitleModeState = TitleState::TitleToPages;
        } else {
            TitleModeState = TitleState::ToSelect;
        }
        return;
    }
    if (HeldAll(kDebugButtons)) {
        DebugModeFlag = 1;
        DestroyMusicTask();
        TitleModeState = TitleState::StageSelect;
    }
}

void SelectStep() {
    FadeIn();
    DrawSelect();
    // TitleSelectInput sets the counter back to 0 on each move, so these 600 frames run from the
    // last move rather than from entering the screen.
    if (++TitleCounter == kSelectIdleFrames) {
        TitleModeState = TitleState::SelectToTitle;
        return;
    }
    TitleSelectInput();
    if (Pressed(kConfirm)) {
        if (HeldAll(kDebugButtons)) {
            Sound(12);
            TitleRememberedSlot = TitleSlotIndex;
        } else {
            Sound(2);
        }
        DestroyMusicTask();
        TitleModeState = TitleState::SelectToPages;
    }
}

int32_t StartStory() {
    // The state is left first and the tasks go before their textures are released. Title and
    // select packs are both released, whichever way led here. Mode, character and story are then
    // set ahead of the start level.
    TitleModeState = TitleState::Left;
    DestroyAllTasks();
    DestroyMusicTask();
    PressStartTask = nullptr;
    ReleaseTexlistSafe(&TitleTexlist);
    ReleaseSelectPacks();
    const uint16_t character = TitleSlots[TitleSlotIndex].character;
    SetStoryModeOn();
    SetCurrentCharacter(character);
    SelectCharacterStory(character);
    SetStoryStartLevel();
    HudHidden = 0;
    DrawLoadingPicture();
    return TitleResult::StartPlay;
}

} // namespace

void TitleModeInit() {
    ResetGameForTitle();
    TitleModeState = TitleState::Title;
    TitleOverlayWhite = 0;
    // The tasks have to go while the heap that holds them still stands. Packs are loaded only
    // after the rebuild further down.
    DestroyAllTasks();
    InitGameHeap();
    // The task pool and the threads lived in the heap just rebuilt.
    InitTaskSystem();
    ResetThreadList();
    DestroyMusicTask();
    PressStartTask = nullptr;
    TitleShade = 0;
    TitleCounter = 0;
    TitleMusicDelay = 0;
    SetClearColor(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
    LoadPvm("TITLE", &TitleTexlist);
    SetDrawFade(0xFFFFFFFF);
    ResetDrawColor();
    DisablePause();
    LoadLevelSoundBanks();
}

void TitleSelectInput() {
    int32_t k = TitleSlotIndex;
    if (Pressed(kLeftButtons)) {
        // The cursor wraps at both ends: left from slot 0 gives 5, right from slot 5 gives 0. Left
        // wins if both are pressed.
        k = k == 0 ? kTitleSlotCount - 1 : k - 1;
    } else if (Pressed(kRightButtons)) {
        k = k + 1 == kTitleSlotCount ? 0 : k + 1;
    } else {
        return;
    }
    Sound(1);
    TitleSlotIndex = static_cast<int8_t>(k);
    TitleCounter = 0;
}

void PressStartBlinkTask(Task* t) {
    TaskWork* w = t->work;
    if (w == nullptr) return;
    t->destructor = PressStartDestructor;
    // The phase wraps at 65536, so steps of 2048 repeat the blink every 32 runs. The sine is then
    // moved from -1..1 to 0..1 to serve as alpha.
    w->workWordA = (w->workWordA + 2048) & 0xFFFF;
    SetTexlist(&PressStartTexlist);
    const float a = (kvSin(static_cast<Angle>(w->workWordA)) + 1.0f) * 0.5f;
    SetDrawColor(ShadeColor(static_cast<int32_t>(a * 255.0f)));
    DrawTexture2D(kCentred, MenuX(512.0f), MenuY(448.0f), kPictureDepth);
}

int32_t TitleModeStep() {
    // The title music starts on the eleventh step after TitleModeInit. The delay then stops at 11,
    // so it starts only once per init.
    if (TitleMusicDelay <= 10) {
        if (TitleMusicDelay == 10) {
            InitMusic();
            SetMusic(kTitleMusic);
        }
        ++TitleMusicDelay;
    }
    // Tasks run before the state's own drawing, so a task created by a state first runs on the
    // next step.
    RunAllTasks();
    int32_t result = 0;
    switch (TitleModeState) {
    case TitleState::Title: TitleStep(); break;
    case TitleState::ToDemo:
        DrawTitlePicture();
        DrawLoadingPicture();
        if (FadeOut()) TitleModeState = TitleState::Demo;
        break;
    case TitleState::ToSelect:
        DrawTitlePicture();
        if (FadeOut()) {
            ReleaseTexlistSafe(&TitleTexlist);
            LoadPvm("C_SELECT1", &SelectTexlists[0]);
            LoadPvm("C_SELECT2", &SelectTexlists[1]);
            SetMusic(kSelectMusic);
            TitleCounter = 0;
            TitleModeState = TitleState::Select;
        }
        break;
    case TitleState::Select: SelectStep(); break;
    case TitleState::SelectToTitle:
        DrawSelect();
        if (FadeOut()) {
            ReleaseSelectPacks();
            LoadPvm("TITLE", &TitleTexlist);
            TitleCounter = 0;
            TitleModeState = TitleState::Title;
        }
        break;
    case TitleState::SelectToPages:
        DrawSelect();
        if (FadeOut()) {
            ReleaseSelectPacks();
            LoadPages();
            InitMusic();
            SetMusic(TitleSlots[TitleSlotIndex].music);
        }
        break;
    case TitleState::TitleToPages:
        DrawTitlePicture();
        if (FadeOut()) {
            ReleaseTexlistSafe(&TitleTexlist);
            LoadPages();
        }
        break;
    case TitleState::PageOne:
        FadeIn();
        DrawPage(0);
        if (PageEnds()) {
            Sound(2);
            TitleCounter = kPageFrames;
            TitleModeState = TitleState::PageOneOut;
        }
        break;
    case TitleState::PageOneOut:
        DrawPage(0);
        if (FadeOut()) {
            TitleCounter = kPageFrames;
            TitleModeState = TitleState::PageTwo;
        }
        break;
    case TitleState::PageTwo:
        FadeIn();
        DrawPage(1);
        if (PageEnds()) {
            Sound(2);
            FreePressStartTask();
            DestroyMusicTask();
            LoadPvm("LOADING", &LoadingTexlist);
            TitleModeState = TitleState::PageTwoOut;
        }
        break;
    case TitleState::PageTwoOut:
        DrawPage(1);
        DrawLoadingPicture();
        if (FadeOut()) {
            FreePressStartTask();
            ReleaseTexlistSafe(&ExplanationTexlist);
            TitleModeState = TitleState::StartStory;
        }
        break;
    case TitleState::StartStory: result = StartStory(); break;
    case TitleState::StageSelect:
        ReleaseTexlistSafe(&TitleTexlist);
        ReleaseSelectPacks();
        TitleModeState = TitleState::Left;
        return TitleResult::StageSelect;
    case TitleState::Demo:
        // This returns before DrawOverlay. The caller gets the same StartPlay as for a story; only
        // StartDemo having run makes the difference.
        TitleModeState = TitleState::Left;
        ReleaseTexlistSafe(&TitleTexlist);
        DestroyMusicTask();
        DestroyAllTasks();
        PressStartTask = nullptr;
        StartDemo();
        DrawLoadingPicture();
        return TitleResult::StartPlay;
    // A state without a case, Left included, is sent to the stage select, whose result is returned
    // one step later.
    default: TitleModeState = TitleState::StageSelect; break;
    }
    DrawOverlay();
    return result;
}
