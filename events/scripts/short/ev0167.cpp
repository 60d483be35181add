// Zibex takes the Ancient Light.
#include "events/scripts/short/ev0167.h"

#include "events/event_api.h"
#include "events/event_runtime.h"
#include "events/objects/effects/slots.h"
#include "objects/effects/effect_tasks.h"

// Plays an item scene as a fixed list of timed steps. RunUpgradeScene is given Play and CleanUp
// together; Play feeds the row's placing, camera, light and pose values to the shared steps, and
// Cast is the object that both the pose steps and BindEv0167 use. Sprite slots 0 to 10 are shared
// too, so Sparkles, Burst and DeleteEverySparkle must agree on which slot is whose.
Ev0167Work Ev0167;

constexpr EventMessageTable<3> Ev0167Lines = EnglishInEverySlot<3>({
    "\x07"
    "The Ancient Light...", // 0 Zibex
    "\x07"
    "Let's try dashing\nright at an enemy.", // 1 Zibex
    "\x07"
    "Now I've got the light-speed attack!", // 2 Zibex
});
static_assert(Ev0167Lines.AllCentred());

const UpgradeSceneRow Ev0167Row = {
    EventId::ItemAncientLight,
    UpgradeBody::Zibex,
    {-1662.0f, -366.0f, 2200.0f},
    0,
    19419,
    0,
    1623,
    {5.0f, 290, 8.0f, 0, 32768, 0, -47331, 18.0f},
    {90, {-1650.15f, -358.66f, 2197.91f}, 64382, 18205, 0, EventCurve::Cosine},
    {8.535f, 27.0f, 13.89f},
    &UpgradeLightPathB,
    2.0f,
    {{{32, 0.2f, 0, 16}, {28, 0.5f, 1, 8}, {35, 0.5f, 0, 8}}},
    3,
};

namespace {

UpgradeSceneCast Cast;

// The ten sparkles round him: slot, offset (turned with him) and size.
struct Sparkle {
    int16_t slot;
    Vec3 offset;
    float size;
};
// Slot 4 is passed over because the burst takes it. Another sparkle would need slot 11 and a
// higher kEv0167LastSlot, or DeleteEverySparkle would stop short of it.
constexpr Sparkle kSparkles[] = {
    {0, {-4, 8, -2}, -0.1f}, {1, {4, 8, 4}, -0.05f},  {2, {3, 4, -2}, -0.03f}, {3, {-3, 4, 3}, -0.08f},
    {5, {1, 7, 2}, -0.09f},  {6, {2, 2, -1}, -0.07f}, {7, {-1, 3, 1}, -0.04f}, {8, {4, 6, 3}, -0.05f},
    {9, {3, 1, -1}, -0.09f}, {10, {-1, 2, 2}, -0.1f},
};
constexpr Vec3 kBurstOffset = {2, 6, 0};
constexpr float kBurstGrowth = 0.05f;

void Sparkles() {
    for (const Sparkle& s : kSparkles) {
        EV_CreateSpriteOnTask(UpgradeCharacter(), s.slot, s.offset.x, s.offset.y, s.offset.z, SparkleTexlist);
    }
    EV_Wait(1);
    for (const Sparkle& s : kSparkles)
        EV_SetSpriteSlotSize(s.slot, s.size, s.size);
}

// Empties the ten sparkle slots before the single sprite is made, then grows it over a wait of 14
// and shrinks it at the same rate over 15. The sprite itself is left in its slot for
// DeleteEverySparkle.
void Burst() {
    for (const Sparkle& s : kSparkles)
        EV_DeleteSpriteSlot(s.slot);
    EV_Wait(1);
    EV_CreateSpriteOnTask(UpgradeCharacter(), kEv0167BurstSlot, kBurstOffset.x, kBurstOffset.y,
                          kBurstOffset.z, SparkleTexlist);
    EV_Wait(1);
    EV_SetSpriteSlotGrowth(kEv0167BurstSlot, kBurstGrowth, kBurstGrowth);
    EV_Wait(14);
    EV_SetSpriteSlotGrowth(kEv0167BurstSlot, -kBurstGrowth, -kBurstGrowth);
    EV_Wait(15);
}

// Counts slots up to and including 10, so the burst in slot 4 goes as well. CleanUp uses it
// without regard to how far Play got, so it covers both the sparkles and the burst.
void DeleteEverySparkle() {
    for (int16_t slot = 0; slot <= kEv0167LastSlot; ++slot)
        EV_DeleteSpriteSlot(slot);
}

void Play() {
    UpgradeOpening();
    UpgradePlace(Ev0167Row);
    UpgradeFirstPose(Cast, Ev0167Row, true);
    UpgradeCircle(Ev0167Row);
    Sparkles();
    UpgradeCommonVoice();
    EV_Wait(40);
    // The common voice has to end before the item's own is started. That one voice, 1623, serves
    // all three lines; the waits below only space out the text.
    EV_WaitVoiceEnd();
    EV_PlayVoiceAfter(Ev0167Row.voice);
    EV_MsgShowTimed(0, Ev0167Lines.Line(0));
    UpgradeLight(Ev0167Row, Ev0167.light);
    UpgradeNextPose(Cast, Ev0167Row, 2);
    EV_Wait(30);
    EV_MsgShowTimed(0, Ev0167Lines.Line(1));
    EV_Wait(60);
    EV_MsgShowTimed(0, Ev0167Lines.Line(2));
    EV_WaitVoiceEnd();
    UpgradeShotSound();
    EV_Wait(10);
    Burst();
    UpgradeLastShotMove(Ev0167Row);
    UpgradeNextPose(Cast, Ev0167Row, 3);
    UpgradeSoundFade(-120, 120);
    EV_Wait(90);
    EV_MsgClose();
    DeleteEverySparkle();
    UpgradeFreeLight(Ev0167.light);
    EV_Wait(1);
}

void CleanUp() {
    UpgradeCleanUp({&Ev0167.light},
                   {.stopVoice = true, .closeWindow = true, .afterPathCleared = DeleteEverySparkle});
}

} // namespace

void Ev0167Main(int32_t mode) {
    RunUpgradeScene(mode, Ev0167, Play, CleanUp);
}

const EventHeader Ev0167Header = {Ev0167Main, nullptr};

void BindEv0167() {
    BindUpgradeScene(Ev0167Row, Cast);
}
