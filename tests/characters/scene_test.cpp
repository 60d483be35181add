// Ossra and Graxol: requests, event paths and the free move.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "characters/frame/character_frame.h"
#include "characters/scene/scene.h"
#include "core/input/game_input.h"
#include "core/task.h"
#include "events/player_control.h"
#include "platform/kv/model.h"
#include "player/collision/collision_info.h"
#include "player/player_requests.h"
#include "player/player_fixture.h"

namespace {

class SceneCharacter : public ::testing::Test {
protected:
    Task* Spawn(TaskFunc main) {
        Task* t = CreateTask(kTaskMotionWork | kTaskWork | kTaskExtWork, 1, main);
        t->work->objectWord = 0;
        t->work->position = {0.0f, 2.0f, 0.0f};
        PlayerTasks[0] = t;
        PlayerTaskWorks[0] = t->work;
        PlayerMotionWorks[0] = t->motionWork;
        RunTaskList(1); // set-up
        return t;
    }
    void Pass(uint32_t pressed = 0) {
        PlayerPads[0].pressed = pressed;
        RunTaskList(1);
        PlayerPads[0].pressed = 0;
    }
    PlayerWorld world_;
};

TEST_F(SceneCharacter, TheyTakeTheirOwnCharacterNumbers) {
    struct Case {
        TaskFunc main;
        uint32_t character;
        float radius;
    } cases[] = {{OssraMain, 4, 4.0f}, {GraxolMain, 1, 8.5f}};
    for (const Case& c : cases) {
        Task* t = Spawn(c.main);
        EXPECT_EQ(GetPlayerCharacter(0), c.character);
        EXPECT_EQ(t->work->mode, 1);
        ASSERT_NE(t->work->collision, nullptr);
        EXPECT_FLOAT_EQ(t->work->collision->entries[0].a, c.radius);
        DestroyTask(t);
        EXPECT_EQ(GetPlayerTask(0), nullptr);
    }
}

TEST_F(SceneCharacter, GraxolIgnoresRequestsButFollowsEventPaths) {
    Task* t = Spawn(GraxolMain);
    TaskWork* tw = t->work;
    MotionWork* mw = t->motionWork;
    PlayerWork* pw = PlayerWorks[0];
    // Requests that would launch or stop any other character.
    for (uint8_t code : {3, 9, 24, 50}) {
        tw->mode = 1;
        tw->flags |= kPlayerRequestPending;
        tw->subMode = code;
        EXPECT_EQ(GraxolCheckRequest(tw, mw, pw), 1u) << int(code); // only ends his step
        EXPECT_EQ(tw->mode, 1) << int(code);
    }
    tw->flags &= ~kPlayerRequestPending;
    EXPECT_EQ(GraxolCheckRequest(tw, mw, pw), 0u);
    // An event path takes him over.
    PlayerControlWork control{};
    ControlPathEntry path{};
    control.pathQueue = &path;
    tw->control = &control;
    tw->flags |= kPlayerRiding;
    EXPECT_EQ(GraxolCheckRequest(tw, mw, pw), 1u);
    EXPECT_EQ(tw->mode, 15);
    EXPECT_EQ(tw->flags & kPlayerRiding, 0);
    tw->control = nullptr;
}

TEST_F(SceneCharacter, OssrasMissEndsHerActionsForGood) {
    Task* t = Spawn(OssraMain);
    TaskWork* tw = t->work;
    tw->flags |= kPlayerRequestPending;
    tw->subMode = 50;
    EXPECT_EQ(OssraTakeRequest(tw, t->motionWork, PlayerWorks[0]), 1u);
    EXPECT_EQ(tw->mode, 10);
    EXPECT_EQ(PlayerWorks[0]->motion.requested, 5);
    // Requests she has no row for are left alone.
    tw->mode = 1;
    tw->subMode = 31;
    EXPECT_EQ(OssraTakeRequest(tw, t->motionWork, PlayerWorks[0]), 0u);
    EXPECT_EQ(tw->mode, 1);
}

TEST_F(SceneCharacter, Button0x400EntersFreeMoveAndBit4LeavesIt) {
    struct Case {
        TaskFunc main;
        int8_t freeMode;
    } cases[] = {{OssraMain, 11}, {GraxolMain, 17}};
    for (const Case& c : cases) {
        Task* t = Spawn(c.main);
        t->work->mode = 3; // in any mode
        Pass(0x400);
        EXPECT_EQ(t->work->mode, c.freeMode);
        const Vec3 before = t->work->position;
        GatedAnalogTable[0] = {};
        PlayerPads[0].x1 = 0;
        PlayerPads[0].y1 = 0;
        Pass();
        EXPECT_FLOAT_EQ(t->work->position.x, before.x) << "a centred stick moves nothing";
        Pass(0x4);
        EXPECT_EQ(t->work->mode, 2);
        DestroyTask(t);
    }
}

// Without model data each takes a stand-in: every motion row holds an action
// with a drawable model, one per character, and the motion plays.
TEST_F(SceneCharacter, EveryMotionRowHoldsAStandInOfItsOwnAndTheMotionPlays) {
    const Model* models[2] = {};
    int k = 0;
    for (TaskFunc main : {OssraMain, GraxolMain}) {
        Task* t = Spawn(main);
        const PlayerWork* pw = PlayerWorks[0];
        ASSERT_NE(pw->motion.table, nullptr);
        for (int r = 0; r < 32; ++r) {
            const Action* a = pw->motion.table[r].action;
            ASSERT_NE(a, nullptr) << r;
            ASSERT_NE(a->object, nullptr) << r;
            ASSERT_NE(a->motion, nullptr) << r;
            EXPECT_NE(a->object->model, nullptr) << r;
        }
        models[k++] = static_cast<const Model*>(pw->motion.table[0].action->object->model);
        const float before = pw->motion.frame;
        for (int i = 0; i < 5; ++i) Pass();
        EXPECT_NE(pw->motion.frame, before) << "the stand motion does not play";
        DestroyTask(t);
    }
    EXPECT_NE(models[0], models[1]);
}

namespace {
void CollectModels(const ObjectNode* n, std::vector<const Model*>& out) {
    for (; n != nullptr; n = n->sibling) {
        if (n->model) out.push_back(static_cast<const Model*>(n->model));
        CollectModels(n->child, out);
    }
}
} // namespace

// They draw under a constant white material, which paints over a material's
// colour alone: every box of each stand-in carries its colour on its corners,
// so each shows in its own colour, not white.
TEST_F(SceneCharacter, EachStandInShowsItsColourUnderTheWhiteMaterial) {
    for (TaskFunc main : {OssraMain, GraxolMain}) {
        Task* t = Spawn(main);
        std::vector<const Model*> models;
        CollectModels(PlayerWorks[0]->motion.table[0].action->object, models);
        ASSERT_FALSE(models.empty());
        for (const Model* m : models) {
            ASSERT_NE(m->meshes[0].colors, nullptr) << "a box without corner colours draws white";
            EXPECT_EQ(m->meshes[0].colors[0], m->materials[0].diffuse);
            EXPECT_NE(m->meshes[0].colors[0] & 0xFFFFFFu, 0xFFFFFFu);
        }
        DestroyTask(t);
    }
}

// His scene in the city sets the camera 6.4 to his side at a height of 3.55
// ((-364.12, 3.55, 1670.98) beside him at (-368.30, 0, 1666.12)), and later
// 9.9 from him at 17: at any of four headings both points lie outside every
// box of his figure, so the camera never stands inside him.
TEST_F(SceneCharacter, GraxolsFigureLeavesRoomForTheCameraBesideHim) {
    Task* t = Spawn(GraxolMain);
    std::vector<const Model*> models;
    CollectModels(PlayerWorks[0]->motion.table[0].action->object, models);
    ASSERT_GE(models.size(), 3u) << "a body on two legs";
    struct Near {
        float across, up;
    } points[] = {{6.4f, 3.55f}, {9.9f, 17.0f}};
    for (const Near& p : points) {
        for (int k = 0; k < 4; ++k) {
            const float a = static_cast<float>(k) * 1.5707963f + 0.7f;
            const Vec3 at{p.across * std::sin(a), p.up, p.across * std::cos(a)};
            for (const Model* m : models) {
                Vec3 lo = m->points[0], hi = m->points[0];
                for (uint32_t i = 1; i < m->vertexCount; ++i) {
                    lo = {std::min(lo.x, m->points[i].x), std::min(lo.y, m->points[i].y), std::min(lo.z, m->points[i].z)};
                    hi = {std::max(hi.x, m->points[i].x), std::max(hi.y, m->points[i].y), std::max(hi.z, m->points[i].z)};
                }
                const bool inside = at.x > lo.x && at.x < hi.x && at.y > lo.y && at.y < hi.y && at.z > lo.z && at.z < hi.z;
                EXPECT_FALSE(inside) << "heading " << k << ": (" << at.x << ", " << at.y << ", " << at.z << ")";
            }
        }
    }
    DestroyTask(t);
}

// Ossra's head control turns the head of the model she draws: her head and
// eyes are nodes of her body's tree, and looking at a point beside her turns
// the head toward it; her end puts the head back.
TEST_F(SceneCharacter, OssrasHeadControlTurnsTheHeadOfTheModelSheDraws) {
    Task* t = Spawn(OssraMain);
    Task* head = nullptr;
    for (Task* h = TaskListHeads[2]; h; h = h->next) {
        if (h->exec == OssraHeadControlTask) head = h;
    }
    ASSERT_NE(head, nullptr) << "no head control";
    const ObjectNode* body = PlayerWorks[0]->motion.table[0].action->object;
    ObjectNode* headNode = body->child;
    ASSERT_NE(headNode, nullptr) << "her model has no head";
    ASSERT_NE(headNode->child, nullptr) << "her head has no eyes";
    ASSERT_NE(headNode->child->sibling, nullptr);
    RunTaskList(2); // set-up: the nodes at rest are kept
    EXPECT_EQ(headNode->rotation[1], 0);
    const Vec3 side{t->work->position.x, t->work->position.y + 5.0f, t->work->position.z + 100.0f};
    SetPlayerLookAtPoint(0, &side);
    for (int i = 0; i < 4; ++i) {
        Pass();
        RunTaskList(2);
    }
    EXPECT_NE(headNode->rotation[1], 0) << "the head did not turn toward the point";
    DestroyTask(t);
    RunTaskList(2);
    RunTaskList(2);
    EXPECT_EQ(headNode->rotation[1], 0) << "the head was not put back";
}

// The motions his actions wait out play once: the crash (motion 22, then
// 23) and the hard turn (15) each run out into the stand's motion, which is
// what ends those modes. Mode 13 holds him still while they play.
TEST_F(SceneCharacter, GraxolsCrashAndHardTurnMotionsRunOutIntoTheStand) {
    struct Case {
        uint16_t motion;
        std::vector<uint16_t> seen;
    };
    for (const Case& c : {Case{22, {22, 23, 0}}, Case{15, {15, 0}}, Case{4, {4}}}) {
        Task* t = Spawn(GraxolMain);
        t->work->mode = 13;
        PlayerWork* pw = PlayerWorks[0];
        pw->motion.requested = c.motion;
        std::vector<uint16_t> seen;
        for (int i = 0; i < 200; ++i) {
            Pass();
            if (seen.empty() || seen.back() != pw->motion.current) seen.push_back(pw->motion.current);
            pw->motion.requested = pw->motion.current; // he asks for nothing new
        }
        EXPECT_EQ(seen, c.seen) << "motion " << c.motion;
        DestroyTask(t);
    }
}

} // namespace
