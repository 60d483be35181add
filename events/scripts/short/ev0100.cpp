// Zibex and Torvy reach the fortress.
#include "events/scripts/short/ev0100.h"

#include "events/event_api.h"
#include "events/event_camera.h"
#include "events/event_runtime.h"
#include "core/flow/game_state.h"
#include "events/scripts/torvy/torvy_scene_kit.h"
#include "platform/sound/music.h"

// Runs one arrival scene for two event numbers, with a row of data for each supplying voices,
// lines, faces, shots and timings. Play opens the scene and then steps through two dialogue beats.
// It looks up the pair only after Opening, because that is where the companion is made. Main
// chooses between playing and cleaning up, and clean-up needs no row because the companion always
// sits in the same slot.
constexpr EventMessageTable<3> Ev0100Lines = EnglishInEverySlot<3>({
    "\x07" "Whoa... this thing is huge!",               // 0 Zibex, voice 1513
    "\x07" "No time to gape! We have\nto find Ryn!",     // 1 Torvy, voice 1514
    "\x07" "Right! Let's go!",                            // 2 Zibex, voice 1515
});
static_assert(Ev0100Lines.AllCentred());

constexpr EventMessageTable<3> Ev0110Lines = EnglishInEverySlot<3>({
    "\x07" "Wow, what a giant ship!",                    // 0 Zibex, voice 1533
    "\x07" "Stop staring, Zibex! Ryn\nneeds us!",         // 1 Torvy, voice 1534
    "\x07" "You're right. Come on!",                      // 2 Zibex, voice 1535
});
static_assert(Ev0110Lines.AllCentred());

// Values are matched to fields by position, so they must keep the struct's order. After the
// 120-frame second shot come the 85-frame wait, then the third shot's start, angles and 210
// frames.
const SkarnholdArrivalRow kEv0100Row = {
    PairStory::Zibex, {1513, 1514, 1515}, &Ev0100Lines, true, "ICE", false, 40,
    {{26.28f, 703.27f, -1201.03f}, {0x058D, 0x7092, 0}, {50.6f, 707.2f, -1191.9f}, {0x058D, 0x7492, 0}, 120},
    85, {8.33f, 702.4f, -1066.27f}, {0x06EB, 0xF172, 0}, 210, true, "CH", 20,
};
// In this row the music starts after the companion is made, the first face is cleared whatever the
// speech language, and the two look at each other instead of at fixed points. Its third shot
// starts at the position and angles where the opening move ends.
const SkarnholdArrivalRow kEv0110Row = {
    PairStory::Torvy, {1533, 1534, 1535}, &Ev0110Lines, false, "IC", true, 60,
    {{111.0f, 1129.0f, -1873.0f}, {0xEBB4, 0x7EF7, 0}, {-170.0f, 1129.0f, -1880.0f}, {0xEBB4, 0x7FF7, 0}, 90},
    80, {-10.33f, 705.81f, -1066.96f}, {0x00FF, 0xE376, 0}, 180, false, "CF", 40,
};

namespace {

using EventCurve::Cosine;
constexpr int32_t kFirstHeld = 120, kLookHeld = 30, kAfterLastLine = 30, kActionsHeld = 40;
constexpr int32_t kFirstAFrames = 150, kFirstBFrames = 120, kThirdBFrames = 210;
constexpr int32_t kZibexStands = 1;
// Where each looks in Zibex's story: Torvy ahead along the deck, Zibex at
// Torvy's spot.
constexpr Vec3 kTorvyLooksAt = {23.39f, 699.25f, -1050.27f};
constexpr float kHeadHeight = 3.0f;

void Cut(const Vec3& a, const std::array<int32_t, 3>& b) {
    EventShot(Cosine, 0, a.x, a.y, a.z, b[0], b[1], b[2]);
}

// One index picks both the voice and the text, so the row's voices must stand in the same order as
// its lines, 0 to 2.
void Say(const SkarnholdArrivalRow& row, std::size_t k) {
    EV_PlayVoiceAfter(row.voices[k]);
    EV_MsgShow(row.lines->Line(k));
}

// Beats 1 to 3: the two on the deck, the camera drawing back from them.
void Opening(const SkarnholdArrivalRow& row) {
    EV_StopPlayer(0);
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    // The rows start the music on opposite sides of making the companion and the one-frame wait
    // after it.
    if (row.musicBeforeCompanion) SetMusic(kEv0100Music);
    MakeCompanion(row.story, kEv0100CompanionAt, kEv0100CompanionHeading);
    EV_Wait(1);
    if (!row.musicBeforeCompanion) SetMusic(kEv0100Music);
    Task* player = EV_GetPlayer(0);
    EV_SetPosition(player, kEv0100PlayerAt.x, kEv0100PlayerAt.y, kEv0100PlayerAt.z);
    EV_SetAngle(player, 0, 0, 0);
    // The cut fixes the start from which the two moves below run. They are timed apart: the angles
    // settle after 120 frames, the position after 150.
    Cut(kEv0100Opening, kEv0100OpeningAngles);
    EV_CameraMoveA(Cosine, kFirstAFrames, -10.33f, 705.81f, -1066.96f);
    EV_CameraMoveB(Cosine, kFirstBFrames, 0x00FF, 0xE376, 0);
}

// Beats 4 to 6: Zibex marvels, Torvy urges him on over the ship's length.
void TheMarvel(const SkarnholdArrivalRow& row, const SkarnholdPair& p) {
    SetFaceFor(p.zibex, "ICCCDDEEEEEEDDDDCCCDDD", row.firstFaceEnglish);
    EV_SetFaceAnim(p.torvy, "JBBLLL");
    Say(row, 0);
    EV_Wait(kFirstHeld);
    // With speech language 0 the face is cleared in both stories; otherwise only the row that asks
    // for it has it cleared, and in the other it runs on.
    if (SpeechLanguage == 0 || row.firstFaceClearedInEnglish) EV_ClearFaceAnim(p.zibex);
    TorvyQueues(p, PairMotionAction(PairMotion::TorvyEventAction), 1.0f, kPairLoop, 0);
    EV_Wait(row.torvyActionFrames);
    // The action was queued as a loop, so it is ended here by hand, after 40 frames in Zibex's row
    // and 60 in Torvy's.
    EV_ClearMotionQueue(p.torvy);
    const ArrivalShot& s = row.second;
    Cut(s.from, s.fromAngles);
    EventShot(Cosine, s.frames, s.to.x, s.to.y, s.to.z, s.toAngles[0], s.toAngles[1], s.toAngles[2]);
    Say(row, 1);
    EV_Wait(row.afterLine1);
    EV_MsgClose();
    EV_MsgFadeOut();
}

// Beats 7 to 10: back on the deck they look at each other and set off.
void TheAgreement(const SkarnholdArrivalRow& row, const SkarnholdPair& p) {
    Cut(row.thirdFrom, row.thirdFromAngles);
    // The third shot returns to the framing that opened the scene. The angles take 210 frames in
    // both rows but the position takes the row's own time, so in Torvy's row, with 180, the turn
    // goes on for 30 frames after the camera has arrived.
    EV_CameraMoveA(Cosine, row.thirdFrames, kEv0100Opening.x, kEv0100Opening.y, kEv0100Opening.z);
    EV_CameraMoveB(Cosine, kThirdBFrames, kEv0100OpeningAngles[0], kEv0100OpeningAngles[1], kEv0100OpeningAngles[2]);
    if (row.looksAtPoints) {
        EV_LookAlong(p.torvy, kTorvyLooksAt.x, kTorvyLooksAt.y, kTorvyLooksAt.z);
    } else {
        EV_LookAtTaskPoint(p.torvy, p.zibex, 0.0f, kHeadHeight, 0.0f);
    }
    EV_SetFaceAnim(p.torvy, "T");
    if (row.looksAtPoints) {
        EV_LookAlong(p.zibex, kEv0100CompanionAt.x, kEv0100CompanionAt.y, kEv0100CompanionAt.z);
    } else {
        EV_LookAtTaskPoint(p.zibex, p.torvy, 0.0f, kHeadHeight, 0.0f);
    }
    EV_Wait(kLookHeld);
    EV_SetFaceAnim(p.zibex, "R");
    // Zibex drops his look before he speaks the last line; Torvy keeps his for the 30-frame wait
    // that follows it.
    EV_LookOff(p.zibex);
    SetFaceFor(p.zibex, "CCFFFGGG", row.lastFaceEnglish);
    Say(row, 2);
    EV_Wait(kAfterLastLine);
    EV_LookOff(p.torvy);
    EV_SetFaceAnim(p.torvy, "BB");
    EV_Wait(row.beforeZibexActions);
    // The action plays once, and the looping stand queued behind it gives him something to hold
    // when it ends.
    ZibexQueues(p, PairMotionAction(PairMotion::ZibexEventActionC), 0.7f, kPairOnce, 20);
    ZibexQueues(p, ZibexLibraryAction(kZibexStands), 1.0f, kPairLoop, 5);
    EV_Wait(kActionsHeld);
    EV_ClearFaceAnim(p.zibex);
    EV_MsgFadeOut();
    // The text is faded first, and the scene then stays until the last voice is over, however long
    // that takes.
    EV_WaitVoiceEnd();
}

void Play(const SkarnholdArrivalRow& row) {
    Opening(row);
    const SkarnholdPair pair = PairOf(row.story);
    TheMarvel(row, pair);
    TheAgreement(row, pair);
}

// The companion goes; player 0 is handed back where the scene left him.
void CleanUp() {
    EV_ClearActorControl(EV_GetPlayer(0));
    EV_RemovePlayer(kPairSlot);
    EV_CameraOff();
    EV_EnableControl();
}

void Main(const SkarnholdArrivalRow& row, int32_t mode) {
    if (mode == EventMode::Play) {
        Play(row);
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

} // namespace

// The header takes a function of the mode alone, so each number gets its own entry that supplies
// its row.
void Ev0100Main(int32_t mode) { Main(kEv0100Row, mode); }
void Ev0110Main(int32_t mode) { Main(kEv0110Row, mode); }

const EventHeader Ev0100Header = {Ev0100Main, nullptr};
const EventHeader Ev0110Header = {Ev0110Main, nullptr};
