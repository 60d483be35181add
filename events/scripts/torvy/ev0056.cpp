// Torvy and Zibex after the lost gem.
#include "events/scripts/torvy/ev0056.h"

#include <cstddef>

#include "characters/zibex/zibex.h"
#include "core/bind/bound_exports.h"
#include "core/bind/data_modules.h"
#include "core/bind/program_data.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/objects/effects/screen_effects.h"
#include "events/scripts/gub/gub_scene_kit.h"
#include "events/scripts/torvy/torvy_scene_kit.h"
#include "platform/kv/texture_manager.h"

// Brings Torvy and Zibex round under a white screen and then lets them talk. Setting places and
// poses both while the white is full, TheyComeTo fades it and gets them up, and TheGems speaks the
// remaining lines through Spoken. The motions come from record arrays that BindEv0056 must have
// bound beforehand. The clean-up removes Zibex and the white and puts Torvy on the scene's end
// place, however far the scene got.
Ev0056Work Ev0056;

constexpr EventMessageTable<5> Ev0056Lines = EnglishInEverySlot<5>({
    "\x07" "Ugh... Zibex, what\nhappened to the gem?",    // 0 Torvy, voice 674
    "\x07" "Graxol got one. The\nother one's safe.",      // 1 Zibex, voice 675
    "\x07" "He must be\ngetting desperate.",              // 2 Zibex, voice 676
    "\x07" "That puts him two\ngems to our one!",         // 3 Torvy, voice 677
    "\x07" "We'd better hurry!",                         // 4 Torvy, voice 678
});
static_assert(Ev0056Lines.AllCentred());

namespace {

constexpr int32_t kFirstVoice = 674, kZibexStands = 1;
constexpr uint8_t kLoop = kControlMotionLoop, kOnce = 0;
constexpr auto Lin = EventCurve::Linear;
constexpr char kDazed[] = "VVVVVVVVVVVVVVVVVV";

TexPackTableEntry Packs[2];
// Torvy's motions D and K-O, Zibex's D-G, on their bodies.
SceneMotionRecord TorvyRecords[6];
SceneMotionRecord ZibexRecords[4];
// These values index TorvyRecords and also the frame counts in BindEv0056, so the three must keep
// one order: kL is 2 and takes 40 frames, kM is 3 and takes 32.
enum TorvyMotion { kD, kK, kL, kM, kN, kO };
enum ZibexMotion { kZD, kZE, kZF, kZG };

Task* Torvy() { return EV_GetPlayer(0); }
Task* Zibex() { return EV_GetPlayer(kEv0056ZibexSlot); }
void TorvyPlays(int m, float speed, uint8_t mode, uint8_t blend) {
    ::TorvyPlays(TorvyRecords[m].get(), speed, mode, blend);
}
// Leaves the motion queue as it is, like TorvyPlays above; callers that want a clean start clear
// the queue themselves.
void ZibexPlays(int m, float speed, uint8_t mode, uint8_t blend) {
    ::ZibexPlays(Zibex(), ZibexRecords[m].get(), speed, mode, blend);
}
// A line, its speaker's mouth string with it, to the voice's end.
void Spoken(Task* speaker, int line, const char* face) {
    EV_PlayVoiceAfter(kFirstVoice + line);
    EV_SetFaceAnim(speaker, face);
    EV_MsgShowTimed(0, Ev0056Lines.Line(static_cast<std::size_t>(line)));
    EV_Wait(1);
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(speaker);
}

void Setting() {
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    EV_StopPlayer(0);
    EV_SetPosition(Torvy(), -526.0f, -2.0f, 941.0f);
    EV_SetAngle(Torvy(), 0, kEv0056TorvyFacing, 0);
    EV_StopPlayer(0);
    EV_CreatePlayer(kEv0056ZibexSlot, ZibexMain, -535.4f, -2.0f, 944.5f, 0, 0xFA26, 0);
    // Full white from the start, so the placing and first poses are not seen; TheyComeTo later
    // gives it a falling step.
    Ev0056.white = EV_CreateScreenFade(1.0f, 0.1f, 1.0f, 1.0f, 1.0f);
    EV_CameraPerspective(EventCurve::Cosine, 1, 10923);
    EV_Wait(1);
    EV_ClearMotionQueue(Torvy());
    TorvyPlays(kK, 1.0f, kLoop, 0);
    EV_SetFaceAnim(Torvy(), kDazed);
    EV_ClearMotionQueue(Zibex());
    ZibexPlays(kZD, 0.8f, kLoop, 0);
    EV_SetFaceAnim(Zibex(), kDazed);
    EV_Wait(30);
}

// Beats 1-7: out of the white the two come to; Torvy asks about the gem.
void TheyComeTo() {
    EventShot(Lin, 0, -520.8f, 6.2f, 951.5f, 0xE8E6, 0x16B1, 0);
    // One sixtieth a frame takes the white from 1 to 0 in 60 frames. The camera starts its slow
    // move after 30, with the white at about half.
    EV_SetScreenFadeStep(Ev0056.white, -1.0f / 60.0f);
    EV_Wait(30);
    EventShot(Lin, 100, -520.6f, 10.5f, 959.4f, 0xE9E6, 0x13B1, 0);
    EV_Wait(100);
    EV_SetFaceAnim(Zibex(), "XW");
    EV_Wait(5);
    EV_SetFaceAnim(Torvy(), "XW");
    EV_Wait(27);
    ZibexPlays(kZE, 1.0f, kOnce, 0);
    // Queued behind the motion that plays once, so Zibex goes on into a looping stand when it
    // ends.
    EV_QueueAction(Zibex(), ZibexLibraryAction(kZibexStands), ZibexTexlist(), 1.0f, kLoop, 8);
    EV_Wait(5);
    TorvyPlays(kL, 1.0f, kOnce, 0);
    // The move to the end place must wait until the getting-up motion is over. Place, cleared
    // queue and next motion then change together, with a blend of 0, so no mix of the two poses is
    // drawn at the new spot.
    EV_WaitMotionQueueEnd(Torvy());
    EV_SetPosition(Torvy(), kEv0056TorvyEnd.x, kEv0056TorvyEnd.y, kEv0056TorvyEnd.z);
    EV_ClearMotionQueue(Torvy());
    TorvyPlays(kM, 1.0f, kLoop, 0);
    EV_Wait(10);
    EventShot(Lin, 0, -519.9f, 0.5f, 951.5f, 0x0CE6, 0x27B1, 0xFF00);
    TorvyPlays(kN, 1.0f, kOnce, 8);
    EV_LookAtTaskPoint(Torvy(), Zibex(), 0.0f, 3.0f, 0.0f);
    TorvyPlays(kO, 1.3f, kLoop, 0);
    EV_LookAtTaskPoint(Zibex(), Torvy(), 0.0f, 3.0f, 0.0f);
    EV_ClearFaceAnim(Torvy());
    EV_PlayVoiceAfter(kFirstVoice);
    EV_SetFaceAnim(Torvy(), "CD");
    EV_MsgShowTimed(0, Ev0056Lines.Line(0));
    EV_Wait(60);
    EV_MsgClose();
}

// Beats 8-11: one gem lost, one still theirs; they must hurry.
void TheGems() {
    EV_CameraMoveA(Lin, 350, -524.8f, 0.5f, 956.2f);
    EV_CameraMoveB(Lin, 350, 0x0CE6, 0x12B1, 0xFF00);
    ZibexPlays(kZF, 0.8f, kOnce, 8);
    EV_WaitMotionQueueEnd(Zibex());
    EV_ClearMotionQueue(Zibex());
    ZibexPlays(kZG, 0.3f, kLoop, 16);
    Spoken(Zibex(), 1, "CECD");
    EV_Wait(10);
    Spoken(Zibex(), 2, "EC");
    EV_MsgClose();
    EV_LookOff(Torvy());
    EV_ClearFaceAnim(Torvy());
    Spoken(Torvy(), 3, "ECDAACDF");
    EventShot(Lin, 0, -523.9f, -2.0f, 959.0f, 0x10E6, 0x0CB1, 0xFF00);
    EV_CameraMoveA(Lin, 90, -526.1f, 0.7f, 952.0f);
    TorvyPlays(kD, 1.0f, kLoop, 8);
    Spoken(Torvy(), 4, "FED");
    EV_MsgClose();
    EV_Wait(10);
}

} // namespace

void Ev0056Main(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev0056);
        Setting();
        TheyComeTo();
        TheGems();
    } else if (mode == EventMode::CleanUp) {
        // Needed for a skip before Torvy has got up, when he is still at his first place, (-526,
        // -2, 941).
        EV_SetPosition(Torvy(), kEv0056TorvyEnd.x, kEv0056TorvyEnd.y, kEv0056TorvyEnd.z);
        EV_SetAngle(Torvy(), 0, kEv0056TorvyFacing, 0);
        EV_StopPlayer(0);
        EV_RemovePlayer(kEv0056ZibexSlot);
        FreeTaskRef(Ev0056.white);
        EV_CameraOff();
        EV_EnableControl();
    }
}

const EventHeader Ev0056Header = {Ev0056Main, Packs};

void BindEv0056() {
    Packs[0] = {"ZIBEX", ZibexTexlist()};
    Packs[1] = {nullptr, nullptr};
    // With the data modules not loaded, both bodies are null and the records are bound to null.
    ObjectNode* torvy = AreDataModulesLoaded() ? CharacterBody("___FENNO_OBJECTS") : nullptr;
    ObjectNode* zibex = AreDataModulesLoaded() ? CharacterBody("___ZIBEX_OBJECTS") : nullptr;
    constexpr uint32_t kTorvyFrames[6] = {30, 5, 40, 32, 20, 5};
    constexpr uint32_t kZibexFrames[4] = {30, 20, 15, 15};
    for (std::size_t k = 0; k < 6; ++k) TorvyRecords[k].Bind(torvy, kTorvyFrames[k]);
    for (std::size_t k = 0; k < 4; ++k) ZibexRecords[k].Bind(zibex, kZibexFrames[k]);
}
