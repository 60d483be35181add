// Orlumbra's ways out as the set manager spawns them from a set file: the
// story-flag tables by character, the coded entrances, the updraft
// tunnels, the whirlwind into Gusteryn, the train and its cars.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/action_requests.h"
#include "core/flow/game_state.h"
#include "core/draw/scene_state.h"
#include "core/ids.h"
#include "core/task.h"
#include "events/event_runtime.h"
#include "events/message_boxes.h"
#include "fields/orlumbra/ambient.h"
#include "fields/orlumbra/keys.h"
#include "fields/orlumbra/ladders.h"
#include "fields/orlumbra/mine_cart.h"
#include "fields/orlumbra/lamp_gate.h"
#include "fields/orlumbra/locks.h"
#include "fields/orlumbra/orlumbra_models.h"
#include "fields/orlumbra/sand_switch.h"
#include "fields/orlumbra/scene_changes.h"
#include "fields/orlumbra/stage_doors.h"
#include "fields/orlumbra/story_flags.h"
#include "fields/orlumbra/train.h"
#include "objects/object_movement.h"
#include "objects/common/path_objects.h"
#include "objects/object_lists.h"
#include "objects/path.h"
#include "objects/set_manager.h"
#include "objects/set_status.h"
#include "player/camera/camera.h"
#include "player/collision/check_pass.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"
#include "tests/objects/object_fixture.h"
#include "tests/player/land_fixture.h"

namespace {

using namespace objtest;

// The list indices of the kinds placed here.
constexpr uint16_t kIslandDoorKind = 12, kBaseDoorKind = 13, kCindrelDoorKind = 15, kGlacimorDoorKind = 16;
constexpr uint16_t kItemStandKind = 7, kSandSwitchKind = 14;
constexpr uint16_t kButterflyKind = 27, kLeafKind = 56, kCartDoorKind = 18;
constexpr uint16_t kHiddenGateKind = 23, kLadderKind = 26, kLongLadderKind = 59, kPlaneKind = 64;
constexpr uint16_t kRaftKind = 29;
constexpr uint16_t kTrainKind = 28, kWhirlwindKind = 30, kUpdraftToAct1 = 31, kUpdraftToAct0 = 32, kSceneChange = 33;

// A full placement record: the kind, rotation x and y, the place and the
// three parameters.
struct Record {
    uint16_t kind;
    int16_t rotX, rotY;
    Vec3 at;
    Vec3 params;
};

std::string SetFileImage(const std::vector<Record>& records) {
    std::string s;
    PutU32(s, static_cast<uint32_t>(records.size()));
    s += std::string(28, '\0');
    for (const Record& r : records) {
        s += static_cast<char>(r.kind & 0xFF);
        s += static_cast<char>(r.kind >> 8);
        for (int16_t a : {r.rotX, r.rotY, int16_t{0}}) {
            s += static_cast<char>(a & 0xFF);
            s += static_cast<char>((a >> 8) & 0xFF);
        }
        for (float f : {r.at.x, r.at.y, r.at.z, r.params.x, r.params.y, r.params.z}) PutF32(s, f);
    }
    return s;
}

PlayerWork TestPlayerWork{};
// Player 0's body: the players' sphere queries read its centre as his place.
constexpr CollisionEntry kPlayerBody = {0, kShapeSphere, 0x77, 0, 0, {0, 5, 0}, 5.0f, 0, 0, 0, {0, 0, 0}};

class OrlumbraTest : public ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        CurrentLevel = Level::Orlumbra;
        CurrentAct = 0;
        std::memset(EventFlags, 0, sizeof(EventFlags));
        BindOrlumbraStandIns();
        TrainAnnouncementDone = 0;
        ActiveWindEntrance = nullptr;
        Play(Character::Zibex);
        Forget();
    }
    void TearDown() override {
        ObjectTest::TearDown();
        Forget();
    }
    static void Forget() {
        NextLevel = -1;
        NextAct = -1;
        SetEntrance(0);
    }
    static void Play(int character) {
        SetCurrentCharacterOnly(static_cast<uint16_t>(character));
        played_ = static_cast<uint8_t>(character);
    }
    // Player 0 with the records the player requests write into.
    void AddPlayer(Vec3 at) {
        player0 = CreateTask(kTaskWork | kTaskMotionWork, 1, NullFunction);
        PlayerTasks[0] = player0;
        PlayerTaskWorks[0] = player0->work;
        PlayerMotionWorks[0] = player0->motionWork;
        PlayerWorks[0] = &TestPlayerWork;
        TestPlayerWork = {};
        player0->work->objectBytes[1] = played_;
        InitCollision(player0, &kPlayerBody, 1, 0);
        MoveTo(at);
    }
    void MoveTo(Vec3 at) {
        player0->work->position = at;
        SetPlayerPosition(0, at.x, at.y, at.z);
        // The collision pass keeps the body's centre at his place.
        player0->work->collision->entries[0].centre = at;
        CameraData.position = {at.x, at.y + 40.0f, at.z - 80.0f};
    }
    // The act's set file, and the manager that spawns it.
    void Place(const std::vector<Record>& records) {
        image_ = SetFileImage(records);
        storage_.resize(records.size());
        ASSERT_TRUE(ReadSetFile(reinterpret_cast<const uint8_t*>(image_.data()), static_cast<uint32_t>(image_.size()),
                                &file_, storage_.data(), static_cast<uint32_t>(storage_.size())));
        ActSetFiles[CurrentAct] = &file_;
        ASSERT_NE(CreateTask(kTaskWork, kTaskLevelTop, SetManagerTask), nullptr);
    }
    Task* Spawned(int index) { return SetStatusTable[index].task; }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            if (player0 != nullptr) player0->work->subMode = 0;
            RunAllTasks();
        }
    }
    uint8_t Request() const { return player0->work->subMode; }
    float Lift() const { return PlayerMotion(PlayerMotionWorks[0])->force.y; }

    static inline uint8_t played_ = 0;
    std::string image_;
    std::vector<SetFileEntry> storage_;
    SetFile file_{};
};

// ---- the story flags ----

TEST_F(OrlumbraTest, PerCharacterFlagsFollowPlayer0AndOthersHaveNone) {
    struct Case {
        int character;
        int32_t train, raft;
    };
    const Case cases[] = {{Character::Zibex, 161, 163}, {Character::Torvy, 220, 222}, {Character::Brakklod, 283, 285},
                          {Character::Ryn, 339, 341},   {Character::Q702, 407, 409},  {Character::Gub, 466, 468},
                          {Character::Graxol, -1, -1},  {Character::Ossra, -1, -1}};
    for (const Case& c : cases) {
        std::memset(EventFlags, 0, sizeof(EventFlags));
        Play(c.character);
        AddPlayer({0, 0, 0});
        EXPECT_EQ(GetTrainFlagByCharacter(), 0) << c.character;
        if (c.train >= 0) SetEventFlag(c.train);
        if (c.raft >= 0) SetEventFlag(c.raft);
        // Every other character's flags set too: only the own one counts.
        for (const Case& other : cases) {
            if (other.character == c.character) continue;
            if (other.train >= 0) SetEventFlag(other.train);
        }
        EXPECT_EQ(GetTrainFlagByCharacter() != 0, c.train >= 0) << c.character;
        EXPECT_EQ(IsRaftAvailable() != 0, c.raft >= 0) << c.character;
        DestroyTask(player0);
        player0 = nullptr;
        ClearPlayerSlotTables();
    }
}

TEST_F(OrlumbraTest, KeyItemFlagsWriteTheirSlotAndTheGlacimorKeyMarksItsDoor) {
    AddPlayer({0, 0, 0});
    SetKeyItemFlag(0, 1);
    EXPECT_NE(GetEventFlag(151), 0);
    EXPECT_NE(GetEventFlag(152), 0) << "writing 151 also sets 152";
    EXPECT_NE(GetKeyItemFlag(0), 0);
    // Zibex has no flag for slots 2 and 3: nothing is written anywhere.
    const std::vector<uint8_t> before(std::begin(EventFlags), std::end(EventFlags));
    SetKeyItemFlag(2, 1);
    SetKeyItemFlag(3, 1);
    EXPECT_EQ(std::vector<uint8_t>(std::begin(EventFlags), std::end(EventFlags)), before);
    EXPECT_EQ(GetKeyItemFlag(2), 0);
    // Slot 1 (148) has no door to mark.
    SetKeyItemFlag(1, 1);
    EXPECT_NE(GetEventFlag(148), 0);
    EXPECT_EQ(GetEventFlag(149), 0);
}

TEST_F(OrlumbraTest, WhirlwindOpensOnTheFlagItsSwitchFlagChooses) {
    struct Case {
        int character;
        int16_t switchFlag, before, after, opened;
    };
    const Case cases[] = {{Character::Zibex, 167, 148, 168, 149}, {Character::Torvy, 225, 211, 226, 212},
                          {Character::Q702, 412, 400, 413, 401}};
    for (const Case& c : cases) {
        std::memset(EventFlags, 0, sizeof(EventFlags));
        Play(c.character);
        SetEventFlag(c.after);
        EXPECT_EQ(IsWindEntranceOpen(), 0) << "the later flag counts only once the switch flag is set";
        SetEventFlag(c.before);
        EXPECT_EQ(IsWindEntranceOpen(), 1);
        SetEventFlag(c.switchFlag);
        ClearEventFlag(c.after);
        EXPECT_EQ(IsWindEntranceOpen(), 0) << "after the switch the earlier flag no longer opens it";
        SetWindEntranceFlag();
        EXPECT_NE(GetEventFlag(c.opened), 0);
    }
    std::memset(EventFlags, 0xFF, sizeof(EventFlags));
    Play(Character::Brakklod);
    EXPECT_EQ(IsWindEntranceOpen(), 0) << "closed for a character without a row, whatever the flags";
}

// ---- the coded entrances ----

TEST_F(OrlumbraTest, EntranceCodesGoWhereTheTableSaysForTheRightCharacterOnly) {
    struct Case {
        uint32_t code;
        int character;
        std::vector<int> flags;
        int level, act, entrance; // level -1: no change
    };
    const Case cases[] = {
        {0, Character::Zibex, {153}, Level::Cindrel, 0, 9},
        {0, Character::Zibex, {}, -1, 0, 0},
        {0, Character::Brakklod, {272}, Level::Cindrel, 2, 9},
        {0, Character::Q702, {403}, Level::Cindrel, 1, 9},
        {1, Character::Zibex, {}, Level::Glacimor, 0, 9},
        {1, Character::Zibex, {172}, -1, 0, 0},
        {1, Character::Zibex, {172, 169}, Level::Glacimor, 0, 9},
        {1, Character::Torvy, {}, Level::Glacimor, 2, 9},
        {1, Character::Gub, {}, Level::Glacimor, 3, 9},
        {2, Character::Q702, {}, Level::Forgemaw, 2, 9},
        {2, Character::Zibex, {}, -1, 0, 0},
        {3, Character::Ryn, {337}, Level::Forgemaw, 0, 9},
        {4, Character::Zibex, {}, Level::Orlumbra, 2, 4},
        {4, Character::Q702, {}, -1, 0, 0},
        {4, Character::Q702, {399}, Level::Orlumbra, 2, 4},
        {5, Character::Ryn, {336}, Level::Orlumbra, 3, 0},
        {6, Character::Zibex, {156}, Level::Vinecrypt, 0, 9},
        {7, Character::Brakklod, {279}, Level::Vinecrypt, 1, 9},
        {8, Character::Torvy, {}, Level::Dunmarro, 0, 9},
        {8, Character::Zibex, {230}, Level::Dunmarro, 0, 9},
        // Ossra has no row at all, whatever the flags.
        {4, Character::Ossra, {153, 156, 157, 160, 230, 272, 279, 336, 337, 399, 403, 406}, -1, 0, 0},
        {9, Character::Zibex, {}, -1, 0, 0},
    };
    for (const Case& c : cases) {
        std::memset(EventFlags, 0, sizeof(EventFlags));
        Forget();
        SetEntrance(9);
        Play(c.character);
        for (int f : c.flags) SetEventFlag(f);
        EXPECT_EQ(TryStageEntrance(c.code), c.level >= 0 ? 1 : 0) << "code " << c.code << " character " << c.character;
        EXPECT_EQ(NextLevel, c.level) << "code " << c.code << " character " << c.character;
        if (c.level >= 0) {
            EXPECT_EQ(NextAct, c.act) << "code " << c.code;
            EXPECT_EQ(GetEntrance(), c.entrance) << "code " << c.code << ": only codes 4 and 5 set the entrance";
        }
    }
}

TEST_F(OrlumbraTest, PlacedEntranceTakesPlayer0InsideItsCylinderAndIsForgotten) {
    AddPlayer({0, 0, 0});
    // Code 8 for Torvy, radius 20, half height 15, 100 ahead.
    Play(Character::Torvy);
    Place({{kSceneChange, 8, 0, {0, 0, 100}, {20, 15, 0}}});
    Frames(3);
    ASSERT_NE(Spawned(0), nullptr);
    EXPECT_EQ(NextLevel, -1);
    MoveTo({0, 20, 100});
    Frames(1);
    EXPECT_EQ(NextLevel, -1) << "above the half height";
    MoveTo({19, 10, 100});
    Frames(1);
    EXPECT_EQ(NextLevel, Level::Dunmarro);
    EXPECT_EQ(SetStatusTable[0].flags & kSetStatusAlive, 0);
}

// ---- the updrafts ----

TEST_F(OrlumbraTest, UpdraftTakesThePlayerOnThe21stFrameInsideAndLeavingRestarts) {
    AddPlayer({0, 0, 0});
    Place({{kUpdraftToAct1, 0, 0, {0, 0, 50}, {}}});
    Frames(2);
    ASSERT_NE(Spawned(0), nullptr);
    MoveTo({0, 10, 50});
    Frames(20);
    EXPECT_EQ(NextLevel, -1) << "20 frames inside change nothing";
    EXPECT_EQ(Request(), kRequestAction11) << "but push the player up";
    EXPECT_FLOAT_EQ(Lift(), 0.7f - 10.0f * 0.02f);
    MoveTo({0, 10, 90}); // out for one frame
    Frames(1);
    MoveTo({0, 10, 50});
    Frames(20);
    EXPECT_EQ(NextLevel, -1) << "the count restarted";
    Frames(1);
    EXPECT_EQ(NextLevel, Level::Orlumbra);
    EXPECT_EQ(NextAct, 1);
    EXPECT_EQ(GetEntrance(), 0);
}

TEST_F(OrlumbraTest, UpdraftDownLeadsToAct0AtEntrance1AndPushesLessTheHigherThePlayer) {
    AddPlayer({0, 0, 0});
    CurrentAct = 1;
    Place({{kUpdraftToAct0, 0, 0, {0, 0, 50}, {}}});
    Frames(2);
    MoveTo({0, 10, 50});
    Frames(1);
    const float low = Lift();
    EXPECT_FLOAT_EQ(low, 0.7f - 10.0f * 0.02f);
    MoveTo({0, 90, 50});
    Frames(1);
    EXPECT_FLOAT_EQ(Lift(), 0.01f) << "never less than 0.01";
    Frames(19);
    EXPECT_EQ(NextLevel, Level::Orlumbra);
    EXPECT_EQ(NextAct, 0);
    EXPECT_EQ(GetEntrance(), 1);
}

// ---- the whirlwind ----

TEST_F(OrlumbraTest, ClosedWhirlLiftsOnlyInItsFlatCylinderTheOpenOneInTheTall) {
    AddPlayer({0, 0, 0});
    Place({{kWhirlwindKind, 0, 0, {0, 0, 50}, {}}});
    Frames(2);
    MoveTo({0, 50, 50});
    Frames(30);
    EXPECT_NE(Request(), kRequestAction11) << "50 above a closed whirl: no lift";
    MoveTo({0, 8, 50});
    Frames(1);
    EXPECT_EQ(Request(), kRequestAction11);
    EXPECT_LE(Lift(), 0.5f);
    EXPECT_EQ(NextLevel, -1) << "a closed whirl leads nowhere";
    // Zibex's key item opens it: 50 above is inside now, and it leads on.
    SetEventFlag(148);
    Frames(1);
    EXPECT_NE(GetEventFlag(149), 0);
    MoveTo({0, 50, 50});
    Frames(21);
    EXPECT_EQ(NextLevel, Level::Gusteryn);
    EXPECT_EQ(NextAct, 0);
}

TEST_F(OrlumbraTest, TorvyEntersGusterynAtAct2) {
    Play(Character::Torvy);
    AddPlayer({0, 0, 0});
    SetEventFlag(211);
    Place({{kWhirlwindKind, 0, 0, {0, 0, 50}, {}}});
    Frames(3);
    EXPECT_NE(GetEventFlag(212), 0) << "it opened";
    MoveTo({0, 0, 50});
    Frames(20);
    EXPECT_EQ(NextLevel, -1);
    Frames(1);
    EXPECT_EQ(NextLevel, Level::Gusteryn);
    EXPECT_EQ(NextAct, 2);
}

TEST_F(OrlumbraTest, SecondWhirlwindWaitsWhileTheFirstLives) {
    AddPlayer({0, 0, 0});
    Place({{kWhirlwindKind, 0, 0, {0, 0, 50}, {}}, {kWhirlwindKind, 0, 0, {0, 0, -50}, {}}});
    Frames(2);
    ASSERT_NE(Spawned(0), nullptr);
    ASSERT_NE(Spawned(1), nullptr);
    Task* active = ActiveWindEntrance;
    ASSERT_TRUE(active == Spawned(0) || active == Spawned(1));
    Task* waiting = active == Spawned(0) ? Spawned(1) : Spawned(0);
    EXPECT_EQ(active->work->mode, 1);
    EXPECT_EQ(waiting->work->mode, 0);
    // Ended, the first gives up its place: whichever whirlwind comes first
    // next takes it (the manager spawns the ended one anew), never two.
    DestroyTask(active);
    EXPECT_EQ(ActiveWindEntrance, nullptr);
    Frames(2);
    ASSERT_NE(Spawned(0), nullptr);
    ASSERT_NE(Spawned(1), nullptr);
    ASSERT_TRUE(ActiveWindEntrance == Spawned(0) || ActiveWindEntrance == Spawned(1));
    EXPECT_EQ(Spawned(0)->work->mode + Spawned(1)->work->mode, 1);
}

// ---- the train ----

TEST_F(OrlumbraTest, CarsStandAlongTheTrainsHeading) {
    AddPlayer({0, 0, 600});
    SetEventFlag(161);
    // Turned a quarter: the track runs along -z.
    Place({{kTrainKind, 0, 16384, {100, 5, 0}, {}}});
    Frames(2);
    Task* train = Spawned(0);
    ASSERT_NE(train, nullptr);
    std::vector<Vec3> cars;
    for (Task* c = train->firstChild; c != nullptr; c = c->next) {
        cars.push_back(c->work->position);
        EXPECT_EQ(c->work->rotation.y, 16384);
    }
    ASSERT_EQ(cars.size(), 3u);
    for (const Vec3& at : cars) {
        EXPECT_NEAR(at.x, 100.0f, 0.01f);
        EXPECT_FLOAT_EQ(at.y, 5.0f);
    }
    std::vector<float> zs = {cars[0].z, cars[1].z, cars[2].z};
    std::sort(zs.begin(), zs.end());
    EXPECT_NEAR(zs[0], -135.0f, 0.01f);
    EXPECT_NEAR(zs[1], 0.0f, 0.01f);
    EXPECT_NEAR(zs[2], 135.0f, 0.01f);
    // The index +1 car is the one down the heading.
    for (Task* c = train->firstChild; c != nullptr; c = c->next) {
        if (TrainCarIndex(c->work) == 1) EXPECT_NEAR(c->work->position.z, -135.0f, 0.01f);
    }
}

TEST_F(OrlumbraTest, InsideACarIsTheBoxOfItsFloorTurnedWithIt) {
    struct Case {
        Vec3 player;
        bool inside;
    };
    // A car at (100, 0, 0) turned a quarter: its length runs along z.
    const Case cases[] = {{{100, 1, 0}, true},      {{100, 1, 47}, true},    {{100, 1, -47}, true},
                          {{100, 1, 48}, false},    {{109, 1, 0}, true},     {{111, 1, 0}, false},
                          {{100, 0, 0}, false},     {{100, 23.9f, 0}, true}, {{100, 24, 0}, false},
                          {{147, 1, 0}, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(IsPlayerInTrainCar({100, 0, 0}, 16384, c.player), c.inside)
            << c.player.x << ", " << c.player.y << ", " << c.player.z;
    }
}

TEST_F(OrlumbraTest, TrainClosesOnlyForAPassengerWhoTouchesNothingAndReopensWhenHeLeaves) {
    AddPlayer({0, 0, 600});
    SetEventFlag(161);
    Place({{kTrainKind, 0, 0, {0, 0, 0}, {}}});
    Frames(2);
    Task* train = Spawned(0);
    ASSERT_NE(train, nullptr);
    ASSERT_EQ(train->work->mode, kTrainWaiting);
    const float open = TrainDoorFrame(train->work);
    EXPECT_GT(open, 0.0f);
    // Inside and touching: the doors stay open.
    TrainInput(train->work) = kTrainPassengerInside | kTrainCarTouched;
    StepTrain(train);
    EXPECT_EQ(train->work->mode, kTrainWaiting);
    // Inside the middle car: it closes.
    MoveTo({0, 1, 0});
    Frames(2);
    EXPECT_EQ(train->work->mode, kTrainClosing);
    // Out again before the doors shut: they reopen and wait.
    MoveTo({0, 1, 300});
    Frames(2);
    EXPECT_EQ(train->work->mode, kTrainReopening);
    Frames(static_cast<int>(open / 0.5f) + 2);
    EXPECT_EQ(train->work->mode, kTrainWaiting);
}

TEST_F(OrlumbraTest, PassengerLeavesForVellgroveAct1AtEntrance3) {
    AddPlayer({0, 0, 600});
    SetEventFlag(161);
    Place({{kTrainKind, 0, 0, {0, 0, 0}, {}}});
    Frames(2);
    Task* train = Spawned(0);
    ASSERT_NE(train, nullptr);
    MoveTo({0, 1, 0});
    int frame = 0;
    for (; frame < 600 && NextLevel == -1; ++frame) Frames(1);
    EXPECT_EQ(NextLevel, Level::VellgroveFirst);
    EXPECT_EQ(NextAct, 1);
    EXPECT_EQ(GetEntrance(), 3);
    EXPECT_EQ(train->work->mode, kTrainDeparting);
    EXPECT_LT(TrainOffset(train->work), 0.0f) << "the train pulls out before the scene changes";
}

TEST_F(OrlumbraTest, NoServiceKeepsTheDoorsShutAndTheAnnouncementOnlyFarAway) {
    AddPlayer({0, 0, 150});
    Place({{kTrainKind, 0, 0, {0, 0, 0}, {}}});
    Frames(100);
    Task* train = Spawned(0);
    ASSERT_NE(train, nullptr);
    EXPECT_EQ(train->work->mode, kTrainNoService);
    EXPECT_EQ(TrainDoorFrame(train->work), 0.0f);
    EXPECT_EQ(TrainAnnouncementDone, 0) << "within 200 of the train: no announcement";
    // Service opens: the doors open, and with nobody in the cars it waits.
    SetEventFlag(161);
    Frames(200);
    EXPECT_EQ(train->work->mode, kTrainWaiting);
    EXPECT_GT(TrainDoorFrame(train->work), 0.0f);
}

TEST_F(OrlumbraTest, AnnouncementPlaysOnceWhenThePlayerArrivesFarFromTheTrain) {
    AddPlayer({0, 0, 400});
    Place({{kTrainKind, 0, 0, {0, 0, 0}, {}}});
    MoveTo({0, 0, 400});
    Frames(30);
    EXPECT_EQ(TrainAnnouncementDone, 0);
    Frames(40);
    EXPECT_EQ(TrainAnnouncementDone, 1);
}

TEST_F(OrlumbraTest, TrainDoesNothingInOddActs) {
    CurrentAct = 1;
    AddPlayer({0, 0, 100});
    SetEventFlag(161);
    Place({{kTrainKind, 0, 0, {0, 0, 0}, {}}});
    Frames(3);
    ASSERT_NE(Spawned(0), nullptr);
    EXPECT_EQ(Spawned(0)->firstChild, nullptr) << "no cars";
}

// ---- the doors ----

TEST_F(OrlumbraTest, SlidingDoorOpensOnItsKeyAndCarriesItsSpeedIntoAReversal) {
    AddPlayer({0, 0, 100});
    Place({{kGlacimorDoorKind, 0, 0, {0, 0, 0}, {}}});
    Frames(2);
    Task* door = Spawned(0);
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(DoorStateOf(door->work), kDoorClosed);
    EXPECT_EQ(DoorDistance(door->work), 0.0f);
    SetEventFlag(151); // Zibex's key seated in its lock
    Frames(12);
    EXPECT_EQ(DoorStateOf(door->work), kDoorOpening);
    EXPECT_EQ(GetEventFlag(152), 0) << "the fully-open flag waits for the full distance";
    const float before = DoorDistance(door->work);
    ASSERT_GT(before, 0.0f);
    ASSERT_LT(before, 12.6f);
    // The key taken out while opening: the wings decelerate, still opening.
    ClearEventFlag(151);
    Frames(1);
    EXPECT_EQ(DoorStateOf(door->work), kDoorClosing);
    const float after = DoorDistance(door->work);
    EXPECT_GT(after, before) << "the speed carried over";
    Frames(200);
    EXPECT_EQ(DoorStateOf(door->work), kDoorClosed);
    EXPECT_EQ(DoorDistance(door->work), 0.0f);
    SetEventFlag(151);
    Frames(200);
    EXPECT_EQ(DoorStateOf(door->work), kDoorOpen);
    EXPECT_FLOAT_EQ(DoorDistance(door->work), 21.0f);
    EXPECT_NE(GetEventFlag(152), 0);
    // Open, the closed panel gives way to the two wings, each beside its half.
    const CollisionEntry* e = door->work->collision->entries;
    EXPECT_FLOAT_EQ(e[0].centre.x, -42.0f);
    EXPECT_FLOAT_EQ(e[1].centre.x, 42.0f);
}

TEST_F(OrlumbraTest, IslandDoorOpensForItsCharactersOnly) {
    struct Case {
        int character;
        int flag;
    };
    const Case cases[] = {{Character::Zibex, 154}, {Character::Brakklod, 274}, {Character::Ryn, 334},
                          {Character::Q702, 404}, {Character::Torvy, -1}, {Character::Gub, -1}};
    for (const Case& c : cases) {
        std::memset(EventFlags, 0xFF, sizeof(EventFlags));
        if (c.flag >= 0) ClearEventFlag(c.flag);
        Play(c.character);
        AddPlayer({0, 0, 100});
        Place({{kIslandDoorKind, 0, 0, {0, 0, 0}, {}}});
        Frames(2);
        ASSERT_NE(Spawned(0), nullptr);
        EXPECT_EQ(DoorStateOf(Spawned(0)->work), kDoorClosed) << c.character;
        if (c.flag >= 0) {
            SetEventFlag(c.flag);
            Frames(1);
            EXPECT_EQ(DoorStateOf(Spawned(0)->work), kDoorOpening) << c.character;
        }
        DestroyAllTasks();
        ClearPlayerSlotTables();
        player0 = nullptr;
    }
}

TEST_F(OrlumbraTest, BrakklodsVolcanoDoorClosesBehindHimAndOpensOnlyWithHisCageFlag) {
    Play(Character::Brakklod);
    AddPlayer({0, 0, 60});
    Place({{kCindrelDoorKind, 0, 0, {0, 0, 0}, {}}});
    Frames(2);
    Task* door = Spawned(0);
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(DoorStateOf(door->work), kDoorOpen);
    MoveTo({0, 0, -25});
    Frames(1);
    EXPECT_EQ(DoorStateOf(door->work), kDoorOpen) << "not yet beyond 30 on the far side";
    MoveTo({0, 0, -40});
    Frames(1);
    EXPECT_NE(GetEventFlag(298), 0);
    EXPECT_EQ(DoorStateOf(door->work), kDoorClosing);
    MoveTo({0, 0, 60});
    Frames(100);
    EXPECT_EQ(DoorStateOf(door->work), kDoorClosed) << "coming back does not open it";
    SetEventFlag(299);
    Frames(1);
    EXPECT_EQ(DoorStateOf(door->work), kDoorOpening);
}

TEST_F(OrlumbraTest, VolcanoDoorOneFollowsItsCageFlagAndMarksItWhenShut) {
    Play(Character::Q702);
    AddPlayer({0, 0, 100});
    Place({{kCindrelDoorKind, 1, 0, {0, 0, 0}, {}}});
    Frames(2);
    Task* door = Spawned(0);
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(DoorStateOf(door->work), kDoorClosed) << "Q-702's cage flag 403 is clear";
    SetEventFlag(403);
    Frames(1);
    EXPECT_EQ(DoorStateOf(door->work), kDoorOpening);
    Frames(100);
    EXPECT_EQ(DoorStateOf(door->work), kDoorOpen);
    // His later scene: flag 414 rules the door, and shutting it sets 403.
    SetEventFlag(413);
    ClearEventFlag(403);
    Frames(100);
    EXPECT_EQ(DoorStateOf(door->work), kDoorClosed);
    EXPECT_NE(GetEventFlag(403), 0);
    SetEventFlag(414);
    Frames(1);
    EXPECT_EQ(DoorStateOf(door->work), kDoorOpening);
}

TEST_F(OrlumbraTest, BaseDoorOpensForPlayer0AloneAndKind3NeedsTheBaseOpen) {
    AddPlayer({0, 0, 200});
    // Player 1, the partner, beside the door.
    Task* partner = CreateTask(kTaskWork, 1, NullFunction);
    PlayerTasks[1] = partner;
    PlayerTaskWorks[1] = partner->work;
    InitCollision(partner, &kPlayerBody, 1, 0);
    partner->work->position = {0, 0, 20};
    partner->work->collision->entries[0].centre = partner->work->position;
    Place({{kBaseDoorKind, 0, 0, {0, 0, 0}, {}}, {kBaseDoorKind, 3, 0, {300, 0, 0}, {}}});
    Frames(5);
    Task* door = Spawned(0);
    Task* hidden = Spawned(1);
    ASSERT_NE(door, nullptr);
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(DoorStateOf(door->work), kBaseDoorClosed) << "the partner near opens nothing";
    MoveTo({0, 0, 30});
    Frames(1);
    EXPECT_EQ(DoorStateOf(door->work), kBaseDoorOpening);
    Frames(20);
    EXPECT_EQ(DoorStateOf(door->work), kBaseDoorOpened);
    MoveTo({0, 0, 200});
    Frames(1);
    EXPECT_EQ(DoorStateOf(door->work), kBaseDoorClosing) << "player 0 gone: it shuts though the partner stays";
    // Kind 3 is nothing at all until Zibex's base flag is set.
    MoveTo({300, 0, 30});
    Frames(3);
    EXPECT_EQ(hidden->work->collision, nullptr);
    SetEventFlag(157);
    Frames(2);
    ASSERT_NE(hidden->work->collision, nullptr);
    EXPECT_EQ(hidden->work->collision->entryCount, 7);
    EXPECT_EQ(DoorStateOf(hidden->work), kBaseDoorOpening);
}

// ---- the lamp gate ----

TEST_F(OrlumbraTest, LampsOneToFourFromTheStartLightAllInAnyOrderAndATouchTwiceUndoes) {
    const std::vector<std::vector<int>> orders = {{1, 2, 3, 4}, {4, 3, 2, 1}, {2, 4, 1, 3}};
    for (const auto& order : orders) {
        std::copy(std::begin(kLampStartPattern), std::end(kLampStartPattern), OrlumbraLamps);
        for (int lamp : order) TouchLamp(lamp);
        EXPECT_TRUE(AllLampsLit()) << order[0] << order[1] << order[2] << order[3];
    }
    std::copy(std::begin(kLampStartPattern), std::end(kLampStartPattern), OrlumbraLamps);
    TouchLamp(0);
    EXPECT_EQ(std::vector<uint8_t>(OrlumbraLamps, OrlumbraLamps + 6), (std::vector<uint8_t>{1, 0, 0, 0, 1, 0}))
        << "the end lamp toggles itself and its one neighbour";
    TouchLamp(0);
    EXPECT_TRUE(std::equal(std::begin(kLampStartPattern), std::end(kLampStartPattern), OrlumbraLamps));
    TouchLamp(5);
    EXPECT_EQ(std::vector<uint8_t>(OrlumbraLamps, OrlumbraLamps + 6), (std::vector<uint8_t>{0, 1, 0, 0, 0, 1}));
    TouchLamp(kGateBodyEntry);
    EXPECT_EQ(std::vector<uint8_t>(OrlumbraLamps, OrlumbraLamps + 6), (std::vector<uint8_t>{0, 1, 0, 0, 0, 1}))
        << "the body toggles nothing";
}

TEST_F(OrlumbraTest, LampGateSpawnsFromTheStory) {
    struct Case {
        int character;
        std::vector<int> flags;
        bool open;
    };
    const Case cases[] = {{Character::Zibex, {}, false},         {Character::Zibex, {160}, true},
                          {Character::Zibex, {160, 175}, false}, {Character::Zibex, {160, 175, 72}, true},
                          {Character::Ryn, {337}, true},         {Character::Ryn, {337, 344}, false},
                          {Character::Torvy, {160, 337}, false}};
    for (const Case& c : cases) {
        std::memset(EventFlags, 0, sizeof(EventFlags));
        for (int f : c.flags) SetEventFlag(f);
        Play(c.character);
        AddPlayer({0, 0, 300});
        std::fill(std::begin(OrlumbraLamps), std::end(OrlumbraLamps), 1);
        Place({{kHiddenGateKind, 0, 0, {0, 0, 0}, {}}});
        Frames(2);
        ASSERT_NE(Spawned(0), nullptr);
        EXPECT_EQ(AllLampsLit(), c.open) << c.character << " with " << c.flags.size() << " flags";
        const uint8_t state = GateStateOf(Spawned(0)->work);
        EXPECT_EQ(state == kGateOpening || state == kGateOpen, c.open) << c.character;
        if (!c.open) {
            EXPECT_TRUE(std::equal(std::begin(kLampStartPattern), std::end(kLampStartPattern), OrlumbraLamps));
        }
        DestroyAllTasks();
        ClearPlayerSlotTables();
        player0 = nullptr;
    }
}

// ---- the ladders and the aeroplane ----

TEST_F(OrlumbraTest, LaddersBuildTheirPathUpTheirFaceTurnedWithThem) {
    AddPlayer({0, 0, 100});
    // The long ladder turned a quarter: its face's offset of -2.55 lies along -x.
    Place({{kLadderKind, 0, 0, {10, 0, 0}, {}}, {kLongLadderKind, 0, 16384, {-50, 20, 0}, {}}});
    Frames(2);
    ASSERT_NE(Spawned(0), nullptr);
    ASSERT_NE(Spawned(1), nullptr);
    const PathData* shortPath = LadderPath(Spawned(0));
    const PathData* longPath = LadderPath(Spawned(1));
    ASSERT_NE(shortPath, nullptr);
    ASSERT_NE(longPath, nullptr);
    EXPECT_EQ(shortPath->pointCount, 33);
    EXPECT_FLOAT_EQ(shortPath->totalLength, 96.0f);
    EXPECT_EQ(longPath->pointCount, 79);
    EXPECT_FLOAT_EQ(longPath->totalLength, 234.0f);
    EXPECT_EQ(longPath->kind, kPathOpen);
    EXPECT_EQ(longPath->startRoutine, PathRideStarterFrom);
    const PathPoint& first = longPath->points[0];
    const PathPoint& last = longPath->points[78];
    EXPECT_FLOAT_EQ(first.y, 26.0f);
    EXPECT_FLOAT_EQ(last.y, 260.0f) << "the long ladder's path reaches 240 above its base";
    EXPECT_NEAR(first.x, -52.55f, 0.001f);
    EXPECT_NEAR(first.z, 0.0f, 0.001f);
    EXPECT_NEAR(shortPath->points[0].z, -2.55f, 0.001f);
    // Each ladder's ride starter holds its path and the act it was made in.
    ASSERT_NE(Spawned(1)->firstChild, nullptr);
    EXPECT_EQ(Spawned(1)->firstChild->work->workPtrB, longPath);
    EXPECT_EQ(Spawned(1)->firstChild->work->workWordA & 0xFFFF, GetLevelAct() & 0xFFFF);
}

TEST_F(OrlumbraTest, AeroplaneIsThereInAct2Only) {
    for (int act : {0, 1, 2, 3}) {
        CurrentAct = static_cast<int16_t>(act);
        AddPlayer({0, 0, 100});
        Place({{kPlaneKind, 0, 0, {0, 0, 0}, {}}});
        Frames(2);
        ASSERT_NE(Spawned(0), nullptr);
        EXPECT_EQ(Spawned(0)->display != nullptr && Spawned(0)->display != static_cast<TaskFunc>(NullFunction), act == 2) << act;
        DestroyAllTasks();
        ClearPlayerSlotTables();
        player0 = nullptr;
    }
}

// ---- the furnishings ----

TEST_F(OrlumbraTest, ButterflyKeepsToItsSquareAndNearItsBobbingHeight) {
    AddPlayer({0, 0, 200});
    const Vec3 home{40, 30, -20};
    Place({{kButterflyKind, 0, 0, home, {2, 0, 0}}});
    Frames(2);
    Task* butterfly = Spawned(0);
    ASSERT_NE(butterfly, nullptr);
    float farthest = 0.0f;
    for (int frame = 0; frame < 3000; ++frame) {
        Frames(1);
        ASSERT_EQ(Spawned(0), butterfly);
        const Vec3& at = butterfly->work->position;
        ASSERT_LE(std::fabs(at.x - home.x), 80.0f) << "frame " << frame;
        ASSERT_LE(std::fabs(at.z - home.z), 80.0f) << "frame " << frame;
        // Its target height bobs 3.2 about home; it keeps within 12 of it.
        ASSERT_LE(std::fabs(at.y - home.y), 12.0f + 3.2f + 0.001f) << "frame " << frame;
        farthest = std::max(farthest, std::max(std::fabs(at.x - home.x), std::fabs(at.z - home.z)));
    }
    EXPECT_GT(farthest, 1.0f) << "it flies about";
    EXPECT_EQ(LivingButterflies, 1);
}

TEST_F(OrlumbraTest, FloatingLeafRisesAwayWhenTheWhirlwindOpensAndIsGoneIfItWasOpenBefore) {
    AddPlayer({0, 0, 200});
    Place({{kLeafKind, 0, 0, {0, 0, 0}, {1, 20, 0}}, {kLeafKind, 0, 0, {50, 0, 0}, {1, 20, 0}}});
    Frames(200);
    Task* leaf = Spawned(0);
    ASSERT_NE(leaf, nullptr);
    EXPECT_LT(leaf->work->position.y, 40.0f) << "it hovers about its level (20 up)";
    SetEventFlag(148); // Zibex's whirlwind opens
    const float before = leaf->work->position.y;
    Frames(30);
    EXPECT_GT(leaf->work->position.y, before + 20.0f);
    const float y = leaf->work->position.y;
    Frames(1);
    EXPECT_NEAR(leaf->work->position.y - y, 2.0f, 0.001f) << "at most 2 a frame";
    // One that spawns with the whirlwind already open is never shown.
    DestroyAllTasks();
    player0 = nullptr;
    ClearPlayerSlotTables();
    AddPlayer({0, 0, 200});
    Place({{kLeafKind, 0, 0, {0, 0, 0}, {1, 20, 0}}});
    Frames(30);
    ASSERT_NE(Spawned(0), nullptr);
    EXPECT_EQ(Spawned(0)->work->position.y, 0.0f);
    EXPECT_EQ(Spawned(0)->work->mode, 4);
}

// ---- the mine cart ----

TEST_F(OrlumbraTest, CartRiderFacesAlongTheRoutesXAxis) {
    struct Case {
        float x, z;
        uint16_t yaw;
    };
    // 16384 + atan2(-z, x): the route's +x toward world -z faces a half turn.
    const Case cases[] = {{1, 0, 16384}, {0, -1, 32768}, {0, 1, 0}, {-1, 0, 49152}, {0.7071f, -0.7071f, 24576}};
    for (const Case& c : cases) {
        const auto off = static_cast<int16_t>(static_cast<uint16_t>(CartRiderYaw(c.x, c.z)) - c.yaw);
        EXPECT_LE(std::abs(off), 1) << c.x << ", " << c.z;
    }
}

TEST_F(OrlumbraTest, CartSeatIsTheCircleOf6AboutItsSeatPoint) {
    EXPECT_TRUE(IsOverCartSeat({-1.25f, 0, -0.15f}));
    EXPECT_TRUE(IsOverCartSeat({4.5f, 0, 0}));
    EXPECT_FALSE(IsOverCartSeat({5.0f, 0, 0}));
    EXPECT_FALSE(IsOverCartSeat({-1.25f, 0, 6.0f}));
}

TEST_F(OrlumbraTest, CartDoorSwingsOpenForARunningCartAndANearPlayerOnly) {
    AddPlayer({0, 0, 20});
    MineCartRunning = 0;
    Place({{kCartDoorKind, 0, 0, {0, 0, 0}, {}}});
    Frames(2);
    Task* door = Spawned(0);
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(CartDoorStateOf(door->work), kCartDoorClosed) << "no cart runs";
    MineCartRunning = 1; // a cart has started its ride
    Frames(1);
    EXPECT_EQ(CartDoorStateOf(door->work), kCartDoorOpening);
    Frames(60);
    EXPECT_EQ(CartDoorStateOf(door->work), kCartDoorOpen);
    EXPECT_FLOAT_EQ(CartDoorAngle(door->work), 16384.0f);
    MoveTo({0, 0, 31});
    Frames(1);
    EXPECT_EQ(CartDoorStateOf(door->work), kCartDoorClosing) << "the nearest player is 31 away";
    // A door that spawns while a cart passes starts open.
    DestroyAllTasks();
    player0 = nullptr;
    ClearPlayerSlotTables();
    AddPlayer({0, 0, 10});
    Place({{kCartDoorKind, 0, 0, {0, 0, 0}, {}}});
    Frames(2);
    ASSERT_NE(Spawned(0), nullptr);
    EXPECT_EQ(CartDoorStateOf(Spawned(0)->work), kCartDoorOpen);
    MineCartRunning = 0;
}

// ---- the sand switch and the item stand ----

TEST_F(OrlumbraTest, SandSwitchIsThereForItsCharactersAndSpawnsPressedOnceSet) {
    struct Case {
        int character;
        std::vector<int> flags;
        bool present, pressed;
    };
    const Case cases[] = {{Character::Zibex, {}, true, false},     {Character::Zibex, {158}, true, true},
                          {Character::Torvy, {218}, true, true},   {Character::Torvy, {158}, true, false},
                          {Character::Brakklod, {158, 218}, false, false}, {Character::Ryn, {}, false, false}};
    for (const Case& c : cases) {
        std::memset(EventFlags, 0, sizeof(EventFlags));
        for (int f : c.flags) SetEventFlag(f);
        Play(c.character);
        AddPlayer({0, 0, 100});
        Place({{kSandSwitchKind, 0, 0, {0, 0, 0}, {}}});
        Frames(3);
        Task* sw = Spawned(0);
        ASSERT_NE(sw, nullptr);
        EXPECT_EQ(sw->work->mode != kSwitchAbsent, c.present) << c.character;
        EXPECT_EQ(sw->work->collision != nullptr, c.present) << "an absent switch is not solid either";
        if (c.present) {
            EXPECT_EQ(SandSwitchStateOf(sw->work), c.pressed ? kSwitchPressed : kSwitchUp) << c.character;
            EXPECT_FLOAT_EQ(SandSwitchDepth(sw->work), c.pressed ? -8.5f : 0.0f);
            EXPECT_FLOAT_EQ(sw->work->collision->entries[0].centre.y, SandSwitchDepth(sw->work) + 5.0f);
        }
        DestroyAllTasks();
        ClearPlayerSlotTables();
        player0 = nullptr;
    }
}

TEST_F(OrlumbraTest, ItemStandTakesItsItemFromTheFirstParameterAndKeepsIt) {
    struct Case {
        float p1;
        uint8_t kind;
        float radius;
    };
    const Case cases[] = {{-3.0f, 0, 10.0f}, {0.0f, 0, 10.0f}, {0.9f, 0, 10.0f}, {1.0f, 1, 5.0f}, {2.5f, 1, 5.0f}};
    for (const Case& c : cases) {
        AddPlayer({0, 0, 100});
        Place({{kItemStandKind, 0, 0, {0, 0, 0}, {c.p1, 300, 0}}});
        Frames(3);
        Task* stand = Spawned(0);
        ASSERT_NE(stand, nullptr);
        EXPECT_FLOAT_EQ(stand->work->scale.x, static_cast<float>(c.kind)) << c.p1;
        EXPECT_FLOAT_EQ(stand->work->collision->entries[0].a, c.radius) << c.p1;
        EXPECT_EQ(ItemStandStateOf(stand->work), kItemPresent);
        DestroyAllTasks();
        ClearPlayerSlotTables();
        player0 = nullptr;
    }
}

// ---- the raft ----

void RegisteringPlayer(Task* t) { RegisterCollision(t->work); }

TEST_F(OrlumbraTest, RaftTakesAPlayerAboardOnHis31stTouchedFrameAndSailsForSkarnhold) {
    SetEventFlag(163); // Zibex's raft
    ResetCollisionLists();
    // He stands on the raft at its middle; the collision pass finds them touching.
    AddPlayer({0, 1, 0});
    player0->exec = RegisteringPlayer;
    Place({{kRaftKind, 0, 0, {0, 0, 0}, {}}});
    auto pass = [] {
        RunAllTasks();
        RunCollisionChecks();
    };
    Task* raft = nullptr;
    for (int i = 0; i < 60 && (raft == nullptr || RaftCounter(raft->work) == 0); ++i) {
        pass();
        raft = Spawned(0);
    }
    ASSERT_NE(raft, nullptr);
    ASSERT_EQ(RaftCounter(raft->work), 1) << "the first touched frame";
    for (int i = 0; i < 29; ++i) pass();
    EXPECT_EQ(RaftStateOf(raft->work), kRaftMoored) << "30 touched frames";
    pass();
    EXPECT_EQ(RaftStateOf(raft->work), kRaftSailing) << "the 31st takes him aboard";
    EXPECT_EQ(player0->work->subMode, 12);
    for (int i = 0; i < 200 && NextLevel == -1; ++i) pass();
    EXPECT_EQ(NextLevel, Level::SkarnholdOut);
    EXPECT_EQ(NextAct, 0);
    EXPECT_EQ(GetEntrance(), 6);
}

// ---- the keys and their locks ----

constexpr uint16_t kLockKind = 22, kHandyKeyKind = 60, kKillSwitchKind = 61;
constexpr int32_t kMessageTasks = 6;

// The page lists the message boxes started so far are showing.
std::vector<const void*> ShownPages() {
    std::vector<const void*> shown;
    for (Task* t = TaskListHeads[kMessageTasks]; t != nullptr; t = t->next) {
        if (t->smallWork != nullptr) shown.push_back(reinterpret_cast<const MessageTaskBlock*>(t->smallWork)->pages);
    }
    return shown;
}

bool Shown(const void* pages) {
    const std::vector<const void*> shown = ShownPages();
    return std::find(shown.begin(), shown.end(), pages) != shown.end();
}

class OrlumbraKeyTest : public OrlumbraTest {
protected:
    void SetUp() override {
        OrlumbraTest::SetUp();
        ClearOrlumbraKeySlots();
        for (Task*& lock : OrlumbraLockSlots) lock = nullptr;
        LivingLocks = 0;
        // The ground the keys lie on.
        b_.Piece(b_.Node(b_.FloorQuad(-500, -500, 500, 500, 0)), kLandSolid);
        world_.Use(b_.Table());
        CameraView = &view_;
    }
    // The player takes the key up and carries it to a place, as his grab
    // and carry do: held, and moved along with him.
    void CarryTo(Task* key, Vec3 at) {
        key->work->flags |= kObjectHeld;
        key->work->position = at;
        Frames(1);
        key->work->position = at;
    }
    // The ground is gathered about player 0 at the end of every pass.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            OrlumbraTest::Frames(1);
            world_.Update();
        }
    }
    LandWorld world_;
    LandBuilder b_;
    TaskWork view_{};
    void Drop(Task* key) {
        key->work->flags &= static_cast<uint16_t>(~kObjectHeld);
        Frames(1);
    }
};

TEST_F(OrlumbraKeyTest, KeysShowOnlyForTheCharactersWhoHaveThemAndHideOnceSeated) {
    struct Case {
        int character;
        float kind, p2;
        std::vector<int> flags;
        bool shown;
    };
    const Case cases[] = {
        {Character::Zibex, 0, 0, {}, true},         {Character::Zibex, 1, 0, {}, true},
        {Character::Zibex, 2, 0, {}, false},        {Character::Brakklod, 0, 0, {}, false},
        {Character::Brakklod, 2, 0, {}, true},      {Character::Brakklod, 7.5f, 0, {}, true},  // held to kind 3
        {Character::Ryn, 1, 0, {}, false},          {Character::Gub, 0, 0, {}, true},
        {Character::Gub, 1, 0, {}, false},          {Character::Q702, 1, 0, {}, true},
        {Character::Zibex, 0, 0, {151}, false},     {Character::Zibex, 0, 9.9f, {151}, false},
        {Character::Zibex, 0, 10, {151}, true},     {Character::Torvy, 0, 0, {151}, true},
    };
    for (const Case& c : cases) {
        std::memset(EventFlags, 0, sizeof(EventFlags));
        for (int f : c.flags) SetEventFlag(f);
        Play(c.character);
        AddPlayer({0, 0, 100});
        Place({{kHandyKeyKind, 0, 0, {0, 0, 0}, {c.kind, c.p2, 0}}});
        Frames(2);
        Task* key = Spawned(0);
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(key->work->mode == 1, c.shown) << c.character << " kind " << c.kind;
        EXPECT_EQ(key->display != nullptr, c.shown) << "an inert key is never drawn";
        const int kind = std::min(static_cast<int>(c.kind), 3);
        EXPECT_EQ(OrlumbraKeySlots[kind].key == key, c.shown);
        DestroyAllTasks();
        ClearPlayerSlotTables();
        ClearOrlumbraKeySlots();
        player0 = nullptr;
    }
}

TEST_F(OrlumbraKeyTest, KeyCarriedToItsLockSeatsAndTheGlacimorDoorSlidesOpen) {
    AddPlayer({0, 0, 100});
    const Vec3 lockAt{200, 5, 0};
    Place({{kHandyKeyKind, 0, 0, {0, 0, 0}, {0, 0, 0}},
           {kLockKind, 0, 0x3000, lockAt, {0, 0, 0}},
           {kGlacimorDoorKind, 0, 0, {0, 0, 60}, {}}});
    Frames(2);
    Task* key = Spawned(0);
    Task* lock = Spawned(1);
    Task* door = Spawned(2);
    ASSERT_NE(key, nullptr);
    ASSERT_NE(lock, nullptr);
    ASSERT_NE(door, nullptr);
    ASSERT_EQ(OrlumbraLockSlots[0], lock);
    CarryTo(key, {lockAt.x + 10, lockAt.y + 4, lockAt.z + 20});
    EXPECT_EQ(GetPlayerCarryKind(0), 1) << "the Dor Arizo is carried as kind 1";
    EXPECT_NE(GetEventFlag(49), 0);
    EXPECT_TRUE(Shown(KeyPickUpPages(0)));
    Drop(key);
    EXPECT_EQ(OrlumbraKeySlots[0].placed, 1);
    EXPECT_TRUE(Shown(kKeyFloatingPages));
    EXPECT_EQ(GetPlayerCarryKind(0), 0);
    EXPECT_EQ(GetEventFlag(49), 0);
    EXPECT_EQ(GetKeyItemFlag(0), 0) << "not seated yet";
    for (int i = 0; i < 1000 && LockStateOf(lock->work) != kLockSeated; ++i) Frames(1);
    ASSERT_EQ(LockStateOf(lock->work), kLockSeated);
    EXPECT_EQ(GetKeyItemFlag(0), 1);
    EXPECT_NE(GetEventFlag(152), 0) << "the Glacimor key's flag marks its door";
    EXPECT_FLOAT_EQ(key->work->position.x, lockAt.x);
    EXPECT_FLOAT_EQ(key->work->position.y, lockAt.y);
    EXPECT_FLOAT_EQ(key->work->position.z, lockAt.z);
    EXPECT_EQ(static_cast<int16_t>(key->work->rotation.y - lock->work->rotation.y), 0) << "seated facing the lock's way";
    Frames(200);
    EXPECT_EQ(DoorStateOf(door->work), kDoorOpen);
    EXPECT_EQ(OrlumbraKeySlots[0].key, key) << "the seated key stays";
}

TEST_F(OrlumbraKeyTest, LiftSnapsOnlyWithinItsStepAndSeatTurnsTheLastBitOntoTheLock) {
    struct Case {
        float above;  // the drop height over the lock's lift height
    };
    for (const Case& c : {Case{0.5f}, Case{-3.0f}, Case{0.1f}}) {
        AddPlayer({0, 0, 100});
        Place({{kLockKind, 0, 0x0100, {0, 0, 0}, {1, 0, 0}}, {kHandyKeyKind, 0, 0, {30, 0, 0}, {1, 0, 0}}});
        Frames(2);
        Task* lock = Spawned(0);
        Task* key = Spawned(1);
        ASSERT_NE(key, nullptr);
        CarryTo(key, {10, kKeyLiftHeight + c.above, 10});
        Drop(key);
        ASSERT_EQ(OrlumbraKeySlots[1].placed, 1);
        std::vector<float> heights;
        for (int i = 0; i < 100 && LockStateOf(lock->work) != kLockSpin; ++i) {
            heights.push_back(key->work->position.y);
            Frames(1);
        }
        ASSERT_EQ(LockStateOf(lock->work), kLockSpin) << c.above;
        EXPECT_EQ(key->work->position.y, kKeyLiftHeight) << "snapped exactly";
        // Every step before the snap moved a whole 0.14 toward the height,
        // and the snap came from within 0.14 of it.
        for (size_t i = 1; i < heights.size(); ++i) {
            const float before = heights[i - 1] - kKeyLiftHeight;
            if (std::fabs(before) > 0.14f) EXPECT_NEAR(std::fabs(heights[i] - heights[i - 1]), 0.14f, 1e-4f) << c.above;
        }
        ASSERT_FALSE(heights.empty());
        EXPECT_LE(std::fabs(heights.back() - kKeyLiftHeight), 0.14f + 1e-4f) << c.above;
        // The seat: the key's yaw ends on the lock's, whatever it spun to.
        for (int i = 0; i < 600 && LockStateOf(lock->work) != kLockSeated; ++i) Frames(1);
        EXPECT_EQ(LockStateOf(lock->work), kLockSeated);
        EXPECT_EQ(static_cast<int16_t>(key->work->rotation.y - 0x0100), 0);
        EXPECT_EQ(GetEventFlag(148), 1) << "Zibex's second key flag";
        DestroyAllTasks();
        ClearPlayerSlotTables();
        ClearOrlumbraKeySlots();
        std::memset(EventFlags, 0, sizeof(EventFlags));
        player0 = nullptr;
    }
}

TEST_F(OrlumbraKeyTest, WrongLockSaysSoAndASecondLockOfAKindStaysInert) {
    AddPlayer({0, 0, 100});
    Place({{kLockKind, 0, 0, {0, 0, 0}, {0, 0, 0}},
           {kLockKind, 0, 0, {300, 0, 0}, {1, 0, 0}},
           {kLockKind, 0, 0, {-300, 0, 0}, {0, 0, 0}},
           {kHandyKeyKind, 0, 0, {50, 0, 0}, {1, 0, 0}}});
    Frames(2);
    // Whichever of the two kind-0 locks came first holds the kind.
    Task* first = OrlumbraLockSlots[0];
    ASSERT_TRUE(first == Spawned(0) || first == Spawned(2));
    Task* second = first == Spawned(0) ? Spawned(2) : Spawned(0);
    Task* key = Spawned(3);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->work->mode, kLockInert);
    EXPECT_EQ(second->display, nullptr) << "the second lock of kind 0 is never drawn";
    EXPECT_EQ(LivingLocks, 3);
    // Kind 1 dropped at kind 0's lock: the wrong-key text, the key stays free.
    CarryTo(key, {first->work->position.x + 10, 0, 10});
    Drop(key);
    EXPECT_TRUE(Shown(kWrongKeyPages));
    EXPECT_EQ(OrlumbraKeySlots[1].placed, 0);
    // Dropped beside the inert lock nothing is said and nothing happens.
    const size_t said = ShownPages().size();
    CarryTo(key, {second->work->position.x, 0, 10});
    Drop(key);
    EXPECT_EQ(ShownPages().size(), said + 1) << "only the pick-up pages";
    EXPECT_EQ(OrlumbraKeySlots[1].placed, 0);
    EXPECT_EQ(LockStateOf(first->work), kLockWaiting);
}

TEST_F(OrlumbraKeyTest, LockSpawningAfterDeliveryShowsItsKeySeated) {
    SetEventFlag(151);
    AddPlayer({0, 0, 100});
    Place({{kLockKind, 0, 0x2000, {20, 3, 0}, {0, 0, 0}}});
    Frames(3);
    Task* lock = Spawned(0);
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(LockStateOf(lock->work), kLockSeated);
    Task* key = OrlumbraKeySlots[0].key;
    ASSERT_NE(key, nullptr) << "a key is made for the lock";
    EXPECT_EQ(key->work->mode, 1) << "shown although its flag is set";
    EXPECT_EQ(key->work->position.x, 20.0f);
    EXPECT_EQ(key->work->position.y, 3.0f);
    EXPECT_EQ(key->work->rotation.y, 0x2000);
}

TEST_F(OrlumbraKeyTest, UnattendedKeyGoesAfter1800FramesAndPickingItUpRestartsTheCount) {
    AddPlayer({0, 0, 100});
    Place({{kHandyKeyKind, 0, 0, {0, 5, 0}, {0, 0, 0}}});
    Frames(2);
    Task* key = Spawned(0);
    ASSERT_NE(key, nullptr);
    Frames(1000);
    EXPECT_GT(KeyIdleFrames(key->work), 900);
    CarryTo(key, {0, 0, 50});
    Drop(key);
    EXPECT_EQ(KeyIdleFrames(key->work), 0);
    Frames(kKeyIdleLimit - 2);
    EXPECT_TRUE(IsTaskLive(key));
    EXPECT_EQ(OrlumbraKeySlots[0].key, key);
    Frames(3);
    EXPECT_EQ(OrlumbraKeySlots[0].key, nullptr) << "its end frees the slot";
}

TEST_F(OrlumbraKeyTest, KillSwitchPressedWithoutACageSaysNothingHappened) {
    ResetCollisionLists();
    AddPlayer({0, 0, 200});
    player0->exec = RegisteringPlayer;
    Place({{kKillSwitchKind, 0, 0, {0, 0, 0}, {}}, {kKillSwitchKind, 0, 0, {40, 0, 0}, {}}});
    auto pass = [] {
        RunAllTasks();
        RunCollisionChecks();
    };
    pass();
    pass();
    Task* sw = OrlumbraKillSwitch;
    ASSERT_TRUE(sw != nullptr && (sw == Spawned(0) || sw == Spawned(1)));
    EXPECT_EQ((sw == Spawned(0) ? Spawned(1) : Spawned(0))->work->mode, 2) << "one switch at a time";
    // Carried: the carry kind is the switch's; put down: none.
    sw->work->flags |= kObjectHeld;
    pass();
    EXPECT_EQ(GetPlayerCarryKind(0), 9);
    EXPECT_TRUE(Shown(kSwitchPickUpPages));
    sw->work->flags &= static_cast<uint16_t>(~kObjectHeld);
    pass();
    EXPECT_EQ(GetPlayerCarryKind(0), 0);
    // He steps on it: the button sinks 0.1 a frame and is down on the tenth.
    MoveTo(sw->work->position);
    int frames = 0;
    for (; frames < 40 && KillSwitchPress(sw->work) != kPressDown; ++frames) pass();
    EXPECT_EQ(KillSwitchPress(sw->work), kPressDown);
    EXPECT_FLOAT_EQ(KillSwitchDepth(sw->work), -1.0f);
    EXPECT_TRUE(Shown(kSwitchNothingPages));
    EXPECT_FALSE(Shown(kSwitchOnPages));
}

TEST_F(OrlumbraKeyTest, KeyBroughtInFromElsewhereIsPutBackIntoPlayer0sHands) {
    AddPlayer({5, 0, 7});
    GiveCarriedKeyBack();
    Frames(4);
    EXPECT_EQ(TestPlayerWork.heldObject, nullptr) << "the player stands first";
    Frames(2);
    Task* key = TestPlayerWork.heldObject;
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(KeyKindOf(key->work), 0);
    EXPECT_EQ(OrlumbraKeySlots[0].key, key);
}

TEST_F(OrlumbraKeyTest, MasterGemFollowsTheStoryValueAndKeepsItsLookOnZero) {
    struct Case {
        int character;
        std::vector<int> flags, seen;
        uint8_t story;  // the value left in flag byte 37
    };
    const Case cases[] = {{Character::Zibex, {}, {}, 2},           {Character::Zibex, {88}, {}, 0},
                          {Character::Brakklod, {}, {130}, 1},     {Character::Brakklod, {}, {130, 145}, 2},
                          {Character::Brakklod, {74}, {145}, 0},   {Character::Q702, {}, {}, 2},
                          {Character::Torvy, {}, {}, 3}};
    for (const Case& c : cases) {
        std::memset(EventFlags, 0, sizeof(EventFlags));
        std::memset(EventSeenFlags, 0, sizeof(EventSeenFlags));
        for (int f : c.flags) SetEventFlag(f);
        for (int e : c.seen) EventSeenFlags[e] = 1;
        SetEventFlagByte(kMasterGemStoryFlag, 3);  // what an earlier visit left
        Play(c.character);
        AddPlayer({0, 0, 100});
        Place({{20, 0, 0, {0, 0, 0}, {}}});
        Frames(2);
        Task* gem = Spawned(0);
        ASSERT_NE(gem, nullptr);
        EXPECT_EQ(GetEventFlagByte(kMasterGemStoryFlag), c.story) << c.character;
        // Story values 1, 2, 3 pick looks 1, 2, 0.
        const uint8_t look = c.story == 1 ? 1 : c.story == 2 ? 2 : 0;
        EXPECT_EQ(MasterGemLook(gem->work), look) << c.character;
        // A story value of 0 keeps whatever look the gem has.
        SetEventFlagByte(kMasterGemStoryFlag, 0);
        Frames(1);
        EXPECT_EQ(MasterGemLook(gem->work), look) << c.character;
        DestroyAllTasks();
        ClearPlayerSlotTables();
        player0 = nullptr;
    }
    std::memset(EventSeenFlags, 0, sizeof(EventSeenFlags));
}

} // namespace
