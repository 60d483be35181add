// The water creature's drawn effects on the packs the stage start loads: the
// gems that circle it when it is hit ("MURKO_EMERALD"), queued on the gem
// list every drawn pass in the second and the fourth fight alike, and the
// body the final story's scenes show, whose water animation runs on a list
// of its own.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "bosses/common/boss_actions.h"
#include "bosses/murko/form2/murko2.h"
#include "bosses/murko/form4/murko4.h"
#include "bosses/murko/murko.h"
#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/flow/stage.h"
#include "core/frame.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "enemies/misc/blast_dome.h"
#include "platform/kv/primitives.h"
#include "platform/kv_texture_fixtures.h"
#include "player_fixture.h"

namespace {

constexpr uint32_t kFirstGemIndex = 7100;
const char* const kGems[7] = {"p", "b", "w", "g", "lb", "y", "r"};

class MurkoGemDrawTest : public texfix::TextureFolderTest {
protected:
    void SetUp() override {
        TextureFolderTest::SetUp();
        std::vector<texfix::PackTexture> pictures;
        for (uint32_t k = 0; k < kMurkoEmeraldTextures; ++k) {
            char name[20];
            std::snprintf(name, sizeof name, "murkoeme_%s%02u", kGems[k / 3], k % 3 + 1);
            pictures.push_back(texfix::solidTexture(name, kFirstGemIndex + k, static_cast<uint16_t>(k)));
        }
        const texfix::Bytes b = texfix::pvm(pictures);
        folder.write("SYSTEM/MURKO_EMERALD.PVM", std::string(b.begin(), b.end()));
    }
    void TearDown() override {
        ReleaseLateDraw();
        EndBossTest();
        ReleaseStageObjectTexlists();
        // The program's lists outlive the test's texture table: leave them
        // as start-up has them.
        for (TexList* list : {&MurkoEmeraldTexlist, &MurkoSurfaceTexlist}) {
            ReleaseTexlistSafe(list);
            for (uint32_t k = 0; k < list->count; ++k) list->entries[k] = {list->entries[k].name, 0, nullptr};
        }
        TextureFolderTest::TearDown();
    }
    // The stage start's packs for the level, then the queue the frames use.
    void LoadPacks() {
        LoadStageObjectTexlists();
        ASSERT_EQ(IsTexlistNotLoaded(&MurkoEmeraldTexlist), 0) << "the stage start loads the gem pack";
        InitLateDraw();
    }
    // One drawn pass: the gem sprites it queued, by their frame.
    std::vector<int32_t> DrawnPassGems() {
        ResetLateDraw();
        LogicPassesLeft = 0;
        RunBossPass();
        LogicPassesLeft = 1;
        std::vector<int32_t> frames;
        for (int32_t b = 0; b < kLateBucketCount; ++b)
            for (const LateDrawEntry* e = LateBucketFirst(b); e != nullptr; e = e->next)
                if (const Sprite* s = LateEntrySprite(e); (e->kind & kLateKindMask) == kLateWorldSprite && s != nullptr &&
                                                          s->texlist == &MurkoEmeraldTexlist) {
                    EXPECT_EQ(s->frames[e->countOrFrame & 0x7FFF].width, 16);
                    EXPECT_EQ(s->frames[e->countOrFrame & 0x7FFF].originX, 8);
                    frames.push_back(static_cast<int32_t>(e->countOrFrame & 0x7FFF));
                }
        return frames;
    }
    // Drawn passes until the gems have gone: every gem slot's frames seen.
    std::set<int32_t> GemFramesUntilGone(int passes) {
        std::set<int32_t> seen;
        for (int i = 0; i < passes; ++i)
            for (int32_t f : DrawnPassGems()) seen.insert(f);
        return seen;
    }
};

TaskWork* Murko2Body() { return Murko2Boss != nullptr ? Murko2Boss->work : nullptr; }
TaskWork* Murko4Body() { return MurkoForm4Boss != nullptr ? MurkoForm4Boss->work : nullptr; }

// The second fight's hit: the body melts and the first two gems rise from
// its part points; each is drawn from its own gem's pictures.
TEST_F(MurkoGemDrawTest, TheSecondFightsHitDrawsTheFirstTwoGems) {
    StartBossTest(Level::Murko2, 0, Character::Brakklod);
    BindMurko2StageData();
    LoadPacks();
    AddTestPlayer({0.0f, 0.0f, 70.0f});
    CreateLevelTask();
    RunBossPass();
    ASSERT_LT(RunBossPassesUntil(Murko2Body, kMurko2Walk, 3000), 3000);
    // The gems the opening's ball showed fade out first.
    int faded = 0;
    while (faded < 600 && !DrawnPassGems().empty()) ++faded;
    ASSERT_LT(faded, 600) << "the opening's gems fade";
    Murko2Body()->flags |= kMurko2Struck;
    ASSERT_LT(RunBossPassesUntil(Murko2Body, kMurko2Hit, 3), 3);
    for (int i = 0; i < 60 && MurkoEffectSlots[0] == nullptr; ++i) RunBossPass();
    ASSERT_NE(MurkoEffectSlots[0], nullptr);
    ASSERT_NE(MurkoEffectSlots[1], nullptr);
    const std::vector<int32_t> now = DrawnPassGems();
    EXPECT_EQ(now.size(), 2u) << "both gems are queued each drawn pass";
    const std::set<int32_t> seen = GemFramesUntilGone(60);
    ASSERT_FALSE(seen.empty());
    for (int32_t f : seen) EXPECT_TRUE((f >= 0 && f < 3) || (f >= 3 && f < 6)) << "frame " << f;
    EXPECT_TRUE(seen.count(0) + seen.count(1) + seen.count(2) > 0) << "gem p";
    EXPECT_TRUE(seen.count(3) + seen.count(4) + seen.count(5) > 0) << "gem b";
}

// The fourth fight's counted hit bursts four gems from its four part points.
TEST_F(MurkoGemDrawTest, TheFourthFightsCountedHitDrawsFourGems) {
    StartBossTest(Level::Murko4, 0, Character::Zibex);
    BindMurkoForm4StageData();
    LoadPacks();
    AddTestPlayer({30.7546f, 27.0f, 68.2962f});
    CreateLevelTask();
    for (int i = 0; i < 3; ++i) RunBossPass();
    ASSERT_LT(RunBossPassesUntil(Murko4Body, kForm4Hop, 1500), 1500);
    RequestBossAction(kForm4HeadOut);
    RunBossPass();
    ASSERT_EQ(Murko4Body()->mode, kForm4HeadOut);
    Murko4Body()->flags |= kForm4Struck;
    RunBossPass();
    ASSERT_EQ(Murko4Body()->mode, kForm4Damage);
    const std::vector<int32_t> now = DrawnPassGems();
    EXPECT_EQ(now.size(), 4u) << "the four gems are queued each drawn pass";
    std::set<int32_t> gems;
    for (int32_t f : GemFramesUntilGone(40)) gems.insert(f / 3);
    EXPECT_EQ(gems, (std::set<int32_t>{0, 1, 2, 3})) << "each slot draws its own gem";
}

// The scenes' body: made, placed and freed as a scene does it, its water
// pictures animated 60 passes on its own copy of the surface list.
TEST_F(MurkoGemDrawTest, TheEventBodyAnimatesItsOwnListAndLeavesTheSurfaceListIntact) {
    std::vector<texfix::PackTexture> pictures;
    for (uint32_t k = 0; k < kMurkoSurfaceFrames; ++k)
        pictures.push_back(texfix::solidTexture("c2tx_mizu" + std::to_string(k), kFirstGemIndex + 100 + k,
                                                static_cast<uint16_t>(0x1000 + k)));
    const texfix::Bytes b = texfix::pvm(pictures);
    folder.write("SYSTEM/MURKO_SURFACE.PVM", std::string(b.begin(), b.end()));
    StartBossTest(Level::PerfectMurko, 0, Character::Zibex);
    const TexPackTableEntry surface{"MURKO_SURFACE", &MurkoSurfaceTexlist};
    LoadTexPackEntry(&surface);
    ASSERT_EQ(IsTexlistNotLoaded(&MurkoSurfaceTexlist), 0);
    std::vector<ManagedTexture*> before;
    for (uint32_t k = 0; k < MurkoSurfaceTexlist.count; ++k) before.push_back(MurkoSurfaceTexlist.entries[k].texture);
    InitLateDraw();

    Task* body = CreateEventMurko(0x4000);
    ASSERT_NE(body, nullptr);
    ASSERT_NE(EventMurkoObject, nullptr) << "the body has a model to draw";
    MurkoBodyWork* w = MurkoBodyWorkOf(body);
    ASSERT_NE(w, nullptr);
    SetupMurkoBossKind(body->work, w, kMurkoKindEvent);
    EXPECT_EQ(MurkoWaterTextureIndex, 0);
    ASSERT_NE(w->texlist, &MurkoSurfaceTexlist) << "the body animates a list of its own";
    std::set<ManagedTexture*> shown;
    const Vec3 scale{1.2f, 1.2f, 1.2f};
    for (int i = 0; i < 60; ++i) {
        const Vec3 at{static_cast<float>(i), 0.0f, 40.0f};
        SetEventMurkoPosition(&at, &scale);
        ResetLateDraw();
        LogicPassesLeft = 0;
        RunBossPass();
        LogicPassesLeft = 1;
        shown.insert(w->texlist->entries[0].texture);
    }
    EXPECT_EQ(body->work->position.x, 59.0f);
    EXPECT_EQ(body->work->position.z, 40.0f);
    EXPECT_EQ(w->bodyScale.x, 1.2f);
    EXPECT_EQ(shown.size(), static_cast<size_t>(kMurkoSurfaceFrames)) << "the water runs through its six pictures";
    for (uint32_t k = 0; k < MurkoSurfaceTexlist.count; ++k)
        EXPECT_EQ(MurkoSurfaceTexlist.entries[k].texture, before[k]) << "surface picture " << k;
    DestroyTask(body);
    RunBossPass();
    const Vec3 later{5.0f, 0.0f, 5.0f};
    SetEventMurkoPosition(&later, &scale); // the body is gone: nothing to move
    EXPECT_EQ(MurkoSurfaceTexlist.entries[0].texture, before[0]);
}

} // namespace
