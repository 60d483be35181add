/*
 * Carries player 0 along a cable path, hanging from a pulley that sags between the cable's points.
 * PulleyMain checks the act and the cable, sets the task up on its first pass and then hands over
 * to PulleyExec, which goes from waiting to riding to the end and never back. While riding,
 * RideUpdate moves the rider and draws the pulley with the cable piece it is on, and DisplayPulley
 * adds only the pieces ahead. Place writes the task's rotation as well as returning a position, so
 * it must run before anything that reads the heading.
 */
#include "stages/cindrel/pulley.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/draw/model_drawers.h"
#include "core/flow/game_state.h"
#include "core/frame.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "host/trace.h"
#include "objects/common/object_helpers.h"
#include "objects/path.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_requests.h"
#include "player/player_slots.h"
#include "stages/common/collision_rows.h"

CindrelPulleyModels CindrelPulley{};

namespace {

constexpr float kAngleUnit = 32768.0f / 3.14159265f;
constexpr uint8_t kPulleyKind = 4;
constexpr CollisionEntry kPulleyShape = WithPerFrameFlags({0, kShapeBox, 0x10, 0, 0, {0, -5, 0}, 5, 10, 5, 0, {0, 0, 0}}, 0xE0);

// The pulley's work: the ride distance in the object word, the act it was
// made for in word A, its cable in word B, the passes ridden in the spare
// half-word, the sag amplitude and sag and the cable's length in its
// parameters.
float& Ride(TaskWork* tw) { return tw->objectFloat; }
const PathData* Cable(const TaskWork* tw) { return static_cast<const PathData*>(tw->workPtrB); }
// Holds the level in the high byte and the act in the low one, as PulleyMain builds it: level 5,
// act 1 would be 0x0501.
int16_t ActStamp(const TaskWork* tw) { return tw->workSignedHalvesA[0]; }

float Distance(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The path's position and angles at d, and the cable's heading there.
Vec3 Place(TaskWork* tw, float d) {
    PathSample s{};
    s.distance = d;
    GetPathPosition(Cable(tw), &s);
    tw->rotation.x = s.angleX;
    tw->rotation.z = s.angleZ;
    // The local forward vector turned by -x and -z.
    const float cx = kvCos(-s.angleX), sx = kvSin(-s.angleX), cz = kvCos(-s.angleZ), sz = kvSin(-s.angleZ);
    const Vec3 f{0.0f, -sx, cx};
    const Vec3 g{f.x * cz - f.y * sz, f.x * sz + f.y * cz, f.z};
    // The heading is 0 along +z and grows towards +x; with both path angles 0 the vector stays (0,
    // 0, 1) and the heading is 0.
    tw->rotation.y = static_cast<int32_t>(std::atan2(g.x, g.z) * kAngleUnit);
    return s.position;
}

Vec3 PointAt(const TaskWork* tw, uint32_t i) {
    const PathData* path = Cable(tw);
    // Indexes past the end give the last point: with 3 points, 5 becomes 2. Callers can thus ask
    // for pieces beyond the cable, which come out with zero length and are skipped by DrawCable.
    // The subtraction needs at least one point, and PulleyMain frees tasks whose cable has fewer
    // than two.
    const uint32_t n = std::min<uint32_t>(i, path->pointCount - 1u);
    const PathPoint& p = path->points[n];
    return {p.x, p.y, p.z};
}

void DrawCable(const Vec3& a, const Vec3& b) {
    if (CindrelPulley.cable == nullptr) return;
    const Vec3 d{b.x - a.x, b.y - a.y, b.z - a.z};
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (length <= 0.0f) return;
    int32_t ax = 0, ay = 0;
    VectorToAngles(&d, &ax, &ay);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, (a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f);
    kvRotateX(nullptr, ax);
    kvRotateY(nullptr, ay);
    // The model is centred on the midpoint and stretched by half the length, which fits a mesh
    // reaching from -1 to 1 along z: a piece 12 long gets a scale of 6. The culling size passed
    // below grows with it.
    kvScale(nullptr, 0.36f, 0.36f, length / 2.0f);
    DrawModelCulled(CindrelPulley.cable, length / 2.0f);
    kvPopMatrix1();
}

void DrawPulleyAt(const TaskWork* tw, const Vec3& p) {
    if (CindrelPulley.body == nullptr) return;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, p.x, p.y, p.z);
    kvRotateY(nullptr, tw->rotation.y + 0x4000);
    DrawModelCulled(CindrelPulley.body, 1.0f);
    if (CindrelPulley.hung != nullptr) DrawObjectCulled(CindrelPulley.hung, 1.0f);
    if (const ObjectNode* wheel = CindrelPulley.wheel; wheel != nullptr && wheel->model != nullptr) {
        kvTranslate(nullptr, wheel->position.x, wheel->position.y, wheel->position.z);
        // spareWord grows only in RideUpdate, so the wheel stands still while the pulley waits and
        // after it arrives.
        kvRotateX(nullptr, static_cast<int32_t>(tw->spareWord) * 20);
        DrawModelCulled(static_cast<Model*>(wheel->model), 1.0f);
    }
    kvPopMatrix1();
}

bool Drawing() { return LogicPassesLeft == 0; }

// Where the rider took hold and let go, for the run's trace.
void TraceRide(const char* what, const Vec3& at) {
    if (!host::trace::enabled()) return;
    char text[96];
    std::snprintf(text, sizeof text, " at %.0f %.0f %.0f", at.x, at.y, at.z);
    host::trace::event("path", std::string("pulley ") + what + text);
}

// Moves the pulley to distance d, sagging in its segment, carries the
// rider while riding, draws, and puts the task back at its rest position.
void RideUpdate(Task* task, float d) {
    TaskWork* tw = task->work;
    const Vec3 rest = tw->position;
    uint32_t i = 0;
    FindPathSegmentAtDistance(Cable(tw), d, &i);
    const Vec3 a = PointAt(tw, i), b = PointAt(tw, i + 1);
    // The place shown trails d by one step; the clamp keeps the first pass, where d is 0, on the
    // path.
    Vec3 p = Place(tw, std::max(0.0f, d - kPulleySpeed));
    const float length = Distance(a, b);
    // The scale fields serve as storage here: x is the deepest sag of this piece, y the sag at the
    // pulley. z holds the cable's whole length from set-up and must not be overwritten, as it ends
    // the ride.
    tw->scale.x = 0.1f * length;
    tw->scale.y = PulleySag(Distance(p, a), length);
    // Lowered before the drawing, so that both cable halves meet at the pulley and the rider hangs
    // from the sagged point.
    p.y -= tw->scale.y;
    if (Drawing()) {
        SetStageObjectTexlist();
        DrawCable(a, p);
        DrawCable(p, b);
    }
    if (tw->mode == kPulleyRiding) {
        if (TaskWork* p0 = PlayerTaskWorks[0]) p0->position = {p.x, p.y - kPulleyHang, p.z};
        SetPlayerAngle(0, 0, PlayerYaw::FromHeading(Heading::OfObjectZ(ObjectYaw(tw->rotation.y))), 0);
    }
    ++tw->spareWord;
    if (Drawing()) DrawPulleyAt(tw, p);
    tw->position = rest;
}

void DisplayPulley(Task* task) {
    TaskWork* tw = task->work;
    if (!Drawing() || Cable(tw) == nullptr) return;
    SetStageObjectTexlist();
    switch (tw->mode) {
    case kPulleyWaiting:
        DrawPulleyAt(tw, tw->position);
        DrawCable(PointAt(tw, 0), PointAt(tw, 1));
        DrawCable(PointAt(tw, 1), PointAt(tw, 2));
        break;
    case kPulleyRiding: {
        uint32_t i = 0;
        FindPathSegmentAtDistance(Cable(tw), Ride(tw), &i);
        // RideUpdate draws piece i, bent at the pulley, so this starts one further on. Near the
        // end PointAt's clamp makes the surplus pieces vanish.
        DrawCable(PointAt(tw, i + 1), PointAt(tw, i + 2));
        DrawCable(PointAt(tw, i + 2), PointAt(tw, i + 3));
        break;
    }
    default:
        DrawPulleyAt(tw, PointAt(tw, tw->spareByteB + 1u));
        DrawCable(PointAt(tw, tw->spareByteB), PointAt(tw, tw->spareByteB + 1u));
        break;
    }
}

void PulleyExec(Task* task) {
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case kPulleyWaiting: {
        // The hit is tested before the shape is registered again below, so it comes from an
        // earlier registration. After a grab the rest of this case still runs, and the ride itself
        // starts on the next pass.
        if (tw->collision != nullptr && (tw->collision->flags & kCollisionHit) != 0) {
            RequestPlayerAction(0, kRequestPose16);
            tw->mode = kPulleyRiding;
            TraceRide("grabbed", tw->position);
        }
        if (tw->collision != nullptr) RegisterCollision(tw);
        const TaskWork* p0 = PlayerTaskWorks[0];
        if (p0 != nullptr && Distance(p0->position, tw->position) < kPulleyResetDistance) {
            Ride(tw) = 0.0f;
            tw->position = Place(tw, 0.0f);
        }
        DisplayPulley(task);
        break;
    }
    case kPulleyRiding: {
        RideUpdate(task, Ride(tw));
        Ride(tw) += kPulleySpeed;
        // Tested after the move, so the rider has been placed for this pass before he is let go.
        // An exact match with the length rides on for one more pass.
        if (Ride(tw) > tw->scale.z) {
            tw->mode = kPulleyAtEnd;
            RequestPlayerAction(0, kRequestStop);
            if (const TaskWork* p0 = PlayerTaskWorks[0]) {
                TraceRide("let go", p0->position);
                const int32_t r = -p0->rotation.y;
                // The two minus signs cancel, so the push follows the player's yaw: 0 sends him
                // along +x, 0x4000 along +z.
                SetPlayerVelocity(0, kPulleyPush * kvCos(r), kPulleyLift, -kPulleyPush * kvSin(r));
            }
            uint32_t i = 0;
            FindPathSegmentAtDistance(Cable(tw), tw->scale.z, &i);
            // Keeps the last piece for DisplayPulley, which parks the pulley at that piece's far
            // point. A byte holds indexes up to 255.
            tw->spareByteB = static_cast<uint8_t>(i);
        }
        PlaySound3D(kPulleySound, tw, 1, 0, 10);
        break;
    }
    default: DisplayPulley(task); break;
    }
}

} // namespace

// Half a sine wave over the piece, zero at both points and a tenth of the length in the middle: 25
// along a piece of 50 gives 5. The length test avoids a division by zero when two points coincide.
float PulleySag(float along, float length) {
    if (length <= 0.0f) return 0.0f;
    return kvSin(static_cast<int32_t>(32768.0f * along / length)) * 0.1f * length;
}

void PulleyMain(Task* task) {
    TaskWork* tw = task->work;
    // A pulley belongs to the act its path list was spawned for.
    if ((CurrentLevel << 8 | CurrentAct) != ActStamp(tw) || Cable(tw) == nullptr || Cable(tw)->pointCount < 2) {
        FreeTask(task);
        return;
    }
    if (tw->mode == kPulleySetUp) {
        task->display = DisplayPulley;
        InitCollision(task, &kPulleyShape, 1, kPulleyKind);
        tw->position = Place(tw, 0.0f);
        Ride(tw) = 0.0f;
        tw->spareWord = 0;
        // Set once, before the mode leaves set-up, because the riding case compares the distance
        // with it on each pass.
        tw->scale.z = Cable(tw)->totalLength;
        tw->mode = kPulleyWaiting;
        return;
    }
    PulleyExec(task);
}
