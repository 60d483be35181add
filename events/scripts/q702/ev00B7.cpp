// Graxol's briefing of the crew.
#include "events/scripts/q702/ev00B7.h"

#include "core/bind/bound_exports.h"
#include "core/bind/program_data.h"
#include "core/flow/game_state.h"
#include "core/flow/sound_sets.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/objects/effects/event_props.h"
#include "events/objects/effects/light_effects.h"
#include "events/objects/effects/movers.h"
#include "events/objects/effects/screen_effects.h"
#include "events/objects/effects/small_props.h"
#include "events/scripts/q702/q702_scene_kit.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"

// Stages a briefing with a cast of five: Graxol on his stand, Q-702 and the three crew robots in
// Ev00B7. SetUp makes and lines up the cast, the middle steps alternate speech, camera and
// lighting, and MarchOff sends the row away under a fade. AllFour keeps the robots alike by giving
// them matching actions with the same speed, mode and blend. Effects made along the way are held
// in Ev00B7 or released by their own calls, so CleanUp has to undo each of them, whichever step
// was reached.
Ev00B7Work Ev00B7;

constexpr EventMessageTable<10> Ev00B7Lines = EnglishInEverySlot<10>({
    "\x07" "Testing, testing...",                          // 0 Graxol, voice 1200
    "\x07" "Ahem!",                                        // 1 Graxol, voice 1201
    "\x07" "Elite crew of the Skarnhold,\nyou are gathered here", // 2 Graxol, voice 1202
    "\x07" "for a special announcement!",                  // 3 Graxol, voice 1203
    "\x07" "Behold: a rare frog\nwith a tail!",            // 4 Graxol, voice 1204
    "\x07" "This frog is vital\nto my plans.",             // 5 Graxol, voice 1205
    "\x07" "Find it at once!",                             // 6 Graxol, voice 1206
    "\x07" "Whatever it takes,\nbring it to me!",          // 7 Graxol, voice 1207
    "\x07" "Time is short!",                               // 8 Graxol, voice 1208
    "\x07" "Attention!",                                   // 9 Graxol
});
static_assert(Ev00B7Lines.AllCentred());

namespace {

using namespace q702_scene;

constexpr int32_t kSoundSet = 104, kSlots = 3, kFirstMusic = 41, kMusic = 91, kFirstVoice = 1200, kFrogSound = 1333;
constexpr int32_t kStanding = 0, kSaluting = 1, kSaluted = 2, kMarching = 4; // ___Q702_ACTIONS entries
constexpr int32_t kWide = 0x2CCD, kNormal = 0x31C7, kNarrow = 0x238E, kClose = 0x18E4;
constexpr auto Ease = EventCurve::Cosine;
constexpr auto Lin = EventCurve::Linear;
constexpr Vec3 kGraxolUp = {0.0f, 55.0f, -320.44f};
constexpr float kStandHeight = 55.0f;
// The crew in the row, and where their march ends.
constexpr Vec3 kRow[3] = {{-10.5f, 21.66f, -210.0f}, {32.5f, 24.66f, -210.0f}, {-32.5f, 24.66f, -210.0f}};
constexpr Vec3 kMarchFrom[3] = {{-10.5f, 21.66f, -210.0f}, {32.5f, 24.96f, -210.0f}, {-32.5f, 24.96f, -210.0f}};
constexpr Vec3 kMarchTo[3] = {{-10.0f, 8.15f, -34.0f}, {30.0f, 8.15f, -34.0f}, {-30.0f, 8.15f, -34.0f}};
constexpr Vec3 kMadeAt[3] = {{-10.5f, 8.16f, -210.0f}, {-10.5f, 8.16f, -200.0f}, {-0.5f, 8.16f, -200.0f}};

TexPackTableEntry Packs[7];

Task* Robot(int k) { return Ev00B7.robots[k]; }
// The letter names a pose and kCrew[k] the robot, so one letter fetches each robot's own record of
// it, with the texture list that belongs to that robot.
void RobotPlays(int k, char letter, float speed, uint8_t mode, uint8_t blend, bool replace = false) {
    if (replace) EV_ClearMotionQueue(Robot(k));
    EV_QueueAction(Robot(k), CrewRecord(kCrew[k], letter), CrewTexlist(kCrew[k]), speed, mode, blend);
}
// Q-702's action and each robot's of `letter`, all alike.
void AllFour(const Action* q702, char letter, float speed, uint8_t mode, bool replace) {
    Q702Plays(q702, mode, 16, speed, replace);
    for (int k = 0; k < 3; ++k) RobotPlays(k, letter, speed, mode, 16, replace);
}
void Show(int32_t line) {
    EV_PlayVoiceAfter(kFirstVoice + line);
    EV_MsgShow(Ev00B7Lines.Line(static_cast<std::size_t>(line)));
}
void Lens(int32_t frames, int32_t angle, uint8_t curve = Ease) { EV_CameraPerspective(curve, frames, angle); }
void GraxolAfresh(const Action* a, uint8_t mode) { GraxolPlays(a, mode, 0, 1.0f, true); }

void SetUp() {
    StartQ702Scene();
    LoadSoundBank(kSoundSet);
    InitEventSoundSlots(kSlots);
    Lens(1, kWide, Lin);
    SetEventFlag(kEv00B7LiftFlag);
    SetEventFlagByte(kEv00B7InteriorFlag, 2);
    Place(Q702(), kEv00B7InTheRow, 0x8000);
    EV_StopPlayer(0);
    Q702Plays(Q702LibraryAction(kStanding), kLoop, 0, 1.0f, true);
    for (int k = 0; k < 3; ++k) MakeCrewRobot(kCrew[k], Ev00B7.robots[k], kMadeAt[k], 0x8000);
    EV_Wait(2);
    for (int k = 0; k < 3; ++k) {
        // The third robot gets one more frame than the others before it is set in the row.
        if (k == 2) EV_Wait(1);
        EV_SetGroundFlags(Robot(k), 0);
        Place(Robot(k), kRow[k], 0x8000);
        RobotPlays(k, 'A', 1.0f, kLoop, 0, true);
    }
    MakeGraxol(kGraxolUp, 0, kEv00B7GraxolSlot);
    // The height given here equals the 55.0 of kGraxolUp, where he stands; a change to one needs
    // the same change to the other.
    Ev00B7.stand = EV_AttachDynamicCollision(Graxol(), kStandHeight);
    Cut({121.25f, 35.1f, 32.2f}, 0x0F00, 0x5C00);
    GlideA(205, {146.9f, 14.32f, -215.4f});
    SetMusic(kFirstMusic);
    // Shorter than the glide of 205 frames above, so the next step cuts away while the camera is
    // still moving, 65 frames before its end.
    EV_Wait(140);
}

void TheLightsGoDown() {
    Place(Graxol(), kGraxolUp, 0);
    GraxolAfresh(GraxolRowAction(GraxolCharAction0), kLoop);
    EV_CreateEventLight();
    Cut({0.0f, 163.17f, -28.04f}, 0x0800, 0);
    GlideA(205, {0.0f, 4.29f, -59.64f});
    EV_Wait(230);
    Ev00B7.spot1 = EV_CreateSpotlight(65.0f, 145.0f, -250.44f);
    Ev00B7.spot2 = EV_CreateSpotlight(-65.0f, 145.0f, -250.44f);
    GlideB(150, 0xF900, 0, Ease);
    GlideA(130, {0.0f, 48.71f, -144.78f}, Ease);
    EV_Wait(150);
    Lens(60, kNormal);
    Glide(60, {0.0f, 57.7f, -290.56f}, 0x0D00, 0, Ease);
    EV_Wait(90);
    EV_SetSpotlight(Ev00B7.spot1, kGraxolUp.x, kGraxolUp.y, kGraxolUp.z);
    EV_SetSpotlight(Ev00B7.spot2, kGraxolUp.x, kGraxolUp.y, kGraxolUp.z);
    EV_FreeEventLight();
    GraxolAfresh(Record(GraxolEventAction6), kOnce);
    EV_WaitMotionQueueEmpty(Graxol());
    StopMusic();
    GraxolAfresh(GraxolRowAction(GraxolCharAction0), kLoop);
    SetMusic(kMusic);
    EV_Wait(30);
}

void TheAddress() {
    EV_TurnTo(Graxol(), 0, -0x3000, 0);
    // These two lines last as long as their recordings. Later lines are timed by motions or fixed
    // waits instead, so they are not part of the loop.
    for (int32_t line : {0, 1}) {
        Show(line);
        EV_Wait(1);
        EV_WaitVoiceEnd();
    }
    EV_MsgClose();
    EV_TurnTo(Graxol(), 0, -0x3200, 0);
    EV_Wait(15);
    GraxolAfresh(Record(GraxolEventAction13), kOnce);
    Glide(80, {-0.57f, 3.45f, -149.7f}, 0x1400, 0xFF00);
    Show(2);
    EV_Wait(25);
    EV_WaitMotionQueueEmpty(Graxol());
    GraxolAfresh(Record(GraxolEventAction6), kOnce);
    EV_WaitMotionQueueEmpty(Graxol());
    EV_WaitVoiceEnd();
    EV_MsgClose();
    EV_CameraMoveB(Lin, 0, 0x1200, 0x0B00, 0x0200);
    // A move of 0 frames puts the camera at its starting point, and the 75-frame glide then sets
    // off from there. Without it the glide would begin from wherever the last shot left the
    // camera.
    GlideA(0, {3.4334f, 64.457f, -311.66f});
    GlideA(75, {3.5f, 65.36f, -311.24f});
    GraxolAfresh(Record(GraxolEventAction6), kOnce);
    Show(3);
    EV_Wait(10);
    EV_WaitMotionQueueEmpty(Graxol());
    GraxolAfresh(GraxolRowAction(GraxolCharAction0), kLoop);
    EV_Wait(55);
    EV_MsgClose();
}

void TheFrog() {
    Cut({-16.38f, 50.86f, -278.95f}, 0x1200, 0xF900);
    Show(4);
    EV_Wait(1);
    EV_WaitVoiceEnd();
    PlayEventSoundOneShot(kFrogSound, 0, 0, 0);
    EV_CreateFrog();
    EV_Wait(25);
    EV_MsgClose();
    Glide(95, {0.0f, 86.3f, -356.74f}, 0x1A00, 0);
    Show(5);
    EV_WaitVoiceEnd();
    EV_MsgClose();
    Cut({-4.95f, 33.635f, -234.74f}, 0xED00, 0x5F00);
    GlideA(180, {31.08f, 31.02f, -234.5f}, Ease);
    EV_Wait(30);
    Show(6);
    EV_Wait(100);
    Show(7);
    EV_Wait(40);
    GlideA(50, {37.48f, 35.95f, -232.33f}, Ease);
    EV_Wait(60);
    // Queued without clearing what came before, so the salute blends in over 16 frames. The wait
    // of 16 matches that blend, after which the looping pose is queued to hold until Attention
    // replaces it.
    AllFour(Q702LibraryAction(kSaluting), 'B', 1.3f, kOnce, false);
    EV_Wait(16);
    AllFour(Q702LibraryAction(kSaluted), 'C', 0.8f, kLoop, false);
    EV_Wait(20);
    EV_MsgClose();
}

void Attention() {
    Cut({30.65f, 9.38f, -172.96f}, 0x1400, 0x0F00);
    Lens(60, kNarrow);
    EV_Wait(35);
    Show(8);
    EV_Wait(20);
    EV_MsgClose();
    Cut({0.0f, 66.0f, -303.82f}, 0x0C00, 0);
    GraxolPlays(Record(GraxolEventAction8), kOnce, 0);
    EV_MsgShow(Ev00B7Lines.Line(9));
    Lens(70, kClose);
    Glide(75, {0.0f, 18.8f, -46.34f}, 0x0200, 0, Ease);
    EV_WaitMotionQueueEmpty(Graxol());
    GraxolAfresh(Record(GraxolEventAction14), kLoop);
    EV_Wait(5);
    // Replaces the queue this time, because the saluting pose is a loop and the new action must
    // break in on it.
    AllFour(Record(Q702EventAction6), 'D', 1.0f, kOnce, true);
    EV_Wait(40);
    Lens(1, kNormal);
    EV_Wait(1);
}

void MarchOff() {
    Cut({4.05f, 75.4f, -330.2f}, 0xED00, 0x7E00);
    // The row has stood at 0x8000 since SetUp. The march goes the other way along z, so the robots
    // are turned to 0 before the marching action starts.
    EV_SetAngle(Q702(), 0, 0, 0);
    for (int k = 0; k < 3; ++k) EV_SetAngle(Robot(k), 0, 0, 0);
    AllFour(Q702LibraryAction(kMarching), 'E', 1.3f, kLoop, true);
    EV_Wait(16);
    EV_SetMoveObj(Q702(), kEv00B7InTheRow.x, kEv00B7InTheRow.y, kEv00B7InTheRow.z, kEv00B7MarchEnd.x, kEv00B7MarchEnd.y,
                  kEv00B7MarchEnd.z, 80);
    for (int k : {1, 0, 2}) {
        const Vec3 a = kMarchFrom[k], b = kMarchTo[k];
        // Every march takes 80 frames, which keeps the line abreast. Robot 1 goes from z -210 to
        // -34, 176 units or 2.2 a frame on average, while x closes in from 32.5 to 30.
        EV_SetMoveObj(Robot(k), a.x, a.y, a.z, b.x, b.y, b.z, 80);
    }
    EV_Wait(10);
    Ev00B7.fade = EV_CreateScreenFade(1.0f / 60.0f, 0.1f, 0.0f, 0.0f, 0.0f);
    EV_MsgClose();
    // The waits after the movers start come to 10 + 60 = 70 frames, 10 short of the march, so Play
    // ends with the robots still moving and CleanUp sets Q-702 at kEv00B7MarchEnd.
    EV_Wait(60);
}

// Skipped or played, the robot ends where the march does.
void CleanUp() {
    EV_CameraOff();
    EV_EnableControl();
    // Comes before Q-702 is placed and the crew released, since a mover left running would still
    // be driving them.
    EV_ClearMoveObjAll();
    FreeTaskRef(Ev00B7.stand);
    EV_StopPlayer(0);
    PlaceQ702ToStay(kEv00B7MarchEnd, 0);
    for (EventTaskRef& r : Ev00B7.robots) FreeTaskRef(r);
    EV_RemovePlayer(kEv00B7GraxolSlot);
    FreeTaskRef(Ev00B7.spot1);
    FreeTaskRef(Ev00B7.spot2);
    EV_FreeFrog();
    FreeEventSoundSlots();
    // A full run has already made this call in TheLightsGoDown; it is repeated for a scene cut
    // short while the light was still up.
    EV_FreeEventLight();
    FreeTaskRef(Ev00B7.fade);
    ClearEventFlag(kEv00B7LiftFlag);
}

} // namespace

void Ev00B7Main(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev00B7);
        SetUp();
        TheLightsGoDown();
        TheAddress();
        TheFrog();
        Attention();
        MarchOff();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev00B7Header = {Ev00B7Main, Packs};

void BindEv00B7() {
    const char* const names[] = {"FROG", "GRAXOL", "EV_Q703_BODY", "EV_Q704_BODY", "EV_Q705_BODY", "EV_SPOTLIGHT"};
    int k = 0;
    for (const char* name : names) {
        // Entry 1, GRAXOL, takes its list from ProgramPackTexlist and the others from
        // ProgramTexlist. The test goes by position, so moving a name in the array means changing
        // the index too.
        TexList* list = k == 1 ? ProgramPackTexlist(name) : ProgramTexlist(name);
        Packs[k++] = {name, list};
    }
    // After six names k is 6, the last of the seven entries, and the null pair closes the list.
    // Another name needs a larger Packs, or this write would fall outside it.
    Packs[k] = {nullptr, nullptr};
}
