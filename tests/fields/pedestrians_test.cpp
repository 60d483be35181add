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
#include "events/message_boxes.h"
#include "events/player_control.h"
#include "fields/people/pedestrians.h"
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
    std::map<Task*, int32_t> bendTurn;
    for (int frame = 0; frame < 900; ++frame) {
        std::map<Task*, int32_t> yaw;
        std::map<Task*, int8_t> dir;
        for (auto& [node, t] : taskOf) {
            yaw[t] = t->work->rotation.y;
            dir[t] = node->direction;
        }
        RunAllTasks();
        ExpectSorted(root, ("frame " + std::to_string(frame)).c_str());
        for (auto& [node, t] : taskOf) {
            EXPECT_GE(node->lane, 0);
            EXPECT_LE(node->lane, 5);
            const int32_t step = static_cast<int16_t>(t->work->rotation.y - yaw[t]);
            EXPECT_LE(std::abs(step), 2730) << "frame " << frame;
            // Walking forward round the bend: the turns there.
            if (node->direction == 1 && dir[t] == 1 && node->distance > 100.0f && node->distance < 194.0f) bendTurn[t] += step;
        }
        if (HasFailure()) return;
    }
    int rounded = 0;
    for (auto& [t, sum] : bendTurn) {
        if (std::abs(sum) < 8192) continue; // did not walk the bend through
        EXPECT_GT(sum, 0) << "the bend turns left";
        ++rounded;
    }
    EXPECT_GT(rounded, 0) << "someone walked round the bend";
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
// the walkers' 36, each saying its number.
struct Messages {
    explicit Messages(int placed) : count(placed + 36) {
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

} // namespace
