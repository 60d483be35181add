// The sixth form's actions: each runs once a pass while it is the boss's
// current action, keeps its step in the sub-mode (255 when it ends) and asks
// for the next action through the boss convention.
#include <algorithm>
#include <cmath>

#include "bosses/common/boss_actions.h"
#include "bosses/murko/form6/murko6.h"
#include "platform/sound/music.h"
#include "objects/common/object_helpers.h"
#include "bosses/common/boss_helpers.h"
#include "bosses/murko/murko_players.h"
#include "core/flow/game_state.h"
#include "core/flow/stage.h"
#include "core/game_random.h"
#include "core/ids.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "objects/ground_query.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/player_requests.h"

namespace {

// Runs the boss's moves as step machines in which a step waits for a countdown or for a motion
// number to become current. On finishing, an action typically requests its successor and parks in
// a step that does nothing, so the request is made once. Murko6Collapse, Murko6ShockField and
// Murko6ReForm are a chain that switches motion tables, draw flags and draw height and finally
// switches them back. Murko6Frozen takes the hit points and leads to the walk or the defeat. The
// timer, count and velocity in Murko6BodyWork are reused between actions, so each action sets them
// before use.
const Vec3 kCloseView{0.0f, 60.0f, 0.0f};
// A leap launched at 2.0 under gravity 0.0272 is back at its starting height on the 146th pass.
// The pull is the share of the distance covered in one pass: 146 * 0.006849 is 1, so the leap to
// the centre arrives there, while 146 * 0.005137 is 0.75, so a slam lands three quarters of the
// way to the player. A change to launch speed or gravity needs both pulls worked out again.
constexpr float kSlamPull = 0.005137f;
constexpr float kLeapPull = 0.006849f;
constexpr float kLeapSpeed = 2.0f;
constexpr int32_t kFrozenPasses = 300;

TaskWork* Player() { return MurkoPlayerWork(0); }
MotionControl& MotionOf(Murko6BodyWork* w) { return w->body.motion; }
void Request(Murko6BodyWork* w, uint16_t motion) { w->body.motion.requested = motion; }
void CloseUp() { SetCameraEventView(&kCloseView, nullptr); }
float HorizontalFromCentre(const Vec3& p) {
    const Vec3& c = CurrentMurkoKindRecord->arenaCentre;
    return std::sqrt((p.x - c.x) * (p.x - c.x) + (p.z - c.z) * (p.z - c.z));
}

// The motion record rebuilt on other tables: the node links released, the
// tables switched, the motions set and the links made again. With `release`
// the playback's buffers go first and it starts from its set-up state.
void RebuildMotion(Task* task, Murko6BodyWork* w, const MotionTableEntry* table, uint16_t motion, bool release) {
    MotionControl& m = MotionOf(w);
    m.linkState = 2;
    UpdateMotionNodeLinks(task, &m);
    if (release) {
        m.state = kMotionRelease;
        UpdateMotionControl(task, &m);
    }
    m.table = table;
    // Both are written together, so a request made before the switch does not carry over. Motion
    // numbers count in the table set here, which is why the same number can be asked for in the
    // standing and the collapsed form.
    m.requested = m.current = motion;
    m.frame = 0.0f;
    m.state = release ? kMotionSetUp : kMotionOnceAndHold;
    m.linkState = 0;
    UpdateMotionNodeLinks(task, &m);
    if (release) UpdateMotionControl(task, &m);
}

// One pass of a leap's flight: gravity, then the move; true on landing.
bool FlyLeap(TaskWork* tw, Murko6BodyWork* w) {
    w->velocity.y -= kMurko6Gravity;
    tw->position.x += w->velocity.x;
    tw->position.y += w->velocity.y;
    tw->position.z += w->velocity.z;
    // Landing is tested only on the way down, since at launch the body is still at ground level
    // and would land at once. The last move usually passes below the ground, so the height is then
    // set exactly.
    if (w->velocity.y >= 0.0f || tw->position.y > w->body.shadow) return false;
    tw->position.y = w->body.shadow;
    Request(w, 10);
    PlaySound(389, tw, 0, 0);
    StartRumbleTimed(0, 0);
    return true;
}

void Launch(TaskWork* tw, Murko6BodyWork* w, const Vec3& to, float pull) {
    w->velocity = {(to.x - tw->position.x) * pull, kLeapSpeed, (to.z - tw->position.z) * pull};
    PlaySound(384, tw, 0, 0);
}

} // namespace

float Murko6HitPointsAfter(float hitPoints, int damage) { return std::max(hitPoints - static_cast<float>(damage), 0.0f); }

void Murko6Walk(Task* task) {
    TaskWork* tw = task->work;
    Murko6BodyWork* w = Murko6Work(task);
    if (tw->subMode == kMurko6Closing) return;
    if (w->body.passCounter > 60) SetMurko6PartPattern(tw, 1);
    if (tw->subMode == 0) {
        w->body.flagsB = kMurkoDrawBody;
        Request(w, 2);
        CurrentMurkoKindRecord->moveSpeed = 0.3f;
        w->timer = 0;
        tw->subMode = 1;
    }
    if (MotionOf(w).current != 2) {
        // Until motion 2 is current the body stays in place, and a leftover hold is cleared on
        // each of those passes.
        BossMotionStatus &= static_cast<uint8_t>(~kBossMotionHold);
        return;
    }
    if (const TaskWork* p = Player()) w->body.target = p->position;
    MoveTowardTarget(tw, &w->body);
    if ((w->body.passCounter & 0xFF) == 0) SpawnWaterDrops(tw, 8, 0.5f, 1.0f);
    if (++w->timer % 31 == 0) PlaySoundAtPos(342, tw, 1, 0, tw->position.x, tw->position.y, tw->position.z);
}

void Murko6Roar(Task* task) {
    TaskWork* tw = task->work;
    Murko6BodyWork* w = Murko6Work(task);
    switch (tw->subMode) {
    case 0:
        CloseUp();
        Request(w, 15);
        PlaySound(394, tw, 0, 0);
        tw->subMode = 1;
        break;
    case 1:
    case 2: {
        MurkoPartPoint& head = MurkoPartPoints[2];
        SpawnTasksAlongSegment(&head.previous, &head.position, 2);
        // Step 2 needs motion 15 to have been current. Without it, the motion 0 still playing when
        // the roar was requested would already count as its end.
        if (MotionOf(w).current == 15) tw->subMode = 2;
        if (tw->subMode == 2 && MotionOf(w).current == 0) {
            RestoreMurko6FightView();
            RequestBossAction(kMurko6Walk);
            DropMurko6Bomb();
            tw->subMode = 3;
        }
        break;
    }
    default: break;
    }
}

void Murko6ShockField(Task* task) {
    TaskWork* tw = task->work;
    Murko6BodyWork* w = Murko6Work(task);
    const TaskWork* p = Player();
    if (tw->subMode == kMurko6Closing) {
        // The closing pass also stops a field whose action was cut short before step 3 could do
        // it.
        w->nodeScale = 0.0f;
        if (Murko6Fight.shockField != nullptr && Murko6Fight.shockField->work != nullptr)
            Murko6Fight.shockField->work->flags |= kMurko6ShockStop;
        return;
    }
    if (tw->subMode <= 2 && p != nullptr) {
        // The long node turned toward the player, as long as he is far.
        const int32_t bearing = AngleToPlayer(&tw->position, 0);
        w->nodeYaw = tw->rotation.y - bearing + 0x4000;
        // The length follows the distance up to 220: at 100 it is 1.2, and from 220 on it stays at
        // 2.64.
        w->nodeScale = 0.012f * std::min(GetDistanceXZ(&tw->position, &p->position), 220.0f);
    } else {
        w->nodeScale = 0.0f;
    }
    switch (tw->subMode) {
    case 0:
        CloseUp();
        // After Murko6Collapse the motion numbers here are taken from the collapsed form's table,
        // not from the one Murko6Walk uses.
        Request(w, 1);
        w->timer = 120;
        Murko6Fight.glow = Murko6MouthGlowInit(task);
        tw->subMode = 1;
        break;
    case 1:
        if (--w->timer > 0) break;
        Murko6Fight.shockField = CreateMurko6ShockField(task);
        w->timer = 240;
        tw->subMode = 2;
        break;
    case 2: {
        // The field lasts 240 passes at most and is ended early once it reports a shock.
        const bool shocked = Murko6Fight.shockField != nullptr && Murko6Fight.shockField->work != nullptr &&
                             (Murko6Fight.shockField->work->flags & kMurko6ShockReported);
        if (--w->timer > 0 && !shocked) break;
        Request(w, 2);
        PlaySound(392, tw, 0, 127);
        StartRumbleTimed(0, 0);
        tw->subMode = 3;
        break;
    }
    case 3:
        if (!(BossMotionStatus & kBossMotionHold)) break;
        BossMotionStatus &= static_cast<uint8_t>(~kBossMotionHold);
        // The field is only told to stop here; its pointer is kept through the 240 passes of step
        // 4.
        if (Murko6Fight.shockField != nullptr && Murko6Fight.shockField->work != nullptr)
            Murko6Fight.shockField->work->flags |= kMurko6ShockStop;
        w->timer = 240;
        tw->subMode = 4;
        break;
    case 4:
        if (--w->timer > 0) break;
        RestoreMurko6FightView();
        Murko6EndMouthGlow();
        Murko6Fight.shockField = nullptr;
        RequestBossAction(kMurko6ReForm);
        tw->subMode = 5;
        break;
    default: break;
    }
}

bool Murko6SuctionPull(TaskWork* target) {
    // The boss's action and motion are tested here, so a caller need not know them: outside the
    // inhaling motion 12 nothing is pulled and the answer is false.
    const TaskWork* boss = CurrentBossWork;
    if (boss == nullptr || target == nullptr || boss->mode != kMurko6Suction || CurrentBossMotionControl == nullptr ||
        CurrentBossMotionControl->current != 12)
        return false;
    const Vec3 mouth = Murko6MouthPoint();
    const Vec3 d{target->position.x - mouth.x, target->position.y - mouth.y, target->position.z - mouth.z};
    const float h = std::sqrt(d.x * d.x + d.z * d.z);
    if (std::fabs(d.y) >= 45.0f || h >= 250.0f) return false;
    const int32_t bearing = Murko6AngleOf(d.z, d.x);
    // 10922 units are 60 degrees, so the pull reaches 60 degrees to either side of the body's
    // heading.
    if (AngleAbsDiff(bearing, boss->rotation.y) > 10922) return false;
    if (h > 0.0f) {
        // All three parts are divided by the horizontal distance. With the target 30, 10 and 40
        // away in x, y and z, h is 50 and it moves by -1.08, -0.36 and -1.44. At h = 0 the
        // division is skipped and the target counts as caught.
        target->position.x += -1.8f * d.x / h;
        target->position.y += -1.8f * d.y / h;
        target->position.z += -1.8f * d.z / h;
    }
    return h <= 30.0f;
}

void Murko6Suction(Task* task) {
    TaskWork* tw = task->work;
    Murko6BodyWork* w = Murko6Work(task);
    TaskWork* p = Player();
    switch (tw->subMode) {
    case 0:
        SetMurko6PartPattern(tw, 6);
        Request(w, 11);
        w->holding = 0;
        w->caught = 0;
        tw->subMode = 1;
        break;
    case 1:
        if (MotionOf(w).current != 12) break;
        CreateMurko6Inhale(task);
        w->timer = 240;
        tw->subMode = 2;
        [[fallthrough]];
    case 2:
        PlaySound3D(393, tw, 0, 0, 0);
        StartRumbleTimed(0, 0);
        TurnTowardPlayer(tw, &w->body);
        if (Murko6SuctionPull(p)) {
            Request(w, 13);
            RequestPlayerAction(0, kRequestByKind);
            StartRumbleTimed(0, 0);
            // The player is not null here, as Murko6SuctionPull returns false for a null target.
            // Whether he holds something is noted now because the release in step 3 depends on it.
            w->holding = (p->flags & 0x0800) ? 1 : 0;
            w->caught = 1;
            tw->subMode = 3;
        } else if (--w->timer <= 0) {
            Request(w, 36);
            tw->subMode = 4;
        }
        break;
    case 3:
        if (p == nullptr) break;
        if (MotionOf(w).current == 14 && MotionOf(w).frame > 20.0f) {
            // Spat out facing the body, so the push back sends him away.
            p->rotation.x = 0;
            p->rotation.z = 0;
            PutPlayerYaw(p, PlayerYaw(tw->rotation.y).Reversed());
            RequestPlayerAction(0, kRequestStop);
            // Something held when he was caught spares him the hit flag; he is given another
            // action instead.
            if (w->holding)
                RequestPlayerAction(0, kRequestStageAction38);
            else
                p->flags |= kMurko6Struck;
            PushMurko6Player();
            tw->subMode = 4;
            break;
        }
        // Until the release he tumbles in the mouth. With 65536 units to a turn, x goes round in
        // 32 passes, the yaw in 16 and z in under 11. His position is rewritten on each pass, so
        // he follows the mouth.
        p->rotation.x += 2048;
        PutPlayerYaw(p, YawOfPlayer(p).Turned(4096));
        p->rotation.z += 6144;
        p->position = Murko6MouthPoint();
        break;
    case 4:
        if (MotionOf(w).current == 0) {
            RequestBossAction(kMurko6Walk);
            tw->subMode = 5;
        }
        break;
    default: break;
    }
}

void Murko6Slam(Task* task) {
    TaskWork* tw = task->work;
    Murko6BodyWork* w = Murko6Work(task);
    const TaskWork* p = Player();
    switch (tw->subMode) {
    case 0:
        CloseUp();
        // One leap or two, with even chances.
        w->count = Random01() <= 0.5f ? 2 : 1;
        tw->subMode = 1;
        [[fallthrough]];
    case 1:
        Request(w, 6);
        tw->subMode = 2;
        break;
    case 2:
        if (MotionOf(w).current != 7) break;
        Launch(tw, w, p != nullptr ? p->position : tw->position, kSlamPull);
        tw->subMode = 3;
        break;
    case 3:
        TurnTowardPlayer(tw, &w->body);
        if (FlyLeap(tw, w)) {
            CreateMurko6ShockRing(tw->position);
            Murko6SlamLanded = 1;
            tw->subMode = 4;
        }
        break;
    case 4:
        if (MotionOf(w).current != 0) break;
        // With a count of 2 the first landing leaves 1, pauses 30 passes and returns to step 1, so
        // the next launch aims afresh. The second leaves 0, and only then is the bomb dropped.
        if (--w->count <= 0) {
            DropMurko6Bomb();
            RestoreMurko6FightView();
            RequestBossAction(kMurko6Walk);
            tw->subMode = 6;
        } else {
            w->timer = 30;
            tw->subMode = 5;
        }
        break;
    case 5:
        if (--w->timer <= 0) tw->subMode = 1;
        break;
    default: break;
    }
}

void Murko6LeapToCentre(Task* task) {
    TaskWork* tw = task->work;
    Murko6BodyWork* w = Murko6Work(task);
    switch (tw->subMode) {
    case 0:
        Request(w, 6);
        tw->subMode = 1;
        break;
    case 1:
        if (MotionOf(w).current != 7) break;
        Launch(tw, w, CurrentMurkoKindRecord->arenaCentre, kLeapPull);
        tw->subMode = 2;
        break;
    case 2:
        if (w->velocity.y > 0.0f) TurnTowardPlayer(tw, &w->body);
        if (FlyLeap(tw, w)) tw->subMode = 3;
        break;
    case 3:
        if (MotionOf(w).current != 0) break;
        // The leap is a prelude: the action to run from the centre was put in BossFollowUpAction
        // beforehand.
        RequestBossAction(BossFollowUpAction);
        tw->subMode = 4;
        break;
    default: break;
    }
}

namespace {

// The rise (8) and the melt (9) share their curve.
void RiseOrMelt(Task* task, bool rise) {
    TaskWork* tw = task->work;
    Murko6BodyWork* w = Murko6Work(task);
    MurkoBodyWork* b = &w->body;
    MeltList* melt = Murko6Fight.melt;
    switch (tw->subMode) {
    case 0:
        FaceMurkoTowardPlayer(tw);
        b->meltCounter = 0.0f;
        if (melt != nullptr) melt->state = 1;
        if (rise) Request(w, 0);
        tw->subMode = 1;
        break;
    case 1:
        if (MotionOf(w).current != 0) break;
        b->flagsB = kMurkoMelting | kMurkoDrawLiquid | kMurkoDrawBody;
        b->bodyScale = {0.0f, 0.0f, 0.0f};
        SetMurko6PartPattern(tw, 4);
        // The rise leaves this flag set; the melt clears it when it closes.
        if (rise) b->flagsA |= kMurkoTranslucent;
        tw->subMode = 2;
        break;
    case 2: {
        // The counter reaches 10000 after about 60 passes, and the square root turns it into 0 to
        // 1, fast at first: after 15 passes it is 2500 and f is already 0.5. Only the height is
        // scaled by it; the width stays full.
        b->meltCounter += 166.66667f;
        const float f = std::sqrt(b->meltCounter) * 0.01f;
        const float v = rise ? f : 1.0f - f;
        const float s = CurrentMurkoKindRecord->bodyScale;
        b->bodyScale = {s, s * v, s};
        PlaySound3D(rise ? 396 : 388, tw, 0, 0, 0);
        PlaySound3D(341, tw, 0, 0, 0);
        if (b->meltCounter >= 10000.0f) {
            if (rise) b->flagsB = kMurkoDrawLiquid;
            RequestBossAction(BossFollowUpAction);
            tw->subMode = 3;
        }
        break;
    }
    case kMurko6Closing:
        if (!rise) {
            b->bodyScale = {0.0f, 0.0f, 0.0f};
            b->flagsA &= static_cast<uint16_t>(~kMurkoTranslucent);
            b->flagsB = kMurkoDrawBody;
        }
        if (melt != nullptr) {
            melt->state = 4;
            WaterBodyExec(melt);
        }
        break;
    default: break;
    }
}

} // namespace

void Murko6Rise(Task* task) { RiseOrMelt(task, true); }
void Murko6Melt(Task* task) { RiseOrMelt(task, false); }

void Murko6Collapse(Task* task) {
    TaskWork* tw = task->work;
    Murko6BodyWork* w = Murko6Work(task);
    MurkoBodyWork* b = &w->body;
    switch (tw->subMode) {
    case 0:
        Request(w, 0);
        CreateMurkoChildTask(task, Murko6Drawing.outerNodes, 1.0f, 0.0f, 30);
        // The wait matches the 30 given to the child task for the outer nodes, before the body is
        // switched to its shape motion.
        w->timer = 30;
        tw->subMode = 1;
        break;
    case 1:
        if (--w->timer > 0) break;
        BossMotionStatus |= kBossMotionHold;
        b->flagsA |= kMurkoTranslucent;
        w->frame = 0.0f;
        b->flagsB = kMurko6DrawShape;
        RebuildMotion(task, w, Murko6Drawing.collapseMotions, 5, false);
        // This draw height and the translucent flag outlast the action: they stay through the
        // shock field until Murko6ReForm puts them back.
        CurrentMurkoKindRecord->drawHeight = 2.0f;
        tw->subMode = 2;
        break;
    case 2:
        // The collapse keeps its own frame count, one a pass from 0 to 179, while the motion
        // playback is on hold.
        w->frame += 1.0f;
        if (w->frame < 179.0f) break;
        RequestBossAction(kMurko6ShockField);
        b->flagsB = kMurkoDrawBody | kMurko6Collapsed;
        RebuildMotion(task, w, Murko6Drawing.collapsedMotions, 0, true);
        CreateMurkoChildTask(task, Murko6Drawing.innerNodes, 0.0f, 1.0f, 30);
        tw->subMode = 3;
        break;
    case kMurko6Closing: BossMotionStatus &= static_cast<uint8_t>(~kBossMotionHold); break;
    default: break;
    }
}

void Murko6ReForm(Task* task) {
    TaskWork* tw = task->work;
    Murko6BodyWork* w = Murko6Work(task);
    MurkoBodyWork* b = &w->body;
    switch (tw->subMode) {
    case 0:
        CreateMurkoChildTask(task, Murko6Drawing.innerNodes, 1.0f, 0.0f, 30);
        w->timer = 60;
        tw->subMode = 1;
        break;
    case 1:
        if (--w->timer > 0) break;
        b->flagsA |= kMurkoTranslucent;
        // The frames of the collapse are run backward, from 179 down to 0.
        w->frame = 179.0f;
        b->flagsB = kMurko6DrawShape;
        RebuildMotion(task, w, Murko6Drawing.collapseMotions, 5, false);
        CurrentMurkoKindRecord->drawHeight = 2.0f;
        BossMotionStatus |= kBossMotionHold;
        tw->subMode = 2;
        break;
    case 2:
        w->frame -= 1.0f;
        if (w->frame > 0.0f) break;
        RequestBossAction(kMurko6Walk);
        b->flagsB = kMurkoDrawBody;
        // Undoes what Murko6Collapse set up: table, draw height and translucency. Leaving one out
        // would carry the collapsed state into the walk.
        RebuildMotion(task, w, Murko6Drawing.motions, 0, true);
        CurrentMurkoKindRecord->drawHeight = 10.0f;
        CreateMurkoChildTask(task, Murko6Drawing.outerNodes, 0.0f, 1.0f, 30);
        b->flagsA &= static_cast<uint16_t>(~kMurkoTranslucent);
        tw->subMode = 3;
        break;
    case kMurko6Closing: BossMotionStatus &= static_cast<uint8_t>(~kBossMotionHold); break;
    default: break;
    }
}

namespace {

void SetMouthAlpha() {
    Murko6MouthOpen = std::clamp(Murko6MouthOpen, 0.0f, 1.0f);
    auto* m = Murko6Drawing.mouth != nullptr ? static_cast<Model*>(Murko6Drawing.mouth->model) : nullptr;
    // Only the top byte, the alpha, is replaced and the colour below it stays. An opening of 0.5
    // gives 127.
    if (m != nullptr && m->materialCount > 0)
        m->materials[0].diffuse = (m->materials[0].diffuse & 0x00FFFFFFu) |
                                  static_cast<uint32_t>(Murko6MouthOpen * 255.0f) << 24;
}

// A hit on the frozen shell: 1 point, or 2 from a strong attack.
void FrozenHit(Task* task, Murko6BodyWork* w) {
    TaskWork* tw = task->work;
    MurkoBodyWork* b = &w->body;
    // Cleared at once, so one strike costs hit points once.
    tw->flags &= static_cast<uint16_t>(~kMurko6Struck);
    PushMurko6Player();
    b->flagsB &= static_cast<uint16_t>(~kMurko6FrostShell);
    int damage = 1;
    // Only the player's first collision entry is read; with no player or no entry the damage stays
    // 1.
    if (const TaskWork* p = Player(); p != nullptr && p->collision != nullptr && p->collision->entryCount > 0 &&
                                      (p->collision->entries[0].damage & kDamageAttackMask) >= 2)
        damage = 2;
    b->hitPoints = Murko6HitPointsAfter(b->hitPoints, damage);
    StartRumblePulse(0, 7, 59, 6);
    PlaySound(386, tw, 0, 0);
    BossMotionStatus &= static_cast<uint8_t>(~kBossMotionHold);
    // On the last hit the body is no longer drawn, 50 shards fly and step 5 waits 180 passes
    // before the defeat. Otherwise steps 7 and 9 wait for motion 17 to begin and for motion 0 to
    // follow it.
    if (b->hitPoints <= 0.0f) {
        b->flagsB &= static_cast<uint16_t>(~kMurkoDrawBody);
        w->timer = 180;
        SpawnMurko6Shards(1, 50);
        tw->subMode = 5;
    } else {
        Request(w, 17);
        SpawnMurko6Shards(0, 40);
        tw->subMode = 7;
    }
}

void Defeated(Task* task, Murko6BodyWork* w) {
    TaskWork* tw = task->work;
    RequestBossAction(kMurko6Defeated);
    StageClear();
    if (CurrentCharacter == Character::Brakklod) {
        if (TaskWork* p = Player()) {
            const float ground = GetGroundHeightAt(p->position.x, 754.0f, p->position.z, nullptr);
            // He is lifted to the highest of his own height, the floor at 744 and the ground found
            // from 754, so the defeat cannot leave him below the floor.
            p->position.y = std::max({p->position.y, kMurko6Floor, ground});
        }
    }
    DestroyChildTasks(task);
    Murko6Fight.villain = Murko6Fight.ring = nullptr;
    Murko6Fight.hint = nullptr;
    tw->subMode = 6;
    (void)w;
}

} // namespace

void Murko6Frozen(Task* task) {
    TaskWork* tw = task->work;
    Murko6BodyWork* w = Murko6Work(task);
    MurkoBodyWork* b = &w->body;
    if (tw->subMode == kMurko6Closing) return;
    switch (tw->subMode) {
    case 0:
        SetMurko6PartPattern(tw, 5);
        Request(w, 16);
        Murko6MouthOpen = 0.0f;
        RequestPlayerAction(0, kRequestStop);
        tw->subMode = 1;
        break;
    case 1:
        // The shell appears only once the freezing motion has come to its hold.
        if (!(BossMotionStatus & kBossMotionHold)) break;
        b->flagsB |= kMurko6FrostShell;
        b->materialColour.r = -1.0f;
        if (CurrentCharacter == Character::Zibex && !Murko6HintActive) PlayVoice(177);
        tw->subMode = 2;
        break;
    case 2:
        // The mouth opens over about 30 passes and then stays open for up to 300. Strikes are
        // taken in both steps, but step 4, which closes it, does not test for them.
        Murko6MouthOpen += 1.0f / 30.0f;
        PlaySound3D(398, tw, 0, 0, 0);
        if (tw->flags & kMurko6Struck) {
            FrozenHit(task, w);
        } else if (Murko6MouthOpen >= 1.0f) {
            w->timer = kFrozenPasses;
            tw->subMode = 3;
        }
        break;
    case 3:
        if (tw->flags & kMurko6Struck) {
            FrozenHit(task, w);
        } else if (--w->timer <= 0) {
            BossMotionStatus &= static_cast<uint8_t>(~kBossMotionHold);
            PlaySound(401, tw, 0, 0);
            tw->subMode = 4;
        }
        break;
    case 4:
        Murko6MouthOpen -= 1.0f / 30.0f;
        if (Murko6MouthOpen <= 0.0f) {
            RequestBossAction(kMurko6Walk);
            b->flagsB &= static_cast<uint16_t>(~kMurko6FrostShell);
            b->materialColour.r = 0.0f;
            tw->subMode = 8;
        }
        break;
    case 5:
        if (--w->timer <= 0) Defeated(task, w);
        break;
    case 7:
        if (MotionOf(w).current == 17) tw->subMode = 9;
        break;
    case 9:
        if (MotionOf(w).current != 0) break;
        b->materialColour.r = 0.0f;
        RequestBossAction(kMurko6Walk);
        tw->subMode = 8;
        break;
    default: break;
    }
    // Runs after every step except the closing one, so the model's alpha follows Murko6MouthOpen.
    // Its clamp removes whatever the last step added beyond 0 or 1.
    SetMouthAlpha();
}

PlayerYaw Murko6CircleLegAngle(PlayerYaw bearing, int legsLeft) {
    return bearing.Turned((legsLeft & 1) ? 8192 : -8192);
}

void Murko6Circle(Task* task) {
    TaskWork* tw = task->work;
    Murko6BodyWork* w = Murko6Work(task);
    if (tw->subMode == kMurko6Closing) return;
    if (tw->subMode == 0) {
        // The side of each leg comes from this count: 4 and 2 turn by -45 degrees, 3 and 1 by +45.
        w->count = 4;
        Request(w, 37);
        tw->subMode = 1;
    }
    // The steps are plain ifs that run on into each other, so a new leg is set up and makes its
    // first move in the same pass.
    if (tw->subMode == 1) {
        const Vec3 d = Murko6CircleLegAngle(PlayerYaw(AngleToPlayer(&tw->position, 0)), w->count).Direction();
        w->legTarget = {tw->position.x + 150.0f * d.x, tw->position.y, tw->position.z + 150.0f * d.z};
        w->velocity = {0.8f * d.x, 0.0f, 0.8f * d.z};
        tw->subMode = 2;
    }
    if (tw->subMode != 2) return;
    TurnTowardPlayer(tw, &w->body);
    tw->position.x += w->velocity.x;
    tw->position.z += w->velocity.z;
    // The leg's target is fixed, so a leg that would end more than 180 from the centre is given up
    // after its first move and the boss walks instead. Otherwise a leg of 150 is done within 10 of
    // its target, after about 140 / 0.8 = 175 passes.
    bool end = HorizontalFromCentre(w->legTarget) > 180.0f;
    if (!end && GetDistanceXZ(&tw->position, &w->legTarget) <= 10.0f) {
        if (--w->count > 0)
            tw->subMode = 1;
        else
            end = true;
    }
    if (end) {
        RequestBossAction(kMurko6Walk);
        tw->subMode = 3;
    }
}

void Murko6FrogIdle(Task* task) {
    TaskWork* tw = task->work;
    Murko6BodyWork* w = Murko6Work(task);
    if (tw->subMode == 0) {
        Request(w, 0);
        tw->subMode = 1;
    } else if (tw->subMode == kMurko6Closing) {
        // The idle does not end by itself; when it is closed from elsewhere the boss goes on to
        // the walk.
        RequestBossAction(kMurko6Walk);
    }
}

void Murko6Lunge(Task* task) {
    TaskWork* tw = task->work;
    Murko6BodyWork* w = Murko6Work(task);
    if (tw->subMode == kMurko6Closing || tw->subMode > 1) return;
    if (tw->subMode == 0) {
        Request(w, 37);
        tw->subMode = 1;
    }
    TurnTowardPlayer(tw, &w->body);
    // The move goes against the angle in rotation.y, which Murko6SuctionPull takes as the body's
    // heading, so the body backs away while it turns toward the player. It ends more than 150 from
    // the centre, on the first pass if it starts out there.
    tw->position.x -= 0.8f * kvCos(tw->rotation.y);
    tw->position.z -= 0.8f * kvSin(tw->rotation.y);
    if (HorizontalFromCentre(tw->position) > 150.0f) {
        RequestBossAction(kMurko6Walk);
        tw->subMode = 2;
    }
}

void Murko6WaitPause(Task* task) {
    TaskWork* tw = task->work;
    if (tw->subMode == 0) {
        // Set once and then left alone: this action requests no successor, so the boss stays in it
        // until one is requested from elsewhere.
        Request(Murko6Work(task), 0);
        SetMurko6PartPattern(tw, 0);
        tw->subMode = 1;
    }
}
