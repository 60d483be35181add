// Zibex and Torvy in Vellgrove after the crash.
#include "events/scripts/torvy/ev0032.h"

#include "characters/zibex/zibex.h"
#include "core/bind/program_data.h"
#include "core/math/angles.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/objects/actors/actor_models.h"
#include "events/scripts/torvy/torvy_scene_kit.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"

// Plays the talk between Zibex and Torvy as six stages run in order by Ev0032Main, from the walk
// in to the walk out. Lines are shown by number from a table with one column per language slot,
// and voices, faces and camera moves are timed around them. The gem is the one task held in the
// Ev0032 work: it is made in Opening, brought to Torvy in ThePowerSource and freed in CleanUp.
// BindEv0032 must run before the event, because it supplies the packs and the gem's texture list.
Ev0032Work Ev0032;

namespace {

// The place in the array is the line number used by the other slot's table and by the Line calls
// below. Voices run from 625 to 637, one to a line except for 3-4, 6-7, 13-14 and 15-16, where two
// lines share one: 17 lines less 4 gives 13 voices.
constexpr std::array<const char*, 17> kEnglish = {
    "\x07" "Lucky I saw you come down, Torvy.",   // 0 Zibex
    "\x07" "What went wrong up there?",           // 1 Zibex
    "\x07" "You never crash like that.",          // 2 Zibex
    "\x07" "I was testing a new power source,",   // 3 Torvy
    "\x07" "but the plane can't take it yet.",    // 4 Torvy
    "\x07" "My plane's yours whenever you want.", // 5 Zibex
    "\x07" "Thanks, Zibex.",                      // 6 Torvy
    "\x07" "If this works, I'll outfly yours!",   // 7 Torvy
    "\x07" "Here it is, my power source.",        // 8 Torvy
    "\x07" "That's a Murko emerald!",             // 9 Zibex
    "\x07" "I was lucky to find one of the seven.", // 10 Torvy
    "\x07" "There's no end to their power.",      // 11 Torvy
    "\x07" "I want it to fly my plane.",          // 12 Torvy
    "\x07" "Come to my workshop in Orlumbra,",    // 13 Torvy
    "\x07" "I'll show you what I'm building.",    // 14 Torvy
    "\x07" "We'll take the train",                // 15 Torvy
    "\x07" "from the station. Come on!",          // 16 Torvy
};

// Slot 0 runs two lines into one where the others split them.
constexpr std::array<const char*, 17> kSlotZero = {
    kEnglish[0],  kEnglish[1],  kEnglish[2],  "\x07" "I was testing a new power source the plane can't take yet.",
    nullptr,      kEnglish[5],  "\x07" "Thanks! If this works, I'll outfly yours!", nullptr,
    kEnglish[8],  kEnglish[9],  kEnglish[10], kEnglish[11],
    kEnglish[12], "\x07" "Come to my workshop in Orlumbra and see my work.", nullptr,
    "\x07" "We'll take the train from the station. Come on!", nullptr,
};

} // namespace

// Stands outside the unnamed namespace because the header declares it extern; that earlier
// declaration is also what gives a constexpr object external linkage. Slot 0 takes the joined
// lines and the other four the English ones.
constexpr EventMessageTable<17> Ev0032Lines = {{kSlotZero, kEnglish, kEnglish, kEnglish, kEnglish}};

namespace {

constexpr float kTorvyX = -470.99f, kTorvyY = 0.01f, kTorvyZ = 2023.55f;
constexpr int32_t kStartFacing = 0x640B;
constexpr float kRaise = 6.0f;
constexpr int32_t kMusic = 94;
constexpr int32_t kGemSound = 743;
constexpr int32_t kTorvyStand = 80, kZibexStand = 3, kZibexTalk = 1;
constexpr int32_t kTorvyShowsTheGem = 14, kZibexLooks = 21;
constexpr uint8_t kLoop = kControlMotionLoop;

TexPackTableEntry Packs[3];
TexList* GemTexlist = nullptr;

Task* Torvy() { return EV_GetPlayer(0); }
Task* Zibex() { return EV_GetPlayer(kEv0032ZibexSlot); }

// Shows a line unless it is null in this language; the window keeps the
// line before.
void Line(std::size_t k) { EV_MsgShow(Ev0032Lines.Line(k)); }

// Torvy's y rotation read back as the facing it was set from.
int32_t TorvysFacing(const TaskWork* t) { return Heading::FromPlayerYaw(PlayerYaw(t->rotation.y)).Units(); }

// The gem where Torvy stands, turned as he is: an actor keeps the rotation
// it is given, so it takes his y rotation back as a facing.
void PutTheGemOnTorvy() {
    Task* torvy = Torvy();
    if (!torvy || !Ev0032.gem) return;
    const TaskWork* t = torvy->work;
    EV_SetPosition(Ev0032.gem, t->position.x, t->position.y, t->position.z);
    TaskWork* gem = Ev0032.gem.get()->work;
    gem->rotation.x = t->rotation.x;
    gem->rotation.y = TorvysFacing(t);
    gem->rotation.z = t->rotation.z;
}

// Voice, face and line, then the voice runs out and the face clears.
void Spoken(Task* speaker, const char* face, int32_t voice, std::size_t line) {
    // The face is optional, but the speaker's face is cleared at the end either way. The line
    // itself stays in the window: callers close it, fade it or show the next line over it.
    if (face) EV_SetFaceAnim(speaker, face);
    EV_PlayVoiceAfter(voice);
    Line(line);
    EV_Wait(1);
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(speaker);
}

void Opening() {
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    EV_StopPlayer(0);
    SetMusic(kMusic);
    EV_SetPosition(Torvy(), kTorvyX, kTorvyY, kTorvyZ);
    EV_SetAngle(Torvy(), 0, kStartFacing, 0);
    EV_ClearMotionQueue(Torvy());
    EV_QueueAction(Torvy(), TorvyLibraryAction(kTorvyStand), TorvyTexlist(), 1.0f, kLoop, 0);
    if (Task* torvy = Torvy()) {
        const TaskWork* t = torvy->work;
        EV_CreateEffect(Ev0032.gem.Into(), t->position.x, t->position.y, t->position.z, t->rotation.x,
                        TorvysFacing(t), t->rotation.z);
    }
    EV_CreatePlayer(kEv0032ZibexSlot, ZibexMain, kTorvyX + 20.0f, kTorvyY, kTorvyZ - 10.0f, 0, kStartFacing, 0);
    EV_Wait(1);
    EV_ClearMotionQueue(Zibex());
    EV_QueueAction(Zibex(), ZibexLibraryAction(kZibexStand), ZibexTexlist(), 1.0f, kLoop, 0);
}

void ComingUp() {
    EventShot(EventCurve::Cosine, 0, -439.7f, 100.4f, 1916.6f, 0xD200, 0x8500, 0);
    EV_Wait(1);
    EV_LookAtTaskPoint(Zibex(), Torvy(), 0.0f, kRaise, 0.0f);
    EV_LookAtTaskPoint(Torvy(), Zibex(), 0.0f, kRaise, 0.0f);
    EV_Wait(1);
    EV_MoveToPointEx(Zibex(), -450.67f, 0.01f, 1901.05f, 0.58f, 3.0f);
    EV_MoveToPointEx(Torvy(), -460.17f, 1.01f, 1912.28f, 0.56f, 3.0f);
    EV_CameraMoveA(EventCurve::Linear, 90, -447.7f, 67.0f, 1931.9f);
    EV_Wait(90);
    // A shot of length 0 is a cut that sets the start, and the timed shot after it glides on from
    // there; the later stages use the same pairing.
    EventShot(EventCurve::Linear, 0, -495.0f, 12.7f, 1963.4f, 0xFD00, 0xB800, 0);
    EventShot(EventCurve::Linear, 110, -468.0f, 5.2f, 1920.9f, 0xFD00, 0xD400, 0);
    EV_Wait(60);
    // Both walks are stopped and then given again: Zibex keeps his goal, while Torvy's shifts by 3
    // in x and 5 in z, from (-460.17, 1912.28) to (-457.17, 1917.28).
    EV_MoveOff(Zibex());
    EV_MoveOff(Torvy());
    EV_Wait(1);
    EV_MoveToPointEx(Zibex(), -450.67f, 0.01f, 1901.05f, 0.58f, 3.0f);
    EV_MoveToPointEx(Torvy(), -457.17f, 1.01f, 1917.28f, 0.56f, 3.0f);
    EV_ClearMotionQueue(Zibex());
    EV_ClearMotionQueue(Torvy());
    Spoken(Zibex(), "GG", 625, 0);
    EV_MsgFadeOut();
    EV_Wait(30);
}

void WhatWentWrong() {
    EV_SetAngle(Torvy(), 0, 0x7200, 0);
    EV_SetAngle(Zibex(), 0, 0xEA00, 0);
    EV_LookOff(Zibex());
    EventShot(EventCurve::Linear, 0, -485.1f, 7.7f, 1917.6f, 0xFD00, 0xB400, 0);
    EV_CameraMoveB(EventCurve::Linear, 200, 0xFD00, 0xC700, 0);
    EV_Wait(60);
    // The turn runs for 200 and this slide starts 60 into it with a length of 140, so both end
    // together.
    EV_CameraMoveA(EventCurve::Linear, 140, -475.3f, 6.9f, 1915.9f);
    EV_SetFaceAnim(Zibex(), "CEAEDE");
    EV_PlayVoiceAfter(626);
    Line(1);
    EV_Wait(1);
    EV_WaitVoiceEnd();
    EV_PlayVoiceAfter(627);
    Line(2);
    EV_Wait(1);
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(Zibex());
    EV_QueueAction(Zibex(), ZibexLibraryAction(kZibexTalk), ZibexTexlist(), 1.0f, kLoop, 16);
    EV_MsgClose();
    EV_MoveToPointEx(Torvy(), -457.17f, 1.01f, 1913.28f, 0.56f, 0.06f);
    EV_CameraMoveA(EventCurve::Linear, 90, -465.5f, 7.7f, 1888.1f);
    EV_CameraMoveB(EventCurve::Linear, 90, 0xFD00, 0x9100, 0);
    EV_WaitMoveEnd(Torvy());
    // The walk can leave him turned, so he is given this stage's 0x7200 again once it has ended.
    EV_SetAngle(Torvy(), 0, 0x7200, 0);
    EV_Wait(40);
    EV_SetFaceAnim(Torvy(), "EDACG");
    EV_PlayVoiceAfter(628);
    Line(3);
    EV_Wait(75);
    Line(4);
    EV_Wait(1);
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(Torvy());
    EV_MsgClose();
    EV_Wait(10);
    EV_ClearFaceAnim(Zibex());
    Spoken(Zibex(), FaceFor("FAF", "FAFE"), 629, 5);
    EV_MsgClose();
    EV_Wait(1);
}

void ThePowerSource() {
    EV_CameraLookAtTask(EventCurve::Cosine, 120, Torvy(), 0.0f, kRaise, 0.0f, 0);
    EV_CameraMoveA(EventCurve::Linear, 120, -458.1f, 8.4f, 1883.2f);
    // Has to come after the walks: the gem was made at z 2023.55 and Torvy's last goal was z
    // 1913.28, so without this it would appear where the scene began.
    PutTheGemOnTorvy();
    EV_SetFaceAnim(Torvy(), FaceFor("GAEAD", "GAEADGGA"));
    EV_PlayVoiceAfter(630);
    Line(6);
    EV_Wait(20);
    Line(7);
    EV_Wait(1);
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(Torvy());
    EV_Wait(1);
    Spoken(Torvy(), "GAE", 631, 8);
    EV_MsgClose();
    EV_CameraLookOff();
    EV_Wait(1);
    PlayEventSoundOneShot(kGemSound, 0, 0, 0);
    EventShot(EventCurve::Linear, 0, -451.0f, 21.1f, 1892.0f, 0xE300, 0x7500, 0);
    // Torvy's motion and the gem's are queued with no wait between them, and the gem already has
    // his position and rotation, so the two keep step. It is the first motion the gem is given.
    EV_QueueAction(Torvy(), TorvyEvMotion(kTorvyShowsTheGem), TorvyTexlist(), 1.0f, kLoop, 0);
    EV_QueueAction(Ev0032.gem, EventActorModelSlots.purpleGem, GemTexlist, 1.0f, kLoop, 0);
    EV_Wait(1);
    EV_CameraMoveA(EventCurve::Linear, 20, -455.5f, 6.7f, 1908.0f);
    EV_Wait(50);
    EV_QueueAction(Zibex(), ZibexEvMotion(kZibexLooks), ZibexTexlist(), 0.3f, kLoop, 8);
    EV_ClearFaceAnim(Zibex());
    EV_SetFaceAnim(Zibex(), FaceFor("IAADE", "IFE"));
    EV_PlayVoiceAfter(632);
    Line(9);
    EventShot(EventCurve::Linear, 0, -453.3f, 8.3f, 1904.8f, 0xEC00, 0xE300, 0);
    // Reaches its end in the 25 waited below, just as the glide of 50 takes over; voice 632 runs
    // under all three shots.
    EventShot(EventCurve::Linear, 25, -457.6f, 5.1f, 1911.6f, 0x0100, 0xE700, 0);
    EV_Wait(25);
    EventShot(EventCurve::Linear, 50, -462.3f, 6.3f, 1914.8f, 0xFE00, 0xE300, 0);
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(Zibex());
    EV_MsgClose();
}

void TheSevenGems() {
    EV_CameraOrbitTask(EventCurve::Linear, 240, Torvy(), 7.0f, 0, 0x8000, 0, 10.0f, 0, 0, 0, 10.0f);
    EV_CameraLookAtTask(EventCurve::Cosine, 0, Torvy(), 0.0f, kRaise, 0.0f, 0);
    EV_ClearMotionQueue(Zibex());
    EV_SetPosition(Zibex(), -445.67f, 0.01f, 1901.05f);
    Spoken(Torvy(), "EACADED", 633, 10);
    EV_Wait(20);
    Spoken(Torvy(), "CAD", 634, 11);
    EV_Wait(1);
    Spoken(Torvy(), "DPCDE", 635, 12);
    EV_MsgFadeOut();
    EV_Wait(60);
    EV_SetFaceAnim(Torvy(), "GGAG");
    EV_PlayVoiceAfter(636);
    Line(13);
    EV_Wait(40);
    Line(14);
    EV_Wait(1);
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(Torvy());
    EV_CameraLookOff();
    EV_LookOff(Torvy());
    EV_LookAtTaskPoint(Torvy(), Zibex(), 0.0f, kRaise, 0.0f);
}

void OffToTheStation() {
    EV_CameraOrbitTask(EventCurve::Linear, 150, Torvy(), 7.0f, 0, 0x4000, 0, 10.0f, 0, 0xF000, 0, 40.0f);
    EV_CameraLookAtTask(EventCurve::Cosine, 0, Torvy(), 0.0f, kRaise, 0.0f, 0);
    EV_MoveToPointEx(Torvy(), -450.29f, 0.01f, 1865.43f, 0.46f, 3.0f);
    EV_ClearMotionQueue(Torvy());
    // Torvy's showing motion and the gem's are dropped together, so that neither is left playing
    // without the other while he walks.
    EV_ClearMotionQueue(Ev0032.gem);
    EV_SetFaceAnim(Torvy(), "CDAD");
    EV_PlayVoiceAfter(637);
    Line(15);
    EV_Wait(25);
    Line(16);
    EV_Wait(10);
    EV_Wait(30);
    EV_LookOff(Torvy());
    // The last walk aims at the same constants CleanUp uses, so a scene played to the end and one
    // cut short leave Torvy in the same place.
    EV_MoveToPointEx(Torvy(), kEv0032EndX, kEv0032EndY, kEv0032EndZ, 0.46f, 3.0f);
    EV_Wait(1);
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(Torvy());
    EV_MsgClose();
    EV_RemovePlayer(kEv0032ZibexSlot);
    EV_Wait(40);
    EV_CameraLookOff();
    EV_Wait(1);
}

// Puts Torvy at the end point outright, as his last walk may still be under way or may never have
// begun. Zibex is removed again here for a play that stopped before OffToTheStation did it.
void CleanUp() {
    EV_SetPosition(Torvy(), kEv0032EndX, kEv0032EndY, kEv0032EndZ);
    EV_SetAngle(Torvy(), 0, kEv0032EndFacing, 0);
    EV_StopPlayer(0);
    EV_RemovePlayer(kEv0032ZibexSlot);
    FreeTaskRef(Ev0032.gem);
    EV_CameraOff();
    EV_EnableControl();
}

} // namespace

void Ev0032Main(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev0032);
        Opening();
        ComingUp();
        WhatWentWrong();
        ThePowerSource();
        TheSevenGems();
        OffToTheStation();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev0032Header = {Ev0032Main, Packs};

void BindEv0032() {
    // Looked up first because the pack table and the gem's motion in ThePowerSource share this one
    // list.
    GemTexlist = ProgramTexlist("GEM_PURPLE");
    Packs[0] = {"ZIBEX", ProgramTexlist("ZIBEX")};
    Packs[1] = {"GEM_PURPLE", GemTexlist};
    // The null pair marks the end of the table, so it must stay last.
    Packs[2] = {nullptr, nullptr};
}
