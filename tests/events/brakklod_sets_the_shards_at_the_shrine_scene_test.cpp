// Brakklod setting the pieces at the shrine: the great gem's look through
// the scene, the ring of pieces, the small fortress's rise, the camera's
// turn from a heading one turn above its range, and where he is left,
// played or skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/flow/game_state.h"
#include "core/math/angles.h"
#include "core/task.h"
#include "core/work.h"
#include "event_fixture.h"
#include "events/event_camera.h"
#include "events/objects/effects/event_props.h"
#include "events/objects/effects/screen_effects.h"
#include "events/objects/effects/slots.h"
#include "events/player_control.h"
#include "events/scripts/brakklod/ev0091.h"
#include "events/scripts/event_index.h"
#include "fields/orlumbra/story_flags.h"

namespace {

using evtest::PlayerSceneTest;

struct Piece {
    float radius, height;
    int32_t angle;
    bool operator==(const Piece&) const = default;
};

class BrakklodShrinePiecesSceneTest : public PlayerSceneTest {
protected:
    void SetUp() override {
        PlayerSceneTest::SetUp();
        BindEv0091();
        baseline = LiveTaskCount();
    }
    // Plays the scene, skipped from `skipAt` when above 0.
    int Play(int skipAt) {
        player->work->position = {0.0f, -157.0f, 2400.0f};
        SetEventFlagByte(kMasterGemStoryFlag, 0);
        looks.clear();
        pieces.clear();
        headings.clear();
        airshipYs.clear();
        return PlaySkippingFrom(EventNumber(EventId::BrakklodSetsThePieces), &Ev0091Header, skipAt, [&] {
            EV_CameraUpdate(); // the camera's own pass, which the game runs each frame
            Watch();
        });
    }
    void Watch() {
        const uint8_t look = GetEventFlagByte(kMasterGemStoryFlag);
        if (looks.empty() || looks.back() != look) looks.push_back(look);
        int32_t count = 0;
        const GatherPiece* p = GatherPieces(&count);
        if (p && pieces.empty()) {
            for (int32_t i = 0; i < count; ++i) pieces.push_back({p[i].radius, p[i].height, p[i].angle});
        }
        headings.push_back(EventCamera.angles[1]);
        const Task* airship = EV_GetModelSlot(kEv0091AirshipSlot);
        airshipYs.push_back(airship && airship->work ? airship->work->position.y : -1e9f);
    }
    void ExpectLeftAtTheFieldsEdge() {
        EXPECT_FALSE(EV_IsThreadActive());
        EXPECT_EQ(GetEventFlagByte(kMasterGemStoryFlag), kEv0091GemSet);
        EXPECT_EQ(EV_GetPlayer(kEv0091Q702Slot), nullptr);
        EXPECT_EQ(EV_GetModelSlot(kEv0091AirshipSlot), nullptr);
        int32_t count = 0;
        EXPECT_EQ(GatherPieces(&count), nullptr);
        EXPECT_EQ(Ev0091.fade.get(), nullptr);
        EXPECT_FLOAT_EQ(player->work->position.x, kEv0091LeftAt.x);
        EXPECT_FLOAT_EQ(player->work->position.y, kEv0091LeftAt.y);
        EXPECT_FLOAT_EQ(player->work->position.z, kEv0091LeftAt.z);
        EXPECT_EQ(player->work->rotation.y & 0xFFFF,
                  PlayerYaw::FromHeading(Heading(kEv0091LeftHeading)).Units() & 0xFFFF);
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_NE(IsControlEnabled(), 0);
    }
    int baseline = 0;
    std::vector<uint8_t> looks;
    std::vector<Piece> pieces;
    std::vector<int32_t> headings;
    std::vector<float> airshipYs;
};

// In pieces as it opens, partly whole once they are set, and so after the
// scene; twelve pieces, laid the same in a second run.
TEST_F(BrakklodShrinePiecesSceneTest, TheGemGoesFromPiecesToPartlyWholeAndThePiecesRingAlike) {
    const int length = Play(0);
    ASSERT_LT(length, 5000);
    EXPECT_EQ(looks, (std::vector<uint8_t>{kEv0091GemInPieces, kEv0091GemSet}));
    ASSERT_EQ(pieces.size(), static_cast<std::size_t>(kEv0091Pieces));
    const std::vector<Piece> first = pieces;
    ExpectLeftAtTheFieldsEdge();
    Play(0);
    EXPECT_EQ(pieces, first);
}

// The small fortress rises 21.0 over 60 frames, no higher.
TEST_F(BrakklodShrinePiecesSceneTest, TheSmallFortressRisesTwentyOneInSixtyFrames) {
    Play(0);
    const auto low = std::find_if(airshipYs.begin(), airshipYs.end(), [](float y) { return y > -1e8f; });
    ASSERT_NE(low, airshipYs.end());
    EXPECT_FLOAT_EQ(*low, kEv0091AirshipAt.y);
    const auto top = std::max_element(airshipYs.begin(), airshipYs.end());
    EXPECT_NEAR(*top, kEv0091AirshipAt.y + kEv0091AirshipRise, 1e-3f);
    const auto leaves = std::find_if(low, airshipYs.end(), [](float y) { return y > kEv0091AirshipAt.y + 1e-3f; });
    const auto arrives = std::find_if(low, airshipYs.end(),
                                      [](float y) { return y >= kEv0091AirshipAt.y + kEv0091AirshipRise - 1e-3f; });
    ASSERT_NE(leaves, airshipYs.end());
    ASSERT_NE(arrives, airshipYs.end());
    EXPECT_NEAR(arrives - leaves, kEv0091AirshipRiseFrames - 1, 1);
}

// The cut to heading 0x1FD70 glides along the line to 0xFE70 over 140
// frames: a turn of 0x100, 0x100 * k / 140 at its k-th frame (taken as
// given, 0x1FD70 would sweep a whole turn the other way), then held.
TEST_F(BrakklodShrinePiecesSceneTest, TheGlideFromOneTurnAboveTurnsAQuarterOfAByte) {
    Play(0);
    const auto inSpan = [](int32_t h) { return (h & 0xFFFF) >= 0xFD70 && (h & 0xFFFF) <= 0xFE70; };
    const auto cut = std::find_if(headings.begin(), headings.end(), inSpan);
    ASSERT_NE(cut, headings.end());
    const auto next = std::find_if_not(cut, headings.end(), inSpan);
    ASSERT_GE(next - cut, 100);
    for (auto h = cut; h != next; ++h) {
        const int32_t k = std::min(static_cast<int32_t>(h - cut) + 1, 140);
        EXPECT_EQ(h[0] & 0xFFFF, 0xFD70 + 0x100 * k / 140) << k;
    }
}

TEST_F(BrakklodShrinePiecesSceneTest, PlayedOrSkippedHeStandsAtTheFieldsEdgeWithThePiecesSet) {
    const int length = Play(0);
    for (int skipAt : {60, 400, length / 2, length - 30}) {
        SCOPED_TRACE(skipAt);
        EXPECT_LT(Play(skipAt), skipAt + 80);
        ExpectLeftAtTheFieldsEdge();
    }
}

} // namespace
