// Digging: the dig start and its probe, the modes down, up and the failed
// dig, what he finds at the bottom, and the odds that change with where he
// stands.
#include <cmath>

#include "characters/brakklod/brakklod_local.h"
#include "core/bind/land_records.h"
#include "core/level_state.h"
#include "player/player_input.h"
#include "player/player_land_collision.h"
#include "core/game_random.h"
#include "core/input/game_input.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "objects/common/item_boxes.h"
#include "objects/common/object_helpers.h"
#include "objects/common/rings.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "player/land/probes.h"

// Carries a dig from the button press to what it turns up. BrakklodTryDig chooses between digging
// down and the failed dig; going down ends in BrakklodDigFind, and coming up records
// BrakklodDigPoint. BrakklodUpdateDigOdds fills this table from his distance to that point and to
// a grid, and BrakklodPickFind draws from it, so the update must run before a find for the odds to
// fit the place. digDepth and modeCounter in his state time the way down and up.
float BrakklodDigOdds[7];

namespace brakklod {

namespace {

// Indexed by find number, with entry 0 unused by the draw. These add up to 0.5, so half of the
// draws find nothing.
constexpr float kDefaultOdds[7] = {0.0f, 0.2f, 0.12f, 0.08f, 0.03f, 0.05f, 0.02f};
constexpr float kNearGridOdds[7] = {0.0f, 0.15f, 0.04f, 0.01f, 0.0f, 0.0f, 0.3f};
constexpr float kGridRingOdds[7] = {0.0f, 0.7f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
constexpr uint32_t kLandNotDiggable = 0x8000000;

// Plain ground passes here and is judged later by its polygon flags. On an object, the first
// collision entry must carry the flag tested below.
bool onDiggableFooting(const TaskWork* tw, const PlayerWork* pw) {
    if (tw->flags & kPlayerOnGround) return true;
    if (!(tw->flags & kPlayerGroundHeld)) return false;
    const Task* below = pw->standingOn;
    const CollisionInfo* c = below && below->work ? below->work->collision : nullptr;
    return c && c->entryCount && (c->entries[0].flags & 0x2000000);
}

// A ring of dirt clods around the point: `count` clods every `step`.
void clodRing(const Vec3& at, int32_t count, int32_t step, float up, float lift) {
    // Count times step makes a full turn of 0x10000 in both uses, 32 by 0x800 and 8 by 0x2000; the
    // random start keeps rings from lining up.
    const int32_t start = static_cast<int32_t>(Rand01() * 2048.0f);
    for (int i = 0; i < count; ++i) {
        const int32_t a = start + i * step;
        const float r0 = Rand01(), r1 = Rand01(), r2 = Rand01();
        const Vec3 v{kvSin(a) * r0, r1 * up + lift, kvCos(a) * r2};
        SpawnDirtClod(&at, &v);
    }
}

} // namespace

void DigDownAction(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (TakeRequest(tw, mw, pw)) return;
    State& s = StateOf(pw);
    const int16_t n = ++s.modeCounter;
    if (n >= 32 && (n & 7) == 0) {
        clodRing(tw->position, 32, 0x800, 1.0f, 0.0f);
        const Vec3 up{0.0f, 1.0f, 0.0f};
        SpawnBrakklodBurst4(&tw->position, &up);
    }
    // Sinking starts at pass 40 and takes about 50 passes at 0.4 each to get below -20. The find
    // is drawn at the bottom, before the way up begins.
    if (n >= 40) {
        s.digDepth -= 0.4f;
        if ((n & 7) == 0) {
            Sound(tw, 785);
            Rumble(tw);
        }
        if (s.digDepth < -20.0f) {
            BrakklodDigFind(tw);
            SetMode(tw, pw, kDigUp, 43);
            StopSoundNumber(785);
        }
    }
}

void DigUpAction(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (TakeRequest(tw, mw, pw)) return;
    State& s = StateOf(pw);
    // Rises five times faster than he sank, in about 11 passes; the overshoot is cut to 0 so that
    // he ends level with the ground.
    s.digDepth += 2.0f;
    const int16_t n = ++s.modeCounter;
    if (s.digDepth >= 0.0f) {
        s.digDepth = 0.0f;
        BrakklodDigPoint = tw->position;
        pw->localSpeed.y = 2.0f;
        SetMode(tw, pw, kDigExit, 44);
        return;
    }
    if ((n & 7) == 0) {
        clodRing(tw->position, 8, 0x2000, 3.5f, 0.0f);
        const Vec3 up{0.0f, 2.0f, 0.0f};
        SpawnBrakklodBurst4(&tw->position, &up);
    }
}

void DigFailAction(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (TakeRequest(tw, mw, pw) || BrakklodCheckFall(tw, mw, pw)) return;
    // While the motion still runs forward he can only be interrupted by a request or a fall; the
    // player's own moves work on the way back.
    if (ModeOf(tw) != kDigFailBack) return;
    if (BrakklodTryJump(tw, mw, pw) || BrakklodTryGrab(tw, mw, pw) || BrakklodTryPunch(tw, pw)) return;
    if (StickInput(tw)) SetMode(tw, pw, kRun, 9);
}

void DigFailMove(TaskWork* tw, PlayerWork* pw) {
    float& f = pw->motion.frame;
    if (ModeOf(tw) == kDigFail) {
        // Plays the motion forward past frame 10 in about 15 passes, then backward at 0.5 until
        // below 0.5, where he stands again.
        f += 0.7f;
        if (f > 10.0f) {
            Enter(tw, kDigFailBack);
            BrakklodHuntAllowed = 1;
        }
    } else {
        f -= 0.5f;
        if (f < 0.5f) Enter(tw, kStand);
    }
}

} // namespace brakklod

using namespace brakklod;

// Returns 1 when the press was used up, even by a failed dig, and 0 when the conditions were not
// met and the caller should go on.
uint32_t BrakklodTryDig(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (!(pw->upgradeBits & kUpgradeDig)) return 0;
    if (!Held(tw, AttackButtons) || !Pressed(tw, JumpButtons)) return 0;
    if (!onDiggableFooting(tw, pw)) return 0;
    // A full charge belongs to the dash, so it blocks the dig.
    if ((pw->upgradeBits & kUpgradeCharge) && StateOf(pw).chargeCount == kFullCharge) return 0;
    // The nearest land polygon under a sphere at his feet decides.
    bool diggable = false;
    if (SphereSweepRecord* sweep = pw->sweep) {
        sweep->radius = Value(pw, PhysParam::BodyHeight) * 0.5f;
        sweep->position = tw->position;
        sweep->move = PlayerMotion(mw)->velocity;
        ListGroundForCollision(sweep);
        float nearest = 1000000.0f;
        for (int i = 0; i < GroundList.count; ++i) {
            const GroundListEntry& e = GroundList.entries[i];
            if (!SweepSphereAgainstGround(sweep, e.object)) continue;
            for (int k = 0; k < SweepContactList.count; ++k) {
                const Vec3 d{SweepContactList.contacts[k].contact.x - tw->position.x,
                             SweepContactList.contacts[k].contact.y - tw->position.y,
                             SweepContactList.contacts[k].contact.z - tw->position.z};
                const float dist = d.x * d.x + d.y * d.y + d.z * d.z;
                // Contacts of all listed objects compete, and a nearer one overwrites the answer.
                // The not-diggable flag wins over the diggable one, and with no contact the dig
                // fails.
                if (dist < nearest) {
                    nearest = dist;
                    diggable = (e.flags & kLandDiggable) && !(e.flags & kLandNotDiggable);
                }
            }
        }
    }
    State& s = StateOf(pw);
    if (diggable) {
        pw->localSpeed = {0.0f, 0.0f, 0.0f};
        PlayerMotion(mw)->velocity = {0.0f, 0.0f, 0.0f};
        s.digDepth = 0.0f;
        s.modeCounter = 0;
        SetMode(tw, pw, kDigDown, 41);
        Sound(tw, 1260);
    } else {
        SetMode(tw, pw, kDigFail, 45);
        pw->motion.frame = 0.0f;
        Sound(tw, 1261);
    }
    return 1;
}

// Adds the odds from find 6 down to 1 and takes the first sum that reaches r. With the default
// odds the sums are 0.02, 0.07, 0.10, 0.18, 0.30 and 0.50, so 0.05 gives find 5, 0.25 gives find 2
// and 0.6 gives 0.
int32_t BrakklodPickFind(float r) {
    float sum = 0.0f;
    for (int i = 6; i >= 1; --i) {
        // A find without odds is never chosen, not even by a draw of 0.
        if (BrakklodDigOdds[i] <= 0.0f) continue;
        sum += BrakklodDigOdds[i];
        if (r <= sum) return i;
    }
    return 0;
}

void BrakklodDigFind(TaskWork* tw) {
    // Near a buried target there is no random find and no find sound from here.
    if (IsDigNearBuriedTarget(&tw->position)) return;
    const int32_t find = BrakklodPickFind(Rand01());
    const Vec3& p = tw->position;
    int32_t sound = 1262;
    switch (find) {
    case 1:
    case 2:
    case 3:
        ScatterRings(p.x, p.y - 8.0f, p.z, find == 1 ? 1 : find == 2 ? 5 : 10);
        sound = 1263;
        break;
    case 4:
        SpawnBrakklodEffectAt(&p);
        sound = 1264;
        break;
    case 5: {
        static constexpr int32_t kItems[6] = {0, 1, 5, 6, 7, 8};
        // The remainder keeps the index within the six kinds even if the draw is exactly 1.
        SpawnItemBoxAir(&p, kItems[static_cast<int>(Rand01() * 6.0f) % 6]);
        sound = 1264;
        break;
    }
    case 6:
        // In other levels find 6 brings nothing and keeps the sound of an empty dig.
        if (CurrentLevel == Level::Gusteryn || CurrentLevel == Level::Cindrel || CurrentLevel == Level::Vinecrypt ||
            CurrentLevel == Level::Glacimor || CurrentLevel == Level::Forgemaw) {
            SpawnLevelCreature(p.x, p.y, p.z);
            sound = 1264;
        }
        break;
    default:
        break;
    }
    StartDelayedSound(sound, 60, 6);
}

void BrakklodUpdateDigOdds(TaskWork* tw) {
    const Vec3& p = tw->position;
    const Vec3 d{p.x - BrakklodDigPoint.x, p.y - BrakklodDigPoint.y, p.z - BrakklodDigPoint.z};
    const float dist = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (dist < 15.0f) {
        // Digging again near the last spot pays less: nothing under 8 units, half the default odds
        // at 12, and full odds from 15 on.
        const float s = dist < 8.0f ? 0.0f : (dist - 8.0f) * 0.125f;
        for (int i = 0; i < 7; ++i) BrakklodDigOdds[i] = kDefaultOdds[i] * s;
        return;
    }
    // Gives the nearest multiple of 100: x 130 wraps to 80 and yields 100, x 160 wraps to 10 and
    // yields 200. Height plays no part in the distance.
    const float gx = p.x - WrapFloat(p.x + 50.0f, 100.0f) + 50.0f;
    const float gz = p.z - WrapFloat(p.z + 50.0f, 100.0f) + 50.0f;
    const float g = std::sqrt((p.x - gx) * (p.x - gx) + (p.z - gz) * (p.z - gz));
    const float* odds = g < 4.0f ? kNearGridOdds : g < 20.0f ? kGridRingOdds : kDefaultOdds;
    for (int i = 0; i < 7; ++i) BrakklodDigOdds[i] = odds[i];
}

void SpawnItemBoxAir(const Vec3* position, int32_t itemKind) {
    Task* t = CreateTask(kTaskWork | kTaskMotionWork, 3, InitItemBoxAir);
    if (t == nullptr) return;
    t->work->position = *position;
    // The item kind travels to the box task as a float in scale.x.
    t->work->scale.x = static_cast<float>(itemKind);
}
