// The last piece glows away at the end of Aerolune.
#include "events/scripts/brakklod/ev0095.h"

#include <array>

#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/event_tables.h"
#include "events/objects/effects/screen_effects.h"
#include "events/objects/effects/slots.h"
#include "events/player_control.h"
#include "events/scripts/brakklod/brakklod_scene_kit.h"
#include "events/scripts/brakklod/ev0083.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"

// Plays a scene around a bare point task, the glow, which is moved along a path worked out in
// code. BindEv0095 must run first: it smooths the few points of kWay into the 111 evenly laid
// points that Ev0095GlowPath refers to. In Play mode Ev0095Main clears the work, TheGlowAppears
// makes the glow and ItFloatsAway sends it along the path and starts the fade. Both tasks are kept
// in Ev0095, which is how CleanUp finds them to free them.
Ev0095Work Ev0095;

// All Brakklod's.
constexpr EventMessageTable<3> Ev0095Lines = EnglishInEverySlot<3>({
    "\x07" "The last piece! At last!",              // 0 voice 1132
    "\x07" "Now to make the great gem\nwhole again!", // 1 voice 1133
    "\x07" "Hey! Where are you going?",             // 2 voice 1134
});
static_assert(Ev0095Lines.AllCentred());

namespace {

// The glow's way through these points, out along -z and back in loose
// swings, sinking as it goes.
constexpr Vec3 kWay[] = {
    {0.0f, 0.0f, 0.0f},         {2.0f, -8.0f, -10.0f},    {2.6f, -9.0f, -30.0f},     {-0.594f, -9.0f, -51.702f},
    {-4.5f, -11.0f, -55.0f},    {-7.5f, -13.0f, -49.0f},  {0.0f, -15.0f, -46.0f},    {2.5f, -18.0f, -40.0f},
    {-5.0f, -20.0f, -37.0f},    {-7.5f, -23.0f, -31.0f},  {0.5f, -25.0f, -27.0f},    {-2.0f, -26.0f, -23.5f},
    {-5.233f, -23.0f, -20.373f}};
constexpr int kWayTurn = 3; // the way point that is point 50
// The glow's tilt at the start (angle bytes), eased to none by point 50.
constexpr int8_t kStartTilt[3] = {-89, 6, -128};
// Holds nothing but zeros until BindEv0095 fills it. Ev0095GlowPath keeps a pointer to this
// storage, so it must neither move nor go away while the glow is on its path.
std::array<ActorPathPoint, kEv0095PathPoints> GlowPoints;

} // namespace

const ActorPath Ev0095GlowPath = {kEv0095PathPoints, GlowPoints.data()};

namespace {

constexpr int32_t kMusic = 95, kHum = 760, kHumParameter = 88, kFirstVoice = 1132;
constexpr int32_t kStands = 82; // his library's action
constexpr uint8_t kOnce = 0, kLoop = kControlMotionLoop, kOffsetsFromStart = 2;
constexpr auto Ease = EventCurve::Cosine;

Task* Brakklod() { return BrakklodPlayer(); }
Vec3 FromHim(Vec3 d) { return BesideBrakklod(d, kEv0095At); }
void Plays(int32_t n, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Brakklod(), BrakklodEvMotion(n), BrakklodSceneTexlist(), speed, mode, blend);
}
// Starts face, voice and text together and leaves the waiting to the caller, who must also clear
// the face and take the message down.
void Says(const char* face, int32_t line) {
    EV_SetFaceAnim(Brakklod(), face);
    EV_PlayVoiceAfter(kFirstVoice + line);
    EV_MsgShow(Ev0095Lines.Line(static_cast<std::size_t>(line)));
}

void TheGlowAppears() {
    OpenSlotsFirst(1);
    SetMusic(kMusic);
    PlaceBrakklod(kEv0095At, kEv0095Heading);
    const Vec3 glow = FromHim(kEv0095GlowFrom);
    Ev0095.glow = EV_CreatePointTask(glow.x, glow.y, glow.z);
    EV_SetGroundFlags(Ev0095.glow, 0);
    EV_Wait(2);
    const Vec3 cut = FromHim({16.45f, 7.25f, -0.75f});
    EV_CameraMoveA(Ease, 0, cut.x, cut.y, cut.z);
    EV_CameraLookAtTask(Ease, 0, Brakklod(), 0.0f, 5.0f, 0.0f, 0);
    // Motion 2 plays once and motion 7, queued behind it, then loops; clearing the queue between
    // the two would lose the first.
    Plays(2, 0.5f, kOnce, 16);
    Plays(7, 0.5f, kLoop, 8);
    Says("DC", 0);
    // One frame for the voice to begin before its end is waited for.
    EV_Wait(1);
    EV_WaitVoiceEnd();
    EV_MsgFadeOut();
    EV_ClearFaceAnim(Brakklod());
    EV_Wait(1);
}

void ItFloatsAway() {
    Says("DEC", 1);
    EV_Wait(60);
    // The points are offsets from where the glow is now, and the first is zero, so it sets off
    // without a jump. The last has y -23, which brings the glow from 32 above him down to 9.
    EV_MoveAlongPath(Ev0095.glow, &Ev0095GlowPath, 0.8f, kOffsetsFromStart);
    EV_Wait(20);
    EV_ClearFaceAnim(Brakklod());
    EV_MsgFadeOut();
    EV_Wait(1);
    EV_QueueAction(Brakklod(), BrakklodLibraryAction(kStands), BrakklodSceneTexlist(), 1.0f, kOnce, 8);
    Says("AE", 2);
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(Brakklod());
    EV_MsgClose();
    EV_Wait(40);
    // He looks after it; the camera draws back beside him as he stands.
    EV_LookAtTaskPoint(Brakklod(), Ev0095.glow, 4.0f, -3.0f, 3.0f);
    EV_Wait(10);
    EV_CameraLookOff();
    const Vec3 back = FromHim({12.20f, 8.82f, -4.00f});
    const Ev0083Angles b = Ev0083BesideAngles(Brakklod(), 0x4178, 0x0280);
    EV_CameraMoveA(Ease, 100, back.x, back.y, back.z);
    EV_CameraMoveB(Ease, 100, b.x, b.y, b.z);
    EV_Wait(50);
    StartEventSound(0, kHum, kHumParameter);
    // From 0 in steps of 1/60 the white is full after 60 frames; the wait of 90 holds it for 30
    // more before the scene ends.
    Ev0095.fade = EV_CreateScreenFade(1.0f / 60.0f, 0.0f, 1.0f, 1.0f, 1.0f);
    EV_Wait(90);
}

// The level change goes on after it: he is left where the stage ended.
void CleanUp() {
    FreeTaskRef(Ev0095.fade);
    FreeEventSoundSlots();
    EV_StopPlayer(0);
    // The path is taken off while the glow's task still exists, so this goes before its
    // FreeTaskRef.
    EV_ClearPathQueue(Ev0095.glow);
    FreeTaskRef(Ev0095.glow);
    HandBackControl();
}

TexPackTableEntry Packs[1] = {{nullptr, nullptr}};

// A Catmull-Rom point of the way between `b` and `c`.
Vec3 Between(Vec3 a, Vec3 b, Vec3 c, Vec3 d, float t) {
    // One axis of the curve. At t = 0 it gives p1 and at t = 1 it gives p2, so neighbouring pieces
    // meet exactly at the way points; p0 and p3 only shape the bend. With 0, 0, 10, 10 and t = 0.5
    // the result is 5.
    const auto one = [t](float p0, float p1, float p2, float p3) {
        return 0.5f * (2.0f * p1 + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t * t +
                       (3.0f * p1 - p0 - 3.0f * p2 + p3) * t * t * t);
    };
    return {one(a.x, b.x, c.x, d.x), one(a.y, b.y, c.y, d.y), one(a.z, b.z, c.z, d.z)};
}

} // namespace

void Ev0095Main(int32_t mode) {
    if (mode == EventMode::Play) {
        // Empties the work first, so that no task of an earlier showing is taken for this one's.
        ClearEventWork(Ev0095);
        TheGlowAppears();
        ItFloatsAway();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev0095Header = {Ev0095Main, Packs};

void BindEv0095() {
    BindBrakklodSceneKit();
    // The way sampled finely, out to its turn and back; 50 points laid
    // evenly on the first stretch and 60 on the second.
    constexpr int kWays = static_cast<int>(std::size(kWay)), kPerStretch = 256;
    // 13 way points make 12 pieces of 256 samples, and one more for the very end: 3073 in all.
    // Being static, the array takes no room on the stack.
    static std::array<Vec3, (kWays - 1) * kPerStretch + 1> fine;
    int n = 0;
    for (int s = 0; s + 1 < kWays; ++s) {
        // The ends have no outer neighbour, so the end point stands in for it: for s = 0 `a`
        // equals `b`, and for s = 11 `d` equals `c`.
        const Vec3 a = kWay[s > 0 ? s - 1 : 0], b = kWay[s], c = kWay[s + 1], d = kWay[s + 2 < kWays ? s + 2 : s + 1];
        for (int k = 0; k < kPerStretch; ++k) fine[static_cast<size_t>(n++)] = Between(a, b, c, d, k / float(kPerStretch));
    }
    // k / 256 never reaches 1, so the last way point is put in by hand, at index 3072.
    fine[static_cast<size_t>(n)] = kWay[kWays - 1];
    // 3 * 256 = 768, the sample taken at t = 0 of piece 3, which is kWay[3] itself.
    const std::size_t turn = static_cast<std::size_t>(kWayTurn * kPerStretch);
    // Both calls take in the turn: the first lays points 0 to 50, the second 50 to 110. They share
    // sample 768, so they agree on point 50.
    LayPathEvenly(std::span(fine).first(turn + 1), std::span(GlowPoints).first(kEv0095PathTurn + 1));
    LayPathEvenly(std::span(fine).subspan(turn), std::span(GlowPoints).subspan(kEv0095PathTurn));
    // The tilt shrinks in whole numbers, cut towards zero: -89 at point 0 is -44 at point 25. The
    // products are worked out as int, and each quotient lies between -128 and 6, so it fits the
    // int8_t.
    for (int k = 0; k < kEv0095PathTurn; ++k) {
        ActorPathPoint& p = GlowPoints[static_cast<size_t>(k)];
        const int left = kEv0095PathTurn - k;
        p.angleX = static_cast<int8_t>(kStartTilt[0] * left / kEv0095PathTurn);
        p.angleY = static_cast<int8_t>(kStartTilt[1] * left / kEv0095PathTurn);
        p.angleZ = static_cast<int8_t>(kStartTilt[2] * left / kEv0095PathTurn);
    }
}
