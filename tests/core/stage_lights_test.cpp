/*
 * Checks how a stage's lights are picked from record tables, changed by setters, lent to a task
 * and sent to the graphics device. The fixture points the two global tables at small ones of its
 * own and installs a recording device, so results are read back from CurrentLightSlots,
 * CurrentLightSet and that device. ApplyLightSet takes no level or act, so CurrentLevel and
 * CurrentAct must be set before it. The pixel test draws through a real OpenGL device without the
 * fixture, and so installs and puts back its table and device itself.
 */
#include <gtest/gtest.h>

#include "support/gl_test_window.h"

#include <SDL.h>

#include <memory>
#include <vector>

#include "core/draw/scene_state.h"
#include "core/draw/stage_lights.h"
#include "core/flow/game_state.h"
#include "core/heap.h"
#include "core/task.h"
#include "core/frame.h"
#include "host/gfx/gl_device.h"
#include "host/gfx/recording_device.h"
#include "platform/kv/device.h"
#include "platform/kv/matrix_stack.h"
#include "support/matrix_stack_guard.h"

using namespace host::gfx;

namespace {

// Direction, colour and ambient are the same in each row, so the diffuse scale alone tells a test
// which record won a slot.
constexpr LightSlotRecord slot(uint8_t level, uint8_t act, uint8_t n, uint8_t flags, float diffuseScale) {
    return LightSlotRecord{level, act, n, flags, {0, -1, 0}, 0.5f, diffuseScale, {1, 1, 1}, {0.3f, 0.3f, 0.3f}};
}

// The specular power is the mark by which a test knows the chosen record. The ambient channels
// differ, so a swapped channel shows in the pixel test.
LightSetRecord set(uint8_t level, uint8_t act, uint8_t variant, uint8_t flags, float power) {
    LightSetRecord r{};
    r.level = level, r.act = act, r.variant = variant, r.flags = flags;
    r.direction = {0, 0, 1};
    r.diffuse = 0.6f;
    r.ambient[0] = 0.2f, r.ambient[1] = 0.1f, r.ambient[2] = 0.0f;
    r.specularPower = power;
    return r;
}

class StageLights : public ::testing::Test {
protected:
    void SetUp() override {
        // The table is reached through a bare pointer without a length, so the row of level 255
        // stays last as its end mark.
        slots = {
            slot(1, 0, 0, kLightOn, 0.5f),  slot(2, 0, 0, kLightOn, 0.1f), slot(2, 0, 1, kLightOn, 0.2f),
            slot(2, 1, 0, kLightOn, 0.3f),  slot(2, 1, 1, kLightOn, 0.4f), slot(2, 2, 2, kLightOn, 0.9f),
            slot(255, 0, 0, 0, 0.0f),
        };
        // Flags 2 on (6, 1) lack bit 0, which the other lit rows have in their 3; the fallback
        // test rests on that difference.
        sets = {set(0, 0, 0, 3, 1.0f), set(5, 0, 0, 3, 4.0f), set(5, 0, 6, 3, 6.0f), set(6, 1, 0, 2, 7.0f),
                set(255, 0, 0, 0, 0.0f)};
        savedSlots = LightSlotTable, savedSets = LightSetTable;
        LightSlotTable = slots.data();
        LightSetTable = sets.data();
        kvSetDevice(&dev);
        LogicPassesLeft = 0;
        LightSetWord = 0;
        // Call counts start from here, whatever installing the device may have recorded.
        dev.clearCalls();
    }
    void TearDown() override {
        // The rows and the device die with the fixture, so the globals must let go of them first.
        LightSlotTable = savedSlots;
        LightSetTable = savedSets;
        kvSetDevice(nullptr);
    }
    std::vector<LightSlotRecord> slots;
    std::vector<LightSetRecord> sets;
    LightSlotRecord* savedSlots;
    LightSetRecord* savedSets;
    RecordingDevice dev;
};

TEST_F(StageLights, ActRecordsOverrideInTableOrder) {
    SetStageLight(2, 1);
    // (2,0,0), (2,0,1), (2,1,0), (2,1,1) in that order: act 1's end in slots 0 and 1.
    EXPECT_FLOAT_EQ(CurrentLightSlots[0].diffuseScale, 0.3f);
    EXPECT_FLOAT_EQ(CurrentLightSlots[1].diffuseScale, 0.4f);
    EXPECT_EQ(CurrentLightSlots[1].act, 1);
    EXPECT_EQ(CurrentLightSlots[1].slot, 1);
    EXPECT_FALSE(CurrentLightSlots[2].flags & kLightOn); // act 2's record is not for act 1
    EXPECT_FALSE(CurrentLightSlots[3].flags & kLightOn);

    // A level without records keeps the default light in slot 0.
    SetStageLight(7, 0);
    EXPECT_TRUE(CurrentLightSlots[0].flags & kLightOn);
    EXPECT_EQ(CurrentLightSlots[0].level, 7);
    // The unlit slots still carry their own numbers, not leftovers of level 2.
    for (int s = 1; s < 4; ++s) {
        EXPECT_FALSE(CurrentLightSlots[s].flags & kLightOn) << s;
        EXPECT_EQ(CurrentLightSlots[s].slot, s);
    }
}

TEST_F(StageLights, LightSetFallsBackToActZeroThenLevelZero) {
    const struct {
        int level, act;
        float power;
    } cases[] = {
        {5, 3, 4.0f}, // (5, 0)
        {6, 1, 1.0f}, // (6, 1) lacks its own-act flag and (6, 0) is missing: (0, 0)
        {9, 0, 1.0f}, // no record at all
        {29, 2, 1.0f}, // Skarnhold outside lights as level 1, act 0
    };
    for (const auto& c : cases) {
        LoadStageLights(c.level, c.act);
        // Level 5 also has a variant 6 row of power 6, so a 4 shows that variant 0 was taken.
        EXPECT_FLOAT_EQ(CurrentLightSet.specularPower, c.power) << c.level;
    }
    // This reads what the last case loaded, so level 29 must stay at the end of the list.
    EXPECT_FLOAT_EQ(CurrentLightSlots[0].diffuseScale, 0.5f); // slot 0 of level 1
}

TEST_F(StageLights, SettersIgnoreSlotZeroAndTheOddSetsOnlyReloadSlots) {
    SetStageLight(2, 0);
    // A copy, not a reference: a reference would follow the setters' writes and the comparison
    // would prove nothing.
    const LightSlotRecord before = CurrentLightSlots[0];
    SetLightColor(0, 0.1f, 0.2f, 0.3f);
    SetLightDirection(4, 1, 2, 3); // slot 4 is slot 0 too
    EXPECT_EQ(CurrentLightSlots[0].color[0], before.color[0]);
    EXPECT_EQ(CurrentLightSlots[0].direction.x, before.direction.x);
    SetLightColor(2, 0.1f, 0.2f, 0.3f);
    EXPECT_FLOAT_EQ(CurrentLightSlots[2].color[2], 0.3f);

    // Slot 0 still holds act 0's scale of 0.1, so finding 0.3 afterwards proves the reload for act
    // 1.
    CurrentLevel = 2, CurrentAct = 1;
    ApplyLightSet(3);
    // The 3 passed in reads back as 1, while the slots are refilled and no light goes to the
    // device.
    EXPECT_EQ(LightSetWord, 1u);
    EXPECT_FLOAT_EQ(CurrentLightSlots[0].diffuseScale, 0.3f);
    EXPECT_EQ(dev.count(CallKind::SetLight), 0u);
}

TEST_F(StageLights, SlotLightsReachTheDevice) {
    CurrentLevel = 2, CurrentAct = 0;
    ApplyLightSet(0);
    EXPECT_EQ(LightSetWord, 0u);
    EXPECT_TRUE(dev.getLightEnable(0));
    EXPECT_TRUE(dev.getLightEnable(1));
    // Act 0 of level 2 has rows for slots 0 and 1 only.
    EXPECT_FALSE(dev.getLightEnable(2));
    const Light l = dev.getLight(1);
    EXPECT_FLOAT_EQ(l.diffuse.r, 0.2f); // colour x diffuse scale
    EXPECT_FLOAT_EQ(l.direction.y, -1.0f);
    EXPECT_EQ(dev.getRenderState(RenderState::Ambient), 0u);
}

TEST_F(StageLights, LightTaskLendsSlotThreeUntilTheActChanges) {
    // The fixture sets up neither the heap nor the task system, and tasks need both.
    InitGameHeap();
    InitTaskSystem();
    const LightTaskRecord record{kLightTypeOn | kLightTypeAmbient, 0.9f, 2.0f, 0.4f, 0, 1, 0.5f, 0.25f,
                                 {0, 0, 10}, {1, 0, 0}};
    CurrentLevel = 2, CurrentAct = 0;
    SetStageLight(2, 0);
    Task* parent = CreateTask(kTaskWork, 1, NullFunction);
    ASSERT_NE(parent, nullptr);
    parent->work->position = {1, 2, 3};
    parent->work->rotation.y = 0x4000; // a quarter turn about Y
    Task* light = CreateLightTask(parent, 7, &record);
    ASSERT_NE(light, nullptr);
    // The record's offset (0, 0, 10) is turned with the parent and added to its place: x = 1 + 10
    // x 1 = 11, and z stays 3 + 10 x 0 = 3.
    EXPECT_NEAR(light->work->position.x, 1.0f + 10.0f * kvSin(0x4000), 1e-4f);
    EXPECT_NEAR(light->work->position.z, 3.0f, 1e-4f);

    // The slot is checked only after the task has run once, since the run is what fills it.
    RunChildTasks(parent);
    const LightSlotRecord& s = CurrentLightSlots[3];
    EXPECT_TRUE(s.flags & kLightOn);
    EXPECT_FLOAT_EQ(s.diffuseScale, 2.0f);
    EXPECT_FLOAT_EQ(s.ambient[1], 0.4f);
    EXPECT_FLOAT_EQ(s.specular, 0.0f); // the type does not make specular settable
    EXPECT_FLOAT_EQ(s.color[2], 0.25f);
    // The direction is the record's own: the parent's quarter turn moved the light's place but did
    // not turn this.
    EXPECT_FLOAT_EQ(s.direction.x, 1.0f);

    // The lent light reaches the device with the slot lights.
    ApplyLightSet(0);
    // Level 2 has no row for slot 3, yet applying the set must leave the lent light on.
    EXPECT_TRUE(CurrentLightSlots[3].flags & kLightOn);
    EXPECT_TRUE(dev.getLightEnable(3));
    EXPECT_FLOAT_EQ(dev.getLight(3).diffuse.b, 0.5f); // colour 0.25 x diffuse scale 2
    EXPECT_FLOAT_EQ(dev.getLight(3).direction.x, 1.0f);

    RunChildTasks(parent);
    EXPECT_EQ(light->work->mode, 1); // same level and act: it stays
    // The next act's lights take the slot back.
    LoadStageLights(2, 1);
    ApplyLightSet(0);
    EXPECT_FALSE(CurrentLightSlots[3].flags & kLightOn);
    EXPECT_FALSE(dev.getLightEnable(3));
    // The task compares against the current act, so it ends its loan only once this changes, not
    // when the lights were loaded.
    CurrentAct = 1;
    RunChildTasks(parent);
    EXPECT_EQ(light->work->mode, 2);
    // Mode 2 is not yet removal; after two more passes the task has left its parent's list.
    RunChildTasks(parent);
    RunChildTasks(parent);
    EXPECT_EQ(parent->firstChild, nullptr);
}

TEST_F(StageLights, PalettesBlendAndDarken) {
    for (LightPaletteEntry& e : LightPalettes[0]) e = {0xFF204080, 0xFF000000};
    for (LightPaletteEntry& e : LightPalettes[1]) e = {0xFF000000, 0xFFFFFFFF};
    // The target comes first, then the two sources. Half of 0x20, 0x40, 0x80 is 0x10, 0x20, 0x40,
    // and half of 0xFF is 127.5, cut to 0x7F.
    BlendLightPalettes(2, 0, 1, 0.5f);
    EXPECT_EQ(LightPalettes[2][7].color, 0xFF102040u);
    EXPECT_EQ(LightPalettes[2][7].second, 0xFF7F7F7Fu);
    // Halves the colour channels in place and keeps alpha, so it has to follow the blend that
    // reads palette 0.
    DarkenLightPalette(0);
    EXPECT_EQ(LightPalettes[0][0].color, 0xFF102040u);
    EXPECT_EQ(LightPalettes[0][0].second, 0xFF000000u);
    FillLightPalette(1, 0x12345678, 3);
    EXPECT_EQ(LightPalettes[2][255].second, 0x12345678u);
    EXPECT_EQ(LightPalettes[0][255].second, 0xFF000000u);
    CopyLightPalette(3, 2);
    EXPECT_EQ(LightPalettes[3][9].color, LightPalettes[2][9].color);
    BlendLightPalettes(10, 0, 1, 0.5f); // no such slot: nothing
}

// A face turned to the main light of a light set, drawn through the OpenGL
// device: ambient plus diffuse times the cosine, with the material's 0-255
// channels scaled by the mesh callback.
TEST(StageLightPixels, ModelLitByALightSet) {
    constexpr uint32_t kW = 64, kH = 48;
    SDL_Window* window = test_support::createGlTestWindow("light pixels", kW, kH);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    std::unique_ptr<GlDevice> dev = GlDevice::create(window, kW, kH);
    ASSERT_NE(dev, nullptr) << "no OpenGL 3.3 core context";
    kvSetDevice(dev.get());
    kvDevSetDefaultRenderStates();
    kvDevSetDefaultTextureStates();
    kvDevSetDefaultLights();
    Matrix stack[4];
    test_support::MatrixStackGuard stackGuard;
    kvInitMatrixStack(stack, 4, 0);
    kvDevSetProjection(1.5707964f, 1.0f, 1000.0f);

    std::vector<LightSetRecord> sets = {set(5, 0, 0, 3, 4.0f), set(255, 0, 0, 0, 0.0f)};
    LightSetRecord* savedSets = LightSetTable;
    LightSetTable = sets.data();
    LogicPassesLeft = 0;
    CurrentLevel = 5, CurrentAct = 0;
    ApplyLightSet(2);
    dev->setRenderState(RenderState::Ambient, 0); // no global ambient: the light set's alone
    Material m;
    m.diffuse = m.ambient = {255.0f, 128.0f, 64.0f, 255.0f};
    dev->setMaterial(m);
    // Works on the material already set on the device, so it comes after setMaterial; it also
    // brings in the light set's power.
    MeshMaterialCallback();
    EXPECT_FLOAT_EQ(dev->getMaterial().power, 4.0f);

    // A square facing the camera 10 ahead; the light shines straight at it.
    struct V {
        // With a 90 degree view the half extent at depth 10 is 10, so a square of half size 5
        // surely covers the middle pixel.
        float x, y, z, nx, ny, nz;
    } v[4] = {{-5, -5, 10, 0, 0, -1}, {5, -5, 10, 0, 0, -1}, {-5, 5, 10, 0, 0, -1}, {5, 5, 10, 0, 0, -1}};
    dev->beginScene();
    dev->clear(clearflag::Target | clearflag::ZBuffer, 0xFF000000, 1.0f, 0);
    // Without culling, the winding of the strip's corners does not matter.
    dev->setRenderState(RenderState::CullMode, cull::None);
    dev->setVertexShader(fvf::Xyz | fvf::Normal);
    dev->drawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof(V));
    dev->endScene();
    std::vector<uint32_t> image(kW * kH);
    ASSERT_TRUE(dev->readPixels(0, 0, kW, kH, image.data()));
    const uint32_t p = image[24 * kW + 32];
    // lit = material x (light ambient + light diffuse x N.L), N.L = 1.
    EXPECT_NEAR(int((p >> 16) & 255), 255.0f * (0.2f + 0.6f), 2);
    EXPECT_NEAR(int((p >> 8) & 255), 128.0f * (0.1f + 0.6f), 2);
    EXPECT_NEAR(int(p & 255), 64.0f * (0.0f + 0.6f), 2);

    LightSetTable = savedSets;
    kvSetDevice(nullptr);
    // The device is freed after the global pointer is cleared and before the window it was created
    // on.
    dev.reset();
    SDL_DestroyWindow(window);
}

} // namespace
