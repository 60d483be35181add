// Which motion Zibex's display shows: the one a blend runs into while it
// blends, the requested one once it has settled. The shown motion picks
// his texture list: the super form's for its motions, the normal one else.
#include <gtest/gtest.h>

#include "zibex_fixture.h"
#include "carry_fixture_models.h"
#include "core/action_requests.h"
#include "core/draw/drawing.h"
#include "core/load/texture_packs.h"
#include "core/motion_modes.h"
#include "platform/kv/texture_manager.h"

using namespace zibex;

namespace {

// His texture set as its pack loads it: the normal list, then the super
// form's.
class ZibexTexlists {
public:
    ZibexTexlists() : saved_(CharacterTexSetTable[0]) { CharacterTexSetTable[0] = set_; }
    ~ZibexTexlists() {
        CharacterTexSetTable[0] = saved_;
        DrawTexlist = nullptr;
    }
    TexList normal{}, super{};

private:
    TexPackTableEntry set_[3] = {{"ZIBEX", &normal}, {"SUPERZIBEX", &super}, {nullptr, nullptr}};
    TexPackTableEntry* saved_;
};

// Turning super, he blends into the super form's hover; a miss asked for
// during that blend does not take the super form's look off the blend, and
// the miss's own motion shows the normal list once it has started.
TEST(ZibexShownMotion, ABlendShowsTheMotionItRunsIntoAndASettledMotionTheOneAskedFor) {
    BindCarryFixtureModels();
    {
        ZibexTexlists lists;
        ZibexCourse c;
        c.Pass();
        ASSERT_EQ(DrawTexlist, &lists.normal) << "standing he wears the normal list";
        c.Request(kRequestStageAction46);
        c.Pass();
        ASSERT_EQ(c.mode(), kSuperHover);
        EXPECT_EQ(DrawTexlist, &lists.super);
        c.Request(kRequestMiss);
        c.Pass();
        const MotionStateRecord& m = c.pw()->motion;
        ASSERT_EQ(m.mode, kMotionFading) << "the blend into the hover still runs";
        ASSERT_EQ(m.current, 134);
        ASSERT_NE(m.requested, m.current) << "the miss's motion is asked for";
        EXPECT_EQ(DrawTexlist, &lists.super) << "the blend shows the hover it runs into";
        int passes = 0;
        while (c.pw()->motion.current == 134 && passes < 30) {
            c.Pass();
            ++passes;
        }
        ASSERT_NE(c.pw()->motion.current, 134) << "the miss's motion never started";
        EXPECT_EQ(DrawTexlist, &lists.normal);
    }
    UnbindCarryFixtureModels();
}

} // namespace
