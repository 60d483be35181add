// The fields' talking people as the field makes them: the act's set made
// through CreateFieldNpcs from the field's hint table, a talk started by the
// action button near a person, events, and the seams of a shared model.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "core/bind/program_data.h"
#include "core/flow/game_state.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/level_state.h"
#include "events/event_runtime.h"
#include "events/message_boxes.h"
#include "events/player_control.h"
#include "events/seam_tree.h"
#include "fields/field_tables.h"
#include "fields/past/past_models.h"
#include "fields/people/people.h"
#include "host/gfx/recording_device.h"
#include "objects/interact_points.h"
#include "platform/kv/device.h"
#include "platform/kv/file_system.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/mesh_draw.h"
#include "platform/kv/texture_manager.h"
#include "platform/kv_texture_fixtures.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "support/test_temp_folder.h"
#include "tests/objects/object_fixture.h"

namespace {

constexpr uint16_t kEnd = HintCode::EndScript;
// Hint 0 and 2 speak to everyone; hint 1 only to Torvy (character 2).
constexpr uint16_t kEveryone[] = {kEnd};
constexpr uint16_t kTorvyOnly[] = {HintCode::CharacterMask, 1 << 2, kEnd};
constexpr HintPage kPages[] = {{"hello", 0}, {nullptr, 0}};

class PeopleTest : public objtest::ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        for (int i = 0; i < kEntries; ++i) entries[i] = {i == 1 ? kTorvyOnly : kEveryone, kPages};
        table = {entries, kEntries};
        saved = MessageBoxData.defaultTable;
        SetStageHintTable(&table);
        SetCurrentCharacterOnly(Character::Zibex);
        ClearFieldNpcTables();
        // The stage's interaction task comes before any person.
        ASSERT_NE(CreateInteractPointTask(), nullptr);
    }
    void TearDown() override {
        FreeOrlumbraNpcs();
        FreeVellgroveNpcs();
        OrlumbraPeopleKinds[0] = OrlumbraPeopleKinds[1] = {};
        PlayerWorks[0] = nullptr;
        PlayerMotionWorks[0] = nullptr;
        ResetEventState();
        MessageBoxData.defaultTable = saved;
        MessageBoxData.registeredBusy = MessageBoxData.currentBusy = nullptr;
        PlayerPads[0].pressed = 0;
        ObjectTest::TearDown();
    }
    // Player 0 with a look record, standing at a place.
    void Player(Vec3 at) {
        PlacePlayer0(at.x, at.y, at.z);
        AllocPlayerControlWork(player0->work);
        PlayerWorks[0] = &playerWork;
    }
    void PressTalk() {
        PlayerPads[0].pressed = ButtonRoleMasks[ButtonRole::Action];
        RunAllTasks();
        PlayerPads[0].pressed = 0;
    }
    static constexpr int kEntries = 16;
    HintTableEntry entries[kEntries]{};
    HintTable table{};
    const HintTable* saved = nullptr;
    PlayerWork playerWork{};
};

TEST_F(PeopleTest, AnActMakesItsPeopleWhoseHintsHaveTextUpToTheFieldsSlots) {
    struct Case {
        int level, act, character, expected;
        const char* what;
    };
    // Orlumbra act 0 places eight whose hints all speak: three slots.
    // Act 1 places two (hints 0 and 1): Zibex meets one, Torvy both.
    // Vellgrove act 2 places nobody; for Torvy the past's act 2 has thirteen
    // that speak, for its twelve slots.
    const Case cases[] = {
        {Level::Orlumbra, 0, Character::Zibex, 3, "no fourth Orlumbra person"},
        {Level::Orlumbra, 1, Character::Zibex, 1, "hint 1 has no text for Zibex"},
        {Level::Orlumbra, 1, Character::Torvy, 2, "Torvy hears both"},
        {Level::VellgroveFirst, 2, Character::Zibex, 0, "an act without people"},
        {Level::Past, 2, Character::Torvy, 12, "the past's twelve slots"},
    };
    for (const Case& c : cases) {
        CurrentLevel = c.level;
        CurrentAct = c.act;
        SetCurrentCharacterOnly(c.character);
        CreateFieldNpcs();
        const NpcSlots& slots = c.level == Level::Orlumbra ? OrlumbraNpcTable
                                : c.level == Level::Past  ? PastNpcTable
                                                          : VellgroveNpcTable;
        EXPECT_EQ(slots.count, c.expected) << c.what;
        for (int i = 0; i < slots.count; ++i) EXPECT_NE(slots.tasks[i], nullptr) << c.what;
        // A second call (an event's end) leaves one set, not two.
        CreateFieldNpcs();
        int people = 0;
        for (int list = 0; list < kTaskListCount; ++list) {
            for (Task* t = TaskListHeads[list]; t != nullptr; t = t->next) people += t->exec == InitFieldNpc;
        }
        EXPECT_EQ(people, c.expected) << c.what;
        FreeFieldNpcs();
        EXPECT_EQ(slots.count, 0) << c.what;
    }
}

TEST_F(PeopleTest, ATalkOpensTheBoxSetsTheBusyFlagAndTurnsPlayerZeroTowardThePerson) {
    CurrentLevel = Level::Orlumbra;
    CurrentAct = 1;
    CreateOrlumbraNpcs();
    ASSERT_EQ(OrlumbraNpcTable.count, 1);
    Task* person = OrlumbraNpcTable.tasks[0];
    RunAllTasks(); // its set-up
    const Vec3 p = person->work->position;
    // The player stands 10 to the person's -x side, level with it.
    Player({p.x - 10.0f, p.y, p.z});
    PressTalk();
    NpcWork* w = NpcOf(person);
    EXPECT_EQ(w->busy, 1) << "the box keeps the busy flag while it shows";
    EXPECT_EQ(person->exec, FieldNpcTalk);
    const PlayerControlWork* c = player0->work->control;
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->lookMode, 2);
    EXPECT_GT(c->lookDirection.x - player0->work->position.x, 0.0f) << "the look points toward +x, where the person is";
    EXPECT_FLOAT_EQ(c->lookDirection.y, p.y + OrlumbraPeopleKinds[0].lookHeight);

    // The box closes: the look ends and the person idles again.
    MessageThreadExit();
    EXPECT_EQ(w->busy, 0);
    RunAllTasks();
    EXPECT_EQ(person->exec, FieldNpcIdle);
    EXPECT_EQ(c->lookMode, 0);
}

TEST_F(PeopleTest, APersonFreedWhileItsBoxShowsLeavesTheBoxNoFlagToWrite) {
    CurrentLevel = Level::Orlumbra;
    CurrentAct = 1;
    CreateOrlumbraNpcs();
    Task* person = OrlumbraNpcTable.tasks[0];
    RunAllTasks();
    const Vec3 p = person->work->position;
    Player({p.x - 10.0f, p.y, p.z});
    PressTalk();
    uint8_t* flag = &NpcOf(person)->busy;
    ASSERT_EQ(*flag, 1);
    // The act changes while the box is still being opened, then once shown.
    FreeOrlumbraNpcs();
    EXPECT_NE(MessageBoxData.registeredBusy, flag);
    EXPECT_NE(MessageBoxData.currentBusy, flag);
    for (int list = 0; list < kTaskListCount; ++list) {
        for (Task* t = TaskListHeads[list]; t != nullptr; t = t->next) {
            if (t->exec == MessageTaskExec) EXPECT_NE(reinterpret_cast<MessageTaskBlock*>(t->smallWork)->busy, flag);
        }
    }
}

TEST_F(PeopleTest, DuringAnEventPeopleNeitherCollideNorTalkAndTalkAgainAfter) {
    CurrentLevel = Level::Orlumbra;
    CurrentAct = 1;
    CreateOrlumbraNpcs();
    Task* person = OrlumbraNpcTable.tasks[0];
    RunAllTasks();
    const Vec3 p = person->work->position;
    Player({p.x - 10.0f, p.y, p.z});
    EventRuntime.running = &EventSlot; // as an event's thread marks it
    CollisionKindCounts[4] = 0;
    PressTalk();
    EXPECT_EQ(CollisionKindCounts[4], 0u) << "no collision during the event";
    EXPECT_EQ(person->exec, FieldNpcIdle) << "no talk during the event";
    EXPECT_EQ(NpcOf(person)->busy, 0);
    DeactivateInteractPoint();

    ResetEventState();
    PressTalk();
    EXPECT_EQ(person->exec, FieldNpcTalk) << "talking resumes after the event";
}

TEST_F(PeopleTest, TwoPeopleOfOneSkinnedKindLeaveTheSharedModelAsItWas) {
    // Act 1's two places stand as kinds 0 and 1; here both kinds weld one
    // shared model through one join list, as the castle's Brakklod kinds do.
    evtest::SeamTreeMeshes mesh;
    const VertexJoinPair pairs[1] = {{0, 0}};
    VertexJoinEntry joins[2] = {{&mesh.nodeA, &mesh.nodeA, &mesh.nodeB, 1, kJoinBTakesA, 0, 0, nullptr, pairs}, {}};
    NpcKindEntry skinned{};
    skinned.textureSet = NpcTextureSet::WithField;
    skinned.action = &mesh.action;
    skinned.joins = joins;
    skinned.nodeCount = 2;
    OrlumbraPeopleKinds[0] = OrlumbraPeopleKinds[1] = skinned;
    const Vec3 loadedB = mesh.pointsB[0], loadedNormalB = mesh.normalsB[0];

    CurrentLevel = Level::Orlumbra;
    CurrentAct = 1;
    entries[1] = {kEveryone, kPages};
    CreateOrlumbraNpcs();
    ASSERT_EQ(OrlumbraNpcTable.count, 2);
    Task* first = OrlumbraNpcTable.tasks[0];
    Task* second = OrlumbraNpcTable.tasks[1];
    RunAllTasks(); // both set up
    RunAllTasks(); // both animate and weld
    // B's vertex lies on A's (1, 0, 0): B maps v to (-v.y, v.x, v.z) + (4, 0, 0).
    EXPECT_FLOAT_EQ(mesh.pointsB[0].x, 0.0f);
    EXPECT_FLOAT_EQ(mesh.pointsB[0].y, 3.0f);

    // The first goes; the second still welds the shared model.
    DestroyTask(first);
    EXPECT_NE(joins[0].work, nullptr) << "the second person still needs the saved vertices";
    DestroyTask(second);
    OrlumbraNpcTable.count = 0;
    EXPECT_EQ(joins[0].work, nullptr);
    EXPECT_EQ(mesh.pointsB[0].x, loadedB.x);
    EXPECT_EQ(mesh.pointsB[0].y, loadedB.y);
    EXPECT_EQ(mesh.pointsB[0].z, loadedB.z);
    EXPECT_EQ(mesh.normalsB[0].x, loadedNormalB.x);
    EXPECT_EQ(mesh.normalsB[0].z, loadedNormalB.z);
}

TEST_F(PeopleTest, AJoinListNamingAVertexPastItsModelIsNeverWelded) {
    evtest::SeamTreeMeshes mesh;
    const VertexJoinPair pastB[1] = {{0, 5}}; // B has one vertex
    VertexJoinEntry joins[2] = {{&mesh.nodeA, &mesh.nodeA, &mesh.nodeB, 1, kJoinBTakesA, 0, 0, nullptr, pastB}, {}};
    AcquireNpcJoins(joins);
    EXPECT_EQ(joins[0].work, nullptr);
    JoinNpcVertexes(2, &mesh.action, joins, 0.0f);
    EXPECT_EQ(mesh.pointsB[0].y, 1.0f);
    ReleaseNpcJoins(joins);
}

// The past's static people draw one node turned toward the camera: by the
// camera's yaw, then half a turn plus its pitch about x (a pitch of -32768
// leaves x alone); every other node draws as it is. Drawing a person leaves
// no node callback behind for the next model.
TEST_F(PeopleTest, ThePastsStaticPeopleTurnTheirFacingNodeByTheCamerasAngles) {
    ObjectNode facing{}, other{};
    PastObjects.objects[2] = &facing;
    Matrix identity{};
    kvLoadIdentity(&identity);
    const Vec3 ex{1, 0, 0}, ey{0, 1, 0};
    auto turned = [&](ObjectNode* node, int32_t yaw, int32_t pitch, const Vec3& axis) {
        CameraData.angleY = yaw;
        CameraData.angleX = pitch;
        kvPushMatrix(&identity);
        TurnPastFacingNode(node);
        Matrix m{};
        kvGetMatrix(&m);
        kvPopMatrix1();
        Vec3 out{};
        kvTransformVector(&m, &axis, &out);
        return out;
    };
    auto yawed = [&](int32_t yaw, const Vec3& axis) {
        Matrix m = identity;
        kvRotateY(&m, yaw);
        Vec3 out{};
        kvTransformVector(&m, &axis, &out);
        return out;
    };
    const Vec3 x = turned(&facing, 0x3000, 0, ex);
    EXPECT_NEAR(x.x, yawed(0x3000, ex).x, 1e-4f);
    EXPECT_NEAR(x.z, yawed(0x3000, ex).z, 1e-4f) << "its x axis turns with the camera's yaw";
    EXPECT_NEAR(turned(&facing, 0x3000, 0, ey).y, -1.0f, 1e-4f) << "pitch 0: half a turn about x, upside down";
    EXPECT_NEAR(turned(&facing, 0x3000, -0x8000, ey).y, 1.0f, 1e-4f) << "pitch -32768: no turn about x";
    const Vec3 up = turned(&facing, 0, 0x4000 - 0x8000, ey);
    EXPECT_NEAR(std::fabs(up.z), 1.0f, 1e-4f) << "pitch -16384: a quarter turn about x takes y along z";
    const Vec3 still = turned(&other, 0x3000, 0, ey);
    EXPECT_NEAR(still.y, 1.0f, 1e-6f) << "other nodes stay as they are";
    EXPECT_NEAR(still.x, 0.0f, 1e-6f);
    PastObjects.objects[2] = nullptr;
    CameraData.angleX = CameraData.angleY = 0;

    // Drawn in play: the callback is gone once the person has drawn.
    CurrentLevel = Level::Past;
    CurrentAct = 0;
    Action held{&other, nullptr};
    for (int k = 0; k < 3; ++k) PastPeopleKinds[k] = {NpcTextureSet::Static, nullptr, &held, 0.0f, 0.0f, {}, nullptr, 0};
    CreatePastNpcs();
    ASSERT_GT(PastNpcTable.count, 0);
    Player({0, 10, 1400});
    RunAllTasks();
    RunAllTasks();
    EXPECT_EQ(kvModelDraw.nodeCallback, nullptr);
    FreePastNpcs();
    for (int k = 0; k < 3; ++k) PastPeopleKinds[k] = {};
}

// Skarnhold outside's two kinds that name a texture pack ("ev_graxmoble0",
// "MURKO4_COMMON") load it into their own lists as they appear in act 2, and
// let it go when they leave.
TEST_F(PeopleTest, SkarnholdsNamedPackPeopleLoadTheirPacksAndLetThemGo) {
    TempFolder folder;
    std::filesystem::create_directories(folder.path() / "SYSTEM");
    folder.enter();
    host::gfx::RecordingDevice device;
    kvSetDevice(&device);
    std::vector<ManagedTexture> textures(kManagedTextureCount);
    kvInitTextureManager(textures.data(), static_cast<uint32_t>(textures.size()));
    kvInitPaletteBanks();
    FileSystemBlock block{};
    kvFileSystemInit(8, &block, 0, nullptr);
    const struct {
        const char* file;
        uint32_t first, count;
    } packs[2] = {{"SYSTEM/EV_GRAXMOBLE0.PVM", 7000, 2}, {"SYSTEM/MURKO4_COMMON.PVM", 8000, 3}};
    for (const auto& p : packs) {
        std::vector<texfix::PackTexture> tex;
        for (uint32_t i = 0; i < p.count; ++i) tex.push_back(texfix::solidTexture("t" + std::to_string(p.first + i), p.first + i, 0));
        const texfix::Bytes bytes = texfix::pvm(tex);
        folder.write(p.file, std::string(bytes.begin(), bytes.end()));
    }
    TexList lists[2]{};
    Action held{ProgramTree(0), nullptr};
    SkarnholdOutsidePeopleKinds[6] = {NpcTextureSet::PackByName0, &lists[0], &held, 0.0f, 0.0f, {}, nullptr, 0};
    SkarnholdOutsidePeopleKinds[7] = {NpcTextureSet::PackByName1, &lists[1], &held, 0.0f, 0.0f, {}, nullptr, 0};
    CurrentLevel = Level::SkarnholdOut;
    CurrentAct = 2;
    CreateSkarnholdNpcs();
    ASSERT_EQ(SkarnholdNpcTable.count, 3);
    RunAllTasks(); // their set-up
    auto holds = [&](int pack) {
        const TexList& l = lists[pack];
        if (l.count != packs[pack].count || l.entries == nullptr) return false;
        for (uint32_t i = 0; i < l.count; ++i) {
            if (l.entries[i].texture == nullptr || l.entries[i].texture->globalIndex != static_cast<int32_t>(packs[pack].first + i))
                return false;
        }
        return true;
    };
    EXPECT_TRUE(holds(0)) << "kind 6 loads ev_graxmoble0";
    EXPECT_TRUE(holds(1)) << "kind 7 loads MURKO4_COMMON";
    FreeSkarnholdNpcs();
    int held_ = 0;
    for (const ManagedTexture& t : textures) held_ += t.referenceCount != 0 && t.globalIndex >= 7000 ? 1 : 0;
    EXPECT_EQ(held_, 0) << "both packs are let go";
    SkarnholdOutsidePeopleKinds[6] = SkarnholdOutsidePeopleKinds[7] = {};
    kvFileSystemExit();
    kvInitTextureManager(nullptr, 0);
    kvSetDevice(nullptr);
}

} // namespace
