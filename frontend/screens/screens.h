#pragma once
// Logo, title, attract demo, movie, summary, tutorial and ending screens.
// provisional: replaced when the front end is built.
#include <cstdint>

extern int32_t AttractDemoFlag; // nonzero while an attract demo plays
extern int32_t DemoStateWord;   // 0 no demo; 2 a demo is prepared
extern uint8_t DemoInputFlag;
extern uint8_t DemoInputModeFlag;

void LogoModeInit();
void LogoModeInitFirst();
int32_t LogoModeStep();
void TitleModeInit();
int32_t TitleModeStep();
int32_t DemoModeStep();
void StartDemo();
void FreeDemoInput();
int32_t PlayMovieAfterDemoCycle();
int32_t PlayMovieScreen(uint32_t movie);
void ResetGameForTitle();
void ShowNowLoading();
int32_t LoadScreenPages(int32_t arg);
int32_t RunAdvScreenFade(int32_t arg);
int32_t InitTutorialScreen(int32_t arg);
int32_t TutorialScreenStep(int32_t arg);
int32_t InitEndScreen(int32_t arg);
int32_t EndScreenStep(int32_t arg);
