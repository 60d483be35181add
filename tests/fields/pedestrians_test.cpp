// Pedestrians from generated walkway files through the field's loaders: how
// the walkers spread, keep their sorted list, lanes and turns, the crowd
// rule, talking, the checks of Orlumbra's path file, and the placed people.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/level_state.h"
#include "core/math/game_math.h"
#include "events/event_runtime.h"
#include "events/message_boxes.h"
#include "events/player_control.h"
#include "fields/message_files.h"
#include "fields/people/past_people.h"
#include "fields/people/pedestrians.h"
#include "player/player_requests.h"
#include "objects/interact_points.h"
#include "support/test_temp_folder.h"
#include "tests/objects/object_fixture.h"

namespace {

constexpr float kWidth = 30.0f;

void PutI32(std::string& s, int32_t v) { objtest::PutU32(s, static_cast<uint32_t>(v)); }

// A walkway of `count` points, `width` across, along +x from the origin for
// `first` units; with `radius` > 0 it then bends left (toward -z) on a
// quarter circle of that radius and runs on along -z for `first` more.
std::string Walkway(int count, float first, float radius = 0.0f) {
    const float arc = radius * 1.5707964f;
    const float length = radius > 0.0f ? 2.0f * first + arc : first;
    std::string s;
    for (int i = 0; i < count; ++i) {
        const float along = length * static_cast<float>(i) / static_cast<float>(count - 1);
        // Centre and the left of the heading.
        float cx = along, cz = 0.0f, lx = 0.0f, lz = -1.0f;
        if (radius > 0.0f && along > first) {
            const float a = std::fmin(along - first, arc) / radius; // turned so far
            cx = first + radius * std::sin(a);
            cz = -radius * (1.0f - std::cos(a));
            lx = -std::sin(a);
            lz = -std::cos(a);
            if (along - first > arc) cz -= along - first - arc;
        }
        PutI32(s, static_cast<int32_t>(std::floor(along)));
        objtest::PutF32(s, cx + lx * kWidth / 2);
        objtest::PutF32(s, cz + lz * kWidth / 2);
        objtest::PutF32(s, cx - lx * kWidth / 2);
        objtest::PutF32(s, cz - lz * kWidth / 2);
    }
    return s;
}

class PedestrianTest : public objtest::ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        folder.enter();
        // The walker kinds as the start-up binder leaves them: one tree and a
        // set of 30-frame motions for every kind.
        for (PeopleModel& m : VellgrovePeople.models) m = {&body, nullptr, 0};
        for (auto& m : VellgrovePeople.motionSets[0].motions) m = {&still, 0.5f};
        VellgrovePeople.motionSets[0].walkingSpeed = 0.3f;
        VellgrovePeople.motionSets[0].shadowSize = 4.0f;
        CurrentLevel = Level::VellgroveFirst;
        CurrentAct = 0;
        // Player 0 far from the walkway: nobody stops for him. The stage's
        // interaction task is there before any walker.
        PlacePlayer0(5000.0f, 0.0f, 5000.0f);
        ASSERT_NE(CreateInteractPointTask(), nullptr);
        SetHintTableB(nullptr);
    }
    void TearDown() override {
        for (PeopleModel& m : VellgrovePeople.models) m = {};
        VellgrovePeople.motionSets[0] = {};
        SetHintTableB(nullptr);
        PlayerWorks[0] = nullptr;
        PlayerPads[0].pressed = 0;
        ObjectTest::TearDown();
    }
    Task* Load(const std::string& file, int act = 0) {
        folder.write(std::string("SYSTEM/") + VellgrovePathTables[act].file, file);
        return LoadVellgrovePaths(act);
    }
    static std::vector<PedestrianNode*> Nodes(Task* root) {
        std::vector<PedestrianNode*> v;
        for (PedestrianNode* n = PedestrianRootOf(root)->list.head; n != nullptr; n = n->next) v.push_back(n);
        return v;
    }
    static void ExpectSorted(Task* root, const char* when) {
        const PedestrianRoot* r = PedestrianRootOf(root);
        const PedestrianNode* last = nullptr;
        for (const PedestrianNode* n = r->list.head; n != nullptr; n = n->next) {
            if (last != nullptr) EXPECT_LE(last->distance, n->distance) << when;
            EXPECT_EQ(n->previous, last) << when;
            last = n;
        }
        EXPECT_EQ(r->list.tail, last) << when;
    }
    // The walker's interaction point, as the interaction task finds it.
    static InteractPoint* PointOf(PedestrianWork* w) {
        for (InteractPoint* p = InteractPointList; p != nullptr; p = p->next) {
            if (p->activityFlag == &w->activity) return p;
        }
        ADD_FAILURE() << "the walker has no interaction point";
        return InteractPointList;
    }
    TempFolder folder;
    ObjectNode body{0, nullptr, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr};
    Motion still{nullptr, 30, kKeyPosition | kKeyAngles, 2};
};

TEST_F(PedestrianTest, WalkersSpreadOnePerSegmentAndThoseBeyondHalfWalkBack) {
    Task* root = Load(Walkway(59, 300.0f));
    ASSERT_NE(root, nullptr);
    const std::vector<PedestrianNode*> nodes = Nodes(root);
    ASSERT_EQ(nodes.size(), 15u);
    const float segment = 300 / 15; // integer division of the path length
    std::map<int, int> perSegment;
    for (const PedestrianNode* n : nodes) {
        ++perSegment[static_cast<int>(n->distance / segment)];
        EXPECT_EQ(n->direction, n->distance > 150.0f ? -1 : 1);
        EXPECT_GE(n->lane, 0);
        EXPECT_LE(n->lane, 4);
        EXPECT_FLOAT_EQ(n->speedFactor, 0.5f);
    }
    EXPECT_EQ(perSegment.size(), 15u) << "one walker in each segment";
    ExpectSorted(root, "after loading");

    // Those that start beyond half the path walk toward its start.
    std::map<PedestrianNode*, float> start;
    for (PedestrianNode* n : nodes) start[n] = n->distance;
    for (int frame = 0; frame < 20; ++frame) RunAllTasks();
    for (PedestrianNode* n : nodes) {
        if (start[n] > 150.0f + 10.0f) EXPECT_LT(n->distance, start[n]) << "started at " << start[n];
        if (start[n] < 150.0f - 10.0f && start[n] > 10.0f) EXPECT_GT(n->distance, start[n]) << "started at " << start[n];
    }
}

TEST_F(PedestrianTest, TheListStaysSortedLanesStayInsideAndTurnsAreAtMost2730AFrame) {
    // 100 along +x, a left bend of radius 60 (94 long) onto -z, 100 more.
    Task* root = Load(Walkway(59, 100.0f, 60.0f));
    ASSERT_NE(root, nullptr);
    std::map<PedestrianNode*, Task*> taskOf;
    for (Task* t = root->firstChild; t != nullptr; t = t->next) taskOf[&PedestrianOf(t)->node] = t;
    // How each walker faces as it walks forward off the bend's end onto the
    // leg along -z. A walker dodging lanes in a crowd aims a lane aside and
    // one unit on; its place on the ground can run ahead of its distance, so
    // its aim may fall behind it and it walks a circle, or it leaves the bend
    // facing aside: the turns it makes are not summed, and only most walkers
    // need to face down the leg.
    constexpr float kBendEnd = 194.0f;
    std::vector<int32_t> offBend;
    // A walker's move takes it past one neighbour a frame in the list, so
    // two walkers that pass a third in one frame leave a pair out of order
    // for a while: fifteen walkers are in order again within fifteen frames.
    const size_t walkers = taskOf.size();
    std::map<std::pair<const PedestrianNode*, const PedestrianNode*>, size_t> outOfOrder;
    for (int frame = 0; frame < 900; ++frame) {
        std::map<Task*, int32_t> yaw;
        std::map<Task*, int8_t> dir;
        std::map<Task*, float> along;
        for (auto& [node, t] : taskOf) {
            yaw[t] = t->work->rotation.y;
            dir[t] = node->direction;
            along[t] = node->distance;
        }
        RunAllTasks();
        std::map<std::pair<const PedestrianNode*, const PedestrianNode*>, size_t> still;
        size_t listed = 0;
        const PedestrianNode* last = nullptr;
        for (const PedestrianNode* n = PedestrianRootOf(root)->list.head; n != nullptr && listed <= walkers; n = n->next, ++listed) {
            EXPECT_EQ(n->previous, last) << "frame " << frame;
            if (last != nullptr && last->distance > n->distance) {
                const size_t age = outOfOrder[{last, n}] + 1;
                EXPECT_LE(age, walkers) << "frame " << frame << ": " << last->distance << " before " << n->distance;
                still[{last, n}] = age;
            }
            last = n;
        }
        EXPECT_EQ(PedestrianRootOf(root)->list.tail, last) << "frame " << frame;
        EXPECT_EQ(listed, walkers) << "frame " << frame;
        outOfOrder = still;
        for (auto& [node, t] : taskOf) {
            EXPECT_GE(node->lane, 0);
            EXPECT_LE(node->lane, 5);
            const int32_t step = static_cast<int16_t>(t->work->rotation.y - yaw[t]);
            EXPECT_LE(std::abs(step), 2730) << "frame " << frame;
            if (node->direction == 1 && dir[t] == 1 && along[t] < kBendEnd && node->distance >= kBendEnd) {
                offBend.push_back(t->work->rotation.y);
            }
        }
        if (HasFailure()) return;
    }
    // About half the walkers start short of the bend walking forward; 900
    // frames take a walker 256 along.
    ASSERT_GE(offBend.size(), 3u) << "walkers walked round the bend";
    // -z is a quarter turn left of +x: walkers steered the wrong way round,
    // or not at all, would be a quarter turn or more off, not under an eighth.
    size_t down = 0;
    for (int32_t facing : offBend) {
        if (std::abs(AngleDiff(0x4000, facing)) < 0x2000) ++down;
    }
    EXPECT_GT(2 * down, offBend.size()) << down << " of " << offBend.size() << " walkers face down the leg";
}

TEST_F(PedestrianTest, AWalkerWithFourNeighboursWithinTenAheadTurnsBack) {
    // 40 long: fifteen walkers two apart, bunched.
    Task* root = Load(Walkway(59, 40.0f));
    ASSERT_NE(root, nullptr);
    struct Before {
        int ahead;
        float distance;
        int8_t direction;
        float fourthGap; // distance to the fourth node ahead
    };
    std::map<PedestrianNode*, Before> before;
    for (PedestrianNode* n : Nodes(root)) {
        float gap = 1e9f;
        const PedestrianNode* o = n;
        for (int k = 0; k < 4 && o != nullptr; ++k) o = n->direction > 0 ? o->next : o->previous;
        if (o != nullptr) gap = std::fabs(o->distance - n->distance);
        before[n] = {PedestrianList_CountAhead(n), n->distance, n->direction, gap};
    }
    RunAllTasks();
    int turned = 0;
    for (auto& [n, b] : before) {
        // Clear of both ends and of the rule's edge (a frame moves a walker under 1).
        if (b.distance < 7.0f || b.distance > 33.0f) continue;
        if (b.ahead >= 4 && b.fourthGap < 8.5f) {
            EXPECT_EQ(n->direction, -b.direction) << "at " << b.distance;
            ++turned;
        }
        if (b.ahead <= 2 && b.fourthGap > 11.5f) EXPECT_EQ(n->direction, b.direction) << "at " << b.distance;
    }
    EXPECT_GT(turned, 0);
}

TEST_F(PedestrianTest, BadWalkwayFilesLeaveTheActWithoutWalkers) {
    EXPECT_EQ(Load(Walkway(58, 300.0f)), nullptr) << "a point short";
    EXPECT_EQ(LoadVellgrovePaths(2), nullptr) << "act 2 has no walkway";
    std::filesystem::remove(folder.path() / "SYSTEM" / "vg_path_c.bin");
    EXPECT_EQ(LoadVellgrovePaths(1), nullptr) << "no file";
    // Two points at one distance, or two distances at one place (a walker
    // that reaches the first aims at the second right under it): nothing
    // divides by zero, the walkers stay on finite ground.
    std::string flat = Walkway(59, 300.0f);
    for (int i = 0; i < 59; ++i) std::memset(&flat[20 * i], 0, 4);
    std::string doubled = Walkway(59, 300.0f);
    for (int i = 1; i < 59; i += 2) std::memcpy(&doubled[20 * i + 4], &doubled[20 * (i - 1) + 4], 16);
    for (const std::string* file : {&flat, &doubled}) {
        Task* root = Load(*file);
        ASSERT_NE(root, nullptr);
        for (int frame = 0; frame < 300; ++frame) RunAllTasks();
        for (const PedestrianNode* n : Nodes(root)) {
            EXPECT_TRUE(std::isfinite(n->distance));
            EXPECT_TRUE(std::isfinite(n->pathSpeed));
        }
        for (Task* t = root->firstChild; t != nullptr; t = t->next) {
            EXPECT_TRUE(std::isfinite(t->work->position.x) && std::isfinite(t->work->position.z));
        }
        DestroyTask(root);
    }
}

// A file's distances may lie as far apart as an int's ends: the walker
// between them stands half-way along, on the lane's edge.
TEST(PedestrianPath, DistancesAsFarApartAsAnIntsEndsInterpolate) {
    const PedestrianPathPoint points[2] = {{INT32_MIN, 0.0f, 0.0f, 10.0f, 0.0f}, {INT32_MAX, 100.0f, 0.0f, 110.0f, 0.0f}};
    const Vec3 p = PedestrianPath_Interpolate(points, 0, 0.0f, 0);
    EXPECT_FLOAT_EQ(p.x, 60.0f);
    EXPECT_FLOAT_EQ(p.z, 0.0f);
}

// path_ol.bin: {offset, count} records ended by a 0 offset, 12-byte points.
std::string OrlumbraFile(const std::vector<std::pair<uint32_t, uint32_t>>& records, int points) {
    std::string s;
    for (auto [offset, count] : records) {
        objtest::PutU32(s, offset);
        objtest::PutU32(s, count);
    }
    objtest::PutU32(s, 0);
    objtest::PutU32(s, 0);
    for (int i = 0; i < points; ++i) {
        objtest::PutF32(s, static_cast<float>(i));
        objtest::PutF32(s, 0.0f);
        objtest::PutF32(s, static_cast<float>(-i));
    }
    return s;
}

TEST_F(PedestrianTest, OrlumbrasPathFileIsCheckedRecordByRecord) {
    struct Case {
        std::string file;
        int paths; // -1: refused
        const char* what;
    };
    // Records start at 8 x (records + 1); each path 4 points of 12 bytes.
    const Case cases[] = {
        {OrlumbraFile({{24, 4}, {72, 4}}, 8), 2, "two paths"},
        {OrlumbraFile({{24, 4}, {72, 5}}, 8), -1, "a count past the end"},
        {OrlumbraFile({{24, 4}, {4000, 1}}, 8), -1, "an offset past the end"},
        {OrlumbraFile({{24, 0x40000000}}, 8), -1, "a count whose bytes wrap"},
        {std::string("\x18\x00\x00\x00", 4), -1, "the list runs off the file"},
    };
    for (const Case& c : cases) {
        std::vector<Vec3> storage(64);
        OrlumbraPath paths[kOrlumbraPaths] = {};
        const int32_t n = ReadOrlumbraPaths({reinterpret_cast<const uint8_t*>(c.file.data()), c.file.size()}, paths,
                                            storage.data(), static_cast<uint32_t>(storage.size()));
        EXPECT_EQ(n, c.paths) << c.what;
        if (n == 2) {
            EXPECT_EQ(paths[1].count, 4u);
            EXPECT_FLOAT_EQ(paths[1].points[0].x, 4.0f) << "the second path starts at point 4";
            EXPECT_FLOAT_EQ(paths[1].points[3].z, -7.0f);
        }
    }
    // Through the loader in act 2: one walker per path, at its start.
    CurrentLevel = Level::Orlumbra;
    CurrentAct = 2;
    folder.write("SYSTEM/path_ol.bin", cases[0].file);
    Task* root = LoadOrlumbraPaths(2);
    ASSERT_NE(root, nullptr);
    int walkers = 0;
    for (Task* t = root->firstChild; t != nullptr; t = t->next) ++walkers;
    EXPECT_EQ(walkers, 2);
    folder.write("SYSTEM/path_ol.bin", cases[1].file);
    EXPECT_EQ(LoadOrlumbraPaths(2), nullptr);
    EXPECT_EQ(LoadOrlumbraPaths(1), nullptr) << "only act 2 has walkers";
}

// A message file's table as the field installs it: `placed` entries, then
// the walkers' (Vellgrove's 36 unless told), each saying its number.
struct Messages {
    explicit Messages(int placed, int walkers = 36) : count(placed + walkers) {
        for (int i = 0; i < count; ++i) {
            texts[i] = "entry " + std::to_string(i);
            pages[i][0] = texts[i].c_str();
            pages[i][1] = nullptr;
            entries[i] = {end, pages[i]};
        }
        table = {entries, count};
    }
    int count;
    std::string texts[64];
    const char* pages[64][2];
    HintTableEntry entries[64];
    const uint16_t end[1] = {HintCode::EndScript};
    HintTable table;
};

TEST_F(PedestrianTest, AWalkerTalksItsOwnEntryAndOneBeyondTheTableStaysSilent) {
    for (int placed : {0, 4}) {
        Messages m(placed);
        SetHintTableB(&m.table);
        EXPECT_EQ(WalkerMessageNumber(36, 5), placed + 5) << "count field " << placed;
    }
    Messages m(2);
    SetHintTableB(&m.table);
    Task* root = Load(Walkway(59, 300.0f));
    ASSERT_NE(root, nullptr);
    Task* walker = root->firstChild;
    PedestrianWork* w = PedestrianOf(walker);
    // The player walks up to it, within its stop reach, and presses talk.
    const Vec3 at = walker->work->position;
    player0->work->position = {at.x, at.y, at.z};
    AllocPlayerControlWork(player0->work);
    PlayerWork pw{};
    PlayerWorks[0] = &pw;
    RunAllTasks(); // it stops
    EXPECT_LE(w->behaviour, PedestrianBehaviour::StandC);
    ActivateInteractPoint(PointOf(w));
    RunAllTasks();
    EXPECT_TRUE(w->behaviour == PedestrianBehaviour::PoseA || w->behaviour == PedestrianBehaviour::PoseB);
    ASSERT_NE(w->record, nullptr);
    EXPECT_EQ(std::string(w->record->pages[0]), "entry " + std::to_string(w->message));
    EXPECT_EQ(w->busy, 1);
    MessageThreadExit();
    RunAllTasks();
    EXPECT_LE(w->behaviour, PedestrianBehaviour::StandC) << "back to standing once the box closes";

}

TEST_F(PedestrianTest, WithoutAMessageFileAWalkerStaysSilentAndGivesTheControlsBack) {
    Task* root = Load(Walkway(59, 300.0f));
    ASSERT_NE(root, nullptr);
    Task* walker = root->firstChild;
    PedestrianWork* w = PedestrianOf(walker);
    EXPECT_EQ(w->message, -1);
    player0->work->position = walker->work->position;
    PlayerWork pw{};
    PlayerWorks[0] = &pw;
    RunAllTasks();
    ActivateInteractPoint(PointOf(w));
    RunAllTasks();
    EXPECT_EQ(w->record, nullptr);
    EXPECT_EQ(w->busy, 0);
    EXPECT_EQ(ActiveInteractPoint, nullptr) << "the controls are back";
    EXPECT_LE(w->behaviour, PedestrianBehaviour::StandC);
}

// ---- the past's walkers ----

// The past's three person kinds as the binder leaves them, each its own tree
// with 30-frame motions; act 0 of the past, its message file installed with
// three placed entries before the walkers' twenty.
class PastWalkerTest : public PedestrianTest {
protected:
    void SetUp() override {
        PedestrianTest::SetUp();
        CurrentLevel = Level::Past;
        CurrentAct = 0;
        const float walking[kPastPersonKinds] = {0.24f, 0.24f, 0.32f};
        for (int k = 0; k < kPastPersonKinds; ++k) {
            PastField.people[k] = {&bodies[k], static_cast<uint32_t>(k)};
            PeopleMotionSet& set = PastField.motionSets[k];
            for (uint32_t m = 0; m < PastMotion::Count; ++m) set.motions[m] = {&still, 0.5f};
            set.walkingSpeed = walking[k];
            set.heightOffset = 7.0f;
            set.shadowSize = 4.0f;
            set.collision.a = 4.0f;
            set.collision.b = 5.0f;
        }
        SetHintTableB(&messages.table);
    }
    void TearDown() override {
        PastField = {};
        PedestrianTest::TearDown();
    }
    Task* LoadPast(const std::string& file) {
        folder.write("SYSTEM/past_path.bin", file);
        return LoadPastPaths(0);
    }
    static std::vector<Task*> Walkers(Task* root) {
        std::vector<Task*> v;
        for (Task* t = root->firstChild; t != nullptr; t = t->next) v.push_back(t);
        return v;
    }
    // The first walker of the act's set, and player 0 with a body radius of 5.
    Task* FirstWalkerBesideAPlayer() {
        Task* root = LoadPast(Walkway(72, 284.0f));
        if (root == nullptr || root->firstChild == nullptr) return nullptr;
        playerWork.physics[PhysParam::BodyRadius] = 5.0f;
        PlayerWorks[0] = &playerWork;
        return root->firstChild;
    }
    static InteractPoint* PointOf(PastPersonWork* w) {
        for (InteractPoint* p = InteractPointList; p != nullptr; p = p->next) {
            if (p->activityFlag == &w->activity) return p;
        }
        ADD_FAILURE() << "the walker has no interaction point";
        return InteractPointList;
    }
    Messages messages{3, static_cast<int>(kPastWalkerEntries)};
    PlayerWork playerWork{};
    ObjectNode bodies[kPastPersonKinds] = {
        {0, nullptr, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr},
        {0, nullptr, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr},
        {0, nullptr, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr},
    };
};

// Twenty walkers on the 72-point path, walker k in the k-th twentieth of
// it, wearing kind k of the list, odd ones walking forward, each speaking
// entry 3 + k (after the file's three placed entries), on lanes 0-4 of the
// strip; only act 0 has walkers, and none speak without a message file.
TEST_F(PastWalkerTest, TwentyWalkersSpreadOnePerSegmentWithTheirKindsDirectionsAndTexts) {
    Task* root = LoadPast(Walkway(72, 284.0f));
    ASSERT_NE(root, nullptr);
    const std::vector<Task*> walkers = Walkers(root);
    ASSERT_EQ(walkers.size(), 20u);
    EXPECT_EQ(PedestrianRootOf(root)->created, 20u);
    std::vector<bool> seen(20, false);
    for (Task* t : walkers) {
        PastPersonWork* w = PastPersonOf(t);
        const int k = w->hint - 3;
        ASSERT_TRUE(k >= 0 && k < 20) << "hint " << w->hint;
        EXPECT_FALSE(seen[k]) << "walker " << k << " twice";
        seen[k] = true;
        ASSERT_NE(w->record, nullptr);
        EXPECT_EQ(std::string(w->record->pages[0]), "entry " + std::to_string(3 + k));
        EXPECT_EQ(w->object, &bodies[PastWalkerKinds[k]]) << "walker " << k;
        EXPECT_EQ(w->node.direction, k % 2 == 1 ? 1 : -1) << "walker " << k;
        EXPECT_EQ(w->motion, PastMotion::Walk);
        EXPECT_GE(w->node.distance, std::trunc(k * 284.0f / 20.0f)) << "walker " << k;
        EXPECT_LE(w->node.distance, std::trunc((k + 1) * 284.0f / 20.0f)) << "walker " << k;
        EXPECT_GE(w->node.lane, 0);
        EXPECT_LE(w->node.lane, 4);
        // The strip runs along +x, its second edge (lane 0) at z = 15, 6 a lane toward -z.
        EXPECT_NEAR(t->work->position.x, w->node.distance, 1.0f);
        EXPECT_NEAR(t->work->position.z, 15.0f - 6.0f * w->node.lane, 1e-3f);
    }
    ExpectSorted(root, "after creation");
    EXPECT_EQ(LoadPastPaths(1), nullptr);
    EXPECT_EQ(LoadPastPaths(2), nullptr);
    SetHintTableB(nullptr);
    Task* silent = LoadPast(Walkway(72, 284.0f));
    ASSERT_NE(silent, nullptr);
    EXPECT_EQ(PedestrianRootOf(silent)->created, 0u) << "a walker without a text is not made";
    RunAllTasks();
    EXPECT_TRUE(Walkers(silent).empty());
}

// Walking round a left bend: the list sorted after every frame, lanes within
// 0-5, at most 910 of turn a frame, and the bend turned to the left.
TEST_F(PastWalkerTest, WalkersKeepTheListSortedAndTurnAtMost910AFrameTowardTheBend) {
    Task* root = LoadPast(Walkway(72, 100.0f, 60.0f));
    ASSERT_NE(root, nullptr);
    std::map<Task*, int32_t> bendTurn;
    std::map<Task*, float> travelled;
    for (int frame = 0; frame < 900; ++frame) {
        std::map<Task*, int32_t> yaw;
        std::map<Task*, int8_t> dir;
        std::map<Task*, Vec3> was;
        for (Task* t : Walkers(root)) {
            yaw[t] = t->work->rotation.y;
            dir[t] = PastPersonOf(t)->node.direction;
            was[t] = t->work->position;
        }
        RunAllTasks();
        ExpectSorted(root, ("frame " + std::to_string(frame)).c_str());
        for (Task* t : Walkers(root)) {
            const PedestrianNode& n = PastPersonOf(t)->node;
            EXPECT_GE(n.lane, 0);
            EXPECT_LE(n.lane, 5);
            const int32_t step = static_cast<int16_t>(t->work->rotation.y - yaw[t]);
            EXPECT_LE(std::abs(step), 910) << "frame " << frame;
            travelled[t] += std::hypot(t->work->position.x - was[t].x, t->work->position.z - was[t].z);
            if (n.direction == 1 && dir[t] == 1 && n.distance > 100.0f && n.distance < 194.0f) bendTurn[t] += step;
        }
        if (HasFailure()) return;
    }
    int rounded = 0;
    for (auto& [t, sum] : bendTurn) {
        if (std::abs(sum) < 8192) continue;
        EXPECT_GT(sum, 0) << "the bend turns left";
        ++rounded;
    }
    EXPECT_GT(rounded, 0) << "someone walked round the bend";
    for (auto& [t, d] : travelled) {
        // 0.5 x 4 x the kind's walking speed a frame.
        const float speed = 2.0f * PastField.motionSets[PastPersonOf(t)->object - bodies].walkingSpeed;
        EXPECT_NEAR(d, 900.0f * speed, 900.0f * speed * 0.01f);
    }
}

// The player walks up to a walker: it stops within his radius + 10, keeps
// standing until he is more than his radius + 20 away, and talks only while
// it stands: the box opens with its own text, the busy flag is up, the
// player looks toward it, and when the box closes it stands again.
TEST_F(PastWalkerTest, AWalkerStopsForThePlayerTalksWhileItStandsAndWalksOnTenFurther) {
    Task* walker = FirstWalkerBesideAPlayer();
    ASSERT_NE(walker, nullptr);
    PastPersonWork* w = PastPersonOf(walker);
    AllocPlayerControlWork(player0->work);
    const Vec3 at = walker->work->position;
    auto standAt = [&](float away) {
        player0->work->position = {at.x, at.y, at.z + away};
        RunAllTasks();
    };
    standAt(25.5f);
    EXPECT_EQ(w->requested, PastMotion::Walk) << "25.5 away it walks on";
    standAt(14.0f);
    EXPECT_EQ(w->requested, PastMotion::Idle) << "within 15 it stops";
    EXPECT_FLOAT_EQ(w->fadeStep, 1.0f / 30.0f);
    const Vec3 stopped = walker->work->position;
    for (float away : {14.0f, 20.0f, 24.9f}) {
        for (int i = 0; i < 40; ++i) standAt(away);
        EXPECT_EQ(w->requested, PastMotion::Idle) << away << " away it still stands";
    }
    EXPECT_EQ(w->motion, PastMotion::Idle);
    EXPECT_FLOAT_EQ(walker->work->position.x, stopped.x) << "standing, it does not move";
    // Standing, it talks.
    standAt(20.0f);
    ActivateInteractPoint(PointOf(w));
    RunAllTasks();
    EXPECT_EQ(w->requested, PastMotion::Talk);
    EXPECT_EQ(w->busy, 1);
    EXPECT_EQ(std::string(w->record->pages[0]), "entry " + std::to_string(w->hint));
    const PlayerControlWork* c = player0->work->control;
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->lookMode, 2);
    EXPECT_LT(c->lookDirection.z, player0->work->position.z) << "the look points toward -z, where the walker is";
    for (int i = 0; i < 15; ++i) RunAllTasks();
    EXPECT_EQ(w->motion, PastMotion::Talk);
    MessageThreadExit();
    RunAllTasks();
    EXPECT_EQ(w->requested, PastMotion::Idle) << "the box closed";
    EXPECT_EQ(ActiveInteractPoint, nullptr) << "the controls are back";
    EXPECT_EQ(c->lookMode, 0);
    for (int i = 0; i < 15; ++i) standAt(20.0f);
    standAt(25.5f);
    EXPECT_EQ(w->requested, PastMotion::Walk) << "past 25 it walks on";
}

// A walker the player is not near enough to stop does not talk: a press then
// gives the controls back at once rather than leaving the player frozen.
TEST_F(PastWalkerTest, APressAtAWalkingWalkerGivesTheControlsBack) {
    Task* walker = FirstWalkerBesideAPlayer();
    ASSERT_NE(walker, nullptr);
    PastPersonWork* w = PastPersonOf(walker);
    player0->work->position = {walker->work->position.x, walker->work->position.y, walker->work->position.z + 22.0f};
    RunAllTasks();
    ActivateInteractPoint(PointOf(w));
    RunAllTasks();
    EXPECT_EQ(ActiveInteractPoint, nullptr);
    EXPECT_EQ(w->busy, 0);
    EXPECT_EQ(w->requested, PastMotion::Walk);
}

// After an event the group lets its walkers go and makes a fresh set: one set.
TEST_F(PastWalkerTest, AfterAnEventOneFreshSetWalks) {
    Task* root = LoadPast(Walkway(72, 284.0f));
    ASSERT_NE(root, nullptr);
    const Task* first = Walkers(root).front();
    const Vec3 before = first->work->position;
    EventRuntime.running = &EventSlot; // a scene registered as running
    RunAllTasks();
    EXPECT_FLOAT_EQ(first->work->position.x, before.x) << "during the event nobody walks";
    EventRuntime.running = nullptr;
    RunAllTasks();
    int listed = 0;
    for (PedestrianNode* n = PedestrianRootOf(root)->list.head; n != nullptr; n = n->next) ++listed;
    EXPECT_EQ(Walkers(root).size(), 20u);
    EXPECT_EQ(listed, 20);
}

} // namespace
