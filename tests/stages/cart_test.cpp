// The rideable cart on a flat test track: top speed by rings, steering and
// the drift entry, damage, boarding, the wreck, the panels and the stopper.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/draw/drawing.h"
#include "core/flow/game_state.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "frontend/hud/counters.h"
#include "host/gfx/recording_device.h"
#include "platform/kv/device.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/mesh_draw.h"
#include "platform/kv/model.h"
#include "platform/kv/polygon_buffers.h"
#include "objects/object_descriptors.h"
#include "player/collision/check_pass.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "player/land/land_table.h"
#include "player/player_requests.h"
#include "player/player_slots.h"
#include "stages/common/box_models.h"
#include "stages/lumifair/cart/cart.h"
#include "stages/lumifair/stage_data.h"
#include "stages/stage_object_fixture.h"
#include "tests/player/land_fixture.h"

namespace {

class CartTest : public StageObjectTest {
protected:
    void SetUp() override {
        StageObjectTest::SetUp();
        ResetLandState();
        ResetGroundCollisionCache();
        ResetGroundGatherRadius();
        BuildLand();
        LandManager.current = land_.Table();
        LandManager.collisionSwitch = 1;
        CameraView = &camera_;
        UpdateGroundCollisionCache();
        CurrentLevel = Level::Lumitrack;
        CurrentAct = 0;
        CartState = {};
        CartRoutes[0] = {nullptr, 0};
        CartRaceWalls = nullptr;
        ResetRings();
        PlayerPads[0] = {};
        SetCurrentCharacterOnly(Character::Zibex);
        CartParams[0][kCartRideHeight] = 9.0f;
    }
    void TearDown() override {
        CameraView = nullptr;
        ResetGroundGatherRadius();
        PlayerPads[0] = {};
        CartState = {};
        ResetCollisionLists();
        ResetLandState();
        ResetGroundCollisionCache();
        StageObjectTest::TearDown();
    }

    // A flat strip of tiles along +z, far enough for a run at top speed.
    virtual void BuildLand() {
        for (float z = -1000.0f; z < 40000.0f; z += kTile) {
            for (float x = -400.0f; x < 400.0f; x += kTile) {
                land_.Piece(land_.Node(land_.Strip({{x, 0, z}, {x, 0, z + kTile}, {x + kTile, 0, z}, {x + kTile, 0, z + kTile}}, false)), kLandSolid);
            }
        }
    }
    // A cart placed by the set file: its three parameters, then its set-up pass.
    Task* PlaceCart(Vec3 at, float decal = 0, float start = 1, float variant = 0) {
        Task* t = CreateTask(0x0F, 3, CartMain);
        t->work->position = at;
        t->work->scale = {decal, start, variant};
        CartMain(t);
        return t;
    }
    // The player sits in the cart.
    Task* DrivenCart(Vec3 at) {
        Task* t = PlaceCart(at);
        t->work->mode = kCartDriving;
        t->work->rotation.y = 0;
        CartState.driven = t;
        player_->work->position = at;
        return t;
    }
    // The camera follows the cart and the land around it is gathered.
    void Frame(Task* cart) {
        camera_.position = cart->work->position;
        UpdateGroundCollisionCache();
        CartMain(cart);
    }
    static float Speed(const CartWork* cw) {
        const Vec3& v = cw->velocity;
        return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    }

    static constexpr float kTile = 100.0f;
    LandBuilder land_;
    TaskWork camera_{};
};

// Each ring counts one hundredth of the way from the empty to the full top speed, up to 99.
TEST_F(CartTest, TopSpeedGrowsWithRingsUpTo99) {
    struct Case {
        int rings;
        float top;
    } cases[] = {{0, 9.95f}, {50, 9.95f + (20.0f - 9.95f) * 0.5f}, {99, 9.95f + (20.0f - 9.95f) * 0.99f},
                 {150, 9.95f + (20.0f - 9.95f) * 0.99f}};
    for (const Case& c : cases) EXPECT_NEAR(CartTopSpeed(static_cast<uint32_t>(c.rings)), c.top, 1e-4f) << c.rings;
}

TEST_F(CartTest, HeldAcceleratorOnAFlatTrackSettlesAtTheTopSpeedOfTheRings) {
    for (int rings : {0, 50, 99}) {
        ResetRings();
        AddRings(static_cast<int16_t>(rings));
        Task* cart = DrivenCart({0, 9, 0});
        CartWork* cw = CartWorkOf(cart);
        PlayerPads[0].held = kCartAccelerator;
        const float top = CartTopSpeed(static_cast<uint32_t>(rings));
        for (int f = 0; f < 2500; ++f) Frame(cart);
        // The pedal pushes only while below the top speed: the cart hovers just above it.
        EXPECT_GE(Speed(cw), top - 0.01f) << rings;
        EXPECT_LE(Speed(cw), top + CartParam(kCartAcceleration)) << rings;
        // It rides at its height over the flat ground and does not leave it.
        EXPECT_NEAR(cart->work->position.y, 9.0f, 1.6f) << rings;
        EXPECT_FALSE(cw->flags & kCartAirborne) << rings;
        // Straight ahead: all of the speed is along the heading.
        EXPECT_NEAR(std::fabs(cw->velocity.x) + std::fabs(cw->velocity.z), Speed(cw), 0.05f) << rings;
        // The driver sits in the cart all the way.
        EXPECT_EQ(player_->work->position.x, cart->work->position.x);
        EXPECT_EQ(player_->work->position.z, cart->work->position.z);
        FreeTask(cart);
        CartState.driven = nullptr;
    }
}

// The race's boost goes to the cart running now, and to no cart once it is gone.
TEST_F(CartTest, AFreedCartIsNoLongerTheOneRunning) {
    Task* cart = PlaceCart({0, 9, 0});
    CartWork* cw = CartWorkOf(cart);
    ASSERT_NE(cw, nullptr);
    EXPECT_EQ(CartState.current, cw);
    SetCartBoost(2.0f);
    EXPECT_EQ(cw->boost, 2.0f);
    DestroyTask(cart);
    EXPECT_EQ(CartState.current, nullptr);
    SetCartBoost(3.0f); // writes nowhere
}

TEST_F(CartTest, ReleasingBothPedalsDoublesTheTurn) {
    // Full stick right for Zibex: 2 degrees a frame, halved on level ground.
    const int32_t s = 127 * 256;
    const int32_t t = static_cast<int32_t>(static_cast<float>(s) * 2.0f * 3.125e-5f * 65536.0f / 360.0f);
    const int32_t turn = static_cast<int32_t>(static_cast<float>(t) * 0.5f);
    EXPECT_EQ(CartTurnAmount(s, 0.0f), turn);
    struct Case {
        uint32_t held;
        int32_t turn;
    } cases[] = {{kCartAccelerator, turn}, {kCartBrake, turn}, {0, 2 * turn}};
    for (const Case& c : cases) {
        Task* cart = DrivenCart({0, 9, 0});
        CartWorkOf(cart)->velocity = {0.0f, 0.0f, 0.0f};
        PlayerPads[0].held = c.held;
        PlayerPads[0].x1 = 127;
        CartSteer(cart);
        EXPECT_EQ(cart->work->rotation.y, -c.turn) << c.held;
        FreeTask(cart);
    }
}

TEST_F(CartTest, DriftNeedsSpeedAndTheStickBeyond78ForThreeFrames) {
    struct Case {
        int8_t stick;
        float speed;
        bool drifts;
    } cases[] = {{100, 6.0f, true}, {-100, 6.0f, true}, {70, 6.0f, false}, {100, 3.5f, false}};
    for (const Case& c : cases) {
        Task* cart = DrivenCart({0, 9, 0});
        CartWork* cw = CartWorkOf(cart);
        PlayerPads[0].held = kCartAccelerator | 0x10000;
        PlayerPads[0].x1 = c.stick;
        int driftFrame = 0;
        for (int f = 1; f <= 6 && !driftFrame; ++f) {
            cw->velocity = {0.0f, 0.0f, c.speed};
            CartSteer(cart);
            if (cw->flags & kCartDrifting) driftFrame = f;
        }
        if (c.drifts) {
            // Entered on the first frame, held beyond the threshold for three more.
            EXPECT_EQ(driftFrame, 4) << int(c.stick);
            EXPECT_TRUE(cw->flags & (c.stick > 0 ? kCartDriftRight : kCartDriftLeft));
        } else {
            EXPECT_EQ(driftFrame, 0) << int(c.stick);
        }
        FreeTask(cart);
    }
}

TEST_F(CartTest, ADriftFallsBackWhenTheStickComesBackBeforeItTakes) {
    Task* cart = DrivenCart({0, 9, 0});
    CartWork* cw = CartWorkOf(cart);
    PlayerPads[0].held = kCartAccelerator | 0x20000;
    PlayerPads[0].x1 = 100;
    cw->velocity = {0.0f, 0.0f, 6.0f};
    CartSteer(cart);
    EXPECT_EQ(cw->driftState, 1);
    PlayerPads[0].x1 = 0;
    CartSteer(cart);
    EXPECT_EQ(cw->driftState, 0);
    EXPECT_FALSE(cw->flags & kCartDrifting);
}

TEST_F(CartTest, AStillCartBobsOnlyWhileDriven) {
    CurrentLevel = Level::Lumifair;
    Task* driven = DrivenCart({0, 9, 0});
    for (int f = 0; f < 90; ++f) Frame(driven);
    EXPECT_GT(CartWorkOf(driven)->bobHeight, 0.5f);
    FreeTask(driven);
    CartState.driven = nullptr;
    Task* parked = PlaceCart({0, 9, 0});
    for (int f = 0; f < 90; ++f) Frame(parked);
    EXPECT_EQ(CartWorkOf(parked)->bobHeight, 0.0f);
}

TEST_F(CartTest, PressedAgainstAWallTheBlockedAxisKeeps90PercentInTheRace) {
    // The race wall snaps the cart back onto its corner every frame.
    const CartRaceWall walls[] = {{100.0f, 9.0f, 100.0f, 1.0f, 0.0f, 1.0f}, {0, 0, 0, 0, 0, 0}};
    for (int level : {Level::Lumitrack, Level::Lumifair}) {
        CurrentLevel = level;
        CartRaceWalls = walls;
        Task* cart = DrivenCart({100.0f, 9.0f, 110.0f});
        CartWork* cw = CartWorkOf(cart);
        cw->velocity = {5.0f, 0.0f, 0.0f};
        cw->lastPosition = cart->work->position;
        // Straight along x into the blocked square: in the race it is held at x = 100.
        cart->work->rotation.y = 0x4000;
        CartMove(cart);
        if (level == Level::Lumitrack) {
            EXPECT_EQ(cart->work->position.x, 100.0f);
            EXPECT_EQ(cart->work->position.z, 100.0f);
            EXPECT_NEAR(cw->velocity.x, 0.9f * (5.0f - CartParam(kCartRollFriction)), 1e-4f);
        } else {
            EXPECT_NEAR(cart->work->position.x, 105.0f - CartParam(kCartRollFriction), 1e-4f);
        }
        FreeTask(cart);
        CartState.driven = nullptr;
    }
}

TEST_F(CartTest, RaceWallsOnlyBlockTheirOwnQuadrant) {
    const CartRaceWall walls[] = {{100.0f, 0.0f, 100.0f, -1.0f, 0.0f, 1.0f},
                                  {300.0f, 0.0f, 300.0f, 0.0f, 0.0f, 1.0f},
                                  {0, 0, 0, 0, 0, 0}};
    CartRaceWalls = walls;
    struct Case {
        Vec3 p;
        Vec3 out;
    } cases[] = {
        {{80.0f, 10.0f, 120.0f}, {100.0f, 10.0f, 100.0f}},  // inside: moved onto the corner
        {{120.0f, 10.0f, 120.0f}, {120.0f, 10.0f, 120.0f}}, // the other side in x
        {{80.0f, 10.0f, 80.0f}, {80.0f, 10.0f, 80.0f}},     // the other side in z
        {{80.0f, 60.0f, 120.0f}, {80.0f, 60.0f, 120.0f}},   // 50 or more above
        {{300.0f, 0.0f, 320.0f}, {300.0f, 0.0f, 320.0f}},   // a zero direction blocks nothing
    };
    for (const Case& c : cases) {
        Vec3 p = c.p;
        ClampCartToRaceWalls(&p);
        EXPECT_EQ(p.x, c.out.x);
        EXPECT_EQ(p.y, c.out.y);
        EXPECT_EQ(p.z, c.out.z);
    }
}

TEST_F(CartTest, SetUpReadsItsParametersAndTheRaceDecalOfTheCharacter) {
    struct Case {
        int level;
        uint32_t character;
        float decal, start, variant;
        float decalOut;
        int16_t texture;
        int8_t variantOut;
        int8_t mode;
    } cases[] = {
        {Level::Lumifair, Character::Zibex, 9, 1, 1, 0, 68, 1, kCartParked},
        {Level::Lumifair, Character::Zibex, -1, 0, 5, 6, 93, 0, kCartRoaming},
        {Level::Lumitrack, Character::Gub, 3, 1, 0, 3, 80, 1, kCartParked},
        {Level::Lumitrack, Character::Q702, 3, 1, 0, 3, 68, 2, kCartParked},
    };
    for (const Case& c : cases) {
        CurrentLevel = c.level;
        SetCurrentCharacterOnly(c.character);
        Task* cart = PlaceCart({0, 9, 0}, c.decal, c.start, c.variant);
        const CartWork* cw = CartWorkOf(cart);
        EXPECT_EQ(cart->work->scale.x, c.decalOut);
        EXPECT_EQ(cw->decalTexture, c.texture);
        EXPECT_EQ(cw->modelVariant, c.variantOut);
        EXPECT_EQ(cart->work->mode, c.mode);
        EXPECT_EQ(cart->work->spareByteA, kCartMarker);
        EXPECT_EQ(cw->hitPoints, 4);
        EXPECT_EQ((cw->flags & kCartEmpty) != 0, c.mode == kCartRoaming);
        EXPECT_EQ(cart->work->collision->entries[0].a,
                  c.character == Character::Gub || c.character == Character::Q702 ? 16.0f : 10.0f);
        FreeTask(cart);
    }
}

TEST_F(CartTest, NumberPlateShowsTheRingsOnlyWhileDriven) {
    uint16_t d[2];
    CartPlateDigits(150, true, d);
    EXPECT_EQ(d[0], CartDigitTextures[9]);
    EXPECT_EQ(d[1], CartDigitTextures[9]);
    CartPlateDigits(7, true, d);
    EXPECT_EQ(d[0], 95);
    EXPECT_EQ(d[1], 61);
    CartPlateDigits(42, false, d);
    EXPECT_EQ(d[0], kCartBlankDigit);
    EXPECT_EQ(d[1], kCartBlankDigit);
}

TEST_F(CartTest, AHurtDriverLosesRingsAndStunsTheCartOrWithNoRingsBurstsIt) {
    Task* cart = DrivenCart({0, 9, 0});
    CartWork* cw = CartWorkOf(cart);
    AddRings(10);
    cw->velocity = {4.0f, 0.0f, 0.0f};
    player_->work->flags |= kPlayerDamaged;
    CartMain(cart);
    EXPECT_EQ(cw->stunTimer, 240 - 0);
    EXPECT_EQ(GetRings(), 0);
    EXPECT_EQ(cw->hitPoints, 4);
    EXPECT_EQ(cart->work->mode, kCartDriving);
    // Hurt again inside the stun: nothing more is lost, even with no rings left.
    for (int f = 0; f < 100; ++f) CartMain(cart);
    EXPECT_EQ(cw->hitPoints, 4);
    EXPECT_EQ(cart->work->mode, kCartDriving);
    // After the stun a hurt with no rings bursts the cart and the driver leaves.
    for (int f = 0; f < 200 && cart->work->mode == kCartDriving; ++f) CartMain(cart);
    EXPECT_EQ(cw->hitPoints, 0);
    EXPECT_EQ(cart->work->mode, kCartWreck);
    EXPECT_EQ(CartState.driven, nullptr);
}

TEST_F(CartTest, AWreckScattersTenPiecesThatBounceComeToRestAndThenTheCartDies) {
    Task* cart = PlaceCart({0, 9, 0});
    CartWork* cw = CartWorkOf(cart);
    cw->hitPoints = 0;
    const Vec3 v = cw->velocity;
    CartMain(cart);
    ASSERT_EQ(cart->work->mode, kCartWreck);
    EXPECT_EQ(CartState.driven, nullptr);
    for (int i = 0; i < kCartPieceCount; ++i) {
        EXPECT_EQ(cw->piecePosition[i][0], cart->work->position.x);
        EXPECT_GE(cw->pieceVelocity[i][0], 0.5f * v.x - 2.0f);
        EXPECT_LT(cw->pieceVelocity[i][0], 0.5f * v.x + 2.0f);
        EXPECT_GE(cw->pieceVelocity[i][1], v.y * 0.5f);
        EXPECT_LT(cw->pieceVelocity[i][1], (4.0f + v.y) * 0.5f);
    }
    // Piece 0 hits the ground fast and bounces; piece 1 slowly and rests;
    // the others already rest.
    for (int i = 2; i < kCartPieceCount; ++i) cw->pieceRest[i] = 1;
    const float fast[3] = {1.0f, -0.3f, 0.2f}, slow[3] = {0.1f, -0.3f, 0.1f};
    for (int a = 0; a < 3; ++a) {
        cw->pieceVelocity[0][a] = fast[a];
        cw->pieceVelocity[1][a] = slow[a];
    }
    cw->piecePosition[0][1] = cw->piecePosition[1][1] = 0.1f;
    cw->pieceSpin[0][0] = 100;
    Frame(cart);
    EXPECT_EQ(cw->pieceRest[0], 0);
    EXPECT_FLOAT_EQ(cw->pieceVelocity[0][0], 0.5f);
    EXPECT_FLOAT_EQ(cw->pieceVelocity[0][1], (0.3f + 0.02f) * 0.5f);
    EXPECT_FLOAT_EQ(cw->pieceVelocity[0][2], 0.1f);
    EXPECT_EQ(cw->pieceSpin[0][0], 50);
    EXPECT_EQ(cw->piecePosition[0][1], 0.0f);
    EXPECT_EQ(cw->pieceRest[1], 1);
    // Once all ten rest the cart waits 180 frames and dies.
    cw->pieceRest[0] = 1;
    int frames = 0;
    while (cart->work->mode == kCartWreck && frames < 400) {
        Frame(cart);
        ++frames;
    }
    EXPECT_EQ(cart->work->mode, kCartDead);
    EXPECT_EQ(frames, 181);
}

TEST_F(CartTest, JumpingOntoARoamingCartParksItAndBouncesThePlayer) {
    Task* cart = PlaceCart({0, 9, 0}, 0, 0);
    ASSERT_EQ(cart->work->mode, kCartRoaming);
    CollisionInfo* c = cart->work->collision;
    c->hits[0] = {0, 0, player_->work};
    c->hitCount = 1;
    player_->work->flags = 0; // in the air
    CartMain(cart);
    EXPECT_EQ(cart->work->mode, kCartParked);
    EXPECT_FALSE(CartWorkOf(cart)->flags & kCartEmpty);
    EXPECT_EQ(CartWorkOf(cart)->chasePause, 240);
}

TEST_F(CartTest, BoardingSeatsThePlayerOrBouncesHimOffWhenTheCartMoved) {
    for (bool moved : {false, true}) {
        Task* cart = PlaceCart({0, 9, 0});
        cart->work->mode = kCartBoarding;
        player_->work->position = {30.0f, 9.0f, 0.0f};
        player_->work->collision = nullptr;
        for (int f = 0; f < 40 && cart->work->mode == kCartBoarding; ++f) {
            CartMain(cart);
            if (moved && f == 5) cart->work->position.x -= 20.0f;
        }
        if (moved) {
            EXPECT_EQ(cart->work->mode, kCartParked);
            EXPECT_EQ(CartWorkOf(cart)->collisionOffTimer, 30);
            EXPECT_EQ(CartState.driven, nullptr);
        } else {
            EXPECT_EQ(cart->work->mode, kCartDriving);
            EXPECT_EQ(CartState.driven, cart);
            EXPECT_EQ(CartWorkOf(cart)->seatTimer, 60u);
        }
        CartState.driven = nullptr;
        FreeTask(cart);
    }
}

TEST_F(CartTest, TheRaceStartPlacesTheCartAndJumpsThePlayerIn) {
    Task* cart = PlaceCart({0, 9, 0});
    for (int f = 0; f < 10 && cart->work->mode == kCartParked; ++f) Frame(cart);
    EXPECT_EQ(cart->work->mode, kCartBoarding) << int(CartWorkOf(cart)->startCounter);
    EXPECT_EQ(cart->work->rotation.y, 0xC000);
    EXPECT_NEAR(cart->work->position.x, 1513.0f, 0.1f);
    EXPECT_NEAR(cart->work->position.z, 74.0f, 0.1f);
}

TEST_F(CartTest, AfterTheRaceTheDriverStaysSeatedAndTheAutopilotDrives) {
    const Vec3 route[] = {{0, 0, 200}, {0, 0, 400}, {200, 0, 400}, {200, 0, 0}};
    CartRoutes[0] = {route, 4};
    Task* cart = DrivenCart({0, 9, 0});
    CartState.raceFinished = 1;
    CartMain(cart);
    EXPECT_EQ(cart->work->mode, kCartDrivingOn);
    for (int f = 0; f < 300; ++f) Frame(cart);
    // It heads for the route's points at no more than the autopilot's speed.
    EXPECT_GT(cart->work->position.z, 100.0f);
    EXPECT_LT(Speed(CartWorkOf(cart)), 7.0f + 0.1f);
    EXPECT_EQ(player_->work->position.z, cart->work->position.z);
}

TEST_F(CartTest, StartingAnAfterimageTrailTwiceMakesOneTrail) {
    StartCartAfterimages(0.5f);
    EXPECT_EQ(CartState.afterimageState, 2);
    Task* first = TaskListHeads[3];
    StartCartAfterimages(0.3f);
    EXPECT_EQ(TaskListHeads[3], first);
    // It runs 50 steps at 0.01 of fade each and then ends.
    int steps = 0;
    while (IsTaskLive(first) && first->exec == SpawnCartAfterimages && steps < 100) {
        SpawnCartAfterimages(first);
        ++steps;
    }
    EXPECT_NEAR(steps, 50, 1);
    EXPECT_EQ(CartState.afterimageState, 0);
}

// ---- display ----

// Models drawn through the recording device, for the display's tests.
class CartDrawTest : public CartTest {
protected:
    void SetUp() override {
        CartTest::SetUp();
        kvSetDevice(&dev_);
        kvDevCreatePolyBuffers(nullptr, 64);
        saved_ = CartModels;
        CartModels = {};
    }
    void TearDown() override {
        kvSetMeshDrawCallback(nullptr);
        CartModels = saved_;
        for (CartMaterialSet& m : CartMaterials) m = {};
        kvDevReleasePolyBuffers();
        kvSetDevice(nullptr);
        CartTest::TearDown();
    }
    // A body whose own material is a decal (two flag bits set on top), a
    // tens and a units plate and two wheels, as the level data marks them.
    ObjectNode* CartModel(ObjectNode** wheelA, ObjectNode** wheelB) {
        ObjectNode* body = box_models::BoxNode(6, 7, 10, 0x80000000u | kCartDecalTexture);
        ObjectNode* tens = box_models::BoxNode(1, 1, 1, kCartTensTexture);
        ObjectNode* units = box_models::BoxNode(1, 1, 1, kCartUnitsTexture);
        *wheelA = box_models::BoxNode(1, 4, 2, 3);
        *wheelB = box_models::BoxNode(1, 4, 2, 3);
        body->child = tens;
        tens->sibling = units;
        units->sibling = *wheelA;
        (*wheelA)->sibling = *wheelB;
        return body;
    }
    // Draws the cart as its afterimage does (no visibility test).
    void DrawAfterimage(Task* cart) {
        Task* image = CreateTask(kTaskWork, 4, NullFunction);
        image->work->objectPtr = cart;
        image->work->position = cart->work->position;
        image->work->workFloatA = 0.5f;
        CartAfterimageDisplay(image);
        DestroyTask(image);
    }
    static uint16_t Texture(const ModelMaterial* m) { return static_cast<uint16_t>(m->texture & 0xFFFF); }

    host::gfx::RecordingDevice dev_;
    CartModelSet saved_{};
};

int AlphaMeshes = 0, PlainMeshes = 0;

TEST_F(CartDrawTest, TheDecalsAndNumberPlateTakeTheCartsTexturesAndTheWheelsTurnWithTheSpeed) {
    ObjectNode *wheelA = nullptr, *wheelB = nullptr;
    CartModels.body[0] = CartModel(&wheelA, &wheelB);
    CartModels.wheels[0][0] = wheelA;
    CartModels.wheels[0][1] = wheelB;
    CurrentLevel = Level::Lumifair; // the race would take the decal of the character
    Task* cart = PlaceCart({0, 9, 0}, 2); // decal 2: texture 80
    const CartMaterialSet& set = CartMaterials[0];
    ASSERT_EQ(set.digitCount, 2);
    ASSERT_EQ(set.decalCount, 1);
    ASSERT_NE(set.digits[0], nullptr);
    ASSERT_NE(set.digits[1], nullptr);
    // Parked: the plate is blank.
    DrawAfterimage(cart);
    EXPECT_EQ(Texture(set.decals[0]), 80);
    EXPECT_EQ(set.decals[0]->texture & 0xC0000000u, 0x80000000u);
    EXPECT_EQ(Texture(set.digits[0]), 89);
    EXPECT_EQ(Texture(set.digits[1]), 89);
    // Driven with 37 rings and a speed of 1: the plate reads 3 (57) and 7 (61);
    // each wheel turns by trunc(33 degrees) / 2 = 6007 / 2, both wheels per draw.
    ResetRings();
    AddRings(37);
    cart->work->mode = kCartDriving;
    CartWork* cw = CartWorkOf(cart);
    cw->velocity = {0.6f, 0.0f, 0.8f};
    cw->wheelAngle = 0;
    DrawAfterimage(cart);
    EXPECT_EQ(Texture(set.digits[0]), 57);
    EXPECT_EQ(Texture(set.digits[1]), 61);
    EXPECT_EQ(cw->wheelAngle, 2 * (6007 / 2));
    // A second cart scans nothing again (the marks are gone) and keeps the set.
    PlaceCart({50, 9, 0});
    EXPECT_EQ(CartMaterials[0].digitCount, 2);
    EXPECT_EQ(CartMaterials[0].decalCount, 1);
    // 150 rings show as 99.
    AddRings(113);
    DrawAfterimage(cart);
    EXPECT_EQ(Texture(set.digits[0]), 63);
    EXPECT_EQ(Texture(set.digits[1]), 63);
}

TEST_F(CartDrawTest, TheAfterimageDrawsEveryMeshTranslucentAndPutsTheDrawStateBack) {
    ObjectNode *wheelA = nullptr, *wheelB = nullptr;
    CartModels.body[0] = CartModel(&wheelA, &wheelB);
    CartModels.wheels[0][0] = wheelA;
    CartModels.wheels[0][1] = wheelB;
    Task* cart = PlaceCart({0, 9, 0});
    AlphaMeshes = PlainMeshes = 0;
    kvSetMeshDrawCallback([] {
        // Translucent, blended source factor 8 over destination factor 10.
        const bool alpha = (kvDrawControl & kDrawControlAttrMasks) && (kvAttrOrMask & 0x100000u) && DrawBlendByte == 0xA8;
        ++(alpha ? AlphaMeshes : PlainMeshes);
    });
    const uint32_t control = kvDrawControl, andMask = kvAttrAndMask, orMask = kvAttrOrMask;
    DrawAfterimage(cart);
    // The body, the two plates and the two wheels.
    EXPECT_EQ(AlphaMeshes, 5);
    EXPECT_EQ(PlainMeshes, 0);
    EXPECT_EQ(kvDrawControl, control);
    EXPECT_EQ(kvAttrAndMask, andMask);
    EXPECT_EQ(kvAttrOrMask, orMask);
    // Then back to source 8 over destination 6.
    EXPECT_EQ(DrawBlendByte, 0x68);
}

TEST_F(CartDrawTest, APanelScrollsItsArrowsByFourTimesItsSpeedAndDrawsThem) {
    // One quad: its four texture rows are the arrows.
    ObjectNode* pad = box_models::NodeOf(box_models::Quads({{-17, 0, 17}, {17, 0, 17}, {-17, 0, -17}, {17, 0, -17}}, {0, 1, 2, 3}, 40));
    const CartPanelModelSet saved = CartPanelModels;
    CartPanelModels = {nullptr, pad, nullptr};
    Task* panel = CreateTask(0x0F, 3, DashCartPanelMain);
    panel->work->scale.x = 30.0f; // 120 a frame
    panel->exec(panel);
    EXPECT_EQ(panel->display, DashCartPanelDisplay);
    const int16_t* uv = static_cast<Model*>(pad->model)->meshes[0].uvs;
    // Drawn at the scroll it had (0), then scrolled by 120.
    EXPECT_EQ(uv[1], -510);
    EXPECT_EQ(uv[7], 255);
    panel->exec(panel);
    EXPECT_EQ(uv[1], -510 + 120);
    EXPECT_EQ(uv[3], -510 + 120);
    EXPECT_EQ(uv[5], 255 + 120);
    EXPECT_EQ(uv[7], 255 + 120);
    // Past 256 it wraps: 240 + 120 - 256.
    panel->exec(panel);
    panel->exec(panel);
    EXPECT_EQ(uv[1], -510 + 104);
    CartPanelModels = saved;
}

// ---- the driver ----

TEST_F(CartTest, TheDriverTurnsTowardTheNearestAttackableObjectByAtMost4096AFrame) {
    Task* cart = DrivenCart({0, 9, 0}); // heading 0: the driver faces 0x4000
    Task* near = CreateTask(kTaskWork, 3, NullFunction);
    Task* far = CreateTask(kTaskWork, 3, NullFunction);
    near->work->position = {100, 9, 0};  // straight along x: facing 0
    far->work->position = {0, 9, -300};
    ClearNearbyTargetLists();
    NearbyTargetLists[0].main[0] = {far->work, 90000.0f};
    NearbyTargetLists[0].main[1] = {near->work, 10000.0f};
    NearbyTargetLists[0].main[2] = {nullptr, 0.0f};
    Frame(cart);
    EXPECT_EQ(cart->work->mode, kCartDriving);
    const int32_t seat = 0x4000 - cart->work->rotation.y;
    EXPECT_EQ(AngleAbsDiff(player_->work->rotation.y, seat - 4096), 0u);
    // With nobody near the driver faces the way the cart goes.
    ClearNearbyTargetLists();
    Frame(cart);
    EXPECT_EQ(AngleAbsDiff(player_->work->rotation.y, 0x4000 - cart->work->rotation.y), 0u);
}

// At any heading of the cart the driver turns toward the target, to the
// side it stands on, by at most 4096 from the way the cart goes (a player's
// yaw y faces (cos y, 0, sin y)).
TEST_F(CartTest, TheDriverTurnsToTheTargetsSideAtEveryHeadingOfTheCart) {
    struct Case {
        int32_t aside; // the target's direction less the way the driver sits
        int32_t turn;  // how far he turns from it
    };
    for (const int32_t heading : {0, 0x4000, 0x8000, 0xC000}) {
        for (const Case c : {Case{0x2000, 0x1000}, Case{-0x2000, -0x1000}, Case{0x0800, 0x0800}}) {
            Task* cart = DrivenCart({0, 9, 0});
            cart->work->rotation.y = heading;
            const Vec3 way = DriverYaw(cart->work).Turned(c.aside).Direction();
            Task* target = CreateTask(kTaskWork, 3, NullFunction);
            target->work->position = {100.0f * way.x, 9.0f, 100.0f * way.z};
            ClearNearbyTargetLists();
            NearbyTargetLists[0].main[0] = {target->work, 10000.0f};
            NearbyTargetLists[0].main[1] = {nullptr, 0.0f};
            Frame(cart);
            const int32_t turn = TurnBetween(DriverYaw(cart->work), YawOfPlayer(player_->work));
            EXPECT_NEAR(turn, c.turn, 2) << "cart heading " << heading << ", target " << c.aside << " aside";
            ClearNearbyTargetLists();
            DestroyTask(target);
            DestroyTask(cart);
        }
    }
}

// ---- panels and stopper ----

TEST_F(CartTest, AJumpRampSetWithSpeedZeroLaunchesAPlayerOnFootAt10And7) {
    Task* ramp = CreateTask(0x0F, 3, JumpCartPanelMain);
    JumpCartPanelMain(ramp);
    EXPECT_EQ(ramp->work->scale.x, 10.0f);
    EXPECT_EQ(ramp->work->scale.y, 0.7f);
    EXPECT_EQ(ramp->work->collision->entryCount, 4);
    Task* dash = CreateTask(0x0F, 3, DashCartPanelMain);
    dash->work->scale.x = 4.0f;
    DashCartPanelMain(dash);
    EXPECT_EQ(dash->work->scale.x, 4.0f);
    // On foot the player takes the launch; no trail starts.
    Task* mover = CreateTask(kTaskWork | kTaskMotionWork, 1, NullFunction);
    (void)mover;
    const Vec3 v{0.0f, 7.0f, 10.0f};
    LaunchCartOrPlayer(player_, &v);
    EXPECT_EQ(CartState.afterimageState, 0);
}

TEST_F(CartTest, APanelThrowsAnEmptyCartAlongItsLaunch) {
    Task* cart = PlaceCart({0, 9, 0});
    CartWorkOf(cart)->lastPosition = {0, 9, 0};
    const Vec3 v{0.0f, 0.0f, 10.0f};
    LaunchCartOrPlayer(cart, &v);
    EXPECT_EQ(cart->work->position.z, 10.0f);
    EXPECT_EQ(CartWorkOf(cart)->velocity.z, 10.0f);
    EXPECT_EQ(CartState.afterimageState, 0);
}

TEST_F(CartTest, ALaunchedDrivenCartStartsOneTrail) {
    Task* cart = DrivenCart({0, 9, 0});
    const Vec3 v{0.0f, 5.0f, 10.0f};
    LaunchCartOrPlayer(player_, &v);
    EXPECT_EQ(CartState.afterimageState, 2);
    EXPECT_EQ(cart->work->position.y, 14.0f);
    EXPECT_EQ(CartWorkOf(cart)->bodyPitch, -0x1555);
    Task* trail = TaskListHeads[3];
    LaunchCartOrPlayer(player_, &v);
    EXPECT_EQ(TaskListHeads[3], trail);
}

TEST_F(CartTest, TheStopperCatchesTheDrivenCartOnceAndThrowsTheDriverOut) {
    CurrentLevel = Level::Lumifair;
    CurrentAct = 0;
    Task* stopper = CreateTask(kTaskWork, 3, CartStopperEntry);
    stopper->work->position = {0, 0, 0};
    CartStopperEntry(stopper);
    // A player walking into it with no cart driven is ignored.
    stopper->work->collision->hits[0] = {0, 0, player_->work};
    stopper->work->collision->hitCount = 1;
    player_->work->collision = nullptr;
    CollisionEntry body{};
    InitCollision(player_, &body, 1, 0);
    stopper->exec(stopper);
    EXPECT_EQ(stopper->work->mode, 0);
    Task* cart = DrivenCart({5, 1, 0});
    stopper->work->collision->hits[0] = {0, 0, player_->work};
    stopper->work->collision->hitCount = 1;
    stopper->exec(stopper);
    EXPECT_EQ(stopper->work->mode, 1);
    EXPECT_EQ(cart->work->mode, kCartHeld);
    for (int f = 0; f < 200 && stopper->work->mode != 4; ++f) stopper->exec(stopper);
    EXPECT_EQ(stopper->work->mode, 4);
    EXPECT_EQ(cart->work->mode, kCartLeft);
    EXPECT_EQ(CartState.driven, nullptr);
    EXPECT_NEAR(cart->work->position.x, 0.0f, 1.0f);
    EXPECT_NEAR(cart->work->position.y, 1.0f, 1.0f);
}

// A stopper whose top plate (its anchor) rises 20 and draws back 12 over 60
// frames; it stands turned round, so the plate draws back toward +z.
TEST_F(CartTest, TheStopperTipsTheCartWithItsAnchorNodeAndStandsInTheLand) {
    CurrentLevel = Level::Lumifair;
    CurrentAct = 0;
    FreeAllDynamicObjects();
    DynamicCollisionList.count = 0;
    static MotionKeyVector baseKeys[2] = {{0, 0, 0, 0}, {59, 0, 0, 0}};
    static MotionKeyVector plateKeys[2] = {{0, 0, 12, 0}, {59, 0, 32, -12}};
    static MotionKeyEntry keys[4];
    keys[0].list = baseKeys;
    keys[1].count = 2;
    keys[2].list = plateKeys;
    keys[3].count = 2;
    static Motion motion{keys, 60, kKeyPosition, 1};
    ObjectNode* base = box_models::BoxNode(20, 12, 20, 6);
    base->child = box_models::BoxNode(20, 1, 20, 7);
    const CartStopperModel saved = CartStopperData;
    CartStopperData = {{base, &motion}, nullptr, 60, base->child, base};

    Task* stopper = CreateTask(kTaskWork, 3, CartStopperEntry);
    stopper->work->position = {0, 0, 0};
    stopper->work->rotation.y = 0x8000;
    CartStopperEntry(stopper);
    ASSERT_EQ(DynamicCollisionList.count, 1);
    EXPECT_EQ(DynamicCollisionList.entries[0].flags, 0x8000001u);
    EXPECT_EQ(DynamicCollisionList.entries[0].owner, stopper);
    Task* cart = DrivenCart({5, 1, 0});
    cart->work->rotation.y = 0;
    CollisionEntry body{};
    player_->work->collision = nullptr;
    InitCollision(player_, &body, 1, 0);
    stopper->work->collision->hits[0] = {0, 0, player_->work};
    stopper->work->collision->hitCount = 1;
    stopper->exec(stopper);
    ASSERT_EQ(stopper->work->mode, 1);
    int pull = 0;
    while (stopper->work->mode == 1 && pull < 50) {
        stopper->exec(stopper);
        ++pull;
    }
    ASSERT_EQ(stopper->work->mode, 2);
    // Caught at the stopper + (0, 1, 0): 11 below the plate's rest place.
    int tip = 0;
    while (stopper->work->mode == 2 && tip < 100) {
        stopper->exec(stopper);
        ++tip;
        if (tip == 30) {
            // Halfway (frame 30 of 59): the plate has risen 20 * 30 / 59.
            EXPECT_NEAR(cart->work->position.y, 1.0f + 20.0f * 30.0f / 59.0f, 0.01f);
            EXPECT_NEAR(cart->work->position.z, 12.0f * 30.0f / 59.0f, 0.01f);
        }
    }
    EXPECT_EQ(tip, 59);
    EXPECT_NEAR(cart->work->position.x, 0.0f, 0.01f);
    EXPECT_NEAR(cart->work->position.y, 21.0f, 0.01f);
    EXPECT_NEAR(cart->work->position.z, 12.0f, 0.01f);
    stopper->exec(stopper);
    EXPECT_EQ(cart->work->mode, kCartLeft);
    // The land node goes with the stopper.
    DestroyTask(stopper);
    EXPECT_EQ(DynamicCollisionList.count, 0);
    CartStopperData = saved;
    FreeAllDynamicObjects();
}

// ---- the tunnel ride's routes and run-in ----

// The ride's act 0, on a square of ground as wide as the act's.
class CartRideTest : public CartTest {
protected:
    void BuildLand() override {
        // Few pieces, so that every one of them is gathered: the west of the
        // act round its second and third routes.
        for (float z = -650.0f; z < 650.0f; z += 200.0f) {
            for (float x = -1400.0f; x < -400.0f; x += 200.0f) {
                land_.Piece(land_.FloorQuad(x, z, x + 200.0f, z + 200.0f, 0.0f), kLandSolid);
            }
        }
    }
    void SetUp() override {
        CartTest::SetUp();
        BindLumifairStageData();
        LandManager.current = land_.Table();
        CurrentLevel = Level::Lumifair;
        CurrentAct = 0;
        StartLumifairCart();
        player_->work->position = {5000, 0, 5000}; // out of the carts' chase range
    }
    void TearDown() override {
        for (CartRoute& r : CartRoutes) r = {nullptr, 0};
        CartTest::TearDown();
    }
};

TEST_F(CartRideTest, ActZeroHasItsSixRoutesAndTheTwoRunInRails) {
    const int32_t counts[6] = {16, 44, 33, 31, 50, 34};
    for (int r = 0; r < 6; ++r) {
        ASSERT_NE(CartRoutes[r].points, nullptr) << r;
        EXPECT_EQ(CartRoutes[r].count, counts[r]) << r;
    }
    for (int r = 6; r < 16; ++r) EXPECT_EQ(CartRoutes[r].points, nullptr) << r;
    const CartRoute& a = CartRoutes[16];
    const CartRoute& b = CartRoutes[17];
    ASSERT_EQ(a.count, 200);
    ASSERT_EQ(b.count, 200);
    for (int i = 0; i < 200; ++i) {
        const float dx = a.points[i].x - b.points[i].x, dz = a.points[i].z - b.points[i].z;
        EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), 150.0f, 0.01f) << i;
    }
    // Other acts of the park have none.
    CurrentAct = 1;
    PrepareCartRoutes();
    EXPECT_EQ(CartRoutes[0].points, nullptr);
    EXPECT_EQ(CartRoutes[16].points, nullptr);
}

TEST_F(CartRideTest, AnEmptyCartFindsARouteAndRunsItsPointsInTurn) {
    Task* cart = PlaceCart(CartRoutes[2].points[0], 0, 0); // roaming
    CartWork* cw = CartWorkOf(cart);
    ASSERT_EQ(cart->work->mode, kCartRoaming);
    int route = 0, last = -1;
    std::vector<int> reached;
    for (int f = 0; f < 4000 && reached.size() < 20; ++f) {
        const Vec3 before = cart->work->position;
        // The player walks beside it, just after touching it: the cart does
        // not chase him.
        player_->work->position = {before.x, before.y + 30.0f, before.z};
        cw->chasePause = 240;
        Frame(cart);
        if (cw->route == 0) continue;
        if (route == 0) {
            route = cw->route;
            last = cw->routePoint;
            continue;
        }
        ASSERT_EQ(cw->route, route) << f; // it keeps the route it found
        if (cw->routePoint == last) continue;
        // A point is passed when the cart comes within 40 of it.
        const Vec3& p = CartRoutes[route - 1].points[last];
        const float dx = p.x - before.x, dy = p.y - before.y, dz = p.z - before.z;
        EXPECT_LT(std::sqrt(dx * dx + dy * dy + dz * dz), 40.0f) << last;
        reached.push_back(last);
        last = cw->routePoint;
    }
    ASSERT_NE(route, 0);
    ASSERT_GE(reached.size(), 20u);
    const int32_t count = CartRoutes[route - 1].count;
    for (size_t i = 1; i < reached.size(); ++i) EXPECT_EQ(reached[i], (reached[i - 1] + 1) % count) << i;
}

TEST_F(CartRideTest, ARunInTakesTheDrivenCartAlongTheMiddleOfItsRails) {
    const CartRoute& a = CartRoutes[16];
    const CartRoute& b = CartRoutes[17];
    const Vec3 start{(a.points[0].x + b.points[0].x) / 2, 5.0f, a.points[0].z + 10.0f};
    Task* cart = DrivenCart(start);
    CartWork* cw = CartWorkOf(cart);
    Frame(cart);
    ASSERT_EQ(cart->work->mode, kCartRunningIn);
    int frames = 1;
    for (; cart->work->mode == kCartRunningIn && frames < 400; ++frames) {
        const int i = cw->runInIndex;
        Frame(cart);
        if (i < 200) {
            EXPECT_NEAR(cart->work->position.x, (a.points[i].x + b.points[i].x) / 2, 0.01f) << i;
            EXPECT_NEAR(cart->work->position.z, (a.points[i].z + b.points[i].z) / 2, 0.01f) << i;
            EXPECT_EQ(player_->work->position.z, cart->work->position.z);
        }
    }
    // The 200 points one a frame, then driving again with the last step's speed.
    EXPECT_EQ(frames, 200);
    EXPECT_EQ(cart->work->mode, kCartDriving);
    EXPECT_NEAR(cw->velocity.z, a.points[199].z - a.points[198].z, 0.01f);
}

} // namespace
