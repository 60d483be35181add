// Torvy's dream of chasing Zibex.
#include "events/scripts/torvy/ev003E.h"

#include <array>
#include <cstddef>

#include "characters/zibex/zibex.h"
#include "core/math/angles.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/scripts/torvy/torvy_scene_kit.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"
#include "player/player_slots.h"

// Plays a wordless scene in timed stages, from Setting to IntoTheWhite, with a separate clean-up
// mode. The mood is carried by two screen fades kept in Ev003E, a coloured tint and a black one,
// which the stages steer by changing their step per frame. Both characters run the same track,
// which BindEv003E computes and which therefore has to be bound before the scene plays. Setting
// also takes an upgrade bit from the player and saves the whole word for CleanUp to put back.
Ev003EWork Ev003E;

namespace {

// The track: from the slope's top it bends off toward -x, then swings round
// and runs down to the hollow by the water, each point turned along it.
constexpr int kTrackPoints = 213;
constexpr Vec3 kTrackFrom = {-1318.0f, 81.1f, -717.1f}, kTrackTo = {-1055.5f, 3.1f, -1429.9f};
// A control point that pulls the curve without lying on it: half-way, at t = 0.5, the track is at
// about x = -1344, z = -933, a quarter of each end plus half of this.
constexpr Vec3 kTrackBend = {-1502.0f, 42.0f, -793.0f};
std::array<ActorPathPoint, kTrackPoints> TrackPoints{};

Vec3 TrackAt(float t) {
    const float a = (1.0f - t) * (1.0f - t), b = 2.0f * t * (1.0f - t), c = t * t;
    return {a * kTrackFrom.x + b * kTrackBend.x + c * kTrackTo.x, a * kTrackFrom.y + b * kTrackBend.y + c * kTrackTo.y,
            a * kTrackFrom.z + b * kTrackBend.z + c * kTrackTo.z};
}

void LayTheTrack() {
    for (int i = 0; i < kTrackPoints; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(kTrackPoints - 1);
        const Vec3 p = TrackAt(t);
        // The heading comes from a point slightly further on. At the last point t + 0.01 is 1.01,
        // past the end, where the formula simply carries on; clamping it to 1 would leave no
        // direction to turn to.
        const Vec3 ahead = TrackAt(t + 0.01f);
        // An actor's path angle is an object's yaw: its local +z goes along
        // the track.
        const ObjectYaw yaw = ObjectYaw::ZAlong(Heading::FromDirection(ahead.x - p.x, ahead.z - p.z));
        // The path keeps only the yaw's high byte: 0x9000 becomes 0x90, stored as -112 with the
        // same bits. Pitch stays 0, so the runners are level even where the track drops.
        TrackPoints[static_cast<std::size_t>(i)] = {0, static_cast<int8_t>((yaw.Units() >> 8) & 0xFF), 0, 0, p.x, p.y, p.z};
    }
}

} // namespace

const ActorPath Ev003EDreamTrack = {kTrackPoints, TrackPoints.data()};

namespace {

constexpr int32_t kMusic = 36, kStartSound = 738;
constexpr int32_t kNormalView = 0x31C7;
constexpr uint8_t kLoop = kControlMotionLoop, kOnce = 0;
constexpr int32_t kTorvyWanders = 54, kTorvyStarts = 55, kTorvyStartled = 56;
// Entries of the libraries' action tables.
constexpr int32_t kTorvyIdle = 79, kTorvyRuns = 47, kZibexRuns = 4;
constexpr float kChaseSpeed = 0.6f;
constexpr Vec3 kZibexOnTheSlope = {-778.7f, 13.8f, 105.6f};
// Floats near 0.36, the tint's starting strength, lie about 3e-8 apart, so taking away 1e-10 gives
// back the same value.
constexpr float kHold = -1e-10f, kStill = -1e-11f; // steps too small to move the tint

TexPackTableEntry Packs[1];

Task* Torvy() { return EV_GetPlayer(0); }
Task* Zibex() { return EV_GetPlayer(kEv003EZibexSlot); }
void Place(Task* t, Vec3 at, int32_t ax, int32_t facing, int32_t az) {
    EV_SetPosition(t, at.x, at.y, at.z);
    EV_SetAngle(t, ax, facing, az);
}
// A missing task gives the origin, so Follow still has a position to work from.
Vec3 Where(Task* t) { return t != nullptr && t->work != nullptr ? t->work->position : Vec3{}; }
void Tint(float step) { EV_SetScreenFadeStep(Ev003E.tint, step); }
// The tint brightens by `up` a frame for 50 frames, then fades by `down`
// for `downFrames` and holds.
void Pulse(float up, float down, int32_t downFrames) {
    // Blocks for 50 + downFrames frames. The two halves need not cancel: 0.0027 for 50 frames adds
    // 0.135 and -0.0015 for 60 takes off 0.09, leaving the tint 0.045 stronger.
    Tint(up);
    EV_Wait(50);
    Tint(down);
    EV_Wait(downFrames);
    Tint(kStill);
}
// The camera `offset` from the task, going along with it.
void Follow(Task* t, Vec3 offset) {
    // The position is read at the moment of the call, so the character must already be in place;
    // the offset is along the world's axes and doesn't turn with him.
    const Vec3 p = Where(t);
    EV_CameraMoveA(EventCurve::Linear, 0, p.x + offset.x, p.y + offset.y, p.z + offset.z);
    EV_CameraFollowTask(t);
}

void Setting() {
    if (PlayerWork* pw = GetPlayerWork(0)) {
        Ev003E.savedUpgrades = pw->upgradeBits;
        // Marks the saved word as real. Without a player work it stays 0, and CleanUp then leaves
        // the upgrades alone.
        Ev003E.upgradesSaved = 1;
        pw->upgradeBits = static_cast<uint16_t>(pw->upgradeBits & ~kEv003EDreamlessUpgrade);
    }
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    EV_CameraPerspective(EventCurve::Cosine, 1, kNormalView);
    EV_Wait(1);
    EV_StopPlayer(0);
    SetMusic(kMusic);
    // Begins at 0.8 and barely lifts while the scene is set up; at the step of -0.005 that
    // HeWanders gives it, clearing takes about 160 frames.
    Ev003E.black = EV_CreateScreenFade(-0.001f, 0.8f, 0.0f, 0.0f, 0.0f);
    Ev003E.tint = EV_CreateScreenFade(kHold, 0.36f, 0.6f, 0.44f, 0.16f);
    EV_SetScreenFadeDepth(Ev003E.black, -1.0f);
    EV_SetScreenFadeDepth(Ev003E.tint, -1.1f);
    Place(Torvy(), {-955.6f, 9.8f, -181.6f}, 0xFFC0, 0x2800, 0xFCF7);
    EV_CreatePlayer(kEv003EZibexSlot, ZibexMain, -701.7f, 4.0f, 100.1f, 0, 0xFA00, 0);
    EV_Wait(1);
    Place(Zibex(), {-779.4f, 1.2f, -106.8f}, 0, 0x1049, 0);
}

// He wanders through the landscape and comes upon Zibex.
void HeWanders() {
    EV_SetScreenFadeStep(Ev003E.black, -0.005f);
    EventShot(EventCurve::Linear, 0, -962.1f, 13.2f, -187.0f, 0x0700, 0xA400, 0x0300);
    EventShot(EventCurve::Cosine, 80, -963.8f, 12.6f, -189.8f, 0x0933, 0xA057, 0x0300);
    EV_Wait(100);
    TorvyPlays(TorvyEvMotion(kTorvyWanders), 1.0f, kLoop, 0);
    EV_CameraMoveA(EventCurve::Linear, 0, -947.7f, 13.2f, -183.9f);
    EV_CameraLookAtTask(EventCurve::Linear, 0, Torvy(), 0.0f, 0.0f, 0.0f, 0);
    EV_Wait(5);
    EV_CameraLookAtTask(EventCurve::Cosine, 45, Torvy(), 0.0f, 3.5f, 0.0f, 0xFB00);
    EV_MoveToPointEx(Torvy(), -892.5f, 12.4f, -153.0f, 0.32f, 0.08f);
    EV_Wait(60);
    EventShot(EventCurve::Linear, 0, -867.1f, 38.5f, -159.7f, 0xF8AF, 0x7097, 0);
    EventShot(EventCurve::Cosine, 140, -867.1f, 30.6f, -161.0f, 0xF8AF, 0x7397, 0);
    Tint(0.002f);
    EV_Wait(50);
    Tint(-0.0015f);
    EV_Wait(65);
    Tint(kStill);
    EV_Wait(20);
    EV_MoveOff(Torvy());
    EV_CameraLookOff();
    Place(Torvy(), {-805.2f, 12.7f, 51.6f}, 0xFD00, 0x1208, 0xFC00);
    Place(Zibex(), kZibexOnTheSlope, 0x0B00, 0xEA00, 0);
    EventShot(EventCurve::Linear, 0, -791.6f, 14.0f, 108.0f, 0x04AF, 0x0997, 0);
    EventShot(EventCurve::Cosine, 160, -796.6f, 16.7f, 113.7f, 0x04AF, 0x0897, 0);
    EV_MoveToPointEx(Torvy(), -799.7f, 12.7f, 104.3f, 0.3f, 0.3f);
    // With the two waits after it this lasts 163 frames, just enough for the 160-frame camera move
    // above to finish.
    Pulse(0.0027f, -0.0015f, 60);
    EV_Wait(18);
    EV_Wait(35);
}

// Zibex dashes off up the slope; Torvy stares after him and runs.
void ZibexDashesOff() {
    TorvyPlays(TorvyEvMotion(kTorvyStarts), 1.0f, kOnce, 4);
    TorvyPlays(TorvyEvMotion(kTorvyStartled), 1.0f, kLoop, 0);
    EV_Wait(10);
    PlayEventSoundOneShot(kStartSound, 128, 0, 0);
    EV_MoveToPointEx(Zibex(), -825.4f, 24.3f, 109.9f, 8.0f, 4.0f);
    EV_Wait(20);
    NewFace(Torvy(), "J");
    EV_Wait(20);
    EV_Wait(20);
    // The move is called off before he is placed, or it would go on pulling him toward its old
    // goal.
    EV_MoveOff(Zibex());
    Place(Zibex(), {-839.7f, 29.8f, 167.4f}, 0xFB00, 0xCA00, 0);
    EV_ClearFaceAnim(Torvy());
    EventShot(EventCurve::Linear, 0, -791.5f, 14.0f, 105.7f, 0x069E, 0x2C02, 0x0600);
    EventShot(EventCurve::Cosine, 90, -793.7f, 20.3f, 107.2f, 0xF39E, 0x1D02, 0x0600);
    EV_Wait(90);
    EV_SetAngle(Torvy(), 0, 0xF000, 0);
    TorvyPlays(TorvyLibraryAction(kTorvyIdle), 0.4f, kLoop, 0);
    EventShot(EventCurve::Linear, 0, -784.2f, 11.7f, 98.4f, 0x0B9E, 0x5C02, 0x0400);
    EventShot(EventCurve::Cosine, 100, -788.2f, 12.6f, 92.6f, 0x0B9E, 0x5C02, 0x0400);
    EV_MoveToPointEx(Zibex(), -1086.2f, 131.7f, 373.9f, 8.0f, 2.0f);
    // Up and down cancel here, and the 100 frames match the camera move started above.
    Pulse(0.003f, -0.003f, 50);
    Place(Zibex(), kZibexOnTheSlope, 0x0B00, 0xEA00, 0);
    EventShot(EventCurve::Linear, 0, -798.7f, 18.0f, 109.8f, 0x0A9E, 0x0902, 0x0300);
    EV_CameraMoveA(EventCurve::Cosine, 90, -798.9f, 18.3f, 108.8f);
    EV_Wait(50);
    EV_Wait(40);
    EventShot(EventCurve::Cosine, 30, -793.6f, 15.3f, 101.4f, 0x099E, 0x5E02, 0x0300);
    EV_ClearMotionQueue(Torvy());
    EV_MoveToPointEx(Torvy(), -916.7f, 100.7f, 240.5f, 1.0f, 0.2f);
    EV_Wait(30);
    EV_CameraLookAtTask(EventCurve::Cosine, 40, Torvy(), 0.0f, 4.5f, 0.0f, 0);
    EV_Wait(80);
}

// The chase along the track, the camera going with one or the other.
void TheChase() {
    EV_MoveOff(Torvy());
    Place(Torvy(), {-763.7f, 9.2f, 107.3f}, 0xFB00, 0xDA00, 0);
    Place(Zibex(), {-836.7f, 24.8f, 144.9f}, 0xFB00, 0xE000, 0);
    ZibexPlays(Zibex(), ZibexLibraryAction(kZibexRuns), 1.2f, kLoop, 0);
    TorvyPlays(TorvyLibraryAction(kTorvyRuns), 1.3f, kLoop, 0);
    EV_LookAtTaskPoint(Torvy(), Zibex(), 0.0f, 5.0f, 0.0f);
    Place(Torvy(), {-1317.6f, 78.0f, -717.3f}, 0, 0x9000, 0);
    EV_MoveAlongPath(Zibex(), &Ev003EDreamTrack, kChaseSpeed, 0);
    EV_Wait(8);
    // Torvy sets off 8 frames later at the same speed, so he stays about 8 x 0.6 = 4.8 points
    // behind on the same track.
    EV_MoveAlongPath(Torvy(), &Ev003EDreamTrack, kChaseSpeed, 0);
    EV_LookOff(Zibex());
    Follow(Zibex(), {-5.0f, 7.0f, 28.0f});
    EV_CameraLookAtTask(EventCurve::Linear, 0, Zibex(), 0.0f, 5.0f, 0.0f, 0);
    EV_Wait(100);
    Follow(Zibex(), {6.0f, 8.0f, -10.0f});
    Tint(-0.0016f);
    EV_Wait(100);
    NewFace(Torvy(), "bbPPPbb");
    Follow(Torvy(), {1.0f, 5.5f, -10.0f});
    EV_CameraLookAtTask(EventCurve::Linear, 0, Torvy(), -2.0f, 5.0f, -2.5f, 0);
    EV_Wait(40);
    Follow(Zibex(), {-4.0f, 5.0f, -8.0f});
    EV_CameraLookAtTask(EventCurve::Linear, 0, Zibex(), 0.0f, 5.0f, 0.0f, 0);
    EV_Wait(50);
}

// Into the white, then the black.
void IntoTheWhite() {
    EV_CameraLookOff();
    EV_CameraFollowOff();
    // Zibex has been on the track for 298 frames, about 179 of its 212 intervals at 0.6 a frame.
    // He is taken off it and put down near its end, where the fixed shots below look.
    EV_ClearPathQueue(Zibex());
    EV_SetPosition(Zibex(), -1055.3f, 1.0f, -1433.6f);
    // The chase has thinned the tint by 0.0016 for 190 frames, about 0.3 in all, so it is faint
    // when its colour changes and then builds up as white.
    EV_SetScreenFadeColor(Ev003E.tint, 1.0f, 1.0f, 1.0f);
    Tint(0.002f);
    EventShot(EventCurve::Linear, 0, -1067.2f, 1.5f, -1423.3f, 0x0DC9, 0xD6AB, 0);
    EventShot(EventCurve::Cosine, 160, -1078.6f, 0.8f, -1438.3f, 0x0BC9, 0xDCAB, 0xFF00);
    EV_MoveToPointEx(Torvy(), -956.0f, 0.0f, -1595.8f, 0.9f, 0.2f);
    EV_MoveToPointEx(Zibex(), -963.5f, 0.0f, -1598.7f, 0.7f, 0.02f);
    EV_Wait(190);
    // From clear, black is full after about 36 of the 60 frames waited.
    EV_SetScreenFadeStep(Ev003E.black, 0.028f);
    EV_Wait(60);
    EV_CameraPerspective(EventCurve::Cosine, 1, kNormalView);
    EV_Wait(1);
}

// Torvy's upgrades come back first, whatever the dream reached.
void CleanUp() {
    // The flag keeps an unsaved zero from wiping the upgrades when the clean-up comes before
    // Setting has saved them; clearing it afterwards makes a second clean-up harmless to them.
    if (Ev003E.upgradesSaved == 1) {
        if (PlayerWork* pw = GetPlayerWork(0)) pw->upgradeBits = Ev003E.savedUpgrades;
        Ev003E.upgradesSaved = 0;
    }
    EV_CameraOff();
    EV_EnableControl();
    StopMusic();
    EV_StopPlayer(0);
    FreeTaskRef(Ev003E.tint);
    FreeTaskRef(Ev003E.black);
    EV_RemovePlayer(kEv003EZibexSlot);
    EV_ClearPathQueue(Torvy());
    EV_ClearPathQueue(Zibex());
}

} // namespace

void Ev003EMain(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev003E);
        Setting();
        HeWanders();
        ZibexDashesOff();
        TheChase();
        IntoTheWhite();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev003EHeader = {Ev003EMain, Packs};

void BindEv003E() {
    Packs[0] = {nullptr, nullptr};
    // Until this runs the track's points are all zero, though Ev003EDreamTrack already points at
    // them.
    LayTheTrack();
}
