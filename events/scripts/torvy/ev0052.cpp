// The close of Torvy's story, among the clouds.
#include "events/scripts/torvy/ev0052.h"

#include <array>
#include <cstddef>

#include "characters/torvy/torvy.h"
#include "characters/torvy/torvy_bound.h"
#include "characters/zibex/zibex.h"
#include "core/bind/bound_exports.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/objects/actors/murko_forms.h"
#include "events/objects/effects/camera_particles.h"
#include "events/objects/effects/movers.h"
#include "events/objects/effects/screen_effects.h"
#include "events/player_control.h"
#include "events/scripts/gub/gub_scene_kit.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"

// Plays a long closing scene for Torvy and Zibex, who is added as a second player for its length.
// The beats move the two along paths of points, cut and glide the camera around them, and hide
// changes of place behind full-screen fades. BindEv0052 lays out the path points and binds the
// motion records, so it has to run before Play. The work holds three fades and Torvy's saved
// collision bytes, which CleanUp needs to put him back as he was.
Ev0052Work Ev0052;

namespace {

// Zeroed until BindEv0052 lays the points. The ActorPath objects below hold the addresses of these
// arrays, so they see the new points without being touched again.
std::array<ActorPathPoint, 117> DescentPoints{};
std::array<ActorPathPoint, 26> ApproachPoints{};
std::array<ActorPathPoint, 230> TorvysFlightPoints{};
std::array<ActorPathPoint, 201> ZibexsFlightPoints{};
constexpr std::array<ActorPathPoint, 2> kHoldPoints{};

// Hands t back unchanged, so LayWay gets a plain linear course with no easing at either end.
float Evenly(float t) { return t; }

// Frame 0 at rest; 1-48 a walk toward 0x2000 at half tilt; let go after.
constexpr std::array<PadInputRecord, 91> FewSteps() {
    std::array<PadInputRecord, 91> r{};
    // Frames 49-90 are left value-initialised, so the recording goes on for 42 frames after the
    // stick is let go.
    for (int f = 1; f <= 48; ++f) r[static_cast<std::size_t>(f)] = PadStep(0, 0x2000, 128);
    return r;
}
constexpr auto kSteps = FewSteps();

} // namespace

// The counts are written by hand in these five paths and must match the array sizes above; a
// larger one would send the reader past the end.
const ActorPath Ev0052Descent = {117, DescentPoints.data()};
const ActorPath Ev0052Approach = {26, ApproachPoints.data()};
const ActorPath Ev0052TorvysFlight = {230, TorvysFlightPoints.data()};
const ActorPath Ev0052ZibexsFlight = {201, ZibexsFlightPoints.data()};
const ActorPath Ev0052Hold = {2, kHoldPoints.data()};
const PadInputList Ev0052FewSteps = {kSteps.data(), static_cast<uint32_t>(kSteps.size())};

namespace {

constexpr int32_t kMusic = 88, kFlyingMates = 6;
constexpr uint8_t kLoop = kControlMotionLoop, kOnce = 0, kRelative = 2;
// Setting raises these two bits. The clean-up mask adds kTorvyEventNoMorph, so that bit is lowered
// too although this scene doesn't raise it.
constexpr uint8_t kSkyBits = kTorvyEventRotors | kTorvyEventPose;
constexpr uint8_t kAllSkyBits = kTorvyEventRotors | kTorvyEventNoMorph | kTorvyEventPose;
// Angles divide a full turn into 65536 steps: 69 / 360 * 65536 is about 12561.
constexpr int32_t kDegrees69 = 12561;
constexpr auto Lin = EventCurve::Linear;
constexpr auto Ease = EventCurve::Cosine;
constexpr char kLongBlink[] = "bbbbbbbbGbbbbbbPbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb";
constexpr char kBlinks26[] = "bbbbbbbbbbbbbbbbbbbbbbbbbb";

TexPackTableEntry Packs[3];
// Torvy's motions D, H and I; the seven of his second tree; Zibex's A-C.
SceneMotionRecord TorvyRecords[3];
SceneMotionRecord SecondTree[7];
SceneMotionRecord ZibexRecords[3];
// The enum values index TorvyRecords, and BindEv0052 lists the frame counts in the same order.
enum TorvyMotion { kD, kH, kI };
enum ZibexMotion { kZA, kZB, kZC };

Task* Torvy() { return EV_GetPlayer(0); }
Task* Zibex() { return EV_GetPlayer(kEv0052ZibexSlot); }
void TorvyRecord(int m, float speed, uint8_t mode, uint8_t blend) {
    TorvyPlays(TorvyRecords[m].get(), speed, mode, blend);
}
// Motion m (1-7) of his second tree.
void Second(int m, float speed, uint8_t mode, uint8_t blend) {
    // Motions are counted from 1 but stored from 0: Second(7, ...) reads SecondTree[6], and an m
    // of 0 would read before the array.
    TorvyPlays(SecondTree[m - 1].get(), speed, mode, blend);
}
void ZibexRecord(int m, float speed, uint8_t mode, uint8_t blend) {
    ZibexPlays(Zibex(), ZibexRecords[m].get(), speed, mode, blend);
}
void SkyBits(bool set, uint8_t bits) {
    Task* t = Torvy();
    if (t == nullptr || t->work == nullptr) return;
    uint8_t& word = TorvyControlBits(t->work);
    // Changes the given bits and leaves the others in the byte as they were. The casts are needed
    // because | and & work on int, and ~bits has its upper bits set there.
    word = set ? static_cast<uint8_t>(word | bits) : static_cast<uint8_t>(word & ~bits);
}
void Place(Task* t, Vec3 at, int32_t x, int32_t heading, int32_t z) {
    EV_SetPosition(t, at.x, at.y, at.z);
    EV_SetAngle(t, x, heading, z);
}
// A glide over `frames` and a wait as long.
void Glide(int32_t frames, float x, float y, float z, int32_t ax, int32_t ay, int32_t az) {
    // EventShot itself doesn't wait, so the wait after it keeps the next glide from replacing this
    // one before it arrives.
    EventShot(Lin, frames, x, y, z, ax, ay, az);
    EV_Wait(frames);
}

void Setting() {
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    // A step of 1.0 makes the screen black at once, which hides the staging below. The same fade
    // is later given a step of -1/30 and clears in 30 frames.
    Ev0052.black = EV_CreateScreenFade(1.0f, 0.1f, 0.0f, 0.0f, 0.0f);
    SetMusic(kMusic);
    EV_CreateCameraParticles(2.5f, 7);
    Place(Torvy(), {885.3f, 126.2f, 1097.6f}, 0, 0x152C, 0);
    EV_StopPlayer(0);
    SkyBits(true, kSkyBits);
    EV_Wait(1);
    EV_SetScreenFadeStep(Ev0052.black, -1.0f / 30.0f);
    EV_ClearMotionQueue(Torvy());
    Second(1, 0.9f, kLoop, 0);
    EV_SetGroundFlags(Torvy(), 0);
    EV_CreatePlayer(kEv0052ZibexSlot, ZibexMain, 860.4f, 126.2f, 1082.9f, 0, 0xCA00, 0);
    EV_MoveAlongPath(Torvy(), &Ev0052Descent, 0.5f, 0);
    EventShot(Ease, 0, 937.0f, 315.0f, 1570.1f, 0x0B75, 0x71A6, 0x0587);
    EV_CameraLookAtTask(Lin, 1, Torvy(), -0.5f, 2.0f, 0.0f, 0);
    EV_Wait(1);
    // Zibex was created at this same spot a frame ago; setting place and heading again overrides
    // whatever his first frame did to them.
    Place(Zibex(), {860.4f, 126.2f, 1082.9f}, 0, 0xCA00, 0);
    EV_CameraFollowTask(Torvy());
    EV_Wait(84);
}

// Beats 1-13: Torvy comes down beside Zibex.
void TorvyComesDown() {
    // The follow and the look-at are dropped before a fixed shot; left on, they would go on
    // steering the camera after the cut.
    EV_CameraFollowOff();
    EV_CameraLookOff();
    ZibexRecord(kZA, 0.5f, kLoop, 0);
    EventShot(Ease, 0, 812.3f, 278.9f, 1422.5f, 0x10D5, 0xA3F0, 0x0100);
    EV_CameraMoveA(Ease, 70, 811.0f, 278.9f, 1424.0f);
    EV_SetFaceAnim(Torvy(), "P");
    // Queued back to back without a wait: motion 2 plays once and leads into motion 3, which
    // loops. Motions 4 and 5 are paired the same way below.
    Second(2, 1.0f, kOnce, 0);
    Second(3, 1.0f, kLoop, 0);
    EV_Wait(38);
    EventShot(Ease, 0, 856.4f, 249.4f, 1330.6f, 0xF253, 0xDE82, 0xF600);
    EV_Wait(2);
    EV_CameraFollowTask(Torvy());
    EV_Wait(8);
    EV_CameraLookAtTask(Ease, 60, Zibex(), 0.0f, 0.0f, 0.0f, 0xF600);
    EV_Wait(50);
    EV_CameraFollowOff();
    EV_CameraLookOff();
    EV_ClearMotionQueue(Torvy());
    Second(4, 1.0f, kOnce, 0);
    Second(5, 1.0f, kLoop, 0);
    EventShot(Ease, 0, 900.7f, 172.1f, 1156.2f, 0x0E53, 0xA482, 0x0200);
    EV_CameraMoveA(Lin, 35, 887.0f, 176.8f, 1170.6f);
    EV_SetFaceAnim(Torvy(), "G");
    EV_Wait(35);
    EV_FreeCameraParticles();
    EventShot(Ease, 0, 856.4f, 141.8f, 1106.5f, 0xEE25, 0xF6B1, 0xF600);
    EV_CameraMoveA(Lin, 25, 858.9f, 136.7f, 1096.0f);
    EV_Wait(9);
    ZibexRecord(kZB, 0.5f, kLoop, 6);
    EV_LookAlong(Zibex(), 857.1f, 138.8f, 1096.6f);
    EV_Wait(10);
    EV_SetFaceAnim(Zibex(), "P");
    EV_Wait(20);
    // The descent has to be taken off first, or the path would go on moving him away from the spot
    // he is given on the next line.
    EV_ClearPathQueue(Torvy());
    Place(Torvy(), {882.1f, 126.6f, 1089.7f}, 0, 0xBEB0, 0);
    EV_ClearMotionQueue(Torvy());
    EV_Wait(4);
    Second(6, 1.0f, kLoop, 0);
    // Must come before EV_SetCollisionEntryBits, or the bytes kept would be the changed ones.
    // Zibex's are not kept, as CleanUp removes him altogether.
    SaveCollisionBytes(Torvy(), Ev0052.torvyCollision);
    EV_SetCollisionEntryBits(Torvy());
    EV_SetCollisionEntryBits(Zibex());
    EV_Wait(4);
    EV_SetAngle(Zibex(), 0, 0xBE00, 0);
    ZibexRecord(kZC, 0.5f, kLoop, 6);
    EV_LookOff(Torvy());
    EV_LookOff(Zibex());
    EventShot(Ease, 0, 860.9f, 136.9f, 1102.3f, 0xF400, 0xFFB0, 0);
    EV_CameraMoveA(Lin, 30, 861.0f, 136.1f, 1099.4f);
    EV_LookAtTaskPoint(Zibex(), Torvy(), 0.0f, 0.0f, 0.0f);
    EV_SetFaceAnim(Zibex(), "P");
    EV_Wait(10);
    // Starts close to where he was just placed: x 882.1 against the path's first point at 885.3.
    EV_MoveAlongPath(Torvy(), &Ev0052Approach, 0.7f, 0);
    EventShot(Lin, 0, 846.7f, 132.1f, 1083.4f, 0, 0xB6B0, 0);
    EV_Wait(10);
    EventShot(Lin, 30, 841.2f, 126.1f, 1089.3f, 0x1A00, 0xB8B0, 0xFB00);
    EV_Wait(10);
    Second(7, 1.0f, kLoop, 8);
    EV_Wait(25);
    EV_SetGroundFlags(Torvy(), 0);
    EV_Wait(1);
}

// Beats 14-27: the two fly side by side, glancing at each other.
void SideBySide() {
    EV_QueueAction(Zibex(), ZibexLibraryAction(kFlyingMates), ZibexTexlist(), 2.0f, kLoop, 0);
    // Both flight paths begin far from where the two are now, with Torvy's opening at x 988.8. No
    // wait lies between this and the cut below, so the jump and the cut fall in the same frame.
    EV_MoveAlongPath(Torvy(), &Ev0052TorvysFlight, 0.2f, 0);
    EV_MoveAlongPath(Zibex(), &Ev0052ZibexsFlight, 0.2f, 0);
    EV_SetFaceAnim(Torvy(), "bbbbbb");
    EventShot(Ease, 0, 983.0f, 132.1f, 753.1f, 0x0400, 0x9500, 0);
    // The glides run end to end, and the waits up to the last of them add up to 751 frames. The
    // glances and faces between are timed by their place in this chain, so a changed length shifts
    // what comes after it.
    Glide(86, 943.3f, 132.2f, 683.3f, 0x0400, 0x927C, 0);
    Glide(19, 931.9f, 131.0f, 669.3f, 0x03E9, 0x90C2, 0xFE00);
    EV_LookAtTaskPoint(Torvy(), Zibex(), 0.0f, 0.0f, 0.0f);
    EV_LookAtTaskPoint(Zibex(), Torvy(), 0.0f, 0.0f, 0.0f);
    EV_SetFaceAnim(Torvy(), "PG");
    EV_SetFaceAnim(Zibex(), "P");
    Glide(25, 909.7f, 123.6f, 661.8f, 0x0BE5, 0xA485, 0xFE00);
    // Written out instead of using Glide so that its 50 frames can be split, with Torvy looking
    // away at the halfway point.
    EventShot(Lin, 50, 867.6f, 104.0f, 644.6f, 0x104A, 0xA583, 0);
    EV_Wait(25);
    EV_LookOff(Torvy());
    EV_SetFaceAnim(Torvy(), "bbPbG");
    EV_Wait(25);
    Glide(60, 841.3f, 67.2f, 608.9f, 0x0B3B, 0xA125, 0);
    Glide(34, 829.3f, 43.8f, 588.0f, 0x136A, 0x9B0C, 0);
    EV_LookAtTaskPoint(Torvy(), Zibex(), 0.0f, 0.0f, 0.0f);
    EV_SetFaceAnim(Zibex(), "GPGP");
    Glide(38, 799.8f, 32.0f, 584.5f, 0x0722, 0x9BF1, 0xFD00);
    Glide(37, 764.7f, 10.5f, 600.6f, 0x1576, 0xAAD4, 0x0A00);
    EV_LookOff(Zibex());
    Glide(60, 717.8f, 4.0f, 622.2f, 0x1477, 0xC054, 0x0300);
    EV_LookOff(Torvy());
    EV_SetFaceAnim(Torvy(), "bbbbbb");
    Glide(50, 666.4f, -14.0f, 619.8f, 0x15EA, 0xBF7C, 0x0100);
    EV_LookAtTaskPoint(Torvy(), Zibex(), 0.0f, 0.0f, 0.0f);
    EV_SetFaceAnim(Torvy(), "GPGP");
    Glide(22, 647.4f, -29.1f, 604.4f, 0x1A36, 0xB723, 0);
    EV_LookOff(Torvy());
    EV_SetFaceAnim(Torvy(), kLongBlink);
    Glide(40, 608.6f, -24.0f, 601.9f, 0x098D, 0xC414, 0);
    Glide(22, 597.3f, -16.4f, 579.8f, 0x0A6C, 0xBEFD, 0x0300);
    Glide(33, 577.7f, 6.5f, 538.8f, 0xFC23, 0xAC25, 0);
    Glide(27, 540.7f, 10.3f, 523.8f, 0xFD28, 0xAE14, 0x0B00);
    Glide(13, 520.9f, 12.0f, 520.6f, 0x0259, 0xC1D5, 0x0500);
    Glide(23, 484.3f, 10.1f, 521.8f, 0x0259, 0xC1D5, 0x0500);
    Glide(42, 432.5f, 3.0f, 528.7f, 0x0C84, 0xB7E9, 0xEF00);
    Glide(26, 399.7f, 4.2f, 543.6f, 0x0BA7, 0xBD34, 0xF512);
    Glide(44, 340.4f, 12.1f, 548.9f, 0x0A17, 0xC6BB, 0);
    // From here the camera is tied to Torvy, and it still is when the white comes up.
    EV_CameraLookAtTask(Lin, 20, Torvy(), 0.0f, 5.0f, 0.0f, 0);
    EV_CameraFollowTask(Torvy());
    EV_Wait(58);
}

// Beats 28-38: the white, and Torvy's few steps among the clouds.
void AmongTheClouds() {
    // 50 steps of 0.02 reach full white just as the wait ends. The changes of place, motion and
    // lens below are then made out of sight.
    Ev0052.white = EV_CreateScreenFade(0.02f, 0.1f, 1.0f, 1.0f, 1.0f);
    EV_Wait(50);
    SkyBits(false, kAllSkyBits);
    EV_ClearFaceAnim(Torvy());
    // Paths and motions from the flight are cleared before the two are placed, since a path left
    // running would carry them off their new spots.
    EV_ClearPathQueue(Torvy());
    EV_ClearPathQueue(Zibex());
    EV_ClearMotionQueue(Torvy());
    EV_ClearMotionQueue(Zibex());
    Place(Zibex(), kEv0052ZibexCloud, 0xFFBA, 0x30E5, 0x0033);
    Place(Torvy(), kEv0052TorvyCloud, 0xFFBA, 0x22CB, 0x0033);
    TorvyRecord(kD, 1.0f, kLoop, 0);
    EV_CameraPerspective(Lin, 1, kDegrees69);
    EV_Wait(10);
    EV_SetAngle(Zibex(), 0xFFBA, 0x30E5, 0x0033);
    EV_Wait(50);
    EventShot(Lin, 0, 2095.6f, 187.1f, 1547.1f, 0x0FC1, 0x93BD, 0);
    // Takes 60 frames to clear the white, and the wait of 80 leaves 20 for the open view before
    // the camera moves.
    EV_SetScreenFadeStep(Ev0052.white, -1.0f / 60.0f);
    EV_Wait(80);
    EventShot(Lin, 80, 2105.8f, 189.1f, 1551.8f, 0x10DE, 0x3C69, 0);
    EV_SetFaceAnim(Torvy(), "PGAPGAPAG");
    EV_Wait(80);
    EventShot(Lin, 100, 2105.1f, 189.1f, 1558.5f, 0x10DE, 0x3469, 0xFD00);
    EV_Wait(120);
    Glide(140, 2163.3f, 157.3f, 1622.7f, 0x0DDE, 0x1B69, 0xFD00);
    EV_ClearMotionQueue(Torvy());
    EV_StartThread(0, &Ev0052FewSteps);
    EV_Wait(5);
    EventShot(Ease, 85, 2171.4f, 118.0f, 1631.0f, 0x1B6D, 0x200E, 0xFD00);
    // With the 5 frames above this makes 98, enough for the 91-frame recording to finish before
    // the next motions are queued.
    EV_Wait(93);
    EventShot(Lin, 15, 2171.3f, 124.4f, 1630.7f, 0x066D, 0x200E, 0xFD00);
    EV_SetFaceAnim(Torvy(), kBlinks26);
    TorvyRecord(kH, 1.0f, kOnce, 12);
    TorvyRecord(kI, 1.0f, kLoop, 0);
    EV_SetGroundFlags(Torvy(), 0);
    // Two zero points, taken relative to him and at speed 0, make a path that goes nowhere, so he
    // stays where his steps ended.
    EV_MoveAlongPath(Torvy(), &Ev0052Hold, 0.0f, kRelative);
    EV_Wait(50);
    // A step of 1/30 is full black after 30 frames, exactly as the last wait ends.
    Ev0052.closing = EV_CreateScreenFade(1.0f / 30.0f, 0.1f, 0.0f, 0.0f, 0.0f);
    EV_Wait(30);
}

// Mended: the clean-up gives Torvy's collision entries back the bytes they
// had, not only bit 0x10 (0x20 stayed set and left them centred on the world).
void CleanUp() {
    EV_CameraOff();
    EV_ClearMoveObjAll();
    // The entry bit is taken off first and the saved bytes are written after it, so the saved
    // state has the last word.
    EV_ClearCollisionEntryBit(Torvy());
    EV_ClearCollisionEntryBit(Zibex());
    RestoreCollisionBytes(Torvy(), Ev0052.torvyCollision);
    EV_ClearPathQueue(Torvy());
    EV_ClearPathQueue(Zibex());
    // Comes after the path queues are cleared, so that no path can move him from his final place.
    EV_SetPosition(Torvy(), kEv0052TorvyEnd.x, kEv0052TorvyEnd.y, kEv0052TorvyEnd.z);
    EV_StopPlayer(0);
    SkyBits(false, kAllSkyBits);
    EV_ClearFaceAnim(Torvy());
    // Zibex is removed after the calls above that look him up by his slot.
    EV_RemovePlayer(kEv0052ZibexSlot);
    FreeTaskRef(Ev0052.black);
    FreeTaskRef(Ev0052.white);
    FreeTaskRef(Ev0052.closing);
    EV_FreeCameraParticles();
}

} // namespace

// ClearEventWork has to run ahead of the beats because they store the fades and collision bytes
// that CleanUp reads back later.
void Ev0052Main(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev0052);
        Setting();
        TorvyComesDown();
        SideBySide();
        AmongTheClouds();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev0052Header = {Ev0052Main, Packs};

void BindEv0052() {
    Packs[0] = {"EV_SKCLOUD", ProgramTexlist("EV_SKCLOUD")};
    Packs[1] = {"ZIBEX", ZibexTexlist()};
    Packs[2] = {nullptr, nullptr};
    // Each call fills one whole array between two end points, so a path can be bent to a new place
    // by its ends alone.
    LayWay(DescentPoints, {929.5f, 318.2f, 1593.8f}, {904.2f, 172.2f, 1166.7f}, Evenly);
    LayWay(ApproachPoints, {885.3f, 131.7f, 1090.9f}, {832.0f, 133.3f, 1098.0f}, Evenly);
    LayWay(TorvysFlightPoints, {988.8f, 128.2f, 762.7f}, {187.7f, 295.2f, 343.6f}, Evenly);
    LayWay(ZibexsFlightPoints, {924.5f, 131.2f, 836.5f}, {234.8f, 16.0f, 526.2f}, Evenly);
    const bool loaded = AreDataModulesLoaded();
    // The objects are looked up only when the data modules are loaded; otherwise the records are
    // bound to null with their frame counts still given.
    ObjectNode* torvy = loaded ? CharacterBody("___FENNO_OBJECTS") : nullptr;
    ObjectNode* second = loaded ? torvy::BoundObject(1) : nullptr;
    ObjectNode* zibex = loaded ? CharacterBody("___ZIBEX_OBJECTS") : nullptr;
    constexpr uint32_t kTorvyFrames[3] = {30, 26, 5};
    // Entry k belongs to motion k + 1 of Second, so Second(2, ...) is the one with 45 frames.
    constexpr uint32_t kSecondFrames[7] = {16, 45, 2, 16, 16, 32, 32};
    for (std::size_t k = 0; k < 3; ++k) TorvyRecords[k].Bind(torvy, kTorvyFrames[k]);
    for (std::size_t k = 0; k < 7; ++k) SecondTree[k].Bind(second, kSecondFrames[k]);
    for (std::size_t k = 0; k < 3; ++k) ZibexRecords[k].Bind(zibex, 15);
}
