// The field camera views: where each puts the player and the camera, played
// to its end or skipped, and what it leaves once the field has the camera
// back.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/input/game_input.h"
#include "core/math/angles.h"
#include "event_fixture.h"
#include "events/event_api.h"
#include "events/event_camera.h"
#include "events/scripts/event_index.h"
#include "events/scripts/short/ev0176.h"
#include "events/scripts/short/ev0178.h"
#include "events/scripts/short/ev0179.h"
#include "events/scripts/short/ev017A.h"
#include "events/scripts/short/ev017C.h"

namespace {

using evtest::PlayerSceneTest;

// The camera as the game's camera pass leaves it after a frame.
struct CameraFrame {
    bool held; // a scene owns the camera
    Vec3 position;
    int32_t angles[3];
};

class FieldViewTest : public PlayerSceneTest {
  protected:
    void SetUp() override {
        PlayerSceneTest::SetUp();
        baseline = LiveTaskCount();
    }
    // Plays event n from the player standing at (10, 0, 10) facing heading
    // 0x2000, skipped from `skipAt` (0: played through); the camera of every
    // frame the scene ran.
    std::vector<CameraFrame> Play(int32_t n, const EventHeader* header, int skipAt) {
        EV_SetPosition(player, 10.0f, 0.0f, 10.0f);
        EV_SetAngle(player, 0, 0x2000, 0);
        frames.clear();
        length = PlaySkippingFrom(n, header, skipAt, [&] {
            if (!EV_IsThreadActive() && !frames.empty() && !frames.back().held) return;
            EV_CameraUpdate();
            const EventCameraRecord& c = EventCamera;
            frames.push_back({c.owner != nullptr, c.position, {c.angles[0], c.angles[1], c.angles[2]}});
        });
        return frames;
    }
    // What every view leaves: no task, the controls and the camera back.
    void ExpectLeftNothing() {
        EXPECT_FALSE(EV_IsThreadActive());
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_NE(IsControlEnabled(), 0);
        EXPECT_EQ(EventCamera.owner, nullptr);
    }
    static bool At(const CameraFrame& f, Vec3 p, int32_t ax, int32_t ay) {
        return f.held && std::fabs(f.position.x - p.x) < 0.01f && std::fabs(f.position.y - p.y) < 0.01f &&
               std::fabs(f.position.z - p.z) < 0.01f && (f.angles[0] - ax) % 65536 == 0 &&
               (f.angles[1] - ay) % 65536 == 0 && f.angles[2] % 65536 == 0;
    }
    int32_t PlayerHeading() const { return Heading::FromPlayerYaw(PlayerYaw(player->work->rotation.y)).Units() & 0xFFFF; }

    int baseline = 0;
    int length = 0;
    std::vector<CameraFrame> frames;
};

// The square's view puts the player by the fountain, its heading kept, shows
// the place from across it for 85 frames and hands the camera back without
// moving anything, under either number.
TEST_F(FieldViewTest, TheSquaresViewPutsThePlayerByTheFountainAndMovesNothingAfter) {
    for (auto [id, header] : {std::pair{EventId::VellgroveViewA, &Ev0176Header},
                              std::pair{EventId::VellgroveViewB, &Ev0177Header}}) {
        SCOPED_TRACE(EventNumber(id));
        ASSERT_TRUE(FindEventRow(id));
        for (int skipAt : {0, 61}) {
            SCOPED_TRACE(skipAt);
            const auto seen = Play(EventNumber(id), header, skipAt);
            int shown = 0;
            for (const CameraFrame& f : seen) shown += At(f, {-677.5f, 33.0f, 1268.72f}, 60160, 30208);
            if (skipAt == 0) {
                EXPECT_GE(shown, 85);
                EXPECT_LT(length, 100);
            } else {
                EXPECT_GE(shown, 55);
                EXPECT_LT(shown, 85);
            }
            EXPECT_EQ(player->work->position.x, -528.0f);
            EXPECT_EQ(player->work->position.y, 0.0f);
            EXPECT_EQ(player->work->position.z, 1312.0f);
            EXPECT_EQ(PlayerHeading(), 0x2000);
            ExpectLeftNothing();
        }
    }
}

// The two views near the station show their own place, then leave the
// player on the station spot facing heading 270 degrees, played or skipped.
TEST_F(FieldViewTest, TheStationViewsLeaveThePlayerOnTheStationSpotFacingWest) {
    struct Case {
        EventId id;
        const EventHeader* header;
        Vec3 spot, camera;
        int32_t ax, ay;
    };
    const Case cases[] = {
        {EventId::VellgroveViewC, &Ev0178Header, {682.0f, 0.0f, 1523.0f}, {640.3f, 42.3f, 1572.1f}, 58112, 42240},
        {EventId::VellgroveViewD, &Ev0179Header, {-129.8f, -3.0f, 1594.0f}, {-57.0f, 27.0f, 1648.3f}, 58624, 40448},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EventNumber(c.id));
        for (int skipAt : {0, 60}) {
            SCOPED_TRACE(skipAt);
            bool sawView = false;
            Play(EventNumber(c.id), c.header, skipAt);
            for (const CameraFrame& f : frames) sawView = sawView || At(f, c.camera, c.ax, c.ay);
            EXPECT_TRUE(sawView);
            EXPECT_EQ(player->work->position.x, 353.0f);
            EXPECT_EQ(player->work->position.y, 0.0f);
            EXPECT_EQ(player->work->position.z, 1605.0f);
            EXPECT_EQ(PlayerHeading(), 49152);
            ExpectLeftNothing();
        }
    }
}

// The harbour pan runs at one rate from its first shot to its last in 130
// frames, then holds; each view hands over on its own point, held a frame
// before the field's camera takes over. The player is not moved.
TEST_F(FieldViewTest, ThePanHandsOverOnEachViewsOwnPoint) {
    struct Case {
        EventId id;
        const EventHeader* header;
        Vec3 handOver;
        int32_t ax, ay;
    };
    const Case cases[] = {
        {EventId::OrlumbraViewA, &Ev017AHeader, {-65.0f, 244.0f, 1211.1f}, 61383, 51194},
        {EventId::OrlumbraViewB, &Ev017BHeader, {-65.0f, 244.0f, 1211.1f}, 61383, 51194},
        {EventId::OrlumbraViewC, &Ev017CHeader, {651.0f, 94.0f, -188.1f}, 61696, 28416},
    };
    const Vec3 from = {-173.35f, 85.6f, 691.45f}, to = {-121.0f, 207.77f, 901.94f};
    for (const Case& c : cases) {
        SCOPED_TRACE(EventNumber(c.id));
        for (int skipAt : {0, 100}) {
            SCOPED_TRACE(skipAt);
            Play(EventNumber(c.id), c.header, skipAt);
            ASSERT_FALSE(frames.empty());
            int heldOver = 0;
            for (const CameraFrame& f : frames) heldOver += At(f, c.handOver, c.ax, c.ay);
            EXPECT_EQ(heldOver, 1);
            EXPECT_FALSE(frames.back().held);
            if (skipAt == 0) {
                // Half-way along the pan, half-way between its two points;
                // it starts from its first shot, taken at once.
                std::size_t start = 0;
                while (start < frames.size() && !frames[start].held) ++start;
                ASSERT_LT(start + 131, frames.size());
                const Vec3 first = frames[start].position;
                EXPECT_LT(std::hypot(first.x - from.x, first.y - from.y, first.z - from.z), 2.5f);
                const Vec3 mid = frames[start + 64].position;
                EXPECT_NEAR(mid.x, (from.x + to.x) / 2.0f, 0.5f);
                EXPECT_NEAR(mid.y, (from.y + to.y) / 2.0f, 1.0f);
                EXPECT_NEAR(mid.z, (from.z + to.z) / 2.0f, 1.7f);
                EXPECT_TRUE(At(frames[start + 131], to, 61440, 15872));
                EXPECT_GE(length, 130 + 85);
            }
            EXPECT_EQ(player->work->position.x, 10.0f);
            EXPECT_EQ(player->work->position.z, 10.0f);
            ExpectLeftNothing();
        }
    }
}

} // namespace
