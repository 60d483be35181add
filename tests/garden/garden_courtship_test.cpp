// Courtship: a creature breeding alone sits in its ring for 9000 frames,
// its BREED reset halfway; a second that touches its marker walks up, the
// two dance, and the visitor lays an egg of their combined gene two ahead
// of itself, unless the garden file has no free record.
#include <cmath>

#include "core/math/game_math.h"
#include "creature_fixture.h"
#include "garden/core/save_file.h"
#include "garden/creature/courtship.h"
#include "garden/creature/emotions.h"
#include "garden/creature/mopi_record.h"
#include "garden/items/eggs.h"

namespace {

using CourtshipTest = CreatureTest;

// The two creatures' genes differ in every trait: the host carries alleles
// 1 and 2, the visitor 3 and 4.
void TwoGenes(MopiSaveFile& f) {
    for (int k = 0; k < kGeneTraits; ++k) {
        f.records[0].gene.traits[k][0] = 1;
        f.records[0].gene.traits[k][1] = 2;
        f.records[1].gene.traits[k][0] = 3;
        f.records[1].gene.traits[k][1] = 4;
    }
}
// And every other record of the file taken: no egg can be laid.
void FullFile(MopiSaveFile& f) {
    TwoGenes(f);
    for (MopiSaveRecord& r : f.records)
        if (r.type == 0) {
            r.type = 5;
            r.garden = kStageGarden1 + 1;
            r.away = -1;
        }
}

TEST_F(CourtshipTest, AloneItWaitsNineThousandFramesWithBreedResetHalfway) {
    EnterWith({{5, -1, {0, 0, 0}, 0}});
    Task* c = Creatures().at(0);
    AL_SetEmotion(c, kNeedBreed, 10000);
    AL_SetBehavior(c, AL_BehaviorBreedAlone);
    int frames = 0, resetAt = -1;
    while (AL_GetCurrentBehavior(c) == AL_BehaviorBreedAlone && frames < 10000) {
        Frame();
        ++frames;
        if (resetAt < 0 && AL_GetEmotion(c, kNeedBreed) == 0) resetAt = frames;
        if (frames == 100) {
            // Its marker for a partner to find, 30 across, lives on the ground.
            ASSERT_NE(AL_GetMopiWork(c)->marker, nullptr);
            EXPECT_EQ(AL_GetMopiWork(c)->marker->work->collision->entries[0].classByte, 171);
            EXPECT_FLOAT_EQ(AL_GetMopiWork(c)->marker->work->collision->entries[0].a, 30.0f);
        }
        // BREED rises with time; only the reset brings it to 0.
        if (frames < 4000) ASSERT_GT(AL_GetEmotion(c, kNeedBreed), 0) << frames;
    }
    EXPECT_NEAR(resetAt, 4502, 3);
    EXPECT_NEAR(frames, 9003, 3);
    EXPECT_EQ(AL_GetWorldEntryCount(kWorldKindEgg), 0);
}

TEST_F(CourtshipTest, AVisitorWalksUpDancesAndLaysAnEggOfBothGenesUnlessNoRecordIsFree) {
    for (const bool full : {false, true}) {
        SCOPED_TRACE(full);
        EnterWith({{5, -1, {0, 0, 0}, 0}, {5, -1, {0, 0, 0}, 0}}, full ? FullFile : TwoGenes);
        Task* host = Creatures().at(0);
        Task* visitor = Creatures().at(1);
        for (int n = 0; n < 30; ++n) Touching();
        // The visitor stands 14 from the host, facing away.
        const Vec3 h = host->work->position;
        visitor->work->position = {h.x + 14.0f, h.y + 1.0f, h.z};
        visitor->work->rotation.y = 16384;
        AL_SetEmotion(host, kNeedBreed, 10000);
        AL_SetEmotion(visitor, kNeedBreed, 6000);
        AL_SetBehavior(host, AL_BehaviorBreedAlone);
        for (int n = 0; n < 5; ++n) Touching();
        AL_SetBehavior(visitor, AL_BehaviorMate);
        const int eggsBefore = AL_GetWorldEntryCount(kWorldKindEgg);
        int frames = 0;
        float closest = 1e9f, layDistance = -1.0f;
        while ((AL_GetCurrentBehavior(visitor) == AL_BehaviorMate || AL_GetCurrentBehavior(host) == AL_BehaviorBreedAlone) &&
               frames < 3000) {
            Touching();
            ++frames;
            closest = std::min(closest, AL_TaskDistance(host, visitor));
            if (layDistance < 0.0f && AL_GetWorldEntryCount(kWorldKindEgg) > eggsBefore) {
                const Vec3 e = AL_GetWorldEntry(kWorldKindEgg, 0)->work->position;
                const Vec3& v = visitor->work->position;
                layDistance = std::hypot(e.x - v.x, e.z - v.z);
            }
        }
        ASSERT_LT(frames, 3000);
        EXPECT_LT(closest, 6.0f);
        // Both danced: their BREED went to 0 (a lone wait would not reset
        // the host's this soon).
        EXPECT_LT(AL_GetEmotion(host, kNeedBreed), 100);
        EXPECT_LT(AL_GetEmotion(visitor, kNeedBreed), 100);
        EXPECT_GT(frames, 300);
        EXPECT_LT(frames, 4400);
        const int eggs = AL_GetWorldEntryCount(kWorldKindEgg) - eggsBefore;
        EXPECT_EQ(eggs, full ? 0 : 1);
        if (!full && eggs == 1) {
            Task* egg = AL_GetWorldEntry(kWorldKindEgg, 0);
            const MopiGene& a = AL_GetMopiRecord(host)->gene;
            const MopiGene& b = AL_GetMopiRecord(visitor)->gene;
            const MopiGene& g = AL_GetEggWork(egg)->record->gene;
            // Each allele of the child comes from its parent's pair: the
            // first from the host's, the second from the visitor's.
            ASSERT_EQ(a.traits[0][0], 1);
            ASSERT_EQ(b.traits[0][0], 3);
            for (int k = 0; k < kGeneTraits; ++k) {
                EXPECT_TRUE(g.traits[k][0] == 1 || g.traits[k][0] == 2) << k;
                EXPECT_TRUE(g.traits[k][1] == 3 || g.traits[k][1] == 4) << k;
            }
            // Laid two before the visitor as it hops back (a frame's hop
            // away).
            EXPECT_NEAR(layDistance, 2.0f, 1.0f);
        }
        DestroyAllTasks();
        MopiMainEpilog();
        ResetCollisionLists();
        touchingRun_ = false;
    }
}

} // namespace
