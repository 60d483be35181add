// His model beyond the motion data: the parts his upgrades exchange and the
// swaying mesh.
#include <algorithm>
#include <cmath>

#include "characters/brakklod/brakklod_bound.h"
#include "characters/brakklod/brakklod_local.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "platform/kv/model.h"
#include "player/player_face.h"
#include "player/player_motion.h"

namespace brakklod {

namespace {

// A failed lookup on either side leaves the node with the model it already had.
void showModel(int nodeIndex, Model* m) {
    ObjectNode* n = BoundObject(static_cast<uint32_t>(nodeIndex));
    if (n && m) n->model = m;
}

// Turns the point in the x-y plane about (-1, -3) and keeps z. For an angle with cosine 0 and sine
// 1, (0, -3) goes to (-1, -2).
Vec3 turnedAboutPivot(const Vec3& p, int32_t angle) {
    constexpr float px = -1.0f, py = -3.0f;
    const float x = p.x - px, y = p.y - py;
    const float c = kvCos(angle), s = kvSin(angle);
    return {px + x * c - y * s, py + x * s + y * c, p.z};
}

// The current motion poses his first or his second tree.
bool posesOwnTree(const PlayerWork* pw) {
    // The row index is checked before the table is read, so an unset or out-of-range motion counts
    // as not his own tree.
    const MotionStateRecord& m = pw->motion;
    if (m.table == nullptr || m.current >= kMotionRows || m.table[m.current].action == nullptr) return false;
    const ObjectNode* tree = m.table[m.current].action->object;
    return tree != nullptr && (tree == BoundObject(0) || tree == BoundObject(1));
}

} // namespace

// Dig claws replace only positions 2 and 6 and are stored in plain and charged pairs: position 6
// with both upgrades gives 0 + 2 + 1 = 3. Other positions count up from their set, so position 3
// is 10 plain and 18 charged.
int UpgradeModelFor(uint16_t upgradeBits, int i) {
    const bool charge = (upgradeBits & kUpgradeCharge) != 0;
    if ((upgradeBits & kUpgradeDig) && (i == 2 || i == 6)) {
        constexpr int dig = BrakklodModel("dig claws");
        return (i == 2 ? dig : dig + 2) + (charge ? 1 : 0);
    }
    return (charge ? BrakklodModel("charge claws") : BrakklodModel("claws")) + i;
}

void BrakklodUpgradeParts(PlayerWork* pw) {
    for (const int first : kClawRanges) {
        for (int i = 0; i < 8; ++i) showModel(first + i, BoundModel(static_cast<uint32_t>(UpgradeModelFor(pw->upgradeBits, i))));
    }
    // A missing record ends the work here, with the claws already exchanged and the shell keeping
    // its old materials.
    const Model* record = BoundModel(static_cast<uint32_t>(kShellMaterialModels[(pw->upgradeBits & kUpgradeDig) ? 1 : 0]));
    if (record == nullptr || record->materials == nullptr) return;
    for (int i = 0; i < 8; ++i) {
        const ObjectNode* n = BoundObject(static_cast<uint32_t>(kShellNodes + i));
        Model* m = n ? static_cast<Model*>(n->model) : nullptr;
        // The mesh shares the record's material array. The count check keeps a mesh with more
        // materials than the record from indexing past its end.
        if (m && m->materialCount <= record->materialCount) m->materials = record->materials;
    }
}

// Amplitude and phase belong to the caller and must persist between calls. From rest at speed 1,
// the pull of 2 decays at once to 1.96, and the phase advances by 2048 + 1003 = 3051.
int32_t BrakklodSwayStep(float* amplitude, int32_t* phase, float speed) {
    const float pull = 2.0f * speed;
    // The pull takes over only when it exceeds the present swing, so after he slows the sway fades
    // by 2% a call instead of dropping at once.
    if (pull > std::fabs(*amplitude)) *amplitude = std::fmin(pull, 5.0f);
    *amplitude = *amplitude > -0.2f && *amplitude < 0.2f ? 0.0f : *amplitude * 0.98f;
    *phase = (*phase + std::min(0x800 + static_cast<int32_t>(512.0f * std::fabs(*amplitude)), 0x1400)) & 0xFFFF;
    return static_cast<int32_t>(4096.0f * 0.2f * *amplitude * kvCos(*phase));
}

// The first matching band wins: an angle of 800 turns the upper points by 800, the rear ones by
// 400 and the wide ones by 200. Points in no band are not written, so output must already hold
// them. Reading from source keeps the bend from adding up over passes.
void BrakklodSwayVertices(const Vec3* source, uint32_t count, Vec3* output, int32_t angle) {
    for (uint32_t i = 0; i < count; ++i) {
        const Vec3& p = source[i];
        if (p.y >= 0.2f) output[i] = turnedAboutPivot(p, angle);
        else if (p.x < -2.0f) output[i] = turnedAboutPivot(p, angle / 2);
        else if (std::fabs(p.z) > 2.0f) output[i] = turnedAboutPivot(p, angle / 4);
    }
}

// The sway task: a bend that follows his speed.
void BrakklodSwayTask(Task* task) {
    TaskWork* tw = task->work;
    const uint8_t slot = static_cast<uint8_t>(tw->objectWord & 7);
    const MotionWork* pm = PlayerMotionWorks[slot];
    PlayerWork* pw = PlayerWorks[slot];
    if (PlayerTasks[slot] == nullptr || pm == nullptr || pw == nullptr) {
        FreeTask(task);
        return;
    }
    // Leaving before the step freezes amplitude and phase until his own tree is posed again.
    if (!posesOwnTree(pw)) return;
    const Vec3 v = PlayerMotion(pm)->velocity;
    int32_t phase = static_cast<int32_t>(tw->workWordB);
    tw->rotation.z = BrakklodSwayStep(&tw->workFloatA, &phase, std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z));
    tw->workWordB = static_cast<uint32_t>(phase);
    const Model* source = BoundSwayModel(1);
    Model* bent = BoundSwayModel(0);
    // The sway writes one output point per source vertex, so the counts have to agree.
    if (source == nullptr || bent == nullptr || source->points == nullptr || bent->points == nullptr ||
        bent->vertexCount != source->vertexCount) {
        return;
    }
    BrakklodSwayVertices(source->points, source->vertexCount, bent->points, tw->rotation.z);
    for (const int n : kSwayNodes) showModel(n, bent);
}

void BrakklodSwayDestructor(Task* task) {
    (void)task;
    // The nodes get their separate models back, since the task had both showing the bent one.
    showModel(kSwayNodes[0], BoundSwayModel(1));
    showModel(kSwayNodes[1], BoundSwayModel(2));
}

// The helper's first pass: the face record names his three helper nodes.
void BrakklodHelperTaskInit(Task* task) {
    if (task->motionWork == nullptr) {
        FreeTask(task);
        return;
    }
    auto* f = task->motionWork->As<PlayerFaceRecord>();
    *f = PlayerFaceRecord{};
    f->anchor = BoundObject(kHelperNodes[0]);
    f->defaultFace = BoundObject(kHelperNodes[1]);
    f->posedFace = BoundObject(kHelperNodes[2]);
    task->destructor = PlayerHelperReset;
    // Replacing exec makes this pass run once; later passes go straight to the shared helper code.
    task->exec = PlayerHelperTaskExec;
}

} // namespace brakklod
