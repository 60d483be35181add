// The fortress's announcement that the alert is over: its one voice and its
// line, Gub's over the fortress's music and Zibex's over whatever plays; the
// player, whichever way he faces, left where he stood and facing the same
// way, and the camera, the controls and the message window given back,
// played or skipped.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "event_fixture.h"
#include "events/event_api.h"
#include "events/event_camera.h"
#include "events/message_boxes.h"
#include "events/scripts/event_index.h"
#include "events/scripts/event_table.h"
#include "events/scripts/short/ev0107.h"
#include "platform/sound/music.h"

namespace {

using evtest::PlayerSceneTest;

struct Member {
    EventId id;
    const EventHeader* header;
    int32_t music; // the track playing at the end, from -1 before
    char endOfAlert; // how the line's first sentence ends
};
const Member kMembers[] = {
    {EventId::ZibexAlertOver, &Ev0107Header, -1, '.'},
    {EventId::GubAlertOver, &Ev0150Header, 31, '!'},
};

constexpr Vec3 kStand = {-60.0f, 750.0f, -300.0f};
constexpr int32_t kHeadings[] = {0x0000, 0x4000, 0x8000, 0xC000};

class FortressAlertOverTest : public PlayerSceneTest {
  protected:
    void SetUp() override {
        PlayerSceneTest::SetUp();
        baseline = LiveTaskCount();
    }
    // Played from the player at kStand facing `yaw`, skipped from `skipAt`
    // (0: played through); the voices asked for, in order, and the frames
    // the camera was held.
    void Play(const Member& m, int32_t yaw, int skipAt) {
        EV_SetPosition(player, kStand.x, kStand.y, kStand.z);
        EV_SetAngle(player, 0, yaw, 0);
        yawBefore = player->work->rotation.y;
        voices.clear();
        held = 0;
        RequestedVoice = -1;
        CurrentTrack = -1;
        PlaySkippingFrom(EventNumber(m.id), m.header, skipAt, [&] {
            evtest::NoteRequestedVoice(voices);
            if (EV_IsThreadActive() && EventCamera.owner != nullptr) ++held;
        });
    }

    int baseline = 0;
    int held = 0;
    int32_t yawBefore = 0;
    std::vector<int32_t> voices;
};

TEST_F(FortressAlertOverTest, OneVoiceItsOwnMusicAndThePlayerLeftWhereHeStood) {
    for (const Member& m : kMembers) {
        ASSERT_TRUE(FindEventRow(m.id)) << EventNumber(m.id);
        for (int32_t yaw : kHeadings) {
            for (int skipAt : {0, 8, 40}) {
                SCOPED_TRACE(testing::Message() << EventNumber(m.id) << " facing " << yaw << " skipped at " << skipAt);
                Play(m, yaw, skipAt);
                if (skipAt == 0) {
                    EXPECT_EQ(voices, std::vector<int32_t>{kAlertOverVoice});
                    EXPECT_EQ(CurrentTrack, m.music);
                    EXPECT_GT(held, 0); // the camera was taken where it stood
                }
                EXPECT_FALSE(EV_IsThreadActive());
                EXPECT_EQ(LiveTaskCount(), baseline);
                EXPECT_NE(IsControlEnabled(), 0);
                EXPECT_EQ(EventCamera.owner, nullptr);
                EXPECT_EQ(MessageBoxData.windowOpen, 0);
                const Vec3 p = player->work->position;
                EXPECT_LT(std::hypot(p.x - kStand.x, p.y - kStand.y, p.z - kStand.z), 0.01f);
                EXPECT_EQ(player->work->rotation.y, yawBefore);
            }
        }
    }
}

TEST_F(FortressAlertOverTest, ZibexsAnnouncementEndsItsFirstSentenceQuietlyGubsWithACry) {
    for (const Member& m : kMembers) {
        const AlertOverRow& row = m.id == EventId::ZibexAlertOver ? kEv0107Row : kEv0150Row;
        const char* line = row.lines->Line(0);
        ASSERT_NE(line, nullptr);
        const char* over = std::strstr(line, "over");
        ASSERT_NE(over, nullptr) << line;
        EXPECT_EQ(over[4], m.endOfAlert) << line;
    }
}

} // namespace
