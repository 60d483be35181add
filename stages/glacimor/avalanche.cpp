/*
 * Runs an avalanche that chases player 0 down a slope, beside a separate snow mass, with clouds,
 * spray and tumbling chunks. AvalancheSetup saves the shared model arrays, creates the child tasks
 * and the mass, and leaves the front waiting for AvalancheGo and a low enough player.
 * AvalancheChase then sets the speed, animates the models in place, moves, draws and finally runs
 * the children, which read the front's position, its velocity in scale and its speed in
 * workFloatB. Since the shared models are altered directly, the destructors put the saved arrays
 * back. Both main tasks end themselves once the player drops past a set height.
 */
#include "stages/glacimor/avalanche.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/draw/scene_state.h"
#include "core/draw/stage_fog.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "platform/kv/math.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/kv/primitives.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/land/land_math.h"
#include "player/player_requests.h"
#include "player/player_slots.h"
#include "stages/glacimor/glacimor.h"

AvalancheModelSet AvalancheModels{};

namespace {

constexpr uint16_t kStartScroll = 128, kStoppedScroll = 96;
constexpr int32_t kFrontRotation[3] = {-2184, -20206, 5825};
// Height offsets for one wave cycle, added by Wave to the saved heights. The peak is only 1, so
// the wave mostly presses the snow down from its modelled shape.
constexpr float kWaveTable[kWavePhases] = {-15, -14, -12, -9, -5, -2, 0, 1, 0, -2, -5, -9, -12, -14};
constexpr uint8_t kFrontFrames = 9;
// The side throws lie 4096, a sixteenth of a turn, either side of the straight one. The centre is
// a PushBearing and not a yaw: half a turn less the heading, -32768 + 20206 = -12562, so it has to
// change along with the heading.
constexpr int32_t kPushStraight = -20206, kPushLeft = -16110, kPushRight = -24302, kPushCentre = -12562;
// Angles run 65536 to the turn, so the window reaches about 8.4 degrees to each side of its
// centre.
constexpr int32_t kPushWindow = 1536;
constexpr Vec3 kPushSpeed{7.5f, 0.0f, 0.0f};
constexpr uint16_t kPushFrames = 10;
constexpr float kFrontRadius = 650.0f;
constexpr CollisionEntry kFrontSphere = {0, kShapeSphere, 0x70, 0, 0x400, {0, 150, 100}, 50, 0, 0, 0, {0, 0, 0}};
constexpr CollisionEntry kTriggerBox = {0, kShapeBox, 0x70, 0, 0x400, {0, 0, 0}, 150, 5, 80, 0, {0, 0, 0}};
constexpr Vec3 kTriggerSpeed{15.0f, 0.0f, 0.0f};
constexpr uint16_t kTriggerFrames = 60;
constexpr float kTriggerViewFar = -6000.0f;
// The clouds: kind 1 round the mass, kind 2 round the front.
constexpr int32_t kMassClouds = 1, kFrontClouds = 2;
constexpr int kCloudCount = 6, kSprayCount = 20, kSmallChunks = 10;
constexpr int32_t kCloudSpacing = 1792, kFrontCloudStart = -23790, kMassCloudTurn = -3328;
// The mass.
constexpr int32_t kMassRotation[3] = {62592, 45440, 11904};
constexpr int32_t kMassExtraTurn = -5120;
constexpr float kMassEndY = -1500.0f, kMassFallY = -250.0f, kMassRestY = -500.0f;

// The avalanche's own blocks, by user.
struct FrontWork {
    uint8_t frame;     // wraps at 256
    uint8_t phase;     // the wave, 0-13
    uint16_t scroll;   // texture scroll speed
    // Units per pass along kAvalancheLine. It lives in workFloatB, where InitSpray and InitChunk
    // read it to scale their launch.
    float speed;
};
// Unpacks a copy of the front's state. Changes to it are lost unless SetFront writes them back.
// The frame goes through a signed byte: 200 is stored as -56 and the cast here makes it 200 again.
FrontWork Front(TaskWork* tw) {
    return {static_cast<uint8_t>(tw->mode), tw->spareByteB, tw->spareWord, tw->workFloatB};
}
void SetFront(TaskWork* tw, const FrontWork& f) {
    tw->mode = static_cast<int8_t>(f.frame);
    tw->spareByteB = f.phase;
    tw->spareWord = f.scroll;
    tw->workFloatB = f.speed;
}

// What the avalanche changed in the shared models, kept so that it gives
// every array back as it found it: stopped, destroyed or restarted.
struct AvalancheModelSave {
    Model* wave = nullptr;
    Model* spray = nullptr;
    std::vector<float> waveHeights;   // the first 72 vertices' y
    std::vector<Vec3> sprayPoints;    // the spray's vertices before they sink
    std::vector<int16_t> frontUvs;    // the front's scrolling coordinates
    uint32_t frontTexture = 0;        // the wave's animated texture number
    // Set once KeepModels has run; without it the restore functions do nothing.
    bool kept = false;
};
AvalancheModelSave frontSave;
struct SnowMassSave {
    std::vector<int16_t> uvs;
    bool kept = false;
};
SnowMassSave massSave;

Model* ModelOf(ObjectNode* node) { return node != nullptr ? static_cast<Model*>(node->model) : nullptr; }

// Counts single int16 values: four corners a polygon, two coordinates a corner, so 10 polygons
// give 80. A missing mesh or coordinate array counts as 0.
int UvCount(const ModelMesh* m) { return m != nullptr && m->uvs != nullptr ? m->polygonCount * 4 * 2 : 0; }

// Has to run before anything animates the models, and after any earlier front has given them back;
// otherwise altered arrays would be saved as the originals. It also fills the wave and spray
// pointers that Wave and SinkModels work through.
void KeepModels() {
    AvalancheModelSave& s = frontSave;
    s = {};
    s.wave = ModelOf(AvalancheModels.wave);
    s.spray = ModelOf(AvalancheModels.spray);
    if (s.wave != nullptr) {
        const int n = std::min<int>(kWaveVertices, static_cast<int>(s.wave->vertexCount));
        for (int i = 0; i < n; ++i) s.waveHeights.push_back(s.wave->points[i].y);
        if (s.wave->materialCount > 0) s.frontTexture = s.wave->materials[0].texture;
    }
    if (s.spray != nullptr) s.sprayPoints.assign(s.spray->points, s.spray->points + s.spray->vertexCount);
    if (const ModelMesh* m = AvalancheModels.scroll; UvCount(m) > 0) s.frontUvs.assign(m->uvs, m->uvs + UvCount(m));
    s.kept = true;
}

void RestoreWaveHeights() {
    const AvalancheModelSave& s = frontSave;
    if (!s.kept || s.wave == nullptr) return;
    for (size_t i = 0; i < s.waveHeights.size(); ++i) s.wave->points[i].y = s.waveHeights[i];
}

// Puts the heights, texture number, spray points and scrolled coordinates back, then empties the
// save, so a second call does nothing and Wave and SinkModels find no model to touch.
void RestoreModels() {
    AvalancheModelSave& s = frontSave;
    if (!s.kept) return;
    RestoreWaveHeights();
    if (s.wave != nullptr && s.wave->materialCount > 0) s.wave->materials[0].texture = s.frontTexture;
    if (s.spray != nullptr) std::copy(s.sprayPoints.begin(), s.sprayPoints.end(), s.spray->points);
    // The coordinates go back only if the mesh still has the size that was saved, which keeps the
    // copy inside its array.
    if (ModelMesh* m = AvalancheModels.scroll; m != nullptr && static_cast<int>(s.frontUvs.size()) == UvCount(m))
        std::copy(s.frontUvs.begin(), s.frontUvs.end(), m->uvs);
    s = {};
}

// Replaces only the low 16 bits, the texture number, and keeps the upper half of the word as it
// was.
void SetFrontTexture(uint32_t frame) {
    Model* wave = ModelOf(AvalancheModels.wave);
    if (wave != nullptr && wave->materialCount > 0)
        wave->materials[0].texture = (wave->materials[0].texture & 0xFFFF0000u) | frame;
}

// Shifts the second coordinate of each corner in the first polygons of the mesh, never past the
// mesh's own count. The shift adds up from pass to pass, which is why the original coordinates
// have to be saved.
void ScrollUvs(ModelMesh* m, int polygons, int step) {
    if (m == nullptr || m->uvs == nullptr) return;
    const int n = std::min<int>(polygons, m->polygonCount) * 4;
    for (int i = 0; i < n; ++i) m->uvs[i * 2 + 1] = static_cast<int16_t>(m->uvs[i * 2 + 1] + step);
}

// The stopped front sinks: its wave and its spray go down in steps.
void SinkModels() {
    if (Model* spray = frontSave.spray) {
        for (int row = 0; row < kSprayRows; ++row) {
            // Vertices 4 to 8 of each row drop by 1 to 5 units a step, so the row tilts down
            // toward its eighth vertex.
            for (int k = 4; k <= 8; ++k) {
                const uint32_t v = static_cast<uint32_t>(row * kSprayRowVertices + k);
                if (v < spray->vertexCount) spray->points[v].y -= static_cast<float>(k - 3);
            }
        }
    }
    if (Model* wave = frontSave.wave) {
        // The first five rows of eight drop by 5, 4, 3, 2 and 1 units. The limit of 40 vertices
        // also keeps the unsigned subtraction from going below 1.
        for (uint32_t v = 0; v < 40 && v < wave->vertexCount; ++v) wave->points[v].y -= static_cast<float>(5 - v / 8);
    }
}

// Sets each height from the saved one and not from the current one, so the offsets never pile up.
// Rows of eight vertices share an offset and each row runs two phases ahead of the one before:
// phase 13 in row 3 gives (13 + 6) % 14 = 5, an offset of -2.
void Wave(uint8_t phase) {
    Model* wave = frontSave.wave;
    if (wave == nullptr) return;
    for (size_t v = 0; v < frontSave.waveHeights.size(); ++v) {
        const int group = static_cast<int>(v / 8);
        wave->points[v].y = frontSave.waveHeights[v] + kWaveTable[(phase + 2 * group) % kWavePhases];
    }
}

float DistanceTo(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Where the front (or the mass) stands seen from the player, for the push
// windows: x taken the other way round to an object's yaw, so that a
// player right in front of the heading reads as the window's centre and one
// off to a side is thrown back toward the line.
int32_t PushBearing(const Vec3& object, const Vec3& player) {
    return land::RadiansToAngle(std::atan2(player.x - object.x, object.z - player.z));
}

// Throws player 0 along the given object yaw for kPushFrames, keeping the player's own x and z
// turns.
void PushPlayer0(int32_t yaw) {
    const TaskWork* p = PlayerTaskWorks[0];
    if (p == nullptr) return;
    const PlayerTurn turn{p->rotation.x, Heading::OfObjectZ(ObjectYaw(yaw)), p->rotation.z};
    SetPlayerSpeedAndAngle(0, &kPushSpeed, turn, kPushFrames);
}

Task* Child(Task* parent, TaskFunc exec, TaskFunc display) {
    Task* t = CreateChildTask(kTaskWork, exec, parent);
    if (t != nullptr) t->display = display;
    return t;
}

// Places the clouds along an arc about their parent. The angle in rotation.y stays fixed and
// MoveSnowCloud turns it into a position; from kFrontCloudStart the third cloud falls exactly on
// the front's heading, -23790 + 2 * 1792 = -20206. The counters start 2 apart so that the puffs
// don't animate in step.
void CreateClouds(Task* parent, int32_t kind, int32_t firstAngle) {
    for (int k = 0; k < kCloudCount; ++k) {
        Task* t = Child(parent, SnowCloudExec, DrawSnowCloud);
        if (t == nullptr) return;
        t->work->workIntB = kind;
        t->work->rotation.y = firstAngle + k * kCloudSpacing;
        t->work->workIntA = 2 * k;
    }
}

// The mass is a task of its own and not a child of the front, so it outlives the front's
// destructor and has to save, restore and end by itself.
void CreateSnowMass() {
    Task* t = CreateTask(kTaskMotionWork | kTaskWork, 3, SnowMassExec);
    if (t == nullptr) return;
    TaskWork* tw = t->work;
    tw->position = kSnowMassStart;
    tw->rotation = {kMassRotation[0], kMassRotation[1], kMassRotation[2]};
    tw->objectFloat = 1.0f;
    tw->workIntA = kMassExtraTurn;
    tw->workFloatB = 1.0f;
    tw->spareWord = kStoppedScroll;
    t->display = DrawSnowMass;
    t->destructor = SnowMassDestructor;
    massSave = {};
    if (const ModelMesh* m = AvalancheModels.massScroll; UvCount(m) > 0) {
        massSave.uvs.assign(m->uvs, m->uvs + UvCount(m));
        massSave.kept = true;
    }
    CreateClouds(t, kMassClouds, tw->rotation.y + kMassCloudTurn);
}

// Zero turns are skipped. The z, x, y order matters, since turns about different axes don't
// commute.
void ApplyTurn(const TaskWork* tw) {
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
}

void FaceCamera() {
    if (CameraView == nullptr) return;
    if (CameraView->rotation.y) kvRotateY(nullptr, CameraView->rotation.y);
    if (CameraView->rotation.x) kvRotateX(nullptr, CameraView->rotation.x);
}

// Builds a velocity of length s that fans out across the parent's heading: 0 for a points straight
// up, and positive and negative values lean to opposite sides, a quarter turn from the heading.
Vec3 SpreadVelocity(int32_t a, int32_t parentYaw, float s) {
    return {kvSin(parentYaw + 16384) * kvSin(a) * s, kvCos(a) * s, kvCos(parentYaw + 16384) * kvSin(a) * s};
}

} // namespace

// Picks the throw for a bearing. The cast to 16 bits takes the short way round the circle. For
// -12000 the difference is -562, inside the window, so the throw is straight; -10000 gives -2562
// and the left throw, -15000 gives 2438 and the right one.
int32_t AvalanchePushYaw(int32_t a) {
    const int32_t diff = static_cast<int16_t>(kPushCentre - a);
    if (std::abs(diff) < kPushWindow) return kPushStraight;
    return diff <= 0 ? kPushLeft : kPushRight;
}

void AvalancheSetup(Task* task) {
    TaskWork* tw = task->work;
    tw->flags &= static_cast<uint16_t>(~kAvalancheStopped);
    tw->rotation = {kFrontRotation[0], kFrontRotation[1], kFrontRotation[2]};
    tw->position = kAvalancheStart;
    // The state and the rotation must be set before the spray and chunks are made, because
    // InitSpray and InitChunk launch from the parent's position, yaw and speed.
    SetFront(tw, {0, 0, kStartScroll, kAvalancheStartSpeed});
    InitCollision(task, &kFrontSphere, 1, 3);
    if (tw->collision != nullptr) tw->collision->radius = kFrontRadius;
    // Saves the texture number before the next call resets the animation to frame 0.
    KeepModels();
    SetFrontTexture(0);
    if (Task* trigger = Child(task, AvalancheTriggerExec, nullptr)) {
        trigger->work->position = kAvalancheTriggerAt;
        trigger->work->rotation.y = kAvalancheYaw;
        InitCollision(trigger, &kTriggerBox, 1, 4);
    }
    // The wait serves as both exec and display, so the front is not drawn until it wakes. It
    // doesn't run the children either; they are first run from AvalancheChase.
    task->exec = AvalancheWait;
    task->display = AvalancheWait;
    task->destructor = AvalancheDestructor;
    CreateClouds(task, kFrontClouds, kFrontCloudStart);
    for (int i = 0; i < kSprayCount; ++i) {
        if (Task* t = Child(task, SprayExec, DrawSpray)) InitSpray(t);
    }
    for (int i = 0; i < kSmallChunks + 2; ++i) {
        Task* t = Child(task, ChunkExec, DrawChunk);
        if (t == nullptr) break;
        // The first ten chunks are small, kind 0; the last two are large, kinds 1 and 2, one for
        // each side. InitChunk reads the kind, so it is set first.
        t->work->workIntB = i < kSmallChunks ? 0 : i - kSmallChunks + 1;
        InitChunk(t);
    }
    CreateSnowMass();
    // Holds back both the front and the mass until the flag is set to 1.
    AvalancheGo = 0;
}

void AvalancheWait(Task* task) {
    const TaskWork* p = PlayerTaskWorks[0];
    if (AvalancheGo == 1 && p != nullptr && p->position.y < kAvalancheWakeY) {
        task->exec = AvalancheChase;
        task->display = DrawAvalanche;
    }
}

namespace {

// The foot of the slope: the front settles there, its models sinking.
void StoppedStep(TaskWork* tw, FrontWork& f) {
    // Done once on arrival: the height is pinned and the wave's offsets are removed, so the
    // sinking starts from the modelled shape.
    if (!(tw->flags & kAvalancheStopped)) {
        tw->flags |= kAvalancheStopped;
        tw->position.y = kAvalancheStopY;
        RestoreWaveHeights();
    }
    // The scroll speed doubles as the sink counter. Falling from 128 to 96 it allows 32 steps,
    // after which the models stay put and the texture keeps scrolling at the slower rate.
    if (f.scroll > kStoppedScroll) {
        --f.scroll;
        SinkModels();
    }
    f.speed = 0.0f;
}

// Far from the player the front gains speed each pass; nearer, it brakes until it is no longer
// above its starting speed. The wave moves on one phase every fourth pass, so a full cycle takes
// 56 passes.
void RunningStep(float d, FrontWork& f) {
    if (d >= kAvalancheFarDistance) f.speed += kAvalancheGain;
    else if (f.speed > kAvalancheStartSpeed) f.speed -= kAvalancheBrake;
    if (f.frame % 4 == 0) {
        f.phase = static_cast<uint8_t>((f.phase + 1) % kWavePhases);
        Wave(f.phase);
    }
}

} // namespace

void AvalancheChase(Task* task) {
    TaskWork* tw = task->work;
    const TaskWork* p = PlayerTaskWorks[0];
    if (p == nullptr) return;
    // Measured before the move, so both the speed and the push of this pass go by where the front
    // stood at the end of the last one.
    const float d = DistanceTo(p->position, tw->position);
    // Ends itself: marked now, gone (and its models given back) at its next
    // run, never destroyed in the middle of its own pass.
    if (p->position.y < kAvalancheEndY) {
        FreeTask(task);
        return;
    }
    FrontWork f = Front(tw);
    if (tw->position.y <= kAvalancheStopY) StoppedStep(tw, f);
    else RunningStep(d, f);
    // The wrap at 256 doesn't upset the animation, as 256 divides evenly by both 4 and 2.
    ++f.frame;
    if (f.frame % 2 == 0) {
        Model* wave = ModelOf(AvalancheModels.wave);
        // The current frame is read back from the material itself. It steps every second pass and
        // returns to 0 after 8.
        const uint32_t frame = wave != nullptr && wave->materialCount > 0 ? wave->materials[0].texture & 0xFFFF : 0;
        SetFrontTexture(frame + 1 >= kFrontFrames ? 0 : frame + 1);
    }
    // The step is 16 a pass at full scroll and 12 once the front has settled.
    ScrollUvs(AvalancheModels.scroll, AvalancheModels.scroll != nullptr ? AvalancheModels.scroll->polygonCount : 0,
              -(f.scroll / 8));
    // A push also replaces the front's speed, before that speed is used for the move below.
    if (d < kAvalanchePushDistance) {
        PushPlayer0(AvalanchePushYaw(PushBearing(tw->position, p->position)));
        f.speed = kAvalanchePushedSpeed;
    }
    // The children take scale as the front's velocity. Its y has the opposite sign to the step
    // subtracted from the position below, so spray and chunks rise off a front that descends.
    tw->scale = {f.speed * kAvalancheLine.x, f.speed * kAvalancheLine.y, f.speed * kAvalancheLine.z};
    tw->position = {tw->position.x + f.speed * kAvalancheLine.x, tw->position.y - f.speed * kAvalancheLine.y,
                    tw->position.z + f.speed * kAvalancheLine.z};
    // The move has already used the zero. The stored speed is made kAvalancheStoppedSpeed only for
    // the children, whose launch velocity is a multiple of it; StoppedStep zeroes it again next
    // pass.
    if (f.speed == 0.0f) f.speed = kAvalancheStoppedSpeed;
    SetFront(tw, f);
    PlaySoundAt(kAvalancheSound, tw, 1, 96, 2, tw->position.x, tw->position.y, tw->position.z);
    DrawAvalanche(task);
    // The children run after the state is stored, so they follow this pass's position and
    // velocity.
    RunChildTasks(task);
    if (tw->collision != nullptr) {
        RegisterCollision(tw);
        ClearCollisionHits(tw);
    }
}

// Draws only when no logic passes are left. The spray and the wave use different texture lists, so
// each gets its own matrix and list; once stopped, both go through the sorted draw.
void DrawAvalanche(Task* task) {
    if (LogicPassesLeft != 0) return;
    const TaskWork* tw = task->work;
    const bool stopped = tw->flags & kAvalancheStopped;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    ApplyTurn(tw);
    if (AvalancheModels.spray != nullptr) {
        SetStageObjectTexlist();
        if (stopped) DrawObjectCulledSorted(AvalancheModels.spray, 0, 1.0f);
        else DrawObjectCulled(AvalancheModels.spray, 1.0f);
    }
    kvPopMatrix1();
    if (AvalancheModels.wave == nullptr) return;
    SetTexlist(AvalancheModels.frontTexlist);
    kvPushMatrix(nullptr);
    if (stopped) {
        // The settled wave is shifted 15 units along the heading and up by the slope. With the
        // starting rotation that is about -14.0 in x, 7.9 in y and -5.4 in z.
        kvTranslate(nullptr, tw->position.x + 15.0f * kvSin(tw->rotation.y), tw->position.y + 15.0f * kvSin(tw->rotation.z),
                    tw->position.z + 15.0f * kvCos(tw->rotation.y));
    } else {
        kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    }
    ApplyTurn(tw);
    if (stopped) DrawObjectCulledSorted(AvalancheModels.wave, 0, 1.0f);
    else DrawObjectCulled(AvalancheModels.wave, 1.0f);
    kvPopMatrix1();
}

void AvalancheDestructor(Task* task) {
    RestoreModels();
    DestroyChildTasks(task);
}

// Throws a player who touches the box along the avalanche's yaw. Unlike the pushes it serves any
// valid slot, taken from the low byte of the player's objectWord. The hit is read first, because
// the box is registered anew and its hits cleared at the end of each run.
void AvalancheTriggerExec(Task* task) {
    TaskWork* tw = task->work;
    CollisionInfo* c = tw->collision;
    if (c == nullptr) return;
    if ((c->flags & kCollisionHit) && c->lastOther != nullptr && c->lastOther->kind == 0 && c->lastOther->owner) {
        const TaskWork* p = c->lastOther->owner->work;
        const int slot = p != nullptr ? static_cast<int>(p->objectWord & 0xFF) : -1;
        if (slot >= 0 && slot < kPlayerSlotCount && (p->flags & 0x0001)) {
            const PlayerTurn turn{p->rotation.x, Heading::OfObjectZ(ObjectYaw(kAvalancheYaw)), p->rotation.z};
            SetPlayerSpeedAndAngle(static_cast<uint8_t>(slot), &kTriggerSpeed, turn, kTriggerFrames);
            FogEmulationPass(-1.0f, kTriggerViewFar);
        }
    }
    RegisterCollision(tw);
    ClearCollisionHits(tw);
}

// ---- the snow mass ----

void SnowMassExec(Task* task) {
    TaskWork* tw = task->work;
    const TaskWork* p = PlayerTaskWorks[0];
    if (p == nullptr) return;
    if (p->position.y < kMassEndY) {
        FreeTask(task);
        return;
    }
    // Scrolls at most the first 56 polygons, by 96 / 8 = 12 a pass, the opposite way to the front.
    ScrollUvs(AvalancheModels.massScroll, 56, tw->spareWord / 8);
    // The mass goes through three stages by height: it slides while at or above -250, topples and
    // sinks between there and -500, and below that it rests, still drawn and heard. At 4 units a
    // pass the fall takes about 62 passes and stretches the mass to roughly four times its height.
    if (tw->position.y < kMassFallY) {
        if (tw->position.y > kMassRestY) {
            tw->rotation.z += 64;
            tw->rotation.y += 20;
            tw->position.x += 2.0f * kvSin(tw->rotation.y);
            tw->position.y -= 4.0f;
            tw->position.z += 2.0f * kvCos(tw->rotation.y);
            tw->objectFloat += 0.05f;
        }
    } else if (AvalancheGo == 1) {
        float speed = tw->workFloatB;
        // Speeds up toward about 4 while more than 200 above the player, otherwise slows to about
        // 0.3 or less.
        if (tw->position.y - p->position.y > 200.0f) {
            if (speed < 4.0f) speed += 0.1f;
        } else if (speed > 0.3f) {
            speed -= 0.29f;
        }
        if (DistanceTo(p->position, tw->position) < 240.0f) {
            const int32_t a = PushBearing(tw->position, p->position);
            // The same test as AvalanchePushYaw, with the window's centre worked out from the
            // mass's own yaw: for 45440 a bearing of -12672 gives exactly 0. Outside the window
            // the throw turns a sixteenth of a turn back toward the line.
            const int32_t diff = static_cast<int16_t>(-32768 - a - tw->rotation.y);
            int32_t yaw = tw->rotation.y;
            if (diff <= -kPushWindow) yaw += 4096;
            else if (diff >= kPushWindow) yaw -= 4096;
            PushPlayer0(yaw);
            speed = kAvalanchePushedSpeed;
        }
        tw->position.x += kvSin(tw->rotation.y) * speed;
        tw->position.y -= kvSin(tw->rotation.z) * speed;
        tw->position.z += kvCos(tw->rotation.y) * speed;
        tw->workFloatB = speed;
    }
    PlaySoundAt(kAvalancheSound, tw, 1, 96, 2, tw->position.x, tw->position.y, tw->position.z);
    DrawSnowMass(task);
    RunChildTasks(task);
}

void DrawSnowMass(Task* task) {
    if (LogicPassesLeft != 0 || AvalancheModels.mass == nullptr) return;
    const TaskWork* tw = task->work;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    // The extra turn changes only the picture, 11904 - 5120 = 6784; the slide in SnowMassExec
    // still takes its slope from rotation.z alone.
    kvRotateZ(nullptr, static_cast<int16_t>(tw->rotation.z + tw->workIntA));
    kvRotateX(nullptr, tw->rotation.x + 640);
    kvRotateY(nullptr, tw->rotation.y);
    kvScale(nullptr, 1.0f, tw->objectFloat, 1.0f);
    SetStageObjectTexlist();
    // The last argument is the largest of the three scales, since only the height is ever
    // stretched.
    DrawObjectCulledMesh(AvalancheModels.mass, 0, std::max(1.0f, tw->objectFloat));
    kvPopMatrix1();
}

void SnowMassDestructor(Task* task) {
    if (massSave.kept) {
        ModelMesh* m = AvalancheModels.massScroll;
        if (m != nullptr && static_cast<int>(massSave.uvs.size()) == UvCount(m))
            std::copy(massSave.uvs.begin(), massSave.uvs.end(), m->uvs);
        massSave = {};
    }
    DestroyChildTasks(task);
}

// ---- clouds, spray and chunks ----

namespace {

void MoveSnowCloud(Task* task) {
    TaskWork* tw = task->work;
    const Task* parent = task->parent;
    if (parent == nullptr) return;
    // The test sees the count before it drops, so a cloud shows 0 for one pass and then starts
    // again at 12 to 15. DrawSnowCloud halves the count, which plays the sprite frames backwards
    // from 7 or 6 to 0.
    if (tw->workIntA-- == 0) tw->workIntA = 15 - static_cast<int32_t>(Random01() * 4.0f);
    const bool front = tw->workIntB == kFrontClouds;
    const float radius = front ? 220.0f : 230.0f;
    const Vec3& at = parent->work->position;
    tw->position.x = at.x + radius * kvSin(tw->rotation.y);
    tw->position.z = at.z + radius * kvCos(tw->rotation.y);
    if (front) {
        const TaskWork* p = PlayerTaskWorks[0];
        const float py = p != nullptr ? p->position.y : tw->position.y;
        // The cloud's own last height feeds into the new one, so it swings with halving steps and
        // settles a third of the way from 50 below the front toward the player. With the player at
        // 0 and the front at 350 it goes 300, 150, 225 and on toward 200.
        tw->position.y = (py - tw->position.y) * 0.5f + at.y - 50.0f;
    } else {
        tw->position.y = at.y - 150.0f;
    }
}

// The work of the front under a spray particle or a chunk still less than
// `rise` above it; one risen higher starts again (`restart`) and gets null.
const TaskWork* FrontBelow(Task* task, float rise, void (*restart)(Task*)) {
    const TaskWork* parent = task->parent != nullptr ? task->parent->work : nullptr;
    if (parent == nullptr) return nullptr;
    if (task->work->position.y - parent->position.y <= rise) return parent;
    restart(task);
    return nullptr;
}

// Adds the particle's own velocity to the front's. On a restart the move is skipped and the
// particle stays at its new starting place for that pass.
void MoveSpray(Task* task) {
    TaskWork* tw = task->work;
    const TaskWork* parent = FrontBelow(task, 25.0f, InitSpray);
    if (parent == nullptr) return;
    tw->position = {tw->position.x + tw->scale.x + parent->scale.x, tw->position.y + tw->scale.y + parent->scale.y,
                    tw->position.z + tw->scale.z + parent->scale.z};
    // The size shrinks as the particle climbs: 4 at 15 or more below the front, 2.5 level with it
    // and nothing at 25 above.
    tw->workFloatA = std::min(4.0f, (25.0f - tw->position.y + parent->position.y) * 0.1f);
}

void MoveChunk(Task* task) {
    TaskWork* tw = task->work;
    const TaskWork* parent = FrontBelow(task, 40.0f, InitChunk);
    if (parent == nullptr) return;
    // Chunks take only part of the front's sideways motion, half for small ones and a sixty-fourth
    // for large ones, so they fall behind it. Their own x and z velocity matters only for the
    // starting place in InitChunk.
    const float carry = tw->workIntB == 0 ? 0.5f : 1.0f / 64.0f;
    tw->position.x += parent->scale.x * carry;
    tw->position.z += parent->scale.z * carry;
    tw->position.y += tw->scale.y + parent->scale.y;
    // For a chunk rotation.y holds the spin per pass and not a yaw; DrawChunk turns it about z
    // alone.
    tw->rotation.z -= tw->rotation.y;
}

} // namespace

// The clouds, the spray and the chunks move, then draw as they are shown
// while paused.
void SnowCloudExec(Task* task) {
    MoveSnowCloud(task);
    DrawSnowCloud(task);
}

void SprayExec(Task* task) {
    MoveSpray(task);
    DrawSpray(task);
}

void ChunkExec(Task* task) {
    MoveChunk(task);
    DrawChunk(task);
}

void DrawSnowCloud(Task* task) {
    if (LogicPassesLeft != 0 || AvalancheModels.cloudSprite == nullptr) return;
    const TaskWork* tw = task->work;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    FaceCamera();
    LateDrawWorldSprite(AvalancheModels.cloudSprite, SpriteInModel{}, std::max(0, tw->workIntA / 2), 32, 4);
    kvPopMatrix1();
}

// Launches a particle within 67.5 degrees of straight up at twice the front's speed, starting 25
// passes' travel out from a fixed offset. It also serves as the restart when FrontBelow finds the
// particle too high.
void InitSpray(Task* task) {
    TaskWork* tw = task->work;
    const TaskWork* parent = task->parent != nullptr ? task->parent->work : nullptr;
    if (parent == nullptr) return;
    const int32_t a = -12288 + static_cast<int32_t>(Random01() * 24576.0f);
    const float s = parent->workFloatB;
    tw->scale = SpreadVelocity(a, parent->rotation.y, 2.0f * s);
    tw->position = {parent->position.x + 25.0f * tw->scale.x - 186.722f,
                    parent->position.y + 25.0f * tw->scale.y - 105.976f,
                    parent->position.z + 25.0f * tw->scale.z - 71.656f};
}

void DrawSpray(Task* task) {
    Sprite* sprite = AvalancheModels.spraySprite;
    if (LogicPassesLeft != 0 || sprite == nullptr) return;
    const TaskWork* tw = task->work;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    // Only the camera's yaw is followed, so the spray stays upright when the camera tilts, unlike
    // the clouds.
    if (CameraView != nullptr && CameraView->rotation.y) kvRotateY(nullptr, CameraView->rotation.y);
    kvScale(nullptr, tw->workFloatA, tw->workFloatA, tw->workFloatA);
    LateDrawWorldSprite(sprite, SpriteInModel{}, 0, 32, 4);
    kvPopMatrix1();
}

void InitChunk(Task* task) {
    TaskWork* tw = task->work;
    const TaskWork* parent = task->parent != nullptr ? task->parent->work : nullptr;
    if (parent == nullptr) return;
    const int32_t kind = tw->workIntB;
    int32_t a = 0;
    // Large chunks get a 65 degree fan on one side of upright: kind 1 runs from -12288 to about
    // -456, and 12743 more moves kind 2 to the mirrored range, 455 to about 12287.
    if (kind == 0) a = -12288 + static_cast<int32_t>(Random01() * 24576.0f);
    else a = -12288 + static_cast<int32_t>(Random01() * 65.0f * 65536.0f / 360.0f) + (kind == 2 ? 12743 : 0);
    tw->scale = SpreadVelocity(a, parent->rotation.y, parent->workFloatB);
    const float reach = kind == 0 ? 10.0f : 50.0f;
    const Vec3 offset = kind == 0 ? Vec3{-186.722f, -119.223f, -71.656f} : Vec3{-214.7303f, -119.223f, -82.4044f};
    tw->position = {parent->position.x + reach * tw->scale.x + offset.x,
                    parent->position.y + reach * tw->scale.y + offset.y,
                    parent->position.z + reach * tw->scale.z + offset.z};
    // The spin MoveChunk applies, about 14 degrees a pass. The turn already reached in rotation.z
    // is kept over a restart.
    tw->rotation.y = 2560;
}

void DrawChunk(Task* task) {
    if (LogicPassesLeft != 0) return;
    const TaskWork* tw = task->work;
    ObjectNode* chunk = tw->workIntB == 0 ? AvalancheModels.chunkSmall : AvalancheModels.chunkLarge;
    if (chunk == nullptr) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    DrawObjectCulled(chunk, 1.0f);
    kvPopMatrix1();
}
