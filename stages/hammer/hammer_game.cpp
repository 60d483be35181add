/*
 * Runs a timed game in which a ring of targets pops up to be struck with the hammer for points.
 * Each pass MachineStep takes the machine through set-up, waiting, a start delay, play and result
 * pages; a field machine then waits for another game, while a stage machine goes on to its end
 * step. The state lives in a HammerGame record held by the task and reachable through
 * HammerGameRecord. During play the targets move first, hits are tested next, and the collision
 * parts are placed last. Scores reach the save data through UpdateHammerRecords.
 */
#include <algorithm>
#include <new>

#include "core/flow/game_mode.h"
#include "core/flow/game_state.h"
#include "core/flow/main_loop.h"
#include "core/flow/save/save_file.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/task.h"
#include "events/event_runtime.h"
#include "events/scripts/event_ids.h"
#include "events/message_boxes.h"
#include "frontend/hud/counters.h"
#include "frontend/screens/result.h"
#include "objects/small_work_block.h"
#include "objects/common/save_point.h"
#include "objects/effects/effect_tasks.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/range_out.h"
#include "objects/spline_path.h"
#include "platform/kv/controller_ports.h"
#include "platform/kv/math.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"
#include "stages/hammer/hammer.h"

HammerGame* HammerGameRecord = nullptr;
// Best scores for the stage and the field, kept apart. Setting up a machine raises its own one to
// the first saved record if that is higher.
int32_t HammerHighScore = kHammerDefaultHighScore;
int32_t HammerFieldHighScore = kHammerDefaultHighScore;
int32_t HammerEndRequest = 0;

namespace {

// Indexed by a target's kind. kPenaltyKind must stay the index of the negative entry, because the
// penalty sound is chosen by kind but the flash by the sign of the points.
constexpr int32_t kKindPoints[3] = {500, 100, -200};
constexpr int32_t kPenaltyKind = 2;

constexpr uint8_t kCollisionKindPush = 4;
constexpr uint8_t kCollisionKindHit = 2;
constexpr int32_t kPartList = 2;
const CollisionEntry kMachineShape = {0, kShapeUprightCylinder, 0x27, 0x20, 0, {0, 0, 0}, 42.5f, 12.8f,
                                      0, 0, {0, 0, 0}};
// A target's two parts have the same size and place: the strike part pushes, while the hit part is
// the damageable one whose flags HammerCheckHits reads.
const CollisionEntry kStrikeShape = {0, kShapeUprightCylinder, 0x27, 0xE0, 0, {0, 0, 0}, 4.5f, 10.0f, 0, 0, {0, 0, 0}};
const CollisionEntry kHitShape = {0, kShapeUprightCylinder, 0x07, 0x20, kEntryDamageable, {0, 0, 0}, 4.5f, 10.0f,
                                  0, 0, {0, 0, 0}};

// The ring of targets, 45 degrees apart, in the machine's frame.
constexpr float kRing[kHammerTargets][2] = {{0, -20}, {14, -14}, {20, 0}, {14, 14},
                                            {0, 20},  {-14, 14}, {-20, 0}, {-14, -14}};

// A damped bounce into the shown pose, and straight back down.
constexpr float kRisingPose[] = {1, 30, 15, 30, 20, 30, 25, 30, 28, 30, -1};
constexpr float kSinkingPose[] = {30, 1, -1};
// Added to the pose counter each pass, so the sinking table is run through four times as fast as
// the rising one.
constexpr float kRiseStep = 2.0f, kSinkStep = 8.0f;

constexpr uint32_t kStartButton = 0x04;
constexpr float kPlayerSphere = 3.0f;
// 65536 / 3640 is about 18, so one bob takes 18 passes; at a factor of 0.9 a pass the swing is
// then down to about 15%.
constexpr int32_t kBobStep = 3640;
constexpr float kBobDamping = 0.9f;
constexpr float kStruckPoseStep = 2.0f;
constexpr float kStruckPoseStart = 30.0f;
constexpr int32_t kSparkleEvery = 10;
// Play goes on below zero: hidden targets stay down from zero on, and those already out get time
// to sink.
constexpr int32_t kPlayEndTime = -100;
constexpr float kScrollStep = 0.5f, kScrollEnd = 100.0f;
constexpr int32_t kFirstRewardScore = 2000, kSecondRewardScore = 3000;
constexpr int32_t kWinCounterMax = 127;

constexpr int32_t kStartSound = 13, kGoSound = 575, kStrikeSound = 571, kPenaltySound = 574;
constexpr int32_t kPopSoundGood = 573, kPopSoundOther = 572;

// The castle's rewards: the upgrade bit and the event that shows it.
constexpr uint16_t kFeatherUpgrade = 0x0100;    // second upgrade byte, bit 0
constexpr uint16_t kLongHammerUpgrade = 0x0080; // first upgrade byte, bit 7
constexpr int32_t kFeatherEvent = EventNumber(EventId::ItemWarriorFeather);
constexpr int32_t kLongHammerEvent = EventNumber(EventId::ItemLongHammer);

// Three 32-bit scores lie here, best first, four bytes each.
constexpr uint32_t kHammerTableOffset = SaveOffset::ThreeValues;


int32_t& HighScoreOf(bool field) { return field ? HammerFieldHighScore : HammerHighScore; }

// Writes the low byte first whatever the host's byte order, as GetHammerRecord expects: 2000
// (0x7D0) becomes D0 07 00 00.
void PutI32(uint32_t at, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) SaveBuffer.bytes[at + i] = static_cast<uint8_t>(u >> (8 * i));
}

// A save where the game keeps one: the story fields and mission play.
void RequestHammerSave() {
    if (GameMode == GameModeId::StoryField || GameMode == GameModeId::Mission) RequestSave();
}

// Left squared, so a caller compares it with a squared reach and needs no root.
float Distance2(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

float RandomUnit() { return Random01(); }

// A part runs no code of its own; PlaceParts moves it. The result is null when no task could be
// made and is stored as it is, so the code that uses parts has to test for null.
Task* CreatePart(const CollisionEntry* shape, uint8_t kind) {
    Task* t = CreateTask(kTaskWork, kPartList, NullFunction);
    if (t != nullptr && t->work != nullptr) InitCollision(t, shape, 1, kind);
    return t;
}

// The parts follow their targets and count for the collision every pass.
void PlaceParts(Task* task, HammerGame* g) {
    TaskWork* tw = task->work;
    RegisterCollision(tw);
    for (int i = 0; i < kHammerTargets; ++i) {
        HammerTarget& t = g->targets[i];
        // The offset turns about the upright axis with the machine. With c = 0 and s = 1, target 0
        // at (0, -20) lands at x -20, z 0.
        const Vec3 offset = HammerTargetOffset(i);
        const float c = kvCos(tw->rotation.y), s = kvSin(tw->rotation.y);
        const Vec3 at = {tw->position.x + offset.x * c + offset.z * s, tw->position.y + t.height,
              tw->position.z - offset.x * s + offset.z * c};
        for (Task* part : {t.strikePart, t.hitPart}) {
            if (part == nullptr || !IsTaskLive(part) || part->work == nullptr) continue;
            part->work->position = at;
            RegisterCollision(part->work);
        }
    }
}

void StartGame(HammerGame* g) {
    // Every target goes through Rearm on the first playing pass, and each one takes a tick of
    // gameTime there. With eight targets that pass costs 9 ticks, one for itself and eight for
    // them.
    for (HammerTarget& t : g->targets) t.state = HammerTargetState::Rearm;
    g->gameTime = kHammerGameTime;
    g->score = 0;
    g->timer = kHammerStartDelay;
    PlaySound(kStartSound, nullptr, 0, 0);
}

bool WantsStart(const TaskWork* tw) {
    // Matches SetUpMachine, which makes the targets' collision parts for Ryn alone; with another
    // character there would be nothing to hit.
    if (GetCurrentCharacter() != static_cast<uint32_t>(Character::Ryn)) return false;
    const PadState* pad = GamePortPointers[0];
    if (pad == nullptr || (pad->pressed & kStartButton) == 0) return false;
    const TaskWork* p = PlayerTaskWorks[0];
    if (p == nullptr) return false;
    const float reach = kPlayerSphere + kHammerMachineRadius;
    return Distance2(p->position, tw->position) < reach * reach;
}

// The record goes with the machine, and so do the board's view of it and
// the targets' collision parts (free tasks of their own).
void FreeHammerGame(Task* task) {
    if (HammerGame* g = HammerGameOf(task)) {
        for (HammerTarget& t : g->targets) {
            for (Task* part : {t.strikePart, t.hitPart})
                if (part != nullptr && IsTaskLive(part)) FreeTask(part);
            t.strikePart = t.hitPart = nullptr;
        }
    }
    // Has to come before the buffer is freed, while the record can still be looked up. If another
    // machine has put its own record here since, that one is left alone.
    if (HammerGameOf(task) == HammerGameRecord) HammerGameRecord = nullptr;
    FreeSmallWorkBuffer(task);
}

void SetUpMachine(Task* task, bool field) {
    TaskWork* tw = task->work;
    // Without small work there is nowhere to hang the record, so no memory is asked for; that case
    // and a failed allocation both remove the object.
    void* mem = task->smallWork != nullptr ? AllocMemoryZero(1, sizeof(HammerGame)) : nullptr;
    if (mem == nullptr) {
        KillObjectAndForget(task);
        return;
    }
    HammerGame* g = new (mem) HammerGame{};
    SetSmallWorkRecord(task, g);
    HammerGameRecord = g;
    task->display = DrawHammerMachine;
    task->destructor = field ? HammerFieldEnd : FreeHammerGame;
    InitCollision(task, &kMachineShape, 1, kCollisionKindPush);
    g->boardPosition = {tw->position.x, tw->position.y + kHammerBoardHeight, tw->position.z};
    g->boardRotation[0] = tw->rotation.x;
    g->boardRotation[1] = tw->rotation.y;
    g->boardRotation[2] = tw->rotation.z;
    g->resultPage = kHammerNoPage;
    g->field = field ? 1 : 0;
    for (HammerTarget& t : g->targets) t.height = kHammerTargetDown;
    if (GetCurrentCharacter() == static_cast<uint32_t>(Character::Ryn)) {
        for (HammerTarget& t : g->targets) {
            t.strikePart = CreatePart(&kStrikeShape, kCollisionKindPush);
            t.hitPart = CreatePart(&kHitShape, kCollisionKindHit);
        }
    }
    int32_t& high = HighScoreOf(field);
    high = std::max(high, GetHammerRecord(0));
    tw->mode = HammerMachineMode::Waiting;
}

void MachineStep(Task* task, bool field) {
    TaskWork* tw = task->work;
    if (tw->mode == HammerMachineMode::Start) {
        SetUpMachine(task, field);
        // Set-up may have removed the task, so this is checked before its record is read.
        // Otherwise the mode is now Waiting, and the switch below handles it in the same pass.
        if (!IsTaskLive(task) || task->exec == DestroyTask) return;
    }
    HammerGame* g = HammerGameOf(task);
    if (g == nullptr) return;
    switch (tw->mode) {
    case HammerMachineMode::Waiting:
        if (WantsStart(tw)) {
            StartGame(g);
            tw->mode = HammerMachineMode::Ready;
        }
        break;
    case HammerMachineMode::Ready:
        // The timer is read before it is lowered: a delay of n lets n passes go by and starts play
        // on the next one, when it reads 0.
        if (g->timer-- < 1) {
            tw->mode = HammerMachineMode::Playing;
            PlaySound(kGoSound, nullptr, 0, 0);
            for (int k = 0; k < 3; ++k) HammerResultCounters[k] = {0, kKindPoints[k]};
        }
        break;
    case HammerMachineMode::Playing:
        HammerTargetsStep(task, field);
        HammerCheckHits(task);
        break;
    case HammerMachineMode::Results: HammerResultsStep(task, field); break;
    case HammerMachineMode::End:
        if (!field) HammerEndStep(task);
        break;
    default:
        KillObjectAndForget(task);
        // Leaves before the parts are placed, since the object has just been removed.
        return;
    }
    if (g->pageBlank > 0) --g->pageBlank;
    PlaceParts(task, g);
    // Draws only when no logic passes are left, so once however many passes the frame runs.
    if (LogicPassesLeft == 0) DrawHammerMachine(task);
}

void BreakTarget(const HammerTarget& t) {
    if (t.strikePart == nullptr || t.strikePart->work == nullptr) return;
    // A few shards thrown up and out from where the target stood.
    const Vec3 at = t.strikePart->work->position;
    for (int i = 0; i < 4; ++i) {
        // Puts one shard in each quarter turn: for i = 2 and a draw of 0.5 the angle is 0x8000 +
        // 0x2000 = 0xA000.
        const Angle a = i * 0x4000 + static_cast<Angle>(RandomUnit() * 0x4000);
        const Vec3 v{kvCos(a) * 0.6f, 1.0f + RandomUnit() * 0.5f, kvSin(a) * 0.6f};
        SpawnSpriteFxTumbleG(&at, &v, 1.0f);
    }
}

// Advances one target by one pass. The usual round is Rearm, Hidden, Rising, Up, Sinking and back
// to Rearm; HammerCheckHits breaks into it with Struck, which leads back to Rearm too.
void StepTarget(HammerGame* g, HammerTarget& t) {
    switch (t.state) {
    case HammerTargetState::Rearm:
        --g->gameTime;
        // Wait and kind come from separate draws: 0.25 here waits 60 + 150 = 210, and 0.5 for the
        // kind gives 1.5, cut to kind 1 and worth 100.
        t.timer = 60 + static_cast<int32_t>(RandomUnit() * 600.0f);
        t.kind = static_cast<int8_t>(RandomUnit() * 3.0f);
        t.height = kHammerTargetDown;
        t.poseCounter = 0.0f;
        t.points = kKindPoints[t.kind];
        t.state = HammerTargetState::Hidden;
        break;
    case HammerTargetState::Hidden:
        // Once the time is up nothing new rises, and the wait is no longer counted down.
        if (g->gameTime <= 0) break;
        if (t.timer-- < 1) {
            t.state = HammerTargetState::Rising;
            t.speed = 1.2f + RandomUnit() * 0.1f;
            PlaySound(t.kind == 0 ? kPopSoundGood : kPopSoundOther, nullptr, 0, 0);
        }
        break;
    case HammerTargetState::Rising:
        t.height += t.speed;
        t.poseFrame = InterpolateTable(kRisingPose, t.poseCounter + 1.0f);
        t.poseCounter += kRiseStep;
        if (t.height >= kHammerTargetUp) {
            t.height = kHammerTargetUp;
            t.timer = static_cast<int32_t>(RandomUnit() * 60.0f);
            t.state = HammerTargetState::Up;
        }
        break;
    case HammerTargetState::Up:
        t.bobAngle = (t.bobAngle + kBobStep) & 0xFFFF; // a turn is 16 bits; the castle's machine runs for hours
        // While the target is up, speed is the width of the bob and not a rate of climb; it
        // shrinks each pass, so the target settles at its raised height.
        t.speed *= kBobDamping;
        t.height = kHammerTargetUp + kvCos(t.bobAngle) * t.speed;
        // The counter runs on from Rising, so the bounce of the pose carries on while the target
        // bobs.
        t.poseFrame = InterpolateTable(kRisingPose, t.poseCounter + 1.0f);
        t.poseCounter += kRiseStep;
        if (t.timer-- < 1) {
            t.state = HammerTargetState::Sinking;
            t.poseCounter = 0.0f;
            t.speed = 1.2f + RandomUnit() * 0.1f;
        }
        break;
    case HammerTargetState::Sinking:
        t.height -= t.speed;
        t.poseFrame = InterpolateTable(kSinkingPose, t.poseCounter + 1.0f);
        t.poseCounter += kSinkStep;
        if (t.height < kHammerTargetDown) t.state = HammerTargetState::Rearm;
        break;
    case HammerTargetState::Struck:
        t.poseFrame += kStruckPoseStep;
        // HammerCheckHits sets the timer to 0, so a sprite flies off on the 10th struck pass, the
        // 20th and so on.
        if (++t.timer % kSparkleEvery == 0 && t.hitPart != nullptr && t.hitPart->work != nullptr) {
            const Vec3 up{0.0f, 0.5f, 0.0f};
            SpawnSpriteFxTumbleG(&t.hitPart->work->position, &up, 1.0f);
        }
        if (t.poseFrame > HammerHitMotionEnd(t.kind)) {
            t.state = HammerTargetState::Rearm;
            // The strike part still stands at the struck height here, because Rearm lowers the
            // target only on the next pass.
            BreakTarget(t);
        }
        break;
    case HammerTargetState::Falling:
        t.height -= t.speed;
        if (t.height < kHammerTargetDown) t.state = HammerTargetState::Rearm;
        break;
    default: break;
    }
}

// The castle's rewards are judged once, when the time is up.
void JudgeReward(HammerGame* g) {
    g->rewardDue = HammerReward::None;
    // The open flag decides which reward can be won: without it a score of 3500 still earns only
    // the feather, and with it only the long hammer is tried, from 3000 up.
    if (!GetEventFlag(kHammerSecondRewardOpenFlag)) {
        if (g->score >= kFirstRewardScore && !GetEventFlag(kHammerFeatherFlag))
            g->rewardDue = HammerReward::WarriorFeather;
    } else if (g->score >= kSecondRewardScore && !GetEventFlag(kHammerLongHammerFlag)) {
        g->rewardDue = HammerReward::LongHammer;
    }
    // Remembers whether this machine switched the player's input off, so that RestoreInput does
    // not hand back input that was already off before.
    g->inputTaken = 0;
    if (g->rewardDue != HammerReward::None && PlayerInputFlags[0] != 0) {
        ClearPlayerInputFlag(0);
        g->inputTaken = 1;
    }
}

void RestoreInput(HammerGame* g) {
    if (g->inputTaken == 0) return;
    SetPlayerInputFlag(0);
    g->inputTaken = 0;
}

// A page stays up while the timer runs; HammerResultsStep moves on only once it has reached zero.
void ShowPage(HammerGame* g, uint8_t page) {
    g->resultPage = page;
    g->timer = kHammerPageTime;
}

void TestHighScore(HammerGame* g, bool field) {
    int32_t& high = HighScoreOf(field);
    if (g->score <= high) return;
    high = g->score;
    ShowPage(g, HammerResultPage::HighScore);
}

void GiveReward(HammerGame* g) {
    // Input comes back before the event starts. The event flags set below keep JudgeReward from
    // granting the same reward again.
    RestoreInput(g);
    PlayerWork* pw = PlayerWorks[0];
    switch (g->rewardDue) {
    case HammerReward::WarriorFeather:
        SetEventFlag(kHammerFeatherFlag);
        if (pw != nullptr) pw->upgradeBits |= kFeatherUpgrade;
        AbortMessage();
        EV_LoadEvent(kFeatherEvent);
        EV_StartEvent();
        break;
    case HammerReward::LongHammer:
        SetEventFlag(kHammerLongHammerFlag);
        if (pw != nullptr) pw->upgradeBits |= kLongHammerUpgrade;
        AbortMessage();
        EV_LoadEvent(kLongHammerEvent);
        EV_StartEvent();
        RequestHammerSave();
        break;
    default: break;
    }
}

void CountWin() {
    const uint32_t c = GetCurrentCharacter();
    if (c >= static_cast<uint32_t>(kCharacterCount)) return;
    // A win counts for the level the machine stands in and for the hammer game's own level; each
    // count stops at 127.
    for (int level : {static_cast<int>(CurrentLevel), static_cast<int>(Level::HammerGame)}) {
        if (level < 0 || level >= kLevelCount) continue;
        uint8_t& n = StageClearCounts[c][level];
        n = static_cast<uint8_t>(std::min<int32_t>(n + 1, kWinCounterMax));
    }
}

// Handles one result step per call. With 2500 points and a reward due, step 0 counts the win, step
// 1 congratulates, step 2 shows the reward page, and step 3 gives the reward and files the score.
// Below 2000, step 0 shows the game-over page instead. A step that shows no page takes a single
// pass.
void FieldResultPage(Task* task, HammerGame* g) {
    switch (g->resultStep) {
    case 0:
        if (g->score < kFirstRewardScore) {
            ShowPage(g, HammerResultPage::GameOver);
        } else {
            CountWin();
        }
        break;
    case 1:
        if (g->score >= kFirstRewardScore) {
            ShowPage(g, HammerResultPage::Congratulations);
            SetEventFlag(kHammerCongratulatedFlag);
        }
        break;
    case 2:
        if (g->rewardDue != HammerReward::None) ShowPage(g, HammerResultPage::Reward);
        break;
    case 3:
        GiveReward(g);
        TestHighScore(g, true);
        UpdateHammerRecords(true);
        break;
    default: task->work->mode = HammerMachineMode::Waiting; break;
    }
}

void StageResultPage(Task* task, HammerGame* g) {
    switch (g->resultStep) {
    case 0:
        // Mirrors the test in TestHighScore: a tie or less gets the game-over page, while a new
        // best passes on to the page of step 3, so a game shows one or the other.
        if (g->score <= HammerHighScore) ShowPage(g, HammerResultPage::GameOver);
        break;
    case 1:
    case 2: break;
    case 3: TestHighScore(g, false); break;
    default:
        task->work->mode = HammerMachineMode::End;
        g->endStep = 0;
        break;
    }
}

} // namespace

// The index wraps, so 8 gives target 0 again. The diagonals use 14, close to 20 / sqrt(2), which
// keeps the ring round.
Vec3 HammerTargetOffset(int i) { return {kRing[i & 7][0], 0.0f, kRing[i & 7][1]}; }

// Expects i from 0 to 2 and does not check it.
int32_t GetHammerRecord(int i) {
    const uint32_t at = kHammerTableOffset + 4 * static_cast<uint32_t>(i);
    uint32_t u = 0;
    for (int b = 0; b < 4; ++b) u |= static_cast<uint32_t>(SaveBuffer.bytes[at + b]) << (8 * b);
    return static_cast<int32_t>(u);
}

void MinigameMoguraMain(Task* task) { MachineStep(task, false); }
void MinigameMoguraFieldMain(Task* task) { MachineStep(task, true); }

void HammerFieldEnd(Task* task) {
    // Input has to be handed back first, because inputTaken lives in the record that
    // FreeHammerGame releases. A machine removed during its result pages would otherwise leave the
    // player without control.
    if (HammerGame* g = HammerGameOf(task)) RestoreInput(g);
    FreeHammerGame(task);
    if (GameMode == GameModeId::Mission) RequestSave();
}

void HammerTargetsStep(Task* task, bool field) {
    HammerGame* g = HammerGameOf(task);
    if (g == nullptr) return;
    if (g->gameTime < kPlayEndTime) {
        task->work->mode = HammerMachineMode::Results;
        g->timer = 0;
        g->resultStep = 0;
        if (field) JudgeReward(g);
        return;
    }
    --g->gameTime;
    for (HammerTarget& t : g->targets) StepTarget(g, t);
}

void HammerCheckHits(Task* task) {
    HammerGame* g = HammerGameOf(task);
    if (g == nullptr) return;
    for (HammerTarget& t : g->targets) {
        const Task* hit = t.hitPart;
        if (hit == nullptr || hit->work == nullptr || (hit->work->flags & kWorkDamaged) == 0) continue;
        // Relies on the order of the states, from Rising to Sinking. A target already struck falls
        // outside the range, so its motion is not started again.
        if (t.state >= HammerTargetState::Rising && t.state <= HammerTargetState::Sinking) {
            if (t.strikePart != nullptr) CreateExplosionEffectAt(t.strikePart, 1.0f);
            t.state = HammerTargetState::Struck;
            t.timer = 0;
            t.poseFrame = kStruckPoseStart;
            PlaySound(kStrikeSound, nullptr, 0, 0);
            if (t.kind == kPenaltyKind) PlaySound3D(kPenaltySound, task, 1, 0, 60);
        }
        if (t.points != 0 && t.kind >= 0 && t.kind < 3) ++HammerResultCounters[t.kind].hits;
        // A penalty cannot take the score below zero: 100 - 200 gives 0.
        g->score = std::max(g->score + t.points, 0);
        if (t.points < 0) g->penaltyFlash = 2;
        // Makes a target pay once per round even if its damaged flag stays up; Rearm sets the
        // points again.
        t.points = 0;
    }
}

void HammerResultsStep(Task* task, bool field) {
    HammerGame* g = HammerGameOf(task);
    if (g == nullptr) return;
    if (g->timer > 0) {
        --g->timer;
        g->scrollPhase += kScrollStep;
        if (g->scrollPhase >= kScrollEnd) g->scrollPhase = 0.0f;
        return;
    }
    // Reached only when the timer has run out. The old page comes down first, so a step that shows
    // none leaves no page up.
    g->resultPage = kHammerNoPage;
    if (field) {
        FieldResultPage(task, g);
    } else {
        StageResultPage(task, g);
    }
    g->scrollPhase = 0.0f;
    ++g->resultStep;
    StopStageTimer();
}

void HammerMinigameRequestEnd() { HammerEndRequest = 1; }

// Inserts the score into the best-first table: 2500 against 3000, 2000, 1000 gives 3000, 2500,
// 2000. A tie goes below the equal entry, or is dropped if that entry is the last. Only SaveBuffer
// changes; no save is requested here.
void UpdateHammerRecords(bool field) {
    const HammerGame* g = HammerGameRecord;
    if (g == nullptr) return;
    int32_t table[3] = {GetHammerRecord(0), GetHammerRecord(1), GetHammerRecord(2)};
    for (int i = 0; i < 3; ++i) {
        if (g->score > table[i]) {
            for (int j = 2; j > i; --j) table[j] = table[j - 1];
            table[i] = g->score;
            break;
        }
    }
    for (int i = 0; i < 3; ++i) PutI32(kHammerTableOffset + 4 * static_cast<uint32_t>(i), table[i]);
    // The score is held at zero or more during play, so the unsigned cast keeps its value.
    if (!field) AddResultPoints(static_cast<uint32_t>(g->score));
}

HammerGame* HammerGameOf(Task* machine) {
    return SmallWorkRecord<HammerGame>(machine);
}
