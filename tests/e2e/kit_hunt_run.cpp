// Plays Brakklod's hunt on the data kit: Vinecrypt act 1 (level 7, act 1),
// one of the acts where he looks for three targets, headless, through the
// game-mode table. The act is the stage's own: its land (the floor of the
// hunt, with its band of soft ground), its object list, its level tasks, and
// Brakklod's own set file of the kit (tools/datakit/hunt.py): a carrier for
// every id the hunt may draw, six buried pieces under the soft ground and
// hover orbs for the rest. His digging comes with event flag 281, as a saved
// game's progress gives it.
//
// A scripted pad plays him as a player would: each pass it asks the radar for
// the nearest target that has reported its position (what the beeps tell a
// player) and steers the stick to it; at a buried target it stops and digs,
// at an orb it punches. The run fails unless all three targets are found,
// the stage stays until 60 passes after the third, and then clears with
// Brakklod put down at the last find.
//
//     kit_hunt_run FOLDER [--start-frame N] [--buried]
//
// FOLDER is the working folder whose SYSTEM is the data kit. One line per
// find and per 30 passes goes to stdout; the run ends with "hunt run: ok" or
// "FAULT: ..." lines and exit code 1.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "characters/brakklod/brakklod.h"
#include "core/bind/data_modules.h"
#include "core/bind/land_records.h"
#include "core/bind/startup_binding.h"
#include "core/flow/game_binding.h"
#include "core/draw/late_draw.h"
#include "core/draw/scene_state.h"
#include "core/flow/game_mode.h"
#include "core/flow/game_state.h"
#include "core/flow/main_loop.h"
#include "core/flow/stage.h"
#include "core/flow/startup.h"
#include "core/frame.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/level_state.h"
#include "core/message/message_window.h"
#include "core/settings.h"
#include "core/paused_only_check.h"
#include "core/task.h"
#include "enemies/kinds/uni.h"
#include "events/event_runtime.h"
#include "frontend/hud/hud.h"
#include "frontend/screens/result.h"
#include "host/gfx/recording_device.h"
#include "host/input/input.h"
#include "objects/object_lists.h"
#include "objects/set_manager.h"
#include "platform/kv/controller_ports.h"
#include "platform/kv/device.h"
#include "platform/kv/file_system.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/texture_manager.h"
#include "player/land/land_table.h"
#include "player/player_slots.h"
#include "support/fresh_game.h"

namespace {

constexpr int kHuntLevel = Level::Vinecrypt, kHuntAct = 1;
constexpr int32_t kDigUpgradeFlag = 281;
constexpr int kStepLimit = 6000;
constexpr int kClearWait = 60;          // passes between the third find and the clear
constexpr float kDigReach = 6.0f;       // how near the buried piece he stops to dig
constexpr float kPunchReach = 11.0f;    // how near an orb he stops to punch
constexpr int kPunchEvery = 14;         // passes between punches
constexpr float kTurn = 65536.0f / 6.2831853f;

std::vector<std::string> faults;
void Fault(const std::string& what) { faults.push_back(what); }

// The game as the program binds it: the stage's land, list and tasks.
bool InstallGame() {
    InstallGameBinding();
    RunStartupInitialisers();
    BindStageDataAtClipLevel(Settings.clipLevel);
    return AreDataModulesLoaded() && LandTableSlots[kHuntLevel * kLandActCount + kHuntAct] != nullptr;
}

Matrix MatrixStack[128];
alignas(32) FileSystemBlock KitFileSystem;
alignas(32) DirectoryRecord KitDirectories[712];
ManagedTexture KitTextures[2048];

void SetUpGame(host::gfx::RecordingDevice* device) {
    kvSetDevice(device);
    kvFileSystemInit(8, &KitFileSystem, static_cast<uint32_t>(std::size(KitDirectories)), KitDirectories);
    kvInitTextureManager(KitTextures, static_cast<uint32_t>(std::size(KitTextures)));
    kvInitMatrixStack(MatrixStack, static_cast<int32_t>(std::size(MatrixStack)), 0);
    StartFreshGame();
    SetEventFlag(kDigUpgradeFlag);
    SetCurrentCharacter(Character::Brakklod);
    SetLevelAndAct(kHuntLevel, kHuntAct);
    ResetPlayState();
    InitLateDraw();
    ResetDrawState();
    SetGameMode(GameModeId::StoryStage);
}

// ---- the pad ----

struct Pad {
    float stickAngle = 0.0f; // world direction to go, radians (0 toward +x, a quarter turn toward +z)
    bool stick = false;
    uint32_t buttons = 0;
    uint32_t lastHeld = 0;
};
Pad pad;

// The pad's stick is turned by the camera's yaw into the player's frame: the
// stick is set so that it comes out as the wanted world direction.
void ApplyPad() {
    PadState* port = GamePortPointers[0];
    if (port == nullptr) return;
    port->x1 = port->y1 = 0;
    if (pad.stick) {
        const float camera = CameraView ? static_cast<float>(CameraView->rotation.y) / kTurn : 0.0f;
        const float a = pad.stickAngle + camera;
        port->x1 = static_cast<int16_t>(std::lround(127.0f * std::cos(a)));
        port->y1 = static_cast<int16_t>(std::lround(127.0f * std::sin(a)));
    }
    port->previous = pad.lastHeld;
    port->pressed = pad.buttons & ~pad.lastHeld;
    port->released = pad.lastHeld & ~pad.buttons;
    port->held = pad.buttons;
    port->heldNot = ~pad.buttons;
    pad.lastHeld = pad.buttons;
}

// ---- the player following the radar ----

struct Seen {
    int passes = 0;
    int foundAt[3] = {-1, -1, -1};     // the pass of each find, in order
    uint32_t foundIds[3] = {};
    int clearedAt = -1;                // the pass the hunt ended
    int digs = 0;                      // passes in the dig modes
    int punches = 0;
    int lastPunch = -100;
    uint32_t lastCount = 0;
} seen;

const HuntTargetRecord* RecordAt(const Vec3& p) {
    for (const HuntTargetRecord& r : HuntTargets)
        if (!r.found && r.positionSet && r.position.x == p.x && r.position.y == p.y && r.position.z == p.z) return &r;
    return nullptr;
}

void Drive() {
    pad.stick = false;
    pad.buttons = 0;
    const TaskWork* tw = PlayerTaskWorks[0];
    if (tw == nullptr || HuntFoundCount >= 3) return;
    const int mode = tw->mode;
    // Digging and the punch run on their own.
    if (mode >= 19 && mode <= 23) return;
    Vec3 goal{};
    float distance = 0.0f;
    if (!NearestHuntTarget(&tw->position, &goal, &distance)) {
        // Nothing on the radar yet: on along the course.
        pad.stick = true;
        pad.stickAngle = 0.0f;
        return;
    }
    const HuntTargetRecord* r = RecordAt(goal);
    const bool buried = r && (r->id & 0xF0) == 0x20;
    const float dx = goal.x - tw->position.x, dz = goal.z - tw->position.z;
    const float across = std::sqrt(dx * dx + dz * dz);
    if (across > (buried ? kDigReach : kPunchReach)) {
        pad.stick = true;
        pad.stickAngle = std::atan2(dz, dx);
        return;
    }
    const uint32_t attack = ButtonRoleMasks[ButtonRole::Attack], jump = ButtonRoleMasks[ButtonRole::Jump];
    if (buried) {
        // Standing still: attack held and jump pressed together dig.
        if (mode == 1) pad.buttons = attack | jump;
        return;
    }
    if (seen.passes - seen.lastPunch >= kPunchEvery && (mode == 1 || mode == 2)) {
        pad.buttons = attack;
        seen.lastPunch = seen.passes;
        ++seen.punches;
    }
}

void Watch() {
    const TaskWork* tw = PlayerTaskWorks[0];
    if (tw == nullptr) return;
    ++seen.passes;
    if (tw->mode >= 19 && tw->mode <= 21) ++seen.digs;
    while (seen.lastCount < HuntFoundCount && seen.lastCount < 3) {
        const HuntTargetRecord* found = nullptr;
        for (const HuntTargetRecord& r : HuntTargets) {
            bool before = false;
            for (uint32_t i = 0; i < seen.lastCount; ++i) before = before || seen.foundIds[i] == r.id;
            if (r.found && !before) found = &r;
        }
        const uint32_t id = found ? found->id : 0;
        const Vec3 carrier = found ? found->position : Vec3{};
        seen.foundIds[seen.lastCount] = id;
        seen.foundAt[seen.lastCount] = seen.passes;
        std::printf("kit hunt: pass %d found target 0x%02x at %.1f %.1f %.1f (mode %d), its carrier at %.1f %.1f "
                    "%.1f\n",
                    seen.passes, id, tw->position.x, tw->position.y, tw->position.z, tw->mode, carrier.x, carrier.y,
                    carrier.z);
        ++seen.lastCount;
    }
    if (seen.clearedAt < 0 && seen.lastCount >= 3 && !HuntActive) {
        seen.clearedAt = seen.passes;
        std::printf("kit hunt: pass %d the hunt ended; Brakklod at %.1f %.1f %.1f, clear point %.1f %.1f %.1f\n",
                    seen.passes, tw->position.x, tw->position.y, tw->position.z, HuntClearPoint.x, HuntClearPoint.y,
                    HuntClearPoint.z);
    }
    if (seen.passes % 30 == 0) {
        std::printf("kit hunt: pass %d position %.1f %.1f %.1f mode %d found %u\n", seen.passes, tw->position.x,
                    tw->position.y, tw->position.z, tw->mode, HuntFoundCount);
    }
}

bool ResultShown() {
    for (int32_t list = 0; list < kTaskListCount; ++list)
        for (Task* t = TaskListHeads[list]; t != nullptr; t = t->next)
            if (t->exec == HudTaskDisplay) return true;
    return false;
}

// --start-frame N: the frame counter when the run starts, which decides how
// many draws the hunt discards before it picks the ids. --buried: stop after
// the draw (exit code 3) unless the second target is a buried one.
uint32_t startFrame = 0;
bool needBuried = false;

int Run() {
    host::gfx::RecordingDevice recording;
    host::input::ScopedScriptedInput input;
    if (!InstallGame()) {
        std::printf("FAULT: the kit's libraries or the act's land did not load\n");
        return 1;
    }
    SetUpGame(&recording);
    FrameCount = startFrame;
    bool playing = false;
    bool resultShown = false;
    int steps = 0;
    for (; steps < kStepLimit; ++steps) {
        input.script.releaseAllKeys();
        kvKeyboardFrameCallback();
        UpdateInput();
        playing = playing || (GameMode == GameModeId::StoryStage && GameState == PlayState::Play);
        if (playing) Drive();
        ApplyPad();
        GameModeStep();
        EV_FlushPvmRelease();
        ReleaseClosedMessageWindows();
        ProbePausedOnlyDisplays();
        ++FrameCount;
        if (playing) Watch();
        if (seen.passes == 1) {
            std::printf("kit hunt: start frame %u, ids 0x%02x 0x%02x 0x%02x, hunt %s\n", startFrame, HuntTargets[0].id,
                        HuntTargets[1].id, HuntTargets[2].id, HuntActive ? "on" : "off");
            if (needBuried && (HuntTargets[1].id & 0xF0) != 0x20) {
                std::printf("kit hunt: the draw has no buried target\n");
                return 3;
            }
        }
        if (seen.clearedAt >= 0 && ResultShown()) {
            resultShown = true;
            break;
        }
    }
    std::printf("hunt: %d passes, found %u, digs %d, punches %d, clear after %d passes\n", seen.passes,
                HuntFoundCount, seen.digs, seen.punches,
                seen.clearedAt >= 0 && seen.foundAt[2] >= 0 ? seen.clearedAt - seen.foundAt[2] : -1);
    const TaskWork* tw = PlayerTaskWorks[0];
    if (!playing) Fault("the stage never started");
    if (tw == nullptr || PlayerCharacterOf(tw) != Character::Brakklod) Fault("the stage's player is not Brakklod");
    if (HuntFoundCount < 3) Fault("only " + std::to_string(HuntFoundCount) + " targets were found");
    bool dug = false, broken = false;
    for (uint32_t id : seen.foundIds) {
        dug = dug || (id & 0xF0) == 0x20;
        broken = broken || (id & 0xF0) == 0x10 || (id & 0xF0) == 0x40;
    }
    if (!broken) Fault("no target was broken out of its orb");
    if ((HuntTargets[1].id & 0xF0) == 0x20 && !dug) Fault("the buried target was not dug up");
    if (seen.clearedAt < 0) Fault("the stage did not clear after the third find");
    if (seen.clearedAt >= 0 && seen.clearedAt - seen.foundAt[2] < kClearWait)
        Fault("the stage cleared " + std::to_string(seen.clearedAt - seen.foundAt[2]) + " passes after the third find");
    if (!resultShown) Fault("the clear showed no result");
    if (tw != nullptr && seen.clearedAt >= 0) {
        const float dx = tw->position.x - HuntClearPoint.x, dz = tw->position.z - HuntClearPoint.z;
        if (std::sqrt(dx * dx + dz * dz) > 20.0f) Fault("Brakklod was not put down at the last find");
    }
    if (GameHeapRejectedFrees() != 0) Fault("the game heap rejected frees");
    kvReleaseKeyboard();
    kvSetDevice(nullptr);
    ReleaseLandTable(kHuntLevel, kHuntAct);
    kvFileSystemExit();
    for (const std::string& f : faults) std::printf("FAULT: %s\n", f.c_str());
    if (faults.empty()) std::printf("hunt run: ok\n");
    return faults.empty() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    InstallTaskGameLink();
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--start-frame" && i + 1 < argc) {
            startFrame = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        } else if (a == "--buried") {
            needBuried = true;
        } else {
            argc = 0;
        }
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: kit_hunt_run FOLDER [--start-frame N] [--buried]   (the working folder whose "
                             "SYSTEM is the data kit)\n");
        return 2;
    }
    if (chdir(argv[1]) != 0) {
        std::fprintf(stderr, "kit_hunt_run: cannot enter %s\n", argv[1]);
        return 2;
    }
    return FailOnUndrawn(Run());
}
