// Graxol's boast over the fortress, under Zibex's number and Torvy's: the
// two linear sweeps along the hull, the three voices in order over the
// boast's music, and a player left as he stood, played or skipped.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/input/game_input.h"
#include "event_fixture.h"
#include "events/event_api.h"
#include "events/event_camera.h"
#include "events/scripts/event_index.h"
#include "events/scripts/event_table.h"
#include "events/scripts/short/ev0101.h"
#include "platform/sound/music.h"

namespace {

using evtest::PlayerSceneTest;

struct CameraFrame {
    bool held;
    Vec3 position;
    int32_t angles[3];
};

struct Member {
    EventId id;
    const EventHeader* header;
    int32_t voices[3];
};
const Member kMembers[] = {
    {EventId::ZibexSkarnholdBoast, &Ev0101Header, {1516, 1517, 1518}},
    {EventId::TorvySkarnholdBoast, &Ev0111Header, {1536, 1537, 1538}},
};

bool Near(const Vec3& a, const Vec3& b, float within) {
    return std::fabs(a.x - b.x) < within && std::fabs(a.y - b.y) < within && std::fabs(a.z - b.z) < within;
}
Vec3 Along(const Vec3& a, const Vec3& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

class SkarnholdBoastTest : public PlayerSceneTest {
  protected:
    void SetUp() override {
        PlayerSceneTest::SetUp();
        baseline = LiveTaskCount();
    }
    // Plays the member from the player standing at (40, 700, -480) facing
    // 0x3000, skipped from `skipAt` (0: played through): the camera of every
    // frame the scene held it and the voices asked for, in order.
    void Play(const Member& m, int skipAt) {
        EV_SetPosition(player, 40.0f, 700.0f, -480.0f);
        EV_SetAngle(player, 0, 0x3000, 0);
        yawBefore = player->work->rotation.y;
        frames.clear();
        voices.clear();
        RequestedVoice = -1;
        PlaySkippingFrom(EventNumber(m.id), m.header, skipAt, [&] {
            evtest::NoteRequestedVoice(voices);
            if (!EV_IsThreadActive()) return;
            EV_CameraUpdate();
            const EventCameraRecord& c = EventCamera;
            frames.push_back({c.owner != nullptr, c.position, {c.angles[0], c.angles[1], c.angles[2]}});
        });
    }
    static float Step(const BoastSweep& s) {
        return std::hypot(s.to.x - s.from.x, s.to.y - s.from.y, s.to.z - s.from.z) / static_cast<float>(s.frames);
    }
    // The first frame the camera has taken its first step from the sweep's
    // first point, or -1.
    int FirstNear(const BoastSweep& s) const {
        for (size_t i = 0; i < frames.size(); ++i) {
            if (frames[i].held && Near(frames[i].position, s.from, 1.5f * Step(s))) return static_cast<int>(i);
        }
        return -1;
    }
    void ExpectPlayerAsHeLeftIt() {
        EXPECT_TRUE(Near(player->work->position, {40.0f, 700.0f, -480.0f}, 0.01f));
        EXPECT_EQ(player->work->rotation.y, yawBefore);
        EXPECT_FALSE(EV_IsThreadActive());
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_NE(IsControlEnabled(), 0);
        EXPECT_EQ(EventCamera.owner, nullptr);
    }

    int baseline = 0;
    int32_t yawBefore = 0;
    std::vector<CameraFrame> frames;
    std::vector<int32_t> voices;
};

// Each sweep starts at once on its first point and runs evenly toward its
// last: a quarter of the way a quarter of its frames in. The first is cut
// by the second while still on its way (its lines take 200 frames of its
// 300); the second ends on its last point on its last frame and not before,
// turned as far as its end's angles, and holds there to the end.
TEST_F(SkarnholdBoastTest, BothSweepsRunEvenlyFromTheirFirstPoint) {
    const BoastSweep& first = kEv0101Sweeps[0];
    const BoastSweep& second = kEv0101Sweeps[1];
    for (const Member& m : kMembers) {
        SCOPED_TRACE(EventNumber(m.id));
        ASSERT_TRUE(FindEventRow(m.id));
        Play(m, 0);
        const int a = FirstNear(first), b = FirstNear(second);
        ASSERT_EQ(a, 0);
        ASSERT_GT(b, a + first.frames / 2);
        ASSERT_LT(b, a + first.frames);
        for (auto [s, start] : {std::pair{&first, a}, std::pair{&second, b}}) {
            const Vec3 quarter = frames[start + s->frames / 4].position;
            EXPECT_TRUE(Near(quarter, Along(s->from, s->to, 0.25f), 2.0f * Step(*s))) << quarter.x << " " << quarter.z;
        }
        EXPECT_FALSE(Near(frames[b - 1].position, first.to, Step(first)));
        const int end = b + second.frames - 1;
        ASSERT_LT(static_cast<size_t>(end + 1), frames.size());
        EXPECT_FALSE(Near(frames[end - 1].position, second.to, 0.01f));
        for (size_t k = end; k < frames.size() && frames[k].held; ++k) {
            EXPECT_TRUE(Near(frames[k].position, second.to, 0.01f));
            EXPECT_EQ(frames[k].angles[0] & 0xFFFF, second.toAngles[0]);
            EXPECT_EQ(frames[k].angles[1] & 0xFFFF, second.toAngles[1]);
            EXPECT_EQ(frames[k].angles[2] & 0xFFFF, second.toAngles[2]);
        }
    }
}

// The boast's music plays, Graxol's three voices come in their order, one
// each, and nobody is moved: the player stands where he stood.
TEST_F(SkarnholdBoastTest, ThreeVoicesInOrderOverTheBoastsMusicAndThePlayerStaysPut) {
    for (const Member& m : kMembers) {
        SCOPED_TRACE(EventNumber(m.id));
        Play(m, 0);
        EXPECT_EQ(voices, (std::vector<int32_t>{m.voices[0], m.voices[1], m.voices[2]}));
        EXPECT_EQ(CurrentTrack, kEv0101Music);
        ExpectPlayerAsHeLeftIt();
    }
}

// Skipped in the first sweep or the second, the camera and the controls come
// back and the player is where he stood.
TEST_F(SkarnholdBoastTest, SkippedInEitherSweepTheCameraAndControlsComeBack) {
    for (const Member& m : kMembers) {
        for (int skipAt : {40, 420}) {
            SCOPED_TRACE(testing::Message() << EventNumber(m.id) << " skipped at " << skipAt);
            Play(m, skipAt);
            EXPECT_LT(frames.size(), 700u);
            ExpectPlayerAsHeLeftIt();
        }
    }
}

} // namespace
