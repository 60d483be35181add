// The rotary room.
#include "events/scripts/q702/ev00BC.h"

#include "core/flow/game_state.h"
#include "core/flow/sound_sets.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/scripts/q702/q702_scene_kit.h"
#include "platform/sound/music.h"

// Plays the scene in which Q-702 speaks its one line in the rotary room and walks on from recorded
// stick input. Ev00BCMain runs TheRoom and then TheWalk on play, and CleanUp in its own mode; the
// waits between the calls time the camera moves. The rotary is driven through an event flag byte,
// which RequestATurn marks again and again and CleanUp resets. The walk is stored as short runs
// and unrolled at compile time into the pad list that TheWalk hands to thread 0.
constexpr EventMessageTable<1> Ev00BCLines = EnglishInEverySlot<1>({
    "\x07" "Is this the room?", // 0 Q-702, voice 1239
});
static_assert(Ev00BCLines.AllCentred());

namespace {

// The walk as runs of one stick setting: (direction, strength, passes).
struct WalkRun {
    int8_t direction;
    uint8_t strength;
    uint8_t passes;
};
constexpr WalkRun kWalkRuns[] = {
    {73, 153, 2}, {77, 153, 1}, {77, 150, 1}, {77, 156, 4}, {77, 158, 1}, {77, 154, 3}, {77, 157, 3}, {77, 154, 5},
    {77, 158, 1}, {77, 152, 1}, {79, 150, 1}, {70, 156, 1}, {70, 159, 2}, {70, 157, 1}, {70, 159, 1}, {69, 150, 1},
    {68, 153, 1}, {67, 153, 1}, {67, 155, 1}, {66, 157, 1}, {67, 157, 2}, {66, 151, 3}, {66, 157, 1}, {66, 159, 1},
    {66, 157, 1}, {66, 159, 1}, {65, 159, 1}, {66, 159, 2}, {67, 161, 1}, {67, 61, 1}, {67, 159, 1}, {67, 161, 2},
    {71, 154, 1}, {71, 156, 1}, {71, 154, 10}, {72, 163, 1}, {73, 186, 1}, {74, 188, 1}, {78, 220, 1}, {83, 236, 1},
    {84, 238, 2}, {83, 236, 3}, {83, 238, 3}, {83, 236, 1}, {83, 238, 6}, {83, 236, 1}, {83, 238, 2}, {85, 235, 1},
    {85, 237, 2}, {84, 236, 1}, {83, 236, 1}, {77, 240, 1}, {73, 247, 1}, {68, 252, 1}, {67, 0, 1}, {47, 241, 1},
    {40, 239, 1}, {40, 238, 2}, {39, 240, 2}, {40, 239, 1}, {41, 240, 1}, {41, 237, 1}, {39, 239, 1}, {26, 240, 1},
    {16, 244, 1}, {11, 246, 1}, {7, 251, 1}, {5, 253, 1}, {2, 255, 1}, {0, 255, 1}, {-3, 0, 1}, {2, 255, 1},
    {1, 255, 1}, {0, 255, 2}, {-1, 255, 6}, {0, 255, 5}, {1, 254, 3}, {2, 255, 1}, {3, 255, 1}, {4, 0, 1},
    {-3, 0, 1}, {0, 255, 1}, {1, 255, 1}, {4, 252, 1}, {9, 248, 1}, {11, 245, 1}, {13, 244, 1}, {15, 245, 1},
    {15, 241, 4}, {16, 244, 1}, {18, 242, 1}, {18, 240, 1}, {19, 242, 1}, {20, 240, 1}, {23, 240, 1}, {26, 242, 1},
    {27, 241, 1}, {27, 240, 3}, {30, 240, 1}, {0, 0, 9},
};

// The index k carries on from run to run, so {73, 153, 2} fills records 0 and 1 and {77, 153, 1}
// fills record 2. The closing {0, 0, 9} fills 157 to 165, a stick at rest.
constexpr std::array<PadInputRecord, kEv00BCWalkFrames> ExpandWalk() {
    std::array<PadInputRecord, kEv00BCWalkFrames> out{};
    std::size_t k = 0;
    for (const WalkRun& r : kWalkRuns)
        for (int n = 0; n < r.passes; ++n) out[k++] = {0, r.direction, r.strength};
    return out;
}

} // namespace

constexpr std::array<PadInputRecord, kEv00BCWalkFrames> Ev00BCWalkRecords = ExpandWalk();
const PadInputList Ev00BCWalk = {Ev00BCWalkRecords.data(), kEv00BCWalkFrames};

namespace {

// Too many passes would stop the build by writing past the array, but too few would leave zeroed
// records at the end unnoticed, so the sum is checked here.
static_assert([] {
    int total = 0;
    for (const WalkRun& r : kWalkRuns) total += r.passes;
    return total == kEv00BCWalkFrames;
}());

using namespace q702_scene;

constexpr int32_t kSoundSet = 107, kSlots = 2, kMusic = 91, kVoice = 1239, kHum = 1334;
constexpr auto Ease = EventCurve::Cosine;

TexPackTableEntry Packs[1] = {{nullptr, nullptr}};

// Adds the bit to whatever the byte holds, so a turn marked done stays marked: 0x02 becomes 0x03.
// Asking again while the bit is still set changes nothing.
void RequestATurn() { SetEventFlagByte(kEv00BCRotaryFlag, GetEventFlagByte(kEv00BCRotaryFlag) | kEv00BCTurnRequest); }

void TheRoom() {
    // The frame's start, the robot not stopped: it keeps the motion it had.
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    LoadSoundBank(kSoundSet);
    InitEventSoundSlots(kSlots);
    SetMusic(kMusic);
    Place(Q702(), kEv00BCInTheRoom, 0);
    RequestATurn();
    Cut({-0.7f, 51.4f, -8.2f}, 0xF900, 0x7F00);
    Glide(100, {0.2f, 48.1f, -46.3f}, 0xFB00, 0x7F00);
    EV_Wait(100);
    RequestATurn();
    Glide(100, {0.3f, 18.5f, -50.5f}, 0xFF00, 0x7F00, Ease);
    EV_Wait(100);
    RequestATurn();
    // This glide outlasts the waits left in the room, 100 and 50, so it is still running when
    // TheWalk begins.
    Glide(170, {44.0f, 12.7f, -9.0f}, 0xFF00, 0x6B00, Ease);
    EV_Wait(100);
    RequestATurn();
    EV_PlayVoiceAfter(kVoice);
    EV_MsgShow(Ev00BCLines.Line(0));
    EV_Wait(50);
    EV_MsgClose();
}

void TheWalk() {
    RequestATurn();
    EV_Wait(30);
    RequestATurn();
    EV_StartThread(0, &Ev00BCWalk);
    RequestATurn();
    EV_Wait(30);
    GlideA(0, {-12.6f, 18.3f, 232.3f});
    EV_CameraLookAtTask(Ease, 0, Q702(), 0.0f, 10.0f, 0.0f, 0);
    // With the 30 before them, these waits make 160 frames between the thread's start and the cut;
    // at a record a frame, the walk has by then reached its resting stick.
    for (int32_t wait : {40, 50, 40}) {
        RequestATurn();
        EV_Wait(wait);
    }
    PlayEventSoundOneShot(kHum, 128, 0, 0);
    EV_CameraLookOff();
    Cut({-2.5f, 15.7f, 15.6f}, 0x0200, 0x8600);
    Glide(80, {-2.5f, 11.7f, 15.8f}, 0x0200, 0x8100, Ease);
    // Set outright, so the shot does not depend on where the recorded walk ended.
    Place(Q702(), kEv00BCLeftAt, kEv00BCLeftHeading);
    EV_Wait(80);
    RequestATurn();
    Glide(120, {-2.6f, 52.7f, 21.54f}, 0xF400, 0x8000, Ease);
    EV_Wait(80);
    RequestATurn();
    EV_Wait(80);
}

// Skipped or played, the robot is left where the played scene puts it, and
// the rotary with no turn asked, its last turn done: a skip would leave a
// request the scene never saw through, and the rotary turning on after it.
void CleanUp() {
    // Written whole rather than added to, which is what drops a pending request: 0x03 becomes
    // 0x02.
    SetEventFlagByte(kEv00BCRotaryFlag, kEv00BCTurnDone);
    FreeEventSoundSlots();
    EV_Wait(1);
    EV_CameraOff();
    EV_EnableControl();
    EV_StopPlayer(0);
    PlaceQ702ToStay(kEv00BCLeftAt, kEv00BCLeftHeading);
}

} // namespace

void Ev00BCMain(int32_t mode) {
    if (mode == EventMode::Play) {
        TheRoom();
        TheWalk();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev00BCHeader = {Ev00BCMain, Packs};
