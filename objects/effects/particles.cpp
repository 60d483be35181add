/*
 * Moves, animates and draws camera-facing sprites, either as a group sharing one task or as a
 * single player with its own task. Both rest on the same parts: a table of timed keys closed by a
 * marker, a state holding time and key index, a motion step with drag and gravity, and
 * DrawParticleSprite, which blends between keys. InitSpriteAnimTable fills in the texture ids the
 * drawing binds, so it belongs before the first draw of a table that relies on it. Groups and
 * players keep the table by pointer, so it must outlive them.
 */
#include "objects/effects/particles.h"

#include <cmath>

#include "objects/small_work_block.h"
#include "core/heap.h"
#include "core/load/texture_packs.h"
#include "core/draw/drawing.h"
#include "core/frame.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/primitives.h"
#include "platform/kv/texture_manager.h"
#include "player/camera/camera.h"
#include "core/task.h"

namespace {

bool IsMarker(const SpriteAnimFrame& f) { return f.texture < 0; }

// The start time of the last key before the marker: the animation's length.
float AnimLength(const SpriteAnimFrame* table) {
    // Keys starting at 0, 4 and 8 give a length of 8: the last key marks the end time and the
    // values to blend towards.
    float length = 0.0f;
    for (const SpriteAnimFrame* f = table; !IsMarker(*f); ++f) length = f->start;
    return length;
}

// The first count entries of live are in use, and freeStack from count upward holds the free
// indices. Removing entry 0 of live {2, 0, 1} puts 2 at freeStack[2] and leaves {1, 0}. The last
// entry moves into the hole, so a loop must look at the same i again.
void RemoveAt(ParticleGroup* g, int i) {
    --g->count;
    g->freeStack[g->count] = g->live[i];
    g->live[i] = g->live[g->count];
}

} // namespace

void InitSpriteAnimTable(TexList* list, SpriteAnimFrame* table, uint32_t flags) {
    if ((flags & 1) != 0 && list != nullptr) LoadTexlist(list);
    if (list == nullptr || table == nullptr) return;
    // The walk stops at the marker, so the play count a loop marker keeps in textureId is not
    // overwritten.
    for (SpriteAnimFrame* f = table; !IsMarker(*f); ++f) {
        if (static_cast<uint32_t>(f->texture) >= list->count || list->entries == nullptr) continue;
        const ManagedTexture* t = list->entries[f->texture].texture;
        if (t == nullptr) continue; // not loaded: the frame keeps what it has
        f->textureId = static_cast<uint32_t>(t->globalIndex);
        if ((f->flags & kSpriteFrameSizeFromTexture) != 0) {
            f->width = static_cast<float>(t->width);
            f->height = static_cast<float>(t->height);
        }
        // Centring comes after the size is taken, as it halves the final width and height: a 64 by
        // 32 texture gets the centre 32, 16.
        if ((f->flags & kSpriteFrameCentred) != 0) {
            f->centreX = f->width * 0.5f;
            f->centreY = f->height * 0.5f;
        }
    }
}

void ResetSpriteAnimState(SpriteAnimState* state) { *state = {0.0f, 1.0f, 0, 0}; }

void SetSpriteAnimTime(SpriteAnimState* state, const SpriteAnimFrame* table, float time) {
    state->time = time;
    state->index = 0;
    const float length = AnimLength(table);
    // A table without length has only its first frame to show.
    if (!(length > 0.0f)) return;
    // One remainder instead of repeated subtraction, which stops changing a
    // large time and never ends.
    float t = time >= length ? std::fmod(time, length) : time;
    // With keys at 0, 4 and 8, a time of 5 picks index 1. The last key is not picked while starts
    // ascend, because t stays below the length.
    int32_t i = 0;
    while (!IsMarker(table[i + 1]) && table[i + 1].start <= t) ++i;
    state->index = i;
}

// Adds the speed to the time and moves on by at most one key per call. The key after next is
// checked too, because the last key before a marker only closes the animation. Under a marker that
// neither loops nor holds, the index does step onto that last key, and the following call reports
// the end.
int32_t AdvanceSpriteAnim(SpriteAnimState* state, const SpriteAnimFrame* table) {
    const int32_t i = state->index;
    const SpriteAnimFrame& next = table[i + 1];
    if (IsMarker(next)) return kAnimEnded;
    state->time += state->speed;
    if (state->time < next.start) return 0;
    const SpriteAnimFrame& after = table[i + 2];
    if (after.texture == kAnimLoop) {
        ++state->plays;
        // The loop marker's textureId is the total number of plays: with 2, the first pass through
        // the table loops and the second ends.
        if (state->plays < after.textureId) {
            state->index = 0;
            // Subtracting the length keeps the overshoot, so the rhythm holds: at speed 3 and
            // length 8 the times run 3, 6, 9 and then 1.
            state->time -= next.start;
            return kAnimLooped;
        }
        state->time = next.start;
        return kAnimEnded;
    }
    if (after.texture == kAnimEndHold) {
        // The index stays on the key before, with the time at the last key's start, so a draw now
        // blends fully to the last key's values if both share a texture.
        state->time = next.start;
        return kAnimEnded;
    }
    state->index = i + 1;
    return 0;
}

// Advances like AdvanceSpriteAnim but takes a null state or table as ended. The blend itself is
// worked out in DrawParticleSprite from the time.
int32_t SetSpriteAnimBlend(SpriteAnimState* state, const SpriteAnimFrame* table) {
    return state != nullptr && table != nullptr ? AdvanceSpriteAnim(state, table) : kAnimEnded;
}

void InitParticleMotion(ParticleMotion* m, const Vec3* position, const Vec3* velocity) {
    m->position = position != nullptr ? *position : Vec3{};
    m->velocity = velocity != nullptr ? *velocity : Vec3{};
    m->size = 1.0f;
    m->user = 0;
}

// The position moves by the old velocity before drag and gravity change it. Gravity is added, so a
// negative value pulls down: a y velocity of 2 with drag 0.1 and gravity -0.05 becomes 1.75.
void StepParticleMotion(ParticleMotion* m, const ParticlePhysics* p) {
    m->position.x += m->velocity.x;
    m->position.y += m->velocity.y;
    m->position.z += m->velocity.z;
    m->velocity.x -= p->drag * m->velocity.x;
    m->velocity.z -= p->drag * m->velocity.z;
    m->velocity.y -= p->drag * m->velocity.y - p->gravity;
}

ParticleGroup* GetParticleGroup(Task* task) {
    return SmallWorkRecord<ParticleGroup>(task);
}

Task* CreateParticleGroup(int32_t capacity, const ParticlePhysics* physics, const SpriteAnimFrame* table,
                          ParticleUpdate update) {
    // Indices and counts are stored as int16_t, which sets the upper limit.
    if (capacity <= 0 || capacity > 0x7FFF) return nullptr;
    // The custom exec is chosen only when there is an update, so it can call g->update without a
    // check.
    Task* t = CreateTask(kTaskWork | kTaskSmallWork, 4, update != nullptr ? RunParticleGroupCustom : RunParticleGroup);
    if (t == nullptr) return nullptr;
    auto* g = static_cast<ParticleGroup*>(AllocMemoryZero(1, sizeof(ParticleGroup)));
    if (g != nullptr) {
        const auto n = static_cast<uint32_t>(capacity);
        g->freeStack = static_cast<int16_t*>(AllocMemoryZero(n, sizeof(int16_t)));
        g->live = static_cast<int16_t*>(AllocMemoryZero(n, sizeof(int16_t)));
        g->particles = static_cast<Particle*>(AllocMemoryZero(n, sizeof(Particle)));
    }
    // The destructor is not attached yet, so a partial allocation is undone by hand. The block
    // came zeroed, so an array that failed is a null pointer here.
    if (g == nullptr || g->freeStack == nullptr || g->live == nullptr || g->particles == nullptr) {
        if (g != nullptr) {
            FreeMemory(g->freeStack);
            FreeMemory(g->live);
            FreeMemory(g->particles);
            FreeMemory(g);
        }
        DestroyTask(t);
        return nullptr;
    }
    g->capacity = static_cast<int16_t>(capacity);
    for (int16_t i = 0; i < g->capacity; ++i) g->freeStack[i] = i;
    g->update = update;
    g->physics = physics != nullptr ? *physics : ParticlePhysics{};
    g->table = table;
    SetSmallWorkRecord(t, g);
    t->display = DrawParticleGroup;
    t->destructor = FreeParticleGroup;
    return t;
}

// A full group drops the particle without a sign to the caller. The group's table must not be
// null, even with a custom update, because the start time is looked up in it.
void EmitParticle(Task* task, const Vec3* position, const Vec3* velocity, float startTime, uint32_t user) {
    ParticleGroup* g = GetParticleGroup(task);
    if (g == nullptr || g->count >= g->capacity) return;
    const int16_t index = g->freeStack[g->count];
    g->live[g->count] = index;
    Particle& p = g->particles[index];
    InitParticleMotion(&p.motion, position, velocity);
    p.motion.user = user;
    // The reset also clears the time and index, so it has to come before the start time is set.
    ResetSpriteAnimState(&p.anim);
    SetSpriteAnimTime(&p.anim, g->table, startTime);
    ++g->count;
}

// Particles whose animation ends leave the group; one that loops stays. The task itself lives on
// when the group is empty and can take new particles.
void RunParticleGroup(Task* task) {
    ParticleGroup* g = GetParticleGroup(task);
    if (g == nullptr) return;
    for (int i = 0; i < g->count;) {
        Particle& p = g->particles[g->live[i]];
        StepParticleMotion(&p.motion, &g->physics);
        if (AdvanceSpriteAnim(&p.anim, g->table) == kAnimEnded) {
            RemoveAt(g, i);
            continue;
        }
        ++i;
    }
    DrawParticleGroup(task);
}

// The update does all the moving and animating here, and a return of 0 removes the particle.
void RunParticleGroupCustom(Task* task) {
    ParticleGroup* g = GetParticleGroup(task);
    if (g == nullptr) return;
    for (int i = 0; i < g->count;) {
        Particle& p = g->particles[g->live[i]];
        if (g->update(&p, &g->physics, g->table) == 0) {
            RemoveAt(g, i);
            continue;
        }
        ++i;
    }
    DrawParticleGroup(task);
}

void DrawParticleGroup(Task* task) {
    if (LogicPassesLeft != 0) return;
    ParticleGroup* g = GetParticleGroup(task);
    if (g == nullptr) return;
    for (int i = 0; i < g->count; ++i) {
        Particle& p = g->particles[g->live[i]];
        DrawParticleSprite(&p.motion.position, &p.motion, &p.anim, g->table);
    }
}

void DrawParticleSprite(const Vec3* position, const ParticleMotion* motion, const SpriteAnimState* state,
                        const SpriteAnimFrame* table) {
    if (LogicPassesLeft != 0 || position == nullptr || state == nullptr || table == nullptr) return;
    const SpriteAnimFrame& f = table[state->index];
    if (IsMarker(f)) return;
    const SpriteAnimFrame& n = table[state->index + 1];
    float w = f.width, h = f.height, cx = f.centreX, cy = f.centreY, a = f.a, r = f.r, gr = f.g, b = f.b;
    // Blending needs two keys of the same texture, and the start check keeps the division below
    // from being by zero. With starts 4 and 8, a time of 5 gives u = 0.25, so widths 16 and 32
    // give 20.
    if (state->time != f.start && !IsMarker(n) && n.texture == f.texture && n.start > f.start) {
        const float u = (state->time - f.start) / (n.start - f.start);
        auto lerp = [u](float x, float y) { return x + (y - x) * u; };
        w = lerp(f.width, n.width);
        h = lerp(f.height, n.height);
        cx = lerp(f.centreX, n.centreX);
        cy = lerp(f.centreY, n.centreY);
        a = lerp(f.a, n.a);
        r = lerp(f.r, n.r);
        gr = lerp(f.g, n.g);
        b = lerp(f.b, n.b);
    }
    const float size = motion != nullptr ? motion->size : 1.0f;
    w *= size;
    h *= size;
    // The centre scales with the size, so the sprite grows around its anchor point instead of
    // sliding away from it.
    cx *= size;
    cy *= size;
    // Clamping comes before the conversion, since a negative float has no defined unsigned value
    // and one above 255 would spill into the next colour channel.
    auto byte = [](float v) { return static_cast<uint32_t>(v < 0.0f ? 0.0f : (v > 255.0f ? 255.0f : v)); };
    const uint32_t colour = byte(a) << 24 | byte(r) << 16 | byte(gr) << 8 | byte(b);
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, (f.flags & kSpriteFrameAdditive) != 0 ? BlendFactor::One : BlendFactor::InvSrcAlpha);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, position->x, position->y, position->z);
    // Applying the camera's own rotation turns the quad to face the view; without a camera it
    // stays in the plane of the x and y axes.
    if (const TaskWork* cam = CameraView) {
        kvRotateY(nullptr, cam->rotation.y);
        if (cam->rotation.x != -32768) kvRotateX(nullptr, cam->rotation.x);
        kvRotateZ(nullptr, cam->rotation.z);
    }
    // Corners run in strip order: top left, top right, bottom left, bottom right. A 64 by 32
    // sprite centred at 32, 16 spans x from -32 to 32 and y from 16 to -16.
    const float points[12] = {-cx, cy, 0.0f, w - cx, cy, 0.0f, -cx, cy - h, 0.0f, w - cx, cy - h, 0.0f};
    const uint32_t colours[4] = {colour, colour, colour, colour};
    const int16_t uvs[8] = {0, 0, 255, 0, 0, 255, 255, 255};
    const PolygonRecord quad = {points, colours, uvs, 4};
    kvSetTextureById(static_cast<int32_t>(f.textureId));
    DrawPolygon3D(&quad, 4, kPrimStrip | kPrimTextured);
    kvPopMatrix1();
    // Later drawing gets plain alpha blending back, whatever mode was set before the call.
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
}

void FreeParticleGroup(Task* task) {
    ParticleGroup* g = GetParticleGroup(task);
    if (g == nullptr) return;
    // The arrays go before the block that holds their pointers.
    FreeMemory(g->freeStack);
    FreeMemory(g->live);
    FreeMemory(g->particles);
    FreeMemory(g);
    SetSmallWorkRecord(task, nullptr);
}

// ---- sprite animation players ----

void InitSpriteAnimState(SpriteAnimPlayer* player, Vec3* position, const SpriteAnimStart* start, uint32_t flags) {
    // The values of start are copied, so it may go away after the call, but a followed position
    // must outlive the player. A following player is drawn at the caller's position, and its
    // velocity moves only the copy in motion. A player with its own position points into itself,
    // so its block must not be copied elsewhere.
    if (player == nullptr || start == nullptr) return;
    player->update = start->update;
    InitParticleMotion(&player->motion, position, &start->velocity);
    player->motion.size = start->size;
    player->motion.user = start->user;
    // Without its own copy the player follows the caller's position.
    player->position = (flags & kSpriteAnimOwnPosition) != 0 || position == nullptr ? &player->motion.position
                                                                                    : position;
    player->drag = start->drag;
    player->gravity = start->gravity;
    player->table = start->table;
    ResetSpriteAnimState(&player->state);
    // Set after the reset, which puts the speed back to 1.
    player->state.speed = start->speed;
}

int32_t StepSpriteAnimPlayer(SpriteAnimPlayer* player) {
    // An update replaces both the motion and the animation step. Its kAnimEnded ends the task,
    // unlike a group's update, which ends a particle with 0.
    if (player->update != nullptr) return player->update(player);
    const ParticlePhysics physics = {player->drag, player->gravity};
    StepParticleMotion(&player->motion, &physics);
    return player->table != nullptr ? AdvanceSpriteAnim(&player->state, player->table) : kAnimEnded;
}

void DrawSpriteAnimPlayer(const SpriteAnimPlayer* player) {
    DrawParticleSprite(player->position, &player->motion, &player->state, player->table);
}

SpriteAnimPlayer* GetSpriteAnimPlayer(Task* task) {
    return SmallWorkRecord<SpriteAnimPlayer>(task);
}

namespace {

void SpriteAnimTaskDisplay(Task* task) {
    if (SpriteAnimPlayer* p = GetSpriteAnimPlayer(task)) DrawSpriteAnimPlayer(p);
}

void SpriteAnimTaskExec(Task* task) {
    SpriteAnimPlayer* p = GetSpriteAnimPlayer(task);
    if (p == nullptr) {
        FreeTask(task);
        return;
    }
    // Drawing before stepping lets the starting key show at time 0; a group steps first. The
    // player is not touched after FreeTask, as the destructor frees its block.
    DrawSpriteAnimPlayer(p);
    if (StepSpriteAnimPlayer(p) == kAnimEnded) FreeTask(task);
}

void SpriteAnimTaskDestructor(Task* task) {
    FreeMemory(GetSpriteAnimPlayer(task));
    if (task->smallWork != nullptr) SetSmallWorkRecord(task, nullptr);
}

} // namespace

Task* CreateSpriteAnimTask(Vec3* position, const SpriteAnimStart* start, uint32_t flags) {
    if (start == nullptr) return nullptr;
    Task* t = CreateTask(kTaskWork | kTaskSmallWork, 4, SpriteAnimTaskExec);
    if (t == nullptr) return nullptr;
    // The player does not fit the small work slot: it hangs a block there.
    auto* p = static_cast<SpriteAnimPlayer*>(AllocMemoryZero(1, sizeof(SpriteAnimPlayer)));
    // Nothing hangs on the task yet, so destroying it is the whole clean-up.
    if (p == nullptr) {
        DestroyTask(t);
        return nullptr;
    }
    InitSpriteAnimState(p, position, start, flags);
    SetSmallWorkRecord(t, p);
    t->display = SpriteAnimTaskDisplay;
    t->destructor = SpriteAnimTaskDestructor;
    return t;
}
