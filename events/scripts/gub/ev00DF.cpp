// Gub has his frog back after the sixth fight.
#include "events/scripts/gub/ev00DF.h"

#include <cstddef>

#include "characters/zibex/zibex.h"
#include "core/bind/program_data.h"
#include "core/flow/region.h"
#include "core/math/angles.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_tables.h"
#include "events/objects/actors/actor_models.h"
#include "events/objects/actors/boss_pose_calls.h"
#include "events/objects/actors/shape_frog.h"
#include "events/objects/effects/effect_models.h"
#include "events/objects/effects/screen_effects.h"
#include "events/player_control.h"
#include "events/scripts/gub/gub_scene_kit.h"
#include "events/scripts/torvy/torvy_scene_kit.h"
#include "platform/sound/music.h"

// Plays the scene in two parts, first setting the places and then running the lines, shots and
// motions in order, with waits between the steps. BindEv00DF has to run first, since it fills the
// texture packs and the motion records that the play code queues. The frog and the closing fade
// are held in Ev00DF: Play empties it before making anything, and the clean-up mode frees what it
// holds. The frog's place is worked out from Gub's, so Gub is set down before the frog is made.
Ev00DFWork Ev00DF;

// The \x07 stands in its own literal because a hex escape takes in all the hex digits after it:
// joined to "Come on", it would read as \x07C, a single different character. The order of the
// lines matters too, as Speak works out the voice from the index.
constexpr EventMessageTable<5> Ev00DFLines = EnglishInEverySlot<5>({
    "\x07" "Yaaay!",                                        // 0 Gub, voice 1383
    "\x07" "I won't let them take\nyou away ever again!",  // 1 Gub, voice 1384
    "\x07" "Go on, get out of here!\nI'll do the rest.",   // 2 Zibex, voice 1385
    "\x07" "Okay! Thanks a lot!",                           // 3 Gub, voice 1386
    "\x07" "Come on, froggy, let's go!",                    // 4 Gub, voice 1387
});
static_assert(Ev00DFLines.AllCentred());

uint8_t Ev00DFFrogSettlesBlend() { return PalSetting == 1 ? 0 : 8; }
float Ev00DFFrogHugSpeed() { return PalSetting == 1 ? 0.83f : 1.0f; }

namespace {

constexpr int32_t kMusic = 90, kFirstVoice = 1383;
constexpr int32_t kGubHugs = 33, kGubCheers = 35, kGubTalks = 32; // GubEvMotion33, 35, 32
constexpr int32_t kZibexStands = 16, kZibexWaves = 28;                          // ZibexEvMotion16, 28
constexpr uint8_t kOnce = 0, kLoop = kControlMotionLoop;
constexpr auto Lin = EventCurve::Linear;

// The plain frog's motion A ("FROG" textures) and the tailed frog's A-D
// ("SHAPE_FROG" textures; D is the plain frog's A on the tailed frog).
struct FrogRecords {
    SceneMotionRecord frogA;
    SceneMotionRecord tailed[4];
};
FrogRecords Records;

TexPackTableEntry Packs[4];

Task* Gub() { return GubPlayer(); }
Task* Zibex() { return EV_GetPlayer(kEv00DFZibexSlot); }

void GubThen(int32_t record, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Gub(), GubEvMotion(record), GubTexlist(), speed, mode, blend);
}
void ZibexThen(int32_t record, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Zibex(), ZibexEvMotion(record), ZibexTexlist(), speed, mode, blend);
}
// The letter picks the record, A to D for the four entries of Records.tailed. This only adds to
// the queue, so callers clear it first when the motion should take over from the one playing.
void TailedThen(char letter, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Ev00DF.frog, RecordOf(Records.tailed, letter), EventActorModelSlots.frogTexlist, speed, mode,
                   blend);
}
void Speak(std::size_t line, int32_t frames) {
    EV_PlayVoiceAfter(kFirstVoice + static_cast<int32_t>(line));
    EV_MsgShowTimed(frames, Ev00DFLines.Line(line));
}
// The frog in Gub's arms: `below` under him, turned as he is.
// The frog in his arms faces the way he faces: its local +z along his
// heading.
int32_t FrogYawAlong(const TaskWork* gub) {
    // Gub's yaw goes through a heading instead of being copied, because a player's yaw and an
    // object's yaw are not the same measure.
    return ObjectYaw::ZAlong(Heading::FromPlayerYaw(PlayerYaw(gub->rotation.y))).Units();
}

// Does nothing while Gub has no task or work. Only the yaw is converted, the other two angles are
// copied, and `below` is taken off the height: with Gub at 746.0, 0.5 puts the frog at 745.5.
void FrogOnGub(float below) {
    Task* gub = Gub();
    if (gub == nullptr || gub->work == nullptr) return;
    const TaskWork* w = gub->work;
    EV_SetPosition(Ev00DF.frog, w->position.x, w->position.y - below, w->position.z);
    EV_SetAngle(Ev00DF.frog, w->rotation.x, FrogYawAlong(w), w->rotation.z);
}

// The setting: Gub with the frog in his arms, Zibex by them, the boss held.
void TogetherAgain() {
    StartGubScene(-1, 0);
    EV_Wait(1);
    EV_StopPlayer(0);
    SetMusic(kMusic);
    EV_SetPosition(Gub(), kEv00DFGubX, kEv00DFGubY, kEv00DFGubZ);
    EV_SetAngle(Gub(), 0xFCD3, 0x8693, 0);
    // Reads the position and angles just given to Gub, so it must follow them. Without Gub no frog
    // is made and Ev00DF.frog stays empty.
    if (Task* gub = Gub(); gub && gub->work) {
        const TaskWork* w = gub->work;
        EV_CreateObjectFunc(Ev00DF.frog.Into(), EV_CreateShapeFrog, w->position.x, w->position.y, w->position.z,
                            w->rotation.x, FrogYawAlong(w), w->rotation.z);
    }
    EV_CreatePlayer(kEv00DFZibexSlot, ZibexMain, 97.9f, 747.0f, -488.8f, 0xFD77, 0xE5A1, 0xFE16);
    EV_CreateBossPoseB(5.4f, 750.0f, -400.0f, 0, 0x8000, 0, 910);
    EV_Wait(1);
    EV_ClearMotionQueue(Gub());
    GubThen(kGubHugs, 1.0f, kLoop, 8);
    EV_ClearMotionQueue(Ev00DF.frog);
    // This record comes from the plain frog's model, so it goes with the "FROG" textures and not
    // with the list TailedThen passes.
    EV_QueueAction(Ev00DF.frog, Records.frogA.get(), ProgramTexlist("FROG"), 1.0f, kLoop, 8);
    EV_ClearMotionQueue(Zibex());
    ZibexThen(kZibexStands, 0.5f, kLoop, 0);
    EV_SetGroundFlags(Ev00DF.frog, 0);
    EV_SetShapeFrogAction(2);
    EV_Wait(1);
    FrogOnGub(0.5f);
}

// Beats 1 to 7: the cheer, Zibex sends them off, the black.
void OffTheyGo() {
    EV_CameraPerspective(Lin, 1, 0x1C72);
    GubShot(Lin, 0, -14.0f, 759.1f, -577.0f, 0xFD00, 0x8800, 0);
    EV_ClearMotionQueue(Gub());
    GubThen(kGubCheers, 1.0f, kOnce, 8);
    EV_QueueAction(Gub(), GubEvMotion36.get(), GubTexlist(), 1.0f, kLoop, 4);
    EV_ClearMotionQueue(Ev00DF.frog);
    // A is queued twice to play two passes before B loops. The clearing after the 30-frame wait
    // ends the cheer at whichever of them it has reached.
    TailedThen('A', 1.0f, kOnce, 8);
    TailedThen('A', 1.0f, kOnce, 8);
    TailedThen('B', 1.0f, kLoop, Ev00DFFrogSettlesBlend());
    EV_Wait(1);
    Speak(0, 0);
    EV_CameraPerspective(Lin, 150, 0x238E);
    EV_Wait(30);
    EV_ClearMotionQueue(Gub());
    EV_ClearMotionQueue(Ev00DF.frog);
    GubThen(kGubTalks, 1.0f, kLoop, 8);
    TailedThen('C', Ev00DFFrogHugSpeed(), kLoop, 8);
    Speak(1, 0);
    EV_Wait(1);
    // The line was shown with 0 frames, so it is this wait that keeps it up until the voice has
    // finished.
    EV_WaitVoiceEnd();
    EV_MsgClose();
    ZibexThen(kZibexWaves, 0.4f, kOnce, 4);
    ZibexThen(kZibexStands, 0.5f, kLoop, 0);
    GubShot(Lin, 0, 114.3f, 753.5f, -461.4f, 0, 0x1E00, 0);
    NewFace(Zibex(), "FEF");
    Speak(2, 60);
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(Zibex());
    GubShot(Lin, 0, -40.4f, 768.5f, -576.3f, 0xF800, 0xA300, 0);
    EV_CameraMoveA(Lin, 240, -63.5f, 774.5f, -596.2f);
    Speak(3, 60);
    EV_Wait(30);
    EV_ClearMotionQueue(Gub());
    EV_ClearMotionQueue(Ev00DF.frog);
    GubThen(kGubHugs, 1.0f, kLoop, 8);
    // Gub returns to the motion he opened the scene with. D is the same hold made for the tailed
    // frog, so its own textures serve here.
    TailedThen('D', 1.0f, kLoop, 8);
    Speak(4, 60);
    EV_Wait(30);
    EV_MsgClose();
    Ev00DF.black = EV_CreateScreenFade(0.02f, 0.2f, 0.0f, 0.0f, 0.0f);
    EV_Wait(90);
}

// The frog's shapes are reset before it goes, so its meshes are as loaded
// for the next scene that morphs them.
void CleanUp() {
    FreeTaskRef(Ev00DF.black);
    EV_FreeBossPoseB();
    EV_StopPlayer(0);
    // The frog is missing if Gub had no task when the scene was set. The reset has to come before
    // the free, while there is still a frog to act on.
    if (Ev00DF.frog.get() != nullptr) EV_SetShapeFrogAction(7);
    FreeTaskRef(Ev00DF.frog);
    EV_RemovePlayer(kEv00DFZibexSlot);
    EV_CameraOff();
    EV_EnableControl();
}

} // namespace

void Ev00DFMain(int32_t mode) {
    if (mode == EventMode::Play) {
        // Empties the references left by an earlier run before new tasks are stored in them.
        ClearEventWork(Ev00DF);
        TogetherAgain();
        OffTheyGo();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev00DFHeader = {Ev00DFMain, Packs};

void BindEv00DF() {
    std::size_t n = 0;
    // A pack that isn't found is skipped and the later ones move up, so no gap cuts the list
    // short. At most three are stored, which leaves room for the null entry that ends it.
    for (const char* name : {"SHAPE_FROG", "FROG", "ZIBEX"})
        if (TexList* list = ProgramTexlist(name)) Packs[n++] = {name, list};
    Packs[n] = {nullptr, nullptr};
    ObjectNode* frog = EffectModelSlots.frog ? EffectModelSlots.frog->object : nullptr;
    Records.frogA.Bind(frog, 31);
    // Frame counts for A to D in order. D has 31, as frogA does, because it is the same motion on
    // the other model.
    constexpr uint32_t kTailedFrames[4] = {50, 30, 40, 31};
    for (int k = 0; k < 4; ++k)
        Records.tailed[k].Bind(EventActorModelSlots.frogTree, kTailedFrames[k]);
}
