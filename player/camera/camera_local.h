#pragma once
// Helpers the camera's files share: player 0 as the camera sees it, the pad,
// 16-bit angle turns of vectors and the look-at angles.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/input/game_input.h"
#include "core/work.h"
#include "platform/kv/math.h"
#include "player/camera/camera.h"
#include "player/land/land_math.h"
#include "player/player_slots.h"

namespace cam {

using land::Add;
using land::Dot;
using land::Length;
using land::LengthSq;
using land::Scale;
using land::Sub;

constexpr int kHeadHeightParam = 31;
constexpr int kDisplayHeightParam = 32;

inline TaskWork* Player0() { return PlayerTaskWorks[0]; }
inline Vec3 PlayerPos() { return Player0() ? Player0()->position : Vec3{0.0f, 0.0f, 0.0f}; }
inline float PlayerParam(int n) { return PlayerWorks[0] ? PlayerWorks[0]->physics[n] : 0.0f; }
inline float HeadHeight() { return PlayerParam(kHeadHeightParam); }
inline Vec3 PlayerVelocity() {
    const PlayerMotionWork* m = PlayerMotion(PlayerMotionWorks[0]);
    return m != nullptr ? m->velocity : Vec3{0.0f, 0.0f, 0.0f};
}
inline int PlayerCharacter() { return Player0() ? static_cast<int>((Player0()->objectWord >> 8) & 0xFF) : 0; }
inline bool PlayerOnGround() { return Player0() && (Player0()->flags & 0x3) != 0; }
// Player 0's position from its history, entries before the newest.
inline Vec3 PlayerPositionAgo(uint8_t entries) {
    Vec3 p{0.0f, 0.0f, 0.0f};
    if (GetPlayerHistory(0, entries, &p, nullptr) == 0) p = PlayerPos();
    return p;
}

inline const PadState& Pad0() { return PlayerPads[0]; }
inline bool LeftTrigger() { return Pad0().leftTrigger > 128; }
inline bool RightTrigger() { return Pad0().rightTrigger > 128; }
inline bool AnyTrigger() { return LeftTrigger() || RightTrigger(); }

// Turns of a vector by 16-bit angles, as the library's rotations turn a point.
inline Vec3 RotX(Vec3 v, int32_t a) {
    if ((a & 0xFFFF) == 0) return v;
    const float s = kvSin(a), c = kvCos(a);
    return {v.x, v.y * c - v.z * s, v.y * s + v.z * c};
}
inline Vec3 RotY(Vec3 v, int32_t a) {
    if ((a & 0xFFFF) == 0) return v;
    const float s = kvSin(a), c = kvCos(a);
    return {v.x * c + v.z * s, v.y, -v.x * s + v.z * c};
}
inline Vec3 RotZ(Vec3 v, int32_t a) {
    if ((a & 0xFFFF) == 0) return v;
    const float s = kvSin(a), c = kvCos(a);
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}
// By a task's rotations: about z, then x, then y by yawBase minus its yaw.
inline Vec3 TurnByTask(Vec3 v, const TaskWork* w, int32_t yawBase) {
    if (w == nullptr) return v;
    return RotY(RotX(RotZ(v, w->rotation.z), w->rotation.x), yawBase - w->rotation.y);
}

inline int32_t Atan2Angle(float y, float x) { return land::RadiansToAngle(std::atan2(y, x)); }
// Yaw and pitch of a camera at from looking at to.
inline int32_t LookYaw(Vec3 from, Vec3 to) { return Atan2Angle(from.x - to.x, from.z - to.z); }
inline int32_t LookPitch(Vec3 from, Vec3 to) {
    const float dx = to.x - from.x, dz = to.z - from.z;
    return Atan2Angle(to.y - from.y, std::sqrt(dx * dx + dz * dz));
}
inline Vec3 Lerp(Vec3 a, Vec3 b, float t) { return Add(a, Scale(Sub(b, a), t)); }
inline Vec3 Unit(Vec3 v) {
    const float l = Length(v);
    return l > 0.0f ? Scale(v, 1.0f / l) : Vec3{0.0f, 0.0f, 0.0f};
}
inline int16_t Signed16(int32_t a) { return static_cast<int16_t>(a & 0xFFFF); }

// The view position of the last pass (the previous-view copy).
extern TaskWork PreviousView;
// Saves the running camera into a level's backup (its adjust from its
// own camera-file entry, or 21 without one).
void BackupRunningCamera(int slot);
bool IsCameraMode(int32_t mode);
void MarkModeChanged();
// Forgets a mission zone without restoring what it replaced (camera_zones.cpp).
void DropCameraZone();

} // namespace cam
