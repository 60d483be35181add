// Fuzz target: the game's save file ("SAVEDATA/ZibexDXnn.zbx") as the file
// select reads it: checked, clamped, its progress taken into the game (the
// lives of the last character, the event flags, the story states, the
// option and ring bytes) and packed back as the next save packs it. The
// input is the record's start (a shorter input leaves the rest of a new
// record); its check sum is made right before it is written, so that what
// the fuzzer changes reaches the reader's clamps and the game, not only the
// check. No record may lead the reader or the game past a table.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/flow/save/save_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A folder of its own for each input, whose SAVEDATA the reader finds
    // (gone again once the input is read); the fuzzer's own folder is where
    // its corpus is, so each input goes there and back.
    static const std::filesystem::path home = std::filesystem::current_path();
    static const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("zx-save-fuzz-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder / "SAVEDATA");
    SaveRecord record = NewSaveRecord();
    std::copy_n(data, std::min<size_t>(size, kSaveRecordSize), record.bytes);
    StoreSaveCrc(&record);
    std::ofstream(folder / "SAVEDATA" / "ZibexDX01.zbx", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(record.bytes), kSaveRecordSize);

    std::filesystem::current_path(folder);
    SaveFiles = SaveFileState{};
    SaveFiles.currentName = "ZibexDX01.zbx";
    // A record with its check sum right is always taken.
    if (ReadSaveFile() != 0) std::abort();
    LoadProgressFromSave();
    UpdateSaveBuffer();
    std::filesystem::current_path(home);
    std::filesystem::remove_all(folder);
    return 0;
}
