// The six gems round Brakklod after the sixth water fight.
#include "events/scripts/brakklod/ev009B.h"

#include "core/flow/game_state.h"
#include "events/event_api.h"
#include "events/event_tables.h"
#include "events/objects/actors/actor_models.h"
#include "events/objects/effects/screen_effects.h"
#include "events/scripts/brakklod/brakklod_scene_kit.h"
#include "events/scripts/gub/gub_scene_kit.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"

Ev009BWork Ev009B;

// All Brakklod's; line 2 goes on in line 1's voice.
constexpr EventMessageTable<3> Ev009BLines = EnglishInEverySlot<3>({
    "\x07" "Ha! That creature is finished!",            // 0 voice 1159
    "\x07" "Now all that's left is to take\nthe great gem", // 1 voice 1160
    "\x07" "safely home to my island.",                  // 2 voice 1160 goes on
});
static_assert(Ev009BLines.AllCentred());

namespace {

constexpr int32_t kMusic = 31, kFirstVoice = 1159;
constexpr int32_t kStands = 82; // his library's action
constexpr uint8_t kLoop = kControlMotionLoop;
constexpr auto Lin = EventCurve::Linear;
constexpr uint32_t kGemFrames = 5;

// A pack a gem: white, blue, green, purple, sky blue, yellow.
TexPackTableEntry Packs[kEv009BGems + 1];
// The gems' spins J1-J4, and which one each gem plays.
SceneMotionRecord GemSpins[4];
constexpr int kGemSpin[kEv009BGems] = {0, 1, 2, 3, 2, 3};

Task* Brakklod() { return BrakklodPlayer(); }
constexpr auto Face = BrakklodNewFace;
void FaceOff(bool now) {
    if (now) EV_ClearFaceAnim(Brakklod());
}
bool JapaneseVoice() { return SpeechLanguage == 0; }
bool EnglishVoice() { return SpeechLanguage == 1; }

// Steps 1 to 5: he stands on the arena; the gems are made, set round him
// and, once they play their spins, drawn.
void TheGems() {
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    EV_Wait(1);
    EV_StopPlayer(0);
    PlaceTask(Brakklod(), {0.0f, 745.38f, -224.35f}, 0x0317, 0x7F0D, 0x0119);
    PlaceTask(Brakklod(), kEv009BAt, 0x01C9, 0x7F0D, 0);
    const Vec3 made = kEv009BGemsMadeAt;
    for (EventTaskRef& gem : Ev009B.gems) EV_CreateActor(gem.Into(), made.x, made.y, made.z, 0, 0, 0);
    EV_Wait(1);
    EV_ClearMotionQueue(Brakklod());
    EV_QueueAction(Brakklod(), BrakklodLibraryAction(kStands), BrakklodSceneTexlist(), 1.0f, kLoop, 8);
    for (EventTaskRef& gem : Ev009B.gems) EV_SetGroundFlags(gem, 0);
    for (int k = 0; k < kEv009BGems; ++k) {
        const Vec3 at = BesideBrakklod(kEv009BGemOffsets[k], kEv009BAt);
        PlaceTask(Ev009B.gems[k], at, 0, 0, 0);
    }
    EV_Wait(1);
    for (int k = 0; k < kEv009BGems; ++k)
        EV_QueueAction(Ev009B.gems[k], GemSpins[kGemSpin[k]].get(), Packs[k].list, 1.0f, kLoop, 0);
}

// Steps 6 to 8: his gloat and his thought of home.
void HomeToTheIsland() {
    SetMusic(kMusic);
    EV_CameraPerspective(Lin, 1, 0x3111);
    CameraShot(Lin, 0, {-16.02f, 764.51f, -289.14f}, 0xED1C, 0x980E, 0);
    EV_CameraMoveA(Lin, 100, -21.49f, 769.43f, -297.32f);
    EV_Wait(90);
    EV_CameraPerspective(Lin, 1, 0x238E);
    CameraShot(Lin, 0, {-1.92f, 745.84f, -234.45f}, 0x141C, 0x950E, 0);
    EV_CameraMoveA(Lin, 300, -6.27f, 745.84f, -231.98f);
    Face(FaceFor("CDECDE", "CD0"));
    EV_PlayVoiceAfter(kFirstVoice);
    EV_MsgShowTimed(30, Ev009BLines.Line(0));
    FaceOff(JapaneseVoice());
    EV_Wait(25);
    FaceOff(EnglishVoice());
    EV_MsgClose();
    EV_Wait(20);
    Face("CDECDE");
    EV_PlayVoiceAfter(kFirstVoice + 1);
    EV_MsgShow(Ev009BLines.Line(1));
    EV_Wait(60);
    EV_MsgShow(Ev009BLines.Line(2));
    EV_Wait(20);
    FaceOff(EnglishVoice());
    EV_Wait(50);
    FaceOff(JapaneseVoice());
    EV_MsgClose();
    EV_Wait(30);
}

// Step 9: the camera rises away over the arena into black.
void TheCameraRisesAway() {
    CameraShot(Lin, 0, {7.66f, 764.75f, -265.25f}, 0xF21C, 0x720E, 0);
    EV_Wait(1);
    EV_CameraPerspective(Lin, 200, 0x31C7);
    CameraShot(Lin, 300, {62.11f, 839.58f, -501.51f}, 0xF71C, 0x760E, 0);
    EV_Wait(140);
    Ev009B.fade = EV_CreateScreenFade(1.0f / 60.0f, 0.2f, 0.0f, 0.0f, 0.0f);
    EV_Wait(90);
}

// Played or skipped the gems and the black are gone; he keeps his place
// (the story leaves the arena after it).
void CleanUp() {
    EV_ClearActorControl(Brakklod());
    FreeTaskRef(Ev009B.fade);
    for (EventTaskRef& gem : Ev009B.gems) FreeTaskRef(gem);
    HandBackControl();
}

} // namespace

void Ev009BMain(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev009B);
        TheGems();
        HomeToTheIsland();
        TheCameraRisesAway();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev009BHeader = {Ev009BMain, Packs};

void BindEv009B() {
    BindBrakklodScenePacks(Packs, {"GEM_WHITE", "GEM_BLUE", "GEM_GREEN", "GEM_PURPLE", "GEM_SKY", "GEM_YELLOW"});
    const Action* gem = EventActorModelSlots.whiteGemLanding;
    for (SceneMotionRecord& spin : GemSpins) spin.Bind(gem ? gem->object : nullptr, kGemFrames);
}
