// The great gem made whole.
#include "events/scripts/brakklod/ev009D.h"

#include "core/flow/game_state.h"
#include "core/flow/sound_sets.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/event_tables.h"
#include "events/objects/actors/murko_forms.h"
#include "events/objects/effects/event_props.h"
#include "events/objects/effects/screen_effects.h"
#include "events/scripts/brakklod/brakklod_scene_kit.h"
#include "fields/orlumbra/story_flags.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"

// Plays the scene in five blocking phases, called in order by Ev009DMain, with the camera, his
// walks and the sparks timed against one another mostly by fixed waits. The lasting result is the
// story byte kMasterGemStoryFlag: partly whole from the start, whole during TheGemMadeWhole, and
// written whole again by CleanUp so that a skip ends the same way. The sparks over the gem share
// one emitter, freed before it is lit anew, and the green fade is reached through Ev009D.fade.
Ev009DWork Ev009D;

// Both Brakklod's.
constexpr EventMessageTable<2> Ev009DLines = EnglishInEverySlot<2>({
    "\x07" "There. It is done.",                         // 0 voice 1161
    "\x07" "The great gem is whole again,\nand the island is saved.", // 1 voice 1162
});
static_assert(Ev009DLines.AllCentred());

namespace {

constexpr int32_t kSoundSet = 103, kSlots = 3, kMusic = 67, kFirstVoice = 1161;
constexpr int32_t kChime = 1334, kBurst = 1335;
constexpr int32_t kStands = 82, kWalks = 83; // his library's actions
constexpr uint8_t kLoop = kControlMotionLoop;
constexpr auto Lin = EventCurve::Linear;
constexpr auto Ease = EventCurve::Cosine;
constexpr uint32_t kGreen = 0xFF50DC50u, kGreenDim = 0x00325A32u, kDeepGreen = 0xFF28AA28u, kDeepGreenDim = 0x00145014u;
constexpr Vec3 kAboveTheGem = {-3.52f, -136.00f, 2151.00f};

TexPackTableEntry Packs[1] = {{nullptr, nullptr}};

Task* Brakklod() { return BrakklodPlayer(); }
void A(uint8_t curve, int32_t frames, Vec3 at) { EV_CameraMoveA(curve, frames, at.x, at.y, at.z); }
void Plays(int32_t n, uint8_t mode, uint8_t blend) { BrakklodPlaysMotion(n, 1.0f, mode, blend); }
void Does(int32_t entry, float speed, uint8_t blend) { BrakklodDoesAction(entry, speed, kLoop, blend); }
constexpr auto Face = BrakklodNewFace;
void FadeStep(float step) {
    if (Ev009D.fade) EV_SetScreenFadeStep(Ev009D.fade, step);
}
// The glow over the gem, the emitter before it freed first.
void GlowAgain(int32_t size, float speed, float spread, uint32_t bright, uint32_t dim) {
    EV_FreeMurkoBitEmitter();
    EmitBits(kAboveTheGem, 1, size, speed, spread, bright, dim);
}

// Steps 1 to 5: before the altar; he climbs to it.
void HeClimbs() {
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    LoadSoundBank(kSoundSet);
    InitEventSoundSlots(kSlots);
    SetEventFlagByte(kMasterGemStoryFlag, kEv009DGemPartlyWhole);
    EV_StopPlayer(0);
    PlaceBrakklod({-3.40f, -247.00f, 2469.60f}, 0x8000);
    EV_ClearMotionQueue(Brakklod());
    SetMusic(kMusic);
    CameraShot(Ease, 0, {-5.45f, -246.40f, 2460.30f}, 0x0572, 0x89B3, 0xFF00);
    EV_CameraMoveB(Ease, 80, 0x1472, 0x89B3, 0xFF00);
    EV_Wait(100);
    CameraShot(Ease, 0, {-3.70f, -241.90f, 2480.00f}, 0xF150, 0xFD70, 0);
    A(Ease, 120, {-4.07f, -243.50f, 2499.90f});
    EV_CameraMoveB(Lin, 100, 0x0C50, 0xFE70, 0);
    EV_Wait(60);
    EV_MoveToPointEx(Brakklod(), -2.50f, -157.00f, 2239.40f, 1.8f, 0.5f);
    EV_Wait(40);
    // Worked out from the end of his walk and not from where he is now, so the camera heads for
    // the spot where he will arrive.
    A(Ease, 90, BesideBrakklod({-0.7f, 8.0f, 18.6f}, {-2.50f, -157.00f, 2239.40f}));
    EV_CameraLookAtTask(Ease, 40, Brakklod(), 0.0f, 6.0f, 0.0f, 0);
    EV_CameraFollowTask(Brakklod());
    // The climb is timed by the waits alone, 40 + 95 + 15 = 150 frames from its start. A slower
    // walk or a farther goal needs longer ones, unlike in ToTheAltar, where WaitBrakklodsWalk
    // waits for him.
    EV_Wait(95);
    EV_CameraFollowOff();
    EV_Wait(15);
    EV_CameraLookOff();
}

// Steps 6 to 8: the altar; he steps up to its foot.
void ToTheAltar() {
    constexpr Vec3 kFoot = {-2.87f, -158.00f, 2201.90f};
    CameraShot(Ease, 0, {-39.20f, -156.40f, 2138.90f}, 0x05A0, 0x9485, 0);
    A(Ease, 90, {-39.60f, -149.50f, 2138.00f});
    EV_Wait(100);
    Does(kWalks, 0.5f, 0);
    CameraShot(Ease, 0, {-7.37f, -156.00f, 2234.30f}, 0x03A0, 0xA885, 0);
    EV_CameraLookAtTask(Ease, 40, Brakklod(), 0.0f, 6.0f, 0.0f, 0);
    EV_MoveToPointEx(Brakklod(), kFoot.x, kFoot.y, kFoot.z, 0.35f, 0.06f);
    EV_Wait(40);
    CameraShot(Ease, 70, {-3.37f, -156.00f, 2234.67f}, 0x04F5, 0xFE61, 0);
    WaitBrakklodsWalk(kFoot, 600);
    Does(kStands, 0.8f, 16);
    EV_CameraLookOff();
    A(Ease, 110, {-3.19f, -155.40f, 2229.67f});
    EV_Wait(110);
    // From here to the cut there is no wait, so his change of motion and his jump from kFoot to
    // the altar fall together with the new shot and do not show.
    EV_ClearMotionQueue(Brakklod());
    Plays(1, kLoop, 0);
    PlaceBrakklod(kEv009DAtTheAltar, 0x8000);
    CameraShot(Ease, 0, {-7.45f, -153.60f, 2195.70f}, 0xFA4F, 0x9B7A, 0xFF00);
    CameraShot(Lin, 90, {-5.57f, -150.67f, 2194.76f}, 0xFC4F, 0x8E7A, 0);
    EV_Wait(90);
    CameraShot(Lin, 100, {-6.60f, -150.40f, 2192.00f}, 0xFC4F, 0x8E7A, 0);
    Plays(1, kLoop, 16);
    EV_Wait(20);
}

// Steps 9 to 12: the last pieces set; the gem made whole.
void TheGemMadeWhole() {
    SetsThePiecesAtTheAltar(kEv009DPieces);
    // Motion 11 is queued to play once; 12 then loops behind it and holds him through the rest of
    // the phase.
    Plays(11, 0, 16);
    Plays(12, kLoop, 0);
    EV_Wait(60);
    EV_CameraMoveB(Lin, 40, 0x21EB, 0xC1BA, 0x0E00);
    EV_Wait(40);
    CameraShot(Ease, 0, {44.57f, -20.40f, 2195.70f}, 0xD54F, 0x1E7A, 0);
    // This sweep takes 120 frames while the waits before the burst add up to 40 + 60 = 100, so the
    // gem flares up with the camera still coming down.
    CameraShot(Ease, 120, {-17.45f, -150.90f, 2223.00f}, 0x044F, 0xF57A, 0);
    EV_CameraPerspective(Lin, 30, 0x238E);
    EV_Wait(40);
    EV_CameraPerspective(Lin, 60, 0x31C7);
    EV_Wait(60);
    StopEventSound(2);
    PlayEventSoundOneShot(kBurst, 128, 0, 0);
    PlayEventSoundOneShot(kChime, 128, 0, 0);
    EmitBits(kAboveTheGem, 2, 12, 2.0f, 5.0f, kGreen, kGreenDim);
    EV_Wait(40);
    // Set halfway through the sparks, 40 frames after they start and 40 before their emitter is
    // freed, so the change falls under the burst.
    SetEventFlagByte(kMasterGemStoryFlag, kEv009DGemWhole);
    EV_Wait(40);
    EV_FreeMurkoBitEmitter();
}

// Steps 13 and 14: his satisfaction; the gem and the island restored.
void ItIsDone() {
    PlaceBrakklod({-2.45f, -158.00f, 2192.40f}, 0x8000);
    CameraShot(Ease, 0, {-15.10f, -149.70f, 2188.00f}, 0x0B4F, 0xF37A, 0);
    CameraShot(Ease, 100, {-17.40f, -154.90f, 2207.70f}, 0x0E4F, 0xF1F5, 0);
    Plays(10, kLoop, 16);
    Face("BCEK0");
    EV_PlayVoiceAfter(kFirstVoice);
    EV_MsgShow(Ev009DLines.Line(0));
    EV_WaitVoiceEnd();
    EV_Wait(10);
    Face(nullptr);
    EV_Wait(60);
    CameraShot(Lin, 0, {3.70f, -153.90f, 2181.70f}, 0x0B4F, 0x6B7A, 0);
    Face(FaceFor("BCEKKCEECKKKK0", "DDEEKK0"));
    // The first line was held until its voice ended; this one stays up for the two waits of 90, so
    // 180 frames, and a longer recording would need longer waits.
    EV_PlayVoiceAfter(kFirstVoice + 1);
    EV_MsgShow(Ev009DLines.Line(1));
    A(Lin, 90, {1.37f, -152.50f, 2185.90f});
    EV_Wait(90);
    A(Lin, 80, {0.44f, -152.00f, 2187.60f});
    EV_Wait(90);
    Face(nullptr);
    EV_MsgClose();
}

// Steps 15 to 17: he walks off as the glow swells into pale green.
void HeWalksOff() {
    EV_ClearMotionQueue(Brakklod());
    Does(kWalks, 0.55f, 0);
    // From 0x8000 to 0 is half a turn in 16-bit angles, made at once; the cut that follows without
    // a wait hides it.
    EV_SetAngle(Brakklod(), 0, 0, 0);
    CameraShot(Ease, 0, {-5.18f, -155.20f, 2206.50f}, 0x064F, 0xFBEB, 0);
    const Vec3 to = kEv009DWalksOffTo;
    EV_MoveToPointEx(Brakklod(), to.x, to.y, to.z, 0.15f, 0.08f);
    EV_CameraFollowTask(Brakklod());
    EV_Wait(80);
    // No emitter has to be freed first, since TheGemMadeWhole freed the one for the burst. From
    // here the glow widens by its spread: 3, then 6, then 7.
    EmitBits(kAboveTheGem, 1, 4, 1.0f, 3.0f, kGreen, kGreenDim);
    EV_Wait(20);
    EV_CameraFollowOff();
    CameraShot(Lin, 200, {-2.55f, -155.92f, 2280.00f}, 0x0F4F, 0xFF7A, 0);
    GlowAgain(8, 1.0f, 6.0f, kDeepGreen, kDeepGreenDim);
    EV_Wait(30);
    Ev009D.fade = EV_CreateScreenFade(0.005f, 0.02f, 0.7f, 1.0f, 0.7f);
    EV_Wait(70);
    // The step counts per frame: -0.01 for 20 frames takes 0.2 off the green while the glow is
    // remade, then 0.01 for 110 frames adds up to 1.1, enough to cover the screen whatever was
    // left.
    FadeStep(-0.01f);
    GlowAgain(8, 1.3f, 7.0f, kDeepGreen, kDeepGreenDim);
    EV_Wait(20);
    FadeStep(0.01f);
    EV_Wait(110);
    EV_FreeMurkoBitEmitter();
    FreeTaskRef(Ev009D.fade);
}

// Played or skipped the ring, the glow and the green are gone and the gem
// is whole: the story reloads the field with it so.
void CleanUp() {
    HandBackControl();
    EV_StopPlayer(0);
    FreeEventSoundSlots();
    // A skip can fall in the middle of a spoken line.
    EV_StopVoice();
    EV_FreeMurkoBitEmitter();
    FreeTaskRef(Ev009D.fade);
    EV_FreeStageObjTask();
    // A skip before the burst would otherwise leave the byte at partly whole.
    SetEventFlagByte(kMasterGemStoryFlag, kEv009DGemWhole);
}

} // namespace

void Ev009DMain(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev009D);
        HeClimbs();
        ToTheAltar();
        TheGemMadeWhole();
        ItIsDone();
        HeWalksOff();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev009DHeader = {Ev009DMain, Packs};

void BindEv009D() { BindBrakklodSceneKit(); }
