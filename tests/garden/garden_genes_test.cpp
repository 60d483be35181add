// Genes as the garden makes them: at random for new eggs and a new garden,
// from two parents, and from records received over the link.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numeric>

#include "core/game_random.h"
#include "garden/core/save_file.h"
#include "garden/creature/genes.h"
#include "garden/creature/mopi_record.h"
#include "garden_fixture.h"

namespace {

// Checks how genes are made, combined and turned into creature records. Random and inherited genes
// are tested by seeding the generator and checking ranges or membership, since the drawn values
// themselves are not fixed here. The tests that express a gene run on GardenTest, because
// expressing reads the identity and serial from the shared save image, which SetUp resets. There a
// gene and a record are filled by hand, passed to the routine together, and both are checked
// afterwards, as the routine may write to either.
template <class Pairs>
bool AllWithin(const Pairs& pairs, int low, int high) {
    for (const auto& pair : pairs) {
        for (auto allele : pair) {
            if (allele < low || allele > high) return false;
        }
    }
    return true;
}

// Looks at raw bytes, so it works for any field type, but the size passed must cover the whole
// field.
bool Zero(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    return std::all_of(b, b + n, [](uint8_t v) { return v == 0; });
}

// Over many seeds: the branch the first draw picks shapes the stat items;
// everything else stays in its range, and the unused bytes stay zero.
TEST(GardenGenesTest, ARandomGeneTakesOneOfThreeStatShapesAndKeepsItsRanges) {
    int seen[3] = {};
    for (uint32_t n = 1; n <= 400; ++n) {
        // Seeds spread over the whole range: small seeds all start low.
        const uint32_t seed = n * 2654435761u;
        // The seed is set twice: once to peek at the first draw, then again so that AL_CreateGene
        // starts with that same draw. Without the second call the branch tested below would not be
        // the one the gene took.
        crt_srand(seed);
        const float first = Random01();
        crt_srand(seed);
        MopiGene g;
        // A non-zero fill makes a field the routine forgets to write show up, where a zeroed gene
        // would hide it.
        std::memset(&g, 0xEE, sizeof g);
        AL_CreateGene(&g);
        EXPECT_EQ(g.expressed, 0);
        EXPECT_EQ(g.creationCode, 0);
        EXPECT_TRUE(Zero(g.reserved, sizeof g.reserved) && Zero(g.body, sizeof g.body) &&
                    Zero(g.colour, 2 * 4) && Zero(g.reserved2, sizeof g.reserved2))
            << seed;
        EXPECT_TRUE(g.life[0] <= 9 && g.life[1] <= 9) << seed;
        EXPECT_TRUE(AllWithin(g.traits, 0, 4)) << seed;
        EXPECT_TRUE(AllWithin(g.preferences, 0, 5)) << seed;
        // Both alleles of a stat are equal, which is why the checks on sums and grades below read
        // only the first one.
        for (const auto& stat : g.stats) EXPECT_EQ(stat[0], stat[1]) << seed;
        if (first < 0.33f) {
            ++seen[0];
            int grades[5];
            for (int i = 0; i < 5; ++i) grades[i] = g.stats[i][0];
            // The grades 0 to 4 are dealt to the first five stats in an order that varies, so they
            // are sorted before comparing: 3, 0, 4, 1, 2 passes, but a repeated grade does not.
            std::sort(grades, grades + 5);
            EXPECT_TRUE((grades[0] == 0 && grades[1] == 1 && grades[2] == 2 && grades[3] == 3 && grades[4] == 4))
                << seed;
            for (int i = 5; i < 8; ++i) EXPECT_EQ(g.stats[i][0], 0) << seed;
        } else if (first < 0.66f) {
            ++seen[1];
            EXPECT_TRUE(AllWithin(g.stats, 1, 3)) << seed;
        } else {
            ++seen[2];
            int sum = 0;
            // Here the total is fixed while the spread is free: 5, 4, 3, 2, 0, 0, 0, 0 would be a
            // valid result.
            for (const auto& stat : g.stats) sum += stat[0];
            EXPECT_EQ(sum, 14) << seed;
            EXPECT_TRUE(AllWithin(g.stats, 0, 5)) << seed;
        }
    }
    // Without these counts a shape that never came up would pass unnoticed, its checks never
    // having run.
    EXPECT_GT(seen[0], 0);
    EXPECT_GT(seen[1], 0);
    EXPECT_GT(seen[2], 0);
}

TEST(GardenGenesTest, AChildCarriesOnlyAllelesItsParentsCarry) {
    crt_srand(77);
    MopiGene a, b, child;
    AL_CreateGene(&a);
    AL_CreateGene(&b);
    // The parents' colours have no value in common, so an allele taken from the wrong parent is
    // caught. AL_CreateGene leaves colour and body at zero, so body[1] becomes -2 and 0 in the
    // first parent and 0 and 7 in the second.
    a.colour[0] = 3, a.colour[1] = 4, b.colour[0] = 5, b.colour[1] = 6;
    a.body[1][0] = -2, b.body[1][1] = 7;
    // Which of a parent's two alleles is passed on may differ from call to call, so the rule is
    // tried many times. The first allele must come from the first parent and the second from the
    // second parent.
    for (int run = 0; run < 50; ++run) {
        AL_InheritGene(&a, &b, &child);
        auto from = [](auto allele, const auto& pair) { return allele == pair[0] || allele == pair[1]; };
        for (int i = 0; i < kGeneStats; ++i) {
            EXPECT_TRUE(from(child.stats[i][0], a.stats[i]) && from(child.stats[i][1], b.stats[i]));
        }
        for (int i = 0; i < kGeneTraits; ++i) {
            EXPECT_TRUE(from(child.traits[i][0], a.traits[i]) && from(child.traits[i][1], b.traits[i]));
        }
        EXPECT_TRUE(from(child.life[0], a.life) && from(child.life[1], b.life));
        EXPECT_TRUE(from(child.body[1][0], a.body[1]) && from(child.body[1][1], b.body[1]));
        EXPECT_TRUE(from(child.colour[0], a.colour) && from(child.colour[1], b.colour));
        EXPECT_EQ(child.expressed, 0);
    }
    // A child written over its own parent still draws from both.
    MopiGene self = a;
    // The slot held 4 before the call, so a 5 or 6 there also proves that it was written.
    AL_InheritGene(&self, &b, &self);
    EXPECT_TRUE(self.colour[1] == 5 || self.colour[1] == 6);
}

TEST(GardenGenesTest, AReceivedRecordGivesItsGradesAndATextureOnlyForCodesOneToEleven) {
    const struct {
        uint8_t code;
        uint8_t fromTransfer, converted;  // the texture alleles each routine gives
    } cases[] = {{0, 0, 0}, {1, 1, 9}, {11, 11, 9}, {12, 0, 0}, {200, 0, 0}};
    for (const auto& c : cases) {
        MopiTransferRecord r{9, c.code, {5, 4, 3, 2, 1, 0, 5, 4}};
        // Left uninitialised on purpose of the check: the routine itself has to set each field
        // read below.
        MopiGene g;
        AL_GeneFromTransferRecord(&g, r);
        EXPECT_EQ(g.texture[0], c.fromTransfer) << int(c.code);
        EXPECT_EQ(g.texture[1], c.fromTransfer) << int(c.code);
        EXPECT_EQ(g.tone[0] + g.tone[1] + g.colour[0] + g.shine[0], 0);
        for (int i = 0; i < kGeneStats; ++i) {
            EXPECT_EQ(g.stats[i][0], r.grades[i]);
            EXPECT_EQ(g.stats[i][1], r.grades[i]);
        }
        // The same gene is used again, so the second routine must replace what the first left: for
        // code 11 the texture goes from 11 to 9.
        AL_ConvertTransferRecord(&g, r);
        EXPECT_EQ(g.texture[0], c.converted) << int(c.code);
        EXPECT_EQ(g.texture[1], c.converted) << int(c.code);
    }
}

// A new garden: six eggs with random genes; the first garden's first one
// has its first three traits as small signed values, equal in both alleles.
TEST_F(GardenTest, ANewGardensEggsCarryRandomGenes) {
    crt_srand(5);
    AL_InitGardenSave();
    const MopiSaveFile& f = *AL_GetSaveBuffer();
    for (int i = 0; i < 6; ++i) {
        const MopiGene& g = f.records[i].gene;
        EXPECT_TRUE(AllWithin(g.preferences, 0, 5)) << i;
        EXPECT_TRUE(g.life[0] <= 9 && g.life[1] <= 9) << i;
        int traits = 0;
        for (const auto& t : g.traits) traits += t[0] + t[1];
        EXPECT_NE(traits, 0) << i;  // not left empty
    }
    const MopiGene& first = f.records[0].gene;
    for (int t : {0, 1, 2}) {
        EXPECT_EQ(first.traits[t][0], first.traits[t][1]);
        EXPECT_GE(first.traits[t][0], -20);
        EXPECT_LE(first.traits[t][0], 20);
    }
    // The second egg stands for the ordinary ones, whose traits keep the 0 to 4 range. The first
    // egg cannot be held to it, as its first three traits may be negative or larger.
    EXPECT_TRUE(AllWithin(f.records[1].gene.traits, 0, 4));
}

// A gene expressed into a fresh record: equal alleles show whatever is
// drawn, the life maximum from the larger life allele, the traits held to
// -100..100, the default face from the first three traits, the identity
// from the save image and its serial counted on.
TEST_F(GardenTest, ExpressingAGeneWritesTheRecordsStartingQualities) {
    MopiSaveFile& image = *AL_GetSaveBuffer();
    image.creationClock = 0x44332211;
    image.creationRandom = 0x88776655;
    image.creatureSerial = 41;
    MopiGene g{};
    for (auto& stat : g.stats) stat[0] = stat[1] = 3;
    g.stats[6][0] = 5, g.stats[6][1] = 5;
    g.life[0] = 2, g.life[1] = 7;
    for (auto& t : g.traits) t[0] = t[1] = 0;   // -80: every class 0
    g.traits[5][0] = g.traits[5][1] = -20;      // the new garden's smallest value
    g.preferences[1][0] = g.preferences[1][1] = 4;
    g.creationCode = 27;
    MopiRecord r{};
    // These leftovers must not survive: expressing a gene sets away to -1 and the stat points to
    // 0.
    r.away = 3;
    r.statPoints[4] = 900;
    crt_srand(9);
    AL_ExpressGene(&g, &r);
    EXPECT_EQ(g.expressed, 1);
    EXPECT_EQ(r.type, 2);
    EXPECT_EQ(r.away, -1);
    EXPECT_EQ(r.statGrade[0], 3);
    EXPECT_EQ(r.statGrade[6], 5);
    EXPECT_EQ(r.statPoints[4], 0);
    // The maximum is 3000 plus 100 for each step of the larger allele: 7 x 100 + 3000. The smaller
    // allele, 2, would give 3200.
    EXPECT_EQ(r.lifeMax, 3700);
    EXPECT_EQ(r.life, 3700);
    // A trait becomes (allele - 2) x 40, so allele 0 gives -80 and allele 2 would give 0.
    EXPECT_EQ(r.emotion.traits[0], -80);
    EXPECT_EQ(r.emotion.traits[5], -100);  // (-20 - 2) x 40 held, not wrapped to -112
    EXPECT_EQ(r.emotion.preferences[1], 4);
    EXPECT_EQ(r.defaultEye, 9);
    EXPECT_EQ(r.defaultMouth, 8);
    // The identity is eight bytes, lowest first: it opens with the low byte of creationClock,
    // 0x11, and ends with the high byte of creationRandom, 0x88.
    EXPECT_EQ(r.gardenIdentity[0], 0x11);
    EXPECT_EQ(r.gardenIdentity[7], 0x88);
    EXPECT_EQ(r.serial, 41u);
    EXPECT_EQ(image.creatureSerial, 42u);
    // The needs array starts at kNeedSleepy, so that constant is taken off a need's number to get
    // its index.
    const uint16_t thirsty = r.emotion.needs[kNeedThirsty - kNeedSleepy];
    EXPECT_TRUE(thirsty >= 3000 && thirsty <= 8999) << thirsty;
    EXPECT_LT(r.emotion.needs[kNeedNourish - kNeedSleepy], 5000);
    // Code 27: tone only; the code moves to the record.
    EXPECT_EQ(r.colour + r.shine + r.textureKind, 0);
    EXPECT_EQ(r.tone, 1);
    EXPECT_EQ(r.creationCode, 27);
    EXPECT_EQ(g.creationCode, 0);
}

TEST_F(GardenTest, CreationCodesSetTheAppearance) {
    // Codes 1 and 26 give colours 1 and 13 without tone, and 28 and 53 give the same results 27
    // further on with tone set. For 54 and 68 the texture is the code less 53, so 1 and 15.
    const struct {
        uint8_t code, colour, shine, texture, tone;
    } cases[] = {{1, 1, 1, 0, 0}, {26, 13, 0, 0, 0}, {28, 1, 1, 0, 1}, {53, 13, 0, 0, 1}, {54, 0, 0, 1, 0},
                 {68, 0, 0, 15, 0}};
    for (const auto& c : cases) {
        // The gene's own appearance alleles are all zero, so whatever look the record gets comes
        // from the code alone.
        MopiGene g{};
        g.creationCode = c.code;
        MopiRecord r{};
        AL_ExpressGene(&g, &r);
        EXPECT_EQ(r.colour, c.colour) << int(c.code);
        EXPECT_EQ(r.shine, c.shine) << int(c.code);
        EXPECT_EQ(r.textureKind, c.texture) << int(c.code);
        EXPECT_EQ(r.tone, c.tone) << int(c.code);
        EXPECT_EQ(r.creationCode, c.code);
    }
}

TEST_F(GardenTest, RebirthKeepsATenthOfThePointsUpToFiveHundred) {
    MopiGene g{};
    MopiRecord r{};
    AL_ExpressGene(&g, &r);
    // These values go in after the first expression, which would otherwise have reset the points.
    r.type = 9;  // a hero
    r.statPoints[0] = 4000;
    r.statPoints[1] = 9000;
    r.statLevel[0] = 40;
    r.lifeMax = 5000;
    r.age = 77;
    r.emotion.traits[3] = 79;  // back into the gene as 79 / 40 + 2 = 3
    AL_RebirthMopiRecord(&g, &r);
    // 4000 / 10 is 400 and is kept whole, while 9000 / 10 would be 900 and is held to 500.
    EXPECT_EQ(r.statPoints[0], 400);
    EXPECT_EQ(r.statPoints[1], 500);
    EXPECT_EQ(r.statLevel[0], 1);
    // The trait goes back into one allele of the pair, and the test accepts either.
    EXPECT_TRUE(g.traits[3][0] == 3 || g.traits[3][1] == 3);
    // The life alleles are read after the call, so the expected value follows the gene as it now
    // stands. The 500 matches a tenth of the old maximum of 5000; with both alleles 0 the sum is
    // 3500.
    EXPECT_EQ(r.lifeMax, std::max(g.life[0], g.life[1]) * 100 + 500 + 3000);
    EXPECT_EQ(r.age, 0);
    EXPECT_EQ(r.bodyValues[2], 1.0f);
    EXPECT_EQ(r.bodyValues[5], 1.0f);
}

TEST_F(GardenTest, TheTypeRaisesItsStatsGradeAndTheMatchingAllele) {
    const struct {
        uint8_t type;
        int stat;  // -1: none
    } cases[] = {{8, 0}, {13, 1}, {14, 2}, {19, 3}, {5, 4}, {22, 4}, {2, -1}, {23, -1}};
    for (const auto& c : cases) {
        MopiGene g{};
        // The second allele equals the record's grade of 2, so it is the matching one and must
        // rise to 3 along with the grade.
        for (auto& s : g.stats) s[0] = 1, s[1] = 2;
        MopiRecord r{};
        for (auto& grade : r.statGrade) grade = 2;
        r.type = c.type;
        AL_RaiseGradeForType(&g, &r);
        // All stats are walked, so a raise of the wrong stat fails too. With stat -1 no index
        // matches, and each grade must stay at 2.
        for (int i = 0; i < kMopiStats; ++i) {
            EXPECT_EQ(r.statGrade[i], i == c.stat ? 3 : 2) << int(c.type) << " stat " << i;
            EXPECT_EQ(g.stats[i][1], i == c.stat ? 3 : 2) << int(c.type) << " stat " << i;
        }
    }
    MopiGene g{};
    MopiRecord r{};
    r.type = 8;
    // Grade 5 is the ceiling: a type that would raise this stat leaves it at 5, not 6.
    r.statGrade[0] = 5;
    AL_RaiseGradeForType(&g, &r);
    EXPECT_EQ(r.statGrade[0], 5);
}

TEST(GardenRecordTest, TypeGroupsGoInThreesFromTheFirstHeroAndDarkTypes) {
    // The hero types 6, 9, ..., 21 and the dark types 7, 10, ..., 22 of the
    // type table; the record's rule goes on in threes beyond them.
    const struct {
        int type, hero, dark;
    } cases[] = {{0, 0, 0}, {2, 0, 0}, {5, 0, 0},  {6, 1, 0},  {7, 0, 1},  {8, 0, 0},  {9, 1, 0},
                 {13, 0, 1}, {17, 0, 0}, {21, 1, 0}, {22, 0, 1}, {23, 0, 0}, {24, 1, 0}, {25, 0, 1}};
    // Type 0 is a multiple of three just as 6 is, so it shows that the rule has a lower bound as
    // well as a step. Type 13 is dark because 13 - 7 = 6 divides by three.
    for (const auto& c : cases) {
        EXPECT_EQ(AL_TypeIsGroup0(c.type), c.hero) << c.type;
        EXPECT_EQ(AL_TypeIsGroup1(c.type), c.dark) << c.type;
    }
}

TEST(GardenRecordTest, ACompactRecordFillsItsFieldsOfTheRecord) {
    MopiCompactRecord c{};
    c.type = 12;
    c.defaultEye = 4, c.defaultMouth = 3, c.wornHat = 70, c.colour = 9, c.tone = 1;
    c.oldParts[7] = 2;
    // Compact body values are whole numbers in ten-thousandths: -5000 becomes -0.5. The positions
    // differ as well, since entry 3 here arrives as entry 6 of the full record, 12000 giving 1.2.
    c.bodyValues[0] = -5000, c.bodyValues[2] = 10000, c.bodyValues[3] = 12000;
    c.name[0] = 33, c.name[6] = 95;
    c.statPoints[6] = 1234;
    MopiRecord r{};
    r.statPoints[7] = 77;  // the eighth stat is not carried
    AL_MopiRecordFromSave(&r, c);
    EXPECT_EQ(r.type, 12);
    EXPECT_EQ(r.defaultEye, 4);
    EXPECT_EQ(r.wornHat, 70);
    EXPECT_EQ(r.colour, 9);
    EXPECT_EQ(r.tone, 1);
    EXPECT_EQ(r.oldParts[7], 2);
    EXPECT_FLOAT_EQ(r.bodyValues[0], -0.5f);
    EXPECT_FLOAT_EQ(r.bodyValues[2], 1.0f);
    EXPECT_FLOAT_EQ(r.bodyValues[6], 1.2f);
    EXPECT_EQ(r.name[0], 33);
    EXPECT_EQ(r.name[6], 95);
    EXPECT_EQ(r.statPoints[6], 1234);
    EXPECT_EQ(r.statPoints[7], 77);
}

TEST_F(GardenTest, AReceivedCreatureIsExpressedAndWearsNoParts) {
    MopiGene g{};
    AL_CreateGene(&g);
    MopiRecord r{};
    // Parts are set beforehand so that the loop below proves they are taken off, not merely left
    // alone.
    r.animalParts[3] = 4;
    r.oldParts[0] = 1;
    AL_InitReceivedMopiRecord(&g, &r);
    EXPECT_EQ(g.expressed, 1);
    EXPECT_EQ(r.type, 2);
    EXPECT_EQ(r.garden, static_cast<uint8_t>(AL_GetPrevStage()));
    for (int p = 0; p < kMopiBodyParts; ++p) {
        EXPECT_EQ(r.animalParts[p], kNoPart);
        EXPECT_EQ(r.oldParts[p], kNoPart);
    }
    EXPECT_EQ(AL_ClearMopiRecord(&r), 0);
    EXPECT_EQ(r.type, 0);
    EXPECT_EQ(r.animalParts[3], 0);
}

} // namespace
