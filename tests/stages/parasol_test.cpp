// Parasols stand until struck, then their pieces fly apart for 300 frames
// and fade after their first 21; the kind comes from the low byte of the
// first parameter.
#include <gtest/gtest.h>

#include "core/work.h"
#include "player/collision/collision_info.h"
#include "stages/tidemarl/parasol.h"
#include "tests/stages/stage_object_fixture.h"

namespace {

class ParasolTest : public StageObjectTest {
protected:
    void SetUp() override {
        StageObjectTest::SetUp();
        saved_ = ParasolData;
        for (int k = 0; k < kParasolKinds; ++k) {
            for (int i = 0; i < 6; ++i) ParasolData.objects[k][i] = &nodes_[i];
            ParasolData.objects[k][6] = nullptr;
        }
    }
    void TearDown() override {
        ParasolData = saved_;
        StageObjectTest::TearDown();
    }
    Task* Place(float kind) {
        Task* t = CreateTask(kTaskWork, 3, ParasolMain);
        t->work->scale.x = kind;
        t->work->position = {10.0f, 0.0f, 0.0f};
        return t;
    }
    static Task* BreakTask() {
        for (Task* t = TaskListHeads[3]; t != nullptr; t = t->next)
            if (t->exec == ParasolBreakExec) return t;
        return nullptr;
    }
    static int Pieces(Task* parent) {
        int n = 0;
        for (Task* c = parent->firstChild; c != nullptr; c = c->next) ++n;
        return n;
    }
    ParasolModels saved_{};
    ObjectNode nodes_[6]{};
};

TEST_F(ParasolTest, KindIsTheLowByteOfTheFirstParameterModFive) {
    const struct {
        float parameter;
        int kind;
    } cases[] = {{0.0f, 0}, {4.9f, 4}, {7.0f, 2}, {256.0f + 1.0f, 1}, {255.0f, 0}};
    for (const auto& c : cases) EXPECT_EQ(ParasolKind(c.parameter), c.kind) << c.parameter;
}

TEST_F(ParasolTest, StandsUntilStruckThenBreaksIntoItsPiecesAndGoes) {
    Task* p = Place(3.0f);
    for (int i = 0; i < 5; ++i) RunAllTasks();
    ASSERT_EQ(p->exec, ParasolExec);
    EXPECT_EQ(p->work->mode, kParasolStanding);
    EXPECT_EQ(BreakTask(), nullptr);

    p->work->flags |= kWorkDamaged;
    RunAllTasks();
    EXPECT_EQ(p->work->mode, kParasolBroken);
    Task* b = BreakTask();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->work->position.x, 10.0f);
    RunAllTasks(); // the parasol is killed for good...
    RunAllTasks(); // ...and gone
    EXPECT_FALSE(IsTaskLive(p));
    EXPECT_EQ(Pieces(b), 5); // every object of the kind but the whole one

    // The pieces fade once they have flown 21 frames (their own count in the spare word).
    Task* piece = b->firstChild;
    while (piece->work->spareWord < kParasolPieceSolidFrames) RunAllTasks();
    EXPECT_EQ(piece->work->workFloatA, 0.0f);
    RunAllTasks();
    EXPECT_FLOAT_EQ(piece->work->workFloatA, -0.02f);

    // The break ends after 300 frames, its pieces with it.
    while (b->work->spareWord < kParasolBreakLife) RunAllTasks();
    EXPECT_TRUE(IsTaskLive(b));
    RunAllTasks();
    RunAllTasks();
    EXPECT_FALSE(IsTaskLive(b));
}

} // namespace
