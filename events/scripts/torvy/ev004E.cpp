// Torvy resolves to stop Graxol alone.
#include "events/scripts/torvy/ev004E.h"

#include <array>
#include <cstddef>

#include "core/bind/program_data.h"
#include "core/flow/game_state.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/objects/actors/hover_pod.h"
#include "events/objects/effects/light_effects.h"
#include "events/objects/effects/screen_effects.h"
#include "events/scripts/torvy/torvy_scene_kit.h"
#include "objects/effects/sprite_spawners.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"

// Plays one scripted scene as a straight run of calls. Play mode clears the shared work, stages
// Torvy, the pod and two puff emitters, then steps through two groups of beats in which EV_Wait
// sets the pace of camera, voice, text and motion. CleanUp mode is a separate call that frees what
// the work refers to and gives control back. Torvy's first run is a pad recording built at compile
// time and started as a thread, while his later walks are sent to points. BindEv004E fills the
// texture table that the scene's header points to.
Ev004EWork Ev004E;

// Each \x07 sits in a literal of its own because a hex escape takes in the hex digits after it:
// "\x07But" would read as \x07B followed by "ut". Say adds the index here to 804, so the order of
// the lines is also the order of the voices.
constexpr EventMessageTable<7> Ev004ELines = EnglishInEverySlot<7>({
    "\x07" "There it is!",                                   // 0 Torvy, voice 804
    "\x07" "I've got to get there\nbefore Graxol does!",      // 1 Torvy, voice 805
    "\x07" "The whole city is\ncounting on me!",              // 2 Torvy, voice 806
    "\x07" "Zibex...",                                       // 3 Torvy, voice 807
    "\x07" "I've come a long way\nsince I met up with you.",  // 4 Torvy, voice 808
    "\x07" "But I can't lean\non you forever.",               // 5 Torvy, voice 809
    "\x07" "I can do this myself!\nBring it on, Graxol!",     // 6 Torvy, voice 810
});
static_assert(Ev004ELines.AllCentred());

namespace {

constexpr uint8_t kJump = 4;

// Frame 0 at rest; 1-72 up the square toward 0xBE00 at full tilt (the stick
// swinging in from 0xDF00, wavering between 0xBA00 and 0xBF00, eased on a few
// frames and let go on the last) with two jumps, 22-27 and 44-48; a glance
// back toward 0x4000 at 88-92; at rest again to 164, the stick laid toward
// 0xC100 untilted on the last three.
constexpr std::array<PadInputRecord, 165> RunUpTheSquare() {
    // Records that nothing below writes, frames 0, 73-87 and 93-161, keep their value-initialised
    // state, which is what makes the rests between the moves.
    std::array<PadInputRecord, 165> r{};
    constexpr uint16_t kWaver[6] = {0xBE00, 0xBF00, 0xBE00, 0xBD00, 0xBA00, 0xBC00};
    r[1] = PadStep(0, 0xDF00, 5);
    r[2] = PadStep(0, 0xC200, 94);
    for (int f = 3; f <= 72; ++f) {
        const bool jump = (f >= 22 && f <= 27) || (f >= 44 && f <= 48);
        // Frame 72 gets 185, and multiples of 17 dip just under full tilt: frame 34 gives 250 + 34
        // % 5 = 254, frame 51 gives 251. Other frames hold 255.
        const uint8_t tilt = f == 72 ? 185 : (f % 17 == 0 ? static_cast<uint8_t>(250 + f % 5) : 255);
        r[static_cast<std::size_t>(f)] = PadStep(jump ? kJump : 0, kWaver[f % 6], tilt);
    }
    constexpr uint16_t kBack[5] = {0x4200, 0x3E00, 0x3D00, 0x3C00, 0x3900};
    constexpr uint8_t kBackTilt[5] = {91, 171, 250, 246, 53};
    for (int k = 0; k < 5; ++k) r[static_cast<std::size_t>(88 + k)] = PadStep(0, kBack[k], kBackTilt[k]);
    for (int f = 162; f <= 164; ++f) r[static_cast<std::size_t>(f)] = PadStep(0, 0xC100, 0);
    return r;
}
constexpr auto kRun = RunUpTheSquare();

} // namespace

// Points into kRun, whose static storage outlives the thread that reads it. The length is taken
// from the array, so a longer recording needs no second edit here.
const PadInputList Ev004ERunUpTheSquare = {kRun.data(), static_cast<uint32_t>(kRun.size())};

namespace {

constexpr int32_t kSoundSet = 92, kSoundSlots = 5, kMusic = 37, kFirstVoice = 804;
constexpr int32_t kWhoosh = 1333, kJets = 1338, kSoundFrames = 1800;
// His event records: the stand, the stumble and the deep breath
// (TorvyEvMotion37, TorvyEvMotion45 and TorvyEvMotion47).
constexpr int32_t kStands = 37, kStumbles = 45, kBreathes = 47;
constexpr uint8_t kLoop = kControlMotionLoop, kOnce = 0;
constexpr auto Lin = EventCurve::Linear;
constexpr auto Ease = EventCurve::Cosine;
constexpr Vec3 kTorvyAt = {340.0f, 0.0f, 1650.3f};

TexPackTableEntry Packs[2];

Task* Torvy() { return EV_GetPlayer(0); }
// One index picks both the voice and the text: Say(3, 0) plays voice 807 and shows "Zibex...".
// Callers that pass 0 frames wait for the voice's end and take the text down themselves.
void Say(int line, int32_t frames) {
    EV_PlayVoiceAfter(kFirstVoice + line);
    EV_MsgShowTimed(frames, Ev004ELines.Line(static_cast<std::size_t>(line)));
}
// A line with its mouth string, shown for `frames`; the face cleared after.
void Line(int line, const char* face, int32_t frames) {
    EV_SetFaceAnim(Torvy(), face);
    Say(line, frames);
    EV_ClearFaceAnim(Torvy());
}
// The emitter is returned through the caller's ref so that it lives in the scene's work, where
// CleanUp finds it. Size and velocity are skipped when the emitter has no descriptor.
void Puffs(EventTaskRef& emitter, int32_t period, float size, Vec3 velocity) {
    emitter = EV_CreateSpinFxEmitter();
    SetSpinFxEmitterPeriod(emitter, period);
    if (SpriteFxParams* d = SpinFxEmitterDesc(emitter)) {
        d->size = size;
        d->velocity = velocity;
    }
}
// One of his records in place of what he plays.
void TorvyPlaysRecord(int32_t record, float speed, uint8_t mode, uint8_t blend) {
    EV_ClearMotionQueue(Torvy());
    TorvyPlays(TorvyEvMotion(record), speed, mode, blend);
}
// Aims his look at a point dx along world x from where he is now, at his own y and z: from x
// 342.4, LookAhead(20.0f) looks at 362.4. Without a player or its work nothing happens.
void LookAhead(float dx) {
    const Task* t = Torvy();
    if (t && t->work) EV_LookAlong(Torvy(), t->work->position.x + dx, t->work->position.y, t->work->position.z);
}

void Setting() {
    StartTorvyScene(kSoundSet, kSoundSlots);
    // Raised while staging, and CleanUp leaves it alone, so the flag is set even if the scene ends
    // before its last beat.
    SetEventFlag(kEv004EFlag);
    SetMusic(kMusic);
    EV_CreateHoverPod(317.0f, 10.0f, 1374.8f, 0, 0x7800, 0);
    EV_SetPosition(Torvy(), kTorvyAt.x, kTorvyAt.y, kTorvyAt.z);
    EV_SetAngle(Torvy(), 0, 0x7800, 0);
    EventShot(Lin, 0, 312.2f, 13.2f, 1587.1f, 0xF800, 0xE300, 0);
    Puffs(Ev004E.firstPuffs, 5, 10.0f, {-30.0f, 0.0f, 0.0f});
    Puffs(Ev004E.secondPuffs, 10, 20.0f, {0.0f, 0.0f, 0.0f});
}

// Beats 1-9: Torvy runs up the square as the pod lifts off and flies.
void ThePodTakesOff() {
    EV_ClearMotionQueue(Torvy());
    EV_StartThread(0, &Ev004ERunUpTheSquare);
    // The waits from here to EV_MoveToPointEx add up to 168 frames even without the first line's
    // 60, so the recording of 165 has run out before he is sent to a point and the two don't
    // compete for him.
    EV_Wait(80);
    EventShot(Lin, 80, 328.8f, 7.0f, 1575.9f, 0xFF00, 0xF700, 0);
    EV_CameraPerspective(Lin, 80, 0x2000);
    EV_Wait(80);
    PlayEventSoundOneShot(kWhoosh, 0, 0, 0);
    // Both emitters were made in Setting without a place; each is moved to its spot when its beat
    // comes.
    EV_SetPosition(Ev004E.firstPuffs, 370.6f, 1.0f, 1360.7f);
    Line(0, "F", 60);
    StartEventSound(0, kJets, kSoundFrames);
    EV_SetHoverPodJet(HoverPodJet::ThreePuffs);
    EV_Wait(3);
    SetEventSoundParamA(0, -10, 100);
    EV_MoveHoverPodNoBob(443.1f, 22.0f, 1371.2f, 60);
    EV_Wait(5);
    EV_MoveToPointEx(Torvy(), 341.4f, 0.0f, 1372.9f, 0.0f, 0.0f);
    EV_Wait(20);
    EV_SetPosition(Ev004E.secondPuffs, 340.7f, 11.4f, 1371.9f);
    EV_Wait(5);
    SetSpinFxEmitterPeriod(Ev004E.secondPuffs, 60);
    EV_Wait(5);
    EventShot(Lin, 0, 309.0f, 11.4f, 1328.8f, 0xFD00, 0x9900, 0);
    EV_CameraPerspective(Lin, 1, 0x3111);
    EV_Wait(5);
    EV_MsgFadeOut();
    // Issued after 40 frames of waits, while the first move still has 20 of its 60 to go.
    EV_MoveHoverPodNoBob(615.6f, 17.8f, 1382.2f, 60);
    EV_CameraMoveA(Ease, 60, 330.2f, 8.7f, 1358.9f);
    EV_Wait(60);
    SetSpinFxEmitterPeriod(Ev004E.secondPuffs, 0);
    // The wait is bounded at 300 frames so that a walk that never arrives can't hold up the scene.
    // The position and angle set after the stumble put him on the exact spot that the close shots
    // below are framed on.
    WaitMoveEndWithin(Torvy(), 300);
    TorvyPlaysRecord(kStumbles, 2.0f, kOnce, 0);
    EV_WaitMotionQueueEnd(Torvy());
    StopEventSound(0);
    EV_SetPosition(Torvy(), 342.4f, 0.0f, 1371.9f);
    EV_SetAngle(Torvy(), 0, 0x4000, 0);
    TorvyPlaysRecord(kStands, 1.0f, kLoop, 8);
    EV_Wait(30);
}

// Beats 10-19: alone, he resolves to go on without Zibex and runs off.
void HeGoesAlone() {
    SetSpinFxEmitterPeriod(Ev004E.firstPuffs, 0);
    Line(1, "DADE", 60);
    EV_CameraMoveA(Ease, 120, 353.6f, 13.6f, 1361.0f);
    EV_CameraMoveB(Ease, 120, 0xEF00, 0x5F00, 0);
    LookAhead(20.0f);
    EV_Wait(40);
    Line(2, "NAANON", 60);
    EV_Wait(60);
    LookAhead(10.0f);
    EV_SetFaceAnim(Torvy(), "0");
    // The text has no time of its own: face and words stay up until voice 807 ends, and are then
    // cleared by hand.
    Say(3, 0);
    EV_Wait(1);
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(Torvy());
    EV_MsgFadeOut();
    EV_Wait(60);
    EV_SetFaceAnim(Torvy(), "VVVVVVVVVVVVVVVVVVVVVVVVVVVVVV");
    EV_LookOff(Torvy());
    TorvyPlaysRecord(kBreathes, 0.4f, kOnce, 20);
    EV_Wait(30);
    EV_LookOff(Torvy());
    EV_ClearFaceAnim(Torvy());
    EV_SetFaceAnim(Torvy(), "R");
    EV_Wait(20);
    TorvyPlaysRecord(kStands, 1.0f, kLoop, 0);
    Line(4, "CAED", 90);
    EV_Wait(60);
    EventShot(Lin, 0, 351.3f, 0.4f, 1382.4f, 0x1100, 0x2000, 0);
    EV_CameraMoveA(Lin, 200, 346.7f, 3.2f, 1377.9f);
    SetFaceFor(Torvy(), "CAED", "CE");
    Say(5, 90);
    EV_ClearFaceAnim(Torvy());
    EV_Wait(60);
    EventShot(Lin, 0, 352.5f, 0.1f, 1361.9f, 0x1100, 0x6000, 0);
    EV_CameraMoveA(Lin, 200, 346.7f, 3.8f, 1367.7f);
    EV_SetFaceAnim(Torvy(), "CEDEDC");
    Say(6, 0);
    EV_Wait(1);
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(Torvy());
    EV_MsgClose();
    EV_Wait(10);
    EventShot(Lin, 0, 306.8f, 7.1f, 1374.2f, 0xFF00, 0xC000, 0);
    // The cut above gives this glide its starting point. It is given 300 frames but 130 frames of
    // waits follow, so the camera is still moving when the scene ends.
    EventShot(Ease, 300, 208.8f, 6.3f, 1374.2f, 0x0500, 0xC000, 0);
    EV_ClearMotionQueue(Torvy());
    EV_MoveToPointEx(Torvy(), 443.5f, 12.0f, 1371.2f, 0.0f, 0.0f);
    EV_Wait(40);
    // A step of 1/60 a frame is black after 60 frames; the wait of 90 leaves 30 more in the dark.
    Ev004E.fade = EV_CreateScreenFade(1.0f / 60.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    EV_Wait(90);
}

void CleanUp() {
    EV_CameraOff();
    EV_EnableControl();
    FreeEventSoundSlots();
    EV_StopPlayer(0);
    FreeTaskRef(Ev004E.firstPuffs);
    FreeTaskRef(Ev004E.secondPuffs);
    FreeTaskRef(Ev004E.fade);
    EV_FreeHoverPod();
}

} // namespace

// The work is cleared before Setting fills it; clearing later would lose the emitters that CleanUp
// has to free. A mode other than these two does nothing.
void Ev004EMain(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev004E);
        Setting();
        ThePodTakesOff();
        HeGoesAlone();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev004EHeader = {Ev004EMain, Packs};

void BindEv004E() {
    Packs[0] = {"EV_GRAXMOBLE0", ProgramTexlist("EV_GRAXMOBLE0")};
    // The header is given the table without a count, so an entry of nulls marks its end.
    Packs[1] = {nullptr, nullptr};
}
