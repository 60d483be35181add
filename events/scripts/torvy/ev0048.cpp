// Torvy picks up Zibex at Cindrel in the Vortalk 2.
#include "events/scripts/torvy/ev0048.h"

#include <array>
#include <cstddef>

#include "characters/zibex/zibex.h"
#include "core/math/angles.h"
#include "core/settings.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/objects/effects/movers.h"
#include "events/scripts/torvy/torvy_scene_kit.h"
#include "events/scripts/zibex/ev000C.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"
#include "stages/cindrel/cindrel.h"

// Stages the pick-up as a setup and four timed acts run in order by Ev0048Main, with CleanUp as a
// separate mode. The plane is handed between straight movers, a laid path and direct placing, and
// each has to be cleared before the next takes it. Zibex is a live player in his own slot, moved
// first by queued motions and then by recorded pad input, until he is swapped for the rider built
// into the plane. The path's points are computed by BindEv0048, so it must run before the scene
// plays.
Ev0048Work Ev0048;
VortalkTwoRider Ev0048Rider;

// The order here is the index passed to Say and SayAtLeast60, and each call names its voice by
// hand, so moving a line means changing its call as well.
constexpr EventMessageTable<6> Ev0048Lines = EnglishInEverySlot<6>({
    "\x07" "There's the fortress,\ndead ahead!",        // 0 Torvy, voice 759
    "\x07" "Hey, that's Zibex down there!",              // 1 Torvy, voice 760
    "\x07" "Zi-i-i-bex!",                                // 2 Torvy, voice 761
    "\x07" "Great timing, Torvy!\nNice plane!",         // 3 Zibex, voice 762
    "\x07" "Let's go after\nthat crew of his!",         // 4 Zibex, voice 763
    "\x07" "Right! Hold on tight!",                      // 5 Torvy, voice 764
});
static_assert(Ev0048Lines.AllCentred());

namespace {

// Zibex's run along the ledge and his leap: the stick's direction byte
// each step, the jump held in steps 54-59, the stick tilted 226-243.
constexpr int8_t kLeapWay[108] = {
    8,  8,  9,  11, 12, 14, 14, 14, 14, 14, 15, 16, 16, 16, 15, 15, 15, 17, 17, 17, 17, 16, 16, 16, 16, 15, 15,
    15, 15, 14, 14, 14, 14, 13, 13, 13, 12, 12, 11, 11, 11, 11, 10, 10, 9,  9,  9,  9,  8,  8,  8,  7,  7,  7,
    6,  6,  6,  5,  5,  4,  4,  4,  4,  4,  4,  3,  3,  3,  3,  2,  2,  2,  2,  2,  1,  1,  1,  1,  1,  1,  0,
    0,  0,  0,  0,  -1, -1, -1, -1, -1, -2, -2, -2, -2, -2, -2, -3, -3, -3, -3, -3, -4, -3, -4, -4, -19, -19, -32,
};
constexpr uint8_t kJump = 4;

// Each record holds the buttons, the direction byte and the tilt. The tilt steps by 7 within a
// span of 18, so it goes through all 18 values before repeating and stays within a byte. Step 53
// comes out as {0, 7, 237} and step 54, where the jump begins, as {4, 6, 226}.
constexpr std::array<PadInputRecord, 108> LeapSteps() {
    std::array<PadInputRecord, 108> steps{};
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const bool jump = i >= 54 && i <= 59;
        steps[i] = {jump ? kJump : uint8_t{0}, kLeapWay[i], static_cast<uint8_t>(226 + (i * 7) % 18)};
    }
    return steps;
}
constexpr auto kLeapSteps = LeapSteps();

// The approach: in from the west past the ledge, dipping, then rising
// above where it ends.
constexpr int kApproachPoints = 36;
constexpr Vec3 kApproachFrom = {-814.7f, 1050.6f, 3370.2f}, kApproachTo = {-157.5f, 1062.5f, 3162.2f};
// Filled at bind time and all zero until then. Ev0048Approach points at this array, so it may be
// refilled but must not move.
std::array<ActorPathPoint, kApproachPoints> ApproachPoints{};

float ApproachHeight(float t) {
    // Eased between the heights it passes: the dip a third of the way, the
    // top at four fifths.
    struct Key {
        float t, y;
    };
    constexpr Key keys[] = {{0.0f, kApproachFrom.y}, {0.33f, 1016.8f}, {0.8f, 1075.0f}, {1.0f, kApproachTo.y}};
    for (std::size_t k = 1; k < std::size(keys); ++k) {
        if (t > keys[k].t) continue;
        const float u = (t - keys[k - 1].t) / (keys[k].t - keys[k - 1].t);
        const float eased = u * u * (3.0f - 2.0f * u);
        return keys[k - 1].y + (keys[k].y - keys[k - 1].y) * eased;
    }
    // Reached only for t above 1; the last approach point has t = 1 and is answered in the loop.
    return kApproachTo.y;
}

// The way is straight seen from above, about 18.8 along x and -5.9 along z for each point, so one
// yaw serves all 36. Only the height bends.
void LayTheApproach() {
    // An actor's path angle is an object's yaw: the plane's nose, its local
    // +z, goes along the way.
    const ObjectYaw yaw = ObjectYaw::ZAlong(
        Heading::FromDirection(kApproachTo.x - kApproachFrom.x, kApproachTo.z - kApproachFrom.z));
    for (int i = 0; i < kApproachPoints; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(kApproachPoints - 1);
        // The path keeps just the top byte of the 16-bit angle, in steps of about 1.4 degrees.
        // Angles past half a turn come out negative but mean the same heading: 0xC000 gives 0xC0,
        // stored as -64.
        ApproachPoints[static_cast<std::size_t>(i)] = {0,
                                                       static_cast<int8_t>((yaw.Units() >> 8) & 0xFF),
                                                       0,
                                                       0,
                                                       kApproachFrom.x + (kApproachTo.x - kApproachFrom.x) * t,
                                                       ApproachHeight(t),
                                                       kApproachFrom.z + (kApproachTo.z - kApproachFrom.z) * t};
    }
}

} // namespace

const ActorPath Ev0048Approach = {kApproachPoints, ApproachPoints.data()};
// ZibexLeapsAboard waits 106 frames after starting this list of 108 steps, so a change in its
// length needs that wait changed too.
const PadInputList Ev0048ZibexLeapsAboard = {kLeapSteps.data(), static_cast<uint32_t>(kLeapSteps.size())};

namespace {

constexpr int32_t kSoundFrames = 1800, kMusic = 93;
constexpr float kApproachSpeed = 0.094f;
constexpr uint8_t kLoop = kControlMotionLoop, kOnce = 0;
// Zibex's records A (8 frames) and B (15), the ones he plays boarding it in
// his own story.
constexpr int32_t kZibexA = 57, kZibexB = 58;
constexpr Vec3 kPlaneMade = {-738.9f, 1120.0f, 3336.6f};
// The fortress starts only about 190 units from Zibex's ledge; it passes for a distant one because
// Setting makes it at a scale of 0.03.
constexpr Vec3 kShipFrom = {-455.7f, 1173.6f, 3263.4f}, kShipTo = {482.7f, 1263.6f, 3845.4f};
constexpr Vec3 kZibexAboard = {-451.6f, 1043.6f, 2985.9f};
constexpr Vec3 kPlaneHigh = {-355.7f, 1257.6f, 3170.4f};

TexPackTableEntry Packs[3];

Task* Torvy() { return EV_GetPlayer(0); }
// Gives the player that Setting creates in this slot and CleanUp removes.
Task* Zibex() { return EV_GetPlayer(kEv0048ZibexSlot); }
Task* Plane() { return Ev0048.plane; }
// Returns at once; the caller waits for the voice and closes the message.
void Say(int line, int32_t voice) {
    EV_PlayVoiceAfter(voice);
    EV_MsgShow(Ev0048Lines.Line(static_cast<std::size_t>(line)));
}
// A line kept up at least 60 frames, however short its voice.
void SayAtLeast60(int line, int32_t voice) {
    EV_PlayVoiceAfter(voice);
    EV_MsgShowTimed(60, Ev0048Lines.Line(static_cast<std::size_t>(line)));
    // The message is still open on return, so the caller has to close it or show another line over
    // it.
    EV_WaitVoiceEnd();
}
// A runs once and B loops behind it. At speed 0.8 the 8 frames of A last 10, and at 0.5 the 15
// frames of B last 30 each time round.
void ZibexRunsUp(float speed) {
    ZibexPlays(Zibex(), ZibexEvMotion(kZibexA), speed, kOnce, 4);
    ZibexPlays(Zibex(), ZibexEvMotion(kZibexB), 0.5f, kLoop, 0);
}
// The last argument is the time taken to reach the value: 1 sets it at once, a larger count lets
// it drift there.
void Sound(int32_t slot, int32_t volume, int32_t frames) { SetEventSoundParamA(slot, volume, frames); }
void Pitch(int32_t slot, int32_t pitch, int32_t frames) { SetEventSoundParamC(slot, pitch, frames); }
void Mover(Task* t, Vec3 from, Vec3 to, int32_t frames) {
    EV_SetMoveObj(t, from.x, from.y, from.z, to.x, to.y, to.z, frames);
}
void Place(Task* t, Vec3 at, int32_t ax, int32_t ay) {
    EV_SetPosition(t, at.x, at.y, at.z);
    EV_SetAngle(t, ax, ay, 0);
}

// After creating Zibex and again after the plane, one frame is let pass so that the new task has
// had a turn before its place and angles are set again.
void Setting() {
    Ev0048.fade = OpenThePickUpAtCindrel();
    Place(Torvy(), kEv0048TorvyEnd, 0, 0x3000);
    EV_Wait(1);
    const Vec3 ledge = {-404.6f, 1039.6f, 3138.4f};
    EV_CreatePlayer(kEv0048ZibexSlot, ZibexMain, ledge.x, ledge.y, ledge.z, 0, 0x3000, 0);
    EV_Wait(1);
    Place(Zibex(), ledge, 0, 0x1700);
    EV_LookAlong(Zibex(), -378.8f, 1091.7f, 3150.5f);
    EV_CreateModelSlot(kShipFrom.x, kShipFrom.y, kShipFrom.z, 0, 0xA700, 0, 0.03f, 0.03f, 0.03f, FortressFromAfar(),
                       FortressFromAfarTexlist(), kEv0048ShipSlot);
    EV_SetModelSlotParam(kEv0048ShipSlot, FortressFromAfarMotion(), 0);
    EV_SetModelSlotMotion(kEv0048ShipSlot, 0, 1.0f, -1);
    EV_CreateEffect(Ev0048.plane.Into(), kPlaneMade.x, kPlaneMade.y, kPlaneMade.z, 0, 0xF000, 0);
    EV_Wait(1);
    EV_SetGroundFlags(Plane(), 0);
    Place(Plane(), kShipFrom, 0xE000, 0xFF00);
    EV_ClearMotionQueue(Plane());
    EV_QueueAction(Plane(), VortalkTwoAction(), VortalkTwoTexlist(), 1.0f, kLoop, 0);
    // Hidden while Zibex is still on the ledge, as he would otherwise be seen in both places.
    Ev0048Rider.Hide();
    SetMusic(kMusic);
    // 1100 frames carry the fortress across behind the first acts; ZibexLeapsAboard clears this
    // mover along with any others.
    Mover(EV_GetModelSlot(kEv0048ShipSlot), kShipFrom, kShipTo, 1100);
    StartEventSound(1, 1344, kSoundFrames);
    Sound(1, -10, 1);
    StartEventSound(2, 1338, kSoundFrames);
    Sound(2, 95, 120);
    EV_Wait(1);
}

// Beats 1-8: the plane flies in under the fortress; Torvy sees it, and Zibex.
void ThePlaneComesIn() {
    // The camera's 130 frames are waited as 80 and 50, with the plane set moving in between. Its
    // own 130 frames are the 50 left and the 80 of the next glide, so it arrives as that shot
    // ends.
    EventShot(EventCurve::Linear, 0, -1129.9f, 1195.0f, 3052.5f, 0xFF00, 0xBD00, 0xF300);
    EV_CameraMoveA(EventCurve::Linear, 130, -1149.9f, 1115.4f, 3312.0f);
    EV_Wait(80);
    Mover(Plane(), {-975.9f, 1041.4f, 3355.0f}, {-691.2f, 1114.0f, 3382.0f}, 130);
    EV_Wait(50);
    EventShot(EventCurve::Linear, 80, -1046.9f, 1000.0f, 3523.5f, 0x0200, 0xCD00, 0xF300);
    EV_Wait(80);
    // The mover is cleared before Place, since it would otherwise write its own position over the
    // new one. The next mover starts from the same point, so the plane does not jump.
    EV_ClearMoveObj(Plane());
    const Vec3 low = {-820.7f, 940.6f, 3392.7f};
    Place(Plane(), low, 0xDB00, 0x0C00);
    EventShot(EventCurve::Linear, 0, -795.6f, 939.0f, 3368.4f, 0x0020, 0x6893, 0xF700);
    EventShot(EventCurve::Cosine, 130, -822.7f, 947.6f, 3364.6f, 0xFA20, 0x8093, 0xF100);
    Sound(2, 115, 120);
    SayAtLeast60(0, 759);
    EV_MsgClose();
    Mover(Plane(), low, {-772.9f, 934.6f, 3380.8f}, 50);
    EV_Wait(50);
    EV_ClearMoveObj(Plane());
    EV_Wait(1);
    Place(Plane(), {-707.7f, 1105.6f, 3428.5f}, 0xDB00, 0);
    EventShot(EventCurve::Linear, 0, -781.1f, 1104.0f, 3415.8f, 0xFE20, 0xCC93, 0xED00);
    EventShot(EventCurve::Linear, 90, -738.4f, 1133.0f, 3461.6f, 0xF320, 0xD993, 0xED00);
    Sound(2, 110, 120);
    EV_Wait(90);
    EventShot(EventCurve::Linear, 0, -499.1f, 1082.0f, 3200.8f, 0xF320, 0xE193, 0xF400);
    EventShot(EventCurve::Linear, 70, -447.4f, 1076.0f, 3219.6f, 0xF120, 0xEB93, 0xF400);
    ZibexRunsUp(0.8f);
    EV_Wait(70);
    EventShot(EventCurve::Linear, 0, -684.8f, 1104.9f, 3419.5f, 0x0620, 0x4F93, 0x1100);
    EventShot(EventCurve::Cosine, 80, -698.5f, 1107.0f, 3420.8f, 0x0620, 0x4F93, 0x02B0);
    EV_Wait(15);
    Sound(2, 110, 120);
    Pitch(2, -2440, 1);
    SayAtLeast60(1, 760);
    EV_Wait(15);
}

// Beats 9-15: Torvy calls, the plane sweeps past and Zibex leaps aboard.
void ZibexLeapsAboard() {
    EV_SetAngle(Zibex(), 0, 0x1900, 0);
    // Setting turned his gaze toward a fixed point; it is let go before he turns and runs.
    EV_LookOff(Zibex());
    EV_ClearMoveObjAll();
    EV_CameraLookOff();
    EV_Wait(1);
    EventShot(EventCurve::Linear, 0, -415.9f, 1092.4f, 3196.7f, 0xDE20, 0x0793, 0);
    EventShot(EventCurve::Cosine, 150, -350.8f, 1099.9f, 3176.8f, 0xE020, 0x2093, 0);
    EV_Wait(17);
    Sound(2, 110, 120);
    Pitch(2, 2440, 1);
    Say(2, 761);
    EV_WaitVoiceEnd();
    EV_Wait(10);
    StartEventSound(3, 1338, kSoundFrames);
    Sound(3, 100, 1);
    EV_Wait(10);
    ZibexRunsUp(1.0f);
    // The plane is on its long, slow way from here on: it flies through the talk, the run and the
    // leap, and is only taken off the path in TheyFlyOff.
    EV_MoveAlongPath(Plane(), &Ev0048Approach, kApproachSpeed, 0);
    EV_SetAngle(Zibex(), 0, 0x2000, 0);
    EV_SetFaceAnim(Zibex(), "ECEDDEEDD");
    Say(3, 762);
    EV_Wait(50);
    EV_MsgClose();
    EV_ClearFaceAnim(Zibex());
    EventShot(EventCurve::Linear, 0, -418.8f, 1043.8f, 3125.0f, 0x0030, 0x6F44, 0x0ACB);
    EV_CameraMoveA(EventCurve::Cosine, 110, -409.3f, 1043.5f, 3129.0f);
    EV_CameraMoveB(EventCurve::Linear, 100, 0x04E5, 0xA5F5, 0xF600);
    // The queued motions have to go before the pad playback starts, so that his own controls can
    // choose the running and jumping motions.
    EV_ClearMotionQueue(Zibex());
    EV_Wait(19);
    EV_StartInputPlayback(kEv0048ZibexSlot, &Ev0048ZibexLeapsAboard);
    Sound(3, 128, 100);
    EV_Wait(106);
    // The swap: the live Zibex is put elsewhere and the plane's own rider shown with no frame
    // between them, and the cut to a new shot covers it.
    EV_SetPosition(Zibex(), kZibexAboard.x, kZibexAboard.y, kZibexAboard.z); // out of view
    EV_CameraLookOff();
    Ev0048Rider.Show();
    EventShot(EventCurve::Linear, 0, -223.2f, 1050.7f, 3116.7f, 0xEEC2, 0x2571, 0xF100);
    EV_CameraMoveA(EventCurve::Linear, 95, -230.2f, 1058.0f, 3126.5f);
    EV_CameraMoveB(EventCurve::Linear, 90, 0xE9C1, 0x2097, 0xF020);
    Sound(3, 110, 1);
    // One frame lets the level of 110 take hold before the slow drift to 105 starts from it.
    EV_Wait(1);
    Sound(3, 105, 90);
    EV_Wait(95);
}

// Beats 16-25: the two agree to go after the crew and fly off into the black.
void TheyFlyOff() {
    EventShot(EventCurve::Linear, 0, -196.9f, 1019.6f, 3212.9f, 0x0B30, 0x1F44, 0xFD00);
    EventShot(EventCurve::Linear, 40, -145.6f, 1057.0f, 3178.3f, 0x09C7, 0x1F44, 0xFD00);
    EngineNoteAsThePathRunsOut(Plane(), 3);
    EventShot(EventCurve::Linear, 60, -147.2f, 1057.7f, 3176.1f, 0x0AC7, 0x1E44, 0xFD00);
    // The path is dropped so that it cannot pull the plane back when Place and the last mover put
    // it somewhere else.
    EV_ClearPathQueue(Plane());
    EV_Wait(60);
    EventShot(EventCurve::Linear, 0, -324.7f, 1273.7f, 3166.3f, 0xF4D2, 0x5489, 0);
    Sound(3, 115, 1);
    Pitch(3, -1440, 1);
    EV_Wait(1);
    Place(Plane(), kPlaneHigh, 0, 0xED00);
    EventShot(EventCurve::Linear, 110, -330.7f, 1273.7f, 3153.5f, 0xEED0, 0x5189, 0xFF00);
    EV_Wait(30);
    Say(4, 763);
    EV_WaitVoiceEnd();
    EV_Wait(10);
    EventShot(EventCurve::Linear, 0, -367.4f, 1257.7f, 3152.5f, 0x0030, 0x8F44, 0);
    EventShot(EventCurve::Linear, 50, -373.4f, 1262.4f, 3152.8f, 0x0230, 0x9044, 0);
    Say(5, 764);
    EV_WaitVoiceEnd();
    EV_MsgClose();
    EV_CameraMoveA(EventCurve::Linear, 0, -362.3f, 1255.1f, 3162.9f);
    EV_Wait(5);
    Sound(3, 128, 1);
    Pitch(3, 2440, 1);
    EV_Wait(1);
    // Only 13 + 45 + 30 + 90 = 178 of these 210 frames are waited, so the plane is still flying
    // when the scene ends and never comes to a stop in view.
    Mover(Plane(), kPlaneHigh, {-268.0f, 1258.2f, 3216.9f}, 210);
    EV_CameraMoveA(EventCurve::Linear, 13, -373.7f, 1238.8f, 3140.2f);
    EV_Wait(13);
    EventShot(EventCurve::Linear, 45, -420.1f, 1247.8f, 3152.2f, 0x0530, 0xA644, 0xE800);
    EV_Wait(45);
    Sound(3, 30, 160);
    Pitch(3, -1440, 160);
    EventShot(EventCurve::Linear, 80, -468.1f, 1220.0f, 3122.2f, 0x0C30, 0xAE44, 0xF400);
    EV_Wait(30);
    // At 0.02 a frame the black fills in 50 frames, and the wait of 90 holds it for 40 more. With
    // no fade task the step is passed over and the timing stays the same.
    if (Task* fade = Ev0048.fade) EV_SetScreenFadeStep(fade, 0.02f);
    EV_Wait(90);
    EV_ClearMoveObjAll();
}

// Has to work from any point of the scene. Movers are cleared before the fortress slot and the
// plane they drive are removed, and the rider is shown again in case the leap was never reached.
// Torvy is put at the same spot Setting gave him, so the scene leaves him there whether played or
// skipped.
void CleanUp() {
    EV_CameraOff();
    EV_EnableControl();
    FreeEventSoundSlots();
    EV_StopPlayer(0);
    EV_RemovePlayer(kEv0048ZibexSlot);
    Ev0048Rider.Show();
    EV_ClearMoveObjAll();
    EV_DeleteModelSlot(kEv0048ShipSlot);
    FreeTaskRef(Ev0048.plane);
    EV_SetPosition(Torvy(), kEv0048TorvyEnd.x, kEv0048TorvyEnd.y, kEv0048TorvyEnd.z);
    SetCindrelFog(GetClipLevelSetting());
    // The fade goes as every task of the scene's thread does when it ends.
    FreeTaskRef(Ev0048.fade);
}

} // namespace

// Play works through the acts with waits inside them, so this call lasts as long as the scene
// does. The references are wiped first, as Setting fills them anew.
void Ev0048Main(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev0048);
        Setting();
        ThePlaneComesIn();
        ZibexLeapsAboard();
        TheyFlyOff();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev0048Header = {Ev0048Main, Packs};

// Laying the approach again gives the same points, and the rider is bound only if that has not
// been done, so a second call changes nothing there.
void BindEv0048() {
    if (Ev0048Rider.rider == nullptr) Ev0048Rider.Bind();
    LayTheApproach();
    Packs[0] = {"SK_LIGHT", FortressFromAfarTexlist()};
    Packs[1] = {"EV_VT2BEFORE_WITH_ZIBEX", VortalkTwoTexlist()};
    Packs[2] = {nullptr, nullptr};
}
