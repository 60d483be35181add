// The item icons: the screen row's sprites (which icon, the ring value
// overlay, the row's 20 places) and the floating box's turning icon plate.
#include "object_fixture.h"

#include <algorithm>
#include <vector>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/load/texture_packs.h"
#include "core/flow/main_loop.h"
#include "host/gfx/recording_device.h"
#include "objects/common/item_boxes.h"
#include "platform/kv/device.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/mesh_draw.h"
#include "platform/kv/polygon_buffers.h"
#include "platform/kv/texture_manager.h"

namespace {

using namespace objtest;

// The list has to reach past 98, the highest icon index expected below. The global base keeps a
// texture's global index apart from its place in the list: place 32 is 1032.
constexpr uint32_t kTextures = 100;
constexpr int32_t kGlobalBase = 1000;

class ItemIconTest : public ObjectTest {
protected:
    // Builds a drawing set-up without a real screen: late-draw queue, recording device, polygon
    // buffers, then textures. LogicPassesLeft is 0 because the icon row draws only on the last
    // logic pass.
    void SetUp() override {
        ObjectTest::SetUp();
        InitLateDraw();
        LogicPassesLeft = 0;
        GameMode = GameModeId::StoryStage;
        CurrentCharacter = 0;
        StorySelectFlagB = 0;
        ResetItemIconRow();
        // Every texture of the list is loaded and bound under its own index.
        kvSetDevice(&dev);
        kvDevCreatePolyBuffers(nullptr, 64);
        kvInitTextureManager(table, kTextures);
        // One image serves all the entries, since the tests tell textures apart by index and not
        // by content.
        host::gfx::Texture* image = dev.createTexture(1, 1, 1, 0, host::gfx::Format::A8R8G8B8, 0);
        for (uint32_t i = 0; i < kTextures; ++i) {
            table[i].globalIndex = kGlobalBase + static_cast<int32_t>(i);
            table[i].deviceTexture = image;
            entries[i] = TexListEntry{"icon", 0, &table[i]};
        }
        list = TexList{entries, kTextures};
        // Both global lists are pointed at this fixture's own list, so an icon index means the
        // same through either. The old pointers are kept because the list goes away with the
        // fixture.
        savedCommon = LevelFirstTexlist;
        savedObjects = StageObjectTexlists[0];
        LevelFirstTexlist = &list;
        StageObjectTexlists[0] = &list;
    }
    // Undoes the set-up with the texture lists first and the device last, after the buffers made
    // while it was set. The mesh callback is cleared here so that a test that stops early does not
    // leave it in place.
    void TearDown() override {
        LevelFirstTexlist = savedCommon;
        StageObjectTexlists[0] = savedObjects;
        kvSetMeshDrawCallback(nullptr);
        kvInitTextureManager(nullptr, 0);
        kvDevReleasePolyBuffers();
        kvSetDevice(nullptr);
        ResetLateDraw();
        ResetItemIconRow();
        StorySelectFlagB = 0;
        GameMode = GameModeId::StoryStage;
        ObjectTest::TearDown();
    }

    // Frames of the screen sprites queued since the last reset, sorted.
    static std::vector<int> QueuedFrames() {
        std::vector<int> frames;
        for (int32_t b = 0; b < kLateBucketCount; ++b) {
            for (const LateDrawEntry* e = LateBucketFirst(b); e != nullptr; e = e->next) {
                // The kind is masked because it shares its field with other bits, and the frame is
                // the low 15 bits. Sorting afterwards makes the result independent of bucket
                // order.
                if ((e->kind & kLateKindMask) == kLateScreenSprite) frames.push_back(e->countOrFrame & 0x7FFF);
            }
        }
        std::sort(frames.begin(), frames.end());
        return frames;
    }

    host::gfx::RecordingDevice dev;
    ManagedTexture table[kTextures];
    TexListEntry entries[kTextures];
    TexList list{};
    TexList* savedCommon = nullptr;
    TexList* savedObjects = nullptr;
};

TEST_F(ItemIconTest, EachItemShowsItsIconAndRandomRingsTheirValue) {
    struct Case {
        int32_t kind, value;
        uint16_t character;
        uint8_t storyFlag;
        std::vector<int> frames; // icon texture, then the value overlay's quarter
    };
    // The lists are sorted, so an overlay quarter of 0 to 3 stands before icon 34. Kind 6 follows
    // the character: 31 for 0, 4 for 2 and 1 for 5, where the 1 is an icon of its own and not an
    // overlay. The story flag turns character 2's icon into 98.
    const std::vector<Case> cases = {
        {0, 0, 0, 0, {35}},      {2, 0, 0, 0, {33}},      {7, 0, 0, 0, {73}},
        {4, 5, 0, 0, {33}},      {4, 10, 0, 0, {32}},     // five and ten rings use their own icons
        {4, 1, 0, 0, {0, 34}},   {4, 15, 0, 0, {1, 34}},  {4, 20, 0, 0, {2, 34}}, {4, 40, 0, 0, {3, 34}},
        {6, 0, 0, 0, {31}},      {6, 0, 2, 0, {4}},       {6, 0, 5, 0, {1}},      {6, 0, 2, 1, {98}},
    };
    for (const Case& c : cases) {
        ResetLateDraw();
        CurrentCharacter = c.character;
        StorySelectFlagB = c.storyFlag;
        ResetItemIconRow();
        // Written straight into the queue so that the row holds exactly this kind and value.
        ItemIconQueue[0] = {c.kind, 320.0f, 2.0f, c.value};
        ItemIconCount = 1;
        DrawItemIcons(nullptr);
        EXPECT_EQ(QueuedFrames(), c.frames) << "kind " << c.kind << " value " << c.value << " character "
                                            << c.character;
    }
}

TEST_F(ItemIconTest, TheRowDrawsAtMost20IconsAndOnlyOnTheDrawingPass) {
    // Neither kind carries a value overlay, so the number of sprites equals the number of icons,
    // and 25 requests must end as 20.
    for (int i = 0; i < 25; ++i) QueueItemIcon(i % 2 == 0 ? 2 : 3);
    DrawItemIcons(nullptr);
    EXPECT_EQ(QueuedFrames().size(), 20u);
    ResetLateDraw();
    // With a logic pass still to come, the same call must queue nothing.
    LogicPassesLeft = 1;
    DrawItemIcons(nullptr);
    EXPECT_TRUE(QueuedFrames().empty());
    LogicPassesLeft = 0;
}

// The floating box: a root node holding the icon plate and the box body.
struct AirBoxModel {
    Vec3 points[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    int16_t triangle[3] = {0, 1, 2};
    // Textures 5 and 6 match none of the icons expected below, so a plate drawn with its own
    // material would be noticed.
    ModelMaterial plateMaterial = {0xFFFFFFFF, 0, 0, 5, kMatTextured};
    ModelMaterial bodyMaterial = {0xFFFFFFFF, 0, 0, 6, kMatTextured};
    ModelMesh plateMesh{};
    ModelMesh bodyMesh{};
    Model plate{};
    Model body{};
    ObjectNode root{}, icon{}, box{};
    // The nodes, models and meshes point at members of this same object, so it must not be copied
    // or moved. The root's child is the icon, whose sibling is the box, and the icon sits 7.5 up.
    AirBoxModel() {
        plateMesh = {static_cast<uint16_t>(kMeshTriangles << 14), 1, triangle, nullptr, nullptr, nullptr, nullptr, nullptr};
        bodyMesh = plateMesh;
        plate = Model{points, nullptr, 3, &plateMesh, &plateMaterial, 1, 1, {0, 0, 0}, 1.0f, 0};
        body = Model{points, nullptr, 3, &bodyMesh, &bodyMaterial, 1, 1, {0, 0, 0}, 1.0f, 0};
        icon.model = &plate;
        icon.position = {0.0f, 7.5f, 0.0f};
        icon.scale = {1, 1, 1};
        icon.sibling = &box;
        box.model = &body;
        box.scale = {1, 1, 1};
        root.scale = {1, 1, 1};
        root.child = &icon;
    }
};

struct PlateDraw {
    int32_t texture;
    Matrix matrix;
};
// Global because the mesh callback takes no arguments. Each case clears it before drawing.
std::vector<PlateDraw> PlateDraws;
// Runs while a mesh is being drawn, and copies the bound texture and the current matrix at that
// moment, before the matrix stack moves on.
void RecordPlateDraw() {
    PlateDraw d{kvGetBoundTextureIndex(), {}};
    kvGetMatrix(&d.matrix);
    PlateDraws.push_back(d);
}

TEST_F(ItemIconTest, FloatingBoxPlateShowsTheHeldItemTurnedByItsYaw) {
    AirBoxModel m;
    ItemBoxAirModel = &m.root;
    ItemBoxAirIconNode = &m.icon;
    kvSetMeshDrawCallback(RecordPlateDraw);
    struct Case {
        int32_t kind;
        uint16_t character;
        int32_t yaw;
        uint32_t icon;
    };
    // Yaw 16384 is a quarter turn and -8192 an eighth turn back, which expect a[0] of 0 and about
    // 0.707, and a[2] of -1 and about +0.707.
    const Case cases[] = {{3, 0, 16384, 32}, {6, 2, 0, 4}, {8, 0, -8192, 70}};
    for (const Case& c : cases) {
        PlateDraws.clear();
        ResetLateDraw();
        CurrentCharacter = c.character;
        // The task's own routine does nothing; it only carries the position and mode for the draw
        // call made by hand.
        Task* t = CreateTask(kTaskWork | kTaskSmallWork, 3, NullFunction);
        t->work->mode = 1;
        t->work->position = {0.0f, 0.0f, 100.0f};
        ItemBoxAirWork w{};
        w.kind = c.kind;
        w.iconYaw = c.yaw;
        // At 1 the plate has its full size, so the matrix below holds plain cosine and sine
        // values.
        w.appear = 1.0f;
        CurrentItemBoxAir = &w;
        // Starting from identity, the recorded matrix is the plate's alone: 100 along z from the
        // box and 7.5 up from the icon node.
        kvLoadIdentity(nullptr);
        DrawItemBoxAir(t);
        // Only the plate is drawn at once (the body goes to the sorted queue).
        ASSERT_EQ(PlateDraws.size(), 1u) << "kind " << c.kind;
        EXPECT_EQ(PlateDraws[0].texture, kGlobalBase + static_cast<int32_t>(c.icon)) << "kind " << c.kind;
        const float* a = PlateDraws[0].matrix.m;
        EXPECT_NEAR(a[12], 0.0f, 1e-4f);
        EXPECT_NEAR(a[13], 7.5f, 1e-4f);
        EXPECT_NEAR(a[14], 100.0f, 1e-4f);
        // The plate's x axis turned by the yaw about y.
        EXPECT_NEAR(a[0], kvCos(c.yaw), 1e-4f) << "yaw " << c.yaw;
        EXPECT_NEAR(a[2], -kvSin(c.yaw), 1e-4f) << "yaw " << c.yaw;
        EXPECT_EQ(m.plateMaterial.texture, 5u); // the model itself is left alone
        FreeTask(t);
        RunAllTasks();
    }
    // These globals point at locals of this test and must not outlive them.
    CurrentItemBoxAir = nullptr;
    ItemBoxAirModel = nullptr;
    ItemBoxAirIconNode = nullptr;
}

// Queued model entries since the last reset, with their depths.
std::vector<const LateModelEntry*> QueuedModels() {
    std::vector<const LateModelEntry*> out;
    for (int32_t b = 0; b < kLateBucketCount; ++b) {
        for (const LateDrawEntry* e = LateBucketFirst(b); e != nullptr; e = e->next) {
            // The kind check is what makes the cast valid, since entries of several types share
            // the buckets.
            if ((e->kind & kLateKindMask) == kLateModel) out.push_back(static_cast<const LateModelEntry*>(e));
        }
    }
    return out;
}

TEST_F(ItemIconTest, StandingBoxPlateShowsItsOwnItemAndItsBodiesGoToTheQueue) {
    AirBoxModel m;  // its plate and body models serve the standing box too
    ItemBoxIconModel = &m.plate;
    // One body model fills all three slots, so a complete box shows up as three queued models.
    ItemBoxBodyModels[0] = ItemBoxBodyModels[1] = ItemBoxBodyModels[2] = &m.body;
    kvSetMeshDrawCallback(RecordPlateDraw);
    struct Case {
        float kind;
        uint16_t character;
        uint32_t icon;
    };
    const Case cases[] = {{3, 0, 32}, {6, 2, 4}, {8, 0, 70}, {0, 0, 35}};
    for (const Case& c : cases) {
        CurrentCharacter = c.character;
        // Both drawing routines must give the same plate and bodies.
        for (bool biased : {false, true}) {
            PlateDraws.clear();
            ResetLateDraw();
            Task* t = CreateTask(kTaskWork, 3, NullFunction);
            t->work->mode = 1;  // whole: no growth scale
            t->work->position = {0.0f, 0.0f, 100.0f};
            // The standing box keeps its item kind in scale.x, which is why the table holds it as
            // a float.
            t->work->scale = {c.kind, 0.0f, 5.0f};
            // No row uses kind 1, so the expected icons have to come from the box's own parameter.
            CurrentItemKind = 1;  // another box's kind, left by its exec
            kvLoadIdentity(nullptr);
            (biased ? DrawItemBoxBiased : DrawItemBox)(t);
            ASSERT_EQ(PlateDraws.size(), 1u) << "kind " << c.kind;
            EXPECT_EQ(PlateDraws[0].texture, kGlobalBase + static_cast<int32_t>(c.icon)) << "kind " << c.kind;
            // The plate is given here as a bare model with no node, so this height comes from the
            // drawing routine.
            EXPECT_NEAR(PlateDraws[0].matrix.m[13], 7.5f, 1e-4f);
            EXPECT_EQ(m.plateMaterial.texture, 5u);
            EXPECT_EQ(QueuedModels().size(), 3u) << "kind " << c.kind << (biased ? " biased" : "");
            // The depth bias is shared by later draws, so it has to be back at 0 after the biased
            // routine too.
            EXPECT_EQ(LateDrawDepthBias, 0.0f);
            FreeTask(t);
            RunAllTasks();
        }
    }
    ItemBoxIconModel = nullptr;
    ItemBoxBodyModels[0] = ItemBoxBodyModels[1] = ItemBoxBodyModels[2] = nullptr;
}

} // namespace
