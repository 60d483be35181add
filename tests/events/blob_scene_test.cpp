// Graxol after the first water fight: the blob the scene makes, its wobble,
// glide and fade by pass, a blob that could not be made, and what the
// clean-up leaves, played or skipped.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/draw/late_draw.h"
#include "core/heap.h"
#include "event_fixture.h"
#include "events/scripts/event_index.h"
#include "events/scripts/zibex/ev0002.h"
#include "platform/kv/draw_count.h"

namespace {

using evtest::PlayerSceneTest;

TEST(BlobScene, ThreeLinesTheSameInEverySlotAndTheRowsVoices) {
    static_assert(Ev0002Lines.kLines == 3);
    for (uint32_t slot = 1; slot < kTextLanguageCount; ++slot) {
        for (std::size_t k = 0; k < Ev0002Lines.kLines; ++k) {
            EXPECT_EQ(std::string(Ev0002Lines.slots[slot][k]), std::string(Ev0002Lines.slots[0][k])) << slot << k;
        }
    }
    const auto row = FindEventRow(EventId::GraxolAfterFirstMurkoFight);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->VoiceCount(), 3);
    EXPECT_EQ(row->placing, EventPlacing::None);
}

class BlobSceneTest : public PlayerSceneTest {
protected:
    void SetUp() override {
        PlayerSceneTest::SetUp();
        BindEv0002();
        player->work->position = {250.0f, 0.0f, 360.0f};
    }

    struct Seen {
        bool alive = false;
        Ev002BlobWork work{};
        Ev002BlobBlock block{};
        bool execInstalled = false;
    };

    // Plays the scene, pressing skip on every frame from `skipAt` on (when
    // not 0), and notes the blob after every pass from the one that made it.
    // `beforePass` runs before each pass with the pass's number.
    void Play(int skipAt, const std::function<void(int)>& beforePass = nullptr) {
        StartScript(EventNumber(EventId::GraxolAfterFirstMurkoFight), &Ev0002Header);
        seen.clear();
        frames = 0;
        for (int waited = 1; waited < 3000 && EV_IsThreadActive(); ++waited, ++frames) {
            if (beforePass) beforePass(waited);
            if (skipAt > 0 && waited >= skipAt) Press(kSkipButton);
            Pass();
            Task* blob = Ev0002.blob;
            if (blob == nullptr && seen.empty()) continue;
            Seen s;
            if (const Ev002BlobWork* w = Ev002BlobOf(blob)) {
                s = {true, *w, *w->block, blob->exec == Ev002BlobExec};
            }
            seen.push_back(s);
        }
        Passes(12);
    }

    // The passes in which the blob was in `state`.
    std::vector<const Seen*> In(Ev002BlobState state) const {
        std::vector<const Seen*> out;
        for (const Seen& s : seen) {
            if (s.alive && s.work.state == state) out.push_back(&s);
        }
        return out;
    }

    std::vector<Seen> seen;
    int frames = 0;
};

// Whether the blob's exec draws anything when run now.
bool ExecDraws(Task* blob) {
    const uint64_t calls = kvDrawCallCount;
    const void* top = LateQueueTop();
    blob->exec(blob);
    return kvDrawCallCount != calls || LateQueueTop() != top;
}

TEST_F(BlobSceneTest, TheBlobWobblesGlidesOnePastItsMarkAndFadesToNothing) {
    Play(0);
    ASSERT_GT(seen.size(), 400u);
    // Its first pass runs the init: nothing moves or draws yet.
    ASSERT_TRUE(seen[0].alive);
    EXPECT_TRUE(seen[0].execInstalled);
    EXPECT_FLOAT_EQ(seen[0].work.scale.x, 0.8f);
    EXPECT_EQ(seen[0].work.phase, 0.0f);
    EXPECT_EQ(seen[0].block.alpha, 153);
    // One exec: phase 6 degrees, the wobble on all three axes.
    EXPECT_NEAR(seen[1].work.scale.x, 1.1243f, 1e-4f);
    EXPECT_NEAR(seen[1].work.scale.y, 1.1243f, 1e-4f);
    EXPECT_NEAR(seen[1].work.scale.z, 1.0131f, 1e-4f);

    // The glide: 101 passes at 1/100 of the way a pass, the y scale alone
    // wobbling between 1 and 2, ending 1 % past the mark.
    const auto glide = In(Ev002BlobState::Glide);
    ASSERT_EQ(glide.size(), 100u); // the 101st pass ends the state
    const Vec3 start = {glide[0]->work.position.x - glide[0]->block.velocity.x,
                        glide[0]->work.position.y - glide[0]->block.velocity.y,
                        glide[0]->work.position.z - glide[0]->block.velocity.z};
    for (const Seen* s : glide) {
        EXPECT_FLOAT_EQ(s->work.scale.x, 1.0f);
        EXPECT_GE(s->work.scale.y, 1.0f);
        EXPECT_LE(s->work.scale.y, 2.0f);
    }
    const Seen* afterGlide = glide.back() + 1;
    EXPECT_EQ(afterGlide->work.state, Ev002BlobState::Wobble);
    EXPECT_EQ(afterGlide->work.counter, kEv0002GlideLimit + 1);
    const Vec3 end = afterGlide->work.position;
    EXPECT_NEAR(end.x, start.x + 1.01f * (kEv0002GlideTarget.x - start.x), 0.01f);
    EXPECT_NEAR(end.z, start.z + 1.01f * (kEv0002GlideTarget.z - start.z), 0.01f);

    // The fade: alpha 153 less 3 a pass, 0 on the 51st, then gone in place.
    const auto fade = In(Ev002BlobState::Fade);
    ASSERT_EQ(fade.size(), 50u);
    for (size_t k = 0; k < fade.size(); ++k) EXPECT_EQ(fade[k]->block.alpha, 153 - 3 * static_cast<int>(k + 1)) << k;
    const Seen* gone = fade.back() + 1;
    EXPECT_EQ(gone->work.state, Ev002BlobState::Gone);
    EXPECT_EQ(gone->block.alpha, 0);
    EXPECT_NEAR(gone->block.factor, -0.02f, 1e-5f);
    EXPECT_FLOAT_EQ(gone->work.position.x, end.x);
    EXPECT_FLOAT_EQ(gone->work.position.z, end.z);
    // The clean-up freed it.
    EXPECT_EQ(Ev0002.blob.get(), nullptr);
}

TEST_F(BlobSceneTest, TheBlobDrawsWhileItWobblesAndNotOnceGone) {
    // The scene's own run to the blob's end, then its exec once more.
    StartScript(EventNumber(EventId::GraxolAfterFirstMurkoFight), &Ev0002Header);
    ASSERT_TRUE(PassUntil([] { return Ev0002.blob.get() != nullptr; }, 100));
    Task* blob = Ev0002.blob;
    EXPECT_TRUE(ExecDraws(blob)); // wobbling
    ASSERT_TRUE(PassUntil([&] { return Ev002BlobOf(blob)->state == Ev002BlobState::Gone; }, 1000));
    EXPECT_FALSE(ExecDraws(blob));
}

TEST_F(BlobSceneTest, ABlobWithoutItsBlockLeavesTheHolderEmptyAndTheScenePlaysOn) {
    // The heap is full from before the blob is made until after: its block
    // is refused.
    std::vector<void*> taken;
    const auto fill = [&](int pass) {
        if (pass == 5) {
            for (uint32_t size = 1u << 20; size >= 16; size /= 2) {
                while (void* p = AllocMemory(size)) taken.push_back(p);
            }
        }
        if (pass == 60) {
            for (void* p : taken) FreeMemory(p);
            taken.clear();
        }
    };
    Play(0, fill);
    for (void* p : taken) FreeMemory(p);
    EXPECT_TRUE(seen.empty()); // the holder never held a blob
    EXPECT_GT(frames, 800);    // and the scene played to its end
    EXPECT_FALSE(EV_IsThreadActive());
    EXPECT_NE(IsControlEnabled(), 0);
}

TEST_F(BlobSceneTest, PlayedOrSkippedTheCleanUpLeavesNothingOfTheScene) {
    for (int skipAt : {0, 61, 200, 400, 900}) {
        SCOPED_TRACE(skipAt);
        Play(skipAt);
        if (skipAt == 0) EXPECT_GT(frames, 1000);
        else EXPECT_LT(frames, skipAt + 60);
        EXPECT_FALSE(EV_IsThreadActive());
        EXPECT_EQ(Ev0002.blob.get(), nullptr);
        EXPECT_EQ(Ev0002.floor.get(), nullptr);
        EXPECT_EQ(Ev0002.fade.get(), nullptr);
        EXPECT_EQ(EV_GetPlayer(kEv0002GraxolSlot), nullptr);
        EXPECT_NE(IsControlEnabled(), 0);
    }
}

} // namespace
