// The race as a stage starts it: the city street race takes its course from
// the street the stage lays, the villain's vehicle gets its models, and the
// result lettering is drawn from the race texture list of the level's packs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "characters/race/race.h"
#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/flow/game_state.h"
#include "core/flow/stage.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "platform/kv/model.h"
#include "platform/kv/primitives.h"
#include "platform/kv/texture_manager.h"
#include "player/player_fixture.h"
#include "player/player_slots.h"
#include "stages/rushvane/rushvane.h"
#include "stages/rushvane/stage_data.h"
#include "support/late_draw_fixture.h"

namespace {

// The street's middle line and a point's distance along it and off it.
struct Street {
    Vec3 a, dir; // the first corner, the unit direction (level)
    float along(const Vec3& p) const { return (p.x - a.x) * dir.x + (p.z - a.z) * dir.z; }
    float off(const Vec3& p) const { return std::fabs((p.x - a.x) * dir.z - (p.z - a.z) * dir.x); }
};

Street CityStreet() {
    const RushvaneCourse& road = RushvaneCourses[0];
    const Vec3 a = road.corners[0], b = road.corners[1];
    const float dx = b.x - a.x, dz = b.z - a.z, l = std::sqrt(dx * dx + dz * dz);
    return {a, {dx / l, 0.0f, dz / l}};
}

Vec3 PointOf(const CoursePoint& p) { return {p.x, p.y, p.z}; }

TEST(RaceCourse, TheStreetRaceRunsBesideTheStreetFromTorvysStartToBeforeTheExit) {
    const RaceCourse c = ProgramRaceCourse(1);
    ASSERT_EQ(c.count, 256);
    ASSERT_NE(c.points, nullptr);
    const Street street = CityStreet();
    const StartPositionRecord* start = nullptr;
    for (const StartPositionRecord* r = StartPositionTables[Character::Torvy]; r && r->level != kLevelListEnd; ++r) {
        if (r->level == Level::Rushvane && r->act == 0) start = r;
    }
    ASSERT_NE(start, nullptr) << "Torvy has no start in the city's act 0";
    const Vec3 torvy{start->x, start->y, start->z};
    const Vec3 exit{kRushvaneAct0ExitX, kRushvaneAct0ExitY, kRushvaneAct0ExitZ};
    float last = -1e9f;
    for (int i = 0; i < c.count; ++i) {
        const Vec3 p = PointOf(c.points[i]);
        SCOPED_TRACE(i);
        // Over the road, beside its middle, a little above it, onward.
        EXPECT_LT(street.off(p), kRushvaneRoadWidth / 2);
        EXPECT_GT(street.off(p), 20.0f);
        EXPECT_GT(p.y, kRushvaneAct0ExitY + 5.0f);
        EXPECT_LT(p.y, kRushvaneAct0ExitY + 40.0f);
        EXPECT_GT(street.along(p), last);
        last = street.along(p);
        EXPECT_EQ(c.points[i].flags, 0u);
    }
    // It starts about Torvy; its goal comes before the act's exit point
    // (more than the goal radius, so the race ends first), well ahead of him.
    EXPECT_LT(std::fabs(street.along(PointOf(c.points[0])) - street.along(torvy)), 100.0f);
    const Vec3 goal = PointOf(c.points[c.count - 1]);
    EXPECT_GT(street.along(exit) - street.along(goal), 150.0f + kRushvaneAct0ExitRadius);
    EXPECT_GT(street.along(goal) - street.along(torvy), 1500.0f);
    // The kinds whose stages lay no land of ours have none (the fortress's,
    // kind 2, runs on its act-0 deck: tests/stages/aerolune_stage_data_test.cpp;
    // the hall's, kind 4, on its lower area: tests/stages/jackorra_test.cpp).
    for (int kind : {0, 3}) EXPECT_EQ(ProgramRaceCourse(kind).points, nullptr) << kind;
}

TEST(RaceCourse, TheCityRaceStartsWithTheStreetCourseAndAVehicleThatDraws) {
    PlayerWorld world;
    const int16_t level = CurrentLevel, act = CurrentAct;
    CurrentLevel = Level::Rushvane;
    CurrentAct = 0;
    RaceCourses[1] = {nullptr, 0};
    TaskWork torvy{};
    const StartPositionRecord* start = StartPositionTables[Character::Torvy];
    while (start->level != kLevelListEnd && !(start->level == Level::Rushvane && start->act == 0)) ++start;
    ASSERT_NE(start->level, kLevelListEnd);
    torvy.position = {start->x, start->y, start->z};
    PlayerTaskWorks[0] = &torvy;
    RaceSetup(Character::Torvy, 1, Level::Rushvane);
    EXPECT_EQ(RaceCourses[1].count, 256);
    Task* vehicle = nullptr;
    for (Task* t = TaskListHeads[0]; t; t = t->next) {
        if (t->exec == RaceVehicleTask) vehicle = t;
    }
    ASSERT_NE(vehicle, nullptr);
    for (ObjectNode* o : RaceVehicleObjects) {
        ASSERT_NE(o, nullptr);
        EXPECT_NE(o->model, nullptr);
    }
    // It stands on the point nearest Torvy, then flies on toward the goal.
    RaceVehicleTask(vehicle);
    const Street street = CityStreet();
    const float first = street.along(RaceVehicle.course);
    EXPECT_LT(std::fabs(first - street.along(torvy.position)), 30.0f);
    for (int i = 0; i < 200; ++i) RaceVehicleTask(vehicle);
    EXPECT_GT(street.along(RaceVehicle.course) - first, 200.0f);
    EXPECT_EQ(GetRaceState(), 0);
    DestroyAllTasks();
    PlayerTaskWorks[0] = nullptr;
    RaceCourses[1] = {nullptr, 0};
    CurrentLevel = level;
    CurrentAct = act;
}

class RaceBanner : public test_support::LateDrawFixture {
protected:
    void SetUp() override {
        LateDrawFixture::SetUp();
        ScreenScaleX = 2.0f;
        ScreenScaleY = 1.5f;
        level_ = CurrentLevel;
        CurrentLevel = Level::Rushvane;
        BindRushvaneStageData();
        list_ = RaceTexlist();
        ASSERT_NE(list_, nullptr);
        texture_.width = texture_.height = 32;
        for (auto& e : entries_) e = {"race", 0, &texture_};
        saved_ = *list_;
        *list_ = {entries_, 12}; // as the pack loads it
    }
    void TearDown() override {
        if (list_ != nullptr) *list_ = saved_;
        CurrentLevel = level_;
        LateDrawFixture::TearDown();
    }

    struct Queued {
        int32_t frame;
        float x, y, scale;
        ColorF colour;
    };
    std::vector<Queued> Lettering() {
        std::vector<Queued> out;
        for (int32_t b = 0; b < kLateBucketCount; ++b)
            for (const LateDrawEntry* e = LateBucketFirst(b); e; e = e->next)
                if (const Sprite* s = LateEntrySprite(e); s && s->frames == RaceLetteringFrames)
                    out.push_back({e->countOrFrame & 0x7FFF, s->position.x, s->position.y, s->scaleX, e->color});
        return out;
    }

    int16_t level_ = 0;
    TexList* list_ = nullptr;
    TexList saved_{};
    ManagedTexture texture_{};
    TexListEntry entries_[12]{};
};

TEST_F(RaceBanner, FourPiecesOfTheWinOrTheLossGrowThenSettleAtTwiceTheirSize) {
    struct Case {
        void (*state)();
        int32_t first;
    };
    for (const Case k : {Case{SetRaceState1, 3}, Case{SetRaceState2, 7}}) {
        SCOPED_TRACE(k.first);
        k.state();
        Task task{};
        TaskWork work{};
        task.work = &work;
        std::vector<float> scales;
        for (int pass = 0; pass < 30; ++pass) {
            InitLateDraw();
            SetMaterial(0.0f, 0.2f, 0.2f, 0.2f); // whatever drew last left a dark, clear colour
            RaceResultBanner(&task);
            ResetMaterial();
            const std::vector<Queued> q = Lettering();
            ASSERT_EQ(q.size(), 4u) << "pass " << pass;
            std::vector<int32_t> frames;
            for (const Queued& e : q) {
                frames.push_back(e.frame);
                EXPECT_FLOAT_EQ(e.x, 640.0f);
                EXPECT_FLOAT_EQ(e.y, 360.0f);
                EXPECT_FLOAT_EQ(e.colour.a, 1.0f); // drawn in its own colours, opaque
                EXPECT_FLOAT_EQ(e.colour.r + e.colour.g + e.colour.b, 3.0f);
            }
            std::sort(frames.begin(), frames.end());
            EXPECT_EQ(frames, (std::vector<int32_t>{k.first, k.first + 1, k.first + 2, k.first + 3}));
            scales.push_back(q[0].scale / ScreenScaleX);
        }
        // From about 0.5 up by 0.25 a pass to 4, then down by 0.25 to 2, where it stays.
        EXPECT_LE(scales[0], 0.75f);
        const size_t top = static_cast<size_t>(std::max_element(scales.begin(), scales.end()) - scales.begin());
        EXPECT_FLOAT_EQ(scales[top], 4.0f);
        for (size_t i = 1; i <= top; ++i) EXPECT_FLOAT_EQ(scales[i] - scales[i - 1], 0.25f) << i;
        for (size_t i = top + 1; i < scales.size(); ++i)
            EXPECT_FLOAT_EQ(scales[i], std::max(2.0f, scales[i - 1] - 0.25f)) << i;
        EXPECT_FLOAT_EQ(scales.back(), 2.0f);
    }
    // The pieces lie side by side, the row's middle at the position.
    float left = 0.0f, right = 0.0f;
    for (int32_t f = 3; f < 7; ++f) {
        const SpriteFrame& p = RaceLetteringFrames[f];
        EXPECT_EQ(p.texture, f);
        left = std::min(left, -static_cast<float>(p.originX));
        right = std::max(right, static_cast<float>(p.width - p.originX));
    }
    EXPECT_FLOAT_EQ(left, -right);
}

TEST_F(RaceBanner, NothingWhileTheDisplayIsSuspendedOrTheListIsNotLoaded) {
    SetRaceState1();
    Task task{};
    TaskWork work{};
    task.work = &work;
    LogicPassesLeft = 1;
    RaceResultBanner(&task);
    EXPECT_TRUE(Lettering().empty());
    LogicPassesLeft = 0;
    *list_ = saved_;
    RaceResultBanner(&task);
    EXPECT_TRUE(Lettering().empty());
    EXPECT_GT(work.scale.x, 0.75f); // it keeps growing all the same
}

} // namespace
