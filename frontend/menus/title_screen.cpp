/*
 * One task drives the screen, its exec stepping and its display drawing, both working on the
 * single Work. TitleScreenExec settles the tick count first, then hands TitleScreenInit,
 * TitleScreenStep and TitleFaded to the shared life cycle as hooks. Two clocks run on those ticks:
 * frameCounter holds back input and the prompt, animationFrame times the fade-in and the slides.
 * The band is the exception: it moves while being drawn and counts logic passes. A screen request,
 * with or without a result code, decides where the menus go next.
 */
#include "frontend/menus/title_screen.h"

#include "core/draw/drawing.h"
#include "core/draw/sprites.h"
#include "core/flow/game_state.h"
#include "core/flow/main_loop.h"
#include "core/flow/save/save_file.h"
#include "core/flow/startup.h"
#include "core/frame.h"
#include "core/input/game_input.h"
#include "core/load/texture_packs.h"
#include "core/message/fonts.h"
#include "core/settings.h"
#include "core/task.h"
#include "core/draw/stage_lights.h"
#include "frontend/menus/main_menu.h"
#include "frontend/menus/menu_progress.h"
#include "frontend/menus/menu_toolkit.h"
#include "platform/kv/device.h"
#include "platform/sound/music.h"

int32_t TitleIdleCounter = 0;

namespace {

constexpr float kTitleDepth = 5400.0f;
constexpr float kFadeRate = 0.1f;
constexpr uint8_t kEscapeKey = 0x29;
// Held together on the title: leave the menus for the title sequence and
// its developer's stage select.
constexpr uint32_t kStageSelectButtons = 0x600;
constexpr int32_t kTitleMusicIndex = 0;
constexpr int kLogoPack = 17, kLargePack = 18, kSmallPack = 29;

Task* TitleScreenTask = nullptr;
TitleScreenWork Work;
TexList JapaneseLogoTexlist;
int32_t TitleTicks = 0; // the frame pacing's ticks-per-frame count

// Zero means nothing has been measured since ResetTitleTicks; counting it as one tick keeps the
// clocks moving.
int32_t Ticks() { return TitleTicks > 0 ? TitleTicks : 1; }

// One step toward the measured count when they differ by more than one.
void PaceFrame() {
    const int32_t measured = LogicPassCount > 0 ? LogicPassCount : 1;
    if (TitleTicks == 0) TitleTicks = measured;
    // Follows the measured count one step a frame and ignores a difference of one. From 2 with 5
    // measured it goes to 3, then 4, and stays there because 5 is not above 4 + 1.
    if (measured > TitleTicks + 1) ++TitleTicks;
    else if (measured < TitleTicks - 1) --TitleTicks;
    // However long a frame stalls, the title's clocks advance by at most six ticks.
    TitleTicks = TitleTicks < 1 ? 1 : TitleTicks > 6 ? 6 : TitleTicks;
}

bool MusicOff() { return Settings.bgm == 0; }

// The result code is what tells this exit from the stage select one, which also requests
// MenuScreen::None.
void StartDemoFromTitle() {
    SetMenuResultCode(MenuResult::AttractDemo);
    RequestMenuScreen(MenuScreen::None);
    Work.subState = TitleScreenState::Done;
}

void ActiveStep() {
    if (Work.musicStarted == 0) {
        PlayMenuMusicByIndex(kTitleMusicIndex);
        Work.musicStarted = 1;
    }
    // The step that reaches the limit still returns, so input is first read one step later.
    // Holding the timer at zero until then makes the prompt start its blink from nearly
    // transparent.
    if (Work.frameCounter < kTitleIgnoreTicks) {
        Work.frameCounter += Ticks();
        Work.blinkTimer = 0;
        return;
    }
    const uint32_t pressed = MenuPressed();
    if (IsKeyPressed(kEscapeKey)) {
        RequestQuit();
    } else if ((pressed & MenuButton::Start) && MenuPacksReady == 1) {
        RequestMenuScreen(Work.head.next);
        PlayMenuSoundConfirm();
        // TitleScreenStep has no case for Done, so nothing more is requested while the screen
        // fades out.
        Work.subState = TitleScreenState::Done;
    } else if ((DirectionHeld[0] & kStageSelectButtons) == kStageSelectButtons) {
        // Leaving without a result code opens the title sequence.
        RequestMenuScreen(MenuScreen::None);
        Work.subState = TitleScreenState::Done;
    } else if (MusicOff()) {
        // With the music off no track can end to time the demo, so ticks are counted instead.
        TitleIdleCounter += Ticks();
        if (TitleIdleCounter >= kTitleIdleTicks) {
            TitleIdleCounter = 0;
            StartDemoFromTitle();
        }
    } else if (GetMusicState() == kMusicEnded) {
        StartDemoFromTitle();
    }
}

// A triangle wave over 512 timer units, or 64 ticks at 8 units each. Bit 8 picks the falling half:
// at 0x140 the low byte is 64, so the alpha is 255 - 64 = 191.
uint32_t BlinkAlpha() {
    const uint32_t low = static_cast<uint32_t>(Work.blinkTimer) & 0xFF;
    return (Work.blinkTimer & 0x100) != 0 ? 255 - low : low;
}

void Draw(int pack, uint32_t n, float x, float y, float depth, float sx, float sy) {
    TexList* list = MenuPack(pack);
    // A pack that is not loaded yet, or lacks the picture, is skipped, so the callers need no
    // checks of their own.
    if (list == nullptr || list->entries == nullptr || n >= list->count) return;
    SetTexlist(list);
    DrawTexture2DScaled(n, x, y, depth, sx, sy);
}

void DrawBand(bool small) {
    const float sx = ScreenScaleX, sy = ScreenScaleY;
    const float scroll = Work.bandScroll;
    if (small) {
        for (int c = 0; c < 4; ++c) {
            const float x = (256.0f * static_cast<float>(c) - 64.0f - scroll) * sx;
            // The strip repeats after five pictures; bandColumn is the one at the left edge, so
            // the columns wrap through modulo 5.
            const uint32_t k = static_cast<uint32_t>((Work.bandColumn + c) % 5);
            Draw(kSmallPack, 11 + k, x, -16.0f * sy, 2.0f, sx, sy);
            Draw(kSmallPack, 16 + k, x, 240.0f * sy, 2.0f, sx, sy);
        }
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 3; ++c)
                Draw(kSmallPack, static_cast<uint32_t>(r * 3 + c), (256.0f * static_cast<float>(c) - 64.0f) * sx,
                     (256.0f * static_cast<float>(r) - 16.0f) * sy, 1.3f, sx, sy);
        return;
    }
    const float px = 0.5f * sx, py = 0.46875f * sy;
    for (int c = 0; c < 9; ++c) {
        // The scroll is halved together with the column width, so 256 units of bandScroll move the
        // strip by exactly one 128 wide column.
        const float x = (256.0f * static_cast<float>(c) - 64.0f - scroll) * 0.5f * sx;
        const uint32_t k = static_cast<uint32_t>((Work.bandColumn + c) % 10);
        for (int i = 0; i < 4; ++i)
            Draw(kLargePack, 27 + 10 * static_cast<uint32_t>(i) + k, x,
                 (0.46875f * 256.0f * static_cast<float>(i) - 16.0f) * sy, 2.0f, px, py);
    }
    static constexpr float kFrameX[5] = {0, 128, 256, 384, 512};
    for (int i = 0; i < 5; ++i) {
        Draw(kLargePack, static_cast<uint32_t>(i), kFrameX[i] * sx, 0.0f, 1.3f, px, py);
        Draw(kLargePack, static_cast<uint32_t>(9 + i), kFrameX[i] * sx, 360.0f * sy, 1.3f, px, py);
    }
    for (int i = 0; i < 2; ++i) {
        Draw(kLargePack, static_cast<uint32_t>(5 + i), kFrameX[2 + i] * sx, 120.0f * sy, 1.3f, px, py);
        Draw(kLargePack, static_cast<uint32_t>(7 + i), kFrameX[2 + i] * sx, 240.0f * sy, 1.3f, px, py);
    }
}

void AdvanceBand(bool small) {
    const float step = small ? 2.105f * ScreenScaleX : 4.21f;
    Work.bandScroll += static_cast<float>(LogicPassCount + 1) * step;
    // Going back to zero and moving bandColumn on by one happen together, so the picture that was
    // second takes the first place without a visible jump.
    if (Work.bandScroll >= 256.0f) {
        Work.bandScroll = 0.0f;
        Work.bandColumn = static_cast<uint8_t>((Work.bandColumn + 1) % (small ? 5 : 10));
    }
}

void DrawCharacterArt(bool small, uint32_t f) {
    if (f < 50) return;
    const float slide = small ? 140.6f : 194.6f;
    // The slide takes five ticks and its rate is chosen to end on the resting place: 863 - 5 *
    // 140.6 = 160 for the small art, 863 - 5 * 194.6 = -110 for the large.
    const float x = f <= 54 ? 863.0f - static_cast<float>(f - 50) * slide : (small ? 160.0f : -110.0f);
    const float sx = ScreenScaleX, sy = ScreenScaleY;
    if (small) {
        for (uint32_t i = 0; i < 4; ++i)
            Draw(kSmallPack, 7 + i, (x + 128.0f * static_cast<float>(i) * 0.935f) * sx, 240.0f * sy, 1.2f,
                 0.935f * sx, 1.025f * sy);
        return;
    }
    for (uint32_t i = 0; i < 13; ++i) {
        const float gx = x + 119.68f * static_cast<float>(i % 5), gy = 123.0f * static_cast<float>(i / 5);
        Draw(kLargePack, 14 + i, gx * sx, gy * sy, 1.2f, 0.5f * 0.935f * sx, 0.46875f * 1.025f * sy);
    }
}

void DrawLogo(uint32_t f) {
    if (f < 70) return;
    float x = 149.0f;
    // The logo runs past its place and comes back: x is -416 at tick 70, 424 at 77, 304 at 78, 184
    // at 79, then rests at 149.
    if (f <= 77) x = static_cast<float>(f - 70) * 120.0f - 416.0f;
    else if (f <= 79) x = static_cast<float>(84 - f) * 120.0f - 416.0f;
    for (uint32_t i = 0; i < 8; ++i)
        Draw(kLogoPack, i, MenuX(x + 128.0f * static_cast<float>(i % 4)), MenuY(i < 4 ? 107.0f : 227.0f), 1.1f,
             0.5f * ScreenScaleX, 0.46875f * ScreenScaleY);
}

void DrawPrompt() {
    if (Work.frameCounter < kTitleIgnoreTicks) return;
    SetDrawColor(BlinkAlpha() << 24 | 0xFFFFFF);
    kvSetZCompare(7);
    if (TextLanguage == 0 && JapaneseLogoTexlist.entries != nullptr) {
        SetTexlist(&JapaneseLogoTexlist);
        for (uint32_t i = 0; i < 3 && 8 + i < JapaneseLogoTexlist.count; ++i)
            DrawTexture2D(8 + i, MenuX(260.0f + 128.0f * static_cast<float>(i)), MenuY(333.0f), 1.0f);
    } else {
        for (uint32_t i = 0; i < 2; ++i)
            Draw(kLogoPack, 8 + i, MenuX(278.0f + 128.0f * static_cast<float>(i)), MenuY(342.0f), 1.0f, 1.0f, 1.0f);
    }
    // The changed depth compare is meant for the prompt alone, so it is set to 3 again before
    // anything else draws.
    kvSetZCompare(3);
    ResetDrawColor();
}

// Pairs with the load in TitleScreenInit, under the same language test.
void TitleFaded(Task*) {
    if (TextLanguage == 0) ReleaseTexlistSafe(&JapaneseLogoTexlist);
}

} // namespace

TitleScreenWork* GetTitleScreenWork() { return TitleScreenTask != nullptr ? &Work : nullptr; }
void ResetTitleTicks() { TitleTicks = 0; }
// Must come after CreateTitleScreen, which clears Work and takes next from its arguments.
void SetTitleNextToMainMenu() { Work.head.next = MenuScreen::MainMenu; }

void TitleScreenInit(Task*) {
    SetLevelAndAct(0, 0);
    LoadStageLights(0, 0);
    Work.frameCounter = 0;
    Work.animationFrame = 0;
    Work.bandScroll = 0.0f;
    Work.bandColumn = 0;
    LoadScreenPacks(MenuScreen::Title);
    if (TextLanguage == 0) LoadPvm("ava_gtitle0", &JapaneseLogoTexlist);
    if (ModeSelectState.mainMenuVisits == 0) {
        Work.subState = TitleScreenState::SetUp;
    } else {
        // Once the main menu has been visited the SetUp step is skipped, so the save flags it
        // would reset keep their values.
        SetMenuCharacterFromSave();
        Work.head.next = MenuScreen::MainMenu;
        SetMainMenuBackToTitle();
        Work.musicStarted = 0;
        Work.subState = TitleScreenState::Active;
    }
}

void TitleScreenStep(Task*) {
    switch (Work.subState) {
    case TitleScreenState::SetUp:
        Work.subState = TitleScreenState::Active;
        ComputeLogicTicks();
        // Drops the logic passes still owed after the tick count is computed, so the title starts
        // without catching up.
        LogicPassesLeft = 0;
        Work.frameCounter = 0;
        Work.blinkTimer = 0;
        // Nothing is saved until a file is chosen.
        SaveFiles.noFile = 1;
        SaveFiles.saveRequest = 0;
        SaveFrameCounter = 0;
        break;
    case TitleScreenState::Active: ActiveStep(); break;
    default: break;
    }
    Work.blinkTimer += 8 * Ticks();
}

void TitleScreenExec(Task* task) {
    // Must run before the life cycle, whose step already uses Ticks().
    PaceFrame();
    static const MenuScreenHooks hooks{MenuScreen::Title, kFadeRate, TitleScreenInit, TitleScreenStep, nullptr,
                                       TitleFaded};
    RunMenuScreenLifeCycle(task, &Work.head, hooks);
    if (Work.head.state != ScreenState::Idle) Work.animationFrame += static_cast<uint32_t>(Ticks());
}

void DrawTitleScreen() {
    const uint32_t f = Work.animationFrame;
    // The alpha climbs over the first 60 ticks, for example 30 * 255 / 60 = 127 at tick 30, and is
    // multiplied with the life cycle's own fade.
    const uint32_t fade = f < 60 ? (f * 255 / 60) << 24 | 0xFFFFFF : 0xFFFFFFFF;
    SetDrawFade(MultiplyARGB(fade, Work.head.alphaColour));
    SetDrawColor(0xFFFFFFFF);
    const bool small = ScreenScaleX == 1.0f;
    DrawBand(small);
    AdvanceBand(small);
    DrawCharacterArt(small, f);
    DrawLogo(f);
    DrawPrompt();
    SetDrawFade(0xFFFFFFFF);
}

void TitleScreenDisplay(Task*) {
    if (Work.head.alphaColour != 0) DrawTitleScreen();
}

Task* CreateTitleScreen(const MenuScreenArgs* args) {
    Task* t = CreateTask(kTaskSmallWork, 3, TitleScreenExec);
    if (t == nullptr) return nullptr;
    t->display = TitleScreenDisplay;
    // Work outlives the task, so it is cleared here to keep the last visit's state out; args must
    // not be null.
    Work = TitleScreenWork{};
    Work.head.back = args->back;
    Work.head.next = args->next;
    Work.head.depth = kTitleDepth;
    TitleScreenTask = t;
    return t;
}

void DestroyTitleScreen() {
    if (TitleScreenTask != nullptr) DestroyTask(TitleScreenTask);
    TitleScreenTask = nullptr;
}
