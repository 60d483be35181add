// The street traffic: who meets it, the roads, cars that keep their
// distance, turn along the road, stop for a player and wait at the light,
// and a traffic that freezes and falls silent while event flag 1 is clear.
#include <cmath>
#include <numbers>
#include <vector>

#include "core/flow/game_state.h"
#include "core/ids.h"
#include "fields/vellgrove/props.h"
#include "fields/vellgrove/traffic.h"
#include "platform/kv/model.h"
#include "objects/path.h"
#include "platform/sound/sound_effects.h"
#include "platform/sound/sound_game_link.h"
#include "tests/fields/vellgrove_fixture.h"

namespace {

class TrafficTest : public VellgroveTest {
protected:
    void SetUp() override {
        VellgroveTest::SetUp();
        CurrentAct = 0;
        ClearEventFlag(kTrafficRunningFlag);
        ClearEventFlag(128);
        ClearEventFlag(192);
        ClearSounds();
        // Sounds that follow a car find it where the game finds it.
        SoundGameLink link{};
        link.workPosition = [](const TaskWork* w) { return &w->position.x; };
        SetSoundGameLink(link);
    }
    void TearDown() override {
        SetSoundGameLink(SoundGameLink{});
        ClearEventFlag(kTrafficRunningFlag);
        ClearEventFlag(128);
        ClearEventFlag(192);
        VellgroveTest::TearDown();
    }
    static void ClearSounds() {
        for (SoundEffectSlot& s : SoundEffectSlots) {
            s.sound = -1;
            s.framesLeft = 0;
        }
    }
    static int Playing(int sound) {
        int n = 0;
        for (const SoundEffectSlot& s : SoundEffectSlots) n += s.sound == sound && s.framesLeft != 0;
        return n;
    }
    // The traffic of a road, as Brakklod (who always meets it) with player 0
    // standing at `player`, and its cars once they have started.
    Task* Start(int network, Vec3 player) {
        SetCurrentCharacterOnly(Character::Brakklod);
        CurrentAct = network == 0 ? 0 : 3;
        PlacePlayer0(player.x, player.y, player.z)->objectBytes[1] = Character::Brakklod;
        // His body, whose centre the nearness tests read.
        CollisionEntry body{};
        body.shape = kShapeSphere;
        body.a = 5.0f;
        InitCollision(player0, &body, 1, 0);
        player0->work->collision->entries[0].centre = player;
        Task* traffic = StartVellgroveTraffic(network);
        RunAllTasks(); // the cars are made
        RunAllTasks(); // and start
        return traffic;
    }
    static std::vector<Task*> Cars(Task* traffic) {
        std::vector<Task*> cars;
        for (Task* t = traffic->firstChild; t != nullptr; t = t->next) cars.push_back(t);
        return cars;
    }
    // The car that set off from the road's start.
    static Task* FirstCar(Task* traffic) {
        Task* first = nullptr;
        for (Task* c : Cars(traffic)) first = CarOf(c)->distance < 10.0f ? c : first;
        return first;
    }
    // Road 0's first car, with player 0 at `spot` and the sounds so far cleared.
    Task* FirstCarWithPlayerAt(Vec3 spot) {
        Task* traffic = Start(0, spot);
        ClearSounds();
        return traffic != nullptr ? FirstCar(traffic) : nullptr;
    }
    static float Gap(Task* car, float length) {
        float gap = CarOf(CarOf(car)->ahead)->distance - CarOf(car)->distance;
        return gap < 0.0f ? gap + length : gap;
    }
    // A spot of the road `d` along it.
    static Vec3 RoadAt(int network, float d) {
        PathSample s{};
        s.distance = d;
        GetPathPosition(VellgroveRoad(network), &s);
        return s.position;
    }
    static constexpr Vec3 kFarAway{-5000.0f, 0.0f, -5000.0f};
};

TEST_F(TrafficTest, TheTrafficRunsForTheCharactersWhoseStoryHasReachedIt) {
    const struct {
        int character;
        int flag; // -1: always, -2: never
    } cases[] = {{Character::Zibex, 128},     {Character::Torvy, 192},  {Character::Brakklod, -1},
                 {Character::Ryn, -1},        {Character::Q702, -1},    {Character::Gub, -1},
                 {Character::Graxol, -2},     {Character::Ossra, -2}};
    for (const auto& c : cases) {
        SetCurrentCharacterOnly(c.character);
        for (bool flagSet : {false, true}) {
            if (c.flag >= 0) {
                if (flagSet) SetEventFlag(c.flag);
                else ClearEventFlag(c.flag);
            }
            Task* t = StartVellgroveTraffic(0);
            const bool want = c.flag == -1 || (c.flag >= 0 && flagSet);
            EXPECT_EQ(t != nullptr, want) << "character " << c.character << " flag set " << flagSet;
            if (t != nullptr) DestroyTask(t);
            RunAllTasks();
        }
        if (c.flag >= 0) ClearEventFlag(c.flag);
    }
}

// The traffic light's lamp shines by itself until the traffic starts; from
// then on the street's light falls on it, whether or not the cars run for
// this character.
TEST_F(TrafficTest, StartingTheTrafficPutsTheLightsLampUnderTheStreetsLight) {
    const ObjectNode* signal = PropTree(kPropSignal);
    ASSERT_NE(signal, nullptr);
    const Model* model = static_cast<const Model*>(signal->model);
    ASSERT_GT(model->materialCount, static_cast<uint32_t>(kTrafficLightLamp));
    ASSERT_EQ(model->meshCount, 2u);
    EXPECT_EQ(meshMaterialIndex(&model->meshes[1]), static_cast<uint32_t>(kTrafficLightLamp)) << "the lamp's mesh";
    for (int character : {Character::Graxol, Character::Gub}) {
        SetCurrentCharacterOnly(character);
        Task* t = StartVellgroveTraffic(1);
        EXPECT_EQ(t != nullptr, character == Character::Gub);
        EXPECT_EQ(model->materials[kTrafficLightLamp].attributes & kMatNoLighting, 0u) << "character " << character;
        EXPECT_NE(model->materials[0].attributes & kMatNoLighting, 0u) << "the post keeps its look";
        if (t != nullptr) DestroyTask(t);
        RunAllTasks();
    }
}

TEST_F(TrafficTest, TheRoadsLoopWithTheirPointsAndLengths) {
    const struct {
        int network;
        int points;
        float length;
    } roads[] = {{0, 92, 2358.94f}, {1, 170, 4723.66f}, {2, 92, 2358.94f}};
    for (const auto& r : roads) {
        const PathData* road = VellgroveRoad(r.network);
        EXPECT_EQ(road->kind, kPathLooping);
        EXPECT_EQ(road->pointCount, r.points);
        EXPECT_FLOAT_EQ(road->totalLength, r.length);
        double sum = 0.0;
        for (int i = 0; i < road->pointCount; ++i) sum += road->points[i].length;
        EXPECT_NEAR(sum, r.length, 0.05) << "road " << r.network;
        // The last point leads back to the first.
        const PathPoint& last = road->points[road->pointCount - 1];
        EXPECT_NEAR(std::hypot(road->points[0].x - last.x, road->points[0].z - last.z), last.length, 1e-3);
    }
    // Road 0 passes beside act 0's first entrance, 20 to its side.
    float nearest = 1e9f;
    for (float d = 0.0f; d < 2358.0f; d += 1.0f) {
        const Vec3 p = RoadAt(0, d);
        nearest = std::fmin(nearest, std::hypot(p.x - 270.0f, p.z - 277.0f));
    }
    EXPECT_NEAR(nearest, 20.0f, 1.0f);
}

TEST_F(TrafficTest, CarsFormARingAndFaceTheWayTheyDrive) {
    Task* traffic = Start(0, kFarAway);
    ASSERT_NE(traffic, nullptr);
    EXPECT_NE(GetEventFlag(kTrafficRunningFlag), 0);
    EXPECT_EQ(Playing(kTrafficLoopSound), 1);
    std::vector<Task*> cars = Cars(traffic);
    ASSERT_EQ(cars.size(), 4u);
    // Following "ahead" visits every car once and comes back.
    Task* car = cars[0];
    for (size_t i = 0; i < cars.size(); ++i) car = CarOf(car)->ahead;
    EXPECT_EQ(car, cars[0]);
    const float starts[] = {0.0f, 700.0f, 1400.0f, 2100.0f};
    for (float start : starts) {
        bool found = false;
        for (Task* c : cars) found = found || (CarOf(c)->distance < start + 10.0f && CarOf(c)->distance >= start);
        EXPECT_TRUE(found) << start;
    }
    // The heading is 16384 + atan2(dx, dz) of the way the road runs: the
    // road leaves its start toward +z (16384), its second straight runs
    // toward -x (0 with the arguments in that order, 49152 the other way).
    Task* first = FirstCar(traffic);
    ASSERT_NE(first, nullptr);
    for (int i = 0; i < 60; ++i) RunAllTasks();
    ASSERT_LT(CarOf(first)->distance, 500.0f);
    EXPECT_NEAR(static_cast<int16_t>(first->work->rotation.y - 16384), 0, 200);
    const float secondStraight = 520.0f + 80.0f * std::numbers::pi_v<float> / 2.0f + 200.0f;
    ASSERT_GT(RunUntil([&] { return CarOf(first)->distance > secondStraight; }, 3000), 0);
    const Vec3 a = RoadAt(0, CarOf(first)->distance - 26.0f), b = RoadAt(0, CarOf(first)->distance);
    ASSERT_LT(b.x - a.x, -20.0f) << "the second straight runs toward -x";
    EXPECT_NEAR(static_cast<int16_t>(first->work->rotation.y), 0, 200);
}

TEST_F(TrafficTest, CarsKeepTheirDistanceFromTheCarAhead) {
    Task* traffic = Start(0, kFarAway);
    ASSERT_NE(traffic, nullptr);
    const float length = VellgroveRoad(0)->totalLength;
    float worst = 1e9f;
    float slowest = 1e9f;
    for (int frame = 0; frame < 20000; ++frame) {
        RunAllTasks();
        for (Task* car : Cars(traffic)) {
            const float wanted = CarOf(car)->speed * 80.0f + 55.0f;
            worst = std::fmin(worst, Gap(car, length) / wanted);
            slowest = std::fmin(slowest, CarOf(car)->speed);
        }
    }
    // The fast kinds catch up with slow ones and hold back behind them.
    EXPECT_GT(worst, 0.85f);
    EXPECT_LT(slowest, 1.0f) << "cars slow down in the bends";
}

TEST_F(TrafficTest, AFastCarBrakesForAPlayerOnTheRoadAndDrivesOnOnceHeLeaves) {
    // The player stands on the first straight, 200 from the start.
    const Vec3 spot = RoadAt(0, 200.0f);
    Task* first = FirstCarWithPlayerAt(spot);
    ASSERT_NE(first, nullptr);
    CarWork* c = CarOf(first);
    ASSERT_GT(RunUntil([&] { return (c->state & kCarBraking) != 0; }, 300), 0);
    EXPECT_GT(c->speed, 1.0f) << "it braked from speed";
    EXPECT_EQ(Playing(kBrakeSound), 1);
    int maxTilt = 0;
    ASSERT_GT(RunUntil([&] {
        maxTilt = std::max(maxTilt, c->tilt);
        return c->speed == 0.0f;
    }, 100), 0);
    EXPECT_GT(maxTilt, 0);
    EXPECT_LT(c->distance, 200.0f) << "it stopped short of him";
    // He steps off the road: 51 stopped frames later it drives on.
    MovePlayer(kFarAway);
    const float stoppedAt = c->distance;
    const int waited = RunUntil([&] { return c->distance > stoppedAt; }, 200);
    EXPECT_GE(waited, 51);
    EXPECT_LE(waited, 60);
    EXPECT_EQ(c->tilt, 0);
}

TEST_F(TrafficTest, ASlowCarInABendStopsForThePlayerWithoutSoundOrTilt) {
    // The player stands in the middle of the first corner, where the cars
    // have slowed for the bend.
    const float corner = 520.0f + 80.0f * std::numbers::pi_v<float> / 4.0f;
    const Vec3 spot = RoadAt(0, corner);
    Task* first = FirstCarWithPlayerAt(spot);
    ASSERT_NE(first, nullptr);
    CarWork* c = CarOf(first);
    float speedWhenNear = -1.0f;
    int maxTilt = 0;
    bool braked = false;
    RunUntil([&] {
        const float dx = first->work->position.x - spot.x, dz = first->work->position.z - spot.z;
        if (speedWhenNear < 0.0f && dx * dx + dz * dz < 50.0f * 50.0f) speedWhenNear = c->speed;
        maxTilt = std::max(maxTilt, c->tilt);
        braked = braked || (c->state & kCarBraking) != 0;
        return speedWhenNear >= 0.0f && c->speed < 0.01f;
    }, 1500);
    ASSERT_GE(speedWhenNear, 0.0f);
    EXPECT_LT(speedWhenNear, 1.2f);
    // Its speed only eases toward 0 (a quarter of what is left each pass).
    EXPECT_LT(c->speed, 0.01f);
    EXPECT_LT(c->distance, corner);
    EXPECT_FALSE(braked);
    EXPECT_EQ(maxTilt, 0);
    EXPECT_EQ(Playing(kBrakeSound), 0);
}

TEST_F(TrafficTest, AtTheLightNoCarEntersCrossingBWhileCrossingAHoldsOne) {
    Task* traffic = Start(1, kFarAway);
    ASSERT_NE(traffic, nullptr);
    std::vector<Task*> cars = Cars(traffic);
    ASSERT_EQ(cars.size(), 6u);
    std::vector<uint8_t> zones(cars.size());
    for (size_t i = 0; i < cars.size(); ++i) zones[i] = CarOf(cars[i])->zone;
    int entriesB = 0, entriesA = 0;
    bool phases[4] = {};
    for (int frame = 0; frame < 20000; ++frame) {
        const bool clearingWithAFull = VellgroveTrafficLight.phase == kClearingA && VellgroveTrafficLight.onCrossingA > 0;
        RunAllTasks();
        const TrafficLight& l = VellgroveTrafficLight;
        if (clearingWithAFull) EXPECT_NE(l.phase, kRoadBPasses) << "B opened with a car on A, frame " << frame;
        phases[l.phase] = true;
        int onA = 0, onB = 0;
        for (Task* car : cars) {
            onA += CarOf(car)->zone == 2;
            onB += CarOf(car)->zone == 6;
        }
        ASSERT_EQ(l.onCrossingA, onA) << "frame " << frame;
        ASSERT_EQ(l.onCrossingB, onB) << "frame " << frame;
        for (size_t i = 0; i < cars.size(); ++i) {
            const uint8_t z = CarOf(cars[i])->zone;
            // While A clears, B stays shut; B opens only once A is empty.
            if (z == 6 && zones[i] == 5) {
                ++entriesB;
                EXPECT_NE(l.phase, kClearingA) << "a car entered B while A cleared, frame " << frame;
            }
            if (z == 2 && zones[i] == 1) ++entriesA;
            zones[i] = z;
        }
    }
    EXPECT_GT(entriesA, 0);
    EXPECT_GT(entriesB, 0);
    for (bool seen : phases) EXPECT_TRUE(seen);
}

TEST_F(TrafficTest, ClearingFlag1FreezesAndSilencesTheTrafficUntilItIsSetAgain) {
    Task* traffic = Start(0, kFarAway);
    ASSERT_NE(traffic, nullptr);
    for (int i = 0; i < 30; ++i) RunAllTasks();
    std::vector<Task*> cars = Cars(traffic);
    std::vector<float> at;
    for (Task* car : cars) at.push_back(CarOf(car)->distance);
    ClearEventFlag(kTrafficRunningFlag);
    for (int i = 0; i < 30; ++i) RunAllTasks();
    EXPECT_EQ(Playing(kTrafficLoopSound), 0);
    for (size_t i = 0; i < cars.size(); ++i) EXPECT_EQ(CarOf(cars[i])->distance, at[i]);
    SetEventFlag(kTrafficRunningFlag);
    RunAllTasks();
    EXPECT_EQ(Cars(traffic), cars) << "the same cars drive on";
    for (size_t i = 0; i < cars.size(); ++i) EXPECT_GT(CarOf(cars[i])->distance, at[i]);
}

TEST_F(TrafficTest, ALeavingActTakesTheCarsTheirLandAndTheLoopWithIt) {
    Task* traffic = Start(0, kFarAway);
    ASSERT_NE(traffic, nullptr);
    EXPECT_EQ(DynamicCollisionList.count, 4);
    CurrentAct = 3;
    RunAllTasks();
    RunAllTasks();
    EXPECT_EQ(IsTaskLive(traffic), 0);
    EXPECT_EQ(DynamicCollisionList.count, 0);
    EXPECT_EQ(Playing(kTrafficLoopSound), 0);
}

} // namespace
