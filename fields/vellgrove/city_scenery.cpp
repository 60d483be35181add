/*
 * Recolours and draws the city's scenery: material textures by time of day, the neon front, the
 * sign lamps and the water. The binder fills VellgroveSetPieces from the model library, and the
 * tasks and draw calls read their models from it, so it has to run first. A task keeps its
 * counters in its motion work beside a stamp of level and act, and its running exec destroys it
 * once the stamp no longer matches. The neon, board and sign lamp displays draw without stepping
 * any counter. The water has no task: it is laid into segment chain slots, which a queued late
 * draw reads.
 */
#include "fields/vellgrove/city_scenery.h"

#include <algorithm>
#include <cstring>

#include "bosses/machines/stompax/material_flags.h"
#include "core/bind/bound_exports.h"
#include "core/bind/bound_tex_packs.h"
#include "core/bind/slot_binding.h"
#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/flow/game_state.h"
#include "core/flow/stage.h"
#include "core/flow/story/story.h"
#include "core/frame.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "fields/field_destructors.h"
#include "fields/field_water.h"
#include "fields/scroll_uv.h"
#include "fields/vellgrove/models.h"
#include "objects/effects/strips_beams.h"
#include "platform/kv/device.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/mesh_draw.h"
#include "platform/kv/model.h"
#include "platform/kv/primitives.h"

VellgroveSetPieceData VellgroveSetPieces;
// Shared by the board's task, which writes it, and DrawLampBoard, which reads it at night; there
// is one array, so only one board can run at a time.
uint8_t NeonLampLit[kNeonLamps];

namespace {

constexpr uint32_t kSelfLit = kMatNoLighting; // drawn self-lit at night
// The starters create their tasks on this list and FindSetPieces walks it, so both must use the
// same number.
constexpr int32_t kSetPieceTaskList = 3;
// Also the column of the night texture in each MaterialTexture, the last of the three.
constexpr int kNight = 2;

// ---- material walks ----

Model* ModelOf(ObjectNode* node) {
    return node != nullptr ? static_cast<Model*>(node->model) : nullptr;
}

// Goes along siblings in the loop and down to children by recursion. The siblings of the node
// passed in are visited too, not just what hangs below it. Nodes without a model or materials are
// passed over, but their children are still reached.
template <class Fn> void ForEachMaterial(ObjectNode* tree, Fn fn) {
    for (ObjectNode* node = tree; node != nullptr; node = node->sibling) {
        if (Model* m = ModelOf(node); m != nullptr && m->materials != nullptr) {
            for (int i = 0; i < m->materialCount; ++i)
                fn(m->materials[i]);
        }
        ForEachMaterial(node->child, fn);
    }
}

void SetModelMaterialFlags(ObjectNode* tree, uint32_t bits) {
    ForEachMaterial(tree, [bits](ModelMaterial& m) { m.attributes |= bits; });
}

// Sets or clears the bit on the materials of the tree that show `texture`.
void SwitchTextureMaterials(ObjectNode* tree, uint16_t texture, bool on) {
    ForEachMaterial(tree, [texture, on](ModelMaterial& m) {
        // Only the low 16 bits of the material's texture are compared, as the bound numbers are 16
        // bits wide.
        if ((m.texture & 0xFFFF) != texture) return;
        m.attributes = on ? m.attributes | kSelfLit : m.attributes & ~kSelfLit;
    });
}

// Null when the object, its model or the material is missing, which lets callers skip pieces that
// are not bound. Only the upper bound is tested: the material numbers passed in come from uint8_t
// fields and cannot be negative.
ModelMaterial* MaterialOf(ObjectNode* object, int n) {
    Model* m = ModelOf(object);
    if (m == nullptr || m->materials == nullptr || n >= m->materialCount) return nullptr;
    return &m->materials[n];
}

// The column is not checked here; ApplyVellgroveTimeOfDay lets only 0-2 through, the size of the
// textures array.
template <size_t N> void ApplyTable(MaterialTexture (&table)[N], int column) {
    for (MaterialTexture& e : table) {
        if (ModelMaterial* m = MaterialOf(e.object, e.material)) m->texture = e.textures[column];
    }
}

// ---- the act stamp every piece carries ----

struct Stamp {
    int32_t level, act;
};
void StampNow(Stamp& s) {
    s = {CurrentLevel, CurrentAct};
}
bool StampChanged(const Stamp& s) {
    return s.level != CurrentLevel || s.act != CurrentAct;
}

// ---- texture assignments ----

struct AssignmentWork {
    Stamp stamp;
    uint8_t number;
    uint8_t frame;
    uint16_t counter;
};
// Valid only for a task created with kTaskMotionWork, as are the other accessors of this kind
// below.
AssignmentWork* AssignmentOf(Task* t) {
    return t->motionWork->As<AssignmentWork>();
}

void NoDestructor(Task*) {}

// Serves both as the display routine and as the body of mode 1. In game states 16 and 25 the
// counter stands still, but the current texture is still written to the materials.
void AssignmentStep(Task* task) {
    AssignmentWork* w = AssignmentOf(task);
    const TextureAssignment& a = VellgroveSetPieces.assignments[w->number];
    if (!IsGameState16Or25()) ++w->counter;
    // With a period of 4 the counter runs 1, 2, 3 and on the fourth step goes back to 0 and moves
    // to the next frame.
    if (w->counter == a.period) {
        w->counter = 0;
        // With a frameCount of 1, as in all seven records below, the frame wraps straight back to
        // 0 and the first texture stays.
        if (++w->frame >= a.frameCount) w->frame = 0;
    }
    // Frame 0 has its own number, which need not lie next to the others: with first 1 and base 6,
    // frame 0 shows 1 and frame 2 would show 8.
    const uint32_t texture = w->frame == 0 ? a.firstTexture : a.baseTexture + w->frame;
    for (int e = 0; e < a.entryCount && a.entries != nullptr; ++e) {
        const TextureAssignmentEntry& entry = a.entries[e];
        // The limit of 3 is the size of the entry's materials array, whatever materialCount says.
        for (int k = 0; k < entry.materialCount && k < 3; ++k) {
            if (ModelMaterial* m = MaterialOf(entry.tree, entry.materials[k])) m->texture = texture;
        }
    }
}

void AssignmentExec(Task* task) {
    TaskWork* tw = task->work;
    AssignmentWork* w = AssignmentOf(task);
    if (StampChanged(w->stamp)) {
        DestroyTask(task);
        return;
    }
    // Mode 0 only installs the callbacks and clears the counters, so the textures are first
    // written on the run after it. An unknown mode falls back to 0 and sets the task up again.
    switch (tw->mode) {
    case 0:
        task->display = AssignmentStep;
        task->destructor = NoDestructor;
        w->frame = 0;
        w->counter = 0;
        tw->mode = 1;
        break;
    case 1:
        AssignmentStep(task);
        break;
    case 2:
        break;
    default:
        tw->mode = 0;
        break;
    }
}

// ---- water ----

struct WaterSlotSetUp {
    Vec3 origin;
    // These become the slot's strips and quadsPerStrip; spacing becomes quadSize, which is also
    // the step between copies.
    uint8_t copies, segments;
    float spacing, amplitude;
};
// By act (3, 4), then slot (the sea, the pool).
constexpr WaterSlotSetUp kWater[2][2] = {
    {{{-1500.0f, -19.0f, 1660.0f}, 50, 35, 64.0f, 10.0f}, {{442.0f, -18.5f, 1152.0f}, 16, 16, 32.0f, 3.0f}},
    {{{-2000.0f, -16.0f, 1500.0f}, 50, 35, 64.0f, 50.0f}, {{-446.0f, -2.5f, 1869.0f}, 20, 10, 16.0f, 1.0f}},
};

// Draws one strip of the slot's vertices over and over, moved along x each time, so a wide surface
// needs only one computed strip.
void DrawWaterCopies(const SegmentChainSlot& s, int slot) {
    // Keeps the copy below inside strip[], which holds four vertices for each of at most
    // kSegmentChainMaxQuads quads.
    const int quads = std::min<int>(s.quadsPerStrip, kSegmentChainMaxQuads);
    // The slot may name another block's vertices; a block number out of range falls back to the
    // slot's own.
    const StripVertex* v = SegmentChainVertices[s.block < kSegmentChainSlots ? s.block : slot];
    StripVertex3D strip[kSegmentChainMaxQuads * 4];
    for (int k = 0; k < 4 * quads; ++k)
        strip[k] = {v[k].x, v[k].y, v[k].z, v[k].u, v[k].v, v[k].colour};
    kvPushMatrix(nullptr);
    for (int i = 0; i < s.strips; ++i) {
        kvDrawStrip3DVertices(strip, 4 * quads);
        // The moves add up inside the pushed matrix: the sea of act 3 has 50 copies 64 apart, so
        // the last one starts 49 * 64 = 3136 units along x.
        kvTranslate(nullptr, s.quadSize, 0.0f, 0.0f);
    }
    kvPopMatrix1();
}

// ---- the neon front (act 1) ----

// The three neon bands: one strip of 70 on the first facade, strips of 12,
// 16 and 16 on the second, one of 96 on the third.
UVScrollStrip BandStripsA[1], BandStripsB[3], BandStripsC[1];
UVScrollDesc BandA{BandStripsA, 1, UVScrollFlag::V, 45, 9, 0, 0};
UVScrollDesc BandB{BandStripsB, 3, UVScrollFlag::V | UVScrollFlag::Positive, 45, 9, 0, 0};
UVScrollDesc BandC{BandStripsC, 1, UVScrollFlag::V | UVScrollFlag::Positive, 45, 9, 0, 0};

// The vertices a mesh's texture coordinates cover: one pair per polygon corner.
int PolygonCorners(const ModelMesh& m) {
    switch (meshPolygonType(&m)) {
    case kMeshTriangles:
        return 3 * m.polygonCount;
    case kMeshQuads:
        return 4 * m.polygonCount;
    // A strip polygon is a header word holding its length, followed by that many indices, so the
    // list has to be walked to be counted. Two strips of lengths 5 and 7 give 12 corners, and the
    // pointer moves on by 6 and then 8 words.
    case kMeshStrips: {
        int corners = 0;
        const int16_t* p = m.polygons;
        for (int s = 0; s < m.polygonCount && p != nullptr; ++s) {
            const int n = static_cast<uint16_t>(*p) & kStripLengthMask;
            corners += n;
            p += 1 + n;
        }
        return corners;
    }
    // Other polygon types count as no corners, which leaves BandStrip with an empty strip.
    default:
        return 0;
    }
}

// A band strip on mesh `mesh` of the object's model: at most as many
// vertices as the mesh has texture coordinates; none without them.
UVScrollStrip BandStrip(ObjectNode* object, int mesh, int16_t vertices) {
    Model* m = ModelOf(object);
    if (m == nullptr || m->meshes == nullptr || mesh >= m->meshCount || m->meshes[mesh].uvs == nullptr)
        return {};
    const int corners = PolygonCorners(m->meshes[mesh]);
    // The smaller count keeps the scroll from writing past the mesh's texture coordinates: a band
    // of 70 on a mesh with 64 corners gets 64.
    return {m->meshes[mesh].uvs, static_cast<int16_t>(std::min<int>(vertices, corners))};
}

// Runs at each start of the front, so the strips point into the facades bound at that moment. A
// missing facade or mesh gives an empty strip.
void BindBands() {
    ObjectNode* const* f = VellgroveSetPieces.facades;
    BandStripsA[0] = BandStrip(f[0], 0, 70);
    BandStripsB[0] = BandStrip(f[1], 0, 12);
    BandStripsB[1] = BandStrip(f[1], 1, 16);
    BandStripsB[2] = BandStrip(f[1], 2, 16);
    BandStripsC[0] = BandStrip(f[2], 0, 96);
}

struct NeonWork {
    Stamp stamp;
    NeonState state;
};
NeonWork* NeonOf(Task* t) {
    return t->motionWork->As<NeonWork>();
}

struct BoardWork {
    Stamp stamp;
    LampBoardState state;
};
BoardWork* BoardOf(Task* t) {
    return t->motionWork->As<BoardWork>();
}

// Applies only the node's position and its turn about y, and draws its own model without its
// children.
void DrawNodeAt(ObjectNode* node) {
    Model* m = ModelOf(node);
    if (m == nullptr) return;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, node->position.x, node->position.y, node->position.z);
    if (node->rotation[1]) kvRotateY(nullptr, node->rotation[1]);
    DrawModel(m);
    kvPopMatrix1();
}

// Draws with the self-lit bit forced on or off.
template <class Draw> void WithSelfLit(bool on, Draw draw) {
    // The current masks are saved and put back, so the forced bit reaches only what draw() draws.
    // The materials themselves are not changed, which lets lamps that share a model be lit and
    // dark in the same frame.
    const uint32_t control = kvDrawControl, andMask = kvAttrAndMask, orMask = kvAttrOrMask;
    kvSetDrawControl(control | kDrawControlAttrMasks);
    // For on, the and-mask keeps all bits and the or-mask adds the self-lit one; for off, the
    // and-mask strips it and nothing is added.
    kvSetAttrMasks(on ? 0xFFFFFFFFu : ~kSelfLit, on ? kSelfLit : 0u);
    draw();
    kvSetAttrMasks(andMask, orMask);
    kvSetDrawControl(control);
}

void DrawFacades() {
    kvSetZCompare(3);
    for (ObjectNode* f : VellgroveSetPieces.facades) {
        if (f != nullptr) DrawObjectTree(f);
    }
    RestoreZCompare();
}

// With lampsOwnLook the lamps are drawn as their materials stand, as by day; otherwise NeonLampLit
// decides for each lamp.
void DrawLampBoard(bool lampsOwnLook) {
    ObjectNode* board = VellgroveSetPieces.lampBoard;
    if (board == nullptr) return;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, board->position.x, board->position.y, board->position.z);
    if (board->rotation[1]) kvRotateY(nullptr, board->rotation[1]);
    if (Model* m = ModelOf(board)) DrawModel(m);
    int i = 0;
    // Lamp i is the i-th child in sibling order. Children past kNeonLamps are not drawn, which
    // also keeps i inside NeonLampLit. The board's matrix is still pushed, so lamp positions are
    // relative to the board.
    for (ObjectNode* lamp = board->child; lamp != nullptr && i < kNeonLamps; lamp = lamp->sibling, ++i) {
        if (lampsOwnLook)
            DrawNodeAt(lamp);
        else
            WithSelfLit(NeonLampLit[i] != 0, [lamp] { DrawNodeAt(lamp); });
    }
    kvPopMatrix1();
}

void SetLamps(uint8_t lit) {
    std::memset(NeonLampLit, lit, sizeof NeonLampLit);
}

void BoardChase(LampBoardState& b) {
    ++b.counter;
    // Every tenth frame the pattern of one lamp in three moves a place towards lamp 0: index 1
    // lights lamps 2, 5 and 8, index 2 lights 1, 4 and 7, index 3 lights 0, 3, 6 and 9.
    if (b.counter % 10 == 0) {
        ++b.index;
        for (int i = 0; i < kNeonLamps; ++i)
            NeonLampLit[i] = (b.index + i) % 3 == 0 ? 1 : 0;
    }
    // After 800 frames the wipe takes over. It needs dark lamps, phase 0 and index 0 to begin its
    // first pass, so all of them are reset here.
    if (b.counter >= 800) {
        SetLamps(0);
        b = {1, 0, 0, 0};
    }
}

// One step of the wipe: light left to right, put out left to right, light
// right to left, put out right to left.
void BoardWipe(LampBoardState& b) {
    // One lamp changes every sixth frame, so four passes over ten lamps take 4 * 10 * 6 = 240
    // frames.
    if (++b.counter % 6 != 0) return;
    const uint8_t last = kNeonLamps - 1;
    switch (b.phase) {
    case 0:
    case 1:
        NeonLampLit[b.index] = b.phase == 0 ? 1 : 0;
        if (b.index == last) {
            // The second pass starts at lamp 0 again, while the third runs backwards and has to
            // start at the last lamp.
            b.index = b.phase == 0 ? 0 : last;
            ++b.phase;
        } else {
            ++b.index;
        }
        break;
    default:
        NeonLampLit[b.index] = b.phase == 2 ? 1 : 0;
        if (b.index != 0) {
            --b.index;
        } else if (b.phase == 2) {
            b.phase = 3;
            b.index = last;
        } else {
            // Back to the chase with the index already at 0. The phase stays 3, which does no harm
            // because the chase ignores it and clears it when it ends.
            b.mode = 0;
            b.counter = 0;
        }
        break;
    }
}

void LampBoardExec(Task* task) {
    BoardWork* w = BoardOf(task);
    if (StampChanged(w->stamp)) {
        DestroyTask(task);
        return;
    }
    if (w->state.mode == 0)
        BoardChase(w->state);
    else
        BoardWipe(w->state);
    DrawLampBoard(false);
}

void LampBoardDisplay(Task*) {
    DrawLampBoard(false);
}

// The zeroed state is mode 0, so the board opens with the chase. This first run draws nothing.
void LampBoardStart(Task* task) {
    BoardWork* w = BoardOf(task);
    StampNow(w->stamp);
    w->state = {};
    SetLamps(0);
    task->work->rotation.x = task->work->rotation.z = 0;
    // With the bit gone from the materials, the board is not drawn self-lit, and its lamps get the
    // bit only from WithSelfLit.
    if (ObjectNode* board = VellgroveSetPieces.lampBoard) MaskModelMaterialFlags(board, ~kSelfLit);
    task->exec = LampBoardExec;
    task->display = LampBoardDisplay;
}

void NeonNightDisplay(Task* task) {
    UseVellgroveFieldPack("VG_JACKORRA");
    const bool blinkOff = NeonOf(task)->state.blink != 0;
    if (ObjectNode* sign = VellgroveSetPieces.neonSign)
        WithSelfLit(!blinkOff, [sign] { DrawObjectTree(sign); });
    // The facades keep the bit their materials were given at the start.
    const uint32_t control = kvDrawControl;
    kvSetDrawControl(control | kDrawControlAttrMasks);
    DrawFacades();
    kvSetDrawControl(control);
}

// Alternates between 360 frames of a blinking sign and 360 frames of a steady sign with bands A
// and B scrolling. Band C scrolls throughout.
void NeonNightExec(Task* task) {
    NeonWork* w = NeonOf(task);
    if (StampChanged(w->stamp)) {
        DestroyTask(task);
        return;
    }
    NeonState& s = w->state;
    ++s.counter;
    if (s.mode == 0) {
        if (s.counter < 361) {
            // Dark for the second half of each 60 frames: the sign is lit for counts 1-29, dark
            // for 30-59 and lit again from 60.
            s.blink = s.counter % 60 >= 30 ? 1 : 0;
        } else {
            // Clears blink as well, so the sign stays lit for the whole of the scrolling mode.
            s = {1, 0, 0};
        }
    } else {
        if (s.counter >= 360) {
            s.mode = 0;
            s.counter = 0;
        }
        ScrollModelUV(&BandA);
        ScrollModelUV(&BandB);
    }
    ScrollModelUV(&BandC);
    NeonNightDisplay(task);
    // The lamp board is a child of this task and is stepped from here, after the front has been
    // drawn.
    RunChildTasks(task);
}

void NeonDayDisplay(Task*) {
    UseVellgroveFieldPack("VG_JACKORRA");
    DrawFacades();
    if (ObjectNode* sign = VellgroveSetPieces.neonSign) DrawObjectTree(sign);
    DrawLampBoard(true);
}

void NeonDayExec(Task* task) {
    if (StampChanged(NeonOf(task)->stamp)) {
        DestroyTask(task);
        return;
    }
    NeonDayDisplay(task);
}

// Night or day is chosen once, here. A running front does not look at the time again, so a change
// of time shows only when the front is started anew.
void NeonStart(Task* task) {
    NeonWork* w = NeonOf(task);
    StampNow(w->stamp);
    w->state = {};
    task->destructor = DeleteTaskNow;
    VellgroveSetPieceData& d = VellgroveSetPieces;
    BindBands();
    if (GetFieldTimeOfDay() == kNight) {
        // The board clears the bit on its own materials again as it starts.
        CreateChildTask(kTaskWork | kTaskMotionWork, LampBoardStart, task);
        // The sign's own bit is cleared because NeonNightDisplay forces it on or off with each
        // blink.
        MaskModelMaterialFlags(d.neonSign, ~kSelfLit);
        for (ObjectNode* f : d.facades)
            SetModelMaterialFlags(f, kSelfLit);
        SetModelMaterialFlags(d.lampBoard, kSelfLit);
        task->exec = NeonNightExec;
        task->display = NeonNightDisplay;
    } else {
        // A night start writes the bit into the bound models, not into the task, so a day start
        // has to clear it from all the pieces.
        MaskModelMaterialFlags(d.neonSign, ~kSelfLit);
        for (ObjectNode* f : d.facades)
            MaskModelMaterialFlags(f, ~kSelfLit);
        MaskModelMaterialFlags(d.lampBoard, ~kSelfLit);
        task->exec = NeonDayExec;
        task->display = NeonDayDisplay;
    }
}

// ---- the sign lamps (act 5) ----

struct SignLampWork {
    Stamp stamp;
    SignLampState state;
};
SignLampWork* SignLampsOf(Task* t) {
    return t->motionWork->As<SignLampWork>();
}

constexpr int kSignLampPhaseFrames = 70;
constexpr float kSignLampHeight = 50.01f, kSignLampOffset = 6.0f;
struct LampPlace {
    float x, z;
};
// 18 along the street at z 1771.4-1771.5, then 11 down the side street at
// x 757.0, which stand turned a quarter.
constexpr LampPlace kSignLampPlaces[29] = {
    {678.2f, 1771.4f}, {689.5f, 1771.4f}, {700.5f, 1771.4f}, {711.5f, 1771.4f}, {722.5f, 1771.4f},
    {733.2f, 1771.4f}, {780.2f, 1771.5f}, {790.2f, 1771.5f}, {800.2f, 1771.5f}, {814.5f, 1771.5f},
    {827.8f, 1771.5f}, {840.8f, 1771.5f}, {853.8f, 1771.5f}, {866.8f, 1771.5f}, {879.5f, 1771.5f},
    {892.8f, 1771.5f}, {905.8f, 1771.5f}, {918.8f, 1771.5f}, {757.0f, 1746.8f}, {757.0f, 1737.0f},
    {757.0f, 1724.0f}, {757.0f, 1710.8f}, {757.0f, 1697.8f}, {757.0f, 1684.8f}, {757.0f, 1671.8f},
    {757.0f, 1659.0f}, {757.0f, 1645.8f}, {757.0f, 1632.8f}, {757.0f, 1619.8f},
};
// Counts from the end of the table: entries 18-28 are turned, so new places on the side street
// belong at the end, with this number raised to match.
constexpr int kTurnedSignLamps = 11;

// Each phase has its own lamp model. All 29 places draw the same one, with its first material's
// texture rewritten beforehand.
void SignLampsDisplay(Task* task) {
    const uint8_t phase = SignLampsOf(task)->state.phase;
    ObjectNode* lamp = VellgroveSetPieces.signLamps[phase & 1];
    Model* m = ModelOf(lamp);
    if (m == nullptr) return;
    UseVellgroveFieldPack("VG_KANBAN");
    if (m->materials != nullptr && m->materialCount > 0) m->materials[0].texture = phase == 0 ? 10 : 12;
    float offset = phase == 0 ? kSignLampOffset : -kSignLampOffset;
    kvSetZCompare(3);
    for (int i = 0; i < 29; ++i) {
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, kSignLampPlaces[i].x, kSignLampHeight, kSignLampPlaces[i].z);
        // 16384 of 65536 is a quarter turn. It comes before the offset, so on the side street the
        // offset runs along the lamp's own z and not the world's.
        if (i >= 29 - kTurnedSignLamps) kvRotateY(nullptr, 16384);
        kvTranslate(nullptr, 0.0f, 0.0f, offset);
        DrawModel(m);
        kvPopMatrix1();
        // Neighbours stand on opposite sides of the line. The starting sign depends on the phase,
        // so every lamp changes sides when the phase does.
        offset = -offset;
    }
    RestoreZCompare();
}

void SignLampsExec(Task* task) {
    SignLampWork* w = SignLampsOf(task);
    if (StampChanged(w->stamp)) {
        DestroyTask(task);
        return;
    }
    SignLampState& s = w->state;
    // The counter stays in 0-139: 0-69 is phase 0 and 70-139 is phase 1.
    if (++s.counter >= 2 * kSignLampPhaseFrames) s.counter = 0;
    s.phase = s.counter < kSignLampPhaseFrames ? 0 : 1;
    SignLampsDisplay(task);
}

void SignLampsStart(Task* task) {
    SignLampWork* w = SignLampsOf(task);
    StampNow(w->stamp);
    w->state = {};
    task->exec = SignLampsExec;
    task->display = SignLampsDisplay;
}

} // namespace

// ---- binding ----

void BindVellgroveSetPieces() {
    // Which library entries the pieces use is the data's; these element
    // numbers are this program's own choice, the kit's libraries carry them.
    constexpr DataModule kDad = DataModule::Dad00;
    VellgroveSetPieceData& d = VellgroveSetPieces;
    const auto object = [](const char* exportName, int k) {
        return BoundExport<ObjectNode>(kDad, exportName, k);
    };
    d.act1[0] = {object("___DAD00VG01_OBJECTS", 100), 0, {20, 21, 22}};
    d.act1[1] = {object("___DAD00VG01_OBJECTS", 101), 0, {23, 24, 25}};
    for (int i = 0; i < 5; ++i) {
        // Three numbers in a row for each object: i = 2 gives 36, 37 and 38 for the three times of
        // day.
        const auto t = static_cast<uint16_t>(30 + 3 * i);
        d.act3[i] = {object("___DAD00VG03_OBJECTS", 100 + i),
                     0,
                     {t, static_cast<uint16_t>(t + 1), static_cast<uint16_t>(t + 2)}};
    }
    d.act4[0] = {object("___DAD00VG04_OBJECTS", 100), 0, {50, 51, 52}};
    // Each lamp tree lights two textures: 29 trees, 58 pairs.
    for (int i = 0; i < kNightLights; ++i) {
        // Pairs 0 and 1 share tree 120 with textures 0 and 1, and the last pair, 57, is tree 148
        // with texture 1.
        d.nightLights[i] = {object("___DAD00VG03_OBJECTS", 120 + i / 2), static_cast<uint16_t>(i % 2)};
    }
    // Assignment 0 serves act 2, 1-3 act 3, 4-6 act 4.
    constexpr const char* kAssignmentExport[kTextureAssignments] = {
        "___DAD00VG02_OBJECTS", "___DAD00VG03_OBJECTS", "___DAD00VG03_OBJECTS", "___DAD00VG03_OBJECTS",
        "___DAD00VG04_OBJECTS", "___DAD00VG04_OBJECTS", "___DAD00VG04_OBJECTS"};
    for (int r = 0; r < kTextureAssignments; ++r) {
        // All four entries of a row are bound, from 160 for row 0 up to 187 for row 6; how many of
        // them are used is set by the record's entry count.
        for (int e = 0; e < 4; ++e)
            d.assignmentEntries[r][e] = {object(kAssignmentExport[r], 160 + 4 * r + e), 1, {0, 0, 0}};
    }
    d.neonSign = object("___DAD00VG01_OBJECTS", 110);
    for (int i = 0; i < 3; ++i)
        d.facades[i] = object("___DAD00VG01_OBJECTS", 111 + i);
    d.lampBoard = object("___DAD00VG01_OBJECTS", 114);
    d.signLamps[0] = object("___DAD00VG05_OBJECTS", 100);
    d.signLamps[1] = object("___DAD00VG05_OBJECTS", 101);
    d.waterTexlists[0] = BoundExport<TexList>(kDad, "___DAD00_TEXLISTS", 3);
    d.waterTexlists[1] = BoundExport<TexList>(kDad, "___DAD00_TEXLISTS", 4);
}

namespace {
// The seven records: (entries, frames, first texture, base, period).
struct AssignmentShape {
    uint8_t entries, frames;
    uint16_t first, base, period;
};
constexpr AssignmentShape kAssignmentShapes[kTextureAssignments] = {
    {2, 1, 46, 3, 4}, {2, 1, 159, 4, 4}, {2, 1, 37, 5, 4}, {2, 1, 38, 6, 4},
    {4, 1, 1, 6, 4},  {2, 1, 1, 6, 4},   {3, 1, 1, 6, 4},
};

// Stores only the addresses of the entry rows, which never move, so it can run before the trees in
// them are bound.
void BindAssignmentRecords() {
    VellgroveSetPieceData& d = VellgroveSetPieces;
    for (int r = 0; r < kTextureAssignments; ++r) {
        const AssignmentShape& s = kAssignmentShapes[r];
        d.assignments[r] = {d.assignmentEntries[r], s.entries, s.frames, s.first, s.base, s.period};
    }
}
} // namespace

// The records are filled at once, while the model pointers wait until the data modules are loaded.
void RegisterVellgroveBinding() {
    BindAssignmentRecords();
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindVellgroveSetPieces>);
}

// ---- the level routine's calls ----

void ApplyVellgroveTimeOfDay() {
    const int column = GetFieldTimeOfDay();
    if (column < 0 || column > 2) return;
    VellgroveSetPieceData& d = VellgroveSetPieces;
    switch (CurrentAct) {
    case 1:
        ApplyTable(d.act1, column);
        break;
    case 4:
        ApplyTable(d.act4, column);
        break;
    case 3:
        ApplyTable(d.act3, column);
        // Runs for every time of day, not just night, so the lamps lose the bit again when day
        // returns.
        for (const NightLight& n : d.nightLights)
            SwitchTextureMaterials(n.tree, n.texture, column == kNight);
        break;
    default:
        break;
    }
}

Task* StartTextureAssignment(int32_t number) {
    if (number < 0 || number >= kTextureAssignments) return nullptr;
    // Covers a start before RegisterVellgroveBinding has filled the records.
    if (VellgroveSetPieces.assignments[number].entries == nullptr) BindAssignmentRecords();
    Task* task = CreateTask(kTaskWork | kTaskMotionWork, kSetPieceTaskList, AssignmentExec);
    if (task == nullptr) return nullptr;
    AssignmentWork* w = AssignmentOf(task);
    StampNow(w->stamp);
    w->number = static_cast<uint8_t>(number);
    task->work->mode = 0;
    return task;
}

void SetupVellgroveWater() {
    if (CurrentAct != 3 && CurrentAct != 4) return;
    for (int slot = 0; slot < 2; ++slot) {
        const WaterSlotSetUp& w = kWater[CurrentAct - 3][slot];
        SegmentChainSlot& s = SegmentChainSlots[slot];
        s.origin = w.origin;
        s.strips = w.copies;
        s.quadsPerStrip = w.segments;
        s.quadSize = w.spacing;
        s.waveAmplitude = w.amplitude;
        ResetSegmentChain(slot);
    }
}

void DrawVellgroveWater(uint32_t slotNumber) {
    // Checked again although QueueVellgroveWater did so, because this runs later as a callback and
    // may also be called directly.
    if (CurrentLevel != Level::VellgroveFirst || (CurrentAct != 3 && CurrentAct != 4)) return;
    if (slotNumber >= kSegmentChainSlots) return;
    const int slot = static_cast<int>(slotNumber);
    const SegmentChainSlot& s = SegmentChainSlots[slot];
    const bool act3 = CurrentAct == 3;
    const int time = GetFieldTimeOfDay();
    const uint32_t lower = act3 ? 172 : 79;
    // In act 3 the pool keeps 175 at any time, and the sea shows 176 at time 1 and 173 otherwise.
    // In act 4 both slots share 82 or 80.
    const uint32_t upper = act3 ? (slot == 1 ? 175 : time == 1 ? 176 : 173) : (time == 1 ? 82 : 80);
    if (TexList* list = VellgroveSetPieces.waterTexlists[act3 ? 0 : 1]) SetTexlist(list);
    kvSetZCompare(1);
    // The layers are added onto the picture, so they leave the depth buffer alone; writing is
    // turned on again at the end.
    kvSetZWrite(0);
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::One);
    // A full turn is 65536, so at 64 a frame the sway repeats every 1024 frames, reaching 10 units
    // either way for the sea of act 3.
    const float sway = kvSin(static_cast<Angle>(FrameCount * 64u)) * s.waveAmplitude;
    kvBegin3DStrips(1);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, s.origin.x + sway, s.origin.y, s.origin.z + sway);
    kvPushMatrix(nullptr);
    // Nested in the upper layer's matrix, so the lower layer lies one unit deeper and sways 1.5
    // times as far, which makes the two slide over each other.
    kvTranslate(nullptr, 0.5f * sway, -1.0f, 0.5f * sway);
    SelectTexture(lower);
    DrawWaterCopies(s, slot);
    kvPopMatrix1();
    SelectTexture(upper);
    DrawWaterCopies(s, slot);
    kvPopMatrix1();
    kvEnd3DStrips();
    kvSetZCompare(1);
    kvSetZWrite(1);
}

void QueueVellgroveWater() {
    if (CurrentLevel != Level::VellgroveFirst || (CurrentAct != 3 && CurrentAct != 4)) return;
    for (uint32_t slot = 0; slot < 2; ++slot) {
        // A slot with no strips has not been laid and is left out of the queue.
        if (SegmentChainSlots[slot].strips != 0)
            LateDrawCallback(DrawVellgroveWater, slot, kFieldWaterDepth, 0);
    }
}

Task* StartJackorraNeon() {
    if (CurrentAct != 1) return nullptr;
    return CreateTask(kTaskWork | kTaskMotionWork, kSetPieceTaskList, NeonStart);
}

Task* StartSignLamps() {
    if (CurrentAct != 5) return nullptr;
    return CreateTask(kTaskWork | kTaskMotionWork, kSetPieceTaskList, SignLampsStart);
}

// The task must be a neon front, since its motion work is read as NeonWork. By day the state stays
// zero.
const NeonState* NeonStateOf(Task* neon) {
    return neon != nullptr ? &NeonOf(neon)->state : nullptr;
}
const LampBoardState* LampBoardStateOf(Task* board) {
    return board != nullptr ? &BoardOf(board)->state : nullptr;
}
const SignLampState* SignLampStateOf(Task* lamps) {
    return lamps != nullptr ? &SignLampsOf(lamps)->state : nullptr;
}

int FindSetPieces(SetPiece kind, Task** out, int max) {
    // Pieces are told apart by their exec, which changes after the first run, so the start
    // routines have to be matched as well as the running ones.
    const auto is = [kind](const Task* t) {
        switch (kind) {
        case SetPiece::TextureAssignment:
            return t->exec == AssignmentExec;
        case SetPiece::JackorraNeon:
            return t->exec == NeonStart || t->exec == NeonNightExec || t->exec == NeonDayExec;
        case SetPiece::SignLamps:
            return t->exec == SignLampsStart || t->exec == SignLampsExec;
        }
        return false;
    };
    int n = 0;
    for (Task* t = TaskListHeads[kSetPieceTaskList]; t != nullptr && n < max; t = t->next) {
        if (is(t)) out[n++] = t;
    }
    return n;
}
