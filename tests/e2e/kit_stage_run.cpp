// Runs the data kit's test stage (level 1, act 0) through the game-mode table
// for 1,800 logic passes with a scripted stand-in player in slot 0, then plays
// the kit's own scene on the stage, and fails on any fault: a sanitizer report
// (the build aborts on one), a broken task list, a rejected heap free, a
// placed kind that never spawned, an interaction along the route that did not
// happen, or a stretch of the kit's course (slope, steps, gap, ramp, raised
// platform) not crossed on its land. The stage's own land is compiled into
// the program with the stage, which is not built yet; the run takes the kit's
// course from the hub-field library in its place, so the land manager, the
// ground cache and the ground queries read it as they read any library land
// table.
//
//     kit_stage_run FOLDER [--draw [--event-shot N]] [--skip-at N] [--zibex [--partner] | --torvy | --race | --brakklod | --enemy | --q702 | --ryn [--swing] | --gub | --carry [--as NAME]]
//
// With --zibex the stand-in is not placed: the stage's own player, Zibex,
// runs, jumps and homes in on a scripted pad for 480 passes, and the run
// fails when he does not, or sinks below the floor. With --enemy he runs to
// the hover robot asleep behind the start and homes in on it, and the run
// fails unless it breaks and he captures the creature it sets free.
// With --ryn she is the stage's player: she balances (the run stands in for
// a stage's balance spot), swings and starts her spin by circling the stick,
// and takes her second form from a pickup object the run places before her;
// the run fails when she does not.
// FOLDER is the working folder whose SYSTEM is the data kit. With --draw the
// run draws into the OpenGL device of a 640 x 480 window and presents every
// step, so that ZX_SHOT saves chosen frames; otherwise it draws into the
// recording device. --event-shot N saves the frame N steps after the kit's
// scene first shows its message window too, and prints its number.
// --skip-at N presses the skip key at step N of the kit's scene and prints
// how many steps later the scene's thread had ended.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "core/bind/data_modules.h"
#include "core/bind/startup_binding.h"
#include "core/flow/game_binding.h"
#include "core/draw/late_draw.h"
#include "core/flow/game_mode.h"
#include "core/flow/game_state.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/flow/main_loop.h"
#include "core/flow/save/save_file.h"
#include "core/flow/stage.h"
#include "core/flow/startup.h"
#include "core/flow/story/story_state.h"
#include "characters/effects/time_bonus.h"
#include "characters/frame/character_frame.h"
#include "characters/gub/fishing/fish.h"
#include "characters/gub/fishing/fishing_state.h"
#include "characters/gub/fishing/frog.h"
#include "characters/gub/gub_local.h"
#include "characters/q702/q702.h"
#include "characters/ryn/ryn.h"
#include "characters/ryn/ryn_local.h"
#include "characters/race/race.h"
#include "characters/torvy/partner.h"
#include "frontend/menus/menus.h"
#include "core/message/fonts.h"
#include "core/message/message_window.h"
#include "core/paused_only_check.h"
#include "core/task.h"
#include "enemies/creatures/creatures.h"
#include "enemies/kinds/robo.h"
#include "enemies/kinds/saru.h"
#include "enemies/misc/markers.h"
#include "objects/object_movement.h"
#include "platform/kv/math.h"
#include "events/event_runtime.h"
#include "events/scripts/stand_in_scenes.h"
#include "frontend/hud/counters.h"
#include "frontend/hud/hud.h"
#include "frontend/screens/screens.h"
#include "host/gfx/recording_device.h"
#include "host/input/input.h"
#include "host/shot.h"
#include "support/drawing_window.h"
#include "objects/common/bubbles.h"
#include "objects/common/hints.h"
#include "objects/common/pickup_queue.h"
#include "frontend/screens/result.h"
#include "objects/common/level_items.h"
#include "objects/common/path_objects.h"
#include "objects/common/rail_camera.h"
#include "objects/common/robot_trigger.h"
#include "objects/common/save_point.h"
#include "objects/common/scene_changer.h"
#include "objects/common/switches.h"
#include "objects/ground_query.h"
#include "objects/object_system.h"
#include "objects/path.h"
#include "objects/set_manager.h"
#include "objects/set_status.h"
#include "platform/kv/callbacks.h"
#include "platform/kv/controller_ports.h"
#include "platform/kv/device.h"
#include "platform/kv/device_setup.h"
#include "platform/kv/display.h"
#include "platform/kv/file_system.h"
#include "platform/kv/library_heap.h"
#include "platform/kv/window.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/polygon_buffers.h"
#include "platform/kv/system.h"
#include "platform/kv/texture_manager.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/land/land_table.h"
#include "player/player_move_steps.h"
#include "player/player_requests.h"
#include "player/player_slots.h"
#include "support/fresh_game.h"
#include "support/kit_stage_kinds.h"

namespace {

constexpr int kPasses = 1800;
constexpr int kStepLimit = 4500;      // game-mode steps before the stage must have run its passes
constexpr int kTestLevel = 1, kTestAct = 0;
constexpr float kWalkSpeed = 3.0f;    // units per pass
constexpr float kDashDecay = 0.9f;    // a dash's speed kept per pass
constexpr int kSwitchId = 5;          // the kit's floor switch

// The test stage's list: the 21 common kinds, its own and Gub's fishing kinds.
std::vector<ObjectListEntry> TestKinds;
ObjectList TestList;

bool InstallTestObjectList() {
    TestKinds = KitStageObjectKinds();
    if (TestKinds.empty()) return false;
    TestList = {static_cast<uint32_t>(TestKinds.size()), TestKinds.data()};
    ObjectListTable[kTestLevel * kActCount + kTestAct] = &TestList;
    // The test stage borrows the beach's level slot, not its stage tasks
    // (its sea, fog, sky and music): the course and the objects are the test.
    LevelTaskTable[kTestLevel] = nullptr;
    LevelBgTaskTable[kTestLevel] = nullptr;
    return true;
}

// The act's paths, which a stage's own data would give: a ride path the
// road crosses, a path camera over the stretch of rings and a rail camera
// over the last stretch.
struct TestPath {
    std::vector<PathPoint> points;
    PathData data{};
    TestPath(float x0, float x1, float z, int count, void (*routine)(Task*)) {
        const float step = (x1 - x0) / static_cast<float>(count - 1);
        for (int i = 0; i < count; ++i) points.push_back({0, 0, i + 1 < count ? step : 0.0f, x0 + step * i, 0.0f, z});
        data = {kPathOpen, 0, static_cast<uint16_t>(count), x1 - x0, points.data(), routine};
    }
};
TestPath RidePath(250.0f, 330.0f, 0.0f, 5, PathRideTrigger);
TestPath CameraPath(560.0f, 900.0f, 0.0f, 12, InitPathCameraVariant1); // watches points 1-6
TestPath RailPath(960.0f, 1160.0f, 0.0f, 8, RailCameraStarter);
PathData* const TestPaths[] = {&RidePath.data, &CameraPath.data, &RailPath.data, nullptr};
const ActPathList TestPathLists[] = {{static_cast<uint32_t>(kTestLevel << 8 | kTestAct), TestPaths}, {0xFFFF, nullptr}};

// ---- the route script ----

// Where the stand-in walks, in order; it stays `hold` passes at each point.
// `stand` marks points where it stands on the object under it; `attack`
// makes its body an attack while it walks to the point. On `land` points it
// walks on the course's land (the ground query under it gives its height;
// ground that drops away lets it fall); `jump` makes it jump on arrival.
struct RoutePoint {
    Vec3 at;
    int hold;
    bool stand;
    bool attack;
    bool land = false;
    bool jump = false;
};
const RoutePoint kRoute[] = {
    {{0, 0, 0}, 0, false, false},
    {{150, 0, 0}, 0, false, false},
    {{150, 30, 0}, 0, false, false},    // over the item box
    {{170, 30, 0}, 0, false, false},
    {{170, 12, 0}, 20, true, false},     // onto its top
    {{210, 0, 0}, 0, false, false},
    {{230, 3, 0}, 30, true, false},      // on the floor switch
    {{320, 0, 0}, 0, false, false},      // a launch from the spring lands here
    {{390, 0, 0}, 0, false, false},      // and one from the second spring here
    {{420, 0, 0}, 150, false, false},    // on the spikes for a whole rise-and-sink cycle
    {{520, 0, 0}, 0, false, false},      // past the iron ball
    {{560, 0, 0}, 0, false, true},       // through the dynamite, attacking
    {{880, 0, 0}, 0, false, false},      // rings, dash ring
    {{900, 0, 0}, 0, false, false},      // the dash panel
    {{1150, 0, 0}, 0, false, false},
    // The course (tools/datakit/shapes.py): up the slope, the landing and
    // the steps, a jump over the gap, up the ramp onto the raised platform,
    // down its far edge to the capsule.
    {{1300, 0, 0}, 0, false, false, true},
    {{1500, 40, 0}, 0, false, false, true},
    {{1600, 40, 0}, 0, false, false, true},
    {{1700, 90, 0}, 0, false, false, true},
    {{1790, 90, 0}, 0, false, false, true, true}, // the jump over the gap (1800 to 1860)
    {{1900, 90, 0}, 0, false, false, true},
    {{2000, 90, 0}, 0, false, false, true},
    {{2100, 130, 0}, 0, false, false, true},
    {{2200, 130, 0}, 30, false, false, true},     // a while on the platform
    {{2330, 90, 0}, 0, false, false, true},       // off its edge at 2250
    {{2350, 130, 0}, 0, false, false},            // over the capsule
    {{2400, 130, 0}, 0, false, false},
    {{2400, 118, 0}, 100000, true, false},        // on its button, to the end
};

// The course's heights and places (tools/datakit/shapes.py).
constexpr float kGapStart = 1800.0f, kGapEnd = 1860.0f;
constexpr float kStepsTop = 90.0f, kPlatformTop = 130.0f, kPlatformStart = 2100.0f, kPlatformEnd = 2250.0f;
constexpr float kClimbLimit = 12.0f;  // the most the stand-in steps up in one pass (a step is 10)
constexpr float kJumpSpeed = 2.5f;
constexpr int kRouteLength = static_cast<int>(std::size(kRoute));
// The zone of the act's camera file (tools/datakit/gamefiles.py): over the
// platform the camera stands at one place and watches the player.
constexpr int kZoneCameraMode = 23;
constexpr Vec3 kZoneCameraPosition = {2175.0f, 220.0f, 200.0f};

// ---- what the run saw ----

struct Seen {
    int passes = 0;
    int maxRings = 0;
    int hurt = 0;
    int routeIndex = 0;
    bool switchPressed = false;
    bool restartMoved = false;
    bool speedSet = false; // a dash panel's speed, given without a request
    bool pathCamera = false, railCamera = false;
    float pathViewLow = 1e9f, pathViewHigh = -1e9f; // the view's x while the path camera runs
    std::set<int> requests;
    // On the course.
    int landPasses = 0;       // passes walking on land
    int noGround = 0;         // of them, passes with no ground under the stand-in
    int blocked = 0;          // passes stopped by a rise too high to step
    float lowestOnLand = 1e9f;
    float stepsHeight = -1e9f; // the highest ground stood on before the gap
    bool jumped = false, crossedGap = false, fellIntoGap = false;
    int platformPasses = 0;   // passes on the platform's top
    int zoneCameraPasses = 0; // of them, passes the camera file's zone had the camera at its place
    float furthest = 0.0f;
};
Seen seen;

enum class Move { Walk, Fly, Dash, Still };

struct StandIn {
    Move move = Move::Fly;  // falls from the start position to the road
    int holdLeft = 0;
    float groundY = 0.0f;
};
StandIn standIn;

// A character's body: pushed by solids, and hurt by what attacks players.
constexpr CollisionEntry kBody = {0, kShapeBody, 0x77, 0, kEntryDamageable, {0, 5, 0}, 5.0f, 10.0f, 0, 0, {0, 0, 0}};
constexpr uint8_t kAttackLevel = 0x01;

float Distance(const Vec3& a, const Vec3& b) {
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Steps toward a point by at most `step`; true on arrival.
bool StepToward(Vec3& p, const Vec3& target, float step, bool keepHeight) {
    Vec3 goal = target;
    if (keepHeight) goal.y = p.y;
    const float d = Distance(p, goal);
    if (d <= step) {
        p = goal;
        return !keepHeight || std::fabs(target.y - p.y) < 0.001f;
    }
    p.x += (goal.x - p.x) * step / d;
    p.y += (goal.y - p.y) * step / d;
    p.z += (goal.z - p.z) * step / d;
    return false;
}

// An object hit in the last pass that lies below the player: what a
// character's ground contact would report it stands on.
Task* ObjectUnderfoot(const TaskWork* tw) {
    const CollisionInfo* info = tw->collision;
    if (info == nullptr) return nullptr;
    for (const CollisionHitSlot& hit : info->hits) {
        if (hit.otherEntry < 0) break;
        if (hit.other == nullptr || hit.other->collision == nullptr) continue;
        if (hit.other->position.y < tw->position.y) return hit.other->collision->owner;
    }
    return nullptr;
}

// What a character does with a request at the least: takes the code and
// moves by the velocity the request left.
void AnswerRequest(TaskWork* tw, PlayerMotionWork* mw, PlayerWork* pw) {
    if ((tw->flags & kPlayerRequestPending) == 0) return;
    const int code = tw->subMode;
    tw->flags &= static_cast<uint16_t>(~kPlayerRequestPending);
    tw->subMode = 0;
    seen.requests.insert(code);
    switch (code) {
    case kRequestSpring:
    case kRequestBounce:
    case kRequestLaunch: case kRequestLaunchKind2: case kRequestLaunchKind3:
    case kRequestLaunch28:
    case kRequestAction35:
    case kRequestLaunchDirected:
        standIn.move = Move::Fly;
        break;
    case kRequestDash:
        // A dash along a turned axis: one that points up carries the player
        // like a launch, a level one slides it along the ground.
        standIn.move = mw->velocity.y > 0.5f ? Move::Fly : Move::Dash;
        break;
    case kRequestStageClear:
    case kRequestStop:
        mw->velocity = {0, 0, 0};
        standIn.move = Move::Still;
        break;
    default:
        break;
    }
    pw->noControlFrames = 0;
}

// The height of the land under a point, searched from a step's height
// above it; kNoFloorHeight when there is none.
float GroundUnder(const Vec3& p) { return GetGroundHeightAt(p.x, p.y + kClimbLimit, p.z, nullptr); }

// One pass of walking on the land toward a point: the stand-in keeps to the
// ground under it, steps up rises it can climb, stops at higher ones and
// falls where the ground drops away. True on arrival.
bool WalkOnLand(TaskWork* tw, PlayerMotionWork* mw, const RoutePoint& point) {
    const Vec3 from = tw->position;
    const bool arrived = StepToward(tw->position, point.at, kWalkSpeed, true);
    const float ground = GroundUnder(tw->position);
    ++seen.landPasses;
    if (ground <= kNoFloorHeight) {
        ++seen.noGround;
        return arrived;
    }
    if (ground > tw->position.y + kClimbLimit) {
        ++seen.blocked;
        tw->position = from;
        return false;
    }
    if (ground < tw->position.y - 1.0f) {
        // Off an edge: the rest is a fall.
        mw->velocity = {0, 0, 0};
        standIn.move = Move::Fly;
        return arrived;
    }
    tw->position.y = ground;
    seen.lowestOnLand = std::min(seen.lowestOnLand, ground);
    if (tw->position.x < kGapStart) seen.stepsHeight = std::max(seen.stepsHeight, ground);
    if (tw->position.x > kPlatformStart && tw->position.x < kPlatformEnd &&
        std::fabs(ground - kPlatformTop) < 0.5f) {
        ++seen.platformPasses;
        if (CameraCtrl.mode == kZoneCameraMode && CameraView != nullptr &&
            Distance(CameraView->position, kZoneCameraPosition) < 1.0f) {
            ++seen.zoneCameraPasses;
        }
    }
    return arrived;
}

void WalkTheRoute(TaskWork* tw, PlayerMotionWork* mw, PlayerWork* pw) {
    if (seen.routeIndex >= kRouteLength) return;
    const RoutePoint& point = kRoute[seen.routeIndex];
    bool arrived = false;
    if (standIn.holdLeft > 0) {
        if (--standIn.holdLeft == 0) ++seen.routeIndex;
    } else if (point.land ? WalkOnLand(tw, mw, point) : StepToward(tw->position, point.at, kWalkSpeed, false)) {
        arrived = true;
        standIn.holdLeft = point.hold;
        if (point.hold == 0) ++seen.routeIndex;
    }
    seen.furthest = std::max(seen.furthest, tw->position.x);
    if (arrived && point.jump) {
        mw->velocity = {0, kJumpSpeed, 0};
        standIn.move = Move::Fly;
        seen.jumped = true;
        return;
    }
    tw->flags |= kPlayerOnGround;
    if (point.stand) pw->standingOn = ObjectUnderfoot(tw);
}

void StandInPlayer(Task* task) {
    TaskWork* tw = task->work;
    PlayerMotionWork* mw = PlayerMotion(task->motionWork);
    PlayerWork* pw = PlayerWorks[0];
    if (pw == nullptr) return;
    ++seen.passes;
    if ((tw->flags & kPlayerDamaged) != 0) ++seen.hurt;
    AnswerRequest(tw, mw, pw);
    tw->flags &= static_cast<uint16_t>(~(kPlayerOnGround | kPlayerDamaged));
    pw->standingOn = nullptr;
    const RoutePoint& next = kRoute[seen.routeIndex < kRouteLength ? seen.routeIndex : kRouteLength - 1];
    switch (standIn.move) {
    case Move::Walk:
        // A speed set without a request (a dash panel) carries it first.
        if (std::fabs(mw->velocity.x) + std::fabs(mw->velocity.z) > 0.5f) {
            seen.speedSet = true;
            standIn.move = Move::Dash;
            break;
        }
        WalkTheRoute(tw, mw, pw);
        break;
    case Move::Fly: {
        // Steered toward the next point while the launch carries it; on the
        // course it lands on the land under it, elsewhere on the road.
        tw->position.x += mw->velocity.x;
        tw->position.y += mw->velocity.y;
        tw->position.z += mw->velocity.z;
        StepToward(tw->position, next.at, kWalkSpeed, true);
        mw->velocity.y -= pw->physics[PhysParam::Gravity];
        const float ground = next.land ? GroundUnder(tw->position) : standIn.groundY;
        if (tw->position.y <= ground && mw->velocity.y < 0.0f) {
            tw->position.y = ground;
            mw->velocity = {0, 0, 0};
            standIn.move = Move::Walk;
            if (next.land && tw->position.x > kGapStart && tw->position.x < kGapEnd) seen.fellIntoGap = true;
            if (seen.jumped && tw->position.x >= kGapEnd && std::fabs(ground - kStepsTop) < 0.5f) seen.crossedGap = true;
        }
        break;
    }
    case Move::Dash:
        tw->position.x += mw->velocity.x;
        tw->position.z += mw->velocity.z;
        mw->velocity.x *= kDashDecay;
        mw->velocity.z *= kDashDecay;
        tw->flags |= kPlayerOnGround;
        if (std::fabs(mw->velocity.x) + std::fabs(mw->velocity.z) < 0.1f) {
            // The dash is spent: walk on from here, leaving behind the
            // route points it carried the player past.
            mw->velocity = {0, 0, 0};
            standIn.move = Move::Walk;
            while (seen.routeIndex < kRouteLength - 1 && kRoute[seen.routeIndex].at.x < tw->position.x) ++seen.routeIndex;
        }
        break;
    case Move::Still:
        tw->flags |= kPlayerOnGround;
        break;
    }
    if (CollisionEntry* body = GetCollisionEntry(tw, 0)) {
        body->damage = next.attack && standIn.move == Move::Walk ? kAttackLevel : 0;
    }
    RecordPlayerHistory(0);
    RegisterCollision(tw);
}

// Puts the stand-in into slot 0 in place of the stage's behaviourless player.
bool PlaceStandIn() {
    Task* old = PlayerTasks[0];
    const uint32_t word = old != nullptr ? old->work->objectWord : 0;
    const Vec3 start = old != nullptr ? old->work->position : Vec3{0, 0, 0};
    FreePlayerSlot(0);
    if (old != nullptr) FreeTask(old);
    Task* t = CreateTask(kTaskMotionWork | kTaskWork | kTaskExtWork, 1, StandInPlayer);
    if (t == nullptr) return false;
    t->work->objectWord = word;
    t->work->position = start;
    if (InitPlayerSlot(0, t) == nullptr) return false;
    if (InitCollision(t, &kBody, 1, 0) == 0) return false;
    SetPlayerPosition(0, start.x, start.y, start.z);
    return true;
}

// ---- checks ----

std::vector<std::string> faults;
void Fault(const std::string& what) {
    if (faults.size() < 20) faults.push_back(what);
}

void CheckTaskLists() {
    for (int list = 0; list < kTaskListCount; ++list) {
        const Task* prev = nullptr;
        int n = 0;
        for (const Task* t = TaskListHeads[list]; t != nullptr; t = t->next) {
            if (t->prev != prev || t->exec == nullptr || ++n > 4096) {
                Fault("task list " + std::to_string(list) + " is broken");
                return;
            }
            prev = t;
        }
    }
}

void WatchThePass() {
    seen.maxRings = std::max<int>(seen.maxRings, GetRings());
    if (GetSwitchFlag(kSwitchId) != 0) seen.switchPressed = true;
    if (CameraCtrl.modeFunc == CameraModePathFollow && CameraView != nullptr) {
        seen.pathCamera = true;
        seen.pathViewLow = std::min(seen.pathViewLow, CameraView->position.x);
        seen.pathViewHigh = std::max(seen.pathViewHigh, CameraView->position.x);
    }
    if (CameraCtrl.modeFunc == CameraModeFromCameraTask) seen.railCamera = true;
    if (Restart.available != 0 && Restart.position.x > 50.0f) seen.restartMoved = true; // the gate is at x = 260
    CheckTaskLists();
}

// The kit's records of the act, with whether each spawned at least once.
struct PlacedKinds {
    std::set<int> placed, spawned;
};
PlacedKinds spawnedKinds;

void WatchTheSetManager() {
    for (int i = 0; i < SetStatusCount; ++i) {
        const SetStatusEntry& e = SetStatusTable[i];
        if (e.record == nullptr) continue;
        const int kind = e.record->kind & 0x0FFF;
        // The beach's own records in the act's shared set file index the
        // beach's list, past this stage's kinds or at its empty rows: the
        // set manager passes them by.
        if (kind >= static_cast<int>(TestKinds.size()) || TestKinds[kind].main == nullptr) continue;
        spawnedKinds.placed.insert(kind);
        if (e.spawnCount > 0) spawnedKinds.spawned.insert(kind);
    }
}

// The matrix stack start-up gives the game, for the objects' drawing.
Matrix MatrixStack[128];

// The kit's course from the hub-field library, in the test stage's slot.
LandTable* Course;

bool InstallCourse() {
    InstallGameBinding();
    RunStartupInitialisers();
    if (!AreDataModulesLoaded()) return false;
    Course = DataExport<LandTable>(DataModule::Dad00, "___LANDTABLEVG", 0);
    LandTableSlots[kTestLevel * kLandActCount + kTestAct] = Course;
    return true;
}

// The library's file system, as the program's start-up opens it: the
// texture packs are read through it.
alignas(32) FileSystemBlock KitFileSystem;
alignas(32) DirectoryRecord KitDirectories[712];
ManagedTexture KitTextures[2048];

void SetUpGame(host::gfx::RecordingDevice* device) {
    if (device != nullptr) kvSetDevice(device);
    kvFileSystemInit(8, &KitFileSystem, static_cast<uint32_t>(std::size(KitDirectories)), KitDirectories);
    kvInitTextureManager(KitTextures, static_cast<uint32_t>(std::size(KitTextures)));
    kvInitMatrixStack(MatrixStack, static_cast<int32_t>(std::size(MatrixStack)), 0);
    StartFreshGame();
    SetCurrentCharacter(0);
    SetLevelAndAct(kTestLevel, kTestAct);
    ResetPlayState();
    if (!InstallTestObjectList()) Fault("the beach's list does not hold the fishing kinds where the kit places them");
    ActPathListTable = TestPathLists;
    // The music manager runs as a task, as the program's start-up sets it up:
    // the kit's scene asks it for a voice.
    InstallMusicTaskLink();
    SetGameMode(GameModeId::StoryStage);
}

// The first frame the host saves (ZX_SHOT), whose view the run prints.
// The frames ZX_SHOT saves ("N,M,..."), whose views the run prints.
std::set<int> SavedFrames() {
    std::set<int> frames;
    const char* shots = std::getenv("ZX_SHOT");
    for (const char* p = shots; p != nullptr && *p != '\0';) {
        char* end = nullptr;
        long n = std::strtol(p, &end, 10);
        if (end == p) break;
        frames.insert(static_cast<int>(n));
        p = *end == ',' ? end + 1 : end;
    }
    return frames;
}

// The view a saved frame was drawn with: the camera's matrix and the
// projection, so that a test can find on the picture where a
// point of the stage shows (kvProjectToScreen: x' = x * scale / z + centre).
void PrintView(int frame, const Matrix& view, const ProjectionState& projection) {
    std::printf("kit view: frame %d projection %.6g %.6g %.6g matrix", frame, projection.scale, projection.centreX,
                projection.centreY);
    for (float v : view.m) std::printf(" %.9g", v);
    std::printf("\n");
}

// One step of the game: drawn and presented as the main loop does it (the
// step, then the late draws it queued, then the present) when the run draws,
// else the step alone.
struct Frames {
    bool draw;
    int presented = 0;
    std::set<int> shownFrames; // the saved frames, whose views the run prints
    int windowsDrawn = 0; // message windows the last frame drew
    int eventShot = 0;    // the frame saved for the scene's message window (0: none)
};

// --event-shot: steps after the scene's message window first shows (0: no
// frame saved for it).
int eventShotAfter = 0;
// --skip-at: the step of the kit's scene at which the skip key (Enter, the
// start button of controller port 0) is pressed for one step (0: never).
int skipAt = 0;

// The frame just presented, as ZX_SHOT would save it.
void SaveFrame(int frame) {
    host::gfx::Device* device = kvGetDevice();
    const uint32_t w = kvDeviceSetup.backBufferWidth, h = kvDeviceSetup.backBufferHeight;
    std::vector<uint32_t> pixels(size_t(w) * h);
    if (!device->readPixels(0, 0, w, h, pixels.data()) ||
        !host::shot::writePng(host::shot::pathFor(static_cast<uint64_t>(frame)), pixels.data(), w, h))
        Fault("frame " + std::to_string(frame) + " could not be saved");
}

void StepGame(Frames& frames) {
    if (!frames.draw) {
        GameModeStep();
        EV_FlushPvmRelease();
        ReleaseClosedMessageWindows();
        return;
    }
    OpenFrameDraw();
    ResetLateDraw();
    kvSetZCompare(3);
    GameModeStep();
    // The camera's view and projection as the frame's scene was drawn with
    // them (the message windows change the projection after).
    const Matrix view = kvSavedViewMatrix;
    const ProjectionState projection = kvProjection;
    if (kvMatrixStack.level != 1) Fault("a step left " + std::to_string(kvMatrixStack.level) + " matrices on the stack");
    FlushLateDraw();
    frames.windowsDrawn = static_cast<int>(QueuedMessageWindowCount());
    DrawMessageWindows();
    EV_FlushPvmRelease();
    ReleaseClosedMessageWindows();
    CloseFrameDraw();
    kvRunFrameCallbacks();
    kvEndScene();
    kvPresent();
    if (frames.shownFrames.count(++frames.presented) != 0) PrintView(frames.presented, view, projection);
    if (frames.presented == frames.eventShot) SaveFrame(frames.presented);
    ProbePausedOnlyDisplays();
    kvClear();
    kvBeginScene();
}

// The kit's own scene, started on the test stage once the route is walked;
// the steps it took, or -1 when it did not play to its end.
int PlayKitEvent(host::input::ScopedScriptedInput& input, Frames& frames) {
    constexpr int kEventStepLimit = 3000;
    EventTable[kKitEventNumber] = &KitEventHeader;
    EV_LoadEvent(kKitEventNumber);
    EV_StartEvent();
    bool running = false;
    int steps = 0;
    int windowFrom = 0;
    constexpr uint8_t kKeyEnter = 0x28;
    for (; steps < kEventStepLimit && EV_IsThreadActive(); ++steps) {
        input.script.releaseAllKeys();
        if (skipAt > 0 && steps == skipAt) input.script.setKey(kKeyEnter, true);
        kvKeyboardFrameCallback();
        UpdateInput();
        StepGame(frames);
        if (IsEventRunning()) running = true;
        if (frames.windowsDrawn > 0 && windowFrom == 0) {
            windowFrom = frames.presented;
            if (eventShotAfter > 0) frames.eventShot = windowFrom + eventShotAfter;
        }
    }
    // The frame the scene's message window was first drawn on, for the
    // saved frames that show it.
    if (frames.draw) std::printf("kit event: message window from frame %d\n", windowFrom);
    if (frames.eventShot != 0) {
        if (frames.presented < frames.eventShot) Fault("the scene ended before its frame was saved");
        std::printf("kit event: saved frame %d\n", frames.eventShot);
    }
    if (skipAt > 0) {
        if (steps <= skipAt) Fault("the kit's scene ended before the skip was pressed");
        std::printf("kit event: ended %d steps after the skip press at step %d\n", steps - skipAt, skipAt);
    }
    if (!running) Fault("the kit's event never registered as running");
    if (EV_IsThreadActive()) Fault("the kit's event did not end in " + std::to_string(kEventStepLimit) + " steps");
    if (GetEventSeenFlag(kKitEventNumber) != 1) Fault("the kit's event was not marked seen");
    if (KitEvent.actor != nullptr) Fault("the kit's event left its actor behind");
    return running && !EV_IsThreadActive() ? steps : -1;
}

// The window and device the program's start-up makes (the texture table is
// set up with the game, SetUpGame).
bool OpenDrawingDevice() {
    const char* const names[4] = {"KITSTAGE", "KitStageRun", "SYSTEM", "SAVEDATA"};
    return OpenRunDrawingDevice(names);
}

// ---- the stage's own player: Zibex on a scripted pad ----

// The keys held at each pass of Zibex's run: the up arrow runs along the
// camera's view, the space bar jumps; pressed again in the air it homes in.
struct ZibexKeySpan {
    int from, to;   // passes [from, to)
    uint8_t usage;
};
constexpr uint8_t kKeyDown = 0x51, kKeyRight = 0x4F, kKeySpace = 0x2C, kKeyUp = 0x52;
constexpr ZibexKeySpan kZibexScript[] = {
    {30, 200, kKeyDown},   {30, 200, kKeyRight},  {90, 96, kKeySpace},   {102, 106, kKeySpace},
    {250, 256, kKeySpace}, {262, 265, kKeySpace},
};
// Torvy's run: the same run, a jump, and jump pressed again in the air and
// held, the stick let go: he flies and climbs where he took off.
constexpr ZibexKeySpan kTorvyScript[] = {
    {30, 100, kKeyDown}, {30, 100, kKeyRight}, {90, 96, kKeySpace}, {104, 240, kKeySpace},
};
// Brakklod's run: the same run and jump; jump pressed again in the air and
// held, he glides until he lands.
constexpr ZibexKeySpan kBrakklodScript[] = {
    {30, 100, kKeyDown}, {30, 100, kKeyRight}, {90, 96, kKeySpace}, {104, 128, kKeySpace},
};
constexpr int kZibexPasses = 480;
bool partnerRun = false;
bool torvyRun = false;
bool brakklodRun = false;

// Q-702's run: he turns from the start to face away from the camera (up
// held a moment), sweeps his lock-on beam over the three robots of his own
// set file ahead of him (Z held), then lets go: his gun fires at each mark,
// and each robot shot down pays time through the pop-up.
constexpr uint8_t kKeyZ = 0x1D, kKeyS = 0x16;
constexpr ZibexKeySpan kQ702Script[] = {{20, 24, kKeyUp}, {60, 130, kKeyZ}};
// Long enough for the pop-up to wait out the marks that were not shot down
// (300 passes), fly off and pay.
constexpr int kQ702Passes = 720;
bool q702Run = false;
struct Q702Seen {
    int mostMarks = 0;
    int shots = 0;
    int popups = 0;
    int secondsAt100 = -1;
    int secondsAtEnd = -1;
    const Task* lastPopup = nullptr;
};
Q702Seen q702Seen;
// Ryn's run: at pass 30 she is on a balance spot; jump gets her off. Attack
// pressed and held swings; with the attachment upgrade the swing turns into
// her spin's wind-up, and the stick circled one way (one of the eight
// directions a pass) starts the spin. Letting attack go ends it. A pickup
// object is placed before her at pass 330; attack takes her second form, and
// attack again leaves it.
constexpr uint8_t kKeyLeft = 0x50;
constexpr ZibexKeySpan kRynScript[] = {
    {60, 63, kKeySpace}, {120, 300, kKeyZ}, {333, 336, kKeyZ}, {420, 423, kKeyZ},
};
constexpr int kRynBalanceAt = 30, kRynCircleFrom = 180, kRynCircleTo = 300, kRynPickupAt = 330;
// The eight stick directions in turn: right, right+down, down, ...
constexpr uint8_t kCircle[8][2] = {{kKeyRight, 0}, {kKeyRight, kKeyDown}, {kKeyDown, 0}, {kKeyDown, kKeyLeft},
                                   {kKeyLeft, 0},  {kKeyLeft, kKeyUp},    {kKeyUp, 0},   {kKeyUp, kKeyRight}};
bool rynRun = false;
// With --ryn --swing: she runs to the monkey her set file places behind the
// start's camera view, 141 from the start (out of the other Ryn run's way),
// and swings at it once she is within 12.
bool rynSwingRun = false;
struct RynSeen {
    int monkey = 0;        // passes the monkey of her set file was out
    int monkeyBrokenAt = -1;
    int swingFrom = -1;    // the pass she reached the monkey and swung
    int lastSwing = -100;  // the last pass her weapon's sphere was on
    int balanced = 0;      // passes in mode 16
    int swingSphere = 0;   // passes with the weapon's attack sphere on
    int spun = 0;          // passes in motion 90
    int formChange = 0;    // passes in mode 17
    int formPasses = 0;    // passes in her second form
    int pickupPlaced = 0;
} rynSeen;

// The partner seen from pass 120 on, when he has had time to catch up.
struct PartnerSeen {
    int passes = 0;
    int near = 0;         // within 60 of Zibex
    int flying = 0;
    float travelled = 0.0f;
    float farthest = 0.0f;
    Vec3 last{};
    int controllerModes[8] = {};
};
PartnerSeen partnerSeen;

// With --enemy: he runs toward the robot that sleeps behind the start, veers
// right so that it lies well off his facing, jumps, homes in on it and then
// stands while the creature it sets free drifts to him in its bubble.
constexpr ZibexKeySpan kEnemyScript[] = {{30, 110, kKeyUp}, {90, 110, kKeyRight}, {110, 132, kKeySpace},
                                         {135, 138, kKeySpace}};
bool enemyRun = false;
struct EnemySeen {
    int brokenAt = -1;      // the pass the robot's bonus was paid
    int capturedAt = -1;    // the pass its creature was captured
    // The homing attack's first pass: how far the robot lay off his facing
    // the pass before (positive: the way his yaw grows) and how far and
    // which way that pass turned him.
    bool homed = false;
    int32_t offFacing = 0;
    int32_t turned = 0;
    int32_t lastYaw = 0;
    Vec3 lastPosition{};
    int creatureFrame = 0;  // the saved frame of the freed creature in its bubble
};
EnemySeen enemySeen;
// The creature's age at its saved frame: its bubble is up and it cannot be
// caught before 30 passes.
constexpr uint16_t kCreatureShotAge = 20;

// A freed creature still in its bubble, or null.
const Task* BubbledCreature() {
    for (Task* head : TaskListHeads) {
        for (const Task* t = head; t != nullptr; t = t->next) {
            if (t->exec == CreatureExec && t->work != nullptr && (CreatureFlags(t->work) & kCreatureInBubble) != 0)
                return t;
        }
    }
    return nullptr;
}

struct ZibexSeen {
    int passes = 0;
    int modePasses[128] = {};
    float lowest = 1e9f;
    float highest = -1e9f;
    float travelled = 0.0f;
    Vec3 last{};
};
ZibexSeen zibexSeen;

void DriveRyn(host::input::ScriptedBackend& keys) {
    const int p = zibexSeen.passes;
    for (const ZibexKeySpan& k : kRynScript) {
        if (p >= k.from && p < k.to) keys.setKey(k.usage, true);
    }
    if (p >= kRynCircleFrom && p < kRynCircleTo) {
        for (uint8_t key : kCircle[(p - kRynCircleFrom) % 8])
            if (key) keys.setKey(key, true);
    }
    PlayerWork* pw = PlayerWorks[0];
    TaskWork* tw = PlayerTaskWorks[0];
    if (pw == nullptr || tw == nullptr) return;
    // Her spin needs the attachment upgrade, as a saved game's progress gives it.
    if (p < kRynBalanceAt) pw->upgradeBits |= ryn::kAttachmentUpgrade;
    if (p == kRynBalanceAt) ryn::StateOf(pw).frameRequests |= ryn::kBalanceReached;
    if (p == kRynPickupAt) {
        Vec3 ahead{4.0f, 0.0f, 0.0f};
        SetupObjectMatrix(tw, &ahead);
        const Vec3 at{tw->position.x + ahead.x, tw->position.y, tw->position.z + ahead.z};
        rynSeen.pickupPlaced = static_cast<int>(SpawnRynEffectAt(&at));
    }
}

// The first live task of the routine, or null.
const Task* FindTaskByExec(TaskFunc exec) {
    for (int list = 0; list < kTaskOrdinaryLists; ++list) {
        for (const Task* t = TaskListHeads[list]; t; t = t->next) {
            if (t->exec == exec && t->work) return t;
        }
    }
    return nullptr;
}

// Where `to` lies from `from`, against a facing of `yaw` (the object
// matrix's forward and its quarter turn): 0 straight ahead, positive toward
// a growing yaw.
int32_t OffFacing(const Vec3& from, int32_t yaw, const Vec3& to) {
    TaskWork facing{};
    facing.rotation.y = yaw;
    Vec3 ahead{1.0f, 0.0f, 0.0f};
    SetupObjectMatrix(&facing, &ahead);
    facing.rotation.y = yaw + 0x4000;
    Vec3 side{1.0f, 0.0f, 0.0f};
    SetupObjectMatrix(&facing, &side);
    const float dx = to.x - from.x, dz = to.z - from.z;
    const float a = std::atan2(dx * side.x + dz * side.z, dx * ahead.x + dz * ahead.z);
    return static_cast<int32_t>(a * 32768.0f / 3.14159265f);
}

// With --carry: Zibex walks left from the start (the stick's left) into the
// small box the kit's set file places 40 out that way, stops and lifts it
// (Z), carries it at a run down the course (+x: the stick steered, as a
// player steers, by the way he turns, the camera swinging behind him) and,
// running, throws it (S): it leaves along his facing and lands ahead of him,
// on the course's floor.
// With --carry --as NAME the run's character is NAME (zibex, torvy,
// brakklod, q702, ryn, gub), and he first puts the box down where he stands
// once he has lifted it, walks to it again and lifts it again before he
// carries and throws it; two frames are saved of the thrown box, in flight
// and at rest.
bool carryRun = false;
int carryAs = -1;                  // the character of --as, or -1
constexpr int kCarryAsPasses = 1300; // the run's end with --as, unless it ends sooner
constexpr int kCarryFrom = 30;
constexpr int kCarryPasses = 40;   // carried at a run before the throw
constexpr int kWalkAfter = 40;     // passes he walks after the box once it rests
constexpr int kCarryRunsOut = 420; // the run ends here
constexpr float kThrowFromX = 60.0f; // he throws beyond this
constexpr int kWalkToTheBox = 400;   // with --as, the passes he walks to it at most
constexpr float kNearTheBox = 60.0f; // and how near he comes
struct CarrySeen {
    int phase = 0;           // 0 walk to the box, 1 stop, 2 lift, 3 carry, 4 thrown
    int touchedAt = -1, liftedAt = -1, throwAt = -1, releasedAt = -1, restedAt = -1;
    Vec3 releasedFrom{};     // where he stood when it left his hands
    Vec3 boxLeftFrom{};      // and where it was then
    int32_t facing = 0;      // his yaw then
    Vec3 velocity{};         // its first velocity
    float worstFromHands = 0.0f; // while carried at a run: box from his hands' midpoint
    Vec3 last{};
    int still = 0;
    int steer = 1;           // the stick's direction, one of kCircle's (right+down: down the course at the start)
    int steeredAt = 0;
    // With --as:
    int putDownAt = -1, putDownMode = -1, putDownLeftAt = -1; // the box put down, the mode it took, left
    int throwMode = -1, throwLeftAt = -1;                    // the throw's mode and the pass he left it
    int flightFrame = 0, restFrame = 0;                      // the saved frames
    bool putDownDone = false;
    int walkedOnAt = -1;                                     // he stopped walking after the thrown box
} carrySeen;

bool Near(const Vec3& a, const Vec3& b, float within) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz < within * within;
}

// His throw: the action key for Zibex, the grab key for the others.
uint8_t CarryThrowKey() { return carryAs < 0 || carryAs == Character::Zibex ? kKeyS : kKeyZ; }

const Task* CarryBox() { return FindTaskByExec(SampleSExec); }

// The stick held toward the wanted yaw, turned a step (an eighth) whenever
// he has run 12 passes more than a sixteenth of a turn off it, as a player
// steers with the camera swinging round; his yaw off the wanted one.
int16_t SteerToward(host::input::ScriptedBackend& keys, const TaskWork* tw, int p, int32_t wanted) {
    const int16_t off = static_cast<int16_t>(tw->rotation.y - wanted);
    if (p >= carrySeen.steeredAt + 12 && (off > 4096 || off < -4096)) {
        carrySeen.steer = (carrySeen.steer + (off > 0 ? 7 : 1)) % 8;
        carrySeen.steeredAt = p;
    }
    for (uint8_t key : kCircle[carrySeen.steer])
        if (key) keys.setKey(key, true);
    return off;
}

// Gub throws high and far (some 480 ahead): run on, his stick a step aside
// for a pass whenever he is more than a 128th of a turn off the course, and
// throw only once he faces down it within a 64th, so that the box comes
// down on the course's floor, not beside it.
constexpr int16_t kFineThrow = 1024;
int16_t SteerFinely(host::input::ScriptedBackend& keys, const TaskWork* tw, int p) {
    const int16_t off = static_cast<int16_t>(tw->rotation.y);
    if (off >= -4096 && off <= 4096) {
        const int aside = off > kFineThrow / 2 ? 7 : off < -kFineThrow / 2 ? 1 : 0;
        for (uint8_t key : kCircle[(carrySeen.steer + aside) % 8])
            if (key) keys.setKey(key, true);
        return off;
    }
    return SteerToward(keys, tw, p, 0);
}

bool HoldingBox(const Task* box) {
    const TaskWork* tw = PlayerTaskWorks[0];
    const PlayerWork* pw = PlayerWorks[0];
    return tw && pw && box && pw->heldObject == box && (tw->flags & kPlayerHolding);
}

void DriveCarry(host::input::ScriptedBackend& keys) {
    const TaskWork* tw = PlayerTaskWorks[0];
    const int p = zibexSeen.passes;
    if (tw == nullptr || p < kCarryFrom) return;
    const Task* box = CarryBox();
    switch (carrySeen.phase) {
    case 0: {
        const CollisionInfo* c = tw->collision;
        if (box && c && c->lastOther && c->lastOther->owner == box) {
            carrySeen.touchedAt = p;
            carrySeen.phase = 1;
            std::printf("kit carry: pass %d touched the box at %.1f %.1f %.1f, he at %.1f %.1f %.1f yaw %d\n", p,
                        box->work->position.x, box->work->position.y, box->work->position.z, tw->position.x,
                        tw->position.y, tw->position.z, tw->rotation.y & 0xFFFF);
            return;
        }
        keys.setKey(kKeyLeft, true);
        return;
    }
    case 1: // stopped against it, he takes hold
        if (tw->mode == 1) {
            keys.setKey(kKeyZ, true);
            carrySeen.phase = 2;
        }
        return;
    case 2:
        if (HoldingBox(box)) {
            carrySeen.liftedAt = p;
            carrySeen.phase = carryAs >= 0 && !carrySeen.putDownDone ? 5 : 3;
            std::printf("kit carry: pass %d lifted the box, mode %d\n", p, tw->mode);
        }
        return;
    case 5: // he stands with it a moment and puts it down
        if (p == carrySeen.liftedAt + 20) {
            keys.setKey(CarryThrowKey(), true);
        } else if (p == carrySeen.liftedAt + 21) {
            carrySeen.putDownMode = tw->mode;
        } else if (p > carrySeen.liftedAt + 21 && carrySeen.putDownAt < 0 && !HoldingBox(box)) {
            carrySeen.putDownAt = p;
            std::printf("kit carry: pass %d put the box down at %.1f %.1f %.1f, mode %d\n", p, box->work->position.x,
                        box->work->position.y, box->work->position.z, carrySeen.putDownMode);
        } else if (carrySeen.putDownAt >= 0 && tw->mode != carrySeen.putDownMode) {
            carrySeen.putDownLeftAt = p;
            std::printf("kit carry: pass %d left the put-down for mode %d\n", p, tw->mode);
            carrySeen.putDownDone = true;
            carrySeen.phase = 0; // to the box again
        }
        return;
    case 3: {
        if (p < carrySeen.liftedAt + 20) return; // he stands with it a moment
        // Down the course (+x), the camera coming round behind him.
        const bool farThrow = carryAs == Character::Gub;
        const int16_t off = farThrow ? SteerFinely(keys, tw, p) : SteerToward(keys, tw, p, 0);
        const int16_t within = farThrow ? kFineThrow : 4096;
        const bool downTheCourse = off > -within && off < within;
        if (p >= carrySeen.liftedAt + 20 + kCarryPasses && tw->position.x >= kThrowFromX && downTheCourse &&
            carrySeen.throwAt < 0) {
            keys.setKey(CarryThrowKey(), true);
            carrySeen.throwAt = p;
            carrySeen.phase = 4;
            std::printf("kit carry: pass %d throws at speed %.2f, mode %d\n", p, PlayerWorks[0]->localSpeed.x, tw->mode);
        }
        return;
    }
    default:
        if (p == carrySeen.throwAt + 1) carrySeen.throwMode = tw->mode;
        if (carrySeen.throwMode >= 0 && carrySeen.throwLeftAt < 0 && tw->mode != carrySeen.throwMode) {
            carrySeen.throwLeftAt = p;
            std::printf("kit carry: pass %d left the throw for mode %d\n", p, tw->mode);
        }
        // Once it rests he walks after it a while, the camera coming round
        // behind him, and stops. With --as he walks to it (Gub's lands far
        // off) and stops once he is near it.
        if (carrySeen.restedAt < 0 || carrySeen.walkedOnAt >= 0 || box == nullptr) return;
        if (carryAs < 0) {
            if (p < carrySeen.restedAt + kWalkAfter) SteerToward(keys, tw, p, 0);
            return;
        }
        if (p >= carrySeen.restedAt + kWalkAfter && (Near(tw->position, box->work->position, kNearTheBox) ||
                                                     p >= carrySeen.restedAt + kWalkToTheBox)) {
            carrySeen.walkedOnAt = p;
            std::printf("kit carry: pass %d stops by the box at %.1f %.1f %.1f\n", p, tw->position.x, tw->position.y,
                        tw->position.z);
            return;
        }
        SteerToward(keys, tw, p, tw->rotation.y + OffFacing(tw->position, tw->rotation.y, box->work->position));
        return;
    }
}

void WatchCarry() {
    const TaskWork* tw = PlayerTaskWorks[0];
    const PlayerWork* pw = PlayerWorks[0];
    const Task* box = CarryBox();
    const int p = zibexSeen.passes;
    if (tw == nullptr || pw == nullptr || box == nullptr) return;
    const Vec3 b = box->work->position;
    if (carrySeen.phase == 3 && p >= carrySeen.liftedAt + 20 && HoldingBox(box)) {
        // In his hands: between his first two tagged points, turned with him
        // and taken from his body's centre.
        const Vec3& l = pw->pointPositions[0];
        const Vec3& r = pw->pointPositions[1];
        const Vec3 off = TurnByModelFrame(tw, {(l.x + r.x) * 0.5f, (l.y + r.y) * 0.5f, (l.z + r.z) * 0.5f});
        const Vec3 c = tw->collision->entries[0].centre;
        const float dx = b.x - c.x - off.x, dy = b.y - c.y - off.y, dz = b.z - c.z - off.z;
        carrySeen.worstFromHands = std::max(carrySeen.worstFromHands, std::sqrt(dx * dx + dy * dy + dz * dz));
    }
    if (carrySeen.phase == 4 && carrySeen.releasedAt < 0 && !HoldingBox(box)) {
        carrySeen.releasedAt = p;
        carrySeen.releasedFrom = tw->position;
        carrySeen.boxLeftFrom = b;
        carrySeen.facing = tw->rotation.y;
        carrySeen.velocity = box->motionWork->As<ObjectMotionWork>()->velocity;
        std::printf("kit carry: pass %d released the box at %.1f %.1f %.1f velocity %.3f %.3f %.3f, he at %.1f %.1f "
                    "%.1f yaw %d mode %d\n",
                    p, b.x, b.y, b.z, carrySeen.velocity.x, carrySeen.velocity.y, carrySeen.velocity.z, tw->position.x,
                    tw->position.y, tw->position.z, tw->rotation.y & 0xFFFF, tw->mode);
    }
    if (carrySeen.releasedAt >= 0 && carrySeen.restedAt < 0) {
        const float moved = std::fabs(b.x - carrySeen.last.x) + std::fabs(b.y - carrySeen.last.y) +
                            std::fabs(b.z - carrySeen.last.z);
        carrySeen.still = moved < 0.01f ? carrySeen.still + 1 : 0;
        if (carrySeen.still >= 10) {
            carrySeen.restedAt = p;
            std::printf("kit carry: pass %d the box rests at %.1f %.1f %.1f\n", p, b.x, b.y, b.z);
        }
    }
    carrySeen.last = b;
    if (p % 20 == 0) {
        std::printf("kit carry: pass %d position %.1f %.1f %.1f yaw %d mode %d motion %d box %.1f %.1f %.1f\n", p,
                    tw->position.x, tw->position.y, tw->position.z, tw->rotation.y & 0xFFFF, tw->mode,
                    pw->motion.requested, b.x, b.y, b.z);
    }
}

// The box where a saved frame shows it.
void PrintCarry(int frame) {
    const Task* box = CarryBox();
    if (box == nullptr) return;
    std::printf("kit carry: frame %d box %.3f %.3f %.3f held %d\n", frame, box->work->position.x,
                box->work->position.y, box->work->position.z, HoldingBox(box) ? 1 : 0);
}

int ReportCarry() {
    const CarrySeen& c = carrySeen;
    // Where it landed from where it left him, along his facing then.
    const Task* box = CarryBox();
    const Vec3 b = box ? box->work->position : Vec3{};
    const float dx = b.x - c.releasedFrom.x, dz = b.z - c.releasedFrom.z;
    const float ahead = dx * kvCos(c.facing) + dz * kvSin(c.facing);
    // Aside of the line it flew along from where it left his hands (Gub
    // holds it well off his middle).
    const float bx = b.x - c.boxLeftFrom.x, bz = b.z - c.boxLeftFrom.z;
    const float aside = -bx * kvSin(c.facing) + bz * kvCos(c.facing);
    std::printf("carry: %d passes, touched at %d, lifted at %d, thrown at %d, released at %d, rested at %d; "
                "carried within %.2f of his hands; landed %.1f ahead and %.1f aside of where he threw it\n",
                zibexSeen.passes, c.touchedAt, c.liftedAt, c.throwAt, c.releasedAt, c.restedAt, c.worstFromHands,
                ahead, aside);
    if (box == nullptr) Fault("the box of the kit's set file never came out");
    if (carryAs >= 0) {
        std::printf("carry: put down at %d in mode %d, left it at %d; threw in mode %d, left it at %d\n", c.putDownAt,
                    c.putDownMode, c.putDownLeftAt, c.throwMode, c.throwLeftAt);
        if (c.putDownAt < 0) Fault("he never put the box down");
        if (c.putDownLeftAt < 0 || c.putDownLeftAt > c.putDownAt + 60) Fault("he stayed in his put-down");
        if (c.throwLeftAt < 0 || c.throwLeftAt > c.releasedAt + 60) Fault("he stayed in his throw");
        if (c.flightFrame == 0 || c.restFrame == 0) Fault("the frames of the box in flight and at rest were not saved");
        if (PlayerCharacterOf(PlayerTaskWorks[0]) != carryAs) Fault("the stage's player is not the run's character");
    }
    if (c.touchedAt < 0) Fault("Zibex never reached the box");
    if (c.liftedAt < 0) Fault("Zibex never lifted the box");
    if (c.throwAt < 0) Fault("Zibex never threw the box");
    if (c.releasedAt < 0) Fault("the box never left his hands");
    if (c.restedAt < 0) Fault("the thrown box never came to rest");
    // Torvy, Q-702, Ryn and Gub hold it off their hands' midpoint; Ryn may
    // aim her throw at a target aside.
    const bool atHands = carryAs < 0 || carryAs == Character::Zibex || carryAs == Character::Brakklod;
    if (atHands && c.worstFromHands > 1.0f)
        Fault("the carried box strayed " + std::to_string(c.worstFromHands) + " from his hands");
    if (ahead < 10.0f) Fault("the box landed only " + std::to_string(ahead) + " ahead of him");
    if (carryAs != Character::Ryn && std::fabs(aside) > 3.0f)
        Fault("the box landed " + std::to_string(aside) + " aside of his facing");
    if (box != nullptr && std::fabs(b.y) > 1.0f) Fault("the box rests at height " + std::to_string(b.y));
    if (GameHeapRejectedFrees() != 0) Fault("the game heap rejected " + std::to_string(GameHeapRejectedFrees()) + " frees");
    for (const std::string& f : faults) std::printf("FAULT: %s\n", f.c_str());
    return faults.empty() ? 0 : 1;
}

constexpr int8_t kZibexHomingMode = 14;

void WatchEnemyHoming(const TaskWork* tw) {
    if (!enemySeen.homed && tw->mode == kZibexHomingMode) {
        if (const Task* robot = FindTaskByExec(EnemyRoboExec)) {
            enemySeen.homed = true;
            enemySeen.offFacing = OffFacing(enemySeen.lastPosition, enemySeen.lastYaw, robot->work->position);
            enemySeen.turned = static_cast<int16_t>(tw->rotation.y - enemySeen.lastYaw);
        }
    }
    enemySeen.lastYaw = tw->rotation.y;
    enemySeen.lastPosition = tw->position;
}

void WatchRyn() {
    const TaskWork* tw = PlayerTaskWorks[0];
    PlayerWork* pw = PlayerWorks[0];
    if (tw == nullptr || pw == nullptr) return;
    rynSeen.balanced += ryn::ModeOf(tw) == ryn::kBalance ? 1 : 0;
    const CollisionInfo* c = tw->collision;
    const bool swinging = c && c->entryCount > 1 && !(c->entries[1].flags & kEntryDisabled);
    if (swinging) rynSeen.lastSwing = zibexSeen.passes;
    rynSeen.swingSphere += swinging ? 1 : 0;
    // Her monkey: broken once its task no longer runs as a monkey.
    if (FindTaskByExec(EnemySaruExec) != nullptr) {
        ++rynSeen.monkey;
    } else if (rynSeen.monkey > 0 && rynSeen.monkeyBrokenAt < 0) {
        rynSeen.monkeyBrokenAt = zibexSeen.passes;
        std::printf("kit ryn: monkey broken at pass %d, her swing's sphere last on at pass %d\n",
                    rynSeen.monkeyBrokenAt, rynSeen.lastSwing);
    }
    rynSeen.spun += pw->motion.requested == 90 ? 1 : 0;
    rynSeen.formChange += ryn::ModeOf(tw) == ryn::kTakeForm ? 1 : 0;
    rynSeen.formPasses += ryn::StateOf(pw).formState == 1 ? 1 : 0;
    if (zibexSeen.passes % 40 == 0) {
        std::printf("kit ryn: pass %d position %.1f %.1f %.1f yaw %d mode %d motion %d\n", zibexSeen.passes,
                    tw->position.x, tw->position.y, tw->position.z, tw->rotation.y & 0xFFFF, tw->mode,
                    pw->motion.requested);
    }
}

void DriveRynToMonkey(host::input::ScriptedBackend& keys) {
    const TaskWork* tw = PlayerTaskWorks[0];
    const int p = zibexSeen.passes;
    if (tw == nullptr || p < 30) return;
    if (rynSeen.swingFrom < 0) {
        const Task* monkey = FindTaskByExec(EnemySaruExec);
        if (monkey == nullptr) return;
        const float dx = monkey->work->position.x - tw->position.x, dz = monkey->work->position.z - tw->position.z;
        if (dx * dx + dz * dz > 12.0f * 12.0f) {
            keys.setKey(kKeyDown, true);
            return;
        }
        rynSeen.swingFrom = p;
    }
    if (p < rynSeen.swingFrom + 90) keys.setKey(kKeyZ, true);
}

int ReportRynSwing() {
    std::printf("ryn swing: %d passes, reached the monkey at pass %d, attack sphere %d\n", zibexSeen.passes,
                rynSeen.swingFrom, rynSeen.swingSphere);
    if (rynSeen.monkey == 0) Fault("the monkey of her set file never came out");
    if (rynSeen.swingFrom < 0) Fault("Ryn never reached the monkey");
    if (rynSeen.monkeyBrokenAt < 0) Fault("Ryn's swing never broke the monkey");
    if (rynSeen.monkeyBrokenAt >= 0 && rynSeen.monkeyBrokenAt - rynSeen.lastSwing > 20)
        Fault("the monkey broke while her weapon was put away");
    for (const std::string& f : faults) std::printf("FAULT: %s\n", f.c_str());
    return faults.empty() ? 0 : 1;
}

int ReportRyn() {
    if (rynSwingRun) return ReportRynSwing();
    std::printf("ryn: %d passes, balanced %d, attack sphere %d, spun %d, form change %d, in form %d; height %.1f "
                "to %.1f\n",
                zibexSeen.passes, rynSeen.balanced, rynSeen.swingSphere, rynSeen.spun, rynSeen.formChange,
                rynSeen.formPasses, zibexSeen.lowest, zibexSeen.highest);
    if (PlayerCharacterOf(PlayerTaskWorks[0]) != Character::Ryn) Fault("the stage's player is not Ryn");
    if (zibexSeen.passes < kZibexPasses) Fault("Ryn ran only " + std::to_string(zibexSeen.passes) + " passes");
    if (rynSeen.balanced < 10) Fault("Ryn balanced for only " + std::to_string(rynSeen.balanced) + " passes");
    if (rynSeen.swingSphere == 0) Fault("Ryn's swing never had its attack sphere");
    if (rynSeen.spun < 10) Fault("Ryn's spin lasted only " + std::to_string(rynSeen.spun) + " passes");
    if (rynSeen.pickupPlaced != 1) Fault("the pickup object could not be placed");
    if (rynSeen.formChange == 0) Fault("Ryn never took the pickup object");
    if (rynSeen.formPasses == 0) Fault("Ryn never was in her second form");
    if (zibexSeen.lowest < -1.0f) Fault("Ryn sank below the floor, to " + std::to_string(zibexSeen.lowest));
    if (GameHeapRejectedFrees() != 0) Fault("the game heap rejected " + std::to_string(GameHeapRejectedFrees()) + " frees");
    for (const std::string& f : faults) std::printf("FAULT: %s\n", f.c_str());
    return faults.empty() ? 0 : 1;
}

// With --race: Torvy stands at the start while the villain's vehicle flies
// a course laid out beside him (the Rushvane race, set up as the stage start
// sets it up for slot 1); the vehicle reaches the goal first, which ends the
// race and clears the stage.
bool raceRun = false;
constexpr int kRacePoints = 7;
CoursePoint raceCourse[kRacePoints];
struct RaceSeen {
    int startedAt = -1;
    int finishedAt = -1;
    float flown = 0.0f;
    Vec3 last{};
} raceSeen;

void WatchRace() {
    const TaskWork* tw = PlayerTaskWorks[0];
    const int p = zibexSeen.passes;
    if (tw == nullptr) return;
    if (raceSeen.startedAt < 0) {
        // 60 up, starting 280 from him and running 600 on: its goal is far
        // out of his reach.
        for (int i = 0; i < kRacePoints; ++i) {
            raceCourse[i] = {0, tw->position.x - 200.0f, tw->position.y + 60.0f,
                             tw->position.z + 200.0f + 100.0f * static_cast<float>(i)};
        }
        RaceCourses[1] = {raceCourse, kRacePoints};
        RaceSetup(Character::Torvy, 1, Level::Rushvane);
        raceSeen.startedAt = p;
        raceSeen.last = {raceCourse[0].x, raceCourse[0].y, raceCourse[0].z};
        return;
    }
    const Vec3& v = RaceVehicle.course;
    raceSeen.flown += std::sqrt((v.x - raceSeen.last.x) * (v.x - raceSeen.last.x) +
                                (v.y - raceSeen.last.y) * (v.y - raceSeen.last.y) +
                                (v.z - raceSeen.last.z) * (v.z - raceSeen.last.z));
    raceSeen.last = v;
    if (raceSeen.finishedAt < 0 && GetRaceState() != 0) raceSeen.finishedAt = p;
    if (p % 40 == 0 || p == raceSeen.finishedAt) {
        std::printf("kit race: pass %d vehicle %.1f %.1f %.1f state %d torvy mode %d\n", p, v.x, v.y, v.z,
                    GetRaceState(), tw->mode);
    }
}

int ReportRace() {
    const CoursePoint& goal = raceCourse[kRacePoints - 1];
    const Vec3& v = RaceVehicle.course;
    const float toGoal = std::sqrt((v.x - goal.x) * (v.x - goal.x) + (v.y - goal.y) * (v.y - goal.y) +
                                   (v.z - goal.z) * (v.z - goal.z));
    std::printf("race: state %d, finished at pass %d, vehicle flew %.0f and stopped %.1f from the goal\n",
                GetRaceState(), raceSeen.finishedAt, raceSeen.flown, toGoal);
    if (raceSeen.startedAt < 0) Fault("the race never started");
    if (raceSeen.finishedAt < 0) Fault("the race never finished");
    // The vehicle stops as it comes within 150 of the goal, at its top speed.
    if (toGoal >= 150.0f || toGoal < 145.0f) Fault("the vehicle stopped " + std::to_string(toGoal) + " from the goal");
    // Its win cleared the stage: Torvy takes his clear pose, and his finish
    // on a stage that is no race stage calls the race his.
    const TaskWork* torvy = PlayerTaskWorks[0];
    if (torvy == nullptr || torvy->mode != 62) Fault("Torvy is not in his clear pose");
    if (GetRaceState() != 1) Fault("the race state is " + std::to_string(GetRaceState()) + " after the clear");
    if (raceSeen.flown < 400.0f) Fault("the vehicle flew only " + std::to_string(raceSeen.flown));
    RaceCourses[1] = {nullptr, 0};
    if (GameHeapRejectedFrees() != 0) Fault("the game heap rejected " + std::to_string(GameHeapRejectedFrees()) + " frees");
    for (const std::string& f : faults) std::printf("FAULT: %s\n", f.c_str());
    return faults.empty() ? 0 : 1;
}

// Gub's run: the run stands him at the course's far edge facing his pond
// (tools/datakit/gub.py), whose fish generators, frog and bubble source his
// own set file of the stage places. Z held readies the rod; held on, he
// aims, the stick pushing the marker out over the water; let go, he casts.
// With the lure afloat Z is tapped (each tap a short reel the fish notice);
// a creature nibbling is struck by a flick of the stick back toward him
// (a flick away twitches nothing, and a frog lets go unstruck), then reeled in
// with the space bar, let go while the line is tight. The first cast is
// short, among the fish; once a fish is landed the casts go long, to the
// frog near the far edge, fished the same way: his catch of it ends the
// stage and writes the catch records, and the run writes the save file,
// which kit_gub.py reads.
bool gubRun = false;
constexpr Vec3 kGubAt{0.0f, 0.0f, 110.0f};
constexpr int kGubPasses = 9000;
constexpr int kGubAimStick = 0;    // up: away from the camera, over the pond
constexpr int kGubStrikeStick = 4; // down: the rod pulled back toward him
// Passes the marker is pushed out at 3 a pass from 20 ahead of him (z 130):
// to the fish, then to z 250, (250 - 130) / 3 = 40, by the frog's circle
// about z 255 (it notices a lure within 30).
constexpr int kGubFishAimPasses = 16, kGubFrogAimPasses = 40;
// Passes from the fight's start to its saved frame: the banner's halves
// close in by 16 a pass from 420 and stay met until pass 60.
constexpr int kGubFightShotAfter = 40;
struct GubSeen {
    int phase = 0;          // 0 ready, 1 aim, 2 cast out, 3 fight, 4 landed
    int phaseAt = 0;
    int casts = 0, hooks = 0, landed = 0, lost = 0;
    int fishLanded = 0;     // fish landed; then the casts go to the frog
    int frogLandedAt = -1;  // the frog's catch ends the stage
    bool frogHookedPlaced = false; // the frog hooked is the set file's
    bool wasGub = false;
    // The first fight's frame to save (with --draw): the fight banner has
    // met in the middle and the gauge stands beside the lure.
    int fightShotPass = -1;
    int fightFrame = 0;
    // The set file's pond records the set manager spawned, by record index.
    std::set<int> spawnedRecords;
    bool generatorSpawned = false, frogSpawned = false, bubblesSpawned = false;
} gubSeen;
constexpr uint8_t kGubStick[8][2] = {{kKeyUp, 0},   {kKeyUp, kKeyRight},  {kKeyRight, 0}, {kKeyRight, kKeyDown},
                                     {kKeyDown, 0}, {kKeyDown, kKeyLeft}, {kKeyLeft, 0},  {kKeyLeft, kKeyUp}};

// Hooked and fighting, for a fish or a frog.
bool GubCreatureNibbles(const Task* c) {
    if (c == nullptr || c->work == nullptr) return false;
    return c->exec == FrogMain ? c->work->mode == FrogMode::Hooked : c->work->mode == FishMode::Nibble;
}
bool GubCreatureFights(const Task* c) {
    if (c == nullptr || c->work == nullptr) return false;
    const int8_t fm = c->work->mode;
    if (c->exec == FrogMain) return fm == FrogMode::Fight;
    return fm == FishMode::Fight || fm == FishMode::Run || fm == FishMode::RunOut;
}

// The frog the set manager placed from Gub's set file.
bool GubFrogFromSetFile(const Task* c) {
    return c != nullptr && c->exec == FrogMain && c->status != nullptr && c->status->record != nullptr &&
           (c->status->record->kind & 0x0FFF) == kKitStageFishingFirst + 1;
}

void DriveGub(host::input::ScriptedBackend& keys) {
    const int p = zibexSeen.passes;
    TaskWork* tw = PlayerTaskWorks[0];
    PlayerWork* pw = PlayerWorks[0];
    if (tw == nullptr || pw == nullptr) return;
    GubSeen& s = gubSeen;
    auto hold = [&](int pair) {
        for (uint8_t key : kGubStick[pair])
            if (key) keys.setKey(key, true);
    };
    if (p == 1) {
        tw->position = kGubAt;
        PutPlayerYaw(tw, PlayerYaw::FromDirection(0.0f, 1.0f)); // facing +z, the pond
    }
    if (p < 30) return;
    const gub::Mode m = gub::ModeOf(tw);
    switch (s.phase) {
    case 0: // ready the rod and hold it: the marker comes out
        keys.setKey(kKeyZ, true);
        if (m == gub::kAim) {
            s.phase = 1;
            s.phaseAt = p;
        }
        break;
    case 1: { // push the marker out over the water, then let go
        keys.setKey(kKeyZ, true);
        Task* marker = GubRodTask(pw);
        if (p - s.phaseAt < (s.fishLanded > 0 ? kGubFrogAimPasses : kGubFishAimPasses)) {
            hold(kGubAimStick);
        } else {
            keys.setKey(kKeyZ, false);
            s.phase = 2;
            s.phaseAt = p;
            ++s.casts;
        }
        if (marker != nullptr && marker->work != nullptr && (p - s.phaseAt) % 4 == 0) {
            std::printf("kit gub: pass %d aim marker %.1f %.1f %.1f\n", p, marker->work->position.x,
                        marker->work->position.y, marker->work->position.z);
        }
        break;
    }
    case 2: { // afloat: tap the reel until a creature nibbles, then strike
        const Task* fish = FishingState.hookedFish;
        if (GubCreatureFights(fish)) {
            s.phase = 3;
            s.phaseAt = p;
            ++s.hooks;
            if (GubFrogFromSetFile(fish)) s.frogHookedPlaced = true;
            if (s.fightShotPass < 0) s.fightShotPass = p + kGubFightShotAfter;
            std::printf("kit gub: pass %d hooked %s, line %.1f\n", p, fish->exec == FrogMain ? "the frog" : "a fish",
                        FishingState.lineLength);
            break;
        }
        if (GubCreatureNibbles(fish)) {
            if (m == gub::kWait) hold(kGubStrikeStick);
            break;
        }
        if ((p - s.phaseAt) % 40 == 20 && p - s.phaseAt > 60) keys.setKey(kKeyZ, true);
        if (m != gub::kWait && m != gub::kTwitch && p - s.phaseAt > 30) s.phase = 0; // the cast came home: again
        break;
    }
    case 3: // the fight: reel fast while the line is slack enough
        if (FishingState.flags & FishingFlag::Landed) {
            const Task* caught = FishingState.hookedFish;
            const bool frog = caught != nullptr && caught->exec == FrogMain;
            s.phase = 4;
            s.phaseAt = p;
            ++s.landed;
            if (frog) s.frogLandedAt = p;
            else ++s.fishLanded;
            std::printf("kit gub: pass %d landed %s\n", p, frog ? "the frog" : "a fish");
            break;
        }
        if (!(FishingState.flags & FishingFlag::FishOn)) {
            ++s.lost;
            s.phase = 2;
            s.phaseAt = p;
            std::printf("kit gub: pass %d lost\n", p);
            break;
        }
        if (FishingState.tension < 0.85f) keys.setKey(kKeySpace, true);
        break;
    case 4: // the catch is shown; then cast again
        if (m == gub::kShowCatch) break;
        s.phase = 0;
        break;
    default:
        break;
    }
}

// Gub's pond (tools/datakit/gub.py): the set file's creatures stand in it.
bool InGubPond(const Vec3& at) { return at.x > -80.0f && at.x < 80.0f && at.z > 120.0f && at.z < 280.0f; }

// The pond's records of Gub's set file as the set manager spawns them.
void WatchGubSetFile(int pass) {
    for (int i = 0; i < SetStatusCount; ++i) {
        const SetStatusEntry& e = SetStatusTable[i];
        if (e.record == nullptr || e.spawnCount == 0 || e.task == nullptr || gubSeen.spawnedRecords.count(i) != 0 ||
            !InGubPond(e.record->position))
            continue;
        const int kind = e.record->kind & 0x0FFF;
        const Task* t = e.task;
        const bool generator = t->exec == FishGeneratorMain, frog = t->exec == FrogMain;
        const bool bubbles = kind == kKitStageBubbleSourceIndex;
        if (!generator && !frog && !bubbles) continue;
        gubSeen.spawnedRecords.insert(i);
        gubSeen.generatorSpawned = gubSeen.generatorSpawned || generator;
        gubSeen.frogSpawned = gubSeen.frogSpawned || frog;
        gubSeen.bubblesSpawned = gubSeen.bubblesSpawned || bubbles;
        std::printf("kit gub: pass %d set manager spawned record %d, kind %d (%s) at %.1f %.1f %.1f\n", pass, i, kind,
                    kind < static_cast<int>(TestKinds.size()) ? TestKinds[kind].name : "?", e.record->position.x,
                    e.record->position.y, e.record->position.z);
    }
}

void WatchGub() {
    const TaskWork* tw = PlayerTaskWorks[0];
    const int p = zibexSeen.passes;
    gubSeen.wasGub = gubSeen.wasGub || PlayerCharacterOf(tw) == Character::Gub;
    WatchGubSetFile(p);
    if (p % 20 == 0) {
        const Task* fish = FishingState.hookedFish;
        const bool seen = fish != nullptr && fish->work != nullptr;
        const Task* lure = FishingState.lureTask;
        const Vec3 at = lure != nullptr && lure->work != nullptr ? lure->work->position : Vec3{};
        std::printf("kit gub: pass %d position %.1f %.1f %.1f yaw %04x mode %d phase %d flags %04x line %.1f "
                    "tension %.2f lure %s %.1f %.1f %.1f fish %d %s at %.1f %.1f %.1f\n",
                    p, tw->position.x, tw->position.y, tw->position.z, tw->rotation.y & 0xFFFF, tw->mode,
                    gubSeen.phase, FishingState.flags & 0xFFFF, FishingState.lineLength, FishingState.tension,
                    lure != nullptr ? "out" : "in", at.x, at.y, at.z, seen ? fish->work->mode : -1,
                    seen && fish->exec == FrogMain ? "(frog)" : "", seen ? fish->work->position.x : 0.0f,
                    seen ? fish->work->position.y : 0.0f, seen ? fish->work->position.z : 0.0f);
    }
}

int ReportGub() {
    std::printf("gub: %d passes, casts %d, hooks %d, landed %d, lost %d, total weight %d, best %d (kind %d), "
                "frog landed at pass %d\n",
                zibexSeen.passes, gubSeen.casts, gubSeen.hooks, gubSeen.landed, gubSeen.lost,
                FishingState.totalWeight, FishingState.bestWeight, FishingState.bestKind, gubSeen.frogLandedAt);
    if (!gubSeen.wasGub) Fault("the stage's player is not Gub");
    if (!gubSeen.generatorSpawned) Fault("no fish generator of Gub's set file was spawned");
    if (!gubSeen.frogSpawned) Fault("the frog of Gub's set file was never spawned");
    if (!gubSeen.bubblesSpawned) Fault("the bubble source of Gub's set file was never spawned");
    if (gubSeen.frogLandedAt >= 0 && !gubSeen.frogHookedPlaced) Fault("the frog landed is not the set file's");
    if (gubSeen.casts == 0) Fault("Gub never cast");
    if (gubSeen.hooks < 2) Fault("only " + std::to_string(gubSeen.hooks) + " creatures were hooked");
    if (gubSeen.fishLanded < 1 || gubSeen.frogLandedAt < 0) Fault("a fish and the frog were not both landed");
    // The stage is over: the game writes its save, as a new file here.
    SaveFiles.noFile = 0;
    SaveFiles.newFileRequest = 1;
    if (WriteSaveFile() != 0) Fault("the save file was not written");
    else std::printf("gub: save written to %s%s\n", kSaveFolder, SaveFiles.currentName.c_str());
    if (GameHeapRejectedFrees() != 0) Fault("the game heap rejected " + std::to_string(GameHeapRejectedFrees()) + " frees");
    for (const std::string& f : faults) std::printf("FAULT: %s\n", f.c_str());
    return faults.empty() ? 0 : 1;
}

void DriveZibex(host::input::ScriptedBackend& keys) {
    const int p = zibexSeen.passes;
    if (raceRun) return;
    if (gubRun) return DriveGub(keys);
    if (q702Run) {
        for (const ZibexKeySpan& k : kQ702Script) {
            if (p >= k.from && p < k.to) keys.setKey(k.usage, true);
        }
        return;
    }
    if (carryRun) return DriveCarry(keys);
    if (rynRun) {
        if (rynSwingRun) {
            DriveRynToMonkey(keys);
        } else {
            DriveRyn(keys);
        }
        return;
    }
    if (torvyRun || brakklodRun) {
        for (const ZibexKeySpan& k : (brakklodRun ? std::span<const ZibexKeySpan>(kBrakklodScript)
                                                  : std::span<const ZibexKeySpan>(kTorvyScript))) {
            if (p >= k.from && p < k.to) keys.setKey(k.usage, true);
        }
        return;
    }
    const std::span<const ZibexKeySpan> script = enemyRun ? std::span<const ZibexKeySpan>(kEnemyScript)
                                                          : std::span<const ZibexKeySpan>(kZibexScript);
    for (const ZibexKeySpan& k : script) {
        if (p >= k.from && p < k.to) keys.setKey(k.usage, true);
    }
}

void WatchPartner() {
    const TaskWork* leader = PlayerTaskWorks[0];
    const TaskWork* tw = PlayerTaskWorks[1];
    if (PartnerControllerTask != nullptr && PartnerControllerTask->work != nullptr) {
        const int8_t m = PartnerControllerTask->work->mode;
        if (m >= 0 && m < 8) ++partnerSeen.controllerModes[m];
    }
    if (leader == nullptr || tw == nullptr || zibexSeen.passes < 120) return;
    const float dx = tw->position.x - leader->position.x, dz = tw->position.z - leader->position.z;
    const float d = std::sqrt(dx * dx + dz * dz);
    partnerSeen.near += d < 60.0f ? 1 : 0;
    partnerSeen.farthest = std::max(partnerSeen.farthest, d);
    partnerSeen.flying += tw->mode == 15 ? 1 : 0;
    if (partnerSeen.passes > 0) {
        const float mx = tw->position.x - partnerSeen.last.x, mz = tw->position.z - partnerSeen.last.z;
        partnerSeen.travelled += std::sqrt(mx * mx + mz * mz);
    }
    partnerSeen.last = tw->position;
    if (partnerSeen.passes % 60 == 0) {
        std::printf("kit partner: pass %d zibex %.1f %.1f %.1f torvy %.1f %.1f %.1f mode %d distance %.1f\n",
                    zibexSeen.passes, leader->position.x, leader->position.y, leader->position.z, tw->position.x,
                    tw->position.y, tw->position.z, tw->mode, d);
    }
    ++partnerSeen.passes;
}

int ReportPartner() {
    const int* c = partnerSeen.controllerModes;
    std::printf("partner: %d passes watched, near %d, flying %d, travelled %.0f, farthest %.1f; controller modes "
                "place %d, fly-in %d, computer %d, second pad %d, hidden %d\n",
                partnerSeen.passes, partnerSeen.near, partnerSeen.flying, partnerSeen.travelled, partnerSeen.farthest,
                c[0], c[2], c[4], c[5], c[6]);
    if (partnerSeen.passes == 0) Fault("no partner took part");
    if (c[4] == 0) Fault("the partner was never under computer control");
    if (c[6] != 0) Fault("the partner was hidden for " + std::to_string(c[6]) + " passes");
    if (partnerSeen.travelled < 100.0f) Fault("the partner did not follow Zibex anywhere");
    if (partnerSeen.near * 2 < partnerSeen.passes) {
        Fault("the partner stayed near Zibex for only " + std::to_string(partnerSeen.near) + " of " +
              std::to_string(partnerSeen.passes) + " passes");
    }
    return 0;
}

int TimerSeconds() {
    uint8_t m = 0, s = 0;
    GetTimeMinSec(&m, &s);
    return m * 60 + s;
}

void WatchQ702() {
    const Q702Work* w = Q702WorkOf(PlayerWorks[0]);
    if (w == nullptr) return;
    q702Seen.mostMarks = std::max<int>(q702Seen.mostMarks, w->targetCount);
    for (Task* t = TaskListHeads[6]; t != nullptr; t = t->next) {
        if (t->exec == Q702HomingShotExec && t->work && t->work->mode == 1 && t->work->spareWord == 1) {
            ++q702Seen.shots;
            std::printf("kit q702: pass %d shot %d fired\n", zibexSeen.passes, q702Seen.shots);
        }
    }
    if (TimerBonusPopup != nullptr && TimerBonusPopup != q702Seen.lastPopup) ++q702Seen.popups;
    q702Seen.lastPopup = TimerBonusPopup;
    if (zibexSeen.passes == 100) q702Seen.secondsAt100 = TimerSeconds();
    q702Seen.secondsAtEnd = TimerSeconds();
    if (zibexSeen.passes % 80 == 0) {
        std::printf("kit q702: pass %d mode %d yaw %d aim %.3f %.3f %.3f from %.1f %.1f %.1f aim %d fire %d marks %d "
                    "timer %d bonus %u pop-up %s live %d\n",
                    zibexSeen.passes, PlayerTaskWorks[0]->mode, PlayerTaskWorks[0]->rotation.y & 0xFFFF, w->aimDir.x,
                    w->aimDir.y, w->aimDir.z, w->muzzlePos.x, w->muzzlePos.y, w->muzzlePos.z, w->aimState,
                    w->fireState, w->targetCount, TimerSeconds(), EnemyBonus, TimerBonusPopup ? "up" : "none",
                    TimerBonusLiveCount);
        for (int list = 0; list < kTaskOrdinaryLists; ++list) {
            for (Task* t = TaskListHeads[list]; t != nullptr; t = t->next) {
                if (t->work && t->work->collision && t->work->collision->kind == 3)
                    std::printf("kit q702: pass %d target at %.1f %.1f %.1f mode %d\n", zibexSeen.passes,
                                t->work->position.x, t->work->position.y, t->work->position.z, t->work->mode);
            }
        }
    }
}

int ReportQ702() {
    // The countdown loses a second every 60 passes; the rest is the bonus.
    const int elapsed = (zibexSeen.passes - 100) / 60;
    const int gained = q702Seen.secondsAtEnd - q702Seen.secondsAt100 + elapsed;
    std::printf("q702: %d passes, most marks %d, shots %d, pop-ups %d, timer %d -> %d, bonus about %d s\n",
                zibexSeen.passes, q702Seen.mostMarks, q702Seen.shots, q702Seen.popups, q702Seen.secondsAt100,
                q702Seen.secondsAtEnd, gained);
    if (PlayerCharacterOf(PlayerTaskWorks[0]) != Character::Q702) Fault("the stage's player is not Q-702");
    if (zibexSeen.passes < kQ702Passes) Fault("Q-702 ran only " + std::to_string(zibexSeen.passes) + " passes");
    if (q702Seen.popups == 0) Fault("no time-bonus pop-up was shown");
    if (q702Seen.mostMarks < 3) Fault("only " + std::to_string(q702Seen.mostMarks) + " targets were marked");
    if (q702Seen.shots < 3) Fault("only " + std::to_string(q702Seen.shots) + " homing shots were fired");
    if (gained < 3) Fault("the shot-down targets paid only about " + std::to_string(gained) + " seconds");
    if (GameHeapRejectedFrees() != 0) Fault("the game heap rejected " + std::to_string(GameHeapRejectedFrees()) + " frees");
    for (const std::string& f : faults) std::printf("FAULT: %s\n", f.c_str());
    return faults.empty() ? 0 : 1;
}

void WatchZibex() {
    const TaskWork* tw = PlayerTaskWorks[0];
    if (tw == nullptr) return;
    if (tw->mode >= 0) ++zibexSeen.modePasses[tw->mode];
    zibexSeen.lowest = std::min(zibexSeen.lowest, tw->position.y);
    zibexSeen.highest = std::max(zibexSeen.highest, tw->position.y);
    if (zibexSeen.passes > 0) {
        const float dx = tw->position.x - zibexSeen.last.x, dz = tw->position.z - zibexSeen.last.z;
        zibexSeen.travelled += std::sqrt(dx * dx + dz * dz);
    }
    zibexSeen.last = tw->position;
    if (enemySeen.brokenAt < 0 && EnemyBonus >= 10) enemySeen.brokenAt = zibexSeen.passes;
    if (enemySeen.capturedAt < 0 && GetPickupCount() > 0) enemySeen.capturedAt = zibexSeen.passes;
    if (q702Run) WatchQ702();
    if (gubRun) WatchGub();
    if (rynRun) WatchRyn();
    if (carryRun) WatchCarry();
    if (enemyRun) WatchEnemyHoming(tw);
    if (raceRun) WatchRace();
    if (torvyRun && zibexSeen.passes % 40 == 0) {
        std::printf("kit torvy: pass %d position %.1f %.1f %.1f mode %d\n", zibexSeen.passes, tw->position.x,
                    tw->position.y, tw->position.z, tw->mode);
    }
    if (brakklodRun && zibexSeen.passes % 10 == 0) {
        std::printf("kit brakklod: pass %d position %.1f %.1f %.1f mode %d\n", zibexSeen.passes, tw->position.x,
                    tw->position.y, tw->position.z, tw->mode);
    }
    ++zibexSeen.passes;
}

// Where Zibex stood on a saved frame, and the motion he showed.
void PrintZibex(int frame) {
    const TaskWork* tw = PlayerTaskWorks[0];
    const PlayerWork* pw = PlayerWorks[0];
    if (tw == nullptr || pw == nullptr) return;
    std::printf("kit zibex: frame %d position %.3f %.3f %.3f mode %d motion %d\n", frame, tw->position.x,
                tw->position.y, tw->position.z, tw->mode, pw->motion.current);
    if (const TaskWork* p = PlayerTaskWorks[1]) {
        std::printf("kit partner: frame %d position %.3f %.3f %.3f mode %d\n", frame, p->position.x, p->position.y,
                    p->position.z, p->mode);
    }
}

int ReportTorvy() {
    const int* m = zibexSeen.modePasses;
    std::printf("torvy: %d passes, stand %d, run %d, jump %d, flight %d, fall %d; height %.1f to %.1f, "
                "travelled %.0f\n",
                zibexSeen.passes, m[1], m[2], m[6], m[15], m[10], zibexSeen.lowest, zibexSeen.highest,
                zibexSeen.travelled);
    if (PlayerCharacterOf(PlayerTaskWorks[0]) != Character::Torvy) Fault("the stage's player is not Torvy");
    if (zibexSeen.passes < kZibexPasses) Fault("Torvy ran only " + std::to_string(zibexSeen.passes) + " passes");
    if (m[2] < 30) Fault("Torvy hardly ran");
    if (m[6] == 0) Fault("Torvy never jumped");
    if (m[15] < 60) Fault("Torvy flew for only " + std::to_string(m[15]) + " passes");
    if (zibexSeen.lowest < -1.0f) Fault("Torvy sank below the floor, to " + std::to_string(zibexSeen.lowest));
    if (zibexSeen.highest < 30.0f) Fault("Torvy's flight stayed low");
    if (GameHeapRejectedFrees() != 0) Fault("the game heap rejected " + std::to_string(GameHeapRejectedFrees()) + " frees");
    for (const std::string& f : faults) std::printf("FAULT: %s\n", f.c_str());
    return faults.empty() ? 0 : 1;
}

int ReportBrakklod() {
    const int* m = zibexSeen.modePasses;
    std::printf("brakklod: %d passes, stand %d, run %d, jump %d, glide %d, fall %d; height %.1f to %.1f, "
                "travelled %.0f\n",
                zibexSeen.passes, m[1], m[2], m[6], m[11], m[9], zibexSeen.lowest, zibexSeen.highest,
                zibexSeen.travelled);
    if (PlayerCharacterOf(PlayerTaskWorks[0]) != Character::Brakklod) Fault("the stage's player is not Brakklod");
    if (zibexSeen.passes < kZibexPasses) Fault("Brakklod ran only " + std::to_string(zibexSeen.passes) + " passes");
    if (m[2] < 30) Fault("Brakklod hardly ran");
    if (m[6] == 0) Fault("Brakklod never jumped");
    if (m[11] < 15) Fault("Brakklod glided for only " + std::to_string(m[11]) + " passes");
    if (m[1] == 0) Fault("Brakklod never stood again");
    if (zibexSeen.lowest < -1.0f) Fault("Brakklod sank below the floor, to " + std::to_string(zibexSeen.lowest));
    if (zibexSeen.travelled < 60.0f) Fault("Brakklod did not get anywhere");
    if (GameHeapRejectedFrees() != 0) Fault("the game heap rejected " + std::to_string(GameHeapRejectedFrees()) + " frees");
    for (const std::string& f : faults) std::printf("FAULT: %s\n", f.c_str());
    return faults.empty() ? 0 : 1;
}

int ReportEnemy() {
    std::printf("kit enemy: robot broken at pass %d, its creature captured at pass %d; homing with the robot %d "
                "off his facing, turned %d\n",
                enemySeen.brokenAt, enemySeen.capturedAt, enemySeen.offFacing, enemySeen.turned);
    if (!enemySeen.homed) Fault("Zibex never homed in on the robot");
    // 4096 is 22.5 degrees: the robot is not straight ahead.
    if (std::abs(enemySeen.offFacing) < 4096) Fault("the robot lay straight ahead of the homing");
    if ((enemySeen.turned > 0) != (enemySeen.offFacing > 0) || enemySeen.turned == 0)
        Fault("the homing did not turn him toward the robot");
    if (zibexSeen.passes < kZibexPasses) Fault("Zibex ran only " + std::to_string(zibexSeen.passes) + " passes");
    if (zibexSeen.modePasses[14] == 0) Fault("Zibex never homed");
    if (enemySeen.brokenAt < 0) Fault("the robot was not broken");
    if (enemySeen.capturedAt < 0) Fault("no creature was captured");
    if (GameHeapRejectedFrees() != 0) {
        Fault("the game heap rejected " + std::to_string(GameHeapRejectedFrees()) + " frees");
    }
    for (const std::string& f : faults) std::printf("FAULT: %s\n", f.c_str());
    return faults.empty() ? 0 : 1;
}

int ReportZibex() {
    if (raceRun) return ReportRace();
    if (enemyRun) return ReportEnemy();
    if (torvyRun) return ReportTorvy();
    if (q702Run) return ReportQ702();
    if (gubRun) return ReportGub();
    if (rynRun) return ReportRyn();
    if (carryRun) return ReportCarry();
    if (brakklodRun) return ReportBrakklod();
    if (partnerRun) ReportPartner();
    const int* m = zibexSeen.modePasses;
    std::printf("zibex: %d passes, stand %d, run %d, ball jump %d, homing %d, fall %d; height %.1f to %.1f, "
                "travelled %.0f\n",
                zibexSeen.passes, m[1], m[2], m[8], m[14], m[12], zibexSeen.lowest, zibexSeen.highest,
                zibexSeen.travelled);
    if (zibexSeen.passes < kZibexPasses) Fault("Zibex ran only " + std::to_string(zibexSeen.passes) + " passes");
    if (m[2] < 60) Fault("Zibex hardly ran");
    if (m[8] == 0) Fault("Zibex never jumped curled");
    if (m[14] == 0) Fault("Zibex never homed");
    if (zibexSeen.lowest < -1.0f) Fault("Zibex sank below the floor, to " + std::to_string(zibexSeen.lowest));
    if (zibexSeen.highest < 10.0f) Fault("Zibex's jumps stayed low");
    if (zibexSeen.travelled < 100.0f) Fault("Zibex did not get anywhere");
    if (GameHeapRejectedFrees() != 0) Fault("the game heap rejected " + std::to_string(GameHeapRejectedFrees()) + " frees");
    for (const std::string& f : faults) std::printf("FAULT: %s\n", f.c_str());
    return faults.empty() ? 0 : 1;
}

// The result task the goal's stage clear starts (its exec is the HUD task's
// display), or null while there is none.
Task* FindResultTask() {
    for (int32_t list = 0; list < kTaskListCount; ++list) {
        for (Task* t = TaskListHeads[list]; t != nullptr; t = t->next) {
            if (t->exec == HudTaskDisplay) return t;
        }
    }
    return nullptr;
}

// Loads the kit, opens the device the run draws into and starts the game
// with the run's character; false (after printing the fault) when the kit or
// the device is missing.
bool StartTheGame(bool draw, host::gfx::RecordingDevice& recording) {
    if (!InstallCourse()) {
        std::printf("FAULT: the kit's libraries did not load\n");
        return false;
    }
    if (draw && !OpenDrawingDevice()) {
        std::printf("FAULT: no drawing device\n");
        return false;
    }
    SetUpGame(draw ? nullptr : &recording);
    if (torvyRun || raceRun) SetCurrentCharacter(Character::Torvy);
    if (q702Run) SetCurrentCharacter(Character::Q702);
    if (gubRun) SetCurrentCharacter(Character::Gub);
    if (rynRun) SetCurrentCharacter(Character::Ryn);
    if (brakklodRun) SetCurrentCharacter(Character::Brakklod);
    if (carryAs >= 0) SetCurrentCharacter(static_cast<uint16_t>(carryAs));
    // The menus' play kind that lets the partner into the first stage.
    if (partnerRun) PlayKindByte = 1;
    // The main loop's drawing state: the late-draw queue (sprites, 2D
    // panels, message windows) and the fonts start-up reads.
    InitLateDraw();
    if (draw) LoadFonts();
    // The projection and clip planes start-up gives the drawing services.
    ResetDrawState();
    return true;
}

// In the runs of the stage's own player: the frame drawn once the first
// freed creature (of a robot broken or shot down) has floated
// kCreatureShotAge passes in its bubble, its view printed and the creature's
// place with it, so a check can find it on the picture.
void ShootTheCreature(Frames& frames) {
    const Task* creature = BubbledCreature();
    if (creature == nullptr || CreatureAge(creature->work) != kCreatureShotAge) return;
    enemySeen.creatureFrame = frames.eventShot = frames.presented + 1;
    frames.shownFrames.insert(enemySeen.creatureFrame);
    const Vec3& at = creature->work->position;
    std::printf("kit creature: frame %d, in its bubble at %.1f %.1f %.1f\n", enemySeen.creatureFrame, at.x, at.y, at.z);
}

// With --carry --as: the frames saved of the thrown box 8 passes after it
// left his hands and once it has come to rest and he has walked on down the
// course after it, their views printed with his place and the box's.
void ShootTheCarry(Frames& frames) {
    const int p = zibexSeen.passes;
    int* frame = nullptr;
    const char* what = nullptr;
    if (carrySeen.flightFrame == 0 && carrySeen.releasedAt >= 0 && p >= carrySeen.releasedAt + 8) {
        frame = &carrySeen.flightFrame;
        what = "flight";
    } else if (carrySeen.restFrame == 0 && carrySeen.walkedOnAt >= 0 && p >= carrySeen.walkedOnAt + 5) {
        frame = &carrySeen.restFrame;
        what = "rest";
    }
    if (frame == nullptr) return;
    *frame = frames.eventShot = frames.presented + 1;
    frames.shownFrames.insert(*frame);
    std::printf("kit carry: %s frame %d\n", what, *frame);
}

// What the steps of the stage's play leave for the checks.
struct StagePlay {
    int steps = 0;
    int resultFrom = 0; // the first frame the result task drew on
    bool courseLoaded = false;
};

// Steps the game until the stage has run its passes (the stand-in's route)
// or the character's run has ended, watching every pass.
StagePlay PlayTheStage(bool zibex, host::input::ScopedScriptedInput& input, Frames& frames) {
    StagePlay play;
    bool placed = false;
    for (; play.steps < (gubRun ? kGubPasses + 1500 : kStepLimit) && seen.passes < kPasses; ++play.steps) {
        input.script.releaseAllKeys();
        if (zibex && placed) DriveZibex(input.script);
        if (zibex && frames.draw && enemySeen.creatureFrame == 0) ShootTheCreature(frames);
        if (carryAs >= 0 && frames.draw) ShootTheCarry(frames);
        if (gubRun && frames.draw && gubSeen.fightFrame == 0 && gubSeen.fightShotPass >= 0 &&
            zibexSeen.passes >= gubSeen.fightShotPass) {
            gubSeen.fightFrame = frames.eventShot = frames.presented + 1;
            frames.shownFrames.insert(gubSeen.fightFrame);
            std::printf("gub: fight frame %d saved at pass %d\n", gubSeen.fightFrame, zibexSeen.passes);
            // The hooked creature, for a check that finds it on the picture.
            if (const Task* fish = FishingState.hookedFish; fish != nullptr && fish->work != nullptr) {
                const Vec3& at = fish->work->position;
                std::printf("gub: fight frame %d hooked %s at %.1f %.1f %.1f\n", gubSeen.fightFrame,
                            fish->exec == FrogMain ? "the frog" : "a fish", at.x, at.y, at.z);
            }
        }
        kvKeyboardFrameCallback();
        UpdateInput();
        if (zibex) {
            placed = placed || (GameMode == GameModeId::StoryStage && GameState == PlayState::Play);
        } else if (!placed && GameMode == GameModeId::StoryStage && GameState == PlayState::Play) {
            if (!PlaceStandIn()) {
                Fault("the stand-in player could not be placed");
                break;
            }
            placed = true;
        }
        StepGame(frames);
        if (placed && (GameMode != GameModeId::StoryStage || CurrentLevel != kTestLevel)) {
            Fault("the game left the test stage after " + std::to_string(seen.passes) + " passes");
            break;
        }
        if (zibex) {
            if (placed) WatchZibex();
            if (placed && partnerRun) WatchPartner();
            if (frames.draw && frames.shownFrames.count(frames.presented) != 0) {
                PrintZibex(frames.presented);
                if (carryRun) PrintCarry(frames.presented);
            }
            if (zibexSeen.passes >= (gubRun ? kGubPasses : q702Run ? kQ702Passes : carryRun ? (carryAs >= 0 ? kCarryAsPasses : kCarryRunsOut) : kZibexPasses))
                break;
            if (carryAs >= 0 && carrySeen.restFrame != 0 && frames.presented > carrySeen.restFrame + 30) break;
            if (raceRun && raceSeen.finishedAt >= 0 && zibexSeen.passes > raceSeen.finishedAt + 60) break;
            if (gubRun && gubSeen.frogLandedAt >= 0 && zibexSeen.passes > gubSeen.frogLandedAt + 200) break;
            continue;
        }
        WatchThePass();
        WatchTheSetManager();
        if (play.resultFrom == 0 && FindResultTask() != nullptr) play.resultFrom = frames.presented + 1;
        if (LandManager.current == Course) play.courseLoaded = true;
    }
    return play;
}

// The stage is left running; its land goes as leaving the stage would take
// it (the buffers the load prepared).
void ReleaseTheCourse() {
    ReleaseLandTable(kTestLevel, kTestAct);
    LandTableSlots[kTestLevel * kLandActCount + kTestAct] = nullptr;
}

// The stand-in's run: what its route must have met, crossed and started.
int ReportTheRoute(const StagePlay& play, int routePasses, int eventSteps) {
    if (routePasses < kPasses) Fault("only " + std::to_string(routePasses) + " passes ran in " +
                                     std::to_string(play.steps) + " steps");
    if (GameHeapRejectedFrees() != 0) Fault("the game heap rejected " + std::to_string(GameHeapRejectedFrees()) + " frees");
    if (spawnedKinds.placed.empty()) Fault("the kit's test stage placed nothing");
    for (int kind : spawnedKinds.placed) {
        if (spawnedKinds.spawned.count(kind) == 0) {
            const char* name = kind < static_cast<int>(TestKinds.size()) ? TestKinds[kind].name : "?";
            Fault("placed kind " + std::to_string(kind) + " (" + name + ") never spawned");
        }
    }
    if (seen.maxRings < 3) Fault("only " + std::to_string(seen.maxRings) + " rings collected");
    struct Wanted {
        int code;
        const char* what;
    };
    // Requests the route must bring.
    const Wanted wanted[] = {{kRequestBounce, "the spring did not bounce the player"},
                             {kRequestDash, "the second spring did not launch the player"},
                             {kRequestStageClear, "the goal capsule did not start the stage clear"}};
    for (const Wanted& w : wanted) {
        if (seen.requests.count(w.code) == 0) Fault(w.what);
    }
    if (!seen.switchPressed) Fault("the floor switch was never pressed");
    if (!seen.restartMoved) Fault("the save point did not store the restart point");
    if (seen.hurt == 0) Fault("the spikes never hurt the player");
    if (!seen.speedSet) Fault("the dash panel gave the player no speed");
    if (seen.requests.count(kRequestPath) == 0) Fault("the ride path never took the player");
    if (!seen.pathCamera) Fault("the path camera never took the camera");
    else if (seen.pathViewHigh - seen.pathViewLow < 50.0f) Fault("the view stood still under the path camera");
    if (!seen.railCamera) Fault("the rail camera never drove the camera");
    if (seen.maxRings < 8) Fault("the item box's five rings were not given (" + std::to_string(seen.maxRings) + ")");
    // The course.
    if (!play.courseLoaded) Fault("the land manager never loaded the course");
    if (seen.landPasses < 300) Fault("only " + std::to_string(seen.landPasses) + " passes walked on the course");
    if (seen.noGround != 0) Fault("no ground under the stand-in for " + std::to_string(seen.noGround) + " passes");
    if (seen.blocked != 0) Fault("a rise too high to step stopped the stand-in for " + std::to_string(seen.blocked) + " passes");
    if (seen.lowestOnLand < -0.5f) Fault("the stand-in stood below the floor, at " + std::to_string(seen.lowestOnLand));
    if (std::fabs(seen.stepsHeight - kStepsTop) > 0.5f) Fault("the steps' top was not reached (" + std::to_string(seen.stepsHeight) + ")");
    if (!seen.jumped || !seen.crossedGap) Fault("the jump did not carry the stand-in over the gap");
    if (seen.fellIntoGap) Fault("the stand-in fell into the gap");
    if (seen.platformPasses < 30) Fault("the stand-in stood on the raised platform for only " + std::to_string(seen.platformPasses) + " passes");
    if (seen.zoneCameraPasses < seen.platformPasses / 2) {
        Fault("the camera file's zone held the camera at its place for only " + std::to_string(seen.zoneCameraPasses) +
              " of " + std::to_string(seen.platformPasses) + " passes on the platform");
    }
    if (seen.furthest < kPlatformEnd) Fault("the stand-in got only to x = " + std::to_string(seen.furthest));

    std::string requests;
    for (int code : seen.requests) requests += (requests.empty() ? "" : ",") + std::to_string(code);
    std::printf("kit stage: %d passes, %zu of %zu placed kinds spawned, rings %d, requests {%s}, switch %s, "
                "save point %s, hurt %d passes, path camera %s, rail camera %s, route point %d of %d\n",
                routePasses, spawnedKinds.spawned.size(), spawnedKinds.placed.size(), seen.maxRings, requests.c_str(),
                seen.switchPressed ? "pressed" : "not pressed", seen.restartMoved ? "passed" : "not passed", seen.hurt,
                seen.pathCamera ? "taken" : "not taken", seen.railCamera ? "taken" : "not taken",
                seen.routeIndex, kRouteLength);
    std::printf("kit course: %d passes on land, no ground %d, blocked %d, lowest %.1f, steps top %.1f, gap %s, "
                "platform %d passes (camera zone %d), furthest x %.0f\n",
                seen.landPasses, seen.noGround, seen.blocked, seen.lowestOnLand, seen.stepsHeight,
                seen.crossedGap ? "crossed" : "not crossed", seen.platformPasses, seen.zoneCameraPasses, seen.furthest);
    std::printf("kit event: %s in %d steps\n", eventSteps >= 0 ? "played" : "not played", eventSteps);
    for (const std::string& f : faults) std::printf("FAULT: %s\n", f.c_str());
    return faults.empty() ? 0 : 1;
}

int Run(bool draw, bool zibex) {
    host::gfx::RecordingDevice recording;
    host::input::ScopedScriptedInput input;
    if (!StartTheGame(draw, recording)) return 1;
    Frames frames{draw, 0, SavedFrames()};
    const StagePlay play = PlayTheStage(zibex, input, frames);
    if (zibex) {
        kvReleaseKeyboard();
        if (draw) {
            kvEndScene();
        } else {
            kvSetDevice(nullptr);
        }
        ReleaseTheCourse();
        return ReportZibex();
    }
    const int routePasses = seen.passes;
    // The goal's clear started the result screen; the kit's scene is played
    // on the stage as the route left it, so the screen is taken down first.
    if (frames.draw) std::printf("kit result: drawn from frame %d\n", play.resultFrom);
    if (Task* result = FindResultTask()) {
        DestroyTask(result);
        StepGame(frames);
    } else {
        Fault("the stage clear started no result task");
    }
    const int eventSteps = PlayKitEvent(input, frames);
    kvReleaseKeyboard();
    if (draw) {
        kvEndScene();
        ReleaseFonts();
        kvDevReleasePolyBuffers();
        kvFreeVertexWork();
    } else {
        kvSetDevice(nullptr);
    }
    ReleaseTheCourse();
    kvFileSystemExit();
    return ReportTheRoute(play, routePasses, eventSteps);
}

} // namespace

int main(int argc, char** argv) {
    // What the program's start-up installs first: the task system and the
    // heap clear the game's records of a task as it goes.
    InstallTaskGameLink();
    bool draw = false;
    bool zibex = false;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--draw") {
            draw = true;
        } else if (a == "--zibex") {
            zibex = true;
        } else if (a == "--enemy") {
            zibex = true;
            enemyRun = true;
        } else if (a == "--partner") {
            partnerRun = true;
        } else if (a == "--race") {
            zibex = true;
            raceRun = true;
        } else if (a == "--torvy") {
            zibex = true;
            torvyRun = true;
        } else if (a == "--q702") {
            zibex = true;
            q702Run = true;
        } else if (a == "--gub") {
            zibex = true;
            gubRun = true;
        } else if (a == "--ryn") {
            zibex = true;
            rynRun = true;
        } else if (a == "--carry") {
            zibex = true;
            carryRun = true;
        } else if (a == "--as" && i + 1 < argc) {
            const std::string name = argv[++i];
            const struct {
                const char* name;
                int character;
            } names[] = {{"zibex", Character::Zibex}, {"torvy", Character::Torvy}, {"brakklod", Character::Brakklod},
                         {"q702", Character::Q702},   {"ryn", Character::Ryn},     {"gub", Character::Gub}};
            for (const auto& n : names)
                if (name == n.name) carryAs = n.character;
            if (carryAs < 0) argc = 0;
        } else if (a == "--swing") {
            rynSwingRun = true;
        } else if (a == "--event-shot" && i + 1 < argc) {
            eventShotAfter = std::atoi(argv[++i]);
        } else if (a == "--skip-at" && i + 1 < argc) {
            skipAt = std::atoi(argv[++i]);
        } else if (a == "--brakklod") {
            zibex = true;
            brakklodRun = true;
        } else {
            argc = 0;
        }
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: kit_stage_run FOLDER [--draw [--event-shot N]] [--skip-at N] [--zibex [--partner] | --torvy | --race | "
                             "--brakklod | --enemy | --q702 | --ryn [--swing] | --gub | --carry [--as NAME]]   (the "
                             "working folder whose SYSTEM is the data kit)\n");
        return 2;
    }
    if (chdir(argv[1]) != 0) {
        std::fprintf(stderr, "kit_stage_run: cannot enter %s\n", argv[1]);
        return 2;
    }
    return FailOnUndrawn(Run(draw, zibex));
}
