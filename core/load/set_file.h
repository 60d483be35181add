#pragma once
// The set (placement) file: its record, its sizes, the check of a whole
// image and the decoding into native records, and the level's loaded set
// files read from their slots. Mission sets use the same form.
//
// The image: a 32-byte header whose first u32 is the record count, then that
// many 32-byte placement records, little-endian.
#include <cstdint>

#include "platform/kv/math.h"

struct StageFile;

constexpr uint32_t kSetFileHeaderSize = 32;
constexpr uint32_t kSetFileRecordSize = 32;

// The 32-byte header of a set file; the set manager reads only the count.
struct SetFileHeader {
    uint32_t count; // placement records that follow the header
};

// One 32-byte placement record of a set file, read field by field.
struct SetFileEntry {
    uint16_t kind;          // bits 0-11 object-list index, 12-14 clip class
    int16_t rotation[3];
    Vec3 position;
    Vec3 parameters;        // copied into the TaskWork scale
};

// A set file read into native records.
struct SetFile {
    uint32_t count;
    const SetFileEntry* records;
};

// Checks a whole image against its own count; true when every record the
// header announces lies inside the image.
bool CheckSetFile(const uint8_t* data, uint32_t size);
// Records of a loaded file image; 0 and null outside it.
uint32_t SetFileRecordCount(const StageFile& file);
const uint8_t* SetFileRecord(const StageFile& file, uint32_t index);

// Decodes the header; the caller checked that the image holds it.
SetFileHeader ReadSetFileHeader(const uint8_t* p);
// Decodes one 32-byte record; the caller checked that it lies in the image.
void ReadSetFileEntry(const uint8_t* p, SetFileEntry* r);
// Reads a whole set-file image; false (and *out emptied) when the image is
// shorter than its header or than the records its count announces, or holds
// more records than capacity.
bool ReadSetFile(const uint8_t* data, uint32_t size, SetFile* out, SetFileEntry* records, uint32_t capacity);

// Reads the files in the set-file slots (SetFileSlots) into native records.
void ReadSetFileSlots();
// A read slot; null when the slot holds none.
const SetFile* LoadedSetFile(uint32_t slot);
// Drops the records read from the slots.
void ForgetSetFileSlots();
