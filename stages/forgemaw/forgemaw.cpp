#include "stages/forgemaw/forgemaw.h"

#include <algorithm>
#include <string>

#include "core/bind/land_records.h"
#include "core/draw/drawing.h"
#include "core/draw/stage_fog.h"
#include "core/draw/stage_lights.h"
#include "core/flow/game_state.h"
#include "core/game_random.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "core/math/game_math.h"
#include "core/settings.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_runtime.h"
#include "host/trace.h"
#include "objects/common/switches.h"
#include "platform/kv/model.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/land/land_table.h"
#include "player/player_slots.h"
#include "stages/common/walk_trace.h"
#include "stages/forgemaw/capsules.h"

const ActDrawRow ForgemawDrawTable[3] = {
    {1.0f,
     2400.0f,
     0xFF323637,
     1,
     -1.0f,
     -3000.0f,
     -1.0f,
     {-3000.0f, -1800.0f, -1100.0f},
     {1.0f, 1.0f, 1.0f}},
    {1.0f,
     2234.0f,
     0xFF070B0A,
     0,
     -1.0f,
     -2000.0f,
     -1.0f,
     {-1750.0f, -1750.0f, -1750.0f},
     {1.0f, 1.0f, 1.0f}},
    {-10.0f,
     1673.0f,
     0xFF000000,
     1,
     -1.0f,
     -7000.0f,
     -1.0f,
     {-6000.0f, -1800.0f, -1200.0f},
     {1.0f, 1.0f, 1.0f}},
};

static uint8_t ForgemawActSeen = 0;
uint8_t ForgemawActSetUp = 0;
TexList ForgemawEffectTexList{};
int32_t FakeRynChoice = 0;
int32_t ForgemawZibexVoicePlayed = 0;

namespace {

constexpr int kRobotAppearFlagCount = 16;
int32_t RobotAppearFlags[kRobotAppearFlagCount] = {};

const void* const kNoOwner = reinterpret_cast<const void*>(static_cast<intptr_t>(-1));
constexpr int32_t kAmbientPriority = 8;
constexpr uint32_t kDrawControlFogBit = 0x40;

// The act-2 voice tasks' steps.
constexpr int8_t kVoiceWaitFirst = 0, kVoiceWaitSecond = 1, kVoiceWaitThird = 2, kVoiceEnd = 3;
constexpr int32_t kQ702FirstWait = 180, kQ702SecondWait = 240;
constexpr int32_t kZibexFirstWait = 120, kZibexRepeatWait = 420;

void TraceStage(const std::string& what) {
    host::trace::event("stage", "forgemaw act " + std::to_string(CurrentAct) + " " + what);
}

// Where player 0 is, once a second, for the runs that follow him.
void TraceWalk(TaskWork* tw) {
    if (PlayerTaskWorks[0] == nullptr || tw->workWordB++ % 60 != 0) return;
    TraceStage(PlayerZeroWalkText());
}

void SetUpPlayingAct(int32_t music, int32_t ambient) {
    InitMusic();
    SetMusicIfChanged(music);
    ResetSwitchFlags();
    SetForgemawEffectTexlist();
    if (ambient != 0) PlaySoundVolume(ambient, kNoOwner, kAmbientPriority, 0);
}

// The set-up of act 0, 1 or 2; acts 3-5 only reset the switches.
void SetUpAct(int act) {
    switch (act) {
    case 0:
        SetupForgemawAct0();
        break;
    case 1:
        SetupForgemawAct1();
        break;
    case 2:
        SetupForgemawAct2();
        break;
    default:
        ResetSwitchFlags();
        break;
    }
}

void ApplyActDraw() {
    SetForgemawView();
    if (CurrentAct > 2) return;
    SetForgemawFog();
    FogOn();
}

// Counts a voice task's wait; true on the pass it runs out.
bool VoiceWaitOver(TaskWork* tw, int32_t frames) {
    if (++tw->workIntA < frames) return false;
    tw->workIntA = 0;
    return true;
}

} // namespace

// ---- fog and view ----

void SetForgemawFog() {
    CopyActDrawRow(ForgemawDrawTable[std::clamp(static_cast<int>(CurrentAct), 0, 2)]);
}

void SetForgemawView() {
    SetCameraPerspective(kForgemawProjection);
    SetClearColor(0, 0, 0);
}

// The six effect textures at the end of the stage's list; none while the
// list is shorter (not loaded, or a pack without them).
void SetForgemawEffectTexlist() {
    const TexList* stage = StageObjectTexlists[0];
    if (stage == nullptr || stage->entries == nullptr ||
        stage->count < kForgemawEffectFirst + kForgemawEffectCount) {
        ForgemawEffectTexList = {};
        return;
    }
    ForgemawEffectTexList = {stage->entries + kForgemawEffectFirst, kForgemawEffectCount};
}

// ---- act set-ups ----

void SetupForgemawAct0() {
    TraceStage("set up: music " + std::to_string(kForgemawMusicAct0));
    SetUpPlayingAct(kForgemawMusicAct0, kForgemawAmbientAct0);
}

void SetupForgemawAct1() {
    TraceStage("set up: music " + std::to_string(kForgemawMusicAct1));
    SetUpPlayingAct(kForgemawMusicAct1, kForgemawAmbientAct1);
}

void SetupForgemawAct2() {
    CreateTask(kTaskWork, 3, CapsuleManagerTask);
    TraceStage("set up: music " + std::to_string(kForgemawMusicAct0));
    SetUpPlayingAct(kForgemawMusicAct0, 0);
    LandGroupMask = 0xFFFFFFFF;
    const uint32_t character = GetCurrentCharacter();
    if (character == Character::Q702)
        CreateTask(kTaskWork, 3, ForgemawVoiceTaskA);
    else if (character == Character::Zibex)
        CreateTask(kTaskWork, 3, ForgemawVoiceTaskB);
}

void ChooseFakeRynUnit() {
    FakeRynChoice = static_cast<int32_t>(Random01() * 5.0f);
    TraceStage("fake unit " + std::to_string(FakeRynChoice));
}

// ---- robot appearance flags ----

void ClearRobotAppearFlags() {
    std::fill(std::begin(RobotAppearFlags), std::end(RobotAppearFlags), 0);
}

int32_t GetRobotAppearFlag(int i) {
    return i >= 0 && i < kRobotAppearFlagCount ? RobotAppearFlags[i] : 0;
}

void SetRobotAppearFlag(int i) {
    if (i >= 0 && i < kRobotAppearFlagCount) RobotAppearFlags[i] = 1;
}

// ---- level task ----

void ForgemawActStart(Task* task) {
    TaskWork* tw = task->work;
    SuspendFreeCamera();
    ForgemawActSeen = ForgemawActSetUp = static_cast<uint8_t>(CurrentAct);
    tw->mode = kForgemawRunning;
    if (CurrentAct != 0) {
        SetUpAct(CurrentAct);
        return;
    }
    ClearRobotAppearFlags();
    if (GetCurrentCharacter() != Character::Ryn) {
        SetupForgemawAct0();
        return;
    }
    // Ryn's act opens with an event; its music waits for the end.
    ChooseFakeRynUnit();
    tw->mode = kForgemawWaitEvent;
}

// Act 1 lies far below and west of the scene changer at act 0's end: the
// camera, kept through the act change, would look on at him from there, at
// right angles to the way act 1 begins. It starts by him, as it does when
// the act is the stage's first.
namespace {
void PlaceCameraByNewcomer() {
    PlaceCameraAtPlayer();
    ResetCameraPlayerTrail();
}
} // namespace

void ForgemawLevelTask(Task* task) {
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case kForgemawStart:
        ForgemawActStart(task);
        break;
    case kForgemawRunning:
        TraceWalk(tw);
        ForgemawActSeen = static_cast<uint8_t>(CurrentAct);
        if (ForgemawActSeen == ForgemawActSetUp) break;
        ForgemawActSetUp = ForgemawActSeen;
        if (CurrentAct > 2) break;
        LoadCurrentStageLights();
        SetUpAct(CurrentAct);
        if (CurrentAct == 1) PlaceCameraByNewcomer();
        break;
    case kForgemawWaitEvent:
        if (IsEventRunning() != 0) break;
        SetupForgemawAct0();
        tw->mode = kForgemawRunning;
        break;
    case kForgemawFogOff:
        FogOff();
        break;
    default:
        break;
    }
}

// ---- background task ----

void ForgemawBgTask(Task* task) {
    TaskWork* tw = task->work;
    SaveDrawControl();
    ClearDrawControlBits(kDrawControlFogBit);
    FogEmulationPass(FogEmulationRangeA[0], FogEmulationRangeA[1]);
    const uint8_t act = static_cast<uint8_t>(CurrentAct);
    switch (tw->mode) {
    case 0:
        ApplyActDraw();
        tw->objectBytes[0] = act;
        tw->mode = 1;
        break;
    case 1:
        if (tw->objectBytes[0] == act) break;
        tw->objectBytes[0] = act;
        ApplyActDraw();
        break;
    default:
        RestoreDrawControl();
        FreeTask(task);
        return;
    }
    RunChildTasks(task);
    RestoreDrawControl();
}

// ---- act-2 voices ----

void ForgemawVoiceTaskA(Task* task) {
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case kVoiceWaitFirst:
        if (!VoiceWaitOver(tw, kQ702FirstWait)) return;
        PlayVoice(kForgemawVoiceQ702First);
        tw->mode = kVoiceWaitSecond;
        break;
    case kVoiceWaitSecond:
        if (!VoiceWaitOver(tw, kQ702SecondWait)) return;
        PlayVoice(kForgemawVoiceQ702Second);
        tw->mode = kVoiceEnd;
        break;
    default:
        DestroyTask(task);
        break;
    }
}

// Zibex's line three times, the first 120 passes in and then every 420;
// once a run of the program.
void ForgemawVoiceTaskB(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode == kVoiceWaitFirst && tw->workIntA == 0 && tw->workIntB == 0) {
        tw->workIntB = 1;
        if (ForgemawZibexVoicePlayed != 0) {
            tw->mode = kVoiceEnd;
            return;
        }
        ForgemawZibexVoicePlayed = 1;
        return;
    }
    switch (tw->mode) {
    case kVoiceWaitFirst:
        if (!VoiceWaitOver(tw, kZibexFirstWait)) return;
        break;
    case kVoiceWaitSecond:
    case kVoiceWaitThird:
        if (!VoiceWaitOver(tw, kZibexRepeatWait)) return;
        break;
    default:
        DestroyTask(task);
        return;
    }
    PlayVoice(kForgemawVoiceZibex);
    tw->mode = static_cast<int8_t>(tw->mode + 1);
}

// ---- clip level ----

// Act 1's three doubled pieces: below the highest clip level the table
// starts past their first copies; from it, the last copies are dropped and
// the first lose their material bit. Only a table still holding all its
// entries is edited: a second call would step past three more.
void ApplyClipLevelToForgemaw(int32_t clipLevel) {
    LandTable* t = LandTableSlots[Level::Forgemaw * kLandActCount + 1];
    if (t == nullptr || t->entries == nullptr || t->entryCount != kForgemawAct1Entries) return;
    if (clipLevel < 2) {
        t->entries += kForgemawDoubledPieces;
    } else {
        for (int k = 0; k < kForgemawDoubledPieces; ++k) {
            ObjectNode* node = t->entries[k].object;
            auto* m = node != nullptr ? static_cast<Model*>(node->model) : nullptr;
            for (uint32_t i = 0; m != nullptr && i < m->materialCount; ++i)
                m->materials[i].attributes &= ~kForgemawClipMaterialBit;
        }
    }
    t->entryCount = static_cast<int16_t>(t->entryCount - kForgemawDoubledPieces);
    host::trace::event("stage", "forgemaw clip level " + std::to_string(clipLevel) + ": act 1 land " +
                                    std::to_string(t->entryCount) + " entries");
}
