// Ossra on the altar.
#include "events/scripts/final/ev00F8.h"

#include <bit>
#include <cstddef>

#include "characters/scene/scene.h"
#include "core/bind/program_data.h"
#include "core/flow/sound_sets.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/event_tables.h"
#include "events/scripts/final/final_scene_kit.h"
#include "events/scripts/torvy/torvy_scene_kit.h"
#include "events/scripts/zibex/zibex_scene_kit.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"

// Stages a talk on an altar and the burst of effects that ends it. Ev00F8Main plays three groups
// of beats in order: the first creates Ossra and loads the sounds, the second carries on with her
// motions and voices, and the third adds particles, three sounds, two glows and a green fade. They
// share Ossra's player slot, the sound and sprite slots and the fade in Ev00F8, which CleanUp
// gives back. BindEv00F8 must have filled the pack table first.
Ev00F8Work Ev00F8;

// The control byte stands in a literal of its own because a hex escape takes in every hex digit
// after it: joined to "And", \x07 would be read as \x07A.
constexpr EventMessageTable<6> Ev00F8Lines = EnglishInEverySlot<6>({
    "\x07" "The seven gems are only servants.",                    // 0 Ossra, voice 1445
    "\x07" "The creature is power, fed by the heart.",             // 1 Ossra, voice 1446
    "\x07" "The master gem binds that power together.",           // 2 Ossra, voice 1447
    "\x07" "And the seven turn thoughts into strength.",          // 3 Ossra, voice 1448
    "\x07" "If that gem commands such power...",                  // 4 Ossra, voice 1449
    "\x07" "Please, you must stop that man!",                     // 5 Ossra, voice 1450
});
static_assert(Ev00F8Lines.AllCentred());

namespace {

constexpr int32_t kSoundSet = 117, kSoundSlots = 3, kMusic = 95, kFirstVoice = 1445;
constexpr int32_t kPowerSounds[kSoundSlots] = {1335, 1336, 1338};
constexpr int32_t kSoundFrames = 1800;
constexpr uint8_t kOnce = 0, kLoop = kControlMotionLoop;
constexpr uint8_t Lin = EventCurve::Linear, Ease = EventCurve::Cosine;
// Takes the place before the angles. A call with 0 frames sets the opening view, and the timed
// call after it moves on from there.
constexpr auto Shot = GubShot;

// One pack and the null entry that ends the list; both are written by BindEv00F8.
TexPackTableEntry Packs[2];

Task* Zibex() { return ZibexInScene(); }
Task* Ossra() { return EV_GetPlayer(kEv00F8OssraSlot); }
void Oss(const SceneMotionRecord& r, float speed, uint8_t mode, uint8_t blend) { OssraPlays(Ossra(), r, speed, mode, blend); }
void PlaceZibex() {
    EV_SetPosition(Zibex(), -4.28f, 88.0f, 70.0f);
    EV_SetAngle(Zibex(), 0, 0x7D00, 0);
}
void Voice(int32_t line) { EV_PlayVoiceAfter(kFirstVoice + line); }
void Line(int32_t line) { EV_MsgShow(Ev00F8Lines.Line(static_cast<std::size_t>(line))); }
// The one-frame wait keeps the request for a voice and the wait for its end out of the same frame.
void WaitVoice() {
    EV_Wait(1);
    EV_WaitVoiceEnd();
}

// Beats 1 to 4: the pan across the altar; what the gems and the creature are.
void OnTheAltar() {
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    LoadSoundBank(kSoundSet);
    InitEventSoundSlots(kSoundSlots);
    PlaceZibex();
    EV_CreatePlayer(kEv00F8OssraSlot, OssraMain, 0.0f, 90.0f, 39.0f, 0, 0x8000, 0);
    // Comes after the creation because it works on the player in that slot.
    BindOssraEventActions(kEv00F8OssraSlot);
    Shot(Lin, 0, -72.85f, 100.0f, 80.0f, 0, 61184, 0);
    Shot(Lin, 110, -3.44f, 100.0f, 90.0f, 0, 512, 0);
    EV_Wait(1);
    SetMusic(kMusic);
    PlaceZibex();
    ZibexPlaysMotion(ZibexEventMotionK, 0.5f, kLoop, 0);
    Oss(OssraEventActionJ, 0.8f, kLoop, 0);
    Voice(0);
    Line(0);
    EV_Wait(1);
    // Sets him on his mark once more, a frame after his motion was queued, in case that frame
    // shifted him.
    PlaceZibex();
    EV_WaitVoiceEnd();
    Shot(Lin, 0, -6.6f, 92.55f, 45.04f, 5888, 60672, 512);
    Shot(Lin, 110, 5.838f, 92.55f, 48.33f, 5888, 1280, 64768);
    Voice(1);
    Line(1);
    WaitVoice();
    Shot(Lin, 0, -2.45f, 94.1f, 33.8f, 5888, 37888, 768);
    Shot(Lin, 90, 2.44f, 93.425f, 34.02f, 5888, 27648, 64768);
    Line(2);
    Voice(2);
    NewFace(Ossra(), "FEDC");
    WaitVoice();
    EV_ClearFaceAnim(Ossra());
}

// Beats 5 to 7: the gem that rules them; she begs him to stop its master.
void SheBegsHim() {
    Oss(OssraEventActionK, 0.5f, kOnce, 8);
    // Queued behind the single run of the motion above, so she goes back to her loop when that
    // ends.
    Oss(OssraEventActionJ, 0.6f, kLoop, 14);
    Voice(3);
    NewFace(Ossra(), "RRAACADC");
    // The voice is already under way when the old text closes; its own text follows 110 frames
    // later.
    EV_MsgClose();
    EV_Wait(110);
    Line(3);
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(Ossra());
    // No cut comes first: the camera glides on from where the previous move left it, which the
    // wait of 110 has let finish.
    Shot(Lin, 90, 2.12f, 95.5f, 34.3f, 3072, 27648, 64768);
    Voice(4);
    NewFace(Ossra(), "FEFE");
    Line(4);
    WaitVoice();
    EV_ClearFaceAnim(Ossra());
    Voice(5);
    NewFace(Ossra(), "EFDC");
    // Three motions in a row: two play once each and the last loops, holding her in the plea until
    // the scene moves on.
    Oss(OssraEventActionL, 1.0f, kOnce, 12);
    Oss(OssraEventActionM, 1.2f, kOnce, 2);
    Oss(OssraEventActionN, 0.4f, kLoop, 0);
    Line(5);
    EV_Wait(50);
    Shot(Ease, 25, 4.68f, 93.2f, 30.33f, 4352, 27648, 64768);
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(Ossra());
}

// Beats 8 to 10: the power rises, the glows grow, the green veil.
void ThePowerRises() {
    // The two sizes travel through integer parameters, so their bits are passed unchanged; a plain
    // cast would turn 0.03 and 0.02 into 0. The colours exceed the signed range and need the
    // explicit cast for the same bits.
    EV_CreateMurkoBitEmitter(0.0f, 96.0f, 30.0f, 15, 20, std::bit_cast<int32_t>(0.03f), std::bit_cast<int32_t>(0.02f),
                             static_cast<int32_t>(0x88FFFFFFu), static_cast<int32_t>(0x88FFFFFFu));
    for (int32_t slot = 0; slot < kSoundSlots; ++slot) {
        StartEventSound(slot, kPowerSounds[slot], kSoundFrames);
        SetEventSoundParamA(slot, 120, 1);
    }
    EV_Wait(30);
    EV_CreateSpriteOnTaskB(Ossra(), kEv00F8GlowA, 2.3f, 0.0f, -1.5f, EightPictureEffectList(), 0);
    EV_CreateSpriteOnTaskB(Ossra(), kEv00F8GlowB, 2.3f, 3.5f, -1.5f, EightPictureEffectList(), 0);
    EV_Wait(1);
    // Glow A starts at almost nothing and gets its growth only 6 frames later, while B is near
    // full size from the start.
    EV_SetSpriteSlotBSize(kEv00F8GlowA, 0.01f, 0.01f);
    EV_SetSpriteSlotBSize(kEv00F8GlowB, 0.9f, 0.9f);
    EV_SetSpriteSlotBSpin(kEv00F8GlowB, 0, 546);
    EV_SetSpriteSlotBColor(kEv00F8GlowB, 0.1f, 0.7f, 0.7f, 0.7f);
    EV_SetSpriteSlotBColor(kEv00F8GlowA, 1.0f, 0.2f, 1.0f, 0.2f);
    EV_Wait(6);
    EV_SetSpriteSlotBGrowth(kEv00F8GlowA, 0.22f, 0.22f);
    EV_MsgClose();
    EV_Wait(35);
    EV_DeleteSpriteSlotB(kEv00F8GlowA);
    EV_DeleteSpriteSlotB(kEv00F8GlowB);
    // The glows are removed first, and the green then builds by 0.1 a step, full after the 10
    // frames waited.
    Ev00F8.fade = EV_CreateScreenFade(0.1f, 0.1f, 0.7f, 1.0f, 0.7f);
    EV_Wait(10);
    for (int32_t slot = 0; slot < kSoundSlots; ++slot) StopEventSound(slot);
}

// Also has to serve a skip at any beat, so it removes the glows and the emitter itself rather than
// relying on the last beat having run.
void CleanUp() {
    EV_CameraOff();
    EV_EnableControl();
    EV_StopPlayer(0);
    EV_RemovePlayer(kEv00F8OssraSlot);
    FreeTaskRef(Ev00F8.fade);
    FreeEventSoundSlots();
    EV_DeleteSpriteSlotB(kEv00F8GlowA);
    EV_DeleteSpriteSlotB(kEv00F8GlowB);
    EV_FreeMurkoBitEmitter();
}

} // namespace

void Ev00F8Main(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev00F8);
        OnTheAltar();
        SheBegsHim();
        ThePowerRises();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev00F8Header = {Ev00F8Main, Packs};

void BindEv00F8() {
    Packs[0] = {"OSSRA", ProgramTexlist("OSSRA")};
    Packs[1] = {nullptr, nullptr};
}
