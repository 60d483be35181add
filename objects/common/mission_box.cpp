/*
 * Puts up the mission picture and the press-start prompt as tasks. FindStageMission turns the
 * emblems earned into a mission number, MissionPictureName turns that into a texture name, and the
 * picture is loaded before CreateMissionBox makes its task. StepMissionBox then opens, holds and
 * fades the box by tw->mode and frees the task, whose destructor gives back the draw slot and the
 * texture list. The mission boxes share one texture list and one name buffer.
 */
#include "objects/common/mission_box.h"

#include <cstdio>
#include <initializer_list>
#include <utility>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stage_fog.h"
#include "core/flow/game_state.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "core/flow/main_loop.h"
#include "core/flow/save/save_file.h"
#include "core/message/fonts.h"
#include "core/task.h"
#include "core/work.h"
#include "frontend/hud/hud.h"
#include "frontend/menus/menus.h"
#include "frontend/progress/emblems.h"
#include "frontend/screens/screens.h"
#include "platform/kv/math.h"
#include "platform/kv/primitives.h"
#include "platform/kv/texture_manager.h"
#include "platform/kv/vibration.h"
#include "player/camera/camera.h"
#include "player/player_effects.h"

namespace {

constexpr int32_t kBoxPerspective = 12743; // 70 degrees
constexpr float kBoxDepth = 22047.0f;
constexpr float kBoxQueueDepth = 22047.998f;
constexpr uint32_t kBoxAttributes = 0x22;
constexpr uint32_t kBoxQueueFlags = 4;
// With k = 1 the box takes about 20 passes to widen, 20 to gain height and, by kFadeStep, 40 to
// fade.
constexpr float kOpenStep = 0.05f;
constexpr float kFadeStep = 0.025f;
// 65536 units make a full turn, so the prompt pulses once in 64 draws.
constexpr int32_t kPulseStep = 1024;

// The pictures' layouts: the box is centred on its position.
constexpr SpriteFrame kBoxFrame = {256, 128, 128, 64, 0, 0, 255, 255, 0, 0};
constexpr SpriteFrame kPressStartFrame = {256, 64, 128, 32, 0, 0, 255, 255, 0, 0};

// BoxEntry points at this buffer, so the name must be written here before LoadTexlist reads
// MissionBoxTexlist.
char BoxPictureName[32];
TexListEntry BoxEntry[1] = {{BoxPictureName, 0, nullptr}};
TexListEntry PressStartEntry[1] = {{"hyoji_pressstart", 0, nullptr}};

// The deferred queue hands its callbacks a 32-bit word, so the boxes it
// draws are named by a slot in this table; a task's slot is its spare byte A.
constexpr uint8_t kNoSlot = 0xFF;
Task* QueuedDrawTasks[4];

// With the four slots in use it returns kNoSlot, which the slot < 4 tests below turn away.
uint8_t TakeDrawSlot(Task* task) {
    for (uint8_t i = 0; i < 4; ++i) {
        if (QueuedDrawTasks[i] == nullptr) {
            QueuedDrawTasks[i] = task;
            return i;
        }
    }
    return kNoSlot;
}

void GiveBackDrawSlot(Task* task) {
    const uint8_t slot = task->work != nullptr ? task->work->spareByteA : kNoSlot;
    // The slot is cleared just when it still names this task, so another task's entry is left
    // alone.
    if (slot < 4 && QueuedDrawTasks[slot] == task) QueuedDrawTasks[slot] = nullptr;
}

void DrawQueuedMissionBox(uint32_t slot) {
    // The queue runs later than the call that filled it, so the slot may have been given back by
    // now.
    if (slot < 4 && QueuedDrawTasks[slot] != nullptr) DrawMissionBox(QueuedDrawTasks[slot]);
}

void DrawQueuedPressStart(uint32_t slot) {
    if (slot < 4 && QueuedDrawTasks[slot] != nullptr) DrawPressStartPrompt(QueuedDrawTasks[slot]);
}

int32_t ByLevel(int32_t level, std::initializer_list<std::pair<int32_t, int32_t>> rows, int32_t other) {
    for (const auto& [l, n] : rows) {
        if (l == level) return n;
    }
    return other;
}

// Reads the top bit of the low byte as a sign: 0x80 counts as hidden, 1 does not.
bool HudHiddenNow() { return static_cast<int8_t>(HudHidden) < 0; }

// The box of the stage's mission for the current character, or -1.
int32_t LoadStageMissionPicture() {
    const int32_t mission = FindStageMission(static_cast<int32_t>(GetCurrentCharacter()), CurrentLevel);
    const char* name = MissionPictureName(mission, TextLanguage);
    if (name == nullptr) return -1;
    std::snprintf(BoxPictureName, sizeof BoxPictureName, "%s", name);
    LoadTexlist(&MissionBoxTexlist);
    return mission;
}

Task* CreateMissionBox(TaskFunc exec, uint16_t hold, float y) {
    Task* task = CreateTask(kTaskWork, 6, exec);
    if (task == nullptr) return nullptr;
    TaskWork* tw = task->work;
    tw->mode = kBoxStart;
    tw->objectWord = (GetCurrentCharacter() & 0xFF) << 8;
    tw->spareWord = hold;
    tw->position.x = 320.0f;
    tw->position.y = y;
    tw->spareByteA = TakeDrawSlot(task);
    task->destructor = ReleaseMissionBoxTexlist;
    return task;
}

bool StageHasMissionBox() {
    return CurrentLevel >= Level::Tidemarl && CurrentLevel <= Level::LastStage;
}

// Steps the box's animation; false once it has faded out and freed itself.
bool StepMissionBox(Task* task, int32_t k) {
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case kBoxStart:
        // scale.x and scale.y are the box's size and scale.z its opacity.
        tw->scale = {0.0f, 0.0f, 1.0f};
        tw->mode = kBoxWidening;
        break;
    case kBoxWidening:
        tw->scale.x += kOpenStep * static_cast<float>(k);
        if (tw->scale.x >= 1.0f) {
            tw->scale.x = 1.0f;
            tw->mode = kBoxHeightening;
        }
        break;
    case kBoxHeightening:
        tw->scale.y += kOpenStep * static_cast<float>(k);
        if (tw->scale.y >= 1.0f) {
            tw->scale.y = 1.0f;
            tw->mode = kBoxHolding;
        }
        break;
    case kBoxHolding:
        // Clamped because spareWord is unsigned 16-bit: 3 left with k = 4 must give 0, not 65535.
        tw->spareWord = tw->spareWord > k ? static_cast<uint16_t>(tw->spareWord - k) : 0;
        if (tw->spareWord == 0) tw->mode = kBoxFading;
        break;
    case kBoxFading:
        tw->scale.z -= kFadeStep * static_cast<float>(k);
        if (tw->scale.z <= 0.0f) {
            tw->scale.z = 0.0f;
            FreeTask(task);
            // The task and its work are gone after this; false tells DrawMissionBox to stop
            // reading them.
            return false;
        }
        break;
    default: break;
    }
    return true;
}

} // namespace

TexList MissionBoxTexlist = {BoxEntry, 1};
static TexList PressStartTexlist = {PressStartEntry, 1};

// Bit 0 earned means no mission is left. Otherwise bit 1 is tested before bit 2, so it wins when
// both are set: Gub with both gets 17, with bit 2 alone 16, with neither 15. The level picks a
// number of its own where a row exists; the last argument of ByLevel covers the rest.
int32_t StageMissionNumber(int32_t character, int32_t level, uint32_t earned) {
    if (earned & kEmblemBit0) return -1;
    const bool e1 = (earned & kEmblemBit1) != 0;
    const bool e2 = (earned & kEmblemBit2) != 0;
    switch (character) {
    case Character::Torvy:
        if (e1) return level == Level::Rushvane ? 30 : 5;
        if (e2) return level == Level::Rushvane ? 29 : 4;
        return ByLevel(level, {{2, 25}, {4, 28}, {8, 27}, {9, 26}}, 3);
    case Character::Brakklod:
        if (e1) return level == Level::Aerolune ? 48 : 8;
        return e2 ? 7 : 6;
    case Character::Ryn:
        if (e1) return ByLevel(level, {{10, 50}, {12, 49}}, 11);
        return e2 ? 10 : 9;
    case Character::Q702:
        if (e1) return ByLevel(level, {{1, 36}, {5, 39}, {10, 33}, {12, 42}}, 14);
        if (e2) return ByLevel(level, {{1, 35}, {5, 38}, {10, 32}, {12, 41}}, 13);
        return ByLevel(level, {{1, 34}, {5, 37}, {10, 31}, {12, 40}}, 12);
    case Character::Gub:
        if (e1) return 17;
        return e2 ? 16 : 15;
    default:
        if (e1) return ByLevel(level, {{1, 43}, {4, 44}, {6, 47}, {9, 47}, {7, 46}, {10, 46}, {8, 45}}, 2);
        if (e2) return 1;
        if (MissVoiceFlag != 0 || level < 1 || level > 10) return 0;
        return ByLevel(level, {{1, 21}, {2, 18}, {5, 22}, {7, 23}, {8, 20}, {9, 19}, {10, 24}}, 0);
    }
}

int32_t FindStageMission(int32_t character, int32_t level) {
    uint32_t earned = 0;
    // Mission m sets the bit m places above kEmblemBit0, so the three emblem bits must be
    // consecutive for StageMissionNumber.
    for (int32_t m = 0; m < 3; ++m)
        if (TestEmblem(&SaveBuffer, character, level, m)) earned |= kEmblemBit0 << m;
    return StageMissionNumber(character, level, earned);
}

const char* MissionPictureName(int32_t mission, uint32_t language) {
    // Language 0 has its own pictures; every other language shares the "_e" set.
    static char names[2][kStageMissionCount][16];
    if (mission < 0 || mission >= kStageMissionCount) return nullptr;
    const int set = language == 0 ? 0 : 1;
    char* name = names[set][mission];
    // A name is built on first request and then kept; the static buffer keeps the returned pointer
    // valid. Mission 7 gives mission07 or mission07_e.
    if (name[0] == '\0') std::snprintf(name, sizeof names[0][0], set == 0 ? "mission%02d" : "mission%02d_e", mission);
    return name;
}

Task* ShowStageMission() {
    FogOff();
    Task* task = nullptr;
    const uint32_t character = GetCurrentCharacter();
    const bool characterSkips =
        character == Character::Torvy && (CurrentLevel == Level::Tidemarl || CurrentLevel == Level::Cindrel);
    // Level 8 replayed as a sub-game has no mission.
    const bool subGameTrial = GameMode == GameModeId::Trial && ModeSelectState.trialKind == TrialKind::SubGames &&
                              CurrentLevel == Level::Glacimor;
    // The picture is tested last because the test loads it: a skipped stage then loads nothing.
    if (StageHasMissionBox() && !characterSkips && !subGameTrial && LoadStageMissionPicture() >= 0) {
        task = CreateMissionBox(MissionBoxExec, kMissionBoxHoldPasses, 360.0f);
    }
    FogOn();
    return task;
}

Task* ShowStageMissionAgain() {
    if (!StageHasMissionBox() || LoadStageMissionPicture() < 0) return nullptr;
    // StepMissionBox takes FrameSkipMultiplier off the hold per run, so scaling by the same factor
    // keeps the length in runs constant: at 2, both double.
    const auto hold = static_cast<uint16_t>(FrameSkipMultiplier * kMissionBoxAgainHoldRuns);
    // DrawMissionBox is the task's routine itself here, not a callback from the late queue as in
    // MissionBoxExec.
    return CreateMissionBox(DrawMissionBox, hold, 240.0f);
}

void MissionBoxExec(Task* task) {
    FogOff();
    LateDrawCallback(DrawQueuedMissionBox, task->work->spareByteA, kBoxQueueDepth, 0);
    FogOn();
}

void DrawMissionBox(Task* task) {
    TaskWork* tw = task->work;
    // This comes before the step, so a hidden HUD also freezes the animation and the hold count.
    if (HudHiddenNow() || tw == nullptr) return;
    // Caps the shared multiplier itself; the scale then moves by at most 6 * 0.05 = 0.3 a step.
    if (FrameSkipMultiplier > 6) FrameSkipMultiplier = 6;
    // The step comes first so the animation also advances on passes that draw nothing; after a
    // false result tw must not be read.
    if (!StepMissionBox(task, FrameSkipMultiplier) || LogicPassesLeft != 0) return;
    kvSetPerspective(kBoxPerspective);
    Sprite s{};
    s.position = {tw->position.x * ScreenScaleX, tw->position.y * ScreenScaleY, 0.0f};
    s.scaleX = tw->scale.x;
    s.scaleY = tw->scale.y;
    s.texlist = &MissionBoxTexlist;
    s.frames = &kBoxFrame;
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
    SetMaterial(tw->scale.z, 1.0f, 1.0f, 1.0f);
    LateDrawScreenSprite(&s, 0, kBoxDepth, kBoxAttributes, kBoxQueueFlags);
    ResetMaterial();
    // Puts back the camera's perspective for whatever is drawn next.
    kvSetPerspective(CameraPerspective);
}

void ReleaseMissionBoxTexlist(Task* task) {
    // The slot goes back first, so a queued draw finds it empty once the texture list is released.
    GiveBackDrawSlot(task);
    ReleaseTexlistSafe(&MissionBoxTexlist);
}

Task* ShowPressStartPrompt() {
    LoadPvm("PRESSSTART", &PressStartTexlist);
    Task* task = CreateTask(kTaskWork, 1, PressStartPromptExec);
    if (task == nullptr) return nullptr;
    task->work->spareByteA = TakeDrawSlot(task);
    task->destructor = ReleasePressStartTexlist;
    return task;
}

void PressStartPromptExec(Task* task) {
    LateDrawCallback(DrawQueuedPressStart, task->work->spareByteA, kBoxQueueDepth, 0);
}

void DrawPressStartPrompt(Task* task) {
    TaskWork* tw = task->work;
    if (LogicPassesLeft != 0 || tw == nullptr || IsTexlistNotLoaded(&PressStartTexlist)) return;
    kvSetPerspective(kBoxPerspective);
    tw->spareWord = static_cast<uint16_t>(tw->spareWord + kPulseStep);
    // The sine of -1 to 1 becomes an opacity of 0 to 1; the 16-bit angle wraps by itself.
    tw->scale.z = kvSin(tw->spareWord) * 0.5f + 0.5f;
    Sprite s{};
    // Placed from the right edge: half of the 256 wide picture is 128, so 149 leaves 21 units
    // free.
    s.position = {640.0f * ScreenScaleX - 149.0f, 63.0f, 0.0f};
    s.scaleX = s.scaleY = 1.0f;
    s.texlist = &PressStartTexlist;
    s.frames = &kPressStartFrame;
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
    SetMaterial(tw->scale.z, 1.0f, 1.0f, 1.0f);
    DrawScreenSprite(&s, 0, -1.0f, kBoxAttributes);
    ResetMaterial();
    kvSetPerspective(CameraPerspective);
}

void ReleasePressStartTexlist(Task* task) {
    GiveBackDrawSlot(task);
    ReleaseTexlistSafe(&PressStartTexlist);
}

void StopVibrationPort0() { pdVibMxStop(0); }

void ResetStageCounters() {}
void ResetStageRecords() {}
void KillStageHelperTask() {}
