/*
 * Lets a creature draw pictures on the ground and grow a ring of flowers, and finds spots around
 * the two music objects. AL_ChoosePlayBehavior picks a picture kind and hands it to
 * AL_BehaviorDrawPicture through the behaviour word; that routine later creates a marker and a
 * separate picture task, which gains strokes while the two touch. PictureCount limits new
 * drawings. The flower ring is a spawner task under the creature with the flowers as its children,
 * and it lasts only while AL_KeepFlowerRing renews flowerKeep between its runs.
 */
#include "garden/creature/pictures.h"

#include "core/draw/drawing.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/task.h"
#include "garden/core/stages.h"
#include "garden/creature/body.h"
#include "garden/creature/face.h"
#include "garden/creature/knowledge.h"
#include "garden/creature/markers.h"
#include "garden/creature/mopi_record.h"
#include "garden/creature/mopi_task.h"
#include "garden/creature/motion.h"
#include "garden/creature/routine_helpers.h"
#include "garden/creature/stand_ins.h"
#include "objects/ground_query.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/collision/hit_queries.h"

// Null means there is no such object: the matching AL_FindMusicSpot function then returns 0 and
// leaves its out point alone.
Task* MusicObjectA = nullptr;
Task* MusicObjectB = nullptr;

namespace {

// Within 1800 frames the stroke checks fall on 0, 580, 1160 and 1740, which makes four chances for
// three strokes.
constexpr int32_t kPictureTaskLevel = 2, kStrokeEvery = 580, kPictureFrames = 1800;
constexpr uint8_t kPictureCollisionKind = 5;
constexpr int32_t kFlowerInterval = 8;
constexpr float kFlowerDistance = 5.0f;

int32_t PictureCount = 0;

struct PictureWork {
    TaskWork head;
    uint8_t kind;      // the picture's texture
    uint8_t strokes;   // 0-3
    uint16_t frames;
    int32_t groundX;   // ground angles about x and z
    int32_t heading;
    int32_t groundZ;
};

struct FlowerSpawnerWork {
    TaskWork head;
    uint8_t state;     // 0 growing the ring, 1 full
    uint8_t count;
    uint16_t frames;
    // Rewritten by spawnerExec on each run and read by the flowers through their parent: nonzero
    // grows them, 0 wilts them.
    uint32_t keep;
    int32_t angle;
};

struct FlowerWork {
    TaskWork head;
    uint8_t variant;
    int32_t heading;
    float growth;      // 0-1
};

const CollisionEntry kPictureShape[1] = {
    {0, kShapeSphere, 0x70, 0x0C, 0, {0, 0, 0}, 2.0f, 0, 0, 0, {0, 0, 0}},
};

// The cast holds only because each work struct begins with its TaskWork head, so that member has
// to stay first.
template <class W>
W* workOf(Task* t) { return t != nullptr ? reinterpret_cast<W*>(t->work) : nullptr; }
template <class W>
bool giveWork(Task* t) {
    // The creators rely on zeroed memory: strokes, counts, timers and growth are never set to 0 by
    // hand. On failure t->work is left unset and the caller frees the task.
    auto* w = static_cast<W*>(AllocMemoryZero(1, sizeof(W)));
    if (w == nullptr) return false;
    t->work = &w->head;
    w->head.scale = {1, 1, 1};
    return true;
}

MopiBehaviorState& state(Task* c) { return MopiRoutineState(c); }
void soundAtCreature(Task* c, int32_t sound) {
    const Vec3& p = c->work->position;
    PlaySoundAtPos(sound, nullptr, 0, 120, p.x, p.y, p.z);
}

// ---- the picture ----

void pictureDisplay(Task* t) {
    if (LogicPassesLeft != 0) return;
    PictureWork* w = workOf<PictureWork>(t);
    Model* model = AL_GetPictureModel(w->kind, w->strokes);
    // A picture without strokes draws nothing, so it stays unseen until its first successful
    // check.
    if (model == nullptr || w->strokes == 0) return;
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
    ResetMaterial();
    const Vec3& p = w->head.position;
    kvPushMatrixDup();
    kvTranslate(nullptr, p.x, p.y, p.z);
    // The ground's tilt goes on the stack before the heading, so the heading turns the picture
    // within the plane of the slope.
    if (w->groundZ != 0) kvRotateZ(nullptr, w->groundZ);
    if (w->groundX != 0) kvRotateX(nullptr, w->groundX);
    if (w->heading != 0) kvRotateY(nullptr, w->heading);
    DrawModelDirect(model);
    kvPopMatrix1();
}

// Strokes build up while the drawing creature's marker touches the picture
// at each 580-frame check.
void pictureExec(Task* t) {
    PictureWork* w = workOf<PictureWork>(t);
    const uint16_t before = w->frames++;
    if (before % kStrokeEvery == 0 && w->strokes < 3) {
        ResetCollisionQueryCursor();
        if (GetHitTaskByEntryAndClass(&w->head, 0, kMarkerPicture) != nullptr) ++w->strokes;
    }
    // A full picture stops registering its shape, as it has no more strokes to gain. The task
    // doesn't free itself here, so a finished picture still counts in PictureCount until it is
    // destroyed.
    if (w->strokes < 3 && w->frames < kPictureFrames) RegisterTaskCollision(t);
    else ClearCollisionHits(&w->head);
    pictureDisplay(t);
}

void pictureRelease(Task*) { --PictureCount; }

// ---- drawing ----

// Hero and dark variants: the type groups 0 and 1 below type 23.
bool heroVariant(Task* c) {
    const int32_t type = AL_GetMopiRecord(c)->type;
    return type < 23 && AL_TypeIsGroup0(type) != 0;
}
bool darkVariant(Task* c) {
    const int32_t type = AL_GetMopiRecord(c)->type;
    return type < 23 && AL_TypeIsGroup1(type) != 0;
}

// Maps an art flag number, 0 to 4, to a picture kind. Only skill 1 depends on the creature: 16 for
// hero, 15 for dark, 13 otherwise.
uint32_t artPiece(Task* c, int32_t skill) {
    switch (skill) {
    case 0: return 14;
    case 1: return heroVariant(c) ? 16 : darkVariant(c) ? 15 : 13;
    case 2: return 9;
    case 3: return 11;
    default: return 12;
    }
}

void startDrawing(Task* c, uint32_t kind) {
    AL_SetBehavior(c, AL_BehaviorDrawPicture);
    AL_SetBehaviorWord(c, kind);
}

Vec3 pointAhead(Task* c, float d) {
    const TaskWork* w = c->work;
    return {w->position.x + kvSin(w->rotation.y) * d, w->position.y, w->position.z + kvCos(w->rotation.y) * d};
}

// ---- the flower ring ----

void flowerDisplay(Task* t) {
    if (LogicPassesLeft != 0) return;
    FlowerWork* w = workOf<FlowerWork>(t);
    Model* model = AL_GetFlowerModel(w->variant);
    if (model == nullptr) return;
    const float s = 0.8f * w->growth;
    kvPushMatrixDup();
    kvTranslate(nullptr, w->head.position.x, w->head.position.y, w->head.position.z);
    if (w->heading != 0) kvRotateY(nullptr, w->heading);
    kvScale(nullptr, s, s, s);
    DrawModelDirect(model);
    kvPopMatrix1();
}

void flowerExec(Task* t) {
    FlowerWork* w = workOf<FlowerWork>(t);
    FlowerSpawnerWork* s = workOf<FlowerSpawnerWork>(t->parent);
    // Growing takes about 10 runs, wilting from full size 34, since 33 steps of 0.03 still leave
    // 0.01. A flower without a spawner wilts too. After FreeTask the work must not be touched,
    // hence the return before the display.
    if (s != nullptr && s->keep != 0) {
        w->growth = w->growth + 0.1f < 1.0f ? w->growth + 0.1f : 1.0f;
    } else {
        w->growth -= 0.03f;
        if (w->growth <= 0.0f) {
            FreeTask(t);
            return;
        }
    }
    flowerDisplay(t);
}

Task* createFlower(Task* spawner, const Vec3& at) {
    Task* t = CreateChildTask(0, flowerExec, spawner);
    if (t == nullptr) return nullptr;
    if (!giveWork<FlowerWork>(t)) {
        FreeTask(t);
        return nullptr;
    }
    FlowerWork* w = workOf<FlowerWork>(t);
    t->display = flowerDisplay;
    w->head.position = at;
    w->heading = static_cast<int32_t>(Random01() * 65536.0f);
    w->variant = Random01() < 0.5f ? 0 : 1;
    return t;
}

void spawnerExec(Task* t) {
    FlowerSpawnerWork* w = workOf<FlowerSpawnerWork>(t);
    MopiWork* owner = AL_GetMopiWork(t->parent);
    w->keep = 0;
    // The old value is compared, so frames has to reach 9: a flower comes on every tenth run, not
    // every eighth.
    if (w->state == 0 && w->frames++ > kFlowerInterval) {
        w->angle += static_cast<int32_t>(Random01() * 65536.0f);
        const float d = (0.9f + 0.1f * Random01()) * kFlowerDistance;
        Vec3 p{w->head.position.x + kvSin(w->angle) * d, w->head.position.y + 2.0f,
               w->head.position.z + kvCos(w->angle) * d};
        p.y = GetGroundHeightAt(p.x, p.y, p.z, nullptr);
        // The result is not checked and count rises anyway, so the ring is full after
        // kFlowersPerRing tries. A flower that could not be created leaves a gap.
        createFlower(t, p);
        if (++w->count >= kFlowersPerRing) w->state = 1;
        w->frames = 0;
    }
    // Each run uses up flowerKeep, so it must be set again before the next one. A single run
    // without it replaces exec, and renewing it later doesn't bring spawnerExec back.
    if (owner != nullptr && owner->flowerKeep != 0) {
        owner->flowerKeep = 0;
        w->keep = 1;
    } else {
        // The flowers wilt away, then the spawner ends with them.
        t->exec = DestroyChildTasks;
    }
    // Comes last so that the flowers see the keep value decided in this run.
    RunChildTasks(t);
}

Vec3 musicSpot(Task* object) {
    const float d = 10.0f + 3.0f * Random01();
    const int32_t angle = static_cast<int32_t>(Random01() * 65536.0f);
    const Vec3& p = object->work->position;
    return {p.x + kvSin(angle) * d, p.y, p.z + kvCos(angle) * d};
}

} // namespace

int32_t AL_ChoosePortrait(Task* c) {
    const MopiRecord* r = AL_GetMopiRecord(c);
    int32_t liked[kMopiCharacters];
    int32_t n = 0;
    // The character's index doubles as the picture kind, so the chosen entry is returned as it is.
    // With nobody at 50 or more, or in the remaining 0.2 of cases, the kind comes from the
    // creature's own variant.
    for (int32_t k = 0; k < kMopiCharacters; ++k)
        if (r->characters[k].affection >= 50) liked[n++] = k;
    if (n > 0 && Random01() < 0.8f) {
        const int32_t i = static_cast<int32_t>(Random01() * static_cast<float>(n));
        return liked[i < n ? i : n - 1];
    }
    return heroVariant(c) ? 7 : darkVariant(c) ? 8 : 6;
}

int32_t AL_ChoosePlayBehavior(Task* c) {
    // The limit is tested here, when the choice is made; the count rises only when
    // AL_BehaviorDrawPicture reaches the step that creates the picture.
    if (PictureCount >= kMaxPictures) return 0;
    int32_t skills[5];
    int32_t n = 0;
    for (int32_t k = 0; k < 5; ++k)
        if (AL_TestArtFlag(c, k) != 0) skills[n++] = k;
    if (n > 0 && Random01() < 0.5f) {
        const int32_t i = static_cast<int32_t>(Random01() * static_cast<float>(n));
        startDrawing(c, artPiece(c, skills[i < n ? i : n - 1]));
        return 1;
    }
    // Reached with no art skill or when the 0.5 roll fails. A portrait needs one of these flags,
    // so a creature with art skills but neither flag draws about half the time.
    if (AL_TestToyFlag(c, 8) == 0 && AL_TestAnimalFlag(c, 6) == 0) return 0;
    startDrawing(c, static_cast<uint32_t>(AL_ChoosePortrait(c)));
    return 1;
}

int32_t AL_BehaviorDrawPicture(Task* c) {
    MopiBehaviorState& b = state(c);
    switch (b.subState) {
    case 0: {
        AL_SetCollisionEntry1Attr70(c);
        AL_SetEyesKind(c, 4);
        AL_SetMotionBlend(c, 326, 20);
        // The brush in its left hand, upright.
        static constexpr int32_t kUpright[3] = {0, 0, 0};
        AL_AttachNodePartEx(c, kNodeHandL, AL_GetMopiPropModel(kPropBrush), AL_GardenTexList("AL_TOY"), {0, 0, 0},
                            kUpright);
        b.subState = 1;
        return kBehaviorContinue;
    }
    case 1:
        if (!AL_IsMotionEnd(c)) return kBehaviorContinue;
        // Then the palette in its right.
        AL_AttachNodePart(c, kNodeHandR, AL_GetMopiPropModel(kPropPalette), AL_GardenTexList("AL_TOY"));
        b.subState = 2;
        return kBehaviorContinue;
    case 2: {
        if (!AL_IsMotionHold(c)) return kBehaviorContinue;
        // Marker and picture share this point so that they overlap, which is what pictureExec
        // checks for. The marker's lifetime equals timerA below, so it is meant to last as long as
        // the drawing.
        const Vec3 p = pointAhead(c, 3.0f);
        AL_CreateChildMarker(c, kMarkerPicture, p, 2.0f, kPictureFrames);
        AL_CreatePicture(static_cast<int32_t>(AL_GetBehaviorWord(c)), c->work->rotation.y, p);
        AL_SetMotionBlend(c, 328, 20);
        b.timerA = kPictureFrames;
        b.timerB = 0;
        if (Random01() < 0.6f) soundAtCreature(c, 916);
        b.subState = 3;
        return kBehaviorContinue;
    }
    default:
        // The end is tested before timerB counts, so timerB gets no further than 1799. That gives
        // 14 sound checks, the last at 1680.
        if (--b.timerA <= 0) return kBehaviorFinished;
        if (++b.timerB % 120 == 0 && Random01() < 0.5f) soundAtCreature(c, 638);
        return kBehaviorContinue;
    }
}

Task* AL_CreatePicture(int32_t kind, int32_t heading, const Vec3& at) {
    // The picture is a task of its own, not a child of the creature, so it doesn't depend on the
    // drawing routine to go on.
    Task* t = CreateTask(0, kPictureTaskLevel, pictureExec);
    if (t == nullptr) return nullptr;
    if (!giveWork<PictureWork>(t)) {
        FreeTask(t);
        return nullptr;
    }
    // Counted only once the work exists, and before the destructor that takes it back is set. The
    // failure path above frees a task with neither, so the count stays balanced.
    ++PictureCount;
    t->display = pictureDisplay;
    t->destructor = pictureRelease;
    PictureWork* w = workOf<PictureWork>(t);
    InitCollision(t, kPictureShape, 1, kPictureCollisionKind);
    int32_t angles[3] = {0, 0, 0};
    w->head.position = at;
    w->head.position.y = GetGroundHeightAt(at.x, at.y + 10.0f, at.z, angles);
    w->groundX = angles[0];
    w->groundZ = angles[2];
    w->heading = heading;
    w->kind = static_cast<uint8_t>(kind);
    return t;
}

int32_t AL_GetPictureCount() { return PictureCount; }
int32_t AL_GetPictureStrokes(Task* p) { return p != nullptr ? workOf<PictureWork>(p)->strokes : 0; }
// -1 stands for no picture, because 0 is a real kind: the portrait of character 0.
int32_t AL_GetPictureKind(Task* p) { return p != nullptr ? workOf<PictureWork>(p)->kind : -1; }

Task* AL_StartFlowerRing(Task* c) {
    MopiWork* cw = AL_GetMopiWork(c);
    if (cw == nullptr) return nullptr;
    Task* t = CreateChildTask(0, spawnerExec, c);
    if (t == nullptr) return nullptr;
    if (!giveWork<FlowerSpawnerWork>(t)) {
        FreeTask(t);
        return nullptr;
    }
    // The ring's centre is fixed here: spawnerExec doesn't move it when the creature walks on.
    // Setting flowerKeep carries the ring through its first run.
    workOf<FlowerSpawnerWork>(t)->head.position = c->work->position;
    cw->flowerKeep = 1;
    return t;
}

void AL_KeepFlowerRing(Task* c) {
    if (MopiWork* w = AL_GetMopiWork(c)) w->flowerKeep = 1;
}

// Counts the flowers started so far; wilting doesn't lower it.
int32_t AL_GetFlowerCount(Task* spawner) { return spawner != nullptr ? workOf<FlowerSpawnerWork>(spawner)->count : 0; }

int32_t AL_FindMusicSpotA(Vec3* out) {
    if (MusicObjectA == nullptr || MusicObjectA->work == nullptr) return 0;
    *out = musicSpot(MusicObjectA);
    return 1;
}
int32_t AL_FindMusicSpotB(Vec3* out) {
    if (MusicObjectB == nullptr || MusicObjectB->work == nullptr) return 0;
    *out = musicSpot(MusicObjectB);
    return 1;
}
