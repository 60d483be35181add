#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "emulator/screens/cartridge_menu.h"
#include "emulator/screens/widgets.h"
#include "emulator/shell/cartridge_image.h"
#include "core/message/fonts.h"
#include "platform/kv/library_heap.h"
#include "tests/emulator/shell_fixture.h"

namespace {

// ---- pool ----

class Pool : public ::testing::Test {
protected:
    void SetUp() override { pool = HxPoolCreate(); }
    void TearDown() override { HxPoolDestroy(pool); }
    HxPool* pool = nullptr;
};

TEST_F(Pool, BlocksAreTheRequestPlusHeaderRoundedTo16) {
    ASSERT_NE(pool, nullptr);
    const uint32_t all = HxPoolFreeBytes(pool);
    EXPECT_EQ(all, kHxPoolSize - 8);
    const struct {
        uint32_t request, taken;
    } cases[] = {{28, 48}, {1, 16}, {8, 16}, {9, 32}, {24, 32}, {25, 48}, {0, 16}};
    for (const auto& c : cases) {
        const uint32_t before = HxPoolFreeBytes(pool);
        void* p = HxPoolAlloc(pool, c.request);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(before - HxPoolFreeBytes(pool), c.taken) << c.request;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
    }
    // Nothing fits once the block is used up.
    EXPECT_EQ(HxPoolAlloc(pool, kHxPoolSize), nullptr);
}

TEST_F(Pool, FreedNeighboursMergeWithEachOtherAndTheRest) {
    void* a = HxPoolAlloc(pool, 100);
    void* b = HxPoolAlloc(pool, 100);
    void* c = HxPoolAlloc(pool, 100);
    void* d = HxPoolAlloc(pool, 100);
    ASSERT_TRUE(a && b && c && d);
    EXPECT_EQ(HxPoolFreeNodes(pool), 1u);
    HxPoolFree(pool, b);
    EXPECT_EQ(HxPoolFreeNodes(pool), 2u);
    HxPoolFree(pool, c); // merges with b
    EXPECT_EQ(HxPoolFreeNodes(pool), 2u);
    EXPECT_EQ(HxPoolLargestFree(pool), kHxPoolSize - 8 - 4 * 112);
    HxPoolFree(pool, d); // b+c+d merge with the free rest
    EXPECT_EQ(HxPoolFreeNodes(pool), 1u);
    HxPoolFree(pool, a); // and a joins them in front
    EXPECT_EQ(HxPoolFreeNodes(pool), 1u);
    EXPECT_EQ(HxPoolLargestFree(pool), kHxPoolSize - 8);
    // First fit reuses the front again.
    EXPECT_EQ(HxPoolAlloc(pool, 100), a);
}

// An object whose destructor destroys it again.
struct DestroysItselfAgain : TObject {
    using TObject::TObject;
    ~DestroysItselfAgain() override { HxDestroy(this); }
};

TEST(PoolDeath, NullFreeAndDoubleDestructionAreFatal) {
    HxPool* pool = HxPoolCreate();
    EXPECT_DEATH(HxPoolFree(pool, nullptr), "null");
    uint8_t outside[64];
    EXPECT_DEATH(HxPoolFree(pool, outside + 32), "outside the pool");
    HxPoolDestroy(pool);
    EXPECT_DEATH(
        {
            BuildLevels(&MainTask);
            HxDestroy(new DestroysItselfAgain(&MainTask));
        },
        "destroyed twice");
}

// ---- object tree ----

class Tree : public ::testing::Test {
protected:
    void SetUp() override { BuildLevels(&MainTask); }
    void TearDown() override {
        while (MainTask.child) HxDestroy(MainTask.child);
        HxPoolDestroy(ShellPool);
        ShellPool = nullptr;
    }
    std::vector<int> log;
    // The first child's prev is the last child; every other prev is the
    // sibling before.
    static void CheckLinks(TObject* parent, std::vector<TObject*> expected) {
        std::vector<TObject*> got;
        for (TObject* c = parent->child; c; c = c->next) got.push_back(c);
        ASSERT_EQ(got, expected);
        for (size_t i = 1; i < got.size(); ++i) EXPECT_EQ(got[i]->prev, got[i - 1]);
        if (!got.empty()) {
            EXPECT_EQ(got.front()->prev, got.back());
        }
    }
};

struct Counter : TObject {
    Counter(TObject* p, std::vector<int>* log, int id) : TObject(p), log(log), id(id) {}
    ~Counter() override { log->push_back(-id); }
    void Exec() override { log->push_back(id); }
    std::vector<int>* log;
    int id;
};

TEST_F(Tree, LevelsAreBuiltInOrder) {
    const char* names[] = {"TL_SU", "TL_00", "TL_01", "TL_02", "TL_03", "TL_04",
                           "TL_05", "TL_06", "TL_07", "TL_08", "TL_09"};
    int i = 0;
    for (TObject* c = MainTask.child; c; c = c->next, ++i) EXPECT_STREQ(c->name, names[i]);
    EXPECT_EQ(i, 11);
}

TEST_F(Tree, RemovingAnyChildKeepsThePreviousLinkRule) {
    const struct {
        const char* what;
        int count, remove;
    } cases[] = {{"first", 3, 0}, {"middle", 3, 1}, {"last", 3, 2}, {"only", 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TObject* parent = new TObject(ShellLevel(TL_00));
        std::vector<TObject*> kids;
        for (int k = 0; k < c.count; ++k) kids.push_back(new Counter(parent, &log, k + 1));
        CheckLinks(parent, kids);
        HxDestroy(kids[c.remove]);
        kids.erase(kids.begin() + c.remove);
        CheckLinks(parent, kids);
        EXPECT_EQ(parent->child == nullptr, kids.empty());
        // Appending after the removal still finds the end.
        kids.push_back(new Counter(parent, &log, 9));
        CheckLinks(parent, kids);
        HxDestroy(parent);
    }
}

TEST_F(Tree, KilledObjectsStopAtOnceAndGoAtTheEndOfTheNextFrame) {
    auto* a = new Counter(ShellLevel(TL_01), &log, 1);
    auto* b = new Counter(ShellLevel(TL_01), &log, 2);
    new Counter(b, &log, 3);
    struct Killer : TObject {
        Killer(TObject* p, TObject* t) : TObject(p), target(t) {}
        void Exec() override {
            Kill(target);
            Kill(this);
        }
        TObject* target;
    };
    // Runs before b (TL_00 before TL_01's second child) and kills it.
    new Killer(ShellLevel(TL_00), b);
    const uint32_t freeBefore = HxPoolFreeBytes(ShellPool);
    HandorixExec();
    EXPECT_EQ(log, (std::vector<int>{1}));
    log.clear();
    EXPECT_EQ(b->flags & (kObjDead | kObjCollect), kObjDead | kObjCollect);
    HandorixExec(); // not run; destroyed with its child at the end
    EXPECT_EQ(log, (std::vector<int>{1, -2, -3}));
    EXPECT_EQ(ShellLevel(TL_01)->child, a);
    EXPECT_GT(HxPoolFreeBytes(ShellPool), freeBefore);
}

// ---- entry points ----

TEST_F(ShellWorld, OpeningTwiceStartsFromTheSameState) {
    HandorixInit();
    ASSERT_EQ(ShellRunning, 1u);
    ASSERT_NE(ModeCtrl, nullptr);
    EXPECT_EQ(Mode(), HxMode::Menu);
    EXPECT_NE(CartridgeBuffer, nullptr);
    Passes(3);
    const uint32_t freeFirst = HxPoolFreeBytes(ShellPool);
    HxSelectedCartridge = 3; // the menu's cursor moved
    Kill(ModeCtrl->menu);    // killed but not collected when the shell closes
    HandorixTerm();
    EXPECT_EQ(ShellRunning, 0u);
    EXPECT_EQ(MainTask.child, nullptr);
    EXPECT_EQ(ShellPool, nullptr);
    EXPECT_EQ(CartridgeBuffer, nullptr);
    EXPECT_EQ(ModeCtrl, nullptr);

    HandorixInit();
    EXPECT_EQ(HxSelectedCartridge, 0);
    EXPECT_EQ(Mode(), HxMode::Menu);
    Passes(3);
    EXPECT_EQ(HxPoolFreeBytes(ShellPool), freeFirst);
}

// ---- mode controller and fade ----

TEST_F(ShellWorld, FadeSwitchesAt105IsDoneAt146AndGoesTwoFramesLater) {
    HandorixInit();
    HxOfferedCount = 1;
    ASSERT_EQ(ChangeMode(HxMode::Controls), 1);
    auto* fade = static_cast<TAdvertiseFade*>(ShellLevel(TL_07)->child);
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->duration, 150);
    EXPECT_EQ(ChangeMode(HxMode::Leaving), 0); // refused while a fade runs
    for (int frame = 1; frame <= 104; ++frame) Pass();
    EXPECT_EQ(Mode(), HxMode::Menu);
    Pass();
    EXPECT_EQ(fade->frameCounter, 105);
    EXPECT_EQ(Mode(), HxMode::Controls);
    while (fade->frameCounter < 145) Pass();
    EXPECT_EQ(fade->done, 0u);
    Pass();
    EXPECT_EQ(fade->done, 1u);
    Pass(); // frame 147: kills itself
    EXPECT_EQ(fade->flags & kObjDead, kObjDead);
    EXPECT_NE(FadeCallback, nullptr);
    Pass(); // destroyed at the end of this one
    EXPECT_EQ(FadeCallback, nullptr);
    EXPECT_EQ(ShellLevel(TL_07)->child, nullptr);
    EXPECT_EQ(ChangeMode(HxMode::Menu), 1);
}

// The shell speaks the game's text language: its cartridge names, packs and
// the consoles' region follow it.
TEST_F(ShellWorld, LanguageComesFromTheGamesTextLanguage) {
    const uint32_t saved = TextLanguage;
    const struct {
        uint32_t text, shell;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {4, 4}, {7, 0}};
    for (const auto& c : cases) {
        TextLanguage = c.text;
        HandorixInit();
        EXPECT_EQ(HxLanguage, c.shell) << c.text;
        EXPECT_EQ(std::string(CartridgeFileName(2)) == "hxcart02j.prs", c.shell == 0) << CartridgeFileName(2);
        HandorixTerm();
    }
    TextLanguage = saved;
}

TEST_F(ShellWorld, ChangeModeRefusals) {
    HandorixInit();
    EXPECT_EQ(ChangeMode(HxMode::Menu), 0); // the mode it is in
    EXPECT_EQ(ChangeMode(HxMode::Leaving), 1);
    EXPECT_EQ(static_cast<TAdvertiseFade*>(ShellLevel(TL_07)->child)->duration, 180);
    // Confirm during the fade changes nothing more: the shell leaves.
    uint32_t exitAt = 0;
    for (uint32_t frame = 1; frame < 200 && exitAt == 0; ++frame) {
        if (Pass(0x8) != 0) exitAt = frame;
    }
    EXPECT_EQ(exitAt, 121u); // switched at 120, the leaving mode's exec runs next pass
    EXPECT_EQ(ExitRequest, 1u);
}

TEST_F(ShellWorld, FadeCoverageAndHexagonGrid) {
    TAdvertiseFade probe(nullptr, nullptr, 150);
    const struct {
        int frame;
        float coverage;
    } cases[] = {{0, 0}, {15, 0.5f}, {30, 1}, {116, 1}, {131, 0.5f}, {146, 0}};
    for (const auto& c : cases) {
        probe.frameCounter = c.frame;
        EXPECT_NEAR(probe.Coverage(), c.coverage, 1e-5f) << c.frame;
    }
    EXPECT_EQ(probe.done, 1u);
    FadeCallback = nullptr;

    // 36 rows of 14 and 13 cells, the odd rows shifted by half a column.
    std::vector<HxHexCell> cells(600);
    ASSERT_EQ(HexGridCells(cells.data(), 600), 18 * 14 + 18 * 13);
    EXPECT_FLOAT_EQ(cells[14].x, 26.25f);
    EXPECT_FLOAT_EQ(cells[14].y, 17.5f * 0.866f);

    // The same honeycomb on a wider screen, stretched to it.
    auto drawn = [&](float sx, float sy) {
        ScreenScaleX = sx;
        ScreenScaleY = sy;
        dev.clearCalls();
        TAdvertiseFade fade(nullptr, nullptr, 150);
        fade.frameCounter = 60;
        fade.Disp();
        FadeCallback = nullptr;
        return dev.callsOf(host::gfx::CallKind::DrawPrimitiveUP);
    };
    const auto narrow = drawn(1.0f, 1.0f);
    const auto wide = drawn(1.5f, 1.25f);
    ASSERT_EQ(narrow.size(), 486u);
    ASSERT_EQ(wide.size(), narrow.size());
    float n[2], w[2];
    std::memcpy(n, narrow[20].vertices.data(), sizeof n);
    std::memcpy(w, wide[20].vertices.data(), sizeof w);
    EXPECT_NEAR(w[0] - 0.5f, (n[0] - 0.5f) * 1.5f, 1e-3f);
    EXPECT_NEAR(w[1] - 0.5f, (n[1] - 0.5f) * 1.25f, 1e-3f);
}

// ---- widgets ----

TEST_F(ShellWorld, PopRunsTo180AndBack) {
    BuildLevels(&MainTask);
    TAdvertiseBase w(nullptr, HxLayout{nullptr, -1, 100, 100, 40, 20, 0.5f, 0xFFFFFFFF, 0, 0, 0, 0});
    w.Exec();
    EXPECT_EQ(w.scaleX, 1.0f); // no pop without StartPop
    w.StartPop();
    std::vector<float> angles;
    for (int i = 0; i < 9; ++i) {
        w.Exec();
        angles.push_back(w.popAngle);
        if (w.popAngle == 100.0f) {
            EXPECT_NEAR(w.scaleX, 1.49f, 0.01f);
            EXPECT_NEAR(w.scaleY, 1.2f, 0.01f);
        }
    }
    EXPECT_EQ(angles, (std::vector<float>{25, 50, 75, 100, 125, 150, 175, 180, 180}));
    EXPECT_NEAR(w.scaleX, 1.0f, 1e-3f); // its own size again from the eighth frame
    while (MainTask.child) HxDestroy(MainTask.child);
    HxPoolDestroy(ShellPool);
    ShellPool = nullptr;
}

TEST_F(ShellWorld, LayoutIsCentredOnWiderScreensAndScaledForBackgrounds) {
    BuildLevels(&MainTask);
    const HxLayout l{nullptr, -1, 100, 50, 40, 20, 0.5f, 0, 0, 0, 0, 0};
    const struct {
        float sx, sy, x, y, scaledX, scaledY, scaledW;
    } cases[] = {{1, 1, 100, 50, 100, 50, 40}, {1.6f, 1.5f, 292, 170, 160, 75, 64}};
    for (const auto& c : cases) {
        ScreenScaleX = c.sx;
        ScreenScaleY = c.sy;
        TAdvertiseBase centred(nullptr, l);
        TAdvertiseBase scaled(nullptr, l, TAdvertiseBase::Scaled{});
        EXPECT_FLOAT_EQ(centred.x, c.x);
        EXPECT_FLOAT_EQ(centred.y, c.y);
        EXPECT_FLOAT_EQ(centred.width, 40);
        EXPECT_FLOAT_EQ(scaled.x, c.scaledX);
        EXPECT_FLOAT_EQ(scaled.y, c.scaledY);
        EXPECT_FLOAT_EQ(scaled.width, c.scaledW);
    }
    while (MainTask.child) HxDestroy(MainTask.child);
    HxPoolDestroy(ShellPool);
    ShellPool = nullptr;
}

TEST(WidgetPulse, FramePulseAndAlphaPulse) {
    EXPECT_EQ(FramePulseColour(0), 0xFF0000FFu);      // x 0: all blue
    EXPECT_EQ(FramePulseColour(45), 0xFFFF0000u);     // sin 90: all red
    EXPECT_EQ(FramePulseColour(135), 0xFFFE0001u);    // sin 270: x -255
    EXPECT_EQ(AlphaPulseColour(0), 0x00FFFFFFu);
    EXPECT_EQ(AlphaPulseColour(45), 0xFFFFFFFFu);
    EXPECT_EQ(AlphaPulseColour(90), AlphaPulseColour(0)); // a full pulse every 90 frames
}

} // namespace
