#include "objects/effects/particles.h"

#include "core/heap.h"
#include "core/load/texture_packs.h"
#include "core/main_loop.h"
#include "core/task.h"

namespace {

bool IsMarker(const SpriteAnimFrame& f) { return f.texture < 0; }

// The start time of the last key before the marker: the animation's length.
float AnimLength(const SpriteAnimFrame* table) {
    float length = 0.0f;
    for (const SpriteAnimFrame* f = table; !IsMarker(*f); ++f) length = f->start;
    return length;
}

void RemoveAt(ParticleGroup* g, int i) {
    --g->count;
    g->freeStack[g->count] = g->live[i];
    g->live[i] = g->live[g->count];
}

} // namespace

void InitSpriteAnimTable(TexList* list, SpriteAnimFrame* table, uint32_t flags) {
    if ((flags & 1) != 0 && list != nullptr) LoadTexlist(list);
    (void)table; // texture ids and sizes come from the loaded list with the game's data
}

void ResetSpriteAnimState(SpriteAnimState* state) { *state = {0.0f, 1.0f, 0, 0}; }

void SetSpriteAnimTime(SpriteAnimState* state, const SpriteAnimFrame* table, float time) {
    state->time = time;
    state->index = 0;
    const float length = AnimLength(table);
    // A table without length has only its first frame to show.
    if (!(length > 0.0f)) return;
    float t = time;
    while (t >= length) t -= length;
    int32_t i = 0;
    while (!IsMarker(table[i + 1]) && table[i + 1].start <= t) ++i;
    state->index = i;
}

int32_t AdvanceSpriteAnim(SpriteAnimState* state, const SpriteAnimFrame* table) {
    const int32_t i = state->index;
    const SpriteAnimFrame& next = table[i + 1];
    if (IsMarker(next)) return kAnimEnded;
    state->time += state->speed;
    if (state->time < next.start) return 0;
    const SpriteAnimFrame& after = table[i + 2];
    if (after.texture == kAnimLoop) {
        ++state->plays;
        if (state->plays < after.textureId) {
            state->index = 0;
            state->time -= next.start;
            return kAnimLooped;
        }
        state->time = next.start;
        return kAnimEnded;
    }
    if (after.texture == kAnimEndHold) {
        state->time = next.start;
        return kAnimEnded;
    }
    state->index = i + 1;
    return 0;
}

void InitParticleMotion(ParticleMotion* m, const Vec3* position, const Vec3* velocity) {
    m->position = position != nullptr ? *position : Vec3{};
    m->velocity = velocity != nullptr ? *velocity : Vec3{};
    m->size = 1.0f;
    m->user = 0;
}

void StepParticleMotion(ParticleMotion* m, const ParticlePhysics* p) {
    m->position.x += m->velocity.x;
    m->position.y += m->velocity.y;
    m->position.z += m->velocity.z;
    m->velocity.x -= p->drag * m->velocity.x;
    m->velocity.z -= p->drag * m->velocity.z;
    m->velocity.y -= p->drag * m->velocity.y - p->gravity;
}

ParticleGroup* GetParticleGroup(Task* task) {
    return task != nullptr && task->smallWork != nullptr ? static_cast<ParticleGroup*>(task->smallWork->ptrs[0])
                                                         : nullptr;
}

Task* CreateParticleGroup(int32_t capacity, const ParticlePhysics* physics, const SpriteAnimFrame* table,
                          ParticleUpdate update) {
    if (capacity <= 0 || capacity > 0x7FFF) return nullptr;
    Task* t = CreateTask(kTaskWork | kTaskSmallWork, 4, update != nullptr ? RunParticleGroupCustom : RunParticleGroup);
    if (t == nullptr) return nullptr;
    auto* g = static_cast<ParticleGroup*>(AllocMemoryZero(1, sizeof(ParticleGroup)));
    if (g != nullptr) {
        const auto n = static_cast<uint32_t>(capacity);
        g->freeStack = static_cast<int16_t*>(AllocMemoryZero(n, sizeof(int16_t)));
        g->live = static_cast<int16_t*>(AllocMemoryZero(n, sizeof(int16_t)));
        g->particles = static_cast<Particle*>(AllocMemoryZero(n, sizeof(Particle)));
    }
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
    t->smallWork->ptrs[0] = g;
    t->display = DrawParticleGroup;
    t->destructor = FreeParticleGroup;
    return t;
}

void EmitParticle(Task* task, const Vec3* position, const Vec3* velocity, float startTime, uint32_t user) {
    ParticleGroup* g = GetParticleGroup(task);
    if (g == nullptr || g->count >= g->capacity) return;
    const int16_t index = g->freeStack[g->count];
    g->live[g->count] = index;
    Particle& p = g->particles[index];
    InitParticleMotion(&p.motion, position, velocity);
    p.motion.user = user;
    ResetSpriteAnimState(&p.anim);
    SetSpriteAnimTime(&p.anim, g->table, startTime);
    ++g->count;
}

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
    (void)task;
    // pending: DrawParticleSprite()
}

void FreeParticleGroup(Task* task) {
    ParticleGroup* g = GetParticleGroup(task);
    if (g == nullptr) return;
    FreeMemory(g->freeStack);
    FreeMemory(g->live);
    FreeMemory(g->particles);
    FreeMemory(g);
    task->smallWork->ptrs[0] = nullptr;
}
