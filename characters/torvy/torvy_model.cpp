// His model beyond the motion data: the two rotors (the wave, the reshape
// when he runs fast, the spin on the ground and in flight), the parts his
// upgrades exchange, the swaying part and the hands' helper task.
#include <cmath>
#include <cstring>

#include "characters/torvy/torvy_bound.h"
#include "characters/torvy/torvy_local.h"
#include "core/flow/main_loop.h"
#include "core/flow/stage.h"
#include "core/heap.h"
#include "core/math/game_math.h"
#include "core/math/morph.h"
#include "core/task.h"
#include "events/event_runtime.h"
#include "platform/kv/model.h"
#include "player/player_face.h"
#include "player/player_motion.h"

namespace torvy {

// One phase serves both rotors and every caller. It runs on from pass to pass, and bendRotor
// derives its angles from it.
uint32_t TorvyRotorWavePhase;
float TorvyRotorWaveAmplitude;

namespace {

ObjectNode* node(int k) { return BoundObject(static_cast<uint32_t>(k)); }
Model* model(int k) { return BoundModel(static_cast<uint32_t>(k)); }

// A missing node or model changes nothing, so the node keeps showing what it had.
void showModel(int nodeIndex, Model* m) {
    ObjectNode* n = node(nodeIndex);
    if (n && m) n->model = m;
}

// The bend buffer keeps its own vertices; its faces are the rest mesh's.
void bendRotor(int r, int32_t angle) {
    const Model* rest = model(kRotorModels[r][kRotorRest]);
    Model* bend = model(kRotorModels[r][kRotorBend]);
    // The bend writes as many vertices as the rest mesh has, so the buffer must have the same
    // count.
    if (rest == nullptr || bend == nullptr || rest->points == nullptr || bend->points == nullptr ||
        bend->vertexCount != rest->vertexCount) {
        return;
    }
    // Each bend starts from the rest mesh, so the deformation does not add up over the passes.
    TorvyBendVertices(rest->points, rest->vertexCount, bend->points, angle, TorvyRotorWaveAmplitude);
    CalcMorphFaceNormals(bend);
    CalcMorphVertexNormals(bend);
}

// For a missing node the reference leads to a dummy that is zeroed at each such call. Callers can
// therefore read and write without a test.
int32_t& rotationZ(int nodeIndex) {
    static int32_t none;
    ObjectNode* n = node(nodeIndex);
    return n ? n->rotation[2] : (none = 0);
}

} // namespace

void TorvyFlightRotorAnim(const PlayerWork* pw, const TaskWork* tw) {
    // The step doubles when FrameSkipDivisor is 2, and from a flight timer of 0.4 on it is halved,
    // for example from 2048 to 1024.
    int32_t step = FrameSkipDivisor == 2 ? 4096 : 2048;
    if (StateOf(const_cast<PlayerWork*>(pw)).flightTimer >= 0.4f) step /= 2;
    TorvySpinFlightRotors(node(kFlightRotorNode[0]), node(kFlightRotorNode[1]), step,
                          TorvyFlapDirection(const_cast<TaskWork*>(tw)));
}

void TorvySpinFlightRotors(ObjectNode* first, ObjectNode* second, int32_t step, int8_t flap) {
    if (first == nullptr || second == nullptr) return;
    const int32_t sum = first->rotation[2] + step;
    // The second rotor's angle comes from the first one's sum, so the two cannot drift apart. It
    // moves in coarser steps: from 0x400 with a step of 0x400 both reach 0x800, and the next pass
    // gives 0xC00 and 0x800.
    first->rotation[2] = sum & ~0x3FF;
    second->rotation[2] = sum & ~0x7FF;
    // Diving stretches the rotors long and thin; climbing eases them back.
    Vec3& s = first->scale;
    if (flap == -1) {
        s.x += 0.02f;
        s.y -= 0.02f;
    } else {
        s.x -= 0.02f;
        s.y += 0.02f;
    }
    // The clamp sets x and y together, so their sum stays at 2 at both ends: 1 and 1, or 1.3 and
    // 0.7. From one end to the other takes about fifteen passes.
    if (s.x < 1.0f) {
        s.x = s.y = 1.0f;
    } else if (s.x > 1.3f) {
        s.x = 1.3f;
        s.y = 0.7f;
    }
    s.z = s.x;
    second->scale = {s.x, s.y, s.x};
}

void TorvyRotorMorph() {
    static constexpr uint32_t kWaveSteps[4] = {0x700, 0x500, 0x800, 0x600};
    // Bits 16 and 17 of the phase choose the step, so the wave changes its pace after each full
    // turn. From phase 0, steps of 0x700 need 37 passes to reach the next pace.
    TorvyRotorWavePhase += kWaveSteps[(TorvyRotorWavePhase >> 16) & 3];
    TorvyRotorWaveAmplitude = 0.4f;
    // Only the high byte of the low half is used: phase 0x12345 bends the first rotor by 0x2300
    // and the second, 0x5000 ahead, by 0x7300.
    bendRotor(0, static_cast<int32_t>(TorvyRotorWavePhase & 0xFF00));
    bendRotor(1, static_cast<int32_t>((TorvyRotorWavePhase + 0x5000) & 0xFF00));
    // The bend meshes are shown first. TorvyRotorStep then replaces them with the blended or
    // reshaped ones when the morph calls for it.
    for (int r = 0; r < 2; ++r) showModel(kRotorMeshNode[r], model(kRotorModels[r][kRotorBend]));
}

void TorvyRotorsToRest() {
    for (int r = 0; r < 2; ++r) {
        rotationZ(kGroundRotorNode[r]) = 0;
        rotationZ(kFlightRotorNode[r]) = 0;
    }
}

void TorvyRestoreRotors() {
    TorvyRotorsToRest();
    for (int r = 0; r < 2; ++r) showModel(kRotorMeshNode[r], model(kRotorModels[r][kRotorRest]));
}

// Flight is tested before spin, so it wins if both control bits are set. Only the ground case
// below advances the wave and the morph.
void TorvyRotorStep(TaskWork* tw, PlayerWork* pw, uint16_t requested) {
    State& s = StateOf(pw);
    const bool flight = (requested >= 37 && requested <= 41) || (TorvyControlBits(tw) & kTorvyEventRotors);
    if (flight) {
        TorvyFlightRotorAnim(pw, tw);
        return;
    }
    const bool spin = (requested >= 43 && requested <= 53) || (TorvyControlBits(tw) & kTorvyEventNoMorph);
    if (spin) {
        // The flight turn is cleared, while the ground turn, the mesh and the morph value stay as
        // they were.
        rotationZ(kFlightRotorNode[0]) = 0;
        rotationZ(kFlightRotorNode[1]) = 0;
        return;
    }
    TorvyRotorMorph();
    // A full reshape takes about a hundred passes in motions 11 to 13, and the way back takes as
    // long.
    s.rotorMorph += requested >= 11 && requested <= 13 ? 0.01f : -0.01f;
    if (s.rotorMorph >= 1.0f) {
        s.rotorMorph = 1.0f;
        for (int r = 0; r < 2; ++r) showModel(kRotorMeshNode[r], model(kRotorModels[r][kRotorReshaped]));
    } else if (s.rotorMorph <= 0.0f) {
        s.rotorMorph = 0.0f;
        // The 819 is the rest turn added again below, so at rest the rotor moves 1638 a pass. Once
        // its angle is under 4096 it is zeroed here and then holds at 819.
        int32_t& a = rotationZ(kGroundRotorNode[0]);
        // Back at rest the rotors settle at the next whole turn.
        a = static_cast<uint16_t>(a) < 4096 ? 0 : a + 819;
    } else {
        for (int r = 0; r < 2; ++r) {
            Model* blend = model(kRotorModels[r][kRotorBlend]);
            const Model* bend = model(kRotorModels[r][kRotorBend]);
            const Model* reshaped = model(kRotorModels[r][kRotorReshaped]);
            // The blend needs equal vertex counts in all three meshes. A rotor that fails the test
            // keeps the bend mesh already shown.
            if (blend == nullptr || bend == nullptr || reshaped == nullptr || blend->points == nullptr ||
                blend->vertexCount != bend->vertexCount || reshaped->vertexCount != bend->vertexCount) {
                continue;
            }
            MorphModel(bend, reshaped, blend, s.rotorMorph);
            showModel(kRotorMeshNode[r], blend);
        }
    }
    int32_t& first = rotationZ(kGroundRotorNode[0]);
    // The turn grows with the morph: 819 a pass at 0, 2457 at one half and 4096 at 1.
    first += static_cast<int32_t>((0.2f + 0.8f * s.rotorMorph) * 4096.0f);
    // The second rotor is placed relative to the first, in line with it at morph 0 and half a turn
    // away at 1.
    rotationZ(kGroundRotorNode[1]) = first + static_cast<int32_t>(s.rotorMorph * 32768.0f);
}

// Writes the pair of nodes that turns in this motion and returns the angle between two
// after-images. Its flight test has to match that of TorvyRotorStep, or the images would turn the
// wrong nodes.
int32_t TorvyAfterImageStep(const TaskWork* tw, const PlayerWork* pw, uint16_t requested, int* nodes) {
    const State& s = StateOf(const_cast<PlayerWork*>(pw));
    const bool flight = (requested >= 37 && requested <= 41) ||
                        (TorvyControlBits(const_cast<TaskWork*>(tw)) & kTorvyEventRotors);
    if (flight) {
        nodes[0] = kFlightRotorNode[0];
        nodes[1] = kFlightRotorNode[1];
        // From a timer of 0.4 the gap shrinks in a straight line: about 8192 at 0.4, 4096 at 0.7
        // and 0 at 1.
        return s.flightTimer < 0.4f ? 8192 : static_cast<int32_t>((1.0f - s.flightTimer) * 5.0f / 3.0f * 8192.0f);
    }
    nodes[0] = kGroundRotorNode[0];
    nodes[1] = kGroundRotorNode[1];
    return s.rotorMorph == 0.0f ? 640 : static_cast<int32_t>(8192.0f * s.rotorMorph);
}

void TorvyRotorAfterImages(const TaskWork* tw, const PlayerWork* pw, uint16_t requested, void (*draw)(const void*),
                           const void* context) {
    int nodes[2];
    const int32_t step = TorvyAfterImageStep(tw, pw, requested, nodes);
    int32_t& a = rotationZ(nodes[0]);
    int32_t& b = rotationZ(nodes[1]);
    // The angles are borrowed for drawing and put back at the end, because the next rotor step
    // adds to them.
    const int32_t savedA = a, savedB = b;
    for (int i = 1; i <= 2; ++i) {
        // In these game states both images are still drawn, but at the current angle. Otherwise a
        // step of 640 puts them 640 and 1280 behind.
        if (!IsGameState16Or25()) {
            a = savedA - i * step;
            b = savedB - i * step;
        }
        draw(context);
    }
    a = savedA;
    b = savedB;
}

void TorvyUpgradeParts(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    const bool parts = (pw->upgradeBits & kUpgradeParts) != 0;
    const bool meshes = (pw->upgradeBits & kUpgradeSpinChain) != 0;
    ObjectNode* first = node(kPartNodes[0]);
    // Remembered to notice whether the first part really changes, since this runs in many passes
    // without any change.
    const void* before = first ? first->model : nullptr;
    // Without the upgrade the node's own model is shown, so a cleared upgrade bit also restores
    // the plain parts.
    for (int i = 0; i < 4; ++i) showModel(kPartNodes[i], model(parts ? kPartUpgradedModels[i] : kPartNodes[i]));
    for (int i = 0; i < 2; ++i) {
        showModel(kPartMeshNodes[i], model(meshes ? kPartMeshUpgradedModels[i] : kPartMeshNodes[i]));
    }
    // A new model makes the stored node points stale. They are updated in point state 2 and again
    // in state 0, which is also the state left behind.
    if (first && first->model != before && pw->motion.points != nullptr) {
        pw->motion.pointState = 2;
        UpdatePlayerNodePoints(tw, mw, pw);
        pw->motion.pointState = 0;
        UpdatePlayerNodePoints(tw, mw, pw);
    }
}

// ---- the swaying part ----

namespace {

// The sway task allocates this zeroed and owns it; amplitude and phase carry the motion from one
// pass to the next.
struct SwayWork {
    float amplitude;
    int32_t phase;
    Model output;
};
// The task's motion slot holds the address of its record.
struct SwaySlot {
    SwayWork* work;
};

SwayWork* swayOf(Task* t) { return t->motionWork ? t->motionWork->As<SwaySlot>()->work : nullptr; }

// Turns in the x-y plane about the pivot and keeps z: about the origin, a quarter turn of 16384
// takes (1, 0) to (0, 1).
Vec3 turnedAbout(const Vec3& p, float px, float py, int32_t angle) {
    const float x = p.x - px, y = p.y - py;
    const float c = kvCos(angle), s = kvSin(angle);
    return {px + x * c - y * s, py + x * s + y * c, p.z};
}

// Which of his two model variants the current motion poses: 0, 1 or -1.
int variantInUse(const PlayerWork* pw) {
    const MotionStateRecord& m = pw->motion;
    // The motion number is checked against the table size before it is used as an index.
    if (m.table == nullptr || m.current >= kMotionRows || m.table[m.current].action == nullptr) return -1;
    const ObjectNode* tree = m.table[m.current].action->object;
    if (tree != nullptr && tree == BoundObject(0)) return 0;
    if (tree != nullptr && tree == BoundObject(1)) return 1;
    return -1;
}

} // namespace

// The first matching zone decides, and a vertex in no zone is not written. The output must
// therefore already hold the rest shape for those vertices.
void TorvySwayVertices(const Vec3* source, uint32_t count, Vec3* output, int32_t angle) {
    for (uint32_t i = 0; i < count; ++i) {
        const Vec3& p = source[i];
        if (p.y < -2.9f) {
            output[i] = turnedAbout(p, -0.5f, -1.5f, angle);
        } else if (p.y > -1.65f && std::fabs(p.z) > 1.15f) {
            output[i] = turnedAbout(p, -1.5f, 0.0f, angle);
        } else if (p.y < -2.1f && p.x > 1.3f) {
            output[i] = turnedAbout(p, -0.25f, 0.0f, angle / 2);
        }
    }
}

int32_t TorvySwayStep(float* amplitude, int32_t* phase, float speed) {
    const float v = 2.0f * speed;
    // A speed of 1.5 lifts a smaller amplitude to 3, and 4 is the limit. A larger amplitude is
    // left to fade by one percent a pass.
    if (std::fabs(*amplitude) < v) *amplitude = std::fmin(v, 4.0f);
    *amplitude = *amplitude > -0.2f && *amplitude < 0.2f ? 0.0f : *amplitude * 0.99f;
    *phase += std::min(3072, static_cast<int32_t>(std::fabs(*amplitude * 512.0f)) + 2048);
    // An amplitude of 2.5 swings up to 2048 either way.
    return static_cast<int32_t>(kvCos(*phase) * *amplitude * 0.2f * 4096.0f);
}

void TorvySwayDestructor(Task* task) {
    SwayWork* w = swayOf(task);
    // The nodes get their own models back even if the record was never allocated.
    for (int i = 0; i < 2; ++i) showModel(kSwayNodes[i], model(kSwayNodes[i]));
    if (w == nullptr) return;
    FreeMemory(w);
    // The slot is cleared so that swayOf cannot return freed memory.
    task->motionWork->As<SwaySlot>()->work = nullptr;
}

void TorvySwayTask(Task* task) {
    TaskWork* tw = task->work;
    const uint8_t slot = static_cast<uint8_t>(tw->objectWord & 7);
    // The first pass only allocates the record. The destructor is installed after that succeeds,
    // and swaying starts with the next pass.
    if (tw->mode == 0) {
        auto* w = static_cast<SwayWork*>(AllocMemoryZero(1, sizeof(SwayWork)));
        if (w == nullptr) {
            FreeTask(task);
            return;
        }
        task->motionWork->As<SwaySlot>()->work = w;
        task->destructor = TorvySwayDestructor;
        tw->mode = 1;
        return;
    }
    SwayWork* w = swayOf(task);
    PlayerWork* pw = PlayerWorks[slot];
    // The task ends itself as soon as its player or its own record is gone.
    if (PlayerTaskWorks[slot] == nullptr || pw == nullptr || w == nullptr || PlayerMotionWorks[slot] == nullptr) {
        FreeTask(task);
        return;
    }
    const int variant = variantInUse(pw);
    // In a motion that uses neither variant's tree, the sway stands still and the nodes keep their
    // last model.
    if (variant < 0) return;
    const Vec3& v = PlayerMotion(PlayerMotionWorks[slot])->velocity;
    tw->rotation.z = TorvySwayStep(&w->amplitude, &w->phase, std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z));
    const Model* source = model(kSwayNodes[variant]);
    Model* output = model(kSwayOutputModel);
    if (source == nullptr || output == nullptr || output->points == nullptr || source->points == nullptr ||
        output->vertexCount != source->vertexCount) {
        return;
    }
    TorvySwayVertices(source->points, source->vertexCount, output->points, tw->rotation.z);
    // Both nodes get the output, so the variant that is not posed shows it too.
    for (int i = 0; i < 2; ++i) showModel(kSwayNodes[i], output);
}

// ---- the hands' helper ----

namespace {

// The default part of each pair: what its anchor links when the helper
// first runs.
ObjectNode* helperDefaults[2];

} // namespace

void TorvyHelperTask(Task* task) {
    TaskWork* tw = task->work;
    const uint8_t slot = static_cast<uint8_t>(tw->objectWord & 7);
    TaskWork* player = PlayerTaskWorks[slot];
    auto* f = task->motionWork ? task->motionWork->As<PlayerFaceRecord>() : nullptr;
    if (player == nullptr || f == nullptr) {
        FreeTask(task);
        return;
    }
    // In an event's pose the first pair is the one posed and the second
    // hand shows its alternate model; otherwise the other way round.
    const int named = (TorvyControlBits(player) & kTorvyEventPose) && IsEventRunning() ? 0 : 1;
    // The pair not named shows its alternate hand, and the named pair shows its own model again.
    const HelperPair& other = kHelperPairs[1 - named];
    showModel(other.swapNode, model(other.swapModel));
    showModel(kHelperPairs[named].swapNode, model(kHelperPairs[named].swapNode));
    ObjectNode* anchor = node(kHelperPairs[named].anchor);
    // Links are rewritten only when the pair changes; in other passes the record is already right.
    if (anchor != f->anchor) {
        // Switching pairs: the pair left goes back to its default part.
        if (f->anchor && helperDefaults[1 - named]) f->anchor->sibling = helperDefaults[1 - named];
        f->anchor = anchor;
        f->defaultFace = helperDefaults[named];
        f->posedFace = node(kHelperPairs[named].posed);
    }
    PlayerHelperTaskExec(task);
}

void TorvyHelperTaskInit(Task* task) {
    if (task->motionWork == nullptr) {
        FreeTask(task);
        return;
    }
    auto* f = task->motionWork->As<PlayerFaceRecord>();
    *f = PlayerFaceRecord{};
    for (int i = 0; i < 2; ++i) {
        const ObjectNode* a = node(kHelperPairs[i].anchor);
        // The defaults outlive the task. If the posed hand is still linked from an earlier run,
        // the stored default is kept, since otherwise the posed hand would be taken for the
        // default.
        if (a && (helperDefaults[i] == nullptr || a->sibling != node(kHelperPairs[i].posed))) {
            helperDefaults[i] = a->sibling;
        }
    }
    task->destructor = PlayerHelperReset;
    // From the next run on the task goes straight to its regular work, so the record is reset only
    // once.
    task->exec = TorvyHelperTask;
}

} // namespace torvy
