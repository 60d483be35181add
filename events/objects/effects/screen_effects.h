#pragma once
// Full-screen effects of the scenes: colour fades, a textured overlay with
// an alpha fade, moving scan lines, a white flash and television noise. The
// fade and the overlay are handed to the script; the others live in globals
// of their own, which their tasks clear as they go.
#include <cstdint>

struct Task;
struct TexList;

constexpr float kScreenDefaultDepth = -1.0f;
constexpr float kScreenFrontDepth = 22048.0f;

namespace WhiteFlashMode {
enum : int8_t { Setup = 0, In = 1, Hold = 2, Out = 3, Done = 4 };
}
namespace ScreenNoiseMode {
enum : int8_t { Black = 0, Flicker = 1, Fading = 2, Noise = 3, Idle = 4, Timed = 5 };
}

struct EventScanlineRecord {
    uint32_t color;  // packed ARGB
    int32_t spacing;
};

struct WhiteFlashRecord {
    uint8_t stepIn;
    uint8_t stepOut;
    int32_t hold;
    int32_t counter;
    uint32_t color;  // 0x00FFFFFF, its alpha byte the current alpha
};

struct ScreenNoiseRecord {
    uint8_t alpha;
    uint8_t step;
    int32_t durations[4]; // modes 0-3
    int32_t timedDuration; // mode 5
};

extern Task* ScanlineTask;
extern int32_t ScanlineOffset;
extern Task* WhiteFlashTask;
extern Task* ScreenNoiseTask;

Task* EV_CreateScreenFade(float step, float alpha, float r, float g, float b);
void EV_SetScreenFadeStep(Task* task, float step);
void EV_SetScreenFadeAlpha(Task* task, float alpha);
void EV_SetScreenFadeColor(Task* task, float r, float g, float b);
void EV_SetScreenFadeDepth(Task* task, float depth);
// The depth the fade draws at: its stored depth, moved in front of the
// world (+22048) when it is -1 or more.
float ScreenFadeDrawDepth(const Task* fade);

Task* EV_CreateScreenSprite(TexList* texlist, uint8_t late);
void EV_FadeScreenSprite(Task* task, float target, int32_t frames);
void EV_SetScreenSpriteDepth(Task* task, float depth);
void EV_SetScreenSpriteParam(Task* task, uint16_t texture);
void EV_SetScreenSpriteBlend(Task* task, int32_t i, uint8_t factor);

EventScanlineRecord* EV_CreateScanlineFx(uint8_t a, uint8_t r, uint8_t g, uint8_t b, int32_t spacing);
void EV_FreeScanlineFx();

void EV_StartWhiteFlash(int32_t inFrames, int32_t outFrames);
void EV_StartWhiteFlashHold(int32_t inFrames, int32_t holdFrames, int32_t outFrames);
void EV_FreeWhiteFlash();

void EV_CreateScreenNoise(int32_t t0, int32_t t1, int32_t t2, int32_t t3);
void EV_CreateScreenNoiseB();
void EV_SetScreenNoise(int32_t frames, uint8_t alpha);
void EV_FreeScreenNoise();
// Whether the noise task draws noise this pass (rather than the black
// screen): from mode 2 on, and in mode 1 on frames 15-20 and 50-53 of each
// 60.
bool ScreenNoiseShowsNoise(const Task* noise);

// Sets a task's mode byte (any scene object); a null task is ignored.
void EV_SetTaskMode(Task* task, uint8_t mode);
