// The flagship: scenery in the first flight; in the second it fights on the
// boss rail with six turrets, a hatch that opens over its main cannon and a
// weak point under the hatch that six hits destroy.
#include "bosses/common/life_gauge.h"
#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/draw/scene_state.h"
#include "core/draw/stage_fog.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/ids.h"
#include "core/level_state.h"
#include "core/math/game_math.h"
#include "enemies/base/enemy_base.h"
#include "objects/effects/sprite_spawners.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"
#include "stages/nimbrel/nimbrel.h"
#include "stages/nimbrel/stage_models.h"

namespace {

namespace FlagshipMode {
// The fight loops through ClosedWait, HatchOpening, Firing and HatchClosing until the life is
// gone, then runs Exploding, Sinking, Sunk and Done. Hidden is imposed from outside this order by
// the stage mode.
enum : int8_t {
    Start = 0, Cruising = 1, OpeningPause = 2, HatchOpening = 3, Firing = 4, HatchClosing = 8, ClosedWait = 9,
    Exploding = 10, Sinking = 11, Hidden = 12, Sunk = 13, Done = 14,
};
}

constexpr float kLife = 6.0f;
// Counted in fightTimer steps, the same timer that decides the bonus.
constexpr int32_t kFightTimeout = 5400;
constexpr uint8_t kHitFlash = 20;
constexpr float kHatchOpen = 29.0f;
constexpr Vec3 kWreckPoint = {0.0f, -324.0f, -1964.0f};
constexpr Vec3 kWeakPoint = {0.0f, -324.0f, -1964.0f};
constexpr Vec3 kCannonMuzzle = {0.0f, -324.0f, -1849.0f};
// Three mirrored pairs, left and right of the keel. The factor 0.5 matches the scale at which
// DrawShip draws the hull during the fight, so a change to one needs the other.
constexpr Vec3 kTurretPlaces[6] = {
    {69.5f * 0.5f, 133.0f * 0.5f, -1529.8f * 0.5f},   {-69.5f * 0.5f, 133.0f * 0.5f, -1529.8f * 0.5f},
    {331.1f * 0.5f, -156.9f * 0.5f, -1118.0f * 0.5f}, {-331.1f * 0.5f, -156.9f * 0.5f, -1118.0f * 0.5f},
    {647.3f * 0.5f, -699.9f * 0.5f, -330.4f * 0.5f},  {-647.3f * 0.5f, -699.9f * 0.5f, -330.4f * 0.5f},
};
constexpr float kTurretFireRange2 = 49000000.0f;  // 7000 units

// One counter shared by the ship and its parts, each in its own task work. For the ship it means
// something different in each mode, so every mode change that relies on it has to set it.
int16_t& Countdown(TaskWork* tw) { return tw->spareHalf; }
float& PropellerFrame(TaskWork* tw) { return tw->workFloatA; }
float& HatchFrame(TaskWork* tw) { return tw->workFloatB; }
uint8_t& HitFlash(TaskWork* tw) { return tw->spareByteA; }
uint8_t& Destroyed(TaskWork* tw) { return tw->spareByteB; }

Vec3 Add(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

// Turns a point given in the ship's own axes by the ship's angles and adds its position, so that
// parts stay attached when it turns.
Vec3 LocalPoint(const TaskWork* ship, Vec3 local) {
    return Add(ship->position, NimbrelTurn(local, ship->rotation.x, ship->rotation.y, ship->rotation.z));
}

// The collision entry of a part; 0x0C keeps it out of every check.
CollisionEntry PartSphere(float radius, bool hurtsAircraft) {
    CollisionEntry e{};
    e.shape = kShapeSphere;
    e.flags = kEntryDamageable;
    e.damage = hurtsAircraft ? 0x20 | 1 : 0;
    e.a = radius;
    return e;
}

void Spark(const Vec3& p, float size) { SpawnSpriteFxStatic(&p, size); }

// ---- drawing ----

void DrawShip(Task* t, bool fight) {
    if (LogicPassesLeft != 0) return;
    TaskWork* tw = t->work;
    const NimbrelStageModels& m = NimbrelModels;
    if (m.flagshipHull == nullptr) return;
    FogOff();
    SetTexlist(m.texlists[0]);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateXYZ(nullptr, tw->rotation.x, tw->rotation.y, 0);
    // The fight draws the ship at half size. The attribute masks saved here must be restored by
    // the matching block below, or the change would leak into later drawing.
    if (fight) {
        kvScale(nullptr, 0.5f, 0.5f, 0.5f);
        SaveAttrMasks();
        SetAttrMaskBits(0, 0x100000);
        if (HitFlash(tw) > 0) {
            SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
            SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
            SetMaterial(0.0f, 1.0f, 1.0f, 1.0f);
        }
    }
    DrawAction(m.flagshipHull, HatchFrame(tw));
    if (m.flagshipPropeller) DrawAction(m.flagshipPropeller, PropellerFrame(tw));
    if (fight) {
        ResetMaterial();
        RestoreAttrMasks();
    }
    kvPopMatrix1();
}

void IdleDisplay(Task* t) { DrawShip(t, false); }
void FightDisplay(Task* t) { DrawShip(t, true); }
void Draw(Task* t) {
    if (t->display) t->display(t);
}

// Advances the fight timer and, past 5400, ends the fight by emptying the life. No bonus is paid
// on this path, because only the weak point's last hit pays it. Callers follow it with a mode test
// where they would otherwise overwrite Exploding.
void TimeoutCheck(TaskWork* tw) {
    NimbrelStageState& s = NimbrelStage;
    ++s.fightTimer;
    if (s.fightTimer > kFightTimeout) {
        BossHitPoints = 0.0f;
        tw->mode = FlagshipMode::Exploding;
    }
}

// Run last in the fighting modes, so that Exploding wins over a mode chosen earlier in the same
// step. It also starts the 360-step countdown, which the timeout alone does not set.
void DamageStep(TaskWork* tw) {
    if (HitFlash(tw) > 0) --HitFlash(tw);
    if (BossHitPoints <= 0.0f) {
        // Tells the turrets to stop fighting; they read it from the ship's work.
        Destroyed(tw) = 1;
        Countdown(tw) = 360;
        tw->mode = FlagshipMode::Exploding;
    }
}

void EngineSound(TaskWork* tw) {
    PlaySound3D(713, tw, 1, 0, 10);
    const int32_t f = NimbrelStage.stageFrame;
    // Louder while the stage frame is between 3001 and 4299, and in NimbrelB between 7001 and 8999
    // as well.
    const bool loud = (f >= 3001 && f <= 4299) || (CurrentLevel == Level::NimbrelB && f >= 7001 && f <= 8999);
    SetSoundVolumeByOwner(tw, loud ? 64 : 32);
}

void Smoke(const TaskWork* tw, float size) {
    const Vec3 p = Add(tw->position, kWreckPoint);
    const Vec3 v = {0.0f, 8.0f, 0.0f};
    SpawnSpriteFxSpin(&p, &v, size);
}

// ---- parts ----

Task* Ship(Task* part) { return part->parent; }

// Takes the hits that lower the ship's life. It runs as a child after the ship's own step, so the
// ship notices an empty life on its next step.
void NimbrelFlagshipWeakPoint(Task* t) {
    TaskWork* tw = t->work;
    Task* ship = Ship(t);
    TaskWork* sw = ship->work;
    if (tw->mode == 0) {
        t->destructor = NullFunction;
        AllocEnemyWork(t, tw);
        const CollisionEntry e = PartSphere(70.0f, false);
        InitCollision(t, &e, 1, 2);
        tw->mode = 1;
    }
    tw->position = LocalPoint(sw, kWeakPoint);
    // After a hit, further hits are discarded for 20 steps, so a burst of shots costs one point of
    // life.
    if (HitFlash(tw) > 0) {
        tw->flags &= ~kWorkDamaged;
        --HitFlash(tw);
        return;
    }
    if (tw->flags & kWorkDamaged) {
        tw->flags &= ~kWorkDamaged;
        HitFlash(tw) = kHitFlash;
        // The ship has its own flash counter, which changes its material in DrawShip and is
        // lowered in DamageStep.
        HitFlash(sw) = kHitFlash;
        AddNimbrelScore(100, tw);
        NimbrelReleaseLock(t);
        PlaySoundEx(711, nullptr, 0, 0, 120, tw);
        Spark({tw->position.x, tw->position.y, tw->position.z - 115.0f}, 3.0f);
        BossHitPoints -= 1.0f;
        if (BossHitPoints <= 0.0f) {
            PlaySoundEx(721, nullptr, 0, 0, 120, tw);
            FreeTask(t);
            // Paid by the hit that empties the life, using the timer as it stands at that moment.
            AddNimbrelFlagshipBonus(NimbrelStage.fightTimer);
        }
        return;
    }
    const int8_t m = sw->mode;
    if (tw->collision && tw->collision->entries) {
        // The hatch has to be at least partly in motion or open for a hit to land. In the other
        // modes the entry is masked out, the lock is released and a pending hit is dropped.
        if (m == FlagshipMode::HatchOpening || m == FlagshipMode::Firing || m == FlagshipMode::HatchClosing) {
            tw->collision->entries[0].flags &= ~0x0Cu;
            RegisterCollision(tw);
        } else {
            tw->collision->entries[0].flags |= 0x0Cu;
            NimbrelReleaseLock(t);
            tw->flags &= ~kWorkDamaged;
        }
    }
}

void DrawShell(Task* t) {
    if (LogicPassesLeft != 0 || NimbrelModels.turretShell == nullptr) return;
    const TaskWork* tw = t->work;
    SetTexlist(NimbrelModels.texlists[0]);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateXYZ(nullptr, tw->rotation.x, tw->rotation.y, 0);
    kvScale(nullptr, 1.0f, 1.0f, -1.0f);
    DrawAction(NimbrelModels.turretShell, tw->workFloatA);
    kvPopMatrix1();
}

// Aims at the player once, on its first run, and then flies straight. It starts moving on the
// second run and covers up to 7200 units, 240 steps of 30.
void NimbrelFlagshipShell(Task* t) {
    TaskWork* tw = t->work;
    switch (tw->mode) {
    case 0: {
        const CollisionEntry e = PartSphere(30.0f, true);
        InitCollision(t, &e, 1, 3);
        if (const TaskWork* p0 = PlayerTaskWorks[0]) {
            const Vec3 d = {p0->position.x - tw->position.x, p0->position.y - tw->position.y,
                            p0->position.z - tw->position.z};
            NimbrelAnglesToward(d, &tw->rotation.x, &tw->rotation.y);
            tw->scale = NimbrelTurn({0.0f, 0.0f, 30.0f}, tw->rotation.x, tw->rotation.y, 0);
        }
        Countdown(tw) = 240;
        t->display = DrawShell;
        tw->mode = 1;
        break;
    }
    case 1:
        DrawShell(t);
        // The animation frame runs up to 60 and then returns to 0.
        tw->workFloatA = tw->workFloatA + 1.0f > 60.0f ? 0.0f : tw->workFloatA + 1.0f;
        tw->position = Add(tw->position, tw->scale);
        // Mode 4 has no case of its own; the default branch frees the shell on the next run.
        if (--Countdown(tw) < 1) tw->mode = 4;
        if (tw->flags & kWorkDamaged) {
            NimbrelReleaseLock(t);
            AddNimbrelScore(5, tw);
            Spark(tw->position, 3.0f);
            PlaySound(711, nullptr, 0, 0);
            tw->mode = 4;
        }
        RegisterCollision(tw);
        break;
    default:
        FreeTask(t);
        break;
    }
}

void DrawTurret(Task* t) {
    if (LogicPassesLeft != 0 || NimbrelModels.flagshipTurret == nullptr) return;
    const TaskWork* tw = t->work;
    SetTexlist(NimbrelModels.texlists[0]);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    DrawObjectCulled(NimbrelModels.flagshipTurret, 1.0f);
    kvPopMatrix1();
}

// Work word A: the place index; workWordB: hits left.
void NimbrelFlagshipTurret(Task* t) {
    TaskWork* tw = t->work;
    TaskWork* sw = Ship(t)->work;
    // Recomputed on each run so the turret follows the ship; the remainder keeps the index inside
    // the table.
    tw->position = LocalPoint(sw, kTurretPlaces[tw->workWordA % 6]);
    switch (tw->mode) {
    case 0: {
        // A single hit is enough to destroy a turret.
        tw->workWordB = 1;
        Countdown(tw) = 0;
        AllocEnemyWork(t, tw);
        const CollisionEntry e = PartSphere(20.0f, false);
        InitCollision(t, &e, 1, 2);
        t->display = DrawTurret;
        tw->mode = 1;
        break;
    }
    case 1:
        DrawTurret(t);
        // Leaves the switch, not the function, so shells already in the air are still run below.
        if (Destroyed(sw)) {
            tw->mode = 2;
            break;
        }
        if (tw->flags & kWorkDamaged) {
            tw->flags &= ~kWorkDamaged;
            --tw->workWordB;
            NimbrelReleaseLock(t);
            AddNimbrelScore(50, tw);
            CountNimbrelKill();
            Spark(tw->position, 3.0f);
            if (tw->workWordB == 0) {
                tw->mode = 3;
                break;
            }
        }
        // Despite its name, vulnerable is used here as leave to fire: the ship sets it to 1 while
        // the hatch is closed or moving and to 0 while the main cannon fires. The range is
        // measured from the camera, not from the aircraft.
        if (IsPositionOnScreen(tw) && Countdown(tw) == 0 && NimbrelStage.vulnerable == 1 && CameraView &&
            DistanceSquared3(&tw->position, &CameraView->position) < kTurretFireRange2) {
            PlaySound(714, nullptr, 0, 0);
            // The shell aims from its position on its first run, so the position must be set
            // before that.
            if (Task* shell = CreateChildTask(kTaskWork, NimbrelFlagshipShell, t)) shell->work->position = tw->position;
            // Waits 120 steps plus a random share of 80. A random value of 16384 gives -40 inside
            // the cast, so 160 steps.
            Countdown(tw) = static_cast<int16_t>(120 - static_cast<int32_t>(static_cast<float>(crt_rand()) * -80.0f / 32768.0f));
        } else if (Countdown(tw) > 0) {
            --Countdown(tw);
        }
        RegisterCollision(tw);
        break;
    // The ship is lost but this turret was not hit: it is still drawn and no longer fires or
    // registers a collision.
    case 2:
        DrawTurret(t);
        break;
    // A destroyed turret stays on the ship and smokes at fight timer values divisible by 4.
    case 3:
        DrawTurret(t);
        if ((NimbrelStage.fightTimer & 3) == 0) {
            const Vec3 v = {0.0f, 6.0f, 0.0f};
            SpawnSpriteFxSpin(&tw->position, &v, 9.0f);
        }
        break;
    default:
        FreeTask(t);
        return;
    }
    RunChildTasks(t);
}

void DrawBlast(Task* t) {
    if (LogicPassesLeft != 0 || NimbrelModels.flagshipBlast == nullptr) return;
    const TaskWork* sw = Ship(t)->work;
    SetTexlist(NimbrelModels.texlists[0]);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, sw->position.x, sw->position.y, sw->position.z);
    kvScale(nullptr, 0.5f, 0.5f, 0.5f);
    // Applied after the half scale, so the real offset is 0, -324, -1849, the same point as
    // kCannonMuzzle.
    kvTranslate(nullptr, 0.0f, -648.0f, -3698.0f);
    DrawAction(NimbrelModels.flagshipBlast, t->work->workFloatA);
    kvPopMatrix1();
}

void NimbrelFlagshipBlast(Task* t) {
    t->display = DrawBlast;
    DrawBlast(t);
    // Half a frame per step, until the frame passes 99.
    t->work->workFloatA += 0.5f;
    if (t->work->workFloatA > 99.0f) FreeTask(t);
}

// Work A, B, scale: the offset from the flagship.
void NimbrelFlagshipCannonShot(Task* t) {
    TaskWork* tw = t->work;
    if (tw->mode == 0) {
        CollisionEntry e = PartSphere(35.0f, true);
        InitCollision(t, &e, 1, 2);
        if (tw->collision) SetCollisionRadius(tw->collision, 180.0f);
        // The scale fields hold an offset from the ship, not a velocity, so the shot moves along
        // with the ship as well as forward.
        tw->scale = kCannonMuzzle;
        Countdown(tw) = 120;
        tw->mode = 1;
    } else if (tw->mode == 9) {
        DestroyTask(t);
        return;
    }
    tw->position = Add(Ship(t)->work->position, tw->scale);
    // The offset grows by 90 a step, from -1849 on the first run to -12559 on the 120th. The run
    // after that destroys the shot.
    tw->scale.z -= 90.0f;
    if (--Countdown(tw) <= 0) tw->mode = 9;
    RegisterCollision(tw);
}

// Creates the turrets and the gauge once, when the stage raises flagshipFlag during Cruising.
void StartFight(Task* t) {
    TaskWork* tw = t->work;
    for (int i = 0; i < 6; ++i) {
        // The place index has to be set before the turret's first run, which already uses it to
        // find its position.
        if (Task* turret = CreateChildTask(kTaskWork, NimbrelFlagshipTurret, t)) turret->work->workWordA = static_cast<uint32_t>(i);
    }
    tw->mode = FlagshipMode::OpeningPause;
    // Lowered again so that the flag can later report the end of the fight, when Done sets it to
    // -1.
    NimbrelStage.flagshipFlag = 0;
    Countdown(tw) = 120;
    // The gauge shows the six hits; its hit points are the ship's life,
    // which the weak point lowers.
    CreateBossLifeGaugeChild(0, 0, static_cast<int32_t>(kLife), t);
    t->display = FightDisplay;
}

} // namespace

void NimbrelFlagshipMain(Task* t) {
    TaskWork* tw = t->work;
    NimbrelStageState& s = NimbrelStage;
    // The stage mode overrides the ship's own state: the countdown modes hide it, and Change
    // brings it back as scenery.
    if (s.stageMode == NimbrelMode::ClearCountdown || s.stageMode == NimbrelMode::ChangeCountdown) {
        t->display = nullptr;
        tw->mode = FlagshipMode::Hidden;
    } else if (s.stageMode == NimbrelMode::Change) {
        t->display = IdleDisplay;
        tw->mode = FlagshipMode::Cruising;
    }
    // Returning here also skips RunChildTasks, so the parts stand still while the ship is hidden.
    if (tw->mode == FlagshipMode::Hidden) return;
    FogOff();
    switch (tw->mode) {
    case FlagshipMode::Start:
        t->destructor = nullptr;
        t->display = IdleDisplay;
        BossHitPoints = kLife;
        HitFlash(tw) = 0;
        Destroyed(tw) = 0;
        s.fightTimer = 0;
        s.flagship = t;
        // The weak point exists from the start but cannot be hit before the hatch first opens,
        // since Cruising is not one of its open modes.
        CreateChildTask(kTaskWork, NimbrelFlagshipWeakPoint, t);
        tw->mode = FlagshipMode::Cruising;
        break;
    case FlagshipMode::Cruising:
        Draw(t);
        if (s.flagshipFlag != 0) StartFight(t);
        EngineSound(tw);
        s.vulnerable = 0;
        break;
    case FlagshipMode::OpeningPause:
        Draw(t);
        if (--Countdown(tw) <= 0) {
            Countdown(tw) = 120;
            tw->mode = FlagshipMode::ClosedWait;
        }
        break;
    case FlagshipMode::ClosedWait:
        ++s.fightTimer;
        Draw(t);
        HatchFrame(tw) = 0.0f;
        if (--Countdown(tw) <= 0) tw->mode = FlagshipMode::HatchOpening;
        s.vulnerable = 1;
        DamageStep(tw);
        break;
    case FlagshipMode::HatchOpening:
        ++s.fightTimer;
        Draw(t);
        HatchFrame(tw) += 0.5f;
        PlaySound3D(724, tw, 1, 0, 2);
        // At half a frame per step the hatch reaches 29 after 58 steps and passes it on the 59th,
        // where it is set back to 29 and the cannon's cycle begins.
        if (HatchFrame(tw) > kHatchOpen) {
            HatchFrame(tw) = kHatchOpen;
            tw->mode = FlagshipMode::Firing;
            Countdown(tw) = 220;
            CreateChildTask(kTaskWork, NimbrelFlagshipBlast, t);
            PlaySound(725, nullptr, 0, 0);
        }
        s.vulnerable = 1;
        DamageStep(tw);
        RegisterCollision(tw);
        break;
    case FlagshipMode::Firing: {
        TimeoutCheck(tw);
        Draw(t);
        // Counts from 219 down to 0. The charging sound runs above 100, the shots leave at 120,
        // 116, 112, 108, 104 and 100, and the rest is time for the player to hit the open weak
        // point.
        const int16_t c = --Countdown(tw);
        HatchFrame(tw) = kHatchOpen;
        if (c > 100) PlaySound3D(726, tw, 1, 0, 2);
        if (c == 85) PlaySound(727, nullptr, 0, 0);
        if (c <= 120 && c >= 100 && c % 4 == 0) CreateChildTask(kTaskWork, NimbrelFlagshipCannonShot, t);
        // The mode test keeps a timeout found earlier in this step from being replaced by
        // HatchClosing.
        if (c <= 0 && tw->mode == FlagshipMode::Firing) {
            tw->mode = FlagshipMode::HatchClosing;
            TimeoutCheck(tw);
        }
        s.vulnerable = 0;
        DamageStep(tw);
        RegisterCollision(tw);
        break;
    }
    case FlagshipMode::HatchClosing:
        TimeoutCheck(tw);
        Draw(t);
        HatchFrame(tw) -= 0.5f;
        PlaySound3D(724, tw, 1, 0, 2);
        if (HatchFrame(tw) <= 0.0f && tw->mode == FlagshipMode::HatchClosing) {
            HatchFrame(tw) = 0.0f;
            // The closed phase lasts 240 steps plus a random share of 300; a random value of 16384
            // gives 390.
            Countdown(tw) = static_cast<int16_t>(240 + crt_rand() * 300 / 32768);
            tw->mode = FlagshipMode::ClosedWait;
            PlaySound(725, nullptr, 0, 0);
        }
        s.vulnerable = 1;
        DamageStep(tw);
        RegisterCollision(tw);
        break;
    case FlagshipMode::Exploding: {
        Draw(t);
        // Runs down from 360: sparks at multiples of 16 from 352 to 128, then smoke at multiples
        // of 8 from 120 to 0.
        const int16_t c = --Countdown(tw);
        if (c <= 0) tw->mode = FlagshipMode::Sinking;
        if (c <= 120) {
            if (c % 8 == 0) Smoke(tw, 30.0f);
        } else if (c % 16 == 0) {
            const Vec3 p = LocalPoint(tw, kWreckPoint);
            SpawnSpriteFxStatic(&p, 6.0f);
            PlaySoundEx(711, nullptr, 0, 0, 120, tw);
        }
        break;
    }
    // This mode changes the hatch frame, not the ship's position: the hatch closes at a quarter of
    // its normal speed. TimeoutCheck also advances the timer that paces the smoke.
    case FlagshipMode::Sinking:
        TimeoutCheck(tw);
        Draw(t);
        HatchFrame(tw) -= 0.125f;
        PlaySound3D(724, tw, 1, 0, 2);
        if (HatchFrame(tw) <= 0.0f) {
            HatchFrame(tw) = 0.0f;
            Countdown(tw) = 20;
            tw->mode = FlagshipMode::Sunk;
            PlaySound(725, nullptr, 0, 0);
        }
        if ((s.fightTimer & 3) == 0) Smoke(tw, 50.0f);
        break;
    case FlagshipMode::Sunk:
        Draw(t);
        if (--Countdown(tw) <= 0) tw->mode = FlagshipMode::Done;
        break;
    case FlagshipMode::Done:
        // Reports the end of the fight through the flag whose nonzero value started it.
        s.flagshipFlag = -1;
        Draw(t);
        break;
    default:
        break;
    }
    PropellerFrame(tw) += 0.5f;
    // The propeller frame repeats every 60 steps, from 0 to 29.5.
    if (PropellerFrame(tw) >= 30.0f) PropellerFrame(tw) = 0.0f;
    RunChildTasks(t);
}
