// The bursts where the Q701R robot is hit draw from pictures its fight's
// stage start loads into the shared burst list, and the stage's end lets
// them go with the fight's other packs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bosses/robots/q701r/q701r.h"
#include "core/draw/drawing.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "events/particle_bursts.h"
#include "platform/kv/texture_manager.h"
#include "platform/kv_texture_fixtures.h"
#include "player_fixture.h"

namespace {

constexpr uint32_t kFirstBurstIndex = 7300;

class RobotBurstPackTest : public texfix::TextureFolderTest {
protected:
    void SetUp() override {
        TextureFolderTest::SetUp();
        std::vector<texfix::PackTexture> pictures;
        for (int32_t k = 0; k < kParticleTextureCount; ++k)
            pictures.push_back(texfix::solidTexture("burst" + std::to_string(k), kFirstBurstIndex + k,
                                                    static_cast<uint16_t>(0x1000 + k)));
        const texfix::Bytes b = texfix::pvm(pictures);
        folder.write("SYSTEM/Q701R_PARTICLE.PVM", std::string(b.begin(), b.end()));
    }
    void TearDown() override {
        DeleteParticleBurstSystem();
        EndBossTest();
        ReleaseStageObjectTexlists();
        // The program's list outlives the test's texture table.
        for (int32_t k = 0; k < kParticleTextureCount; ++k) ParticleBurstTexlist.entries[k] = {};
        TextureFolderTest::TearDown();
    }
};

TEST_F(RobotBurstPackTest, TheFightsStageStartLoadsTheBurstPicturesAndItsEndReleasesThem) {
    StartBossTest(Level::Q701R, 0, Character::Q702);
    BindQ701RStageData();
    ASSERT_NE(IsTexlistNotLoaded(&ParticleBurstTexlist), 0) << "nothing loads the list before the stage starts";
    LoadStageObjectTexlists();
    ASSERT_EQ(IsTexlistNotLoaded(&ParticleBurstTexlist), 0);
    // Each of the seventeen pictures, in the pack's order: the flash's and
    // the sparks' frames pick them by their place in the list.
    std::vector<const ManagedTexture*> held;
    for (int32_t k = 0; k < kParticleTextureCount; ++k) {
        const ManagedTexture* t = ParticleBurstTexlist.entries[k].texture;
        ASSERT_NE(t, nullptr) << k;
        EXPECT_EQ(t->globalIndex, static_cast<int32_t>(kFirstBurstIndex + k)) << k;
        EXPECT_GT(t->referenceCount, 0) << k;
        held.push_back(t);
    }
    ReleaseStageObjectTexlists();
    for (size_t k = 0; k < held.size(); ++k) EXPECT_EQ(held[k]->referenceCount, 0) << "the stage's end lets " << k << " go";
}

} // namespace
