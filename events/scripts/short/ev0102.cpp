// The fortress changes its shape.
#include "events/scripts/short/ev0102.h"

#include "events/event_api.h"
#include "events/event_camera.h"
#include "events/event_runtime.h"
#include "events/scripts/torvy/torvy_scene_kit.h"
#include "platform/sound/music.h"

// Runs a four-beat dialogue scene for two event numbers, each with its own row of text, faces and
// timings. Opening makes the companion, so the pair is taken after it and passed to the beats that
// move the characters; the mockery between them needs only the row. Voices are counted up from the
// row's first one and texts from zero. The two counts keep step until one row spreads a single
// voice over two texts, and from there on its text index runs one ahead.
constexpr EventMessageTable<8> Ev0102Lines = EnglishInEverySlot<8>({
    "\x07" "Hey! The ship changed\nits shape!",             // 0 Torvy, voice 1519
    "\x07" "Now the bridge will be\nmuch harder to reach...", // 1 Zibex, voice 1520
    "\x07" "Are you even listening\nto me?",                // 2 Torvy, voice 1521
    "\x07" "Ha ha ha ha!",                                  // 3 Graxol, voice 1522
    "\x07" "The only way to me leads\nthrough Aerolune!",   // 4 Graxol, voice 1523
    "\x07" "Not that you two could\never work it out!",     // 5 Graxol, voice 1524
    "\x07" "Hah hah hah!",                                  // 6 Graxol, voice 1525
    "\x07" "Bring it on!",                                  // 7 Zibex, voice 1526
});
static_assert(Ev0102Lines.AllCentred());

constexpr EventMessageTable<9> Ev0112Lines = EnglishInEverySlot<9>({
    "\x07" "Look! The fortress has\nchanged its shape!",    // 0 Torvy, voice 1539
    "\x07" "Reaching the bridge just\ngot a lot harder.",   // 1 Zibex, voice 1540
    "\x07" "Hey, are you listening?",                       // 2 Torvy, voice 1541
    "\x07" "Ho ho ho ho!",                                  // 3 Graxol, voice 1542
    "\x07" "There is but one way\nto reach me...",          // 4 Graxol, voice 1543
    "\x07" "...and it leads through\nAerolune!",            // 5 Graxol, voice 1543
    "\x07" "Can you two solve it?\nI doubt it!",            // 6 Graxol, voice 1544
    "\x07" "Ha ha ha ha!",                                  // 7 Graxol, voice 1545
    "\x07" "Just watch us!",                                // 8 Zibex, voice 1546
});
static_assert(Ev0112Lines.AllCentred());

namespace {

// The tables have 8 and 9 lines and are therefore different types, which one pointer in the row
// could not cover. These two functions give both the same signature; the index must stay within
// the table behind it.
const char* Line0102(std::size_t k) { return Ev0102Lines.Line(k); }
const char* Line0112(std::size_t k) { return Ev0112Lines.Line(k); }

} // namespace

const SkarnholdChangeRow kEv0102Row = {
    PairStory::Zibex, 1519, Line0102, "ICDE", false, {{14.0f, 661.0f, 27.83f}, {0x0DD7, 0x7596, 0}, 80}, false, 60,
};
// With the claim split, nine texts share eight voices, 1539 to 1546. This row also starts the last
// shot while Zibex may still be speaking.
const SkarnholdChangeRow kEv0112Row = {
    PairStory::Torvy, 1539,  Line0112, "ICF", true, {{-8.9f, 660.7f, 20.77f}, {0x0ED7, 0x8896, 0x002F}, 70},
    true,             50,
};

namespace {

using EventCurve::Cosine;
using EventCurve::Linear;
constexpr int32_t kLookHeld = 60, kShown = 60, kClaimShown = 90, kClaimFirstShown = 40, kClaimSecondShown = 30;
constexpr int32_t kBeforeLibraryPose = 30, kAnswerHeld = 30, kTorvyLookHeld = 60;
constexpr int32_t kZibexStands = 1, kZibexReady = 123, kTorvyCheers = 79;
constexpr float kHeadHeight = 3.0f;
constexpr Vec3 kCloseUp = {2.18f, 661.09f, 59.3f};
constexpr std::array<int32_t, 3> kCloseUpAngles = {0x0ED7, 0x0296, 0x002F};
constexpr Vec3 kSweepFrom = {-287.82f, 527.06f, -2888.0f}, kSweepTo = {318.11f, 937.39f, -887.25f};
constexpr Vec3 kSweepLast = {-521.0f, 887.57f, -554.83f};

void Shot(uint8_t curve, int32_t frames, const Vec3& a, int32_t ax, int32_t ay, int32_t az) {
    EventShot(curve, frames, a.x, a.y, a.z, ax, ay, az);
}

// Line k shown for at least `shown` frames under `voice`.
void SayTimed(const SkarnholdChangeRow& row, int32_t voice, std::size_t k, int32_t shown) {
    EV_PlayVoiceAfter(voice);
    EV_MsgShowTimed(shown, row.line(k));
}

// Beat 1: the game camera runs on a few frames before the scene takes it.
void Opening(const SkarnholdChangeRow& row) {
    EV_SetRunning();
    EV_Wait(kEv0102OpeningWait);
    EV_StopPlayer(0);
    EV_CameraOn();
    EV_DisableControl();
    // Each character has a fixed place, and the story decides which of the two the player takes.
    // That keeps the shared shots and look points right in both: in Torvy's story the player
    // stands at Torvy's place and the companion at Zibex's.
    const bool zibexPlays = row.story == PairStory::Zibex;
    const Vec3 mine = zibexPlays ? kEv0102ZibexAt : kEv0102TorvyAt;
    const Vec3 other = zibexPlays ? kEv0102TorvyAt : kEv0102ZibexAt;
    MakeCompanion(row.story, other, 0);
    SetMusic(kEv0102Music);
    Task* player = EV_GetPlayer(0);
    EV_SetPosition(player, mine.x, mine.y, mine.z);
    EV_SetAngle(player, 0, 0, 0);
    // The companion gets a frame to itself before the next beat queues motions on the pair.
    EV_Wait(1);
}

// Beats 2 to 6: Torvy sees the change, Zibex looks up at it and frets.
void TheChange(const SkarnholdChangeRow& row, const SkarnholdPair& p) {
    ZibexQueues(p, ZibexLibraryAction(kZibexStands), 1.0f, kPairLoop, 0);
    EV_LookAlong(p.zibex, kEv0102Up.x, kEv0102Up.y, kEv0102Up.z);
    Shot(Cosine, 0, {-3.17f, 661.82f, 37.33f}, 0x13D7, 0x0296, 0x002F);
    SetFaceFor(p.torvy, "ICDEE", row.torvyFirstFaceEnglish);
    EV_PlayVoiceAfter(row.firstVoice);
    EV_MsgShow(row.line(0));
    EV_Wait(kLookHeld);
    EV_LookAlong(p.torvy, kEv0102ZibexAt.x, kEv0102ZibexAt.y, kEv0102ZibexAt.z);
    // The move takes 90 frames and two waits of 60 follow, so the close-up is reached before Zibex
    // speaks.
    Shot(Cosine, 90, kCloseUp, kCloseUpAngles[0], kCloseUpAngles[1], kCloseUpAngles[2]);
    // The offset raises the aim 3 units above Torvy's position, to his head and not his feet.
    EV_LookAtTaskPoint(p.zibex, p.torvy, 0.0f, kHeadHeight, 0.0f);
    EV_Wait(kLookHeld);
    EV_SetFaceAnim(p.zibex, "T");
    EV_Wait(kLookHeld);
    EV_LookAlong(p.zibex, kEv0102Up.x, kEv0102Up.y, kEv0102Up.z);
    EV_SetFaceAnim(p.zibex, "FDDE");
    SayTimed(row, row.firstVoice + 1, 1, kShown);
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(p.zibex);
    EV_SetFaceAnim(p.torvy, "OCCC");
    SayTimed(row, row.firstVoice + 2, 2, kShown);
    EV_ClearFaceAnim(p.torvy);
}

// Beats 7 and 8: Graxol's mockery over two sweeps of the ship.
void TheMockery(const SkarnholdChangeRow& row) {
    Shot(Cosine, 0, kSweepFrom, 0xFF4C, 0x88EC, 0x0D00);
    // The angles match those of the cut above, so the camera travels past the ship without
    // turning.
    Shot(Cosine, 180, kSweepTo, 0xFF4C, 0x88EC, 0x0D00);
    SayTimed(row, row.firstVoice + 3, 3, kShown);
    if (row.claimSplit) {
        SayTimed(row, row.firstVoice + 4, 4, kClaimFirstShown);
        // No voice is started here: the one begun with the line before carries on under this text.
        // The split texts are given 40 and 30 frames, where the single one is given 90.
        EV_MsgShowTimed(kClaimSecondShown, row.line(5));
    } else {
        SayTimed(row, row.firstVoice + 4, 4, kClaimShown);
    }
    // Skips the extra text of a split claim. The voice offsets below need no such shift: the first
    // plus 5 is 1524 with text 5 in one row and 1544 with text 6 in the other.
    const std::size_t after = row.claimSplit ? 6 : 5;
    // Cutting to the first sweep's end point makes the second start exactly there, even if the
    // first has not finished.
    Shot(Cosine, 0, kSweepTo, 0xFF4C, 0x88EC, 0x0D00);
    Shot(Cosine, 240, kSweepLast, 0xFF4C, 0x88EC, 0);
    SayTimed(row, row.firstVoice + 5, after, kShown);
    SayTimed(row, row.firstVoice + 6, after + 1, kShown);
}

// Beats 9 to 12: Torvy cheers, Zibex takes up the challenge.
void TheAnswer(const SkarnholdChangeRow& row, const SkarnholdPair& p) {
    EV_LookOff(p.torvy);
    // Back to the framing that TheChange ended on, with the same point and angles.
    Shot(Cosine, 0, kCloseUp, kCloseUpAngles[0], kCloseUpAngles[1], kCloseUpAngles[2]);
    TorvyQueues(p, PairMotionAction(PairMotion::TorvyEventAction), 1.0f, kPairLoop, 0);
    EV_Wait(kBeforeLibraryPose);
    TorvyQueues(p, TorvyLibraryAction(kTorvyCheers), 1.0f, kPairLoop, 15);
    EV_SetFaceAnim(p.zibex, "FFPP");
    EV_PlayVoiceAfter(row.firstVoice + 7);
    // The last text of the row's table, index 7 of eight or 8 of nine, while the voice is the
    // first plus 7 in both.
    EV_MsgShow(row.line(row.claimSplit ? 8 : 7));
    EV_LookOff(p.zibex);
    // Two one-shot motions lead into a looping pose, so Zibex still has something to hold for the
    // rest of the scene, unless the row clears his queue below.
    ZibexQueues(p, PairMotionAction(PairMotion::ZibexEventActionA), 0.5f, kPairOnce, 16);
    ZibexQueues(p, PairMotionAction(PairMotion::ZibexEventActionB), 1.0f, kPairOnce, 16);
    ZibexQueues(p, ZibexLibraryAction(kZibexReady), 1.0f, kPairLoop, 8);
    EV_Wait(kAnswerHeld);
    EV_LookAtTaskPoint(p.torvy, p.zibex, 0.0f, kHeadHeight, 0.0f);
    EV_SetFaceAnim(p.torvy, "J");
    EV_Wait(kTorvyLookHeld);
    EV_LookOff(p.torvy);
    EV_SetFaceAnim(p.torvy, "N");
    const ChangeShot& s = row.last;
    // The voice is waited out exactly once, either before the last shot starts or after it. Both
    // ways lead to the face being cleared only when he has finished speaking.
    if (!row.lastShotBeforeVoiceEnds) EV_WaitVoiceEnd();
    Shot(Linear, s.frames, s.to, s.angles[0], s.angles[1], s.angles[2]);
    if (row.lastShotBeforeVoiceEnds) {
        EV_WaitVoiceEnd();
        EV_ClearMotionQueue(p.zibex);
    }
    EV_ClearFaceAnim(p.zibex);
    EV_LookAlong(p.zibex, kEv0102Up.x, kEv0102Up.y, kEv0102Up.z);
    EV_MsgClose();
    // In both rows this is 20 frames less than the last shot is given, 60 against 80 and 50
    // against 70. Changing one means looking at the other, and in Torvy's row the voice wait falls
    // between them too.
    EV_Wait(row.finalWait);
}

void Play(const SkarnholdChangeRow& row) {
    Opening(row);
    const SkarnholdPair pair = PairOf(row.story);
    TheChange(row, pair);
    TheMockery(row);
    TheAnswer(row, pair);
}

// The companion goes; player 0 goes back to normal play.
void CleanUp() {
    EV_StopPlayer(0);
    EV_RemovePlayer(kPairSlot);
    EV_CameraOff();
    EV_EnableControl();
}

void Main(const SkarnholdChangeRow& row, int32_t mode) {
    if (mode == EventMode::Play) {
        Play(row);
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

} // namespace

void Ev0102Main(int32_t mode) { Main(kEv0102Row, mode); }
void Ev0112Main(int32_t mode) { Main(kEv0112Row, mode); }

const EventHeader Ev0102Header = {Ev0102Main, nullptr};
const EventHeader Ev0112Header = {Ev0112Main, nullptr};
