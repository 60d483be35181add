// The aircraft, its weapons and the score they earn.
#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

#include "frontend/hud/counters.h"
#include "core/draw/late_draw.h"
#include "platform/kv/texture_manager.h"
#include "nimbrel_fixture.h"
#include "objects/common/debris_burst.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/object_system.h"
#include "support/late_queue_view.h"

namespace {

// A target that sits still in front of the camera with a kind-3 sphere and
// counts the shots that hit it.
void SittingTarget(Task* t) {
    TaskWork* tw = t->work;
    if (tw->mode == 0) {
        CollisionEntry e{};
        e.shape = kShapeSphere;
        e.flags = kEntryDamageable;
        e.a = 30.0f;
        InitCollision(t, &e, 1, 3);
        tw->mode = 1;
    }
    if (tw->flags & kWorkDamaged) {
        ++tw->workWordA;
        tw->flags &= ~kWorkDamaged;
    }
    RegisterCollision(tw);
}

// A straight rail out of the origin along +z, where the plain view looks.
std::vector<Vec3> StraightRail() {
    std::vector<Vec3> r;
    for (int i = 0; i < 100; ++i) r.push_back({0.0f, 0.0f, 30.0f * static_cast<float>(i)});
    return r;
}

class NimbrelWeaponsTest : public NimbrelTest {
protected:
    void SetUp() override {
        NimbrelTest::SetUp();
        UseRail(rail_.data(), static_cast<int32_t>(rail_.size()));
        NimbrelStage.energy = 5.0f;
    }
    const std::vector<Vec3> rail_ = StraightRail();
    Task* Target(Vec3 at) {
        Task* t = CreateTask(kTaskWork, 3, SittingTarget);
        t->work->position = at;
        return t;
    }
    void Hold(int frames) {
        for (int i = 0; i < frames; ++i) {
            PlayerPads[0].pressed = i == 0 ? kFire : 0;
            PlayerPads[0].held = kFire;
            PlayerPads[0].released = 0;
            Frame();
        }
    }
    void Release() {
        PlayerPads[0].pressed = 0;
        PlayerPads[0].held = 0;
        PlayerPads[0].released = kFire;
        Frame();
        PlayerPads[0].released = 0;
    }
    static int HomingShots(Task* aircraft) {
        int n = 0;
        for (Task* c = aircraft->firstChild; c; c = c->next)
            if (c->exec == NimbrelShotMain && c->work->spareByteB != 0xFF) ++n;
        return n;
    }
    static int StraightShots(Task* aircraft) {
        int n = 0;
        for (Task* c = aircraft->firstChild; c; c = c->next)
            if (c->exec == NimbrelShotMain && c->work->spareByteB == 0xFF) ++n;
        return n;
    }
};

TEST_F(NimbrelWeaponsTest, HoldingTheStickRightKeepsTheAircraftAtTheLeftLimitAndBanked) {
    struct Screen {
        float sx, sy, limitX, limitY;
    };
    for (const Screen s : {Screen{1.0f, 1.0f, 50.0f, 40.0f}, Screen{2.0f, 1024.0f / 480.0f, 100.0f, 85.333f}}) {
        ScreenScaleX = s.sx;
        ScreenScaleY = s.sy;
        NimbrelStage.flyingOffset = {};
        Task* a = StartAircraft();
        PlayerPads[0].x1 = 127;
        PlayerPads[0].y1 = -128;
        for (int i = 0; i < 200; ++i) NimbrelPlayerMain(a);
        EXPECT_FLOAT_EQ(NimbrelStage.flyingOffset.x, -s.limitX);
        EXPECT_NEAR(NimbrelStage.flyingOffset.y, s.limitY, 0.001f);
        EXPECT_EQ(NimbrelStage.bank, 0x1800);
        // At the edge of the window the camera rolls by half the bank.
        EXPECT_EQ(NimbrelStage.cameraRoll, 0x0C00);
        PlayerPads[0] = {};
        DestroyTask(a);
        player_ = nullptr;
    }
}

TEST_F(NimbrelWeaponsTest, HitsCostHalfAnEnergyOnceIn30FramesAndTheLastStartsTheFall) {
    Task* a = StartAircraft();
    TaskWork* tw = a->work;
    auto hit = [&] {
        tw->flags |= kWorkDamaged;
        NimbrelPlayerMain(a);
    };
    hit();
    EXPECT_FLOAT_EQ(NimbrelStage.energy, 4.5f);
    EXPECT_EQ(tw->mode, 2);
    for (int i = 0; i < 29; ++i) hit();  // within the grace: no cost
    EXPECT_FLOAT_EQ(NimbrelStage.energy, 4.5f);
    EXPECT_EQ(tw->mode, 2);
    NimbrelPlayerMain(a);  // the grace ends; the flicker stops
    EXPECT_EQ(tw->mode, 1);
    NimbrelStage.energy = 0.5f;
    hit();
    EXPECT_FLOAT_EQ(NimbrelStage.energy, 0.0f);
    EXPECT_EQ(tw->mode, 4);  // falling at once
    const float y = tw->position.y;
    for (int i = 0; i < 30; ++i) NimbrelPlayerMain(a);
    EXPECT_LT(tw->position.y, y - 5.0f);
}

TEST_F(NimbrelWeaponsTest, HoldingOverThreeTargetsLocksThemAndTheReleaseFiresOneHomingShotEach) {
    Task* a = StartAircraft();
    Frame();  // the reticle sets up
    Task* targets[3] = {Target({0.0f, 0.0f, 1000.0f}), Target({20.0f, 0.0f, 1000.0f}), Target({0.0f, 20.0f, 1000.0f})};
    // A fourth target far from the reticle is never locked.
    Task* aside = Target({400.0f, 0.0f, 1000.0f});
    Hold(31);
    for (Task* l : NimbrelStage.lockSlots) EXPECT_EQ(l, nullptr);  // not yet held long enough
    Hold(3);
    for (Task* t : targets) EXPECT_EQ(IsNimbrelLocked(t), 1);
    EXPECT_EQ(IsNimbrelLocked(aside), 0);
    EXPECT_EQ(HomingShots(a), 0);
    for (Task* t : targets) t->work->workWordA = 0;
    Release();
    EXPECT_EQ(HomingShots(a), 3);
    std::vector<Task*> aimed;
    for (Task* c = a->firstChild; c; c = c->next)
        if (c->exec == NimbrelShotMain && c->work->spareByteB != 0xFF) aimed.push_back(static_cast<Task*>(c->work->workPtrB));
    std::sort(aimed.begin(), aimed.end());
    std::vector<Task*> want(std::begin(targets), std::end(targets));
    std::sort(want.begin(), want.end());
    EXPECT_EQ(aimed, want);
    // The homing shots reach their targets.
    for (int i = 0; i < 60; ++i) Frame();
    for (Task* t : targets) EXPECT_GE(t->work->workWordA, 1u);
    EXPECT_EQ(aside->work->workWordA, 0u);
}

// In play (the task lists run no displays) each lock marker queues the
// reticle's sprite at its target's screen point: the target's position
// under the camera's view, projected.
TEST_F(NimbrelWeaponsTest, EachLockMarkerIsDrawnInPlayAtItsTargetsScreenPoint) {
    ManagedTexture texture{};
    TexListEntry entries[3];
    for (TexListEntry& e : entries) e.texture = &texture;
    TexList reticle{entries, 3};
    InitLateDraw();
    StartAircraft();
    Frame();
    NimbrelModels.reticle = &reticle; // as the stage's binding gives it
    // Around the reticle, at the four sides, none at the screen centre.
    const Vec3 at[4] = {{10.0f, 0.0f, 1000.0f}, {-15.0f, 0.0f, 1000.0f}, {0.0f, 12.0f, 1000.0f}, {0.0f, -9.0f, 1000.0f}};
    Task* targets[4];
    for (int i = 0; i < 4; ++i) targets[i] = Target(at[i]);
    Hold(34);
    // The targets locked before this pass have their markers running.
    bool locked[4];
    int count = 0;
    for (int i = 0; i < 4; ++i) count += (locked[i] = IsNimbrelLocked(targets[i]) != 0) ? 1 : 0;
    ASSERT_GE(count, 3);
    ResetLateDraw();
    LogicPassesLeft = 0;
    Hold(1);
    const std::vector<const LateDrawEntry*> sprites = late_view::Queued(kLateScreenSprite);
    for (int i = 0; i < 4; ++i) {
        if (!locked[i]) continue;
        SCOPED_TRACE(i);
        // The screen point of its target: its place under the camera's
        // view, 554.25626 pixels per unit at depth 1 about (320, 240).
        Vec3 v{};
        kvTransformPoint(&kvSavedViewMatrix, &targets[i]->work->position, &v);
        ASSERT_GT(v.z, 0.0f);
        const float x = v.x * 554.25626f / v.z + 320.0f, y = v.y * 554.25626f / v.z + 240.0f;
        int here = 0;
        for (const LateDrawEntry* e : sprites) {
            const Sprite* sp = LateEntrySprite(e);
            if (std::fabs(sp->position.x - x) < 0.01f && std::fabs(sp->position.y - y) < 0.01f) ++here;
        }
        EXPECT_EQ(here, 1) << "at " << x << "," << y;
    }
    // On the extra logic passes of a frame nothing is drawn.
    ResetLateDraw();
    LogicPassesLeft = 1;
    Hold(1);
    EXPECT_TRUE(late_view::Queued(kLateScreenSprite).empty());
    LogicPassesLeft = 0;
    NimbrelModels.reticle = nullptr;
    ReleaseLateDraw();
}

TEST_F(NimbrelWeaponsTest, ATapFiresTheFiveShotBurstAndTheReleaseNothing) {
    Task* a = StartAircraft();
    Target({0.0f, 0.0f, 3000.0f});
    int most = 0;
    PlayerPads[0].pressed = kFire;
    PlayerPads[0].held = kFire;
    for (int i = 0; i < 10; ++i) {
        Frame();
        PlayerPads[0].pressed = 0;
        most = std::max(most, StraightShots(a));
    }
    Release();
    for (int i = 0; i < 20; ++i) {
        Frame();
        most = std::max(most, StraightShots(a));
    }
    EXPECT_EQ(HomingShots(a), 0);
    EXPECT_EQ(most, 5);
    for (Task* l : NimbrelStage.lockSlots) EXPECT_EQ(l, nullptr);
}

// The reticle's pass puts the blend factors back to source 8, destination 6
// (the low and high nibbles of the blend byte) for the shots that follow it,
// whatever a draw before it left.
TEST_F(NimbrelWeaponsTest, TheReticlePassSetsTheBlendBackToEightAndSix) {
    StartAircraft();
    Frame();  // the reticle's set-up pass
    for (const uint8_t left : {uint8_t{0xA8}, uint8_t{0x00}, uint8_t{0x11}}) {
        DrawBlendByte = left;
        Frame();
        EXPECT_EQ(DrawBlendByte, 0x68) << "left " << int{left};
    }
}

TEST_F(NimbrelWeaponsTest, ADestroyedLockedTargetFreesItsSlot) {
    StartAircraft();
    Task* t = Target({0.0f, 0.0f, 1000.0f});
    Hold(33);
    ASSERT_EQ(IsNimbrelLocked(t), 1);
    DestroyTask(t);
    EXPECT_EQ(IsNimbrelLocked(t), 0);
    for (Task* l : NimbrelStage.lockSlots) EXPECT_EQ(l, nullptr);
}

// A piece of furniture shot down scores 5 and breaks into the common debris
// burst: its pieces leave from where it was, evenly round it and upward, and
// fall back; the furniture goes 20 passes later.
TEST_F(NimbrelWeaponsTest, AShotPropBreaksIntoDebrisThrownOutRoundItThatFalls) {
    InitSpritePool(SpritePool, kSpritePoolSize);
    CreateStageSpriteGroups();
    NimbrelStage.chain = 1; // as the stage start leaves it
    ASSERT_NE(SpriteFxGroupEntries[kFxTumble].group, nullptr);
    const auto pieces = [] {
        std::vector<SpriteNode*> out;
        for (SpriteNode* n = SpriteFxGroupEntries[kFxTumble].group->nodes; n; n = n->next)
            if (n->update != nullptr) out.push_back(n);
        return out;
    };
    // A logic pass: the tasks, the collision pass, then the sprites.
    const auto pass = [this] {
        Frame();
        UpdateSpriteGroups();
    };
    StartAircraft();
    Frame();
    const Vec3 at{0.0f, 0.0f, 1000.0f};
    Task* prop = CreateTask(kTaskWork, 3, NimbrelPropMain<3>);
    prop->work->position = at;
    Frame();
    EXPECT_TRUE(pieces().empty());
    const int32_t score = NimbrelStage.score;
    // A tap's burst of shots along the rail.
    Hold(1);
    Release();
    for (int i = 0; i < 60 && prop->work->mode != 3; ++i) pass();
    ASSERT_EQ(prop->work->mode, 3);
    EXPECT_EQ(NimbrelStage.score - score, 5);
    std::vector<SpriteNode*> burst = pieces();
    ASSERT_EQ(burst.size(), kCommonDebrisBurst.count);
    std::vector<Vec3> start;
    for (const SpriteNode* n : burst) {
        EXPECT_LT(std::fabs(n->position.x - at.x) + std::fabs(n->position.y - at.y) + std::fabs(n->position.z - at.z), 5.0f);
        start.push_back(n->position);
    }
    for (int i = 0; i < 6; ++i) pass();
    int quadrants[4] = {};
    float sumX = 0.0f, sumZ = 0.0f;
    for (size_t i = 0; i < burst.size(); ++i) {
        const float dx = burst[i]->position.x - at.x, dz = burst[i]->position.z - at.z;
        const float out = std::sqrt(dx * dx + dz * dz);
        EXPECT_GT(out, 3.0f) << i;
        EXPECT_GT(burst[i]->position.y, start[i].y) << i; // thrown up first
        sumX += dx / out;
        sumZ += dz / out;
        ++quadrants[(dx >= 0.0f ? 0 : 1) + (dz >= 0.0f ? 0 : 2)];
    }
    for (int q : quadrants) EXPECT_GE(q, 1);
    EXPECT_LT(std::sqrt(sumX * sumX + sumZ * sumZ), 0.25f * static_cast<float>(burst.size()));
    // Then they fall back: each passes its highest point and is below it
    // when it fades out.
    std::vector<float> peak, last;
    for (const SpriteNode* n : burst) peak.push_back(n->position.y);
    last = peak;
    for (int i = 0; i < 120; ++i) {
        pass();
        for (size_t k = 0; k < burst.size(); ++k) {
            if (burst[k]->update == nullptr) continue;
            peak[k] = std::max(peak[k], burst[k]->position.y);
            last[k] = burst[k]->position.y;
        }
    }
    EXPECT_TRUE(pieces().empty());
    for (size_t i = 0; i < burst.size(); ++i) EXPECT_LT(last[i], peak[i] - 0.5f) << i;
    EXPECT_EQ(CountTasks(NimbrelPropRoutine), 0);
    ResetSpritePool();
    for (SpriteGroupListEntry& g : SpriteFxGroupEntries) g.group = nullptr;
}

class NimbrelScoreTest : public NimbrelTest {
protected:
    void SetUp() override {
        NimbrelTest::SetUp();
        // Outside the lists: they never run, they only own collisions.
        shot_ = CreateTask(kTaskWork, kTaskLevelChild, NimbrelShotMain);
        body_ = CreateTask(kTaskWork, kTaskLevelChild, NullFunction);
        target_ = CreateTask(kTaskWork, kTaskLevelChild, NullFunction);
        CollisionEntry e{};
        e.shape = kShapeSphere;
        e.a = 10.0f;
        for (Task* t : {shot_, body_, target_}) InitCollision(t, &e, 1, 3);
        NimbrelStage.chain = 1;
    }
    void ScoreBy(Task* hitter, int32_t points) {
        target_->work->collision->lastOther = hitter->work->collision;
        AddNimbrelScore(points, target_->work);
    }
    Task* shot_ = nullptr;
    Task* body_ = nullptr;
    Task* target_ = nullptr;
};

TEST_F(NimbrelScoreTest, ScoringShotsChainOneToFiveAndAPauseResetsTheChain) {
    Task* hud = CreateTask(kTaskWork, 6, NimbrelHudTask);
    Frame();
    int32_t want = 0;
    for (int chain = 1; chain <= 5; ++chain) {
        ScoreBy(shot_, 30);
        want += 30 * chain;
        EXPECT_EQ(NimbrelStage.score, want);
        Frame();
    }
    EXPECT_EQ(ResultPoints, static_cast<uint32_t>(want));
    for (int i = 0; i < 60; ++i) Frame();
    ScoreBy(shot_, 30);
    EXPECT_EQ(NimbrelStage.score, want + 30);
    // A ram by the aircraft scores nothing.
    ScoreBy(body_, 30);
    EXPECT_EQ(NimbrelStage.score, want + 30);
    DestroyTask(hud);
}

TEST_F(NimbrelScoreTest, ScoreStopsAt99999AndTheBonusFollowsTheFightTime) {
    NimbrelStage.score = 99990;
    NimbrelStage.chain = 10;
    ScoreBy(shot_, 50);
    EXPECT_EQ(NimbrelStage.score, 99999);
    EXPECT_EQ(ResultPoints, 99999u);
    struct Bonus {
        int32_t frames, bonus;
    };
    for (const Bonus b : {Bonus{0, 2000}, Bonus{1799, 2000}, Bonus{1800, 1000}, Bonus{3599, 1000}, Bonus{3600, 500},
                          Bonus{5399, 500}, Bonus{5400, 0}}) {
        NimbrelStage.score = 100;
        AddNimbrelFlagshipBonus(b.frames);
        EXPECT_EQ(NimbrelStage.score, 100 + b.bonus) << b.frames;
        EXPECT_EQ(ResultPoints, static_cast<uint32_t>(100 + b.bonus));
    }
}

TEST_F(NimbrelScoreTest, DestroyedShareOfTheTargetsIsTheExtraResultValue) {
    struct Flight {
        int16_t level;
        float total;
    };
    for (const Flight l : {Flight{Level::NimbrelA, 91.0f}, Flight{Level::NimbrelB, 176.0f}}) {
        CurrentLevel = l.level;
        Task* hud = CreateTask(kTaskWork, 6, NimbrelHudTask);
        Frame();
        for (int i = 0; i < 7; ++i) CountNimbrelKill();
        Frame();
        EXPECT_FLOAT_EQ(std::bit_cast<float>(ExtraResultValue), 7.0f / l.total * 100.0f);
        DestroyTask(hud);
        NimbrelStage.destroyedTargets = 0.0f;
    }
}

} // namespace
