// The cart race's control: the level task (music, the cart sequence, the
// countdown's camera and controls), the background task (fog, light, sky),
// the start fly-over, the start boost, and after the finish the result
// screen and the race-again / quit menu.
#include "stages/lumitrack/lumitrack.h"

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/draw/sprites.h"
#include "core/draw/stage_fog.h"
#include "core/draw/stage_lights.h"
#include "core/flow/game_state.h"
#include "core/flow/main_loop.h"
#include "core/flow/stage.h"
#include "core/frame.h"
#include "core/ids.h"
#include "core/settings.h"
#include "core/input/game_input.h"
#include "core/load/texture_packs.h"
#include "core/message/fonts.h"
#include "core/task.h"
#include "core/work.h"
#include "frontend/hud/counters.h"
#include "frontend/screens/front_helpers.h"
#include "frontend/screens/result.h"
#include "objects/object_descriptors.h"
#include "platform/kv/controller_ports.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/land/ground_cache.h"
#include "stages/hammer/hammer.h"

// Runs a race from start to finish as a set of tasks that share their state through CartRace. The
// level task's set-up creates the race timer, the camera watcher and the boost task. The watcher
// starts the countdown once the fly-over's frames have passed, and the boost task waits until the
// timer reports racing. CartRaceFinished creates the finish task, which waits, shows the result,
// waits for SetCartRaceDone and then runs the menu that asks for the level change. The background
// task separately loads the sky's textures, sets the light and draws the sky.
CartRaceGlobals CartRace;

namespace {

constexpr int32_t kRaceMusic = 25;
constexpr int16_t kMusicDelay = 10;
constexpr int32_t kFinishJingle = 26;
constexpr float kRaceGatherRadius = 2000.0f;
constexpr uint16_t kFinishWait = 181;
constexpr int32_t kBoostFrames = 61;
constexpr int32_t kFlyOverTrim = 60;
constexpr uint32_t kMenuUp = 0x40, kMenuDown = 0x80, kMenuConfirm = 0x04;
constexpr int32_t kCursorSound = 1, kConfirmSound = 2;

enum LevelMode : int8_t { kLevelSetUp = 0, kLevelRunning = 1 };
enum FinishMode : int8_t { kFinishCount, kFinishResult, kFinishWaitResult, kFinishMusic, kFinishMenu, kFinishDone };
enum BgState : uint8_t { kBgSetUp = 0, kBgRunning = 1 };

// CartRaceBgInit writes none of this, so the first CartRaceBgExec relies on state being 0
// (kBgSetUp) and skyTexlist being null.
struct BgWork {
    uint8_t level, act, state;
    TexList* skyTexlist;
    ObjectNode* sky;
};

TexList RaceSkyTexlist;
TexList RaceMenuTexlist;

const ObjectDescriptor kLevelDescriptor = {1, kTaskWork, CartRaceStart, CartRaceLevelTask, nullptr,
                                           CartRaceLevelRelease};
const ObjectDescriptor kBgDescriptor = {sizeof(BgWork), kTaskWork, CartRaceBgInit, CartRaceBgExec,
                                        CartRaceSkyDisplay, CartRaceBgRelease};

// The level task's one byte of work, holding a LevelMode. It is dereferenced unchecked, so callers
// test GetDescriptorWork first.
int8_t& levelMode(Task* task) { return *static_cast<int8_t*>(GetDescriptorWork(task)); }

// The comparison is signed, so a length of 0, or a negative one from a path shorter than the trim,
// ends on the first run. With 240 frames, runs 1 to 239 return and run 240 starts the countdown.
void startCameraWatcher(Task* task) {
    // The fly-over ends when the path's frames have passed.
    if (CartRace.startCameraFlag != 0 && static_cast<int32_t>(++task->work->workWordA) < CartRace.flyOverFrames) return;
    CartRace.startCameraFlag = 0;
    StartCartRaceCountdown();
    FreeTask(task);
}

void restoreGatherRadius() { SetGroundGatherRadius(kDefaultGroundGatherRadius); }

// After the finish the camera stays where it is.
void NullCameraMode(CameraModeParams*) {}

} // namespace

// ---- level task ----

void CartRaceLevelEntry(Task* task) { InitTaskFromDescriptor(task, &kLevelDescriptor, nullptr); }

void CartRaceStart(Task* task, void*) {
    if (GetDescriptorWork(task)) levelMode(task) = kLevelSetUp;
    CreateHammerMusicStarter(kRaceMusic, kMusicDelay);
    StartLumifairCart();
    SetGroundGatherRadius(kRaceGatherRadius);
    // This must come before the set-up call below, which sets startCameraFlag and flyOverFrames.
    // Clearing them afterwards would make the watcher start the countdown on its first run.
    CartRace = {};
    CartRaceLevelTask(task); // its set-up makes the start-boost task
}

void CartRaceLevelTask(Task* task) {
    SetCameraFlag4(0);
    if (!GetDescriptorWork(task)) return;
    switch (levelMode(task)) {
    case kLevelSetUp:
        CreateCartRaceTimer();
        StartCartRaceCamera();
        CreateTask(kTaskWork, 3, CartRaceStartBoostTask);
        EnableControl();
        ClearPlayerInputFlag(0);
        EnablePause();
        levelMode(task) = kLevelRunning;
        SetFrameSkipMode(1, 1);
        break;
    default:
        // Written again on every run after set-up, so the time cannot build up during a race.
        SetTimeMinSec(5, 0);
        break;
    }
}

// The gather radius is set outside the task, so the race's 2000 has to be undone here when the
// task goes.
void CartRaceLevelRelease(Task*) { restoreGatherRadius(); }

void StartCartRaceCamera() {
    CreateTask(kTaskWork, 3, startCameraWatcher);
    SetCameraMode(49, 0);
    const CartRaceFlyOver f = LumitrackFlyOver(CurrentAct);
    CartRace.flyOverFrames = 0;
    // A course with fewer than two points has no path: the length stays 0 and the countdown starts
    // at once.
    if (f.points && f.count > 1) {
        GenerateSplinePathFFFFFF(f.points, static_cast<uint32_t>(f.count));
        // SplinePathCount is read after the path has been generated. The trim brings the countdown
        // forward to 60 frames before the path's end: a count of 300 gives 240.
        CartRace.flyOverFrames = SplinePathCount - kFlyOverTrim;
    }
    CartRace.startCameraFlag = 1;
}

void CartRaceStartBoost(uint32_t d, float* boost, float* fade) {
    // Indexed by d: a press on the very frame gives boost 0.1 and fade 0.3, two frames early gives
    // 0.03 and 0.1, and three or more gives nothing.
    static const float kBoost[3] = {0.1f, 0.06f, 0.03f};
    static const float kFade[3] = {0.3f, 0.2f, 0.1f};
    *boost = d < 3 ? kBoost[d] : 0.0f;
    *fade = d < 3 ? kFade[d] : 0.0f;
}

// Mode 0 records presses until the race starts, and mode 1 applies the boost. Each new press
// overwrites the frame, so only the last one counts: pressed at frame 1000 with racing seen at
// 1001, d is 1 and the boost 0.06.
void CartRaceStartBoostTask(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        if (PlayerPads[0].pressed & kCartAccelerator) {
            CartRace.boostPressFrame = FrameCount;
            // Marks that a press happened at all, since a boostPressFrame of 0 could not tell that
            // by itself.
            tw->spareByteB = 1;
        }
        if (GetCartRaceState() != kRaceRacing) return;
        float fade = 0.0f;
        CartRace.boostValue = 0.0f;
        if (tw->spareByteB) CartRaceStartBoost(FrameCount - CartRace.boostPressFrame, &CartRace.boostValue, &fade);
        if (fade > 0.0f) StartCartAfterimages(fade);
        tw->mode = 1;
    }
    // The run that leaves mode 0 falls through to here and counts as the first of the 61 that set
    // the boost.
    SetCartBoost(CartRace.boostValue);
    if (++tw->spareWord >= kBoostFrames) FreeTask(task);
}

// ---- background ----

void CreateCartRaceBgTask(Task* task) { InitTaskFromDescriptor(task, &kBgDescriptor, nullptr); }

void CartRaceBgInit(Task* task, void*) { SetCartRaceFog(); (void)task; }

namespace {

// Every act alike: the sky's far value is kept as it stands.
constexpr CartRaceActDraw kEveryAct = {175.0f, 12000.0f, 0xFF1F301Bu, 1, -1.0f, -15000.0f,
                                       -1.0f, {-6000.0f, -1000.0f, -700.0f}, {1.0f, 1.0f, 1.0f}};

} // namespace

// One row per act, indexed by SetCartRaceFog. If kCartRaceActs grows without a new row here, the
// added act gets an all-zero one.
const CartRaceActDraw CartRaceDrawTable[kCartRaceActs] = {kEveryAct, kEveryAct, kEveryAct,
                                                          kEveryAct, kEveryAct, kEveryAct};

void SetCartRaceFog() {
    // An act outside the table uses the nearest end row, so act 7 reads row 5. The clip level is
    // held to 0..2 in the same way and picks only viewFar; all other values depend on the act
    // alone.
    const int act = CurrentAct < 0 ? 0 : (CurrentAct >= kCartRaceActs ? kCartRaceActs - 1 : CurrentAct);
    const CartRaceActDraw& d = CartRaceDrawTable[act];
    int clip = GetClipLevelSetting();
    clip = clip < 0 ? 0 : (clip > 2 ? 2 : clip);
    CurrentStageFog = {d.fogNear, d.fogFar, d.fogColor, d.fogMode};
    FogEmulationRangeB[0] = d.skyNear;
    FogEmulationRangeB[1] = d.skyFar;
    FogEmulationRangeA[0] = d.viewNear;
    FogEmulationRangeA[1] = d.viewFar[clip];
    for (int i = 0; i < 3; ++i) StageColourScale[i] = d.skyScale[i];
}

// The race's light: specular 0.8, diffuse 0.9, ambient 0.2, a warm white
// from (0.5, -0.866025, 0). We keep these calls on light slot 0, which the
// setters leave alone, so the race is lit as the stage's light set lights
// it; slots 1-3 are the light sets' own and stay theirs.
void SetCartRaceLight() {
    SetLightParams(0, 0.8f, 0.9f, 0.2f);
    SetLightColor(0, 1.0f, 1.0f, 0.95f);
    SetLightDirection(0, 0.5f, -0.866025f, 0.0f);
}

void CartRaceBgExec(Task* task) {
    BgWork* w = static_cast<BgWork*>(GetDescriptorWork(task));
    if (CurrentLevel != Level::Lumitrack || !w) {
        FreeTask(task);
        return;
    }
    // Tested before the set-up block, so an act change is handled within the same run.
    if (w->state == kBgRunning && w->act != CurrentAct) w->state = kBgSetUp;
    if (w->state == kBgSetUp) {
        w->act = static_cast<uint8_t>(CurrentAct);
        w->level = static_cast<uint8_t>(CurrentLevel);
        // Loaded once per task; later set-ups for another act keep the same list.
        if (!w->skyTexlist) {
            LoadPvm("BG_SHAREOBJ", &RaceSkyTexlist);
            w->skyTexlist = &RaceSkyTexlist;
        }
        w->sky = LumitrackSky;
        SetCartRaceLight();
        w->state = kBgRunning;
    }
    // The sky is drawn on every pass of play, the display only on the
    // frames that draw without running.
    CartRaceSkyDisplay(task);
}

// The sky round the camera, unfogged in the sky's range; the stage's range
// and fog are back afterwards.
void CartRaceSkyDisplay(Task* task) {
    const BgWork* w = static_cast<BgWork*>(GetDescriptorWork(task));
    // Draws only when no logic passes are left, so passes run to catch up do not draw the sky
    // again.
    if (!w || !w->skyTexlist || LogicPassesLeft != 0) return;
    const uint32_t savedControl = kvDrawControl;
    kvDrawControl &= ~0x40u;
    FogOff();
    FogEmulationPass(FogEmulationRangeB[0], FogEmulationRangeB[1]);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, CameraData.position.x, CameraData.position.y, CameraData.position.z);
    SetTexlist(w->skyTexlist);
    // StageColourScale holds the sky's x, y and z scale here, copied from skyScale by
    // SetCartRaceFog.
    kvScale(nullptr, StageColourScale[0], StageColourScale[1], StageColourScale[2]);
    if (w->sky) DrawObjectCulled(w->sky, 1.0f);
    kvPopMatrix1();
    FogEmulationPass(FogEmulationRangeA[0], FogEmulationRangeA[1]);
    FogOn();
    kvDrawControl = savedControl;
}

void CartRaceBgRelease(Task* task) {
    BgWork* w = static_cast<BgWork*>(GetDescriptorWork(task));
    if (w && w->skyTexlist) {
        ReleaseTexlistSafe(w->skyTexlist);
        // The pointer doubles as the loaded mark: once null, a second release does nothing and
        // CartRaceSkyDisplay returns early.
        w->skyTexlist = nullptr;
    }
}

// ---- the finish ----

void CartRaceFinished() {
    SetCameraModeFuncOverride(NullCameraMode, 0, 0);
    CartState.raceFinished = 1;
    // Call this once per race: every call makes another finish task, and they would all share
    // CartRace's counter and cursor.
    CreateTask(kTaskWork, 3, CartRaceFinishTask);
}

// Lets the finish task leave kFinishWaitResult. A call made before the result task exists is lost,
// because kFinishResult clears the flag.
void SetCartRaceDone() { CartRace.raceDone = 1; }

namespace {

// The finish menu's pictures: position in 640 x 480 units and texture. The
// first four keep their y; the last three stand 16 apart under the first.
struct MenuSprite {
    float x, y;
    uint32_t texture;
};
constexpr MenuSprite kFinishMenuSprites[7] = {
    {256.0f, 160.0f, 1}, {160.0f, 352.0f, 4}, {352.0f, 352.0f, 4}, {256.0f, 224.0f, 0},
    {160.0f, 368.0f, 5}, {352.0f, 384.0f, 6}, {256.0f, 400.0f, 3},
};
constexpr uint32_t kMenuArrowTexture = 2;

// Packs an opaque colour, alpha in the top byte. Each part must lie in 0..255, as a larger one
// would spill into its neighbour.
uint32_t menuColour(float r, float g, float b) {
    return 0xFF000000u | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b);
}

void drawFinishMenu() {
    if (LogicPassesLeft != 0) return;
    // Steps by 4 and wraps at 256, so a full pulse takes 64 draws. Read as signed, it makes t rise
    // from 0 to 1 and fall again: 64 gives 0.5, 128 becomes -128 and gives 1, 192 becomes -64 and
    // gives 0.5.
    CartRace.menuPulse = static_cast<uint8_t>((CartRace.menuPulse + 4) & 0xFC);
    const int32_t p = static_cast<int8_t>(CartRace.menuPulse);
    const float t = static_cast<float>(p < 0 ? -p : p) / 128.0f;
    SetTexlist(&RaceMenuTexlist);
    for (int i = 0; i < 7; ++i) {
        const MenuSprite& m = kFinishMenuSprites[i];
        // Pictures 1 and 2 are choices 0 and 1. The others get -1, which never equals the cursor,
        // so only the chosen one pulses between blue and red.
        const int choice = i == 1 || i == 2 ? i - 1 : -1;
        if (choice == CartRace.cursor) {
            SetDrawColor(menuColour(255.0f * t, 0.0f, 255.0f * (1.0f - t)));
        } else {
            ResetDrawColor();
        }
        // Pictures 4, 5 and 6 land at y 176, 192 and 208; the y in their table rows has no effect.
        const float y = i < 4 ? m.y : kFinishMenuSprites[0].y + 16.0f * static_cast<float>(i - 3);
        DrawTexture2DSized(m.texture, m.x * ScreenScaleX, y * ScreenScaleY, 2.0f, 128.0f * ScreenScaleX,
                           (i < 4 ? 64.0f : 32.0f) * ScreenScaleY);
    }
    ResetDrawColor();
    DrawTexture2DSized(kMenuArrowTexture, (160.0f + 192.0f * static_cast<float>(CartRace.cursor)) * ScreenScaleX,
                       352.0f * ScreenScaleY, 1.5f, 32.0f * ScreenScaleX, 32.0f * ScreenScaleY);
    SetDrawColor(menuColour(0.0f, 152.0f + 83.0f * t, 236.0f + 19.0f * t));
    DrawTexture2DSized(kMenuArrowTexture, 160.0f * ScreenScaleX, 320.0f * ScreenScaleY, 1.6f, 32.0f * ScreenScaleX,
                       16.0f * ScreenScaleY);
    DrawTexture2DSized(kMenuArrowTexture, 352.0f * ScreenScaleX, 320.0f * ScreenScaleY, 1.6f, 32.0f * ScreenScaleX,
                       16.0f * ScreenScaleY);
    ResetDrawColor();
}

void menuStep(Task* task) {
    const uint32_t pressed = DirectionPressed[0];
    if ((pressed & kMenuUp) && CartRace.cursor != 0) {
        CartRace.cursor = 0;
        PlaySound(kCursorSound, nullptr, 0, 0);
    } else if ((pressed & kMenuDown) && CartRace.cursor != 1) {
        CartRace.cursor = 1;
        PlaySound(kCursorSound, nullptr, 0, 0);
    }
    // Tested after the cursor has moved, so a direction and a confirm in the same run act on the
    // new choice.
    if (pressed & kMenuConfirm) {
        if (CartRace.cursor == 1) {
            SetLevelChangeKind(kCartRaceQuit);
        } else {
            RequestLevelChangeKind4();
        }
        PlaySound(kConfirmSound, nullptr, 0, 0);
        // The menu's textures are gone from here on, so this path returns without drawing, and
        // kFinishDone keeps later runs away from the menu.
        ReleaseTexlistSafe(&RaceMenuTexlist);
        task->work->mode = kFinishDone;
        return;
    }
    drawFinishMenu();
}

} // namespace

void CartRaceFinishTask(Task* task) {
    TaskWork* tw = task->work;
    DisablePause();
    switch (tw->mode) {
    case kFinishCount:
        // finishFrames starts at 0 from CartRaceStart's reset, so the wait ends on the 181st run.
        if (++CartRace.finishFrames < kFinishWait) break;
        tw->mode = kFinishResult;
        break;
    case kFinishResult:
        CartRace.resultTask = CreateResultTask();
        CartRace.raceDone = 0;
        tw->mode = kFinishWaitResult;
        break;
    case kFinishWaitResult:
        if (CartRace.raceDone != 1) break;
        CartRace.cursor = 0;
        DestroyMusicTask();
        LoadPvm(TextLanguage == 0 ? "GAMEOVER" : "GAMEOVER_E", &RaceMenuTexlist);
        SetClearColor(0, 0, 0);
        // The counter is used again for the music wait. Left at 181, it would end that wait on its
        // first run.
        CartRace.finishFrames = 0;
        tw->mode = kFinishMusic;
        break;
    case kFinishMusic:
        // Lets one run pass after DestroyMusicTask before the music is set up again and the jingle
        // played.
        if (++CartRace.finishFrames < 2) break;
        InitMusic();
        PlayJingle(kFinishJingle);
        tw->mode = kFinishMenu;
        break;
    case kFinishMenu: menuStep(task); break;
    default: break;
    }
}
