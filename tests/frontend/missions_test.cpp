#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/flow/game_mode.h"
#include "core/flow/game_state.h"
#include "core/flow/main_loop.h"
#include "core/flow/save/save_file.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/message/fonts.h"
#include "core/task.h"
#include "enemies/kinds/spinna.h"
#include "frontend/missions/mission_display.h"
#include "frontend/missions/mission_fish.h"
#include "frontend/missions/mission_objects.h"
#include "frontend/missions/mission_texts.h"
#include "frontend/missions/missions.h"
#include "objects/common/balloon.h"
#include "objects/common/switches.h"
#include "player/camera/camera.h"
#include "player/collision/check_pass.h"
#include "player/collision/collision_info.h"
#include "platform/kv/device.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/texture_manager.h"
#include "player/player_slots.h"
#include "stages/common/box_models.h"
#include "support/fresh_game.h"
#include "support/late_draw_fixture.h"
#include "support/test_temp_folder.h"

namespace {

// ---- file images, written from the file layout ----

struct Placement {
    uint16_t kind;
    float x, y, z;
    uint8_t params[12]; // the parameter record
    float scale = 1.0f;
};

void PutU16(std::string& s, size_t at, uint16_t v) {
    s[at] = static_cast<char>(v & 0xFF);
    s[at + 1] = static_cast<char>(v >> 8);
}
void PutF32(std::string& s, size_t at, float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(u >> (8 * i));
}

std::string SetImage(const std::vector<Placement>& p, int16_t count) {
    std::string s(32 + 32 * p.size(), '\0');
    PutU16(s, 0, static_cast<uint16_t>(count));
    for (size_t i = 0; i < p.size(); ++i) {
        const size_t r = 32 + 32 * i;
        PutU16(s, r, p[i].kind);
        PutF32(s, r + 8, p[i].x);
        PutF32(s, r + 12, p[i].y);
        PutF32(s, r + 16, p[i].z);
        PutF32(s, r + 20, p[i].scale);
        PutF32(s, r + 24, p[i].scale);
        PutF32(s, r + 28, p[i].scale);
    }
    return s;
}
std::string SetImage(const std::vector<Placement>& p) { return SetImage(p, static_cast<int16_t>(p.size())); }

std::string ParamImage(const std::vector<Placement>& p) {
    std::string s(32, '\0');
    for (const Placement& e : p) s.append(reinterpret_cast<const char*>(e.params), 12);
    return s;
}

bool Read(const std::string& set, const std::string& prm, int32_t* n) {
    static SetFileEntry records[kMissionSetRecordCount];
    static MissionParamEntry entries[kMissionSetRecordCount];
    return ReadMissionSetFiles({reinterpret_cast<const uint8_t*>(set.data()), static_cast<uint32_t>(set.size())},
                               {reinterpret_cast<const uint8_t*>(prm.data()), static_cast<uint32_t>(prm.size())},
                               records, entries, n);
}

// Mission object kinds.
constexpr uint16_t kStartCard = 0, kGoal = 1, kCoin = 4, kTimer = 10;
// State bytes: exists while its mission runs (1) or while it does not (0).
constexpr uint8_t kWhileRunning = 1, kWhileNotRunning = 0;
constexpr uint8_t kMissionList = 1;
constexpr uint8_t kMission = 7;

Placement At(uint16_t kind, float x, uint8_t state, uint8_t b4 = 0, uint8_t b5 = 0, uint8_t b6 = 0, uint8_t b7 = 0) {
    return {kind, x, 0.0f, 0.0f, {kMission, state, kMissionList, 0, b4, b5, b6, b7, 0xFF, 0xFF, 0, 0}};
}

// ---- the hostile files ----

TEST(MissionFiles, AGoodPairIsReadFieldByField) {
    std::vector<Placement> p = {At(kCoin, 12.5f, kWhileRunning, 1, 3), At(kGoal, -40.0f, kWhileRunning, 1)};
    p[1].params[0] = 59;
    int32_t n = -1;
    ASSERT_TRUE(Read(SetImage(p), ParamImage(p), &n));
    EXPECT_EQ(n, 2);
}

TEST(MissionFiles, BadFilesAreRefused) {
    const std::vector<Placement> two = {At(kCoin, 0, 1), At(kCoin, 0, 1)};
    const std::string set = SetImage(two), prm = ParamImage(two);
    std::vector<Placement> badMission = two;
    badMission[1].params[0] = 60;
    std::vector<Placement> badSelector = two;
    badSelector[0].params[2] = 2;
    std::vector<Placement> clipBits = two;
    clipBits[1].kind = 0x1004;
    struct Case {
        const char* what;
        std::string set, prm;
    } cases[] = {
        {"empty placement file", "", prm},
        {"placement header cut", set.substr(0, 31), prm},
        {"parameter header cut", set, prm.substr(0, 20)},
        {"count past the placements", SetImage(two, 3), ParamImage({At(kCoin, 0, 1), At(kCoin, 0, 1), At(kCoin, 0, 1)})},
        {"negative count", SetImage(two, -1), prm},
        {"count beyond 512", SetImage(two, 513), prm},
        {"last placement cut", set.substr(0, set.size() - 1), prm},
        {"parameters short of the count", set, prm.substr(0, prm.size() - 12)},
        {"mission number 60", SetImage(badMission), ParamImage(badMission)},
        {"selector 2", SetImage(badSelector), ParamImage(badSelector)},
        {"kind with clip bits", SetImage(clipBits), ParamImage(clipBits)},
    };
    for (const Case& c : cases) {
        int32_t n = -1;
        EXPECT_FALSE(Read(c.set, c.prm, &n)) << c.what;
        EXPECT_EQ(n, 0) << c.what;
    }
}

// ---- placements on a stage ----

class MissionMode : public test_support::LateDrawFixture {
protected:
    void SetUp() override {
        LateDrawFixture::SetUp();
        folder.enter();
        StartFreshGame();
        GamePortPointers[0] = &GamePorts[0];
        GamePorts[0] = {};
        GameMode = GameModeId::Mission;
        GameState = PlayState::Play;
        SetCurrentCharacterOnly(Character::Zibex);
        CurrentLevel = Level::Tidemarl;
        CurrentAct = 0;
        std::memset(MissionBytes, 0, sizeof MissionBytes);
        MissionTime = {};
        MissionCount = {};
        ClearPlayerSlotTables();
        player = CreateTask(kTaskWork, 1, PlayerExec);
        PlayerTaskWorks[0] = player->work;
        static const CollisionEntry body = {0, kShapeSphere, 0, 0, 0, {0, 0, 0}, 3.0f, 0, 0, 0, {0, 0, 0}};
        InitCollision(player, &body, 1, 0);
        ResetCollisionLists();
    }
    void TearDown() override {
        FreeMissionSet();
        ResetMissionProgress();
        CloseMissionCard();
        DestroyAllTasks();
        ClearPlayerSlotTables();
        GamePorts[0] = {};
        GameMode = GameModeId::Start;
        LateDrawFixture::TearDown();
    }
    static void PlayerExec(Task* t) { RegisterCollision(t->work); }

    void Install(const std::vector<Placement>& p) {
        folder.write("SYSTEM/SetMi0100Z.bin", SetImage(p));
        folder.write("SYSTEM/PrmMi0100Z.bin", ParamImage(p));
        FreeMissionSet();
        ReloadMissionSet();
        ResetMissionProgress();
    }
    // One logic pass as the game runs it in mission mode.
    void Pass() {
        CountClearedMissions();
        MissionFrameUpdate();
        RunAllTasks();
        RunCollisionChecks();
    }
    void MoveTo(float x) { player->work->position = {x, 0.0f, 0.0f}; }
    Task* TaskOf(int record) { return MissionSetRecords[record].status.task; }
    bool Placed(int record) { return (MissionSetRecords[record].status.flags & kSetStatusAlive) != 0; }

    TempFolder folder;
    Task* player = nullptr;
};

TEST_F(MissionMode, TheStageFilesLoadAndAMissingFileLeavesNone) {
    Install({At(kCoin, 10.0f, kWhileRunning, 1, 3), At(kStartCard, 0.0f, kWhileNotRunning)});
    ASSERT_EQ(MissionSetRecordCount, 2);
    EXPECT_EQ(MissionSetRecords[0].status.record->position.x, 10.0f);
    EXPECT_EQ(MissionSetRecords[0].params->argument[1], 3);
    EXPECT_EQ(MissionSetRecords[1].status.flags, kSetStatusLoaded);
    std::filesystem::remove(folder.path() / "SYSTEM" / "PrmMi0100Z.bin");
    FreeMissionSet();
    ReloadMissionSet();
    EXPECT_EQ(MissionSetRecordCount, 0);
}

// The spawner places by the state byte against the mission's running bit and
// by range: 800 units by default, anywhere for a no-range kind.
TEST_F(MissionMode, TheActsMissionCameraFileIsInstalledAndFreed) {
    std::string cam(128, '\0');
    cam[0] = 1; // one zone
    folder.write("SYSTEM/CamMi0100Z.bin", cam);
    Install({At(kCoin, 0.0f, kWhileRunning)});
    EXPECT_EQ(MissionCameraFile.count, 1);
    FreeMissionSet();
    EXPECT_EQ(MissionCameraFile.count, 0);
    cam[0] = 2; // a zone more than the file holds
    folder.write("SYSTEM/CamMi0100Z.bin", cam);
    ReloadMissionSet();
    EXPECT_EQ(MissionCameraFile.count, 0);
    EXPECT_EQ(MissionSetRecordCount, 1) << "the placements load without their camera file";
}

// A timed mission that runs out: the time-over banner, its objects removed
// and placed anew, the mission still started. The coin under the player is
// touched before the switch, so the mission is already the current one when
// the limit starts: the trigger must not remove itself with the others.
TEST_F(MissionMode, ATimeLimitRunsOutAndTheMissionCanBeTriedAgain) {
    Install({At(kTimer, 0.0f, kWhileRunning, 4, 0, 0, 30), At(kCoin, 0.0f, kWhileRunning, 1, 3),
             At(kCoin, 50.0f, kWhileRunning, 1, 3)});
    MissionBytes[kMission] = kMissionRunning;
    for (int i = 0; i < 5; ++i) Pass();
    EXPECT_EQ(Missions.touchCounter, 1) << "the coin under the player";
    EXPECT_EQ(GetMissionTimerState(), MissionTimerState::Off) << "waits for its switch";
    SetSwitchFlag(36, 1);
    Pass();
    EXPECT_EQ(GetMissionTimerState(), MissionTimerState::StartRequested);
    EXPECT_EQ(Missions.currentMission, kMission);
    EXPECT_EQ(Missions.touchCounter, 0);
    Pass(); // the mission's objects die
    Pass(); // and are placed anew
    ASSERT_TRUE(Placed(2));
    Task* coin = TaskOf(2);
    const uint8_t placedBefore = MissionSetRecords[2].status.spawnCount;
    int passes = 2;
    while (GetMissionTimerState() != MissionTimerState::RanOut && passes < 100) {
        Pass();
        ++passes;
    }
    EXPECT_EQ(passes, 32) << "30 frames after the start pass and the pass of 0:00:00";
    Pass();
    EXPECT_EQ(GetSwitchFlag(36), 0);
    bool timeOver = false;
    for (Task* t = TaskListHeads[2]; t != nullptr; t = t->next) timeOver |= t->exec == ShowMissionTimeOver;
    EXPECT_TRUE(timeOver);
    EXPECT_EQ(coin->exec, DestroyTask);
    EXPECT_EQ(Missions.currentMission, kNoMission);
    Pass();
    Pass();
    EXPECT_TRUE(Placed(2));
    EXPECT_EQ(MissionSetRecords[2].status.spawnCount, placedBefore + 1) << "placed anew";
    EXPECT_EQ(MissionBytes[kMission], kMissionRunning);
}

TEST_F(MissionMode, TheSpawnerRespectsStateAndRange) {
    Install({At(kCoin, 799.0f, kWhileRunning), At(kCoin, 801.0f, kWhileRunning),
             At(kStartCard, 5000.0f, kWhileNotRunning)});
    MoveTo(0.0f);
    Pass();
    EXPECT_FALSE(Placed(0));
    EXPECT_FALSE(Placed(1));
    EXPECT_TRUE(Placed(2)) << "a start card is placed anywhere while its mission is not started";
    EXPECT_EQ(MissionSetRecords[2].status.rangeSq, 0.0f) << "a no-range placement never ranges out";

    MissionBytes[kMission] = kMissionRunning;
    Pass();
    EXPECT_TRUE(Placed(0));
    EXPECT_FALSE(Placed(1)) << "beyond 800 units";
    EXPECT_EQ(MissionSetRecords[0].status.rangeSq, 640100.0f);
    EXPECT_EQ(IsMissionSetRecord(TaskOf(0)->status), 1);
    EXPECT_EQ(TaskOf(0)->work->position.x, 799.0f);
    MissionBytes[kMission] = 0;
    Pass();
    EXPECT_FALSE(Placed(0)) << "a placement for a running mission goes when it stops";
}

TEST_F(MissionMode, GatesWaitForTheSwitchTheLinkAndTheCountdown) {
    std::vector<Placement> p = {At(kCoin, 0.0f, kWhileRunning), At(kCoin, 0.0f, kWhileRunning),
                                At(kCoin, 0.0f, kWhileRunning)};
    p[0].params[1] = kMissionStateWaitsSwitch;
    p[0].params[10] = 4; // switch flag 36
    p[1].params[1] = kMissionStateWaitsLink;
    p[1].params[8] = 0x80; // mission placement 2
    p[1].params[9] = 0x02;
    p[2].params[3] = 2;    // re-appears after two polls
    Install(p);
    MissionBytes[kMission] = kMissionRunning;
    Pass();
    Task* switched = TaskOf(0);
    Task* linked = TaskOf(1);
    Task* delayed = TaskOf(2);
    ASSERT_NE(switched, nullptr);
    EXPECT_EQ(IsMissionObjectReady(switched), 0);
    SetSwitchFlag(36, 1);
    EXPECT_EQ(IsMissionObjectReady(switched), 1);

    EXPECT_EQ(IsMissionObjectReady(linked), 0);
    MissionSetRecords[2].status.flags |= kMissionRecordLinkState;
    EXPECT_EQ(IsMissionObjectReady(linked), 1);

    MissionSetRecords[2].status.userByte = 2;
    EXPECT_EQ(IsMissionObjectReady(delayed), 0);
    EXPECT_EQ(IsMissionObjectReady(delayed), 0);
    EXPECT_EQ(IsMissionObjectReady(delayed), 1);

    EXPECT_EQ(IsMissionObjectReady(player), 1) << "not a mission placement";
    EXPECT_EQ(IsMissionObjectEnabled(player), 1);
    EXPECT_EQ(IsMissionObjectEnabled(delayed), 1);
    MissionBytes[kMission] = 0;
    EXPECT_EQ(IsMissionObjectEnabled(delayed), 0);
    SetSwitchFlag(36, 0);
}

// The whole run: the card starts the mission, three coins count up to the
// goal, and the clear marks the mission and writes the save.
TEST_F(MissionMode, CardCoinsGoalAndClearWriteTheSave) {
    Install({At(kStartCard, 0.0f, kWhileNotRunning), At(kCoin, 100.0f, kWhileRunning, 1, 3),
             At(kCoin, 200.0f, kWhileRunning, 1, 3), At(kCoin, 300.0f, kWhileRunning, 1, 3)});
    MoveTo(0.0f);
    for (int i = 0; i < 8; ++i) Pass();
    EXPECT_EQ(MissionBytes[kMission], kMissionRunning | kMissionRevealed);
    std::string save = folder.read("SAVEDATA/ZibexDX01.zbx");
    ASSERT_GT(save.size(), 1184u + kMission);
    EXPECT_EQ(static_cast<uint8_t>(save[1184 + kMission]), kMissionRunning | kMissionRevealed);
    EXPECT_EQ(GetMissionTextState(), MissionTextState::FadeIn) << "the briefing opens";

    // The briefing holds 160 frames, then a button closes it.
    for (int i = 0; i < 200; ++i) Pass();
    GamePorts[0].pressed = 0x02;
    Pass();
    GamePorts[0].pressed = 0;
    for (int i = 0; i < 20; ++i) Pass();
    EXPECT_EQ(GetMissionTextState(), MissionTextState::Gone);

    for (float x : {100.0f, 200.0f}) {
        MoveTo(x);
        for (int i = 0; i < 3; ++i) Pass();
    }
    EXPECT_EQ(Missions.touchCounter, 2);
    EXPECT_EQ(MissionCount.count, 2);
    EXPECT_EQ(MissionModeFlag, 0);
    MoveTo(300.0f);
    for (int i = 0; i < 3; ++i) Pass();
    EXPECT_EQ(MissionModeFlag, 1) << "the third coin reaches the goal";
    EXPECT_EQ(Missions.currentMission, kMission);

    for (int i = 0; i < 25; ++i) Pass();
    EXPECT_EQ(MissionBytes[kMission], kMissionClearedBit | kMissionRevealed);
    save = folder.read("SAVEDATA/ZibexDX01.zbx");
    EXPECT_EQ(static_cast<uint8_t>(save[1184 + kMission]), kMissionClearedBit | kMissionRevealed);

    // The clear text, then the sequence ends.
    for (int i = 0; i < 200; ++i) Pass();
    GamePorts[0].pressed = 0x04;
    Pass();
    GamePorts[0].pressed = 0;
    for (int i = 0; i < 40; ++i) Pass();
    EXPECT_EQ(MissionModeFlag, 0);
    EXPECT_EQ(Missions.currentMission, kNoMission);
    EXPECT_EQ(Missions.clearedCount, 1);
}

// Objects draw at the end of their own pass: the task lists call no display
// during play.
std::vector<const Task*> ShownTasks;
void CountShown(Task* task) { ShownTasks.push_back(task); }

TEST_F(MissionMode, PlacedCoinsDrawEveryPassOfPlay) {
    Install({At(kStartCard, 0.0f, kWhileNotRunning), At(kCoin, 100.0f, kWhileRunning, 1, 3),
             At(kCoin, 200.0f, kWhileRunning, 1, 3), At(kCoin, 300.0f, kWhileRunning, 1, 3)});
    MoveTo(0.0f);
    for (int i = 0; i < 8; ++i) Pass();
    for (int i = 0; i < 200; ++i) Pass();
    GamePorts[0].pressed = 0x02;
    Pass();
    GamePorts[0].pressed = 0;
    for (int i = 0; i < 20; ++i) Pass();
    ASSERT_EQ(GetMissionTextState(), MissionTextState::Gone);

    std::vector<const Task*> coins;
    for (Task* head : TaskListHeads) {
        for (Task* t = head; t != nullptr; t = t->next) {
            if (t->work == nullptr || t->display == nullptr || t->exec == DestroyTask) continue;
            const float x = t->work->position.x;
            if (x == 100.0f || x == 200.0f || x == 300.0f) {
                t->display = CountShown;
                coins.push_back(t);
            }
        }
    }
    ASSERT_EQ(coins.size(), 3u) << "the three coins are placed once the mission runs";
    ShownTasks.clear();
    Pass();
    for (const Task* coin : coins) {
        EXPECT_EQ(std::count(ShownTasks.begin(), ShownTasks.end(), coin), 1) << "each coin draws once a pass";
    }
}

TEST_F(MissionMode, OrderedTouchesResetOutOfOrderAndAnotherMissionTakesOver) {
    std::vector<Placement> p = {At(kCoin, 0.0f, kWhileRunning, 2, 0), At(kCoin, 0.0f, kWhileRunning, 2, 1),
                                At(kCoin, 0.0f, kWhileRunning, 2, 2, 1), At(kCoin, 0.0f, kWhileRunning, 1, 5)};
    p[3].params[0] = kMission + 1;
    Install(p);
    MissionBytes[kMission] = MissionBytes[kMission + 1] = kMissionRunning;
    Pass();
    MissionObjectTouched(TaskOf(0));
    EXPECT_EQ(Missions.orderedTouches, 1);
    MissionCount = {};
    MissionObjectTouched(TaskOf(2)); // third before second
    EXPECT_EQ(Missions.orderedTouches, 0);
    EXPECT_EQ(MissionCount.state, MissionCountState::Off) << "no count shown out of order";
    MissionObjectTouched(TaskOf(0));
    MissionObjectTouched(TaskOf(1));
    EXPECT_EQ(MissionModeFlag, 0);
    MissionObjectTouched(TaskOf(2));
    EXPECT_EQ(MissionModeFlag, 1) << "the last in order reaches the goal";
    DestroyAllTasks();
    MissionModeFlag = 0;

    // Mission 8's objective while 7 runs with a time limit: 7's objects go
    // (and come back, as it stays started) and its limit ends.
    player = CreateTask(kTaskWork, 1, PlayerExec);
    PlayerTaskWorks[0] = player->work;
    Install(p);
    Pass();
    Missions.currentMission = kMission;
    MissionTime.state = MissionTimerState::Counting;
    Task* old = TaskOf(0);
    MissionObjectTouched(TaskOf(3));
    EXPECT_EQ(Missions.currentMission, kMission + 1);
    EXPECT_EQ(MissionTime.state, MissionTimerState::Off);
    EXPECT_EQ(old->exec, DestroyTask);
    EXPECT_EQ(Missions.touchCounter, 1);
    EXPECT_EQ(MissionBytes[kMission], kMissionRunning);
    Pass();
    Pass();
    EXPECT_TRUE(Placed(0));
    EXPECT_NE(TaskOf(0), nullptr);
}

TEST_F(MissionMode, ACollectedItemComesBackAfterItsDelay) {
    std::vector<Placement> p = {At(kCoin, 0.0f, kWhileRunning, 0), At(kCoin, 0.0f, kWhileRunning, 0)};
    p[0].params[3] = 3;
    Install(p);
    MissionBytes[kMission] = kMissionRunning;
    Pass();
    Task* a = TaskOf(0);
    Task* b = TaskOf(1);
    MissionItemCollected(a);
    MissionItemCollected(b);
    EXPECT_EQ(MissionSetRecords[0].status.flags, kSetStatusLoaded);
    EXPECT_EQ(MissionSetRecords[0].status.userByte, 3);
    EXPECT_TRUE(Placed(1)) << "without a delay the record stays placed";
    Pass();
    Pass();
    EXPECT_TRUE(Placed(0));
    EXPECT_EQ(TaskOf(1), nullptr) << "and never comes back";
}

// The drone that completes a count of one is struck, explodes once and is
// gone: one item counted, one clear sequence started.
TEST_F(MissionMode, TheLastDroneOfACountExplodesOnce) {
    constexpr uint16_t kDroneA = 6;
    Install({At(kDroneA, 0.0f, kWhileRunning, 1, 1)});
    MissionBytes[kMission] = kMissionRunning;
    Task* drone = nullptr;
    for (int i = 0; i < 5 && (drone == nullptr || drone->work->mode != kSpinnaActive); ++i) {
        Pass();
        drone = TaskOf(0);
    }
    ASSERT_NE(drone, nullptr);
    ASSERT_EQ(drone->work->mode, kSpinnaActive);
    // Player 0 strikes it.
    Task* strike = CreateTask(kTaskWork, 1, PlayerExec);
    strike->work->position = drone->work->position;
    static const CollisionEntry blow = {0, kShapeSphere, 0, 0x42, 0, {0, 0, 0}, 20.0f, 0, 0, 0, {0, 0, 0}};
    InitCollision(strike, &blow, 1, 0);
    for (int i = 0; i < 8; ++i) Pass();
    int clears = 0;
    for (Task* t = TaskListHeads[2]; t != nullptr; t = t->next) clears += t->exec == MissionClearTask ? 1 : 0;
    EXPECT_EQ(Missions.itemCounter, 1);
    EXPECT_EQ(clears, 1);
    EXPECT_EQ(TaskOf(0), nullptr);
    int drones = 0;  // its pooled task may already serve another
    for (Task* head : TaskListHeads) {
        for (Task* t = head; t != nullptr; t = t->next) drones += t->exec == EnemySpinnaAInit ? 1 : 0;
    }
    EXPECT_EQ(drones, 0);
}

TEST_F(MissionMode, AGoalWaitsForItsRingsAndTheTimerFreezes) {
    Install({At(kGoal, 0.0f, kWhileRunning, 1, 50)});
    MissionBytes[kMission] = kMissionRunning;
    SetMissionTimeLimit(1, 0, 0);
    StartMissionTimer();
    MoveTo(0.0f);
    for (int i = 0; i < 5; ++i) Pass();
    EXPECT_EQ(MissionModeFlag, 0) << "no rings yet";
    AddRings(50);
    for (int i = 0; i < 3; ++i) Pass();
    EXPECT_EQ(MissionModeFlag, 1);
    EXPECT_EQ(GetMissionTimerState(), MissionTimerState::Frozen);
    ResetRingsAndCounter();
}

// A goal that takes a carried person set down within its radius ends the
// person's task; the person's task runs after the goal's in the same list,
// so it goes when its own turn comes, not while the list is being run.
TEST_F(MissionMode, ABroughtPersonEndsAtTheGoalOnItsOwnTurn) {
    constexpr uint16_t kPerson = 11;
    constexpr uint8_t kBrought = 2;
    std::vector<Placement> p = {At(kPerson, 3.0f, kWhileRunning), At(kGoal, 0.0f, kWhileRunning, kBrought)};
    p[1].params[8] = 0x80; // mission placement 0
    p[1].params[9] = 0x00;
    Install(p);
    MissionBytes[kMission] = kMissionRunning;
    MoveTo(40.0f);
    Pass();
    Pass();
    Task* goal = TaskOf(1);
    Task* person = TaskOf(0);
    ASSERT_NE(goal, nullptr);
    ASSERT_NE(person, nullptr);
    ASSERT_EQ(goal->next, person) << "the person runs after the goal";
    EXPECT_EQ(MissionModeFlag, 0) << "not yet on the ground";
    // Set down on the floor 3 from the goal.
    person->work->flags |= kWorkOnGround;
    Pass();
    EXPECT_EQ(MissionModeFlag, 1) << "brought within the goal's radius of 5";
    EXPECT_FALSE(IsTaskLive(person)) << "the person's task ended";
    EXPECT_FALSE(Placed(0));
}

// The fish spawner keeps one fish at home; one that strays past 400 units
// from the player (there is no lure) is freed and a new one made.
TEST_F(MissionMode, TheFishSpawnerKeepsOneFishNearThePlayer) {
    constexpr uint16_t kFishSpawner = 9;
    std::vector<Placement> p = {At(kFishSpawner, 30.0f, kWhileRunning)};
    p[0].params[4] = 0x03; // weight 1000, big-endian
    p[0].params[5] = 0xE8;
    Install(p);
    MissionBytes[kMission] = kMissionRunning;
    MoveTo(0.0f);
    MissionFishCount = 0;
    for (int i = 0; i < 3; ++i) Pass();
    EXPECT_EQ(MissionFish.weight, 1000);
    EXPECT_EQ(MissionFishCount, 1);
    Task* fish = nullptr;
    for (Task* t = TaskListHeads[3]; t != nullptr; t = t->next)
        if (t->exec == MissionFishExec) fish = t;
    ASSERT_NE(fish, nullptr);
    EXPECT_EQ(fish->work->position.x, 30.0f);
    EXPECT_EQ(fish->work->scale.y, 2.0f);
    MoveTo(420.0f); // within 400 of the fish, which swims slowly
    for (int i = 0; i < 3; ++i) Pass();
    EXPECT_EQ(MissionFishCount, 1);
    EXPECT_EQ(fish->exec, MissionFishExec) << "the same fish";
    MoveTo(2000.0f);
    Pass();
    EXPECT_EQ(fish->exec, DestroyTask) << "a stray is freed";
    MoveTo(0.0f);
    for (int i = 0; i < 3; ++i) Pass();
    EXPECT_EQ(MissionFishCount, 1) << "and made anew";
    Task* again = nullptr;
    for (Task* t = TaskListHeads[3]; t != nullptr; t = t->next)
        if (t->exec == MissionFishExec) again = t;
    ASSERT_NE(again, nullptr);
    EXPECT_NEAR(again->work->position.x, 30.0f, 1.0f) << "at its spawner";
}

// ---- timer, count display, text window ----

TEST(MissionTimer, RunsOutAfterTheLimitAndItsStartPass) {
    struct Case {
        int m, s, f, passes;
    } cases[] = {{0, 0, 0, 2}, {0, 1, 0, 62}, {1, 0, 30, 3632}};
    for (const Case& c : cases) {
        MissionTime = {};
        SetMissionTimeLimit(c.m, c.s, c.f);
        StartMissionTimer();
        SetMissionTimeLimit(5, 5, 5); // ignored while the timer runs
        int passes = 0;
        while (GetMissionTimerState() != MissionTimerState::RanOut && passes < 10000) {
            MissionTimerStep();
            ++passes;
        }
        EXPECT_EQ(passes, c.passes) << c.m << ":" << c.s << ":" << c.f;
        for (int i = 0; i < 59; ++i) MissionTimerStep();
        EXPECT_EQ(GetMissionTimerState(), MissionTimerState::RanOut);
        MissionTimerStep();
        EXPECT_EQ(GetMissionTimerState(), MissionTimerState::Off) << "60 frames after running out";
    }
}

TEST(MissionCountDisplay, ShowsForSixtyFramesThenFadesOverThirty) {
    MissionCount = {};
    ShowMissionCount(0, 7);
    int shown = 0, fading = 0;
    for (int i = 0; i < 200 && MissionCount.state != MissionCountState::Off; ++i) {
        (MissionCount.state == MissionCountState::Shown ? shown : fading)++;
        DrawMissionCount();
    }
    EXPECT_EQ(shown, 60);
    EXPECT_EQ(fading, 30);
    EXPECT_NEAR(MissionCount.alpha, 1.0f - 0.05f * 29.0f, 1e-5f);
}

TEST(MissionTexts, ClearAndNotFoundMessagesByLanguage) {
    const uint32_t saved = TextLanguage;
    const char* notFound[] = {nullptr, "Not found!", "Pas trouv\351e !", "No disponible", "Keine Daten"};
    for (uint32_t language = 1; language < 5; ++language) {
        TextLanguage = language;
        EXPECT_STREQ(GetMissionText(kMissionClearText), "Mission Clear!");
        EXPECT_STREQ(GetMissionText(kMissionNotFoundText), notFound[language]);
        EXPECT_STREQ(GetMissionText(65), "");
    }
    TextLanguage = saved;
}

TEST_F(MissionMode, TheMessageWindowFitsItsTextFadesHoldsAndWaitsForAButton) {
    OpenMissionMessage(kMission, 10); // two lines
    const MissionTextWindow* w = GetMissionTextWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->window->height, 2 * 24 + 12);
    EXPECT_EQ(w->window->y, 428 - 60);
    EXPECT_EQ(w->window->x, 70);
    int fadeIn = 0;
    MissionTextStep(); // lay out
    while (GetMissionTextState() == MissionTextState::FadeIn && fadeIn < 100) {
        MissionTextStep();
        ++fadeIn;
    }
    EXPECT_EQ(fadeIn, 16) << "the panel reaches alpha 128 in steps of 8";
    for (int i = 0; i < 30; ++i) MissionTextStep();
    EXPECT_EQ(GetMissionTextState(), MissionTextState::Hold) << "no button yet";
    GamePorts[0].pressed = 0x0400;
    MissionTextStep();
    GamePorts[0].pressed = 0;
    EXPECT_EQ(GetMissionTextState(), MissionTextState::FadeOut);
    int fadeOut = 0;
    while (GetMissionTextState() == MissionTextState::FadeOut && fadeOut < 100) {
        MissionTextStep();
        ++fadeOut;
    }
    EXPECT_EQ(fadeOut, 16);
    EXPECT_EQ(GetMissionTextWindow(), nullptr);

    OpenMissionMessage(kMission, 10);
    GameState = PlayState::LifeLost;
    MissionTextStep();
    EXPECT_EQ(GetMissionTextWindow(), nullptr) << "closed outside play";
}

// ---- the card viewer ----

TEST_F(MissionMode, TheCardViewerMovesItsCursorOnTheGrid) {
    MissionBytes[12] = kMissionRevealed;
    RequestMissionCard();
    EXPECT_EQ(IsMissionCardActive(), 1);
    EXPECT_EQ(IsMissionCardShowing(), 0);
    EXPECT_EQ(MissionCardStep(), 1);
    EXPECT_EQ(IsMissionCardShowing(), 1);
    EXPECT_EQ(GetMissionTextWindow()->text, kMissionNotFoundText);
    struct Move {
        uint32_t button;
        int from, to;
    } moves[] = {
        {0x10, 5, 5}, {0x10, 15, 5}, {0x20, 45, 55}, {0x20, 55, 55}, {0x40, 30, 30}, {0x40, 31, 30},
        {0x80, 39, 39}, {0x80, 38, 39}, {0x30, 25, 15}, // only the first bit in order counts
    };
    for (const Move& m : moves) {
        Missions.cardCursor = static_cast<uint8_t>(m.from);
        GamePorts[0].pressed = m.button;
        EXPECT_EQ(MissionCardStep(), 1);
        EXPECT_EQ(Missions.cardCursor, m.to) << "button " << m.button << " from " << m.from;
    }
    Missions.cardCursor = 2;
    GamePorts[0].pressed = 0x20;
    MissionCardStep();
    EXPECT_EQ(GetMissionTextWindow()->text, 12) << "a revealed mission shows its briefing";
    GamePorts[0].pressed = 0x02;
    MissionCardStep();
    EXPECT_EQ(Missions.cardState, MissionCardState::Closing);
    GamePorts[0].pressed = 0;
    EXPECT_EQ(MissionCardStep(), 0);
    EXPECT_EQ(IsMissionCardActive(), 0);
    EXPECT_EQ(GetMissionTextWindow(), nullptr);
}

} // namespace

// ---- the objects' models ----

// The bounds, in the world, of the points the display's model draws put
// through the world transform in force at each draw.
struct Drawn {
    int draws = 0;
    Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    Vec3 size() const { return {hi.x - lo.x, hi.y - lo.y, hi.z - lo.z}; }
    Vec3 centre() const { return {(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2}; }
};

Drawn WorldBounds(const host::gfx::RecordingDevice& dev) {
    using host::gfx::CallKind;
    Drawn d;
    host::gfx::Mat4 world;
    for (const host::gfx::RecordedCall& c : dev.calls()) {
        if (c.kind == CallKind::SetTransform && c.a[0] == static_cast<uint32_t>(host::gfx::TransformType::World)) {
            world = c.matrix;
            continue;
        }
        if (c.kind != CallKind::DrawPrimitive || c.a[4] == 0) continue;
        ++d.draws;
        const auto& m = world.m;
        for (size_t at = 0; at + 12 <= c.vertices.size(); at += c.a[4]) {
            float v[3];
            std::memcpy(v, c.vertices.data() + at, 12);
            const Vec3 w = {v[0] * m[0] + v[1] * m[4] + v[2] * m[8] + m[12],
                            v[0] * m[1] + v[1] * m[5] + v[2] * m[9] + m[13],
                            v[0] * m[2] + v[1] * m[6] + v[2] * m[10] + m[14]};
            d.lo = {std::min(d.lo.x, w.x), std::min(d.lo.y, w.y), std::min(d.lo.z, w.z)};
            d.hi = {std::max(d.hi.x, w.x), std::max(d.hi.y, w.y), std::max(d.hi.z, w.z)};
        }
    }
    return d;
}

// A camera at the origin looking down z while it lives: the world transform
// is the object's own matrix.
struct IdentityView {
    Matrix view = kvDevViewMatrix, inverse = kvDevInverseViewMatrix;
    IdentityView() {
        Matrix identity{};
        identity.m[0] = identity.m[5] = identity.m[10] = identity.m[15] = 1.0f;
        kvDevViewMatrix = kvDevInverseViewMatrix = identity;
    }
    ~IdentityView() {
        kvDevViewMatrix = view;
        kvDevInverseViewMatrix = inverse;
    }
};

// The task's display alone, the task placed at `at`, turned by yaw and
// scaled: the bounds of what it drew.
Drawn DrawAlone(host::gfx::RecordingDevice& dev, Task* t, Vec3 at, Angle yaw, Vec3 scale) {
    t->work->position = at;
    t->work->rotation = {0, yaw, 0};
    t->work->scale = scale;
    kvLoadIdentity(nullptr);
    dev.clearCalls();
    t->display(t);
    return WorldBounds(dev);
}

// Each object placed, moved and turned, then drawn alone: its model lands
// where its display row puts it.
TEST_F(MissionMode, EachObjectDrawsItsModelWhereItsRowSays) {
    constexpr uint16_t kFlag = 3, kSign = 5, kPerson = 11;
    Placement goal = At(kGoal, 0.0f, kWhileNotRunning, 1);
    goal.params[8] = 0; // byte 8 0: the target shows
    goal.scale = 2.0f;
    Placement hiddenGoal = At(kGoal, 0.0f, kWhileNotRunning, 1);
    hiddenGoal.params[8] = 1;
    Install({At(kCoin, 0.0f, kWhileNotRunning), goal, hiddenGoal, At(kFlag, 0.0f, kWhileNotRunning),
             At(kSign, 0.0f, kWhileNotRunning), At(kPerson, 0.0f, kWhileNotRunning)});
    MoveTo(500.0f);
    for (int i = 0; i < 4; ++i) Pass();
    for (int r = 0; r < 6; ++r) ASSERT_TRUE(Placed(r)) << r;
    const Vec3 at = {30.0f, 7.0f, -20.0f};

    const IdentityView view;
    auto draw = [&](int record, Angle yaw, Vec3 scale) { return DrawAlone(dev, TaskOf(record), at, yaw, scale); };
    constexpr float kEps = 1e-3f;

    // The coin lies flat in its model (8 across): stood up, it is 8 tall
    // about its position, and a quarter yaw swaps its width from x to z.
    for (Angle yaw : {Angle{0}, Angle{16384}}) {
        const Drawn coin = draw(0, yaw, {1, 1, 1});
        ASSERT_GE(coin.draws, 1);
        EXPECT_NEAR(coin.size().y, 8.0f, kEps) << "upright";
        EXPECT_NEAR(coin.centre().y, at.y, kEps);
        EXPECT_NEAR(yaw == 0 ? coin.size().x : coin.size().z, 8.0f, kEps) << yaw;
        EXPECT_NEAR(yaw == 0 ? coin.size().z : coin.size().x, 0.0f, kEps) << yaw;
    }

    // The goal's target (10 across) lies 0.5 above, scaled by x on both
    // ground axes; byte 8 other than 0 hides it.
    const Drawn target = draw(1, 0, {2.0f, 3.0f, 0.5f});
    ASSERT_GE(target.draws, 1);
    EXPECT_NEAR(target.lo.y, at.y + 0.5f, kEps);
    EXPECT_NEAR(target.hi.y, at.y + 0.5f, kEps);
    EXPECT_NEAR(target.size().x, 20.0f, kEps);
    EXPECT_NEAR(target.size().z, 20.0f, kEps) << "scaled (x, y, x)";
    EXPECT_NEAR(target.centre().x, at.x, kEps);
    EXPECT_EQ(draw(2, 0, {1, 1, 1}).draws, 0);

    // Flag and sign stand on their position, scaled by the three parameters.
    for (int record : {3, 4}) {
        const Drawn one = draw(record, 0, {1, 1, 1});
        const Drawn two = draw(record, 0, {1, 2, 1});
        ASSERT_GE(one.draws, 1) << record;
        EXPECT_NEAR(one.lo.y, at.y, kEps) << record;
        EXPECT_NEAR(two.size().y, 2.0f * one.size().y, kEps) << record;
    }

    // The person stands its height offset (8) above its position: a model
    // centred on its origin, 16 tall, from the position up.
    const Drawn person = draw(5, 0, {1, 1, 1});
    ASSERT_GE(person.draws, 1);
    EXPECT_NEAR(person.centre().y, at.y + 8.0f, kEps);
    EXPECT_NEAR(person.lo.y, at.y, kEps);
}

// The balloon to pop draws the common balloon body swaying and breathing,
// then the knot and the string unscaled: the string's upper part at half
// height, its lower part twice as tall and 9 further down. The start card
// draws its action turned by the yaw and scaled by the parameters, its
// frame a tenth further each pass and back to -0.8 past its last frame.
TEST_F(MissionMode, TheBalloonAndTheStartCardDrawTheirModels) {
    constexpr uint16_t kBalloon = 2;
    struct ModelGuard {
        ~ModelGuard() { BalloonModel = BalloonKnotModel = BalloonStringModel = nullptr; }
    } guardModels;
    BalloonModel = box_models::BoxNode(10.0f, 24.0f, 10.0f, 0);   // 0 to 24 up
    BalloonKnotModel = box_models::BoxNode(1.0f, 2.0f, 1.0f, 0);  // 0 to 2 up
    BalloonStringModel = box_models::BoxNode(0.2f, 9.0f, 0.2f, 0);
    BalloonStringModel->position.y = -9.0f;                       // 9 down to 0
    Install({At(kBalloon, 0.0f, kWhileNotRunning), At(kStartCard, 0.0f, kWhileNotRunning)});
    MoveTo(500.0f);
    for (int i = 0; i < 4; ++i) Pass();
    ASSERT_TRUE(Placed(0));
    ASSERT_TRUE(Placed(1));

    const IdentityView view;
    const Vec3 at = {30.0f, 7.0f, -20.0f};
    auto draw = [&](int record, Angle yaw, Vec3 scale) { return DrawAlone(dev, TaskOf(record), at, yaw, scale); };
    constexpr float kEps = 1e-3f;

    // Breathing stretches the body only: its top follows the scale while the
    // string's lower end stays 9 + 2 x 9 below the balloon.
    for (float breathe : {1.0f, 1.5f}) {
        const Drawn b = draw(0, 0, {1.0f, breathe, 1.0f});
        EXPECT_EQ(b.draws, 4) << "body, knot and the string's two parts";
        EXPECT_NEAR(b.hi.y, at.y + 24.0f * breathe, kEps) << breathe;
        EXPECT_NEAR(b.lo.y, at.y - 27.0f, kEps) << breathe;
    }
    // Without the common body nothing of the balloon draws.
    ObjectNode* body = BalloonModel;
    BalloonModel = nullptr;
    EXPECT_EQ(draw(0, 0, {1, 1, 1}).draws, 0);
    BalloonModel = body;

    // The card's action walks only a loaded pack: until "Mission" is in,
    // nothing draws. Loaded, the card (10 across, 14 tall) stands on its
    // position; turned a quarter its width runs along z; the parameters
    // scale it.
    EXPECT_EQ(draw(1, 0, {1, 1, 1}).draws, 0);
    ManagedTexture loaded{};
    TexListEntry entries[21];
    for (TexListEntry& e : entries) e.texture = &loaded;
    TexList* pack = MissionTexPacks()[0].list;
    struct PackGuard {
        TexList* pack;
        TexList before = *pack;
        ~PackGuard() { *pack = before; }
    } guardPack{pack};
    pack->entries = entries;
    pack->count = 21;
    const Drawn card = draw(1, 0, {1, 1, 1});
    EXPECT_GE(card.draws, 1);
    EXPECT_NEAR(card.size().x, 10.0f, kEps);
    EXPECT_NEAR(card.lo.y, at.y, kEps);
    EXPECT_NEAR(card.hi.y, at.y + 14.0f, kEps);
    const Drawn turned = draw(1, 16384, {1, 1, 1});
    EXPECT_NEAR(turned.size().z, 10.0f, 1e-2f);
    EXPECT_NEAR(turned.size().x, 0.1f, 1e-2f);
    const Drawn big = draw(1, 0, {2, 2, 2});
    EXPECT_NEAR(big.size().x, 20.0f, kEps);
    EXPECT_NEAR(big.hi.y, at.y + 28.0f, kEps);

    // The first of the four passes placed the card; its exec's three put
    // the frame at 0.3. From just short of the last frame (59) one pass goes
    // past it and starts again at -0.8.
    TaskWork* tw = TaskOf(1)->work;
    EXPECT_NEAR(tw->workFloatB, 0.3f, 1e-4f);
    tw->workFloatB = 58.95f;
    Pass();
    EXPECT_NEAR(tw->workFloatB, -0.8f, 1e-4f);
    Pass();
    EXPECT_NEAR(tw->workFloatB, -0.7f, 1e-4f);
}
