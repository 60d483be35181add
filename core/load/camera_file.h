#pragma once
// The camera file: its record, its sizes, the check of a whole image, the
// decoding into native zone entries, and the level's loaded camera files read
// from their slots. Mission zone files use the same form.
//
// The image: a 64-byte header whose first u16 is the entry count, then that
// many 64-byte zone entries, little-endian.
#include <cstdint>

#include "platform/kv/math.h"

struct StageFile;

constexpr uint32_t kCamFileHeaderSize = 64;
constexpr uint32_t kCamFileEntrySize = 64;

// The camera's mode and adjust tables: an entry must name one of each.
constexpr int kCameraModeCount = 77;
constexpr int kCameraAdjustCount = 28;

// One 64-byte zone entry of a camera file, read field by field.
struct CameraZoneEntry {
    int8_t mode;
    int8_t priority;      // act files; the mission number in mission files
    int8_t adjust;
    int8_t shape;         // kZoneSphere, kZoneGate, kZoneBox; others never hold the player
    uint16_t rotX, rotY;
    Vec3 centre;
    float a, b, c;
    uint16_t angleA, angleB;
    Vec3 target;
    Vec3 position;
    float value;
};
constexpr int8_t kZoneSphere = 0;
constexpr int8_t kZoneGate = 1;
constexpr int8_t kZoneBox = 2;

// A checked camera file: every entry names a mode and an adjust of the tables.
struct CameraFile {
    uint16_t count;
    CameraZoneEntry* entries;
};

// Checks a whole file image against its own count; true when every entry
// the header announces lies inside the image.
bool CheckCamFile(const uint8_t* data, uint32_t size);
// Entries of a loaded file; 0 and null outside it.
uint32_t CamFileEntryCount(const StageFile& file);
const uint8_t* CamFileEntry(const StageFile& file, uint32_t index);

// Checks a whole camera-file image and reads it into *out (entries from the
// library heap); false, and *out empty, for a file that is too short for its
// count or names a mode or an adjust the tables do not have.
bool ReadCameraFile(const uint8_t* data, uint32_t size, CameraFile* out);
void FreeCameraFile(CameraFile* file);

// Reads the files in the camera-file slots (CamFileSlots) into native entries.
void ReadCameraFileSlots();
// A read slot; null when the slot holds none.
CameraFile* LoadedCameraFile(uint32_t slot);
