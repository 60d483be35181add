// Ring formations: the loop that curves up from its foot and climbs, and
// the group that stands at once in a row or on a circle and keeps the rings
// taken out of the group made again.
#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "launcher_fixture.h"
#include "objects/common/ring_line.h"
#include "objects/common/rings.h"
#include "objects/common/switches.h"
#include "objects/object_lists.h"
#include "objects/range_out.h"
#include "objects/set_manager.h"
#include "player/collision/check_pass.h"

namespace {

using objtest::LauncherTest;
using objtest::PutF32;
using objtest::PutU32;

std::vector<Vec3> Rings(Task* formation) {
    std::vector<Vec3> out;
    for (Task* c = formation->firstChild; c != nullptr; c = c->next)
        if (c->exec == RingMain) out.push_back(c->work->position);
    return out;
}

class RingFormationTest : public LauncherTest {
protected:
    void SetUp() override {
        LauncherTest::SetUp();
        ResetSwitchFlags();
        SetSplineFlag(0);
    }
    // As the placement manager makes a loop: parameters (radius less 20,
    // straight height, interval less 24), the switch in rotation x.
    static Task* Loop(Vec3 at, Vec3 parameters, int32_t yaw, int32_t flag) {
        Task* t = CreateTask(kTaskWork | kTaskMotionWork, 3, RingLoopMain);
        t->work->position = at;
        t->work->rotation = {flag, yaw, 0};
        t->work->scale = parameters;
        return t;
    }
};

TEST_F(RingFormationTest, ALoopCurvesUpAwayAlongItsFacingThenClimbsAndNeverHoldsMoreThanThirty) {
    struct Case {
        Vec3 parameters;
        int32_t yaw;
        float radius, interval, height;   // what the loop is to use
    };
    const Case cases[] = {
        {{30.0f, 100.0f, 0.0f}, 0, 50.0f, 24.0f, 100.0f},
        {{-15.0f, -5.0f, -20.0f}, 16384, 10.0f, 10.0f, 0.0f},     // radius 5 and interval 4 raised to 10
        // 48 rings of arc at 10 apart: spread to 30 along it, no column.
        {{280.0f, 200.0f, -14.0f}, -8192, 300.0f, 15.707963f, 0.0f},
    };
    for (const Case& c : cases) {
        // The camera by the middle of the arc keeps every ring in range.
        camera.position = {kvCos(c.yaw) * c.radius * 0.5f, c.radius * 0.5f, -kvSin(c.yaw) * c.radius * 0.5f};
        Task* loop = Loop({0.0f, 0.0f, 0.0f}, c.parameters, c.yaw, 9);
        RunTaskList(3);
        const RingLoopWork* w = ViewOf<RingLoopWork>(loop->motionWork);
        EXPECT_FLOAT_EQ(w->radius, c.radius);
        EXPECT_NEAR(w->interval, c.interval, 1e-3f);
        EXPECT_NEAR(w->height, c.height, 1e-3f);
        SetSwitchFlag(9, 1);
        for (int i = 0; i < 4 * 40; ++i) RunTaskList(3);
        std::vector<Vec3> rings = Rings(loop);
        ASSERT_FALSE(rings.empty());
        // The cap counts the arc's rings to its length and the column's to its
        // height: the arc's last ring past its end and the column's first ring
        // (laid before the height is tested) come on top, two at most.
        EXPECT_LE(rings.size(), 32u);
        // Children are listed newest first: the first ring laid is the last.
        const Vec3 first = rings.back();
        EXPECT_NEAR(first.x, 0.0f, 1e-3f);
        EXPECT_NEAR(first.y, 0.0f, 1e-3f);
        EXPECT_NEAR(first.z, 0.0f, 1e-3f);
        // Every ring leans away along the facing (cos yaw, -sin yaw) and
        // the arc reaches height R, R ahead, before any ring of the column.
        const float fx = kvCos(c.yaw), fz = -kvSin(c.yaw);
        float highest = 0.0f;
        for (const Vec3& r : rings) {
            const float ahead = r.x * fx + r.z * fz;
            EXPECT_GE(ahead, -1e-3f);
            EXPECT_LE(ahead, c.radius + 1e-2f);
            EXPECT_NEAR(r.x * fz - r.z * fx, 0.0f, 1e-2f) << "off the loop's plane";
            highest = std::fmax(highest, r.y);
        }
        EXPECT_GE(highest, c.radius - c.interval);
        EXPECT_LE(highest, c.radius + c.height + c.interval);
        SetSwitchFlag(9, 0);
        DestroyTask(loop);
    }
}

// A set file of one group: parameters (count less 1, distance, pattern).
std::string GroupImage(uint16_t kind, Vec3 at, Vec3 parameters) {
    std::string s;
    PutU32(s, 1);
    s += std::string(28, '\0');
    s += static_cast<char>(kind & 0xFF);
    s += static_cast<char>(kind >> 8);
    s += std::string(6, '\0');
    for (float f : {at.x, at.y, at.z, parameters.x, parameters.y, parameters.z}) PutF32(s, f);
    return s;
}

constexpr ObjectListEntry kGroupKinds[] = {{2, 3, 0, 0.0f, 0, RingGroupMain, "O GROUP RING"}};
const ObjectList kGroupList = {1, kGroupKinds};

class RingGroupTest : public RingFormationTest {
protected:
    void StartGroup(Vec3 parameters) {
        for (int i = 0; i < kActCount; ++i) ObjectListTable[1 * kActCount + i] = &kGroupList;
        groupImage = GroupImage(0, {0.0f, 0.0f, 0.0f}, parameters);
        groupStorage.resize(1);
        ASSERT_TRUE(ReadSetFile(reinterpret_cast<const uint8_t*>(groupImage.data()),
                                static_cast<uint32_t>(groupImage.size()), &groupFile, groupStorage.data(), 1));
        ActSetFiles[0] = &groupFile;
        CreateTask(kTaskWork, kTaskLevelTop, SetManagerTask);
    }
    Task* Group() const { return SetStatusTable[0].task; }
    static void Pass(TaskWork* player) {
        RegisterCollision(player);
        RunAllTasks();
        RunCollisionChecks();
    }
    // A row of three rings at z 0, +20 and -20, made by the placement while
    // player 0 stands at z 300, and run until they stand.
    TaskWork* StartRowOfThree() {
        TaskWork* p = AddPlayer(0, 0, {0.0f, 0.0f, 300.0f});
        camera.position = p->position;
        StartGroup({2.0f, 20.0f, 0.0f});
        for (int i = 0; i < 6; ++i) Pass(p);
        return p;
    }
    std::string groupImage;
    std::vector<SetFileEntry> groupStorage;
    SetFile groupFile{};
};

TEST_F(RingGroupTest, ARowStandsAtZeroPlusAndMinusAndACircleRoundAnEmptyCentre) {
    struct Case {
        Vec3 parameters;
        std::set<std::pair<int, int>> places;   // (x, z) rounded
    };
    const Case cases[] = {
        {{2.0f, 20.0f, 0.0f}, {{0, 0}, {0, 20}, {0, -20}}},
        {{4.0f, 20.0f, 0.0f}, {{0, 0}, {0, 20}, {0, -20}, {0, 40}, {0, -40}}},
        {{4.0f, 30.0f, 1.0f}, {{30, 0}, {0, -30}, {-30, 0}, {0, 30}}},
        {{12.0f, 10.0f, 0.0f}, {{0, 0}, {0, 10}, {0, -10}, {0, 20}, {0, -20}, {0, 30}, {0, -30}, {0, 40}}},
    };
    for (const Case& c : cases) {
        Task* g = CreateTask(kTaskWork, 3, RingGroupMain);
        g->work->scale = c.parameters;
        RunTaskList(3);
        std::set<std::pair<int, int>> got;
        for (const Vec3& r : Rings(g)) got.insert({static_cast<int>(std::lround(r.x)), static_cast<int>(std::lround(r.z))});
        EXPECT_EQ(got, c.places) << c.parameters.x << " " << c.parameters.z;
        EXPECT_EQ(Rings(g).size(), c.places.size());
        DestroyTask(g);
    }
}

TEST_F(RingGroupTest, ARingTakenDoesNotComeBackWhenTheGroupIsMadeAgain) {
    TaskWork* p = StartRowOfThree();
    auto pass = [&] { Pass(p); };
    ASSERT_NE(Group(), nullptr);
    ASSERT_EQ(Rings(Group()).size(), 3u);
    // The player runs into the ring at +20.
    SetPlayerPosition(0, 0.0f, 0.0f, 20.0f);
    p->position = {0.0f, 0.0f, 20.0f};
    camera.position = p->position;
    for (int i = 0; i < 40; ++i) pass();
    EXPECT_EQ(GetSetEntryUserByte(Group()) & 0x02, 0x02);
    ASSERT_EQ(Rings(Group()).size(), 2u);
    // He goes far off: the rings leave the range and the group goes with them.
    p->position = {0.0f, 0.0f, 3000.0f};
    SetPlayerPosition(0, 0.0f, 0.0f, 3000.0f);
    camera.position = p->position;
    for (int i = 0; i < 10; ++i) pass();
    EXPECT_EQ(Group(), nullptr);
    // Back again: the group is made without the ring taken.
    p->position = {0.0f, 0.0f, 100.0f};
    SetPlayerPosition(0, 0.0f, 0.0f, 100.0f);
    camera.position = p->position;
    for (int i = 0; i < 10; ++i) pass();
    ASSERT_NE(Group(), nullptr);
    std::set<int> zs;
    for (const Vec3& r : Rings(Group())) zs.insert(static_cast<int>(std::lround(r.z)));
    EXPECT_EQ(zs, (std::set<int>{0, -20}));
}

TEST_F(RingGroupTest, TakingOneRingLeavesTheGroupAndItsOtherRingsStanding) {
    TaskWork* p = StartRowOfThree();
    auto pass = [&] { Pass(p); };
    Task* group = Group();
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(Rings(group).size(), 3u);
    // The rings at 0 and -20 are not touched: they should keep spinning on.
    std::vector<TaskWork*> others;
    std::vector<int32_t> spin;
    for (Task* c = group->firstChild; c != nullptr; c = c->next) {
        if (c->exec != RingMain || std::lround(c->work->position.z) == 20) continue;
        others.push_back(c->work);
        spin.push_back(c->work->rotation.y);
    }
    ASSERT_EQ(others.size(), 2u);
    SetPlayerPosition(0, 0.0f, 0.0f, 20.0f);
    p->position = {0.0f, 0.0f, 20.0f};
    camera.position = p->position;
    constexpr int kPasses = 40;
    for (int i = 0; i < kPasses; ++i) {
        pass();
        ASSERT_EQ(Group(), group) << "pass " << i;
        ASSERT_EQ(group->work->mode, kRingGroupLive) << "pass " << i;
    }
    EXPECT_EQ(GetSetEntryUserByte(group) & 0x02, 0x02);
    std::vector<TaskWork*> left;
    for (Task* c = group->firstChild; c != nullptr; c = c->next)
        if (c->exec == RingMain) left.push_back(c->work);
    ASSERT_EQ(left.size(), 2u);
    for (size_t i = 0; i < others.size(); ++i) {
        EXPECT_NE(std::find(left.begin(), left.end(), others[i]), left.end());
        EXPECT_EQ(others[i]->rotation.y, spin[i] + 364 * kPasses) << "a ring started over";
    }
}

} // namespace
