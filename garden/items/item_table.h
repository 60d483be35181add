#pragma once
// The garden's item ids and their info records: what the black market asks
// and pays for an egg, a fruit or a hat, how many emblems it waits for, and
// the item's name and description in the item message set.
#include <cstdint>

// An item id: the world kind of the object (1 egg, 3 fruit, 9 hat), then
// its index in that kind's table.
struct ItemId {
    int8_t category;
    int8_t index;
};

constexpr int32_t kItemCategories = 11;   // 0-10 are ids; only 1, 3 and 9 have tables
constexpr int32_t kEggInfoCount = 69, kFruitInfoCount = 25, kHatInfoCount = 85;
constexpr uint16_t kNeverOffered = 999;

struct ItemInfo {
    uint32_t price;              // 0: not offered
    uint32_t sellPrice;          // 0: cannot be sold
    uint16_t emblemsRequired;    // kNeverOffered: never in the market
    int16_t nameMessage;         // -1 none
    int16_t descriptionMessage;  // -1 none
    uint16_t pad;
};
static_assert(sizeof(ItemInfo) == 16);

// The item's info record; null for a category outside 0-10, one without a
// table, or an index outside its table.
const ItemInfo* AL_GetItemInfo(ItemId id);
