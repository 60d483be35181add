// The city's carried things, its small fittings and the fences, shutter,
// heavy block and boat: each spawned from a set file through the set
// manager, carried as the player's grab carries (held, moved with him), with
// the flags the story and the other objects raise.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/flow/story/story.h"
#include "core/flow/story/story_state.h"
#include "core/ids.h"
#include "core/task.h"
#include "events/message_boxes.h"
#include "fields/vellgrove/carried_items.h"
#include "fields/vellgrove/fences.h"
#include "fields/vellgrove/fittings.h"
#include "fields/vellgrove/signs_and_lamps.h"
#include "objects/common/switches.h"
#include "objects/object_movement.h"
#include "player/collision/check_pass.h"
#include "tests/fields/vellgrove_fixture.h"
#include "tests/player/land_fixture.h"

namespace {

constexpr uint16_t kEggStandKind = 34, kStackFenceKind = 42, kEmployeeCardKind = 47, kBoatKind = 57,
                   kShutterKind = 66, kTargetFenceKind = 67, kIceKeyKind = 82, kKartPassKind = 83,
                   kContainerKind = 86, kKeyBlockKind = 87, kRealEggKind = 99, kFakeEggKind = 100,
                   kHiddenDoorKind = 102, kMannequinKind = 107;
constexpr int32_t kMessageTasks = 6;

const int kItemFlags[] = {0,   3,   79,  131, 133, 139, 140, 151, 162, 166, 167, 169, 196, 198, 199, 200, 201,
                          214, 261, 262, 263, 340, 342, 387, 388, 389, 411, 412, 453, 454, 461, 469, 470, 471};

// The first page of every message box started so far.
std::vector<std::string> ShownPages() {
    std::vector<std::string> shown;
    for (Task* t = TaskListHeads[kMessageTasks]; t != nullptr; t = t->next) {
        if (t->smallWork == nullptr) continue;
        const auto* pages = static_cast<const char* const*>(reinterpret_cast<const MessageTaskBlock*>(t->smallWork)->pages);
        if (pages != nullptr && pages[0] != nullptr) shown.emplace_back(pages[0]);
    }
    return shown;
}

struct Record {
    uint16_t kind;
    Vec3 at;
    Vec3 params{};
    int16_t yaw = 0;
};

class VellgroveItemTest : public VellgroveTest {
  protected:
    void SetUp() override {
        VellgroveTest::SetUp();
        ResetCollisionLists();
        ClearItemFlags();
        RealEggGone = 0;
        IceKeyPresent = 0;
        for (uint16_t c = 0; c < 8; ++c) {
            SetCurrentCharacterOnly(c);
            SetPlayerCarryKind(0, 0);
        }
        SetCurrentCharacterOnly(Character::Zibex);
        for (int i = 0; i < 48; ++i)
            SetSwitchFlag(i, 0);
    }
    void TearDown() override {
        ClearItemFlags();
        ResetCollisionLists();
        VellgroveTest::TearDown();
    }
    static void ClearItemFlags() {
        for (int n : kItemFlags)
            ClearEventFlag(n);
    }
    // Ground under the place, as the field's land lays it.
    void Floor(Vec3 about, float y = 0.0f) {
        b_.Piece(b_.Node(b_.FloorQuad(about.x - 300, about.z - 300, about.x + 300, about.z + 300, y)), kLandSolid);
        world_.Use(b_.Table());
    }
    // Every record spawned around player 0 (the given character) at
    // `player`; the tasks in record order.
    std::vector<Task*> SpawnAll(const std::vector<Record>& records, Vec3 player, int character = Character::Zibex) {
        SetCurrentCharacterOnly(static_cast<uint16_t>(character));
        std::vector<objtest::Placement> plain;
        for (const Record& r : records)
            plain.push_back({r.kind, r.at.x, r.at.y, r.at.z, r.params.x});
        image[CurrentAct] = objtest::SetImage(plain);
        for (size_t i = 0; i < records.size(); ++i) {
            char* rec = &image[CurrentAct][32 + 32 * i];
            std::memcpy(rec + 4, &records[i].yaw, 2);
            std::memcpy(rec + 24, &records[i].params.y, 4);
            std::memcpy(rec + 28, &records[i].params.z, 4);
        }
        storage[CurrentAct].resize(records.size());
        EXPECT_TRUE(ReadSetFile(reinterpret_cast<const uint8_t*>(image[CurrentAct].data()),
                                static_cast<uint32_t>(image[CurrentAct].size()), &files[CurrentAct],
                                storage[CurrentAct].data(), static_cast<uint32_t>(records.size())));
        ActSetFiles[CurrentAct] = &files[CurrentAct];
        PlacePlayer0(player.x, player.y, player.z);
        world_.camera_.position = player;
        CameraView = &world_.camera_;
        player0->work->objectWord = static_cast<uint32_t>(character) << 8;
        static const CollisionEntry kBody = {0, kShapeSphere, 0x77, 0, 0, {0, 5, 0}, 5.0f, 0, 0, 0, {0, 0, 0}};
        InitCollision(player0, &kBody, 1, 0);
        player0->exec = [](Task* self) { RegisterCollision(self->work); };
        PlayerWorks[0] = &playerWork;
        CreateTask(kTaskWork, kTaskLevelTop, SetManagerTask);
        RunAllTasks(); // the table is built
        RunAllTasks(); // the records spawn
        std::vector<Task*> tasks;
        for (size_t i = 0; i < records.size(); ++i)
            tasks.push_back(SetStatusTable[i].task);
        return tasks;
    }
    // One frame as the game runs it: the tasks, the collision pass, the
    // ground gathered about player 0.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            RunAllTasks();
            RunCollisionChecks();
            world_.Update();
        }
    }
    // The player takes the thing up and carries it to a place, as his grab
    // and carry do: held, and moved along with him.
    void CarryTo(Task* item, Vec3 at) {
        item->work->flags |= kObjectHeld;
        item->work->position = at;
        Frames(1);
        item->work->position = at;
    }
    void Drop(Task* item) {
        item->work->flags &= static_cast<uint16_t>(~kObjectHeld);
        Frames(1);
    }
    static bool Live(Task* t) { return t != nullptr && IsTaskLive(t) && t->exec != DestroyTask; }
    // A shot of a player: a sphere of the attacks' kind that damages the
    // attackable things it touches, standing at `at` for one pass.
    static Task* Attack(Vec3 at) {
        static const CollisionEntry kBlow = {0, kShapeSphere, 0, 0x43, 0, {0, 0, 0}, 6.0f, 0, 0, 0, {0, 0, 0}};
        Task* t = CreateTask(kTaskWork, 2, [](Task* self) {
            RegisterCollision(self->work);
            self->exec = DestroyTask;
        });
        t->work->position = at;
        InitCollision(t, &kBlow, 1, 1);
        return t;
    }
    LandWorld world_;
    LandBuilder b_;
};

constexpr Vec3 kStand = {kEggStandX, 0.0f, kEggStandZ};

// ---- the eggs and their stand ----

// Put down on the stand in act 0 the real egg sets flag 3 at once, sits
// snapped in the stand's middle and never runs out; taken out it clears the
// flag. The stand sinks 2.8 with the flag and rises back without it.
TEST_F(VellgroveItemTest, TheRealEggInItsStandSetsFlag3AndTheStandSinksWithIt) {
    CurrentAct = 0;
    Floor(kStand);
    auto t = SpawnAll({{kEggStandKind, kStand}, {kRealEggKind, {kStand.x + 30, 0, kStand.z}}},
                      {kStand.x + 20, 0, kStand.z});
    Task *stand = t[0], *egg = t[1];
    ASSERT_TRUE(Live(stand));
    ASSERT_TRUE(Live(egg));
    Frames(5);
    EXPECT_EQ(GetEventFlag(kEggInStandFlag), 0) << "lying elsewhere";
    CarryTo(egg, {kStand.x + 3.0f, 8.0f, kStand.z + 2.0f});
    EXPECT_EQ(GetPlayerCarryKind(0), kCarryRealEgg);
    EXPECT_EQ(GetEventFlag(kEggInStandFlag), 0) << "carried is not put down";
    Drop(egg);
    EXPECT_EQ(GetPlayerCarryKind(0), 0);
    Frames(1); // its first frame put down
    EXPECT_EQ(GetEventFlag(kEggInStandFlag), 1);
    EXPECT_EQ(GetPlayerCarryKind(0), 0);
    EXPECT_FLOAT_EQ(egg->work->position.x, kEggStandX);
    EXPECT_FLOAT_EQ(egg->work->position.z, kEggStandZ);
    EXPECT_TRUE(EggInStand(egg->work));
    // 2.8 at 0.2 a frame: 14 frames to the bottom.
    Frames(20);
    EXPECT_NEAR(EggStandDepth(stand->work), kEggStandSink, 1e-4f);
    // The egg sank with the stand and rests on its top: the same height
    // frame after frame, upright.
    const float top = stand->work->position.y + kEggStandTopLift + kEggStandPlate;
    for (int i = 0; i < 8; ++i) {
        Frames(1);
        EXPECT_NEAR(egg->work->position.y, top, 1e-3f) << "frame " << i << " in the stand";
        EXPECT_EQ(egg->work->rotation.x, 0) << "frame " << i;
        EXPECT_EQ(egg->work->rotation.z, 0) << "frame " << i;
    }
    Frames(static_cast<int>(kItemTimeout) + 10);
    EXPECT_TRUE(Live(egg)) << "an egg in the stand does not run out";
    CarryTo(egg, {kStand.x + 30, 8.0f, kStand.z});
    EXPECT_EQ(GetEventFlag(kEggInStandFlag), 0) << "taken out";
    EXPECT_FALSE(EggInStand(egg->work));
    Frames(20);
    EXPECT_NEAR(EggStandDepth(stand->work), 0.0f, 1e-4f) << "the stand rose back";
}

// The stand's reach: within 5 across and below 17 high, only in act 0.
TEST_F(VellgroveItemTest, TheStandTakesOnlyAnEggWithinItsReachInAct0) {
    struct Case {
        int act;
        Vec3 offset;
        bool takes;
    } cases[] = {
        {0, {4.9f, 8.0f, 0.0f}, true},   {0, {3.0f, 8.0f, 3.9f}, true},  {0, {3.6f, 8.0f, 3.6f}, false},
        {0, {0.0f, 18.0f, 0.0f}, false}, {3, {0.0f, 8.0f, 0.0f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "act " << c.act << " offset " << c.offset.x << "," << c.offset.y << ","
                                        << c.offset.z);
        DestroyAllTasks();
        ClearEventFlag(kEggInStandFlag);
        CurrentAct = static_cast<int8_t>(c.act);
        auto t = SpawnAll({{kRealEggKind, {kStand.x + 30, 0, kStand.z}}}, {kStand.x + 20, 0, kStand.z});
        ASSERT_TRUE(Live(t[0]));
        // Held in the air over the place; the held egg is not tested, the
        // first frame put down is.
        CarryTo(t[0], {kStand.x + c.offset.x, c.offset.y, kStand.z + c.offset.z});
        t[0]->work->flags &= static_cast<uint16_t>(~kObjectHeld);
        RunAllTasks(); // let go
        RunAllTasks(); // its first frame put down
        EXPECT_EQ(GetEventFlag(kEggInStandFlag) != 0, c.takes);
    }
}

// Put down elsewhere an egg lies 1800 frames; the real egg running out
// takes every fake egg with it.
TEST_F(VellgroveItemTest, AnEggPutDownRunsOutAndTheRealOneTakesTheFakes) {
    CurrentAct = 0;
    const Vec3 at = {100, 0, 100};
    Floor(at);
    auto t = SpawnAll({{kRealEggKind, at}, {kFakeEggKind, {at.x + 10, 0, at.z}}}, {at.x + 5, 0, at.z + 5});
    Task *real = t[0], *fake = t[1];
    ASSERT_TRUE(Live(real));
    ASSERT_TRUE(Live(fake));
    Frames(3000);
    EXPECT_TRUE(Live(real)) << "where it was placed an egg does not run out";
    CarryTo(real, {at.x - 10, 5.0f, at.z});
    Drop(real);
    Frames(static_cast<int>(kItemTimeout) - 1);
    EXPECT_TRUE(Live(real));
    EXPECT_EQ(RealEggGone, 0);
    Frames(2);
    EXPECT_FALSE(Live(real));
    EXPECT_EQ(RealEggGone, 1);
    Frames(1);
    EXPECT_FALSE(Live(fake)) << "the fake egg goes with the real one";
}

// With flag 79 there is no egg, and the stand shows itself filled.
TEST_F(VellgroveItemTest, WithFlag79NoEggIsPlacedAndTheStandIsFilled) {
    CurrentAct = 0;
    SetEventFlag(kNoEggFlag);
    auto t = SpawnAll({{kEggStandKind, kStand}, {kRealEggKind, {kStand.x + 10, 0, kStand.z}},
                       {kFakeEggKind, {kStand.x - 10, 0, kStand.z}}},
                      {kStand.x, 0, kStand.z + 20});
    EXPECT_EQ(GetEventFlag(kEggInStandFlag), 1);
    EXPECT_EQ(t[0]->display, DrawFilledEggStand);
    EXPECT_FALSE(Live(t[1]));
    EXPECT_FALSE(Live(t[2]));
}

// ---- the kart pass, the ice key, the employee card ----

// Torvy, offered the pass (flag 201), carries it to the track's gate in act
// 5: flag 200 and the welcome page, once; spawned later it stays hidden.
TEST_F(VellgroveItemTest, TheKartPassDeliveredInAct5WelcomesTorvyOnce) {
    CurrentAct = 5;
    const Vec3 gate = {757, 50, 1740};
    Floor(gate, 50.0f);
    SetEventFlag(201);
    auto t = SpawnAll({{kKartPassKind, {gate.x + 40, 50, gate.z}}}, {gate.x + 30, 50, gate.z}, Character::Torvy);
    Task* pass = t[0];
    ASSERT_TRUE(Live(pass));
    EXPECT_EQ(pass->work->mode, kItemLying);
    CarryTo(pass, {gate.x + 16, 55, gate.z});
    EXPECT_EQ(GetPlayerCarryKind(0), kCarryKartPass);
    EXPECT_EQ(GetEventFlag(200), 0) << "16 away is not there";
    CarryTo(pass, {gate.x + 14, 55, gate.z});
    EXPECT_EQ(GetEventFlag(200), 1);
    CarryTo(pass, {gate.x + 5, 55, gate.z});
    int welcomes = 0;
    for (const std::string& page : ShownPages())
        welcomes += page == "\aWelcome to Lumitrack!";
    EXPECT_EQ(welcomes, 1);
    EXPECT_EQ(GetPlayerCarryKind(0), kCarryKartPass) << "the pass stays in his hands";
    // Put away and spawned again, it is no longer offered.
    DestroyAllTasks();
    SetPlayerCarryKind(0, 0);
    auto again = SpawnAll({{kKartPassKind, {gate.x + 40, 50, gate.z}}}, {gate.x + 30, 50, gate.z}, Character::Torvy);
    ASSERT_TRUE(Live(again[0]));
    EXPECT_EQ(again[0]->work->mode, kItemPassHidden);
    EXPECT_EQ(again[0]->display, nullptr);
}

// Who is offered the pass: the three flags 169, 342 and 471 together offer
// it to the three who race.
TEST_F(VellgroveItemTest, ThePassIsOfferedByCharacterAndFlags) {
    struct Case {
        int character;
        std::vector<int> flags;
        bool offered;
    } cases[] = {
        {Character::Torvy, {}, false},          {Character::Torvy, {201}, true},
        {Character::Torvy, {201, 200}, false},  {Character::Brakklod, {263}, true},
        {Character::Q702, {389, 388}, false},   {Character::Zibex, {201, 263, 389}, false},
        {Character::Q702, {169, 342, 471}, true},
    };
    for (const Case& c : cases) {
        ClearItemFlags();
        SetCurrentCharacterOnly(static_cast<uint16_t>(c.character));
        for (int f : c.flags)
            SetEventFlag(f);
        EXPECT_EQ(IsKartPassAvailable(), c.offered) << "character " << c.character;
    }
}

// Only one ice key at a time: a second placement frees itself.
TEST_F(VellgroveItemTest, ASecondIceKeyNeverShowsWhileOneExists) {
    CurrentAct = 1;
    SetEventFlag(133);
    const Vec3 at = {0, 0, 0};
    Floor(at);
    auto t = SpawnAll({{kIceKeyKind, at}, {kIceKeyKind, {at.x + 10, 0, at.z}}}, {at.x + 5, 0, at.z + 5});
    Frames(1);
    ASSERT_NE(Live(t[0]), Live(t[1])) << "one key of the two";
    EXPECT_EQ(IceKeyPresent, 1);
    FreeTask(Live(t[0]) ? t[0] : t[1]);
    Frames(1);
    EXPECT_EQ(IceKeyPresent, 0) << "its going lets the next one in";
}

// The employee card counts as delivered carried near any of the three
// places at x 369 in act 3.
TEST_F(VellgroveItemTest, TheEmployeeCardIsDeliveredAtAnyOfThreePlaces) {
    struct Case {
        Vec3 at;
        int act;
        bool delivered;
    } cases[] = {
        {{369, 0, 1320}, 3, true}, {{369, 0, 1360}, 3, true},  {{400, 0, 1400}, 3, true},
        {{405, 0, 1400}, 3, false}, {{369, 0, 1340}, 1, false}, {{369, 0, 1440}, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.z << " act " << c.act);
        DestroyAllTasks();
        ClearItemFlags();
        SetPlayerCarryKind(0, 0);
        SetEventFlag(139);
        CurrentAct = static_cast<int8_t>(c.act);
        auto t = SpawnAll({{kEmployeeCardKind, {c.at.x + 20, 0, c.at.z}}}, {c.at.x + 10, 0, c.at.z});
        ASSERT_TRUE(Live(t[0]));
        CarryTo(t[0], {c.at.x, 5, c.at.z});
        CarryTo(t[0], {c.at.x, 5, c.at.z});
        EXPECT_EQ(GetEventFlag(140) != 0, c.delivered);
    }
}

// Already carrying a kind, its placement stays dormant; the mannequin keeps
// its one exec while lying, carried and put down.
TEST_F(VellgroveItemTest, APlacementOfAHeldKindIsDormantAndTheMannequinKeepsItsExec) {
    CurrentAct = 3;
    const Vec3 at = {0, 0, 0};
    Floor(at);
    auto t = SpawnAll({{kMannequinKind, at}}, {at.x + 10, 0, at.z});
    Task* mannequin = t[0];
    Frames(2);
    ASSERT_TRUE(Live(mannequin));
    EXPECT_EQ(mannequin->exec, ObjMannequinExec);
    CarryTo(mannequin, {20, 5, 0});
    EXPECT_EQ(GetPlayerCarryKind(0), kCarryMannequin);
    EXPECT_EQ(mannequin->exec, ObjMannequinExec);
    Drop(mannequin);
    EXPECT_EQ(GetPlayerCarryKind(0), 0);
    EXPECT_EQ(mannequin->exec, ObjMannequinExec);
    // A placement met while one is held stays inert.
    DestroyAllTasks();
    SetPlayerCarryKind(0, kCarryMannequin);
    auto held = SpawnAll({{kMannequinKind, at}}, {at.x + 10, 0, at.z});
    Frames(2);
    EXPECT_EQ(held[0]->work->mode, kItemDormant);
}

// ---- the hidden door ----

// Placed with (3, 120, s): switch 3 opens it over 15 frames, it stays open
// 120 and closes over 150; the doorway is blocked until it is open.
TEST_F(VellgroveItemTest, TheHiddenDoorOpensOnItsSwitchForItsTime) {
    auto t = SpawnAll({{kHiddenDoorKind, {0, 0, 0}, {3.0f, 120.0f, 1.0f}}}, {0, 0, 40});
    Task* door = t[0];
    ASSERT_TRUE(Live(door));
    Frames(10);
    EXPECT_EQ(door->work->mode, kHiddenShut);
    SetSwitchFlag(2, 1);
    Frames(5);
    EXPECT_EQ(door->work->mode, kHiddenShut) << "another switch";
    SetSwitchFlag(3, 1);
    Frames(1);
    ASSERT_EQ(door->work->mode, kHiddenOpening);
    int opening = 0;
    while (door->work->mode == kHiddenOpening && opening < 100) {
        EXPECT_EQ(GetCollisionEntry(door->work, 3)->flags & 0x10, 0u) << "blocked while opening";
        Frames(1);
        ++opening;
    }
    EXPECT_EQ(opening, 15);
    EXPECT_FLOAT_EQ(HiddenDoorOpening(door->work), kHiddenDoorFullOpening);
    EXPECT_NE(GetCollisionEntry(door->work, 3)->flags & 0x10, 0u) << "the doorway is free";
    EXPECT_FLOAT_EQ(GetCollisionEntry(door->work, 0)->centre.x, -22.5f);
    EXPECT_FLOAT_EQ(GetCollisionEntry(door->work, 1)->centre.x, 22.5f);
    int open = 0;
    while (door->work->mode == kHiddenOpen && open < 1000) {
        Frames(1);
        ++open;
    }
    EXPECT_EQ(open, 120);
    SetSwitchFlag(3, 0);
    int closing = 0;
    while (door->work->mode == kHiddenClosing && closing < 1000) {
        Frames(1);
        ++closing;
    }
    EXPECT_NEAR(closing, 150, 1);
    EXPECT_EQ(door->work->mode, kHiddenShut);
}

// ---- the key blocks ----

// Gub's key, dropped on a waiting block, is taken in at once; held over it,
// it is not. The first key sets flag 0, the second flag 454.
TEST_F(VellgroveItemTest, GubsKeysCompleteTheBlocksInTurn) {
    const Vec3 a = {0, 0, 0}, b = {60, 0, 0};
    Floor(a);
    auto t = SpawnAll({{kKeyBlockKind, a, {20, 0, 0}}, {kKeyBlockKind, b, {20, 0, 0}}}, {30, 0, 20}, Character::Gub);
    Task *first = t[0], *second = t[1];
    ASSERT_EQ(first->work->mode, kKeyBlockWaiting);
    ASSERT_EQ(second->work->mode, kKeyBlockWaiting);
    Task* key = first->firstChild;
    ASSERT_NE(key, nullptr);
    EXPECT_FLOAT_EQ(key->work->position.x, 20.0f) << "the key lies at the placement's offset";
    Frames(3);
    CarryTo(key, {a.x + 2, a.y + 1, a.z});
    CarryTo(key, {a.x + 2, a.y + 1, a.z});
    EXPECT_EQ(first->work->mode, kKeyBlockWaiting) << "a key in the player's hands is not taken";
    key->work->flags &= static_cast<uint16_t>(~kObjectHeld);
    key->work->position = {a.x + 2, a.y + 1, a.z};
    Frames(1);
    EXPECT_EQ(first->work->mode, kKeyBlockComplete);
    EXPECT_EQ(first->firstChild, nullptr);
    EXPECT_EQ(GetEventFlag(kFirstKeyFlag), 1);
    EXPECT_EQ(GetEventFlag(kKeysDoneFlag), 0);
    Task* key2 = second->firstChild;
    ASSERT_NE(key2, nullptr);
    key2->work->position = {b.x + 1, b.y + 0.5f, b.z + 1};
    Frames(1);
    EXPECT_EQ(second->work->mode, kKeyBlockComplete);
    EXPECT_EQ(GetEventFlag(kKeysDoneFlag), 1);
}

// Other characters, and Gub once both keys are in, find the blocks
// complete, without keys.
TEST_F(VellgroveItemTest, TheKeyBlocksStartCompleteForOthers) {
    for (int who : {Character::Zibex, Character::Gub}) {
        DestroyAllTasks();
        if (who == Character::Gub) SetEventFlag(kKeysDoneFlag);
        auto t = SpawnAll({{kKeyBlockKind, {0, 0, 0}, {20, 0, 0}}}, {30, 0, 20}, who);
        EXPECT_EQ(t[0]->work->mode, kKeyBlockComplete) << who;
        EXPECT_EQ(t[0]->firstChild, nullptr) << who;
        EXPECT_EQ(t[0]->exec, ObjKeyBlockDone) << who;
    }
}

// A container stands only in its character's size.
TEST_F(VellgroveItemTest, AContainerStandsOnlyInItsCharactersSize) {
    struct Case {
        int who;
        float size;
        bool placed;
    } cases[] = {{Character::Zibex, 0.0f, true}, {Character::Zibex, 1.0f, false}, {Character::Gub, 1.0f, true},
                 {Character::Gub, 0.0f, false},  {Character::Gub, 0.5f, false},   {Character::Ryn, 0.5f, false}};
    for (const Case& c : cases) {
        DestroyAllTasks();
        auto t = SpawnAll({{kContainerKind, {0, 0, 0}, {c.size, 0, 0}}}, {30, 0, 20}, c.who);
        Frames(1);
        EXPECT_EQ(Live(t[0]), c.placed) << c.who << " size " << c.size;
    }
}

// ---- the fences ----

// Q-702 must hit all three targets; every hit shakes the fence 36 frames;
// after the third it falls flat and fades away.
TEST_F(VellgroveItemTest, ThreeHitsBringTheTargetFenceDown) {
    auto t = SpawnAll({{kTargetFenceKind, {0, 0, 0}}}, {60, 0, 0}, Character::Q702);
    Task* fence = t[0];
    ASSERT_TRUE(Live(fence));
    std::vector<Vec3> targets;
    for (Task* c = fence->firstChild; c != nullptr; c = c->next)
        targets.push_back(c->work->position);
    ASSERT_EQ(targets.size(), 3u);
    Frames(2); // the targets up
    EXPECT_EQ(fence->work->mode, kFenceStanding);
    for (int hit = 1; hit <= 3; ++hit) {
        Attack(targets[hit - 1]);
        Frames(3); // the hit, the target's going, the fence told
        EXPECT_EQ(FenceTargetsLeft(fence->work), 3 - hit);
        EXPECT_EQ(fence->work->mode, kFenceShaking);
        int shaking = 1;
        while (fence->work->mode == kFenceShaking && shaking < 100) {
            Frames(1);
            ++shaking;
        }
        EXPECT_EQ(shaking, 36) << "hit " << hit;
        if (hit < 3) EXPECT_EQ(fence->work->mode, kFenceStanding);
    }
    EXPECT_EQ(fence->work->mode, kFenceFalling);
    Frames(100);
    EXPECT_EQ(FenceZAngle(fence->work), 16384) << "fallen flat";
    EXPECT_EQ(fence->work->mode, kFenceGone);
    EXPECT_EQ(fence->display, nullptr);
}

// For everyone else (and Q-702 after his scene) the fence just stands.
TEST_F(VellgroveItemTest, TheTargetFenceStandsStillForOthers) {
    SetEventFlag(166);
    auto t = SpawnAll({{kTargetFenceKind, {0, 0, 0}}}, {60, 0, 0}, Character::Zibex);
    ASSERT_TRUE(Live(t[0]));
    EXPECT_EQ(t[0]->firstChild, nullptr);
    EXPECT_EQ(t[0]->work->collision->entryCount, 3);
    SetEventFlag(167);
    DestroyAllTasks();
    auto gone = SpawnAll({{kTargetFenceKind, {0, 0, 0}}}, {60, 0, 0}, Character::Zibex);
    EXPECT_FALSE(Live(gone[0])) << "flag 167: the fence is gone for Zibex";
}

// The stacked fence lowers while the egg stand is empty (60 frames to
// blocking) and rises once the real egg is put in it; the egg taken out
// mid-way turns it back down from where it is.
TEST_F(VellgroveItemTest, TheStackedFenceFollowsTheEggStandAndReversesMidWay) {
    CurrentAct = 0;
    Floor(kStand);
    const Vec3 fenceAt = {kStand.x + 40, 0, kStand.z};
    auto t = SpawnAll({{kEggStandKind, kStand}, {kRealEggKind, {kStand.x + 20, 0, kStand.z}}, {kStackFenceKind, fenceAt}},
                      {kStand.x + 25, 0, kStand.z + 10});
    Task *egg = t[1], *fence = t[2];
    ASSERT_TRUE(Live(egg));
    ASSERT_TRUE(Live(fence));
    int frames = 0;
    while (fence->work->mode != kStackDown && frames < 500) {
        Frames(1);
        ++frames;
    }
    EXPECT_NEAR(frames, 61, 2) << "20 frames for each part";
    const StackFenceParts down = StackFenceHeights(fence);
    EXPECT_FLOAT_EQ(down.root, 20.0f);
    EXPECT_FLOAT_EQ(down.middle, -10.0f);
    EXPECT_FLOAT_EQ(down.top, -20.0f);
    EXPECT_FLOAT_EQ(GetCollisionEntry(fence->work, 0)->centre.y, 25.25f);
    EXPECT_FLOAT_EQ(GetCollisionEntry(fence->work, 1)->centre.y, 15.25f);
    EXPECT_FLOAT_EQ(GetCollisionEntry(fence->work, 2)->centre.y, 5.25f);
    // The egg into its stand: the fence rises.
    CarryTo(egg, {kStand.x + 1, 8.0f, kStand.z});
    Drop(egg);
    Frames(1);
    ASSERT_EQ(GetEventFlag(kEggInStandFlag), 1);
    frames = 0;
    while (fence->work->mode != kStackRaiseMiddle && frames < 500) {
        Frames(1);
        ++frames;
    }
    Frames(4);
    const float middle = StackFenceHeights(fence).middle;
    EXPECT_GT(middle, -10.0f);
    // Taken out while the middle part rises: it turns back down.
    CarryTo(egg, {kStand.x + 20, 8.0f, kStand.z});
    EXPECT_EQ(GetEventFlag(kEggInStandFlag), 0);
    Frames(1);
    EXPECT_EQ(fence->work->mode, kStackLowerMiddle);
    Frames(2);
    EXPECT_LT(StackFenceHeights(fence).middle, middle) << "it turned back down from where it was";
    frames = 0;
    while (fence->work->mode != kStackDown && frames < 500) {
        Frames(1);
        ++frames;
    }
    EXPECT_EQ(fence->work->mode, kStackDown);
    // Back in the stand and left there: up and open.
    Drop(egg);
    CarryTo(egg, {kStand.x, 8.0f, kStand.z + 1});
    Drop(egg);
    Frames(200);
    EXPECT_EQ(fence->work->mode, kStackUp);
    EXPECT_FLOAT_EQ(GetCollisionEntry(fence->work, 2)->centre.y, 35.25f);
}

// ---- the shutter, the boat ----

// For Zibex the shutter rises 50 once flag 140 is raised, then goes; Torvy
// finds it open once his flag is up; the others find it shut.
TEST_F(VellgroveItemTest, TheShutterRisesForZibexAndShowsOpenForTorvy) {
    auto t = SpawnAll({{kShutterKind, {0, 0, 0}}}, {0, 0, 60}, Character::Zibex);
    Task* shutter = t[0];
    Frames(10);
    EXPECT_FLOAT_EQ(shutter->work->position.y, 0.0f);
    SetEventFlag(140);
    int frames = 0;
    while (Live(shutter) && frames < 1000) {
        Frames(1);
        ++frames;
    }
    EXPECT_NEAR(frames, 251, 2) << "50 at 0.2 a frame";
    EXPECT_FALSE(Live(shutter));

    struct Case {
        int who;
        bool flag;
        bool open;
    } cases[] = {{Character::Torvy, true, true}, {Character::Torvy, false, false}, {Character::Ryn, true, false}};
    for (const Case& c : cases) {
        DestroyAllTasks();
        ClearItemFlags();
        if (c.flag) SetEventFlag(198);
        auto s = SpawnAll({{kShutterKind, {0, 0, 0}}}, {0, 0, 60}, c.who);
        Frames(2);
        ASSERT_TRUE(Live(s[0]));
        EXPECT_EQ(RushvaneShutterShownOpen(s[0]->work), c.open) << c.who;
    }
}

// Without the boat's flag Ryn's boat is not shown and blocks only with its
// tall box; ready, stood on 16 frames it takes him aboard, and 40 later to
// Skarnhold outside at entrance 7.
TEST_F(VellgroveItemTest, TheBoatWaitsForItsFlagAndTakesThePlayerToSkarnhold) {
    CurrentAct = 3;
    auto t = SpawnAll({{kBoatKind, {0, 0, 0}}}, {0, 0, 60}, Character::Ryn);
    Task* boat = t[0];
    Frames(2);
    ASSERT_TRUE(Live(boat));
    EXPECT_EQ(boat->work->mode, kBoatNotReady);
    EXPECT_EQ(boat->display, nullptr);
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(GetCollisionEntry(boat->work, i)->flags & 0x10, 0u) << i;
    EXPECT_EQ(GetCollisionEntry(boat->work, 3)->flags & 0x10, 0u);
    SetEventFlag(340);
    Frames(1);
    EXPECT_EQ(boat->work->mode, kBoatWaiting);
    EXPECT_NE(GetCollisionEntry(boat->work, 3)->flags & 0x10, 0u);
    // The player stands on its deck.
    int frames = 0;
    while (boat->work->mode == kBoatWaiting && frames < 100) {
        MovePlayer({0, 2, 0});
        boat->work->flags |= kWorkCarrying; // stood on
        RunAllTasks();
        ++frames;
    }
    EXPECT_EQ(frames, 16);
    EXPECT_EQ(boat->work->mode, kBoatBoarding);
    EXPECT_EQ(player0->work->rotation.y, boat->work->rotation.y - 16384);
    EXPECT_LT(boat->work->position.y, 0.0f) << "it sank under him";
    frames = 0;
    while (NextLevel == -1 && frames < 100) {
        RunAllTasks();
        ++frames;
    }
    EXPECT_EQ(frames, 40);
    EXPECT_EQ(NextLevel, Level::SkarnholdOut);
    EXPECT_EQ(NextAct, 0);
    EXPECT_EQ(GetEntrance(), 7);
}

// Stood on until it takes him aboard, the boat turns the player along its
// local -z wherever it points: a player's yaw y faces (cos y, 0, sin y), a
// boat's yaw b sends its local -z to (-sin b, 0, -cos b).
TEST_F(VellgroveItemTest, AboardTheBoatThePlayerFacesAlongItAtEveryHeading) {
    CurrentAct = 3;
    for (const int16_t yaw : {int16_t{0}, int16_t{0x4000}, int16_t(-0x8000), int16_t(-0x4000), int16_t{0x1800}}) {
        DestroyAllTasks();
        ClearItemFlags();
        SetEventFlag(340);
        auto t = SpawnAll({{kBoatKind, {0, 0, 0}, {}, yaw}}, {0, 0, 60}, Character::Ryn);
        Task* boat = t[0];
        Frames(2);
        ASSERT_TRUE(Live(boat)) << yaw;
        ASSERT_EQ(boat->work->mode, kBoatWaiting) << yaw;
        for (int frames = 0; boat->work->mode == kBoatWaiting && frames < 100; ++frames) {
            MovePlayer({0, 2, 0});
            boat->work->flags |= kWorkCarrying; // stood on
            RunAllTasks();
        }
        ASSERT_EQ(boat->work->mode, kBoatBoarding) << yaw;
        const double b = yaw * 2.0 * M_PI / 65536.0, p = player0->work->rotation.y * 2.0 * M_PI / 65536.0;
        EXPECT_NEAR(std::cos(p), -std::sin(b), 1e-3) << "boat yaw " << yaw;
        EXPECT_NEAR(std::sin(p), -std::cos(b), 1e-3) << "boat yaw " << yaw;
    }
}

// Outside act 3 the boat is never made.
TEST_F(VellgroveItemTest, TheBoatIsOnlyInAct3) {
    CurrentAct = 1;
    SetEventFlag(162);
    auto t = SpawnAll({{kBoatKind, {0, 0, 0}}}, {0, 0, 60});
    Frames(5);
    EXPECT_EQ(t[0]->exec, InitBoat);
    EXPECT_EQ(t[0]->display, nullptr);
}

} // namespace

// ---- the signs and lamps ----

namespace {

constexpr uint16_t kShopSignKind = 45, kKartSignKind = 56, kStreetLampKind = 63;

// The time of day lives in the story's state, as in play.
class VellgroveSignTest : public VellgroveItemTest {
  protected:
    void SetUp() override {
        VellgroveItemTest::SetUp();
        state_ = {};
        CurrentStoryState = &state_;
    }
    void TearDown() override {
        CurrentStoryState = nullptr;
        VellgroveItemTest::TearDown();
    }
    StoryState state_{};
};

// A street lamp takes its look when it starts: spawned at night it glows,
// spawned by day it stays dark through the night until it spawns again.
TEST_F(VellgroveSignTest, AStreetLampGlowsOnlyWhenSpawnedAtNight) {
    SetFieldTimeOfDay(2);
    auto night = SpawnAll({{kStreetLampKind, {0, 0, 0}}}, {0, 0, 30});
    Frames(2);
    ASSERT_TRUE(Live(night[0]));
    EXPECT_TRUE(LampGlows(night[0]->work));
    DestroyAllTasks();
    SetFieldTimeOfDay(0);
    auto day = SpawnAll({{kStreetLampKind, {0, 0, 0}}}, {0, 0, 30});
    Frames(2);
    SetFieldTimeOfDay(2);
    Frames(2);
    EXPECT_FALSE(LampGlows(day[0]->work)) << "night fell after it started";
}

// The shop sign shows texture 2 by day and 3 at evening and at night.
TEST_F(VellgroveSignTest, TheShopSignTakesItsTextureForTheTimeOfDay) {
    for (int time : {0, 1, 2}) {
        DestroyAllTasks();
        SetFieldTimeOfDay(static_cast<uint8_t>(time));
        SpawnAll({{kShopSignKind, {0, 0, 0}}}, {0, 0, 30});
        Frames(2);
        EXPECT_EQ(ShopSignTexture(), time == 0 ? 2 : 3) << "time " << time;
    }
}

// The kart sign cycles 4, 5, 6, 4 ... a frame every 3 in act 5, and is
// never made in other acts.
TEST_F(VellgroveSignTest, TheKartSignAnimatesInAct5Only) {
    CurrentAct = 5;
    auto t = SpawnAll({{kKartSignKind, {0, 0, 0}}}, {0, 0, 30});
    Frames(1);
    std::vector<int32_t> seen;
    for (int i = 0; i < 12; ++i) {
        seen.push_back(AnimatedSignFrame(t[0]->work));
        Frames(kSignFrameTime);
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{seen[0], seen[1], seen[2], seen[0], seen[1], seen[2], seen[0], seen[1],
                                          seen[2], seen[0], seen[1], seen[2]}));
    std::vector<int32_t> cycle = {seen[0], seen[1], seen[2]};
    std::sort(cycle.begin(), cycle.end());
    EXPECT_EQ(cycle, (std::vector<int32_t>{4, 5, 6}));
    DestroyAllTasks();
    CurrentAct = 4;
    auto elsewhere = SpawnAll({{kKartSignKind, {0, 0, 0}}}, {0, 0, 30});
    Frames(5);
    EXPECT_EQ(elsewhere[0]->exec, InitKartKanban) << "its start waits for act 5";
    EXPECT_EQ(elsewhere[0]->display, nullptr);
}

} // namespace
