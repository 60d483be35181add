/*
 * Drives the sprite pool, the late draw queue and the 2D quad drawing against a device that
 * records its calls. AllocSprite takes a node from the shared pool for a group, UpdateSpriteGroups
 * runs the node callbacks and releases finished nodes, and the frame's last logic pass queues live
 * sprites that FlushLateDraw then draws. Tests therefore run logic first and flush second, and
 * count the recorded draws. Further tests check quad placement, colour and fade arithmetic, and
 * which thread owns a sprite.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/sprite_owners.h"
#include "core/draw/sprites.h"
#include "core/draw/stand_in_models.h"
#include "core/heap.h"
#include "core/flow/main_loop.h"
#include "core/task.h"
#include "core/thread.h"
#include "host/gfx/recording_device.h"
#include "platform/kv/device.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/polygon_buffers.h"
#include "platform/kv/texture_manager.h"
#include "support/matrix_stack_guard.h"

using namespace host::gfx;

namespace {

// Shared by the two callbacks below. It outlives a single test, so SetUp sets it back to 0.
int updates;
void Count(SpriteNode*, SpriteGroup*) { ++updates; }
// A null update marks the node as finished. Clearing it from inside the callback does not release
// the node during that walk; the next UpdateSpriteGroups does.
void ClearSelf(SpriteNode* n, SpriteGroup*) {
    ++updates;
    n->update = nullptr;
}

const SpriteFrame kFrames[1] = {{4, 4, 2, 2, 0, 0, 255, 255, 0, 0}};

// Fixture with a recording device, a small texture table and fresh heap, task, queue and pool
// state. The device is set before the polygon buffers that are created on it, and detached last in
// TearDown.
class Sprites : public ::testing::Test {
protected:
    void SetUp() override {
        kvSetDevice(&dev);
        kvDevCreatePolyBuffers(nullptr, 256);
        kvInitMatrixStack(stack, 16, 0);
        kvLoadIdentity(nullptr);
        kvInitTextureManager(textures, 4);
        textures[0].globalIndex = 5;
        // The anchor test's expected corners depend on this 32 x 16 size.
        textures[0].width = 32;
        textures[0].height = 16;
        textures[0].pixelClass = kPixelClassArgb8888;
        // Zero means the frame's last logic pass, the one that queues sprites for drawing.
        LogicPassesLeft = 0;
        ScreenScaleX = ScreenScaleY = 1.0f;
        InitGameHeap();
        InitTaskSystem();
        InitLateDraw();
        InitSpritePool(SpritePool, kSpritePoolSize);
        ResetDrawColor();
        updates = 0;
        // Drops the calls made during set-up, so that tests count only their own.
        dev.clearCalls();
    }
    void TearDown() override {
        ResetSpritePool();
        SetTexlist(nullptr);
        kvInitTextureManager(nullptr, 0);
        kvDevReleasePolyBuffers();
        kvSetDevice(nullptr);
    }
    // The quad of the last 2D texture draw: x, y of each corner.
    std::vector<float> lastQuad() {
        // The draw holds four vertices as raw bytes, so a quarter of the size is the stride, and x
        // and y are the first two floats of a vertex. Recorded positions lie half a pixel further,
        // so 100.5 is returned as 100. With no draw the result is empty, which is why callers
        // check for 8 values first.
        auto calls = dev.callsOf(CallKind::DrawPrimitiveUP);
        std::vector<float> xy;
        if (calls.empty()) return xy;
        const RecordedCall& c = calls.back();
        const size_t stride = c.vertices.size() / 4;
        for (int i = 0; i < 4; ++i) {
            float v[2];
            std::memcpy(v, c.vertices.data() + i * stride, sizeof v);
            xy.push_back(v[0] - 0.5f);
            xy.push_back(v[1] - 0.5f);
        }
        return xy;
    }

    RecordingDevice dev;
    Matrix stack[16];
    test_support::MatrixStackGuard stackGuard;
    ManagedTexture textures[4];
    // The entry, list and group definition are linked by pointers into this fixture, so groups
    // made from def must not be used after it is gone.
    TexListEntry entry{"t", 0, &textures[0]};
    TexList list{&entry, 1};
    SpriteGroupDef def{&list, kFrames, 0, BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha};
};

TEST_F(Sprites, PoolRunsOutAfter512) {
    SpriteGroup* g = CreateSpriteGroup(&def, 0);
    ASSERT_NE(g, nullptr);
    for (uint32_t i = 0; i < kSpritePoolSize; ++i) ASSERT_NE(AllocSprite(g, Count), nullptr) << i;
    EXPECT_EQ(AllocSprite(g, Count), nullptr);
    EXPECT_EQ(SpriteFreeCount, 0u);
    EXPECT_EQ(g->count, 512);
    EXPECT_EQ(AllocSprite(nullptr, Count), nullptr);
    // Returns the nodes but keeps the group: g is empty afterwards and can take a sprite again, as
    // the last check shows.
    ReturnAllSprites();
    EXPECT_EQ(SpriteFreeCount, kSpritePoolSize);
    EXPECT_EQ(g->nodes, nullptr);
    EXPECT_NE(AllocSprite(g, Count), nullptr);
}

TEST_F(Sprites, NodesAndFlaggedGroupsAreReleasedByTheNextUpdate) {
    SpriteGroup* g = CreateSpriteGroup(&def, 16);
    ASSERT_NE(g, nullptr);
    // The 16 extra bytes asked for sit directly behind the group in the same allocation.
    EXPECT_EQ(g->block, static_cast<void*>(g + 1));
    SpriteNode* a = AllocSprite(g, ClearSelf);
    AllocSprite(g, Count);
    // The flag asks for the group's release but does not force it: the group stays for as long as
    // it holds nodes, and goes in the update after the one that released its last node.
    MarkSpriteGroupFlag2(g);
    LogicPassesLeft = 1; // not the last pass: nothing is queued
    UpdateSpriteGroups();
    EXPECT_EQ(updates, 2);
    EXPECT_EQ(a->update, nullptr);
    EXPECT_EQ(g->count, 2); // cleared during the walk: still held
    UpdateSpriteGroups();
    EXPECT_EQ(g->count, 1);
    EXPECT_EQ(SpriteFreeCount, kSpritePoolSize - 1);
    // By now the node that cleared itself has gone, so the head of the list is the one still
    // counting. Resetting it only marks it; the update releases it.
    ResetSprite(g->nodes);
    UpdateSpriteGroups(); // the last node goes; the group stays until the next update
    EXPECT_EQ(FirstSpriteGroup(), g);
    UpdateSpriteGroups();
    EXPECT_EQ(FirstSpriteGroup(), nullptr);
    EXPECT_EQ(SpriteGroupCount, 0u);
    LogicPassesLeft = 0;
}

TEST_F(Sprites, LastLogicPassQueuesLiveNodesAsWorldSprites) {
    SpriteGroup* g = CreateSpriteGroup(&def, 0);
    SpriteNode* n = AllocSprite(g, Count);
    n->position = {0, 0, 100};
    n->scale = 1.0f;
    // Empties the queue first, so that the single draw after the flush can come only from this
    // pass.
    ResetLateDraw();
    RunGameLogicOnce(); // the sprite-pool update of the frame's last pass
    EXPECT_EQ(SpritesDrawn, 1u);
    EXPECT_EQ(dev.count(CallKind::DrawPrimitiveUP), 0u); // queued, not drawn
    FlushLateDraw();
    EXPECT_EQ(dev.count(CallKind::DrawPrimitiveUP), 1u);

    // The pause frame draws them too.
    ResetLateDraw();
    dev.clearCalls();
    DrawPauseFrame();
    FlushLateDraw();
    EXPECT_EQ(dev.count(CallKind::DrawPrimitiveUP), 1u);
}

// A stand-in's sprite shows the colour its drawer sets: it draws over a
// white texture of its own, not over whatever the sprite before it bound.
TEST_F(Sprites, AStandInSpriteDrawsOverWhiteNotTheTextureBoundBefore) {
    Texture* red = dev.createTexture(4, 4, 1, 0, Format::A8R8G8B8, pool::Managed);
    ASSERT_NE(red, nullptr);
    textures[0].deviceTexture = red;
    textures[0].referenceCount = 1;
    // Draws one sprite from the given definition and returns the number of draw calls. Returning
    // the sprites at the end leaves the group empty, so a later call does not draw this one again.
    auto drawOne = [&](const SpriteGroupDef& d) {
        SpriteGroup* g = CreateSpriteGroup(&d, 0);
        SpriteNode* n = AllocSprite(g, Count);
        n->position = {0, 0, 100};
        n->scale = 1.0f;
        dev.clearCalls();
        ResetLateDraw();
        RunGameLogicOnce();
        FlushLateDraw();
        ReturnAllSprites();
        return dev.count(CallKind::DrawPrimitiveUP);
    };
    ASSERT_EQ(drawOne(def), 1u);
    ASSERT_EQ(dev.getTexture(0), red);

    const SpriteGroupDef standIn{stand_in::NoTextures(), stand_in::Frames(4), 0, BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha};
    OpenFrameDraw(); // each frame's drawing readies the stand-ins' texture
    ASSERT_EQ(drawOne(standIn), 1u);
    Texture* bound = dev.getTexture(0);
    ASSERT_NE(bound, nullptr);
    ASSERT_NE(bound, red);
    LockedRect rect;
    ASSERT_TRUE(bound->lock(0, &rect));
    for (uint32_t y = 0; y < bound->height(); ++y) {
        // The pitch is in bytes and may exceed the row's width, so the row address is computed on
        // a byte pointer before the cast to 32-bit pixels.
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(rect.bits) + rect.pitch * y);
        for (uint32_t x = 0; x < bound->width(); ++x) EXPECT_EQ(row[x], 0xFFFFFFFFu) << x << "," << y;
    }
    bound->unlock(0);
    CloseFrameDraw();

    // A stage's load lets every texture go; the next frame has it again.
    kvReleaseTextureReferences();
    OpenFrameDraw();
    ASSERT_EQ(drawOne(standIn), 1u);
    EXPECT_NE(dev.getTexture(0), nullptr);
    EXPECT_NE(dev.getTexture(0), red);
    CloseFrameDraw();
}

TEST_F(Sprites, AnchorsPlaceTheQuad) {
    SetTexlist(&list);
    // Offsets come from the 32 x 16 texture: mode 4 centres it, 100 - 16 = 84 and 100 - 8 = 92,
    // while mode 8 puts its bottom-right corner on the point, 100 - 32 = 68 and 100 - 16 = 84.
    struct Case {
        uint32_t mode;
        float x0, y0;
    } cases[] = {{0, 100, 100}, {4, 84, 92}, {8, 68, 84}, {2, 68, 100}, {6, 100, 84}};
    for (const Case& c : cases) {
        DrawTexture2D(c.mode << kTex2DAnchorShift, 100, 100, 1.0f);
        auto q = lastQuad();
        ASSERT_EQ(q.size(), 8u);
        EXPECT_FLOAT_EQ(q[0], c.x0) << c.mode;
        EXPECT_FLOAT_EQ(q[1], c.y0) << c.mode;
        EXPECT_FLOAT_EQ(q[6], c.x0 + 32) << c.mode; // bottom-right
        EXPECT_FLOAT_EQ(q[7], c.y0 + 16) << c.mode;
    }
    // Mirroring swaps the texture coordinates and not the corners, so the first corner reads 1
    // where it would otherwise read 0.
    DrawTexture2D(kTex2DMirrorU | kTex2DMirrorV, 0, 0, 1.0f);
    EXPECT_EQ(DrawQuad[0].u, 1.0f);
    EXPECT_EQ(DrawQuad[0].v, 1.0f);
    EXPECT_EQ(DrawQuad[3].u, 0.0f);
}

TEST_F(Sprites, ColoursAndFades) {
    // Channels are multiplied as fractions of 255: green is 0x40 x 0x80 / 255 = 32, or 0x20. The
    // blend below cuts off fractions, so halfway to 255 is 127, or 0x7F.
    EXPECT_EQ(MultiplyARGB(0x80FF4000, 0xFF808080), 0x80802000u);
    EXPECT_EQ(LerpARGB(0, 0x00000000, 0xFF00FF00, 0.5f), 0x7F007F00u);
    SetDrawColor(0xFFFFFFFF);
    EXPECT_EQ(DrawQuadTranslucent, 0u);
    SetDrawFade(0x80FFFFFF);
    EXPECT_EQ(DrawQuad[0].color, 0x80FFFFFFu);
    EXPECT_EQ(DrawQuad[3].color, 0x80FFFFFFu);
    EXPECT_EQ(DrawQuadTranslucent, 1u);
    SetDrawColors4(0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000);
    EXPECT_EQ(DrawQuad[1].color, 0x80000000u); // the fade stays applied

    SetScreenFadeColor(0x00102030);
    EnableScreenFade(1);
    // The level is limited to 1 and replaces the alpha of the fade colour, so 2.0 gives 255 and
    // 0.5 gives 127. Level 0 still issues a draw; only switching the fade off stops it.
    struct Case {
        float level;
        uint32_t alpha;
    } cases[] = {{2.0f, 255}, {0.5f, 127}, {0.0f, 0}};
    for (const Case& c : cases) {
        dev.clearCalls();
        DrawScreenFade(c.level);
        auto calls = dev.callsOf(CallKind::DrawPrimitiveUP);
        ASSERT_EQ(calls.size(), 1u);
        uint32_t colour;
        // The colour follows 16 bytes of position data in the vertex.
        std::memcpy(&colour, calls[0].vertices.data() + 16, 4);
        EXPECT_EQ(colour >> 24, c.alpha) << c.level;
        EXPECT_EQ(colour & 0xFFFFFF, 0x102030u);
    }
    EnableScreenFade(0);
    dev.clearCalls();
    DrawScreenFade(1.0f);
    EXPECT_EQ(dev.count(CallKind::DrawPrimitiveUP), 0u);
}

// A sprite is owned as a task made at the same point would be: by the thread
// whose task took it (a scene's, through the task it made), by the main loop
// for a field's task, and by a thread that takes one itself. The scene trace
// counts a scene's leftovers by it.
SpriteGroup* OwnedGroup = nullptr;
SpriteNode* TakenByTask[2] = {};
SpriteNode* TakenByThread = nullptr;
int TakerSlot = 0;
// Takes a sprite only if the current slot is still empty, then frees its own task, so it runs
// once.
void TakeSprite(Task* t) {
    if (TakenByTask[TakerSlot] == nullptr) TakenByTask[TakerSlot] = AllocSprite(OwnedGroup, Count);
    FreeTask(t);
}
// Takes one sprite directly and one through a task. TakerSlot changes before that task can run, so
// its sprite lands in slot 1. The function never returns, so the test has to end it with
// KillAllThreads.
void SceneThread(void*) {
    TakenByThread = AllocSprite(OwnedGroup, Count);
    TakerSlot = 1;
    CreateTask(0, 3, TakeSprite);
    for (;;) ThreadYield();
}

TEST_F(Sprites, EachSpriteIsOwnedByTheThreadWhoseWorkTookIt) {
    OwnedGroup = CreateSpriteGroup(&def, 0);
    ASSERT_NE(OwnedGroup, nullptr);
    TakenByTask[0] = TakenByTask[1] = TakenByThread = nullptr;
    TakerSlot = 0;
    Task* field = CreateTask(0, 3, TakeSprite);
    ASSERT_NE(field, nullptr);
    // The field's task has to run before the scene thread starts, because that thread moves
    // TakerSlot to 1.
    RunAllTasks();
    CooperativeThread* scene = CreateThreadTask(SceneThread, nullptr, 0);
    ASSERT_NE(scene, nullptr);
    // Lets the scene thread run up to its first yield. The task it created runs only in the
    // RunAllTasks that follows.
    ThreadYield();
    RunAllTasks();
    ASSERT_NE(TakenByTask[0], nullptr);
    ASSERT_NE(TakenByTask[1], nullptr);
    ASSERT_NE(TakenByThread, nullptr);
    EXPECT_EQ(SpriteOwner(TakenByTask[0]), &ThreadListHead);
    EXPECT_EQ(SpriteOwner(TakenByTask[1]), scene);
    EXPECT_EQ(SpriteOwner(TakenByThread), scene);
    SpriteNode outside{};
    EXPECT_EQ(SpriteOwner(&outside), nullptr);
    // A node handed out again takes its new taker's owner.
    ResetSprite(TakenByTask[1]);
    // The reset node returns to the pool only in this update.
    UpdateSpriteGroups();
    TakerSlot = 0;
    // TakeSprite skips a slot that is already filled, so the slot has to be cleared for the new
    // task to take a sprite.
    TakenByTask[0] = nullptr;
    CreateTask(0, 3, TakeSprite);
    RunAllTasks();
    ASSERT_NE(TakenByTask[0], nullptr);
    EXPECT_EQ(SpriteOwner(TakenByTask[0]), &ThreadListHead);
    KillAllThreads();
}

} // namespace
