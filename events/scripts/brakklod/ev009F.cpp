// Brakklod's closing words as the great gem's guardian.
#include "events/scripts/brakklod/ev009F.h"

#include <string>

#include "core/flow/game_state.h"
#include "events/event_api.h"
#include "events/event_tables.h"
#include "events/objects/effects/effect_models.h"
#include "events/objects/effects/effect_sprites.h"
#include "events/objects/effects/slots.h"
#include "events/scripts/brakklod/brakklod_scene_kit.h"
#include "fields/orlumbra/story_flags.h"
#include "platform/kv/texture_manager.h"

Ev009FSpark Ev009FSparkAt;

// All Brakklod's; line 4 goes on in line 3's voice and stays shown.
constexpr EventMessageTable<5> Ev009FLines = EnglishInEverySlot<5>({
    "\x07" "So my days on the island\nwill go on as before.",      // 0 voice 1163
    "\x07" "I am the gem's guardian.\nThat will not change.",      // 1 voice 1164
    "\x07" "Still... there is much\nI do not know.",               // 2 voice 1165
    "\x07" "But that is all right.",                               // 3 voice 1166
    "\x07" "For now, there is peace.",                             // 4 voice 1166 goes on
});
static_assert(Ev009FLines.AllCentred());

namespace {

constexpr int32_t kFirstVoice = 1163;
// Still the whole scene: no lips move while he speaks.
constexpr const char* kStill = "VVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVV";
static_assert(std::char_traits<char>::length(kStill) == 40);
constexpr auto Lin = EventCurve::Linear;
constexpr auto Ease = EventCurve::Cosine;

TexPackTableEntry Packs[1] = {{nullptr, nullptr}};

Task* Brakklod() { return BrakklodPlayer(); }
void A(int32_t frames, Vec3 at) { EV_CameraMoveA(Lin, frames, at.x, at.y, at.z); }
void Says(int32_t line) {
    EV_PlayVoiceAfter(kFirstVoice + line);
    EV_MsgShow(Ev009FLines.Line(static_cast<std::size_t>(line)));
}

// Steps 1 and 2: he rests by the gem; his days to come.
void HeRests() {
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    PlaceBrakklod(kEv009FAt, 0);
    EV_StopPlayer(0);
    EV_QueueAction(Brakklod(), BrakklodEvMotion(6), BrakklodSceneTexlist(), 1.0f, kControlMotionLoop, 0);
    EV_SetFaceAnim(Brakklod(), kStill);
    SetEventFlagByte(kMasterGemStoryFlag, kEv009FGemWhole);
    EV_Wait(1);
    CameraShot(Ease, 0, {158.28f, -74.886f, 2620.08f}, 0xF100, 0x0800, 0);
    CameraShot(Lin, 180, {-25.40f, -78.26f, 2629.17f}, 0xF100, 0xFE00, 0);
    EV_Wait(30);
    Says(0);
    EV_Wait(1);
    EV_WaitVoiceEnd();
    EV_Wait(25);
    EV_MsgClose();
}

// Steps 3 and 4: close on him; his duty, and what he does not know.
void HisDuty() {
    EV_CameraPerspective(Ease, 1, 0x2E39);
    CameraShot(Lin, 0, {-6.27f, -139.60f, 2262.50f}, 0x0300, 0xF9F7, 0xFF00);
    A(70, {-6.39f, -148.39f, 2261.82f});
    EV_Wait(70);
    A(130, {-6.4688f, -154.37f, 2261.37f});
    EV_Wait(10);
    Says(1);
    EV_Wait(120);
    EV_MsgClose();
    CameraShot(Lin, 0, {-49.12f, -122.21f, 2084.61f}, 0xF700, 0x9500, 0xFF00);
    EV_CameraPerspective(Lin, 1, 0x3111);
    EV_CameraMoveB(Lin, 140, 0x1200, 0x9500, 0xFF00);
    EV_Wait(50);
    Says(2);
    EV_Wait(90);
}

// Steps 5 and 6: the glint in the sky, the falling spark; peace.
void AtPeace() {
    EV_CreateSpriteAt(nullptr, kEv009FGlintSlot, 120.0f, 60.0f, 2140.0f, EffectModelSlots.sparkTexlist);
    EV_SetSpriteSlotSize(kEv009FGlintSlot, -9.0f, -9.0f);
    EV_Wait(kEv009FGlintFrames);
    EV_DeleteSpriteSlot(kEv009FGlintSlot);
    EV_Wait(10);
    Ev009FSparkAt = {{120.0f, 60.0f, 2140.0f}, {-2.0f, -3.0f, 3.0f}};
    EV_SpawnSparkParticle(&Ev009FSparkAt.position, &Ev009FSparkAt.velocity, 1.0f, 0.9f);
    EV_CameraMoveB(Lin, 150, 0x1700, 0x9500, 0xFF00);
    EV_Wait(20);
    Says(3);
    EV_Wait(60);
    EV_MsgShow(Ev009FLines.Line(4));
    EV_Wait(90);
}

// Played or skipped the glint is gone and the event camera off; the
// controls stay off for the story's end.
void CleanUp() {
    EV_CameraOff();
    EV_DeleteSpriteSlot(kEv009FGlintSlot);
    EV_Wait(1);
    EV_StopPlayer(0);
}

} // namespace

void Ev009FMain(int32_t mode) {
    if (mode == EventMode::Play) {
        HeRests();
        HisDuty();
        AtPeace();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev009FHeader = {Ev009FMain, Packs};

void BindEv009F() { BindBrakklodSceneKit(); }
