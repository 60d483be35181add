#pragma once
// The stage HUD (rings, time, lives), the HUD number widget other screens
// draw their numbers with, and the score HUD of the special runs.
// counters.h holds the play counters, fades.h the screen fades.
#include <cstdint>

#include "frontend/hud/counters.h"
#include "frontend/hud/fades.h"

struct Sprite;
struct SpriteFrame;
struct TexList;

// HUD visibility (bit 7 set: hidden), written each logic pass by the game
// core: hidden while an event runs.
extern uint8_t HudHidden;
// The rings and lives rows (negative: hidden). Other code hides the rows
// for a frame by setting the rings row flag to -1.
extern int8_t HudRingsRowFlag;
extern int8_t HudLivesRowFlag;
// 1 while the special runs show their score in place of the time.
extern uint8_t SpecialHudSwitch;

// The HUD's frames: digits 0-9, the separator, the ring icon, the life icons
// and a few small glyphs.
constexpr int32_t kHudFrameCount = 25;
constexpr int32_t kHudSeparatorFrame = 10;
constexpr int32_t kHudRingIconFrame = 11;
constexpr int32_t kHudLifeIconFrame = 12;       // + character number
constexpr int32_t kHudFinalStoryIconFrame = 24;
constexpr uint32_t kHudTextureCount = 24;        // the HUD list shows this many of CON_REGULAR's
extern const SpriteFrame HudFrames[kHudFrameCount];

// The texture list the HUD sprites draw from: the first 24 textures of the
// common HUD pack. Null while the pack is not loaded.
TexList* GetHudTexlist();
// The whole common HUD pack (the field ring icon reaches past the first 24).
TexList* GetHudFullTexlist();

// A number drawn with the HUD digits; the caller owns it.
namespace HudNumberFlagA {
enum : uint8_t { UseScale = 0x01, ClampToMaximum = 0x08, AllSeparators = 0x20, LeadingZeros = 0x40 };
}
namespace HudNumberFlagB {
enum : uint8_t { DepthMask = 0x07, NoYOffset = 0x10, HighYOffset = 0x20, AlignRightDigit = 0x40, AlignLeft = 0x80 };
}
struct HudNumberRecord {
    uint8_t flagsA;
    uint8_t flagsB;
    uint32_t maximum;
    uint32_t value;
    float x, y;
    float scale;
    uint32_t colour; // ARGB multiplied into the glyphs
};

void UpdateHudFlags();
void DrawHud();
void DrawHudDigitRow(uint32_t value, int32_t n, Sprite* sprite);
void DrawHudNumberRecord(const HudNumberRecord* r);

// The special runs: the sandboard run, and the level-8 act-2 run in trial play.
int32_t IsLevelSpecialHud();
int32_t IsLevelNumber35();
void DrawScoreLabelAndIcon();
void DrawHudNumber(uint32_t value);
float DrawHudDigitSprite(float x, float y, float depth, int32_t digit);
