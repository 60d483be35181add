// The black market's shop: a greeting, a menu of buy, sell and leave, the
// stock list with its yes/no question, the sale of the item in hand, and the
// ring counter sliding in while money matters. Every refusal is a message;
// nothing is lost by one.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/draw/drawing.h"
#include "core/flow/save/save_file.h"
#include "core/frame.h"
#include "core/heap.h"
#include "core/input/game_input.h"
#include "core/message/fonts.h"
#include "core/task.h"
#include "frontend/hud/counters.h"
#include "frontend/progress/emblems.h"
#include "garden/core/main_task.h"
#include "garden/core/save_file.h"
#include "garden/objects/black_market.h"
#include "garden/objects/entrance.h"
#include "garden/ui/panels.h"
#include "garden/ui/ring_counter.h"
#include "garden/ui/text.h"
#include "host/trace.h"
#include "objects/small_work_block.h"
#include "platform/kv/controller_ports.h"
#include "platform/sound/sound_effects.h"

namespace {

constexpr uint32_t kButtonUp = 0x10, kButtonDown = 0x20, kButtonConfirm = 0x0C, kButtonBack = 0x02;
// Tests pass if one of the bits is set. Cancel contains the back bit plus another, and only the
// sale question reads it.
constexpr uint32_t kButtonCancel = 0x402, kButtonTurn = 0x200;
constexpr int32_t kSoundMove = 1, kSoundBuzz = 29, kSoundConfirm = 607, kSoundCancel = 610;
constexpr int8_t kEggCategory = 1, kOldEggCategory = 0, kFruitCategory = 3;
constexpr int32_t kCreatureRecordLimit = 24;
constexpr int8_t kFruitThatStays = 20;  // fruit below it stays in the stock when bought

// Message numbers of the shop's set.
enum ShopMessage : int32_t {
    kMsgGreeting = 3, kMsgNothingA = 6, kMsgNothingB = 7, kMsgRenewedA = 8, kMsgRenewedB = 9,
    kMsgSellPrice = 10, kMsgNotSold = 14, kMsgFarewell = 15, kMsgAskBuyA = 17, kMsgAskBuyB = 18,
    kMsgBought = 19, kMsgTooFewRings = 20, kMsgHandsFullA = 21, kMsgHandsFullB = 22, kMsgNoRoom = 23,
    kMsgCannotSell = 24, kMsgAskSell = 25, kMsgSold = 26,
};

// The window the shop talks in, and the counter's home (the slide moves it).
constexpr float kWindowX = 40.0f, kWindowY = 368.0f, kWindowWidth = 382.0f, kWindowHeight = 50.0f;
constexpr uint32_t kCounterRightAnchored = 0x02;

// The top menu: a background with ornaments at its corners and three
// selectable item panels; the yes/no panels of both questions.
const GardenPanel kMenuBack = {400, 112, -4, 0xFFFFCC33, 208, 144, kPanelOrnaments | kPanelCornerOrnaments,
                               kPieceOrnamentDefault, 0xFF99282F, 1.0f, {}, {}, 0, nullptr};
constexpr float kMenuItemY[3] = {128, 170, 212};
const GardenPanel kMenuItem = {416, 0, -2, 0xFFD9AD2B, 176, 32, kPanelOrnaments, 0, 0, 0, {}, {}, 0, nullptr};
constexpr uint32_t kMenuHighlight = 0xFF99282F;
constexpr float kAnswerY[2] = {371, 404};
const GardenPanel kAnswer = {465, 0, -4.8f, 0xFFD69F78, 121, 26, kPanelOrnaments, 0, 0, 0, {}, {}, 0, nullptr};
constexpr uint32_t kAnswerHighlight = 0xFFEE6400;

BlackMarketWork* WorkOf(const Task* task) { return SmallWorkRecord<BlackMarketWork>(task); }

// The first controller: game port 0, keyboard and pad together.
const PadState* Pad() { return GamePortPointers[0]; }
// The pad's presses with the stick's directions (a keyboard's arrows steer the stick).
uint32_t Pressed() { return (Pad() != nullptr ? Pad()->pressed : 0) | DirectionPressed[0]; }
uint32_t Held() { return Pad() != nullptr ? Pad()->held : 0; }

void Sound(int32_t n) { PlaySound(n, nullptr, 0, 0); }

// The emblems of the current save record decide what the stock holds.
uint32_t Emblems() { return CountEmblems(&SaveBuffer); }

// ---- talking ----

void Say(BlackMarketWork& m, int32_t n) {
    // Traced before the window check, so the log shows the message even when the window could not
    // be allocated.
    host::trace::event("garden", "shop message " + std::to_string(n));
    if (m.window == nullptr) return;
    const char* message = AL_GetMessage(m.messages, n);
    char text[1024];
    // The arguments are those of the latest SetArguments call, so that call has to come before the
    // message that uses them.
    AL_FormatShopMessage(text, sizeof text, message, m.messages, m.priceArg, m.nameArg);
    AL_MsgWinPutText(m.window, text, TextLanguage == 0 ? 1 : 0);
}

void SayWait(BlackMarketWork& m, int32_t n) {
    Say(m, n);
    if (m.window != nullptr) AL_MsgWinWaitArrow(m.window);
}

void SayBar(BlackMarketWork& m, int32_t n) {
    Say(m, n);
    if (m.window != nullptr) AL_MsgWinWaitBar(m.window);
}

// A missing window counts as idle; otherwise the states that wait for the text to end would wait
// forever.
bool WindowIdle(const BlackMarketWork& m) { return m.window == nullptr || !AL_MsgWinIsBusy(m.window); }

// The name and price of an item become the arguments of the next formatted
// message.
void SetArguments(BlackMarketWork& m, const ItemInfo* info, uint32_t price) {
    // The text is kept in the work record because priceArg points at it until the next call. The
    // name points into the item message set, which therefore stays loaded until ShopFree.
    std::snprintf(m.priceText, sizeof m.priceText, "%u", price);
    m.priceArg = m.priceText;
    m.nameArg = info != nullptr ? AL_GetMessage(m.items, info->nameMessage) : nullptr;
}

// ---- the item viewer ----

void ShowItem(BlackMarketWork& m, ItemId id) {
    ShopItemViewer& v = m.viewer;
    v.shown = 1;
    v.canClose = 1;
    v.id = id;
    v.info = AL_GetItemInfo(id);
    v.frame = 0.0f;
    // Sets the buying price as the message argument. SellCheck has to replace it with the selling
    // price after calling this.
    SetArguments(m, v.info, v.info != nullptr ? v.info->price : 0);
}

void CloseViewer(BlackMarketWork& m) { m.viewer.shown = 0; }

void ShowStockItem(BlackMarketWork& m) {
    // An empty stock or a stale cursor leaves the viewer as it was.
    if (m.list.cursor < 0 || m.list.cursor >= GardenShop.count) return;
    const ShopStockEntry& e = GardenShop.stock[m.list.cursor];
    ShowItem(m, {e.category, e.index});
    m.list.bob = 0;
}

// ---- panels ----

void FreePanel(Task*& panel) {
    if (panel != nullptr) FreeTask(panel);
    panel = nullptr;
}

// The panels get the address of the choice, not its value, so the choice must live in the work
// record and not in a local variable.
void OpenAnswers(BlackMarketWork& m, Task* (&answers)[2], const uint8_t* choice) {
    for (int32_t k = 0; k < 2; ++k) {
        GardenPanel p = kAnswer;
        p.y = kAnswerY[k];
        answers[k] = AL_CreatePopPanel(m.owner, k, p, kAnswerHighlight, choice);
    }
}

void CloseAnswers(Task* (&answers)[2]) {
    FreePanel(answers[0]);
    FreePanel(answers[1]);
}

void BuildMenu(BlackMarketWork& m) {
    // No item is selected while the panels are made; the kShopMenuReset step puts the selection on
    // buy in the next pass.
    m.selection = kShopMenuBuilding;
    m.menuBack = AL_CreateOrnatePanel(m.owner, kMenuBack,
                                      {kPieceOrnamentDefault, 0xFF99282F, 1.0f, {}, {}});
    for (int32_t k = 0; k < 3; ++k) {
        GardenPanel p = kMenuItem;
        p.y = kMenuItemY[k];
        m.menuItems[k] = AL_CreatePopPanel(m.owner, k, p, kMenuHighlight, &m.selection);
    }
    m.menuShown = 1;
}

void CloseMenu(BlackMarketWork& m) {
    FreePanel(m.menuBack);
    for (Task*& p : m.menuItems) FreePanel(p);
    m.menuShown = 0;
}

// ---- the top menu ----

void MenuInput(BlackMarketWork& m) {
    const uint32_t pressed = Pressed();
    // The selection stops at both ends and does not wrap. A move and a confirm in the same frame
    // act on the newly selected item.
    if ((pressed & kButtonUp) && m.selection > kShopBuy) {
        --m.selection;
        Sound(kSoundMove);
    } else if ((pressed & kButtonDown) && m.selection < kShopLeave) {
        ++m.selection;
        Sound(kSoundMove);
    }
    if (pressed & kButtonConfirm) {
        Sound(kSoundConfirm);
        m.state = kShopAct;
    } else if (pressed & kButtonBack) {
        Sound(kSoundCancel);
        // The first back press only moves to leave, and a second one leaves.
        if (m.selection == kShopLeave) m.state = kShopAct;
        else m.selection = kShopLeave;
    }
}

// Carries out the choice one pass after the confirm. The selection is still valid here because
// closing the menu frees the panels but does not touch it.
void Act(BlackMarketWork& m) {
    CloseMenu(m);
    switch (m.selection) {
    // With no stock the menu is simply built again. This check also keeps the list from opening
    // empty, which the clamps in kShopOpenList depend on.
    case kShopBuy: m.state = GardenShop.count > 0 ? kShopOpenList : kShopBuildMenu; break;
    case kShopSell:
        if (AL_GetCarriedItemKind() >= 0) {
            m.state = kShopSellCheck;
        } else {
            SayWait(m, kMsgNothingA);
            SayBar(m, kMsgNothingB);
            m.state = kShopBuildMenu;
        }
        break;
    default:
        // Said on leaving, and only if this visit renewed the stock while the emblem count was
        // below the limit. The second line also needs something in stock.
        if (m.list.renewed && Emblems() < static_cast<uint32_t>(kShopNoEmblemLimit)) {
            SayWait(m, kMsgRenewedA);
            if (GardenShop.count > 0) SayWait(m, kMsgRenewedB);
        }
        SayBar(m, kMsgFarewell);
        m.state = kShopLeaving;
        break;
    }
}

// ---- buying ----

bool NoRoomFor(int8_t category) {
    // Eggs count against the 24 creature records, other goods against their own saved list. That
    // list must be below its limit and also have a free slot.
    if (category == kEggCategory || category == kOldEggCategory)
        return AL_CountUsedMopiRecords() >= kCreatureRecordLimit;
    return AL_CountSavedItems(category) >= AL_GetItemListLimit(category) ||
           AL_FindFreeSavedItemSlot(category) == nullptr;
}

// Makes the bought item the one in the player's hands.
void Deliver(const ShopStockEntry& e) {
    if (e.category == kEggCategory || e.category == kOldEggCategory) {
        AL_NewCarriedEgg(e.index);
        return;
    }
    // Not checked for null: Buy has to ask NoRoomFor first, which refuses when there is no free
    // slot.
    SavedItemEntry* slot = AL_FindFreeSavedItemSlot(e.category);
    *slot = SavedItemEntry{e.index, 4, 4, 0, 0.0f, 0.0f, 0.0f};
    AL_SetCarriedItem(e.category, slot);
}

// The answer yes to the buy question: refused with a message, or bought.
void Buy(BlackMarketWork& m) {
    ShopStockList& l = m.list;
    // A copy, so the entry stays the same whatever happens to the stock while the purchase runs.
    const ShopStockEntry e = GardenShop.stock[l.cursor];
    const ItemInfo* info = AL_GetItemInfo({e.category, e.index});
    // The default for both refusals and for goods that stay in stock; only a purchase that uses up
    // the entry changes it to kListRemove.
    l.subState = kListWait;
    if (NoRoomFor(e.category)) {
        // Room is checked before the hands, so a player with both problems hears only about the
        // room. Neither refusal takes rings.
        SayWait(m, kMsgNoRoom);
    } else if (AL_GetCarriedItemKind() >= 0 || AL_GetCarriedRecord() != nullptr) {
        Say(m, kMsgHandsFullA);
        SayWait(m, kMsgHandsFullB);
    } else {
        Deliver(e);
        SayWait(m, kMsgBought);
        const int32_t price = info != nullptr ? static_cast<int32_t>(info->price) : 0;
        // Charged only after delivery. Browse has already compared the price with the rings,
        // before the question was asked.
        AL_RingCounterAdd(-price);
        host::trace::event("garden", "shop bought " + std::to_string(e.category) + " " + std::to_string(e.index) +
                                         " for " + std::to_string(price) + ", bank " + std::to_string(GetScore()));
        // Fruit of index 5 can be bought again and again, while fruit of index 20, eggs and hats
        // leave the stock.
        if (!(e.category == kFruitCategory && e.index < kFruitThatStays)) l.subState = kListRemove;
    }
}

void Browse(BlackMarketWork& m, uint32_t pressed) {
    ShopStockList& l = m.list;
    if (pressed & kButtonUp) {
        if (l.cursor > 0) {
            --l.cursor;
            // Together with the step down below, this keeps the cursor within the visible rows,
            // from top to top + kShopListRows - 1. Scrolling moves only as far as needed.
            l.top = std::min(l.top, l.cursor);
            ShowStockItem(m);
            Sound(kSoundMove);
        }
    } else if (pressed & kButtonDown) {
        if (l.cursor < GardenShop.count - 1) {
            ++l.cursor;
            if (l.cursor - l.top >= kShopListRows) l.top = l.cursor - (kShopListRows - 1);
            ShowStockItem(m);
            Sound(kSoundMove);
        }
    }
    if (pressed & kButtonConfirm) {
        // Read after the move above, so a confirm in the same frame applies to the item now shown.
        // An item without a record costs 0.
        const ItemInfo* info = m.viewer.info;
        const uint32_t price = info != nullptr ? info->price : 0;
        if (GetScore() < price) {
            SayWait(m, kMsgTooFewRings);
            // Stops a buzz that is still sounding, so that repeated refusals are each heard from
            // the start.
            StopSoundById(kSoundBuzz);
            Sound(kSoundBuzz);
            l.subState = kListWait;
        } else {
            OpenAnswers(m, l.answers, &l.choice);
            // Left unset while the panels are made; Ask turns it into yes on its first pass.
            l.choice = kShopUnset;
            Say(m, kMsgAskBuyA);
            Say(m, kMsgAskBuyB);
            l.subState = kListAsk;
        }
    } else if (pressed & kButtonBack) {
        Sound(kSoundCancel);
        m.state = kShopCloseList;
    }
}

void Ask(BlackMarketWork& m, uint32_t pressed) {
    ShopStockList& l = m.list;
    if (l.choice == kShopUnset) l.choice = kShopYes;
    const uint8_t was = l.choice;
    // If up and down arrive together, the later test wins and the answer is no.
    if (pressed & kButtonUp) l.choice = kShopYes;
    if (pressed & kButtonDown) l.choice = kShopNo;
    const bool cancel = (pressed & kButtonBack) != 0;
    // Back on yes only moves to no and leaves the question open. A cancel that gets past this
    // point therefore always has no as its choice and cannot buy.
    if (cancel && l.choice == kShopYes) {
        l.choice = kShopNo;
        Sound(kSoundMove);
        return;
    }
    if (l.choice != was) Sound(kSoundMove);
    if (!(pressed & kButtonConfirm) && !cancel) return;
    Sound(cancel ? kSoundCancel : kSoundConfirm);
    // The panels go before Buy talks, so the yes and no are gone while its message is shown.
    CloseAnswers(l.answers);
    if (l.choice == kShopYes) Buy(m);
    else l.subState = kListWait;
}

// A bought entry leaves the stock once the window has said so.
void Remove(BlackMarketWork& m) {
    ShopStockList& l = m.list;
    if (!WindowIdle(m)) return;
    const int32_t count = GardenShop.count;
    // Moves the later entries up by one: removing entry 1 of A, B, C, D leaves A, C, D, and the
    // cursor then stands on C.
    for (int32_t i = l.cursor; i + 1 < count; ++i) GardenShop.stock[i] = GardenShop.stock[i + 1];
    GardenShop.count = count - 1;
    if (l.top > count - 5) l.top = std::max(0, count - 5);
    if (GardenShop.count == 0) {
        m.state = kShopCloseList;
        return;
    }
    // Needed when the last entry was bought: with four entries and the cursor on 3, it steps back
    // to 2.
    if (l.cursor >= GardenShop.count) l.cursor = GardenShop.count - 1;
    ShowStockItem(m);
    l.subState = kListWait;
}

void RunList(BlackMarketWork& m) {
    ShopStockList& l = m.list;
    if (!l.active) return;
    // Held, the turn button turns the viewer and the list stands still.
    if (Held() & kButtonTurn) return;
    l.bob += 256;
    const uint32_t pressed = Pressed();
    switch (l.subState) {
    case kListBrowse: Browse(m, pressed); break;
    case kListAsk: Ask(m, pressed); break;
    case kListRemove: Remove(m); break;
    default:
        // Browsing resumes only when the window has finished, so presses meant for a message do
        // not move the list.
        if (WindowIdle(m)) l.subState = kListBrowse;
        break;
    }
}

// ---- selling ----

void SellCheck(BlackMarketWork& m) {
    // Act comes here only with a carried kind of 0 or more, so the id is that of a real object in
    // hand.
    const ItemId id{static_cast<int8_t>(AL_GetCarriedItemKind()), static_cast<int8_t>(AL_GetCarriedItemId())};
    ShowItem(m, id);
    m.sellTitle = 1;
    const ItemInfo* info = m.viewer.info;
    // Refused goods stay in the viewer until the text has ended, and the ring counter is not
    // brought in for them.
    if (info == nullptr || info->sellPrice < 1) {
        SayBar(m, kMsgCannotSell);
        m.state = kShopViewerClose;
        return;
    }
    m.counterShown = 1;
    // Must follow ShowItem, which has just set the buying price.
    SetArguments(m, info, info->sellPrice);
    SayWait(m, kMsgSellPrice);
    // Overwrites the panel pointers without freeing them. That works because CloseSell has closed
    // those of an earlier sale before the menu could return.
    m.sell = ShopSellAsk{1, 0, kShopUnset, {nullptr, nullptr}};
    m.state = kShopSellAsk;
}

void Sell(BlackMarketWork& m) {
    const ItemInfo* info = m.viewer.info;
    const int32_t price = info != nullptr ? static_cast<int32_t>(info->sellPrice) : 0;
    // The saved entry is reached through the carried item, so it has to be fetched and reset
    // before the carried item is cleared.
    AL_InitHeldItemRecord(AL_GetCarriedItemEntry());
    AL_ClearCarriedItem();
    AL_RingCounterAdd(price);
    host::trace::event("garden", "shop sold " + std::to_string(m.viewer.id.category) + " " +
                                     std::to_string(m.viewer.id.index) + " for " + std::to_string(price));
    SayBar(m, kMsgSold);
}

void RunSell(BlackMarketWork& m) {
    ShopSellAsk& s = m.sell;
    // Step does nothing in kShopSellAsk; this function alone moves the sale on. The state test
    // stops it once an answer has been given.
    if (!s.active || m.state != kShopSellAsk) return;
    // Held, the turn button turns the viewer and nothing else is read.
    if (Held() & kButtonTurn) return;
    const uint32_t pressed = Pressed();
    // Works at once, even while the price is still being told and before the question is open.
    if (pressed & kButtonCancel) {
        Sound(kSoundCancel);
        SayBar(m, kMsgNotSold);
        m.state = kShopSellClose;
        return;
    }
    if (!s.asked) {
        // The question waits until the price message has finished.
        if (!WindowIdle(m)) return;
        OpenAnswers(m, s.answers, &s.choice);
        Say(m, kMsgAskSell);
        s.asked = 1;
        // Starts on no, unlike the buy question, so a hasty confirm does not sell the item.
        // Returning here keeps this frame's presses from answering.
        s.choice = kShopNo;
        return;
    }
    const uint8_t was = s.choice;
    if (pressed & kButtonUp) s.choice = kShopYes;
    if (pressed & kButtonDown) s.choice = kShopNo;
    if (s.choice != was) Sound(kSoundMove);
    if (!(pressed & kButtonConfirm)) return;
    Sound(kSoundConfirm);
    if (s.choice == kShopYes) Sell(m);
    else SayBar(m, kMsgNotSold);
    // Both answers end here; the panels are freed by the next Step. The menu then waits for the
    // closing message on its own.
    m.state = kShopSellClose;
}

void CloseSell(BlackMarketWork& m) {
    CloseAnswers(m.sell.answers);
    m.sell.active = 0;
    m.sellTitle = 0;
}

// ---- the states ----

// "shop stock new|kept" and each entry as category:index.
void TraceStock(bool renewed) {
    if (!host::trace::enabled()) return;
    std::string line = renewed ? "shop stock new" : "shop stock kept";
    for (int32_t i = 0; i < GardenShop.count; ++i)
        line += " " + std::to_string(GardenShop.stock[i].category) + ":" + std::to_string(GardenShop.stock[i].index);
    host::trace::event("garden", line);
}

void Start(BlackMarketWork& m) {
    m.messages = AL_LoadMessageSet("MopiDX_Message_BlackMarket");
    m.items = AL_LoadMessageSet("MopiDX_Message_Item");
    m.window = static_cast<GardenMessageWindow*>(AllocMemoryZero(1, sizeof(GardenMessageWindow)));
    if (m.window != nullptr) {
        AL_MsgWinInit(m.window);
        AL_MsgWinSetPos(m.window, kWindowX, kWindowY, -1.0f);
        AL_MsgWinSetSize(m.window, kWindowWidth, kWindowHeight);
        AL_MsgWinShow(m.window);
    }
    // Created at the far end of its slide. Slides brings it in once counterShown is set.
    AL_RingCounterCreate(AL_ShopCounterX(kShopCounterSlide), 0.0f, kCounterRightAnchored);
    m.counterSlide = kShopCounterSlide;
    m.greetingPlate = 1;
    SayWait(m, kMsgGreeting);
    SayWait(m, kMsgGreeting + 1);
    // The last of three greeting messages has no wait of its own. The stock is checked while it
    // runs, and the menu follows when the window is idle.
    Say(m, kMsgGreeting + 2);
    m.open = 1;
    m.state = kShopRestock;
}

// Does the work of one state per call, so each change of state takes effect in the next pass.
// States without a case here are driven by RunList or RunSell, or are final.
void Step(BlackMarketWork& m) {
    switch (m.state) {
    case kShopStart: Start(m); break;
    case kShopRestock:
        // Reached only from Start, so the stock is checked once per visit and does not change
        // while the player browses.
        m.list.renewed = AL_CheckShopRestock(PlayTime, Emblems()) ? 1 : 0;
        TraceStock(m.list.renewed);
        m.state = kShopBuildMenu;
        break;
    case kShopBuildMenu:
        // Each way back to the menu passes here, so the earlier states can queue messages and move
        // on without waiting themselves.
        if (!WindowIdle(m)) break;
        m.greetingPlate = 0;
        m.secondPlate = 1;
        BuildMenu(m);
        m.state = kShopMenuReset;
        break;
    case kShopMenuReset:
        m.selection = kShopBuy;
        m.state = kShopMenu;
        break;
    case kShopMenu: MenuInput(m); break;
    case kShopAct: Act(m); break;
    case kShopOpenList:
        m.list.active = 1;
        m.list.subState = kListBrowse;
        // The cursor is kept from the last time the list was open, but sales may have shortened
        // the stock. The count must be at least 1, or the upper bound would fall below the lower
        // one.
        m.list.cursor = std::clamp(m.list.cursor, 0, GardenShop.count - 1);
        // Puts the first row where the cursor is visible: no lower than needed to reach it and
        // never past it.
        m.list.top = std::clamp(m.list.top, std::max(0, m.list.cursor - (kShopListRows - 1)), m.list.cursor);
        m.buyTitle = 1;
        ShowStockItem(m);
        m.counterShown = 1;
        m.slideTarget = kShopSlideIn;
        m.state = kShopList;
        break;
    case kShopCloseList:
        // Ask has normally closed these already; the cleared pointers make this harmless.
        CloseAnswers(m.list.answers);
        m.list.active = 0;
        m.buyTitle = 0;
        CloseViewer(m);
        m.counterShown = 0;
        m.slideTarget = 0;
        m.state = kShopBuildMenu;
        break;
    case kShopSellCheck: SellCheck(m); break;
    case kShopSellClose:
        CloseSell(m);
        CloseViewer(m);
        m.counterShown = 0;
        m.state = kShopBuildMenu;
        break;
    case kShopViewerClose:
        // Holds the item on view until the refusal has been read.
        if (!WindowIdle(m)) break;
        m.sellTitle = 0;
        CloseViewer(m);
        m.state = kShopBuildMenu;
        break;
    case kShopLeaving:
        if (!WindowIdle(m)) break;
        m.open = 0;
        m.state = kShopDone;
        host::trace::event("garden", "shop done");
        break;
    default: break;
    }
}

// Moves both slides by one step per pass toward their goals, so a change of mind midway turns them
// round without a jump. For the counter, 0 is fully in and kShopCounterSlide fully out.
void Slides(BlackMarketWork& m) {
    if (m.slide < m.slideTarget) ++m.slide;
    else if (m.slide > m.slideTarget) --m.slide;
    if (m.counterShown && m.counterSlide > 0) --m.counterSlide;
    if (!m.counterShown && m.counterSlide < kShopCounterSlide) ++m.counterSlide;
    AL_RingCounterPlace(AL_ShopCounterX(m.counterSlide), 240.0f * ScreenScaleY - 172.0f, kCounterRightAnchored);
}

Task* CurrentShop = nullptr;

void ShopFree(Task* task) {
    // Cleared only if it still names this shop, so freeing an older one does not lose a newer one.
    if (CurrentShop == task) CurrentShop = nullptr;
    BlackMarketWork* m = WorkOf(task);
    if (m == nullptr) return;
    CloseViewer(*m);
    CloseSell(*m);
    AL_RingCounterDestroy();
    if (m->window != nullptr) {
        // The window is closed down while its memory still exists, then freed.
        AL_MsgWinDestroy(m->window);
        FreeMemory(m->window);
    }
    AL_FreeMessageFile(m->messages);
    AL_FreeMessageFile(m->items);
    FreeMemory(m);
    // After this WorkOf gives null, and the public functions return early or report not done.
    SetSmallWorkRecord(task, nullptr);
}

} // namespace

// Expands the macros, then fills the first "%s" with the price and the second with the name. A
// message "%s rings for %s" with 500 and Egg gives "500 rings for Egg" and returns 17. Further
// "%s" become empty, and other percent signs are copied as they are. Text that does not fit is cut
// at capacity - 1, leaving room for the end mark.
int32_t AL_FormatShopMessage(char* out, int32_t capacity, const char* message, const GardenMessageFile* table,
                             const char* price, const char* name) {
    if (out == nullptr || capacity <= 0) return 0;
    char expanded[1024];
    AL_ExpandMessageMacros(expanded, message, table, sizeof expanded);
    const char* args[2] = {price != nullptr ? price : "", name != nullptr ? name : ""};
    int32_t used = 0, n = 0;
    // Only "%s" takes an argument: a message never reaches a formatter.
    for (const char* p = expanded; *p != '\0' && n < capacity - 1; ++p) {
        if (p[0] == '%' && p[1] == 's') {
            const char* a = used < 2 ? args[used++] : "";
            while (*a != '\0' && n < capacity - 1) out[n++] = *a++;
            // Skips the "s"; the loop's own step has covered only the percent sign.
            ++p;
            continue;
        }
        out[n++] = *p;
    }
    out[n] = '\0';
    return n;
}

Task* AL_CreateBlackMarket(Task* stageTask) {
    Task* task = CreateChildTask(kTaskSmallWork, AL_BlackMarketExec, stageTask);
    if (task == nullptr) return nullptr;
    auto* m = static_cast<BlackMarketWork*>(AllocMemoryZero(1, sizeof(BlackMarketWork)));
    if (m == nullptr) {
        // The destructor is set further down, so ShopFree does not run for this half-built task.
        FreeTask(task);
        return nullptr;
    }
    m->owner = task;
    m->selection = kShopMenuBuilding;
    m->list.choice = m->sell.choice = kShopUnset;
    m->viewer.zoom = 1.0f;
    SetSmallWorkRecord(task, m);
    task->destructor = ShopFree;
    task->display = AL_BlackMarketDisp;
    CurrentShop = task;
    return task;
}

int32_t AL_IsBlackMarketDone(const Task* shop) {
    const BlackMarketWork* m = WorkOf(shop);
    return m != nullptr && m->state == kShopDone ? 1 : 0;
}

BlackMarketWork* AL_GetBlackMarketWork(const Task* shop) { return WorkOf(shop); }
Task* AL_GetBlackMarket() { return CurrentShop; }

// Step comes first so that states and messages are settled before the window, the viewer and the
// two dialogues run. The dialogues come after the window's pass, so WindowIdle tells them how it
// stands in this frame.
void AL_BlackMarketExec(Task* shop) {
    BlackMarketWork* m = WorkOf(shop);
    if (m == nullptr) return;
    Step(*m);
    Slides(*m);
    if (m->window != nullptr) AL_MsgWinExec(m->window);
    const PadState* pad = Pad();
    // The difference of the triggers lets one undo the other. Without a pad the viewer stands
    // still but the shop goes on.
    if (m->viewer.shown && pad != nullptr)
        AL_StepShopViewer(m->viewer, pad->held, pad->x1, pad->y1, pad->rightTrigger - pad->leftTrigger);
    RunList(*m);
    RunSell(*m);
    RunChildTasks(shop);
    // When several logic passes run for one picture, only the last one draws.
    if (LogicPassesLeft == 0) AL_BlackMarketDisp(shop);
}
