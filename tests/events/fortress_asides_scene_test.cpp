// The short asides on the fortress: Brakklod's three on its outside, the
// camera held beside him from the same side whatever way he faces, the view
// shaking in the first; Ryn's two inside and Q-702's two, which never move
// the player, Q-702's data search sliding past it and ending on one closing
// view; each one's voices in order over its music, and the camera, the
// controls and the message window given back, played or skipped.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/math/angles.h"
#include "event_fixture.h"
#include "events/event_api.h"
#include "events/event_camera.h"
#include "events/message_boxes.h"
#include "events/scripts/event_index.h"
#include "events/scripts/event_table.h"
#include "events/scripts/short/ev0120.h"
#include "events/scripts/short/ev0121.h"
#include "events/scripts/short/ev0122.h"
#include "events/scripts/short/ev0130.h"
#include "events/scripts/short/ev0131.h"
#include "events/scripts/short/ev0140.h"
#include "events/scripts/short/ev0141.h"
#include "events/scripts/short/fortress_asides.h"
#include "platform/sound/music.h"

namespace {

using evtest::PlayerSceneTest;

struct Member {
    EventId id;
    const EventHeader* header;
    std::vector<int32_t> voices;
};
const Member kMembers[] = {
    {EventId::BrakklodCameraJumps, &Ev0120Header, {1128}},
    {EventId::BrakklodItKeepsChanging, &Ev0121Header, {1129}},
    {EventId::BrakklodSensesAGem, &Ev0122Header, {1130, 1131}},
    {EventId::RynMoleHammerDare, &Ev0130Header, {1708, 1709}},
    {EventId::RynDisbelief, &Ev0131Header, {1710}},
    {EventId::Q702CalledToOrders, &Ev0140Header, {1270, 1271, 1272}},
    {EventId::Q702ReadsSeriesData, &Ev0141Header, {1307, 1308, 1309, 1310}},
};

struct Shot {
    bool held;
    Vec3 position;
    uint8_t lookKind;
    const Task* lookTask;
    Vec3 lookPoint;
};

constexpr Vec3 kStand = {-120.0f, 310.0f, 450.0f};

class FortressAsidesTest : public PlayerSceneTest {
  protected:
    void SetUp() override {
        PlayerSceneTest::SetUp();
        baseline = LiveTaskCount();
    }
    // Plays the member with the player at kStand facing `yaw`, skipped from
    // `skipAt` (0: played through): the camera of every frame the scene
    // held it, and the voices asked for, in order.
    void Play(const Member& m, int32_t yaw, int skipAt) {
        EV_SetPosition(player, kStand.x, kStand.y, kStand.z);
        EV_SetAngle(player, 0, yaw, 0);
        shots.clear();
        voices.clear();
        RequestedVoice = -1;
        CurrentTrack = -1;
        PlaySkippingFrom(EventNumber(m.id), m.header, skipAt, [&] {
            evtest::NoteRequestedVoice(voices);
            if (!EV_IsThreadActive()) return;
            EV_CameraUpdate();
            const EventCameraRecord& c = EventCamera;
            shots.push_back({c.owner != nullptr, c.position, c.lookAtKind, c.lookTask, c.lookPoint});
        });
    }
    // Where a camera point lies in the player's own frame: how far ahead of
    // him along his facing, and how far to the side a quarter turn from it.
    Vec3 InHisFrame(const Vec3& p) const {
        const PlayerYaw yaw(player->work->rotation.y);
        const Vec3 ahead = yaw.Direction(), side = yaw.Turned(0x4000).Direction();
        const Vec3 d = {p.x - kStand.x, p.y - kStand.y, p.z - kStand.z};
        return {d.x * side.x + d.z * side.z, d.y, d.x * ahead.x + d.z * ahead.z};
    }
    void ExpectGivenBack() {
        EXPECT_FALSE(EV_IsThreadActive());
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_NE(IsControlEnabled(), 0);
        EXPECT_EQ(EventCamera.owner, nullptr);
        EXPECT_EQ(MessageBoxData.windowOpen, 0);
        const Vec3 p = player->work->position;
        EXPECT_LT(std::hypot(p.x - kStand.x, p.y - kStand.y, p.z - kStand.z), 0.01f);
    }

    int baseline = 0;
    std::vector<Shot> shots;
    std::vector<int32_t> voices;
};

constexpr int32_t kHeadings[] = {0x0000, 0x4000, 0x8000, 0xC000};

// Seen with Brakklod facing any of four ways, the camera starts 20 beside
// and 20 along him, 4 up, and drifts toward 6 along him, linearly over 120
// frames: in his own frame (ahead of him, to his side) every heading puts
// it in one place, at the start and 25 frames into the drift.
TEST_F(FortressAsidesTest, TheCameraStandsOnTheSameSideOfBrakklodWhicheverWayHeFaces) {
    for (const Member& m : {kMembers[0], kMembers[1]}) {
        std::vector<Vec3> starts, drifts;
        for (int32_t yaw : kHeadings) {
            SCOPED_TRACE(testing::Message() << EventNumber(m.id) << " facing " << yaw);
            Play(m, yaw, 0);
            ASSERT_TRUE(shots[0].held);
            const Vec3 start = InHisFrame(shots[0].position);
            EXPECT_NEAR(std::fabs(start.x), 20.0f, 0.01f);
            EXPECT_NEAR(start.y, 4.0f, 0.01f);
            // 0x121's drift starts as the view is set: a frame's step in.
            EXPECT_NEAR(std::fabs(start.z), 20.0f, 14.0f / 120.0f + 0.001f);
            // The drift starts once his line is up in 0x120, as the view is
            // set in 0x121: its first step is the first frame nearer him.
            size_t first = 0;
            while (first < shots.size() && std::fabs(InHisFrame(shots[first].position).z) > 19.999f) ++first;
            ASSERT_LT(first + 24, shots.size());
            const Vec3 drift = InHisFrame(shots[first + 24].position);
            EXPECT_NEAR(std::fabs(drift.x), 20.0f, 0.01f);
            // 25 of the 120 steps from 20 to 6.
            EXPECT_NEAR(std::fabs(drift.z), 20.0f - 14.0f * 25.0f / 120.0f, 0.01f);
            starts.push_back(start);
            drifts.push_back(drift);
        }
        for (size_t k = 1; k < starts.size(); ++k) {
            EXPECT_NEAR(starts[k].x, starts[0].x, 0.01f) << k;
            EXPECT_NEAR(starts[k].z, starts[0].z, 0.01f) << k;
            EXPECT_NEAR(drifts[k].x, drifts[0].x, 0.01f) << k;
            EXPECT_NEAR(drifts[k].z, drifts[0].z, 0.01f) << k;
        }
    }
}

// In 0x120 the aim at Brakklod jumps between 4 and 2 above him every 4
// frames, 20 frames in all, before his voice is asked for.
TEST_F(FortressAsidesTest, TheViewShakesUpAndDownBesideHimBeforeHeSpeaks) {
    Play(kMembers[0], 0x4000, 0);
    ASSERT_GT(shots.size(), 24u);
    const float heights[] = {4.0f, 2.0f, 4.0f, 2.0f, 4.0f};
    for (size_t f = 0; f < 24; ++f) {
        SCOPED_TRACE(f);
        EXPECT_EQ(shots[f].lookKind, EventLookAt::TaskPoint);
        EXPECT_EQ(shots[f].lookTask, player);
        EXPECT_FLOAT_EQ(shots[f].lookPoint.y, heights[std::min<size_t>(f / 4, 4)]);
    }
    EXPECT_EQ(voices.front(), kEv0120Voice);
}

// Each aside plays its voices in order over the fortress's music; played
// through or skipped early, the camera, the controls and the message
// window come back, no task is left, and nobody is moved.
TEST_F(FortressAsidesTest, VoicesInOrderOverTheMusicAndEverythingGivenBack) {
    for (const Member& m : kMembers) {
        ASSERT_TRUE(FindEventRow(m.id));
        for (int skipAt : {0, 8, 40}) {
            SCOPED_TRACE(testing::Message() << EventNumber(m.id) << " skipped at " << skipAt);
            Play(m, 0x2000, skipAt);
            if (skipAt == 0) {
                EXPECT_EQ(voices, m.voices);
                const int32_t music = m.id == EventId::Q702ReadsSeriesData ? kEv0141Music
                                      : m.id == EventId::Q702CalledToOrders ? kEv0140Music
                                                                            : kFortressAsideMusic;
                EXPECT_EQ(CurrentTrack, music);
            }
            ExpectGivenBack();
            EXPECT_EQ(player->work->rotation.y, 0x2000);
        }
    }
}

// Ryn's dare: two slow views set at once, each drifting linearly to its
// end over its frames, the second cut in once the first line's voice ends.
TEST_F(FortressAsidesTest, TheDaresTwoViewsDriftLinearlyFromWhereTheyAreSet) {
    Play(kMembers[3], 0, 0);
    const DareView& first = kEv0130Views[0];
    const DareView& second = kEv0130Views[1];
    ASSERT_FALSE(shots.empty());
    ASSERT_TRUE(shots[0].held);
    // Each view is set and starts its drift in one frame: the first frame
    // held is a step along it.
    const auto step = [](const DareView& v) {
        return std::hypot(v.to.x - v.from.x, v.to.y - v.from.y, v.to.z - v.from.z) / static_cast<float>(v.frames);
    };
    const auto near = [](const Vec3& a, const Vec3& b, float within) {
        return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z) < within;
    };
    // The second view cuts in once the first line's voice has ended.
    size_t cut = 0;
    for (size_t f = 1; f < shots.size() && cut == 0; ++f) {
        if (near(shots[f].position, second.from, 1.01f * step(second))) cut = f;
    }
    ASSERT_GT(cut, 5u);
    const auto along = [](const DareView& v, size_t steps) {
        const float t = static_cast<float>(steps) / static_cast<float>(v.frames);
        return Vec3{v.from.x + (v.to.x - v.from.x) * t, v.from.y + (v.to.y - v.from.y) * t,
                    v.from.z + (v.to.z - v.from.z) * t};
    };
    for (size_t f = 0; f < cut; ++f) {
        EXPECT_TRUE(near(shots[f].position, along(first, f + 1), 0.05f)) << "first view, frame " << f;
    }
    for (size_t f = cut; f < shots.size() && shots[f].held; ++f) {
        EXPECT_TRUE(near(shots[f].position, along(second, f - cut + 1), 0.05f)) << "second view, frame " << f;
    }
}

// Q-702's data search slides the camera past it from (-10, 3, 15) toward
// (10, 3, 15) beside it, turned by its facing: at four headings the camera
// stands in one place in its own frame.
TEST_F(FortressAsidesTest, TheSearchSlidesPastQ702OnTheSameSideWhicheverWayItFaces) {
    std::vector<Vec3> starts;
    for (int32_t yaw : kHeadings) {
        SCOPED_TRACE(yaw);
        Play(kMembers[6], yaw, 0);
        ASSERT_GT(shots.size(), 60u);
        const Vec3 start = InHisFrame(shots[0].position);
        EXPECT_NEAR(std::hypot(start.x, start.z), std::hypot(10.0f, 15.0f), 0.05f);
        EXPECT_NEAR(start.y, 3.0f, 0.01f);
        EXPECT_EQ(shots[0].lookKind, EventLookAt::TaskPoint);
        EXPECT_EQ(shots[0].lookTask, player);
        EXPECT_FLOAT_EQ(shots[0].lookPoint.y, 15.0f);
        starts.push_back(start);
    }
    for (size_t k = 1; k < starts.size(); ++k) {
        EXPECT_NEAR(starts[k].x, starts[0].x, 0.01f) << k;
        EXPECT_NEAR(starts[k].z, starts[0].z, 0.01f) << k;
    }
}

// Played out or skipped in the slide, the search ends on the same closing
// view: 20 above and 40 back of Q-702 in the world's z, looking at the deck's
// far point, in the last frame the scene holds the camera.
TEST_F(FortressAsidesTest, TheSearchEndsOnItsClosingViewPlayedOrSkipped) {
    const Vec3 closing = {kStand.x + kEv0141ClosingOffset.x, kStand.y + kEv0141ClosingOffset.y,
                          kStand.z + kEv0141ClosingOffset.z};
    for (int skipAt : {0, 70, 200}) {
        SCOPED_TRACE(skipAt);
        Play(kMembers[6], 0x6000, skipAt);
        size_t last = shots.size();
        while (last > 0 && !shots[last - 1].held) --last;
        ASSERT_GT(last, 0u);
        const Shot& end = shots[last - 1];
        EXPECT_LT(std::hypot(end.position.x - closing.x, end.position.y - closing.y, end.position.z - closing.z),
                  0.01f);
        EXPECT_EQ(end.lookKind, EventLookAt::Point);
        EXPECT_FLOAT_EQ(end.lookPoint.x, kEv0141ClosingLook.x);
        EXPECT_FLOAT_EQ(end.lookPoint.y, kEv0141ClosingLook.y);
        EXPECT_FLOAT_EQ(end.lookPoint.z, kEv0141ClosingLook.z);
    }
}

} // namespace
