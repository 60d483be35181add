/*
 * Runs placed rings and scattered rings as tasks, each a mode machine stepped once a pass.
 * RingMain sets a placed ring up, then spins it, lets the magnet pull it or keeps it on its
 * ground; DroppedRingMain bounces a scattered ring, settles it and lets it blink out. A live ring
 * registers its collision in one pass and reads the hit in a later one, so registration must be
 * repeated. A touched ring of either kind plays the shared sparkle, whose last counter moves it to
 * its end mode. The fields scale, objectFloat, spareWord and workFloatB change meaning with the
 * mode.
 */
#include "objects/common/rings.h"

#include <cmath>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/game_random.h"
#include "core/flow/game_state.h"
#include "core/ids.h"
#include "core/frame.h"
#include "core/flow/stage.h"
#include "core/task.h"
#include "frontend/hud/hud.h"
#include "objects/ground_query.h"
#include "objects/object_movement.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/collision/hit_queries.h"
#include "player/player_slots.h"
#include "player/land/land_math.h"
#include "player/player_effects.h"

ObjectNode* RingModel;
ObjectNode* RingShadowModel;

namespace {

// The numbers are not the running order: a placed ring goes through 0, 4, 5 and 1, then 2 when
// touched and 3 to end. Value 3 must stay equal to kDropEnd, since the sparkle writes it for both
// kinds of ring.
enum RingMode : int8_t { kRingWait = 0, kRingLive = 1, kRingCollected = 2, kRingEnd = 3, kRingWait2 = 4, kRingSetUp = 5 };
enum DroppedMode : int8_t { kDropSetUp = 0, kDropFlying = 1, kDropLying = 2, kDropEnd = 3, kDropCollected = 4 };

constexpr uint8_t kNoStagger = 0xFF;
constexpr int32_t kStaggerSteps = 8;
// A set parameter in scale.x that skips the ground query; the ring then has no floor height and so
// no drop shadow.
constexpr float kNoGroundParam = -7777777.0f;
constexpr float kRideLimit = 8.0f;
constexpr float kRingLift = 3.44f;
// A scattered ring neither registers its collision nor accepts a hit before this many flying
// passes. Rings spill from the player's own position, so without the delay they could be taken
// back at once.
constexpr int kDropCollectAfter = 47;
constexpr int kDropLieFrames = 99;
constexpr uint16_t kMissBit = 0x4000;
constexpr uint16_t kThunderBarrierBit = 0x0002;
constexpr float kMagnetRange = 50.0f;

// Shared by every ring: which of nine passes re-queries the ground.
int32_t StaggerCounter;

// Hands out 0 to 8 in turn and then wraps, so nine rings set up together query the ground on nine
// different passes.
int32_t NextStagger() {
    const int32_t v = StaggerCounter;
    StaggerCounter = StaggerCounter >= kStaggerSteps ? 0 : StaggerCounter + 1;
    return v;
}


// Player 0's effect and miss bits.
uint16_t PlayerEffectBits() { return PlayerWorks[0] != nullptr ? PlayerWorks[0]->effectBits : 0; }

uint32_t PlayerCharacter0() {
    const TaskWork* p0 = PlayerTaskWorks[0];
    return p0 != nullptr ? (p0->objectWord >> 8) & 0xFF : 0;
}

constexpr uint8_t kRingCollisionKind = 7;
const CollisionEntry kRingEntry = {0, kShapeSphere, 0xB0, 0, 0, {0.0f, 0.0f, 0.0f}, 5.0f, 0.0f, 0.0f, 0, {0, 0, 0}};

// The sparkle a collected ring shows; every collection starts it afresh.
Sprite RingSparkleSprite;

// What touched the ring in the last check pass.
TaskWork* RingHitter(TaskWork* tw) { return GetLastHitWork(tw); }

void RegisterRingCollision(TaskWork* tw) { RegisterCollision(tw); }

void InitRingCollision(Task* task) { InitCollision(task, &kRingEntry, 1, kRingCollisionKind); }

// A scattered ring is drawn 3.44 above its position; its collision sits there too.
const CollisionEntry kDroppedRingEntry = {0, kShapeSphere, 0xB0, 0, 0, {0.0f, kRingLift, 0.0f}, 5.0f, 0.0f, 0.0f, 0,
                                          {0, 0, 0}};

// (x, y, z) turned about X, then about Z: how a ground rotation tilts a vector.
Vec3 TurnByGroundRotation(Vec3 v, int32_t angleX, int32_t angleZ) {
    const float cx = kvCos(angleX), sx = kvSin(angleX), cz = kvCos(angleZ), sz = kvSin(angleZ);
    const Vec3 a = {v.x, v.y * cx - v.z * sx, v.y * sx + v.z * cx};
    return {a.x * cz - a.y * sz, a.x * sz + a.y * cz, a.z};
}

// The three counters take over fields that held a scattered ring's spin angle and horizontal
// motion, so call this only when the ring has stopped moving for good.
void StartSparkle(TaskWork* tw) {
    tw->objectFloat = 0.0f;
    tw->scale.x = -2.0f;
    tw->scale.z = -4.0f;
    InitRingSparkle();
}

// Only position and yaw are set here; the first pass of DroppedRingMain fills in the rest and
// raises y by 10. When no task can be made the callers carry on, and that ring is simply not
// thrown.
Task* CreateDroppedRing(float x, float y, float z, int32_t yaw) {
    Task* t = CreateTask(kTaskWork | kTaskSmallWork, 2, DroppedRingMain);
    if (t == nullptr) return nullptr;
    t->work->position = {x, y, z};
    t->work->rotation.y = yaw;
    return t;
}

constexpr uint32_t kSparkleAttributes = 41;

// Three sparkles, one per counter, each showing frames 0-6 as it grows.
void DrawRingSparkles(const TaskWork* tw) {
    if (LogicPassesLeft != 0) return;
    const float counters[3] = {tw->objectFloat, tw->scale.x, tw->scale.z};
    const TaskWork* cam = CameraView;
    for (int k = 0; k < 3; ++k) {
        // The cast drops the fraction towards zero, so a counter of -0.4 already gives frame 0,
        // drawn at scale 0. Frame 6 is drawn at scale 0.3 and 0.9 lower. Counters started at -2
        // and -4 make the second and third sparkle come later than the first.
        const auto f = static_cast<int32_t>(counters[k]);
        if (f < 0 || f > 6) continue;
        const auto off = static_cast<float>(2 * k);
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, tw->position.x - off, tw->position.y - 3.0f * 0.05f * static_cast<float>(f),
                    tw->position.z - off);
        // Taking on the camera's yaw and pitch turns the flat sprite towards the viewer.
        if (cam != nullptr) {
            kvRotateY(nullptr, cam->rotation.y);
            kvRotateX(nullptr, cam->rotation.x);
        }
        // Scaling a copy keeps the shared sprite at scale 1 for the other rings that sparkle in
        // the same frame.
        Sprite s = RingSparkleSprite;
        s.scaleX = s.scaleY = 0.05f * static_cast<float>(f);
        LateDrawWorldSpriteAuto(&s, SpriteInModel{}, f, kSparkleAttributes);
        kvPopMatrix1();
    }
}

} // namespace

TexList* RingSparkleTexlist;
const SpriteFrame* RingSparkleFrames;

// The texture list and frame pointers are copied as they stand at the call, so a sprite built
// before they are loaded stays without them until the next call. Placed rings call this at set-up,
// scattered rings at the touch.
void InitRingSparkle() {
    RingSparkleSprite = {{0.0f, 0.0f, 0.0f}, 1.0f, 1.0f, 0, RingSparkleTexlist, RingSparkleFrames};
}

// The next ring to ask for a stagger gets 0 again, so a run of rings made after this call repeats
// the same query order.
void ResetSpawnIndexCounter() { StaggerCounter = 0; }

// With anyone not 0 the hitter is not looked at and may be null, but the miss bit still refuses
// the ring. A 0 means only that nothing was added; callers let the ring vanish all the same.
uint32_t GiveRingForTouch(const TaskWork* hitter, uint32_t anyone) {
    if ((PlayerEffectBits() & kMissBit) != 0) return 0;
    const TaskWork* p0 = PlayerTaskWorks[0];
    const TaskWork* p1 = PlayerTaskWorks[1];
    bool give = anyone != 0 || (hitter != nullptr && hitter == p0);
    // A hitter that is not null and equals p1 proves p1 is not null, so the tests must stay in
    // this order before objectWord is read.
    if (!give && hitter != nullptr && hitter == p1 && ((p1->objectWord >> 8) & 0xFF) == 2) give = true;
    // The sixth character's shots carry their owner's TaskWork.
    if (!give && hitter != nullptr && CurrentCharacter == Character::Q702 && p0 != nullptr &&
        hitter->objectPtr == p0)
        give = true;
    if (!give) return 0;
    AddRings(1);
    PlaySound(kRingSound, nullptr, 0, 0);
    return 1;
}

void ScatterRings(float x, float y, float z, int32_t count) {
    if (count <= 0) return;
    const float base = 360.0f * Random01();
    for (int32_t i = 0; i < count; ++i) {
        // The division is on whole numbers: 20 rings stand 18 degrees apart, while 7 rings start
        // at 0, 51, 102 and so on. One random base turns the whole fan, so its gaps stay the same.
        const float degrees = static_cast<float>(i * 360 / count) + base;
        CreateDroppedRing(x, y, z, static_cast<int32_t>(degrees * 65536.0f / 360.0f));
    }
}

void LosePlayerRings(uint8_t slot) {
    (void)Random01();
    // Only player 0 holds rings here; a hit on another slot changes nothing.
    if (slot != 0) return;
    const uint16_t rings = GetRings();
    if (rings == 0) {
        StartPlayerMiss(slot);
        PlaySound(CurrentCharacter == Character::Q702 ? 1431 : 23, nullptr, 0, 0);
        return;
    }
    // The count is taken before the reset, and all rings are lost even when fewer are thrown: with
    // 75 held, 20 scatter and 55 are gone.
    const int32_t n = rings < kRingLossMax ? rings : kRingLossMax;
    ResetRings();
    const TaskWork* p0 = PlayerTaskWorks[0];
    const Vec3 at = p0 != nullptr ? p0->position : Vec3{0.0f, 0.0f, 0.0f};
    ScatterRings(at.x, at.y, at.z, n);
    PlaySound(kRingLossSound, nullptr, 0, 0);
}

// Returns 1 when it has already spun the ring and registered its collision, so the caller must do
// neither again in that pass. On 0 nothing was touched and the caller does both.
uint32_t RingMagnetAttract(TaskWork* ring) {
    const TaskWork* p0 = PlayerTaskWorks[0];
    if (p0 == nullptr || (PlayerEffectBits() & kThunderBarrierBit) == 0) return 0;
    Vec3 d = {p0->position.x - ring->position.x, p0->position.y - ring->position.y, p0->position.z - ring->position.z};
    const float dist = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // spareWord counts the passes of pull. Once it is above 0 the distance no longer matters, so a
    // ring that has started towards the player keeps following beyond 50.
    if (dist >= kMagnetRange && ring->spareWord == 0) {
        ring->objectFloat += 3.0f;
        RegisterRingCollision(ring);
        return 1;
    }
    // The aim is 7 along the player's own up axis, so the ring heads for the same spot of the body
    // on walls and slopes.
    Vec3 up = {0.0f, 7.0f, 0.0f};
    RotateVectorByObjectAngles(p0, &up);
    Vec3 dir = {p0->position.x + up.x - ring->position.x, p0->position.y + up.y - ring->position.y,
                p0->position.z + up.z - ring->position.z};
    // The step grows with distance and levels off at 50: 20 away gives 0.52, raised to 0.85; 40
    // away gives 1.04; 50 or more gives 1.3.
    float step = 0.026f * (dist < kMagnetRange ? dist : kMagnetRange);
    step = step < 0.85f ? 0.85f : (step > 5.0f ? 5.0f : step);
    const PlayerWork* pw = PlayerWorks[0];
    if (pw != nullptr) {
        const Vec3& s = pw->localSpeed;
        // A fast player would outrun the plain step, so it grows with speed: at speed 4 it is
        // tripled, and 1.04 becomes 3.12.
        step *= 1.0f + 0.5f * std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z);
    }
    const float len = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
    // A ring exactly on the aim point has no direction, and dividing by its zero length would
    // spoil the position.
    if (len > 0.0f) {
        ring->position.x += dir.x / len * step;
        ring->position.y += dir.y / len * step;
        ring->position.z += dir.z / len * step;
    }
    ring->spareWord = static_cast<uint16_t>(ring->spareWord + 1);
    ring->objectFloat += 3.0f;
    RegisterRingCollision(ring);
    return 1;
}

uint8_t& RingGroupBit(TaskWork* ring) { return ring->workBytesA[0]; }
uint8_t& RingOutOfRangeByte(TaskWork* ring) { return ring->workBytesA[1]; }

void RingMain(Task* task) {
    if (KillIfOutOfRange(task)) {
        RingOutOfRangeByte(task->work) = 1;
        return;
    }
    TaskWork* tw = task->work;
    switch (tw->mode) {
    // Two passes go by before set-up, so collision and ground are first asked for on the ring's
    // third pass.
    case kRingWait:
        tw->mode = kRingWait2;
        break;
    case kRingWait2:
        tw->mode = kRingSetUp;
        break;
    case kRingSetUp: {
        InitRingCollision(task);
        // scale.x is still the set parameter here and must be read before the sparkle counters
        // overwrite it below. Only -1 makes the ring follow its ground; otherwise the height is
        // queried at most this once.
        tw->subMode = tw->scale.x == -1.0f ? static_cast<uint8_t>(NextStagger()) : kNoStagger;
        if (tw->scale.x == kNoGroundParam) {
            tw->scale.y = kNoFloorHeight;
        } else {
            int32_t angles[3] = {tw->rotation.x, tw->rotation.y, tw->rotation.z};
            tw->scale.y = GetGroundHeightAt(tw->position.x, tw->position.y, tw->position.z, angles);
            // The query may tilt the ring to the ground, but its yaw is left as placed.
            tw->rotation.x = angles[0];
            tw->rotation.z = angles[2];
        }
        tw->mode = kRingLive;
        tw->objectFloat = 0.0f;
        tw->scale.x = -2.0f;
        tw->scale.z = -4.0f;
        tw->spareByteA = kRingObjectClass;
        task->destructor = NullFunction;
        task->display = RingDisplay;
        InitRingSparkle();
        break;
    }
    case kRingLive: {
        // A stop halts touching, pulling and spinning, but the ground check below still runs.
        if (GetGlobalStopFlags() == 0) {
            if (const TaskWork* hitter = RingHitter(tw)) {
                // The mode changes before the ring is offered, so any hitter uses the ring up,
                // even one that gains nothing from it.
                tw->mode = kRingCollected;
                // The seventh character's line hits rings through a kind-1 party.
                if (GiveRingForTouch(hitter, 0) == 0 && PlayerCharacter0() == 7 && GetHitWorkOfKind1(tw) != nullptr) {
                    GiveRingForTouch(nullptr, 1);
                }
                task->display = RingSparkleDisplayTask;
            }
            if (!RingMagnetAttract(tw)) {
                RegisterRingCollision(tw);
                // 364 of 65536 is about 2 degrees, a full turn in some 180 passes.
                tw->rotation.y += 364;
            }
        }
        if (tw->subMode != kNoStagger) {
            // The countdown needs a signed type to reach -1, which triggers the query and restarts
            // it at 8, giving one query every nine passes. A starting value of 0 queries on the
            // first live pass.
            auto stagger = static_cast<int8_t>(tw->subMode);
            --stagger;
            if (stagger == -1) {
                stagger = kStaggerSteps;
                const TaskWork* cam = CameraView;
                if (cam != nullptr) {
                    const float dx = cam->position.x - tw->position.x, dy = cam->position.y - tw->position.y,
                                dz = cam->position.z - tw->position.z;
                    // 160000 is 400 squared; further than that from the camera the ring skips the
                    // query and keeps its last height.
                    if (dx * dx + dy * dy + dz * dz < 160000.0f) {
                        int32_t angles[3] = {tw->rotation.x, tw->rotation.y, tw->rotation.z};
                        const float h = GetGroundHeightAt(tw->position.x, tw->position.y, tw->position.z, angles);
                        // A change of up to 8 counts as ground that moved, and the ring keeps its
                        // height above it: from 20 to 23 it rises by 3. A larger jump counts as
                        // ground that is gone.
                        if (std::fabs(h - tw->scale.y) <= kRideLimit) {
                            tw->position.y += h - tw->scale.y;
                            tw->scale.y = h;
                        } else {
                            // The ground went away under it: it falls as a scattered ring.
                            tw->mode = kRingEnd;
                            // The 10 taken off here is added back by the new ring's set-up, so it
                            // starts exactly where the placed one was.
                            CreateDroppedRing(tw->position.x, tw->position.y - 10.0f, tw->position.z,
                                              crt_rand() * 2);
                        }
                    }
                }
            }
            tw->subMode = static_cast<uint8_t>(stagger);
        }
        RingDisplay(task);
        break;
    }
    case kRingCollected:
        RingSparkleDisplay(task);
        break;
    case kRingEnd:
        if (task->status == nullptr) {
            FreeTask(task);
        } else {
            KillObjectAndForget(task);
        }
        break;
    default:
        break;
    }
}

void DroppedRingMain(Task* task) {
    TaskWork* tw = task->work;
    TaskSmallWork* sw = task->smallWork;
    if (tw == nullptr || sw == nullptr) {
        FreeTask(task);
        return;
    }
    float& ground = sw->As<DroppedRingWork>()->ground;
    float& countdown = sw->As<DroppedRingWork>()->countdown;
    switch (tw->mode) {
    case kDropSetUp:
        ground = tw->position.y - 100.0f;
        countdown = static_cast<float>(NextStagger());
        InitCollision(task, &kDroppedRingEntry, 1, kRingCollisionKind);
        task->destructor = NullFunction;
        tw->position.y += 10.0f;
        tw->mode = kDropFlying;
        tw->scale = {0.3f, 4.6f, 0.3f};
        // workFloatB is the share of horizontal speed left. Each pass at or under the ground takes
        // 0.04 from it and 0.28 from the upward speed in scale.y, so hopping ends after 17 such
        // passes and the ring settles a few later.
        tw->workFloatB = 1.0f;
        tw->objectFloat = static_cast<float>(crt_rand() * 2);
        tw->workFloatA = 1.0f;
        tw->spareWord = 0;
        tw->subMode = 0;
        tw->spareByteA = kRingObjectClass;
        break;
    case kDropFlying: {
        if (const TaskWork* hitter = RingHitter(tw); hitter != nullptr && tw->subMode >= kDropCollectAfter) {
            StartSparkle(tw);
            tw->mode = kDropCollected;
            // Sparkles are drawn at the position itself, while the ring was drawn 3.44 above it.
            tw->position.y += kRingLift;
            GiveRingForTouch(hitter, 0);
            break;
        }
        countdown -= 1.0f;
        if (countdown < 0.0f) {
            countdown = static_cast<float>(kStaggerSteps);
            int32_t angles[3] = {tw->rotation.x, tw->rotation.y, tw->rotation.z};
            // Asking from 6.88 up, twice the drawing lift, starts the query above the ring's
            // centre.
            const float h = GetGroundHeightAt(tw->position.x, tw->position.y + 6.88f, tw->position.z, angles);
            tw->rotation.x = angles[0];
            tw->rotation.z = angles[2];
            ground = h == kNoFloorHeight ? tw->position.y - 100.0f : h;
        }
        tw->spareWord = static_cast<uint16_t>(tw->spareWord + 1);
        // The horizontal direction is rebuilt from the yaw each pass, so turning the yaw is enough
        // to steer the ring.
        tw->scale.x = 0.3f * kvSin(tw->rotation.y);
        tw->scale.z = 0.3f * kvCos(tw->rotation.y);
        if (tw->workFloatB >= 0.2f) {
            tw->position.x += tw->scale.x * tw->workFloatB;
            tw->position.z += tw->scale.z * tw->workFloatB;
            if (tw->scale.y < 0.0f) {
                tw->position.y = ground;
            } else {
                // spareWord is the time since the last ground contact, so the rise fades and turns
                // into a fall: the first pass climbs about 1.42, and from the 14th on the ring
                // sinks.
                tw->position.y += (tw->scale.y - static_cast<float>(tw->spareWord) / 3.0f) / 3.0f;
            }
            if (tw->position.y <= ground) {
                tw->spareWord = 0;
                tw->workFloatB -= 0.04f;
                tw->scale.y -= 0.28f;
            }
            // On a steep slope the ring turns downhill.
            if (TurnByGroundRotation({0.0f, 1.0f, 0.0f}, tw->rotation.x, tw->rotation.z).y < 0.7f) {
                const Vec3 d = TurnByGroundRotation({tw->scale.x, 1.0f, tw->scale.z}, tw->rotation.x, tw->rotation.z);
                tw->rotation.y = land::RadiansToAngle(std::atan2(d.x, d.z));
            }
        } else {
            // Settled: one last short slide, then it lies where it is,
            // registered without a horizontal step.
            tw->workFloatA += 0.08f;
            tw->position.x += tw->scale.x * 0.3f / tw->workFloatA;
            tw->position.z += tw->scale.z * 0.3f / tw->workFloatA;
            tw->scale.x = 0.0f;
            tw->scale.z = 0.0f;
            tw->mode = kDropLying;
            // From here on workFloatB holds the ground height for the lying ring's drawing, and
            // spareWord starts again as its lying time.
            tw->workFloatB = ground;
            tw->spareWord = 0;
        }
        // The count stops at 255; wrapping to 0 would make a long-flying ring untouchable again.
        if (tw->subMode < 0xFF) tw->subMode = static_cast<uint8_t>(tw->subMode + 1);
        if (tw->subMode >= kDropCollectAfter) RegisterRingCollision(tw);
        DrawRingSpinning(task, ground);
        task->display = DroppedRingDisplay;
        break;
    }
    case kDropLying:
        if (const TaskWork* hitter = RingHitter(tw)) {
            StartSparkle(tw);
            tw->mode = kDropCollected;
            GiveRingForTouch(hitter, 1);
            break;
        }
        RegisterRingCollision(tw);
        tw->spareWord = static_cast<uint16_t>(tw->spareWord + 1);
        // Drawn on two frames out of every four, which makes the ring blink.
        if ((FrameCount & 2) != 0) DrawRingSpinning(task, tw->workFloatB);
        if (tw->spareWord > kDropLieFrames) tw->mode = kDropEnd;
        task->display = DroppedRingFallDisplay;
        break;
    case kDropEnd:
        DestroyTask(task);
        break;
    case kDropCollected:
        RingSparkleDisplay(task);
        break;
    default:
        break;
    }
}

void RingSparkleDisplay(Task* task) {
    TaskWork* tw = task->work;
    if (!IsGameState16Or25()) {
        tw->objectFloat += 0.8f;
        tw->scale.x += 0.8f;
        tw->scale.z += 0.8f;
    }
    DrawRingSparkles(tw);
    // Mode 3 ends placed and scattered rings alike.
    static_assert(static_cast<int>(kDropEnd) == static_cast<int>(kRingEnd));
    // The third counter starts last, at -4, and passes 7 after 14 steps of 0.8; by then the other
    // two are well past frame 6.
    if (tw->scale.z >= 7.0f) tw->mode = kRingEnd;
}

// The display form only draws; the counters move in the exec.
void RingSparkleDisplayTask(Task* task) { DrawRingSparkles(task->work); }

void RingDisplay(Task* task) {
    if (LogicPassesLeft != 0) return;
    TaskWork* tw = task->work;
    if (!CheckObjectVisible(&tw->position, 20.0f)) return;
    if (tw->spareByteB < 50 && tw->scale.y != kNoFloorHeight) DrawDropShadowSimple(tw, tw->scale.y);
    if (RingModel == nullptr) return;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    DrawObjectTree(RingModel);
    kvPopMatrix1();
}

void DrawRingSpinning(Task* task, float ground) {
    TaskWork* tw = task->work;
    // The spin advances before the drawing guard, so its speed follows logic passes and not drawn
    // frames.
    if (!IsGameState16Or25()) tw->objectFloat += 5.0f;
    if (LogicPassesLeft != 0) return;
    if (RingShadowModel != nullptr) {
        // The shadow shrinks with height: full size on the ground, a quarter at 100 above it.
        const float s = 1.0f / (0.03f * std::fabs(tw->position.y - ground) + 1.0f);
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, tw->position.x, ground + 0.4f, tw->position.z);
        if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
        if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
        kvScale(nullptr, s, s, s);
        DrawObjectTree(RingShadowModel);
        kvPopMatrix1();
    }
    if (RingModel != nullptr) {
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, tw->position.x, tw->position.y + kRingLift, tw->position.z);
        kvRotateY(nullptr, static_cast<int32_t>(tw->objectFloat * 65536.0f / 360.0f));
        DrawObjectTree(RingModel);
        kvPopMatrix1();
    }
}

void DroppedRingDisplay(Task* task) {
    if (task->smallWork != nullptr) DrawRingSpinning(task, task->smallWork->As<DroppedRingWork>()->ground);
}

void DroppedRingFallDisplay(Task* task) { DrawRingSpinning(task, task->work->workFloatB); }
