#pragma once
// The black market's stock: when it is drawn anew (a few minutes of play
// after the last draw) and what it holds for the emblems the player has.
//
//   black_market_stock.cpp  the restock check and the stock's draw
#include <cstdint>

// A play time this far past the restock time is one that went back.
constexpr uint32_t kShopRestockWindow = 25200;
constexpr uint32_t kShopRestockMin = 10800, kShopRestockSpread = 14400;
constexpr int32_t kShopNoEmblemLimit = 130;

// Looks at the restock time against the play time: draws a new stock when
// it is due (true), or only sets a new time when the play time went back.
bool AL_CheckShopRestock(uint32_t now, uint32_t emblems);
// Draws the stock anew into the shop's block.
void AL_MakeShopStock(uint32_t emblems);
