// Zibex and Torvy together on the fortress's deck, under Zibex's numbers and
// Torvy's: the other character made beside the player, the voices in order,
// the camera's shots, and everything handed back, played or skipped.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "characters/torvy/torvy.h"
#include "characters/zibex/zibex.h"
#include "core/input/game_input.h"
#include "core/math/angles.h"
#include "event_fixture.h"
#include "events/event_api.h"
#include "events/event_camera.h"
#include "events/scripts/event_index.h"
#include "events/scripts/event_table.h"
#include "events/scripts/short/ev0100.h"
#include "events/scripts/short/ev0102.h"
#include "platform/sound/music.h"

namespace {

using evtest::PlayerSceneTest;

bool Near(const Vec3& a, const Vec3& b, float within) {
    return std::fabs(a.x - b.x) < within && std::fabs(a.y - b.y) < within && std::fabs(a.z - b.z) < within;
}

struct CameraFrame {
    bool held;
    Vec3 position;
    int32_t angles[3];
};

// What a frame of the scene showed of the two.
struct PairFrame {
    bool companion;
    TaskFunc companionMain;
    Vec3 companionAt;
    int32_t companionYaw;
    Vec3 playerAt;
    int32_t playerYaw;
};

class SkarnholdPairSceneTest : public PlayerSceneTest {
  protected:
    void SetUp() override {
        PlayerSceneTest::SetUp();
        baseline = LiveTaskCount();
    }
    // Plays the scene from the player standing at (40, 700, -480) facing
    // 0x3000, skipped from `skipAt` (0: played through).
    void Play(EventId id, const EventHeader* header, int skipAt) {
        EV_SetPosition(player, 40.0f, 700.0f, -480.0f);
        EV_SetAngle(player, 0, 0x3000, 0);
        camera.clear();
        pair.clear();
        voices.clear();
        RequestedVoice = -1;
        PlaySkippingFrom(EventNumber(id), header, skipAt, [&] {
            evtest::NoteRequestedVoice(voices);
            if (!EV_IsThreadActive()) return;
            EV_CameraUpdate();
            const EventCameraRecord& c = EventCamera;
            camera.push_back({c.owner != nullptr, c.position, {c.angles[0], c.angles[1], c.angles[2]}});
            Task* other = EV_GetPlayer(kPairSlot);
            PairFrame f{other != nullptr, other ? other->exec : nullptr, {}, 0, player->work->position,
                        player->work->rotation.y};
            if (other != nullptr) {
                f.companionAt = other->work->position;
                f.companionYaw = other->work->rotation.y;
            }
            pair.push_back(f);
        });
    }
    void ExpectHandedBack() {
        EXPECT_FALSE(EV_IsThreadActive());
        EXPECT_EQ(EV_GetPlayer(kPairSlot), nullptr);
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_NE(IsControlEnabled(), 0);
        EXPECT_EQ(EventCamera.owner, nullptr);
    }

    int baseline = 0;
    std::vector<CameraFrame> camera;
    std::vector<PairFrame> pair;
    std::vector<int32_t> voices;
};

struct ArrivalMember {
    EventId id;
    const EventHeader* header;
    TaskFunc companion;
    int32_t voices[3];
};
const ArrivalMember kArrivals[] = {
    {EventId::ZibexSkarnholdArrival, &Ev0100Header, TorvyMain, {1513, 1514, 1515}},
    {EventId::TorvySkarnholdArrival, &Ev0110Header, ZibexMain, {1533, 1534, 1535}},
};

// Played through: the other character stands beside the player, made in
// slot 2 as his story has it, the player on his own spot facing +z; the
// three voices come in order over the fortress's music; the camera opens
// on the deck and its last shot comes back there; then the other goes and
// the player is handed back.
TEST_F(SkarnholdPairSceneTest, ArrivalPlaysTheTwoOnTheDeckAndHandsBack) {
    for (const ArrivalMember& m : kArrivals) {
        SCOPED_TRACE(EventNumber(m.id));
        ASSERT_TRUE(FindEventRow(m.id));
        Play(m.id, m.header, 0);
        ASSERT_GT(pair.size(), 400u);
        const PairFrame& mid = pair[pair.size() / 2];
        ASSERT_TRUE(mid.companion);
        EXPECT_EQ(mid.companionMain, m.companion);
        EXPECT_TRUE(Near(mid.playerAt, kEv0100PlayerAt, 0.5f));
        // Both face the way the scene turns them: the player +z, the other
        // the companion's heading.
        EXPECT_EQ(mid.playerYaw & 0xFFFF, PlayerYaw::FromHeading(Heading(0)).Units() & 0xFFFF);
        EXPECT_EQ(mid.companionYaw & 0xFFFF,
                  PlayerYaw::FromHeading(Heading(kEv0100CompanionHeading)).Units() & 0xFFFF);
        // (No ground lies under him here: only where he stands across it.)
        EXPECT_NEAR(mid.companionAt.x, kEv0100CompanionAt.x, 0.5f);
        EXPECT_NEAR(mid.companionAt.z, kEv0100CompanionAt.z, 0.5f);
        EXPECT_EQ(voices, (std::vector<int32_t>{m.voices[0], m.voices[1], m.voices[2]}));
        EXPECT_EQ(CurrentTrack, kEv0100Music);
        ASSERT_TRUE(camera[2].held);
        EXPECT_TRUE(Near(camera[2].position, kEv0100Opening, 3.0f));
        // The last shot runs back toward the opening's point to the end.
        const auto away = [](const CameraFrame& c) {
            return std::hypot(c.position.x - kEv0100Opening.x, c.position.z - kEv0100Opening.z);
        };
        const CameraFrame& last = camera.back();
        const CameraFrame& before = camera[camera.size() - 60];
        EXPECT_LT(away(last), away(before));
        EXPECT_LT(away(last), 40.0f);
        // The second shot looks along the ship from far off the deck.
        bool farOff = false;
        for (const CameraFrame& c : camera) farOff = farOff || std::fabs(c.position.z - kEv0100PlayerAt.z) > 100.0f;
        EXPECT_TRUE(farOff);
        ExpectHandedBack();
    }
}

// Skipped before the other is made, amid the lines and in the last beat,
// the other is gone and the player, camera and controls are handed back.
TEST_F(SkarnholdPairSceneTest, ArrivalSkippedAnywhereHandsBack) {
    for (const ArrivalMember& m : kArrivals) {
        for (int skipAt : {1, 200, 520}) {
            SCOPED_TRACE(testing::Message() << EventNumber(m.id) << " skipped at " << skipAt);
            Play(m.id, m.header, skipAt);
            EXPECT_LT(pair.size(), 700u);
            ExpectHandedBack();
        }
    }
}

struct ChangeMember {
    EventId id;
    const EventHeader* header;
    TaskFunc companion;
    Vec3 playerAt, companionAt;
    const SkarnholdChangeRow* row;
    std::vector<int32_t> voices;
};
const ChangeMember kChanges[] = {
    {EventId::ZibexSkarnholdChange, &Ev0102Header, TorvyMain, kEv0102ZibexAt, kEv0102TorvyAt, &kEv0102Row,
     {1519, 1520, 1521, 1522, 1523, 1524, 1525, 1526}},
    {EventId::TorvySkarnholdChange, &Ev0112Header, ZibexMain, kEv0102TorvyAt, kEv0102ZibexAt, &kEv0112Row,
     {1539, 1540, 1541, 1542, 1543, 1544, 1545, 1546}},
};

// Played through: the game camera runs on for the opening frames before the
// scene takes it; the player stands on his own spot facing +z and the other
// on his, made in slot 2 as the story has it; the eight voices come in
// order, Graxol's claim one voice even where it is split over two lines; the
// last shot runs toward its end; the other goes and the player is handed
// back.
TEST_F(SkarnholdPairSceneTest, ChangeOfShapePlaysTheTwoAndGraxolAndHandsBack) {
    for (const ChangeMember& m : kChanges) {
        SCOPED_TRACE(EventNumber(m.id));
        ASSERT_TRUE(FindEventRow(m.id));
        Play(m.id, m.header, 0);
        ASSERT_GT(camera.size(), 600u);
        for (int k = 0; k < kEv0102OpeningWait - 1; ++k) EXPECT_FALSE(camera[k].held) << k;
        EXPECT_TRUE(camera[kEv0102OpeningWait + 1].held);
        const PairFrame& mid = pair[pair.size() / 2];
        ASSERT_TRUE(mid.companion);
        EXPECT_EQ(mid.companionMain, m.companion);
        EXPECT_TRUE(Near(mid.playerAt, m.playerAt, 0.5f));
        EXPECT_EQ(mid.playerYaw & 0xFFFF, PlayerYaw::FromHeading(Heading(0)).Units() & 0xFFFF);
        EXPECT_NEAR(mid.companionAt.x, m.companionAt.x, 0.5f);
        EXPECT_NEAR(mid.companionAt.z, m.companionAt.z, 0.5f);
        EXPECT_EQ(voices, m.voices);
        EXPECT_EQ(CurrentTrack, kEv0102Music);
        const Vec3& end = m.row->last.to;
        const auto away = [&end](const CameraFrame& c) { return std::hypot(c.position.x - end.x, c.position.z - end.z); };
        EXPECT_LT(away(camera.back()), away(camera[camera.size() - 40]));
        EXPECT_LT(away(camera.back()), 5.0f);
        ExpectHandedBack();
    }
}

// Skipped in the opening frames, amid Graxol's sweep and in the last beat,
// the other is gone and the player, camera and controls are handed back.
TEST_F(SkarnholdPairSceneTest, ChangeOfShapeSkippedAnywhereHandsBack) {
    for (const ChangeMember& m : kChanges) {
        for (int skipAt : {2, 450, 800}) {
            SCOPED_TRACE(testing::Message() << EventNumber(m.id) << " skipped at " << skipAt);
            Play(m.id, m.header, skipAt);
            EXPECT_LT(pair.size(), 1000u);
            ExpectHandedBack();
        }
    }
}

} // namespace
