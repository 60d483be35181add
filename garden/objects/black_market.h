#pragma once
// The black market: the shop where the rings saved from the action stages
// buy eggs, fruit and hats, and the item in hand is sold; its stock, which
// is drawn anew a few minutes of play after the last draw; and the three
// animated decorations of its room.
//
//   black_market_stock.cpp   the restock check and the stock's draw
//   black_market.cpp         the shop task: greeting, menu, buying, selling, leaving
//   black_market_display.cpp what the shop draws, and its item viewer
//   market_decorations.cpp   the room's three decorations
#include <cstdint>

#include "garden/items/item_table.h"
#include "garden/ui/message_window.h"

struct GardenMessageFile;
struct ItemInfo;
struct Task;

// A play time this far past the restock time is one that went back.
constexpr uint32_t kShopRestockWindow = 25200;
constexpr uint32_t kShopRestockMin = 10800, kShopRestockSpread = 14400;
constexpr int32_t kShopNoEmblemLimit = 130;

// Looks at the restock time against the play time: draws a new stock when
// it is due (true), or only sets a new time when the play time went back.
bool AL_CheckShopRestock(uint32_t now, uint32_t emblems);
// Draws the stock anew into the shop's block.
void AL_MakeShopStock(uint32_t emblems);

// ---- the shop task ----

enum BlackMarketState : int32_t {
    kShopStart = 0,
    kShopRestock = 2,
    kShopBuildMenu = 3,
    kShopMenuReset = 4,
    kShopMenu = 5,
    kShopAct = 6,
    kShopOpenList = 7,
    kShopList = 8,
    kShopCloseList = 9,
    kShopSellCheck = 10,
    kShopSellAsk = 11,
    kShopSellClose = 12,
    kShopViewerClose = 13,
    kShopLeaving = 14,
    kShopDone = 15,
};

enum ShopMenuChoice : uint8_t { kShopBuy = 0, kShopSell = 1, kShopLeave = 2, kShopMenuBuilding = 255 };
// A yes/no choice: the panels' ids, and unset.
enum ShopAnswer : uint8_t { kShopYes = 0, kShopNo = 1, kShopUnset = 255 };

// The stock list's steps while it runs.
enum ShopListStep : uint8_t { kListBrowse = 0, kListAsk = 1, kListRemove = 2, kListWait = 3 };

constexpr int32_t kShopListRows = 4;
constexpr int16_t kShopSlideIn = 64;
constexpr int32_t kShopCounterSlide = 30;

struct ShopItemViewer {
    uint8_t shown;
    uint8_t canClose;
    uint8_t descriptionShown;
    ItemId id;
    const ItemInfo* info;
    GardenMessageWindow description;
    int32_t turnX, turnY;
    float zoom;  // 1..3
    float frame;
};

struct ShopStockList {
    uint8_t active;
    uint8_t subState;  // ShopListStep
    uint8_t renewed;   // the stock was drawn anew on this visit
    int32_t cursor;
    int32_t top;
    int32_t bob;
    uint8_t choice;    // ShopAnswer
    Task* answers[2];
};

struct ShopSellAsk {
    uint8_t active;
    uint8_t asked;
    uint8_t choice;    // ShopAnswer
    Task* answers[2];
};

struct BlackMarketWork {
    Task* owner;
    int32_t state;  // BlackMarketState
    uint8_t selection;  // ShopMenuChoice; the menu's panels watch it
    int16_t slide, slideTarget;
    GardenMessageFile* messages;  // "MopiDX_Message_BlackMarket"
    uint8_t open;                 // drawn only while set
    Task* menuBack;
    Task* menuItems[3];
    uint8_t menuShown;
    uint8_t greetingPlate, secondPlate, buyTitle, sellTitle;
    const char* priceArg;  // the two arguments of a formatted message
    const char* nameArg;
    char priceText[16];
    GardenMessageWindow* window;
    uint8_t counterShown;
    int32_t counterSlide;  // 0..30
    GardenMessageFile* items;  // "MopiDX_Message_Item"
    ShopItemViewer viewer;
    ShopStockList list;
    ShopSellAsk sell;
};

// The shop task, a child of the stage task.
Task* AL_CreateBlackMarket(Task* stageTask);
int32_t AL_IsBlackMarketDone(const Task* shop);
BlackMarketWork* AL_GetBlackMarketWork(const Task* shop);
// The shop of the black market while the stage runs; null elsewhere.
Task* AL_GetBlackMarket();
void AL_BlackMarketExec(Task* shop);
// The text a shop message shows: its macros expanded from the table,
// then each "%s" filled with the price text, then the item's name.
int32_t AL_FormatShopMessage(char* out, int32_t capacity, const char* message, const GardenMessageFile* table,
                             const char* price, const char* name);

// ---- black_market_display.cpp ----

void AL_BlackMarketDisp(Task* shop);
// The viewer's turn and zoom for a frame of the first controller.
void AL_StepShopViewer(ShopItemViewer& v, uint32_t held, int32_t stickX, int32_t stickY, int32_t triggers);
// Where the ring counter stands for its slide (0 in, 30 out), on the screen.
float AL_ShopCounterX(int32_t slide);

// ---- market_decorations.cpp ----

struct MarketDecoWork {
    int32_t motion;
    float frame;
    float speed;
    float frames;
};
Task* AL_CreateMarketDecoA(Task* stageTask);
Task* AL_CreateMarketDecoB(Task* stageTask);
Task* AL_CreateMarketDecoC(Task* stageTask);
const MarketDecoWork* AL_GetMarketDecoWork(const Task* deco);
