// Level 17: the pond. The level task sets the fight up on its second pass;
// the background draws the ring of cliffs round the pond; thirteen pads
// float on the water (struck by the creature they sink and rise again), each
// with a floating decoration beside it, and an invisible boundary ends the
// try when the player sinks below the pond.
#include <algorithm>
#include <cmath>

#include "bosses/common/life_gauge.h"
#include "bosses/murko/form4/murko4.h"
#include "bosses/murko/murko_players.h"
#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stage_fog.h"
#include "core/flow/game_state.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/message/fonts.h"
#include "core/settings.h"
#include "core/task.h"
#include "enemies/base/enemy_base.h"
#include "enemies/misc/boss_title.h"
#include "events/message_boxes.h"
#include "frontend/hud/counters.h"
#include "objects/common/hints.h"
#include "objects/common/object_helpers.h"
#include "objects/common/save_point.h"
#include "objects/small_work_block.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/collision/hit_queries.h"
#include "player/land/ground_cache.h"
#include "player/player_effects.h"
#include "player/player_move_steps.h"
#include "player/player_requests.h"
#include "player/player_slots.h"
#include "stages/tidemarl/tidemarl.h"

// Sets up and runs the stage of the fight. MurkoForm4LevelMain starts everything once through
// StartMurkoForm4Fight, which fills the fog and view ranges that the background drawing reads. The
// spots below place both pads and floaters: a pad steps through floating, sinking and rising from
// its collision results and keeps its tilt in a record of its own, while a floater rides on the
// height of the nearest point of MurkoForm4Water. The pad last stepped on is left in
// MurkoForm4PlayerSpot. The boundary task watches the player's height and starts the miss.
const float MurkoForm4Spots[kMurkoForm4SpotCount][3] = {
    {-37.4761f, 20.0f, -110.09f},  {0.2749f, 20.0f, -190.316f},   {89.7609f, 20.0f, -160.017f},
    {-140.233f, 20.0f, 70.7624f},  {169.8395f, 20.0f, -84.5595f}, {169.7887f, 20.0f, 19.5572f},
    {129.8109f, 20.0f, 100.226f},  {-139.411f, 20.0f, -30.3507f}, {30.7546f, 20.0f, 68.2962f},
    {29.9325f, 20.0f, 180.096f},   {-71.1805f, 20.0f, 140.6374f}, {-135.411f, 20.0f, 135.997f},
    {68.9272f, 20.0f, -61.7729f},
};
uint8_t MurkoForm4PlayerSpot = 0;
static uint32_t MurkoForm4HintShown = 0;

// One row for each clip level, picked by ClipRow, which clamps the setting to 0 to 2. The three
// rows hold the same values.
const MurkoForm4ActRow MurkoForm4ActRows[3] = {
    {-413.0f, 1869.0f, 0xFF6E7C78, 1, -1.0f, -1400.0f, -1.0f, -1000.0f, {1.0f, 1.0f, 1.0f}},
    {-413.0f, 1869.0f, 0xFF6E7C78, 1, -1.0f, -1400.0f, -1.0f, -1000.0f, {1.0f, 1.0f, 1.0f}},
    {-413.0f, 1869.0f, 0xFF6E7C78, 1, -1.0f, -1400.0f, -1.0f, -1000.0f, {1.0f, 1.0f, 1.0f}},
};

namespace {

enum LevelMode : int8_t { kLevelWaiting = 0, kLevelSetUp = 1, kLevelRunning = 2 };
enum BackgroundMode : int8_t { kBackgroundSetUp = 0, kBackgroundRunning = 1 };

constexpr int32_t kFightMusic = 20;
constexpr uint16_t kMusicWait = 5;
constexpr int32_t kHintVoice = 183;
constexpr int32_t kHintTime = 6001;     // a minute of fight time, in hundredths
constexpr float kHintHitPoints = 5.0f;
constexpr int32_t kStrikeSound = 370, kStepSound = 371;
constexpr float kStrikeTilt = 1820.0f, kStepTilt = 364.0f;
constexpr float kFloaterSpacing = 40.79986f, kFloaterSpread = 10.0f;
constexpr float kPadDepthBias = -17952.0f;
constexpr uint16_t kPadHitBits = 0x38;
constexpr uint32_t kBoundaryFlags = 0x20200001;

// One cylinder under the pad's top; the pads are kind 5, bounding radius 40.
const CollisionEntry kPadEntry = {0, kShapeUprightCylinder, 0x77, 0, 0, {0.0f, -25.3f, 0.0f}, 30.8f, 30.0f, 0.0f, 0,
                                  {0, 0, 0}};
constexpr uint8_t kPadKind = 5;
constexpr float kPadRadius = 40.0f;

const HintPage kHintPages[] = {
    {"\x07" "When Murko sticks his head out,\nit's your chance to attack.", 150},
    {nullptr, 0},
};

int ClipRow() { return std::clamp(static_cast<int>(GetClipLevelSetting()), 0, 2); }

// The floater keeps the nearest pond point in work word A and its frame in
// the per-object word.
uint32_t& FloaterVertex(TaskWork* tw) { return tw->workWordA; }
float& FloaterFrame(TaskWork* tw) { return tw->objectFloat; }
int32_t& SinkCountdown(TaskWork* tw) { return tw->workIntA; }

float FloaterFrames() {
    const Action* a = MurkoForm4Data.floater;
    return a != nullptr && a->motion != nullptr ? static_cast<float>(a->motion->frameCount) : 60.0f;
}

// A player knocked off a struck pad: thrown back and up in his own frame.
void ThrowPlayerOff() {
    TaskWork* p = MurkoPlayerWork(0);
    if (p == nullptr) return;
    Vec3 v{-1.2f, 1.2f, 0.0f};
    SetupObjectMatrix(p, &v);
    SetPlayerVelocity(0, v.x, v.y, v.z);
    StartRumbleTimed(0, 1);
}

void StrikePad(Task* task, MurkoForm4PadWork* w) {
    TaskWork* tw = task->work;
    // Splash, tilt, ripple, sound and throw belong to a strike on a floating pad. A pad struck
    // while still rising only starts to sink again from the height it has reached.
    if (tw->mode == kPadFloating) {
        CreateSplashColumn(&tw->position, nullptr);
        // Speeds are in angle units, 65536 to a turn: a strike tilts by up to 1820, about 10
        // degrees a pass, a step by up to 364, about 2 degrees.
        w->tiltSpeedX = Random01() * kStrikeTilt;
        w->tiltSpeedY = 0.0f;
        w->tiltSpeedZ = Random01() * kStrikeTilt;
        w->wobble = kPadSinkPasses;
        AddWaterRipple(tw->position);
        PlaySound(kStrikeSound, nullptr, 0, 0);
        // Zero means the player was standing on the pad when StepOnPad last looked, so only then
        // is he thrown.
        if (w->playerOff == 0) ThrowPlayerOff();
    }
    SinkCountdown(tw) = kPadSinkPasses;
    tw->mode = kPadSinking;
}

void StepOnPad(TaskWork* tw, MurkoForm4PadWork* w) {
    if ((tw->flags & kPadHitBits) == 0 || GetHitPlayerWork(tw) == nullptr) {
        w->playerOff = kPadPlayerOff;
        return;
    }
    // Not cleared when the player leaves, so it goes on naming the last pad he touched.
    MurkoForm4PlayerSpot = w->spot;
    // True only on the first pass of contact. The zero written at the end keeps the tilt and sound
    // from starting again while he stands there.
    if (w->playerOff == kPadPlayerOff) {
        if (PlayerWorks[0] != nullptr && PlayerTasks[0] != nullptr)
            ClearObjectMotion(PlayerTasks[0]->motionWork, PlayerWorks[0]);
        w->tiltSpeedX = Random01() * kStepTilt;
        w->tiltSpeedY = 0.0f;
        w->tiltSpeedZ = Random01() * kStepTilt;
        w->wobble = kPadSinkPasses;
        PlaySound(kStepSound, nullptr, 0, 0);
    }
    w->playerOff = 0;
}

void WobblePad(TaskWork* tw, MurkoForm4PadWork* w) {
    if (w->wobble <= 0) return;
    // A damped spring: each pass keeps 95 percent of the speed and pulls back by a hundredth of
    // the tilt. From level with speed 1820, the first pass turns the pad by about 1729, the next
    // by about 1625, to 3354 in all.
    w->tiltSpeedX = w->tiltSpeedX * 0.95f - 0.01f * static_cast<float>(tw->rotation.x);
    w->tiltSpeedY = 0.0f;
    w->tiltSpeedZ = w->tiltSpeedZ * 0.95f - 0.01f * static_cast<float>(tw->rotation.z);
    tw->rotation.x += static_cast<int32_t>(w->tiltSpeedX);
    tw->rotation.y += static_cast<int32_t>(w->tiltSpeedY);
    tw->rotation.z += static_cast<int32_t>(w->tiltSpeedZ);
    // The swing has not always died out by now, so the pad is set level. rotation.y keeps the
    // random heading from set-up.
    if (--w->wobble == 0) {
        w->tiltSpeedX = w->tiltSpeedY = w->tiltSpeedZ = 0.0f;
        tw->rotation.x = tw->rotation.z = 0;
    }
}

} // namespace

static const HintMessageEntry* const MurkoForm4HintTable[5] = {kHintPages, kHintPages, kHintPages, kHintPages, kHintPages};

// Takes y before x, as atan2 does, and gives an angle of 65536 to a turn, cut toward zero: (1, 0)
// gives 16384, a quarter turn, and values below the x axis come out negative.
int32_t MurkoForm4AngleOf(float y, float x) {
    return static_cast<int32_t>(std::atan2(y, x) * 65536.0f / 6.2831855f);
}

// ---- the level and background tasks ----

void MurkoForm4LevelMain(Task* task) {
    SetCameraFlag4(0);
    switch (task->work->mode) {
    // The first pass only moves the mode on, so the fight starts on the second and never again
    // from this task.
    case kLevelWaiting: task->work->mode = kLevelSetUp; break;
    case kLevelSetUp: StartMurkoForm4Fight(task); break;
    default: break;
    }
}

void StartMurkoForm4Fight(Task* level) {
    SetMurkoForm4Fog();
    StopStageTimer();
    // Has to come before the boss is made, so that its first columns and rings count from zero.
    ResetMurkoForm4EffectCounts();
    CreateMurkoForm4Boss();
    InitMurkoBossGlobals();
    InitMurkoForm4Sprites();
    CreateBossTitle("Murko 4", -1, 240, 120);
    level->work->mode = kLevelRunning;
    // The delayed task takes its orders in its work: the track in mode, the wait in spareWord. If
    // it can't be made, the fight goes on without it.
    if (Task* music = CreateTask(kTaskWork, 0, DelayedSetMusicTask); music != nullptr && music->work != nullptr) {
        music->work->mode = static_cast<int8_t>(kFightMusic);
        music->work->spareWord = kMusicWait;
    }
    level->display = MurkoForm4LevelDisplay;
    // The shown flag is cleared only on the first try. On a retry it stays, so a hint already
    // given is not repeated.
    if (GetStageRetryCount() == 0) UpdateMurkoForm4Hint(1);
}

// The clip level's row into StageFog (CurrentStageFog), BackgroundClipRange
// (FogEmulationRangeB, far lowered by 1000), StageClipRange
// (FogEmulationRangeA) and SkyScale (StageColourScale). Level 17 has one act.
void SetMurkoForm4Fog() {
    const MurkoForm4ActRow& r = MurkoForm4ActRows[ClipRow()];
    CurrentStageFog = {r.fogNear, r.fogFar, r.fogColour, r.fogMode};
    FogEmulationRangeB[0] = r.backgroundNear;
    FogEmulationRangeB[1] = r.backgroundFar - 1000.0f;
    FogEmulationRangeA[0] = r.stageNear;
    FogEmulationRangeA[1] = r.stageFar;
    for (int i = 0; i < 3; ++i) StageColourScale[i] = r.skyScale[i];
}

void MurkoForm4Background(Task* task) {
    TaskWork* tw = task->work;
    SetViewNearFar(FogEmulationRangeB[0], FogEmulationRangeB[1]);
    if (tw->mode == kBackgroundSetUp) {
        SetClearColor(0xFF001040u, 0xFF401074u, 0xFF807474u);
        tw->mode = kBackgroundRunning;
    }
    FogOff();
    DrawMurkoForm4Sky();
    FogOn();
    // The sky was drawn with its own range and no fog; the stage range is put back here for
    // whatever is drawn next.
    SetViewNearFar(FogEmulationRangeA[0], FogEmulationRangeA[1]);
}

void MurkoForm4LevelDisplay(Task*) {
    FogOff();
    SetViewNearFar(FogEmulationRangeB[0], FogEmulationRangeB[1]);
    DrawMurkoForm4Sky();
    SetViewNearFar(FogEmulationRangeA[0], FogEmulationRangeA[1]);
    FogOn();
}

void DrawMurkoForm4Sky() {
    if (LogicPassesLeft != 0 || MurkoForm4Data.background == nullptr) return;
    SetTexlist(MurkoForm4Data.objectTexlist);
    ResetMaterial();
    kvPushMatrix(nullptr);
    DrawObject(MurkoForm4Data.background);
    kvPopMatrix1();
}

// ---- the hint ----

void UpdateMurkoForm4Hint(int reset) {
    if (reset != 0) {
        MurkoForm4HintShown = 0;
        return;
    }
    if (MurkoForm4HintShown != 0) return;
    // On a first try the hint waits for the time below and is held back once the boss is under 5
    // hit points. After a retry it comes on the first call, if not shown before.
    if (GetStageRetryCount() < 1) {
        if (BossHitPoints < kHintHitPoints) return;
        uint8_t minutes = 0, seconds = 0, frames = 0;
        GetTime(&minutes, &seconds, &frames);
        // At 1:00 and 0 frames the sum is 6000 and the hint still waits; one frame more gives 6001
        // and lets it through.
        if (frames + (minutes * 60 + seconds) * 100 < kHintTime) return;
    }
    MurkoForm4HintShown = 1;
    // Languages above 4 use the last entry, which keeps the index inside the table of five.
    ShowHintMessages(MurkoForm4HintTable[std::min<uint32_t>(TextLanguage, 4)], kHintVoice);
}

void CloseHintWindow() { CloseHintMessage(); }

// ---- the pads and their decorations ----

MurkoForm4PadWork* PadWorkOf(Task* pad) { return SmallWorkRecord<MurkoForm4PadWork>(pad); }

void CreateMurkoForm4Pads() {
    for (int i = 0; i < kMurkoForm4SpotCount; ++i) {
        CreateMurkoForm4Pad(MurkoForm4Spots[i], static_cast<uint8_t>(i));
        CreateMurkoForm4Floater(MurkoForm4Spots[i]);
    }
}

// Gives null if any part can't be had, with nothing left behind. Until SetSmallWorkRecord the
// record is not tied to the task; after it, the destructor frees it.
Task* CreateMurkoForm4Pad(const float* spot, uint8_t index) {
    Task* t = CreateTask(kTaskWork | kTaskSmallWork, 3, MurkoForm4PadExec);
    if (t == nullptr || t->work == nullptr) return nullptr;
    // A failed enemy work frees the task itself.
    if (AllocEnemyWork(t, t->work) == nullptr) return nullptr;
    auto* w = static_cast<MurkoForm4PadWork*>(AllocMemoryZero(1, sizeof(MurkoForm4PadWork)));
    if (w == nullptr) {
        FreeTask(t);
        return nullptr;
    }
    SetSmallWorkRecord(t, w);
    w->spot = index;
    t->work->position = {spot[0], spot[1] + 2.0f, spot[2]};
    InitCollision(t, &kPadEntry, 1, kPadKind);
    if (t->work->collision != nullptr) SetCollisionRadius(t->work->collision, kPadRadius);
    t->display = MurkoForm4PadDisplay;
    // The pad's record goes with it.
    t->destructor = FreeSmallWorkBuffer;
    return t;
}

void MurkoForm4PadExec(Task* task) {
    TaskWork* tw = task->work;
    MurkoForm4PadWork* w = PadWorkOf(task);
    if (w == nullptr) return;
    switch (tw->mode) {
    case kPadSetUp:
        tw->mode = kPadFloating;
        // The record starts zeroed, and zero means the player is on the pad. Without this a strike
        // before any contact would throw him.
        w->playerOff = kPadPlayerOff;
        tw->rotation.y = static_cast<int32_t>(Random01() * 65536.0f);
        break;
    case kPadFloating:
    case kPadRising:
        // The strike is looked at first and ends the case, so a struck pad takes no step and does
        // not rise in the same pass.
        if (GetHitWorkOfKind3(tw) != nullptr) {
            StrikePad(task, w);
            break;
        }
        StepOnPad(tw, w);
        tw->position.y += kPadRise;
        // A floating pad is lifted and capped here on each pass too, which holds it at the top.
        // Only one coming back up plays the sound and changes mode.
        if (tw->position.y > kPadTop) {
            tw->position.y = kPadTop;
            if (tw->mode == kPadRising) {
                PlaySound(kStepSound, nullptr, 0, 0);
                tw->mode = kPadFloating;
            }
        }
        break;
    case kPadSinking:
        tw->position.y -= kPadSink;
        if (--SinkCountdown(tw) <= 0) {
            // Contact is not looked at while the pad sinks, so it is reset here; a player found on
            // the rising pad then counts as a fresh step.
            w->playerOff = kPadPlayerOff;
            tw->mode = kPadRising;
        }
        break;
    default: break;
    }
    WobblePad(tw, w);
    RegisterCollision(tw);
    MurkoForm4PadDisplay(task);
}

void MurkoForm4PadDisplay(Task* task) {
    if (LogicPassesLeft != 0 || MurkoForm4Data.pad == nullptr) return;
    const TaskWork* tw = task->work;
    const MurkoForm4PadWork* w = PadWorkOf(task);
    ResetMaterial();
    SetTexlist(MurkoForm4Data.objectTexlist);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    // The heading is applied to the model first and the tilts after it, so pads lean about the
    // pond's axes however they are turned.
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    const bool biased = PresetBiasOn != 0 && w != nullptr && w->wobble >= 1;
    if (biased) SetLateDepthBias(kPadDepthBias);
    DrawObjectCulledClamped(MurkoForm4Data.pad, 1, 1.0f);
    if (biased) SetLateDepthBias(0.0f);
    kvPopMatrix1();
}

// Tries random places 40.8 to 50.8 units from the spot until one is at least 40.8 from every spot
// in the table. There is no limit on the tries, so the table has to leave each spot some free
// ground around it.
void PlaceFloaterNearSpot(const float* spot, Vec3* position) {
    for (;;) {
        const auto a = static_cast<int32_t>(Random01() * 65536.0f);
        const float r = Random01() * kFloaterSpread + kFloaterSpacing;
        *position = {spot[0] + kvSin(a) * r, spot[1], spot[2] + kvCos(a) * r};
        bool clear = true;
        for (const auto& s : MurkoForm4Spots) {
            const float dx = position->x - s[0], dz = position->z - s[2];
            if (std::sqrt(dx * dx + dz * dz) < kFloaterSpacing) clear = false;
        }
        if (clear) return;
    }
}

// Compares x and z only, with the node's position added to each model point. Gives 0 when the
// water is not there or no point lies within 1000 units, so the water should exist before the
// floaters are made, as each one asks only once.
uint32_t FindNearestWaterVertex(const Vec3* position) {
    const MurkoForm4WaterWork* w = MurkoForm4Water;
    if (w == nullptr || w->walkNode == nullptr || w->walkNode->model == nullptr) return 0;
    const auto* model = static_cast<const Model*>(w->walkNode->model);
    uint32_t best = 0;
    float bestD = 1000.0f;
    for (uint32_t i = 0; i < model->vertexCount; ++i) {
        const float dx = model->points[i].x + w->walkNode->position.x - position->x;
        const float dz = model->points[i].z + w->walkNode->position.z - position->z;
        const float d = std::sqrt(dx * dx + dz * dz);
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    return best;
}

Task* CreateMurkoForm4Floater(const float* spot) {
    Task* t = MurkoForm4EffectTask(kTaskWork, MurkoForm4FloaterExec);
    if (t == nullptr) return nullptr;
    TaskWork* tw = t->work;
    PlaceFloaterNearSpot(spot, &tw->position);
    FloaterVertex(tw) = FindNearestWaterVertex(&tw->position);
    tw->rotation.y = static_cast<int32_t>(Random01() * 65536.0f);
    FloaterFrame(tw) = FloaterFrames();
    t->display = MurkoForm4FloaterDisplay;
    return t;
}

void MurkoForm4FloaterExec(Task* task) {
    TaskWork* tw = task->work;
    FloaterFrame(tw) += 0.5f;
    // The frame starts at the full count, so the first pass wraps it to 0. With 60 frames it then
    // runs from 0 to 58.5 in half steps, 118 passes a round.
    if (FloaterFrame(tw) >= FloaterFrames() - 1.0f) FloaterFrame(tw) = 0.0f;
    const MurkoForm4WaterWork* w = MurkoForm4Water;
    // The stored point is checked against the count on each pass; without a usable offset the
    // floater lies on the plain water line.
    const float offset = w != nullptr && w->offsets != nullptr && FloaterVertex(tw) < w->vertexCount
                             ? w->offsets[FloaterVertex(tw)]
                             : 0.0f;
    tw->position.y = offset + kMurkoForm4WaterLine;
    MurkoForm4FloaterDisplay(task);
}

void MurkoForm4FloaterDisplay(Task* task) {
    if (LogicPassesLeft != 0 || MurkoForm4Data.floater == nullptr) return;
    const TaskWork* tw = task->work;
    ResetMaterial();
    SetTexlist(MurkoForm4Data.objectTexlist);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    DrawActionSortedClamped(MurkoForm4Data.floater, tw->objectFloat, 1);
    kvPopMatrix1();
}

// ---- the boundary ----

Task* CreateMurkoForm4Boundary() {
    Task* t = CreateTask(kTaskWork | kTaskExtWork | kTaskSmallWork, 3, MurkoForm4BoundaryExec);
    if (t == nullptr || t->work == nullptr) return nullptr;
    if (AllocEnemyWork(t, t->work) == nullptr) return nullptr;
    // A missing boundary model is handled like a failed allocation: the task is freed and the
    // caller gets null.
    ObjectNode* node = MurkoForm4Data.boundary != nullptr ? AllocDynamicObject() : nullptr;
    if (node == nullptr) {
        FreeTask(t);
        return nullptr;
    }
    *node = *MurkoForm4Data.boundary;
    // Only the task's own copy is changed; the loaded model node keeps its flags.
    node->flags &= ~3u;
    SetSmallWorkRecord(t, node);
    RegisterDynamicCollision(kBoundaryFlags, t, node);
    t->destructor = MurkoForm4BoundaryDestructor;
    return t;
}

// A player sunk below the pond misses once: the miss is started on the first
// pass below and not again while it runs.
void MurkoForm4BoundaryExec(Task* task) {
    const TaskWork* p = MurkoPlayerWork(0);
    TaskWork* tw = task->work;
    if (p == nullptr || p->position.y >= 0.0f) return;
    // Nothing here clears the byte, so one boundary task starts one miss at most and a new try
    // needs a new task.
    if (tw->spareByteB != 0) return;
    tw->spareByteB = 1;
    DestroyMusicTask();
    StartMissSequence(0);
}

void MurkoForm4BoundaryDestructor(Task* task) {
    if (auto* node = SmallWorkRecord<ObjectNode>(task)) {
        // The order matters: the node leaves the collision list before its memory is given back,
        // or the list would point at a freed object.
        UnregisterDynamicCollision(task, node);
        FreeDynamicObject(node);
        SetSmallWorkRecord(task, nullptr);
    }
}
