/*
 * Runs the Tidemarl stage through small state machines kept in each task's mode. The level task
 * sets up the current act, and in act 0 watches for the player reaching the end point, which sends
 * it back to set-up for the next act. A background task draws sky, glare and fog in three modes
 * per act, with fog ranges and sky scale taken from TidemarlActTable. Texture animations run as
 * separate tasks that end themselves once level or act no longer match. Music starts through a
 * short countdown task.
 */
#include "stages/tidemarl/tidemarl.h"

#include <cmath>

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stage_fog.h"
#include "core/flow/game_state.h"
#include "core/flow/stage.h"
#include "core/frame.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "core/settings.h"
#include "core/story_flags.h"
#include "core/task.h"
#include "objects/effects/draw_helpers.h"
#include "objects/range_out.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/land/land_table.h"
#include "player/player_slots.h"
#include "stages/common/background_phase.h"
#include "stages/tidemarl/floating_bridge.h"
#include "stages/tidemarl/footprints.h"
#include "stages/tidemarl/pier.h"
#include "stages/tidemarl/sea.h"
#include "stages/tidemarl/sea_creature.h"

TidemarlStageModels TidemarlModels{};

// Indexed as [act][clip level], both 0 to 2, by SetTidemarlFog. In act 0 the sky scale falls to a
// half and then three tenths (1.45, 0.725, 0.435); acts 1 and 2 keep one sky size at each clip
// level.
const TidemarlActRow TidemarlActTable[3][3] = {
    {
        {-1.0f, -5747.0f, 0xFF6F96E1, {-1.0f, -4569.0f}, {-1.0f, -4400.0f}, {1.45f, 1.23f, 1.11f}},
        {-1.0f, -5747.0f, 0xFF6F96E1, {-1.0f, -2284.5f}, {-1.0f, -2200.0f}, {0.725f, 0.615f, 0.555f}},
        {-1.0f, -5747.0f, 0xFF6F96E1, {-1.0f, -2284.5f}, {-1.0f, -2200.0f}, {0.435f, 0.369f, 0.333f}},
    },
    {
        {-1.0f, -5747.0f, 0xFF6F96E1, {-1.0f, -2892.0f}, {-1.0f, -2752.0f}, {1.29f, 1.16f, 1.29f}},
        {-1.0f, -5747.0f, 0xFF6F96E1, {-1.0f, -2892.0f}, {-1.0f, -1700.0f}, {1.29f, 1.16f, 1.29f}},
        {-1.0f, -5747.0f, 0xFF6F96E1, {-1.0f, -2892.0f}, {-1.0f, -1700.0f}, {1.29f, 1.16f, 1.29f}},
    },
    {
        {-100.0f, -4000.0f, 0xFF307889, {-1.0f, -3000.0f}, {-1.0f, -1850.0f}, {1.3f, 1.3f, 1.3f}},
        {-100.0f, -4000.0f, 0xFF307889, {-1.0f, -3000.0f}, {-1.0f, -925.0f}, {1.3f, 1.3f, 1.3f}},
        {-100.0f, -4000.0f, 0xFF307889, {-1.0f, -3000.0f}, {-1.0f, -555.0f}, {1.3f, 1.3f, 1.3f}},
    },
};

namespace {

// ---- the texture-animation tables (the stage data binds their nodes) ----

template <int N>
struct AnimationTable {
    TextureAnimationEntry entries[N];
};

// Only entry 0 carries the first texture and the speed, and both apply to the whole table. The
// other entries start zeroed, and StepTextureAnimation skips an entry as long as its node is null.
template <int N>
constexpr AnimationTable<N> MakeAnimationTable(uint8_t first, uint16_t framesPerStep, uint8_t firstMaterials = 0) {
    AnimationTable<N> t{};
    t.entries[0].materialCount = firstMaterials;
    t.entries[0].firstTexture = first;
    t.entries[0].framesPerStep = framesPerStep;
    return t;
}

// With the 15 frames given in TidemarlTextureAnimations this runs through textures 88 to 102 and
// back to 88, changing on every second step.
AnimationTable<13> Act0Waves = MakeAnimationTable<13>(88, 2);
AnimationTable<17> Act0Foam = MakeAnimationTable<17>(73, 5);
AnimationTable<12> Act1Waves = MakeAnimationTable<12>(62, 2);
AnimationTable<14> Act1Foam = MakeAnimationTable<14>(47, 5);
AnimationTable<1> Act1Falls = MakeAnimationTable<1>(77, 2);
AnimationTable<28> Act2Waves = MakeAnimationTable<28>(74, 2);
AnimationTable<9> Act2Foam = MakeAnimationTable<9>(59, 5);
AnimationTable<1> Act2Pool = MakeAnimationTable<1>(0, 2, 1);

// ---- level task ----

constexpr int32_t kAmbientSounds[] = {946, 948};
constexpr int32_t kActMusic[] = {28, 29, 30};
constexpr uint16_t kMusicDelay = 10;
constexpr uint16_t kAnimationCreateFlags = kTaskWork | kTaskSmallWork;
constexpr uint16_t kPlayerMayTalkFlag = 0x0800;
const void* const kNoOwner = reinterpret_cast<const void*>(static_cast<intptr_t>(-1));

constexpr uint8_t kFootprintCreateFlags = kTaskWork;
constexpr int8_t kFootprintList = 3;

// Footprints of player slot 0 for this act; none when no task is free.
void CreateFootprints() {
    Task* t = CreateTask(kFootprintCreateFlags, kFootprintList, FootprintMain);
    if (t != nullptr && t->work != nullptr) t->work->scale.x = 0.0f;
}

// Acts 1 and 2 each start three animations and act 0 starts two. Nothing keeps the tasks, because
// they free themselves when the act changes.
void CreateActAnimations(int act) {
    for (const TextureAnimationDef& d : TidemarlTextureAnimations) {
        if (d.act == act) CreateTextureAnimationTask(&d, kAnimationCreateFlags);
    }
}

// Runs once per act. Each branch must leave a mode other than kTidemarlSetUp, or the next run of
// the level task would create the act's tasks again. An act outside 0 to 2 gets the act 0 mode but
// none of the act's tasks or music.
void SetUpAct(Task* task) {
    TaskWork* tw = task->work;
    SetupSeaSheets();
    SuspendFreeCamera();
    for (int32_t s : kAmbientSounds) PlaySoundVolume(s, kNoOwner, 8, 0);
    switch (CurrentAct) {
    case 0:
        CreateTidemarlAct0Tasks();
        CreateFootprints();
        CreateActAnimations(0);
        CreateDelayedMusic(kActMusic[0], kMusicDelay);
        tw->mode = kTidemarlAct0;
        break;
    case 1:
        CreateFootprints();
        CreateTidemarlSeaTask(kSeaTaskAct1);
        CreateActAnimations(1);
        CreateDelayedMusic(kActMusic[1], kMusicDelay);
        tw->mode = kTidemarlAct1;
        if (GetCurrentCharacter() == Character::Torvy) SetLevelChangeKind(LevelChange::Cleared);
        // The player's task may not exist, so it is tested before its flags are touched. Only the
        // one talk bit is cleared.
        if (GetCurrentCharacter() == Character::Zibex && PlayerTaskWorks[0] != nullptr)
            PlayerTaskWorks[0]->flags &= static_cast<uint16_t>(~kPlayerMayTalkFlag);
        break;
    case 2:
        CreateFootprints();
        CreateTidemarlSeaTask(kSeaTaskAct2);
        CreateActAnimations(2);
        CreateDelayedMusic(kActMusic[2], kMusicDelay);
        tw->mode = kTidemarlAct2;
        break;
    default: tw->mode = kTidemarlAct0; break;
    }
}

} // namespace

// Each row gives act, task list, table, entry count and number of textures. The entry count has to
// match the size of the table it points to, since the step loop trusts it.
const TextureAnimationDef TidemarlTextureAnimations[8] = {
    {0, 3, Act0Waves.entries, 13, 15}, {0, 3, Act0Foam.entries, 17, 15}, {1, 1, Act1Waves.entries, 12, 15},
    {1, 1, Act1Foam.entries, 14, 15},  {1, 1, Act1Falls.entries, 1, 12}, {2, 1, Act2Waves.entries, 28, 15},
    {2, 1, Act2Foam.entries, 9, 15},   {2, 1, Act2Pool.entries, 1, 12},
};

// Gives writable access to one animation's entries. The tables stand in the same order as
// TidemarlTextureAnimations because the length is read from there: k = 2 yields Act1Waves with 12
// entries. An index outside 0 to 7 yields an empty span.
std::span<TextureAnimationEntry> TidemarlTextureAnimationEntries(int k) {
    static TextureAnimationEntry* const tables[8] = {Act0Waves.entries, Act0Foam.entries, Act1Waves.entries,
                                                     Act1Foam.entries,  Act1Falls.entries, Act2Waves.entries,
                                                     Act2Foam.entries,  Act2Pool.entries};
    if (k < 0 || k >= 8) return {};
    return {tables[k], static_cast<size_t>(TidemarlTextureAnimations[k].entryCount)};
}

// The sea creature state and the crash counter live outside the tasks, so they are reset before
// the act's new tasks are created.
void CreateTidemarlAct0Tasks() {
    ClearSeaCreatureState();
    PierCrashSoundCounter = 0;
    CreateFloatingBridge();
    CreateTidemarlWaterTask();
}

void TidemarlCheckActEnd(Task* task) {
    const TaskWork* p = PlayerTaskWorks[0];
    if (p == nullptr) return;
    const float dx = p->position.x - kTidemarlAct0EndX, dy = p->position.y - kTidemarlAct0EndY,
                dz = p->position.z - kTidemarlAct0EndZ;
    // Squared distances are compared, which spares a square root. A player exactly on the radius
    // has not yet arrived.
    if (dx * dx + dy * dy + dz * dz >= kTidemarlAct0EndRadius * kTidemarlAct0EndRadius) return;
    // Going back to set-up makes the next run of the level task build whatever act CurrentAct then
    // holds. The old music task is ended here because set-up queues the next act's track.
    task->work->mode = kTidemarlSetUp;
    DestroyMusicTask();
    ChangeLandAct(1);
    RequestActAdvance(1);
    ChangeCameraAct(1);
    ChangeActIfActive(1);
    SetStartPosition(PlayerTaskWorks[0]);
}

void TidemarlLevelTask(Task* task) {
    switch (task->work->mode) {
    case kTidemarlSetUp: SetUpAct(task); break;
    case kTidemarlAct0: TidemarlCheckActEnd(task); break;
    default: break;
    }
}

// Works only from clip level 2 up. It edits the shared models in place and nothing here puts the
// bits back.
void TidemarlFixModels(int32_t clipLevel) {
    if (clipLevel <= 1) return;
    for (ModelMaterial* m : TidemarlModels.fixMaterials) {
        if (m != nullptr) m->attributes &= ~kMatAlphaBlend;
    }
    // This pointer leads to two materials in a row, unlike fixMaterials, which holds one pointer
    // per material.
    if (ModelMaterial* m = TidemarlModels.fixMaterials2) {
        m[0].attributes &= ~kMatAlphaBlend;
        m[1].attributes &= ~kMatAlphaBlend;
    }
    // Clearing the top bit hides the far piece of act 0 land at the lowest detail.
    if (TidemarlModels.act0FarLandFlags != nullptr) *TidemarlModels.act0FarLandFlags &= ~0x80000000u;
}

// ---- background ----

namespace {

enum BgPhase : int8_t { kBgStart = 0, kBgRunning = 1, kBgLeaving = 2 };
constexpr uint32_t kAct01ClearColor = 0x003946, kAct2ClearColor = 0x444CFF;
// Texture set 2 is loaded only until Zibex has cleared the stage.
constexpr int32_t kFennoEventFlag = StoryFlag::ZibexClearedTidemarl;
constexpr uint32_t kFennoTexlistSet = 2;
constexpr uint32_t kDrawControlSet = 0x2, kDrawControlClear = 0x40;

void SunGlare(float x, float y, float z) {
    const Vec3 p{x, y, z};
    DrawCameraFacingFlash(&p);
}

// Pass false when the caller has already run the B range fog pass. The dome itself is drawn with
// fog off, and the A range set at the end is what remains in force for later drawing.
void SkyPass(bool firstFogPass) {
    if (firstFogPass) FogEmulationPass(FogEmulationRangeB[0], FogEmulationRangeB[1]);
    FogOff();
    kvPushMatrix(nullptr);
    // The dome follows the camera in x and z but stays at height 0, so the player never gets
    // nearer to its edge while its horizon does not rise with the camera. Translating before
    // scaling keeps the camera offset itself unscaled.
    kvTranslate(nullptr, CameraData.position.x, 0.0f, CameraData.position.z);
    if (TidemarlModels.skyTexlist != nullptr) SetTexlist(TidemarlModels.skyTexlist);
    kvScale(nullptr, StageColourScale[0], StageColourScale[1], StageColourScale[2]);
    if (TidemarlModels.skyDome != nullptr) DrawObject(TidemarlModels.skyDome);
    kvPopMatrix1();
    FogOn();
    FogEmulationPass(FogEmulationRangeA[0], FogEmulationRangeA[1]);
}

bool PlayerNear(float x, float y, float z, float radius) {
    const TaskWork* p = PlayerTaskWorks[0];
    if (p == nullptr) return false;
    const float dx = p->position.x - x, dy = p->position.y - y, dz = p->position.z - z;
    return dx * dx + dy * dy + dz * dz < radius * radius;
}

} // namespace

void SetTidemarlFog() {
    // Act and clip level are clamped first because they index the table directly.
    int act = CurrentAct;
    if (act < 0 || act > 2) act = 0;
    int clip = GetClipLevelSetting();
    if (clip < 0) clip = 0;
    if (clip > 2) clip = 2;
    const TidemarlActRow& r = TidemarlActTable[act][clip];
    CurrentStageFog = {r.fogNear, r.fogFar, r.fogColor, 1};
    FogEmulationRangeB[0] = r.farRange[0];
    // Distances ahead are negative here, so subtracting moves the far bound outwards: -3000 would
    // become -4000.
    FogEmulationRangeB[1] = r.farRange[1] - 1000.0f;
    FogEmulationRangeA[0] = r.viewRange[0];
    FogEmulationRangeA[1] = r.viewRange[1];
    for (int i = 0; i < 3; ++i) StageColourScale[i] = r.skyScale[i];
}

void TidemarlBgTask(Task* task) {
    task->exec = TidemarlBgExec;
    task->display = TidemarlDrawBackground;
    task->destructor = TidemarlBgDestroy;
}

void TidemarlBgExec(Task* task) {
    if (StepStageBackgroundPhase(task, Level::Tidemarl)) TidemarlDrawBackground(task);
}

// Modes go in threes per act: 0, 3 and 6 start, 1, 4 and 7 draw, 2, 5 and 8 leave. Starts 0 and 3
// fall through and draw at once, while 6 draws from the next call. The draw control bits are
// changed for this function only, so every path must reach the restore at the end.
void TidemarlDrawBackground(Task* task) {
    TaskWork* tw = task->work;
    const uint32_t savedControl = kvDrawControl;
    kvDrawControl = (kvDrawControl | kDrawControlSet) & ~kDrawControlClear;
    switch (tw->mode) {
    case 0:
        SetClearColor(kAct01ClearColor, kAct01ClearColor, kAct01ClearColor);
        SetTidemarlFog();
        tw->mode = 1;
        [[fallthrough]];
    case 1:
        SkyPass(true);
        SunGlare(10000.0f, 4000.0f, -590.0f);
        SunGlare(-1500.0f, 3000.0f, 4000.0f);
        break;
    case 3:
        SetClearColor(kAct01ClearColor, kAct01ClearColor, kAct01ClearColor);
        SetTidemarlFog();
        if (!GetEventFlag(kFennoEventFlag)) LoadTexlistSet(kFennoTexlistSet);
        tw->mode = 4;
        [[fallthrough]];
    case 4:
        // The B pass is run here so that it comes before the glare, and SkyPass is then told not
        // to repeat it.
        FogEmulationPass(FogEmulationRangeB[0], FogEmulationRangeB[1]);
        if (PlayerNear(6235.0f, 0.0f, -2275.0f, 1000.0f)) SunGlare(17000.0f, 3500.0f, -2000.0f);
        SkyPass(false);
        break;
    case 6:
        SetClearColor(kAct2ClearColor, kAct2ClearColor, kAct2ClearColor);
        SetTidemarlFog();
        tw->mode = 7;
        break;
    case 7:
        SunGlare(6158.0f, 3500.0f, 2385.0f);
        SkyPass(true);
        break;
    case 2:
    case 5:
    case 8:
        // The clean-up reads the mode to know what to free, so the mode may be reset only
        // afterwards. At 0, a later clean-up frees nothing a second time.
        TidemarlBgDestroy(task);
        tw->mode = 0;
        break;
    default: break;
    }
    kvDrawControl = savedControl;
}

// Acts 1 and 2 own a sea task, and act 1 may also hold the extra texture set. Start modes 3 and 6
// are not covered, as they move on within the same call.
void TidemarlBgDestroy(Task* task) {
    const int m = task->work->mode;
    if (m == 4 || m == 5) {
        FreeTidemarlSeaTask();
        if (!GetEventFlag(kFennoEventFlag)) ReleaseTexlistSet(kFennoTexlistSet);
    } else if (m == 7 || m == 8) {
        FreeTidemarlSeaTask();
    }
    FogOff();
}

// ---- texture animation ----

namespace {

const TextureAnimationDef* AnimationDef(const TaskWork* tw) { return static_cast<const TextureAnimationDef*>(tw->workPtrA); }
struct TextureAnimationSmallWork {
    uint32_t key; // level x 256 + act it was set up for
};
uint32_t& AnimationKey(Task* t) { return t->smallWork->As<TextureAnimationSmallWork>()->key; }
uint8_t& CurrentTexture(TaskWork* tw) { return tw->subMode; }
uint16_t& FrameCounter(TaskWork* tw) { return tw->spareWord; }

uint32_t StageKey() { return static_cast<uint32_t>(CurrentLevel) * 256u + static_cast<uint32_t>(CurrentAct); }

} // namespace

// The task keeps only a pointer to the definition, which must therefore outlive it. If the small
// work is missing, the task is returned unfilled and frees itself on its first run.
Task* CreateTextureAnimationTask(const TextureAnimationDef* def, uint8_t createFlags) {
    Task* t = CreateTask(createFlags, def->taskList, TextureAnimationTask);
    if (t == nullptr || t->work == nullptr || t->smallWork == nullptr) return t;
    t->work->workPtrA = const_cast<TextureAnimationDef*>(def);
    AnimationKey(t) = static_cast<uint32_t>(Level::Tidemarl) * 256u + static_cast<uint32_t>(def->act);
    return t;
}

// The key check comes first on each run, so an animation left over from another act or level ends
// before it touches any model. The first valid run only fills the work fields; stepping begins
// after it.
void TextureAnimationTask(Task* task) {
    TaskWork* tw = task->work;
    if (task->smallWork == nullptr || AnimationDef(tw) == nullptr || AnimationKey(task) != StageKey()) {
        FreeTask(task);
        return;
    }
    if (tw->mode == 0) {
        const TextureAnimationDef* d = AnimationDef(tw);
        task->display = StepTextureAnimation;
        task->destructor = NullFunction;
        CurrentTexture(tw) = d->table[0].firstTexture;
        FrameCounter(tw) = 0;
        tw->spareByteA = static_cast<uint8_t>(d->entryCount);
        tw->spareByteB = static_cast<uint8_t>(d->frameCount);
        tw->mode = 1;
        return;
    }
    StepTextureAnimation(task);
}

void StepTextureAnimation(Task* task) {
    if (IsGameState16Or25()) return;
    TaskWork* tw = task->work;
    const TextureAnimationDef* d = AnimationDef(tw);
    if (d == nullptr) return;
    const TextureAnimationEntry* table = d->table;
    const uint8_t first = table[0].firstTexture;
    // The counter counts calls of this function, which is both called by TextureAnimationTask and
    // installed as the display function.
    if (++FrameCounter(tw) == table[0].framesPerStep) {
        // For first = 88 and 15 textures, reaching 103 returns to 88. The current texture is one
        // byte, so first plus the count must not exceed 255, or the wrap test would never be met.
        if (++CurrentTexture(tw) >= first + tw->spareByteB) CurrentTexture(tw) = first;
        FrameCounter(tw) = 0;
    }
    // The count is read back as a signed byte, so a table of more than 127 entries would give a
    // negative count and no updates.
    const int count = static_cast<int8_t>(tw->spareByteA);
    for (int e = 0; e < count; ++e) {
        const TextureAnimationEntry& entry = table[e];
        const Model* model = entry.node != nullptr ? static_cast<const Model*>(entry.node->model) : nullptr;
        if (model == nullptr || model->materials == nullptr) continue;
        for (int i = 0; i < entry.materialCount && i < 8; ++i) {
            // The texture is written on every call, not just when it changes. Indexes beyond the
            // model's material count are skipped, which guards against a table that does not fit
            // its model.
            if (entry.materials[i] < model->materialCount) model->materials[entry.materials[i]].texture = CurrentTexture(tw);
        }
    }
}

// ---- delayed music ----

void DelayedSetMusicTask(Task* task) {
    TaskWork* tw = task->work;
    tw->spareWord = static_cast<uint16_t>(tw->spareWord - 1);
    // The music starts when the counter drops below zero: a delay of 10 waits ten runs and starts
    // on the eleventh, and 0 starts on the first. Delays above 32768 would read as negative and
    // start at once.
    if (static_cast<int16_t>(tw->spareWord) >= 0) return;
    InitMusic();
    SetMusic(static_cast<uint8_t>(tw->mode));
    DestroyTask(task);
}

Task* CreateDelayedMusic(int32_t music, uint16_t delay) {
    Task* t = CreateTask(kTaskWork, 0, DelayedSetMusicTask);
    // Without a free task the music simply does not start.
    if (t == nullptr || t->work == nullptr) return t;
    // The track number is squeezed into the signed mode byte and read back as unsigned, so numbers
    // up to 255 survive.
    t->work->mode = static_cast<int8_t>(music);
    t->work->spareWord = delay;
    return t;
}
