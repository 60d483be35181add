/*
 * Drives a model from the control record on its TaskWork: scripts append motions and paths to two
 * linked queues, and per-frame calls consume them from the head. The motion player draws the head
 * entry, advances its frame and keeps the finished entry as the start pose of the next blend. The
 * path follower writes position and rotation into the task, so it runs before the drawing that
 * reads them. A separate face sequence turns a letter string into timed shapes. ExecEventActor
 * ties these together for an actor, and the record must exist before anything is queued, since
 * requests without one are dropped.
 */
#include "events/player_control.h"

#include <cmath>

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stage_lights.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/frame.h"
#include "core/task.h"
#include "core/work.h"
#include "events/vertex_join.h"
#include "objects/ground_query.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/kv/motion.h"
#include "platform/kv/texture_manager.h"
#include "player/collision/collision_info.h"
#include "player/land/land_math.h"
#include "player/player_slots.h"

namespace {

constexpr float kPathGroundProbeLift = 1.0f;

// Face lists: {frames, shape} pairs ended by a zero byte.
constexpr uint8_t kFaceA[] = {8, 0, 0};
// Only the frame byte is tested for the end, so shape 0 may stand inside a list: the last pair
// here is {1, 0}, and the zero after it ends the list.
constexpr uint8_t kFaceB[] = {2, 1, 1, 2, 1, 3, 1, 3, 1, 2, 1, 1, 1, 0, 0};
constexpr uint8_t kFaceC[] = {5, 6, 5, 5, 6, 4, 6, 0, 4, 7, 6, 5, 5, 4, 6, 6, 5, 7, 0};
constexpr uint8_t kFaceD[] = {4, 4, 6, 5, 6, 7, 4, 0, 4, 4, 4, 7, 4, 5, 0};
constexpr uint8_t kFaceE[] = {4, 7, 6, 6, 6, 5, 0};
constexpr uint8_t kFaceF[] = {3, 6, 4, 15, 4, 4, 3, 13, 4, 14, 4, 5, 6, 14, 4, 7, 0};
constexpr uint8_t kFaceG[] = {5, 5, 6, 6, 8, 17, 5, 0, 8, 16, 5, 5, 5, 17, 6, 19, 0};
constexpr uint8_t kFaceH[] = {2, 1, 2, 2, 2, 3, 2, 3, 2, 1, 2, 8, 24, 8, 8, 13, 0};
constexpr uint8_t kFaceI[] = {4, 11, 8, 9, 20, 9, 0};
constexpr uint8_t kFaceJ[] = {4, 0, 32, 9, 12, 9, 0};
constexpr uint8_t kFaceK[] = {6, 1, 6, 2, 6, 3, 34, 3, 4, 2, 4, 1, 4, 0, 0};
constexpr uint8_t kFaceL[] = {2, 1, 3, 2, 3, 3, 2, 3, 2, 2, 2, 1, 2, 0, 0};
constexpr uint8_t kFaceM[] = {4, 0, 48, 8, 12, 6, 0};
constexpr uint8_t kFaceN[] = {48, 11, 16, 11, 0};
constexpr uint8_t kFaceO[] = {48, 12, 16, 12, 0};
constexpr uint8_t kFaceP[] = {4, 4, 5, 17, 7, 17, 0};
constexpr uint8_t kFaceQ[] = {3, 17, 4, 16, 3, 16, 3, 17, 4, 16, 3, 16, 3, 17, 4, 16, 5, 16, 0};
constexpr uint8_t kFaceR[] = {18, 8, 10, 8, 36, 6, 0};
constexpr uint8_t kFaceS[] = {6, 6, 5, 7, 5, 7, 0};
constexpr uint8_t kFaceT[] = {4, 0, 8, 1, 8, 2, 38, 2, 6, 1, 0};
constexpr uint8_t kFaceU[] = {8, 0, 8, 1, 8, 2, 8, 3, 0};
constexpr uint8_t kFaceV[] = {16, 3, 0};
constexpr uint8_t kFaceW[] = {10, 2, 12, 1, 10, 2, 0};
constexpr uint8_t kFaceX[] = {8, 3, 8, 2, 8, 1, 8, 0, 0};
constexpr uint8_t kFaceY[] = {10, 1, 0};
constexpr uint8_t kFaceZ[] = {10, 8, 0};
constexpr uint8_t kFace_a[] = {10, 11, 0};
constexpr uint8_t kFace_b[] = {10, 17, 0};
constexpr uint8_t kFace_c[] = {10, 18, 0};
constexpr uint8_t kFace_d[] = {10, 19, 0};
constexpr uint8_t kFace_e[] = {2, 8, 60, 8, 60, 8, 60, 8, 0};

constexpr float kIdleListChance = 0.75f; // of list 0 against list 1

// The event actor's one collision entry: no size until a script gives it one.
const CollisionEntry kEventActorCollision = {0, kShapeSphere, 0x71, 0xE0, 0, {0, 0, 0}, 0, 0, 0, 0, {0, 0, 0}};
constexpr uint8_t kEventActorCollisionKind = 4;
constexpr int32_t kEventLightSet = 2;

// Frees a queue's entries, first to last.
template <typename Entry>
void FreeChain(Entry* e) {
    while (e) {
        Entry* next = e->next;
        FreeMemory(e);
        e = next;
    }
}

PlayerControlWork* ControlOf(TaskWork* tw) { return tw ? tw->control : nullptr; }

// Gives -1 for a work that is in no player slot, such as an event actor's; the motion player then
// skips EPJoinVertexes.
int32_t PlayerSlotOfTask(const TaskWork* tw) {
    for (int32_t i = 0; i < kPlayerSlotCount; ++i) {
        if (PlayerTaskWorks[i] == tw) return i;
    }
    return -1;
}

// Appends at the tail, so motions play in the order they were queued. The entry holds plain
// pointers: object, motion and texlist are not owned by the queue and must outlive it.
ControlMotionEntry* NewMotionEntry(TaskWork* tw, ObjectNode* object, Motion* motion, TexList* texlist, float speed,
                                   uint8_t modeFlags, uint8_t blendFrames) {
    PlayerControlWork* c = ControlOf(tw);
    if (!c) return nullptr;
    auto* e = static_cast<ControlMotionEntry*>(AllocMemoryZero(1, sizeof(ControlMotionEntry)));
    if (!e) return nullptr;
    *e = {modeFlags, blendFrames, object, motion, texlist, nullptr, speed};
    ControlMotionEntry** link = &c->motionQueue;
    while (*link) link = &(*link)->next;
    *link = e;
    return e;
}

// A missing motion counts as 0 frames, so an entry without a loop flag gives way after a single
// draw.
float FrameCountOf(const ControlMotionEntry* e) {
    return e->motion ? static_cast<float>(e->motion->frameCount) : 0.0f;
}

void DrawEntryAction(const ControlMotionEntry* e, float frame) {
    const Action action{e->object, e->motion};
    // Mode bits 4, 6 and 7 become draw flags 0x01, 0x04 and 0x08. The mask drops bit 5, which is
    // kControlMotionNoLight: 0x20 >> 4 is 2, and 2 & 0x0D is 0.
    const uint32_t flags = (e->modeFlags >> 4) & 0x0D;
    if (e->modeFlags & kControlMotionSortedMesh) DrawActionSortedMesh(&action, frame, flags);
    else if (e->modeFlags & kControlMotionLate) LateDrawAction(&action, frame, flags);
    else DrawActionSorted(&action, frame, flags);
}

void DrawEntryBlend(const ControlMotionEntry* previous, const ControlMotionEntry* e, float previousFrame,
                    float weight) {
    // The new motion is held at frame 0 for the whole blend, and its entry supplies the object;
    // the old entry contributes just its motion, frozen at previousFrame.
    MotionBlend blend{previous->motion, e->motion, previousFrame, 0.0f};
    const MotionBlendAction record{e->object, &blend};
    const uint32_t flags = (e->modeFlags >> 4) & 0x0D;
    if (e->modeFlags & kControlMotionSortedMesh) DrawMotionBlendSortedMesh(&record, weight, flags);
    else if (e->modeFlags & kControlMotionLate) LateDrawMotionBlend(&record, weight, flags);
    else DrawMotionBlendSorted(&record, weight, flags);
}

// The finished head becomes the previous entry (the one kept before is freed).
void MoveMotionQueueOn(PlayerControlWork* c) {
    ControlMotionEntry* done = c->motionQueue;
    if (c->previousMotion) FreeMemory(c->previousMotion);
    c->previousMotion = done;
    c->motionQueue = done->next;
    done->next = nullptr;
    c->motionFrame = 0.0f;
}

// Frees the entry but not its ActorPath, which the queue merely points to. The caller must not
// touch the entry afterwards.
void MovePathQueueOn(TaskWork* tw, PlayerControlWork* c) {
    ControlPathEntry* done = c->pathQueue;
    c->pathQueue = done->next;
    c->pathPosition = 0.0f;
    c->pathOffset = (done->flags & kControlPathRelative) ? tw->position : Vec3{0.0f, 0.0f, 0.0f};
    FreeMemory(done);
}

int32_t LerpPathAngle(int8_t a, int8_t b, float t) {
    // The byte difference wraps, so the turn takes the shorter way round. From 120 to -120 the
    // bytes differ by 136 - 120 = 16, and halfway gives 128 * 256 = 32768 instead of swinging back
    // through 0.
    const int8_t d = static_cast<int8_t>(static_cast<uint8_t>(b) - static_cast<uint8_t>(a));
    return static_cast<int32_t>((static_cast<float>(a) + static_cast<float>(d) * t) * 256.0f + 0.5f);
}

} // namespace

// The order is part of the letter code: NextFaceLetter turns 'A' into 0, 'Z' into 25 and 'a' into
// 26, and SelectFaceList uses that number as the index here.
static const uint8_t* const FaceShapeTable[kFaceListCount] = {
    kFaceA, kFaceB, kFaceC, kFaceD, kFaceE, kFaceF, kFaceG, kFaceH, kFaceI, kFaceJ, kFaceK,
    kFaceL, kFaceM, kFaceN, kFaceO, kFaceP, kFaceQ, kFaceR, kFaceS, kFaceT, kFaceU, kFaceV,
    kFaceW, kFaceX, kFaceY, kFaceZ, kFace_a, kFace_b, kFace_c, kFace_d, kFace_e,
};

// ---- the record ----

void AllocPlayerControlWork(TaskWork* tw) {
    // A control word already in use is left as it is, whoever owns it. The zeroed block starts
    // with empty queues and a stopped face sequence.
    if (!tw || tw->control) return;
    tw->control = static_cast<PlayerControlWork*>(AllocMemoryZero(1, sizeof(PlayerControlWork)));
    if (tw->control) {
        tw->control->self = tw->control;
        tw->control->flags = kControlSnapToGround | kControlGroundAngles;
    }
}

void FreePlayerControlWork(TaskWork* tw) {
    if (!tw || !tw->control) return;
    // Only a record that points at itself holds queues. They are freed before the block because
    // both helpers reach them through tw->control.
    if (tw->control->self == tw->control) {
        FreeControlMotionQueue(tw);
        FreeControlPathQueue(tw);
    }
    FreeMemory(tw->control);
    tw->control = nullptr;
}

// ---- motion queue ----

void QueueControlMotion(TaskWork* tw, const Action* action, TexList* texlist, float speed, uint8_t modeFlags,
                        uint8_t blendFrames) {
    // The action record is read just here, for its two pointers, so it need not outlive the call.
    if (!action) return;
    NewMotionEntry(tw, action->object, action->motion, texlist, speed, modeFlags, blendFrames);
}

void QueueControlObjectMotion(TaskWork* tw, ObjectNode* object, Motion* motion, TexList* texlist, float speed,
                              uint8_t modeFlags, uint8_t blendFrames) {
    NewMotionEntry(tw, object, motion, texlist, speed, modeFlags, blendFrames);
}

// Also frees the entry kept for blending, which is no longer linked into the queue. Clearing the
// pointers makes a second call harmless, and the next motion starts without a blend.
void FreeControlMotionQueue(TaskWork* tw) {
    PlayerControlWork* c = ControlOf(tw);
    if (!c) return;
    FreeChain(c->motionQueue);
    if (c->previousMotion) FreeMemory(c->previousMotion);
    c->motionQueue = nullptr;
    c->previousMotion = nullptr;
    c->motionFrame = 0.0f;
}

void PlayControlMotion(TaskWork* tw, int32_t lightSet) { PlayControlMotionJoined(tw, lightSet, nullptr); }

// Plays the head of the queue. Nothing is drawn once the queue is empty, so a model that should
// stay visible needs a looping entry at the end.
void PlayControlMotionJoined(TaskWork* tw, int32_t lightSet, ControlMotionJoiner join) {
    PlayerControlWork* c = ControlOf(tw);
    // Logic passes with more to come are skipped whole. The one that draws advances by the full
    // pass count instead: 3 passes at speed 0.5 move the motion 1.5 frames.
    if (LogicPassesLeft != 0 || !c || !c->motionQueue) return;
    ControlMotionEntry* e = c->motionQueue;
    const float frames = FrameCountOf(e);
    float f = c->motionFrame;
    if (e->texlist) SetTexlist(e->texlist);
    const bool lit = lightSet >= 0 && !(e->modeFlags & kControlMotionNoLight);
    if (lit) ApplyLightSet(lightSet);
    const int32_t slot = PlayerSlotOfTask(tw);
    const float passes = static_cast<float>(LogicPassCount > 0 ? LogicPassCount : 1);
    ControlMotionEntry* previous = c->previousMotion;
    // Without a previous entry the blend is left out and the motion plays directly from its first
    // frame.
    if (previous && e->blendFrames != 0) {
        const float b = static_cast<float>(e->blendFrames);
        // A looping motion is blended away from frame 0, where its cycle closes; others from their
        // last frame.
        const float previousEnd =
            (previous->modeFlags & kControlMotionLoop) ? 0.0f : FrameCountOf(previous) - 1.0f;
        // The first half of the blend shows mostly the old pose.
        const bool oldPose = b > 2.0f * std::floor(f);
        if (join) {
            if (oldPose) join(tw, previous->object, previous->motion, previousEnd);
            else join(tw, e->object, e->motion, 0.0f);
        } else if (slot >= 0) {
            if (oldPose) EPJoinVertexes(slot, previous->object, previous->motion, previousEnd);
            else EPJoinVertexes(slot, e->object, e->motion, 0.0f);
        }
        // With 4 blend frames the weights run 1/5, 2/5 up to 5/5. The blend counts logic passes
        // and ignores the entry's speed.
        DrawEntryBlend(previous, e, previousEnd, (f + 1.0f) / (b + 1.0f));
        f += passes;
        // b + 1 blended frames, the last at full weight, then the new motion from frame 0.
        if (std::floor(f) > b) {
            // Dropping the previous entry is what ends the blend: the next call finds none and
            // takes the plain branch.
            FreeMemory(previous);
            c->previousMotion = nullptr;
            f = 0.0f;
        }
        c->motionFrame = f;
    } else {
        if (join) join(tw, e->object, e->motion, f);
        else if (slot >= 0) EPJoinVertexes(slot, e->object, e->motion, f);
        DrawEntryAction(e, f);
        f += passes * e->speed;
        c->motionFrame = f;
        // A loop wraps by its length and keeps the fraction, so 20.5 of 20 frames becomes 0.5.
        // With another entry waiting it finishes the current round first.
        if (e->modeFlags & kControlMotionLoop) {
            if (f >= frames) {
                if (e->next) MoveMotionQueueOn(c);
                else c->motionFrame = f - frames;
            }
        } else if (f >= frames - 1.0f) {
            // A 10-frame motion at speed 1 draws frames 0 to 8 and hands over on reaching 9, the
            // frame a following blend starts from.
            MoveMotionQueueOn(c);
        }
    }
    if (lit) ApplyLightSet(0);
}

void PlayControlMotionDefault(TaskWork* tw) { PlayControlMotion(tw, kEventLightSet); }

// ---- path queue ----

void QueueControlPath(TaskWork* tw, const ActorPath* path, float speed, uint8_t flags) {
    PlayerControlWork* c = ControlOf(tw);
    if (!c || !path) return;
    auto* e = static_cast<ControlPathEntry*>(AllocMemoryZero(1, sizeof(ControlPathEntry)));
    if (!e) return;
    *e = {flags, path, speed, nullptr};
    // The first path starts at once, and a relative one takes the task's present position as its
    // origin. Later paths wait at the tail. The path data is not copied and must stay valid while
    // queued.
    if (!c->pathQueue) {
        c->pathQueue = e;
        c->pathPosition = 0.0f;
        c->pathOffset = (flags & kControlPathRelative) ? tw->position : Vec3{0.0f, 0.0f, 0.0f};
        return;
    }
    ControlPathEntry* last = c->pathQueue;
    while (last->next) last = last->next;
    last->next = e;
}

void FreeControlPathQueue(TaskWork* tw) {
    PlayerControlWork* c = ControlOf(tw);
    if (!c) return;
    FreeChain(c->pathQueue);
    c->pathQueue = nullptr;
    c->pathPosition = 0.0f;
}

// Moves the task by one step along the head path. Unlike the motions this advances once per call,
// whatever the pass count.
void FollowControlPath(TaskWork* tw) {
    PlayerControlWork* c = ControlOf(tw);
    if (!c || !c->pathQueue) return;
    ControlPathEntry* e = c->pathQueue;
    const ActorPath* path = e->path;
    // An empty path is discarded; the task stands still for this call and the next path begins on
    // the following one.
    if (!path->points || path->count <= 0) {
        MovePathQueueOn(tw, c);
        return;
    }
    const float p = c->pathPosition;
    const int32_t i = static_cast<int32_t>(std::floor(p));
    const float t = p - static_cast<float>(i);
    const ActorPathPoint& a = path->points[i < path->count ? i : path->count - 1];
    // Past the last point the segment leads back to point 0, which closes a loop: with 5 points,
    // position 4.25 lies a quarter of the way from point 4 to point 0.
    const ActorPathPoint& b = path->points[i + 1 < path->count ? i + 1 : 0];
    tw->position = {a.x + (b.x - a.x) * t + c->pathOffset.x, a.y + (b.y - a.y) * t + c->pathOffset.y,
                    a.z + (b.z - a.z) * t + c->pathOffset.z};
    int32_t angles[3] = {LerpPathAngle(a.angleX, b.angleX, t), LerpPathAngle(a.angleY, b.angleY, t),
                         LerpPathAngle(a.angleZ, b.angleZ, t)};
    RotationXYZToTaskAngles(angles);
    tw->rotation.x = angles[0];
    // The task's yaw runs mirrored and offset by half a turn. ExecEventActor draws with 32768
    // minus this value, which gives the path's yaw back.
    tw->rotation.y = 32768 - angles[1];
    tw->rotation.z = angles[2];
    // Keeps the player's wanted heading equal to the one the path has just set.
    if (tw->spareByteA == 1) {
        const uint8_t slot = PlayerSlotOf(tw);
        if (slot < kPlayerSlotCount && PlayerMotionWorks[slot]) {
            PlayerMotion(PlayerMotionWorks[slot])->wantedYaw = tw->rotation.y;
        }
    }
    if (c->flags & (kControlSnapToGround | kControlGroundAngles)) {
        // From a little above the path: a floor at the probe's own height is
        // not found, and a path laid on the ground would drop the walker to
        // the no-ground height.
        int32_t ground[3] = {0, 0, 0};
        const float h = GetGroundHeightAt(tw->position.x, tw->position.y + kPathGroundProbeLift, tw->position.z, ground);
        if (c->flags & kControlSnapToGround) tw->position.y = h;
        // The slope replaces the path's tilt about x and z, while the path's yaw stays.
        if (c->flags & kControlGroundAngles) {
            tw->rotation.x = ground[0];
            tw->rotation.z = ground[2];
        }
    }
    const float count = static_cast<float>(path->count);
    const float next = p + e->speed;
    c->pathPosition = next;
    // A looping path gives way to a waiting one at the end of a round; otherwise it wraps and
    // keeps the fraction.
    if (e->flags & kControlPathLoop) {
        if (next >= count) {
            if (e->next) MovePathQueueOn(tw, c);
            else c->pathPosition = next - count;
        }
    } else if (next >= count - 1.0f) {
        MovePathQueueOn(tw, c);
    }
}

void RotationXYZToTaskAngles(int32_t angles[3]) {
    Matrix m;
    kvLoadIdentity(&m);
    kvRotateXYZ(&m, angles[0], angles[1], angles[2]);
    // In z-x-y order the yaw is applied first and leaves the up vector alone, so where up ends
    // depends on z and x only. Both tilts can therefore be read from it directly.
    const Vec3 up{0.0f, 1.0f, 0.0f};
    Vec3 u;
    kvTransformVector(&m, &up, &u);
    const int32_t z = land::RadiansToAngle(std::atan2(-u.x, u.y));
    const int32_t x = land::RadiansToAngle(std::atan2(u.z, std::sqrt(u.x * u.x + u.y * u.y)));
    // The inverse followed by the two tilts leaves just the inverse yaw, which shows in where the
    // side axis ends up. For a pure yaw, z and x are 0 and both turns are skipped.
    kvInvertMatrix(&m);
    if (z != 0) kvRotateZ(&m, z);
    if (x != 0) kvRotateX(&m, x);
    const Vec3 side{1.0f, 0.0f, 0.0f};
    Vec3 s;
    kvTransformVector(&m, &side, &s);
    angles[0] = x;
    angles[1] = land::RadiansToAngle(std::atan2(s.z, s.x));
    angles[2] = z;
}

// ---- face sequence ----

void StartControlCommandList(TaskWork* tw, const char* letters) {
    PlayerControlWork* c = ControlOf(tw);
    if (!c) return;
    // The string is kept by pointer and must stay valid until it is used up. A running sequence
    // first finishes its current list, then reads from the new letters.
    c->faceLetters = letters;
    if (c->faceDuration == 0) {
        // A duration of 1 makes the next update expire at once, and the null pair pointer makes it
        // fetch the first letter.
        c->faceDuration = 1;
        c->faceCounter = 0;
        c->faceCommand = 0;
        c->nextFaceCommand = 0;
        c->facePairs = nullptr;
    }
}

void UpdateControlCommandList(TaskWork* tw) {
    PlayerControlWork* c = ControlOf(tw);
    if (!c || c->faceDuration == 0) return;
    if (++c->faceCounter < c->faceDuration) return;
    // A pair's frames are the wait before its shape appears. For {10, 2, 12, 1, ...} shape 2 comes
    // in after 10 updates and stays for 12, until shape 1 replaces it.
    c->faceCommand = c->nextFaceCommand;
    c->faceCounter = 0;
    if (!c->facePairs || *c->facePairs == 0) {
        SelectFaceList(tw, NextFaceLetter(tw));
        // A stop letter has cleared facePairs, so the reads below must not be reached.
        if (c->faceDuration == 0) return;
    }
    c->faceDuration = static_cast<int8_t>(c->facePairs[0]);
    c->nextFaceCommand = c->facePairs[1];
    c->facePairs += 2;
}

// Duration 0 is the stop mark that UpdateControlCommandList tests. The shape last shown stays in
// faceCommand.
void ClearControlCommandList(TaskWork* tw) {
    PlayerControlWork* c = ControlOf(tw);
    if (!c) return;
    c->faceLetters = nullptr;
    c->facePairs = nullptr;
    c->faceDuration = 0;
}

// Consumes one letter. A used-up string and unknown characters give 0, the idle list, so the face
// keeps idling after a line until it is cleared; '0' gives -1 and stops it.
int32_t NextFaceLetter(TaskWork* tw) {
    PlayerControlWork* c = ControlOf(tw);
    if (!c || !c->faceLetters) return 0;
    const char ch = *c->faceLetters;
    if (ch == '\0') {
        c->faceLetters = nullptr;
        return 0;
    }
    ++c->faceLetters;
    if (ch >= 'A' && ch <= 'Z') return ch - 'A';
    if (ch >= 'a' && ch <= 'z') return ch - 'a' + 26;
    if (ch == '0') return -1;
    return 0;
}

void SelectFaceList(TaskWork* tw, int32_t index) {
    PlayerControlWork* c = ControlOf(tw);
    if (!c) return;
    if (index < 0) {
        ClearControlCommandList(tw);
        return;
    }
    // Letters past the table have no list of their own: they idle like 'A'.
    const uint8_t* list = index < kFaceListCount ? FaceShapeTable[index] : nullptr;
    // Index 0 is the idle choice, so even a written 'A' may get the second list.
    if (index == 0 || !list || *list == 0) list = FaceShapeTable[Random01() < kIdleListChance ? 0 : 1];
    c->facePairs = list;
}

// ---- the event actor ----

void ExecEventActor(Task* task) {
    TaskWork* tw = task->work;
    PlayerControlWork* c = ControlOf(tw);
    if (!c) return;
    UpdateControlCommandList(tw);
    if (c->pathQueue) FollowControlPath(tw);
    // Without a motion the actor has no shadow, drawing or collision, though its path and face
    // have already moved on.
    if (!c->motionQueue) return;
    int32_t ground[3] = {0, 0, 0};
    float groundHeight;
    if (c->flags & kControlSnapToGround) {
        groundHeight = GetGroundHeightAt(tw->position.x, tw->position.y + 1.0f, tw->position.z, ground);
        tw->position.y = groundHeight;
    } else {
        // Here the height serves the shadow alone, which lies on the ground while the actor keeps
        // its own height.
        groundHeight = GetGroundHeightAt(tw->position.x, tw->position.y, tw->position.z, ground);
    }
    if (c->flags & kControlGroundAngles) {
        tw->rotation.x = ground[0];
        tw->rotation.z = ground[2];
    }
    if (c->shadowSize > 0.0f && LogicPassesLeft == 0) {
        const float at[3] = {tw->position.x, groundHeight + 0.3f, tw->position.z};
        DrawDropShadowAt(ground, at, c->shadowSize);
    }
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    // Same z, x, y order that RotationXYZToTaskAngles solves for; another order would tilt the
    // model wrongly.
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    if (32768 - tw->rotation.y) kvRotateY(nullptr, 32768 - tw->rotation.y);
    kvTranslate(nullptr, c->drawOffset.x, c->drawOffset.y, c->drawOffset.z);
    PlayControlMotion(tw, kEventLightSet);
    kvPopMatrix1();
    // Runs on each logic pass, including those where PlayControlMotion returns without drawing.
    // The starting entry has size 0 and is therefore not registered.
    if (tw->collision && tw->collision->entries && tw->collision->entries[0].a > 0.0f) RegisterCollision(tw);
}

// The new actor stays invisible until a script queues a motion. If its control record could not be
// allocated, ExecEventActor returns at once.
Task* CreateEventActorTask() {
    Task* task = CreateTask(kTaskWork, 5, ExecEventActor);
    if (!task) return nullptr;
    AllocPlayerControlWork(task->work);
    InitCollision(task, &kEventActorCollision, 1, kEventActorCollisionKind);
    return task;
}
