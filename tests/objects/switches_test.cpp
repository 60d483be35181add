// Floor switches and dynamite sticks run as tasks; presses come from an
// attack of a kind-1 party written into the switch's collision record.
#include <gtest/gtest.h>

#include "objects/common/switches.h"
#include "object_fixture.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "platform/kv/model.h"

namespace {

using objtest::ObjectTest;

class SwitchTest : public ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        ResetCollisionLists();
        ResetSwitchFlags();
        ResetDynamiteTable();
        static const CollisionEntry body = {0, kShapeSphere, 0x77, 0, 0, {0, 0, 0}, 5.0f, 0, 0, 0, {0, 0, 0}};
        attacker = CreateTask(kTaskWork, 1, NullFunction);
        ASSERT_NE(InitCollision(attacker, &body, 1, 1), 0u);
    }

    Task* SpawnSwitch(float kind, float id, float time = 0.0f) {
        Task* t = CreateTask(kTaskWork | kTaskExtWork, 3, InitSwitchObject);
        t->work->scale = {kind, id, time};
        RunAllTasks();
        return t;
    }

    // One pass with or without an attack on the switch.
    void Pass(Task* sw, bool pressed) {
        CollisionInfo* info = sw->work->collision;
        if (pressed) {
            sw->work->flags |= kWorkDamaged;
            info->hits[0] = {0, 0, attacker->work};
            info->hits[1] = {-1, -1, nullptr};
        } else {
            sw->work->flags &= ~kWorkDamaged;
            info->hits[0] = {-1, -1, nullptr};
        }
        RunAllTasks();
        ResetCollisionLists();
    }

    // Runs the pattern and returns the flag after each pass.
    std::string Run(Task* sw, const std::vector<std::pair<bool, int>>& pattern) {
        std::string out;
        for (auto [pressed, passes] : pattern) {
            for (int i = 0; i < passes; ++i) {
                Pass(sw, pressed);
                out += GetSwitchFlag(static_cast<int32_t>(sw->work->scale.y)) ? '1' : '0';
            }
        }
        return out;
    }

    Task* attacker = nullptr;
};

TEST_F(SwitchTest, FlagTableKeepsOnAndChangedBitsAndIgnoresIdsOutsideIt) {
    SetSwitchFlag(3, 1);
    EXPECT_EQ(SwitchFlagTable[3], kSwitchOn | kSwitchChanged);
    EXPECT_EQ(GetSwitchFlag(3), 1);
    SwitchFlagTable[3] &= ~kSwitchChanged;
    SetSwitchFlag(3, 0);
    EXPECT_EQ(SwitchFlagTable[3], kSwitchChanged);
    EXPECT_EQ(GetSwitchFlag(3), 0);
    SetSwitchFlag(47, 5);
    EXPECT_EQ(GetSwitchFlag(47), 1);
    for (int32_t bad : {-1, 48, 1000}) {
        SetSwitchFlag(bad, 1); // must not write past the table
        EXPECT_EQ(GetSwitchFlag(bad), 0) << bad;
    }
    ResetSwitchFlags();
    for (uint8_t f : SwitchFlagTable) EXPECT_EQ(f, 0);
}

TEST_F(SwitchTest, PlacedParametersGiveKindIdAndTime) {
    struct Case { float x, y, z; uint16_t kind; int16_t id; uint16_t time; };
    const Case cases[] = {
        {0, 0, 0, kSwitchToggle, 0, 5},     {1, 12, 5, kSwitchPush, 12, 5},
        {2, 47, 6, kSwitchTimed, 47, 6},    {3, 48, 600, kSwitchOnOnly, 47, 600},
        {4, 200, 29999, kSwitchUndefined, 47, 29999}, {9, 1, 30000, kSwitchUndefined, 1, 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SwitchKindFromScale(c.x), c.kind) << c.x;
        EXPECT_EQ(SwitchIdFromScale(c.y), c.id) << c.y;
        EXPECT_EQ(SwitchOnTime(c.z), c.time) << c.z;
    }
}

TEST_F(SwitchTest, BlinkPeriodShortensAsTheTimeRunsOut) {
    struct Case { uint16_t left; uint8_t shown; uint16_t period; };
    const Case cases[] = {{40, 1, 1}, {41, 1, 1}, {140, 1, 7}, {140, 0, 5}, {600, 1, 34}, {0, 0, 1}};
    for (const Case& c : cases) {
        TaskWork w{};
        w.spareWord = c.left;
        w.subMode = c.shown;
        SwitchPressTimer(&w);
        EXPECT_EQ(w.objectWord >> 16, c.period) << c.left << "," << int{c.shown};
    }
}

TEST_F(SwitchTest, KindRulesOverAPressPattern) {
    struct Case { float kind; std::vector<std::pair<bool, int>> pattern; std::string want; };
    const Case cases[] = {
        // Held for many passes flips once; a fresh press after the hold ends flips back.
        {0, {{true, 5}, {false, 20}, {true, 1}, {false, 2}}, "11111" + std::string(20, '1') + "0" + "00"},
        {4, {{true, 1}, {false, 1}}, "11"},
        // A push switch stays on for the 18-pass hold after the last press.
        {1, {{true, 1}, {false, 18}}, std::string(18, '1') + "0"},
        {3, {{true, 1}, {false, 40}}, std::string(41, '1')},
    };
    for (const Case& c : cases) {
        ResetSwitchFlags();
        Task* sw = SpawnSwitch(c.kind, 7);
        ASSERT_EQ(sw->work->mode, 1);
        EXPECT_EQ(Run(sw, c.pattern), c.want) << c.kind;
        FreeTask(sw);
    }
}

TEST_F(SwitchTest, TimedSwitchTurnsOffByItselfAndTakesOutsideWrites) {
    Task* sw = SpawnSwitch(2, 9, 60);
    // On while held (18 passes) and for the 60 passes after; off on the last.
    const std::string got = Run(sw, {{true, 1}, {false, 80}});
    EXPECT_EQ(got, std::string(77, '1') + "0000");
    EXPECT_EQ(sw->work->subMode, 0);
    // Another object turns it on: the timer starts on the next pass.
    SetSwitchFlag(9, 1);
    EXPECT_EQ(Run(sw, {{false, 61}}), std::string(59, '1') + "00");
}

TEST_F(SwitchTest, PlayersStandOnTheBaseUntilTheSwitchIsFreed) {
    FreeAllDynamicObjects();
    DynamicCollisionList.count = 0;
    ObjectNode base{};
    SwitchBaseCollisionModel = &base;
    Task* sw = CreateTask(kTaskWork | kTaskExtWork, 3, InitSwitchObject);
    sw->work->position = {10, 20, 30};
    sw->work->rotation.y = 0x4000;
    RunAllTasks();
    SwitchBaseCollisionModel = nullptr;
    ASSERT_EQ(DynamicCollisionList.count, 1);
    const ObjectNode* node = DynamicCollisionList.entries[0].object;
    EXPECT_EQ(DynamicCollisionList.entries[0].owner, sw);
    EXPECT_EQ(node->position.y, 18.0f);
    EXPECT_EQ(node->rotation[1], 0x4000);
    // Registered as ground of the kind that moves.
    EXPECT_EQ(DynamicCollisionList.entries[0].flags, 0x60004000u);
    FreeTask(sw);
    RunAllTasks();
    EXPECT_EQ(DynamicCollisionList.count, 0);
}

TEST_F(SwitchTest, TheSwitchIsNoHomingTarget) {
    // Its collision carries the 0x2400 flags word and a 50-unit bound, but not
    // the attackable bit the players' target lists look for.
    Task* sw = SpawnSwitch(0, 3);
    ASSERT_NE(sw->work->collision, nullptr);
    EXPECT_EQ(sw->work->collision->flags & kCollisionAttackable, 0);
    EXPECT_FLOAT_EQ(sw->work->collision->radius, 50.0f);
}

TEST_F(SwitchTest, DynamiteTableAnswersPerIdAndRefusesPastSeventy) {
    // Three sticks of id 1 and one of id 2, then the table filled with id 9;
    // five more of id 3 find it full.
    std::vector<Task*> sticks;
    auto place = [&](int count, float id) {
        for (int i = 0; i < count; ++i) {
            Task* t = CreateTask(kTaskWork, 3, InitDynamite);
            t->work->scale.x = id;
            sticks.push_back(t);
        }
        RunAllTasks();
        ResetCollisionLists();
    };
    place(3, 1.0f);
    place(1, 2.0f);
    place(kDynamiteTableSize - 4, 9.0f);
    place(5, 3.0f);
    EXPECT_EQ(GetDynamiteCount(), kDynamiteTableSize);
    EXPECT_EQ(AreDynamitesWithIdArmed(1), 0);
    EXPECT_EQ(AreDynamitesWithIdArmed(5), 0); // no stick of that id
    for (size_t i = kDynamiteTableSize; i < sticks.size(); ++i) sticks[i]->work->flags |= kWorkDamaged;
    RunAllTasks();
    EXPECT_EQ(AreDynamitesWithIdArmed(3), 0); // set off, but never registered
    for (int i = 0; i < 4; ++i) {
        if (i != 1) sticks[i]->work->flags |= kWorkDamaged;
    }
    RunAllTasks();
    EXPECT_EQ(AreDynamitesWithIdArmed(1), 0); // one of the three still intact
    EXPECT_EQ(AreDynamitesWithIdArmed(2), 1);
    sticks[1]->work->flags |= kWorkDamaged;
    RunAllTasks();
    EXPECT_EQ(AreDynamitesWithIdArmed(1), 1);
    EXPECT_EQ(sticks[1]->work->mode, kDynamiteBurning);
    for (int i = 0; i < 29; ++i) RunAllTasks();
    EXPECT_EQ(sticks[1]->work->mode, kDynamiteBurning);
    RunAllTasks();
    EXPECT_EQ(sticks[1]->work->mode, kDynamiteGone);
    ResetDynamiteTable();
    EXPECT_EQ(AreDynamitesWithIdArmed(1), 0);
}

} // namespace
