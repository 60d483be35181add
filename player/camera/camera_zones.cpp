// The zones of the camera files (read in core/load/camera_file.cpp): the
// act's file gives the default camera (entry 0) and zones that switch the
// camera while player 0 is inside them, obstacles the camera may not enter
// and gates it may not cross; a mission's file adds zones of its own.
#include <cmath>

#include "core/ids.h"
#include "core/load/files.h"
#include "core/math/game_math.h"
#include "frontend/act_file_maps.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/vector.h"
#include "player/camera/camera_local.h"

using namespace cam;

// A slot may be null or hold a file with no entries; actFile treats both as no file, so the act's
// camera code does nothing for it.
CameraFile* ActCameraFiles[kActCameraFileCount];
CameraFile MissionCameraFile;

namespace {

const uint8_t* MissionFlagBytes; // one byte per mission 1-60, bit 0 active
constexpr int kMissionCount = 60;

// The camera that ran before a mission zone took over, held while active is 1. EnterCameraZone
// fills it and LeaveCameraZone puts it back. entry points into MissionCameraFile, so those entries
// must outlive an active zone.
struct CameraZoneBackup {
    uint32_t active;
    const CameraZoneEntry* entry;
    uint8_t level;
    int16_t entryIndex;
    uint8_t adjustFlags;
    int8_t mode;
    CameraModeFunc modeFunc;
    int8_t adjust;
    CameraAdjustFunc adjustFunc;
    uint8_t attribute;
} MissionZone;

constexpr float kZoneRaise = 4.0f;

// Camera-file slot of each act 0-6, by level.
const CameraFile* actFile() {
    if (ActCameraIndex < 0 || ActCameraIndex >= kActCameraFileCount) return nullptr;
    const CameraFile* f = ActCameraFiles[ActCameraIndex];
    return (f != nullptr && f->count > 0) ? f : nullptr;
}

// The level belongs to the zone's mode, so e.mode has to be a valid row of CameraModeTable. Level
// 4 marks obstacles and gates that bound the camera; the zone checks below do not push them.
int zoneLevel(const CameraZoneEntry& e) { return CameraModeTable[e.mode].level; }

// An index that names no act entry, such as -2 while a mission zone runs, counts as priority 0, so
// a zone needs a priority above 0 to outrank it.
int8_t entryPriority(int16_t index) {
    const CameraFile* f = actFile();
    if (f == nullptr || index < 0 || index >= f->count) return 0;
    return f->entries[index].priority;
}

// A zone's frame is built as the library builds a model's: translate to the
// centre, turn about X, then about Y, so a local point is turned about Y
// first. Into the frame is the inverse, built in the reverse order.
Vec3 toZoneFrame(const CameraZoneEntry& e, Vec3 p) {
    Matrix m;
    kvLoadIdentity(&m);
    kvRotateY(&m, -static_cast<int32_t>(e.rotY));
    kvRotateX(&m, -static_cast<int32_t>(e.rotX));
    kvTranslate(&m, -e.centre.x, -e.centre.y, -e.centre.z);
    Vec3 out;
    kvTransformPoint(&m, &p, &out);
    return out;
}
Vec3 fromZoneFrame(const CameraZoneEntry& e, Vec3 p) {
    Matrix m;
    kvLoadIdentity(&m);
    kvTranslate(&m, e.centre.x, e.centre.y, e.centre.z);
    kvRotateX(&m, e.rotX);
    kvRotateY(&m, e.rotY);
    Vec3 out;
    kvTransformPoint(&m, &p, &out);
    return out;
}

// The player tests use this point, 4 above the player's position, for the quick check and the
// exact one alike. The obstacle and gate tests take the camera's point unraised.
Vec3 raised(Vec3 p) { return {p.x, p.y + kZoneRaise, p.z}; }

// Whether the segment from a to b (in the gate's frame) passes z = 0 within
// the gate's half-width and half-height.
bool crossesGate(const CameraZoneEntry& e, Vec3 a, Vec3 b) {
    // Ends strictly on one side cannot cross. An end exactly on z = 0 goes on to the intersection,
    // so a path that stops on the gate can still count.
    if ((a.z < 0.0f && b.z < 0.0f) || (a.z > 0.0f && b.z > 0.0f)) return false;
    const KvLine line{a, Sub(b, a)};
    const KvPlane plane{{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    Vec3 hit{};
    kvIntersectLinePlane(&line, &plane, &hit);
    return -e.a <= hit.x && hit.x <= e.a && -e.b <= hit.y && hit.y <= e.b;
}

bool insideShape(const CameraZoneEntry& e) {
    switch (e.shape) {
    case kZoneSphere: return TestCameraZoneSphere(&e) != 0;
    case kZoneGate: return TestCameraZoneGate(&e) != 0;
    case kZoneBox: return TestCameraZoneBox(&e) != 0;
    default: return false;
    }
}
bool insideSphereOrBox(const CameraZoneEntry& e) { return e.shape != kZoneGate && insideShape(e); }

void CheckZoneAtLevel0(int i, const CameraZoneEntry& e) {
    // The current entry is skipped, or it would be pushed again on each walk while the player
    // stays inside. Gates count here, unlike when entering zones at the higher levels.
    if (zoneLevel(e) == 4 || i == CameraCtrl.entryIndex) return;
    if (insideShape(e)) PushCameraZoneEntry(i, e.mode);
}

void CheckZoneAtLevel1or3(int i, const CameraZoneEntry& e) {
    if (zoneLevel(e) == 4) return;
    if (i == CameraCtrl.entryIndex) {
        // A gate has no inside to stay in, so a camera entered through one is popped when the walk
        // next reaches its entry. A sphere or box is popped once the player is out of it.
        if (e.shape == kZoneGate || !insideShape(e)) PopCameraZoneEntry();
    } else if (zoneLevel(e) > CameraCtrl.level) {
        if (insideSphereOrBox(e)) PushCameraZoneEntry(i, e.mode);
    } else if (zoneLevel(e) == CameraCtrl.level && e.priority > entryPriority(CameraCtrl.entryIndex)) {
        // Popping first brings back the camera beneath the current zone, so the new zone is laid
        // over that one and not over the zone it replaces. A priority 5 zone replaces a running 2;
        // another 2 does not.
        if (insideSphereOrBox(e)) {
            PopCameraZoneEntry();
            PushCameraZoneEntry(i, e.mode);
        }
    }
}

// A gate crossed while code holds the camera changes what its restore
// brings back.
void rewriteRestoredCamera(const CameraZoneEntry& e) {
    // Follows levelBefore down from slot 2 to the backup that leads back to level 0. If slot 2
    // holds 1 and slot 1 holds 0, slot 1 is rewritten. The guard ends the walk should the links
    // form a loop.
    int slot = 2;
    for (int guard = 0; guard < kCameraLevelCount && CameraBackups[slot].levelBefore != 0; ++guard) {
        const int next = CameraBackups[slot].levelBefore;
        if (next < 0 || next >= kCameraLevelCount) break;
        slot = next;
    }
    CameraLevelBackup& b = CameraBackups[slot];
    // A gate entry with mode 61 keeps the saved mode and changes the adjust alone.
    if (e.mode != 61) {
        b.mode = e.mode;
        b.modeFunc = CameraModeTable[e.mode].func;
    }
    b.adjust = e.adjust;
    b.adjustFunc = CameraAdjustTable[e.adjust].func;
}

void CheckZoneAtLevel2(int i, const CameraZoneEntry& e) {
    if (zoneLevel(e) == 4) {
        if (e.shape == kZoneGate && TestCameraZoneGate(&e)) rewriteRestoredCamera(e);
    } else if (e.priority > entryPriority(CameraCtrl.entryIndex) && insideSphereOrBox(e)) {
        // Has to come before the push, which backs up whichever camera is running at that moment.
        RestoreCameraMode();
        PushCameraZoneEntry(i, e.mode);
    }
}

} // namespace

// ---- files ----

void MapActCamFiles(uint32_t level) {
    ReadCameraFileSlots();
    SetActCameraFileSlots(level);
}

bool SetMissionCameraFile(const uint8_t* data, uint32_t size, const uint8_t* missionFlags) {
    // MissionZone.entry may point into the old file, so the zone is left before its entries are
    // freed. Null data just clears the mission's zones and counts as success; after a failed read
    // the flags stay null and no zone is entered.
    LeaveCameraZone();
    FreeCameraFile(&MissionCameraFile);
    MissionFlagBytes = nullptr;
    if (data == nullptr) return true;
    if (!ReadCameraFile(data, size, &MissionCameraFile)) return false;
    // The pointer is kept, not the bytes, so the caller's array must cover 60 missions and stay
    // alive until it is replaced here.
    MissionFlagBytes = missionFlags;
    return true;
}

const CameraZoneEntry* CurrentCameraEntry() {
    // EnterCameraZone sets index -2 for a mission entry, which lies outside the act's file and so
    // is found through MissionZone.
    if (CameraCtrl.entryIndex == -2) return MissionZone.active ? MissionZone.entry : nullptr;
    const CameraFile* f = actFile();
    if (f == nullptr || CameraCtrl.entryIndex < 0 || CameraCtrl.entryIndex >= f->count) return nullptr;
    return &f->entries[CameraCtrl.entryIndex];
}

// ---- zone shapes ----

int32_t TestCameraZoneSphere(const CameraZoneEntry* e) {
    // c is compared with a squared distance, so it holds the radius squared: 25 for a radius of 5.
    // PushCameraOutOfObstacles uses a as the plain radius.
    return LengthSq(Sub(raised(PlayerPos()), e->centre)) < e->c ? 1 : 0;
}

int32_t TestCameraZoneBox(const CameraZoneEntry* e) {
    // Quick test against the sphere around the box: half-sizes 3, 4 and 12 give 169, a reach of
    // 13. It takes the present position and the exact test takes PlayerPositionAgo(1), so both
    // must pass.
    if (LengthSq(Sub(raised(PlayerPos()), e->centre)) > e->a * e->a + e->b * e->b + e->c * e->c) return 0;
    const Vec3 p = toZoneFrame(*e, raised(PlayerPositionAgo(1)));
    return (-e->a <= p.x && p.x <= e->a && -e->b <= p.y && p.y <= e->b && -e->c <= p.z && p.z <= e->c) ? 1 : 0;
}

int32_t TestCameraZoneGate(const CameraZoneEntry* e) {
    if (LengthSq(Sub(raised(PlayerPos()), e->centre)) > e->a * e->a + e->b * e->b) return 0;
    // The segment runs between two past positions, so the test answers for the step that passes
    // the gate, not for a player standing near it.
    const Vec3 a = toZoneFrame(*e, raised(PlayerPositionAgo(1)));
    const Vec3 b = toZoneFrame(*e, raised(PlayerPositionAgo(2)));
    return crossesGate(*e, a, b) ? 1 : 0;
}

// ---- mission zones ----

int32_t CheckCameraZones() {
    // This return and the next two leave a mission zone that is already entered as it is; a
    // missing player, further down, ends it.
    if (CameraCtrl.level == 5 || IsFirstPersonCameraRunning()) return 0;
    if (Player0() && PlayerCharacter() == Character::Zibex && Player0()->mode == 44) return 0;
    if (MissionCameraFile.count == 0) return 0;
    if (Player0() == nullptr) {
        LeaveCameraZone();
        return 0;
    }
    // Walked from the end, so the later of two overlapping zones wins. Here priority carries the
    // mission number: 1 reads flag byte 0, 60 reads byte 59, and numbers outside that range are
    // skipped.
    for (int i = MissionCameraFile.count - 1; i >= 0; --i) {
        const CameraZoneEntry& e = MissionCameraFile.entries[i];
        const int mission = e.priority;
        if (mission < 1 || mission > kMissionCount || MissionFlagBytes == nullptr) continue;
        if (!(MissionFlagBytes[mission - 1] & 1)) continue;
        if (insideShape(e)) {
            EnterCameraZone(&e);
            return 1;
        }
    }
    LeaveCameraZone();
    return 0;
}

void EnterCameraZone(const CameraZoneEntry* entry) {
    // Stepping straight from one mission zone into another keeps the first save, so leaving
    // returns to the camera from before both. Staying in the same zone returns early, so its mode
    // is not restarted on each check.
    if (!MissionZone.active) {
        MissionZone.level = CameraCtrl.level;
        MissionZone.entryIndex = CameraCtrl.entryIndex;
        MissionZone.adjustFlags = CameraCtrl.adjustFlags;
        MissionZone.mode = CameraCtrl.mode;
        MissionZone.modeFunc = CameraCtrl.modeFunc;
        MissionZone.attribute = CameraCtrl.attribute;
        // Not the running adjust: the way back uses that of the mission zone first entered, or 21
        // if the entry index was -1.
        MissionZone.adjust = CameraCtrl.entryIndex != -1 ? entry->adjust : 21;
        MissionZone.adjustFunc = CameraAdjustTable[MissionZone.adjust].func;
    } else if (MissionZone.entry == entry) {
        return;
    }
    MissionZone.entry = entry;
    CameraCtrl.level = static_cast<uint8_t>(entry->shape);
    CameraCtrl.entryIndex = -2;
    CameraCtrl.mode = entry->mode;
    CameraCtrl.modeFunc = CameraModeTable[entry->mode].func;
    CameraCtrl.attribute = CameraModeTable[entry->mode].attribute;
    CameraCtrl.adjust = entry->adjust;
    CameraCtrl.adjustFunc = CameraAdjustTable[entry->adjust].func;
    CameraCtrl.adjustFlags = CameraAdjustTable[entry->adjust].flagWord != 0 ? kAdjustSkipFirst : 0;
    CameraAdjust.frames = 0;
    MarkModeChanged();
    MissionZone.active = 1;
}

void LeaveCameraZone() {
    if (!MissionZone.active) return;
    CameraCtrl.level = MissionZone.level;
    CameraCtrl.entryIndex = MissionZone.entryIndex;
    CameraCtrl.adjustFlags = MissionZone.adjustFlags;
    CameraCtrl.mode = MissionZone.mode;
    CameraCtrl.modeFunc = MissionZone.modeFunc;
    CameraCtrl.adjust = MissionZone.adjust;
    CameraCtrl.adjustFunc = MissionZone.adjustFunc;
    // A mode of 0 or more takes its attribute from the table again; a negative mode has no row
    // there and gets the saved value.
    CameraCtrl.attribute =
        MissionZone.mode >= 0 ? CameraModeTable[MissionZone.mode].attribute : MissionZone.attribute;
    CameraCtrl.framesSinceChange = 0;
    CameraAdjust.frames = 0;
    MarkModeChanged();
    MissionZone.active = 0;
    MissionZone.entry = nullptr;
}

// Forgets the saved camera without putting it back. CameraCtrl keeps what the zone set, index -2
// included, until other code writes it.
void cam::DropCameraZone() { MissionZone = CameraZoneBackup{}; }

// ---- the act's zones ----

void CheckPriorityCameraZones() {
    UpdateFirstPersonCamera();
    if (IsFirstPersonCameraRunning()) return;
    const CameraFile* f = actFile();
    if (f == nullptr || Player0() == nullptr) return;
    int startLevel = CameraCtrl.level;
    for (int i = f->count - 1; i >= 1; --i) {
        const CameraZoneEntry& e = f->entries[i];
        // The level is read anew for each entry because a check may push or pop. Zones below the
        // present level are passed over.
        if (zoneLevel(e) >= CameraCtrl.level) {
            switch (CameraCtrl.level) {
            case 0:
                CheckZoneAtLevel0(i, e);
                break;
            case 1:
            case 3:
                CheckZoneAtLevel1or3(i, e);
                break;
            case 2:
                CheckZoneAtLevel2(i, e);
                break;
            default: break;
            }
        }
        // Each restart needs a level below startLevel, which then moves down, so the walk cannot
        // repeat without end. Setting i to count lets the loop's --i land on the last entry.
        if (CameraCtrl.level < startLevel) {
            // Fallen back: walk again from the last entry at the new level.
            startLevel = CameraCtrl.level;
            i = f->count;
        }
    }
}

void PushCameraZoneEntry(int32_t index, int32_t mode) {
    const CameraFile* f = actFile();
    if (f == nullptr || index < 0 || index >= f->count || mode < 0 || mode >= kCameraModeCount) return;
    const CameraZoneEntry& e = f->entries[index];
    const int newLevel = CameraModeTable[mode].level;
    // The old priority and the backup are both taken before CameraCtrl is overwritten below, since
    // they depend on the camera still running.
    const int8_t pOld = entryPriority(CameraCtrl.entryIndex);
    const int8_t pNew = e.priority;
    BackupRunningCamera(newLevel);

    CameraCtrl.level = static_cast<uint8_t>(newLevel);
    CameraCtrl.entryIndex = static_cast<int16_t>(index);
    CameraCtrl.mode = static_cast<int8_t>(mode);
    CameraCtrl.modeFunc = CameraModeTable[mode].func;
    CameraCtrl.attribute = CameraModeTable[mode].attribute;
    if (pOld < pNew) CameraCtrl.priorityRose = 1;
    // Between two zones of priority 10 or more the camera cuts.
    const int adjust = (pOld < 10 || pNew < 10) ? e.adjust : 0;
    CameraCtrl.adjust = static_cast<int8_t>(adjust);
    CameraCtrl.adjustFunc = CameraAdjustTable[adjust].func;
    CameraAdjust.frames = 0;
    if (CameraAdjustTable[adjust].flagWord == 0)
        CameraCtrl.adjustFlags = 0;
    else
        CameraCtrl.adjustFlags |= kAdjustSkipFirst;
    MarkModeChanged();
}

void PopCameraZoneEntry() {
    // The slot is that of the level being left, read before CameraCtrl.level is replaced by the
    // backup's levelBefore.
    const int slot = CameraCtrl.level;
    const CameraLevelBackup& b = CameraBackups[slot];
    const int8_t pOld = entryPriority(CameraCtrl.entryIndex);
    CameraCtrl.entryIndex = b.entryIndex;
    CameraCtrl.adjustFlags = b.adjustFlags;
    CameraCtrl.mode = b.mode;
    CameraCtrl.modeFunc = b.modeFunc;
    CameraCtrl.level = static_cast<uint8_t>(b.levelBefore);
    const int8_t pNew = entryPriority(CameraCtrl.entryIndex);
    const int adjust = (pOld < 10 || pNew < 10) ? b.adjust : 0;
    CameraCtrl.adjust = static_cast<int8_t>(adjust);
    CameraCtrl.adjustFunc = CameraAdjustTable[adjust].func;
    if (pOld < pNew) CameraCtrl.priorityRose = 1;
    MarkModeChanged();
    CameraCtrl.framesSinceChange = 0;
    CameraAdjust.frames = 0;
    if (CameraCtrl.mode >= 0) CameraCtrl.attribute = CameraModeTable[CameraCtrl.mode].attribute;
}

// ---- obstacles and gates ----

int32_t PushCameraOutOfObstacles(Vec3* point) {
    const CameraFile* f = actFile();
    if (f == nullptr) return 0;
    int32_t moved = 0;
    // Each push changes *point, so later obstacles test the corrected point. The result counts
    // pushes, which can be more than one.
    for (int i = 1; i < f->count; ++i) {
        const CameraZoneEntry& e = f->entries[i];
        if (zoneLevel(e) != 4) continue;
        if (e.shape == kZoneSphere) {
            const Vec3 d = Sub(*point, e.centre);
            if (LengthSq(d) < e.c) {
                *point = Add(e.centre, Scale(Unit(d), e.a));
                ++moved;
            }
        } else if (e.shape == kZoneBox) {
            Vec3 p = toZoneFrame(e, *point);
            if (std::fabs(p.x) > e.a || std::fabs(p.y) > e.b || std::fabs(p.z) > e.c) continue;
            // Distances to the nearest face on each axis; the smallest decides the way out.
            // Half-sizes 5, 3, 8 with the point at (4, 0, 0) give 1, 3, 8, so x becomes 5. On a
            // tie x goes before y, and y before z.
            const float dx = e.a - std::fabs(p.x), dy = e.b - std::fabs(p.y), dz = e.c - std::fabs(p.z);
            float* coord = &p.x;
            float size = e.a, depth = dx;
            if (dy < dx) {
                coord = &p.y;
                size = e.b;
                depth = dy;
            }
            if (dz < depth) {
                coord = &p.z;
                size = e.c;
            }
            *coord = *coord <= 0.0f ? -size : size;
            *point = fromZoneFrame(e, p);
            ++moved;
        }
    }
    return moved;
}

// The outcome is in *point; the return value is 0 whether or not a gate stopped the camera. After
// a block *point equals *previous, so later gates are tested with no motion.
int32_t BlockCameraAtGates(const Vec3* previous, Vec3* point) {
    const CameraFile* f = actFile();
    if (f == nullptr) return 0;
    for (int i = 1; i < f->count; ++i) {
        const CameraZoneEntry& e = f->entries[i];
        if (zoneLevel(e) != 4 || e.shape != kZoneGate) continue;
        if (LengthSq(Sub(*point, e.centre)) > e.a * e.a + e.b * e.b) continue;
        // A one-way gate: moving toward its reference point passes.
        if (LengthSq(Sub(*point, e.target)) < LengthSq(Sub(*previous, e.target))) continue;
        if (crossesGate(e, toZoneFrame(e, *previous), toZoneFrame(e, *point))) {
            *point = *previous;
            SetCameraSubMode(0);
        }
    }
    return 0;
}
