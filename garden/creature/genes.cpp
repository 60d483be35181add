/*
 * Makes a creature's gene and turns it into the values of its record. Most gene items are pairs of
 * alleles, filled at random, from two parents or from a transfer record; AL_ExpressGene then picks
 * what shows from each pair and writes it to the record. Later changes go both ways:
 * AL_RebirthMopiRecord writes the record's traits back into the gene before expressing them again,
 * and AL_RaiseGradeForType raises a grade together with a matching allele. Nearly every step draws
 * random numbers, so expressing the same gene twice can give different creatures.
 */
#include "garden/creature/genes.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/game_random.h"
#include "garden/core/save_file.h"
#include "garden/creature/mopi_record.h"
#include "garden/creature/mopi_task.h"
#include "platform/kv/timer.h"

namespace {

constexpr int kShuffleStats = 5;
constexpr int kShuffleSwaps = 10;
constexpr int kGradeMax = 5;
constexpr int kPointsToPlace = 14;
constexpr uint8_t kTransferTextureLast = 11;
constexpr int kNewGardenTraits[3] = {1, 2, 0};  // KINDNESS, AGRESSIVE, CURIOSITY, in drawing order

// The cast cuts off the fraction, so a scale of 4.9999 gives 0-4 and cannot reach 5 even if the
// random value is 1.
int Draw(float scale) { return static_cast<int>(Random01() * scale); }

// With equal alleles the same value shows whichever one is picked later.
void SetBoth(uint8_t (&pair)[2], int value) {
    pair[0] = pair[1] = static_cast<uint8_t>(value);
}

// The eight stat items, by one of three ways chosen at random.
void MakeStats(MopiGene& g) {
    const float r = Random01();
    if (r < 0.33f) {
        // Shuffled grades 0-4 for the first five stats; the other three stay 0.
        int list[kShuffleStats] = {0, 1, 2, 3, 4};
        // A swap may draw the same place twice and change nothing; the list still holds each grade
        // once.
        for (int n = 0; n < kShuffleSwaps; ++n) {
            const int a = Draw(4.9999f);
            const int b = Draw(4.9999f);
            std::swap(list[a], list[b]);
        }
        for (int i = 0; i < kShuffleStats; ++i) SetBoth(g.stats[i], list[i]);
    } else if (r < 0.66f) {
        // The cast cuts toward zero, so the result is 1, 2 or 3: a random 0.8 gives -2.39, cut to
        // -2, and so 3.
        for (auto& stat : g.stats) SetBoth(stat, 1 - static_cast<int>(Random01() * -2.9999f));
    } else {
        int placed = 0;
        // Full stats are drawn again without counting, so all 14 points get placed. The loop ends
        // because eight stats of at most 5 have room for 40.
        while (placed < kPointsToPlace) {
            uint8_t (&stat)[2] = g.stats[Draw(7.9999f)];
            // Testing one allele is enough, since both start at 0 and rise together; the gene must
            // be cleared before this.
            if (stat[0] >= kGradeMax) continue;
            ++stat[0];
            ++stat[1];
            ++placed;
        }
    }
}

// Unlike the stats, the two alleles are drawn separately here: life 0-9, traits 0-4, preferences
// 0-5.
void MakeLifeTraitsAndPreferences(MopiGene& g) {
    g.life[0] = static_cast<uint8_t>(Draw(9.9999f));
    g.life[1] = static_cast<uint8_t>(Draw(9.9999f));
    for (auto& trait : g.traits) {
        trait[0] = static_cast<int8_t>(Draw(4.9999f));
        trait[1] = static_cast<int8_t>(Draw(4.9999f));
    }
    for (auto& preference : g.preferences) {
        preference[0] = static_cast<uint8_t>(Draw(5.9999f));
        preference[1] = static_cast<uint8_t>(Draw(5.9999f));
    }
}

// The received record's texture, when it names one, in both alleles.
void TextureFromRecord(MopiGene& g, uint8_t code, uint8_t texture) {
    // The code decides whether a texture is set and the other argument is what gets stored; for
    // codes outside 1-11 the gene keeps what it has.
    if (code >= 1 && code <= kTransferTextureLast) SetBoth(g.texture, texture);
}

// Either allele with nearly equal chance: the index turns 1 from a random value of about 0.503.
template <class Allele>
Allele Pick(const Allele (&pair)[2]) {
    return pair[static_cast<int>(Random01() * 1.99f)];
}

// The first allele comes from parent a and the second from parent b, so each parent gives one to
// every pair.
template <class Pairs>
void InheritPairs(const Pairs& a, const Pairs& b, Pairs& child) {
    for (size_t k = 0; k < std::size(child); ++k) {
        child[k][0] = Pick(a[k]);
        child[k][1] = Pick(b[k]);
    }
}

} // namespace

void AL_CreateGene(MopiGene* gene) {
    if (gene == nullptr) return;
    *gene = MopiGene{};
    MakeStats(*gene);
    MakeLifeTraitsAndPreferences(*gene);
}

void AL_InitNewMopiRecord(MopiGene* gene) {
    if (gene == nullptr) return;
    AL_CreateGene(gene);
    for (int trait : kNewGardenTraits) {
        // Gives -20 to 20, the same in both alleles, in place of the 0-4 that AL_CreateGene drew.
        const auto value = static_cast<int8_t>((Random01() - 0.5f) * 0.9f * 45.0f);
        gene->traits[trait][0] = gene->traits[trait][1] = value;
    }
}

// With any null argument the child is left untouched. Clearing the child also drops its creation
// code and expressed mark, so it starts as a gene not yet expressed.
void AL_InheritGene(const MopiGene* parentA, const MopiGene* parentB, MopiGene* child) {
    if (parentA == nullptr || parentB == nullptr || child == nullptr) return;
    // Copies first: the child may be one of its parents.
    const MopiGene a = *parentA, b = *parentB;
    *child = MopiGene{};
    InheritPairs(a.stats, b.stats, child->stats);
    child->life[0] = Pick(a.life);
    child->life[1] = Pick(b.life);
    InheritPairs(a.body, b.body, child->body);
    InheritPairs(a.traits, b.traits, child->traits);
    InheritPairs(a.preferences, b.preferences, child->preferences);
    for (auto [from, to] : {std::pair{&MopiGene::colour, &MopiGene::colour}, {&MopiGene::shine, &MopiGene::shine},
                            {&MopiGene::texture, &MopiGene::texture}, {&MopiGene::tone, &MopiGene::tone}}) {
        (child->*to)[0] = Pick(a.*from);
        (child->*to)[1] = Pick(b.*from);
    }
}

// The stats come from the received grades, the same in both alleles, while life, traits and
// preferences are drawn afresh.
void AL_GeneFromTransferRecord(MopiGene* gene, const MopiTransferRecord& received) {
    if (gene == nullptr) return;
    *gene = MopiGene{};
    for (int i = 0; i < kGeneStats; ++i) SetBoth(gene->stats[i], received.grades[i]);
    MakeLifeTraitsAndPreferences(*gene);
    TextureFromRecord(*gene, received.textureCode, received.textureCode);
}

// Here the stats are random too, and the record's grades are not used. The texture code just
// decides whether the source texture is taken over.
void AL_ConvertTransferRecord(MopiGene* gene, const MopiTransferRecord& source) {
    if (gene == nullptr) return;
    AL_CreateGene(gene);
    TextureFromRecord(*gene, source.textureCode, source.sourceTexture);
}

// ---- expression ----

namespace {

constexpr uint16_t kLifeBase = 3000, kLifePerAllele = 100;
constexpr float kBodyValueScale = 0.0f;  // the three body values start at 0
constexpr float kLargerShows = 0.7f;
// At most 5000 stat points count at rebirth and a tenth of them stays, so 8000 points become 500
// and 1230 become 123.
constexpr int32_t kRebirthPointsKept = 5000, kRebirthPointsDivisor = 10;
constexpr float kPartLost = 0.3f;
constexpr int kStatStamina = 4;
constexpr int kStatSwim = 0, kStatFly = 1, kStatRun = 2, kStatPower = 3;
constexpr int kTraitLow = -100, kTraitHigh = 100;

// The default eye and mouth kinds by the first three traits' classes.
constexpr uint8_t kDefaultEyes[27] = {9, 0, 0, 9, 0, 0, 0, 0, 0, 9, 0, 0, 0, 0, 4, 0, 0, 4, 10, 10, 10, 9, 0, 4, 0, 4, 4};
constexpr uint8_t kDefaultMouths[27] = {8, 0, 4, 8, 4, 4, 8, 3, 3, 0, 1, 1, 3, 3, 3, 0, 3, 3, 0, 1, 1, 0, 4, 4, 3, 3, 3};

// Alleles 0-4 express as -80, -40, 0, 40 and 80, which fall into classes 0, 1, 1, 1 and 2.
int TraitClass(int8_t value) { return value < -45 ? 0 : value < 45 ? 1 : 2; }

uint8_t LargerShows(const uint8_t (&pair)[2]) {
    const uint8_t larger = std::max(pair[0], pair[1]), smaller = std::min(pair[0], pair[1]);
    return Random01() < kLargerShows ? larger : smaller;
}

void ExpressTraits(const MopiGene& g, MopiRecord& r) {
    for (int k = 0; k < kMopiTraits; ++k) r.emotion.traits[k] = AL_TraitFromAllele(Pick(g.traits[k]));
}

// The appearance items a creation code sets, both alleles each.
void ApplyCreationCode(MopiGene& g) {
    // Code 30 lies in 28-40 and gives colour 3 with shine and tone. All four items are written, so
    // those a code does not name are reset to 0.
    const int code = g.creationCode;
    int colour = 0, shine = 0, texture = 0, tone = 0;
    if (code >= 1 && code <= 13) {
        colour = code, shine = 1;
    } else if (code >= 14 && code <= 26) {
        colour = code - 13;
    } else if (code == 27) {
        tone = 1;
    } else if (code >= 28 && code <= 40) {
        colour = code - 27, shine = 1, tone = 1;
    } else if (code >= 41 && code <= 53) {
        colour = code - 40, tone = 1;
    } else if (code >= 54 && code <= kCreationCodeLast) {
        texture = code - 53;
    } else {
        return;  // codes above the table set nothing
    }
    SetBoth(g.colour, colour);
    SetBoth(g.shine, shine);
    SetBoth(g.texture, texture);
    SetBoth(g.tone, tone);
}

// When one allele is 0 the other shows; else either.
uint8_t OneShows(const uint8_t (&pair)[2]) {
    // Two zeros give 0, so a colour or texture of 0 shows when neither allele has another value.
    if (pair[0] == 0 || pair[1] == 0) return pair[0] == 0 ? pair[1] : pair[0];
    return Pick(pair);
}

void ExpressAppearance(MopiGene& g, MopiRecord& r) {
    // Must come before the items are read below. Clearing the gene's code after copying it to the
    // record keeps it from overwriting the alleles again at a later expression.
    if (g.creationCode != 0) {
        ApplyCreationCode(g);
        r.creationCode = g.creationCode;
        g.creationCode = 0;
    }
    r.colour = OneShows(g.colour);
    r.textureKind = OneShows(g.texture);
    // Shine picks one allele, so a single set allele shows about half the time; tone shows
    // whenever either is set.
    r.shine = Pick(g.shine) != 0 ? 1 : 0;
    r.tone = g.tone[0] != 0 || g.tone[1] != 0 ? 1 : 0;
}

bool IsHeroType(int type) { return type <= kCreatureTypeLast && AL_TypeIsGroup0(type) != 0; }
bool IsDarkType(int type) { return type <= kCreatureTypeLast && AL_TypeIsGroup1(type) != 0; }

} // namespace

int8_t AL_TraitFromAllele(int8_t allele) {
    // The sum is done and clamped as int before the cast, because a large allele times 40 would
    // not fit in 8 bits.
    return static_cast<int8_t>(std::clamp((allele - 2) * 40, kTraitLow, kTraitHigh));
}

void AL_InitNeedWords(MopiEmotionBlock* block) {
    if (block == nullptr) return;
    block->needs[kNeedNourish - kNeedSleepy] = static_cast<uint16_t>(Random01() * 5000.0f);
    block->needs[kNeedCondition - kNeedSleepy] = 0;
    // Subtracting a value cut from a negative one adds, so this need starts between 3000 and 9000.
    block->needs[kNeedThirsty - kNeedSleepy] = static_cast<uint16_t>(3000 - static_cast<int>(Random01() * -6000.0f));
}

void AL_ExpressGene(MopiGene* gene, MopiRecord* record) {
    if (gene == nullptr || record == nullptr) return;
    MopiGene& g = *gene;
    MopiRecord& r = *record;
    g.expressed = 1;
    r.type = 2;
    r.away = -1;
    MopiSaveFile& image = *AL_GetSaveBuffer();
    for (int i = 0; i < 4; ++i) {
        // The garden's clock and random value are stored low byte first, four bytes each.
        r.gardenIdentity[i] = static_cast<uint8_t>(image.creationClock >> (8 * i));
        r.gardenIdentity[4 + i] = static_cast<uint8_t>(image.creationRandom >> (8 * i));
    }
    r.creationClock = kvGetMicroseconds();
    r.zero156 = 0;
    // Taking a serial advances the counter in the save buffer, so the next creature gets a
    // different one.
    r.serial = image.creatureSerial++;
    r.statPoints[kStatStamina] = 0;
    for (int i = 0; i < kMopiStats; ++i) r.statGrade[i] = LargerShows(g.stats[i]);
    // The larger allele decides, without a random pick: 3 and 7 give 3000 + 700 = 3700.
    r.life = r.lifeMax = static_cast<uint16_t>(std::max(g.life[0], g.life[1]) * kLifePerAllele + kLifeBase);
    for (int v = 0; v < kGeneBodyValues; ++v) {
        r.bodyValues[v] = static_cast<float>(g.body[v][static_cast<int>(Random01() * 1.9999f)]) * kBodyValueScale;
    }
    AL_InitNeedWords(&r.emotion);
    ExpressTraits(g, r);
    for (int p = 0; p < kGenePreferences; ++p) {
        r.emotion.preferences[p] = g.preferences[p][static_cast<int>(Random01() * 1.9999f)];
    }
    // Needs the traits expressed just above. Three classes each make an index from 0 to 26; all
    // traits in the middle class give 1 + 3 + 9 = 13, so eye 0 and mouth 3.
    const int index = TraitClass(r.emotion.traits[0]) + 3 * TraitClass(r.emotion.traits[1]) +
                      9 * TraitClass(r.emotion.traits[2]);
    r.defaultEye = kDefaultEyes[index];
    r.defaultMouth = kDefaultMouths[index];
    ExpressAppearance(g, r);
}

// Stat grades, type, serial and appearance stay as they are, while levels, needs, ages and body
// values start over. The old traits and old life limit feed into the new ones, so the order of the
// steps matters.
void AL_RebirthMopiRecord(MopiGene* gene, MopiRecord* record) {
    if (gene == nullptr || record == nullptr) return;
    MopiGene& g = *gene;
    MopiRecord& r = *record;
    for (int i = 0; i < kMopiStats; ++i) {
        r.statProgress[i] = 0;
        r.statLevel[i] = 1;
        r.statPoints[i] = static_cast<uint16_t>(std::min<int32_t>(r.statPoints[i], kRebirthPointsKept) /
                                                kRebirthPointsDivisor);
    }
    for (int k = 0; k < kMopiTraits; ++k) {
        // Undoes AL_TraitFromAllele: 80 / 40 + 2 = 4, and 100 also gives 4. One allele of the pair
        // takes the value, so the trait lived with may or may not show when ExpressTraits picks
        // below.
        g.traits[k][static_cast<int>(Random01() * 1.99f)] = static_cast<int8_t>(r.emotion.traits[k] / 40 + 2);
    }
    r.oldAnimalFlags = 0;
    for (uint8_t& part : r.oldParts) {
        if (Random01() < kPartLost) part = kNoPart;
    }
    r.animalFlags = 0;
    for (uint8_t& part : r.animalParts) {
        if (Random01() < kPartLost) part = kNoPart;
    }
    // Clears the low byte of this need and keeps the high one; AL_InitNeedWords does not touch it.
    r.emotion.needs[kNeedSleepy - kNeedSleepy] &= 0xFF00;
    AL_InitNeedWords(&r.emotion);
    ExpressTraits(g, r);
    // Reads the old limit before replacing it: a larger allele of 7 and an old limit of 3700 give
    // 700 + 370 + 3000 = 4070.
    r.lifeMax = static_cast<uint16_t>(std::max(g.life[0], g.life[1]) * kLifePerAllele + r.lifeMax / 10 + kLifeBase);
    r.life = r.lifeMax;
    r.age = r.adultAge = 0;
    // The type from the past life still stands here and sets the two body values that do not start
    // at 0.
    const float alignment = IsHeroType(r.type) ? 1.0f : IsDarkType(r.type) ? -1.0f : 0.0f;
    for (int v : {0, 1, 3, 4, 6}) r.bodyValues[v] = 0.0f;
    r.bodyValues[2] = alignment;
    r.bodyValues[5] = alignment;
}

// Types 8-19 raise one stat for each run of three, and types 5-7 and 20-22 raise stamina. Other
// types, or a grade already at 5, change nothing.
void AL_RaiseGradeForType(MopiGene* gene, MopiRecord* record) {
    if (gene == nullptr || record == nullptr) return;
    const int type = record->type;
    int stat = -1;
    if (type >= 8 && type <= 10) stat = kStatSwim;
    else if (type >= 11 && type <= 13) stat = kStatFly;
    else if (type >= 14 && type <= 16) stat = kStatRun;
    else if (type >= 17 && type <= 19) stat = kStatPower;
    else if ((type >= 5 && type <= 7) || (type >= 20 && type <= 22)) stat = kStatStamina;
    if (stat < 0) return;
    uint8_t& grade = record->statGrade[stat];
    if (grade >= kGradeMax) return;
    uint8_t (&alleles)[2] = gene->stats[stat];
    // Compared before the grade goes up, so the allele that showed rises with it: alleles 3 and 2
    // with grade 2 become 3 and 3 with grade 3. If neither matches, the record's grade rises
    // alone.
    if (alleles[0] == grade) {
        ++alleles[0];
    } else if (alleles[1] == grade) {
        ++alleles[1];
    }
    ++grade;
}

// If either creature has no record, the child gene is left as it was.
void AL_BreedGene(Task* creatureA, Task* creatureB, MopiGene* child) {
    const MopiRecord* a = AL_GetMopiRecord(creatureA);
    const MopiRecord* b = AL_GetMopiRecord(creatureB);
    if (a == nullptr || b == nullptr) return;
    const MopiGene geneA = a->gene, geneB = b->gene;
    AL_InheritGene(&geneA, &geneB, child);
}
