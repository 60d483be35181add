// The city's set pieces as the field's level routine starts them with each
// act: the materials by time of day, the texture assignments, the sea and
// the pool, Jackorra's neon front and the sign lamps.
#include <gtest/gtest.h>

#include "core/draw/stand_in_models.h"
#include "core/flow/game_state.h"
#include "core/flow/main_loop.h"
#include "core/flow/save/save_file.h"
#include "core/flow/stage.h"
#include "core/flow/story/story.h"
#include "core/flow/story/story_state.h"
#include "core/draw/model_drawers.h"
#include "core/ids.h"
#include "core/load/files.h"
#include "core/settings.h"
#include "core/task.h"
#include "fields/field_control.h"
#include "fields/vellgrove/city_scenery.h"
#include "objects/effects/strips_beams.h"
#include "platform/kv/model.h"
#include "support/late_draw_fixture.h"
#include "support/test_temp_folder.h"

namespace {

using host::gfx::CallKind;
using host::gfx::PrimitiveType;

constexpr uint32_t kSelfLit = kMatNoLighting;

class VellgroveSetPiecesTest : public test_support::LateDrawFixture {
  protected:
    void SetUp() override {
        LateDrawFixture::SetUp();
        folder_.enter();
        ResetSaveFileSelection();
        SaveFiles.noFile = 1;
        CreateNewSaveData();
        ResetGameProgress();
        GameMode = GameModeId::StoryStage;
        SetCurrentCharacter(Character::Zibex);
        ResetPlayState();
        StoryStates[0] = {};
        CurrentStoryState = &StoryStates[0];
        Settings.clipLevel = 0;
        saved_ = VellgroveSetPieces;
        SegmentChainSlots[0] = SegmentChainSlots[1] = {};
    }
    void TearDown() override {
        DestroyAllTasks();
        FreeFieldMessageBuffer();
        VellgroveSetPieces = saved_;
        CurrentStoryState = nullptr;
        SetEntrance(0);
        LateDrawFixture::TearDown();
    }
    static void Start(int act, int time, int level = Level::VellgroveFirst) {
        SetFieldTimeOfDay(static_cast<uint8_t>(time));
        SetLevelAndAct(static_cast<uint8_t>(level), static_cast<uint8_t>(act));
        SetEntrance(0);
        LoadStageResources();
        StartLevel();
        GameState = PlayState::Play;
    }
    // A fresh start of the act; the level task sets the act up on its
    // second pass, and what it starts has had its first pass after the third.
    void Restart(int act, int time, int level = Level::VellgroveFirst) {
        DestroyAllTasks();
        FreeFieldMessageBuffer();
        Start(act, time, level);
        Frames(3);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            FlushLateDraw();
            dev.clearCalls();
            RunAllTasks();
        }
        FlushLateDraw();
    }
    size_t Primitives() const {
        size_t n = 0;
        for (CallKind k : {CallKind::DrawPrimitive, CallKind::DrawIndexedPrimitive, CallKind::DrawPrimitiveUP,
                           CallKind::DrawIndexedPrimitiveUP})
            n += dev.count(k);
        return n;
    }
    static Task* Find(SetPiece kind) {
        Task* t = nullptr;
        return FindSetPieces(kind, &t, 1) == 1 ? t : nullptr;
    }
    static int Count(SetPiece kind) {
        Task* t[8];
        return FindSetPieces(kind, t, 8);
    }
    int StripsOf(int squares) const {
        int n = 0;
        for (const auto& c : dev.callsOf(CallKind::DrawPrimitiveUP)) {
            n += c.a[0] == static_cast<uint32_t>(PrimitiveType::TriangleStrip) &&
                 c.a[1] == static_cast<uint32_t>(4 * squares - 2);
        }
        return n;
    }
    // A node whose model has materials showing the given textures.
    static ObjectNode* Tree(std::initializer_list<uint32_t> textures) {
        ObjectNode* n = stand_in::Node(
            stand_in::Box({{0, 1, 0}, {1, 1, 1}}, 0xFF808080, static_cast<int>(textures.size())));
        int i = 0;
        for (uint32_t t : textures)
            Materials(n)[i++].texture = t;
        return n;
    }
    static ModelMaterial* Materials(ObjectNode* n) { return static_cast<Model*>(n->model)->materials; }
    TempFolder folder_;
    VellgroveSetPieceData saved_{};
};

// Each act's table sets the material to its column for the time of day; a
// time of day outside 0-2 leaves every material as it was.
TEST_F(VellgroveSetPiecesTest, TheActsMaterialsTakeTheTimeOfDaysTexture) {
    ObjectNode* one = Tree({900, 900});
    ObjectNode* three = Tree({900, 900});
    ObjectNode* four = Tree({900, 900});
    VellgroveSetPieces.act1[0] = {one, 1, {11, 12, 13}};
    VellgroveSetPieces.act3[0] = {three, 0, {31, 32, 33}};
    VellgroveSetPieces.act4[0] = {four, 1, {41, 42, 43}};
    struct Case {
        int act;
        ObjectNode* tree;
        int material;
    };
    for (const Case c : {Case{1, one, 1}, Case{3, three, 0}, Case{4, four, 1}}) {
        const MaterialTexture& e = c.act == 1   ? VellgroveSetPieces.act1[0]
                                   : c.act == 3 ? VellgroveSetPieces.act3[0]
                                                : VellgroveSetPieces.act4[0];
        for (int time : {0, 1, 2, 3}) {
            for (int i = 0; i < 2; ++i)
                Materials(c.tree)[i].texture = 900;
            Restart(c.act, time);
            const uint32_t want = time <= 2 ? e.textures[time] : 900;
            EXPECT_EQ(Materials(c.tree)[c.material].texture, want) << "act " << c.act << " time " << time;
            EXPECT_EQ(Materials(c.tree)[1 - c.material].texture, 900u) << "another material, act " << c.act;
        }
    }
}

// Act 3's night lights: at night the materials showing the pair's texture
// are drawn self-lit, by day they are not; other materials keep their bit.
TEST_F(VellgroveSetPiecesTest, TheNightLightsSwitchOnlyTheirTexturesMaterials) {
    ObjectNode* root = Tree({5, 6});
    root->child = Tree({6});
    for (NightLight& n : VellgroveSetPieces.nightLights)
        n = {root, 6};
    Materials(root)[0].attributes |= kSelfLit; // texture 5: not a night light
    struct Case {
        int act, time;
        bool lit;
    };
    for (const Case c :
         {Case{3, 2, true}, Case{3, 0, false}, Case{3, 1, false}, Case{4, 2, false}, Case{3, 3, false}}) {
        Materials(root)[1].attributes &= ~kSelfLit;
        Materials(root->child)[0].attributes &= ~kSelfLit;
        Restart(c.act, c.time);
        EXPECT_EQ((Materials(root)[1].attributes & kSelfLit) != 0, c.lit)
            << "act " << c.act << " time " << c.time;
        EXPECT_EQ((Materials(root->child)[0].attributes & kSelfLit) != 0, c.lit)
            << "the child, time " << c.time;
        EXPECT_NE(Materials(root)[0].attributes & kSelfLit, 0u) << "texture 5 untouched, time " << c.time;
    }
    // Morning after a night: the lights go out.
    Restart(3, 2);
    Restart(3, 0);
    EXPECT_EQ(Materials(root)[1].attributes & kSelfLit, 0u);
}

// Act 2 runs assignment 0, act 3 assignments 1-3: with one frame each they
// write their first texture on every step, display-only frames included;
// leaving the act ends them.
TEST_F(VellgroveSetPiecesTest, TextureAssignmentsWriteTheirFirstTextureUntilTheActEnds) {
    ObjectNode* trees[7];
    for (int r = 0; r < 7; ++r) {
        trees[r] = Tree({0, 0, 0});
        VellgroveSetPieces.assignmentEntries[r][0] = {trees[r], 2, {0, 2, 0}};
    }
    struct Case {
        int act;
        std::initializer_list<int> records;
        std::initializer_list<uint32_t> firsts;
    };
    for (const Case& c :
         {Case{2, {0}, {46}}, Case{3, {1, 2, 3}, {159, 37, 38}}, Case{4, {4, 5, 6}, {1, 1, 1}}}) {
        Restart(c.act, 0);
        EXPECT_EQ(Count(SetPiece::TextureAssignment), static_cast<int>(c.records.size())) << "act " << c.act;
        for (int step = 0; step < 6; ++step) {
            for (int r : c.records)
                Materials(trees[r])[0].texture = Materials(trees[r])[2].texture = 999;
            Frames(1);
            auto first = c.firsts.begin();
            for (int r : c.records) {
                EXPECT_EQ(Materials(trees[r])[0].texture, *first) << "record " << r << " step " << step;
                EXPECT_EQ(Materials(trees[r])[2].texture, *first) << "record " << r << " step " << step;
                EXPECT_EQ(Materials(trees[r])[1].texture, 0u) << "an unlisted material, record " << r;
                ++first;
            }
        }
    }
    SetLevelAndAct(Level::VellgroveFirst, 2);
    Frames(1);
    EXPECT_EQ(Count(SetPiece::TextureAssignment), 0);
}

// The sea and the pool: 50 strips of 35 squares of 64 and the act's pool,
// each drawn as two layers, in level 26's acts 3 and 4 only.
TEST_F(VellgroveSetPiecesTest, TheSeaAndThePoolAreLaidAndDrawnInActsThreeAndFour) {
    struct Case {
        int level, act;
        int sea, pool, poolSquares, poolCopies;
        Vec3 seaOrigin;
    };
    for (const Case c : {Case{Level::VellgroveFirst, 3, 2 * 50, 2 * 16, 16, 16, {-1500, -19, 1660}},
                         Case{Level::VellgroveFirst, 4, 2 * 50, 2 * 20, 10, 20, {-2000, -16, 1500}},
                         Case{Level::VellgroveFirst, 2, 0, 0, 16, 16, {0, 0, 0}},
                         Case{Level::VellgroveFirst + 1, 3, 0, 0, 16, 16, {-1500, -19, 1660}}}) {
        SegmentChainSlots[0] = SegmentChainSlots[1] = {};
        Restart(c.act, 0, c.level);
        Frames(3);
        EXPECT_EQ(StripsOf(35), c.sea) << "level " << c.level << " act " << c.act;
        EXPECT_EQ(StripsOf(c.poolSquares), c.pool) << "level " << c.level << " act " << c.act;
        if (c.act == 2) continue;
        EXPECT_FLOAT_EQ(SegmentChainSlots[0].origin.x, c.seaOrigin.x);
        EXPECT_FLOAT_EQ(SegmentChainSlots[0].origin.y, c.seaOrigin.y);
        EXPECT_FLOAT_EQ(SegmentChainSlots[0].origin.z, c.seaOrigin.z);
        EXPECT_EQ(SegmentChainSlots[1].strips, c.poolCopies);
        EXPECT_FLOAT_EQ(SegmentChainVertices[0][4 * 34 + 3].z, 35 * 64.0f); // the sea's far end
    }
}

class JackorraNeonTest : public VellgroveSetPiecesTest {
  protected:
    void SetUp() override {
        VellgroveSetPiecesTest::SetUp();
        VellgroveSetPieceData& d = VellgroveSetPieces;
        d.neonSign = Tree({1, 2});
        d.facades[0] = stand_in::Node(stand_in::Band({{0, 0, 0}, {4, 1, 40}}, 0xFFFF40A0, 24));
        d.facades[1] = Tree({3});
        d.facades[2] = stand_in::Node(stand_in::Band({{0, 0, 0}, {4, 1, 40}}, 0xFF40A0FF, 32));
        d.lampBoard = Tree({4});
        ObjectNode** next = &d.lampBoard->child;
        for (int i = 0; i < kNeonLamps; ++i) {
            *next = Tree({5});
            (*next)->position = {static_cast<float>(4 * i), 0, 0};
            next = &(*next)->sibling;
        }
        Materials(d.neonSign)[0].attributes |= kSelfLit;
    }
    static int Lit() {
        int n = 0;
        for (uint8_t l : NeonLampLit)
            n += l;
        return n;
    }
    static int16_t BandV(int facade) {
        return static_cast<Model*>(VellgroveSetPieces.facades[facade]->model)->meshes[0].uvs[1];
    }
};

// By day the five objects lose the self-lit bit and no lamp board runs; at
// night the facades are self-lit, the sign and the board are not (the board
// clears its own when it starts).
TEST_F(JackorraNeonTest, NightLightsTheFacadesAndStartsTheLampBoard) {
    const VellgroveSetPieceData& d = VellgroveSetPieces;
    for (int time : {0, 2}) {
        for (ObjectNode* f : d.facades)
            static_cast<Model*>(f->model)->materials[0].attributes |= kSelfLit;
        Restart(1, time);
        Frames(2);
        Task* neon = Find(SetPiece::JackorraNeon);
        ASSERT_NE(neon, nullptr) << "time " << time;
        EXPECT_EQ(neon->firstChild != nullptr, time == 2) << "the lamp board, time " << time;
        EXPECT_EQ(Materials(d.neonSign)[0].attributes & kSelfLit, 0u);
        for (ObjectNode* f : d.facades)
            EXPECT_EQ((static_cast<Model*>(f->model)->materials[0].attributes & kSelfLit) != 0, time == 2)
                << time;
        EXPECT_EQ(Materials(d.lampBoard)[0].attributes & kSelfLit, 0u) << "time " << time;
    }
    Restart(2, 2);
    EXPECT_EQ(Find(SetPiece::JackorraNeon), nullptr) << "act 2 has no neon";
}

// The sign blinks each half second for 360 frames, then stays lit while the
// first two bands run for 360; the third band runs all the time.
TEST_F(JackorraNeonTest, TheSignBlinksThenTheBandsRun) {
    Restart(1, 2);
    Task* neon = Find(SetPiece::JackorraNeon);
    ASSERT_NE(neon, nullptr);
    const int16_t a0 = BandV(0), c0 = BandV(2);
    struct Step {
        int frame;
        uint8_t mode, blink;
    };
    // Frames counted from the neon's start: its counter, until mode 1.
    int frame = NeonStateOf(neon)->counter;
    ASSERT_LT(frame, 29);
    for (const Step s : {Step{29, 0, 0}, Step{30, 0, 1}, Step{59, 0, 1}, Step{60, 0, 0}, Step{359, 0, 1}, Step{360, 0, 0},
                         Step{361, 1, 0}, Step{400, 1, 0}, Step{721, 0, 0}, Step{751, 0, 1}}) {
        Frames(s.frame - frame);
        frame = s.frame;
        EXPECT_EQ(NeonStateOf(neon)->mode, s.mode) << "frame " << frame;
        EXPECT_EQ(NeonStateOf(neon)->blink, s.blink) << "frame " << frame;
        if (frame == 360) {
            EXPECT_EQ(BandV(0), a0) << "the first band waits for mode 1";
            EXPECT_NE(BandV(2), c0) << "the third band runs in mode 0";
        }
        if (frame == 400) EXPECT_NE(BandV(0), a0) << "the first band runs in mode 1";
    }
}

// The board chases every third lamp for 800 frames, then wipes: lit left to
// right, out left to right, lit right to left, out right to left, a lamp
// each 6 frames; then it chases again.
TEST_F(JackorraNeonTest, TheLampBoardChasesThenWipes) {
    Restart(1, 2);
    Task* neon = Find(SetPiece::JackorraNeon);
    ASSERT_NE(neon, nullptr);
    Task* board = neon->firstChild;
    ASSERT_NE(board, nullptr);
    ASSERT_LT(LampBoardStateOf(board)->counter, 10);
    Frames(10 - LampBoardStateOf(board)->counter);
    for (int i = 0; i < kNeonLamps; ++i)
        EXPECT_EQ(NeonLampLit[i], (1 + i) % 3 == 0 ? 1 : 0) << "lamp " << i;
    Frames(10);
    for (int i = 0; i < kNeonLamps; ++i)
        EXPECT_EQ(NeonLampLit[i], (2 + i) % 3 == 0 ? 1 : 0) << "lamp " << i;
    Frames(780);
    EXPECT_EQ(LampBoardStateOf(board)->mode, 1);
    EXPECT_EQ(Lit(), 0);
    Frames(6 * 3);
    EXPECT_EQ(Lit(), 3);
    EXPECT_TRUE(NeonLampLit[0] && NeonLampLit[2] && !NeonLampLit[3]) << "lit from the left";
    Frames(6 * 7);
    EXPECT_EQ(Lit(), 10);
    Frames(6 * 4);
    EXPECT_EQ(Lit(), 6);
    EXPECT_TRUE(!NeonLampLit[3] && NeonLampLit[4]) << "put out from the left";
    Frames(6 * 6);
    EXPECT_EQ(Lit(), 0);
    Frames(6 * 2);
    EXPECT_TRUE(NeonLampLit[9] && NeonLampLit[8] && !NeonLampLit[7]) << "lit from the right";
    Frames(6 * 8 + 6 * 10);
    EXPECT_EQ(Lit(), 0);
    EXPECT_EQ(LampBoardStateOf(board)->mode, 0) << "back to the chase";
}

// Leaving act 1 ends the neon and its board on the next frame, even at
// night.
TEST_F(JackorraNeonTest, LeavingActOneEndsTheNeonOnItsNextFrame) {
    Restart(1, 2);
    Frames(5);
    ASSERT_NE(Find(SetPiece::JackorraNeon), nullptr);
    SetLevelAndAct(Level::VellgroveFirst, 2);
    Frames(1);
    EXPECT_EQ(Find(SetPiece::JackorraNeon), nullptr);
}

// Act 5's sign lamps: 70 frames of lamp 1 with texture 10, then 70 of lamp 2
// with texture 12, each drawn at 29 places.
TEST_F(VellgroveSetPiecesTest, TheSignLampsAlternateEverySeventyFrames) {
    ObjectNode* lamps[2] = {Tree({0}), Tree({0})};
    VellgroveSetPieces.signLamps[0] = lamps[0];
    VellgroveSetPieces.signLamps[1] = lamps[1];
    // The primitives one draw of a lamp's model sends to the device.
    Frames(1);
    const size_t before = Primitives();
    DrawModel(static_cast<Model*>(lamps[0]->model));
    const size_t perLamp = Primitives() - before;
    ASSERT_GT(perLamp, 0u);

    Restart(5, 0);
    Task* signs = Find(SetPiece::SignLamps);
    ASSERT_NE(signs, nullptr);
    struct Step {
        int frame;
        uint8_t phase;
    };
    // Frames counted from the lamps' start.
    int frame = SignLampStateOf(signs)->counter;
    ASSERT_LT(frame, 69);
    for (const Step s : {Step{69, 0}, Step{70, 1}, Step{139, 1}, Step{140, 0}, Step{141, 0}}) {
        Frames(s.frame - frame);
        frame = s.frame;
        EXPECT_EQ(SignLampStateOf(signs)->phase, s.phase) << "frame " << frame;
        EXPECT_EQ(Materials(lamps[s.phase])[0].texture, s.phase == 0 ? 10u : 12u) << "frame " << frame;
    }
    // The frame's draws with the lamps, and without: 29 lamps' worth apart.
    const size_t with = Primitives();
    VellgroveSetPieces.signLamps[0] = VellgroveSetPieces.signLamps[1] = nullptr;
    Frames(1);
    EXPECT_EQ(with - Primitives(), 29 * perLamp);
    Restart(4, 0);
    EXPECT_EQ(Find(SetPiece::SignLamps), nullptr) << "act 4 has no sign lamps";
}

} // namespace
