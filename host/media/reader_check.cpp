/*
 * Reports whether FFmpeg has the music container and codec, unless a test state decides.
 */
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "host/media/ffmpeg_stream.h"
#include "host/media/media.h"

namespace host::media {

namespace {
std::atomic<int> testState{-1};
}

bool readerAvailable() {
    const int state = testState.load();
    // Negative states ask FFmpeg; 0 and 2 both answer false.
    if (state >= 0) return state == 1;
    quietLogs();
    return av_find_input_format("asf") != nullptr && avcodec_find_decoder(AV_CODEC_ID_WMAV2) != nullptr;
}

void setReaderAvailableForTest(int state) { testState = state; }

} // namespace host::media
