// What one frame of play costs: the data kit's test stage (level 1, act 0)
// brought up through the game-mode table with Zibex, his partner Torvy and
// the HUD, and 200 placed objects (rings, springs, item boxes, iron balls,
// spikes, grass, balloons, dash rings and panels, switches) and 20 enemies
// (robots, monkeys, drones, chameleons) added to the act's set around the
// start, all drawn into the recording device (no GL).
//
//   stage_frame/logic          one logic pass with nothing drawn
//   stage_frame/draw           the frame's draw submission alone: every
//                              task's display, the HUD and the sprites, then
//                              the late-draw queue (the pause menu's frame)
//   stage_frame/whole          a main-loop frame of one pass: logic, drawing,
//                              HUD, late draws and the end of frame together
//   stage_frame/whole_6_passes a main-loop frame of six passes, the most a
//                              frame runs
//   stage_frame/tasks          600 frames with each task's exec timed; prints
//                              the five routines that took the most time
//   stage_frame/slow_passes    600 frames of six passes in processor time;
//                              prints the five slowest and what took them
//   stage_frame/field/...      then Vellgrove act 3 (the first field of
//                              Zibex's story, its walkers on their walkways
//                              and its doors and gates) with Zibex standing
//                              at entrance 0: whole frames and the task profile
//   stage_frame/boss/...       then the first water fight with Zibex standing
//                              while the creature comes out and walks, its
//                              body deforming: whole frames and the task profile
//
// Targets (this machine, one core): a whole frame under 250 us; a frame of
// six passes under 900 us; no single pass (worst_us) over 2000 us. The
// labels give them; nothing asserts them. worst_cpu_us is the slowest pass in
// the thread's own processor time, which a loaded machine does not inflate.
//
// The kit is read from ZX_BENCH_KIT (a folder whose SYSTEM is the kit) when
// set, else written by the tree's scripts/datakit into a fresh folder under
// /tmp, removed at the end.
// Zibex walks back and forth along the course's middle, where nothing is
// placed, so the run neither leaves the stage nor empties it. In the field
// and the fight he stands where he starts.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "bench/support/function_names.h"
#include "bosses/murko/murko.h"
#include "characters/torvy/partner.h"
#include "core/bind/data_modules.h"
#include "core/bind/land_records.h"
#include "core/bind/startup_binding.h"
#include "core/draw/late_draw.h"
#include "core/flow/game_mode.h"
#include "core/flow/game_state.h"
#include "core/flow/main_loop.h"
#include "core/flow/save/save_file.h"
#include "core/flow/stage.h"
#include "core/flow/startup.h"
#include "core/flow/story/story_state.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/load/set_file.h"
#include "core/task.h"
#include "enemies/kinds/leon.h"
#include "enemies/kinds/saru.h"
#include "enemies/kinds/spinna.h"
#include "frontend/hud/counters.h"
#include "frontend/hud/hud.h"
#include "frontend/menus/menus.h"
#include "frontend/screens/screens.h"
#include "host/gfx/recording_device.h"
#include "host/input/input.h"
#include "host/os/clock.h"
#include "objects/object_system.h"
#include "objects/set_manager.h"
#include "platform/kv/controller_ports.h"
#include "platform/kv/device.h"
#include "platform/kv/file_system.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/texture_manager.h"
#include "player/camera/camera.h"
#include "player/land/land_table.h"
#include "player/player_slots.h"
#include "tests/support/kit_stage_kinds.h"

namespace {

constexpr int kTestLevel = 1, kTestAct = 0;
constexpr int kObjects = 200, kEnemies = 20;
constexpr int kWarmUpFrames = 240;   // the partner flies in, the placements spawn
constexpr int kStartLimit = 3000;    // frames before the stage must be in play
constexpr int kProfileFrames = 600;
constexpr float kMiddle = 80.0f;     // Zibex's square at the start

// The levels the benchmark plays in turn, each entered as the game goes on
// to a next level, with the game mode it plays in.
struct Scene {
    const char* name;
    int level, act;
    GameModeId mode;
    bool steered;         // Zibex runs his laps; else he stands
    std::string (*seen)(); // what the warm-up has brought about, or null
};
// The creature's liquid body bends its vertices after the way it has come
// while it walks (the deformation's state 2 keeps its saved vertices).
std::string BodyDeforming() {
    const MurkoDeformation& d = MurkoBodyDeformation;
    if (d.saved == nullptr) return "the body is not deforming";
    return "the body deforms its " + std::to_string(d.vertexCount) + " vertices";
}
constexpr Scene kTestStage = {"stage", kTestLevel, kTestAct, GameModeId::StoryStage, true, nullptr};
constexpr Scene kFirstField = {"field", Level::VellgroveFirst, 3, GameModeId::StoryField, false, nullptr};
constexpr Scene kWaterFight = {"boss", Level::Murko0, 0, GameModeId::StoryStage, false, BodyDeforming};
const Scene* Current = &kTestStage;

// ---- the object list: the common kinds, the kit's own, then the enemies ----

// The enemies the benchmark adds, spawned within 1000 units.
constexpr ObjectListEntry kEnemyKinds[] = {
    {2, 3, kSpawnOwnRange, 1000000.0f, 0, EnemySaruInit, "E SARU"},
    {2, 3, kSpawnOwnRange, 1000000.0f, 0, EnemySpinnaAInit, "SPINA A"},
    {2, 3, kSpawnOwnRange, 1000000.0f, 0, EnemyLeonInit, "E LEON"},
};
constexpr int kFirstEnemyKind = 21 + static_cast<int>(std::size(kKitStageKinds));

std::vector<ObjectListEntry> Kinds;
ObjectList BenchList;
PathData* const NoPaths[] = {nullptr};
const ActPathList BenchPathLists[] = {{0xFFFF, NoPaths}};

void InstallObjectList() {
    Kinds.assign(CommonObjectList.entries, CommonObjectList.entries + CommonObjectList.count);
    Kinds.insert(Kinds.end(), std::begin(kKitStageKinds), std::end(kKitStageKinds));
    Kinds.insert(Kinds.end(), std::begin(kEnemyKinds), std::end(kEnemyKinds));
    BenchList = {static_cast<uint32_t>(Kinds.size()), Kinds.data()};
    ObjectListTable[kTestLevel * kActCount + kTestAct] = &BenchList;
    // The kit stage borrows the beach's slot, not its stage tasks.
    LevelTaskTable[kTestLevel] = nullptr;
    LevelBgTaskTable[kTestLevel] = nullptr;
    ActPathListTable = BenchPathLists;
}

// ---- the added placements ----

// Common kinds by object-list index and how many of each: 200 in all.
struct Placed {
    int kind;
    int count;
};
constexpr Placed kObjectMix[] = {
    {0, 80},  // rings
    {1, 10},  // springs
    {13, 20}, // item boxes
    {4, 10},  // swinging iron balls
    {5, 10},  // bobbing iron balls
    {6, 10},  // spikes
    {10, 20}, // grass
    {12, 10}, // balloons
    {11, 10}, // dash rings
    {3, 10},  // dash panels
    {9, 10},  // switches
};

std::vector<SetFileEntry> AddedRecords;
SetFile AddedSet;

SetFileEntry Record(int kind, float x, float y, float z) {
    SetFileEntry r{};
    r.kind = static_cast<uint16_t>(kind);
    r.position = {x, y, z};
    return r;
}

// The objects in 8 rows along both sides of the course's floor (y 0, z
// within +-120) at |z| 88..112, 25 columns from x -180 to 372; the enemies
// on the course ahead, x 280..660. Zibex keeps to the middle, |x|, |z| < 80.
void MakeAddedRecords() {
    std::vector<int> kinds;
    for (const Placed& p : kObjectMix) kinds.insert(kinds.end(), p.count, p.kind);
    constexpr float kRows[8] = {-112, -104, -96, -88, 88, 96, 104, 112};
    for (int i = 0; i < kObjects; ++i) {
        const float x = -180.0f + 23.0f * static_cast<float>(i / 8);
        const float y = kinds[i] == 0 || kinds[i] == 12 || kinds[i] == 11 ? 12.0f : 0.0f;
        AddedRecords.push_back(Record(kinds[i], x, y, kRows[i % 8]));
    }
    for (int i = 0; i < kEnemies; ++i) {
        const int kind = i % 4 == 0 ? kKitStageRoboIndex : kFirstEnemyKind + i % 3;
        AddedRecords.push_back(Record(kind, 280.0f + 20.0f * static_cast<float>(i), 0.0f, i % 2 ? 50.0f : -50.0f));
    }
    AddedSet = {static_cast<uint32_t>(AddedRecords.size()), AddedRecords.data()};
}

// Appends the added records to the set manager's table; they spawn as the
// set manager finds the players near.
int AddedFrom = 0;
void AddPlacements() {
    MakeAddedRecords();
    AddedFrom = SetStatusCount;
    CurrentSetFile = &AddedSet;
    CurrentSetRecords = AddedSet.records;
    BuildSetStatusEntries();
}

struct Alive {
    int objects = 0, enemies = 0;
};
Alive CountAdded() {
    Alive a;
    for (int i = AddedFrom; i < SetStatusCount; ++i) {
        const SetStatusEntry& e = SetStatusTable[i];
        if ((e.flags & kSetStatusAlive) == 0 || e.task == nullptr) continue;
        ++(i - AddedFrom < kObjects ? a.objects : a.enemies);
    }
    return a;
}

// ---- the game ----

host::gfx::RecordingDevice* Device;
host::input::ScopedScriptedInput* Input;
alignas(32) FileSystemBlock KitFileSystem;
alignas(32) DirectoryRecord KitDirectories[712];
ManagedTexture KitTextures[2048];
Matrix MatrixStack[128];
int Steps = 0; // game steps taken: frames or passes

// Every clock reading is a frame later, so the frame wait never sleeps; the
// pass count is set by the benchmark before each frame.
uint64_t ClockNow;
BOOL Frequency(uint64_t* out) {
    *out = 1'000'000;
    return TRUE;
}
uint64_t Counter() { return ClockNow += 20000; }
void NoSleep(uint32_t) {}

// Zibex runs laps of a square around the start, steered by the keys as a
// player would: the one that points him (from the camera's view) nearest to
// the next corner. Should he still stray from the course's middle, or fall,
// he is put back at the start ("returns"): a pass spent falling past the
// edge costs next to nothing and would flatter the figure. He is given ten
// rings whenever he has none, so that no hit ends the run.
constexpr float kCorners[4][2] = {{60, 60}, {60, -60}, {-60, -60}, {-60, 60}};
int Corner = 0;
int Returns = 0;
void Drive() {
    constexpr uint8_t kKeyRight = 0x4F, kKeyLeft = 0x50, kKeyDown = 0x51, kKeyUp = 0x52;
    Input->script.releaseAllKeys();
    ++Steps;
    if (RingCount == 0) RingCount = 10;
    TaskWork* tw = PlayerTaskWorks[0];
    if (!Current->steered || tw == nullptr || CameraView == nullptr) return;
    Vec3& p = tw->position;
    if (std::fabs(p.x) > kMiddle || std::fabs(p.z) > kMiddle || p.y < -20.0f) {
        p = {0.0f, 5.0f, 0.0f};
        ++Returns;
    }
    const float tx = kCorners[Corner][0] - p.x, tz = kCorners[Corner][1] - p.z;
    if (tx * tx + tz * tz < 20.0f * 20.0f) Corner = (Corner + 1) % 4;
    // The camera's forward on the ground, and its right.
    float fx = p.x - CameraView->position.x, fz = p.z - CameraView->position.z;
    const float f = std::sqrt(fx * fx + fz * fz);
    if (f < 1e-3f) return;
    fx /= f;
    fz /= f;
    const float ahead = tx * fx + tz * fz, right = tx * -fz + tz * fx;
    if (std::fabs(ahead) >= std::fabs(right)) {
        Input->script.setKey(ahead > 0 ? kKeyUp : kKeyDown, true);
    } else {
        Input->script.setKey(right > 0 ? kKeyRight : kKeyLeft, true);
    }
}

bool InPlay() {
    return GameMode == Current->mode && GameState == PlayState::Play && CurrentLevel == Current->level &&
           CurrentAct == Current->act;
}

void Frame(int32_t passes) {
    Drive();
    FrameTickDebt = passes - 1;
    MainLoopIteration();
    Device->clearCalls();
}

// A kit written by the benchmark goes when the program ends.
std::filesystem::path WrittenKit;
void RemoveWrittenKit() {
    std::error_code ignored;
    std::filesystem::remove_all(WrittenKit, ignored);
}

std::filesystem::path KitFolder() {
    if (const char* kit = std::getenv("ZX_BENCH_KIT")) return kit;
    const std::filesystem::path root = ZX_SOURCE_DIR;
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("zx-stage-frame-" + std::to_string(getpid()));
    std::string command = "'";
    command += (root / "scripts" / "datakit").string();
    command += "' '";
    command += (folder / "SYSTEM").string();
    command += "' > /dev/null";
    WrittenKit = folder;
    std::atexit(RemoveWrittenKit);
    if (std::system(command.c_str()) != 0) return {};
    return folder;
}

// The names of the routines the profiles print. Reading them copies the
// whole program file and walks its symbols, which leaves the caches cold: it
// is done at stage load, not between two measured runs, where it made the
// next run's first frame the slowest.
const FunctionNames& Names() {
    static const FunctionNames names;
    return names;
}

std::string SetUpStage() {
    const std::filesystem::path folder = KitFolder();
    if (folder.empty() || chdir(folder.c_str()) != 0) return "no data kit (scripts/datakit failed)";
    RunStartupInitialisers();
    if (!AreDataModulesLoaded()) return "the kit's libraries did not load";
    LandTableSlots[kTestLevel * kLandActCount + kTestAct] = DataExport<LandTable>(DataModule::Dad00, "___LANDTABLEVG", 0);

    host::os::setClockHooks({Frequency, Counter, NoSleep});
    Device = new host::gfx::RecordingDevice;
    Device->setCopyDrawData(false);
    // The device keeps its state but logs no calls: the frame is measured,
    // not the log, as a driver would take the calls.
    Device->setKeepCalls(false);
    Input = new host::input::ScopedScriptedInput;
    kvSetDevice(Device);
    kvFileSystemInit(8, &KitFileSystem, static_cast<uint32_t>(std::size(KitDirectories)), KitDirectories);
    kvInitTextureManager(KitTextures, static_cast<uint32_t>(std::size(KitTextures)));
    kvInitMatrixStack(MatrixStack, static_cast<int32_t>(std::size(MatrixStack)), 0);

    // A new game, as the file select leaves it, with saving off.
    kvInitKeyboardPorts();
    InitInputState();
    ClearKeyStates();
    PlayerInputFlags[0] = PlayerInputFlags[1] = 1;
    SaveFiles = SaveFileState{};
    CreateNewSaveData();
    ResetGameProgress();
    InitGameHeap();
    InitTaskSystem();
    SetCurrentCharacter(Character::Zibex);
    PlayKindByte = 1; // the menus' play kind that lets the partner in
    SetLevelAndAct(kTestLevel, kTestAct);
    ResetPlayState();
    InstallObjectList();
    InstallMusicTaskLink();
    InitLateDraw();
    ResetDrawState();
    SetFrameSkipMode(1, 1);
    WindowActiveFlag = 1;
    SetGameMode(GameModeId::StoryStage);

    for (int i = 0; i < kStartLimit && !InPlay(); ++i) Frame(1);
    if (!InPlay()) return "the kit stage did not start";
    AddPlacements();
    for (int i = 0; i < kWarmUpFrames; ++i) Frame(1);
    if (!InPlay()) return "the stage ended during the warm-up";
    if (PlayerTasks[0] == nullptr || PlayerTasks[1] == nullptr) return "Zibex or his partner is missing";
    Names();
    const Alive a = CountAdded();
    std::printf("stage_frame: kit at %s; %d of %d placed objects and %d of %d enemies alive after %d frames\n",
                folder.c_str(), a.objects, kObjects, a.enemies, kEnemies, kWarmUpFrames);
    return {};
}

const std::string& StageError() {
    static const std::string error = SetUpStage();
    return error;
}

// Goes on from the level in play to a scene's the way a cleared stage goes
// on to the next level: the level is left, the next one set, and the play
// states clean up and load it; then the scene warms up.
std::string EnterScene(const Scene& scene) {
    if (!StageError().empty()) return StageError();
    LeaveStage();
    LevelChangeKind = LevelChange::None;
    NextLevel = static_cast<int16_t>(scene.level);
    NextAct = static_cast<int16_t>(scene.act);
    SetEntrance(0);
    GameState = PlayState::GoToNext;
    Current = &scene;
    int frames = 0;
    for (; frames < kStartLimit && !InPlay(); ++frames) Frame(1);
    if (!InPlay()) {
        return std::string("the ") + scene.name + " did not start (mode " + std::to_string(static_cast<int>(GameMode)) +
               ", state " + std::to_string(GameState) + ", level " + std::to_string(CurrentLevel) + ")";
    }
    for (int i = 0; i < kWarmUpFrames; ++i) Frame(1);
    if (!InPlay()) return std::string("the game left the ") + scene.name + " during the warm-up";
    const std::string seen = scene.seen != nullptr ? "; " + scene.seen() : "";
    std::printf("stage_frame: the %s (level %d act %d) in play after %d frames, %d more to warm up%s\n", scene.name,
                scene.level, scene.act, frames, kWarmUpFrames, seen.c_str());
    return {};
}

// Enters the scene once, before its first benchmark; false (the benchmark
// skipped) when it does not come into play.
bool EnteredScene(benchmark::State& state, const Scene& scene) {
    static std::map<const Scene*, std::string> errors;
    auto at = errors.find(&scene);
    if (at == errors.end()) at = errors.emplace(&scene, EnterScene(scene)).first;
    if (at->second.empty() && Current == &scene) return true;
    state.SkipWithError(at->second.empty() ? "another scene is in play" : at->second.c_str());
    return false;
}

bool Ready(benchmark::State& state) {
    if (!StageError().empty()) {
        state.SkipWithError(StageError().c_str());
        return false;
    }
    return true;
}

// Ends the benchmark as soon as the stage is left (a life lost, the clear).
bool StillInPlay(benchmark::State& state) {
    if (InPlay()) return true;
    const std::string why = "the game left the stage (mode " + std::to_string(static_cast<int>(GameMode)) +
                            ", state " + std::to_string(GameState) + ", after " + std::to_string(Steps) + " steps)";
    state.SkipWithError(why.c_str());
    return false;
}

// The thread's own processor time: on a shared machine the wall clock also
// counts the time the thread waited for a core, which says nothing of the pass.
std::chrono::nanoseconds ThreadTime() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

void Report(benchmark::State& state, std::chrono::nanoseconds worst, std::chrono::nanoseconds worstCpu,
            const char* target) {
    state.counters["worst_us"] = static_cast<double>(worst.count()) / 1000.0;
    state.counters["worst_cpu_us"] = static_cast<double>(worstCpu.count()) / 1000.0;
    // The added placements and the laps are the test stage's alone.
    if (Current == &kTestStage) {
        const Alive a = CountAdded();
        state.counters["objects"] = a.objects;
        state.counters["enemies"] = a.enemies;
        state.counters["returns"] = Returns;
    }
    state.SetLabel(target);
}

template <class Step>
void Timed(benchmark::State& state, Step step, const char* target) {
    if (!Ready(state)) return;
    std::chrono::nanoseconds worst{0}, worstCpu{0};
    for (auto _ : state) {
        const auto from = std::chrono::steady_clock::now();
        const auto cpuFrom = ThreadTime();
        step();
        worstCpu = std::max(worstCpu, ThreadTime() - cpuFrom);
        worst = std::max(worst, std::chrono::steady_clock::now() - from);
        if (!StillInPlay(state)) break;
    }
    Report(state, worst, worstCpu, target);
}

void BM_Logic(benchmark::State& state) {
    Timed(state, [] {
        Drive();
        kvKeyboardFrameCallback();
        UpdateInput();
        LogicPassesLeft = 1; // not the frame's last pass: nothing drawn
        RunGameLogicOnce();
        LogicPassesLeft = 0;
    }, "one pass");
}

void BM_Draw(benchmark::State& state) {
    Timed(state, [] {
        OpenFrameDraw();
        ResetLateDraw();
        DrawPauseFrame();
        FlushLateDraw();
        CloseFrameDraw();
        Device->clearCalls();
    }, "draw only");
}

void BM_Whole(benchmark::State& state) {
    Timed(state, [] { Frame(1); }, "target < 250 us");
}

void BM_WholeSixPasses(benchmark::State& state) {
    Timed(state, [] { Frame(kMaxLogicPasses); }, "target < 900 us");
}

// ---- the task profile ----

struct TaskTime {
    std::chrono::nanoseconds self{0};
    uint64_t runs = 0;
};
std::map<TaskFunc, TaskTime> TaskTimes;
// Time of the execs nested in the one running (children run inside their
// parent's exec), so each routine is charged its own time only.
std::vector<std::chrono::nanoseconds> Nested;

// The frame being timed: each routine's own time in it.
std::map<TaskFunc, std::chrono::nanoseconds> FrameTimes;

void TimeExec(Task* t, TaskFunc exec) {
    Nested.emplace_back(0);
    const auto from = std::chrono::steady_clock::now();
    exec(t);
    const auto spent = std::chrono::steady_clock::now() - from;
    const auto inner = Nested.back();
    Nested.pop_back();
    TaskTime& time = TaskTimes[exec];
    time.self += spent - inner;
    ++time.runs;
    FrameTimes[exec] += spent - inner;
    if (!Nested.empty()) Nested.back() += spent;
}

void BM_Tasks(benchmark::State& state) {
    if (!Ready(state)) return;
    TaskTimes.clear();
    int frames = 0;
    // The slowest frame, and the routine that took the most of it.
    std::chrono::nanoseconds slowest{0}, slowestTask{0};
    TaskFunc slowestBy = nullptr;
    int slowestFrame = 0;
    SetTaskExecHook(TimeExec);
    for (auto _ : state) {
        FrameTimes.clear();
        const auto from = std::chrono::steady_clock::now();
        Frame(1);
        const auto spent = std::chrono::steady_clock::now() - from;
        if (spent > slowest) {
            slowest = spent;
            slowestFrame = frames;
            slowestTask = std::chrono::nanoseconds{0};
            slowestBy = nullptr;
            for (const auto& [exec, time] : FrameTimes) {
                if (time > slowestTask) {
                    slowestTask = time;
                    slowestBy = exec;
                }
            }
        }
        ++frames;
        if (!StillInPlay(state)) break;
    }
    SetTaskExecHook(nullptr);
    std::vector<std::pair<TaskFunc, TaskTime>> top(TaskTimes.begin(), TaskTimes.end());
    std::sort(top.begin(), top.end(), [](const auto& a, const auto& b) { return a.second.self > b.second.self; });
    const FunctionNames& names = Names();
    std::printf("stage_frame: the %s's top tasks by own exec time over %d frames (us per frame, runs per frame)\n",
                Current->name, frames);
    std::string label;
    for (size_t i = 0; i < std::min<size_t>(5, top.size()); ++i) {
        const double us = static_cast<double>(top[i].second.self.count()) / 1000.0 / frames;
        const std::string name = names.nameOf(reinterpret_cast<const void*>(top[i].first));
        std::printf("  %zu. %-40s %8.2f us %6.1f\n", i + 1, name.c_str(), us,
                    static_cast<double>(top[i].second.runs) / frames);
        if (i == 0) label = "top: " + name;
    }
    if (slowestBy != nullptr) {
        std::printf("stage_frame: slowest frame %d: %.0f us, of which %s %.0f us\n", slowestFrame,
                    static_cast<double>(slowest.count()) / 1000.0,
                    names.nameOf(reinterpret_cast<const void*>(slowestBy)).c_str(),
                    static_cast<double>(slowestTask.count()) / 1000.0);
    }
    state.SetLabel(label);
}

// ---- the slowest passes ----

// Frames of six passes, each in processor time; prints the five slowest
// with their wall time, the three routines that took the most of each and
// what the frame spent outside every exec (wall time: reading the thread's
// processor time around every exec would cost more than most execs). Where
// the wall time is near the processor time, the frame was not preempted and
// the split holds.
void BM_SlowPasses(benchmark::State& state) {
    if (!Ready(state)) return;
    struct Slow {
        std::chrono::nanoseconds cpu{0}, wall{0};
        long faults = 0, switches = 0; // page faults, involuntary context switches
        int frame = 0;
        std::vector<std::pair<TaskFunc, std::chrono::nanoseconds>> top;
        std::chrono::nanoseconds outside{0};
    };
    std::vector<Slow> slowest, alone;
    int frames = 0;
    SetTaskExecHook(TimeExec);
    for (auto _ : state) {
        FrameTimes.clear();
        rusage before{}, after{};
        getrusage(RUSAGE_THREAD, &before);
        const auto wallFrom = std::chrono::steady_clock::now();
        const auto from = ThreadTime();
        Frame(kMaxLogicPasses);
        Slow s;
        s.cpu = ThreadTime() - from;
        s.wall = std::chrono::steady_clock::now() - wallFrom;
        getrusage(RUSAGE_THREAD, &after);
        s.faults = after.ru_minflt - before.ru_minflt + after.ru_majflt - before.ru_majflt;
        s.switches = after.ru_nivcsw - before.ru_nivcsw;
        s.frame = frames++;
        s.outside = s.wall;
        for (const auto& [exec, time] : FrameTimes) {
            s.top.emplace_back(exec, time);
            s.outside -= time;
        }
        std::sort(s.top.begin(), s.top.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
        s.top.resize(std::min<size_t>(3, s.top.size()));
        // A preempted frame's figures also hold what another program left
        // in the caches; the slowest of those that ran alone are kept apart.
        std::vector<Slow>& list = s.switches == 0 ? alone : slowest;
        list.push_back(std::move(s));
        std::sort(list.begin(), list.end(), [](const Slow& a, const Slow& b) { return a.cpu > b.cpu; });
        list.resize(std::min<size_t>(5, list.size()));
        if (!StillInPlay(state)) break;
    }
    SetTaskExecHook(nullptr);
    const FunctionNames& names = Names();
    std::printf("stage_frame: the slowest of %d frames of six passes in processor time, preempted ones last\n", frames);
    alone.insert(alone.end(), slowest.begin(), slowest.end());
    for (const Slow& s : alone) {
        std::printf("  frame %d: %.0f us cpu, %.0f us wall, %ld page faults, %ld preemptions, outside the execs %.0f us;",
                    s.frame, static_cast<double>(s.cpu.count()) / 1000.0, static_cast<double>(s.wall.count()) / 1000.0,
                    s.faults, s.switches, static_cast<double>(s.outside.count()) / 1000.0);
        for (const auto& [exec, time] : s.top) {
            std::printf(" %s %.0f us;", names.nameOf(reinterpret_cast<const void*>(exec)).c_str(),
                        static_cast<double>(time.count()) / 1000.0);
        }
        std::printf("\n");
    }
    if (!alone.empty() && alone[0].switches == 0) {
        state.counters["worst_cpu_us_alone"] = static_cast<double>(alone[0].cpu.count()) / 1000.0;
    }
}

void BM_FieldWhole(benchmark::State& state) {
    if (EnteredScene(state, kFirstField)) BM_Whole(state);
}
void BM_FieldTasks(benchmark::State& state) {
    if (EnteredScene(state, kFirstField)) BM_Tasks(state);
}
void BM_BossWhole(benchmark::State& state) {
    if (EnteredScene(state, kWaterFight)) BM_Whole(state);
}
void BM_BossTasks(benchmark::State& state) {
    if (EnteredScene(state, kWaterFight)) BM_Tasks(state);
}

// The game goes on from wherever the benchmark before left it, so a timed
// benchmark whose frame count followed the machine's speed (the library's
// own choice) timed other frames of play from run to run, in two modes far
// apart. Each plays a fixed count of frames, the same in every run, in
// windows: the median of the windows is the figure, their deviation its
// spread.
constexpr int kWindowFrames = 2000;
constexpr int kWindows = 5;
void TimedWindows(benchmark::internal::Benchmark* b) {
    b->Iterations(kWindowFrames)->Repetitions(kWindows)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_Logic)->Name("stage_frame/logic")->Apply(TimedWindows);
BENCHMARK(BM_Draw)->Name("stage_frame/draw")->Apply(TimedWindows);
BENCHMARK(BM_Whole)->Name("stage_frame/whole")->Apply(TimedWindows);
BENCHMARK(BM_WholeSixPasses)->Name("stage_frame/whole_6_passes")->Apply(TimedWindows);
BENCHMARK(BM_Tasks)->Name("stage_frame/tasks")->Iterations(kProfileFrames)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SlowPasses)->Name("stage_frame/slow_passes")->Iterations(kProfileFrames)->Unit(benchmark::kMicrosecond);

// The field and the fight come after the stage: each is entered once, from
// the one before it.
BENCHMARK(BM_FieldWhole)->Name("stage_frame/field/whole")->Apply(TimedWindows);
BENCHMARK(BM_FieldTasks)->Name("stage_frame/field/tasks")->Iterations(kProfileFrames)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BossWhole)->Name("stage_frame/boss/whole")->Apply(TimedWindows);
BENCHMARK(BM_BossTasks)->Name("stage_frame/boss/tasks")->Iterations(kProfileFrames)->Unit(benchmark::kMicrosecond);

} // namespace
