// provisional: replaced when the front end is built.
#include "frontend/screens/screens.h"

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stage_lights.h"
#include "core/load/texture_packs.h"
#include "core/flow/game_mode.h"
#include "core/flow/game_state.h"
#include "core/input/game_input.h"
#include "core/flow/main_loop.h"
#include "core/flow/startup.h"
#include "core/task.h"
#include "events/stage_select.h"
#include "frontend/hud/hud.h"
#include "platform/sound/music_player.h"
#include "platform/video/movie.h"

int32_t AttractDemoFlag = 0;
int32_t DemoStateWord = 0;
uint8_t DemoInputFlag = 0;
uint8_t DemoInputModeFlag = 0;
uint8_t MovieSeenFlags[6];
const DemoInputRecord* DemoInputRecords = nullptr;
uint32_t DemoInputCount = 0;
uint32_t DemoInputIndex = 0;
int32_t DemoPhaseWord = 0;

void PlayDemoInput() {
    if (DemoInputFlag == 0 || DemoPhaseWord >= 0 || DemoInputModeFlag != 1) return;
    const bool ended = DemoInputRecords == nullptr || DemoInputIndex >= DemoInputCount ||
                       DemoInputRecords[DemoInputIndex].held == 0xFFFFFFFFu;
    if (ended) {
        DemoInputFlag = 0;
        SetLevelChangeKind(6);
        ++DemoInputIndex;
        return;
    }
    const DemoInputRecord& r = DemoInputRecords[DemoInputIndex++];
    PadState& port = *GamePortPointers[0];
    port.held = (port.held & 0x8) | r.held;
    port.leftTrigger = r.leftTrigger;
    port.rightTrigger = r.rightTrigger;
    port.x1 = r.x;
    port.y1 = r.y;
    port.heldNot = r.heldNot;
    port.pressed = (port.pressed & 0x8) | r.pressed;
    port.released = r.released;
}

namespace {
// The logo screen shows nothing yet; it only keeps its time (two logos of
// about 150 frames with their fades) and then hands over to the opening
// movie.
constexpr int32_t kLogoFrames = 360;
int32_t LogoFrame = 0;
} // namespace

void LogoModeInit() { LogoFrame = 0; }
void LogoModeInitFirst() { LogoModeInit(); }
int32_t LogoModeStep() { return ++LogoFrame < kLogoFrames ? 0 : 3; }
void TitleModeInit() {}
// The title itself is not drawn yet; holding the two buttons of 0x600
// together on it still opens the stage select.
int32_t TitleModeStep() {
    const PadState* port = GamePortPointers[0];
    return port != nullptr && (port->held & 0x600) == 0x600 ? -1 : 0;
}
int32_t DemoModeStep() { return StageSelectModeStep(); }
void StartDemo() {}
void FreeDemoInput() {}
int32_t PlayMovieAfterDemoCycle() { return 0; }
int32_t PlayMovieScreen(uint32_t movie) {
    SetMovieGameLink({.enableControl = EnableControl,
                      .updateInput = UpdateInput,
                      .updatePlayerInput = UpdatePlayerInput,
                      .consumeResetRequest = ConsumeResetRequest,
                      .altF4Down = [] { return int32_t{(GetKeyModifiers() & 0x44) != 0 && IsKeyDown(0x3D)}; },
                      .port0Pressed = [] { return GamePorts[0].pressed; },
                      .quitRequested = IsQuitRequested,
                      .requestQuit = RequestQuit,
                      .releaseTexturesAndResetFrame =
                          [] {
                              ReleaseAllTextures();
                              ResetFrameState();
                          },
                      .countFrame = [] { ++FrameCount; },
                      .frameCount = [] { return FrameCount; },
                      .setBlendMode = SetBlendMode,
                      .drawOverlay = DrawPolygon2DOverlay,
                      .screenScaleX = [] { return ScreenScaleX; },
                      .screenScaleY = [] { return ScreenScaleY; },
                      .musicVolume = [] { return MusicVolume; },
                      .setPerspective = kvSetPerspective,
                      .setPaletteLight = SetPaletteLight,
                      .currentCharacter = GetCurrentCharacter,
                      .loadTexturePack = LoadPvmMEM2,
                      .setTexlist = SetTexlist,
                      .drawAction = DrawAction,
                      .logicPassesLeft = [] { return LogicPassesLeft; },
                      .setLogicPassesLeft = [](int32_t passes) { LogicPassesLeft = passes; }});
    return PlayMovie(static_cast<int32_t>(movie));
}
void ResetGameForTitle() {
    AttractDemoFlag = 0;
    DemoStateWord = 0;
    HudHidden = 0;
    CurrentLevel = 0;
    CurrentAct = 0;
}
void ShowNowLoading() {}
int32_t LoadScreenPages(int32_t) { return -1; }
int32_t RunAdvScreenFade(int32_t) { return 0; }
int32_t InitTutorialScreen(int32_t) { return 1; }
int32_t TutorialScreenStep(int32_t) { return 0; }
int32_t InitEndScreen(int32_t) { return 1; }
int32_t EndScreenStep(int32_t) { return 0; }

int32_t DemoEndWord = 0;
int32_t DemoEventWord = -1;
int32_t DemoEventState = 0;



// The configuration screens and the field map are not built: they close at once.
int32_t PadConfigScreen(uint32_t) { return 0; }
int32_t PauseMenuPadConfig(uint32_t) { return 0; }
int32_t FieldMapTask() { return 0; }
void RequestFieldMap() {}
void ResetFieldMap() {}

// Every item of the eight is offered.
int8_t NextPauseMenuItem(int8_t current) { return static_cast<int8_t>((current + 1) & 7); }
int8_t PrevPauseMenuItem(int8_t current) { return static_cast<int8_t>((current + 7) & 7); }
void DrawPauseMenu(uint32_t) {}

void EventStarterTask(Task* t) {
    // The demo's event ends at once while events are not built.
    DemoEventState = -1;
    FreeTask(t);
}
void StoryCreateCharacter(SceneSequenceRecord*) {}
void StoryLoadCharacter(SceneSequenceRecord*) {}
void StoryDeleteCharacter(SceneSequenceRecord*) {}
