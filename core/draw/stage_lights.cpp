/*
 * Picks light records for a level and act out of two tables and sends them to the device as
 * directional lights. Loading fills CurrentLightSlots first and CurrentLightSet second, because a
 * set without its own direction borrows that of slot 0. ApplyLightSet then refreshes the slots at
 * each call and, once LogicPassesLeft is zero, sends either the four slots or one main light.
 * Level code and light tasks can take over slots 1 to 3 by setting a type byte, which holds until
 * lights are loaded again. The light palettes at the end are separate data with their own blend
 * and darken steps.
 */
#include "core/draw/stage_lights.h"

#include <cmath>
#include <cstring>

#include "core/draw/scene_state.h"
#include "core/ids.h"
#include "core/level_state.h"
#include "core/frame.h"
#include "core/task.h"
#include "host/gfx/device.h"
#include "platform/kv/device.h"
#include "platform/kv/matrix_stack.h"

// Defined further down; declared here for the code above them.
namespace {
extern uint8_t LightSlotTypes[4];
extern Angle Level9LightAngleY, Level9LightAngleZ;
extern bool LevelSetLightAngles;
extern Vec3 Level9LightDirection;
} // namespace

using host::gfx::ColorValue;
using host::gfx::Light;
using host::gfx::RenderState;

namespace {

constexpr LightSlotRecord kEnd{kLightTableEnd, 0, 0, 0, {0, 0, 0}, 0, 0, {0, 0, 0}, {0, 0, 0}};

// The records the level rows give, gathered by SetGameLightRecords.
LightSlotRecord GameLightSlots[kLightTableLimit + 1] = {kEnd};
// One entry more than the limit, so the end record still fits when the table is full.
LightSetRecord GameLightSets[kLightTableLimit + 1] = {
    LightSetRecord{kLightTableEnd, 0, 0, 0, {0, 0, 0}, 0, {0, 0, 0}, {}, 0, {0, 0, 0}, {}}};

LightSlotRecord DefaultLightSlot{0, 0, 0, kLightOn, {0.0f, -1.0f, 0.0f}, 0.8f, 1.0f, {1, 1, 1}, {0.75f, 0.75f, 0.75f}};

// Returns the first match in table order, and null for a null table or no match. The search stops
// at the end record or after kLightTableLimit entries, whichever comes first.
template <class Record, class Match>
const Record* findIn(const Record* table, Match match) {
    for (int32_t i = 0; table && i < kLightTableLimit && table[i].level != kLightTableEnd; ++i) {
        if (match(table[i])) return &table[i];
    }
    return nullptr;
}

const LightSetRecord* findLightSet(int32_t level, int32_t act, int32_t variant) {
    return findIn(LightSetTable, [&](const LightSetRecord& r) {
        return r.level == level && r.act == act && r.variant == variant;
    });
}

const LevelLights* levelLights(int32_t level) {
    return level >= 0 && level < kLevelCount ? LevelLightsTable[level] : nullptr;
}

bool levelLightFlag(int32_t level, uint8_t flag) {
    const LevelLights* l = levelLights(level);
    return l != nullptr && (l->flags & flag) != 0;
}

// A level may load another act's or level's records (the hub fields pick
// their act's lights by the time of day).
void pickLights(int32_t& level, int32_t& act) {
    const LevelLights* l = levelLights(level);
    if (l != nullptr && l->pick != nullptr) l->pick(level, act);
}

// The current light set from the variant's record of (level, act), else of
// (level, 0), else of (0, 0).
void fillLightSet(int32_t level, int32_t act, int32_t variant) {
    const LightSetRecord* r = findLightSet(level, act, variant);
    if (!r) r = findLightSet(level, 0, variant);
    if (!r) r = findLightSet(kDefaultLightLevel, 0, variant);
    CurrentLightSet = r ? *r : LightSetRecord{};
    // Reads slot 0, so SetStageLight must already have run for the same level and act.
    if (!(CurrentLightSet.flags & kLightSetOwnDirection)) CurrentLightSet.direction = CurrentLightSlots[0].direction;
}

// An act's own record counts here only if it carries kLightSetOwnAct; otherwise act 0 is used, and
// the default level if the level has no act 0 record. ApplyLightSet calls fillLightSet directly
// and so does not make this flag test.
void loadLightSet(int32_t level, int32_t act) {
    const LightSetRecord* r = findLightSet(level, act, 0);
    if (!r || !(r->flags & kLightSetOwnAct)) {
        act = 0;
        if (!findLightSet(level, 0, 0)) level = kDefaultLightLevel;
    }
    fillLightSet(level, act, 0);
}

void loadLights(int32_t level, int32_t act, bool clearAngles) {
    pickLights(level, act);
    if (clearAngles) {
        Level9LightAngleY = Level9LightAngleZ = 0;
        LevelSetLightAngles = false;
    }
    // Loaded lights take back the slots lent to level code and light tasks.
    std::memset(LightSlotTypes, 0, sizeof LightSlotTypes);
    // Has to come before loadLightSet, which may copy the direction of slot 0 into the current
    // set.
    SetStageLight(level, act);
    loadLightSet(level, act);
}

Vec3 normalized(Vec3 v) {
    const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // A zero vector is returned as zero instead of being divided by its length.
    return len > 0.0f ? Vec3{v.x / len, v.y / len, v.z / len} : Vec3{0, 0, 0};
}

host::gfx::Vector3 toDevice(Vec3 v) { return {v.x, v.y, v.z}; }

Vec3 rotated(Vec3 v, void (*rotate)(Matrix*, Angle), Angle a) {
    Matrix m{};
    kvLoadIdentity(&m);
    rotate(&m, a);
    Vec3 out{};
    kvTransformVector(&m, &v, &out);
    return out;
}

// Slot n of a 1-3 slot argument, -1 for slot 0.
int32_t settableSlot(int32_t slot) {
    // The mask keeps two bits, so 5 means slot 1, while 4 is refused just like 0.
    const int32_t s = slot & 3;
    return s == 0 ? -1 : s;
}

// Sends each slot to the device light of the same number and disables the lights whose slot is
// off. The Light value is shared by the whole loop, so slots 1 to 3 go out with the ambient and
// specular that slot 0 put there.
void applySlotLights(int32_t level, int32_t act) {
    host::gfx::Device* d = kvGetDevice();
    if (!d) return;
    Light light{};
    for (uint32_t i = 0; i < 4; ++i) {
        const LightSlotRecord& s = CurrentLightSlots[i];
        if (!(s.flags & kLightOn)) {
            d->lightEnable(i, false);
            continue;
        }
        if (i == 0) {
            // The global ambient is zeroed so that the ambient term comes from the light itself.
            d->setRenderState(RenderState::Ambient, 0);
            light.ambient = ColorValue{s.ambient[0], s.ambient[1], s.ambient[2], 1.0f};
            light.specular = ColorValue{s.specular, s.specular, s.specular, 1.0f};
        }
        light.type = host::gfx::light::Directional;
        light.diffuse = ColorValue{s.color[0] * s.diffuseScale, s.color[1] * s.diffuseScale,
                                   s.color[2] * s.diffuseScale, 1.0f};
        // Turned directions apply in act 0 of a level with the turning flag, or anywhere once
        // SetStageLightAngles was called. The turn is about Y first and then Z, and swapping the
        // two gives another direction. The result stays in Level9LightDirection for
        // applyMainLight, where the last lit slot wins.
        if ((act == 0 && levelLightFlag(level, kLevelLightsTurning)) || LevelSetLightAngles) {
            Level9LightDirection = rotated(rotated(s.direction, kvRotateY, Level9LightAngleY), kvRotateZ,
                                           Level9LightAngleZ);
            light.direction = toDevice(Level9LightDirection);
        } else {
            light.direction = toDevice(normalized(s.direction));
        }
        d->setLight(i, light);
        d->lightEnable(i, true);
        d->setRenderState(RenderState::Lighting, 1);
        d->setRenderState(RenderState::SpecularEnable, levelLightFlag(level, kLevelLightsSpecular) ? 1 : 0);
        d->setRenderState(RenderState::AlphaBlendEnable, 1);
        d->setRenderState(RenderState::ShadeMode, host::gfx::shade::Gouraud);
        d->setRenderState(RenderState::ColorVertex, 1);
    }
}

// Sends CurrentLightSet as light 0, switches lights 1 and 2 off, and uses light 3 for an optional
// back light.
void applyMainLight(int32_t level, int32_t act) {
    host::gfx::Device* d = kvGetDevice();
    if (!d) return;
    const LightSetRecord& r = CurrentLightSet;
    Light light{};
    light.type = host::gfx::light::Directional;
    light.ambient = ColorValue{r.ambient[0], r.ambient[1], r.ambient[2], 1.0f};
    light.diffuse = ColorValue{r.diffuse, r.diffuse, r.diffuse, 1.0f};
    light.specular = ColorValue{r.specular[0], r.specular[1], r.specular[2], 1.0f};
    Vec3 direction = r.direction;
    if ((act == 0 && levelLightFlag(level, kLevelLightsTurning)) || LevelSetLightAngles) {
        // This is the direction applySlotLights last stored, so after new angles the main light
        // follows them only once ApplyLightSet(0) has reached the device.
        direction = Level9LightDirection;
    } else if (r.flags & kLightSetReverse) {
        direction = {-direction.x, -direction.y, -direction.z};
    }
    light.direction = toDevice(direction);
    d->setLight(0, light);
    d->lightEnable(0, true);
    d->setRenderState(RenderState::Lighting, 1);
    d->setRenderState(RenderState::SpecularEnable, 1);
    d->setRenderState(RenderState::AlphaBlendEnable, 1);
    d->setRenderState(RenderState::ShadeMode, host::gfx::shade::Gouraud);
    d->lightEnable(1, false);
    d->lightEnable(2, false);
    const bool levelBackLight = levelLightFlag(level, kLevelLightsBackLight);
    if (levelBackLight || (r.flags & kLightSetBackLight)) {
        // The back light reuses the main light's colours with the direction flipped. It is flipped
        // from the direction actually used, after turning or reversing; only the level flag also
        // lowers the specular to 0.2.
        light.direction = toDevice({-direction.x, -direction.y, -direction.z});
        if (levelBackLight) light.specular = ColorValue{0.2f, 0.2f, 0.2f, 1.0f};
        d->setLight(3, light);
        d->lightEnable(3, true);
    } else {
        d->lightEnable(3, false);
    }
}

bool validPalette(int32_t slot) { return slot >= 0 && slot < kLightPaletteSlots; }

// Light task work: the label in the object word, the record in work word A,
// the level and act it was made for in work word B.
void LightTask(Task* task) {
    TaskWork* w = task->work;
    const auto* record = static_cast<const LightTaskRecord*>(w->workPtrA);
    // Level in the high half and act in the low half: level 9, act 1 gives 0x00090001. The 16-bit
    // casts keep a negative act from spilling into the level bits.
    const uint32_t stage = static_cast<uint32_t>(static_cast<uint16_t>(CurrentLevel)) << 16 |
                           static_cast<uint16_t>(CurrentAct);
    switch (w->mode) {
    case 0: {
        w->workWordB = stage;
        LightSlotRecord& s = CurrentLightSlots[3];
        const uint8_t type = static_cast<uint8_t>(record->type);
        // A nonzero type byte makes ApplyLightSet keep slot 3 instead of reloading it from the
        // table.
        LightSlotTypes[3] = type;
        if (type & kLightTypeOn) s.flags |= kLightOn;
        s.diffuseScale = record->diffuseScale;
        if (type & kLightTypeSpecular) s.specular = record->specular;
        if (type & kLightTypeAmbient) s.ambient[0] = s.ambient[1] = s.ambient[2] = record->ambient;
        s.color[0] = record->r;
        s.color[1] = record->g;
        s.color[2] = record->b;
        // Switching the light on also takes the record's direction, even without the direction
        // bit.
        if (type & (kLightTypeOn | kLightTypeDirection)) s.direction = record->direction;
        w->mode = 1;
        break;
    }
    case 1:
        // A change of level or act only moves the task to mode 2; it is freed on its next run.
        if (w->workWordB != stage) w->mode = 2;
        break;
    default:
        FreeTask(task);
        break;
    }
}

} // namespace

LightSlotRecord* LightSlotTable = GameLightSlots;
LightSetRecord* LightSetTable = GameLightSets;
const LevelLights* LevelLightsTable[kLevelCount];
LightSlotRecord CurrentLightSlots[4];
namespace {
uint8_t LightSlotTypes[4];
} // namespace
LightSetRecord CurrentLightSet;
namespace {
Angle Level9LightAngleY, Level9LightAngleZ;
bool LevelSetLightAngles; // a level other than Jackorra's first act set them
} // namespace
namespace {
Vec3 Level9LightDirection;
} // namespace
LightPaletteEntry LightPalettes[kLightPaletteSlots][kLightPaletteSize];
static Vec3 PaletteLightVector;
static Vec3 PaletteLightBase;
static float PaletteLightParams[6];

// Must run before lights are loaded, because SetStageLight starts slot 0 from DefaultLightSlot. A
// first record belonging to the default level replaces the built-in fallback, forced on and to act
// 0, slot 0. A null or empty table leaves the built-in one in place.
void InitLightTable() {
    if (!LightSlotTable || LightSlotTable[0].level == kLightTableEnd) return;
    if (LightSlotTable[0].level == kDefaultLightLevel) {
        DefaultLightSlot = LightSlotTable[0];
        DefaultLightSlot.act = DefaultLightSlot.slot = 0;
        DefaultLightSlot.flags |= kLightOn;
    }
    LightSlotTable[0].level = kDefaultLightLevel;
}

const LightSlotRecord* FindLightRecord(int32_t level, int32_t act, int32_t slot) {
    return findIn(LightSlotTable, [&](const LightSlotRecord& r) {
        return r.level == level && r.act == act && r.slot == slot;
    });
}

// Rebuilds all four slots: slot 0 starts from the default light, the others start dark. Anything
// level code wrote to them is lost, which is why ApplyLightSet saves the slots around this call.
void SetStageLight(int32_t level, int32_t act) {
    std::memset(CurrentLightSlots, 0, sizeof CurrentLightSlots);
    CurrentLightSlots[0] = DefaultLightSlot;
    CurrentLightSlots[0].flags |= kLightOn;
    for (uint8_t i = 1; i < 4; ++i) CurrentLightSlots[i].slot = i;
    CurrentLightSlots[0].level = static_cast<uint8_t>(level);
    CurrentLightSlots[0].act = static_cast<uint8_t>(act);
    for (int32_t i = 0; LightSlotTable && i < kLightTableLimit && LightSlotTable[i].level != kLightTableEnd; ++i) {
        const LightSlotRecord& r = LightSlotTable[i];
        // Records of act 0 serve every act of the level, and a later match overwrites an earlier
        // one. For act 3, an act 0 row followed by an act 3 row for the same slot leaves the act 3
        // row, so shared rows must come first in the table.
        if (r.level != level || (r.act != act && r.act != 0)) continue;
        const uint8_t s = r.slot & 3;
        // The whole record is copied, flags included, so a row without kLightOn turns its slot
        // off, even slot 0.
        CurrentLightSlots[s] = r;
        CurrentLightSlots[s].level = static_cast<uint8_t>(level);
        CurrentLightSlots[s].act = static_cast<uint8_t>(act);
        CurrentLightSlots[s].slot = s;
    }
}

void LoadStageLights(int32_t level, int32_t act) { loadLights(level, act, true); }
// Reloads the slots and the set but keeps angles given by SetStageLightAngles, which
// LoadStageLights would clear.
void LoadStageLightsKeep(int32_t level, int32_t act) { loadLights(level, act, false); }
void SetStageLightAngles(Angle y, Angle z) {
    Level9LightAngleY = y;
    Level9LightAngleZ = z;
    LevelSetLightAngles = true;
}
void LoadCurrentStageLights() { LoadStageLights(CurrentLevel, CurrentAct); }

// Overwrites CurrentLevel and CurrentAct, so later ApplyLightSet calls work from the default level
// until the caller sets a stage again.
void LoadDefaultLights() {
    CurrentLevel = kDefaultLightLevel;
    CurrentAct = 1;
    InitLightTable();
    LoadStageLights(kDefaultLightLevel, 0);
}

// Loads the lights on the first run, then idles in mode 1. Setting the mode to 2 makes the task
// free itself.
void StageLightsTask(Task* task) {
    TaskWork* w = task->work;
    if (!w) return;
    if (w->mode == 0) {
        InitLightTable();
        LoadStageLights(CurrentLevel, CurrentAct);
        task->display = NullFunction;
        w->mode = 1;
    } else if (w->mode == 2) {
        FreeTask(task);
    }
}

// Values 0, 2, 4 and 6 store 0 to 3 in LightSetWord. Zero sends the four slots, while 2, 4 and 6
// send the main light from set variants 0, 6 and 8. Other values refresh the word and the slots
// but leave the device alone.
void ApplyLightSet(int32_t n) {
    LightSetWord = static_cast<uint32_t>(n / 2);
    int32_t level = CurrentLevel, act = CurrentAct;
    pickLights(level, act);
    // The slots are reloaded from the table, except those that level code or
    // a light task has taken (a type byte set): their light must reach the
    // device at this call, so reloading them would undo every SetLight* call
    // and the light task's slot 3. Loading the stage's lights gives them back.
    LightSlotRecord lent[4];
    std::memcpy(lent, CurrentLightSlots, sizeof lent);
    SetStageLight(level, act);
    for (int i = 1; i < 4; ++i) {
        if (LightSlotTypes[i] != 0) CurrentLightSlots[i] = lent[i];
    }
    // The slots above are refreshed on every logic pass, but the device is touched only on the
    // last one.
    if (LogicPassesLeft != 0) return;
    if (n == 0) {
        applySlotLights(level, act);
    } else if (n == 2 || n == 4 || n == 6) {
        if (n == 6 && levelLightFlag(level, kLevelLightsKeepAtSet6)) return;
        fillLightSet(level, act, n == 2 ? 0 : n == 4 ? 6 : 8);
        applyMainLight(level, act);
    }
}

// Call this with a nonzero type before the other SetLight functions: the type byte keeps their
// values through ApplyLightSet, and its bits decide what SetLightParams may write. A type without
// kLightTypeOn does not switch a lit slot off.
void SetLightType(int32_t slot, uint8_t type) {
    const int32_t s = settableSlot(slot);
    if (s < 0) return;
    LightSlotTypes[s] = type;
    if (type & kLightTypeOn) CurrentLightSlots[s].flags |= kLightOn;
}

void LightOff(int32_t slot) {
    const int32_t s = settableSlot(slot);
    if (s < 0) return;
    // Clearing the type gives the slot back to the table, so the next ApplyLightSet reloads it and
    // a matching record can light it again.
    LightSlotTypes[s] = 0;
    CurrentLightSlots[s].flags &= static_cast<uint8_t>(~kLightOn);
}

// The diffuse scale is always stored; specular and ambient are ignored unless the slot's type has
// their bits.
void SetLightParams(int32_t slot, float specular, float diffuseScale, float ambient) {
    const int32_t s = settableSlot(slot);
    if (s < 0) return;
    LightSlotRecord& r = CurrentLightSlots[s];
    r.diffuseScale = diffuseScale;
    if (LightSlotTypes[s] & kLightTypeSpecular) r.specular = specular;
    if (LightSlotTypes[s] & kLightTypeAmbient) r.ambient[0] = r.ambient[1] = r.ambient[2] = ambient;
}

void SetLightColor(int32_t slot, float r, float g, float b) {
    const int32_t s = settableSlot(slot);
    if (s < 0) return;
    CurrentLightSlots[s].color[0] = r;
    CurrentLightSlots[s].color[1] = g;
    CurrentLightSlots[s].color[2] = b;
}

void SetLightDirection(int32_t slot, float x, float y, float z) {
    const int32_t s = settableSlot(slot);
    if (s >= 0) CurrentLightSlots[s].direction = {x, y, z};
}

// Returns null if the parent or record is missing, and the bare task if it got no work block. Only
// the record's pointer is stored, so the record must still exist when LightTask first runs.
Task* CreateLightTask(Task* parent, uint32_t label, const LightTaskRecord* record) {
    if (!parent || !record) return nullptr;
    Task* t = CreateChildTask(kTaskWork, LightTask, parent);
    if (!t || !t->work) return t;
    // The record's offset is turned by the parent's rotation and added to its position once, here;
    // the light task does not follow later moves of the parent.
    if (const TaskWork* pw = parent->work) {
        Matrix m{};
        kvLoadIdentity(&m);
        kvRotateY(&m, pw->rotation.y);
        kvRotateX(&m, pw->rotation.x);
        kvRotateZ(&m, pw->rotation.z);
        Vec3 offset{};
        kvTransformVector(&m, &record->offset, &offset);
        t->work->position = {pw->position.x + offset.x, pw->position.y + offset.y, pw->position.z + offset.z};
    }
    t->work->objectWord = label;
    t->work->workPtrA = const_cast<LightTaskRecord*>(record);
    t->display = NullFunction;
    return t;
}

// Rescales the device's current material from 0-255 channels to 0-1, so 128 becomes about 0.502;
// alpha is left alone. It reads back what it writes, so it must run once for each material set, or
// the colours are scaled twice.
void MeshMaterialCallback() {
    host::gfx::Device* d = kvGetDevice();
    if (!d) return;
    constexpr float kChannel = 0.003921569f;
    host::gfx::Material m = d->getMaterial();
    for (ColorValue* c : {&m.diffuse, &m.ambient, &m.specular}) {
        c->r *= kChannel;
        c->g *= kChannel;
        c->b *= kChannel;
    }
    m.power = CurrentLightSet.specularPower;
    d->setMaterial(m);
}

// The end slot is not included, and slot numbers outside the palettes are skipped. Only the second
// colour of each entry changes.
void FillLightPalette(int32_t first, uint32_t value, int32_t end) {
    for (int32_t s = first; s < end; ++s) {
        if (!validPalette(s)) continue;
        for (LightPaletteEntry& e : LightPalettes[s]) e.second = value;
    }
}

void CopyLightPalette(int32_t destination, int32_t source) {
    // Equal slots return early because memcpy must not be given overlapping memory.
    if (!validPalette(destination) || !validPalette(source) || destination == source) return;
    std::memcpy(LightPalettes[destination], LightPalettes[source], sizeof LightPalettes[0]);
}

void BlendLightPalettes(int32_t destination, int32_t a, int32_t b, float t) {
    if (!validPalette(destination) || !validPalette(a) || !validPalette(b)) return;
    const float scaled = t * 256.0f;
    // The weight is clamped to 0-256, where 256 gives palette a alone and 0 gives palette b alone.
    // At t = 0.25 the weight is 64, so channels 200 and 100 mix to (200 * 64 + 100 * 192) >> 8 =
    // 125. Alpha is always set to 0xFF.
    const uint32_t w = scaled >= 256.0f ? 256u : scaled > 0.0f ? static_cast<uint32_t>(scaled) : 0u;
    auto mix = [w](uint32_t x, uint32_t y) {
        uint32_t out = 0xFF000000u;
        for (int shift = 0; shift <= 16; shift += 8) {
            const uint32_t cx = (x >> shift) & 0xFF, cy = (y >> shift) & 0xFF;
            out |= (((cx * w + cy * (256 - w)) >> 8) & 0xFF) << shift;
        }
        return out;
    };
    for (int32_t i = 0; i < kLightPaletteSize; ++i) {
        // Both entries are copied before the write, so the destination may be one of the two
        // sources.
        const LightPaletteEntry ea = LightPalettes[a][i], eb = LightPalettes[b][i];
        LightPalettes[destination][i] = {mix(ea.color, eb.color), mix(ea.second, eb.second)};
    }
}

void DarkenLightPalette(int32_t slot) {
    if (!validPalette(slot)) return;
    for (LightPaletteEntry& e : LightPalettes[slot]) {
        // Halves the three channels in one shift; the mask drops the bit each channel receives
        // from its upper neighbour. 0xFFFF8040 becomes 0xFF7F4020.
        e.color = ((e.color >> 1) & 0x7F7F7F) | 0xFF000000u;
        e.second = 0xFF000000u;
    }
}

void ScaleLightPaletteVector(float factor) {
    PaletteLightVector = {PaletteLightBase.x * factor, PaletteLightBase.y * factor, PaletteLightBase.z * factor};
}

void RestoreLightPaletteVector() { PaletteLightVector = PaletteLightBase; }

// A null vector keeps the current vector and its base, while the six parameters are replaced in
// any case.
void SetPaletteLight(const Vec3* vector, float p0, float p1, float p2, float p3, float p4, float p5) {
    if (vector) PaletteLightVector = PaletteLightBase = *vector;
    const float params[6] = {p0, p1, p2, p3, p4, p5};
    std::memcpy(PaletteLightParams, params, sizeof params);
}

// Joins the rows of all levels in the order given, and that order matters: SetStageLight lets
// later slot rows win, while set lookups take the first match. Rows beyond kLightTableLimit are
// dropped. The entries of levels must not be null.
void SetGameLightRecords(const LevelLights* const* levels, int32_t count) {
    int32_t slots = 0, sets = 0;
    for (int32_t i = 0; i < count; ++i) {
        for (const LightSlotRecord& r : levels[i]->slots) {
            if (slots < kLightTableLimit) GameLightSlots[slots++] = r;
        }
        for (const LightSetRecord& r : levels[i]->sets) {
            if (sets < kLightTableLimit) GameLightSets[sets++] = r;
        }
    }
    GameLightSlots[slots] = kEnd;
    GameLightSets[sets] = LightSetRecord{kLightTableEnd, 0, 0, 0, {0, 0, 0}, 0, {0, 0, 0}, {}, 0, {0, 0, 0}, {}};
}
