// The black market as the player walks into it from the first garden: the
// greeting, the menu, buying with the ring counter rolling down by the
// price, the refusals, selling the item in hand, and leaving for the garden.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "garden_fixture.h"
#include "garden/ui/text.h"
#include "core/load/texture_packs.h"
#include "platform/kv_texture_fixtures.h"
#include "player/camera/camera.h"
#include "frontend/hud/counters.h"
#include "garden/objects/black_market.h"
#include "garden/objects/garden_places.h"
#include "garden/ui/ring_counter.h"
#include "garden_message_file.h"
#include "host/trace.h"
#include "core/input/game_input.h"
#include "platform/kv/controller_ports.h"
#include "support/colour_recorder.h"

namespace {

// Bits that Press puts in the pad's pressed word. Until also uses kConfirm to answer a waiting
// message.
constexpr uint32_t kUp = 0x10, kDown = 0x20, kConfirm = 0x04, kCancel = 0x02;
// These numbers name the category of a stock entry and also the kind reported for the item in
// hand, so the tests compare both against them.
constexpr int8_t kEgg = 1, kFruit = 3, kHat = 9;

// Each message carries its own index, as in "SHOP 0", "SHOP 1", so no two entries of a file are
// alike.
std::string Texts(const char* prefix, int32_t count) {
    std::vector<std::string> texts;
    for (int32_t n = 0; n < count; ++n) texts.push_back(std::string(prefix) + " " + std::to_string(n));
    return GardenMessageFileBytes(texts);
}

// What the garden file holds when the shop opens: a stock that stands (its
// restock time still ahead), and the creature records in use.
struct ShopVisit {
    std::vector<ShopStockEntry> stock;
    int32_t records = 0;
};
// Set by EnterShop just before WriteVisit reads it; each visit replaces the whole value.
ShopVisit Visit;

void WriteVisit(MopiSaveFile& f) {
    // A restock time already passed would let the shop replace the entries the test chose.
    f.shopRestockTime = PlayTime + 20000;
    f.shopStockCount = static_cast<int32_t>(Visit.stock.size());
    for (size_t i = 0; i < Visit.stock.size(); ++i) f.shopStock[i] = Visit.stock[i];
    // Creatures kept in the second garden: the first one's visit shows none.
    for (int32_t i = 0; i < Visit.records; ++i) {
        f.records[i].type = 2;
        f.records[i].garden = kStageGarden2;
        f.records[i].life = f.records[i].lifeMax = 3000;
        f.records[i].gene.expressed = 1;
    }
}

class ShopTest : public GardenVisitTest {
protected:
    void SetUp() override {
        GardenVisitTest::SetUp();
        // Looping over a std::string visits just the five letters; looping over the bare literal
        // would also visit its terminating null.
        for (char letter : std::string("jefsg")) {
            // 27 messages give the numbers 0 to 26, and 26 is the highest one these tests listen
            // for.
            folder_.write(std::string("SYSTEM/MopiDX_Message_BlackMarket_") + letter + ".bin", Texts("SHOP", 27));
            folder_.write(std::string("SYSTEM/MopiDX_Message_Item_") + letter + ".bin", Texts("ITEM", 110));
        }
        std::vector<texfix::PackTexture> menu;
        for (uint32_t k = 0; k < 4; ++k) menu.push_back(texfix::solidTexture("menu", 0x3CF000 + k, 0xFFFF));
        const texfix::Bytes pack = texfix::pvm(menu);
        folder_.write("SYSTEM/al_stg_kinder_ad_tex.PVM", std::string(pack.begin(), pack.end()));
        trace_ = (folder_.path() / "trace.txt").string();
        // Set before any visit starts, so that the greeting is already in the file ShopLines
        // reads.
        host::trace::setFileForTest(trace_);
    }
    void TearDown() override {
        host::trace::setFileForTest("");
        GardenVisitTest::TearDown();
    }
    // From the first garden through the market's door, with this bank.
    void EnterShop(std::vector<ShopStockEntry> stock, uint32_t rings, int32_t records = 0) {
        Visit = {std::move(stock), records};
        MopiSaveFile& f = *AL_GetSaveBuffer();
        // The save buffer is only scratch space here: it is filled, written out as the garden file
        // and then reset, so the stock seen later cannot be a leftover in the buffer.
        f = MopiSaveFile{};
        WriteVisit(f);
        Write(GardenFile(), CheckedImageBytes());
        f = MopiSaveFile{};
        Enter(39);
        // Set after Enter, so the bank holds this amount whatever entering the garden did to it.
        SetScore(rings);
        AL_ChangeStage(kStageBlackmarket);
        // The stage change is only a request until a frame runs and turns it into the restart
        // checked next.
        Frame();
        ASSERT_EQ(LevelChangeKind, LevelChange::PauseRestart);
        // The level restarts as the game restarts it, its camera first.
        DestroyTasksExceptTop();
        CreateCameraTask();
        StartLevel();
        ASSERT_EQ(AL_GetCurrentStage(), kStageBlackmarket);
        ASSERT_NE(AL_GetBlackMarket(), nullptr);
        // Fetched once the level has started; Press writes through this pointer, so no button can
        // be pressed before this point.
        pad_ = GamePortPointers[0];
        ASSERT_NE(pad_, nullptr);
        Until([this] { return Shop().state == kShopMenu; });
        ASSERT_EQ(Shop().state, kShopMenu);
    }
    static void Frame() { RunAllTasks(); }
    // Looks the market up anew on each call, so it may be used only while the market's task
    // exists.
    const BlackMarketWork& Shop() const { return *AL_GetBlackMarketWork(AL_GetBlackMarket()); }
    // The button counts as pressed for exactly one frame. Press(0) is simply a frame with no
    // input.
    void Press(uint32_t pressed) {
        pad_->pressed = pressed;
        Frame();
        pad_->pressed = 0;
    }
    bool Waiting() const {
        const GardenMessageWindow* w = Shop().window;
        // The first queue entry means something only while commandCount is above zero, so the
        // count is tested before the entry is read.
        return w != nullptr && w->commandCount > 0 &&
               (w->queue[0].kind == kMsgWinWaitArrow || w->queue[0].kind == kMsgWinWaitBar);
    }
    // Frames until the condition holds, the waits of the window answered.
    template <class Done>
    void Until(Done done, int frames = 3000) {
        // The condition is tested before Waiting, which reads the shop; a condition that holds
        // when the market is gone therefore stops the loop in time. Confirm goes down on even
        // passes only, leaving a frame without input between two presses. Running out of frames
        // reports nothing, so callers check the state themselves.
        for (int i = 0; i < frames && !done(); ++i) Press(Waiting() && i % 2 == 0 ? kConfirm : 0);
    }
    // Back out of the stock list once it listens again.
    void LeaveList() {
        for (int i = 0; i < 3000 && Shop().state != kShopMenu; ++i) {
            // All three must hold before cancel is pressed: the list is open, it is browsing, and
            // its window has finished talking. Until then only waiting messages are answered,
            // since a confirm while browsing would ask for the entry under the cursor.
            const bool listening = Shop().state == kShopList && Shop().list.subState == kListBrowse &&
                                   !AL_MsgWinIsBusy(Shop().window);
            Press(listening ? kCancel : Waiting() && i % 2 == 0 ? kConfirm : 0);
        }
        ASSERT_EQ(Shop().state, kShopMenu);
    }
    void Talk() {
        Until([this] { return !AL_MsgWinIsBusy(Shop().window); });
    }
    // Steps one item a press, up while the selection's number is too high and down while it is too
    // low. Call it with the menu listening, because the loop ends only when the selection matches.
    void Choose(uint8_t item) {
        while (Shop().selection != item) Press(Shop().selection > item ? kUp : kDown);
        Press(kConfirm);
    }
    // Opens the list and asks for the entry at `row` (yes at once).
    void Buy(int32_t row) {
        Choose(kShopBuy);
        Until([this] { return Shop().state == kShopList; });
        ASSERT_EQ(Shop().state, kShopList);
        while (Shop().list.cursor != row) Press(Shop().list.cursor > row ? kUp : kDown);
        // The first confirm picks the row and the second accepts the question. Selling differs:
        // its question starts on no.
        Press(kConfirm);
        Press(kConfirm);
    }
    std::vector<std::string> ShopLines() const {
        std::ifstream in(trace_);
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);) {
            const auto at = line.find(" garden shop ");
            // Skipping 8 characters drops " garden " with both its spaces, so what is kept starts
            // at "shop", as in "shop message 3".
            if (at != std::string::npos) out.push_back(line.substr(at + 8));
        }
        return out;
    }
    // Compares whole lines, so message 2 is not found in "shop message 22". It searches everything
    // traced so far and cannot tell when a message was said; a second occurrence looks the same as
    // the first.
    bool Said(int32_t n) const {
        for (const std::string& l : ShopLines())
            if (l == "shop message " + std::to_string(n)) return true;
        return false;
    }
    void BackToMenu() {
        Until([this] { return Shop().state == kShopMenu; });
        ASSERT_EQ(Shop().state, kShopMenu);
    }

    // Points at the game's own port and is not owned here; null until EnterShop has run.
    PadState* pad_ = nullptr;
    std::string trace_;
};

TEST_F(ShopTest, BuyingFruitFiveLeavesItInTheStockPutsItInHandAndRollsTheCounterDownByItsPrice) {
    EnterShop({{kFruit, 5}, {kFruit, 7}, {kHat, 3}}, 5000);
    EXPECT_TRUE(Said(3));
    // The counter opens at the bank's value instead of rolling up to it.
    EXPECT_EQ(GardenRingCounter.shown, 5000u);
    Buy(0);
    // Fruit 5 costs 120, which leaves 4880.
    EXPECT_EQ(GetScore(), 5000u - 120u);
    EXPECT_TRUE(Said(19));
    // The counter rolls its digits down to the new bank, a roll every three frames.
    for (int i = 0; i < 120 && GardenRingCounter.shown != 4880u; ++i) Press(0);
    // At a roll every three frames, 120 frames allow about 40 rolls. Going down one ring a roll
    // would take 120 of them, so the counter has to move faster than that.
    EXPECT_EQ(GardenRingCounter.shown, 4880u);
    ASSERT_EQ(AL_GetCarriedItemKind(), kFruit);
    EXPECT_EQ(AL_GetCarriedItemId(), 5);
    const SavedItemEntry* e = AL_GetCarriedItemEntry();
    // Though bought in the market, the item is entered under the first garden, where the player
    // goes next.
    EXPECT_EQ(e->garden, kStageGarden1);
    EXPECT_EQ(e->bites, 4);
    // Fruit 5 is still offered, under the cursor.
    Talk();
    EXPECT_EQ(GardenShop.count, 3);
    EXPECT_EQ(GardenShop.stock[0].index, 5);
    EXPECT_EQ(Shop().list.cursor, 0);
    // Hands full: the next purchase is refused and costs nothing.
    Press(kDown);
    Press(kConfirm);
    Press(kConfirm);
    EXPECT_TRUE(Said(21));
    EXPECT_TRUE(Said(22));
    EXPECT_EQ(GetScore(), 4880u);
    EXPECT_EQ(GardenShop.count, 3);
    // The greeting is the very first shop line, so nothing was said before it.
    EXPECT_EQ(ShopLines().front(), "shop message 3");
}

TEST_F(ShopTest, BuyingTheLastEntryRemovesItAndTheCursorMovesUp) {
    EnterShop({{kFruit, 7}, {kFruit, 8}, {kHat, 3}}, 5000);
    Buy(2);
    // The hat costs 2000 of the 5000 rings.
    EXPECT_EQ(GetScore(), 3000u);
    Until([this] { return Shop().list.subState == kListBrowse; });
    ASSERT_EQ(GardenShop.count, 2);
    EXPECT_EQ(GardenShop.stock[1].index, 8);
    // The hat stood in row 2; with two entries left the last row is 1, so the cursor steps back
    // and the viewer must follow it to fruit 8.
    EXPECT_EQ(Shop().list.cursor, 1);
    EXPECT_EQ(Shop().viewer.id.category, kFruit);
    EXPECT_EQ(Shop().viewer.id.index, 8);
    EXPECT_EQ(AL_GetCarriedItemKind(), kHat);
    EXPECT_EQ(AL_GetCarriedItemId(), 3);
}

struct Refusal {
    // Becomes the suffix of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* what;
    ShopStockEntry entry;
    uint32_t rings;
    int32_t records;
    int32_t message;
};

// ShopTest already brings in the test base class, so only the parameter interface is added.
class ShopRefusalTest : public ShopTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(ShopRefusalTest, ARefusedPurchaseSaysWhyAndKeepsEverything) {
    const Refusal& c = GetParam();
    // The second entry is never asked for; it keeps the list open and makes the count of 2 show
    // that nothing was removed.
    EnterShop({c.entry, {kFruit, 7}}, c.rings, c.records);
    Buy(0);
    EXPECT_TRUE(Said(c.message));
    EXPECT_FALSE(Said(19));
    EXPECT_EQ(GetScore(), c.rings);
    EXPECT_EQ(GardenShop.count, 2);
    // A negative kind means empty hands; the record is checked as well because a bought egg is
    // carried as a creature record.
    EXPECT_LT(AL_GetCarriedItemKind(), 0);
    EXPECT_EQ(AL_GetCarriedRecord(), nullptr);
    Talk();
    EXPECT_EQ(Shop().list.subState, kListBrowse);
}

// Each case has one obstacle. "full" has rings to spare but 24 records in use, and "poor" has free
// records but 299 rings, too few for fruit 10.
INSTANTIATE_TEST_SUITE_P(Refusals, ShopRefusalTest,
                         ::testing::Values(Refusal{"full", {kEgg, 2}, 5000, 24, 23},
                                           Refusal{"poor", {kFruit, 10}, 299, 0, 20}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(ShopTest, AnEggBoughtBecomesTheCarriedRecordInItsColour) {
    EnterShop({{kEgg, 6}}, 5000);
    Buy(0);
    MopiSaveRecord* r = AL_GetCarriedRecord();
    ASSERT_NE(r, nullptr);
    // The stock index of the egg, 6, is carried over as the creation code.
    EXPECT_EQ(r->gene.creationCode, 6);
    EXPECT_EQ(GetScore(), 4500u);
    // The only entry gone, the list closes itself.
    Until([this] { return Shop().state == kShopMenu; });
    EXPECT_EQ(GardenShop.count, 0);
    EXPECT_EQ(Shop().list.active, 0);
}

TEST_F(ShopTest, SellingTheItemInHandPaysItsSellPriceAndNoIsNotSold) {
    EnterShop({{kFruit, 5}}, 5000);
    // Nothing in hand: nothing to sell.
    Choose(kShopSell);
    BackToMenu();
    EXPECT_TRUE(Said(6));
    EXPECT_TRUE(Said(7));
    Buy(0);
    LeaveList();
    // Kept from before the sale, so that the end of the test can see the entry itself emptied and
    // not just the hand.
    SavedItemEntry* entry = AL_GetCarriedItemEntry();
    ASSERT_NE(entry, nullptr);
    // Asked, then no: kept.
    Choose(kShopSell);
    // The state alone is not enough: the answer counts only once asked is 1, so both are awaited
    // before a button is pressed.
    Until([this] { return Shop().state == kShopSellAsk && Shop().sell.asked == 1; });
    EXPECT_TRUE(Said(10));
    EXPECT_TRUE(Said(25));
    EXPECT_EQ(Shop().sell.choice, kShopNo);
    Press(kConfirm);
    EXPECT_TRUE(Said(14));
    BackToMenu();
    EXPECT_EQ(AL_GetCarriedItemKind(), kFruit);
    EXPECT_EQ(GetScore(), 4880u);
    // Asked again, then yes: sold for 40.
    Choose(kShopSell);
    Until([this] { return Shop().state == kShopSellAsk && Shop().sell.asked == 1; });
    Press(kUp);
    EXPECT_EQ(Shop().sell.choice, kShopYes);
    Press(kConfirm);
    EXPECT_TRUE(Said(26));
    // 4880 left after the purchase plus the 40 paid for the fruit.
    EXPECT_EQ(GetScore(), 4920u);
    EXPECT_LT(AL_GetCarriedItemKind(), 0);
    EXPECT_LT(entry->kind, 0);
    BackToMenu();
}

TEST_F(ShopTest, LeavingSaysFarewellAndReturnsToTheFirstGarden) {
    EnterShop({{kFruit, 7}}, 0);
    Press(kCancel);
    EXPECT_EQ(Shop().selection, kShopLeave);
    // The first cancel only moves the selection to the leave item; the second one chooses it.
    Press(kCancel);
    // The market may already be gone when this is asked, so null is tested before the market is.
    Until([] { return AL_GetBlackMarket() == nullptr || AL_IsBlackMarketDone(AL_GetBlackMarket()); });
    EXPECT_TRUE(Said(15));
    // The stock stood on this visit: no word of a new one.
    EXPECT_FALSE(Said(8));
    for (int i = 0; i < 3 && LevelChangeKind != LevelChange::PauseRestart; ++i) Frame();
    EXPECT_EQ(LevelChangeKind, LevelChange::PauseRestart);
    EXPECT_EQ(AL_GetNextStage(), kStageGarden1);
}

TEST_F(ShopTest, TheShopAndItsDecorationsDrawEveryUnpausedFrame) {
    // The device, a texture table and the file system are there before the
    // market loads its packs.
    test_support::ColourRecorder r;
    std::vector<ManagedTexture> textures(kManagedTextureCount);
    kvInitTextureManager(textures.data(), static_cast<uint32_t>(textures.size()));
    FileSystemBlock files{};
    kvFileSystemInit(8, &files, 0, nullptr);
    EnterShop({{kFruit, 5}, {kFruit, 7}}, 5000);
    // Drops what was recorded while entering, so the colours below must come from the single frame
    // that follows.
    r.dev.clearCalls();
    Press(0);
    for (uint32_t c : garden_place_colour::kMarketDeco) EXPECT_TRUE(r.drew(c)) << std::hex << c;
    // The menu's panels: its background in its own colour.
    ASSERT_NE(AL_GetMenuTexList(), nullptr);
    EXPECT_FALSE(IsTexlistNotLoaded(AL_GetMenuTexList()));
    EXPECT_TRUE(r.drew(0xFFFFCC33));
    // In front of the room, not at the far end of the view.
    const uint8_t menu[4] = {0x33, 0xCC, 0xFF, 0xFF};
    // Starts beyond the limit tested below, so finding no menu panel at all also fails the test.
    float z = 2.0f;
    for (const host::gfx::RecordedCall& call : r.dev.calls()) {
        const auto at = std::search(call.vertices.begin(), call.vertices.end(), menu, menu + 4);
        if (call.vertices.size() < 12 || at == call.vertices.end()) continue;
        // Bytes 8 to 11 of the first vertex are its third float, the depth after x and y.
        std::memcpy(&z, call.vertices.data() + 8, sizeof z);
        break;
    }
    EXPECT_LT(z, 0.9f);
    // The list: the cursor's row in its own colour, the others grey.
    Choose(kShopBuy);
    Until([this] { return Shop().state == kShopList; });
    r.dev.clearCalls();
    Press(0);
    EXPECT_TRUE(r.drew(0xFFFF6AFF));
    EXPECT_TRUE(r.drew(0xFFCECECE));
    // Out of the market before the texture table goes.
    DestroyAllTasks();
    MopiMainEpilog();
    AL_ReleaseMenuTexturePack();
    kvFileSystemExit();
    // Images still referenced are released while the table is attached; it is detached afterwards
    // because the vector dies with this test.
    for (ManagedTexture& t : textures)
        if (t.referenceCount) kvReleaseTextureImage(&t);
    kvInitTextureManager(nullptr, 0);
}

TEST(ShopMessageTest, OnlyPercentSTakesTheArgumentsInOrder) {
    struct Case {
        const char* message;
        const char* price;
        const char* name;
        const char* shown;
    };
    // The second case has three places for two arguments, and the one left over becomes empty: "1
    // A " ends in a space. In the third case there is no %s, so both arguments go unused.
    const Case cases[] = {
        {"%s rings for %s?", "120", "PEAR", "120 rings for PEAR?"},
        {"%s %s %s", "1", "A", "1 A "},
        {"%n%d%x 100%", "5", "B", "%n%d%x 100%"},
        {"%s", nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        char out[64];
        // The null passed ahead of the price takes up no %s: the first place still shows the
        // price.
        AL_FormatShopMessage(out, sizeof out, c.message, nullptr, c.price, c.name);
        EXPECT_STREQ(out, c.shown) << c.message;
    }
    char small[6];
    // The full text would be the seven characters "123456x". Six bytes hold five and the
    // terminator, and the result counts what was written, not what was needed.
    EXPECT_EQ(AL_FormatShopMessage(small, sizeof small, "%s%s", nullptr, "123456", "x"), 5);
    EXPECT_STREQ(small, "12345");
}

TEST(ShopViewerTest, TheTurnButtonTurnsAndZoomsWithinOneToThreeAndLettingGoResets) {
    ShopItemViewer v{};
    v.zoom = 1.0f;
    AL_StepShopViewer(v, 0x200, 300, -200, 10000);
    EXPECT_EQ(v.turnX, 300);
    EXPECT_EQ(v.turnY, -200);
    // 10000 units of stick add 1.3 to the zoom, or 0.00013 a unit. The next step would reach 2.3 +
    // 2.6 = 4.9 and is held at 3; the one after would fall far below 1 and is held there.
    EXPECT_FLOAT_EQ(v.zoom, 2.3f);
    AL_StepShopViewer(v, 0x200, 0, 0, 20000);
    EXPECT_FLOAT_EQ(v.zoom, 3.0f);
    AL_StepShopViewer(v, 0x200, 0, 0, -60000);
    EXPECT_FLOAT_EQ(v.zoom, 1.0f);
    v.zoom = 2.0f;
    const int32_t turnY = v.turnY;
    for (int i = 0; i < 60; ++i) AL_StepShopViewer(v, 0, 0, 0, 0);
    EXPECT_EQ(v.turnX, 0);
    // With the button up, the item spins by 256 a frame from where it was, here from -200 to
    // 15160, while the tilt and the zoom go back to rest.
    EXPECT_EQ(v.turnY, turnY + 60 * 256);
    EXPECT_FLOAT_EQ(v.zoom, 1.0f);
}

TEST(ShopCounterTest, TheCounterEasesInFromTheRight) {
    const float in = AL_ShopCounterX(0);
    // The distance from the starting place is the square of the scaled argument over four: at a
    // scale of 1, 10 gives 100 / 4 = 25.
    EXPECT_FLOAT_EQ(AL_ShopCounterX(10) - in, (10.0f * ScreenScaleX) * (10.0f * ScreenScaleX) / 4.0f);
    EXPECT_GT(AL_ShopCounterX(30), AL_ShopCounterX(29));
}

} // namespace
