#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <vector>

#include "core/game_state.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "platform/kv/matrix_stack.h"
#include "player/camera/camera.h"
#include "player/player_slots.h"

namespace {

// A camera-file image built entry by entry.
class CamFileWriter {
public:
    struct Entry {
        int8_t mode, priority, adjust, shape;
        Vec3 centre;
        float a, b, c;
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
            const float f[6] = {e.centre.x, e.centre.y, e.centre.z, e.a, e.b, e.c};
            std::memcpy(p + 8, f, sizeof f);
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

// The close follow keeps 18-22 from its look point in the air at any speed.
// On the ground it stands back along its own view axis by the on-ground
// offset, 60.07 x (1 - horizontal speed): all of it at rest, none from a
// horizontal speed of 1 up; a vertical speed does not count.
TEST_F(CameraTest, CloseFollowBandAndOnGroundStandBack) {
    Start();
    Pass(70);
    SetCameraModeFunc(CameraModeCloseFollow, 0, 2);
    const float kOffset = std::sqrt(3.0f * 3.0f + 60.0f * 60.0f);
    struct Case {
        bool onGround;
        float forward;  // local speed, moves the look point ahead
        Vec3 velocity;  // world
        float standBack;
    } cases[] = {
        {false, 0.0f, {0, 0, 0}, 0.0f},
        {false, 0.5f, {0.5f, 0, 0}, 0.0f},
        {false, 3.0f, {3, 0, 0}, 0.0f},
        {false, 12.0f, {12, 0, 0}, 0.0f},
        {false, -6.0f, {-6, 0, 0}, 0.0f},
        {true, 0.0f, {0, 0, 0}, kOffset},
        {true, 0.25f, {0.25f, 0, 0}, 0.75f * kOffset},
        {true, 0.5f, {0, 0, 0.5f}, 0.5f * kOffset},
        {true, 0.0f, {0, -3, 0}, kOffset},
        {true, 1.0f, {0.6f, 0, 0.8f}, 0.0f},
        {true, 3.0f, {3, 0, 0}, 0.0f},
    };
    for (const Case& c : cases) {
        player_.flags = c.onGround ? 0x1 : 0x0;
        pw_.localSpeed = {c.forward, 0.0f, 0.0f};
        for (int k = 0; k < 3; ++k) motion_.floats[2 + k] = (&c.velocity.x)[k];
        for (int i = 0; i < 40; ++i) {
            player_.position = {player_.position.x + c.velocity.x, 0.0f, player_.position.z + c.velocity.z};
            player_.rotation.y += 300;
            Pass();
            const Vec3 d{CameraView->position.x - CameraData.target.x, CameraView->position.y - CameraData.target.y,
                         CameraView->position.z - CameraData.target.z};
            const float dist = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            if (c.standBack == 0.0f) {
                EXPECT_GE(dist, 18.0f - 1e-3f) << c.onGround << " " << c.forward << " pass " << i;
                EXPECT_LE(dist, 22.0f + 1e-3f) << c.onGround << " " << c.forward << " pass " << i;
            } else if (i >= 20) { // once the look point has settled
                EXPECT_NEAR(dist, 22.0f + c.standBack, 0.1f) << c.forward << " pass " << i;
            }
        }
    }
}

} // namespace
