#include "core/load/camera_file.h"

#include <cmath>
#include <cstring>

#include "core/load/files.h"

namespace {

// The level's loaded camera files, read into native entries.
CameraFile SlotFiles[kStageFileSlotCount];

uint16_t readU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
float readF32(const uint8_t* p) {
    uint32_t v = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
                 static_cast<uint32_t>(p[3]) << 24;
    float f;
    std::memcpy(&f, &v, sizeof f);
    return f;
}
Vec3 readVec3(const uint8_t* p) { return {readF32(p), readF32(p + 4), readF32(p + 8)}; }

CameraZoneEntry readEntry(const uint8_t* p) {
    CameraZoneEntry e{};
    e.mode = static_cast<int8_t>(p[0]);
    e.priority = static_cast<int8_t>(p[1]);
    e.adjust = static_cast<int8_t>(p[2]);
    e.shape = static_cast<int8_t>(p[3]);
    e.rotX = readU16(p + 4);
    e.rotY = readU16(p + 6);
    e.centre = readVec3(p + 8);
    e.a = readF32(p + 20);
    e.b = readF32(p + 24);
    e.c = readF32(p + 28);
    e.angleA = readU16(p + 32);
    e.angleB = readU16(p + 34);
    e.target = readVec3(p + 36);
    e.position = readVec3(p + 48);
    e.value = readF32(p + 60);
    return e;
}

// The zone's centre and extents (bytes 8-31) and the mode's points and value
// (36-63) must be numbers within reach of a level: far beyond any level the
// camera's sums and squares would overflow. Byte 28 of a sphere is its
// squared radius.
constexpr float kFarthestCoordinate = 1.0e7f;
bool plausibleFloats(const uint8_t* p) {
    for (uint32_t at = 8; at < kCamFileEntrySize; at += 4) {
        if (at == 32) continue; // the two angles
        const float limit = at == 28 ? kFarthestCoordinate * kFarthestCoordinate : kFarthestCoordinate;
        const float v = readF32(p + at);
        if (!(std::fabs(v) <= limit)) return false; // also refuses NaN
    }
    return true;
}

} // namespace

bool CheckCamFile(const uint8_t* data, uint32_t size) {
    if (data == nullptr || size < kCamFileHeaderSize) return false;
    return readU16(data) <= (size - kCamFileHeaderSize) / kCamFileEntrySize;
}

uint32_t CamFileEntryCount(const StageFile& file) {
    return CheckCamFile(file.data, file.size) ? readU16(file.data) : 0;
}

const uint8_t* CamFileEntry(const StageFile& file, uint32_t index) {
    if (index >= CamFileEntryCount(file)) return nullptr;
    return file.data + kCamFileHeaderSize + index * kCamFileEntrySize;
}

bool ReadCameraFile(const uint8_t* data, uint32_t size, CameraFile* out) {
    *out = CameraFile{};
    if (!CheckCamFile(data, size)) return false;
    const uint32_t count = readU16(data);
    // Mode and adjust numbers index the function tables: check them all
    // before any is used. Numbers that are not finite or lie far outside any
    // level (a damaged file) would reach the angle conversions of the modes:
    // refused too.
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* p = data + kCamFileHeaderSize + i * kCamFileEntrySize;
        const int8_t mode = static_cast<int8_t>(p[0]), adjust = static_cast<int8_t>(p[2]);
        if (mode < 0 || mode >= kCameraModeCount || adjust < 0 || adjust >= kCameraAdjustCount) return false;
        if (!plausibleFloats(p)) return false;
    }
    if (count == 0) return true;
    out->entries = new CameraZoneEntry[count];
    out->count = static_cast<uint16_t>(count);
    for (uint32_t i = 0; i < count; ++i) out->entries[i] = readEntry(data + kCamFileHeaderSize + i * kCamFileEntrySize);
    return true;
}

void FreeCameraFile(CameraFile* file) {
    delete[] file->entries;
    *file = CameraFile{};
}

void ReadCameraFileSlots() {
    for (int s = 0; s < kStageFileSlotCount; ++s) {
        FreeCameraFile(&SlotFiles[s]);
        ReadCameraFile(CamFileSlots[s].data, CamFileSlots[s].size, &SlotFiles[s]);
    }
}

CameraFile* LoadedCameraFile(uint32_t slot) {
    if (slot >= static_cast<uint32_t>(kStageFileSlotCount)) return nullptr;
    CameraFile* f = &SlotFiles[slot];
    return f->count > 0 ? f : nullptr;
}
