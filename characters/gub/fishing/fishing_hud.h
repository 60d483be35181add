#pragma once
// The fishing display on screen: the tension gauge, the reel icon and the
// line-out number beside the lure, the fight banner and the weight panel.
// Everything is queued into the deferred draw queue over the stage.
#include <cstdint>

#include "platform/kv/math.h"

struct SpriteFrame;
struct TexList;

namespace fishing_hud {

// Frames of the fishing texture list: 0 the lives icon, 4 and 5 the weight
// labels (5 also labels the weight panel), 6 and 7 the two banner halves,
// 8 the hub-field label; 9 to 13 the gauge's tension steps, 14 the reel;
// 15 to 22 the splash's eight pictures.
constexpr int32_t kLivesIconFrame = 0;
constexpr int32_t kWeightLabelFrame = 4;
constexpr int32_t kLabelFrame = 5;
constexpr int32_t kHubLabelFrame = 8;
constexpr int32_t kBannerLeftFrame = 6;
constexpr int32_t kBannerRightFrame = 7;
constexpr int32_t kGaugeFrame = 9;
constexpr int32_t kReelFrame = 14;
constexpr int32_t kSplashFrame = 15;
constexpr int32_t kSplashPictures = 8;
constexpr int32_t kFrameCount = 23;
extern const SpriteFrame FishingFrames[kFrameCount];

constexpr float kHudDepth = -1.0f;
constexpr float kBarDepth = -1.001f; // the bar behind the gauge frame

// The fishing texture list of Gub's data (null before his textures load).
TexList* FishingTexlist();

// The gauge at (640 sx - 64, 328 sy): a bar rising from 328 sy + 40 by
// tension x 135 and the gauge frame tension x 4.3.
void DrawTensionGauge(float tension, uint32_t flicker);
// The reel icon at (640 sx - 48, 328 sy + 66), turned by the angle.
void DrawReelIcon(int32_t angle);
// The paid-out line (at most 99) at (640 sx - 85, 328 sy + 90).
void DrawLineOut(float lineOut);
// The two halves of the fight banner, the offset apart from the middle.
void DrawFightBanner(int32_t offset);
// The weight panel: its label at (x, y), the weight before it, at a scale.
void DrawWeightPanel(float x, float y, float scale, int32_t weight);
// Where the weight panel stands after a number of passes: still at the
// start for 60, then moving to (184, 47) while its scale falls to 1 (a
// broken-line panel slides right by 5 a pass instead).
struct PanelPlace {
    float x, y, scale;
};
PanelPlace WeightPanelPlace(int32_t passes, bool broken);

// The stage counters over the stage: the labels, the lives icon, the
// weight landed (not in hub fields or gardens), the lives and the rings.
enum class CounterPlace { Hub, Garden, Stage };
void DrawStageCounters(CounterPlace place, int32_t totalWeight, int32_t lives, uint32_t rings, int32_t blink);
// The ring counter's colour: white, or red pulsing with the blink phase
// while there are no rings.
uint32_t RingCounterColour(uint32_t rings, int32_t blink);
// Splash picture k (0 to 7) in the world at a point, at an alpha.
void DrawSplash(const Vec3& at, int32_t picture, float alpha);

} // namespace fishing_hud
