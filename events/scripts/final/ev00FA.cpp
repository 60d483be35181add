// The last gem is gone from the wreck.
#include "events/scripts/final/ev00FA.h"

#include <cstddef>

#include "characters/torvy/torvy.h"
#include "core/flow/sound_sets.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/event_tables.h"
#include "events/scripts/final/final_scene_kit.h"
#include "events/scripts/torvy/torvy_scene_kit.h"
#include "events/scripts/zibex/zibex_scene_kit.h"
#include "platform/kv/texture_manager.h"

// Walks Zibex and Torvy to a shore, cuts to the wreck of an aeroplane, lets a splash interrupt
// them and ends on a camera rising away as the screen turns black. Ev00FAMain binds the link in
// the wreck's model and then runs three groups of beats, each using the players, wreck and sounds
// set up by the first. The third cuts that link to change the wreck, and Ev00FA records this so
// that CleanUp can put the shared model back.
Ev00FAWork Ev00FA;

constexpr EventMessageTable<5> Ev00FALines = EnglishInEverySlot<5>({
    "\x07" "There's the aeroplane!",                  // 0 Torvy, voice 1459
    "\x07" "Let's grab the gem and get out of here.", // 1 Zibex, voice 1460
    "\x07" "What was that?!",                         // 2 Torvy, voice 1461
    "\x07" "Someone took the last gem!",              // 3 Zibex, voice 1462
    "\x07" "What do we do now?",                      // 4 Torvy, voice 1463
});
static_assert(Ev00FALines.AllCentred());

namespace {

constexpr int32_t kSoundSet = 118, kSoundSlots = 3, kFirstVoice = 1459, kSplash = 1334;
constexpr int32_t kZibexWalks = 4, kZibexStops = 7, kZibexStandsTall = 123;
constexpr int32_t kTorvyWalks = 47, kTorvyStops = 67;
// The names give degrees, with 65536 to a full turn: 0x2000 is 8192, an eighth of a turn or 45
// degrees, and 0x2AAB is a sixth, or 60.
constexpr int32_t kLens60 = 0x2AAB, kLens69 = 0x3111, kLens79 = 0x382E, kLens130 = 0x5C72, kLens45 = 0x2000;
constexpr uint8_t kOnce = 0, kLoop = kControlMotionLoop;
constexpr uint8_t Lin = EventCurve::Linear, Ease = EventCurve::Cosine;

// The wreck's list, Torvy's, the splash's.
TexPackTableEntry Packs[4];

Task* Zibex() { return ZibexInScene(); }
Task* Torvy() { return EV_GetPlayer(kEv00FATorvySlot); }
// Relies on the order of names in BindEv00FA: entry 0 is the wreck's list and entry 1 Torvy's.
// Reordering them there would give both models the wrong textures.
TexList* FennoList() { return Packs[1].list; }
void Zib(int32_t entry, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Zibex(), ZibexLibraryAction(entry), ZibexSceneTexlist(), speed, mode, blend);
}
void Tor(const Action* action, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Torvy(), action, FennoList(), speed, mode, blend);
}
// The camera's angles first, then its place.
void Shot(uint8_t curve, int32_t frames, int32_t ax, int32_t ay, int32_t az, float x, float y, float z) {
    EV_CameraMoveB(curve, frames, ax, ay, az);
    EV_CameraMoveA(curve, frames, x, y, z);
}
void Speak(int32_t line) {
    EV_PlayVoiceAfter(kFirstVoice + line);
    EV_MsgShow(Ev00FALines.Line(static_cast<std::size_t>(line)));
}
// The link after the wreck's second part: its hold.
ObjectNode* HoldLinkNode() {
    // Steps from the root to its first child and on to that child's sibling. A missing model or
    // one without children gives null, and null is then what gets bound.
    ObjectNode* root = CrashedPlaneModel();
    return root && root->child ? root->child->sibling : nullptr;
}

// Beats 1 to 6: the two walk up to the shore; the aeroplane.
void ToTheShore() {
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    LoadSoundBank(kSoundSet);
    InitEventSoundSlots(kSoundSlots);
    // A change over one frame is in effect a cut of the lens, made along with the setting up of
    // the scene.
    EV_CameraPerspective(Ease, 1, kLens60);
    EV_SetPosition(Zibex(), 1114.53f, 100.866f, -1037.79f);
    EV_SetAngle(Zibex(), 0xFD57, 0x2BB4, 0x0280);
    EV_StopPlayer(0);
    EV_ClearMotionQueue(Zibex());
    Zib(kZibexWalks, 1.0f, kLoop, 0);
    EV_CreatePlayer(kEv00FATorvySlot, TorvyMain, 1109.32f, 101.0f, -1032.6f, 0xFCE3, 0x7400, 0x0287);
    EV_Wait(1);
    EV_ClearMotionQueue(Torvy());
    Tor(TorvyLibraryAction(kTorvyWalks), 1.0f, kLoop, 0);
    EV_CreateModelSlotB(1226.0f, 99.0f, -904.66f, 0x1000, 0xD000, 0x0400, 1.0f, 1.0f, 1.0f, CrashedPlaneModel(),
                        Packs[0].list, kEv00FAWreckSlot);
    Shot(Ease, 0, 768, 36864, 65024, 1122.53f, 106.466f, -1043.34f);
    EV_Wait(10);
    Shot(Ease, 60, 768, 38144, 65024, 1130.67f, 108.2f, -1039.86f);
    EV_MoveToPointEx(Zibex(), 1139.7f, 103.658f, -1019.26f, 1.0f, 1.0f);
    EV_MoveToPointEx(Torvy(), 1132.87f, 103.04f, -1013.1f, 1.0f, 0.9f);
    EV_Wait(20);
    // Each of the two has a queue of his own: a stopping motion that plays once, then a standing
    // one that loops after it.
    Zib(kZibexStops, 1.0f, kOnce, 8);
    Tor(TorvyLibraryAction(kTorvyStops), 1.0f, kOnce, 16);
    Zib(kZibexStandsTall, 1.0f, kLoop, 8);
    Tor(TorvyEventMotionA.get(), 1.0f, kLoop, 8);
    EV_Wait(40);
    EV_CameraMoveA(Ease, 60, 1131.54f, 108.2f, -1040.35f);
    Speak(0);
    EV_Wait(1);
    EV_WaitVoiceEnd();
    EV_MsgClose();
}

// Beats 7 to 9: down to the wreck; the splash.
void TheSplash() {
    EV_CameraPerspective(Ease, 1, kLens69);
    EV_Wait(1);
    Shot(Lin, 0, 63232, 44288, 0, 1206.09f, 98.1867f, -908.2f);
    Shot(Lin, 100, 63232, 48128, 0, 1205.3f, 98.1867f, -901.21f);
    Speak(1);
    // The standing motions loop, so both queues are emptied before the walks are put in.
    EV_ClearMotionQueue(Zibex());
    EV_ClearMotionQueue(Torvy());
    Zib(kZibexWalks, 1.0f, kLoop, 0);
    Tor(TorvyLibraryAction(kTorvyWalks), 1.0f, kLoop, 0);
    EV_Wait(1);
    EV_WaitVoiceEnd();
    EV_MsgClose();
    EV_MoveToPointEx(Zibex(), 1178.0f, 97.6f, -968.27f, 1.0f, 1.0f);
    EV_MoveToPointEx(Torvy(), 1165.44f, 99.6f, -967.0f, 1.0f, 0.9f);
    Shot(Ease, 0, 62464, 39424, 0, 1123.15f, 120.487f, -1037.24f);
    // The splash sounds 50 frames into this 60-frame move and the next shot takes over at 55, so
    // the camera is turned aside before it has settled.
    Shot(Ease, 60, 2048, 42496, 64768, 1166.96f, 99.4665f, -974.5f);
    EV_Wait(50);
    PlayEventSoundOneShot(kSplash, 100, 0, 0);
    EV_CreateSplashEmitter(1228.74f, 90.0f, -909.4f, 1.0f, 0.7f);
    EV_Wait(5);
    ZibexPlaysMotion(ZibexEventMotionJ, 0.5f, kLoop, 4);
    Tor(TorvyEventMotionB.get(), 1.0f, kOnce, 0);
    Speak(2);
    EV_CameraPerspective(Ease, 60, kLens79);
    Shot(Ease, 60, 5120, 42496, 64768, 1171.59f, 98.44f, -971.43f);
    // This beat runs on counted frames and does not wait for the voice to end.
    EV_Wait(50);
    EV_MsgClose();
}

// Beats 10 to 13: the gem is gone; the camera rises away into black.
void TheGemIsGone() {
    EV_CameraPerspective(Ease, 1, kLens60);
    Shot(Lin, 0, 62976, 8960, 65024, 1255.17f, 123.57f, -899.8f);
    EV_ClearMotionQueue(Torvy());
    // Loops until the two motions of the next shot are queued, the first of them blending in over
    // 8.
    Tor(TorvyEventMotionC.get(), 1.0f, kLoop, 0);
    EV_Wait(60);
    Shot(Lin, 0, 4352, 12288, 512, 1187.06f, 97.54f, -963.175f);
    EV_Wait(10);
    ZibexPlaysMotion(ZibexEventMotionA, 0.5f, kLoop, 8);
    Tor(TorvyEventMotionD.get(), 1.0f, kOnce, 8);
    Tor(TorvyEventMotionE.get(), 1.0f, kLoop, 0);
    EV_Wait(15);
    EV_SetFaceAnim(Zibex(), "FAEC");
    EV_SetFaceAnim(Torvy(), "H");
    Speak(3);
    EV_Wait(30);
    // Done after the high view of the whole wreck and just before the close one, so the change
    // falls on a camera cut.
    Ev00FA.planeLink.Cut();
    // Tells the clean-up that there is something to restore; a skip before this point leaves the
    // model untouched.
    Ev00FA.planeCut = true;
    EV_CameraPerspective(Ease, 1, kLens130);
    Shot(Lin, 0, 62208, 49664, 512, 1198.92f, 100.9f, -900.56f);
    EV_Wait(1);
    // Lens and place move together over the same 35 frames, from 130 degrees to 45, to close in on
    // the wreck.
    EV_CameraPerspective(Ease, 35, kLens45);
    EV_CameraMoveA(Ease, 35, 1206.5f, 98.4f, -900.934f);
    EV_WaitVoiceEnd();
    EV_ClearMotionQueue(Torvy());
    // He turns only after his queue is emptied, so the looping motion does not run on through the
    // turn.
    EV_TurnTo(Torvy(), 0, 0x3F00, 0);
    EV_Wait(10);
    EV_MsgClose();
    EV_CameraPerspective(Ease, 1, kLens60);
    Shot(Lin, 0, 3328, 10496, 256, 1186.04f, 100.26f, -961.48f);
    EV_SetFaceAnim(Torvy(), "ENE");
    Speak(4);
    EV_Wait(1);
    Shot(Lin, 0, 59258, 8410, 256, 1224.55f, 160.75f, -911.7f);
    EV_CameraPerspective(Ease, 255, kLens69);
    // The camera has 200 frames to travel and the lens 255, but only 80 are waited from here, so
    // both are still moving when the scene ends.
    Shot(Lin, 200, 59646, 11231, 256, 1467.97f, 487.98f, -660.17f);
    EV_Wait(40);
    Ev00FA.fade = EV_CreateScreenFade(1.0f / 60.0f, 0.1f, 0.0f, 0.0f, 0.0f);
    EV_Wait(40);
    EV_MsgClose();
    EV_FreeSplashEmitter();
}

// Must cope with a scene stopped at any beat: it sets Zibex at his end place, which the beats
// never do, and removes Torvy, the wreck, the splash and the fade.
void CleanUp() {
    EV_CameraOff();
    EV_EnableControl();
    EV_SetPosition(Zibex(), kEv00FAEndX, kEv00FAEndY, kEv00FAEndZ);
    EV_SetAngle(Zibex(), kEv00FAEndAngles[0], kEv00FAEndAngles[1], kEv00FAEndAngles[2]);
    EV_StopPlayer(0);
    EV_RemovePlayer(kEv00FATorvySlot);
    // The model is shared with the other scenes: whole again.
    if (Ev00FA.planeCut) Ev00FA.planeLink.Restore();
    // Lowered once the link is back, so that another clean-up would not restore it a second time.
    Ev00FA.planeCut = false;
    EV_DeleteModelSlot(kEv00FAWreckSlot);
    EV_FreeSplashEmitter();
    FreeTaskRef(Ev00FA.fade);
    FreeEventSoundSlots();
}

} // namespace

void Ev00FAMain(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev00FA);
        // Has to follow the clearing of the work, which holds this link, and come before the beat
        // that cuts it.
        Ev00FA.planeLink.Bind(HoldLinkNode());
        ToTheShore();
        TheSplash();
        TheGemIsGone();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev00FAHeader = {Ev00FAMain, Packs};

void BindEv00FA() {
    int i = 0;
    // Fills entries 0 to 2 in the order the scene reads them, leaving i at 3 for the null entry
    // that closes the list.
    for (const char* name : {"VK2CRASH", "FENNO", "L_SIBUKI"}) Packs[i++] = {name, FinalStoryPackList(name)};
    Packs[i] = {nullptr, nullptr};
}
