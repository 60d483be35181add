// Lifting, carrying, throwing and putting down a liftable box, for each
// character that carries: the box is placed by a set file through the set
// manager on a floor, and everything happens by the pad as play gives it.
// The characters' bodies are a small two-armed model bound into their
// tables as the start-up binder binds the character library.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "carry_fixture_models.h"
#include "characters/brakklod/brakklod.h"
#include "characters/gub/gub.h"
#include "characters/q702/q702.h"
#include "characters/ryn/ryn.h"
#include "characters/frame/character_frame.h"
#include "characters/torvy/torvy.h"
#include "characters/zibex/zibex.h"
#include "core/flow/game_state.h"
#include "core/math/angles.h"
#include "core/input/game_input.h"
#include "core/load/set_file.h"
#include "core/task.h"
#include "enemies/misc/markers.h"
#include "frontend/hud/hud.h"
#include "objects/object_movement.h"
#include "objects/set_manager.h"
#include "platform/kv/math.h"
#include "player/collision/check_pass.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "player/player_fixture.h"
#include "player/player_input.h"

namespace {

constexpr uint32_t kJumpButton = 0x0004;
constexpr uint32_t kGrabButton = 0x0002;   // the grab and attack roles
constexpr uint32_t kActionButton = 0x0200; // the action role

// How each character is asked to carry. The anchor is where his carrying puts
// a carried object from the hands' midpoint, in the model's frame.
struct Carrier {
    const char* name;
    TaskFunc main;
    uint32_t liftButton;   // pressed against the box
    uint32_t throwButton;  // pressed while carrying
    Vec3 anchorFromHands;
    bool carriesAtHands = true; // false: he holds it at a point of the body, not the hands
    float throwAlong = 2.0f;    // the plain throw, in his frame
    float throwUp = 0.8f;
};

const Carrier kZibex = {"Zibex", ZibexMain, kGrabButton, kActionButton, {0.0f, 0.0f, 0.0f}};
const Carrier kTorvy = {"Torvy", TorvyMain, kGrabButton, kGrabButton, {-1.5f, 1.0f, 0.0f}};
const Carrier kBrakklod = {"Brakklod", BrakklodMain, kGrabButton, kGrabButton, {0.0f, 0.0f, 0.0f}};
// Q-702 holds the box by its first shape's centre (2 above its base).
const Carrier kQ702 = {"Q702", Q702Main, kGrabButton, kGrabButton, {0.0f, -2.0f, 0.0f}};
// Ryn holds it at a point of her body; Gub throws at (3, 3, 0).
const Carrier kRyn = {"Ryn", RynMain, kGrabButton, kGrabButton, {}, false};
const Carrier kGub = {"Gub", GubMain, kGrabButton, kGrabButton, {}, false, 3.0f, 3.0f};
const Carrier kCarriers[] = {kZibex, kTorvy, kBrakklod, kQ702, kRyn, kGub};

void PrintTo(const Carrier& c, std::ostream* os) { *os << c.name; }

std::string carrierName(const ::testing::TestParamInfo<Carrier>& i) { return i.param.name; }

void putU32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>(v >> (8 * i));
}
void putF32(std::string& s, float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    putU32(s, u);
}

// The list the test's level places from: one kind, the small liftable box.
const ObjectListEntry kBoxKind[1] = {
    {kTaskWork | kTaskMotionWork, 3, kSpawnNoRangeTest, 0.0f, 0, SampleSInit, "O SAMPLE S"}};
const ObjectList kBoxList = {1, kBoxKind};
// Or the tall pole, the block that is pushed (class 7).
const ObjectListEntry kPoleKind[1] = {
    {kTaskWork | kTaskMotionWork, 3, kSpawnNoRangeTest, 0.0f, 0, SampleSWInit, "O SAMPLE SW"}};
const ObjectList kPoleList = {1, kPoleKind};
constexpr int kLevel = 1;

float distance(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

class CarryCourse {
public:
    explicit CarryCourse(const Carrier& c) : carrier(c) {
        BindCarryFixtureModels();
        ButtonRoleMasks[ButtonRole::Attack] = kGrabButton;
        ButtonRoleMasks[ButtonRole::Jump] = kJumpButton;
        ButtonRoleMasks[ButtonRole::Grab] = kGrabButton;
        ButtonRoleMasks[ButtonRole::Action] = kActionButton;
        ClearNearbyTargetLists();
        ResetCollisionLists();
        land_.Piece(land_.Node(land_.FloorQuad(-4000, -4000, 4000, 4000, 0.0f)), 0x1);
        world_.Use(land_.Table());
        CurrentLevel = kLevel;
        CurrentAct = 0;
        SetTime(3, 0, 0); // the stage start's clock (Q-702 plays against it)
        task = CreateTask(kTaskMotionWork | kTaskWork | kTaskExtWork, 1, c.main);
        task->work->objectWord = 0; // slot 0; the main writes the character
        task->work->position = {0.0f, 2.0f, 0.0f};
        PlayerTasks[0] = task;
        PlayerTaskWorks[0] = task->work;
        PlayerMotionWorks[0] = task->motionWork;
        SetPlayerPosition(0, 0.0f, 2.0f, 0.0f);
        for (int i = 0; i < 30; ++i) Pass();
    }
    ~CarryCourse() {
        std::fill(std::begin(ActSetFiles), std::end(ActSetFiles), nullptr);
        ResetObjectListTable();
        UnbindCarryFixtureModels();
        RingCount = 0;
    }

    // The box (or the list's one kind), placed by a set file `reach` ahead
    // along `yaw`.
    Task* PlaceBox(int32_t yaw, float reach, const ObjectList& list = kBoxList) {
        std::string s;
        putU32(s, 1);
        s += std::string(28, '\0');
        s += std::string(2, '\0'); // kind 0
        s += std::string(6, '\0'); // rotation
        putF32(s, reach * kvCos(yaw));
        putF32(s, 0.0f);
        putF32(s, reach * kvSin(yaw));
        for (int i = 0; i < 3; ++i) putF32(s, 0.0f);
        image_ = s;
        records_.resize(1);
        EXPECT_TRUE(ReadSetFile(reinterpret_cast<const uint8_t*>(image_.data()), static_cast<uint32_t>(image_.size()),
                                &file_, records_.data(), 1));
        ObjectListTable[kLevel * kActCount] = &list;
        ActSetFiles[0] = &file_;
        CreateTask(kTaskWork, kTaskLevelTop, SetManagerTask);
        for (int i = 0; i < 4 && SetStatusCount == 0; ++i) Pass();
        for (int i = 0; i < 4; ++i) Pass();
        return SetStatusCount > 0 ? SetStatusTable[0].task : nullptr;
    }

    // `afterList`, when given, sees the pass between the task lists.
    void Pass(uint32_t held = 0, uint32_t pressed = 0, int32_t stickYaw = 0, float stick = 0.0f,
              const std::function<void(int)>& afterList = {}) {
        PlayerPads[0].held = held | pressed;
        PlayerPads[0].pressed = pressed;
        PlayerPads[0].released = 0;
        PlayerPads[0].x1 = 0;
        PlayerPads[0].y1 = 0;
        GatedAnalogTable[0] = {static_cast<uint32_t>(stickYaw & 0xFFFF), stick};
        RunTaskList(kTaskLevelTop);
        for (int list = 0; list < kTaskOrdinaryLists; ++list) {
            RunTaskList(list);
            if (afterList) afterList(list);
        }
        ClearNearbyTargetLists();
        RunCollisionChecks();
        UpdateGroundCollisionCache();
    }

    // Walks into the object along `yaw` and stops against it; true once he
    // stands touching it.
    bool WalkInto(const Task* object, int32_t yaw) {
        bool touching = false;
        for (int i = 0; i < 200 && !touching; ++i) {
            Pass(0, 0, yaw, 0.6f);
            const CollisionInfo* c = tw()->collision;
            touching = c && c->lastOther && c->lastOther->owner == object;
        }
        for (int i = 0; i < 30 && touching && tw()->mode != 1; ++i) Pass(0, 0, yaw, 0.0f);
        return touching;
    }

    // Walks into the box along `yaw` and presses the lift button against
    // it; true once he holds it.
    bool Lift(Task* box, int32_t yaw) {
        if (!WalkInto(box, yaw)) return false;
        // Stopped against it, he takes hold of it.
        Pass(0, carrier.liftButton, yaw, 0.0f);
        for (int i = 0; i < 60 && !Holding(box); ++i) Pass();
        return Holding(box);
    }

    // The box placed 40 ahead along `yaw` and lifted; null when either fails.
    Task* PlaceAndLift(int32_t yaw) {
        Task* box = PlaceBox(yaw, 40.0f);
        if (box == nullptr || box->work->spareByteA != 4) return nullptr; // 4: the liftable class
        return Lift(box, yaw) ? box : nullptr;
    }

    bool Holding(const Task* box) const { return pw()->heldObject == box && (tw()->flags & 0x0800); }

    // Where he holds what he carries: the hands' midpoint, with the
    // character's own offset, turned with the model and taken from his
    // body centre.
    Vec3 HandAnchor() const {
        const Vec3& a = pw()->pointPositions[0];
        const Vec3& b = pw()->pointPositions[1];
        const Vec3 local{(a.x + b.x) * 0.5f + carrier.anchorFromHands.x, (a.y + b.y) * 0.5f + carrier.anchorFromHands.y,
                         (a.z + b.z) * 0.5f + carrier.anchorFromHands.z};
        const Vec3 off = TurnByModelFrame(tw(), local);
        const Vec3 c = tw()->collision->entries[0].centre;
        return {c.x + off.x, c.y + off.y, c.z + off.z};
    }

    TaskWork* tw() const { return PlayerTaskWorks[0]; }
    PlayerWork* pw() const { return PlayerWorks[0]; }

    const Carrier& carrier;
    PlayerWorld world_;
    LandBuilder land_;
    Task* task = nullptr;
    std::string image_;
    std::vector<SetFileEntry> records_;
    SetFile file_{};
};

class CarryTest : public ::testing::TestWithParam<Carrier> {};

// Lifted, the box is carried in his hands for 40 passes of walking, then
// thrown from a jump: it leaves along his facing at (2.0, 0.8, 0) turned
// by his rotation, in world axes. Both along x and along z.
TEST_P(CarryTest, LiftsCarriesAndThrowsAlongHisFacing) {
    for (const int32_t yaw : {0, 16384}) {
        SCOPED_TRACE(yaw);
        CarryCourse c(GetParam());
        Task* box = c.PlaceAndLift(yaw);
        ASSERT_NE(box, nullptr);

        float worst = 0.0f;
        for (int i = 0; i < 40; ++i) {
            c.Pass(0, 0, yaw, 0.5f);
            ASSERT_TRUE(c.Holding(box)) << "pass " << i;
            if (c.carrier.carriesAtHands) worst = std::max(worst, distance(box->work->position, c.HandAnchor()));
        }
        EXPECT_LT(worst, 1.0f);
        // He walked where the stick pointed.
        EXPECT_LT(std::abs(static_cast<int16_t>(c.tw()->rotation.y - yaw)), 1024);

        c.Pass(0, kJumpButton, yaw, 0.0f);
        c.Pass(kJumpButton, 0, yaw, 0.0f);
        c.Pass(0, c.carrier.throwButton, yaw, 0.0f);
        for (int i = 0; i < 40 && c.Holding(box); ++i) c.Pass();
        ASSERT_FALSE(c.Holding(box));
        const int32_t facing = c.tw()->rotation.y;
        const Vec3 v = box->motionWork->As<ObjectMotionWork>()->velocity;
        // One pass of the box's own physics (drag and fall) has run since.
        const Carrier& k = c.carrier;
        EXPECT_NEAR(v.x, k.throwAlong * kvCos(facing), 0.08f);
        EXPECT_NEAR(v.y, k.throwUp, 0.08f);
        EXPECT_NEAR(v.z, k.throwAlong * kvSin(facing), 0.08f);
    }
}

// Thrown while he runs and while he jumps, the box flies ahead of him and
// comes to rest on the floor; he leaves his throw and walks again where the
// stick points.
TEST_P(CarryTest, ThrownBoxLandsAheadAndHeWalksOn) {
    struct Launch {
        const char* name;
        bool jump;
    };
    for (const Launch launch : {Launch{"ground", false}, Launch{"jump", true}}) {
        for (const int32_t yaw : {0, 16384}) {
            SCOPED_TRACE(std::string(launch.name) + " " + std::to_string(yaw));
            CarryCourse c(GetParam());
            Task* box = c.PlaceAndLift(yaw);
            ASSERT_NE(box, nullptr);
            for (int i = 0; i < 40; ++i) c.Pass(0, 0, yaw, 1.0f);
            if (launch.jump) {
                c.Pass(0, kJumpButton, yaw, 1.0f);
                c.Pass(kJumpButton, 0, yaw, 1.0f);
            }
            c.Pass(0, c.carrier.throwButton, yaw, 1.0f);
            const int8_t throwMode = c.tw()->mode;
            for (int i = 0; i < 40 && c.Holding(box); ++i) c.Pass(0, 0, yaw, 1.0f);
            ASSERT_FALSE(c.Holding(box));
            ASSERT_EQ(box->work->flags & kObjectHeld, 0) << "the box is still marked as held";
            const Vec3 released = box->work->position;
            const int32_t facing = c.tw()->rotation.y;

            // He leaves the throw within 60 passes and walks on.
            int left = 0;
            while (left < 60 && c.tw()->mode == throwMode) {
                c.Pass(0, 0, yaw, 1.0f);
                ++left;
            }
            EXPECT_LT(left, 60) << "still in throw mode " << int{throwMode};
            const Vec3 from = c.tw()->position;
            for (int i = 0; i < 30; ++i) c.Pass(0, 0, yaw, 1.0f);
            const Vec3 to = c.tw()->position;
            EXPECT_GT((to.x - from.x) * kvCos(yaw) + (to.z - from.z) * kvSin(yaw), 10.0f);

            // The box flies on and rests on the floor, well ahead of where
            // it left his hands.
            bool resting = false;
            for (int i = 0; i < 600 && !resting; ++i) {
                c.Pass();
                resting = std::abs(box->work->position.y) < 0.5f &&
                          std::abs(box->motionWork->As<ObjectMotionWork>()->velocity.y) < 0.01f;
            }
            EXPECT_TRUE(resting) << "box at y " << box->work->position.y;
            const Vec3 p = box->work->position;
            EXPECT_GT((p.x - released.x) * kvCos(facing) + (p.z - released.z) * kvSin(facing), 20.0f);
        }
    }
}

// Something to aim at: a small attackable sphere that stays put, listed
// for the collision pass every pass.
void keepTargetListed(Task* t) {
    t->work->collision->flags |= kCollisionAttackable;
    RegisterCollision(t->work);
}

Task* placeTarget(const Vec3& at) {
    Task* t = CreateTask(kTaskWork, 3, keepTargetListed);
    t->work->position = at;
    const CollisionEntry sphere{.shape = kShapeSphere, .flags = kEntryDamageable, .a = 5.0f};
    InitCollision(t, &sphere, 1, 3);
    return t;
}

// Running with the box toward a target ahead and to one side, the throw is
// aimed: the box leaves toward the nearest target, whatever his own facing.
// Both to his left and to his right, along x and along z.
TEST_P(CarryTest, AnAimedThrowLeavesTowardTheNearestTarget) {
    for (const int32_t yaw : {0, 16384}) {
        for (const int32_t side : {0x4000, -0x4000}) {
            SCOPED_TRACE(::testing::Message() << "yaw " << yaw << " side " << side);
            CarryCourse c(GetParam());
            Task* box = c.PlaceAndLift(yaw);
            ASSERT_NE(box, nullptr);
            for (int i = 0; i < 30; ++i) c.Pass(0, 0, yaw, 1.0f);
            const Vec3 me = c.tw()->position;
            const Vec3 ahead = PlayerYaw(yaw).Direction(), aside = PlayerYaw(yaw + side).Direction();
            // A farther one on the other side, placed first: the nearer is
            // the one he aims at.
            Task* farther = placeTarget({me.x + 80.0f * ahead.x - 40.0f * aside.x, 0.0f,
                                         me.z + 80.0f * ahead.z - 40.0f * aside.z});
            Task* target = placeTarget({me.x + 60.0f * ahead.x + 25.0f * aside.x, 0.0f,
                                        me.z + 60.0f * ahead.z + 25.0f * aside.z});
            c.Pass(0, 0, yaw, 1.0f);
            c.Pass(0, 0, yaw, 1.0f);
            c.Pass(0, c.carrier.throwButton, yaw, 1.0f);
            Vec3 from{};
            for (int i = 0; i < 40 && c.Holding(box); ++i) {
                from = c.tw()->position;
                c.Pass(0, 0, yaw, 1.0f);
            }
            ASSERT_FALSE(c.Holding(box));
            const Vec3 v = box->motionWork->As<ObjectMotionWork>()->velocity;
            const Vec3 t = target->work->position;
            const float dx = t.x - from.x, dz = t.z - from.z;
            const float along = (v.x * dx + v.z * dz) / (std::hypot(v.x, v.z) * std::hypot(dx, dz));
            EXPECT_GT(along, 0.9995f) << "velocity " << v.x << "," << v.z << " toward " << dx << "," << dz;
            FreeTask(target);
            FreeTask(farther);
        }
    }
}

// A target whose first shape keeps its centre as a point of the world, as
// a fading lizard's body does: each pass it puts that point 5 above its feet.
void keepWorldCentreListed(Task* t) {
    const Vec3 p = t->work->position;
    t->work->collision->entries[0].centre = {p.x, p.y + 5.0f, p.z};
    keepTargetListed(t);
}

Task* placeWorldCentredTarget(const Vec3& at) {
    Task* t = CreateTask(kTaskWork, 3, keepWorldCentreListed);
    t->work->position = at;
    const CollisionEntry body{.shape = kShapeSphere,
                              .flags = kEntryDamageable | kEntryWorldCentre,
                              .centre = {at.x, at.y + 5.0f, at.z},
                              .a = 5.0f};
    InitCollision(t, &body, 1, 3);
    return t;
}

// He turns toward such a target and the aimed throw leaves toward it: its
// position is not added to a centre that is already in the world. At four
// headings, the target ahead and to his left, then to his right.
TEST_P(CarryTest, AnAimedThrowLeavesTowardATargetWhoseCentreIsAWorldPoint) {
    for (const int32_t yaw : {0, 0x4000, 0x8000, 0xC000}) {
        const int32_t side = yaw & 0x4000 ? -0x4000 : 0x4000;
        SCOPED_TRACE(::testing::Message() << "yaw " << yaw << " side " << side);
        CarryCourse c(GetParam());
        Task* box = c.PlaceAndLift(yaw);
        ASSERT_NE(box, nullptr);
        for (int i = 0; i < 30; ++i) c.Pass(0, 0, yaw, 1.0f);
        const Vec3 me = c.tw()->position;
        const Vec3 ahead = PlayerYaw(yaw).Direction(), aside = PlayerYaw(yaw + side).Direction();
        Task* target = placeWorldCentredTarget({me.x + 60.0f * ahead.x + 25.0f * aside.x, 0.0f,
                                                me.z + 60.0f * ahead.z + 25.0f * aside.z});
        c.Pass(0, 0, yaw, 1.0f);
        c.Pass(0, 0, yaw, 1.0f);
        c.Pass(0, c.carrier.throwButton, yaw, 1.0f);
        Vec3 from{};
        for (int i = 0; i < 40 && c.Holding(box); ++i) {
            from = c.tw()->position;
            c.Pass(0, 0, yaw, 1.0f);
        }
        ASSERT_FALSE(c.Holding(box));
        const Vec3 v = box->motionWork->As<ObjectMotionWork>()->velocity;
        const Vec3 t = target->work->position;
        const float dx = t.x - from.x, dz = t.z - from.z;
        const float along = (v.x * dx + v.z * dz) / (std::hypot(v.x, v.z) * std::hypot(dx, dz));
        EXPECT_GT(along, 0.9995f) << "velocity " << v.x << "," << v.z << " toward " << dx << "," << dz;
        FreeTask(target);
    }
}

// Standing still with the box, the throw button sets it down: it comes to
// rest on the floor in front of him.
TEST_P(CarryTest, PutsTheBoxDownOnTheFloorInFront) {
    for (const int32_t yaw : {0, 16384}) {
        SCOPED_TRACE(yaw);
        CarryCourse c(GetParam());
        Task* box = c.PlaceAndLift(yaw);
        ASSERT_NE(box, nullptr);
        for (int i = 0; i < 20; ++i) c.Pass();
        ASSERT_TRUE(c.Holding(box)); // still held while he stands
        c.Pass(0, c.carrier.throwButton);
        for (int i = 0; i < 40 && c.Holding(box); ++i) c.Pass();
        ASSERT_FALSE(c.Holding(box));
        for (int i = 0; i < 60; ++i) c.Pass();
        EXPECT_EQ(box->work->flags & kObjectHeld, 0);
        const Vec3 p = box->work->position;
        const Vec3 me = c.tw()->position;
        EXPECT_NEAR(p.y, 0.0f, 0.5f); // on the floor
        const int32_t facing = c.tw()->rotation.y;
        const float ahead = (p.x - me.x) * kvCos(facing) + (p.z - me.z) * kvSin(facing);
        EXPECT_GT(ahead, 0.0f);
        EXPECT_LT(distance({p.x, 0.0f, p.z}, {me.x, 0.0f, me.z}), 30.0f);
        // Empty-handed again, he turns and walks where the stick points
        // within 60 passes.
        for (int i = 0; i < 60; ++i) c.Pass(0, 0, yaw + 0x8000, 1.0f);
        const Vec3 moved = c.tw()->position;
        EXPECT_GT(-((moved.x - me.x) * kvCos(yaw) + (moved.z - me.z) * kvSin(yaw)), 10.0f)
            << "he stands in mode " << int{c.tw()->mode};
    }
}

// Zibex grips the tall pole he walks into (the grab button: the pushed
// class is gripped, not held) and, the button held, pushes it with the
// stick: he takes the push mode and keeps it while he pushes; the stick let
// go, he grips it again.
TEST(CarryZibex, GripsThePoleAndPushesIt) {
    constexpr int8_t kGripMode = 24, kPushBlockMode = 34;
    for (const int32_t yaw : {0, 16384}) {
        SCOPED_TRACE(yaw);
        CarryCourse c(kZibex);
        Task* pole = c.PlaceBox(yaw, 40.0f, kPoleList);
        ASSERT_NE(pole, nullptr);
        ASSERT_EQ(pole->work->spareByteA, 7); // the pushed class
        ASSERT_TRUE(c.WalkInto(pole, yaw));
        c.Pass(0, kGrabButton, yaw, 0.0f);
        for (int i = 0; i < 10 && c.tw()->mode != kGripMode; ++i) c.Pass(kGrabButton, 0, yaw, 0.0f);
        ASSERT_EQ(c.tw()->mode, kGripMode);
        int pushing = 0;
        for (int i = 0; i < 30; ++i) {
            c.Pass(kGrabButton, 0, yaw, 0.8f);
            pushing += c.tw()->mode == kPushBlockMode ? 1 : 0;
        }
        EXPECT_GE(pushing, 28);
        c.Pass(kGrabButton, 0, yaw, 0.0f);
        c.Pass(kGrabButton, 0, yaw, 0.0f);
        EXPECT_EQ(c.tw()->mode, kGripMode);
    }
}

class HandPointTest : public ::testing::TestWithParam<Carrier> {};

// The hands are tagged points of the posed model: two frames of his motion
// put them at two different places in the world.
TEST_P(HandPointTest, TaggedHandPointFollowsTheArmMotion) {
    CarryCourse c(GetParam());
    ASSERT_NE(c.pw()->motion.points, nullptr);
    std::vector<Vec3> seen;
    for (int i = 0; i < 12; ++i) {
        c.Pass();
        const Vec3 p = c.pw()->pointPositions[0];
        seen.push_back(p);
    }
    float spread = 0.0f;
    for (const Vec3& p : seen) spread = std::max(spread, distance(p, seen.front()));
    EXPECT_GT(spread, 0.2f);
    // At rest frame 0 the hand sits two below its shoulder: not the body centre.
    EXPECT_GT(distance(seen.front(), {0.0f, 0.0f, 0.0f}), 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Characters, CarryTest, ::testing::ValuesIn(kCarriers), carrierName);
INSTANTIATE_TEST_SUITE_P(Characters, HandPointTest, ::testing::ValuesIn(kCarriers), carrierName);

} // namespace

namespace {

// A released object's velocity is written where the object physics and
// the players' movement records both keep it: after the link pointer.
TEST(CarryViews, HeldObjectRecordsShareThePlayersLayout) {
    EXPECT_EQ(offsetof(ObjectMotionWork, link), offsetof(PlayerMotionWork, player));
    EXPECT_EQ(offsetof(ObjectMotionWork, velocity), offsetof(PlayerMotionWork, velocity));
    EXPECT_EQ(offsetof(ObjectMotionWork, force), offsetof(PlayerMotionWork, force));
    EXPECT_EQ(offsetof(ObjectMotionWork, velocity), sizeof(void*));
    EXPECT_LE(sizeof(ObjectMotionWork), MotionWork::kBytes);
    // The slots that hold the address of an owner's record hold just that.
    EXPECT_EQ(sizeof(HeadControlSlot), sizeof(void*));
    // A held pole's record starts with the address of its cylinder; the
    // hang radius follows it, never in the address's bytes.
    EXPECT_EQ(offsetof(HeldPoleRecord, cylinder), 0u);
    EXPECT_GE(offsetof(HeldPoleRecord, hangRadius), sizeof(void*));
}

} // namespace

// Zibex's aimed throw whose target goes before the frame that would send the
// box at it: as the throw's motion ends he lets go of the box, which lands
// on the floor, and he stands and walks on.
TEST(CarryZibex, AnAimedThrowWhoseTargetWentLetsGoAsItEnds) {
    CarryCourse c(kZibex);
    Task* box = c.PlaceAndLift(0);
    ASSERT_NE(box, nullptr);
    for (int i = 0; i < 30; ++i) c.Pass(0, 0, 0, 1.0f);
    const Vec3 me = c.tw()->position;
    Task* target = placeTarget({me.x + 60.0f, 0.0f, me.z + 25.0f});
    c.Pass(0, 0, 0, 1.0f);
    c.Pass(0, 0, 0, 1.0f);
    c.Pass(0, c.carrier.throwButton, 0, 1.0f);
    const int8_t throwMode = c.tw()->mode;
    FreeTask(target);
    int leftAt = -1;
    for (int i = 0; i < 60 && leftAt < 0; ++i) {
        c.Pass();
        if (c.tw()->mode != throwMode) leftAt = i;
    }
    EXPECT_GE(leftAt, 0) << "still in his throw, mode " << int(throwMode);
    EXPECT_FALSE(c.Holding(box));
    EXPECT_EQ(box->work->flags & 0x1000, 0) << "the box is still marked held";
    bool resting = false;
    for (int i = 0; i < 300 && !resting; ++i) {
        c.Pass();
        resting = std::abs(box->work->position.y) < 0.5f;
    }
    EXPECT_TRUE(resting) << "box at y " << box->work->position.y;
    for (int i = 0; i < 20; ++i) c.Pass(0, 0, 0, 1.0f);
    EXPECT_EQ(c.tw()->mode, 2) << "he walks on"; // walk and run
}

namespace {

// Torvy grips the tall pole he leans on (the pushed class is his pull
// class) and, the button held, pushes it with the stick: the pole is pushed
// away from him along his facing while he pushes; the stick let go, he grips
// it again; the button let go, he stands. He walks in until he leans on it,
// as a player does: stopped the pass he first touches it, the pole's push
// out carries him off it. Four headings.
TEST(CarryTorvy, LeansOnThePoleGripsItAndPushesItAway) {
    constexpr int8_t kStand = 1, kLean = 12, kGrip = 24, kPushPole = 34;
    for (const int32_t yaw : {0, 16384, 32768, 49152}) {
        SCOPED_TRACE(yaw);
        CarryCourse c(kTorvy);
        Task* pole = c.PlaceBox(yaw, 40.0f, kPoleList);
        ASSERT_NE(pole, nullptr);
        ASSERT_EQ(pole->work->spareByteA, 7); // the pushed class
        for (int i = 0; i < 200 && c.tw()->mode != kLean; ++i) c.Pass(0, 0, yaw, 0.6f);
        ASSERT_EQ(c.tw()->mode, kLean);
        for (int i = 0; i < 30 && c.tw()->mode != kStand; ++i) c.Pass(0, 0, yaw, 0.0f);
        ASSERT_EQ(c.tw()->mode, kStand);
        c.Pass(0, kGrabButton, yaw, 0.0f);
        EXPECT_EQ(c.tw()->mode, kGrip);
        int pushing = 0;
        float along = 0.0f, across = 0.0f;
        // The push is the pole's for the pass it is made in: its own exec
        // draws it and clears it. Read it as the players' list ends.
        const auto readPush = [&](int list) {
            if (list != 1) return;
            const Vec3& f = ObjectMotion(pole->motionWork)->force;
            along = std::max(along, f.x * kvCos(yaw) + f.z * kvSin(yaw));
            across = std::max(across, std::fabs(-f.x * kvSin(yaw) + f.z * kvCos(yaw)));
        };
        for (int i = 0; i < 30; ++i) {
            c.Pass(kGrabButton, 0, yaw, 0.8f, readPush);
            pushing += c.tw()->mode == kPushPole ? 1 : 0;
        }
        EXPECT_GE(pushing, 28);
        EXPECT_GT(along, 0.3f);
        EXPECT_LT(across, 0.05f);
        c.Pass(kGrabButton, 0, yaw, 0.0f);
        c.Pass(kGrabButton, 0, yaw, 0.0f);
        EXPECT_EQ(c.tw()->mode, kGrip);
        c.Pass(0, 0, yaw, 0.0f);
        c.Pass(0, 0, yaw, 0.0f);
        EXPECT_EQ(c.tw()->mode, kStand);
        EXPECT_EQ(c.pw()->heldObject, nullptr);
    }
}

} // namespace
