// The past village's placed objects as the set manager spawns them from a
// set file: the tree that falls once, the shaking ferns, the gems, the
// scene changes between the acts, the ambient sounds and the fire's smoke.
#include <cstring>
#include <string>
#include <vector>

#include "core/draw/sprites.h"
#include "core/flow/game_state.h"
#include "core/ids.h"
#include "core/task.h"
#include "events/event_runtime.h"
#include "events/message_boxes.h"
#include "events/player_control.h"
#include "fields/past/past.h"
#include "fields/people/past_people.h"
#include "objects/interact_points.h"
#include "objects/object_lists.h"
#include "objects/object_system.h"
#include "objects/set_manager.h"
#include "objects/set_status.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/player_requests.h"
#include "player/player_slots.h"
#include "tests/objects/object_fixture.h"

namespace {

using namespace objtest;

constexpr uint16_t kFallTreeKind = 15, kSceneChangeKind = 17, kFernKind = 22, kSmokeKind = 24, kSoundKind = 25;
constexpr uint16_t kColourGemKind = 28, kFireKind = 29, kBurningKind = 30;

struct Record {
    uint16_t kind;
    int16_t rotX, rotY;
    Vec3 at;
    Vec3 params;
};

std::string SetFileImage(const std::vector<Record>& records) {
    std::string s;
    PutU32(s, static_cast<uint32_t>(records.size()));
    s += std::string(28, '\0');
    for (const Record& r : records) {
        s += static_cast<char>(r.kind & 0xFF);
        s += static_cast<char>(r.kind >> 8);
        for (int16_t a : {r.rotX, r.rotY, int16_t{0}}) {
            s += static_cast<char>(a & 0xFF);
            s += static_cast<char>((a >> 8) & 0xFF);
        }
        for (float f : {r.at.x, r.at.y, r.at.z, r.params.x, r.params.y, r.params.z}) PutF32(s, f);
    }
    return s;
}

constexpr CollisionEntry kPlayerBody = {0, kShapeSphere, 0x77, 0, 0, {0, 5, 0}, 5.0f, 0, 0, 0, {0, 0, 0}};

class PastFieldTest : public ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        CurrentLevel = Level::Past;
        CurrentAct = 0;
        BindPastStandIns();
        NextLevel = -1;
        NextAct = -1;
        SetEntrance(3);
        PlacePlayer0(0, 0, 0);
        InitCollision(player0, &kPlayerBody, 1, 0);
        MoveTo({0, 0, 0});
    }
    void TearDown() override {
        ObjectTest::TearDown();
        NextLevel = -1;
        NextAct = -1;
        SetEntrance(0);
    }
    void MoveTo(Vec3 at) {
        player0->work->position = at;
        SetPlayerPosition(0, at.x, at.y, at.z);
        player0->work->collision->entries[0].centre = at;
        CameraData.position = {at.x, at.y + 40.0f, at.z - 80.0f};
    }
    void Place(const std::vector<Record>& records) {
        image_ = SetFileImage(records);
        storage_.resize(records.size());
        ASSERT_TRUE(ReadSetFile(reinterpret_cast<const uint8_t*>(image_.data()), static_cast<uint32_t>(image_.size()),
                                &file_, storage_.data(), static_cast<uint32_t>(storage_.size())));
        ActSetFiles[CurrentAct] = &file_;
        ASSERT_NE(CreateTask(kTaskWork, kTaskLevelTop, SetManagerTask), nullptr);
    }
    Task* Spawned(int index) { return SetStatusTable[index].task; }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) RunAllTasks();
    }

    std::string image_;
    std::vector<SetFileEntry> storage_;
    SetFile file_{};
};

// The tree falls when a player comes within 20, once: retired out of range
// and spawned again, it lies where it fell without falling a second time.
TEST_F(PastFieldTest, AFallenTreeStaysFallen) {
    const Vec3 tree {100, 0, 100};
    Place({{kFallTreeKind, 0, 0, tree, {}}});
    MoveTo({100, 0, 130});
    Frames(3);
    Task* standing = Spawned(0);
    ASSERT_NE(standing, nullptr);
    EXPECT_EQ(standing->work->mode, 1);
    Frames(20);
    EXPECT_EQ(standing->work->mode, 1) << "30 away: it stands";
    MoveTo({100, 0, 115});
    // 0.5 a frame to 28.99: about 58 frames.
    Frames(50);
    EXPECT_EQ(standing->work->mode, 2);
    Frames(12);
    EXPECT_EQ(standing->work->mode, 3);
    MoveTo({100, 0, 5000});
    Frames(10);
    EXPECT_EQ(Spawned(0), nullptr) << "out of range, it is retired";
    MoveTo({100, 0, 300});
    Frames(3);
    Task* again = Spawned(0);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->work->mode, 3);
    EXPECT_FLOAT_EQ(again->work->workFloatA, 28.99f);
}

// A fern shakes for 60 frames when a touch starts or ends; a touch that
// ends while it shakes starts none, one that ends after starts another.
TEST_F(PastFieldTest, AFernShakesWhenATouchStartsOrEnds) {
    Place({{kFernKind, 0, 0, {0, 0, 200}, {}}});
    MoveTo({0, 0, 300});
    Frames(3);
    Task* fern = Spawned(0);
    ASSERT_NE(fern, nullptr);
    TaskWork* w = fern->work;
    auto touch = [&](bool on) {
        if (on) w->collision->flags |= kCollisionHit;
        else w->collision->flags = static_cast<uint16_t>(w->collision->flags & ~kCollisionHit);
    };
    touch(true);
    fern->exec(fern); // the touch starts: the shake's first frame
    EXPECT_EQ(w->mode, 2);
    for (int i = 0; i < 10; ++i) fern->exec(fern);
    touch(false); // ends during the shake
    for (int i = 0; i < 49; ++i) fern->exec(fern);
    EXPECT_EQ(w->mode, 2) << "60 frames after its first it still shakes";
    fern->exec(fern);
    EXPECT_EQ(w->mode, 1) << "the shake lasts 60 frames";
    fern->exec(fern);
    EXPECT_EQ(w->mode, 1) << "the end came during the shake: no second one";
    touch(true);
    fern->exec(fern);
    EXPECT_EQ(w->mode, 2);
}

TEST_F(PastFieldTest, AGemColourOutsideTheSevenShowsColourZero) {
    const struct {
        int16_t asked;
        int32_t shown;
    } cases[] = {{0, 0}, {3, 3}, {6, 6}, {7, 0}, {9, 0}, {-1, 0}};
    std::vector<Record> records;
    for (size_t i = 0; i < std::size(cases); ++i) {
        records.push_back({kColourGemKind, cases[i].asked, 0, {static_cast<float>(i) * 20.0f, 0, 100}, {}});
    }
    Place(records);
    Frames(2);
    for (size_t i = 0; i < std::size(cases); ++i) {
        ASSERT_NE(Spawned(static_cast<int>(i)), nullptr) << i;
        EXPECT_EQ(Spawned(static_cast<int>(i))->work->spareByteA, cases[i].shown) << cases[i].asked;
    }
}

// Slot 0 leads to act 1 and slot 1 to act 0, both at entrance 0; the
// changer goes with the player's entry.
TEST_F(PastFieldTest, TheSceneChangesLeadBetweenTheActs) {
    const struct {
        int16_t slot;
        int16_t level, act;
    } cases[] = {{0, Level::Past, 1}, {1, Level::Past, 0}, {2, -1, -1}};
    for (const auto& c : cases) {
        SetUp();
        Place({{kSceneChangeKind, c.slot, 0, {0, 0, 200}, {30, 20, 0}}});
        MoveTo({0, 0, 260});
        Frames(3);
        EXPECT_EQ(NextLevel, -1) << "outside the cylinder";
        MoveTo({0, 10, 210});
        Frames(2);
        EXPECT_EQ(NextLevel, c.level) << c.slot;
        EXPECT_EQ(NextAct, c.act) << c.slot;
        EXPECT_EQ(GetEntrance(), 0);
        EXPECT_EQ(Spawned(0), nullptr) << "the changer retires itself";
        TearDown();
    }
    SetUp();
}

TEST_F(PastFieldTest, AnAmbientSoundPlaysItsSlotsSoundClampedToTheTable) {
    const struct {
        int32_t slot, sound;
    } cases[] = {{0, 1100}, {3, 1106}, {6, 1112}, {9, 1112}, {-4, 1100}};
    for (const auto& c : cases) EXPECT_EQ(PastAmbientSound(c.slot), c.sound) << c.slot;
    Place({{kSoundKind, 9, 0, {0, 0, 50}, {0, 80, 0}}});
    Frames(2);
    Task* source = Spawned(0);
    ASSERT_NE(source, nullptr);
    EXPECT_NE(IsSoundActiveByOwner(1112, source), 0);
}

// The fire counts its frames at half speed and writes them for its display;
// a ring of flames spawns one every 8th frame; smoke keeps rising after its
// source is gone.
TEST_F(PastFieldTest, FiresAnimateFlamesSpawnAndSmokeOutlivesItsSource) {
    InitSpritePool(SpritePool, kSpritePoolSize);
    CreateStageSpriteGroups();
    Place({{kFireKind, 0, 0, {0, 0, 100}, {1, 1, 0}},
           {kBurningKind, 4096, 2048, {40, 0, 100}, {10, 1, 0}},
           {kSmokeKind, 0, 0, {-40, 0, 100}, {}}});
    Frames(1);
    const uint32_t freeBefore = SpriteFreeCount;
    // The fire's frame climbs by one every second pass and wraps from 15 to 0.
    std::vector<uint32_t> shown;
    for (int i = 0; i < 40; ++i) {
        Frames(1);
        shown.push_back(PastFireFrame);
    }
    int wraps = 0, changes = 0;
    for (size_t i = 1; i < shown.size(); ++i) {
        const uint32_t step = (shown[i] + 16 - shown[i - 1]) % 16;
        EXPECT_LE(step, 1u) << i;
        changes += step != 0 ? 1 : 0;
        if (shown[i - 1] == 15 && shown[i] == 0) ++wraps;
    }
    EXPECT_GE(changes, 19) << "a new frame every second pass";
    EXPECT_LE(changes, 20);
    EXPECT_EQ(wraps, 1);
    EXPECT_LT(SpriteFreeCount, freeBefore) << "flames, puffs and sparks took sprites";
    Task* smoke = Spawned(2);
    ASSERT_NE(smoke, nullptr);
    SpriteGroup* own = static_cast<SpriteGroup*>(smoke->work->workPtrA);
    ASSERT_NE(own, nullptr);
    SpriteNode* puff = own->nodes;
    ASSERT_NE(puff, nullptr);
    const float heightBefore = puff->position.y;
    DestroyTask(smoke);
    EXPECT_NE(own->flags & kSpriteGroupReleaseWhenEmpty, 0u) << "its group goes once its puffs are gone";
    for (int i = 0; i < 10; ++i) UpdateSpriteGroups();
    EXPECT_NE(puff->update, nullptr) << "the puff lives on";
    EXPECT_GT(puff->position.y, heightBefore);
}

// ---- the village's people ----

constexpr uint16_t kPeopleKind = 38;

// The people's three kinds as the binder leaves them, the message file's
// table (five entries, each saying its number) and a player with a look
// record and a body radius.
class PastPeopleTest : public PastFieldTest {
protected:
    void SetUp() override {
        PastFieldTest::SetUp();
        for (int k = 0; k < kPastPersonKinds; ++k) {
            PastField.people[k] = {&bodies[k], static_cast<uint32_t>(k)};
            PeopleMotionSet& set = PastField.motionSets[k];
            for (uint32_t m = 0; m < PastMotion::Count; ++m) set.motions[m] = {&still, 0.5f};
            set.heightOffset = 7.0f;
            set.collision = {0, kShapeCapsule, 0x15, 0xE0, 0xA000, {0, 7, 0}, 4.0f, 5.0f, 0, 0, {0, 0, 0}};
        }
        for (int i = 0; i < kTexts; ++i) {
            texts[i] = "text " + std::to_string(i);
            pages[i][0] = texts[i].c_str();
            entries[i] = {end, pages[i]};
        }
        SetHintTableB(&table);
        AllocPlayerControlWork(player0->work);
        playerWork.physics[PhysParam::BodyRadius] = 5.0f;
        PlayerWorks[0] = &playerWork;
    }
    void TearDown() override {
        SetHintTableB(nullptr);
        PastField = {};
        PlayerWorks[0] = nullptr;
        PastFieldTest::TearDown();
    }
    static InteractPoint* PointOf(Task* task) {
        for (InteractPoint* p = InteractPointList; p != nullptr; p = p->next) {
            if (p->id == InteractId(task)) return p;
        }
        return nullptr;
    }
    // Kind 4's collisions registered over a frame.
    int Registered() {
        CollisionKindCounts[4] = 0;
        Frames(1);
        return CollisionKindCounts[4];
    }
    static constexpr int kTexts = 5;
    std::string texts[kTexts];
    const char* pages[kTexts][2]{};
    const uint16_t end[1] = {HintCode::EndScript};
    HintTableEntry entries[kTexts]{};
    HintTable table{entries, kTexts};
    PlayerWork playerWork{};
    ObjectNode bodies[kPastPersonKinds] = {
        {0, nullptr, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr},
        {0, nullptr, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr},
        {0, nullptr, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr},
    };
    Motion still{nullptr, 30, kKeyPosition | kKeyAngles, 2};
};

// A placement becomes a person of its kind (rotation x; one outside 0-2 is
// kind 0) when its hint (third parameter) has a text; one beyond the table
// stays an empty placement with no talk point.
TEST_F(PastPeopleTest, APlacementBecomesAPersonOnlyWhenItsHintHasAText) {
    const struct {
        int16_t kind;
        float hint;
        ObjectNode* model; // null: no person
    } cases[] = {{1, 4, &bodies[1]}, {2, 0, &bodies[2]}, {7, 1, &bodies[0]}, {0, 5, nullptr}, {0, -1, nullptr}};
    std::vector<Record> records;
    for (const auto& c : cases) records.push_back({kPeopleKind, c.kind, 0, {0, 0, 50}, {0, 0, c.hint}});
    Place(records);
    Frames(2);
    for (size_t i = 0; i < std::size(cases); ++i) {
        Task* t = Spawned(static_cast<int>(i));
        ASSERT_NE(t, nullptr) << i;
        if (cases[i].model == nullptr) {
            EXPECT_EQ(PointOf(t), nullptr) << "hint " << cases[i].hint << " makes no person";
            EXPECT_NE(t->exec, PastPersonExec);
            continue;
        }
        ASSERT_EQ(t->exec, PastPersonExec) << i;
        const PastPersonWork* w = PastPersonOf(t);
        EXPECT_EQ(w->object, cases[i].model) << i;
        EXPECT_EQ(std::string(w->record->pages[0]), "text " + std::to_string(static_cast<int>(cases[i].hint)));
        ASSERT_NE(PointOf(t), nullptr);
        EXPECT_FLOAT_EQ(PointOf(t)->radius, 24.0f) << "its size 4 + 20";
    }
}

// Out of its range (first parameter, squared) a person is neither entered
// for collision nor animated, but keeps its talk point; back in range it is.
TEST_F(PastPeopleTest, APersonOutOfRangeIsNotCollidableButKeepsItsTalkPoint) {
    Place({{kPeopleKind, 0, 0, {0, 0, 100}, {2500, 0, 3}}});
    MoveTo({0, 0, 160});
    Frames(2);
    Task* person = Spawned(0);
    ASSERT_NE(person, nullptr);
    const PastPersonWork* w = PastPersonOf(person);
    EXPECT_EQ(Registered(), 0) << "60 away, beyond its 50";
    EXPECT_NE(PointOf(person), nullptr);
    const float frame = w->frame;
    Frames(5);
    EXPECT_EQ(w->frame, frame) << "out of range it does not animate";
    MoveTo({0, 0, 140});
    EXPECT_EQ(Registered(), 1) << "40 away";
    EXPECT_GT(w->frame, frame);
}

// A talk opens the person's box, raises its busy flag and turns the
// player's look toward it (the person stands at +x); the box closed, the
// player has his controls and look back and the person idles again. After
// an event that took its text away, the person goes.
TEST_F(PastPeopleTest, ATalkOpensTheBoxAndAPersonWhoseTextIsGoneAfterAnEventLeaves) {
    Place({{kPeopleKind, 1, 0, {30, 0, 0}, {0, 0, 2}}});
    Frames(2);
    Task* person = Spawned(0);
    ASSERT_NE(person, nullptr);
    PastPersonWork* w = PastPersonOf(person);
    ActivateInteractPoint(PointOf(person));
    Frames(1);
    EXPECT_EQ(w->busy, 1);
    EXPECT_EQ(w->requested, PastMotion::Talk);
    EXPECT_FLOAT_EQ(w->fadeStep, 1.0f / 12.0f);
    const PlayerControlWork* c = player0->work->control;
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->lookMode, 2);
    EXPECT_GT(c->lookDirection.x, player0->work->position.x) << "the look points toward +x, where the person is";
    EXPECT_FLOAT_EQ(c->lookDirection.y, 9.0f) << "kind 1 is looked at 9 up";
    Frames(13);
    EXPECT_EQ(w->motion, PastMotion::Talk) << "blended into talking";
    EXPECT_NE(ActiveInteractPoint, nullptr) << "the player waits while the box shows";
    MessageThreadExit();
    Frames(1);
    EXPECT_EQ(w->requested, PastMotion::Idle);
    EXPECT_EQ(ActiveInteractPoint, nullptr);
    EXPECT_EQ(c->lookMode, 0);

    EventRuntime.running = &EventSlot; // a scene registered as running
    Frames(2);
    HintTable shorter{entries, 2};
    SetHintTableB(&shorter);
    EventRuntime.running = nullptr;
    Frames(2);
    EXPECT_EQ(IsTaskLive(person), 0) << "hint 2 is gone: so is the person";
    EXPECT_EQ(PointOf(person), nullptr);
}

} // namespace
