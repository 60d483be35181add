#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <vector>

#include "core/flow/game_state.h"
#include "core/flow/main_loop.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/math/angles.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "platform/kv/matrix_stack.h"
#include "player/camera/camera.h"
#include "player/player_input.h"
#include "player/player_move_steps.h"
#include "player/player_slots.h"
#include "support/matrix_stack_guard.h"

namespace {

// A camera-file image built entry by entry.
class CamFileWriter {
public:
    struct Entry {
        int8_t mode, priority, adjust, shape;
        Vec3 centre;
        float a, b, c;
        uint16_t rotX = 0, rotY = 0;
        Vec3 target{}; // a gate's reference point
    };
    void Add(const Entry& e) { entries_.push_back(e); }
    std::vector<uint8_t> Bytes(int countOverride = -1) const {
        std::vector<uint8_t> out(64 + 64 * entries_.size(), 0);
        const uint16_t count = countOverride < 0 ? static_cast<uint16_t>(entries_.size()) : countOverride;
        out[0] = count & 0xFF;
        out[1] = count >> 8;
        for (size_t i = 0; i < entries_.size(); ++i) {
            uint8_t* p = out.data() + 64 + 64 * i;
            const Entry& e = entries_[i];
            p[0] = static_cast<uint8_t>(e.mode);
            p[1] = static_cast<uint8_t>(e.priority);
            p[2] = static_cast<uint8_t>(e.adjust);
            p[3] = static_cast<uint8_t>(e.shape);
            p[4] = e.rotX & 0xFF, p[5] = e.rotX >> 8;
            p[6] = e.rotY & 0xFF, p[7] = e.rotY >> 8;
            const float f[6] = {e.centre.x, e.centre.y, e.centre.z, e.a, e.b, e.c};
            std::memcpy(p + 8, f, sizeof f);
            const float t[3] = {e.target.x, e.target.y, e.target.z};
            std::memcpy(p + 36, t, sizeof t);
        }
        return out;
    }

private:
    std::vector<Entry> entries_;
};

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        kvInitMatrixStack(stack_, 16, 0);
        InitGameHeap();
        InitTaskSystem();
        ClearPlayerSlotTables();
        pw_.physics[PhysParam::HeadHeight] = 7.0f;
        player_.flags = 0x1; // standing on the ground
        PlayerTaskWorks[0] = &player_;
        PlayerMotionWorks[0] = &motion_;
        PlayerWorks[0] = &pw_;
        std::memset(PlayerPads, 0, sizeof PlayerPads);
        std::memset(&KeyStateTable, 0, sizeof KeyStateTable);
        CurrentLevel = 1;
        CurrentAct = 0;
        EnableControl();
        for (CameraFile*& f : ActCameraFiles) f = nullptr;
    }
    void TearDown() override {
        SetMissionCameraFile(nullptr, 0, nullptr);
        for (CameraFile& f : files_) FreeCameraFile(&f);
        for (CameraFile*& f : ActCameraFiles) f = nullptr;
        ClearPlayerSlotTables();
        DestroyAllTasks();
        CameraView = nullptr;
    }
    void UseFile(const CamFileWriter& w) {
        const std::vector<uint8_t> bytes = w.Bytes();
        files_.emplace_back();
        ASSERT_TRUE(ReadCameraFile(bytes.data(), static_cast<uint32_t>(bytes.size()), &files_.back()));
        ActCameraFiles[0] = &files_.back();
    }
    void Start() {
        CreateCameraTask();
        ASSERT_NE(CameraView, nullptr);
    }
    // One logic pass: the player's own pass has put its position into its
    // history before the camera runs.
    void Pass(int n = 1) {
        for (int i = 0; i < n; ++i) {
            RecordPlayerHistory(0);
            RunAllTasks();
        }
    }
    float ViewDistanceToPlayer() const {
        const Vec3 d{CameraView->position.x - player_.position.x, CameraView->position.y - player_.position.y,
                     CameraView->position.z - player_.position.z};
        return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    }

    Matrix stack_[16];

    test_support::MatrixStackGuard stackGuard;
    TaskWork player_{};
    MotionWork motion_{};
    PlayerWork pw_{};
    std::deque<CameraFile> files_;
};

TEST_F(CameraTest, LevelsAndBackups) {
    Start();
    Pass(2);
    ASSERT_EQ(CameraCtrl.level, 0);
    ASSERT_EQ(GetCameraModeNumber(), 4); // no camera file: the follow camera

    // Two code requests, one restore: back to what ran before the first.
    SetCameraMode(45, 0);
    SetCameraMode(62, 1);
    EXPECT_EQ(CameraCtrl.level, 2);
    EXPECT_EQ(GetCameraModeNumber(), 62);
    RestoreCameraMode();
    EXPECT_EQ(CameraCtrl.level, 0);
    EXPECT_EQ(GetCameraModeNumber(), 4);

    // An override over a code request returns to the code request.
    SetCameraMode(45, 0);
    SetCameraModeOverride(68, 0);
    EXPECT_EQ(CameraCtrl.level, 4);
    SetCameraMode(62, 0); // ignored above level 2
    EXPECT_EQ(GetCameraModeNumber(), 68);
    RestoreCameraMode(); // wrong level: nothing
    EXPECT_EQ(CameraCtrl.level, 4);
    RestoreCameraOverride();
    EXPECT_EQ(CameraCtrl.level, 2);
    EXPECT_EQ(GetCameraModeNumber(), 45);
    EXPECT_EQ(SetStageCameraMode(12, 0), 2); // refused above level 0: returns the level
    EXPECT_EQ(GetCameraModeNumber(), 45);

    // Landing on level 0 re-applies the default stage mode with its adjust.
    SetDefaultStageCameraMode(16, 6);
    RestoreCameraMode();
    EXPECT_EQ(CameraCtrl.level, 0);
    EXPECT_EQ(GetCameraModeNumber(), 16);
    EXPECT_EQ(GetCameraSubMode(), 6);

    // Numbers outside the tables change nothing.
    SetCameraMode(77, 0);
    SetCameraMode(5, 28);
    EXPECT_EQ(CameraCtrl.level, 0);
}

// Where the camera stands on the first frame of a stage and on the frame
// after an act change, and which way a held Up then runs the player. The
// start places the camera 20 above the player's head point and 3 off on x
// and z whatever the player faces; the act's first camera entry then runs.
// The plain follow camera (4) eases out from there, so Up runs away from
// +x, +z; the behind-placing follow modes (8-11) stand 47.5 behind the
// player while the frame counter is below 5, so Up runs the way the player
// faces. An act change keeps the camera where it was: the plain follow
// camera pulls in to 90 on the line toward its old place, the
// behind-placing ones place it behind again.
TEST_F(CameraTest, StartAndActChangePlaceTheCameraByTheActsFirstMode) {
    struct Case {
        int8_t mode;
        int32_t playerYaw;
    } cases[] = {{4, 0x4000}, {4, 0xA000}, {4, 0xC000}, {8, 0},      {8, 0x4000},
                 {8, 0x8000}, {8, 0xA000}, {8, 0xC000}, {11, 0x2000}};
    const uint16_t savedState = GameState;
    GameState = PlayState::Play;
    PlayerInputFlags[0] = 1;
    // The way a player with this yaw runs: its local +x in the world.
    const auto runDirection = [](int32_t yaw) {
        TaskWork w{};
        w.rotation.y = yaw;
        Vec3 v{1.0f, 0.0f, 0.0f};
        SetupObjectMatrix(&w, &v);
        return v;
    };
    // The angle a held Up gives the player through the camera's yaw.
    const auto upAngle = [this] {
        GamePortPointers[0]->x1 = 0;
        GamePortPointers[0]->y1 = -127;
        StickToAngleAndMagnitude();
        int32_t angle = 0;
        float strength = 0.0f;
        EXPECT_EQ(GetPlayerAnalogInput(&player_, &angle, &strength), 1u);
        EXPECT_GT(strength, 0.9f);
        GamePortPointers[0]->y1 = 0;
        return angle;
    };
    for (const Case& c : cases) {
        CamFileWriter w;
        w.Add({c.mode, 0, 0, 0, {0, 0, 0}, 0, 0, 0});
        UseFile(w);
        ActCameraFiles[1] = ActCameraFiles[0];
        player_.position = {100.0f, 50.0f, -200.0f};
        player_.rotation.y = c.playerYaw;
        Start();
        Pass(2); // set-up, then the first placed frame
        const Vec3 facing = runDirection(c.playerYaw);
        const Vec3 up = runDirection(upAngle());
        const Vec3 cam = CameraView->position;
        const bool behind = c.mode >= 8;
        if (behind) {
            EXPECT_LE(AngleAbsDiff(CameraView->rotation.y, -16384 - c.playerYaw), 64u) << int(c.mode);
            EXPECT_GT(up.x * facing.x + up.z * facing.z, 0.99f) << "Up runs the way the start faces";
            const Vec3 heading = Heading::FromPlayerYaw(PlayerYaw(c.playerYaw)).Direction();
            EXPECT_LT(cam.x * heading.x + cam.z * heading.z, player_.position.x * heading.x +
                                                                 player_.position.z * heading.z - 30.0f)
                << "the camera stands behind him along his heading " << c.playerYaw;
        } else {
            // Eased out from (3, 27.5, 3) above the player: 30 out on the
            // +x, +z diagonal, looking down it.
            EXPECT_NEAR(cam.x - player_.position.x, 21.2f, 0.5f);
            EXPECT_NEAR(cam.z - player_.position.z, 21.2f, 0.5f);
            EXPECT_LE(AngleAbsDiff(CameraView->rotation.y, 8192), 64u);
            EXPECT_NEAR(up.x, -0.7071f, 0.01f) << "Up runs toward -x, -z whatever the start faces";
            EXPECT_NEAR(up.z, -0.7071f, 0.01f);
        }
        // Up runs away from the camera either way.
        const float hx = player_.position.x - cam.x, hz = player_.position.z - cam.z;
        const float h = std::sqrt(hx * hx + hz * hz);
        EXPECT_GT((up.x * hx + up.z * hz) / h, 0.99f) << int(c.mode);

        Pass(30);
        ChangeCameraAct(1);
        EXPECT_EQ(GetCameraFrameCounter(), 0u);
        player_.position.y += 18800.0f; // the next act starts far above
        Pass(1);
        const Vec3 after = CameraView->position;
        if (behind) {
            EXPECT_GT(after.y, player_.position.y) << int(c.mode);
            EXPECT_LE(AngleAbsDiff(CameraView->rotation.y, -16384 - c.playerYaw), 64u) << int(c.mode);
        } else {
            EXPECT_NEAR(player_.position.y - after.y, 90.0f, 1.0f) << "pulled in to 90 from below";
        }
        DestroyAllTasks();
        InitTaskSystem();
    }
    GameState = savedState;
    PlayerInputFlags[0] = 0;
}

TEST_F(CameraTest, ZonesPushAndPopAndEntryZeroIsNeverAZone) {
    CamFileWriter w;
    // Entry 0 is a sphere around the start: it must never be entered as a zone.
    w.Add({16, 0, 0, kZoneSphere, {0, 0, 0}, 0, 0, 1e6f});
    w.Add({5, 1, 0, kZoneSphere, {100, 0, 0}, 0, 0, 400});  // level 1, priority 1, a cut
    w.Add({9, 5, 7, kZoneSphere, {110, 0, 0}, 0, 0, 400});  // level 1, priority 5, overlaps
    w.Add({6, 1, 8, kZoneBox, {0, 0, 200}, 20, 20, 20});     // level 3
    UseFile(w);
    Start();
    Pass(3);
    EXPECT_EQ(CameraCtrl.entryIndex, 0);
    EXPECT_EQ(GetCameraModeNumber(), 16);

    // noControl: a cut (adjust 0) to a zone of higher priority holds the
    // player's stick for 30 frames.
    struct Step {
        Vec3 at;
        int level, entry, mode, noControl;
    } steps[] = {
        {{0, 0, 0}, 0, 0, 16, 0},      // inside entry 0's sphere: still the default
        {{90, 0, 0}, 1, 1, 5, 30},     // only the first zone, cut to
        {{105, 0, 0}, 1, 2, 9, 0},     // overlap: the higher priority wins (adjust 7)
        {{118, 0, 0}, 1, 2, 9, 0},
        {{140, 0, 0}, 0, 0, 16, 0},    // out of both: each pops in turn
        {{0, 0, 0}, 0, 0, 16, 0},      // out of all: back to the default
        {{0, 0, 200}, 3, 3, 6, 0},     // the level-3 box
        {{0, 0, 0}, 0, 0, 16, 0},
    };
    for (const Step& s : steps) {
        player_.position = s.at;
        pw_.noControlFrames = 0;
        Pass(4);
        EXPECT_EQ(CameraCtrl.level, s.level) << s.at.x << "," << s.at.z;
        EXPECT_EQ(CameraCtrl.entryIndex, s.entry) << s.at.x << "," << s.at.z;
        EXPECT_EQ(GetCameraModeNumber(), s.mode) << s.at.x << "," << s.at.z;
        EXPECT_EQ(pw_.noControlFrames, s.noControl) << s.at.x << "," << s.at.z;
    }
    // A code request during the level-3 zone is ignored.
    player_.position = {0, 0, 200};
    Pass(4);
    SetCameraMode(45, 0);
    EXPECT_EQ(GetCameraModeNumber(), 6);
}

TEST_F(CameraTest, ObstaclesPushThePointOut) {
    CamFileWriter w;
    w.Add({4, 0, 0, kZoneSphere, {0, 0, 0}, 0, 0, 1});
    w.Add({7, 0, 0, kZoneSphere, {50, 0, 0}, 10, 0, 100}); // level-4 mode: an obstacle
    w.Add({7, 0, 0, kZoneBox, {-50, 0, 0}, 5, 5, 10});
    UseFile(w);
    Start();
    struct Case {
        Vec3 in, out;
        int moved;
    } cases[] = {
        {{53, 0, 0}, {60, 0, 0}, 1},
        {{70, 0, 0}, {70, 0, 0}, 0},
        {{-47, 1, 0}, {-45, 1, 0}, 1},  // x has the smallest depth
        {{-50, 0, 8}, {-50, 0, 10}, 1}, // z strictly smallest
    };
    for (const Case& c : cases) {
        Vec3 p = c.in;
        EXPECT_EQ(PushCameraOutOfObstacles(&p), c.moved);
        EXPECT_NEAR(p.x, c.out.x, 1e-4f);
        EXPECT_NEAR(p.y, c.out.y, 1e-4f);
        EXPECT_NEAR(p.z, c.out.z, 1e-4f);
    }
}

TEST_F(CameraTest, HostileCameraFilesAreRefused) {
    CamFileWriter w;
    w.Add({4, 0, 0, kZoneSphere, {0, 0, 0}, 0, 0, 1});
    w.Add({5, 0, 6, kZoneSphere, {0, 0, 0}, 0, 0, 1});
    const std::vector<uint8_t> good = w.Bytes();
    CameraFile f{};
    ASSERT_TRUE(ReadCameraFile(good.data(), static_cast<uint32_t>(good.size()), &f));
    EXPECT_EQ(f.count, 2);
    FreeCameraFile(&f);

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"short header", std::vector<uint8_t>(good.begin(), good.begin() + 63)});
    cases.push_back({"lying count", w.Bytes(3)});
    cases.push_back({"huge count", w.Bytes(0xFFFF)});
    std::vector<uint8_t> badMode = good;
    badMode[64 + 64] = 77;
    cases.push_back({"mode 77", badMode});
    badMode[64 + 64] = 0xFF; // -1
    cases.push_back({"mode -1", badMode});
    std::vector<uint8_t> badAdjust = good;
    badAdjust[64 + 2] = 28;
    cases.push_back({"adjust 28", badAdjust});
    badAdjust[64 + 2] = 0x80;
    cases.push_back({"adjust -128", badAdjust});
    // Numbers no level holds: a NaN target, an infinite value, a centre far
    // off; the sphere's squared radius may be large.
    auto withFloat = [&](int at, float v) {
        std::vector<uint8_t> b = good;
        std::memcpy(b.data() + 64 + 64 + at, &v, 4);
        return b;
    };
    cases.push_back({"NaN target", withFloat(36, std::nanf(""))});
    cases.push_back({"infinite value", withFloat(60, INFINITY)});
    cases.push_back({"far centre", withFloat(16, -3.7e19f)});
    cases.push_back({"far position", withFloat(52, 2.0e7f)});
    cases.push_back({"huge squared radius", withFloat(28, 1.0e15f)});
    for (const std::vector<uint8_t>& b : {withFloat(16, -9.0e6f), withFloat(28, 1.0e12f)}) {
        EXPECT_TRUE(ReadCameraFile(b.data(), static_cast<uint32_t>(b.size()), &f));
        FreeCameraFile(&f);
    }
    for (const Case& c : cases) {
        EXPECT_FALSE(ReadCameraFile(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()), &f)) << c.what;
        EXPECT_EQ(f.count, 0) << c.what;
        EXPECT_EQ(f.entries, nullptr) << c.what;
    }
    EXPECT_FALSE(ReadCameraFile(nullptr, 100, &f));
}

TEST_F(CameraTest, FollowCameraSettlesBetween35And60) {
    struct Case {
        Vec3 start; // camera start offset from the player
    } cases[] = {{{0, 10, 5}}, {{0, 20, 200}}, {{150, 40, 0}}, {{20, 5, 20}}};
    for (const Case& c : cases) {
        player_.position = {10, 0, -20};
        Start();
        Pass(2);
        CameraView->position = {player_.position.x + c.start.x, player_.position.y + c.start.y,
                                player_.position.z + c.start.z};
        Pass(400);
        const float d = ViewDistanceToPlayer();
        EXPECT_GE(d, 35.0f) << c.start.z;
        EXPECT_LE(d, 60.01f) << c.start.z; // eased down to 60 from above
        // The plain follow camera comes in or backs off along its own line
        // to the player: it keeps the side it started on.
        const Vec3& at = CameraView->position;
        const Heading started = Heading::FromDirection(c.start.x, c.start.z);
        const Heading ended = Heading::FromDirection(at.x - player_.position.x, at.z - player_.position.z);
        EXPECT_LE(AngleAbsDiff(started.Units(), ended.Units()), 1820u) << c.start.z; // within ten degrees
        DestroyAllTasks();
        InitTaskSystem();
    }
}

TEST_F(CameraTest, GlideArrivesAtCount120) {
    Start();
    SetCameraSubMode(5);
    TaskWork previous{}, wanted{};
    previous.position = {0, 0, 0};
    wanted.position = {120, 0, 0};
    wanted.rotation.y = 12000;
    for (uint32_t count : {0u, 60u, 119u, 120u}) {
        CameraAdjust.frames = count;
        SetCameraSubMode(5);
        CameraAdjust.frames = count;
        TaskWork view = wanted;
        CameraAdjustGlide(&view, &previous, &CameraAdjust);
        if (count < 120) {
            EXPECT_NEAR(view.position.x, static_cast<float>(count), 1e-3f);
            EXPECT_EQ(GetCameraSubMode(), 5);
        } else {
            EXPECT_FLOAT_EQ(view.position.x, 120.0f);
            EXPECT_EQ(view.rotation.y, 12000);
            EXPECT_EQ(GetCameraSubMode(), 0);
        }
    }
}

TEST_F(CameraTest, FreeCameraPitchIsClamped) {
    Start();
    Pass(70);
    SetFreeCameraOption(1);
    for (int16_t stick : {int16_t(127), int16_t(-127)}) {
        PlayerPads[0].y2 = stick;
        int32_t extreme = stick > 0 ? -65536 : 65536;
        for (int i = 0; i < 200; ++i) {
            Pass();
            ASSERT_TRUE(CameraFlags & kCamFreeActive);
            EXPECT_GE(FreeCamera.pitch, -12287);
            EXPECT_LE(FreeCamera.pitch, -513);
            extreme = stick > 0 ? std::max(extreme, FreeCamera.pitch) : std::min(extreme, FreeCamera.pitch);
        }
        EXPECT_EQ(extreme, stick > 0 ? -513 : -12287);
    }
    // Releasing the stick: the turn speed falls to 0.
    PlayerPads[0].y2 = 0;
    Pass(8);
    EXPECT_EQ(FreeCamera.pitchSpeed, 0);
}

TEST_F(CameraTest, FirstPersonModesAreEnteredAndLeft) {
    Start();
    Pass(70);
    const int before = GetCameraModeNumber();
    // Mode 64: the right stick while standing still.
    PlayerPads[0].x2 = 100;
    Pass(2);
    ASSERT_EQ(GetCameraModeNumber(), 64);
    EXPECT_EQ(CameraCtrl.level, 4);
    PlayerPads[0].y2 = 127;
    Pass(100);
    EXPECT_EQ(CameraData.angleX, 16201); // look pitch clamp
    PlayerPads[0].x1 = 60;               // the left stick leaves it
    Pass(1);
    EXPECT_EQ(GetCameraModeNumber(), before);
    EXPECT_EQ(GetCameraSubMode(), 5);
    PlayerPads[0] = PadState{};

    // Mode 76: the key, outside the garden; moving the left stick leaves it.
    KeyStateTable.keys[8].down = 1;
    Pass(1);
    ASSERT_EQ(GetCameraModeNumber(), 76);
    EXPECT_EQ(GetCameraSubMode(), 11);
    KeyStateTable.keys[8].down = 0;
    Pass(5);
    EXPECT_EQ(GetCameraModeNumber(), 76);
    PlayerPads[0].y1 = -50;
    Pass(1);
    EXPECT_EQ(GetCameraModeNumber(), before);
    EXPECT_EQ(GetCameraSubMode(), 5);
    // A code request while a first-person mode runs leaves it first.
    PlayerPads[0] = PadState{};
    KeyStateTable.keys[8].down = 1;
    Pass(1);
    KeyStateTable.keys[8].down = 0;
    SetCameraMode(45, 0);
    EXPECT_EQ(CameraCtrl.level, 2);
    EXPECT_EQ(GetCameraSubMode(), 5);
}

TEST_F(CameraTest, SpinMakesAQuarterTurnAndGivesControlBack) {
    for (int frames : {60, 90, 7}) {
        Start();
        Pass(2);
        TaskWork thing{};
        thing.position = {30, 0, 30};
        thing.rotation.y = 1000;
        CameraData.modeState = 0;
        StartCameraSpinAroundTask(&thing, 5.0f, 20.0f, frames);
        SetCameraMode(52, 0);
        EXPECT_EQ(IsControlEnabled(), 0);
        const int32_t startYaw = CameraSpin.yaw;
        int passes = 0;
        while (!CameraSpin.done && passes < 1000) {
            Pass();
            ++passes;
        }
        ASSERT_EQ(CameraSpin.done, 1) << frames;
        EXPECT_EQ(CameraSpin.yaw - startYaw, 16384) << frames;
        EXPECT_EQ(IsControlEnabled(), 1) << frames;
        const Vec3 held = CameraData.position;
        Pass(10);
        EXPECT_EQ(CameraData.position.x, held.x);
        EXPECT_EQ(CameraData.position.z, held.z);
        RestoreCameraMode();
        DestroyAllTasks();
        InitTaskSystem();
    }
}

// The stage-clear flight starts behind the player, ends in front of it,
// holds there until the end count and gives the camera back.
TEST_F(CameraTest, ClearPathFliesRoundToTheFrontAndGivesTheCameraBack) {
    player_.position = {100, 0, 50};
    player_.rotation.y = 0; // facing +x
    Start();
    Pass(70);
    ASSERT_EQ(GetCameraModeNumber(), 4);
    StartCameraPathMode(GetClearCameraPath(), 3, 720);
    ASSERT_EQ(CameraCtrl.level, 2);
    Pass(2);
    EXPECT_LT(CameraView->position.x, player_.position.x - 25.0f); // behind
    Pass(100);
    EXPECT_GT(CameraView->position.x, player_.position.x + 35.0f); // in front
    EXPECT_NEAR(CameraView->position.z, player_.position.z, 1.0f);
    EXPECT_EQ(CameraView->rotation.y & 0xFFFF, 16384);             // looking back at it along -x
    Pass(600);
    EXPECT_EQ(CameraCtrl.level, 2);
    Pass(30);
    EXPECT_EQ(CameraCtrl.level, 0);
    EXPECT_EQ(GetCameraModeNumber(), 4);
}

// The close follow holds its look point 18-22 away at every speed, in the
// air and on the ground.
TEST_F(CameraTest, CloseFollowKeepsItsBandAtEverySpeed) {
    Start();
    Pass(70);
    SetCameraModeFunc(CameraModeCloseFollow, 0, 2);
    struct Case {
        bool onGround;
        float forward;  // local speed, moves the look point ahead
        Vec3 velocity;  // world
    } cases[] = {
        {false, 0.0f, {0, 0, 0}},   {false, 0.5f, {0.5f, 0, 0}}, {false, 3.0f, {3, 0, 0}},
        {false, 12.0f, {12, 0, 0}}, {false, -6.0f, {-6, 0, 0}},  {true, 0.0f, {0, 0, 0}},
        {true, 0.25f, {0.25f, 0, 0}}, {true, 0.5f, {0, 0, 0.5f}}, {true, 0.0f, {0, -3, 0}},
        {true, 1.0f, {0.6f, 0, 0.8f}}, {true, 3.0f, {3, 0, 0}},
    };
    for (const Case& c : cases) {
        player_.flags = c.onGround ? 0x1 : 0x0;
        pw_.localSpeed = {c.forward, 0.0f, 0.0f};
        PlayerMotion(&motion_)->velocity = c.velocity;
        for (int i = 0; i < 40; ++i) {
            player_.position = {player_.position.x + c.velocity.x, 0.0f, player_.position.z + c.velocity.z};
            player_.rotation.y += 300;
            Pass();
            const Vec3 d{CameraView->position.x - CameraData.target.x, CameraView->position.y - CameraData.target.y,
                         CameraView->position.z - CameraData.target.z};
            const float dist = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            EXPECT_GE(dist, 18.0f - 1e-3f) << c.onGround << " " << c.forward << " pass " << i;
            EXPECT_LE(dist, 22.0f + 1e-3f) << c.onGround << " " << c.forward << " pass " << i;
        }
    }
}

// Standing still on the ground, the close follow stands back 60 and lifts 3
// along its own yaw each pass before the band holds it at 22: it settles
// 22 away, 1 in 20 above its look point, keeping its yaw, wherever it began
// (never overhead).
TEST_F(CameraTest, CloseFollowAtRestSettlesLowBehindItsLookPoint) {
    const float kSettledElevation = std::atan2(3.0f, 60.0f);
    struct Case {
        int32_t yaw;        // of the start position around the player
        float elevation;    // radians above the look point
    } cases[] = {{0, 1.2f}, {10000, 0.3f}, {-20000, -0.4f}, {32000, 1.5f}};
    for (const Case& c : cases) {
        player_.position = {30, 5, -40};
        player_.flags = 0x1;
        pw_.localSpeed = {0, 0, 0};
        PlayerMotion(&motion_)->velocity = {0.0f, 0.0f, 0.0f};
        Start();
        Pass(70);
        SetCameraModeFunc(CameraModeCloseFollow, 0, 2);
        Pass();
        const float h = 20.0f * std::cos(c.elevation);
        CameraView->position = {player_.position.x + h * kvSin(c.yaw), player_.position.y + 20.0f * std::sin(c.elevation),
                                player_.position.z + h * kvCos(c.yaw)};
        CameraView->rotation.y = c.yaw;
        Pass(60);
        const Vec3 d{CameraView->position.x - player_.position.x, CameraView->position.y - player_.position.y,
                     CameraView->position.z - player_.position.z};
        const float horizontal = std::sqrt(d.x * d.x + d.z * d.z);
        EXPECT_NEAR(std::sqrt(horizontal * horizontal + d.y * d.y), 22.0f, 1e-3f) << c.yaw;
        EXPECT_NEAR(std::atan2(d.y, horizontal), kSettledElevation, 0.01f) << c.yaw;
        EXPECT_LE(AngleAbsDiff(CameraView->rotation.y, c.yaw), 2u) << c.yaw;
        DestroyAllTasks();
        InitTaskSystem();
    }
}

// Modes 8-11 place the camera behind player 0 and then step it sideways
// toward "behind" (view yaw -16384 minus the player's yaw); mode 4 does not.
TEST_F(CameraTest, BehindFollowModesStepBackBehindThePlayer) {
    struct Case {
        int32_t mode;
        int32_t playerYaw;
        int32_t offBehind;  // start of the camera around the player, from behind
        uint32_t within;    // how close to behind it ends
    } cases[] = {
        {8, 0, 3000, 100},     {8, 0, -3000, 100},     {9, 12000, 6000, 100},
        {11, -20000, -6000, 100}, {4, 0, 3000, 3100},
    };
    for (const Case& c : cases) {
        player_.position = {0, 0, 0};
        player_.rotation.y = c.playerYaw;
        Start();
        Pass(2);
        ASSERT_EQ(SetStageCameraMode(c.mode, 0), CameraModeTable[c.mode].attribute);
        Pass(10);
        const int32_t behind = -16384 - c.playerYaw;
        const int32_t start = behind + c.offBehind;
        CameraView->position = {47.0f * kvSin(start), 17.0f, 47.0f * kvCos(start)};
        Pass(200);
        const uint32_t off = AngleAbsDiff(CameraView->rotation.y, behind);
        EXPECT_LE(off, c.within) << c.mode << " " << c.offBehind;
        if (c.mode == 4) {
            EXPECT_GE(off, 2900u) << "the plain follow camera keeps its side";
        }
        DestroyAllTasks();
        InitTaskSystem();
    }
}

// Modes 42-44 with the pull switched on slide the camera back toward view
// yaw 0 while player 0 stands still; with it off the yaw stays.
TEST_F(CameraTest, AutoFollowPullTurnsTowardYawZero) {
    struct Case {
        int32_t startYaw;
        uint16_t pull;
    } cases[] = {{6000, 1}, {-6000, 1}, {20000, 1}, {6000, 0}};
    for (const Case& c : cases) {
        player_.position = {0, 0, 0};
        Start();
        Pass(2);
        CameraCodeParams = CameraModeParams{};
        CameraCodeParams.target = {60.0f, 35.0f, 90.0f}; // far, near, maximum
        CameraCodeParams.value = 20.0f;                  // minimum
        CameraCodeParams.angleA = static_cast<uint16_t>(-3640);
        CameraCodeParams.angleB = c.pull;
        SetCameraMode(42, 0);
        ASSERT_EQ(GetCameraModeNumber(), 42);
        Pass(3);
        CameraView->position = {47.0f * kvSin(c.startYaw), 17.0f, 47.0f * kvCos(c.startYaw)};
        Pass(250);
        const uint32_t off = AngleAbsDiff(CameraView->rotation.y, 0);
        if (c.pull) {
            EXPECT_LT(off, 911u + 150u) << c.startYaw; // the pull stops within 911 of 0
        } else {
            EXPECT_LE(AngleAbsDiff(CameraView->rotation.y, c.startYaw), 50u);
        }
        DestroyAllTasks();
        InitTaskSystem();
    }
}

// A zone box turned about both axes: built as translate, turn about X, then
// about Y, a local point turns about Y first, so with both turns a quarter
// its long x axis lies along world y, its y axis along world z and its z
// axis along world x.
TEST_F(CameraTest, ZoneBoxesAndObstaclesTurnedAboutBothAxes) {
    const Vec3 zone{0, 100, 300};
    CamFileWriter w;
    w.Add({4, 0, 0, kZoneSphere, {0, 0, 0}, 0, 0, 1});
    w.Add({5, 1, 0, kZoneBox, zone, 40, 4, 4, 16384, 16384});
    w.Add({7, 0, 0, kZoneBox, {-50, 0, 0}, 10, 3, 4, 16384, 16384}); // a level-4 mode: an obstacle
    UseFile(w);
    Start();
    Pass(3);
    struct Step {
        Vec3 offset;  // from the zone's centre (the test raises the player by 4)
        int entry;
    } steps[] = {
        {{0, 30, 0}, 1}, {{30, 0, 0}, 0}, {{0, -30, 0}, 1},
        {{0, 0, 30}, 0}, {{3, 0, 3}, 1}, {{0, 0, 30}, 0},
    };
    for (const Step& s : steps) {
        player_.position = {zone.x + s.offset.x, zone.y + s.offset.y - 4.0f, zone.z + s.offset.z};
        Pass(4);
        EXPECT_EQ(CameraCtrl.entryIndex, s.entry) << s.offset.x << "," << s.offset.y << "," << s.offset.z;
    }
    // Inside the obstacle 8 along its local x (world y): x has the least
    // depth (2) and is pushed out to 10.
    struct Case {
        Vec3 in, out;
    } cases[] = {
        {{-50, 8, 0}, {-50, 10, 0}},
        {{-50, -8, 0.5f}, {-50, -10, 0.5f}},
        {{-47, 0, 0}, {-46, 0, 0}},   // local z (world x): depth 1
        {{-50, 0, 2.5f}, {-50, 0, 3}}, // local y (world z): depth 0.5
    };
    for (const Case& c : cases) {
        Vec3 p = c.in;
        EXPECT_EQ(PushCameraOutOfObstacles(&p), 1);
        EXPECT_NEAR(p.x, c.out.x, 1e-3f) << c.in.x << "," << c.in.y << "," << c.in.z;
        EXPECT_NEAR(p.y, c.out.y, 1e-3f) << c.in.x << "," << c.in.y << "," << c.in.z;
        EXPECT_NEAR(p.z, c.out.z, 1e-3f) << c.in.x << "," << c.in.y << "," << c.in.z;
    }
    Vec3 outside{-50, 0, 8};
    EXPECT_EQ(PushCameraOutOfObstacles(&outside), 0);
}

// A mission zone is dropped by the reset to the act's first entry, and a
// zone active when the camera task ends does not come back in the next
// stage's camera.
TEST_F(CameraTest, ResetAndTheNextCameraTaskDropAMissionZone) {
    CamFileWriter act;
    act.Add({16, 0, 0, kZoneSphere, {0, 0, 0}, 0, 0, 1});
    UseFile(act);
    CamFileWriter mission;
    mission.Add({12, 1, 0, kZoneSphere, {0, 0, 0}, 0, 0, 400}); // mission 1, radius 20
    const std::vector<uint8_t> bytes = mission.Bytes();
    uint8_t flags[60] = {1};
    ASSERT_TRUE(SetMissionCameraFile(bytes.data(), static_cast<uint32_t>(bytes.size()), flags));
    player_.position = {0, 0, 0};
    Start();
    Pass(3);
    ASSERT_EQ(GetCameraModeNumber(), 12);
    ASSERT_EQ(CameraCtrl.entryIndex, -2);
    EXPECT_EQ(CameraCtrl.level, kZoneSphere); // the shape number is the level

    ResetCameraToFirstEntry();
    EXPECT_EQ(GetCameraModeNumber(), 16);
    EXPECT_EQ(CameraCtrl.entryIndex, 0);
    EXPECT_EQ(CameraCtrl.level, 0);

    Pass(2); // still inside: the zone takes the camera again
    ASSERT_EQ(GetCameraModeNumber(), 12);
    // The stage ends with the zone active; the next one starts elsewhere.
    DestroyAllTasks();
    InitTaskSystem();
    CamFileWriter next;
    next.Add({36, 0, 0, kZoneSphere, {0, 0, 0}, 0, 0, 1});
    UseFile(next);
    player_.position = {500, 0, 0};
    Start();
    EXPECT_EQ(GetCameraModeNumber(), 36);
    EXPECT_EQ(CameraCtrl.entryIndex, 0);
    Pass(3);
    EXPECT_EQ(GetCameraModeNumber(), 36);
    EXPECT_EQ(CameraCtrl.entryIndex, 0);
    SetMissionCameraFile(nullptr, 0, nullptr);
}

// A zone of inspection mode 73 sits at the top level, where nothing gives
// the camera back: it orbits player 0 at its distance, so the view follows.
TEST_F(CameraTest, InspectionModeZoneFollowsThePlayer) {
    CamFileWriter w;
    w.Add({4, 0, 0, kZoneSphere, {0, 0, 0}, 0, 0, 1});
    w.Add({73, 0, 0, kZoneSphere, {0, 0, 0}, 0, 0, 400});
    UseFile(w);
    player_.position = {0, 0, 0};
    Start();
    Pass(3);
    ASSERT_EQ(GetCameraModeNumber(), 73);
    EXPECT_EQ(CameraCtrl.level, 5);
    for (int i = 0; i < 30; ++i) {
        player_.position.x += 10.0f;
        Pass();
        EXPECT_NEAR(ViewDistanceToPlayer(), 50.0f, 0.01f) << i;
    }
    EXPECT_EQ(GetCameraModeNumber(), 73); // only an act change leaves it
}

// A level-4 gate turned a quarter about y stands in the plane x = 0; its
// reference point lies on the -x side. The camera passes it toward that
// point and is held back going the other way.
TEST_F(CameraTest, OneWayGateHoldsTheCameraGoingAwayFromItsPoint) {
    CamFileWriter w;
    w.Add({4, 0, 0, kZoneSphere, {0, 0, 0}, 0, 0, 1});
    w.Add({7, 0, 0, kZoneGate, {0, 0, 0}, 10, 10, 0, 0, 16384, {-50, 0, 0}});
    UseFile(w);
    Start();
    struct Case {
        Vec3 previous, point, out;
    } cases[] = {
        {{5, 0, 0}, {-5, 0, 0}, {-5, 0, 0}},   // toward the reference point: passes
        {{-5, 0, 0}, {5, 0, 0}, {-5, 0, 0}},   // away from it: held
        {{-5, 2, 4}, {5, 2, 4}, {-5, 2, 4}},   // within the gate's width and height
        {{-5, 0, 12}, {5, 0, 12}, {5, 0, 12}}, // beside the gate
        {{-9, 0, 0}, {-3, 0, 0}, {-3, 0, 0}},  // away, but not through it
    };
    for (const Case& c : cases) {
        Vec3 p = c.point;
        EXPECT_EQ(BlockCameraAtGates(&c.previous, &p), 0);
        EXPECT_NEAR(p.x, c.out.x, 1e-4f) << c.previous.x << "->" << c.point.x << " z " << c.point.z;
        EXPECT_NEAR(p.z, c.out.z, 1e-4f) << c.previous.x << "->" << c.point.x << " z " << c.point.z;
    }
}

// A gate zone takes the camera on the pass its crossing shows in player 0's
// history and is left again on the next scan.
TEST_F(CameraTest, AGateZoneIsLeftOnTheNextScan) {
    CamFileWriter w;
    w.Add({16, 0, 0, kZoneSphere, {0, 0, 0}, 0, 0, 1});
    w.Add({5, 1, 3, kZoneGate, {0, 0, 100}, 20, 20, 0});
    UseFile(w);
    player_.position = {0, 0, 90};
    Start();
    Pass(5);
    ASSERT_EQ(CameraCtrl.entryIndex, 0);
    player_.position = {0, 0, 106};
    std::vector<int> entries;
    for (int i = 0; i < 6; ++i) {
        Pass();
        entries.push_back(CameraCtrl.entryIndex);
    }
    int passesInGate = 0;
    for (int e : entries) passesInGate += e == 1;
    EXPECT_EQ(passesInGate, 1);
    EXPECT_EQ(entries.back(), 0);
    EXPECT_EQ(GetCameraModeNumber(), 16);
}

// While code holds the camera, crossing a level-4 gate changes what the
// restore brings back: its mode and adjust, or with mode 61 the adjust only.
TEST_F(CameraTest, AGateCrossedUnderACodeModeRewritesTheRestore) {
    struct Case {
        int8_t gateMode, gateAdjust;
        int wantMode, wantAdjust;
    } cases[] = {{61, 6, 16, 6}, {7, 8, 7, 8}};
    for (const Case& c : cases) {
        CamFileWriter w;
        w.Add({16, 0, 0, kZoneSphere, {0, 0, 0}, 0, 0, 1});
        w.Add({c.gateMode, 0, c.gateAdjust, kZoneGate, {0, 0, 100}, 20, 20, 0});
        UseFile(w);
        player_.position = {0, 0, 90};
        Start();
        Pass(5);
        SetCameraMode(45, 0);
        ASSERT_EQ(CameraCtrl.level, 2);
        player_.position = {0, 0, 106};
        Pass(4);
        EXPECT_EQ(GetCameraModeNumber(), 45) << int(c.gateMode);
        RestoreCameraMode();
        EXPECT_EQ(CameraCtrl.level, 0) << int(c.gateMode);
        EXPECT_EQ(GetCameraModeNumber(), c.wantMode) << int(c.gateMode);
        EXPECT_EQ(GetCameraSubMode(), c.wantAdjust) << int(c.gateMode);
        DestroyAllTasks();
        InitTaskSystem();
    }
}

// A mission zone's control level is its shape number: a box zone runs at
// level 2, where a code request replaces it without a new backup.
TEST_F(CameraTest, AMissionBoxZoneRunsAtLevelTwo) {
    CamFileWriter act;
    act.Add({16, 0, 0, kZoneSphere, {0, 0, 0}, 0, 0, 1});
    UseFile(act);
    CamFileWriter mission;
    mission.Add({12, 2, 0, kZoneBox, {0, 0, 0}, 20, 20, 20}); // mission 2
    const std::vector<uint8_t> bytes = mission.Bytes();
    uint8_t flags[60] = {0, 1};
    ASSERT_TRUE(SetMissionCameraFile(bytes.data(), static_cast<uint32_t>(bytes.size()), flags));
    Start();
    Pass(3);
    ASSERT_EQ(GetCameraModeNumber(), 12);
    EXPECT_EQ(CameraCtrl.level, 2);
    SetStageCameraMode(20, 0); // refused above level 0
    EXPECT_EQ(GetCameraModeNumber(), 12);
    flags[1] = 0; // the mission is over: the zone is left
    Pass(1);
    EXPECT_EQ(GetCameraModeNumber(), 16);
    EXPECT_EQ(CameraCtrl.level, 0);
    SetMissionCameraFile(nullptr, 0, nullptr);
}

// Adjusts run once the camera's frame counter has passed 60; those with a
// table flag (2 and 4) skip the first pass of a new mode.
TEST_F(CameraTest, AdjustsWaitSixtyFramesAndFlaggedOnesSkipTheFirstPass) {
    Start();
    Pass(2);
    SetCameraMode(4, 6);
    while (CameraCtrl.frameCounter <= 60) {
        player_.position.x += 3.0f;
        Pass();
        ASSERT_EQ(CameraAdjust.frames, 0u) << CameraCtrl.frameCounter;
    }
    player_.position.x += 3.0f;
    Pass();
    EXPECT_EQ(CameraAdjust.frames, 1u);
    struct Case {
        int adjust;
        uint32_t afterFirst;
    } cases[] = {{1, 1}, {2, 0}, {3, 1}, {4, 0}, {6, 1}};
    for (const Case& c : cases) {
        SetCameraMode(4, c.adjust); // a new code mode, the view kept moving
        player_.position.x += 3.0f;
        Pass();
        EXPECT_EQ(CameraAdjust.frames, c.afterFirst) << c.adjust;
        player_.position.x += 3.0f;
        Pass();
        EXPECT_EQ(CameraAdjust.frames, c.afterFirst + 1) << c.adjust;
    }
}

// The speed-limited turns of adjusts 1-4: below the threshold the mode's
// angle is taken at once; else a quarter of the difference per pass, within
// the acceleration of the last speed and the cap.
TEST_F(CameraTest, TurningAdjustsLimitSpeedAccelerationAndCap) {
    Start();
    Pass(2);
    using Adjust = void (*)(TaskWork*, TaskWork*, CameraAdjustWork*);
    struct Case {
        const char* what;
        Adjust adjust;
        bool yaw;
        std::vector<int32_t> wanted; // per call, from a previous angle of 0
        std::vector<int32_t> got;
    } cases[] = {
        {"1 yaw below 64", CameraAdjustTurnToward, true, {63, -63}, {63, -63}},
        {"1 yaw", CameraAdjustTurnToward, true, {1000, 1000, 1000, 1000, 64}, {64, 128, 192, 250, 186}},
        {"1 yaw reversal", CameraAdjustTurnToward, true, {4000, 4000, -4000, -4000}, {64, 128, 64, 0}},
        {"1 pitch", CameraAdjustTurnToward, false, {127, 4000, 4000, 4000, 4000, 4000}, {127, 128, 256, 384, 512, 512}},
        {"3 yaw, no cap", CameraAdjustTurnTowardB, true, {383, 8000, 8000, 8000, 8000, 8000, 8000},
         {383, 384, 768, 1152, 1536, 1920, 2000}},
        {"3 pitch", CameraAdjustTurnTowardB, false, {31, 32, 4000, 4000}, {31, 8, 40, 72}},
    };
    for (const Case& c : cases) {
        CameraAdjust = CameraAdjustWork{};
        for (size_t i = 0; i < c.wanted.size(); ++i) {
            TaskWork previous{}, view{};
            previous.position = view.position = {0, 30, 60};
            (c.yaw ? view.rotation.y : view.rotation.x) = c.wanted[i];
            c.adjust(&view, &previous, &CameraAdjust);
            EXPECT_EQ(c.yaw ? view.rotation.y : view.rotation.x, c.got[i]) << c.what << " call " << i;
            EXPECT_EQ(c.yaw ? view.rotation.x : view.rotation.y, 0) << c.what << " call " << i;
        }
    }
}

// Adjusts 3 and 4 also move the position with a limited speed: a quarter of
// what is left, changing by at most 0.7 per pass.
TEST_F(CameraTest, TurningAdjustBMovesThePositionWithLimitedSpeed) {
    Start();
    Pass(2);
    CameraAdjust = CameraAdjustWork{};
    const float speeds[] = {0.7f, 1.4f, 2.1f, 1.975f};
    for (float s : speeds) {
        TaskWork previous{}, view{};
        view.position = {10, 0, 0};
        CameraAdjustTurnTowardB(&view, &previous, &CameraAdjust);
        EXPECT_FLOAT_EQ(CameraAdjust.positionSpeed, s);
        EXPECT_NEAR(view.position.x, s, 1e-5f);
    }
    TaskWork previous{}, view{};
    view.position = {1.9f, 0, 0}; // within 0.7 of the speed: taken as it is
    CameraAdjustTurnTowardB(&view, &previous, &CameraAdjust);
    EXPECT_FLOAT_EQ(view.position.x, 1.9f);
    EXPECT_EQ(CameraAdjust.positionSpeed, 0.0f);
}

// A timed blend arrives on the call at which its counter reaches the row's
// duration (60 for adjust 6, 30000 for adjust 26) and then gives way to
// adjust 0.
TEST_F(CameraTest, TimedBlendArrivesAtItsDuration) {
    Start();
    Pass(2);
    struct Case {
        int adjust;
        uint32_t duration;
    } cases[] = {{6, 60}, {16, 60}, {26, 30000}};
    for (const Case& c : cases) {
        SetCameraSubMode(c.adjust);
        for (uint32_t count : {0u, c.duration - 1, c.duration}) {
            CameraAdjust.frames = count;
            TaskWork previous{}, view{};
            previous.position = {0, 20, 50};
            view.position = {30, 20, 50};
            CameraAdjustTimedBlend(&view, &previous, &CameraAdjust);
            EXPECT_EQ(GetCameraSubMode(), count < c.duration ? c.adjust : 0) << c.adjust << " at " << count;
        }
    }
}

} // namespace

namespace {

// A camera action that holds the camera at one point: one position key.
struct StillCameraAction {
    MotionKeyVector position[1] = {{0, 40.0f, 50.0f, 60.0f}};
    MotionKeyEntry keys[2] = {{.list = position}, {.count = 1}};
    Motion motion{keys, 30, kKeyPosition, 1};
};

} // namespace

// A camera action takes the camera from its mode while its caller asks
// every pass: the camera stops following the player, a second request in
// one pass is refused, and the pass after one without a request gives the
// camera back to the mode that ran before.
TEST_F(CameraTest, AnExternalTargetHoldsTheCameraOnlyWhileAskedEveryPass) {
    StillCameraAction action;
    Start();
    Pass(70);
    ASSERT_EQ(CameraCtrl.level, 0);
    ASSERT_EQ(GetCameraModeNumber(), 4);
    const Vec3 before = CameraView->position;

    for (int pass = 0; pass < 30; ++pass) {
        ASSERT_EQ(SetCameraExternalTarget(&action.motion, static_cast<float>(pass)), 0) << pass;
        EXPECT_EQ(SetCameraExternalTarget(&action.motion, 0.0f), 1) << "a second request in pass " << pass;
        player_.position.x += 10.0f; // he runs off; the camera stays with the action
        Pass();
    }
    EXPECT_TRUE(IsCameraSetByCode());
    EXPECT_EQ(GetCameraModeNumber(), -1);
    EXPECT_FLOAT_EQ(CameraView->position.x, before.x);
    EXPECT_FLOAT_EQ(CameraView->position.z, before.z);

    Pass(); // a pass without a request gives the camera back
    EXPECT_EQ(CameraCtrl.level, 0);
    EXPECT_EQ(GetCameraModeNumber(), 4);
    Pass(60);
    EXPECT_LT(ViewDistanceToPlayer(), 200.0f) << "the follow camera runs after him again";
}
