// Torvy with the frog at the end of the sandboard run.
#include "events/scripts/torvy/ev0055.h"

#include <array>
#include <cstddef>

#include "core/bind/program_data.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/objects/effects/screen_effects.h"
#include "events/objects/effects/slots.h"
#include "events/scripts/gub/gub_scene_kit.h"
#include "events/scripts/torvy/torvy_scene_kit.h"
#include "events/scripts/torvy/white_light.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"

// Stands Torvy and the frog together, sends an unseen-handled point task down a laid path round
// them, and ends in a white flash. Setting creates the frog and the glow and starts the path;
// TheRunsEnd cuts between shots while the path runs on, then frees both under the white.
// BindEv0055 has to run first, since it lays the path and fills the pack entry from which the
// frog's action takes its textures.
Ev0055Work Ev0055;

namespace {

// From above the two down to the frog's feet, circling them three times on
// a ring that narrows to nothing.
constexpr int kGlowPoints = 459;
constexpr Vec3 kGlowFrom = {1339.7f, -7322.0f, -15546.0f}, kGlowTo = {1360.0f, -7366.0f, -15518.0f};
constexpr float kRing = 12.0f;
constexpr int32_t kTurns = 3;
std::array<ActorPathPoint, kGlowPoints> GlowPoints{};

// Adds a turning offset to the straight line between the two ends. The radius 12 * (1 - t) * t * 4
// is 0 at both ends and 12 in the middle, so the path starts and stops exactly on kGlowFrom and
// kGlowTo. Point 229 has t = 0.5 and one and a half turns, where sine is 0 and cosine -1, giving
// about (1349.85, -7344, -15544).
void LayTheGlowPath() {
    for (int i = 0; i < kGlowPoints; ++i) {
        // Divides by the number of gaps, 458, so that the last point gets t = 1.
        const float t = static_cast<float>(i) / static_cast<float>(kGlowPoints - 1);
        const int32_t turn = static_cast<int32_t>(t * static_cast<float>(kTurns * 0x10000));
        const float r = kRing * (1.0f - t) * t * 4.0f;
        GlowPoints[static_cast<std::size_t>(i)] = {0, 0, 0, 0,
                                                   kGlowFrom.x + (kGlowTo.x - kGlowFrom.x) * t + r * kvSin(turn),
                                                   kGlowFrom.y + (kGlowTo.y - kGlowFrom.y) * t,
                                                   kGlowFrom.z + (kGlowTo.z - kGlowFrom.z) * t + r * kvCos(turn)};
    }
}

} // namespace

const ActorPath Ev0055GlowPath = {kGlowPoints, GlowPoints.data()};

namespace {

constexpr int32_t kSoundSet = 87, kSoundSlots = 1, kMusic = 95, kVoice = 731;
constexpr int32_t kHum = 760, kSoundFrames = 1800;
constexpr float kGlowSpeed = 2.8f;
constexpr uint8_t kLoop = kControlMotionLoop;
constexpr auto Lin = EventCurve::Linear;

TexPackTableEntry Packs[2];

Task* Torvy() { return EV_GetPlayer(0); }
Task* Frog() { return Ev0055.frog; }
// Torvy's stand (his frog scenes' motion A) and his slow look about (their
// 32-frame B).
void TorvyPlays(char letter, float speed, uint8_t blend) {
    // Clearing first makes the new loop take the place of the running one instead of queueing
    // behind it.
    EV_ClearMotionQueue(Torvy());
    ::TorvyPlays(RecordOf(GubFrogSceneRecords.torvy, letter), speed, kLoop, blend);
}

void Setting() {
    StartTorvyScene(kSoundSet, kSoundSlots);
    Ev0055.glow = EV_CreatePointTask(kEv0055TorvyAt.x, kEv0055TorvyAt.y, kEv0055TorvyAt.z);
    EV_SetGroundFlags(Ev0055.glow, 0);
    EventShot(Lin, 0, 1445.2f, -7368.7f, -15479.5f, 0x0B00, 0x2D7B, 0);
    SetMusic(kMusic);
    EV_SetPosition(Torvy(), kEv0055TorvyAt.x, kEv0055TorvyAt.y, kEv0055TorvyAt.z);
    EV_SetAngle(Torvy(), 0, kEv0055TorvyFacing, 0);
    TorvyPlays('A', 1.0f, 0);
    const Task* t = Torvy();
    // The frog is made at Torvy's actual place and turn, or at the fixed stand with no turn if he
    // has no task or work. Both are only provisional: two frames later it is set 0.5 below the
    // stand with Torvy's own facing.
    const Vec3 at = t && t->work ? t->work->position : kEv0055TorvyAt;
    const Angle rx = t && t->work ? t->work->rotation.x : 0, ry = t && t->work ? t->work->rotation.y : 0;
    const Angle rz = t && t->work ? t->work->rotation.z : 0;
    EV_CreateEffect(Ev0055.frog.Into(), at.x, at.y, at.z, rx, 0x4000 - ry, rz);
    EV_Wait(1);
    EV_SetGroundFlags(Frog(), 0);
    EV_Wait(1);
    EV_SetPosition(Frog(), kEv0055TorvyAt.x, kEv0055TorvyAt.y - 0.5f, kEv0055TorvyAt.z);
    EV_SetAngle(Frog(), 0, kEv0055TorvyFacing, 0);
    EV_ClearMotionQueue(Frog());
    // Reads the texture list from Packs[0], so the frog's pack must stay the first entry.
    EV_QueueAction(Frog(), RecordOf(GubFrogSceneRecords.frog, 'C'), Packs[0].list, 1.0f, kLoop, 1);
    // At 2.8 points a frame the 458 gaps take about 164 frames. The waits before the flash add up
    // to 70 + 40 + 50 = 160, so the glow reaches the frog's feet about as the white begins.
    EV_MoveAlongPath(Ev0055.glow, &Ev0055GlowPath, kGlowSpeed, 0);
    EV_Wait(70);
}

void TheRunsEnd() {
    EventShot(Lin, 0, 1370.5f, -7367.7f, -15507.8f, 0x1700, 0x1A7B, 0);
    TorvyPlays('B', 0.2f, 0);
    EV_Wait(40);
    TorvyPlays('A', 1.0f, 8);
    EventShot(Lin, 0, 1377.9f, -7368.1f, -15517.2f, 0x07F3, 0x3F24, 0);
    // Starts from the cut just above and would take 100 frames, but the next cut comes after 50,
    // about halfway through.
    EventShot(Lin, 100, 1377.5f, -7368.1f, -15522.2f, 0x07F3, 0x4342, 0);
    EV_Wait(50);
    EventShot(Lin, 0, 1357.8f, -7366.3f, -15511.2f, 0x0AF3, 0xDF42, 0);
    NewFace(Torvy(), "ZZZZZZZZZZZZ");
    EV_PlayVoiceAfter(kVoice);
    EV_StartWhiteFlashHold(60, 30, 0);
    StartEventSound(0, kHum, kSoundFrames);
    SetEventSoundParamA(0, -120, 120);
    // Covers the 60 + 30 frames given to the flash, so the frog and the glow are freed only after
    // it has run that long.
    EV_Wait(90);
    EV_StopPlayer(0);
    FreeTaskRef(Ev0055.frog);
    FreeTaskRef(Ev0055.glow);
}

} // namespace

void Ev0055Main(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev0055);
        Setting();
        TheRunsEnd();
    } else if (mode == EventMode::CleanUp) {
        EV_ClearPathQueue(Ev0055.glow);
        FreeTaskRef(Ev0055.glow);
        FreeTaskRef(Ev0055.frog);
        EndWhiteLightScene();
    }
}

const EventHeader Ev0055Header = {Ev0055Main, Packs};

void BindEv0055() {
    Packs[0] = {"FROG", ProgramTexlist("FROG")};
    Packs[1] = {nullptr, nullptr};
    LayTheGlowPath();
}
