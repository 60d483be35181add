/*
 * Runs the Dunmarro sand course from four kinds of task. The level task steps through starting the
 * board, waiting for the music and opening play, then sets the camera angle from the player's
 * speed and starts the miss sequence on a fall. The background task sets clear colour, fog and
 * light and draws the sky around the camera. The manager, created when play opens, owns the
 * course's child tasks and ends with the level or act. One of its children is the trick chain,
 * reached through a global so that AddTrickChainPoints can raise a count that the chain's own task
 * times out and draws.
 */
#include "stages/dunmarro/dunmarro.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "characters/torvy/torvy.h"
#include "characters/zibex/zibex.h"
#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/draw/sprites.h"
#include "core/draw/stage_fog.h"
#include "core/draw/stage_lights.h"
#include "core/flow/game_state.h"
#include "core/flow/stage.h"
#include "core/frame.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/load/texture_packs.h"
#include "core/settings.h"
#include "core/task.h"
#include "frontend/hud/counters.h"
#include "frontend/hud/hud.h"
#include "frontend/missions/missions.h"
#include "objects/common/object_helpers.h"
#include "objects/object_descriptors.h"
#include "platform/kv/device.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/primitives.h"
#include "player/camera/camera.h"
#include "player/player_effects.h"
#include "player/player_requests.h"
#include "player/player_slots.h"
#include "stages/dunmarro/path_hazards.h"

// ClipRow picks the row. The three rows are alike except for the eighth value, which goes -6000,
// -2000, -1000.
const DunmarroFogRow DunmarroFogTable[3] = {
    {100.0f, 6000.0f, 0xFF3B404C, 1, -1.0f, -6100.0f, -1.0f, -6000.0f, {1.93f, 1.93f, 1.93f}},
    {100.0f, 6000.0f, 0xFF3B404C, 1, -1.0f, -6100.0f, -1.0f, -2000.0f, {1.93f, 1.93f, 1.93f}},
    {100.0f, 6000.0f, 0xFF3B404C, 1, -1.0f, -6100.0f, -1.0f, -1000.0f, {1.93f, 1.93f, 1.93f}},
};

// Starts with null pointers, so the background and the chain test the texture lists before they
// use them.
DunmarroSkyData DunmarroSky{};
Task* DunmarroManager = nullptr;
Task* TrickChain = nullptr;

namespace {

constexpr uint32_t kClearColor = 0xA88848;
constexpr uint32_t kDrawControlSet = 0x2, kDrawControlClear = 0x40;
constexpr float kChainX = 518.0f, kChainY = 40.0f;
constexpr uint32_t kChainSignTexture = 12;
constexpr uint32_t kChainAttributes = 0x22;
// "Q702TIME": the digits 0-9 and the multiply sign (12), 32 x 32 each.
constexpr SpriteFrame ChainFrame(int16_t n) { return {32, 32, 0, 0, 0, 0, 255, 255, n, 0}; }
constexpr SpriteFrame kChainFrames[13] = {ChainFrame(0), ChainFrame(1), ChainFrame(2),  ChainFrame(3), ChainFrame(4),
                                          ChainFrame(5), ChainFrame(6), ChainFrame(7),  ChainFrame(8), ChainFrame(9),
                                          ChainFrame(10), ChainFrame(11), ChainFrame(12)};
// One sprite shared by the sign and both digits. DrawTrickChainSprite rewrites its position,
// scale, angle and texture list before each draw, so nothing set here but the frames can be relied
// on later.
Sprite ChainSprite = {{0, 0, 0}, 1.0f, 1.0f, 0, nullptr, kChainFrames};
const Vec3 kSunFlare{0.0f, 10000.0f, 0.0f};

const ObjectDescriptor kLevelDescriptor = {sizeof(DunmarroLevelWork), 2, DunmarroLevelInit, DunmarroLevelExec,
                                           nullptr, nullptr};
const ObjectDescriptor kBgDescriptor = {sizeof(DunmarroBgWork), 2, DunmarroBgInit, DunmarroBgExec,
                                        DunmarroBgDisplay, DunmarroBgDestroy};
// The manager is published while it lives: it unpublishes itself however it ends.
void ForgetManager(Task* task) {
    // The comparison matters if a newer manager has already published itself: ending the older one
    // must not clear the newer one's pointer.
    if (DunmarroManager == task) DunmarroManager = nullptr;
}
const ObjectDescriptor kManagerDescriptor = {sizeof(DunmarroManagerWork), 0, DunmarroManagerInit,
                                             DunmarroManagerExec, nullptr, ForgetManager};
const ObjectDescriptor kTrickChainDescriptor = {sizeof(TrickChainWork), 0, TrickChainInit, TrickChainExec,
                                                DrawTrickChain, TrickChainDestroy};

template <typename W> W* WorkOf(Task* task) { return static_cast<W*>(GetDescriptorWork(task)); }

// The clamp keeps the index inside the three-row fog table; a setting of 5, for instance, gives
// row 2.
int ClipRow() { return std::clamp(static_cast<int>(GetClipLevelSetting()), 0, 2); }

// Zibex's board effect task: its set-up (SetCyclingTextureFrame, as the
// course's board start calls it) is SetUpZibexBoard.
void ZibexBoardSetUp(Task* task) { SetUpZibexBoard(task); }

} // namespace

// ---- level task ----

void DunmarroLevelTask(Task* task) { InitTaskFromDescriptor(task, &kLevelDescriptor, nullptr); }

void DunmarroLevelInit(Task*, void*) {} // the run state starts at 0 in the zeroed work

// A state machine that relies on the zeroed work to begin at the board start. Control and pause
// are enabled only in the open state, so the player cannot steer until the music call has
// succeeded.
void DunmarroLevelExec(Task* task) {
    auto* w = WorkOf<DunmarroLevelWork>(task);
    if (w == nullptr) return;
    SetCameraFlag4(0);
    switch (w->state) {
    case kDunmarroBoardStart:
        StartDunmarroBoard();
        w->state = kDunmarroWaitMusic;
        [[fallthrough]];
    case kDunmarroWaitMusic:
        // A null result leaves the state unchanged, so the start is tried again on the next run.
        if (StartMiniGameSound(kDunmarroMusic, kDunmarroMusicDelay) != nullptr) w->state = kDunmarroOpen;
        break;
    case kDunmarroOpen:
        SetCameraPerspective(kDunmarroFieldOfView);
        CreateDunmarroManager();
        EnableControl();
        EnablePause();
        w->state = kDunmarroRiding;
        break;
    case kDunmarroRiding: UpdateDunmarroRunCamera(); break;
    default: break;
    }
}

// Requests the ride action for player 0 and creates the board task that suits the character. Other
// characters get the request but no board, which is why the pointer is tested before its work is
// written.
void StartDunmarroBoard() {
    RequestPlayerAction(0, kBoardRideAction);
    Task* board = nullptr;
    switch (CurrentCharacter) {
    // The board keeps its velocity and fall in a motion work, so that it
    // falls and settles once its rider leaves it.
    case Character::Zibex: board = CreateTask(kTaskMotionWork | kTaskWork, 3, ZibexBoardSetUp); break;
    case Character::Torvy: board = CreateTask(kTaskMotionWork | kTaskWork, 3, InitTorvyBoardTask); break;
    default: break;
    }
    if (board != nullptr) board->work->objectWord = 0; // ridden by player 0
}

// Widening follows the square root of speed, so it changes fastest at low speeds. For v = 2 the
// product is about 0.256 and t about 0.51, which adds about half of kDunmarroFieldOfViewWiden to
// the base angle. From kDunmarroTopSpeed up, t stays at 1. A negative speed takes the root of its
// magnitude and moves the angle the other way from the base. The cast drops any fraction.
int32_t DunmarroFieldOfViewFor(float v) {
    float t = 1.0f;
    if (v < kDunmarroTopSpeed) {
        const float r = std::sqrt(std::fabs(v * 0.12787724f));
        t = v < 0.0f ? -r : r;
    }
    return static_cast<int32_t>(t * static_cast<float>(kDunmarroFieldOfViewWiden) +
                                static_cast<float>(kDunmarroFieldOfView));
}

void UpdateDunmarroRunCamera() {
    const PlayerWork* pw = PlayerWorks[0];
    const TaskWork* p = PlayerTaskWorks[0];
    if (pw != nullptr) SetCameraPerspective(DunmarroFieldOfViewFor(pw->localSpeed.x));
    if (p != nullptr && p->position.y < kDunmarroFallOutHeight) {
        StopMiniGameSound();
        StartMissSequence(0);
    }
}

// ---- background ----

void SetDunmarroFog() {
    // Range B is used while the sky is drawn and range A for what follows it; DunmarroBgDisplay
    // switches between them. StageColourScale also becomes the sky model's scale there.
    const DunmarroFogRow& r = DunmarroFogTable[ClipRow()];
    CurrentStageFog = {r.fogNear, r.fogFar, r.fogColor, r.fogMode};
    FogEmulationRangeB[0] = r.skyNear;
    FogEmulationRangeB[1] = r.skyFar;
    FogEmulationRangeA[0] = r.stageNear;
    FogEmulationRangeA[1] = r.stageFar;
    for (int i = 0; i < 3; ++i) StageColourScale[i] = r.skyScale[i];
}

void DunmarroBgTask(Task* task) { InitTaskFromDescriptor(task, &kBgDescriptor, nullptr); }

void DunmarroBgInit(Task* task, void*) {
    auto* w = WorkOf<DunmarroBgWork>(task);
    if (w == nullptr) return;
    w->level = static_cast<uint8_t>(CurrentLevel);
    w->act = static_cast<uint8_t>(CurrentAct);
    w->state = 0;
    w->skyTexlist = nullptr;
    // Running the first step here does the set-up at creation, without waiting for the task's next
    // turn.
    DunmarroBgExec(task);
}

// State 0 does the set-up and state 1 only draws. A level change frees the task, while an act
// change just returns it to state 0.
void DunmarroBgExec(Task* task) {
    auto* w = WorkOf<DunmarroBgWork>(task);
    if (w == nullptr) return;
    if (CurrentLevel != w->level) {
        FreeTask(task);
        return;
    }
    if (w->state == 0) {
        SetClearColor(kClearColor, kClearColor, kClearColor);
        // Loads only when this task holds no list yet, so a set-up repeated after an act change
        // does not load the textures a second time.
        if (w->skyTexlist == nullptr && DunmarroSky.texlist != nullptr) {
            LoadPvm("BG_SANDBOARD", DunmarroSky.texlist);
            w->skyTexlist = DunmarroSky.texlist;
        }
        w->sky = DunmarroSky.sky;
        SetDunmarroFog();
        FogOn();
        SetLightParams(0, 1.0f, 1.0f, 0.36f);
        SetLightColor(0, 1.0f, 1.0f, 1.0f);
        SetLightDirection(0, 0.0f, -1.0f, 0.0f);
        w->state = 1;
    }
    if (CurrentAct != w->act) {
        w->act = static_cast<uint8_t>(CurrentAct);
        // The set-up runs again on the next call, and nothing is drawn from here on this one.
        w->state = 0;
    } else {
        DunmarroBgDisplay(task);
    }
    if (w->state > 1) FreeTask(task);
}

void DunmarroBgDisplay(Task* task) {
    const auto* w = WorkOf<DunmarroBgWork>(task);
    if (w == nullptr || LogicPassesLeft != 0 || w->skyTexlist == nullptr) return;
    const uint32_t saved = kvDrawControl;
    // The draw control word is changed for the sky alone; the saved value is put back at the end,
    // together with the fog and range A, so that later drawing is unaffected.
    kvDrawControl = (kvDrawControl | kDrawControlSet) & ~kDrawControlClear;
    FogOff();
    FogEmulationPass(FogEmulationRangeB[0], FogEmulationRangeB[1]);
    if (w->sky != nullptr) {
        SetTexlist(w->skyTexlist);
        kvPushMatrix(nullptr);
        // Centring the model on the camera keeps the sky at a constant distance however far the
        // player rides.
        kvTranslate(nullptr, CameraData.position.x, CameraData.position.y, CameraData.position.z);
        kvScale(nullptr, StageColourScale[0], StageColourScale[1], StageColourScale[2]);
        // The largest of the three scales is passed so that the culling size covers the model
        // along its most stretched axis.
        DrawObjectCulled(w->sky, std::max({StageColourScale[0], StageColourScale[1], StageColourScale[2]}));
        kvPopMatrix1();
    }
    FogEmulationPass(FogEmulationRangeA[0], FogEmulationRangeA[1]);
    FogOn();
    kvDrawControl = saved;
}

void DunmarroBgDestroy(Task* task) {
    auto* w = WorkOf<DunmarroBgWork>(task);
    if (w != nullptr && w->skyTexlist != nullptr) {
        ReleaseTexlistSafe(w->skyTexlist);
        // Clearing the pointer keeps a second call from releasing the list again.
        w->skyTexlist = nullptr;
    }
}

// ---- stage manager ----

Task* CreateDunmarroManager() { return CreateTaskFromDescriptor(3, &kManagerDescriptor, nullptr); }

// Gives null when no manager is published, so the children can only be made between the manager's
// init and its end.
Task* CreateDunmarroManagerChild(const ObjectDescriptor* descriptor, void* argument) {
    if (DunmarroManager == nullptr) return nullptr;
    return CreateChildTaskFromDescriptor(DunmarroManager, descriptor, argument);
}

void DunmarroManagerInit(Task* task, void*) {
    auto* w = WorkOf<DunmarroManagerWork>(task);
    // Must come before the children are made: CreateTrickChain goes through
    // CreateDunmarroManagerChild, which makes nothing while this pointer is null.
    DunmarroManager = task;
    if (w != nullptr) {
        w->level = static_cast<uint8_t>(CurrentLevel);
        w->act = static_cast<uint8_t>(CurrentAct);
    }
    CreateSandSnakeA();
    CreateSandSnakeB();
    CreateSandSnakeC();
    CreateSandSnakeD();
    CreateRollingHeadA();
    CreateRollingHeadB();
    CreateRollingHeadC();
    CreateTrickChain();
    // The sun flare is the common flash object (FlashObjectInit and
    // FlashObjectExec, in the code ObjectFlashInit and ObjectFlashExec).
    Vec3 flare = kSunFlare;
    CreateChildTaskFromDescriptor(task, FlashObjectDescriptor, &flare);
}

// The children are run from here, so they stop as soon as the level or act differs from the one
// recorded at init.
void DunmarroManagerExec(Task* task) {
    const auto* w = WorkOf<DunmarroManagerWork>(task);
    if (w != nullptr && w->level == CurrentLevel && w->act == CurrentAct) {
        RunChildTasks(task);
        return;
    }
    FreeTask(task);
}

// ---- trick chain ----

Task* CreateTrickChain() { return CreateDunmarroManagerChild(&kTrickChainDescriptor, nullptr); }

void TrickChainInit(Task* task, void*) { TrickChain = task; }

// Each call pays the new count times the step, so three in a row pay 1, 2 and 3 steps, 6 in all.
// At kTrickChainMax the count stops rising but still pays. With no chain task, a call pays a
// single step.
void AddTrickChainPoints() {
    auto* w = TrickChain != nullptr ? WorkOf<TrickChainWork>(TrickChain) : nullptr;
    if (w == nullptr) {
        AddResultPoints(kTrickChainStep);
        return;
    }
    w->count = std::min<int16_t>(static_cast<int16_t>(w->count + 1), kTrickChainMax);
    AddResultPoints(static_cast<uint32_t>(w->count) * kTrickChainStep);
    // Every call restarts the full wait, so the chain lasts as long as the gaps between calls stay
    // short enough.
    w->timer = kTrickChainKeep;
}

void TrickChainExec(Task* task) {
    auto* w = WorkOf<TrickChainWork>(task);
    if (w == nullptr) return;
    // The count survives the run that brings the timer to 0 and is cleared on the one after,
    // before drawing, so the number disappears at once.
    if (w->timer < 1) w->count = 0;
    else --w->timer;
    DrawTrickChain(task);
}

void DrawTrickChain(Task* task) {
    const auto* w = WorkOf<TrickChainWork>(task);
    if (w == nullptr || IsMissionCardShowing() || LogicPassesLeft != 0 || HudRingsRowFlag < 0 || w->count < 1) return;
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetMaterial(1.0f, 1.0f, 1.0f, 1.0f);
    // The queue draws its screen sprites at the screen's own field of view
    // (12743), so the sprites are queued now rather than from a callback in
    // the flush: drawn from there they bypass the queue's state and do not show.
    DrawTrickChainCallback(static_cast<uint32_t>(w->count));
}

void DrawTrickChainSprite(float x, float y, float depth, uint32_t texture) {
    ChainSprite.position = {x, y, 0.0f};
    ChainSprite.scaleX = ChainSprite.scaleY = 1.0f;
    ChainSprite.angle = 0;
    ChainSprite.texlist = DunmarroSky.digits;
    // Draws nothing until the digit textures are bound, and refuses an index beyond the 13 frames.
    if (ChainSprite.texlist == nullptr || texture >= std::size(kChainFrames)) return;
    // Raised above the ordinary screen sprites.
    LateDrawSpriteOnTop(&ChainSprite, static_cast<int32_t>(texture), depth, kChainAttributes);
}

// The last digit always sits at x + 64 and the sign moves to make room: 47 draws the sign at x, 4
// at x + 32 and 7 at x + 64, while 7 draws the sign at x + 32. The layout holds two digits, so it
// suits counts up to 99.
void DrawTrickChainCallback(uint32_t count) {
    // Only the starting position follows the screen width; the 32-unit spacing between the sprites
    // does not.
    const float x = ScreenScaleX * kChainX;
    if (count >= 10) {
        DrawTrickChainSprite(x, kChainY, -2.001f, kChainSignTexture);
        DrawTrickChainSprite(x + 32.0f, kChainY, -2.0f, count / 10);
        DrawTrickChainSprite(x + 64.0f, kChainY, -2.001f, count % 10);
    } else {
        DrawTrickChainSprite(x + 32.0f, kChainY, -2.001f, kChainSignTexture);
        DrawTrickChainSprite(x + 64.0f, kChainY, -2.0f, count);
    }
}

void TrickChainDestroy(Task* task) {
    // Once this is cleared, AddTrickChainPoints falls back to single steps instead of using a
    // freed task's work.
    if (TrickChain == task) TrickChain = nullptr;
}

// ---- rumble ----

void RumbleNearCamera(const Vec3* point, float radius) {
    if (point == nullptr) return;
    const float dx = point->x - CameraData.position.x, dy = point->y - CameraData.position.y,
                dz = point->z - CameraData.position.z;
    // Comparing squares avoids a square root. The test is strict: an offset of (6, 0, 8) gives
    // 100, so a radius of 10 starts no rumble, and neither does a radius of 0 at any distance.
    if (dx * dx + dy * dy + dz * dz < radius * radius) StartRumbleTimed(0, 0);
}
