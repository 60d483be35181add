// Plays the data kit's mission on its test stage (level 1, act 0) in mission
// mode (game mode 10), headless, with a scripted stand-in for player 0: the
// mission files are loaded from the kit as a stage start loads them, and
// every logic pass runs as the game runs it in mode 10 (the mission frame
// update, the tasks, the collision checks). The stand-in walks to the start
// card, reads the briefing, presses the mission's switch, takes the three
// coins and reads the clear message.
//
//     kit_mission_run FOLDER [--draw]
//
// FOLDER is the working folder whose SYSTEM is the data kit (the save goes to
// its SAVEDATA). With --draw every pass is drawn into the OpenGL device of a
// 640 x 480 window and presented, and the frames of the start banner and of
// the clear banner, once each stands still, are saved into ZX_SHOT_DIR
// ("pass N: saved frame F (start banner)"). One line per event goes to stdout ("pass N: ..."), the
// objects as placed, the mission flag and the timer as they change; the run
// ends with "mission run: ok" or "FAULT: ..." lines and exit code 1.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/draw/late_draw.h"
#include "core/flow/main_loop.h"
#include "core/flow/save/save_file.h"
#include "core/flow/startup.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/paused_only_check.h"
#include "core/task.h"
#include "frontend/hud/counters.h"
#include "frontend/missions/mission_display.h"
#include "frontend/missions/missions.h"
#include "host/gfx/device.h"
#include "host/shot.h"
#include "objects/common/switches.h"
#include "player/collision/check_pass.h"
#include "player/collision/collision_info.h"
#include "platform/kv/callbacks.h"
#include "platform/kv/device.h"
#include "platform/kv/display.h"
#include "platform/kv/file_system.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/polygon_buffers.h"
#include "platform/kv/texture_manager.h"
#include "player/player_slots.h"
#include "support/drawing_window.h"
#include "support/fresh_game.h"

namespace {

constexpr int kMission = 1;              // tools/datakit/missions.py
constexpr int kTimerSwitch = 32 + 4;
constexpr uint32_t kDismiss = 0x0002;    // a button that closes a mission text
constexpr int kPassLimit = 4000;

int Pass = 0;
int Faults = 0;
Task* StandIn = nullptr;

void Fault(const std::string& what) {
    std::printf("FAULT: %s\n", what.c_str());
    ++Faults;
}

void StandInExec(Task* t) { RegisterCollision(t->work); }

// ---- drawing (--draw) ----

bool Draw = false;
int Presented = 0;

// The library's file system, texture table, matrices and work areas, as the
// program's start-up gives them.
alignas(32) FileSystemBlock KitFileSystem;
alignas(32) DirectoryRecord KitDirectories[712];
ManagedTexture KitTextures[2048];
Matrix MatrixStack[128];

bool OpenDrawing() {
    const char* const names[4] = {"KITMISSION", "KitMissionRun", "SYSTEM", "SAVEDATA"};
    if (!OpenRunDrawingDevice(names)) return false;
    kvFileSystemInit(8, &KitFileSystem, static_cast<uint32_t>(std::size(KitDirectories)), KitDirectories);
    kvInitTextureManager(KitTextures, static_cast<uint32_t>(std::size(KitTextures)));
    kvInitMatrixStack(MatrixStack, static_cast<int32_t>(std::size(MatrixStack)), 0);
    return true;
}

void CloseDrawing() {
    kvEndScene();
    kvDevReleasePolyBuffers();
    kvFreeVertexWork();
    kvFileSystemExit();
}

void SaveFrame(const char* what) {
    const uint32_t w = kvDeviceSetup.backBufferWidth, h = kvDeviceSetup.backBufferHeight;
    std::vector<uint32_t> pixels(size_t(w) * h);
    if (!kvGetDevice()->readPixels(0, 0, w, h, pixels.data()) ||
        !host::shot::writePng(host::shot::pathFor(static_cast<uint64_t>(Presented)), pixels.data(), w, h)) {
        Fault(std::string("the frame of the ") + what + " could not be saved");
        return;
    }
    std::printf("pass %d: saved frame %d (%s)\n", Pass, Presented, what);
}

// The banner standing still at the centre: its word slid out and held.
const Task* StillBanner(int form) {
    for (const Task* t = TaskListHeads[2]; t != nullptr; t = t->next)
        if (t->exec == MissionBannerTask && t->work->spareByteB == form && t->work->mode == 3 && t->work->workPtrA &&
            *(static_cast<const float*>(t->work->workPtrA) + 1) >= 64.0f)
            return t;
    return nullptr;
}

bool SavedStart = false, SavedClear = false;

struct Watch {
    uint8_t flag = 0;
    uint8_t timer = 0;
    uint8_t count = 0;
    uint8_t clearing = 0;
    bool placed[kMissionSetRecordCount] = {};
} seen;

void Report() {
    for (int i = 0; i < MissionSetRecordCount; ++i) {
        const Task* t = MissionSetRecords[i].status.task;
        if (t == nullptr || seen.placed[i]) continue;
        seen.placed[i] = true;
        const Vec3& p = t->work->position;
        std::printf("pass %d: placed record %d kind %u at %.1f %.1f %.1f\n", Pass, i,
                    MissionSetRecords[i].status.record->kind, p.x, p.y, p.z);
    }
    if (MissionBytes[kMission] != seen.flag) {
        seen.flag = MissionBytes[kMission];
        std::printf("pass %d: mission flag 0x%02x\n", Pass, seen.flag);
    }
    if (GetMissionTimerState() != seen.timer) {
        seen.timer = GetMissionTimerState();
        std::printf("pass %d: timer state %u at %d:%02d:%02d\n", Pass, seen.timer, MissionTime.minutes,
                    MissionTime.seconds, MissionTime.frames);
    }
    if (Missions.touchCounter != seen.count) {
        seen.count = Missions.touchCounter;
        std::printf("pass %d: count %u\n", Pass, seen.count);
    }
    if (MissionModeFlag != seen.clearing) {
        seen.clearing = MissionModeFlag;
        std::printf("pass %d: clear under way %u\n", Pass, seen.clearing);
    }
}

void Step() {
    ++Pass;
    if (Draw) {
        OpenFrameDraw();
        ResetLateDraw();
    }
    CountClearedMissions();
    MissionFrameUpdate();
    RunAllTasks();
    RunCollisionChecks();
    Report();
    GamePorts[0].pressed = 0;
    if (!Draw) return;
    FlushLateDraw();
    CloseFrameDraw();
    kvRunFrameCallbacks();
    kvEndScene();
    kvPresent();
    ++Presented;
    if (!SavedStart && StillBanner(MissionBannerForm::Start)) SavedStart = (SaveFrame("start banner"), true);
    if (!SavedClear && StillBanner(MissionBannerForm::Clear)) SavedClear = (SaveFrame("clear banner"), true);
    ProbePausedOnlyDisplays();
    kvClear();
    kvBeginScene();
}

// Walks the stand-in to a point in steps of 3 units a pass.
void WalkTo(float x, float y, float z) {
    Vec3& at = StandIn->work->position;
    for (int i = 0; i < 400; ++i) {
        const float dx = x - at.x, dy = y - at.y, dz = z - at.z;
        const float d2 = dx * dx + dy * dy + dz * dz;
        if (d2 <= 9.0f) {
            at = {x, y, z};
            Step();
            return;
        }
        const float k = 3.0f / __builtin_sqrtf(d2);
        at = {at.x + dx * k, at.y + dy * k, at.z + dz * k};
        Step();
    }
}

// Passes until the mission text window is gone, pressing to close it once
// it waits for a button; false when it never goes.
bool ReadText(const char* what) {
    for (int i = 0; i < 600; ++i) {
        if (GetMissionTextState() == MissionTextState::Gone) {
            std::printf("pass %d: %s read\n", Pass, what);
            return true;
        }
        const MissionTextWindow* w = GetMissionTextWindow();
        if (w != nullptr && w->state == MissionTextState::Hold && w->counter >= w->hold) GamePorts[0].pressed = kDismiss;
        Step();
    }
    Fault(std::string(what) + " never closed");
    return false;
}

int Run() {
    InstallTaskGameLink();
    if (Draw && !OpenDrawing()) {
        std::printf("FAULT: no drawing device\n");
        return 1;
    }
    StartFreshGame();
    if (Draw) {
        InitLateDraw();
        ResetDrawState();
    }
    GamePortPointers[0] = &GamePorts[0];
    SetCurrentCharacter(Character::Zibex);
    SetLevelAndAct(1, 0);
    GameMode = GameModeId::Mission;
    GameState = PlayState::Play;
    ClearPlayerSlotTables();
    StandIn = CreateTask(kTaskWork, 1, StandInExec);
    PlayerTaskWorks[0] = StandIn->work;
    static const CollisionEntry body = {0, kShapeSphere, 0, 0, 0, {0, 5, 0}, 5.0f, 0, 0, 0, {0, 0, 0}};
    InitCollision(StandIn, &body, 1, 0);

    // The calling order of a stage start in mode 10.
    FreeMissionSet();
    ReloadMissionSet();
    ResetMissionProgress();
    std::printf("mission run: %d mission placements\n", MissionSetRecordCount);
    if (MissionSetRecordCount == 0) Fault("the kit's mission files did not load");

    for (int i = 0; i < 10; ++i) Step();
    WalkTo(40.0f, 0.0f, 35.0f); // the start card
    for (int i = 0; i < 10 && !(MissionBytes[kMission] & kMissionRunning); ++i) Step();
    if (!(MissionBytes[kMission] & kMissionRunning)) Fault("the start card did not start the mission");
    for (int i = 0; i < 5; ++i) Step();
    ReadText("briefing");
    std::printf("pass %d: the mission's switch is pressed\n", Pass);
    SetSwitchFlag(kTimerSwitch, 1);
    for (int i = 0; i < 5; ++i) Step();
    if (GetMissionTimerState() != MissionTimerState::Counting) Fault("the time limit did not start");
    const float coins[3][3] = {{110.0f, 0.0f, 37.0f}, {150.0f, 0.0f, 41.0f}, {190.0f, 0.0f, 45.0f}};
    for (const auto& c : coins) {
        WalkTo(c[0], c[1], c[2]);
        for (int i = 0; i < 3; ++i) Step();
    }
    if (MissionModeFlag == 0) Fault("the third coin did not reach the goal");
    if (GetMissionTimerState() != MissionTimerState::Frozen) Fault("the goal did not stop the time limit");
    for (int i = 0; i < 40; ++i) Step();
    ReadText("clear message");
    for (int i = 0; i < 20 && Pass < kPassLimit; ++i) Step();
    if (!(MissionBytes[kMission] & kMissionClearedBit)) Fault("the mission is not marked cleared");
    if (MissionModeFlag != 0) Fault("the clear sequence did not end");

    const std::string save = [] {
        std::FILE* f = std::fopen("SAVEDATA/ZibexDX01.zbx", "rb");
        std::string s;
        if (f == nullptr) return s;
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) s.append(buffer, n);
        std::fclose(f);
        return s;
    }();
    if (save.size() <= 1184 + kMission) {
        Fault("no save was written");
    } else {
        std::printf("save: mission flag 0x%02x\n", static_cast<uint8_t>(save[1184 + kMission]));
        if (!(static_cast<uint8_t>(save[1184 + kMission]) & kMissionClearedBit)) Fault("the save lacks the clear");
    }
    if (Draw && !SavedStart) Fault("the start banner never stood still on a drawn frame");
    if (Draw && !SavedClear) Fault("the clear banner never stood still on a drawn frame");
    if (GameHeapRejectedFrees() != 0) Fault("the game heap rejected frees");
    FreeMissionSet();
    DestroyAllTasks();
    if (Draw) CloseDrawing();
    std::printf(Faults == 0 ? "mission run: ok\n" : "mission run: %d faults\n", Faults);
    return Faults == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || (argc > 2 && std::strcmp(argv[2], "--draw") != 0)) {
        std::fprintf(stderr, "usage: kit_mission_run FOLDER [--draw]   (FOLDER: the working folder whose SYSTEM is "
                             "the data kit)\n");
        return 2;
    }
    Draw = argc > 2;
    if (chdir(argv[1]) != 0) {
        std::fprintf(stderr, "kit_mission_run: cannot enter %s\n", argv[1]);
        return 2;
    }
    return FailOnUndrawn(Run());
}
