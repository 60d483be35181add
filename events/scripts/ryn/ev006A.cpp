// Ryn shields Q-702 and leaves Skarnhold with Torvy.
#include "events/scripts/ryn/ev006A.h"

#include <array>

#include "characters/q702/q702.h"
#include "characters/torvy/torvy.h"
#include "characters/zibex/zibex.h"
#include "core/bind/bound_exports.h"
#include "core/bind/data_modules.h"
#include "core/flow/sound_sets.h"
#include "core/math/angles.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/event_tables.h"
#include "events/event_trace.h"
#include "events/objects/actors/joined_actors.h"
#include "events/objects/actors/murko_forms.h"
#include "events/objects/actors/ryn_scene_figures.h"
#include "events/objects/effects/event_props.h"
#include "events/objects/effects/light_effects.h"
#include "events/objects/effects/screen_effects.h"
#include "events/player_control.h"
#include "events/scripts/model_link.h"
#include "events/scripts/ryn/ryn_scene_kit.h"
#include "events/scripts/torvy/torvy_scene_kit.h"
#include "objects/common/object_helpers.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"

// Plays a longer spoken scene as blocking beats run in order by Ev006AMain, with the camera,
// motions and moves left running while the code waits. The lines go through one table that gives
// each its speaker and mouth, so a beat passes only a line number. Later beats build on where
// earlier ones left the figures, often reading a position and placing others relative to it, so
// their order matters. The last beat hands the figures to paths computed at compile time and to a
// link that carries Ryn with Torvy. CleanUp undoes the control bits, the model link and the made
// objects after a full play or a skip.
Ev006AWork Ev006A;

constexpr EventMessageTable<24> Ev006ALines = EnglishInEverySlot<24>({
    "\x07" "Stop it, both of you!",                          // 0 Ryn, voice 938
    "\x07" "Ryn?!",                                          // 1 Zibex, voice 939
    "\x07" "That's one of Graxol's robots.\nOut of my way!", // 2 Zibex, voice 940
    "\x07" "No!",                                            // 3 Ryn, voice 941
    "\x07" "He helped me get away.",                         // 4 Ryn, voice 942
    "\x07" "This robot is different.",                       // 5 Ryn, voice 943
    "\x07" "You don't have to hurt him!",                    // 6 Ryn, voice 944
    "\x07" "Ryn...",                                         // 7 Zibex, voice 945
    "\x07" "All right. I'll let him go.",                    // 8 Zibex, voice 946
    "\x07" "Skarnhold is losing height!",                    // 9 Torvy, voice 947
    "\x07" "No time! Torvy, take Ryn\nand get out of here!", // 10 Zibex, voice 948
    "\x07" "What about you?",                                // 11 Ryn, voice 949
    "\x07" "I'll catch Graxol\nbefore he gets away!",        // 12 Zibex, voice 950
    "\x07" "I knew you'd save me.\nMy hero!",                // 13 Ryn, voice 951
    "\x07" "Are you all right?",                             // 14 Ryn, voice 952
    "\x07" "It's dangerous here.",                           // 15 Ryn, voice 953
    "\x07" "Stop listening to Graxol.\nBe free!",            // 16 Ryn, voice 954
    "\x07" "Why do you help me?",                            // 17 Q-702, voice 955
    "\x07" "I promised to be your friend.\nThis is my thanks.", // 18 Ryn, voice 956
    "\x07" "Even the bird wants\nyou to be free.",           // 19 Ryn, voice 957
    "\x07" "Graxol's no one to work for.",                   // 20 Ryn, voice 958
    "\x07" "Ryn, come on!",                                  // 21 Torvy, voice 959
    "\x07" "Goodbye! Until we meet again!",                  // 22 Ryn, voice 960
    nullptr,                                                 // the list's end
});

namespace {

using namespace ryn_scene;

constexpr int kSpoken = 23;
// Goes through the text of each language slot: the 23 spoken lines must be there and start with
// the centring byte, and the last must be null. The null test comes first because the byte is read
// through that pointer.
constexpr bool SpokenLinesCentred() {
    for (const auto& slot : Ev006ALines.slots) {
        for (int k = 0; k < kSpoken; ++k) {
            if (!slot[static_cast<std::size_t>(k)] || slot[static_cast<std::size_t>(k)][0] != kCentredBlock) return false;
        }
        if (slot[kSpoken] != nullptr) return false;
    }
    return true;
}
static_assert(SpokenLinesCentred());

constexpr int32_t kSoundSet = 81, kSlots = 5, kFirstVoice = 938;
constexpr int32_t kFirstMusic = 36, kQuakeMusic = 31;
constexpr int32_t kWhirr = 1334, kQuake = 1333, kLongSound = 1800;
constexpr int32_t kSceneLens = 0x3111;
constexpr uint8_t kOnce = 0, kLoop = kControlMotionLoop;
constexpr uint8_t kPathFromHere = 2;
constexpr auto Lin = EventCurve::Linear;
constexpr auto Ease = EventCurve::Cosine;

// Her records R40-R43 (25, 32, 5, 32 frames); R41 and R43 are the same
// records in the scenes after. Zibex's Z40-Z42, Z10, Z4, Z5 (30, 31, 15,
// 60, 8, 15); Torvy's T1 (30) and T40 on his second tree (32).
enum RynRecord : int32_t { kR40 = 46, kR41 = kRynR41, kR42 = 48, kR43 = kRynR43 };
// The count restarts in the middle: kZ40 to kZ42 are 68 to 70, then kZ10, kZ4 and kZ5 are 60 to
// 62.
enum ZibexRecord : int32_t { kZ40 = 68, kZ41, kZ42, kZ10 = 60, kZ4, kZ5 };
// The two numbers belong to different tables: T1 is fetched with TorvyEvMotion, T40 with
// TorvyTree1EvMotion. Swapping the getters would pick another motion.
constexpr int32_t kTorvyT1 = 59, kTorvyT40 = 4;
constexpr int32_t kRynRuns = 44, kRynStands = 69;
constexpr int32_t kZibexStands = 1, kZibexRuns = 5, kZibexSteps = 7, kZibexReady = 123;
constexpr int32_t kQ702Stands = 0, kQ702Idle = 2, kQ702Rises = 24;

// In list order: the bird's two, Zibex's, Q-702's and Torvy's.
TexPackTableEntry Packs[6];
// The getters count on the order of the names in BindEv006A; Q702 is name 3 and Q702List returns
// entry 3.
TexList PackLists[5];
TexList* BirdList() { return &PackLists[0]; }
TexList* ZibexList() { return &PackLists[2]; }
TexList* Q702List() { return &PackLists[3]; }
TexList* TorvyList() { return &PackLists[4]; }

// Node 6 of Zibex's table, whose sibling link beat 8 points at the scene's
// own part.
ModelLinkPatch ZibexPart;

Task* Ryn() { return EV_GetPlayer(0); }
Task* Zibex() { return EV_GetPlayer(kEv006AZibexSlot); }
Task* Torvy() { return EV_GetPlayer(kEv006ATorvySlot); }
Task* Q702() { return EV_GetPlayer(kEv006AQ702Slot); }
Task* Bird() { return Ev006A.bird; }
// Gives a copy from the moment of the call, which later moves don't change. With no task or no
// work it is the origin, and a figure placed from it would land there.
Vec3 PositionOf(Task* t) { return t && t->work ? t->work->position : Vec3{}; }

void RynRec(RynRecord r, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Ryn(), RynEvMotion(r), RynTexlist(), speed, mode, blend);
}
void RynTable(int32_t entry, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Ryn(), RynLibraryAction(entry), RynTexlist(), speed, mode, blend);
}
// Records and library entries are numbered apart: ZibexRec takes a ZibexRecord, ZibexTable a plain
// table entry. Both feed the same queue.
void ZibexRec(ZibexRecord z, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Zibex(), ZibexEvMotion(z), ZibexList(), speed, mode, blend);
}
void ZibexTable(int32_t entry, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Zibex(), ZibexLibraryAction(entry), ZibexList(), speed, mode, blend);
}
void Q702Table(int32_t entry, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Q702(), Q702LibraryAction(entry), Q702List(), speed, mode, blend);
}
// Drops what is queued so that the next motion starts the queue; without it a motion is added
// behind the others.
void Fresh(Task* t) { EV_ClearMotionQueue(t); }
// The task turned as Zibex stands (his x and z angles), its heading `term`
// past his.
void TurnAsZibex(Task* t, int32_t term) {
    // Does nothing if Zibex has no task or work. His stored angle is a player yaw and is turned
    // into an event heading before `term` is added; the mask keeps it to 16 bits, so 0xC000 turned
    // by 0x8000 gives 0x4000.
    Task* z = Zibex();
    if (!z || !z->work) return;
    const auto& rot = z->work->rotation;
    EV_SetAngle(t, rot.x, Heading::FromPlayerYaw(PlayerYaw(rot.y)).Turned(term).Units() & 0xFFFF, rot.z);
}
// Sets the heading along with the place and zeroes the other two angles; where only the place
// should change, the beats call EV_SetPosition.
void At(Task* t, Vec3 p, int32_t heading) {
    EV_SetPosition(t, p.x, p.y, p.z);
    EV_SetAngle(t, 0, heading, 0);
}
void Lens(int32_t angle, uint8_t curve = Ease, int32_t frames = 1) { EV_CameraPerspective(curve, frames, angle); }
void MoveA(uint8_t curve, int32_t frames, Vec3 a) { EV_CameraMoveA(curve, frames, a.x, a.y, a.z); }
// The old look is dropped before the new one is set. `dy` lifts the aim above the target's
// position.
void LooksAt(Task* who, Task* at, float dy) {
    EV_LookOff(who);
    EV_LookAtTaskPoint(who, at, 0.0f, dy, 0.0f);
}
// Zibex runs from where he stands `dz` along z.
void ZibexRunsOn(float dz, float speed, uint8_t blend) {
    // The goal is counted from his place at the call, so a beat that wants the same run again has
    // to put him back first.
    Fresh(Zibex());
    ZibexTable(kZibexRuns, speed, kLoop, blend);
    const Vec3 p = PositionOf(Zibex());
    EV_MoveToPoint(Zibex(), p.x, p.y, p.z + dz);
}

// Who says each line and with which mouth; a few lines set the mouth
// before the voice.
struct LineSpec {
    // The player slot of the speaker: 0 Ryn, 2 Zibex, 3 Torvy and 4 Q-702, as the rows of kLines
    // show.
    int32_t slot;
    // Null for a line with no mouth movement; faceFirst has no effect then.
    const char* face;
    bool faceFirst;
};
// Rows stand in line order, so row 9, slot 3 with "FED", is Torvy's line on voice 947.
constexpr LineSpec kLines[kSpoken] = {
    {0, "F", true},      {2, "E", true},      {2, "FFFFF", false}, {0, "E", true},    {0, "ECDCD", false},
    {0, "ECDCD", false}, {0, "FEF", true},    {2, "E", false},     {2, "DED", false}, {3, "FED", false},
    {2, "FCE", false},   {0, "D", false},     {2, "FCEDEC", false}, {0, "GGGP", true}, {0, nullptr, false},
    {0, nullptr, false}, {0, "EDCDE", false}, {4, nullptr, false}, {0, nullptr, false}, {0, "EDCP", false},
    {0, "EDCP", false},  {3, "EDC", false},   {0, "GEP", false},
};
Task* SpeakerOf(int line) { return EV_GetPlayer(kLines[line].slot); }
// Returns at once with the voice running and the window open. The caller waits, stops the mouth
// and closes the window, or uses SayOut or SayAndClose.
void Say(int line) {
    const LineSpec& l = kLines[line];
    if (l.face && l.faceFirst) Face(SpeakerOf(line), l.face);
    EV_PlayVoiceAfter(kFirstVoice + line);
    if (l.face && !l.faceFirst) Face(SpeakerOf(line), l.face);
    EV_MsgShow(Ev006ALines.Line(static_cast<std::size_t>(line)));
}
// The line's voice waited out after `first` frames; the mouth stops.
void SayOut(int line, int32_t first) {
    Say(line);
    EV_Wait(first);
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(SpeakerOf(line));
}
void SayAndClose(int line, int32_t first) {
    SayOut(line, first);
    EV_MsgClose();
}

// Takes control from the player, makes the figures and gives them their first poses. Positions are
// set before the wait, motions and looks after it, when the new tasks have had a frame to run.
void Opening() {
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    EV_Wait(1);
    LoadSoundBank(kSoundSet);
    InitEventSoundSlots(kSlots);
    EV_StopPlayer(0);
    EV_CameraPerspective(Lin, 1, kSceneLens);
    At(Ryn(), {-55.6f, 1525.67f, 3270.19f}, 0x5878);
    EV_CreatePlayer(kEv006AZibexSlot, ZibexMain, -8.0f, 1525.69f, 3320.0f, 0, 0, 0);
    EV_CreatePlayer(kEv006ATorvySlot, TorvyMain, 8.0f, 1525.69f, 3322.0f, 0, 0, 0);
    EV_CreatePlayer(kEv006AQ702Slot, Q702Main, 0.0f, 1525.7f, 3400.0f, 0, 0x8000, 0);
    Ev006A.bird = EV_CreateJoinedActorA();
    TraceSceneMade(Ev006A.bird, SceneMade::Named, nullptr, "bird");
    // Kept about 112 units above the deck until SheUrgesHim brings the bird to Ryn.
    At(Bird(), {2.82f, 1638.08f, 3195.52f}, 0);
    EV_Wait(1);

    Fresh(Ryn());
    RynTable(kRynStands, 1.0f, kLoop, 0);
    Fresh(Zibex());
    ZibexTable(kZibexReady, 1.0f, kLoop, 0);
    Fresh(Torvy());
    EV_QueueAction(Torvy(), TorvyEvMotion(kTorvyT1), TorvyList(), 1.0f, kLoop, 0);
    Fresh(Q702());
    Q702Table(kQ702Idle, 1.0f, kLoop, 0);
    EV_SetGroundFlags(Bird(), 0);
    EV_QueueAction(Bird(), RynSceneFigureSlots.deckBird[0], BirdList(), 1.0f, kLoop, 1);
    const Vec3 q = PositionOf(Q702());
    // The glints are made at the robot's place as it is now; they are freed in the next beat
    // before he is moved.
    EV_CreateGlints(q.x, q.y, q.z, 4);
    LooksAt(Torvy(), Q702(), 6.0f);
    LooksAt(Zibex(), Q702(), 6.0f);
    SetMusic(kFirstMusic);
    LooksAt(Ryn(), Q702(), 6.0f);
}

// Beats 1 to 5: the robot; Zibex charges at it; Ryn runs in.
void ZibexCharges() {
    Lens(0x1C72);
    Cut({-58.47f, 1530.72f, 3256.29f}, 0x200, 0x8700, 0, Ease);
    EV_Wait(10);
    MoveA(Lin, 80, {-2.34f, 1530.72f, 3245.95f});
    EV_Wait(60);
    PlayEventSoundOneShot(kWhirr, 0, 0, 0);
    EV_Wait(20);

    Cut({-45.58f, 1529.58f, 3428.98f}, 0x680, 0xEDB3, 0);
    Glide(70, {-18.04f, 1529.57f, 3437.03f}, 0x680, 0xF3B3, 0);
    EV_Wait(60);
    PlayEventSoundOneShot(kWhirr, 0, 0, 0);
    EV_Wait(40);
    EV_FreeGlints();
    EV_LookOff(Ryn());

    // From here the charge runs along x -3.18. Zibex starts at z 3300 and runs 60 units towards
    // the robot at 3390, so a full run ends 30 short of him.
    constexpr Vec3 kZibexFrom = {-3.18f, 1525.68f, 3300.0f};
    At(Zibex(), kZibexFrom, 0);
    At(Torvy(), {-55.6f, 1525.67f, 3250.19f}, 0);
    EV_SetPosition(Q702(), -3.18f, 1525.68f, 3390.0f);
    Cut({-5.69f, 1530.97f, 3313.28f}, 0x80, 0xF3B3, 0);
    EV_Wait(30);
    Glide(45, {-13.77f, 1530.64f, 3339.05f}, 0x80, 0xEDB3, 0);
    EV_Wait(10);
    ZibexRunsOn(60.0f, 3.5f, 0);
    EV_Wait(35);
    // Put back to his start so the same run can be seen again at the new angle; the third shot
    // does this once more.
    At(Zibex(), kZibexFrom, 0);
    ZibexRunsOn(60.0f, 3.5f, 0);

    Lens(kSceneLens, Lin);
    // Moves over 0 frames set the camera at once, and the 30-frame turn that follows starts from
    // there.
    EV_CameraMoveB(Lin, 0, 0x100, 0xC000, 0);
    MoveA(Lin, 0, {-11.74f, 1530.14f, 3305.26f});
    EV_CameraMoveB(Lin, 30, 0x100, 0x8700, 0x800);
    EV_Wait(25);

    At(Zibex(), kZibexFrom, 0);
    At(Ryn(), {-63.18f, 1525.68f, 3370.0f}, 0x4000);
    Lens(0x3C72);
    ZibexRunsOn(60.0f, 3.5f, 10);
    Cut({-16.64f, 1565.87f, 3262.84f}, 0xEF00, 0x9000, 0x500);
    Glide(35, {-9.76f, 1526.92f, 3337.49f}, 0x200, 0x9000, 0x600);
    EV_Wait(30);
    // Takes over after 30 of the last glide's 35 frames, so the camera changes course without
    // coming to rest.
    Glide(15, {-9.53f, 1527.28f, 3353.3f}, 0xF00, 0x9500, 0x700);
    EV_Wait(15);
}

// Beats 6 to 10: she throws herself between them and pleads; he relents.
void SheShieldsHim() {
    // Read once and used twice: Ryn starts 20 to the side of the robot and 15 in front of him,
    // then runs those 20 units to stand between him and Zibex.
    const Vec3 q = PositionOf(Q702());
    EV_SetPosition(Ryn(), q.x - 20.0f, q.y, q.z - 15.0f);
    Cut({-27.0f, 1535.43f, 3339.28f}, 0xF00, 0x4D00, 0x700);
    MoveA(Lin, 20, {-18.15f, 1529.81f, 3373.1f});
    EV_Wait(20);
    MoveA(Lin, 50, {-17.75f, 1529.56f, 3374.68f});
    SayAndClose(0, 1);

    EV_SetPosition(Torvy(), 50.0f, 1525.69f, 3250.0f);
    Cut({64.47f, 1529.06f, 3316.8f}, 0x800, 0x5000, 0x700);
    Glide(160, {5.15f, 1529.8f, 3353.71f}, 0x600, 0x6500, 0x700);
    Fresh(Ryn());
    RynTable(kRynRuns, 2.5f, kLoop, 0);
    EV_MoveToPoint(Ryn(), q.x, q.y, q.z - 15.0f);
    At(Zibex(), {-3.18f, 1525.68f, 3270.0f}, 0);
    // From z 3270 he runs 80 to 3350. Ryn stands at 3375, so he stops 25 short of her, and his
    // later step of 10 leaves 15.
    ZibexRunsOn(80.0f, 2.5f, 0);
    EV_Wait(60);
    Fresh(Ryn());
    RynTable(kRynStands, 1.0f, kLoop, 0);
    // Half a turn from his heading, which sets her face to face with him.
    TurnAsZibex(Ryn(), 0x8000);
    // The wait is bounded by 300 frames, so the scene goes on even if he doesn't reach his goal.
    WaitMoveEndWithin(Zibex(), 300);
    ZibexTable(kZibexSteps, 0.8f, kOnce, 0);
    // Read after the wait, so the step starts from where he really stopped.
    const Vec3 z = PositionOf(Zibex());
    EV_MoveToPoint(Zibex(), z.x, z.y, z.z + 10.0f);
    MotionsEnd(Zibex);
    Fresh(Zibex());
    ZibexTable(kZibexReady, 1.0f, kLoop, 0);
    EV_Wait(30);

    Lens(kSceneLens, Lin);
    Cut({2.41f, 1534.15f, 3379.7f}, 0xF700, 0x1200, 0);
    EV_Wait(10);
    SayAndClose(1, 1);
    Say(2);
    EV_LookOff(Zibex());
    EV_Wait(10);
    // The changed link is meant for Z40 and Z41 only and is put back before he returns to the
    // ready pose. CleanUp restores it too, for a skip during the line.
    ZibexPart.Point(RynSceneFigureSlots.zibexPart);
    ZibexRec(kZ40, 1.0f, kOnce, 4);
    ZibexRec(kZ41, 1.0f, kLoop, 0);
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(Zibex());
    EV_MsgClose();
    ZibexPart.Restore();
    Fresh(Zibex());
    ZibexTable(kZibexReady, 1.0f, kLoop, 0);

    Cut({-13.62f, 1534.03f, 3348.96f}, 0xF900, 0x9300, 0);
    MoveA(Lin, 60, {-10.07f, 1532.66f, 3356.0f});
    Fresh(Ryn());
    RynRec(kR40, 1.0f, kLoop, 16);
    SayOut(3, 10);
    RynTable(kRynStands, 1.0f, kLoop, 20);
    EV_MsgClose();
    SayOut(4, 20);
    SayAndClose(5, 20);
    SayAndClose(6, 20);
    EV_Wait(10);

    const Vec3 zp = PositionOf(Zibex());
    // Torvy is placed from where Zibex stands, 40 to the side and 10 behind, and so stays in the
    // picture wherever the step ended.
    EV_SetPosition(Torvy(), zp.x - 40.0f, zp.y, zp.z - 10.0f);
    TurnAsZibex(Torvy(), 0x3000);
    LooksAt(Torvy(), Zibex(), 6.0f);
    Cut({1.31f, 1526.14f, 3370.95f}, 0x1300, 0x1100, 0, Ease);
    MoveA(Ease, 60, {-1.59f, 1529.74f, 3364.41f});
    EV_Wait(60);
    SayAndClose(7, 20);
    ZibexTable(kZibexStands, 1.0f, kLoop, 32);
    EV_Wait(60);
    Say(8);
    EV_Wait(20);
    EV_WaitVoiceEnd();
    EV_MsgClose();
    EV_ClearFaceAnim(Zibex());
}

// A shake of the camera's pitch: each move over `frames`, three frames apart.
void Shake(std::initializer_list<int32_t> pitches, int32_t heading, int32_t roll, int32_t frames = 4,
           bool lastWaits = true) {
    // With 4-frame moves and 3-frame waits, each swing is taken over one frame before it is done,
    // so the camera doesn't rest between them.
    std::size_t k = 0;
    for (int32_t pitch : pitches) {
        EV_CameraMoveB(Lin, frames, pitch, heading, roll);
        // Only the last pitch can go without its wait, as the count is raised before the test.
        // Twelve pitches with lastWaits false take 11 x 3 = 33 frames.
        if (++k < pitches.size() || lastWaits) EV_Wait(3);
    }
}

// Beat 11: the deck shakes.
void TheDeckShakes() {
    // The shaking dies down through the beat: the pitch first swings by 0xE00 (0x480 to 0x1280),
    // then by 0x500, and at the end by 0x100.
    constexpr int32_t kH = 0x5D00, kR = 0x500, kLow = 0x480, kHigh = 0x1280;
    Cut({25.39f, 1527.59f, 3344.71f}, kLow, kH, kR);
    MoveA(Lin, 120, {11.44f, 1529.77f, 3352.92f});
    Shake({kHigh}, kH, kR);
    // Slot 0 goes on sounding through the following beats until TheyFlyOff stops it, so they must
    // leave that slot alone.
    StartEventSound(0, kQuake, kLongSound);
    StopMusic();
    ZibexRec(kZ42, 1.0f, kLoop, 4);
    RynRec(kR41, 1.0f, kLoop, 8);
    Shake({kLow, kHigh, kLow, kHigh}, kH, kR);
    SetMusic(kQuakeMusic);
    StartRumbleTimed(0, 3);
    Shake({kLow, kHigh, kLow, kHigh, kLow}, kH, kR);
    Shake({kHigh, kLow, kHigh, kLow, kHigh}, kH, kR, 5);
    SetEventSoundParamA(0, -30, 1);
    // The same two records are queued again at half speed, so the figures calm down along with the
    // camera.
    ZibexRec(kZ42, 0.5f, kLoop, 0);
    RynRec(kR41, 0.5f, kLoop, 0);
    Shake({kLow, 0x980, kLow, 0x980, kLow}, kH, kR);
    Shake({0x580, kLow, 0x580, kLow, 0x580, kLow, 0x580, kLow, 0x580, kLow}, kH, kR);
    SetEventSoundParamA(0, -70, 21);
    // No wait after the last swing: the next beat starts with a cut that takes the camera over.
    Shake({0x580, kLow, 0x580, kLow, 0x580, kLow, 0x580, kLow, 0x580, kLow, 0x580, kLow}, kH, kR, 4, false);
}

// Beats 12 to 16: Skarnhold sinks; Zibex sends them off and runs after Graxol.
void ZibexRunsOff() {
    // The swing is 0x100 here, the same as at the end of the last beat, so the trembling carries
    // on over the cut.
    constexpr int32_t kH = 0x1500, kLow = 0xF680, kHigh = 0xF780;
    Fresh(Zibex());
    ZibexTable(kZibexStands, 1.0f, kLoop, 0);
    Cut({-35.19f, 1532.11f, 3359.06f}, kHigh, kH, 0);
    MoveA(Lin, 60, {-33.26f, 1532.94f, 3362.46f});
    Shake({kLow, kHigh, kLow, kHigh, kLow, kHigh, kLow, kHigh, kLow, kHigh}, kH, 0);
    Say(9);
    Shake({kLow, kHigh, kLow, kHigh}, kH, 0);
    EV_CameraMoveB(Lin, 0, kLow, kH, 0);
    EV_Wait(3);
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(Torvy());
    Glide(40, {6.01f, 1530.3f, 3369.13f}, 0x80, 0x2A00, 0);
    EV_MsgClose();
    ZibexRec(kZ10, 0.4f, kOnce, 3);
    EV_Wait(30);
    Say(10);
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(Zibex());
    EV_MsgClose();

    Cut({-6.71f, 1530.29f, 3368.06f}, 0x880, 0x9800, 0);
    Fresh(Ryn());
    RynTable(kRynStands, 1.0f, kLoop, 0);
    SayAndClose(11, 1);
    EV_LookOff(Zibex());
    EV_Wait(10);
    EV_LookAtTaskPoint(Zibex(), Ryn(), 0.0f, 8.0f, 0.0f);
    // Z4 plays once and leads into Z5, which loops until his run clears the queue.
    ZibexRec(kZ4, 1.0f, kOnce, 8);
    ZibexRec(kZ5, 1.0f, kLoop, 0);

    Cut({7.12f, 1531.76f, 3383.06f}, 0x80, 0x1100, 0);
    // Narrows slowly over 120 frames while he speaks; the scene's lens is put back after his line,
    // before the next cut.
    Lens(0x271C, Lin, 120);
    Say(12);
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(Zibex());
    EV_MsgClose();
    EV_LookOff(Zibex());
    Lens(kSceneLens, Lin);
    EV_Wait(1);

    Cut({12.35f, 1542.55f, 3384.94f}, 0xF580, 0x1100, 0x500);
    MoveA(Lin, 120, {36.64f, 1558.34f, 3439.73f});
    Fresh(Zibex());
    ZibexTable(kZibexRuns, 2.5f, kLoop, 10);
    const Vec3 z = PositionOf(Zibex());
    EV_MoveToPoint(Zibex(), z.x - 80.0f, z.y, z.z - 240.0f);
    EV_LookAtTaskPoint(Ryn(), Zibex(), 0.0f, 6.0f, 0.0f);
    EV_Wait(60);
    EV_RemovePlayer(kEv006AZibexSlot);

    // Her look was tied to Zibex's task, so it is dropped right after he is removed, with no frame
    // in between.
    EV_LookOff(Ryn());
    EV_LookOff(Torvy());
    EV_LookAlong(Ryn(), -83.09f, 1525.68f, 3119.04f);
    Lens(0x1555, Lin);
    Cut({-16.13f, 1529.58f, 3361.68f}, 0x880, 0xA014, 0);
    Glide(80, {-2.88f, 1529.58f, 3355.73f}, 0x880, 0x7D14, 0, Ease);
    EV_Wait(80);
    SayAndClose(13, 1);
    // The robot's idle motion at three times its speed shows him stirred; the next beat sets it
    // back to 1.0 as Ryn speaks to him.
    Q702Table(kQ702Idle, 3.0f, kLoop, 0);
    Lens(0x2000, Ease, 10);
    Glide(10, {-2.7f, 1529.6f, 3347.5f}, 0xA80, 0x7F14, 0, Ease);
    EV_Wait(30);
    EV_LookAlong(Ryn(), -3.18f, 1550.68f, 3200.0f);
    EV_Wait(45);
}

// Beats 17 to 25: she urges the robot to free itself; farewells.
void SheUrgesHim() {
    Cut({18.81f, 1528.25f, 3344.6f}, 0x580, 0x6E14, 0);
    LooksAt(Ryn(), Q702(), 12.0f);
    // Sets her 30 units in front of the robot, who has stood at z 3390 since the charge.
    At(Ryn(), {-3.18f, 1525.68f, 3360.0f}, 0);
    MoveA(Ease, 120, {10.87f, 1528.25f, 3340.77f});
    EV_Wait(15);
    Say(14);
    Q702Table(kQ702Idle, 1.0f, kLoop, 0);
    EV_Wait(40);
    EV_WaitVoiceEnd();

    Cut({-23.96f, 1527.03f, 3405.88f}, 0x487, 0xEC14, 0);
    MoveA(Lin, 500, {-17.89f, 1528.47f, 3394.47f});
    SayOut(15, 1);
    SayOut(16, 40);

    Cut({-14.95f, 1527.19f, 3334.82f}, 0x880, 0x8B14, 0);
    Glide(300, {-28.73f, 1527.19f, 3342.69f}, 0x880, 0x9D14, 0);
    EV_Wait(10);
    Q702Table(kQ702Idle, 3.0f, kLoop, 0);
    Say(17);
    EV_Wait(30);
    Q702Table(kQ702Idle, 1.0f, kLoop, 0);

    Cut({0.04f, 1532.59f, 3370.8f}, 0xFD80, 0x1014, 0);
    MoveA(Lin, 90, {-0.74f, 1532.4f, 3368.03f});
    EV_WaitVoiceEnd();
    EV_MsgClose();
    // Checked by hand and not through PositionOf, whose fallback would send the bird to the
    // origin.
    if (Task* r = Ryn(); r && r->work && Bird() && Bird()->work) {
        EV_SetPosition(Bird(), r->work->position.x, r->work->position.y, r->work->position.z);
        TurnAsRyn(Bird(), 0);
    }
    Fresh(Ryn());
    RynRec(kR42, 1.0f, kLoop, 0);

    Cut({-1.01f, 1532.36f, 3360.95f}, 0xD80, 0x7914, 0);
    MoveA(Lin, 120, {-2.44f, 1535.29f, 3369.34f});
    Say(18);
    EV_Wait(20);
    EV_WaitVoiceEnd();
    EV_MsgClose();
    Cut({1.74f, 1535.99f, 3373.74f}, 0xF280, 0x1114, 0);
    MoveA(Lin, 100, {0.59f, 1535.02f, 3371.14f});
    Say(19);
    EV_Wait(10);
    EV_WaitVoiceEnd();
    EV_MsgClose();
    Cut({16.14f, 1530.8f, 3342.16f}, 0x380, 0x6814, 0);
    MoveA(Lin, 200, {28.83f, 1528.82f, 3323.08f});
    Say(20);
    EV_Wait(40);
    Q702Table(kQ702Stands, 0.5f, kLoop, 16);
    EV_Wait(40);
    Cut({-32.06f, 1528.37f, 3342.32f}, 0x780, 0x5314, 0);
    MoveA(Lin, 90, {-30.26f, 1528.37f, 3345.88f});
    Say(21);
    EV_Wait(30);
    EV_WaitVoiceEnd();
    EV_MsgClose();
    Cut({42.19f, 1527.97f, 3392.77f}, 0x580, 0x3214, 0);
    MoveA(Lin, 100, {48.72f, 1527.03f, 3395.09f});
    Say(22);
    // The farewell closes on a fixed 70 frames and not on the end of the voice, so the last beat
    // can start under it.
    EV_Wait(70);
    EV_MsgClose();
}

// Beats 26 and 27: Torvy flies off with her; Q-702 rises away; black.
void TheyFlyOff() {
    Lens(0x2AAB, Ease, 80);
    Glide(80, {8.21f, 1527.15f, 3343.2f}, 0x980, 0x6F14, 0);
    EV_Wait(40);
    // CleanUp takes this back with EV_ClearCollisionEntryBit.
    EV_SetCollisionEntryBits(Ryn());
    EV_SetPosition(Torvy(), -5.05f, 1525.68f, 3311.0f);
    EV_Wait(1);
    // Ground flags go off for the three who leave the deck before their flights begin.
    for (Task* t : {Ryn(), Torvy(), Q702()}) EV_SetGroundFlags(t, 0);
    const Vec3 q = PositionOf(Q702());
    EV_CreateSpinFxSource(q.x, q.y, q.z);
    // Both flights are given at once: the turn out from the deck at speed 0.6, then the straight
    // part at 2.0.
    EV_MoveAlongPath(Torvy(), &Ev006AFlightOut, 0.6f, kPathFromHere);
    EV_MoveAlongPath(Torvy(), &Ev006AFlightAway, 2.0f, kPathFromHere);
    EV_Wait(30);
    Fresh(Torvy());
    EV_QueueAction(Torvy(), TorvyTree1EvMotion(kTorvyT40), TorvyList(), 1.0f, kLoop, 0);
    EV_Wait(10);
    Fresh(Ryn());
    RynRec(kR43, 1.0f, kLoop, 0);
    FreeTaskRef(Ev006A.bird);
    EV_Wait(5);
    // Set on Torvy's work, which is why CleanUp clears it before it removes him.
    if (Task* t = Torvy(); t && t->work) TorvyControlBits(t->work) |= kTorvyEventRotors;
    // From here Ryn is carried by Torvy, so a camera that looks at her follows his flight. Her
    // motion and the bird's removal come first.
    StartCarryLink6A();
    EV_CameraLookOff();
    EV_Wait(16);
    EV_CameraLookAtTask(Ease, 1, Ryn(), 0.0f, 0.0f, 0.0f, 0);
    EV_Wait(22);
    EV_CameraLookOff();
    MoveA(Lin, 55, {-93.03f, 1635.66f, 3375.8f});
    EV_CameraLookAtTask(Ease, 30, Ryn(), 0.0f, 4.0f, 0.0f, 0);
    EV_Wait(55);
    MoveA(Ease, 37, {-142.16f, 1628.35f, 3386.73f});
    EV_Wait(25);
    Q702Table(kQ702Rises, 1.0f, kLoop, 16);
    EV_Wait(11);
    EV_SetSpinFxSourceMode(1);
    // The tracking look is dropped because the glide sets the camera's angles itself.
    EV_CameraLookOff();
    Glide(45, {-141.63f, 1623.64f, 3358.01f}, 0xEDE6, 0xB33A, 0);
    EV_Wait(15);
    EV_MoveAlongPath(Q702(), &Ev006AQ702Rises, 0.7f, kPathFromHere);
    EV_Wait(35);
    EV_SetSpinFxSourceMode(0);
    EV_Wait(75);

    Lens(0x382E, Lin);
    EV_Wait(1);
    Cut({-215.96f, 1616.45f, 3405.18f}, 0xFCE6, 0x2B3A, 0x100, Ease);
    MoveA(Ease, 250, {-178.91f, 1619.46f, 3412.29f});
    // Q-702 is removed only after the cut to the next view, so he doesn't vanish in sight.
    EV_RemovePlayer(kEv006AQ702Slot);
    StopEventSound(0);
    EV_Wait(150);
    Ev006A.fade = EV_CreateScreenFade(1.0f / 60.0f, 0.2f, 0.0f, 0.0f, 0.0f);
    EV_Wait(90);
    // Frees the link while Ryn and Torvy are both still there, as CleanUp does too.
    FreeTaskRef(Ev006A.link);
    EV_Wait(1);
}

void CleanUp() {
    // Has to come before the players are removed, since the bits live in Torvy's work.
    if (Task* t = Torvy(); t && t->work) TorvyControlBits(t->work) &= ~(kTorvyEventRotors | kTorvyEventNoMorph);
    EV_CameraOff();
    EV_EnableControl();
    FreeTaskRef(Ev006A.fade);
    ZibexPart.Restore();
    EV_ClearCollisionEntryBit(Ryn());
    // The carry link works on Ryn and Torvy, so it goes before his slot does.
    FreeTaskRef(Ev006A.link);
    EV_StopPlayer(0);
    // A full play has already removed Zibex and Q-702; the loop takes them again for a skip that
    // came before that.
    for (int32_t slot : {kEv006AZibexSlot, kEv006ATorvySlot, kEv006AQ702Slot}) EV_RemovePlayer(slot);
    FreeTaskRef(Ev006A.bird);
    EV_FreeSpinFxSource();
    EV_FreeGlints();
    FreeEventSoundSlots();
}

// The paths, ours between the ends given: each point (heading byte, x, y,
// z) from the start.
template <std::size_t N, class F>
constexpr std::array<ActorPathPoint, N> PathOf(F at) {
    // Divides by N - 1 so the first point gets t = 0 and the last exactly 1; N must therefore be
    // at least 2. With 240 points, number 120 gets 120/239, just over half.
    std::array<ActorPathPoint, N> out{};
    for (std::size_t i = 0; i < N; ++i) out[i] = at(static_cast<float>(i) / static_cast<float>(N - 1));
    return out;
}
// Eases from 0 to 1, slow at both ends: 0.25 gives about 0.156 and 0.5 gives 0.5. Meant for t from
// 0 to 1.
constexpr float Ease01(float t) { return t * t * (3.0f - 2.0f * t); }
// Out from the deck in a climbing turn, level from half-way.
constexpr auto kFlightOut = PathOf<240>([](float t) {
    // The climb uses up its ease in the first half: at t = 0.25 it is at 0.5, or 38.22 units, and
    // from t = 0.5 it holds the full 76.44.
    const float climb = t < 0.5f ? Ease01(2.0f * t) : 1.0f;
    // Goes from 73 through 38 half-way to 3, well within the signed byte; the cast drops the
    // fraction.
    const auto heading = static_cast<int8_t>(73.0f + (3.0f - 73.0f) * t);
    return ActorPathPoint{0, heading, 0, 0, -200.97f * Ease01(t), 76.44f * climb, 76.95f * t * (2.0f - t)};
});
// On, nearly straight.
constexpr auto kFlightAway =
    PathOf<200>([](float t) { return ActorPathPoint{0, 0, 0, 0, -427.27f * t, 11.51f * t, -62.01f * t}; });
// Q-702 rises away in an arc.
constexpr auto kQ702Rise =
    PathOf<200>([](float t) { return ActorPathPoint{0, 0, 0, 0, -184.26f * t, 320.19f * t * (2.0f - t), 0.0f}; });

} // namespace

const ActorPath Ev006AFlightOut = {static_cast<int32_t>(kFlightOut.size()), kFlightOut.data()};
// Its offsets start at zero again. Laid end to end, the two flights take Torvy about 628 along
// negative x and 88 up.
const ActorPath Ev006AFlightAway = {static_cast<int32_t>(kFlightAway.size()), kFlightAway.data()};
// Half-way he is 92.13 out but already about 240 up, three quarters of the climb, which bends the
// path into an arc.
const ActorPath Ev006AQ702Rises = {static_cast<int32_t>(kQ702Rise.size()), kQ702Rise.data()};

void ExecCarryLink6A(Task* task) { CarryOnTorvy(task, true); }

// The carried figure sits 3 units up from the link's origin. The reference is kept in the work so
// that the last beat or CleanUp can free it.
void StartCarryLink6A() { Ev006A.link = MakeCarryLink(ExecCarryLink6A, {{0.0f, 3.0f, 0.0f}, 0, 0}); }

void Ev006AMain(int32_t mode) {
    if (mode == EventMode::Play) {
        // Empties references left from an earlier run before Opening and the beats fill them.
        ClearEventWork(Ev006A);
        Opening();
        ZibexCharges();
        SheShieldsHim();
        TheDeckShakes();
        ZibexRunsOff();
        SheUrgesHim();
        TheyFlyOff();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev006AHeader = {Ev006AMain, Packs};

// Ties name k to PackLists[k] and ends the table with a null entry, the sixth place for five
// packs.
void BindEv006A() {
    constexpr const char* kNames[5] = {"VER1_WING", "VER2_WING", "ZIBEX", "Q702", "FENNO"};
    for (int k = 0; k < 5; ++k) Packs[k] = {kNames[k], &PackLists[k]};
    Packs[5] = {nullptr, nullptr};
    // The link patch gets node 6 of Zibex's object table only if the data modules are loaded,
    // otherwise null; bind after loading, or the patch has no node to work on.
    ZibexPart.Bind(AreDataModulesLoaded() ? BoundExport<ObjectNode>(DataModule::Chr, "___ZIBEX_OBJECTS", 6) : nullptr);
}
