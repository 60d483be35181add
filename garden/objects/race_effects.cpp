// The confetti and streamers the crackers shoot over the course at the end
// of a race, and the small queries beside them.
#include "garden/objects/race_effects.h"

#include <algorithm>
#include <cmath>

#include "core/draw/drawing.h"
#include "core/frame.h"
#include "core/flow/game_state.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/task.h"
#include "core/work.h"
#include "events/player_control.h"
#include "garden/core/stages.h"
#include "garden/race/race.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/primitives.h"
#include "platform/sound/music.h"
#include "player/land/land_math.h"
#include "player/player_input.h"
#include "player/player_slots.h"
#include "stages/common/quad_models.h"

// Both pointers are set together once every allocation has succeeded and cleared together when the
// pool is freed, so a null test on Confetti covers the whole pool. Streamers don't use it: each
// one lives in memory owned by its own task and shares only the colour tables.
ConfettiPool* Confetti = nullptr;
Task* ConfettiTask = nullptr;

namespace {

using land::Add;
using land::Scale;
using land::Sub;

constexpr float kGravity = 0.005f;
constexpr float kDrag = 0.97f;
constexpr float kLowest = 4.0f;
// Gravity and drag alone settle a fall at about -0.16 a frame, from v = (v - 0.005) * 0.97, so
// this limit only acts on pieces thrown downward faster than that.
constexpr float kFastestFall = -0.2f;

// Each drift component comes from a row of its own.
constexpr Vec3 kDriftRows[8] = {{0, 0, 0},           {0, 0, 0},     {0, 0, 0},
                                {0, 0, 0},           {0.0021f, 0, -0.0021f},
                                {0, 0, 0.003f},      {0.0021f, 0, 0.0021f},
                                {0, 0, -0.003f}};

constexpr uint32_t kStreamerColours[4] = {0xFFC02020, 0xFF20C020, 0xFF2020C0, 0xFFC0C020};
uint32_t StreamerColourTables[4][2 * kStreamerLinks];

// The five confetti shapes: small flat cards of five colours, the
// program's own stand-ins for the course's confetti models.
ObjectNode* ConfettiShape(int32_t which) {
    // Built on the first call and then shared by every piece, so a piece must never free its
    // shape.
    static QuadModelStore* store = nullptr;
    static ObjectNode* nodes[5] = {};
    if (store == nullptr) {
        store = new QuadModelStore;
        constexpr uint32_t kColours[5] = {0xFFFF4040, 0xFF40FF40, 0xFF4060FF, 0xFFFFE040, 0xFFFF60FF};
        for (int32_t i = 0; i < 5; ++i) {
            // The card is 0.5 by 0.3 and starts at minus half of each, which puts its centre at
            // the origin so that it tumbles about its middle.
            Model* m = store->Grid({-0.25f, 0, -0.15f}, {0.5f, 0, 0}, {0, 0, 0.3f}, 1, 1, 0, kMatNoLighting);
            m->materials[0].diffuse = kColours[i];
            nodes[i] = store->Node(m);
        }
    }
    return nodes[which];
}

float Spread() { return Random01() * 0.4f - 0.2f; }

// A full turn is 65536 units.
int32_t RandomAngle() { return static_cast<int32_t>(Random01() * 65536.0f); }

// Keeps the live list packed by moving its last entry into the gap, so the order of pieces is not
// kept. Entries of freeIndices from liveCount upward are the free ones. With live {5, 7, 9},
// removing slot 0 leaves live {9, 7} and puts 5 in freeIndices[2], where the next AL_AddConfetti
// takes it.
void RemovePiece(ConfettiPool& pool, int32_t slot) {
    const int16_t piece = pool.liveIndices[slot];
    --pool.liveCount;
    pool.liveIndices[slot] = pool.liveIndices[pool.liveCount];
    pool.freeIndices[pool.liveCount] = piece;
}

// One frame of a piece; false once it has come down.
bool MovePiece(ConfettiPiece& p) {
    // About 10, 5 and 1 degrees a frame, so the three turns drift out of step and the tumbling
    // looks irregular.
    p.angleA += 0x71C;
    p.angleB += 0x38E;
    p.angleC += 0xB6;
    // A new piece only spins on its first pass, so it stays at its launch point until the next
    // one.
    if (p.state == 0) {
        p.state = 1;
        return true;
    }
    const float vy = p.velocity.y - kGravity;
    // While rising, a piece ignores its drift and is not tested against kLowest, so one launched
    // from below that height still gets its climb. A piece launched downward takes a single step
    // here before it counts as falling.
    if (p.state == 1) {
        p.position = Add(p.position, {p.velocity.x, vy, p.velocity.z});
        p.velocity = {p.velocity.x * kDrag, vy * kDrag, p.velocity.z * kDrag};
        if (p.velocity.y <= 0.0f) p.state = 2;
        return true;
    }
    const float vx = p.velocity.x + p.drift.x;
    const float vz = p.velocity.z + p.drift.z;
    p.position = Add(p.position, {vx, vy, vz});
    // The step above uses the speed before drag; drag and the fall limit shape the next frame's
    // step.
    p.velocity = {vx * kDrag, std::max(vy * kDrag, kFastestFall), vz * kDrag};
    return p.position.y > kLowest;
}

void DrawConfetti(Task*) {
    // Several logic passes can run for one picture, and only the last of them draws.
    if (Confetti == nullptr || LogicPassesLeft != 0) return;
    SetTexlist(AL_GardenTexList("OBJ_AL_RACE"));
    for (int32_t i = 0; i < Confetti->liveCount; ++i) {
        const ConfettiPiece& p = Confetti->pieces[Confetti->liveIndices[i]];
        kvPushMatrixDup();
        kvTranslate(nullptr, p.position.x, p.position.y, p.position.z);
        if (p.angleC != 0) kvRotateZ(nullptr, p.angleC);
        if (p.angleB != 0) kvRotateY(nullptr, p.angleB);
        if (p.angleA != 0) kvRotateX(nullptr, p.angleA);
        DrawObjectTree(p.shape);
        kvPopMatrix1();
    }
}

struct StreamerSlot {
    Streamer* streamer;
};

void FreeStreamer(Task* task) {
    StreamerSlot* slot = ViewOf<StreamerSlot>(task->smallWork);
    if (slot == nullptr) return;
    FreeMemory(slot->streamer);
    // Clearing the slot makes AL_StreamerOf return null from here on instead of a dangling
    // pointer.
    slot->streamer = nullptr;
}

// Treats the ribbon as a chain of springs drawn along by the head. All pulls are gathered before
// any link moves, so the result does not depend on the order in which the links are visited.
void MoveLinksHeld(Streamer& s) {
    StreamerLink* l = s.links;
    for (int32_t k = 0; k < kStreamerLinks; ++k) {
        if (k > 0) l[k].pull = Add(l[k].pull, Scale(Sub(l[k - 1].position, l[k].position), 0.1f));
        if (k + 1 < kStreamerLinks) l[k].pull = Add(l[k].pull, Scale(Sub(l[k + 1].position, l[k].position), 0.1f));
    }
    for (StreamerLink& link : s.links) {
        // Each link keeps 85% of its speed and adds a tenth of the gap to each neighbour; the end
        // links have only one neighbour.
        link.velocity = Add(link.velocity, Sub(link.pull, Scale(link.velocity, 0.15f)));
        link.velocity.y -= 0.003f;
        link.position = Add(link.position, link.velocity);
        // The pulls accumulate, so they must start from zero next frame.
        link.pull = {};
    }
    // For the first 20 frames the last link is pinned to the launch point, which stretches the
    // ribbon out behind the head.
    if (s.frame <= 20) l[kStreamerLinks - 1].position = s.launch;
    // Frame 100 is the last one spent here. The first link has been placed by hand until now, so
    // it takes over the head's speed to carry on smoothly in MoveLinksFalling.
    if (s.frame == 100) l[0].velocity = s.headVelocity;
    l[0].position = s.headPosition;
}

void MoveLinksFalling(Streamer& s) {
    for (int32_t k = 0; k < kStreamerLinks; ++k) {
        StreamerLink& link = s.links[k];
        link.velocity.x *= 0.99f;
        link.velocity.z *= 0.99f;
        // The links now fall independently, with slightly less pull toward the tail: the first
        // settles at -0.003 / 0.02 = -0.15 a frame, the tenth at about -0.141, so the ribbon
        // slowly changes shape as it sinks.
        link.velocity.y = link.velocity.y * 0.98f + static_cast<float>(k) * 0.00002f - 0.003f;
        link.position = Add(link.position, link.velocity);
    }
}

void DrawStreamer(Task* task) {
    const Streamer* s = AL_StreamerOf(task);
    if (s == nullptr || LogicPassesLeft != 0) return;
    float points[2 * kStreamerLinks * 3];
    for (int32_t k = 0; k < kStreamerLinks; ++k) {
        const StreamerLink& l = s->links[k];
        // Each link gives two points, one on either side, so ten links make the 20 vertices of one
        // strip.
        float* a = &points[k * 6];
        a[0] = l.position.x + l.side.x, a[1] = l.position.y, a[2] = l.position.z + l.side.z;
        a[3] = l.position.x - l.side.x, a[4] = l.position.y, a[5] = l.position.z - l.side.z;
    }
    const PolygonRecord strip{points, StreamerColourTables[s->colour & 3], nullptr, 2 * kStreamerLinks};
    DrawPolygon3D(&strip, 2 * kStreamerLinks, kPrimStrip | kPrimSpriteAlpha);
}

} // namespace

void AL_CreateConfettiPool() {
    // Filled ahead of the early returns because streamers read these tables even if no pool gets
    // made.
    for (int32_t c = 0; c < 4; ++c) std::fill(std::begin(StreamerColourTables[c]), std::end(StreamerColourTables[c]), kStreamerColours[c]);
    if (ConfettiTask != nullptr) return;
    Task* task = CreateTask(0, 4, AL_ConfettiExec);
    if (task == nullptr) return;
    auto* pool = static_cast<ConfettiPool*>(AllocMemoryZero(1, sizeof(ConfettiPool)));
    auto* freeIndices = static_cast<int16_t*>(AllocMemory(kConfettiCapacity * sizeof(int16_t)));
    auto* liveIndices = static_cast<int16_t*>(AllocMemory(kConfettiCapacity * sizeof(int16_t)));
    auto* pieces = static_cast<ConfettiPiece*>(AllocMemoryZero(kConfettiCapacity, sizeof(ConfettiPiece)));
    if (pool == nullptr || freeIndices == nullptr || liveIndices == nullptr || pieces == nullptr) {
        // Some of the four may have succeeded, so each is released on its own. The task has no
        // destructor yet and the globals are still null, so nothing is freed twice.
        for (void* p : {static_cast<void*>(pool), static_cast<void*>(freeIndices), static_cast<void*>(liveIndices),
                        static_cast<void*>(pieces)})
            if (p != nullptr) FreeMemory(p);
        FreeTask(task);
        return;
    }
    // With no live pieces, every index is free.
    for (int16_t i = 0; i < kConfettiCapacity; ++i) freeIndices[i] = i;
    *pool = {0, freeIndices, liveIndices, pieces};
    Confetti = pool;
    ConfettiTask = task;
    task->display = DrawConfetti;
    task->destructor = AL_FreeConfettiPool;
}

void AL_FreeConfettiPool(Task* task) {
    // Ignores a task that does not own the current pool. The header goes last because it holds the
    // pointers to the other three blocks.
    if (task != ConfettiTask || Confetti == nullptr) return;
    FreeMemory(Confetti->freeIndices);
    FreeMemory(Confetti->liveIndices);
    FreeMemory(Confetti->pieces);
    FreeMemory(Confetti);
    Confetti = nullptr;
    ConfettiTask = nullptr;
}

void AL_ConfettiExec(Task* task) {
    if (Confetti == nullptr) return;
    ConfettiPool& pool = *Confetti;
    // The index advances only past a piece that stays, so the one swapped into a removed slot also
    // gets its move this frame.
    for (int32_t i = 0; i < pool.liveCount;) {
        if (MovePiece(pool.pieces[pool.liveIndices[i]])) ++i;
        else RemovePiece(pool, i);  // the slot now holds the last live piece
    }
    DrawConfetti(task);
}

void AL_AddConfetti(const Vec3& position, const Vec3& velocity) {
    // With no pool, or a full one, the piece is silently dropped.
    if (Confetti == nullptr || Confetti->liveCount >= kConfettiCapacity) return;
    ConfettiPool& pool = *Confetti;
    const int16_t index = pool.freeIndices[pool.liveCount];
    pool.liveIndices[pool.liveCount++] = index;
    ConfettiPiece& p = pool.pieces[index];
    p.state = 0;
    p.shape = ConfettiShape(crt_rand() % 5);
    p.position = position;
    p.velocity = velocity;
    // Three separate draws mix the rows: x is 0.0021 in two rows of eight and otherwise 0, z is
    // non-zero in four, and y is always 0.
    p.drift = {kDriftRows[crt_rand() & 7].x, kDriftRows[crt_rand() & 7].y, kDriftRows[crt_rand() & 7].z};
    p.angleA = RandomAngle();
    p.angleB = RandomAngle();
    p.angleC = RandomAngle();
}

void AL_ConfettiBurst(const Vec3& position, const Vec3& velocity, int32_t count) {
    if (count <= 0) return;
    // The share t runs from 0.2 toward 1.0 in count steps; it is counted
    // by steps so that rounding never adds a piece beyond count.
    for (int32_t i = 0; i < count; ++i) {
        const float t = 0.2f + 0.8f * static_cast<float>(i) / static_cast<float>(count);
        Vec3 v = {velocity.x + Spread(), velocity.y + Spread(), velocity.z + Spread()};
        // The share is both the chance of being slowed and the factor. With count 4 it is 0.2,
        // 0.4, 0.6 and 0.8: the first piece is rarely slowed but then keeps a fifth of its speed,
        // the last is usually slowed but only a little. The burst thus fills its depth rather than
        // flying as a shell.
        if (Random01() < t) v = Scale(v, t);
        AL_AddConfetti(position, v);
    }
}

Task* AL_LaunchStreamer(const Vec3& position, const Vec3& direction) {
    Task* task = CreateTask(kTaskSmallWork, 4, AL_StreamerExec);
    if (task == nullptr) return nullptr;
    auto* s = static_cast<Streamer*>(AllocMemoryZero(1, sizeof(Streamer)));
    // The slot is needed to reach the streamer later, so a task without small work counts as a
    // failure too.
    if (s == nullptr || task->smallWork == nullptr) {
        if (s != nullptr) FreeMemory(s);
        FreeTask(task);
        return nullptr;
    }
    task->smallWork->As<StreamerSlot>()->streamer = s;
    task->display = DrawStreamer;
    task->destructor = FreeStreamer;
    s->colour = crt_rand() & 3;
    s->launch = position;
    s->headPosition = position;
    s->headVelocity = {direction.x + Spread(), direction.y + Spread(), direction.z + Spread()};
    const float h = std::atan2(direction.z, direction.x);
    // All links start at rest on the launch point, and the head's flight unrolls them. The side
    // offset is 0.3 long and follows the given heading without the random spread, making the
    // ribbon 0.6 wide.
    for (StreamerLink& link : s->links)
        link = {position, {}, {}, {std::cos(h) * 0.3f, 0.0f, std::sin(h) * 0.3f}};
    return task;
}

Streamer* AL_StreamerOf(Task* task) {
    const StreamerSlot* slot = task != nullptr ? ViewOf<StreamerSlot>(task->smallWork) : nullptr;
    return slot != nullptr ? slot->streamer : nullptr;
}

// Any index is wrapped into 0-3. The colours read as 0 until AL_CreateConfettiPool has run.
uint32_t AL_StreamerColour(int32_t index) { return StreamerColourTables[index & 3][0]; }

void AL_StreamerExec(Task* task) {
    Streamer* s = AL_StreamerOf(task);
    if (s == nullptr) return;
    ++s->frame;
    // Both ends must be below 10, so a ribbon with one end still in the air lives on. A streamer
    // launched from below 10 ends on its first frame. The streamer must not be touched after
    // FreeTask.
    if (s->frame >= 1000 || (s->links[0].position.y < 10.0f && s->links[kStreamerLinks - 1].position.y < 10.0f)) {
        FreeTask(task);
        return;
    }
    s->headPosition = Add(s->headPosition, s->headVelocity);
    s->headVelocity = {s->headVelocity.x * 0.985f, s->headVelocity.y * 0.98f, s->headVelocity.z * 0.985f};
    // The head stops dead once it reaches this height, and until frame 100 the links gather toward
    // it.
    if (s->headPosition.y <= 10.0f) s->headVelocity = {};
    else s->headVelocity.y -= 0.005f;
    if (s->frame < 101) MoveLinksHeld(*s);
    else MoveLinksFalling(*s);
    DrawStreamer(task);
}

// Finds the best of the first three places whose lane is filled and not of kind 4: 2 if that is
// first place, 1 if second or third, 0 if there is none or no race.
int32_t AL_GetCrackerStyle() {
    if (CurrentRace == nullptr) return 0;
    for (int32_t place = 0; place < 3; ++place) {
        const int32_t lane = AL_RaceRankingGet(&CurrentRace->ranking, place);
        if (lane < 0 || CurrentRace->laneKinds[lane].kind == 4) continue;
        return place == 0 ? 2 : 1;
    }
    return 0;
}

void AL_PlayRaceVoice(int32_t category, int32_t group) {
    struct Voices {
        int32_t count, split;
        int32_t voices[4];
    };
    static constexpr Voices kVoices[6] = {{3, 2, {1878, 1879, 1880}}, {2, 1, {1882, 1883}},
                                          {3, 2, {1885, 1886, 1887}}, {4, 2, {1889, 1890, 1891, 1892}},
                                          {3, 2, {1894, 1895, 1896}}, {3, 2, {1898, 1899, 1900}}};
    if (category < 0 || category > 5) return;
    const Voices& v = kVoices[category];
    const float r = Random01();
    // Group 0 picks among the first split voices, any other group among the rest. For category 3
    // with r = 0.6, group 0 gives index 1 (1890) and group 1 gives 2 + 1 = 3 (1892).
    const int32_t index = group == 0 ? static_cast<int32_t>(r * static_cast<float>(v.split))
                                     : v.split + static_cast<int32_t>(r * static_cast<float>(v.count - v.split));
    // Guards the table should r come out as exactly 1.
    if (index < v.count) PlayVoice(v.voices[index]);
}

// The surface classes 1 and 5 outrank the mode classes 2 and 3, and class 4 is given only when
// nothing else matched. A character without a row can still get 1, 4 or 5.
int32_t AL_GetPlayerActionClass() {
    struct Row {
        uint16_t character;
        uint8_t class2[2];
        uint8_t class3[4];
        uint8_t skipLow, skipHigh, skipExtra[2];  // modes that skip the surface test
    };
    static constexpr Row kRows[] = {
        {0, {0x17, 0x1B}, {0x19, 0x1C, 0x1D, 0}, 0, 0, {0, 0}},
        {2, {0x17, 0x1B}, {0x19, 0x1C, 0x1D, 0}, 0x14, 0x14, {0, 0}},
        {3, {0x1D, 0x21}, {0x1F, 0x22, 0x23, 0}, 0, 0, {0, 0}},
        {5, {0x19, 0x1D}, {0x1B, 0x1E, 0x1F, 0}, 0, 0, {0, 0}},
        {6, {0x11, 0x15}, {0x13, 0x16, 0x17, 0x26}, 0x1F, 0x25, {0x27, 0x28}},
        {7, {0x11, 0x15}, {0x13, 0x16, 0x17, 0}, 0, 0, {0, 0}},
    };
    TaskWork* player = PlayerTaskWorks[0];
    if (player == nullptr) return 0;
    const auto mode = static_cast<uint8_t>(player->mode);
    int32_t result = 0;
    bool skip = false;
    for (const Row& row : kRows) {
        if (row.character != CurrentCharacter) continue;
        if (mode == row.class2[0] || mode == row.class2[1]) result = 2;
        for (uint8_t m : row.class3)
            if (m != 0 && mode == m) result = 3;
        // Zero marks an unused range or pair. For character 6 the modes 0x1F-0x25, 0x27 and 0x28
        // skip the surface test, while 0x26 between them is class 3 and still takes it.
        skip = (row.skipLow != 0 && mode >= row.skipLow && mode <= row.skipHigh) ||
               (row.skipExtra[0] != 0 && (mode == row.skipExtra[0] || mode == row.skipExtra[1]));
    }
    // A player who is holding something is never classed by the surface.
    if (!skip && !(player->flags & kPlayerHolding)) {
        const uint32_t surface = GetObjectSurfaceClass(player);
        if (surface & 0x200) return 1;
        if (surface & 0x800) return 5;
    }
    if (result == 0 && player->control != nullptr && player->control->lookMode == 2) return 4;
    return result;
}
