// Cameras that fly along a path: the path-start flight around the running
// player, the path-follow camera that a path object hands a record to, and
// the close-follow camera the flights fall back to.
#include <cmath>

#include "core/flow/game_state.h"
#include "core/ids.h"
#include "player/land/land_line.h"
#include "objects/path.h"
#include "player/camera/camera_local.h"

using namespace cam;

PathCameraRecord PathCameraRecords[8] = {
    {0x18, nullptr, 52.0f, 40.0f, 0.55f, 0.93f, 6.0f, 0.0f, 0.5f, 100.0f, 6, 8, {}, {}, 0.1f},
    {0x18, nullptr, 52.0f, 40.0f, 0.65f, 0.9f, 15.0f, 0.0f, 0.4f, 80.0f, 1, 5, {}, {}, 0.08f},
    {0x18, nullptr, 52.0f, 40.0f, 0.65f, 0.9f, 15.0f, 0.0f, 0.4f, 80.0f, 1, 1, {}, {}, 0.08f},
    {0x18, nullptr, 52.0f, 40.0f, 0.65f, 0.9f, 15.0f, 0.0f, 0.4f, 80.0f, 1, 1, {}, {}, 0.08f},
    {0x18, nullptr, 52.0f, 40.0f, 0.65f, 0.9f, 15.0f, 0.0f, 0.4f, 80.0f, 1, 1, {}, {}, 0.08f},
    {0x18, nullptr, 52.0f, 40.0f, 0.65f, 0.9f, 15.0f, 0.0f, 0.4f, 80.0f, 1, 1, {}, {}, 0.08f},
    {0x18, nullptr, 52.0f, 40.0f, 0.65f, 0.9f, 15.0f, 0.0f, 0.4f, 80.0f, 1, 1, {}, {}, 0.08f},
    {0x18, nullptr, 52.0f, 60.0f, 0.65f, 0.9f, 15.0f, 0.0f, 0.4f, 80.0f, 1, 1, {}, {}, 0.08f},
};

namespace {

struct PathStartState {
    const PathData* path;
    int32_t kind;
    uint32_t endCount;
    uint32_t index;
    uint8_t active;
} PathStart;

struct PathFollowState {
    Vec3 tracked;
    Vec3 direction;
    Vec3 speed;
    int32_t segment[3]; // player, ahead, back
    const PathData* lastPath;
} Follow;

constexpr float kMaxSpeedChange = 4.0f;
constexpr int kPlayerSegment = 0, kAheadSegment = 1, kBackSegment = 2;

Vec3 pathPoint(const PathData* path, const PathCameraRecord* rec, int32_t i) {
    const PathPoint& p = path->points[i];
    return Add({p.x, p.y, p.z}, rec->pathOffset);
}

// Walks the index one segment toward the segment the point projects on and
// returns the projection.
Vec3 projectOnPath(const PathData* path, const PathCameraRecord* rec, int32_t* index, Vec3 point) {
    const int32_t last = path->pointCount - 2;
    if (last < 0) return point;
    *index = std::clamp(*index, 0, last);
    const Vec3 a = pathPoint(path, rec, *index), b = pathPoint(path, rec, *index + 1);
    const Vec3 ab = Sub(b, a);
    const float len = LengthSq(ab);
    const float t = len > 0.0f ? Dot(Sub(point, a), ab) / len : 0.0f;
    if (t < 0.0f && *index > 0) --*index;
    if (t > 1.0f && *index < last) ++*index;
    return Add(a, Scale(ab, std::clamp(t, 0.0f, 1.0f)));
}

int32_t nearestPoint(const PathData* path, const PathCameraRecord* rec, Vec3 p) {
    int32_t best = 0;
    float bestD = -1.0f;
    for (int32_t i = 0; i < path->pointCount; ++i) {
        const float d = LengthSq(Sub(pathPoint(path, rec, i), p));
        if (bestD < 0.0f || d < bestD) {
            bestD = d;
            best = i;
        }
    }
    return best;
}

// The angle moved toward the wanted one the way the stored camera paths
// were tuned: the turn factor scales only the upper 16 bits of the 32-bit
// difference, so within one turn the wanted angle is taken at once and the
// factor has no effect. Kept as it is: the paths' look depends on it.
int32_t turnToward(int32_t current, int32_t wanted, float factor) {
    const int32_t d = wanted - current;
    const int32_t upper = static_cast<int32_t>(static_cast<float>(d >> 16) * factor);
    const int32_t step = static_cast<int32_t>(static_cast<uint32_t>(upper) << 16) | (d & 0xFFFF);
    return (current + step) & 0xFFFF;
}

void closeFollowLandTest(Vec3 wanted) {
    const Vec3 up = PlayerWorks[0] ? PlayerWorks[0]->surfaceUp : Vec3{0.0f, 1.0f, 0.0f};
    Vec3 start = Add(cam::PreviousView.position, Scale(up, 4.0f));
    Vec3 move = Sub(wanted, cam::PreviousView.position);
    if (CheckLineHitsLand(&start, &move, nullptr, 14.0f))
        CameraData.position = Add(cam::PreviousView.position, move);
    else
        CameraData.position = wanted;
}

void endFlight() {
    RestoreCameraMode();
    SetCameraModeFunc(CameraModeCloseFollow, 3, 2);
}

} // namespace

void StartCameraPathMode(const PathData* path, int32_t kind, uint32_t endCount) {
    SetCameraModeFunc(CameraModePathStart, 0, 2);
    PathStart.path = path;
    PathStart.kind = kind;
    PathStart.endCount = endCount;
    PathStart.index = 0;
}

const PathData* GetClearCameraPath() {
    // Offsets in the frame of the path-start camera: +x is behind the
    // player, -x in front of it.
    constexpr int kPoints = 90;
    static PathPoint points[kPoints];
    static PathData path{};
    if (path.points == nullptr) {
        for (int i = 0; i < kPoints; ++i) {
            const float t = static_cast<float>(i) / (kPoints - 1);
            const float r = 30.0f + 10.0f * t;
            const int32_t a = static_cast<int32_t>(32768.0f * t);
            points[i] = PathPoint{0, 0, 0.0f, r * kvCos(a), 8.0f + 6.0f * t, r * kvSin(a)};
        }
        float total = 0.0f;
        for (int i = 0; i + 1 < kPoints; ++i) {
            const Vec3 d{points[i + 1].x - points[i].x, points[i + 1].y - points[i].y, points[i + 1].z - points[i].z};
            points[i].length = Length(d);
            total += points[i].length;
        }
        path = PathData{kPathOpen, 0, kPoints, total, points, nullptr};
    }
    return &path;
}

void EndCameraPathMode() {
    if (!PathStart.active) return;
    RestoreCameraMode();
    PathStart.active = 0;
}

void CameraModePathStart(CameraModeParams* p) {
    const TaskWork* player = Player0();
    const PathData* path = PathStart.path;
    if (player == nullptr || path == nullptr || path->pointCount == 0 || path->points == nullptr) {
        PathStart.active = 1;
        EndCameraPathMode();
        return;
    }
    if (p->frames == 0) {
        PathStart.index = 0;
        PathStart.active = 1;
    }
    ++PathStart.index;
    const uint32_t lastPoint = path->pointCount - 1u;
    switch (PathStart.kind) {
    case 0:
        if (PathStart.index > lastPoint) {
            EndCameraPathMode();
            return;
        }
        break;
    case 1: case 2:
        if (PathStart.index > lastPoint) PathStart.index = lastPoint;
        break;
    case 3: case 4:
        if (p->frames >= PathStart.endCount) {
            EndCameraPathMode();
            return;
        }
        if (PathStart.index > lastPoint) PathStart.index = lastPoint;
        break;
    default:
        EndCameraPathMode();
        return;
    }
    float distance = 0.0f;
    GetPathDistanceToPoint(path, PathStart.index, &distance);
    PathSample s{};
    s.distance = distance;
    GetPathPosition(path, &s);
    const Vec3 v = PlayerVelocity();
    CameraData.position = Add(Add(PlayerPos(), RotY(s.position, 32768 - player->rotation.y)), v);
    CameraData.target = Add(Add(PlayerPos(), v), TurnByTask({0.0f, HeadHeight(), 0.0f}, player, 16384));
}

// The two offset flights of the characters' actions carry no points in this
// build: they hand over to the close-follow camera at once.
void CameraModeFixedPathA(CameraModeParams*) { endFlight(); }
void CameraModeFixedPathB(CameraModeParams*) { endFlight(); }

void CameraModeCloseFollow(CameraModeParams* p) {
    const TaskWork* player = Player0();
    if (player == nullptr || CameraView == nullptr) return;
    const Vec3 pl = PlayerPos();
    if (CurrentLevel == Level::Glacimor && CurrentAct == 2 && pl.x > -5400.0f && pl.y > -3900.0f) {
        CameraView->subMode = 1;
        const float d = 20.0f + 6.0f * Length(PlayerVelocity());
        const Vec3 dir{kvSin(-18204) * kvCos(-3276), kvSin(-3276), kvCos(-18204) * kvCos(-3276)};
        const Vec3 wanted = Add(pl, Scale(dir, d));
        CameraData.target = Sub(pl, Scale(dir, d));
        Vec3 pos = wanted;
        PushCameraOutOfObstacles(&pos);
        closeFollowLandTest(pos);
        return;
    }
    CameraView->subMode = 0;
    const Vec3 local = PlayerWorks[0] ? PlayerWorks[0]->localSpeed : Vec3{0.0f, 0.0f, 0.0f};
    const Vec3 look = Add(pl, Scale(TurnByTask(local, player, 16384), 16.0f));
    CameraData.target = p->frames == 0 ? look : Lerp(CameraData.target, look, 0.16f);
    Vec3 pos = CameraView->position;
    // On the ground it stands back, the more the slower the player runs (60
    // back and 3 up at rest, nothing from a speed of 1): back along the
    // view's yaw, so that at rest it settles low behind the look point
    // (1 in 20 up). The stand-back comes before the band, which holds the
    // look point 18-22 away at every speed; turned by the view's pitch as
    // well, added after the band, it fed on itself and parked the camera
    // 82 units straight overhead.
    if (PlayerOnGround()) {
        Vec3 v = PlayerVelocity();
        v.y = 0.0f;
        const float s = std::fmax(0.0f, 1.0f - Length(v));
        const int32_t yaw = CameraView->rotation.y;
        pos = Add(pos, {kvSin(yaw) * 60.0f * s, 3.0f * s, kvCos(yaw) * 60.0f * s});
    }
    const Vec3 toCamera = Sub(pos, CameraData.target);
    const float d = Length(toCamera);
    const float kept = std::clamp(d, 18.0f, 22.0f);
    pos = d > 0.0f ? Add(CameraData.target, Scale(toCamera, kept / d)) : Add(CameraData.target, {0.0f, 0.0f, kept});
    PushCameraOutOfObstacles(&pos);
    closeFollowLandTest(pos);
}

void CameraModePathFollow(CameraModeParams* p) {
    const TaskWork* player = Player0();
    if (player == nullptr || CameraView == nullptr) return;
    const auto* rec = static_cast<const PathCameraRecord*>(CameraView->objectPtr);
    if (rec == nullptr || rec->path == nullptr || rec->path->pointCount < 2 || rec->path->points == nullptr) return;
    const PathData* path = rec->path;
    const bool restart = path != Follow.lastPath || p->frames == 0 || LengthSq(Follow.direction) == 0.0f;
    const Vec3 P = Add(PlayerPos(), TurnByTask({0.0f, rec->height, 0.0f}, player, 16384));
    if (restart) {
        CameraData.position = CameraView->position;
        CameraData.angleX = CameraView->rotation.x;
        CameraData.angleY = CameraView->rotation.y;
        Follow.lastPath = path;
        Follow.tracked = P;
        CameraView->subMode = 0;
        Follow.speed = {16.0f, 16.0f, 16.0f};
        const int32_t n = std::min<int32_t>(nearestPoint(path, rec, P), path->pointCount - 2);
        Follow.segment[0] = Follow.segment[1] = Follow.segment[2] = n;
    }
    Follow.tracked = Lerp(Follow.tracked, P, 0.98f);
    const Vec3 S = Follow.tracked;
    const Vec3 Q = projectOnPath(path, rec, &Follow.segment[kPlayerSegment], S);
    if (rec->flags & 0x8) {
        if (Length(Sub(S, Q)) > rec->offPath)
            CameraView->subMode |= 0x1;
        else
            CameraView->subMode &= static_cast<uint8_t>(~0x1);
    }
    const int32_t i = Follow.segment[kPlayerSegment];
    const Vec3 segDir = Unit(Sub(pathPoint(path, rec, i + 1), pathPoint(path, rec, i)));
    Follow.direction = restart ? segDir : Unit(Lerp(Follow.direction, segDir, 0.3f));
    const Vec3 D = Follow.direction;
    const Vec3 A = projectOnPath(path, rec, &Follow.segment[kAheadSegment], Add(S, Scale(D, rec->ahead)));
    const Vec3 B = projectOnPath(path, rec, &Follow.segment[kBackSegment], Sub(S, Scale(D, rec->back)));
    const int32_t end = path->pointCount - 1;
    auto nearEnd = [&](int32_t k) { return k == 0 || k >= end - 3; };
    if (nearEnd(Follow.segment[kAheadSegment]) || nearEnd(Follow.segment[kBackSegment]))
        CameraView->subMode |= 0x4;
    else
        CameraView->subMode &= static_cast<uint8_t>(~0x4);
    Vec3 V = Sub(S, Q), W = V;
    if (rec->nearCut > 0.0f) {
        const float len = Length(V);
        const float k = len > 0.0f ? std::fmax(0.0f, (len - rec->nearCut) / len) : 0.0f;
        V = Scale(V, k);
        W = Scale(W, k);
    }
    Vec3 camera = Add(Add(A, Scale(V, rec->positionScale)), rec->positionOffset);
    const Vec3 look = Add(B, Scale(W, rec->targetScale));
    if (rec->flags & 0x2) {
        const Vec3 w = Sub(camera, CameraData.position);
        if (Length(Follow.speed) > Length(w)) {
            Follow.speed = w;
        } else {
            Vec3 d = Sub(w, Follow.speed);
            const float dl = Length(d);
            if (dl > kMaxSpeedChange) d = Scale(d, kMaxSpeedChange / dl);
            Follow.speed = Add(Follow.speed, d);
        }
        camera = Add(CameraData.position, Follow.speed);
    }
    if (rec->flags & 0x10) camera = Lerp(CameraData.position, camera, rec->ease);
    CameraData.angleY = turnToward(CameraData.angleY, LookYaw(camera, look), rec->turnFactor);
    CameraData.angleX = turnToward(CameraData.angleX, LookPitch(camera, look), rec->turnFactor);
    CameraData.position = camera;
    CameraData.target = look;
    // The view takes the position and angles as they stand, whatever the
    // attribute the mode was selected with.
    DeriveViewFromCamera(CameraView, 3);
}
