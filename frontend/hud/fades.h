#pragma once
// The screen fades shared by every play mode (a black overlay that steps by
// 6 a logic pass after a few hold frames), the free-coloured rectangle drawn
// at the end of every frame, and the game-over screen.
#include <cstdint>

// The black overlay fade. A level above 255 draws as 255, so a fade from
// black starting at 291 stays black for a few steps.
struct ScreenFadeState {
    int32_t active; // nonzero while a fade runs
    int32_t hold;   // frames before the fade moves; the game-over screen: its pictures are not loaded yet
    int32_t level;  // 0 transparent ... 255 black
};
extern ScreenFadeState ScreenFade;
extern uint32_t FadeColor; // ARGB of the late rectangle; alpha 0: not drawn

void DrawFadeOverlay();
void StartFadeFromBlack();
void StartFadeToBlack();
void StartFadeFromSavedLevel();
// -1 while holding or when no fade runs, 0 while it runs and on its last step.
int16_t StepFadeFromBlack();
// 0 while holding or running, -1 once the screen is black.
int16_t StepFadeToBlack();
void SetFadeColor(const uint32_t* argb);
void DrawFadeRectLate();

// One frame of the game-over screen (selection 0 left, else right): -1 once
// the fade to black before it has ended, else 0.
int16_t GameOverScreen(int32_t selection);
struct TexList;
// The game-over pictures by the text language; the hammer game's end choice
// draws them too.
TexList* LoadGameOverTextures();
void FreeGameOverTextures();
// The game-over pictures (for inspection).
const TexList* GetGameOverTexlist();
