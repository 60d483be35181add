// provisional: replaced when the front end is built.
#include "frontend/screens/screens.h"

#include "core/game_state.h"
#include "frontend/hud/hud.h"
#include "core/input/game_input.h"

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

void LogoModeInit() {}
void LogoModeInitFirst() { LogoModeInit(); }
int32_t LogoModeStep() { return 0; }
void TitleModeInit() {}
int32_t TitleModeStep() { return 0; }
int32_t DemoModeStep() { return 0; }
void StartDemo() {}
void FreeDemoInput() {}
int32_t PlayMovieAfterDemoCycle() { return 0; }
// No movie can play yet, so every movie has ended at once.
int32_t PlayMovieScreen(uint32_t movie) { return movie == 0 ? 1 : 0; }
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
