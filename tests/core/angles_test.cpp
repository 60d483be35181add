#include <gtest/gtest.h>

#include <type_traits>

#include "core/math/angles.h"
#include "platform/kv/matrix_stack.h"
#include "player/player_move_steps.h"
#include "core/work.h"

namespace {

// No kind is made from a bare number or from another kind without a named
// conversion.
static_assert(!std::is_convertible_v<int32_t, PlayerYaw>);
static_assert(!std::is_convertible_v<int32_t, ObjectYaw>);
static_assert(!std::is_convertible_v<int32_t, Heading>);
static_assert(!std::is_convertible_v<Heading, PlayerYaw>);
static_assert(!std::is_convertible_v<ObjectYaw, PlayerYaw>);
static_assert(!std::is_convertible_v<PlayerYaw, Heading>);
static_assert(!std::is_convertible_v<ObjectYaw, Heading>);
static_assert(!std::is_constructible_v<PlayerYaw, Heading>);
static_assert(!std::is_constructible_v<PlayerYaw, ObjectYaw>);

void ExpectSameDirection(const Vec3& got, const Vec3& want) {
    EXPECT_NEAR(got.x, want.x, 1e-3f);
    EXPECT_NEAR(got.y, want.y, 1e-3f);
    EXPECT_NEAR(got.z, want.z, 1e-3f);
}

// The world directions of the four compass points and the four between.
struct Compass {
    float x, z;
};
constexpr float kDiag = 0.70710678f;
constexpr Compass kCompass[] = {{1, 0}, {kDiag, kDiag}, {0, 1}, {-kDiag, kDiag},
                                {-1, 0}, {-kDiag, -kDiag}, {0, -1}, {kDiag, -kDiag}};

TEST(Angles, EachKindReadsADirectionBackAsItself) {
    for (const Compass& c : kCompass) {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.z << ")");
        const Vec3 want{c.x, 0.0f, c.z};
        ExpectSameDirection(Heading::FromDirection(c.x, c.z).Direction(), want);
        ExpectSameDirection(PlayerYaw::FromDirection(c.x, c.z).Direction(), want);
        ExpectSameDirection(ObjectYaw::XToward(c.x, c.z).XDirection(), want);
    }
}

TEST(Angles, KnownDirectionsOfEachKind) {
    // A heading of a quarter turn points along +x, a player yaw of a quarter
    // turn along +z, an object yaw of a quarter turn sends +x to -z.
    ExpectSameDirection(Heading(0x4000).Direction(), {1, 0, 0});
    ExpectSameDirection(PlayerYaw(0x4000).Direction(), {0, 0, 1});
    ExpectSameDirection(ObjectYaw(0x4000).XDirection(), {0, 0, -1});
    ExpectSameDirection(ObjectYaw(0x4000).ZDirection(), {1, 0, 0});
    EXPECT_EQ(Heading::FromDirection(0.0f, 1.0f).Units(), 0);
    EXPECT_EQ(PlayerYaw::FromDirection(1.0f, 0.0f).Units(), 0);
}

TEST(Angles, ConversionsKeepTheWorldDirection) {
    for (int32_t a = 0; a < 0x10000; a += 0x1800) {
        SCOPED_TRACE(a);
        const Heading h(a);
        ExpectSameDirection(PlayerYaw::FromHeading(h).Direction(), h.Direction());
        ExpectSameDirection(Heading::FromPlayerYaw(PlayerYaw(a)).Direction(), PlayerYaw(a).Direction());
        ExpectSameDirection(Heading::OfObjectX(ObjectYaw(a)).Direction(), ObjectYaw(a).XDirection());
        ExpectSameDirection(Heading::OfObjectZ(ObjectYaw(a)).Direction(), ObjectYaw(a).ZDirection());
        ExpectSameDirection(PlayerYaw::AlongObjectX(ObjectYaw(a)).Direction(), ObjectYaw(a).XDirection());
        ExpectSameDirection(ObjectYaw::ZAlong(h).ZDirection(), h.Direction());
        ExpectSameDirection(ObjectYaw::XAlong(PlayerYaw(a)).XDirection(), PlayerYaw(a).Direction());
        ExpectSameDirection(h.Reversed().Direction(), {-h.Direction().x, 0.0f, -h.Direction().z});
    }
}

// The object kind is what the library's own turn does, and the player kind
// is how the player frame takes his local +x into the world.
TEST(Angles, KindsAgreeWithTheLibraryAndThePlayerFrame) {
    for (int32_t a = 0x1000; a < 0x10000; a += 0x4000) {
        SCOPED_TRACE(a);
        Matrix m;
        kvLoadIdentity(&m);
        kvRotateY(&m, a);
        const Vec3 x{1, 0, 0}, z{0, 0, 1};
        Vec3 gotX, gotZ;
        kvTransformVector(&m, &x, &gotX);
        kvTransformVector(&m, &z, &gotZ);
        ExpectSameDirection(gotX, ObjectYaw(a).XDirection());
        ExpectSameDirection(gotZ, ObjectYaw(a).ZDirection());

        TaskWork player{};
        player.rotation.y = a;
        Vec3 forward{1, 0, 0};
        SetupObjectMatrix(&player, &forward);
        ExpectSameDirection(forward, PlayerYaw(a).Direction());
    }
}

TEST(Angles, TurnBetweenIsSignedAndShort) {
    EXPECT_EQ(TurnBetween(Heading(0xFFF0), Heading(0x10)), 0x20);
    EXPECT_EQ(TurnBetween(Heading(0x10), Heading(0xFFF0)), -0x20);
    EXPECT_EQ(TurnBetween(PlayerYaw(0), PlayerYaw(0x8000)), -0x8000);
}

} // namespace
