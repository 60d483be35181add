// provisional: replaced when the front end is built.
#include "frontend/screens/screens.h"

#include "core/game_state.h"
#include "frontend/hud/hud.h"

int32_t AttractDemoFlag = 0;
int32_t DemoStateWord = 0;
uint8_t DemoInputFlag = 0;
uint8_t DemoInputModeFlag = 0;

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
