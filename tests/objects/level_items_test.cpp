// Level items: which item a placement shows to which character, and the
// collect sequence that grants it 90 passes after the touch.
#include <gtest/gtest.h>

#include "core/flow/game_state.h"
#include "core/flow/save/save_file.h"
#include "events/event_runtime.h"
#include "events/player_control.h"
#include "objects/common/level_items.h"
#include "object_fixture.h"
#include "player/collision/collision_info.h"

namespace {

using objtest::ObjectTest;

class LevelItemTest : public ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        ResetCollisionLists();
        std::fill(std::begin(EventFlags), std::end(EventFlags), 0);
        std::fill(std::begin(EventSeenFlags), std::end(EventSeenFlags), 0);
        LureCount = 0;
        SaveFiles.saveRequest = 0;
    }
    void TearDown() override {
        std::fill(std::begin(EventFlags), std::end(EventFlags), 0);
        std::fill(std::begin(EventSeenFlags), std::end(EventSeenFlags), 0);
        PlayerWorks[0] = nullptr;
        CurrentCharacter = 0;
        SaveFiles.saveRequest = 0;
        ObjectTest::TearDown();
    }
    Task* SpawnItem(float item) {
        Task* t = CreateTask(kTaskMotionWork | kTaskWork | kTaskExtWork | kTaskSmallWork, 3, InitLevelItem);
        t->work->position = {10.0f, 0.0f, 0.0f};
        t->work->scale.x = item;
        t->exec(t);
        return t;
    }
    // Player 0 with a collision record of kind 0 and its per-player record.
    void PlacePlayer() {
        static const CollisionEntry body = {0, kShapeSphere, 0x77, 0, 0, {0, 0, 0}, 5.0f, 0, 0, 0, {0, 0, 0}};
        TaskWork* p = PlacePlayer0(100.0f, 0.0f, 0.0f);
        ASSERT_NE(InitCollision(player0, &body, 1, 0), 0u);
        playerWork = {};
        PlayerWorks[0] = &playerWork;
        (void)p;
    }
    static void Touch(Task* item, Task* by) {
        CollisionInfo* info = item->work->collision;
        info->flags |= kCollisionHit;
        info->hits[0] = {0, 0, by->work};
        info->hits[1] = {-1, -1, nullptr};
    }
    PlayerWork playerWork{};
};

TEST_F(LevelItemTest, AnItemShowsOnlyToItsCharacterOnlyUntilCollected) {
    const struct {
        uint16_t character;
        int16_t level;
        int32_t item;
        std::vector<int16_t> flags;
        int32_t shown;
    } cases[] = {
        {0, 26, 0, {}, 0},            // Zibex's first upgrade in its own area
        {0, 26, 0, {142}, -1},        // already collected
        {0, 26, 3, {}, 0},            // another character's item: Zibex's of the area instead
        {0, 33, 0, {}, 2},            // Zibex's item of that area
        {0, 33, 0, {159}, -1},
        {0, 29, 0, {}, -1},           // no Zibex item in that area
        {2, 26, 3, {}, 3},
        {2, 26, 4, {}, 3},
        {5, 29, 7, {}, 7},
        {6, 29, 10, {}, 10},
        {7, 33, 12, {}, 12},
        {7, 8, 13, {}, 14},           // the first lure
        {7, 8, 13, {478}, 15},        // one owned: the next one up
        {7, 8, 13, {478, 480, 481}, 17},
        {7, 8, 13, {479}, -1},        // this level's lure is taken
        {7, 1, 13, {478, 479, 480, 481}, -1}, // every lure owned
        {0, 8, 13, {}, -1},           // a lure shows to Gub only
        {3, 1, 5, {}, -1},
    };
    for (const auto& c : cases) {
        std::fill(std::begin(EventFlags), std::end(EventFlags), 0);
        for (int16_t f : c.flags) SetEventFlag(f);
        CurrentCharacter = c.character;
        CurrentLevel = c.level;
        EXPECT_EQ(ChooseLevelItem(c.item), c.shown)
            << "character " << c.character << " level " << c.level << " item " << c.item;
    }
}

TEST_F(LevelItemTest, PlacedNumbersOutside0To17Wrap) {
    CurrentCharacter = 7;
    CurrentLevel = 33;
    const struct {
        float placed, rewritten;
    } cases[] = {{-1.0f, 17.0f}, {18.0f, 0.0f}, {12.7f, 12.0f}};
    for (const auto& c : cases) {
        Task* t = SpawnItem(c.placed);
        EXPECT_FLOAT_EQ(t->work->scale.x, c.rewritten) << c.placed;
        DestroyTask(t);
    }
}

TEST_F(LevelItemTest, ATouchedUpgradeIsGrantedAt90AndTheItemIsGoneAfterItsTail) {
    PlacePlayer();
    CurrentCharacter = 0;
    CurrentLevel = 26;
    Task* item = SpawnItem(1.0f);
    ASSERT_EQ(item->work->mode, kItemWaiting);
    ASSERT_NE(CurrentLevelItem, nullptr);
    EXPECT_EQ(CurrentLevelItem->item, 1);
    item->exec(item);
    EXPECT_EQ(item->work->mode, kItemWaiting); // not touched yet
    Touch(item, player0);
    item->exec(item);
    ASSERT_EQ(item->work->mode, kItemCollecting);
    LevelItemWork* w = CurrentLevelItem;
    for (int c = 0; c < kLevelItemGrantPass; ++c) item->exec(item);
    EXPECT_EQ(w->collectCounter, kLevelItemGrantPass);
    EXPECT_EQ(playerWork.upgradeBits, 0);
    EXPECT_EQ(GetEventFlag(141), 0);
    item->exec(item); // c = 90
    EXPECT_NE(GetEventFlag(141), 0);
    EXPECT_EQ(w->flags & kItemModelShown, 0u);
    // Its scene starts from the first list, not from the item's pass: the
    // start frees the field's people, one of whom may run next in the
    // item's list.
    EXPECT_EQ(GetEventSeenFlag(0x166), 0);
    RunTaskList(0);
    EXPECT_EQ(playerWork.upgradeBits, 1u << 1);
    EXPECT_NE(GetEventSeenFlag(0x166), 0); // its event was started
    for (int c = kLevelItemGrantPass + 1; c <= kLevelItemCollectPasses; ++c) item->exec(item);
    EXPECT_EQ(item->work->mode, kItemTail);
    int passes = 0;
    while (item->work->mode == kItemTail && passes < 500) {
        item->exec(item);
        ++passes;
    }
    EXPECT_EQ(item->work->mode, kItemRemoved);
    EXPECT_EQ(passes, 270 - 181);
    item->exec(item);
    EXPECT_EQ(item->exec, DestroyTask);

    // Placed again, the collected item stays hidden.
    Task* again = SpawnItem(1.0f);
    EXPECT_EQ(again->work->mode, kItemRemoved);
}

TEST_F(LevelItemTest, ALureAddsToTheLureCountAndSetsTheLevelsFlag) {
    PlacePlayer();
    CurrentCharacter = 7;
    CurrentLevel = 8;
    SetEventFlag(480);
    Task* item = SpawnItem(13.0f);
    ASSERT_EQ(item->work->mode, kItemWaiting);
    EXPECT_EQ(CurrentLevelItem->item, 15);
    EXPECT_EQ(LureCount, 2);
    Touch(item, player0);
    for (int c = 0; c <= kLevelItemGrantPass + 1; ++c) item->exec(item);
    EXPECT_EQ(LureCount, 3);
    EXPECT_NE(GetEventFlag(479), 0);
    EXPECT_EQ(playerWork.upgradeBits, 0); // lures are no upgrade
}

TEST_F(LevelItemTest, ThePlayerLooksAtAWaitingItemWithin40UnitsOnly) {
    PlacePlayer();
    AllocPlayerControlWork(player0->work);
    ASSERT_NE(player0->work->control, nullptr);
    player0->work->control->lookMode = 0;
    CurrentCharacter = 0;
    CurrentLevel = 26;
    Task* item = SpawnItem(0.0f); // its block stands 10 above the placement
    const struct {
        float x;
        uint8_t look;
    } steps[] = {{100.0f, 0}, {45.0f, 0}, {40.0f, 0}, {39.0f, 1}, {15.0f, 1}, {-39.0f, 1}, {-41.0f, 0}, {20.0f, 1}};
    for (const auto& s : steps) {
        player0->work->position = {10.0f + s.x, 10.0f, 0.0f};
        item->exec(item);
        EXPECT_EQ(player0->work->control->lookMode, s.look) << s.x;
        if (s.look) {
            EXPECT_FLOAT_EQ(player0->work->control->lookPoint.y, 10.0f);
        }
    }
    // Once touched the item lets the head go.
    Touch(item, player0);
    item->exec(item);
    item->exec(item);
    EXPECT_EQ(player0->work->control->lookMode, 0);
}

TEST_F(LevelItemTest, ATouchByANonPlayerKindDoesNotCollect) {
    static const CollisionEntry body = {0, kShapeSphere, 0x77, 0, 0, {0, 0, 0}, 5.0f, 0, 0, 0, {0, 0, 0}};
    Task* other = CreateTask(kTaskWork, 1, NullFunction);
    ASSERT_NE(InitCollision(other, &body, 1, 1), 0u);
    CurrentCharacter = 0;
    CurrentLevel = 26;
    Task* item = SpawnItem(0.0f);
    Touch(item, other);
    item->exec(item);
    EXPECT_EQ(item->work->mode, kItemWaiting);
}

} // namespace
