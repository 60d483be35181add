/*
 * Drives the level's main task, its background task and a texture animation task. The main task's
 * mode is the current area: a start step picks it from the act, then each area's step watches for
 * the player entering a trigger sphere and hands over to the next area, changing fog, act, music
 * or mirrors as needed. The background task chooses its view ranges by act and draws the sky round
 * the camera, while fog is chosen by area. Both choices also depend on the clip level setting.
 */
#include "stages/lumifair/lumifair.h"

#include <algorithm>
#include <cmath>

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/draw/scene_state.h"
#include "core/draw/stage_fog.h"
#include "core/draw/stage_lights.h"
#include "core/flow/game_state.h"
#include "core/flow/stage.h"
#include "core/frame.h"
#include "core/ids.h"
#include "core/settings.h"
#include "core/task.h"
#include "frontend/screens/story_hooks.h"
#include "objects/range_out.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/land/ground_cache.h"
#include "player/land/land_table.h"
#include "player/player_slots.h"
#include "stages/common/background_phase.h"
#include "stages/lumifair/cart/cart.h"
#include "stages/lumifair/mirrors.h"
#include "stages/tidemarl/tidemarl.h"

LumifairStageModels LumifairModels{};

// Rows are areas counted from kLumifairCartRide, columns are clip levels. Distances are negative,
// so a larger magnitude lies further off: in the first row the fog ends at 7000, 3000 or 2110
// units.
const LumifairFogRow LumifairFogTable[4][3] = {
    {{-4.0f, -7000.0f, 0xFF060606}, {-4.0f, -3000.0f, 0xFF060606}, {-4.0f, -2110.0f, 0xFF060606}},
    {{-254.0f, -5675.0f, 0xFFA1A13C}, {-1070.0f, -4000.0f, 0xFFA1A13C}, {-4.0f, -4000.0f, 0xFFA1A13C}},
    {{-1070.0f, -4230.0f, 0xFF381818}, {-1070.0f, -4230.0f, 0xFF381818}, {-500.0f, -1500.0f, 0xFF381818}},
    {{-100.0f, -2000.0f, 0xFF672F5F}, {-100.0f, -800.0f, 0xFF000000}, {-100.0f, -400.0f, 0xFF000000}},
};

// Rows are acts here, not areas, so the entrance and the park share the middle row.
const LumifairViewRow LumifairViewTable[3][3] = {
    {
        {-1.0f, -7100.0f, -1.0f, -7000.0f, {1.04f, 1.04f, 1.04f}},
        {-1.0f, -7100.0f, -1.0f, -3000.0f, {1.04f, 1.04f, 1.04f}},
        {-1.0f, -7100.0f, -1.0f, -1000.0f, {1.04f, 1.04f, 1.04f}},
    },
    {
        {-1.0f, -12000.0f, -1.0f, -2600.0f, {1.0f, 1.0f, 1.0f}},
        {-1.0f, -12000.0f, -1.0f, -2600.0f, {1.0f, 1.0f, 1.0f}},
        {-1.0f, -12000.0f, -1.0f, -2600.0f, {1.0f, 1.0f, 1.0f}},
    },
    {
        {-1.0f, -6000.0f, -1.0f, -1050.0f, {1.0f, 1.0f, 1.0f}},
        {-1.0f, -6000.0f, -1.0f, -800.0f, {1.0f, 1.0f, 1.0f}},
        {-1.0f, -6000.0f, -1.0f, -400.0f, {1.0f, 1.0f, 1.0f}},
    },
};

namespace {

constexpr int32_t kCartMusic = 104, kParkMusic = 105, kHallMusic = 106;
constexpr uint16_t kMusicDelay = 10, kRideEndMusicDelay = 1;
constexpr int32_t kCartAmbientSound = 957, kParkLoopSound = 959;
// Not constexpr, because a reinterpret_cast is not allowed in a constant expression.
const void* const kNoOwner = reinterpret_cast<const void*>(static_cast<intptr_t>(-1));

// The task needs a work block, since the animation definition is handed over in workPtrA.
constexpr uint8_t kTexAnimCreateFlags = kTaskWork;
constexpr int32_t kTexAnimList = 1;
constexpr uint8_t kTexAnimFirst = 63, kTexAnimCount = 14;
constexpr uint16_t kTexAnimPeriod = 1;

constexpr uint32_t kSignTexture = 21, kSignTexture2 = 23;

// Clamped because the result indexes the three columns of the fog and view tables.
int ClipLevel() { return std::clamp(static_cast<int>(GetClipLevelSetting()), 0, 2); }

bool PlayerWithin(const Vec3& at, float radius) {
    const TaskWork* p = PlayerTaskWorks[0];
    // No player counts as outside. A true result therefore also tells the caller that
    // PlayerTaskWorks[0] is set, which StepCartRide relies on.
    if (p == nullptr) return false;
    const float dx = p->position.x - at.x, dy = p->position.y - at.y, dz = p->position.z - at.z;
    return dx * dx + dy * dy + dz * dz < radius * radius;
}

// Takes a step relative to the current act, 1 forward or -1 back; as an unsigned byte -1 is passed
// on as 255. It ends the music task first, so callers create the new delayed music after this
// call.
void ChangeLumifairAct(int8_t d) {
    DestroyMusicTask();
    ChangeLandAct(d);
    RequestActAdvance(static_cast<uint8_t>(d));
    ChangeCameraAct(d);
    ChangeActIfActive(d);
}

void EnterMirrorHall() {
    // Adding asks for the full kMirrorCapacity, so whatever is still in the list has to go first.
    ClearMirrors();
    AddMirrors(kMirrorCapacity, HallMirrors);
    CreatePlayerMirrorWatcher();
    CreateDelayedMusic(kHallMusic, kMusicDelay);
}

// Moves the area and its fog together, for a change that stays within the same act.
void SetArea(Task* task, LumifairArea area) {
    task->work->mode = area;
    SetLumifairFog(area);
}

void StepCartRide(Task* task) {
    // Flips every 8 frames. On frames 0 to 7 the signs use textures 21 and 23, on frames 8 to 15
    // they use 22 and 24, and then it repeats.
    const uint32_t b = (FrameCount >> 3) & 1;
    for (int i = 0; i < 4; ++i) {
        if (ModelMaterial* m = LumifairModels.signMaterials[i]) m->texture = (i < 2 ? kSignTexture : kSignTexture2) + b;
    }
    if (!PlayerWithin(kCartRideEnd, kAreaTriggerRadius)) return;
    task->work->mode = kLumifairEntrance;
    // Comes before the animation task and the music are created: that task frees itself outside
    // act 1, and this call destroys the current music task.
    ChangeLumifairAct(1);
    SetStartPosition(PlayerTaskWorks[0]);
    SetGroundGatherRadius(kParkGatherRadius);
    SetPartnerSuppressFlag();
    CreateLumifairTexAnimTask();
    CreateDelayedMusic(kParkMusic, kRideEndMusicDelay);
    SetLumifairFog(kLumifairEntrance);
}

void StepEntrance(Task* task) {
    UpdateLumifairLandMask(kLumifairEntrance);
    if (!PlayerWithin(kCoasterRideEnd, kAreaTriggerRadius)) return;
    ClearPartnerSuppressFlag();
    // The coaster ride ends inside act 1, so neither the act nor the music changes here.
    SetArea(task, kLumifairPark);
}

void StepPark(Task* task) {
    for (ModelMaterial* m : LumifairModels.parkMaterials) {
        // Setting the bit again on each pass changes nothing once it is there.
        if (m != nullptr) m->attributes |= kTexAnimAttributeBit;
    }
    UpdateLumifairLandMask(kLumifairPark);
    // Only Ryn can go through to the mirror hall; for anyone else the park step ends here.
    if (CurrentCharacter != Character::Ryn || !PlayerWithin(kMirrorHallDoor, kAreaTriggerRadius)) return;
    task->work->mode = kLumifairMirrorHall;
    ChangeLumifairAct(1);
    SetLumifairFog(kLumifairMirrorHall);
    EnterMirrorHall();
    StopSoundById(kParkLoopSound);
}

void StepMirrorHall(Task* task) {
    if (!PlayerWithin(kMirrorHallExit, kMirrorHallExitRadius)) return;
    task->work->mode = kLumifairPark;
    // Steps back from the hall's act to the park's, undoing the 1 added in StepPark.
    ChangeLumifairAct(-1);
    ClearMirrors();
    SetLumifairFog(kLumifairPark);
    CreateDelayedMusic(kParkMusic, kMusicDelay);
}

} // namespace

// Picks the starting area from the act. Each branch leaves the task in another mode, so this does
// not run again for the same task.
void LumifairActStart(Task* task) {
    SuspendFreeCamera();
    switch (CurrentAct) {
    case 0:
        task->work->mode = kLumifairCartRide;
        StartLumifairCart();
        SetGroundGatherRadius(kCartGatherRadius);
        CreateDelayedMusic(kCartMusic, kMusicDelay);
        PlaySoundVolume(kCartAmbientSound, kNoOwner, 8, 0);
        break;
    case 1:
        // Zibex boards the coaster from the entrance; everyone else, and
        // Zibex restarting further on, begins beyond it.
        if (CurrentCharacter == Character::Zibex && PlayerWithin(kCoasterBoardingPoint, kCoasterBoardingRadius)) {
            task->work->mode = kLumifairEntrance;
            SetPartnerSuppressFlag();
        } else {
            task->work->mode = kLumifairPark;
            if (CurrentCharacter == Character::Zibex) ClearPartnerSuppressFlag();
        }
        CreateLumifairTexAnimTask();
        CreateDelayedMusic(kParkMusic, kMusicDelay);
        break;
    default:
        task->work->mode = kLumifairMirrorHall;
        EnterMirrorHall();
        break;
    }
    SetLumifairFog(task->work->mode);
    // Both the act start and the end of the cart ride change the gather radius, so it is put back
    // when the task goes.
    task->destructor = [](Task*) { ResetGroundGatherRadius(); };
}

void LumifairLevelTask(Task* task) {
    // The area is read once, before the step. If a step changes it, the new area's step and camera
    // flag take effect on the next pass.
    const int8_t area = task->work->mode;
    SetCameraFlag4(area == kLumifairActStart || area == kLumifairPark ? 1 : 0);
    switch (area) {
    case kLumifairActStart: LumifairActStart(task); break;
    case kLumifairCartRide: StepCartRide(task); break;
    case kLumifairEntrance: StepEntrance(task); break;
    case kLumifairPark: StepPark(task); break;
    case kLumifairMirrorHall: StepMirrorHall(task); break;
    default: break;
    }
}

void SetLumifairFog(int32_t area) {
    // Areas outside the table leave the fog as it was. The lookup takes area - 1, so the four
    // areas must be numbered 1 to 4 in table order.
    if (area < kLumifairCartRide || area > kLumifairMirrorHall) return;
    const LumifairFogRow& r = LumifairFogTable[area - 1][ClipLevel()];
    CurrentStageFog = {r.fogNear, r.fogFar, r.color, 1};
    FogOn();
}

void SetLumifairViewRanges() {
    const int act = std::clamp(static_cast<int>(CurrentAct), 0, 2);
    const LumifairViewRow& r = LumifairViewTable[act][ClipLevel()];
    FogEmulationRangeB[0] = r.skyNear;
    // Far distances are negative, so taking off 1000 pushes the sky's limit further out: -7100
    // becomes -8100.
    FogEmulationRangeB[1] = r.skyFar - 1000.0f;
    FogEmulationRangeA[0] = r.stageNear;
    FogEmulationRangeA[1] = r.stageFar;
    // StageColourScale is used as the sky model's size on each axis, as DrawSky shows.
    for (int i = 0; i < 3; ++i) StageColourScale[i] = r.skyScale[i];
}

uint32_t LumifairLandMaskFor(int32_t area, const Vec3& camera) {
    // Starts with all four land groups on and clears the bits of those to hide. At the entrance,
    // camera z 1200 gives 14 and then 6 after the last test, and z -300 gives 9. In the park, z
    // -600 with y 150 gives 13 and then 9.
    uint32_t mask = 15;
    if (area == kLumifairEntrance) {
        if (camera.z > 1000.0f) mask = 14;
        if (camera.z < -200.0f) mask &= ~6u;
    } else if (area == kLumifairPark) {
        if (camera.z < -500.0f) mask = 13;
        if (camera.y < 200.0f) mask &= ~4u;
    }
    // Applies whatever the area is, on top of the cuts made above.
    if (camera.z > 250.0f) mask &= ~8u;
    return mask;
}

// Called on each pass at the entrance and in the park, because the mask follows the camera.
void UpdateLumifairLandMask(int32_t area) { LandGroupMask = LumifairLandMaskFor(area, CameraData.position); }

// ---- background ----

namespace {

constexpr uint32_t kDrawControlClear = 0x40;
constexpr int8_t kBgFree = 9;

void SetUpBackground() {
    SetClearColor(0, 0, 0);
    SetLumifairViewRanges();
    SetLightParams(0, 0.8f, 0.9f, 0.2f);
    SetLightColor(0, 1.0f, 1.0f, 0.95f);
    // Already of unit length: 0.25 + 0.75 is 1.
    SetLightDirection(0, 0.5f, -0.866f, 0.0f);
}

void DrawSky() {
    FogOff();
    // The sky gets its own depth range with fog off. The stage's range and the fog are set again
    // at the end, even when there is no sky model.
    FogEmulationPass(FogEmulationRangeB[0], FogEmulationRangeB[1]);
    if (LumifairModels.sky != nullptr) {
        if (LumifairModels.skyTexlist != nullptr) SetTexlist(LumifairModels.skyTexlist);
        kvPushMatrix(nullptr);
        // Centred on the camera, so the player can never get nearer to the sky.
        kvTranslate(nullptr, CameraData.position.x, CameraData.position.y, CameraData.position.z);
        kvScale(nullptr, StageColourScale[0], StageColourScale[1], StageColourScale[2]);
        // The cull test takes a single factor, so the largest of the three axis scales is used,
        // whatever its sign.
        const float cull = std::max(
            {std::fabs(StageColourScale[0]), std::fabs(StageColourScale[1]), std::fabs(StageColourScale[2])});
        DrawObjectCulled(LumifairModels.sky, cull);
        kvPopMatrix1();
    }
    FogEmulationPass(FogEmulationRangeA[0], FogEmulationRangeA[1]);
    FogOn();
}

} // namespace

void LumifairBgTask(Task* task) {
    // Only installs the handlers; the drawing begins when LumifairBgExec is run.
    task->exec = LumifairBgExec;
    task->display = LumifairBgDisplay;
    task->destructor = NullFunction;
}

void LumifairBgExec(Task* task) {
    if (StepStageBackgroundPhase(task, Level::Lumifair)) LumifairBgDisplay(task);
}

void LumifairBgDisplay(Task* task) {
    // Nothing to draw round before the camera exists (or once it is gone).
    if (CameraView == nullptr) return;
    TaskWork* tw = task->work;
    // Saved so that clearing the bit lasts for this drawing only. It is put back below before the
    // task may be freed.
    const uint32_t saved = kvDrawControl;
    kvDrawControl &= ~kDrawControlClear;
    switch (tw->mode) {
    case 0:
    case 3:
    case 6:
        // Modes 0, 3 and 6 set up once, step to 1, 4 or 7 and draw in the same pass; those modes
        // then stay until something else changes them.
        SetUpBackground();
        ++tw->mode;
        [[fallthrough]];
    case 1:
    case 4:
    case 7:
        RunChildTasks(task);
        // Mode 7 leaves out the sky but still needs the stage's depth range, which DrawSky would
        // otherwise have set.
        if (tw->mode == 7) FogEmulationPass(FogEmulationRangeA[0], FogEmulationRangeA[1]);
        else DrawSky();
        break;
    case 2:
    case 5:
    // Nothing is drawn in this pass; the next call starts again from the set-up in mode 0.
    case 8: tw->mode = 0; break;
    default: tw->mode = kBgFree; break;
    }
    kvDrawControl = saved;
    // Comes last because the work is read up to this point.
    if (tw->mode == kBgFree) FreeTask(task);
}

// ---- the park's texture animation ----

namespace {

struct TexAnimTable {
    TextureAnimationEntry entries[4];
};

// Not const, as CreateLumifairTexAnimTask fills in the nodes. There is one shared table, so
// creating a task again rewrites the nodes for any that is running.
TexAnimTable ParkAnimation = {{
    {nullptr, 3, {0, 1, 2}, kTexAnimFirst, kTexAnimPeriod},
    {nullptr, 1, {0}, 0, 0},
    {nullptr, 1, {0}, 0, 0},
    {nullptr, 1, {0}, 0, 0},
}};
// Points into ParkAnimation, so nodes filled in later are seen through it. The entry count of 4
// must match the array.
const TextureAnimationDef ParkAnimationDef = {1, kTexAnimList, ParkAnimation.entries, 4, kTexAnimCount};

} // namespace

Task* CreateLumifairTexAnimTask() {
    // Copies the node pointers as they are now, so the models have to be bound before this is
    // called.
    for (int i = 0; i < 4; ++i) ParkAnimation.entries[i].node = LumifairModels.texAnimNodes[i];
    Task* t = CreateTask(kTexAnimCreateFlags, kTexAnimList, LumifairTexAnimTask);
    if (t == nullptr || t->work == nullptr) return t;
    // The definition is a const object and the cast only suits the field's type; nothing may write
    // through this pointer.
    t->work->workPtrA = const_cast<TextureAnimationDef*>(&ParkAnimationDef);
    return t;
}

void LumifairTexAnimTask(Task* task) {
    TaskWork* tw = task->work;
    // Ends itself on leaving act 1 of this level, so whoever starts it need not keep track of it.
    // It returns at once because the work must not be used after the free.
    if (CurrentLevel != Level::Lumifair || CurrentAct != 1 || tw->workPtrA == nullptr) {
        FreeTask(task);
        return;
    }
    if (tw->mode == 0) {
        task->display = StepTextureAnimation;
        task->destructor = NullFunction;
        // The first pass seeds the animation state from the definition, then goes straight on to
        // the first step below.
        tw->subMode = kTexAnimFirst;
        tw->spareWord = 0;
        tw->spareByteA = ParkAnimationDef.entryCount;
        tw->spareByteB = static_cast<uint8_t>(ParkAnimationDef.frameCount);
        tw->mode = 1;
    }
    StepTextureAnimation(task);
}
