// A creature in the water takes the stroke its swim stat allows, and a
// creature leaping off a height glides down toward its point and lands.
#include <cmath>
#include <set>
#include <vector>

#include "core/math/game_math.h"
#include "creature_fixture.h"
#include "garden/creature/emotions.h"
#include "garden/creature/knowledge.h"
#include "garden/creature/movement.h"
#include "garden/core/stages.h"
#include "garden/creature/water.h"
#include "player/land/ground_cache.h"
#include "player/land/land_table.h"
#include "stages/common/quad_models.h"

namespace {

using WaterTest = CreatureTest;

TEST_F(WaterTest, TheStrokeFollowsThreeTimesTheSwimStat) {
    EnterWith({{2, -1, {0, 0, 0}, 0}});
    Task* child = Creatures().at(0);
    // Aloft, 40 from the middle and far from any water: the stroke's own
    // step neither lands it nor finds a point to start over at.
    child->work->position = {40.0f, 50.0f, 0.0f};
    Frame();
    struct Case {
        uint16_t points;   // three times this is the stat the start reads
        bool webbed;       // a swimmer's flag: the third stroke now and then
        MopiBehavior stroke;
    };
    for (const Case& k : {Case{0, false, AL_BehaviorSwimPaddle}, Case{99, false, AL_BehaviorSwimPaddle},
                          Case{100, false, AL_BehaviorSwimStrokeA}, Case{666, false, AL_BehaviorSwimStrokeA},
                          Case{667, false, AL_BehaviorSwimStrokeB}, Case{667, true, AL_BehaviorSwimStrokeB}}) {
        SCOPED_TRACE(k.points);
        AL_GetMopiRecord(child)->statPoints[0] = k.points;
        if (k.webbed) AL_SetAnimalFlag(child, 2);
        else AL_ClearAnimalFlag(child, 2);
        std::set<MopiBehavior> seen;
        for (int n = 0; n < 80; ++n) {
            // Thirsty enough to look for water, not enough to start over at
            // a wall it may still touch (a paddle swallows water: 6000 less).
            AL_SetEmotion(child, kNeedThirsty, 500);
            AL_SetBehavior(child, AL_BehaviorSwimStart);
            AL_BehaviorSwimStart(child);
            seen.insert(AL_GetCurrentBehavior(child));
        }
        // One in five floats instead; a swimmer takes the third stroke half
        // the time it swims.
        std::set<MopiBehavior> allowed{k.stroke, AL_BehaviorSwimFloat};
        if (k.webbed) allowed.insert(AL_BehaviorSwimStrokeC);
        for (MopiBehavior r : seen)
            EXPECT_TRUE(allowed.count(r) != 0) << (r == AL_BehaviorSwimStart ? "start" : r == AL_BehaviorWander ? "wander"
                                                   : r == AL_BehaviorSwimStrokeC ? "C" : r == AL_BehaviorSwimPaddle ? "paddle"
                                                   : r == AL_BehaviorSwimStrokeA ? "A" : "other");
        EXPECT_EQ(seen, allowed);
    }
}

TEST_F(WaterTest, OffAHeightAFlierGlidesDownTurningTowardItsPointAndWandersOnLanding) {
    EnterWith({{2, -1, {0, 0, 0}, 0}});
    Task* child = Creatures().at(0);
    for (int n = 0; n < 30; ++n) Frame();
    const Vec3 ground = child->work->position;
    child->work->position.y = ground.y + 30.0f;
    child->work->rotation.y = 0;
    // Its point lies a quarter turn to its left.
    AL_SetMoveTarget(child, {ground.x + 200.0f * kvSin(16384), ground.y, ground.z + 200.0f * kvSin(32768)});
    AL_SetBehavior(child, AL_BehaviorJumpOut);
    Frame();
    const GardenMoveWork* m = AL_GetMoveWork(child);
    EXPECT_NEAR(m->velocity.y, 0.35f, 0.1f);
    EXPECT_NEAR(m->velocity.z, 0.4f, 0.05f);
    const float gravity = m->gravity;
    float worstFall = 0.0f;
    int frames = 0;
    while (AL_GetCurrentBehavior(child) == AL_BehaviorJumpOut && frames < 2000) {
        const float vy = m->velocity.y;
        Frame();
        ++frames;
        if (AL_GetCurrentBehavior(child) == AL_BehaviorJumpOut) worstFall = std::min(worstFall, m->velocity.y - vy);
    }
    ASSERT_LT(frames, 2000);
    // Most of gravity is held off: it sinks by at most 8 % of a free fall's
    // pull a frame (drag aside), so the 30 take a long glide.
    EXPECT_GE(worstFall, 0.08f * gravity - 0.001f);
    EXPECT_GT(frames, 60);
    // Only its landing ends the glide, with a wander.
    EXPECT_EQ(AL_GetCurrentBehavior(child), AL_BehaviorWander);
    // It turned toward its point on the way.
    EXPECT_LT(AngleAbsDiff(child->work->rotation.y, AL_YawToward(child->work->position, m->target)), 4096u);
}

} // namespace

namespace {

// Garden water is no ground: a creature that walks in over a deep pool
// sinks through its surface and starts to swim, where standing on the
// water as on a floor it never would.
TEST_F(WaterTest, ACreatureOverADeepPoolSinksAndSwims) {
    EnterWith({{2, -1, {0, 0, 0}, 0}});
    Task* child = Creatures().at(0);
    // A pool of the first garden's water height over a bed 10 down.
    static QuadModelStore store;
    static std::vector<LandEntry> entries;
    static LandTable table{};
    entries.clear();
    const float surface = AL_WaterLevelForStage(kStageGarden1);
    store.AddLand(entries, store.Grid({-60, -10, -60}, {120, 0, 0}, {0, 0, 120}, 2, 2, 0, 0), kLandSolid);
    store.AddLand(entries, store.Grid({-60, surface, -60}, {120, 0, 0}, {0, 0, 120}, 2, 2, 0, 0), kLandWater);
    table.entryCount = static_cast<int16_t>(entries.size());
    table.distance = 3000.0f;
    table.entries = entries.data();
    SetCurrentLandTable(&table);
    SetGroundCacheDirty();
    child->work->position = {0.0f, surface + 1.0f, 0.0f};
    bool swam = false;
    for (int n = 0; n < 300 && !swam; ++n) {
        Frame();
        const MopiBehavior b = AL_GetCurrentBehavior(child);
        swam = b == AL_BehaviorSwimStart || b == AL_BehaviorSwimPaddle || b == AL_BehaviorSwimStrokeA ||
               b == AL_BehaviorSwimStrokeB || b == AL_BehaviorSwimStrokeC || b == AL_BehaviorSwimFloat;
    }
    EXPECT_TRUE(swam) << "it stands at " << child->work->position.y;
    EXPECT_LT(child->work->position.y, surface);
    EXPECT_NE(AL_GetMoveWork(child)->state & kMoveOverWater, 0);
    // The garden's own land back, as the stage left it.
    SetCurrentLandTable(AL_GetStageLand(kStageGarden1));
    Frame();
}

} // namespace
