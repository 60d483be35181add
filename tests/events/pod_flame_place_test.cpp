// The villain's pod in full jets, its packs loaded as a scene loads them: each
// flame sprite lands on the screen where its jet is drawn, at every heading.
#include <gtest/gtest.h>

#include <vector>

#include "core/bind/program_data.h"
#include "core/bind/slot_binding.h"
#include "core/draw/late_draw.h"
#include "core/flow/game_binding.h"
#include "core/load/texture_packs.h"
#include "event_fixture.h"
#include "events/event_runtime.h"
#include "events/objects/actors/actor_models.h"
#include "events/objects/actors/graxol_pod.h"
#include "objects/small_work_block.h"
#include "support/late_queue_view.h"
#include "support/pack_folder.h"

namespace {

class PodFlamePlace : public evtest::BoundEventTest {
protected:
    void TearDown() override {
        BoundEventTest::TearDown();
        ReleaseTexlistSafe(ProgramTexlist("gxm1jet"));
        ReleaseTexlistSafe(ProgramTexlist("gxm1jetb"));
    }
    PackFolder packs;
    late_view::SavedCamera camera;
};

// The model entry of the jet object `jet`, or null.
const LateDrawEntry* JetEntry(const ObjectNode* jet) {
    for (const LateDrawEntry* e : late_view::Queued(kLateModel))
        if (static_cast<const LateModelEntry*>(e)->model == jet->model) return e;
    return nullptr;
}

TEST_F(PodFlamePlace, EachFlameIsDrawnAtItsJetAtFourHeadings) {
    const EventActorModels& m = EventActorModelSlots;
    ASSERT_NE(m.podFlameTexlist, nullptr);
    ASSERT_EQ(m.podFlameTexlist, ProgramTexlist("gxm1jetb"));
    packs.WritePack("gxm1jet", 4);
    packs.WritePack("gxm1jetb", 4);
    TexPackTableEntry scenePacks[] = {{"gxm1jet", ProgramTexlist("gxm1jet")},
                                      {"gxm1jetb", ProgramTexlist("gxm1jetb")},
                                      {nullptr, nullptr}};
    EV_LoadPvm(scenePacks);
    ASSERT_EQ(IsTexlistNotLoaded(m.podFlameTexlist), 0);

    const Vec3 pod{40.0f, 60.0f, -30.0f};
    late_view::LookFrom({40.0f, 160.0f, 220.0f}, pod);
    EV_CreateGraxolPod(pod.x, pod.y, pod.z, 0, 0, 0);
    EV_GraxolPodJet2();
    Passes(40); // the jets grow to full size
    const GraxolJetBlock* j = SmallWorkRecord<GraxolJetBlock>(GraxolJetTask);
    ASSERT_NE(j, nullptr);
    ASSERT_EQ(j->scale, 1.0f);
    for (int32_t yaw : {0x0000, 0x4000, 0x8000, 0xC000}) {
        SCOPED_TRACE(yaw);
        EV_SetGraxolPodPose(pod.x, pod.y, pod.z, 0, yaw, 0);
        ResetLateDraw();
        Pass();
        const std::vector<const LateDrawEntry*> flames = late_view::Queued(kLateWorldSprite);
        ASSERT_EQ(flames.size(), 3u);
        // Flame 0 burns at the three main jets' point, flames 1 and 2 at the side jets.
        const LateDrawEntry* jets[3] = {JetEntry(m.podJets[0]), JetEntry(m.podJets[3]), JetEntry(m.podJets[4])};
        std::vector<bool> matched(3, false);
        for (const LateDrawEntry* f : flames) {
            const late_view::Pixel at = late_view::SpritePixel(f);
            ASSERT_TRUE(at.ahead);
            bool near = false;
            for (int k = 0; k < 3; ++k) {
                ASSERT_NE(jets[k], nullptr);
                if (!matched[static_cast<size_t>(k)] && late_view::PixelDistance(at, late_view::ModelPixel(jets[k])) <= 1.0f) {
                    matched[static_cast<size_t>(k)] = near = true;
                    break;
                }
            }
            EXPECT_TRUE(near) << "a flame at (" << at.x << ", " << at.y << ") is at no jet";
        }
        // And the pod itself is on the screen near them: the flames are not elsewhere.
        const late_view::Pixel centre = late_view::WorldPixel(pod);
        EXPECT_LT(late_view::PixelDistance(late_view::SpritePixel(flames[0]), centre), 120.0f);
    }
    EV_FreeGraxolPod();
}

} // namespace
