// Level 15: the level task sets the fight up, the background keeps the night
// black and the view distances, and rain falls in a fan in front of the
// camera.
#include "bosses/murko/form0/murko0.h"

#include <algorithm>
#include <cstdint>

#include "bosses/common/boss_actions.h"
#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/scene_state.h"
#include "core/draw/stage_fog.h"
#include "core/draw/stage_lights.h"
#include "core/flow/game_state.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/math/game_math.h"
#include "core/settings.h"
#include "core/task.h"
#include "objects/ground_query.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/primitives.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "bosses/murko/murko_players.h"

// Setup runs once from the level task and starts the boss, the fog, the rain sound and a spawner
// task. The spawner adds drop tasks each time it runs, and each drop keeps its own state while it
// is placed, falls and perhaps splashes, then destroys itself. The clip setting picks one of these
// rows, whose distances go into two shared ranges that the background task applies one after the
// other.
const Murko0ActRow Murko0ActRows[3] = {
    {620.0f, 1287.0f, 0xFF3E4247, 1, -1.0f, -2000.0f, -1.0f, -1000.0f, {1.0f, 1.0f, 1.0f}},
    {620.0f, 1287.0f, 0xFF3E4247, 1, -1.0f, -2000.0f, -1.0f, -700.0f, {1.0f, 1.0f, 1.0f}},
    {620.0f, 1287.0f, 0xFF3E4247, 1, -1.0f, -2000.0f, -1.0f, -700.0f, {1.0f, 1.0f, 1.0f}},
};

static Task* RainSpawner = nullptr;

namespace {

enum LevelMode : int8_t { kLevelSetUp, kLevelRunning, kLevelEnding };
enum RainMode : int8_t { kRainPlace, kRainFalling, kRainSplash };

// A marker value rather than a real address, so it must not be dereferenced. It is const and not
// constexpr because reinterpret_cast is not allowed in a constant expression.
const void* const kNoOwner = reinterpret_cast<const void*>(static_cast<intptr_t>(-1));
constexpr int32_t kRainSound = 1026;
constexpr float kRainTop = 120.0f;
constexpr float kRainFallBase = 4.0f, kRainFallSpread = 2.0f;
constexpr float kRainFan = 150.0f;
constexpr float kSplashFade = 1.0f / 30.0f;

// Two points, x, y, z each: the line runs from the drop's position to 6 units above it.
const float kStreakPoints[6] = {0.0f, 0.0f, 0.0f, 0.0f, 6.0f, 0.0f};
const uint32_t kStreakColours[2] = {0xFF808080, 0xFF808080};
const PolygonRecord kStreak = {kStreakPoints, kStreakColours, nullptr, 2};

// A rain drop's own fields.
struct RainDropWork {
    // Set to 1 on landing and not used before then; it drives both the size and the colour of the
    // splash.
    float alpha;
    // Added to the height on each pass, so it is negative: between -4 and -6.
    float fall;
    // Looked up once when the drop is placed, so the drop does not follow ground that changes
    // while it falls.
    float ground;
};
// The struct is laid over the task's motion work bytes, so new fields must still fit there.
static_assert(sizeof(RainDropWork) <= MotionWork::kBytes);

// Keeps the index inside the three rows: a setting of 3 or more gives row 2, a negative one row 0.
int ClipRow() { return std::clamp(static_cast<int>(GetClipLevelSetting()), 0, 2); }

void ForgetSpawner(Task* task) {
    // The comparison keeps an old spawner's destruction from clearing the pointer to a newer one.
    if (RainSpawner == task) RainSpawner = nullptr;
}

} // namespace

void Murko0LevelTask(Task* task) {
    SetCameraFlag4(0);
    switch (task->work->mode) {
    case kLevelSetUp: SetupMurko0Level(task); break;
    case kLevelEnding:
        DestroyMusicTask();
        FogOff();
        break;
    default: break;
    }
}

void SetupMurko0Level(Task* task) {
    SetMurkoAppearFlags();
    CreateMurko0Boss();
    InitMurkoBossGlobals();
    CreateRainSpawner();
    ApplyMurko0ActFog();
    // Leaving the setup mode is what stops the next pass from creating the boss and the rain
    // again.
    task->work->mode = kLevelRunning;
    PlaySoundVolume(kRainSound, kNoOwner, 8, 0);
    // On a retry the record of shown hints is kept; only a first try clears it.
    if (GetStageRetryCount() == 0) std::fill(std::begin(Murko0Fight.hintShown), std::end(Murko0Fight.hintShown), 0);
}

void ApplyMurko0ActFog() {
    const Murko0ActRow& r = Murko0ActRows[ClipRow()];
    CurrentStageFog = {r.fogNear, r.fogFar, r.fogColour, r.fogMode};
    FogEmulationRangeB[0] = r.backgroundNear;
    // The far distance is pushed 1000 further out than the table says: -2000 becomes -3000.
    FogEmulationRangeB[1] = r.backgroundFar - 1000.0f;
    FogEmulationRangeA[0] = r.normalNear;
    FogEmulationRangeA[1] = r.normalFar;
    SetLightColor(0, r.light[0], r.light[1], r.light[2]);
}

void Murko0BgTask(Task* task) {
    TaskWork* tw = task->work;
    FogEmulationPass(FogEmulationRangeB[0], FogEmulationRangeB[1]);
    if (tw->mode == 0) {
        SetClearColor(0, 0, 0);
        tw->mode = 1;
    } else if (tw->mode == 2) {
        // Mode 2 asks for the clear colour again: this call goes back to mode 0, and the next one
        // sets black.
        tw->mode = 0;
    }
    // Has to come last, so that the normal range, not the background's, is in force when the task
    // returns.
    FogEmulationPass(FogEmulationRangeA[0], FogEmulationRangeA[1]);
}

Task* CreateRainSpawner() {
    RainSpawner = CreateTask(kTaskWork, 2, RainSpawnerExec);
    if (RainSpawner != nullptr) RainSpawner->destructor = ForgetSpawner;
    return RainSpawner;
}

void RainSpawnerExec(Task*) {
    // Stops at the first task that cannot be created; the next pass tries again.
    for (int i = 0; i < kRainPerPass; ++i)
        if (CreateTask(kTaskMotionWork | kTaskWork, 3, RainDropExec) == nullptr) return;
}

void RainDropExec(Task* task) {
    TaskWork* tw = task->work;
    auto* drop = ViewOf<RainDropWork>(task->motionWork);
    if (drop == nullptr) {
        DestroyTask(task);
        return;
    }
    switch (tw->mode) {
    case kRainPlace: {
        const float d = Random01() * kRainFan;
        const int32_t yaw = CameraView != nullptr ? CameraView->rotation.y : 0;
        // The angle spans -30 to -150 degrees before the camera's yaw is taken off. With yaw 0 and
        // a random value of 0.5 it is -90, so a drop at distance 75 lands at camera z - 75 with x
        // unchanged.
        const int32_t a = DegreesToAngle(-30.0f - Random01() * 120.0f) - yaw;
        const Vec3 camera = CameraView != nullptr ? CameraView->position : Vec3{0.0f, 0.0f, 0.0f};
        tw->position = {camera.x + kvCos(a) * d, kRainTop, camera.z + kvSin(a) * d};
        drop->fall = -(Random01() * kRainFallSpread + kRainFallBase);
        // The extra 0.1 lifts the splash just off the surface, and the lower bound keeps drops
        // from falling below 0.1 where the ground is lower.
        drop->ground = std::max(GetGroundHeightAt(tw->position.x, 5.0f, tw->position.z, nullptr) + 0.1f, 0.1f);
        task->display = RainStreakDisplay;
        tw->mode = kRainFalling;
        break;
    }
    case kRainFalling:
        tw->position.y += drop->fall;
        if (tw->position.y > drop->ground) {
            RainStreakDisplay(task);
            break;
        }
        // The drop splashes only while the boss is down near the player.
        if (CurrentBossWork != nullptr && MurkoPlayerWork(0) != nullptr &&
            CurrentBossWork->position.y - MurkoPlayerWork(0)->position.y <= kMurko0PerchHeight) {
            // A step of up to 6 units can carry the drop past the ground, so it is put back on it
            // before the splash is drawn.
            tw->position.y = drop->ground;
            drop->alpha = 1.0f;
            task->display = RainSplashDisplay;
            tw->mode = kRainSplash;
            RainSplashDisplay(task);
        } else {
            DestroyTask(task);
        }
        break;
    default:
        drop->alpha -= kSplashFade;
        // Tested before drawing, so a negative alpha never reaches the sprite's scale. At 1/30 a
        // pass the splash lasts about thirty passes.
        if (drop->alpha < 0.0f) {
            DestroyTask(task);
            break;
        }
        RainSplashDisplay(task);
        break;
    }
}

void RainStreakDisplay(Task* task) {
    // Draws only when no logic passes are left, so several passes in a row give one streak.
    if (LogicPassesLeft != 0) return;
    const TaskWork* tw = task->work;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    DrawLines3D(&kStreak, 1, 0);
    kvPopMatrix1();
    ResetMaterial();
}

void RainSplashDisplay(Task* task) {
    auto* drop = ViewOf<RainDropWork>(task->motionWork);
    if (LogicPassesLeft != 0 || drop == nullptr) return;
    const TaskWork* tw = task->work;
    static SpriteFrame splashFrame[1] = {{10, 10, 5, 5, 0, 0, 255, 255, 0, 0}};
    // Size follows alpha, so the ring shrinks from 0.25 towards 0 as it fades.
    Sprite ring{{0.0f, 0.0f, 0.0f}, drop->alpha * 0.25f, drop->alpha * 0.25f, 0, &MurkoEffectTexlist, splashFrame};
    const ColorF colour{drop->alpha, 0.0f, 0.0f, 0.0f};
    ApplyMaterialColor(&colour);
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    // Comes after the translation, so the sprite turns about the drop's own position and not the
    // world's origin.
    kvRotateX(nullptr, 16384);
    LateDrawWorldSprite(&ring, SpriteInModel{}, 0, 0x22, 4);
    kvPopMatrix1();
    ResetMaterial();
}
