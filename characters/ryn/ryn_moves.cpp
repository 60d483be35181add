// The hand-stepped parts of Ryn's actions: the stand and run choosers, the
// balance, the spin with its stick-circling detector, and carrying and
// throwing objects.
#include <cmath>
#include <cstdlib>

#include "characters/ryn/ryn_local.h"
#include "core/frame.h"
#include "core/input/game_input.h"
#include "core/math/game_math.h"
#include "objects/common/object_helpers.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/collision/check_pass.h"
#include "player/collision/collision_info.h"
#include "player/gravity.h"
#include "player/land/land_math.h"
#include "player/player_helpers.h"
#include "player/player_input.h"
#include "player/player_move_steps.h"

namespace ryn {

// Misses since the detector last saw a step in its own direction, counted in one place for all
// player slots.
int32_t RynSpinMissCounter;

namespace {

// Angles count 65536 to a full turn, so this is just under 79 degrees.
constexpr int32_t kBalanceDropTilt = 14337;

// Releases the object without giving it a velocity, so a throw must set that first.
void letGo(TaskWork* tw, PlayerWork* pw) {
    if (Task* h = pw->heldObject; h && h->work) h->work->flags &= ~0x1000;
    tw->flags &= ~kPlayerHolding;
    pw->heldObject = nullptr;
}

// A thrown object's velocity: v in her frame, turned by her rotation.
void throwAlong(TaskWork* tw, Task* object, Vec3 v) {
    SetupObjectMatrix(tw, &v);
    SetHeldObjectVelocity(object, v);
}

// The nearest entry of her slot's nearby-target list, or null.
const TaskWork* nearestTarget(const TaskWork* tw) {
    const uint8_t slot = SlotOf(tw);
    if (slot > 1) return nullptr;
    const NearbyTargetList& l = NearbyTargetLists[slot];
    const TaskWork* best = nullptr;
    float bestDistance = 0.0f;
    // The list ends at an entry whose work is null; on a tie the earlier entry stays.
    for (const NearbyTarget* t = l.main; t->work; ++t) {
        if (best == nullptr || t->distanceSq < bestDistance) {
            best = t->work;
            bestDistance = t->distanceSq;
        }
    }
    return best;
}

// One frame on along her speed's sign, wrapping within 0..last.
int32_t stepFrameByHand(PlayerWork* pw, int32_t last) {
    // At speed 0 the frame stands still. With last 31, a step forward from 31 gives 32 and wraps
    // to 0, and a step back from 0 wraps to 31.
    float& f = pw->motion.frame;
    const float end = static_cast<float>(last);
    if (pw->localSpeed.x > 0.0f) {
        f = f + 1.0f > end ? 0.0f : f + 1.0f;
    } else if (pw->localSpeed.x < 0.0f) {
        f = f - 1.0f < 0.0f ? end : f - 1.0f;
    }
    return static_cast<int32_t>(f);
}

int16_t clampTilt(int32_t v) { return static_cast<int16_t>(v < -1024 ? -1024 : v > 1024 ? 1024 : v); }

} // namespace

void RynDropHeld(TaskWork* tw, PlayerWork* pw) {
    Task* h = pw->heldObject;
    if (h == nullptr) return;
    const bool liftable = SurfaceClass(tw) & kClassLiftable; // while she still holds it
    if (h->work) h->work->flags &= ~0x1000;
    tw->flags &= ~kPlayerHolding;
    if (liftable) throwAlong(tw, h, {1.0f, 1.0f, 0.0f});
    pw->heldObject = nullptr;
}

// Picks the standing motion from the slope. With unit vectors c is the cosine of the surface's
// tilt, 1 on level ground. idleFrames is counted first, so it rises on slopes too.
void RynCommonStep(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    (void)mw;
    const Vec3& n = pw->surfaceUp;
    const float c = -(Gravity.x * n.x + Gravity.y * n.y + Gravity.z * n.z);
    ++pw->idleFrames;
    if (c < kvCos(4551) && !(pw->surfaceBits & 0x4000)) {
        if (c < kvCos(8192)) return;
        // Between 25 and 45 degrees: she faces across the slope or along it.
        const Vec3 g{Gravity.x, Gravity.y, Gravity.z};
        const float gn = g.x * n.x + g.y * n.y + g.z * n.z;
        // Taking away the part along the normal leaves gravity's pull within the surface, which is
        // downhill. Her facing is flattened the same way, so both lie in one plane.
        Vec3 down{g.x - gn * n.x, g.y - gn * n.y, g.z - gn * n.z};
        Vec3 f{1.0f, 0.0f, 0.0f};
        SetupObjectMatrix(tw, &f);
        const float fn = f.x * n.x + f.y * n.y + f.z * n.z;
        Vec3 face{f.x - fn * n.x, f.y - fn * n.y, f.z - fn * n.z};
        const float dl = std::sqrt(down.x * down.x + down.y * down.y + down.z * down.z);
        const float fl = std::sqrt(face.x * face.x + face.y * face.y + face.z * face.z);
        if (dl > 0.0f && fl > 0.0f) {
            down = {down.x / dl, down.y / dl, down.z / dl};
            face = {face.x / fl, face.y / fl, face.z / fl};
        }
        // The mask gives 0 to 65535, so 16384 to 49152 is the half turn facing away from downhill.
        // Facing straight down gives 0 and motion 8; straight up gives 32768 and motion 7.
        const uint32_t a = static_cast<uint32_t>(AngleBetweenVectors(&face, &down, &n)) & 0xFFFF;
        pw->motion.requested = a >= 16384 && a <= 49152 ? 7 : 8;
        return;
    }
    if (pw->motion.requested > 6) pw->motion.requested = 0;
    if (pw->idleFrames > 1800 && pw->motion.requested <= 6) {
        pw->idleFrames = 0;
        pw->motion.requested = 4;
        PlayLandingSound(tw);
    }
}

// Picks the run motion by testing v against the thresholds from the highest down, so the first one
// passed wins. Empty-handed at speed 0.3 with skidExcess 0, v is 1.5, above 1.2: motion 13 with a
// frame step of 6.
void RynActionStepG(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    (void)tw;
    const uint16_t r = pw->motion.requested;
    const float term = PlayerMotion(mw)->skidExcess;
    const float v = pw->localSpeed.x * 5.0f + term;
    if (r != 21 && r != 46) {
        int32_t m;
        if (pw->heldObject) {
            m = v > Value(pw, PhysParam::SlideSpeed) ? 44 : 48;
        } else if (v > 1.2f) {
            m = 13;
        } else if (v > Value(pw, PhysParam::SpeedThreshold11)) {
            m = 12;
        } else if (v > Value(pw, PhysParam::SlideSpeed)) {
            m = 11;
        } else if (v > Value(pw, PhysParam::DragStepUpSpeed)) {
            m = 10;
        } else {
            m = 9;
        }
        pw->motion.requested = static_cast<uint16_t>(m);
    }
    pw->motionFrameStep = pw->localSpeed.x * 20.0f + term;
}

// Keeps the held object in place or notices its loss. A liftable one is put in front of her at
// half her body height; another kind stays held while she touches it and its task is alive.
void RynActionStepB(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    (void)mw;
    Task* h = pw->heldObject;
    if (h == nullptr) return;
    if (SurfaceClass(tw) & kClassLiftable) {
        if (h->work == nullptr) return;
        Vec3 hands{2.5f, 0.0f, 0.0f};
        SetupObjectMatrix(tw, &hands);
        const float centre = Value(pw, PhysParam::BodyHeight) * 0.5f;
        h->work->position = {tw->position.x + hands.x, tw->position.y + centre + hands.y, tw->position.z + hands.z};
        return;
    }
    const bool dying = h->exec == nullptr || h->exec == DestroyTask || h->work == nullptr;
    if (TouchedTask(tw) == h && !dying) return;
    RynDropHeld(tw, pw);
    if (OnGround(tw)) {
        Enter(tw, kStand);
    } else {
        SetMode(tw, pw, kFall, 18);
    }
}

// Turns her toward the stick, or from her present yaw when it is idle, with an offset that runs
// ahead as spinCounter rises. One count is 1024, so 64 counts make a full turn.
void RynActionStepC(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    (void)mw;
    if (tw->flags & kPlayerAutoMove) return;
    int32_t angle = 0;
    const int32_t spin = StateOf(pw).spinCounter * 1024;
    const int32_t target = GetPlayerAnalogInput(tw, &angle, nullptr) ? angle + spin : tw->rotation.y + spin;
    tw->rotation.y = static_cast<int32_t>(AngleApproach(tw->rotation.y, target, 16));
}

void RynActionStepD(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    (void)mw;
    State& s = StateOf(pw);
    // The more she leans, the faster she tips the same way: a tilt of 4096 adds 2 a frame. The
    // 16-bit cast gives the sign, so 61440 counts as -4096 and adds -2.
    int32_t tx = s.tiltSpeedX + (static_cast<int16_t>(tw->rotation.x) >> 11);
    int32_t tz = s.tiltSpeedZ + (static_cast<int16_t>(tw->rotation.z) >> 11);
    const PadState& pad = PlayerPads[SlotOf(tw) & 7];
    const float x = static_cast<float>(pad.x1 * 256) * (1.0f / 32768.0f);
    const float y = static_cast<float>(pad.y1 * 256) * (1.0f / 32768.0f);
    const float length = std::sqrt(x * x + y * y);
    if (length > 0.1f) {
        // The stick's direction is taken relative to the camera. At length 1 it adds up to 12,
        // more than the 7 her lean adds at 14336, just short of the drop, so she can still be
        // caught there.
        const int32_t stick = land::RadiansToAngle(std::atan2(y, x));
        const int32_t cameraYaw = CameraView ? CameraView->rotation.y : 0;
        const int32_t a = cameraYaw - stick + 16384;
        tx += static_cast<int32_t>(kvSin(a) * length * 12.0f);
        tz += static_cast<int32_t>(kvCos(a) * length * 12.0f);
    }
    s.tiltSpeedX = clampTilt(tx);
    s.tiltSpeedZ = clampTilt(tz);
    tw->rotation.x += s.tiltSpeedX;
    tw->rotation.z += s.tiltSpeedZ;
    if (pw->motion.requested == 36) {
        const float sx = kvSin(tw->rotation.x), sz = kvSin(tw->rotation.z);
        pw->motionFrameStep = std::sqrt(sx * sx + sz * sz) * 1.5f + 0.5f;
    }
}

bool RynCheckBalanceFall(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    (void)mw;
    const int32_t rx = static_cast<int16_t>(tw->rotation.x);
    const int32_t rz = static_cast<int16_t>(tw->rotation.z);
    if (std::abs(rx) < kBalanceDropTilt && std::abs(rz) < kBalanceDropTilt) return false;
    // Off the spot on the side she leans to.
    Vec3 side{static_cast<float>(-rz), 0.0f, static_cast<float>(rx)};
    const float l = std::sqrt(side.x * side.x + side.z * side.z);
    // Ten units take her outside the 6-unit circle in which balanceSpotTask would report the spot.
    tw->position.x += side.x / l * 10.0f;
    tw->position.z += side.z / l * 10.0f;
    tw->position.y -= 2.0f;
    SetMode(tw, pw, kFall, 17);
    return true;
}

// Modes 38 and 39 cycle frames 0-62 by hand, resting at 14, 18, 46 and 50.
void RynActionStepF(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    (void)mw;
    const int32_t n = stepFrameByHand(pw, 62);
    // With the stick let go between these frames, the cycle runs on to the next one while she has
    // speed.
    if ((n == 14 || n == 18 || n == 46 || n == 50) && !StickInput(tw)) {
        Enter(tw, kClampHang);
        pw->localSpeed.x = 0.0f;
    }
}

// Modes 40 and 41 cycle frames 0-31, resting at 15 and 31.
void RynActionStepE(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    (void)mw;
    const int32_t n = stepFrameByHand(pw, 31);
    if (n == 15 && (FrameCount & 0x7F) <= 30) Sound(tw, 1293);
    if ((n == 15 || n == 31) && !StickInput(tw)) {
        Enter(tw, kPathHang);
        pw->localSpeed.x = 0.0f;
    }
}

// Starts the throw or put-down and returns true when the mode changed. After a press the object
// stays held: RynThrowHeld lets it go later, at a set frame of the motion chosen here.
bool RynCheckThrow(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (!Pressed(tw, ButtonRole::Grab)) {
        if (pw->heldObject && (tw->flags & kPlayerHolding)) return false;
        if (OnGround(tw)) {
            Enter(tw, kStand);
        } else {
            SetMode(tw, pw, kFall, 18);
        }
        letGo(tw, pw);
        return true;
    }
    const bool targets = HasNearbyTargets(SlotOf(tw)) != 0;
    if (!OnGround(tw)) {
        SetMode(tw, pw, kAirThrow, targets ? 69 : 70);
    } else if (pw->localSpeed.x < Value(pw, PhysParam::SpeedThreshold9)) {
        SetMode(tw, pw, kPutDown, 71);
        ClearObjectMotion(mw, pw);
    } else {
        SetMode(tw, pw, kThrowRun, targets ? 67 : 68);
    }
    return true;
}

// Releases the object on the exact frame for the current motion and returns true then. If the same
// whole frame is seen twice, the second call finds nothing held and returns false.
bool RynThrowHeld(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    (void)mw;
    Task* h = pw->heldObject;
    if (h == nullptr || h->work == nullptr) return false;
    const uint16_t m = pw->motion.requested;
    const int32_t frame = static_cast<int32_t>(pw->motion.frame);
    if ((m == 67 && frame == 20) || (m == 69 && frame == 7)) {
        const TaskWork* target = nearestTarget(tw);
        if (target == nullptr) return false;
        const Vec3 c = TargetAimPoint(target);
        // Height is left out, so the throw is level with speed 3: an offset of 6 and 8 has length
        // 10 and gives 1.8 and 2.4.
        Vec3 d{c.x - tw->position.x, 0.0f, c.z - tw->position.z};
        const float l = std::sqrt(d.x * d.x + d.z * d.z);
        if (l > 0.0f) d = {d.x / l * 3.0f, 0.0f, d.z / l * 3.0f};
        // Already in world space: the direction is taken there.
        SetHeldObjectVelocity(h, d);
        Sound(tw, 1285);
    } else if ((m == 68 && frame == 24) || (m == 70 && frame == 6)) {
        throwAlong(tw, h, {2.0f, 0.8f, 0.0f});
        Sound(tw, 1285);
    } else if (m == 71 && frame == 12) {
        GetRidingSurfaceHeight(tw, h->work, pw);
    } else {
        return false;
    }
    letGo(tw, pw);
    return true;
}

// ---- the spin (mode 20) ----

namespace {

void resetDetector(State& s) {
    s.spinActive = 0;
    s.spinTurns = 0;
}

// Eleven misses in a row are put up with and the twelfth resets the detector. The counter stays at
// 11, so further misses reset it again until a good step clears it.
void miss(State& s) {
    if (RynSpinMissCounter > 10) {
        resetDetector(s);
    } else {
        ++RynSpinMissCounter;
    }
}

int8_t signOf(int32_t v) { return static_cast<int8_t>(v > 0 ? 1 : v < 0 ? -1 : 0); }

} // namespace

} // namespace ryn

using namespace ryn;

// Watches for the stick going round one way and returns 1 once enough turning has added up. Angles
// are cut to 256 a turn and a step adds a quarter of its size, so the limit of 24 is about 135
// degrees. At 16 a call, the second call gives 4 and the seventh reaches 24.
uint32_t RynDetectStickSpin(TaskWork* tw, PlayerWork* pw) {
    State& s = StateOf(pw);
    const PadState& pad = PlayerPads[SlotOf(tw) & 7];
    const int32_t x = pad.x1 * 256, y = pad.y1 * 256;
    if (std::abs(x) <= 3072 && std::abs(y) <= 3072) {
        s.spinSign = 0;
        miss(s);
        return 0;
    }
    const int32_t full = land::RadiansToAngle(std::atan2(static_cast<float>(y), static_cast<float>(x)));
    const auto angle = static_cast<int8_t>((full >> 8) & 0xFF);
    if (!s.spinActive) {
        s.spinActive = 1;
        s.spinAngle = angle;
        s.spinSign = 0;
        s.spinTurns = 0;
        return 0;
    }
    // The 8-bit wrap gives the short way round: from 120 to -126 is -246, which becomes 10.
    const int32_t step = static_cast<int8_t>(static_cast<uint8_t>(angle - s.spinAngle));
    if (step > 64 || step < -64) {
        resetDetector(s);
        return 0;
    }
    // The first step sets the direction. One below 4 leaves spinTurns at 0, so the next call
    // chooses again.
    if (s.spinTurns == 0) {
        s.spinAngle = angle;
        s.spinSign = signOf(step);
        s.spinTurns = static_cast<int8_t>((std::abs(step) / 4) & 0x0F);
        return 0;
    }
    if (step == 0) {
        s.spinTurns = static_cast<int8_t>(s.spinTurns > 2 ? s.spinTurns - 2 : 0);
        return 0;
    }
    if (signOf(step) == s.spinSign) {
        s.spinTurns = static_cast<int8_t>(s.spinTurns + std::abs(step) / 4);
        s.spinAngle = angle;
        RynSpinMissCounter = 0;
        return s.spinTurns > 23 ? 1 : 0;
    }
    // A step the other way is a miss; spinAngle stays, so the next step is measured from the last
    // good angle.
    miss(s);
    return 0;
}

// Runs the spin through its motions: 89 while the stick winds up, 90 at full spin, then 91 or 92
// while dizzy. Letting go of Attack ends it, except when dizzy.
void ryn::RynSpinStep(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (RynTakeRequest(tw, mw, pw) || RynCheckFall(tw, mw, pw)) return;
    State& s = StateOf(pw);
    const uint16_t m = pw->motion.requested;
    if (m != 91 && m != 92 && !Held(tw, ButtonRole::Attack)) {
        RynSetMode1(tw, mw, pw);
        return;
    }
    switch (m) {
    case 88:
        s.propScaleTarget = 1.0f;
        break;
    case 89:
        // Grows with the windup: 12 gives 1.25 and 24 gives 1.5, the value motion 90 holds.
        s.propScaleTarget = 1.0f + s.spinTurns * (1.0f / 24.0f) * 0.5f;
        pw->motionFrameStep = static_cast<float>(std::abs(s.spinSign)) * 0.06f + 0.1f;
        if (RynDetectStickSpin(tw, pw) == 1) {
            pw->motionFrameStep = s.spinSign <= 0 ? 1.0f : -1.0f;
            s.spinCounter = 0;
            pw->motion.requested = 90;
            Sound(tw, 798);
        }
        break;
    case 90:
        ++s.spinCounter;
        s.propScaleTarget = 1.5f;
        if (s.spinCounter > 300) {
            pw->localSpeed = {0.0f, 0.0f, 0.0f};
            s.spinCounter = 0;
            pw->motion.requested = 91;
            Sound(tw, 1290);
            SpawnRynDizzyStars();
        } else if ((s.spinCounter & 7) == 0) {
            const Vec3 p{tw->position.x, tw->position.y + Value(pw, PhysParam::BodyHeight) * 0.5f, tw->position.z};
            SpawnRynWaveSpawner(&p, tw->rotation.x, tw->rotation.z, 4, 0);
            StartRumbleTimed(SlotOf(tw), 0);
        }
        break;
    case 91:
    case 92: {
        s.propScaleTarget = 0.0f;
        // Pressing Jump or Attack shortens the dizziness by 18 counts, but just in its first half;
        // without a press it lasts 301 frames.
        if (s.spinCounter < 150) {
            if (Pressed(tw, ButtonRole::Jump)) s.spinCounter += 18;
            if (Pressed(tw, ButtonRole::Attack)) s.spinCounter += 18;
        }
        ++s.spinCounter;
        if (s.spinCounter > 300) {
            RynSetMode1(tw, mw, pw);
            break;
        }
        const float f = 1.0f - static_cast<float>(s.spinCounter) / 300.0f;
        const float g = (f + 1.0f) * 0.5f;
        float& speed = pw->localSpeed.x;
        if (speed > 0.17f) {
            // Less than all of the speed goes in one frame, so it shrinks without changing sign,
            // while the z speed swings to and fro every 128 counts.
            speed -= std::fabs(kvSin(s.spinCounter * 512)) * speed * g * 0.8f;
            pw->localSpeed.z = kvCos(s.spinCounter * 512) * g * 0.3f;
        }
        if (speed == 0.0f) {
            pw->motion.requested = 91;
            MotionTable()[91].speed = f * 0.5f + 0.3f;
        } else {
            pw->motion.requested = 92;
        }
        break;
    }
    default:
        break;
    }
}
