// Vellgrove's box triggers: where their faces are, which way a turned box
// lies, which act a character arrives in, what an event holds back, and the
// light changer's blend.
#include <gtest/gtest.h>

#include "core/draw/stage_lights.h"
#include "core/flow/game_state.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/task.h"
#include "events/event_runtime.h"
#include "fields/vellgrove/scene_change.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"
#include "support/startup_drawing.h"

namespace {

class SceneChangeTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitStartupMatrixStack(); // the light changer's model draws through it
        InitGameHeap();
        InitTaskSystem();
        CurrentLevel = Level::VellgroveFirst;
        SetCurrentCharacterOnly(Character::Zibex);
        Forget();
        AddPlayer();
    }
    void TearDown() override {
        if (PlayerTaskWorks[0] != nullptr) PlayerTaskWorks[0]->collision = nullptr;
        DestroyAllTasks();
        ClearPlayerSlotTables();
        Forget();
    }
    // Player 0, whose place the triggers read from the player history.
    void AddPlayer() {
        player_ = CreateTask(kTaskWork, 1, NullFunction);
        PlayerTasks[0] = player_;
        PlayerTaskWorks[0] = player_->work;
    }
    void DestroyPlaced() {
        for (Task* t = TaskListHeads[3]; t != nullptr;) {
            Task* next = t->next;
            DestroyTask(t);
            t = next;
        }
    }
    Task* player_ = nullptr;
    static void Forget() {
        NextLevel = -1;
        NextAct = -1;
        SetEntrance(0);
    }
    // A placed trigger as the set manager spawns it: its record's position,
    // rotation and three parameters, then its start routine.
    Task* Place(TaskFunc init, Vec3 at, int32_t yaw, int32_t rotZ, Vec3 params, int32_t rotX = 0) {
        Task* t = CreateTask(kTaskWork, 3, init);
        t->work->position = at;
        t->work->rotation = {rotX, yaw, rotZ};
        t->work->scale = params;
        init(t);
        return t;
    }
    static void StandAt(float x, float y, float z) {
        const Vec3 p{x, y, z};
        SetPlayerHistory(0, 0, &p, nullptr);
    }
    static uint32_t Red(int slot) { return (LightPalettes[slot][0].color >> 16) & 0xFF; }
    static int32_t Destination(int level, int entrance, int act) { return level << 8 | entrance << 4 | act; }
};

// A record's parameter 1 gives half sizes (1 + 1 + 1) x 5 = 15 for a
// scene change (its parameters are raised by 1 first) and (1 + 1) x 5 = 10
// for the kart changer.
TEST_F(SceneChangeTest, SceneChangeFacesAreOutsideKartChangerFacesInside) {
    struct Case {
        Vec3 player;
        bool scene, kart;
    };
    const Case cases[] = {
        {{14.9f, 0, 0}, true, false}, {{15.0f, 0, 0}, false, false}, {{10.0f, 0, 0}, true, true},
        {{0, 0, -10.0f}, true, true}, {{0, 0, 10.01f}, true, false}, {{0, 0, 15.0f}, false, false},
    };
    for (const Case& c : cases) {
        Task* scene = Place(InitSceneChange, {0, 0, 0}, 0, Destination(1, 0, 0), {1, 1, 1});
        Task* kart = Place(InitKartChanger, {0, 0, 0}, 0, 0, {1, 1, 1});
        StandAt(c.player.x, c.player.y, c.player.z);
        EXPECT_EQ(IsPlayerInSceneChangeBox(scene->work), c.scene ? 1 : 0) << c.player.x << " " << c.player.z;
        EXPECT_EQ(IsPlayerInKartChangerBox(kart->work), c.kart ? 1 : 0) << c.player.x << " " << c.player.z;
        DestroyPlaced();
    }
}

TEST_F(SceneChangeTest, TheHeightIsTestedAgainstThePlayerRaised) {
    // Half height 15: the box spans 0 .. 30 and the player counts 10 higher.
    Task* scene = Place(InitSceneChange, {0, 0, 0}, 0, 0, {1, 1, 1});
    for (float y : {-10.0f, 0.0f, 20.0f}) {
        StandAt(0, y, 0);
        EXPECT_EQ(IsPlayerInSceneChangeBox(scene->work), 1) << y;
    }
    for (float y : {-10.5f, 20.5f}) {
        StandAt(0, y, 0);
        EXPECT_EQ(IsPlayerInSceneChangeBox(scene->work), 0) << y;
    }
}

// A long thin box (half 15 along its own x, 5 along its own z) turned a
// quarter: its own x side now runs along the world's z.
TEST_F(SceneChangeTest, ATurnedBoxTakesThePlayerOnItsOwnXSide) {
    Task* turned = Place(InitSceneChange, {100, 0, 100}, 0x4000, 0, {1, 1, -1.0f});
    Task* straight = Place(InitSceneChange, {100, 0, 100}, 0, 0, {1, 1, -1.0f});
    StandAt(100, 0, 112);
    EXPECT_EQ(IsPlayerInSceneChangeBox(turned->work), 1);
    EXPECT_EQ(IsPlayerInSceneChangeBox(straight->work), 0);
    StandAt(112, 0, 100);
    EXPECT_EQ(IsPlayerInSceneChangeBox(turned->work), 0);
    EXPECT_EQ(IsPlayerInSceneChangeBox(straight->work), 1);
}

TEST_F(SceneChangeTest, TheArrivalActDependsOnLevelAndCharacter) {
    struct Case {
        int level, act;
        uint32_t character;
        int arrives;
    };
    const Case cases[] = {
        {Level::Rushvane, 1, Character::Zibex, 0}, {Level::Rushvane, 1, Character::Brakklod, 2},
        {Level::Rushvane, 1, Character::Ryn, 1},   {Level::Rushvane, 1, Character::Torvy, 0},
        {Level::Tidemarl, 1, Character::Q702, 0},  {Level::Tidemarl, 1, Character::Gub, 2},
        {Level::Tidemarl, 1, Character::Torvy, 1}, {Level::Lumifair, 2, Character::Ryn, 1},
        {Level::Lumifair, 2, Character::Zibex, 0}, {Level::Jackorra, 2, Character::Torvy, 1},
        {Level::Jackorra, 2, Character::Brakklod, 0}, {Level::Lumitrack, 3, Character::Gub, 0},
        {Level::Orlumbra, 2, Character::Zibex, 2},
    };
    for (const Case& c : cases) {
        SetCurrentCharacterOnly(static_cast<uint16_t>(c.character));
        Forget();
        Task* t = Place(InitSceneChange, {0, 0, 0}, 0, Destination(c.level, 3, c.act), {1, 1, 1});
        StandAt(0, 0, 0);
        t->exec(t);
        SCOPED_TRACE(::testing::Message() << "level " << c.level << " character " << c.character);
        EXPECT_EQ(NextLevel, c.level);
        EXPECT_EQ(NextAct, c.arrives);
        EXPECT_EQ(GetEntrance(), 3);
        DestroyPlaced();
    }
}

TEST_F(SceneChangeTest, LevelZeroOnlySetsTheEntranceAndRetires) {
    Task* t = Place(InitSceneChange, {0, 0, 0}, 0, Destination(0, 2, 1), {1, 1, 1});
    StandAt(0, 0, 0);
    t->exec(t);
    EXPECT_EQ(NextLevel, -1);
    EXPECT_EQ(GetEntrance(), 2);
    RunAllTasks();
    EXPECT_EQ(IsTaskLive(t), 0);
}

TEST_F(SceneChangeTest, WithoutPlayerZeroNothingFires) {
    Task* scene = Place(InitSceneChange, {0, 0, 0}, 0, Destination(Level::Rushvane, 1, 0), {1, 1, 1});
    ClearPlayerSlotTables();
    EXPECT_EQ(IsPlayerInSceneChangeBox(scene->work), 0);
    EXPECT_EQ(IsPlayerInKartChangerBox(scene->work), 0);
}

TEST_F(SceneChangeTest, DuringAnEventOnlyTheKartChangerFires) {
    EventRuntime.running = &EventSlot; // a scene registered as running
    ASSERT_EQ(IsEventRunning(), 1);
    Task* scene = Place(InitSceneChange, {0, 0, 0}, 0, Destination(Level::Rushvane, 1, 0), {1, 1, 1});
    StandAt(0, 0, 0);
    scene->exec(scene);
    EXPECT_EQ(NextLevel, -1);
    EXPECT_EQ(GetEntrance(), 0);

    SetEntrance(4);
    Task* kart = Place(InitKartChanger, {0, 0, 0}, 0, 0, {1, 1, 1});
    kart->exec(kart);
    EXPECT_EQ(NextLevel, Level::Lumitrack);
    EXPECT_EQ(NextAct, 0);
    EXPECT_EQ(GetEntrance(), 0);
    EventRuntime.running = nullptr;
}

// Walking into a changer of the other light set blends palettes 4 and 5
// into slot 0 over 50 frames; inside the same one again nothing happens.
TEST_F(SceneChangeTest, TheLightChangerBlendsOnceAndFlagFiveRemembersTheSet) {
    CollisionInfo collision{};
    CollisionEntry entry{};
    collision.entries = &entry;
    collision.entryCount = 1;
    player_->work->collision = &collision;
    for (int i = 0; i < kLightPaletteSize; ++i) {
        LightPalettes[4][i] = {};
        LightPalettes[5][i] = {};
    }
    LightPalettes[4][0].color = 0xFFC80000; // red 200
    LightPalettes[5][0].color = 0xFF000000;
    SetEventFlagByte(5, 0);

    Task* odd = Place(InitLightChanger, {0, 0, 0}, 0, 0, {1, 1, 1}, -3); // |-3| odd: set 1
    entry.centre = {0, 0, 0};
    int frames = 0;
    do {
        odd->exec(odd);
        ++frames;
    } while (odd->work->subMode == 1 || frames == 1);
    EXPECT_EQ(GetEventFlagByte(5), 1);
    EXPECT_NEAR(frames, 51, 1); // the first frame starts the blend, 50 more run it
    EXPECT_EQ(Red(0), 0u); // set 1: all of slot 5
    // Again in the same changer: the set is current, nothing starts.
    odd->exec(odd);
    EXPECT_EQ(odd->work->subMode, 0);

    Task* even = Place(InitLightChanger, {0, 0, 0}, 0, 0, {1, 1, 1}, 2);
    even->exec(even);
    EXPECT_EQ(GetEventFlagByte(5), 0);
    for (int i = 0; i < 25; ++i) even->exec(even);
    EXPECT_NEAR(static_cast<int>(Red(0)), 100, 2); // halfway back to slot 4
    SetEventFlagByte(5, 0);
}

} // namespace
