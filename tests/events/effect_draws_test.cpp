// What the scenes' effects draw on which passes: the bolt's bands close as it
// fades, the villain's jets show on a frame that only draws and stay with
// their own pod when another pod goes, and the factory's machines run on
// only in play.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/draw/late_draw.h"
#include "event_fixture.h"
#include "events/objects/actors/actor_models.h"
#include "events/objects/actors/graxol_pod.h"
#include "events/objects/effects/effect_models.h"
#include "events/objects/effects/light_effects.h"
#include "events/objects/effects/screen_effects.h"
#include "events/objects/effects/water_effects.h"
#include "objects/small_work_block.h"
#include "support/late_queue_view.h"

namespace {

class EffectDraws : public evtest::BoundEventTest {
protected:
    // The queued model entries that draw `model`.
    static int QueuedDraws(const void* model) {
        int n = 0;
        for (const LateDrawEntry* e : late_view::Queued(kLateModel))
            n += static_cast<const LateModelEntry*>(e)->model == model;
        return n;
    }
};

// How far each band's upper points stand from their lower partners, summed:
// the strip holds its points in (upper, lower) pairs.
float BandOpening(const Model* strip) {
    float sum = 0.0f;
    for (uint32_t i = 0; i + 1 < strip->vertexCount; i += 2) {
        const Vec3& a = strip->points[i];
        const Vec3& b = strip->points[i + 1];
        sum += std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
    }
    return sum;
}

// The one model a pass queued, or null.
const Model* OnlyQueuedModel() {
    const std::vector<const LateDrawEntry*> models = late_view::Queued(kLateModel);
    return models.size() == 1 ? static_cast<const LateModelEntry*>(models[0])->model : nullptr;
}

TEST_F(EffectDraws, ABoltsBandsCloseWithItsFade) {
    Task* bolt = EV_CreateLightningBolt(0, 0, 0, 100, 0.5f, 3.0f);
    EV_SetTaskMode(bolt, BoltMode::Running);
    ResetLateDraw();
    Pass();
    const Model* strip = OnlyQueuedModel();
    ASSERT_NE(strip, nullptr);
    const float open = BandOpening(strip);
    ASSERT_GT(open, 0.0f);
    // Into its last thirty frames: the bands open only as far as the fade left.
    Passes(80);
    for (int pass = 0; pass < 3; ++pass) {
        const float fade = bolt->work->scale.z;
        ResetLateDraw();
        Pass();
        ASSERT_EQ(OnlyQueuedModel(), strip);
        EXPECT_LT(fade, 1.0f);
        EXPECT_NEAR(BandOpening(strip), open * fade, open * 1e-4f) << "pass " << pass;
    }
}

TEST_F(EffectDraws, TheJetsDrawOnAFrameThatOnlyDraws) {
    const late_view::SavedCamera camera;
    late_view::LookFrom({0.0f, 100.0f, 200.0f}, {0.0f, 0.0f, 0.0f});
    EV_CreateGraxolPod(0, 0, 0, 0, 0, 0);
    EV_GraxolPodJet2();
    Passes(40);
    const ObjectNode* jet = EventActorModelSlots.podJets[0];
    ASSERT_NE(jet, nullptr);
    ResetLateDraw();
    DisplayAllTasks();
    EXPECT_GT(QueuedDraws(jet->model), 0) << "the jets' own display";
    ResetLateDraw();
    Pass();
    EXPECT_GT(QueuedDraws(jet->model), 0) << "and their exec on a logic pass that draws";
    EV_FreeGraxolPod();
}

TEST_F(EffectDraws, APodFreedByItsSceneLeavesTheOtherPodsJets) {
    EV_CreateGraxolPod(0, 0, 0, 0, 0, 0);
    Task* first = GraxolPodTask;
    EV_CreateGraxolPod(100, 0, 0, 0, 0, 0);
    Task* second = GraxolPodTask;
    Task* secondJets = GraxolJetTask;
    ASSERT_NE(first, second);
    ASSERT_EQ(SmallWorkRecord<GraxolJetBlock>(secondJets)->pod, second);
    Pass();
    EV_FreeTaskSafe(first);
    Pass();
    EXPECT_NE(IsTaskLive(secondJets), 0);
    EXPECT_EQ(GraxolJetTask, secondJets);
    EV_FreeGraxolPod();
    Pass();
    EXPECT_EQ(IsTaskLive(secondJets), 0) << "its own pod takes them";
    EXPECT_EQ(GraxolJetTask, nullptr);
}

TEST_F(EffectDraws, TheFactorysMachinesRunOnOnlyOnLogicPasses) {
    EV_CreateFactoryScenery();
    ASSERT_NE(FactorySceneryTask, nullptr);
    const float* frames = static_cast<const float*>(FactorySceneryTask->work->workPtrB);
    ASSERT_NE(frames, nullptr);
    ASSERT_NE(EffectModelSlots.factory.actions[1], nullptr);
    Pass();
    const float shown = frames[1];
    for (int i = 0; i < 5; ++i) DisplayAllTasks(); // a pause draws them
    EXPECT_EQ(frames[1], shown);
    Pass();
    EXPECT_FLOAT_EQ(frames[1], shown + EffectModelSlots.factory.actionSpeeds[1]);
    EV_FreeFactoryScenery();
}

} // namespace
