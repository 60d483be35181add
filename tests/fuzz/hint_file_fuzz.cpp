// Fuzz target: the hub fields' message files and the stage levels' hint
// files, which share one parser. The first byte picks the layout (Orlumbra,
// Vellgrove, the past, a stage's hint file), the rest is the file. A file
// the parser takes is then asked for every hint it holds, as the message
// boxes ask: each script walked, each page group's texts read to their ends.
// No input may lead the parser or a query past the file.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "events/message_boxes.h"
#include "fields/message_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const FieldMessageFormat stageHints = {0, kStageHintBuildBase, false};
    const FieldMessageFormat* formats[] = {&OrlumbraMessageFormat, &VellgroveMessageFormat, &PastMessageFormat,
                                           &stageHints};
    const FieldMessageFormat& format = *formats[data[0] % 4];
    // A copy of exactly the file's length, so a read past it is caught.
    const std::vector<uint8_t> file(data + 1, data + size);
    const HintTable* table = ParseFieldMessages(file, format);
    if (table == nullptr) return 0;
    SetHintTableB(table);
    size_t sum = 0;
    for (int32_t n = -1; n <= table->count; ++n) {
        HintRecordB record{};
        if (GetHintFromTableB(n, &record) == 0 || record.pages == nullptr) continue;
        for (const char* const* page = record.pages; *page != nullptr; ++page) sum += std::strlen(*page);
    }
    SetHintTableB(nullptr);
    FreeFieldMessages();
    volatile size_t sink = sum;
    (void)sink;
    return 0;
}
