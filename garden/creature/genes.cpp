#include "garden/creature/genes.h"

#include <cstring>
#include <utility>

#include "core/game_random.h"
#include "garden/core/save_file.h"

namespace {

constexpr int kShuffleStats = 5;
constexpr int kShuffleSwaps = 10;
constexpr int kGradeMax = 5;
constexpr int kPointsToPlace = 14;
constexpr uint8_t kTransferTextureLast = 11;
constexpr int kNewGardenTraits[3] = {1, 2, 0};  // KINDNESS, AGRESSIVE, CURIOSITY, in drawing order

int Draw(float scale) { return static_cast<int>(Random01() * scale); }

void SetBoth(uint8_t (&pair)[2], int value) {
    pair[0] = pair[1] = static_cast<uint8_t>(value);
}

// The eight stat items, by one of three ways chosen at random.
void MakeStats(MopiGene& g) {
    const float r = Random01();
    if (r < 0.33f) {
        // Shuffled grades 0-4 for the first five stats; the other three stay 0.
        int list[kShuffleStats] = {0, 1, 2, 3, 4};
        for (int n = 0; n < kShuffleSwaps; ++n) {
            const int a = Draw(4.9999f);
            const int b = Draw(4.9999f);
            std::swap(list[a], list[b]);
        }
        for (int i = 0; i < kShuffleStats; ++i) SetBoth(g.stats[i], list[i]);
    } else if (r < 0.66f) {
        for (auto& stat : g.stats) SetBoth(stat, 1 - static_cast<int>(Random01() * -2.9999f));
    } else {
        int placed = 0;
        while (placed < kPointsToPlace) {
            uint8_t (&stat)[2] = g.stats[Draw(7.9999f)];
            if (stat[0] >= kGradeMax) continue;
            ++stat[0];
            ++stat[1];
            ++placed;
        }
    }
}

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
    if (code >= 1 && code <= kTransferTextureLast) SetBoth(g.texture, texture);
}

template <class Allele>
Allele Pick(const Allele (&pair)[2]) {
    return pair[static_cast<int>(Random01() * 1.99f)];
}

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
        const auto value = static_cast<int8_t>((Random01() - 0.5f) * 0.9f * 45.0f);
        gene->traits[trait][0] = gene->traits[trait][1] = value;
    }
}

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

void AL_GeneFromTransferRecord(MopiGene* gene, const MopiTransferRecord& received) {
    if (gene == nullptr) return;
    *gene = MopiGene{};
    for (int i = 0; i < kGeneStats; ++i) SetBoth(gene->stats[i], received.grades[i]);
    MakeLifeTraitsAndPreferences(*gene);
    TextureFromRecord(*gene, received.textureCode, received.textureCode);
}

void AL_ConvertTransferRecord(MopiGene* gene, const MopiTransferRecord& source) {
    if (gene == nullptr) return;
    AL_CreateGene(gene);
    TextureFromRecord(*gene, source.textureCode, source.sourceTexture);
}
