/*
 * Decodes little-endian placement images from the stage-file slots into native records that this
 * code owns, one vector per slot. ReadSetFileSlots sizes each vector from the checked record count
 * and has ReadSetFile fill it, and LoadedSetFile then hands out a view into that storage. The
 * records behind a view last only until the next ReadSetFileSlots or ForgetSetFileSlots call.
 */
#include "core/load/set_file.h"

#include <cstring>
#include <vector>

#include "core/load/files.h"

namespace {

// The level's loaded set files, read into native records.
SetFile LoadedSetFiles[kStageFileSlotCount];
std::vector<SetFileEntry> LoadedSetRecords[kStageFileSlotCount];

// The top byte is widened before its shift because a value of 0x80 or more would not fit a signed
// int.
uint32_t ReadU32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
int16_t ReadI16(const uint8_t* p) { return static_cast<int16_t>(p[0] | p[1] << 8); }
float ReadF32(const uint8_t* p) {
    const uint32_t u = ReadU32(p);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

} // namespace

SetFileHeader ReadSetFileHeader(const uint8_t* p) { return {ReadU32(p)}; }

bool CheckSetFile(const uint8_t* data, uint32_t size) {
    if (data == nullptr || size < kSetFileHeaderSize) return false;
    // Dividing the space left, rather than multiplying the count, keeps a huge count from
    // wrapping. A size of 100 gives (100 - 32) / 32 = 2, so a count of 3 fails, and the 4 spare
    // bytes are tolerated.
    return ReadSetFileHeader(data).count <= (size - kSetFileHeaderSize) / kSetFileRecordSize;
}

uint32_t SetFileRecordCount(const StageFile& file) {
    return CheckSetFile(file.data, file.size) ? ReadSetFileHeader(file.data).count : 0;
}

const uint8_t* SetFileRecord(const StageFile& file, uint32_t index) {
    if (index >= SetFileRecordCount(file)) return nullptr;
    return file.data + kSetFileHeaderSize + index * kSetFileRecordSize;
}

void ReadSetFileEntry(const uint8_t* p, SetFileEntry* r) {
    r->kind = static_cast<uint16_t>(p[0] | p[1] << 8);
    for (int k = 0; k < 3; ++k) r->rotation[k] = ReadI16(p + 2 + 2 * k);
    r->position = {ReadF32(p + 8), ReadF32(p + 12), ReadF32(p + 16)};
    r->parameters = {ReadF32(p + 20), ReadF32(p + 24), ReadF32(p + 28)};
}

bool ReadSetFile(const uint8_t* data, uint32_t size, SetFile* out, SetFileEntry* records, uint32_t capacity) {
    *out = {0, nullptr};
    if (!CheckSetFile(data, size)) return false;
    const uint32_t count = ReadSetFileHeader(data).count;
    if (count > capacity) return false;
    for (uint32_t i = 0; i < count; ++i) ReadSetFileEntry(data + kSetFileHeaderSize + i * kSetFileRecordSize, &records[i]);
    *out = {count, records};
    return true;
}

void ReadSetFileSlots() {
    for (int i = 0; i < kStageFileSlotCount; ++i) {
        const StageFile& file = SetFileSlots[i];
        LoadedSetFiles[i] = {0, nullptr};
        const uint32_t n = SetFileRecordCount(file);
        LoadedSetRecords[i].assign(n, SetFileEntry{});
        if (file.data != nullptr) {
            // The vector was sized to n just before, so the capacity test inside cannot reject
            // this image.
            ReadSetFile(file.data, file.size, &LoadedSetFiles[i], LoadedSetRecords[i].data(), n);
        }
    }
}

const SetFile* LoadedSetFile(uint32_t slot) {
    if (slot >= static_cast<uint32_t>(kStageFileSlotCount)) return nullptr;
    const SetFile& f = LoadedSetFiles[slot];
    return f.records != nullptr ? &f : nullptr;
}

void ForgetSetFileSlots() {
    for (int i = 0; i < kStageFileSlotCount; ++i) {
        // The view is reset together with its vector, so it keeps no pointer to dropped records.
        LoadedSetFiles[i] = {0, nullptr};
        LoadedSetRecords[i].clear();
    }
}
