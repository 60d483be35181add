// The black market's stock: drawn anew only when its time comes, and what
// a draw holds for a given emblem count.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/game_random.h"
#include "garden/core/save_file.h"
#include "garden/items/item_table.h"
#include "garden/objects/black_market.h"

namespace {

std::vector<std::pair<int, int>> Stock() {
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < GardenShop.count; ++i) out.emplace_back(GardenShop.stock[i].category, GardenShop.stock[i].index);
    return out;
}

int Count(const std::vector<std::pair<int, int>>& stock, int category) {
    return static_cast<int>(std::count_if(stock.begin(), stock.end(), [&](auto e) { return e.first == category; }));
}

TEST(BlackMarketStockTest, TheStockStandsInsideItsWindowIsNewAfterItAndAFarTimeIsOnlyReset) {
    GardenShop = GardenShopState{};
    const uint32_t start = 100000;
    // A first visit: the time (0) has passed, so the stock is drawn.
    EXPECT_TRUE(AL_CheckShopRestock(start, 40));
    const auto first = Stock();
    const uint32_t due = GardenShop.restockTime;
    EXPECT_GE(due, start + kShopRestockMin);
    EXPECT_LE(due, start + kShopRestockWindow);
    // Any visit before it is due keeps the stock and its time.
    for (uint32_t now : {start, start + 5000, due - 1}) {
        EXPECT_FALSE(AL_CheckShopRestock(now, 40)) << now;
        EXPECT_EQ(Stock(), first);
        EXPECT_EQ(GardenShop.restockTime, due);
    }
    // At the latest 25200 frames after the draw it is new.
    EXPECT_TRUE(AL_CheckShopRestock(start + kShopRestockWindow, 40));
    EXPECT_GT(GardenShop.restockTime, start + kShopRestockWindow);
    // A play time that went back (an older save): the time is set anew from
    // it, the stock stays.
    const auto kept = Stock();
    GardenShop.restockTime = 900000;
    EXPECT_FALSE(AL_CheckShopRestock(1000, 40));
    EXPECT_EQ(Stock(), kept);
    EXPECT_GE(GardenShop.restockTime, 1000 + kShopRestockMin);
    EXPECT_LE(GardenShop.restockTime, 1000 + kShopRestockWindow);
}

TEST(BlackMarketStockTest, EachDrawHoldsWhatTheEmblemsHaveEarnedInItsOrder) {
    struct Case {
        uint32_t emblems;
        int minEggs, maxEggs;
    };
    const Case cases[] = {{0, 0, 0}, {4, 0, 0}, {5, 1, 1}, {27, 1, 5}, {130, 1, 5}};
    for (const Case& c : cases) {
        for (int draw = 0; draw < 40; ++draw) {
            AL_MakeShopStock(c.emblems);
            const auto stock = Stock();
            ASSERT_LE(stock.size(), 32u);
            const int eggs = Count(stock, 1);
            EXPECT_GE(eggs, c.minEggs) << c.emblems;
            EXPECT_LE(eggs, c.maxEggs) << c.emblems;
            // Two different plain fruit of 7, 8 and 9, always.
            std::vector<int> plain;
            for (auto [category, index] : stock)
                if (category == 3 && index >= 7 && index <= 9) plain.push_back(index);
            ASSERT_EQ(plain.size(), 2u) << c.emblems;
            EXPECT_LT(plain[0], plain[1]);
            // Eggs first, then fruit and hats; nothing the count has not reached.
            int last = 0;
            for (auto [category, index] : stock) {
                const int rank = category == 1 ? 0 : category == 9 ? 2 : 1;
                if (category != 3 || index < 20) EXPECT_GE(rank, last) << c.emblems;
                last = std::max(last, rank);
                if (category == 9 || (category == 3 && index >= 20)) {
                    const ItemInfo* info = AL_GetItemInfo({static_cast<int8_t>(category), static_cast<int8_t>(index)});
                    ASSERT_NE(info, nullptr);
                    EXPECT_LE(info->emblemsRequired, c.emblems) << category << " " << index;
                }
                if (category == 9) EXPECT_GT(AL_GetItemInfo({9, static_cast<int8_t>(index)})->price, 0u);
            }
            EXPECT_LE(Count(stock, 9), 5);
        }
    }
}

TEST(BlackMarketStockTest, TheEggsColoursFollowTheGardensSeedAndTheRareFormNeedsItsEmblems) {
    MopiSaveFile& f = *AL_GetSaveBuffer();
    // Seed 1: the second colour of each row (10 emblems: rows 0 and 1, colours 2 and 9).
    f.creationClock = 1;
    f.creationRandom = 0;
    for (int draw = 0; draw < 30; ++draw) {
        AL_MakeShopStock(10);
        for (auto [category, index] : Stock())
            if (category == 1) EXPECT_TRUE(index == 2 || index == 9) << index;
    }
    // With 130 emblems a rare form (colour + 27) turns up among many draws.
    bool rare = false;
    for (int draw = 0; draw < 60 && !rare; ++draw) {
        AL_MakeShopStock(130);
        for (auto [category, index] : Stock()) rare = rare || (category == 1 && index > 27);
    }
    EXPECT_TRUE(rare);
    f = MopiSaveFile{};
}

} // namespace
