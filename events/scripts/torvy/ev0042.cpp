// A frog takes Torvy's red gem in Orlumbra.
#include "events/scripts/torvy/ev0042.h"

#include <cstddef>

#include "core/bind/program_data.h"
#include "core/draw/stand_in_models.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/objects/actors/actor_models.h"
#include "events/objects/effects/movers.h"
#include "events/scripts/gub/gub_scene_kit.h"
#include "events/scripts/torvy/torvy_scene_kit.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"

// Plays a cutscene as one timed script: in Play mode Ev0042Main clears the shared work, sets the
// stage and runs three acts in order, spacing the event calls with EV_Wait. Moves and camera
// glides go on in the background, so the waits are what keep them in step. The frog and gem tasks
// live in Ev0042, where both the acts and CleanUp find them. CleanUp has a mode of its own and
// leaves Torvy at his end place however far the acts got. BindEv0042 has to fill Packs before the
// frog's motions are queued.
Ev0042Work Ev0042;

constexpr EventMessageTable<3> Ev0042Lines = EnglishInEverySlot<3>({
    "\x07" "Hey! Isn't that a Murko emerald?", // 0 Torvy, voice 726
    "\x07" "Wait, froggy!",                    // 1 Torvy, voice 727
    "\x07" "Stop! Stoooooop!",                 // 2 Torvy, voice 728
});
static_assert(Ev0042Lines.AllCentred());

namespace {

constexpr int32_t kSoundSet = 87, kSoundSlots = 1, kMusic = 67;
constexpr int32_t kCroak = 1335, kHop = 1334, kGulp = 1333;
constexpr int32_t kTorvyWalks = 47; // his library's walk
constexpr uint8_t kLoop = kControlMotionLoop;
constexpr Vec3 kGemAt = {-1193.5f, 49.8f, -195.0f};
// The frog is made 2 lower than it is then placed (y 40.2, then 42.2). Its first hop starts from
// kFrogAt, so it sets off from where it sits.
constexpr Vec3 kFrogMade = {-1156.7f, 40.2f, -200.7f}, kFrogAt = {-1156.7f, 42.2f, -200.7f};
// Beyond the gem, so that the path from kFrogAt passes over it: x runs from -1156.7 to -1208.6 and
// the gem lies at -1193.5.
constexpr Vec3 kFrogOverTheGem = {-1208.6f, 56.1f, -194.2f};
constexpr Vec3 kFrogUp = {-1250.2f, 75.0f, -158.4f}, kFrogOn = {-1262.1f, 81.0f, -140.3f};
constexpr Vec3 kFrogGone = {-1288.7f, 83.0f, -124.3f};

TexPackTableEntry Packs[3];

Task* Torvy() { return EV_GetPlayer(0); }
Task* Frog() { return Ev0042.frog; }
// Torvy's motion A, his stand of the frog scenes (Gub's tellings share it).
void TorvyStands(uint8_t blend) { TorvyPlays(RecordOf(GubFrogSceneRecords.torvy, 'A'), 1.0f, kLoop, blend); }
void TorvyWalks() { TorvyPlays(TorvyLibraryAction(kTorvyWalks), 1.0f, kLoop, 20); }
void FrogPlays(char letter) {
    EV_ClearMotionQueue(Frog());
    EV_QueueAction(Frog(), RecordOf(GubFrogSceneRecords.frog, letter), Packs[1].list, 1.0f, kLoop, 0);
}
// The gem's slow turn on the ground, 5 frames over its model.
const Action* GemTurns() {
    // Worked out on the first call and kept, a null included, so the gem's model slot has to be
    // filled before the scene first runs.
    static const Action* turn = EventActorModelSlots.redGem[0] != nullptr
                                    ? stand_in::Held(EventActorModelSlots.redGem[0]->object, 5)
                                    : nullptr;
    return turn;
}
void Show(int line, int32_t voice) {
    EV_PlayVoiceAfter(voice);
    EV_MsgShowTimed(0, Ev0042Lines.Line(static_cast<std::size_t>(line)));
}
void Hop() { PlayEventSoundOneShot(kHop, 0, 0, 0); }
void FrogMoves(Vec3 from, Vec3 to, int32_t frames) {
    EV_SetMoveObj(Frog(), from.x, from.y, from.z, to.x, to.y, to.z, frames);
}

void Setting() {
    StartTorvyScene(kSoundSet, kSoundSlots);
    SetMusic(kMusic);
    EV_SetPosition(Torvy(), -1128.4f, 29.3f, -255.3f);
    EV_SetAngle(Torvy(), 0, kEv0042TorvyFacing, 0);
    EV_Wait(1);
    EV_LookAlong(Torvy(), -1200.6f, 84.8f, -191.3f);
    EV_ClearMotionQueue(Torvy());
    TorvyStands(0);
    EV_CreateEffect(Ev0042.gem.Into(), kGemAt.x, kGemAt.y, kGemAt.z, 0, 0x64C4, 0);
    EV_Wait(1);
    EV_SetGroundFlags(Ev0042.gem, 0);
    // Placed again once its ground flags are cleared, so it ends at kGemAt whatever its first pass
    // did to its height.
    EV_SetPosition(Ev0042.gem, kGemAt.x, kGemAt.y, kGemAt.z);
    EV_SetAngle(Ev0042.gem, 0xFC6F, 0xCA03, 0xF767);
    EV_Wait(1);
    EV_QueueAction(Ev0042.gem, GemTurns(), EventActorModelSlots.redGemTexlist, 1.0f, kLoop, 0);
}

// Beats 1-5: the gem in the grass, the frog by it, Torvy walking up.
void TorvySpotsTheGem() {
    EventShot(EventCurve::Linear, 0, -1195.6f, 52.5f, -190.6f, 0xF000, 0xE7C4, 0);
    EV_Wait(10);
    EV_CreateEffect(Ev0042.frog.Into(), kFrogMade.x, kFrogMade.y, kFrogMade.z, 0xFC6F, 0xC209, 0xF767);
    EV_Wait(1);
    EV_SetPosition(Frog(), kFrogAt.x, kFrogAt.y, kFrogAt.z);
    EV_SetAngle(Frog(), 0xFC6F, 0xC209, 0xF767);
    EV_Wait(1);
    EV_SetGroundFlags(Frog(), 0);
    FrogPlays('A');
    EV_Wait(10);
    EventShot(EventCurve::Linear, 30, -1136.1f, 42.4f, -247.8f, 0xE300, 0xDFC4, 0);
    EV_Wait(30);
    EV_SetFaceAnim(Torvy(), "GE");
    Show(0, 726);
    EV_Wait(50);
    EV_MsgClose();
    EventShot(EventCurve::Linear, 0, -1120.1f, 38.4f, -285.9f, 0x0400, 0x64C4, 0xF900);
    EV_CameraMoveA(EventCurve::Linear, 150, -1168.4f, 47.0f, -229.3f);
    // The same point as in Setting but 30 lower (y 54.8, not 84.8): his gaze drops to just above
    // the gem at 49.8.
    EV_LookAlong(Torvy(), -1200.6f, 54.8f, -191.3f);
    EV_ClearMotionQueue(Torvy());
    TorvyWalks();
    EV_Wait(1);
    EV_MoveToPointEx(Torvy(), -1180.8f, 45.6f, -209.1f, 0.55f, 0.06f);
    EV_Wait(10);
}

// Beats 6-10: the frog hops over the gem and takes it.
void TheFrogTakesIt() {
    PlayEventSoundOneShot(kCroak, 0, 0, 0);
    // Queued without clearing, unlike FrogPlays, so 'B' goes in behind 'A' instead of cutting it
    // off.
    EV_QueueAction(Frog(), RecordOf(GubFrogSceneRecords.frog, 'B'), Packs[1].list, 1.0f, kLoop, 0);
    EV_Wait(30);
    Hop();
    FrogMoves(kFrogAt, kFrogOverTheGem, 90);
    EV_Wait(30);
    Hop();
    EV_Wait(10);
    EventShot(EventCurve::Linear, 0, -1196.2f, 53.9f, -184.2f, 0xF600, 0xE9C4, 0);
    EV_Wait(20);
    Hop();
    EV_Wait(5);
    PlayEventSoundOneShot(kGulp, 0, 0, 0);
    // Timed to the hop: the waits since the move began sum to 65 of its 90 frames, and at an even
    // pace the frog reaches the gem's x after about 64 (36.8 of 51.9 covered).
    FreeTaskRef(Ev0042.gem);
    EV_Wait(30);
}

// Beats 11-16: it hops off up the slope, Torvy running after it.
void TorvyGivesChase() {
    TorvyStands(8);
    EV_LookAlong(Torvy(), -1263.2f, 114.9f, -137.1f);
    EV_Wait(15);
    SetFaceFor(Torvy(), "I", "II");
    Show(1, 727);
    EV_Wait(40);
    EventShot(EventCurve::Linear, 0, -1170.3f, 44.5f, -207.7f, 0x1499, 0x5AC4, 0);
    EV_CameraMoveA(EventCurve::Linear, 60, -1179.1f, 47.2f, -201.0f);
    EV_SetPosition(Frog(), kFrogUp.x, kFrogUp.y, kFrogUp.z);
    EV_SetAngle(Frog(), 0xEFC1, 0xDD1A, 0xEB8C);
    EV_Wait(1);
    FrogMoves(kFrogUp, kFrogOn, 28);
    Hop();
    EV_ClearMotionQueue(Torvy());
    TorvyWalks();
    EV_Wait(1);
    EV_MoveToPointEx(Torvy(), kEv0042TorvyEnd.x, kEv0042TorvyEnd.y, kEv0042TorvyEnd.z, 0.5f, 0.06f);
    EV_Wait(10);
    EV_SetFaceAnim(Torvy(), "EZZZZ");
    Show(2, 728);
    Hop();
    EV_Wait(17);
    Hop();
    // The waits since the first leg began sum to 28 (1 + 10 + 17), that leg's own length, so the
    // second leg takes over at kFrogOn without cutting the first short.
    FrogMoves(kFrogOn, kFrogGone, 28);
    TorvyStands(8);
    EV_Wait(10);
    Hop();
    EV_Wait(10);
    Hop();
    EV_Wait(10);
}

void CleanUp() {
    FreeEventSoundSlots();
    EV_ClearMoveObjAll();
    EV_StopPlayer(0);
    FreeTaskRef(Ev0042.frog);
    // After a full play the gem is already gone, freed in TheFrogTakesIt; this call is for a scene
    // ended before that.
    FreeTaskRef(Ev0042.gem);
    EV_SetPosition(Torvy(), kEv0042TorvyEnd.x, kEv0042TorvyEnd.y, kEv0042TorvyEnd.z);
    EV_SetAngle(Torvy(), 0, kEv0042TorvyFacing, 0);
    EV_Wait(1);
    // Stopped in mid-run, he still turns on the pass the wait gives him:
    // faced again, he is left facing as the scene leaves him, however far
    // his run had got.
    EV_SetAngle(Torvy(), 0, kEv0042TorvyFacing, 0);
    EV_CameraOff();
    EV_EnableControl();
}

} // namespace

void Ev0042Main(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev0042);
        Setting();
        TorvySpotsTheGem();
        TheFrogTakesIt();
        TorvyGivesChase();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev0042Header = {Ev0042Main, Packs};

void BindEv0042() {
    // The texture lists are looked up when this runs, so redGemTexlist must already be set by
    // then. The null entry closes the list.
    Packs[0] = {"M_EM_RED", EventActorModelSlots.redGemTexlist};
    Packs[1] = {"FROG", ProgramTexlist("FROG")};
    Packs[2] = {nullptr, nullptr};
}
