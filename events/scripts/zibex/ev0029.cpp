// The plane lands on Skarnhold.
#include "events/scripts/zibex/ev0029.h"

#include <array>
#include <cstddef>

#include "core/draw/stand_in_models.h"
#include "core/flow/sound_sets.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "objects/common/object_helpers.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"

// Plays the scene in which the plane flies a fixed path down to the deck, and puts the player back
// afterwards. BindEv0029 has to run first, since it fills the pack table, the path points and the
// plane's action that the play reads. Ev0029Main then plays the flight and the touchdown in that
// order: the flight makes the plane task, and the touchdown goes on using it through Ev0029.plane.
// The clean-up is a separate call and finds the plane through the same ref.
Ev0029Work Ev0029;

// The leading \x07 stands in a literal of its own because a hex escape swallows the hex digits
// that follow it: joined to "Changed" it would be read as \x07C.
constexpr EventMessageTable<7> Ev0029Lines = EnglishInEverySlot<7>({
    "\x07" "Phew, we made it through!",                     // 0 voice 609
    "\x07" "Now we just have to\ntouch down on Skarnhold.",  // 1 voice 610
    "\x07" "Uh-oh...",                                      // 2 voice 611
    "\x07" "I forgot something.",                           // 3 voice 612
    "\x07" "What is it?",                                   // 4 voice 613
    "\x07" "Changed like this,\nthe plane has no wheels!",   // 5 voice 614
    "\x07" "WHAT?!",                                        // 6 voice 615
});
static_assert(Ev0029Lines.AllCentred());

namespace {

constexpr Vec3 kLanding = {kEv0029LandingX, kEv0029LandingY, kEv0029LandingZ};
constexpr Vec3 kEnd = {kEv0029EndX, kEv0029EndY, kEv0029EndZ};
// The flight: from 530 over the deck and far off it, down in a long curve.
constexpr Vec3 kFlightFrom = {-900.0f, kLanding.y + 530.0f, 900.0f};
// Zibex waits out the flight on the pier's upper deck, 130 under the ship's.
constexpr Vec3 kZibexBelow = {150.0f, kEnd.y - 130.0f, -860.0f};

constexpr uint8_t kLoop = kControlMotionLoop;
constexpr int32_t kSoundSet = 85, kSoundSlots = 2, kMusic = 78, kTouchdown = 1325, kTouchdownFrames = 1800;
constexpr int32_t kFirstVoice = 609;

TexPackTableEntry Packs[3];
TexList PlaneTexlist;
Action* PlaneAction = nullptr;
std::array<ActorPathPoint, kEv0029PathPoints> PathPoints{};
// Points into PathPoints rather than holding points of its own, so LayThePath can refill the array
// without touching this.
ActorPath Path = {kEv0029PathPoints, PathPoints.data()};

Task* Zibex() { return EV_GetPlayer(0); }
Task* Plane() { return Ev0029.plane; }
void Speak(int32_t line) {
    EV_PlayVoiceAfter(kFirstVoice + line);
    EV_MsgShow(Ev0029Lines.Line(static_cast<std::size_t>(line)));
}
void CutTo(Vec3 p, int32_t ax, int32_t ay, int32_t az) {
    EV_CameraMoveA(EventCurve::Cosine, 0, p.x, p.y, p.z);
    EV_CameraMoveB(EventCurve::Cosine, 0, ax, ay, az);
}

// The path's points: a quarter circle round the deck that sinks to it,
// easing in over the last points.
void LayThePath() {
    for (int i = 0; i < kEv0029PathPoints; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(kEv0029PathPoints - 1);
        // The height falls fast at first and flattens toward the end, while x and z run evenly. At
        // i = 19, t is 0.2 and ease 0.36, so 339.2 of the 530 are left; at i = 95 both are 1 and
        // the point is kLanding itself.
        const float ease = t * (2.0f - t);
        PathPoints[static_cast<size_t>(i)] = {0, 0, 0, 0, kFlightFrom.x + (kLanding.x - kFlightFrom.x) * t,
                                              kFlightFrom.y + (kLanding.y - kFlightFrom.y) * ease,
                                              kFlightFrom.z + (kLanding.z - kFlightFrom.z) * t};
    }
}

// Beats 1 to 13: the flight down toward the deck and what they find out.
void TheFlight() {
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    LoadSoundBank(kSoundSet);
    InitEventSoundSlots(kSoundSlots);
    SetMusic(kMusic);
    EV_SetPosition(Zibex(), kZibexBelow.x, kZibexBelow.y, kZibexBelow.z);
    EV_SetAngle(Zibex(), 0, 0, 0);
    EV_StopPlayer(0);
    CutTo({kFlightFrom.x - 20.0f, kFlightFrom.y + 6.0f, kFlightFrom.z + 20.0f}, 0xF800, 0xA000, 0);
    EV_CreateActorAt(Ev0029.plane.Into(), kZibexBelow.x, kZibexBelow.y + 12.0f, kZibexBelow.z, 0, 0xD300, 0);
    EV_SetGroundFlags(Plane(), 0);
    EV_Wait(1);
    EV_SetAngle(Plane(), 0xF000, 0x6000, 0);
    // This is the path's first point as well, so the plane does not jump when it is set on the
    // path.
    EV_SetPosition(Plane(), kFlightFrom.x, kFlightFrom.y, kFlightFrom.z);
    EV_QueueAction(Plane(), PlaneAction, &PlaneTexlist, 0.8f, kLoop, 8);
    EV_MoveAlongPath(Plane(), &Path, kEv0029PathSpeed, 0);
    EV_CameraFollowTask(Plane());
    EV_Wait(30);
    Speak(0);
    EV_Wait(1);
    EV_WaitVoiceEnd();
    EV_MsgClose();
    CutTo({kFlightFrom.x - 60.0f, kFlightFrom.y + 20.0f, kFlightFrom.z + 60.0f}, 0xF800, 0xA000, 0);
    EV_CameraFollowTask(Plane());
    EV_Wait(10);
    Speak(1);
    EV_Wait(1);
    EV_WaitVoiceEnd();
    EV_MsgFadeOut();
    Speak(2);
    EV_CameraFollowOff();
    EV_Wait(30);
    Speak(3);
    EV_Wait(1);
    Speak(4);
    const Vec3 ahead = {kLanding.x - 300.0f, kLanding.y + 160.0f, kLanding.z + 200.0f};
    CutTo(ahead, 0, 0, 0);
    EV_CameraLookAtTask(EventCurve::Cosine, 1, Plane(), 0.0f, 0.0f, 0.0f, 0);
    EV_CameraMoveA(EventCurve::Cosine, 150, ahead.x + 100.0f, ahead.y - 40.0f, ahead.z - 80.0f);
    Speak(5);
    EV_Wait(1);
    Speak(6);
    EV_Wait(1);
    EV_WaitVoiceEnd();
}

// Beats 14 to 18: the camera waits on the deck; the plane comes down.
void TheTouchdown() {
    const Vec3 deck = {kLanding.x + 40.0f, kLanding.y + 6.0f, kLanding.z + 30.0f};
    EV_CameraMoveA(EventCurve::Cosine, 0, deck.x, deck.y, deck.z);
    EV_CameraLookAtTask(EventCurve::Cosine, 1, Plane(), 0.0f, 2.2f, 0.0f, 0xFF00);
    // The move's 147 frames are the sum of the three waits that follow, 62 + 65 + 20; change one
    // and the others have to follow.
    EV_CameraMoveA(EventCurve::Linear, 147, deck.x + 27.0f, deck.y, deck.z);
    EV_Wait(62);
    // Slot 1 is the last of the kSoundSlots set up in the flight. The sound is stopped by hand
    // after 85 waited frames, well short of the 1800 given here.
    StartEventSound(1, kTouchdown, kTouchdownFrames);
    SetEventSoundParamA(1, 120, 1);
    EV_Wait(65);
    EV_Wait(20);
    EV_CreateSpriteOnTask(Plane(), 0, 0.0f, -13.0f, 0.0f, EightPictureEffectList());
    EV_SetSpriteSlotColor(0, 0.5f, 0.3f, 0.5f, 0.6f);
    StartRumbleTimed(0, 5);
    EV_CameraLookOff();
    EventShotAt(EventCurve::Linear, 80, {kLanding.x, kLanding.y + 4.0f, kLanding.z}, {20.0f, 8.0f, 30.0f});
    EV_MsgClose();
    StopEventSound(1);
    EV_DeleteSpriteSlot(0);
    EV_QueueAction(Plane(), PlaneAction, &PlaneTexlist, 0.1f, kLoop, 8);
    EV_Wait(70);
    // Starts 10 frames before the first shot's 80 are up, so the camera passes from one into the
    // other without resting.
    EventShotAt(EventCurve::Linear, 50, {kLanding.x, kLanding.y + 4.0f, kLanding.z}, {30.0f, 12.0f, 44.0f});
    EV_Wait(60);
}

void CleanUp() {
    EV_StopPlayer(0);
    EV_CameraOff();
    EV_EnableControl();
    EV_SetPosition(Zibex(), kEnd.x, kEnd.y, kEnd.z);
    EV_SetAngle(Zibex(), 0, 0, 0);
    // The path is cleared while the ref still leads to the plane; once the ref is freed, Plane()
    // has no task to give.
    EV_ClearPathQueue(Plane());
    FreeTaskRef(Ev0029.plane);
    EV_DeleteSpriteSlot(0);
    FreeEventSoundSlots();
}

} // namespace

// Only Play clears the work. CleanUp must find the plane ref as the play left it, and other modes
// do nothing.
void Ev0029Main(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev0029);
        TheFlight();
        TheTouchdown();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev0029Header = {Ev0029Main, Packs};

// May be called again: the packs and the path are written anew with the same values, while the
// model is built the first time only. The null pair closes the pack table.
void BindEv0029() {
    Packs[0] = {"EV_VT2CHANGE_WITH_ZIBEX", &PlaneTexlist};
    Packs[1] = {nullptr, EightPictureEffectList()};
    Packs[2] = {nullptr, nullptr};
    LayThePath();
    if (PlaneAction != nullptr) return;
    // The changed plane: a body, two swept wings and a tail fin with Zibex
    // standing on its back, each a picture of its pack.
    PlaneAction = stand_in::Held(
        stand_in::Group({stand_in::TexturedBoxNode({{0.0f, 0.0f, 0.0f}, {2.5f, 2.0f, 9.0f}}, 0),
                         stand_in::TexturedBoxNode({{-7.0f, 0.0f, -1.0f}, {5.0f, 0.4f, 3.0f}}, 1),
                         stand_in::TexturedBoxNode({{7.0f, 0.0f, -1.0f}, {5.0f, 0.4f, 3.0f}}, 1),
                         stand_in::TexturedBoxNode({{0.0f, 3.0f, -7.0f}, {0.4f, 2.0f, 1.5f}}, 2),
                         stand_in::TexturedBoxNode({{0.0f, 5.5f, 1.0f}, {1.0f, 3.5f, 1.0f}}, 3)}),
        30);
}
