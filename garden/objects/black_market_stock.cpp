// What the black market offers: eggs of the colours the emblems have earned
// (some in their rare form), a few fruit by chance, two of the three plain
// fruit, up to five hats and now and then the last fruit. Drawn anew every
// three to seven minutes of play.
#include <algorithm>
#include <vector>

#include "core/game_random.h"
#include "garden/core/save_file.h"
#include "garden/items/item_table.h"
#include "garden/objects/black_market.h"

namespace {

// Fills GardenShop.stock with category and index pairs, drawn by chance and gated by the emblem
// count. AL_CheckShopRestock compares the play time with the stored restock time and, once that is
// reached, has AL_MakeShopStock draw and then sets the next time. The Add functions run in a fixed
// order and all store through Append, so that order is the order of the stock and decides what is
// left out when the list is full.
constexpr int8_t kEgg = 1, kFruit = 3, kHat = 9;

// A row opens at `needed` emblems and may turn rare from `rareFrom` on. EggSeed picks the column
// for all rows; no column repeats a colour, so no egg is offered twice.
struct EggOffer {
    uint32_t needed;
    uint32_t rareFrom;
    int8_t colours[3];
};
constexpr EggOffer kEggOffers[10] = {
    {5, 30, {2, 2, 2}},     {10, 35, {6, 9, 1}},    {15, 40, {12, 4, 5}},  {20, 45, {8, 3, 11}},
    {25, 50, {7, 7, 7}},    {55, 90, {10, 10, 10}}, {60, 100, {9, 1, 6}},  {65, 110, {4, 5, 12}},
    {70, 120, {3, 11, 8}},  {80, 130, {13, 13, 13}},
};
constexpr int8_t kRareStep = 27;
constexpr struct {
    int8_t fruit;
    int32_t chance;
} kFruitChances[4] = {{5, 70}, {6, 70}, {10, 50}, {11, 50}};
constexpr int32_t kHatsOffered = 5;
constexpr int8_t kOddHat = 12, kRareHatA = 13, kRareHatB = 14;
constexpr int8_t kLastFruit = 20, kLastFruitRare = 21;

// Gives 0 to n - 1 as long as Random01 stays below 1.
int32_t Pick(int32_t n) { return static_cast<int32_t>(Random01() * static_cast<float>(n)); }

void Append(int8_t category, int8_t index) {
    if (GardenShop.count >= kShopStockSize) return;
    GardenShop.stock[GardenShop.count++] = {category, index};
}

bool Reached(int8_t category, int8_t index, uint32_t emblems) {
    const ItemInfo* info = AL_GetItemInfo({category, index});
    return info != nullptr && info->emblemsRequired <= emblems;
}

// The seed that picks each row's colour: the garden file's own first words.
int32_t EggSeed() {
    const MopiSaveFile& f = *AL_GetSaveBuffer();
    return static_cast<int32_t>(((f.creationClock + f.creationRandom) & 0x7FFFFFFFu) % 3u);
}

void AddEggs(uint32_t emblems) {
    const int32_t seed = EggSeed();
    std::vector<int8_t> candidates;
    for (const EggOffer& row : kEggOffers) {
        if (row.needed > emblems) continue;
        int8_t colour = row.colours[seed];
        if (emblems >= row.rareFrom && Random01() < 0.3f) colour = static_cast<int8_t>(colour + kRareStep);
        candidates.push_back(colour);
    }
    const size_t k = static_cast<size_t>(1 + Pick(5));
    // With 22 emblems four rows are open: a k of 5 offers all four, a k of 2 draws two. Below 5
    // emblems the list is empty and the function leaves here, before Pick could index it.
    if (candidates.size() <= k) {
        for (int8_t c : candidates) Append(kEgg, c);
        return;
    }
    std::vector<bool> taken(candidates.size(), false);
    std::vector<int8_t> chosen;
    while (chosen.size() < k) {
        const auto n = static_cast<size_t>(Pick(static_cast<int32_t>(candidates.size())));
        if (taken[n]) continue;
        taken[n] = true;
        chosen.push_back(candidates[n]);
    }
    std::sort(chosen.begin(), chosen.end());
    for (int8_t c : chosen) Append(kEgg, c);
}

void AddFruit() {
    for (const auto& f : kFruitChances)
        if (Pick(100) < f.chance) Append(kFruit, f.fruit);
    const int32_t a = Pick(3);
    int32_t b = Pick(3);
    while (b == a) b = Pick(3);
    // The smaller goes first: a = 2 and b = 0 give fruit 7, then 9.
    Append(kFruit, static_cast<int8_t>(7 + std::min(a, b)));
    Append(kFruit, static_cast<int8_t>(7 + std::max(a, b)));
}

void AddHats(uint32_t emblems) {
    std::vector<int8_t> candidates;
    for (int32_t i = 0; i < kHatInfoCount; ++i) {
        const auto hat = static_cast<int8_t>(i);
        const ItemInfo* info = AL_GetItemInfo({kHat, hat});
        if (hat == kRareHatA || hat == kRareHatB || info == nullptr || info->price == 0) continue;
        if (info->emblemsRequired <= emblems) candidates.push_back(hat);
    }
    // Five or fewer are offered as they are, without the swap for a rare hat below. Six or more
    // also let the loop end, since five different hats remain even without kOddHat.
    if (candidates.size() <= static_cast<size_t>(kHatsOffered)) {
        for (int8_t h : candidates) Append(kHat, h);
        return;
    }
    std::vector<int8_t> taken;
    while (taken.size() < static_cast<size_t>(kHatsOffered)) {
        int8_t hat = candidates[static_cast<size_t>(Pick(static_cast<int32_t>(candidates.size())))];
        if (hat == kOddHat) {
            // Of the 31 values, 5 try kRareHatB and 10 try kRareHatA. While kRareHatB is not
            // reached, its 5 fall through to kRareHatA.
            const int32_t d = Pick(31);
            if (d < 5 && Reached(kHat, kRareHatB, emblems)) {
                hat = kRareHatB;
            } else if (d < 15 && Reached(kHat, kRareHatA, emblems)) {
                hat = kRareHatA;
            }
        }
        if (Reached(kHat, hat, emblems) && std::find(taken.begin(), taken.end(), hat) == taken.end())
            taken.push_back(hat);
    }
    std::sort(taken.begin(), taken.end());
    for (int8_t h : taken) Append(kHat, h);
}

void AddLastFruit(uint32_t emblems) {
    // The form is chosen before the emblem check, so an unreached rare form means no last fruit on
    // this draw, not the common one.
    const int8_t fruit = Random01() < 0.3f ? kLastFruitRare : kLastFruit;
    if (Reached(kFruit, fruit, emblems) && Pick(100) < 70) Append(kFruit, fruit);
}

uint32_t NextRestock(uint32_t now) {
    return now + kShopRestockMin + static_cast<uint32_t>(Random01() * static_cast<float>(kShopRestockSpread));
}

} // namespace

void AL_MakeShopStock(uint32_t emblems) {
    GardenShop.count = 0;
    AddEggs(emblems);
    AddFruit();
    AddHats(emblems);
    AddLastFruit(emblems);
}

bool AL_CheckShopRestock(uint32_t now, uint32_t emblems) {
    const uint32_t t = GardenShop.restockTime;
    // Testing now < t first keeps the unsigned difference from wrapping. With t at 20000, a now of
    // 15000 waits and 20000 draws. With t at 50000, 15000 is 35000 short, more than NextRestock
    // ever adds, so only the time is set again.
    if (now < t && t - now <= kShopRestockWindow) return false;
    if (t <= now) {
        AL_MakeShopStock(emblems);
        GardenShop.restockTime = NextRestock(now);
        return true;
    }
    GardenShop.restockTime = NextRestock(now);
    return false;
}
