// Graxol praises Q-702.
#include "events/scripts/q702/ev00B2.h"

#include "events/event_api.h"
#include "events/scripts/q702/q702_scene_kit.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"

// Plays a two-line scene between Graxol and the robot in three steps that must run in order: SetUp
// places both, ThePraise carries the speech and starts Graxol walking, and TheRobotTurns brings
// the robot to its closing heading. The same entry point, called in CleanUp mode, puts the robot
// there directly, so the end state does not depend on how far the steps got. Packs is reached
// through the header and handed to the scene kit by BindEv00B2.
constexpr EventMessageTable<2> Ev00B2Lines = EnglishInEverySlot<2>({
    "\x07" "Splendid work, Lantern!",                        // 0 Graxol, voice 1181
    "\x07" "I confess I had my doubts\nabout you.",          // 1 Graxol, voice 1182
});
static_assert(Ev00B2Lines.AllCentred());

namespace {

using namespace q702_scene;

constexpr int32_t kMusic = 91, kFirstVoice = 1181;
constexpr int32_t kStanding = 0; // ___Q702_ACTIONS entry 0
constexpr Vec3 kGraxolAt = {-140.36f, 0.27f, 5.44f};
constexpr int32_t kGraxolHeading = 0x5982;

TexPackTableEntry Packs[2];

void Speak(int32_t line) {
    EV_PlayVoiceAfter(kFirstVoice + line);
    EV_MsgShowTimed(0, Ev00B2Lines.Line(static_cast<std::size_t>(line)));
}

void SetUp() {
    StartQ702Scene();
    SetMusic(kMusic);
    Place(Q702(), kEv00B2At, 0xE5FF);
    EV_Wait(1);
    Q702Plays(Q702LibraryAction(kStanding), kLoop, 0, 1.0f, true);
    MakeGraxol({-162.8f, 0.21f, 22.26f}, kGraxolHeading);
    Place(Graxol(), kGraxolAt, kGraxolHeading);
    Cut({-117.88f, 21.81f, -14.69f}, 0xF1A5, 0x5C50);
}

void ThePraise() {
    GraxolPlays(Record(GraxolEventAction6), kOnce, 0, 1.0f, true);
    Speak(0);
    EV_Wait(1);
    Q702Plays(Q702LibraryAction(kStanding), kLoop, 30);
    EV_Wait(40);
    Place(Graxol(), kGraxolAt, kGraxolHeading);
    GraxolPlays(GraxolRowAction(GraxolCharAction4), kLoop, 0, 1.0f, true);
    EV_MoveToPointEx(Graxol(), -0.74f, 0.42f, 4.72f, 0.3f, 0.06f);
    Cut({-134.55f, 11.18f, -35.08f}, 0, 0x80F2);
    Speak(1);
    EV_Wait(30);
}

void TheRobotTurns() {
    Q702Plays(Record(Q702EventAction2), kOnce, 16);
    EV_Wait(10);
    // The turn is queued to play once and has to finish before the robot is set to kEv00B2Heading
    // and returned to the standing loop; placing it earlier would change its heading in
    // mid-motion.
    EV_WaitMotionQueueEmpty(Q702());
    Place(Q702(), kEv00B2At, kEv00B2Heading);
    Q702Plays(Q702LibraryAction(kStanding), kLoop, 0);
    Cut({-88.38f, 16.06f, -20.04f}, 0xFA00, 0x50F2);
    EV_MsgClose();
    EV_Wait(50);
}

void CleanUp() {
    PlaceQ702ToStay(kEv00B2At, kEv00B2Heading);
    EV_Wait(1);
    EV_StopPlayer(0);
    EV_StopPlayer(kGraxolSlot);
    EV_RemovePlayer(kGraxolSlot);
    EV_CameraOff();
    EV_EnableControl();
}

} // namespace

void Ev00B2Main(int32_t mode) {
    if (mode == EventMode::Play) {
        SetUp();
        ThePraise();
        TheRobotTurns();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev00B2Header = {Ev00B2Main, Packs};

void BindEv00B2() { q702_scene::BindGraxolPackList(Packs); }
