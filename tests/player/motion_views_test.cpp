// The two records a MotionWork is read through by players and by the
// objects they carry, push and ride: the shared movement code hands one
// block to either, so both keep the link first (a native pointer) and the
// velocity, force, tilts and last value at the same byte offsets.
#include <gtest/gtest.h>

#include <cstddef>

#include "core/work.h"
#include "objects/object_movement.h"
#include "player/player_slots.h"

namespace {

TEST(MotionViewsTest, PlayerAndObjectRecordsShareTheirByteLayout) {
    struct Field {
        const char* name;
        size_t player, object, expected;
    };
    // After the pointer: velocity and force (3 f32 each), three angles and
    // three f32, as the block's users lay them out.
    const size_t p = sizeof(void*);
    const Field fields[] = {
        {"link", offsetof(PlayerMotionWork, player), offsetof(ObjectMotionWork, link), 0},
        {"velocity", offsetof(PlayerMotionWork, velocity), offsetof(ObjectMotionWork, velocity), p},
        {"force", offsetof(PlayerMotionWork, force), offsetof(ObjectMotionWork, force), p + 12},
        {"tilt x", offsetof(PlayerMotionWork, tiltX), offsetof(ObjectMotionWork, tilt), p + 24},
        {"tilt z", offsetof(PlayerMotionWork, tiltZ), offsetof(ObjectMotionWork, tilt) + 8, p + 32},
        {"grip / fall", offsetof(PlayerMotionWork, grip), offsetof(ObjectMotionWork, fall), p + 44},
    };
    for (const Field& f : fields) {
        EXPECT_EQ(f.player, f.expected) << f.name;
        EXPECT_EQ(f.object, f.expected) << f.name;
    }
    EXPECT_EQ(sizeof(PlayerMotionWork), p + 48);
    EXPECT_EQ(sizeof(ObjectMotionWork), p + 48);
    EXPECT_LE(sizeof(PlayerMotionWork), MotionWork::kBytes);
}

// A block moved as an object and read as a player's (or the reverse) sees
// the same velocity and force, and writing them leaves the link alone.
TEST(MotionViewsTest, OneBlockReadsAlikeThroughEitherRecord) {
    MotionWork block{};
    PlayerWork owner{};
    PlayerMotion(&block)->player = &owner;
    ObjectMotion(&block)->velocity = {1.5f, -2.0f, 0.25f};
    PlayerMotion(&block)->force = {0.0f, 3.0f, -4.0f};
    const PlayerMotionWork* asPlayer = PlayerMotion(&block);
    const ObjectMotionWork* asObject = ObjectMotion(&block);
    EXPECT_EQ(asPlayer->player, &owner);
    EXPECT_EQ(asObject->link, &owner);
    EXPECT_FLOAT_EQ(asPlayer->velocity.x, 1.5f);
    EXPECT_FLOAT_EQ(asPlayer->velocity.y, -2.0f);
    EXPECT_FLOAT_EQ(asPlayer->velocity.z, 0.25f);
    EXPECT_FLOAT_EQ(asObject->force.y, 3.0f);
    EXPECT_FLOAT_EQ(asObject->force.z, -4.0f);
    EXPECT_EQ(PlayerMotion(static_cast<MotionWork*>(nullptr)), nullptr);
    EXPECT_EQ(ObjectMotion(nullptr), nullptr);
}

} // namespace
