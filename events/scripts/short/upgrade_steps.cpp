// The upgrade-item scenes' shared steps and the light's four ways.
#include "events/scripts/short/upgrade_steps.h"

#include "core/bind/bound_exports.h"
#include "core/bind/program_data.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_camera.h"
#include "events/event_sound.h"
#include "events/objects/effects/slots.h"

namespace {

// ---- The light's ways ----------------------------------------------------------

// The ways are laid out once, at compile time: a series sine and a Newton
// root keep them constant data.
constexpr double kPi = 3.14159265358979323846;

constexpr double Sine(double a) {
    while (a > kPi)
        a -= 2.0 * kPi;
    while (a < -kPi)
        a += 2.0 * kPi;
    double term = a, sum = a;
    for (int n = 1; n < 12; ++n) {
        term *= -a * a / static_cast<double>((2 * n) * (2 * n + 1));
        sum += term;
    }
    return sum;
}
constexpr double Cosine(double a) {
    return Sine(a + kPi / 2.0);
}
constexpr double Root(double v) {
    double r = v > 1.0 ? v : 1.0;
    for (int i = 0; i < 40; ++i)
        r = 0.5 * (r + v / r);
    return r;
}
// The angle of (x, y) from the x axis, -pi..pi: the arc tangent halved
// twice before its series.
constexpr double Atan(double t) {
    if (t > 1.0) return kPi / 2.0 - Atan(1.0 / t);
    if (t < -1.0) return -kPi / 2.0 - Atan(1.0 / t);
    for (int i = 0; i < 2; ++i)
        t = t / (1.0 + Root(1.0 + t * t));
    double term = t, sum = t;
    for (int n = 1; n < 16; ++n) {
        term *= -t * t;
        sum += term / static_cast<double>(2 * n + 1);
    }
    return 4.0 * sum;
}
constexpr double Angle(double y, double x) {
    if (x > 0.0) return Atan(y / x);
    if (x < 0.0) return y >= 0.0 ? Atan(y / x) + kPi : Atan(y / x) - kPi;
    return y >= 0.0 ? kPi / 2.0 : -kPi / 2.0;
}
// Eased 0..1 (half a cosine wave).
constexpr double Ease(double t) {
    return 0.5 - 0.5 * Cosine(t * kPi);
}
constexpr double Lerp(double a, double b, double t) {
    return a + (b - a) * t;
}

// A way's shape: the character's place from the light's start (x, z: the
// spiral's centre), the spiral's top and bottom, its turns, and the end of
// the curve, its second-to-last point; the last lies one step beyond.
struct LightWayShape {
    double centreX, centreZ;
    double top, bottom;
    double turns;
    double endX, endY, endZ;
};

// Of a way's points: the drop onto the spiral, the spiral, then the
// leaving, which goes on round the character while it widens or narrows to
// the end of the curve and rises to it. Of the turns, the spiral takes this
// share; the end's own angle about the character rounds the whole.
constexpr double kDropShare = 0.12, kSpiralShare = 0.68, kSpiralTurnShare = 0.85;

template <int32_t N> constexpr std::array<ActorPathPoint, N> LayLightWay(const LightWayShape& s) {
    std::array<ActorPathPoint, N> points{};
    // The start lies on the spiral's circle.
    const double radius = Root(s.centreX * s.centreX + s.centreZ * s.centreZ);
    const double from = Angle(-s.centreZ, -s.centreX);
    const double endRadius =
        Root((s.endX - s.centreX) * (s.endX - s.centreX) + (s.endZ - s.centreZ) * (s.endZ - s.centreZ));
    // The end's angle, in the turn that leaves the whole sweep nearest the turns asked.
    double to = Angle(s.endZ - s.centreZ, s.endX - s.centreX);
    while (to - from < 2.0 * kPi * s.turns - kPi)
        to += 2.0 * kPi;
    while (to - from > 2.0 * kPi * s.turns + kPi)
        to -= 2.0 * kPi;
    const double spiralTo = from + (to - from) * kSpiralTurnShare;
    const int32_t dropEnd = static_cast<int32_t>(N * kDropShare);
    const int32_t spiralEnd = static_cast<int32_t>(N * (kDropShare + kSpiralShare));
    const int32_t curveEnd = N - 2;
    for (int32_t k = 0; k <= curveEnd; ++k) {
        double angle = 0.0, r = radius, y = 0.0;
        if (k <= spiralEnd) {
            angle = Lerp(from, spiralTo, static_cast<double>(k) / spiralEnd);
            y = k <= dropEnd
                    ? s.top * Ease(static_cast<double>(k) / dropEnd)
                    : Lerp(s.top, s.bottom, Ease(static_cast<double>(k - dropEnd) / (spiralEnd - dropEnd)));
        } else {
            const double t = static_cast<double>(k - spiralEnd) / (curveEnd - spiralEnd);
            angle = Lerp(spiralTo, to, t);
            r = Lerp(radius, endRadius, t);
            y = Lerp(s.bottom, s.endY, Ease(t));
        }
        points[k] = {0,
                     0,
                     0,
                     0,
                     static_cast<float>(s.centreX + r * Cosine(angle)),
                     static_cast<float>(y),
                     static_cast<float>(s.centreZ + r * Sine(angle))};
    }
    // The start and the end of the curve exactly where they lie.
    points[0] = {0, 0, 0, 0, 0.0f, 0.0f, 0.0f};
    points[curveEnd] = {
        0, 0, 0, 0, static_cast<float>(s.endX), static_cast<float>(s.endY), static_cast<float>(s.endZ)};
    const ActorPathPoint& a = points[curveEnd - 1];
    const ActorPathPoint& b = points[curveEnd];
    points[N - 1] = {0, 0, 0, 0, 2.0f * b.x - a.x, 2.0f * b.y - a.y, 2.0f * b.z - a.z};
    return points;
}

// Each way circles the character where the scenes that walk it make the
// light (their offsets from the character, turned about).
constexpr auto kLightWayA =
    LayLightWay<kUpgradeLightPathAPoints>({-6.803, -30.68, -19.0, -29.0, 3.4, 4.6, 15.0, -52.5});
constexpr auto kLightWayB =
    LayLightWay<kUpgradeLightPathBPoints>({-8.035, -13.89, -19.0, -24.0, 1.4, 9.0, -5.0, -36.1});
constexpr auto kLightWayC =
    LayLightWay<kUpgradeLightPathCPoints>({11.764, -6.254, -15.0, -20.0, 3.3, 19.5, 1.0, -0.8});
constexpr auto kLightWayD =
    LayLightWay<kUpgradeLightPathDPoints>({-12.864, 5.767, -14.0, -22.0, 2.7, 17.4, -1.0, 22.9});

// The light's walk: relative to its start.
constexpr uint8_t kFromTheStart = 2;

const char* const kBodyObjects[] = {"___ZIBEX_OBJECTS", "___FENNO_OBJECTS", "___BRAKKLOD_OBJECTS",
                                    "___RYN_OBJECTS",   "___Q702_OBJECTS",  "___GUB_OBJECTS"};
const char* const kBodyActions[] = {nullptr, nullptr,           "___BRAKKLOD_ACTIONS",
                                    nullptr, "___Q702_ACTIONS", nullptr};
// The character's own list, loaded with it.
const char* const kBodyPacks[] = {"ZIBEX", "FENNO", "BRAKKLOD", "RYN", "Q702", "GUB"};

} // namespace

const ActorPath UpgradeLightPathA = {kUpgradeLightPathAPoints, kLightWayA.data()};
const ActorPath UpgradeLightPathB = {kUpgradeLightPathBPoints, kLightWayB.data()};
const ActorPath UpgradeLightPathC = {kUpgradeLightPathCPoints, kLightWayC.data()};
const ActorPath UpgradeLightPathD = {kUpgradeLightPathDPoints, kLightWayD.data()};

void BindUpgradeScene(const UpgradeSceneRow& row, UpgradeSceneCast& cast) {
    const auto body = static_cast<int>(row.body);
    cast.texlist = ProgramTexlist(kBodyPacks[body]);
    ObjectNode* tree = kBodyActions[body] == nullptr ? CharacterBody(kBodyObjects[body]) : nullptr;
    for (int32_t i = 0; i < row.poseCount; ++i) {
        const UpgradePose& pose = row.poses[i];
        if (kBodyActions[body] != nullptr) {
            cast.poses[i] = BoundExport<Action>(DataModule::Chr, kBodyActions[body], pose.lengthOrEntry);
            continue;
        }
        // A held pose of the program, its length the pose's.
        cast.motions[i] = {nullptr, static_cast<uint32_t>(pose.lengthOrEntry), 0, 0};
        cast.actions[i] = {tree, &cast.motions[i]};
        cast.poses[i] = tree != nullptr ? &cast.actions[i] : nullptr;
    }
}

Task* UpgradeCharacter() {
    return EV_GetPlayer(0);
}

void UpgradeOpening() {
    InitEventSoundSlots(1);
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    EV_StopPlayer(0);
}

void UpgradePlace(const UpgradeSceneRow& row) {
    EV_SetPosition(UpgradeCharacter(), row.spot.x, row.spot.y, row.spot.z);
    EV_SetAngle(UpgradeCharacter(), row.angleX, row.heading, row.angleZ);
    EV_Wait(1);
}

void UpgradeTurnOnly(const UpgradeSceneRow& row) {
    EV_SetAngle(UpgradeCharacter(), row.angleX, row.heading, row.angleZ);
}

void UpgradeCommonVoice() {
    EV_PlayVoiceAfter(kUpgradeCommonVoice);
    EV_Wait(1);
}

void UpgradeFirstPose(const UpgradeSceneCast& cast, const UpgradeSceneRow& row, bool clearQueue) {
    if (clearQueue) EV_ClearMotionQueue(UpgradeCharacter());
    UpgradeNextPose(cast, row, 1);
}

void UpgradeCircle(const UpgradeSceneRow& row) {
    const UpgradeOrbit& o = row.orbit;
    EV_CameraFollowOff();
    EV_CameraLookOff();
    EV_CameraLookAtTask(EventCurve::Cosine, 0, UpgradeCharacter(), 0.0f, o.lookHeight, 0.0f, 0);
    EV_CameraOrbitTask(EventCurve::Linear, o.frames, UpgradeCharacter(), o.height, o.startPitch, o.startYaw,
                       0, o.distance, o.endPitch, o.endYaw, 0, o.distance);
}

void UpgradeNextPose(const UpgradeSceneCast& cast, const UpgradeSceneRow& row, int32_t n) {
    if (n < 1 || n > row.poseCount) return;
    const UpgradePose& pose = row.poses[n - 1];
    EV_QueueAction(UpgradeCharacter(), cast.poses[n - 1], cast.texlist, pose.speed, pose.mode, pose.blend);
}

void UpgradeNamingLine(int32_t voice, const char* line) {
    EV_Wait(10);
    EV_WaitVoiceEnd();
    EV_PlayVoiceAfter(voice);
    EV_MsgShowTimed(0, line);
}

void UpgradeLight(const UpgradeSceneRow& row, EventTaskRef& light, bool clearPathFirst) {
    Vec3 at = row.spot;
    if (const Task* p = UpgradeCharacter(); p != nullptr && p->work != nullptr) at = p->work->position;
    light = EV_CreatePointTask(at.x + row.lightOffset.x, at.y + row.lightOffset.y, at.z + row.lightOffset.z);
    EV_Wait(1);
    EV_SetGroundFlags(light, 0);
    if (clearPathFirst) EV_ClearPathQueue(light);
    EV_MoveAlongPath(light, row.lightPath, row.lightSpeed, kFromTheStart);
}

void UpgradeLastShotMove(const UpgradeSceneRow& row) {
    const UpgradeLastShot& s = row.lastShot;
    EV_CameraFollowOff();
    EV_CameraLookOff();
    EV_CameraMoveA(s.curve, s.frames, s.position.x, s.position.y, s.position.z);
    EV_CameraMoveB(s.curve, s.frames, s.angleX, s.angleY, s.angleZ);
}

void UpgradeShotSound() {
    StartEventSound(0, kUpgradeShotSound, kUpgradeShotSoundFrames);
}

void UpgradeSoundFade(int32_t target, int32_t frames) {
    SetEventSoundParamA(0, target, frames);
}

void UpgradeFreeLight(EventTaskRef& light) {
    EV_ClearPathQueue(light);
    FreeTaskRef(light);
}

void UpgradeCleanUp(std::initializer_list<EventTaskRef*> lights, UpgradeCleanUpSteps steps) {
    FreeEventSoundSlots();
    if (steps.afterSoundFreed) steps.afterSoundFreed();
    for (EventTaskRef* light : lights)
        EV_ClearPathQueue(*light);
    if (steps.afterPathCleared) steps.afterPathCleared();
    EV_StopPlayer(0);
    EV_CameraFollowOff();
    EV_CameraLookOff();
    if (steps.stopVoice) EV_StopVoice();
    if (steps.closeWindow) EV_MsgClose();
    for (EventTaskRef* light : lights)
        FreeTaskRef(*light);
    EV_CameraOff();
    EV_EnableControl();
}
