/*
 * Runs a storm as a task with three states: quiet frames that may strike at random, a fixed
 * stretch in which a forked bolt appears segment by segment, and a short pause. Segments and
 * flashes live in two fixed pools inside one heap block hung on the task's work; taking one moves
 * it from a free list to an active list, and drawing walks the active lists. Strikes, sky flashes
 * and the flicker at drawing time share one random source, so the number and order of Random01
 * calls shape all that follows.
 */
#include "fields/skarnhold/lightning.h"

#include <algorithm>
#include <string>

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stage_fog.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/task.h"
#include "core/work.h"
#include "fields/skarnhold/field_objects.h"
#include "host/trace.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "player/camera/camera.h"

namespace {

float Signed() { return 2.0f * Random01() - 1.0f; }

// Counts frames for both Bolt and Pause, so each change of state sets it back to 0.
uint16_t& StormCounter(TaskWork* tw) { return tw->spareWord; }

// Null once the free list is empty. A reused segment keeps its old contents, so the caller has to
// fill in the rest of its fields.
BoltSegment* AddSegment(LightningWork* w) {
    BoltSegment* s = w->freeSegments;
    if (s == nullptr) return nullptr;
    w->freeSegments = s->next;
    s->next = w->activeSegments;
    w->activeSegments = s;
    return s;
}

// With no free flash left the request is dropped. The position is relative to the task's own,
// which DrawLightning applies first.
void AddFlash(LightningWork* w, Vec3 at, uint16_t delay, uint16_t life) {
    SkyFlash* f = w->freeFlashes;
    if (f == nullptr) return;
    w->freeFlashes = f->next;
    f->next = w->activeFlashes;
    w->activeFlashes = f;
    f->position = at;
    f->angles[0] = f->angles[1] = f->angles[2] = 0;
    f->delay = delay;
    f->life = life;
}

void FreeAllSegments(LightningWork* w) {
    while (BoltSegment* s = w->activeSegments) {
        w->activeSegments = s->next;
        s->next = w->freeSegments;
        w->freeSegments = s;
    }
}

// A bolt of `count` segments from `start` along `direction`; forks grow
// bolts of their own. The start point ends at the bolt's last end; returns
// the time after its last segment.
float Bolt(LightningWork* w, Vec3* start, Vec3 direction, float width, float step, float time, int count) {
    Vec3 p = *start;
    for (int i = 0; i < count; ++i) {
        // Keeping a fifth of the old drift bends the path without letting it run away: sideways
        // movement settles within 187.5 per segment.
        direction.x = direction.x * 0.2f + 150.0f * Signed();
        direction.z = direction.z * 0.2f + 150.0f * Signed();
        // direction.y plays no part: a segment falls by 200 whatever it holds, so ten of them lead
        // from 2000 down to 0.
        const Vec3 e{p.x + direction.x, p.y - 200.0f, p.z + direction.z};
        // An exhausted pool leaves a gap but does not stop the loop, so the end point and the
        // returned time do not depend on it.
        if (BoltSegment* s = AddSegment(w)) {
            s->start = p;
            s->end = e;
            s->startWidth = width;
            s->endWidth = width - step;
            // Truncation groups the segments: from 6.0 the delays come out as 6, 6, 7, 7, 8.
            s->delay = static_cast<uint16_t>(static_cast<int32_t>(time));
        }
        if (i != count - 1 && Random01() < 0.2f) {
            const Vec3 fork{direction.x * 0.2f + 250.0f * Signed(), -200.0f, direction.z * 0.2f + 250.0f * Signed()};
            // Keeps a fork shorter than what is left of its parent: with count 10 and i 2 it gets
            // 2 to 6 segments while the parent has 7 to go.
            const int m = std::max(1, static_cast<int>(Random01() * static_cast<float>(count - 3 - i) + 2.0f));
            const float w2 = width - step;
            Vec3 forkStart = e;
            // `time` has not advanced yet, so the fork's first segment shows together with the one
            // it branches from. The step w2 / m narrows the fork to zero at its tip.
            Bolt(w, &forkStart, fork, w2, w2 / static_cast<float>(m), time, m);
        }
        time += 0.6f;
        p = e;
        width -= step;
    }
    *start = p;
    return time;
}

// Delay runs down before life. A flash added with delay 0 and life 5 just before this call is
// drawn on 5 frames, then returned to the free list.
void UpdateFlashes(LightningWork* w) {
    SkyFlash** link = &w->activeFlashes;
    while (SkyFlash* f = *link) {
        if (f->delay != 0) {
            --f->delay;
        } else if (f->life != 0) {
            --f->life;
        } else {
            *link = f->next;
            f->next = w->freeFlashes;
            w->freeFlashes = f;
            // *link already holds the next flash; advancing here would skip it.
            continue;
        }
        link = &f->next;
    }
}

// wa and wb are half widths: 8 gives a strip 16 across. The model's own points are overwritten, so
// each call needs its DrawModel before the next one.
void SetQuad(Model* quad, const Vec3& a, const Vec3& b, const Vec3& side, float wa, float wb) {
    quad->points[0] = {a.x + side.x * wa, a.y, a.z + side.z * wa};
    quad->points[1] = {a.x - side.x * wa, a.y, a.z - side.z * wa};
    quad->points[2] = {b.x + side.x * wb, b.y, b.z + side.z * wb};
    quad->points[3] = {b.x - side.x * wb, b.y, b.z - side.z * wb};
}

void DrawLightning(Task* task) {
    if (LogicPassesLeft != 0) return;
    TaskWork* tw = task->work;
    LightningWork* w = LightningOf(task);
    if (w == nullptr) return;
    // The bolts reach far beyond the field's clip range: they draw with the
    // widest one, and the field's own range comes back after them. (The
    // fog's start and end are no clip range: with them as the planes the
    // near plane lay beyond the player and everything after the storm
    // vanished.)
    FogEmulationPass(-1.0f, -65535.0f);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    // The horizontal axis across the camera's view: the strips turn about the vertical to face it.
    const Vec3 side{kvCos(CameraData.angleY), 0.0f, -kvSin(CameraData.angleY)};
    Model* quad = SkOutsideModel(5);
    // One value serves all segments, so the bolt flickers as a whole: 0.5 gives c1 = -0.4 and c2 =
    // -0.6. The flashes below take a value each.
    const float r = Random01();
    const float c1 = 0.8f * r - 0.8f, c2 = 0.4f * r - 0.8f;
    if (quad != nullptr && quad->points != nullptr && quad->vertexCount >= 4) {
        for (const BoltSegment* s = w->activeSegments; s != nullptr; s = s->next) {
            if (s->delay != 0) continue;
            SetQuad(quad, s->start, s->end, side, s->startWidth, s->startWidth);
            SetMaterial(0.0f, c1, c1, c1);
            DrawModel(quad);
            SetQuad(quad, s->start, s->end, side, 6.0f * s->endWidth, 6.0f * s->endWidth);
            SetMaterial(0.0f, c2, c2, c2);
            DrawModel(quad);
        }
    }
    if (Model* glow = SkOutsideModel(6)) {
        for (const SkyFlash* f = w->activeFlashes; f != nullptr; f = f->next) {
            if (f->delay != 0) continue;
            const float c = 0.3f * Random01() - 0.5f;
            SetMaterial(0.0f, c, c, c);
            kvPushMatrix(nullptr);
            kvTranslate(nullptr, f->position.x, f->position.y, f->position.z);
            if (f->angles[2] != 0) kvRotateZ(nullptr, f->angles[2]);
            if (f->angles[0] != 0) kvRotateX(nullptr, f->angles[0]);
            if (f->angles[1] != 0) kvRotateY(nullptr, f->angles[1]);
            DrawModelCulled(glow, 1.0f);
            kvPopMatrix1();
        }
    }
    ResetMaterial();
    kvPopMatrix1();
    FogEmulationPass(FogEmulationRangeA[0], FogEmulationRangeA[1]);
}

void LightningExec(Task* task) {
    TaskWork* tw = task->work;
    LightningWork* w = LightningOf(task);
    if (w == nullptr) return;
    bool flashes = true;
    switch (tw->subMode) {
    case Storm::Quiet:
        if (Random01() < 0.016f) {
            LightningStrike(w);
            int32_t segments = 0;
            for (const BoltSegment* s = w->activeSegments; s != nullptr; s = s->next) ++segments;
            host::trace::event("field", "lightning strikes in " + std::to_string(segments) + " segments");
            tw->subMode = Storm::Bolt;
            StormCounter(tw) = 0;
        } else if (Random01() < 0.07f) {
            const float x = 1800.0f * Signed();
            const float z = 1800.0f * Signed();
            AddFlash(w, {x, 2000.0f, z}, 0, static_cast<uint16_t>(static_cast<int32_t>(12.0f * Random01() + 5.0f)));
        }
        break;
    case Storm::Bolt:
        // Segment delays start running on the frame after the strike. A segment with delay 6 shows
        // from count 6 until count 14, where the list is emptied before that frame is drawn.
        if (StormCounter(tw) < kBoltFrames) {
            ++StormCounter(tw);
            for (BoltSegment* s = w->activeSegments; s != nullptr; s = s->next)
                if (s->delay != 0) --s->delay;
        }
        if (StormCounter(tw) >= kBoltFrames) {
            FreeAllSegments(w);
            tw->subMode = Storm::Pause;
            StormCounter(tw) = 0;
        }
        break;
    case Storm::Pause:
        if (++StormCounter(tw) >= 2) {
            tw->subMode = Storm::Quiet;
            StormCounter(tw) = 0;
            // The frame that ends the pause leaves the flashes' delays and lives as they are.
            flashes = false;
        }
        break;
    default: break;
    }
    if (flashes) UpdateFlashes(w);
    DrawLightning(task);
}

} // namespace

LightningWork* LightningOf(Task* task) {
    return task != nullptr && task->work != nullptr ? static_cast<LightningWork*>(task->work->workPtrA) : nullptr;
}

void LightningStrike(LightningWork* w) {
    Vec3 a{250.0f * Signed(), 2000.0f, 0.0f};
    a.z = 250.0f * Signed();
    Vec3 d{500.0f * Signed(), -200.0f, 0.0f};
    d.z = 500.0f * Signed();
    const float fx = a.x + 500.0f * Signed();
    const float fz = a.z + 500.0f * Signed();
    AddFlash(w, {fx, 2000.0f, fz}, 0, 16);
    const float t = Bolt(w, &a, d, 8.0f, 0.6f, 6.0f, 10);
    const int32_t whole = static_cast<int32_t>(t);
    // Bolt has moved `a` to its lowest point by now, so this flash and the scattered ones below
    // sit at the bolt's foot, timed by its last segment.
    AddFlash(w, a, static_cast<uint16_t>(whole), 10);
    // The cast truncates toward zero: -3 * 0.5 = -1.5 becomes -1, so n is 2. Random values below 1
    // give 1 to 3 flashes.
    const int n = 1 - static_cast<int32_t>(-3.0f * Random01());
    for (int i = 0; i < n; ++i) {
        const float x = a.x + 1800.0f * Signed();
        const float z = a.z + 1800.0f * Signed();
        const auto delay = static_cast<uint16_t>(static_cast<int32_t>(4.0f * Random01() + static_cast<float>(whole) + 1.0f));
        AddFlash(w, {x, a.y, z}, delay, static_cast<uint16_t>(static_cast<int32_t>(5.0f * Random01() + 2.0f)));
    }
}

void ObjLightningMain(Task* task) {
    TaskWork* tw = task->work;
    auto* w = static_cast<LightningWork*>(AllocMemory(sizeof(LightningWork)));
    if (w == nullptr) {
        task->exec = NullFunction;
        return;
    }
    w->activeSegments = nullptr;
    w->freeSegments = nullptr;
    // Pushing from the back of the array leaves segments[0] at the head of the free list; the
    // flashes below are linked the same way.
    for (int i = kBoltSegments - 1; i >= 0; --i) {
        w->segments[i].next = w->freeSegments;
        w->freeSegments = &w->segments[i];
    }
    w->activeFlashes = nullptr;
    w->freeFlashes = nullptr;
    for (int i = kSkyFlashes - 1; i >= 0; --i) {
        w->flashes[i].next = w->freeFlashes;
        w->freeFlashes = &w->flashes[i];
    }
    tw->workPtrA = w;
    tw->subMode = Storm::Quiet;
    StormCounter(tw) = 0;
    task->display = DrawLightning;
    task->destructor = FreeWorkBuffer12;
    task->exec = LightningExec;
    tw->mode = 1;
}
